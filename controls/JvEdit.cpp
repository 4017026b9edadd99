#include "controls/JvEdit.h"

#include <algorithm>

#include "controls/JvCaret.h"
#include "controls/JvFixedEditPopUp.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Reader.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvCustomEditDataConnector)
RTL_IMPLEMENT_CLASS(controls::TJvCustomEdit)

namespace controls {

// Every answer of the source may free the edit, and this connector with it.
void TJvCustomEditDataConnector::ShowFieldValue() {
  const rtl::TObjectWatch alive(this);
  const bool valid = Field()->IsValid();
  if (!alive.Alive()) return;
  if (valid) {
    const bool canModify = Field()->CanModify();
    if (!alive.Alive()) return;
    FEdit->SetReadOnly(!canModify);
    const std::string text = Field()->Text();
    if (alive.Alive()) FEdit->SetText(text);
  } else {
    // Read-only first: the text fires OnChange, whose handler may free the
    // edit.
    FEdit->SetReadOnly(false);
    FEdit->SetText("");
  }
}

void TJvCustomEditDataConnector::StoreControlValue() {
  const rtl::TObjectWatch alive(this);
  Field()->SetText(FEdit->Text());
  if (!alive.Alive()) return;
  const std::string text = Field()->Text();
  if (alive.Alive()) FEdit->SetText(text);
}

void TJvCustomEdit::Construct() {
  inherited::Construct();
  FDataConnector = MakeDataConnector();
  SetClipboardCommands({caCopy, caCut, caPaste, caClear, caUndo});
  FCaret = rtl::Create<TJvCaret>(this);
  FCaret->SetOnChanged(rtl::TNotifyEvent(this, &TJvCustomEdit::CaretChanged));
  FMaxPixel = rtl::Create<TJvMaxPixel>(this);
  FMaxPixel->SetOnChanged(rtl::TNotifyEvent(this, &TJvCustomEdit::MaxPixelChanged));
}

void TJvCustomEdit::Destruct() {
  rtl::FreeAndNil(FDataConnector);
  rtl::FreeAndNil(FMaxPixel);
  rtl::FreeAndNil(FCaret);
  inherited::Destruct();
}

void TJvCustomEdit::SetCaret(TJvCaret* Value) { FCaret->Assign(Value); }

void TJvCustomEdit::SetMaxPixel(TJvMaxPixel* Value) { FMaxPixel->Assign(Value); }

void TJvCustomEdit::CaretChanged(rtl::TObject*) { FCaret->CreateSystemCaret(); }

// Without a parent there is no window to measure with: the limit applies
// from the next change of the text, as Change does.
void TJvCustomEdit::MaxPixelChanged(rtl::TObject*) {
  if (Parent()) FitToMaxPixel();
}

void TJvCustomEdit::FitToMaxPixel() {
  std::string text = Text();
  FMaxPixel->FitText(text, Font());
  if (text == Text()) return;
  const Integer caret = SelStart();
  // The new text fires OnChange, whose handler may free the edit.
  const rtl::TObjectWatch alive(this);
  SetText(text);
  if (alive.Alive()) SetSelStart(std::min(caret, Integer(text.size())));
}

gui::TPopupMenu* TJvCustomEdit::GetPopupMenu() {
  if (gui::TPopupMenu* own = PopupMenu()) return own;
  return FixedDefaultEditPopUp(this);
}

// A focused edit that is freed loses the focus after its owned objects are
// gone (the window goes last): then there is no caret to destroy and no
// connector to ask.
void TJvCustomEdit::FocusReceived(win::HWND PreviousWnd) {
  // Taking the focus fires OnEnter, which may free the edit.
  const rtl::TObjectWatch alive(this);
  inherited::FocusReceived(PreviousWnd);
  if (alive.Alive() && FCaret) FCaret->CreateSystemCaret();
}

void TJvCustomEdit::FocusLost(win::HWND NextWnd) {
  if (FCaret) FCaret->DestroySystemCaret();
  inherited::FocusLost(NextWnd);
}

TJvFieldDataConnector* TJvCustomEdit::MakeDataConnector() { return rtl::Create<TJvCustomEditDataConnector>(this); }

void TJvCustomEdit::SetClipboardCommands(TJvClipboardCommands Value) {
  inherited::SetClipboardCommands(Value);
  // Nothing or only copying allowed: the text cannot change.
  SetReadOnly(Value.Empty() || Value == TJvClipboardCommands{caCopy});
}

void TJvCustomEdit::SetDisabledColor(gui::TColor Value) {
  if (Value == FDisabledColor) return;
  FDisabledColor = Value;
  if (!Enabled()) Invalidate();
}

void TJvCustomEdit::SetDisabledTextColor(gui::TColor Value) {
  if (Value == FDisabledTextColor) return;
  FDisabledTextColor = Value;
  if (!Enabled()) Invalidate();
}

void TJvCustomEdit::WriteEditText(const std::string& Value) {
  if (FLoadedDone && !ComponentState().Contains(rtl::csLoading)) Font()->SetColor(FLoadedFontColor);
  TControl::SetText(Value);
}

void TJvCustomEdit::SetSelStart(Integer Value) {
  if (!ComponentState().Contains(rtl::csReading)) return inherited::SetSelStart(Value);
  FStreamedSelStart = Value;
  FSelectionStreamed = true;
}

void TJvCustomEdit::SetSelLength(Integer Value) {
  if (!ComponentState().Contains(rtl::csReading)) return inherited::SetSelLength(Value);
  FStreamedSelLength = Value;
  FSelectionStreamed = true;
}

void TJvCustomEdit::Loaded() {
  inherited::Loaded();
  FLoadedDone = true;
  FLoadedFontColor = Font()->Color();
  // Only a selection the description gave: applying none would make the
  // window early for nothing.
  if (FSelectionStreamed) {
    FSelectionStreamed = false;
    inherited::SetSelStart(FStreamedSelStart);
    inherited::SetSelLength(FStreamedSelLength);
  }
  FDataConnector->ReloadFromSource();
}

void TJvCustomEdit::Change() {
  const rtl::TObjectWatch alive(this);
  inherited::Change();
  if (!alive.Alive()) return;
  // The text cut to the pixel limit fires OnChange again, which may free it.
  if (Parent()) FitToMaxPixel();
  if (!alive.Alive()) return;
  if (!ComponentState().Contains(rtl::csLoading)) FDataConnector->NoteModified();
}

void TJvCustomEdit::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  SyncEditGroup();
  inherited::KeyDown(Key, Shift);
}

