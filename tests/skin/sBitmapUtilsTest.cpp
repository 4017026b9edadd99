// Bitmap and layout utilities: fills and frames, resampling against
// hand-computed weights, glyph and caption layout, channels, image-list
// glyphs and the unit's start-up.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/framework/Buttons.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using skintest::At;
using skintest::Filled32;
using skintest::MakeBitmap32;
using TPairs = std::vector<std::pair<int, int>>;

TPairs Weights(int Dst, int Src, TacResampleFilter Filter, int I) {
  TPairs out;
  const TResampleWeights all = MakeResampleWeights(Dst, Src, Filter, 1);
  for (const TResampleContributor& c : all[size_t(I)]) out.emplace_back(c.Offset, c.Weight);
  return out;
}

TEST(BitmapUtils, ResampleWeightsOfEveryFilter) {
  // Pixel 1 of 2 doubled to 4 (centre 0.5, scale 1), and pixel 0 of 4
  // halved to 2 (centre 0, scale 0.5): (source index, weight * 65536),
  // indexes before the first pixel mirrored (-1 -> 1), past the last too
  // (2 -> 1 for a source of 2). Box leaves the sample at -0.5 out.
  const struct {
    TacResampleFilter filter;
    TPairs grow, shrink;
  } cases[] = {
      {rfBox, {{0, 65536}}, {{1, 32768}, {0, 32768}}},
      {rfTriangle, {{0, 32768}, {1, 32768}}, {{1, 16384}, {0, 32768}, {1, 16384}}},
      {rfHermite, {{0, 32768}, {1, 32768}}, {{1, 16384}, {0, 32768}, {1, 16384}}},
      {rfBell, {{0, 32768}, {1, 32768}}, {{2, 4096}, {1, 16384}, {0, 24576}, {1, 16384}, {2, 4096}}},
      {rfBSpline,
       {{1, 1365}, {0, 31403}, {1, 31403}, {1, 1365}},
       {{3, 683}, {2, 5461}, {1, 15701}, {0, 21845}, {1, 15701}, {2, 5461}, {3, 683}}},
      // Its -2 mirrors to 2, past a source of 2: kept to the last pixel.
      {rfSineWindow, {{1, 1998}, {1, -9248}, {0, 40005}, {1, 40005}, {1, -9248}, {0, 1998}}, {}},
      {rfMitchell,
       {{1, -2276}, {0, 35044}, {1, 35044}, {1, -2276}},
       {{3, -1138}, {2, 1820}, {1, 17522}, {0, 29127}, {1, 17522}, {2, 1820}, {3, -1138}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.filter));
    EXPECT_EQ(Weights(4, 2, c.filter, 1), c.grow);
    if (!c.shrink.empty()) {
      EXPECT_EQ(Weights(2, 4, c.filter, 0), c.shrink);
    }
  }
  // The sine window's tails on a small source mirror past its other end:
  // they are kept inside it.
  const TResampleWeights wide = MakeResampleWeights(2, 4, rfSineWindow, 3);
  for (const TResampleContributor& c : wide[0]) {
    EXPECT_GE(c.Offset, 0);
    EXPECT_LT(c.Offset, 12);
  }
  // Offsets are Step times the index.
  EXPECT_EQ(MakeResampleWeights(4, 2, rfTriangle, 4)[1][1].Offset, 4);
}

