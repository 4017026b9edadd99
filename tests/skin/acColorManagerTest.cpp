// The colour manager: a table of conversions between schemes, depths and
// byte orders with pixel masks; gamma, palettes, pixel formats and the
// error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/acColorManager.h"
#include "support/ExternalTool.h"

namespace {

using namespace skin;
using TBytes = std::vector<uint8_t>;

// One end of a conversion. The bits are per sample and the samples per pixel, so 24-bit RGB is
// {csRGB, 8, 3}. Grey and indexed rows use one sample, and so does the table's grey row with
// alpha.
struct Side {
  TColorScheme scheme;
  uint8_t bits, samples;
};

// One row conversion with its expected result. The tables below fill it by position, so a field
// added or moved here shifts the values of every table row.
struct Case {
  const char* name;
  Side source, target;
  // Options of the source side alone. Convert leaves the target's options as the manager has them,
  // so a test that wants gamma sets it on the manager itself.
  TConvertOptions sourceOptions;
  bool separated;  // the source bytes are dealt to one array per sample
  TBytes in;
  // Counts positions in the target row, skipped ones included, not source pixels. With mask 0x88
  // and a count of 16, four source bytes are read and land at positions 0, 4, 8 and 12.
  uint32_t count;
  // The highest bit stands for the first of eight pixels, and the pattern repeats after eight:
  // 0x88 is 10001000 in binary and picks positions 0 and 4.
  uint8_t mask;
  // The content of before also sets the buffer's size, so it has to be as long as the row the
  // conversion writes. Bytes given there and found again in after prove that the conversion left
  // them alone.
  TBytes before, after;  // the target buffer
};

// Sets both sides of the manager from the case, converts a copy of the before bytes and returns
// them. Gamma table and target options are not touched, which lets the gamma test prepare them
// first and then call this.
TBytes Convert(TColorManager& m, const Case& c) {
  m.SetSourceScheme(c.source.scheme);
  m.SetSourceSampleBits(c.source.bits);
  m.SetSourceSamples(c.source.samples);
  m.SetTargetScheme(c.target.scheme);
  m.SetTargetSampleBits(c.target.bits);
  m.SetTargetSamples(c.target.samples);
  m.SetSourceOptions(c.sourceOptions);
  TBytes target = c.before;
  // Interleaved data goes through the overload that takes one pointer, separated data through the
  // one that takes a list of pointers.
  if (!c.separated) {
    m.ConvertScanline(c.in.data(), target.data(), c.count, c.mask);
    return target;
  }
  std::vector<TBytes> arrays(c.source.samples);
  // Deals the bytes out in turn: {1, 2, 3, 4, 5, 6} with three samples becomes {1, 4}, {2, 5} and
  // {3, 6}. This holds for 8-bit samples; a 16-bit sample would have its two bytes split over
  // different arrays.
  for (size_t i = 0; i < c.in.size(); ++i) arrays[i % c.source.samples].push_back(c.in[i]);
  std::vector<const void*> pointers;
  // The addresses are taken after the dealing is finished, because push_back may move an array's
  // storage and leave an earlier pointer dangling.
  for (const TBytes& a : arrays) pointers.push_back(a.data());
  m.ConvertScanline(pointers, target.data(), c.count, c.mask);
  return target;
}

// Expected bytes are worked out by hand. Between depths a value scales by the ratio of the highest
// levels: 0x1B holds the 2-bit levels 0, 1, 2, 3, which become 0, 5, 10, 15 in 4 bits, so 0x05,
// 0xAF. With a mask the source advances for written pixels alone: in the 0xAA row the first four
// source bits, all 1, go to positions 0, 2, 4 and 6, giving 0xAA, and the target's own 0x05 stays
// between them, giving 0xAF.
TEST(ColorManager, ConversionsByTable) {
  // The swap option acts on whichever side has 16 bits: the 3-bit index 1 becomes 65535 div 7 =
  // 0x2492, stored as 0x92, 0x24 without the option and as 0x24, 0x92 with it.
  const TConvertOptions none, swap{coNeedByteSwap};
  const uint8_t k = 0xEE;  // a target byte nothing should touch
  // 0x1234 stored big-endian, read with the swap as 0x1234 (x 255 div
  // 65535 = 18); 0x8000 gives 127.
  const Case cases[] = {
      {"RGB to BGR", {csRGB, 8, 3}, {csBGR, 8, 3}, none, false, {1, 2, 3, 4, 5, 6}, 2, 0xFF, TBytes(6), {3, 2, 1, 6, 5, 4}},
      {"RGB to BGR, separated", {csRGB, 8, 3}, {csBGR, 8, 3}, none, true, {1, 2, 3, 4, 5, 6}, 2, 0xFF, TBytes(6),
       {3, 2, 1, 6, 5, 4}},
      {"RGB to RGB", {csRGB, 8, 3}, {csRGB, 8, 3}, none, false, {1, 2, 3}, 1, 0xFF, TBytes(3), {1, 2, 3}},
      {"BGR to RGB", {csBGR, 8, 3}, {csRGB, 8, 3}, none, false, {1, 2, 3}, 1, 0xFF, TBytes(3), {3, 2, 1}},
      {"RGB into BGRA keeps the alpha", {csRGB, 8, 3}, {csBGRA, 8, 4}, none, false, {1, 2, 3, 4, 5, 6}, 2, 0xFF,
       TBytes(8, k), {3, 2, 1, k, 6, 5, 4, k}},
      {"RGBA to BGRA", {csRGBA, 8, 4}, {csBGRA, 8, 4}, none, false, {1, 2, 3, 4}, 1, 0xFF, TBytes(4), {3, 2, 1, 4}},
      {"RGBA to BGR drops alpha", {csRGBA, 8, 4}, {csBGR, 8, 3}, none, false, {1, 2, 3, 4, 5, 6, 7, 8}, 2, 0xFF,
       TBytes(6), {3, 2, 1, 7, 6, 5}},
      {"RGB16 swapped to BGR8", {csRGB, 16, 3}, {csBGR, 8, 3}, swap, false, {0xFF, 0xFF, 0x80, 0x00, 0x12, 0x34}, 1,
       0xFF, TBytes(3), {18, 127, 255}},
      {"RGB16 as stored", {csRGB, 16, 3}, {csRGB, 8, 3}, none, false, {0x00, 0xFF, 0x80, 0x00, 0xFF, 0x00}, 1, 0xFF,
       TBytes(3), {254, 0, 0}},
      {"RGBA16 alpha scaled", {csRGBA, 16, 4}, {csBGRA, 8, 4}, swap, false, {0, 0, 0, 0, 0, 0, 0x80, 0x00}, 1, 0xFF,
       TBytes(4), {0, 0, 0, 127}},
      {"RGB16 to RGB16 swapped", {csRGB, 16, 3}, {csRGB, 16, 3}, swap, false, {0x12, 0x34, 0, 1, 2, 0}, 1, 0xFF,
       TBytes(6), {0x34, 0x12, 1, 0, 0, 2}},
      {"RGB8 to RGB16", {csRGB, 8, 3}, {csRGB, 16, 3}, none, false, {1, 0x80, 0xFF}, 1, 0xFF, TBytes(6),
       {1, 1, 0x80, 0x80, 0xFF, 0xFF}},
      {"RGB of 4 bits: nothing", {csRGB, 4, 3}, {csBGR, 8, 3}, none, false, {1, 2}, 1, 0xFF, TBytes(3, k), TBytes(3, k)},
      {"grey 2 to 4 bits", {csGray, 2, 1}, {csGray, 4, 1}, none, false, {0x1B}, 4, 0xFF, TBytes(2), {0x05, 0xAF}},
      {"grey 8 with mask 0x88", {csGray, 8, 1}, {csGray, 8, 1}, none, false, {10, 20, 30, 40}, 16, 0x88, TBytes(16),
       {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0}},
      {"grey 1 to 1 with mask 0xAA keeps the other bits", {csGray, 1, 1}, {csGray, 1, 1}, none, false, {0xF0}, 8,
       0xAA, {0x0F}, {0xAF}},
      {"grey 8 copied", {csGray, 8, 1}, {csIndexed, 8, 1}, none, false, {7, 8}, 2, 0xFF, TBytes(2), {7, 8}},
      {"grey 16 swapped to 8", {csGray, 16, 1}, {csGray, 8, 1}, swap, false, {0xFF, 0xFF, 0x80, 0x00}, 2, 0xFF,
       TBytes(2), {255, 127}},
      {"grey 8 to 16", {csGray, 8, 1}, {csGray, 16, 1}, none, false, {0x80}, 1, 0xFF, TBytes(2), {0x80, 0x80}},
      {"grey with alpha 16 to indexed 8", {csGrayAlpha, 16, 1}, {csIndexed, 8, 1}, swap, false,
       {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF, 0, 0}, 2, 0xFF, TBytes(2), {18, 255}},
      {"indexed 16 to 4 bits", {csIndexed, 16, 1}, {csIndexed, 4, 1}, none, false,
       {0xFF, 0xFF, 0, 0, 0x88, 0x88, 0x11, 0x11, 0xFF, 0xFF}, 5, 0xFF, TBytes(3, 0x0F), {0xF0, 0x81, 0xFF}},
      {"indexed 16 swapped", {csIndexed, 16, 1}, {csIndexed, 16, 1}, swap, false, {0x12, 0x34}, 1, 0xFF, TBytes(2),
       {0x34, 0x12}},
      {"indexed 16 copied", {csIndexed, 16, 1}, {csIndexed, 16, 1}, none, false, {0x12, 0x34}, 1, 0xFF, TBytes(2),
       {0x12, 0x34}},
      {"indexed 3 bits to 16", {csIndexed, 3, 1}, {csIndexed, 16, 1}, none, false, {0x3C}, 2, 0xFF, TBytes(4),
       {0x92, 0x24, 0xFF, 0xFF}},
      {"indexed 3 bits to 16 swapped", {csIndexed, 3, 1}, {csIndexed, 16, 1}, swap, false, {0x3C}, 2, 0xFF, TBytes(4),
       {0x24, 0x92, 0xFF, 0xFF}},
      {"indexed 1 to 8 bits", {csIndexed, 1, 1}, {csIndexed, 8, 1}, none, false, {0xA0}, 3, 0xFF, TBytes(3),
       {255, 0, 255}},
      {"CMYK 8", {csCMYK, 8, 4}, {csRGB, 8, 3}, none, false, {0, 255, 0, 0, 0, 255, 0, 128}, 2, 0xFF, TBytes(6),
       {255, 0, 255, 127, 0, 127}},
      {"CMYK 8, separated, to BGR", {csCMYK, 8, 4}, {csBGR, 8, 3}, none, true, {0, 255, 0, 128}, 1, 0xFF, TBytes(3),
       {127, 0, 127}},
      {"CMYK 16 to 8", {csCMYK, 16, 4}, {csRGB, 8, 3}, none, false, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, 1, 0xFF, TBytes(3),
       {255, 0, 255}},
      {"CMYK 16 to 16", {csCMYK, 16, 4}, {csRGB, 16, 3}, none, false, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, 1, 0xFF,
       TBytes(6), {0xFF, 0xFF, 0, 0, 0xFF, 0xFF}},
      {"YCbCr grey", {csYCbCr, 8, 3}, {csRGB, 8, 3}, none, false, {100, 128, 128}, 1, 0xFF, TBytes(3), {100, 100, 100}},
      {"YCbCr red-ish", {csYCbCr, 8, 3}, {csBGR, 8, 3}, none, false, {100, 128, 200}, 1, 0xFF, TBytes(3),
       {100, 49, 201}},
      {"YCbCr clamped", {csYCbCr, 8, 3}, {csRGB, 8, 3}, none, false, {250, 128, 255}, 1, 0xFF, TBytes(3),
       {255, 159, 250}},
      {"Photo YCC offsets", {csPhotoYCC, 8, 3}, {csRGB, 8, 3}, none, false, {100, 156, 137}, 1, 0xFF, TBytes(3),
       {100, 100, 100}},
      {"YCbCr 16 to 16", {csYCbCr, 16, 3}, {csRGB, 16, 3}, none, false, {0, 0, 0x9C, 0x9C, 0x89, 0x89}, 1, 0xFF,
       TBytes(6), {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each row, so that no scheme, depth or option of the row before can
    // influence the result.
    auto m = rtl::CreateOwned<TColorManager>();
    EXPECT_EQ(Convert(*m, c), c.after);
  }
}

// Computes the expected colours in double precision beside the converter and compares the final
// bytes exactly, so rounding and clamping have to agree as well as the formulas.
TEST(ColorManager, LabByFormula) {
  // L*, a*, b* -> RGB by the conversion's formulas, as integers of 0..255.
  const auto lab = [](double l, double a, double b) {
    double x, y, z;
    // Dark colours use the straight part of the lightness curve. The two branches meet at the
    // limit: 7.9996 / 903.3 and ((7.9996 + 16) / 116) cubed are both about 0.008856, so there is
    // no jump in Y.
    if (l < 7.9996) {
      // These divisors are the slope of the straight part applied to the chroma scales of the
      // other branch: 7.787 * 500 = 3893.5 and 7.787 * 200 = 1557.4.
      y = l / 903.3, x = y + a / 3893.5, z = y - b / 1557.4;
    } else {
      const double fy = (l + 16) / 116;
      // For white, L* = 100 gives fy = 1, and with no chroma x, y and z are all 1.
      x = std::pow(fy + a / 500, 3), y = fy * fy * fy, z = std::pow(fy - b / 200, 3);
    }
    // Rounds before it limits, and limits before the cast, since converting a negative or too
    // large double to uint8_t is undefined.
    const auto clamp = [](double v) { return uint8_t(std::min(255.0, std::max(0.0, std::nearbyint(v * 255)))); };
    // The rows give red, green and blue in that order. For white the red row adds up to 0.999, and
    // 0.999 * 255 = 254.7 still rounds to 255.
    return TBytes{clamp(2.998 * x - 1.458 * y - 0.541 * z), clamp(-0.952 * x + 1.893 * y + 0.059 * z),
                  clamp(0.099 * x - 0.198 * y + 1.099 * z)};
  };
  // Two ways of storing the values. With the offset a chroma byte of 128 means 0; without it the
  // byte is signed, so 0xF6 is -10. With the byte range L* covers 0..255 and is divided by 2.55:
  // 204 is 80, and the chroma bytes 168 and 98 next to it are 40 and -30.
  const TConvertOptions offset{coLabChromaOffset}, byteRange{coLabByteRange, coLabChromaOffset};
  const Case cases[] = {
      {"white", {csCIELab, 8, 3}, {csRGB, 8, 3}, offset, false, {100, 128, 128}, 1, 0xFF, TBytes(3), lab(100, 0, 0)},
      {"dark", {csCIELab, 8, 3}, {csRGB, 8, 3}, offset, false, {5, 140, 120}, 1, 0xFF, TBytes(3), lab(5, 12, -8)},
      {"signed chroma", {csCIELab, 8, 3}, {csRGB, 8, 3}, {}, false, {60, 0xF6, 20}, 1, 0xFF, TBytes(3),
       lab(60, -10, 20)},
      {"byte range, to BGR", {csCIELab, 8, 3}, {csBGR, 8, 3}, byteRange, false, {204, 168, 98}, 1, 0xFF, TBytes(3),
       [&] {
         // The formula helper returns red first, so the expected bytes are turned round for the
         // BGR target.
         TBytes v = lab(80, 40, -30);
         return TBytes{v[2], v[1], v[0]};
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = rtl::CreateOwned<TColorManager>();
    EXPECT_EQ(Convert(*m, c), c.after);
  }
}

// One manager goes through all the steps, so their order counts: each InitGamma call replaces the
// table of the one before, and the depths set near the end apply to the last table.
TEST(ColorManager, GammaApplyToColoursOnlyAndFillTheWholeTable) {
  auto m = rtl::CreateOwned<TColorManager>();
  // A table entry is the level raised to 1 / (main * display). A product of 1 therefore gives the
  // identity.
  m->InitGamma(1, 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m->GammaTable()[i], i);
  m->InitGamma(0, -1);  // not above 0: 1 and 2.2
  EXPECT_EQ(m->MainGamma(), 1.0f);
  EXPECT_FLOAT_EQ(m->DisplayGamma(), 2.2f);
  m->InitGamma(0.45455f, 2.2f);  // a PNG's usual gAMA: the identity, within rounding
  for (int i = 0; i < 256; ++i) ASSERT_EQ(m->GammaTable()[i], i) << i;
  // The exponent is 1 / (0.5 * 1) = 2. Level 128 becomes (128 / 255) squared * 255 = 64.25, stored
  // as 64, while 0 and 255 stay where they are.
  m->InitGamma(0.5f, 1);  // squares
  // Without this option the table would be ready but not used; it has to be set before Convert,
  // which does not set target options.
  m->SetTargetOptions({coApplyGamma});
  // Red and alpha both start as 128, so the result tells them apart: red becomes 64 through the
  // table and alpha is still 128.
  const Case rgb{"", {csRGBA, 8, 4}, {csBGRA, 8, 4}, {}, false, {128, 255, 0, 128}, 1, 0xFF, TBytes(4), {0, 255, 64, 128}};
  EXPECT_EQ(Convert(*m, rgb), rgb.after);  // alpha untouched by gamma
  // Small depths fill their range, and the rest of the table holds the
  // highest level rather than values left from before.
  m->SetSourceSampleBits(2);
  // The depths come before InitGamma because the table is filled for them: 4 target bits mean the
  // levels 0 to 15.
  m->SetTargetSampleBits(4);
  m->InitGamma(1, 1);
  for (int i = 0; i <= 15; ++i) EXPECT_EQ(m->GammaTable()[i], i);
  // The squares table had 255 in its last entry, so a fill that stopped after entry 15 would be
  // noticed here.
  for (int i = 16; i < 256; ++i) ASSERT_EQ(m->GammaTable()[i], 15) << i;
}

// Reads a palette into 0xRRGGBB numbers and deletes it. The caller hands the handle over and must
// not use it again, which is what lets the tests pass a BuildPalette result straight in.
std::vector<uint32_t> Entries(win::HPALETTE Palette) {
  win::PALETTEENTRY e[256];
  // The returned number is how many entries were copied, so a palette of two colours gives a list
  // of two and the rest of the array is not read.
  const win::UINT n = win::GetPaletteEntries(Palette, 0, 256, e);
  std::vector<uint32_t> out;
  for (win::UINT i = 0; i < n; ++i) out.push_back(uint32_t(e[i].peRed) << 16 | uint32_t(e[i].peGreen) << 8 | e[i].peBlue);
  win::DeleteObject(Palette);
  return out;
}

// Builds palettes from the data layouts the second argument selects and reads them back. The
// manager is shared, so depths, byte swap and gamma stay in force until a later step changes them.
TEST(ColorManager, Palettes) {
  auto m = rtl::CreateOwned<TColorManager>();
  m->SetSourceSampleBits(8);
  m->SetTargetSampleBits(8);
  const uint8_t triples[] = {1, 2, 3, 4, 5, 6};
  const void* one[1] = {triples};
  EXPECT_EQ(Entries(m->BuildPalette(one, 0, 2, false)), (std::vector<uint32_t>{0x010203, 0x040506}));
  // For packed triples the last argument exchanges red and blue: with true the first byte of a
  // triple ends up as blue.
  EXPECT_EQ(Entries(m->BuildPalette(one, 0, 2, true)), (std::vector<uint32_t>{0x030201, 0x060504}));
  // The fourth byte of each group, 9 here, is padding and must appear in no entry; reading these
  // bytes as triples would give 0x090405 as the second colour.
  const uint8_t quads[] = {1, 2, 3, 9, 4, 5, 6, 9};
  const void* q[1] = {quads};
  EXPECT_EQ(Entries(m->BuildPalette(q, 1, 2, false)), (std::vector<uint32_t>{0x010203, 0x040506}));
  const uint8_t r[] = {1, 4}, g[] = {2, 5}, b[] = {3, 6};
  const void* three[3] = {r, g, b};
  // With one array per sample, true takes the first array as red, the reverse of what it does to
  // packed triples.
  EXPECT_EQ(Entries(m->BuildPalette(three, 2, 2, true)), (std::vector<uint32_t>{0x010203, 0x040506}));
  // 16-bit triples run the other way round, swapped and reduced.
  m->SetSourceOptions({coNeedByteSwap});
  // Big-endian samples 0xFFFF, 0x8000 and 0 reduce to 255, 127 and 0. With false the first sample
  // becomes blue, hence 0x007FFF.
  const uint8_t wide[] = {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00};
  const void* w[1] = {wide};
  EXPECT_EQ(Entries(m->BuildPalette(w, 4, 1, false)), (std::vector<uint32_t>{0x007FFF}));
  EXPECT_EQ(Entries(m->BuildPalette(w, 4, 1, true)), (std::vector<uint32_t>{0xFF7F00}));
  // More than 256 entries give 256; gamma applies to entries.
  std::vector<uint8_t> many(300 * 3, 128);
  const void* all[1] = {many.data()};
  // Gives the squares table again, built for the 8-bit depths set at the top, so the component 128
  // comes out as 64, or 0x40.
  m->InitGamma(0.5f, 1);
  m->SetTargetOptions({coApplyGamma});
  const std::vector<uint32_t> big = Entries(m->BuildPalette(all, 0, 300, false));
  ASSERT_EQ(big.size(), 256u);
  EXPECT_EQ(big[255], 0x404040u);
  // Two bits stretched to four: entries 0, 5, 10 and 15 hold the colours.
  m->SetTargetOptions({});
  // The source depth says how many colours are passed and the target depth how long the palette
  // is: four colours are spread over sixteen entries.
  m->SetSourceSampleBits(2);
  m->SetTargetSampleBits(4);
  // The components are full bytes whatever the sample depth. 10, 20 and 30 arrive as 0x0A, 0x14
  // and 0x1E and are not scaled from 2 bits.
  const uint8_t four[] = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30};
  const void* f[1] = {four};
  const std::vector<uint32_t> stretched = Entries(m->BuildPalette(f, 0, 4, false));
  ASSERT_EQ(stretched.size(), 16u);
  EXPECT_EQ(stretched[0], 0u);
  EXPECT_EQ(stretched[5], 0x0A0A0Au);
  EXPECT_EQ(stretched[10], 0x141414u);
  EXPECT_EQ(stretched[15], 0x1E1E1Eu);
  EXPECT_EQ(stretched[4], 0u);  // 4 * 3 div 15 = 0

  // Grey ramps for the target's bits and samples.
  m->SetTargetSamples(1);
  // Sixteen entries share the range 0..255 in steps of 255 / 15 = 17, so entry 1 is 0x11 in each
  // component and entry 15 is white.
  const std::vector<uint32_t> ramp = Entries(m->BuildGrayPalette(false));
  ASSERT_EQ(ramp.size(), 16u);
  EXPECT_EQ(ramp[1], 0x111111u);
  EXPECT_EQ(ramp[15], 0xFFFFFFu);
  // With true the ramp runs the other way, from white at entry 0.
  EXPECT_EQ(Entries(m->BuildGrayPalette(true))[0], 0xFFFFFFu);
  m->SetTargetSampleBits(8);
  EXPECT_EQ(Entries(m->BuildGrayPalette(false)).size(), 256u);
}

// Maps samples and bits to a bitmap format. Where no format has the exact depth, some pairs take
// another one: 2-bit pixels go to pf4bit and 16-bit samples to the format for 8 bits. Combinations
// outside the mapping give pfCustom.
TEST(ColorManager, PixelFormatsOfEitherSide) {
  const struct {
    uint8_t samples, bits;
    gui::TPixelFormat format;
  } cases[] = {{1, 1, gui::pf1bit},  {1, 2, gui::pf4bit},  {1, 4, gui::pf4bit},   {1, 8, gui::pf8bit},
               {1, 16, gui::pf8bit}, {1, 5, gui::pfCustom}, {3, 5, gui::pf15bit}, {3, 8, gui::pf24bit},
               {3, 16, gui::pf24bit}, {4, 8, gui::pf32bit}, {4, 4, gui::pfCustom}, {2, 8, gui::pfCustom}};
  auto m = rtl::CreateOwned<TColorManager>();
  for (const auto& c : cases) {
    // Both sides get the same values, so one expected format serves for both arguments of
    // PixelFormatOf. The check therefore does not show which argument stands for which side.
    m->SetTargetSamples(c.samples);
    m->SetTargetSampleBits(c.bits);
    m->SetSourceSamples(c.samples);
    m->SetSourceSampleBits(c.bits);
    EXPECT_EQ(m->PixelFormatOf(1), c.format) << int(c.samples) << " x " << int(c.bits);
    EXPECT_EQ(m->PixelFormatOf(0), c.format);
  }
}

// Runs a call and turns its outcome into text that can be compared. Exceptions of other types pass
// through and fail the test, and "no error" is the answer for a call that returns normally.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EColorConversionError& e) {
    return e.what();
  }
  return "no error";
}

// Checks the setters' limits first, then the errors raised when a conversion is started. The steps
// share one manager, so each one begins with the schemes and depths left by the one before.
TEST(ColorManager, ErrorTexts) {
  auto m = rtl::CreateOwned<TColorManager>();
  const std::string depth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
  const std::string samples = "Sample count per pixel does not correspond to the given color scheme.";
  EXPECT_EQ(ErrorOf([&] { m->SetSourceSampleBits(0); }), depth);
  EXPECT_EQ(ErrorOf([&] { m->SetTargetSampleBits(17); }), depth);
  // The refused 17 must leave the earlier value in place; the 8 is the depth a new manager starts
  // with, as nothing here has set the target's.
  EXPECT_EQ(m->TargetSampleBits(), 8);  // not stored
  m->SetSourceSampleBits(12);           // odd depths are taken
  EXPECT_EQ(ErrorOf([&] { m->SetSourceSamples(0); }), samples);
  EXPECT_EQ(ErrorOf([&] { m->SetTargetSamples(5); }), samples);

  uint8_t in[8] = {}, out[8] = {};
  const std::string mismatch = "Conversion between indexed and non-indexed pixel formats is not supported.";
  // Takes back the 12 bits accepted above, so that the conversions below meet scheme errors and
  // not an unusual depth.
  m->SetSourceSampleBits(8);
  m->SetSourceScheme(csGray);
  m->SetTargetScheme(csGrayAlpha);
  // Grey to grey with alpha is refused with the indexed text, although neither side is indexed.
  // Grey with alpha to indexed, tried next, is accepted.
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(in, out, 1, 0xFF); }), mismatch);
  m->SetSourceScheme(csGrayAlpha);
  m->SetTargetScheme(csIndexed);
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(in, out, 1, 0xFF); }), "no error");
  m->SetSourceScheme(csCMY);
  m->SetTargetScheme(csRGB);
  const std::string noConverter = "Color conversion failed. Could not find a proper method.";
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(in, out, 1, 0xFF); }), noConverter);
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(in, out, 1, 0xFF); }), noConverter);  // again, until a change
  // A changed scheme makes the same manager choose a converter again, so an earlier failure does
  // not stick.
  m->SetSourceScheme(csRGB);
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(in, out, 1, 0xFF); }), "no error");
}

