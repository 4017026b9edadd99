// Window position and size: the geometry queries, SetWindowPos and what
// goes through it (showing, minimising, maximising, placements, deferred
// positions).
#include "platform/win/user/Window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

// ---- geometry ----------------------------------------------------------------------------------
namespace {
// A point moved by an offset: the caller's point may lie at the integer
// limits, and stays within them.
LONG Moved(LONG V, int64_t D) { return LONG(std::clamp<int64_t>(int64_t(V) + D, INT32_MIN, INT32_MAX)); }
}  // namespace

// FromHandle gives null for an invalid or destroyed handle, so the call then fails with the
// caller's rectangle untouched. The result is in screen coordinates, while the record's own Window
// is relative to the parent's client area.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenWindowRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientSize(w);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOrigin(w);
  point->x = Moved(point->x, o.x);
  point->y = Moved(point->y, o.y);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOrigin(w);
  // The origin is widened to 64 bits before its sign is changed, because negating the smallest
  // LONG would overflow in 32 bits.
  point->x = Moved(point->x, -int64_t(o.x));
  point->y = Moved(point->y, -int64_t(o.y));
  return TRUE;
}

// Adds the difference of two client origins to each point; a null handle or the desktop stands for
// the screen, with origin (0,0). From a window at (100,50) to one at (30,20), each point gains
// (70,30). Both handles are resolved before a point is touched, so a bad one returns 0 with the
// points unchanged.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != GetDesktopWindow()) {
    TWnd* w = FromHandle(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to && to != GetDesktopWindow()) {
    TWnd* w = FromHandle(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
  // Without an array the loop is skipped, and the offset is still returned.
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x = Moved(points[i].x, dx);
    points[i].y = Moved(points[i].y, dy);
  }
  // The returned offsets are cut to 16 bits each, while the points above were moved by the full
  // ones.
  return MAKELONG(WORD(int16_t(dx)), WORD(int16_t(dy)));
}

// Keeps the z-order and the activation as they are. Without repaint, SWP_NOREDRAW makes
// SetWindowPosImpl skip its invalidating and erasing.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  const TFrameMetrics fm = FrameMetricsFor(style, exStyle, menu != FALSE);
  // Grows a client rectangle to the window around it. With Border 4, Edge 2, Caption 20 and Menu
  // 18, b is 6 and the top goes up by 44, so (0,0,100,50) becomes (-6,-44,106,56).
  const int b = fm.Border + fm.Edge;
  // The caller's rectangle may lie at the integer limits: the frame is
  // added without overflow, the result kept within them.
  const auto add = [](LONG v, int64_t d) {
    return LONG(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
  };
  rect->left = add(rect->left, -b);
  rect->right = add(rect->right, b);
  rect->top = add(rect->top, -(int64_t(b) + fm.Caption + fm.Menu));
  rect->bottom = add(rect->bottom, b);
  return TRUE;
}

