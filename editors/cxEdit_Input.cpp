// The edit control's input: keys (clear, default button, Tab, Enter,
// Escape and the navigation keys), the mouse with its double-click timer
// and the edit buttons, focus changes with validation and posting,
// clipboard messages, and activation in place by key or mouse.
#include <algorithm>

#include "editors/cxEdit.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"

namespace editors {

// -------------------------------------------------------------------- keys

// The key events, and what a key does, may free the editor: the key is
// then spent, so that nothing goes on to handle it.

void TcxCustomEdit::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  FEscapeHandled = false;
  const rtl::TObjectWatch self(this);
  if (!IsClickKey(Key, Shift)) inherited::KeyDown(Key, Shift);
  if (self.Alive() && Key != 0) DoEditKeyDown(Key, Shift);
  if (!self.Alive()) Key = 0;
}

void TcxCustomEdit::KeyPress(char& Key) {
  if (Key == 27 && FEscapeHandled) {
    FEscapeHandled = false;
    Key = 0;
    return;
  }
  const rtl::TObjectWatch self(this);
  gui::TWinControl::KeyPress(Key);
  if (self.Alive() && Key != 0) DoEditKeyPress(Key);
  if (!self.Alive()) Key = 0;
}

void TcxCustomEdit::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch self(this);
  gui::TWinControl::KeyUp(Key, Shift);
  if (self.Alive()) DoEditKeyUp(Key, Shift);
  if (!self.Alive()) Key = 0;
}

// What a key does may fire the editor's handlers (the change events,
// validation, focus moves), which may free it: nothing of it is touched
// after that.
void TcxCustomEdit::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch self(this);
  TcxCustomEditProperties* props = ActiveProperties();
  const gui::TShortCut shortCut = gui::ShortCut(Key, Shift);
  if (shortCut == props->ClearKey()) {
    Key = 0;
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    FIsUserEditing = true;
    rtl::TFinally editing([&] {
      if (self.Alive()) FIsUserEditing = false;
    });
    ChangeEditValue(rtl::Null());
    if (self.Alive()) FValidated = true;
    return;
  }
  if (shortCut == props->ButtonClickKey() && HasDefaultButton()) {
    // The character the shortcut will also make is not typed. Taking it
    // from the queue runs the thread's message hooks, which may free the
    // editor or change its buttons: the click goes to the default button
    // there is afterwards.
    if (HandleAllocated()) FlushMessages(Handle(), win::WM_CHAR, win::WM_CHAR, false);
    if (self.Alive()) ClickDefaultButton();
    Key = 0;
    return;
  }
  const bool canModify = CanKeyDownModifyEdit(Key, Shift);
  if (!self.Alive()) {
    Key = 0;
    return;
  }
  if (!canModify) {
    if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
    Key = 0;
    return;
  }
  switch (Key) {
    case win::VK_TAB:
      if (Focused() && !Shift.Contains(gui::ssCtrl) && !Shift.Contains(gui::ssAlt) && !props->HandlesTabKeyItself()) {
        BeforeTabNavigation(Shift);
        if (self.Alive() && OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
        if (!self.Alive() || Key == 0) {
          Key = 0;
          return;
        }
        Key = 0;
        if (gui::TCustomForm* form = gui::GetParentForm(this))
          form->SelectNext(form->ActiveControl(), !Shift.Contains(gui::ssShift), true);
        if (self.Alive() && HandleAllocated() && win::GetFocus() == Handle() && FInnerEdit) FInnerEdit->SafeSetFocus();
        return;
      }
      break;
    case win::VK_RETURN:
      if (props->ValidateOnEnter()) {
        Key = 0;
        LockChangeEvents(true);
        rtl::TFinally unlock([&] {
          if (self.Alive()) LockChangeEvents(false);
        });
        if (ValidateEdit(true) && NeedsPost()) PostEditValue(false);
        return;
      }
      break;
    case win::VK_ESCAPE:
      if (FModifiedAfterEnter) {
        Key = 0;
        Reset();
        if (self.Alive()) FEscapeHandled = true;
        return;
      }
      break;
  }
  if (!LetsNavigationKeysThrough() && Key >= win::VK_PRIOR && Key <= win::VK_DOWN) {
    if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
    Key = 0;
  }
}

