// The special formats: block coders decode hand-made blocks as their
// layouts say, encode to the blocks the rules give, and round-trip real
// pictures within the formats' error bounds; conversions go through the
// nearest ordinary format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"

namespace imaging {
namespace {

using test::TImage;

// A 4x4 image of Format holding Block.
void BlockImage(TImageDataFormat Format, const std::string& Block, TImageData& Image) {
  ASSERT_TRUE(CreateImage(4, 4, Format, Image));
  ASSERT_EQ(size_t(Image.Size), Block.size());
  std::memcpy(Image.Bits, Block.data(), Block.size());
}

std::string BlockOf(const TImageData& Image) { return std::string(static_cast<const char*>(Image.Bits), size_t(Image.Size)); }

const TPixel32* Pixels(const TImageData& Image) { return static_cast<const TPixel32*>(Image.Bits); }

TEST(ImagingCompressed, DecodesHandMadeBlocks) {
  // DXT1 with colour 0 = colour 1 (0xF800, red): three-colour mode, index 3
  // transparent black. Indices: pixel k in bits 2k, 2k + 1: 0, 1, 2, 3, ...
  TImage dxt1;
  BlockImage(ifDXT1, std::string("\x00\xF8\x00\xF8\xE4\xE4\xE4\xE4", 8), dxt1);
  ASSERT_TRUE(ChangeImageFormat(dxt1, ifA8R8G8B8));
  EXPECT_EQ(Pixels(dxt1)[0], (TPixel32{0, 0, 255, 255}));
  EXPECT_EQ(Pixels(dxt1)[2], (TPixel32{0, 0, 255, 255}));
  EXPECT_EQ(Pixels(dxt1)[3], (TPixel32{0, 0, 0, 0}));
  // Four-colour mode (white 0xFFFF over black 0): thirds, rounded.
  TImage four;
  BlockImage(ifDXT1, std::string("\xFF\xFF\x00\x00\xE4\x00\x00\x00", 8), four);
  ASSERT_TRUE(ChangeImageFormat(four, ifA8R8G8B8));
  EXPECT_EQ(Pixels(four)[2], (TPixel32{170, 170, 170, 255}));
  EXPECT_EQ(Pixels(four)[3], (TPixel32{85, 85, 85, 255}));

  // DXT3: explicit 4-bit alpha, pixel 0 in the low nibble (0xF: 255),
  // pixel 1 in the high one (7: 119); its colour block always has four
  // colours.
  TImage dxt3;
  BlockImage(ifDXT3, std::string("\x7F\x00\x00\x00\x00\x00\x00\x00", 8) + std::string("\x00\x00\xFF\xFF\x55\x55\x55\x55", 8),
             dxt3);
  ASSERT_TRUE(ChangeImageFormat(dxt3, ifA8R8G8B8));
  EXPECT_EQ(Pixels(dxt3)[0], (TPixel32{255, 255, 255, 255}));
  EXPECT_EQ(Pixels(dxt3)[1], (TPixel32{255, 255, 255, 119}));
  EXPECT_EQ(Pixels(dxt3)[2].A, 0);

  // DXT5 alpha: 200 and 100 give eight values; 100 and 200 six and 0, 255.
  // Indices 0, 1, 2, 7 for the first four pixels: 0b111 010 001 000.
  const std::string indices("\x88\x0E\x00\x00\x00\x00", 6);
  TImage eight, six;
  BlockImage(ifDXT5, std::string("\xC8\x64", 2) + indices + std::string(8, '\0'), eight);
  BlockImage(ifDXT5, std::string("\x64\xC8", 2) + indices + std::string(8, '\0'), six);
  ASSERT_TRUE(ChangeImageFormat(eight, ifA8R8G8B8));
  ASSERT_TRUE(ChangeImageFormat(six, ifA8R8G8B8));
  const Byte eightExpected[] = {200, 100, (6 * 200 + 100 + 3) / 7, (200 + 6 * 100 + 3) / 7};
  const Byte sixExpected[] = {100, 200, (4 * 100 + 200 + 2) / 5, 255};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Pixels(eight)[k].A, eightExpected[k]) << k;
    EXPECT_EQ(Pixels(six)[k].A, sixExpected[k]) << k;
  }

  // ATI2N: red from the first block, green from the second, blue 0.
  TImage ati2;
  BlockImage(ifATI2N, std::string("\x10\x10", 2) + std::string(6, '\0') + std::string("\x20\x20", 2) + std::string(6, '\0'),
             ati2);
  ASSERT_TRUE(ChangeImageFormat(ati2, ifA8R8G8B8));
  EXPECT_EQ(Pixels(ati2)[15], (TPixel32{0, 0x20, 0x10, 255}));

