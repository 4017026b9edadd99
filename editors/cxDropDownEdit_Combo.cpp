// The combo box: a drop-down edit whose popup lists its items. The popup
// is as high as DropDownRows rows and as wide as the widest item (at least
// the editor's width), within the room on the screen; a sizeable popup is
// fitted to whole rows while the user drags its grip. Items may be
// measured and drawn by the combo box's events, in the list and, for a
// fixed list, in the editor itself.
#include <algorithm>
#include <cstdint>

#include "editors/cxDropDownEdit.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(editors::TcxComboBoxPopupWindow)
RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBoxListBox)
RTL_IMPLEMENT_CLASS(editors::TcxComboBoxListBox)
RTL_IMPLEMENT_CLASS(editors::TcxComboBoxLookupData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBoxViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBoxViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBoxInnerEdit)
RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBox)
RTL_IMPLEMENT_CLASS(editors::TcxComboBox)

namespace editors {

using rtl::Integer;

namespace {

constexpr Integer ShadowSize = 3;

TcxCustomComboBoxProperties* RepositoryComboProperties(TcxCustomEdit* AEdit) {
  TcxEditRepositoryItem* item = AEdit ? AEdit->RepositoryItem() : nullptr;
  return item ? dynamic_cast<TcxCustomComboBoxProperties*>(item->Properties()) : nullptr;
}

}  // namespace

// -------------------------------------------------------------- the popup

void TcxComboBoxPopupWindow::AutoSizeToControls() {
  ViewInfo()->GripCorner = pgcBottomRight;
  auto* editor = dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
  if (editor) SetAnchorBounds(editor->PopupOwnerRect());
  RecalculateViewInfo();
  TRect e;
  ViewInfo()->GetClientExtents(e);
  win::SIZE m;
  GetMinSize(m);
  // OnMeasureItem may free the editor and the popup with it.
  const rtl::TObjectWatch self(this);
  const win::SIZE c = editor ? editor->PopupContentSize() : win::SIZE{};
  if (!self.Alive()) return;
  const Integer ownerWidth = AnchorBounds().right - AnchorBounds().left;
  const bool kept = editor && editor->SizeKept() && Resizable();
  Integer w;
  if (kept || (!AutoSizeToContent() && PreferredWidth() > 0))
    w = PreferredWidth();
  else if (AutoSizeToContent())
    w = std::max<Integer>(e.left + e.right + c.cx, ownerWidth);
  else
    w = ownerWidth;
  if (Resizable() && MinPopupWidth() > 0) w = std::max(w, MinPopupWidth());
  Integer h;
  if ((!kept && PreferredHeight() == 0) || (!Resizable() && AutoSizeToContent()))
    h = e.top + e.bottom + c.cy;
  else
    h = PreferredHeight();
  if (Resizable() && MinPopupHeight() > 0) h = std::max(h, MinPopupHeight());
  SetBounds(Left(), Top(), std::max<Integer>(w, m.cx), std::max<Integer>(h, m.cy));
}

// -------------------------------------------------------------- the lists

void TcxCustomComboBoxListBox::Construct() {
  inherited::Construct();
  SetStyle(gui::lbOwnerDrawVariable);
}

TcxCustomComboBox* TcxCustomComboBoxListBox::ComboBox() { return dynamic_cast<TcxCustomComboBox*>(Edit()); }

void TcxCustomComboBoxListBox::MeasureItem(Integer Index, Integer& Height) { Height = GetItemHeight(Index); }

bool TcxCustomComboBoxListBox::CustomDrawItem(Integer AIndex, const TRect& ARect, gui::TOwnerDrawState AState) {
  TcxCustomComboBox* combo = ComboBox();
  if (!combo || !combo->HasDrawItemHandler()) return false;
  combo->FireDrawItem(cxCanvas(), AIndex, ARect, AState);
  return true;
}

void TcxCustomComboBoxListBox::GetItemText(Integer AIndex, std::string& AText) {
  TcxCustomComboBox* combo = ComboBox();
  if (combo && combo->LookupData() && AIndex >= 0 && AIndex < combo->LookupData()->GetItemCount())
    AText = combo->LookupData()->GetItem(AIndex);
  else
    inherited::GetItemText(AIndex, AText);
}

void TcxCustomComboBoxListBox::AfterAttach() {
  if (HandleAllocated()) RecreateWnd();
}

// OnMeasureItem may free the editor and the list with it, and may answer
// any height: a row counts as the list holds it (1 to 255 pixels, as
// MeasureRows sets it), and the sum is held at the limit of int.
Integer TcxCustomComboBoxListBox::GetHeight(Integer ARowCount) {
  const rtl::TObjectWatch self(this);
  rtl::Int64 height = 0;
  for (Integer i = 0; i < ARowCount && self.Alive(); ++i)
    height = std::min<rtl::Int64>(height + std::clamp<Integer>(GetItemHeight(i), 1, 255), INT32_MAX);
  return Integer(height);
}

void TcxCustomComboBoxListBox::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  TcxCustomComboBox* combo = ComboBox();
  if (combo && combo->PopupMouseMoveLocked()) {
    combo->SetPopupMouseMoveLocked(false);
    return;
  }
  inherited::MouseMove(Shift, X, Y);
  // A selection this move made itself locks nothing.
  if (combo) combo->SetPopupMouseMoveLocked(false);
}

