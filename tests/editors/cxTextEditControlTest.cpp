// The text edit on the headless display: its inner edit window framed in
// it, typing and the edit value, the maximum length on paste, the inner
// edit shown only while focused for a centred text, the window-text
// messages into short buffers, keys the editor handles (Left and Right
// over a selection, Tab), read-only clipboard messages, the caret index,
// password echo, what a form stores of it, and the lookup items: the
// incremental search with completion, and moves by keys and wheel where a
// family enables them.
#include <gtest/gtest.h>

#include "editors/cxTextEdit.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {
using namespace editors;
class TLookupKeysEdit;
}  // namespace

namespace {

struct TCounter : rtl::TObject {
  int Changes = 0, KeyPresses = 0;
  std::string Pressed;
  void Changed(rtl::TObject*) { ++Changes; }
  void Pressing(rtl::TObject*, char& Key) {
    ++KeyPresses;
    Pressed += Key;
  }
};

// A family that moves through its lookup items by keys and wheel, as the
// drop-down editors do.
class TLookupKeysEdit : public TcxTextEdit {
  RTL_DECLARE_CLASS(TLookupKeysEdit, TcxTextEdit)
 public:
  using TcxTextEdit::TcxTextEdit;
  bool LookupKeysEnabled(rtl::Integer) override { return true; }
};

// A family that edits numbers grouped in thousands.
class TGroupedNumberProperties : public TcxTextEditProperties {
  RTL_DECLARE_CLASS(TGroupedNumberProperties, TcxTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxTextEditProperties::TcxTextEditProperties;
  bool HasNumericValue() override { return true; }
  bool UsesThousandSeparators(bool) override { return true; }
};

class TGroupedNumberEdit : public TcxTextEdit {
  RTL_DECLARE_CLASS(TGroupedNumberEdit, TcxTextEdit)
 public:
  using TcxTextEdit::TcxTextEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TGroupedNumberProperties::StaticPropertiesClass();
  }
};

class TextEditTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("TextForm", {100, 100, 400, 300});
    Edit = NewEdit("Edit1", 10);
    Other = NewEdit("Edit2", 50);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    FoundationTest::TearDown();
  }
  template <class T = TcxTextEdit>
  T* NewEdit(const char* Name, int Top) {
    auto* e = rtl::Create<T>(Form);
    e->SetName(Name);
    e->SetBounds(10, Top, 150, 21);
    e->SetParent(Form);
    return e;
  }
  TcxCustomInnerTextEdit* Inner(TcxTextEdit* E) const { return E->InnerTextEditControl(); }
  void Focus(TcxTextEdit* E) {
    E->SetFocus();
    Settle();
  }
  void Key(rtl::Word VK, gui::TShiftState Shift = {}) {
    if (Shift.Contains(gui::ssCtrl)) Display->InjectKeyDown(win::VK_CONTROL);
    if (Shift.Contains(gui::ssShift)) Display->InjectKeyDown(win::VK_SHIFT);
    Display->InjectKey(uint8_t(VK));
    if (Shift.Contains(gui::ssShift)) Display->InjectKeyUp(win::VK_SHIFT);
    if (Shift.Contains(gui::ssCtrl)) Display->InjectKeyUp(win::VK_CONTROL);
    Settle();
  }
  void Type(const std::string& Text) {
    Display->InjectText(Text);
    Settle();
  }
  void SetCaret(TcxTextEdit* E, rtl::Integer Start, rtl::Integer Length = 0) {
    win::SendMessageA(Inner(E)->Handle(), win::EM_SETSEL, win::WPARAM(Start), Start + Length);
  }

  gui::TForm* Form = nullptr;
  TcxTextEdit* Edit = nullptr;
  TcxTextEdit* Other = nullptr;
};

// Keys and characters sent to the editor's window reach its edit window as
// typed ones do.
TEST_F(TextEditTest, SendKeyDownAndSendCharTypeIntoTheEditor) {
  Focus(Edit);
  for (char c : std::string("abc")) SendChar(Edit, c);
  EXPECT_EQ(Edit->Text(), "abc");
  SendKeyDown(Edit, win::VK_HOME);
  SendKeyDown(Edit, win::VK_DELETE);
  EXPECT_EQ(Edit->Text(), "bc");
}

