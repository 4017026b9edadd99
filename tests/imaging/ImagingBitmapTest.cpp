// The BMP codec against netpbm and ImageMagick, its writer's headers (other
// readers read its pixels in ImagingWritersTest), and hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imaging/ImagingBitmap.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;
using test::TPnm;

std::string U16(unsigned v) { return {char(v), char(v >> 8)}; }
std::string U32(unsigned v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A bitmap file with a 40-byte header; the data follows the palette.
std::string Bitmap(int Width, int Height, int Bits, unsigned Compression, const std::string& Palette,
                   const std::string& Data, unsigned SizeImage = ~0u, unsigned HeaderSize = 40) {
  const unsigned offset = 14 + HeaderSize + unsigned(Palette.size());
  std::string header = U32(HeaderSize) + U32(unsigned(Width)) + U32(unsigned(Height)) + U16(1) +
                       U16(unsigned(Bits)) + U32(Compression) +
                       U32(SizeImage == ~0u ? unsigned(Data.size()) : SizeImage) + U32(2835) +
                       U32(2835) + U32(0) + U32(0);
  header.resize(HeaderSize, '\0');
  return "BM" + U32(offset + unsigned(Data.size())) + U32(0) + U32(offset) + header + Palette + Data;
}

std::string Gray16Palette() {
  std::string p;
  for (int i = 0; i < 16; ++i) p += std::string{char(i * 16), char(255 - i * 16), char(i * 8), 0};
  return p;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// The first image of a bitmap held in memory.
bool LoadBitmap(const std::string& File, TImageData& Image) {
  return ReadImageMemory(File.data(), Integer(File.size()), Image);
}

// Our pixels as 8-bit RGB samples (an indexed or 16-bit image is converted
// first).
std::string RgbSamples(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifR8G8B8));
  return test::PnmOf(copy).Samples;
}

// Another reader's pixels of a file, as RGB samples: netpbm's, or
// ImageMagick's where netpbm refuses the file (it reads no masks after a
// 40-byte header and is strict about run-length rows).
std::string ReadWithTool(const testsupport::ScratchFolder& dir, const std::string& Path,
                         bool Netpbm = true) {
  const std::string ppm = dir / "ref.ppm";
  if (Netpbm)
    EXPECT_TRUE(test::Netpbm("bmptopnm", Path + " 2>/dev/null | ppmtoppm > " + ppm));
  else
    EXPECT_TRUE(test::Convert(Path + " -depth 8 " + ppm + " 2>/dev/null"));
  return test::ReadPnm(ppm).Samples;
}

TEST(ImagingBitmap, ReadsWhatOtherToolsWrite) {
  testsupport::ScratchFolder dir;
  const std::string in = dir / "in.ppm";
  ASSERT_TRUE(test::Convert("-seed 3 -size 37x23 plasma:fractal -depth 8 " + in));
  for (int colours : {2, 16, 200})
    ASSERT_TRUE(test::Convert(in + " -colors " + std::to_string(colours) + " -depth 8 " +
                              dir / ("c" + std::to_string(colours) + ".ppm")));
  struct Case {
    const char* name;
    const char* tool;
    const char* package;
    std::string args;  // write the file to standard output
    TImageDataFormat format;
    int tolerance;
    bool netpbm = true;  // read back by netpbm, else by ImageMagick
  } const cases[] = {
      {"b1.bmp", "ppmtobmp", "netpbm", "-bpp 1 " + dir / "c2.ppm", ifIndex8, 0},
      {"b4.bmp", "ppmtobmp", "netpbm", "-bpp 4 " + dir / "c16.ppm", ifIndex8, 0},
      {"os2.bmp", "ppmtobmp", "netpbm", "-os2 -bpp 4 " + dir / "c16.ppm", ifIndex8, 0},
      {"b8.bmp", "ppmtobmp", "netpbm", "-bpp 8 " + dir / "c200.ppm", ifIndex8, 0},
      {"b24.bmp", "ppmtobmp", "netpbm", "-bpp 24 " + in, ifR8G8B8, 0},
      {"rle8.bmp", "convert", "imagemagick",
       dir / "c200.ppm" + " -type Palette -compress RLE BMP3:-", ifIndex8, 0, false},
      // 16 bits with bit fields (124-byte headers); 5- and 6-bit values are
      // widened by slightly different rules.
      {"b565.bmp", "convert", "imagemagick", in + " -define bmp:subtype=RGB565 BMP:-", ifR5G6B5, 1},
      {"b555.bmp", "convert", "imagemagick", in + " -define bmp:subtype=RGB555 BMP:-", ifX1R5G5B5,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    ASSERT_TRUE(testsupport::RunTool(c.tool, c.package, c.args + " > " + path + " 2>/dev/null"));
    TImage image;
    ASSERT_TRUE(ReadImageFile(path, image));
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.Width, 37);
    EXPECT_EQ(image.Height, 23);
    EXPECT_LE(test::MaxDifference(RgbSamples(image), ReadWithTool(dir, path, c.netpbm)),
              c.tolerance);
  }
}

