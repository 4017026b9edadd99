/*
 * Moves typed values between the bytes of a record buffer, variants and streams, with a value type
 * class for each kind of field. Numbers lie in the field's own bytes, while strings and variants
 * live on the heap as holders and the field keeps only the owning pointer. A field is the address
 * of those bytes and data is the address of the value itself; ResolveDataPointer turns the first
 * into the second. Pointer fields must start zeroed, since a non-zero pointer is taken for a live
 * holder, and ReleaseField must run before their memory is dropped. A registry at the end lists
 * the classes between InitializecxDataStorage and FinalizecxDataStorage.
 */
#include "editors/cxDataStorage.h"

#include <algorithm>
#include <cstring>

#include "editors/cxVariants.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"

namespace editors {

using rtl::Variant;

RTL_IMPLEMENT_CLASS(editors::TcxValueType)
RTL_IMPLEMENT_CLASS(editors::TcxStringValueType)
RTL_IMPLEMENT_CLASS(editors::TcxWideStringValueType)
RTL_IMPLEMENT_CLASS(editors::TcxSmallintValueType)
RTL_IMPLEMENT_CLASS(editors::TcxIntegerValueType)
RTL_IMPLEMENT_CLASS(editors::TcxWordValueType)
RTL_IMPLEMENT_CLASS(editors::TcxBooleanValueType)
RTL_IMPLEMENT_CLASS(editors::TcxFloatValueType)
RTL_IMPLEMENT_CLASS(editors::TcxCurrencyValueType)
RTL_IMPLEMENT_CLASS(editors::TcxDateTimeValueType)
RTL_IMPLEMENT_CLASS(editors::TcxLargeIntValueType)
RTL_IMPLEMENT_CLASS(editors::TcxFMTBcdValueType)
RTL_IMPLEMENT_CLASS(editors::TcxSQLTimeStampValueType)
RTL_IMPLEMENT_CLASS(editors::TcxVariantValueType)
RTL_IMPLEMENT_CLASS(editors::TcxObjectValueType)
RTL_IMPLEMENT_CLASS(editors::TcxValueTypeClassList)

namespace {

// Fields are bytes of a record buffer with no alignment promise: every
// access copies.
template <class T>
T Get(const void* field) {
  // T must be trivially copyable, as its bytes are filled in without a constructor. Casting the
  // field to T* and reading through it would be undefined at an odd address.
  T v;
  std::memcpy(&v, field, sizeof v);
  return v;
}
// T also fixes how many bytes are written, so callers either name it or pass a value whose own
// type has the width of the slot.
template <class T>
void Put(void* field, T v) {
  std::memcpy(field, &v, sizeof v);
}

// Reads the pointer kept in the field, not the object behind it. A null result means that nothing
// has been stored yet.
template <class H>
H* Holder(const void* field) {
  return Get<H*>(field);
}
// The holder of a field, made on the first write.
template <class H>
H* MakeHolder(void* field) {
  H* h = Holder<H>(field);
  // An existing holder is reused, so a second write changes the object in place and pointers to it
  // stay valid. The field becomes the owner of a new one, and FreeHolder ends that ownership.
  if (!h) {
    h = new H();
    Put<H*>(field, h);
  }
  return h;
}
template <class H>
void FreeHolder(void* field) {
  delete Holder<H>(field);
  // Clearing the pointer makes a second release harmless, because deleting null does nothing, and
  // lets the next write make a new holder.
  Put<H*>(field, nullptr);
}

// Compares instead of subtracting, so it cannot overflow and works for any type with a less-than
// operator.
template <class T>
rtl::Integer Order(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

rtl::Integer FloatOrder(double a, double b) {
  // Only a NaN differs from itself, so the last two tests catch a NaN on either side: comparing
  // NaN with 1.0 gives 0, as does 1.0 with 1.0.
  if (a == b || a != a || b != b) return 0;  // equal, or unordered
  return a >= b ? 1 : -1;
}

// Two holder pointers: none below some, two nones equal.
bool CompareHolders(const void* a, const void* b, rtl::Integer& r) {
  // A true result means that a null pointer settled the order and r holds it. On false r is left
  // unset, and both pointers may be dereferenced.
  if (!a || !b) {
    r = !a && !b ? 0 : !a ? -1 : 1;
    return true;
  }
  return false;
}

// The time stamp's 16 bytes: year, month, day, hour, minute, second, then
// the fractions.
rtl::TSQLTimeStamp GetStamp(const void* field) {
  // Members are copied one by one at fixed offsets, so padding or member order in TSQLTimeStamp
  // does not affect the field: six 2-byte parts fill bytes 0 to 11 and the 4-byte fractions fill
  // 12 to 15.
  const auto* b = static_cast<const rtl::Byte*>(field);
  rtl::TSQLTimeStamp t;
  t.Year = Get<rtl::SmallInt>(b);
  t.Month = Get<rtl::Word>(b + 2);
  t.Day = Get<rtl::Word>(b + 4);
  t.Hour = Get<rtl::Word>(b + 6);
  t.Minute = Get<rtl::Word>(b + 8);
  t.Second = Get<rtl::Word>(b + 10);
  t.Fractions = Get<rtl::LongWord>(b + 12);
  return t;
}
void PutStamp(void* field, const rtl::TSQLTimeStamp& t) {
  auto* b = static_cast<rtl::Byte*>(field);
  // Put takes its width from the member's type here. Changing the type of a member in
  // TSQLTimeStamp would change the bytes written and could overrun the next offset; keep this in
  // step with GetStamp.
  Put(b, t.Year);
  Put(b + 2, t.Month);
  Put(b + 4, t.Day);
  Put(b + 6, t.Hour);
  Put(b + 8, t.Minute);
  Put(b + 10, t.Second);
  Put(b + 12, t.Fractions);
}

// The packed BCD's 34 bytes: precision, sign and scale, 32 digit bytes.
rtl::TBcd GetBcd(const void* field) {
  // Copied part by part for the same reason as the time stamp: 1 + 1 + 32 bytes, whatever the
  // layout of TBcd in memory.
  rtl::TBcd b;
  const auto* p = static_cast<const rtl::Byte*>(field);
  b.Precision = p[0];
  b.SignSpecialPlaces = p[1];
  std::memcpy(b.Fraction, p + 2, 32);
  return b;
}
void PutBcd(void* field, const rtl::TBcd& b) {
  auto* p = static_cast<rtl::Byte*>(field);
  p[0] = b.Precision;
  p[1] = b.SignSpecialPlaces;
  std::memcpy(p + 2, b.Fraction, 32);
}

// The field size of every type that stores a pointer. It follows the platform, 4 or 8 bytes, so
// record layouts differ between 32-bit and 64-bit builds.
constexpr rtl::Integer kPointerField = rtl::Integer(sizeof(void*));

}  // namespace

// ---------------------------------------------------------------------------
// The base

rtl::Integer TcxValueType::CompareFields(void* AField1, void* AField2) const {
  // Works on local copies because ResolveDataPointer changes its argument. For holder types the
  // resolved pointer may be null, so their CompareData has to cope with that.
  void* d1 = AField1;
  void* d2 = AField2;
  ResolveDataPointer(d1);
  ResolveDataPointer(d2);
  return CompareData(d1, d2);
}

// Types whose value lies wholly in the field own nothing, so there is nothing to free.
void TcxValueType::ReleaseField(void*) const {}

// A text holder is a pointer-sized slot owning a std::string, laid out just like the field of
// TcxStringValueType, which is why that class can store its value through these same methods. An
// empty slot is left untouched.
void TcxValueType::ReleaseTextHolder(void* AText) const {
  if (Holder<std::string>(AText)) FreeHolder<std::string>(AText);
}

rtl::Integer TcxValueType::FieldSize() const { return 0; }

void TcxValueType::FieldToVariant(void*, Variant& V) const { V = rtl::Null(); }

void TcxValueType::FieldDisplayText(void* AField, std::string& S) const {
  // Text comes from the variant form. A value the variant runtime cannot turn into text shows as
  // empty instead of raising; exceptions other than EVariantError still reach the caller.
  try {
    Variant v;
    FieldToVariant(AField, v);
    S = rtl::VarToStr(v);
  } catch (const rtl::EVariantError&) {
    S.clear();
  }
}

void TcxValueType::TextHolderText(void* AText, std::string& S) const {
  const std::string* h = Holder<std::string>(AText);
  // A missing holder reads as empty text, so this method alone does not tell an unset slot from
  // one holding an empty string.
  S = h ? *h : std::string();
}

// Reads a whole variant and stores it through the virtual VariantToField, so it mirrors SaveField
// below. A type that overrides one of the two has to override the other, or the stream format no
// longer matches.
void TcxValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, ReadVariantFromStream(AStream));
}

