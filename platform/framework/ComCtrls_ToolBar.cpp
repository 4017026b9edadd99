// The tool bar and its buttons: the buttons are graphic controls laid over
// the window's own, which draws them, and custom drawing reaches the
// bar's advanced custom-draw events.
#include "platform/framework/ComCtrls.h"

#include <algorithm>
#include <initializer_list>

#include "platform/framework/ComCtrlsInternal.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

// Keeps the framework's buttons and those of a Win32 tool bar window in step. FButtons holds the
// order; after a change RecreateButtons empties the window and fills it from that list, with the
// position as command id, and UpdateButtonPositions copies the window's layout back to the
// buttons. Clicks, drop-downs and custom drawing come in through Dispatch and find their button by
// that position or by the pointer kept with the item. FUpdating holds off rebuilds while one is
// running or a click is being taken over, and FPlacing marks bounds that the bar itself sets.
RTL_IMPLEMENT_CLASS(gui::TToolButton)
RTL_IMPLEMENT_CLASS(gui::TToolBar)

namespace gui {

using namespace win;

// The array is matched to the enumeration by position, so a new style needs its name at the same
// place.
const rtl::TTypeInfo* TypeInfoOf(TToolButtonStyle) {
  static constexpr const char* kNames[] = {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TToolButtonStyle", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TEdgeBorder) {
  static constexpr const char* kNames[] = {"ebLeft", "ebTop", "ebRight", "ebBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TEdgeBorder", kNames);
  return &kInfo;
}

// The set's type is built on TEdgeBorder, whose names serve for its elements.
const rtl::TTypeInfo* TypeInfoOf(TEdgeBorders) {
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TEdgeBorder>("TEdgeBorders");
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TEdgeStyle) {
  static constexpr const char* kNames[] = {"esNone", "esRaised", "esLowered"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TEdgeStyle", kNames);
  return &kInfo;
}

// ================================================================ buttons

void TToolButton::Construct() {
  inherited::Construct();
  // SetStyle compares against this width of 23 to tell whether the button still has its first
  // size.
  SetBounds(0, 0, 23, 22);
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption};
}

// Null when the button has no parent or one that is no tool bar; callers test for it.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

// This position is also the command id of the window's button. It is -1 without a bar, and also
// while the button has a bar as parent but isn't in its list.
Integer TToolButton::Index() const {
  TToolBar* bar = ToolBar();
  if (!bar) return -1;
  auto it = std::find(bar->FButtons.begin(), bar->FButtons.end(), this);
  return it == bar->FButtons.end() ? -1 : Integer(it - bar->FButtons.begin());
}

void TToolButton::SetParent(TWinControl* AParent) {
  if (AParent != Parent()) CheckParent(AParent);
  // Read before the inherited call, because ToolBar goes by Parent and would then name the new
  // bar.
  TToolBar* old = ToolBar();
  auto* bar = dynamic_cast<TToolBar*>(AParent);
  // The button leaves the old list before its parent changes and joins the new one after. Setting
  // the same bar again does neither, so it can't enter the list twice.
  if (old && old != bar) old->RemoveButton(this);
  inherited::SetParent(AParent);
  if (bar && old != bar) bar->InsertButton(this);
}

// The bar places its buttons; a separator keeps the width it is given.
void TToolButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The old width has to be compared before the inherited call overwrites it.
  const bool resized = AWidth != Width();
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Other styles get their width from the window, so a change there needs no rebuild. FPlacing
  // keeps the bar's own placing from counting as a change, which would rebuild the buttons and
  // place them again.
  if (!FPlacing && resized && (FStyle == tbsSeparator || FStyle == tbsDivider)) Changed();
}

void TToolButton::Changed() {
  if (TToolBar* bar = ToolBar()) bar->ButtonChanged(this);
}

void TToolButton::SetDown(bool Value) {
  if (FDown == Value) return;
  // Set before the others are let up, because their Changed calls rebuild the whole bar and must
  // find this button down.
  FDown = Value;
  // A down button of a group lets the others up.
  if (Value && FGrouped && FStyle == tbsCheck)
    if (TToolBar* bar = ToolBar())
      for (TToolButton* b : bar->FButtons)
        if (b != this && b->FGrouped && b->FStyle == tbsCheck && b->FDown) {
          // The field is cleared directly, since letting a button up has no effect on the rest of
          // the group. The group here is the grouped check buttons of the whole bar, wherever they
          // stand.
          b->FDown = false;
          b->Changed();
        }
  Changed();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  FDropdownMenu = Value;
  // The menu has another owner perhaps, so it is asked to report its end; Notification then clears
  // the pointer.
  if (Value) Value->FreeNotification(this);
}

// Makes the setters for fields that RecreateButtons copies into the window's button. An equal
// value ends early and saves a rebuild of the whole bar.
#define BUTTON_SETTER(Name, Type, Field) \
  void TToolButton::Set##Name(Type Value) { \
    if (Field == Value) return;             \
    Field = Value;                          \
    Changed();                              \
  }
