/*
 * Hands each libFuzzer input unchanged to PagesUsingViewerFiles, which aborts on a finding.
 */
#include "PagesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::PagesUsingViewerFiles(data, size);
}
