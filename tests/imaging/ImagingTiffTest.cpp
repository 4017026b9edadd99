// The TIFF codec against libtiff's tools, netpbm and ImageMagick: files
// they write load with the mapped data format and their pixels, files we
// write carry the tags asked for (other readers read their pixels in
// ImagingWritersTest).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>

#include "imaging/ImagingTestSupport.h"
#include "imaging/ImagingTiff.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "support/FileSizeLimit.h"
#include "support/Watchdog.h"

namespace imaging {
namespace {

using test::TImage;
using testsupport::ScratchFolder;

bool Tiff(const std::string& Tool, const std::string& Args) {
  return testsupport::RunTool(Tool, "libtiff-tools", Args);
}

TTiffFileFormat* TiffFormat() {
  return static_cast<TTiffFileFormat*>(FindFormatByClass(&TTiffFileFormat::StaticClass()));
}

// The values tiffdump shows for a tag of directory Dir ("" when absent).
std::string TagValues(const ScratchFolder& dir, const std::string& Path, int Tag, int Dir = 0) {
  const std::string out = dir / "dump.txt";
  EXPECT_TRUE(Tiff("tiffdump", Path + " > " + out));
  const std::string text = testsupport::ReadFileBytes(out);
  size_t start = 0;
  for (int d = 0; d <= Dir; ++d) {
    start = text.find("Directory " + std::to_string(d) + ":", start);
    if (start == std::string::npos) return "";
  }
  const size_t end = text.find("Directory " + std::to_string(Dir + 1) + ":", start);
  const std::string section = text.substr(start, end == std::string::npos ? end : end - start);
  std::smatch m;
  if (!std::regex_search(section, m, std::regex("\\(" + std::to_string(Tag) + "\\) [A-Z]+ \\(\\d+\\) \\d+<([^>]*)>")))
    return "";
  return m[1];
}

// 8-bit RGB samples of any image of ours.
std::string RgbSamples(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifR8G8B8));
  return test::PnmOf(copy).Samples;
}

// ImageMagick's RGB samples of a file.
std::string ToolRgb(const ScratchFolder& dir, const std::string& Path) {
  const std::string ppm = dir / "ref.ppm";
  EXPECT_TRUE(test::Convert(Path + " -depth 8 " + ppm));
  return test::ReadPnm(ppm).Samples;
}

class ImagingTiff : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PushOptions());
    In = Dir / "in.ppm";
    ASSERT_TRUE(test::Convert("-seed 5 -size 37x23 plasma:fractal -depth 8 " + In));
    Base = Dir / "base.tif";
    ASSERT_TRUE(test::Convert(In + " -compress none " + Base));
  }
  void TearDown() override {
    PopOptions();
    GlobalMetadata()->ClearMetaItemsForSaving();
  }

  ScratchFolder Dir;
  std::string In, Base;
};

