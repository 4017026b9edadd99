// Shell queries of the support library.
#pragma once

#include "platform/win/kernel/Kernel.h"

namespace controls {

// The file version of "shell32.dll" (major in the high, minor in the low 16
// bits), read on first use and kept; a 0 is read again next time.
win::DWORD ShellVersion();

// Gives an item identifier list back to the shell's allocator: true for
// null (nothing to do) and for a block the allocator owned (then freed and
// Pidl cleared); false when the allocator cannot be had or the block is
// not its own.
bool FreeShellItemList(void*& Pidl);

void InitializeJclShell();
void FinalizeJclShell();

}  // namespace controls
