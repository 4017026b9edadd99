// The track bar. Geometry is worked out along the channel and across it,
// then turned upright for TBS_VERT.
#include "platform/win/controls/TrackBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/win/controls/CommonControlsInternal.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"

namespace win {
namespace {

using namespace detail;

// Runs a slider control: TrackProc creates a TTrackData at WM_NCCREATE, routes later messages to
// helpers that read or change it, and frees it at WM_NCDESTROY. Geometry derives the channel and
// thumb from the client size, style and position each time it is needed, so there is no cached
// layout to keep in step. The helpers work in along/across coordinates, and Upright and Along swap
// the axes where client coordinates come in or go out. Moves by the user go through Move, which
// stores the position and then tells the parent. The parent may destroy the bar while it hears of
// a move, so a false result means the state must not be touched again.
constexpr UINT_PTR kPageTimer = 1;
// In milliseconds. A press beside the thumb pages at once, again after 500 and then every 100,
// because the WM_TIMER case sets the same timer anew with the shorter delay.
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;
constexpr int kDefaultThumbLength = 23;
constexpr int kChannelEnd = 8;     // from the window's ends to the channel's
constexpr int kChannelThickness = 4;
// Length and gap together take 6 pixels, which fit in the 8 that Geometry leaves on a side with
// ticks.
constexpr int kTickLength = 4;
constexpr int kTickGap = 2;        // between the thumb and its ticks

// State of one bar. The setters keep Pos within Min..Max, or at Min when the range is reversed. A
// press starts either a drag or paging, and EndMouse clears both.
struct TTrackData {
  int Min = 0, Max = 100, Pos = 0;
  int Line = 1, Page = 20;
  int Freq = 1;
  std::vector<int> Tics;  // ticks between the ends, ascending
  int SelStart = 0, SelEnd = 0;
  int ThumbLength = kDefaultThumbLength;
  bool Dragging = false;
  int DragOffset = 0;       // where on the thumb it was taken, along the channel
  // 0xFFFF stands for "not paging", since zero is itself a scroll code (TB_LINEUP).
  WORD Paging = 0xFFFF;     // TB_PAGEUP or TB_PAGEDOWN while held beside the thumb
  // In client coordinates; OnMouseMove keeps it current, so paging follows the pointer while the
  // button is held.
  POINT PagePoint;
};

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)); }
bool Vertical(HWND h) { return (StyleOf(h) & TBS_VERT) != 0; }
bool TicksBefore(DWORD s) { return !(s & TBS_NOTICKS) && (s & (TBS_TOP | TBS_BOTH)); }
// After the channel is the default side: TBS_BOTTOM and TBS_RIGHT are zero and cannot be tested.
// TBS_LEFT equals TBS_TOP, so upright bars need no case of their own.
bool TicksAfter(DWORD s) { return !(s & TBS_NOTICKS) && (!(s & TBS_TOP) || (s & TBS_BOTH)); }

// Rectangles along (x) and across (y) the channel, and the other way round.
RECT Upright(HWND h, RECT r) { return Vertical(h) ? RECT{r.top, r.left, r.bottom, r.right} : r; }
// The swap is its own inverse, so this serves both to read mouse points and to turn drawing points
// back into client ones.
POINT Along(HWND h, POINT p) { return Vertical(h) ? POINT{p.y, p.x} : p; }

struct TGeometry {
  RECT Channel;  // along/across
  RECT Thumb;
  int ThumbWidth = 0;
};

// Without TBS_FIXEDLENGTH the thumb fills what the margins leave, from 8 to 23 pixels. A bar 30
// high with ticks below has 30 - 4 - 8 = 18; one 10 high still gets 8.
int ThumbLength(HWND h, TTrackData* d) {
  const DWORD s = StyleOf(h);
  if (s & TBS_FIXEDLENGTH) return d->ThumbLength;
  RECT c;
  GetClientRect(h, &c);
  const int across = Vertical(h) ? c.right : c.bottom;
  const int room = across - (TicksBefore(s) ? 8 : 4) - (TicksAfter(s) ? 8 : 4);
  return std::clamp(room, 8, kDefaultThumbLength);
}

