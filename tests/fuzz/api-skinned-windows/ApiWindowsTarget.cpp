/*
 * Runs the skinned-windows API fuzzer under libFuzzer, starting the units once before any input.
 */
#include "tests/fuzz/api-skin/ApiSkinFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApiUnits();
  return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ApiSkinnedWindows(data, size);
}
