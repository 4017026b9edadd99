// The edit control of the standard controls (StdCtrls.h).
#include "platform/framework/StdCtrls.h"

#include <algorithm>
#include <limits>

#include "platform/framework/StdCtrlsInternal.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"

// Wraps the system's Edit window, keeping its settings in fields that become creation styles or
// messages when the window is made. CreateParams and CreateWnd carry the fields into a new window
// and DestroyWnd fetches the modified flag back, so a recreated window takes up where the old one
// stopped. Setters whose value is a creation style recreate the window, while the others store the
// value and send a message if a window exists. Notices return through Dispatch, where EN_CHANGE
// becomes Change. Selection and clipboard calls work on the window itself and reach it through
// Handle().
RTL_IMPLEMENT_CLASS(gui::TCustomEdit)
RTL_IMPLEMENT_CLASS(gui::TEdit)

namespace gui {

using namespace win;
using namespace detail;

// ================================================================= TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  // Both tables are indexed by the enumerators' values, so their order has to match that of
  // TAlignment and TEditCharCase.
  static constexpr DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static constexpr DWORD kCase[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  inherited::CreateParams(Params);
  CreateSubClass(Params, "Edit");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | kAlign[FAlignment] | kCase[FCharCase] |
                  (FReadOnly ? ES_READONLY : 0) | (FHideSelection ? 0 : ES_NOHIDESEL);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomEdit::CreateWnd() {
  // The window's making and each message sent to it run the control's
  // handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  {
    // Setting the text during creation makes the edit send EN_CHANGE; Dispatch drops it while this
    // flag is set, so OnChange does not fire for a mere recreation. The guard lowers the flag even
    // when a handler raises, but touches it only if the control still lives.
    FCreating = true;
    rtl::TFinally created([this, &alive] {
      if (alive.Alive()) FCreating = false;
    });
    inherited::CreateWnd();
  }
  if (!alive.Alive() || !FHandle) return;
  // A limit of 0 asks the edit for its largest capacity, not for an empty text.
  SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  if (alive.Alive() && FHandle) SendMessageA(FHandle, EM_SETMODIFY, FModified, 0);
  if (alive.Alive() && FHandle && FPasswordChar) SendMessageA(FHandle, EM_SETPASSWORDCHAR, WPARAM(BYTE(FPasswordChar)), 0);
  if (alive.Alive()) AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  // Must come before the inherited call: once the window is gone Modified() can only return the
  // old field. CreateWnd sends the value to the next window.
  FModified = Modified();
  inherited::DestroyWnd();
}

// The height is that of one text line plus the border, measured on the screen's DC so that no
// window is needed. With a text height of 13 and SM_CYEDGE at 2, a 3D border gives 13 + 2 * 4 =
// 21.
void TCustomEdit::AdjustHeight() {
  if (!FAutoSize || FComponentState.Contains(rtl::csLoading)) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  // The font belongs to the control, so it is taken out of the DC before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Integer extra = 0;
  if (FBorderStyle == bsSingle) extra = Ctl3D() ? GetSystemMetrics(SM_CYEDGE) * 4 : GetSystemMetrics(SM_CYBORDER) * 6;
  else extra = 2;
  SetHeight(tm.tmHeight + extra);
}

void TCustomEdit::Change() {
  const rtl::TObjectWatch alive(this);
  Changed();
  if (alive.Alive() && FOnChange) FOnChange(this);
}

void TCustomEdit::DoEnter() {
  // With the left button down the focus came from a click, and selecting everything would override
  // the caret position the click sets.
  if (FAutoSelect && !FControlState.Contains(csLButtonDown)) SelectAll();
  inherited::DoEnter();
}

void TCustomEdit::Dispatch(TMessage& Message) {
  if (IsCtlColor(Message.Msg)) {
    AnswerCtlColor(this, Message);
    return;
  }
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == EN_CHANGE && !FCreating) Change();
      return;
    case CM_FONTCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      // The inherited handling runs first and may free the control. The height depends on the
      // font, so it is worked out again afterwards.
      if (alive.Alive() && HandleAllocated()) AdjustHeight();
      return;
    }
    case CM_CTL3DCHANGED:
      // CreateParams picks between the client edge and the plain border by Ctl3D, so only a new
      // window shows the change.
      if (FBorderStyle == bsSingle && HandleAllocated()) RecreateWnd();
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

void TCustomEdit::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value && HandleAllocated()) AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
  AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetMaxLength(Integer Value) {
  FMaxLength = std::max<Integer>(0, Value);
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

bool TCustomEdit::Modified() {
  // The window's flag wins while there is one, since typing sets it without the field knowing.
  return HandleAllocated() ? SendMessageA(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModified;
}

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETMODIFY, Value, 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (HandleAllocated()) {
    // The cast to BYTE keeps a character above 127 from being sign-extended where char is signed:
    // 0xB7 is sent as 183.
    SendMessageA(FHandle, EM_SETPASSWORDCHAR, WPARAM(BYTE(Value)), 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  // Read-only can be switched on a live edit, so the window and its undo state stay. CreateParams
  // repeats the setting for later windows.
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETREADONLY, Value, 0);
}

Integer TCustomEdit::SelStart() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return Integer(a);
}

// Both ends get the same value, which drops any selection and leaves a caret. Set the start before
// the length, as SetSelLength counts from the current start.
void TCustomEdit::SetSelStart(Integer Value) { SendMessageA(Handle(), EM_SETSEL, WPARAM(Value), Value); }

Integer TCustomEdit::SelLength() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return Integer(b - a);
}

void TCustomEdit::SetSelLength(Integer Value) {
  const Integer start = SelStart();
  // Worked out wide: a length near int's limit wrapped past it. The edit
  // takes an end past its text as the text's end.
  const int64_t end = std::clamp<int64_t>(int64_t(start) + Value, std::numeric_limits<Integer>::min(),
                                          std::numeric_limits<Integer>::max());
  SendMessageA(Handle(), EM_SETSEL, WPARAM(start), LPARAM(end));
  // EM_SETSEL does not scroll by itself, so the caret is brought into view here.
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::SelText() {
  const Integer start = SelStart(), len = SelLength();
  return Text().substr(size_t(start), size_t(len));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // Replaces the selection, or inserts at the caret when nothing is selected. The 0 means that the
  // edit cannot undo the replacement.
  SendMessageA(Handle(), EM_REPLACESEL, 0, LPARAM(Value.c_str()));
}

bool TCustomEdit::CanUndo() { return HandleAllocated() && SendMessageA(FHandle, EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::Clear() { SetText(""); }
void TCustomEdit::ClearSelection() { SendMessageA(Handle(), WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessageA(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessageA(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessageA(Handle(), WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { SendMessageA(Handle(), WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { SendMessageA(Handle(), EM_EMPTYUNDOBUFFER, 0, 0); }
// The pair 0 and -1 is the edit's own notation for the whole text, so the length need not be
// known.
void TCustomEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

}  // namespace gui
