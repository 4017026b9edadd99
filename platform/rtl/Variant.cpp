/*
 * Implements a value that changes type at run time: small payloads sit in a union, while strings,
 * BCDs, time stamps and arrays sit in shared heap blocks that are copied before an array is
 * changed. The type code says which union member or block class holds the value, so code tests it
 * before reading. Conversions run through the As... members, which VarAsType picks between by
 * target type. Comparisons meet in CompareCore and binary operators in VarOp; both sort their
 * operands into a Kind first, then take the most exact route the pair allows: 128-bit integers,
 * scaled currency, and last doubles. Failures leave as typed exceptions, and packed BCD passes
 * through decimal text.
 */
#include "platform/rtl/Variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/rtl/VariantText.h"

namespace rtl {

namespace detail {

// Common base of the heap blocks. Variant holds one through a shared_ptr to this type, so Clone
// must be virtual for MutableHeapAs to copy a block without naming its class.
struct VarHeap {
  virtual ~VarHeap() = default;
  virtual std::shared_ptr<VarHeap> Clone() const = 0;
};

namespace {

struct StrHeap final : VarHeap {
  explicit StrHeap(std::string s) : S(std::move(s)) {}
  std::shared_ptr<VarHeap> Clone() const override { return std::make_shared<StrHeap>(S); }
  std::string S;
};

struct WideHeap final : VarHeap {
  explicit WideHeap(std::u16string s) : S(std::move(s)) {}
  std::shared_ptr<VarHeap> Clone() const override { return std::make_shared<WideHeap>(S); }
  std::u16string S;
};

struct BcdHeap final : VarHeap {
  explicit BcdHeap(const TBcd& v) : V(v) {}
  std::shared_ptr<VarHeap> Clone() const override { return std::make_shared<BcdHeap>(V); }
  TBcd V;
};

struct StampHeap final : VarHeap {
  explicit StampHeap(const TSQLTimeStamp& v) : V(v) {}
  std::shared_ptr<VarHeap> Clone() const override { return std::make_shared<StampHeap>(V); }
  TSQLTimeStamp V;
};

// Items lie in row-major order, the last dimension varying fastest, and their number is the
// product of the dimension sizes. FlatIndex relies on both, so a change to Bounds needs a matching
// change to Items. ElemType carries no array flag.
struct ArrayHeap final : VarHeap {
  std::shared_ptr<VarHeap> Clone() const override { return std::make_shared<ArrayHeap>(*this); }
  TVarType ElemType = varVariant;
  std::vector<std::pair<Integer, Integer>> Bounds;  // low, high per dimension
  std::vector<Variant> Items;
};

}  // namespace
}  // namespace detail

using detail::ArrayHeap;
using detail::BcdHeap;
using detail::StampHeap;
using detail::StrHeap;
using detail::WideHeap;

// Reaches the private parts of Variant for the free functions of this file.
struct VarAccess {
  static Variant::Payload& Value(Variant& v) { return v.FValue; }
  static const Variant::Payload& Value(const Variant& v) { return v.FValue; }
  static void SetType(Variant& v, TVarType t) { v.FType = t; }
  static std::shared_ptr<detail::VarHeap>& Heap(Variant& v) { return v.FHeap; }
  static const detail::VarHeap* Heap(const Variant& v) { return v.FHeap.get(); }
  template <class H>
  static const H& HeapAs(const Variant& v) {
    // The cast is unchecked: the caller must have tested the type code first, since a variant of
    // another type has a different block here or none.
    return *static_cast<const H*>(v.FHeap.get());
  }
  // The heap block, copied first when another variant shares it.
  template <class H>
  static H& MutableHeapAs(Variant& v) {
    // Copy on write. If b shares its block with a, writing an element of b first gives b its own
    // clone, and a goes on seeing the old items. References taken into the block before this call
    // still point at the old one.
    if (v.FHeap.use_count() > 1) v.FHeap = v.FHeap->Clone();
    return *static_cast<H*>(v.FHeap.get());
  }
  // The block class must be the one that t implies, because later reads cast by the type code
  // alone.
  static Variant Make(TVarType t, std::shared_ptr<detail::VarHeap> heap) {
    Variant v;
    v.FType = t;
    v.FHeap = std::move(heap);
    return v;
  }
  static Variant MakeInt(TVarType t, Int64 i) {
    Variant v;
    v.FType = t;
    v.FValue.I = i;
    return v;
  }
  static Variant MakeDouble(TVarType t, double d) {
    Variant v;
    v.FType = t;
    v.FValue.D = d;
    return v;
  }
};

namespace {

using Int128 = __int128;

// What a type code is, for the conversion and comparison tables.
enum class Kind : uint8_t { Empty, Null, Bool, Int, UInt, Single, Double, Currency, Date, Str, Wide, Bcd, Stamp,
                            Array, Other };

// The array flag is tested before the switch because it is combined with an element type: an array
// of Integer is an Array here, not an Int. Codes without a case, varVariant among them, become
// Other, which comparisons and operators refuse.
Kind KindOf(TVarType t) noexcept {
  if (t & varArray) return Kind::Array;
  switch (t) {
    case varEmpty: return Kind::Empty;
    case varNull: return Kind::Null;
    case varBoolean: return Kind::Bool;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return Kind::Int;
    case varUInt64: return Kind::UInt;
    case varSingle: return Kind::Single;
    case varDouble: return Kind::Double;
    case varCurrency: return Kind::Currency;
    case varDate: return Kind::Date;
    case varString: return Kind::Str;
    case varOleStr: return Kind::Wide;
    case varFMTBcd: return Kind::Bcd;
    case varSQLTimeStamp: return Kind::Stamp;
    default: return Kind::Other;
  }
}

// UInt64 has a Kind of its own because its payload is read from U, while the other integer types
// are read from I.
bool IsIntegerType(TVarType t) noexcept { return KindOf(t) == Kind::Int || t == varUInt64; }

bool IsDateKind(Kind k) noexcept { return k == Kind::Date || k == Kind::Stamp; }
bool IsStringKind(Kind k) noexcept { return k == Kind::Str || k == Kind::Wide; }

// These helpers are marked noreturn so that a switch branch or a function may end in one of them
// without returning a value.
[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(from) + ") into type (" +
                              VarTypeAsText(to) + ")");
}
[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeAsText(from) +
                              ") into type (" + VarTypeAsText(to) + ")");
}
[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError("Invalid variant operation"); }
[[noreturn]] void BadIndex() { throw EVariantBadIndexError("Variant or safe array index out of bounds"); }
[[noreturn]] void NotAnArray() { throw EVariantNotAnArrayError("Variant is not an array"); }

// The range of each integer type.
bool IntRange(TVarType t, Int128& lo, Int128& hi) noexcept {
  switch (t) {
    case varShortInt: lo = INT8_MIN; hi = INT8_MAX; return true;
    case varByte: lo = 0; hi = UINT8_MAX; return true;
    case varSmallint: lo = INT16_MIN; hi = INT16_MAX; return true;
    case varWord: lo = 0; hi = UINT16_MAX; return true;
    case varInteger: lo = INT32_MIN; hi = INT32_MAX; return true;
    case varLongWord: lo = 0; hi = UINT32_MAX; return true;
    case varInt64: lo = INT64_MIN; hi = INT64_MAX; return true;
    case varUInt64: lo = 0; hi = Int128(UINT64_MAX); return true;
    default: return false;
  }
}

// Rounds half to even, as the framework's Round does.
double RoundEven(double d) noexcept { return std::nearbyint(d); }

bool DoubleToInt128(double d, Int128& out) noexcept {
  if (!std::isfinite(d)) return false;
  // nearbyint follows the current floating-point rounding mode, so half to even (2.5 gives 2, 3.5
  // gives 4) holds as long as the program leaves the default mode in place.
  const double r = RoundEven(d);
  // The accepted range, from -2^64 up to but not including 2^65, is wider than any integer type
  // here. It only keeps the cast to Int128 defined; ToCheckedInt applies the target's real limits.
  if (r < -18446744073709551616.0 || r >= 18446744073709551616.0 * 2) return false;
  out = Int128(r);
  return true;
}

