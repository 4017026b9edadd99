// The extended edit's own parts: the shared context menu a right click
// shows, the caret of its own shape made and destroyed with the focus, and
// the limit of its text's width in pixels.
#include <gtest/gtest.h>

#include "ExtendedControlsFixture.h"
#include "support/FreeOnEvent.h"
#include "controls/JvCaret.h"
#include "controls/JvEdit.h"
#include "controls/JvValidateEdit.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Menus.h"

using namespace controls;

namespace {

// A validating edit whose form description may set the selection, as a
// form's own edit class can publish it.
class TSelectingEdit : public TJvValidateEdit {
  RTL_DECLARE_CLASS(TSelectingEdit, TJvValidateEdit)
 public:
  using TJvValidateEdit::TJvValidateEdit;
};

constexpr rtl::TPropInfo kSelectingEditProps[] = {
    rtl::Prop<&TSelectingEdit::SelStart, &TSelectingEdit::SetSelStart>("SelStart"),
    rtl::Prop<&TSelectingEdit::SelLength, &TSelectingEdit::SetSelLength>("SelLength"),
};

}  // namespace

RTL_IMPLEMENT_CLASS(TSelectingEdit)

namespace {

class EditTest : public ectest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    Form = NewForm("EditHost");
    // A validating edit that takes any text, as the published properties
    // (ClipboardCommands among them) are its.
    Edit = rtl::Create<TJvValidateEdit>(Form);
    Edit->SetDisplayFormat(dfNone);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 120, 21);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Display->SetShowHook(nullptr);
    Form->Free();
    ControlTest::TearDown();
  }
  void Select(Integer start, Integer end) { win::SendMessageA(Edit->Handle(), win::EM_SETSEL, start, end); }

  // A right click on the edit; while the menu shows, its captions and
  // greyed items are noted and Keys are pressed.
  struct TShownMenu {
    int Shown = 0;
    std::vector<std::string> Captions;
    std::vector<bool> Enabled;
  };
  TShownMenu RightClick(std::initializer_list<uint8_t> Keys = {win::VK_ESCAPE}) {
    TShownMenu seen;
    const std::vector<uint8_t> keys(Keys);
    Display->SetShowHook([&](win::display::TSurfaceId id, const std::string& cls, const std::string&) {
      if (cls != win::WC_MENU) return;
      ++seen.Shown;
      const auto menu = win::HMENU(win::SendMessageA(reinterpret_cast<win::HWND>(id), win::MN_GETHMENU, 0, 0));
      for (int i = 0; i < win::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        win::GetMenuStringA(menu, win::UINT(i), text, sizeof text, win::MF_BYPOSITION);
        seen.Captions.push_back(text);
        seen.Enabled.push_back(!(win::GetMenuState(menu, win::UINT(i), win::MF_BYPOSITION) & win::MF_GRAYED));
      }
      for (uint8_t k : keys) Display->InjectKey(k);
    });
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT p = At(Edit, 20, 8);
    Display->InjectClick(p.x, p.y, win::display::mbRight);
    Settle();
    Display->SetShowHook(nullptr);
    return seen;
  }

  gui::TForm* Form = nullptr;
  TJvValidateEdit* Edit = nullptr;
};

// Undo, -, Cut, Copy, Paste, Delete, -, Select All.
std::vector<bool> Items(bool undo, bool cut, bool copy, bool paste, bool del, bool all) {
  return {undo, true, cut, copy, paste, del, true, all};
}

