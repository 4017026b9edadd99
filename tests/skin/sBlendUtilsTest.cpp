// Blends and bitmap effects, checked against their formulas.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinCommands.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using skintest::At;
using skintest::Channel;
using skintest::Filled32;
using skintest::MakeBitmap32;

uint32_t Grey(uint32_t V) { return V * 0x010101u; }

TEST(Blend, BlendBitmapAtWeighsTheDestinationAndClips) {
  // weight, source byte, destination byte -> result
  const struct {
    int weight, s, d, want;
  } cases[] = {{255, 255, 255, 254}, {255, 0, 0, 0}, {0, 255, 0, 254}, {128, 100, 200, (200 * 128 + 100 * 127 + 127) / 256}};
  for (const auto& c : cases) {
    auto dst = Filled32(3, 3, uint32_t(c.d) * 0x01010101u), src = Filled32(3, 3, uint32_t(c.s) * 0x01010101u);
    BlendBitmapAt(dst.get(), src.get(), uint8_t(c.weight), {0, 0, 3, 3}, {0, 0});
    EXPECT_EQ(At(dst.get(), 1, 1), uint32_t(c.want) * 0x01010101u) << c.weight;
  }
  // A source rectangle from row 5 reads from row 5 on; a negative point
  // moves the rectangle on; the part past the destination is cut.
  auto src = MakeBitmap32(4, 8, [](int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); });
  auto dst = Filled32(4, 4, 0);
  BlendBitmapAt(dst.get(), src.get(), 0, {0, 5, 4, 8}, {-1, 2});
  EXPECT_EQ(At(dst.get(), 0, 2), 0xFE000501u);  // source (1, 5), each byte s * 255 div 256 rounded
  EXPECT_EQ(Channel(At(dst.get(), 0, 3), 1), (6 * 255 + 127) / 256);
  EXPECT_EQ(Channel(At(dst.get(), 2, 2), 0), (3 * 255 + 127) / 256);
  EXPECT_EQ(At(dst.get(), 3, 2), 0u);  // the source's column 4 does not exist
  EXPECT_EQ(At(dst.get(), 0, 1), 0u);
}

TEST(Blend, KeyedRectangleSkipsTheKeyAndLandsPartlyOutside) {
  // Olive is stored as the pixel 0x00808000.
  auto src = MakeBitmap32(3, 2, [](int x, int) { return x == 1 ? 0x00808000u : 0xFFC86432u; });
  auto dst = Filled32(4, 3, 0xFF102030);
  BlendRectKeyed(dst.get(), -1, 1, src.get(), {0, 0, 2, 1}, 0.25, gui::clOlive);
  // Source column 0 lands at x = -1 and is skipped, column 1 is the key.
  EXPECT_EQ(At(dst.get(), 0, 1), 0xFF102030u);
  const auto mix = [](int s, int d) { return uint32_t(std::nearbyint(s - (s - d) * 0.25)); };
  EXPECT_EQ(At(dst.get(), 1, 1), 0xFF000000u | mix(0xC8, 0x10) << 16 | mix(0x64, 0x20) << 8 | mix(0x32, 0x30));
  EXPECT_EQ(At(dst.get(), 1, 2), At(dst.get(), 1, 1));
  EXPECT_EQ(At(dst.get(), 2, 1), 0xFF102030u);
  EXPECT_EQ(At(dst.get(), 1, 0), 0xFF102030u);
}

