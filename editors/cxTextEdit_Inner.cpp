// The inner text edit: the edit window a text editor frames, which hands
// its keys, mouse, focus and clipboard messages to the editor first, and
// its companion that answers the inner-edit interfaces for it.
#include "editors/cxTextEdit.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Caret.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Window.h"

namespace editors {

// Two classes work as a pair here: a window control that does the editing, and a helper that
// answers the inner-edit interfaces by calling that control. Window messages come in through
// WndProc and Dispatch; keys, mouse, focus and clipboard commands then go on to the owning editor,
// which can use them up or refuse them. The control creates the helper in Construct and frees it
// in Destruct, and both reach the editor through the control's owner. They share the input-method
// state: the control counts the characters still to come while the helper holds the selection
// saved before them. Handlers run along the way can free the control, so code that continues after
// them checks an object watch first.
RTL_IMPLEMENT_CLASS(editors::TcxCustomInnerTextEditHelper)
RTL_IMPLEMENT_CLASS(editors::TcxCustomInnerTextEdit)

// ---------------------------------------------------------------- companion

TcxCustomInnerTextEditHelper::TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit)
    : TcxInterfacedPersistent(AEdit), FEdit(AEdit) {}

// The three inner-edit interfaces are answered by this object itself; any other IID falls through
// to the base.
rtl::HRESULT TcxCustomInnerTextEditHelper::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxContainerInnerControl, IcxCustomInnerEdit, IcxInnerTextEdit>(this, IID, Obj))
    return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

gui::TWinControl* TcxCustomInnerTextEditHelper::GetControl() { return FEdit; }
TcxContainer* TcxCustomInnerTextEditHelper::GetControlContainer() { return FEdit->GetControlContainer(); }

// The focus comes without selecting everything.
// OnEnter may free the editor, and the inner edit and this companion with
// it.
void TcxCustomInnerTextEditHelper::SafeSetFocus() {
  // The edit is kept in a local because SetFocus may free this helper; after that neither FEdit
  // nor any other member can be read.
  TcxCustomInnerTextEdit* edit = FEdit;
  const rtl::TObjectWatch alive(edit);
  const bool saved = edit->AutoSelect();
  edit->SetAutoSelect(false);
  // The old setting goes back on every way out, an exception included, but only if the edit is
  // still there to take it.
  rtl::TFinally restore([&] {
    if (alive.Alive()) edit->SetAutoSelect(saved);
  });
  if (edit->CanFocus()) edit->SetFocus();
}

// The argument is not needed: the edit finds its editor through its owner, in Container.
void TcxCustomInnerTextEditHelper::SetEditor(TcxCustomEdit*) {}
void TcxCustomInnerTextEditHelper::SetOnChange(const rtl::TNotifyEvent& Value) { FEdit->SetOnChange(Value); }
void TcxCustomInnerTextEditHelper::SetReadOnly(bool Value) { FEdit->SetReadOnly(Value); }
bool TcxCustomInnerTextEditHelper::GetReadOnly() { return FEdit->ReadOnly(); }
void TcxCustomInnerTextEditHelper::ClearSelection() { FEdit->ClearSelection(); }
void TcxCustomInnerTextEditHelper::CopyToClipboard() { FEdit->CopyToClipboard(); }
gui::TAlignment TcxCustomInnerTextEditHelper::GetAlignment() { return FEdit->Alignment(); }

// An editor left-aligned while edited keeps its edit window left-aligned.
void TcxCustomInnerTextEditHelper::SetAlignment(gui::TAlignment Value) {
  TcxCustomTextEdit* container = FEdit->Container();
  if (container && container->ActiveProperties()->UseLeftAlignmentOnEditing()) Value = gui::taLeftJustify;
  FEdit->SetAlignment(Value);
}

