#include "platform/framework/StdCtrls.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"

RTL_IMPLEMENT_CLASS(gui::TCustomLabel)
RTL_IMPLEMENT_CLASS(gui::TLabel)
RTL_IMPLEMENT_CLASS(gui::TCustomEdit)
RTL_IMPLEMENT_CLASS(gui::TEdit)
RTL_IMPLEMENT_CLASS(gui::TButtonControl)
RTL_IMPLEMENT_CLASS(gui::TButton)
RTL_IMPLEMENT_CLASS(gui::TCustomCheckBox)
RTL_IMPLEMENT_CLASS(gui::TCheckBox)
RTL_IMPLEMENT_CLASS(gui::TRadioButton)
RTL_IMPLEMENT_CLASS(gui::TItemWindowStrings)
RTL_IMPLEMENT_CLASS(gui::TListBoxStrings)
RTL_IMPLEMENT_CLASS(gui::TCustomListBox)
RTL_IMPLEMENT_CLASS(gui::TListBox)
RTL_IMPLEMENT_CLASS(gui::TCustomComboBoxStrings)
RTL_IMPLEMENT_CLASS(gui::TCustomComboBox)
RTL_IMPLEMENT_CLASS(gui::TComboBox)

namespace gui {

using namespace win;

namespace {

// The colours a control's window asks its parent for: the control's font
// colour on its brush.
void AnswerCtlColor(TWinControl* c, TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  SetTextColor(dc, ColorToRGB(c->Font()->Color()));
  SetBkColor(dc, ColorToRGB(c->Brush()->Color()));
  m.Result = LRESULT(c->Brush()->Handle());
}

bool IsCtlColor(UINT msg) { return msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC; }

std::string ListText(HWND h, UINT lenMsg, UINT textMsg, Integer i) {
  const LRESULT len = SendMessageA(h, lenMsg, WPARAM(i), 0);
  if (len < 0) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", {i}));
  std::string s(size_t(len) + 1, '\0');
  SendMessageA(h, textMsg, WPARAM(i), LPARAM(s.data()));
  s.resize(size_t(len));
  return s;
}

void DrawOwnerItem(TWinControl* control, TCanvas* canvas, TMessage& m,
                   const std::function<void(Integer, TRect, TOwnerDrawState)>& draw) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
  const TOwnerDrawState state = OwnerDrawStateOf(dis->itemState);
  canvas->SetHandle(dis->hDC);
  canvas->SetFont(control->Font());
  canvas->SetBrush(control->Brush());
  if (int(dis->itemID) >= 0 && state.Contains(odSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  if (int(dis->itemID) >= 0)
    draw(Integer(dis->itemID), dis->rcItem, state);
  else
    canvas->FillRect(dis->rcItem);
  if (state.Contains(odFocused) && !state.Contains(odComboBoxEdit)) DrawFocusRect(dis->hDC, &dis->rcItem);
  canvas->SetHandle(nullptr);
  m.Result = 1;
}

}  // namespace

TOwnerDrawState OwnerDrawStateOf(UINT s) {
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_HOTLIGHT) r.Include(odHotLight);
  if (s & ODS_INACTIVE) r.Include(odInactive);
  if (s & ODS_NOACCEL) r.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
  if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
  return r;
}

// ================================================================ TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::DoDrawText(TRect& Rect, Integer Flags) {
  std::string text = Caption();
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  if (!Enabled()) {
    OffsetRect(&Rect, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), int(text.size()), &Rect, UINT(Flags));
    OffsetRect(&Rect, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
  }
  DrawText(dc, text.c_str(), int(text.size()), &Rect, UINT(Flags));
}

void TCustomLabel::Paint() {
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  Integer flags = Integer(DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | kAlign[FAlignment]);
  if (FLayout != tlTop) {
    TRect calc = r;
    DoDrawText(calc, flags | Integer(DT_CALCRECT));
    const Integer h = calc.bottom - calc.top;
    if (FLayout == tlBottom) OffsetRect(&r, 0, r.bottom - r.top - h);
    else OffsetRect(&r, 0, (r.bottom - r.top - h) / 2);
  }
  DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
  static constexpr UINT kWordWraps[] = {0, DT_WORDBREAK};
  if (FComponentState.Contains(rtl::csLoading) || !FAutoSize) return;
  TRect r = ClientRect();
  HDC dc = GetDC(nullptr);
  Canvas()->SetHandle(dc);
  DoDrawText(r, Integer(DT_EXPANDTABS | DT_CALCRECT | kWordWraps[FWordWrap]));
  Canvas()->SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  Integer x = Left();
  if (FAlignment == taRightJustify) x += Width() - r.right;
  else if (FAlignment == taCenter) x += (Width() - r.right) / 2;
  SetBounds(x, Top(), r.right, r.bottom);
}

void TCustomLabel::Loaded() {
  inherited::Loaded();
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Transparent() == Value) return;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Word(Message.WParam), Caption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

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
  {
    FCreating = true;
    rtl::TFinally created([this] { FCreating = false; });
    inherited::CreateWnd();
  }
  SendMessageA(Handle(), EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  SendMessageA(Handle(), EM_SETMODIFY, FModified, 0);
  if (FPasswordChar) SendMessageA(Handle(), EM_SETPASSWORDCHAR, WPARAM(BYTE(FPasswordChar)), 0);
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  FModified = Modified();
  inherited::DestroyWnd();
}

void TCustomEdit::AdjustHeight() {
  if (!FAutoSize || FComponentState.Contains(rtl::csLoading)) return;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  Integer extra = 0;
  if (FBorderStyle == bsSingle) extra = Ctl3D() ? GetSystemMetrics(SM_CYEDGE) * 4 : GetSystemMetrics(SM_CYBORDER) * 6;
  else extra = 2;
  SetHeight(tm.tmHeight + extra);
}

