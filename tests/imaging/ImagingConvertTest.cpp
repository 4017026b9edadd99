// Conversion between format classes, palette reduction and the colour
// models.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "imaging/ImagingColors.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;

// One pixel of Source, given as bytes, converted to Target.
std::string ConvertPixel(TImageDataFormat Source, const std::string& Bytes,
                         TImageDataFormat Target, TPixel32 PaletteEntry = {}) {
  // The pixel is 1x1, so the whole image buffer is the pixel's bytes in memory order.
  // ChangeImageFormat works in place, and the same image is read back after it.
  TImage image;
  EXPECT_TRUE(CreateImage(1, 1, Source, image));
  // EXPECT is used here because gtest's ASSERT macros return without a value and do not compile in
  // a function that returns a string. A failed check is reported and the function carries on.
  EXPECT_EQ(size_t(image.Size), Bytes.size());
  std::memcpy(image.Bits, Bytes.data(), Bytes.size());
  // The source byte is the index, so {5} fills palette entry 5 alone. The cast to Byte keeps
  // indices of 128 and up from turning negative where char is signed.
  if (image.Palette) image.Palette[Byte(Bytes[0])] = PaletteEntry;
  EXPECT_TRUE(ChangeImageFormat(image, Target));
  EXPECT_EQ(image.Format, Target);
  return std::string(static_cast<const char*>(image.Bits), size_t(image.Size));
}

// Values are appended one char at a time, so zero bytes stay in the string and count towards its
// length.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// Copies each float's four bytes in the machine's own order, so results are compared bit for bit,
// without a tolerance.
std::string FloatBytes(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) s.append(reinterpret_cast<const char*>(&v), 4);
  return s;
}

