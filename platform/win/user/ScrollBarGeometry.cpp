/*
 * Turns a scroll bar's range, page and position into pixel geometry, and uses that for hit
 * testing, painting and reporting. ScrollGeometry lays the bar out as offsets along its length
 * from its own start, so one set of sums serves vertical and horizontal bars; PartAt and PartRect
 * translate between those offsets and points or rectangles. A zero ThumbBottom means there is no
 * thumb. While Tracking is set the thumb follows TrackPos and Pos stays as it was.
 */
#include "platform/win/user/ScrollBarGeometry.h"

#include <algorithm>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Messages.h"

namespace win::detail {

namespace {
constexpr int kMinThumb = 8;
}  // namespace

// A page must be smaller than the range to leave anything to scroll: 0 to 99 with Page 100 gives
// false, with Page 99 true.
bool Scrollable(const TScrollBarData& d) {
  return d.Page ? int64_t(d.Max) - d.Min + 1 > int64_t(d.Page) : d.Max > d.Min;
}

bool BothArrowsDisabled(const TScrollBarData& d) { return (d.Arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH; }

// Steps between the lowest and highest reachable position. 0 to 99 with Page 10 gives 90; Page 0
// counts as 1. The 64-bit sums keep extreme Min and Max from overflowing.
int64_t PosRange(const TScrollBarData& d) { return int64_t(d.Max) - d.Min + 1 - std::max<int64_t>(d.Page, 1); }

TScrollGeometry ScrollGeometry(const RECT& bar, bool vertical, int thickness, int fixedThumb, bool enabled,
                               const TScrollBarData& d) {
  TScrollGeometry g;
  g.Bar = bar;
  g.Vertical = vertical;
  g.Length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  // On a bar shorter than two arrows they share its length, so the track shrinks to 0 or 1 pixel.
  g.Arrow = std::min(thickness, g.Length / 2);
  const int track = g.Length - 2 * g.Arrow;
  if (track <= 0 || !enabled || BothArrowsDisabled(d) || !Scrollable(d)) return g;
  const int64_t range = int64_t(d.Max) - d.Min + 1;
  // A proportional thumb has a floor: Page 10 of 1000 on a 100 pixel track comes to 1 and is
  // raised to 8.
  const int thumb = d.Page      ? int(std::max<int64_t>(track * int64_t(d.Page) / range, kMinThumb))
                    : fixedThumb ? fixedThumb
                                 : std::min(thickness, track);
  // Also keeps the upper bound of the clamp below from going negative.
  if (thumb > track) return g;
  const int64_t posRange = PosRange(d);
  const int pos = d.Tracking ? d.TrackPos : d.Pos;
  // With Length 132, Arrow 16, range 0 to 99, Page 10 and Pos 45, the thumb is 10 long and runs
  // from 61 to 71.
  const int offset = posRange > 0 ? int((int64_t(pos) - d.Min) * (track - thumb) / posRange) : 0;
  g.ThumbTop = g.Arrow + std::clamp(offset, 0, track - thumb);
  g.ThumbBottom = g.ThumbTop + thumb;
  return g;
}

int PartAt(const TScrollGeometry& g, POINT p) {
  if (!PtInRect(&g.Bar, p)) return sbpNone;
  const int at = g.Vertical ? p.y - g.Bar.top : p.x - g.Bar.left;
  if (at < g.Arrow) return sbpArrowFirst;
  if (at >= g.Length - g.Arrow) return sbpArrowLast;
  // Without a thumb the middle of the bar divides the two page areas, the same split PartRect
  // uses.
  if (!g.ThumbBottom) return at < g.Length / 2 ? sbpPageFirst : sbpPageLast;
  if (at < g.ThumbTop) return sbpPageFirst;
  if (at >= g.ThumbBottom) return sbpPageLast;
  return sbpThumb;
}

RECT PartRect(const TScrollGeometry& g, int part) {
  int a = 0, b = 0;
  switch (part) {
    case sbpArrowFirst: b = g.Arrow; break;
    case sbpArrowLast: a = g.Length - g.Arrow; b = g.Length; break;
    case sbpPageFirst: a = g.Arrow; b = g.ThumbBottom ? g.ThumbTop : g.Length / 2; break;
    case sbpPageLast: a = g.ThumbBottom ? g.ThumbBottom : g.Length / 2; b = g.Length - g.Arrow; break;
    case sbpThumb: a = g.ThumbTop; b = g.ThumbBottom; break;
    default: return g.Bar;
  }
  if (g.Vertical) return {g.Bar.left, g.Bar.top + a, g.Bar.right, g.Bar.top + b};
  return {g.Bar.left + a, g.Bar.top, g.Bar.left + b, g.Bar.bottom};
}

RECT TrackRect(const TScrollGeometry& g) {
  if (g.Vertical) return {g.Bar.left, g.Bar.top + g.Arrow, g.Bar.right, g.Bar.top + g.Length - g.Arrow};
  return {g.Bar.left + g.Arrow, g.Bar.top, g.Bar.left + g.Length - g.Arrow, g.Bar.bottom};
}

// Inverse of the offset sum in ScrollGeometry, rounded to the nearest position; thumbTop is
// measured from the bar's start, arrow included.
int PosAtThumbOffset(const TScrollGeometry& g, const TScrollBarData& d, int thumbTop) {
  const int track = g.Length - 2 * g.Arrow;
  const int thumb = g.ThumbBottom - g.ThumbTop;
  const int64_t posRange = PosRange(d);
  if (track - thumb <= 0 || posRange <= 0) return d.Min;
  const int offset = std::clamp(thumbTop - g.Arrow, 0, track - thumb);
  return int(d.Min + (int64_t(offset) * posRange + (track - thumb) / 2) / (track - thumb));
}

// The thumb has no code here and would fall into SB_PAGEDOWN, so callers must handle it first.
WORD ScrollCodeOf(int part) {
  switch (part) {
    case sbpArrowFirst: return SB_LINEUP;
    case sbpArrowLast: return SB_LINEDOWN;
    case sbpPageFirst: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

void ApplyScrollInfo(TScrollBarData& d, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    d.Min = info.nMin;
    d.Max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) d.Page = info.nPage;
  // Range, then page, then position: each limit depends on the one before, and Pos is clamped even
  // if only the range changed. With 0 to 99 and Page 10, Pos 95 becomes 90.
  const int64_t range = int64_t(d.Max) - d.Min + 1;
  if (int64_t(d.Page) > range) d.Page = UINT(std::max<int64_t>(range, 0));
  if (info.fMask & SIF_POS) d.Pos = info.nPos;
  const int64_t top = int64_t(d.Max) - std::max<int64_t>(int64_t(d.Page) - 1, 0);
  // Min is applied last, so it wins when Max lies below it.
  d.Pos = int(std::max<int64_t>(std::min<int64_t>(d.Pos, top), d.Min));
  if (!d.Tracking) d.TrackPos = d.Pos;
}

void ReadScrollInfo(const TScrollBarData& d, SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    info.nMin = d.Min;
    info.nMax = d.Max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = d.Page;
  if (info.fMask & SIF_POS) info.nPos = d.Pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = d.Tracking ? d.TrackPos : d.Pos;
}

void FillScrollBarInfo(SCROLLBARINFO& info, const TScrollGeometry& g, const RECT& screenBar, const TScrollBarData& d) {
  info.rcScrollBar = screenBar;
  info.dxyLineButton = g.Arrow;
  info.xyThumbTop = g.ThumbTop;
  info.xyThumbBottom = g.ThumbBottom;
  info.reserved = 0;
  for (DWORD& s : info.rgstate) s = 0;
  // Pressed indexes rgstate directly, so the part numbers must match that array's order.
  if (d.Pressed > sbpNone && d.Pressed <= sbpArrowLast) info.rgstate[d.Pressed] |= STATE_SYSTEM_PRESSED;
}

void PaintScrollBarParts(HDC dc, const TScrollGeometry& g, const TScrollBarData& d, bool inactive, HBRUSH trackBrush) {
  RECT box = PartRect(g, sbpArrowFirst);
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) |
                       (inactive || (d.Arrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0) |
                       (d.Pressed == sbpArrowFirst ? DFCS_PUSHED | DFCS_FLAT : 0));
  box = PartRect(g, sbpArrowLast);
  DrawFrameControl(dc, &box, DFC_SCROLL,
                   (g.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) |
                       (inactive || (d.Arrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0) |
                       (d.Pressed == sbpArrowLast ? DFCS_PUSHED | DFCS_FLAT : 0));
  // The track goes down before the pressed page area and the thumb, which its fill would otherwise
  // cover.
  const RECT track = TrackRect(g);
  if (!IsRectEmpty(&track)) FillRect(dc, &track, trackBrush);
  if (d.Pressed == sbpPageFirst || d.Pressed == sbpPageLast) {
    const RECT page = PartRect(g, d.Pressed);
    if (!IsRectEmpty(&page)) FillRect(dc, &page, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (g.ThumbBottom) {
    RECT thumb = PartRect(g, sbpThumb);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace win::detail