void TcxValueType::LoadTextHolder(void* AText, rtl::TStream* AStream) const {
  AssignTextHolder(AText, ReadAnsiStringFromStream(AStream));
}

void TcxValueType::VariantToField(void*, const Variant&) const {}

// The string is copied into the holder, so the slot never shares storage with S.
void TcxValueType::AssignTextHolder(void* AText, const std::string& S) const { *MakeHolder<std::string>(AText) = S; }

void TcxValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteVariantToStream(AStream, FieldValue(AField));
}

void TcxValueType::SaveTextHolder(void* AText, rtl::TStream* AStream) const {
  // Goes through TextHolderText, so an unset slot is written as an empty string and the reader
  // always finds one string per slot.
  std::string s;
  TextHolderText(AText, s);
  WriteAnsiStringToStream(AStream, s);
}

std::string TcxValueType::TypeCaption() const {
  std::string s = ClassName();
  // Strips the prefix and the suffix if they are there: TcxSmallintValueType gives Smallint. The 9
  // is the length of ValueType, and a name without either part comes back unchanged.
  if (s.compare(0, 3, "Tcx") == 0) s.erase(0, 3);
  const size_t at = s.find("ValueType");
  if (at != std::string::npos) s.erase(at, 9);
  return s;
}

// The general comparison builds two variants per call. The types below override it to compare the
// stored values directly.
rtl::Integer TcxValueType::CompareData(void* AData1, void* AData2) const {
  Variant v1, v2;
  DataToVariant(AData1, v1);
  DataToVariant(AData2, v2);
  return CompareVariantValues(v1, v2);
}