// Escape gives the value back: the stored one where the data has a store,
// else the one the editor had when it got the focus.
void TcxCustomEdit::Reset() {
  if (!FModifiedAfterEnter || !ActiveProperties()->CanResetEditValue()) return;
  const rtl::TObjectWatch self(this);
  {
    LockChangeEvents(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockChangeEvents(false);
    });
    FModifiedAfterEnter = false;
    rtl::Variant value = FValueAtEnter;
    if (FDataBinding->ProviderInterface()->HasDataStore()) FDataBinding->ReadStoredValue(value);
    ChangeEditValue(value);
    if (!self.Alive()) return;
    SetModified(true);
    SelectAll();
  }
  if (self.Alive() && ActiveProperties()->ImmediatePost() && NeedsPost()) PostEditValue(false);
}

// ------------------------------------------------------------------ mouse

void TcxCustomEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  // OnDblClick and OnMouseDown may free the editor.
  const rtl::TObjectWatch self(this);
  if (Button == gui::mbLeft && FDblClickTimer->Enabled()) {
    FDblClickTimer->SetEnabled(false);
    if (ButtonAt({X, Y}) == -1) DblClick();
    if (!self.Alive()) return;
  }
  inherited::MouseDown(Button, Shift, X, Y);
  if (!self.Alive()) return;
  // Kept as the family always had it: a press would go on to the control
  // registered for the window under the cursor when that window is the
  // editor's own and the control is another one; both cannot hold at once,
  // so nothing is ever forwarded.
  if (HandleAllocated()) {
    TPoint p;
    GetCursorPosition(p);
    const win::HWND under = win::WindowFromPoint(p);
    gui::TWinControl* control = under ? gui::FindControl(under) : nullptr;
    if (under == Handle() && control && control != this) {
      const win::UINT msg = Button == gui::mbLeft    ? win::WM_LBUTTONDOWN
                            : Button == gui::mbRight ? win::WM_RBUTTONDOWN
                                                     : win::WM_MBUTTONDOWN;
      TPoint q = control->ScreenToClient(p);
      win::TMessage m{msg, ShiftStateToMouseKeys(GetCurrentShiftState()), win::MAKELPARAM(q.x, q.y), 0};
      control->DefaultHandler(m);
    }
  }
  if (Button == gui::mbLeft && HandleAllocated() && win::GetCapture() == Handle()) {
    const rtl::Integer index = ButtonAt({X, Y});
    if (index != -1 && ViewInfo()->ButtonsInfo[size_t(index)]->Data.State == ebsPressed) FCapturedButton = index;
  }
}

// Over a button a double click is a second press of it.
void TcxCustomEdit::DblClick() {
  TPoint p;
  GetCursorPosition(p);
  p = ScreenToClient(p);
  if (ButtonAt(p) == -1) {
    inherited::DblClick();
    return;
  }
  gui::TShiftState shift = GetCurrentShiftState();
  shift.Include(gui::ssLeft);
  const rtl::TObjectWatch self(this);
  MouseDown(gui::mbLeft, shift, p.x, p.y);
  if (self.Alive()) Click();
}

// ------------------------------------------------------------------- focus

// An OnEnter or OnExit handler may free the editor: what follows it touches
// the editor only while it lives.
void TcxCustomEdit::DoEnter() {
  if (IsDestroying() || ComponentState().Contains(rtl::csDestroying)) return;
  const rtl::TObjectWatch self(this);
  if (!FIsFocusing) {
    PushModifiedFlags();
    {
      rtl::TFinally pop([&] {
        if (self.Alive()) PopModifiedFlags();
      });
      inherited::DoEnter();
      if (!self.Alive()) return;
      // The value shown for editing fires the change events.
      if (SyncsDisplayOnFocusChange()) FDataBinding->UpdateDisplayValue();
      if (!self.Alive()) return;
      if (ActiveProperties()->CanResetEditValue()) FValueAtEnter = EditValue();
      if (SyncsDisplayOnFocusChange()) SynchronizeDisplayValue();
      if (!self.Alive()) return;
    }
    FModifiedAfterEnter = false;
  }
  RefreshAtCursor(false);
}

