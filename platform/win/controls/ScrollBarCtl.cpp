// The "ScrollBar" class.
#include "platform/win/controls/ScrollBarCtl.h"

#include <algorithm>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/StdControlsInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
constexpr int kMinThumb = 8;

enum { kArrowFirst = 1, kPageFirst = 2, kThumb = 3, kPageLast = 4, kArrowLast = 5 };

struct TBarData {
  int Min = 0, Max = 100;
  UINT Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  bool Tracking = false;
  UINT Arrows = ESB_ENABLE_BOTH;
  int Pressed = 0;
};

struct TGeometry {
  bool Vertical = false;
  int Length = 0;
  int Arrow = 0;
  int ThumbTop = 0, ThumbBottom = 0;  // 0 when no thumb
  RECT Client;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool IsGrip(HWND h) { return (StyleOf(h) & (SBS_SIZEGRIP | SBS_SIZEBOX)) != 0; }

bool Scrollable(const TBarData& d) {
  return d.Page ? int64_t(d.Max) - d.Min + 1 > int64_t(d.Page) : d.Max > d.Min;
}
int64_t PosRange(const TBarData& d) { return int64_t(d.Max) - d.Min + 1 - std::max<int64_t>(d.Page, 1); }

void Clamp(TBarData& d) {
  if (int64_t(d.Page) > int64_t(d.Max) - d.Min + 1) d.Page = UINT(std::max<int64_t>(int64_t(d.Max) - d.Min + 1, 0));
  const int64_t top = int64_t(d.Max) - std::max<int64_t>(int64_t(d.Page) - 1, 0);
  d.Pos = int(std::max<int64_t>(std::min<int64_t>(d.Pos, top), d.Min));
}

TGeometry Geometry(HWND h, const TBarData& d) {
  TGeometry g;
  GetClientRect(h, &g.Client);
  g.Vertical = (StyleOf(h) & SBS_VERT) != 0;
  g.Length = g.Vertical ? g.Client.bottom : g.Client.right;
  const int thickness = g.Vertical ? g.Client.right : g.Client.bottom;
  g.Arrow = std::min(thickness, g.Length / 2);
  const int track = g.Length - 2 * g.Arrow;
  if (track <= 0 || (d.Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(d) || !IsWindowEnabled(h)) return g;
  const int64_t range = int64_t(d.Max) - d.Min + 1;
  const int thumb = d.Page ? int(std::max<int64_t>(track * int64_t(d.Page) / range, kMinThumb)) : std::min(thickness, track);
  if (thumb > track) return g;
  const int64_t posRange = PosRange(d);
  const int pos = d.Tracking ? d.TrackPos : d.Pos;
  const int offset = posRange > 0 ? int((int64_t(pos) - d.Min) * (track - thumb) / posRange) : 0;
  g.ThumbTop = g.Arrow + std::clamp(offset, 0, track - thumb);
  g.ThumbBottom = g.ThumbTop + thumb;
  return g;
}

RECT PartRect(const TGeometry& g, int part) {
  int a = 0, b = 0;
  switch (part) {
    case kArrowFirst: b = g.Arrow; break;
    case kArrowLast: a = g.Length - g.Arrow; b = g.Length; break;
    case kPageFirst: a = g.Arrow; b = g.ThumbBottom ? g.ThumbTop : g.Length / 2; break;
    case kPageLast: a = g.ThumbBottom ? g.ThumbBottom : g.Length / 2; b = g.Length - g.Arrow; break;
    case kThumb: a = g.ThumbTop; b = g.ThumbBottom; break;
    default: return g.Client;
  }
  if (g.Vertical) return RECT{0, a, g.Client.right, b};
  return RECT{a, 0, b, g.Client.bottom};
}

int PartAt(const TGeometry& g, POINT p) {
  if (!RectHas(g.Client, p)) return 0;
  const int at = g.Vertical ? p.y : p.x;
  if (at < g.Arrow) return kArrowFirst;
  if (at >= g.Length - g.Arrow) return kArrowLast;
  if (!g.ThumbBottom) return at < g.Length / 2 ? kPageFirst : kPageLast;
  if (at < g.ThumbTop) return kPageFirst;
  if (at >= g.ThumbBottom) return kPageLast;
  return kThumb;
}

void Paint(HWND h, HDC dc, TBarData* d) {
  RECT c;
  GetClientRect(h, &c);
  if (IsGrip(h)) {
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    if (StyleOf(h) & SBS_SIZEGRIP) {
      const int side = std::min(c.right, c.bottom);
      RECT grip{c.right - side, c.bottom - side, c.right, c.bottom};
      DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    return;
  }
  const TGeometry g = Geometry(h, *d);
  const bool disabled = !g.ThumbBottom;
  RECT box = PartRect(g, kArrowFirst);
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) |
                       (disabled || (d->Arrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0) |
                       (d->Pressed == kArrowFirst ? DFCS_PUSHED | DFCS_FLAT : 0));
  box = PartRect(g, kArrowLast);
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) |
                       (disabled || (d->Arrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0) |
                       (d->Pressed == kArrowLast ? DFCS_PUSHED | DFCS_FLAT : 0));
  RECT track = g.Vertical ? RECT{0, g.Arrow, c.right, g.Length - g.Arrow} : RECT{g.Arrow, 0, g.Length - g.Arrow, c.bottom};
  if (!RectEmpty(track)) {
    HBRUSH brush = ControlColorBrush(h, dc, WM_CTLCOLORSCROLLBAR);
    FillRect(dc, &track, brush ? brush : GetSysColorBrush(COLOR_SCROLLBAR));
  }
  if (d->Pressed == kPageFirst || d->Pressed == kPageLast) {
    const RECT page = PartRect(g, d->Pressed);
    if (!RectEmpty(page)) FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (g.ThumbBottom) {
    RECT thumb = PartRect(g, kThumb);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

void Redraw(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

void Report(HWND h, WORD code, int pos) {
  HWND target = NotifyTarget(h);
  if (!target) return;
  SendMessageA(target, (StyleOf(h) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), LPARAM(h));
}

int PosAt(HWND h, const TBarData& d, int thumbTop) {
  const TGeometry g = Geometry(h, d);
  const int track = g.Length - 2 * g.Arrow;
  const int thumb = g.ThumbBottom - g.ThumbTop;
  const int64_t posRange = PosRange(d);
  if (track - thumb <= 0 || posRange <= 0) return d.Min;
  const int offset = std::clamp(thumbTop - g.Arrow, 0, track - thumb);
  return int(d.Min + (int64_t(offset) * posRange + (track - thumb) / 2) / (track - thumb));
}

WORD CodeOf(int part) {
  switch (part) {
    case kArrowFirst: return SB_LINEUP;
    case kArrowLast: return SB_LINEDOWN;
    case kPageFirst: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

// Holds the part pressed until the button comes up, repeating arrows and
// pages and dragging the thumb.
void Track(HWND h, TBarData* d, POINT p) {
  TGeometry g = Geometry(h, *d);
  const int part = PartAt(g, p);
  if (!part || !g.ThumbBottom) return;
  if (part == kArrowFirst && (d->Arrows & ESB_DISABLE_LTUP)) return;
  if (part == kArrowLast && (d->Arrows & ESB_DISABLE_RTDN)) return;
  SetCapture(h);
  d->Pressed = part;
  const int grab = (g.Vertical ? p.y : p.x) - g.ThumbTop;
  if (part == kThumb) {
    d->Tracking = true;
    d->TrackPos = d->Pos;
  } else {
    Report(h, CodeOf(part), 0);
  }
  Redraw(h);
  UINT_PTR timer = part == kThumb ? 0 : SetTimer(h, 1, kFirstRepeatMs, nullptr);
  POINT last = p;
  for (;;) {
    MSG m;
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (!IsWindow(h) || GetCapture() != h) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
      break;
    }
    if (m.message == WM_TIMER && m.hwnd == h && m.wParam == 1) {
      if (PartAt(Geometry(h, *d), last) == part) Report(h, CodeOf(part), 0);
      SetTimer(h, 1, kRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE && m.hwnd == h) {
      last = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      if (part == kThumb) {
        const int pos = PosAt(h, *d, (g.Vertical ? last.y : last.x) - grab);
        if (pos != d->TrackPos) {
          d->TrackPos = pos;
          Report(h, SB_THUMBTRACK, pos);
          Redraw(h);
        }
      } else {
        const int now = PartAt(Geometry(h, *d), last) == part ? part : 0;
        if (now != d->Pressed) {
          d->Pressed = now;
          Redraw(h);
        }
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP && m.hwnd == h) break;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (!IsWindow(h)) return;
  if (timer) KillTimer(h, 1);
  if (GetCapture() == h) ReleaseCapture();
  if (part == kThumb) {
    const int pos = d->TrackPos;
    d->Tracking = false;
    Report(h, SB_THUMBPOSITION, pos);
  }
  d->Pressed = 0;
  Report(h, SB_ENDSCROLL, 0);
  if (IsWindow(h)) Redraw(h);
}

TBarData* DataOf(HWND h) {
  char name[16];
  if (!GetClassNameA(h, name, sizeof name) || !EqualsNoCase(name, WC_SCROLLBAR)) return nullptr;
  return ControlData<TBarData>(h);
}

int SetInfo(HWND h, LPCSCROLLINFO info, BOOL redraw) {
  TBarData* d = DataOf(h);
  if (!d || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    d->Min = info->nMin;
    d->Max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) d->Page = info->nPage;
  if (info->fMask & SIF_POS) d->Pos = info->nPos;
  Clamp(*d);
  if (!d->Tracking) d->TrackPos = d->Pos;
  if (info->fMask & SIF_DISABLENOSCROLL) EnableWindow(h, Scrollable(*d));
  if (redraw) Redraw(h);
  return d->Pos;
}

BOOL GetInfo(HWND h, LPSCROLLINFO info) {
  TBarData* d = DataOf(h);
  if (!d || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = d->Min;
    info->nMax = d->Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = d->Page;
  if (info->fMask & SIF_POS) info->nPos = d->Pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = d->Tracking ? d->TrackPos : d->Pos;
  return TRUE;
}

bool OnKey(HWND h, WPARAM vk) {
  const bool vertical = (StyleOf(h) & SBS_VERT) != 0;
  switch (vk) {
    case VK_UP: if (vertical) Report(h, SB_LINEUP, 0); return vertical;
    case VK_DOWN: if (vertical) Report(h, SB_LINEDOWN, 0); return vertical;
    case VK_LEFT: if (!vertical) Report(h, SB_LINELEFT, 0); return !vertical;
    case VK_RIGHT: if (!vertical) Report(h, SB_LINERIGHT, 0); return !vertical;
    case VK_PRIOR: Report(h, SB_PAGEUP, 0); return true;
    case VK_NEXT: Report(h, SB_PAGEDOWN, 0); return true;
    case VK_HOME: Report(h, SB_TOP, 0); return true;
    case VK_END: Report(h, SB_BOTTOM, 0); return true;
    default: return false;
  }
}

LRESULT ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TBarData* d = ControlData<TBarData>(h);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    d = CreateControlData<TBarData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlData<TBarData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      Paint(h, dc, d);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(h, reinterpret_cast<HDC>(wParam), d);
      return 0;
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
          ClientToScreen(h, &s);
          SendMessageA(top, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, MAKELPARAM(WORD(s.x), WORD(s.y)));
        }
        return 0;
      }
      if (GetWindowLongPtrA(h, GWL_STYLE) & WS_TABSTOP) SetFocus(h);
      Track(h, d, p);
      return 0;
    }
    case WM_KEYDOWN:
      if (!IsGrip(h) && OnKey(h, wParam)) return 0;
      break;
    case WM_GETDLGCODE:
      return IsGrip(h) ? 0 : DLGC_WANTARROWS;
    case SBM_SETPOS: {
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
      const TGeometry g = Geometry(h, *d);
      RECT wr;
      GetWindowRect(h, &wr);
      info->rcScrollBar = wr;
      info->dxyLineButton = g.Arrow;
      info->xyThumbTop = g.ThumbTop;
      info->xyThumbBottom = g.ThumbBottom;
      for (DWORD& s : info->rgstate) s = 0;
      if (!g.ThumbBottom) info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE, info->rgstate[kThumb] |= STATE_SYSTEM_INVISIBLE;
      if (!IsWindowVisible(h)) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
      if (d->Pressed) info->rgstate[d->Pressed] |= STATE_SYSTEM_PRESSED;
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
  RegisterControlClass(WC_SCROLLBAR, &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, -1);
  TScrollBarControlHooks hooks;
  hooks.SetInfo = &SetInfo;
  hooks.GetInfo = &GetInfo;
  SetScrollBarControlHooks(hooks);
}
}  // namespace detail

}  // namespace win