TEST(ImagingBitmap, TopDownAndHandMadeFiles) {
  // A 3 x 2 24-bit file, rows of 12 bytes (3 bytes of padding), bottom row
  // first; with a negative height the same rows are top first.
  const std::string rows = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0});
  TImage bottomUp, topDown;
  ASSERT_TRUE(LoadBitmap(Bitmap(3, 2, 24, 0, "", rows), bottomUp));
  ASSERT_TRUE(LoadBitmap(Bitmap(3, -2, 24, 0, "", rows), topDown));
  EXPECT_EQ(bottomUp.Data()[0], 11);
  EXPECT_EQ(topDown.Data()[0], 1);
  EXPECT_EQ(topDown.Height, 2);

  // 32 bits whose alpha bytes are all 0: X8R8G8B8; one alpha set: A8R8G8B8.
  TImage x8, a8;
  ASSERT_TRUE(LoadBitmap(Bitmap(1, 2, 32, 0, "", Bytes({1, 2, 3, 0, 4, 5, 6, 0})), x8));
  EXPECT_EQ(x8.Format, ifX8R8G8B8);
  ASSERT_TRUE(LoadBitmap(Bitmap(1, 2, 32, 0, "", Bytes({1, 2, 3, 0, 4, 5, 6, 9})), a8));
  EXPECT_EQ(a8.Format, ifA8R8G8B8);

  // 16 bits uncompressed: A1R5G5B5 only when a top bit is set.
  TImage x1, a1;
  ASSERT_TRUE(LoadBitmap(Bitmap(2, 1, 16, 0, "", Bytes({0xFF, 0x7F, 0, 0})), x1));
  EXPECT_EQ(x1.Format, ifX1R5G5B5);
  ASSERT_TRUE(LoadBitmap(Bitmap(2, 1, 16, 0, "", Bytes({0xFF, 0xFF, 0, 0})), a1));
  EXPECT_EQ(a1.Format, ifA1R5G5B5);

  // A 1-bit file: two palette entries from the file, opaque, one index a
  // pixel.
  TImage mono;
  ASSERT_TRUE(LoadBitmap(Bitmap(3, 1, 1, 0, Bytes({9, 8, 7, 0, 1, 2, 3, 0}), Bytes({0xA0, 0, 0, 0})),
                         mono));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mono.Bits), 3), Bytes({1, 0, 1}));
  EXPECT_EQ(mono.Palette[1], (TPixel32{1, 2, 3, 255}));
}