// Currency (ten-thousandths) to whole units, half to even.
Int128 CurrencyToUnits(Currency c) noexcept {
  Int128 q = c / 10000;
  Int128 r = c % 10000;
  if (r < 0) r = -r;
  const bool neg = c < 0;
  // Division truncates toward zero, so rounding moves q away from zero. 25000 (2.5) has q 2, which
  // is even, and stays 2; 35000 gives 4; -15000 has q -1, which is odd, and gives -2.
  if (r > 5000 || (r == 5000 && (q % 2) != 0)) q += neg ? -1 : 1;
  return q;
}

// INT64_MAX has no exact double; the nearest one is this value. The test must therefore be >=
// against 2^63, or 2^63 itself would pass and overflow the cast.
constexpr double kCurrencyLimit = 9223372036854775808.0;  // 2^63, exclusive

// Scales first and rounds after, so four decimal places survive: 1.23456 becomes 12345.6 and is
// stored as 12346, that is 1.2346. Returns false for NaN, infinities and values out of range,
// leaving out unset.
bool DoubleToCurrency(double d, Currency& out) noexcept {
  if (!std::isfinite(d)) return false;
  const double r = RoundEven(d * 10000.0);
  if (r < -kCurrencyLimit || r >= kCurrencyLimit) return false;
  out = Currency(r);
  return true;
}

// The exact integer value of an integer-kind variant.
Int128 ExactInt(const Variant& v) noexcept {
  const auto& p = VarAccess::Value(v);
  // Reads the payload at full width, so the smaller integer types must be stored already widened
  // to 64 bits in I. A UInt64 above INT64_MAX would look negative if it were read from I.
  return v.VarType() == varUInt64 ? Int128(p.U) : Int128(p.I);
}

// The integer value of any scalar, rounded, for a conversion to Target.
Int128 ToInt128(const Variant& v, TVarType target) {
  const TVarType t = v.VarType();
  const auto& p = VarAccess::Value(v);
  switch (KindOf(t)) {
    case Kind::Empty: return 0;
    case Kind::Bool: return p.B ? -1 : 0;
    case Kind::Int:
    case Kind::UInt: return ExactInt(v);
    case Kind::Currency: return CurrencyToUnits(p.I);
    case Kind::Single:
    case Kind::Double:
    case Kind::Date:
    case Kind::Bcd:
    case Kind::Stamp: {
      Int128 r;
      if (!DoubleToInt128(v.AsDouble(), r)) OverflowError(t, target);
      return r;
    }
    case Kind::Str:
    case Kind::Wide: {
      const std::string s = v.AsString();
      Int64 i;
      // Tried before the float parser because a double holds integers exactly only up to 2^53; a
      // long number taken as a double could lose its last digits.
      if (variant_text::TryParseInt(s, i)) return i;
      double d;
      if (variant_text::TryParseFloat(s, d)) {
        Int128 r;
        if (!DoubleToInt128(d, r)) OverflowError(t, target);
        return r;
      }
      CastError(t, target);
    }
    // Null, arrays and unknown types end here. Empty does not: it counts as 0 above.
    default: CastError(t, target);
  }
}

// A BCD holds 64 digits: a double beyond them, or no number, overflows.
TBcd DoubleAsBcd(double d, TVarType from) {
  // Written as a negated "less than" so that NaN, for which every ordering test is false, is
  // refused too. DoubleToBcd makes the same test, but testing here lets the error name the
  // variant's own type.
  if (!(std::fabs(d) < 1e64)) OverflowError(from, varFMTBcd);
  return DoubleToBcd(d);
}

// Raises rather than wraps: 70000 for a Smallint is an overflow error, not 4464. The target must
// be an integer type. For another one IntRange leaves both limits at 0, and any nonzero value
// would be refused.
Int128 ToCheckedInt(const Variant& v, TVarType target) {
  const Int128 r = ToInt128(v, target);
  Int128 lo = 0, hi = 0;
  IntRange(target, lo, hi);
  if (r < lo || r > hi) OverflowError(v.VarType(), target);
  return r;
}

// The boolean words are tried first, then a number, where anything but 0 is true. Returns false
// without touching out when the text is neither.
bool TryStrToBool(const std::string& s, bool& out) {
  if (variant_text::SameBoolText(s, true)) {
    out = true;
    return true;
  }
  if (variant_text::SameBoolText(s, false)) {
    out = false;
    return true;
  }
  double d;
  if (variant_text::TryParseFloat(s, d)) {
    out = d != 0;
    return true;
  }
  return false;
}

// Exists because the standard number formatting has no guaranteed support for 128-bit integers.
// Digits are written from the end of the buffer backwards; 39 digits and a sign fit well within
// 48.
std::string IntText(Int128 v) {
  char buf[48];
  char* p = buf + sizeof buf;
  const bool neg = v < 0;
  // Adding 1 before negating keeps the most negative value from overflowing: for -5, v + 1 is -4,
  // negated 4, plus 1 gives 5.
  unsigned __int128 u = neg ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
  do {
    *--p = char('0' + int(u % 10));
    u /= 10;
  } while (u);
  if (neg) *--p = '-';
  return std::string(p, buf + sizeof buf - p);
}

// Use this only to write, since it may clone the whole array; ConstArray reads without copying.
// Both raise the not-an-array error for other types.
ArrayHeap& MutableArray(Variant& v) {
  if (!v.IsArray()) NotAnArray();
  return VarAccess::MutableHeapAs<ArrayHeap>(v);
}
const ArrayHeap& ConstArray(const Variant& v) {
  if (!v.IsArray()) NotAnArray();
  return VarAccess::HeapAs<ArrayHeap>(v);
}

// Turns one index per dimension into a position in Items. With bounds 0..1 and 1..3, index (1, 2)
// gives 1 after the first dimension, then 1 * 3 + (2 - 1) = 4. A wrong number of indices is a bad
// index, and so is every index into an empty dimension, whose low bound exceeds its high one.
size_t FlatIndex(const ArrayHeap& a, const Integer* idx, size_t count) {
  if (count != a.Bounds.size()) BadIndex();
  size_t flat = 0;
  for (size_t d = 0; d < count; ++d) {
    const auto [lo, hi] = a.Bounds[d];
    if (idx[d] < lo || idx[d] > hi) BadIndex();
    // The bounds are widened to Int64 because high minus low can exceed 32 bits, as when they lie
    // near the two ends of Integer.
    flat = flat * size_t(Int64(hi) - lo + 1) + size_t(Int64(idx[d]) - lo);
  }
  return flat;
}

