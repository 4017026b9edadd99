/*
 * Checks how plain text and the smart date words are turned into regular expressions for date
 * input. Patterns are compared as text, and also compiled and fed one character at a time, because
 * a pattern can look right and still match the wrong input. The words come from a shared table
 * that can be loaded and released.
 */
#include <gtest/gtest.h>

#include <string>

#include "editors/cxDateUtils.h"
#include "editors/cxRegExpr.h"

using namespace editors;

namespace {

TEST(cxDateUtils, QuoteForRegExprQuotesRunsAndEscapesQuotes) {
  struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"", ""},
      {"abc", "'abc'"},
      {"o'clock", "'o'\\''clock'"},
      {"'", "\\'"},
      {"''a'", "\\'\\''a'\\'"},
      {"a.b|c", "'a.b|c'"},
  };
  for (const auto& c : cases) {
    // Starting with x shows that the quoted text is appended to the string and does not replace
    // it.
    std::string dest = "x";
    QuoteForRegExpr(dest, c.text);
    EXPECT_EQ(dest, std::string("x") + c.quoted) << c.text;
  }
}

// The quoted text compiles and matches exactly itself.
TEST(cxDateUtils, QuotedTextMatchesItself) {
  for (const char* text : {"o'clock", "'", "a'b'c", "(\\d)*", "\\'"}) {
    std::string pattern;
    QuoteForRegExpr(pattern, text);
    TcxRegExpr* r = rtl::Create<TcxRegExpr>();
    r->Compile(pattern);
    std::string s = text;
    bool ok = true;
    for (char ch : s) ok = ok && r->Advance(ch);
    EXPECT_TRUE(ok && r->IsFinal()) << text;
    r->Free();
  }
}

// Restart lets one compiled expression serve many texts. Accepting each character is not enough:
// "today+" is a valid beginning but does not end in a final state, so it fails.
bool Matches(TcxRegExpr* r, const std::string& text) {
  r->Restart();
  for (char c : text) {
    char ch = c;
    if (!r->Advance(ch)) return false;
  }
  return r->IsFinal();
}

TEST(cxDateUtils, SmartWordsWithOffsets) {
  std::string mask = "\\d\\d";
  AppendSmartDateWords(mask, false);
  EXPECT_TRUE(mask.starts_with("(\\d\\d)|('today'|'yesterday'|")) << mask;
  // The offset is a sign and one to four digits, so tomorrow+12 and today-1234 pass, while the
  // fifth digit of today+12345 is refused.
  EXPECT_TRUE(mask.ends_with("'bom'|'eom')((\\+|-)\\d(\\d(\\d\\d?)?)?)?")) << mask;
  EXPECT_EQ(SmartDateWord(cxSmartDateWordNow), "now");
  // An index outside the table names no word.
  for (int outside : {-1, cxSmartDateWordCount, INT32_MIN, INT32_MAX}) EXPECT_EQ(SmartDateWord(outside), "") << outside;
  TcxRegExpr* r = rtl::Create<TcxRegExpr>();
  r->Compile(mask);
  struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"12", true},      {"today", true},     {"tomorrow+12", true}, {"eom", true},
      {"now", false},    {"today-1234", true}, {"today+12345", false}, {"Friday", true},
      {"today+", false}, {"1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Matches(r, c.text), c.accepted) << c.text;
  r->Free();

  std::string withNow = "\\d";
  AppendSmartDateWords(withNow, true);
  r = rtl::Create<TcxRegExpr>();
  r->Compile(withNow);
  EXPECT_TRUE(Matches(r, "now+1"));
  r->Free();

  // An empty mask must add no empty alternative, or the expression would accept an empty text.
  std::string wordsOnly;
  AppendSmartDateWords(wordsOnly, false);
  EXPECT_TRUE(wordsOnly.starts_with("('today'|")) << wordsOnly;
  r = rtl::Create<TcxRegExpr>();
  r->Compile(wordsOnly);
  EXPECT_TRUE(Matches(r, "bom+7"));
  EXPECT_FALSE(Matches(r, ""));
  r->Free();
}

TEST(cxDateUtils, FinalizationReleasesTheWords) {
  LoadSmartDateWords();
  EXPECT_EQ(SmartDateWord(0), "today");
  FinalizecxDateUtils();
  EXPECT_EQ(SmartDateWord(0), "");
}

}  // namespace
