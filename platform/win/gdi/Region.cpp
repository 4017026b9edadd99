// Regions as banded rectangle lists, and the region calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/gdi/GdiInternal.h"

namespace win {
namespace gdi {

// Accepts the corners in either order: (10, 8, 2, 3) is stored as (2, 3, 10, 8). A rectangle
// without width or height gives an empty list, not a degenerate entry.
void Region::SetRect(const RECT& rc) {
  FRects.clear();
  RECT r{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
         std::max(rc.top, rc.bottom)};
  if (r.right > r.left && r.bottom > r.top) FRects.push_back(r);
}

// The list runs from the top band to the bottom one, so its first entry gives the top and its last
// the bottom; left and right can come from any band. An empty region answers a zero rectangle.
RECT Region::Bounds() const {
  if (FRects.empty()) return RECT{};
  RECT b{FRects.front().left, FRects.front().top, FRects.front().right, FRects.back().bottom};
  for (const RECT& r : FRects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  // First rectangle whose band ends below y.
  auto it = std::partition_point(FRects.begin(), FRects.end(),
                                 [y](const RECT& r) { return r.bottom <= y; });
  // All rectangles of a band share top and bottom, so this tests one band and stops at the next,
  // or at once if y falls in a gap. Right and bottom edges are outside.
  for (; it != FRects.end() && it->top <= y; ++it)
    if (x >= it->left && x < it->right) return true;
  return false;
}

bool Region::Intersects(const RECT& rc) const {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  auto it = std::partition_point(FRects.begin(), FRects.end(),
                                 [&](const RECT& r) { return r.bottom <= rc.top; });
  for (; it != FRects.end() && it->top < rc.bottom; ++it)
    if (it->left < rc.right && it->right > rc.left) return true;
  return false;
}

bool Region::Offset(int dx, int dy) {
  const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // Every edge is checked in 64 bits before the first one moves, so a failure leaves the region
  // whole instead of half shifted.
  for (const RECT& r : FRects)
    if (!fits(int64_t(r.left) + dx) || !fits(int64_t(r.right) + dx) || !fits(int64_t(r.top) + dy) ||
        !fits(int64_t(r.bottom) + dy))
      return false;
  for (RECT& r : FRects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  return true;
}

// Rows must come in ascending y without overlap, since bands are only appended or the last one
// extended. spans holds x0, x1 pairs and is rewritten in place. Rows 0-1 and 1-2 that both span
// 2-5 end up as one rectangle (2, 0, 5, 2).
void Region::Builder::AddRow(int y0, int y1, std::vector<int>& spans) {
  if (y1 <= y0) return;
  // Merge touching or overlapping spans (input sorted by x0).
  size_t n = 0;
  for (size_t i = 0; i + 1 < spans.size(); i += 2) {
    const int a = spans[i], b = spans[i + 1];
    if (b <= a) continue;
    // Touching counts as overlap: 0-5 and 5-9 become 0-9. n never passes i, so the writes don't
    // reach pairs still to be read.
    if (n && a <= spans[n - 1]) {
      spans[n - 1] = std::max(spans[n - 1], b);
    } else {
      spans[n++] = a;
      spans[n++] = b;
    }
  }
  spans.resize(n);
  // A blank row leaves the last band as it is; a later row can't join it across the gap, because
  // its y0 no longer equals the band's bottom.
  if (n == 0) return;
  std::vector<RECT>& out = FOut.FRects;
  // Extend the previous band when it ends here with the same spans.
  if (FHaveBand) {
    const size_t count = out.size() - FLastBand;
    if (out[FLastBand].bottom == y0 && count * 2 == n) {
      bool same = true;
      for (size_t i = 0; i < count && same; ++i)
        same = out[FLastBand + i].left == spans[2 * i] && out[FLastBand + i].right == spans[2 * i + 1];
      if (same) {
        for (size_t i = FLastBand; i < out.size(); ++i) out[i].bottom = y1;
        return;
      }
    }
  }
  FLastBand = out.size();
  FHaveBand = true;
  for (size_t i = 0; i < n; i += 2) out.push_back(RECT{spans[i], y0, spans[i + 1], y1});
}

// dst may be the same object as a or b, so each path finishes reading its inputs before it writes
// dst.
void Region::Combine(Region& dst, const Region& a, const Region& b, int op) {
  // The common cases, a rectangle or nothing on either side, need no sweep:
  // painting clips and combines such regions many times a message.
  if (b.FRects.empty()) {
    if (op == RGN_AND) dst.FRects.clear();
    else if (&dst != &a) dst.FRects = a.FRects;
    return;
  }
  if (a.FRects.empty()) {
    if (op == RGN_AND || op == RGN_DIFF) dst.FRects.clear();
    else if (&dst != &b) dst.FRects = b.FRects;
    return;
  }
  if (op == RGN_AND && a.FRects.size() == 1 && b.FRects.size() == 1) {
    const RECT &ra = a.FRects.front(), &rb = b.FRects.front();
    const RECT r{std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
                 std::min(ra.bottom, rb.bottom)};
    dst.FRects.clear();
    if (r.right > r.left && r.bottom > r.top) dst.FRects.push_back(r);
    return;
  }
  // Sweep the y breakpoints of both; within each band merge the x edges.
  // The working lists keep their room from call to call.
  thread_local std::vector<int> ys, spans, ea, eb;
  ys.clear();
  ys.reserve((a.FRects.size() + b.FRects.size()) * 2);
  for (const RECT& r : a.FRects) ys.push_back(r.top), ys.push_back(r.bottom);
  for (const RECT& r : b.FRects) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  // Between two neighbouring values left in ys no rectangle starts or ends, so one set of x edges
  // holds for the whole band.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  Builder builder;
  size_t ia = 0, ib = 0;
  // Collects one region's x edges for the band y0 to y1, in ascending order. idx only moves
  // forward, which works because y0 grows from call to call.
  auto bandSpans = [](const std::vector<RECT>& rects, size_t& idx, int y0, int y1,
                      std::vector<int>& edges) {
    edges.clear();
    while (idx < rects.size() && rects[idx].bottom <= y0) ++idx;
    for (size_t i = idx; i < rects.size() && rects[i].top <= y0; ++i)
      if (rects[i].bottom >= y1) edges.push_back(rects[i].left), edges.push_back(rects[i].right);
  };
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y0 = ys[k], y1 = ys[k + 1];
    bandSpans(a.FRects, ia, y0, y1, ea);
    bandSpans(b.FRects, ib, y0, y1, eb);
    spans.clear();
    size_t pa = 0, pb = 0;
    bool inA = false, inB = false, inside = false;
    // Walks both edge lists together and records x only where the result changes. With A = 0-10, B
    // = 5-15 and XOR, inside turns on at 0, off at 5, on at 10 and off at 15, giving 0-5 and
    // 10-15.
    while (pa < ea.size() || pb < eb.size()) {
      int x;
      // All edges at x are used up in both lists before the result is judged, so A = 0-10 and B =
      // 10-20 under OR give 0-20 without a break at 10.
      if (pb >= eb.size() || (pa < ea.size() && ea[pa] <= eb[pb])) x = ea[pa];
      else x = eb[pb];
      while (pa < ea.size() && ea[pa] == x) inA = !inA, ++pa;
      while (pb < eb.size() && eb[pb] == x) inB = !inB, ++pb;
      bool now;
      switch (op) {
        case RGN_AND: now = inA && inB; break;
        case RGN_XOR: now = inA != inB; break;
        case RGN_DIFF: now = inA && !inB; break;
        default: now = inA || inB; break;
      }
      if (now != inside) {
        spans.push_back(x);
        inside = now;
      }
    }
    builder.AddRow(y0, y1, spans);
  }
  dst = builder.Take();
}

// Builds the union of rectangles that may overlap and come in any order. (0, 0, 10, 10) and (5, 5,
// 15, 15) give breakpoints 0, 5, 10 and 15; the middle band gets 0-10 and 5-15, which AddRow joins
// into 0-15.
Region Region::FromRects(std::vector<RECT> rects) {
  std::vector<int> ys;
  for (RECT& r : rects) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.left == r.right || r.top == r.bottom) continue;
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // AddRow needs spans sorted by left edge; sorting the rectangles once orders the spans of every
  // band.
  std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
  Builder builder;
  std::vector<int> spans;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    spans.clear();
    for (const RECT& r : rects)
      if (r.top <= ys[k] && r.bottom >= ys[k + 1] && r.left < r.right) spans.push_back(r.left), spans.push_back(r.right);
    builder.AddRow(ys[k], ys[k + 1], spans);
  }
  return builder.Take();
}

void Region::Intersect(const RECT& rc) {
  if (FRects.size() <= 1) {
    // A rectangle (or nothing) clipped by a rectangle: no sweep, no copy.
    const RECT n{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
                 std::max(rc.top, rc.bottom)};
    if (FRects.empty()) return;
    RECT& r = FRects.front();
    r = RECT{std::max(r.left, n.left), std::max(r.top, n.top), std::min(r.right, n.right), std::min(r.bottom, n.bottom)};
    // An rc that misses the rectangle leaves crossed edges, which must become the empty region.
    if (r.right <= r.left || r.bottom <= r.top) FRects.clear();
    return;
  }
  Region r(rc);
  Combine(*this, *this, r, RGN_AND);
}

// Builds one span per pixel row, only for rows from yLo up to but not including yHi. For (0, 0, 4,
// 4) the rows span 1-3, 0-4, 0-4 and 1-3, and AddRow joins the middle two.
Region Region::Ellipse(int l, int t, int r, int b, int yLo, int yHi) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Builder builder;
  if (r == l || b == t) return builder.Take();
  // Sums and sides in doubles: coordinates near the ends of int overflow them.
  const double cx = (double(l) + r) / 2.0, cy = (double(t) + b) / 2.0, rx = (double(r) - l) / 2.0,
               ry = (double(b) - t) / 2.0;
  std::vector<int> spans;
  for (int y = std::max(t, yLo), end = std::min(b, yHi); y < end; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    const double hw = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    spans.assign({int(std::lround(cx - hw)), int(std::lround(cx + hw))});
    builder.AddRow(y, y + 1, spans);
  }
  return builder.Take();
}

