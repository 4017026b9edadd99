// Scrolling controls (forms among them): their own two scroll bars, whose
// ranges follow the children's extent when AutoScroll is on, and scrolling
// that moves the children.
#include <algorithm>
#include <cstdint>

#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(gui::TControlScrollBar)
RTL_IMPLEMENT_CLASS(gui::TScrollingWinControl)

namespace gui {

using namespace win;

namespace {

int BarOf(TScrollBarKind Kind) { return Kind == sbHorizontal ? SB_HORZ : SB_VERT; }

// AutoScroll or a range set by hand: the control shows and hides its bars.
bool ScrollsAnything(const TScrollingWinControl* Control) {
  return Control->AutoScroll() || Control->HorzScrollBar()->Range() > 0 || Control->VertScrollBar()->Range() > 0;
}

}  // namespace

// --------------------------------------------------------- TControlScrollBar

void TControlScrollBar::Assign(rtl::TPersistent* Source) {
  auto* bar = dynamic_cast<TControlScrollBar*>(Source);
  if (!bar) {
    inherited::Assign(Source);
    return;
  }
  FIncrement = bar->FIncrement;
  FVisible = bar->FVisible;
  DoSetRange(bar->FRange);
  SetPosition(bar->FPosition);
}

void TControlScrollBar::SetRange(Integer Value) {
  if (FControl) FControl->FAutoScroll = false;
  DoSetRange(Value);
}

bool TControlScrollBar::IsRangeStored() const { return !FControl || !FControl->AutoScroll(); }

void TControlScrollBar::DoSetRange(Integer Value) {
  const bool had = FRange > 0;
  FRange = std::max<Integer>(0, Value);
  if (!FControl) return;
  if (had && !ScrollsAnything(FControl) && FControl->HandleAllocated()) {
    // The last range gone: the view goes back and the bar it showed goes.
    // The scrolling's handlers may free the control, this bar with it.
    const rtl::TObjectWatch alive(this);
    SetPosition(0);
    if (!alive.Alive()) return;
    ShowScrollBar(FControl->Handle(), BarOf(FKind), FALSE);
    if (!alive.Alive()) return;
  }
  FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FControl) FControl->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const {
  if (!FVisible || !FControl || !FControl->HandleAllocated()) return false;
  const LONG_PTR style = GetWindowLongPtrA(FControl->Handle(), GWL_STYLE);
  return (style & (FKind == sbHorizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

Integer TControlScrollBar::ControlSize() const {
  if (!FControl) return 0;
  if (!FControl->HandleAllocated()) return FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  RECT r;
  GetClientRect(FControl->Handle(), &r);
  return FKind == sbHorizontal ? r.right - r.left : r.bottom - r.top;
}

void TControlScrollBar::SetPosition(Integer Value) {
  // A window scrolls no further than its range less what the client area
  // shows, and not at all while the bar is hidden.
  const Integer last = !FControl || !FControl->HandleAllocated() ? FRange
                       : IsScrollBarVisible()                     ? std::max<Integer>(0, FRange - ControlSize())
                                                                  : 0;
  Value = std::clamp<Integer>(Value, 0, last);
  if (Value == FPosition) return;
  const Integer delta = FPosition - Value;
  FPosition = Value;
  if (!FControl || !FControl->HandleAllocated()) return;
  if (FKind == sbHorizontal)
    FControl->ScrollBy(delta, 0);
  else
    FControl->ScrollBy(0, delta);
  SetScrollPos(FControl->Handle(), BarOf(FKind), Value, TRUE);
}

void TControlScrollBar::CalcAutoRange() {
  const bool horz = FKind == sbHorizontal;
  Integer range = 0, alignMargin = 0;
  for (Integer i = 0; i < FControl->ControlCount(); ++i) {
    TControl* c = FControl->Controls(i);
    if (!c->Visible()) continue;
    const TAlign a = c->Align();
    // Children pinned to the near edge count with their far edge; those
    // aligned to the far edge take their own extent beside them; the rest
    // follow the client area and need no scrolling.
    const TAnchors pinned = c->Anchors() * (horz ? TAnchors{akLeft, akRight} : TAnchors{akTop, akBottom});
    if (a == (horz ? alLeft : alTop) || (a == alNone && pinned == (horz ? TAnchors{akLeft} : TAnchors{akTop})))
      range = std::max(range, OffsetEdge(FPosition, horz ? c->Left() + c->Width() : c->Top() + c->Height()));
    else if (a == (horz ? alRight : alBottom))
      alignMargin = OffsetEdge(alignMargin, horz ? c->Width() : c->Height());
  }
  // A position set by hand may be near the top of Integer: the range is
  // held there rather than wrapped.
  FRange = OffsetEdge(range, alignMargin);
}

void TControlScrollBar::ScrollMessage(WORD Code) {
  // The increment is the caller's, any Integer, and the position may be
  // near the top of Integer: a step is taken wide and held at the limits.
  const auto step = [this](int64_t Delta) {
    SetPosition(Integer(std::clamp<int64_t>(FPosition + Delta, INT32_MIN, INT32_MAX)));
  };
  switch (Code) {
    case SB_LINEUP: step(-int64_t(FIncrement)); break;
    case SB_LINEDOWN: step(FIncrement); break;
    case SB_PAGEUP: step(-int64_t(ControlSize())); break;
    case SB_PAGEDOWN: step(ControlSize()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The 32-bit position, not the message's 16 bits.
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(FControl->Handle(), BarOf(FKind), &si)) SetPosition(si.nTrackPos);
      break;
    }
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(FRange); break;
    default: break;
  }
}

// ------------------------------------------------------- TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TScrollingWinControl::Construct() {
  // Before the base's work, which may align children already.
  FHorzScrollBar = rtl::Create<TControlScrollBar>(this, sbHorizontal);
  FVertScrollBar = rtl::Create<TControlScrollBar>(this, sbVertical);
  inherited::Construct();
}

void TScrollingWinControl::Destruct() {
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] {
    rtl::FreeAndNil(FHorzScrollBar);
    rtl::FreeAndNil(FVertScrollBar);
  });
  inherited::Destruct();
}

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (Value == FAutoScroll) return;
  FAutoScroll = Value;
  if (Value) {
    CalcAutoRange();
  } else {
    FHorzScrollBar->DoSetRange(0);
    FVertScrollBar->DoSetRange(0);
  }
}

