// The mask edit control: keys, clipboard, focus, mouse and value changes
// routed through the mode of its mask kind.
#include <algorithm>
#include <string>

#include "editors/cxMaskEdit.h"
#include "editors/cxStandardMask.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Messages.h"

RTL_IMPLEMENT_CLASS(editors::TcxCustomMaskEdit)
RTL_IMPLEMENT_CLASS(editors::TcxMaskEdit)

namespace editors {

using rtl::Integer;

void TcxCustomMaskEdit::Initialize() {
  inherited::Initialize();
  // A standard mode first, whatever the kind: the first properties change
  // makes the mode of the kind.
  FMode = rtl::Create<TcxMaskEditStandardMode>(this, nullptr);
  FShiftFlag = false;
}

// Freed from inside one of its mode's steps (by a handler of what the step
// sent), the mode finishes that step without the edit (THold).
void TcxCustomMaskEdit::Destruct() {
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] {
    if (FMode) FMode->Release();
    FMode = nullptr;
  });
  inherited::Destruct();
}

bool TcxCustomMaskEdit::IsMasked() { return FMode && ActiveProperties()->IsMasked(); }

bool TcxCustomMaskEdit::ModeIsAttached() {
  return !ComponentState().Contains(rtl::csDestroying) && InnerTextEdit() != nullptr;
}

std::string TcxCustomMaskEdit::ModeText() { return InnerTextEdit() ? InnerTextEdit()->GetText() : std::string(); }

void TcxCustomMaskEdit::ModeSetDisplayValue(const std::string& Text) {
  if (!InnerTextEdit()) return;
  const rtl::TObjectWatch self(this);
  InnerTextEdit()->SetEditValue(rtl::Variant(Text));
  if (self.Alive()) SetSelStart(0);
}

// The selection and the inner edit's own handling reach the change events,
// whose handlers may free the editor: the flags are put back only on an
// editor that lives.
void TcxCustomMaskEdit::QuietSelStart(Integer Value) {
  const rtl::TObjectWatch self(this);
  FInternalSelection = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FInternalSelection = false;
  });
  SetSelStart(Value);
}

void TcxCustomMaskEdit::QuietSelLength(Integer Value) {
  const rtl::TObjectWatch self(this);
  FInternalSelection = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FInternalSelection = false;
  });
  SetSelLength(Value);
}

void TcxCustomMaskEdit::SendOwnMessage(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (!InnerTextEdit() || !HandleAllocated()) return;
  const rtl::TObjectWatch self(this);
  FOwnMessage = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FOwnMessage = false;
  });
  InnerTextEdit()->CallDefWndProc(Msg, WParam, LParam);
}

void TcxCustomMaskEdit::SendOwnKey(rtl::Word Key) { SendOwnMessage(win::WM_KEYDOWN, Key, 0); }

void TcxCustomMaskEdit::SendOwnChar(char Char) { SendOwnMessage(win::WM_CHAR, win::WPARAM(rtl::Byte(Char)), 0); }

// Printable characters go in as one replacement of the selection: the
// forced literals of a regular-expression mask can be thousands, and the
// inner control lays its text out again for every character it is sent.
void TcxCustomMaskEdit::SendOwnText(const std::string& Text) {
  if (Text.size() < 2 || std::any_of(Text.begin(), Text.end(), [](char c) { return rtl::Byte(c) < 0x20; })) {
    // One at a time: a character's change events may free the editor.
    const rtl::TObjectWatch self(this);
    for (char c : Text) {
      SendOwnChar(c);
      if (!self.Alive()) return;
    }
    return;
  }
  SendOwnMessage(win::EM_REPLACESEL, 1, win::LPARAM(Text.c_str()));
}

std::string TcxCustomMaskEdit::ModePreparedEditValue() {
  rtl::Variant display;
  PrepareDisplayValue(EditValue(), display, Focused());
  return rtl::VarToStr(display);
}

void TcxCustomMaskEdit::ReapplyText() { SetDisplayValue(rtl::Variant(ModeText())); }

bool TcxCustomMaskEdit::UsesFullFormat() {
  return Focused() || !FMode->Is<TcxMaskEditStandardMode>() || ActiveProperties()->AlwaysShowBlanksAndLiterals();
}

void TcxCustomMaskEdit::Loaded() {
  inherited::Loaded();
  if (!IsMasked()) return;
  LockChangeEvents(true);
  rtl::TFinally unlock([&] { LockChangeEvents(false, false); });
  ReapplyText();
}