// Correct only where data and field are the same address. Types that resolve to a holder must
// override this together with ResolveDataPointer.
void TcxValueType::DataToVariant(void* AData, Variant& V) const { FieldToVariant(AData, V); }

// varVariant stands for no fixed type, and AcceptsValue then takes any value without converting
// it.
rtl::TVarType TcxValueType::DataVarType() const { return rtl::varVariant; }

bool TcxValueType::AcceptsValue(Variant& V) const {
  if (V.IsNull() || DataVarType() == rtl::varVariant) return true;
  try {
    // Converts V in place, so after a true result the caller holds a value of the field's own
    // type. If the conversion throws, the assignment never happens and V keeps its old value. Null
    // passes unconverted.
    V = rtl::VarAsType(V, DataVarType());
    return true;
  } catch (const rtl::EVariantError&) {
    return false;
  }
}

bool TcxValueType::IsStringType() const { return false; }

// Leaves the pointer alone: for inline values the field's address is already the address of the
// data.
void TcxValueType::ResolveDataPointer(void*&) const {}

Variant TcxValueType::FieldValue(void* AField) const {
  Variant v;
  FieldToVariant(AField, v);
  return v;
}

std::string TcxValueType::DisplayText(void* AField) const {
  std::string s;
  FieldDisplayText(AField, s);
  return s;
}

// ---------------------------------------------------------------------------
// Strings

