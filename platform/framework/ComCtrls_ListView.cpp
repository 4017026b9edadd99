// The list view: columns, items with their sub-items, and the selection.
#include "platform/framework/ComCtrls.h"

#include <algorithm>

#include "platform/framework/ComCtrlsInternal.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

// Presents the Win32 list-view control through column and item objects. Those objects hold the
// captions, images and sub-item texts, and pass changes on while a window exists; CreateWnd
// replays them into each new window. Selection and focus live in the window alone, so DestroyWnd
// saves them and CreateWnd puts them back. An item and its row are matched by index, so FItems and
// the window's rows must keep the same order. Events travel the other way: CNNotify turns the
// window's notifications into handler calls, any of which may free the control.
RTL_IMPLEMENT_CLASS(gui::TListColumn)
RTL_IMPLEMENT_CLASS(gui::TListColumns)
RTL_IMPLEMENT_CLASS(gui::TListItem)
RTL_IMPLEMENT_CLASS(gui::TListItems)
RTL_IMPLEMENT_CLASS(gui::TCustomListView)
RTL_IMPLEMENT_CLASS(gui::TListView)

namespace gui {

using namespace win;

// The names follow the order of the enumeration's values, vsIcon first. Both kViews tables further
// down are indexed by those values too, so a new style needs an entry at the same place in all
// three.
const rtl::TTypeInfo* TypeInfoOf(TViewStyle) {
  static constexpr const char* kNames[] = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TViewStyle", kNames);
  return &kInfo;
}

// ================================================================ columns

void TListColumn::Assign(rtl::TPersistent* Source) {
  // The fields are copied directly and Changed is called once, so the window's columns are not
  // rebuilt for every field. A null or foreign Source fails the cast and goes to the base class.
  if (auto* c = dynamic_cast<TListColumn*>(Source)) {
    FCaption = c->FCaption;
    FWidth = c->FWidth;
    FAlignment = c->FAlignment;
    FAutoSize = c->FAutoSize;
    Changed(false);
    return;
  }
  inherited::Assign(Source);
}

// Null when the column sits in some other kind of collection, or in one without an owner, so
// callers must test the result.
TCustomListView* TListColumn::ListView() const {
  auto* columns = dynamic_cast<TListColumns*>(Collection());
  return columns ? columns->Owner() : nullptr;
}

void TListColumn::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

// The width the user dragged the column to, while the window shows it.
Integer TListColumn::Width() {
  TCustomListView* lv = ListView();
  // Only the report view has live column widths; in the other views, or without a window, the
  // stored value is the answer. A width read from the window is kept in FWidth, so it outlasts the
  // window.
  if (lv && lv->HandleAllocated() && lv->ViewStyle() == vsReport)
    FWidth = Integer(SendMessageA(lv->Handle(), LVM_GETCOLUMNWIDTH, WPARAM(Index()), 0));
  return FWidth;
}

void TListColumn::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

std::string TListColumn::GetDisplayName() { return FCaption.empty() ? inherited::GetDisplayName() : FCaption; }

// The class handed to TCollection tells it what kind of item to make, which is why the columns
// need no factory of their own.
TListColumns::TListColumns(TCustomListView* AOwner)
    : rtl::TCollection(&TListColumn::StaticClass()), FOwner(AOwner) {}

rtl::TPersistent* TListColumns::GetOwner() { return FOwner; }

// The changed column is ignored: whichever one it was, UpdateColumns rebuilds the whole set in the
// window.
void TListColumns::Update(rtl::TCollectionItem*) {
  if (FOwner) FOwner->UpdateColumns();
}

// ================================================================ items

TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner) {
  // Every edit of the sub-items reaches SubItemsChanged, so callers can work on the string list
  // directly and the row follows. The item owns the list and frees it in Destruct.
  auto* subs = rtl::Create<rtl::TStringList>();
  subs->SetOnChange(TNotifyEvent(this, &TListItem::SubItemsChanged));
  FSubItems = subs;
}

void TListItem::Destruct() {
  rtl::FreeAndNil(FSubItems);
  inherited::Destruct();
}

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }
// A linear search through the owner's items, so its cost grows with the list. It gives -1 for an
// item that has no owner or is not in the list, a value UpdateItem ignores.
Integer TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

