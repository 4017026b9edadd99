// PNG, animated PNG, MNG and JNG against ImageMagick, netpbm and pngcheck:
// files they make load to their pixels, files we write pass pngcheck (their
// tools read our pixels back in ImagingWritersTest), and damaged files fail
// cleanly.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImagingNetworkGraphics.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/ImagingUtility.h"

namespace imaging {
namespace {

using test::TImage;

// Samples of any image as 16-bit R, G, B, A, little-endian: the common
// ground with ImageMagick's "-depth 16 -endian LSB rgba:".
std::string Rgba16(const TImageData& Image) {
  // ChangeImageFormat works in place, so the conversion is done on a clone and the caller's image
  // stays as it was.
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  if (copy.Format == ifBinary) {
    // One bit a pixel, most significant first, rows padded to bytes.
    TImage grey;
    EXPECT_TRUE(CreateImage(copy.Width, copy.Height, ifGray8, grey));
    // Rows are rounded up to whole bytes: a width of 9 takes 2 bytes and 37 takes 5. Pixel x = 9
    // is then in byte 1 at shift 7 - 1 = 6.
    const size_t rowBytes = size_t(copy.Width + 7) / 8;
    for (Integer y = 0; y < copy.Height; ++y)
      for (Integer x = 0; x < copy.Width; ++x)
        grey.Data()[size_t(y) * size_t(copy.Width) + size_t(x)] =
            (copy.Data()[size_t(y) * rowBytes + size_t(x) / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    ReleaseImage(copy);
    EXPECT_TRUE(CloneImage(grey, copy));
  }
  // The results are compared exactly, so 8-bit samples must widen as ImageMagick widens them, with
  // 255 becoming 65535.
  EXPECT_TRUE(ChangeImageFormat(copy, ifA16R16G16B16));
  const size_t count = size_t(copy.Width) * size_t(copy.Height);
  // Eight bytes a pixel, two for each sample. The words are copied as they lie in memory, so the
  // string is little-endian only on a little-endian machine.
  std::string out(count * 8, '\0');
  const Byte* p = copy.Data();
  for (size_t i = 0; i < count; ++i, p += 8) {
    // order[c] is the place in memory of output sample c: R comes from word 2, G from 1, B from 0
    // and A from 3.
    static constexpr int order[4] = {2, 1, 0, 3};  // B, G, R, A words in memory
    for (int c = 0; c < 4; ++c) std::memcpy(&out[i * 8 + size_t(c) * 2], p + order[c] * 2, 2);
  }
  return out;
}

// The raw file has one fixed name in the folder, so each call replaces the last one's. The bytes
// are returned before that can matter.
std::string MagickRgba16(const testsupport::ScratchFolder& Dir, const std::string& Path) {
  const std::string raw = Dir / "magick.rgba";
  // ImageMagick writes full alpha for a picture that has none, which matches the opaque alpha our
  // conversion gives such formats.
  EXPECT_TRUE(test::Convert(Path + " -depth 16 -endian LSB rgba:" + raw));
  return testsupport::ReadFileBytes(raw);
}

// Equal alpha everywhere, equal colour where a pixel is not fully
// transparent (tools differ in what they keep under alpha 0).
void ExpectSamePixels(const std::string& Ours, const std::string& Theirs, const std::string& What) {
  // The sizes must agree before the loop, which walks Theirs by the length of Ours. ASSERT leaves
  // this function only; the calling test goes on.
  ASSERT_EQ(Ours.size(), Theirs.size()) << What;
  int differences = 0;
  // Stops after five reports, so a picture that is wrong throughout does not flood the log.
  for (size_t i = 0; i < Ours.size() && differences < 5; i += 8) {
    // Alpha is in bytes 6 and 7 of each pixel. For a transparent pixel the comparison starts at 6
    // and covers just these two, so a pixel that is opaque in Theirs alone still counts as
    // different.
    const bool transparent = Ours[i + 6] == 0 && Ours[i + 7] == 0;
    const size_t from = transparent ? 6 : 0;
    if (Ours.compare(i + from, 8 - from, Theirs, i + from, 8 - from) != 0) {
      ADD_FAILURE() << What << ": pixel " << i / 8 << " differs";
      ++differences;
    }
  }
}

// Each call in one folder writes the same in.ppm. A test that needs two pictures must read the
// first into an image before it asks for the second.
std::string MakePicture(const testsupport::ScratchFolder& Dir, const std::string& Size = "37x23") {
  const std::string path = Dir / "in.ppm";
  EXPECT_TRUE(test::Convert("-seed 5 -size " + Size + " plasma:fractal -depth 8 " + path));
  return path;
}

// A 16-bit colour picture with an alpha channel made from its own grey
// levels; Blur smooths it for lossy coding.
std::string MakeAlphaPicture(const testsupport::ScratchFolder& Dir, const std::string& Blur = "") {
  const std::string path = Dir / "alpha.png";
  // The negated grey clone becomes the alpha: bright places turn transparent and dark ones opaque.
  // -alpha off makes the composition take the clone's grey levels as opacity. The two png defines
  // force RGBA at 16 bits, where the encoder could otherwise pick a smaller form.
  EXPECT_TRUE(test::Convert("-seed 5 -size 37x23 plasma:fractal " + Blur +
                            " \\( +clone -colorspace gray -negate \\) -alpha off -compose copy_opacity -composite"
                            " -depth 16 -define png:color-type=6 -define png:bit-depth=16 " + path));
  return path;
}

bool LoadAll(const std::string& Path, TDynImageDataArray& Images, TImageFileFormat* Format) {
  return Format->LoadFromFile(Path, Images);
}

// This is the registered format object, shared by the whole program. A field set on it stays set,
// so tests that change one must put it back.
TImageFileFormat* Png() { return FindFormatByClass(&TPNGFileFormat::StaticClass()); }
TImageFileFormat* Mng() { return FindFormatByClass(&TMNGFileFormat::StaticClass()); }

bool PngCheck(const std::string& Args) { return testsupport::RunTool("pngcheck", "pngcheck", Args); }


// Besides restoring the options this clears both metadata lists: loading fills one with frame
// delays and pixel sizes, and some tests fill the other for saving.
class ImagingNetworkGraphics : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override {
    PopOptions();
    GlobalMetadata()->ClearMetaItems();
    GlobalMetadata()->ClearMetaItemsForSaving();
  }
};

// ---------------------------------------------------------------------------
// Loading files made by ImageMagick and netpbm

TEST_F(ImagingNetworkGraphics, LoadsEveryColourTypeAndDepthAsImageMagickSeesIt) {
  // The width of 37 makes the packed rows end inside a byte: 37 pixels take 37 bits at depth 1,
  // which is 5 bytes with 3 bits unused, and 74 bits at depth 2, which is 10 bytes with 6 unused.
  // Treating that padding as pixels would shift what follows.
  testsupport::ScratchFolder dir;
  const std::string rgb = MakePicture(dir);
  const std::string rgba = MakeAlphaPicture(dir);
  // Format is what the loader must choose. Depths 2 and 4 have no grey format of their own here
  // and are expected as 8-bit grey.
  struct TCase {
    const char* Name;
    std::string Source;
    std::string Options;
    TImageDataFormat Format;
  };
  // The color-type and bit-depth defines fix what is written in the PNG header. Without them the
  // encoder may pick another type that holds the same pixels, and the case would test something
  // else than its name says. The adam7 cases repeat some types with interlaced rows, whose passes
  // have widths of their own.
  const TCase cases[] = {
      {"grey1", rgb, "-colorspace gray -depth 1 -define png:color-type=0 -define png:bit-depth=1", ifBinary},
      {"grey2", rgb, "-colorspace gray -depth 2 -define png:color-type=0 -define png:bit-depth=2", ifGray8},
      {"grey4", rgb, "-colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4", ifGray8},
      {"grey8", rgb, "-colorspace gray -define png:color-type=0 -define png:bit-depth=8", ifGray8},
      {"grey16", rgba, "-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=16", ifGray16},
      {"rgb8", rgb, "-define png:color-type=2 -define png:bit-depth=8", ifR8G8B8},
      {"rgb16", rgba, "-alpha off -define png:color-type=2 -define png:bit-depth=16", ifR16G16B16},
      {"pal2", rgb, "-colors 2 -type palette", ifIndex8},  // two bits: 1-bit palettes below
      {"pal4", rgb, "-colors 13 -define png:color-type=3 -define png:bit-depth=4", ifIndex8},
      {"pal8", rgb, "-colors 200 -define png:color-type=3 -define png:bit-depth=8", ifIndex8},
      {"greyalpha8", rgba, "-colorspace gray -define png:color-type=4 -define png:bit-depth=8", ifA8Gray8},
      {"greyalpha16", rgba, "-colorspace gray -define png:color-type=4 -define png:bit-depth=16", ifA16Gray16},
      {"rgba8", rgba, "-define png:color-type=6 -define png:bit-depth=8", ifA8R8G8B8},
      {"rgba16", rgba, "-define png:color-type=6 -define png:bit-depth=16", ifA16R16G16B16},
      {"grey2-adam7", rgb, "-colorspace gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 -interlace PNG", ifGray8},
      {"pal4-adam7", rgb, "-colors 11 -define png:color-type=3 -define png:bit-depth=4 -interlace PNG", ifIndex8},
      {"rgb8-adam7", rgb, "-define png:color-type=2 -interlace PNG", ifR8G8B8},
      {"rgba16-adam7", rgba, "-define png:color-type=6 -define png:bit-depth=16 -interlace PNG", ifA16R16G16B16},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / (std::string(c.Name) + ".png");
    ASSERT_TRUE(test::Convert(c.Source + " " + c.Options + " " + path));
    TDynImageDataArray images;
    ASSERT_TRUE(LoadAll(path, images, Png()));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Format, c.Format);
    EXPECT_EQ(images[0].Width, 37);
    // The reference is the finished PNG read back by ImageMagick, not the source picture, so what
    // was lost in reducing it to a few levels or colours is the same on both sides.
    ExpectSamePixels(Rgba16(images[0]), MagickRgba16(dir, path), c.Name);
    FreeImagesInArray(images);
  }
}

// A 1-bit palette of black then white is a Binary image; any other 1-bit
// palette keeps its indices.
TEST_F(ImagingNetworkGraphics, OneBitPalettes) {
  testsupport::ScratchFolder dir;
  // Nine pixels a row reach into a second byte. In a plain PBM 1 means black, while in a 1-bit
  // grey PNG 1 means white, so the picture also shows up an inverted reading.
  const std::string pbm = dir / "in.pbm";
  testsupport::WriteFileBytes(pbm, std::string("P1\n9 2\n1 0 1 0 1 0 1 0 1\n0 0 0 0 0 0 0 0 1\n"));
  testsupport::WriteFileBytes(dir / "bw-in.ppm",
                              std::string("P3\n3 1\n255\n0 0 0 255 255 255 0 0 0\n"));
  struct TCase {
    const char* Name;
    std::string Command;
    TImageDataFormat Format;
  };
  // The commands name palette files that are written further down. These are only strings until
  // the loop runs them.
  const TCase cases[] = {
      {"grey", "pnmtopng " + pbm, ifBinary},
      {"black-white", "pnmtopng -palette " + (dir / "bw.ppm") + " " + (dir / "bw-in.ppm"), ifBinary},
      {"red-blue", "pnmtopng -palette " + (dir / "rb.ppm") + " " + (dir / "rb-in.ppm"), ifIndex8},
  };
  testsupport::WriteFileBytes(dir / "bw.ppm", std::string("P3\n2 1\n255\n0 0 0 255 255 255\n"));
  testsupport::WriteFileBytes(dir / "rb.ppm", std::string("P3\n2 1\n255\n255 0 0 0 0 255\n"));
  testsupport::WriteFileBytes(dir / "rb-in.ppm",
                              std::string("P3\n3 1\n255\n255 0 0 0 0 255 255 0 0\n"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / (std::string(c.Name) + ".png");
    // pnmtopng writes the PNG to standard output, so the shell puts it into the file; its messages
    // are dropped.
    ASSERT_EQ(std::system((c.Command + " > " + path + " 2>/dev/null").c_str()), 0)
        << "pnmtopng (Debian package netpbm)";
    TImage image;
    ASSERT_TRUE(ReadImageFile(path, image));
    EXPECT_EQ(image.Format, c.Format);
    // The pixels are red, blue, red, so the first and third index must be equal and differ from
    // the second. Which colour gets index 0 is left open, since that is the tool's choice.
    if (c.Format == ifIndex8) {
      ASSERT_EQ(image.Width, 3);
      EXPECT_EQ(image.Data()[0], image.Data()[2]);
      EXPECT_NE(image.Data()[0], image.Data()[1]);
      EXPECT_LE(image.Data()[1], 1);
    }
    ExpectSamePixels(Rgba16(image), MagickRgba16(dir, path), c.Name);
  }
}

TEST_F(ImagingNetworkGraphics, TransparencyKeyAndBackground) {
  testsupport::ScratchFolder dir;
  // Grey levels 0..3 (2 bits) with level 2 transparent; RGB with red keyed
  // out on a blue background.
  testsupport::WriteFileBytes(dir / "g.pgm", std::string("P2\n4 2\n3\n0 1 2 3\n2 2 1 0\n"));
  testsupport::WriteFileBytes(dir / "c.ppm",
                              std::string("P3\n3 1\n255\n255 0 0 10 20 30 255 0 0\n"));
  // Level 2 of 0..3 is 2 * 85 = 170 = 0xAA in 8 bits, which is why the key is written as aa/aa/aa.
  ASSERT_EQ(std::system(("pnmtopng -transparent =rgb:aa/aa/aa " + (dir / "g.pgm") + " > " + (dir / "g.png") +
                         " 2>/dev/null").c_str()),
            0);
  // -force keeps the file in true colour. Three pixels of two colours would otherwise fit a
  // palette, and the RGB key would not be tested.
  ASSERT_EQ(std::system(("pnmtopng -force -transparent =rgb:ff/00/00 -background rgb:00/00/ff " + (dir / "c.ppm") +
                         " > " + (dir / "c.png") + " 2>/dev/null").c_str()),
            0);
  TImage grey, colour;
  ASSERT_TRUE(ReadImageFile(dir / "g.png", grey));
  ASSERT_EQ(grey.Format, ifA8Gray8);
  // Pairs of grey and alpha, with the levels 0..3 scaled by 85. Each 170 has alpha 0 and keeps its
  // grey value, since this file names no background colour.
  const Byte greyExpected[] = {0, 255, 85, 255, 170, 0, 255, 255, 170, 0, 170, 0, 85, 255, 0, 255};
  EXPECT_EQ(std::memcmp(grey.Data(), greyExpected, sizeof greyExpected), 0);
  ASSERT_TRUE(ReadImageFile(dir / "c.png", colour));
  ASSERT_EQ(colour.Format, ifA8R8G8B8);
  // B, G, R, A: the key pixels take the background colour with alpha 0.
  const Byte colourExpected[] = {255, 0, 0, 0, 30, 20, 10, 255, 255, 0, 0, 0};
  EXPECT_EQ(std::memcmp(colour.Data(), colourExpected, sizeof colourExpected), 0);

  // The same at 16 bits a sample: the key's words are matched whole.
  testsupport::WriteFileBytes(dir / "g16.pgm", std::string("P2\n3 1\n65535\n0 4660 65535\n"));
  testsupport::WriteFileBytes(dir / "c16.ppm", std::string("P3\n2 1\n65535\n65535 0 0 1000 2000 3000\n"));
  // 0x1234 is 4660, the middle pixel. Its two bytes differ, so matching just one of them is not
  // enough to find the key.
  ASSERT_EQ(std::system(("pnmtopng -transparent =rgb:1234/1234/1234 " + (dir / "g16.pgm") + " > " +
                         (dir / "g16.png") + " 2>/dev/null").c_str()),
            0);
  ASSERT_EQ(std::system(("pnmtopng -force -transparent =rgb:ffff/0000/0000 -background rgb:0000/0000/ffff " +
                         (dir / "c16.ppm") + " > " + (dir / "c16.png") + " 2>/dev/null").c_str()),
            0);
  TImage grey16, colour16;
  ASSERT_TRUE(ReadImageFile(dir / "g16.png", grey16));
  ASSERT_EQ(grey16.Format, ifA16Gray16);
  // Words now, again grey then alpha: only 4660 is transparent.
  const Word grey16Expected[] = {0, 65535, 4660, 0, 65535, 65535};
  EXPECT_EQ(std::memcmp(grey16.Data(), grey16Expected, sizeof grey16Expected), 0);
  ASSERT_TRUE(ReadImageFile(dir / "c16.png", colour16));
  ASSERT_EQ(colour16.Format, ifA16R16G16B16);
  // B, G, R, A words: the red pixel has turned into the blue background with alpha 0, and the
  // other keeps its samples with full alpha.
  const Word colour16Expected[] = {65535, 0, 0, 0, 3000, 2000, 1000, 65535};
  EXPECT_EQ(std::memcmp(colour16.Data(), colour16Expected, sizeof colour16Expected), 0);
}

// ---------------------------------------------------------------------------
// Saving: pngcheck accepts the file with every filter, and we read it back
// (other readers read the pixels back in ImagingWritersTest)

TEST_F(ImagingNetworkGraphics, SavedFilesPassPngcheckWithEveryFilter) {
  testsupport::ScratchFolder dir;
  // picture has 8-bit RGB samples and alpha has 16-bit RGBA ones, so the 16-bit formats below are
  // saved from data that really uses the low bytes.
  TImage picture, alpha;
  test::ImageOf(test::ReadPnm(MakePicture(dir)), picture);
  ASSERT_TRUE(ReadImageFile(MakeAlphaPicture(dir), alpha));
  ASSERT_EQ(alpha.Format, ifA16R16G16B16);
  struct TCase {
    TImageDataFormat Format;
    const TImageData* Source;
    Integer PreFilter;
  };
  // The filter settings 0 to 6 all occur: 0 to 4 name one PNG row filter each, 5 chooses by the
  // kind of image and 6 chooses for each row, as FilterChoice shows.
  const TCase cases[] = {
      {ifBinary, &picture, 5},         {ifIndex8, &picture, 6},       {ifGray8, &picture, 6},
      {ifA8Gray8, &alpha, 1},          {ifGray16, &alpha, 2},         {ifA16Gray16, &alpha, 3},
      {ifR8G8B8, &picture, 0},         {ifA8R8G8B8, &alpha, 6},       {ifR16G16B16, &alpha, 4},
      {ifA16R16G16B16, &alpha, 6},     {ifB16G16R16, &alpha, 5},      {ifA16B16G16R16, &alpha, 1},
      {ifX8R8G8B8, &picture, 5},  // converted for saving
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(GetDataFormatName(c.Format) + " filter " + std::to_string(c.PreFilter));
    TImage image;
    // The bits are set by hand from the 8-bit picture, whose middle byte of three is green. Pixel
    // x = 10 is in byte 1 of its row with the mask 0x80 >> 2 = 0x20.
    if (c.Format == ifBinary) {
      // Bright pixels set, most significant bit first.
      ASSERT_TRUE(CreateImage(c.Source->Width, c.Source->Height, ifBinary, image));
      const Byte* p = static_cast<const Byte*>(c.Source->Bits);
      for (Integer y = 0; y < image.Height; ++y)
        for (Integer x = 0; x < image.Width; ++x, p += 3)
          if (p[1] > 128) image.Data()[y * ((image.Width + 7) / 8) + x / 8] |= Byte(0x80 >> (x % 8));
    } else {
      ASSERT_TRUE(CloneImage(*c.Source, image));
      ASSERT_TRUE(ChangeImageFormat(image, c.Format));
    }
    ASSERT_TRUE(SetImagingOption(ImagingPNGPreFilter, c.PreFilter));
    const std::string path = dir / "out.png";
    ASSERT_TRUE(WriteImageFile(path, image));
    EXPECT_TRUE(PngCheck("-q " + path));
    TImage expected;
    ASSERT_TRUE(CloneImage(image, expected));
    // PNG has no format with an unused fourth byte, so the file holds plain RGB and the
    // expectation is brought to the same before comparing.
    if (c.Format == ifX8R8G8B8) {
      ASSERT_TRUE(ChangeImageFormat(expected, ifR8G8B8));
    }
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    // Compared whole, with no exception for colours under alpha 0 as in ExpectSamePixels: PNG is
    // lossless and both sides are ours, so these colours must survive too.
    EXPECT_EQ(Rgba16(back), Rgba16(expected));
  }
}

// The filter types pngcheck lists for every row.
std::string RowFilters(const std::string& Path) {
  // Cuts out the text between the line that says "row filters" and the next parenthesis, one
  // number a row. Leading blanks stay in the result, which is why the expected strings begin with
  // six spaces. If the report has no such line it is returned whole, so the failing comparison
  // shows what pngcheck said.
  const std::string report = test::ToolOutput("pngcheck -vv " + Path);
  const size_t at = report.find("row filters");
  if (at == std::string::npos) return report;
  const size_t line = report.find('\n', at) + 1;
  return report.substr(line, report.find('(', line) - line);
}

TEST_F(ImagingNetworkGraphics, FilterChoice) {
  testsupport::ScratchFolder dir;
  TImage picture;
  test::ImageOf(test::ReadPnm(MakePicture(dir, "12x4")), picture);
  const std::string path = dir / "f.png";
  // 5: Paeth for colour, none for palette images.
  ASSERT_TRUE(SetImagingOption(ImagingPNGPreFilter, 5));
  ASSERT_TRUE(WriteImageFile(path, picture));
  // Four rows, each with filter 4, which is Paeth.
  EXPECT_EQ(RowFilters(path), "      4 4 4 4 ");
  TImage indexed;
  ASSERT_TRUE(CloneImage(picture, indexed));
  ASSERT_TRUE(ChangeImageFormat(indexed, ifIndex8));
  // Even with the adaptive setting an indexed image is saved with filter 0: neighbouring indices
  // say nothing about how close their colours are, so differences do not help.
  ASSERT_TRUE(SetImagingOption(ImagingPNGPreFilter, 6));
  ASSERT_TRUE(WriteImageFile(path, indexed));
  EXPECT_EQ(RowFilters(path), "      0 0 0 0 ");

  // Adaptive: the least sum of signed bytes wins.
  TImage grey;
  ASSERT_TRUE(CreateImage(4, 3, ifGray8, grey));
  const Byte rows[] = {100, 100, 100, 100,   // none 400, sub 100, up 400 (above is zero)
                       100, 100, 100, 100,   // up 0
                       101, 101, 101, 101};  // sub 101, up 4, Paeth 1
  // In the third row Paeth predicts the first pixel from above, 101 - 100 = 1, and the others from
  // the left, 101 - 101 = 0, which sums to 1 and beats 4 for up. In the first row sub and Paeth
  // both sum to 100 and in the second up and Paeth both to 0; the lower filter number wins.
  std::memcpy(grey.Data(), rows, sizeof rows);
  ASSERT_TRUE(WriteImageFile(path, grey));
  EXPECT_EQ(RowFilters(path), "      1 2 4 ");
  const Byte tie[] = {1, 1, 1, 1};  // none 4, sub 1, up 4, avg 4, paeth 1: sub
  TImage one;
  ASSERT_TRUE(CreateImage(4, 1, ifGray8, one));
  // The adaptive setting from above still holds. Sub and Paeth tie at 1, and the earlier one must
  // be kept, so replacing the best filter on an equal sum would give 4 here.
  std::memcpy(one.Data(), tie, 4);
  ASSERT_TRUE(WriteImageFile(path, one));
  EXPECT_EQ(RowFilters(path), "      1 ");
}

TEST_F(ImagingNetworkGraphics, OptionsOutOfRangeSaveWithTheirDefaults) {
  testsupport::ScratchFolder dir;
  TImage picture;
  test::ImageOf(test::ReadPnm(MakePicture(dir)), picture);
  const std::string a = dir / "a.png", b = dir / "b.png";
  // 12 is above the compression levels zlib knows, and -1 is below the filter settings. Both calls
  // still return true.
  ASSERT_TRUE(SetImagingOption(ImagingPNGCompressLevel, 12));
  ASSERT_TRUE(SetImagingOption(ImagingPNGPreFilter, -1));
  ASSERT_TRUE(WriteImageFile(a, picture));
  EXPECT_EQ(GetImagingOption(ImagingPNGCompressLevel), 5);
  EXPECT_EQ(GetImagingOption(ImagingPNGPreFilter), 5);
  ASSERT_TRUE(SetImagingOption(ImagingPNGCompressLevel, 5));
  ASSERT_TRUE(WriteImageFile(b, picture));
  // The second file is saved with level 5 given outright and the filter already back at 5. Equal
  // bytes show that the first save really used these values and did not merely report them.
  EXPECT_EQ(testsupport::ReadFileBytes(a), testsupport::ReadFileBytes(b));
}

TEST_F(ImagingNetworkGraphics, PhysicalPixelSizeTravelsInPhys) {
  testsupport::ScratchFolder dir;
  TImage picture;
  test::ImageOf(test::ReadPnm(MakePicture(dir)), picture);
  GlobalMetadata()->SetPhysicalPixelSize(ruDpi, true, 300, 150);
  const std::string path = dir / "p.png";
  ASSERT_TRUE(WriteImageFile(path, picture));
  // 300 dpi = 11811 dots a metre.
  EXPECT_NE(test::ToolOutput("pngcheck -v " + path).find("11811x5906 pixels/meter"), std::string::npos);
  // Clears the list that loading fills, so the size found below can only come from the file.
  GlobalMetadata()->ClearMetaItems();
  TImage back;
  ASSERT_TRUE(ReadImageFile(path, back));
  Single x, y;
  ASSERT_TRUE(GlobalMetadata()->GetPhysicalPixelSize(ruDpi, x, y));
  // Rounding to whole dots a metre shifts the values slightly: 5906 * 0.0254 = 150.012.
  EXPECT_NEAR(x, 300, 0.02);  // whole dots a metre
  EXPECT_NEAR(y, 150, 0.02);
}

// ---------------------------------------------------------------------------
// Animated PNG

// Chunks of a PNG file: (id, data).
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& File) {
  // Starts behind the 8-byte signature, a length that MNG and JNG files share, so the tests use it
  // for these as well. A chunk is length, id, data and CRC, 12 bytes more than its data. File must
  // hold complete chunks.
  std::vector<std::pair<std::string, std::string>> chunks;
  size_t at = 8;
  while (at + 12 <= File.size()) {
    const Byte* p = reinterpret_cast<const Byte*>(File.data()) + at;
    const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    chunks.emplace_back(File.substr(at + 4, 4), File.substr(at + 8, length));
    // The CRC covers the id and the data but not the length field, so it starts at p + 4 and runs
    // over length + 4 bytes.
    const uLong crc = crc32(0, p + 4, uInt(length + 4));
    const Byte* c = p + 8 + length;
    EXPECT_EQ(crc, (uLong(c[0]) << 24) | (uLong(c[1]) << 16) | (uLong(c[2]) << 8) | c[3]) << File.substr(at + 4, 4);
    at += length + 12;
  }
  return chunks;
}

// S must hold at least four bytes from At on.
Cardinal BE32(const std::string& S, size_t At) {
  const Byte* p = reinterpret_cast<const Byte*>(S.data()) + At;
  return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | p[3];
}

// Builds one chunk with its true length and CRC, so the hand-made files are wrong only where a
// test wants them to be. Id must have exactly four characters.
std::string PngChunk(const std::string& Id, const std::string& Data) {
  std::string out;
  for (int s = 24; s >= 0; s -= 8) out += char(Byte(Data.size() >> s));
  out += Id + Data;
  // The CRC runs over id and data in two steps, the result of the first being the start value of
  // the second. For empty data, as in IEND, the second step leaves it unchanged.
  const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(Id.data()), 4),
                          reinterpret_cast<const Bytef*>(Data.data()), uInt(Data.size()));
  for (int s = 24; s >= 0; s -= 8) out += char(Byte(crc >> s));
  return out;
}

