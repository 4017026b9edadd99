// Variants: one value of a type chosen at run time, with the framework's
// type codes, conversions, operators and one-dimensional (or wider) arrays.
//
// A Variant holds scalars inline; strings, wide strings, arrays and the two
// record types (packed BCD, SQL time stamp) live in a shared heap block that
// is copied before it is changed, so copying a Variant is cheap.
//
// Conversions follow the framework: Empty converts to 0, "" or False; Null
// converts to nothing (EVariantTypeCastError) except through VarToStr, which
// gives ""; True is -1 as a number; numbers are rounded to even when they go
// to an integer type and range-checked (EVariantOverflowError); strings are
// parsed. The order and equality of two variants of different types follow
// the one table documented at VarCompare below.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varString = 0x0100;
// The runtime's two custom types, with the codes they are registered under.
constexpr TVarType varFMTBcd = 0x0110;
constexpr TVarType varSQLTimeStamp = 0x0111;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// The code under which each custom type is registered.
inline TVarType VarFMTBcd() noexcept { return varFMTBcd; }
inline TVarType VarSQLTimeStamp() noexcept { return varSQLTimeStamp; }

// Packed BCD: Precision digits, sign in bit 7 and scale in bits 0..5 of
// SignSpecialPlaces, two digits per byte of Fraction, high nibble first.
struct TBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};
};
constexpr size_t SizeOfTBcd = 34;

struct TSQLTimeStamp {
  SmallInt Year = 0;
  Word Month = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  LongWord Fractions = 0;  // milliseconds
};

// The variant error classes; all descend from EVariantError, which is what
// callers catch as "a variant conversion error".
RTL_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError);
RTL_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError);

namespace detail {
struct VarHeap;
}

class Variant {
 public:
  Variant() noexcept = default;
  Variant(const Variant& other) = default;
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other) = default;
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() = default;

  Variant(bool value) noexcept : FType(varBoolean) { FValue.B = value; }
  Variant(int8_t value) noexcept : FType(varShortInt) { FValue.I = value; }
  Variant(uint8_t value) noexcept : FType(varByte) { FValue.I = value; }
  Variant(int16_t value) noexcept : FType(varSmallint) { FValue.I = value; }
  Variant(uint16_t value) noexcept : FType(varWord) { FValue.I = value; }
  Variant(int32_t value) noexcept : FType(varInteger) { FValue.I = value; }
  Variant(uint32_t value) noexcept : FType(varLongWord) { FValue.I = value; }
  Variant(long value) noexcept : FType(varInt64) { FValue.I = value; }
  Variant(long long value) noexcept : FType(varInt64) { FValue.I = value; }
  Variant(unsigned long value) noexcept : FType(varUInt64) { FValue.U = value; }
  Variant(unsigned long long value) noexcept : FType(varUInt64) { FValue.U = value; }
  Variant(float value) noexcept : FType(varSingle) { FValue.F = value; }
  Variant(double value) noexcept : FType(varDouble) { FValue.D = value; }
  Variant(char value);
  Variant(const char* value);
  Variant(std::string value);
  Variant(const char16_t* value);
  Variant(std::u16string value);
  Variant(const TBcd& value);
  // A stamp that is no date and time (month 0, milliseconds 1000, ...)
  // raises EConvertError.
  Variant(const TSQLTimeStamp& value);

  // The type code, with varArray set for arrays.
  TVarType VarType() const noexcept { return FType; }
  bool IsEmpty() const noexcept { return FType == varEmpty; }
  bool IsNull() const noexcept { return FType == varNull; }
  bool IsArray() const noexcept { return (FType & varArray) != 0; }

  // Conversions to plain values (see the rules at the top).
  bool AsBoolean() const;
  Integer AsInteger() const;
  Int64 AsInt64() const;
  UInt64 AsUInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;  // scaled by 10 000
  TDateTime AsDateTime() const;
  std::string AsString() const;
  std::u16string AsWideString() const;
  TBcd AsBcd() const;
  TSQLTimeStamp AsSQLTimeStamp() const;

  // Fast access without conversion; valid only for the matching type.
  const std::string& StringRef() const;        // varString
  const std::u16string& WideStringRef() const;  // varOleStr

  // Elements of a one-dimensional array; raises EVariantNotAnArrayError
  // for a non-array and EVariantBadIndexError outside the bounds.
  Variant operator[](Integer index) const;
  void SetElement(Integer index, const Variant& value);

  // Raw storage for the codecs of the type: the currency's 64-bit count of
  // ten-thousandths, a date's double.
  static Variant FromCurrency(Currency value) noexcept;
  static Variant FromDateTime(TDateTime value) noexcept;

  void Clear() noexcept;

  // Arithmetic and logic with the framework's promotions (VarOp below).
  Variant& operator+=(const Variant& other);
  Variant& operator-=(const Variant& other);
  Variant& operator*=(const Variant& other);
  Variant& operator/=(const Variant& other);

 private:
  friend struct VarAccess;
  union Payload {
    Int64 I;
    UInt64 U;
    double D;
    float F;
    bool B;
  };
  TVarType FType = varEmpty;
  Payload FValue{};
  std::shared_ptr<detail::VarHeap> FHeap;
};

