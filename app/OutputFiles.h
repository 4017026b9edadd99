// The run's writes to the output folder. Every byte goes through the
// runtime's file layer (rtl::FileWrite), so a full disk, real or a test's,
// is met the same way on every path; a file that cannot be written whole is
// removed, and the error names it with the system's reason.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"

namespace app {

// The system's words for an errno value.
std::string SystemErrorText(int Errno);

// Writes all Count bytes of Data to the open file Fd, which is Path.
// Raises EWriteError "Cannot write file "<Path>". <reason>" when the system
// refuses some.
void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path);

// Creates or replaces Path with Size bytes of Data. A file that cannot be
// created or written whole is removed, and the error raised names it.
void WriteWholeFile(const std::string& Path, const void* Data, size_t Size);

}  // namespace app