void TCustomEdit::Change() {
  Changed();
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::DoEnter() {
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
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      if (HandleAllocated()) AdjustHeight();
      return;
    case CM_CTL3DCHANGED:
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
    SendMessageA(FHandle, EM_SETPASSWORDCHAR, WPARAM(BYTE(Value)), 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETREADONLY, Value, 0);
}

Integer TCustomEdit::SelStart() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return Integer(a);
}

void TCustomEdit::SetSelStart(Integer Value) { SendMessageA(Handle(), EM_SETSEL, WPARAM(Value), Value); }

Integer TCustomEdit::SelLength() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), EM_GETSEL, WPARAM(&a), LPARAM(&b));
  return Integer(b - a);
}

void TCustomEdit::SetSelLength(Integer Value) {
  const Integer start = SelStart();
  SendMessageA(Handle(), EM_SETSEL, WPARAM(start), start + Value);
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::SelText() {
  const Integer start = SelStart(), len = SelLength();
  return Text().substr(size_t(start), size_t(len));
}

void TCustomEdit::SetSelText(const std::string& Value) {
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
void TCustomEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

// =============================================================== TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TButtonControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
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
        FClicksDisabled = true;
        win::SetFocus(Handle());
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
  inherited::CreateWnd();
  FActive = FDefault;
}

void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  const DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if ((DWORD(GetWindowLongPtrA(FHandle, GWL_STYLE)) & BS_TYPEMASK) != style)
    SendMessageA(FHandle, BM_SETSTYLE, style, 1);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (!HandleAllocated()) return;
  if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
}

void TButton::Click() {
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
      TControl* sender = reinterpret_cast<TControl*>(Message.LParam);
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
  Params.Style |= BS_3STATE | (FAlignment == taLeftJustify ? BS_LEFTTEXT : 0);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomCheckBox::CreateWnd() {
  inherited::CreateWnd();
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
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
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
        SetFocus();
        if (Focused()) Toggle();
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
  inherited::CreateWnd();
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
  SetTabStop(Value);
  if (HandleAllocated()) SendMessageA(FHandle, BM_SETCHECK, FChecked, 0);
  if (!Value) return;
  // The other radio buttons of the same parent go off.
  if (TWinControl* parent = Parent()) {
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (c != this && c->Is<TRadioButton>()) static_cast<TRadioButton*>(c)->SetChecked(false);
    }
  }
  Changed();
  if (!ClicksDisabled()) Click();
}

void TRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        case BN_CLICKED: SetChecked(true); break;
        case BN_DOUBLECLICKED: DblClick(); break;
        default: break;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(Word(Message.WParam), Caption()) && CanFocus()) {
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

// =========================================================== TItemWindowStrings

namespace {
// LB_ERR and CB_ERR.
constexpr LRESULT kItemError = -1;
// A list control's items are its window's when the window exists or can be
// made; otherwise the control keeps them in a list of its own.
bool ItemsInWindow(const TWinControl* c) { return c->HandleAllocated() || c->Parent(); }
}  // namespace

bool TItemWindowStrings::HasItemWindow() const { return ItemsInWindow(ItemControl()); }

Integer TItemWindowStrings::GetCount() {
  if (!HasItemWindow()) return SavedItems()->Count();
  return Integer(SendMessageA(ItemControl()->Handle(), ItemMessages().GetCount, 0, 0));
}

std::string TItemWindowStrings::Get(Integer Index) {
  if (!HasItemWindow()) return SavedItems()->Strings(Index);
  const TItemMessages& m = ItemMessages();
  return ListText(ItemControl()->Handle(), m.GetTextLen, m.GetText, Index);
}

TObject* TItemWindowStrings::GetObject(Integer Index) {
  if (!HasItemWindow()) return SavedItems()->Objects(Index);
  const LRESULT r = SendMessageA(ItemControl()->Handle(), ItemMessages().GetItemData, WPARAM(Index), 0);
  if (r == kItemError) throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", {Index}));
  return reinterpret_cast<TObject*>(r);
}

void TItemWindowStrings::PutObject(Integer Index, TObject* AObject) {
  if (!HasItemWindow()) {
    SavedItems()->SetObjects(Index, AObject);
    return;
  }
  SendMessageA(ItemControl()->Handle(), ItemMessages().SetItemData, WPARAM(Index), LPARAM(AObject));
}

Integer TItemWindowStrings::Add(const std::string& S) {
  if (!HasItemWindow()) return SavedItems()->Add(S);
  const LRESULT r = SendMessageA(ItemControl()->Handle(), ItemMessages().AddString, 0, LPARAM(S.c_str()));
  if (r < 0) throw EOutOfResources("Unable to insert a line");
  return Integer(r);
}

void TItemWindowStrings::Insert(Integer Index, const std::string& S) {
  if (!HasItemWindow()) {
    SavedItems()->Insert(Index, S);
    return;
  }
  if (SendMessageA(ItemControl()->Handle(), ItemMessages().InsertString, WPARAM(Index), LPARAM(S.c_str())) < 0)
    throw EOutOfResources("Unable to insert a line");
}

void TItemWindowStrings::Delete(Integer Index) {
  if (!HasItemWindow()) {
    SavedItems()->Delete(Index);
    return;
  }
  SendMessageA(ItemControl()->Handle(), ItemMessages().DeleteString, WPARAM(Index), 0);
}

Integer TItemWindowStrings::IndexOf(const std::string& S) {
  if (!HasItemWindow()) return SavedItems()->IndexOf(S);
  return Integer(
      SendMessageA(ItemControl()->Handle(), ItemMessages().FindStringExact, WPARAM(-1), LPARAM(S.c_str())));
}

void TItemWindowStrings::SetUpdateState(bool Updating) {
  TWinControl* c = ItemControl();
  if (!c->HandleAllocated()) return;
  SendMessageA(c->Handle(), WM_SETREDRAW, !Updating, 0);
  if (!Updating) c->Refresh();
}

// ============================================================== TListBoxStrings

TWinControl* TListBoxStrings::ItemControl() const { return ListBox; }

rtl::TStringList* TListBoxStrings::SavedItems() const { return ListBox->FSaveItems; }

const TItemMessages& TListBoxStrings::ItemMessages() const {
  static constexpr TItemMessages kMessages{LB_GETCOUNT,    LB_GETTEXTLEN,    LB_GETTEXT,
                                           LB_GETITEMDATA, LB_SETITEMDATA,   LB_ADDSTRING,
                                           LB_INSERTSTRING, LB_DELETESTRING, LB_FINDSTRINGEXACT};
  return kMessages;
}

std::string TListBoxStrings::Get(Integer Index) {
  if (HasItemWindow() && (ListBox->Style() == lbVirtual || ListBox->Style() == lbVirtualOwnerDraw))
    return ListBox->GetItemText(Index);
  return inherited::Get(Index);
}

void TListBoxStrings::Put(Integer Index, const std::string& S) {
  TObject* obj = GetObject(Index);
  const Integer sel = ListBox->ItemIndex();
  Delete(Index);
  InsertObject(Index, S, obj);
  if (sel == Index) ListBox->SetItemIndex(Index);
}

void TListBoxStrings::Exchange(Integer Index1, Integer Index2) {
  const std::string s1 = Get(Index1), s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  BeginUpdate();
  Put(Index1, s2);
  PutObject(Index1, o2);
  Put(Index2, s1);
  PutObject(Index2, o1);
  EndUpdate();
}

void TListBoxStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  const std::string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
  EndUpdate();
}