TEST_F(EditTest, ARightClickShowsTheSharedMenuEnabledForTheEditsState) {
  // Empty: nothing to select, cut, copy or delete.
  TShownMenu seen = RightClick();
  ASSERT_EQ(seen.Shown, 1);
  EXPECT_EQ(seen.Captions, (std::vector<std::string>{"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-",
                                                      "Select &All"}));
  EXPECT_EQ(seen.Enabled, Items(false, false, false, true, false, false));

  // With text and nothing selected; then with all of it selected.
  Edit->SetText("tiles");
  Select(2, 2);
  EXPECT_EQ(RightClick().Enabled, Items(false, false, false, true, false, true));
  Select(0, -1);
  EXPECT_EQ(RightClick().Enabled, Items(false, true, true, true, true, false));

  // Read-only: copying only.
  Edit->SetReadOnly(true);
  EXPECT_EQ(RightClick().Enabled, Items(false, false, true, false, false, false));
  Edit->SetReadOnly(false);
  // The published clipboard commands decide as well: without cutting.
  Edit->SetClipboardCommandsProperty({caCopy, caPaste, caClear, caUndo});
  Select(0, -1);
  EXPECT_EQ(RightClick().Enabled, Items(false, false, true, true, true, false));
  // An edit that does not publish them offers all but deleting's command.
  auto* plain = rtl::Create<TJvCustomEdit>(Form);
  plain->SetParent(Form);
  plain->SetClipboardCommands({caCopy});
  plain->SetReadOnly(false);
  plain->SetText("abc");
  win::SendMessageA(plain->Handle(), win::EM_SETSEL, 0, 1);
  gui::TPopupMenu* menu = plain->GetPopupMenu();
  EXPECT_TRUE(menu->Items()->Items(2)->Enabled());  // Cut
  plain->Free();
}

TEST_F(EditTest, TheMenusItemsWorkThroughTheEditsOwnHandling) {
  Edit->SetText("tiles");
  Select(1, 1);
  RightClick({'A'});  // Select All
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 5);
  win::SetClipboardText("");
  RightClick({'C'});  // Copy
  EXPECT_EQ(win::GetClipboardText(), "tiles");
  RightClick({'D'});  // Delete
  EXPECT_EQ(Edit->Text(), "");
  EXPECT_TRUE(RightClick().Enabled[0]);  // now there is something to undo
  RightClick({'U'});
  EXPECT_EQ(Edit->Text(), "tiles");
  // Cut and Paste move a part through the clipboard.
  Select(1, 4);
  RightClick({'T'});  // Cut
  EXPECT_EQ(Edit->Text(), "ts");
  EXPECT_EQ(win::GetClipboardText(), "ile");
  Select(2, 2);
  RightClick({'P'});  // Paste
  EXPECT_EQ(Edit->Text(), "tsile");
  // Pasting into a read-only edit does nothing, even when asked directly.
  Edit->SetReadOnly(true);
  win::SetClipboardText("xyz");
  Select(0, -1);
  Edit->Perform(win::WM_PASTE, 0, 0);
  EXPECT_EQ(Edit->Text(), "tsile");
}

TEST_F(EditTest, AnEditsOwnMenuWinsAndAFreedEditLeavesTheSharedMenu) {
  auto* own = rtl::Create<gui::TPopupMenu>(Form);
  Edit->SetPopupMenu(own);
  EXPECT_EQ(Edit->GetPopupMenu(), own);
  Edit->SetPopupMenu(nullptr);
  gui::TPopupMenu* shared = Edit->GetPopupMenu();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->PopupComponent(), Edit);
  // One menu for every edit, following the one that asked last.
  auto* other = rtl::Create<TJvCustomEdit>(Form);
  other->SetParent(Form);
  EXPECT_EQ(other->GetPopupMenu(), shared);
  EXPECT_EQ(shared->PopupComponent(), other);
  other->Free();
  EXPECT_EQ(shared->PopupComponent(), nullptr);
  // Without an edit its items do nothing.
  shared->Items()->Items(7)->Click();
}