TEST(ImagingBitmap, RunLengthDecoding) {
  testsupport::ScratchFolder dir;
  // RLE4: a run of alternating nibbles, an absolute run of five pixels
  // (padded) and runs after it. netpbm reads the same file.
  const std::string rle4 =
      Bitmap(8, 4, 4, 2, Gray16Palette(),
             Bytes({8, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 3, 0xAA, 0, 0, 4, 0xBC, 4, 0xFF,
                    0, 0, 8, 0x9A, 0, 0, 0, 1}));
  testsupport::WriteFileBytes(dir / "rle4.bmp", rle4);
  TImage image;
  ASSERT_TRUE(LoadBitmap(rle4, image));
  EXPECT_EQ(test::MaxDifference(RgbSamples(image), ReadWithTool(dir, dir / "rle4.bmp")), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.Bits) + 24, 8),
            Bytes({1, 2, 1, 2, 1, 2, 1, 2}));  // the bottom row

  // RLE8 delta (0, 2, 3, 1): the next run lands three pixels to the right
  // on the next row; an early end of the bitmap leaves the rest zero.
  TImage delta;
  ASSERT_TRUE(LoadBitmap(Bitmap(6, 2, 8, 1, std::string(1024, '\0'),
                                Bytes({2, 7, 0, 2, 3, 1, 2, 9, 0, 1})),
                         delta));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(delta.Bits), 12),
            Bytes({0, 0, 0, 0, 0, 9, 7, 7, 0, 0, 0, 0}));
}

TEST(ImagingBitmap, WriterHeadersAndPixels) {
  testsupport::ScratchFolder dir;
  struct Case {
    TImageDataFormat format;
    unsigned headerSize, bits, compression;
    const char* imCompression;  // ImageMagick's name; nullptr: not asked
  } const cases[] = {
      {ifGray8, 40, 8, 1, "RLE"},  // an 8-bit gray palette, run-length encoded
      {ifR5G6B5, 40, 16, 3, nullptr},
      {ifA1R5G5B5, 108, 16, 3, nullptr},
      {ifX1R5G5B5, 40, 16, 0, "None"},
      {ifR8G8B8, 40, 24, 0, "None"},
      {ifA8R8G8B8, 108, 32, 3, nullptr},
  };
  const std::string in = dir / "in.ppm";
  ASSERT_TRUE(test::Convert("-seed 8 -size 29x13 plasma:fractal -depth 8 " + in));
  for (const Case& c : cases) {
    SCOPED_TRACE(GetDataFormatName(c.format));
    TImage image;
    test::ImageOf(test::ReadPnm(in), image);
    ASSERT_TRUE(ChangeImageFormat(image, c.format));
    const std::string path = dir / "out.bmp";
    ASSERT_TRUE(WriteImageFile(path, image));
    const std::string file = testsupport::ReadFileBytes(path);
    auto u32 = [&](size_t at) {
      return unsigned(Byte(file[at])) | unsigned(Byte(file[at + 1])) << 8 |
             unsigned(Byte(file[at + 2])) << 16 | unsigned(Byte(file[at + 3])) << 24;
    };
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u32(14), c.headerSize);
    EXPECT_EQ(u32(28) & 0xFFFF, c.bits);
    EXPECT_EQ(u32(30), c.compression);
    EXPECT_EQ(u32(38), 2835u);
    EXPECT_EQ(u32(34), file.size() - u32(10));
    if (c.format == ifR5G6B5) {
      EXPECT_EQ(u32(54), 0xF800u);
      EXPECT_EQ(u32(58), 0x07E0u);
      EXPECT_EQ(u32(62), 0x001Fu);
    }
    if (c.format == ifA1R5G5B5) {
      EXPECT_EQ(u32(14 + 40), 0x7C00u);
      EXPECT_EQ(u32(14 + 52), 0x8000u);
    }
    if (c.format == ifA8R8G8B8) {
      EXPECT_EQ(u32(14 + 40), 0x00FF0000u);
      EXPECT_EQ(u32(14 + 52), 0xFF000000u);
    }
    if (c.imCompression) {
      ASSERT_TRUE(testsupport::RunTool("identify", "imagemagick",
                                       "-format %C " + path + " > " + dir / "c.txt"));
      EXPECT_EQ(testsupport::ReadFileBytes(dir / "c.txt"), c.imCompression);
    }
    // Other readers read the pixels back in ImagingWritersTest; so do we.
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
  }
}

