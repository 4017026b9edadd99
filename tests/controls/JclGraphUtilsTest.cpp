/*
 * Compares the blending routines with plain per-channel arithmetic, then checks the gamma table,
 * the identity matrix and the choice made at start-up. BindBlendRoutines selects the arithmetic
 * that later blend calls use, so a blend test binds first, calls, and compares with the reference
 * for that binding. The binding and the gamma table are shared by the whole program, so the blend
 * fixture and the gamma test put them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "controls/JclGraphUtils.h"
#include "controls/JclGraphics.h"
#include "controls/JclSysInfo.h"

using namespace controls;

namespace {

// The two arithmetics written out one channel at a time.
uint32_t PlainReference(uint32_t x, uint32_t y, uint32_t w) {
  if (w == 0) return y;
  // Without this exit the rounding would dim a full colour: 255 at weight 255 gives (65025 + 128)
  // >> 8 = 254.
  if (w == 255) return x;
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t xc = (x >> s) & 255, yc = (y >> s) & 255;
    // Each product is rounded by itself, and the two parts cannot add up to more than 255, so no
    // channel carries into the next.
    r |= (((xc * w + 128) >> 8) + ((yc * (255 - w) + 128) >> 8)) << s;
  }
  return r;
}
uint32_t MmxReference(uint32_t x, uint32_t y, uint32_t w) {
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) {
    const uint32_t xc = (x >> s) & 255, yc = (y >> s) & 255;
    // The weights sum to 256 and are rounded once, so weight 0 returns y exactly while weight 255
    // falls short of full.
    r |= ((xc * w + yc * (256 - w) + 128) >> 8) << s;
  }
  return r;
}

class BlendRoutines : public testing::Test {
 protected:
  void TearDown() override { BindBlendRoutines(false); }
};

TEST_F(BlendRoutines, BothArithmeticsExactly) {
  BindBlendRoutines(false);
  EXPECT_EQ(CombineColors(0xFF102030, 0x00000000, 255), 0xFF102030u);
  EXPECT_EQ(CombineColors(0xFF102030, 0x12345678, 0), 0x12345678u);
  BindBlendRoutines(true);
  // 255 over 0 at weight 255 gives 254, hence FE at the top; small channels such as 0x10 round
  // back to themselves.
  EXPECT_EQ(CombineColors(0xFF102030, 0x00000000, 255), 0xFE102030u);
  EXPECT_EQ(CombineColors(0xFF102030, 0x12345678, 0), 0x12345678u);
  ASSERT_NE(AlphaWeightTable(), nullptr);
  EXPECT_EQ(AlphaWeightTable()[200][3], 200);

  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t x = rng(), y = rng(), w = rng() & 255;
    BindBlendRoutines(false);
    ASSERT_EQ(CombineColors(x, y, w), PlainReference(x, y, w));
    BindBlendRoutines(true);
    ASSERT_EQ(CombineColors(x, y, w), MmxReference(x, y, w));
    const uint32_t m = rng() & 255;
    // The mask scales the colour's own alpha: alpha 200 with mask 128 gives weight 25600 >> 8 =
    // 100.
    ASSERT_EQ(BlendColorsEx(x, y, m), MmxReference(x, y, ((x >> 24) * m) >> 8));
  }
}

// A mask large enough to make a weight past 255 gives full weight in both
// arithmetics, never one wrapped round to a weak weight.
TEST_F(BlendRoutines, AWeightPastTheRangeIsFullWeight) {
  const uint32_t f = 0xC8406080, b = 0x10203040;  // alpha 200
  for (bool mmx : {false, true}) {
    BindBlendRoutines(mmx);
    const uint32_t full = CombineColors(f, b, 255);
    // With alpha 200, mask 330 gives 66000 >> 8 = 257, which is 1 in a byte, and 0x80000000 makes
    // a 32-bit product of 0.
    for (uint32_t m : {330u, 512u, 1000u, 0x80000000u}) {
      EXPECT_EQ(BlendColorsEx(f, b, m), full) << mmx << " " << m;
      uint32_t into = b;
      BlendIntoEx(f, into, m);
      EXPECT_EQ(into, full) << mmx << " " << m;
    }
    EXPECT_EQ(CombineColors(f, b, 256), full) << mmx;
    uint32_t row = b;
    BlendRowEx(&f, &row, 1, 0x80000000u);
    EXPECT_EQ(row, full) << mmx;
  }
}

TEST_F(BlendRoutines, RowsSkipTransparentAndCopyOpaquePixels) {
  for (bool mmx : {false, true}) {
    BindBlendRoutines(mmx);
    const uint32_t src[3] = {0x00FFFFFF, 0xFF102030, 0x80FF0000};
    uint32_t dst[3] = {0x11223344, 0x55667788, 0x000000FF};
    BlendRow(src, dst, 0);
    EXPECT_EQ(dst[0], 0x11223344u);
    BlendRow(src, dst, -5);
    EXPECT_EQ(dst[1], 0x55667788u);
    BlendRow(src, dst, 3);
    EXPECT_EQ(dst[0], 0x11223344u);
    // An opaque pixel must arrive unchanged; combining it at weight 255 would turn FF into FE
    // under the second arithmetic.
    EXPECT_EQ(dst[1], 0xFF102030u);
    EXPECT_EQ(dst[2], BlendColors(0x80FF0000, 0x000000FF));
    uint32_t b = 0x000000FF;
    BlendInto(0x80FF0000, b);
    EXPECT_EQ(b, dst[2]);
  }
}

TEST(Graphics, GammaTableAndIdentityMatrix) {
  InitializeJclGraphics();
  const int index[] = {0, 1, 2, 8, 16, 32, 64, 128, 192, 254, 255};
  const int value[] = {0, 5, 9, 23, 37, 60, 97, 157, 209, 254, 255};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(GammaTable[index[i]], value[i]) << index[i];
  EXPECT_EQ(IdentityMatrix[1][1], 1.0L);
  EXPECT_EQ(IdentityMatrix[0][2], 0.0L);
  FinalizeJclGraphics();
}

// Each entry is clamped to 0..255 before it becomes a byte: a gamma below
// 0 gives values above 255 (which wrapped: 508 became 252), and one that
// is not a number gives none.
TEST(Graphics, GammaTableOfAnyGamma) {
  struct TCase {
    float Gamma;
    int At0, At1, At128, At255;
  };
  // The rows follow 255 * (i / 255) ^ gamma; entry 255 holds even for NaN because 1 to any power
  // is 1.
  for (const TCase& k : std::vector<TCase>{{0.7f, 0, 5, 157, 255},
                                           {1.0f, 0, 1, 128, 255},
                                           {0.0f, 255, 255, 255, 255},
                                           {-1.0f, 255, 255, 255, 255},
                                           {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 255}}) {
    SetGamma(k.Gamma);
    EXPECT_EQ(GammaTable[0], k.At0) << k.Gamma;
    EXPECT_EQ(GammaTable[1], k.At1) << k.Gamma;
    EXPECT_EQ(GammaTable[128], k.At128) << k.Gamma;
    EXPECT_EQ(GammaTable[255], k.At255) << k.Gamma;
  }
  SetGamma(0.7f);
}

TEST(Graphics, StartUpChoosesByTheProcessor) {
  TCpuRecord cpu;
  ReadCpuInfo(cpu);
  InitializeJclGraphUtils();
  // Bit 23 of the feature flags is MMX.
  EXPECT_EQ(UsesMmx, bool((cpu.Features >> 23) & 1));
  FinalizeJclGraphUtils();
  EXPECT_EQ(AlphaWeightTable(), nullptr);
}

}  // namespace