Integer TcxComboBoxListBox::GetItemHeight(Integer AIndex) {
  TcxCustomComboBox* combo = ComboBox();
  Integer height = combo && combo->ActiveProperties()->ItemHeight() > 0 ? combo->ActiveProperties()->ItemHeight()
                                                                         : GetItemHeight();
  if (AIndex >= 0 && combo && combo->HasMeasureItemHandler()) combo->FireMeasureItem(AIndex, height);
  return height;
}

namespace {

// Posted to the list: its rows are measured by OnMeasureItem.
constexpr win::UINT CXM_MEASUREROWS = 0x806D;

}  // namespace

// The window asks for a row's height while the framework makes it or puts
// an item in, and goes on with the list afterwards: OnMeasureItem, which
// may free the editor and the list with it, is not asked there. The row
// takes the general height, and the handler is asked once that work is
// done.
void TcxComboBoxListBox::MeasureItem(Integer Index, Integer& Height) {
  TcxCustomComboBox* combo = ComboBox();
  if (!combo || !combo->HasMeasureItemHandler() || !HandleAllocated()) {
    Height = GetItemHeight(Index);
    return;
  }
  Height = GetItemHeight(-1);
  win::MSG msg{};
  if (!win::PeekMessageA(&msg, Handle(), CXM_MEASUREROWS, CXM_MEASUREROWS, win::PM_NOREMOVE))
    win::PostMessageA(Handle(), CXM_MEASUREROWS, 0, 0);
}

void TcxComboBoxListBox::Dispatch(win::TMessage& Message) {
  if (Message.Msg == CXM_MEASUREROWS) {
    MeasureRows();
    return;
  }
  inherited::Dispatch(Message);
}

// A fixed list has one height, the first row's. The handler may change the
// items or free the list.
void TcxComboBoxListBox::MeasureRows() {
  const rtl::TObjectWatch self(this);
  const auto count = [this] {
    if (!HandleAllocated()) return Integer(0);
    const Integer n = Integer(win::SendMessageA(Handle(), win::LB_GETCOUNT, 0, 0));
    return Style() == gui::lbOwnerDrawVariable ? n : std::min<Integer>(n, 1);
  };
  for (Integer i = 0; i < count(); ++i) {
    const Integer height = std::clamp<Integer>(GetItemHeight(i), 1, 255);
    if (!self.Alive()) return;
    if (i >= count()) break;
    if (Integer(win::SendMessageA(Handle(), win::LB_GETITEMHEIGHT, win::WPARAM(i), 0)) != height)
      win::SendMessageA(Handle(), win::LB_SETITEMHEIGHT, win::WPARAM(i), win::LPARAM(height));
  }
}

