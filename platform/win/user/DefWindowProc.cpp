// The default window procedure: text, activation, cursors, the non-client
// area's layout and hit testing, system commands, and the move/size loop.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/display/Display.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace detail {

// The frame styles are tested from strongest to weakest and only one sets the border. WS_CAPTION
// contains the WS_DLGFRAME bit, so a captioned window without WS_THICKFRAME gets the dialog frame
// width and never reaches the WS_BORDER case.
TFrameMetrics FrameMetricsFor(DWORD style, DWORD exStyle, bool menu) {
  TFrameMetrics fm;
  if (style & WS_THICKFRAME)
    fm.Border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    fm.Border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    fm.Border = GetSystemMetrics(SM_CXBORDER);
  // The two edge styles add up: a window with both has the sunken edge and the static edge inside
  // its border.
  if (exStyle & WS_EX_CLIENTEDGE) fm.Edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) fm.Edge += GetSystemMetrics(SM_CXBORDER);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be present. A test for nonzero
  // would give a caption to a window that has just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    fm.SmallCaption = (exStyle & WS_EX_TOOLWINDOW) != 0;
    fm.Caption = GetSystemMetrics(fm.SmallCaption ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  // This is the height of a single menu row, since no window is known here. FrameMetricsOf
  // measures the real bar.
  if (menu && !(style & WS_CHILD)) fm.Menu = GetSystemMetrics(SM_CYMENU);
  return fm;
}

// Passes false for the menu and then fills in the measured height. The width is a parameter
// because the window may be about to change size, and the number of menu rows follows from the new
// width, not the current one.
TFrameMetrics FrameMetricsOf(const TWnd* w, int windowWidth) {
  TFrameMetrics fm = FrameMetricsFor(w->Style, w->ExStyle, false);
  // The bar takes as many rows as its items need at this width.
  if (w->Menu && !(w->Style & WS_CHILD)) fm.Menu = MenuBarHeight(w->Handle, w->Menu, windowWidth - 2 * fm.Border);
  return fm;
}

