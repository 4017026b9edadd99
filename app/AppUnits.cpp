/*
 * Joins the unit lists of the libraries and the application into one sequence, where an entry's
 * position sets its place in the start-up order.
 */
#include "app/AppUnits.h"

#include <cstring>

#include "app/About.h"
#include "app/Main.h"
#include "app/RawInfo.h"
#include "app/TiffHooks.h"
#include "controls/ControlsUnits.h"
#include "editors/EditorsUnits.h"
#include "imaging/ImagingUnits.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "skin/windows/SkinWindowsUnits.h"

namespace app {

const std::vector<rtl::TUnitEntry>& AppUnits() {
  // Built on the first call and kept, so the returned reference stays valid; nullptr marks a unit
  // with no finalizer.
  static const std::vector<rtl::TUnitEntry> units = {
      {"AppResources", RegisterFormResources, nullptr},
      {"RawInfo", InitializeRawInfo, nullptr},
      {"TiffHooks", InitializeTiffHooks, FinalizeTiffHooks},
      {"About", InitializeAbout, nullptr},
      {"Main", InitializeMain, FinalizeMain},
  };
  return units;
}

std::vector<rtl::TUnitEntry> ProgramUnits() {
  // A copy, so the appends below leave the runtime's own list unchanged.
  std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
  const auto append = [&units](const std::vector<rtl::TUnitEntry>& more) {
    units.insert(units.end(), more.begin(), more.end());
  };
  append(gui::FrameworkUnits());
  append(controls::ControlsUnitList());
  append(editors::EditorsUnits());
  append(imaging::ImagingUnits());
  // The skin engine starts after the image source and before the about box.
  for (const rtl::TUnitEntry& unit : AppUnits()) {
    // Matched by the entry's text: if "About" were renamed in AppUnits alone, the skin units would
    // silently drop out.
    if (std::strcmp(unit.Name, "About") == 0) append(skin::AllSkinUnits());
    units.push_back(unit);
  }
  return units;
}

}  // namespace app