TEST(Blend, ColourTintGreyHueAndSaturation) {
  auto bmp = MakeBitmap32(3, 3, [](int x, int y) { return x == 2 && y == 2 ? clKeyPixel : 0x7F0A141Fu; });
  BlendRectToColor(bmp.get(), {-1, -1, 2, 2}, 30, 0x0000FF);  // red
  const auto to = [](int x, int c) { return uint32_t(std::nearbyint(0.3 * x + 0.7 * c)); };
  EXPECT_EQ(At(bmp.get(), 1, 1), 0x7F000000u | to(0x0A, 255) << 16 | to(0x14, 0) << 8 | to(0x1F, 0));
  EXPECT_EQ(At(bmp.get(), 2, 1), 0x7F0A141Fu);  // right of the rectangle
  BlendRectToColor(bmp.get(), {0, 0, 3, 3}, 100, 0x0000FF);
  EXPECT_EQ(At(bmp.get(), 2, 0), 0x7F0A141Fu);
  BlendRectToColor(bmp.get(), {2, 0, 3, 1}, 0, 0x123456);
  EXPECT_EQ(At(bmp.get(), 2, 0), 0x7F563412u);

  auto tinted = MakeBitmap32(2, 2, [](int x, int) { return x ? clKeyPixel : 0x00646464u; });
  TintBitmap(tinted.get(), 0x00C80000, 0.5);  // blue 200
  EXPECT_EQ(At(tinted.get(), 0, 0), 0x00323296u);
  EXPECT_EQ(At(tinted.get(), 1, 0), clKeyPixel);

  auto grey = Filled32(2, 2, 0x440A141F);  // red 10, green 20, blue 31
  GrayscaleBitmap(grey.get());
  EXPECT_EQ(At(grey.get(), 0, 0), 0x44141414u);

  auto hues = MakeBitmap32(3, 2, [](int x, int) { return x == 0 ? 0x00FF0000u : x == 1 ? 0x00808080u : clKeyPixel; });
  ChangeBitmapHue(hues.get(), 120);
  EXPECT_EQ(At(hues.get(), 0, 0), 0x0000FF00u);
  EXPECT_EQ(At(hues.get(), 1, 0), 0x00808080u);
  EXPECT_EQ(At(hues.get(), 2, 0), clKeyPixel);
  ChangeBitmapSaturation(hues.get(), -100);
  EXPECT_EQ(At(hues.get(), 0, 0), Grey(0x55));
  ChangeBitmapHue(nullptr, 10);  // nothing to do
}

TEST(Blend, PictureByItsAlphaWithTintAndTransparency) {
  // Alpha 0 leaves the destination, 255 gives (d + s * 255) div 256.
  auto src = MakeBitmap32(3, 1, [](int x, int) { return x == 0 ? 0x00FFFFFFu : x == 1 ? 0xFFC86432u : 0x80C86432u; });
  auto dst = Filled32(3, 1, 0x40102030);
  const TParentBgInfo none;
  BlendPicture({0, 0, 3, 1}, {0, 0, 3, 1}, dst.get(), src.get(), none, false, clNoTint, 0, false);
  EXPECT_EQ(At(dst.get(), 0, 0), 0x40102030u);
  EXPECT_EQ(At(dst.get(), 1, 0), 0x40000000u | (0x10 + 0xC8 * 255) / 256 << 16 | (0x20 + 0x64 * 255) / 256 << 8 |
                                     (0x30 + 0x32 * 255) / 256);
  const auto toward = [](int d, int s, int w) { return uint32_t((d * (256 - w) + s * w) / 256); };
  EXPECT_EQ(Channel(At(dst.get(), 2, 0), 2), toward(0x10, 0xC8, 0x80));
  EXPECT_EQ(Channel(At(dst.get(), 2, 0), 3), 0x40u);  // an empty record keeps the alpha

  // Transparency 40: weight (100 - 40) * a div 100; a tint blends toward
  // the source's grey times the tint's channel.
  auto d2 = Filled32(1, 1, 0x00000000);
  auto s2 = Filled32(1, 1, 0xC8306090);  // grey (0x30 + 0x60 + 0x90) / 3 = 0x60
  BlendPicture({0, 0, 1, 1}, {0, 0, 1, 1}, d2.get(), s2.get(), none, false, 0x0080FF, 40, false);
  const int w = 60 * 0xC8 / 100;
  EXPECT_EQ(At(d2.get(), 0, 0), toward(0, int(std::nearbyint(0x60 * 255 / 255.0)), w) << 16 |
                                    toward(0, int(std::nearbyint(0x60 * 0x80 / 255.0)), w) << 8 | toward(0, 0, w));

  // With a ready record the key takes the parent's pixel (Fill) and the
  // alpha grows to the larger one.
  auto parent = MakeBitmap32(6, 6, [](int x, int y) { return 0x00000000u | uint32_t(x) << 8 | uint32_t(y); });
  TParentBgInfo ready;
  ready.Bmp = parent.get(), ready.X = 2, ready.Y = 3, ready.Ready = true;
  auto s3 = MakeBitmap32(2, 1, [](int x, int) { return x ? clKeyPixel : 0xF0FFFFFFu; });
  auto d3 = Filled32(2, 1, 0x10000000);
  BlendPicture({0, 0, 2, 1}, {0, 0, 2, 1}, d3.get(), s3.get(), ready, true, clNoTint, 0, false);
  EXPECT_EQ(At(d3.get(), 0, 0) >> 24, 0xF0u);
  EXPECT_EQ(At(d3.get(), 1, 0), 0xFF000303u);  // parent pixel (3, 3), opaque
}