rtl::Integer TcxStringValueType::CompareFields(void* AField1, void* AField2) const {
  // Follows both pointers at once, giving the same result as the base method with
  // ResolveDataPointer. Either may be null here.
  return CompareData(Holder<void>(AField1), Holder<void>(AField2));
}
void TcxStringValueType::ReleaseField(void* AField) const { FreeHolder<std::string>(AField); }
rtl::Integer TcxStringValueType::FieldSize() const { return kPointerField; }
void TcxStringValueType::FieldToVariant(void* AField, Variant& V) const {
  const std::string* h = Holder<std::string>(AField);
  // A field with no holder is Null, while a holder with an empty string gives an empty string
  // variant; the two stay distinct in memory.
  V = h ? Variant(*h) : rtl::Null();
}
void TcxStringValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  // The stream carries no mark for a missing holder. SaveField writes one as an empty string, and
  // loading it makes a holder, so a Null field comes back as empty text.
  VariantToField(AField, Variant(ReadAnsiStringFromStream(AStream)));
}
void TcxStringValueType::VariantToField(void* AField, const Variant& V) const {
  // AsString runs before the holder is touched, so if it throws the field keeps its old content.
  AssignTextHolder(AField, V.AsString());
}
void TcxStringValueType::SaveField(void* AField, rtl::TStream* AStream) const { SaveTextHolder(AField, AStream); }
rtl::Integer TcxStringValueType::CompareData(void* AData1, void* AData2) const {
  rtl::Integer r;
  if (CompareHolders(AData1, AData2, r)) return r;
  // Compares bytes as unsigned values, without regard to locale and with case counting: B sorts
  // before a. The result is cut to -1, 0 or 1.
  const int c = static_cast<std::string*>(AData1)->compare(*static_cast<std::string*>(AData2));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
// AData is the holder pointer itself, so the address of this parameter serves as a temporary field
// containing it. Passing AData directly would read the string object's first bytes as a pointer.
void TcxStringValueType::DataToVariant(void* AData, Variant& V) const { FieldToVariant(&AData, V); }
rtl::TVarType TcxStringValueType::DataVarType() const { return rtl::varString; }
bool TcxStringValueType::IsStringType() const { return true; }
void TcxStringValueType::ResolveDataPointer(void*& AData) const { AData = Holder<void>(AData); }

void TcxWideStringValueType::ReleaseField(void* AField) const { FreeHolder<std::u16string>(AField); }
void TcxWideStringValueType::FieldToVariant(void* AField, Variant& V) const {
  const std::u16string* h = Holder<std::u16string>(AField);
  V = h ? Variant(*h) : rtl::Null();
}
void TcxWideStringValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadWideStringFromStream(AStream)));
}
// The right side of an assignment is evaluated first, so a failing AsWideString leaves the field
// as it was and makes no holder.
void TcxWideStringValueType::VariantToField(void* AField, const Variant& V) const {
  *MakeHolder<std::u16string>(AField) = V.AsWideString();
}
void TcxWideStringValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  const std::u16string* h = Holder<std::u16string>(AField);
  // A missing holder is written as an empty string, as for the narrow type.
  WriteWideStringToStream(AStream, h ? *h : std::u16string());
}
rtl::Integer TcxWideStringValueType::CompareData(void* AData1, void* AData2) const {
  rtl::Integer r;
  if (CompareHolders(AData1, AData2, r)) return r;
  // Orders by UTF-16 code units, so a character outside the basic plane, stored as surrogates from
  // D800 to DFFF, sorts before one at E000 or above.
  const int c = static_cast<std::u16string*>(AData1)->compare(*static_cast<std::u16string*>(AData2));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
rtl::TVarType TcxWideStringValueType::DataVarType() const { return rtl::varOleStr; }

// ---------------------------------------------------------------------------
// Integers and Booleans

rtl::Integer TcxSmallintValueType::FieldSize() const { return 2; }
void TcxSmallintValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<int16_t>(AField); }
void TcxSmallintValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadSmallIntFromStream(AStream)));
}
void TcxSmallintValueType::VariantToField(void* AField, const Variant& V) const {
  // The conversion to varSmallint comes before the cast so that the range is dealt with by the
  // variant runtime. The cast alone would silently turn 70000 into 4464.
  Put<int16_t>(AField, int16_t(rtl::VarAsType(V, rtl::varSmallint).AsInteger()));
}
void TcxSmallintValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteSmallIntToStream(AStream, rtl::SmallInt(FieldValue(AField).AsInteger()));
}
rtl::Integer TcxSmallintValueType::CompareData(void* AData1, void* AData2) const {
  // Both sides are widened, so the difference cannot overflow: the extremes are 65535 and -65535.
  // Callers may rely only on the sign, not on getting -1 or 1.
  return rtl::Integer(Get<int16_t>(AData1)) - Get<int16_t>(AData2);
}
rtl::TVarType TcxSmallintValueType::DataVarType() const { return rtl::varSmallint; }

rtl::Integer TcxIntegerValueType::FieldSize() const { return 4; }
void TcxIntegerValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<int32_t>(AField); }
void TcxIntegerValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadIntegerFromStream(AStream)));
}
void TcxIntegerValueType::VariantToField(void* AField, const Variant& V) const {
  Put<int32_t>(AField, V.AsInteger());
}
void TcxIntegerValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteIntegerToStream(AStream, FieldValue(AField).AsInteger());
}
rtl::Integer TcxIntegerValueType::CompareData(void* AData1, void* AData2) const {
  // A difference would overflow here, for example 2147483647 minus -1, so the values are compared
  // instead.
  return Order(Get<int32_t>(AData1), Get<int32_t>(AData2));
}
rtl::TVarType TcxIntegerValueType::DataVarType() const { return rtl::varInteger; }