TEST(ImagingConvert, PixelsAcrossFormatPairs) {
  // Each row is one pixel before and after, as bytes with the lowest address first. Colour
  // channels run blue, green, red, so {0, 0, 255} is red. Full red, green and blue give grays of
  // 76, 150 and 29, which add up to 255. R32F counts as the red channel alone, which is why 0.5
  // becomes 38, half of 76, and not 127.
  struct Case {
    const char* what;
    TImageDataFormat from;
    std::string in;
    TImageDataFormat to;
    std::string out;
    // Matters for Index8 sources only; the other rows leave it empty. Its fields are in B, G, R, A
    // order, like the pixel bytes.
    TPixel32 entry;
  } const cases[] = {
      // channel -> channel
      {"24 to 32 sets alpha", ifR8G8B8, Bytes({1, 2, 3}), ifA8R8G8B8, Bytes({1, 2, 3, 255}), {}},
      {"32 to 24 drops alpha", ifA8R8G8B8, Bytes({1, 2, 3, 4}), ifR8G8B8, Bytes({1, 2, 3}), {}},
      {"24 to X8 leaves byte 3", ifR8G8B8, Bytes({1, 2, 3}), ifX8R8G8B8, Bytes({1, 2, 3, 0}), {}},
      {"white R5G6B5 to 24", ifR5G6B5, Bytes({0xFF, 0xFF}), ifR8G8B8, Bytes({255, 255, 255}), {}},
      {"white 24 to R5G6B5", ifR8G8B8, Bytes({255, 255, 255}), ifR5G6B5, Bytes({0xFF, 0xFF}), {}},
      {"24 to 48", ifR8G8B8, Bytes({1, 128, 255}), ifR16G16B16,
       Bytes({1, 1, 128, 128, 255, 255}), {}},
      // channel -> gray
      {"red to Gray8", ifR8G8B8, Bytes({0, 0, 255}), ifGray8, Bytes({76}), {}},
      {"green to Gray8", ifR8G8B8, Bytes({0, 255, 0}), ifGray8, Bytes({150}), {}},
      {"blue to Gray8", ifR8G8B8, Bytes({255, 0, 0}), ifGray8, Bytes({29}), {}},
      {"white 48 to Gray16", ifR16G16B16, Bytes({255, 255, 255, 255, 255, 255}), ifGray16,
       Bytes({255, 255}), {}},
      // gray -> gray, the widening by 257
      {"Gray8 to Gray16", ifGray8, Bytes({255}), ifGray16, Bytes({255, 255}), {}},
      {"Gray8 0x12 to Gray16", ifGray8, Bytes({0x12}), ifGray16, Bytes({0x12, 0x12}), {}},
      {"Gray16 to Gray8", ifGray16, Bytes({0xFF, 0xFF}), ifGray8, Bytes({255}), {}},
      {"A8Gray8 to A16Gray16", ifA8Gray8, Bytes({0x80, 0xFF}), ifA16Gray16,
       Bytes({0x80, 0x80, 0xFF, 0xFF}), {}},
      // gray -> channel
      {"Gray8 to 32", ifGray8, Bytes({9}), ifA8R8G8B8, Bytes({9, 9, 9, 255}), {}},
      {"A8Gray8 to A16R16G16B16", ifA8Gray8, Bytes({1, 2}), ifA16R16G16B16,
       Bytes({1, 1, 1, 1, 1, 1, 2, 2}), {}},
      // float
      {"R32F 0.5 to Gray8", ifR32F, FloatBytes({0.5f}), ifGray8, Bytes({38}), {}},
      {"1.5 and -0.2 clamp", ifR32G32B32F, FloatBytes({1.5f, -0.2f, 0.5f}), ifR8G8B8,
       Bytes({255, 0, 127}), {}},  // 0.5 -> 32768 (ties to even) -> 127
      {"float keeps 1.5", ifR32G32B32F, FloatBytes({1.5f, -0.2f, 0.5f}), ifA32R32G32B32F,
       FloatBytes({1.5f, -0.2f, 0.5f, 1.0f}), {}},
      {"Gray8 to float", ifGray8, Bytes({255}), ifR32F, FloatBytes({1.0f}), {}},
      // indexed
      {"Index8 to 24", ifIndex8, Bytes({5}), ifR8G8B8, Bytes({10, 20, 30}), {10, 20, 30, 40}},
      {"Index8 to 32 keeps entry alpha", ifIndex8, Bytes({5}), ifA8R8G8B8, Bytes({10, 20, 30, 40}),
       {10, 20, 30, 40}},
      {"Index8 to 64 widens by 257", ifIndex8, Bytes({5}), ifA16R16G16B16,
       Bytes({0xFF, 0xFF, 0x12, 0x12, 0, 0, 0x80, 0x80}), {0xFF, 0x12, 0, 0x80}},
      {"Index8 to Gray8", ifIndex8, Bytes({5}), ifGray8, Bytes({76}), {0, 0, 255, 255}},
      {"Index8 to A16Gray16 widens alpha by 257", ifIndex8, Bytes({5}), ifA16Gray16,
       Bytes({0x4C, 0x4C, 0x80, 0x80}), {0, 0, 255, 0x80}},
      {"Index8 to float", ifIndex8, Bytes({5}), ifR32F, FloatBytes({1.0f}), {0, 0, 255, 255}},
      {"Gray8 to Index8", ifGray8, Bytes({200}), ifIndex8, Bytes({200}), {}},
      {"Gray16 to Index8", ifGray16, Bytes({0x34, 0x12}), ifIndex8, Bytes({0x12}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConvertPixel(c.from, c.in, c.to, c.entry), c.out);
  }
}

TEST(ImagingConvert, IndexedPalettes) {
  // Gray to Index8 builds the gray ramp; Index8 to Index8 keeps all 256
  // entries.
  TImage gray;
  ASSERT_TRUE(CreateImage(2, 1, ifGray8, gray));
  ASSERT_TRUE(ChangeImageFormat(gray, ifIndex8));
  // The ramp covers all 256 entries although the image has two pixels, because it does not depend
  // on which grays occur.
  for (Integer i = 0; i < 256; ++i) ASSERT_EQ(gray.Palette[i], (TPixel32{Byte(i), Byte(i), Byte(i), 255}));

  TImage a, b;
  ASSERT_TRUE(CreateImage(2, 2, ifIndex8, a));
  // Every entry differs from the others, and alpha varies too: entry 200 is {200, 55, 7, 100}. A
  // copy that reordered entries or forced alpha to 255 would show.
  for (Integer i = 0; i < 256; ++i) a.Palette[i] = {Byte(i), Byte(255 - i), 7, Byte(i / 2)};
  ASSERT_TRUE(CreateImage(2, 2, ifIndex8, b));
  // The converter is called directly, with 4 as the pixel count of the 2x2 images.
  ConvertIndexedToIndexed(4, a.Data(), b.Data(), a.Palette, b.Palette, GetFormatInfo(ifIndex8),
                          GetFormatInfo(ifIndex8));
  EXPECT_EQ(std::memcmp(a.Palette, b.Palette, 256 * 4), 0);
}

TEST(ImagingConvert, ColourModels) {
  Byte r, g, b;
  YCbCrToRgb(128, 128, 128, r, g, b);
  // The bytes are widened to int so that a failure prints numbers and not characters.
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{128, 128, 128}));
  // Extreme chroma, to reach the clamp: red would be 255 + 1.402 * 127, about 433, and is held at
  // 255. Green is 255 + 44.05 - 90.69, about 208, and blue 255 - 226.8, about 28.
  YCbCrToRgb(255, 0, 255, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 208, 28}));
  CmykToRgb(0, 0, 0, 0, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 255, 255}));
  // Full black cancels whatever the other inks hold: for cyan, 255 - 10 - 255 + 10 * 255 / 255 =
  // 0.
  CmykToRgb(10, 100, 200, 255, r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 0}));
  CmykToRgb(128, 0, 0, 128, r, g, b);
  EXPECT_EQ(r, 63);  // 255 - 128 - 128 + 16384 div 255
  Word R, G, B;
  // 32768 is the neutral chroma at 16 bits, as 128 is at 8 bits, so red equals the luma.
  YCbCr16ToRgb16(32768, 32768, 32768, R, G, B);
  EXPECT_EQ(R, 32768);
  Cmyk16ToRgb16(0, 65535, 0, 0, R, G, B);
  EXPECT_EQ((std::array<int, 3>{R, G, B}), (std::array<int, 3>{65535, 0, 65535}));
}