void TcxComboBoxListBox::AfterAttach() {
  TcxCustomComboBox* combo = ComboBox();
  SetItemHeight(GetItemHeight(-1));
  SetStyle(combo && combo->HasMeasureItemHandler() ? gui::lbOwnerDrawVariable : gui::lbOwnerDrawFixed);
  inherited::AfterAttach();
}

void TcxComboBoxListBox::SetItemIndex(Integer Value) {
  if (TcxCustomComboBox* combo = ComboBox()) combo->SetPopupMouseMoveLocked(true);
  inherited::SetItemIndex(Value);
}

void TcxComboBoxListBox::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button != gui::mbLeft) return;
  const Integer index = ItemAtPos(TPoint{X, Y}, true);
  if (index < 0) return;
  if (HandleAllocated() && win::GetCapture() == Handle()) win::ReleaseCapture();
  SetItemIndex(index);
  if (TcxCustomComboBox* combo = ComboBox()) combo->CloseUp(pcrAccept);
}

void TcxComboBoxListBox::Resize() {
  inherited::Resize();
  if (TcxCustomComboBox* combo = ComboBox(); combo && combo->DroppedDown()) RepaintScrollCorner();
}

// ------------------------------------------------------------ lookup data

TcxCustomComboBoxListBox* TcxComboBoxLookupData::ComboList() const {
  return dynamic_cast<TcxCustomComboBoxListBox*>(List());
}

void TcxComboBoxLookupData::PreferredListSize(Integer, Integer AMaxWidth, win::SIZE& ASize) {
  ASize = {0, 0};
  TcxCustomComboBoxListBox* list = ComboList();
  if (!list) return;
  const Integer count = GetItemCount();
  const Integer rows = ActiveProperties() ? ActiveProperties()->GetListPageSize() : 8;
  // OnMeasureItem may free the editor, and this with it.
  const rtl::TObjectWatch self(this);
  ASize.cy = list->GetHeight(std::min(count, rows));
  if (!self.Alive()) return;
  Integer width = 0;
  for (Integer i = 0; i < count; ++i) width = std::max(width, list->GetItemWidth(i));
  ASize.cx = width + 4;
  if (list->HandleAllocated()) {
    win::SendMessageA(list->Handle(), win::LB_SETHORIZONTALEXTENT, 0, 0);
    win::SendMessageA(list->Handle(), win::LB_SETHORIZONTALEXTENT, win::WPARAM(ASize.cx), 0);
  }
  win::SIZE bars;
  GetSystemScrollBarSize(bars);
  if (count > rows) ASize.cx += bars.cx;
  if (AMaxWidth > 0 && ASize.cx > AMaxWidth) ASize.cy += bars.cy;
}

bool TcxComboBoxLookupData::AllowsListResize(win::SIZE& ASize, Integer AMaxHeight) {
  TcxCustomComboBoxListBox* list = ComboList();
  if (!list || (ASize.cx == list->Width() && ASize.cy == list->Height())) return true;
  win::SIZE bars;
  GetSystemScrollBarSize(bars);
  const Integer scrollWidth =
      list->HandleAllocated() ? Integer(win::SendMessageA(list->Handle(), win::LB_GETHORIZONTALEXTENT, 0, 0)) : 0;
  const auto barHeight = [&](bool AVertical) {
    return scrollWidth > ASize.cx - (AVertical ? bars.cx : 0) ? bars.cy : 0;
  };
  const bool noLimit = AMaxHeight == 0;
  const Integer count = GetItemCount();
  Integer total = 0, height = 0;
  bool vertical = false;
  const rtl::TObjectWatch self(this);
  for (Integer i = 0; i < count; ++i) {
    // A row counts as the list holds it (see GetHeight).
    const Integer row = std::clamp<Integer>(list->GetItemHeight(i), 1, 255);
    // OnMeasureItem freed the editor: nothing is resized.
    if (!self.Alive()) return false;
    // The sum is held below the limit of int, with room for a bar's height.
    total = Integer(std::min<rtl::Int64>(rtl::Int64(total) + row, INT32_MAX - 64));
    vertical = i < count - 1;
    height = total + barHeight(vertical);
    if (height == ASize.cy && (noLimit || height <= AMaxHeight)) break;
    const bool overLimit = !noLimit && height > AMaxHeight;
    if (height > ASize.cy || overLimit) {
      // Enlarging (or out of room) snaps down to whole rows; shrinking
      // keeps the row the edge cuts.
      if (overLimit || ASize.cy >= list->Height()) {
        total -= row;
        vertical = true;
        height = total + barHeight(true);
      }
      break;
    }
  }
  ASize.cy = height;
  Integer minWidth = vertical ? bars.cx : 0;
  if (height > total) minWidth += bars.cx;
  ASize.cx = std::max(ASize.cx, minWidth);
  return true;
}

