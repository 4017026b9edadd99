/*
 * Keeps, lays out, paints and tracks a window's two standard scroll bars. Each bar's numbers live
 * in the window's record; SetScrollInfo is where range, page and position change, and the position
 * and range calls go through it. A bar is shown or hidden by its style bit and a frame change.
 * Where its parts lie is worked out afresh for each paint and query. TrackScrollBar runs a message
 * loop of its own and finds the window again by handle after its sends, since a handler may
 * destroy it.
 */
#include "platform/win/user/ScrollBars.h"

#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBarGeometry.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// A held arrow or page acts at once, again after the first delay and then at the repeat interval:
// held for 600 ms it asks for about six steps, at 0, 400, 450, 500, 550 and 600 ms.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

TScrollBarControlHooks gControlHooks;

// Null for SB_CTL, SB_BOTH or an unknown bar. Geometry dereferences the result unchecked, so it
// must be given SB_HORZ or SB_VERT.
TScrollBarData* DataOf(TWnd* w, int bar) {
  if (bar == SB_HORZ) return &w->HScroll;
  if (bar == SB_VERT) return &w->VScroll;
  return nullptr;
}

// The bar in window coordinates: arrows and a thumb without a page as the
// system metrics say.
TScrollGeometry Geometry(TWnd* w, int bar) {
  const bool vertical = bar == SB_VERT;
  return ScrollGeometry(ScrollBarRect(w, bar), vertical, GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL),
                        GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB), true, *DataOf(w, bar));
}

bool Disabled(const TScrollBarData& d) { return BothArrowsDisabled(d) || !Scrollable(d); }

void RedrawBar(TWnd* w, int bar) {
  if (!IsVisibleChain(w) || RectEmpty(ScrollBarRect(w, bar))) return;
  HDC dc = GetWindowDC(w->Handle);
  if (!dc) return;
  PaintScrollBar(w, bar, dc);
  ReleaseDC(w->Handle, dc);
}

}  // namespace

void SetScrollBarControlHooks(const TScrollBarControlHooks& hooks) { gControlHooks = hooks; }

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info) return 0;
  if (bar == SB_CTL) return gControlHooks.SetInfo ? gControlHooks.SetInfo(hwnd, info, redraw) : 0;
  TWnd* w = FromHandle(hwnd);
  if (!w) return 0;
  TScrollBarData* d = DataOf(w, bar);
  if (!d) return 0;
  ApplyScrollInfo(*d, *info);

  // The standard bars come and go with their range, or stay disabled.
  const DWORD styleBit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  const bool scrollable = Scrollable(*d);
  // Only a new range or page can show, hide or disable the bar; a position by itself leaves it as
  // it is, even with SIF_DISABLENOSCROLL set.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    if (info->fMask & SIF_DISABLENOSCROLL) {
      if (!(w->Style & styleBit)) ShowScrollBar(hwnd, bar, TRUE);
      EnableScrollBar(hwnd, UINT(bar), scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    } else if (bool(w->Style & styleBit) != scrollable) {
      ShowScrollBar(hwnd, bar, scrollable ? TRUE : FALSE);
    }
  }
  // Showing the bar sends messages to the window, whose handlers may destroy it, so w is looked up
  // afresh before it is used again.
  w = FromHandle(hwnd);
  if (!w) return 0;
  if (redraw) RedrawBar(w, bar);
  return DataOf(w, bar)->Pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info) return FALSE;
  if (bar == SB_CTL) return gControlHooks.GetInfo ? gControlHooks.GetInfo(hwnd, info) : FALSE;
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  TScrollBarData* d = DataOf(w, bar);
  if (!d) return FALSE;
  ReadScrollInfo(*d, *info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  GetScrollInfo(hwnd, bar, &si);
  const int old = si.nPos;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  const DWORD style = show ? (w->Style | bits) : (w->Style & ~bits);
  if (style == w->Style) return TRUE;
  w->Style = style;
  // The style bit alone moves nothing: SWP_FRAMECHANGED makes the window work out its client area
  // again, now with or without the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// Answers whether a flag changed, not whether the call was valid: disabling the same arrow twice
// gives TRUE and then FALSE.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (!(bar == UINT(b) || bar == SB_BOTH)) continue;
    TScrollBarData* d = DataOf(w, b);
    if (d->Arrows != arrows) {
      d->Arrows = arrows;
      changed = true;
      RedrawBar(w, b);
    }
  }
  return changed ? TRUE : FALSE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG idObject, SCROLLBARINFO* info) {
  if (!info || info->cbSize != sizeof(SCROLLBARINFO)) return FALSE;
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL) return FALSE;
  const int bar = idObject == OBJID_VSCROLL ? SB_VERT : SB_HORZ;
  const TScrollBarData& d = *DataOf(w, bar);
  const TScrollGeometry g = Geometry(w, bar);
  const RECT wr = ScreenWindowRect(w);
  FillScrollBarInfo(*info, g, RectOffset(g.Bar, wr.left, wr.top), d);
  const DWORD styleBit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  // Invisible means the window has no such bar; offscreen means it has the style but no room for
  // the bar at present.
  if (!(w->Style & styleBit)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  else if (RectEmpty(g.Bar)) info->rgstate[0] |= STATE_SYSTEM_OFFSCREEN;
  if (Disabled(d)) info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (d.Arrows & ESB_DISABLE_LTUP) info->rgstate[sbpArrowFirst] |= STATE_SYSTEM_UNAVAILABLE;
  if (d.Arrows & ESB_DISABLE_RTDN) info->rgstate[sbpArrowLast] |= STATE_SYSTEM_UNAVAILABLE;
  if (!g.ThumbBottom) info->rgstate[sbpThumb] |= STATE_SYSTEM_INVISIBLE;
  return TRUE;
}

