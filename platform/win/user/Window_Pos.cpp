// Window position and size: the geometry queries, SetWindowPos and what
// goes through it (showing, minimising, maximising, placements, deferred
// positions).
#include "platform/win/user/Window.h"

#include <algorithm>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

// ---- geometry ----------------------------------------------------------------------------------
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
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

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
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(WORD(int16_t(dx)), WORD(int16_t(dy)));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  const TFrameMetrics fm = FrameMetricsFor(style, exStyle, menu != FALSE);
  const int b = fm.Border + fm.Edge;
  rect->left -= b;
  rect->right += b;
  rect->top -= b + fm.Caption + fm.Menu;
  rect->bottom += b;
  return TRUE;
}

namespace {

// The window manager's SetWindowPos: messages, then the change, then what
// follows from it (activation, painting, display surfaces).
BOOL SetWindowPosImpl(TWnd* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!w || w == Desktop()) return FALSE;
  const HWND hwnd = w->Handle;
  const bool visibleBefore = (w->Style & WS_VISIBLE) != 0;
  if ((flags & SWP_SHOWWINDOW) && visibleBefore) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !visibleBefore) flags &= ~SWP_HIDEWINDOW;
  if (insertAfter == hwnd) flags |= SWP_NOZORDER;

  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  wp.x = (flags & SWP_NOMOVE) ? w->Window.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->Window.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->Window.right - w->Window.left : cx;
  wp.cy = (flags & SWP_NOSIZE) ? w->Window.bottom - w->Window.top : cy;
  wp.flags = flags;
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (w->Destroyed) return FALSE;
    flags = wp.flags;
  }
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;

  const RECT oldWindow = w->Window;
  const RECT oldClient = w->Client;
  RECT newWindow = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  if (flags & SWP_NOMOVE) newWindow = RectOffset(newWindow, oldWindow.left - newWindow.left, oldWindow.top - newWindow.top);
  if (flags & SWP_NOSIZE) {
    newWindow.right = newWindow.left + (oldWindow.right - oldWindow.left);
    newWindow.bottom = newWindow.top + (oldWindow.bottom - oldWindow.top);
  }
  const bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
  const bool sized = (newWindow.right - newWindow.left) != (oldWindow.right - oldWindow.left) ||
                     (newWindow.bottom - newWindow.top) != (oldWindow.bottom - oldWindow.top);

  RECT newClient = RectOffset(oldClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = newWindow;
    params.rgrc[1] = oldWindow;
    params.rgrc[2] = oldClient;
    params.lppos = &wp;
    Send(w, WM_NCCALCSIZE, TRUE, LPARAM(&params));
    if (w->Destroyed) return FALSE;
    newClient = params.rgrc[0];
  }
  const bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
  const bool clientSized = (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
                           (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);

  // Where the window was, its parent shows again.
  const bool redraw = !(flags & SWP_NOREDRAW);
  if (redraw && visibleBefore && (moved || sized || (flags & SWP_HIDEWINDOW))) PaintingHidden(w);

  w->Window = newWindow;
  w->Client = newClient;

  if (!(flags & SWP_NOZORDER)) {
    // The siblings above it, which may no longer be.
    std::vector<HWND> above;
    if (w->Parent && !IsTopLevel(w))
      for (TWnd* k : w->Parent->Children) {
        if (k == w) break;
        above.push_back(k->Handle);
      }
    PlaceInZOrder(w, wp.hwndInsertAfter);
    if (!(flags & SWP_NOOWNERZORDER)) LiftOwned(w);
    if (IsTopLevel(w)) SurfaceRestack();
    // A child raised over siblings that covered it shows the parts they
    // covered (an MDI child brought to the front showed the other child's
    // pixels there).
    if (redraw && visibleBefore && !above.empty()) {
      bool uncovered = false;
      for (TWnd* k : w->Parent->Children) {
        if (k == w) break;
        above.erase(std::remove(above.begin(), above.end(), k->Handle), above.end());
      }
      for (HWND h : above) {
        TWnd* k = FromHandle(h);
        RECT overlap;
        if (k && (k->Style & WS_VISIBLE) && IntersectRect(&overlap, &k->Window, &newWindow)) uncovered = true;
      }
      if (uncovered) InvalidateWindowArea(w, nullptr, true, true, true);
    }
  }
  if (IsTopLevel(w) && (moved || sized)) SurfaceResize(w);

  if (flags & SWP_SHOWWINDOW) {
    w->Style |= WS_VISIBLE;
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
  if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) || !(flags & SWP_NOZORDER))
    RefreshWindowDCs(TopLevelOf(w));

  // Painting: a shown window paints whole; a resized one its new parts (or
  // whole with CS_HREDRAW/CS_VREDRAW); a changed frame repaints.
  if (redraw && IsVisibleChain(w)) {
    if (flags & SWP_SHOWWINDOW) {
      InvalidateWindowArea(w, nullptr, true, true, true);
    } else {
      const UINT cs = w->Class->Style;
      const bool whole = ((cs & CS_HREDRAW) && (newClient.right - newClient.left) != (oldClient.right - oldClient.left)) ||
                         ((cs & CS_VREDRAW) && (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top));
      if (whole || (moved && !IsTopLevel(w))) {
        InvalidateWindowArea(w, nullptr, true, true, true);
      } else if (clientSized) {
        const int oldW = oldClient.right - oldClient.left, oldH = oldClient.bottom - oldClient.top;
        const int newW = newClient.right - newClient.left, newH = newClient.bottom - newClient.top;
        if (newW > oldW) {
          RECT r{oldW, 0, newW, newH};
          InvalidateWindowArea(w, &r, true, false, true);
        }
        if (newH > oldH) {
          RECT r{0, oldH, newW, newH};
          InvalidateWindowArea(w, &r, true, false, true);
        }
      }
      if (sized || (flags & SWP_FRAMECHANGED)) InvalidateWindowArea(w, &newClient, false, true, false);
    }
  }

  // Activation of a top-level window shown or raised.
  if (IsTopLevel(w) && !(flags & SWP_NOACTIVATE) && (w->Style & WS_VISIBLE) &&
      !(w->ExStyle & WS_EX_NOACTIVATE) && ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER)) &&
      w->ThreadId == CurrentThread()) {
    if (ActiveWindow() != w) Activate(w, false, false);
    if (w->Destroyed) return FALSE;
  }
  if ((flags & SWP_SHOWWINDOW) && redraw) {
    EraseNow(w, false);
    if (w->Destroyed) return FALSE;
  }

  wp.x = newWindow.left;
  wp.y = newWindow.top;
  wp.cx = newWindow.right - newWindow.left;
  wp.cy = newWindow.bottom - newWindow.top;
  wp.flags = flags;
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
  if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
  Send(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
  if (w->Destroyed) return TRUE;

  // Hiding the active window passes activation on.
  if ((flags & SWP_HIDEWINDOW) && IsTopLevel(w) && ActiveWindow() == w) Activate(NextToActivate(w), false, false);
  (void)hwnd;
  return TRUE;
}