// Big-endian bytes of V; with Bytes = 2 only the low 16 bits are written, so BE(3, 2) gives 00 03.
std::string BE(Cardinal V, int Bytes = 4) {
  std::string out;
  for (int s = (Bytes - 1) * 8; s >= 0; s -= 8) out += char(Byte(V >> s));
  return out;
}

TEST_F(ImagingNetworkGraphics, TwoImagesSaveAsAnAnimatedPngThatPlaysOnce) {
  testsupport::ScratchFolder dir;
  TImage first, second;
  // The picture is in memory once this line is done, so the next call may overwrite in.ppm.
  test::ImageOf(test::ReadPnm(MakePicture(dir, "20x10")), first);
  test::ImageOf(test::ReadPnm(MakePicture(dir, "8x14")), second);
  const std::string path = dir / "anim.png";
  // This array is not given to FreeImagesInArray: first and second are still used below and keep
  // their pixels.
  const TDynImageDataArray images{first, second};
  ASSERT_TRUE(Png()->SaveToFile(path, images));
  EXPECT_TRUE(PngCheck("-q " + path));
  const auto chunks = Chunks(testsupport::ReadFileBytes(path));
  std::vector<std::string> ids;
  for (const auto& c : chunks) ids.push_back(c.first);
  // The first frame is stored as IDAT, so readers without animation support still find a picture,
  // and later frames come as fdAT.
  EXPECT_EQ(ids, (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "IEND"}));
  EXPECT_EQ(BE32(chunks[0].second, 0), 20u);  // the canvas: the largest sides
  EXPECT_EQ(BE32(chunks[0].second, 4), 14u);
  EXPECT_EQ(BE32(chunks[1].second, 0), 2u);  // frames
  EXPECT_EQ(BE32(chunks[1].second, 4), 1u);  // plays
  // fcTL and fdAT chunks draw on one common counter and IDAT has no number, which gives 0 and 1 to
  // the two fcTL chunks and 2 to the fdAT.
  EXPECT_EQ(BE32(chunks[2].second, 0), 0u);  // sequence numbers 0, 1, 2
  EXPECT_EQ(BE32(chunks[4].second, 0), 1u);
  EXPECT_EQ(BE32(chunks[5].second, 0), 2u);
  EXPECT_EQ(BE32(chunks[4].second, 12), 0u);  // offsets 0, 0
  EXPECT_EQ(BE32(chunks[4].second, 16), 0u);

  // ImageMagick reads the default image: the first picture on the canvas.
  TImage canvas;
  // The first picture is 10 rows high and the canvas 14, so the last four rows are the blank ones
  // of the new image.
  ASSERT_TRUE(CreateImage(20, 14, ifR8G8B8, canvas));
  CopyImageRect(first, 0, 0, 20, 10, canvas, 0, 0);
  ExpectSamePixels(Rgba16(canvas), MagickRgba16(dir, path), "default image");

  // Without composition the frames come back as saved, each 333 ms.
  SetImagingOption(ImagingPNGLoadAnimated, 0);
  TDynImageDataArray back;
  ASSERT_TRUE(Png()->LoadFromFile(path, back));
  ASSERT_EQ(back.size(), 2u);
  // Frame 0 comes back at canvas size, because the default image has to fill the canvas. Frame 1
  // keeps its own 8 x 14.
  EXPECT_EQ(Rgba16(back[0]), Rgba16(canvas));
  EXPECT_EQ(Rgba16(back[1]), Rgba16(second));
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaFrameDelay, 1).AsInteger(), 333);
  FreeImagesInArray(back);

  // One image: a plain PNG.
  ASSERT_TRUE(Png()->SaveToFile(path, TDynImageDataArray{first}));
  const auto single = Chunks(testsupport::ReadFileBytes(path));
  // IHDR, IDAT and IEND: a single image gets no animation chunks.
  EXPECT_EQ(single.size(), 3u);
}

