// The image record and its operations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "imaging/ImagingFormats.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;

TEST(ImagingImage, CreateImageChecksSizesBeforeAllocating) {
  struct Case {
    Integer w, h;
    TImageDataFormat format;
    bool ok;
    Integer size;
    TImageDataFormat stored;
  } const cases[] = {
      {256, 256, ifR8G8B8, true, 256 * 256 * 3, ifR8G8B8},
      {10, 10, ifIndex8, true, 100, ifIndex8},
      {3, 2, ifDefault, true, 24, ifA8R8G8B8},
      {5, 3, ifDXT1, true, 8 * 4 / 2, ifDXT1},  // whole 4x4 blocks
      {0, 5, ifR8G8B8, false, 0, 0},
      {5, -1, ifR8G8B8, false, 0, 0},
      {INT_MIN, INT_MIN, ifGray8, false, 0, 0},
      {65536, 65536, ifGray8, false, 0, 0},  // 4 GiB: beyond 32 bits
      {46341, 46341, ifGray8, false, 0, 0},  // just over 2^31 - 1 bytes
      // Byte counts past 2^64, which wrap to 61,184 and to 0.
      {1518506280, 1518494220, ifA16B16G16R16, false, 0, 0},
      {INT_MAX, INT_MAX, ifA32B32G32R32F, false, 0, 0},
      {INT_MAX, INT_MAX, ifDefault, false, 0, 0},
      {4, 4, 2, false, 0, 0},                // no such format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " format " +
                 std::to_string(c.format));
    TImage image;
    EXPECT_EQ(CreateImage(c.w, c.h, c.format, image), c.ok);
    EXPECT_EQ(image.Size, c.size);
    EXPECT_EQ(image.Format, c.stored);
    EXPECT_EQ(IsImageValid(image), c.ok);
    if (!c.ok) {
      EXPECT_EQ(image.Bits, nullptr);
      EXPECT_EQ(image.Width, 0);
      continue;
    }
    for (Integer i = 0; i < image.Size; ++i) ASSERT_EQ(image.Data()[i], 0);
    EXPECT_EQ(image.Palette != nullptr, c.format == ifIndex8);
  }
}

TEST(ImagingImage, ValidityAndCloning) {
  TImage zero;
  EXPECT_FALSE(IsImageValid(zero));
  TImage image;
  ASSERT_TRUE(CreateImage(4, 3, ifIndex8, image));
  image.Data()[5] = 9;
  image.Palette[9] = {1, 2, 3, 4};

  TImage clone;
  ASSERT_TRUE(CloneImage(image, clone));
  EXPECT_NE(clone.Bits, image.Bits);
  EXPECT_NE(clone.Palette, image.Palette);
  EXPECT_EQ(clone.Data()[5], 9);
  EXPECT_EQ(clone.Palette[9], (TPixel32{1, 2, 3, 4}));
  // Cloning over a valid image releases it first.
  ASSERT_TRUE(CloneImage(image, clone));
  EXPECT_FALSE(CloneImage(zero, clone));

  // A size changed by hand makes the record invalid; releasing an invalid
  // record only zeroes it.
  TImageData broken = clone;
  broken.Size += 1;
  EXPECT_FALSE(IsImageValid(broken));
  ReleaseImage(broken);
  EXPECT_EQ(broken.Bits, nullptr);

  TDynImageDataArray images(2);
  EXPECT_FALSE(TestImagesInArray(images));
  ASSERT_TRUE(CreateImage(2, 2, ifGray8, images[0]));
  ASSERT_TRUE(CreateImage(2, 2, ifGray8, images[1]));
  EXPECT_TRUE(TestImagesInArray(images));
  FreeImagesInArray(images);
  EXPECT_TRUE(images.empty());
  EXPECT_FALSE(TestImagesInArray(images));
}

TEST(ImagingImage, DescriptionsAndNames) {
  EXPECT_EQ(GetDataFormatName(ifR8G8B8), "R8G8B8");
  EXPECT_EQ(GetDataFormatName(ifDefault), "A8R8G8B8");
  EXPECT_EQ(GetDataFormatName(3), "Unknown and unsupported format");
  TImage image;
  ASSERT_TRUE(CreateImage(100, 100, ifR8G8B8, image));
  const std::string text = ImageInfoText(image);
  EXPECT_NE(text.find("Width = 100px, Height = 100px, Format = R8G8B8, Size = 29 KiB"),
            std::string::npos)
      << text;
  TImage small;
  ASSERT_TRUE(CreateImage(3, 3, ifGray8, small));
  EXPECT_NE(ImageInfoText(small).find("Size = 9 B,"), std::string::npos);
  TDataFormatInfo info;
  EXPECT_TRUE(GetDataFormatInfo(ifGray8, info));
  EXPECT_EQ(info.BytesPerPixel, 1);
  EXPECT_FALSE(GetDataFormatInfo(0, info));
  EXPECT_EQ(info.BytesPerPixel, 0);
}

