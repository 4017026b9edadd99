// The graphics unit's start-up state: a 3 by 3 identity matrix and a gamma
// table for gamma 0.7.
#pragma once

#include <cstdint>

namespace controls {

using TFloatMatrix = long double[3][3];
extern TFloatMatrix IdentityMatrix;

// Entry I = round(255 * (I / 255) ^ Gamma), ties to even.
extern uint8_t GammaTable[256];
void SetGamma(float gamma);

void InitializeJclGraphics();
void FinalizeJclGraphics();

}  // namespace controls