TEST(Blend, ReflectionOfAFortyRowPictureCoversTwentyRowsFadingBy12) {
  auto src = Filled32(2, 40, 0xFFFFFFFF);
  auto dst = Filled32(2, 100, 0xFF000000);
  BlendPicture({0, 0, 2, 40}, {0, 0, 2, 40}, dst.get(), src.get(), TParentBgInfo{}, false, clNoTint, 0, true);
  unsigned fade = 255;
  for (int k = 1; k <= 20; ++k, fade -= 12) {
    const unsigned w = fade * (255 / 3) / 255;
    EXPECT_EQ(At(dst.get(), 1, 40 + k), 0xFF000000u | Grey(255 * w / 256)) << k;
  }
  EXPECT_EQ(At(dst.get(), 1, 40), 0xFF000000u);  // the row right below is not reached
  EXPECT_EQ(At(dst.get(), 1, 61), 0xFF000000u);
  // Room for fewer rows below: the reflection stops at the bitmap's end.
  auto small = Filled32(2, 45, 0xFF000000);
  BlendPicture({0, 0, 2, 40}, {0, 0, 2, 40}, small.get(), src.get(), TParentBgInfo{}, false, clNoTint, 0, true);
  EXPECT_NE(At(small.get(), 0, 44), 0xFF000000u);
}

// A picture cut by the destination's top or left reflects as it would
// uncut: the same rows, the same fading, shifted with the picture.
TEST(Blend, AReflectionDrawnAtAnOffsetIsTheSameShifted) {
  auto src = MakeBitmap32(3, 10, [](int x, int y) { return 0xC0000000u | uint32_t(20 * y) << 8 | uint32_t(x * 70); });
  for (const auto& [dx, dy] : {std::pair{0, -4}, std::pair{-1, 0}, std::pair{-2, -9}}) {
    auto cut = Filled32(3 + dx, 40 + dy, 0xFF102030);
    BlendPicture({dx, dy, dx + 3, dy + 10}, {0, 0, 3, 10}, cut.get(), src.get(), TParentBgInfo{}, false, 0x0080FF, 0,
                 true);
    auto tinted = Filled32(3, 40, 0xFF102030);
    BlendPicture({0, 0, 3, 10}, {0, 0, 3, 10}, tinted.get(), src.get(), TParentBgInfo{}, false, 0x0080FF, 0, true);
    for (int y = 0; y < cut->Height(); ++y)
      for (int x = 0; x < cut->Width(); ++x)
        ASSERT_EQ(At(cut.get(), x, y), At(tinted.get(), x - dx, y - dy)) << dx << "," << dy << " at " << x << "," << y;
    EXPECT_NE(At(tinted.get(), 1, 11), 0xFF102030u);  // the reflection's first row
  }
}