BUTTON_SETTER(Grouped, bool, FGrouped)
BUTTON_SETTER(ImageIndex, Integer, FImageIndex)
BUTTON_SETTER(Indeterminate, bool, FIndeterminate)
BUTTON_SETTER(Marked, bool, FMarked)
BUTTON_SETTER(Wrap, bool, FWrap)
#undef BUTTON_SETTER

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // A button still 23 wide shrinks to 8 when it becomes a separator or divider; one set to 40
  // stays at 40.
  if ((Value == tbsSeparator || Value == tbsDivider) && Width() == 23) SetWidth(8);
  Changed();
}

void TToolButton::Click() { inherited::Click(); }

void TToolButton::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  // Clearing the pointer is enough, as the window knows nothing of the menu and CNNotify looks it
  // up at each drop-down.
  if (Operation == rtl::opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

// The window draws the buttons; a button draws only its outline while
// the bar is designed.
void TToolButton::Paint() {
  if (!FComponentState.Contains(rtl::csDesigning)) return;
  TRect r = ClientRect();
  DrawFocusRect(Canvas()->Handle(), &r);
}

void TToolButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_HITTEST:
      // The mouse is the window's: it presses the buttons.
      Message.Result = FComponentState.Contains(rtl::csDesigning) ? 1 : 0;
      return;
    // Caption, enabled state and visibility are part of what the window was given for this button,
    // so they are sent again after the inherited handling.
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      inherited::Dispatch(Message);
      Changed();
      return;
    default: inherited::Dispatch(Message);
  }
}

// ================================================================ the bar

void TToolBar::Construct() {
  inherited::Construct();
  // Replaces the inherited set instead of adding to it.
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csMenuEvents,
                                csSetCaption};
  SetBounds(Left(), Top(), 150, 29);
  SetAlign(alTop);
  FImageChangeLink = rtl::Create<TChangeLink>();
  // Any of the three image lists reports its changes through this single link.
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TToolBar::ImageListChange));
  auto* canvas = rtl::Create<TControlCanvas>();
  canvas->SetControl(this);
  FCanvas = canvas;
}

void TToolBar::Destruct() {
  // A button that leaves after this finds no entry to erase, and the csDestroying test in
  // RemoveButton stops a rebuild.
  FButtons.clear();
  rtl::FreeAndNil(FCanvas);
  // The one link hears every list of the bar but names only the last it
  // joined: each list lets go of it here, or it would call the freed link.
  for (TCustomImageList* list : {FImages, FHotImages, FDisabledImages})
    if (list) list->UnRegisterChanges(FImageChangeLink);
  // Freed last of the two, once the lists have let go of it.
  rtl::FreeAndNil(FImageChangeLink);
  inherited::Destruct();
}

// Valid positions run from 0 to ButtonCount() - 1; others throw, so the caller gets no null.
TToolButton* TToolBar::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FButtons[size_t(Index)];
}

