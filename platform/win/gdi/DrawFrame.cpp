/*
 * Paints classic 3-D borders, buttons and glyphs by building pixel regions in logical coordinates
 * and filling each with one colour through Paint, which adds the DC's origins. DrawFrameControl
 * picks a painter from the type and state bits. The painters draw borders first, through Ring and
 * DrawEdge, shrinking a working rectangle so that the face and background land inside them; the
 * mark goes on last. DrawFocusRect goes another way: it works in device coordinates and inverts
 * pixels instead of colouring them. CreateCheckBoxesBitmap runs DrawFrameControl on a memory DC to
 * make its sheet.
 */
#include "platform/win/gdi/DrawFrame.h"

#include <algorithm>

#include "platform/win/gdi/GdiInternal.h"
#include "platform/win/gdi/SysColors.h"

namespace win {

using namespace gdi;

namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

// Fills a region given in logical coordinates with a colour.
void Paint(DC* dc, Region rgn, COLORREF color) {
  // Regions move by the window and viewport origins alone, with no scaling. rgn is passed by
  // value, so the caller's region stays where it was.
  rgn.Offset(dc->S.ViewportOrg.x - dc->S.WindowOrg.x, dc->S.ViewportOrg.y - dc->S.WindowOrg.y);
  PenDeviceRegion(dc, rgn, color, R2_COPYPEN);
}

void PaintRect(DC* dc, const RECT& r, COLORREF color) {
  if (r.right > r.left && r.bottom > r.top) Paint(dc, Region(r), color);
}

// One ring of an edge: top/left lines in `light`, right/bottom in `dark`.
void Ring(DC* dc, const RECT& r, UINT sides, COLORREF light, COLORREF dark) {
  // Left and top stop one pixel short, leaving the bottom-left and top-right corners to the dark
  // lines. For a 10 x 10 rectangle at 0, the top line covers x 0 to 8 and the right line x 9 over
  // all ten rows.
  if (sides & BF_LEFT) PaintRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
  if (sides & BF_TOP) PaintRect(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
  if (sides & BF_RIGHT) PaintRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
  if (sides & BF_BOTTOM) PaintRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
}

// Steps in past the sides that Ring has just drawn; a side not drawn keeps its place. Callers pass
// the same side bits that they gave Ring.
void Shrink(RECT& r, UINT sides) {
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

// A glyph given as rows of text ('X' set) scaled by k, placed at (x, y).
Region Glyph(const char* const* rows, int count, int x, int y, int k) {
  std::vector<RECT> rects;
  for (int j = 0; j < count; ++j)
    for (int i = 0; rows[j][i]; ++i)
      if (rows[j][i] == 'X') rects.push_back(RECT{x + i * k, y + j * k, x + (i + 1) * k, y + (j + 1) * k});
  return Region::FromRects(rects);
}

// Measures the first row for all of them, so the rows of a glyph must be equally long. Row counts
// are passed apart and must change along with the tables.
int Width(const char* const* rows) { return int(std::char_traits<char>::length(rows[0])); }

constexpr const char* kCheck[7] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};
constexpr const char* kClose[7] = {"XX...XX", ".XX.XX.", "..XXX..", "...X...", "..XXX..", ".XX.XX.", "XX...XX"};
constexpr const char* kMin[7] = {".......", ".......", ".......", ".......", ".......", "XXXXXX.", "XXXXXX."};
constexpr const char* kMax[7] = {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X", "X.......X",
                                 "XXXXXXXXX"};
constexpr const char* kRestore[8] = {"..XXXXXX", "..XXXXXX", "..X....X", "XXXXXX.X", "XXXXXX.X", "X....XXX",
                                     "X....X..", "XXXXXX.."};
constexpr const char* kHelp[7] = {".XXXX.", "XX..XX", "....XX", "...XX.", "..XX..", "......", "..XX.."};
constexpr const char* kBullet[4] = {".XX.", "XXXX", "XXXX", ".XX."};

// A glyph centred in r, in a colour; greyed glyphs get the embossed look.
void CentredGlyph(DC* dc, const RECT& r, const char* const* rows, int count, bool pushed, bool inactive, COLORREF color) {
  // The largest whole scale that leaves a margin of about three glyph pixels a side, but at least
  // 1. A 7 x 7 glyph in a 16 x 14 button gives min(16 / 13, 14 / 13) = 1; in a 26 x 26 one it
  // gives 2.
  const int k = std::max(1, std::min((r.right - r.left) / (Width(rows) + 6), (r.bottom - r.top) / (count + 6)));
  int x = r.left + (r.right - r.left - Width(rows) * k) / 2;
  int y = r.top + (r.bottom - r.top - count * k) / 2;
  if (pushed) ++x, ++y;
  if (inactive) {
    // The highlight copy goes down first, one pixel right and below, so the shadow copy covers it
    // but for a bright rim.
    Paint(dc, Glyph(rows, count, x + 1, y + 1, k), Sys(COLOR_BTNHIGHLIGHT));
    Paint(dc, Glyph(rows, count, x, y, k), Sys(COLOR_BTNSHADOW));
    return;
  }
  Paint(dc, Glyph(rows, count, x, y, k), color);
}

// A triangle arrow pointing one way, centred in r.
void Arrow(DC* dc, const RECT& r, UINT dir, bool pushed, bool inactive, COLORREF color) {
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  const int rows = std::max(1, (side - 1) / 4);  // 4 rows for a 17-pixel button
  const int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  auto make = [&](int ox, int oy) {
    std::vector<RECT> rects;
    for (int i = 0; i < rows; ++i) {
      const int half = i;  // widths 1, 3, 5, ... from the tip
      // Centres the rows on the middle: with 4 rows pos runs from -2 to 1. Up and left add it,
      // down and right subtract it, which puts the one-pixel tip, row 0, at the end pointed to.
      const int pos = i - rows / 2;
      switch (dir) {
        case DFCS_SCROLLUP: rects.push_back(RECT{cx - half + ox, cy + pos + oy - 1, cx + half + 1 + ox, cy + pos + oy}); break;
        case DFCS_SCROLLLEFT: rects.push_back(RECT{cx + pos + ox - 1, cy - half + oy, cx + pos + ox, cy + half + 1 + oy}); break;
        case DFCS_SCROLLRIGHT: rects.push_back(RECT{cx - pos + ox, cy - half + oy, cx - pos + ox + 1, cy + half + 1 + oy}); break;
        default: rects.push_back(RECT{cx - half + ox, cy - pos + oy, cx + half + 1 + ox, cy - pos + oy + 1}); break;
      }
    }
    return Region::FromRects(rects);
  };
  if (inactive) {
    Paint(dc, make(1, 1), Sys(COLOR_BTNHIGHLIGHT));
    Paint(dc, make(0, 0), Sys(COLOR_BTNSHADOW));
  } else {
    Paint(dc, make(0, 0), color);
  }
}

// Draws the border, then the face inside it. r changes only under DFCS_ADJUSTRECT, when it becomes
// the area inside the border. A pushed or checked button has a sunken edge instead of a raised
// one; a flat button has the same single shadow ring in either state.
void PushButton(HDC hdc, DC* dc, RECT& r, UINT state) {
  RECT inner = r;
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    if (state & DFCS_FLAT) {
      Ring(dc, inner, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
      Shrink(inner, BF_RECT);
    } else {
      DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
  } else if (state & DFCS_FLAT) {
    Ring(dc, inner, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    Shrink(inner, BF_RECT);
  } else {
    DrawEdge(hdc, &inner, EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  if (!(state & DFCS_TRANSPARENT)) PaintRect(dc, inner, Sys(COLOR_BTNFACE));
  if (state & DFCS_ADJUSTRECT) r = inner;
}

RECT SquareOf(const RECT& r) {
  const int s = std::min(r.right - r.left, r.bottom - r.top);
  const int top = r.top + (r.bottom - r.top - s) / 2;
  return RECT{r.left, top, r.left + s, top + s};
}

void CheckBox(HDC hdc, DC* dc, const RECT& rc, UINT state) {
  RECT box = SquareOf(rc);
  if (box.right - box.left <= 0) return;
  const bool inactive = state & DFCS_INACTIVE;
  // A checked three-state box is the undetermined state: face background and a shadow-coloured
  // mark.
  const bool grey = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  if (state & DFCS_MONO) {
    Ring(dc, box, BF_RECT, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    Shrink(box, BF_RECT);
  } else if (state & DFCS_FLAT) {
    Ring(dc, box, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    Shrink(box, BF_RECT);
  } else {
    DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  const bool faceBack = inactive || (state & DFCS_PUSHED) || grey;
  PaintRect(dc, box, Sys(faceBack ? COLOR_BTNFACE : COLOR_WINDOW));
  if (state & DFCS_CHECKED) {
    // A 13-pixel box has 9 pixels left inside its sunken edge, so k is 1 and the 7-pixel mark
    // starts (9 - 7) / 2 = 1 pixel in.
    const int k = std::max(1, (box.right - box.left) / 9);
    const int x = box.left + (box.right - box.left - 7 * k) / 2, y = box.top + (box.bottom - box.top - 7 * k) / 2;
    Paint(dc, Glyph(kCheck, 7, x, y, k), Sys(inactive || grey ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
  }
}

// Builds the button from three nested discs: the bands between them are the two border rings, and
// the innermost is the background for the dot. The mask kind stops after its black disc, while the
// image kind blackens the surroundings and goes on to draw the button as usual.
void Radio(DC* dc, const RECT& rc, UINT state) {
  const RECT b = SquareOf(rc);
  const int s = b.right - b.left;
  if (s <= 0) return;
  const Region outer = Region::Ellipse(b.left, b.top, b.right, b.bottom);
  const int kind = state & 0x7;
  if (kind == DFCS_BUTTONRADIOMASK) {
    PaintRect(dc, rc, 0xFFFFFF);
    Paint(dc, outer, 0);
    return;
  }
  if (kind == DFCS_BUTTONRADIOIMAGE) {
    Region outside(rc);
    Region::Combine(outside, outside, outer, RGN_DIFF);
    // Black outside the disc lets the image be ORed over a background whose disc the mask has
    // cleared by AND.
    Paint(dc, outside, 0);
  }
  const Region mid = Region::Ellipse(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1);
  const Region inner = Region::Ellipse(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
  // Upper-left and lower-right halves of the rings.
  std::vector<RECT> ul;
  for (int y = b.top; y < b.bottom; ++y) {
    // For 13 rows the top row gets 12 columns and the next 11; for 12 rows the top gets all 12, as
    // the diagonal pixel counts as upper left when the side is even.
    const int cut = b.left + (b.bottom - 1 - y);  // the anti-diagonal
    ul.push_back(RECT{b.left, y, cut + (s % 2 ? 0 : 1), y + 1});
  }
  const Region upperLeft = Region::FromRects(ul);
  // light is the upper-left colour of the band between discs a and c. For the sunken look the
  // calls below pass the darker colour there.
  auto ring = [&](const Region& a, const Region& c, COLORREF light, COLORREF dark) {
    Region band, tl, br;
    Region::Combine(band, a, c, RGN_DIFF);
    Region::Combine(tl, band, upperLeft, RGN_AND);
    Region::Combine(br, band, upperLeft, RGN_DIFF);
    Paint(dc, tl, light);
    Paint(dc, br, dark);
  };
  const bool flat = state & (DFCS_FLAT | DFCS_MONO);
  if (flat) {
    const COLORREF c = Sys(state & DFCS_MONO ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    ring(outer, mid, c, c);
    ring(mid, inner, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW));
  } else {
    ring(outer, mid, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    ring(mid, inner, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  }
  const bool inactive = state & DFCS_INACTIVE;
  Paint(dc, inner, Sys(inactive || (state & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW));
  if (state & DFCS_CHECKED) {
    const int d = std::max(2, s / 3);
    const int x = b.left + (s - d) / 2, y = b.top + (s - d) / 2;
    Paint(dc, Region::Ellipse(x, y, x + d, y + d), Sys(inactive ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
  }
}

// The diagonal lines towards the corner (highlight, shadow, shadow, gap),
// one pixel a row, built only where the clip lets them through: a grip as
// tall as a tall status bar costs what shows of it.
void SizeGrip(DC* dc, const RECT& r, UINT state) {
  if (!(state & DFCS_TRANSPARENT)) PaintRect(dc, r, Sys(COLOR_BTNFACE));
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  // The RIGHT flag puts the grip in the bottom-left corner; a plain size grip sits at the bottom
  // right.
  const bool right = !(state & DFCS_SCROLLSIZEGRIPRIGHT);
  // What the clip shows, in logical coordinates.
  dc->SurfaceClip();
  // Surface coordinates are logical ones plus this offset, so subtracting it brings the clip
  // bounds back to r's coordinates.
  const POINT toSurface{dc->DeviceOrigin.x + dc->S.ViewportOrg.x - dc->S.WindowOrg.x,
                        dc->DeviceOrigin.y + dc->S.ViewportOrg.y - dc->S.WindowOrg.y};
  const int clipLeft = std::max<int>(r.left, dc->ClipBounds.left - toSurface.x);
  const int clipRight = std::min<int>(r.right, dc->ClipBounds.right - toSurface.x);
  const int clipTop = std::max<int>(r.top, dc->ClipBounds.top - toSurface.y);
  const int clipBottom = std::min<int>(r.bottom, dc->ClipBounds.bottom - toSurface.y);
  if (clipLeft >= clipRight || clipTop >= clipBottom) return;
  std::vector<int> spans;
  // Line k runs k pixels across the corner. k % 4 chooses its colour: 1 highlight, 2 and 3 shadow,
  // 0 a gap.
  for (int k = 1; k < side; ++k) {
    const int m = k % 4;
    if (m == 0) continue;
    // Pixel i of line k lies on row r.bottom - 1 - i, for i in [0, k), in
    // column r.right - k + i (or r.left + k - 1 - i for a grip on the left).
    int first = std::max(0, int(r.bottom) - clipBottom), last = std::min(k - 1, int(r.bottom) - 1 - clipTop);
    if (right) {
      first = std::max(first, clipLeft - int(r.right) + k);
      last = std::min(last, clipRight - 1 - int(r.right) + k);
    } else {
      first = std::max(first, int(r.left) + k - clipRight);
      last = std::min(last, int(r.left) + k - 1 - clipLeft);
    }
    if (first > last) continue;
    Region::Builder line;
    // i counts down so that y goes up, handing the builder its rows from top to bottom.
    for (int i = last; i >= first; --i) {
      const int x = right ? r.right - k + i : r.left + k - 1 - i;
      const int y = r.bottom - 1 - i;
      spans.assign({x, x + 1});
      line.AddRow(y, y + 1, spans);
    }
    Paint(dc, line.Take(), Sys(m == 1 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
  }
}

}  // namespace

// Works on a copy of *rc, drawing the outer ring and then the inner one a pixel further in, so
// BF_ADJUST can store what is left. EDGE_SUNKEN with all sides takes 2 pixels off each side: a 13
// x 13 rectangle leaves 9 x 9.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return FALSE;
  RECT r = *rc;
  const UINT sides = flags & BF_RECT;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  COLORREF oLight = 0, oDark = 0, iLight = 0, iDark = 0;
  if (flags & BF_MONO) {
    oLight = oDark = Sys(COLOR_WINDOWFRAME);
    iLight = iDark = Sys(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    oLight = oDark = Sys(COLOR_BTNSHADOW);
    iLight = iDark = Sys(COLOR_BTNFACE);
  } else {
    const bool soft = flags & BF_SOFT;
    if (outer == BDR_RAISEDOUTER) oLight = Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), oDark = Sys(COLOR_3DDKSHADOW);
    else if (outer == BDR_SUNKENOUTER) oLight = Sys(COLOR_BTNSHADOW), oDark = Sys(COLOR_BTNHIGHLIGHT);
    if (inner == BDR_RAISEDINNER) iLight = Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), iDark = Sys(COLOR_BTNSHADOW);
    else if (inner == BDR_SUNKENINNER) iLight = Sys(COLOR_3DDKSHADOW), iDark = Sys(COLOR_3DLIGHT);
  }
  // Both bits of one ring set (or none) draw nothing for that ring.
  const bool drawOuter = outer == BDR_RAISEDOUTER || outer == BDR_SUNKENOUTER;
  const bool drawInner = inner == BDR_RAISEDINNER || inner == BDR_SUNKENINNER;
  if (drawOuter) {
    Ring(dc, r, sides, oLight, oDark);
    Shrink(r, sides);
  }
  if (drawInner) {
    Ring(dc, r, sides, iLight, iDark);
    Shrink(r, sides);
  }
  if (flags & BF_MIDDLE) PaintRect(dc, r, Sys(flags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return FALSE;
  const bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE;
  switch (type) {
    case DFC_BUTTON:
      // The push bit is tested first, then the radio bits; what remains, plain and three-state
      // alike, is a check box.
      if (state & DFCS_BUTTONPUSH) {
        PushButton(hdc, dc, *rc, state);
      } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        Radio(dc, *rc, state);
      } else {
        CheckBox(hdc, dc, *rc, state);
      }
      return TRUE;
    case DFC_SCROLL: {
      const UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        SizeGrip(dc, *rc, state);
        return TRUE;
      }
      RECT face = *rc;
      // The arrow is centred in the whole rectangle, so the button works on a copy. A pushed
      // scroll button gets a flat ring in place of the sunken edge, and DFCS_CHECKED is taken out
      // so that it can't look pushed.
      PushButton(hdc, dc, face, (state & ~DFCS_ADJUSTRECT & ~DFCS_CHECKED) | (pushed ? DFCS_FLAT : 0));
      Arrow(dc, *rc, kind == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : kind, pushed, inactive, Sys(COLOR_BTNTEXT));
      return TRUE;
    }
    case DFC_CAPTION: {
      RECT face = *rc;
      PushButton(hdc, dc, face, state & ~DFCS_ADJUSTRECT);
      const COLORREF c = Sys(COLOR_BTNTEXT);
      switch (state & 0xFF) {
        case DFCS_CAPTIONMIN: CentredGlyph(dc, *rc, kMin, 7, pushed, inactive, c); break;
        case DFCS_CAPTIONMAX: CentredGlyph(dc, *rc, kMax, 7, pushed, inactive, c); break;
        case DFCS_CAPTIONRESTORE: CentredGlyph(dc, *rc, kRestore, 8, pushed, inactive, c); break;
        case DFCS_CAPTIONHELP: CentredGlyph(dc, *rc, kHelp, 7, pushed, inactive, c); break;
        default: CentredGlyph(dc, *rc, kClose, 7, pushed, inactive, c); break;
      }
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are masks: black on white.
      PaintRect(dc, *rc, 0xFFFFFF);
      switch (state & 0xFF) {
        case DFCS_MENUCHECK: CentredGlyph(dc, *rc, kCheck, 7, false, false, 0); break;
        case DFCS_MENUBULLET: CentredGlyph(dc, *rc, kBullet, 4, false, false, 0); break;
        // Pointing left, for right-to-left menus.
        case DFCS_MENUARROWRIGHT: Arrow(dc, *rc, DFCS_SCROLLLEFT, false, false, 0); break;
        default: Arrow(dc, *rc, DFCS_SCROLLRIGHT, false, false, 0); break;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  DC* dc = ToDC(hdc);
  if (!dc || !rc) return FALSE;
  const RECT d = dc->ToDevice(*rc);
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  // Only the dots on the surface are made (their pattern is by position): a
  // rectangle far larger than the surface would ask for billions of them.
  const int64_t left = -int64_t(dc->DeviceOrigin.x), right = left + dc->Width();
  const int64_t top = dc->DeviceTop(), bottom = dc->DeviceBottom();
  const auto inX = [&](int64_t x) { return x >= left && x < right; };
  const auto inY = [&](int64_t y) { return y >= top && y < bottom; };
  std::vector<RECT> px;
  auto dot = [&](int64_t x, int64_t y) {
    // The parity of x + y decides, not the distance from the corner, so the same rectangle yields
    // the same dots each time and a second call undoes the first.
    if (((x + y) & 1) == 0) px.push_back(RECT{int(x), int(y), int(x) + 1, int(y) + 1});
  };
  const int64_t t = d.top, b = int64_t(d.bottom) - 1, l = d.left, r = int64_t(d.right) - 1;
  for (int64_t x = std::max(l, left); x <= std::min(r, right - 1); ++x) {
    if (inY(t)) dot(x, t);
    if (inY(b)) dot(x, b);
  }
  // Starts below the top row and ends above the bottom one, whose corner dots are already made.
  for (int64_t y = std::max(t + 1, top); y <= std::min(b - 1, bottom - 1); ++y) {
    if (inX(l)) dot(l, y);
    if (inX(r)) dot(r, y);
  }
  FillDeviceRegion(dc, Region::FromRects(px), Pattern{}, 0x550009 /* DSTINVERT */);
  return TRUE;
}

HBITMAP CreateCheckBoxesBitmap() {
  constexpr int cell = 13;
  HDC screen = CreateCompatibleDC(nullptr);
  // The depth is given outright, because a bitmap compatible with a new memory DC would be
  // monochrome.
  HBITMAP bmp = CreateBitmap(4 * cell, 3 * cell, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(screen, bmp);
  RECT all{0, 0, 4 * cell, 3 * cell};
  FillRect(screen, &all, GetSysColorBrush(COLOR_BTNFACE));
  const UINT rows[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
  const UINT cols[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_CHECKED | DFCS_PUSHED};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      RECT r{x * cell, y * cell, (x + 1) * cell, (y + 1) * cell};
      DrawFrameControl(screen, &r, DFC_BUTTON, rows[y] | cols[x]);
    }
  // The bitmap is taken out of the DC before the DC goes, so the caller gets it free to select
  // elsewhere.
  SelectObject(screen, old);
  DeleteDC(screen);
  return bmp;
}

}  // namespace win
