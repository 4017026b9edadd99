/*
 * Hands libFuzzer's start-up and input hooks to the imaging API target.
 */
#include "ApiImagingFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApiImagingUnits();
  return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::ApiImaging(data, size); }
