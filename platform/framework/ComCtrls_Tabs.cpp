// The tab control, the page control and its sheets.
#include "platform/framework/ComCtrls.h"

#include <algorithm>

#include "platform/framework/ComCtrlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"

// Wraps the Win32 tab control as a framework window, and builds on it a page control whose tabs
// stand for child sheets. Captions come from TabCaptions, and UpdateTabs empties the window and
// fills it again from them; FTabIndexSaved carries the selection over such a refill or while no
// window exists. The window's notifications reach Dispatch and become CanChange, Change and
// DrawTab. In the page control FPages holds the page order and a sheet's FPageControl points back
// to it, so InsertPage and RemovePage change the two together. Event handlers may free a control
// in the middle of a call, which is why code that goes on after one asks a TObjectWatch first.
RTL_IMPLEMENT_CLASS(gui::TCustomTabControl)
RTL_IMPLEMENT_CLASS(gui::TTabControl)
RTL_IMPLEMENT_CLASS(gui::TTabSheet)
RTL_IMPLEMENT_CLASS(gui::TPageControl)

namespace gui {

using namespace win;

// The names are matched to the enumeration by position alone, so their order must follow the order
// of its values. The static info gives callers the same address at each call.
const rtl::TTypeInfo* TypeInfoOf(TTabPosition) {
  static constexpr const char* kNames[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTabPosition", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TTabStyle) {
  static constexpr const char* kNames[] = {"tsTabs", "tsButtons", "tsFlatButtons"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTabStyle", kNames);
  return &kInfo;
}

// ================================================================ tab control

void TCustomTabControl::Construct() {
  inherited::Construct();
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  // The set is assigned, not added to, so what the inherited constructor put in it is dropped.
  FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks};
  FImageChangeLink = rtl::Create<TChangeLink>();
  // A change inside the image list comes back through this link to ImageListChange, which refills
  // the tabs.
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TCustomTabControl::ImageListChange));
  // The canvas belongs to the control; CNDrawItem lends it the DC of the tab being drawn.
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
}

void TCustomTabControl::Destruct() {
  rtl::FreeAndNil(FCanvas);
  rtl::FreeAndNil(FImageChangeLink);
  inherited::Destruct();
}

// Turns the properties into window styles. They are read here, when the window is made, so a
// setter for one of them has to make the window again to take effect.
void TCustomTabControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROLA);
  Params.Style |= WS_CLIPCHILDREN;
  // Tabs on the left or right need the multi-line style whatever FMultiLine says, because the
  // window accepts TCS_VERTICAL only together with it.
  if (FMultiLine || FTabPosition == tpLeft || FTabPosition == tpRight) Params.Style |= TCS_MULTILINE;
  if (FTabPosition == tpBottom) Params.Style |= TCS_BOTTOM;
  if (FTabPosition == tpLeft) Params.Style |= TCS_VERTICAL;
  // TCS_RIGHT and TCS_BOTTOM are the same bit; TCS_VERTICAL beside it is what makes it mean the
  // right side.
  if (FTabPosition == tpRight) Params.Style |= TCS_VERTICAL | TCS_RIGHT;
  if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
  // The flat look applies to button tabs, so TCS_BUTTONS has to go with it.
  if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (FHotTrack) Params.Style |= TCS_HOTTRACK;
  if (FOwnerDraw) Params.Style |= TCS_OWNERDRAWFIXED;
  if (FRaggedRight) Params.Style |= TCS_RAGGEDRIGHT;
  if (FScrollOpposite) Params.Style |= TCS_SCROLLOPPOSITE;
  // A width of zero leaves the style out, and the window then fits a tab to its caption.
  if (FTabWidth > 0) Params.Style |= TCS_FIXEDWIDTH;
  // Without these class styles a change of size doesn't repaint the whole window, which keeps
  // flicker down.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTabControl::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // A new window has no tabs. This fills it and selects the index that was saved before there was
  // a window.
  UpdateTabs();
}

// The base has no tabs of its own; TTabControl answers from its string list and TPageControl from
// its sheets. UpdateTabs, DrawTab and SelectNextPage take captions and counts from here.
std::vector<std::string> TCustomTabControl::TabCaptions() { return {}; }