// Places and rectangles at the ends of the integer range lie outside: they
// do not wrap around into the bitmaps. Bitmaps of no width or no height
// have nothing to blend.
TEST(Blend, FarRectanglesAndEmptyBitmapsLeaveTheBitmapsAlone) {
  const int big = INT_MAX, small = INT_MIN;
  const win::RECT rects[] = {{small, small, big, big}, {big - 1, 0, big, 2}, {small, 0, small + 2, 2}, {0, 0, big, big}};
  const win::POINT points[] = {{small, small}, {big, big}, {small, 0}, {0, big}, {0, 0}};
  for (const auto& r : rects)
    for (const auto& p : points) {
      auto dst = Filled32(4, 4, 0x80102030), src = Filled32(3, 5, 0xFF00FF00);
      TParentBgInfo ready;
      ready.Bmp = src.get(), ready.X = p.x, ready.Y = p.y, ready.Ready = true;
      BlendBitmapAt(dst.get(), src.get(), 100, r, p);
      BlendRectKeyed(dst.get(), p.x, p.y, src.get(), r, 0.4, 0xFF00FF);
      BlendRectBySourceAlpha(r, {0, 0, 3, 5}, dst.get(), src.get(), ready, true);
      BlendPicture(r, {0, 0, 3, 5}, dst.get(), src.get(), ready, true, clNoTint, 0, true);
      const win::RECT mirrored{r.right, r.bottom, r.left, r.top};  // inverted: no size
      PaintSoftRoundShadow(dst.get(), mirrored, 0, 0, 4, 4);
      // A far rectangle at the origin lies outside (a far point may carry a
      // far rectangle back in: the two cancel).
      if (p.x != 0 || p.y != 0 || r.left == 0) continue;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(At(dst.get(), x, y), 0x80102030u) << r.left << "," << p.x;
    }
  auto none = rtl::CreateOwned<gui::TBitmap>();
  none->SetPixelFormat(gui::pf32bit);
  none->SetSize(0, 3);
  auto dst = Filled32(2, 3, 0x80102030);
  BlendRectKeyed(dst.get(), 0, 0, none.get(), {0, 0, 1, 1}, 0.4, 0xFF00FF);
  BlendRectToColor(none.get(), {0, 0, 2, 2}, 50, 0);
  TintBitmap(none.get(), 0, 0.5);
  GrayscaleBitmap(none.get());
  BlendBitmaps(none.get(), none.get(), none.get(), nullptr, 10);
  ApplyMaskColor(none.get(), none.get(), 0);
  EXPECT_EQ(At(dst.get(), 0, 0), 0x80102030u);
}

// A transparency beyond 0..100 shades as 0 or 100 does; a sigma too small
// to square blurs nothing.
TEST(Blend, ShadowAndBlurTakeValuesOutsideTheirRange) {
  auto over = Filled32(12, 12, 0x00FFFFFF), full = Filled32(12, 12, 0x00FFFFFF);
  PaintSoftRoundShadow(over.get(), {0, 0, 12, 12}, 150, 0x0000FF, 3, 3);
  PaintSoftRoundShadow(full.get(), {0, 0, 12, 12}, 100, 0x0000FF, 3, 3);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(At(over.get(), x, y), At(full.get(), x, y)) << x << "," << y;
  for (const double sigma : {1e-200, 5e-324}) {
    auto bmp = rtl::CreateOwned<gui::TBitmap>();
    bmp->SetPixelFormat(gui::pf8bit);
    bmp->SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) bmp->ScanLine(y)[x] = uint8_t(x * 60);
    GaussianBlurMask(bmp.get(), sigma);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bmp->ScanLine(1)[x], x * 60) << sigma;
  }
}

// A factor that is no number gives 0 and an infinite one the ends of a
// byte: keyed, the source's bytes move past the destination's; tinted,
// every byte meets infinity times 0 or infinity less infinity, no number.
// As a blur's sigma they blur nothing or evenly.
TEST(Blend, FactorsThatAreNoNumberOrInfiniteGiveBytes) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    double factor;
    uint32_t keyed;  // 0xC86432 over 0x102030
  } cases[] = {{nan, 0xFF000000u}, {inf, 0xFF000000u}, {-inf, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    auto bmp = Filled32(2, 2, 0xFF102030);
    TintBitmap(bmp.get(), 0xFF0000, c.factor);
    EXPECT_EQ(At(bmp.get(), 1, 1), 0xFF000000u) << c.factor;
    auto dst = Filled32(2, 2, 0xFF102030), src = Filled32(2, 2, 0xFFC86432);
    BlendRectKeyed(dst.get(), 0, 0, src.get(), {0, 0, 1, 1}, c.factor, gui::clOlive);
    EXPECT_EQ(At(dst.get(), 1, 1), c.keyed) << c.factor;
    auto mask = rtl::CreateOwned<gui::TBitmap>();
    mask->SetPixelFormat(gui::pf8bit);
    mask->SetSize(4, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) mask->ScanLine(y)[x] = uint8_t(x * 80);
    GaussianBlurMask(mask.get(), c.factor);
    for (int x = 0; x < 4; ++x) EXPECT_LE(mask->ScanLine(1)[x], 240) << c.factor;
  }
}

