// The Targa codec against netpbm's and ImageMagick's Targa files, and the
// image types of ours (other readers read their pixels in
// ImagingWritersTest).
#include <gtest/gtest.h>

#include <string>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingTarga.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;
using test::TPnm;

class ImagingTarga : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override { PopOptions(); }
};

// Pixels as tgatoppm decodes them. ImageMagick's files say bottom-up (0 in
// the descriptor) but hold the rows top first; tgatoppm and we go by the
// descriptor.
TEST_F(ImagingTarga, ReadsNetpbmAndImageMagickFiles) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "37x23");
  const std::string few = test::MakePicture(dir, "37x23", 40, "few.ppm");
  const std::string pgm = dir / "in.pgm";
  ASSERT_TRUE(test::Netpbm("ppmtopgm", ppm + " > " + pgm));
  struct Case {
    std::string make;  // writes t.tga
    TImageDataFormat format;
  } const cases[] = {
      {"pamtotga " + ppm, ifR8G8B8},  // run-length, bottom-up, with an image ID
      {"pamtotga -norle " + ppm, ifR8G8B8},
      {"pamtotga -cmap " + few, ifIndex8},  // colour-mapped, run-length
      {"pamtotga -norle -cmap " + few, ifIndex8},
      {"pamtotga -mono " + pgm, ifGray8},
      {"convert " + ppm + " tga:-", ifR8G8B8},
      {"convert " + ppm + " -compress RLE tga:-", ifR8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    const std::string tga = dir / "t.tga", ref = dir / "ref.ppm";
    ASSERT_EQ(std::system((c.make + " > " + tga + " 2>/dev/null").c_str()), 0);
    ASSERT_TRUE(test::Netpbm("tgatoppm", tga + " > " + ref));
    TImage image;
    ASSERT_TRUE(ReadImageFile(tga, image));
    EXPECT_EQ(image.Format, c.format);
    const TPnm expected = test::ReadPnm(ref);
    EXPECT_EQ(image.Width, expected.Width);
    EXPECT_EQ(image.Height, expected.Height);
    EXPECT_TRUE(test::RgbSamples(image) == expected.Samples);
  }
  // netpbm's default file is the source picture, bottom row first.
  TImage image;
  ASSERT_EQ(std::system(("pamtotga " + ppm + " > " + (dir / "s.tga") + " 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(ReadImageFile(dir / "s.tga", image));
  EXPECT_TRUE(test::RgbSamples(image) == test::ReadPnm(ppm).Samples);
}

TEST_F(ImagingTarga, OrientationAlphaAndTrailer) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "20x9");
  const std::string tga = dir / "raw.tga";
  ASSERT_TRUE(test::Netpbm("pamtotga", "-norle " + ppm + " > " + tga + " 2>/dev/null"));
  const std::string bottomUp = testsupport::ReadFileBytes(tga);
  const TPnm source = test::ReadPnm(ppm);

  // The descriptor's top-left bit (0x20): the same rows read in file order.
  std::string topDown = bottomUp;
  topDown[17] = char(0x20);
  TImage image;
  ASSERT_TRUE(test::LoadFromBytes(topDown, image));
  EXPECT_TRUE(test::RgbSamples(image) == test::FlippedSamples(source));

  // An extension area (its size 495 first) and the footer of the second
  // version change nothing, and a stream stands after the footer.
  std::string extension(495, '\0');
  extension[0] = char(0xEF);
  extension[1] = 1;
  std::string footer(8, '\0');
  footer += "TRUEVISION-XFILE.";
  footer += '\0';
  const std::string withTrailer = bottomUp + extension + footer;
  rtl::TStringStream* stream = rtl::Create<rtl::TStringStream>(withTrailer);
  TImage fromStream;
  ASSERT_TRUE(ReadImageStream(stream, fromStream));
  EXPECT_EQ(stream->Position(), Int64(withTrailer.size()));
  stream->Free();
  EXPECT_TRUE(test::RgbSamples(fromStream) == source.Samples);

  // 16-bit pixels: without a set alpha bit the image has none.
  auto sixteenBit = [](Word second) {
    std::string file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 16, 0x21};
    file += {char(0x1F), 0x00, char(second), char(second >> 8)};
    return file;
  };
  TImage opaque, transparent;
  ASSERT_TRUE(test::LoadFromBytes(sixteenBit(0x7C00), opaque));
  EXPECT_EQ(opaque.Format, ifX1R5G5B5);
  ASSERT_TRUE(test::LoadFromBytes(sixteenBit(0xFC00), transparent));
  EXPECT_EQ(transparent.Format, ifA1R5G5B5);
  EXPECT_EQ(test::AlphaSamples(transparent), std::string("\0\xFF", 2));

  // 32 bits with alpha, checked against tgatoppm's alpha output.
  const std::string rgba = dir / "rgba.tga", alpha = dir / "alpha.pgm", rgb = dir / "rgb.ppm";
  ASSERT_TRUE(test::Convert(ppm + " \\( -size 20x9 gradient: \\) -alpha off -compose CopyOpacity -composite " + rgba));
  ASSERT_TRUE(test::Netpbm("tgatoppm", "--alphaout=" + alpha + " " + rgba + " > " + rgb));
  TImage withAlpha;
  ASSERT_TRUE(ReadImageFile(rgba, withAlpha));
  EXPECT_EQ(withAlpha.Format, ifA8R8G8B8);
  EXPECT_TRUE(test::RgbSamples(withAlpha) == test::ReadPnm(rgb).Samples);
  EXPECT_TRUE(test::AlphaSamples(withAlpha) == test::ReadPnm(alpha).Samples);
}

