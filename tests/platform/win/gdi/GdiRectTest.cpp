#include <gtest/gtest.h>

#include "platform/win/gdi/GdiRect.h"

using namespace win;

TEST(GdiRect, IntersectUnionSubtract) {
  const RECT a{0, 0, 10, 10};
  RECT r;
  struct {
    RECT b;
    BOOL inter;
    RECT interRect;
    RECT unionRect;
    RECT subtract;
  } cases[] = {
      {{5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}},   // corner: not a rectangle
      {{10, 0, 20, 10}, FALSE, {}, {0, 0, 20, 10}, {0, 0, 10, 10}},           // touching edge only
      {{-5, 5, 15, 20}, TRUE, {0, 5, 10, 10}, {-5, 0, 15, 20}, {0, 0, 10, 5}},  // covers the bottom
      {{-1, -1, 4, 11}, TRUE, {0, 0, 4, 10}, {-1, -1, 10, 11}, {4, 0, 10, 10}}, // covers the left
      {{3, 3, 3, 9}, FALSE, {}, {0, 0, 10, 10}, {0, 0, 10, 10}},                // empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntersectRect(&r, &a, &c.b), c.inter);
    EXPECT_EQ(r, c.interRect);
    UnionRect(&r, &a, &c.b);
    EXPECT_EQ(r, c.unionRect);
    SubtractRect(&r, &a, &c.b);
    EXPECT_EQ(r, c.subtract);
  }
  const RECT all{-1, -1, 11, 11};
  EXPECT_FALSE(SubtractRect(&r, &a, &all));
  EXPECT_TRUE(IsRectEmpty(&r));
}

TEST(GdiRect, PointsAndMoves) {
  RECT r;
  SetRect(&r, 1, 2, 5, 6);
  EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
  EXPECT_FALSE(PtInRect(&r, POINT{5, 2}));  // right and bottom are outside
  EXPECT_FALSE(PtInRect(&r, POINT{1, 6}));
  OffsetRect(&r, 10, -2);
  EXPECT_EQ(r, (RECT{11, 0, 15, 4}));
  // A move past the limits of int fails and leaves the rectangle where it was.
  EXPECT_FALSE(OffsetRect(&r, 2147483646, 0));
  EXPECT_FALSE(OffsetRect(&r, 0, 2147483645));  // the bottom edge only
  EXPECT_EQ(r, (RECT{11, 0, 15, 4}));
  InflateRect(&r, -2, 1);
  EXPECT_EQ(r, (RECT{13, -1, 13, 5}));
  EXPECT_TRUE(IsRectEmpty(&r));
  RECT c;
  CopyRect(&c, &r);
  EXPECT_TRUE(EqualRect(&c, &r));
  SetRectEmpty(&c);
  EXPECT_EQ(c, RECT{});
}
