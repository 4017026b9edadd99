// The text editors' lookup: which of the properties' lookup items the
// editor's value came from, the list selection, the incremental search in
// the items, moving through them by keys and wheel, and the list class a
// drop-down shows them in.
#include <algorithm>

#include "editors/cxTextEdit.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxCustomEditListBox)

namespace {

// An item index from a lookup key; -1 for anything that is not a number. A
// number past int is held at its limit, which names no item either.
rtl::Integer KeyToIndex(const rtl::Variant& AKey) {
  if (!rtl::VarIsOrdinal(AKey)) return -1;
  if (AKey.VarType() == rtl::varUInt64) return AKey.AsUInt64() > rtl::UInt64(INT32_MAX) ? INT32_MAX : AKey.AsInteger();
  return rtl::Integer(std::clamp<rtl::Int64>(AKey.AsInt64(), INT32_MIN, INT32_MAX));
}

}  // namespace

// ============================================================ lookup data

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(rtl::TComponent* AOwner)
    : TcxInterfacedPersistent(AOwner), FEdit(dynamic_cast<TcxCustomEdit*>(AOwner)) {}

rtl::HRESULT TcxCustomTextEditLookupData::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxTextEditLookupData>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

TcxCustomTextEditLookupData* TcxCustomTextEditLookupData::CreateOf(TcxTextEditLookupDataClass AClass,
                                                                   TcxCustomEdit* AEdit) {
  if (!AClass || !AClass->InheritsFrom(&StaticClass())) return nullptr;
  return static_cast<TcxCustomTextEditLookupData*>(AClass->NewInstance(AEdit));
}

// The list belongs to its component owner (the popup); it only forgets us.
void TcxCustomTextEditLookupData::Destruct() {
  if (FList) FList->DetachLookupData(this);
  FList = nullptr;
  inherited::Destruct();
}

void TcxCustomTextEditLookupData::ListDestroyed(TcxCustomEditListBox* AList) {
  if (FList == AList) FList = nullptr;
}

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::ActiveProperties() {
  return FEdit ? dynamic_cast<TcxCustomTextEditProperties*>(FEdit->ActiveProperties()) : nullptr;
}

std::string TcxCustomTextEditLookupData::GetItem(rtl::Integer AIndex) {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  return properties ? properties->LookupItems()->Strings(AIndex) : std::string();
}

rtl::Integer TcxCustomTextEditLookupData::GetItemCount() {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  return properties ? properties->LookupItems()->Count() : 0;
}

bool TcxCustomTextEditLookupData::IsItemText(const std::string& AText) {
  const rtl::Integer count = GetItemCount();
  for (rtl::Integer i = 0; i < count; ++i)
    if (StringsMatch(GetItem(i), AText)) return true;
  return false;
}

gui::TWinControl* TcxCustomTextEditLookupData::ListControl() { return FList; }

void TcxCustomTextEditLookupData::ItemText(const rtl::Variant& AKey, std::string& AText) {
  const rtl::Integer index = KeyToIndex(AKey);
  AText = index >= 0 && index < GetItemCount() ? GetItem(index) : std::string();
}

void TcxCustomTextEditLookupData::ListSelectionChanged(rtl::TObject*) {
  if (FList) FItemIndex = FList->ItemIndex();
}

// Fewer items may leave the current item and the selection past the last
// one, where every move would start from a row that no longer exists.
void TcxCustomTextEditLookupData::ItemsChanged() {
  if (FList) {
    // The rows measured as they come run the list's handlers, which may
    // free the list, or the editor with this.
    const rtl::TObjectWatch self(this);
    FList->SetCount(GetItemCount());
    if (!self.Alive()) return;
  }
  const rtl::Integer count = GetItemCount();
  if (FCurrentKey >= count) FCurrentKey = -1;
  if (FItemIndex >= count) SetItemIndex(-1);
}

bool TcxCustomTextEditLookupData::IsPointOverList(const TPoint& AScreenPoint) {
  if (!FList || !FList->HandleAllocated()) return false;
  const TPoint p = FList->ScreenToClient(AScreenPoint);
  return p.x >= 0 && p.y >= 0 && p.x < FList->Width() && p.y < FList->Height();
}

void TcxCustomTextEditLookupData::PlaceList(const TRect& R) {
  // A caller's rectangle may span all of int: its sides are held within it.
  const auto side = [](rtl::Int64 V) { return rtl::Integer(std::clamp<rtl::Int64>(V, INT32_MIN, INT32_MAX)); };
  if (FList)
    FList->SetBounds(R.left, R.top, side(rtl::Int64(R.right) - R.left), side(rtl::Int64(R.bottom) - R.top));
}

bool TcxCustomTextEditLookupData::IsListVisible() {
  return FList && FList->HandleAllocated() && win::IsWindowVisible(FList->Handle());
}

