#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editors/cxRegExpr.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

using namespace editors;

namespace {

struct Engine {
  TcxRegExpr* R = rtl::Create<TcxRegExpr>();
  ~Engine() { R->Free(); }
  TcxRegExpr* operator->() const { return R; }
};

// Every error of a failed compile, full texts joined by " | "; "" when the
// pattern compiles.
std::string CompileErrors(TcxRegExpr* r, const std::string& pattern) {
  try {
    r->Compile(pattern);
    return "";
  } catch (const EcxRegExprError& e) {
    std::string s;
    for (int i = 0; i < e.Errors->Count(); ++i) s += (i ? " | " : "") + e.Errors->Items(i)->FullText();
    return s;
  }
}

// "full", "partial" (a prefix that can still complete) or "reject@i".
std::string Feed(TcxRegExpr* r, const std::string& input) {
  r->Restart();
  for (size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    if (!r->Advance(c)) return "reject@" + std::to_string(i);
  }
  return r->IsFinal() ? "full" : "partial";
}

TEST(cxRegExpr, CompileErrorsWithTheirPositions) {
  struct {
    const char* pattern;
    const char* errors;
  } cases[] = {
      {"  \t\r\n ", "The source stream is empty"},
      {"", "The source stream is empty"},
      {"[a", "Line1, Char3: Missing ']'"},
      {"'abc", "Line1, Char5: Missing ' ' '"},
      {"a{3", "Line1, Char4: Missing '}'"},
      {"(a", "Missing ')'"},
      {"a)", "Unnecessary ')'"},
      {"[a-c-e]", "Line1, Char5: Illegal '-'"},
      {"[z-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one"},
      {"[a-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one"},
      {"[]", "Line1, Char2: Can't create empty enumeration"},
      {"[^]", "Line1, Char3: Can't create empty enumeration"},
      {"a**", "Line1, Char3: The '*' quantifier cannot be applied here"},
      {"a?+", "Line1, Char3: The '+' quantifier cannot be applied here"},
      {"(a|b?)*", "Line1, Char7: The '*' quantifier cannot be applied here"},
      {"*a", "Line1, Char1: Illegal quantifier '*'"},
      {"(?:a)", "Line1, Char2: Illegal quantifier '?'"},
      {"a{2,1}", "Line1, Char5: Incorrect parameter quantifier"},
      {"a{,2}", "Line1, Char3: Incorrect parameter quantifier"},
      {"a{2x}", "Line1, Char4: Illegal 'x'"},
      {"a?{2}", "Line1, Char3: The parameter quantifier cannot be applied here"},
      {"{2}", "Line1, Char1: Incorrect parameter quantifier"},
      {"{2}a{3,1}", "Line1, Char1: Incorrect parameter quantifier | Line1, Char8: Incorrect parameter quantifier"},
      {"a{x}", "Line1, Char3: Illegal 'x'"},
      {"a{'}", "Line1, Char3: Illegal ' ' '"},
      {"(a)\\2", "Line1, Char4: Too big reference number"},
      {"a|", "The alternative should not be empty"},
      {"|a", "Line1, Char1: The alternative should not be empty"},
      {"()", "Line1, Char2: The block should not be empty"},
      {")(", "Line1, Char1: Illegal ')' | The alternative should not be empty"},
      {"\\x4", "Line1, Char4: Hexadecimal number expected"},
      {"\\x4g", "Line1, Char4: Hexadecimal number expected but 'g' found"},
      {"[a-", "Line1, Char4: Missing ']'"},
      {"\\ a", "Line1, Char2: The space character is not allowed after '\\'"},
      {"ab\r\n[c", "Line2, Char3: Missing ']'"},
      {"a\r\n\r\n  *+", "Line3, Char4: The '+' quantifier cannot be applied here"},
      // LF and CR end lines as CR LF does.
      {"ab\n[c", "Line2, Char3: Missing ']'"},
      {"ab\r[c", "Line2, Char3: Missing ']'"},
      {"a\n\r\n\r  *+", "Line4, Char4: The '+' quantifier cannot be applied here"},
      {"a\n'b", "Line2, Char3: Missing ' ' '"},
  };
  Engine r;
  for (const auto& c : cases) {
    EXPECT_EQ(CompileErrors(r.R, c.pattern), c.errors) << c.pattern;
    EXPECT_FALSE(r->IsCompiled()) << c.pattern;
  }
}

TEST(cxRegExpr, MatchesWholeInputAndTellsViablePrefixes) {
  struct {
    const char* pattern;
    const char* input;
    const char* result;
  } cases[] = {
      {"a b", "ab", "full"},
      {"'a b'", "a b", "full"},
      {"'a b'", "ab", "reject@1"},
      {"''''", "'", "full"},
      {"\\x41", "A", "full"},
      {"\\x4a\\x6B\\xfF\\xA0", "Jk\xff\xa0", "full"},  // hexadecimal digits of either case
      {"\\x4a", "j", "reject@0"},
      {"\\D\\t\\n\\r\\f\\a\\e", "x\t\n\r\f\a\x1b", "full"},
      {"\\D", "5", "reject@0"},
      {"\\0", "0", "full"},
      {"\\(\\d\\)", "(1)", "full"},
      {"abc", "ab", "partial"},
      {"abc", "abd", "reject@2"},
      {"abc", "abcd", "reject@3"},
      {"a{3}", "aaa", "full"},
      {"a{3}", "aa", "partial"},
      {"a{3}", "aaaa", "reject@3"},
      {"a{2,}", "a", "partial"},
      {"a{2,}", "aaaaa", "full"},
      {"a{2,4}", "aaaa", "full"},
      {"a{2,4}", "aaaaa", "reject@4"},
      {"a{0,2}", "", "partial"},  // a plain group in last place: not passable empty
      {"a{0,2}", "a", "full"},
      {"a]}-,^", "a]}-,^", "full"},  // ordinary characters outside sets and braces
      {"a{0}b", "b", "full"},
      {"(ab){2}", "abab", "full"},
      {"(a)\\1", "aa", "full"},
      {"(a|b)\\1", "ab", "full"},  // a copy of the pattern, not of the text
      {"(a?)", "", "partial"},      // a plain group is not passable empty
      {"(a?)", "a", "full"},
      {"a?", "", "full"},
      // After some input the text is complete when the pattern matches all
      // of it, also when the rest could match nothing (these were partial,
      // and xa{0} could never be completed).
      {"x(a?)", "x", "full"},
      {"x(a|b?)", "x", "full"},
      {"a{1,2}b{0,2}", "a", "full"},
      {"a{1,2}b{0,2}", "aa", "full"},
      {"a{1,2}b{0,2}", "aab", "full"},
      {"xa{0}", "x", "full"},
      {"\\d{1,3}x{0,2}", "12", "full"},
      {"(a(b?))(c?)", "a", "full"},
      {"(a(b?)c)", "ab", "partial"},
      {"a*?", "", "full"},
      {"a+*", "aaa", "full"},
      {"[^abc]", "d", "full"},
      {"[^abc]", "b", "reject@0"},
      {"[-a]", "-", "full"},
      {"[a-]", "-", "full"},
      {"[a\\-z]", "-", "full"},
      {"[a\\-z]", "b", "reject@0"},
      {"[.]", ".", "full"},
      {"[.]", "x", "reject@0"},
      // Quotes and the locale's separators inside a set.
      {"['a-']+", "-a-", "full"},
      {"['a-']", "b", "reject@0"},
      {"[/:]+", "/:/", "full"},
      {"[/:]", ".", "reject@0"},
      {"[\\d_]+", "1_2", "full"},
      {"[\\1]", "1", "full"},
      {".", "\x01", "full"},
      {"a|ab", "a", "full"},
      {"a|ab", "ab", "full"},
      {"\\w\\W\\s\\S", "a- x", "full"},
      {"\\d\\d/\\d\\d", "12/34", "full"},
      {"\\d\\d:\\d\\d", "12:3", "partial"},
      {"\\d+\\p\\d", "3.5", "full"},
      {"(\\d\\d)?/", "/", "full"},
      {"\\d+", "", "partial"},
  };
  Engine r;
  for (const auto& c : cases) {
    ASSERT_EQ(CompileErrors(r.R, c.pattern), "") << c.pattern;
    EXPECT_EQ(Feed(r.R, c.input), c.result) << c.pattern << " on \"" << c.input << '"';
  }
}

class TLiteralLog : public rtl::TObject {
 public:
  void Inserted(char c) { Typed += c; }
  void Removed() { ++RemovedCount; }
  std::string Typed;
  int RemovedCount = 0;
};

TEST(cxRegExpr, AutomaticLiteralsAreTypedAndRemoved) {
  Engine r;
  TLiteralLog* log = rtl::Create<TLiteralLog>();
  std::string& typed = log->Typed;
  int& removed = log->RemovedCount;
  r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(log, &TLiteralLog::Inserted);
  r->OnLiteralRemoved = TcxRegExprLiteralRemovedEvent(log, &TLiteralLog::Removed);
  r->SetAutoLiterals(true);

  r->Compile("\\d\\d/\\d\\d");
  char c = '1';
  EXPECT_TRUE(r->Advance(c));
  c = '2';
  EXPECT_TRUE(r->Advance(c));
  EXPECT_EQ(typed, "/");
  EXPECT_TRUE(r->StepBack());  // removes "/" and "2"
  EXPECT_EQ(removed, 1);
  c = '3';
  EXPECT_TRUE(r->Advance(c));  // "13/" now
  EXPECT_EQ(typed, "//");

  // Forced from the start, and kept once the input is complete.
  typed.clear();
  r->SetCaseInsensitive(true);
  r->Compile("abc");
  EXPECT_EQ(typed, "abc");
  EXPECT_TRUE(r->IsFinal());

  typed.clear();
  r->SetCaseInsensitive(false);
  r->Compile("a|ab");
  EXPECT_EQ(typed, "a");
  EXPECT_TRUE(r->IsFinal());  // no "b": the input is already complete

  typed.clear();
  r->Compile("(\\d\\d)?/");
  EXPECT_EQ(typed, "");  // a digit or the separator may come next

  // Turning them on after the compile inserts at once.
  typed.clear();
  r->SetAutoLiterals(false);
  r->Compile("'('\\d");
  EXPECT_EQ(typed, "");
  r->SetAutoLiterals(true);
  EXPECT_EQ(typed, "(");
  EXPECT_FALSE(r->AtStart());
  log->Free();
}

TEST(cxRegExpr, CaseInsensitiveSymbolsTakeThePatternsCase) {
  Engine r;
  r->SetCaseInsensitive(true);
  r->Compile("[a-z]");
  EXPECT_EQ(Feed(r.R, "A"), "reject@0");  // ranges ignore the flag
  r->Compile("[abc]");
  char c = 'A';
  EXPECT_TRUE(r->Advance(c));
  EXPECT_EQ(c, 'a');
  r->Compile("\xe9t\xe9");  // Windows-1252 letters fold too
  EXPECT_EQ(Feed(r.R, "\xc9T\xc9"), "full");
  // Every alternative sees the character as typed: 'a' turning "A" into
  // "a" must not hide it from [A-Z].
  r->Compile("(aX|[A-Z]Y)");
  EXPECT_EQ(Feed(r.R, "AY"), "full");
  EXPECT_EQ(Feed(r.R, "Ax"), "full");
  r->SetCaseInsensitive(false);
  EXPECT_EQ(Feed(r.R, "ax"), "reject@1");
}

TEST(cxRegExpr, StepBackRestartAndAcceptedText) {
  Engine r;
  r->Compile("\\d+");
  EXPECT_TRUE(r->AtStart());
  EXPECT_FALSE(r->StepBack());
  EXPECT_EQ(r->AcceptedText("1x2"), "12");
  EXPECT_TRUE(r->IsFinal());
  EXPECT_TRUE(r->StepBack());
  EXPECT_TRUE(r->StepBack());
  EXPECT_TRUE(r->AtStart());
  EXPECT_FALSE(r->IsFinal());
  char c = '5';
  EXPECT_TRUE(r->Advance(c));
  r->Restart();
  EXPECT_TRUE(r->AtStart());
  EXPECT_FALSE(r->StepBack());

  // A rejected character changes nothing.
  r->Compile("ab");
  c = 'a';
  EXPECT_TRUE(r->Advance(c));
  c = 'x';
  EXPECT_FALSE(r->Advance(c));
  c = 'b';
  EXPECT_TRUE(r->Advance(c));
  EXPECT_TRUE(r->IsFinal());
}

TEST(cxRegExpr, MatchingBeforeACompileIsRefused) {
  Engine r;
  char c = 'a';
  try {
    r->Advance(c);
    FAIL();
  } catch (const EcxEditError& e) {
    EXPECT_STREQ(e.what(), "Regular expression is not compiled");
  }
  EXPECT_THROW(r->IsFinal(), EcxEditError);
  EXPECT_NE(CompileErrors(r.R, "[a"), "");
  EXPECT_THROW(r->StepBack(), EcxEditError);
  // A failed compile after a good one leaves the engine uncompiled.
  r->Compile("a");
  EXPECT_TRUE(r->IsCompiled());
  EXPECT_EQ(r->Source(), "a");
  EXPECT_NE(CompileErrors(r.R, "a|"), "");
  EXPECT_FALSE(r->IsCompiled());
  EXPECT_EQ(r->Source(), "");
  EXPECT_EQ(r->Errors()->Count(), 1);
}

// Patterns that would loop forever, touch freed memory or grow without
// bound are refused or handled.
TEST(cxRegExpr, HostilePatternsAreRefusedOrSafe) {
  Engine r;
  for (const char* p : {"(a?){1,}", "(a*){0,}", "(a|b?){2,}", "((a?)){3,}", "(a?b?){1,}"})
    EXPECT_EQ(CompileErrors(r.R, p), "Line1, Char" + std::to_string(std::string(p).find('{') + 1) +
                                          ": The parameter quantifier cannot be applied here")
        << p;
  // Bounded repetitions of such groups stay legal.
  ASSERT_EQ(CompileErrors(r.R, "(a?){2,3}"), "");
  EXPECT_EQ(Feed(r.R, "aa"), "full");

  EXPECT_EQ(CompileErrors(r.R, "a{256}"), "Line1, Char3: Incorrect parameter quantifier");
  EXPECT_EQ(CompileErrors(r.R, "a{99999999999999999999}"), "Line1, Char3: Incorrect parameter quantifier");
  ASSERT_EQ(CompileErrors(r.R, "a{255}"), "");
  EXPECT_EQ(Feed(r.R, std::string(255, 'a')), "full");
  EXPECT_EQ(CompileErrors(r.R, "((a{200}){200}){200}"),
            "Line1, Char10: The regular expression is too complex | "
            "Line1, Char16: The regular expression is too complex");
  EXPECT_EQ(CompileErrors(r.R, std::string(300, '(') + "a" + std::string(300, ')')).substr(0, 14), "Line1, Char201");
  EXPECT_NE(CompileErrors(r.R, "a+" + std::string(5000, '?')), "");

  // A reference to a group that a repetition replaced copies the group as
  // it was written.
  ASSERT_EQ(CompileErrors(r.R, "(ab){2}\\1"), "");
  EXPECT_EQ(Feed(r.R, "ababab"), "full");
  ASSERT_EQ(CompileErrors(r.R, "(a(b)\\2){1,2}\\2\\1"), "");
  EXPECT_EQ(Feed(r.R, "abbbabb"), "full");
  // A reference inside its own group copies what the group held so far.
  ASSERT_EQ(CompileErrors(r.R, "(a\\1)"), "");
  EXPECT_EQ(Feed(r.R, "aa"), "full");

  // A group refused for its depth stays numbered; a reference copies it.
  EXPECT_NE(CompileErrors(r.R, "(a" + std::string(250, '+') + ")\\1"), "");

  // Duplicated paths do not multiply the state sets.
  ASSERT_EQ(CompileErrors(r.R, "((a|a)|(a|a))+((a|a)|(a|a))+"), "");
  EXPECT_EQ(Feed(r.R, std::string(2000, 'a')), "full");
}

// Counts up to the largest make ordinary masks: the optional places of
// {n,m} are not a nesting, and a key past them costs no more than one
// before them.
TEST(cxRegExpr, CountsUpToTheLargestAreOrdinaryMasks) {
  const struct {
    const char* Pattern;
    std::string Full;
    char More;  // one character too many
  } cases[] = {{"\\w{1,255}", std::string(255, 'w'), 'w'},
               {".{1,250}", std::string(250, '.'), '.'},
               {"[A-Z]{2}\\d{1,210}", "AB" + std::string(210, '7'), '7'},
               {"(ab){0,255}", [] {
                  std::string s;
                  for (int i = 0; i < 255; ++i) s += "ab";
                  return s;
                }(), 'a'},
               {"(\\d{1,200}-){3}x", std::string(200, '1') + "-1-" + std::string(200, '2') + "-x", 'x'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern);
    Engine r;
    ASSERT_EQ(CompileErrors(r.R, c.Pattern), "");
    r->Restart();
    rtl::Int64 most = 0;
    for (size_t i = 0; i < c.Full.size(); ++i) {
      const rtl::Int64 before = r->TransitionsFollowed();
      char ch = c.Full[i];
      ASSERT_TRUE(r->Advance(ch)) << i;
      most = std::max(most, r->TransitionsFollowed() - before);
    }
    EXPECT_TRUE(r->IsFinal());
    EXPECT_EQ(Feed(r.R, c.Full), "full");
    EXPECT_EQ(Feed(r.R, c.Full + c.More), "reject@" + std::to_string(c.Full.size()));
    EXPECT_LE(most, 20);
  }
  Engine r;
  ASSERT_EQ(CompileErrors(r.R, "\\d{1,3}"), "");
  EXPECT_EQ(Feed(r.R, "1"), "full");
  EXPECT_EQ(Feed(r.R, "123"), "full");
  EXPECT_EQ(Feed(r.R, "1234"), "reject@3");
}

TEST(cxRegExpr, CompilesFromAStreamAndKeepsACopy) {
  Engine r;
  try {
    r->Compile(static_cast<rtl::TStream*>(nullptr));
    FAIL();
  } catch (const EcxRegExprError& e) {
    EXPECT_EQ(e.Errors->Items(0)->FullText(), "The source stream is not assigned");
  }
  rtl::TStringStream* s = rtl::Create<rtl::TStringStream>("\\d\\d");
  s->Seek(rtl::Int64(0), rtl::soEnd);  // the whole stream counts, wherever it stands
  r->Compile(s);
  s->Free();
  ASSERT_NE(r->SourceStream(), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(r->SourceStream()->Memory()), size_t(r->SourceStream()->Size())),
            "\\d\\d");
  EXPECT_EQ(Feed(r.R, "12"), "full");
  EXPECT_NE(CompileErrors(r.R, "("), "");
  EXPECT_EQ(r->SourceStream(), nullptr);
}