// Flat, List, Wrapable and Transparent act as styles that are read here, so their setters make the
// window again.
void TToolBar::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, TOOLBARCLASSNAMEA);
  // The framework aligns the bar; the window only lays its buttons out.
  Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | WS_CLIPCHILDREN;
  if (FFlat) Params.Style |= TBSTYLE_FLAT;
  if (FList) Params.Style |= TBSTYLE_LIST;
  if (FWrapable) Params.Style |= TBSTYLE_WRAPABLE;
  if (FTransparent) Params.Style |= TBSTYLE_TRANSPARENT;
  // Without these class styles a resize doesn't repaint the whole bar.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TToolBar::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  const HWND h = Handle();
  // The window learns its version of the button structure from this size, so it must come before
  // the first button is added.
  SendMessageA(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Gives drop-down buttons a separate arrow. A click on the arrow sends TBN_DROPDOWN, one on the
  // rest of the button a plain command.
  SendMessageA(h, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  SendMessageA(h, TB_SETINDENT, WPARAM(FIndent), 0);
  // Images and sizes go in before the buttons, which are then laid out with them.
  UpdateImages();
  RecreateButtons();
}

void TToolBar::UpdateImages() {
  if (!HandleAllocated()) return;
  const HWND h = Handle();
  // A slot without a list sends null, which takes the former list away from the window.
  SendMessageA(h, TB_SETIMAGELIST, 0, LPARAM(FImages ? FImages->Handle() : nullptr));
  SendMessageA(h, TB_SETHOTIMAGELIST, 0, LPARAM(FHotImages ? FHotImages->Handle() : nullptr));
  SendMessageA(h, TB_SETDISABLEDIMAGELIST, 0, LPARAM(FDisabledImages ? FDisabledImages->Handle() : nullptr));
  // Only the normal images decide the bitmap size; the hot and disabled lists have no say in it.
  if (FImages) SendMessageA(h, TB_SETBITMAPSIZE, 0, MAKELPARAM(WORD(FImages->Width()), WORD(FImages->Height())));
  SendMessageA(h, TB_SETBUTTONSIZE, 0, MAKELPARAM(WORD(FButtonWidth), WORD(FButtonHeight)));
}


// The window's buttons made again from the framework's.
void TToolBar::RecreateButtons() {
  // A call that comes while FUpdating is set is dropped, not kept for later. Code that sets the
  // flag must rebuild afterwards if the window needs it, as CNCommand does.
  if (!HandleAllocated() || FUpdating) return;
  FUpdating = true;
  const HWND h = Handle();
  while (SendMessageA(h, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageA(h, TB_DELETEBUTTON, 0, 0);
  std::vector<std::string> captions;
  // Room for the captions is taken at once, so they don't move as the vector fills and the
  // pointers handed to the window hold until the method ends.
  captions.reserve(FButtons.size());
  for (size_t i = 0; i < FButtons.size(); ++i) {
    TToolButton* b = FButtons[i];
    captions.push_back(b->Caption());
    TBBUTTON t;
    // The position serves as command id; CNCommand and the drop-down handling use it directly as
    // an index into FButtons. A change of order therefore needs a rebuild.
    t.idCommand = int(i);
    // DoCustomDraw gets this pointer back with the item and looks it up in FButtons before use.
    t.dwData = DWORD_PTR(b);
    // The -1 stands for no text, either because captions are off or because this one is empty.
    t.iString = FShowCaptions && !captions.back().empty() ? INT_PTR(captions.back().c_str()) : -1;
    const bool sep = b->FStyle == tbsSeparator || b->FStyle == tbsDivider;
    // For a separator the window reads this field as a width in pixels, not as an image number:
    // one 8 wide sends 8.
    t.iBitmap = sep ? b->Width() : b->FImageIndex;
    // Separators and dividers look the same to the window. The group bit is set for check buttons
    // alone, and it makes the window let the others of the group up on a click.
    t.fsStyle = sep ? BTNS_SEP : b->FStyle == tbsCheck ? BYTE(BTNS_CHECK | (b->FGrouped ? BTNS_GROUP : 0))
                                : b->FStyle == tbsDropDown ? BTNS_DROPDOWN
                                                           : BTNS_BUTTON;
    // The down state has two forms: a check button that is down stays checked, while another style
    // is shown pressed.
    t.fsState = BYTE((b->Enabled() ? TBSTATE_ENABLED : 0) | (b->Visible() ? 0 : TBSTATE_HIDDEN) |
                     (b->FWrap ? TBSTATE_WRAP : 0) | (b->FIndeterminate ? TBSTATE_INDETERMINATE : 0) |
                     (b->FMarked ? TBSTATE_MARKED : 0) |
                     (b->FDown ? (b->FStyle == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED) : 0));
    SendMessageA(h, TB_ADDBUTTONSA, 1, LPARAM(&t));
  }
  // The flag falls before the positions are read; FPlacing then guards the buttons' new bounds.
  FUpdating = false;
  UpdateButtonPositions();
  InvalidateRect(h, nullptr, TRUE);
}

// Copies the window's layout to the framework's buttons, so that their bounds match what is drawn.
void TToolBar::UpdateButtonPositions() {
  if (!HandleAllocated()) return;
  for (size_t i = 0; i < FButtons.size(); ++i) {
    RECT r{};
    // The window gives no rectangle for a hidden button, which then keeps its last bounds.
    if (!SendMessageA(Handle(), TB_GETITEMRECT, i, LPARAM(&r))) continue;
    TToolButton* b = FButtons[i];
    // Tells SetBounds that the bar is placing the button; a separator whose width changed would
    // otherwise start a rebuild from within this loop.
    b->FPlacing = true;
    b->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    b->FPlacing = false;
  }
}

// A new button goes to the end, whatever its Left says.
void TToolBar::InsertButton(TToolButton* Button) {
  FButtons.push_back(Button);
  RecreateButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
  // The entry goes even while the bar is being destroyed, so no pointer to the button stays
  // behind; only the rebuild is skipped then.
  FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
  if (!FComponentState.Contains(rtl::csDestroying)) RecreateButtons();
}

// One button's change rebuilds the whole bar, so the parameter isn't needed.
void TToolBar::ButtonChanged(TToolButton*) { RecreateButtons(); }

// The window lays the buttons out; the bar only follows it.
void TToolBar::AlignControls(TControl*, TRect&) { UpdateButtonPositions(); }

void TToolBar::GetChildren(const rtl::TGetChildProc& Proc, TComponent* Root) {
  // The buttons come first and in list order, which is the order they join the bar in when read
  // back. The second loop adds other children and passes over the buttons, so none is reported
  // twice.
  for (TToolButton* b : FButtons)
    if (b->Owner() == Root) Proc(b);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!dynamic_cast<TToolButton*>(c) && c->Owner() == Root) Proc(c);
  }
}

// The last parameter is an expression to run after the field is set. It stands in parentheses so
// that its commas don't split the macro's arguments, and void() fills the empty branch because
// both sides of ?: need the same type.
#define BAR_SETTER(Name, Type, Field, Then) \
  void TToolBar::Set##Name(Type Value) {    \
    if (Field == Value) return;             \
    Field = Value;                          \
    Then;                                   \
  }
