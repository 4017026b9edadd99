/*
 * Lets the base combo adapter handle the control's messages and, once a child window has been
 * created, searches the control's children for a list box to skin. The list box's skin state and
 * adapter are made here, replaced when another list box turns up, and freed in Destruct before the
 * base class goes.
 */
#include "skin/windows/acWWComboWnd.h"

#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"

RTL_IMPLEMENT_CLASS(skin::TacWWComboBoxWnd)

namespace skin {

using rtl::Integer;

namespace {

// A framework combo box of a style without a drop-down button has none.
bool HasDropDownButton(gui::TWinControl* Control) {
  auto* combo = dynamic_cast<gui::TComboBox*>(Control);
  return !combo || combo->Style() == gui::csDropDown || combo->Style() == gui::csDropDownList;
}

}  // namespace

TacWWComboBoxWnd::TacWWComboBoxWnd(gui::TWinControl* Control, bool RefreshFrame, const std::string& Section,
                                   TsSkinManager* Manager, TsCommonData* Data)
    : TacComboBoxWnd(Control->Handle(), RefreshFrame, Section, Manager, Data), ShowButton(HasDropDownButton(Control)) {}

void TacWWComboBoxWnd::Destruct() {
  // The list's adapter goes before the skin state it paints with.
  ForgetListBox();
  inherited::Destruct();
}

void TacWWComboBoxWnd::ForgetListBox() {
  FreeAdapterAndData(ListBoxAdapter, ListBoxData);
  ListBox = nullptr;
}

win::RECT TacWWComboBoxWnd::ButtonRect() {
  win::RECT window{};
  win::GetWindowRect(WndHandle, &window);
  const Integer w = window.right - window.left, h = window.bottom - window.top;
  const Integer a = ShowButton ? win::GetSystemMetrics(win::SM_CXVSCROLL) : 0;
  // Counted from the window's own corner, 2 pixels inside its edge. A window 100 wide with a
  // 17-pixel scroll bar gives 81 to 98, or 2 to 19 with right-to-left reading; without a button
  // the rectangle has no width.
  const Integer left = (win::GetWindowLongA(WndHandle, win::GWL_EXSTYLE) & win::WS_EX_RTLREADING) ? 2 : w - a - 2;
  return {left, 2, left + a, h - 2};
}

void TacWWComboBoxWnd::AdoptListBoxes(gui::TWinControl* Owner) {
  for (Integer i = 0; i < Owner->ControlCount(); ++i) {
    auto* list = dynamic_cast<gui::TCustomListBox*>(Owner->Controls(i));
    if (!list) continue;
    if (list != ListBox) {
      ForgetListBox();
      ListBox = list;
      ListBoxData = rtl::Create<TsCommonData>(list, false);
      if (CommonData->OwnManager) ListBoxData->SetSkinManager(CommonData->OwnManager);
      ListBoxData->SetSkinSection("EDIT");
    }
    SyncEditAdapter(ListBoxData, ListBoxAdapter);
    // An adapter that is already unhooked is freed between the two calls, so the second sync does
    // not carry on with it.
    if (ListBoxAdapter && ListBoxAdapter->Unhooked) FreeAdapter(ListBoxAdapter);
    SyncEditAdapter(ListBoxData, ListBoxAdapter);
  }
}

void TacWWComboBoxWnd::WndProc(rtl::TMessage& Message) {
  if (Message.Msg == win::WM_CTLCOLORLISTBOX) {
    PassOn(Message);
    return;
  }
  const bool childCreated = Message.Msg == win::WM_PARENTNOTIFY && win::LOWORD(Message.WParam) == win::WM_CREATE;
  TacComboBoxWnd::WndProc(Message);
  // The base call may have unhooked this adapter or taken its skin state, so both are looked at
  // again before the children are searched.
  if (!childCreated || Unhooked || !CommonData) return;
  if (auto* owner = CommonData->OwnerWinControl()) AdoptListBoxes(owner);
}

}  // namespace skin
