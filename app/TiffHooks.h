// libtiff's warning and error messages. The program installs its own
// handlers at start-up; they pass a message on only when a hook is set, and
// no hook is set in this program, so libtiff prints nothing.
#pragma once

#include <cstdarg>
#include <string>

namespace app {

using TTiffMessageHook = void (*)(const std::string& Module, const std::string& Text);

extern TTiffMessageHook TiffWarningHook;
extern TTiffMessageHook TiffErrorHook;

// The handlers given to libtiff (C convention, printf-style format).
extern "C" void TiffWarningHandler(const char* Module, const char* Fmt, va_list Args);
extern "C" void TiffErrorHandler(const char* Module, const char* Fmt, va_list Args);

// Installs the two handlers the first time it runs.
void InitializeTiffHooks();
void FinalizeTiffHooks();

}  // namespace app