void TListBoxStrings::Clear() { ListBox->Clear(); }

// ============================================================== TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}

void TCustomListBox::Construct() {
  inherited::Construct();
  auto* items = rtl::Create<TListBoxStrings>();
  items->ListBox = this;
  FItems = items;
  FSaveItems = rtl::Create<rtl::TStringList>();
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
}

void TCustomListBox::Destruct() {
  inherited::Destruct();
  rtl::FreeAndNil(FItems);
  rtl::FreeAndNil(FSaveItems);
  rtl::FreeAndNil(FCanvas);
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, "ListBox");
  DWORD style = WS_HSCROLL | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
  switch (FStyle) {
    case lbOwnerDrawFixed: style |= LBS_OWNERDRAWFIXED; break;
    case lbOwnerDrawVariable: style |= LBS_OWNERDRAWVARIABLE; break;
    case lbVirtual:
    case lbVirtualOwnerDraw: style = (style & ~LBS_HASSTRINGS) | LBS_NODATA | LBS_OWNERDRAWFIXED; break;
    default: break;
  }
  if (FSorted && FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw) style |= LBS_SORT;
  if (FMultiSelect) style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) style |= LBS_NOINTEGRALHEIGHT;
  Params.Style |= style;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
  inherited::CreateWnd();
  HWND h = FHandle;
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
    SendMessageA(h, LB_SETCOUNT, WPARAM(FCount), 0);
  } else if (FSaveItems->Count() > 0) {
    SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    for (Integer i = 0; i < FSaveItems->Count(); ++i) {
      const LRESULT at = SendMessageA(h, LB_ADDSTRING, 0, LPARAM(FSaveItems->Strings(i).c_str()));
      if (at >= 0) SendMessageA(h, LB_SETITEMDATA, WPARAM(at), LPARAM(FSaveItems->Objects(i)));
      if (FMultiSelect && size_t(i) < FSaveSelected.size() && FSaveSelected[size_t(i)])
        SendMessageA(h, LB_SETSEL, TRUE, at);
    }
    SendMessageA(h, WM_SETREDRAW, TRUE, 0);
    FSaveItems->Clear();
  }
  if (FStyle == lbOwnerDrawFixed && FItemHeight > 0) SendMessageA(h, LB_SETITEMHEIGHT, 0, FItemHeight);
  if (FSaveIndex >= 0) SetItemIndex(FSaveIndex);
  if (FSaveTopIndex > 0) SendMessageA(h, LB_SETTOPINDEX, WPARAM(FSaveTopIndex), 0);
  FSaveIndex = -1;
  FSaveTopIndex = 0;
  FSaveSelected.clear();
}

void TCustomListBox::DestroyWnd() {
  // The items outlive the window (recreation, leaving the parent).
  if (FHandle && FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw &&
      !FComponentState.Contains(rtl::csDestroying)) {
    FSaveItems->Clear();
    const Integer n = Integer(SendMessageA(FHandle, LB_GETCOUNT, 0, 0));
    FSaveSelected.assign(size_t(std::max<Integer>(0, n)), false);
    for (Integer i = 0; i < n; ++i) {
      FSaveItems->AddObject(ListText(FHandle, LB_GETTEXTLEN, LB_GETTEXT, i),
                            reinterpret_cast<TObject*>(SendMessageA(FHandle, LB_GETITEMDATA, WPARAM(i), 0)));
      if (FMultiSelect) FSaveSelected[size_t(i)] = SendMessageA(FHandle, LB_GETSEL, WPARAM(i), 0) > 0;
    }
    FSaveIndex = ItemIndex();
    FSaveTopIndex = TopIndex();
  }
  inherited::DestroyWnd();
}

