#include "skin/engine/SkinUnits.h"

#include "skin/engine/acGlow.h"
#include "skin/engine/acMenuSupport.h"
#include "skin/engine/acPNG.h"
#include "skin/engine/acThdTimer.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/engine/sVclUtils.h"

namespace skin {

// Made by the build from skin/resources.
void RegisterSkinResources();

const std::vector<rtl::TUnitEntry>& SkinUnits() {
  // In the order the units use each other. The glow windows follow the
  // gradients, the list of never-skinned window classes precedes the
  // form-change unit, the animations and the adapters follow the skin
  // manager and the bitmap utilities.
  static const std::vector<rtl::TUnitEntry> units = {
      {"SkinResources", RegisterSkinResources, nullptr},
      {"sConst", InitializesConst, FinalizesConst},
      {"sGradients", InitializesGradients, FinalizesGradients},
      {"acGlow", InitializesGlow, FinalizesGlow},
      {"sVclUtils", InitializesVclUtils, FinalizesVclUtils},
      {"sSkinSettings", InitializesSkinSettings, nullptr},
      {"acMenuSupport", InitializesMenuSupport, FinalizesMenuSupport},
      {"sCommonData", InitializesCommonData, nullptr},
      {"sSkinManager", InitializesSkinManager, FinalizesSkinManager},
      {"sMessages", InitializesMessages, FinalizesMessages},
      {"sBitmapUtils", InitializesBitmapUtils, FinalizesBitmapUtils},
      {"sGeneralUtils", InitializesGeneralUtils, FinalizesGeneralUtils},
      {"sSkinCommands", InitializesSkinCommands, nullptr},
      {"acPNG", InitializeacPNG, FinalizeacPNG},
      {"acThdTimer", InitializesThdTimer, nullptr},
  };
  return units;
}

}  // namespace skin