bool TcxCustomInnerTextEditHelper::GetAutoSelect() { return FEdit->AutoSelect(); }
void TcxCustomInnerTextEditHelper::SetAutoSelect(bool Value) { FEdit->SetAutoSelect(Value); }
gui::TEditCharCase TcxCustomInnerTextEditHelper::GetCharCase() { return FEdit->CharCase(); }
void TcxCustomInnerTextEditHelper::SetCharCase(gui::TEditCharCase Value) { FEdit->SetCharCase(Value); }
TcxEditEchoMode TcxCustomInnerTextEditHelper::GetEchoMode() {
  return FEdit->PasswordEcho() ? eemPassword : eemNormal;
}
// The edit knows only password echo on or off. A mode other than eemPassword turns it off, and
// GetEchoMode then reports eemNormal.
void TcxCustomInnerTextEditHelper::SetEchoMode(TcxEditEchoMode Value) { FEdit->SetPasswordEcho(Value == eemPassword); }
bool TcxCustomInnerTextEditHelper::GetHideSelection() { return FEdit->HideSelection(); }
void TcxCustomInnerTextEditHelper::SetHideSelection(bool Value) { FEdit->SetHideSelection(Value); }
// There is a second byte only while the count is 2, from WMImeChar until WMChar has dispatched the
// first of the two characters. Once the count falls to 1 the answer is '\0'.
char TcxCustomInnerTextEditHelper::PendingImeByte() {
  return FEdit->ImePendingChars() == 2 ? FEdit->ImeSecondByte() : '\0';
}
gui::TImeMode TcxCustomInnerTextEditHelper::GetImeMode() { return FEdit->ImeMode(); }
void TcxCustomInnerTextEditHelper::SetImeMode(gui::TImeMode Value) { FEdit->SetImeMode(Value); }
std::string TcxCustomInnerTextEditHelper::GetImeName() { return FEdit->ImeName(); }
void TcxCustomInnerTextEditHelper::SetImeName(const std::string& Value) { FEdit->SetImeName(Value); }
bool TcxCustomInnerTextEditHelper::GetKeyConsumed() { return FEdit->KeyConsumed(); }
void TcxCustomInnerTextEditHelper::SetKeyConsumed(bool Value) { FEdit->SetKeyConsumed(Value); }
rtl::Integer TcxCustomInnerTextEditHelper::GetMaxLength() { return FEdit->MaxLength(); }
void TcxCustomInnerTextEditHelper::SetMaxLength(rtl::Integer Value) { FEdit->SetMaxLength(Value); }
bool TcxCustomInnerTextEditHelper::GetOEMConvert() { return FEdit->OEMConvert(); }
void TcxCustomInnerTextEditHelper::SetOEMConvert(bool Value) { FEdit->SetOEMConvert(Value); }
rtl::TNotifyEvent TcxCustomInnerTextEditHelper::GetOnSelectionChange() { return FEdit->OnSelectionChange; }
void TcxCustomInnerTextEditHelper::SetOnSelectionChange(const rtl::TNotifyEvent& Value) {
  FEdit->OnSelectionChange = Value;
}
char TcxCustomInnerTextEditHelper::GetPasswordChar() { return FEdit->EchoPasswordChar(); }
void TcxCustomInnerTextEditHelper::SetPasswordChar(char Value) { FEdit->SetEchoPasswordChar(Value); }

// While an input-method character arrives the selection reads and writes
// as it was before it.
rtl::Integer TcxCustomInnerTextEditHelper::GetSelLength() {
  // The saved length is tested for first, so it is returned even without a window. Otherwise a
  // missing window reads as 0.
  if (FEdit->ImePendingChars() > 0) return FSavedSelLength;
  return FEdit->HandleAllocated() ? FEdit->SelLength() : 0;
}

void TcxCustomInnerTextEditHelper::SetSelLength(rtl::Integer Value) {
  if (!FEdit->HandleAllocated()) return;
  // A value set while characters are pending goes only into the saved selection; the window gets
  // it when WMChar calls RestoreSelection after the last character.
  if (FEdit->ImePendingChars() > 0)
    FSavedSelLength = Value;
  else
    FEdit->SetSelLength(Value);
}

rtl::Integer TcxCustomInnerTextEditHelper::GetSelStart() {
  if (FEdit->ImePendingChars() > 0) return FSavedSelStart;
  return FEdit->HandleAllocated() ? FEdit->SelStart() : 0;
}

void TcxCustomInnerTextEditHelper::SetSelStart(rtl::Integer Value) {
  // Without a window the value is dropped, not kept for later.
  if (!FEdit->HandleAllocated()) return;
  if (FEdit->ImePendingChars() > 0)
    FSavedSelStart = Value;
  else
    FEdit->SetSelStart(Value);
}

std::string TcxCustomInnerTextEditHelper::GetSelText() { return FEdit->HandleAllocated() ? FEdit->SelText() : ""; }
void TcxCustomInnerTextEditHelper::SetSelText(const std::string& Value) { FEdit->SetSelText(Value); }

void TcxCustomInnerTextEditHelper::SelectAll() {
  if (FEdit->HandleAllocated()) FEdit->SelectAll();
}

