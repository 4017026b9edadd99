// The units the API targets run on: the runtime's, the framework's and the
// whole skin library's (the skinned window layer's among them), started
// once for the process.
#include "ApiSkinFuzz.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "skin/windows/SkinWindowsUnits.h"
#include "tests/fuzz/support/FuzzStart.h"

namespace fuzz {

void StartApiUnits() {
  StartUnitsForProcess({rtl::RtlUnits(), gui::FrameworkUnits(), skin::AllSkinUnits()});
  MeasureTextOnce();
}

}  // namespace fuzz
