// The "ScrollBar" class.
#include "platform/win/controls/ScrollBarCtl.h"

#include <algorithm>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBarGeometry.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Runs a scroll bar or a size grip from one window procedure. Position, range and pressed part
// live in a TScrollBarData tied to the window from WM_NCCREATE to WM_NCDESTROY, and the layout is
// worked out from it afresh at each use. Position and range change through SetInfo, while mouse
// and keys only report to the parent, which has to set the new position itself. A press runs its
// own message loop in Track until the button comes up. A report may destroy the window, so its
// result decides whether the data may still be touched.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool IsGrip(HWND h) { return (StyleOf(h) & (SBS_SIZEGRIP | SBS_SIZEBOX)) != 0; }

// The bar fills the client area; its arrows and a thumb without a page are
// square on its thickness.
TScrollGeometry Geometry(HWND h, const TScrollBarData& d) {
  RECT c;
  GetClientRect(h, &c);
  const bool vertical = (StyleOf(h) & SBS_VERT) != 0;
  // The thickness is the width of a vertical bar and the height of a horizontal one: 17 by 200
  // with SBS_VERT passes 17, and so does 200 by 17 without it.
  return ScrollGeometry(c, vertical, vertical ? c.right : c.bottom, 0, IsWindowEnabled(h), d);
}