// Calls the window procedure beneath the control directly, so neither WndProc nor Dispatch sees
// the message and the editor is not asked. Without a window the result is 0.
win::LRESULT TcxCustomInnerTextEditHelper::CallDefWndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (!FEdit->HandleAllocated()) return 0;
  return win::CallWindowProcA(FEdit->DefWndProc(), FEdit->Handle(), Msg, WParam, LParam);
}

std::string TcxCustomInnerTextEditHelper::GetText() { return FEdit->Text(); }

// The editor's change events may free it, and the inner edit and this
// companion with it.
void TcxCustomInnerTextEditHelper::SetEditValue(const rtl::Variant& Value) {
  // Once SetText has run its change events this helper may be gone, so the rest of the method
  // works on locals alone.
  TcxCustomInnerTextEdit* edit = FEdit;
  const std::string text = rtl::VarToStr(Value);
  // This has to be compared before SetText, since afterwards the two texts would normally be
  // equal.
  const bool differs = text != edit->Text();
  const rtl::TObjectWatch alive(edit);
  edit->SetText(text);
  // At design time a changed text is followed by a change notification made by hand. The
  // notification code belongs in the high word: EN_CHANGE is 0x0300, so WParam becomes 0x03000000.
  if (alive.Alive() && differs && edit->ComponentState().Contains(rtl::csDesigning))
    edit->Perform(win::CN_COMMAND, win::WPARAM(win::EN_CHANGE) << 16, 0);
}

void TcxCustomInnerTextEditHelper::LockBounds(bool ALock) { FEdit->LockBounds(ALock); }

// Without a window both values become 0, so nothing stale is left from an earlier save.
void TcxCustomInnerTextEditHelper::SaveSelection() {
  FSavedSelStart = FEdit->HandleAllocated() ? FEdit->SelStart() : 0;
  FSavedSelLength = FEdit->HandleAllocated() ? FEdit->SelLength() : 0;
}

void TcxCustomInnerTextEditHelper::RestoreSelection() {
  if (!FEdit->HandleAllocated()) return;
  // EM_SETSEL takes a start and an end, not a length: a saved start of 3 and length of 4 select
  // from 3 to 7. Being sent to the window, the message also passes through Dispatch, which raises
  // OnSelectionChange.
  win::SendMessageA(FEdit->Handle(), win::EM_SETSEL, win::WPARAM(FSavedSelStart), FSavedSelStart + FSavedSelLength);
}

// --------------------------------------------------------------- inner edit

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(rtl::TComponent* AOwner) : gui::TCustomEdit(AOwner) {
  // Stays set until Construct ends, and SetBounds ignores its calls for that long.
  FCreating = true;
}

void TcxCustomInnerTextEdit::Construct() {
  // Cleared by a guard so that the flag also falls when a step of Construct throws.
  rtl::TFinally created([&] { FCreating = false; });
  inherited::Construct();
  FHelper = rtl::Create<TcxCustomInnerTextEditHelper>(this);
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csDoubleClicks});
  SetParentColor(true);
  SetParentFont(false);
  // The editor gives it its height.
  SetAutoSize(false);
  // The fields are set directly, as the setters would compare with values not yet set.
  // UpdatePasswordChar reads FPasswordEcho, so it has to come last.
  FAlignment = gui::taLeftJustify;
  FPasswordEcho = false;
  FKeyConsumed = false;
  UpdatePasswordChar();
}

void TcxCustomInnerTextEdit::Destruct() {
  // The editor never reaches through a freed inner edit: it forgets this
  // one before its helper and its window go (their going tells the editor).
  if (TcxCustomTextEdit* container = Container(); container && container->FInnerTextEdit == FHelper) {
    // Reached only if the editor still points at this helper; an editor that already holds another
    // inner edit keeps it. The pointer is cleared first, so ForgetInnerEdit runs with no inner
    // edit set.
    container->FInnerTextEdit = nullptr;
    container->ForgetInnerEdit();
  }
  rtl::FreeAndNil(FHelper);
  inherited::Destruct();
}

rtl::HRESULT TcxCustomInnerTextEdit::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  // The control answers these two itself, although the helper also implements
  // IcxContainerInnerControl; which object replies depends on where the query starts.
  if (rtl::GetInterfaces<IcxContainerInnerControl, IcxInnerEditHelper>(this, IID, Obj)) return rtl::S_OK;
  // The text editor finds the companion's interface through the control.
  if (IID == IcxInnerTextEdit::IID && FHelper) return FHelper->QueryInterface(IID, Obj);
  return inherited::QueryInterface(IID, Obj);
}