TEST_F(TextEditTest, FramesAnInnerEditThatShowsTheValue) {
  TcxCustomInnerTextEdit* inner = Inner(Edit);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent(), Edit);
  EXPECT_EQ(Edit->FramedControl(), inner);
  EXPECT_TRUE(inner->Visible());  // left-aligned: always shown
  // Inside the frame, without a border of its own.
  const TRect client = Edit->ViewInfo()->ClientArea;
  EXPECT_GE(inner->Left(), client.left);
  EXPECT_GE(inner->Top(), client.top);
  EXPECT_EQ(win::GetWindowLongA(inner->Handle(), win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE, 0);
  Edit->SetEditValueProp(rtl::Variant(std::string("hello")));
  EXPECT_EQ(inner->Text(), "hello");
  EXPECT_EQ(Edit->Text(), "hello");
  EXPECT_FALSE(Edit->EditModified());
  Edit->SetText("world");
  EXPECT_EQ(rtl::VarToStr(Edit->EditValue()), "world");
  // Registered for forms and as an editor of the registry.
  EXPECT_NE(rtl::FindClass("TcxTextEdit"), nullptr);
}

TEST_F(TextEditTest, TypedTextBecomesTheValueWhenTheFocusLeaves) {
  TCounter counter;
  Edit->Properties()->OnChange = rtl::TNotifyEvent(&counter, &TCounter::Changed);
  Focus(Edit);
  EXPECT_TRUE(Edit->Focused());
  Type("abc");
  EXPECT_EQ(Edit->Text(), "abc");
  EXPECT_TRUE(Edit->ModifiedAfterEnter());
  EXPECT_EQ(counter.Changes, 3);
  Focus(Other);
  EXPECT_EQ(rtl::VarToStr(Edit->EditValue()), "abc");
  Edit->Properties()->OnChange = {};
}

// The head before the caret plus the pasted text is cut to MaxLength; a
// text already longer than it takes no paste.
TEST_F(TextEditTest, PasteIsLimitedByMaxLength) {
  Edit->Properties()->SetMaxLength(5);
  Edit->SetText("abc");
  Focus(Edit);
  SetCaret(Edit, 3);
  win::SetClipboardText("defgh");
  Key('V', {gui::ssCtrl});
  EXPECT_EQ(Edit->Text(), "abcde");
  EXPECT_EQ(Edit->SelStart(), 5);
  EXPECT_EQ(Edit->SelLength(), 0);

  Edit->Properties()->SetMaxLength(0);
  Edit->SetText("abcdefg");
  Edit->Properties()->SetMaxLength(5);
  SetCaret(Edit, 7);
  win::SetClipboardText("x");
  Key('V', {gui::ssCtrl});
  EXPECT_EQ(Edit->Text(), "abcdefg");
  // Replacing a selection counts what stays before it.
  SetCaret(Edit, 1, 6);
  Key('V', {gui::ssCtrl});
  EXPECT_EQ(Edit->Text(), "ax");
  // Typing stops at the limit too.
  SetCaret(Edit, 2);
  Type("yzuvw");
  EXPECT_EQ(Edit->Text(), "axyzu");
}