bool TcxCustomTextEditLookupData::IsLookupTextChanging() {
  if (FChoosing) return true;
  auto* owner = dynamic_cast<IcxTextEditLookupOwner*>(FEdit);
  return owner && owner->LookupTextChanging();
}

// ----------------------------------------------------------------- search

bool TcxCustomTextEditLookupData::Search(std::string& AText, std::string& ATail, bool AIsTextChange,
                                         bool AFromCurrent) {
  ATail.clear();
  const rtl::Integer count = GetItemCount();
  if (count == 0) {
    KeyNotFound(AText, AIsTextChange);
    return false;
  }
  TcxCustomTextEditProperties* properties = ActiveProperties();
  if (AIsTextChange && properties && properties->MatchWholeTextOnChange()) {
    for (rtl::Integer i = 0; i < count; ++i)
      if (StringsMatch(GetItem(i), AText)) {
        SetCurrentKey(i);
        return true;
      }
    FCurrentKey = -1;
    return false;
  }
  if (!AText.empty()) {
    const size_t length = AText.size();
    for (rtl::Integer i = AFromCurrent ? FItemIndex + 1 : 0; i < count; ++i) {
      const std::string item = GetItem(i);
      if (item.size() < length || !StringsMatch(item.substr(0, length), AText)) continue;
      AText = item.substr(0, length);
      ATail = item.substr(length);
      SetCurrentKey(i);
      return true;
    }
  }
  KeyNotFound(AText, AIsTextChange);
  return false;
}

// While typing into a list-bound editor the current item stays; an empty
// text in free text with a list keeps it only when it is an item itself.
void TcxCustomTextEditLookupData::KeyNotFound(const std::string& AText, bool AIsTextChange) {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const rtl::Integer mode = properties ? properties->EditingMode() : 0;
  if (!AIsTextChange) {
    if (mode == 2) return;
    if (mode == 1 && !(AText.empty() && !IsItemText(AText))) return;
  }
  FCurrentKey = -1;
}

void TcxCustomTextEditLookupData::SetCurrentKey(rtl::Integer AKey) {
  if (AKey < -1 || AKey >= GetItemCount()) return;
  FCurrentKey = AKey;
  SetItemIndex(AKey);
}

void TcxCustomTextEditLookupData::SetItemIndex(rtl::Integer AIndex) {
  if (AIndex < -1 || AIndex >= GetItemCount()) return;
  if (AIndex == FItemIndex && AIndex != -1) return;
  // The list's handlers (its window made to count its rows or for the
  // selection) may free the list, which then forgets us, or the editor
  // with this.
  const rtl::TObjectWatch self(this);
  const bool rows = FList && FList->Count() > 0;
  if (!self.Alive()) return;
  if (rows && FList) {
    // Going through item 0 makes the list drop its selection for sure.
    if (AIndex == -1) FList->SetItemIndex(0);
    if (!self.Alive()) return;
    if (FList) FList->SetItemIndex(AIndex);
    if (!self.Alive()) return;
  }
  FItemIndex = AIndex;
}

// ------------------------------------------------------------------ moves

void TcxCustomTextEditLookupData::MoveTo(TcxLookupDirection ADirection, bool ACircular) {
  const rtl::Integer count = GetItemCount();
  if (count == 0) return;
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const rtl::Integer from = FItemIndex != -1 ? FItemIndex : FCurrentKey;
  // A drop-down's rows may be set as high as int goes: the moves are taken
  // in 64 bits.
  const rtl::Int64 page = properties ? properties->GetListPageSize() : 8;
  const rtl::Integer last = count - 1;
  rtl::Int64 target = from;
  switch (ADirection) {
    case ldFirst: target = 0; break;
    case ldLast: target = last; break;
    case ldNext:
      if (from < last) target = from + 1;
      else if (ACircular) target = 0;
      break;
    case ldPrevious:
      if (from - 1 >= 0) target = from - 1;
      else if (ACircular) target = last;
      break;
    case ldPageUp:
      if (from == -1) target = ACircular ? last : -1;
      else if (ACircular && from == 0) target = last;
      else target = std::max<rtl::Int64>(0, from - page + 1);
      break;
    case ldPageDown:
      target = from == -1 ? page - 1 : from + page - 1;
      if (target > last) target = ACircular && from == last ? 0 : last;
      break;
  }
  // The editor's OnEditing, and the events of a value chosen, may free the
  // editor and this lookup data with it.
  const rtl::TObjectWatch self(this);
  const bool choose =
      !IsListVisible() || (properties && properties->ImmediateUpdateText() && FEdit && FEdit->DoEditing());
  if (!self.Alive()) return;
  const rtl::Integer index = rtl::Integer(std::clamp<rtl::Int64>(target, INT32_MIN, INT32_MAX));
  if (choose)
    ChooseKey(rtl::Variant(index));
  else
    SetItemIndex(index);
}