// Null when there is no owner or the owner is not a text editor, so callers have to test the
// result.
TcxCustomTextEdit* TcxCustomInnerTextEdit::Container() const { return dynamic_cast<TcxCustomTextEdit*>(Owner()); }
TcxContainer* TcxCustomInnerTextEdit::GetControlContainer() { return Container(); }

void TcxCustomInnerTextEdit::SetAlignment(gui::TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment is a window style chosen in CreateParams, so an existing window must be made anew to
  // show it. Without a window the field is enough.
  if (HandleAllocated()) RecreateWnd();
}

void TcxCustomInnerTextEdit::SetPasswordEcho(bool Value) {
  if (FPasswordEcho == Value) return;
  FPasswordEcho = Value;
  UpdatePasswordChar();
}

void TcxCustomInnerTextEdit::SetEchoPasswordChar(char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // With the echo off the character is only stored, and it takes effect when SetPasswordEcho next
  // turns the echo on.
  if (FPasswordEcho) UpdatePasswordChar();
}

// A stored character of '\0' means that none was chosen, and '*' is shown instead. With the echo
// off, '\0' goes to the base, which makes the text readable.
void TcxCustomInnerTextEdit::UpdatePasswordChar() {
  if (FPasswordEcho)
    gui::TCustomEdit::SetPasswordChar(FPasswordChar ? FPasswordChar : '*');
  else
    gui::TCustomEdit::SetPasswordChar('\0');
}

// Locks nest, and SetBounds works again only when each has been released. A release without a lock
// is ignored, so the count never goes below 0.
void TcxCustomInnerTextEdit::LockBounds(bool ALock) {
  if (ALock)
    ++FBoundsLockCount;
  else if (FBoundsLockCount > 0)
    --FBoundsLockCount;
}

// Halves the text by the characters' positions until the caret's is found.
// An empty text has its caret at 0.
rtl::Integer TcxCustomInnerTextEdit::CaretCharIndex() {
  const rtl::Integer length = rtl::Integer(Text().size());
  if (length == 0 || !HandleAllocated()) return 0;
  win::POINT caret{0, 0};
  win::GetCaretPos(&caret);
  // The low word is a signed coordinate: characters scrolled out to the
  // left lie at negative X.
  const auto xOf = [&](rtl::Integer I) {
    // A character 10 pixels left of the edge comes back with the low word 0xFFF6. Read as signed
    // that is -10; read as unsigned it would be 65526 and send the search the wrong way.
    return rtl::Integer(int16_t(win::LOWORD(win::DWORD(win::SendMessageA(Handle(), win::EM_POSFROMCHAR, win::WPARAM(I), 0)))));
  };
  rtl::Integer low = 0, high = length - 1;
  // The search relies on X growing with the index. With characters at 0, 8, 16, 24 and 32 and the
  // caret at 24, low and high go from 0 and 4 to 2 and 4, then 2 and 3; low does not match, high
  // does, and the answer is 3.
  while (high - low > 1) {
    const rtl::Integer middle = (low + high) / 2;
    if (xOf(middle) < caret.x)
      low = middle;
    else
      high = middle;
  }
  if (xOf(low) == caret.x) return low;
  // A caret behind the last character matches no position. In a five-character text low and high
  // end at 3 and 4, neither fits, and high + 1 gives 5, the length of the text.
  return xOf(high) == caret.x ? high : high + 1;
}

void TcxCustomInnerTextEdit::SaveInnerEditState(TcxCustomInnerTextEditPrevState& AState, bool AKeepText) {
  // TextKept tells a text that was not saved from one that was empty; without it
  // InnerEditStateChanged would compare against a blank.
  AState.TextKept = AKeepText;
  AState.Text = AKeepText ? Text() : std::string();
  AState.SelStart = HandleAllocated() ? SelStart() : 0;
  AState.SelLength = HandleAllocated() ? SelLength() : 0;
}

bool TcxCustomInnerTextEdit::InnerEditStateChanged(const TcxCustomInnerTextEditPrevState& AState) {
  // A window lost since the state was saved counts as a change, because there is no selection left
  // to compare.
  if (!HandleAllocated()) return true;
  if (SelStart() != AState.SelStart || SelLength() != AState.SelLength) return true;
  // Letter case is ignored: if "abc" became "ABC" with the selection where it was, that is no
  // change.
  return AState.TextKept && rtl::AnsiUpperCase(Text()) != rtl::AnsiUpperCase(AState.Text);
}

// ------------------------------------------------------------------ window