void TJvCustomEdit::KeyPress(char& Key) {
  const rtl::TObjectWatch alive(this);
  inherited::KeyPress(Key);
  if (!alive.Alive()) {
    Key = 0;
    return;
  }
  // The source's answers (whether the field may change, its value) may free
  // the edit too.
  if (Key == 27 && FDataConnector->Active() && FDataConnector->Field()->CanModify()) {
    if (alive.Alive()) FDataConnector->ReloadFromSource();
    if (alive.Alive()) SelectAll();
    Key = 0;
  }
}

void TJvCustomEdit::DoEnter() {
  const rtl::TObjectWatch alive(this);
  inherited::DoEnter();
  if (alive.Alive()) EmptyTextEnter();
}

void TJvCustomEdit::DoExit() {
  // Writing back what was typed asks the data source, whose answer may free
  // the edit with its connector.
  const rtl::TObjectWatch alive(this);
  try {
    if (FDataConnector) FDataConnector->WriteBackPending();
  } catch (...) {
    if (alive.Alive()) SetFocus();
    throw;
  }
  if (!alive.Alive()) return;
  inherited::DoExit();
  if (alive.Alive()) EmptyTextExit();
}

void TJvCustomEdit::EnabledChanged() {
  // Disabling takes the focus away, and the edit's OnExit may free it.
  const rtl::TObjectWatch alive(this);
  inherited::EnabledChanged();
  if (alive.Alive()) Invalidate();
}

void TJvCustomEdit::MouseEnter(gui::TControl* Control) {
  if (ComponentState().Contains(rtl::csDesigning) || MouseOver()) return;
  inherited::MouseEnter(Control);
}

void TJvCustomEdit::MouseLeave(gui::TControl* Control) {
  if (!MouseOver()) return;
  inherited::MouseLeave(Control);
}

