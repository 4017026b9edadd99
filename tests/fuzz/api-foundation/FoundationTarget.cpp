/*
 * Registers the theme library, starts the units once, then hands each input to ApiFoundation.
 */
#include "ApiFoundationFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::api::RegisterThemeLibrary();
  fuzz::api::StartUnitsOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::api::ApiFoundation(data, size);
}
