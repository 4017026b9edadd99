// The 32-bit pixel accessors and the colour helpers, by formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using skintest::At;
using skintest::Filled32;
using skintest::MakeBitmap32;

// A 32-bit DIB section of 3 x 3 with the given row order; pixel (x, y) is
// 0x80000000 | y << 8 | x.
win::HBITMAP Section(bool TopDown, uint32_t*& Bits) {
  win::BITMAPINFO bi;
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = TopDown ? -3 : 3;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  win::HBITMAP dib = win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
  Bits = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) Bits[(TopDown ? y : 2 - y) * 3 + x] = 0x80000000u | uint32_t(y) << 8 | uint32_t(x);
  return dib;
}

TEST(FastPixels, BothRowOrdersGiveTheSamePixelsInColourOrder) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    uint32_t* bits = nullptr;
    win::HBITMAP dib = Section(topDown, bits);
    auto fast = rtl::CreateOwned<TacFast32>();
    ASSERT_TRUE(fast->Attach(dib));
    EXPECT_EQ(fast->RowStep(), topDown ? 12 : -12);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(fast->GetPixel(x, y), 0x80000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
    // Written in colour order, stored blue first.
    fast->SetPixel(2, 0, 0x11223344);
    EXPECT_EQ(bits[topDown ? 2 : 8], 0x11443322u);
    win::DeleteObject(dib);
  }
  // The framework's bitmap, with alpha 0x80, red 0x10, green 0x20, blue 0x30.
  auto bmp = Filled32(2, 2, 0x80102030);
  auto fast = rtl::CreateOwned<TacFast32>();
  ASSERT_TRUE(fast->Attach(bmp.get()));
  EXPECT_EQ(fast->GetPixel(1, 1), 0x80302010u);
}

#ifndef NDEBUG
// Pixel reads, writes and blends are unchecked for speed; debug builds
// stop at one outside the bitmap.
TEST(FastPixelsDeathTest, UncheckedAccessAssertsInDebugBuilds) {
  auto bmp = Filled32(3, 3, 0);
  auto fast = rtl::CreateOwned<TacFast32>();
  ASSERT_TRUE(fast->Attach(bmp.get()));
  EXPECT_DEATH(fast->GetPixel(3, 0), "");
  EXPECT_DEATH(fast->SetPixel(0, -1, 0), "");
  auto sum = rtl::CreateOwned<TacFastSum32>();
  ASSERT_TRUE(sum->Attach(bmp.get(), bmp.get()));
  sum->DstRight = 4, sum->DstBottom = 1, sum->SrcRight = 4, sum->SrcBottom = 1;
  EXPECT_DEATH(sum->BlendRect(), "");
}
#endif

TEST(FastPixels, BitmapsUnderTwoByTwoAreNotAttachedAndNotFilled) {
  for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 1}}) {
    auto bmp = Filled32(w, h, 0x12345678);
    auto fast = rtl::CreateOwned<TacFast32>();
    EXPECT_FALSE(fast->Attach(bmp.get()));
    EXPECT_EQ(fast->Width(), 0);
    FillBitmapRect(bmp.get(), {0, 0, 5, 5}, gui::clRed);
    EXPECT_EQ(At(bmp.get(), 0, 0), 0x12345678u);
  }
  auto wide = rtl::CreateOwned<gui::TBitmap>();  // not 32-bit: refused too
  wide->SetPixelFormat(gui::pf24bit);
  wide->SetSize(4, 4);
  EXPECT_FALSE(rtl::CreateOwned<TacFast32>()->Attach(wide.get()));
}

