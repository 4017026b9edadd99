// The PCX codec against netpbm's and ImageMagick's files (pixels as
// pcxtoppm decodes them), and hand-made files for what no tool writes.
#include <gtest/gtest.h>

#include <string>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingPcx.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;

// A 128-byte header: version 5, 8 bits, Planes planes, bounds (XMin, 0) -
// (XMax, YMax).
std::string Header(Byte Bits, Byte Planes, Word BytesPerLine, Word XMin, Word XMax, Word YMax, Byte Encoding = 1) {
  std::string h(128, '\0');
  Byte* p = reinterpret_cast<Byte*>(h.data());
  p[0] = 10;
  p[1] = 5;
  p[2] = Encoding;
  p[3] = Bits;
  PutWordLE(p + 4, XMin);
  PutWordLE(p + 8, XMax);
  PutWordLE(p + 10, YMax);
  p[65] = Planes;
  PutWordLE(p + 66, BytesPerLine);
  PutWordLE(p + 68, 1);
  return h;
}

TEST(ImagingPcx, ReadsNetpbmAndImageMagickFiles) {
  testsupport::ScratchFolder dir;
  const std::string two = test::MakePicture(dir, "21x9", 2, "2.ppm");
  const std::string four = test::MakePicture(dir, "21x9", 4, "4.ppm");
  const std::string twelve = test::MakePicture(dir, "21x9", 12, "12.ppm");
  const std::string many = test::MakePicture(dir, "21x9", 200, "200.ppm");
  const std::string cases[] = {
      "ppmtopcx " + two,              // 1 bit, 1 plane
      "ppmtopcx " + twelve,           // 1 bit, 4 planes
      "ppmtopcx -packed " + four,     // 2 bits
      "ppmtopcx -packed " + twelve,   // 4 bits
      "ppmtopcx " + many,             // 8 bits and the trailing palette
      "ppmtopcx -24bit " + many,      // 3 planes
      "convert " + many + " pcx:-",   // 3 planes
      "convert " + many + " -type Palette pcx:-",
  };
  for (const std::string& make : cases) {
    SCOPED_TRACE(make);
    const std::string pcx = dir / "t.pcx", ref = dir / "ref.ppm";
    ASSERT_EQ(std::system((make + " > " + pcx + " 2>/dev/null").c_str()), 0);
    ASSERT_TRUE(test::Netpbm("pcxtoppm", pcx + " > " + ref + " 2>/dev/null"));
    TImage image;
    ASSERT_TRUE(ReadImageFile(pcx, image));
    EXPECT_EQ(image.Width, 21);
    EXPECT_EQ(image.Height, 9);
    EXPECT_TRUE(test::RgbSamples(image) == test::ReadPnm(ref).Samples);
  }
}

// Files whose pixels only ImageMagick and Pillow read alike: four planes
// (red, green, blue, alpha) and two-colour files with a useless header
// palette, as Pillow writes them.
TEST(ImagingPcx, ReadsFourPlanesAndPillowsTwoColourFiles) {
  testsupport::ScratchFolder dir;
  const std::string many = test::MakePicture(dir, "21x9", 200);
  const std::string pcx = dir / "a.pcx", ref = dir / "ref.rgba";
  ASSERT_TRUE(test::Convert(many + " \\( -size 21x9 gradient:black-white \\) -alpha off -compose CopyOpacity -composite " +
                            pcx));
  ASSERT_TRUE(test::Convert(pcx + " -depth 8 rgba:" + ref));
  TImage argb;
  ASSERT_TRUE(ReadImageFile(pcx, argb));
  ASSERT_EQ(argb.Format, ifA8R8G8B8);
  const std::string want = testsupport::ReadFileBytes(ref);
  std::string got;
  for (Integer i = 0; i < argb.Width * argb.Height; ++i)
    for (int c : {2, 1, 0, 3}) got += char(argb.Data()[i * 4 + c]);
  EXPECT_TRUE(got == want);

  const std::string bits = dir / "b.pcx", gray = dir / "b.gray";
  const std::string script = "from PIL import Image\n"
                             "im = Image.new('1', (21, 9))\n"
                             "for i in range(0, 21 * 9, 4): im.putpixel((i % 21, i // 21), 1)\n"
                             "im.save('" + bits + "')\n"
                             "open('" + gray + "', 'wb').write(Image.open('" + bits + "').convert('L').tobytes())\n";
  testsupport::WriteFileBytes(dir / "make.py", script);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + (dir / "make.py")).c_str()), 0);
  TImage mono;
  ASSERT_TRUE(ReadImageFile(bits, mono));
  std::string expected;
  for (char c : testsupport::ReadFileBytes(gray)) expected += std::string(3, c);
  EXPECT_TRUE(test::RgbSamples(mono) == expected);
}