// w and h are the full size of the corner ellipse; their sign is ignored and they are limited to
// the sides.
Region Region::RoundRect(int l, int t, int r, int b, int w, int h, int yLo, int yHi) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Sides in 64 bits: coordinates near the ends of int overflow them.
  w = int(std::min(std::abs(int64_t(w)), int64_t(r) - l));
  h = int(std::min(std::abs(int64_t(h)), int64_t(b) - t));
  Builder builder;
  if (r == l || b == t) return builder.Take();
  if (w < 2 || h < 2) {
    if (std::max(t, yLo) >= std::min(b, yHi)) return builder.Take();
    Region rr(RECT{l, std::max(t, yLo), r, std::min(b, yHi)});
    return rr;
  }
  const double rx = w / 2.0, ry = h / 2.0;
  std::vector<int> spans;
  for (int y = std::max(t, yLo), end = std::min(b, yHi); y < end; ++y) {
    const double yc = y + 0.5;
    // dy stays 0 in the straight middle part. For (0, 0, 10, 10) with w = h = 4, row 0 has dy = (2
    // - 0.5) / 2 = 0.75 and an inset of 2 - 2 * 0.66 = 0.68, rounded to 1, so it spans 1-9.
    double dy = 0;
    if (yc < t + ry) dy = (t + ry - yc) / ry;
    else if (yc > b - ry) dy = (yc - (b - ry)) / ry;
    const int inset = int(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
    spans.assign({l + inset, r - inset});
    builder.AddRow(y, y + 1, spans);
  }
  return builder.Take();
}

