// Internal to object streaming: byte-level encoding of values, float text,
// and the pending fix-up list shared by the reader and the global fix-up
// functions. Not for use outside the Filer/Reader/Writer/ObjectText units.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Filer.h"

namespace rtl::detail {

// Frees an object made for the length of a block.
template <class T>
struct TFreeGuard {
  T* Obj;
  ~TFreeGuard() { FreeObj(Obj); }
};

// ------------------------------------------------------------ little endian

inline void PutLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

inline uint64_t GetLE(const void* p, int bytes) {
  const auto* b = static_cast<const unsigned char*>(p);
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = (v << 8) | b[i];
  return v;
}

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
inline double BitsDouble(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// The 10-byte extended format (see Filer.h), independent of how the
// compiler stores long double.
void EncodeExtended(Extended value, unsigned char out[10]);
Extended DecodeExtended(const unsigned char in[10]);

// The smallest integer tag for value and its byte count.
inline TValueType IntegerTag(Int64 value, int& bytes) {
  if (value >= INT8_MIN && value <= INT8_MAX) return bytes = 1, vaInt8;
  if (value >= INT16_MIN && value <= INT16_MAX) return bytes = 2, vaInt16;
  if (value >= INT32_MIN && value <= INT32_MAX) return bytes = 4, vaInt32;
  return bytes = 8, vaInt64;
}

// ------------------------------------------------------------ text of values

// Shortest text that reads back as the same value, always with a decimal
// point or an exponent so it reads as a float; false for infinities and NaN.
bool FloatText(Extended value, TValueType tag, std::string& out);
// Currency (ten-thousandths) as a decimal number without trailing zeros.
std::string CurrencyText(Currency value);
bool ParseCurrency(std::string_view text, Currency& value);

inline bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
// An identifier, or with dots a path of them ("Font.Style", "Form2.Popup").
bool IsIdentPath(std::string_view s, bool allowDots);

// ------------------------------------------------------------ unicode

// Code points of UTF-8 text; false for malformed text.
bool DecodeUtf8(std::string_view s, std::u32string& out);
void AppendUtf8(std::string& out, char32_t cp);
std::u16string CodePointsToUtf16(std::u32string_view s);
std::u32string Utf16ToCodePoints(std::u16string_view s);

// ------------------------------------------------------------ loading

// While several streams are read into one root (an inherited form), the
// components read wait here for one round of Loaded; nullptr otherwise.
std::vector<TComponent*>*& GlobalLoaded();

// ------------------------------------------------------------ pending fix-ups

struct TPendingFixup {
  TComponent* Root = nullptr;       // the root being read
  TComponent* Component = nullptr;  // the component whose data held the reference
  TPersistent* Instance = nullptr;  // the object whose property refers
  const TPropInfo* PropInfo = nullptr;
  std::string Name;                 // as read, possibly dotted
};

// Sets the reference when the named component exists; false otherwise.
bool ResolveFixup(const TPendingFixup& fixup);
// Keeps an unresolved reference for GlobalFixupReferences (the reader marks
// the components involved with csFixups).
void AddGlobalFixup(TPendingFixup fixup);
// Forgets every waiting reference that involves Component (freed).
void ForgetFixupsOf(TComponent* Component);

}  // namespace rtl::detail
