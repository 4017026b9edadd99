// Variant order and equality as the editors use them, a few type tests, and
// the compact tagged stream form of variants together with the fixed-size
// stream routines of the value types.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"
#include "platform/rtl/Variant.h"

namespace rtl {
class TStream;
}

namespace editors {

// Order and equality: < 0, 0 or > 0. Null sorts before every other value;
// an array after every non-array; arrays order by their high bounds, then
// element by element.
rtl::Integer CompareVariantValues(const rtl::Variant& V1, const rtl::Variant& V2);
rtl::Integer CompareSimpleVariants(const rtl::Variant& V1, const rtl::Variant& V2);
rtl::Integer CompareVariantArrays(const rtl::Variant& V1, const rtl::Variant& V2);
bool VariantsSame(const rtl::Variant& V1, const rtl::Variant& V2);
// As VariantsSame, except that a Boolean against a non-null value compares
// by the string forms of both.
bool VariantsEqual(const rtl::Variant& V1, const rtl::Variant& V2);

bool IsDateTimeVarType(rtl::TVarType VarType);
bool IsDateTimeVariant(const rtl::Variant& V);
bool IsNumericVariant(const rtl::Variant& V);
bool IsNullOrEmptyText(const rtl::Variant& V);

// The tagged form: one tag byte, then a little-endian payload. Reading
// raises EReadError "Stream read error" for an unknown tag, a count or
// length beyond the stream's end, or arrays nested deeper than
// MaxStreamedArrayDepth; writing raises EWriteError "Stream write error"
// for an array of more than one dimension or a value without a string form.
constexpr int MaxStreamedArrayDepth = 64;
rtl::Variant ReadVariantFromStream(rtl::TStream* AStream);
void ReadVariantFromStream(rtl::TStream* AStream, rtl::Variant& V);
void WriteVariantToStream(rtl::TStream* AStream, const rtl::Variant& V);

// Fixed-size forms (little-endian).
std::string ReadAnsiStringFromStream(rtl::TStream* AStream);  // 4-byte length, bytes
void ReadAnsiStringFromStream(rtl::TStream* AStream, std::string& S);
void WriteAnsiStringToStream(rtl::TStream* AStream, const std::string& S);
std::u16string ReadWideStringFromStream(rtl::TStream* AStream);  // 4-byte count, UTF-16 units
void ReadWideStringFromStream(rtl::TStream* AStream, std::u16string& S);
void WriteWideStringToStream(rtl::TStream* AStream, const std::u16string& S);
bool ReadBooleanFromStream(rtl::TStream* AStream);
void ReadBooleanFromStream(rtl::TStream* AStream, bool& Value);
void WriteBooleanToStream(rtl::TStream* AStream, bool Value);
double ReadFloatFromStream(rtl::TStream* AStream);  // 10-byte extended
void ReadFloatFromStream(rtl::TStream* AStream, double& Value);
void WriteFloatToStream(rtl::TStream* AStream, double Value);
rtl::Currency ReadCurrencyFromStream(rtl::TStream* AStream);
void ReadCurrencyFromStream(rtl::TStream* AStream, rtl::Currency& Value);
void WriteCurrencyToStream(rtl::TStream* AStream, rtl::Currency Value);
rtl::TDateTime ReadDateTimeFromStream(rtl::TStream* AStream);
void ReadDateTimeFromStream(rtl::TStream* AStream, rtl::TDateTime& Value);
void WriteDateTimeToStream(rtl::TStream* AStream, rtl::TDateTime Value);
rtl::Integer ReadIntegerFromStream(rtl::TStream* AStream);
void ReadIntegerFromStream(rtl::TStream* AStream, rtl::Integer& Value);
void WriteIntegerToStream(rtl::TStream* AStream, rtl::Integer Value);
rtl::Int64 ReadLargeIntFromStream(rtl::TStream* AStream);
void ReadLargeIntFromStream(rtl::TStream* AStream, rtl::Int64& Value);
void WriteLargeIntToStream(rtl::TStream* AStream, rtl::Int64 Value);
rtl::SmallInt ReadSmallIntFromStream(rtl::TStream* AStream);
void ReadSmallIntFromStream(rtl::TStream* AStream, rtl::SmallInt& Value);
void WriteSmallIntToStream(rtl::TStream* AStream, rtl::SmallInt Value);
rtl::Word ReadWordFromStream(rtl::TStream* AStream);
void ReadWordFromStream(rtl::TStream* AStream, rtl::Word& Value);
void WriteWordToStream(rtl::TStream* AStream, rtl::Word Value);

// The 80-bit extended float (little-endian: 64-bit significand with its
// explicit integer bit, then sign and 15-bit exponent). Every double goes
// there and back exactly; an extended beyond the double range reads as an
// infinity, and one below it as the nearest double.
void DoubleToExtended80(double Value, rtl::Byte Bytes[10]);
double Extended80ToDouble(const rtl::Byte Bytes[10]);

}  // namespace editors