bool TJvCustomEdit::EraseBackground(gui::TCanvas* Canvas, Integer Param) {
  if (Enabled()) return inherited::EraseBackground(Canvas, Param);
  Canvas->Brush()->SetColor(FDisabledColor);
  Canvas->Brush()->SetStyle(gui::bsSolid);
  Canvas->FillRect(ClientRect());
  return true;
}

void TJvCustomEdit::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older form descriptions: read, never written.
  Filer->DefineProperty("Ctl3D", [this](rtl::TReader* r) { SetFlat(!r->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty("ParentCtl3D", [this](rtl::TReader* r) { SetParentFlat(r->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty("Modified", [](rtl::TReader* r) { r->ReadBoolean(); }, nullptr, false);
}

void TJvCustomEdit::Dispatch(rtl::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_CUT:
    case win::WM_CLEAR:
    case win::WM_UNDO:
    case win::WM_PASTE:
      if (ReadOnly()) return;
      {
        // The change the paste makes fires OnChange, which may free the edit.
        const rtl::TObjectWatch alive(this);
        inherited::Dispatch(Message);
        if (alive.Alive() && Message.Msg == win::WM_PASTE) SyncEditGroup();
      }
      return;
    case win::WM_PAINT:
      if (ComponentState().Contains(rtl::csDestroying)) return;
      if (!Enabled() && PaintDisabled(Message)) return;
      inherited::Dispatch(Message);
      return;
    default:
      inherited::Dispatch(Message);
  }
}

bool TJvCustomEdit::PaintDisabled(rtl::TMessage& Message) {
  if (gui::ColorToRGB(FDisabledTextColor) == gui::ColorToRGB(gui::clGrayText) &&
      gui::ColorToRGB(FDisabledColor) == gui::ColorToRGB(gui::clWindow))
    return false;  // the window's own disabled look
  std::string text = GetText();
  if (PasswordChar() != 0) text.assign(text.size(), PasswordChar());
  return RenderEditText(this, text, Alignment(), Focused(), false, FDisabledTextColor, Message);
}

bool RenderEditText(gui::TCustomEdit* Edit, const std::string& Text, gui::TAlignment Alignment, bool StandardPaint,
                    bool PopupVisible, gui::TColor TextColor, rtl::TMessage& PaintMessage) {
  if (Edit->ComponentState().Contains(rtl::csDestroying)) return true;
  if (StandardPaint && !Edit->ControlState().Contains(gui::csPaintCopy)) return false;
  const win::HWND wnd = Edit->Handle();
  win::PAINTSTRUCT ps{};
  win::HDC dc = reinterpret_cast<win::HDC>(PaintMessage.WParam);
  const bool ownCycle = dc == nullptr;
  if (ownCycle) dc = win::BeginPaint(wnd, &ps);
  const win::HGDIOBJ oldFont = win::SelectObject(dc, Edit->Font()->Handle());
  win::RECT r{};
  win::SendMessageA(wnd, win::EM_GETRECT, 0, win::LPARAM(&r));
  win::SIZE extent{};
  win::GetTextExtentPoint32(dc, Text.c_str(), int(Text.size()), &extent);
  Integer x = r.left;
  if (!PopupVisible) {
    if (Alignment == gui::taRightJustify) x = r.right - extent.cx;
    else if (Alignment == gui::taCenter) x = (r.left + r.right - extent.cx) / 2;
  }
  Edit->Perform(win::WM_ERASEBKGND, win::WPARAM(dc), win::LPARAM(dc));
  // The frame of a flat single border goes over the background, which fills
  // the whole client area.
  if (!Edit->Ctl3D() && Edit->BorderStyle() == gui::bsSingle) {
    const win::HBRUSH frame = win::CreateSolidBrush(gui::ColorToRGB(gui::clWindowFrame));
    const win::RECT client = Edit->ClientRect();
    win::FrameRect(dc, &client, frame);
    win::DeleteObject(frame);
  }
  const int saved = win::SaveDC(dc);
  win::SetBkMode(dc, win::TRANSPARENT);
  win::SetTextColor(dc, gui::ColorToRGB(TextColor));
  win::ExtTextOut(dc, x, r.top, win::ETO_CLIPPED, &r, Text.c_str(), win::UINT(Text.size()), nullptr);
  win::RestoreDC(dc, saved);
  win::SelectObject(dc, oldFont);
  if (ownCycle) win::EndPaint(wnd, &ps);
  return true;
}

}  // namespace controls
