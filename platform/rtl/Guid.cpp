/*
 * Formats and parses GUIDs and makes random ones; StringToGUID hands the parsing to the header's
 * constexpr code, which calls the raise defined here for malformed text.
 */
#include "platform/rtl/Guid.h"

#include <cstdio>
#include <random>

namespace rtl {

namespace detail {
void RaiseInvalidGUID(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid GUID value");
}
}  // namespace detail

std::string GUIDToString(const TGUID& g) {
  // 38 characters and the terminating zero.
  char buf[39];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.D1),
                unsigned(g.D2), unsigned(g.D3), g.D4[0], g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5],
                g.D4[6], g.D4[7]);
  return buf;
}

TGUID StringToGUID(std::string_view text) { return TGUID::Parse(text); }

TGUID CreateGUID() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  const uint64_t a = engine();
  const uint64_t b = engine();
  TGUID g;
  g.D1 = Cardinal(a >> 32);
  g.D2 = Word(a >> 16);
  // Keeps 12 random bits under a fixed top digit: low bits 0xABC give 0x4ABC.
  g.D3 = Word((a & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) g.D4[i] = Byte(b >> (56 - 8 * i));
  g.D4[0] = Byte((g.D4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

}  // namespace rtl
