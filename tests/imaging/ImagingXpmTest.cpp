// The XPM codec against netpbm's and ImageMagick's pixmaps, and ours read
// back by xpmtoppm.
#include <gtest/gtest.h>

#include <string>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingXpm.h"

namespace imaging {
namespace {

using test::TImage;

std::string Pixmap(const std::string& Body) { return "/* XPM */\nstatic char *x[] = {\n" + Body + "};\n"; }

TEST(ImagingXpm, ReadsNetpbmAndImageMagickPixmaps) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "23x11", 40);
  const std::string mask = dir / "mask.pgm";
  ASSERT_TRUE(test::Netpbm("pgmramp", "-lr 23 11 > " + mask));
  const std::string makers[] = {
      "ppmtoxpm -hexonly " + ppm,
      "ppmtoxpm -hexonly -alphamask=" + mask + " " + ppm,  // transparent pixels are "None"
  };
  for (const std::string& make : makers) {
    SCOPED_TRACE(make);
    const std::string xpm = dir / "t.xpm", rgb = dir / "rgb.ppm", alpha = dir / "alpha.pgm";
    ASSERT_EQ(std::system((make + " > " + xpm + " 2>/dev/null").c_str()), 0);
    ASSERT_TRUE(test::Netpbm("xpmtoppm", "--alphaout=" + (dir / "a.pbm") + " " + xpm + " > " + rgb));
    ASSERT_TRUE(test::Netpbm("pamdepth", "255 " + (dir / "a.pbm") + " > " + alpha + " 2>/dev/null"));
    TImage image;
    ASSERT_TRUE(ReadImageFile(xpm, image));
    EXPECT_EQ(image.Format, ifA8R8G8B8);
    // Transparent pixels are transparent black; xpmtoppm gives them the
    // mask's colour, so only opaque ones are compared.
    const std::string got = test::RgbSamples(image), gotAlpha = test::AlphaSamples(image);
    const std::string expected = test::ReadPnm(rgb).Samples, expectedAlpha = test::ReadPnm(alpha).Samples;
    ASSERT_EQ(gotAlpha, expectedAlpha);
    for (size_t i = 0; i < gotAlpha.size(); ++i)
      if (gotAlpha[i]) {
        ASSERT_EQ(got.substr(i * 3, 3), expected.substr(i * 3, 3)) << i;
      }
  }
  // ImageMagick's pixmaps (which xpmtoppm does not take: their array is
  // const) hold the picture itself.
  ASSERT_TRUE(test::Convert(ppm + " " + (dir / "im.xpm")));
  TImage image;
  ASSERT_TRUE(ReadImageFile(dir / "im.xpm", image));
  EXPECT_TRUE(test::RgbSamples(image) == test::ReadPnm(ppm).Samples);
  EXPECT_EQ(test::AlphaSamples(image), std::string(23 * 11, char(255)));
  // The same text with CR LF or CR line ends, or without the last one,
  // reads the same.
  const std::string text = testsupport::ReadFileBytes(dir / "im.xpm");
  ASSERT_EQ(text.find('\r'), std::string::npos);
  auto ended = [&](const std::string& End) {
    std::string other;
    for (const char c : text) other += c == '\n' ? End : std::string(1, c);
    return other;
  };
  for (const std::string& other : {ended("\r\n"), ended("\r"), text.substr(0, text.size() - 1)}) {
    TImage again;
    ASSERT_TRUE(ReadImageMemory(other.data(), Integer(other.size()), again)) << other.substr(0, 40);
    EXPECT_EQ(test::RgbSamples(again), test::RgbSamples(image)) << other.substr(0, 40);
  }
}

TEST(ImagingXpm, SavedPixmapsReadByXpmtoppm) {
  testsupport::ScratchFolder dir;
  for (const Integer colors : {92, 93}) {
    SCOPED_TRACE(colors);
    // colors - 1 opaque colours (alpha 128 or more) and one of alpha 127,
    // written as "None"; 92 colours take one character a pixel, 93 two.
    TImage image;
    ASSERT_TRUE(CreateImage(colors, 2, ifA8R8G8B8, image));
    TPixel32* pixels = reinterpret_cast<TPixel32*>(image.Bits);
    for (Integer i = 0; i < colors * 2; ++i) {
      const Integer x = i % colors;
      pixels[i] = x == 0 ? TPixel32{1, 2, 3, 127} : TPixel32{Byte(x), Byte(255 - x), Byte(x * 2), Byte(128 + x)};
    }
    const std::string xpm = dir / "ours.xpm", rgb = dir / "rgb.ppm", alpha = dir / "alpha.pgm";
    ASSERT_TRUE(WriteImageFile(xpm, image));
    const std::string text = testsupport::ReadFileBytes(xpm);
    EXPECT_EQ(text.rfind("/* XPM */\r\nstatic char *graphic[] = {\r\n", 0), 0u);
    EXPECT_NE(text.find("\"" + std::to_string(colors) + " 2 " + std::to_string(colors) +
                        (colors == 92 ? " 1" : " 2") + "\", \r\n/* colors */\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(" c None\",\r\n"), std::string::npos);
    ASSERT_TRUE(test::Netpbm("xpmtoppm", "--alphaout=" + (dir / "a.pbm") + " " + xpm + " > " + rgb));
    ASSERT_TRUE(test::Netpbm("pamdepth", "255 " + (dir / "a.pbm") + " > " + alpha + " 2>/dev/null"));
    const std::string expectedAlpha = test::ReadPnm(alpha).Samples, expected = test::ReadPnm(rgb).Samples;
    const std::string got = test::RgbSamples(image), gotAlpha = test::AlphaSamples(image);
    for (size_t i = 0; i < gotAlpha.size(); ++i) {
      ASSERT_EQ(Byte(expectedAlpha[i]), Byte(gotAlpha[i]) >= 128 ? 255 : 0) << i;
      if (Byte(gotAlpha[i]) >= 128) {
        ASSERT_EQ(expected.substr(i * 3, 3), got.substr(i * 3, 3)) << i;
      }
    }
    // Read back: opaque colours with alpha 255, the rest transparent black.
    TImage back;
    ASSERT_TRUE(ReadImageFile(xpm, back));
    for (Integer i = 0; i < colors * 2; ++i) {
      const TPixel32 p = pixels[i], q = reinterpret_cast<TPixel32*>(back.Bits)[i];
      const TPixel32 expectedPixel = p.A >= 128 ? TPixel32{p.B, p.G, p.R, 255} : TPixel32{0, 0, 0, 0};
      EXPECT_EQ(q, expectedPixel) << i;
    }
  }
}