void TcxComboBoxLookupData::AttachList(gui::TWinControl* AParent) {
  const rtl::TObjectWatch alive(this);
  inherited::AttachList(AParent);
  if (!alive.Alive()) return;
  auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit());
  if (List() && combo && combo->PopupControlsLookAndFeel())
    List()->LookAndFeel()->SetMaster(combo->PopupControlsLookAndFeel());
}

// ------------------------------------------------------ view data and info

namespace {

void DrawComboItemThunk(void* AData, TcxCanvas* ACanvas, const TRect& R) {
  static_cast<TcxCustomComboBoxViewInfo*>(AData)->DrawComboItem(ACanvas, R);
}

void SetComboItem(TcxCustomEditViewInfo* AViewInfo, Integer AItemIndex) {
  auto* info = dynamic_cast<TcxCustomComboBoxViewInfo*>(AViewInfo);
  if (!info) return;
  info->ItemIndex = AItemIndex;
  info->CustomDraw = AItemIndex != -1;
  info->DrawProc = &DrawComboItemThunk;
  info->DrawData = info;
}

}  // namespace

void TcxCustomComboBoxViewInfo::DrawComboItem(TcxCanvas* ACanvas, const TRect& R) {
  gui::TOwnerDrawState state{gui::odComboBoxEdit};
  if (Focused) state = gui::TOwnerDrawState{gui::odSelected, gui::odFocused, gui::odComboBoxEdit};
  if (Font) ACanvas->SetFont(Font);
  ACanvas->SetBrushColor(Selected ? gui::clHighlight : FillColor);
  ACanvas->Font()->SetColor(Selected ? gui::clHighlightText : TextColor);
  if (auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit)) {
    combo->FireDrawItem(ACanvas, ItemIndex, R, state);
  } else if (auto* props = dynamic_cast<TcxCustomComboBoxProperties*>(EditProperties)) {
    if (props->OnDrawItem) props->OnDrawItem(nullptr, ACanvas, ItemIndex, R, state);
  }
}

void TcxCustomComboBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                          Integer Button, gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                          bool AIsMouseEvent) {
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  auto* props = static_cast<TcxCustomComboBoxProperties*>(Properties);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit);
  const bool ownDrawn = props->DropDownListStyle() == lsFixedList && combo && combo->HasDrawItemHandler();
  SetComboItem(AViewInfo, ownDrawn ? combo->ItemIndex() : -1);
}

void TcxCustomComboBoxViewData::PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                                 TcxCustomEditViewInfo* AViewInfo) {
  inherited::PrepareDrawValue(ACanvas, AEditValue, AViewInfo);
  auto* props = static_cast<TcxCustomComboBoxProperties*>(Properties);
  Integer index = -1;
  if (props->DropDownListStyle() == lsFixedList && props->OnDrawItem)
    index = props->Items()->IndexOf(rtl::VarToStr(AEditValue));
  SetComboItem(AViewInfo, index);
}

// --------------------------------------------------------------- combo box

void TcxCustomComboBox::Initialize() {
  inherited::Initialize();
  SetControlStyle(ControlStyle() - gui::TControlStyle{gui::csClickEvents});
}

bool TcxCustomComboBox::HasDrawItemHandler() {
  TcxCustomComboBoxProperties* item = RepositoryComboProperties(this);
  return Properties()->OnDrawItem || (item && item->OnDrawItem);
}