std::string TCustomListBox::GetItemText(Integer Index) {
  std::string s;
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
    if (FOnData) FOnData(this, Index, s);
    return s;
  }
  return FItems->Strings(Index);
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index < Count()) FCanvas->TextOut(Rect.left + 2, Rect.top, GetItemText(Index));
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

void TCustomListBox::Dispatch(TMessage& Message) {
  if (IsCtlColor(Message.Msg)) {
    AnswerCtlColor(this, Message);
    return;
  }
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        case LBN_SELCHANGE:
          Changed();
          Click();
          break;
        case LBN_DBLCLK: DblClick(); break;
        default: break;
      }
      return;
    case CN_DRAWITEM:
      DrawOwnerItem(this, FCanvas, Message,
                    [this](Integer i, TRect r, TOwnerDrawState s) { DrawItem(i, r, s); });
      return;
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      Integer height = FItemHeight;
      if (FStyle == lbOwnerDrawVariable) MeasureItem(Integer(mis->itemID), height);
      mis->itemHeight = UINT(std::max<Integer>(1, height));
      Message.Result = 1;
      return;
    }
    default:
      break;
  }
  inherited::Dispatch(Message);
}

Integer TCustomListBox::Count() {
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw)
    return HandleAllocated() ? Integer(SendMessageA(FHandle, LB_GETCOUNT, 0, 0)) : FCount;
  return FItems->Count();
}

void TCustomListBox::SetCount(Integer Value) {
  if (FStyle != lbVirtual && FStyle != lbVirtualOwnerDraw)
    throw rtl::EInvalidOperation("Setting the count requires a virtual list box style");
  FCount = Value;
  if (HandleAllocated()) SendMessageA(FHandle, LB_SETCOUNT, WPARAM(Value), 0);
}

