// The button controls of the standard controls (StdCtrls.h): push
// buttons, check boxes, radio buttons.
#include "platform/framework/StdCtrls.h"

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrlsInternal.h"
#include "platform/win/controls/Button.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"

// Keeps the state of each button in the framework object and lets a window of the Windows "Button"
// class show it. CreateParams picks the style, CreateWnd brings a new window and the object into
// step, and the window's clicks come back to Dispatch as CN_COMMAND. For check boxes and radio
// buttons a click goes through Toggle or SetChecked, which change the field, then the window, and
// then run Click. Handlers run along the way may free the control, so a TObjectWatch is asked
// before members are used after such calls.
RTL_IMPLEMENT_CLASS(gui::TButtonControl)
RTL_IMPLEMENT_CLASS(gui::TButton)
RTL_IMPLEMENT_CLASS(gui::TCustomCheckBox)
RTL_IMPLEMENT_CLASS(gui::TCheckBox)
RTL_IMPLEMENT_CLASS(gui::TRadioButton)

namespace gui {

using namespace win;
using namespace detail;

// =============================================================== TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TButtonControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // The style is read only in CreateParams, so an existing window must be made anew; without one,
  // the next creation picks the value up.
  if (HandleAllocated()) RecreateWnd();
}

void TButtonControl::Dispatch(TMessage& Message) {
  if (IsCtlColor(Message.Msg)) {
    AnswerCtlColor(this, Message);
    return;
  }
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Taking the focus with the mouse runs no click of its own.
      if (!FComponentState.Contains(rtl::csDesigning) && !Focused()) {
        // Taking the focus runs OnEnter, which may free the button.
        const rtl::TObjectWatch alive(this);
        FClicksDisabled = true;
        win::SetFocus(Handle());
        if (!alive.Alive()) return;
        // Cleared before the focus test, since the early return would otherwise leave the button
        // deaf to later clicks. If the focus was refused, the mouse message is dropped and no
        // press begins.
        FClicksDisabled = false;
        if (!Focused()) return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ===================================================================== TButton

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
}

void TButton::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, "Button");
  Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TButton::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // CreateParams styled the new window by FDefault, so FActive must start out equal to it.
  FActive = FDefault;
}

void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  const DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // Compares only the type bits, so other styles do not matter: with BS_MULTILINE a default button
  // has 0x2001, which masks to 1, BS_DEFPUSHBUTTON. An unchanged type sends nothing and so causes
  // no needless repaint.
  if ((DWORD(GetWindowLongPtrA(FHandle, GWL_STYLE)) & BS_TYPEMASK) != style)
    SendMessageA(FHandle, BM_SETSTYLE, style, 1);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (!HandleAllocated()) return;
  // Acts as if the focus had just moved to the control that already has it, so FActive and the
  // look are worked out in one place, the CM_FOCUSCHANGED handler.
  if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
}

void TButton::Click() {
  // Comes before the inherited Click so that a handler run there can still change the form's
  // result, and because the button may be gone afterwards.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  inherited::Click();
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == BN_CLICKED && !ClicksDisabled()) Click();
      return;
    case CM_DIALOGKEY: {
      const Word key = Word(Message.WParam);
      // Enter or Escape counts only without Shift, Ctrl or Alt. Result 1 reports the key as used.
      if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      // lParam names the focused control; it is read only when it is the
      // form's active control (or this button), never on its word alone.
      TControl* sender = reinterpret_cast<TControl*>(Message.LParam);
      TCustomForm* form = GetParentForm(this);
      if (sender != this && (!form || sender != form->ActiveControl())) sender = nullptr;
      // With a default button A and a plain button B, focus on B makes B active and A not; focus
      // on an edit makes A active again.
      if (sender && sender->Is<TButton>())
        FActive = sender == this;
      else
        FActive = FDefault;
      SetButtonStyle(FActive);
      break;
    }
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ============================================================= TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, "Button");
  // BS_3STATE does not change its mark by itself on a click, so the window shows only what
  // SetState sends.
  Params.Style |= BS_3STATE | (FAlignment == taLeftJustify ? BS_LEFTTEXT : 0);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomCheckBox::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  SendMessageA(FHandle, BM_SETCHECK, WPARAM(FState), 0);
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  if (HandleAllocated()) SendMessageA(FHandle, BM_SETCHECK, WPARAM(FState), 0);
  // Runs last, when field and window already agree, so handlers see the new state and may free the
  // box.
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, unchecked
    // and checked alternate.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), Caption()) && CanFocus()) {
        const rtl::TObjectWatch alive(this);
        SetFocus();  // OnEnter may free the box
        if (alive.Alive() && Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ================================================================ TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  FWidth = 113;
  FHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, "Button");
  Params.Style |= BS_RADIOBUTTON | (FAlignment == taLeftJustify ? BS_LEFTTEXT : 0);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TRadioButton::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  SendMessageA(FHandle, BM_SETCHECK, FChecked, 0);
}

void TRadioButton::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TRadioButton::SetCheckedValue(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Only the checked button of a group stays a tab stop, so Tab enters the group there.
  SetTabStop(Value);
  if (HandleAllocated()) SendMessageA(FHandle, BM_SETCHECK, FChecked, 0);
  // Going off ends here, without Click. This also keeps the loop below from recursing: each
  // sibling set to false returns at this line.
  if (!Value) return;
  // The other radio buttons of the same parent go off.
  // The others' handlers, and this one's change notification, may free it.
  const rtl::TObjectWatch alive(this);
  if (TWinControl* parent = Parent()) {
    // The watch is tested before the parent is touched, and the count is read anew each round
    // because handlers may remove controls.
    for (Integer i = 0; alive.Alive() && i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (c != this && c->Is<TRadioButton>()) static_cast<TRadioButton*>(c)->SetChecked(false);
    }
  }
  if (alive.Alive()) Changed();
  if (alive.Alive() && !ClicksDisabled()) Click();
}

void TRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        // Clicking a button that is already checked returns at once from SetCheckedValue, so
        // OnClick does not run again.
        case BN_CLICKED: SetChecked(true); break;
        case BN_DOUBLECLICKED: DblClick(); break;
        default: break;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), Caption()) && CanFocus()) {
        // No member is used after this call, so no watch is needed here, unlike in the check box.
        SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

}  // namespace gui
