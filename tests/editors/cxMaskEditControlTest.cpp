// The mask edit on the headless display: keys typed into a focused editor
// go through the mode of its mask kind, Shift+Delete deletes backwards
// without a selection and cuts with one, the kind and the mask change
// together or the mask is dropped, and an unfocused standard mask shows
// its blanks and literals only when asked to.
#include <gtest/gtest.h>

#include <vector>

#include "editors/cxMaskEdit.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Input.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;

class MaskEditTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("MaskForm", {100, 100, 420, 260});
    Edit = rtl::Create<TcxMaskEdit>(Form);
    Edit->SetName("Edit");
    Edit->SetBoundsRect({10, 10, 210, 31});
    Edit->SetParent(Form);
    Other = rtl::Create<TcxMaskEdit>(Form);
    Other->SetName("Other");
    Other->SetBoundsRect({10, 50, 210, 71});
    Other->SetParent(Form);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }
  void Mask(TcxEditMaskKind Kind, const std::string& Mask) {
    Edit->Properties()->SetMaskKind(Kind);
    Edit->Properties()->SetEditMask(Mask);
  }
  void Enter() {
    Edit->SetFocus();
    Settle();
  }
  void Type(const std::string& Text) {
    Display->InjectText(Text);
    Settle();
  }
  void Key(uint8_t Vk, bool Shift = false) {
    if (Shift) Display->InjectKeyDown(win::VK_SHIFT);
    Display->InjectKey(Vk);
    if (Shift) Display->InjectKeyUp(win::VK_SHIFT);
    Settle();
  }
  std::string Text() { return Edit->InnerTextEdit()->GetText(); }
  // The text with the selection in brackets.
  std::string Shown() {
    std::string s = Text();
    const int a = Edit->SelStart(), b = a + Edit->SelLength();
    s.insert(size_t(b), "]");
    s.insert(size_t(a), "[");
    return s;
  }

  gui::TForm* Form = nullptr;
  TcxMaskEdit* Edit = nullptr;
  TcxMaskEdit* Other = nullptr;
};

TEST_F(MaskEditTest, StandardMaskKeys) {
  Mask(emkStandard, "(999)000-0000;1;_");
  Enter();
  EXPECT_EQ(Text(), "(___)___-____");
  Type("1");
  EXPECT_EQ(Shown(), "(1[_]_)___-____");
  Type("23");
  EXPECT_EQ(Shown(), "(123)[_]__-____");
  Key(win::VK_HOME);
  EXPECT_EQ(Shown(), "([1]23)___-____");
  Key(win::VK_BACK);  // over the selection: blanked
  EXPECT_EQ(Text(), "(_23)___-____");
  Key(win::VK_END);
  Type("x");  // refused
  EXPECT_EQ(Text(), "(_23)___-____");
}

TEST_F(MaskEditTest, RegularExpressionKeysAndTheLocaleSeparator) {
  rtl::TFinally restore([] { rtl::ResetFormatSettings(); });
  Mask(emkRegExpr, "\\d+");
  Enter();
  Type("1a2");
  EXPECT_EQ(Text(), "12");
  Edit->Properties()->SetEditMask("");
  Mask(emkRegExprEx, "\\d\\d/\\d\\d");
  Edit->SetEditValueProp(rtl::Variant(std::string()));
  Settle();
  Type("123");
  EXPECT_EQ(Text(), "12/3");
  Key(win::VK_BACK);
  EXPECT_EQ(Text(), "12/");
  Key(win::VK_BACK);
  EXPECT_EQ(Text(), "1");
}