// Without a handler, tab 2 shows image 2. The handler gets that number as its starting value and
// may replace it.
Integer TCustomTabControl::GetImageIndex(Integer TabIndex) {
  Integer index = TabIndex;
  if (FOnGetImageIndex) FOnGetImageIndex(this, TabIndex, index);
  return index;
}

// Works in two halves: first it gathers captions and images, where handlers can run, then it sends
// the finished lists to the window. Without a window it does nothing, as CreateWnd calls it later.
void TCustomTabControl::UpdateTabs() {
  if (!HandleAllocated()) return;
  // The tabs' images are asked for first: OnGetImageIndex may free the
  // control, or change its tabs, which updates them again inside this
  // update; either ends this one.
  const unsigned update = ++FTabUpdates;
  const std::vector<std::string> captions = TabCaptions();
  // The -1 stands for no image and stays in place when there is no image list.
  std::vector<Integer> images(captions.size(), -1);
  if (FImages) {
    const rtl::TObjectWatch alive(this);
    for (size_t i = 0; i < captions.size(); ++i) {
      images[i] = GetImageIndex(Integer(i));
      if (!alive.Alive() || FTabUpdates != update || !HandleAllocated()) return;
    }
  }
  const HWND h = Handle();
  // Has to be read before the items are deleted, since that loses the window's selection. A saved
  // index of 0 or more goes before the window's own.
  const Integer selected = FTabIndexSaved >= 0 ? FTabIndexSaved : TabIndex();
  SendMessageA(h, TCM_SETIMAGELIST, 0, LPARAM(FImages ? FImages->Handle() : nullptr));
  // The width travels in the low word and the height in the high word.
  if (FTabHeight > 0 || FTabWidth > 0) SendMessageA(h, TCM_SETITEMSIZE, 0, MAKELPARAM(WORD(FTabWidth), WORD(FTabHeight)));
  SendMessageA(h, TCM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < captions.size(); ++i) {
    TCITEMA it;
    it.mask = TCIF_TEXT | TCIF_IMAGE;
    // The structure has a non-const pointer because it also serves for reading; on insertion the
    // window just copies the text.
    it.pszText = const_cast<char*>(captions[i].c_str());
    it.iImage = images[i];
    SendMessageA(h, TCM_INSERTITEMA, i, LPARAM(&it));
  }
  // The index is held to the last tab: with 4 saved and three captions, tab 2 is selected. With no
  // captions the result is -1, no selection.
  SendMessageA(h, TCM_SETCURSEL, WPARAM(std::min<Integer>(selected, Integer(captions.size()) - 1)), 0);
  // From here the window holds the selection again, and a later refill must not go back to this
  // old index.
  FTabIndexSaved = -1;
  // New tabs may take more or fewer rows, which moves the area left for the child controls.
  Realign();
}

// Refills the tabs and keeps the selected number, not the selected caption: after an insertion in
// front, the same number names another tab. TPageControl corrects this through SetTabIndex where
// it knows the page.
void TCustomTabControl::TabsChanged() {
  if (!HandleAllocated()) return;
  FTabIndexSaved = TabIndex();
  UpdateTabs();
}

// The selection lives in the window while there is one and in FTabIndexSaved otherwise, where -1
// means none.
Integer TCustomTabControl::TabIndex() {
  return HandleAllocated() ? Integer(SendMessageA(Handle(), TCM_GETCURSEL, 0, 0)) : FTabIndexSaved;
}

// TCM_SETCURSEL sends no notification back, so neither OnChanging nor OnChange runs. A caller who
// wants them calls CanChange and Change itself, as SelectNextPage does.
void TCustomTabControl::SetTabIndex(Integer Value) {
  if (HandleAllocated()) SendMessageA(Handle(), TCM_SETCURSEL, WPARAM(Value), 0);
  else FTabIndexSaved = Value;
}

TRect TCustomTabControl::DisplayRect() {
  TRect r = ClientRect();
  // With FALSE the message turns the window's rectangle into the area inside the tabs; TRUE would
  // go the other way.
  SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, LPARAM(&r));
  return r;
}

void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  // What the caller passed in is replaced by the area beside the tabs, so aligned children, such
  // as alClient sheets, don't cover them.
  Rect = DisplayRect();
  inherited::AdjustClientRect(Rect);
}

