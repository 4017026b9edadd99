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
  for (int i = 0; i < 256; ++i) {
    // Clamped before it is narrowed to a byte: a gamma below 0 gives values
    // above 255 (infinite for entry 0), and one that is not a number gives
    // none (taken as 0).
    const long double v = std::nearbyint(255.0L * std::pow(i / 255.0L, g));
    GammaTable[i] = v >= 255 ? 255 : v > 0 ? uint8_t(v) : 0;
  }
}

void InitializeJclGraphics() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) IdentityMatrix[r][c] = r == c ? 1.0L : 0.0L;
  SetGamma(0.7f);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclGraphics);
}

void FinalizeJclGraphics() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