// A hand-made animated PNG: IHDR, then chunks as given, then IEND.
std::string ApngFile(Cardinal Width, Cardinal Height, const std::string& Body) {
  // The five bytes after the sizes are depth 8, colour type 0 for grey, compression, filter and
  // interlace. The length is passed to std::string because a plain literal would end at its first
  // zero byte.
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(Width) + BE(Height) + std::string("\x08\x00\x00\x00\x00", 5)) +
         Body + PngChunk("IEND", "");
}

// Grey rows of one value, deflated.
std::string GreyData(Cardinal Width, Cardinal Height, Byte Value) {
  // Each row starts with its filter byte, 0 for none, so the bytes after it are the samples
  // themselves.
  std::string raw;
  for (Cardinal y = 0; y < Height; ++y) raw += std::string(1, '\0') + std::string(Width, char(Value));
  std::vector<Byte> packed = DeflateBuffer(raw.data(), raw.size(), 6, 0);
  return std::string(packed.begin(), packed.end());
}

// Num / Den is the delay in seconds. The two zero bytes at the end are dispose 0 and blend 0;
// FctlOps is the variant that sets them.
std::string Fctl(Cardinal Seq, Cardinal W, Cardinal H, Cardinal X, Cardinal Y, Word Num, Word Den) {
  return PngChunk("fcTL", BE(Seq) + BE(W) + BE(H) + BE(X) + BE(Y) + BE(Num, 2) + BE(Den, 2) +
                              std::string(2, '\0'));
}

