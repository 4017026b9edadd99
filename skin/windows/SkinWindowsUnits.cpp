#include "skin/windows/SkinWindowsUnits.h"

#include <cstring>

#include "skin/engine/SkinUnits.h"
#include "skin/windows/acAnimation.h"
#include "skin/windows/acProvider.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/acTabWnd.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"

namespace skin {

std::vector<rtl::TUnitEntry> AllSkinUnits() {
  // The never-skinned class list precedes the form-change unit; the
  // adapters follow the bitmap utilities.
  std::vector<rtl::TUnitEntry> units;
  for (const rtl::TUnitEntry& unit : SkinUnits()) {
    if (std::strcmp(unit.Name, "sVclUtils") == 0)
      units.push_back({"acNeverSkinned", InitializesNeverSkinned, FinalizesNeverSkinned});
    units.push_back(unit);
    if (std::strcmp(unit.Name, "sBitmapUtils") == 0) {
      units.push_back({"acSBUtils", InitializesAdapters, FinalizesAdapters});
      // The page adapters go before the adapter unit's own shutdown.
      units.push_back({"acTabWnd", nullptr, FinalizesPageAdapters});
    }
  }
  // The form provider's unit, after the engine's it uses.
  units.push_back({"sSkinProvider", InitializesSkinProvider, FinalizesSkinProvider});
  units.push_back({"sSkinMenus", InitializesSkinMenus, FinalizesSkinMenus});
  // The dialog and popup-menu hook, whose shutdown frees the dialogs'
  // providers before the provider unit goes.
  units.push_back({"acProvider", InitializesDialogHook, FinalizesDialogHook});
  // The form animations, which the skin change reaches through its seam.
  units.push_back({"acAnimation", InitializesAnimations, FinalizesAnimations});
  return units;
}

}  // namespace skin
