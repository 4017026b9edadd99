/*
 * Checks the value types that store variants in raw memory fields: how they are registered,
 * written, streamed, compared, displayed and released. Typically a test makes a zeroed buffer of
 * the type's size, writes a variant into it with VariantToField, then reads it back, compares it
 * or passes it through a string stream. Types are reached by class or by caption, the latter
 * through a shared registry that the lookup initializes and finalizes itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editors/cxDataStorage.h"
#include "editors/cxVariants.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

using namespace editors;
using namespace rtl;

namespace {

// A field of a value type in a buffer of its size, released at the end.
struct Field {
  TcxValueTypeClass Type;
  std::vector<Byte> Bytes;
  // Zeroed bytes are the state of a field never written: no holder in the pointer-sized types,
  // Null in a time stamp. Stray bytes would be taken for a holder's address when the field is
  // compared or released.
  explicit Field(TcxValueTypeClass type) : Type(type), Bytes(size_t(type->FieldSize()), 0) {}
  ~Field() { Type->ReleaseField(Ptr()); }
  void* Ptr() { return Bytes.data(); }
};

std::string Saved(Field& f) {
  TStringStream* s = Create<TStringStream>();
  f.Type->SaveField(f.Ptr(), s);
  std::string bytes = s->DataString();
  s->Free();
  return bytes;
}

void Load(Field& f, const std::string& bytes) {
  TStringStream* s = Create<TStringStream>(bytes);
  f.Type->LoadField(f.Ptr(), s);
  EXPECT_EQ(s->Position(), s->Size());
  s->Free();
}

// Looks a type up by caption in a registry made for this call and returns null if none matches,
// which the callers assert on. The result is used after the registry is finalized, so the value
// type classes must outlive the list that names them.
TcxValueTypeClass TypeNamed(const std::string& caption) {
  InitializecxDataStorage();
  TcxValueTypeClass found = nullptr;
  for (Integer i = 0; i < GetValueTypeClassList()->Count(); ++i)
    if (GetValueTypeClassList()->Items(i)->TypeCaption() == caption) found = GetValueTypeClassList()->Items(i);
  FinalizecxDataStorage();
  return found;
}

TEST(cxDataStorage, RegistryListsTheFourteenTypesInOrder) {
  InitializecxDataStorage();
  TcxValueTypeClassList* list = GetValueTypeClassList();
  std::string captions;
  for (Integer i = 0; i < list->Count(); ++i) captions += list->Items(i)->TypeCaption() + " ";
  EXPECT_EQ(captions,
            "String WideString Smallint Integer Word Boolean Float Currency DateTime LargeInt FMTBcd SQLTimeStamp "
            "Variant Object ");
  // The type is already listed, so registering it again must add nothing; the single Unregister
  // below then takes the count from 14 to 13.
  list->Register(cxValueTypeClass<TcxIntegerValueType>());
  EXPECT_EQ(list->Count(), 14);
  list->Unregister(cxValueTypeClass<TcxIntegerValueType>());
  EXPECT_EQ(list->Count(), 13);
  FinalizecxDataStorage();
  // Made again on first use after the finalization.
  EXPECT_EQ(GetValueTypeClassList()->Count(), 0);
  // The Count call above has made a new, empty list, which needs its own finalization.
  FinalizecxDataStorage();
}

// Every type: a value goes into a field, is saved, loaded into a fresh
// field and saved again to the same bytes; the two fields compare equal.
TEST(cxDataStorage, EveryTypeRoundTripsByteForByte) {
  TBcd bcd;
  ASSERT_TRUE(TryStrToBcd("-1234567890.0123456789", bcd));
  TSQLTimeStamp stamp;
  stamp.Year = 2024;
  stamp.Month = 2;
  stamp.Day = 29;
  stamp.Hour = 13;
  stamp.Minute = 5;
  stamp.Second = 3;
  stamp.Fractions = 250;
  struct Case {
    const char* caption;
    Variant value;
    // The text sizes are a four-byte length plus the characters: four single bytes in the first
    // case, two characters of two bytes in the wide one. Float takes ten bytes though its value is
    // given as a double.
    size_t streamSize;  // 0: not checked
  } cases[] = {
      {"String", Variant("caf\xe9"), 4 + 4},
      {"WideString", Variant(u"\u4e2d\u6587"), 4 + 4},
      {"Smallint", Variant(int16_t(-300)), 2},
      {"Integer", Variant(INT32_MIN), 4},
      {"Word", Variant(uint16_t(65535)), 2},
      {"Boolean", Variant(true), 1},
      {"Float", Variant(-0.1), 10},
      {"Currency", VarFromCurrency(-922337203685477580), 8},
      {"DateTime", VarFromDateTime(45351.25), 8},
      {"LargeInt", Variant(INT64_MIN), 8},
      {"FMTBcd", Variant(bcd), 0},
      {"SQLTimeStamp", Variant(stamp), 9},
      {"Variant", VarArrayOf({1, "two", VarArrayOf({3.5})}), 0},
  };
  for (const Case& c : cases) {
    const TcxValueTypeClass type = TypeNamed(c.caption);
    ASSERT_NE(type, nullptr) << c.caption;
    Field a(type), b(type);
    type->VariantToField(a.Ptr(), c.value);
    const std::string bytes = Saved(a);
    if (c.streamSize) {
      EXPECT_EQ(bytes.size(), c.streamSize) << c.caption;
    }
    Load(b, bytes);
    EXPECT_EQ(Saved(b), bytes) << c.caption;
    EXPECT_EQ(type->CompareFields(a.Ptr(), b.Ptr()), 0) << c.caption;
    // The original value is the reference here. The two checks above compare the fields only with
    // each other, so they would also pass if storing had already changed the value.
    EXPECT_EQ(CompareVariantValues(type->FieldValue(b.Ptr()), c.value), 0) << c.caption;
  }
}

TEST(cxDataStorage, CaptionsAcceptedValuesAndOrder) {
  EXPECT_EQ(cxValueTypeClass<TcxSQLTimeStampValueType>()->TypeCaption(), "SQLTimeStamp");
  EXPECT_EQ(cxValueTypeClass<TcxFMTBcdValueType>()->TypeCaption(), "FMTBcd");
  EXPECT_EQ(cxValueTypeClass<TcxStringValueType>()->TypeCaption(), "String");

  const TcxValueTypeClass integer = cxValueTypeClass<TcxIntegerValueType>();
  // AcceptsValue converts its argument in place: the text "12" comes back as the integer 12, which
  // is why a variable is passed and its type is checked afterwards.
  Variant v("12");
  EXPECT_TRUE(integer->AcceptsValue(v));
  EXPECT_EQ(v.VarType(), varInteger);
  EXPECT_EQ(v.AsInteger(), 12);
  v = "abc";
  EXPECT_FALSE(integer->AcceptsValue(v));
  v = Null();
  EXPECT_TRUE(integer->AcceptsValue(v));
  v = "anything";
  EXPECT_TRUE(cxValueTypeClass<TcxVariantValueType>()->AcceptsValue(v));
  EXPECT_TRUE(cxValueTypeClass<TcxStringValueType>()->IsStringType());
  EXPECT_TRUE(cxValueTypeClass<TcxWideStringValueType>()->IsStringType());
  EXPECT_FALSE(integer->IsStringType());

  Field lo(integer), hi(integer);
  // The extremes catch an order made by subtracting: in 32 bits INT32_MIN - INT32_MAX wraps to 1,
  // which would put the lowest value above the highest.
  integer->VariantToField(lo.Ptr(), Variant(INT32_MIN));
  integer->VariantToField(hi.Ptr(), Variant(INT32_MAX));
  EXPECT_LT(integer->CompareFields(lo.Ptr(), hi.Ptr()), 0);
  EXPECT_GT(integer->CompareFields(hi.Ptr(), lo.Ptr()), 0);

  const TcxValueTypeClass flt = cxValueTypeClass<TcxFloatValueType>();
  Field notANumber(flt), one(flt);
  flt->VariantToField(notANumber.Ptr(), Variant(std::nan("")));
  flt->VariantToField(one.Ptr(), Variant(1.0));
  EXPECT_EQ(flt->CompareFields(notANumber.Ptr(), one.Ptr()), 0);  // unordered counts as equal

  const TcxValueTypeClass stamp = cxValueTypeClass<TcxSQLTimeStampValueType>();
  Field s1(stamp), s2(stamp);
  // Both values fall on day 45351; the fractions .5 and .75 are 12:00 and 18:00. The result is the
  // plain difference of the hours, -6, and not just a sign.
  stamp->VariantToField(s1.Ptr(), VarFromDateTime(45351.5));
  stamp->VariantToField(s2.Ptr(), VarFromDateTime(45351.75));
  EXPECT_EQ(stamp->CompareFields(s1.Ptr(), s2.Ptr()), 12 - 18);  // the hours differ first

  EXPECT_THROW(cxValueTypeClass<TcxSmallintValueType>()->VariantToField(lo.Ptr(), Variant(70000)),
               EVariantOverflowError);
}

// A time stamp field never written holds no value: it reads as Null, shows
// nothing and saves as Null, which loads back into zeros. A date outside
// the calendar has no stamp: it is refused when stored, and AcceptsValue
// says so; one inside goes in and out unchanged.
TEST(cxDataStorage, TimeStampsHoldDatesOfTheCalendar) {
  const TcxValueTypeClass stamp = cxValueTypeClass<TcxSQLTimeStampValueType>();
  Field zeroed(stamp), loaded(stamp);
  EXPECT_TRUE(stamp->FieldValue(zeroed.Ptr()).IsNull());
  EXPECT_EQ(stamp->DisplayText(zeroed.Ptr()), "");
  const std::string bytes = Saved(zeroed);
  EXPECT_EQ(bytes, std::string(1, '\0'));  // the tag of Null
  // Filling the buffer with a non-zero byte proves that loading Null writes zeros over the whole
  // field; in a fresh buffer a loader that did nothing would pass too.
  loaded.Bytes.assign(loaded.Bytes.size(), 0xAB);
  Load(loaded, bytes);
  EXPECT_EQ(loaded.Bytes, zeroed.Bytes);

  // Day 0 of a date-time value is 12/30/1899, which puts 1/1/0001 at -693593 and 12/31/9999 at
  // 2958465. The list holds the first day outside on either side, values far beyond, NaN and
  // infinity, some as dates and some as plain doubles.
  for (const Variant& v : {VarFromDateTime(-700000.0), VarFromDateTime(-693594.0), VarFromDateTime(2958466.0),
                           Variant(3000000.0), Variant(1e300), Variant(-1e300), Variant(std::nan("")),
                           Variant(INFINITY)}) {
    Field f(stamp);
    EXPECT_THROW(stamp->VariantToField(f.Ptr(), v), EVariantOverflowError) << v.AsDouble();
    // A refused value must leave the field as it was, still all zeros, so that it keeps reading as
    // Null.
    EXPECT_EQ(f.Bytes, zeroed.Bytes);
    Variant accepted = v;
    EXPECT_FALSE(stamp->AcceptsValue(accepted)) << v.AsDouble();
  }
  for (double d : {-693593.0, 2958465.0 + 86399999.0 / 86400000}) {
    Field f(stamp), back(stamp);
    stamp->VariantToField(f.Ptr(), VarFromDateTime(d));
    // A tolerance of 1e-9 days is about 0.09 milliseconds: wide enough for the rounding of a
    // double near 2958465, whose steps are about 4.7e-10, yet too narrow to hide a lost
    // millisecond.
    EXPECT_NEAR(stamp->FieldValue(f.Ptr()).AsDateTime(), d, 1e-9);
    Load(back, Saved(f));
    EXPECT_EQ(back.Bytes, f.Bytes);
  }
}

// Every comparable type orders a lower value below a higher one both ways
// round and a value equal to itself; a time stamp by its first differing
// part. A data pointer resolved from a holder field reads back the value.
TEST(cxDataStorage, EveryTypeOrdersTwoValuesBothWays) {
  const auto at = [](SmallInt y, Word mo, Word d, Word h, Word mi, Word s, LongWord f) {
    TSQLTimeStamp t;
    t.Year = y, t.Month = mo, t.Day = d, t.Hour = h, t.Minute = mi, t.Second = s, t.Fractions = f;
    return Variant(t);
  };
  // In the time stamp pairs the parts after the deciding one are equal or run the other way, as in
  // 2023-12-31 23:59:59.999 against 2024-01-01 00:00:00.000, so an order that weighs a later part
  // first fails.
  const struct {
    const char* caption;
    Variant lo, hi;
  } cases[] = {
      {"String", Variant("abc"), Variant("abd")},
      {"WideString", Variant(u"\u00e9a"), Variant(u"\u00e9b")},
      {"Smallint", Variant(int16_t(-2)), Variant(int16_t(3))},
      {"Integer", Variant(-7), Variant(7)},
      {"Word", Variant(uint16_t(1)), Variant(uint16_t(65535))},
      {"Float", Variant(-0.5), Variant(0.25)},
      {"Currency", VarFromCurrency(-1), VarFromCurrency(1)},
      {"DateTime", VarFromDateTime(1.5), VarFromDateTime(2.5)},
      {"LargeInt", Variant(INT64_MIN), Variant(INT64_MAX)},
      {"SQLTimeStamp", at(2023, 12, 31, 23, 59, 59, 999), at(2024, 1, 1, 0, 0, 0, 0)},
      {"SQLTimeStamp", at(2024, 1, 31, 0, 0, 0, 0), at(2024, 2, 1, 0, 0, 0, 0)},
      {"SQLTimeStamp", at(2024, 2, 1, 9, 0, 0, 0), at(2024, 2, 2, 8, 0, 0, 0)},
      {"SQLTimeStamp", at(2024, 2, 1, 9, 1, 59, 0), at(2024, 2, 1, 9, 2, 0, 0)},
      {"SQLTimeStamp", at(2024, 2, 1, 9, 1, 1, 999), at(2024, 2, 1, 9, 1, 2, 0)},
      {"SQLTimeStamp", at(2024, 2, 1, 9, 1, 1, 1), at(2024, 2, 1, 9, 1, 1, 2)},
      {"Variant", Variant(1), Variant("2")},
  };
  for (const auto& c : cases) {
    const TcxValueTypeClass type = TypeNamed(c.caption);
    ASSERT_NE(type, nullptr) << c.caption;
    Field lo(type), hi(type), same(type);
    type->VariantToField(lo.Ptr(), c.lo);
    type->VariantToField(hi.Ptr(), c.hi);
    type->VariantToField(same.Ptr(), c.lo);
    EXPECT_LT(type->CompareFields(lo.Ptr(), hi.Ptr()), 0) << c.caption << " " << c.hi.AsString();
    EXPECT_GT(type->CompareFields(hi.Ptr(), lo.Ptr()), 0) << c.caption << " " << c.hi.AsString();
    EXPECT_EQ(type->CompareFields(lo.Ptr(), same.Ptr()), 0) << c.caption;
  }
  for (TcxValueTypeClass t : {cxValueTypeClass<TcxStringValueType>(), cxValueTypeClass<TcxVariantValueType>()}) {
    Field f(t);
    t->VariantToField(f.Ptr(), Variant("held"));
    // The field holds a pointer to its holder and not the value itself, so data starts at the
    // field and has to be resolved before DataToVariant can read it.
    void* data = f.Ptr();
    t->ResolveDataPointer(data);
    Variant v;
    t->DataToVariant(data, v);
    EXPECT_EQ(v.AsString(), "held") << t->TypeCaption();
  }
  EXPECT_EQ(cxValueTypeClass<TcxObjectValueType>()->DataVarType(), varInt64);
}

TEST(cxDataStorage, HolderFieldsArePointerSizedAndStartEmpty) {
  for (TcxValueTypeClass t : {cxValueTypeClass<TcxStringValueType>(), cxValueTypeClass<TcxWideStringValueType>(),
                              cxValueTypeClass<TcxVariantValueType>(), cxValueTypeClass<TcxObjectValueType>()})
    EXPECT_EQ(t->FieldSize(), Integer(sizeof(void*))) << t->TypeCaption();

  const TcxValueTypeClass str = cxValueTypeClass<TcxStringValueType>();
  // none1 and none2 have no holder, while empty gets one with a text of no length. The checks
  // below keep the two states apart: the first reads as Null and sorts before the second.
  Field none1(str), none2(str), empty(str);
  str->VariantToField(empty.Ptr(), Variant(""));
  EXPECT_EQ(str->CompareFields(none1.Ptr(), none2.Ptr()), 0);
  EXPECT_LT(str->CompareFields(none1.Ptr(), empty.Ptr()), 0);
  EXPECT_TRUE(str->FieldValue(none1.Ptr()).IsNull());
  // No holder saves as an empty string; loading it makes a holder.
  EXPECT_EQ(Saved(none1), std::string(4, '\0'));
  // The stream does not keep that difference: none1 reads as Null, but its saved copy comes back
  // as an empty string, equal to the one in empty.
  Load(none2, Saved(none1));
  EXPECT_FALSE(str->FieldValue(none2.Ptr()).IsNull());
  EXPECT_EQ(str->CompareFields(none2.Ptr(), empty.Ptr()), 0);

  const TcxValueTypeClass var = cxValueTypeClass<TcxVariantValueType>();
  Field v1(var), v2(var);
  EXPECT_TRUE(var->FieldValue(v1.Ptr()).IsNull());
  var->VariantToField(v2.Ptr(), Null());
  EXPECT_LT(var->CompareFields(v1.Ptr(), v2.Ptr()), 0);  // no holder below a held Null

  // Text holders of the base class.
  void* text = nullptr;
  std::string s;
  str->TextHolderText(&text, s);
  EXPECT_EQ(s, "");
  str->AssignTextHolder(&text, "held");
  str->TextHolderText(&text, s);
  EXPECT_EQ(s, "held");
  // Saved and loaded into another holder, the text comes back.
  auto stream = CreateOwned<TMemoryStream>();
  str->SaveTextHolder(&text, stream.get());
  stream->SetPosition(0);
  void* loaded = nullptr;
  str->LoadTextHolder(&loaded, stream.get());
  str->TextHolderText(&loaded, s);
  EXPECT_EQ(s, "held");
  EXPECT_EQ(stream->Position(), stream->Size());
  // These holders belong to no Field, so each has to be released by hand; the release also clears
  // the pointer, as the last check confirms for text.
  str->ReleaseTextHolder(&loaded);
  str->ReleaseTextHolder(&text);
  EXPECT_EQ(text, nullptr);
}

// Reports its destruction through a flag kept by the test, since the object cannot be asked once
// it is freed. The flag must outlive the object.
class TOwned : public TObject {
 public:
  explicit TOwned(bool* freed) : FFreed(freed) {}

 protected:
  void Destruct() override {
    *FFreed = true;
    TObject::Destruct();
  }

 private:
  bool* FFreed;
};

TEST(cxDataStorage, ObjectFieldsOwnTheirObjectAndDisplayTexts) {
  const TcxValueTypeClass obj = cxValueTypeClass<TcxObjectValueType>();
  bool freed = false;
  TOwned* owned = Create<TOwned>(&freed);
  {
    // The inner block ends the field's life before the flag is checked: the destructor releases
    // the field and with it the object, which the test therefore does not free itself.
    Field f(obj);
    obj->VariantToField(f.Ptr(), obj->FieldValue(f.Ptr()));  // 0 stays 0
    obj->VariantToField(f.Ptr(), Variant(Int64(reinterpret_cast<intptr_t>(owned))));
    EXPECT_EQ(obj->FieldValue(f.Ptr()).AsInt64(), reinterpret_cast<intptr_t>(owned));
    EXPECT_EQ(Saved(f), "");  // objects are not streamed
  }
  EXPECT_TRUE(freed);

  Field b(cxValueTypeClass<TcxBooleanValueType>());
  b.Type->VariantToField(b.Ptr(), Variant(true));
  EXPECT_EQ(b.Type->DisplayText(b.Ptr()), "True");
  Field d(cxValueTypeClass<TcxDateTimeValueType>());
  d.Type->VariantToField(d.Ptr(), Variant("2/29/2024"));
  EXPECT_EQ(d.Type->DisplayText(d.Ptr()), "2/29/2024");
  Field n(cxValueTypeClass<TcxFMTBcdValueType>());
  // The text is stored as a number, so the trailing zero of 12.50 is not kept.
  n.Type->VariantToField(n.Ptr(), Variant("12.50"));
  EXPECT_EQ(n.Type->DisplayText(n.Ptr()), "12.5");
  Field w(cxValueTypeClass<TcxWordValueType>());
  w.Type->VariantToField(w.Ptr(), Variant(7));
  EXPECT_EQ(w.Type->DisplayText(w.Ptr()), "7");
}

}  // namespace