// The zero value an element of a typed array starts with.
Variant ZeroOf(TVarType t) {
  switch (KindOf(t)) {
    // Strings need their own case: converting the integer 0 would give the text "0", not an empty
    // string.
    case Kind::Str: return Variant(std::string());
    case Kind::Wide: return Variant(std::u16string());
    case Kind::Empty:
    case Kind::Other: return Variant();
    default: return VarAsType(Variant(int32_t(0)), t);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Variant::Variant(Variant&& other) noexcept
    : FType(other.FType), FValue(other.FValue), FHeap(std::move(other.FHeap)) {
  // The block has moved away, so the source must not keep a type such as varString: reading it
  // would follow a null pointer. As varEmpty it stays valid, and its leftover payload is never
  // consulted.
  other.FType = varEmpty;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test, moving a variant onto itself would end by marking its own value varEmpty.
  if (this != &other) {
    FType = other.FType;
    FValue = other.FValue;
    FHeap = std::move(other.FHeap);
    other.FType = varEmpty;
  }
  return *this;
}

Variant::Variant(char value) : Variant(std::string(1, value)) {}
// A null pointer becomes an empty string; std::string cannot be built from null.
Variant::Variant(const char* value) : Variant(std::string(value ? value : "")) {}
Variant::Variant(std::string value) : FType(varString), FHeap(std::make_shared<StrHeap>(std::move(value))) {}
Variant::Variant(const char16_t* value) : Variant(std::u16string(value ? value : u"")) {}
Variant::Variant(std::u16string value) : FType(varOleStr), FHeap(std::make_shared<WideHeap>(std::move(value))) {}
Variant::Variant(const TBcd& value) : FType(varFMTBcd), FHeap(std::make_shared<BcdHeap>(value)) {}
namespace {

// A variant holds only a stamp that is a date and time, its milliseconds
// below 1000: then every conversion of it succeeds, and it goes to a date
// and back unchanged. Others raise the encoding's EConvertError.
const TSQLTimeStamp& CheckedStamp(const TSQLTimeStamp& value) {
  // The returned date is dropped on purpose: the call is made for the exception it raises on an
  // invalid stamp.
  SQLTimeStampToDateTime(value);
  if (value.Fractions > 999) throw EConvertError("Invalid argument to time encode");
  return value;
}

}  // namespace

Variant::Variant(const TSQLTimeStamp& value)
    : FType(varSQLTimeStamp), FHeap(std::make_shared<StampHeap>(CheckedStamp(value))) {}

// The argument is already scaled: 12345 stands for 1.2345. It is kept in I, as the integers are,
// and only the type code tells the two apart.
Variant Variant::FromCurrency(Currency value) noexcept { return VarAccess::MakeInt(varCurrency, value); }
Variant Variant::FromDateTime(TDateTime value) noexcept { return VarAccess::MakeDouble(varDate, value); }

void Variant::Clear() noexcept {
  FType = varEmpty;
  FValue.I = 0;
  FHeap.reset();
}

Variant Null() { return VarAccess::MakeInt(varNull, 0); }
Variant Unassigned() { return Variant(); }

// Does not convert: a wide string raises the cast error, where AsString would translate it. The
// reference points into the heap block, so it must not outlive the last variant that holds that
// block.
const std::string& Variant::StringRef() const {
  if (FType != varString) CastError(FType, varString);
  return static_cast<const StrHeap*>(FHeap.get())->S;
}

const std::u16string& Variant::WideStringRef() const {
  if (FType != varOleStr) CastError(FType, varOleStr);
  return static_cast<const WideHeap*>(FHeap.get())->S;
}

// ---------------------------------------------------------------------------
// Conversions

bool Variant::AsBoolean() const {
  switch (KindOf(FType)) {
    case Kind::Empty: return false;
    case Kind::Bool: return FValue.B;
    case Kind::Int:
    case Kind::UInt:
    case Kind::Currency: return FValue.I != 0;
    case Kind::Single: return FValue.F != 0;
    case Kind::Double:
    case Kind::Date: return FValue.D != 0;
    case Kind::Bcd:
    case Kind::Stamp: return AsDouble() != 0;
    case Kind::Str:
    case Kind::Wide: {
      bool b;
      if (TryStrToBool(AsString(), b)) return b;
      CastError(FType, varBoolean);
    }
    default: CastError(FType, varBoolean);
  }
}

// An Integer is returned straight from the payload; the other types go through the rounding and
// range check, so 2.5 gives 2 and 3000000000 raises the overflow error.
Integer Variant::AsInteger() const {
  if (FType == varInteger) return Integer(FValue.I);
  return Integer(ToCheckedInt(*this, varInteger));
}

Int64 Variant::AsInt64() const {
  if (FType == varInt64 || FType == varInteger) return FValue.I;
  return Int64(ToCheckedInt(*this, varInt64));
}

UInt64 Variant::AsUInt64() const { return UInt64(ToCheckedInt(*this, varUInt64)); }

double Variant::AsDouble() const {
  switch (KindOf(FType)) {
    case Kind::Empty: return 0;
    // True is -1 as a number, here and in the integer and currency conversions, so that all of its
    // bits are set when it takes part in bitwise operators.
    case Kind::Bool: return FValue.B ? -1 : 0;
    case Kind::Int: return double(FValue.I);
    case Kind::UInt: return double(FValue.U);
    case Kind::Single: return FValue.F;
    case Kind::Double:
    case Kind::Date: return FValue.D;
    case Kind::Currency: return double(FValue.I) / 10000.0;
    case Kind::Bcd: return BcdToDouble(VarAccess::HeapAs<BcdHeap>(*this).V);
    case Kind::Stamp: return SQLTimeStampToDateTime(VarAccess::HeapAs<StampHeap>(*this).V);
    case Kind::Str:
    case Kind::Wide: {
      double d;
      if (variant_text::TryParseFloat(AsString(), d)) return d;
      CastError(FType, varDouble);
    }
    default: CastError(FType, varDouble);
  }
}

Currency Variant::AsCurrency() const {
  switch (KindOf(FType)) {
    case Kind::Currency: return FValue.I;
    case Kind::Empty: return 0;
    case Kind::Bool: return FValue.B ? -10000 : 0;
    case Kind::Int:
    case Kind::UInt: {
      // The product is formed in 128 bits, where it cannot overflow, and then checked. The largest
      // whole amount that fits is 922337203685477; one more gives 9223372036854780000, which is
      // past INT64_MAX.
      const Int128 r = ExactInt(*this) * 10000;
      if (r < INT64_MIN || r > INT64_MAX) OverflowError(FType, varCurrency);
      return Currency(r);
    }
    case Kind::Str:
    case Kind::Wide: {
      const std::string s = AsString();
      Currency c;
      // Text goes directly to ten-thousandths, not through AsDouble, so a long amount is not
      // limited by the precision of a double.
      if (variant_text::TryParseCurrency(s, c)) return c;
      CastError(FType, varCurrency);
    }
    case Kind::Single:
    case Kind::Double:
    case Kind::Date:
    case Kind::Bcd:
    case Kind::Stamp: {
      Currency c;
      if (!DoubleToCurrency(AsDouble(), c)) OverflowError(FType, varCurrency);
      return c;
    }
    default: CastError(FType, varCurrency);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (KindOf(FType)) {
    case Kind::Date: return FValue.D;
    case Kind::Str:
    case Kind::Wide: {
      TDateTime d;
      if (variant_text::TryParseDateTime(AsString(), d)) return d;
      CastError(FType, varDate);
    }
    case Kind::Null:
    case Kind::Array:
    // Refused here, not left to AsDouble, so that the error names Date as the target and not
    // Double.
    case Kind::Other: CastError(FType, varDate);
    // Numbers count as days, the form in which dates are stored, and Empty gives day 0.
    default: return AsDouble();
  }
}

// Null raises the cast error here; VarToStr and VarToStrDef are the calls that accept it. Numbers
// and dates take their text from variant_text, but integers are formatted exactly by IntText.
std::string Variant::AsString() const {
  switch (KindOf(FType)) {
    case Kind::Str: return static_cast<const StrHeap*>(FHeap.get())->S;
    case Kind::Empty: return std::string();
    case Kind::Bool: return variant_text::BoolText(FValue.B);
    case Kind::Int:
    case Kind::UInt: return IntText(ExactInt(*this));
    case Kind::Single: return variant_text::FloatText(FValue.F, true);
    case Kind::Double: return variant_text::FloatText(FValue.D, false);
    case Kind::Currency: return variant_text::CurrencyText(FValue.I);
    case Kind::Date: return variant_text::DateTimeText(FValue.D);
    case Kind::Wide: return variant_text::WideToAnsi(static_cast<const WideHeap*>(FHeap.get())->S);
    case Kind::Bcd: return BcdToStr(VarAccess::HeapAs<BcdHeap>(*this).V);
    case Kind::Stamp: return variant_text::DateTimeText(AsDouble());
    default: CastError(FType, varString);
  }
}

std::u16string Variant::AsWideString() const {
  if (FType == varOleStr) return static_cast<const WideHeap*>(FHeap.get())->S;
  // AsString would refuse these as well, but its error would name String as the target type.
  if (FType == varNull || IsArray()) CastError(FType, varOleStr);
  return variant_text::AnsiToWide(AsString());
}

TBcd Variant::AsBcd() const {
  switch (KindOf(FType)) {
    case Kind::Bcd: return VarAccess::HeapAs<BcdHeap>(*this).V;
    case Kind::Empty: return TBcd{1, 0, {}};
    case Kind::Bool:
    case Kind::Int:
    case Kind::UInt: {
      TBcd b;
      // The result needs no check: a 64-bit integer has at most 20 digits, and IntText writes only
      // an optional sign and digits, which TryStrToBcd takes.
      TryStrToBcd(IntText(FType == varBoolean ? Int128(FValue.B ? -1 : 0) : ExactInt(*this)), b);
      return b;
    }
    case Kind::Currency: {
      // Exact: the integer part, then four places.
      const Int128 c = FValue.I;
      const Int128 a = c < 0 ? -c : c;
      std::string frac = IntText(a % 10000);
      // The zeros on the left hold the place value: an amount of 5 has the remainder text "5",
      // padded to "0005", and becomes 0.0005. Likewise -12345 becomes "-1.2345". The point is
      // fixed because TryStrToBcd knows no other separator.
      frac.insert(0, 4 - frac.size(), '0');
      TBcd b;
      TryStrToBcd((c < 0 ? "-" : "") + IntText(a / 10000) + "." + frac, b);
      return b;
    }
    case Kind::Str:
    case Kind::Wide: {
      TBcd b;
      const std::string s = variant_text::NormaliseDecimal(AsString());
      // Read as decimal first, which keeps up to 64 digits that a double would round. Text of
      // another form, such as one with an exponent, gets its second chance from the float parser.
      if (TryStrToBcd(s, b)) return b;
      double d;
      if (variant_text::TryParseFloat(AsString(), d)) return DoubleAsBcd(d, FType);
      CastError(FType, varFMTBcd);
    }
    case Kind::Single:
    case Kind::Double:
    case Kind::Date:
    case Kind::Stamp: return DoubleAsBcd(AsDouble(), FType);
    default: CastError(FType, varFMTBcd);
  }
}

TSQLTimeStamp Variant::AsSQLTimeStamp() const {
  if (FType == varSQLTimeStamp) return VarAccess::HeapAs<StampHeap>(*this).V;
  TSQLTimeStamp t;
  if (!variant_text::TryDateTimeToStamp(AsDateTime(), t)) OverflowError(FType, varSQLTimeStamp);
  return t;
}

// The order of the tests matters. Flags are refused first, an equal type is returned as it is, and
// then arrays are refused. Null converts only to itself or to Empty, so even a request for
// varVariant raises an error for it.
Variant VarAsType(const Variant& v, TVarType type) {
  if (type & ~varTypeMask) throw EVariantInvalidArgError("Invalid argument");
  if (v.VarType() == type) return v;
  if (v.IsArray()) CastError(v.VarType(), type);
  if (v.IsNull() && type != varEmpty) CastError(varNull, type);
  switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varBoolean: return Variant(v.AsBoolean());
    case varShortInt: return Variant(int8_t(ToCheckedInt(v, type)));
    case varByte: return Variant(uint8_t(ToCheckedInt(v, type)));
    case varSmallint: return Variant(int16_t(ToCheckedInt(v, type)));
    case varWord: return Variant(uint16_t(ToCheckedInt(v, type)));
    case varInteger: return Variant(int32_t(ToCheckedInt(v, type)));
    case varLongWord: return Variant(uint32_t(ToCheckedInt(v, type)));
    case varInt64: return Variant(Int64(ToCheckedInt(v, type)));
    case varUInt64: return Variant(UInt64(ToCheckedInt(v, type)));
    case varSingle: {
      const double d = v.AsDouble();
      // Only finite values are range-checked: infinities and NaN exist in a float too and pass
      // through, while a finite double too large for a float is an overflow.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) OverflowError(v.VarType(), type);
      return Variant(float(d));
    }
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant::FromCurrency(v.AsCurrency());
    case varDate: return Variant::FromDateTime(v.AsDateTime());
    case varString: return Variant(v.AsString());
    case varOleStr: return Variant(v.AsWideString());
    case varFMTBcd: return Variant(v.AsBcd());
    case varSQLTimeStamp: return Variant(v.AsSQLTimeStamp());
    case varVariant: return v;
    default: CastError(v.VarType(), type);
  }
}

std::string VarToStr(const Variant& v) { return VarToStrDef(v, std::string()); }

// Only Null yields the default. An Empty variant gives an empty string whatever the default is.
std::string VarToStrDef(const Variant& v, const std::string& def) {
  if (v.IsNull()) return def;
  return v.AsString();
}

std::u16string VarToWideStr(const Variant& v) {
  if (v.IsNull()) return std::u16string();
  return v.AsWideString();
}

// Unlike the text versions above, this has no substitute for Null, which raises the cast error.
TDateTime VarToDateTime(const Variant& v) { return v.AsDateTime(); }

// ---------------------------------------------------------------------------
// Type tests and names

bool VarIsClear(const Variant& v) noexcept { return v.IsEmpty(); }
bool VarIsOrdinal(const Variant& v) noexcept { return IsIntegerType(v.VarType()) || v.VarType() == varBoolean; }
// Currency counts as a float although it is stored as an integer. BCDs and dates do not count, so
// VarIsNumeric is false for them even though the operators accept them.
bool VarIsFloat(const Variant& v) noexcept {
  return v.VarType() == varSingle || v.VarType() == varDouble || v.VarType() == varCurrency;
}
bool VarIsNumeric(const Variant& v) noexcept { return VarIsOrdinal(v) || VarIsFloat(v); }
bool VarIsStr(const Variant& v) noexcept { return v.VarType() == varString || v.VarType() == varOleStr; }
bool VarIsType(const Variant& v, TVarType type) noexcept { return v.VarType() == type; }

std::string VarTypeAsText(TVarType type) {
  std::string base;
  switch (type & varTypeMask) {
    case varEmpty: base = "Empty"; break;
    case varNull: base = "Null"; break;
    case varSmallint: base = "Smallint"; break;
    case varInteger: base = "Integer"; break;
    case varSingle: base = "Single"; break;
    case varDouble: base = "Double"; break;
    case varCurrency: base = "Currency"; break;
    case varDate: base = "Date"; break;
    case varOleStr: base = "OleStr"; break;
    case varDispatch: base = "Dispatch"; break;
    case varError: base = "Error"; break;
    case varBoolean: base = "Boolean"; break;
    case varVariant: base = "Variant"; break;
    case varUnknown: base = "Unknown"; break;
    case varShortInt: base = "ShortInt"; break;
    case varByte: base = "Byte"; break;
    case varWord: base = "Word"; break;
    case varLongWord: base = "LongWord"; break;
    case varInt64: base = "Int64"; break;
    case varUInt64: base = "UInt64"; break;
    case varString: base = "String"; break;
    case varFMTBcd: base = "FMTBcd"; break;
    case varSQLTimeStamp: base = "SQLTimeStamp"; break;
    // An unnamed code is shown in hexadecimal, with a third digit only above $FF: 300 becomes
    // "$12C".
    default: {
      static const char* hex = "0123456789ABCDEF";
      const unsigned t = type & varTypeMask;
      base = "$";
      if (t > 0xFF) base += hex[(t >> 8) & 15];
      base += hex[(t >> 4) & 15];
      base += hex[t & 15];
    }
  }
  if (type & varArray) base.insert(0, "Array ");
  // Inserted after the array prefix so that it comes first: "Ref Array Integer".
  if (type & varByRef) base.insert(0, "Ref ");
  return base;
}

// ---------------------------------------------------------------------------
// Arrays

Variant VarArrayCreate(std::initializer_list<Integer> bounds, TVarType elementType) {
  return VarArrayCreate(std::vector<Integer>(bounds), elementType);
}

// Bounds come in low, high pairs: {0, 1, 1, 3} makes 2 rows of 3, six elements. Flags in the
// element type are dropped, and a type this unit cannot hold is refused. Typed elements start at
// ZeroOf their type, varVariant ones as Empty.
Variant VarArrayCreate(const std::vector<Integer>& bounds, TVarType elementType) {
  if (bounds.empty() || bounds.size() % 2 != 0) throw EVariantArrayCreateError("Error creating variant or safe array");
  const TVarType et = elementType & varTypeMask;
  if (KindOf(et) == Kind::Other && et != varVariant) throw EVariantArrayCreateError("Error creating variant or safe array");
  auto a = std::make_shared<ArrayHeap>();
  a->ElemType = et;
  size_t total = 1;
  for (size_t i = 0; i < bounds.size(); i += 2) {
    const Int64 count = Int64(bounds[i + 1]) - bounds[i] + 1;
    // An array with high bound = low bound - 1 is empty and allowed.
    if (count < 0) throw EVariantArrayCreateError("Error creating variant or safe array");
    // Caps the array at 2^28 elements and tests by division before multiplying, so total cannot
    // overflow. A count of 0 skips the test, which would divide by zero, and makes the whole array
    // empty.
    if (count > 0 && total > (size_t(1) << 28) / size_t(count))
      throw EVariantArrayCreateError("Error creating variant or safe array");
    total *= size_t(count);
    a->Bounds.emplace_back(bounds[i], bounds[i + 1]);
  }
  a->Items.assign(total, et == varVariant ? Variant() : ZeroOf(et));
  return VarAccess::Make(varArray | et, std::move(a));
}

Variant VarArrayOf(std::initializer_list<Variant> values) { return VarArrayOf(std::vector<Variant>(values)); }

Variant VarArrayOf(const std::vector<Variant>& values) {
  auto a = std::make_shared<ArrayHeap>();
  a->ElemType = varVariant;
  // An empty list gives bounds 0..-1, the same form VarArrayCreate accepts for an empty array.
  a->Bounds.emplace_back(0, Integer(values.size()) - 1);
  a->Items = values;
  return VarAccess::Make(varArray | varVariant, std::move(a));
}

Integer VarArrayDimCount(const Variant& v) {
  if (!v.IsArray()) return 0;
  return Integer(VarAccess::HeapAs<ArrayHeap>(v).Bounds.size());
}

// Dimensions are numbered from 1, while Bounds is indexed from 0.
Integer VarArrayLowBound(const Variant& v, Integer dim) {
  const ArrayHeap& a = ConstArray(v);
  if (dim < 1 || size_t(dim) > a.Bounds.size()) BadIndex();
  return a.Bounds[dim - 1].first;
}

Integer VarArrayHighBound(const Variant& v, Integer dim) {
  const ArrayHeap& a = ConstArray(v);
  if (dim < 1 || size_t(dim) > a.Bounds.size()) BadIndex();
  return a.Bounds[dim - 1].second;
}

Variant VarArrayGet(const Variant& v, std::initializer_list<Integer> indices) {
  const ArrayHeap& a = ConstArray(v);
  return a.Items[FlatIndex(a, indices.begin(), indices.size())];
}

void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<Integer> indices) {
  if (!v.IsArray()) NotAnArray();
  const TVarType et = VarAccess::HeapAs<ArrayHeap>(v).ElemType;
  // Converted before MutableArray is called, so a value that cannot convert leaves the array
  // untouched. varVariant skips VarAsType, which would refuse Null and nested arrays. Having a
  // copy in hand also means that putting an array into itself stores its old value and makes no
  // cycle.
  Variant stored = et == varVariant ? value : VarAsType(value, et);
  ArrayHeap& a = MutableArray(v);
  a.Items[FlatIndex(a, indices.begin(), indices.size())] = std::move(stored);
}

// Changes the high bound of the last dimension only, keeping the elements that fit and filling new
// ones with the zero of the element type.
void VarArrayRedim(Variant& v, Integer highBound) {
  ArrayHeap& a = MutableArray(v);
  auto& last = a.Bounds.back();
  const Int64 count = Int64(highBound) - last.first + 1;
  if (count < 0) throw EVariantArrayCreateError("Error creating variant or safe array");
  if (a.Bounds.size() != 1) {
    // Only the last dimension changes; the rows before it keep their order.
    size_t outer = 1;
    for (size_t d = 0; d + 1 < a.Bounds.size(); ++d)
      outer *= size_t(Int64(a.Bounds[d].second) - a.Bounds[d].first + 1);
    // Taken from the old high bound, which is why last.second is set only at the end. The late
    // update also keeps Bounds and Items in step if building the new items throws.
    const size_t oldInner = size_t(Int64(last.second) - last.first + 1);
    std::vector<Variant> items(outer * size_t(count), a.ElemType == varVariant ? Variant() : ZeroOf(a.ElemType));
    // Each row has to be moved because its length changes. Going from 2 rows of 3 to 2 rows of 2,
    // the first element of row 1 moves from position 3 to position 2, and the third element of
    // each row is dropped.
    for (size_t o = 0; o < outer; ++o)
      for (size_t i = 0; i < std::min(oldInner, size_t(count)); ++i) items[o * count + i] = a.Items[o * oldInner + i];
    a.Items = std::move(items);
  } else {
    a.Items.resize(size_t(count), a.ElemType == varVariant ? Variant() : ZeroOf(a.ElemType));
  }
  last.second = highBound;
}

Integer VarArrayElementCount(const Variant& v) { return Integer(ConstArray(v).Items.size()); }

// Takes the flat position, from 0 and regardless of the bounds, so a caller can walk an array of
// any number of dimensions together with VarArrayElementCount. With bounds 0..1 and 1..3, position
// 4 is element (1, 2).
Variant VarArrayElementAt(const Variant& v, Integer position) {
  const ArrayHeap& a = ConstArray(v);
  if (position < 0 || size_t(position) >= a.Items.size()) BadIndex();
  return a.Items[size_t(position)];
}

// Returns a copy of the element, so changing the result does not change the array; SetElement
// writes. Both need an array of exactly one dimension and otherwise raise the bad index error.
Variant Variant::operator[](Integer index) const { return VarArrayGet(*this, {index}); }

void Variant::SetElement(Integer index, const Variant& value) { VarArrayPut(*this, value, {index}); }

// ---------------------------------------------------------------------------
// Comparison

namespace {

// -1, 0, 1, or 2 for "unordered" (NaN).
int Sign(Int128 d) noexcept { return d < 0 ? -1 : d > 0 ? 1 : 0; }
int CompareDoubles(double a, double b) noexcept {
  if (std::isnan(a) || std::isnan(b)) return 2;
  return a < b ? -1 : a > b ? 1 : 0;
}

int CompareStrings(const Variant& a, const Variant& b) {
  // Two narrow strings are compared as they are. As soon as one is wide, both are compared as
  // UTF-16. Either way the order is by code unit, so case matters and no language rules apply.
  if (a.VarType() == varString && b.VarType() == varString) {
    const int r = a.StringRef().compare(b.StringRef());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  const std::u16string wa = a.AsWideString(), wb = b.AsWideString();
  const int r = wa.compare(wb);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// A string against a date: as a date-time, or failing that as a number.
double StringAsDate(const Variant& s) {
  TDateTime d;
  const std::string text = s.AsString();
  if (variant_text::TryParseDateTime(text, d)) return d;
  if (variant_text::TryParseFloat(text, d)) return d;
  CastError(s.VarType(), varDate);
}

int CompareNumbers(const Variant& a, const Variant& b) {
  const Kind ka = KindOf(a.VarType()), kb = KindOf(b.VarType());
  const bool ia = ka == Kind::Int || ka == Kind::UInt, ib = kb == Kind::Int || kb == Kind::UInt;
  // The difference is taken in 128 bits, so it cannot overflow, and mixed signs come out right:
  // Int64 -1 is less than any UInt64.
  if (ia && ib) return Sign(ExactInt(a) - ExactInt(b));
  // An integer is scaled up to ten-thousandths, not the currency down, so nothing is rounded: 1.5
  // against 1 is 15000 against 10000.
  if ((ka == Kind::Currency || ia) && (kb == Kind::Currency || ib)) {
    const Int128 ca = ka == Kind::Currency ? Int128(VarAccess::Value(a).I) : ExactInt(a) * 10000;
    const Int128 cb = kb == Kind::Currency ? Int128(VarAccess::Value(b).I) : ExactInt(b) * 10000;
    return Sign(ca - cb);
  }
  if (ka == Kind::Bcd && kb == Kind::Bcd) return BcdCompare(a.AsBcd(), b.AsBcd());
  return CompareDoubles(a.AsDouble(), b.AsDouble());
}

// The tests go from special kinds to plain numbers, and the later ones rely on the earlier. Null
// equals Null and sorts before everything else, Empty included. Comparing can throw, even through
// ==: arrays are refused, and so is text that does not read as the other side's kind.
int CompareCore(const Variant& a, const Variant& b) {
  const Kind ka = KindOf(a.VarType()), kb = KindOf(b.VarType());
  if (ka == Kind::Array || kb == Kind::Array || ka == Kind::Other || kb == Kind::Other) InvalidOp();
  if (ka == Kind::Null || kb == Kind::Null) return ka == kb ? 0 : ka == Kind::Null ? -1 : 1;
  if (ka == Kind::Empty && kb == Kind::Empty) return 0;
  // Empty takes the zero value of the other side's type, so it equals 0, False and the empty
  // string. The recursion ends because ZeroOf gives no Empty for the types that get this far.
  if (ka == Kind::Empty) return CompareCore(ZeroOf(b.VarType()), b);
  if (kb == Kind::Empty) return CompareCore(a, ZeroOf(a.VarType()));
  if (IsStringKind(ka) && IsStringKind(kb)) return CompareStrings(a, b);
  // Among booleans False is less than True. Against a number True counts as -1 instead, further
  // down, so there it is less than 0.
  if (ka == Kind::Bool && kb == Kind::Bool) return int(VarAccess::Value(a).B) - int(VarAccess::Value(b).B);
  if (ka == Kind::Bool && IsStringKind(kb)) return int(VarAccess::Value(a).B) - int(b.AsBoolean());
  if (kb == Kind::Bool && IsStringKind(ka)) return int(a.AsBoolean()) - int(VarAccess::Value(b).B);
  if (IsStringKind(ka) && IsDateKind(kb)) return CompareDoubles(StringAsDate(a), b.AsDouble());
  if (IsStringKind(kb) && IsDateKind(ka)) return CompareDoubles(a.AsDouble(), StringAsDate(b));
  if (IsStringKind(ka)) {
    // The string becomes a number of the other side's kind where it can.
    if (kb == Kind::Bcd) return BcdCompare(a.AsBcd(), b.AsBcd());
    Int64 i;
    // Whole-number text is compared exactly with the integer; other text, such as a fraction,
    // falls through to doubles.
    if ((kb == Kind::Int || kb == Kind::UInt) && variant_text::TryParseInt(a.AsString(), i))
      return Sign(Int128(i) - ExactInt(b));
    return CompareDoubles(a.AsDouble(), b.AsDouble());
  }
  if (IsStringKind(kb)) {
    // Swaps the sides so that the branch above need handle only a string on the left. The sign is
    // then turned back, except for 2, the unordered result, which has no opposite.
    const int r = CompareCore(b, a);
    return r == 2 ? 2 : -r;
  }
  if (ka == Kind::Bool || kb == Kind::Bool) {
    const Variant na = ka == Kind::Bool ? Variant(int32_t(VarAccess::Value(a).B ? -1 : 0)) : a;
    const Variant nb = kb == Kind::Bool ? Variant(int32_t(VarAccess::Value(b).B ? -1 : 0)) : b;
    return CompareNumbers(na, nb);
  }
  return CompareNumbers(a, b);
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  switch (CompareCore(a, b)) {
    case 0: return vrEqual;
    case -1: return vrLessThan;
    case 1: return vrGreaterThan;
    default: return vrNotEqual;
  }
}

// Stricter than ==: Integer 1 and Double 1 are equal but not the same. A NaN is not the same as
// itself, and two arrays of one type still raise the invalid operation error.
bool VarSameValue(const Variant& a, const Variant& b) {
  if (a.VarType() != b.VarType()) return false;
  return CompareCore(a, b) == 0;
}

bool operator==(const Variant& a, const Variant& b) { return CompareCore(a, b) == 0; }
// Not simply the opposite of the ordering tests: with a NaN on either side this is true, while ==,
// <, <=, > and >= are all false.
bool operator!=(const Variant& a, const Variant& b) { return CompareCore(a, b) != 0; }
bool operator<(const Variant& a, const Variant& b) { return CompareCore(a, b) == -1; }
bool operator<=(const Variant& a, const Variant& b) {
  const int r = CompareCore(a, b);
  return r == -1 || r == 0;
}
bool operator>(const Variant& a, const Variant& b) { return CompareCore(a, b) == 1; }
bool operator>=(const Variant& a, const Variant& b) {
  const int r = CompareCore(a, b);
  return r == 1 || r == 0;
}

// ---------------------------------------------------------------------------
// Operators

namespace {

// Narrow ints: the result of two of them stays an Integer while it fits.
bool IsNarrow(TVarType t) noexcept {
  switch (t) {
    case varEmpty:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger: return true;
    default: return false;
  }
}

// Widens instead of failing: 2147483647 + 1 on two Integers gives an Int64, and a result beyond
// Int64 becomes a Double, losing exactness but not range. No result comes out as UInt64.
Variant IntResult(Int128 r, bool narrow) {
  if (narrow && r >= INT32_MIN && r <= INT32_MAX) return Variant(int32_t(r));
  if (r >= INT64_MIN && r <= INT64_MAX) return Variant(Int64(r));
  return Variant(double(r));
}

// An operand as a number: Empty and Boolean as integers, strings parsed.
Variant AsNumber(const Variant& v) {
  switch (KindOf(v.VarType())) {
    case Kind::Empty: return Variant(int32_t(0));
    case Kind::Bool: return Variant(int32_t(VarAccess::Value(v).B ? -1 : 0));
    case Kind::Str:
    case Kind::Wide: {
      Int64 i;
      if (variant_text::TryParseInt(v.AsString(), i)) return Variant(i);
      return Variant(v.AsDouble());
    }
    case Kind::Bcd:
    case Kind::Stamp: return Variant(v.AsDouble());
    default: return v;
  }
}

// Fractions are rounded half to even before an integer operator sees them, so 7.5 mod 2 works on
// 8. A UInt64 above INT64_MAX raises the overflow error.
Int128 AsInt(const Variant& v) { return ToCheckedInt(v, varInt64); }

[[noreturn]] void Overflow() { throw EVariantOverflowError("Variant overflow"); }

Variant CurrencyOp(Int128 a, Int128 b, TVarOp op) {
  Int128 r;
  switch (op) {
    case opAdd: r = a + b; break;
    case opSubtract: r = a - b; break;
    default: {  // opMultiply: ten-thousandths times ten-thousandths
      // The product carries the scale twice, so it is divided by 10000 once: 1.5 * 2.5 is 15000 *
      // 25000 = 375000000, giving 37500, or 3.75. A remainder of exactly half goes to the even
      // neighbour. Two 64-bit amounts always fit in 128 bits.
      const Int128 p = a * b;
      Int128 q = p / 10000, rem = p % 10000;
      if (rem < 0) rem = -rem;
      if (rem > 5000 || (rem == 5000 && (q % 2) != 0)) q += p < 0 ? -1 : 1;
      r = q;
    }
  }
  if (r < INT64_MIN || r > INT64_MAX) Overflow();
  return Variant::FromCurrency(Currency(r));
}

}  // namespace

// The order of the steps decides the result. Arrays are refused even beside Null; then Null wins
// over everything, including division by zero; then string joining and boolean logic are taken out
// before AsNumber turns the operands into numbers.
Variant VarOp(const Variant& a, const Variant& b, TVarOp op) {
  const TVarType ta = a.VarType(), tb = b.VarType();
  const Kind ka = KindOf(ta), kb = KindOf(tb);
  if (ka == Kind::Array || kb == Kind::Array || ka == Kind::Other || kb == Kind::Other) InvalidOp();
  if (ka == Kind::Null || kb == Kind::Null) return Null();
  // Joins only when both sides are text, or one is text and the other Empty: "2" + "3" is "23",
  // but "2" + 3 goes on to the arithmetic. Two Empty operands are kept out and add up to the
  // integer 0.
  if (op == opAdd && (IsStringKind(ka) || ka == Kind::Empty) && (IsStringKind(kb) || kb == Kind::Empty) &&
      !(ka == Kind::Empty && kb == Kind::Empty)) {
    if (ka == Kind::Wide || kb == Kind::Wide) return Variant(a.AsWideString() + b.AsWideString());
    return Variant(a.AsString() + b.AsString());
  }
  if (op == opAnd || op == opOr || op == opXor) {
    // With booleans or Empty on both sides the result is a Boolean. One boolean beside a number
    // goes to the bitwise case instead, where True is -1, so True and 5 gives 5.
    if ((ka == Kind::Bool || ka == Kind::Empty) && (kb == Kind::Bool || kb == Kind::Empty)) {
      const bool x = a.AsBoolean(), y = b.AsBoolean();
      return Variant(op == opAnd ? (x && y) : op == opOr ? (x || y) : (x != y));
    }
  }
  const Variant na = AsNumber(a), nb = AsNumber(b);
  const Kind ma = KindOf(na.VarType()), mb = KindOf(nb.VarType());
  // Judged by the original types, because AsNumber turns whole-number text into an Int64; an
  // operation on a string therefore never counts as narrow.
  const bool narrow = IsNarrow(ta) && IsNarrow(tb);
  switch (op) {
    case opIntDivide:
    case opModulus: {
      const Int128 x = AsInt(na), y = AsInt(nb);
      if (y == 0) throw EDivByZero("Division by zero");
      // Division truncates toward zero and the remainder takes the sign of the left side: -7 and 2
      // give -3 and -1. In 128 bits even the lowest Int64 divided by -1 is defined; IntResult
      // makes it a Double.
      return IntResult(op == opIntDivide ? x / y : x % y, narrow);
    }
    case opShiftLeft:
    case opShiftRight: {
      const Int64 x = Int64(AsInt(na));
      // The mask keeps the count within 0 to 63, since shifting a 64-bit value by more is
      // undefined in C++. A count of 64 shifts by 0.
      const Int64 y = Int64(AsInt(nb)) & 63;
      const Int64 r = op == opShiftLeft ? Int64(UInt64(x) << y) : Int64(UInt64(x) >> y);
      // Two narrow operands keep only the low 32 bits, unlike addition, which widens: 1 shifted
      // left by 31 gives -2147483648 and by 32 gives 0.
      return IntResult(narrow ? Int128(int32_t(r)) : Int128(r), narrow);
    }
    case opAnd:
    case opOr:
    case opXor: {
      const Int128 x = AsInt(na), y = AsInt(nb);
      const Int128 r = op == opAnd ? (x & y) : op == opOr ? (x | y) : (x ^ y);
      return IntResult(r, narrow);
    }
    case opDivide: {
      // This operator always gives a Double, for integers and currencies too: 6 / 3 is 2 as a
      // Double. Zero divisors are caught by hand because IEEE division would quietly return an
      // infinity or NaN.
      const double x = na.AsDouble(), y = nb.AsDouble();
      if (y == 0) {
        if (x == 0 || std::isnan(x)) throw EInvalidOp("Invalid floating point operation");
        throw EZeroDivide("Floating point division by zero");
      }
      return Variant(x / y);
    }
    default: break;
  }
  const bool ia = ma == Kind::Int || ma == Kind::UInt, ib = mb == Kind::Int || mb == Kind::UInt;
  if (ia && ib) {
    const Int128 x = ExactInt(na), y = ExactInt(nb);
    const Int128 r = op == opAdd ? x + y : op == opSubtract ? x - y : x * y;
    // 64-bit products can pass 128 bits only beyond any result we keep.
    return IntResult(r, narrow);
  }
  if (IsDateKind(ma) || IsDateKind(mb)) {
    const double x = na.AsDouble(), y = nb.AsDouble();
    if (op == opMultiply) return Variant(x * y);
    // The span between two dates is a plain number of days, while a date moved by a number stays a
    // Date. A product is never a date.
    if (op == opSubtract && IsDateKind(ma) && IsDateKind(mb)) return Variant(x - y);
    return Variant::FromDateTime(op == opAdd ? x + y : x - y);
  }
  if ((ma == Kind::Currency || ia) && (mb == Kind::Currency || ib)) {
    const Int128 x = ma == Kind::Currency ? Int128(VarAccess::Value(na).I) : ExactInt(na) * 10000;
    const Int128 y = mb == Kind::Currency ? Int128(VarAccess::Value(nb).I) : ExactInt(nb) * 10000;
    // Scaling the integer as well would need the product divided again and make the intermediate
    // value 10000 times larger. Here 3 * 1.5 is just 3 * 15000 = 45000, or 4.5.
    if (op == opMultiply && (ia || ib)) {
      // Currency times a plain integer: no rescaling.
      const Int128 r = ia ? ExactInt(na) * y : x * ExactInt(nb);
      if (r < INT64_MIN || r > INT64_MAX) Overflow();
      return Variant::FromCurrency(Currency(r));
    }
    return CurrencyOp(x, y, op);
  }
  // Whatever is left has a floating operand, so even two Singles give a Double.
  const double x = na.AsDouble(), y = nb.AsDouble();
  return Variant(op == opAdd ? x + y : op == opSubtract ? x - y : x * y);
}

Variant operator+(const Variant& a, const Variant& b) { return VarOp(a, b, opAdd); }
Variant operator-(const Variant& a, const Variant& b) { return VarOp(a, b, opSubtract); }
Variant operator*(const Variant& a, const Variant& b) { return VarOp(a, b, opMultiply); }
Variant operator/(const Variant& a, const Variant& b) { return VarOp(a, b, opDivide); }
Variant operator%(const Variant& a, const Variant& b) { return VarOp(a, b, opModulus); }
Variant operator&(const Variant& a, const Variant& b) { return VarOp(a, b, opAnd); }
Variant operator|(const Variant& a, const Variant& b) { return VarOp(a, b, opOr); }
Variant operator^(const Variant& a, const Variant& b) { return VarOp(a, b, opXor); }
Variant VarIntDiv(const Variant& a, const Variant& b) { return VarOp(a, b, opIntDivide); }

// The result is complete before it is assigned, so x += x works and an operator that throws leaves
// the left side as it was. The type may change with the value.
Variant& Variant::operator+=(const Variant& other) { return *this = VarOp(*this, other, opAdd); }
Variant& Variant::operator-=(const Variant& other) { return *this = VarOp(*this, other, opSubtract); }
Variant& Variant::operator*=(const Variant& other) { return *this = VarOp(*this, other, opMultiply); }
Variant& Variant::operator/=(const Variant& other) { return *this = VarOp(*this, other, opDivide); }

Variant operator-(const Variant& a) {
  const TVarType t = a.VarType();
  switch (KindOf(t)) {
    case Kind::Null: return Null();
    case Kind::Array:
    case Kind::Other: InvalidOp();
    case Kind::Single: return Variant(-VarAccess::Value(a).F);
    case Kind::Double: return Variant(-VarAccess::Value(a).D);
    case Kind::Date: return Variant::FromDateTime(-VarAccess::Value(a).D);
    case Kind::Currency: {
      // The lowest amount has no positive counterpart in 64 bits. Integers need no such test
      // because they are negated in 128 bits.
      if (VarAccess::Value(a).I == INT64_MIN) Overflow();
      return Variant::FromCurrency(-VarAccess::Value(a).I);
    }
    default: {
      const Variant n = AsNumber(a);
      if (KindOf(n.VarType()) == Kind::Double) return Variant(-n.AsDouble());
      // The result widens where needed: the negative of the lowest Integer comes out as an Int64.
      // True, being -1, becomes 1.
      return IntResult(-ExactInt(n), IsNarrow(t));
    }
  }
}

// Logical for booleans and boolean words, bitwise for the rest: Integer 0 gives -1 and Byte 5
// gives -6.
Variant operator!(const Variant& a) {
  const TVarType t = a.VarType();
  switch (KindOf(t)) {
    case Kind::Null: return Null();
    case Kind::Bool: return Variant(!VarAccess::Value(a).B);
    case Kind::Array:
    case Kind::Other: InvalidOp();
    case Kind::Str:
    case Kind::Wide: {
      const std::string s = a.AsString();
      // The words are tested before the text is read as a number, because a number is inverted bit
      // by bit and does not become a Boolean.
      if (variant_text::SameBoolText(s, true)) return Variant(false);
      if (variant_text::SameBoolText(s, false)) return Variant(true);
      return IntResult(~AsInt(a), false);
    }
    default: {
      const Int128 r = ~AsInt(a);
      if (IsIntegerType(t) && t != varInt64 && t != varUInt64) return VarAsType(IntResult(r, true), varInteger);
      return IntResult(r, IsNarrow(t));
    }
  }
}

// ---------------------------------------------------------------------------
// Packed BCD

namespace {

// Each byte packs two digits, the earlier one in the high half: 125 is stored as $12 $50.
int BcdDigit(const TBcd& b, int i) noexcept {
  const Byte v = b.Fraction[i / 2];
  return (i % 2 == 0) ? (v >> 4) : (v & 15);
}

// The value as sign, integer digits and fraction digits, without leading
// zeros in the integer part nor trailing zeros in the fraction.
void BcdParts(const TBcd& b, bool& negative, std::string& intPart, std::string& fracPart) {
  // Both counts are clamped, precision to 64 digits and scale to the precision, so that BcdDigit
  // stays inside Fraction whatever the record says. The low six bits of SignSpecialPlaces are the
  // number of decimal places and the top bit is the sign.
  const int precision = std::min<int>(b.Precision, 64);
  const int scale = std::min<int>(b.SignSpecialPlaces & 63, precision);
  intPart.clear();
  fracPart.clear();
  for (int i = 0; i < precision - scale; ++i) intPart += char('0' + BcdDigit(b, i) % 10);
  for (int i = precision - scale; i < precision; ++i) fracPart += char('0' + BcdDigit(b, i) % 10);
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
  const size_t lz = fracPart.find_last_not_of('0');
  fracPart = lz == std::string::npos ? std::string() : fracPart.substr(0, lz + 1);
  // A zero is never negative, so -0 prints as "0" and compares equal to 0.
  negative = (b.SignSpecialPlaces & 0x80) != 0 && !(intPart.empty() && fracPart.empty());
}

}  // namespace

// Accepts an optional sign, digits and at most one point, with a digit on at least one side: "5."
// and ".5" pass, a lone "." does not, nor do spaces or exponents. Leading zeros are dropped but
// trailing decimals kept, so "1.50" has three digits and scale 2. On failure value is left
// unchanged.
bool TryStrToBcd(const std::string& text, TBcd& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string intPart, fracPart;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') intPart += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fracPart += text[i++];
  }
  if (i != text.size() || (intPart.empty() && fracPart.empty())) return false;
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
  // The places are limited to 63 because the scale has only six bits; 64 would set a bit outside
  // it.
  if (intPart.size() + fracPart.size() > 64 || fracPart.size() > 63) return false;
  TBcd b;
  const std::string digits = intPart + fracPart;
  // Zero leaves no digits after trimming, yet is still stored with a precision of one.
  b.Precision = Byte(std::max<size_t>(digits.size(), 1));
  b.SignSpecialPlaces = Byte((negative ? 0x80 : 0) | fracPart.size());
  for (size_t d = 0; d < digits.size(); ++d) {
    const Byte v = Byte(digits[d] - '0');
    // Digits are merged in with "or", so Fraction has to start out as zeros.
    b.Fraction[d / 2] |= (d % 2 == 0) ? Byte(v << 4) : v;
  }
  value = b;
  return true;
}

std::string BcdToStr(const TBcd& value) {
  bool negative;
  std::string intPart, fracPart;
  BcdParts(value, negative, intPart, fracPart);
  std::string s = negative ? "-" : "";
  s += intPart.empty() ? "0" : intPart;
  // The separator comes from variant_text and may not be a point, so this text should go through
  // NormaliseDecimal, as in AsBcd, before TryStrToBcd reads it.
  if (!fracPart.empty()) s += variant_text::DecimalSeparator() + fracPart;
  return s;
}

double BcdToDouble(const TBcd& value) {
  bool negative;
  std::string intPart, fracPart;
  BcdParts(value, negative, intPart, fracPart);
  const std::string s = (intPart.empty() ? "0" : intPart) + (fracPart.empty() ? "" : "." + fracPart);
  double d = 0;
  // from_chars ignores the locale and expects a point, which is why the text is built here and not
  // taken from BcdToStr.
  std::from_chars(s.data(), s.data() + s.size(), d);
  return negative ? -d : d;
}

TBcd DoubleToBcd(double value) {
  TBcd b;
  if (!(std::fabs(value) < 1e64)) OverflowError(varDouble, varFMTBcd);
  // Shortest text that reads back as the same double, without exponent.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    // Keep at most 64 digits in all, the fraction first to go.
    const size_t dot = s.find('.');
    const size_t intDigits = dot - (s[0] == '-' ? 1 : 0);
    // The integer part has priority within the 64 digits: 123.456 may keep 61 decimals. Digits
    // past the limit are cut off, not rounded, so a tiny value such as 1e-70 becomes zero.
    const size_t maxFrac = intDigits >= 64 ? 0 : std::min<size_t>(63, 64 - intDigits);
    if (s.size() - dot - 1 > maxFrac) s.resize(dot + 1 + maxFrac);
    if (s.back() == '.') s.pop_back();
  }
  if (!TryStrToBcd(s, b)) TryStrToBcd("0", b);
  return b;
}

// Works on the trimmed digits, so 1.5 and 1.50 are equal. Without leading zeros the longer integer
// part is the larger. Fractions compare as text from the point on, so "5" is above "45", as 0.5 is
// above 0.45. For two negatives the result is reversed.
Integer BcdCompare(const TBcd& a, const TBcd& b) {
  bool na, nb;
  std::string ia, fa, ib, fb;
  BcdParts(a, na, ia, fa);
  BcdParts(b, nb, ib, fb);
  if (na != nb) return na ? -1 : 1;
  int r;
  if (ia.size() != ib.size()) {
    r = ia.size() < ib.size() ? -1 : 1;
  } else {
    r = ia.compare(ib);
    if (r == 0) r = fa.compare(fb);
    r = r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  return na ? -r : r;
}

// ---------------------------------------------------------------------------
// SQL time stamps

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) { return variant_text::DateTimeToStamp(value); }

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value) { return variant_text::StampToDateTime(value); }

bool TrySQLTimeStampToDateTime(const TSQLTimeStamp& value, TDateTime& result) noexcept {
  return variant_text::TryStampToDateTime(value, result);
}

}  // namespace rtl