// Takes client coordinates and gives -1 where no tab lies under the point.
Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  TCHITTESTINFO info;
  info.pt = {X, Y};
  return Integer(SendMessageA(Handle(), TCM_HITTEST, 0, LPARAM(&info)));
}

TRect TCustomTabControl::TabRect(Integer Index) {
  // Zeroed first, so an index the window refuses yields an empty rectangle.
  TRect r{};
  SendMessageA(Handle(), TCM_GETITEMRECT, WPARAM(Index), LPARAM(&r));
  return r;
}

Integer TCustomTabControl::RowCount() { return Integer(SendMessageA(Handle(), TCM_GETROWCOUNT, 0, 0)); }

// The change is allowed unless OnChanging clears the flag. The handler may also free the control,
// so callers that go on watch for that.
bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (FOnChanging) FOnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (FOnChange) FOnChange(this);
}

void TCustomTabControl::SelectNextPage(bool GoForward, bool) {
  const Integer count = Integer(TabCaptions().size());
  if (count == 0) return;
  // No selection counts as tab 0. Adding count - 1 steps back without a negative remainder: with
  // four tabs, back from 0 is (0 + 3) % 4 = 3, and forward from 3 is (3 + 1) % 4 = 0.
  const Integer next = (std::max<Integer>(TabIndex(), 0) + (GoForward ? 1 : count - 1)) % count;
  const rtl::TObjectWatch alive(this);  // OnChanging may free the control
  // With a single tab the next one is the current one, and OnChanging isn't asked.
  if (next == TabIndex() || !CanChange() || !alive.Alive()) return;
  SetTabIndex(next);
  // Called by hand, because SetTabIndex brings no TCN_SELCHANGE.
  Change();
}

void TCustomTabControl::DrawTab(Integer TabIndex, const TRect& Rect, bool Active) {
  // A handler takes over the whole drawing of the tab; background and caption below are left to
  // it.
  if (FOnDrawTab) {
    FOnDrawTab(this, TabIndex, Rect, Active);
    return;
  }
  const std::vector<std::string> captions = TabCaptions();
  FCanvas->FillRect(Rect);
  // The item number comes from the window, so it is checked against the captions before it is used
  // as an index.
  if (TabIndex >= 0 && TabIndex < Integer(captions.size()))
    FCanvas->TextOut(Rect.left + 3, Rect.top + 2, captions[size_t(TabIndex)]);
}

void TCustomTabControl::CNNotify(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMHDR*>(Message.LParam);
  if (!nm) return;
  // The window reads a nonzero result as a refusal, the reverse of CanChange.
  if (nm->code == TCN_SELCHANGING) Message.Result = CanChange() ? 0 : 1;
  else if (nm->code == TCN_SELCHANGE) Change();
}

void TCustomTabControl::CNDrawItem(TMessage& Message) {
  const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis) return;
  // Saved before the canvas selects its font and brush into the window's DC, so that RestoreDC can
  // undo both.
  const int saved = SaveDC(dis->hDC);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(Color());
  const rtl::TObjectWatch alive(this);  // OnDrawTab may free the control
  DrawTab(Integer(dis->itemID), dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
  // The canvas goes with the control, so it is touched only if the control still lives. The DC is
  // the window message's and is restored either way.
  if (alive.Alive()) FCanvas->SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
  Message.Result = TRUE;
}

// Ctrl+Tab and Ctrl+Shift+Tab move through the tabs while the control or
// one of its children has the focus.
void TCustomTabControl::CMDialogKey(TCMDialogKey& Message) {
  // GetKeyState gives a negative number while a key is down: below zero reads as held for Ctrl,
  // and zero or more reads as released for Shift, which means forward.
  const HWND focus = GetFocus();
  if (HandleAllocated() && (focus == Handle() || IsChild(Handle(), focus)) && Message.CharCode() == VK_TAB &&
      GetKeyState(VK_CONTROL) < 0) {
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    // Marks the key as taken, even if OnChanging refused the move or there was no other tab.
    Message.Raw.Result = 1;
    return;
  }
  // Goes to the inherited Dispatch; this class's own would send the message straight back here.
  inherited::Dispatch(Message.Raw);
}

void TCustomTabControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CN_DRAWITEM: CNDrawItem(Message); return;
    case CM_DIALOGKEY: {
      TCMDialogKey m(Message);
      CMDialogKey(m);
      return;
    }
    // The new font can change the height of the tabs, so the children are aligned again once the
    // inherited handling has passed the font on.
    case CM_FONTCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive()) Realign();
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

void TCustomTabControl::ImageListChange(TObject*) { TabsChanged(); }

void TCustomTabControl::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Goes through the setter, so that the link is taken off the list and the window lets go of its
  // handle.
  if (Operation == rtl::opRemove && AComponent == FImages) SetImages(nullptr);
}

// The link gets word of changes in the list, while FreeNotification gets word of its end, which
// arrives in Notification. The old list must drop the link first, or its changes would go on
// refilling these tabs.
void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  TabsChanged();
}

// Makes the setters for properties that CreateParams turns into styles. The selection is saved
// first because the old window takes it along; CreateWnd then refills the tabs and UpdateTabs
// selects it again. TabWidth belongs here since it decides on TCS_FIXEDWIDTH. Without a window the
// field alone is set and CreateParams reads it later.
#define RECREATING_SETTER(Name, Type, Field)          \
  void TCustomTabControl::Set##Name(Type Value) {     \
    if (Field == Value) return;                       \
    Field = Value;                                    \
    if (HandleAllocated()) {                          \
      FTabIndexSaved = TabIndex();                    \
      RecreateWnd();                                  \
    }                                                 \
  }
RECREATING_SETTER(HotTrack, bool, FHotTrack)
RECREATING_SETTER(MultiLine, bool, FMultiLine)
RECREATING_SETTER(OwnerDraw, bool, FOwnerDraw)
RECREATING_SETTER(RaggedRight, bool, FRaggedRight)
RECREATING_SETTER(ScrollOpposite, bool, FScrollOpposite)
RECREATING_SETTER(Style, TTabStyle, FStyle)
RECREATING_SETTER(TabPosition, TTabPosition, FTabPosition)
RECREATING_SETTER(TabWidth, rtl::SmallInt, FTabWidth)
#undef RECREATING_SETTER

void TCustomTabControl::SetTabHeight(rtl::SmallInt Value) {
  // The height is sent by message in UpdateTabs and is no window style, so a refill does without
  // making the window again.
  if (FTabHeight == Value) return;
  FTabHeight = Value;
  TabsChanged();
}

// ---- TTabControl ----

void TTabControl::Construct() {
  inherited::Construct();
  auto* tabs = rtl::Create<rtl::TStringList>();
  // Edits of the list come back through TabsListChanged, so callers change the strings and the
  // tabs follow.
  tabs->SetOnChange(TNotifyEvent(this, &TTabControl::TabsListChanged));
  FTabs = tabs;
}

void TTabControl::Destruct() {
  rtl::FreeAndNil(FTabs);
  inherited::Destruct();
}

// Gives copies, so UpdateTabs can go on reading its captions while a handler edits the list.
std::vector<std::string> TTabControl::TabCaptions() {
  std::vector<std::string> out;
  for (Integer i = 0; i < FTabs->Count(); ++i) out.push_back(FTabs->Strings(i));
  return out;
}

void TTabControl::TabsListChanged(TObject*) { TabsChanged(); }

// ================================================================ sheets

void TTabSheet::Construct() {
  inherited::Construct();
  FControlStyle.Include(csAcceptsControls);
  SetAlign(alClient);
  // Set directly, without the work of SetVisible: a sheet starts hidden and stays so until
  // ChangeActivePage shows it.
  FVisible = false;
}

void TTabSheet::Destruct() {
  // Leaves the page control while the sheet is still whole, since RemovePage needs its place in
  // FPages and may activate a neighbour.
  if (FPageControl) FPageControl->RemovePage(this);
  inherited::Destruct();
}