TEST(Blend, BySourceAlpha) {
  auto src = MakeBitmap32(3, 1, [](int x, int) { return x == 0 ? 0x80FF0000u : x == 1 ? clKeyPixel : 0u; });
  auto dst = Filled32(3, 1, 0x40000000);
  BlendRectBySourceAlpha({0, 0, 3, 1}, {0, 0, 3, 1}, dst.get(), src.get(), TParentBgInfo{}, false);
  EXPECT_EQ(At(dst.get(), 0, 0), uint32_t(0x40 + 0x80 * (255 - 0x40) / 255) << 24 | (255u * 0x80 / 256) << 16);
  EXPECT_EQ(At(dst.get(), 1, 0), 0x40000000u);  // without a ready record the key blends, by its alpha 0
  EXPECT_EQ(At(dst.get(), 2, 0), 0x40000000u);
  // Ready record: the key fills from the parent, or is left.
  auto parent = Filled32(4, 4, 0x00ABCDEF);
  TParentBgInfo ready;
  ready.Bmp = parent.get(), ready.X = 0, ready.Y = 0, ready.Ready = true;
  auto d2 = Filled32(3, 1, 0x40000000);
  BlendRectBySourceAlpha({0, 0, 3, 1}, {0, 0, 3, 1}, d2.get(), src.get(), ready, true);
  EXPECT_EQ(At(d2.get(), 1, 0), 0xFFABCDEFu);
  auto d3 = Filled32(3, 1, 0x40000000);
  BlendRectBySourceAlpha({0, 0, 3, 1}, {0, 0, 3, 1}, d3.get(), src.get(), ready, false);
  EXPECT_EQ(At(d3.get(), 1, 0), 0x40000000u);
  // A negative start moves both rectangles on: destination 0 takes source 1.
  auto src4 = MakeBitmap32(3, 1, [](int x, int) { return x == 1 ? 0xFF00FF00u : 0xFF0000FFu; });
  auto d4 = Filled32(3, 1, 0x40000000);
  BlendRectBySourceAlpha({-1, 0, 2, 1}, {0, 0, 3, 1}, d4.get(), src4.get(), TParentBgInfo{}, false);
  EXPECT_EQ(At(d4.get(), 0, 0), 0xFF00FE00u);
  EXPECT_EQ(At(d4.get(), 1, 0), 0xFF0000FEu);
  EXPECT_EQ(At(d4.get(), 2, 0), 0x40000000u);
}

TEST(Blend, BitmapsAndMasks) {
  auto a = Filled32(2, 2, 0x00C86432), b = Filled32(2, 2, 0x00326496), d = Filled32(2, 2, 0x77000000);
  BlendBitmaps(d.get(), a.get(), b.get(), nullptr, 64);
  const auto mix = [](unsigned x, unsigned y, unsigned w) { return (x * w + y * (256 - w)) >> 8; };
  EXPECT_EQ(At(d.get(), 1, 1), 0x77000000u | mix(0xC8, 0x32, 64) << 16 | mix(0x64, 0x64, 64) << 8 | mix(0x32, 0x96, 64));
  auto mask = Filled32(2, 2, 0x0000FF80);
  BlendBitmaps(d.get(), a.get(), b.get(), mask.get(), 0);
  EXPECT_EQ(At(d.get(), 0, 0), 0x77000000u | mix(0xC8, 0x32, 0) << 16 | mix(0x64, 0x64, 255) << 8 | mix(0x32, 0x96, 128));
  auto other = Filled32(3, 2, 0);
  BlendBitmaps(d.get(), a.get(), other.get(), nullptr, 0);  // sizes differ: nothing
  EXPECT_EQ(At(d.get(), 0, 0) >> 24, 0x77u);

  auto pic = Filled32(2, 1, 0x33C86432);
  auto m = MakeBitmap32(2, 1, [](int x, int) { return x ? 0x00FFFFFFu : 0u; });
  ApplyMaskColor(pic.get(), m.get(), 0x0000FF);
  EXPECT_EQ(At(pic.get(), 0, 0), 0x33FF0000u);  // black: the colour
  const auto keep = [](unsigned x, unsigned c) { return (x * 255 + c * 1) >> 8; };  // white mask
  EXPECT_EQ(At(pic.get(), 1, 0), 0x33000000u | keep(0xC8, 0xFF) << 16 | keep(0x64, 0) << 8 | keep(0x32, 0));
}

