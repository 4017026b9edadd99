// Text output and measurement: TextOut, ExtTextOut, tabbed text, extents,
// justification and DrawText with its formatting flags.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

#include "platform/win/gdi/FontCache.h"

namespace win {
namespace gdi {
namespace {

using Bytes = std::basic_string<unsigned char>;

// Advances of each character with character extra and justification.
std::vector<int> Advances(DC* dc, RealFont& rf, const unsigned char* s, size_t n, const INT* dx = nullptr,
                          size_t firstBreak = 0) {
  // An explicit dx replaces everything else: character extra and justification don't apply then.
  // firstBreak is the number of break characters already laid out, so a line split into runs can
  // share out its extra space as one.
  std::vector<int> adv(n);
  int breaks = dc->S.BreakCount, extra = dc->S.BreakExtra;
  size_t breakIndex = firstBreak;
  for (size_t i = 0; i < n; ++i) {
    if (dx) {
      adv[i] = dx[i];
      continue;
    }
    int a = rf.AdvanceOf(s[i]) + dc->S.CharExtra;
    if (breaks > 0 && s[i] == rf.Tm.tmBreakChar) {
      // An extra of 10 over 4 breaks gives 2 each with 2 left over, so the first two breaks get
      // one more: 3 + 3 + 2 + 2 = 10.
      const int rest = extra % breaks;
      a += extra / breaks + (rest > 0 && breakIndex < size_t(rest) ? 1 : 0);
      ++breakIndex;
    }
    adv[i] = a;
  }
  return adv;
}

int Sum(const std::vector<int>& v) {
  int t = 0;
  for (int a : v) t += a;
  return t;
}

struct Placement {
  double X, Y;        // pen start on the baseline, surface coordinates
  double DirX, DirY;  // along the baseline
  // Unit vector from the baseline towards the bottom of the cell.
  double DownX, DownY;
  double Angle;       // radians, counter-clockwise
  bool Rotated;
};

// Turns an alignment point into the pen start on the baseline. escapement is in tenths of a
// degree, so 900 is a quarter turn; DirY is negated because surface y grows downwards.
Placement Place(DC* dc, RealFont& rf, POINT device, int width, UINT align, LONG escapement) {
  Placement p;
  p.Angle = escapement * M_PI / 1800.0;
  p.Rotated = (escapement % 3600) != 0;
  p.DirX = std::cos(p.Angle);
  p.DirY = -std::sin(p.Angle);
  p.DownX = -p.DirY;
  p.DownY = p.DirX;
  // Exact axes for upright text, since cos and sin of a full turn can leave tiny residues.
  if (!p.Rotated) p.DirX = 1, p.DirY = 0, p.DownX = 0, p.DownY = 1;
  double x = device.x + dc->DeviceOrigin.x, y = device.y + dc->DeviceOrigin.y;
  double along = 0, down = 0;
  switch (align & TA_CENTER) {
    case TA_RIGHT: along = -width; break;
    case TA_CENTER: along = -width / 2.0; break;
    default: break;
  }
  // By default the point given is the top of the cell, so the baseline lies tmAscent below it; for
  // TA_BOTTOM it lies tmDescent above.
  switch (align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: down = -rf.Tm.tmDescent; break;
    default: down = rf.Tm.tmAscent; break;
  }
  // Keeps the pen on a whole pixel: a centred width of 7 gives -3.5, which becomes -4.
  if (!p.Rotated) along = std::floor(along);
  p.X = x + along * p.DirX + down * p.DownX;
  p.Y = y + along * p.DirY + down * p.DownY;
  return p;
}

// A band along the baseline from `from` to `to` pixels below it, over the
// text's width, as a region in surface coordinates.
Region Band(const Placement& p, int width, double from, double to) {
  // Upright bands are plain rectangles; a turned one becomes a polygon with four corners. Negative
  // from and to lie above the baseline.
  if (!p.Rotated) {
    const int x = int(std::lround(p.X)), y = int(std::lround(p.Y));
    // Wide arithmetic: text placed near the type's extremes lies off any surface.
    const auto at = [](double v) { return int(std::clamp(v, double(INT_MIN), double(INT_MAX))); };
    return Region(RECT{x, at(y + std::round(from)), at(double(x) + width), at(y + std::round(to))});
  }
  auto pt = [&](double a, double d) {
    return POINT{LONG(std::lround(p.X + a * p.DirX + d * p.DownX)), LONG(std::lround(p.Y + a * p.DirY + d * p.DownY))};
  };
  POINT quad[4] = {pt(0, from), pt(width, from), pt(width, to), pt(0, to)};
  int four = 4;
  return Region::Polygon(quad, &four, 1, WINDING);
}

void FillSurfaceRegion(DC* dc, Region rgn, uint32_t color, const RECT* extraClip) {
  // rgn is a private copy. It is clipped first, while it and extraClip are both in surface
  // coordinates, and only then moved to device coordinates.
  if (extraClip) rgn.Intersect(*extraClip);
  rgn.Offset(-dc->DeviceOrigin.x, -dc->DeviceOrigin.y);
  Pattern pat;
  pat.Null = false;
  pat.Solid = true;
  pat.Color = dc->MonoTarget() ? MonoPixel(color) : color;
  FillDeviceRegion(dc, rgn, pat, 0xF00021);
}

void BlitGlyph(DC* dc, Target& t, const GlyphImage& g, int ox, int oy, uint32_t color, bool mono,
               const RECT* extraClip) {
  if (g.Width == 0 || g.Height == 0) return;
  RECT box{ox, oy, ox + g.Width, oy + g.Height};
  RECT bounds{0, 0, t.Width(), t.Height()};
  if (extraClip) IntersectRect(&bounds, &bounds, extraClip);
  // Inside one clip rectangle: no test per pixel.
  bool inside = false;
  // The clip rectangles are taken in order of their tops, so once one starts below the glyph's top
  // none can hold the whole box. If none does, each pixel is tested with InClip.
  for (const RECT& c : dc->SurfaceClip()) {
    if (c.top > box.top) break;
    if (c.left <= box.left && c.right >= box.right && c.bottom >= box.bottom) {
      inside = true;
      break;
    }
  }
  const uint32_t r = (color >> 16) & 0xFF, gg = (color >> 8) & 0xFF, b = color & 0xFF;
  for (int y = 0; y < g.Height; ++y) {
    const int sy = oy + y;
    if (sy < bounds.top || sy >= bounds.bottom) continue;
    uint32_t* row = t.Row(sy);
    const uint8_t* cov = g.Coverage.data() + size_t(y) * g.Width;
    for (int x = 0; x < g.Width; ++x) {
      const uint8_t c = cov[x];
      if (!c) continue;
      const int sx = ox + x;
      if (sx < bounds.left || sx >= bounds.right) continue;
      if (!inside && !InClip(dc, sx, sy)) continue;
      // Full coverage needs no blend; with mono, any coverage at all sets the pixel.
      if (c == 255 || mono) {
        row[sx] = color;
      } else {
        const uint32_t d = row[sx];
        const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Blends by coverage out of 255, where adding 127 rounds to nearest: 200 over 100 at
        // coverage 64 is (12800 + 19100 + 127) / 255 = 125. The top byte stays the surface's own.
        row[sx] = (d & 0xFF000000) | (((r * c + dr * (255 - c) + 127) / 255) << 16) |
                  (((gg * c + dg * (255 - c) + 127) / 255) << 8) | ((b * c + db * (255 - c) + 127) / 255);
      }
    }
  }
}

// Draws characters (or records their outlines in a path) from a placement.
void Paint(DC* dc, RealFont& rf, const Placement& p, const unsigned char* s, size_t n, const std::vector<int>& adv,
           const RECT* extraClip, bool opaqueCell) {
  const int width = Sum(adv);
  // While a path is recording, nothing is drawn: each contour becomes a closed figure in device
  // coordinates, without background, underline or strikeout.
  if (dc->Path && dc->Path->Recording) {
    double pos = 0;
    for (size_t i = 0; i < n; ++i) {
      std::vector<std::vector<double>> contours;
      rf.Outline(s[i], p.Rotated ? p.Angle : 0, contours);
      const double bx = p.X - dc->DeviceOrigin.x + pos * p.DirX, by = p.Y - dc->DeviceOrigin.y + pos * p.DirY;
      for (auto& c : contours) {
        PathRecord::Figure f;
        for (size_t k = 0; k + 1 < c.size(); k += 2) {
          f.Pts.push_back(bx + c[k]);
          f.Pts.push_back(by + c[k + 1]);
        }
        f.Closed = true;
        dc->Path->Figures.push_back(std::move(f));
      }
      pos += adv[i];
    }
    return;
  }
  const TEXTMETRICA& tm = rf.Tm;
  // The background goes first so that the glyphs land on top, including parts that reach into a
  // neighbour's cell.
  if (opaqueCell)
    FillSurfaceRegion(dc, Band(p, width, -tm.tmAscent, tm.tmDescent), ToPixel(Rgb(dc->S.BkColor)), extraClip);
  Target t(dc);
  if (!t.Valid()) return;
  uint32_t color = ToPixel(Rgb(dc->S.TextColor));
  if (t.Mono()) color = MonoPixel(color);
  const bool mono = rf.Mono || t.Mono();
  double pos = 0;
  // A glyph whose box does not fit in device coordinates (text drawn near
  // the limits of int) lies off every surface: it is passed over.
  const auto blit = [&](const GlyphImage& g, double px, double py) {
    const double x = std::round(px) + g.Left, y = std::round(py) - g.Top;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Tested in double before the cast to int, and written as a negated whole so that a NaN is
    // refused too.
    if (!(x >= lo && y >= lo && x + g.Width <= hi && y + g.Height <= hi)) return;
    BlitGlyph(dc, t, g, int(x), int(y), color, mono, extraClip);
  };
  // Each glyph's position is worked out from the unrounded start, so the rounding in blit doesn't
  // add up along a turned line.
  for (size_t i = 0; i < n; ++i) {
    const double px = p.X + pos * p.DirX, py = p.Y + pos * p.DirY;
    if (p.Rotated)
      blit(rf.RotatedGlyph(s[i], p.Angle), px, py);
    else
      blit(rf.GlyphOf(s[i]), px, py);
    pos += adv[i];
  }
  const auto* font = static_cast<FontObj*>(dc->S.Font);
  const bool underline = font && font->Log.lfUnderline, strike = font && font->Log.lfStrikeOut;
  // The lines come after the glyphs and cover the width of the whole run, spaces included.
  // UnderlinePos counts down from the baseline and StrikePos up.
  if (underline || strike) {
    if (underline)
      FillSurfaceRegion(dc, Band(p, width, rf.UnderlinePos, rf.UnderlinePos + rf.UnderlineThickness), color, extraClip);
    if (strike)
      FillSurfaceRegion(dc, Band(p, width, -rf.StrikePos, -rf.StrikePos + rf.StrikeThickness), color, extraClip);
  }
}

LONG Escapement(DC* dc) {
  const auto* font = static_cast<FontObj*>(dc->S.Font);
  return font ? font->Log.lfEscapement : 0;
}

// Output of one run at a logical point, with the DC's alignment.
int Output(DC* dc, int x, int y, const unsigned char* s, size_t n, const INT* dx, const RECT* extraClip, bool opaqueCell) {
  // Measures, places, then paints. The caller holds FontLock while rf is in use.
  RealFont& rf = RealOf(dc);
  const auto adv = Advances(dc, rf, s, n, dx);
  const int width = Sum(adv);
  const UINT align = dc->S.TextAlign;
  // With TA_UPDATECP, x and y are ignored and the text starts at the DC's current position.
  POINT ref = (align & TA_UPDATECP) ? dc->S.CurPos : POINT{x, y};
  const Placement p = Place(dc, rf, dc->ToDevice(ref.x, ref.y), width, align, Escapement(dc));
  Paint(dc, rf, p, s, n, adv, extraClip, opaqueCell);
  if (align & TA_UPDATECP) dc->S.CurPos.x = ref.x + ((align & TA_CENTER) == TA_RIGHT ? -width : width);
  return width;
}

// For a pos at or after origin, answers the first stop strictly beyond it. With origin 0 and stops
// every 64, both 64 and 70 move on to 128. A single entry in tabs is repeated as a step; a longer
// list is searched in order, and past its last stop pos stays put.
int TabStop(int pos, int origin, int tabCount, const INT* tabs, int defaultTab) {
  const int rel = pos - origin;
  if (tabCount <= 0 || !tabs) return origin + (rel / defaultTab + 1) * defaultTab;
  if (tabCount == 1) {
    const int step = tabs[0] > 0 ? tabs[0] : defaultTab;
    return origin + (rel / step + 1) * step;
  }
  for (int i = 0; i < tabCount; ++i)
    if (std::abs(tabs[i]) > rel) return origin + std::abs(tabs[i]);
  return pos;
}

// Tabbed output or measuring; answers the width.
int Tabbed(DC* dc, int x, int y, const unsigned char* s, size_t n, int tabCount, const INT* tabs, int origin, bool draw) {
  RealFont& rf = RealOf(dc);
  // At least 1, because TabStop divides by it.
  const int defaultTab = std::max(1, 8 * int(rf.Tm.tmAveCharWidth));
  int pos = x;
  size_t start = 0;
  // Goes one step past the end so that the last run is handled like one ended by a tab: in "a\tb"
  // the runs end at 1 and 3.
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && s[i] != '\t') continue;
    if (i > start) {
      const auto adv = Advances(dc, rf, s + start, i - start);
      if (draw) {
        // The DC's alignment and escapement aren't used for tabbed text: each piece is placed
        // upright by its top left.
        const Placement p = Place(dc, rf, dc->ToDevice(pos, y), Sum(adv), TA_TOP | TA_LEFT, 0);
        Paint(dc, rf, p, s + start, i - start, adv, nullptr, dc->S.BkMode == OPAQUE);
      }
      pos += Sum(adv);
    }
    if (i < n) pos = TabStop(pos, origin, tabCount, tabs, defaultTab);
    start = i + 1;
  }
  return pos - x;
}

}  // namespace

