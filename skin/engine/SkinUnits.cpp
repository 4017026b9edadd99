#include "skin/engine/SkinUnits.h"

#include "skin/engine/acPNG.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sSkinCommands.h"

namespace skin {

const std::vector<rtl::TUnitEntry>& SkinUnits() {
  static const std::vector<rtl::TUnitEntry> units = {
      {"sGradients", InitializesGradients, FinalizesGradients},
      {"sBitmapUtils", InitializesBitmapUtils, FinalizesBitmapUtils},
      {"sGeneralUtils", InitializesGeneralUtils, FinalizesGeneralUtils},
      {"sSkinCommands", InitializesSkinCommands, nullptr},
      {"acPNG", InitializeacPNG, FinalizeacPNG},
  };
  return units;
}

}  // namespace skin