// The first four act on the window as it stands. The others are styles or edge settings, which
// count when the window is made or its frame is measured, so they make it again; without a window
// the field alone is set.
BAR_SETTER(ButtonHeight, Integer, FButtonHeight, (UpdateImages(), RecreateButtons()))
BAR_SETTER(ButtonWidth, Integer, FButtonWidth, (UpdateImages(), RecreateButtons()))
BAR_SETTER(Indent, Integer, FIndent, (HandleAllocated() ? (void)SendMessageA(Handle(), TB_SETINDENT, WPARAM(Value), 0) : void(), UpdateButtonPositions()))
BAR_SETTER(ShowCaptions, bool, FShowCaptions, RecreateButtons())
BAR_SETTER(Flat, bool, FFlat, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(List, bool, FList, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(Transparent, bool, FTransparent, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(Wrapable, bool, FWrapable, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(EdgeBorders, TEdgeBorders, FEdgeBorders, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(EdgeInner, TEdgeStyle, FEdgeInner, (HandleAllocated() ? RecreateWnd() : void()))
BAR_SETTER(EdgeOuter, TEdgeStyle, FEdgeOuter, (HandleAllocated() ? RecreateWnd() : void()))
#undef BAR_SETTER

void TToolBar::SetOnAdvancedCustomDraw(const TTBAdvancedCustomDrawEvent& Value) {
  // The bar is repainted because the presence of a handler decides in DoCustomDraw whether the
  // window's stages are passed on.
  FOnAdvancedCustomDraw = Value;
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TToolBar::SetOnAdvancedCustomDrawButton(const TTBAdvancedCustomDrawBtnEvent& Value) {
  // With this handler set, the next paint also asks the window for the stages of the single
  // buttons.
  FOnAdvancedCustomDrawButton = Value;
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

namespace {

// Others: the bar's other slots; a list one of them still holds keeps
// telling the link of its changes.
void SetImageList(TCustomImageList*& Slot, TCustomImageList* Value, TChangeLink* Link, TComponent* Self,
                  std::initializer_list<TCustomImageList*> Others) {
  // One link may stand for several slots. If Images and HotImages hold the same list, clearing
  // HotImages finds it among the others and leaves the link registered, so Images still hears of
  // changes.
  if (Slot && std::find(Others.begin(), Others.end(), Slot) == Others.end()) Slot->UnRegisterChanges(Link);
  Slot = Value;
  if (Value) {
    Value->RegisterChanges(Link);
    Value->FreeNotification(Self);
  }
}

}  // namespace

void TToolBar::SetImages(TCustomImageList* Value) {
  SetImageList(FImages, Value, FImageChangeLink, this, {FHotImages, FDisabledImages});
  // Setting a slot has the same effect as a change inside a list, so the same handler is called
  // directly.
  ImageListChange(this);
}

void TToolBar::SetHotImages(TCustomImageList* Value) {
  SetImageList(FHotImages, Value, FImageChangeLink, this, {FImages, FDisabledImages});
  ImageListChange(this);
}

void TToolBar::SetDisabledImages(TCustomImageList* Value) {
  SetImageList(FDisabledImages, Value, FImageChangeLink, this, {FImages, FHotImages});
  ImageListChange(this);
}

// Image sizes first, then the buttons, as in CreateWnd.
void TToolBar::ImageListChange(TObject*) {
  UpdateImages();
  RecreateButtons();
}

void TToolBar::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // Three separate tests, because one list can fill several slots. The first setter then finds the
  // list still held by another slot and keeps the link; the one that clears the last slot takes it
  // off.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FHotImages) SetHotImages(nullptr);
  if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
}

bool TToolBar::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
  // The window draws as usual unless the handler clears this flag.
  bool defaultDraw = true;
  if (FOnAdvancedCustomDraw) FOnAdvancedCustomDraw(this, ARect, Stage, defaultDraw);
  return defaultDraw;
}

// Flags goes back to DoCustomDraw, which passes it on to the window when the default drawing is
// kept.
bool TToolBar::CustomDrawButton(TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                                TTBCustomDrawFlags& Flags) {
  bool defaultDraw = true;
  if (FOnAdvancedCustomDrawButton) FOnAdvancedCustomDrawButton(this, Button, State, Stage, Flags, defaultDraw);
  return defaultDraw;
}

namespace {

TCustomDrawStage StageOf(DWORD stage) {
  // Masking off the item bit lets the bar's and the buttons' stages share one table:
  // CDDS_ITEMPREPAINT becomes CDDS_PREPAINT and falls to the default.
  switch (stage & ~CDDS_ITEM) {
    case CDDS_POSTPAINT: return cdPostPaint;
    case CDDS_PREERASE: return cdPreErase;
    case CDDS_POSTERASE: return cdPostErase;
    default: return cdPrePaint;
  }
}

TCustomDrawState StateOf(UINT s) {
  TCustomDrawState out;
  // The position in this array is cast to TCustomDrawStateItem, so the order must match that
  // enumeration. CDIS_SELECTED together with CDIS_HOT includes items 0 and 6.
  const UINT bits[] = {CDIS_SELECTED, CDIS_GRAYED, CDIS_DISABLED, CDIS_CHECKED, CDIS_FOCUS,
                       CDIS_DEFAULT,  CDIS_HOT,    CDIS_MARKED,   CDIS_INDETERMINATE};
  for (int i = 0; i < 9; ++i)
    if (s & bits[i]) out.Include(TCustomDrawStateItem(i));
  return out;
}

// An empty set gives 0, which is CDRF_DODEFAULT, so a handler that sets no flag leaves the drawing
// as it was.
LRESULT FlagsOf(TTBCustomDrawFlags f) {
  LRESULT r = 0;
  if (f.Contains(tbNoEdges)) r |= TBCDRF_NOEDGES;
  if (f.Contains(tbHiliteHotTrack)) r |= TBCDRF_HILITEHOTTRACK;
  if (f.Contains(tbNoOffset)) r |= TBCDRF_NOOFFSET;
  if (f.Contains(tbNoMark)) r |= TBCDRF_NOMARK;
  if (f.Contains(tbNoEtchedEffect)) r |= TBCDRF_NOETCHEDEFFECT;
  return r;
}

}  // namespace

// The window's custom-draw stages, as the bar's events: the bar's
// handler draws on the canvas, which holds the DC of the drawing meanwhile.
LRESULT TToolBar::DoCustomDraw(void* Record) {
  auto* cd = static_cast<NMTBCUSTOMDRAW*>(Record);
  // Without the item bit the stage concerns the whole bar.
  const bool bar = !(cd->nmcd.dwDrawStage & CDDS_ITEM);
  // The bar's stages go on even if just the button event has a handler, because the answer to the
  // bar's pre-paint is what asks the window for the buttons' stages.
  if (bar ? !FOnAdvancedCustomDraw && !FOnAdvancedCustomDrawButton : !FOnAdvancedCustomDrawButton) return CDRF_DODEFAULT;
  FCanvas->SetHandle(cd->nmcd.hdc);
  LRESULT result = CDRF_DODEFAULT;
  const rtl::TObjectWatch alive(this);  // the handlers may free the bar
  if (bar) {
    const bool defaultDraw = CustomDraw(cd->nmcd.rc, StageOf(cd->nmcd.dwDrawStage));
    // The bar is gone and its canvas with it, so the method leaves without resetting the handle.
    if (!alive.Alive()) return CDRF_SKIPDEFAULT;
    // Refusing the default drawing at pre-paint also means that the buttons' stages aren't asked
    // for.
    if (!defaultDraw) result = CDRF_SKIPDEFAULT;
    else if (cd->nmcd.dwDrawStage == CDDS_PREPAINT && FOnAdvancedCustomDrawButton) result = CDRF_NOTIFYITEMDRAW;
  } else {
    // The item's data names the button; only one of this bar's is taken.
    auto* named = reinterpret_cast<TToolButton*>(cd->nmcd.lItemlParam);
    // The pointer is compared with the list before it is used. An unknown one becomes null, and
    // the handler gets null as its button.
    TToolButton* button = std::find(FButtons.begin(), FButtons.end(), named) != FButtons.end() ? named : nullptr;
    TTBCustomDrawFlags flags;
    const bool defaultDraw = CustomDrawButton(button, StateOf(cd->nmcd.uItemState), StageOf(cd->nmcd.dwDrawStage), flags);
    if (!alive.Alive()) return CDRF_SKIPDEFAULT;
    result = defaultDraw ? FlagsOf(flags) : CDRF_SKIPDEFAULT;
  }
  // The DC belongs to this one notification, so the canvas must not keep it.
  FCanvas->SetHandle(nullptr);
  return result;
}

void TToolBar::CNNotify(TMessage& Message) {
  const auto* nm = reinterpret_cast<const NMHDR*>(Message.LParam);
  if (!nm) return;
  if (nm->code == NM_CUSTOMDRAW) {
    Message.Result = DoCustomDraw(reinterpret_cast<void*>(Message.LParam));
    return;
  }
  if (nm->code == TBN_DROPDOWN) {
    const auto* tb = reinterpret_cast<const NMTOOLBARA*>(Message.LParam);
    // The notification names the item by command id, which is the position in FButtons.
    TToolButton* b = tb->iItem >= 0 && tb->iItem < ButtonCount() ? FButtons[size_t(tb->iItem)] : nullptr;
    if (!b || !b->DropdownMenu()) {
      // Without a menu the window is told to treat the click as an ordinary press of the button.
      Message.Result = TBDDRET_TREATPRESSED;
      return;
    }
    // The menu drops below the button; the bar hears when it closed.
    const TPoint at = ClientToScreen(TPoint{tb->rcButton.left, tb->rcButton.bottom});
    const rtl::TObjectWatch alive(this);  // the menu's choice may free the bar
    b->DropdownMenu()->Popup(at.x, at.y);
    // Posted, not sent, so it is handled after this notification has returned to the window.
    if (alive.Alive() && HandleAllocated()) PostMessageA(Handle(), CN_DROPDOWNCLOSED, 0, 0);
    Message.Result = TBDDRET_DEFAULT;
  }
}

// A click that came up on a button: a check button takes the window's
// state, then the button's click runs.
void TToolBar::CNCommand(TMessage& Message) {
  // The low word is the command id, which RecreateButtons set to the button's position.
  const Integer i = LOWORD(Message.WParam);
  if (i < 0 || i >= ButtonCount()) return;
  TToolButton* b = FButtons[size_t(i)];
  if (b->FStyle == tbsCheck) {
    // The window has already toggled the button by itself; its state is read and taken over, not
    // set.
    const bool down = SendMessageA(Handle(), TB_ISBUTTONCHECKED, WPARAM(i), 0) != 0;
    if (down != b->FDown) {
      // The window shows the new state already, so the rebuilds that SetDown asks for are held off
      // while the fields are brought up to date.
      FUpdating = true;
      b->SetDown(down);
      FUpdating = false;
      // SetDown may have let other buttons of the group up while rebuilds were held off, so one is
      // made now for the whole group.
      if (down && b->FGrouped) RecreateButtons();
    }
  }
  // Comes last because OnClick may free the button or the bar; nothing is read after it.
  b->Click();
}

// The edges the bar's EdgeBorders ask for take a pixel each from its sides.
void TToolBar::WMNCCalcSize(TMessage& Message) {
  // The inherited handling works out the client rectangle first; the edges are then taken from its
  // result.
  inherited::Dispatch(Message);
  // A width of 0 to 2 pixels. With a raised inner and a lowered outer edge it is 2, and if
  // EdgeBorders holds ebTop alone, the top moves down by 2 and the other sides stay.
  const Integer edge = (FEdgeInner != esNone ? 1 : 0) + (FEdgeOuter != esNone ? 1 : 0);
  // The message has two forms: with a nonzero WParam the rectangle is the first in
  // NCCALCSIZE_PARAMS, otherwise LParam points to it directly.
  RECT* r = !Message.LParam ? nullptr
            : Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(Message.LParam);
  if (!r || !edge) return;
  if (FEdgeBorders.Contains(ebLeft)) r->left += edge;
  if (FEdgeBorders.Contains(ebTop)) r->top += edge;
  if (FEdgeBorders.Contains(ebRight)) r->right -= edge;
  if (FEdgeBorders.Contains(ebBottom)) r->bottom -= edge;
}

void TToolBar::WMNCPaint(TMessage& Message) {
  inherited::Dispatch(Message);
  if (!HandleAllocated() || FEdgeBorders.Empty()) return;
  // This DC covers the whole window, frame included, since the edges lie outside the client area.
  // It is released at the end.
  HDC dc = GetWindowDC(Handle());
  RECT r;
  GetWindowRect(Handle(), &r);
  // The window DC starts at the window's own corner, so screen coordinates are shifted: (100, 50,
  // 250, 79) becomes (0, 0, 150, 29).
  OffsetRect(&r, -r.left, -r.top);
  UINT sides = 0;
  if (FEdgeBorders.Contains(ebLeft)) sides |= BF_LEFT;
  if (FEdgeBorders.Contains(ebTop)) sides |= BF_TOP;
  if (FEdgeBorders.Contains(ebRight)) sides |= BF_RIGHT;
  if (FEdgeBorders.Contains(ebBottom)) sides |= BF_BOTTOM;
  // The style esNone adds no bits, so inner and outer edges can be left out independently,
  // matching the pixels that WMNCCalcSize reserved.
  const UINT outer = FEdgeOuter == esRaised ? BDR_RAISEDOUTER : FEdgeOuter == esLowered ? BDR_SUNKENOUTER : 0;
  const UINT inner = FEdgeInner == esRaised ? BDR_RAISEDINNER : FEdgeInner == esLowered ? BDR_SUNKENINNER : 0;
  DrawEdge(dc, &r, outer | inner, sides);
  ReleaseDC(Handle(), dc);
}

void TToolBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case CN_COMMAND: CNCommand(Message); return;
    case WM_NCCALCSIZE: WMNCCalcSize(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    // The message posted after a drop-down menu closes ends here with a result of 0.
    case CN_DROPDOWNCLOSED: Message.Result = 0; return;
    // At a new width a wrapping bar may break its rows elsewhere. The inherited handling lets the
    // window lay them out first, and the buttons follow.
    case WM_SIZE:
      inherited::Dispatch(Message);
      UpdateButtonPositions();
      return;
    default: inherited::Dispatch(Message);
  }
}

namespace {

using TB = TToolButton;
// Height is read but not stored, and Left and Top aren't in the list, because
// UpdateButtonPositions sets them from the window. Width is stored on a condition, as separators
// keep their own.
constexpr rtl::TPropInfo kButtonProps[] = {
    rtl::Prop<&TB::Width, &TB::SetWidth>("Width").StoredIf<&TB::IsWidthStored>(),
    rtl::Prop<&TB::Height, &TB::SetHeight>("Height").NotStored(),
    rtl::Prop<&TB::AllowAllUp, &TB::SetAllowAllUp>("AllowAllUp", false),
    rtl::Prop<&TB::Caption, &TB::SetCaption>("Caption").StoredIf<&TB::IsCaptionStored>(),
    rtl::Prop<&TB::Down, &TB::SetDown>("Down", false),
    rtl::Prop<&TB::DropdownMenu, &TB::SetDropdownMenu>("DropdownMenu"),
    rtl::Prop<&TB::Enabled, &TB::SetEnabled>("Enabled", true).StoredIf<&TB::IsEnabledStored>(),
    rtl::Prop<&TB::Grouped, &TB::SetGrouped>("Grouped", false),
    rtl::Prop<&TB::Hint, &TB::SetHint>("Hint").StoredIf<&TB::IsHintStored>(),
    rtl::Prop<&TB::ImageIndex, &TB::SetImageIndex>("ImageIndex", -1),
    rtl::Prop<&TB::Indeterminate, &TB::SetIndeterminate>("Indeterminate", false),
    rtl::Prop<&TB::Marked, &TB::SetMarked>("Marked", false),
    rtl::Prop<&TB::Style, &TB::SetStyle>("Style", tbsButton),
    rtl::Prop<&TB::Visible, &TB::SetVisible>("Visible", true).StoredIf<&TB::IsVisibleStored>(),
    rtl::Prop<&TB::Wrap, &TB::SetWrap>("Wrap", false),
    rtl::Prop<&TB::OnClick, &TB::SetOnClick>("OnClick").StoredIf<&TB::IsOnClickStored>(),
};

using B = TToolBar;
// The defaults must agree with what a new bar holds, as alTop does with the constructor. The three
// image properties share one setter path, so they may be read in whatever order the form gives.
constexpr rtl::TPropInfo kBarProps[] = {
    rtl::Prop<&B::Align, &B::SetAlign>("Align", alTop),
    rtl::Prop<&B::ButtonHeight, &B::SetButtonHeight>("ButtonHeight", 22),
    rtl::Prop<&B::ButtonWidth, &B::SetButtonWidth>("ButtonWidth", 23),
    rtl::Prop<&B::Caption, &B::SetCaption>("Caption").StoredIf<&B::IsCaptionStored>(),
    rtl::Prop<&B::Color, &B::SetColor>("Color", clBtnFace).WithType(&TColorType).StoredIf<&B::IsColorStored>(),
    rtl::Prop<&B::DisabledImages, &B::SetDisabledImages>("DisabledImages"),
    rtl::Prop<&B::EdgeBorders, &B::SetEdgeBorders>("EdgeBorders", TEdgeBorders{ebTop}),
    rtl::Prop<&B::EdgeInner, &B::SetEdgeInner>("EdgeInner", esRaised),
    rtl::Prop<&B::EdgeOuter, &B::SetEdgeOuter>("EdgeOuter", esLowered),
    rtl::Prop<&B::Enabled, &B::SetEnabled>("Enabled", true).StoredIf<&B::IsEnabledStored>(),
    rtl::Prop<&B::Flat, &B::SetFlat>("Flat", false),
    rtl::Prop<&B::Font, &B::SetFont>("Font").StoredIf<&B::IsFontStored>(),
    rtl::Prop<&B::HotImages, &B::SetHotImages>("HotImages"),
    rtl::Prop<&B::Images, &B::SetImages>("Images"),
    rtl::Prop<&B::Indent, &B::SetIndent>("Indent", 0),
    rtl::Prop<&B::List, &B::SetList>("List", false),
    rtl::Prop<&B::ParentColor, &B::SetParentColor>("ParentColor", true),
    rtl::Prop<&B::ParentFont, &B::SetParentFont>("ParentFont", true),
    rtl::Prop<&B::ParentShowHint, &B::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&B::ShowCaptions, &B::SetShowCaptions>("ShowCaptions", false),
    rtl::Prop<&B::ShowHint, &B::SetShowHint>("ShowHint").StoredIf<&B::IsShowHintStored>(),
    rtl::Prop<&B::TabOrder, &B::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&B::Transparent, &B::SetTransparent>("Transparent", false),
    rtl::Prop<&B::Visible, &B::SetVisible>("Visible", true).StoredIf<&B::IsVisibleStored>(),
    rtl::Prop<&B::Wrapable, &B::SetWrapable>("Wrapable", true),
    rtl::Prop<&B::OnAdvancedCustomDraw, &B::SetOnAdvancedCustomDraw>("OnAdvancedCustomDraw"),
    rtl::Prop<&B::OnAdvancedCustomDrawButton, &B::SetOnAdvancedCustomDrawButton>("OnAdvancedCustomDrawButton"),
    rtl::Prop<&B::OnClick, &B::SetOnClick>("OnClick").StoredIf<&B::IsOnClickStored>(),
    rtl::Prop<&B::OnResize, &B::SetOnResize>("OnResize"),
};

}  // namespace

namespace detail {
// Has to run before a form with a tool bar is read, since the classes are looked up by name and
// their properties come from these tables.
void InitializeComCtrlsToolBar() {
  rtl::RegisterProperties(TToolButton::StaticClass(), kButtonProps);
  rtl::RegisterProperties(TToolBar::StaticClass(), kBarProps);
  rtl::RegisterClasses({&TToolBar::StaticClass(), &TToolButton::StaticClass()});
}
}  // namespace detail

}  // namespace gui