// Shared with DrawText.
std::vector<int> TextAdvances(DC* dc, RealFont& rf, const unsigned char* s, size_t n, size_t firstBreak) {
  return Advances(dc, rf, s, n, nullptr, firstBreak);
}
void TextPaint(DC* dc, RealFont& rf, POINT device, const unsigned char* s, size_t n, const std::vector<int>& adv,
               const RECT* extraClip, bool opaqueCell) {
  // device is the top left of the text cell, whatever alignment the DC has; only the escapement is
  // taken over.
  const Placement p = Place(dc, rf, device, Sum(adv), TA_TOP | TA_LEFT, Escapement(dc));
  Paint(dc, rf, p, s, n, adv, extraClip, opaqueCell);
}
void TextUnderline(DC* dc, RealFont& rf, POINT device, int offset, int width, const RECT* extraClip) {
  const Placement p = Place(dc, rf, device, 0, TA_TOP | TA_LEFT, Escapement(dc));
  Placement q = p;
  // The shift follows the baseline, so the underline stays under its character in turned text.
  q.X += offset * p.DirX;
  q.Y += offset * p.DirY;
  uint32_t color = ToPixel(Rgb(dc->S.TextColor));
  FillSurfaceRegion(dc, Band(q, width, rf.UnderlinePos, rf.UnderlinePos + 1), color, extraClip);
}

}  // namespace gdi