TEST_F(ImagingNetworkGraphics, AnimatedPngChunkRulesAndDelays) {
  // fcTL before IDAT: the default image is frame 0; the next fcTL starts
  // frame 1 with frame 0's header. Delays 3/0 and 1/3.
  const std::string file =
      ApngFile(4, 2, PngChunk("acTL", BE(2) + BE(0)) + Fctl(0, 4, 2, 0, 0, 3, 0) +
                         PngChunk("IDAT", GreyData(4, 2, 7)) + Fctl(1, 2, 1, 1, 1, 1, 3) +
                         PngChunk("fdAT", BE(2) + GreyData(2, 1, 9)));
  // Composition is switched off, so frame 1 is returned at its own 2 x 1 size and not drawn on the
  // 4 x 2 canvas.
  SetImagingOption(ImagingPNGLoadAnimated, 0);
  TDynImageDataArray images;
  ASSERT_TRUE(Png()->LoadFromMemory(file.data(), Integer(file.size()), images));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Width, 4);
  EXPECT_EQ(images[1].Width, 2);
  EXPECT_EQ(images[1].Format, ifGray8);
  // The first four bytes of an fdAT are its sequence number and must be taken off before
  // inflating; a 9 here shows that the right bytes were unpacked.
  EXPECT_EQ(static_cast<Byte*>(images[1].Bits)[0], 9);
  // A denominator of 0 counts as 100, so 3/0 is 3 hundredths of a second, 30 ms. The other delay
  // is 1000 / 3 = 333 whole milliseconds.
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaFrameDelay, 0).AsInteger(), 30);
  EXPECT_EQ(GlobalMetadata()->GetMetaItem(SMetaFrameDelay, 1).AsInteger(), 333);
  FreeImagesInArray(images);
}

// RGBA rows of one colour (R, G, B, A), deflated.
std::string RgbaData(Cardinal Width, Cardinal Height, Cardinal Rgba) {
  std::string raw;
  // Rgba is written 0xRRGGBBAA, so 0x00FF0080 is green at alpha 128.
  const std::string pixel{char(Rgba >> 24), char(Rgba >> 16), char(Rgba >> 8), char(Rgba)};
  for (Cardinal y = 0; y < Height; ++y) {
    raw += '\0';
    for (Cardinal x = 0; x < Width; ++x) raw += pixel;
  }
  std::vector<Byte> packed = DeflateBuffer(raw.data(), raw.size(), 6, 0);
  return std::string(packed.begin(), packed.end());
}

// RGB rows of one colour (0xRRGGBB), deflated.
std::string RgbData(Cardinal Width, Cardinal Height, Cardinal Rgb) {
  std::string raw;
  for (Cardinal y = 0; y < Height; ++y) {
    raw += '\0';
    for (Cardinal x = 0; x < Width; ++x) raw += std::string{char(Rgb >> 16), char(Rgb >> 8), char(Rgb)};
  }
  std::vector<Byte> packed = DeflateBuffer(raw.data(), raw.size(), 6, 0);
  return std::string(packed.begin(), packed.end());
}

// Like Fctl, but with the delay fixed at 1/10 second and the dispose and blend operations given by
// the caller.
std::string FctlOps(Cardinal Seq, Cardinal W, Cardinal H, Cardinal X, Cardinal Y, Byte Dispose, Byte Blend) {
  return PngChunk("fcTL", BE(Seq) + BE(W) + BE(H) + BE(X) + BE(Y) + BE(1, 2) + BE(10, 2) +
                              std::string{char(Dispose), char(Blend)});
}

