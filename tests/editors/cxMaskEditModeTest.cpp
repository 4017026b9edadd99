// The mask edit's modes against a fake edit of the tests' own: a text with
// an anchor and a caret that handles the keys and characters a mode sends
// it (and those the mode lets through) as the native edit does, and calls
// the mode back on every selection change that is not a quiet one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editors/cxMaskEdit.h"
#include "editors/cxRegExpr.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/user/Input.h"

using namespace editors;

namespace {

class TFakeEdit : public TcxMaskEditModeHost, public TcxMaskEditModeProperties {
 public:
  explicit TFakeEdit(TcxEditMaskKind Kind, const std::string& Mask, bool Ignore = false) : Ignore(Ignore) {
    switch (Kind) {
      case emkStandard: Mode = rtl::Create<TcxMaskEditStandardMode>(this, nullptr); break;
      case emkRegExpr: Mode = rtl::Create<TcxMaskEditRegExprMode>(this, nullptr); break;
      default: Mode = rtl::Create<TcxMaskEditRegExprExMode>(this, nullptr); break;
    }
    Mode->ApplyEditMask(Mask);
    Assign(Mode->EmptyValueText());
  }
  ~TFakeEdit() { Mode->Free(); }
  TFakeEdit(const TFakeEdit&) = delete;
  TFakeEdit& operator=(const TFakeEdit&) = delete;

  // The text as set from outside: formatted, shown, handed to the mode.
  void Assign(const std::string& Value) {
    const std::string shown = Mode->FormatText(Value, true);
    ModeSetDisplayValue(shown);
    Mode->TextAssigned(shown);
  }
  // The caret put at Position by the user (a click).
  void Click(int Position) {
    Anchor = Caret = Position;
    Changed();
  }
  void Select(int Start, int End) {
    Anchor = Start;
    Caret = End;
    Changed();
  }
  // A key as the mask edit routes it: the mode first, the native edit when
  // the mode lets it through.
  void Key(rtl::Word Vk, bool Shift = false) {
    ShiftHeld = Shift;
    Flag = Shift;
    bool native = true;
    switch (Vk) {
      case win::VK_LEFT: native = Mode->KeyLeft(); break;
      case win::VK_RIGHT: native = Mode->KeyRight(); break;
      case win::VK_HOME: native = Mode->KeyHome(); break;
      case win::VK_END: native = Mode->KeyEnd(); break;
      case win::VK_DELETE: native = Mode->KeyDelete(); break;
    }
    if (native) NativeKey(Vk);
    ShiftHeld = false;
  }
  void Type(const std::string& Chars) {
    for (char c : Chars) {
      const bool native = c == '\b' ? Mode->KeyBackspace() : Mode->KeyChar(c);
      if (native) NativeChar(c);
    }
  }
  void Paste(const std::string& Clip) {
    Mode->ClipboardTextLength = int(Clip.size());
    Mode->BeforePaste();
    const int start = ModeSelStart();
    std::string t = Text;
    t.replace(size_t(start), size_t(ModeSelLength()), Clip);
    Mode->ClipboardTextLength = int(Clip.size());
    const std::string shown = Mode->FormatText(t, true);
    ModeSetDisplayValue(shown);
    Mode->TextAssigned(shown);
    Anchor = Caret = std::min(start + int(Clip.size()), int(Text.size()));
    Changed();
    Mode->AfterPaste();
  }
  std::string Shown() const {
    // The text with the selection in brackets, the caret's end marked.
    std::string s = Text;
    const int a = std::min(Anchor, Caret), b = std::max(Anchor, Caret);
    s.insert(size_t(b), "]");
    s.insert(size_t(a), "[");
    return s;
  }

  TcxMaskEditCustomMode* Mode = nullptr;
  std::string Text;
  int Anchor = 0, Caret = 0;
  bool ShiftHeld = false, Flag = false;
  bool Ignore;
  bool Beeps = true;
  // What the mode asked of the native edit: caret moves and edits.
  int QuietMoves = 0;
  int NativeEdits = 0;
  gui::TEditCharCase Case = gui::ecNormal;