TEST(ImagingPcx, HandMadeLayouts) {
  // Four planes of 8 bits: red, green, blue, alpha; run byte 0xC5 then 7
  // is five 7s, 0x3F is one byte of its own; bounds 10..19 are 10 pixels.
  // The planes are 12 bytes long, 2 more than the width needs.
  std::string data;
  for (char v : {'r', 'g', 'b', char(0x80)}) {
    data += "\xC5\x07" "\x3F" + std::string(6, v);  // 5 + 1 + 6 = 12 bytes
  }
  TImage image;
  ASSERT_TRUE(test::LoadFromBytes(Header(8, 4, 12, 10, 19, 0) + data, image));
  ASSERT_EQ(image.Format, ifA8R8G8B8);
  ASSERT_EQ(image.Width, 10);
  ASSERT_EQ(image.Height, 1);
  const TPixel32* p = reinterpret_cast<const TPixel32*>(image.Bits);
  EXPECT_EQ(p[0], (TPixel32{7, 7, 7, 7}));
  EXPECT_EQ(p[5], (TPixel32{0x3F, 0x3F, 0x3F, 0x3F}));
  EXPECT_EQ(p[9], (TPixel32{'b', 'g', 'r', 0x80}));

  // 256 colours without the palette indicator: a zero palette, and the
  // stream stands just after the pixels.
  const std::string indexed = Header(8, 1, 2, 0, 1, 1, 0) + "\x01\x02\x03\x04";
  rtl::TStringStream* stream = rtl::Create<rtl::TStringStream>(indexed + "zz");
  TImage noPalette;
  ASSERT_TRUE(ReadImageStream(stream, noPalette));
  EXPECT_EQ(stream->Position(), Int64(indexed.size()));
  stream->Free();
  EXPECT_EQ(noPalette.Format, ifIndex8);
  EXPECT_EQ(noPalette.Palette[1], (TPixel32{0, 0, 0, 0}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(noPalette.Bits), 4), "\x01\x02\x03\x04");
  // With it, entry 1 is opaque (R 1, G 2, B 3).
  std::string palette(768, '\0');
  palette[3] = 1;
  palette[4] = 2;
  palette[5] = 3;
  TImage withPalette;
  ASSERT_TRUE(test::LoadFromBytes(indexed + "\x0C" + palette, withPalette));
  EXPECT_EQ(withPalette.Palette[1], (TPixel32{3, 2, 1, 255}));
}

TEST(ImagingPcx, DamagedFilesFail) {
  testsupport::ScratchFolder dir;
  const std::string many = test::MakePicture(dir, "21x9", 200);
  ASSERT_TRUE(test::Netpbm("ppmtopcx", "-24bit " + many + " > " + (dir / "t.pcx") + " 2>/dev/null"));
  const std::string file = testsupport::ReadFileBytes(dir / "t.pcx");
  const std::string damaged[] = {
      file.substr(0, file.size() - 10),                  // cut short
      Header(8, 3, 5, 0, 9, 0) + std::string(15, 'a'),   // rows of 5 bytes for 10 pixels
      Header(8, 3, 10, 9, 0, 0) + std::string(30, 'a'),  // x max before x min
      Header(8, 1, 0xFFFF, 0, 0xFFFE, 0xFFFE) + "\xFF\x01",  // 4 GB announced
  };
  for (const std::string& bytes : damaged) {
    TImage image;
    EXPECT_THROW(test::LoadFromBytes(bytes, image), EImagingError);
    EXPECT_EQ(image.Bits, nullptr);
  }
  // A layout the codec does not know (8 bits in 2 planes) is no PCX file
  // of ours.
  TImage unknown;
  EXPECT_FALSE(test::LoadFromBytes(Header(8, 2, 1, 0, 0, 0) + "ab", unknown));
}

}  // namespace
}  // namespace imaging
