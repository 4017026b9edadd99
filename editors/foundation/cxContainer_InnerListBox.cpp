// The inner list box: the native list box inside a container or popup,
// with the suite's scroll bars over its native ones, its input handed to
// the container, and an incremental search with a delay.
#include <algorithm>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxEndSteps.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace editors {

// Runs a native list box whose scroll bars are covered by the suite's own bars and whose keyboard,
// mouse and drag events are also given to a container, if one is set. After messages that can
// scroll the list or change its contents or size, UpdateScrollBars reads the native bars and
// places the substitutes over them; moving a substitute goes back through the scroll handlers to
// the native window procedure. Two flags and a lock count keep that cycle from running while it is
// already placing bars or while redraw is off. Typed characters that the container leaves
// unhandled build up a search text that selects the first matching item.
RTL_IMPLEMENT_CLASS(editors::TcxCustomInnerListBox)

namespace {

constexpr char kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
// The native bar is neither invisible nor off screen.
constexpr win::DWORD kBarHiddenStates = win::STATE_SYSTEM_INVISIBLE | win::STATE_SYSTEM_OFFSCREEN;

}  // namespace

// The list's own interface is tried first; the base is asked only for what that lookup does not
// supply.
rtl::HRESULT TcxCustomInnerListBox::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxContainerInnerControl>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxCustomInnerListBox::Construct() {
  inherited::Construct();
  FAutoCompleteDelay = 500;
  FCanvas = rtl::Create<TcxCanvas>(Canvas());
  // Both bars start hidden and without a parent; PlaceScrollBar gives them one once the matching
  // native bar is showing. The free notification lets Notification clear the field if a bar goes
  // before the list does.
  for (gui::TScrollBarKind kind : {gui::sbHorizontal, gui::sbVertical}) {
    auto* bar = rtl::Create<TcxScrollBar>(this);
    bar->FreeNotification(this);
    bar->SetKind(kind);
    bar->SetOnScroll(kind == gui::sbHorizontal
                         ? gui::TScrollEvent(this, &TcxCustomInnerListBox::HScrollHandler)
                         : gui::TScrollEvent(this, &TcxCustomInnerListBox::VScrollHandler));
    bar->SetSmallChange(1);
    bar->SetVisible(false);
    (kind == gui::sbHorizontal ? FHScrollBar : FVScrollBar) = bar;
  }
  FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomInnerListBox::LookAndFeelChanged);
  // With the list's look and feel as master, the bars follow its settings and need none of their
  // own.
  FHScrollBar->LookAndFeel()->SetMaster(FLookAndFeel);
  FVScrollBar->LookAndFeel()->SetMaster(FLookAndFeel);
  SetBorderStyle(gui::bsNone);
  SetControlStyle((ControlStyle() - gui::TControlStyle{gui::csOpaque}) + gui::TControlStyle{gui::csDoubleClicks});
  SetParentColor(false);
  SetParentFont(true);
}