TEST_F(ImagingTarga, RunLengthPackets) {
  struct Case {
    std::string row;
    std::string packets;
  } const cases[] = {
      {"ABCCCD", std::string("\x01" "AB" "\x82" "C" "\x00" "D", 7)},
      {std::string(200, 'E'), "\xFF" "E" "\xC7" "E"},  // 128 and 72
      {"ABCD", std::string("\x02" "ABC" "\x00" "D", 6)},
      {"AA", "\x81" "A"},
  };
  ASSERT_TRUE(SetImagingOption(ImagingTargaRLE, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TImage image;
    ASSERT_TRUE(CreateImage(Integer(c.row.size()), 1, ifGray8, image));
    std::copy(c.row.begin(), c.row.end(), image.Data());
    const std::string file = test::SaveToBytes("tga", image);
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[2], 11);           // run-length gray
    EXPECT_EQ(file[1], 0);            // no colour map
    EXPECT_EQ(file[17], char(0x20));  // top-down
    EXPECT_EQ(file.substr(18), c.packets);
    TImage back;
    ASSERT_TRUE(test::LoadFromBytes(file, back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.Data()), c.row.size()), c.row);
  }
}

// The image type of what we save; other readers read the pixels back in
// ImagingWritersTest.
TEST_F(ImagingTarga, SavedFilesCarryTheirImageType) {
  testsupport::ScratchFolder dir;
  TImage source;
  test::ImageOf(test::ReadPnm(test::MakePicture(dir, "33x17", 30)), source);
  const struct {
    TImageDataFormat format;
    char type;  // raw image type
  } cases[] = {{ifR8G8B8, 2}, {ifA8R8G8B8, 2}, {ifIndex8, 1}, {ifGray8, 3}, {ifX1R5G5B5, 2}};
  for (Integer rle = 0; rle <= 1; ++rle)
    for (const auto& c : cases) {
      SCOPED_TRACE(GetDataFormatName(c.format) + (rle ? " RLE" : ""));
      ASSERT_TRUE(SetImagingOption(ImagingTargaRLE, rle));
      TImage image;
      ASSERT_TRUE(CloneImage(source, image));
      ASSERT_TRUE(ChangeImageFormat(image, c.format));
      EXPECT_EQ(test::SaveToBytes("tga", image)[2], char(c.type + 8 * rle));
    }
}

TEST_F(ImagingTarga, DamagedFilesFail) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "16x8");
  TImage image;
  test::ImageOf(test::ReadPnm(ppm), image);
  for (Integer rle = 0; rle <= 1; ++rle) {
    ASSERT_TRUE(SetImagingOption(ImagingTargaRLE, rle));
    const std::string file = test::SaveToBytes("tga", image);
    // Cut short: an error, never a half-filled image.
    TImage cut;
    EXPECT_THROW(test::LoadFromBytes(file.substr(0, file.size() - 5), cut), EImagingError);
    EXPECT_EQ(cut.Bits, nullptr);
  }
  // 65535 x 65535 pixels announced by a 30-byte file: refused before any
  // allocation.
  std::string huge = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), 32, 8};
  huge += std::string(12, char(0xFF));
  TImage none;
  EXPECT_THROW(test::LoadFromBytes(huge, none), EImagingError);
}

}  // namespace
}  // namespace imaging
