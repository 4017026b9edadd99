// File-version queries of the support library.
#pragma once

#include <string>

#include "platform/win/kernel/Version.h"

namespace controls {

// The file's fixed version information; true only when its version
// resource has one (a root block of exactly 52 bytes).
bool FixedFileVersionInfo(const std::string& fileName, win::VS_FIXEDFILEINFO& info);
// The file-version-MS word (major in the high, minor in the low 16 bits),
// 0 when unreadable.
win::DWORD FileVersionHigh(const std::string& fileName);

void InitializeJclFileUtils();
void FinalizeJclFileUtils();

}  // namespace controls
