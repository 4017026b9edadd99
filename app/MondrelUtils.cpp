/*
 * Stateless number and text conversions, plus a file size lookup that first turns its path into
 * the file system's form.
 */
#include "app/MondrelUtils.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

namespace app {

std::string FormatThousands(rtl::Int64 Value) {
  std::string s = std::to_string(Value);
  // Each dot is placed by the length the text has after the previous one.
  for (size_t group : {3u, 7u, 11u, 15u}) {
    // For 1234567, group 3 gives "1234.567", now 8 characters, so group 7 gives "1.234.567".
    if (s.size() > group) s.insert(s.size() - group, 1, '.');
  }
  return s;
}

rtl::Cardinal SwapBytes32(rtl::Cardinal Value) {
  return (Value >> 24) | ((Value >> 8) & 0x0000FF00u) | ((Value << 8) & 0x00FF0000u) |
         (Value << 24);
}

rtl::Integer SafeStrToInt(const std::string& Text) { return rtl::StrToIntDef(Text, 0); }

rtl::Int64 GetFileSize64(const std::string& Path) {
  struct stat st;
  // Any stat failure gives -1, including a name that could not be converted: it arrives as "",
  // which stat refuses.
  if (Path.empty() || ::stat(SystemFileName(Path).c_str(), &st) != 0) return -1;
  return rtl::Int64(st.st_size);
}

std::string SystemFileName(const std::string& Path) {
  std::string name;
  return rtl::AnsiToSystemFileName(Path, name) ? name : std::string();
}

std::string PadNumber5(rtl::Integer Value) {
  // Bounds the text to five digits, so it fits the buffer with its NUL.
  if (Value < 0 || Value > 99999) Value = 0;
  char text[8];
  std::snprintf(text, sizeof text, "%05d", int(Value));
  return text;
}

}  // namespace app