// Separated data is one array per sample: a list that lacks an array the
// conversion reads, or holds a nil one, is refused for every converter,
// as are separated palette data short of their three arrays.
TEST(ColorManager, SeparatedDataShortOfItsArraysIsRefused) {
  const std::string samples = "Sample count per pixel does not correspond to the given color scheme.";
  // Two pixels need two bytes per array, but the arrays hold eight: the CMYK call below reads the
  // first one as interleaved data, and two pixels of four samples take all eight bytes.
  uint8_t a[8] = {10, 20}, b[8] = {30, 40}, c[8] = {50, 60}, d[8] = {70, 80}, out[16] = {};
  using TArrays = std::vector<const void*>;  // a list, never one pointer
  // A list that is too short and a list with a nil entry are different cases: a check of the
  // length alone would let the second one through.
  const TArrays two{a, b}, nilThird{a, b, nullptr}, nilFourth{a, b, c, nullptr};
  auto m = rtl::CreateOwned<TColorManager>();
  // These schemes need their first three arrays, so one pair of faulty lists fits them all. CMYK
  // needs four and is handled after the loop.
  for (TColorScheme scheme : {csRGB, csBGR, csRGBA, csCIELab, csYCbCr, csPhotoYCC}) {
    SCOPED_TRACE(int(scheme));
    m->SetSourceScheme(scheme);
    // The sample count follows the scheme. RGBA has four samples, yet it is refused here for its
    // missing colour array, not for a missing alpha.
    m->SetSourceSamples(scheme == csRGBA ? 4 : 3);
    m->SetTargetScheme(csBGR);
    m->SetTargetSamples(3);
    EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(two, out, 2, 0xFF); }), samples);
    EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(nilThird, out, 2, 0xFF); }), samples);
  }
  // Four arrays for CMYK, all of them there; fewer still mean interleaved.
  m->SetSourceScheme(csCMYK);
  m->SetSourceSamples(4);
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(nilFourth, out, 2, 0xFF); }), samples);
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(two, out, 2, 0xFF); }), "no error");
  // An RGBA source without its alpha array still gives its colours.
  m->SetSourceScheme(csRGBA);
  const TArrays three{a, b, c};
  EXPECT_EQ(ErrorOf([&] { m->ConvertScanline(three, out, 1, 0xFF); }), "no error");
  // The first pixel is 10, 30, 50 in the three arrays and comes out reversed for the BGR target.
  EXPECT_EQ((TBytes{50, 30, 10}), TBytes(out, out + 3));
  const TArrays four{a, b, c, d};
  EXPECT_EQ(ErrorOf([&] { m->BuildPalette(two, 2, 2, false); }), samples);
  EXPECT_EQ(ErrorOf([&] { m->BuildPalette(nilThird, 6, 1, false); }), samples);
  // An additional fourth array does no harm to a palette built from three. The palette belongs to
  // the caller, so it is deleted at once.
  EXPECT_EQ(ErrorOf([&] { win::DeleteObject(m->BuildPalette(four, 2, 2, false)); }), "no error");
}