TEST_F(ImagingNetworkGraphics, AnimatedPngFramesComposeOnTheCanvas) {
  // A 4 x 2 RGBA canvas: red everywhere; half-transparent green blended at
  // (1,1), then cleared (dispose 1); blue at (0,0), then the state before it
  // restored (dispose 2); white at (3,0) off to the right edge.
  std::string body = PngChunk("acTL", BE(4) + BE(0));
  // The sequence numbers run on through the body: 0 for this fcTL, none for IDAT, then one for
  // each fcTL and each fdAT up to 6.
  body += FctlOps(0, 4, 2, 0, 0, 0, 0) + PngChunk("IDAT", RgbaData(4, 2, 0xFF0000FF));
  // Blend 1 draws over what is there, and dispose 1 clears the frame's area before the next frame
  // is drawn.
  body += FctlOps(1, 2, 1, 1, 1, 1, 1) + PngChunk("fdAT", BE(2) + RgbaData(2, 1, 0x00FF0080));
  body += FctlOps(3, 1, 1, 0, 0, 2, 0) + PngChunk("fdAT", BE(4) + RgbaData(1, 1, 0x0000FFFF));
  // The frame is two pixels wide at x = 3 on a canvas four wide. Only its first pixel lands on the
  // canvas and the second must be cut off.
  body += FctlOps(5, 2, 1, 3, 0, 0, 0) + PngChunk("fdAT", BE(6) + RgbaData(2, 1, 0xFFFFFFFF));
  const std::string file = "\x89PNG\r\n\x1a\n" +
                           PngChunk("IHDR", BE(4) + BE(2) + std::string("\x08\x06\x00\x00\x00", 5)) + body +
                           PngChunk("IEND", "");
  TDynImageDataArray images;
  ASSERT_TRUE(Png()->LoadFromMemory(file.data(), Integer(file.size()), images));
  ASSERT_EQ(images.size(), 4u);
  const Cardinal red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF, clear = 0;
  // Green gives 255 * 128 / 255 = 128 = 0x80, red keeps 255 * 127 / 255 = 127 = 0x7F, and over an
  // opaque pixel the alpha stays 0xFF.
  const Cardinal blended = 0xFF7F8000;  // green at alpha 128 over red
  // Rows of four pixels, one after the other: entry 3 is (3, 0), and entries 5 and 6 are (1, 1)
  // and (2, 1).
  const Cardinal expected[4][8] = {
      {red, red, red, red, red, red, red, red},
      {red, red, red, red, red, blended, blended, red},
      {blue, red, red, red, red, clear, clear, red},
      // Dispose 2 returns to the output before the blue frame.
      {red, red, red, white, red, blended, blended, red},
  };
  for (size_t f = 0; f < 4; ++f) {
    ASSERT_EQ(images[f].Format, ifA8R8G8B8);
    ASSERT_EQ(images[f].Width, 4);
    for (int i = 0; i < 8; ++i) {
      const TPixel32 got = static_cast<const TPixel32*>(images[f].Bits)[i];
      const TPixel32 want = TPixel32::FromColor(expected[f][i]);
      // The differences of all four samples together may reach 2, which leaves room for rounding
      // in the blend but not for a wrong operation.
      EXPECT_LE(std::abs(got.R - want.R) + std::abs(got.G - want.G) + std::abs(got.B - want.B) +
                    std::abs(got.A - want.A),
                2)
          << "frame " << f << " pixel " << i << ": " << std::hex << got.Color();
    }
  }
  FreeImagesInArray(images);

  // A default image outside the animation is left out; full-size frames
  // with dispose 0 and blend 0 come back unchanged.
  const std::string plain = "\x89PNG\r\n\x1a\n" +
                            PngChunk("IHDR", BE(4) + BE(2) + std::string("\x08\x06\x00\x00\x00", 5)) +
                            PngChunk("acTL", BE(1) + BE(0)) + PngChunk("IDAT", RgbaData(4, 2, 0x123456FF)) +
                            FctlOps(0, 4, 2, 0, 0, 0, 0) + PngChunk("fdAT", BE(1) + RgbaData(4, 2, 0xABCDEF80)) +
                            PngChunk("IEND", "");
  ASSERT_TRUE(Png()->LoadFromMemory(plain.data(), Integer(plain.size()), images));
  // The IDAT has no fcTL before it, so it is not a frame. Just the fdAT picture is returned, in
  // agreement with the 1 in acTL.
  ASSERT_EQ(images.size(), 1u);
  // The file's R, G, B, A of AB CD EF 80 become a little-endian word with alpha on top. The alpha
  // of 0x80 has to come through untouched, which a blend onto the canvas would not guarantee.
  EXPECT_EQ(static_cast<const Cardinal*>(images[0].Bits)[7], 0x80ABCDEFu);
  FreeImagesInArray(images);
}

// Frames of 16-bit grey are composed as grey with 16-bit alpha.
TEST_F(ImagingNetworkGraphics, SixteenBitGreyFramesComposeWithSixteenBitAlpha) {
  // PNG stores 16-bit samples with the high byte first, hence Value >> 8 before the low byte.
  const auto grey16 = [](Cardinal Width, Cardinal Height, Word Value) {
    std::string raw;
    for (Cardinal y = 0; y < Height; ++y) {
      raw += '\0';
      for (Cardinal x = 0; x < Width; ++x) raw += std::string{char(Value >> 8), char(Value & 0xFF)};
    }
    std::vector<Byte> packed = DeflateBuffer(raw.data(), raw.size(), 6, 0);
    return std::string(packed.begin(), packed.end());
  };
  const std::string file =
      "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x10\x00\x00\x00\x00", 5)) +
      PngChunk("acTL", BE(2) + BE(0)) + FctlOps(0, 4, 2, 0, 0, 0, 0) + PngChunk("IDAT", grey16(4, 2, 0x1234)) +
      FctlOps(1, 2, 1, 1, 1, 0, 0) + PngChunk("fdAT", BE(2) + grey16(2, 1, 0xABCD)) + PngChunk("IEND", "");
  TDynImageDataArray images;
  ASSERT_TRUE(Png()->LoadFromMemory(file.data(), Integer(file.size()), images));
  ASSERT_EQ(images.size(), 2u);
  // The file has no alpha, yet the composed frames do, so each pixel is two words: grey, then
  // alpha.
  ASSERT_EQ(images[1].Format, ifA16Gray16);
  ASSERT_EQ(images[1].Width, 4);
  const Word* p = static_cast<const Word*>(images[1].Bits);
  EXPECT_EQ(p[0], 0x1234);      // (0, 0): the first frame
  EXPECT_EQ(p[1], 0xFFFF);
  // Pixel (1, 1) is number 1 * 4 + 1 = 5, so its grey is word 10 and its alpha word 11.
  EXPECT_EQ(p[2 * 5], 0xABCD);  // (1, 1): the second
  EXPECT_EQ(p[2 * 5 + 1], 0xFFFF);
  FreeImagesInArray(images);
}