void TListItem::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  if (TCustomListView* lv = ListView()) lv->UpdateItem(Index());
}

void TListItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (TCustomListView* lv = ListView()) lv->UpdateItem(Index());
}

void TListItem::SubItemsChanged(TObject*) {
  if (TCustomListView* lv = ListView()) lv->UpdateItem(Index());
}

// Selected and Focused are not kept in the item: these four methods ask or tell the window about
// the row at Index(). They use ListView() untested, so the item must belong to a list view.
bool TListItem::Selected() { return ListView()->ItemState(Index(), LVIS_SELECTED) != 0; }
// The last argument is the mask of bits to change. Selecting or deselecting a row therefore leaves
// its focus alone, and SetFocused likewise leaves the selection alone.
void TListItem::SetSelected(bool Value) { ListView()->SetItemState(Index(), Value ? LVIS_SELECTED : 0, LVIS_SELECTED); }
bool TListItem::Focused() { return ListView()->ItemState(Index(), LVIS_FOCUSED) != 0; }
void TListItem::SetFocused(bool Value) { ListView()->SetItemState(Index(), Value ? LVIS_FOCUSED : 0, LVIS_FOCUSED); }

TRect TListItem::DisplayRect(Integer Code) {
  TRect r{};
  // LVM_GETITEMRECT takes its input through the result: left must hold the code of the wanted part
  // of the item before the call, and is then overwritten with a coordinate.
  r.left = Code;
  SendMessageA(ListView()->Handle(), LVM_GETITEMRECT, WPARAM(Index()), LPARAM(&r));
  return r;
}

void TListItem::MakeVisible(bool PartialOK) {
  // With PartialOK true, a row that already shows in part is left where it is; with false the view
  // scrolls until the whole row is visible.
  SendMessageA(ListView()->Handle(), LVM_ENSUREVISIBLE, WPARAM(Index()), PartialOK);
}

// This frees the item itself, so neither it nor a pointer to it may be used afterwards.
void TListItem::Delete() { FOwner->Delete(Index()); }

