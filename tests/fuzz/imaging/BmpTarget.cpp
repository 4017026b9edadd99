/*
 * Fuzzes BMP loading; the units start first because LoadBmp aborts if no "bmp" format is found.
 */
#include "ImagingFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartImagingUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::LoadBmp(data, size); }
