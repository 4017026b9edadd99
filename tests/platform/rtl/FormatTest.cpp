/*
 * Checks Format, which fills % directives from a list of typed arguments, mainly through tables
 * that pair a format and its arguments with the expected text or the expected EConvertError
 * message. Number and currency texts depend on the global FormatSettings unless a record is passed
 * in. Tests that change those settings leave them changed, and the fixture puts the defaults back.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace rtl;

class FormatTest : public ::testing::Test {
 protected:
  // Without this, a decimal comma or another currency style set by one test would reach the texts
  // of the next.
  void TearDown() override { ResetFormatSettings(); }
};

struct Case {
  const char* Fmt;
  // Argument lists differ in length and type from row to row, so each row keeps its own call in a
  // lambda. The format comes in as a parameter, which lets Fmt serve both as input and as the
  // label of a failure.
  std::function<std::string(const char*)> Run;
  const char* Expected;
};

TEST_F(FormatTest, DirectiveTable) {
  const std::string name = "Tesselor";
  // The lowest Int64 is built by subtraction because 9223372036854775808 without its sign does not
  // fit the type.
  const Int64 big = -9223372036854775807LL - 1;
  // An index moves the running position: in "%1:s %0:s %s" the last %s follows argument 0 and
  // takes argument 1, giving "b a b". A * takes its number from the list ahead of the value, so
  // {4, 7} is 7 in width 4. Halves round away from zero (2.5 to 3, 0.125 to 0.13), and %f drops
  // the sign when no digit but 0 is left. CurrArg counts ten-thousandths: 12345 is 1.2345, shown
  // by %.0m as $1. Its largest value must keep all 19 digits, more than a double can hold.
  const Case cases[] = {
      // integers: width, left-justify, precision as minimum digits
      {"%d", [](auto f) { return Format(f, {42}); }, "42"},
      {"[%5d]", [](auto f) { return Format(f, {42}); }, "[   42]"},
      {"[%-5d]", [](auto f) { return Format(f, {42}); }, "[42   ]"},
      {"%.4d", [](auto f) { return Format(f, {-42}); }, "-0042"},
      {"[%6.4d]", [](auto f) { return Format(f, {7}); }, "[  0007]"},
      {"%d", [&](auto f) { return Format(f, {big}); }, "-9223372036854775808"},
      {"%d", [](auto f) { return Format(f, {4000000000u}); }, "4000000000"},
      {"%u", [](auto f) { return Format(f, {-1}); }, "4294967295"},
      {"%x", [](auto f) { return Format(f, {255}); }, "FF"},
      {"%.4x", [](auto f) { return Format(f, {255}); }, "00FF"},
      {"%x", [](auto f) { return Format(f, {-1}); }, "FFFFFFFF"},
      {"%X", [](auto f) { return Format(f, {Int64(-1)}); }, "FFFFFFFFFFFFFFFF"},
      // strings and characters; precision truncates
      {"%s!", [&](auto f) { return Format(f, {name}); }, "Tesselor!"},
      {"[%10s]", [&](auto f) { return Format(f, {name}); }, "[  Tesselor]"},
      {"[%-10s]", [&](auto f) { return Format(f, {name}); }, "[Tesselor  ]"},
      {"%.4s", [&](auto f) { return Format(f, {name}); }, "Tess"},
      {"%s%s", [](auto f) { return Format(f, {'a', "b"}); }, "ab"},
      {"100%%", [](auto f) { return Format(f, {}); }, "100%"},
      // argument index and '*'
      {"%1:s %0:s %s", [](auto f) { return Format(f, {"a", "b"}); }, "b a b"},
      {"[%*d]", [](auto f) { return Format(f, {4, 7}); }, "[   7]"},
      {"%.*f", [](auto f) { return Format(f, {3, 3.14159}); }, "3.142"},
      {"[%-*d]", [](auto f) { return Format(f, {3, 7}); }, "[7  ]"},
      // floats: e has 15 digits in all and a three-digit exponent
      {"%e", [](auto f) { return Format(f, {1234.5}); }, "1.23450000000000E+003"},
      {"%.3e", [](auto f) { return Format(f, {-0.00012345}); }, "-1.23E-004"},
      {"%f", [](auto f) { return Format(f, {1234.5}); }, "1234.50"},
      {"%.0f", [](auto f) { return Format(f, {2.5}); }, "3"},
      {"%.2f", [](auto f) { return Format(f, {0.125}); }, "0.13"},
      {"%.1f", [](auto f) { return Format(f, {-0.04}); }, "0.0"},
      {"%g", [](auto f) { return Format(f, {1234.5}); }, "1234.5"},
      {"%g", [](auto f) { return Format(f, {0.1}); }, "0.1"},
      {"%.3g", [](auto f) { return Format(f, {2.0 / 3}); }, "0.667"},
      {"%n", [](auto f) { return Format(f, {1234567.891}); }, "1,234,567.89"},
      {"%.0n", [](auto f) { return Format(f, {1234567.0}); }, "1,234,567"},
      {"%.0n", [](auto f) { return Format(f, {999.5}); }, "1,000"},
      {"%n", [](auto f) { return Format(f, {-0.5}); }, "-0.50"},
      {"%m", [](auto f) { return Format(f, {1234.5}); }, "$1,234.50"},
      {"%m", [](auto f) { return Format(f, {-1234.5}); }, "($1,234.50)"},
      {"%.0m", [](auto f) { return Format(f, {CurrArg(12345)}); }, "$1"},
      {"%m", [](auto f) { return Format(f, {CurrArg(-12345678)}); }, "($1,234.57)"},
      {"%.4f", [](auto f) { return Format(f, {CurrArg(922337203685477LL * 10000 + 5807)}); },
       "922337203685477.5807"},
      {"%f", [](auto f) { return Format(f, {std::numeric_limits<double>::infinity()}); }, "INF"},
      {"%g", [](auto f) { return Format(f, {std::nan("")}); }, "NAN"},
      // pointers: all the digits of an address, upper case
      {"%p", [](auto f) { return Format(f, {reinterpret_cast<void*>(0xBEEF)}); },
       "000000000000BEEF"},
      {"%p", [](auto f) { return Format(f, {nullptr}); }, "0000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Run(c.Fmt), c.Expected) << c.Fmt;
}

TEST_F(FormatTest, ObjectsFormatAsPointers) {
  TObject* obj = Create<TObject>();
  char expected[32];
  // The address differs from run to run, so the expected text is made here: 16 upper-case digits
  // padded with zeros, the same shape as the fixed %p rows above.
  snprintf(expected, sizeof expected, "%016llX", (unsigned long long)reinterpret_cast<uintptr_t>(obj));
  EXPECT_EQ(Format("%p", {obj}), expected);
  // The object is freed by hand. The check before it is an EXPECT, which does not leave the test,
  // so a mismatch still gets here.
  obj->Free();
}

TEST_F(FormatTest, MismatchedDirectivesRaiseTheFrameworkTexts) {
  struct Bad {
    const char* Fmt;
    std::function<std::string(const char*)> Run;
    const char* Message;
  };
  // Arguments are not converted to suit a directive: the integer 5 is refused by %f and by %s, and
  // 1.5 by %x. A * needs an integer as well, %c is no directive even for a character, and a lone %
  // at the end is an error. Running out of arguments, or an index past the last one, has a message
  // of its own. Both messages quote the whole format and not just the failing directive.
  const Bad cases[] = {
      {"%d", [](auto f) { return Format(f, {"x"}); },
       "Format '%d' invalid or incompatible with argument"},
      {"%s", [](auto f) { return Format(f, {5}); },
       "Format '%s' invalid or incompatible with argument"},
      {"%f", [](auto f) { return Format(f, {5}); },
       "Format '%f' invalid or incompatible with argument"},
      {"%x", [](auto f) { return Format(f, {1.5}); },
       "Format '%x' invalid or incompatible with argument"},
      {"%c", [](auto f) { return Format(f, {'c'}); },
       "Format '%c' invalid or incompatible with argument"},
      {"50%", [](auto f) { return Format(f, {1}); },
       "Format '50%' invalid or incompatible with argument"},
      {"%*d", [](auto f) { return Format(f, {"w", 1}); },
       "Format '%*d' invalid or incompatible with argument"},
      {"%d and %d", [](auto f) { return Format(f, {1}); }, "No argument for format '%d and %d'"},
      {"%3:d", [](auto f) { return Format(f, {1}); }, "No argument for format '%3:d'"},
  };
  for (const Bad& c : cases) {
    try {
      c.Run(c.Fmt);
      // Reached when the call returned a text. It records the failure and lets the next row run.
      ADD_FAILURE() << c.Fmt << " did not raise";
    } catch (const EConvertError& e) {
      // The full text is compared, so a change of wording in the library shows up here.
      EXPECT_EQ(e.Message, c.Message);
    }
  }
}

TEST_F(FormatTest, UsesTheFormatSettings) {
  // The two separators swap their usual roles, so code with either one fixed gives a visibly wrong
  // text: 1234.5 must become 1.234,50.
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = '.';
  FormatSettings.CurrencyString = "EUR";
  FormatSettings.CurrencyFormat = 3;  // "1 $"
  // Positive and negative amounts take their layout from separate settings, so both are set to put
  // the symbol last after a space.
  FormatSettings.NegCurrFormat = 8;   // "-1 $"
  EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
  EXPECT_EQ(Format("%m", {1234.5}), "1.234,50 EUR");
  EXPECT_EQ(Format("%m", {-1234.5}), "-1.234,50 EUR");
  EXPECT_EQ(Format("%f", {0.5}), "0,50");
  // FloatToStr reads the same global record as Format.
  EXPECT_EQ(FloatToStr(2.25), "2,25");

  // An explicit settings record leaves the global one alone.
  TFormatSettings us = DefaultFormatSettings();
  // The global record still holds the decimal comma at this point, so the point in the result can
  // come from the passed record alone.
  EXPECT_EQ(Format("%n", {1234.5}, us), "1,234.50");
}

TEST_F(FormatTest, NegativeCurrencyFormats) {
  // The index is the NegCurrFormat value. Entries 0 to 7 have no space between amount and symbol,
  // and 8 to 15 have one; within each half the entries vary the side of the symbol and the place
  // of the minus sign or parentheses. Number 5 is "-1.50$" and number 8 the same with a space.
  const char* expected[16] = {"($1.50)", "-$1.50",  "$-1.50",  "$1.50-",  "(1.50$)", "-1.50$",
                              "1.50-$",  "1.50$-",  "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-",
                              "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  for (int k = 0; k < 16; ++k) {
    // The setting has the type Byte, hence the cast. It is overwritten on each turn, and the last
    // value, 15, stays until TearDown.
    FormatSettings.NegCurrFormat = Byte(k);
    EXPECT_EQ(Format("%m", {-1.5}), expected[k]) << k;
  }
}

}  // namespace