// A bar placed in the container stays with its component owner.
void TcxCustomInnerListBox::Destruct() {
  // What it frees may raise (a look and feel's listeners): the rest of the
  // end runs all the same.
  TcxEndSteps end;
  ClearObjectLinks(this);
  // A bar without a parent was never placed, so it is freed here. Each step captures the bar by
  // value, so clearing the fields afterwards does not affect it.
  for (TcxScrollBar* bar : {FHScrollBar, FVScrollBar})
    if (bar && !bar->Parent()) end([bar] { bar->Free(); });
  FHScrollBar = FVScrollBar = nullptr;
  end([this] { rtl::FreeAndNil(FLookAndFeel); });
  // The wrapper was built on the base's canvas, so it goes before the base is torn down.
  end([this] { rtl::FreeAndNil(FCanvas); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

bool TcxCustomInnerListBox::IsDestroyingNow() const { return ComponentState().Contains(rtl::csDestroying); }

void TcxCustomInnerListBox::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // The other methods test these fields for null before use, so clearing them here is what keeps a
  // removed bar or container from being reached later.
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
  if (AComponent == FContainer) FContainer = nullptr;
}

// A container other than the list's owner may go first: it tells the list.
void TcxCustomInnerListBox::SetContainer(TcxContainer* Value) { ReplaceFreeNotified(this, FContainer, Value); }

void TcxCustomInnerListBox::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
  if (HandleAllocated()) Invalidate();
}

// ----------------------------------------------------------------- messages

void TcxCustomInnerListBox::DefaultHandler(win::TMessage& Message) {
  // The container sees the message first, and the native handling runs only if it declines.
  // Dispatch calls this method directly for WM_GETDLGCODE and WM_SETREDRAW, so those two pass
  // through here as well.
  if (FContainer && FContainer->InnerControlDefaultHandler(Message)) return;
  inherited::DefaultHandler(Message);
}

void TcxCustomInnerListBox::WndProc(win::TMessage& Message) {
  // A key message the container takes ends here. Nothing of the list is touched after that return,
  // so the watch below need only cover the base's handling.
  if (FContainer && FContainer->ForwardKeyMessage(Message)) return;
  // The base's handlers (OnResize for a move, say) may free this control.
  const rtl::TObjectWatch alive(this);
  inherited::WndProc(Message);
  if (!alive.Alive()) return;
  switch (Message.Msg) {
    // Turning redraw off changes nothing visible, so only turning it back on joins the messages
    // below. They can all alter the native range, position or bar visibility, and the bars are
    // refreshed after the base has handled them, when the native state is already the new one.
    case win::WM_SETREDRAW:
      if (Message.WParam == 0) break;
      [[fallthrough]];
    case win::WM_WINDOWPOSCHANGED:
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
    case win::LB_ADDSTRING:
    case win::LB_INSERTSTRING:
    case win::LB_DELETESTRING:
    case win::LB_RESETCONTENT:
    case win::LB_SETCURSEL:
    case win::LB_SETHORIZONTALEXTENT:
    case win::LB_SETTOPINDEX:
    case win::LB_SETCARETINDEX:
    case win::WM_MOUSEWHEEL:
    case win::CM_WININICHANGE:
      UpdateScrollBars();
      break;
    default:
      break;
  }
}

void TcxCustomInnerListBox::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_GETDLGCODE:
      DefaultHandler(Message);
      if (FContainer) {
        // The list asks for characters so that the container gets them, and for Tab unless Ctrl is
        // down; GetKeyState is negative while a key is held. Ctrl+Tab therefore stays with the
        // dialog's own navigation.
        Message.Result |= win::DLGC_WANTCHARS;
        if (!(win::GetKeyState(win::VK_CONTROL) < 0)) Message.Result |= win::DLGC_WANTTAB;
      }
      return;
    case win::WM_KILLFOCUS:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (FContainer && !FContainer->IsDestroying()) FContainer->FocusChanged();
      return;
    case win::WM_SETFOCUS:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // WParam holds the window that lost the focus. If that was the container's own window, the
      // focus has only moved inward and the container is not told of a change.
      if (FContainer && !FContainer->IsDestroying() && !IsDestroyingNow() &&
          (!FContainer->HandleAllocated() || win::HWND(Message.WParam) != FContainer->Handle()))
        FContainer->FocusChanged();
      return;
    case win::WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case win::WM_NCCALCSIZE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // Placing the bars can itself make the window recalculate its frame. The flag set by
      // UpdateScrollBars stops such a nested message from starting another pass.
      if (!FScrollBarsCalculating) UpdateScrollBars();
      return;
    case win::WM_NCPAINT: WMNCPaint(Message); return;
    case win::WM_SETREDRAW:
      DefaultHandler(Message);
      // The flag mirrors the native redraw state and has to be updated before the call below,
      // because UpdateScrollBars returns at once while it is set.
      FRedrawLocked = Message.WParam == 0;
      if (!IsDestroyingNow() && Message.WParam != 0) UpdateScrollBars();
      return;
    case win::WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); return;
    case win::CM_MOUSELEAVE: {
      // OnMouseLeave may free the list and its container.
      const rtl::TObjectWatch list(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (list.Alive() && FContainer) FContainer->ShortRefreshContainer(true);
      return;
    }
    case win::CN_DRAWITEM: CNDrawItem(Message); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

void TcxCustomInnerListBox::DestroyWindowHandle() {
  // The redraw state belongs to the window being destroyed. A new window starts with redraw on, so
  // a flag left set would keep its bars from being updated.
  FRedrawLocked = false;
  inherited::DestroyWindowHandle();
}

gui::TPopupMenu* TcxCustomInnerListBox::GetPopupMenu() {
  // With a container set, its answer is final: if it has no menu, the list's own is not used
  // instead.
  return FContainer ? FContainer->GetPopupMenu() : inherited::GetPopupMenu();
}

// ------------------------------------------------------------------- input

// The container's handlers and the user's events they fire may free the
// container and this list box with it: nothing of either is touched after
// they are gone.

void TcxCustomInnerListBox::Click() {
  const rtl::TObjectWatch list(this);
  inherited::Click();
  if (!list.Alive()) return;
  // A click can scroll the list to bring an item fully into view, so the vertical bar is set to
  // the current top item. The list is checked again afterwards, since the bar's change may run
  // handlers too.
  if (FVScrollBar) FVScrollBar->SetPosition(TopIndex());
  if (list.Alive() && FContainer) FContainer->Click();
}

void TcxCustomInnerListBox::DblClick() {
  const rtl::TObjectWatch list(this);
  inherited::DblClick();
  if (list.Alive() && FContainer) FContainer->DblClick();
}

void TcxCustomInnerListBox::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch list(this);
  // Key is passed by reference, and a container that has dealt with it sets it to 0, which keeps
  // it from the list's own handling. KeyUp and KeyPress follow the same rule.
  if (FContainer) FContainer->KeyDown(Key, Shift);
  if (list.Alive() && Key != 0) inherited::KeyDown(Key, Shift);
}