// Animations Pillow writes and composes: a palette one blended at offsets
// (composing refused it: an indexed canvas cannot be blended onto), and a
// long one blended over transparency (the transparent background grew one
// step of alpha with every frame drawn over it). Every frame as Pillow
// shows it; colours where a pixel is not fully transparent.
TEST_F(ImagingNetworkGraphics, AnimatedPngFramesAsPillowComposesThem) {
  testsupport::ScratchFolder dir;
  // The script draws two dots that move along the rows and a rectangle that is transparent in
  // every third frame. It saves the animation with blend 1, opens it again and writes each frame
  // as Pillow composes it, one after another, as raw RGBA beside the PNG.
  const std::string script =
      "import sys\n"
      "from PIL import Image, ImageDraw\n"
      "def frames(mode, count):\n"
      "    out = []\n"
      "    for i in range(count):\n"
      "        if mode == 'P':\n"
      "            im = Image.new('P', (17, 9), 0)\n"
      "            im.putpalette([0, 0, 0, 255, 0, 0] + [v for j in range(2, 256) for v in (j, 90, 200)])\n"
      "            d = ImageDraw.Draw(im)\n"
      "            d.point([(i % 17, i // 17 % 9), (16 - i % 17, 8 - i // 17 % 9)], fill=1)\n"
      "            d.rectangle([i % 5, 1, i % 5 + 4, 3], fill=2 + i % 8 if i % 3 else 0)\n"
      "        else:\n"
      "            im = Image.new('RGBA', (17, 9), (0, 0, 0, 0))\n"
      "            d = ImageDraw.Draw(im)\n"
      "            d.point([(i % 17, i // 17 % 9), (16 - i % 17, 8 - i // 17 % 9)], fill=(255, 0, 0, 255))\n"
      "            d.rectangle([i % 5, 1, i % 5 + 4, 3], fill=(30 * (i % 8), 90, 200, 255 if i % 3 else 0))\n"
      "        out.append(im)\n"
      "    return out\n"
      "for name, mode, count in (('palette', 'P', 6), ('long', 'RGBA', 60)):\n"
      "    fs = frames(mode, count)\n"
      "    path = sys.argv[1] + '/' + name + '.png'\n"
      "    fs[0].save(path, save_all=True, append_images=fs[1:], blend=1, duration=20,\n"
      "               **({'transparency': 0} if mode == 'P' else {}))\n"
      "    im = Image.open(path)\n"
      "    with open(path + '.rgba', 'wb') as out:\n"
      "        for k in range(im.n_frames):\n"
      "            im.seek(k)\n"
      "            out.write(im.convert('RGBA').tobytes())\n";
  testsupport::WriteFileBytes(dir / "make.py", script);
  // Needs the system's Python with Pillow installed; a missing module makes the command fail and
  // ends the test here.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "make.py") + " " + dir.Path()).c_str()), 0);
  for (const char* name : {"palette", "long"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / (std::string(name) + ".png");
    const std::string pillow = testsupport::ReadFileBytes(path + ".rgba");
    TDynImageDataArray images;
    // The error is caught so that a failure in one animation is reported and the loop still tries
    // the other.
    bool loaded = false;
    try {
      loaded = Png()->LoadFromFile(path, images);
    } catch (const EImagingError& e) {
      ADD_FAILURE() << e.what();
    }
    if (!loaded) continue;
    // A frame takes 17 * 9 * 4 = 612 bytes. This also checks the number of frames, taken from what
    // Pillow reads back and not from the count it was given.
    ASSERT_EQ(pillow.size(), images.size() * 17 * 9 * 4);
    for (size_t k = 0; k < images.size(); ++k) {
      TImage frame;
      ASSERT_TRUE(CloneImage(images[k], frame));
      // Both animations are compared in one 8-bit format, whatever format their frames were
      // composed in.
      ASSERT_TRUE(ChangeImageFormat(frame, ifA8R8G8B8));
      int wrong = 0;
      for (size_t i = 0; i < 17 * 9; ++i) {
        const Byte* want = reinterpret_cast<const Byte*>(pillow.data()) + (k * 17 * 9 + i) * 4;
        const Byte* got = frame.Data() + i * 4;
        // Pillow's bytes are R, G, B, A and ours B, G, R, A, so red and blue are compared
        // crosswise. Under alpha 0 the colour is ignored.
        const bool same = want[3] == got[3] &&
                          (want[3] == 0 || (want[0] == got[2] && want[1] == got[1] && want[2] == got[0]));
        wrong += !same;
      }
      // One report a frame with the number of wrong pixels, instead of up to 153 separate ones.
      EXPECT_EQ(wrong, 0) << "frame " << k;
    }
    FreeImagesInArray(images);
  }

  // An RGB animation cleared by its first frame's disposal: what is not
  // drawn again is transparent, not black.
  const std::string rgb = "\x89PNG\r\n\x1a\n" +
                          PngChunk("IHDR", BE(4) + BE(2) + std::string("\x08\x02\x00\x00\x00", 5)) +
                          PngChunk("acTL", BE(2) + BE(0)) + FctlOps(0, 4, 2, 0, 0, 1, 0) +
                          PngChunk("IDAT", RgbData(4, 2, 0xFF0000)) + FctlOps(1, 1, 1, 1, 1, 0, 0) +
                          PngChunk("fdAT", BE(2) + RgbData(1, 1, 0x0000FF)) + PngChunk("IEND", "");
  TDynImageDataArray images;
  ASSERT_TRUE(Png()->LoadFromMemory(rgb.data(), Integer(rgb.size()), images));
  ASSERT_EQ(images.size(), 2u);
  TImage second;
  // Cloned so that the array can be freed at once while the frame is still converted and checked.
  ASSERT_TRUE(CloneImage(images[1], second));
  FreeImagesInArray(images);
  ASSERT_TRUE(ChangeImageFormat(second, ifA8R8G8B8));
  // The first frame's dispose 1 clears the canvas and the second draws a single blue pixel at (1,
  // 1), number 5. The others must be 0 with the alpha included, so RGB frames have to be composed
  // in a format that has alpha.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(reinterpret_cast<const Cardinal*>(second.Bits)[i], i == 5 ? 0xFF0000FFu : 0u) << i;
}

// ---------------------------------------------------------------------------
// Damaged files

TEST_F(ImagingNetworkGraphics, DamagedFilesFailCleanly) {
  testsupport::ScratchFolder dir;
  TImage picture;
  test::ImageOf(test::ReadPnm(MakePicture(dir)), picture);
  const std::string path = dir / "good.png";
  ASSERT_TRUE(test::Convert(dir / "in.ppm" + std::string(" ") + path));
  const std::string good = testsupport::ReadFileBytes(path);
  // find gives the place of the id. The chunk itself begins four bytes earlier, with its length.
  const size_t idat = good.find("IDAT") - 4;
  const size_t iend = good.find("IEND") - 4;
  // The signature of 8 bytes and the IHDR chunk of 12 + 13 = 25 make 33, so this is a valid start
  // without what follows it.
  const std::string header = ApngFile(4, 2, "").substr(0, 33);
  const std::string data = PngChunk("IDAT", GreyData(4, 2, 7));
  struct TCase {
    const char* Name;
    std::string File;
  };
  // Most cases keep all chunks but one correct, CRCs included, so each reaches the check it is
  // meant for. The depth cases pair a colour type with a depth that PNG does not allow for it, and
  // the size cases announce far more rows than the few bytes of data can fill.
  const TCase cases[] = {
      {"no IDAT", header + PngChunk("IEND", "")},
      {"cut inside IDAT", good.substr(0, idat + 20)},
      {"cut after half the IDAT data", header + PngChunk("IDAT", GreyData(4, 2, 7).substr(0, 6))},
      {"IDAT before IHDR", "\x89PNG\r\n\x1a\n" + data + header.substr(8)},
      {"short IHDR", "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", std::string(12, '\1')) + data},
      {"length past the end", header + BE(0x7FFFFFF0) + "IDAT" + std::string(10, '\0')},
      {"colour type 2 depth 4",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x04\x02\x00\x00\x00", 5)) + data},
      {"colour type 0 depth 3",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x03\x00\x00\x00\x00", 5)) + data},
      {"colour type 3 depth 16",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x10\x03\x00\x00\x00", 5)) + data},
      {"colour type 4 depth 4",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x04\x04\x00\x00\x00", 5)) + data},
      {"colour type 6 depth 2",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(4) + BE(2) + std::string("\x02\x06\x00\x00\x00", 5)) + data},
      {"huge size from little data",
       "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(40000) + BE(40000) + std::string("\x08\x00\x00\x00\x00", 5)) + data},
      {"rows too long to count", "\x89PNG\r\n\x1a\n" +
                                     PngChunk("IHDR", BE(0x7FFFFFFF) + BE(0x7FFFFFFF) + std::string("\x10\x06\x00\x00\x00", 5)) + data},
      {"zero width", "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BE(0) + BE(2) + std::string("\x08\x00\x00\x00\x00", 5)) + data},
      {"corrupt zlib", header + PngChunk("IDAT", "\x78\x9c\xff\xff\xff\xff")},
      // The default image as the first frame must cover the canvas.
      {"first frame smaller than the canvas",
       ApngFile(8, 4, PngChunk("acTL", BE(1) + BE(0)) + Fctl(0, 4, 2, 0, 0, 1, 10) + data)},
      {"first frame off the origin",
       ApngFile(4, 2, PngChunk("acTL", BE(1) + BE(0)) + Fctl(0, 4, 2, 1, 0, 1, 10) + data)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDynImageDataArray images;
    // Each case must end in the library's own exception type; another exception or a normal return
    // fails. The array must be empty afterwards, so a caller has nothing to free after an error.
    EXPECT_THROW(Png()->LoadFromMemory(c.File.data(), Integer(c.File.size()), images), EImagingError);
    EXPECT_TRUE(images.empty());
  }
  // A wrong CRC is not checked, and a file cut after its image data loads.
  std::string badCrc = good;
  // The byte before the IEND chunk is the last one of the CRC before it. The XOR with a non-zero
  // value is certain to change it.
  badCrc[iend - 1] ^= 0x55;
  // Leaves out the whole IEND chunk, so the loader meets the end of the data where it looks for
  // the next chunk.
  const std::string cutAtEnd = good.substr(0, iend);
  for (const std::string& file : {badCrc, cutAtEnd}) {
    TImage image;
    ASSERT_TRUE(ReadImageMemory(file.data(), Integer(file.size()), image));
    EXPECT_EQ(Rgba16(image), Rgba16(picture));
  }
}

// ---------------------------------------------------------------------------
// MNG and JNG

TEST_F(ImagingNetworkGraphics, AFramelessMngIsABlankCanvasOnlyOfASizeAnImageHolds) {
  // MHDR has seven fields of four bytes. The five after width and height are zero, and there is no
  // image chunk before MEND.
  auto mng = [](Cardinal Width, Cardinal Height) {
    return "\x8aMNG\r\n\x1a\n" + PngChunk("MHDR", BE(Width) + BE(Height) + std::string(20, '\0')) +
           PngChunk("MEND", "");
  };
  TImage image;
  const std::string small = mng(3, 2);
  ASSERT_TRUE(ReadImageMemory(small.data(), Integer(small.size()), image));
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  // 2^31 - 1 a side: the canvas' byte count passes 64 bits.
  for (Cardinal side : {0x7FFFFFFFu, 0x10000u, 0x80000000u}) {
    // Each side tests another overflow. 0x10000 squared is 2^32 pixels, which is 0 if counted in
    // 32 bits, and 0x80000000 is negative once it is put into a signed 32-bit integer.
    SCOPED_TRACE(side);
    const std::string huge = mng(side, side);
    TImage none;
    EXPECT_THROW(ReadImageMemory(huge.data(), Integer(huge.size()), none), EImagingError);
    // The refusal must come before the target gets pixel memory.
    EXPECT_EQ(none.Bits, nullptr);
  }
}

TEST_F(ImagingNetworkGraphics, MngFromImageMagickAndBack) {
  testsupport::ScratchFolder dir;
  TImage a, b;
  test::ImageOf(test::ReadPnm(MakePicture(dir, "10x20")), a);
  test::ImageOf(test::ReadPnm(MakePicture(dir, "30x5")), b);
  // Each embedded PNG's IEND is passed over; reading stops at MEND.
  const std::string fa = dir / "a.ppm", fb = dir / "b.ppm", made = dir / "made.mng";
  // MakePicture reuses one file name, so the two pictures are written again under names of their
  // own for a command that needs both at once.
  test::WritePnm(fa, test::PnmOf(a));
  test::WritePnm(fb, test::PnmOf(b));
  ASSERT_TRUE(test::Convert(fa + " " + fb + " " + made));
  TDynImageDataArray images;
  ASSERT_TRUE(Mng()->LoadFromFile(made, images));
  ASSERT_EQ(images.size(), 2u);
  // The frames have different sizes and come back separately, each as it was, without being placed
  // on a common canvas.
  EXPECT_EQ(Rgba16(images[0]), Rgba16(a));
  EXPECT_EQ(Rgba16(images[1]), Rgba16(b));
  FreeImagesInArray(images);

  const std::string ours = dir / "ours.mng";
  ASSERT_TRUE(Mng()->SaveToFile(ours, TDynImageDataArray{a, b}));
  EXPECT_TRUE(PngCheck("-q " + ours));
  const std::string file = testsupport::ReadFileBytes(ours);
  const auto chunks = Chunks(file);
  ASSERT_EQ(chunks[0].first, "MHDR");
  // The fields of MHDR are four bytes each: width at 0 and height at 4, here the largest width, 30
  // from b, and the largest height, 20 from a. The frame count is at 16 and the simplicity profile
  // at 24.
  EXPECT_EQ(BE32(chunks[0].second, 0), 30u);
  EXPECT_EQ(BE32(chunks[0].second, 4), 20u);
  EXPECT_EQ(BE32(chunks[0].second, 16), 2u);
  EXPECT_EQ(BE32(chunks[0].second, 24), 473u);
  EXPECT_EQ(chunks.back().first, "MEND");
  // With no ticks a second, ImageMagick shows the two frames as layers of
  // one 30 x 20 picture: the second over the first at the top left.
  const std::string rgb = dir / "shown.rgb";
  ASSERT_TRUE(test::Convert(ours + " -depth 8 rgb:" + rgb));
  const std::string shown = testsupport::ReadFileBytes(rgb);
  ASSERT_EQ(shown.size(), 30u * 20u * 3u);
  const std::string sa = test::PnmOf(a).Samples, sb = test::PnmOf(b).Samples;
  // Rows 0 to 4 are b's, 30 pixels or 90 bytes wide. Below them a shows through with its 10 pixels
  // or 30 bytes. The area to the right of a is not compared.
  for (int y = 0; y < 20; ++y) {
    if (y < 5)
      EXPECT_EQ(shown.substr(size_t(y) * 90, 90), sb.substr(size_t(y) * 90, 90)) << y;
    else
      EXPECT_EQ(shown.substr(size_t(y) * 90, 30), sa.substr(size_t(y) * 30, 30)) << y;
  }
}

// Colour error of a lossy round trip, as peak signal to noise.
double Psnr(const std::string& A, const std::string& B) {
  // Higher means closer: a mean squared error of 1 gives 48.1 dB. The limits used below stand for
  // a typical error of about 4.5 steps a sample at 35 dB and 2.5 steps at 40 dB.
  double sum = 0;
  for (size_t i = 0; i < A.size() && i < B.size(); ++i) {
    const double d = double(Byte(A[i])) - double(Byte(B[i]));
    sum += d * d;
  }
  const double mse = sum / double(std::max<size_t>(1, A.size()));
  // Equal data has an error of 0, which would divide by zero, so 99 stands for a perfect match and
  // passes every limit in these tests.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(ImagingNetworkGraphics, JngWithAlphaBothWays) {
  testsupport::ScratchFolder dir;
  TImage alpha;
  // Blurred, because JPEG keeps smooth pictures closely while the fine grain of the plasma would
  // push the error past the limits.
  ASSERT_TRUE(ReadImageFile(MakeAlphaPicture(dir, "-blur 0x1.5"), alpha));
  // The source has 16-bit samples. Reducing it before saving makes the 8-bit alpha comparisons
  // below exact.
  ASSERT_TRUE(ChangeImageFormat(alpha, ifA8R8G8B8));
  const std::string expectedRgb = test::PnmOf(alpha).Samples;
  // Takes the fourth byte of each pixel, so it fits only formats with B, G, R, A bytes.
  auto alphaOf = [](const TImageData& Image) {
    std::string out;
    for (Integer i = 0; i < Image.Width * Image.Height; ++i) out += char(static_cast<Byte*>(Image.Bits)[i * 4 + 3]);
    return out;
  };
  for (int lossyAlpha = 0; lossyAlpha <= 1; ++lossyAlpha) {
    SCOPED_TRACE(lossyAlpha ? "JPEG alpha" : "PNG alpha");
    ASSERT_TRUE(SetImagingOption(ImagingJNGLossyAlpha, lossyAlpha));
    const std::string path = dir / "ours.jng";
    ASSERT_TRUE(WriteImageFile(path, alpha));
    std::vector<std::string> ids;
    for (const auto& c : Chunks(testsupport::ReadFileBytes(path))) ids.push_back(c.first);
    // The alpha chunk shows which coding was used: IDAT for PNG data, JDAA for JPEG data.
    EXPECT_EQ(ids, (std::vector<std::string>{"JHDR", "JDAT", lossyAlpha ? "JDAA" : "IDAT", "IEND"}));
    // pngcheck knows JPEG alpha data (alpha compression 8) only by name.
    if (!lossyAlpha) {
      EXPECT_TRUE(PngCheck("-q " + path));
    }
    // ImageMagick reads our colour and alpha; we read them back the same.
    const std::string rgba = dir / "back.rgba";
    ASSERT_TRUE(test::Convert(path + " -depth 8 rgba:" + rgba));
    const std::string theirs = testsupport::ReadFileBytes(rgba);
    std::string theirRgb, theirAlpha;
    for (size_t i = 0; i + 3 < theirs.size(); i += 4) {
      theirRgb += theirs.substr(i, 3);
      theirAlpha += theirs[i + 3];
    }
    // Against the original the coding loss counts, so this limit is the looser one.
    EXPECT_GE(Psnr(theirRgb, expectedRgb), 35);
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    ASSERT_EQ(back.Format, ifA8R8G8B8);
    // Both sides decode the same JPEG data here, so only differences between the decoders remain
    // and the limit is tighter.
    EXPECT_GE(Psnr(test::PnmOf(back).Samples, theirRgb), 40);
    // Alpha must agree exactly in both rounds, even when it is JPEG data. Only the comparison with
    // the original alpha depends on the coding.
    EXPECT_EQ(alphaOf(back), theirAlpha);
    if (lossyAlpha)
      EXPECT_GE(Psnr(theirAlpha, alphaOf(alpha)), 35);
    else
      EXPECT_EQ(theirAlpha, alphaOf(alpha));
  }
  // ImageMagick's JNG keeps its alpha as PNG data.
  const std::string made = dir / "made.jng";
  // alpha.png is still in the folder from MakeAlphaPicture; -depth 8 brings it down to 8 bits for
  // this file.
  ASSERT_TRUE(test::Convert(dir / "alpha.png" + std::string(" -depth 8 ") + made));
  TImage image;
  ASSERT_TRUE(ReadImageFile(made, image));
  ASSERT_EQ(image.Format, ifA8R8G8B8);
  const std::string shown = dir / "made.rgba";
  ASSERT_TRUE(test::Convert(made + " -depth 8 rgba:" + shown));
  const std::string theirs = testsupport::ReadFileBytes(shown);
  std::string theirRgb, theirAlpha;
  for (size_t i = 0; i + 3 < theirs.size(); i += 4) {
    theirRgb += theirs.substr(i, 3);
    theirAlpha += theirs[i + 3];
  }
  EXPECT_EQ(alphaOf(image), theirAlpha);
  EXPECT_GE(Psnr(test::PnmOf(image).Samples, theirRgb), 40);
}

// A JNG is JPEG data whatever its format object's lossy-compression field
// says: cleared by a caller, images still save as 8-bit JPEG frames (they
// went to the frame coder as 16-bit PNG formats, whose alpha it read past
// their pixels).
TEST_F(ImagingNetworkGraphics, JngSavesJpegFramesWhateverItsLossyField) {
  // This is the shared format object, not a copy, so the field changed below would also apply to
  // later tests.
  auto* jng = static_cast<TJNGFileFormat*>(FindFormatByClass(&TJNGFileFormat::StaticClass()));
  ASSERT_NE(jng, nullptr);
  jng->SetLossyCompression(0);
  // Sets the field back when the test ends, also when an ASSERT returns early. The fixture's
  // PopOptions is not relied on for this, as the field is set on the object and not through an
  // option.
  struct TRestore {
    TJNGFileFormat* F;
    ~TRestore() { F->SetLossyCompression(1); }
  } restore{jng};
  testsupport::ScratchFolder dir;
  for (const TImageDataFormat format : {ifGray8, ifA8Gray8, ifR8G8B8, ifA8R8G8B8, ifGray16, ifA16B16G16R16}) {
    SCOPED_TRACE(GetDataFormatName(format));
    TImage image;
    ASSERT_TRUE(CreateImage(16, 8, ifA8R8G8B8, image));
    auto* p = static_cast<TPixel32*>(image.Bits);
    // The three colour samples are equal, a grey ramp from 0 to 254, so the formats without colour
    // lose nothing. Alpha falls from 255 to 128 and so differs from the grey at nearly every
    // pixel.
    for (Integer i = 0; i < 16 * 8; ++i) p[i] = TPixel32{Byte(i * 2), Byte(i * 2), Byte(i * 2), Byte(255 - i)};
    ASSERT_TRUE(ChangeImageFormat(image, format));
    // Taken after the change to the tested format, so the expectation already lacks what that
    // format cannot hold, such as the alpha of the grey and RGB ones.
    TImage expected;
    ASSERT_TRUE(CloneImage(image, expected));
    ASSERT_TRUE(ChangeImageFormat(expected, ifA8R8G8B8));
    const std::string path = dir / "lossless.jng";
    ASSERT_TRUE(WriteImageFile(path, image));
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    ASSERT_TRUE(ChangeImageFormat(back, ifA8R8G8B8));
    // The sizes must agree before the loop below, which indexes both images.
    ASSERT_EQ(back.Size, expected.Size);
    // Alpha as PNG data comes back exactly; the grey ramp through JPEG closely.
    std::string alphaBack, alphaExpected, rgbBack, rgbExpected;
    for (Integer i = 0; i < 16 * 8; ++i) {
      const TPixel32 a = static_cast<TPixel32*>(back.Bits)[i], b = static_cast<TPixel32*>(expected.Bits)[i];
      alphaBack += char(a.A);
      alphaExpected += char(b.A);
      rgbBack += {char(a.R), char(a.G), char(a.B)};
      rgbExpected += {char(b.R), char(b.G), char(b.B)};
    }
    EXPECT_EQ(alphaBack, alphaExpected);
    EXPECT_GE(Psnr(rgbBack, rgbExpected), 35);
  }
}

// Progressive JPEG frames say so in their header (interlace 8), in a JNG
// and in a lossy MNG, and load back.
TEST_F(ImagingNetworkGraphics, ProgressiveJpegFramesSayInterlacedInTheirHeader) {
  ASSERT_TRUE(SetImagingOption(ImagingJNGProgressive, 1));
  ASSERT_TRUE(SetImagingOption(ImagingMNGProgressive, 1));
  // Without lossy compression an MNG would store the image as a PNG frame, and there would be no
  // JHDR to look at.
  ASSERT_TRUE(SetImagingOption(ImagingMNGLossyCompression, 1));
  testsupport::ScratchFolder dir;
  TImage image;
  ASSERT_TRUE(CreateImage(24, 16, ifR8G8B8, image));
  // The value wraps at 256, which gives a busy pattern. Only the size is checked after loading, so
  // the coding loss does not matter.
  for (Integer i = 0; i < image.Size; ++i) static_cast<Byte*>(image.Bits)[i] = Byte(i * 7);
  for (const char* ext : {"jng", "mng"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir / (std::string("p.") + ext);
    ASSERT_TRUE(WriteImageFile(path, image));
    const auto chunks = Chunks(testsupport::ReadFileBytes(path));
    // In a JNG this is the first chunk, but in an MNG it comes after the MHDR, so it is searched
    // for by name.
    const auto jhdr = std::find_if(chunks.begin(), chunks.end(), [](const auto& c) { return c.first == "JHDR"; });
    ASSERT_NE(jhdr, chunks.end());
    ASSERT_GE(jhdr->second.size(), 12u);
    // Byte 11 is the colour data's interlace field: width and height take 8 bytes, then come
    // colour type, sample depth and compression. A reader goes by this byte, so it has to agree
    // with the JPEG data.
    EXPECT_EQ(Byte(jhdr->second[11]), 8);
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(back.Width, 24);
    EXPECT_EQ(back.Height, 16);
  }
}

// A lossy MNG codes an image of any format as an 8-bit JPEG frame: a
// 16-bit grey ramp, given so or made so by the save override format, comes
// back as its 8-bit self, closely.
TEST_F(ImagingNetworkGraphics, ALossyMngCodesASixteenBitImageAsAnEightBitJpegFrame) {
  ASSERT_TRUE(SetImagingOption(ImagingMNGLossyCompression, 1));
  for (const bool overridden : {false, true}) {
    SCOPED_TRACE(overridden ? "the save override format" : "a 16-bit image");
    testsupport::ScratchFolder dir;
    TImage image, expected;
    ASSERT_TRUE(CreateImage(16, 8, ifGray8, image));
    for (Integer i = 0; i < image.Size; ++i) static_cast<Byte*>(image.Bits)[i] = Byte(i * 2);
    ASSERT_TRUE(CloneImage(image, expected));
    // In the override round the image itself stays 8-bit and the saver widens it to 16 bits. Both
    // rounds must then meet the same reduction before the JPEG coder.
    if (overridden) ASSERT_TRUE(SetImagingOption(ImagingSaveOverrideFormat, ifGray16));
    else ASSERT_TRUE(ChangeImageFormat(image, ifGray16));
    const std::string path = dir / "ramp.mng";
    ASSERT_TRUE(WriteImageFile(path, image));
    // Set back before anything else is saved or read; the fixture would restore it only at the end
    // of the test.
    ASSERT_TRUE(SetImagingOption(ImagingSaveOverrideFormat, 0));
    const auto chunks = Chunks(testsupport::ReadFileBytes(path));
    // A JHDR shows that the frame was coded as JPEG. The pixel check alone would also pass for a
    // lossless PNG frame.
    EXPECT_NE(std::find_if(chunks.begin(), chunks.end(), [](const auto& c) { return c.first == "JHDR"; }), chunks.end());
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    ASSERT_TRUE(ChangeImageFormat(back, ifGray8));
    ASSERT_EQ(back.Size, expected.Size);
    int worst = 0;
    for (Integer i = 0; i < back.Size; ++i)
      worst = std::max(worst, std::abs(int(static_cast<Byte*>(back.Bits)[i]) - int(static_cast<Byte*>(expected.Bits)[i])));
    // Four steps allow for JPEG's loss on a smooth ramp. Samples taken from the wrong byte of each
    // 16-bit word, or read at the wrong width, would be much further off.
    EXPECT_LE(worst, 4);
  }
}

// The lossy-compression field is MNG's option: set on the PNG object, a
// 16-bit image still saves in 16 bits.
TEST_F(ImagingNetworkGraphics, PngKeepsSixteenBitsWhateverItsLossyField) {
  auto* png = static_cast<TPNGFileFormat*>(FindFormatByClass(&TPNGFileFormat::StaticClass()));
  ASSERT_NE(png, nullptr);
  // The counterpart of the JNG test above: there the cleared field must not stop the JPEG coding,
  // here the set field must not bring it or its 8-bit reduction in.
  png->SetLossyCompression(1);
  struct TRestore {
    TPNGFileFormat* F;
    ~TRestore() { F->SetLossyCompression(0); }
  } restore{png};
  TImage image;
  ASSERT_TRUE(CreateImage(5, 3, ifGray16, image));
  // The values are 257 * i + 1. A trip through 8 bits can return only multiples of 257, so the
  // extra 1 would be lost and the comparison below would fail.
  for (Integer i = 0; i < 15; ++i) static_cast<Word*>(image.Bits)[i] = Word(0x0101 * i + 1);
  std::vector<char> block(1 << 16);
  // Goes in as the room in the block, and after the save is used as the length of the data to
  // read.
  Integer size = Integer(block.size());
  ASSERT_TRUE(WriteImageMemory("png", block.data(), size, image));
  TImage back;
  ASSERT_TRUE(ReadImageMemory(block.data(), size, back));
  EXPECT_EQ(back.Format, ifGray16);
  ASSERT_EQ(back.Size, image.Size);
  // Equal to the last byte: the format alone would not show that the low bytes of the samples
  // survived.
  EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
}

TEST_F(ImagingNetworkGraphics, TwelveBitJngFramesComeBlankOnlyWithTheirData) {
  // JHDR: 5 x 3, colour (10), 12-bit samples, JPEG (8), no alpha.
  const std::string head = "\x8bJNG\r\n\x1a\n" +
                           PngChunk("JHDR", BE(5) + BE(3) + std::string("\x0a\x0c\x08\0\0\0\0\0", 8));
  // The JDAT does not hold a decodable JPEG stream, so the load can only succeed if a 12-bit frame
  // is never handed to the decoder.
  const std::string withData = head + PngChunk("JDAT", "\xff\xd8 12-bit data not decoded") + PngChunk("IEND", "");
  TImageFileFormat* jng = FindFormatByClass(&TJNGFileFormat::StaticClass());
  TDynImageDataArray images;
  ASSERT_TRUE(jng->LoadFromMemory(withData.data(), Integer(withData.size()), images));
  ASSERT_EQ(images.size(), 1u);
  // The picture follows the header alone: colour type 10 gives RGB, and the size is the 5 x 3 of
  // the JHDR.
  EXPECT_EQ(images[0].Format, ifR8G8B8);
  EXPECT_EQ(images[0].Width, 5);
  EXPECT_EQ(images[0].Height, 3);
  FreeImagesInArray(images);
  // A file that ends before any JDAT holds no picture to stand for.
  for (const std::string& file : {head, head + PngChunk("IEND", "")}) {
    // One file stops right after the header, the other closes properly with IEND. Both lack a
    // JDAT, and a blank picture returned for either would hide that the file has lost its data.
    EXPECT_THROW(jng->LoadFromMemory(file.data(), Integer(file.size()), images), EImagingError);
    EXPECT_TRUE(images.empty());
  }
}

}  // namespace
}  // namespace imaging