TEST(Blend, SoftShadowFullInTheMiddleAndNoneAtTransparency100) {
  auto bmp = Filled32(20, 20, 0x00FFFFFF);
  PaintSoftRoundShadow(bmp.get(), {0, 0, 20, 20}, 0, 0x000000, 4, 4);
  EXPECT_EQ(At(bmp.get(), 10, 10) & 0xFFFFFF, 0u);         // full colour
  EXPECT_EQ(At(bmp.get(), 0, 0) & 0xFFFFFF, 0xFEFEFEu);     // corner kept (white mask, div 256)
  // Rings of grey 255, 204, 153 and 102 (255 / 5 steps), white times the
  // ring's grey div 256 over black; ring 4 lies under the inner area.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(At(bmp.get(), t, 10) & 0xFF, 255u * (255 - 51 * t) / 256) << t;
  EXPECT_EQ(At(bmp.get(), 4, 10) & 0xFF, 0u);
  EXPECT_EQ(At(bmp.get(), 19, 10) & 0xFF, 254u);  // outside the rings (no pen: one pixel smaller)
  EXPECT_EQ(At(bmp.get(), 10, 10), At(bmp.get(), 9, 9));
  auto none = Filled32(20, 20, 0x00FFFFFF);
  PaintSoftRoundShadow(none.get(), {0, 0, 20, 20}, 100, 0x000000, 4, 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(none.get(), x, y) & 0xFFFFFF, 0xFEFEFEu) << x << "," << y;
  // Steps and corners below none (or far beyond the rectangle) are none
  // (or as many as fit): the rings stay within it.
  const auto shade = [](int Steps) {
    auto bmp = Filled32(20, 20, 0x00FFFFFF);
    PaintSoftRoundShadow(bmp.get(), {0, 0, 20, 20}, 0, 0x000000, Steps, Steps);
    return bmp;
  };
  const auto same = [](gui::TBitmap* A, gui::TBitmap* B) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (At(A, x, y) != At(B, x, y)) return false;
    return true;
  };
  EXPECT_TRUE(same(shade(INT_MIN).get(), shade(0).get()));
  EXPECT_TRUE(same(shade(INT_MAX).get(), shade(10).get()));
}

TEST(Blend, GaussianBlurKeepsWhiteAndSpreadsADarkPixelEvenly) {
  const auto mask = [](uint8_t fill) {
    auto bmp = rtl::CreateOwned<gui::TBitmap>();
    bmp->SetPixelFormat(gui::pf8bit);
    bmp->SetSize(21, 21);
    for (int y = 0; y < 21; ++y) std::fill_n(bmp->ScanLine(y), 21, fill);
    return bmp;
  };
  auto white = mask(255);
  GaussianBlurMask(white.get(), 2.5);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) ASSERT_EQ(white->ScanLine(y)[x], 255) << x << "," << y;
  auto dot = mask(255);
  dot->ScanLine(10)[10] = 0;
  GaussianBlurMask(dot.get(), 1.5);
  const auto at = [&](int x, int y) { return dot->ScanLine(y)[x]; };
  EXPECT_LT(at(10, 10), at(11, 10));
  EXPECT_LT(at(11, 10), at(12, 10));
  for (int d = 1; d <= 5; ++d) {
    // The same in every direction, rows and columns alike.
    EXPECT_EQ(at(10 - d, 10), at(10 + d, 10)) << d;
    EXPECT_EQ(at(10, 10 - d), at(10, 10 + d)) << d;
    EXPECT_EQ(at(10 + d, 10), at(10, 10 + d)) << d;
    EXPECT_EQ(at(10 + d, 10 + d), at(10 - d, 10 - d)) << d;
  }
  EXPECT_EQ(at(0, 0), 255);
  // Not an 8-bit bitmap: nothing happens.
  auto wide = Filled32(4, 4, 0x00000000);
  GaussianBlurMask(wide.get(), 2);
  EXPECT_EQ(At(wide.get(), 0, 0), 0u);
}

}  // namespace
