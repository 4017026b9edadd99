/*
 * Draws edges, focus rectangles, frame controls and the check-box sheet into small bitmaps, then
 * reads single pixels, colour counts and ink bounds back. Each test builds its own surfaces, so
 * nothing carries over from one test to the next. Themed colours are asked of GetSysColor instead
 * of being written as constants, so the expectations follow the current scheme. Where untouched
 * pixels matter, the surface starts in a marker colour or in white, and whatever still has that
 * colour counts as not drawn.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"

using namespace win;
using gditest::SurfaceDC;

TEST(DrawFrame, EdgesTakeTheirColoursSidesAndAdjustment) {
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW),
                 hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW),
                 face = GetSysColor(COLOR_BTNFACE);
  struct {
    UINT edge, flags;
    // The outer pair is the outermost ring of pixels, the inner pair the ring just within it.
    // 0x123456 is the background, so it stands for a side that must stay unpainted.
    COLORREF outerTL, outerBR, innerTL, innerBR;
    // BF_ADJUST takes two pixels off each side that was drawn: {0,0,10,10} becomes {2,2,8,8} with
    // all four sides, but {2,2,10,10} with only top and left. The case that combines both outer
    // styles draws nothing and leaves the rectangle whole.
    RECT adjusted;
  } cases[] = {
      {EDGE_RAISED, BF_RECT | BF_ADJUST, light, dark, hi, sh, {2, 2, 8, 8}},
      {EDGE_SUNKEN, BF_RECT | BF_ADJUST, sh, hi, dark, light, {2, 2, 8, 8}},
      {EDGE_ETCHED, BF_RECT | BF_ADJUST, sh, hi, hi, sh, {2, 2, 8, 8}},
      {BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT | BF_ADJUST, 0x123456, 0x123456, 0x123456, 0x123456, {0, 0, 10, 10}},
      {EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MONO, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME),
       GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW), {2, 2, 8, 8}},
      {EDGE_RAISED, BF_TOPLEFT | BF_ADJUST, light, 0x123456, hi, 0x123456, {2, 2, 10, 10}},
  };
  for (const auto& c : cases) {
    SurfaceDC s(10, 10, 0x563412);  // 0x123456 as COLORREF
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(s.DC, &r, c.edge, c.flags));
    EXPECT_EQ(r, c.adjusted) << c.edge;
    EXPECT_EQ(s.At(0, 5), c.outerTL) << c.edge;  // left
    EXPECT_EQ(s.At(5, 0), c.outerTL) << c.edge;  // top
    EXPECT_EQ(s.At(9, 5), c.outerBR) << c.edge;  // right
    EXPECT_EQ(s.At(5, 9), c.outerBR) << c.edge;  // bottom
    EXPECT_EQ(s.At(1, 5), c.innerTL) << c.edge;
    EXPECT_EQ(s.At(8, 5), c.innerBR) << c.edge;
    // Without BF_MIDDLE the interior keeps the background, in all the cases.
    EXPECT_EQ(s.At(5, 5), 0x123456u);
    // Corners are checked only when all four sides were asked for and something was drawn; the
    // top-left case and the one that paints nothing are skipped.
    if ((c.flags & BF_RECT) == BF_RECT && c.outerBR != 0x123456) {
      // The dark lines own the top-right and bottom-left corners.
      EXPECT_EQ(s.At(9, 0), c.outerBR);
      EXPECT_EQ(s.At(0, 9), c.outerBR);
      EXPECT_EQ(s.At(0, 0), c.outerTL);
    }
  }
  SurfaceDC s(10, 10);
  RECT r{0, 0, 10, 10};
  DrawEdge(s.DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  EXPECT_EQ(s.At(5, 5), face);
}

TEST(DrawFrame, FocusRectanglesInvertEveryOtherPixelAndUndo) {
  // The origin of {1, 0} moves drawing one pixel right, so logical x 2 lands in column 3. White is
  // needed too: inverted, it becomes the 0 counted below.
  SurfaceDC s(20, 10, 0xFFFFFF, POINT{1, 0});
  RECT r{2, 2, 12, 8};
  DrawFocusRect(s.DC, &r);
  // 10x6 outline = 28 pixels, half of them inverted.
  EXPECT_EQ(s.Count(0), 14);
  // Right and bottom are exclusive: the ten columns 3 to 12 give a right of 13.
  EXPECT_EQ(s.InkBox(0xFFFFFF), (RECT{3, 2, 13, 8}));
  // Inverting the same dots twice restores them, so all 20 x 10 = 200 pixels are white again.
  DrawFocusRect(s.DC, &r);
  EXPECT_EQ(s.Count(0xFFFFFF), 200);

  // A rectangle reaching to the ends of int shows what one just past the
  // surface shows (the dots go by position), and is drawn at once.
  SurfaceDC near(20, 10, 0xFFFFFF, POINT{1, 0}), far(20, 10, 0xFFFFFF, POINT{1, 0});
  const RECT justPast{2, 3, 40, 30}, farPast{2, 3, INT_MAX, INT_MAX}, all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  DrawFocusRect(near.DC, &justPast);
  DrawFocusRect(far.DC, &farPast);
  // In row 3 the even columns 4 to 18 are inverted, and in column 3 the rows 4, 6 and 8.
  EXPECT_EQ(near.Count(0), 11);  // 8 on the top row, 3 down the left side
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(far.At(x, y), near.At(x, y)) << x << "," << y;
  // The width of this rectangle doesn't fit in an int, and its four sides lie off the surface, so
  // the 11 dots already there must remain unchanged.
  DrawFocusRect(far.DC, &all);
  EXPECT_EQ(far.Count(0), 11);
}

TEST(DrawFrame, FrameControlsStayInTheirRectangle) {
  struct {
    UINT type, state;
  } cases[] = {
      {DFC_BUTTON, DFCS_BUTTONPUSH},          {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
      {DFC_BUTTON, DFCS_BUTTONCHECK},         {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_INACTIVE},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT},
      {DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT},
      {DFC_SCROLL, DFCS_SCROLLUP},           {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE},
      {DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_PUSHED | DFCS_FLAT}, {DFC_SCROLL, DFCS_SCROLLRIGHT},
      {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},     {DFC_CAPTION, DFCS_CAPTIONCLOSE},
      {DFC_CAPTION, DFCS_CAPTIONMIN | DFCS_INACTIVE}, {DFC_CAPTION, DFCS_CAPTIONMAX},
      {DFC_CAPTION, DFCS_CAPTIONRESTORE | DFCS_PUSHED}, {DFC_MENU, DFCS_MENUCHECK},
  };
  for (const auto& c : cases) {
    SurfaceDC s(30, 30, 0x563412);
    // The 17x17 rectangle sits away from the surface's edges, so ink spilling over any side has
    // pixels to show up in.
    RECT r{5, 6, 22, 23};
    ASSERT_TRUE(DrawFrameControl(s.DC, &r, c.type, c.state));
    const RECT ink = s.InkBox(0x123456);
    EXPECT_GE(ink.left, 5) << c.type << " " << c.state;
    EXPECT_GE(ink.top, 6) << c.type << " " << c.state;
    EXPECT_LE(ink.right, 22) << c.type << " " << c.state;
    EXPECT_LE(ink.bottom, 23) << c.type << " " << c.state;
    // Guards against a control that draws next to nothing, which would pass the four bounds above.
    EXPECT_GT(ink.right - ink.left, 8) << c.type << " " << c.state;
  }
  // The radio mask is black inside the circle and white at the corners.
  SurfaceDC m(13, 13, 0x563412);
  RECT r{0, 0, 13, 13};
  DrawFrameControl(m.DC, &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT);
  EXPECT_EQ(m.At(6, 6), 0u);
  EXPECT_EQ(m.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(m.At(12, 12), 0xFFFFFFu);
  // Checked and clear boxes differ only inside; pushed ones show the face colour.
  SurfaceDC a(13, 13), b(13, 13), p(13, 13);
  DrawFrameControl(a.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
  DrawFrameControl(b.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(p.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_PUSHED);
  EXPECT_EQ(a.At(6, 6), GetSysColor(COLOR_WINDOW));
  EXPECT_GT(b.Count(GetSysColor(COLOR_WINDOWTEXT)), 10);
  EXPECT_EQ(p.At(6, 6), GetSysColor(COLOR_BTNFACE));
  // The top row belongs to the frame, which the check mark must not alter.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(a.At(i, 0), b.At(i, 0));
}

TEST(DrawFrame, CheckBoxSheetHasFourByThreeCells) {
  HBITMAP sheet = CreateCheckBoxesBitmap();
  BITMAP bm;
  ASSERT_EQ(GetObject(sheet, sizeof bm, &bm), int(sizeof bm));
  // Cells are 13 pixels square: 4 x 13 = 52 wide and 3 x 13 = 39 high.
  EXPECT_EQ(bm.bmWidth, 52);
  EXPECT_EQ(bm.bmHeight, 39);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, sheet);
  // Column 1 is checked, column 0 clear: the check mark is the difference.
  EXPECT_EQ(GetPixel(dc, 6, 6), GetSysColor(COLOR_WINDOW));
  // Adding 13 moves one cell right or down, and 6 is the middle of a cell, so this reads the
  // centre of column 1, row 0.
  EXPECT_EQ(GetPixel(dc, 13 + 6, 6), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(GetPixel(dc, 13 + 6, 13 + 6), GetSysColor(COLOR_WINDOWTEXT));  // radio dot
  EXPECT_EQ(GetPixel(dc, 6, 13 + 6), GetSysColor(COLOR_WINDOW));
  // The sheet has to leave the DC before it is deleted, as GDI doesn't delete a bitmap that is
  // still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(sheet);
}
