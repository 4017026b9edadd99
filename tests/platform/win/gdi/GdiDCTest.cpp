/*
 * Checks how a device context's state shapes what is drawn: origins, clip regions, saved levels,
 * selected objects, brushes and palettes. The tests mostly draw on a SurfaceDC, whose backing
 * pixels they read back by surface position, so a DC origin inside the surface shows up as an
 * offset; the object lifetime test uses plain memory DCs and GetPixel. State set on a DC carries
 * over from one step to the next, so the order of calls within a test matters. Brushes and
 * palettes are deselected, or their DC state restored, before the final delete.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"

using namespace win;
using gditest::SurfaceDC;

namespace {

// A COLORREF keeps red in its low byte, so kRed is 0x0000FF and kBlue 0xFF0000. White is the same
// in either byte order and can serve both as a raw fill and as the colour compared with.
constexpr COLORREF kWhite = 0xFFFFFF, kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

}  // namespace

// Device position is logical minus window origin plus viewport origin, and the surface adds the
// DC's own (5,4). For the fourth case x gives 0 + 3 + 1 + 5 = 9 and y gives 0 - 2 + 1 + 4 = 3.
TEST(GdiDC, FillRectExcludesRightAndBottomUnderOrigins) {
  // A window DC at (5,4) of its surface, with window and viewport origins.
  SurfaceDC s(40, 30, 0xFFFFFF, POINT{5, 4});
  HBRUSH red = CreateSolidBrush(kRed);
  struct {
    POINT window, viewport;
    RECT rc;
    RECT expected;  // on the surface
  } cases[] = {
      {{0, 0}, {0, 0}, {0, 0, 3, 2}, {5, 4, 8, 6}},
      {{10, 10}, {0, 0}, {10, 10, 13, 12}, {5, 4, 8, 6}},
      {{0, 0}, {2, 1}, {0, 0, 3, 2}, {7, 5, 10, 7}},
      {{-3, 2}, {1, 1}, {0, 0, 1, 1}, {9, 3, 10, 4}},
      {{0, 0}, {0, 0}, {3, 2, 0, 0}, {0, 0, 0, 0}},  // reversed: nothing drawn
  };
  for (const auto& c : cases) {
    s.Fill(0xFFFFFF);
    SetWindowOrgEx(s.DC, c.window.x, c.window.y, nullptr);
    SetViewportOrgEx(s.DC, c.viewport.x, c.viewport.y, nullptr);
    // The reversed rectangle also returns 1: an empty fill counts as success.
    EXPECT_EQ(FillRect(s.DC, &c.rc, red), 1);
    EXPECT_EQ(s.InkBox(kWhite), c.expected);
    const int w = c.expected.right - c.expected.left, h = c.expected.bottom - c.expected.top;
    // The ink box proves just the extremes; counting w * h red pixels proves there are no holes
    // and, for the reversed case, that nothing was painted.
    EXPECT_EQ(s.Count(kRed), w * h);
  }
  DeleteObject(red);
}

// Regions here are relative to the DC's origin, so device (0,0) is surface (10,10). The steps
// build on one another: each expected box depends on the clip left by the calls before it.
TEST(GdiDC, ClipRegionsAreDeviceCoordinatesAndCombine) {
  HRGN visible = CreateRectRgn(0, 0, 20, 20);
  SurfaceDC s(50, 50, 0xFFFFFF, POINT{10, 10}, visible);
  DeleteObject(visible);  // the DC keeps its own copy
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT all{-100, -100, 100, 100};

  // Visible region alone.
  FillRect(s.DC, &all, red);
  EXPECT_EQ(s.InkBox(kWhite), (RECT{10, 10, 30, 30}));

  // Clip rectangles are given in logical coordinates and kept in device
  // coordinates: a later origin change moves drawing, not the clip.
  s.Fill(0xFFFFFF);
  SetWindowOrgEx(s.DC, 5, 5, nullptr);
  EXPECT_EQ(IntersectClipRect(s.DC, 5, 5, 15, 10), SIMPLEREGION);  // device 0,0..10,5
  SetWindowOrgEx(s.DC, 0, 0, nullptr);
  FillRect(s.DC, &all, red);
  EXPECT_EQ(s.InkBox(kWhite), (RECT{10, 10, 20, 15}));

  // GetClipRgn fills a region that must already exist, hence the empty one. It returns 1 when a
  // clip region is set and 0 when there is none.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(s.DC, got), 1);
  RECT box;
  GetRgnBox(got, &box);
  EXPECT_EQ(box, (RECT{0, 0, 10, 5}));
  // The 2x2 hole lies inside the clip, so the bounding box stays 10x5 while the region becomes
  // complex and the fill loses 4 of its 50 pixels. Device (2,1), the hole's first pixel, is
  // surface (12,11).
  EXPECT_EQ(ExcludeClipRect(s.DC, 2, 1, 4, 3), COMPLEXREGION);
  EXPECT_EQ(GetClipBox(s.DC, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 10, 5}));
  s.Fill(0xFFFFFF);
  FillRect(s.DC, &all, red);
  EXPECT_EQ(s.Count(kRed), 50 - 4);
  EXPECT_EQ(s.At(12, 11), kWhite);
  EXPECT_FALSE(PtVisible(s.DC, 2, 1));
  EXPECT_TRUE(PtVisible(s.DC, 1, 1));

  // GetClipBox reports logical coordinates.
  SetViewportOrgEx(s.DC, 3, 0, nullptr);
  // The clip stays at device 0 to 10, and a viewport origin of 3 makes that logical -3 to 7.
  GetClipBox(s.DC, &box);
  EXPECT_EQ(box, (RECT{-3, 0, 7, 5}));
  SetViewportOrgEx(s.DC, 0, 0, nullptr);

  // Removing the clip region leaves the visible region.
  EXPECT_EQ(SelectClipRgn(s.DC, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(s.DC, got), 0);
  GetClipBox(s.DC, &box);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));

  // ExtSelectClipRgn combines with the current clip; an empty result draws nothing.
  HRGN a = CreateRectRgn(0, 0, 5, 5), b = CreateRectRgn(10, 10, 15, 15);
  // The clip goes from a, to a and b (two separate boxes, so complex), to b alone, to nothing, as
  // b and a do not meet. An empty clip region is not the same as no clip region: it blocks all
  // drawing.
  SelectClipRgn(s.DC, a);
  EXPECT_EQ(ExtSelectClipRgn(s.DC, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(ExtSelectClipRgn(s.DC, a, RGN_DIFF), SIMPLEREGION);
  EXPECT_EQ(ExtSelectClipRgn(s.DC, a, RGN_AND), NULLREGION);
  s.Fill(0xFFFFFF);
  FillRect(s.DC, &all, red);
  EXPECT_EQ(s.Count(kRed), 0);
  EXPECT_EQ(GetClipBox(s.DC, &box), NULLREGION);
  for (HGDIOBJ h : {HGDIOBJ(got), HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(red)}) DeleteObject(h);
}

// Each SaveDC pushes the whole state and returns its level. Level 1 holds blue text with default
// origin, clip and brush; level 2 red text with all of them changed; level 3 white text.
TEST(GdiDC, SaveAndRestoreLevels) {
  SurfaceDC s(10, 10);
  HBRUSH red = CreateSolidBrush(kRed);
  SetTextColor(s.DC, kBlue);
  const int one = SaveDC(s.DC);
  EXPECT_EQ(one, 1);
  SetTextColor(s.DC, kRed);
  SetWindowOrgEx(s.DC, 3, 3, nullptr);
  IntersectClipRect(s.DC, 3, 3, 4, 4);
  SelectObject(s.DC, red);
  EXPECT_EQ(SaveDC(s.DC), 2);
  SetTextColor(s.DC, kWhite);
  EXPECT_EQ(SaveDC(s.DC), 3);
  EXPECT_TRUE(RestoreDC(s.DC, -1));  // back to level 3's state, level 2 left
  EXPECT_EQ(GetTextColor(s.DC), kWhite);
  // Restoring to level 1 discards level 2 on the way and uses up level 1 itself, which is why the
  // same call fails further down.
  EXPECT_TRUE(RestoreDC(s.DC, 1));
  EXPECT_EQ(GetTextColor(s.DC), kBlue);
  POINT org;
  GetWindowOrgEx(s.DC, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(s.DC, r), 0);
  // Level 1 was saved before the red brush was selected, so the restore deselects it and it can be
  // deleted below.
  EXPECT_EQ(GetCurrentObject(s.DC, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_FALSE(RestoreDC(s.DC, 1));  // already gone
  EXPECT_FALSE(RestoreDC(s.DC, 0));
  DeleteObject(r);
  EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiDC, ObjectsSelectedStayAliveUntilReleased) {
  DeleteDC(CreateCompatibleDC(nullptr));  // the stock objects, made on first use
  // The baseline is taken after the stock objects exist; otherwise their creation would be counted
  // as this test's.
  const DWORD objects = GetGuiResources(nullptr, GR_GDIOBJECTS);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
  HBRUSH blue = CreateSolidBrush(kBlue);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  EXPECT_EQ(GetObjectType(oldBmp), OBJ_BITMAP);
  SelectObject(mem, blue);
  // Deleting a selected brush defers the free: the DC can still use it.
  EXPECT_TRUE(DeleteObject(blue));
  RECT r{0, 0, 4, 4};
  PatBlt(mem, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(GetPixel(mem, 1, 1), kBlue);
  // Selecting another brush releases the last hold on the deleted one, and its handle stops being
  // valid.
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(blue), 0u);
  // A bitmap is selected into one DC at a time.
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, bmp), nullptr);
  // Putting the old bitmap back frees bmp for the other DC, so the same selection now succeeds.
  SelectObject(mem, oldBmp);
  EXPECT_NE(SelectObject(other, bmp), nullptr);
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  FillRect(other, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(other, 3, 3), 0u);
  // The bitmap is 4 wide, so x = 4 is just outside it.
  EXPECT_EQ(GetPixel(other, 4, 3), CLR_INVALID);
  DeleteDC(other);
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), objects + 2);  // the DC and the bitmap
  DeleteDC(mem);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), objects);
}

// The pattern follows the brush origin and the DC's place on the surface, but not the window
// origin.
TEST(GdiDC, PatternBrushAnchorsAtDeviceOrigin) {
  // A 2x2 checker pattern from a monochrome bitmap: 0 bits take the text
  // colour, 1 bits the background colour.
  const uint16_t rows[2] = {0x0040, 0x0080};  // row 0: .X  row 1: X.
  HBITMAP pat = CreateBitmap(2, 2, 1, 1, rows);
  HBRUSH brush = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps a copy
  for (POINT deviceOrg : {POINT{0, 0}, POINT{3, 0}, POINT{1, 2}}) {
    SurfaceDC s(12, 12, 0xFFFFFF, deviceOrg);
    SetTextColor(s.DC, kRed);
    SetBkColor(s.DC, kBlue);
    for (POINT window : {POINT{0, 0}, POINT{1, 0}, POINT{5, 3}}) {
      for (POINT brushOrg : {POINT{0, 0}, POINT{1, 0}}) {
        SetWindowOrgEx(s.DC, window.x, window.y, nullptr);
        SetBrushOrgEx(s.DC, brushOrg.x, brushOrg.y, nullptr);
        // The rectangle moves with the window origin, so it covers device 0 to 6 in each round.
        RECT r{window.x, window.y, window.x + 6, window.y + 6};
        FillRect(s.DC, &r, brush);
        // Device pixel (x,y): pattern cell ((x - brushOrg.x) & 1, y & 1).
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 6; ++x) {
            // With a brush origin of 1, x = 0 gives -1, and -1 & 1 is 1, the right cell; a
            // remainder would give -1.
            const int px = (x - brushOrg.x) & 1, py = y & 1;
            const bool set = (rows[py] >> (7 - px)) & 1;
            ASSERT_EQ(s.At(x + deviceOrg.x, y + deviceOrg.y), set ? kBlue : kRed)
                << x << "," << y << " window " << window.x << " brush " << brushOrg.x;
          }
      }
    }
  }
  DeleteObject(brush);
}

TEST(GdiDC, SysColorBrushesFollowChangesAndFillRectTakesIndexPlusOne) {
  SurfaceDC s(4, 4);
  RECT r{0, 0, 2, 2};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  FillRect(s.DC, &r, face);
  EXPECT_EQ(s.At(1, 1), RGB(212, 208, 200));
  int index = COLOR_BTNFACE;
  COLORREF green = RGB(0, 128, 0);
  // Static so that the lambda can reach it without a capture and still convert to a plain handler;
  // it is zeroed on each run because it outlives the test.
  static int changes;
  changes = 0;
  const TSysColorChangeHandler windowManager = SetSysColorChangeHandler([] { ++changes; });
  SetSysColors(1, &index, &green);
  EXPECT_EQ(changes, 1);
  FillRect(s.DC, &r, face);
  EXPECT_EQ(s.At(0, 0), green);
  // Colours are reset while the counting handler is still installed, so the previous handler hears
  // nothing of this test's changes.
  ResetSysColors();
  SetSysColorChangeHandler(windowManager);
  FillRect(s.DC, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOWTEXT + 1)));
  EXPECT_EQ(s.At(0, 0), 0u);
  // Deleting a system colour brush reports success yet leaves it usable, as with stock objects.
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_EQ(GetObjectType(face), OBJ_BRUSH);
}

TEST(GdiDC, HatchBrushesHonourBackgroundMode) {
  SurfaceDC s(8, 8, 0x00FF00);
  HBRUSH h = CreateHatchBrush(HS_CROSS, kRed);
  RECT r{0, 0, 8, 8};
  SetBkColor(s.DC, kBlue);
  SetBkMode(s.DC, TRANSPARENT);
  FillRect(s.DC, &r, h);
  // One row and one column of 8 share a pixel: 8 + 8 - 1 = 15 hatched, leaving 64 - 15 = 49 gaps.
  EXPECT_EQ(s.Count(kRed), 15);
  EXPECT_EQ(s.Count(RGB(0, 255, 0)), 49);
  SetBkMode(s.DC, OPAQUE);
  FillRect(s.DC, &r, h);
  EXPECT_EQ(s.Count(kBlue), 49);
  DeleteObject(h);
}

TEST(GdiDC, PalettesAreKeptAndChangeNothingDrawn) {
  // LOGPALETTE already holds one entry, so room for two more makes three.
  alignas(LOGPALETTE) unsigned char buf[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = PALETTEENTRY{255, 0, 0, 0};
  reinterpret_cast<PALETTEENTRY*>(lp->palPalEntry)[1] = PALETTEENTRY{0, 255, 0, 0};
  reinterpret_cast<PALETTEENTRY*>(lp->palPalEntry)[2] = PALETTEENTRY{0, 0, 255, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  WORD count = 0;
  // For a palette, GetObject writes a 2-byte entry count and returns the bytes written.
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 200, 30)), 1u);
  SurfaceDC s(2, 2);
  HPALETTE old = SelectPalette(s.DC, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(s.DC), 0u);
  // The colour is not in the palette, yet it comes back exact rather than as the nearest entry.
  EXPECT_EQ(SetPixel(s.DC, 0, 0, RGB(12, 34, 56)), RGB(12, 34, 56));
  EXPECT_EQ(GetNearestColor(s.DC, RGB(12, 34, 56)), RGB(12, 34, 56));
  SelectPalette(s.DC, old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
  // The entries are unchanged, so the version alone causes the refusal.
  lp->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(lp), nullptr);
}