Region Region::Polygon(const POINT* pts, const int* counts, int polys, int mode, int yLo, int yHi) {
  return Scan(pts, counts, polys, mode, yLo, yHi, 0.5);
}

// Samples at the top left corner of each pixel where Polygon samples at the centre, so slanted
// edges can come out differently. An upright rectangle with whole corners is the same from both.
Region Region::SystemPolygon(const POINT* pts, const int* counts, int polys, int mode, int yLo, int yHi) {
  return Scan(pts, counts, polys, mode, yLo, yHi, 0.0);
}

// Samples each pixel at (x + sample, y + sample).
Region Region::Scan(const POINT* pts, const int* counts, int polys, int mode, int yLo, int yHi, double sample) {
  // One polygon side, stored with its upper end first whichever way it was drawn. dir keeps the
  // direction for the winding rule: 1 for downwards, -1 for upwards.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    const int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The modulo closes each polygon from its last point back to its first. A single point gives
      // a side of no height, which is skipped.
      const POINT a = p[i], c = p[(i + 1) % n];
      ymin = std::min(ymin, int(a.y));
      ymax = std::max(ymax, int(a.y));
      if (a.y == c.y) continue;
      if (a.y < c.y) edges.push_back({double(a.x), double(a.y), double(c.x), double(c.y), 1});
      else edges.push_back({double(c.x), double(c.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  Builder builder;
  if (edges.empty()) return builder.Take();
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  std::vector<int> spans;
  for (int y = std::max(ymin, yLo); y < std::min(ymax, yHi); ++y) {
    const double yc = y + sample;
    xs.clear();
    // A side includes its upper end but not its lower one. Two sides meeting on the sample row
    // then count once where the outline passes through, and twice or not at all at a tip.
    for (const Edge& e : edges)
      if (yc >= e.y0 && yc < e.y1) xs.push_back({e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    spans.clear();
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // WINDING adds up directions and takes non-zero as inside; any other mode counts crossings
      // and takes odd as inside. Two nested squares drawn the same way are solid by the first rule
      // and have a hole by the second.
      wind += mode == WINDING ? xs[i].dir : 1;
      const bool inside = mode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // Pixels whose sample points lie between the crossings.
      auto col = [sample](double x) { return int(std::clamp(std::ceil(x - sample), -1073741824.0, 1073741824.0)); };
      // Crossings 1.2 and 3.7 with sample 0.5 give ceil(0.7) = 1 and ceil(3.2) = 4, so pixels 1, 2
      // and 3; with sample 0 they give 2 and 4. The clamp in col keeps the value within int before
      // the cast.
      const int x0 = col(xs[i].x), x1 = col(xs[i + 1].x);
      if (x1 <= x0) continue;
      if (!spans.empty() && x0 <= spans.back()) spans.back() = std::max(spans.back(), x1);
      else spans.push_back(x0), spans.push_back(x1);
    }
    builder.AddRow(y, y + 1, spans);
  }
  return builder.Take();
}

}  // namespace gdi

using gdi::Region;
using gdi::RegionObj;

namespace {

RegionObj* Rgn(HRGN h) { return gdi::As<RegionObj>(h, OBJ_REGION); }

// Fills the object before it is registered. The handle is the address of the GdiObject base, so
// the cast to the base must come before the reinterpret_cast.
HRGN NewRegion(Region&& r) {
  auto* obj = new RegionObj;
  obj->Rgn = std::move(r);
  gdi::Register(obj);
  return reinterpret_cast<HRGN>(static_cast<gdi::GdiObject*>(obj));
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::Ellipse(left, top, right, bottom));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return NewRegion(Region::RoundRect(left, top, right, bottom, width, height));
}

// A count of 0 is allowed and gives a handle to an empty region; null answers bad arguments.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return nullptr;
  return NewRegion(Region::SystemPolygon(points, &count, 1, fillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons < 0) return nullptr;
  // Scan steps through the points by these counts, so a negative one would move it backwards.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 0) return nullptr;
  return NewRegion(Region::SystemPolygon(points, counts, polygons, fillMode));
}

// Writes into the existing region dst, which may also be a source. src2 is looked up only for the
// modes that use it, so RGN_COPY works with a null src2.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  RegionObj *d = Rgn(dst), *a = Rgn(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->Rgn = a->Rgn;
  } else {
    RegionObj* b = Rgn(src2);
    if (!b) return ERROR;
    Region::Combine(d->Rgn, a->Rgn, b->Rgn, mode);
  }
  return d->Rgn.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  RegionObj* r = Rgn(rgn);
  if (!r) return ERROR;
  // As the system does, an offset that would move the region out of the
  // coordinate space fails and leaves it where it was.
  if (!r->Rgn.Offset(dx, dy)) return ERROR;
  return r->Rgn.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj *ra = Rgn(a), *rb = Rgn(b);
  if (!ra || !rb) return ERROR;
  // AddRow joins touching spans and equal bands, so equal areas have equal rectangle lists however
  // they were built.
  return ra->Rgn == rb->Rgn;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  RegionObj* r = Rgn(rgn);
  return r && r->Rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  RegionObj* r = Rgn(rgn);
  if (!r || !rc) return FALSE;
  // Region::Intersects takes an inverted rectangle as empty, so the corners are put in order
  // first.
  RECT n{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
         std::max(rc->left, rc->right), std::max(rc->top, rc->bottom)};
  return r->Rgn.Intersects(n);
}

int GetRgnBox(HRGN rgn, LPRECT rc) {
  RegionObj* r = Rgn(rgn);
  if (!r || !rc) return ERROR;
  *rc = r->Rgn.Bounds();
  return r->Rgn.Complexity();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  RegionObj* r = Rgn(rgn);
  if (!r) return FALSE;
  r->Rgn.SetRect(RECT{left, top, right, bottom});
  return TRUE;
}

// Call with null data to learn the size, then again with a buffer that large: two rectangles need
// 32 + 2 * 16 = 64 bytes. Too small a buffer gets nothing written and the answer is 0.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  RegionObj* r = Rgn(rgn);
  if (!r) return 0;
  const auto& rects = r->Rgn.Rects();
  const DWORD needed = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!data) return needed;
  if (size < needed) return 0;
  RGNDATAHEADER h;
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = DWORD(rects.size());
  h.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  h.rcBound = r->Rgn.Bounds();
  std::memcpy(&data->rdh, &h, sizeof h);
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return needed;
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER)) return nullptr;
  RGNDATAHEADER h;
  std::memcpy(&h, &data->rdh, sizeof h);
  if (h.iType != RDH_RECTANGLES || h.dwSize < sizeof(RGNDATAHEADER)) return nullptr;
  if (h.nCount > (size - h.dwSize) / sizeof(RECT)) return nullptr;
  const char* base = reinterpret_cast<const char*>(data) + h.dwSize;
  std::vector<RECT> rects;
  rects.reserve(h.nCount);
  for (DWORD i = 0; i < h.nCount; ++i) {
    RECT rc;
    std::memcpy(&rc, base + i * sizeof(RECT), sizeof rc);
    if (xform) {
      auto tx = [&](double x, double y) { return x * xform->eM11 + y * xform->eM21 + xform->eDx; };
      auto ty = [&](double x, double y) { return x * xform->eM12 + y * xform->eM22 + xform->eDy; };
      RECT t{int(std::lround(tx(rc.left, rc.top))), int(std::lround(ty(rc.left, rc.top))),
             int(std::lround(tx(rc.right, rc.bottom))), int(std::lround(ty(rc.right, rc.bottom)))};
      rc = t;
    }
    rects.push_back(rc);
  }
  // The rectangles may overlap, be unsorted or have corners swapped by a mirroring transform;
  // FromRects puts them in banded order.
  return NewRegion(Region::FromRects(rects));
}

}  // namespace win