void TcxCustomTextEditLookupData::ChooseKey(const rtl::Variant& AKey) {
  const rtl::Integer key = KeyToIndex(AKey);
  const rtl::Integer previous = FCurrentKey;
  auto* owner = dynamic_cast<IcxTextEditLookupOwner*>(FEdit);
  const rtl::TObjectWatch self(this);
  FChoosing = true;
  if (owner) owner->SetLookupTextChanging(true);
  rtl::TFinally done([&] {
    if (!self.Alive()) return;
    FChoosing = false;
    if (owner) owner->SetLookupTextChanging(false);
  });
  SetCurrentKey(key);
  bool chosen = FCurrentKey != previous;
  if (!chosen && key >= 0 && key < GetItemCount() && FEdit) {
    std::string text;
    FEdit->GetDisplayText(text);
    chosen = text != GetItem(key);
  }
  if (chosen && FOnItemChosen) FOnItemChosen(this);
}

void TcxCustomTextEditLookupData::CommitListChoice() {
  if (FItemIndex == -1) return;
  const rtl::TObjectWatch self(this);
  if (FItemIndex == FCurrentKey && !(FEdit && FEdit->DoEditing())) return;
  if (!self.Alive()) return;
  const rtl::Integer previous = FCurrentKey;
  ChooseKey(rtl::Variant(FItemIndex));
  if (self.Alive() && FCurrentKey != previous && FOnItemChosen) FOnItemChosen(this);
}

void TcxCustomTextEditLookupData::EditTextChanged() {
  if (IsLookupTextChanging() || !FEdit) return;
  std::string text;
  FEdit->GetDisplayText(text);
  if (FItemIndex >= 0 && FItemIndex < GetItemCount() && StringsMatch(GetItem(FItemIndex), text)) return;
  std::string tail;
  Search(text, tail, true, false);
}

void TcxCustomTextEditLookupData::AttachList(gui::TWinControl* AParent) {
  if (!FList) {
    TcxCustomEditListBoxClass listClass = GetListClass();
    if (!listClass || !listClass->InheritsFrom(&TcxCustomEditListBox::StaticClass())) return;
    FList = static_cast<TcxCustomEditListBox*>(listClass->NewInstance(AParent));
  }
  if (FEdit) {
    TcxContainerStyle* style = FEdit->ActiveStyle();
    FList->SetColor(style->Color());
    FList->SetFont(style->Font());
    FList->Canvas()->SetFont(style->Font());
  }
  // Each step may run the editor's handlers (the window made, the selection
  // told), which may free the editor with this, or the list.
  const rtl::TObjectWatch alive(this);
  auto gone = [&] { return !alive.Alive() || !FList; };
  FList->SetParent(AParent);
  if (gone()) return;
  FList->AttachLookupData(this);
  FList->SetCount(GetItemCount());
  if (gone()) return;
  FList->SetItemIndex(FItemIndex);
  if (gone()) return;
  FList->AfterAttach();
  if (!alive.Alive()) return;
  EditTextChanged();
}

// ========================================================= edit list box

void TcxCustomEditListBox::Construct() {
  inherited::Construct();
  SetBorderStyle(gui::bsNone);
}

void TcxCustomEditListBox::Destruct() {
  if (FLookupData) FLookupData->ListDestroyed(this);
  FLookupData = nullptr;
  inherited::Destruct();
}

// Taken over by other lookup data (or by none), the list is no longer the
// first one's, which forgets it as it would a list freed.
void TcxCustomEditListBox::AttachLookupData(TcxCustomTextEditLookupData* ALookupData) {
  if (FLookupData && FLookupData != ALookupData) FLookupData->ListDestroyed(this);
  FLookupData = ALookupData;
  FOnSelectionChanged = ALookupData
                            ? rtl::TNotifyEvent(ALookupData, &TcxCustomTextEditLookupData::ListSelectionChanged)
                            : rtl::TNotifyEvent();
}

void TcxCustomEditListBox::DetachLookupData(TcxCustomTextEditLookupData* ALookupData) {
  if (FLookupData != ALookupData) return;
  FLookupData = nullptr;
  FOnSelectionChanged = nullptr;
}

TcxCustomEdit* TcxCustomEditListBox::Edit() {
  if (FLookupData && FLookupData->Edit()) return FLookupData->Edit();
  if (auto* edit = dynamic_cast<TcxCustomEdit*>(Owner())) return edit;
  if (auto* popup = dynamic_cast<TcxCustomPopupWindow*>(Owner()))
    return dynamic_cast<TcxCustomEdit*>(popup->OwnerControl());
  return nullptr;
}

