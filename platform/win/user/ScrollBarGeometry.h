// What the standard scroll bars of the non-client area and the "ScrollBar"
// class share: a bar's numbers, where its parts lie, and how it is drawn.
// For the window manager and the standard classes only.
#pragma once

#include <cstdint>

#include "platform/win/user/ScrollBars.h"

namespace win::detail {

// Parts of a bar, as SCROLLBARINFO's states number them; none is the bar
// as a whole, or no part at all.
enum TScrollBarPart : uint8_t { sbpNone, sbpArrowFirst, sbpPageFirst, sbpThumb, sbpPageLast, sbpArrowLast };

struct TScrollBarData {
  int Min = 0;
  int Max = 100;
  UINT Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  UINT Arrows = ESB_ENABLE_BOTH;  // ESB_* disabled arrows
  bool Tracking = false;
  int Pressed = sbpNone;  // the part held down while tracking
};

// Where a bar's parts lie: the bar's rectangle, and offsets from its start
// along it.
struct TScrollGeometry {
  RECT Bar{};
  bool Vertical = true;
  int Length = 0;
  int Arrow = 0;        // each arrow box
  int ThumbTop = 0;
  int ThumbBottom = 0;  // 0 when there is no thumb
};

// More than one page to scroll through.
bool Scrollable(const TScrollBarData& d);
bool BothArrowsDisabled(const TScrollBarData& d);
// The positions the thumb's start can stand at, less one.
int64_t PosRange(const TScrollBarData& d);

// Lays out a bar: its arrows are square on Thickness, shrinking to share a
// short bar; its thumb is as long as the page is against the range, or
// FixedThumb without a page (0: square, shrinking to the track). A bar that
// is not Enabled, has both arrows disabled or nothing to scroll, or whose
// thumb does not fit, has none.
TScrollGeometry ScrollGeometry(const RECT& bar, bool vertical, int thickness, int fixedThumb, bool enabled,
                               const TScrollBarData& d);
// The part under a point (in the bar's coordinates), or sbpNone.
int PartAt(const TScrollGeometry& g, POINT p);
// A part's rectangle; the bar's for sbpNone.
RECT PartRect(const TScrollGeometry& g, int part);
// Between the arrows.
RECT TrackRect(const TScrollGeometry& g);
// The position that puts the thumb's start at an offset from the bar's start.
int PosAtThumbOffset(const TScrollGeometry& g, const TScrollBarData& d, int thumbTop);
// What holding an arrow or a page asks for: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP or SB_PAGEDOWN.
WORD ScrollCodeOf(int part);

// SetScrollInfo's range, page and position, kept in bounds; and read back
// as GetScrollInfo gives them.
void ApplyScrollInfo(TScrollBarData& d, const SCROLLINFO& info);
void ReadScrollInfo(const TScrollBarData& d, SCROLLINFO& info);
// SCROLLBARINFO's rectangle (ScreenBar), sizes and the pressed part; the
// states of the bar as a whole are the caller's.
void FillScrollBarInfo(SCROLLBARINFO& info, const TScrollGeometry& g, const RECT& screenBar, const TScrollBarData& d);

// Draws the arrows (grey when Inactive or disabled one by one), the track
// with TrackBrush (when it has room), the page held down and the thumb.
void PaintScrollBarParts(HDC dc, const TScrollGeometry& g, const TScrollBarData& d, bool inactive, HBRUSH trackBrush);

}  // namespace win::detail
