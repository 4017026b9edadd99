/*
 * Checks the free functions that turn numbers into text and back, compare and edit strings, report
 * system errors and read the command line. Most groups feed a table or a row of literals through a
 * function and compare exact results, printing the input on a mismatch. The number tests rely on
 * the default format settings, with a point as decimal separator, unless a call passes its own.
 * The command line is state shared by the process, so the last test clears what it has set.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace {

using namespace rtl;

TEST(SysUtilsIntegers, TextAndHex) {
  EXPECT_EQ(IntToStr(0), "0");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the plain negative
  // literal would have a wider type and could pick another overload.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64(-9223372036854775807LL - 1)), "-9223372036854775808");
  EXPECT_EQ(IntToStr(size_t(18446744073709551615ULL)), "18446744073709551615");
  EXPECT_EQ(IntToStr(4000000000u), "4000000000");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is a minimum width and cuts nothing: a negative Integer shows its 8 hex
  // digits, an Int64 its 16.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-2), 1), "FFFFFFFFFFFFFFFE");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(SysUtilsIntegers, Parsing) {
  struct Case {
    const char* Text;
    bool Ok;
    Integer Value;
  };
  // Leading blanks are accepted, trailing ones are not. Hex input fills the 32 bits, so $FFFFFFFF
  // is -1, while the decimal 2147483648 is already too large.
  const Case cases[] = {
      {"12", true, 12},          {"  12", true, 12},     {"+5", true, 5},
      {"-2147483648", true, -2147483647 - 1},            {"2147483647", true, 2147483647},
      {"2147483648", false, 0},  {"-2147483649", false, 0},
      {"$FF", true, 255},        {"0x10", true, 16},     {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},   {"$100000000", false, 0},
      {"12 ", false, 0},         {"", false, 0},         {"-", false, 0},
      {"1.5", false, 0},         {"$", false, 0},        {"0x", false, 0},
  };
  for (const Case& c : cases) {
    Integer v = 0;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
    // The fallback must appear exactly where the Try form returns false.
    EXPECT_EQ(StrToIntDef(c.Text, -7), c.Ok ? c.Value : -7) << c.Text;
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), 9223372036854775807LL);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'12a' is not a valid integer value");
  }
  EXPECT_THROW(StrToInt64("99999999999999999999"), EConvertError);
}

TEST(SysUtilsFloats, ShortestText) {
  struct Case {
    Extended Value;
    const char* Text;
  };
  // Text is limited to 15 significant digits, which is why 0.1 + 0.2 shows as 0.3. 123456789012345
  // just fits without an exponent; 1e15 would need a sixteenth digit and switches to one.
  const Case cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {-0.1, "-0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1.25e-7, "1.25E-7"},
      {0.001, "0.001"},
      {-1e100, "-1E100"},
      {0.1 + 0.2, "0.3"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text) << double(c.Value);
}

TEST(SysUtilsFloats, FloatToStrFFormats) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1), "1,234.6");
  // Currency style marks a negative amount with parentheses instead of a minus sign.
  EXPECT_EQ(FloatToStrF(-1234.5678, ffCurrency, 15, 2), "($1,234.57)");
  EXPECT_EQ(FloatToStrF(1234.5678, ffExponent, 4, 2), "1.235E+03");
  // Three significant digits cannot show the four integer digits of 1234, so the general format
  // changes to an exponent.
  EXPECT_EQ(FloatToStrF(1234.5678, ffGeneral, 3, 0), "1.23E3");
  // Precision caps the significant digits even in fixed notation.
  EXPECT_EQ(FloatToStrF(1.23456789, ffFixed, 4, 6), "1.235000");
  // The integer counts ten-thousandths, so 123456789 stands for 12345.6789.
  EXPECT_EQ(CurrToStrF(123456789, ffFixed, 4), "12345.6789");
}

TEST(SysUtilsFloats, DecimalDigitsRoundHalfAwayFromZero) {
  TFloatRec r;
  // The stored value lies just under the half, so it rounds down to 9.99 and not up to 10.00.
  FloatToDecimal(r, 9.995, 18, 2);  // 9.99499999... in binary
  EXPECT_EQ(r.Digits, "999");
  FloatToDecimal(r, 0.5, 18, 0);
  EXPECT_EQ(r.Digits, "1");
  // Exponent tells how many digits stand before the decimal point: "1" with 1 is 1, and "1" with
  // 3, as below, is 100.
  EXPECT_EQ(r.Exponent, 1);
  FloatToDecimal(r, -99.96, 18, 1);
  EXPECT_EQ(r.Digits, "1");
  EXPECT_EQ(r.Exponent, 3);
  EXPECT_TRUE(r.Negative);
  FloatToDecimal(r, 0.004, 18, 2);
  // A value that rounds away entirely leaves no digits.
  EXPECT_EQ(r.Digits, "");
  EXPECT_FALSE(r.Negative);
}

TEST(SysUtilsFloats, PictureFormats) {
  struct Case {
    const char* Fmt;
    Extended Value;
    const char* Text;
  };
  // A 0 forces a digit and a # shows one if needed, yet surplus integer digits are kept, so "000"
  // gives 12346. Sections serve positive, negative and zero values; 0.001 rounds to zero in the
  // first and therefore uses the third. An empty third section falls back to the first, and a
  // semicolon inside quotes does not divide sections.
  const Case cases[] = {
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", 0.5, "0.50"},
      {"0.00", -1234.5, "-1234.50"},
      {"000", 5, "005"},
      {"000", 12345.6, "12346"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 1.25, "1.25"},
      {"0.0#", 1.2, "1.2"},
      {"0.0#", 1, "1.0"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.0012345, "1.23E-03"},
      {"0.##E-0", 1234.5, "1.23E3"},
      {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00);'nothing'", 0, "nothing"},
      {"#,##0.00;(#,##0.00);'nothing'", 0.001, "nothing"},
      {"0;-0;", 0, "0"},
      {"'$'#,##0", 1234, "$1,234"},
      {"\"a;b\"0", 7, "a;b7"},
      {"0 %", 42, "42 %"},
      {"", 1.5, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.Fmt, c.Value), c.Text) << c.Fmt;
}

TEST(SysUtilsFloats, Parsing) {
  struct Case {
    const char* Text;
    bool Ok;
    double Value;
  };
  // Blanks on both sides are accepted here, unlike for integers. A number too small becomes 0, one
  // too large is refused, and so is INF, although FloatToStr writes it.
  const Case cases[] = {
      {"1.5", true, 1.5},       {" -1.5e3 ", true, -1500}, {".5", true, 0.5},
      {"5.", true, 5},          {"+2E-2", true, 0.02},     {"1e-5000", true, 0},
      {"1e", false, 0},         {"1e5000", false, 0},      {"1,5", false, 0},
      {"", false, 0},           {"abc", false, 0},         {"1.5x", false, 0},
      {"INF", false, 0},        {".", false, 0},           {"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    Extended v = 0;
    EXPECT_EQ(TryStrToFloat(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(double(v), c.Value) << c.Text;
    }
  }
  try {
    StrToFloat("1,5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'1,5' is not a valid floating point value");
  }
  // A changed copy of the settings is passed to the call, so the comma applies to that parse
  // alone.
  TFormatSettings de = DefaultFormatSettings();
  de.DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(double(StrToFloat("1,5", de)), 1.5);
  EXPECT_DOUBLE_EQ(double(StrToFloatDef("x", 2.5)), 2.5);
}

TEST(SysUtilsFloats, TextRoundTrips) {
  // Fifteen significant digits survive the trip through text.
  for (double v : {0.1, 1.0 / 7, 12345.678901234, 6.02214076e23, -9.87654321e-12}) {
    const double back = double(StrToFloat(FloatToStr(v)));
    // The tolerance grows with the value: rounding to 15 digits can shift it by a relative 5e-15,
    // half of what is allowed.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

TEST(SysUtilsStrings, CaseAndComparison) {
  // The plain forms touch ASCII only; the Ansi forms the whole code page.
  EXPECT_EQ(UpperCase("abc\xE9z"), "ABC\xE9Z");
  EXPECT_EQ(LowerCase("ABC\xC9Z"), "abc\xC9z");
  // In the Windows code page 9A and FF have their capitals at 8A and 9F, so adding a fixed offset
  // would not do.
  EXPECT_EQ(AnsiUpperCase("abc\xE9\x9A\xFF"), "ABC\xC9\x8A\x9F");
  EXPECT_LT(CompareStr("a", "b"), 0);
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_LT(CompareStr("ab", "abc"), 0);
  EXPECT_GT(CompareStr("\xE9", "z"), 0);  // bytes compare unsigned
  EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
  EXPECT_LT(CompareText("a", "B"), 0);
  // The underscore, 5F, lies between "Z" and "a"; folding to upper case compares it with 41 and
  // makes it the greater.
  EXPECT_GT(CompareText("_", "a"), 0);  // folded to upper case, as the framework
  EXPECT_TRUE(SameText("TeSt", "test"));
  EXPECT_FALSE(SameText("test", "tests"));
}

TEST(SysUtilsStrings, TrimQuoteReplace) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is a character
  EXPECT_EQ(QuotedStr("It's"), "'It''s'");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(AnsiDequotedStr("'It''s'", '\''), "It's");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");

  const std::string src = "'a''b' rest";
  const char* p = src.data();
  // Moves p just past the closing quote, so the caller can go on from there. The doubled quote
  // inside yields a single one.
  EXPECT_EQ(AnsiExtractQuotedStr(p, src.data() + src.size(), '\''), "a'b");
  EXPECT_STREQ(p, " rest");
  const std::string open = "'unterminated";
  p = open.data();
  EXPECT_EQ(AnsiExtractQuotedStr(p, open.data() + open.size(), '\''), "unterminated");
  // Without a closing quote the rest is taken and p stops at the end, not beyond it.
  EXPECT_EQ(p, open.data() + open.size());

  EXPECT_EQ(StringReplace("a-b-c", "-", "+", {}), "a+b-c");
  EXPECT_EQ(StringReplace("a-b-c", "-", "+", {rfReplaceAll}), "a+b+c");
  EXPECT_EQ(StringReplace("Foo foo FOO", "foo", "x", {rfReplaceAll, rfIgnoreCase}), "x x x");
  EXPECT_EQ(StringReplace("\xC9t\xE9", "\xE9", "e", {rfReplaceAll, rfIgnoreCase}), "ete");
  // The search goes on behind the inserted text: the first two letters become "a", and the single
  // one left no longer matches.
  EXPECT_EQ(StringReplace("aaa", "aa", "a", {rfReplaceAll}), "aa");
  EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");

  // Positions count from 1, which leaves 0 free to mean not found; an empty pattern counts as not
  // found too.
  EXPECT_EQ(Pos("lo", "hello"), 4);
  EXPECT_EQ(Pos("x", "hello"), 0);
  EXPECT_EQ(Pos("", "hello"), 0);
  EXPECT_EQ(Copy("hello", 2, 3), "ell");
  // A count beyond the end is cut to what is there, and a start beyond it gives an empty string.
  EXPECT_EQ(Copy("hello", 4, 100), "lo");
  EXPECT_EQ(Copy("hello", 9, 1), "");
}

TEST(SysUtilsErrors, OsErrors) {
  // The system's texts, without their closing full stop.
  EXPECT_EQ(SysErrorMessage(2), "The system cannot find the file specified");
  EXPECT_EQ(SysErrorMessage(987654), "");
  try {
    RaiseLastOSError(5);
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, 5u);
    EXPECT_EQ(e.Message, "System Error.  Code: 5.\r\nAccess is denied");
  }
  try {
    // Code 0 carries no system error, so a general text without a number is used.
    RaiseLastOSError(0);
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message, "A call to an OS function failed");
  }
}

TEST(SysUtilsCommandLine, ArgumentsAsMainGaveThem) {
  const char* const argv[] = {"prog", "/acver", "two words"};
  SetCommandLine(3, argv);
  // The program name is not counted: three entries give two parameters.
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "/acver");
  EXPECT_EQ(ParamStr(2), "two words");
  EXPECT_EQ(ParamStr(3), "");
  EXPECT_EQ(ParamStr(-1), "");
  // The program file, whatever main was told.
  EXPECT_EQ(ParamStr(0).substr(ParamStr(0).rfind('/') + 1), "platform_tests");
  // Clears the process-wide command line again and shows that zero entries count as 0, not -1.
  SetCommandLine(0, nullptr);
  EXPECT_EQ(ParamCount(), 0);
}

}  // namespace
