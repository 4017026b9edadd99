// The combo box of the standard controls (StdCtrls.h) and its items.
#include "platform/framework/StdCtrls.h"

#include <algorithm>
#include <limits>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrlsInternal.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"

RTL_IMPLEMENT_CLASS(gui::TCustomComboBoxStrings)
RTL_IMPLEMENT_CLASS(gui::TCustomComboBox)
RTL_IMPLEMENT_CLASS(gui::TComboBox)

namespace gui {

using namespace win;
using namespace detail;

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
  // The window made on demand runs the box's handlers, which may free it.
  const rtl::TObjectWatch alive(ComboBox);
  const HWND wnd = ComboBox->Handle();
  if (!alive.Alive()) RaiseListFreed();
  SendMessageA(wnd, CB_RESETCONTENT, 0, 0);
  if (!alive.Alive()) RaiseListFreed();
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
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] {
    if (FEditInstance) FreeObjectInstance(FEditInstance);
    FEditInstance = nullptr;
    rtl::FreeAndNil(FItems);
    rtl::FreeAndNil(FSaveItems);
    rtl::FreeAndNil(FCanvas);
  });
  inherited::Destruct();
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
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  // Text given before the window existed is the edit's once it does (the
  // box's edit is made empty).
  const std::string pending = FText;
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  HWND h = FHandle;
  COMBOBOXINFO info;
  GetComboBoxInfo(h, &info);
  FListHandle = info.hwndList;
  FEditHandle = info.hwndItem != h ? info.hwndItem : nullptr;
  if (FEditHandle) {
    if (!FEditInstance) FEditInstance = MakeObjectInstance(TWndMethod(this, &TCustomComboBox::EditWndProc));
    // A handler the making ran may have made the window again, the nested
    // call subclassing the new edit already: taken as the edit's own
    // procedure, ours would call itself without end.
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FEditHandle, GWLP_WNDPROC));
    if (current != FEditInstance) {
      FDefEditProc = current;
      SetWindowLongPtrA(FEditHandle, GWLP_WNDPROC, LONG_PTR(FEditInstance));
    }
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
  if (FEditHandle && !pending.empty()) {
    SendMessageA(h, WM_SETTEXT, 0, LPARAM(pending.c_str()));
    if (!alive.Alive()) return;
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
  // A subclass chained after ours keeps the edit calling EditWndProc until
  // the edit is destroyed with the box: its last messages still name it.
  // Those messages, and the parent's, run handlers which may free the box,
  // or make its window again: the edit then is the new window's.
  const rtl::TObjectWatch alive(this);
  inherited::DestroyWnd();
  if (!alive.Alive() || FHandle) return;
  FEditHandle = nullptr;
  FListHandle = nullptr;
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
      if (DoKeyPress(m)) return;  // consumed, or the combo box is gone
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
  // The typed character changes the text: OnChange may free the combo box.
  const rtl::TObjectWatch alive(this);
  CallWindowProcA(FDefEditProc, edit, WM_CHAR, WPARAM(BYTE(Key)), 0);
  if (!alive.Alive()) return;
  const std::string typed = GetWindowTextString(edit);
  DWORD a = 0, b = 0;
  SendMessageA(edit, EM_GETSEL, WPARAM(&a), LPARAM(&b));
  if (typed.empty() || b != typed.size()) return;
  const LRESULT i = SendMessageA(FHandle, CB_FINDSTRING, WPARAM(-1), LPARAM(typed.c_str()));
  if (i < 0) return;
  const std::string item = FItems->Strings(Integer(i));
  SendMessageA(FHandle, CB_SETCURSEL, WPARAM(i), 0);
  SetWindowTextA(edit, (typed + item.substr(typed.size())).c_str());
  if (!alive.Alive()) return;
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
  const rtl::TObjectWatch alive(this);
  Changed();
  if (alive.Alive() && FOnChange) FOnChange(this);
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
        case CBN_SELCHANGE: {
          const rtl::TObjectWatch alive(this);
          Click();
          if (alive.Alive()) Select();  // unless OnClick freed the combo box
          break;
        }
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
      if (!mis) return;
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
        const rtl::TObjectWatch alive(this);
        inherited::Dispatch(Message);  // OnEnter and OnMouseDown may free it
        if (!alive.Alive()) return;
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
  // Worked out wide, as the edit's (a length near int's limit wrapped).
  const auto end = Integer(std::clamp<int64_t>(int64_t(start) + Value, std::numeric_limits<Integer>::min(),
                                               std::numeric_limits<Integer>::max()));
  SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(WORD(start), WORD(end)));
}

void TCustomComboBox::Clear() {
  SetText("");
  FItems->Clear();
}

void TCustomComboBox::SelectAll() { SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF)); }

}  // namespace gui