void TcxCustomInnerTextEdit::CreateParams(gui::TCreateParams& Params) {
  // Indexed by FAlignment, so the entries must keep the order of the gui::TAlignment values.
  static constexpr win::DWORD kAlign[] = {win::ES_LEFT, win::ES_RIGHT, win::ES_CENTER};
  inherited::CreateParams(Params);
  // ES_LEFT is zero, so clearing the other two alignment bits is what makes left alignment
  // possible. The border styles go because the frame belongs to the editor.
  Params.Style &= ~(win::ES_LEFT | win::ES_RIGHT | win::ES_CENTER | win::WS_BORDER | win::WS_DLGFRAME |
                    win::WS_THICKFRAME);
  Params.Style |= kAlign[FAlignment] | win::ES_AUTOHSCROLL;
  Params.ExStyle &= ~win::WS_EX_CLIENTEDGE;
}

// The text goes in after the window is made, straight to its procedure.
void TcxCustomInnerTextEdit::CreateWindowHandle(const gui::TCreateParams& Params) {
  gui::TCreateParams params = Params;
  const std::string text = Params.Caption;
  params.Caption.clear();
  const rtl::TObjectWatch alive(this);
  inherited::CreateWindowHandle(params);
  // Going to the procedure directly keeps this first text from passing through WndProc and
  // Dispatch as if it were an edit.
  if (alive.Alive() && HandleAllocated() && !text.empty())
    win::CallWindowProcA(DefWndProc(), Handle(), win::WM_SETTEXT, 0, win::LPARAM(text.c_str()));
}

void TcxCustomInnerTextEdit::CreateHandle() {
  const rtl::TObjectWatch alive(this);
  // The editor settles the bounds before the window exists, so that the window is created with
  // them. This may free the control, hence the test on the next line.
  if (TcxCustomTextEdit* container = Container()) container->ResetInnerBounds();
  if (alive.Alive()) inherited::CreateHandle();
}

void TcxCustomInnerTextEdit::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  UpdateMargins();
}

void TcxCustomInnerTextEdit::UpdateMargins() {
  // The left margin is the low word and the right margin the high word, so 0x10000 means 0 on the
  // left and 1 pixel on the right.
  if (HandleAllocated())
    win::SendMessageA(Handle(), win::EM_SETMARGINS, win::EC_LEFTMARGIN | win::EC_RIGHTMARGIN, 0x10000);
}

void TcxCustomInnerTextEdit::SetBounds(rtl::Integer ALeft, rtl::Integer ATop, rtl::Integer AWidth,
                                       rtl::Integer AHeight) {
  // Bounds that arrive during construction or under a lock are dropped, not remembered; the caller
  // has to set them again afterwards.
  if (FCreating || FBoundsLockCount > 0) return;
  TcxCustomTextEdit* container = Container();
  // The editor's change lock is held while the base moves the window, and the guard releases it
  // even if that throws, which keeps the calls paired.
  if (container) container->ChangeLockCount(true);
  rtl::TFinally unlock([&] {
    if (container) container->ChangeLockCount(false);
  });
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxCustomInnerTextEdit::WndProc(win::TMessage& Message) {
  TcxCustomTextEdit* container = Container();
  // The editor is asked before anything else. If it takes the message as a key or as the start of
  // a drag, neither Dispatch nor the key and mouse methods below see it.
  if (container && (container->ForwardKeyMessage(Message) || container->BeginAutoDragOnPress(Message))) return;
  inherited::WndProc(Message);
}

void TcxCustomInnerTextEdit::DefaultHandler(win::TMessage& Message) {
  TcxCustomTextEdit* container = Container();
  // The editor's turn comes again here, for messages that no handler took, before the window's
  // default handling.
  if (container && container->InnerControlDefaultHandler(Message)) return;
  inherited::DefaultHandler(Message);
}

bool TcxCustomInnerTextEdit::CanFocus() {
  TcxCustomTextEdit* container = Container();
  // Inside an editor its answer replaces the base's altogether; the base decides only when there
  // is no editor.
  return container ? container->CanFocusInForm() : inherited::CanFocus();
}

bool TcxCustomInnerTextEdit::ExecuteAction(gui::TBasicAction* Action) {
  // The base's handlers may free the editor, and this control with it.
  const rtl::TObjectWatch alive(this);
  // The base comes first, and the editor's data binding is tried only for an action it did not
  // carry out.
  if (inherited::ExecuteAction(Action)) return true;
  if (!alive.Alive()) return false;
  TcxCustomTextEdit* container = Container();
  return container && container->BindingExecutesAction(Action);
}

bool TcxCustomInnerTextEdit::UpdateAction(gui::TBasicAction* Action) {
  // The base's handlers may free the editor, and this control with it.
  const rtl::TObjectWatch alive(this);
  if (inherited::UpdateAction(Action)) return true;
  if (!alive.Alive()) return false;
  TcxCustomTextEdit* container = Container();
  return container && container->BindingUpdatesAction(Action);
}

void TcxCustomInnerTextEdit::Change() { inherited::Change(); }

// The editor's handlers (and the inner edit's own) may free the editor,
// and this inner edit with it: nothing of either is touched after that.

void TcxCustomInnerTextEdit::Click() {
  const rtl::TObjectWatch self(this);
  inherited::Click();
  if (!self.Alive()) return;
  if (TcxCustomTextEdit* container = Container()) container->Click();
}

void TcxCustomInnerTextEdit::DblClick() {
  const rtl::TObjectWatch self(this);
  inherited::DblClick();
  if (!self.Alive()) return;
  if (TcxCustomTextEdit* container = Container()) container->DblClick();
}

void TcxCustomInnerTextEdit::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                                       rtl::Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseDown(Button, Shift, X, Y);
  TcxCustomTextEdit* container = self.Alive() ? Container() : nullptr;
  if (!container) return;
  // The flag tells the editor, while its MouseDown runs, that the press came from the inner edit.
  container->SetInnerControlMouseDown(true);
  rtl::TFinally done([&] {
    if (self.Alive()) container->SetInnerControlMouseDown(false);
  });
  // The position is relative to this control and the editor expects its own: with the inner edit
  // at Left 3, an X of 10 becomes 13.
  container->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (TcxCustomTextEdit* container = Container()) container->MouseMove(Shift, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                                     rtl::Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (TcxCustomTextEdit* container = Container()) container->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerTextEdit::DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State,
                                      bool& Accept) {
  // The base is not called, so the editor alone decides on Accept; without an editor Accept stays
  // as it came in.
  if (TcxCustomTextEdit* container = Container()) container->DragOver(Source, X + Left(), Y + Top(), State, Accept);
}

void TcxCustomInnerTextEdit::DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) {
  if (TcxCustomTextEdit* container = Container()) container->DragDrop(Source, X + Left(), Y + Top());
}