TEST(BitmapUtils, ResampleBitmapCopiesScalesAndRefuses) {
  // A 24-bit 4 x 2 source of greys 10, 20, 30, 40 per row.
  auto src = rtl::CreateOwned<gui::TBitmap>();
  src->SetPixelFormat(gui::pf24bit);
  src->SetSize(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) std::fill_n(src->ScanLine(y) + 3 * x, 3, uint8_t(10 * (x + 1)));
  auto dst = rtl::CreateOwned<gui::TBitmap>();
  ResampleBitmap(src.get(), dst.get(), 4, 2, rfMitchell);  // the same size copies
  EXPECT_EQ(dst->PixelFormat(), gui::pf24bit);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(std::vector<uint8_t>(dst->ScanLine(y), dst->ScanLine(y) + 12),
                                        std::vector<uint8_t>(src->ScanLine(y), src->ScanLine(y) + 12));
  // Box to half the width: (10 + 20) / 2 and (20 + 30) / 2; the vertical
  // pass of the same height keeps the rows.
  ResampleBitmap(src.get(), dst.get(), 2, 2, rfBox);
  ASSERT_EQ(dst->Width(), 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(dst->ScanLine(y)[0], 15);
    EXPECT_EQ(dst->ScanLine(y)[3], 25);
  }
  // 32-bit sources keep alpha as a fourth channel; a triangle doubling.
  auto rgba = MakeBitmap32(2, 2, [](int x, int) { return x ? 0xC8000000u : 0x40000000u; });
  ResampleBitmap(rgba.get(), dst.get(), 4, 2, rfTriangle);
  EXPECT_EQ(dst->PixelFormat(), gui::pf32bit);
  EXPECT_EQ(At(dst.get(), 0, 0) >> 24, 0x40u);
  EXPECT_EQ(At(dst.get(), 1, 0) >> 24, (0x40u + 0xC8u) / 2);
  // Nothing for a new size of 0 or less; a one-pixel source is refused.
  ResampleBitmap(src.get(), dst.get(), 0, 5, rfBox);
  ResampleBitmap(src.get(), dst.get(), 5, -1, rfBox);
  EXPECT_EQ(dst->Width(), 4);
  auto thin = Filled32(1, 4, 0);
  try {
    ResampleBitmap(thin.get(), dst.get(), 3, 3, rfBox);
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Source bitmap is too small");
  }
}