TEST_F(TextEditTest, CentredTextShowsTheInnerEditOnlyWhileFocused) {
  Focus(Other);
  Edit->SetText("mid");
  Edit->Properties()->Alignment()->SetHorz(gui::taCenter);
  Settle();
  EXPECT_FALSE(Edit->IsInnerEditVisible());
  EXPECT_FALSE(Inner(Edit)->Visible());
  EXPECT_EQ(Edit->ViewInfo()->Text, "mid");
  EXPECT_FALSE(Edit->ViewInfo()->InnerEditVisible);
  const auto innerAlignment = [&] {
    return win::GetWindowLongA(Inner(Edit)->Handle(), win::GWL_STYLE) & (win::ES_CENTER | win::ES_RIGHT);
  };
  Focus(Edit);
  EXPECT_TRUE(Edit->IsInnerEditVisible());
  EXPECT_TRUE(Inner(Edit)->Visible());
  EXPECT_EQ(win::GetFocus(), Inner(Edit)->Handle());
  EXPECT_EQ(innerAlignment(), win::LONG(win::ES_LEFT));  // left while editing, by default
  Focus(Other);
  EXPECT_FALSE(Inner(Edit)->Visible());
  EXPECT_FALSE(Edit->ViewInfo()->InnerEditVisible);
  // Where the properties keep the alignment while editing, the edit window
  // takes it.
  Edit->Properties()->SetUseLeftAlignmentOnEditing(false);
  Focus(Edit);
  EXPECT_EQ(Inner(Edit)->Alignment(), gui::taCenter);
  EXPECT_EQ(innerAlignment(), win::LONG(win::ES_CENTER));
  EXPECT_EQ(Edit->Text(), "mid");
}

TEST_F(TextEditTest, WindowTextIntoShortBuffers) {
  Edit->SetText("hello");
  struct Case {
    win::WPARAM Size;
    win::LRESULT Result;
    const char* Text;
  };
  for (const Case& c : {Case{0, 0, ""}, Case{1, 0, ""}, Case{4, 3, "hel"}, Case{6, 5, "hello"}, Case{20, 5, "hello"}}) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    const win::LRESULT result = win::SendMessageA(Edit->Handle(), win::WM_GETTEXT, c.Size, win::LPARAM(buffer));
    EXPECT_EQ(result, c.Result) << c.Size;
    if (c.Size > 0) EXPECT_STREQ(buffer, c.Text) << c.Size;
    if (c.Size == 0) EXPECT_EQ(buffer[0], '#');
  }
  EXPECT_EQ(win::SendMessageA(Edit->Handle(), win::WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(win::SendMessageA(Edit->Handle(), win::WM_SETTEXT, 0, win::LPARAM("set")), 1);
  EXPECT_EQ(Edit->Text(), "set");
}

TEST_F(TextEditTest, LeftAndRightCollapseASelection) {
  Edit->SetText("abcdef");
  Focus(Edit);
  SetCaret(Edit, 2, 3);
  Key(win::VK_LEFT);
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->SelLength(), 0);
  SetCaret(Edit, 2, 3);
  Key(win::VK_RIGHT);
  EXPECT_EQ(Edit->SelStart(), 5);
  EXPECT_EQ(Edit->SelLength(), 0);
  // With Shift the edit window extends the selection as usual.
  Key(win::VK_LEFT, {gui::ssShift});
  EXPECT_EQ(Edit->SelStart(), 4);
  EXPECT_EQ(Edit->SelLength(), 1);
}

TEST_F(TextEditTest, TabMovesTheFocusAndIsNeverTyped) {
  TCounter counter;
  Edit->SetOnKeyPress(gui::TKeyPressEvent(&counter, &TCounter::Pressing));
  Focus(Edit);
  Type("a");
  Key(win::VK_TAB);
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(counter.Pressed, "a");
  EXPECT_EQ(Edit->Text(), "a");
}

TEST_F(TextEditTest, ReadOnlyCutCopiesAndPasteAndClearDoNothing) {
  Edit->SetText("keep");
  Edit->Properties()->SetReadOnly(true);
  Focus(Edit);
  SetCaret(Edit, 0, 2);
  win::SetClipboardText("zz");
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_CUT, 0, 0);
  EXPECT_EQ(Edit->Text(), "keep");
  EXPECT_EQ(win::GetClipboardText(), "ke");
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_PASTE, 0, 0);
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_CLEAR, 0, 0);
  EXPECT_EQ(Edit->Text(), "keep");
  // Editable again: cut takes the selection out.
  Edit->Properties()->SetReadOnly(false);
  SetCaret(Edit, 0, 2);
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_CUT, 0, 0);
  EXPECT_EQ(Edit->Text(), "ep");
  EXPECT_EQ(win::GetClipboardText(), "ke");
}