// The mode's steps change the text several times and read the editor
// between them: the change events they raise (whose handlers may free the
// editor) are held until the last step is done.
void TcxCustomMaskEdit::PropertiesChanged(rtl::TObject* Sender) {
  if (!FMode) {
    inherited::PropertiesChanged(Sender);
    return;
  }
  HoldingChangeEvents([&] { ApplyPropertiesToMode(Sender); });
}

void TcxCustomMaskEdit::ApplyPropertiesToMode(rtl::TObject* Sender) {
  TcxCustomMaskEditProperties* props = ActiveProperties();
  // The refreshes reach the edit's handlers, which may free it (and its
  // properties with it).
  const rtl::TObjectWatch self(this);
  bool locked = true;
  props->SetChangesLocked(true);
  rtl::TFinally unlock([&] {
    if (locked && self.Alive()) props->SetChangesLocked(false);
  });
  const std::string mask = props->EditMask();
  const bool maskDue = FMode->EditMask() != mask || props->FormatChanging();
  const bool kindDue = FMode->MaskKind() != props->MaskKind();
  const bool caseDue = FMode->CharCase != props->CharCase();
  bool maskCleared = false;
  if (kindDue) {
    const TcxEditMaskKind oldKind = FMode->MaskKind();
    FMode->Release();
    FMode = nullptr;
    // A mask of one family means nothing to the other: a kind changed
    // alone drops it.
    if ((oldKind == emkStandard) != (props->MaskKind() == emkStandard)) {
      props->StoreEditMaskQuietly(std::string());
      maskCleared = true;
    }
    FMode = props->ModeClass(props->MaskKind())(this, nullptr);
    FMode->ApplyEditMask(props->EditMask());
    if (props->IsMasked()) HeldMode()->RefreshText();
    if (!self.Alive()) return;
  }
  if (maskDue) {
    if (InnerTextEdit()) InnerTextEdit()->SetMaxLength(0);
    FMode->ApplyEditMask(mask);
    if (maskCleared) props->StoreEditMaskQuietly(mask);
    if (props->IsMasked())
      HeldMode()->RefreshText();
    else if (FMode->Is<TcxMaskEditStandardMode>() && SelLength() == 1)
      QuietSelLength(0);
    if (!self.Alive()) return;
  }
  if (caseDue) {
    if (props->CharCase() == gui::ecNormal) {
      if (InnerTextEdit()) InnerTextEdit()->SetCharCase(gui::ecNormal);
      HeldMode()->RefreshText();
      if (!self.Alive()) return;
    }
    FMode->CharCase = props->CharCase();
  }
  const bool echoChanged = FMode->EchoMode != rtl::Byte(props->EchoMode());
  Integer selStart = 0, selLength = 0;
  if (echoChanged && HandleAllocated()) {
    selStart = SelStart();
    selLength = SelLength();
  }
  if ((!InnerTextEdit() || !rtl::VarIsNull(EditValue())) && props->IsMasked() &&
      !ComponentState().Contains(rtl::csDestroying)) {
    HeldMode()->ApplyEmptyValue();
    if (!self.Alive()) return;
  }
  locked = false;
  props->SetChangesLocked(false);
  if (auto* regExpr = dynamic_cast<TcxMaskEditRegExprMode*>(FMode)) regExpr->UpdateCaseInsensitive();
  inherited::PropertiesChanged(Sender);
  if (!self.Alive()) return;
  if (echoChanged) {
    if (HandleAllocated()) {
      SetSelStart(selStart);
      SetSelLength(selLength);
      if (!self.Alive()) return;
    }
    FMode->EchoMode = rtl::Byte(props->EchoMode());
  }
  if (kindDue || maskDue || caseDue) FUnfocusedDisplayText = FMode->DisplayText(ModeText(), true);
}

void TcxCustomMaskEdit::InnerEditChanged(rtl::TObject* Sender) {
  if (FMode) FUnfocusedDisplayText = FMode->DisplayText(ModeText(), true);
  inherited::InnerEditChanged(Sender);
}

void TcxCustomMaskEdit::ApplyDisplayValue(const rtl::Variant& AValue) {
  if (!IsMasked() || ComponentState().Contains(rtl::csLoading)) {
    inherited::ApplyDisplayValue(AValue);
    return;
  }
  const std::string text = rtl::VarToStr(AValue);
  const rtl::TObjectWatch self(this);
  inherited::ApplyDisplayValue(
      rtl::Variant(UsesFullFormat() ? FMode->FormatText(text, true) : FMode->DisplayText(text, true)));
  if (self.Alive()) HeldMode()->TextAssigned(ModeText());
}