// The tabs laid out again ask OnGetImageIndex, which may free the page
// control, and the sheet with it.
void TTabSheet::SetParent(TWinControl* AParent) {
  // The check stands before the first change, so a parent refused by an exception leaves the sheet
  // in its old page control.
  if (AParent != Parent()) CheckParent(AParent);
  auto* pc = AParent ? dynamic_cast<TPageControl*>(AParent) : nullptr;
  const rtl::TObjectWatch alive(this), target(pc);
  // The sheet leaves its old list before the parent changes. With a parent that is no page
  // control, pc is null and the sheet just leaves.
  if (FPageControl && FPageControl != pc) {
    FPageControl->RemovePage(this);
    if (!alive.Alive()) return;
  }
  if (pc && !target.Alive()) return;
  inherited::SetParent(AParent);
  // The parent is set before InsertPage, which may show the sheet at once. The comparison with pc
  // keeps a sheet from entering the list twice when the same parent is set again.
  if (alive.Alive() && pc && target.Alive() && FPageControl != pc) pc->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

// Counts pages with hidden tabs too, unlike TabIndex. A sheet with a page control is in its
// FPages, so the search finds it.
Integer TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& pages = FPageControl->FPages;
  return Integer(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& pages = FPageControl->FPages;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  // The limit is the size after the erase: of four pages three remain, so a Value of 9 becomes 3
  // and puts the page last.
  pages.insert(pages.begin() + std::clamp<Integer>(Value, 0, Integer(pages.size())), this);
  FPageControl->TabsChanged();
}

// The number the window uses, counting visible tabs alone. With pages A, B and C and B's tab
// hidden, C has page index 2 but tab index 1. TPageControl::PageOfTab goes the other way.
Integer TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  Integer n = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return n;
    if (p->FTabVisible) ++n;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (!FPageControl) return;
  // The pages' OnShow and OnHide, and OnGetImageIndex, may free the sheet
  // or its control.
  const rtl::TObjectWatch alive(this), control(FPageControl);
  // The active page hands over before its tab goes. FTabVisible is already false, so the search
  // can't return this sheet, and it gives null when no other tab is visible.
  if (!Value && FPageControl->FActivePage == this)
    FPageControl->ChangeActivePage(FPageControl->FindNextPage(this, true, true));
  if (!alive.Alive() || !control.Alive() || !FPageControl) return;
  FPageControl->TabsChanged();
  // Tab numbers shift when a tab appears or goes. With tab 2 active and tab 0 hidden, the active
  // page moves to tab 1, while TabsChanged kept the number 2.
  if (alive.Alive() && control.Alive() && FPageControl && FPageControl->FActivePage)
    FPageControl->SetTabIndex(FPageControl->FActivePage->TabIndex());
}

void TTabSheet::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FPageControl) FPageControl->TabsChanged();
}

void TTabSheet::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TTabSheet::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TTabSheet::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The inherited handling may run handlers that free the sheet.
    case CM_TEXTCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (alive.Alive() && FPageControl) FPageControl->TabsChanged();
      return;
    }
    // OnShow and OnHide follow Showing as it stands after the inherited handling, not the sheet's
    // own Visible flag.
    case CM_SHOWINGCHANGED: {
      const rtl::TObjectWatch alive(this);
      inherited::Dispatch(Message);
      if (!alive.Alive()) return;
      if (Showing()) DoShow();
      else DoHide();
      return;
    }
    default: inherited::Dispatch(Message);
  }
}

// ================================================================ page control

void TPageControl::Destruct() {
  // The pages go with their owner; they no longer belong here.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  // With the back pointers cleared, a sheet destroyed after this doesn't call RemovePage on a
  // control that is half gone.
  FPages.clear();
  FActivePage = nullptr;
  inherited::Destruct();
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FPages[size_t(Index)];
}

// Laying the tabs out asks OnGetImageIndex, which may free the control or
// the page, or move the page.
void TPageControl::InsertPage(TTabSheet* Page) {
  // List and back pointer are both set before the tabs are refilled, because TabCaptions and
  // PageOfTab read them. While a form loads, no page is activated here; that is left to the
  // ActivePage property.
  FPages.push_back(Page);
  Page->FPageControl = this;
  const rtl::TObjectWatch alive(this), page(Page);
  TabsChanged();
  if (!alive.Alive() || !page.Alive() || Page->FPageControl != this) return;
  // Pages made one by one: the first shows.
  if (!FActivePage && Page->FTabVisible && !FComponentState.Contains(rtl::csLoading)) SetActivePage(Page);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  // The successor is looked up while Page is still in the list, as the search starts from its
  // index. If another page is active, that one stays.
  TTabSheet* next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
  // The search goes full circle and returns Page itself when no other tab is visible.
  if (next == Page) next = nullptr;
  FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
  Page->FPageControl = nullptr;
  // Cleared so that ChangeActivePage doesn't take the removed page for the old one and hide it.
  if (FActivePage == Page) FActivePage = nullptr;
  const rtl::TObjectWatch alive(this), nextAlive(next);
  TabsChanged();
  if (!alive.Alive() || FComponentState.Contains(rtl::csDestroying)) return;
  // Needed even when the active page stays, because its tab number may shift: with B active in A,
  // B, C, removing A leaves tab 1 selected, which is now C, and this call selects B's tab 0. The
  // watch is asked before next is used.
  SetActivePage(nextAlive.Alive() && next->FPageControl == this ? next : nullptr);
}