TEST(ImagingImage, FlipAndMirror) {
  TImage image;
  ASSERT_TRUE(CreateImage(3, 3, ifR8G8B8, image));
  for (Integer i = 0; i < 9; ++i) SetImagePixel32(image, i % 3, i / 3, {Byte(i), 0, 0, 255});
  ASSERT_TRUE(FlipImage(image));
  EXPECT_EQ(GetImagePixel32(image, 0, 0).B, 6);
  EXPECT_EQ(GetImagePixel32(image, 2, 1).B, 5);
  ASSERT_TRUE(MirrorImage(image));
  EXPECT_EQ(GetImagePixel32(image, 0, 0).B, 8);
  EXPECT_EQ(GetImagePixel32(image, 1, 2).B, 1);
  TImage zero;
  EXPECT_FALSE(FlipImage(zero));
  EXPECT_FALSE(MirrorImage(zero));
}

TEST(ImagingImage, CopyRectIntoAMosaic) {
  // A 256 x 256 tile copied to (256, 0) of a 512 x 512 mosaic changes
  // exactly that block.
  TImage tile, mosaic;
  ASSERT_TRUE(CreateImage(256, 256, ifR8G8B8, tile));
  std::memset(tile.Bits, 0x5A, size_t(tile.Size));
  ASSERT_TRUE(CreateImage(512, 512, ifR8G8B8, mosaic));
  ASSERT_TRUE(CopyImageRect(tile, 0, 0, 256, 256, mosaic, 256, 0));
  for (Integer y = 0; y < 512; ++y)
    for (Integer x = 0; x < 512; ++x) {
      const bool inside = x >= 256 && y < 256;
      ASSERT_EQ(GetImagePixel32(mosaic, x, y).G, inside ? 0x5A : 0) << x << "," << y;
    }

  // From a Gray8 source: B = G = R = the level.
  TImage gray;
  ASSERT_TRUE(CreateImage(2, 2, ifGray8, gray));
  gray.Data()[3] = 77;
  ASSERT_TRUE(CopyImageRect(gray, 0, 0, 2, 2, mosaic, 0, 0));
  EXPECT_EQ(GetImagePixel32(mosaic, 1, 1), (TPixel32{77, 77, 77, 255}));

  // A rectangle reaching past the source copies only the overlap; one
  // outside it, or a zeroed source, copies nothing.
  TImage small;
  ASSERT_TRUE(CreateImage(4, 4, ifR8G8B8, small));
  ASSERT_TRUE(CopyImageRect(tile, 254, 254, 10, 10, small, 0, 0));
  EXPECT_EQ(GetImagePixel32(small, 1, 1).G, 0x5A);
  EXPECT_EQ(GetImagePixel32(small, 2, 2).G, 0);
  EXPECT_FALSE(CopyImageRect(tile, 300, 0, 10, 10, small, 0, 0));
  TImage zero;
  EXPECT_FALSE(CopyImageRect(zero, 0, 0, 1, 1, small, 0, 0));
}

