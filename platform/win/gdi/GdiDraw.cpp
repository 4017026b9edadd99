// Pens, lines, shapes and paths.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/win/gdi/GdiInternal.h"

namespace win {
namespace gdi {

// Draws lines, outlines and filled shapes, or records them while a path is open. Points are
// converted from logical to device units on entry and then either added to the path or drawn. Thin
// pens are walked pixel by pixel through a Target in surface coordinates, while wide pens and
// fills build a Region and fill that. PenOf resolves the pen at drawing time, so the DC's colours
// and modes count as they are then, also for a path recorded earlier. A path has to be ended
// before a path call can take it, and taking it empties the DC.
DWORD R2ToRop3(int rop2) {
  // R2_COPYPEN is 13, so t is 12, binary 1100: the result is 1 where the pen is 1. Spread over the
  // eight pattern, source and destination combinations this sets bits 4 to 7, giving code 0xF0 and
  // a return value of 0xF00000. The source bit of i is ignored.
  const unsigned t = unsigned(rop2 - 1) & 0xF;  // truth table over (pen, dest)
  unsigned code = 0;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) code |= 1u << i;
  }
  return code << 16;
}

int GetPenInfo(PenObj* pen, int size, void* buffer) {
  if (pen->Extended) {
    EXTLOGPEN e;
    e.elpPenStyle = pen->Style;
    e.elpWidth = DWORD(pen->Width);
    e.elpColor = pen->Color;
    if (!buffer) return int(sizeof e);
    const int n = std::min(size, int(sizeof e));
    if (n <= 0) return 0;
    std::memcpy(buffer, &e, size_t(n));
    return n;
  }
  LOGPEN lp;
  lp.lopnStyle = pen->Style;
  lp.lopnWidth = POINT{pen->Width, 0};
  lp.lopnColor = pen->Color;
  if (!buffer) return int(sizeof lp);
  const int n = std::min(size, int(sizeof lp));
  if (n <= 0) return 0;
  std::memcpy(buffer, &lp, size_t(n));
  return n;
}