namespace {

// The area inside frame, caption, menu bar and edge, before scroll bars.
RECT InnerRect(const TWnd* w, const RECT& window) {
  // The metrics come from the rectangle given, not from w->Window, so a proposed size is laid out
  // correctly. With border 4, caption 18, edge 2 and no menu, {0, 0, 200, 100} becomes {6, 24,
  // 194, 94}.
  const TFrameMetrics fm = FrameMetricsOf(w, window.right - window.left);
  RECT r = window;
  const int b = fm.Border;
  r.left += b;
  r.right -= b;
  r.top += b + fm.Caption + fm.Menu;
  r.bottom -= b;
  r.left += fm.Edge;
  r.right -= fm.Edge;
  r.top += fm.Edge;
  r.bottom -= fm.Edge;
  // A window smaller than its own frame collapses to an empty area at the left or top, so callers
  // never see a negative width or height.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A bar the style asks for is dropped when the inner area is too narrow to hold it.
// DefaultClientRect and ScrollBarRect both decide through this test and HasHBar, on the area
// before either bar is taken off, which keeps the client area and the bars from overlapping.
bool HasVBar(const TWnd* w, const RECT& inner) {
  return (w->Style & WS_VSCROLL) && inner.right - inner.left >= GetSystemMetrics(SM_CXVSCROLL);
}

bool HasHBar(const TWnd* w, const RECT& inner) {
  return (w->Style & WS_HSCROLL) && inner.bottom - inner.top >= GetSystemMetrics(SM_CYHSCROLL);
}

}  // namespace

// The result is in the same coordinates as the rectangle passed in: WM_NCCALCSIZE gives the
// proposed window rectangle, while hit testing gives one that starts at 0, 0. A minimized window
// has an empty client area at its top left corner.
RECT DefaultClientRect(const TWnd* w, const RECT& window) {
  if (w->Style & WS_MINIMIZE) return {window.left, window.top, window.left, window.top};
  RECT r = InnerRect(w, window);
  const RECT inner = r;
  if (HasVBar(w, inner)) {
    if (w->ExStyle & WS_EX_LEFTSCROLLBAR)
      r.left += GetSystemMetrics(SM_CXVSCROLL);
    else
      r.right -= GetSystemMetrics(SM_CXVSCROLL);
  }
  if (HasHBar(w, inner)) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// In window coordinates, with 0, 0 at the window's top left corner; empty when the bar is absent.
// For an inner area of {6, 24, 194, 94} and two 16 pixel bars on the usual side, the vertical one
// is {178, 24, 194, 78} and the horizontal one {6, 78, 178, 94}, which leaves the 16 x 16 corner
// to neither.
RECT ScrollBarRect(const TWnd* w, int bar) {
  const RECT window{0, 0, w->Window.right - w->Window.left, w->Window.bottom - w->Window.top};
  if (w->Style & WS_MINIMIZE) return {};
  const RECT inner = InnerRect(w, window);
  const bool v = HasVBar(w, inner), h = HasHBar(w, inner);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const bool left = (w->ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
  if (bar == SB_VERT) {
    if (!v) return {};
    RECT r{left ? inner.left : inner.right - cx, inner.top, left ? inner.left + cx : inner.right,
           h ? inner.bottom - cy : inner.bottom};
    return r;
  }
  if (!h) return {};
  RECT r{inner.left, inner.bottom - cy, inner.right, inner.bottom};
  if (v) {
    if (left) r.left += cx;
    else r.right -= cx;
  }
  return r;
}

// In window coordinates, laid out leftwards from the right border; empty when the window lacks the
// button. With width 200, border 4 and 18 x 18 caption sizes, a button is 16 x 14: close is {178,
// 6, 194, 20}, maximize {160, 6, 176, 20} and minimize {144, 6, 160, 20}. Hit testing, tracking
// and the window menu's position all use it, so a change here moves them together.
RECT CaptionButtonRect(const TWnd* w, LRESULT hit) {
  const TFrameMetrics fm = FrameMetricsFor(w->Style, w->ExStyle, false);
  if (!fm.Caption || !(w->Style & WS_SYSMENU)) return {};
  const int width = w->Window.right - w->Window.left;
  const int b = fm.Border;
  const int bw = GetSystemMetrics(fm.SmallCaption ? SM_CXSMSIZE : SM_CXSIZE) - 2;
  const int bh = GetSystemMetrics(fm.SmallCaption ? SM_CYSMSIZE : SM_CYSIZE) - 4;
  const int top = b + 2;
  RECT close{width - b - 2 - bw, top, width - b - 2, top + bh};
  if (hit == HTCLOSE) return close;
  // Either box style reserves the places of both buttons, so a rectangle coming back does not
  // prove that the matching style is set.
  const bool minMax = !fm.SmallCaption && (w->Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  if (hit == HTMAXBUTTON || hit == HTMINBUTTON) {
    if (!minMax) return {};
    RECT max{close.left - 2 - bw, top, close.left - 2, top + bh};
    if (hit == HTMAXBUTTON) return max;
    return {max.left - bw, top, max.left, top + bh};
  }
  if (hit == HTHELP) {
    // The help button takes the place where maximize would be, so it exists only when neither box
    // style is in effect.
    if (minMax || !(w->ExStyle & WS_EX_CONTEXTHELP)) return {};
    return {close.left - 2 - bw, top, close.left - 2, top + bh};
  }
  if (hit == HTSYSMENU) {
    if (fm.SmallCaption) return {};
    return {b, b, b + GetSystemMetrics(SM_CXSIZE), b + fm.Caption - 1};
  }
  return {};
}

// Works from the outside in: border, caption, menu bar, client edge, scroll bars, client. Each
// test relies on the earlier ones having ruled out the outer parts; the caption test, for example,
// checks only the y coordinate.
LRESULT DefaultHitTest(TWnd* w, POINT screen) {
  const RECT wr = ScreenWindowRect(w);
  if (!RectHas(wr, screen)) return HTNOWHERE;
  // A minimized window is caption all over, so a press anywhere on it acts as a press on its
  // caption.
  if (w->Style & WS_MINIMIZE) return HTCAPTION;
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  const TFrameMetrics fm = FrameMetricsOf(w, width);
  const int b = fm.Border;
  if (b > 0 && (p.x < b || p.y < b || p.x >= width - b || p.y >= height - b)) {
    // A fixed or maximized frame cannot be dragged, so its border gets a code that NcLButtonDown
    // ignores.
    if (!(w->Style & WS_THICKFRAME) || (w->Style & WS_MAXIMIZE)) return HTBORDER;
    // Corner grips run along both sides of a corner, further than the border is thick. With border
    // 4 and SM_CYSIZE 18 they are 22 pixels long, so both (10, 1) and (1, 10) give HTTOPLEFT.
    const int corner = GetSystemMetrics(SM_CYSIZE) + b;
    if (p.y < b) return p.x < corner ? HTTOPLEFT : p.x >= width - corner ? HTTOPRIGHT : HTTOP;
    if (p.y >= height - b) return p.x < corner ? HTBOTTOMLEFT : p.x >= width - corner ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.x < b) return p.y < corner ? HTTOPLEFT : p.y >= height - corner ? HTBOTTOMLEFT : HTLEFT;
    return p.y < corner ? HTTOPRIGHT : p.y >= height - corner ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (fm.Caption && p.y < b + fm.Caption) {
    // Buttons are tested before the caption is assumed; the gaps between and around them count as
    // caption.
    for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP, HTSYSMENU})
      if (RectHas(CaptionButtonRect(w, code), p)) return code;
    return HTCAPTION;
  }
  if (fm.Menu && p.y < b + fm.Caption + fm.Menu) return HTMENU;
  const RECT window{0, 0, width, height};
  const RECT inner = InnerRect(w, window);
  if (!RectHas(inner, p)) return HTBORDER;  // the client edge
  if (RectHas(ScrollBarRect(w, SB_VERT), p)) return HTVSCROLL;
  if (RectHas(ScrollBarRect(w, SB_HORZ), p)) return HTHSCROLL;
  // Computed afresh from the styles instead of read from w->Client, so a window that sets its own
  // client area in WM_NCCALCSIZE is still tested against the default layout.
  const RECT client = DefaultClientRect(w, window);
  if (RectHas(client, p)) return HTCLIENT;
  // The box where both scroll bars meet.
  return (w->Style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTGROWBOX;
}

}  // namespace detail

namespace {

// ---- caption buttons ---------------------------------------------------------------------
// Pressing a caption button: it stays pressed while the pointer is over it;
// releasing over it gives its command.
bool TrackCaptionButton(TWnd* w, LRESULT hit) {
  // The loop below dispatches messages, and any of them may destroy the window. The handle is kept
  // and looked up again on each pass, as w itself could dangle.
  const HWND hwnd = w->Handle;
  const RECT button = CaptionButtonRect(w, hit);
  if (RectEmpty(button)) return false;
  auto paint = [&](bool pressed) {
    TWnd* self = FromHandle(hwnd);
    if (!self || !IsWindowVisible(hwnd)) return;
    // A window DC, because the button rectangle is in window coordinates and lies outside the
    // client area.
    HDC dc = GetWindowDC(hwnd);
    DrawCaptionButton(self, dc, hit, pressed);
    ReleaseDC(hwnd, dc);
  };
  // With the capture held, moves and the release arrive here even when the pointer has left the
  // window.
  SetCapture(hwnd);
  bool inside = true;
  paint(true);
  for (;;) {
    MSG m;
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // GetMessage returned 0 for WM_QUIT, which is now off the queue. Posting it again with the
      // same exit code lets the outer message loop end too.
      PostQuitMessage(int(m.wParam));
      inside = false;
      break;
    }
    TWnd* self = FromHandle(hwnd);
    // Losing the capture cancels the press, so WM_CANCELMODE or another window's SetCapture ends
    // the loop without a command.
    if (!self || GetCapture() != hwnd) {
      inside = false;
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      // The window's position is read again for each message, as the window may have moved since
      // the press; the button rectangle is relative to it and stays valid.
      const RECT wr = ScreenWindowRect(self);
      const bool now = RectHas(button, POINT{m.pt.x - wr.left, m.pt.y - wr.top});
      if (now != inside) paint(now);
      inside = now;
      // inside was just updated from the release's own position, so letting go outside the button
      // gives no command.
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      inside = false;
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // Released only while still ours; otherwise another window would lose the capture it has taken.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (inside) paint(false);
  return inside && IsWindow(hwnd);
}

// ---- the move and size loop --------------------------------------------------------------
void MoveSizeLoop(TWnd* w, WPARAM cmd) {
  const HWND hwnd = w->Handle;
  // The low four bits of a system command carry extra data. SC_SIZE is 0xF000, so 0xF008 is a size
  // command with edge 8, WMSZ_BOTTOMRIGHT. An edge of 0 means sizing began without a chosen edge,
  // as from the window menu.
  const bool move = (cmd & 0xFFF0) == SC_MOVE;
  int edge = int(cmd & 0x000F);  // WMSZ_* for sizing
  if (move && (w->Style & WS_MAXIMIZE)) return;
  if (!move && (!(w->Style & WS_THICKFRAME) || (w->Style & WS_MAXIMIZE))) return;
  if (HasHook(WH_CBT)) {
    // A nonzero answer from the hook forbids the move or size. The hook sees a copy of the
    // rectangle, and changes to it are not read back.
    RECT r = ScreenWindowRect(w);
    if (CallHooks(WH_CBT, HCBT_MOVESIZE, WPARAM(hwnd), LPARAM(&r)) != 0) return;
  }
  // When the display takes over the drag, the loop below does not run. The sizing hit codes and
  // WMSZ_* values follow the same order, so edge 1 (WMSZ_LEFT) maps to HTLEFT and edge 8 to
  // HTBOTTOMRIGHT.
  if (w->Surface && display::Current().BeginNativeMoveSize(uintptr_t(hwnd), move ? int(HTCAPTION) : int(HTLEFT + edge - 1)))
    return;

  MINMAXINFO mmi;
  {
    const RECT work = display::Current().WorkArea();
    const SIZE screen = display::Current().ScreenSize();
    mmi.ptMaxSize = {work.right - work.left, work.bottom - work.top};
    mmi.ptMaxPosition = {work.left, work.top};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {screen.cx + 12, screen.cy + 12};
    // The limits are asked once, before the loop, and hold for the whole drag. The handler may
    // change them, or destroy the window, hence the check after it.
    Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (!IsWindow(hwnd)) return;
  }
  // Tells a drag from a move begun by keyboard or menu: a drag ends when the button is released,
  // the other kind also when it is pressed.
  const bool byMouse = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  POINT start;
  GetCursorPos(&start);
  const RECT orig = ScreenWindowRect(w);
  // Rectangles in the loop are in screen coordinates, while SetWindowPos wants a child's position
  // relative to its parent; this origin converts between them.
  const POINT parentOrigin = ParentOrigin(w);
  POINT offset{0, 0};  // keyboard moves

  SetCapture(hwnd);
  Send(w, WM_ENTERSIZEMOVE, 0, 0);

  // Each step is worked out from the original rectangle and the total distance, not from the last
  // position. Clamping or a handler's correction in one step therefore does not build up in the
  // next.
  auto apply = [&](int dx, int dy) {
    TWnd* self = FromHandle(hwnd);
    if (!self) return;
    RECT r = orig;
    if (move) {
      r = RectOffset(r, dx, dy);
      // The handler may edit the rectangle in place, and the edited position is used below.
      // WM_SIZING works the same way for sizes.
      Send(self, WM_MOVING, 0, LPARAM(&r));
    } else {
      const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
      const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
      const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
      const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
      if (left) r.left += dx;
      if (right) r.right += dx;
      if (top) r.top += dy;
      if (bottom) r.bottom += dy;
      // Track sizes hold the moving edges.
      const int wmin = mmi.ptMinTrackSize.x, wmax = std::max(mmi.ptMaxTrackSize.x, wmin);
      // A maximum below the minimum is raised to it, because std::clamp is undefined when its
      // upper bound is less than its lower one.
      const int hmin = mmi.ptMinTrackSize.y, hmax = std::max(mmi.ptMaxTrackSize.y, hmin);
      const int width = std::clamp<int>(r.right - r.left, wmin, wmax);
      const int height = std::clamp<int>(r.bottom - r.top, hmin, hmax);
      // The clamped size is measured from the edge that stays still. Dragging the left edge of a
      // window from 100 to 250 with its right at 300 and a minimum width of 120 puts left at 180,
      // and the right edge does not move.
      if (left) r.left = r.right - width;
      else r.right = r.left + width;
      if (top) r.top = r.bottom - height;
      else r.bottom = r.top + height;
      Send(self, WM_SIZING, WPARAM(edge), LPARAM(&r));
    }
    // Looked up again, as the WM_MOVING or WM_SIZING handler may have destroyed the window.
    self = FromHandle(hwnd);
    if (!self) return;
    SetWindowPos(hwnd, nullptr, r.left - parentOrigin.x, r.top - parentOrigin.y, r.right - r.left,
                 r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
  };

  for (;;) {
    MSG m;
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (!IsWindow(hwnd) || GetCapture() != hwnd) {
      // Capture lost (WM_CANCELMODE or another window took it): the loop ends
      // where the window is; the message goes on as usual.
      TranslateMessage(&m);
      DispatchMessageA(&m);
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      apply(m.pt.x - start.x, m.pt.y - start.y);
      continue;
    }
    if (m.message == WM_LBUTTONUP || (!byMouse && m.message == WM_LBUTTONDOWN)) {
      // The release carries its own position, which may be later than the last move message, so it
      // is applied before the loop ends.
      if (m.message == WM_LBUTTONUP) apply(m.pt.x - start.x, m.pt.y - start.y);
      break;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      if (m.wParam == VK_ESCAPE) {
        // Escape restores the position and size from before the loop, whereas Return keeps the
        // current ones.
        if (IsWindow(hwnd))
          SetWindowPos(hwnd, nullptr, orig.left - parentOrigin.x, orig.top - parentOrigin.y,
                       orig.right - orig.left, orig.bottom - orig.top, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      if (m.wParam == VK_RETURN) break;
      // Arrow keys add up in offset, again measured from the original rectangle: three presses of
      // the right arrow give 24 pixels.
      const int step = 8;
      if (m.wParam == VK_LEFT) offset.x -= step;
      else if (m.wParam == VK_RIGHT) offset.x += step;
      else if (m.wParam == VK_UP) offset.y -= step;
      else if (m.wParam == VK_DOWN) offset.y += step;
      else continue;
      // Sizing without an edge settles on the bottom right corner at the first arrow key; until
      // then mouse moves change no edge.
      if (!move && edge == 0) edge = WMSZ_BOTTOMRIGHT;
      apply(offset.x, offset.y);
      continue;
    }
    // Other keys are swallowed so that typing does not reach the focused window during the move.
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  // Pairs with WM_ENTERSIZEMOVE however the loop ended, as long as the window still exists.
  if (TWnd* self = FromHandle(hwnd)) Send(self, WM_EXITSIZEMOVE, 0, 0);
}

WPARAM ScrollBarKind(LRESULT hit) { return hit == HTVSCROLL ? SB_VERT : SB_HORZ; }

// Where the window menu opens from the keyboard: below the caption icon,
// or below the caption's left end.
POINT WindowMenuPoint(const TWnd* w) {
  const RECT wr = ScreenWindowRect(w);
  const RECT icon = CaptionButtonRect(w, HTSYSMENU);
  if (!RectEmpty(icon)) return POINT{wr.left + icon.left, wr.top + icon.bottom};
  // Without a caption icon, as on tool windows, the menu opens at the lower left end of the
  // caption.
  const TFrameMetrics fm = FrameMetricsFor(w->Style, w->ExStyle, false);
  return POINT{wr.left + fm.Border, wr.top + fm.Border + fm.Caption};
}

}  // namespace

namespace detail {

// Carries out system commands once they reach default handling. The CBT hook comes first, sees the
// full command and can veto it with a nonzero answer; it may also destroy the window, so the
// handle is checked before w is used again.
LRESULT RunSysCommand(TWnd* w, WPARAM cmd, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_SYSCOMMAND, cmd, lParam) != 0) return 0;
  if (!IsWindow(hwnd)) return 0;
  // Masking drops the hit code or sizing edge that senders add in the low four bits; the cases
  // that need it read it from cmd.
  switch (cmd & 0xFFF0) {
    case SC_CLOSE:
      // Alt+F4 and the close button both arrive as SC_CLOSE, so this check covers both for a class
      // with CS_NOCLOSE.
      if (!(w->Class->Style & CS_NOCLOSE)) Send(w, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_MOVE:
    case SC_SIZE: MoveSizeLoop(w, cmd); break;
    case SC_MOUSEMENU:
      // NcLButtonDown adds HTSYSMENU or HTMENU to the command, which tells a press on the caption
      // icon from one on the menu bar.
      if (LRESULT(cmd & 0x000F) == HTSYSMENU) {
        const RECT wr = ScreenWindowRect(w);
        const RECT icon = RectOffset(CaptionButtonRect(w, HTSYSMENU), wr.left, wr.top);
        TrackSystemMenu(hwnd, POINT{icon.left, icon.bottom}, &icon);
      } else {
        TrackMenuBar(hwnd, cmd, lParam);
      }
      break;
    case SC_KEYMENU:
      // Space asks for the window menu, which only a window with
      // WS_SYSMENU has (a copy made while it had the style is kept for
      // its owner's own use, not shown).
      if (lParam == ' ') {
        if (w->Style & WS_SYSMENU) TrackSystemMenu(hwnd, WindowMenuPoint(w), nullptr);
      } else {
        TrackMenuBar(hwnd, cmd, lParam);
      }
      break;
    case SC_VSCROLL:
    case SC_HSCROLL: {
      // The coordinate macros keep the sign, which matters on monitors left of or above the
      // primary one, where screen positions are negative.
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TrackScrollBar(w, (cmd & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, pt);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace detail

namespace {

// Alt or F10 is down and nothing else was pressed since.
thread_local bool gMenuKeyAlone = false;

// Turns a sizing hit code into SC_SIZE plus its WMSZ_* edge: HTLEFT gives SC_SIZE + 1 and
// HTBOTTOMRIGHT gives SC_SIZE + 8. It is the inverse of the mapping MoveSizeLoop uses for the
// native drag.
WPARAM SizeCommandFor(LRESULT hit) { return SC_SIZE + WPARAM(hit - HTLEFT + 1); }

// Nothing is carried out directly here: each press becomes a WM_SYSCOMMAND sent to the window, so
// its own procedure can intercept the command before it reaches RunSysCommand.
LRESULT NcLButtonDown(TWnd* w, WPARAM hit, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  switch (LRESULT(hit)) {
    case HTCAPTION:
      Send(w, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      break;
    case HTMENU:
      Send(w, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
      break;
    case HTSYSMENU:
      Send(w, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
      break;
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT:
    case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
      if (w->Style & WS_THICKFRAME) Send(w, WM_SYSCOMMAND, SizeCommandFor(LRESULT(hit)), lParam);
      break;
    case HTGROWBOX:
      if (w->Style & WS_THICKFRAME) Send(w, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, lParam);
      break;
    case HTVSCROLL:
    case HTHSCROLL:
      // The added hit code sits in the low four bits and is masked off again in RunSysCommand:
      // SC_VSCROLL, 0xF070, plus HTVSCROLL, 7, is 0xF077.
      Send(w, WM_SYSCOMMAND, (hit == WPARAM(HTVSCROLL) ? SC_VSCROLL : SC_HSCROLL) + hit, lParam);
      break;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTHELP: {
      // Caption buttons act on release, so this runs a whole message loop. Afterwards w may be
      // gone, and the window is looked up again.
      if (!TrackCaptionButton(w, LRESULT(hit))) break;
      TWnd* self = FromHandle(hwnd);
      if (!self) break;
      WPARAM cmd = SC_CLOSE;
      // Minimize and maximize turn into restore when the window is already in that state, judged
      // after tracking, not at the press.
      if (LRESULT(hit) == HTMINBUTTON) cmd = (self->Style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE;
      if (LRESULT(hit) == HTMAXBUTTON) cmd = (self->Style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
      if (LRESULT(hit) == HTHELP) cmd = SC_CONTEXTHELP;
      Send(self, WM_SYSCOMMAND, cmd, lParam);
      break;
    }
    default:
      break;
  }
  (void)ScrollBarKind;
  return 0;
}

HCURSOR SizingCursor(LRESULT hit) {
  switch (hit) {
    case HTLEFT: case HTRIGHT: return LoadCursorA(nullptr, IDC_SIZEWE);
    case HTTOP: case HTBOTTOM: return LoadCursorA(nullptr, IDC_SIZENS);
    case HTTOPLEFT: case HTBOTTOMRIGHT: return LoadCursorA(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT: case HTBOTTOMLEFT: return LoadCursorA(nullptr, IDC_SIZENESW);
    default: return LoadCursorA(nullptr, IDC_ARROW);
  }
}

LRESULT DefSetCursor(TWnd* w, WPARAM wParam, LPARAM lParam) {
  // The parent is asked first and can set the cursor for its children by returning nonzero. If the
  // parent passes the message to default handling, it climbs on to the next parent.
  if (w->IsChild() && w->Parent && w->Parent != Desktop()) {
    if (Send(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  // The hit code is a signed 16-bit value: HTERROR, -2, arrives as 0xFFFE and would not compare
  // equal without the cast.
  const LRESULT hit = LRESULT(int16_t(LOWORD(uintptr_t(lParam))));
  if (hit == HTERROR) return FALSE;
  if (hit == HTCLIENT) {
    if (w->Class->Cursor) {
      SetCursor(w->Class->Cursor);
      return TRUE;
    }
    // Without a class cursor the shape is left as it is, and FALSE lets the child that asked go on
    // with its own handling.
    return FALSE;
  }
  if (hit == HTGROWBOX && (w->Style & WS_THICKFRAME)) {
    SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
    return TRUE;
  }
  SetCursor(SizingCursor(hit));
  return TRUE;
}

// A class background may be a system colour index plus one instead of a brush handle: COLOR_WINDOW
// + 1, which is 6, gives the brush of colour 5. The added one keeps colour 0 distinct from a null
// brush.
HBRUSH ClassBrush(TWnd* w) {
  const uintptr_t b = uintptr_t(w->Class->Background);
  if (b > 0 && b <= uintptr_t(SYS_COLOR_COUNT)) return GetSysColorBrush(int(b - 1));
  return w->Class->Background;
}

// The DC's background colour and the returned brush come from the same index, so the area behind
// the text matches the rest of the control.
LRESULT CtlColor(UINT msg, WPARAM wParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  const int back = window ? COLOR_WINDOW : msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE;
  if (dc) {
    SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(back));
  }
  return LRESULT(GetSysColorBrush(back));
}

void PrintWindowTo(TWnd* w, HDC dc, LPARAM flags) {
  const HWND hwnd = w->Handle;
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return;
  // With PRF_NONCLIENT the DC's origin is the window's corner, so the client parts must be shifted
  // by this amount. Without it the origin is already the client's corner and no shift is made.
  const POINT clientOffset{w->Client.left - w->Window.left, w->Client.top - w->Window.top};
  if (flags & PRF_NONCLIENT) PaintNonClient(w, dc);
  const int saved = SaveDC(dc);
  if (flags & PRF_NONCLIENT) OffsetViewportOrgEx(dc, clientOffset.x, clientOffset.y, nullptr);
  if (flags & PRF_ERASEBKGND) Send(w, WM_ERASEBKGND, WPARAM(dc), 0);
  if (flags & PRF_CLIENT) Send(w, WM_PRINTCLIENT, WPARAM(dc), flags);
  if (flags & PRF_CHILDREN) {
    // Handles are collected first because a child's print handler may destroy or reorder windows
    // while the loop runs. Going backwards draws the first child in the list last, over its
    // siblings.
    std::vector<HWND> kids;
    for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) kids.push_back((*it)->Handle);
    for (HWND h : kids) {
      TWnd* c = FromHandle(h);
      // Looks at the child's own WS_VISIBLE bit, not at its ancestors, so the children of a hidden
      // window can still be printed.
      if (!c || !(c->Style & WS_VISIBLE)) continue;
      const int inner = SaveDC(dc);
      OffsetViewportOrgEx(dc, c->Window.left, c->Window.top, nullptr);
      // PRF_NONCLIENT is forced for children: the origin was just moved to the child's window
      // corner, and the flag makes the child draw its frame there and shift its client area to
      // match.
      Send(c, WM_PRINT, WPARAM(dc), flags | PRF_NONCLIENT);
      RestoreDC(dc, inner);
    }
  }
  RestoreDC(dc, saved);
}

// The non-client area: creation, layout, hit testing, painting and activation of
// the frame, its mouse buttons, system commands and the icons.
std::optional<LRESULT> NonClientMessage(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // The name may be a resource number in place of a pointer; reading that as a string would
      // fault, so it is left out.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->Text = cs->lpszName;
      if (w->Surface && !w->Text.empty()) display::Current().SetSurfaceTitle(uintptr_t(hwnd), w->Text);
      // Returning FALSE from WM_NCCREATE would make window creation fail.
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // Both forms of the message pass the proposed window rectangle in and take the client
      // rectangle back in the same place.
      if (wParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        if (p) p->rgrc[0] = DefaultClientRect(w, p->rgrc[0]);
      } else {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r) *r = DefaultClientRect(w, *r);
      }
      return 0;
    }
    case WM_NCHITTEST: return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DefaultNcPaint(w, reinterpret_cast<HRGN>(wParam)); return 0;
    case WM_NCACTIVATE:
      w->NcActive = wParam != FALSE;
      // An lParam of -1 asks for the state to change without repainting the frame; NcActive is
      // recorded either way.
      if (lParam != -1 && IsWindowVisible(hwnd)) DefaultNcPaint(w, nullptr);
      return TRUE;
    case WM_SYSCOMMAND: return RunSysCommand(w, wParam, lParam);
    case WM_NCLBUTTONDOWN: return NcLButtonDown(w, wParam, lParam);
    // On the caption this switches between maximized and restored. A double click on a scroll bar
    // counts as another press, so fast clicking does not lose every second click.
    case WM_NCLBUTTONDBLCLK: {
      const LRESULT hit = LRESULT(wParam);
      if (hit == HTCAPTION && (w->Style & WS_MAXIMIZEBOX))
        Send(w, WM_SYSCOMMAND, (w->Style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (hit == HTSYSMENU && !(w->Class->Style & CS_NOCLOSE))
        Send(w, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (hit == HTVSCROLL || hit == HTHSCROLL)
        return NcLButtonDown(w, wParam, lParam);
      return 0;
    }
    case WM_NCRBUTTONUP:
      if (LRESULT(wParam) == HTCAPTION || LRESULT(wParam) == HTSYSMENU)
        Send(w, WM_CONTEXTMENU, WPARAM(hwnd), lParam);
      return 0;
    case WM_GETICON:
      // A request for any icon but the big one gets the small one, or the big one if no small one
      // was set.
      return LRESULT(wParam == ICON_BIG ? w->IconBig : w->IconSmall ? w->IconSmall : w->IconBig);
    case WM_SETICON: {
      // The previous icon is handed back and not destroyed, so its owner can free it.
      HICON old;
      if (wParam == ICON_BIG) {
        old = w->IconBig;
        w->IconBig = reinterpret_cast<HICON>(lParam);
      } else {
        old = w->IconSmall;
        w->IconSmall = reinterpret_cast<HICON>(lParam);
      }
      if (IsWindowVisible(hwnd)) DefaultNcPaint(w, nullptr);
      return LRESULT(old);
    }
    default:
      return std::nullopt;
  }
}

// The window text.
std::optional<LRESULT> TextMessage(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  switch (msg) {
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam counts the terminating null. With room for 5, the text "Window" is cut to "Wind"
      // and 4 is returned.
      const size_t n = std::min(w->Text.size(), size_t(wParam - 1));
      std::memcpy(buffer, w->Text.data(), n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->Text.size());
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->Text = text ? text : "";
      if (w->Surface) display::Current().SetSurfaceTitle(uintptr_t(hwnd), w->Text);
      if ((w->Style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd)) DefaultNcPaint(w, nullptr);
      return TRUE;
    }
    default:
      return std::nullopt;
  }
}

// Activation, the cursor, context menus, the wheel and the keys that reach the menu
// bar.
std::optional<LRESULT> InputMessage(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  switch (msg) {
    case WM_ACTIVATE:
      // The high word is nonzero for a minimized window, which is not given the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->IsChild() && w->Parent && w->Parent != Desktop()) {
        // The top-level parent may refuse or change the activation; zero means it gave no
        // decision, and the window is then activated.
        const LRESULT r = Send(w->Parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: return DefSetCursor(w, wParam, lParam);
    case WM_IME_CHAR:
      // A double-byte character arrives as its lead byte and then its
      // trail byte.
      if (HIBYTE(LOWORD(wParam))) PostMessageA(hwnd, WM_CHAR, HIBYTE(LOWORD(wParam)), lParam);
      PostMessageA(hwnd, WM_CHAR, LOBYTE(LOWORD(wParam)), lParam);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_RBUTTONUP gives client coordinates, but WM_CONTEXTMENU carries screen coordinates.
      ClientToScreen(hwnd, &pt);
      Send(w, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
      // wParam is passed on unchanged, so the parent still learns which window was clicked.
      if (w->IsChild() && w->Parent && w->Parent != Desktop()) return Send(w->Parent, msg, wParam, lParam);
      // On the caption, the window menu at the pointer.
      if (lParam != -1) {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const LRESULT hit = DefaultHitTest(w, pt);
        if (hit == HTCAPTION || hit == HTSYSMENU) TrackSystemMenu(hwnd, pt, nullptr);
      }
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      if (w->IsChild() && w->Parent && w->Parent != Desktop()) return Send(w->Parent, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt or F10 pressed and released with no key between selects the
      // menu bar.
      if (wParam == VK_MENU || wParam == VK_F10) {
        // Auto-repeat does not set the flag again. If another key cleared it while Alt is held,
        // later repeats of Alt leave it cleared.
        if (!(lParam & KF_REPEAT_BIT)) gMenuKeyAlone = true;
      } else {
        gMenuKeyAlone = false;
      }
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
        // The focused window may be a child, so Alt+F4 is sent to its top-level window.
        TWnd* top = TopLevelOf(w);
        if (top) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      gMenuKeyAlone = false;
      return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
      if ((wParam == VK_MENU || wParam == VK_F10) && gMenuKeyAlone) {
        // Cleared before the command is sent, so that keys handled while a menu is open start from
        // a clean state.
        gMenuKeyAlone = false;
        // Shift+F10 asks for the focused window's context menu instead.
        if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))
          Send(w, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(-1));
        else if (TWnd* top = TopLevelOf(w))
          Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Alt+Space comes this way too: its space reaches RunSysCommand as lParam and opens the
      // window menu.
      gMenuKeyAlone = false;
      // Alt with a character: the menu bar item of that mnemonic.
      if ((lParam & KF_ALTDOWN_BIT) && wParam != VK_TAB && wParam != VK_ESCAPE)
        Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_CANCELMODE:
      // Giving up the capture is also what stops TrackCaptionButton and MoveSizeLoop, which leave
      // as soon as the window no longer holds it.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    default:
      return std::nullopt;
  }
}

// Closing, moving and sizing, erasing, painting and printing, and colours.
std::optional<LRESULT> WindowMessage(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = w->Handle;
  switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Size limits apply to real size changes of windows in the normal state that are either
      // sizable or overlapped. Popups and children without WS_THICKFRAME may take any size.
      if (wp && !(wp->flags & SWP_NOSIZE) && !(w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) &&
          ((w->Style & WS_THICKFRAME) || !(w->Style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi;
        const SIZE screen = display::Current().ScreenSize();
        // The same defaults as in MoveSizeLoop, so a size set by a program and one set by dragging
        // obey the same limits.
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {screen.cx + 12, screen.cy + 12};
        const RECT work = display::Current().WorkArea();
        mmi.ptMaxSize = {work.right - work.left, work.bottom - work.top};
        mmi.ptMaxPosition = {work.left, work.top};
        Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
        // The minimum wins when the handler sets a smaller maximum: with 120 and 100 the width
        // becomes 120. This also keeps the bounds valid for std::clamp.
        wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
      }
      return 0;
    }
    // WM_MOVE and WM_SIZE are sent from here, so a window procedure that handles this message
    // without passing it on does not get them from this default handling.
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & SWP_NOCLIENTMOVE)) {
        const POINT p{w->Client.left, w->Client.top};
        Send(w, WM_MOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
      }
      // The WM_MOVE handler may have destroyed the window, so w is not used past this point.
      TWnd* self = FromHandle(hwnd);
      // A new state (maximized, restored) is told even when the size stays.
      if (self && (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED))) {
        const WPARAM kind = (self->Style & WS_MINIMIZE) ? SIZE_MINIMIZED
                            : (self->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        const int cw = self->Client.right - self->Client.left, ch = self->Client.bottom - self->Client.top;
        Send(self, WM_SIZE, kind, MAKELPARAM(WORD(cw), WORD(ch)));
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(w);
      // Zero tells BeginPaint that the background was not erased, which it reports in the fErase
      // field of PAINTSTRUCT.
      if (!brush || !wParam) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair validates the update region; without it WM_PAINT would keep
      // coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINT:
      if (wParam) PrintWindowTo(w, reinterpret_cast<HDC>(wParam), lParam);
      return 0;
    case WM_SETREDRAW:
      // Drawing is off by hiding the window from painting, without the
      // messages of hiding; turning it on does not repaint.
      if (wParam) w->Style |= WS_VISIBLE;
      else w->Style &= ~WS_VISIBLE;
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      return CtlColor(msg, wParam);
    default:
      return std::nullopt;
  }
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  // The handlers are tried in turn until one returns a value. A result of 0 still counts as
  // handled, because the test is whether the optional holds a value. A handler that may destroy
  // the window, as WM_CLOSE does, returns a value, so w is not passed on to the next one.
  for (auto handler : {&NonClientMessage, &TextMessage, &InputMessage, &WindowMessage})
    if (const auto r = handler(w, msg, wParam, lParam)) return *r;
  return 0;
}

}  // namespace win