TEST(cxRegExpr, LocaleSeparatorsAreReadWhenTheyAreNeeded) {
  struct Restore {
    ~Restore() { rtl::ResetFormatSettings(); }
  } restore;
  Engine r;
  TLiteralLog* log = rtl::Create<TLiteralLog>();
  r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(log, &TLiteralLog::Inserted);
  r->Compile("\\d/\\d:\\d\\p\\d");
  rtl::FormatSettings.DateSeparator = '-';
  rtl::FormatSettings.TimeSeparator = '.';
  rtl::FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(Feed(r.R, "1/2"), "reject@1");
  EXPECT_EQ(Feed(r.R, "1-2.3.4"), "full");  // \p kept the separator of the compile
  EXPECT_EQ(Feed(r.R, "1-2.3,4"), "reject@5");
  r->Restart();
  r->SetAutoLiterals(true);
  char c = '1';
  EXPECT_TRUE(r->Advance(c));
  EXPECT_EQ(log->Typed, "-");
  log->Free();
}

}  // namespace

namespace {

TEST(cxRegExpr, AKeyCostsBoundedWorkWhateverThePattern) {
  // Patterns of up to 1,000 characters typed into with automatic literals:
  // chains of optional items, where linking each to every later one made
  // every key follow the square of the chain, and nested repetitions that
  // force hundreds of literals over state sets of hundreds (the widest the
  // compile takes; a{97,}{97,} forced 9,409 over sets of thousands).
  std::string optional, alternatives;
  for (int i = 0; i < 500; ++i) optional += "a?";
  for (int i = 0; i < 160; ++i) alternatives += "(a|b)?";
  const struct {
    std::string Pattern;
    std::string Typed;
    rtl::Int64 Bound;  // transitions a compile or a key may follow
  } cases[] = {{optional, std::string(40, 'a'), 5000},
               {alternatives, "abbaab", 5000},
               {"(a?){255}b", "aab", 5000},
               {"a{16,}{16,}", "aaaa", 60000},
               {"b?a{16,}{16,}", "baaa", 60000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern.substr(0, 20));
    ASSERT_LE(c.Pattern.size(), 1000u);
    Engine r;
    TLiteralLog* log = rtl::Create<TLiteralLog>();
    r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(log, &TLiteralLog::Inserted);
    r->OnLiteralRemoved = TcxRegExprLiteralRemovedEvent(log, &TLiteralLog::Removed);
    r->SetAutoLiterals(true);
    ASSERT_EQ(CompileErrors(r.R, c.Pattern), "");
    rtl::Int64 most = r->TransitionsFollowed();
    auto key = [&](const std::function<void()>& Press) {
      const rtl::Int64 before = r->TransitionsFollowed();
      Press();
      most = std::max(most, r->TransitionsFollowed() - before);
    };
    for (int round = 0; round < 2; ++round) {
      for (char typed : c.Typed)
        key([&] {
          char ch = typed;
          EXPECT_TRUE(r->Advance(ch));
        });
      // Back to the start, the literals inserted on the way going too.
      for (int keys = 0; !r->AtStart(); ++keys) {
        ASSERT_LT(keys, 100);
        key([&] { r->StepBack(); });
      }
      EXPECT_GE(size_t(log->RemovedCount), log->Typed.size());
    }
    EXPECT_LE(most, c.Bound);
    log->Free();
  }
}

TEST(cxRegExpr, PatternsWhoseKeysWouldBeSlowAreTooComplex) {
  // The mask edit matches the text after the caret again on every key and
  // inserts forced literals within a bounded work: a pattern whose state
  // sets grow with the input, or whose forced literals run over wide sets,
  // is refused; wide ones that stay cheap compile.
  const struct {
    const char* Pattern;
    bool Compiles;
  } cases[] = {{"a{97,}{97,}", false},  {"b?a{97,}{97,}", false},  {"a{25,}{25,}", false},
               {"(x|a{40,}{40,})", false}, {"a{16,}{16,}", true},  {"(\\w+\\s?){50}", true},
               {"(a{255}){20}", true},     {"[a-z]{1,150}@[a-z]{1,150}\\.[a-z]{2,6}", true}};
  for (const auto& c : cases) {
    Engine r;
    EXPECT_EQ(CompileErrors(r.R, c.Pattern), c.Compiles ? "" : "The regular expression is too complex") << c.Pattern;
  }
}

}  // namespace


