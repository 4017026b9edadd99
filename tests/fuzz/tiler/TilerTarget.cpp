/*
 * Glue for libFuzzer: quiets libtiff once, then forwards each input.
 */
#include "TilerFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartTilerUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::TilerInput(data, size); }
