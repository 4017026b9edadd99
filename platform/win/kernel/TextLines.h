#pragma once
// The lines of a text, split the one way every reader of text here splits it.

#include <string_view>
#include <vector>

namespace win {

// The lines of a text as string lists take them: each ends at CR LF, LF or
// CR, and a line end at the very end starts no further line ("" has none).
inline std::vector<std::string_view> TextLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  const size_t n = Text.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && Text[j] != '\r' && Text[j] != '\n') ++j;
    lines.push_back(Text.substr(i, j - i));
    if (j < n && Text[j] == '\r') ++j;
    if (j < n && Text[j] == '\n') ++j;
    i = j;
  }
  return lines;
}

}  // namespace win
