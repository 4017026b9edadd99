/*
 * Defines the engine's shared values; the scroll-bar width stays 0 and the captions stay empty
 * until InitializesConst has run, and FinalizesConst empties only the captions again.
 */
#include "skin/engine/sConst.h"

#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/SystemMetrics.h"

namespace skin {

TParentBgInfo EmptyBgInfo;
rtl::Integer EmptyColor = 0xFF00FF;
rtl::Integer ScrollBarWidth = 0;
const std::array<const char*, 2> TruthTexts = {"FALSE", "TRUE"};
std::array<std::string, capCount> SkinCaptions;

void InitializesConst() {
  EmptyBgInfo = TParentBgInfo();
  EmptyColor = 0xFF00FF;
  ScrollBarWidth = win::GetSystemMetrics(win::SM_CXHSCROLL);
  for (size_t i = 0; i < SkinCaptions.size(); ++i) {
    char text[256];
    // The index is the enum value, so capHelp (2) loads string 64514; reordering TacCaption
    // without the resources mismatches captions.
    const int n = win::LoadStringA(win::MainInstance(), CaptionStringBase + win::UINT(i), text, sizeof text);
    // A missing string gives 0, so the uninitialised buffer is never read; longer texts are cut to
    // 255 characters.
    SkinCaptions[i].assign(text, size_t(n > 0 ? n : 0));
  }
}

void FinalizesConst() {
  for (std::string& caption : SkinCaptions) caption.clear();
}

}  // namespace skin