rtl::Integer TcxWordValueType::FieldSize() const { return 2; }
void TcxWordValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<uint16_t>(AField); }
void TcxWordValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadWordFromStream(AStream)));
}
void TcxWordValueType::VariantToField(void* AField, const Variant& V) const {
  // As for the small integer, conversion precedes the cast; without it -1 would be stored as
  // 65535.
  Put<uint16_t>(AField, uint16_t(rtl::VarAsType(V, rtl::varWord).AsInteger()));
}
void TcxWordValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteWordToStream(AStream, rtl::Word(FieldValue(AField).AsInteger()));
}
rtl::Integer TcxWordValueType::CompareData(void* AData1, void* AData2) const {
  // Subtraction is done in Integer, so 0 against 65535 gives -65535 and not a wrapped positive
  // value.
  return rtl::Integer(Get<uint16_t>(AData1)) - Get<uint16_t>(AData2);
}
rtl::TVarType TcxWordValueType::DataVarType() const { return rtl::varWord; }

rtl::Integer TcxBooleanValueType::FieldSize() const { return 1; }
// Any non-zero byte reads as true, though VariantToField stores only 0 or 1.
void TcxBooleanValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<rtl::Byte>(AField) != 0; }
void TcxBooleanValueType::FieldDisplayText(void* AField, std::string& S) const {
  try {
    S = FieldValue(AField).AsString();  // the first true and false strings
  } catch (const rtl::EVariantError&) {
    S.clear();
  }
}
void TcxBooleanValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadBooleanFromStream(AStream)));
}
void TcxBooleanValueType::VariantToField(void* AField, const Variant& V) const {
  Put<rtl::Byte>(AField, V.AsBoolean() ? 1 : 0);
}
void TcxBooleanValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteBooleanToStream(AStream, Get<rtl::Byte>(AField) != 0);
}
rtl::Integer TcxBooleanValueType::CompareData(void* AData1, void* AData2) const {
  // Stored bytes are 0 or 1, so false sorts before true.
  return rtl::Integer(Get<rtl::Byte>(AData1)) - Get<rtl::Byte>(AData2);
}
rtl::TVarType TcxBooleanValueType::DataVarType() const { return rtl::varBoolean; }

// ---------------------------------------------------------------------------
// Floats, currency, dates, large integers

rtl::Integer TcxFloatValueType::FieldSize() const { return 8; }
void TcxFloatValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<double>(AField); }
void TcxFloatValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  Put<double>(AField, ReadFloatFromStream(AStream));
}
void TcxFloatValueType::VariantToField(void* AField, const Variant& V) const { Put<double>(AField, V.AsDouble()); }
void TcxFloatValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteFloatToStream(AStream, Get<double>(AField));
}
rtl::Integer TcxFloatValueType::CompareData(void* AData1, void* AData2) const {
  return FloatOrder(Get<double>(AData1), Get<double>(AData2));
}
rtl::TVarType TcxFloatValueType::DataVarType() const { return rtl::varDouble; }

rtl::Integer TcxCurrencyValueType::FieldSize() const { return 8; }
void TcxCurrencyValueType::FieldToVariant(void* AField, Variant& V) const {
  V = Variant::FromCurrency(Get<rtl::Currency>(AField));
}
void TcxCurrencyValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant::FromCurrency(ReadCurrencyFromStream(AStream)));
}
void TcxCurrencyValueType::VariantToField(void* AField, const Variant& V) const {
  // Uses the Currency accessor and Currency storage throughout, with no step through double, which
  // could not hold every four-decimal amount exactly.
  Put<rtl::Currency>(AField, V.AsCurrency());
}
void TcxCurrencyValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteCurrencyToStream(AStream, Get<rtl::Currency>(AField));
}
rtl::Integer TcxCurrencyValueType::CompareData(void* AData1, void* AData2) const {
  return Order(Get<rtl::Currency>(AData1), Get<rtl::Currency>(AData2));
}
rtl::TVarType TcxCurrencyValueType::DataVarType() const { return rtl::varCurrency; }