// A copy inside one image reads every pixel before it is overwritten, in
// whichever direction the rectangles overlap: each copied pixel is the
// one the source held before, and a stretch inside it gives what the
// same stretch from a clone gives.
TEST(ImagingImage, CopiesInsideOneImage) {
  struct Case {
    Integer sx, sy, w, h, dx, dy;
  } const cases[] = {
      {0, 0, 4, 3, 0, 1}, {0, 1, 4, 3, 0, 0}, {0, 0, 4, 3, 1, 0}, {1, 0, 4, 3, 0, 0},
      {0, 0, 3, 3, 1, 1}, {1, 1, 3, 3, 0, 0}, {1, 0, 3, 3, 0, 1}, {0, 1, 3, 3, 1, 0},
      {0, 0, 5, 4, 0, 0}, {0, 0, 2, 2, 3, 2},
  };
  for (TImageDataFormat format : {ifGray8, ifR8G8B8, ifA32R32G32B32F, ifDXT1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(GetDataFormatName(format) + " (" + std::to_string(c.sx) + "," + std::to_string(c.sy) + ") " +
                   std::to_string(c.w) + "x" + std::to_string(c.h) + " to (" + std::to_string(c.dx) + "," +
                   std::to_string(c.dy) + ")");
      TImage image, before;
      ASSERT_TRUE(CreateImage(5, 4, format, image));
      for (Integer i = 0; i < image.Size; ++i) image.Data()[i] = Byte(i * 37 + 11);
      ASSERT_TRUE(CloneImage(image, before));
      ASSERT_TRUE(CopyImageRect(image, c.sx, c.sy, c.w, c.h, image, c.dx, c.dy));
      if (GetFormatInfo(format)->IsSpecial) {
        // Re-encoded whole: the same as the copy from a clone.
        TImage expected, source;
        ASSERT_TRUE(CloneImage(before, expected));
        ASSERT_TRUE(CloneImage(before, source));
        ASSERT_TRUE(CopyImageRect(source, c.sx, c.sy, c.w, c.h, expected, c.dx, c.dy));
        EXPECT_EQ(std::memcmp(image.Bits, expected.Bits, size_t(image.Size)), 0);
        continue;
      }
      const Integer bpp = GetFormatInfo(format)->BytesPerPixel;
      for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 5; ++x) {
          const bool copied = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
          const Integer fromX = copied ? x - c.dx + c.sx : x, fromY = copied ? y - c.dy + c.sy : y;
          ASSERT_EQ(std::memcmp(image.Data() + (y * 5 + x) * bpp, before.Data() + (fromY * 5 + fromX) * bpp,
                                size_t(bpp)),
                    0)
              << x << "," << y;
        }
    }
  }
  // Stretches that grow and shrink over their own source.
  struct Stretch {
    Integer sx, sy, sw, sh, dx, dy, dw, dh;
  } const stretches[] = {{0, 0, 3, 2, 1, 1, 4, 3}, {1, 1, 4, 3, 0, 0, 3, 2}, {0, 0, 5, 4, 0, 0, 5, 3}};
  for (TStretchFilter filter : {sfNearest, sfBilinear})
    for (const Stretch& t : stretches) {
      SCOPED_TRACE("stretch " + std::to_string(t.dx) + "," + std::to_string(t.dy) + " filter " +
                   std::to_string(filter));
      TImage image, expected, source;
      ASSERT_TRUE(CreateImage(5, 4, ifR8G8B8, image));
      for (Integer i = 0; i < image.Size; ++i) image.Data()[i] = Byte(i * 37 + 11);
      ASSERT_TRUE(CloneImage(image, expected));
      ASSERT_TRUE(CloneImage(image, source));
      ASSERT_TRUE(StretchImageRect(image, t.sx, t.sy, t.sw, t.sh, image, t.dx, t.dy, t.dw, t.dh, filter));
      ASSERT_TRUE(StretchImageRect(source, t.sx, t.sy, t.sw, t.sh, expected, t.dx, t.dy, t.dw, t.dh, filter));
      EXPECT_EQ(std::memcmp(image.Bits, expected.Bits, size_t(image.Size)), 0);
    }
}

TEST(ImagingImage, FillAndReplace) {
  struct Case {
    TImageDataFormat format;
    Byte fill[16];
  } const cases[] = {
      {ifGray8, {9}},
      {ifR5G6B5, {0x34, 0x12}},
      {ifR8G8B8, {1, 2, 3}},
      {ifA8R8G8B8, {1, 2, 3, 4}},
      {ifA32R32G32B32F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetDataFormatName(c.format));
    TImage image;
    ASSERT_TRUE(CreateImage(5, 4, c.format, image));
    const Integer bpp = GetFormatInfo(c.format)->BytesPerPixel;
    ASSERT_TRUE(FillImageRect(image, 3, 2, 10, 10, c.fill));  // clipped to 2 x 2
    for (Integer y = 0; y < 4; ++y)
      for (Integer x = 0; x < 5; ++x) {
        const Byte* p = image.Data() + (y * 5 + x) * bpp;
        const bool inside = x >= 3 && y >= 2;
        ASSERT_EQ(std::memcmp(p, c.fill, size_t(bpp)) == 0, inside) << x << "," << y;
      }
    const Byte zero[16] = {};
    ASSERT_TRUE(ReplaceImageColor(image, 0, 0, 4, 4, c.fill, zero));
    EXPECT_EQ(std::memcmp(image.Data() + (3 * 5 + 4) * bpp, c.fill, size_t(bpp)), 0);
    EXPECT_EQ(std::memcmp(image.Data() + (3 * 5 + 3) * bpp, zero, size_t(bpp)), 0);
    EXPECT_FALSE(FillImageRect(image, 5, 0, 3, 3, c.fill));
  }
}