// The base's work runs handlers (the window made for it, OnClick), which
// may free the list: nothing more is told then.
void TcxCustomEditListBox::SetItemIndex(rtl::Integer Value) {
  const rtl::TObjectWatch alive(this);
  inherited::SetItemIndex(Value);
  if (alive.Alive()) DoSelectionChanged();
}

void TcxCustomEditListBox::Click() {
  const rtl::TObjectWatch alive(this);
  inherited::Click();
  if (alive.Alive()) DoSelectionChanged();
}

void TcxCustomEditListBox::DoSelectionChanged() {
  UpdateScrollBars();
  if (FOnSelectionChanged) FOnSelectionChanged(this);
}

// A row added or deleted runs the list's handlers (the rows measured),
// which may free the list and its items with it: the change ends there.
void TcxCustomEditListBox::SetCount(rtl::Integer ACount) {
  const rtl::TObjectWatch alive(this);
  rtl::TStrings* items = Items();
  items->BeginUpdate();
  rtl::TFinally done([&] {
    if (alive.Alive()) items->EndUpdate();
  });
  while (alive.Alive() && items->Count() < ACount) items->Add("");
  while (alive.Alive() && items->Count() > std::max<rtl::Integer>(0, ACount)) items->Delete(items->Count() - 1);
}

// Held at the limit of int for any count a caller asks.
rtl::Integer TcxCustomEditListBox::GetHeight(rtl::Integer ARowCount) {
  return rtl::Integer(std::clamp<rtl::Int64>(rtl::Int64(ARowCount) * GetItemHeight(), INT32_MIN, INT32_MAX));
}

void TcxCustomEditListBox::GetItemText(rtl::Integer AIndex, std::string& AText) { AText = Items()->Strings(AIndex); }

rtl::Integer TcxCustomEditListBox::GetItemHeight() {
  gui::TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  return canvas->TextHeight("Wg");
}

rtl::Integer TcxCustomEditListBox::GetItemWidth(rtl::Integer AIndex) {
  std::string text;
  GetItemText(AIndex, text);
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth(text);
}

void TcxCustomEditListBox::DrawItem(rtl::Integer Index, TRect Rect, gui::TOwnerDrawState State) {
  if (CustomDrawItem(Index, Rect, State)) return;
  gui::TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  if (Index < 0 || Index >= Items()->Count()) return;
  std::string text;
  GetItemText(Index, text);
  win::UINT flags = win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX;
  TRect r = Rect;
  if (UseRightToLeftReading()) {
    flags |= win::DT_RIGHT | win::DT_RTLREADING;
    r.right -= 2;
  } else {
    r.left += 2;
  }
  win::DrawTextA(canvas->Handle(), text.c_str(), int(text.size()), &r, flags);
}

void TcxCustomEditListBox::MeasureItem(rtl::Integer, rtl::Integer& Height) { Height = GetItemHeight(); }

// The focus rectangle shows only where the list's selection is the value.
bool TcxCustomEditListBox::IsDefaultDraw() {
  TcxCustomEdit* edit = Edit();
  auto* properties = edit ? dynamic_cast<TcxCustomTextEditProperties*>(edit->ActiveProperties()) : nullptr;
  const rtl::Integer mode = properties ? properties->EditingMode() : 0;
  return mode == 2 || mode == 3;
}

void TcxCustomEditListBox::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch alive(this);
  inherited::MouseMove(Shift, X, Y);  // OnMouseMove may free the list
  if (!alive.Alive() || !FHotTrack || (HandleAllocated() && win::GetCapture() == Handle())) return;
  const rtl::Integer index = ItemAtPos(TPoint{X, Y}, false);
  if (index >= 0 && index < Items()->Count() && index != ItemIndex()) SetItemIndex(index);
}

bool TcxCustomEditListBox::DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) {
  const rtl::TObjectWatch alive(this);
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;  // OnMouseWheel may free the list
  if (!alive.Alive() || !HandleAllocated()) return false;
  const win::WPARAM code = WheelDelta > 0 ? win::SB_LINEUP : win::SB_LINEDOWN;
  win::LRESULT result = 1;
  for (rtl::Integer i = 0; alive.Alive() && i < gui::Mouse->WheelScrollLines(); ++i)
    result = win::SendMessageA(Handle(), win::WM_VSCROLL, code, 0);
  return result == 0;
}

void TcxCustomEditListBox::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::CM_SHOWINGCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // A popup list draws its selection as focused.
      if (HandleAllocated()) win::CallWindowProcA(DefWndProc(), Handle(), win::WM_SETFOCUS, 0, 0);
      return;
    case win::LB_GETITEMDATA:
      // The rows carry no data of their own.
      Message.Result = 0;
      return;
    case win::LB_SETITEMDATA: Message.Result = 0; return;
    default: break;
  }
  inherited::Dispatch(Message);
}

}  // namespace editors
