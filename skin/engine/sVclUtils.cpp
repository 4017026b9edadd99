#include "skin/engine/sVclUtils.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/win/dialogs/Shell.h"
#include "skin/engine/sGeneralUtils.h"

namespace skin {

gui::TIcon* AppIconSmall = nullptr;
gui::TIcon* AppIconLarge = nullptr;
std::vector<gui::TForm*> SkinnedForms;

void RegisterSkinnedForm(gui::TForm* Form) { SkinnedForms.push_back(Form); }

void UnregisterSkinnedForm(gui::TForm* Form) {
  for (size_t i = 0; i < SkinnedForms.size(); ++i) {
    if (SkinnedForms[i] != Form) continue;
    SkinnedForms[i] = SkinnedForms.back();
    SkinnedForms.back() = nullptr;
    if (!SkinnedForms.back()) SkinnedForms.pop_back();
  }
}

void PrepareSkinChangingAnimation(TsSkinManager*) {}
void FreezeFormsForSkinChange(TsSkinManager*) {}
void ReleaseFormsAfterSkinChange(TsSkinManager*, bool) {}
void BroadcastToAllForms(rtl::TMessage&) {}

void InitializesVclUtils() {
  const std::string program = gui::Application ? gui::Application->ExeName() : "";
  AppIconSmall = GetFileIcon(program, win::SHGFI_SMALLICON);
  AppIconLarge = GetFileIcon(program, win::SHGFI_LARGEICON);
}

void FinalizesVclUtils() {
  // Freeing an icon releases its handle.
  rtl::FreeAndNil(AppIconSmall);
  rtl::FreeAndNil(AppIconLarge);
  SkinnedForms.clear();
}

}  // namespace skin
