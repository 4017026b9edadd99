#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"

using namespace win;
using gditest::SurfaceDC;

namespace {
constexpr COLORREF kWhite = 0xFFFFFF, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
}

TEST(GdiDraw, LinesLeaveOutTheirLastPoint) {
  SurfaceDC s(20, 20);
  struct {
    POINT from, to;
    int pixels;
  } cases[] = {
      {{2, 3}, {7, 3}, 5}, {{7, 3}, {2, 3}, 5}, {{4, 1}, {4, 9}, 8}, {{1, 1}, {6, 6}, 5},
      {{6, 1}, {1, 6}, 5}, {{0, 0}, {9, 3}, 9}, {{5, 5}, {5, 5}, 0},
  };
  for (const auto& c : cases) {
    s.Fill(0xFFFFFF);
    MoveToEx(s.DC, c.from.x, c.from.y, nullptr);
    LineTo(s.DC, c.to.x, c.to.y);
    EXPECT_EQ(s.Count(0), c.pixels);
    if (c.pixels) {
      EXPECT_EQ(s.At(c.from.x, c.from.y), 0u);
      EXPECT_EQ(s.At(c.to.x, c.to.y), kWhite);
    }
    POINT cur;
    GetCurrentPositionEx(s.DC, &cur);
    EXPECT_EQ(cur, c.to);
  }
  // A closed polyline touches every corner exactly once.
  s.Fill(0xFFFFFF);
  SetROP2(s.DC, R2_NOT);
  POINT square[5] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  Polyline(s.DC, square, 5);
  EXPECT_EQ(s.Count(0), 24);
  // Ends at the ends of int: the part on the surface is drawn, at once.
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const struct {
    POINT from, to;
    int pixels;
  } far[] = {{{kMin, 4}, {kMax, 4}, 20}, {{3, kMax}, {3, kMin}, 20}, {{kMin, kMin}, {kMax, kMax}, 20},
             {{kMax, 0}, {kMax, 19}, 0}, {{-5, kMin}, {-5, kMax}, 0}};
  for (const auto& c : far) {
    s.Fill(0xFFFFFF);
    SetROP2(s.DC, R2_COPYPEN);
    MoveToEx(s.DC, c.from.x, c.from.y, nullptr);
    LineTo(s.DC, c.to.x, c.to.y);
    EXPECT_EQ(s.Count(0), c.pixels) << c.from.x << "," << c.from.y;
  }
  // Origins at the ends of int move what is drawn far away, not round.
  s.Fill(0xFFFFFF);
  SetWindowOrgEx(s.DC, kMin, kMax, nullptr);
  const RECT box{0, 0, 10, 10};
  FillRect(s.DC, &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  MoveToEx(s.DC, kMax, kMin, nullptr);
  LineTo(s.DC, 0, 0);
  SetWindowOrgEx(s.DC, 0, 0, nullptr);
  SetViewportOrgEx(s.DC, kMax, kMin, nullptr);
  FillRect(s.DC, &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  SetViewportOrgEx(s.DC, 0, 0, nullptr);
  EXPECT_EQ(s.Count(0), 0);
}

TEST(GdiDraw, MixModesFollowTheirDefinitions) {
  // Symmetric in red and blue, so the COLORREF is also the pixel value.
  const uint32_t pen = 0x6CA06C, dst = 0xA533A5;
  const std::function<uint32_t(uint32_t, uint32_t)> def[17] = {
      nullptr,
      [](uint32_t, uint32_t) { return 0u; },
      [](uint32_t p, uint32_t d) { return ~(p | d); },
      [](uint32_t p, uint32_t d) { return d & ~p; },
      [](uint32_t p, uint32_t) { return ~p; },
      [](uint32_t p, uint32_t d) { return p & ~d; },
      [](uint32_t, uint32_t d) { return ~d; },
      [](uint32_t p, uint32_t d) { return p ^ d; },
      [](uint32_t p, uint32_t d) { return ~(p & d); },
      [](uint32_t p, uint32_t d) { return p & d; },
      [](uint32_t p, uint32_t d) { return ~(p ^ d); },
      [](uint32_t, uint32_t d) { return d; },
      [](uint32_t p, uint32_t d) { return d | ~p; },
      [](uint32_t p, uint32_t) { return p; },
      [](uint32_t p, uint32_t d) { return p | ~d; },
      [](uint32_t p, uint32_t d) { return p | d; },
      [](uint32_t, uint32_t) { return 0xFFFFFFu; },
  };
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    SurfaceDC s(4, 1, dst);
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    HBRUSH b = CreateSolidBrush(pen);
    SelectObject(s.DC, p);
    SelectObject(s.DC, b);
    SetROP2(s.DC, mode);
    MoveToEx(s.DC, 0, 0, nullptr);
    LineTo(s.DC, 1, 0);
    // Shapes fill through the same mix mode.
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    Rectangle(s.DC, 2, 0, 4, 2);
    const uint32_t expected = def[mode](pen, dst) & 0xFFFFFF;
    EXPECT_EQ(s.Pixels[0] & 0xFFFFFF, expected) << "mode " << mode;
    EXPECT_EQ(s.Pixels[2] & 0xFFFFFF, expected) << "mode " << mode;
    EXPECT_EQ(s.Pixels[1] & 0xFFFFFF, dst);
    EXPECT_EQ(s.Pixels[3] & 0xFFFFFF, dst);
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(p);
    DeleteObject(b);
  }
}

TEST(GdiDraw, RectangleEllipseAndRoundRectStayInsideTheirBox) {
  SurfaceDC s(30, 30);
  HBRUSH blue = CreateSolidBrush(kBlue);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(s.DC, blue);
  SelectObject(s.DC, red);
  Rectangle(s.DC, 2, 3, 12, 9);
  EXPECT_EQ(s.InkBox(kWhite), (RECT{2, 3, 12, 9}));
  EXPECT_EQ(s.Count(kBlue), 8 * 4);
  EXPECT_EQ(s.Count(kRed), 10 * 6 - 8 * 4);
  // No pen: the filled area is one pixel smaller each way.
  s.Fill(0xFFFFFF);
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  Rectangle(s.DC, 2, 3, 12, 9);
  EXPECT_EQ(s.InkBox(kWhite), (RECT{2, 3, 11, 8}));
  // A three-pixel pen frames inside the box.
  HPEN wide = CreatePen(PS_SOLID, 3, kRed);
  SelectObject(s.DC, wide);
  for (auto shape : {0, 1, 2}) {
    s.Fill(0xFFFFFF);
    if (shape == 0) Rectangle(s.DC, 5, 5, 25, 20);
    if (shape == 1) Ellipse(s.DC, 5, 5, 25, 20);
    if (shape == 2) RoundRect(s.DC, 5, 5, 25, 20, 8, 8);
    EXPECT_EQ(s.InkBox(kWhite), (RECT{5, 5, 25, 20})) << shape;
    EXPECT_EQ(s.At(15, 12), kBlue) << shape;
    EXPECT_EQ(s.At(15, 5), kRed) << shape;
    EXPECT_EQ(s.At(15, 7), kRed) << shape;
    EXPECT_EQ(s.At(15, 8), kBlue) << shape;
    // Left-right symmetric.
    for (int y = 5; y < 20; ++y)
      for (int x = 5; x < 25; ++x) ASSERT_EQ(s.At(x, y), s.At(29 - x, y)) << shape << " " << x << "," << y;
  }
  SelectObject(s.DC, GetStockObject(BLACK_PEN));
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ h : {HGDIOBJ(blue), HGDIOBJ(red), HGDIOBJ(wide)}) DeleteObject(h);
}