// Leaves out hidden tabs, so a caption's position matches the numbers of PageOfTab and
// TTabSheet::TabIndex.
std::vector<std::string> TPageControl::TabCaptions() {
  std::vector<std::string> out;
  for (TTabSheet* p : FPages)
    if (p->FTabVisible) out.push_back(p->Caption());
  return out;
}

Integer TPageControl::GetImageIndex(Integer TabIndex) {
  TTabSheet* page = PageOfTab(TabIndex);
  // The starting value is the page's own image index instead of the tab's number. The handler
  // still gets the tab number, which differs from the page index once a tab is hidden.
  Integer index = page ? page->ImageIndex() : TabIndex;
  if (OnGetImageIndex()) OnGetImageIndex()(this, TabIndex, index);
  return index;
}

// Counts visible tabs until it reaches the number. An index of -1 or one past the end gives null,
// which ChangeActivePage takes as no page.
TTabSheet* TPageControl::PageOfTab(Integer TabIndex) const {
  Integer n = 0;
  for (TTabSheet* p : FPages) {
    if (!p->FTabVisible) continue;
    if (n++ == TabIndex) return p;
  }
  return nullptr;
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
  // An index out of range clears the active page, where Pages would throw.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

// Switches the page from code: OnChanging and OnChange don't run, though the pages' OnShow and
// OnHide may. A page of another control is ignored, and null leaves no page active.
void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->FPageControl != this) return;
  const rtl::TObjectWatch alive(this), pageAlive(Page);
  ChangeActivePage(Page);
  if (!alive.Alive()) return;
  // A page whose tab is hidden has tab index -1, so it can be shown with no tab selected.
  SetTabIndex(Page && pageAlive.Alive() ? Page->TabIndex() : -1);
}

// The new page shows over the old one; the focus leaves a page that hides.
// The focus's and the pages' handlers (OnExit, OnShow, OnHide) may free the
// control or a page.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (FActivePage == Page) return;
  TTabSheet* old = FActivePage;
  const rtl::TObjectWatch alive(this), pageAlive(Page), oldAlive(old);
  TCustomForm* form = GetParentForm(this);
  // The focus moves to the page control before the old page hides, or it would be left on a
  // control that can no longer be seen.
  if (form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl()) && CanFocus())
    form->SetActiveControl(this);
  if (!alive.Alive()) return;
  // Set before the pages change their visibility, so that OnShow and OnHide already see the new
  // page as active.
  FActivePage = pageAlive.Alive() ? Page : nullptr;
  if (Page && pageAlive.Alive()) {
    Page->BringToFront();
    Page->SetVisible(true);
  }
  // The old page hides last, so the empty area behind the pages isn't uncovered in between.
  if (old && old != Page && alive.Alive() && oldAlive.Alive()) old->SetVisible(false);
}

void TPageControl::Change() {
  const rtl::TObjectWatch alive(this);  // the pages' OnShow and OnHide may free it
  // On a user's click the window has already moved its selection, so the page is found from the
  // new tab. OnChange comes after the switch and sees the new page.
  ChangeActivePage(PageOfTab(TabIndex()));
  if (alive.Alive()) inherited::Change();
}