// The properties' handler may free the editor: the repository item's is
// then not asked.
void TcxCustomComboBox::FireDrawItem(TcxCanvas* ACanvas, Integer AIndex, const TRect& ARect,
                                     gui::TOwnerDrawState AState) {
  const rtl::TObjectWatch self(this);
  if (Properties()->OnDrawItem) Properties()->OnDrawItem(this, ACanvas, AIndex, ARect, AState);
  if (!self.Alive()) return;
  TcxCustomComboBoxProperties* item = RepositoryComboProperties(this);
  if (item && item->OnDrawItem) item->OnDrawItem(this, ACanvas, AIndex, ARect, AState);
}

bool TcxCustomComboBox::HasMeasureItemHandler() {
  TcxCustomComboBoxProperties* item = RepositoryComboProperties(this);
  return Properties()->OnMeasureItem || (item && item->OnMeasureItem);
}

void TcxCustomComboBox::FireMeasureItem(Integer AIndex, Integer& AHeight) {
  gui::TWinControl* list = LookupData() ? LookupData()->ListControl() : nullptr;
  const rtl::TObjectWatch self(this);
  if (Properties()->OnMeasureItem) Properties()->OnMeasureItem(list, AIndex, AHeight);
  if (!self.Alive()) return;
  TcxCustomComboBoxProperties* item = RepositoryComboProperties(this);
  if (item && item->OnMeasureItem) item->OnMeasureItem(list, AIndex, AHeight);
}

void TcxCustomComboBox::Activate(TcxCustomEditData*& AEditData) {
  const rtl::TObjectWatch self(this);
  inherited::Activate(AEditData);
  if (self.Alive() && LookupData()) LookupData()->EditTextChanged();
}

bool TcxCustomComboBox::CanDropDown() { return LookupData() && !LookupData()->IsEmpty(); }

void TcxCustomComboBox::GetPopupContentSize(win::SIZE& ASize) {
  ASize = {0, 0};
  TcxCustomEditPopupWindow* popup = PopupWindow();
  if (!popup || !LookupData()) return;
  TRect e, o, above, below;
  popup->ViewInfo()->GetClientExtents(e);
  popup->OwnerScreenBounds(o);
  GetWorkAreaAtPoint({o.left, o.top}, above);
  GetWorkAreaAtPoint({o.left, o.bottom}, below);
  // The owner's bounds are its caller's: in 64 bits.
  const int64_t roomAbove = int64_t(o.top) - above.top - e.top - e.bottom + (popup->ShadowShown() ? ShadowSize : 0);
  const int64_t roomBelow = int64_t(below.bottom) - o.bottom - e.top - e.bottom;
  const Integer maxHeight = cxHeldInInt(std::max(roomAbove, roomBelow));
  TcxCustomComboBoxProperties* props = ActiveProperties();
  Integer maxWidth;
  if (props->PopupSizeable() || props->PopupAutoSize())
    maxWidth = above.right - above.left;
  else
    maxWidth = props->PopupWidth() != 0 ? props->PopupWidth() : cxHeldInInt(int64_t(o.right) - o.left);
  maxWidth = cxHeldInInt(int64_t(maxWidth) - e.left - e.right);
  LookupData()->PreferredListSize(maxHeight, maxWidth, ASize);
}

void TcxCustomComboBox::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  PopupWindow()->SetHasPanel(ActiveProperties()->PopupSizeable());
}

bool TcxCustomComboBox::ListFollowsText() {
  if (LookupTextChanging()) return false;
  const Integer mode = ActiveProperties()->EditingMode();
  if (DroppedDown() || mode == 1 || mode == 2) return true;
  const bool searching = mode == 0 && ActiveProperties()->IncrementalSearch();
  win::MSG msg{};
  const bool opening = PopupWindow() && PopupWindow()->HandleAllocated() &&
                       win::PeekMessageA(&msg, PopupWindow()->Handle(), CXM_POPUPSHOW, CXM_POPUPSHOW, win::PM_NOREMOVE);
  return opening && !searching;
}