namespace {

// What a SetWindowPos changes: the window's rectangles before and after.
struct TPosChange {
  // All four are in the parent's client coordinates, so a window that moves with its frame
  // unchanged counts as ClientMoved too. CalcNewRects fills the record before the window changes;
  // the painting and WM_WINDOWPOSCHANGED steps read it afterwards.
  RECT OldWindow, OldClient, NewWindow, NewClient;
  bool Moved = false, Sized = false, ClientMoved = false, ClientSized = false;
};

bool SameSize(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// The position asked for, what SWP_NOMOVE and SWP_NOSIZE keep filled in
// from where the window is.
WINDOWPOS AskedPos(const TWnd* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp;
  wp.hwnd = w->Handle;
  wp.hwndInsertAfter = insertAfter;
  wp.x = (flags & SWP_NOMOVE) ? w->Window.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->Window.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->Window.right - w->Window.left : cx;
  wp.cy = (flags & SWP_NOSIZE) ? w->Window.bottom - w->Window.top : cy;
  wp.flags = flags;
  return wp;
}

// WM_WINDOWPOSCHANGING, whose answer may change the position and the
// flags; false when the window went away.
bool SendPosChanging(TWnd* w, WINDOWPOS& wp, UINT& flags) {
  // The handler edits wp through the pointer in lParam. Its flags are copied back because the
  // later steps read the flags variable and not wp.flags.
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    // A handler can destroy the window, so Destroyed is tested after a message before more work is
    // done on w.
    if (w->Destroyed) return false;
    flags = wp.flags;
  }
  // Clamping comes after the message, so that values written by the handler pass through it as
  // well as the caller's.
  wp.x = ClampWindowPosition(wp.x);
  wp.y = ClampWindowPosition(wp.y);
  wp.cx = ClampWindowSize(wp.cx);
  wp.cy = ClampWindowSize(wp.cy);
  return true;
}

// The new window rectangle, and the client rectangle WM_NCCALCSIZE gives
// it when the size or the frame changes; false when the window went away.
bool CalcNewRects(TWnd* w, WINDOWPOS& wp, UINT flags, TPosChange& c) {
  // These are copies, since SetWindowPosImpl overwrites the window's rectangles before the old
  // ones are last needed.
  c.OldWindow = w->Window;
  c.OldClient = w->Client;
  const RECT& oldWindow = c.OldWindow;
  RECT newWindow = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  // SWP_NOMOVE and SWP_NOSIZE are applied again from the window's present rectangle. Whatever a
  // handler wrote to wp.x or wp.cx is ignored while the flag stands, and a move made inside the
  // handler is respected.
  if (flags & SWP_NOMOVE) newWindow = RectOffset(newWindow, oldWindow.left - newWindow.left, oldWindow.top - newWindow.top);
  if (flags & SWP_NOSIZE) {
    newWindow.right = newWindow.left + (oldWindow.right - oldWindow.left);
    newWindow.bottom = newWindow.top + (oldWindow.bottom - oldWindow.top);
  }
  c.NewWindow = newWindow;
  c.Moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
  c.Sized = !SameSize(newWindow, oldWindow);

  // With neither a new size nor a changed frame, the client area just travels with the window: if
  // the window's left goes from 10 to 50, a client left of 14 becomes 54.
  c.NewClient = RectOffset(c.OldClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  if (c.Sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params;
    // The first rectangle goes in as the new window rectangle and comes back as the new client
    // rectangle. The other two tell the procedure where the window and its client were.
    params.rgrc[0] = newWindow;
    params.rgrc[1] = oldWindow;
    params.rgrc[2] = c.OldClient;
    params.lppos = &wp;
    Send(w, WM_NCCALCSIZE, TRUE, LPARAM(&params));
    if (w->Destroyed) return false;
    c.NewClient = ClientWithinWindow(params.rgrc[0], newWindow);
  }
  c.ClientMoved = c.NewClient.left != c.OldClient.left || c.NewClient.top != c.OldClient.top;
  c.ClientSized = !SameSize(c.NewClient, c.OldClient);
  return true;
}

// Moves the window in the z-order (its owned windows with it, unless
// SWP_NOOWNERZORDER); with repaint, a child raised over siblings that
// covered it shows the parts they covered (an MDI child brought to the
// front showed the other child's pixels there).
void Restack(TWnd* w, HWND insertAfter, UINT flags, bool repaint, const RECT& newWindow) {
  // The siblings above it, which may no longer be.
  std::vector<HWND> above;
  // For a top-level window the list stays empty, which ends the function after the restacking;
  // only children need the test for uncovered parts.
  if (w->Parent && !IsTopLevel(w))
    for (TWnd* k : w->Parent->Children) {
      if (k == w) break;
      above.push_back(k->Handle);
    }
  PlaceInZOrder(w, insertAfter);
  if (!(flags & SWP_NOOWNERZORDER)) LiftOwned(w);
  if (IsTopLevel(w)) SurfaceRestack();
  if (!repaint || above.empty()) return;
  bool uncovered = false;
  for (TWnd* k : w->Parent->Children) {
    if (k == w) break;
    // Striking out the siblings still above w leaves those it has passed. With children A, B, w, C
    // and w placed after A, the list {A, B} shrinks to {B}.
    above.erase(std::remove(above.begin(), above.end(), k->Handle), above.end());
  }
  for (HWND h : above) {
    TWnd* k = FromHandle(h);
    RECT overlap;
    // Both rectangles are in the same parent's coordinates, so they can be intersected directly.
    // Hidden siblings covered nothing and do not count.
    if (k && (k->Style & WS_VISIBLE) && IntersectRect(&overlap, &k->Window, &newWindow)) uncovered = true;
  }
  if (uncovered) InvalidateWindowArea(w, nullptr, true, true, true);
}

// Painting: a shown window paints whole; a resized one its new parts (or
// whole with CS_HREDRAW/CS_VREDRAW); a changed frame repaints.
void InvalidateChanged(TWnd* w, UINT flags, const TPosChange& c) {
  if (flags & SWP_SHOWWINDOW) {
    InvalidateWindowArea(w, nullptr, true, true, true);
    return;
  }
  const RECT& oldClient = c.OldClient;
  const RECT& newClient = c.NewClient;
  const UINT cs = w->Class->Style;
  const bool whole = ((cs & CS_HREDRAW) && (newClient.right - newClient.left) != (oldClient.right - oldClient.left)) ||
                     ((cs & CS_VREDRAW) && (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top));
  // A child draws on the surface of its top-level window, so a move means painting it again at the
  // new place. A top-level window has a surface of its own, and moving it alone invalidates
  // nothing here.
  if (whole || (c.Moved && !IsTopLevel(w))) {
    InvalidateWindowArea(w, nullptr, true, true, true);
  } else if (c.ClientSized) {
    const int oldW = oldClient.right - oldClient.left, oldH = oldClient.bottom - oldClient.top;
    const int newW = newClient.right - newClient.left, newH = newClient.bottom - newClient.top;
    // The strips are in client coordinates. Growing from 100x80 to 130x90 invalidates
    // (100,0,130,90) and (0,80,130,90); a side that shrinks adds no strip.
    if (newW > oldW) {
      RECT r{oldW, 0, newW, newH};
      InvalidateWindowArea(w, &r, true, false, true);
    }
    if (newH > oldH) {
      RECT r{0, oldH, newW, newH};
      InvalidateWindowArea(w, &r, true, false, true);
    }
  }
  if (c.Sized || (flags & SWP_FRAMECHANGED)) InvalidateWindowArea(w, &newClient, false, true, false);
}

// WM_WINDOWPOSCHANGED: where the window is now, and flags for what did
// not change.
void SendPosChanged(TWnd* w, WINDOWPOS& wp, UINT flags, const TPosChange& c) {
  // Filled from the rectangles in use, because wp may still hold values that SWP_NOMOVE or
  // SWP_NOSIZE overrode.
  wp.x = c.NewWindow.left;
  wp.y = c.NewWindow.top;
  wp.cx = c.NewWindow.right - c.NewWindow.left;
  wp.cy = c.NewWindow.bottom - c.NewWindow.top;
  wp.flags = flags;
  // Flags are only added: a move to the place the window already has is reported with SWP_NOMOVE,
  // even if the caller did not pass it.
  if (!c.Moved) wp.flags |= SWP_NOMOVE;
  if (!c.Sized) wp.flags |= SWP_NOSIZE;
  if (!c.ClientSized) wp.flags |= SWP_NOCLIENTSIZE;
  if (!c.ClientMoved) wp.flags |= SWP_NOCLIENTMOVE;
  Send(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
}

// The window manager's SetWindowPos: messages, then the change, then what
// follows from it (activation, painting, display surfaces).
BOOL SetWindowPosImpl(TWnd* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A handle that FromHandle could not resolve arrives here as null.
  if (!w || w == Desktop()) return FALSE;
  const bool visibleBefore = (w->Style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is no change, so the flag is dropped and the
  // surface, painting and activation steps tied to it do not run.
  if ((flags & SWP_SHOWWINDOW) && visibleBefore) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !visibleBefore) flags &= ~SWP_HIDEWINDOW;
  // A window cannot be placed after itself, so this counts as keeping its place.
  if (insertAfter == w->Handle) flags |= SWP_NOZORDER;

  WINDOWPOS wp = AskedPos(w, insertAfter, x, y, cx, cy, flags);
  if (!SendPosChanging(w, wp, flags)) return FALSE;
  TPosChange c;
  if (!CalcNewRects(w, wp, flags, c)) return FALSE;

  // Where the window was, its parent shows again.
  const bool redraw = !(flags & SWP_NOREDRAW);
  // This must come before the new rectangles are stored: PaintingHidden gets only the window, and
  // the area to show again is the old one.
  if (redraw && visibleBefore && (c.Moved || c.Sized || (flags & SWP_HIDEWINDOW))) PaintingHidden(w);

  w->Window = c.NewWindow;
  w->Client = c.NewClient;

  if (!(flags & SWP_NOZORDER)) Restack(w, wp.hwndInsertAfter, flags, redraw && visibleBefore, c.NewWindow);
  if (IsTopLevel(w) && (c.Moved || c.Sized)) SurfaceResize(w);

  if (flags & SWP_SHOWWINDOW) {
    w->Style |= WS_VISIBLE;
    // A minimised window gets WS_VISIBLE but its surface stays hidden; MinMaximize shows it on
    // restoring.
    if (IsTopLevel(w) && !(w->Style & WS_MINIMIZE)) SurfaceShow(w, true);
    if (w->Destroyed) return TRUE;  // a test's show hook may close it at once
  }
  if (flags & SWP_HIDEWINDOW) {
    w->Style &= ~WS_VISIBLE;
    if (IsTopLevel(w)) SurfaceShow(w, false);
    WindowHiding(w);
    if (w->Destroyed) return FALSE;
  }
  // DCs taken before (a form's canvas, kept between paints) draw where the
  // windows are now: one taken while the window was hidden drew nothing.
  if (c.Moved || c.Sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) || !(flags & SWP_NOZORDER))
    RefreshWindowDCs(TopLevelOf(w));

  // A child below a hidden ancestor is not invalidated, even if its own WS_VISIBLE is set.
  if (redraw && IsVisibleChain(w)) InvalidateChanged(w, flags, c);

  // Activation of a top-level window shown or raised.
  if (IsTopLevel(w) && !(flags & SWP_NOACTIVATE) && (w->Style & WS_VISIBLE) &&
      !(w->ExStyle & WS_EX_NOACTIVATE) && ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER)) &&
      w->ThreadId == CurrentThread()) {
    // The last argument leaves the z-order alone, since Restack has already dealt with it.
    if (ActiveWindow() != w) Activate(w, false, false);
    if (w->Destroyed) return FALSE;
  }
  if ((flags & SWP_SHOWWINDOW) && redraw) {
    // Works on the erasing that InvalidateChanged has just marked, so the background is there
    // before WM_PAINT is retrieved.
    EraseNow(w, false);
    if (w->Destroyed) return FALSE;
  }

