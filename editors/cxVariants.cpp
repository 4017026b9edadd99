/*
 * Orders and compares variants, and moves them and plain values through streams as little-endian
 * bytes. Comparison enters through CompareVariantValues, which sends arrays to an
 * element-by-element walk that calls it again for each pair, and hands other values to the variant
 * operators. In the tagged form, WriteVariant picks a tag from the value's type and ReadVariant
 * dispatches on that tag, both recursing for array elements. The plain routines store no tag, so a
 * reader must call them in the order and with the types the writer used. Doubles in either form
 * pass through the 80-bit conversion at the end.
 */
#include "editors/cxVariants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editors/foundation/cxClasses.h"
#include "platform/rtl/Streams.h"

namespace editors {

using rtl::Variant;

namespace {

// The two messages of the stream errors (resource strings).
const char* const SReadError = "Stream read error";
const char* const SWriteError = "Stream write error";

// The text is looked up when the error is raised. Being noreturn lets functions such as
// ReadTaggedInt end in a call to it without returning a value.
[[noreturn]] void ReadError() { throw rtl::EReadError(cxGetResourceString(SReadError)); }
[[noreturn]] void WriteError() { throw rtl::EWriteError(cxGetResourceString(SWriteError)); }

// These numbers are stored in streams, so changing one makes existing data unreadable or misread.
// The reader refuses a number not listed here, such as 7 or 10.
enum : rtl::Byte {
  tagNull = 0,
  tagArray = 1,
  tagInt8 = 2,
  tagInt16 = 3,
  tagInt32 = 4,
  tagExtended = 5,
  tagShortString = 6,
  tagFalse = 8,
  tagTrue = 9,
  tagLongString = 12,
  tagEmpty = 13,
  tagSingle = 15,
  tagCurrency = 16,
  tagDate = 17,
  tagOleString = 18,
  tagInt64 = 19
};

// Writes the low N bytes of v, lowest first, whatever the byte order of the machine: 0x1234 with N
// = 2 goes out as 34 12. Negative values arrive sign-extended to 64 bits, and cutting them to N
// bytes keeps their two's complement form.
template <size_t N>
void WriteLE(rtl::TStream* s, uint64_t v) {
  rtl::Byte b[N];
  for (size_t i = 0; i < N; ++i) b[i] = rtl::Byte(v >> (8 * i));
  s->WriteBuffer(b, N);
}

// The result is zero-extended, so callers reading a signed value must cast it to the signed type
// of the same width: the byte FF comes back as 255 and turns into -1 only through int8_t.
template <size_t N>
uint64_t ReadLE(rtl::TStream* s) {
  rtl::Byte b[N];
  s->ReadBuffer(b, N);
  uint64_t v = 0;
  for (size_t i = 0; i < N; ++i) v |= uint64_t(b[i]) << (8 * i);
  return v;
}

// Copying the bytes is the defined way to get at the bit pattern; a pointer cast would break the
// aliasing rules.
uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
double BitsDouble(uint64_t u) {
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
uint32_t SingleBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
float BitsSingle(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The bytes left to read; what a count or length read from the stream may
// claim at most, checked before anything is allocated.
rtl::Int64 Remaining(rtl::TStream* s) {
  const rtl::Int64 r = s->Size() - s->Position();
  return r < 0 ? 0 : r;
}

void WriteTaggedInt(rtl::TStream* s, rtl::Int64 v) {
  // The narrowest signed width that holds the value is chosen, so the original integer type is not
  // kept: an Integer 5 is stored as 02 05 and returns as an 8-bit value, while a Byte 200 exceeds
  // 127 and needs the 16-bit form, 03 C8 00.
  if (v >= INT8_MIN && v <= INT8_MAX) {
    WriteLE<1>(s, tagInt8);
    WriteLE<1>(s, uint64_t(v));
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    WriteLE<1>(s, tagInt16);
    WriteLE<2>(s, uint64_t(v));
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    WriteLE<1>(s, tagInt32);
    WriteLE<4>(s, uint64_t(v));
  } else {
    WriteLE<1>(s, tagInt64);
    WriteLE<8>(s, uint64_t(v));
  }
}

void WriteShortOrLongString(rtl::TStream* s, const std::string& str) {
  // The short form has a single length byte, so 255 bytes is its limit; 256 bytes take the long
  // form, with the length stored as 00 01 00 00.
  if (str.size() <= 255) {
    WriteLE<1>(s, tagShortString);
    WriteLE<1>(s, str.size());
  } else {
    // The reader takes the length as a signed 32-bit number, so a longer string would come back as
    // a negative length. The check precedes the tag, so nothing of the string is written on
    // failure.
    if (str.size() > size_t(INT32_MAX)) WriteError();
    WriteLE<1>(s, tagLongString);
    WriteLE<4>(s, str.size());
  }
  s->WriteBuffer(str.data(), rtl::NativeInt(str.size()));
}

void WriteWideUnits(rtl::TStream* s, const std::u16string& w) {
  // The stored count is in 16-bit units, not bytes; the limit keeps the byte size, twice the
  // count, within 32 bits too.
  if (w.size() > size_t(INT32_MAX / 2)) WriteError();
  WriteLE<4>(s, w.size());
  std::string bytes(w.size() * 2, '\0');
  for (size_t i = 0; i < w.size(); ++i) {
    bytes[2 * i] = char(w[i] & 0xFF);
    bytes[2 * i + 1] = char(w[i] >> 8);
  }
  s->WriteBuffer(bytes.data(), rtl::NativeInt(bytes.size()));
}

std::string ReadBytes(rtl::TStream* s, rtl::Int64 length) {
  // A 32-bit length with its top bit set reaches this as a negative number and is refused here as
  // well.
  if (length < 0 || length > Remaining(s)) ReadError();
  std::string r(size_t(length), '\0');
  if (length > 0) s->ReadBuffer(r.data(), rtl::NativeInt(length));
  return r;
}

std::u16string ReadWideUnits(rtl::TStream* s) {
  const rtl::Int64 count = rtl::Integer(ReadLE<4>(s));
  // Halving the remaining bytes, rather than doubling the count, means an odd last byte can't be
  // claimed as half a unit.
  if (count < 0 || count > Remaining(s) / 2) ReadError();
  const std::string bytes = ReadBytes(s, count * 2);
  std::u16string w(size_t(count), u'\0');
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = char16_t(rtl::Byte(bytes[2 * i]) | (rtl::Byte(bytes[2 * i + 1]) << 8));
  return w;
}

// Each element carries its own tag, so arrays may mix types and nest. An array holding the integer
// 7 and the string "a" becomes 01, then 02 02 for the count, 02 07 and 06 01 61.
void WriteVariant(rtl::TStream* s, const Variant& v) {
  if (v.IsArray()) {
    if (rtl::VarArrayDimCount(v) != 1) WriteError();
    WriteLE<1>(s, tagArray);
    const rtl::Integer lo = rtl::VarArrayLowBound(v, 1), hi = rtl::VarArrayHighBound(v, 1);
    // Only the count is stored, not the low bound: an array with bounds 5 to 7 is read back with
    // bounds 0 to 2, and no longer compares as the same because the high bounds differ.
    WriteTaggedInt(s, rtl::Int64(hi) - lo + 1);
    // The 64-bit index lets the loop end even when the high bound is the largest Integer, where a
    // 32-bit one would overflow.
    for (rtl::Int64 i = lo; i <= hi; ++i) WriteVariant(s, v[rtl::Integer(i)]);
    return;
  }
  // The mask removes flag bits so that only the basic type selects the case.
  switch (v.VarType() & rtl::varTypeMask) {
    case rtl::varEmpty: return WriteLE<1>(s, tagEmpty);
    case rtl::varNull: return WriteLE<1>(s, tagNull);
    case rtl::varSmallint:
    case rtl::varInteger:
    case rtl::varShortInt:
    case rtl::varByte:
    case rtl::varWord:
    case rtl::varLongWord:
    case rtl::varInt64: return WriteTaggedInt(s, v.AsInt64());
    case rtl::varSingle:
      WriteLE<1>(s, tagSingle);
      return WriteLE<4>(s, SingleBits(float(v.AsDouble())));  // exact: a single widened and narrowed
    case rtl::varDouble: {
      WriteLE<1>(s, tagExtended);
      rtl::Byte b[10];
      DoubleToExtended80(v.AsDouble(), b);
      return s->WriteBuffer(b, 10);
    }
    case rtl::varCurrency:
      WriteLE<1>(s, tagCurrency);
      return WriteLE<8>(s, uint64_t(v.AsCurrency()));
    case rtl::varDate:
      WriteLE<1>(s, tagDate);
      return WriteLE<8>(s, DoubleBits(v.AsDateTime()));
    case rtl::varOleStr:
      WriteLE<1>(s, tagOleString);
      return WriteWideUnits(s, v.WideStringRef());
    case rtl::varBoolean: return WriteLE<1>(s, v.AsBoolean() ? tagTrue : tagFalse);
    case rtl::varString: return WriteShortOrLongString(s, v.StringRef());
    default: break;
  }
  if (v.VarType() == rtl::varSQLTimeStamp) {
    // A timestamp shares the date form, so it is read back as a plain date variant.
    WriteLE<1>(s, tagDate);
    return WriteLE<8>(s, DoubleBits(v.AsDateTime()));
  }
  std::string text;
  try {
    // Other types are stored as their text and return as strings. The conversion comes before any
    // byte of the value is written, and its failure is turned into the stream's own write error.
    text = v.AsString();
  } catch (const rtl::EVariantError&) {
    WriteError();
  }
  WriteShortOrLongString(s, text);
}

// The caller has already consumed the tag. Only the four integer tags are accepted, which makes
// this fit for array counts.
rtl::Int64 ReadTaggedInt(rtl::TStream* s, rtl::Byte tag) {
  switch (tag) {
    case tagInt8: return int8_t(ReadLE<1>(s));
    case tagInt16: return int16_t(ReadLE<2>(s));
    case tagInt32: return int32_t(ReadLE<4>(s));
    case tagInt64: return rtl::Int64(ReadLE<8>(s));
    default: ReadError();
  }
}

// depth is the number of arrays around the value, 0 at the top.
Variant ReadVariant(rtl::TStream* s, int depth) {
  const rtl::Byte tag = rtl::Byte(ReadLE<1>(s));
  switch (tag) {
    case tagNull: return rtl::Null();
    case tagEmpty: return Variant();
    case tagArray: {
      // Nesting costs only a few bytes a level, so without this limit a small stream could exhaust
      // the stack. With a limit of 64, the 64th nested array is read and the 65th refused.
      if (depth >= MaxStreamedArrayDepth) ReadError();
      const rtl::Int64 count = ReadTaggedInt(s, rtl::Byte(ReadLE<1>(s)));
      // Every element takes at least its tag byte.
      if (count < 0 || count > Remaining(s) || count > INT32_MAX) ReadError();
      // An empty array gets the bounds 0 to -1. The elements are variants because each may have a
      // different type.
      Variant a = rtl::VarArrayCreate({0, rtl::Integer(count - 1)}, rtl::varVariant);
      for (rtl::Integer i = 0; i < rtl::Integer(count); ++i) a.SetElement(i, ReadVariant(s, depth + 1));
      return a;
    }
    case tagInt8: return Variant(int8_t(ReadLE<1>(s)));
    case tagInt16: return Variant(int16_t(ReadLE<2>(s)));
    case tagInt32: return Variant(int32_t(ReadLE<4>(s)));
    case tagInt64: return Variant(rtl::Int64(ReadLE<8>(s)));
    case tagExtended: {
      rtl::Byte b[10];
      s->ReadBuffer(b, 10);
      return Variant(Extended80ToDouble(b));
    }
    case tagShortString: return Variant(ReadBytes(s, rtl::Int64(ReadLE<1>(s))));
    case tagLongString: return Variant(ReadBytes(s, rtl::Integer(ReadLE<4>(s))));
    case tagFalse: return Variant(false);
    case tagTrue: return Variant(true);
    case tagSingle: return Variant(BitsSingle(uint32_t(ReadLE<4>(s))));
    case tagCurrency: return Variant::FromCurrency(rtl::Currency(ReadLE<8>(s)));
    case tagDate: return Variant::FromDateTime(BitsDouble(ReadLE<8>(s)));
    case tagOleString: return Variant(ReadWideUnits(s));
    default: ReadError();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Order and equality

rtl::Integer CompareSimpleVariants(const Variant& V1, const Variant& V2) {
  try {
    // Equality has to be settled first, since the null test below returns -1 for a null V1 without
    // looking at V2.
    if (V1 == V2) return 0;
    if (V1.IsNull()) return -1;
    if (V2.IsNull()) return 1;
    return V1 < V2 ? -1 : 1;
  } catch (const rtl::EVariantError&) {
    return -1;  // incomparable, in either order
  }
}

rtl::Integer CompareVariantArrays(const Variant& V1, const Variant& V2) {
  const bool a1 = V1.IsArray(), a2 = V2.IsArray();
  if (a1 && !a2) return 1;
  if (a2 && !a1) return -1;
  if (!a1) return CompareSimpleVariants(V1, V2);
  const rtl::Integer h1 = rtl::VarArrayHighBound(V1, 1), h2 = rtl::VarArrayHighBound(V2, 1);
  // Different high bounds decide the order before any element is looked at: bounds 0 to 4 against
  // 0 to 2 give 2.
  if (h1 != h2) {
    // The difference of two Integers can need 33 bits, so it is taken in 64 and clamped; a plain
    // cast could flip the sign and so the order.
    const rtl::Int64 d = rtl::Int64(h1) - h2;
    return rtl::Integer(d < INT32_MIN ? INT32_MIN : d > INT32_MAX ? INT32_MAX : d);
  }
  // Element by element from each array's own low bound.
  const rtl::Integer n1 = rtl::VarArrayElementCount(V1), n2 = rtl::VarArrayElementCount(V2);
  for (rtl::Integer i = 0; i < n1 && i < n2; ++i) {
    const rtl::Integer r = CompareVariantValues(rtl::VarArrayElementAt(V1, i), rtl::VarArrayElementAt(V2, i));
    if (r != 0) return r;
  }
  // Equal high bounds can still hide different low ones. Bounds 0 to 3 against 1 to 3 compare
  // three pairs, and if these tie, the array with four elements is the greater.
  return n1 == n2 ? 0 : n1 < n2 ? -1 : 1;
}

rtl::Integer CompareVariantValues(const Variant& V1, const Variant& V2) {
  if (V1.IsArray() || V2.IsArray()) return CompareVariantArrays(V1, V2);
  return CompareSimpleVariants(V1, V2);
}

// Values that can't be compared yield -1 and so count as different.
bool VariantsSame(const Variant& V1, const Variant& V2) { return CompareVariantValues(V1, V2) == 0; }

bool VariantsEqual(const Variant& V1, const Variant& V2) {
  const bool b1 = V1.VarType() == rtl::varBoolean, b2 = V2.VarType() == rtl::varBoolean;
  // The text comparison needs at least one Boolean and no null; everything else follows the
  // ordinary order.
  if (V1.IsNull() || V2.IsNull() || (!b1 && !b2)) return VariantsSame(V1, V2);
  try {
    return Variant(V1.AsString()) == Variant(V2.AsString());
  } catch (const rtl::EVariantError&) {
    return false;
  }
}

// The type is compared whole, without masking, so a type with flag bits set, such as an array of
// dates, does not match.
bool IsDateTimeVarType(rtl::TVarType VarType) {
  return VarType == rtl::varDate || VarType == rtl::VarSQLTimeStamp();
}

bool IsDateTimeVariant(const Variant& V) { return IsDateTimeVarType(V.VarType()); }

bool IsNumericVariant(const Variant& V) { return rtl::VarIsNumeric(V) || V.VarType() == rtl::VarFMTBcd(); }

// Only null and strings of length zero qualify; a string of spaces does not.
bool IsNullOrEmptyText(const Variant& V) {
  if (V.IsNull()) return true;
  if (V.VarType() == rtl::varString) return V.StringRef().empty();
  if (V.VarType() == rtl::varOleStr) return V.WideStringRef().empty();
  return false;
}

// ---------------------------------------------------------------------------
// Streams

Variant ReadVariantFromStream(rtl::TStream* AStream) { return ReadVariant(AStream, 0); }
// The assignment happens after the whole value has been read, so V keeps its old value if reading
// throws. The other overloads with a reference parameter work the same way.
void ReadVariantFromStream(rtl::TStream* AStream, Variant& V) { V = ReadVariant(AStream, 0); }
void WriteVariantToStream(rtl::TStream* AStream, const Variant& V) { WriteVariant(AStream, V); }

// The length takes 4 bytes even for short strings and there is no tag, so this form can't be
// exchanged with the tagged strings.
std::string ReadAnsiStringFromStream(rtl::TStream* AStream) {
  return ReadBytes(AStream, rtl::Integer(ReadLE<4>(AStream)));
}
void ReadAnsiStringFromStream(rtl::TStream* AStream, std::string& S) { S = ReadAnsiStringFromStream(AStream); }
void WriteAnsiStringToStream(rtl::TStream* AStream, const std::string& S) {
  if (S.size() > size_t(INT32_MAX)) WriteError();
  WriteLE<4>(AStream, S.size());
  AStream->WriteBuffer(S.data(), rtl::NativeInt(S.size()));
}

std::u16string ReadWideStringFromStream(rtl::TStream* AStream) { return ReadWideUnits(AStream); }
void ReadWideStringFromStream(rtl::TStream* AStream, std::u16string& S) { S = ReadWideUnits(AStream); }
void WriteWideStringToStream(rtl::TStream* AStream, const std::u16string& S) { WriteWideUnits(AStream, S); }

// Any non-zero byte reads as true, though the writer produces only 0 and 1.
bool ReadBooleanFromStream(rtl::TStream* AStream) { return ReadLE<1>(AStream) != 0; }
void ReadBooleanFromStream(rtl::TStream* AStream, bool& Value) { Value = ReadBooleanFromStream(AStream); }
void WriteBooleanToStream(rtl::TStream* AStream, bool Value) { WriteLE<1>(AStream, Value ? 1 : 0); }

double ReadFloatFromStream(rtl::TStream* AStream) {
  rtl::Byte b[10];
  AStream->ReadBuffer(b, 10);
  return Extended80ToDouble(b);
}
void ReadFloatFromStream(rtl::TStream* AStream, double& Value) { Value = ReadFloatFromStream(AStream); }
void WriteFloatToStream(rtl::TStream* AStream, double Value) {
  rtl::Byte b[10];
  DoubleToExtended80(Value, b);
  AStream->WriteBuffer(b, 10);
}

rtl::Currency ReadCurrencyFromStream(rtl::TStream* AStream) { return rtl::Currency(ReadLE<8>(AStream)); }
void ReadCurrencyFromStream(rtl::TStream* AStream, rtl::Currency& Value) { Value = ReadCurrencyFromStream(AStream); }
void WriteCurrencyToStream(rtl::TStream* AStream, rtl::Currency Value) { WriteLE<8>(AStream, uint64_t(Value)); }

// Dates are stored as the 8 bytes of the double, unlike floats, which take 10.
rtl::TDateTime ReadDateTimeFromStream(rtl::TStream* AStream) { return BitsDouble(ReadLE<8>(AStream)); }
void ReadDateTimeFromStream(rtl::TStream* AStream, rtl::TDateTime& Value) { Value = ReadDateTimeFromStream(AStream); }
void WriteDateTimeToStream(rtl::TStream* AStream, rtl::TDateTime Value) { WriteLE<8>(AStream, DoubleBits(Value)); }

rtl::Integer ReadIntegerFromStream(rtl::TStream* AStream) { return rtl::Integer(ReadLE<4>(AStream)); }
void ReadIntegerFromStream(rtl::TStream* AStream, rtl::Integer& Value) { Value = ReadIntegerFromStream(AStream); }
void WriteIntegerToStream(rtl::TStream* AStream, rtl::Integer Value) { WriteLE<4>(AStream, uint32_t(Value)); }

rtl::Int64 ReadLargeIntFromStream(rtl::TStream* AStream) { return rtl::Int64(ReadLE<8>(AStream)); }
void ReadLargeIntFromStream(rtl::TStream* AStream, rtl::Int64& Value) { Value = ReadLargeIntFromStream(AStream); }
void WriteLargeIntToStream(rtl::TStream* AStream, rtl::Int64 Value) { WriteLE<8>(AStream, uint64_t(Value)); }

rtl::SmallInt ReadSmallIntFromStream(rtl::TStream* AStream) { return rtl::SmallInt(ReadLE<2>(AStream)); }
void ReadSmallIntFromStream(rtl::TStream* AStream, rtl::SmallInt& Value) { Value = ReadSmallIntFromStream(AStream); }
void WriteSmallIntToStream(rtl::TStream* AStream, rtl::SmallInt Value) { WriteLE<2>(AStream, uint16_t(Value)); }

// Words go through the small-integer routines: the same two bytes.
rtl::Word ReadWordFromStream(rtl::TStream* AStream) { return rtl::Word(ReadSmallIntFromStream(AStream)); }
void ReadWordFromStream(rtl::TStream* AStream, rtl::Word& Value) { Value = ReadWordFromStream(AStream); }
// The casts keep the bits: 65535 passes through as -1, is stored as FF FF and is cast back to
// 65535.
void WriteWordToStream(rtl::TStream* AStream, rtl::Word Value) { WriteSmallIntToStream(AStream, rtl::SmallInt(Value)); }

// ---------------------------------------------------------------------------
// 80-bit extended

void DoubleToExtended80(double Value, rtl::Byte Bytes[10]) {
  const uint64_t bits = DoubleBits(Value);
  const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exp = int((bits >> 52) & 0x7FF);
  const uint64_t mant = bits & ((uint64_t(1) << 52) - 1);
  uint64_t sig;
  int e;
  // The sign is added separately at the end, so negative zero survives.
  if (exp == 0 && mant == 0) {
    sig = 0;
    e = 0;
  } else if (exp == 0x7FF) {
    // Infinity keeps only the integer bit; a NaN keeps its payload, quiet.
    sig = (uint64_t(1) << 63) | (mant << 11);
    e = 0x7FFF;
  } else if (exp == 0) {
    // A subnormal double is a normal extended.
    int top = 51;
    while (!(mant >> top)) --top;
    // The highest set bit moves to bit 63, and the exponent follows from the value being mant *
    // 2^-1074. The smallest subnormal, mant = 1, has top = 0 and gets e = 15309. The search for
    // that bit ends because zero was handled earlier.
    sig = mant << (63 - top);
    e = top - 1074 + 16383;
  } else {
    // The leading 1 that a double only implies becomes the explicit bit 63, with the 52 stored
    // bits right below it. For 1.0 this gives the significand 2^63 and the exponent 16383.
    sig = (uint64_t(1) << 63) | (mant << 11);
    e = exp - 1023 + 16383;
  }
  for (int i = 0; i < 8; ++i) Bytes[i] = rtl::Byte(sig >> (8 * i));
  const uint16_t se = uint16_t(sign | e);
  Bytes[8] = rtl::Byte(se);
  Bytes[9] = rtl::Byte(se >> 8);
}

double Extended80ToDouble(const rtl::Byte Bytes[10]) {
  uint64_t sig = 0;
  for (int i = 0; i < 8; ++i) sig |= uint64_t(Bytes[i]) << (8 * i);
  const uint16_t se = uint16_t(Bytes[8] | (Bytes[9] << 8));
  const bool negative = se & 0x8000;
  const int e = se & 0x7FFF;
  double r;
  if (e == 0x7FFF) {
    // The shift drops the integer bit, so only the fraction separates infinity from a NaN.
    if ((sig << 1) == 0) {
      r = INFINITY;
    } else {
      // A NaN: carry the top of the payload over, quiet.
      r = BitsDouble((uint64_t(0x7FF) << 52) | (uint64_t(1) << 51) | ((sig << 1) >> 12));
    }
  } else if (sig == 0) {
    r = 0;
  } else {
    // sig * 2^(e - 16383 - 63); denormal extendeds use exponent 1.
    const int unbiased = (e == 0 ? 1 : e) - 16383 - 63;
    // Keep the bits the double holds, 53 or, for a subnormal result,
    // those down to 2^-1074, rounding half to even in integers; the scaling
    // after is then exact: a single rounding.
    const int top = 63 - __builtin_clzll(sig) + unbiased;  // the exponent of the leading bit
    // The exponent of the last bit kept. For 1.0, top is 0, lowest is -52 and shift is 11, which
    // leaves kept = 2^52 and a result of 2^52 * 2^-52.
    const int lowest = std::max(top - 52, -1074);
    const int shift = lowest - unbiased;
    if (shift > 64) {
      r = 0;  // below half the smallest subnormal
    } else if (shift > 0) {
      // The shift can be 64, which is undefined for a 64-bit operand, hence the 128-bit
      // arithmetic.
      const unsigned __int128 wide = sig;
      const unsigned __int128 rest = wide & ((static_cast<unsigned __int128>(1) << shift) - 1);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
      uint64_t kept = uint64_t(wide >> shift);
      // A tie goes to the even neighbour. Rounding up may carry kept to 2^53, which a double still
      // holds exactly.
      if (rest > half || (rest == half && (kept & 1))) ++kept;
      r = std::ldexp(double(kept), lowest);
    } else {
      // Reached only when sig is below 2^53, that is, with at least 11 leading zero bits, so its
      // conversion to double loses nothing.
      r = std::ldexp(double(sig), unbiased);
    }
  }
  return negative ? -r : r;
}

}  // namespace editors
