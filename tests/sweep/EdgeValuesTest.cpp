// Values at their edges: every value type of the editors' data store and
// every type of the runtime's variant, given the values at the edges of the
// numbers and of the calendar (a field also as its zeroed record, never
// written), and the runtime's date and time routines given the same
// numbers. A value is refused when it is stored, with the library's error,
// or it comes back as stored: read, displayed, streamed and saved; reading
// never raises. The sanitizer stage adds that no number is cast to an
// integer it overflows. What the sweep leaves out is in kLeftOut, each row
// with why.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/cxDataStorage.h"
#include "editors/cxVariants.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/Writer.h"
#include "tests/sweep/SweepValues.h"

namespace {

using namespace rtl;
using editors::TcxValueTypeClass;

// ------------------------------------------------------------------ values

struct TEdge {
  const char* Name;
  std::function<Variant()> Make;
};

TBcd Bcd(const std::string& text) {
  TBcd b;
  if (!TryStrToBcd(text, b)) ADD_FAILURE() << text;
  return b;
}

// The last millisecond of a day: 23:59:59.999.
constexpr double kLastMs = 86399999.0 / 86400000.0;

const std::vector<TEdge>& Edges() {
  const double nan = std::nan(""), inf = INFINITY;
  static const std::vector<TEdge> edges = {
      {"Null", [] { return Null(); }},
      {"Empty", [] { return Variant(); }},
      {"0", [] { return Variant(0); }},
      {"-1", [] { return Variant(-1); }},
      {"-0.0", [] { return Variant(-0.0); }},
      {"NaN", [=] { return Variant(nan); }},
      {"+inf", [=] { return Variant(inf); }},
      {"-inf", [=] { return Variant(-inf); }},
      {"1e300", [] { return Variant(1e300); }},
      {"-1e300", [] { return Variant(-1e300); }},
      {"Double max", [] { return Variant(DBL_MAX); }},
      {"Double lowest", [] { return Variant(-DBL_MAX); }},
      {"Double smallest", [] { return Variant(4.9406564584124654e-324); }},
      {"Single max", [] { return Variant(FLT_MAX); }},
      {"Single NaN", [] { return Variant(std::nanf("")); }},
      {"ShortInt min", [] { return Variant(int8_t(INT8_MIN)); }},
      {"Byte max", [] { return Variant(uint8_t(UINT8_MAX)); }},
      {"Smallint min", [] { return Variant(int16_t(INT16_MIN)); }},
      {"Smallint max", [] { return Variant(int16_t(INT16_MAX)); }},
      {"Word max", [] { return Variant(uint16_t(UINT16_MAX)); }},
      {"Integer min", [] { return Variant(int32_t(INT32_MIN)); }},
      {"Integer max", [] { return Variant(int32_t(INT32_MAX)); }},
      {"LongWord max", [] { return Variant(uint32_t(UINT32_MAX)); }},
      {"Int64 min", [] { return Variant(static_cast<long long>(INT64_MIN)); }},
      {"Int64 max", [] { return Variant(static_cast<long long>(INT64_MAX)); }},
      {"UInt64 max", [] { return Variant(static_cast<unsigned long long>(UINT64_MAX)); }},
      {"Currency min", [] { return VarFromCurrency(INT64_MIN); }},
      {"Currency max", [] { return VarFromCurrency(INT64_MAX); }},
      {"True", [] { return Variant(true); }},
      // Dates: the calendar's first and last milliseconds, days just outside
      // it and far outside, and numbers that are no date.
      {"Date 0001-01-01", [] { return VarFromDateTime(-693593.0); }},
      {"Date 0001-01-01 23:59:59.999", [] { return VarFromDateTime(-693593.0 - kLastMs); }},
      {"Date 9999-12-31 23:59:59.999", [] { return VarFromDateTime(2958465.0 + kLastMs); }},
      {"Date 0000-12-31", [] { return VarFromDateTime(-693594.0); }},
      {"Date -700000", [] { return VarFromDateTime(-700000.0); }},
      {"Date 10000-01-01", [] { return VarFromDateTime(2958466.0); }},
      {"Date rounding to 10000-01-01", [] { return VarFromDateTime(2958465.9999999999); }},
      {"Date 3000000", [] { return VarFromDateTime(3000000.0); }},
      {"Date 1e300", [] { return VarFromDateTime(1e300); }},
      {"Date -1e300", [] { return VarFromDateTime(-1e300); }},
      {"Date 1e19", [] { return VarFromDateTime(1e19); }},
      {"Date NaN", [=] { return VarFromDateTime(nan); }},
      {"Date +inf", [=] { return VarFromDateTime(inf); }},
      {"Date -inf", [=] { return VarFromDateTime(-inf); }},
      {"Stamp 0001-01-01", [] { return Variant(TSQLTimeStamp{1, 1, 1}); }},
      {"Stamp 9999-12-31 23:59:59.999", [] { return Variant(TSQLTimeStamp{9999, 12, 31, 23, 59, 59, 999}); }},
      {"BCD 64 nines", [] { return Variant(Bcd(std::string(64, '9'))); }},
      {"BCD -64 nines", [] { return Variant(Bcd("-" + std::string(64, '9'))); }},
      {"BCD 63 places", [] { return Variant(Bcd("0." + std::string(62, '0') + "1")); }},
      {"BCD zeroed", [] { return Variant(TBcd()); }},
      {"''", [] { return Variant(""); }},
      {"'1e300'", [] { return Variant("1e300"); }},
      {"'1/1/10000'", [] { return Variant("1/1/10000"); }},
      {"'12/31/9999 11:59:59 PM'", [] { return Variant("12/31/9999 11:59:59 PM"); }},
  };
  return edges;
}

// ------------------------------------------------------------------ left out

// A case the sweep leaves out: a type (a data store's caption, or "Variant
// " and a variant type's name; nullptr: every type), a value (its name,
// "(zeroed)" for a record never written; nullptr: every value), the check
// it leaves out, and why.
struct TLeftOut {
  const char* Type;
  const char* Value;
  const char* Check;
  const char* Why;
};

constexpr char kNonFiniteText[] =
    "the text form of object streams has no spelling for NaN and the infinities: converting a stream that holds "
    "one to text raises EReadError";

constexpr char kNaNOrder[] =
    "the editors' order of variants goes by the runtime's equality, under which NaN equals nothing, itself "
    "included: a held NaN compares above another (the float and date types count unordered as equal)";

const TLeftOut kLeftOut[] = {
    {"Object", nullptr, "stored",
     "an object field holds a reference to an object it owns and frees: only a live object may be stored, and "
     "objects are not streamed"},
    {nullptr, "Null", "accepts",
     "AcceptsValue answers True for Null whatever the type (a store keeps Null apart from its fields), where "
     "VariantToField of most types refuses it"},
    {"String", "(zeroed)", "saved",
     "a field without a holder reads as Null and saves as an empty string (the stream form has no Null), which "
     "loads as the empty string"},
    {"WideString", "(zeroed)", "saved",
     "a field without a holder reads as Null and saves as an empty string (the stream form has no Null), which "
     "loads as the empty string"},
    {"String", "(zeroed)", "stored again",
     "a field without a holder reads as Null, which a string field refuses as it refuses Null (see Null)"},
    {"WideString", "(zeroed)", "stored again",
     "a field without a holder reads as Null, which a string field refuses as it refuses Null (see Null)"},
    {"Variant", "(zeroed)", "compared",
     "a field without a holder reads as Null and saves as Null, which loads as a holder of Null: it reads the "
     "same, but no holder compares below any holder"},
    {"Variant", "NaN", "compared", kNaNOrder},
    {"Variant", "Single NaN", "compared", kNaNOrder},
    {"Variant", "Date NaN", "compared", kNaNOrder},
    {"Variant FMTBcd", nullptr, "written",
     "object streams have no tag for BCD: the framework's writer refuses it with EWriteError"},
    {"Variant SQLTimeStamp", nullptr, "written",
     "object streams have no tag for time stamps: the framework's writer refuses them with EWriteError"},
    {"Variant UInt64", "UInt64 max", "written",
     "object streams hold integers up to Int64: the framework's writer refuses a larger unsigned one with "
     "EWriteError"},
    {"Variant UInt64", "Date 1e19", "written",
     "object streams hold integers up to Int64: the framework's writer refuses a larger unsigned one with "
     "EWriteError"},
    {nullptr, "NaN", "text", kNonFiniteText},
    {nullptr, "+inf", "text", kNonFiniteText},
    {nullptr, "-inf", "text", kNonFiniteText},
    {nullptr, "Single NaN", "text", kNonFiniteText},
    {nullptr, "Date NaN", "text", kNonFiniteText},
    {nullptr, "Date +inf", "text", kNonFiniteText},
    {nullptr, "Date -inf", "text", kNonFiniteText},
};

bool LeftOut(const std::string& Type, const std::string& Value, const std::string& Check) {
  for (const TLeftOut& row : kLeftOut)
    if ((!row.Type || Type == row.Type) && (!row.Value || Value == row.Value) && Check == row.Check) return true;
  return false;
}

// ------------------------------------------------------------------ checks

bool IsNaN(const Variant& V) {
  const TVarType t = V.VarType();
  return (t == varSingle || t == varDouble || t == varDate) && std::isnan(V.AsDouble());
}

// The same value: NaN as NaN, Null and Empty only as themselves, any other
// by the editors' order (across types: a stamp as its date, a number as the
// text that reads as it).
bool Same(const Variant& A, const Variant& B) {
  if (A.IsNull() || B.IsNull()) return A.IsNull() && B.IsNull();
  if (A.IsEmpty() || B.IsEmpty()) return A.IsEmpty() && B.IsEmpty();
  if (IsNaN(A) || IsNaN(B)) return IsNaN(A) && IsNaN(B);
  return editors::CompareVariantValues(A, B) == 0;
}

std::string Described(const Variant& V) {
  std::string text = VarTypeAsText(V.VarType());
  try {
    if (!V.IsNull() && !V.IsEmpty()) text += " " + V.AsString();
  } catch (const Exception& e) {
    text += std::string(" (raised ") + e.ClassName() + ")";
  }
  return text;
}

// A date-time as days since 1899-12-30 on one line: before that day the
// fraction counts forward from midnight (-1.25 is 0.75 days before).
long double Linear(double D) {
  if (D >= 0 || !std::isfinite(D)) return D;
  const double day = std::trunc(D);
  return static_cast<long double>(day) + std::fabs(D - day);
}

// Whether Text shows V as it is: no text for no value; a string as itself;
// a Boolean as True or False; a date of the calendar as a date that reads
// back within the second shown; any other number (a date outside the
// calendar too) as a number that the C library reads back to 14 digits.
std::string DisplayFault(const Variant& V, const std::string& Text) {
  const std::string shown = "shows '" + Text + "' for " + Described(V);
  const TVarType t = V.VarType();
  if (V.IsNull() || V.IsEmpty()) return Text.empty() ? "" : shown;
  if (t == varString || t == varOleStr) return Text == V.AsString() ? "" : shown;
  if (t == varBoolean) return Text == (V.AsBoolean() ? "True" : "False") ? "" : shown;
  const double d = V.AsDouble();
  if ((t == varDate || t == varSQLTimeStamp) && IsCalendarDate(d)) {
    try {
      const TDateTime back = Variant(Text).AsDateTime();
      return std::fabs(Linear(back) - Linear(d)) < 1.0L / SecsPerDay ? "" : shown + ", another date";
    } catch (const EVariantError&) {
      return shown + ", no date";
    }
  }
  char* end = nullptr;
  const long double number = std::strtold(Text.c_str(), &end);
  if (Text.empty() || end != Text.c_str() + Text.size()) return shown + ", no number";
  if (std::isnan(d)) return std::isnan(number) ? "" : shown;
  if (std::isinf(d) || d == 0) return number == d ? "" : shown;
  return std::fabs(number - d) <= std::fabs(d) * 1e-14L ? "" : shown;
}

template <class F>
std::string Raised(F&& Call) {
  try {
    Call();
    return "";
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + " \"" + e.Message + "\"";
  } catch (const std::exception& e) {
    return std::string("C++ ") + e.what();
  }
}

// A stream over bytes that frees itself.
struct TBytes {
  TStringStream* S;
  explicit TBytes(const std::string& Bytes = std::string()) : S(Create<TStringStream>(Bytes)) {}
  ~TBytes() { S->Free(); }
  TBytes(const TBytes&) = delete;
  TBytes& operator=(const TBytes&) = delete;
};

// The editors' tagged stream form, there and back.
Variant Streamed(const Variant& V) {
  TBytes out;
  editors::WriteVariantToStream(out.S, V);
  TBytes in(out.S->DataString());
  return editors::ReadVariantFromStream(in.S);
}

// The framework's object stream: a property of an object holding V, its
// bytes, and the same after the text form and back.
std::string ObjectBytes(const Variant& V) {
  TBytes out;
  {
    std::unique_ptr<TWriter, void (*)(TWriter*)> w(Create<TWriter>(out.S, 4096), [](TWriter* p) { p->Free(); });
    w->WriteSignature();
    w->WriteStr("TEdge");
    w->WriteStr("Edge");
    w->WritePropName("Value");
    w->WriteVariant(V);
    w->WriteListEnd();
    w->WriteListEnd();
  }
  return out.S->DataString();
}

Variant ReadObjectValue(const std::string& Bytes) {
  TBytes in(Bytes);
  std::unique_ptr<TReader, void (*)(TReader*)> r(Create<TReader>(in.S, 4096), [](TReader* p) { p->Free(); });
  r->ReadSignature();
  r->ReadStr();
  r->ReadStr();
  r->ReadStr();
  return r->ReadVariant();
}

// ------------------------------------------------------------------ the runtime's variant

const TVarType kVariantTypes[] = {varSmallint, varInteger, varSingle, varDouble,  varCurrency, varDate,
                                  varBoolean,  varShortInt, varByte,  varWord,    varLongWord, varInt64,
                                  varUInt64,   varString,  varOleStr, varFMTBcd,  varSQLTimeStamp};

// A variant of type Type that holds what it was given: it converts to its
// own type unchanged; to every other type or is refused with a variant
// error, into a value that shows; it shows as it is; it goes through the
// editors' stream form and the framework's object streams, binary and
// text, and comes back the same.
void ReadsAsStored(const Variant& R, const std::string& Type, const std::string& Value) {
  const std::string label = Type + " of " + Value + " (" + Described(R) + ")";
  std::string fault = Raised([&] { EXPECT_TRUE(Same(VarAsType(R, R.VarType()), R)) << label; });
  EXPECT_EQ(fault, "") << label << ": converting to its own type";
  std::string text;
  fault = Raised([&] { text = VarToStr(R); });
  EXPECT_EQ(fault, "") << label << ": showing it";
  if (fault.empty()) {
    EXPECT_EQ(DisplayFault(R, text), "") << label;
  }
  for (TVarType other : kVariantTypes) {
    try {
      const Variant o = VarAsType(R, other);
      fault = Raised([&] { VarToStr(o); });
      EXPECT_EQ(fault, "") << label << ": showing it as " << VarTypeAsText(other);
    } catch (const Exception& e) {
      EXPECT_NE(dynamic_cast<const EVariantError*>(&e), nullptr)
          << label << ": converting to " << VarTypeAsText(other) << " raised " << e.ClassName() << " \""
          << e.Message << "\"";
    }
  }
  fault = Raised([&] {
    const Variant back = Streamed(R);
    EXPECT_TRUE(Same(back, R)) << label << ": streamed back as " << Described(back);
  });
  EXPECT_EQ(fault, "") << label << ": streaming";
  if (LeftOut(Type, Value, "written")) return;
  std::string bytes;
  fault = Raised([&] {
    bytes = ObjectBytes(R);
    const Variant back = ReadObjectValue(bytes);
    EXPECT_TRUE(Same(back, R)) << label << ": written and read back as " << Described(back);
  });
  EXPECT_EQ(fault, "") << label << ": writing an object stream";
  if (!fault.empty() || LeftOut(Type, Value, "text")) return;
  fault = Raised([&] {
    const Variant back = ReadObjectValue(ObjectTextToBinary(ObjectBinaryToText(bytes)));
    EXPECT_TRUE(Same(back, R)) << label << ": through the text form and back as " << Described(back);
  });
  EXPECT_EQ(fault, "") << label << ": through the text form";
}

class VariantAtItsEdges : public testing::TestWithParam<TVarType> {};

TEST_P(VariantAtItsEdges, RefusedWhenStoredOrReadAsStored) {
  const TVarType type = GetParam();
  const std::string name = "Variant " + VarTypeAsText(type);
  for (const TEdge& e : Edges()) {
    const Variant v = e.Make();
    Variant r;
    try {
      r = VarAsType(v, type);
    } catch (const Exception& x) {
      EXPECT_TRUE(sweep::SoundRefusal(sweep::TLibrary::Framework, x))
          << name << " of " << e.Name << ": refused with " << x.ClassName() << " \"" << x.Message << "\"";
      continue;
    }
    EXPECT_EQ(r.VarType(), type) << e.Name;
    ReadsAsStored(r, name, e.Name);
  }
}

INSTANTIATE_TEST_SUITE_P(values, VariantAtItsEdges, testing::ValuesIn(kVariantTypes),
                         [](const testing::TestParamInfo<TVarType>& Info) { return VarTypeAsText(Info.param); });

// Each edge value itself, as made, holds what it was given.
TEST(VariantAtItsEdges, EveryEdgeValueAsMade) {
  for (const TEdge& e : Edges()) {
    const Variant v = e.Make();
    ReadsAsStored(v, "Variant " + VarTypeAsText(v.VarType()), e.Name);
  }
}

// A stamp that is no date and time, the zeroed one first, is refused when
// it is made into a variant, with the encoding's error.
TEST(VariantAtItsEdges, StampsThatAreNoDateAreRefused) {
  const TSQLTimeStamp stamps[] = {{0, 0, 0}, {0, 1, 1}, {10000, 1, 1}, {-1, 1, 1}, {2024, 2, 30}, {2024, 1, 1, 24},
                                  {2024, 1, 1, 0, 0, 0, 1000}};
  for (const TSQLTimeStamp& s : stamps)
    EXPECT_THROW(Variant{s}, EConvertError) << s.Year << "-" << s.Month << "-" << s.Day << " " << s.Hour << " "
                                            << s.Fractions;
}

// ------------------------------------------------------------------ the data store

// A field of a value type in a buffer of its size, zeroed, released at the
// end.
struct TField {
  TcxValueTypeClass Type;
  std::vector<Byte> Bytes;
  explicit TField(TcxValueTypeClass AType) : Type(AType), Bytes(size_t(AType->FieldSize()), 0) {}
  ~TField() { Type->ReleaseField(Ptr()); }
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  void* Ptr() { return Bytes.data(); }
};

std::string Saved(TField& F) {
  TBytes s;
  F.Type->SaveField(F.Ptr(), s.S);
  return s.S->DataString();
}

// The reads of a field: as a variant, shown, saved and loaded into a fresh
// field, streamed and stored into a fresh field. None raises, and each
// gives the value the field holds.
void FieldReadsAsStored(TField& F, const std::string& Value) {
  const TcxValueTypeClass type = F.Type;
  const std::string label = type->TypeCaption() + " field of " + Value;
  Variant r;
  std::string fault = Raised([&] { r = type->FieldValue(F.Ptr()); });
  ASSERT_EQ(fault, "") << label << ": reading it";
  std::string text;
  fault = Raised([&] { text = type->DisplayText(F.Ptr()); });
  EXPECT_EQ(fault, "") << label << ": showing it";
  if (fault.empty()) {
    EXPECT_EQ(DisplayFault(r, text), "") << label;
  }
  if (!LeftOut(type->TypeCaption(), Value, "saved")) {
    fault = Raised([&] {
      const std::string bytes = Saved(F);
      TField loaded(type);
      TBytes in(bytes);
      type->LoadField(loaded.Ptr(), in.S);
      EXPECT_EQ(in.S->Position(), in.S->Size()) << label << ": loading what was saved";
      if (!LeftOut(type->TypeCaption(), Value, "compared")) {
        EXPECT_EQ(type->CompareFields(F.Ptr(), loaded.Ptr()), 0) << label << ": saved and loaded";
      }
      EXPECT_TRUE(Same(type->FieldValue(loaded.Ptr()), r))
          << label << ": saved and loaded as " << Described(type->FieldValue(loaded.Ptr()));
      EXPECT_EQ(Saved(loaded), bytes) << label << ": saved again";
    });
    EXPECT_EQ(fault, "") << label << ": saving and loading";
  }
  fault = Raised([&] {
    const Variant back = Streamed(r);
    EXPECT_TRUE(Same(back, r)) << label << ": streamed back as " << Described(back);
    if (LeftOut(type->TypeCaption(), Value, "stored again")) return;
    TField again(type);
    type->VariantToField(again.Ptr(), back);
    EXPECT_TRUE(Same(type->FieldValue(again.Ptr()), r)) << label << ": stored again from its stream";
  });
  EXPECT_EQ(fault, "") << label << ": streaming and storing again";
}

const char* const kStoreTypes[] = {"String",   "WideString", "Smallint", "Integer",      "Word",
                                   "Boolean",  "Float",      "Currency", "DateTime",     "LargeInt",
                                   "FMTBcd",   "SQLTimeStamp", "Variant", "Object"};

TcxValueTypeClass StoreType(const std::string& Caption) {
  editors::TcxValueTypeClassList* list = editors::GetValueTypeClassList();
  for (Integer i = 0; i < list->Count(); ++i)
    if (list->Items(i)->TypeCaption() == Caption) return list->Items(i);
  return nullptr;
}

// The sweep goes over every registered type.
TEST(StoreAtItsEdges, EveryRegisteredTypeIsSwept) {
  editors::TcxValueTypeClassList* list = editors::GetValueTypeClassList();
  ASSERT_EQ(list->Count(), Integer(std::size(kStoreTypes)));
  for (Integer i = 0; i < list->Count(); ++i)
    EXPECT_EQ(list->Items(i)->TypeCaption(), kStoreTypes[i]);
}

class StoreAtItsEdges : public testing::TestWithParam<const char*> {};

TEST_P(StoreAtItsEdges, RefusedWhenStoredOrReadAsStored) {
  const std::string caption = GetParam();
  const TcxValueTypeClass type = StoreType(caption);
  ASSERT_NE(type, nullptr) << caption;
  {
    TField zeroed(type);
    FieldReadsAsStored(zeroed, "(zeroed)");
  }
  for (const TEdge& e : Edges()) {
    if (LeftOut(caption, e.Name, "stored")) continue;
    const Variant v = e.Make();
    TField f(type);
    const std::vector<Byte> before = f.Bytes;
    Variant accepted = v;
    bool accepts = false;
    const std::string acceptsFault = Raised([&] { accepts = type->AcceptsValue(accepted); });
    EXPECT_EQ(acceptsFault, "") << caption << " AcceptsValue of " << e.Name;
    try {
      type->VariantToField(f.Ptr(), v);
    } catch (const Exception& x) {
      EXPECT_TRUE(sweep::SoundRefusal(sweep::TLibrary::Editors, x))
          << caption << " field of " << e.Name << ": refused with " << x.ClassName() << " \"" << x.Message << "\"";
      EXPECT_EQ(f.Bytes, before) << caption << " field of " << e.Name << ": changed by a refused value";
      if (!LeftOut(caption, e.Name, "accepts")) {
        EXPECT_FALSE(accepts) << caption << ": AcceptsValue of " << e.Name << " answers True, and storing it raises "
                              << x.ClassName();
      }
      continue;
    }
    // What AcceptsValue makes of the value is what the field holds.
    if (!LeftOut(caption, e.Name, "accepts")) {
      EXPECT_TRUE(accepts) << caption << ": AcceptsValue of " << e.Name << " answers False, and storing it works";
      if (accepts) {
        EXPECT_TRUE(Same(accepted, type->FieldValue(f.Ptr())))
            << caption << " field of " << e.Name << ": accepted as " << Described(accepted) << ", stored as "
            << Described(type->FieldValue(f.Ptr()));
      }
    }
    FieldReadsAsStored(f, e.Name);
  }
}

INSTANTIATE_TEST_SUITE_P(values, StoreAtItsEdges, testing::ValuesIn(kStoreTypes),
                         [](const testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

// ------------------------------------------------------------------ dates and times

// The runtime's date and time routines, given every number of the edges
// and the days around the calendar's ends: a date of the calendar decodes
// into parts that encode back to it; any other decodes as no date, shows
// as its number, and has no stamp; no routine raises where it cannot
// refuse, and none overflows.
TEST(DateTimeAtItsEdges, DecodedShownAndConverted) {
  std::vector<std::pair<std::string, double>> numbers;
  for (const TEdge& e : Edges()) {
    const Variant v = e.Make();
    try {
      numbers.emplace_back(e.Name, v.AsDouble());
    } catch (const EVariantError&) {
    }
  }
  for (double d : {-693593.5, -693594.0 + 1e-9, 2958465.5, 2958466.0 - 1e-9, -1.25, 0.0, 9.3e18, -9.3e18, 1e15,
                   -1e15, 9.9e14, 3e10})
    numbers.emplace_back(sweep::FloatText(d), d);
  for (const auto& number : numbers) {
    const std::string& name = number.first;
    const double d = number.second;
    const std::string label = name + " (" + sweep::FloatText(d) + ")";
    Word y, m, day, dow, h, n, s, ms;
    DecodeDateFully(d, y, m, day, dow);
    DecodeTime(d, h, n, s, ms);
    EXPECT_EQ(IsCalendarDate(d), y != 0) << label;
    EXPECT_EQ(DayOfWeek(d), dow) << label;
    std::string text;
    const std::string fault = Raised([&] { text = DateTimeToStr(d); });
    ASSERT_EQ(fault, "") << label;
    TSQLTimeStamp stamp;
    if (y != 0) {
      // Within the calendar: the parts encode back to the value.
      TDateTime date, time;
      ASSERT_TRUE(TryEncodeDate(y, m, day, date)) << label;
      ASSERT_TRUE(TryEncodeTime(h, n, s, ms, time)) << label;
      EXPECT_LE(std::fabs(Linear(date < 0 ? date - time : date + time) - Linear(d)),
                0.5L / MSecsPerDay + std::fabs(d) * 1e-15L)
          << label;
      EXPECT_TRUE(dow >= 1 && dow <= 7) << label;
      EXPECT_EQ(DisplayFault(VarFromDateTime(d), text), "") << label;
      EXPECT_EQ(Raised([&] { stamp = DateTimeToSQLTimeStamp(d); }), "") << label;
      EXPECT_LE(std::fabs(Linear(SQLTimeStampToDateTime(stamp)) - Linear(d)), 0.5L / MSecsPerDay + std::fabs(d) * 1e-15L)
          << label;
    } else {
      // Outside: no day and no time of one, the number shown, and only
      // values no calendar day rounds to.
      EXPECT_TRUE(std::isnan(d) || d <= -693594.0 + 0.5 / MSecsPerDay || d >= 2958466.0 - 0.5 / MSecsPerDay)
          << label;
      EXPECT_EQ(m + day + dow, 0) << label;
      EXPECT_EQ(DisplayFault(Variant(d), text), "") << label << ": shown as '" << text << "'";
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz dddd mmmm", d), text) << label;
      EXPECT_THROW(DateTimeToSQLTimeStamp(d), EConvertError) << label;
    }
    EXPECT_TRUE(h < 24 && n < 60 && s < 60 && ms < 1000) << label;
    // File dates: none, or one that reads back to the even second.
    const Integer fileDate = DateTimeToFileDate(d);
    if (fileDate != -1) {
      EXPECT_LE(std::fabs(FileDateToDateTime(fileDate) - d), 2.0 / SecsPerDay) << label;
    }
    // Seconds since 1970, against the long double the C library rounds.
    const long double seconds = (static_cast<long double>(d) - UnixDateDelta) * SecsPerDay;
    const Int64 unix = DateTimeToUnix(d);
    if (std::isnan(d))
      EXPECT_EQ(unix, 0) << label;
    else if (seconds >= 9223372036854775807.0L)
      EXPECT_EQ(unix, INT64_MAX) << label;
    else if (seconds <= -9223372036854775808.0L)
      EXPECT_EQ(unix, INT64_MIN) << label;
    else
      EXPECT_LE(std::fabs(static_cast<long double>(unix) - seconds), 0.5L + std::fabs(seconds) * 1e-15L) << label;
  }
  for (Int64 t : {INT64_MIN, INT64_MAX, Int64(0), Int64(-1)})
    EXPECT_TRUE(std::isfinite(UnixToDateTime(t))) << t;
}

}  // namespace