// Left and Right over a selection collapse it to its start or its end in
// every kind (a standard mask past the literals at its edge), and with
// Shift they extend it.
TEST_F(MaskEditTest, LeftAndRightOverASelectionOrWithShift) {
  const struct {
    TcxEditMaskKind Kind;
    const char* Mask;
    const char* Typed;
    int SelStart, SelLength;
    uint8_t Key;
    bool Shift;
    const char* Shown;
  } kCases[] = {
      {emkStandard, "(999)000-0000;1;_", "12345", 0, 5, win::VK_LEFT, false, "([1]23)45_-____"},
      {emkStandard, "(999)000-0000;1;_", "12345", 3, 3, win::VK_LEFT, false, "(12[3])45_-____"},
      {emkStandard, "(999)000-0000;1;_", "12345", 3, 3, win::VK_RIGHT, false, "(123)4[5]_-____"},
      // A lone position takes the next one to its left, past literals.
      {emkStandard, "(999)000-0000;1;_", "12345", 5, 1, win::VK_LEFT, true, "(12[3)4]5_-____"},
      {emkStandard, "(999)000-0000;1;_", "12345", 2, 1, win::VK_LEFT, true, "([12]3)45_-____"},
      {emkStandard, "(999)000-0000;1;_", "12345", 2, 1, win::VK_RIGHT, true, "(1[23])45_-____"},
      // Shift+Home and Shift+End select from the position's left to an end.
      {emkStandard, "(999)000-0000;1;_", "12345", 5, 1, win::VK_HOME, true, "[(123)]45_-____"},
      {emkStandard, "(999)000-0000;1;_", "12345", 2, 1, win::VK_END, true, "(1[23)45_-____]"},
      {emkRegExpr, "[a-z]+", "abcdef", 1, 3, win::VK_LEFT, false, "a[]bcdef"},
      {emkRegExpr, "[a-z]+", "abcdef", 1, 3, win::VK_RIGHT, false, "abcd[]ef"},
      {emkRegExpr, "[a-z]+", "abcdef", 4, 0, win::VK_LEFT, true, "abc[d]ef"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "1234", 1, 3, win::VK_LEFT, false, "1[]2/34"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "1234", 1, 3, win::VK_RIGHT, false, "12/3[]4"},
      // A forced literal goes with the character before it.
      {emkRegExprEx, "\\d\\d/\\d\\d", "1234", 1, 0, win::VK_LEFT, true, "[1]2/34"},
      {emkRegExprEx, "\\d\\d/\\d\\d", "1234", 1, 0, win::VK_RIGHT, true, "1[2/]34"},
  };
  for (const auto& c : kCases) {
    Edit->Properties()->SetEditMask("");
    Mask(c.Kind, c.Mask);
    Edit->SetEditValueProp(rtl::Variant(std::string()));
    Enter();
    Type(c.Typed);
    Edit->SetSelStart(c.SelStart);
    Edit->SetSelLength(c.SelLength);
    const std::string before = Shown();
    Key(c.Key, c.Shift);
    EXPECT_EQ(Shown(), c.Shown) << before << " key " << int(c.Key) << (c.Shift ? " shift" : "");
  }
}

TEST_F(MaskEditTest, ShiftDeleteDeletesBackwardsOrCuts) {
  Mask(emkRegExpr, "[a-z]+");
  Enter();
  Type("abcd");
  Key(win::VK_DELETE, true);
  EXPECT_EQ(Shown(), "abc[]");
  Key(win::VK_LEFT, true);
  EXPECT_EQ(Edit->SelLength(), 1);
  Key(win::VK_DELETE, true);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(win::GetClipboardText(), "c");
  // A standard mask deletes backwards too: at the end of a full text it
  // blanks the last position, as Backspace does.
  Edit->Properties()->SetEditMask("");
  Mask(emkStandard, "(999)000-0000;1;_");
  Edit->SetEditValueProp(rtl::Variant(std::string()));
  Enter();
  Type("1234567890");
  ASSERT_EQ(Shown(), "(123)456-7890[]");
  Key(win::VK_DELETE, true);
  EXPECT_EQ(Shown(), "(123)456-789[_]");
}

TEST_F(MaskEditTest, TheKindAloneDropsTheMaskTogetherKeepsIt) {
  Edit->Properties()->SetMaskKind(emkRegExprEx);
  EXPECT_EQ(Edit->Mode()->MaskKind(), emkRegExprEx) << "the first change makes the mode of the kind";
  auto* fresh = rtl::Create<TcxMaskEdit>(Form);
  EXPECT_EQ(fresh->Mode()->MaskKind(), emkStandard);
  fresh->Free();

  Mask(emkStandard, "000-000");
  Edit->Properties()->SetMaskKind(emkRegExpr);
  EXPECT_EQ(Edit->Properties()->EditMask(), "");
  auto* source = rtl::Create<TcxMaskEditProperties>(nullptr);
  rtl::TFinally free([&] { source->Free(); });
  source->SetMaskKind(emkStandard);
  source->SetEditMask("00-00");
  Edit->Properties()->Assign(source);
  EXPECT_EQ(Edit->Properties()->EditMask(), "00-00");
  EXPECT_EQ(Edit->Mode()->MaskKind(), emkStandard);
  EXPECT_EQ(Edit->Mode()->EditMask(), "00-00");
}