void TcxCustomEdit::DoExit() {
  const rtl::TObjectWatch self(this);
  const bool savedEditing = FIsUserEditing;
  FIsUserEditing = false;
  rtl::TFinally restore([&] {
    if (self.Alive()) FIsUserEditing = savedEditing;
  });
  if (IsDestroying() || ComponentState().Contains(rtl::csDestroying) || FIsFocusing) return;
  bool valid;
  PushModifiedFlags();
  {
    rtl::TFinally pop([&] {
      if (self.Alive()) PopModifiedFlags();
    });
    {
      LockChangeEvents(true);
      rtl::TFinally unlock([&] {
        if (self.Alive()) LockChangeEvents(false);
      });
      valid = ValidateEdit(true);
      if (self.Alive() && valid && !FIsInplace && NeedsPost()) PostEditValue(false);
    }
    if (!self.Alive()) return;
    if (SyncsDisplayOnFocusChange()) FDataBinding->UpdateDisplayValue();
    if (!self.Alive()) return;
    UpdateDrawValue();
    RefreshAtCursor(false);
  }
  // A value refused without a message keeps OnExit from firing.
  if (!valid) return;
  inherited::DoExit();
  if (self.Alive()) SetModifiedAfterEnter(false);
}

void TcxCustomEdit::FocusChanged() {
  if (IsDestroying() || ComponentState().Contains(rtl::csDestroying) || FIsFocusing) return;
  const bool active = Focused() && gui::Application && gui::Application->Active();
  if (active == FLastActive) return;
  FLastActive = active;
  const rtl::TObjectWatch self(this);
  inherited::FocusChanged();
  if (!self.Alive()) return;
  UpdateDrawValue();
  gui::TCustomForm* form = gui::GetParentForm(this);
  bool validate = false;
  if (form && !form->Visible() && form->FormState().Contains(gui::fsModal) && form->ModalResult() != gui::mrNone &&
      form->ModalResult() != gui::mrCancel)
    validate = true;
  if (!active && HandleAllocated() && Parent() && Parent() == form && form->ControlCount() == 1 &&
      GetTopLevelAncestorWindow(Handle()) == GetTopLevelAncestorWindow(win::GetFocus()))
    validate = true;
  if (validate) ValidateEdit(false);
}

// --------------------------------------------------------------- messages

void TcxCustomEdit::WndProc(win::TMessage& Message) {
  if (Message.Msg == win::WM_NCCALCSIZE && FRegionUpdate) {
    Message.Result = 0;
    return;
  }
  inherited::WndProc(Message);
}

void TcxCustomEdit::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_COPY:
    case win::WM_CUT:
    case win::WM_PASTE:
      ClipboardMessage(Message);
      return;
    case win::CM_DIALOGCHAR:
      CMDialogChar(Message);
      return;
    case win::CM_SHOWINGCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (Showing()) PlaceInnerControl();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

void TcxCustomEdit::DefaultHandler(win::TMessage& Message) {
  if (Message.Msg == win::WM_CONTEXTMENU && FIsInplace) return;
  inherited::DefaultHandler(Message);
}

void TcxCustomEdit::ClipboardMessage(win::TMessage& Message) {
  const bool noChange = ActiveProperties()->ReadOnly() || !FDataBinding->HasProviderData();
  if (Message.Msg == win::WM_COPY) {
    CopyToClipboard();
    return;
  }
  if (Message.Msg == win::WM_PASTE && noChange) return;
  // The change events of the new text may free the editor.
  const rtl::TObjectWatch self(this);
  FIsUserEditing = true;
  rtl::TFinally editing([&] {
    if (self.Alive()) FIsUserEditing = false;
  });
  if (Message.Msg == win::WM_PASTE)
    PasteFromClipboard();
  else if (noChange)
    CopyToClipboard();
  else
    CutToClipboard();
}