// A 32-bit image's alpha survives a save whatever it holds: a fully
// transparent one comes back transparent, here and in ImageMagick.
TEST(ImagingBitmap, AlphaOfZerosIsKeptBy32BitFiles) {
  testsupport::ScratchFolder dir;
  for (const Byte alpha : {Byte(0), Byte(128)}) {
    SCOPED_TRACE(int(alpha));
    TImage image;
    ASSERT_TRUE(CreateImage(5, 3, ifA8R8G8B8, image));
    Byte* bits = static_cast<Byte*>(image.Bits);
    for (Integer i = 0; i < image.Size; ++i) bits[i] = i % 4 == 3 ? alpha : Byte(i * 29);
    const std::string path = dir / "alpha.bmp";
    ASSERT_TRUE(WriteImageFile(path, image));
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(back.Format, ifA8R8G8B8);
    ASSERT_EQ(back.Size, image.Size);
    EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
    ASSERT_TRUE(test::Convert(path + " -format %[fx:maxima.a*255] info: > " + dir / "a.txt"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "a.txt"), std::to_string(alpha));
  }
}

// A 5-5-5 image whose unused top bits are mixed is written with them clear:
// a reader takes a set one in a plain 16-bit file for alpha (it read back
// as A1R5G5B5, some pixels transparent).
TEST(ImagingBitmap, TheUnusedBitOfFiveBitChannelsIsWrittenClear) {
  testsupport::ScratchFolder dir;
  TImage image;
  ASSERT_TRUE(CreateImage(3, 1, ifX1R5G5B5, image));
  const Word words[3] = {0x801F, 0x03E0, 0xFC00};
  std::memcpy(image.Bits, words, sizeof words);
  const std::string path = dir / "x1.bmp";
  ASSERT_TRUE(WriteImageFile(path, image));
  TImage back;
  ASSERT_TRUE(ReadImageFile(path, back));
  EXPECT_EQ(back.Format, ifX1R5G5B5);
  for (Integer x = 0; x < 3; ++x) {
    EXPECT_EQ(GetImagePixel32(back, x, 0).Color(), GetImagePixel32(image, x, 0).Color()) << x;
    EXPECT_EQ(GetImagePixel32(back, x, 0).A, 255) << x;
  }
}

TEST(ImagingBitmap, RunLengthEncoding) {
  // 256 equal pixels: (255, v), (1, v), end of line; then end of bitmap.
  TImage image;
  ASSERT_TRUE(CreateImage(256, 1, ifIndex8, image));
  std::memset(image.Bits, 5, 256);
  std::string block(4096, '\0');
  Integer size = Integer(block.size());
  ASSERT_TRUE(WriteImageMemory("bmp", block.data(), size, image));
  EXPECT_EQ(block.substr(size_t(size) - 8, 8), Bytes({255, 5, 1, 5, 0, 0, 0, 1}));

  // Literal runs of three or more differing pixels, padded to even length.
  ASSERT_TRUE(CreateImage(6, 1, ifIndex8, image));
  const Byte row[6] = {1, 2, 3, 4, 4, 4};
  std::memcpy(image.Bits, row, 6);
  size = Integer(block.size());
  ASSERT_TRUE(WriteImageMemory("bmp", block.data(), size, image));
  EXPECT_EQ(block.substr(size_t(size) - 12, 12), Bytes({0, 3, 1, 2, 3, 0, 3, 4, 0, 0, 0, 1}));

  // Without RLE the 8-bit rows go as they are.
  ASSERT_TRUE(PushOptions());
  ASSERT_TRUE(SetImagingOption(ImagingBitmapRLE, 0));
  size = Integer(block.size());
  ASSERT_TRUE(WriteImageMemory("bmp", block.data(), size, image));
  PopOptions();
  EXPECT_EQ(block.substr(size_t(size) - 8, 8), Bytes({1, 2, 3, 4, 4, 4, 0, 0}));
}