// Colour counts of a netpbm picture, by ImageMagick's histogram.
std::map<std::string, int> Histogram(const std::string& Path, const std::string& Out) {
  EXPECT_TRUE(test::Convert(Path + " -format %c histogram:info:" + Out));
  std::map<std::string, int> counts;
  std::istringstream in(testsupport::ReadFileBytes(Out));
  std::string line;
  while (std::getline(in, line)) {
    // "     12: (  1,  2,  3) #010203 srgb(1,2,3)"
    const size_t colon = line.find(':'), hash = line.find('#');
    if (colon == std::string::npos || hash == std::string::npos) continue;
    // The key is the six hex digits after the hash, the same form Hex gives for a palette entry.
    // The sample line above yields counts["010203"] = 12; stoi skips the leading spaces.
    counts[line.substr(hash + 1, 6)] = std::stoi(line.substr(0, colon));
  }
  return counts;
}

// Red comes first here although the pixel stores blue first, and the digits are upper case, to
// match the histogram's keys. Alpha is left out. Six digits and the terminating zero fit the 8
// bytes.
std::string Hex(TPixel32 c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", c.R, c.G, c.B);
  return text;
}

TEST(ImagingConvert, MedianCutKeepsFewColoursExactly) {
  testsupport::ScratchFolder dir;
  const std::string q = dir / "q.ppm";
  // The fixed seed keeps the picture repeatable. 37 is only an upper limit for the quantizer, so
  // the real number of colours is counted from the histogram.
  ASSERT_TRUE(test::Convert("-seed 2 -size 90x70 plasma:fractal -colors 37 -depth 8 " + q));
  const std::map<std::string, int> histogram = Histogram(q, dir / "h.txt");
  const size_t k = histogram.size();
  ASSERT_GT(k, 10u);
  ASSERT_LE(k, 37u);

  TImage image;
  test::ImageOf(test::ReadPnm(q), image);
  // Taken before the conversion, which replaces the image's pixels.
  const std::string original(static_cast<const char*>(image.Bits), size_t(image.Size));
  ASSERT_TRUE(ChangeImageFormat(image, ifIndex8));
  // One entry per colour, by falling count; the rest opaque black.
  int previous = INT_MAX;
  for (size_t i = 0; i < k; ++i) {
    const std::string hex = Hex(image.Palette[i]);
    // Must be an ASSERT: for a colour missing from the histogram, the at() calls below would
    // throw.
    ASSERT_EQ(histogram.count(hex), 1u) << hex;
    // Equal counts pass, so the order among colours that are equally frequent is left open.
    EXPECT_LE(histogram.at(hex), previous);
    previous = histogram.at(hex);
    EXPECT_EQ(image.Palette[i].A, 255);
  }
  for (size_t i = k; i < 256; ++i) ASSERT_EQ(image.Palette[i], (TPixel32{0, 0, 0, 255}));
  ASSERT_TRUE(ChangeImageFormat(image, ifR8G8B8));
  // With no more than 37 colours for 256 entries nothing needs merging, so the way to Index8 and
  // back must be lossless. The plain == keeps a failure from printing both pixel buffers.
  EXPECT_TRUE(std::string(static_cast<const char*>(image.Bits), size_t(image.Size)) == original);
}

