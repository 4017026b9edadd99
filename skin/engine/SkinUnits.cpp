#include "skin/engine/SkinUnits.h"

#include "skin/engine/acPNG.h"

namespace skin {

const std::vector<rtl::TUnitEntry>& SkinUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"acPNG", InitializeacPNG, FinalizeacPNG},
  };
  return units;
}

}  // namespace skin