namespace {

// A pen resolved for drawing, its colours already turned into pixels. Null starts true, so an
// early return from PenOf means nothing is drawn.
struct PenInfo {
  bool Null = true;
  int Width = 1;
  uint32_t Color = 0;
  int Rop2 = R2_COPYPEN;
  std::vector<int> Dashes;  // on, off, on, off... in pixels; empty: solid
  bool OpaqueGaps = false;
  uint32_t BkColor = 0;
};

PenInfo PenOf(DC* dc) {
  PenInfo p;
  PenObj* pen = dc->S.Pen;
  if (!pen) return p;
  const UINT style = pen->Style & PS_STYLE_MASK;
  if (style == PS_NULL) return p;
  p.Null = false;
  p.Width = std::max(1, pen->Width);
  // A DC pen's colour is read when it draws, so SetDCPenColor takes effect without selecting the
  // pen again.
  COLORREF c = pen->DCPen ? dc->S.DCPenColor : pen->Color;
  p.Color = ToPixel(Rgb(c));
  p.BkColor = ToPixel(Rgb(dc->S.BkColor));
  if (dc->MonoTarget()) p.Color = MonoPixel(p.Color), p.BkColor = MonoPixel(p.BkColor);
  p.Rop2 = dc->S.Rop2;
  // Dashes are set up for one-pixel pens; wider ones go to WideStroke, which makes them solid.
  if (p.Width == 1) {
    switch (style) {
      case PS_DASH: p.Dashes = {18, 6}; break;
      case PS_DOT: p.Dashes = {3, 3}; break;
      case PS_DASHDOT: p.Dashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: p.Dashes = {9, 3, 3, 3, 3, 3}; break;
      case PS_ALTERNATE: p.Dashes = {1, 1}; break;
      case PS_USERSTYLE:
        // Lengths are at least 1: if all were 0, On would loop without end and Skip would divide
        // by zero.
        for (DWORD d : pen->UserStyle) p.Dashes.push_back(std::max(1, int(d)));
        // On tells a dash from a gap by even and odd index, so the list needs an even length. {2,
        // 3, 4} becomes {2, 3, 4, 4}; left odd, the dash of 4 would run into the dash of 2.
        if (p.Dashes.size() % 2) p.Dashes.push_back(p.Dashes.back());
        break;
      default: break;
    }
    p.OpaqueGaps = !p.Dashes.empty() && dc->S.BkMode == OPAQUE;
  }
  return p;
}

// Dash state carried along a polyline.
struct DashState {
  size_t Index = 0;
  int Left = -1;
  // Answers for the next pixel and moves the pattern on by one. Left is -1 until first used. With
  // {3, 3}, calls 1 to 3 give true, 4 to 6 false and the 7th true again.
  bool On(const PenInfo& p) {
    if (p.Dashes.empty()) return true;
    if (Left < 0) Left = p.Dashes[0];
    while (Left == 0) {
      Index = (Index + 1) % p.Dashes.size();
      Left = p.Dashes[Index];
    }
    --Left;
    return Index % 2 == 0;
  }
  // As Count calls of On, at once (the pattern repeats after the sum of
  // its dashes).
  void Skip(const PenInfo& p, int64_t Count) {
    if (p.Dashes.empty() || Count <= 0) return;
    int64_t period = 0;
    for (const int d : p.Dashes) period += d;
    // Whole periods leave the pattern where it was: with {18, 6}, 50 steps come down to 50 % 24 =
    // 2.
    Count %= period;
    if (Left < 0) Left = p.Dashes[0];
    while (Count > 0) {
      while (Left == 0) {
        Index = (Index + 1) % p.Dashes.size();
        Left = p.Dashes[Index];
      }
      const int64_t take = std::min<int64_t>(Count, Left);
      Left -= int(take);
      Count -= take;
    }
  }
};

// One-pixel line from (x0,y0) towards (x1,y1) in surface coordinates, the
// last point left out.
void ThinLine(DC* dc, Target& t, const PenInfo& pen, int x0, int y0, int x1, int y1, DashState& dash) {
  // In 64 bits: the ends may lie anywhere in int, their differences not.
  const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int64_t err = dx - dy;
  int x = x0, y = y0;
  const bool mono = t.Mono();
  const uint32_t keep = mono ? 0xFFFFFFu : 0xFFFFFFFFu;
  // Coming from off the surface along the longer axis, which moves one pixel
  // a step, the steps before it are taken at once: after k of them the
  // other axis has moved (2k*short + long - 1) / (2*long).
  const int64_t longer = std::max(dx, dy);
  int64_t k = 0;
  if (dx >= dy) {
    // Stops one pixel short of the edge, so the loop below makes the step onto the surface itself.
    // From x = -101 this gives k = 100 and x = -1.
    if (x < 0 && sx > 0) k = -int64_t(x) - 1;
    else if (x >= t.Width() && sx < 0) k = int64_t(x) - t.Width();
  } else {
    if (y < 0 && sy > 0) k = -int64_t(y) - 1;
    else if (y >= t.Height() && sy < 0) k = int64_t(y) - t.Height();
  }
  k = std::clamp<int64_t>(k, 0, longer);
  if (k > 0) {
    if (dx >= dy) {
      // From (-101, 0) to (99, 50), dx is 200, dy 50 and k 100: m = (10000 + 199) / 400 = 25, and
      // the walk resumes at (-1, 25) with err = 150 - 5000 + 5000 = 150. The products can exceed
      // 64 bits, hence the 128-bit arithmetic.
      const int64_t m = int64_t((2 * __int128(k) * dy + dx - 1) / (2 * __int128(dx)));
      x += int(sx * k);
      y += int(sy * m);
      err = int64_t(__int128(dx - dy) - __int128(k) * dy + __int128(m) * dx);
    } else {
      const int64_t m = int64_t((2 * __int128(k) * dx + dy - 1) / (2 * __int128(dy)));
      y += int(sy * k);
      x += int(sx * m);
      err = int64_t(__int128(dx - dy) + __int128(k) * dx - __int128(m) * dy);
    }
    dash.Skip(pen, k);
  }
  // Off the surface and heading away from it (or not moving) on either axis,
  // no later point is on it: the rest of a line reaching far beyond the
  // surface is not walked pixel by pixel, its dashes stepped at once (each
  // step moves the longer remaining way by one).
  const auto away = [](int v, int s, int64_t d, int size) {
    return (v < 0 && (s < 0 || d == 0)) || (v >= size && (s > 0 || d == 0));
  };
  while (x != x1 || y != y1) {
    if (away(x, sx, dx, t.Width()) || away(y, sy, dy, t.Height())) {
      dash.Skip(pen, std::max(std::abs(int64_t(x1) - x), std::abs(int64_t(y1) - y)));
      return;
    }
    const bool on = dash.On(pen);
    if ((on || pen.OpaqueGaps) && x >= 0 && y >= 0 && x < t.Width() && y < t.Height() && InClip(dc, x, y)) {
      uint32_t& px = t.Row(y)[x];
      px = Rop2(pen.Rop2, on ? pen.Color : pen.BkColor, px & 0xFFFFFF) & keep;
    }
    // Both tests use the error from before the step, so one pass can move x and y together for a
    // diagonal step.
    const int64_t e2 = 2 * err;
    if (e2 > -dy) err -= dy, x += sx;
    if (e2 < dx) err += dx, y += sy;
  }
}

// A wide pen's stroke along device points as a region: segment bodies and
// round joins and caps. Only its part within Reach (the surface's device
// rectangle) is made: a pen far wider than the surface, or far from it,
// would make rows by the million that no pixel shows.
Region WideStroke(const std::vector<POINT>& pts, int width, bool closed, const RECT& Reach) {
  Region out;
  if (Reach.right <= Reach.left || Reach.bottom <= Reach.top) return out;
  const double hw = width / 2.0;
  // Converting a double outside the range of int is undefined in C++, so the value is clamped
  // first.
  const auto toInt = [](double v) { return int(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
  // Each join's disk as Region::Ellipse makes it over (l, t, l + width,
  // t + width), its rows and spans cut to Reach.
  auto disk = [&](POINT c) {
    // With width 4 and a centre of (10, 10) the box starts at floor(10 + 0.5 - 2) = 8. Row 8 has
    // dy = (8.5 - 10) / 2 = -0.75 and half about 1.32, so it covers [9,11); row 9 covers [8,12).
    const double l = std::floor(c.x + 0.5 - hw), t = std::floor(c.y + 0.5 - hw);
    const double cx = l + hw, cy = t + hw;
    Region::Builder builder;
    std::vector<int> spans;
    const int y0 = toInt(std::max<double>(t, Reach.top)), y1 = toInt(std::min<double>(t + width, Reach.bottom));
    for (int y = y0; y < y1; ++y) {
      const double dy = (y + 0.5 - cy) / hw;
      const double half = hw * std::sqrt(std::max(0.0, 1.0 - dy * dy));
      const double a = std::max<double>(std::round(cx - half), Reach.left);
      const double b = std::min<double>(std::round(cx + half), Reach.right);
      if (b <= a) continue;
      spans.assign({toInt(a), toInt(b)});
      builder.AddRow(y, y + 1, spans);
    }
    return builder.Take();
  };
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    Region d = disk(pts[i]);
    Region::Combine(out, out, d, RGN_OR);
    if (i + 1 >= n && !closed) break;
    const POINT a = pts[i], b = pts[(i + 1) % n];
    const double vx = double(b.x) - a.x, vy = double(b.y) - a.y, len = std::hypot(vx, vy);
    // Repeated points have no direction to divide by; their disk alone stands for them.
    if (len == 0) continue;
    // The normal scaled to half the width. A segment from (0, 0) to (10, 0) with width 4 gives (0,
    // 2), so the body reaches 2 to either side.
    const double nx = -vy / len * hw, ny = vx / len * hw;
    // Pixel centres are at +0.5; the polygon test samples centres.
    auto P = [&](double x, double y) { return POINT{LONG(toInt(std::round(x + 0.5))), LONG(toInt(std::round(y + 0.5)))}; };
    POINT quad[4] = {P(a.x + nx, a.y + ny), P(b.x + nx, b.y + ny), P(b.x - nx, b.y - ny), P(a.x - nx, a.y - ny)};
    int four = 4;
    Region body = Region::Polygon(quad, &four, 1, WINDING, Reach.top, Reach.bottom);
    body.Intersect(Reach);
    Region::Combine(out, out, body, RGN_OR);
  }
  return out;
}

// A wide stroke is filled as one region, so a pixel where segments overlap is combined with the
// destination once. Thin lines are walked segment by segment.
void StrokeDevice(DC* dc, const std::vector<POINT>& pts, bool closed, DashState* carried = nullptr) {
  const PenInfo pen = PenOf(dc);
  if (pen.Null || pts.empty()) return;
  if (pen.Width > 1) {
    const RECT reach{-dc->DeviceOrigin.x, dc->DeviceTop(), DC::Moved(dc->Width(), -int64_t(dc->DeviceOrigin.x)),
                     dc->DeviceBottom()};
    PenDeviceRegion(dc, WideStroke(pts, pen.Width, closed, reach), ToColorRef(pen.Color), pen.Rop2);
    return;
  }
  Target t(dc);
  if (!t.Valid()) return;
  const POINT o = t.Origin();
  // One dash state serves all segments, so the pattern runs on round corners instead of starting
  // again at each point.
  DashState local;
  DashState& dash = carried ? *carried : local;
  const size_t n = pts.size();
  // ThinLine leaves out a segment's last point, which the next segment draws as its first, so a
  // corner is not drawn twice. An open line therefore ends before its final point. The empty check
  // above keeps n - 1 from wrapping.
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const POINT a = pts[i], b = pts[(i + 1) % n];
    // Moved by the origin in 64 bits, kept within int (far stays far).
    auto at = [](int v, int d) {
      return int(std::clamp<int64_t>(int64_t(v) + d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    ThinLine(dc, t, pen, at(a.x, o.x), at(a.y, o.y), at(b.x, o.x), at(b.y, o.y), dash);
  }
}

void FillDeviceShape(DC* dc, const Region& rgn) {
  if (!dc->S.Brush || dc->S.Brush->Style == BS_NULL) return;
  const Pattern pat = RealizeBrush(dc, dc->S.Brush, dc->MonoTarget(), dc->DeviceOrigin);
  FillDeviceRegion(dc, rgn, pat, R2ToRop3(dc->S.Rop2));
}

bool Recording(DC* dc) { return dc->Path && dc->Path->Recording; }

void PathAdd(DC* dc, const std::vector<POINT>& pts, bool closed, bool continueFigure = false) {
  PathRecord& path = *dc->Path;
  if (!continueFigure || path.Figures.empty() || path.Figures.back().Closed) path.Figures.emplace_back();
  PathRecord::Figure& f = path.Figures.back();
  for (const POINT& p : pts) {
    f.Pts.push_back(p.x);
    f.Pts.push_back(p.y);
  }
  f.Closed = closed;
}

std::vector<POINT> ToDevice(DC* dc, const POINT* pts, size_t n) {
  std::vector<POINT> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = dc->ToDevice(pts[i].x, pts[i].y);
  return out;
}

// Points around an ellipse in a box, for paths.
std::vector<POINT> EllipsePoints(const RECT& r) {
  std::vector<POINT> pts;
  // The right and bottom edges are exclusive, hence the - 1: a square box from 0 to 101 has centre
  // 50 and radius 50, and gets (50 + 50) * 2 = 200 points.
  const double cx = (double(r.left) + r.right - 1) / 2.0, cy = (double(r.top) + r.bottom - 1) / 2.0;
  const double rx = (double(r.right) - r.left - 1) / 2.0, ry = (double(r.bottom) - r.top - 1) / 2.0;
  const int steps = std::max(16, int((rx + ry) * 2));
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    pts.push_back(POINT{LONG(std::lround(cx + rx * std::cos(a))), LONG(std::lround(cy - ry * std::sin(a)))});
  }
  return pts;
}

RECT Normalized(DC* dc, int l, int t, int r, int b) {
  RECT d = dc->ToDevice(RECT{l, t, r, b});
  if (d.left > d.right) std::swap(d.left, d.right);
  if (d.top > d.bottom) std::swap(d.top, d.bottom);
  return d;
}

// Outline and interior of a closed shape given by a region maker over a
// box: the pen takes a ring of its width inside the box.
template <class Make>
void DrawBoxShape(DC* dc, RECT box, Make make) {
  const PenInfo pen = PenOf(dc);
  if (pen.Null) {
    // With no outline the shape gives up its last column and row: a 10 x 10 box fills as 9 x 9.
    FillDeviceShape(dc, make(RECT{box.left, box.top, box.right - 1, box.bottom - 1}));
    return;
  }
  // In 64 bits: a pen as wide as int leaves no inside.
  const int64_t w = pen.Width;
  Region outer = make(box);
  Region inner;
  // A 10 x 10 box with a pen of 3 has a 4 x 4 inside. With a pen of 5 the test 10 > 10 fails,
  // inner stays empty and the ring is the whole shape.
  if (int64_t(box.right) - box.left > 2 * w && int64_t(box.bottom) - box.top > 2 * w)
    inner = make(RECT{LONG(box.left + w), LONG(box.top + w), LONG(box.right - w), LONG(box.bottom - w)});
  FillDeviceShape(dc, inner);
  Region ring;
  // The ring leaves out the interior, so no pixel gets both brush and pen; with an XOR mode an
  // overlap would show.
  Region::Combine(ring, outer, inner, RGN_DIFF);
  PenDeviceRegion(dc, ring, ToColorRef(pen.Color), pen.Rop2);
}

}  // namespace
}  // namespace gdi

using namespace gdi;

namespace {

HPEN NewPen(PenObj* p) {
  Register(p);
  return reinterpret_cast<HPEN>(static_cast<GdiObject*>(p));
}

}  // namespace

// Styles above PS_ALTERNATE are refused. A negative width becomes 0, which PenOf draws as one
// pixel.
HPEN CreatePen(int style, int width, COLORREF color) {
  if ((UINT(style) & PS_STYLE_MASK) > PS_ALTERNATE) return nullptr;
  auto* p = new PenObj;
  p->Style = UINT(style);
  p->Width = std::max(0, width);
  p->Color = Rgb(color);
  // Styled cosmetic lines are one pixel wide; wider ones are solid.
  if (p->Width > 1 && (p->Style & PS_STYLE_MASK) >= PS_DASH && (p->Style & PS_STYLE_MASK) <= PS_DASHDOTDOT)
    p->Style = (p->Style & ~PS_STYLE_MASK) | PS_SOLID;
  return NewPen(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!styles || styleCount == 0 || styleCount > 16)) return nullptr;
  auto* p = new PenObj;
  p->Type = OBJ_EXTPEN;
  p->Extended = true;
  p->Style = brush->lbStyle == BS_NULL ? PS_NULL : style;
  // The width counts for a geometric pen; a cosmetic one is one pixel wide whatever was passed.
  p->Width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? int(width) : 1;
  p->Color = Rgb(brush->lbColor);
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) p->UserStyle.assign(styles, styles + styleCount);
  return NewPen(p);
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->S.CurPos;
  dc->S.CurPos = POINT{x, y};
  // While recording, a move opens a figure with one point, which the next LineTo extends. Figures
  // left with a single point are passed over when the path is used.
  if (Recording(dc)) PathAdd(dc, {dc->ToDevice(x, y)}, false);
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  DC* dc = ToDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->S.CurPos;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  const POINT from = dc->ToDevice(dc->S.CurPos.x, dc->S.CurPos.y), to = dc->ToDevice(x, y);
  dc->S.CurPos = POINT{x, y};
  if (Recording(dc)) {
    PathRecord& path = *dc->Path;
    // After CloseFigure, or with nothing recorded yet, the line needs a new figure that begins at
    // the old position.
    if (path.Figures.empty() || path.Figures.back().Closed) PathAdd(dc, {from}, false);
    PathAdd(dc, {to}, false, true);
    return TRUE;
  }
  StrokeDevice(dc, {from, to}, false);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  DC* dc = ToDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  const auto pts = ToDevice(dc, points, size_t(count));
  if (Recording(dc)) PathAdd(dc, pts, false);
  else StrokeDevice(dc, pts, false);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
  DC* dc = ToDC(hdc);
  if (!dc || !points || count == 0) return FALSE;
  // The old position becomes the first point, so even one given point makes a line. It has to be
  // read before CurPos is overwritten below.
  std::vector<POINT> pts{dc->S.CurPos};
  pts.insert(pts.end(), points, points + count);
  dc->S.CurPos = points[count - 1];
  const auto dev = ToDevice(dc, pts.data(), pts.size());
  if (Recording(dc)) PathAdd(dc, dev, false);
  else StrokeDevice(dc, dev, false);
  return TRUE;
}