TEST_F(TextEditTest, CaretCharIndex) {
  Focus(Edit);
  EXPECT_EQ(Edit->CaretCharIndex(), 0);  // an empty text
  Edit->SetText("abcdef");
  for (rtl::Integer i : {0, 1, 3, 5, 6}) {
    SetCaret(Edit, i);
    EXPECT_EQ(Edit->CaretCharIndex(), i);
  }
  // A text longer than the edit scrolls: the characters out to the left
  // lie at negative positions.
  std::string text;
  for (int i = 0; i < 60; ++i) text += char('a' + i % 26);
  Edit->SetText(text);
  for (rtl::Integer i : {60, 55, 30, 0, 20}) {
    SetCaret(Edit, i);
    EXPECT_EQ(Edit->CaretCharIndex(), i);
  }
}

TEST_F(TextEditTest, PasswordEchoAndCharCaseReachTheInnerEdit) {
  Edit->Properties()->SetEchoMode(eemPassword);
  EXPECT_EQ(win::SendMessageA(Inner(Edit)->Handle(), win::EM_GETPASSWORDCHAR, 0, 0), '*');
  Edit->Properties()->SetPasswordChar('#');
  EXPECT_EQ(win::SendMessageA(Inner(Edit)->Handle(), win::EM_GETPASSWORDCHAR, 0, 0), '#');
  Edit->Properties()->SetEchoMode(eemNormal);
  EXPECT_EQ(win::SendMessageA(Inner(Edit)->Handle(), win::EM_GETPASSWORDCHAR, 0, 0), 0);
  Edit->Properties()->SetCharCase(gui::ecUpperCase);
  Focus(Edit);
  Type("ab");
  EXPECT_EQ(Edit->Text(), "AB");
}