void Paint(HWND h, HDC dc, TScrollBarData* d) {
  RECT c;
  GetClientRect(h, &c);
  if (IsGrip(h)) {
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    // A plain SBS_SIZEBOX stops at the face colour. The glyph goes into a square in the corner: in
    // a 20 by 16 client the side is 16 and the square runs from (4, 0) to (20, 16).
    if (StyleOf(h) & SBS_SIZEGRIP) {
      const int side = std::min(c.right, c.bottom);
      RECT grip{c.right - side, c.bottom - side, c.right, c.bottom};
      DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    return;
  }
  const TScrollGeometry g = Geometry(h, *d);
  // The parent is asked for the track's brush only when there is a track.
  HBRUSH track = nullptr;
  if (!RectEmpty(TrackRect(g)) && !ControlColorBrush(h, dc, WM_CTLCOLORSCROLLBAR, &track)) return;
  PaintScrollBarParts(dc, g, *d, !g.ThumbBottom, track ? track : GetSysColorBrush(COLOR_SCROLLBAR));
}

void Redraw(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  // Paints at once instead of waiting for the queue to empty, so a pressed arrow or a dragged
  // thumb keeps up with the pointer.
  UpdateWindow(h);
}

// False when the bar is gone after its parent heard (see Alive).
[[nodiscard]] bool Report(HWND h, WORD code, int pos) {
  // The message carries 16 bits of position, so 70000 arrives as 4464.
  return SendToParent(h, (StyleOf(h) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), LPARAM(h));
}

// Holds the part pressed until the button comes up, repeating arrows and
// pages and dragging the thumb.
void Track(HWND h, TScrollBarData* d, POINT p) {
  const TScrollGeometry g = Geometry(h, *d);
  const int part = PartAt(g, p);
  // A zero ThumbBottom means the bar has no thumb; then there is nothing to scroll and even the
  // arrows stay dead.
  if (part == sbpNone || !g.ThumbBottom) return;
  if (part == sbpArrowFirst && (d->Arrows & ESB_DISABLE_LTUP)) return;
  if (part == sbpArrowLast && (d->Arrows & ESB_DISABLE_RTDN)) return;
  SetCapture(h);
  d->Pressed = part;
  // Where along the thumb it was gripped, so it does not jump to the pointer. With the thumb at 40
  // and the press at 46 this is 6; a move to 60 then puts the thumb's start at 54.
  const int grab = (g.Vertical ? p.y : p.x) - g.ThumbTop;
  if (part == sbpThumb) {
    d->Tracking = true;
    d->TrackPos = d->Pos;
  } else if (!Report(h, ScrollCodeOf(part), 0)) {
    return;
  }
  Redraw(h);
  UINT_PTR timer = part == sbpThumb ? 0 : SetTimer(h, 1, kFirstRepeatMs, nullptr);
  POINT last = p;
  for (;;) {
    MSG m;
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // WM_QUIT was meant for the outer message loop, so it is posted again with its exit code
      // before this loop ends.
      PostQuitMessage(int(m.wParam));
      break;
    }
    // The message before this one may have destroyed the bar or taken its capture. The message in
    // hand belongs to someone else by then, so it is still delivered before leaving.
    if (!Alive(h) || GetCapture() != h) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      break;
    }
    if (m.message == WM_TIMER && m.hwnd == h && m.wParam == 1) {
      // With the pointer off the part the timer keeps running but reports nothing, so repeating
      // resumes when the pointer comes back.
      if (PartAt(Geometry(h, *d), last) == part && !Report(h, ScrollCodeOf(part), 0)) return;
      // Setting the same timer id again replaces its period: the first repeat comes after 400 ms,
      // the later ones 50 ms apart.
      SetTimer(h, 1, kRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
      last = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      if (part == sbpThumb) {
        const int pos = PosAtThumbOffset(Geometry(h, *d), *d, (g.Vertical ? last.y : last.x) - grab);
        // Moves that map to the same position are dropped, so the parent hears of each change
        // once.
        if (pos != d->TrackPos) {
          d->TrackPos = pos;
          if (!Report(h, SB_THUMBTRACK, pos)) return;
          Redraw(h);
        }
      } else {
        // The part looks released while the pointer is off it and pressed again on return; sliding
        // onto another part never presses that one.
        const int now = PartAt(Geometry(h, *d), last) == part ? part : sbpNone;
        if (now != d->Pressed) {
          d->Pressed = now;
          Redraw(h);
        }
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP && m.hwnd == h) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    // Other mouse input is swallowed, so no window reacts to it during the press.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The data went with the window, so this test must come before the first use of d below.
  if (!Alive(h)) return;
  if (timer) KillTimer(h, 1);
  if (GetCapture() == h) ReleaseCapture();
  d->Pressed = sbpNone;
  if (part == sbpThumb) {
    const int pos = d->TrackPos;
    // Cleared before the parent hears, so a handler that sets or reads the bar finds the drag
    // over. The position was copied first for the report.
    d->Tracking = false;
    if (!Report(h, SB_THUMBPOSITION, pos)) return;
  }
  if (Report(h, SB_ENDSCROLL, 0)) Redraw(h);
}

TScrollBarData* DataOf(HWND h) {
  char name[16];
  // The scroll info hooks can be handed a window of another class, whose control data has another
  // type; the class name is checked before the data is read as a scroll bar's.
  if (!GetClassNameA(h, name, sizeof name) || !EqualsNoCase(name, WC_SCROLLBAR)) return nullptr;
  return ControlData<TScrollBarData>(h);
}

int SetInfo(HWND h, LPCSCROLLINFO info, BOOL redraw) {
  TScrollBarData* d = DataOf(h);
  if (!d || !info) return 0;
  ApplyScrollInfo(*d, *info);
  // Copied now because the window, and d with it, may be gone after EnableWindow.
  const int pos = d->Pos;
  // Whoever hears of the focus going with the bar's enabling may destroy it.
  if ((info->fMask & SIF_DISABLENOSCROLL) && (EnableWindow(h, Scrollable(*d)), !Alive(h))) return pos;
  if (redraw) Redraw(h);
  return pos;
}

BOOL GetInfo(HWND h, LPSCROLLINFO info) {
  TScrollBarData* d = DataOf(h);
  if (!d || !info) return FALSE;
  ReadScrollInfo(*d, *info);
  return TRUE;
}

// Returns whether the key was used. Arrows across the bar's direction are left to the default
// procedure. Report's result can be ignored because nothing touches the window afterwards.
bool OnKey(HWND h, WPARAM vk) {
  const bool vertical = (StyleOf(h) & SBS_VERT) != 0;
  switch (vk) {
    case VK_UP: if (vertical) (void)Report(h, SB_LINEUP, 0); return vertical;
    case VK_DOWN: if (vertical) (void)Report(h, SB_LINEDOWN, 0); return vertical;
    case VK_LEFT: if (!vertical) (void)Report(h, SB_LINELEFT, 0); return !vertical;
    case VK_RIGHT: if (!vertical) (void)Report(h, SB_LINERIGHT, 0); return !vertical;
    case VK_PRIOR: (void)Report(h, SB_PAGEUP, 0); return true;
    case VK_NEXT: (void)Report(h, SB_PAGEDOWN, 0); return true;
    case VK_HOME: (void)Report(h, SB_TOP, 0); return true;
    case VK_END: (void)Report(h, SB_BOTTOM, 0); return true;
    default: return false;
  }
}

LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TScrollBarData* d = ControlData<TScrollBarData>(h);
  if (!d) {
    // Messages that come before WM_NCCREATE find no data yet, and take the default path.
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    d = CreateControlData<TScrollBarData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint)) return *r;
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlData<TScrollBarData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      if (IsGrip(h) && LOWORD(uintptr_t(lParam)) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (IsGrip(h)) {
        // The grip sizes the window it sits in from its bottom-right corner.
        HWND top = GetAncestor(h, GA_ROOT);
        if (top && (GetWindowLongPtrA(top, GWL_STYLE) & WS_THICKFRAME)) {
          POINT s = p;
          // SC_SIZE takes the pointer in screen coordinates, while the button message gave client
          // ones.
          ClientToScreen(h, &s);
          SendMessageA(top, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, MAKELPARAM(WORD(s.x), WORD(s.y)));
        }
        return 0;
      }
      // Whoever hears of the focus moving may destroy the bar.
      if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_TABSTOP) && (SetFocus(h), !Alive(h))) return 0;
      Track(h, d, p);
      return 0;
    }
    case WM_KEYDOWN:
      if (!IsGrip(h) && OnKey(h, wParam)) return 0;
      break;
    case WM_GETDLGCODE:
      return IsGrip(h) ? 0 : DLGC_WANTARROWS;
    case SBM_SETPOS: {
      // Read before SetInfo overwrites it, since the sender is owed the previous position.
      const int old = d->Pos;
      SCROLLINFO si;
      si.fMask = SIF_POS;
      si.nPos = int(intptr_t(wParam));
      SetInfo(h, &si, BOOL(lParam));
      return old;
    }
    case SBM_GETPOS:
      return d->Pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int old = d->Pos;
      SCROLLINFO si;
      si.fMask = SIF_RANGE;
      si.nMin = int(intptr_t(wParam));
      si.nMax = int(lParam);
      SetInfo(h, &si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = d->Min;
      if (lParam) *reinterpret_cast<int*>(lParam) = d->Max;
      return 0;
    case SBM_ENABLE_ARROWS:
      d->Arrows = UINT(wParam);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case SBM_SETSCROLLINFO:
      return SetInfo(h, reinterpret_cast<LPCSCROLLINFO>(lParam), BOOL(wParam));
    case SBM_GETSCROLLINFO:
      return GetInfo(h, reinterpret_cast<LPSCROLLINFO>(lParam));
    case SBM_GETSCROLLBARINFO: {
      auto* info = reinterpret_cast<SCROLLBARINFO*>(lParam);
      if (!info) return FALSE;
      RECT wr;
      GetWindowRect(h, &wr);
      const TScrollGeometry g = Geometry(h, *d);
      FillScrollBarInfo(*info, g, wr, *d);
      // Entry 0 describes the whole bar, the others its parts. Without a thumb the bar counts as
      // unavailable and the thumb as invisible.
      if (!g.ThumbBottom) info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE, info->rgstate[sbpThumb] |= STATE_SYSTEM_INVISIBLE;
      if (!IsWindowVisible(h)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterScrollBarClass() {
  // With CS_DBLCLKS a quick second press arrives as WM_LBUTTONDBLCLK, which the procedure treats
  // like a first one, so fast clicks on an arrow all count.
  RegisterControlClass(WC_SCROLLBAR, &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
  TScrollBarControlHooks hooks;
  hooks.SetInfo = &SetInfo;
  hooks.GetInfo = &GetInfo;
  SetScrollBarControlHooks(hooks);
}
}  // namespace detail

}  // namespace win