using namespace gdi;

namespace {
const unsigned char* U(LPCSTR s) { return reinterpret_cast<const unsigned char*>(s); }
}  // namespace

UINT SetTextAlign(HDC hdc, UINT align) {
  DC* dc = ToDC(hdc);
  if (!dc) return UINT(GDI_ERROR);
  const UINT old = dc->S.TextAlign;
  dc->S.TextAlign = align;
  return old;
}

UINT GetTextAlign(HDC hdc) {
  DC* dc = ToDC(hdc);
  return dc ? dc->S.TextAlign : UINT(GDI_ERROR);
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  DC* dc = ToDC(hdc);
  if (!dc) return int(0x80000000);
  const int old = dc->S.CharExtra;
  dc->S.CharExtra = extra;
  return old;
}

int GetTextCharacterExtra(HDC hdc) {
  DC* dc = ToDC(hdc);
  return dc ? dc->S.CharExtra : int(0x80000000);
}

BOOL SetTextJustification(HDC hdc, int extra, int breakCount) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  // A breakCount of zero or less turns justification off, and extra is dropped with it.
  dc->S.BreakExtra = breakCount > 0 ? extra : 0;
  dc->S.BreakCount = breakCount > 0 ? breakCount : 0;
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
  DC* dc = ToDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  // The lock is held for as long as rf is used.
  std::lock_guard<std::mutex> lock(FontLock());
  RealFont& rf = RealOf(dc);
  *size = SIZE{Sum(Advances(dc, rf, U(text), size_t(count))), rf.Tm.tmHeight};
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  return GetTextExtentPoint32(hdc, text, count, size);
}

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size) {
  DC* dc = ToDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  std::lock_guard<std::mutex> lock(FontLock());
  RealFont& rf = RealOf(dc);
  const auto adv = Advances(dc, rf, U(text), size_t(count));
  int total = 0, fitted = 0;
  for (int i = 0; i < count; ++i) {
    total += adv[size_t(i)];
    if (dx) dx[i] = total;
    // The count grows only while every earlier character fitted, so a later negative advance can't
    // add to it. Advances 5, 5, 5 with maxExtent 12 give a fit of 2 and a total of 15.
    if (total <= maxExtent && fitted == i) fitted = i + 1;
  }
  if (fit) *fit = fitted;
  if (size) *size = SIZE{total, rf.Tm.tmHeight};
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths) {
  DC* dc = ToDC(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  std::lock_guard<std::mutex> lock(FontLock());
  RealFont& rf = RealOf(dc);
  // These are plain font advances, without the DC's character extra or justification.
  for (UINT c = first; c <= last; ++c) widths[c - first] = rf.AdvanceOf((unsigned char)c);
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  DC* dc = ToDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  std::lock_guard<std::mutex> lock(FontLock());
  Output(dc, x, y, U(text), size_t(count), nullptr, nullptr, dc->S.BkMode == OPAQUE);
  return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const INT* dx) {
  DC* dc = ToDC(hdc);
  if (!dc || (count > 0 && !text)) return FALSE;
  RECT clip;
  const RECT* extra = nullptr;
  if (rc && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    // clip starts in device coordinates, as the fill needs, and is moved to surface coordinates
    // only afterwards, for the glyph clipping.
    clip = dc->ToDevice(*rc);
    if (options & ETO_OPAQUE) {
      Pattern pat;
      pat.Null = false;
      pat.Solid = true;
      pat.Color = ToPixel(Rgb(dc->S.BkColor));
      if (dc->MonoTarget()) pat.Color = MonoPixel(pat.Color);
      FillDeviceRect(dc, clip, pat, 0xF00021);
    }
    OffsetRect(&clip, dc->DeviceOrigin.x, dc->DeviceOrigin.y);
    if (options & ETO_CLIPPED) extra = &clip;
  }
  // Comes after the fill, so a call without text can still paint a rectangle.
  if (count == 0) return TRUE;
  std::lock_guard<std::mutex> lock(FontLock());
  // A filled rectangle already serves as the background, so the cell fill is left out then.
  Output(dc, x, y, U(text), count, dx, extra, dc->S.BkMode == OPAQUE && !(options & ETO_OPAQUE && rc));
  return TRUE;
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabs, int tabOrigin) {
  DC* dc = ToDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return 0;
  std::lock_guard<std::mutex> lock(FontLock());
  const int w = Tabbed(dc, x, y, U(text), size_t(count), tabCount, tabs, tabOrigin, true);
  // Width goes in the low word and height in the high word, each cut to 16 bits.
  return LONG(MAKELONG(WORD(w), WORD(RealOf(dc).Tm.tmHeight)));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const INT* tabs) {
  DC* dc = ToDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return 0;
  std::lock_guard<std::mutex> lock(FontLock());
  const int w = Tabbed(dc, 0, 0, U(text), size_t(count), tabCount, tabs, 0, false);
  return MAKELONG(WORD(w), WORD(RealOf(dc).Tm.tmHeight));
}

}  // namespace win