// Colours copied or stretched into an indexed image take the nearest
// entries of its own palette: the indices of a palette made for the
// source would name other colours there.
TEST(ImagingImage, CopiesIntoAnIndexedImageTakeItsPalette) {
  TImage source;
  ASSERT_TRUE(CreateImage(2, 2, ifR8G8B8, source));
  const Byte colours[4][3] = {{200, 200, 200}, {17, 17, 17}, {0, 0, 255}, {90, 100, 110}};  // B, G, R
  std::memcpy(source.Data(), colours, sizeof colours);
  for (int stretch = 0; stretch <= 1; ++stretch) {
    SCOPED_TRACE(stretch ? "stretch" : "copy");
    TImage indexed;
    ASSERT_TRUE(CreateImage(6, 6, ifIndex8, indexed));
    FillGrayscalePalette(indexed.Palette, 256);
    if (stretch)
      ASSERT_TRUE(StretchImageRect(source, 0, 0, 2, 2, indexed, 1, 1, 4, 4, sfBicubic));
    else
      ASSERT_TRUE(CopyImageRect(source, 0, 0, 2, 2, indexed, 1, 1));
    const Integer step = stretch ? 2 : 1;
    const Byte expected[4] = {200, 17, 0, 100};  // the gray entries nearest by the palette search
    for (Integer i = 0; i < 4; ++i) {
      const TPixel32 c = GetImagePixel32(indexed, 1 + (i % 2) * step, 1 + (i / 2) * step);
      EXPECT_EQ(c.R, expected[i]) << i;
      EXPECT_EQ(c.G, expected[i]) << i;
    }
    EXPECT_EQ(indexed.Palette[255].R, 255);  // the palette is the destination's still
  }
}

TEST(ImagingImage, StretchOfEqualSizesIsACopy) {
  TImage src, dst;
  ASSERT_TRUE(CreateImage(3, 3, ifR8G8B8, src));
  for (Integer i = 0; i < src.Size; ++i) src.Data()[i] = Byte(i * 7);
  ASSERT_TRUE(CreateImage(3, 3, ifR8G8B8, dst));
  ASSERT_TRUE(StretchImageRect(src, 0, 0, 3, 3, dst, 0, 0, 3, 3, sfLanczos));
  EXPECT_EQ(std::memcmp(src.Bits, dst.Bits, size_t(src.Size)), 0);
}

TEST(ImagingImage, SwapChannels) {
  // R8G8B8 and A8R8G8B8 exchange bytes; 16-bit, float and indexed images
  // their channels or palette; twins change format by the exchange.
  TImage rgb;
  ASSERT_TRUE(CreateImage(1, 1, ifR8G8B8, rgb));
  SetImagePixel32(rgb, 0, 0, {1, 2, 3, 255});
  ASSERT_TRUE(SwapImageChannels(rgb, 0, 2));
  EXPECT_EQ(GetImagePixel32(rgb, 0, 0), (TPixel32{3, 2, 1, 255}));
  EXPECT_FALSE(SwapImageChannels(rgb, 1, 1));

  TImage wide;
  ASSERT_TRUE(CreateImage(1, 1, ifR16G16B16, wide));
  const Word words[3] = {100, 200, 300};  // B, G, R
  std::memcpy(wide.Bits, words, 6);
  ASSERT_TRUE(ChangeImageFormat(wide, ifB16G16R16));
  EXPECT_EQ(wide.Format, ifB16G16R16);
  const Word* w = static_cast<const Word*>(wide.Bits);
  EXPECT_EQ(w[0], 300);
  EXPECT_EQ(w[2], 100);

  TImage indexed;
  ASSERT_TRUE(CreateImage(1, 1, ifIndex8, indexed));
  indexed.Palette[0] = {10, 20, 30, 40};
  ASSERT_TRUE(SwapImageChannels(indexed, 3, 0));
  EXPECT_EQ(indexed.Palette[0], (TPixel32{40, 20, 30, 10}));

  // Gray with alpha: exchanging with channel 3 exchanges level and alpha.
  TImage gray;
  ASSERT_TRUE(CreateImage(1, 1, ifA8Gray8, gray));
  gray.Data()[0] = 50;
  gray.Data()[1] = 200;
  ASSERT_TRUE(SwapImageChannels(gray, 3, 1));
  EXPECT_EQ(gray.Data()[0], 200);
  EXPECT_EQ(gray.Data()[1], 50);
}