// Stops at the first polyline that fails, with the earlier ones already drawn or recorded. The
// lists lie one after another in points.
BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines) {
  if (!points || !counts) return FALSE;
  for (DWORD i = 0; i < polylines; ++i) {
    if (!Polyline(hdc, points, int(counts[i]))) return FALSE;
    points += counts[i];
  }
  return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons) {
  DC* dc = ToDC(hdc);
  if (!dc || !points || !counts || polygons <= 0) return FALSE;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // The counts are all checked before a point is read, so a bad one fails the call with nothing
    // drawn.
    if (counts[i] < 2) return FALSE;
    total += size_t(counts[i]);
  }
  const auto pts = ToDevice(dc, points, total);
  if (Recording(dc)) {
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
      PathAdd(dc, std::vector<POINT>(pts.begin() + ptrdiff_t(at), pts.begin() + ptrdiff_t(at + size_t(counts[i]))), true);
      at += size_t(counts[i]);
    }
    return TRUE;
  }
  // The polygons are filled as one shape, so in ALTERNATE mode a polygon inside another makes a
  // hole. Outlines come afterwards and lie on top of the fill.
  FillDeviceShape(dc, Region::SystemPolygon(pts.data(), counts, polygons, dc->S.PolyFillMode, dc->DeviceTop(),
                                            dc->DeviceBottom()));
  size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    StrokeDevice(dc, std::vector<POINT>(pts.begin() + ptrdiff_t(at), pts.begin() + ptrdiff_t(at + size_t(counts[i]))), true);
    at += size_t(counts[i]);
  }
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  return PolyPolygon(hdc, points, &count, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  const RECT box = Normalized(dc, left, top, right, bottom);
  if (Recording(dc)) {
    PathAdd(dc, {POINT{box.left, box.top}, POINT{box.right - 1, box.top}, POINT{box.right - 1, box.bottom - 1},
                 POINT{box.left, box.bottom - 1}}, true);
    return TRUE;
  }
  // One-pixel pens go through StrokeDevice so that dashes work; wide and null pens use
  // DrawBoxShape. For a 10 x 10 box at 0 the outline runs along 0 and 9, and the interior is 1 to
  // 8.
  const PenInfo pen = PenOf(dc);
  if (!pen.Null && pen.Width == 1) {
    // Styled outlines follow the line rules; the interior lies inside.
    FillDeviceShape(dc, Region(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}));
    if (box.right - box.left >= 1 && box.bottom - box.top >= 1)
      StrokeDevice(dc, {POINT{box.left, box.top}, POINT{box.right - 1, box.top}, POINT{box.right - 1, box.bottom - 1},
                        POINT{box.left, box.bottom - 1}}, true);
    return TRUE;
  }
  DrawBoxShape(dc, box, [](const RECT& r) { return Region(r); });
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  const RECT box = Normalized(dc, left, top, right, bottom);
  if (Recording(dc)) {
    PathAdd(dc, EllipsePoints(box), true);
    return TRUE;
  }
  DrawBoxShape(dc, box, [dc](const RECT& r) {
    return Region::Ellipse(r.left, r.top, r.right, r.bottom, dc->DeviceTop(), dc->DeviceBottom());
  });
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  const RECT box = Normalized(dc, left, top, right, bottom);
  if (Recording(dc)) {
    PathAdd(dc, {POINT{box.left, box.top}, POINT{box.right - 1, box.top}, POINT{box.right - 1, box.bottom - 1},
                 POINT{box.left, box.bottom - 1}}, true);
    return TRUE;
  }
  const int w = std::abs(width), h = std::abs(height);
  DrawBoxShape(dc, box, [dc, w, h, box](const RECT& r) {
    // Inner rings keep the corner curvature centred on the same points.
    const int shrink = int(r.left - box.left);
    const auto corner = [shrink](int side) { return int(std::max<int64_t>(0, side - 2 * int64_t(shrink))); };
    return Region::RoundRect(r.left, r.top, r.right, r.bottom, corner(w), corner(h), dc->DeviceTop(),
                             dc->DeviceBottom());
  });
  return TRUE;
}