void TcxCustomMaskEdit::TextToEditValue(const rtl::Variant& AText, rtl::Variant& AValue, bool AFocused) {
  if (!IsMasked()) {
    inherited::TextToEditValue(AText, AValue, AFocused);
    return;
  }
  auto* standard = dynamic_cast<TcxMaskEditStandardMode*>(FMode);
  if (AFocused || !standard ||
      (!standard->Mask()->KeepLiterals() && ActiveProperties()->AlwaysShowBlanksAndLiterals()))
    AValue = rtl::Variant(FMode->DisplayText(rtl::VarToStr(AText), true));
  else
    inherited::TextToEditValue(AText, AValue, AFocused);
}

std::string TcxCustomMaskEdit::GetEditText() { return IsMasked() ? FUnfocusedDisplayText : inherited::GetEditText(); }

bool TcxCustomMaskEdit::SetEditText(const std::string& AText) {
  if (!IsMasked()) return inherited::SetEditText(AText);
  const rtl::TObjectWatch self(this);
  ChangeEditValue(rtl::Variant(AText));
  if (!self.Alive()) return true;
  // Without a window the inner edit tells of no change.
  if (!HandleAllocated()) FUnfocusedDisplayText = FMode->DisplayText(ModeText(), true);
  if (rtl::VarToStr(EditValue()) != FUnfocusedDisplayText) InternalSetEditValue(rtl::Variant(FUnfocusedDisplayText));
  return true;
}

void TcxCustomMaskEdit::SynchronizeDisplayValue() {
  const rtl::TObjectWatch self(this);
  inherited::SynchronizeDisplayValue();
  if (self.Alive() && IsMasked()) HeldMode()->TextAssigned(ModeText());
}

void TcxCustomMaskEdit::CutToClipboard() {
  if (!IsMasked()) {
    inherited::CutToClipboard();
    return;
  }
  CopyToClipboard();
  const rtl::TObjectWatch self(this);
  HoldingChangeEvents([&] {
    if (HeldMode()->KeyDelete() && self.Alive()) SendOwnChar('\b');
  });
}

void TcxCustomMaskEdit::PasteFromClipboard() {
  if (!IsMasked()) {
    inherited::PasteFromClipboard();
    return;
  }
  if (win::IsClipboardFormatAvailable(win::CF_TEXT)) InsertText(win::GetClipboardText());
}

void TcxCustomMaskEdit::InsertText(const std::string& AText) {
  if (!IsMasked()) {
    inherited::InsertText(AText);
    return;
  }
  // The mode is held over the paste; each step may free the edit.
  const rtl::TObjectWatch self(this);
  HoldingChangeEvents([&] {
    const TcxMaskEditCustomMode::THold mode = HeldMode();
    mode->ClipboardTextLength = Integer(AText.size());
    mode->BeforePaste();
    if (!self.Alive()) return;
    inherited::InsertText(AText);
    if (!self.Alive()) return;
    mode->AfterPaste();
    mode->ClipboardTextLength = 0;
  });
}

void TcxCustomMaskEdit::InnerSelectionChanged(rtl::TObject* Sender) {
  inherited::InnerSelectionChanged(Sender);
  if (!FInternalSelection && FMode) HeldMode()->CaretMoved();
}

void TcxCustomMaskEdit::DblClick() {
  if (IsMasked()) FMode->PrepareSelectAll();
  inherited::DblClick();
}

void TcxCustomMaskEdit::DoEnter() {
  if (IsMasked() && ActiveProperties()->AutoSelect()) FMode->PrepareSelectAll();
  inherited::DoEnter();
}

// The caret's move reaches the edit's handlers, which may free it.
void TcxCustomMaskEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch self(this);
  if (Button == gui::mbLeft && IsMasked()) HeldMode()->CaretMoved();
  if (self.Alive()) inherited::MouseDown(Button, Shift, X, Y);
}

void TcxCustomMaskEdit::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch self(this);
  if (Shift.Contains(gui::ssLeft) && IsMasked()) {
    const bool saved = FShiftFlag;
    FShiftFlag = true;
    rtl::TFinally restore([&] {
      if (self.Alive()) FShiftFlag = saved;
    });
    HeldMode()->CaretMoved();
  }
  if (self.Alive()) inherited::MouseMove(Shift, X, Y);
}

// The keys the mask edit sends its inner control reach no key event.
void TcxCustomMaskEdit::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  if (!FOwnMessage) inherited::KeyDown(Key, Shift);
}

