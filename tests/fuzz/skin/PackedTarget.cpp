/*
 * Starts the skin units once, then hands each input to LoadPackedSkin.
 */
#include "SkinFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartSkinUnits();
  return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::LoadPackedSkin(data, size); }
