/*
 * Binds libFuzzer's entry points: units start once, before any input runs.
 */
#include "ApiControlsFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartApiControlsUnits();
  return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::ApiControls(data, size); }