  // TcxMaskEditModeProperties
  bool BeepOnError() const override { return Beeps; }
  gui::TEditCharCase CharCase() const override { return Case; }
  bool CaseInsensitive() const override { return true; }
  bool IgnoreMaskBlank() const override { return Ignore; }

  // TcxMaskEditModeHost
  TcxMaskEditModeProperties* ModeProperties() override { return this; }
  bool ModeIsAttached() override { return true; }
  bool ModeWindowExists() override { return true; }
  std::string ModeText() override { return Text; }
  void ModeSetDisplayValue(const std::string& Value) override {
    Text = Value;
    Anchor = Caret = 0;
    Changed();
  }
  int ModeSelStart() override { return std::min(Anchor, Caret); }
  int ModeSelLength() override { return std::abs(Caret - Anchor); }
  int ModeCaretIndex() override { return Caret; }
  void ModeSetSelStart(int Value) override {
    QuietSelStart(Value);
    Changed();
  }
  void ModeSetSelLength(int Value) override {
    QuietSelLength(Value);
    Changed();
  }
  void QuietSelStart(int Value) override {
    ++QuietMoves;
    Anchor = Caret = Clamp(Value);
  }
  void QuietSelLength(int Value) override {
    Anchor = ModeSelStart();
    Caret = Clamp(Anchor + Value);
  }
  void SendOwnKey(rtl::Word Key) override { NativeKey(Key); }
  void SendOwnChar(char Char) override { NativeChar(Char); }
  void SendOwnText(const std::string& Chars) override {
    if (Chars.empty()) return;
    DeleteSelection();
    Text.insert(size_t(Caret), Chars);
    Anchor = Caret += int(Chars.size());
    ++NativeEdits;
    Changed();
  }
  bool ShiftFlag() override { return Flag; }
  void SetShiftFlag(bool Value) override { Flag = Value; }
  bool CharAllowed(char&, int) override { return true; }
  std::string ModePreparedEditValue() override { return Text; }
  bool ModeModifiedAfterEnter() override { return false; }
  void ModeChangeEditValue(const std::string& Value) override { Assign(Value); }

