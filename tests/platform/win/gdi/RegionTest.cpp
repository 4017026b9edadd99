/*
 * Checks regions mainly by comparing them with brute-force point tests. A seeded generator makes
 * rectangles, ellipses, rounded rectangles and polygons; their pixels are read into grids of
 * booleans, and combining two regions must give the same grid as combining the two grids cell by
 * cell. The rectangle list read back from a result must also be in banded form, and its length
 * must match the region kind that was returned. Fixed cases cover equality, bounding boxes, raw
 * region data, extreme coordinates, fill modes and deleted handles. The tests own the regions they
 * create and delete them themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/win/gdi/Gdi.h"

using namespace win;

namespace {

// Random shapes use coordinates 0 to 40, so this range leaves a margin on all sides where a stray
// pixel would show. It gives 48 by 48 cells.
constexpr int kLo = -4, kHi = 44;  // the grid the brute force covers

using Mask = std::vector<bool>;

// Cells go row by row, so index i stands for x = i % 48 - 4 and y = i / 48 - 4. Index 196 is the
// point (0, 0), which helps when reading a failure message.
Mask MaskOf(HRGN rgn) {
  Mask m;
  for (int y = kLo; y < kHi; ++y)
    for (int x = kLo; x < kHi; ++x) m.push_back(PtInRegion(rgn, x, y) != FALSE);
  return m;
}

// Asks for the size with a null buffer first, then fetches the data. The rectangles are copied out
// because the buffer holds them as raw bytes.
std::vector<RECT> RectsOf(HRGN rgn) {
  const DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<char> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(rgn, size, data), size);
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty()) std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
  return rects;
}

// Banded form: sorted by band, rectangles of a band share top and bottom,
// are ordered and neither touch nor overlap; adjacent bands differ.
void ExpectBanded(HRGN rgn) {
  // The ASSERT macros return only from this helper, so the calling test carries on after a failure
  // here.
  const auto rects = RectsOf(rgn);
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    ASSERT_LT(r.left, r.right);
    ASSERT_LT(r.top, r.bottom);
    if (i == 0) continue;
    const RECT& p = rects[i - 1];
    if (p.top == r.top) {
      ASSERT_EQ(p.bottom, r.bottom);
      // Strictly less: rectangles 0..5 and 5..9 in one band would have to be a single 0..9.
      ASSERT_LT(p.right, r.left);
    } else {
      // A gap between bands is allowed, an overlap is not.
      ASSERT_GE(r.top, p.bottom);
    }
  }
}

// The corners are drawn independently, so they may come out reversed or equal, and empty regions
// are among the inputs. The caller must delete the result.
HRGN RandomRegion(std::mt19937& rng) {
  std::uniform_int_distribution<int> c(0, 40), kind(0, 3);
  int l = c(rng), t = c(rng), r = c(rng), b = c(rng);
  switch (kind(rng)) {
    case 0: return CreateRectRgn(l, t, r, b);
    case 1: return CreateEllipticRgn(l, t, r, b);
    case 2: return CreateRoundRectRgn(l, t, r, b, c(rng) / 2, c(rng) / 2);
    default: {
      POINT pts[5];
      for (POINT& p : pts) p = POINT{c(rng), c(rng)};
      return CreatePolygonRgn(pts, 5, (rng() & 1) ? WINDING : ALTERNATE);
    }
  }
}

}  // namespace

TEST(Region, CombineAgreesWithPointTestOnRandomShapes) {
  std::mt19937 rng(7);
  // Indexed by the combine mode, RGN_AND = 1 to RGN_DIFF = 4. The null entry only fills index 0,
  // which the loops never reach.
  const std::function<bool(bool, bool)> ops[] = {
      nullptr, [](bool a, bool b) { return a && b; }, [](bool a, bool b) { return a || b; },
      [](bool a, bool b) { return a != b; }, [](bool a, bool b) { return a && !b; }};
  for (int round = 0; round < 150; ++round) {
    // CombineRgn writes into an existing region, so d has to be created first; its initial shape
    // does not matter.
    HRGN a = RandomRegion(rng), b = RandomRegion(rng), d = CreateRectRgn(0, 0, 0, 0);
    const Mask ma = MaskOf(a), mb = MaskOf(b);
    for (int op = RGN_AND; op <= RGN_DIFF; ++op) {
      const int kind = CombineRgn(d, a, b, op);
      const Mask md = MaskOf(d);
      int count = 0;
      for (size_t i = 0; i < md.size(); ++i) {
        ASSERT_EQ(md[i], ops[op](ma[i], mb[i])) << "round " << round << " op " << op << " at " << i;
        count += md[i];
      }
      ExpectBanded(d);
      const size_t n = RectsOf(d).size();
      EXPECT_EQ(kind, n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION);
      // No pixel set in the grid must mean a null region and the reverse, which works because the
      // grid encloses every random shape.
      EXPECT_EQ(count == 0, kind == NULLREGION);
    }
    // In place: a := a op b, and b := a op b.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    for (int op = RGN_AND; op <= RGN_DIFF; ++op) {
      // RGN_COPY reads only the first source. Copying afresh for each mode matters because the
      // in-place combine below overwrites it.
      CombineRgn(copy, a, nullptr, RGN_COPY);
      EXPECT_TRUE(EqualRgn(copy, a));
      CombineRgn(copy, copy, b, op);
      CombineRgn(d, a, b, op);
      EXPECT_TRUE(EqualRgn(copy, d)) << "round " << round << " op " << op;
      CombineRgn(copy, b, nullptr, RGN_COPY);
      CombineRgn(copy, a, copy, op);
      EXPECT_TRUE(EqualRgn(copy, d)) << "round " << round << " op " << op << " into b";
    }
    for (HRGN h : {a, b, d, copy}) DeleteObject(h);
  }
}

TEST(Region, OneFormPerPixelSet) {
  // The same pixels built two ways compare equal, whatever the pieces.
  HRGN whole = CreateRectRgn(0, 0, 20, 10);
  HRGN left = CreateRectRgn(0, 0, 10, 10), right = CreateRectRgn(10, 0, 20, 10);
  HRGN top = CreateRectRgn(0, 0, 20, 4), bottom = CreateRectRgn(0, 4, 20, 10);
  HRGN a = CreateRectRgn(0, 0, 0, 0), b = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(a, left, right, RGN_OR), SIMPLEREGION);
  // The lower half is passed first: neither the order of the sources nor the direction of the cut
  // may show in the result.
  EXPECT_EQ(CombineRgn(b, bottom, top, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(a, whole));
  EXPECT_TRUE(EqualRgn(b, whole));
  // A hole and its filling.
  HRGN hole = CreateRectRgn(5, 3, 8, 6);
  EXPECT_EQ(CombineRgn(a, whole, hole, RGN_DIFF), COMPLEXREGION);
  // A full band for y 0..3, two pieces (0..5 and 8..20) for y 3..6 and a full band for y 6..10
  // make four rectangles.
  EXPECT_EQ(RectsOf(a).size(), 4u);
  EXPECT_EQ(CombineRgn(a, a, hole, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(a, whole));
  // Regions made from reversed corners are normalised; empty ones are null.
  HRGN flipped = CreateRectRgn(20, 10, 0, 0);
  EXPECT_TRUE(EqualRgn(flipped, whole));
  HRGN empty = CreateRectRgn(5, 5, 5, 50);
  // Starts with non-zero values so that the check below proves the box was overwritten with zeros.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  EXPECT_EQ(box, RECT{});
  for (HRGN h : {whole, left, right, top, bottom, a, b, hole, flipped, empty}) DeleteObject(h);
}

TEST(Region, BoxOffsetRectTestsAndData) {
  HRGN e = CreateEllipticRgn(10, 20, 30, 30);
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{10, 20, 30, 30}));
  EXPECT_TRUE(PtInRegion(e, 20, 25));
  EXPECT_FALSE(PtInRegion(e, 10, 20));  // the corner is outside the ellipse
  RECT corner{0, 0, 11, 21}, middle{19, 24, 21, 26};
  // The only pixel this rectangle shares with the bounding box is (10, 20), which lies outside the
  // ellipse, so testing against the box alone would wrongly say yes.
  EXPECT_FALSE(RectInRegion(e, &corner));
  EXPECT_TRUE(RectInRegion(e, &middle));
  EXPECT_EQ(OffsetRgn(e, -10, -20), COMPLEXREGION);
  GetRgnBox(e, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, 10}));

  // GetRegionData and ExtCreateRegion round trip; a short buffer fails.
  const DWORD size = GetRegionData(e, 0, nullptr);
  std::vector<char> buf(size);
  EXPECT_EQ(GetRegionData(e, size - 1, reinterpret_cast<RGNDATA*>(buf.data())), 0u);
  ASSERT_EQ(GetRegionData(e, size, reinterpret_cast<RGNDATA*>(buf.data())), size);
  const auto* data = reinterpret_cast<const RGNDATA*>(buf.data());
  EXPECT_EQ(data->rdh.dwSize, 32u);
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 20, 10}));
  HRGN back = ExtCreateRegion(nullptr, size, data);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(EqualRgn(back, e));
  // A count larger than the buffer is refused rather than read past.
  auto* bad = reinterpret_cast<RGNDATA*>(buf.data());
  // One more rectangle claims 16 bytes beyond the size that is passed.
  bad->rdh.nCount += 1;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, bad), nullptr);
  // Translation through the transform.
  bad->rdh.nCount -= 1;
  XFORM shift;
  shift.eDx = 5;
  shift.eDy = 7;
  // data and bad point into the same buffer, so the restored count is seen here. The box 0,0,20,10
  // moves by (5, 7).
  HRGN moved = ExtCreateRegion(&shift, size, data);
  GetRgnBox(moved, &box);
  EXPECT_EQ(box, (RECT{5, 7, 25, 17}));

  EXPECT_TRUE(SetRectRgn(moved, 1, 2, 3, 4));
  GetRgnBox(moved, &box);
  EXPECT_EQ(box, (RECT{1, 2, 3, 4}));
  for (HRGN h : {e, back, moved}) DeleteObject(h);
}

TEST(Region, ShapesAreSymmetricAndInsideTheirBox) {
  // Odd and even sides are both covered, since a centre line falls on a pixel in one and between
  // two pixels in the other.
  struct Case {
    HRGN rgn;
    RECT box;
  } cases[] = {
      {CreateEllipticRgn(0, 0, 21, 13), {0, 0, 21, 13}},
      {CreateEllipticRgn(0, 0, 16, 16), {0, 0, 16, 16}},
      {CreateRoundRectRgn(0, 0, 30, 20, 10, 8), {0, 0, 30, 20}},
  };
  for (auto& c : cases) {
    RECT box;
    GetRgnBox(c.rgn, &box);
    EXPECT_EQ(box, c.box);
    const int w = c.box.right, h = c.box.bottom;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = PtInRegion(c.rgn, x, y);
        // Right and bottom are exclusive, so the mirror of x is w - 1 - x: with w = 21, column 0
        // pairs with 20 and column 10 with itself.
        EXPECT_EQ(in, PtInRegion(c.rgn, w - 1 - x, y) != 0) << x << "," << y;
        EXPECT_EQ(in, PtInRegion(c.rgn, x, h - 1 - y) != 0) << x << "," << y;
      }
    DeleteObject(c.rgn);
  }
  // Small shapes near the ends of int: their coordinates' sums and sides
  // overflowed int before.
  constexpr int kFar = 1073741827, kEnd = INT32_MAX - 4;
  // In the first case top plus bottom is 2147483656, just above the largest int, 2147483647. The
  // last case passes a corner width whose magnitude has no int.
  struct Far {
    HRGN rgn;
    RECT box;
  } far[] = {
      {CreateEllipticRgn(3, kFar, 5, kFar + 2), {3, kFar, 5, kFar + 2}},
      {CreateEllipticRgn(kEnd - 16, kEnd - 16, kEnd, kEnd), {kEnd - 16, kEnd - 16, kEnd, kEnd}},
      {CreateRoundRectRgn(-kEnd, 0, -kEnd + 30, 20, INT32_MIN, 8), {-kEnd, 0, -kEnd + 30, 20}},
  };
  for (auto& c : far) {
    RECT box;
    GetRgnBox(c.rgn, &box);
    EXPECT_EQ(box, c.box);
    DeleteObject(c.rgn);
  }
  // Polygon fill modes: a pentagram's centre is inside only when winding.
  POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  // The outline goes round the centre twice: an even count is outside for ALTERNATE, a non-zero
  // one inside for WINDING. The tips are enclosed once and are inside for both.
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 20, 20));
  EXPECT_TRUE(PtInRegion(wind, 20, 20));
  EXPECT_TRUE(PtInRegion(alt, 20, 4));
  // Polygons sample each pixel at its top-left corner, left and top edges
  // in, right and bottom out: the triangle's first row has ten pixels and
  // its last one.
  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN triangle = CreatePolygonRgn(tri, 3, ALTERNATE);
  RECT box;
  GetRgnBox(triangle, &box);
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
  // The slanted edge is x + y = 10, so a pixel is inside when its sum is below 10: (9, 0) and (4,
  // 5) are in, (5, 5) and (1, 9) are out.
  EXPECT_TRUE(PtInRegion(triangle, 9, 0));
  EXPECT_TRUE(PtInRegion(triangle, 0, 9));
  EXPECT_FALSE(PtInRegion(triangle, 1, 9));
  EXPECT_FALSE(PtInRegion(triangle, 5, 5));
  EXPECT_TRUE(PtInRegion(triangle, 4, 5));
  DeleteObject(triangle);
  // Axis-aligned polygon covers exactly its rectangle.
  POINT sq[4] = {{2, 3}, {12, 3}, {12, 9}, {2, 9}};
  HRGN poly = CreatePolygonRgn(sq, 4, ALTERNATE), rect = CreateRectRgn(2, 3, 12, 9);
  EXPECT_TRUE(EqualRgn(poly, rect));
  for (HRGN h : {alt, wind, poly, rect}) DeleteObject(h);
}

TEST(Region, StaleHandlesAreRefused) {
  HRGN r = CreateRectRgn(0, 0, 5, 5), d = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetObjectType(r), OBJ_REGION);
  EXPECT_TRUE(DeleteObject(r));
  EXPECT_EQ(GetObjectType(r), 0u);
  EXPECT_FALSE(DeleteObject(r));
  EXPECT_EQ(CombineRgn(d, r, d, RGN_OR), ERROR);
  // 99 is no combine mode; the handles are valid here, so only the mode can cause the error.
  EXPECT_EQ(CombineRgn(d, d, d, 99), ERROR);
  DeleteObject(d);
}