void TListItems::Destruct() {
  // The items are owned here and freed without a message to the window, unlike in Clear.
  for (TListItem* i : FItems) i->Free();
  FItems.clear();
  inherited::Destruct();
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(Integer Index) {
  // An index outside the list is moved to the nearest end instead of being refused: with 3 items,
  // 10 becomes 3 and appends, and -1 becomes 0.
  Index = std::clamp<Integer>(Index, 0, Count());
  auto* item = rtl::Create<TListItem>(this);
  // The item must be in FItems before the window hears of it, because InsertItemWindow looks it up
  // there by its index.
  FItems.insert(FItems.begin() + Index, item);
  FOwner->InsertItemWindow(Index);
  return item;
}

void TListItems::Delete(Integer Index) {
  // Item throws for an index out of range, so a bad call fails before the window or the list has
  // changed.
  TListItem* item = Item(Index);
  // The row goes first, while the item is still alive and in place, so a notification sent during
  // the deletion can still be matched to it. Only then is it taken from the list and freed.
  if (FOwner->HandleAllocated()) SendMessageA(FOwner->Handle(), LVM_DELETEITEM, WPARAM(Index), 0);
  FItems.erase(FItems.begin() + Index);
  item->Free();
}

void TListItems::Clear() {
  // As in Delete, the window is emptied before the items are freed, so no row outlasts its item.
  if (FOwner->HandleAllocated()) SendMessageA(FOwner->Handle(), LVM_DELETEALLITEMS, 0, 0);
  for (TListItem* i : FItems) i->Free();
  FItems.clear();
}

TListItem* TListItems::Item(Integer Index) const {
  // The range is tested while Index is still signed; converted to size_t first, -1 would become a
  // huge number.
  if (Index < 0 || Index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

Integer TListItems::IndexOf(const TListItem* Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

void TListItems::BeginUpdate() { ++FUpdateCount; }

void TListItems::EndUpdate() {
  // Calls nest: after two BeginUpdate calls the first EndUpdate lowers the count to 1, and the
  // second reaches 0 and asks for a full repaint. A surplus EndUpdate finds the count at 0 and
  // does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner->HandleAllocated()) InvalidateRect(FOwner->Handle(), nullptr, TRUE);
}

// ================================================================ the view

void TCustomListView::Construct() {
  inherited::Construct();
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  // The colour, ParentColor and TabStop set here are the same as the defaults published in
  // kListViewProps; change them together, or a value equal to the published default would no
  // longer be what a new control starts with.
  SetColor(clWindow);
  SetParentColor(false);
  FColumns = rtl::Create<TListColumns>(this);
  FColumns->SetPropName("Columns");
  FItems = rtl::Create<TListItems>(this);
  FImageChangeLink = rtl::Create<TChangeLink>();
  // One link listens to both image lists, so the handler cannot tell which of them changed and
  // refreshes both.
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TCustomListView::ImageListChange));
}

void TCustomListView::Destruct() {
  // FreeAndNil leaves null pointers behind. CreateWnd, DestroyWnd and UpdateColumns test for them,
  // since the window can still be made or destroyed while the rest of the destruction runs.
  rtl::FreeAndNil(FItems);
  rtl::FreeAndNil(FColumns);
  // The link hears both lists but names only the last it joined: each lets
  // go of it here, or it would call the freed link.
  for (TCustomImageList* list : {FLargeImages, FSmallImages})
    if (list) list->UnRegisterChanges(FImageChangeLink);
  rtl::FreeAndNil(FImageChangeLink);
  inherited::Destruct();
}

void TCustomListView::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_LISTVIEWA);
  static constexpr DWORD kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  // kViews is indexed by the view style, so vsReport, at index 3, gives LVS_REPORT.
  // LVS_SHAREIMAGELISTS stops the window from destroying the image lists along with itself; they
  // belong to the image list components and are needed again by the next window.
  Params.Style |= kViews[FViewStyle] | LVS_SHAREIMAGELISTS;
  // The next three window styles say the opposite of the properties they come from, hence the
  // negations.
  if (!FMultiSelect) Params.Style |= LVS_SINGLESEL;
  if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
  if (!FShowColumnHeaders) Params.Style |= LVS_NOCOLUMNHEADER;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Without these class styles a change of size does not invalidate the whole window, which spares
  // the list a full repaint and its flicker.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListView::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  const HWND h = Handle();
  SendMessageA(h, LVM_SETIMAGELIST, LVSIL_NORMAL, LPARAM(FLargeImages ? FLargeImages->Handle() : nullptr));
  SendMessageA(h, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(FSmallImages ? FSmallImages->Handle() : nullptr));
  // A mask of 0 makes the message set all the extended styles at once. SetRowSelect and
  // SetGridLines pass a mask instead, to change just their own bit.
  SendMessageA(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               (FRowSelect ? LVS_EX_FULLROWSELECT : 0) | (FGridLines ? LVS_EX_GRIDLINES : 0));
  SendMessageA(h, LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
  SendMessageA(h, LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
  // The columns go in before the items, whose sub-item texts are shown beneath them.
  UpdateColumns();
  // A view whose end is under way (its items gone) may still be given a
  // window, by a handler making its parent's again: it lists nothing.
  for (Integer i = 0; FItems && i < FItems->Count(); ++i) {
    InsertItemWindow(i);
    // States are matched by position. Items added while there was no window may lie beyond the
    // saved ones: with 3 states and 5 items, rows 3 and 4 get none.
    if (size_t(i) < FSavedStates.size()) SetItemState(i, FSavedStates[size_t(i)], LVIS_SELECTED | LVIS_FOCUSED);
  }
  FSavedStates.clear();
}

void TCustomListView::DestroyWnd() {
  // The states have to be read before the base class destroys the window, since they exist nowhere
  // else. CreateWnd consumes them, which is how selection and focus survive RecreateWnd.
  FSavedStates.clear();
  for (Integer i = 0; FItems && i < FItems->Count(); ++i) FSavedStates.push_back(ItemState(i, LVIS_SELECTED | LVIS_FOCUSED));
  inherited::DestroyWnd();
}

void TCustomListView::UpdateColumns() {
  if (!HandleAllocated() || !FColumns) return;
  const HWND h = Handle();
  // Column 0 is deleted again and again, the others moving down each time, until the message
  // returns FALSE because none is left.
  while (SendMessageA(h, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (Integer i = 0; i < FColumns->Count(); ++i) {
    TListColumn* c = FColumns->Items(i);
    LVCOLUMNA col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    col.pszText = const_cast<char*>(c->Caption().c_str());
    // FWidth is read directly because Width() could ask the window, where this column has just
    // been deleted, and would then overwrite the stored width with the answer.
    col.cx = c->FWidth;
    col.fmt = c->Alignment() == taRightJustify ? LVCFMT_RIGHT : c->Alignment() == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
    // Column i shows sub-item i, and sub-item 0 is the item's caption. The first column thus shows
    // captions, and column 1 shows the first string of SubItems.
    col.iSubItem = i;
    SendMessageA(h, LVM_INSERTCOLUMNA, WPARAM(i), LPARAM(&col));
  }
}

void TCustomListView::InsertItemWindow(Integer Index) {
  if (!HandleAllocated()) return;
  TListItem* item = FItems->Item(Index);
  LVITEMA it;
  it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  it.iItem = Index;
  it.pszText = const_cast<char*>(item->Caption().c_str());
  it.iImage = item->ImageIndex();
  it.lParam = LPARAM(item);
  SendMessageA(Handle(), LVM_INSERTITEMA, 0, LPARAM(&it));
  // LVM_INSERTITEM creates the row with its caption and image only; sub-items need messages of
  // their own, which UpdateItem sends.
  UpdateItem(Index);
}

void TCustomListView::UpdateItem(Integer Index) {
  // A negative index comes from an item that is not in the list, whose Index() is -1. There is no
  // row to update then, and Item would throw.
  if (!HandleAllocated() || Index < 0) return;
  TListItem* item = FItems->Item(Index);
  LVITEMA it;
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.iItem = Index;
  it.pszText = const_cast<char*>(item->Caption().c_str());
  it.iImage = item->ImageIndex();
  SendMessageA(Handle(), LVM_SETITEMA, 0, LPARAM(&it));
  for (Integer s = 0; s < item->SubItems()->Count(); ++s) {
    // The local copy keeps the characters alive until the message has been handled, as the
    // structure carries only a pointer to them.
    const std::string text = item->SubItems()->Strings(s);
    LVITEMA sub;
    // Sub-item 0 is the caption, so the strings are shifted by one: Strings(0) goes to sub-item 1.
    sub.iSubItem = s + 1;
    sub.pszText = const_cast<char*>(text.c_str());
    SendMessageA(Handle(), LVM_SETITEMTEXTA, WPARAM(Index), LPARAM(&sub));
  }
}

void TCustomListView::SetItemState(Integer Index, UINT State, UINT Mask) {
  LVITEMA it;
  it.state = State;
  // Only the bits in Mask are changed; State gives their new values. An Index of -1 applies the
  // change to every row, which SetSelected uses to clear the selection.
  it.stateMask = Mask;
  SendMessageA(Handle(), LVM_SETITEMSTATE, WPARAM(Index), LPARAM(&it));
}

UINT TCustomListView::ItemState(Integer Index, UINT Mask) {
  return UINT(SendMessageA(Handle(), LVM_GETITEMSTATE, WPARAM(Index), Mask));
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (FViewStyle == Value) return;
  FViewStyle = Value;
  // The order matches the table in CreateParams but the constants are of another kind: LVM_SETVIEW
  // takes LV_VIEW_ values, not LVS_ window styles. The message switches the view in place, so no
  // new window is needed.
  static constexpr WPARAM kViews[] = {LV_VIEW_ICON, LV_VIEW_SMALLICON, LV_VIEW_LIST, LV_VIEW_DETAILS};
  if (HandleAllocated()) SendMessageA(Handle(), LVM_SETVIEW, kViews[Value], 0);
}

// Makes setters for properties that CreateParams turns into window styles. The field is assigned
// before RecreateWnd because CreateParams reads it while making the new window, and an unchanged
// value returns early to avoid a needless rebuild.
#define RECREATING_SETTER(Name, Type, Field)      \
  void TCustomListView::Set##Name(Type Value) {   \
    if (Field == Value) return;                   \
    Field = Value;                                \
    if (HandleAllocated()) RecreateWnd();         \
  }
RECREATING_SETTER(MultiSelect, bool, FMultiSelect)
RECREATING_SETTER(ShowColumnHeaders, bool, FShowColumnHeaders)
RECREATING_SETTER(HideSelection, bool, FHideSelection)
RECREATING_SETTER(BorderStyle, TBorderStyle, FBorderStyle)
#undef RECREATING_SETTER

void TCustomListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  if (HandleAllocated()) SendMessageA(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, Value ? LVS_EX_FULLROWSELECT : 0);
}

void TCustomListView::SetGridLines(bool Value) {
  FGridLines = Value;
  if (HandleAllocated()) SendMessageA(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, Value ? LVS_EX_GRIDLINES : 0);
}

void TCustomListView::SetLargeImages(TCustomImageList* Value) {
  if (FLargeImages == Value) return;
  // When the same list also serves as the small images, the link stays registered, as the other
  // property still needs to hear its changes. SetSmallImages makes the same test the other way
  // round.
  if (FLargeImages && FLargeImages != FSmallImages) FLargeImages->UnRegisterChanges(FImageChangeLink);
  FLargeImages = Value;
  if (Value) {
    Value->RegisterChanges(FImageChangeLink);
    // This asks the list to announce its end, so that Notification can clear the pointer before it
    // dangles.
    Value->FreeNotification(this);
  }
  ImageListChange(this);
}

void TCustomListView::SetSmallImages(TCustomImageList* Value) {
  if (FSmallImages == Value) return;
  if (FSmallImages && FSmallImages != FLargeImages) FSmallImages->UnRegisterChanges(FImageChangeLink);
  FSmallImages = Value;
  if (Value) {
    Value->RegisterChanges(FImageChangeLink);
    Value->FreeNotification(this);
  }
  ImageListChange(this);
}

void TCustomListView::ImageListChange(TObject*) {
  if (!HandleAllocated()) return;
  // A null list is sent as well, which detaches the one the window used before.
  SendMessageA(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, LPARAM(FLargeImages ? FLargeImages->Handle() : nullptr));
  SendMessageA(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(FSmallImages ? FSmallImages->Handle() : nullptr));
}

void TCustomListView::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // There is no else, because one list may fill both roles. In that case the first call clears
  // FLargeImages but keeps the link registered, and the second, finding the two pointers
  // different, unregisters it.
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
  if (AComponent == FSmallImages) SetSmallImages(nullptr);
}

TListItem* TCustomListView::Selected() {
  if (!HandleAllocated()) return nullptr;
  // A start of -1 begins the search before the first row, so the result is the lowest selected
  // index, or -1 when nothing is selected. With several rows selected only the first is returned.
  const LRESULT i = SendMessageA(Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
  return i >= 0 && i < FItems->Count() ? FItems->Item(Integer(i)) : nullptr;
}

void TCustomListView::SetSelected(TListItem* Value) {
  // All rows are deselected first, so a multi-select list ends up with just this item selected. A
  // null Value stops there and leaves nothing selected.
  SetItemState(-1, 0, LVIS_SELECTED);
  if (Value) SetItemState(Value->Index(), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

TListItem* TCustomListView::ItemFocused() {
  const LRESULT i = SendMessageA(Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED);
  return i >= 0 && i < FItems->Count() ? FItems->Item(Integer(i)) : nullptr;
}

void TCustomListView::SetItemFocused(TListItem* Value) {
  // Null is ignored, so unlike SetSelected this cannot be used to take the focus away from a row.
  if (Value) SetItemState(Value->Index(), LVIS_FOCUSED, LVIS_FOCUSED);
}

Integer TCustomListView::ItemIndex() {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

void TCustomListView::SetItemIndex(Integer Value) {
  // An index outside the list clears the selection: with 3 items, both -1 and 3 do so, while 0 to
  // 2 select a row.
  SetSelected(Value >= 0 && Value < FItems->Count() ? FItems->Item(Value) : nullptr);
}

Integer TCustomListView::SelCount() { return Integer(SendMessageA(Handle(), LVM_GETSELECTEDCOUNT, 0, 0)); }

TListItem* TCustomListView::GetItemAt(Integer X, Integer Y) {
  LVHITTESTINFO info;
  info.pt = {X, Y};
  // The hit test gives -1 where no item lies under the point, and the range check turns that into
  // null.
  const LRESULT i = SendMessageA(Handle(), LVM_HITTEST, 0, LPARAM(&info));
  return i >= 0 && i < FItems->Count() ? FItems->Item(Integer(i)) : nullptr;
}

TListItem* TCustomListView::TopItem() {
  // In an empty list the window can answer 0, which the comparison with Count() turns into null
  // rather than an exception from Item.
  const LRESULT i = SendMessageA(Handle(), LVM_GETTOPINDEX, 0, 0);
  return i >= 0 && i < FItems->Count() ? FItems->Item(Integer(i)) : nullptr;
}

void TCustomListView::Scroll(Integer DX, Integer DY) { SendMessageA(Handle(), LVM_SCROLL, WPARAM(DX), LPARAM(DY)); }

void TCustomListView::CNNotify(TMessage& Message) {
  // Each notification begins with the same header, so the code can be read before the kind is
  // known; the fields after it are used only in the LVN_ cases, where they are valid.
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(Message.LParam);
  if (!nm) return;
  switch (nm->hdr.code) {
    case LVN_ITEMCHANGED: {
      // An index of -1 means that the change applied to all rows, so there is no single item to
      // report.
      if (nm->iItem < 0 || nm->iItem >= FItems->Count()) return;
      TListItem* item = FItems->Item(nm->iItem);
      const rtl::TObjectWatch alive(this), itemAlive(item);
      // The exclusive or leaves the bits that changed. With focus as 1 and selection as 2, going
      // from 1 to 3 leaves 2 and fires OnSelectItem with true; going from 0 to 1 leaves 1, so only
      // OnChange follows.
      if (((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) && FOnSelectItem)
        FOnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
      // OnSelectItem may free the list view, or the item.
      if (alive.Alive() && itemAlive.Alive() && FOnChange) FOnChange(this, item, ctState);
      return;
    }
    case LVN_COLUMNCLICK:
      if (FOnColumnClick && nm->iSubItem >= 0 && nm->iSubItem < FColumns->Count())
        FOnColumnClick(this, FColumns->Items(nm->iSubItem));
      return;
    case NM_CLICK: Click(); return;
    case NM_DBLCLK: DblClick(); return;
    default: return;
  }
}

void TCustomListView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CM_COLORCHANGED: {
      // The inherited call can run handlers that free the control, so the watch must be set up
      // before it and asked before any member is touched.
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && HandleAllocated()) SendMessageA(Handle(), LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
      return;
    }
    case CM_FONTCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && HandleAllocated())
        SendMessageA(Handle(), LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

// Items stream as lines: the caption, then each sub-item after a tab.
void TCustomListView::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Items are not a published property, so they are streamed by this pair of functions, one
  // reading and one writing. The last argument tells the filer whether there is anything to write,
  // which spares an empty list its entry.
  Filer->DefineProperty(
      "Items",
      [this](rtl::TReader* Reader) {
        // The items read replace the present ones rather than being added to them.
        FItems->Clear();
        Reader->ReadListBegin();
        while (!Reader->EndOfList()) {
          const std::string line = Reader->ReadString();
          TListItem* item = FItems->Add();
          // For a line of a, tab, b, tab, c, the first tab is at 1 and the caption is "a". The
          // loop then starts at 2 and finds the tab at 3, giving "b", and starts at 4 and finds
          // none, giving "c". Without a tab the whole line is the caption, and two tabs in a row
          // give an empty sub-item.
          size_t start = 0, tab = line.find('\t');
          item->SetCaption(line.substr(0, tab));
          while (tab != std::string::npos) {
            start = tab + 1;
            tab = line.find('\t', start);
            item->SubItems()->Add(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
          }
        }
        Reader->ReadListEnd();
      },
      [this](rtl::TWriter* Writer) {
        Writer->WriteListBegin();
        for (Integer i = 0; i < FItems->Count(); ++i) {
          TListItem* item = FItems->Item(i);
          std::string line = item->Caption();
          for (Integer s = 0; s < item->SubItems()->Count(); ++s) line += "\t" + item->SubItems()->Strings(s);
          Writer->WriteString(line);
        }
        Writer->WriteListEnd();
      },
      FItems->Count() > 0);
}

namespace {

// Width is published through its getter, so reading the property picks up a width the user has
// dragged.
constexpr rtl::TPropInfo kColumnProps[] = {
    rtl::Prop<&TListColumn::Alignment, &TListColumn::SetAlignment>("Alignment", taLeftJustify),
    rtl::Prop<&TListColumn::AutoSize, &TListColumn::SetAutoSize>("AutoSize", false),
    rtl::Prop<&TListColumn::Caption, &TListColumn::SetCaption>("Caption"),
    rtl::Prop<&TListColumn::Width, &TListColumn::SetWidth>("Width", 50),
};

using L = TListView;
constexpr rtl::TPropInfo kListViewProps[] = {
    rtl::Prop<&L::Align, &L::SetAlign>("Align", alNone),
    rtl::Prop<&L::Anchors, &L::SetAnchors>("Anchors").StoredIf<&L::IsAnchorsStored>(),
    rtl::Prop<&L::BorderStyle, &L::SetBorderStyle>("BorderStyle", bsSingle).WithType(&TBorderStyleType),
    rtl::Prop<&L::Color, &L::SetColor>("Color", clWindow).WithType(&TColorType).StoredIf<&L::IsColorStored>(),
    rtl::Prop<&L::Columns, &L::SetColumns>("Columns"),
    rtl::Prop<&L::Enabled, &L::SetEnabled>("Enabled", true).StoredIf<&L::IsEnabledStored>(),
    rtl::Prop<&L::Font, &L::SetFont>("Font").StoredIf<&L::IsFontStored>(),
    rtl::Prop<&L::GridLines, &L::SetGridLines>("GridLines", false),
    rtl::Prop<&L::HideSelection, &L::SetHideSelection>("HideSelection", true),
    rtl::Prop<&L::LargeImages, &L::SetLargeImages>("LargeImages"),
    rtl::Prop<&L::MultiSelect, &L::SetMultiSelect>("MultiSelect", false),
    rtl::Prop<&L::ParentColor, &L::SetParentColor>("ParentColor", false),
    rtl::Prop<&L::ParentFont, &L::SetParentFont>("ParentFont", true),
    rtl::Prop<&L::RowSelect, &L::SetRowSelect>("RowSelect", false),
    rtl::Prop<&L::ShowColumnHeaders, &L::SetShowColumnHeaders>("ShowColumnHeaders", true),
    rtl::Prop<&L::SmallImages, &L::SetSmallImages>("SmallImages"),
    rtl::Prop<&L::TabOrder, &L::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&L::TabStop, &L::SetTabStop>("TabStop", true),
    rtl::Prop<&L::ViewStyle, &L::SetViewStyle>("ViewStyle", vsIcon),
    rtl::Prop<&L::Visible, &L::SetVisible>("Visible", true).StoredIf<&L::IsVisibleStored>(),
    rtl::Prop<&L::OnChange, &L::SetOnChange>("OnChange"),
    rtl::Prop<&L::OnClick, &L::SetOnClick>("OnClick").StoredIf<&L::IsOnClickStored>(),
    rtl::Prop<&L::OnColumnClick, &L::SetOnColumnClick>("OnColumnClick"),
    rtl::Prop<&L::OnDblClick, &L::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&L::OnEnter, &L::SetOnEnter>("OnEnter"),
    rtl::Prop<&L::OnExit, &L::SetOnExit>("OnExit"),
    rtl::Prop<&L::OnSelectItem, &L::SetOnSelectItem>("OnSelectItem"),
};

}  // namespace

namespace detail {
void InitializeComCtrlsListView() {
  rtl::RegisterProperties(TListColumn::StaticClass(), kColumnProps);
  rtl::RegisterProperties(TListView::StaticClass(), kListViewProps);
  // Only the view is registered by name. Columns are created by their collection, which was given
  // their class in its constructor, so they need just their properties registered.
  rtl::RegisterClasses({&TListView::StaticClass()});
}
}  // namespace detail

}  // namespace gui