// Walks the list in a circle, at most once round. The last step lands on the start again, so
// CurPage itself can be the answer and callers have to compare.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  if (FPages.empty()) return nullptr;
  const Integer n = PageCount();
  Integer start = CurPage ? CurPage->PageIndex() : -1;
  // Without a current page the start is chosen so that the first step lands on an end: with three
  // pages, forward goes from 2 to (2 + 1) % 3 = 0, and back from 0 to (0 + 2) % 3 = 2.
  if (start < 0) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    i = (i + (GoForward ? 1 : n - 1)) % n;
    TTabSheet* p = FPages[size_t(i)];
    if (!CheckTabVisible || p->FTabVisible) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  const rtl::TObjectWatch alive(this);
  if (!page || page == FActivePage || !CanChange() || !alive.Alive()) return;
  SetActivePage(page);
  // For a page with a visible tab the switch is already done, so ChangeActivePage returns at once
  // and OnChange is what remains to run.
  if (alive.Alive()) Change();
}

void TPageControl::ShowControl(TControl* AControl) {
  // Climbs from the control through its parents to a sheet of this page control. Sheets of a page
  // control nested inside are passed over, because their FPageControl is another.
  for (TControl* c = AControl; c; c = c->Parent())
    if (auto* page = dynamic_cast<TTabSheet*>(c); page && page->FPageControl == this) {
      SetActivePage(page);
      return;
    }
}

void TPageControl::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  // Goes by page order, not by the order of the child windows, which BringToFront changes as pages
  // are shown.
  for (TTabSheet* p : FPages)
    if (p->Owner() == Root) Proc(p);
}

void TPageControl::SetChildOrder(TComponent* Child, Integer Order) {
  // For a sheet, its place among the children is its page index.
  if (auto* page = dynamic_cast<TTabSheet*>(Child)) page->SetPageIndex(Order);
}

void TPageControl::Loaded() {
  inherited::Loaded();
  // The active page may have been set before later pages or TabVisible values were read, so its
  // tab number is worked out again at the end.
  if (FActivePage) SetTabIndex(FActivePage->TabIndex());
}