// Pixels from the channel's start to the thumb's start for a value. With a travel of 173 and a
// range of 0..100, value 50 gives 86.5, rounded to 87. The value is not clamped here, so one
// outside the range lands beyond the travel.
int Offset(TTrackData* d, const TGeometry& g, int value) {
  const int travel = (g.Channel.right - g.Channel.left) - g.ThumbWidth;
  // In 64 bits: a range may span the whole int.
  const int64_t range = int64_t(d->Max) - d->Min;
  if (range <= 0 || travel <= 0) return 0;
  return int(std::llround(double(int64_t(value) - d->Min) * travel / double(range)));
}

// For a client area of 200 by 30 with ticks below: the thumb is 18 long and 9 wide, from 4 to 22
// across; the channel runs from 8 to 192 along and 11 to 15 across.
TGeometry Geometry(HWND h, TTrackData* d) {
  RECT c;
  GetClientRect(h, &c);
  const int along = Vertical(h) ? c.bottom : c.right;
  const int len = ThumbLength(h, d);
  const int thumbTop = TicksBefore(StyleOf(h)) ? 8 : 4;
  TGeometry g;
  g.ThumbWidth = len / 2;
  const int chanTop = thumbTop + len / 2 - kChannelThickness / 2;
  // The maximum keeps the channel at least one thumb long in a tiny window; the travel is then
  // zero, which Offset and ValueAt handle before dividing.
  g.Channel = {kChannelEnd, chanTop, std::max(kChannelEnd + g.ThumbWidth, along - kChannelEnd), chanTop + kChannelThickness};
  // Offset reads Channel and ThumbWidth, so both must be filled in by now.
  const int left = g.Channel.left + Offset(d, g, d->Pos);
  g.Thumb = {left, thumbTop, left + g.ThumbWidth, thumbTop + len};
  return g;
}

// A tick marks where the middle of the thumb stands for the value, hence the half width.
int TickAt(TTrackData* d, const TGeometry& g, int value) { return g.Channel.left + g.ThumbWidth / 2 + Offset(d, g, value); }

// The value whose thumb starts at `left` along the channel.
int ValueAt(TTrackData* d, const TGeometry& g, int left) {
  // The inverse of Offset: with a travel of 173 over 0..100, a thumb starting 87 pixels in gives
  // 50.29, so 50.
  const int travel = (g.Channel.right - g.Channel.left) - g.ThumbWidth;
  if (travel <= 0) return d->Min;
  const double v = d->Min + double(left - g.Channel.left) * (double(d->Max) - double(d->Min)) / travel;
  return int(std::clamp<long>(std::lround(v), d->Min, d->Max));
}

// False when the bar is gone after its parent heard (see Alive).
[[nodiscard]] bool Notify(HWND h, WORD code, int pos = 0) {
  // The position is cut to 16 bits: 70000 arrives as 4464. A parent with a wider range has to ask
  // with TBM_GETPOS, which already answers the new position because Move stores it first.
  const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  return SendToParent(h, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, withPos ? WORD(pos) : 0), LPARAM(h));
}

void SetPos(HWND h, TTrackData* d, int pos) {
  // The inner maximum keeps the bounds in order, as std::clamp requires, when Max is below Min.
  pos = std::clamp(pos, d->Min, std::max(d->Min, d->Max));
  if (pos == d->Pos) return;
  d->Pos = pos;
  InvalidateRect(h, nullptr, FALSE);
}

// A move the user made: the new position, then the parent hears of it.
[[nodiscard]] bool Move(HWND h, TTrackData* d, WORD code, int pos) {
  SetPos(h, d, pos);
  // Sends d->Pos, not pos, because SetPos may have clamped it. The parent is told even when the
  // position did not change.
  return Notify(h, code, d->Pos);
}