TEST(GdiDraw, PolygonFillModesAndStyledLines) {
  SurfaceDC s(40, 40);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(s.DC, blue);
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  Polygon(s.DC, star, 5);
  EXPECT_EQ(s.At(20, 20), kWhite);
  SetPolyFillMode(s.DC, WINDING);
  Polygon(s.DC, star, 5);
  EXPECT_EQ(s.At(20, 20), kBlue);

  // A small triangle as arrows are drawn: the fill takes the pixels whose
  // top-left corners lie inside (right and bottom edges out), the pen the
  // edges themselves.
  s.Fill(0xFFFFFF);
  SetPolyFillMode(s.DC, ALTERNATE);
  POINT arrow[3] = {{2, 3}, {6, 3}, {4, 5}};
  Polygon(s.DC, arrow, 3);
  for (int y = 2; y <= 6; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(s.At(x, y), (y == 3 && x >= 2 && x <= 5) || (y == 4 && x >= 3 && x <= 4) ? kBlue : kWhite)
          << x << "," << y;
  HPEN outline = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(s.DC, outline);
  Polygon(s.DC, arrow, 3);
  for (int y = 2; y <= 6; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(s.At(x, y), (y == 3 && x >= 2 && x <= 6) || (y == 4 && x >= 3 && x <= 5) || (y == 5 && x == 4)
                                ? kBlue
                                : kWhite)
          << x << "," << y;
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  DeleteObject(outline);
  SetPolyFillMode(s.DC, WINDING);

  // A polygon far larger than the surface is scanned only where it can show.
  s.Fill(0xFFFFFF);
  POINT huge[3] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {0, 1000000000}};
  Polygon(s.DC, huge, 3);
  EXPECT_EQ(s.Count(kBlue), 40 * 40);

  // Dotted lines: gaps take the background colour only when opaque.
  HPEN dot = CreatePen(PS_DOT, 1, kRed);
  SelectObject(s.DC, dot);
  s.Fill(0x00FF00);
  SetBkColor(s.DC, kBlue);
  SetBkMode(s.DC, TRANSPARENT);
  MoveToEx(s.DC, 0, 0, nullptr);
  LineTo(s.DC, 30, 0);
  const int on = s.Count(kRed);
  EXPECT_GT(on, 5);
  EXPECT_LT(on, 25);
  EXPECT_EQ(s.Count(kBlue), 0);
  SetBkMode(s.DC, OPAQUE);
  MoveToEx(s.DC, 0, 1, nullptr);
  LineTo(s.DC, 30, 1);
  EXPECT_EQ(s.Count(kRed), 2 * on);
  EXPECT_EQ(s.Count(kBlue), 30 - on);
  SelectObject(s.DC, GetStockObject(BLACK_PEN));
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(dot);
  DeleteObject(blue);
}

TEST(GdiDraw, PathsFillStrokeAndClip) {
  SurfaceDC s(30, 30);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(s.DC, blue);
  BeginPath(s.DC);
  Rectangle(s.DC, 5, 5, 15, 15);  // recorded, not drawn
  EXPECT_EQ(s.Count(kBlue), 0);
  EndPath(s.DC);
  EXPECT_TRUE(FillPath(s.DC));
  EXPECT_EQ(s.InkBox(kWhite), (RECT{5, 5, 14, 14}));
  EXPECT_FALSE(FillPath(s.DC));  // used up

  s.Fill(0xFFFFFF);
  BeginPath(s.DC);
  MoveToEx(s.DC, 2, 2, nullptr);
  LineTo(s.DC, 20, 2);
  LineTo(s.DC, 20, 20);
  CloseFigure(s.DC);
  EndPath(s.DC);
  EXPECT_TRUE(StrokePath(s.DC));
  EXPECT_EQ(s.At(10, 2), 0u);
  EXPECT_EQ(s.At(20, 10), 0u);
  EXPECT_EQ(s.At(11, 11), 0u);  // the closing diagonal

  s.Fill(0xFFFFFF);
  BeginPath(s.DC);
  Ellipse(s.DC, 0, 0, 20, 20);
  EndPath(s.DC);
  EXPECT_TRUE(SelectClipPath(s.DC, RGN_COPY));
  RECT all{0, 0, 30, 30};
  FillRect(s.DC, &all, blue);
  EXPECT_EQ(s.At(10, 10), kBlue);
  EXPECT_EQ(s.At(0, 0), kWhite);
  EXPECT_EQ(s.At(25, 25), kWhite);
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(blue);
}

// A wide pen's stroke cut by the surface's edges shows what the same stroke
// shows on a surface large enough for all of it; a pen far wider than the
// surface, near it or far off, covers what it reaches without building the
// rows nobody sees.
TEST(GdiDraw, AWidePenCutByTheSurfaceIsTheWholeStrokesWindow) {
  const POINT stroke[] = {{5, 5}, {60, 20}, {10, 50}, {-15, 12}};
  const auto draw = [&](SurfaceDC& s, int width, POINT shift) {
    HPEN pen = CreatePen(PS_SOLID, width, kRed);
    HGDIOBJ old = SelectObject(s.DC, pen);
    SetViewportOrgEx(s.DC, shift.x, shift.y, nullptr);
    MoveToEx(s.DC, stroke[0].x, stroke[0].y, nullptr);
    for (const POINT& p : stroke) LineTo(s.DC, p.x, p.y);
    LineTo(s.DC, stroke[0].x, stroke[0].y);
    SelectObject(s.DC, old);
    DeleteObject(pen);
  };
  for (int width : {2, 9, 30}) {
    SurfaceDC whole(160, 160);
    draw(whole, width, {50, 50});
    for (const POINT shift : {POINT{0, 0}, POINT{-20, -10}, POINT{25, -30}, POINT{-45, 18}}) {
      SurfaceDC part(40, 30);
      draw(part, width, shift);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(part.At(x, y), whole.At(x - shift.x + 50, y - shift.y + 50))
              << width << " at " << shift.x << "," << shift.y << ": " << x << "," << y;
    }
  }
  // Wider than the surface: all of it, from a stroke across it or one
  // whose pen just reaches it from far off; out of reach, none.
  const struct {
    int Width;
    POINT From, To;
    int Red;
  } huge[] = {{1 << 20, {3, 3}, {30, 20}, 40 * 30},
              {INT32_MAX, {3, 3}, {30, 20}, 40 * 30},
              {1 << 24, {-8000000, 10}, {-8000000, 20}, 40 * 30},
              {1 << 24, {-9000000, 10}, {-9000000, 20}, 0},
              {INT32_MAX, {INT32_MIN + 5, 0}, {INT32_MAX - 5, 0}, 40 * 30}};
  for (const auto& h : huge) {
    SurfaceDC s(40, 30);
    HPEN pen = CreatePen(PS_SOLID, h.Width, kRed);
    HGDIOBJ old = SelectObject(s.DC, pen);
    MoveToEx(s.DC, h.From.x, h.From.y, nullptr);
    LineTo(s.DC, h.To.x, h.To.y);
    EXPECT_EQ(s.Count(kRed), h.Red) << h.Width << " from " << h.From.x;
    SelectObject(s.DC, old);
    DeleteObject(pen);
  }
}

// Shapes far larger than the surface, or framed by a pen as wide as int,
// show their part on it without building the rows nobody sees.
TEST(GdiDraw, ShapesFarLargerThanTheSurfaceShowTheirPart) {
  SurfaceDC s(40, 30);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(s.DC, blue);
  SelectObject(s.DC, GetStockObject(NULL_PEN));
  const int far = 1 << 29;
  for (int shape : {0, 1}) {
    s.Fill(0xFFFFFF);
    if (shape == 0) Ellipse(s.DC, -far, -far, far, far);
    if (shape == 1) RoundRect(s.DC, -far, -far, far, far, far / 2, far / 2);
    EXPECT_EQ(s.Count(kBlue), 40 * 30) << shape;
    // The same shape's edge crossing the surface: its left edge at x = 20
    // on the middle row, as the whole shape's is.
    s.Fill(0xFFFFFF);
    if (shape == 0) Ellipse(s.DC, 20, 15 - far, 20 + 2 * far, 15 + far);
    if (shape == 1) RoundRect(s.DC, 20, 15 - far, 20 + 2 * far, 15 + far, 8, 8);
    EXPECT_EQ(s.At(19, 15), kWhite) << shape;
    EXPECT_EQ(s.At(20, 15), kBlue) << shape;
  }
  HPEN wide = CreatePen(PS_SOLID, INT32_MAX, kRed);
  SelectObject(s.DC, wide);
  for (int shape : {0, 1, 2}) {
    s.Fill(0xFFFFFF);
    if (shape == 0) Rectangle(s.DC, 2, 2, 30, 20);
    if (shape == 1) Ellipse(s.DC, -far, -far, far, far);
    if (shape == 2) RoundRect(s.DC, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 40, 40);
    EXPECT_EQ(s.Count(kBlue), 0) << shape;  // all pen, no inside
    EXPECT_GT(s.Count(kRed), 0) << shape;
  }
  SelectObject(s.DC, GetStockObject(BLACK_PEN));
  SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
  DeleteObject(blue);
}