// Entering and leaving reach the edit's events once each, however often
// the notices come.
TEST_F(EditTest, TheMouseEntersAndLeavesOnceEach) {
  struct TCount : rtl::TObject {
    int Enters = 0, Leaves = 0;
    void Enter(rtl::TObject*) { ++Enters; }
    void Leave(rtl::TObject*) { ++Leaves; }
  } count;
  Edit->SetOnMouseEnter(rtl::TNotifyEvent(&count, &TCount::Enter));
  Edit->SetOnMouseLeave(rtl::TNotifyEvent(&count, &TCount::Leave));
  Edit->Perform(win::CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(count.Leaves, 0) << "a leave without an enter";
  Edit->Perform(win::CM_MOUSEENTER, 0, 0);
  Edit->Perform(win::CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(count.Enters, 1);
  EXPECT_TRUE(Edit->MouseOver());
  Edit->Perform(win::CM_MOUSELEAVE, 0, 0);
  Edit->Perform(win::CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(count.Leaves, 1);
  EXPECT_FALSE(Edit->MouseOver());
}

// Disabling a focused edit takes its focus away; an OnExit that frees the
// edit then leaves it alone.
TEST_F(EditTest, AnEditFreedByItsOnExitAsItIsDisabledIsLeftAlone) {
  for (const bool validating : {true, false}) {
    TJvCustomEdit* edit = validating ? Edit : rtl::Create<TJvCustomEdit>(Form);
    edit->SetParent(Form);
    edit->SetFocus();
    Settle();
    ASSERT_TRUE(edit->Focused());
    struct TFreer : rtl::TObject {
      TJvCustomEdit* Victim = nullptr;
      void Exit(rtl::TObject*) { rtl::FreeObj(std::exchange(Victim, nullptr)); }
    } freer;
    freer.Victim = edit;
    edit->SetOnExit(rtl::TNotifyEvent(&freer, &TFreer::Exit));
    const rtl::TObjectWatch alive(edit);
    edit->SetEnabled(false);
    EXPECT_FALSE(alive.Alive());
  }
  Edit = nullptr;
}

TEST_F(EditTest, TheCaretOfItsOwnShapeComesAndGoesWithTheFocus) {
  auto* other = rtl::Create<TJvCustomEdit>(Form);
  other->SetParent(Form);
  other->SetTop(40);
  TJvCaret* caret = Edit->Caret();
  ASSERT_NE(caret, nullptr);
  Edit->SetFocus();
  Settle();
  EXPECT_FALSE(caret->SystemCaretMade());  // the default shape is the window's own
  caret->SetWidth(3);
  caret->SetHeight(14);
  EXPECT_TRUE(caret->SystemCaretMade());  // a change re-creates it at once
  other->SetFocus();
  Settle();
  // The focus has moved by the time the edit hears it is lost, so the caret
  // settings leave the caret to the edit's window, which destroys it.
  EXPECT_TRUE(other->Focused());
  Edit->SetFocus();
  Settle();
  EXPECT_TRUE(caret->SystemCaretMade());
  // Writing the property copies the settings.
  auto* settings = rtl::Create<TJvCaret>(other);
  settings->SetWidth(2);
  other->SetCaret(settings);
  EXPECT_EQ(other->Caret()->Width(), 2);
  EXPECT_NE(other->Caret(), settings);
  settings->Free();
}

TEST_F(EditTest, TheTextIsCutToThePixelLimitWithTheCaretKept) {
  Form->Canvas()->SetFont(Edit->Font());
  const Integer limit = Form->Canvas()->TextWidth("1234");
  Edit->SetText("123456");
  Select(2, 2);
  Edit->MaxPixel()->SetLength(limit);  // a new limit applies at once
  EXPECT_EQ(Edit->Text(), "1234");
  EXPECT_EQ(Edit->SelStart(), 2);
  // Typing past it is cut as the text changes; the caret stays at the end.
  Select(4, 4);
  win::SendMessageA(Edit->Handle(), win::WM_CHAR, '5', 1);
  EXPECT_EQ(Edit->Text(), "1234");
  EXPECT_EQ(Edit->SelStart(), 4);
  Edit->MaxPixel()->SetLength(0);
  win::SendMessageA(Edit->Handle(), win::WM_CHAR, '5', 1);
  EXPECT_EQ(Edit->Text(), "12345");
}

// The text cut to a new pixel limit fires OnChange, whose handler may free
// the edit: the caret is not placed after, nor (the limit assigned from
// another) the rest of the settings copied.
TEST_F(EditTest, AnEditFreedByTheChangeOfItsTextCutToALimitIsLeftAlone) {
  Form->Canvas()->SetFont(Edit->Font());
  const Integer limit = Form->Canvas()->TextWidth("12");
  for (const bool assigned : {false, true}) {
    SCOPED_TRACE(assigned ? "a limit assigned" : "a limit set");
    auto* edit = rtl::Create<TJvCustomEdit>(Form);
    edit->SetParent(Form);
    edit->SetText("123456");
    auto* settings = rtl::Create<TJvMaxPixel>(Form);
    settings->SetLength(limit);
    settings->SetUseControlFont(true);
    testsupport::TFreeOnEvent<TJvCustomEdit> freeing(edit);
    edit->SetOnChange(freeing.Handler<rtl::TNotifyEvent>());
    if (assigned) edit->SetMaxPixel(settings);
    else edit->MaxPixel()->SetLength(limit);
    EXPECT_EQ(freeing.Freed(), 1);
    settings->Free();
  }
}

// The selection a description sets is kept while it is read and applied
// when loading ends, after the text (which, set later, would clear it).
TEST_F(EditTest, TheSelectionAFormDescriptionSetsIsAppliedWhenLoadingEnds) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    rtl::RegisterProperties(TSelectingEdit::StaticClass(), kSelectingEditProps);
    rtl::RegisterClasses({&TSelectingEdit::StaticClass()});
  }
  const std::string text =
      "object Holder: TForm\n"
      "  object Picked: TSelectingEdit\n"
      "    Left = 8\n    Top = 8\n    Width = 120\n    Height = 21\n"
      "    DisplayFormat = dfNone\n"
      "    SelStart = 2\n    SelLength = 3\n"
      "    EditText = 'abcdef'\n"
      "  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  auto* edit = dynamic_cast<TSelectingEdit*>(holder->FindComponent("Picked"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "abcdef");
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_EQ(edit->SelText(), "cde");
  // Afterwards a selection goes to the window at once.
  edit->SetSelStart(1);
  edit->SetSelLength(4);
  EXPECT_EQ(edit->SelText(), "bcde");
  holder->Free();
}

// A disabled edit of its own colours draws them itself: the frame of a flat
// single border, the text where its alignment puts it, a password's
// characters hidden; the older descriptions' Ctl3D entries read into Flat.
TEST_F(EditTest, ADisabledEditDrawsItsOwnColoursAndOlderDescriptionsReadFlat) {
  Edit->SetText("WWWW");
  Edit->SetPasswordChar('*');
  Edit->SetAlignment(gui::taCenter);
  Edit->SetFlat(true);
  Edit->SetDisabledColor(gui::clYellow);
  Edit->SetDisabledColor(gui::clYellow);
  Edit->SetDisabledTextColor(gui::clRed);
  Edit->SetDisabledTextColor(gui::clRed);
  Edit->SetEnabled(false);
  Form->Repaint();
  Settle();
  const int w = Edit->ClientWidth(), h = Edit->ClientHeight();
  EXPECT_EQ(FormPixel(Form, Edit, 0, 0), gui::ColorToRGB(gui::clWindowFrame));
  EXPECT_EQ(FormPixel(Form, Edit, 3, h / 2), gui::clYellow);
  int reds = 0, left = w, right = -1;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (FormPixel(Form, Edit, x, y) == gui::clRed) {
        ++reds;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GT(reds, 0);
  // Four stars are narrower than four W's, and centred.
  auto measure = rtl::CreateOwned<gui::TBitmap>();
  measure->Canvas()->Font()->Assign(Edit->Font());
  EXPECT_LT(right - left, measure->Canvas()->TextWidth("WWWW") - 4);
  EXPECT_NEAR(left + right, w, 6);

  const std::string text =
      "object Holder: TForm\n"
      "  object Old: TJvValidateEdit\n"
      "    Left = 8\n    Top = 8\n    Width = 120\n    Height = 21\n"
      "    Ctl3D = False\n    ParentCtl3D = False\n    Modified = True\n"
      "  end\n"
      "end\n";
  gui::TForm* holder = ReadFormText(text);
  auto* old = dynamic_cast<TJvValidateEdit*>(holder->FindComponent("Old"));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->Flat());
  EXPECT_FALSE(old->ParentFlat());
  holder->Free();
}

// Cutting and clearing change a writable edit only.
TEST_F(EditTest, CutAndClearChangeOnlyAWritableEdit) {
  Edit->SetText("abcdef");
  Select(1, 3);
  win::SendMessageA(Edit->Handle(), win::WM_CUT, 0, 0);
  EXPECT_EQ(Edit->Text(), "adef");
  Select(0, 1);
  win::SendMessageA(Edit->Handle(), win::WM_CLEAR, 0, 0);
  EXPECT_EQ(Edit->Text(), "def");
  Edit->SetReadOnly(true);
  Select(0, 3);
  win::SendMessageA(Edit->Handle(), win::WM_CUT, 0, 0);
  win::SendMessageA(Edit->Handle(), win::WM_CLEAR, 0, 0);
  EXPECT_EQ(Edit->Text(), "def");
}

}  // namespace
