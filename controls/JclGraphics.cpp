#include "controls/JclGraphics.h"

#include <cfenv>
#include <cmath>

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

TFloatMatrix IdentityMatrix = {};
uint8_t GammaTable[256] = {};

void SetGamma(float gamma) {
  // In extended precision, with the single-precision gamma (0.699999988...).
  const long double g = gamma;
  for (int i = 0; i < 256; ++i)
    GammaTable[i] = uint8_t(std::nearbyint(255.0L * std::pow(i / 255.0L, g)));
}

void InitializeJclGraphics() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) IdentityMatrix[r][c] = r == c ? 1.0L : 0.0L;
  SetGamma(0.7f);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclGraphics);
}

void FinalizeJclGraphics() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