namespace {

using C = TCustomTabControl;
// A macro, so that the member pointers are formed on the final class for both lists. The value
// after a name is the property's default and has to agree with what the constructor leaves, as
// TabStop does with true; otherwise an object read back could differ from the one written.
#define TAB_CONTROL_PROPS(T)                                                                                       \
  rtl::Prop<&T::Align, &T::SetAlign>("Align", alNone),                                                             \
      rtl::Prop<&T::Anchors, &T::SetAnchors>("Anchors").StoredIf<&T::IsAnchorsStored>(),                           \
      rtl::Prop<&T::Enabled, &T::SetEnabled>("Enabled", true).StoredIf<&T::IsEnabledStored>(),                      \
      rtl::Prop<&T::Font, &T::SetFont>("Font").StoredIf<&T::IsFontStored>(),                                       \
      rtl::Prop<&T::HotTrack, &T::SetHotTrack>("HotTrack", false),                                                 \
      rtl::Prop<&T::Images, &T::SetImages>("Images"),                                                               \
      rtl::Prop<&T::MultiLine, &T::SetMultiLine>("MultiLine", false),                                              \
      rtl::Prop<&T::OwnerDraw, &T::SetOwnerDraw>("OwnerDraw", false),                                              \
      rtl::Prop<&T::ParentFont, &T::SetParentFont>("ParentFont", true),                                            \
      rtl::Prop<&T::ParentShowHint, &T::SetParentShowHint>("ParentShowHint", true),                                \
      rtl::Prop<&T::RaggedRight, &T::SetRaggedRight>("RaggedRight", false),                                        \
      rtl::Prop<&T::ScrollOpposite, &T::SetScrollOpposite>("ScrollOpposite", false),                               \
      rtl::Prop<&T::ShowHint, &T::SetShowHint>("ShowHint").StoredIf<&T::IsShowHintStored>(),                       \
      rtl::Prop<&T::Style, &T::SetStyle>("Style", tsTabs),                                                         \
      rtl::Prop<&T::TabHeight, &T::SetTabHeight>("TabHeight", 0),                                                  \
      rtl::Prop<&T::TabOrder, &T::SetTabOrder>("TabOrder", -1),                                                    \
      rtl::Prop<&T::TabPosition, &T::SetTabPosition>("TabPosition", tpTop),                                        \
      rtl::Prop<&T::TabStop, &T::SetTabStop>("TabStop", true),                                                     \
      rtl::Prop<&T::TabWidth, &T::SetTabWidth>("TabWidth", 0),                                                     \
      rtl::Prop<&T::Visible, &T::SetVisible>("Visible", true).StoredIf<&T::IsVisibleStored>(),                     \
      rtl::Prop<&T::OnChange, &T::SetOnChange>("OnChange"),                                                        \
      rtl::Prop<&T::OnChanging, &T::SetOnChanging>("OnChanging"),                                                  \
      rtl::Prop<&T::OnDrawTab, &T::SetOnDrawTab>("OnDrawTab"),                                                     \
      rtl::Prop<&T::OnEnter, &T::SetOnEnter>("OnEnter"), rtl::Prop<&T::OnExit, &T::SetOnExit>("OnExit"),         \
      rtl::Prop<&T::OnGetImageIndex, &T::SetOnGetImageIndex>("OnGetImageIndex"),                                   \
      rtl::Prop<&T::OnMouseDown, &T::SetOnMouseDown>("OnMouseDown"),                                               \
      rtl::Prop<&T::OnMouseUp, &T::SetOnMouseUp>("OnMouseUp"), rtl::Prop<&T::OnResize, &T::SetOnResize>("OnResize")

using TC = TTabControl;
constexpr rtl::TPropInfo kTabControlProps[] = {
    TAB_CONTROL_PROPS(TC),
    // The index after the tabs, which it needs when read.
    rtl::Prop<&TC::Tabs, &TC::SetTabs>("Tabs"),
    rtl::Prop<&TC::TabIndex, &TC::SetTabIndex>("TabIndex", -1),
};

using PC = TPageControl;
constexpr rtl::TPropInfo kPageControlProps[] = {
    rtl::Prop<&PC::ActivePage, &PC::SetActivePage>("ActivePage"),
    TAB_CONTROL_PROPS(PC),
};
#undef TAB_CONTROL_PROPS

using S = TTabSheet;
// Visible isn't in this list: the constructor clears it and ChangeActivePage sets it. The
// ImageIndex default of -1 means no image.
constexpr rtl::TPropInfo kTabSheetProps[] = {
    // Its page control places and sizes it.
    rtl::Prop<&S::Left, &S::SetLeft>("Left").NotStored(),
    rtl::Prop<&S::Top, &S::SetTop>("Top").NotStored(),
    rtl::Prop<&S::Width, &S::SetWidth>("Width").NotStored(),
    rtl::Prop<&S::Height, &S::SetHeight>("Height").NotStored(),
    rtl::Prop<&S::Caption, &S::SetCaption>("Caption").StoredIf<&S::IsCaptionStored>(),
    rtl::Prop<&S::Enabled, &S::SetEnabled>("Enabled", true).StoredIf<&S::IsEnabledStored>(),
    rtl::Prop<&S::Font, &S::SetFont>("Font").StoredIf<&S::IsFontStored>(),
    rtl::Prop<&S::Highlighted, &S::SetHighlighted>("Highlighted", false),
    rtl::Prop<&S::ImageIndex, &S::SetImageIndex>("ImageIndex", -1),
    rtl::Prop<&S::ParentFont, &S::SetParentFont>("ParentFont", true),
    rtl::Prop<&S::ParentShowHint, &S::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&S::ShowHint, &S::SetShowHint>("ShowHint").StoredIf<&S::IsShowHintStored>(),
    rtl::Prop<&S::TabVisible, &S::SetTabVisible>("TabVisible", true),
    rtl::Prop<&S::OnEnter, &S::SetOnEnter>("OnEnter"),
    rtl::Prop<&S::OnExit, &S::SetOnExit>("OnExit"),
    rtl::Prop<&S::OnHide, &S::SetOnHide>("OnHide"),
    rtl::Prop<&S::OnShow, &S::SetOnShow>("OnShow"),
};

}  // namespace

namespace detail {
// Has to run before a form that names these classes is read. TCustomTabControl isn't registered
// here, being the common base of the two controls.
void InitializeComCtrlsTabs() {
  rtl::RegisterProperties(TTabControl::StaticClass(), kTabControlProps);
  rtl::RegisterProperties(TPageControl::StaticClass(), kPageControlProps);
  rtl::RegisterProperties(TTabSheet::StaticClass(), kTabSheetProps);
  rtl::RegisterClasses({&TTabControl::StaticClass(), &TPageControl::StaticClass(), &TTabSheet::StaticClass()});
}
}  // namespace detail

}  // namespace gui