TEST_F(MaskEditTest, AnUnfocusedStandardMaskShowsBlanksOnlyWhenAsked) {
  Mask(emkStandard, "00-00;0;_");
  // An incomplete value keeps the focus; a complete one lets it go.
  Enter();
  Type("12");
  Key(win::VK_TAB);
  EXPECT_TRUE(Edit->Focused());
  // The refused text is selected whole: typing starts again.
  Type("1234");
  Key(win::VK_TAB);
  ASSERT_FALSE(Edit->Focused());
  Edit->SetEditValueProp(rtl::Variant(std::string("12")));
  Settle();
  // The literal goes and the blanks show as spaces.
  EXPECT_EQ(Text(), "12  ");
  Edit->Properties()->SetAlwaysShowBlanksAndLiterals(true);
  Edit->SetEditValueProp(rtl::Variant(std::string("34")));
  Settle();
  EXPECT_EQ(Text(), "34-__");
}

// A form description sets a mask edit up by its published properties.
TEST_F(MaskEditTest, AFormDescriptionSetsItUp) {
  Mask(emkRegExprEx, "\\d\\d-\\d\\d");
  Edit->Properties()->SetIgnoreMaskBlank(true);
  Edit->SetText("12-34");
  Edit->SetBeepOnEnter(false);
  auto* form = NewForm("CopyForm");
  rtl::TFinally freed([&] { form->Free(); });
  auto* copy = rtl::Create<TcxMaskEdit>(form);
  const std::string first = fdtest::ReadInto(Edit, copy);
  copy->SetParent(form);
  const std::string text = rtl::ObjectBinaryToText(first);
  for (const char* line : {"object Edit: TcxMaskEdit", "Properties.MaskKind = emkRegExprEx",
                           "Properties.IgnoreMaskBlank = True", "BeepOnEnter = False", "Text = '12-34'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(copy->Properties()->MaskKind(), emkRegExprEx);
  EXPECT_EQ(copy->Properties()->EditMask(), "\\d\\d-\\d\\d");
  EXPECT_EQ(copy->Text(), "12-34");
  EXPECT_FALSE(copy->BeepOnEnter());
  EXPECT_EQ(fwtest::WrittenComponent(copy), first);
  EXPECT_NE(rtl::FindClass("TcxMaskEdit"), nullptr);
}

TEST_F(MaskEditTest, SeveralForcedLiteralsGoInTogether) {
  // Several literals are inserted into the inner edit in one replacement
  // of its selection; keys after them work as after typed ones.
  Mask(emkRegExprEx, "\\d'-abc-'\\d");
  Enter();
  Type("1");
  EXPECT_EQ(Shown(), "1-abc-[]");
  Type("2");
  EXPECT_EQ(Shown(), "1-abc-2[]");
  Key(win::VK_BACK);
  EXPECT_EQ(Text(), "1-abc-");
}


// Text inserted by a program goes through the mask as a paste does: a
// standard mask overwrites its positions, past its literals.
TEST_F(MaskEditTest, TextInsertedFromCodeGoesThroughTheMask) {
  Mask(emkStandard, "(999)000-0000;1;_");
  Enter();
  Edit->SetSelStart(1);
  Edit->InsertText("12345");
  EXPECT_EQ(Text(), "(123)45_-____");
  Mask(emkRegExpr, "[a-z]+");
  Edit->SetEditValueProp(rtl::Variant(std::string()));
  Enter();
  Edit->InsertText("ab1c");
  EXPECT_EQ(Text(), "abc") << "what the expression refuses is left out";
}

// Up and Down are the host's (a grid moves on), as every key of a
// read-only masked editor is: told after the key, the text unchanged.
// Ctrl+Left goes to the first position; a paste by key or by a program
// goes through the mask; a drag with the button down selects.
TEST_F(MaskEditTest, HostKeysControlArrowsPastesAndADrag) {
  struct TKeys : rtl::TObject {
    std::vector<rtl::Word> After;
    void Heard(rtl::TObject*, rtl::Word& Key, gui::TShiftState) { After.push_back(Key); }
  } keys;
  Edit->OnAfterKeyDown = gui::TKeyEvent(&keys, &TKeys::Heard);
  Mask(emkStandard, "(999)000-0000;1;_");
  Enter();
  Type("12345");
  Key(win::VK_UP);
  Key(win::VK_DOWN);
  EXPECT_EQ(Shown(), "(123)45[_]-____");
  EXPECT_EQ(keys.After, (std::vector<rtl::Word>{win::VK_UP, win::VK_DOWN}));
  const auto ctrl = [&](uint8_t Vk) {
    Display->InjectKeyDown(win::VK_CONTROL);
    Display->InjectKey(Vk);
    Display->InjectKeyUp(win::VK_CONTROL);
    Settle();
  };
  ctrl(win::VK_LEFT);
  EXPECT_EQ(Shown(), "([1]23)45_-____");
  win::SetClipboardText("987");
  ctrl('V');
  EXPECT_EQ(Shown(), "(987)[4]5_-____");
  Edit->PasteFromClipboard();
  EXPECT_EQ(Shown(), "(987)987-[_]___");
  const win::POINT from = At(Edit, 8, 10), to = At(Edit, 60, 10);
  Display->InjectMouseDown(from.x, from.y);
  Display->InjectMouseMove(to.x, to.y);
  Display->InjectMouseUp(to.x, to.y);
  Settle();
  EXPECT_GT(Edit->SelLength(), 1);
  Edit->Properties()->SetReadOnly(true);
  keys.After.clear();
  Key(win::VK_DELETE);
  EXPECT_EQ(Text(), "(987)987-____");
  EXPECT_EQ(keys.After, std::vector<rtl::Word>{win::VK_DELETE});
}

// A character typed over a selection that starts at a literal blanks the
// selection and goes into the first position after the literal; typed at a
// literal that ends the text, it is refused.
TEST_F(MaskEditTest, TypedOverASelectionStartingAtALiteral) {
  Mask(emkStandard, "(999)000-0000;1;_");
  Enter();
  Type("12345");
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  ASSERT_EQ(Shown(), "(123[)45]_-____");
  Type("9");
  EXPECT_EQ(Shown(), "(123)9[_]_-____");
  // At a literal the text ends with, no position is left: refused.
  Edit->Properties()->SetEditMask("");
  Mask(emkStandard, "00-;1;_");
  Edit->SetEditValueProp(rtl::Variant(std::string()));
  Enter();
  Type("123");
  EXPECT_EQ(Text(), "12-");
}

// The inner edit is a component the editor owns, which a program may free:
// the editor forgets it and goes on without one (its mask set, a value set
// through the mask, focus asked and given, painted).
TEST_F(MaskEditTest, AnInnerEditFreedByAProgramIsForgotten) {
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    if (focused) Enter();
    Edit->InnerTextEditControl()->Free();
    EXPECT_EQ(Edit->InnerTextEditControl(), nullptr);
    EXPECT_EQ(Edit->InnerEdit(), nullptr);
    EXPECT_EQ(Edit->FramedControl(), nullptr);
    EXPECT_FALSE(Edit->Focused());
    Mask(emkStandard, "99-99;1;_");
    Edit->SetEditValueProp(rtl::Variant(std::string("12-34")));
    EXPECT_EQ(rtl::VarToStr(Edit->EditValue()), "12-34");
    Edit->SetFocus();
    Edit->Invalidate();
    Settle();
    Edit->Free();
    Edit = rtl::Create<TcxMaskEdit>(Form);
    Edit->SetBoundsRect({10, 10, 210, 31});
    Edit->SetParent(Form);
    Settle();
  }
}

}  // namespace