// The blend needs two rows and two columns of both bitmaps: a pair with a
// bitmap of one row or one column is refused and a blend through it leaves
// the destination as it was; any other pair blends its common area by the
// formula, worked out here byte by byte.
TEST(FastPixels, BlendsOnlyBitmapsOfTwoByTwoOrMore) {
  const struct {
    int SrcW, SrcH, DstW, DstH;
  } pairs[] = {{1, 1, 1, 1}, {1, 1, 4, 4}, {4, 4, 1, 1}, {1, 4, 4, 4}, {4, 1, 4, 4}, {4, 4, 1, 4},
               {4, 4, 4, 1}, {1, 4, 1, 4}, {4, 1, 4, 1}, {2, 2, 2, 2}, {2, 5, 5, 2}, {4, 3, 3, 4}};
  const uint8_t weight = 77;
  const auto srcPixel = [](int x, int y) { return 0x80C04010u + uint32_t(x * 0x0B + y * 0x1700); };
  const auto dstPixel = [](int x, int y) { return 0x30508070u + uint32_t(x * 0x050003 + y * 0x09000000); };
  for (const auto& c : pairs) {
    SCOPED_TRACE(testing::Message() << c.SrcW << "x" << c.SrcH << " into " << c.DstW << "x" << c.DstH);
    auto src = MakeBitmap32(c.SrcW, c.SrcH, srcPixel), dst = MakeBitmap32(c.DstW, c.DstH, dstPixel);
    const bool blends = c.SrcW >= 2 && c.SrcH >= 2 && c.DstW >= 2 && c.DstH >= 2;
    auto sum = rtl::CreateOwned<TacFastSum32>();
    EXPECT_EQ(sum->Attach(src.get(), dst.get()), blends);
    if (blends) {
      EXPECT_EQ(sum->Width(), std::min(c.SrcW, c.DstW));
      EXPECT_EQ(sum->Height(), std::min(c.SrcH, c.DstH));
    }
    EXPECT_EQ(rtl::CreateOwned<TacFast32>()->Attach(src.get()), c.SrcW >= 2 && c.SrcH >= 2);
    BlendBitmapAt(dst.get(), src.get(), weight, {0, 0, c.SrcW, c.SrcH}, {0, 0});
    for (int y = 0; y < c.DstH; ++y)
      for (int x = 0; x < c.DstW; ++x) {
        const uint32_t d = dstPixel(x, y);
        uint32_t want = d;
        if (blends && x < c.SrcW && y < c.SrcH) {
          const uint32_t s = srcPixel(x, y);
          want = 0;
          for (int b = 0; b < 32; b += 8)
            want |= ((((d >> b) & 0xFF) * weight + ((s >> b) & 0xFF) * (255 - weight) + 127) / 256) << b;
        }
        ASSERT_EQ(At(dst.get(), x, y), want) << x << "," << y;
      }
    // The source is never written.
    for (int y = 0; y < c.SrcH; ++y)
      for (int x = 0; x < c.SrcW; ++x) ASSERT_EQ(At(src.get(), x, y), srcPixel(x, y)) << x << "," << y;
  }
}

TEST(FastPixels, FillsAreOpaqueAndStayInsideTheBitmap) {
  auto bmp = Filled32(4, 3, 0);
  FillBitmapRect(bmp.get(), {1, 1, 3, 2}, gui::clRed);
  EXPECT_EQ(At(bmp.get(), 1, 1), 0xFFFF0000u);
  EXPECT_EQ(At(bmp.get(), 2, 1), 0xFFFF0000u);
  EXPECT_EQ(At(bmp.get(), 3, 1), 0u);
  EXPECT_EQ(At(bmp.get(), 1, 2), 0u);
  // A rectangle reaching outside is cut to the bitmap (the memory around
  // it is AddressSanitizer's to watch).
  FillBitmapRect(bmp.get(), {-5, -5, 50, 50}, gui::clBlue);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(bmp.get(), x, y), 0xFF0000FFu);
  // Negative sizes fill nothing.
  FillBitmapRect(bmp.get(), {3, 2, 1, 0}, gui::clRed);
  EXPECT_EQ(At(bmp.get(), 2, 1), 0xFF0000FFu);

  auto keyed = MakeBitmap32(3, 2, [](int x, int) { return x == 1 ? clKeyPixel : 0x11223344u; });
  SetRectAlpha(keyed.get(), {-1, 0, 9, 9}, 0x80, true);
  EXPECT_EQ(At(keyed.get(), 0, 0), 0x80223344u);
  EXPECT_EQ(At(keyed.get(), 1, 1), clKeyPixel);
  SetRectAlpha(keyed.get(), {1, 0, 2, 1}, 0x80, false);
  EXPECT_EQ(At(keyed.get(), 1, 0), 0x80FF00FFu);
  EXPECT_EQ(At(keyed.get(), 1, 1), clKeyPixel);
}

TEST(FastPixels, BlendRectDividesBy256AtEveryWeight) {
  const uint8_t src = 0xC8, dst = 0x32;  // every byte of the pixels
  for (int weight : {0, 1, 128, 255}) {
    SCOPED_TRACE(weight);
    auto s = Filled32(4, 4, src * 0x01010101u);
    auto d = Filled32(4, 4, dst * 0x01010101u);
    auto sum = rtl::CreateOwned<TacFastSum32>();
    ASSERT_TRUE(sum->Attach(s.get(), d.get()));
    sum->DstWeight = uint8_t(weight);
    sum->DstLeft = 1, sum->DstTop = 2, sum->DstRight = 3, sum->DstBottom = 4;
    sum->SrcLeft = 0, sum->SrcTop = 0, sum->SrcRight = 2, sum->SrcBottom = 2;
    sum->BlendRect();
    const uint32_t b = (dst * weight + src * (255 - weight) + 127) / 256;
    EXPECT_EQ(At(d.get(), 1, 2), b * 0x01010101u);
    EXPECT_EQ(At(d.get(), 2, 3), b * 0x01010101u);
    EXPECT_EQ(At(d.get(), 0, 2), dst * 0x01010101u);
    EXPECT_EQ(At(d.get(), 1, 1), dst * 0x01010101u);
  }
  // 255 never comes out: 255 over 255 is 254.
  auto s = Filled32(2, 2, 0xFFFFFFFF), d = Filled32(2, 2, 0xFFFFFFFF);
  auto sum = rtl::CreateOwned<TacFastSum32>();
  ASSERT_TRUE(sum->Attach(s.get(), d.get()));
  sum->DstRight = sum->SrcRight = 2, sum->DstBottom = sum->SrcBottom = 2;
  sum->BlendRect();
  EXPECT_EQ(At(d.get(), 0, 0), 0xFEFEFEFEu);
}