  // BTC: the high level where the mask bit is set.
  TImage btc;
  BlockImage(ifBTC, std::string("\x0A\xF0\x01\x80", 4), btc);
  ASSERT_TRUE(ChangeImageFormat(btc, ifGray8));
  EXPECT_EQ(btc.Data()[0], 0xF0);
  EXPECT_EQ(btc.Data()[1], 0x0A);
  EXPECT_EQ(btc.Data()[15], 0xF0);
}

TEST(ImagingCompressed, EncodesBlocksByTheRules) {
  auto encoded = [](TImageDataFormat format, const TPixel32 (&pixels)[16]) {
    TImage image;
    EXPECT_TRUE(CreateImage(4, 4, ifA8R8G8B8, image));
    std::memcpy(image.Bits, pixels, sizeof pixels);
    EXPECT_TRUE(ChangeImageFormat(image, format));
    return BlockOf(image);
  };
  TPixel32 flat[16];
  std::fill(std::begin(flat), std::end(flat), TPixel32{0x18, 0x30, 0x48, 255});
  const Word c565 = Word(((0x48 >> 3) << 11) | ((0x30 >> 2) << 5) | (0x18 >> 3));
  std::string uniform(8, '\0');
  PutWordLE(reinterpret_cast<Byte*>(uniform.data()), c565);
  PutWordLE(reinterpret_cast<Byte*>(uniform.data()) + 2, c565);
  EXPECT_EQ(encoded(ifDXT1, flat), uniform);

  // Alpha 100 makes a three-colour block (smaller colour first) with index
  // 3 there; alpha 128 counts as opaque.
  TPixel32 holes[16];
  std::copy(std::begin(flat), std::end(flat), holes);
  holes[0] = {255, 255, 255, 128};
  holes[5].A = 100;
  const std::string threeColour = encoded(ifDXT1, holes);
  const Byte* b = reinterpret_cast<const Byte*>(threeColour.data());
  EXPECT_LE(GetWordLE(b), GetWordLE(b + 2));
  EXPECT_EQ((GetLongLE(b + 4) >> 10) & 3, 3u);
  EXPECT_NE(GetLongLE(b + 4) & 3, 3u);
  TPixel32 opaque[16];
  std::copy(std::begin(holes), std::end(holes), opaque);
  opaque[5].A = 128;
  const std::string opaqueBlock = encoded(ifDXT1, opaque);
  const Byte* o = reinterpret_cast<const Byte*>(opaqueBlock.data());
  EXPECT_GT(GetWordLE(o), GetWordLE(o + 2));

  // DXT3 keeps the top nibble of alpha; DXT5 stores the largest and the
  // smallest alpha, equal ones too.
  TPixel32 alphas[16];
  std::copy(std::begin(flat), std::end(flat), alphas);
  alphas[0].A = 0xFF;
  alphas[1].A = 0x7F;
  EXPECT_EQ(encoded(ifDXT3, alphas).substr(0, 2), "\x7F\xFF");
  std::for_each(std::begin(alphas), std::end(alphas), [](TPixel32& p) { p.A = 200; });
  const std::string dxt5 = encoded(ifDXT5, alphas);
  EXPECT_EQ(dxt5.substr(0, 8), std::string("\xC8\xC8", 2) + std::string(6, '\0'));
  TImage back;
  BlockImage(ifDXT5, dxt5, back);
  ASSERT_TRUE(ChangeImageFormat(back, ifA8R8G8B8));
  EXPECT_EQ(Pixels(back)[9].A, 200);

  // BTC of a flat block: mask 0, low the value, high 0.
  TImage gray;
  ASSERT_TRUE(CreateImage(4, 4, ifGray8, gray));
  std::fill(gray.Data(), gray.Data() + 16, Byte(77));
  ASSERT_TRUE(ChangeImageFormat(gray, ifBTC));
  EXPECT_EQ(BlockOf(gray), std::string("\x4D\x00\x00\x00", 4));
}

TEST(ImagingCompressed, BinaryThreshold) {
  ASSERT_TRUE(PushOptions());
  TImage row;
  ASSERT_TRUE(CreateImage(10, 1, ifGray8, row));
  const Byte values[10] = {128, 129, 0, 255, 128, 129, 0, 0, 200, 1};
  std::memcpy(row.Bits, values, 10);
  TImage binary;
  ASSERT_TRUE(CloneImage(row, binary));
  ASSERT_TRUE(ChangeImageFormat(binary, ifBinary));
  EXPECT_EQ(binary.Size, 2);
  EXPECT_EQ(BlockOf(binary), std::string("\x54\x80", 2));  // 0101 0100, 1000 0000
  ASSERT_TRUE(ChangeImageFormat(binary, ifGray8));
  EXPECT_EQ(binary.Data()[1], 255);
  EXPECT_EQ(binary.Data()[0], 0);
  // Option 132 moves the threshold.
  ASSERT_TRUE(SetImagingOption(ImagingBinaryThreshold, 0));
  ASSERT_TRUE(ChangeImageFormat(row, ifBinary));
  EXPECT_EQ(BlockOf(row), std::string("\xDC\xC0", 2));  // 1101 1100, 1100 0000
  PopOptions();
}