// A date field holds any double, as the float type does: one outside the
// calendar reads back as stored and displays as its number.
rtl::Integer TcxDateTimeValueType::FieldSize() const { return 8; }
void TcxDateTimeValueType::FieldToVariant(void* AField, Variant& V) const {
  V = Variant::FromDateTime(Get<double>(AField));
}
void TcxDateTimeValueType::FieldDisplayText(void* AField, std::string& S) const {
  try {
    S = FieldValue(AField).AsString();
  } catch (const rtl::EVariantError&) {
    // Falls back to formatting the raw double, where the base method would leave the text empty,
    // so a number outside the calendar can still be seen.
    S = rtl::DateTimeToStr(Get<double>(AField));
  }
}
void TcxDateTimeValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant::FromDateTime(ReadDateTimeFromStream(AStream)));
}
void TcxDateTimeValueType::VariantToField(void* AField, const Variant& V) const {
  // Stored as a plain double, which is why comparing and saving can work on the raw number without
  // a calendar conversion.
  Put<double>(AField, V.AsDateTime());
}
void TcxDateTimeValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteDateTimeToStream(AStream, Get<double>(AField));
}
rtl::Integer TcxDateTimeValueType::CompareData(void* AData1, void* AData2) const {
  return FloatOrder(Get<double>(AData1), Get<double>(AData2));
}
rtl::TVarType TcxDateTimeValueType::DataVarType() const { return rtl::varDate; }

rtl::Integer TcxLargeIntValueType::FieldSize() const { return 8; }
void TcxLargeIntValueType::FieldToVariant(void* AField, Variant& V) const { V = Get<rtl::Int64>(AField); }
void TcxLargeIntValueType::LoadField(void* AField, rtl::TStream* AStream) const {
  VariantToField(AField, Variant(ReadLargeIntFromStream(AStream)));
}
void TcxLargeIntValueType::VariantToField(void* AField, const Variant& V) const {
  Put<rtl::Int64>(AField, V.AsInt64());
}
void TcxLargeIntValueType::SaveField(void* AField, rtl::TStream* AStream) const {
  WriteLargeIntToStream(AStream, Get<rtl::Int64>(AField));
}
rtl::Integer TcxLargeIntValueType::CompareData(void* AData1, void* AData2) const {
  // Compared rather than subtracted, since a 64-bit difference would not fit in the Integer result
  // and could change sign when cut.
  return Order(Get<rtl::Int64>(AData1), Get<rtl::Int64>(AData2));
}
rtl::TVarType TcxLargeIntValueType::DataVarType() const { return rtl::varInt64; }

// ---------------------------------------------------------------------------
// The runtime's custom types

rtl::Integer TcxFMTBcdValueType::FieldSize() const { return rtl::Integer(rtl::SizeOfTBcd); }
void TcxFMTBcdValueType::FieldToVariant(void* AField, Variant& V) const { V = Variant(GetBcd(AField)); }
// Formats straight from the stored digits, bypassing the variant and its error handling in the
// base method.
void TcxFMTBcdValueType::FieldDisplayText(void* AField, std::string& S) const { S = rtl::BcdToStr(GetBcd(AField)); }
void TcxFMTBcdValueType::VariantToField(void* AField, const Variant& V) const { PutBcd(AField, V.AsBcd()); }
rtl::Integer TcxFMTBcdValueType::CompareData(void* AData1, void* AData2) const {
  return rtl::BcdCompare(GetBcd(AData1), GetBcd(AData2));
}
// A custom variant type's code is obtained by a call, not a constant, because such types are given
// their codes by the runtime.
rtl::TVarType TcxFMTBcdValueType::DataVarType() const { return rtl::VarFMTBcd(); }

