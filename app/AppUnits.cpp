#include "app/AppUnits.h"

#include "app/TiffHooks.h"

namespace app {

const std::vector<rtl::TUnitEntry>& AppUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"TiffHooks", InitializeTiffHooks, FinalizeTiffHooks},
  };
  return units;
}

}  // namespace app
