// Shell queries of the support library.
#pragma once

#include "platform/win/Kernel.h"

namespace controls {

// The file version of "shell32.dll" (major in the high, minor in the low 16
// bits), read on first use and kept; a 0 is read again next time.
win::DWORD ShellVersion();

void InitializeJclShell();
void FinalizeJclShell();

}  // namespace controls