Integer TCustomListBox::ItemIndex() {
  if (!HandleAllocated() && !Parent()) return FSaveIndex;
  return Integer(SendMessageA(Handle(), FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer Value) {
  if (!HandleAllocated() && !Parent()) {
    FSaveIndex = Value;
    return;
  }
  if (FMultiSelect)
    SendMessageA(Handle(), LB_SETCARETINDEX, WPARAM(Value), 0);
  else
    SendMessageA(Handle(), LB_SETCURSEL, WPARAM(Value), 0);
}

bool TCustomListBox::Selected(Integer Index) {
  const LRESULT r = SendMessageA(Handle(), LB_GETSEL, WPARAM(Index), 0);
  if (r < 0) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
  return r != 0;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (FMultiSelect) {
    if (SendMessageA(Handle(), LB_SETSEL, Value, Index) < 0)
      throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {Index}));
  } else if (Value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

Integer TCustomListBox::SelCount() {
  if (!FMultiSelect) return ItemIndex() >= 0 ? 1 : 0;
  return Integer(SendMessageA(Handle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::Clear() {
  if (!ItemsInWindow(this)) {
    FSaveItems->Clear();
    return;
  }
  if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) SetCount(0);
  else SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
}

void TCustomListBox::ClearSelection() {
  if (FMultiSelect) SendMessageA(Handle(), LB_SETSEL, FALSE, -1);
  else SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) SendMessageA(Handle(), LB_SETSEL, TRUE, -1);
}

Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  const LRESULT r = SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(WORD(Pos.x), WORD(Pos.y)));
  const Integer index = Integer(LOWORD(uintptr_t(r)));
  if (HIWORD(uintptr_t(r)) && Existing) return -1;
  if (HIWORD(uintptr_t(r)) && index + 1 >= Count()) return Count();
  return index;
}

TRect TCustomListBox::ItemRect(Integer Index) {
  TRect r{};
  const Integer count = Count();
  if (Index == 0 || Index < count) {
    SendMessageA(Handle(), LB_GETITEMRECT, WPARAM(Index), LPARAM(&r));
  } else if (Index == count && count > 0) {
    SendMessageA(Handle(), LB_GETITEMRECT, WPARAM(Index - 1), LPARAM(&r));
    OffsetRect(&r, 0, r.bottom - r.top);
  }
  return r;
}

Integer TCustomListBox::ItemHeight() {
  if (HandleAllocated() && FStyle == lbStandard) return Integer(SendMessageA(FHandle, LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

Integer TCustomListBox::TopIndex() { return Integer(SendMessageA(Handle(), LB_GETTOPINDEX, 0, 0)); }
void TCustomListBox::SetTopIndex(Integer Value) { SendMessageA(Handle(), LB_SETTOPINDEX, WPARAM(Value), 0); }

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (HandleAllocated()) RecreateWnd();
  else if (Value) FSaveItems->Sort();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

// ====================================================== TCustomComboBoxStrings

TWinControl* TCustomComboBoxStrings::ItemControl() const { return ComboBox; }

rtl::TStringList* TCustomComboBoxStrings::SavedItems() const { return ComboBox->FSaveItems; }

const TItemMessages& TCustomComboBoxStrings::ItemMessages() const {
  static constexpr TItemMessages kMessages{CB_GETCOUNT,    CB_GETLBTEXTLEN,  CB_GETLBTEXT,
                                           CB_GETITEMDATA, CB_SETITEMDATA,   CB_ADDSTRING,
                                           CB_INSERTSTRING, CB_DELETESTRING, CB_FINDSTRINGEXACT};
  return kMessages;
}

void TCustomComboBoxStrings::Clear() {
  if (!HasItemWindow()) {
    SavedItems()->Clear();
    return;
  }
  const std::string text = ComboBox->Text();
  SendMessageA(ComboBox->Handle(), CB_RESETCONTENT, 0, 0);
  if (ComboBox->EditHandle()) SetWindowTextA(ComboBox->EditHandle(), text.c_str());
}

// ============================================================= TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
}

const rtl::TClassInfo* TCustomComboBox::GetItemsClass() { return &TCustomComboBoxStrings::StaticClass(); }

void TCustomComboBox::Construct() {
  inherited::Construct();
  const rtl::TClassInfo* cls = GetItemsClass();
  auto* items = static_cast<rtl::TStrings*>(cls->NewInstance(nullptr));
  if (auto* combo = dynamic_cast<TCustomComboBoxStrings*>(items)) combo->ComboBox = this;
  FItems = items;
  FSaveItems = rtl::Create<rtl::TStringList>();
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
}

void TCustomComboBox::Destruct() {
  inherited::Destruct();
  if (FEditInstance) FreeObjectInstance(FEditInstance);
  FEditInstance = nullptr;
  rtl::FreeAndNil(FItems);
  rtl::FreeAndNil(FSaveItems);
  rtl::FreeAndNil(FCanvas);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  static constexpr DWORD kStyles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                      CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  static constexpr DWORD kCase[] = {0, CBS_UPPERCASE, CBS_LOWERCASE};
  inherited::CreateParams(Params);
  CreateSubClass(Params, "ComboBox");
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | kStyles[FStyle] | kCase[FCharCase] |
                  (FSorted ? CBS_SORT : 0);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomComboBox::CreateWnd() {
  inherited::CreateWnd();
  HWND h = FHandle;
  COMBOBOXINFO info;
  GetComboBoxInfo(h, &info);
  FListHandle = info.hwndList;
  FEditHandle = info.hwndItem != h ? info.hwndItem : nullptr;
  if (FEditHandle) {
    if (!FEditInstance) FEditInstance = MakeObjectInstance(TWndMethod(this, &TCustomComboBox::EditWndProc));
    FDefEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FEditHandle, GWLP_WNDPROC));
    SetWindowLongPtrA(FEditHandle, GWLP_WNDPROC, LONG_PTR(FEditInstance));
  }
  SendMessageA(h, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
  SendMessageA(h, CB_SETMINVISIBLE, WPARAM(FDropDownCount), 0);
  if (FItemHeight > 0 && (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)) {
    SendMessageA(h, CB_SETITEMHEIGHT, 0, FItemHeight);
  }
  if (FSaveItems->Count() > 0) {
    for (Integer i = 0; i < FSaveItems->Count(); ++i) {
      const LRESULT at = SendMessageA(h, CB_ADDSTRING, 0, LPARAM(FSaveItems->Strings(i).c_str()));
      if (at >= 0) SendMessageA(h, CB_SETITEMDATA, WPARAM(at), LPARAM(FSaveItems->Objects(i)));
    }
    FSaveItems->Clear();
  }
  if (FSaveIndex >= 0) SendMessageA(h, CB_SETCURSEL, WPARAM(FSaveIndex), 0);
  FSaveIndex = -1;
}

void TCustomComboBox::DestroyWnd() {
  if (FHandle && !FComponentState.Contains(rtl::csDestroying)) {
    FSaveItems->Clear();
    const Integer n = Integer(SendMessageA(FHandle, CB_GETCOUNT, 0, 0));
    for (Integer i = 0; i < n; ++i)
      FSaveItems->AddObject(ListText(FHandle, CB_GETLBTEXTLEN, CB_GETLBTEXT, i),
                            reinterpret_cast<TObject*>(SendMessageA(FHandle, CB_GETITEMDATA, WPARAM(i), 0)));
    FSaveIndex = Integer(SendMessageA(FHandle, CB_GETCURSEL, 0, 0));
  }
  if (FEditHandle && FDefEditProc &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FEditHandle, GWLP_WNDPROC)) == FEditInstance)
    SetWindowLongPtrA(FEditHandle, GWLP_WNDPROC, LONG_PTR(FDefEditProc));
  FEditHandle = nullptr;
  FListHandle = nullptr;
  inherited::DestroyWnd();
}

void TCustomComboBox::EditWndProc(TMessage& Message) {
  HWND edit = FEditHandle;
  switch (Message.Msg) {
    case WM_SETFOCUS:
      if (TCustomForm* form = GetParentForm(this))
        if (!form->SetFocusedControl(this)) return;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      TWMKey m(Message);
      if (DoKeyDown(m)) return;
      break;
    }
    case WM_CHAR: {
      TWMKey m(Message);
      if (DoKeyPress(m)) return;
      if (FAutoComplete && FStyle == csDropDown && m.CharCode() >= ' ') {
        AutoCompleteText(char(m.CharCode()));
        return;
      }
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      TWMKey m(Message);
      if (DoKeyUp(m)) return;
      break;
    }
    default:
      break;
  }
  Message.Result = CallWindowProcA(FDefEditProc, edit, Message.Msg, Message.WParam, Message.LParam);
}

// Typing in the edit part completes the text with the first item that
// starts with it, the completed part selected.
void TCustomComboBox::AutoCompleteText(char Key) {
  HWND edit = FEditHandle;
  CallWindowProcA(FDefEditProc, edit, WM_CHAR, WPARAM(BYTE(Key)), 0);
  const std::string typed = GetWindowTextString(edit);
  DWORD a = 0, b = 0;
  SendMessageA(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  if (typed.empty() || b != typed.size()) return;
  const LRESULT i = SendMessageA(FHandle, CB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str()));
  if (i < 0) return;
  const std::string item = FItems->Strings(Integer(i));
  SendMessageA(FHandle, CB_SETCURSEL, WPARAM(i), 0);
  SetWindowTextA(edit, (typed + item.substr(typed.size())).c_str());
  SendMessageA(edit, EM_SETSEL, typed.size(), LPARAM(item.size()));
  Select();
}