TEST(BitmapUtils, GlyphAndTextLayout) {
  const win::RECT client{10, 20, 110, 50};  // 100 x 30
  const struct {
    const char* name;
    gui::TButtonLayout layout;
    gui::TAlignment alignment;
    int margin, spacing, textWidth, flags;
    win::POINT glyph;
    win::RECT text;
  } cases[] = {
      {"left, centred, spread", gui::blGlyphLeft, gui::taCenter, -1, -1, 40, 0, {25, 27}, {55, 29, 95, 41}},
      {"left, left", gui::blGlyphLeft, gui::taLeftJustify, 4, 2, 40, 0, {14, 27}, {32, 29, 72, 41}},
      {"left, left, long text", gui::blGlyphLeft, gui::taLeftJustify, 4, 2, 90, 0, {14, 27}, {32, 29, 106, 41}},
      {"right, right", gui::blGlyphRight, gui::taRightJustify, 4, 2, 40, 0, {90, 27}, {48, 29, 88, 41}},
      {"right to left", gui::blGlyphLeft, gui::taLeftJustify, 4, 2, 40, glRightToLeft, {56, 27}, {14, 29, 54, 41}},
      {"top, centred margin", gui::blGlyphTop, gui::taCenter, -1, 3, 40, 0, {52, 20}, {40, 39, 80, 51}},
      {"bottom, spread spacing", gui::blGlyphBottom, gui::taCenter, 2, -1, 40, 0, {52, 33}, {40, 21, 80, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::POINT glyph;
    win::RECT text;
    CalcGlyphTextLayout(client, {16, 16}, {c.textWidth, 12}, c.layout, c.alignment, c.margin, c.spacing, glyph, text,
                        c.flags);
    EXPECT_EQ(glyph.x, c.glyph.x);
    EXPECT_EQ(glyph.y, c.glyph.y);
    EXPECT_TRUE(win::EqualRect(&text, &c.text)) << text.left << "," << text.top << "," << text.right << "," << text.bottom;
  }
  // An empty caption: the glyph alone by the margin, no spacing.
  win::POINT glyph;
  win::RECT text;
  CalcGlyphTextLayout(client, {16, 16}, {0, 0}, gui::blGlyphLeft, gui::taLeftJustify, 4, 5, glyph, text, 0);
  EXPECT_EQ(glyph.x, 14);
  EXPECT_EQ(text.left, 30);
  EXPECT_EQ(text.right, 30);
}

TEST(BitmapUtils, FramesAndFills) {
  auto bmp = Filled32(10, 10, 0);
  win::HDC dc = bmp->Canvas()->Handle();
  win::RECT r{0, 0, 10, 10};
  int count = 2;
  DrawFrameLines(dc, r, 0x0000FF, 0x00FF00, count);
  EXPECT_EQ(count, 0);
  const win::RECT shrunk{2, 2, 8, 8};
  EXPECT_TRUE(win::EqualRect(&r, &shrunk));
  const uint32_t light = 0xFF0000, dark = 0x00FF00;
  for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {1, 1}, {5, 1}, {1, 5}})
    EXPECT_EQ(At(bmp.get(), x, y) & 0xFFFFFF, light) << x << "," << y;
  for (auto [x, y] : {std::pair{9, 0}, {9, 5}, {0, 9}, {5, 9}, {9, 9}, {8, 1}, {8, 8}, {1, 8}})
    EXPECT_EQ(At(bmp.get(), x, y) & 0xFFFFFF, dark) << x << "," << y;
  EXPECT_EQ(At(bmp.get(), 2, 2) & 0xFFFFFF, 0u);

  auto dots = Filled32(10, 7, 0);
  DrawDottedFrame(dots->Canvas(), {0, 0, 10, 7}, gui::clBlue, gui::clRed);
  const uint32_t first = 0xFF0000, second = 0x0000FF;
  for (auto [x, y] : {std::pair{0, 0}, {3, 0}, {6, 0}, {9, 0}, {3, 6}, {0, 3}, {9, 6}, {9, 3}})
    EXPECT_EQ(At(dots.get(), x, y) & 0xFFFFFF, first) << x << "," << y;
  for (auto [x, y] : {std::pair{2, 0}, {5, 0}, {8, 6}, {0, 2}, {0, 5}, {9, 2}, {9, 5}})
    EXPECT_EQ(At(dots.get(), x, y) & 0xFFFFFF, second) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 0}, {4, 0}, {0, 1}, {0, 4}, {4, 3}})
    EXPECT_EQ(At(dots.get(), x, y) & 0xFFFFFF, 0u) << x << "," << y;

  // Frame strips: top 2, left 1, bottom 1, right 3, on a DC and on a bitmap.
  for (bool onDC : {true, false}) {
    auto frame = Filled32(10, 10, 0);
    if (onDC) FillFrameOnDC(frame->Canvas()->Handle(), {0, 0, 10, 10}, 1, 2, 3, 1, gui::clRed);
    else FillBitmapFrame(frame.get(), {0, 0, 10, 10}, 1, 2, 3, 1, gui::clRed);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool in = y < 2 || x < 1 || y >= 9 || x >= 7;
        EXPECT_EQ(At(frame.get(), x, y) & 0xFFFFFF, in ? 0xFF0000u : 0u) << onDC << " " << x << "," << y;
      }
  }
  auto solid = Filled32(4, 4, 0);
  FillRectOnDC(solid->Canvas()->Handle(), {1, 1, 3, 3}, gui::clBtnFace);
  EXPECT_EQ(At(solid.get(), 1, 1) & 0xFFFFFF, skin::ExchangeRedBlue(gui::ColorToRGB(gui::clBtnFace)));
  EXPECT_EQ(At(solid.get(), 3, 3), 0u);
}

TEST(BitmapUtils, ChannelsAndAlphaFromTheCorner) {
  auto bmp = MakeBitmap32(3, 2, [](int x, int y) { return 0x11223344u + uint32_t(x + 3 * y); });
  auto mask = rtl::CreateOwned<gui::TBitmap>();
  mask->SetPixelFormat(gui::pf8bit);
  mask->SetSize(3, 2);
  CopyChannel(bmp.get(), mask.get(), 0, true);
  EXPECT_EQ(mask->ScanLine(1)[2], 0x44 + 5);
  mask->ScanLine(0)[1] = 0x99;
  CopyChannel(bmp.get(), mask.get(), 3, false);
  EXPECT_EQ(At(bmp.get(), 1, 0), 0x99223345u);

  auto keyed = MakeBitmap32(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0x00123456u : 0x00FF00FFu; });
  MakeAlphaFromCorner(keyed.get());
  EXPECT_EQ(At(keyed.get(), 1, 1), 0xFF123456u);
  EXPECT_EQ(At(keyed.get(), 0, 2), 0x00FF00FFu);
  auto alpha = Filled32(2, 2, 0x01000000);  // some alpha already: left alone
  MakeAlphaFromCorner(alpha.get());
  EXPECT_EQ(At(alpha.get(), 0, 0), 0x01000000u);
}