  SendPosChanged(w, wp, flags, c);
  if (w->Destroyed) return TRUE;

  // Hiding the active window passes activation on.
  if ((flags & SWP_HIDEWINDOW) && IsTopLevel(w) && ActiveWindow() == w) Activate(NextToActivate(w), false, false);
  return TRUE;
}

// Minimise, maximise or restore, with the rectangle and style each state has.
void MinMaximize(TWnd* w, int cmd, UINT extraFlags) {
  // A nonzero answer refuses the change while style and rectangles are still untouched.
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_MINMAX, WPARAM(w->Handle), LPARAM(cmd)) != 0) return;
  if (w->Destroyed) return;
  const bool normal = !(w->Style & (WS_MINIMIZE | WS_MAXIMIZE));
  // Saved only from the normal state. A window maximised and then minimised keeps its original
  // place, not the maximised rectangle.
  if (normal) {
    w->NormalRect = w->Window;
    w->HasNormalRect = true;
  }
  RECT target = w->HasNormalRect ? w->NormalRect : w->Window;
  switch (cmd) {
    case SW_MAXIMIZE: {
      MINMAXINFO mmi = DefaultMinMax(w);
      Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
      if (w->Destroyed) return;
      // The style changes before SetWindowPosImpl runs, so its messages find the window in the new
      // state.
      w->Style = (w->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      target = {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
      break;
    }
    case SW_MINIMIZE: {
      w->Style = (w->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      // A minimised window is parked far off the screen, and its surface is hidden while
      // WS_VISIBLE stays set.
      target = {-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
      if (IsTopLevel(w)) SurfaceShow(w, false);
      break;
    }
    default:  // restore
      w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      break;
  }
  // SWP_FRAMECHANGED has the client area calculated again even if the size is the same. Activation
  // is left to ShowWindow, which does it after this returns.
  SetWindowPosImpl(w, nullptr, target.left, target.top, target.right - target.left,
                   target.bottom - target.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED | SWP_STATECHANGED | SWP_NOACTIVATE | extraFlags);
  // SetWindowPosImpl shows a surface only with SWP_SHOWWINDOW, which a window that stayed visible
  // while minimised does not get.
  if (!w->Destroyed && cmd != SW_MINIMIZE && IsTopLevel(w) && (w->Style & WS_VISIBLE)) SurfaceShow(w, true);
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosImpl(FromHandle(hwnd), insertAfter, x, y, cx, cy, flags);
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Sends WM_SHOWWINDOW if the visibility changes, then goes through MinMaximize for a new state or
// straight to SetWindowPosImpl. For a known command the result tells whether the window was
// visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  const bool top = IsTopLevel(w);
  bool show = true;
  // The cases below can only clear this, so a child is never activated here.
  bool activate = top;
  int state = 0;  // 0 keep, SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE
  switch (cmd) {
    case SW_HIDE: show = false; activate = false; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) state = SW_RESTORE;
      break;
    case SW_SHOWNOACTIVATE:
      if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) state = SW_RESTORE;
      activate = false;
      break;
    case SW_SHOW: break;
    case SW_SHOWNA: activate = false; break;
    case SW_SHOWMAXIMIZED: if (!(w->Style & WS_MAXIMIZE)) state = SW_MAXIMIZE; break;
    case SW_SHOWMINIMIZED: if (!(w->Style & WS_MINIMIZE)) state = SW_MINIMIZE; break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (!(w->Style & WS_MINIMIZE)) state = SW_MINIMIZE;
      activate = false;
      break;
    default: return FALSE;
  }
  if (w->ExStyle & WS_EX_NOACTIVATE) activate = false;
  if (!show) {
    if (!wasVisible) return FALSE;
    Send(w, WM_SHOWWINDOW, FALSE, 0);
    if (w->Destroyed) return TRUE;
    SetWindowPosImpl(w, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (!wasVisible) {
    Send(w, WM_SHOWWINDOW, TRUE, 0);
    if (w->Destroyed) return FALSE;
  }
  if (state) {
    // A hidden window is resized and shown in one SetWindowPosImpl call, so it does not first
    // appear at its old size.
    MinMaximize(w, state, wasVisible ? 0 : SWP_SHOWWINDOW);
    if (w->Destroyed) return wasVisible;
    if (state == SW_MINIMIZE && top && ActiveWindow() == w) {
      Activate(NextToActivate(w), false, false);
    } else if (activate && ActiveWindow() != w && !w->Destroyed) {
      Activate(w, false, true);
    }
    return wasVisible;
  }
  if (!wasVisible) {
    UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
    // Showing without activation also keeps the window's place in the z-order; otherwise a
    // top-level window is raised and SetWindowPosImpl activates it.
    if (!activate) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    if (!top) flags |= SWP_NOZORDER;
    SetWindowPosImpl(w, HWND_TOP, 0, 0, 0, 0, flags);
  } else if (activate && ActiveWindow() != w) {
    Activate(w, false, true);
  }
  return wasVisible;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !placement) return FALSE;
  placement->flags = 0;
  // The state bits are tested before WS_VISIBLE, so a hidden minimised window reports
  // SW_SHOWMINIMIZED and not SW_HIDE.
  placement->showCmd = (w->Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                       : (w->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->Style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  // While minimised, Window holds the parking place at -32000, so the saved rectangle is given
  // instead.
  placement->rcNormalPosition = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->HasNormalRect ? w->NormalRect : w->Window;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !placement) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  // A minimised or maximised window only notes the rectangle, which takes effect when it is
  // restored. Otherwise the window moves first, so that if ShowWindow then maximises it,
  // MinMaximize saves the new rectangle as the normal one.
  if (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    w->NormalRect = r;
    w->HasNormalRect = true;
  } else {
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, int(placement->showCmd));
  return TRUE;
}

// ---- deferred positions: applied in order at the end -------------------------------------------
namespace {
// The object behind an HDWP: made by BeginDeferWindowPos, filled by DeferWindowPos and freed by
// EndDeferWindowPos.
struct TDeferred {
  std::vector<WINDOWPOS> Items;
};
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  auto* d = new TDeferred();
  // The count only reserves room; more windows may be added, and zero or less is accepted.
  if (count > 0) d->Items.reserve(size_t(count));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto* d = static_cast<TDeferred*>(info);
  // A bad window handle adds nothing and gives the same batch back, so the entries gathered so far
  // can still be applied.
  if (!d || !FromHandle(hwnd)) return d;
  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  wp.x = x;
  wp.y = y;
  wp.cx = cx;
  wp.cy = cy;
  wp.flags = flags;
  d->Items.push_back(wp);
  return d;
}

BOOL EndDeferWindowPos(HDWP info) {
  auto* d = static_cast<TDeferred*>(info);
  if (!d) return FALSE;
  // Handles are looked up again here, so a window destroyed since it was added, even by an earlier
  // entry's messages, fails alone and the rest go on. Single failures do not change the result.
  for (const WINDOWPOS& wp : d->Items)
    SetWindowPos(wp.hwnd, wp.hwndInsertAfter, wp.x, wp.y, wp.cx, wp.cy, wp.flags);
  // The batch ends here, and its handle must not be used again.
  delete d;
  return TRUE;
}

}  // namespace win
