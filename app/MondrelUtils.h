// Small text and file utilities shared by the image source reader, the
// tilers and the raw-size dialog.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"

namespace app {

// Decimal text with a "." before every group of three digits: 1234567 gives
// "1.234.567", 999 gives "999".
std::string FormatThousands(rtl::Int64 Value);

// The four bytes in reverse order: big-endian header fields to host order.
rtl::Cardinal SwapBytes32(rtl::Cardinal Value);

// The integer of Text; text that is not a number gives 0.
rtl::Integer SafeStrToInt(const std::string& Text);

// The size of the file in bytes, or -1 when there is no such file.
rtl::Int64 GetFileSize64(const std::string& Path);

// The name the file system knows Path by: the program's names are text in
// the system code page, the file system's are UTF-8. "" for a name no file
// can have (one holding a NUL).
std::string SystemFileName(const std::string& Path);

// Tile numbers in file names: five digits, zero-padded; values outside
// 0..99999 count as 0.
std::string PadNumber5(rtl::Integer Value);

}  // namespace app
