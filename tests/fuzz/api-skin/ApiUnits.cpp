// The units the API targets run on: the runtime's, the framework's and the
// whole skin library's (the skinned window layer's among them), started
// once for the process.
#include <vector>

#include "ApiSkinFuzz.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/windows/SkinWindowsUnits.h"
#include "tests/fuzz/LeakCheck.h"

namespace fuzz {

void StartApiUnits() {
  static rtl::TUnitRunner* runner = [] {
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    const std::vector<rtl::TUnitEntry> skinUnits = skin::AllSkinUnits();
    for (const auto* more : {&gui::FrameworkUnits(), &skinUnits}) units.insert(units.end(), more->begin(), more->end());
    TLeakCheckPaused paused;
    auto* r = new rtl::TUnitRunner(units);
    r->Initialize();
    // The font library's configuration, read at the first text measured and
    // kept for the process: read here, before any input.
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::RECT box{0, 0, 100, 20};
    win::DrawTextA(dc, "A", 1, &box, win::DT_CALCRECT);
    win::DeleteDC(dc);
    return r;
  }();
  (void)runner;
}

}  // namespace fuzz