void AutoTicks(HWND h, TTrackData* d) {
  if (!(StyleOf(h) & TBS_AUTOTICKS)) return;
  // Rebuilding drops ticks added with TBM_SETTIC. A range of 0..100 with Freq 20 gives 20, 40, 60
  // and 80; the ends are left to DrawTicks.
  d->Tics.clear();
  // In 64 bits, and no more ticks than a track bar has pixels: a range or
  // a frequency a caller gives may be anything.
  for (int64_t v = int64_t(d->Min) + d->Freq; d->Freq > 0 && v < d->Max && d->Tics.size() < 0x8000; v += d->Freq)
    d->Tics.push_back(int(v));
}

void SetRange(HWND h, TTrackData* d, int lo, int hi, bool redraw) {
  d->Min = lo;
  d->Max = hi;
  // A fifth of the range, at least 1: 0..100 gives 20, 0..3 gives 1. This overwrites a size set
  // with TBM_SETPAGESIZE, so a program must set its page after the range.
  d->Page = int(std::max<int64_t>(1, (int64_t(hi) - lo) / 5));
  d->Pos = std::clamp(d->Pos, lo, std::max(lo, hi));
  AutoTicks(h, d);
  if (redraw) InvalidateRect(h, nullptr, FALSE);
}

// ---- painting ----