namespace detail {

void PaintScrollBar(TWnd* w, int bar, HDC dc) {
  const TScrollGeometry g = Geometry(w, bar);
  if (RectEmpty(g.Bar)) return;
  const TScrollBarData& d = *DataOf(w, bar);
  PaintScrollBarParts(dc, g, d, Disabled(d), GetSysColorBrush(COLOR_SCROLLBAR));
}

// Handles a press on a bar until the button is released, capture is lost, the window goes or the
// program quits. False means the press met nothing that can scroll and changed nothing; true is
// returned after tracking, even when a handler destroyed the window meanwhile.
bool TrackScrollBar(TWnd* w, int bar, POINT screen) {
  const HWND hwnd = w->Handle;
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const TScrollGeometry g = Geometry(w, bar);
  const RECT wr = ScreenWindowRect(w);
  const int part = PartAt(g, POINT{screen.x - wr.left, screen.y - wr.top});
  TScrollBarData* d = DataOf(w, bar);
  if (part == sbpNone || Disabled(*d)) return false;
  if (part == sbpArrowFirst && (d->Arrows & ESB_DISABLE_LTUP)) return false;
  if (part == sbpArrowLast && (d->Arrows & ESB_DISABLE_RTDN)) return false;

  auto send = [&](WORD code, int pos) {
    // The message carries 16 bits of the position: 70000 arrives as 4464. During a thumb drag the
    // full number stays in TrackPos.
    if (TWnd* self = FromHandle(hwnd)) Send(self, msg, MAKEWPARAM(code, WORD(pos)), 0);
  };

  SetCapture(hwnd);
  d->Pressed = part;
  RedrawBar(w, bar);
  // How far into the thumb the pointer took hold, so the thumb does not jump to it: pressed at 45
  // on a thumb starting at 40 gives 5, and moving to 65 asks for a thumb at 60.
  const int grabOffset = (g.Vertical ? screen.y - wr.top - g.Bar.top : screen.x - wr.left - g.Bar.left) - g.ThumbTop;
  UINT_PTR timer = 0;
  POINT last = screen;
  auto stillOver = [&]() {
    TWnd* self = FromHandle(hwnd);
    if (!self) return false;
    const TScrollGeometry now = Geometry(self, bar);
    const RECT r = ScreenWindowRect(self);
    return PartAt(now, POINT{last.x - r.left, last.y - r.top}) == part;
  };
  if (part == sbpThumb) {
    d->Tracking = true;
    d->TrackPos = d->Pos;
  } else {
    send(ScrollCodeOf(part), 0);
    timer = SetTimer(nullptr, 0, kFirstRepeatMs, nullptr);
  }
  for (;;) {
    MSG m;
    // WM_QUIT is meant for the loop outside; it is posted again with its exit code, and tracking
    // ends through the usual clean-up.
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    TWnd* self = FromHandle(hwnd);
    if (!self || GetCapture() != hwnd) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      break;
    }
    d = DataOf(self, bar);
    // A timer without a window posts to the thread with a null hwnd, and wParam tells it from
    // other such timers.
    if (m.message == WM_TIMER && m.hwnd == nullptr && m.wParam == timer) {
      // Repeats pause while the pointer is off the part pressed. Paging also stops once the thumb
      // has come under the pointer, as the part there is then the thumb.
      if (stillOver()) send(ScrollCodeOf(part), 0);
      KillTimer(nullptr, timer);
      timer = SetTimer(nullptr, 0, kRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      last = m.pt;
      if (part == sbpThumb) {
        const RECT r = ScreenWindowRect(self);
        const TScrollGeometry now = Geometry(self, bar);
        const int at = now.Vertical ? m.pt.y - r.top - now.Bar.top : m.pt.x - r.left - now.Bar.left;
        const int pos = PosAtThumbOffset(now, *d, at - grabOffset);
        if (pos != d->TrackPos) {
          d->TrackPos = pos;
          RedrawBar(self, bar);
          send(SB_THUMBTRACK, pos);
        }
      }
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    // Other mouse and key messages are swallowed while the button is held; the rest, such as
    // paints, are dispatched so windows keep working.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (timer) KillTimer(nullptr, timer);
  TWnd* self = FromHandle(hwnd);
  if (self) {
    d = DataOf(self, bar);
    if (part == sbpThumb) {
      // Nothing here writes Pos: the window's handler takes the position over, by SetScrollInfo
      // for one. Tracking is cleared only after that handler has run.
      const int pos = d->TrackPos;
      send(SB_THUMBPOSITION, pos);
      self = FromHandle(hwnd);
      if (self) {
        d = DataOf(self, bar);
        d->Tracking = false;
      }
    }
    if (self) {
      d->Pressed = sbpNone;
      send(SB_ENDSCROLL, 0);
      if ((self = FromHandle(hwnd))) RedrawBar(self, bar);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return true;
}

}  // namespace detail

}  // namespace win