// The change events of the text may free the editor.
void TcxCustomComboBox::InnerEditChanged(rtl::TObject* Sender) {
  const rtl::Variant oldKey = LookupCurrentKey();
  const rtl::TObjectWatch self(this);
  {
    LockClick(true);
    rtl::TFinally unlock([&] {
      if (self.Alive()) LockClick(false);
    });
    inherited::InnerEditChanged(Sender);
    if (self.Alive() && LookupData() && ListFollowsText()) LookupData()->EditTextChanged();
  }
  if (self.Alive() && !VariantsMatchExactly(oldKey, LookupCurrentKey())) SetModifiedAndClick();
}

void TcxCustomComboBox::SynchronizeDisplayValue() {
  const rtl::TObjectWatch self(this);
  inherited::SynchronizeDisplayValue();
  if (self.Alive() && LookupData() && !LookupTextChanging()) LookupData()->EditTextChanged();
}

// A double click moves a revertable combo box to its next item, from the
// last back to the first.
// OnDblClick, OnEditing, validation and the change events may free the
// editor.
void TcxCustomComboBox::DblClick() {
  const rtl::TObjectWatch self(this);
  inherited::DblClick();
  if (!self.Alive() || DroppedDown() || !ActiveProperties()->Revertable() || !LookupData()) return;
  LockChangeEvents(true);
  rtl::TFinally unlock([&] {
    if (self.Alive()) LockChangeEvents(false);
  });
  SetLookupScrolling(true);
  rtl::TFinally scrolled([&] {
    if (self.Alive()) SetLookupScrolling(false);
  });
  const rtl::Variant oldKey = LookupCurrentKey();
  LookupData()->MoveTo(ldNext, true);
  if (self.Alive() && !VariantsMatchExactly(oldKey, LookupCurrentKey()) && ActiveProperties()->ImmediatePost() &&
      NeedsPost() && ValidateEdit(true))
    PostEditValue(false);
}

// A press on the editor dragged into the open list selects as it moves.
void TcxCustomComboBox::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  const rtl::TObjectWatch self(this);
  inherited::MouseMove(Shift, X, Y);
  if (!self.Alive() || !HandleAllocated() || win::GetCapture() != Handle() || !DroppedDown() || !LookupData()) return;
  gui::TWinControl* list = LookupData()->ListControl();
  if (!list || !list->HandleAllocated()) return;
  const TPoint screen = ClientToScreen(TPoint{X, Y});
  if (!LookupData()->IsPointOverList(screen)) return;
  const TPoint p = list->ScreenToClient(screen);
  win::SendMessageA(list->Handle(), win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(p.x, p.y));
}

void TcxCustomComboBox::PopupShowed(rtl::TObject* Sender) {
  const rtl::TObjectWatch self(this);
  inherited::PopupShowed(Sender);
  if (!self.Alive()) return;
  gui::TWinControl* list = LookupData() ? LookupData()->ListControl() : nullptr;
  win::POINT cursor{};
  if (list && win::GetCursorPos(&cursor) && LookupData()->IsPointOverList(TPoint{cursor.x, cursor.y}))
    FPopupMouseMoveLock = true;
}

namespace {

// The framework's click on release does not come: the combo box clicks
// when its item changes.
void DropClickOnRelease(gui::TControl* AControl, const win::TMessage& Message) {
  if (Message.Msg != win::WM_LBUTTONUP) return;
  gui::TControlState state = AControl->ControlState();
  state.Exclude(gui::csClicked);
  AControl->SetControlState(state);
}

}  // namespace

void TcxCustomComboBoxInnerEdit::Dispatch(win::TMessage& Message) {
  DropClickOnRelease(this, Message);
  inherited::Dispatch(Message);
}

rtl::TComponent* TcxCustomComboBox::MakeInnerEdit() {
  auto* edit = rtl::Create<TcxCustomComboBoxInnerEdit>(this);
  edit->SetParent(this);
  return edit;
}

void TcxCustomComboBox::Dispatch(win::TMessage& Message) {
  DropClickOnRelease(this, Message);
  inherited::Dispatch(Message);
}

}  // namespace editors