TEST(BitmapUtils, ImageListGlyphs) {
  // Two 4 x 2 images, each two frames of 2 x 2: red|green and blue|white,
  // fuchsia masked out in the second.
  auto strip = MakeBitmap32(8, 2, [](int x, int) {
    const uint32_t colors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF};
    return colors[x / 2];
  });
  auto list = rtl::TOwnedPtr<gui::TCustomImageList>(rtl::Create<gui::TCustomImageList>(nullptr, 4, 2));
  list->AddMasked(strip.get(), gui::clFuchsia);
  ASSERT_EQ(list->Count(), 2);

  auto canvas = Filled32(10, 4, 0x00777777);
  win::SIZE size{};
  // A frame beyond the count draws the last frame.
  DrawImageListGlyph(list.get(), canvas.get(), 3, 1, 0, 0, clNoTint, 5, 2, false, size);
  EXPECT_EQ(size.cx, 2);
  EXPECT_EQ(size.cy, 2);
  EXPECT_EQ(At(canvas.get(), 3, 1) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(At(canvas.get(), 4, 2) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(At(canvas.get(), 5, 1) & 0xFFFFFF, 0x777777u);
  EXPECT_EQ(At(canvas.get(), 2, 1) & 0xFFFFFF, 0x777777u);
  // A frame before the first draws the first, at an offset as at the origin.
  for (const int x : {0, 5}) {
    auto first = Filled32(10, 4, 0x00777777), before = Filled32(10, 4, 0x00777777);
    DrawImageListGlyph(list.get(), first.get(), x, 1, 0, 0, clNoTint, 0, 2, false, size);
    DrawImageListGlyph(list.get(), before.get(), x, 1, 0, 0, clNoTint, -1, 2, false, size);
    for (int y = 0; y < 4; ++y)
      for (int i = 0; i < 10; ++i)
        EXPECT_EQ(At(before.get(), i, y), At(first.get(), i, y)) << x << ": " << i << "," << y;
  }
  // The masked frame shows what lay under it.
  DrawImageListGlyph(list.get(), canvas.get(), 6, 1, 1, 0, clNoTint, 1, 2, false, size);
  EXPECT_EQ(At(canvas.get(), 6, 1) & 0xFFFFFF, 0x777777u);

  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  ASSERT_TRUE(GetImageListBitmap(list.get(), 1, glyph.get()));
  EXPECT_EQ(glyph->PixelFormat(), gui::pf32bit);
  EXPECT_EQ(glyph->Width(), 4);
  EXPECT_EQ(At(glyph.get(), 0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(glyph.get(), 3, 1) >> 24, 0u);  // masked
  EXPECT_FALSE(GetImageListBitmap(list.get(), 2, glyph.get()));
  EXPECT_FALSE(GetImageListBitmap(list.get(), 0, nullptr));
}

TEST(BitmapUtils, StartUpFindsTheLayeredWindowFunctionsAndTheCheckBoxSize) {
  EXPECT_TRUE(LayeredWindowsAvailable());
  EXPECT_NE(SetLayeredWindowAttributesProc, nullptr);
  win::HBITMAP boxes = win::LoadBitmapA(nullptr, win::MAKEINTRESOURCE(win::OBM_CHECKBOXES));
  win::BITMAP bm;
  ASSERT_TRUE(win::GetObject(boxes, sizeof bm, &bm));
  win::DeleteObject(boxes);
  EXPECT_EQ(CheckBoxSize.cx, bm.bmWidth / 4);
  EXPECT_EQ(CheckBoxSize.cy, bm.bmHeight / 3);
  EXPECT_GT(CheckBoxSize.cx, 0);
  EXPECT_EQ(GetScreenBpp(), 32);
  // Without user32's functions the layered windows are said to be missing.
  FinalizesBitmapUtils();
  EXPECT_FALSE(LayeredWindowsAvailable());
  InitializesBitmapUtils();
  EXPECT_TRUE(LayeredWindowsAvailable());
}

}  // namespace

namespace {

// Rectangles from callers that lie at the integer limits (a scroll offset
// added to a far origin, say): the copies, tilings and frames paint nothing
// there and compute no size that overflows; a tiling over a rectangle far
// larger than the bitmap lays the tiles that show.
TEST(BitmapUtils, RectanglesAtTheIntegerLimitsPaintNothing) {
  constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
  const win::RECT far[] = {{kMin, 0, 0, 8}, {0, kMin, 8, 0}, {0, 0, kMax, 8}, {kMin, kMin, kMax, kMax},
                           {kMax - 4, 0, kMax, 8}};
  const auto src = MakeBitmap32(4, 4, [](int X, int Y) { return 0x100u * uint32_t(X) + uint32_t(Y) + 1; });
  for (const win::RECT& r : far) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
    auto dst = Filled32(8, 8, 0x123456);
    StretchBitmapRect(dst.get(), r, src.get(), win::RECT{0, 0, 4, 4});
    StretchBitmapRect(dst.get(), win::RECT{0, 0, 8, 8}, src.get(), r);
    TileBitmapRect(dst.get(), r, src.get(), win::RECT{0, 0, 4, 4});
    TileBitmapRect(dst.get(), win::RECT{0, 0, 8, 8}, src.get(), r);
    FillBitmapFrame(dst.get(), r, 1, 1, 1, 1, 0xFF0000);
    FillBitmapFrame(dst.get(), win::RECT{0, 0, 8, 8}, kMin, kMax, kMin, kMax, 0xFF0000);
    win::RECT lines = r;
    int count = 3;
    DrawFrameLines(dst->Canvas()->Handle(), lines, 0xFF0000, 0x00FF00, count);
    EXPECT_EQ(count, 0);
    DrawDottedFrame(dst->Canvas(), r, gui::clBlue, gui::clRed);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(At(dst.get(), x, y) & 0xFFFFFF, 0x123456u) << x << "," << y;
  }
  // A dotted frame far larger than the bitmap but within reach: its dots
  // that show (one every third pixel along the left and top edges, the
  // one before in the second colour) and no walk over the rest.
  auto dots = Filled32(8, 8, 0);
  DrawDottedFrame(dots->Canvas(), win::RECT{0, 0, 1 << 28, 1 << 28}, gui::clBlue, gui::clRed);
  for (int i = 0; i < 8; ++i) {
    const uint32_t want = i % 3 == 0 ? 0xFF0000u : i % 3 == 2 ? 0x0000FFu : 0u;
    EXPECT_EQ(At(dots.get(), i, 0) & 0xFFFFFF, want) << i;
    EXPECT_EQ(At(dots.get(), 0, i) & 0xFFFFFF, want) << i;
    EXPECT_EQ(At(dots.get(), i, 4) & 0xFFFFFF, 0u) << i;
  }
  // A 2x2 tile from the source's corner laid from far above and left: the
  // bitmap shows the tiles in their places (the grid starts at D's corner).
  auto dst = Filled32(8, 8, 0);
  constexpr int kStart = -(1 << 28) - 1;  // odd: the grid is off by one
  TileBitmapRect(dst.get(), win::RECT{kStart, kStart, 1 << 28, 1 << 28}, src.get(), win::RECT{0, 0, 2, 2});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(At(dst.get(), x, y) & 0xFFFFFF, At(src.get(), (x + 1) % 2, (y + 1) % 2) & 0xFFFFFF) << x << "," << y;
}

}  // namespace