Variant Null();
Variant Unassigned();
inline Variant VarFromCurrency(Currency value) { return Variant::FromCurrency(value); }
inline Variant VarFromDateTime(TDateTime value) { return Variant::FromDateTime(value); }
// A Currency from a number of whole units and ten-thousandths: 1.5 is 15000.
constexpr Currency CurrencyFromUnits(Int64 units) noexcept { return units * 10000; }

// Type tests.
inline TVarType VarType(const Variant& v) noexcept { return v.VarType(); }
inline bool VarIsNull(const Variant& v) noexcept { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) noexcept { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) noexcept { return v.IsArray(); }
bool VarIsClear(const Variant& v) noexcept;
bool VarIsOrdinal(const Variant& v) noexcept;
bool VarIsFloat(const Variant& v) noexcept;
// Ordinal, float or currency (the framework's test; BCD is not counted).
bool VarIsNumeric(const Variant& v) noexcept;
bool VarIsStr(const Variant& v) noexcept;
bool VarIsType(const Variant& v, TVarType type) noexcept;
// "Integer", "String", "Array Variant", ...: the names used in messages.
std::string VarTypeAsText(TVarType type);

// The value cast to another type (the array flag is not accepted).
Variant VarAsType(const Variant& v, TVarType type);
// The string form; Null gives "" (Empty gives "" too).
std::string VarToStr(const Variant& v);
std::string VarToStrDef(const Variant& v, const std::string& def);
std::u16string VarToWideStr(const Variant& v);
TDateTime VarToDateTime(const Variant& v);

// Arrays. Bounds come in pairs (low, high) per dimension; dimensions count
// from 1. Elements of a varVariant array hold any variant; elements of a
// typed array are converted to its element type when stored.
Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType);
Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType);
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const std::vector<Variant>& values);
Integer VarArrayDimCount(const Variant& v);
Integer VarArrayLowBound(const Variant& v, Integer dim);
Integer VarArrayHighBound(const Variant& v, Integer dim);
Variant VarArrayGet(const Variant& v, std::initializer_list<Integer> indices);
void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<Integer> indices);
// Changes the high bound of the last dimension, keeping what still fits.
void VarArrayRedim(Variant& v, Integer highBound);
// All elements of an array of any shape, in storage order (the last index
// running fastest): their number, and the one at a 0-based position.
Integer VarArrayElementCount(const Variant& v);
Variant VarArrayElementAt(const Variant& v, Integer position);

// Comparison. The runtime's order and equality across types, in one table
// (the first row that fits decides):
//   either is an array                 -> EVariantInvalidOpError
//   Null with Null                     -> equal
//   Null with anything else            -> not equal; Null is less
//   Empty with Empty                   -> equal
//   Empty with anything else           -> Empty acts as that type's zero
//                                         (0, "", False, date 0)
//   string with string                 -> ordinal; as UTF-16 code units when
//                                         either is a wide string
//   Boolean with Boolean               -> False < True
//   Boolean with string                -> the string as a Boolean
//   Boolean with a number or date      -> True = -1, False = 0
//   string with a date or time stamp   -> the string as a date-time (or, when
//                                         it is no date, as a number)
//   string with a number               -> the string as a number
//   integer with integer               -> exact 64-bit (unsigned aware)
//   currency with integer or currency  -> exact, in ten-thousandths
//   BCD with BCD                       -> exact decimal
//   any other numbers, dates, stamps   -> as doubles (a NaN is unordered:
//                                         neither equal, less nor greater)
// A conversion that fails raises EVariantTypeCastError (an EVariantError).
enum TVariantRelationship : uint8_t { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);
bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Operators. Null in an operand gives Null; Empty acts as 0 (or "" for
// concatenation). Two strings add by concatenation; a string with a number
// is parsed. Integers stay Integer while they fit, then Int64, then Double;
// currency with integers or currency stays Currency; a date plus or minus a
// number stays a Date, the difference of two dates is a Double; "/" always
// gives a Double. Two Booleans combine logically under and/or/xor/not;
// otherwise those operators work on the Int64 value.
enum TVarOp : uint8_t { opAdd, opSubtract, opMultiply, opDivide, opIntDivide, opModulus, opShiftLeft,
                        opShiftRight, opAnd, opOr, opXor };
Variant VarOp(const Variant& a, const Variant& b, TVarOp op);
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant operator%(const Variant& a, const Variant& b);
Variant operator&(const Variant& a, const Variant& b);
Variant operator|(const Variant& a, const Variant& b);
Variant operator^(const Variant& a, const Variant& b);
Variant operator-(const Variant& a);
Variant operator!(const Variant& a);
Variant VarIntDiv(const Variant& a, const Variant& b);

// Packed BCD helpers used by the BCD variant type. A double of more than
// 64 integer digits, or no number, raises EVariantOverflowError.
TBcd DoubleToBcd(double value);
double BcdToDouble(const TBcd& value);
// Exact decimal text: "-12.5", "0"; no exponent, no separators but the
// current decimal separator.
std::string BcdToStr(const TBcd& value);
// Parses [sign]digits[.digits]; false for anything else or more than 64 digits.
bool TryStrToBcd(const std::string& text, TBcd& value);
Integer BcdCompare(const TBcd& a, const TBcd& b);

// A date outside the calendar, or a stamp that is no date and time, raises
// EConvertError (a Variant refuses such a stamp too; converting such a date
// to a stamp raises EVariantOverflowError).
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);
bool TrySQLTimeStampToDateTime(const TSQLTimeStamp& value, TDateTime& result) noexcept;

}  // namespace rtl