TEST(ImagingBitmap, HostileFiles) {
  const std::string rows24 = std::string(24, '\x40');
  struct Case {
    const char* what;
    std::string file;
    const char* reason;  // in the error; nullptr: the load returns false
  } const cases[] = {
      {"rows cut short", Bitmap(3, 2, 24, 0, "", rows24.substr(0, 15)), "ends early"},
      {"embedded PNG data", Bitmap(3, 2, 24, 5, "", rows24), "Unsupported bitmap compression 5"},
      {"RLE8 on 24 bits", Bitmap(3, 2, 24, 1, "", rows24), "does not fit"},
      {"zero width", Bitmap(0, 2, 24, 0, "", rows24), "Invalid bitmap size"},
      {"negative width", Bitmap(-3, 2, 24, 0, "", rows24), "Invalid bitmap size"},
      {"most negative height", Bitmap(3, int(0x80000000u), 24, 0, "", rows24), "Invalid bitmap size"},
      {"4 GiB of pixels", Bitmap(0x10000, 0x10000, 8, 0, "", rows24), "Invalid bitmap size"},
      {"header too small", Bitmap(3, 2, 24, 0, "", rows24, ~0u, 8), "header size"},
      {"header cut", Bitmap(3, 2, 24, 0, "", "").substr(0, 30), "ends early"},
      {"palette cut", Bitmap(4, 1, 8, 0, "", "").substr(0, 60), "ends early"},
      {"RLE run cut", Bitmap(4, 2, 8, 1, std::string(1024, '\0'), Bytes({2, 7, 0, 0, 3})), "ends early"},
      {"RLE absolute run cut", Bitmap(4, 2, 8, 1, std::string(1024, '\0'), Bytes({0, 4, 1, 2})),
       "ends early"},
      {"7 bits a pixel", Bitmap(3, 2, 7, 0, "", rows24), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TImage image;
    if (!c.reason) {
      EXPECT_FALSE(LoadBitmap(c.file, image));
      continue;
    }
    try {
      LoadBitmap(c.file, image);
      ADD_FAILURE() << "no error";
    } catch (const EImagingError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(image.Bits, nullptr);
  }

  // Runs and deltas that point out of the image: runs are cut at the right
  // edge, a delta out of the image ends the decoding; nothing is written
  // outside. The image size field is capped at the data present, so a
  // field of nearly 4 GiB costs nothing.
  const std::string palette(1024, '\0');
  TImage cut;
  ASSERT_TRUE(LoadBitmap(Bitmap(4, 2, 8, 1, palette, Bytes({9, 7, 0, 2, 200, 0, 3, 8}), 0xFFFFFFF0u),
                         cut));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(cut.Bits), 8), Bytes({0, 0, 0, 0, 7, 7, 7, 7}));
  TImage below;
  ASSERT_TRUE(LoadBitmap(Bitmap(4, 2, 8, 1, palette, Bytes({2, 7, 0, 2, 0, 5, 3, 8, 0, 1})), below));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(below.Bits), 8), Bytes({0, 0, 0, 0, 7, 7, 0, 0}));
  TImage wide;
  ASSERT_TRUE(LoadBitmap(Bitmap(4, 1, 8, 1, palette, Bytes({0, 6, 1, 2, 3, 4, 5, 6, 0, 1})), wide));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(wide.Bits), 4), Bytes({1, 2, 3, 4}));
}

// An indexed record without its palette is saved with a colour table of
// zeros, so other readers find the pixels where the header says.
TEST(ImagingBitmap, AnIndexedImageWithoutItsPaletteSavesAWholeFile) {
  testsupport::ScratchFolder dir;
  TImage indexed;
  ASSERT_TRUE(CreateImage(5, 3, ifIndex8, indexed));
  for (Integer i = 0; i < 15; ++i) indexed.Data()[i] = Byte(i);
  TPixel32* palette = indexed.Palette;
  indexed.Palette = nullptr;
  for (int rle = 0; rle <= 1; ++rle) {
    SCOPED_TRACE(rle ? "RLE8" : "uncompressed");
    ASSERT_TRUE(SetImagingOption(ImagingBitmapRLE, rle));
    const std::string path = dir / "nil.bmp";
    ASSERT_TRUE(WriteImageFile(path, indexed));
    EXPECT_TRUE(test::Convert(path + " " + dir / "nil.ppm"));
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(std::memcmp(back.Data(), indexed.Data(), 15), 0);
  }
  ASSERT_TRUE(SetImagingOption(ImagingBitmapRLE, 1));
  indexed.Palette = palette;
}

}  // namespace
}  // namespace imaging