TEST_F(TextEditTest, FormStoresWhatIsSetAndReadsItBack) {
  Edit->SetText("stored");
  Edit->SetBeepOnEnter(false);
  Edit->SetTabOrder(0);
  Edit->Properties()->SetMaxLength(12);
  Edit->Properties()->Alignment()->SetHorz(gui::taRightJustify);
  const std::string first = fwtest::WrittenComponent(Edit);
  const std::string text = rtl::ObjectBinaryToText(first);
  for (const char* line : {"object Edit1: TcxTextEdit", "BeepOnEnter = False", "Properties.MaxLength = 12",
                           "Properties.Alignment.Horz = taRightJustify", "Text = 'stored'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("TabStop"), std::string::npos) << text;

  // Read back as the only control of another form.
  auto* form = NewForm("CopyForm");
  rtl::TFinally freed([&] { form->Free(); });
  auto* copy = rtl::Create<TcxTextEdit>(form);
  auto in = rtl::CreateOwned<rtl::TMemoryStream>();
  in->Write(first.data(), rtl::Integer(first.size()));
  in->SetPosition(0);
  in->ReadComponent(copy);
  copy->SetParent(form);
  EXPECT_EQ(copy->Text(), "stored");
  EXPECT_FALSE(copy->BeepOnEnter());
  EXPECT_EQ(copy->Properties()->MaxLength(), 12);
  EXPECT_EQ(fwtest::WrittenComponent(copy), first);
}

}  // namespace

RTL_IMPLEMENT_CLASS(TLookupKeysEdit)
RTL_IMPLEMENT_CLASS(TGroupedNumberProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TGroupedNumberProperties, TcxEditStyle, TcxCustomTextEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)
RTL_IMPLEMENT_CLASS(TGroupedNumberEdit)

namespace {

// Typed text is completed from the first item it starts, spelled as the
// item, with the rest selected; Backspace searches the typed part again.
TEST_F(TextEditTest, IncrementalSearchCompletesTypedText) {
  Edit->Properties()->LookupItems()->Add("Alpha");
  Edit->Properties()->LookupItems()->Add("Alto");
  Focus(Edit);
  const auto expect = [&](const char* Text, rtl::Integer SelStart, rtl::Integer SelLength, const char* What) {
    EXPECT_EQ(Edit->Text(), Text) << What;
    EXPECT_EQ(Edit->SelStart(), SelStart) << What;
    EXPECT_EQ(Edit->SelLength(), SelLength) << What;
  };
  Type("al");
  expect("Alpha", 2, 3, "al");
  EXPECT_TRUE(Edit->AutoCompleteSelection());
  Type("t");
  expect("Alto", 3, 1, "alt");
  Key(win::VK_BACK);
  expect("Alpha", 2, 3, "backspace");
  // Enter takes the completion: all of it selected.
  Key(win::VK_RETURN);
  expect("Alpha", 0, 5, "enter");
  // A text no item starts stays as typed.
  Key(win::VK_END);
  Type("x");
  expect("Alphax", 6, 0, "no item");
  EXPECT_FALSE(Edit->AutoCompleteSelection());
  // Without incremental search nothing is completed.
  Edit->SetText("");
  Edit->Properties()->SetIncrementalSearch(false);
  Type("al");
  expect("al", 2, 0, "off");
}

TEST_F(TextEditTest, LookupKeysAndWheelMoveThroughTheItems) {
  auto* e = NewEdit<TLookupKeysEdit>("Lookup", 90);
  for (const char* item : {"one", "two", "three"}) e->Properties()->LookupItems()->Add(item);
  Settle();
  Focus(e);
  int clicks = 0;
  TCounter counter;
  e->SetOnClick(rtl::TNotifyEvent(&counter, &TCounter::Changed));
  Key(win::VK_DOWN);
  EXPECT_EQ(e->Text(), "one");
  Key(win::VK_DOWN);
  EXPECT_EQ(e->Text(), "two");
  EXPECT_EQ(e->GetItemIndex(), 1);
  Key(win::VK_NEXT, {gui::ssCtrl});
  EXPECT_EQ(e->Text(), "three");
  Key(win::VK_DOWN);  // not circular
  EXPECT_EQ(e->Text(), "three");
  Key(win::VK_UP);
  EXPECT_EQ(e->Text(), "two");
  clicks = counter.Changes;
  EXPECT_EQ(clicks, 4);  // one click a change of item
  EXPECT_TRUE(e->ModifiedAfterEnter());
  const win::POINT p = At(e, 20, 10);
  Display->InjectWheel(p.x, p.y, 120);
  Settle();
  EXPECT_EQ(e->Text(), "one");
  Display->InjectWheel(p.x, p.y, -120);
  Settle();
  EXPECT_EQ(e->Text(), "two");
  // The plain text edit leaves these keys to its edit window.
  Edit->Properties()->LookupItems()->Add("item");
  Focus(Edit);
  Key(win::VK_DOWN);
  EXPECT_EQ(Edit->Text(), "");
}

// Items that shrink under the current one: Down and PageUp go as they go
// in an editor made with the new items and the same text.
TEST_F(TextEditTest, LookupKeysAfterTheItemsShrinkGoAsInAnEditorMadeWithThem) {
  auto* e = NewEdit<TLookupKeysEdit>("Lookup", 90);
  auto* fresh = NewEdit<TLookupKeysEdit>("Fresh", 130);
  for (const char* item : {"one", "two", "three", "four", "five", "six"}) e->Properties()->LookupItems()->Add(item);
  Settle();
  Focus(e);
  Key(win::VK_NEXT);
  ASSERT_EQ(e->Text(), "six");
  for (auto* edit : {e, fresh}) {
    edit->Properties()->LookupItems()->Clear();
    for (const char* item : {"one", "two"}) edit->Properties()->LookupItems()->Add(item);
  }
  fresh->SetText("six");
  for (const rtl::Word key : {rtl::Word(win::VK_PRIOR), rtl::Word(win::VK_DOWN)}) {
    std::string texts[2];
    for (auto* edit : {e, fresh}) {
      edit->SetText("six");
      Focus(edit);
      Key(key);
      texts[edit == fresh] = edit->Text();
    }
    EXPECT_EQ(texts[0], texts[1]) << key;
  }
}

// A focused editor of numbers groups the thousands as they are typed, the
// caret staying after the same digit.
TEST_F(TextEditTest, TypedNumbersAreGroupedInThousandsWithTheCaretKept) {
  auto* e = NewEdit<TGroupedNumberEdit>("Number", 90);
  Settle();
  Focus(e);
  Type("1234");
  EXPECT_EQ(e->Text(), "1,234");
  EXPECT_EQ(e->SelStart(), 5);
  Type("5");
  EXPECT_EQ(e->Text(), "12,345");
  EXPECT_EQ(e->SelStart(), 6);
  SetCaret(e, 0);
  Type("8");
  EXPECT_EQ(e->Text(), "812,345");
  SetCaret(e, 0);
  Type("9");
  EXPECT_EQ(e->Text(), "9,812,345");
  EXPECT_EQ(e->SelStart(), 1);
  // What is no number is left as typed.
  Type("x");
  EXPECT_EQ(e->Text(), "9x,812,345");
}


// A character from an input method goes in as one typed does; a
// double-byte one as its two bytes, completed as one character.
TEST_F(TextEditTest, InputMethodCharactersCompleteAsTypedOnes) {
  for (TcxTextEdit* e : {Edit, Other})
    for (const char* item : {"Alpha", "Alto", "A\x82\xA0Z"}) e->Properties()->LookupItems()->Add(item);
  Focus(Edit);
  Type("al");
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_IME_CHAR, 't', 0);
  Settle();
  Focus(Other);
  Type("alt");
  EXPECT_EQ(Edit->Text(), Other->Text());
  EXPECT_EQ(Edit->Text(), "Alto");
  EXPECT_EQ(Edit->SelStart(), Other->SelStart());
  EXPECT_EQ(Edit->SelLength(), Other->SelLength());
  Edit->SetText("");
  Focus(Edit);
  Type("a");
  win::SendMessageA(Inner(Edit)->Handle(), win::WM_IME_CHAR, 0x82A0, 0);
  Settle();
  EXPECT_EQ(Edit->Text(), "A\x82\xA0Z");
  EXPECT_EQ(Edit->SelStart(), 3);
  EXPECT_EQ(Edit->SelLength(), 1);
  // A composition asks whether the editor may be edited, as a key does.
  struct TAsked : rtl::TObject {
    int Asked = 0;
    void Editing(rtl::TObject*, bool&) { ++Asked; }
  } asked;
  auto* fresh = NewEdit("Fresh", 130);
  fresh->OnEditing = TcxEditEditingEvent(&asked, &TAsked::Editing);
  Settle();
  Focus(fresh);
  win::SendMessageA(Inner(fresh)->Handle(), win::WM_IME_COMPOSITION, 0, 0);
  EXPECT_EQ(asked.Asked, 1);
}

// A double click in the text is the editor's.
TEST_F(TextEditTest, ADoubleClickInTheTextReachesTheEditor) {
  TCounter counter;
  Edit->SetOnDblClick(rtl::TNotifyEvent(&counter, &TCounter::Changed));
  Edit->SetText("one two");
  Focus(Edit);
  const win::POINT p = At(Edit, 10, Edit->Height() / 2);
  Display->InjectClick(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_EQ(counter.Changes, 1);
}

// The editing routines a program calls take the selection out as the
// keys do: a deletion, a clear sent to the editor's window and a cut (which
// copies it first); a read-only editor keeps its text.
TEST_F(TextEditTest, SelectionTakenOutByAProgram) {
  const struct {
    const char* What;
    void (*Run)(TcxTextEdit*);
    bool ReadOnly;
    const char* Text;
    const char* Clipboard;
  } kCases[] = {
      {"delete", [](TcxTextEdit* e) { e->DeleteSelection(); }, false, "aef", "keep"},
      {"clear", [](TcxTextEdit* e) { win::SendMessageA(e->Handle(), win::WM_CLEAR, 0, 0); }, false, "aef", "keep"},
      {"cut", [](TcxTextEdit* e) { e->CutToClipboard(); }, false, "aef", "bcd"},
      {"clear, read-only", [](TcxTextEdit* e) { win::SendMessageA(e->Handle(), win::WM_CLEAR, 0, 0); }, true,
       "abcdef", "keep"},
  };
  Focus(Edit);
  for (const auto& c : kCases) {
    Edit->Properties()->SetReadOnly(false);
    Edit->SetText("abcdef");
    Edit->Properties()->SetReadOnly(c.ReadOnly);
    win::SetClipboardText("keep");
    SetCaret(Edit, 1, 3);
    c.Run(Edit);
    Settle();
    EXPECT_EQ(Edit->Text(), c.Text) << c.What;
    EXPECT_EQ(win::GetClipboardText(), c.Clipboard) << c.What;
    if (!c.ReadOnly) {
      EXPECT_EQ(Edit->SelStart(), 1) << c.What;
      EXPECT_EQ(Edit->SelLength(), 0) << c.What;
    }
  }
}

// What the properties set reaches the inner edit, as its interface tells
// the editor.
TEST_F(TextEditTest, ThePropertiesReachTheInnerEditAsItsInterfaceTells) {
  TcxTextEditProperties* p = Edit->Properties();
  p->SetCharCase(gui::ecUpperCase);
  p->SetEchoMode(eemPassword);
  p->SetPasswordChar('#');
  p->SetHideSelection(false);
  p->SetImeMode(gui::imHira);
  p->SetImeName("kana");
  p->SetOEMConvert(true);
  p->SetMaxLength(7);
  p->Alignment()->SetHorz(gui::taRightJustify);
  p->SetReadOnly(true);
  Settle();
  IcxInnerTextEdit* inner = Edit->InnerTextEdit();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetCharCase(), gui::ecUpperCase);
  EXPECT_EQ(inner->GetEchoMode(), eemPassword);
  EXPECT_EQ(inner->GetPasswordChar(), '#');
  EXPECT_FALSE(inner->GetHideSelection());
  EXPECT_EQ(inner->GetImeMode(), gui::imHira);
  EXPECT_EQ(inner->GetImeName(), "kana");
  EXPECT_TRUE(inner->GetOEMConvert());
  EXPECT_EQ(inner->GetMaxLength(), 7);
  EXPECT_EQ(inner->GetAlignment(), gui::taLeftJustify) << "left-aligned while edited";
  p->SetUseLeftAlignmentOnEditing(false);
  EXPECT_EQ(inner->GetAlignment(), gui::taRightJustify);
  EXPECT_TRUE(inner->GetReadOnly());
  EXPECT_EQ(inner->GetControl(), Inner(Edit));
  // Its selection text goes in as typed text does.
  p->SetReadOnly(false);
  p->SetEchoMode(eemNormal);
  p->SetCharCase(gui::ecNormal);
  Edit->SetText("abcd");
  SetCaret(Edit, 1, 2);
  inner->SetSelText("XY");
  EXPECT_EQ(Edit->Text(), "aXYd");
  EXPECT_EQ(inner->GetSelText(), "");
  SetCaret(Edit, 1, 2);
  inner->ClearSelection();
  EXPECT_EQ(Edit->Text(), "ad");
  EXPECT_FALSE(inner->GetKeyConsumed());
  // Bounds locked, the inner edit keeps its width while the editor grows.
  const rtl::Integer width = Inner(Edit)->Width();
  inner->LockBounds(true);
  Edit->SetWidth(Edit->Width() + 40);
  Settle();
  EXPECT_EQ(Inner(Edit)->Width(), width);
  inner->LockBounds(false);
  Edit->SetWidth(Edit->Width() + 1);
  Settle();
  EXPECT_EQ(Inner(Edit)->Width(), width + 41);
}

}  // namespace