// ------------------------------------------------------------------- keys

namespace {

// Hands a key to the editor. Its handlers may free it, and the inner edit
// with it: the key is then spent, and false comes back.
template <class K, class F>
bool KeyHandedOn(TcxCustomInnerTextEdit* AEdit, K& Key, F AHandOn) {
  const rtl::TObjectWatch alive(AEdit);
  AHandOn();
  if (alive.Alive()) return true;
  // Zeroing the key makes the callers further up treat it as handled. Key belongs to the caller
  // and outlives the edit, so it may still be written.
  Key = K(0);
  return false;
}

}  // namespace

// The editor sees the key before the base does. If it sets the key to 0 the key counts as
// consumed, which WMKeyDown reads after its dispatch to decide about OnAfterKeyDown.
void TcxCustomInnerTextEdit::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  FKeyConsumed = false;
  if (TcxCustomTextEdit* container = Container()) {
    // On false the edit is gone, so not even FKeyConsumed may be set.
    if (!KeyHandedOn(this, Key, [&] { container->KeyDown(Key, Shift); })) return;
    if (Key == 0) FKeyConsumed = true;
  }
  if (Key != 0) inherited::KeyDown(Key, Shift);
}

// Tab moves the focus on key down; its release is nobody's business.
void TcxCustomInnerTextEdit::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  FKeyConsumed = false;
  if (Key == win::VK_TAB) Key = 0;
  TcxCustomTextEdit* container = Container();
  if (Key != 0 && container) {
    if (!KeyHandedOn(this, Key, [&] { container->KeyUp(Key, Shift); })) return;
    if (Key == 0) FKeyConsumed = true;
  }
  if (Key != 0) inherited::KeyUp(Key, Shift);
}

void TcxCustomInnerTextEdit::KeyPress(char& Key) {
  FKeyConsumed = false;
  // WMGetDlgCode asks for Tab, so its character arrives here too. It is dropped before the editor
  // sees it and does not count as consumed.
  if (Key == '\t') Key = '\0';
  TcxCustomTextEdit* container = Container();
  if (Key != '\0' && container) {
    if (!KeyHandedOn(this, Key, [&] { container->KeyPress(Key); })) return;
    if (Key == '\0') FKeyConsumed = true;
    // Enter and Escape make no beep where the editor says so, nor right
    // after a popup closed.
    if ((Key == '\r' || Key == '\x1b') &&
        (container->IsInPlaceMode() || container->PopupJustClosed() || (Key == '\r' && !container->BeepOnEnter()))) {
      // Clearing the key keeps it from the base and so from the window, which would beep.
      // FKeyConsumed stays false, because the editor's KeyPress had left the key alone.
      Key = '\0';
      // The mark serves one key only; the next Enter or Escape is judged without it.
      container->SetPopupJustClosed(false);
    }
  }
  if (Key != '\0') inherited::KeyPress(Key);
}