void TScrollingWinControl::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateWnd();
  if (!alive.Alive()) return;
  // The bars show for the ranges and positions so far.
  CalcAutoRange();
  UpdateScrollBars();
}

void TScrollingWinControl::CalcAutoRange() {
  if (FAutoRangeCount > 0 || !FAutoScroll || !FHorzScrollBar) return;
  FHorzScrollBar->CalcAutoRange();
  FVertScrollBar->CalcAutoRange();
  UpdateScrollBars();
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // A child's OnResize may free this control while it aligns.
  const rtl::TObjectWatch alive(this);
  inherited::AlignControls(AControl, Rect);
  // With the children in their places, the ranges they need.
  if (alive.Alive()) CalcAutoRange();
}

void TScrollingWinControl::AdjustClientRect(TRect& Rect) {
  if (!FHorzScrollBar) return inherited::AdjustClientRect(Rect);
  // Children align within the scrolled area, as wide as the range needs.
  const Integer width = std::max<Integer>(FHorzScrollBar->FRange, Rect.right - Rect.left);
  const Integer height = std::max<Integer>(FVertScrollBar->FRange, Rect.bottom - Rect.top);
  Rect.left -= FHorzScrollBar->FPosition;
  Rect.top -= FVertScrollBar->FPosition;
  Rect.right = Rect.left + width;
  Rect.bottom = Rect.top + height;
  inherited::AdjustClientRect(Rect);
}