TEST(ImagingConvert, MedianCutLimitsAndMask) {
  // One colour: a one-entry palette, every index 0.
  TImage flat;
  ASSERT_TRUE(CreateImage(3, 3, ifR8G8B8, flat));
  std::memset(flat.Bits, 40, size_t(flat.Size));
  ASSERT_TRUE(ChangeImageFormat(flat, ifIndex8));
  EXPECT_EQ(flat.Palette[0], (TPixel32{40, 40, 40, 255}));
  EXPECT_EQ(flat.Palette[1], (TPixel32{0, 0, 0, 255}));
  for (Integer i = 0; i < 9; ++i) EXPECT_EQ(flat.Data()[i], 0);

  // Many colours into at most 2 (a maximum of 1 is raised to 2): the cut
  // on the widest weighted channel, green here.
  TImage ramp;
  ASSERT_TRUE(CreateImage(256, 1, ifA8R8G8B8, ramp));
  // Each green level occurs exactly once, so all colours weigh the same and the cut falls in the
  // middle, between 127 and 128.
  for (Integer x = 0; x < 256; ++x) SetImagePixel32(ramp, x, 0, {0, Byte(x), 0, 255});
  TImage indices;
  ASSERT_TRUE(CreateImage(256, 1, ifIndex8, indices));
  ReduceColorsMedianCut(256, ramp.Data(), indices.Data(), ReduceColorsAllActions,
                        indices.Palette, 255, 1, GetFormatInfo(ifIndex8),
                        GetFormatInfo(ifA8R8G8B8));
  // The exact means are 63.5 and 191.5, and the fractions are dropped. Both halves hold 128
  // pixels, so falling count cannot decide their order; the test expects the darker half first.
  EXPECT_EQ(indices.Palette[0].G, 63);   // mean of 0..127
  EXPECT_EQ(indices.Palette[1].G, 191);  // mean of 128..255
  EXPECT_EQ(indices.Data()[100], 0);
  EXPECT_EQ(indices.Data()[200], 1);

  // A mask of 0xF0 merges colours that differ in the low bits only.
  TImage close;
  ASSERT_TRUE(CreateImage(2, 1, ifR8G8B8, close));
  // Under the mask both pixels become 0x20, 0x40, 0x60: 0x21 and 0x2E give 0x20, 0x40 and 0x41
  // give 0x40, 0x60 and 0x6F give 0x60.
  SetImagePixel32(close, 0, 0, {0x21, 0x40, 0x60, 255});
  SetImagePixel32(close, 1, 0, {0x2E, 0x41, 0x6F, 255});
  // The mask is a shared option that ChangeImageFormat picks up by itself, so it is set between
  // push and pop and has to be in force while the conversion runs.
  ASSERT_TRUE(PushOptions());
  ASSERT_TRUE(SetImagingOption(ImagingColorReductionMask, 0xF0));
  ASSERT_TRUE(ChangeImageFormat(close, ifIndex8));
  PopOptions();
  // Only the merge is checked: both pixels share an index, whichever it is and whatever colour its
  // entry holds.
  EXPECT_EQ(close.Data()[0], close.Data()[1]);
}

}  // namespace
}  // namespace imaging