void TcxCustomInnerListBox::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  // The release of Tab is blanked before anyone sees it, so the container's KeyUp is still called,
  // but with 0.
  if (Key == win::VK_TAB) Key = 0;
  const rtl::TObjectWatch list(this);
  if (FContainer) FContainer->KeyUp(Key, Shift);
  if (list.Alive() && Key != 0) inherited::KeyUp(Key, Shift);
}

// The framework's own handling (OnKeyPress) comes after the container's;
// the search replaces any other.
void TcxCustomInnerListBox::KeyPress(char& Key) {
  // Tab stops here for everyone. Enter goes one step further: the container receives it, then it
  // is cleared, so neither OnKeyPress nor the search sees it.
  if (Key == kTab) Key = 0;
  const rtl::TObjectWatch list(this);
  if (Key != 0 && FContainer) FContainer->KeyPress(Key);
  if (Key == kEnter) Key = 0;
  if (Key == 0 || !list.Alive()) return;
  inherited::KeyPress(Key);
  if (list.Alive() && Key != 0) AutoCompleteKey(Key);
}

void TcxCustomInnerListBox::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                                      rtl::Integer Y) {
  const rtl::TObjectWatch list(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!list.Alive() || !FContainer) return;
  // The pointer is kept in a local because the handlers may change FContainer, and the flag must
  // be cleared on the same container that had it set. It is up only for the length of the
  // container's MouseDown, also when that raises.
  TcxContainer* container = FContainer;
  const rtl::TObjectWatch alive(container);
  container->SetInnerControlMouseDown(true);
  rtl::TFinally done([&] {
    if (alive.Alive()) container->SetInnerControlMouseDown(false);
  });
  // Adding the list's own position turns its coordinates into those of its parent: with Left at 2,
  // a press at X 10 is reported as 12. The other mouse and drag methods do the same.
  container->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch list(this);
  inherited::MouseMove(Shift, X, Y);
  if (list.Alive() && FContainer) FContainer->MouseMove(Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X,
                                    rtl::Integer Y) {
  const rtl::TObjectWatch list(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (list.Alive() && FContainer) FContainer->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State,
                                     bool& Accept) {
  // The base is not called, so without a container Accept keeps the value it came in with.
  if (FContainer) FContainer->DragOver(Source, X + Left(), Y + Top(), State, Accept);
}

void TcxCustomInnerListBox::DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) {
  if (FContainer) FContainer->DragDrop(Source, X + Left(), Y + Top());
}

bool TcxCustomInnerListBox::DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) {
  const rtl::TObjectWatch list(this);
  // The container has the first say, and true from it ends the matter. MousePos is passed on
  // without the shift by Left and Top used for the other mouse events.
  if (FContainer && FContainer->DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return list.Alive() && inherited::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// A click on a selected item of a multi-select list starts dragging the
// container instead, so the selection stays.
void TcxCustomInnerListBox::WMLButtonDown(win::TMessage& Message) {
  if (!FContainer || FContainer->DragMode() != gui::dmAutomatic ||
      FContainer->ComponentState().Contains(rtl::csDesigning)) {
    inherited::Dispatch(Message);
    return;
  }
  // The press runs the container's handlers, which may free it and the
  // list with it.
  const rtl::TObjectWatch list(this);
  // The list's own drag mode is manual while the press is handled, so that any drag started is the
  // container's. The old mode is put back on every way out, provided the list still exists.
  const gui::TDragMode saved = DragMode();
  SetDragMode(gui::dmManual);
  rtl::TFinally restore([&] {
    if (list.Alive()) SetDragMode(saved);
  });
  const gui::TShiftState shift = gui::KeysToShiftState(rtl::Word(Message.WParam));
  const TPoint p{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
  // Shift without Ctrl extends a selection, so that press goes to the list even on a selected
  // item. A plain press, or one with Ctrl, is first tested against the item under the pointer;
  // ItemAtPos gives a negative index where there is none.
  if (MultiSelect() && !(shift.Contains(gui::ssShift) && !shift.Contains(gui::ssCtrl))) {
    const rtl::Integer item = ItemAtPos(p, true);
    if (item >= 0 && Selected(item)) {
      FContainer->BeginDrag(false);
      return;
    }
  }
  inherited::Dispatch(Message);
  if (!list.Alive() || !FContainer) return;
  // In a multi-select list a press with Ctrl or Shift is building a selection, so it does not go
  // on to start a drag here.
  if (!(MultiSelect() && (shift.Contains(gui::ssCtrl) || shift.Contains(gui::ssShift)))) FContainer->BeginDrag(false);
}

// ---------------------------------------------------------------- painting

void TcxCustomInnerListBox::CNDrawItem(win::TMessage& Message) {
  auto* dis = reinterpret_cast<win::DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis) return;  // no record: nothing to draw
  const gui::TOwnerDrawState state = gui::OwnerDrawStateOf(dis->itemState);
  gui::TCanvas* canvas = Canvas();
  // OnDrawItem may free the list, and its canvas with it.
  const rtl::TObjectWatch alive(this);
  // The device context is lent for this message only, so the canvas is detached from it at the
  // end, also when drawing raises.
  canvas->SetHandle(dis->hDC);
  rtl::TFinally detach([&] {
    if (alive.Alive()) canvas->SetHandle(nullptr);
  });
  canvas->SetFont(Font());
  canvas->SetBrush(Brush());
  // For an empty list that has the focus Windows sends item -1, which arrives as the largest
  // unsigned value and becomes -1 again in this cast. Such a call only fills the background and is
  // never given to DrawItem.
  const rtl::Integer index = rtl::Integer(dis->itemID);
  if (index >= 0 && state.Contains(gui::odSelected)) {
    canvas->Brush()->SetColor(gui::clHighlight);
    canvas->Font()->SetColor(gui::clHighlightText);
  }
  Message.Result = 1;
  if (index < 0)
    canvas->FillRect(dis->rcItem);
  else
    DrawItem(index, dis->rcItem, state);
  // DrawFocusRect inverts pixels, so drawing it a second time would erase it. It therefore comes
  // last, over the finished item, and only when IsDefaultDraw allows it.
  if (alive.Alive() && state.Contains(gui::odFocused) && IsDefaultDraw()) win::DrawFocusRect(dis->hDC, &dis->rcItem);
}

void TcxCustomInnerListBox::ScrollCornerRect(TRect& R) {
  // An empty rectangle means there is no corner: it stays so unless both bars are visible.
  // WMNCPaint relies on this to skip its fill.
  R = TRect{0, 0, 0, 0};
  if (!FHScrollBar || !FVScrollBar || !FHScrollBar->Visible() || !FVScrollBar->Visible() || !Parent()) return;
  // The corner lies below the vertical bar and to the right of the horizontal one. Both bars use
  // the parent's coordinates, so the point goes through the screen to the list's own. With the
  // list at 10, 10, a vertical bar at Left 100 and a horizontal one at Top 80 give 90, 70.
  TPoint p{FVScrollBar->Left(), FHScrollBar->Top()};
  p = ScreenToClient(Parent()->ClientToScreen(p));
  // Client to window coordinates: the list box has no border.
  R = TRect{p.x, p.y, p.x + FVScrollBar->Width(), p.y + FHScrollBar->Height()};
}

// The corner square is repainted after every move.
void TcxCustomInnerListBox::WMWindowPosChanged(win::TMessage& Message) {
  const rtl::TObjectWatch self(this);
  inherited::Dispatch(Message);
  if (self.Alive()) RepaintScrollCorner();
}

// As WM_NCPAINT asks: with a region in screen coordinates.
void TcxCustomInnerListBox::RepaintScrollCorner() {
  if (IsDestroyingNow() || !HandleAllocated() || !FHScrollBar || !FVScrollBar || !FHScrollBar->Visible() ||
      !FVScrollBar->Visible())
    return;
  TRect r;
  ScrollCornerRect(r);
  win::RECT window{};
  win::GetWindowRect(Handle(), &window);
  // Moves the corner from window to screen coordinates: 90, 70 in a window at 200, 300 becomes
  // 290, 370.
  win::OffsetRect(&r, window.left, window.top);
  win::HRGN region = win::CreateRectRgnIndirect(&r);
  // SendMessage returns only after the message has been handled, so the region is still valid
  // throughout the painting and can be deleted right after.
  win::SendMessageA(Handle(), win::WM_NCPAINT, win::WPARAM(region), 0);
  win::DeleteObject(region);
}

void TcxCustomInnerListBox::WMNCPaint(win::TMessage& Message) {
  inherited::Dispatch(Message);
  if (!IsScrollBarInfoAvailable() || !HandleAllocated()) return;
  TRect r;
  ScrollCornerRect(r);
  if (r.right <= r.left) return;
  // A window context is needed because the corner lies outside the client area; its origin is the
  // window's top left, which matches the rectangle. The brush belongs to the system and must not
  // be deleted.
  win::HDC dc = win::GetWindowDC(Handle());
  rtl::TFinally release([&] { win::ReleaseDC(Handle(), dc); });
  win::HBRUSH brush = win::GetSysColorBrush(win::COLOR_BTNFACE);
  win::FillRect(dc, &r, brush);
}

// ------------------------------------------------------------- scroll bars

void TcxCustomInnerListBox::UpdateScrollBars() {
  // While redraw is off or a bar is being placed the request is dropped, not queued. Turning
  // redraw on again triggers a fresh update, so nothing is lost in the first case.
  if (IsDestroyingNow() || FScrollBarsLockCount > 0 || !IsScrollBarInfoAvailable() || FRedrawLocked) return;
  FScrollBarsCalculating = true;
  rtl::TFinally done([&] { FScrollBarsCalculating = false; });
  if (FHScrollBar) PlaceScrollBar(FHScrollBar);
  if (FVScrollBar) PlaceScrollBar(FVScrollBar);
}

void TcxCustomInnerListBox::PlaceScrollBar(TcxScrollBar* ABar) {
  const bool horizontal = ABar->Kind() == gui::sbHorizontal;
  win::SCROLLBARINFO info{};
  // The substitute is shown only if the native bar exists and is showing. No parent, no window or
  // a failed query each count as not visible.
  bool visible = Parent() && HandleAllocated() &&
                 CallGetScrollBarInfo(Handle(), horizontal ? win::OBJID_HSCROLL : win::OBJID_VSCROLL, info) &&
                 !(info.rgstate[0] & kBarHiddenStates);
  if (visible) {
    // The parent the bar is about to have decides, so that a bar placed
    // for the first time is not left disabled.
    ABar->SetEnabled(!(info.rgstate[0] & win::STATE_SYSTEM_UNAVAILABLE) && Parent()->Enabled());
    const TPoint p = Parent()->ScreenToClient({info.rcScrollBar.left, info.rcScrollBar.top});
    const rtl::Integer w = info.rcScrollBar.right - info.rcScrollBar.left,
                       h = info.rcScrollBar.bottom - info.rcScrollBar.top;
    // A native bar that starts left of or above the parent's client area, or is larger than the
    // list, is not covered; the substitute is hidden instead.
    visible = p.x >= 0 && p.y >= 0 && w <= Width() && h <= Height();
    if (visible) ABar->SetBounds(p.x, p.y, w, h);
  }
  if (visible) {
    // Giving the bar a parent and raising it can send messages back to the list. While the count
    // is above zero, UpdateScrollBars returns at once, so those cannot place the bar again in the
    // middle of this step.
    ++FScrollBarsLockCount;
    rtl::TFinally unlock([&] { --FScrollBarsLockCount; });
    ABar->SetParent(Parent());
    ABar->SetCtl3D(false);
    ABar->BringToFront();
  } else {
    ABar->SetBounds(0, 0, 0, 0);
  }
  ABar->SetVisible(visible);
  if (!visible) return;
  win::SCROLLINFO si{};
  // SCROLLINFO is seven fields of four bytes each, and Windows checks this size before filling it.
  si.cbSize = 28;
  si.fMask = win::SIF_ALL;
  win::GetScrollInfo(Handle(), horizontal ? win::SB_HORZ : win::SB_VERT, &si);
  // The page is held to the maximum: nMax 3 with nPage 5 gives a page of 3. A negative maximum is
  // raised to 0 first, since as an unsigned number it would be huge and limit nothing.
  if (si.nPage > win::UINT(std::max(si.nMax, 0))) si.nPage = win::UINT(std::max(si.nMax, 0));
  ABar->SetScrollParams(si.nMin, si.nMax, si.nPos, rtl::Integer(si.nPage), true);
}

void TcxCustomInnerListBox::HScrollHandler(rtl::TObject*, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos) {
  if (!FHScrollBar || !FHScrollBar->HandleAllocated()) return;
  // The message goes straight to the native procedure, past WndProc, so it does not itself set off
  // another bar update. The bar's handle goes along as the sender, which is why the bar must have
  // a window by now.
  win::CallWindowProcA(DefWndProc(), Handle(), win::WM_HSCROLL,
                       win::WPARAM(win::MAKELONG(win::WORD(ScrollCode), win::WORD(ScrollPos))),
                       win::LPARAM(FHScrollBar->Handle()));
  // The native list may settle on another position than the one asked for, so the one it took is
  // handed back to the bar.
  ScrollPos = win::GetScrollPos(Handle(), win::SB_HORZ);
}

void TcxCustomInnerListBox::VScrollHandler(rtl::TObject*, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos) {
  // A line step already carries the wanted top item in ScrollPos, so it is set directly and needs
  // no native scroll message or position read back.
  if (ScrollCode == gui::scLineUp || ScrollCode == gui::scLineDown) {
    SetTopIndex(ScrollPos);
    return;
  }
  if (!FVScrollBar || !FVScrollBar->HandleAllocated()) return;
  win::CallWindowProcA(DefWndProc(), Handle(), win::WM_VSCROLL,
                       win::WPARAM(win::MAKELONG(win::WORD(ScrollCode), win::WORD(ScrollPos))),
                       win::LPARAM(FVScrollBar->Handle()));
  ScrollPos = win::GetScrollPos(Handle(), win::SB_VERT);
}

// ---------------------------------------------------------- search

bool TcxCustomInnerListBox::FindItem(const std::string& Prefix, rtl::Integer& Index) {
  // A virtual list holds no strings for the native search to look through, so each item's text is
  // fetched and its beginning compared: for "ab", "abacus" is cut to "ab". The first match wins,
  // and Index is left as it was if there is none.
  if (Style() == gui::lbVirtual || Style() == gui::lbVirtualOwnerDraw) {
    const rtl::Integer count = Count();
    for (rtl::Integer i = 0; i < count; ++i)
      if (StringsMatch(GetItemText(i).substr(0, Prefix.size()), Prefix)) {
        Index = i;
        return true;
      }
    return false;
  }
  // Starting at -1 searches from the first item. The native search returns a negative value when
  // nothing begins with the prefix, and that value is stored in Index too.
  Index = rtl::Integer(win::SendMessageA(Handle(), win::LB_FINDSTRING, win::WPARAM(-1), win::LPARAM(Prefix.c_str())));
  return Index >= 0;
}

// An empty search text, also after Backspace on an empty one, selects the
// first item.
void TcxCustomInnerListBox::AutoCompleteKey(char& Key) {
  if (!AutoComplete()) return;
  const rtl::Cardinal now = win::GetTickCount();
  // A pause as long as the delay starts a new search. With a delay of 500, a key 400 ms after the
  // last one extends the text and one 500 ms after it begins afresh. The subtraction is unsigned,
  // so it stays right when the tick count wraps to 0.
  if (now - FLastKeyTime >= FAutoCompleteDelay) FSearchText.clear();
  FLastKeyTime = now;
  if (Key == kBackspace) {
    // Nothing to take back from an empty text; a double-byte character
    // goes whole, the cut starting at its lead byte.
    size_t cut = 0;
    // The text is walked from its start because a trail byte alone cannot be told from a lead or
    // single byte. For "A" followed by a two-byte character, cut goes from 0 to 1, and erasing
    // from 1 leaves "A".
    for (size_t i = 0; i < FSearchText.size();) {
      cut = i;
      i += win::IsDBCSLeadByte(win::BYTE(FSearchText[i])) && i + 1 < FSearchText.size() ? 2 : 1;
    }
    FSearchText.erase(cut);
  } else if (!win::IsDBCSLeadByte(win::BYTE(Key))) {
    FSearchText += Key;
  } else {
    win::MSG msg{};
    // The second half of a double-byte character waits in the queue as a message of its own. It is
    // removed here so that both bytes join the text together and it does not arrive later as a
    // separate key.
    if (HandleAllocated() && win::PeekMessageA(&msg, Handle(), win::WM_CHAR, win::WM_CHAR, win::PM_REMOVE)) {
      FSearchText += Key;
      FSearchText += char(msg.wParam);
      Key = 0;
    }
  }
  if (FSearchText.empty()) {
    // Setting the index from code raises no click of its own, so Click is called to tell the
    // container and the user's events. That may free the list; what follows uses Key and no
    // member.
    SetItemIndex(0);
    Click();
  } else if (HandleAllocated()) {
    rtl::Integer index = -1;
    if (FindItem(FSearchText, index)) {
      if (MultiSelect()) {
        // Earlier selections are dropped first, so that the match alone ends up selected rather
        // than being added to them.
        ClearSelection();
        win::SendMessageA(Handle(), win::LB_SELITEMRANGE, 1, win::MAKELPARAM(win::WORD(index), win::WORD(index)));
      }
      SetItemIndex(index);
      Click();
    }
  }
  // A character used for the search is marked as handled, even if nothing matched. Backspace,
  // Enter and Escape keep their value for the caller.
  if (Key != kBackspace && Key != kEnter && Key != kEscape) Key = 0;
}

// The default given here has to agree with the delay Construct sets, or the property would declare
// a default that a new list does not have.
constexpr rtl::TPropInfo kInnerListBoxProps[] = {
    rtl::Prop<&TcxCustomInnerListBox::AutoCompleteDelay, &TcxCustomInnerListBox::SetAutoCompleteDelay>(
        "AutoCompleteDelay", rtl::Cardinal(500)),
};

void RegisterInnerListBoxProperties() {
  rtl::RegisterProperties(TcxCustomInnerListBox::StaticClass(), kInnerListBoxProps);
}

}  // namespace editors
