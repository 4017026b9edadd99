// The framework's list and combo boxes over their windows: items kept while
// the window does not exist and handed to it when it does, and choosing
// from a combo box's list with the mouse.
#include <limits>

#include "FrameworkTestSupport.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/ListBox.h"

namespace fwtest {
namespace {

// The same edits on a list box's and a combo box's items, made before the
// window exists and after: the window takes the saved items with their
// objects, and both answer alike.
TEST_F(FrameworkTest, ListAndComboItemsAnswerAlikeWithAndWithoutAWindow) {
  auto* form = NewForm("ItemsForm");
  auto* list = rtl::Create<gui::TListBox>(form);
  auto* combo = rtl::Create<gui::TComboBox>(form);
  // Objects stored with items: any objects will do.
  rtl::TObject* tagA = rtl::Create<gui::TLabel>(form);
  rtl::TObject* tagB = rtl::Create<gui::TLabel>(form);
  const std::vector<std::pair<gui::TWinControl*, rtl::TStrings*>> controls = {{list, list->Items()},
                                                                             {combo, combo->Items()}};
  for (auto [control, items] : controls) {
    SCOPED_TRACE(control->ClassName());
    items->Add("beta");
    items->Insert(0, "alpha");
    items->AddObject("gamma", tagA);
    items->Add("delta");
    items->Delete(3);
    EXPECT_FALSE(control->HandleAllocated());
    control->SetParent(form);
    EXPECT_EQ(items->Text(), "alpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(items->Objects(2), tagA);
    EXPECT_TRUE(control->HandleAllocated());
    EXPECT_EQ(items->IndexOf("beta"), 1);
    EXPECT_EQ(items->IndexOf("be"), -1);  // exact, not a prefix
    items->SetObjects(0, tagB);
    items->Insert(1, "after alpha");
    EXPECT_EQ(items->Objects(0), tagB);
    EXPECT_EQ(items->Strings(1), "after alpha");
    EXPECT_EQ(items->Count(), 4);
    EXPECT_THROW(items->Strings(4), rtl::EStringListError);
    EXPECT_THROW(items->Objects(-1), rtl::EStringListError);
  }
  // A list box keeps the chosen item when its text changes; a combo box
  // keeps what was typed when its items are cleared.
  list->SetItemIndex(2);
  list->Items()->SetStrings(2, "BETA");
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->Items()->Strings(2), "BETA");
  combo->SetText("typed");
  combo->Items()->Clear();
  EXPECT_EQ(combo->Items()->Count(), 0);
  EXPECT_EQ(combo->Text(), "typed");
}

TEST_F(FrameworkTest, AComboBoxsListIsChosenFromWithTheMouse) {
  auto* form = NewForm("ComboForm");
  auto* combo = rtl::Create<gui::TComboBox>(form);
  combo->SetStyle(gui::csDropDownList);
  combo->SetBounds(10, 10, 145, 21);
  combo->SetParent(form);
  for (const char* s : {"Deep Zoom", "PanoJS", "Zoomify", "None"}) combo->Items()->Add(s);
  form->Show();
  Settle();
  Click(combo, 20, 8);
  ASSERT_TRUE(combo->DroppedDown());
  win::RECT item;
  win::SendMessageA(combo->ListHandle(), win::LB_GETITEMRECT, 2, win::LPARAM(&item));
  win::POINT p{item.left + 10, (item.top + item.bottom) / 2};
  win::ClientToScreen(combo->ListHandle(), &p);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Settle();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "Zoomify");
}

// A selection length from the caret to past the text's end, as large as an
// int holds, selects to the end (the end was start + length, which wrapped
// past int's limit, in the edit's and the combo box's alike). The combo
// box's text, set before its window exists, is kept when the window is
// made for the selection (its edit was made empty).
TEST_F(FrameworkTest, ASelectionLengthAsLargeAsIntHoldsSelectsToTheEnd) {
  auto* form = NewForm("SelectionForm");
  auto* edit = rtl::Create<gui::TEdit>(form);
  edit->SetParent(form);
  edit->SetText("tiles and levels");
  edit->SetSelStart(6);
  edit->SetSelLength(std::numeric_limits<rtl::Integer>::max());
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(edit->SelText(), "and levels");
  auto* combo = rtl::Create<gui::TComboBox>(form);
  combo->SetParent(form);
  combo->SetText("Deep Zoom");
  ASSERT_FALSE(combo->HandleAllocated());
  combo->SetSelStart(5);
  EXPECT_EQ(combo->Text(), "Deep Zoom");
  EXPECT_EQ(combo->SelStart(), 5);
  combo->SetSelLength(std::numeric_limits<rtl::Integer>::max());
  EXPECT_EQ(combo->SelStart(), 5);
  EXPECT_EQ(combo->SelLength(), 4);
  EXPECT_EQ(combo->Text(), "Deep Zoom");
}

// A control whose window is made again by a handler while the first is
// being made (the first is destroyed there) keeps the second: it is the
// control's, and goes with it (the control forgot it, and the window
// outlived the control naming it).
class TRemakeOnCreate : public rtl::TObject {
 public:
  gui::TWinControl* Control = nullptr;
  win::TWndMethod Prev;
  bool Armed = false;
  void Proc(rtl::TMessage& Message) {
    if (Armed && Message.Msg == win::WM_CREATE) {
      Armed = false;
      Prev(Message);
      Control->DestroyHandle();
      Control->HandleNeeded();
      Message.Result = -1;
      return;
    }
    Prev(Message);
  }
};

TEST_F(FrameworkTest, AWindowMadeAgainWhileTheFirstIsMadeIsTheControls) {
  auto* form = NewForm("RemadeForm");
  auto* panel = rtl::Create<gui::TPanel>(form);
  panel->SetParent(form);
  rtl::TOwnedPtr<TRemakeOnCreate> hook(rtl::Create<TRemakeOnCreate>());
  hook->Control = panel;
  hook->Prev = panel->WindowProc();
  panel->SetWindowProc(win::TWndMethod(hook.get(), &TRemakeOnCreate::Proc));
  hook->Armed = true;
  panel->HandleNeeded();
  EXPECT_FALSE(hook->Armed);
  ASSERT_TRUE(panel->HandleAllocated());
  const win::HWND made = panel->Handle();
  EXPECT_TRUE(win::IsWindow(made));
  EXPECT_EQ(gui::FindControl(made), panel);
  panel->SetWindowProc(hook->Prev);
  panel->Free();
  EXPECT_FALSE(win::IsWindow(made));
}

// The same for a combo box: the nested making subclassed the new window's
// edit, and the first one's taking that edit's procedure for the edit's
// own had the edit's messages call themselves without end.
TEST_F(FrameworkTest, AComboBoxMadeAgainWhileItIsMadeKeepsItsEditWorking) {
  auto* form = NewForm("RemadeComboForm");
  auto* combo = rtl::Create<gui::TComboBox>(form);
  combo->SetParent(form);
  rtl::TOwnedPtr<TRemakeOnCreate> hook(rtl::Create<TRemakeOnCreate>());
  hook->Control = combo;
  hook->Prev = combo->WindowProc();
  combo->SetWindowProc(win::TWndMethod(hook.get(), &TRemakeOnCreate::Proc));
  hook->Armed = true;
  combo->HandleNeeded();
  EXPECT_FALSE(hook->Armed);
  combo->SetWindowProc(hook->Prev);
  ASSERT_NE(combo->EditHandle(), nullptr);
  win::SendMessageA(combo->EditHandle(), win::WM_SETTEXT, 0, win::LPARAM("Zoomify"));
  EXPECT_EQ(combo->Text(), "Zoomify");
}

}  // namespace
}  // namespace fwtest
