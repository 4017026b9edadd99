/*
 * Turns libtiff's printf-style messages into strings for the warning or error hook, and drops them
 * unformatted while that hook is null.
 */
#include "app/TiffHooks.h"

#include <tiffio.h>

#include <cstdio>

namespace app {

TTiffMessageHook TiffWarningHook = nullptr;
TTiffMessageHook TiffErrorHook = nullptr;

namespace {

bool gInstalled = false;

void PassOn(TTiffMessageHook hook, const char* module, const char* fmt, va_list args) {
  if (!hook) return;
  std::string text;
  if (fmt) {
    // Measuring consumes the list it reads, so it gets a copy and args stays usable for the second
    // pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (length > 0) {
      text.resize(size_t(length));
      // The extra one is for the terminating null, which lands on the string's own: three
      // characters need a size of 4.
      std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
  }
  hook(module ? module : "", text);
}

}  // namespace

extern "C" void TiffWarningHandler(const char* Module, const char* Fmt, va_list Args) {
  PassOn(TiffWarningHook, Module, Fmt, Args);
}

extern "C" void TiffErrorHandler(const char* Module, const char* Fmt, va_list Args) {
  PassOn(TiffErrorHook, Module, Fmt, Args);
}

void InitializeTiffHooks() {
  if (gInstalled) return;
  gInstalled = true;
  TIFFSetWarningHandler(TiffWarningHandler);
  TIFFSetErrorHandler(TiffErrorHandler);
}

void FinalizeTiffHooks() {}

}  // namespace app
