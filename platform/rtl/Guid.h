// GUIDs: the 128-bit identifiers of interfaces, in the framework's text
// form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {

struct TGUID {
  Cardinal D1 = 0;
  Word D2 = 0;
  Word D3 = 0;
  Byte D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
  friend constexpr auto operator<=>(const TGUID&, const TGUID&) = default;

  // Parses the text form (braces required, hex digits of either case).
  // In a constant expression a malformed text fails to compile; at run time
  // it raises EConvertError.
  static constexpr TGUID Parse(std::string_view text);
  // As Parse, but answers false instead of raising.
  static constexpr bool TryParse(std::string_view text, TGUID& guid) noexcept;
};

constexpr bool IsEqualGUID(const TGUID& a, const TGUID& b) noexcept { return a == b; }

// Upper-case text form with braces.
std::string GUIDToString(const TGUID& guid);
// Raises EConvertError "'<text>' is not a valid GUID value".
TGUID StringToGUID(std::string_view text);
// A new random (version 4) GUID.
TGUID CreateGUID();

inline constexpr TGUID GUID_NULL{};

namespace detail {
constexpr int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
[[noreturn]] void RaiseInvalidGUID(std::string_view text);
}  // namespace detail

constexpr bool TGUID::TryParse(std::string_view text, TGUID& guid) noexcept {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
  Byte bytes[16] = {};
  size_t pos = 1;
  for (int i = 0; i < 16; ++i) {
    if (text[pos] == '-') ++pos;
    const int hi = detail::HexDigit(text[pos]);
    const int lo = detail::HexDigit(text[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = Byte(hi * 16 + lo);
    pos += 2;
  }
  TGUID g;
  g.D1 = (Cardinal(bytes[0]) << 24) | (Cardinal(bytes[1]) << 16) | (Cardinal(bytes[2]) << 8) | bytes[3];
  g.D2 = Word((bytes[4] << 8) | bytes[5]);
  g.D3 = Word((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = bytes[8 + i];
  guid = g;
  return true;
}

constexpr TGUID TGUID::Parse(std::string_view text) {
  TGUID g;
  if (!TryParse(text, g)) detail::RaiseInvalidGUID(text);
  return g;
}

}  // namespace rtl