// BGR to BGR (8 and 16 bits, alpha on either side, byte swap, gamma),
// L*a*b* of 8 and 16 bits (each storage option) and YCbCr and Photo YCC of
// 16 bits to 16, against a model written from the formulas: random rows,
// interleaved and separated, under every pixel mask the reader uses.
const char* const kModel = R"PY(
import random, struct, sys
rnd = random.Random(5)
out = open(sys.argv[1], "w")
BGR, BGRA, RGB, RGBA, LAB, YCC, PYCC = 6, 7, 4, 5, 10, 11, 12
ALPHA, GAMMA, SWAP, LRANGE, LOFFSET = 1, 2, 4, 8, 16

def rd(buf, off, bits):
    return buf[off] if bits == 8 else buf[off] | buf[off + 1] << 8
def wr(buf, off, bits, v):
    if bits == 8: buf[off] = v & 0xFF
    else: buf[off] = v & 0xFF; buf[off + 1] = (v >> 8) & 0xFF
def swap(v): return ((v << 8) | (v >> 8)) & 0xFFFF
def muldiv(a, b, c): return (a * b) // c
def clamp(v): return 0 if v < 0 else 255 if v > 255 else v
def gamma_table(main, display):
    g = 1 / (main * display)
    return [int(round((i / 255) ** g * 255)) for i in range(256)]