// A button answers its accelerator while it is shown (it has a view info)
// and its state is not disabled: a hidden button, or one of a disabled
// editor, does not.
void TcxCustomEdit::CMDialogChar(win::TMessage& Message) {
  TcxEditButtons* buttons = ActiveProperties()->Buttons();
  for (rtl::Integer i = 0; i < buttons->Count(); ++i) {
    TcxEditButton* b = buttons->Items(i);
    if (!b->Enabled() || !Enabled() || !gui::IsAccel(rtl::Word(Message.WParam), b->Caption())) continue;
    const auto& infos = ViewInfo()->ButtonsInfo;
    const bool shown = std::any_of(infos.begin(), infos.end(), [i](const TcxEditButtonViewInfo* info) {
      return info->Index == i && info->Data.State != ebsDisabled;
    });
    if (!shown) continue;
    DoButtonClick(i);
    Message.Result = 1;
    return;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------- in place

void TcxCustomEdit::Activate(TcxCustomEditData*& AEditData) {
  if (!AEditData && GetEditDataClass()) AEditData = GetEditDataClass()(this);
  FEditData = AEditData;
  if (FEditData && FEditData->Cleared) {
    EditDataCleared();
    FEditData->Cleared = false;
  }
  const rtl::TObjectWatch self(this);
  SetVisible(true);
  if (self.Alive() && HandleAllocated() && CanFocus()) {
    SetFocus();
    if (self.Alive() && ActiveProperties()->AutoSelect()) SelectAll();
  }
  if (!self.Alive()) return;
  SynchronizeDisplayValue();
  if (self.Alive()) SetModified(false);
}

// The inner control's own procedure is kept and called from the editor's.
void TcxCustomEdit::SubclassInnerEdit() {
  if (!FInnerEdit || FInnerSubclassed) return;
  gui::TWinControl* control = FInnerEdit->GetControl();
  FSavedInnerWindowProc = control->WindowProc();
  control->SetWindowProc(win::TWndMethod(this, &TcxCustomEdit::InnerEditWindowProc));
  FInnerSubclassed = true;
}

void TcxCustomEdit::UnsubclassInnerEdit() {
  if (!FInnerSubclassed) return;
  FInnerSubclassed = false;
  if (FInnerEdit) FInnerEdit->GetControl()->SetWindowProc(FSavedInnerWindowProc);
  FSavedInnerWindowProc = {};
}

void TcxCustomEdit::InnerEditWindowProc(win::TMessage& Message) {
  if (FSavedInnerWindowProc) FSavedInnerWindowProc(Message);
}

// The focus and the forwarded key or press fire the editor's handlers,
// which may free it.
void TcxCustomEdit::ActivateByKey(char Key, TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  SubclassInnerEdit();
  rtl::TFinally unsubclass([&] {
    if (self.Alive()) UnsubclassInnerEdit();
  });
  Activate(AEditData);
  if (self.Alive() && ForwardsActivationKey(Key) && HandleAllocated())
    win::SendMessageA(Handle(), win::WM_CHAR, win::WPARAM(static_cast<unsigned char>(Key)), 0);
}

void TcxCustomEdit::ActivateByMouse(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y,
                                    TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  Activate(AEditData);
  if (!self.Alive() || !HandleAllocated()) return;
  TPoint p{X, Y};
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  const win::LPARAM at = win::MAKELPARAM(p.x, p.y);
  if (Shift.Contains(gui::ssLeft)) {
    win::SendMessageA(Handle(), win::WM_LBUTTONDOWN, ShiftStateToMouseKeys(Shift), at);
    if (!self.Alive()) return;
    if (win::GetCapture() == Handle() && !(win::GetKeyState(win::VK_LBUTTON) & 0x8000)) win::ReleaseCapture();
  } else {
    win::SendMessageA(Handle(), win::WM_LBUTTONUP, ShiftStateToMouseKeys(Shift), at);
  }
  if (self.Alive()) FDblClickTimer->SetEnabled(true);
}

}  // namespace editors
