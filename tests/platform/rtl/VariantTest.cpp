/*
 * Checks Variant from the outside: type codes, casts, comparison, arrays, operators, and the BCD
 * and time stamp values it can hold. The larger tests are tables whose rows pair inputs with an
 * expected type and text, and one loop runs the rows with a label that names the failing one.
 * Results are mostly read back through VarToStr, so the expected texts rest on the default
 * FormatSettings as well as on the conversion under test. Those settings are shared state, and the
 * last test, which changes them, puts them back on exit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

using namespace rtl;

namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so can't be used in a
// function that returns one. A text that doesn't parse is recorded as a failure and the caller
// still runs on with b.
TBcd Bcd(const std::string& text) {
  TBcd b;
  EXPECT_TRUE(TryStrToBcd(text, b)) << text;
  return b;
}

// Defaults give midnight, so a date alone needs three arguments. The last argument is in
// milliseconds: half a second is 500.
TSQLTimeStamp Stamp(SmallInt y, Word mo, Word d, Word h = 0, Word mi = 0, Word s = 0, LongWord ms = 0) {
  TSQLTimeStamp t;
  t.Year = y;
  t.Month = mo;
  t.Day = d;
  t.Hour = h;
  t.Minute = mi;
  t.Second = s;
  t.Fractions = ms;
  return t;
}

TEST(Variant, ConstructorsGiveTheFrameworkTypeCodes) {
  // The codes are written as plain numbers where possible, so that a changed constant fails here
  // instead of changing both sides of the comparison. The name is both the failure label and the
  // exact text VarTypeAsText must return. VarFromCurrency takes ten-thousandths, so 40000 is the
  // amount 4.
  struct Case {
    Variant v;
    TVarType type;
    const char* name;
  } cases[] = {
      {Variant(), 0, "Empty"},
      {Null(), 1, "Null"},
      {Variant(int16_t(2)), 2, "Smallint"},
      {Variant(3), 3, "Integer"},
      {Variant(2.5f), 4, "Single"},
      {Variant(3.5), 5, "Double"},
      {VarFromCurrency(40000), 6, "Currency"},
      {VarFromDateTime(5.0), 7, "Date"},
      {Variant(u"wide"), 8, "OleStr"},
      {Variant(true), 11, "Boolean"},
      {Variant(int8_t(-2)), 16, "ShortInt"},
      {Variant(uint8_t(7)), 17, "Byte"},
      {Variant(uint16_t(8)), 18, "Word"},
      {Variant(9u), 19, "LongWord"},
      {Variant(Int64(10)), 20, "Int64"},
      {Variant(UInt64(11)), 21, "UInt64"},
      {Variant("text"), 256, "String"},
      {Variant(Bcd("1.5")), VarFMTBcd(), "FMTBcd"},
      {Variant(Stamp(2024, 1, 2)), VarSQLTimeStamp(), "SQLTimeStamp"},
      {VarArrayOf({1, "a"}), varArray | varVariant, "Array Variant"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.VarType(), c.type) << c.name;
    EXPECT_EQ(VarTypeAsText(c.v.VarType()), c.name);
  }
  // These two codes come from functions, so the table alone would not notice if one of them were
  // the same as the string code.
  EXPECT_NE(VarFMTBcd(), varString);
  EXPECT_NE(VarSQLTimeStamp(), varString);
}

// Each row: a value, the type it is cast to, and the expected text of the
// result (its VarToStr) or the error class that must be raised.
TEST(Variant, CastsFollowTheFrameworkRules) {
  // Rounding to whole numbers goes to the even neighbour on a tie, for Currency too: 25000 is 2.5
  // and gives 2, 35000 is 3.5 and gives 4, -15000 is -1.5 and gives -2. A cast to Currency rounds
  // in ten-thousandths: 1.23456 is 12345.6 of them, becomes 12346 and prints as 1.2346. True
  // counts as -1, which fits Integer but overflows Byte.
  struct Case {
    // Wide text is narrowed to one byte per character: U+00E9 becomes E9 and the euro sign U+20AC
    // becomes 80, as in Windows-1252. The row that starts from the byte 80 goes to OleStr and is
    // narrowed again by VarToStr, so it checks the way there and back.
    Variant from;
    TVarType to;
    const char* expected;  // "!Class" for an exception
  } cases[] = {
      {Variant(), varInteger, "0"},
      {Variant(), varString, ""},
      {Variant(), varBoolean, "False"},
      {Null(), varInteger, "!EVariantTypeCastError"},
      {Null(), varString, "!EVariantTypeCastError"},
      {Variant(true), varInteger, "-1"},
      {Variant(true), varByte, "!EVariantOverflowError"},
      {Variant(false), varDouble, "0"},
      {Variant(2.5), varInteger, "2"},  // half to even
      {Variant(3.5), varInteger, "4"},
      {Variant(-2.5), varInteger, "-2"},
      {Variant(300), varByte, "!EVariantOverflowError"},
      {Variant(-1), varWord, "!EVariantOverflowError"},
      {Variant(65535), varWord, "65535"},
      {Variant(Int64(1) << 40), varInteger, "!EVariantOverflowError"},
      {Variant(1e300), varInt64, "!EVariantOverflowError"},
      {Variant(std::nan("")), varInteger, "!EVariantOverflowError"},
      {Variant("12"), varInteger, "12"},
      {Variant(" 12"), varSmallint, "12"},
      {Variant("$1F"), varInteger, "31"},
      {Variant("2.5"), varInteger, "2"},
      {Variant("abc"), varInteger, "!EVariantTypeCastError"},
      {Variant(""), varInteger, "!EVariantTypeCastError"},
      {Variant("1.25"), varDouble, "1.25"},
      {Variant("TRUE"), varBoolean, "True"},
      {Variant("false"), varBoolean, "False"},
      {Variant("0"), varBoolean, "False"},
      {Variant("yes"), varBoolean, "!EVariantTypeCastError"},
      {Variant(7), varBoolean, "True"},
      {Variant(1.23456), varCurrency, "1.2346"},
      {Variant(0.00005), varCurrency, "0"},  // half to even in ten-thousandths
      {Variant(1e20), varCurrency, "!EVariantOverflowError"},
      {VarFromCurrency(25000), varInteger, "2"},  // 2.5 to even
      {VarFromCurrency(35000), varInteger, "4"},
      {VarFromCurrency(-15000), varInteger, "-2"},
      {Variant(Int64(INT64_MAX)), varCurrency, "!EVariantOverflowError"},
      {Variant("1.5"), varCurrency, "1.5"},
      {Variant(1e39), varSingle, "!EVariantOverflowError"},
      {Variant(UInt64(UINT64_MAX)), varInt64, "!EVariantOverflowError"},
      {Variant(UInt64(UINT64_MAX)), varString, "18446744073709551615"},
      {Variant(Int64(INT64_MIN)), varString, "-9223372036854775808"},
      {Variant(u"\u00e9t\u00e9"), varString, "\xe9t\xe9"},
      {Variant(u"\u20ac"), varString, "\x80"},
      {Variant("\x80"), varOleStr, "\x80"},
      {Variant(Bcd("-12.50")), varDouble, "-12.5"},
      {Variant(Bcd("12.5")), varInteger, "12"},
      {Variant(12.75), varFMTBcd, "12.75"},
      {VarFromCurrency(-12345), varFMTBcd, "-1.2345"},
      {Variant("  3.25 "), varFMTBcd, "3.25"},
      {VarArrayOf({1}), varInteger, "!EVariantTypeCastError"},
      // No BCD holds more than 64 digits; no stamp holds a date outside the
      // calendar; such a date shows as its number.
      {Variant(1e300), varFMTBcd, "!EVariantOverflowError"},
      {Variant("-1e64"), varFMTBcd, "!EVariantOverflowError"},
      {VarFromDateTime(-700000.0), varSQLTimeStamp, "!EVariantOverflowError"},
      {VarFromDateTime(2958465.9999999999), varSQLTimeStamp, "!EVariantOverflowError"},
      {Variant(std::nan("")), varSQLTimeStamp, "!EVariantOverflowError"},
      {VarFromDateTime(1e300), varString, "1E300"},
      {VarFromDateTime(-INFINITY), varString, "-INF"},
  };
  for (const Case& c : cases) {
    const std::string label = VarTypeAsText(c.from.VarType()) + " -> " + VarTypeAsText(c.to);
    // No FAIL is needed after the cast. If a row expects "!Class" and nothing is raised, the text
    // comparison fails, and if a row expects text and something is raised, the "!" prefix makes
    // the comparison in the handler fail.
    try {
      const Variant r = VarAsType(c.from, c.to);
      EXPECT_EQ(r.VarType(), c.to) << label;
      EXPECT_EQ(VarToStr(r), c.expected) << label;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string("!") + e.ClassName(), c.expected) << label << ": " << e.what();
      // The class name alone doesn't show the inheritance. Callers that catch EVariantError must
      // also receive the more specific errors.
      EXPECT_NE(dynamic_cast<const EVariantError*>(&e), nullptr) << label;
    }
  }
}

TEST(Variant, ConversionErrorsCarryTheFrameworkMessages) {
  try {
    VarAsType(Null(), varInteger);
    // FAIL returns from the test, so when an expected exception doesn't come, the blocks below are
    // not run.
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Integer)");
  }
  try {
    Variant(300).AsInteger();  // fits: no error
    VarAsType(Variant(300), varByte);
    FAIL();
  } catch (const EVariantOverflowError& e) {
    EXPECT_STREQ(e.what(), "Overflow while converting variant of type (Integer) into type (Byte)");
  }
  try {
    VarAsType(VarArrayOf({1, 2}), varString);
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Array Variant) into type (String)");
  }
  // Null becomes empty text here, although casting it to varString with VarAsType raises
  // EVariantTypeCastError. VarToStrDef lets the caller choose the text that Null gives.
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStrDef(Null(), "n/a"), "n/a");
}

// The order and equality of every pair of types. Row and column i are the
// same sample; each cell is how the row compares to the column: < = > or X
// for an EVariantError.
TEST(Variant, CrossTypeOrderAndEquality) {
  // The position in this list is both the row and the column in the table below, so a new sample
  // needs a new row and one more character in each existing row. The number in a label is the
  // value that takes part in the comparison: the stamp 1900-01-13 is 14 days after 1899-12-30.
  const std::vector<std::pair<const char*, Variant>> samples = {
      {"Empty", Variant()},
      {"Null", Null()},
      {"Smallint 2", Variant(int16_t(2))},
      {"Integer 3", Variant(3)},
      {"Single 2.5", Variant(2.5f)},
      {"Double 3.5", Variant(3.5)},
      {"Currency 4", VarFromCurrency(40000)},
      {"Date 5", VarFromDateTime(5.0)},
      {"OleStr 6", Variant(u"6")},
      {"Boolean True", Variant(true)},
      {"ShortInt -2", Variant(int8_t(-2))},
      {"Byte 7", Variant(uint8_t(7))},
      {"Word 8", Variant(uint16_t(8))},
      {"LongWord 9", Variant(9u)},
      {"Int64 10", Variant(Int64(10))},
      {"UInt64 11", Variant(UInt64(11))},
      {"String 12", Variant("12")},
      {"BCD 13.5", Variant(Bcd("13.5"))},
      {"Stamp 14", Variant(Stamp(1900, 1, 13))},
      {"Array", VarArrayOf({1})},
      {"String abc", Variant("abc")},
  };
  // Null sorts below everything it can be compared with and equals itself. Empty acts as 0 against
  // numbers, so it is above -2 and below 2. Two strings compare as text, so "6" is greater than
  // "12", but a string against a number is compared by value, so "12" is greater than 11 and "abc"
  // raises. Against a Boolean the string is turned into a Boolean, so "6" equals True, while a
  // number sees True as -1. An array can't be compared, even with itself.
  const char* expected[] = {
      "=><<<<<<<<><<<<<<<<X<",  // Empty
      "<=<<<<<<<<<<<<<<<<<X<",  // Null
      ">>=<<<<<<>><<<<<<<<XX",  // Smallint 2
      ">>>=><<<<>><<<<<<<<XX",  // Integer 3
      ">>><=<<<<>><<<<<<<<XX",  // Single 2.5
      ">>>>>=<<<>><<<<<<<<XX",  // Double 3.5
      ">>>>>>=<<>><<<<<<<<XX",  // Currency 4
      ">>>>>>>=<>><<<<<<<<XX",  // Date 5
      ">>>>>>>>==><<<<<><<X<",  // OleStr 6
      ">><<<<<<==><<<<<=<<XX",  // Boolean True
      "<><<<<<<<<=<<<<<<<<XX",  // ShortInt -2
      ">>>>>>>>>>>=<<<<<<<XX",  // Byte 7
      ">>>>>>>>>>>>=<<<<<<XX",  // Word 8
      ">>>>>>>>>>>>>=<<<<<XX",  // LongWord 9
      ">>>>>>>>>>>>>>=<<<<XX",  // Int64 10
      ">>>>>>>>>>>>>>>=<<<XX",  // UInt64 11
      ">>>>>>>><=>>>>>>=<<X<",  // String 12
      ">>>>>>>>>>>>>>>>>=<XX",  // BCD 13.5
      ">>>>>>>>>>>>>>>>>>=XX",  // Stamp 14
      "XXXXXXXXXXXXXXXXXXXXX",  // Array
      ">>XXXXXX>XXXXXXX>XXX=",  // String abc
  };
  // Must stop the test on a mismatch, because the loops index expected by sample number. Each row
  // likewise needs one character per sample.
  ASSERT_EQ(std::size(expected), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    for (size_t j = 0; j < samples.size(); ++j) {
      const Variant& a = samples[i].second;
      const Variant& b = samples[j].second;
      const char want = expected[i][j];
      std::string label = std::string(samples[i].first) + " vs " + samples[j].first;
      // A pair without an order must raise from the operator as well as from VarCompareValue.
      // There is then no relationship to check, so the rest of the loop body is skipped.
      if (want == 'X') {
        EXPECT_THROW(VarCompareValue(a, b), EVariantError) << label;
        EXPECT_THROW((void)(a == b), EVariantError) << label;
        continue;
      }
      const TVariantRelationship r = VarCompareValue(a, b);
      // The '!' stands for vrNotEqual. It appears in no table cell, so an unordered result fails
      // for each of these samples.
      const char got = r == vrEqual ? '=' : r == vrLessThan ? '<' : r == vrGreaterThan ? '>' : '!';
      EXPECT_EQ(got, want) << label;
      // One cell fixes all six operators. For '<', the operators !=, < and <= must be true and ==,
      // > and >= false. This works only because no sample is NaN.
      EXPECT_EQ(a == b, want == '=') << label;
      EXPECT_EQ(a != b, want != '=') << label;
      EXPECT_EQ(a < b, want == '<') << label;
      EXPECT_EQ(a <= b, want != '>') << label;
      EXPECT_EQ(a > b, want == '>') << label;
      EXPECT_EQ(a >= b, want != '<') << label;
    }
  }
}

TEST(Variant, ExactComparisonsWhereDoublesWouldRound) {
  // 2^53 + 1 differs from 2^53 only in exact integer arithmetic.
  const Int64 big = (Int64(1) << 53) + 1;
  EXPECT_TRUE(Variant(big) > Variant(Int64(1) << 53));
  // Read as signed, UINT64_MAX would be -1 and the smaller of the two. The next line is the
  // reverse case, where -1 read as unsigned would be the largest value.
  EXPECT_TRUE(Variant(UInt64(UINT64_MAX)) > Variant(Int64(INT64_MAX)));
  EXPECT_TRUE(Variant(Int64(-1)) < Variant(UInt64(0)));
  // The digits in the string must be read as an integer. Read as a double, 9007199254740993 rounds
  // to 9007199254740992 and the two sides would be equal.
  EXPECT_TRUE(Variant(std::to_string(big)) > Variant(Int64(1) << 53));
  EXPECT_TRUE(VarFromCurrency(INT64_MAX) > VarFromCurrency(INT64_MAX - 1));
  // The two values differ only in the 23rd decimal, far beyond what a double can hold, so the BCD
  // digits themselves must be compared.
  EXPECT_TRUE(Variant(Bcd("0.12345678901234567890123")) > Variant(Bcd("0.12345678901234567890122")));
  EXPECT_TRUE(Variant(Bcd("-0")) == Variant(Bcd("0.000")));
  // NaN is unordered.
  const Variant nan(std::nan(""));
  // NaN gives vrNotEqual even against itself, so ==, < and > are all false. Code that sorts or
  // branches on "not less, so greater or equal" can't rely on that here.
  EXPECT_EQ(VarCompareValue(nan, Variant(1.0)), vrNotEqual);
  EXPECT_FALSE(nan == nan);
  EXPECT_FALSE(nan < Variant(1.0));
  EXPECT_FALSE(nan > Variant(1.0));
  // VarSameValue requires the same type.
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  // The values are equal under ==, but one is Integer and the other Double.
  EXPECT_FALSE(VarSameValue(Variant(1), Variant(1.0)));
  EXPECT_TRUE(VarSameValue(Variant("a"), Variant("a")));
}

TEST(Variant, ArraysKeepBoundsCopyOnWriteAndCheckIndexes) {
  // Bounds come as low and high pairs, one pair per dimension, so this array has the three
  // elements 5, 6 and 7.
  Variant a = VarArrayCreate({5, 7}, varInteger);
  EXPECT_EQ(a.VarType(), varArray | varInteger);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 5);
  EXPECT_EQ(VarArrayHighBound(a, 1), 7);
  EXPECT_EQ(a[5].VarType(), varInteger);  // typed arrays start at zero
  a.SetElement(6, Variant("42"));           // stored as the element type
  EXPECT_EQ(a[6].VarType(), varInteger);
  EXPECT_EQ(a[6].AsInteger(), 42);
  // The value is converted to the element type on the way in, so text that isn't a number raises
  // the cast error and not an index error.
  EXPECT_THROW(a.SetElement(7, Variant("x")), EVariantTypeCastError);
  // The two indexes lie just outside 5..7, one on each side. Dimensions are counted from 1, so
  // asking for dimension 2 of this array is a bad index too.
  EXPECT_THROW(a[4], EVariantBadIndexError);
  EXPECT_THROW(a[8], EVariantBadIndexError);
  EXPECT_THROW(VarArrayLowBound(a, 2), EVariantBadIndexError);
  EXPECT_THROW(Variant(1)[0], EVariantNotAnArrayError);

  Variant copy = a;
  // Writing through one Variant must not show in the other, and the next two lines check both
  // sides.
  copy.SetElement(6, 1);
  EXPECT_EQ(a[6].AsInteger(), 42);
  EXPECT_EQ(copy[6].AsInteger(), 1);

  // Only the high bound changes. The low bound stays 5, existing elements keep their values, and
  // index 9, which is new, reads as zero.
  VarArrayRedim(copy, 9);
  EXPECT_EQ(VarArrayHighBound(copy, 1), 9);
  EXPECT_EQ(copy[6].AsInteger(), 1);
  EXPECT_EQ(copy[9].AsInteger(), 0);
  VarArrayRedim(copy, 4);  // empty: high bound = low bound - 1
  EXPECT_EQ(VarArrayHighBound(copy, 1), 4);
  EXPECT_THROW(copy[5], EVariantBadIndexError);

  // Two pairs give a grid with rows 0..1 and columns 1..3. Elements of a varVariant array start as
  // Empty, not as zero. An access needs one index per dimension, so {1} alone is refused.
  Variant grid = VarArrayCreate({0, 1, 1, 3}, varVariant);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  VarArrayPut(grid, "x", {1, 3});
  EXPECT_EQ(VarToStr(VarArrayGet(grid, {1, 3})), "x");
  EXPECT_TRUE(VarArrayGet(grid, {0, 3}).IsEmpty());
  EXPECT_THROW(VarArrayGet(grid, {1}), EVariantBadIndexError);
  // A high bound two below the low one would mean -1 elements. The next line asks for 2^30 + 1
  // Variants and must fail with the same error class.
  EXPECT_THROW(VarArrayCreate({3, 1}, varInteger), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1 << 30}, varVariant), EVariantArrayCreateError);

  const Variant nested = VarArrayOf({1, VarArrayOf({"a", "b"})});
  EXPECT_EQ(VarArrayHighBound(nested, 1), 1);
  // The first index returns the inner array and the second indexes that. VarArrayOf counts from 0,
  // so index 1 is "b".
  EXPECT_EQ(VarToStr(nested[1][1]), "b");
}

// Each row: a op b, the expected type and the expected string form.
TEST(Variant, OperatorsPromoteAsTheFrameworkDoes) {
  using Op = std::function<Variant(const Variant&, const Variant&)>;
  // The lambdas give the operators, and VarIntDiv, which is a function, one signature so that a
  // table row can hold any of them.
  const Op add = [](auto& a, auto& b) { return a + b; };
  const Op sub = [](auto& a, auto& b) { return a - b; };
  const Op mul = [](auto& a, auto& b) { return a * b; };
  const Op div = [](auto& a, auto& b) { return a / b; };
  const Op idiv = [](auto& a, auto& b) { return VarIntDiv(a, b); };
  const Op mod = [](auto& a, auto& b) { return a % b; };
  const Op band = [](auto& a, auto& b) { return a & b; };
  const Op bor = [](auto& a, auto& b) { return a | b; };
  const Op bxor = [](auto& a, auto& b) { return a ^ b; };
  // Integers widen instead of wrapping: INT32_MAX + 1 becomes Int64, and INT64_MAX * 2 becomes
  // Double. Multiplying two Currency values must take out one factor of 10000: 15000 * 15000 is
  // 225000000, divided by 10000 that is 22500, or 2.25. Integer division cuts towards zero, so -7
  // div 2 is -3, and mod keeps the sign of the left side, so -7 mod 3 is -1. Null with a number
  // stays Null, and True + 1 is -1 + 1 = 0.
  struct Case {
    const char* label;
    Variant a;
    Op op;
    Variant b;
    TVarType type;
    const char* text;
  } cases[] = {
      {"int+int", Variant(2), add, Variant(3), varInteger, "5"},
      {"int overflow widens", Variant(INT32_MAX), add, Variant(1), varInt64, "2147483648"},
      {"int64 overflow goes to double", Variant(Int64(INT64_MAX)), mul, Variant(2), varDouble, "1.84467440737096E19"},
      {"byte+byte", Variant(uint8_t(200)), add, Variant(uint8_t(100)), varInteger, "300"},
      {"int+double", Variant(1), add, Variant(0.5), varDouble, "1.5"},
      {"string concat", Variant("ab"), add, Variant("cd"), varString, "abcd"},
      {"wide concat", Variant("ab"), add, Variant(u"cd"), varOleStr, "abcd"},
      {"empty+string", Variant(), add, Variant("x"), varString, "x"},
      {"string+int parses", Variant("12"), add, Variant(1), varInt64, "13"},
      {"string*double", Variant("1.5"), mul, Variant(2.0), varDouble, "3"},
      {"null+int", Null(), add, Variant(1), varNull, ""},
      {"empty+int", Variant(), add, Variant(4), varInteger, "4"},
      {"bool+int", Variant(true), add, Variant(1), varInteger, "0"},
      {"divide gives double", Variant(7), div, Variant(2), varDouble, "3.5"},
      {"div", Variant(7), idiv, Variant(2), varInteger, "3"},
      {"div negative", Variant(-7), idiv, Variant(2), varInteger, "-3"},
      {"mod", Variant(-7), mod, Variant(3), varInteger, "-1"},
      {"currency+int", VarFromCurrency(15000), add, Variant(1), varCurrency, "2.5"},
      {"currency*currency", VarFromCurrency(15000), mul, VarFromCurrency(15000), varCurrency, "2.25"},
      {"currency*int", VarFromCurrency(12345), mul, Variant(3), varCurrency, "3.7035"},
      {"currency+double", VarFromCurrency(10000), add, Variant(0.5), varDouble, "1.5"},
      {"date+int", VarFromDateTime(1.0), add, Variant(1), varDate, ""},
      {"date-date", VarFromDateTime(3.5), sub, VarFromDateTime(1.0), varDouble, "2.5"},
      {"bool and bool", Variant(true), band, Variant(false), varBoolean, "False"},
      {"bool or bool", Variant(true), bor, Variant(false), varBoolean, "True"},
      {"bool xor bool", Variant(true), bxor, Variant(true), varBoolean, "False"},
      {"int and int", Variant(12), band, Variant(10), varInteger, "8"},
      {"int or int", Variant(12), bor, Variant(3), varInteger, "15"},
  };
  for (const Case& c : cases) {
    const Variant r = c.op(c.a, c.b);
    EXPECT_EQ(VarTypeAsText(r.VarType()), VarTypeAsText(c.type)) << c.label;
    // The Date row leaves its text empty and is checked for type only. The value of a date sum is
    // checked after the loop.
    if (c.type != varDate) {
      EXPECT_EQ(VarToStr(r), c.text) << c.label;
    }
  }
  EXPECT_DOUBLE_EQ((VarFromDateTime(1.25) + Variant(1)).AsDouble(), 2.25);
  // The / operator divides as floating point even for integers, so 1/0 and 0/0 raise different
  // classes, and VarIntDiv raises a third.
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  EXPECT_THROW(Variant(0.0) / Variant(0), EInvalidOp);
  EXPECT_THROW(VarIntDiv(Variant(1), Variant(0)), EDivByZero);
  EXPECT_THROW(Variant("x") + Variant(1), EVariantTypeCastError);
  EXPECT_THROW(VarArrayOf({1}) + Variant(1), EVariantInvalidOpError);
  // Currency doesn't widen on overflow as the integers do. It raises.
  EXPECT_THROW(VarFromCurrency(INT64_MAX) + VarFromCurrency(1), EVariantOverflowError);

  // 2147483648 doesn't fit Integer, so negating the smallest Integer widens the result to Int64.
  EXPECT_EQ((-Variant(INT32_MIN)).VarType(), varInt64);
  EXPECT_EQ((-Variant(2.5)).AsDouble(), -2.5);
  EXPECT_TRUE((-Null()).IsNull());
  EXPECT_EQ((!Variant(true)).AsBoolean(), false);
  // Not is logical for a Boolean but flips the bits of an integer, and 0 with all bits flipped is
  // -1. A string that reads as a Boolean gives a Boolean.
  EXPECT_EQ((!Variant(0)).AsInteger(), -1);
  EXPECT_EQ((!Variant("False")).VarType(), varBoolean);

  Variant acc = 1;
  acc += Variant(2);
  acc *= Variant(3);
  EXPECT_EQ(acc.AsInteger(), 9);
}

TEST(Variant, BcdKeepsExactDecimalsAndTimeStampsMatchDates) {
  // BcdToStr writes one normal form: zeros that add nothing, a plus sign and the minus of zero are
  // dropped, and a missing leading zero is added.
  struct {
    const char* in;
    const char* out;
  } bcd[] = {{"0", "0"}, {"-0.0", "0"}, {"007.50", "7.5"}, {"-123.456", "-123.456"}, {"+5", "5"},
             {".5", "0.5"}, {"12345678901234567890.1234567890", "12345678901234567890.123456789"}};
  for (const auto& c : bcd) EXPECT_EQ(BcdToStr(Bcd(c.in)), c.out) << c.in;
  TBcd b;
  // TryStrToBcd takes neither exponents nor leading blanks. The cast from a string Variant is more
  // lenient: it accepts "  3.25 ", as the cast table shows.
  for (const char* bad : {"", "-", "1.2.3", "1e5", "abc", " 1"}) EXPECT_FALSE(TryStrToBcd(bad, b)) << bad;
  EXPECT_FALSE(TryStrToBcd(std::string(65, '9'), b));
  EXPECT_TRUE(TryStrToBcd(std::string(64, '9'), b));
  // The sign turns the order round: 2 is less than 10, but -2 is greater than -10.
  EXPECT_EQ(BcdCompare(Bcd("-2"), Bcd("-10")), 1);
  EXPECT_EQ(BcdCompare(Bcd("1.10"), Bcd("1.1")), 0);
  EXPECT_DOUBLE_EQ(BcdToDouble(DoubleToBcd(-0.1)), -0.1);

  // 1899-12-30 is day 0; 2024-02-29 12:00 is day 45351.5; a negative date
  // keeps its time of day as a positive fraction after the minus sign.
  EXPECT_EQ(SQLTimeStampToDateTime(Stamp(1899, 12, 30)), 0.0);
  EXPECT_EQ(SQLTimeStampToDateTime(Stamp(2024, 2, 29, 12)), 45351.5);
  // The day is -1 and six hours are 0.25, written as -1.25 and not as -0.75. Plain arithmetic on
  // such values therefore doesn't follow the clock.
  EXPECT_EQ(SQLTimeStampToDateTime(Stamp(1899, 12, 29, 6)), -1.25);
  // This is 3.5 seconds after noon, which a double can't hold exactly. The value may lie just
  // below the half second, so the conversion has to round to the millisecond to be sure of 500.
  const TSQLTimeStamp t = DateTimeToSQLTimeStamp(45351.5 + 1.0 / 86400 * 3.5);
  EXPECT_EQ(t.Year, 2024);
  EXPECT_EQ(t.Month, 2);
  EXPECT_EQ(t.Day, 29);
  EXPECT_EQ(t.Hour, 12);
  EXPECT_EQ(t.Second, 3);
  EXPECT_EQ(t.Fractions, 500u);
  EXPECT_TRUE(Variant(Stamp(2024, 2, 29, 12)) == VarFromDateTime(45351.5));
}

}  // namespace

namespace {

// Strings of numbers and dates follow the runtime's format settings.
TEST(Variant, TextConversionsFollowTheFormatSettings) {
  // The destructor resets the settings even if an exception leaves the test, so tests that run
  // later in the same process see the defaults again.
  struct Restore {
    ~Restore() { ResetFormatSettings(); }
  } restore;
  EXPECT_EQ(VarToStr(Variant(1.5)), "1.5");
  EXPECT_EQ(VarToStr(Variant(1e15)), "1E15");
  // The float is widened to a double and printed with 15 significant digits, which shows its own
  // rounding error instead of 0.1.
  EXPECT_EQ(VarToStr(Variant(0.1f)), "0.100000001490116");
  EXPECT_EQ(VarToStr(VarFromCurrency(-12345)), "-1.2345");
  EXPECT_EQ(VarToStr(VarFromDateTime(45351.5)), "2/29/2024 12:00:00 PM");
  // A time of midnight is left out of the text, so a whole day number prints as a date alone.
  EXPECT_EQ(VarToStr(VarFromDateTime(45351.0)), "2/29/2024");
  EXPECT_EQ(VarToStr(Variant(Stamp(2024, 2, 29, 13, 5, 3))), "2/29/2024 1:05:03 PM");

  // Because -1 marks a text that must be refused, the table can't hold dates before day 0.
  // 13:05:03 is 46800 + 300 + 3 = 47103 seconds of 86400. A time without a date falls on day 0, so
  // "12:00:00 AM" is 0. A bare number such as "2024" is not taken as a date, and 13 is no hour
  // when PM follows.
  struct {
    const char* text;
    double value;  // -1: no date
  } dates[] = {
      {"2/29/2024", 45351.0},     {" 2/29/2024 12:00 PM ", 45351.5}, {"2/29/2024 13:05:03", 45351 + 47103.0 / 86400},
      {"12/30/1899 6:00 AM", 0.25}, {"12:00:00 AM", 0.0},            {"2/30/2024", -1},
      {"2024", -1},               {"13:00 PM", -1},                  {"abc", -1},
  };
  for (const auto& d : dates) {
    if (d.value < 0) {
      EXPECT_THROW(Variant(d.text).AsDateTime(), EVariantTypeCastError) << d.text;
    } else {
      // The tolerance of 1e-9 days is about 86 microseconds, enough for rounding in the day
      // fraction but far less than a second.
      EXPECT_NEAR(Variant(d.text).AsDateTime(), d.value, 1e-9) << d.text;
    }
  }

  // Changed only now, because the checks above need the default separators and month-first dates.
  // Both printing and parsing must follow the new values, BCD included.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ShortDateFormat = "dd.MM.yyyy";
  FormatSettings.DateSeparator = '.';
  EXPECT_EQ(VarToStr(Variant(1.5)), "1,5");
  EXPECT_EQ(Variant("2,25").AsDouble(), 2.25);
  EXPECT_EQ(VarToStr(VarAsType(Variant("2,25"), varFMTBcd)), "2,25");
  // AsCurrency returns ten-thousandths, so 2,25 is 22500.
  EXPECT_EQ(Variant("2,25").AsCurrency(), 22500);
  // Only day-first order makes this a date, since 29 can't be a month.
  EXPECT_EQ(Variant("29.02.2024").AsDateTime(), 45351.0);
}

}  // namespace