// The literal events may compile the engine again, restart it or free it,
// while a key inserts the literals a pattern forces or a step back removes
// them: the engine is then left as the event made it.
class THostileLog : public rtl::TObject {
 public:
  std::function<void()> OnInsert, OnRemove;
  void Inserted(char) {
    if (OnInsert) std::exchange(OnInsert, nullptr)();
  }
  void Removed() {
    if (OnRemove) std::exchange(OnRemove, nullptr)();
  }
};

TEST(cxRegExpr, LiteralEventsMayCompileRestartOrFreeTheEngine) {
  enum { kCompile, kRestart, kFree };
  for (const bool removing : {false, true})
    for (const int action : {kCompile, kRestart, kFree}) {
      SCOPED_TRACE(std::string(removing ? "removing, " : "inserting, ") + "action " + std::to_string(action));
      TcxRegExpr* r = rtl::Create<TcxRegExpr>();
      THostileLog* log = rtl::Create<THostileLog>();
      rtl::TFinally freeLog([&] { log->Free(); });
      r->OnLiteralInserted = TcxRegExprLiteralInsertedEvent(log, &THostileLog::Inserted);
      r->OnLiteralRemoved = TcxRegExprLiteralRemovedEvent(log, &THostileLog::Removed);
      r->Compile("\\d\\d'-ab-'\\d\\d");
      r->SetAutoLiterals(true);
      const auto act = [&] {
        if (action == kCompile) r->Compile("xyz");
        if (action == kRestart) r->Restart();
        if (action == kFree) std::exchange(r, nullptr)->Free();
      };
      char c = '1';
      ASSERT_TRUE(r->Advance(c));
      c = '2';
      if (removing) {
        ASSERT_TRUE(r->Advance(c));  // "12-ab-"
        log->OnRemove = act;
        EXPECT_FALSE(r->StepBack());
      } else {
        log->OnInsert = act;
        EXPECT_TRUE(r->Advance(c));
      }
      if (action == kFree) {
        EXPECT_EQ(r, nullptr);
        continue;
      }
      // The engine goes on with the pattern the event left it.
      r->SetAutoLiterals(false);
      EXPECT_EQ(Feed(r, action == kCompile ? "xyz" : "12-ab-34"), "full");
      r->Free();
    }
}