void TcxCustomInnerTextEdit::WMKeyDown(win::TMessage& Message) {
  TcxCustomTextEdit* container = Container();
  if (container && container->InnerControlWantsAllKeys()) {
    gui::TShiftState shift = gui::KeyDataToShiftState(Message.LParam);
    TcxCustomTextEditLookupData* lookup = container->LookupData();
    gui::TWinControl* list = lookup ? container->LookupListControl() : nullptr;
    if (list && list->HandleAllocated() &&
        container->ActiveProperties()->IsListKey(rtl::Word(Message.WParam), shift)) {
      // A key meant for the open lookup list goes straight to the list's window. The edit never
      // handles it, so the caret stays put and no key event is raised here.
      win::SendMessageA(list->Handle(), win::WM_KEYDOWN, Message.WParam, Message.LParam);
      return;
    }
  }
  TcxCustomInnerTextEditPrevState state;
  // Taken before the key acts, so that the test after the dispatch can tell whether it did
  // anything.
  SaveInnerEditState(state, true);
  // The key's handlers, and the change events of what it edits, may free
  // the editor and this inner edit with it.
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  // Only a key that had no effect goes on to OnAfterKeyDown. The right arrow inside the text moves
  // SelStart and stops here; at the end of the text it changes nothing, and the event is raised.
  if (!self.Alive() || !container || FKeyConsumed || InnerEditStateChanged(state) || rtl::Word(Message.WParam) == 0)
    return;
  rtl::Word key = rtl::Word(Message.WParam);
  if (container->OnAfterKeyDown) container->OnAfterKeyDown(container, key, gui::KeyDataToShiftState(Message.LParam));
  // The handler may have altered the key, so it is written back for whoever reads the message
  // next.
  Message.WParam = key;
}

void TcxCustomInnerTextEdit::WMChar(win::TMessage& Message) {
  TcxCustomTextEdit* container = Container();
  TcxCustomInnerTextEditPrevState state;
  SaveInnerEditState(state, true);
  // Cleared here as well, since a character that never gets to KeyPress would otherwise leave the
  // answer of an earlier key standing.
  FKeyConsumed = false;
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (!self.Alive()) return;
  if (FImePendingChars > 0) {
    // The count drops only after the dispatch, so the helper answers with the saved selection
    // while the character is handled. For a two-byte character it goes from 2 to 1 to 0, and the
    // selection is restored after the second, when was is 1.
    const rtl::Integer was = FImePendingChars--;
    if (was == 1 && container && container->AutoCompleteSelection()) FHelper->RestoreSelection();
  }
  if (!container) return;
  container->SetLookupTextChanging(false);
  // Tested after any restore, so the selection compared is the final one. A character that the
  // editor consumed leaves the auto-complete mark as it is.
  if (!FKeyConsumed && InnerEditStateChanged(state)) container->SetAutoCompleteSelection(false);
}

void TcxCustomInnerTextEdit::WMGetDlgCode(win::TMessage& Message) {
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (!self.Alive()) return;
  Message.Result |= win::DLGC_WANTCHARS;
  // The high bit of GetKeyState means the key is down. With Ctrl held Tab is not asked for, which
  // leaves Ctrl+Tab to the dialog's navigation.
  if (!(win::GetKeyState(win::VK_CONTROL) & 0x8000)) Message.Result |= win::DLGC_WANTTAB;
  TcxCustomTextEdit* container = Container();
  // Asking for all keys brings Enter and Escape here instead of to the dialog's default and cancel
  // buttons.
  if (container && (container->IsInPlaceMode() || container->InnerControlWantsAllKeys()))
    Message.Result |= win::DLGC_WANTALLKEYS;
}

void TcxCustomInnerTextEdit::WMSetFocus(win::TMessage& Message) {
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (!self.Alive()) return;
  TcxCustomTextEdit* container = Container();
  // While either side is being destroyed the focus still moves, but the editor must not act on it.
  if (!container || ComponentState().Contains(rtl::csDestroying) || container->IsDestroying()) return;
  const auto from = reinterpret_cast<win::HWND>(Message.WParam);
  // Focus that comes from the editor's own window has not entered the editor anew, so it is not
  // reported. If the editor has no window the focus counts as coming from outside.
  if (!container->HandleAllocated() || from != container->Handle()) container->FocusChanged();
}

