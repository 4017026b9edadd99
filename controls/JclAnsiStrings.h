// The 8-bit string unit: its own copy of the code page's character tables.
#pragma once

#include "controls/JclStrings.h"

namespace controls {

extern TJclCharTables AnsiCharTables;

void InitializeJclAnsiStrings();
void FinalizeJclAnsiStrings();

}  // namespace controls