// ---- paths ------------------------------------------------------------------------------

BOOL BeginPath(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  dc->Path = std::make_unique<PathRecord>();
  return TRUE;
}

// Ends the recording but leaves the path on the DC until a path call takes it, or BeginPath or
// AbortPath drops it.
BOOL EndPath(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc || !Recording(dc)) return FALSE;
  dc->Path->Recording = false;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc) return FALSE;
  dc->Path.reset();
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  DC* dc = ToDC(hdc);
  if (!dc || !Recording(dc) || dc->Path->Figures.empty()) return FALSE;
  // The closing edge is not stored as points; StrokeDevice adds it because of this flag. A
  // following LineTo starts a new figure.
  dc->Path->Figures.back().Closed = true;
  return TRUE;
}

namespace {

// The ended path of a DC, taken from it.
std::unique_ptr<PathRecord> TakePath(DC* dc) {
  // Callers pass the result of ToDC unchecked, so a null DC is handled here.
  if (!dc || !dc->Path || dc->Path->Recording) return nullptr;
  // Moving leaves dc->Path null, so a path can be used once.
  return std::move(dc->Path);
}

// Builds one region in device units from all figures of two or more points, closed or not, with
// the fill mode in force now rather than during recording.
Region PathRegion(DC* dc, const PathRecord& path) {
  std::vector<POINT> pts;
  std::vector<int> counts;
  for (const auto& f : path.Figures) {
    const size_t n = f.Pts.size() / 2;
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) pts.push_back(POINT{LONG(std::lround(f.Pts[2 * i])), LONG(std::lround(f.Pts[2 * i + 1]))});
    counts.push_back(int(n));
  }
  if (counts.empty()) return Region();
  return Region::Polygon(pts.data(), counts.data(), int(counts.size()), dc->S.PolyFillMode);
}