void TScrollingWinControl::UpdateScrollBars() {
  if (!HandleAllocated() || !FHorzScrollBar || FUpdatingScrollBars || FComponentState.Contains(rtl::csDestroying))
    return;
  // A control with nothing to scroll leaves the window's bars to whoever
  // set them (a skin's scroll adapter, a test).
  if (!ScrollsAnything(this)) return;
  FUpdatingScrollBars = true;
  // Showing a bar resizes the client area: OnResize may free the control.
  const rtl::TObjectWatch alive(this);
  rtl::TFinally updated([this, &alive] {
    if (alive.Alive()) FUpdatingScrollBars = false;
  });
  const HWND wnd = Handle();  // made on demand, its handlers may free it
  if (!alive.Alive()) return;
  RECT client;
  win::GetClientRect(wnd, &client);
  const LONG_PTR style = GetWindowLongPtrA(wnd, GWL_STYLE);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // The client area without either bar; a bar that shows takes room from
  // the other direction, which may then need its bar too.
  int width = client.right + ((style & WS_VSCROLL) ? cx : 0);
  int height = client.bottom + ((style & WS_HSCROLL) ? cy : 0);
  TControlScrollBar* h = FHorzScrollBar;
  TControlScrollBar* v = FVertScrollBar;
  bool horz = h->FVisible && h->FRange > width;
  bool vert = v->FVisible && v->FRange > height;
  if (horz && !vert) vert = v->FVisible && v->FRange > height - cy;
  if (vert && !horz) horz = h->FVisible && h->FRange > width - cx;
  if (horz) height -= cy;
  if (vert) width -= cx;
  auto apply = [wnd, &alive](TControlScrollBar* bar, bool show, int page) {
    ShowScrollBar(wnd, BarOf(bar->FKind), show);
    if (!show || !alive.Alive()) return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = bar->FRange - 1;
    si.nPage = UINT(std::max(page, 0));
    si.nPos = bar->FPosition;
    SetScrollInfo(wnd, BarOf(bar->FKind), &si, TRUE);
  };
  apply(h, horz, width);
  if (alive.Alive()) apply(v, vert, height);
  // A position past the new end (or any, with the bar gone) scrolls back.
  if (alive.Alive()) h->SetPosition(h->FPosition);
  if (alive.Alive()) v->SetPosition(v->FPosition);
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || !AControl->Visible() || !ContainsControl(AControl) || !HandleAllocated()) return;
  RECT client;
  win::GetClientRect(Handle(), &client);
  // The child's rectangle in this control's client coordinates.
  const TPoint origin = ScreenToClient(AControl->ClientToScreen(TPoint{0, 0}));
  auto bring = [](TControlScrollBar* bar, Integer nearEdge, Integer extent, Integer size) {
    if (nearEdge < 0)
      bar->SetPosition(bar->Position() + nearEdge);
    else if (nearEdge + extent > size)
      bar->SetPosition(bar->Position() + std::min(nearEdge + extent, nearEdge + size) - size);
  };
  bring(FHorzScrollBar, origin.x, AControl->ClientWidth(), client.right);
  bring(FVertScrollBar, origin.y, AControl->ClientHeight(), client.bottom);
}

void TScrollingWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // lParam 0: the window's own bars; a scroll bar control's come back to it.
    case WM_HSCROLL:
      if (Message.LParam) break;
      WMScroll(Message, FHorzScrollBar);
      return;
    case WM_VSCROLL:
      if (Message.LParam) break;
      WMScroll(Message, FVertScrollBar);
      return;
    case WM_SIZE: {
      TWMSize m(Message);
      WMSize(m);
      return;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

void TScrollingWinControl::WMScroll(TMessage& Message, TControlScrollBar* Bar) {
  Bar->ScrollMessage(LOWORD(Message.WParam));
  Message.Result = 0;
}

void TScrollingWinControl::WMSize(TWMSize& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message.Raw);  // OnResize, which may free the control
  // Ranges set by hand need their bars shown or hidden for the new size too.
  if (alive.Alive()) UpdateScrollBars();
}

}  // namespace gui