// A picture through each format and back, sizes rounded up to whole
// blocks. Interpolated channels come within a fourteenth of each block's
// range; colours between the block's two end points (pixels of the block,
// cut to 5 or 6 bits), and a few levels off on average; transparent DXT1
// pixels are not compared.
TEST(ImagingCompressed, RoundTripsWithinTheirBounds) {
  testsupport::ScratchFolder dir;
  TImage source;
  test::ImageOf(test::ReadPnm(test::MakePicture(dir, "62x45")), source);
  ASSERT_TRUE(ChangeImageFormat(source, ifA8R8G8B8));
  for (Integer i = 0; i < source.Width * source.Height; ++i) source.Data()[i * 4 + 3] = Byte(i * 3);
  TImage gray;
  ASSERT_TRUE(CloneImage(source, gray) && ChangeImageFormat(gray, ifGray8));

  for (TImageDataFormat format : {ifDXT1, ifDXT3, ifDXT5, ifATI1N, ifATI2N, ifBTC}) {
    SCOPED_TRACE(GetDataFormatName(format));
    const bool grayFormat = format == ifATI1N || format == ifBTC;
    TImage image;
    ASSERT_TRUE(CloneImage(grayFormat ? gray : source, image));
    // Stretched to whole blocks, not padded.
    ASSERT_TRUE(ChangeImageFormat(image, format));
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 48);
    ASSERT_TRUE(ChangeImageFormat(image, grayFormat ? ifGray8 : ifA8R8G8B8));
    TImage reference;
    ASSERT_TRUE(CloneImage(grayFormat ? gray : source, reference));
    ASSERT_TRUE(ScaleImage(reference, 64, 48, sfNearest));

    const Integer bpp = grayFormat ? 1 : 4;
    double colourError = 0;
    for (Integer by = 0; by < 12; ++by)
      for (Integer bx = 0; bx < 16; ++bx)
        for (Integer c = 0; c < bpp; ++c) {
          Integer lo = 255, hi = 0;
          for (Integer k = 0; k < 16; ++k) {
            const Byte v = reference.Data()[((by * 4 + k / 4) * 64 + bx * 4 + k % 4) * bpp + c];
            lo = std::min<Integer>(lo, v);
            hi = std::max<Integer>(hi, v);
          }
          for (Integer k = 0; k < 16; ++k) {
            const size_t at = size_t(((by * 4 + k / 4) * 64 + bx * 4 + k % 4) * bpp + c);
            const Integer error = std::abs(Integer(image.Data()[at]) - Integer(reference.Data()[at]));
            const bool interpolated = format == ifATI1N || (format == ifATI2N && (c == 1 || c == 2)) ||
                                      (format == ifDXT5 && c == 3);
            if (interpolated) {
              ASSERT_LE(error, (hi - lo) / 14 + 1) << "block " << bx << "," << by << " channel " << c;
            } else if (format == ifDXT3 && c == 3) {
              ASSERT_LE(error, 15);
            } else if (format == ifBTC) {
              ASSERT_LE(error, hi - lo);
            } else if (c < 3 && format != ifATI2N) {
              const bool transparent = format == ifDXT1 && reference.Data()[at - size_t(c) + 3] < 128;
              if (!transparent) {
                ASSERT_LE(error, hi - lo + 8);
                colourError += error;
              }
            }
          }
        }
    if (format == ifDXT3 || format == ifDXT5) {
      EXPECT_LT(colourError / (64 * 48 * 3), 8.0);
    }
  }
}

TEST(ImagingCompressed, ConversionsBetweenSpecialFormats) {
  // DXT5 of 6 x 5 comes back 8 x 8; DXT1 to BTC goes through A8R8G8B8 and
  // Gray8; a failed conversion leaves the image as it was.
  TImage image;
  ASSERT_TRUE(CreateImage(6, 5, ifA8R8G8B8, image));
  std::fill(image.Data(), image.Data() + image.Size, Byte(90));
  ASSERT_TRUE(ChangeImageFormat(image, ifDXT5));
  ASSERT_TRUE(ChangeImageFormat(image, ifA8R8G8B8));
  EXPECT_EQ(image.Width, 8);
  EXPECT_EQ(image.Height, 8);
  ASSERT_TRUE(ChangeImageFormat(image, ifDXT1));
  ASSERT_TRUE(ChangeImageFormat(image, ifBTC));
  EXPECT_EQ(image.Format, ifBTC);
  ASSERT_TRUE(ChangeImageFormat(image, ifBinary));
  ASSERT_TRUE(ChangeImageFormat(image, ifGray8));
  EXPECT_EQ(image.Data()[0], 0);  // 90 is below the threshold
  EXPECT_EQ(image.Width, 8);
}

}  // namespace
}  // namespace imaging