void DrawThumb(HWND h, HDC dc, const TGeometry& g, bool pressed) {
  const DWORD s = StyleOf(h);
  RECT t = g.Thumb;
  // The thumb gets a point when just one side has ticks; with ticks on both sides or none it stays
  // a plain rectangle.
  const bool pointAfter = TicksAfter(s) && !TicksBefore(s), pointBefore = TicksBefore(s) && !TicksAfter(s);
  const int point = (pointAfter || pointBefore) ? g.ThumbWidth / 2 : 0;
  RECT body = t;
  if (pointAfter) body.bottom -= point;
  if (pointBefore) body.top += point;
  RECT ub = Upright(h, body);
  FillRect(dc, &ub, GetSysColorBrush(pressed ? COLOR_3DLIGHT : COLOR_BTNFACE));
  DrawEdge(dc, &ub, EDGE_RAISED, (pointAfter ? BF_LEFT | BF_TOP | BF_RIGHT : pointBefore ? BF_LEFT | BF_BOTTOM | BF_RIGHT : BF_RECT));
  if (!point) return;
  // The point: a triangle whose slopes take the edge colours.
  const int mid = (t.left + t.right - 1) / 2;
  // Each row loses a pixel at both ends: a thumb 11 wide has 5 rows of 11, 9, 7, 5 and 3 pixels.
  for (int i = 0; i < point; ++i) {
    const int y = pointAfter ? body.bottom + i : body.top - 1 - i;
    const int l = t.left + i, r = t.right - 1 - i;
    if (l > r) break;
    RECT row = Upright(h, RECT{l, y, r + 1, y + 1});
    FillRect(dc, &row, GetSysColorBrush(pressed ? COLOR_3DLIGHT : COLOR_BTNFACE));
    const POINT lp = Along(h, POINT{l, y}), rp = Along(h, POINT{r, y});
    SetPixel(dc, lp.x, lp.y, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetPixel(dc, rp.x, rp.y, GetSysColor(COLOR_3DDKSHADOW));
    // Needs a row of at least three pixels, or the shadow would overwrite the highlight at the
    // other end.
    if (r - 1 > l) {
      const POINT sp = Along(h, POINT{r - 1, y});
      SetPixel(dc, sp.x, sp.y, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  (void)mid;
}

void DrawTicks(HWND h, HDC dc, TTrackData* d, const TGeometry& g) {
  const DWORD s = StyleOf(h);
  if (s & TBS_NOTICKS) return;
  // Both ends are added by hand, and the loop skips listed ticks at or beyond them, which
  // TBM_SETTIC or a later change of range can leave in the list.
  std::vector<int> at{TickAt(d, g, d->Min)};
  for (int v : d->Tics)
    if (v > d->Min && v < d->Max) at.push_back(TickAt(d, g, v));
  at.push_back(TickAt(d, g, d->Max));
  HBRUSH brush = GetSysColorBrush(COLOR_BTNTEXT);
  for (int x : at) {
    if (TicksBefore(s)) {
      RECT r = Upright(h, RECT{x, g.Thumb.top - kTickGap - kTickLength, x + 1, g.Thumb.top - kTickGap});
      FillRect(dc, &r, brush);
    }
    if (TicksAfter(s)) {
      RECT r = Upright(h, RECT{x, g.Thumb.bottom + kTickGap, x + 1, g.Thumb.bottom + kTickGap + kTickLength});
      FillRect(dc, &r, brush);
    }
  }
}

void Paint(HWND h, HDC dc, TTrackData* d) {
  RECT c;
  GetClientRect(h, &c);
  HBRUSH brush = nullptr;
  if (!ControlColorBrush(h, dc, WM_CTLCOLORSTATIC, &brush)) return;
  FillRect(dc, &c, brush);
  const TGeometry g = Geometry(h, d);
  DrawTicks(h, dc, d, g);
  RECT chan = Upright(h, g.Channel);
  // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill that follows leaves the
  // border standing.
  DrawEdge(dc, &chan, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &chan, GetSysColorBrush(COLOR_WINDOW));
  if ((StyleOf(h) & TBS_ENABLESELRANGE) && d->SelEnd > d->SelStart) {
    // The extra pixel on the right takes in the end value's own tick column.
    RECT sel{TickAt(d, g, d->SelStart), g.Channel.top + 1, TickAt(d, g, d->SelEnd) + 1, g.Channel.bottom - 1};
    sel = Upright(h, sel);
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  if (!(StyleOf(h) & TBS_NOTHUMB)) DrawThumb(h, dc, g, d->Dragging);
  if (GetFocus() == h) DrawFocusRect(dc, &c);
}

// ---- input ----

[[nodiscard]] bool StepPage(HWND h, TTrackData* d) {
  // Worked out anew at each step, because the step before moved the thumb. True also comes back
  // when nothing moved; false means the bar is gone.
  const TGeometry g = Geometry(h, d);
  const POINT p = Along(h, d->PagePoint);
  // Paging stops once the thumb reaches the point held.
  if (d->Paging == TB_PAGEUP && p.x < g.Thumb.left) return Move(h, d, TB_PAGEUP, d->Pos - d->Page);
  if (d->Paging == TB_PAGEDOWN && p.x >= g.Thumb.right) return Move(h, d, TB_PAGEDOWN, d->Pos + d->Page);
  return true;
}

void OnButtonDown(HWND h, TTrackData* d, POINT client) {
  // Whoever hears of the focus moving may destroy the bar.
  if (GetFocus() != h && (SetFocus(h), !Alive(h))) return;
  const TGeometry g = Geometry(h, d);
  const POINT p = Along(h, client);
  // With the capture, moves and the release still arrive when the pointer leaves the window.
  SetCapture(h);
  if (p.x >= g.Thumb.left && p.x < g.Thumb.right && p.y >= g.Thumb.top && p.y < g.Thumb.bottom &&
      !(StyleOf(h) & TBS_NOTHUMB)) {
    d->Dragging = true;
    // Keeps the grabbed spot under the pointer: taken at 99 on a thumb starting at 95, a pointer
    // at 109 puts the thumb at 105.
    d->DragOffset = p.x - g.Thumb.left;
    InvalidateRect(h, nullptr, FALSE);
    return;
  }
  // A press above or below the thumb but level with it counts as page down; StepPage then moves
  // nothing until the point held lies past the thumb's right edge.
  d->Paging = p.x < g.Thumb.left ? TB_PAGEUP : TB_PAGEDOWN;
  d->PagePoint = client;
  // The parent hearing the first page may have ended the press (a window
  // it opened took the mouse): no repeat then.
  if (StepPage(h, d) && d->Paging != 0xFFFF) SetTimer(h, kPageTimer, kFirstDelay, nullptr);
}

void OnMouseMove(HWND h, TTrackData* d, POINT client) {
  if (d->Paging != 0xFFFF) {
    d->PagePoint = client;
    return;
  }
  if (!d->Dragging) return;
  const TGeometry g = Geometry(h, d);
  const int value = ValueAt(d, g, Along(h, client).x - d->DragOffset);
  // Several pixels may map to one value, so the parent hears only of real changes.
  if (value != d->Pos) (void)Move(h, d, TB_THUMBTRACK, value);
}

void EndMouse(HWND h, TTrackData* d) {
  if (!d->Dragging && d->Paging == 0xFFFF) return;
  const bool dragged = d->Dragging;
  // Cleared before the capture is released: that sends WM_CAPTURECHANGED, which calls this
  // function again, and the first test must then return.
  d->Dragging = false;
  d->Paging = 0xFFFF;
  KillTimer(h, kPageTimer);
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  if (!dragged || Notify(h, TB_THUMBPOSITION, d->Pos)) (void)Notify(h, TB_ENDTRACK);
}

void OnKeyDown(HWND h, TTrackData* d, WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP: (void)Move(h, d, TB_LINEUP, d->Pos - d->Line); break;
    case VK_RIGHT:
    case VK_DOWN: (void)Move(h, d, TB_LINEDOWN, d->Pos + d->Line); break;
    case VK_PRIOR: (void)Move(h, d, TB_PAGEUP, d->Pos - d->Page); break;
    case VK_NEXT: (void)Move(h, d, TB_PAGEDOWN, d->Pos + d->Page); break;
    case VK_HOME: (void)Move(h, d, TB_TOP, d->Min); break;
    case VK_END: (void)Move(h, d, TB_BOTTOM, d->Max); break;
    default: break;
  }
}

// Must list the keys OnKeyDown acts on, so that releasing one of them sends the closing
// TB_ENDTRACK.
bool IsMoveKey(WPARAM vk) {
  return vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
         vk == VK_HOME || vk == VK_END;
}

LRESULT OnGetRect(HWND h, TTrackData* d, UINT msg, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return 0;
  const TGeometry g = Geometry(h, d);
  // Upright bars report their channel sideways, as the system's do.
  *r = msg == TBM_GETCHANNELRECT ? g.Channel : Upright(h, g.Thumb);
  return 0;
}

LRESULT OnTicMessage(HWND h, TTrackData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Adds the two ends, which the list does not hold: ticks at 20, 40, 60 and 80 count as 6. The
    // indices of TBM_GETTIC and TBM_GETTICPOS cover the list alone.
    case TBM_GETNUMTICS: return (StyleOf(h) & TBS_NOTICKS) ? 0 : LRESULT(d->Tics.size() + 2);
    // Points into the bar's own vector, so a later change to the ticks can leave the pointer
    // stale.
    case TBM_GETPTICS: return d->Tics.empty() ? 0 : LRESULT(d->Tics.data());
    case TBM_GETTIC: return wParam < d->Tics.size() ? d->Tics[wParam] : -1;
    case TBM_GETTICPOS: {
      if (wParam >= d->Tics.size()) return -1;
      return TickAt(d, Geometry(h, d), d->Tics[wParam]);
    }
    case TBM_SETTIC: {
      const int v = int(lParam);
      if (v < d->Min || v > d->Max) return FALSE;
      // Inserting at the lower bound keeps the list ascending and free of duplicates.
      auto it = std::lower_bound(d->Tics.begin(), d->Tics.end(), v);
      if (it == d->Tics.end() || *it != v) d->Tics.insert(it, v);
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    }
    case TBM_CLEARTICS:
      d->Tics.clear();
      if (wParam) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_SETTICFREQ:
      d->Freq = std::max(1, int(wParam));
      AutoTicks(h, d);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    default: return 0;
  }
}

LRESULT OnSelMessage(HWND h, TTrackData* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TBM_SETSEL:
      // Both ends share one LPARAM as signed 16-bit halves; the casts keep -5 from reading as
      // 65531. Larger values need TBM_SETSELSTART and TBM_SETSELEND.
      d->SelStart = int(int16_t(LOWORD(uintptr_t(lParam))));
      d->SelEnd = int(int16_t(HIWORD(uintptr_t(lParam))));
      break;
    case TBM_SETSELSTART: d->SelStart = int(lParam); break;
    case TBM_SETSELEND: d->SelEnd = int(lParam); break;
    case TBM_CLEARSEL: d->SelStart = d->SelEnd = 0; break;
    case TBM_GETSELSTART: return d->SelStart;
    case TBM_GETSELEND: return d->SelEnd;
  }
  if (wParam) InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT TrackProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  TTrackData* d = ControlData<TTrackData>(h);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(h, msg, wParam, lParam);
    CreateControlData<TTrackData>(h);
    return DefWindowProcA(h, msg, wParam, lParam);
  }
  if (const auto r = PaintOrFontMessage(h, msg, wParam, lParam, d, &Paint)) return *r;
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CREATE: AutoTicks(h, d); return 0;
    case WM_NCDESTROY:
      FreeControlData<TTrackData>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SIZE: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(h, d, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(h, d, at); return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE: EndMouse(h, d); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != h) EndMouse(h, d);
      return 0;
    case WM_TIMER:
      if (wParam == kPageTimer && d->Paging != 0xFFFF) {
        // Set before the step: the parent may end the press or destroy the bar during it, and a
        // timer set afterwards would outlive the press.
        SetTimer(h, kPageTimer, kRepeatDelay, nullptr);
        (void)StepPage(h, d);
      }
      return 0;
    case WM_KEYDOWN: OnKeyDown(h, d, wParam); return 0;
    case WM_KEYUP:
      if (IsMoveKey(wParam)) (void)Notify(h, TB_ENDTRACK);
      return 0;
    case TBM_GETPOS: return d->Pos;
    case TBM_GETRANGEMIN: return d->Min;
    case TBM_GETRANGEMAX: return d->Max;
    // A program's move is not reported to the parent, and shows at once only with a nonzero
    // wParam.
    case TBM_SETPOS:
      d->Pos = std::clamp(int(lParam), d->Min, std::max(d->Min, d->Max));
      if (wParam) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_SETRANGE:
      SetRange(h, d, int(int16_t(LOWORD(uintptr_t(lParam)))), int(int16_t(HIWORD(uintptr_t(lParam)))), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN: SetRange(h, d, int(lParam), d->Max, wParam != 0); return 0;
    case TBM_SETRANGEMAX: SetRange(h, d, d->Min, int(lParam), wParam != 0); return 0;
    case TBM_SETPAGESIZE: {
      const int old = d->Page;
      d->Page = int(lParam);
      return old;
    }
    case TBM_GETPAGESIZE: return d->Page;
    case TBM_SETLINESIZE: {
      const int old = d->Line;
      d->Line = int(lParam);
      return old;
    }
    case TBM_GETLINESIZE: return d->Line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: return OnGetRect(h, d, msg, lParam);
    // Stored in any case, but used only with TBS_FIXEDLENGTH; TBM_GETTHUMBLENGTH answers the
    // length in effect.
    case TBM_SETTHUMBLENGTH:
      d->ThumbLength = std::max(1, int(wParam));
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case TBM_GETTHUMBLENGTH: return ThumbLength(h, d);
    case TBM_GETNUMTICS:
    case TBM_GETPTICS:
    case TBM_GETTIC:
    case TBM_GETTICPOS:
    case TBM_SETTIC:
    case TBM_CLEARTICS:
    case TBM_SETTICFREQ: return OnTicMessage(h, d, msg, wParam, lParam);
    case TBM_SETSEL:
    case TBM_SETSELSTART:
    case TBM_SETSELEND:
    case TBM_CLEARSEL:
    case TBM_GETSELSTART:
    case TBM_GETSELEND: return OnSelMessage(h, d, msg, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

namespace detail {
void RegisterTrackBarClass() {
  // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which TrackProc treats as another
  // press, so fast clicking pages each time.
  RegisterControlClass(TRACKBAR_CLASSA, &TrackProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, IDC_ARROW, -1);
}
}  // namespace detail

}  // namespace win