def walk(arrays, count, mask, sstep, tstep, pixel):
    # arrays: list of (bytes, start offset per sample); source moves only for written pixels
    si = 0
    for i in range(count):
        if mask >> (7 - i % 8) & 1:
            pixel(si, i * tstep)
            si += 1

def convert(c, arrays, target):
    ss, sb, ts, tb, so, to, count, mask = c["ss"], c["sb"], c["ts"], c["tb"], c["so"], c["to"], c["count"], c["mask"]
    sBytes, tBytes = sb // 8, tb // 8
    sep = len(arrays) > 1
    salpha, talpha = ss in (RGBA, BGRA), ts in (RGBA, BGRA)
    gt = c.get("gt")
    def src(k, si):
        if sep: return rd(arrays[k], si * sBytes, sb)
        n = (4 if salpha else 3) if ss in (BGR, BGRA) else 3
        return rd(arrays[0], (si * n + k) * sBytes, sb)
    if ss in (BGR, BGRA):
        def color(v):
            if sb == 8 and tb == 8: return gt[v] if to & GAMMA else v
            if sb == 16 and tb == 8:
                if so & SWAP: v = swap(v)
                v = muldiv(v, 255, 65535)
                return gt[v] if to & GAMMA else v
            if sb == 8 and tb == 16:
                if to & GAMMA: v = gt[v]
                v = muldiv(v, 65535, 255)
                return swap(v) if so & SWAP else v
            return swap(v) if so & SWAP else v
        def alpha(v):
            if sb == 16 and so & SWAP: v = swap(v)
            if sb == 16 and tb == 8: v = muldiv(v, 255, 65535)
            if sb == 8 and tb == 16:
                v = muldiv(v, 65535, 255)
                if so & SWAP: v = swap(v)
            return v
        both = salpha and talpha
        def px(si, t):
            for k in range(3): wr(target, t + k * tBytes, tb, color(src(k, si)))
            if both: wr(target, t + 3 * tBytes, tb, alpha(src(3, si)))
        walk(arrays, count, mask, 0, (4 if talpha else 3) * tBytes, px)
        return
    toBGR = ts in (BGR, BGRA)
    def put(t, rgb, wide=False):
        for k in range(3):
            v = rgb[k] if wide else (rgb[k] * 65535 // 255 if tb == 16 else rgb[k])
            wr(target, t + (2 - k if toBGR else k) * tBytes, tb, v)
    if ss == LAB:
        def chroma(si, k):
            if so & LOFFSET: return src(k, si) - 128
            b = arrays[k][si * sBytes] if sep else arrays[0][(si * 3 + k) * sBytes]
            return b - 256 if b > 127 else b
        def px(si, t):
            L = src(0, si)
            if so & LRANGE: L = L / 2.55
            a, b = chroma(si, 1), chroma(si, 2)
            if L < 7.9996:
                Y = L / 903.3; X = Y + a / 3893.5; Z = Y - b / 1557.4
            else:
                fy = (L + 16) / 116
                X = (fy + a / 500) ** 3; Y = fy ** 3; Z = (fy - b / 200) ** 3
            blue = clamp(round((0.099 * X - 0.198 * Y + 1.099 * Z) * 255))
            green = clamp(round((-0.952 * X + 1.893 * Y + 0.059 * Z) * 255))
            red = clamp(round((2.998 * X - 1.458 * Y - 0.541 * Z) * 255))
            put(t, [red, green, blue])
        walk(arrays, count, mask, 0, (4 if talpha else 3) * tBytes, px)
        return
    if ss in (YCC, PYCC):  # 16 to 16 only here
        def px(si, t):
            Y, Cb, Cr = src(0, si), src(1, si), src(2, si)
            y = 1.3584 * Y
            blue = round(y + 2.2179 * (Cb - 40092))
            green = round(y - 0.9271435 * (Cr - 35209) - 0.4302726 * (Cb - 40092))
            red = round(y + 1.8215 * (Cr - 35209))
            put(t, [red & 0xFFFF, green & 0xFFFF, blue & 0xFFFF], True)
        walk(arrays, count, mask, 0, (4 if talpha else 3) * 2, px)

def hexs(b): return bytes(b).hex() or "-"
masks = [0xFF, 0x88, 0x55, 0xAA, 0x80, 0x22, 0x08]
for n in range(400):
    kind = n % 3
    c = {"count": rnd.randint(1, 11), "mask": rnd.choice(masks)}
    if kind == 0:
        c["ss"] = rnd.choice([BGR, BGRA]); c["ts"] = rnd.choice([BGR, BGRA])
        c["sb"] = rnd.choice([8, 16]); c["tb"] = rnd.choice([8, 16])
        c["so"] = rnd.choice([0, SWAP]); c["to"] = rnd.choice([0, 0, GAMMA])
        c["gamma"] = rnd.choice([(1.0, 2.2), (0.45455, 2.2), (2.0, 1.0)])
        c["gt"] = gamma_table(*c["gamma"])
        samples = 4 if c["ss"] == BGRA else 3
    elif kind == 1:
        c["ss"] = LAB; c["ts"] = rnd.choice([RGB, BGR, RGBA, BGRA])
        c["sb"] = rnd.choice([16, 16, 8]); c["tb"] = rnd.choice([8, 16])
        c["so"] = rnd.choice([0, LOFFSET, LRANGE | LOFFSET, LRANGE]); c["to"] = 0
        samples = 3
    else:
        c["ss"] = rnd.choice([YCC, PYCC]); c["ts"] = rnd.choice([RGB, BGR, RGBA, BGRA])
        c["sb"] = 16; c["tb"] = 16; c["so"] = 0; c["to"] = 0
        samples = 3
    sBytes = c["sb"] // 8
    written = sum(1 for i in range(c["count"]) if c["mask"] >> (7 - i % 8) & 1)
    sep = c["ss"] != BGRA and rnd.random() < 0.3 or (c["ss"] == BGRA and rnd.random() < 0.3)
    def sample_bytes(k):
        out = []
        for _ in range(written):
            if c["sb"] == 16:
                if kind == 1 and k == 0 and rnd.random() < 0.7: v = rnd.randint(0, 110)  # L* in range
                elif kind == 1 and rnd.random() < 0.5: v = rnd.randint(0, 255)
                elif kind == 2 and rnd.random() < 0.5: v = rnd.randint(30000, 45000)
                else: v = rnd.randint(0, 65535)
                out += [v & 0xFF, v >> 8]
            else: out.append(rnd.randint(0, 255))
        return out
    per = [sample_bytes(k) for k in range(samples)]
    if sep: arrays = [bytearray(a) for a in per]
    else:
        inter = []
        for i in range(written):
            for k in range(samples): inter += per[k][i * sBytes:(i + 1) * sBytes]
        arrays = [bytearray(inter)]
    tspp = 4 if c["ts"] in (RGBA, BGRA) else 3
    before = bytearray(rnd.randint(0, 255) for _ in range(c["count"] * tspp * c["tb"] // 8))
    after = bytearray(before)
    convert(c, arrays, after)
    g = c.get("gamma", (1.0, 2.2))
    print(c["ss"], c["sb"], samples, c["ts"], c["tb"], tspp, c["so"], c["to"], g[0], g[1], c["count"], c["mask"],
          ",".join(hexs(a) for a in arrays), hexs(before), hexs(after), file=out)
)PY";

// Reads back what the model's hexs function writes: two digits per byte, and a single dash for no
// bytes, which keeps the field present in a line split at spaces.
TBytes FromHex(const std::string& Hex) {
  TBytes out;
  if (Hex == "-") return out;
  for (size_t i = 0; i + 1 < Hex.size(); i += 2) out.push_back(uint8_t(std::stoi(Hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes the model to a scratch folder, runs it and replays each line of its output on a new
// manager. The model's random generator has a fixed seed, so a failing row comes up again on the
// next run.
TEST(ColorManager, WideAndColourSpaceRowsAsTheFormulasGive) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "model.py", kModel);
  // The space after model.py separates the two arguments, the script and the file it writes. If
  // the tool fails there are no rows to compare, so the test stops here.
  ASSERT_TRUE(testsupport::RunTool("/usr/bin/python3", "python3", dir / "model.py " + dir / "rows.txt"));
  std::istringstream rows(testsupport::ReadFileBytes(dir / "rows.txt"));
  int count = 0;
  for (std::string line; std::getline(rows, line); ++count) {
    // The trace is the whole row, which holds everything needed to repeat a failing conversion by
    // itself.
    SCOPED_TRACE(line);
    std::istringstream f(line);
    // Read in the order in which the model prints them. They are int because reading into a
    // uint8_t would take one character instead of a number.
    int ss, sb, sspp, ts, tb, tspp, so, to, pixels, mask;
    float mainGamma, displayGamma;
    std::string in, before, after;
    ASSERT_TRUE(f >> ss >> sb >> sspp >> ts >> tb >> tspp >> so >> to >> mainGamma >> displayGamma >> pixels >> mask >>
                in >> before >> after);
    auto m = rtl::CreateOwned<TColorManager>();
    // The scheme numbers are cast directly, so the constants at the top of the model have to keep
    // the values of TColorScheme.
    m->SetSourceScheme(TColorScheme(ss)), m->SetSourceSampleBits(uint8_t(sb)), m->SetSourceSamples(uint8_t(sspp));
    m->SetTargetScheme(TColorScheme(ts)), m->SetTargetSampleBits(uint8_t(tb)), m->SetTargetSamples(uint8_t(tspp));
    m->InitGamma(mainGamma, displayGamma);
    TConvertOptions source, target;
    // Bit n of the model's option numbers is the option with ordinal n. A source value of 24,
    // LRANGE with LOFFSET, includes the options 3 and 4, so a reordered TConvertOption needs new
    // constants in the model.
    for (int bit = 0; bit < 5; ++bit) {
      if (so >> bit & 1) source.Include(TConvertOption(bit));
      if (to >> bit & 1) target.Include(TConvertOption(bit));
    }
    m->SetSourceOptions(source), m->SetTargetOptions(target);
    std::vector<TBytes> arrays;
    std::istringstream parts(in);
    // Commas separate the arrays of separated data. Interleaved data has no comma and becomes a
    // list of one, which the manager reads as interleaved.
    for (std::string part; std::getline(parts, part, ',');) arrays.push_back(FromHex(part));
    std::vector<const void*> pointers;
    // A row may select no pixel at all: a count of 1 with mask 0x55 skips position 0. The model
    // then writes no source bytes, the pointer is nil, and the target is expected back unchanged.
    for (const TBytes& a : arrays) pointers.push_back(a.empty() ? nullptr : a.data());
    // The target starts as random bytes, so a write to a skipped pixel, or to an alpha the
    // conversion should leave, shows up as a difference.
    TBytes got = FromHex(before);
    m->ConvertScanline(pointers, got.data(), rtl::Cardinal(pixels), uint8_t(mask));
    EXPECT_EQ(got, FromHex(after));
  }
  // Without this an empty or shortened file would pass, since the loop would simply compare fewer
  // rows.
  EXPECT_EQ(count, 400);
}

}  // namespace