void TcxCustomInnerTextEdit::WMKillFocus(win::TMessage& Message) {
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (!self.Alive()) return;
  TcxCustomTextEdit* container = Container();
  if (!container || ComponentState().Contains(rtl::csDestroying) || container->IsDestroying()) return;
  // Unlike WMSetFocus this does not look at the other window: every loss is reported, even one to
  // the editor itself.
  container->FocusChanged();
}

void TcxCustomInnerTextEdit::WMImeChar(win::TMessage& Message) {
  // A two-byte character has its first byte in the high half: 0x82A0 sets the count to 2 and the
  // second byte to 0xA0, while 0x0041 sets the count to 1.
  if (win::HIBYTE(win::WORD(Message.WParam)) != 0) {
    FImePendingChars = 2;
    FImeSecondByte = char(win::LOBYTE(win::WORD(Message.WParam)));
  } else {
    FImePendingChars = 1;
  }
  // This must come before the dispatch, which leads to the WM_CHAR messages that change the
  // selection.
  FHelper->SaveSelection();
  inherited::Dispatch(Message);
}

// Cut, paste and clear go through the editor, which limits them.
void TcxCustomInnerTextEdit::ClipboardMessage(win::TMessage& Message) {
  TcxCustomTextEdit* container = Container();
  if (!container) {
    inherited::Dispatch(Message);
    return;
  }
  // Paste and clear end here in a read-only edit. Cut goes on, because it is turned into a copy
  // below.
  if (Message.Msg != win::WM_CUT && ReadOnly()) return;
  // The change events of the new text may free the editor.
  const rtl::TObjectWatch alive(container);
  container->SetClipboardOperation(true);
  rtl::TFinally done([&] {
    if (alive.Alive()) container->SetClipboardOperation(false);
  });
  switch (Message.Msg) {
    case win::WM_CUT:
      if (ReadOnly())
        container->CopyToClipboard();
      else
        container->CutToClipboard();
      break;
    case win::WM_PASTE: container->PasteFromClipboard(); break;
    // Dispatch sends only three messages here, so what is left is WM_CLEAR.
    default: container->DeleteSelection(); break;
  }
}

void TcxCustomInnerTextEdit::MouseLeaveHook(gui::TControl*) {
  if (TcxCustomTextEdit* container = Container()) container->ShortRefreshContainer(false);
}

// The handlers called from here pass a message on with inherited::Dispatch; calling Dispatch
// itself would bring them back into the same handler without end.
void TcxCustomInnerTextEdit::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_KEYDOWN: WMKeyDown(Message); return;
    case win::WM_CHAR: WMChar(Message); return;
    case win::WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case win::WM_SETFOCUS: WMSetFocus(Message); return;
    case win::WM_KILLFOCUS: WMKillFocus(Message); return;
    case win::WM_IME_CHAR: WMImeChar(Message); return;
    case win::WM_CUT:
    case win::WM_PASTE:
    case win::WM_CLEAR: ClipboardMessage(Message); return;
    // A result of 1 says that the background is already erased, which avoids a flash before the
    // text is painted.
    case win::WM_ERASEBKGND: Message.Result = 1; return;
    // The window has no border of its own, as CreateParams removes it, so there is nothing to draw
    // outside the client area.
    case win::WM_NCPAINT: Message.Result = 0; return;
    case win::WM_SIZE:
      // The base takes the new size first, and the margins are then set again for it.
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      UpdateMargins();
      return;
    case win::WM_IME_COMPOSITION: {
      TcxCustomTextEdit* container = Container();
      // OnEditing may free the editor, and this inner edit with it.
      const rtl::TObjectWatch self(this);
      // Composition starts only if the editor agrees to be edited; otherwise the message is
      // dropped. An edit without an editor always lets it through.
      if (!container || (container->DoEditing() && self.Alive())) inherited::Dispatch(Message);
      return;
    }
    case win::EM_SETSEL:
      // The selection is set first, so a handler of OnSelectionChange reads the new one.
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (OnSelectionChange) OnSelectionChange(this);
      return;
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE: {
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // LParam names the control the mouse entered or left; null means this one.
      auto* control = reinterpret_cast<gui::TControl*>(Message.LParam);
      if (!control) control = this;
      if (Message.Msg == win::CM_MOUSEENTER)
        MouseEnterHook(control);
      else
        MouseLeaveHook(control);
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

}  // namespace editors