 private:
  int Clamp(int Value) const { return std::clamp(Value, 0, int(Text.size())); }
  void Changed() { Mode->CaretMoved(); }
  void DeleteSelection() {
    const int a = ModeSelStart();
    Text.erase(size_t(a), size_t(ModeSelLength()));
    Anchor = Caret = a;
  }
  // The native single-line edit.
  void NativeKey(rtl::Word Vk) {
    ++NativeEdits;
    const int a = ModeSelStart(), b = a + ModeSelLength();
    switch (Vk) {
      case win::VK_LEFT:
        if (ShiftHeld) Caret = Clamp(Caret - 1);
        else Anchor = Caret = a < b ? a : Clamp(Caret - 1);
        break;
      case win::VK_RIGHT:
        if (ShiftHeld) Caret = Clamp(Caret + 1);
        else Anchor = Caret = a < b ? b : Clamp(Caret + 1);
        break;
      case win::VK_HOME:
        Caret = 0;
        if (!ShiftHeld) Anchor = 0;
        break;
      case win::VK_END:
        Caret = int(Text.size());
        if (!ShiftHeld) Anchor = Caret;
        break;
      case win::VK_DELETE:
        if (a < b) DeleteSelection();
        else if (a < int(Text.size())) Text.erase(size_t(a), 1);
        break;
    }
    Changed();
  }
  void NativeChar(char Char) {
    ++NativeEdits;
    if (Char == '\b') {
      if (ModeSelLength() > 0) {
        DeleteSelection();
      } else if (Caret > 0) {
        Text.erase(size_t(Caret - 1), 1);
        Anchor = --Caret;
      }
    } else {
      DeleteSelection();
      Text.insert(size_t(Caret), 1, Char);
      Anchor = ++Caret;
    }
    Changed();
  }
};

uint64_t Bells() { return win::display::Headless().BellCount(); }

TEST(cxMaskEditStandardMode, KeysOverwriteAndSkipLiterals) {
  TFakeEdit e(emkStandard, "(999)000-0000");
  EXPECT_EQ(e.Shown(), "[(]___)___-____");
  e.Key(win::VK_HOME);
  EXPECT_EQ(e.Shown(), "([_]__)___-____");
  EXPECT_TRUE(e.Mode->CaretAtStart());  // Left here goes to the edit's pass-through
  e.Key(win::VK_LEFT);
  EXPECT_EQ(e.Shown(), "([_]__)___-____");

  struct {
    const char* keys;  // typed from the state the previous row left
    const char* shown;
  } steps[] = {
      {"1", "(1[_]_)___-____"},
      {"2", "(12[_])___-____"},
      {"x", "(12[_])___-____"},  // refused, no beep
      {"3", "(123)[_]__-____"},   // the caret skips the literals
      {"45", "(123)45[_]-____"},
      {"-", "(123)45[_]-____"},   // the literal is not an editable position
      {"6", "(123)456-[_]___"},
      {"\b", "(123)45[_]-____"},  // Backspace blanks the one before
      {"\b", "(123)4[_]_-____"},
  };
  const uint64_t bells = Bells();
  for (const auto& s : steps) {
    e.Type(s.keys);
    EXPECT_EQ(e.Shown(), s.shown) << "after " << s.keys;
  }
  EXPECT_EQ(Bells(), bells);

  // Typing with the caret on a literal places the character after it.
  e.Click(8);
  EXPECT_EQ(e.Shown(), "(123)4__[-]____");
  e.Type("7");
  EXPECT_EQ(e.Shown(), "(123)4__-7[_]__");

  // Delete over a selection blanks the editable positions and keeps the
  // literals.
  e.Select(3, 6);
  EXPECT_EQ(e.Shown(), "(12[3)4]__-7___");
  e.Key(win::VK_DELETE);
  EXPECT_EQ(e.Shown(), "(12[_])___-7___");

  e.Key(win::VK_END);
  EXPECT_EQ(e.Shown(), "(12_)___-7___[]");
  EXPECT_TRUE(e.Mode->CaretAtEnd());
  e.Key(win::VK_LEFT);
  EXPECT_EQ(e.Shown(), "(12_)___-7__[_]");
  e.Key(win::VK_RIGHT);
  e.Key(win::VK_RIGHT);
  EXPECT_EQ(e.Shown(), "(12_)___-7___[]");

  EXPECT_FALSE(e.Mode->IsValueComplete(e.Text));
  EXPECT_EQ(e.Mode->DisplayText(e.Text, true), "(12 )   -7   ");
}

TEST(cxMaskEditStandardMode, PasteOverwritesAndTheCaretSkipsALiteral) {
  TFakeEdit e(emkStandard, "000-000");
  e.Paste("123");
  EXPECT_EQ(e.Shown(), "123-[_]__");
  e.Paste("45");
  EXPECT_EQ(e.Shown(), "123-45[_]");
  e.Paste("6789");  // beyond the end: the last position
  EXPECT_EQ(e.Shown(), "123-45[6]");
}

TEST(cxMaskEditStandardMode, Completeness) {
  struct {
    const char* mask;
    bool ignore;
    const char* text;
    bool complete;
  } cases[] = {
      {"00-00", false, "12-34", true},  {"00-00", false, "12-_4", false},
      {"00-90", false, "12-_3", true},  {"00-00", true, "__-__", true},
      {"00-00", true, "1_-__", false},  {"00-00", false, "__-__", false},
  };
  for (const auto& c : cases) {
    TFakeEdit e(emkStandard, c.mask, c.ignore);
    EXPECT_EQ(e.Mode->IsValueComplete(c.text), c.complete) << c.mask << " " << c.text << " " << c.ignore;
  }
}

TEST(cxMaskEditRegExprMode, KeysKeepTheTextAPossibleMatch) {
  {
    TFakeEdit e(emkRegExpr, "\\d+");
    EXPECT_TRUE(e.Mode->IsValueComplete(""));
    const uint64_t bells = Bells();
    e.Type("a");
    EXPECT_EQ(e.Text, "");
    EXPECT_EQ(Bells(), bells + 1);
    e.Beeps = false;
    e.Type("b");
    EXPECT_EQ(Bells(), bells + 1);  // only with BeepOnError
    e.Type("12");
    EXPECT_EQ(e.Shown(), "12[]");
    e.Key(win::VK_LEFT);
    e.Type("x3");
    EXPECT_EQ(e.Shown(), "13[]2");
    EXPECT_TRUE(e.Mode->IsValueComplete(e.Text));
  }
  for (bool ignore : {false, true}) {
    TFakeEdit e(emkRegExpr, "\\d{3}", ignore);
    e.Type("1234");
    EXPECT_EQ(e.Text, "123");
    EXPECT_TRUE(e.Mode->IsValueComplete("123"));
    EXPECT_EQ(e.Mode->IsValueComplete("12"), ignore);
    EXPECT_FALSE(e.Mode->IsValueComplete("12a"));
  }
  {
    // A tail that may match nothing leaves the text before it complete.
    TFakeEdit e(emkRegExpr, "\\d{1,3}x{0,2}");
    for (const char* text : {"12", "123", "123x", "1xx"}) EXPECT_TRUE(e.Mode->IsValueComplete(text)) << text;
    EXPECT_FALSE(e.Mode->IsValueComplete("12y"));
  }
  {
    // Backspace would leave "1", which cannot start a match: the text
    // after the caret goes.
    TFakeEdit e(emkRegExpr, "a\\d");
    e.Assign("a1");
    EXPECT_EQ(e.Text, "a1");
    e.Click(1);
    e.Type("\b");
    EXPECT_EQ(e.Shown(), "[]");
  }
  {
    // Typing over a selection, and Delete cutting a tail that no longer fits.
    TFakeEdit e(emkRegExpr, "[a-z]\\d+");
    e.Type("b123");
    e.Select(1, 3);
    e.Type("x");  // refused: the selection stays
    EXPECT_EQ(e.Shown(), "b[12]3");
    e.Type("9");
    EXPECT_EQ(e.Shown(), "b9[]3");
    e.Key(win::VK_HOME);
    e.Key(win::VK_DELETE);
    EXPECT_EQ(e.Shown(), "[]");
    EXPECT_EQ(e.Mode->FormatText("1x2", true), "x2");
    EXPECT_EQ(e.Mode->FormatText("x1y2", true), "x12");
  }
}

// A key that does not go through as typed beeps, also when what it typed
// stays and the text after it is cut off.
TEST(cxMaskEditRegExprMode, AKeyThatCutsTheTailBeeps) {
  TFakeEdit e(emkRegExpr, "(ab|cd)e");
  e.Type("abe");
  uint64_t bells = Bells();
  e.Select(0, 1);
  e.Type("c");  // "cbe" cannot match: the c stays, "be" goes
  EXPECT_EQ(e.Shown(), "c[]");
  EXPECT_EQ(Bells(), bells + 1);
  e.Assign("abe");
  e.Select(1, 2);
  bells = Bells();
  e.Key(win::VK_DELETE);  // "ae" cannot match: the tail goes with the b
  EXPECT_EQ(e.Text, "a");
  EXPECT_EQ(Bells(), bells + 1);
  e.Beeps = false;
  e.Assign("abe");
  e.Select(0, 1);
  e.Type("c");
  EXPECT_EQ(Bells(), bells + 1) << "only with BeepOnError";
}

TEST(cxMaskEditRegExprMode, ABadPatternRaisesAndKeepsTheOldMask) {
  TFakeEdit e(emkRegExpr, "\\d+");
  try {
    e.Mode->ApplyEditMask("[a");
    FAIL() << "no error";
  } catch (const EcxMaskEditError& error) {
    EXPECT_EQ(std::string(error.what()), "Regular expression errors:\r\nLine1, Char3: Missing ']'");
  }
  EXPECT_EQ(e.Mode->EditMask(), "\\d+");
}

TEST(cxMaskEditRegExprExMode, ForcedLiteralsAreTypedAndRemoved) {
  rtl::TFinally restore([] { rtl::ResetFormatSettings(); });
  rtl::FormatSettings.DateSeparator = '.';
  {
    TFakeEdit e(emkRegExprEx, "\\d\\d/\\d\\d");
    EXPECT_EQ(e.Mode->EmptyValueText(), "");
    e.Type("12");
    EXPECT_EQ(e.Shown(), "12.[]");  // the locale's separator, typed by the mode
    e.Type("3");
    EXPECT_EQ(e.Shown(), "12.3[]");
    e.Type("\b");
    EXPECT_EQ(e.Shown(), "12.[]");
    e.Type("\b");  // the separator goes with the digit before it
    EXPECT_EQ(e.Shown(), "1[]");
    e.Type("45");
    EXPECT_EQ(e.Shown(), "14.5[]");
    e.Key(win::VK_LEFT);
    EXPECT_EQ(e.Shown(), "14.[]5");
    e.Key(win::VK_LEFT);  // never between a digit and the forced separator
    EXPECT_EQ(e.Shown(), "1[]4.5");
    e.Key(win::VK_RIGHT);
    EXPECT_EQ(e.Shown(), "14.[]5");
    EXPECT_FALSE(e.Mode->IsValueComplete(e.Text));
    EXPECT_TRUE(e.Mode->IsValueComplete("14.56"));
    EXPECT_EQ(e.Mode->FormatText("1234", true), "12.");
    // Delete takes one character, and a tail that no longer fits.
    e.Assign("12.34");
    e.Click(3);
    e.Key(win::VK_DELETE);
    EXPECT_EQ(e.Shown(), "12.[]4");
    e.Click(1);  // the separator goes with the 2, the 4 moves up, and the
    e.Key(win::VK_DELETE);  // separator it now forces is typed after it
    EXPECT_EQ(e.Shown(), "1[]4.");
    e.Assign("12.34");
    e.Click(1);
    e.Key(win::VK_DELETE);  // "134" cannot start a match: the tail goes
    EXPECT_EQ(e.Shown(), "1[]");
  }
  {
    TFakeEdit e(emkRegExprEx, "\\(\\d\\d\\d\\)");
    EXPECT_EQ(e.Mode->EmptyValueText(), "(");
    EXPECT_EQ(e.Text, "(");
    EXPECT_TRUE(e.Mode->IsValueComplete("("));
    EXPECT_FALSE(e.Mode->IsValueComplete("(1"));
    const uint64_t bells = Bells();
    e.Click(1);
    e.Type("\b");  // the literal the pattern starts with stays
    EXPECT_EQ(e.Shown(), "([]");
    EXPECT_EQ(Bells(), bells + 1);
    e.Click(0);
    e.Key(win::VK_DELETE);
    EXPECT_EQ(e.Text, "(");
    EXPECT_EQ(Bells(), bells + 2);
    e.Click(1);
    e.Type("123");
    EXPECT_EQ(e.Shown(), "(123)[]");
    EXPECT_TRUE(e.Mode->IsValueComplete(e.Text));
    e.Select(0, 5);
    e.Type("4");
    EXPECT_EQ(e.Shown(), "(4[]");
  }
}

// Keys over a selection in both regular-expression modes, the caret at
// either end of it (a selection made leftwards has it at the start): the
// arrows collapse it to their side, End goes to the end, Backspace deletes
// it (and a tail that can no longer follow), a refused character leaves it
// as it was; a paste goes in at the caret. Each case types once more after
// the key, so the mode's own idea of the split must agree with the caret.
TEST(cxMaskEditRegExprMode, KeysOverASelectionFromEitherEnd) {
  rtl::TFinally restore([] { rtl::ResetFormatSettings(); });
  rtl::FormatSettings.DateSeparator = '.';
  enum TStep { kRight, kLeft, kEnd, kBack, kTypeX, kPaste };
  const struct {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Text;
    int Anchor, Caret;
    TStep Step;
    const char* After;
    const char* Then;  // typed after the step
    const char* Final;
  } cases[] = {
      {emkRegExpr, "[a-z]\\d+", "b123", 3, 1, kRight, "b12[]3", "9", "b129[]3"},
      {emkRegExpr, "[a-z]\\d+", "b123", 3, 1, kLeft, "b[]123", "9", "b9[]123"},
      {emkRegExpr, "[a-z]\\d+", "b123", 1, 3, kEnd, "b123[]", "4", "b1234[]"},
      {emkRegExpr, "[a-z]\\d+", "b123", 1, 1, kEnd, "b123[]", "4", "b1234[]"},
      {emkRegExpr, "[a-z]\\d+", "b123", 3, 1, kTypeX, "b[12]3", "9", "b9[]3"},
      {emkRegExpr, "[a-z]\\d+", "b123", 1, 3, kBack, "b[]3", "9", "b9[]3"},
      {emkRegExpr, "[a-z]\\d+", "b123", 0, 1, kBack, "[]", "c", "c[]"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "12.34", 1, 1, kEnd, "12.34[]", "\b", "12.3[]"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "12.34", 4, 1, kRight, "12.3[]4", "\b", "12.[]4"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "12.34", 5, 3, kBack, "12.[]", "5", "12.5[]"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "12.34", 5, 3, kTypeX, "12.[34]", "5", "12.5[]"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "12.", 3, 3, kPaste, "12.34[]", "\b", "12.3[]"},
  };
  for (const auto& c : cases) {
    TFakeEdit e(c.Kind, c.Mask);
    e.Assign(c.Text);
    e.Select(c.Anchor, c.Caret);
    switch (c.Step) {
      case kRight: e.Key(win::VK_RIGHT); break;
      case kLeft: e.Key(win::VK_LEFT); break;
      case kEnd: e.Key(win::VK_END); break;
      case kBack: e.Type("\b"); break;
      case kTypeX: e.Type("x"); break;
      case kPaste: e.Paste("34"); break;
    }
    const std::string what = std::string(c.Mask) + " " + c.Text + " " + std::to_string(c.Anchor) + "-" +
                             std::to_string(c.Caret) + " step " + std::to_string(int(c.Step));
    EXPECT_EQ(e.Shown(), c.After) << what;
    e.Type(c.Then);
    EXPECT_EQ(e.Shown(), c.Final) << what;
  }
}

TEST(cxMaskEditRegExprExMode, AKeyCostsTheSameWhateverFollowsTheCaret) {
  // The text after the caret is matched again on every key; it used to be
  // walked with a caret move a character, and forced literals were typed a
  // character at a time, each a message to the native edit that lays its
  // text out again: keys cost the square of the text.
  {
    TFakeEdit e(emkRegExprEx, "(\\w+\\s?){50}");
    e.Type(std::string(300, 'w'));
    e.Key(win::VK_HOME);
    e.QuietMoves = e.NativeEdits = 0;
    e.Type("x");
    EXPECT_EQ(e.Text, "x" + std::string(300, 'w'));
    EXPECT_LE(e.QuietMoves, 2);
    EXPECT_LE(e.NativeEdits, 1);
  }
  {
    // 1,020 forced literals: typed at the start again, they go in at once
    // and what no longer fits after them is cut off.
    TFakeEdit e(emkRegExprEx, "(a{255}){4}");
    ASSERT_EQ(e.Text, std::string(1020, 'a'));
    e.Click(0);
    e.QuietMoves = e.NativeEdits = 0;
    e.Type("a");
    EXPECT_EQ(e.Text, std::string(1020, 'a'));
    EXPECT_LE(e.QuietMoves, 2);
    EXPECT_LE(e.NativeEdits, 2);
  }
}

TEST(cxMaskEditRegExprExMode, AMaskWhoseKeysWouldBeSlowIsTooComplex) {
  // a{97,}{97,} forces 9,409 literals over state sets of thousands: each
  // key took 77 ms, growing to 209 ms by the twelfth. It is refused, and
  // the mask before it stays.
  TFakeEdit e(emkRegExprEx, "\\d+");
  try {
    e.Mode->ApplyEditMask("a{97,}{97,}");
    FAIL() << "no error";
  } catch (const EcxMaskEditError& error) {
    EXPECT_EQ(std::string(error.what()), "Regular expression errors:\r\nThe regular expression is too complex");
  }
  EXPECT_EQ(e.Mode->EditMask(), "\\d+");
}

}  // namespace
