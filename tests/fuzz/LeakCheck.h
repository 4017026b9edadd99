// Pauses the leak checker (AddressSanitizer builds only) for what a target
// sets up once and keeps until the process ends: not a leak of any input.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TESSELOR_FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSELOR_FUZZ_LSAN 1
#endif
#endif
#ifdef TESSELOR_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace fuzz {

class TLeakCheckPaused {
 public:
#ifdef TESSELOR_FUZZ_LSAN
  TLeakCheckPaused() { __lsan_disable(); }
  ~TLeakCheckPaused() { __lsan_enable(); }
#else
  TLeakCheckPaused() {}
#endif
  TLeakCheckPaused(const TLeakCheckPaused&) = delete;
  TLeakCheckPaused& operator=(const TLeakCheckPaused&) = delete;
};

}  // namespace fuzz