// A time stamp field holds a date and time of the calendar: a value
// outside it (NaN, the infinities, before year 1, after 9999) is refused
// when stored. A field never written (zeroed) holds no value: it reads as
// Null, and Null stores as zeros, so it saves and loads back as it was.
rtl::Integer TcxSQLTimeStampValueType::FieldSize() const { return 16; }
void TcxSQLTimeStampValueType::FieldToVariant(void* AField, Variant& V) const {
  rtl::TDateTime d;
  // The variant given out is a date, not the time stamp type that DataVarType names;
  // VariantToField takes its value through AsSQLTimeStamp. The Try form reports bytes that are no
  // valid date by its result, so they end as Null.
  if (rtl::TrySQLTimeStampToDateTime(GetStamp(AField), d))
    V = Variant::FromDateTime(d);
  else
    V = rtl::Null();  // zeroed, or bytes no store wrote
}
void TcxSQLTimeStampValueType::VariantToField(void* AField, const Variant& V) const {
  PutStamp(AField, V.IsNull() ? rtl::TSQLTimeStamp() : V.AsSQLTimeStamp());
}
rtl::Integer TcxSQLTimeStampValueType::CompareData(void* AData1, void* AData2) const {
  const rtl::TSQLTimeStamp a = GetStamp(AData1), b = GetStamp(AData2);
  // The first part that differs decides, from the year down: 2024-03-01 against 2024-02-28 has
  // equal years, then 3 - 2 gives 1. A zeroed field has year 0 and so sorts before every stored
  // date.
  if (a.Year != b.Year) return rtl::Integer(a.Year) - b.Year;
  if (a.Month != b.Month) return rtl::Integer(a.Month) - b.Month;
  if (a.Day != b.Day) return rtl::Integer(a.Day) - b.Day;
  if (a.Hour != b.Hour) return rtl::Integer(a.Hour) - b.Hour;
  if (a.Minute != b.Minute) return rtl::Integer(a.Minute) - b.Minute;
  if (a.Second != b.Second) return rtl::Integer(a.Second) - b.Second;
  // Fractions are unsigned and 4 bytes wide, so 0 - 1 would wrap to 4294967295; the parts above
  // are narrow enough to subtract.
  return Order(a.Fractions, b.Fractions);
}
rtl::TVarType TcxSQLTimeStampValueType::DataVarType() const { return rtl::VarSQLTimeStamp(); }

// ---------------------------------------------------------------------------
// Variants and objects

rtl::Integer TcxVariantValueType::CompareFields(void* AField1, void* AField2) const {
  return CompareData(Holder<void>(AField1), Holder<void>(AField2));
}
void TcxVariantValueType::ReleaseField(void* AField) const { FreeHolder<Variant>(AField); }
rtl::Integer TcxVariantValueType::FieldSize() const { return kPointerField; }
void TcxVariantValueType::FieldToVariant(void* AField, Variant& V) const {
  const Variant* h = Holder<Variant>(AField);
  // Gives a copy, so changing V leaves the field alone. Null results both from a missing holder
  // and from a holder containing Null.
  V = h ? *h : rtl::Null();
}
// Storing Null also makes a holder. Such a field reads the same as an unset one, but
// CompareHolders places the unset one first because it looks at the pointers only.
void TcxVariantValueType::VariantToField(void* AField, const Variant& V) const { *MakeHolder<Variant>(AField) = V; }
rtl::Integer TcxVariantValueType::CompareData(void* AData1, void* AData2) const {
  rtl::Integer r;
  if (CompareHolders(AData1, AData2, r)) return r;
  return CompareVariantValues(*static_cast<Variant*>(AData1), *static_cast<Variant*>(AData2));
}
// Uses the parameter as a temporary field, as the string type does, because AData is already the
// holder.
void TcxVariantValueType::DataToVariant(void* AData, Variant& V) const { FieldToVariant(&AData, V); }
void TcxVariantValueType::ResolveDataPointer(void*& AData) const { AData = Holder<void>(AData); }

void TcxObjectValueType::ReleaseField(void* AField) const {
  rtl::TObject* obj = Get<rtl::TObject*>(AField);
  // The field is cleared before the object is freed, so code run by its destructor finds null
  // there and not a pointer to a dying object.
  Put<rtl::TObject*>(AField, nullptr);
  rtl::FreeObj(obj);
}
rtl::Integer TcxObjectValueType::FieldSize() const { return kPointerField; }
void TcxObjectValueType::FieldToVariant(void* AField, Variant& V) const {
  // The object travels through a variant as its address in an Int64, wide enough for 32-bit and
  // 64-bit pointers. The variant owns nothing, so copying it does not extend the object's life.
  V = Variant(rtl::Int64(reinterpret_cast<intptr_t>(Get<rtl::TObject*>(AField))));
}
// An address has no meaning outside the running process, so loading and saving both leave the
// stream untouched. They must stay paired, or the fields that follow would be read from the wrong
// position.
void TcxObjectValueType::LoadField(void*, rtl::TStream*) const {}
void TcxObjectValueType::VariantToField(void* AField, const Variant& V) const {
  // Overwrites the pointer without freeing the object that was there; ReleaseField is what frees
  // it. Two fields given the same address would each free the object.
  Put<rtl::TObject*>(AField, reinterpret_cast<rtl::TObject*>(intptr_t(V.AsInt64())));
}
void TcxObjectValueType::SaveField(void*, rtl::TStream*) const {}
rtl::Integer TcxObjectValueType::CompareData(void* AData1, void* AData2) const {
  // Orders by address, so 0 means the same object, not equal content. The order can change from
  // run to run. The data pointer is still the field here, hence the Get.
  return Order(reinterpret_cast<uintptr_t>(Get<rtl::TObject*>(AData1)),
               reinterpret_cast<uintptr_t>(Get<rtl::TObject*>(AData2)));
}
rtl::TVarType TcxObjectValueType::DataVarType() const { return rtl::varInt64; }