TEST(FastPixels, ColourHelpers) {
  EXPECT_EQ(ExchangeRedBlue(0x11223344), 0x11443322u);
  EXPECT_EQ(ExchangeRedBlueFast(0x11223344), 0x11443322u);
  EXPECT_EQ(ExchangeRedBlue(gui::clFuchsia), uint32_t(gui::clFuchsia));
  // Halves to even.
  EXPECT_EQ(MixColors(0x000001, 0x000002, 0.5), 0x000002u);
  EXPECT_EQ(MixColors(0x000002, 0x000003, 0.5), 0x000002u);
  EXPECT_EQ(MixColors(0xAA0000FF, 0x0000FF00, 0.25), 0xAA00BF40u);  // top byte from the first
  EXPECT_EQ(MixColors(0x102030, 0x405060, 1), 0x102030u);
}

TEST(FastPixels, SaturationByFormulaAndMinus100GivesGrey) {
  for (uint32_t color : {0x00204080u, 0x7FFF0000u, 0x00123456u, 0x00808080u}) {
    for (int amount : {-100, -40, 0, 35, 100}) {
      SCOPED_TRACE(std::to_string(color) + " by " + std::to_string(amount));
      const uint32_t got = ChangeColorSaturation(amount, color);
      const double avg = ((color & 0xFF) + ((color >> 8) & 0xFF) + ((color >> 16) & 0xFF)) / 3.0;
      for (int c = 0; c < 3; ++c) {
        const double x = (color >> (8 * c)) & 0xFF;
        const double want = std::min(255.0, std::max(0.0, std::nearbyint(x - (avg - x) * amount / 100)));
        EXPECT_EQ((got >> (8 * c)) & 0xFF, uint32_t(want));
      }
      EXPECT_EQ(got >> 24, color >> 24);
      EXPECT_EQ(ApplySaturation(color, amount), got);
    }
    const uint32_t grey = ChangeColorSaturation(-100, color);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
  }
}

TEST(FastPixels, HueRotation) {
  struct Case {
    int degrees;
    uint32_t in, out;
  } cases[] = {
      {120, 0x00FF0000, 0x0000FF00},  // red to green
      {240, 0x00FF0000, 0x000000FF},  // red to blue
      {60, 0x00FF0000, 0x00FFFF00},   // red to yellow
      {-120, 0x00FF0000, 0x000000FF}, // a negative total wraps to 240
      {-480, 0x00FF0000, 0x000000FF}, // and so does one below -360
      {180, 0x80FF8000, 0x800080FF},  // orange to azure, alpha kept
      {360, 0x00336699, 0x00336699},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(RotatePixelHue(c.degrees, c.in), c.out);
  }
  for (int degrees : {-90, 0, 45, 300}) {
    EXPECT_EQ(RotatePixelHue(degrees, 0x00777777), 0x00777777u);  // grey stays
    EXPECT_EQ(RotatePixelHue(degrees, 0), 0u);
  }
  // The colour form exchanges red and blue around the rotation.
  EXPECT_EQ(ChangeColorHue(120, gui::clRed), uint32_t(gui::clLime));
  EXPECT_EQ(ChangeColorHue(0, 0x123456), 0x123456u);
}

// The offset is a published property: any value turns the hue by its
// remainder modulo 360, the extremes of the type included.
TEST(FastPixels, HueRotationByAnyOffsetIsTheRotationByItsRemainder) {
  const int offsets[] = {0, 360, -360, 720 + 30, -720 - 30, 359, -1, INT32_MAX, INT32_MAX - 1, INT32_MIN,
                        INT32_MIN + 1};
  const uint32_t pixels[] = {0x00FF0000, 0x80336699, 0x00FF8000, 0xFF10E0A0};
  for (int offset : offsets) {
    SCOPED_TRACE(offset);
    const int remainder = int(((int64_t(offset) % 360) + 360) % 360);
    for (uint32_t pixel : pixels) {
      SCOPED_TRACE(pixel);
      EXPECT_EQ(RotatePixelHue(offset, pixel), RotatePixelHue(remainder, pixel));
      EXPECT_EQ(ChangeColorHue(offset, pixel), ChangeColorHue(remainder, pixel));
    }
  }
}

}  // namespace