void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < GetCount()) FCanvas->TextOut(Rect.left + 2, Rect.top, FItems->Strings(Index));
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

void TCustomComboBox::Change() {
  Changed();
  if (FOnChange) FOnChange(this);
}

void TCustomComboBox::Select() {
  if (FOnSelect) FOnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (FOnDropDown) FOnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (FOnCloseUp) FOnCloseUp(this);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  // The drop-down list asks the combo box itself for its colours.
  if (IsCtlColor(Message.Msg) || Message.Msg == WM_CTLCOLORLISTBOX) {
    AnswerCtlColor(this, Message);
    return;
  }
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        case CBN_DBLCLK: DblClick(); break;
        case CBN_EDITCHANGE: Change(); break;
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_SELCHANGE:
          Click();
          Select();
          break;
        case CBN_CLOSEUP: CloseUp(); break;
        default: break;
      }
      return;
    case CN_DRAWITEM:
      DrawOwnerItem(this, FCanvas, Message,
                    [this](Integer i, TRect r, TOwnerDrawState s) { DrawItem(i, r, s); });
      return;
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      Integer height = FItemHeight > 0 ? FItemHeight : Integer(mis->itemHeight);
      if (FStyle == csOwnerDrawVariable) MeasureItem(Integer(mis->itemID), height);
      mis->itemHeight = UINT(std::max<Integer>(1, height));
      Message.Result = 1;
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FControlStyle.Contains(csCaptureMouse)) {
        // A click that drops the list down leaves the mouse capture with
        // the list, which closes when it loses it; the control takes the
        // capture only for a click that dropped nothing.
        FControlStyle.Exclude(csCaptureMouse);
        inherited::Dispatch(Message);
        FControlStyle.Include(csCaptureMouse);
        if (HandleAllocated() && !DroppedDown()) SetMouseCapture(true);
        return;
      }
      break;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