// ---------------------------------------------------------------------------
// The registry

void TcxValueTypeClassList::Register(TcxValueTypeClass AClass) {
  // Null and classes already listed are ignored, so registering twice is harmless and the list
  // keeps the order of first registration.
  if (AClass && std::find(FItems.begin(), FItems.end(), AClass) == FItems.end()) FItems.push_back(AClass);
}

void TcxValueTypeClassList::Unregister(TcxValueTypeClass AClass) {
  // std::remove only moves the remaining items forward, and erase then cuts the tail. A class that
  // is not listed changes nothing.
  FItems.erase(std::remove(FItems.begin(), FItems.end(), AClass), FItems.end());
}

namespace {
TcxValueTypeClassList* gValueTypeClassList = nullptr;

TcxValueTypeClass const* ValueTypesInOrder(size_t& count) {
  // Built once, on the first call, and shared by setup and teardown, so both work from the same
  // list. A new value type is added here.
  static const TcxValueTypeClass types[] = {
      cxValueTypeClass<TcxStringValueType>(),     cxValueTypeClass<TcxWideStringValueType>(),
      cxValueTypeClass<TcxSmallintValueType>(),   cxValueTypeClass<TcxIntegerValueType>(),
      cxValueTypeClass<TcxWordValueType>(),       cxValueTypeClass<TcxBooleanValueType>(),
      cxValueTypeClass<TcxFloatValueType>(),      cxValueTypeClass<TcxCurrencyValueType>(),
      cxValueTypeClass<TcxDateTimeValueType>(),   cxValueTypeClass<TcxLargeIntValueType>(),
      cxValueTypeClass<TcxFMTBcdValueType>(),     cxValueTypeClass<TcxSQLTimeStampValueType>(),
      cxValueTypeClass<TcxVariantValueType>(),    cxValueTypeClass<TcxObjectValueType>(),
  };
  count = std::size(types);
  return types;
}
}  // namespace

TcxValueTypeClassList* GetValueTypeClassList() {
  // Made on first use, so callers need no setup call to get a list, though it stays empty until
  // something registers. After FinalizecxDataStorage a further call makes a new empty one.
  if (!gValueTypeClassList) gValueTypeClassList = rtl::Create<TcxValueTypeClassList>();
  return gValueTypeClassList;
}

void InitializecxDataStorage() {
  size_t count;
  const TcxValueTypeClass* types = ValueTypesInOrder(count);
  // Registers in table order. A repeated call adds nothing, because Register skips classes it
  // already has.
  for (size_t i = 0; i < count; ++i) GetValueTypeClassList()->Register(types[i]);
}

void FinalizecxDataStorage() {
  size_t count;
  const TcxValueTypeClass* types = ValueTypesInOrder(count);
  // Walks the table backwards in pairs: with 14 entries i goes 14, 12 and so on to 2, removing
  // entries i - 1 and i - 2. The test for at least 2 also keeps the unsigned index from wrapping
  // below zero. The table needs an even count for its first entry to be reached.
  for (size_t i = count; i >= 2; i -= 2) {
    GetValueTypeClassList()->Unregister(types[i - 1]);
    GetValueTypeClassList()->Unregister(types[i - 2]);
  }
  // Comes last, because GetValueTypeClassList in the loop would create a new list if the old one
  // were already gone.
  rtl::FreeAndNil(gValueTypeClassList);
}

}  // namespace editors