void StrokeRecorded(DC* dc, const PathRecord& path) {
  for (const auto& f : path.Figures) {
    std::vector<POINT> pts;
    for (size_t i = 0; i + 1 < f.Pts.size(); i += 2)
      pts.push_back(POINT{LONG(std::lround(f.Pts[i])), LONG(std::lround(f.Pts[i + 1]))});
    if (pts.size() >= 2) StrokeDevice(dc, pts, f.Closed);
  }
}

}  // namespace

BOOL StrokePath(HDC hdc) {
  DC* dc = ToDC(hdc);
  auto path = TakePath(dc);
  if (!path) return FALSE;
  StrokeRecorded(dc, *path);
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  DC* dc = ToDC(hdc);
  auto path = TakePath(dc);
  if (!path) return FALSE;
  FillDeviceShape(dc, PathRegion(dc, *path));
  return TRUE;
}

// The path is taken once for both steps, because FillPath followed by StrokePath would find it
// gone. The outline goes over the fill.
BOOL StrokeAndFillPath(HDC hdc) {
  DC* dc = ToDC(hdc);
  auto path = TakePath(dc);
  if (!path) return FALSE;
  FillDeviceShape(dc, PathRegion(dc, *path));
  StrokeRecorded(dc, *path);
  return TRUE;
}

HRGN PathToRegion(HDC hdc) {
  DC* dc = ToDC(hdc);
  auto path = TakePath(dc);
  if (!path) return nullptr;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  As<RegionObj>(rgn, OBJ_REGION)->Rgn = PathRegion(dc, *path);
  return rgn;
}

// The path is spent even if the mode is then refused. A clip that leaves nothing visible still
// counts as success, as NULLREGION is not ERROR.
BOOL SelectClipPath(HDC hdc, int mode) {
  HRGN rgn = PathToRegion(hdc);
  if (!rgn) return FALSE;
  const int result = ExtSelectClipRgn(hdc, rgn, mode);
  DeleteObject(rgn);
  return result != ERROR;
}

}  // namespace win