Integer TCustomComboBox::ItemIndex() {
  if (!ItemsInWindow(this)) return FSaveIndex;
  return Integer(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(Integer Value) {
  if (!ItemsInWindow(this)) {
    FSaveIndex = Value;
    return;
  }
  if (ItemIndex() != Value) SendMessageA(Handle(), CB_SETCURSEL, WPARAM(Value), 0);
}

Integer TCustomComboBox::ItemHeight() {
  if (HandleAllocated()) return Integer(SendMessageA(FHandle, CB_GETITEMHEIGHT, 0, 0));
  return FItemHeight > 0 ? FItemHeight : 16;
}

void TCustomComboBox::SetItemHeight(Integer Value) {
  if (Value <= 0) return;
  FItemHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(Integer Value) {
  FDropDownCount = Value;
  if (HandleAllocated()) SendMessageA(FHandle, CB_SETMINVISIBLE, WPARAM(Value), 0);
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBox::SetMaxLength(Integer Value) {
  FMaxLength = std::max<Integer>(0, Value);
  if (HandleAllocated()) SendMessageA(FHandle, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageA(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) { SendMessageA(Handle(), CB_SHOWDROPDOWN, Value, 0); }

Integer TCustomComboBox::SelStart() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
  return Integer(a);
}

void TCustomComboBox::SetSelStart(Integer Value) {
  SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(WORD(Value), WORD(Value)));
}

Integer TCustomComboBox::SelLength() {
  DWORD a = 0, b = 0;
  SendMessageA(Handle(), CB_GETEDITSEL, WPARAM(&a), LPARAM(&b));
  return Integer(b - a);
}

void TCustomComboBox::SetSelLength(Integer Value) {
  const Integer start = SelStart();
  SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(WORD(start), WORD(start + Value)));
}

void TCustomComboBox::Clear() {
  SetText("");
  FItems->Clear();
}

void TCustomComboBox::SelectAll() { SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF)); }

// ================================================================== start-up

const rtl::TTypeInfo* TypeInfoOf(TAlignment) {
  static constexpr const char* kNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TAlignment", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTextLayout) {
  static constexpr const char* kNames[] = {"tlTop", "tlCenter", "tlBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTextLayout", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TEditCharCase) {
  static constexpr const char* kNames[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TEditCharCase", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TCheckBoxState) {
  static constexpr const char* kNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TCheckBoxState", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TComboBoxStyle) {
  static constexpr const char* kNames[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                           "csOwnerDrawVariable"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TComboBoxStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TScrollBarKind) {
  static constexpr const char* kNames[] = {"sbHorizontal", "sbVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TScrollBarKind", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TListBoxStyle) {
  static constexpr const char* kNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                           "lbVirtualOwnerDraw"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TListBoxStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawStateItem) {
  static constexpr const char* kNames[] = {"odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused",
                                           "odDefault", "odHotLight", "odInactive", "odNoAccel", "odNoFocusRect",
                                           "odReserved1", "odReserved2", "odComboBoxEdit"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TOwnerDrawStateItem", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TOwnerDrawState) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TOwnerDrawStateItem>("TOwnerDrawState");
  return &kInfo;
}

namespace {

// The properties each class publishes, as the framework's own controls do.
#define COMMON_CONTROL_PROPS(C)                                                                          \
  rtl::Prop<&C::Align, &C::SetAlign>("Align", alNone),                                                  \
      rtl::Prop<&C::Anchors, &C::SetAnchors>("Anchors").StoredIf<&C::IsAnchorsStored>(),                \
      rtl::Prop<&C::Color, &C::SetColor>("Color").WithType(&TColorType).StoredIf<&C::IsColorStored>(),  \
      rtl::Prop<&C::Constraints, &C::SetConstraints>("Constraints"),                                    \
      rtl::Prop<&C::DragCursor, &C::SetDragCursor>("DragCursor", crDrag).WithType(&TCursorType),        \
      rtl::Prop<&C::DragKind, &C::SetDragKind>("DragKind", dkDrag),                                     \
      rtl::Prop<&C::DragMode, &C::SetDragMode>("DragMode", dmManual),                                   \
      rtl::Prop<&C::Enabled, &C::SetEnabled>("Enabled", true).StoredIf<&C::IsEnabledStored>(),          \
      rtl::Prop<&C::Font, &C::SetFont>("Font").StoredIf<&C::IsFontStored>(),                            \
      rtl::Prop<&C::ParentColor, &C::SetParentColor>("ParentColor"),                                    \
      rtl::Prop<&C::ParentFont, &C::SetParentFont>("ParentFont", true),                                 \
      rtl::Prop<&C::ParentShowHint, &C::SetParentShowHint>("ParentShowHint", true),                     \
      rtl::Prop<&C::ShowHint, &C::SetShowHint>("ShowHint").StoredIf<&C::IsShowHintStored>(),            \
      rtl::Prop<&C::Visible, &C::SetVisible>("Visible", true).StoredIf<&C::IsVisibleStored>(),          \
      rtl::Prop<&C::OnClick, &C::SetOnClick>("OnClick").StoredIf<&C::IsOnClickStored>(),               \
      rtl::Prop<&C::OnContextPopup, &C::SetOnContextPopup>("OnContextPopup"),                           \
      rtl::Prop<&C::OnDblClick, &C::SetOnDblClick>("OnDblClick"),                                       \
      rtl::Prop<&C::OnMouseDown, &C::SetOnMouseDown>("OnMouseDown"),                                    \
      rtl::Prop<&C::OnMouseEnter, &C::SetOnMouseEnter>("OnMouseEnter"),                                 \
      rtl::Prop<&C::OnMouseLeave, &C::SetOnMouseLeave>("OnMouseLeave"),                                 \
      rtl::Prop<&C::OnMouseMove, &C::SetOnMouseMove>("OnMouseMove"),                                    \
      rtl::Prop<&C::OnMouseUp, &C::SetOnMouseUp>("OnMouseUp")

#define WIN_CONTROL_PROPS(C)                                                                 \
  rtl::Prop<&C::Ctl3D, &C::SetCtl3D>("Ctl3D", true),                                         \
      rtl::Prop<&C::ParentCtl3D, &C::SetParentCtl3D>("ParentCtl3D", true),                   \
      rtl::Prop<&C::TabOrder, &C::SetTabOrder>("TabOrder", -1),                              \
      rtl::Prop<&C::TabStop, &C::SetTabStop>("TabStop"),                                     \
      rtl::Prop<&C::OnEnter, &C::SetOnEnter>("OnEnter"), rtl::Prop<&C::OnExit, &C::SetOnExit>("OnExit"), \
      rtl::Prop<&C::OnKeyDown, &C::SetOnKeyDown>("OnKeyDown"),                               \
      rtl::Prop<&C::OnKeyPress, &C::SetOnKeyPress>("OnKeyPress"),                            \
      rtl::Prop<&C::OnKeyUp, &C::SetOnKeyUp>("OnKeyUp")

constexpr rtl::TPropInfo kLabelProps[] = {
    COMMON_CONTROL_PROPS(TCustomLabel),
    rtl::Prop<&TCustomLabel::Alignment, &TCustomLabel::SetAlignment>("Alignment", taLeftJustify),
    rtl::Prop<&TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize>("AutoSize", true),
    rtl::Prop<&TCustomLabel::Caption, &TCustomLabel::SetCaption>("Caption").StoredIf<&TCustomLabel::IsCaptionStored>(),
    rtl::Prop<&TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl>("FocusControl"),
    rtl::Prop<&TCustomLabel::Layout, &TCustomLabel::SetLayout>("Layout", tlTop),
    rtl::Prop<&TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar>("ShowAccelChar", true),
    rtl::Prop<&TCustomLabel::Transparent, &TCustomLabel::SetTransparent>("Transparent", false),
    rtl::Prop<&TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kEditProps[] = {
    COMMON_CONTROL_PROPS(TCustomEdit), WIN_CONTROL_PROPS(TCustomEdit),
    rtl::Prop<&TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize>("AutoSize", true),
    rtl::Prop<&TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle>("BorderStyle", bsSingle).WithType(&TBorderStyleType),
    rtl::Prop<&TCustomEdit::CharCase, &TCustomEdit::SetCharCase>("CharCase", ecNormal),
    rtl::Prop<&TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection>("HideSelection", true),
    rtl::Prop<&TCustomEdit::ImeMode, &TCustomEdit::SetImeMode>("ImeMode", imDontCare),
    rtl::Prop<&TCustomEdit::ImeName, &TCustomEdit::SetImeName>("ImeName"),
    rtl::Prop<&TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly>("ReadOnly", false),
    rtl::Prop<&TCustomEdit::Text, &TCustomEdit::SetText>("Text"),
    rtl::Prop<&TCustomEdit::OnChange, &TCustomEdit::SetOnChange>("OnChange"),
};

constexpr rtl::TPropInfo kButtonProps[] = {
    COMMON_CONTROL_PROPS(TButton), WIN_CONTROL_PROPS(TButton),
    rtl::Prop<&TButton::Cancel, &TButton::SetCancel>("Cancel", false),
    rtl::Prop<&TButton::Caption, &TButton::SetCaption>("Caption").StoredIf<&TButton::IsCaptionStored>(),
    rtl::Prop<&TButton::Default, &TButton::SetDefault>("Default", false),
    rtl::Prop<&TButton::ModalResult, &TButton::SetModalResult>("ModalResult", 0),
    rtl::Prop<&TButton::WordWrap, &TButton::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kCheckBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomCheckBox), WIN_CONTROL_PROPS(TCustomCheckBox),
    rtl::Prop<&TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment>("Alignment", taRightJustify),
    rtl::Prop<&TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed>("AllowGrayed", false),
    rtl::Prop<&TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption>("Caption")
        .StoredIf<&TCustomCheckBox::IsCaptionStored>(),
    rtl::Prop<&TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked>("Checked", false),
    rtl::Prop<&TCustomCheckBox::State, &TCustomCheckBox::SetState>("State", cbUnchecked),
    rtl::Prop<&TCustomCheckBox::WordWrap, &TCustomCheckBox::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kRadioProps[] = {
    COMMON_CONTROL_PROPS(TRadioButton), WIN_CONTROL_PROPS(TRadioButton),
    rtl::Prop<&TRadioButton::Alignment, &TRadioButton::SetAlignment>("Alignment", taRightJustify),
    rtl::Prop<&TRadioButton::Caption, &TRadioButton::SetCaption>("Caption").StoredIf<&TRadioButton::IsCaptionStored>(),
    rtl::Prop<&TRadioButton::Checked, &TRadioButton::SetChecked>("Checked", false),
    rtl::Prop<&TRadioButton::WordWrap, &TRadioButton::SetWordWrap>("WordWrap", false),
};

constexpr rtl::TPropInfo kListBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomListBox), WIN_CONTROL_PROPS(TCustomListBox),
    rtl::Prop<&TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete>("AutoComplete", true),
    rtl::Prop<&TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle>("BorderStyle", bsSingle)
        .WithType(&TBorderStyleType),
    rtl::Prop<&TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect>("ExtendedSelect", true),
    rtl::Prop<&TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight>("IntegralHeight", false),
    rtl::Prop<&TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight>("ItemHeight", 16),
    rtl::Prop<&TCustomListBox::Items, &TCustomListBox::SetItems>("Items"),
    rtl::Prop<&TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect>("MultiSelect", false),
    rtl::Prop<&TCustomListBox::Sorted, &TCustomListBox::SetSorted>("Sorted", false),
    rtl::Prop<&TCustomListBox::Style, &TCustomListBox::SetStyle>("Style", lbStandard),
    rtl::Prop<&TCustomListBox::OnData, &TCustomListBox::SetOnData>("OnData"),
    rtl::Prop<&TCustomListBox::OnDrawItem, &TCustomListBox::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&TCustomListBox::OnMeasureItem, &TCustomListBox::SetOnMeasureItem>("OnMeasureItem"),
};

constexpr rtl::TPropInfo kComboBoxProps[] = {
    COMMON_CONTROL_PROPS(TCustomComboBox), WIN_CONTROL_PROPS(TCustomComboBox),
    rtl::Prop<&TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete>("AutoComplete", true),
    rtl::Prop<&TCustomComboBox::Style, &TCustomComboBox::SetStyle>("Style", csDropDown),
    rtl::Prop<&TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase>("CharCase", ecNormal),
    rtl::Prop<&TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount>("DropDownCount", 8),
    rtl::Prop<&TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight>("ItemHeight"),
    rtl::Prop<&TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&TCustomComboBox::Sorted, &TCustomComboBox::SetSorted>("Sorted", false),
    rtl::Prop<&TCustomComboBox::Text, &TCustomComboBox::SetText>("Text"),
    rtl::Prop<&TCustomComboBox::Items, &TCustomComboBox::SetItems>("Items"),
    rtl::Prop<&TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex>("ItemIndex", -1),
    rtl::Prop<&TCustomComboBox::OnChange, &TCustomComboBox::SetOnChange>("OnChange"),
    rtl::Prop<&TCustomComboBox::OnCloseUp, &TCustomComboBox::SetOnCloseUp>("OnCloseUp"),
    rtl::Prop<&TCustomComboBox::OnDrawItem, &TCustomComboBox::SetOnDrawItem>("OnDrawItem"),
    rtl::Prop<&TCustomComboBox::OnDropDown, &TCustomComboBox::SetOnDropDown>("OnDropDown"),
    rtl::Prop<&TCustomComboBox::OnMeasureItem, &TCustomComboBox::SetOnMeasureItem>("OnMeasureItem"),
    rtl::Prop<&TCustomComboBox::OnSelect, &TCustomComboBox::SetOnSelect>("OnSelect"),
};

}  // namespace

void InitializeStdCtrls() {
  rtl::RegisterProperties(TLabel::StaticClass(), kLabelProps);
  rtl::RegisterProperties(TEdit::StaticClass(), kEditProps);
  rtl::RegisterProperties(TButton::StaticClass(), kButtonProps);
  rtl::RegisterProperties(TCheckBox::StaticClass(), kCheckBoxProps);
  rtl::RegisterProperties(TRadioButton::StaticClass(), kRadioProps);
  rtl::RegisterProperties(TListBox::StaticClass(), kListBoxProps);
  rtl::RegisterProperties(TComboBox::StaticClass(), kComboBoxProps);
  rtl::RegisterClasses({&TLabel::StaticClass(), &TEdit::StaticClass(), &TButton::StaticClass(),
                        &TCheckBox::StaticClass(), &TRadioButton::StaticClass(), &TListBox::StaticClass(),
                        &TComboBox::StaticClass()});
}

}  // namespace gui
