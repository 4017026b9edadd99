#include "platform/win/user/ScrollBars.h"

#include <algorithm>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
constexpr int kMinThumb = 8;

TScrollBarControlHooks gControlHooks;

TScrollBarData* DataOf(TWnd* w, int bar) {
  if (bar == SB_HORZ) return &w->HScroll;
  if (bar == SB_VERT) return &w->VScroll;
  return nullptr;
}

// Parts, as SCROLLBARINFO numbers them.
enum { kBar = 0, kArrowFirst = 1, kPageFirst = 2, kThumb = 3, kPageLast = 4, kArrowLast = 5 };

struct TGeometry {
  RECT Bar;         // window coordinates
  bool Vertical = true;
  int Length = 0;   // along the bar
  int Arrow = 0;
  int ThumbTop = 0;     // offsets from the bar's start
  int ThumbBottom = 0;  // 0 when there is no thumb
};

int64_t PosRange(const TScrollBarData& d) {
  return int64_t(d.Max) - d.Min + 1 - std::max<int64_t>(d.Page, 1);
}

bool Scrollable(const TScrollBarData& d) {
  return d.Page ? int64_t(d.Max) - d.Min + 1 > int64_t(d.Page) : d.Max > d.Min;
}

TGeometry Geometry(TWnd* w, int bar) {
  TGeometry g;
  g.Bar = ScrollBarRect(w, bar);
  g.Vertical = bar == SB_VERT;
  g.Length = g.Vertical ? g.Bar.bottom - g.Bar.top : g.Bar.right - g.Bar.left;
  const int thickness = GetSystemMetrics(g.Vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  g.Arrow = std::min(thickness, g.Length / 2);
  const TScrollBarData& d = *DataOf(w, bar);
  const int track = g.Length - 2 * g.Arrow;
  if (track <= 0 || (d.Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(d)) return g;
  const int64_t range = int64_t(d.Max) - d.Min + 1;
  int thumb = d.Page ? int(std::max<int64_t>(track * int64_t(d.Page) / range, kMinThumb))
                     : GetSystemMetrics(g.Vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (thumb > track) return g;
  const int64_t posRange = PosRange(d);
  const int pos = d.Tracking ? d.TrackPos : d.Pos;
  const int offset = posRange > 0 ? int((int64_t(pos) - d.Min) * (track - thumb) / posRange) : 0;
  g.ThumbTop = g.Arrow + std::clamp(offset, 0, track - thumb);
  g.ThumbBottom = g.ThumbTop + thumb;
  return g;
}

int PartAt(const TGeometry& g, POINT windowPt) {
  if (!RectHas(g.Bar, windowPt)) return -1;
  const int at = g.Vertical ? windowPt.y - g.Bar.top : windowPt.x - g.Bar.left;
  if (at < g.Arrow) return kArrowFirst;
  if (at >= g.Length - g.Arrow) return kArrowLast;
  if (!g.ThumbBottom) return at < g.Length / 2 ? kPageFirst : kPageLast;
  if (at < g.ThumbTop) return kPageFirst;
  if (at >= g.ThumbBottom) return kPageLast;
  return kThumb;
}

RECT PartRect(const TGeometry& g, int part) {
  int a = 0, b = 0;
  switch (part) {
    case kArrowFirst: a = 0; b = g.Arrow; break;
    case kArrowLast: a = g.Length - g.Arrow; b = g.Length; break;
    case kPageFirst: a = g.Arrow; b = g.ThumbBottom ? g.ThumbTop : g.Length / 2; break;
    case kPageLast: a = g.ThumbBottom ? g.ThumbBottom : g.Length / 2; b = g.Length - g.Arrow; break;
    case kThumb: a = g.ThumbTop; b = g.ThumbBottom; break;
    default: return g.Bar;
  }
  if (g.Vertical) return {g.Bar.left, g.Bar.top + a, g.Bar.right, g.Bar.top + b};
  return {g.Bar.left + a, g.Bar.top, g.Bar.left + b, g.Bar.bottom};
}

void RedrawBar(TWnd* w, int bar) {
  if (!IsVisibleChain(w) || RectEmpty(ScrollBarRect(w, bar))) return;
  HDC dc = GetWindowDC(w->Handle);
  if (!dc) return;
  PaintScrollBar(w, bar, dc);
  ReleaseDC(w->Handle, dc);
}

void ClampPos(TScrollBarData& d) {
  const int64_t top = int64_t(d.Max) - std::max<int64_t>(int64_t(d.Page) - 1, 0);
  int64_t pos = std::min<int64_t>(d.Pos, top);
  pos = std::max<int64_t>(pos, d.Min);
  d.Pos = int(pos);
}

int PosAtThumbOffset(TWnd* w, int bar, int thumbTop) {
  const TGeometry g = Geometry(w, bar);
  const TScrollBarData& d = *DataOf(w, bar);
  const int track = g.Length - 2 * g.Arrow;
  const int thumb = g.ThumbBottom - g.ThumbTop;
  const int64_t posRange = PosRange(d);
  if (track - thumb <= 0 || posRange <= 0) return d.Min;
  const int offset = std::clamp(thumbTop - g.Arrow, 0, track - thumb);
  return int(d.Min + (int64_t(offset) * posRange + (track - thumb) / 2) / (track - thumb));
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
  if (info->fMask & SIF_RANGE) {
    d->Min = info->nMin;
    d->Max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) d->Page = info->nPage;
  if (int64_t(d->Page) > int64_t(d->Max) - d->Min + 1) d->Page = UINT(std::max<int64_t>(int64_t(d->Max) - d->Min + 1, 0));
  if (info->fMask & SIF_POS) d->Pos = info->nPos;
  ClampPos(*d);
  if (!d->Tracking) d->TrackPos = d->Pos;

  // The standard bars come and go with their range, or stay disabled.
  const DWORD styleBit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  const bool scrollable = Scrollable(*d);
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    if (info->fMask & SIF_DISABLENOSCROLL) {
      if (!(w->Style & styleBit)) ShowScrollBar(hwnd, bar, TRUE);
      EnableScrollBar(hwnd, UINT(bar), scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    } else if (bool(w->Style & styleBit) != scrollable) {
      ShowScrollBar(hwnd, bar, scrollable ? TRUE : FALSE);
    }
  }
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
  if (info->fMask & SIF_RANGE) {
    info->nMin = d->Min;
    info->nMax = d->Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = d->Page;
  if (info->fMask & SIF_POS) info->nPos = d->Pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = d->Tracking ? d->TrackPos : d->Pos;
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
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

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
  const TGeometry g = Geometry(w, bar);
  const RECT wr = ScreenWindowRect(w);
  info->rcScrollBar = RectOffset(g.Bar, wr.left, wr.top);
  info->dxyLineButton = g.Arrow;
  info->xyThumbTop = g.ThumbTop;
  info->xyThumbBottom = g.ThumbBottom;
  info->reserved = 0;
  for (DWORD& s : info->rgstate) s = 0;
  const DWORD styleBit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  if (!(w->Style & styleBit)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  else if (RectEmpty(g.Bar)) info->rgstate[0] |= STATE_SYSTEM_OFFSCREEN;
  if ((d.Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(d))
    info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (d.Arrows & ESB_DISABLE_LTUP) info->rgstate[kArrowFirst] |= STATE_SYSTEM_UNAVAILABLE;
  if (d.Arrows & ESB_DISABLE_RTDN) info->rgstate[kArrowLast] |= STATE_SYSTEM_UNAVAILABLE;
  if (!g.ThumbBottom) info->rgstate[kThumb] |= STATE_SYSTEM_INVISIBLE;
  if (d.Pressed > 0 && d.Pressed <= 5) info->rgstate[d.Pressed] |= STATE_SYSTEM_PRESSED;
  return TRUE;
}

namespace detail {

void PaintScrollBar(TWnd* w, int bar, HDC dc) {
  const TGeometry g = Geometry(w, bar);
  if (RectEmpty(g.Bar)) return;
  const TScrollBarData& d = *DataOf(w, bar);
  const bool disabled = (d.Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(d);
  const RECT first = PartRect(g, kArrowFirst), last = PartRect(g, kArrowLast);
  RECT box = first;
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) |
                       (disabled || (d.Arrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0) |
                       (d.Pressed == kArrowFirst ? DFCS_PUSHED | DFCS_FLAT : 0));
  box = last;
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) |
                       (disabled || (d.Arrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0) |
                       (d.Pressed == kArrowLast ? DFCS_PUSHED | DFCS_FLAT : 0));
  RECT track = g.Vertical ? RECT{g.Bar.left, first.bottom, g.Bar.right, last.top}
                          : RECT{first.right, g.Bar.top, last.left, g.Bar.bottom};
  if (!RectEmpty(track)) FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  if (d.Pressed == kPageFirst || d.Pressed == kPageLast) {
    const RECT page = PartRect(g, d.Pressed);
    if (!RectEmpty(page)) FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (g.ThumbBottom) DrawRaisedBox(dc, PartRect(g, kThumb), false);
}

bool TrackScrollBar(TWnd* w, int bar, POINT screen) {
  const HWND hwnd = w->Handle;
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  TGeometry g = Geometry(w, bar);
  const RECT wr = ScreenWindowRect(w);
  const int part = PartAt(g, POINT{screen.x - wr.left, screen.y - wr.top});
  TScrollBarData* d = DataOf(w, bar);
  const bool disabled = (d->Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(*d);
  if (part < 0 || disabled) return false;
  if (part == kArrowFirst && (d->Arrows & ESB_DISABLE_LTUP)) return false;
  if (part == kArrowLast && (d->Arrows & ESB_DISABLE_RTDN)) return false;

  auto codeOf = [](int p) -> WORD {
    switch (p) {
      case kArrowFirst: return SB_LINEUP;
      case kArrowLast: return SB_LINEDOWN;
      case kPageFirst: return SB_PAGEUP;
      default: return SB_PAGEDOWN;
    }
  };
  auto send = [&](WORD code, int pos) {
    if (TWnd* self = FromHandle(hwnd)) Send(self, msg, MAKEWPARAM(code, WORD(pos)), 0);
  };

  SetCapture(hwnd);
  d->Pressed = part;
  RedrawBar(w, bar);
  const int grabOffset = (g.Vertical ? screen.y - wr.top - g.Bar.top : screen.x - wr.left - g.Bar.left) - g.ThumbTop;
  UINT_PTR timer = 0;
  POINT last = screen;
  auto stillOver = [&]() {
    TWnd* self = FromHandle(hwnd);
    if (!self) return false;
    const TGeometry now = Geometry(self, bar);
    const RECT r = ScreenWindowRect(self);
    return PartAt(now, POINT{last.x - r.left, last.y - r.top}) == part;
  };
  if (part == kThumb) {
    d->Tracking = true;
    d->TrackPos = d->Pos;
  } else {
    send(codeOf(part), 0);
    timer = SetTimer(nullptr, 0, kFirstRepeatMs, nullptr);
  }
  for (;;) {
    MSG m;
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
    if (m.message == WM_TIMER && m.hwnd == nullptr && m.wParam == timer) {
      if (stillOver()) send(codeOf(part), 0);
      KillTimer(nullptr, timer);
      timer = SetTimer(nullptr, 0, kRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      last = m.pt;
      if (part == kThumb) {
        const RECT r = ScreenWindowRect(self);
        const TGeometry now = Geometry(self, bar);
        const int at = now.Vertical ? m.pt.y - r.top - now.Bar.top : m.pt.x - r.left - now.Bar.left;
        const int pos = PosAtThumbOffset(self, bar, at - grabOffset);
        if (pos != d->TrackPos) {
          d->TrackPos = pos;
          RedrawBar(self, bar);
          send(SB_THUMBTRACK, pos);
        }
      }
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (timer) KillTimer(nullptr, timer);
  TWnd* self = FromHandle(hwnd);
  if (self) {
    d = DataOf(self, bar);
    if (part == kThumb) {
      const int pos = d->TrackPos;
      send(SB_THUMBPOSITION, pos);
      self = FromHandle(hwnd);
      if (self) {
        d = DataOf(self, bar);
        d->Tracking = false;
      }
    }
    if (self) {
      d->Pressed = -1;
      send(SB_ENDSCROLL, 0);
      if ((self = FromHandle(hwnd))) RedrawBar(self, bar);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return true;
}

}  // namespace detail

}  // namespace win