TEST(ImagingImage, ChangeFormatReportsFailuresWithTheImage) {
  TImage image;
  ASSERT_TRUE(CreateImage(8, 8, ifA8R8G8B8, image));
  EXPECT_TRUE(ChangeImageFormat(image, ifDefault));  // the same format
  EXPECT_EQ(image.Format, ifA8R8G8B8);
  EXPECT_FALSE(ChangeImageFormat(image, 3));
  TImage zero;
  EXPECT_FALSE(ChangeImageFormat(zero, ifGray8));
  // A conversion into a block format, whose coder is not part of the core
  // unless installed, fails with the conversion message around the reason.
  SetSpecialConverter(nullptr);
  try {
    ChangeImageFormat(image, ifDXT1);
    ADD_FAILURE() << "no error";
  } catch (const EImagingError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Error while converting image to format \"DXT1\". Image @", 0), 0u)
        << message;
    EXPECT_NE(message.find(" Exception Message: "), std::string::npos);
  }
  EXPECT_EQ(image.Format, ifA8R8G8B8);
  SetSpecialConverter(ConvertSpecialFormats);
}

TEST(ImagingPalettes, FillAndSearch) {
  TPixel32 palette[256];
  FillCustomPalette(palette, 256, 3, 3, 2, 255);
  EXPECT_EQ(palette[255], (TPixel32{255, 255, 255, 255}));
  EXPECT_EQ(palette[0x20], (TPixel32{0, 0, 36, 255}));
  FillGrayscalePalette(palette, 256);
  EXPECT_EQ(palette[7], (TPixel32{7, 7, 7, 255}));
  SwapPaletteChannels(palette, 256, 0, 3);
  EXPECT_EQ(palette[7], (TPixel32{255, 7, 7, 7}));
  EXPECT_THROW(FillGrayscalePalette(nullptr, 4), EImagingError);

  // A colour 1020 away from the only entry still finds it: an indexed
  // image never gets index -1 (stored as 255).
  const TPixel32 black[1] = {{0, 0, 0, 0}};
  EXPECT_EQ(FindPaletteColor(black, 1, {255, 255, 255, 255}), 0);
  TImage indexed;
  ASSERT_TRUE(CreateImage(1, 1, ifIndex8, indexed));
  SetImagePixel32(indexed, 0, 0, {255, 255, 255, 255});
  EXPECT_EQ(indexed.Data()[0], 0);
}


// A record that shares the pixels of a block-format destination (a copy
// of the record, not of the pixels) is the source as it was: decoding the
// destination for the copy frees the pixels the record points at.
TEST(ImagingImage, CopiesFromARecordSharingABlockImage) {
  for (int stretch = 0; stretch <= 1; ++stretch) {
    SCOPED_TRACE(stretch ? "stretch" : "copy");
    TImage image, expected, source;
    ASSERT_TRUE(CreateImage(8, 8, ifDXT1, image));
    for (Integer i = 0; i < image.Size; ++i) image.Data()[i] = Byte(i * 37 + 11);
    ASSERT_TRUE(CloneImage(image, expected));
    ASSERT_TRUE(CloneImage(image, source));
    const TImageData alias = image;  // the same pixels, released with image
    if (stretch) {
      ASSERT_TRUE(StretchImageRect(alias, 0, 0, 4, 4, image, 4, 4, 2, 2, sfBilinear));
      ASSERT_TRUE(StretchImageRect(source, 0, 0, 4, 4, expected, 4, 4, 2, 2, sfBilinear));
    } else {
      ASSERT_TRUE(CopyImageRect(alias, 0, 0, 4, 4, image, 4, 4));
      ASSERT_TRUE(CopyImageRect(source, 0, 0, 4, 4, expected, 4, 4));
    }
    EXPECT_EQ(std::memcmp(image.Bits, expected.Bits, size_t(image.Size)), 0);
  }
}

}  // namespace
}  // namespace imaging