void TcxCustomMaskEdit::KeyPress(char& Key) {
  if (!FOwnMessage) inherited::KeyPress(Key);
}

void TcxCustomMaskEdit::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  if (!FOwnMessage) inherited::KeyUp(Key, Shift);
}

void TcxCustomMaskEdit::AfterKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  if (OnAfterKeyDown) OnAfterKeyDown(this, Key, Shift);
}

void TcxCustomMaskEdit::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  TcxCustomMaskEditProperties* props = ActiveProperties();
  const gui::TShortCut shortCut = gui::ShortCut(Key, Shift);
  if (!IsMasked() || shortCut == props->ClearKey() || (shortCut == props->ButtonClickKey() && HasDefaultButton())) {
    inherited::DoEditKeyDown(Key, Shift);
    return;
  }
  // OnEditing and OnAfterKeyDown may free the editor, and so may the
  // change events the mode's steps raise (held until its last step): the
  // key is then spent.
  const rtl::TObjectWatch self(this);
  const bool canModify = CanKeyDownModifyEdit(Key, Shift);
  if (self.Alive() && !canModify) AfterKeyDown(Key, Shift);
  if (!self.Alive() || !canModify) {
    Key = 0;
    return;
  }
  if (Key == win::VK_TAB) {
    inherited::DoEditKeyDown(Key, Shift);
    return;
  }
  FShiftFlag = Shift.Contains(gui::ssShift);
  bool native = true;
  if (!HoldingChangeEvents([&] { native = ModeKeyDown(Key, Shift); }) || !native) {
    Key = 0;
    return;
  }
  inherited::DoEditKeyDown(Key, Shift);
}

// A key the edit sends itself, and each of the mode's steps, may free the
// edit: nothing of it is touched then (the key is spent).
bool TcxCustomMaskEdit::ModeKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const bool ctrl = Shift.Contains(gui::ssCtrl);
  const rtl::TObjectWatch self(this);
  bool native = true;
  switch (Key) {
    case win::VK_UP:
    case win::VK_DOWN:
      if (!InnerControlWantsAllKeys()) {
        AfterKeyDown(Key, Shift);
        return false;
      }
      break;
    case win::VK_LEFT:
    case win::VK_RIGHT: {
      const bool left = Key == win::VK_LEFT;
      bool atEdge = false;
      if (ctrl) {
        SendOwnKey(left ? win::VK_HOME : win::VK_END);
        if (!self.Alive()) return false;
        native = left ? HeldMode()->KeyHome() : HeldMode()->KeyEnd();
      } else {
        atEdge = left ? FMode->CaretAtStart() : FMode->CaretAtEnd();
        native = left ? HeldMode()->KeyLeft() : HeldMode()->KeyRight();
      }
      if (!self.Alive()) return false;
      // A host of in-place editors moves on from the text's ends.
      if (!native && atEdge) AfterKeyDown(Key, Shift);
      break;
    }
    case win::VK_DELETE:
      if (!Shift.Contains(gui::ssShift)) {
        native = HeldMode()->KeyDelete();
      } else if (SelLength() == 0) {
        // Shift+Delete without a selection deletes backwards; the inner
        // control is told a Backspace, whatever its own Shift+Delete does.
        if (HeldMode()->KeyBackspace() && self.Alive()) SendOwnChar('\b');
        native = false;
      }
      break;
    case win::VK_HOME: native = HeldMode()->KeyHome(); break;
    case win::VK_END: native = HeldMode()->KeyEnd(); break;
    default: break;
  }
  return native && self.Alive();
}

void TcxCustomMaskEdit::DoEditKeyPress(char& Key) {
  if (!IsMasked()) {
    inherited::DoEditKeyPress(Key);
    return;
  }
  // OnEditing may free the editor, and so may the change events the mode's
  // steps raise (held until its last step): the key is then spent.
  const rtl::TObjectWatch self(this);
  if (Key == '\t' || Key == '\x1b' || !CanKeyPressModifyEdit(Key) || !self.Alive()) {
    Key = 0;
    return;
  }
  if (Key == '\r') return;
  if (Key == '\x03' || Key == '\x16' || Key == '\x18') {
    inherited::DoEditKeyPress(Key);
    return;
  }
  bool native = false;
  const bool alive =
      HoldingChangeEvents([&] { native = Key == '\b' ? HeldMode()->KeyBackspace() : HeldMode()->KeyChar(Key); });
  if (!alive || !native) Key = 0;
}

}  // namespace editors