// A bitmap made at a size past what memory allows raises, and the bitmap
// goes with the error (LeakSanitizer tells).
TEST(BitmapUtils, ABitmapTooLargeToMakeRaisesAndLeavesNothing) {
  EXPECT_THROW(rtl::TOwnedPtr<gui::TBitmap>(skin::CreateBitmap32(INT_MAX, INT_MAX)), rtl::Exception);
  rtl::TOwnedPtr<gui::TBitmap> small(skin::CreateBitmap32(2, 2));
  EXPECT_EQ(small->Width(), 2);
}
namespace {

// A margin, spacing, glyph or caption size a button gives at the integer
// limits, in a client anywhere: the placement is computed without
// overflow, and places past the range stay at its end.
TEST(BitmapUtils, GlyphAndTextLayoutAtTheIntegerLimits) {
  const win::RECT clients[] = {{0, 0, 100, 30}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
  const int values[] = {-1, 7, INT_MAX, INT_MIN};
  for (const auto& c : clients)
    for (int layout = gui::blGlyphLeft; layout <= gui::blGlyphBottom; ++layout)
      for (int alignment = gui::taLeftJustify; alignment <= gui::taCenter; ++alignment)
        for (int margin : values)
          for (int spacing : values)
            for (int size : {16, INT_MAX}) {
              win::POINT glyph;
              win::RECT text;
              CalcGlyphTextLayout(c, {size, size}, {size, size}, gui::TButtonLayout(layout),
                                  gui::TAlignment(alignment), margin, spacing, glyph, text, 0);
            }
  win::POINT glyph;
  win::RECT text;
  CalcGlyphTextLayout({10, 0, 110, 30}, {16, 16}, {40, 12}, gui::blGlyphLeft, gui::taLeftJustify, INT_MAX, 0, glyph,
                      text, 0);
  EXPECT_EQ(glyph.x, INT_MAX);
  EXPECT_EQ(text.left, INT_MAX);
}

// Any number of outlines a caller asks for: those that can show are drawn
// as one outline after another would draw them, and the rectangle comes
// back shrunk by the count, kept to the integer range.
TEST(BitmapUtils, FrameLinesOfAnyCount) {
  auto drawn = Filled32(12, 12, 0), expected = Filled32(12, 12, 0);
  win::RECT r{1, 1, 11, 11};
  int count = INT_MAX;
  DrawFrameLines(drawn->Canvas()->Handle(), r, 0x0000FF, 0x00FF00, count);
  EXPECT_EQ(count, 0);
  const win::RECT shrunk{INT_MAX, INT_MAX, 11 - INT_MAX, 11 - INT_MAX};
  EXPECT_TRUE(win::EqualRect(&r, &shrunk));
  // Past outline 12 no line of an outline lies on the bitmap.
  win::HDC dc = expected->Canvas()->Handle();
  win::HPEN light = win::CreatePen(win::PS_SOLID, 1, 0x0000FF), dark = win::CreatePen(win::PS_SOLID, 1, 0x00FF00);
  const win::HGDIOBJ old = win::SelectObject(dc, light);
  for (int k = 0; k < 24; ++k) DrawFrameEdges(dc, {1 + k, 1 + k, 11 - k, 11 - k}, light, dark);
  win::SelectObject(dc, old);
  win::DeleteObject(light);
  win::DeleteObject(dark);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(At(drawn.get(), x, y), At(expected.get(), x, y)) << x << "," << y;
  // A count of none or less draws nothing and leaves both as they are.
  count = -3;
  DrawFrameLines(drawn->Canvas()->Handle(), r = {1, 1, 11, 11}, 0x0000FF, 0x00FF00, count);
  EXPECT_EQ(count, -3);
  EXPECT_EQ(r.left, 1);
}

// No bitmap where a caller gives one: nothing is done, and a bitmap like
// none is none.
TEST(BitmapUtils, NoBitmapIsLeftAlone) {
  auto bmp = Filled32(4, 4, 0x11223344);
  EXPECT_EQ(CreateBitmapLike(nullptr), nullptr);
  FillColorRect(nullptr, {0, 0, 2, 2}, gui::clRed);
  CopyChannel(bmp.get(), nullptr, 1, true);
  CopyChannel(nullptr, bmp.get(), 1, false);
  ResampleBitmap(nullptr, bmp.get(), 2, 2, rfBox);
  ResampleBitmap(bmp.get(), nullptr, 2, 2, rfBox);
  EXPECT_EQ(bmp->Width(), 4);
  EXPECT_EQ(At(bmp.get(), 0, 0), 0x11223344u);
}

}  // namespace