TEST(ImagingXpm, ColourLinesAndDamagedPixmaps) {
  // Hexadecimal and named colours (any case), codes of two characters, and
  // text outside the quoted strings.
  const std::string good = Pixmap(
      "/* no string here */\n"
      "\"3 1 3 2\",\n"
      "\"a  c #FF0000\",\n"
      "\"b  c Red\",\n"
      "\"c  c gray50\",\n"
      "/* pixels */\n"
      "\"a b c \"\n");
  TImage image;
  ASSERT_TRUE(test::LoadFromBytes(good, image));
  const TPixel32* p = reinterpret_cast<const TPixel32*>(image.Bits);
  EXPECT_EQ(p[0], (TPixel32{0, 0, 255, 255}));
  EXPECT_EQ(p[1], (TPixel32{0, 0, 255, 255}));
  EXPECT_EQ(p[2], (TPixel32{0, 0, 0, 0}));  // a name outside the table

  const std::string header = "\"2 2 1 1\",\n\"a c #00FF00\",\n";
  TImage none;
  EXPECT_FALSE(test::LoadFromBytes(Pixmap("\"2 2 x 1\",\n\"a c #00FF00\",\n\"aa\",\n\"aa\"\n"), none));
  const std::string damaged[] = {
      Pixmap(header + "\"aa\"\n"),                              // a row missing
      Pixmap(header + "\"aa\",\n\"a\"\n"),                      // a row cut short
      Pixmap("\"1 1 1 1\",\n\"a c #FFFF0000FF\",\n\"a\"\n"),  // 40-bit colour
      Pixmap("\"100000 100000 1 1\",\n\"a c None\",\n\"a\"\n"),
  };
  for (const std::string& file : damaged) {
    SCOPED_TRACE(file);
    TImage broken;
    EXPECT_THROW(test::LoadFromBytes(file, broken), rtl::Exception);
    EXPECT_EQ(broken.Bits, nullptr);
  }
}

// Colours of 3, 9 and 12 hexadecimal digits (ImageMagick writes 12 for deep
// pictures; they were refused, 3 digits read as the wrong colour), and
// netpbm's pixmap of a single colour, whose code has no characters: as
// xpmtoppm reads them.
TEST(ImagingXpm, ColoursOfEveryDigitCountAndCodesOfNoCharacter) {
  testsupport::ScratchFolder dir;
  const std::string digits = dir / "digits.xpm", single = dir / "single.xpm";
  testsupport::WriteFileBytes(digits, Pixmap("\"4 1 4 1\",\n\"a c #F0A\",\n\"b c #6B510F88E318\",\n"
                                             "\"c c #123456789\",\n\"d c #0A0B0C\",\n\"abcd\"\n"));
  ASSERT_TRUE(test::Convert("-size 5x2 xc:#3A7F11 -depth 8 " + (dir / "single.ppm")));
  ASSERT_TRUE(test::Netpbm("ppmtoxpm", (dir / "single.ppm") + " > " + single + " 2>/dev/null"));
  ASSERT_NE(testsupport::ReadFileBytes(single).find("\"5 2 1 0\""), std::string::npos);
  for (const std::string& xpm : {digits, single}) {
    SCOPED_TRACE(xpm);
    ASSERT_TRUE(test::Netpbm("xpmtoppm", xpm + " > " + (dir / "ref.ppm")));
    TImage image;
    ASSERT_TRUE(ReadImageFile(xpm, image));
    EXPECT_EQ(test::RgbSamples(image), test::ReadPnm(dir / "ref.ppm").Samples);
  }
}

TEST(ImagingXpm, BucketList) {
  TSimpleBucketList* list = rtl::Create<TSimpleBucketList>();
  // A + 11 B + 59 R + 119 G: 0xFF000000 and 0x00000001 land in bucket 255
  // and 11; 0x01000000 and 0x00000000 in 1 and 0.
  EXPECT_EQ(TSimpleBucketList::BucketOf(0xFF000000u), 255);
  EXPECT_EQ(TSimpleBucketList::BucketOf(0x00000001u), 11);
  for (Cardinal key : {0xFF000000u, 0x00000001u, 0x01000000u, 0x00000000u}) list->Add(key, "code-longer-than-8");
  list->Add(0x00000001u, "again");
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->GetData(0x00000001u), "code-lon");
  list->SetData(0x01000000u, "x");
  EXPECT_EQ(list->GetData(0x01000000u), "x");
  EXPECT_EQ(list->GetData(0x12345678u), "");
  // Bucket order, then round again.
  Cardinal key;
  std::string data;
  std::vector<Cardinal> order;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(list->EnumNext(key, data));
    order.push_back(key);
  }
  EXPECT_EQ(order, (std::vector<Cardinal>{0x00000000u, 0x01000000u, 0x00000001u, 0xFF000000u, 0x00000000u}));
  list->Free();
}

}  // namespace
}  // namespace imaging