TEST_F(ImagingTiff, ReadsTiffcpCompressionsAndLayouts) {
  const std::string source = test::ReadPnm(In).Samples;
  struct Case {
    const char* args;
    TImageDataFormat format;
    int tolerance;  // JPEG is compared with libtiff's own RGBA reading
  } cases[] = {
      {"-c none", ifR8G8B8, 0},     {"-c lzw", ifR8G8B8, 0},
      {"-c packbits", ifR8G8B8, 0}, {"-c zip", ifR8G8B8, 0},
      {"-c jpeg:90", ifA8R8G8B8, -1}, {"-p separate", ifA8R8G8B8, 0},
      {"-c lzw -s -r 5", ifR8G8B8, 0}, {"-t -w 16 -l 16", ifR8G8B8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string path = Dir / "c.tif";
    ASSERT_TRUE(Tiff("tiffcp", std::string(c.args) + " " + Base + " " + path));
    TImage image;
    ASSERT_NO_THROW(ASSERT_TRUE(ReadImageFile(path, image)));
    EXPECT_EQ(image.Format, c.format);
    if (c.tolerance < 0) {
      const std::string rgba = Dir / "rgba.tif";
      ASSERT_TRUE(Tiff("tiff2rgba", path + " " + rgba));
      EXPECT_EQ(RgbSamples(image), ToolRgb(Dir, rgba));
    } else {
      EXPECT_EQ(RgbSamples(image), source);
    }
  }
}

TEST_F(ImagingTiff, ReadsGrayBinaryDeepFloatAndPaletteFiles) {
  const std::string pgm = Dir / "in.pgm", pbm = Dir / "in.pbm";
  ASSERT_TRUE(test::Convert(In + " -colorspace Gray -depth 8 " + pgm));
  ASSERT_TRUE(test::Convert(In + " -colorspace Gray -threshold 50% " + pbm));
  const std::string grayTif = Dir / "g.tif", bitTif = Dir / "b.tif";
  ASSERT_TRUE(test::Netpbm("pnmtotiff", "-miniswhite " + pgm + " > " + grayTif));
  ASSERT_TRUE(test::Netpbm("pnmtotiff", "-miniswhite " + pbm + " > " + bitTif));
  ASSERT_EQ(TagValues(Dir, grayTif, 262), "0");

  TImage gray;
  ASSERT_TRUE(ReadImageFile(grayTif, gray));
  EXPECT_EQ(gray.Format, ifGray8);
  EXPECT_EQ(test::PnmOf(gray).Samples, test::ReadPnm(pgm).Samples);

  // Binary: 1 is white, rows padded to bytes, as in a raw PBM inverted.
  TImage binary;
  ASSERT_TRUE(ReadImageFile(bitTif, binary));
  ASSERT_EQ(binary.Format, ifBinary);
  const std::string pbmBytes = testsupport::ReadFileBytes(pbm);
  const std::string raster = pbmBytes.substr(pbmBytes.size() - size_t(binary.Size));
  const Byte* bits = static_cast<const Byte*>(binary.Bits);
  const int stride = (binary.Width + 7) / 8;
  for (int y = 0; y < binary.Height; ++y)
    for (int x = 0; x < binary.Width; ++x) {
      const bool pbmBlack = (Byte(raster[size_t(y * stride + x / 8)]) >> (7 - x % 8)) & 1;
      const bool ourWhite = (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_NE(pbmBlack, ourWhite) << x << "," << y;
    }

  // 16-bit RGB: ImageMagick widens each 8-bit sample by 257.
  const std::string deep = Dir / "deep.tif";
  ASSERT_TRUE(test::Convert(In + " -depth 16 " + deep));
  TImage rgb16;
  ASSERT_TRUE(ReadImageFile(deep, rgb16));
  ASSERT_EQ(rgb16.Format, ifR16G16B16);
  const std::string source = test::ReadPnm(In).Samples;
  const Word* w = static_cast<const Word*>(rgb16.Bits);
  for (size_t i = 0; i < source.size(); i += 3) {
    ASSERT_EQ(w[i + 2], Byte(source[i]) * 257);
    ASSERT_EQ(w[i], Byte(source[i + 2]) * 257);
  }

  // Float grey and float RGBA.
  const std::string fgray = Dir / "fg.tif", frgba = Dir / "fa.tif";
  // ImageMagick writes these files but then reports a predictor tag its
  // libtiff does not know, so its exit code is ignored.
  const std::string floats = " -define quantum:format=floating-point -depth 32 -compress none ";
  ASSERT_TRUE(test::Convert(pgm + floats + fgray + " 2>/dev/null; test -s " + fgray));
  ASSERT_TRUE(test::Convert(In + " -alpha set -channel A -fx 0.25 +channel" + floats + frgba +
                            " 2>/dev/null; test -s " + frgba));
  TImage f1, f4;
  ASSERT_TRUE(ReadImageFile(fgray, f1));
  ASSERT_TRUE(ReadImageFile(frgba, f4));
  ASSERT_EQ(f1.Format, ifR32F);
  ASSERT_EQ(f4.Format, ifA32R32G32B32F);
  const std::string graySamples = test::ReadPnm(pgm).Samples;
  for (size_t i = 0; i < graySamples.size(); ++i)
    ASSERT_NEAR(static_cast<const float*>(f1.Bits)[i], Byte(graySamples[i]) / 255.0f, 1e-5);
  const float* px = static_cast<const float*>(f4.Bits);
  EXPECT_NEAR(px[2], Byte(source[0]) / 255.0f, 1e-5);  // red of the first pixel
  EXPECT_NEAR(px[0], Byte(source[2]) / 255.0f, 1e-5);
  EXPECT_NEAR(px[3], 0.25f, 1e-3);

  // A palette file.
  const std::string pal = Dir / "pal.tif";
  ASSERT_TRUE(test::Convert(In + " -colors 60 -type Palette -depth 8 " + pal));
  ASSERT_EQ(TagValues(Dir, pal, 262), "3");
  TImage indexed;
  ASSERT_TRUE(ReadImageFile(pal, indexed));
  EXPECT_EQ(indexed.Format, ifIndex8);
  EXPECT_EQ(RgbSamples(indexed), ToolRgb(Dir, pal));
}

// Tiled pages, 37 x 23 pixels in tiles of 16 x 16, load with their data
// format and ImageMagick's samples (libtiff's RGBA reader mixed up the rows
// of 16-bit and 1-bit grey tiles and the alpha of grey ones); a planar page
// with unassociated alpha goes through that reader, which multiplies the
// colours by the alpha: they come back as stored, to its rounding.
TEST_F(ImagingTiff, TiledPagesAndPlanarAlphaKeepTheirSamples) {
  const std::string alpha = Dir / "alpha.png";
  ASSERT_TRUE(test::Convert(In + " \\( -size 37x23 gradient:white-black \\) -alpha off -compose CopyOpacity -composite " +
                            alpha));
  const struct {
    const char* Options;
    TImageDataFormat Format;
  } cases[] = {{"-colorspace Gray -depth 16 -alpha off", ifGray16}, {"-monochrome -alpha off -depth 1", ifBinary},
               {"-colorspace Gray -depth 8", ifA8Gray8},           {"-depth 8", ifA8R8G8B8},
               {"-depth 16", ifA16R16G16B16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options);
    const std::string strips = Dir / "s.tif", tiles = Dir / "t.tif", raw = Dir / "t.rgba";
    ASSERT_TRUE(test::Convert(alpha + " " + c.Options + " " + strips));
    ASSERT_TRUE(Tiff("tiffcp", "-t -w 16 -l 16 " + strips + " " + tiles));
    ASSERT_TRUE(test::Convert(tiles + " -depth 16 -endian LSB rgba:" + raw));
    TImage image;
    ASSERT_TRUE(ReadImageFile(tiles, image));
    EXPECT_EQ(image.Format, c.Format);
    ASSERT_TRUE(ChangeImageFormat(image, ifA16R16G16B16));
    const std::string theirs = testsupport::ReadFileBytes(raw);
    ASSERT_EQ(theirs.size(), size_t(image.Size));
    const Word* ours = static_cast<const Word*>(image.Bits);
    const Word* want = reinterpret_cast<const Word*>(theirs.data());
    int wrong = 0;
    for (Integer i = 0; i < 37 * 23; ++i)
      wrong += ours[i * 4 + 2] != want[i * 4] || ours[i * 4 + 1] != want[i * 4 + 1] ||
               ours[i * 4] != want[i * 4 + 2] || ours[i * 4 + 3] != want[i * 4 + 3];
    EXPECT_EQ(wrong, 0);
  }

  const std::string contiguous = Dir / "c.tif", planar = Dir / "p.tif";
  ASSERT_TRUE(test::Convert(alpha + " -depth 8 " + contiguous));
  ASSERT_TRUE(Tiff("tiffcp", "-p separate " + contiguous + " " + planar));
  ASSERT_EQ(TagValues(Dir, planar, 338), "2");  // unassociated alpha
  TImage stored, blended;
  ASSERT_TRUE(ReadImageFile(contiguous, stored));
  ASSERT_TRUE(ReadImageFile(planar, blended));
  ASSERT_EQ(blended.Format, ifA8R8G8B8);
  int worst = 0;
  for (Integer i = 0; i < stored.Size; i += 4) {
    const Integer a = stored.Data()[i + 3];
    ASSERT_EQ(blended.Data()[i + 3], a);
    // Multiplied by a and divided again, a colour is off by up to 255 / 2a.
    for (int c = 0; c < 3 && a > 0; ++c)
      worst = std::max(worst, std::abs(blended.Data()[i + c] - stored.Data()[i + c]) * 2 * a / 255);
  }
  EXPECT_LE(worst, 1);
}

TEST_F(ImagingTiff, LoadsEveryPageOrOnlyTheFirst) {
  const std::string other = Dir / "other.tif", both = Dir / "both.tif";
  ASSERT_TRUE(test::Convert("-size 9x4 xc:#123456 -compress none " + other));
  ASSERT_TRUE(Tiff("tiffcp", Base + " " + other + " " + both));
  TDynImageDataArray images;
  ASSERT_TRUE(TiffFormat()->LoadFromFile(both, images));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Width, 37);
  EXPECT_EQ(images[1].Width, 9);
  EXPECT_EQ(GetImagePixel32(images[1], 3, 2).Color(), 0xFF123456u);
  ASSERT_TRUE(TiffFormat()->LoadFromFile(both, images, true));
  EXPECT_EQ(images.size(), 1u);
  FreeImagesInArray(images);
}

// The tags of what we save; other readers read the pixels back in
// ImagingWritersTest.
TEST_F(ImagingTiff, SavedPagesCarryTheirTags) {
  TImage image;
  test::ImageOf(test::ReadPnm(In), image);
  GlobalMetadata()->SetPhysicalPixelSize(ruDpi, true, 254, 127);
  struct Case {
    int option;
    const char* tag;
  } cases[] = {{0, "1"}, {1, "5"}, {2, "32773"}, {3, "32946"}, {4, "7"}, {5, "5"}, {9, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(SetImagingOption(ImagingTiffCompression, c.option));
    const std::string path = Dir / "ours.tif";
    ASSERT_TRUE(WriteImageFile(path, image));
    EXPECT_EQ(TagValues(Dir, path, 259), c.tag);
    EXPECT_EQ(TagValues(Dir, path, 278), "23");  // one strip
    EXPECT_EQ(TagValues(Dir, path, 296), "3");
    EXPECT_EQ(TagValues(Dir, path, 282), "100");
    EXPECT_EQ(TagValues(Dir, path, 283), "50");
  }

  // 16-bit RGB never goes to JPEG.
  ASSERT_TRUE(SetImagingOption(ImagingTiffCompression, 4));
  TImage deep;
  ASSERT_TRUE(CloneImage(image, deep));
  ASSERT_TRUE(ChangeImageFormat(deep, ifR16G16B16));
  const std::string deepPath = Dir / "deep.tif";
  ASSERT_TRUE(WriteImageFile(deepPath, deep));
  EXPECT_EQ(TagValues(Dir, deepPath, 259), "5");
  EXPECT_EQ(TagValues(Dir, deepPath, 258), "16 16 16");
}

TEST_F(ImagingTiff, SavesBinaryIndexedAndAlphaPagesWithTheirTags) {
  // Binary: Group 4 unless "none" is asked for.
  TImage binary;
  ASSERT_TRUE(CreateImage(13, 5, ifBinary, binary));
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    ASSERT_TRUE(SetImagingOption(ImagingTiffCompression, option));
    const std::string path = Dir / "bin.tif";
    ASSERT_TRUE(WriteImageFile(path, binary));
    EXPECT_EQ(TagValues(Dir, path, 259), option ? "4" : "1");
  }

  // Index8 with its colour map; A8R8G8B8 with its alpha as an unassociated
  // extra sample.
  ASSERT_TRUE(SetImagingOption(ImagingTiffCompression, 1));
  TImage indexed;
  ASSERT_TRUE(CreateImage(6, 4, ifIndex8, indexed));
  const std::string palPath = Dir / "pal.tif";
  ASSERT_TRUE(WriteImageFile(palPath, indexed));
  EXPECT_EQ(TagValues(Dir, palPath, 262), "3");
  TImage argb;
  ASSERT_TRUE(CreateImage(5, 3, ifA8R8G8B8, argb));
  const std::string argbPath = Dir / "argb.tif";
  ASSERT_TRUE(WriteImageFile(argbPath, argb));
  EXPECT_EQ(TagValues(Dir, argbPath, 338), "2");
}

TEST_F(ImagingTiff, AppendModeAddsPagesAndAPlainSaveLeavesNoStaleBytes) {
  TImage small;
  ASSERT_TRUE(CreateImage(4, 4, ifGray8, small));
  const std::string path = Dir / "pages.tif";
  // A larger old file at the target: the new file has no tail of it.
  testsupport::WriteFileBytes(path, std::string(100000, 'x'));
  ASSERT_TRUE(WriteImageFile(path, small));
  const auto oneSize = std::filesystem::file_size(path);
  EXPECT_LT(oneSize, 1000u);
  ASSERT_TRUE(Tiff("tiffinfo", path + " > /dev/null"));

  ASSERT_TRUE(SetImagingOption(ImagingTiffAppendMode, 1));
  TDynImageDataArray two(2);
  ASSERT_TRUE(CreateImage(3, 2, ifR8G8B8, two[0]));
  ASSERT_TRUE(CreateImage(2, 7, ifGray16, two[1]));
  ASSERT_TRUE(TiffFormat()->SaveToFile(path, two));
  FreeImagesInArray(two);
  EXPECT_EQ(TagValues(Dir, path, 256, 2), "2");
  const std::string count = Dir / "count.txt";
  ASSERT_TRUE(test::Convert("-ping -format '%n\\n' " + path + " info: | head -1 > " + count));
  EXPECT_EQ(testsupport::ReadFileBytes(count), "3\n");
}

// A save into memory gives the bytes a save into an empty stream gives,
// whatever the block held: the pad byte libtiff skips before a directory
// that would start on an odd offset, and in append mode the block's old
// bytes, which the stream never had.
TEST_F(ImagingTiff, ASaveIntoMemoryIsTheSaveIntoAStream) {
  const std::string pbm = Dir / "in.pbm";
  ASSERT_TRUE(testsupport::RunTool("pbmmake", "netpbm", "-gray 9 3 > " + pbm));
  TImage binary;
  ASSERT_TRUE(ReadImageFile(pbm, binary));
  ASSERT_TRUE(ChangeImageFormat(binary, ifBinary));  // saved as one bit a pixel, in Group 4
  for (const Integer append : {0, 1}) {
    SCOPED_TRACE(append ? "append mode" : "plain");
    ASSERT_TRUE(SetImagingOption(ImagingTiffAppendMode, append));
    auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
    ASSERT_TRUE(WriteImageStream("tif", stream.get(), binary));
    const std::string streamed(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
    ASSERT_EQ(streamed.size() % 2, 0u);  // the directory's pad byte is in it
    for (const char held : {'\0', '\xA5', '\xFF'}) {
      std::string block(4096, held);
      Integer size = Integer(block.size());
      ASSERT_TRUE(WriteImageMemory("tif", block.data(), size, binary));
      block.resize(size_t(size));
      EXPECT_EQ(block, streamed) << "a block of bytes " << unsigned(Byte(held));
    }
  }
  const std::string saved = Dir / "saved.tif";
  testsupport::WriteFileBytes(saved, [&] {
    std::string block(4096, '\xA5');
    Integer size = Integer(block.size());
    EXPECT_TRUE(WriteImageMemory("tif", block.data(), size, binary));
    return block.substr(0, size_t(size));
  }());
  ASSERT_TRUE(Tiff("tiffinfo", "-D " + saved + " > /dev/null"));
  EXPECT_EQ(ToolRgb(Dir, saved), RgbSamples(binary));
}

int GlobalErrors = 0, GlobalWarnings = 0;
extern "C" void CountingHandler(const char*, const char*, va_list) { ++GlobalErrors; }
extern "C" void CountingWarningHandler(const char*, const char*, va_list) { ++GlobalWarnings; }

// A grey TIFF of one uncompressed strip, made by hand: Count is the strip's
// byte count as the directory states it, Pixels what the file holds.
// Unsorted lists ImageLength before ImageWidth, which libtiff reads with a
// warning that the tags are not sorted.
std::string GreyTiff(unsigned Width, unsigned Height, const std::string& Pixels, unsigned Count,
                     bool Unsorted = false) {
  std::string file("II*\0\x08\0\0\0", 8);
  auto put16 = [&](unsigned v) { file += char(v & 0xFF), file += char(v >> 8); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  const unsigned first[2][2] = {{256, Width}, {257, Height}};
  const unsigned entries[][3] = {{first[Unsorted][0], 3, first[Unsorted][1]},
                                 {first[!Unsorted][0], 3, first[!Unsorted][1]},
                                 {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                 {273, 4, 8 + 2 + 8 * 12 + 4}, {278, 3, Height}, {279, 4, Count}};
  put16(8);
  for (const auto& e : entries) put16(e[0]), put16(e[1]), put32(1), put32(e[2]);
  put32(0);
  return file + Pixels;
}

TEST_F(ImagingTiff, KeepsTheProcessWideHandlersAndRecordsItsOwnErrors) {
  const TIFFErrorHandler previous = TIFFSetErrorHandler(CountingHandler);
  const TIFFErrorHandler previousWarning = TIFFSetWarningHandler(CountingWarningHandler);
  GlobalErrors = GlobalWarnings = 0;
  // A header whose first directory lies past the end of the data.
  std::string bad = std::string("II*\0", 4) + std::string("\x00\x10\x00\x00", 4) + "padding!";
  TImage image;
  EXPECT_FALSE(ReadImageMemory(bad.data(), Integer(bad.size()), image));
  EXPECT_NE(LastTiffError(), "None");
  // Warnings about our own handles stay with the codec too: a damaged page
  // can warn once a row.
  const std::string unsorted = GreyTiff(1, 1, "\x5A", 1, true);
  TImage warned;
  ASSERT_TRUE(ReadImageMemory(unsorted.data(), Integer(unsorted.size()), warned));
  EXPECT_EQ(warned.Format, ifGray8);
  EXPECT_EQ(static_cast<const Byte*>(warned.Bits)[0], 0x5A);
  EXPECT_EQ(GlobalErrors, 0);
  EXPECT_EQ(GlobalWarnings, 0);
  EXPECT_EQ(TIFFSetWarningHandler(previousWarning), &CountingWarningHandler);
  EXPECT_EQ(TIFFSetErrorHandler(previous), &CountingHandler);
}

TEST_F(ImagingTiff, APageCutShortOrWithoutPhotometricIsAnError) {
  // 16 bytes announced, 6 there (ImageMagick reports a read error), and a
  // strip that lies wholly past the end.
  TDynImageDataArray images;
  for (const std::string& cut : {GreyTiff(4, 4, "\1\2\3\4\5\6", 16), GreyTiff(4, 4, "", 16)}) {
    EXPECT_THROW(TiffFormat()->LoadFromMemory(cut.data(), Integer(cut.size()), images), EImagingError);
    EXPECT_TRUE(images.empty());
  }
  // Without a Photometric field (tag 262 turned into 263, Threshholding)
  // the page has no meaning to map.
  std::string noPhotometric = GreyTiff(4, 4, std::string(16, '\7'), 16);
  const size_t tag = noPhotometric.find(std::string("\x06\x01\x03\x00", 4));
  ASSERT_NE(tag, std::string::npos);
  noPhotometric[tag] = '\x07';
  EXPECT_THROW(TiffFormat()->LoadFromMemory(noPhotometric.data(), Integer(noPhotometric.size()), images),
               EImagingError);
  EXPECT_TRUE(images.empty());
  const std::string whole = GreyTiff(4, 4, std::string(16, '\7'), 16);
  ASSERT_TRUE(TiffFormat()->LoadFromMemory(whole.data(), Integer(whole.size()), images));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(static_cast<const Byte*>(images[0].Bits)[15], 7);
  FreeImagesInArray(images);
}

TEST_F(ImagingTiff, ReadsATiffThatStartsInsideAStream) {
  const std::string file = testsupport::ReadFileBytes(Base);
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  const std::string prefix(100, 'p');
  stream->WriteBuffer(prefix.data(), Integer(prefix.size()));
  stream->WriteBuffer(file.data(), Integer(file.size()));
  stream->SetPosition(100);
  TImage image;
  EXPECT_TRUE(ReadImageStream(stream, image));
  stream->Free();
  EXPECT_EQ(RgbSamples(image), test::ReadPnm(In).Samples);
}

// A TIFF read from a stream leaves it where the file ends, after its last
// directory, strip, tile or tag value, in whichever order and byte order
// libtiff's tiffcp lays them out (the bytes after it are another's).
TEST_F(ImagingTiff, AStreamIsLeftWhereTheTiffEnds) {
  const std::string other = Dir / "other.tif";
  ASSERT_TRUE(test::Convert("-size 5x3 gradient:red-blue -type TrueColor -depth 8 -compress none " + other));
  const char* const layouts[] = {"-c none", "-B -c lzw", "-L -c zip", "-8 -c none", "-8 -B -t -w 16 -l 16",
                                 "-t -w 16 -l 16", "-c lzw -s -r 5", "-p separate", "-B -p separate -r 7"};
  for (const char* layout : layouts) {
    for (const bool twoPages : {false, true}) {
      SCOPED_TRACE(std::string(layout) + (twoPages ? ", two pages" : ""));
      const std::string path = Dir / "layout.tif";
      std::filesystem::remove(path);
      ASSERT_TRUE(Tiff("tiffcp", std::string(layout) + " " + Base + (twoPages ? " " + other : "") + " " + path));
      const std::string file = testsupport::ReadFileBytes(path);
      const std::string after(37, 'x');
      rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
      stream->WriteBuffer(file.data(), Integer(file.size()));
      stream->WriteBuffer(after.data(), Integer(after.size()));
      stream->SetPosition(0);
      const rtl::TOwnedPtr<rtl::TMemoryStream> owned(stream);
      // (The TIFF codec itself: found by content alone, a big-endian BigTIFF
      // header is claimed by Targa, the registry's earlier format.)
      TDynImageDataArray images;
      EXPECT_NO_THROW(EXPECT_TRUE(FindFormatByExtension("tif")->LoadFromStream(stream, images)));
      FreeImagesInArray(images);
      EXPECT_EQ(stream->Position(), Int64(file.size()));
    }
  }
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// Pages appended to a file on a disk that fills up part way (in the new
// strip, at its last bytes, in the new directory): the save fails and
// returns, and the file's old pages read as before. Once the strip was
// cut short, closing sent libtiff round the file for ever looking for the
// link to a directory never written.
TEST_F(ImagingTiff, AppendingOnAFullDiskFailsAndKeepsTheOldPages) {
  const std::string path = Dir / "pages.tif";
  TDynImageDataArray old(2);
  rtl::TFinally release([&] { FreeImagesInArray(old); });
  ASSERT_TRUE(CreateImage(30, 20, ifR8G8B8, old[0]));
  ASSERT_TRUE(CreateImage(20, 70, ifGray16, old[1]));
  for (Integer i = 0; i < old[0].Size; ++i) static_cast<Byte*>(old[0].Bits)[i] = Byte(i * 7);
  ASSERT_TRUE(TiffFormat()->SaveToFile(path, old));
  const std::string before = testsupport::ReadFileBytes(path);
  ASSERT_TRUE(SetImagingOption(ImagingTiffAppendMode, 1));
  ASSERT_TRUE(SetImagingOption(ImagingTiffCompression, 0));
  TImage page;
  ASSERT_TRUE(CreateImage(300, 300, ifR8G8B8, page));  // a strip of 270,000 bytes
  for (const rlim_t room : {rlim_t(10), rlim_t(269000), rlim_t(270050)}) {
    SCOPED_TRACE(room);
    testsupport::WriteFileBytes(path, before);
    {
      testsupport::FileSizeLimit limit(before.size() + room);
      EXPECT_THROW(WriteImageFile(path, page), rtl::Exception);
    }
    TDynImageDataArray back;
    rtl::TFinally releaseBack([&] { FreeImagesInArray(back); });
    ASSERT_TRUE(TiffFormat()->LoadFromFile(path, back));
    ASSERT_EQ(back.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      ASSERT_EQ(back[k].Size, old[k].Size);
      EXPECT_EQ(std::memcmp(back[k].Bits, old[k].Bits, size_t(old[k].Size)), 0) << k;
    }
  }
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// An 8-bit palette page whose colour map holds 8-bit values (no entry above
// 255), as some writers store it: ImageMagick and libtiff's RGBA reader take
// them as such (libtiff warns "Assuming 8-bit colormap"); read as the high
// bytes of 16-bit values the page was black. A map of 16-bit values reads
// the same colours.
TEST_F(ImagingTiff, APaletteOfEightBitValuesKeepsItsColours) {
  const unsigned colours[4][3] = {{10, 20, 30}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (const unsigned scale : {1u, 257u}) {
    SCOPED_TRACE(scale);
    std::string file("II*\0\x08\0\0\0", 8);
    auto put16 = [&](unsigned v) { file += char(v & 0xFF), file += char(v >> 8); };
    auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    const unsigned pixelsAt = 8 + 2 + 9 * 12 + 4, mapAt = pixelsAt + 4;
    const unsigned entries[][4] = {{256, 3, 1, 4}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 3},
                                   {273, 4, 1, pixelsAt}, {277, 3, 1, 1}, {279, 4, 1, 4}, {320, 3, 768, mapAt}};
    put16(9);
    for (const auto& e : entries) {
      put16(e[0]), put16(e[1]), put32(e[2]);
      if (e[1] == 3 && e[2] == 1) put16(e[3]), put16(0);
      else put32(e[3]);
    }
    put32(0);
    file += std::string("\0\1\2\3", 4);
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 256; ++j) put16(j < 4 ? colours[j][c] * scale : 0);
    const std::string path = Dir / "pal.tif";
    testsupport::WriteFileBytes(path, file);
    TImage image;
    ASSERT_TRUE(ReadImageFile(path, image));
    ASSERT_EQ(image.Format, ifIndex8);
    EXPECT_EQ(RgbSamples(image), ToolRgb(Dir, path));
    EXPECT_EQ(GetImagePixel32(image, 1, 0).Color(), 0xFFFF0000u);
  }
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// Where the link from directory Dir of a TIFF (classic or BigTIFF) to the
// next is, and its size.
std::pair<size_t, size_t> NextDirectoryLink(const std::string& File, int Dir) {
  const bool motorola = File[0] == 'M', big = File[motorola ? 3 : 2] == 43;
  auto number = [&](size_t At, size_t Bytes) {
    size_t v = 0;
    for (size_t i = 0; i < Bytes; ++i) v |= size_t(Byte(File[At + (motorola ? Bytes - 1 - i : i)])) << (8 * i);
    return v;
  };
  const size_t offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
  size_t ifd = number(big ? 8 : 4, offsetBytes), link = 0;
  for (int d = 0; d <= Dir; ++d) {
    link = ifd + countBytes + entryBytes * number(ifd, countBytes);
    ifd = number(link, offsetBytes);
  }
  return {link, offsetBytes};
}

// A file whose chain of directories comes back on itself (a page linked to
// itself, or a second page linked back to the first, in either byte order)
// takes no appended page: the save fails before it writes, and the file is
// as it was. libtiff, looking for the last page to link the new one to,
// followed the loop for ever.
TEST_F(ImagingTiff, AppendingToAFileWhoseDirectoriesLoopFailsAndLeavesItWhole) {
  const std::string other = Dir / "other.tif";
  ASSERT_TRUE(test::Convert("-size 9x4 xc:#123456 -compress none " + other));
  const std::string path = Dir / "loop.tif";
  const struct {
    const char* Name;
    const char* Options;  // tiffcp's, for two pages; none for the hand-made page
  } cases[] = {{"one page", nullptr}, {"two pages", ""}, {"two big-endian pages", "-B"}, {"two BigTIFF pages", "-8 -B"}};
  ASSERT_TRUE(SetImagingOption(ImagingTiffAppendMode, 1));
  TImage page;
  ASSERT_TRUE(CreateImage(4, 4, ifGray8, page));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file;
    int last = 0;
    if (!c.Options) {
      file = GreyTiff(4, 4, std::string(16, '\7'), 16);
    } else {
      std::filesystem::remove(path);
      ASSERT_TRUE(Tiff("tiffcp", std::string(c.Options) + " " + Base + " " + other + " " + path));
      file = testsupport::ReadFileBytes(path);
      last = 1;
    }
    // The last page links back to the first.
    const auto [link, bytes] = NextDirectoryLink(file, last);
    file.replace(link, bytes, file.substr(bytes == 8 ? 8 : 4, bytes));
    testsupport::WriteFileBytes(path, file);
    const testsupport::TWatchdog watchdog("appending to a TIFF whose directories loop");
    EXPECT_THROW(WriteImageFile(path, page), rtl::Exception);
    EXPECT_EQ(testsupport::ReadFileBytes(path), file);
  }
}

}  // namespace
}  // namespace imaging