// Minimise, maximise or restore, with the rectangle and style each state has.
void MinMaximize(TWnd* w, int cmd, UINT extraFlags) {
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_MINMAX, WPARAM(w->Handle), LPARAM(cmd)) != 0) return;
  if (w->Destroyed) return;
  const bool normal = !(w->Style & (WS_MINIMIZE | WS_MAXIMIZE));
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
      w->Style = (w->Style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      target = {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
      break;
    }
    case SW_MINIMIZE: {
      w->Style = (w->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      target = {-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
      if (IsTopLevel(w)) SurfaceShow(w, false);
      break;
    }
    default:  // restore
      w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      break;
  }
  SetWindowPosImpl(w, nullptr, target.left, target.top, target.right - target.left,
                   target.bottom - target.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED | SWP_STATECHANGED | SWP_NOACTIVATE | extraFlags);
  if (!w->Destroyed && cmd != SW_MINIMIZE && IsTopLevel(w) && (w->Style & WS_VISIBLE)) SurfaceShow(w, true);
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosImpl(FromHandle(hwnd), insertAfter, x, y, cx, cy, flags);
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->Style & WS_VISIBLE) != 0;
  const bool top = IsTopLevel(w);
  bool show = true;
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
  placement->showCmd = (w->Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                       : (w->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                       : (w->Style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  placement->ptMinPosition = {-1, -1};
  placement->ptMaxPosition = {-1, -1};
  placement->rcNormalPosition = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->HasNormalRect ? w->NormalRect : w->Window;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  TWnd* w = FromHandle(hwnd);
  if (!w || !placement) return FALSE;
  const RECT& r = placement->rcNormalPosition;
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
struct TDeferred {
  std::vector<WINDOWPOS> Items;
};
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  auto* d = new TDeferred();
  if (count > 0) d->Items.reserve(size_t(count));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto* d = static_cast<TDeferred*>(info);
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
  for (const WINDOWPOS& wp : d->Items)
    SetWindowPos(wp.hwnd, wp.hwndInsertAfter, wp.x, wp.y, wp.cx, wp.cy, wp.flags);
  delete d;
  return TRUE;
}

}  // namespace win
