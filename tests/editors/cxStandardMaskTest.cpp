/*
 * Tables of mask strings and expected results drive a TcxStandardMask through parsing, fitting raw
 * text to the mask, and checking and extracting what was entered. Each table row builds its own
 * Mask, so nothing carries over from one row to the next. Layout turns the parsed items into a
 * short string, which lets a row state the whole parse result as one literal. FitText, IsComplete
 * and ExtractValue work on the caller's string in place, so the loops hand them a copy of the
 * row's text.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/cxStandardMask.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

using namespace editors;

namespace {

struct Mask {
  explicit Mask(const std::string& text) { M->SetMask(text); }
  ~Mask() { M->Free(); }
  TcxStandardMask* operator->() const { return M; }
  // Declared last, yet its initializer runs before the constructor body, so SetMask already has an
  // object to work on.
  TcxStandardMask* M = rtl::Create<TcxStandardMask>();
};

// One letter per position: L literal, else the many item's kind, upper
// case for a required position.
std::string Layout(const TcxStandardMask* mask) {
  std::string s;
  for (int i = 0; i < mask->Count(); ++i) {
    TcxStandardMaskCustomItem* item = mask->Items(i);
    if (auto* literal = dynamic_cast<TcxStandardMaskLiteralItem*>(item)) {
      s += std::string("'") + literal->Character + "'";
      continue;
    }
    // Whatever is not a literal is taken to be a many item; the cast is unchecked, so a new item
    // class outside that family needs its own branch above.
    auto* many = static_cast<TcxStandardMaskManyItem*>(item);
    char kind = item->Is<TcxStandardMaskAlphaItem>()            ? 'l'
                : item->Is<TcxStandardMaskAlphaNumericItem>()   ? 'a'
                : item->Is<TcxStandardMaskASCIIItem>()          ? 'c'
                : item->Is<TcxStandardMaskNumericSymbolItem>()  ? '#'
                                                                : '9';
    // Subtracting 32 turns an ASCII lower-case letter into its capital, 'l' (108) into 'L' (76).
    // Digits have no such pair, hence the separate step from '9' to '0'.
    if (!many->Optional) kind = kind == '9' ? '0' : char(kind - 32);
    s += kind;
    s += many->CaseMode == smcUpper ? ">" : many->CaseMode == smcLower ? "<" : "";
  }
  return s;
}

TEST(cxStandardMask, Compiling) {
  // The separators are global settings, so they are reset on leaving the test, also when an
  // exception ends it.
  rtl::TFinally restore([] { rtl::ResetFormatSettings(); });
  // Unusual separators show that '/' and ':' in a mask become the locale's characters: 00/00 99:99
  // gives the literals '.' and 'h'.
  rtl::FormatSettings.DateSeparator = '.';
  rtl::FormatSettings.TimeSeparator = 'h';
  struct {
    const char* mask;
    const char* layout;
    bool fillFromRight, keepLiterals;
    char blank;
    const char* emptyText;
    // Differs from emptyText in having spaces for blanks: (999)000-0000 shows "(___)___-____" but
    // yields "(   )   -    ".
    const char* emptyValue;
  } cases[] = {
      {"(999)000-0000", "'('999')'000'-'0000", false, true, '_', "(___)___-____", "(   )   -    "},
      {"000;0;*", "000", false, false, '*', "***", "   "},
      {"000;1", "000", false, true, '_', "___", "   "},
      {"0;00", "0';'00", false, true, '_', "_;__", " ;  "},
      {"00;1;", "00';''1'';'", false, true, '_', "__;1;", "  ;1;"},
      {">LL<ll<>Aa", "L>L>l<l<Aa", false, true, '_', "______", "      "},
      {"Cc#", "Cc#", false, true, '_', "___", "   "},
      {"!00/00 99:99", "00'.'00' '99'h'99", true, true, '_', "__.__ __h__", "  .     h  "},
      {"a!\\9\\", "a'!''9'", false, true, '_', "_!9", " !9"},
      {"00;0; ", "00", false, false, ' ', "  ", "  "},
      {"", "", false, true, '_', "", ""},
  };
  for (const auto& c : cases) {
    Mask m(c.mask);
    EXPECT_EQ(Layout(m.M), c.layout) << c.mask;
    EXPECT_EQ(m->FillFromRight(), c.fillFromRight) << c.mask;
    EXPECT_EQ(m->KeepLiterals(), c.keepLiterals) << c.mask;
    EXPECT_EQ(m->BlankChar(), c.blank) << c.mask;
    EXPECT_EQ(m->EmptyText(), c.emptyText) << c.mask;
    EXPECT_EQ(m->EmptyValue(), c.emptyValue) << c.mask;
    EXPECT_EQ(m->MaskText(), c.mask);
  }
  // A new mask starts from the defaults again.
  Mask m("0;0;*");
  // Reuses the same object on purpose: the 0 and * fields of the first mask must not survive into
  // the second.
  m->SetMask("0");
  EXPECT_TRUE(m->KeepLiterals());
  EXPECT_EQ(m->BlankChar(), '_');
}

TEST(cxStandardMask, FittingText) {
  struct {
    const char* mask;
    const char* text;
    // With replaceChars off, >LL<ll leaves "abCD" as typed instead of giving "ABcd".
    bool replaceChars, ignoreKeepLiterals;
    const char* display;
  } cases[] = {
      {"00-00", "12", true, false, "12-__"},
      {"!00-00", "12", true, false, "__-12"},
      {"000", "1a2", true, false, "12_"},
      {"00-00", "12-34", true, false, "12-34"},
      {"00-00", "1234", true, false, "12-34"},
      {"00-00;0;_", "1234", true, false, "12-34"},
      {"00-00;0;_", "12-34", true, false, "12-34"},  // the '-' is dropped
      {"00-00;0;_", "1-234", true, true, "1_-23"},  // '-' meets the literal: the blank stays
      {"00-00", "1 34", true, false, "1_-34"},
      {"00-00", "1_-34", true, false, "1_-34"},
      {"00-00", "123456", true, false, "12-34"},
      {">LL<ll", "abCD", true, false, "ABcd"},
      {">LL<ll", "abCD", false, false, "abCD"},
      {"(999)000-0000", "5551234567", true, false, "(555)123-4567"},
      {"!999-99", "1-2", true, false, "__1-_2"},
      {"", "abc", true, false, ""},
  };
  for (const auto& c : cases) {
    Mask m(c.mask);
    std::string text = c.text;
    m->FitText(text, c.replaceChars, c.ignoreKeepLiterals);
    EXPECT_EQ(text, c.display) << c.mask << " <- " << c.text;
  }
}

TEST(cxStandardMask, CompletenessAndValues) {
  struct {
    const char* mask;
    const char* text;
    bool complete;
    // Null where the text is incomplete, which skips the comparison.
    const char* checked;  // the text after IsComplete
    const char* value;
  } cases[] = {
      {"00-90", "12-_3", true, "12-_3", "12- 3"},
      {"00-00", "12-_3", false, nullptr, "12- 3"},
      {"00-00;1;_", "12-__", false, nullptr, "12-  "},
      {"00-00;0;_", "12-__", false, nullptr, "12  "},
      {"00-00", "12-3", false, nullptr, "12-3"},
      {"00-00", "12+34", false, nullptr, "12+34"},
      {">LL", "ab", true, "AB", "ab"},
      {"l9", "  ", true, "  ", "  "},
      {"###", "+1-", true, "+1-", "+1-"},
      {"00;0;*", "1*", false, nullptr, "1 "},
  };
  for (const auto& c : cases) {
    Mask m(c.mask);
    std::string text = c.text;
    EXPECT_EQ(m->IsComplete(text), c.complete) << c.mask << " " << c.text;
    if (c.checked) {
      EXPECT_EQ(text, c.checked) << c.mask;
    }
    // IsComplete may have changed the case: for >LL it turns "ab" into "AB", while the value
    // expected from the original text is "ab".
    text = c.text;
    m->ExtractValue(text);
    EXPECT_EQ(text, c.value) << c.mask << " " << c.text;
  }
}

}  // namespace
