// The PSD and PSB codecs against ImageMagick: its documents load with its
// composite's pixels, ours hold the layer asked for (other readers read
// their pixels in ImagingWritersTest); hand-made documents for what it does
// not write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImagingPsd.h"
#include "imaging/ImagingTestSupport.h"

namespace imaging {
namespace {

using test::TImage;
using testsupport::ScratchFolder;

std::string BE(unsigned long long v, int Bytes) {
  std::string s(size_t(Bytes), '\0');
  for (int i = Bytes - 1; i >= 0; --i, v >>= 8) s[size_t(i)] = char(v & 0xFF);
  return s;
}

// A document with empty sections unless given, raw channel data.
std::string Document(int Version, int Channels, int Height, int Width, int Depth, int Mode,
                     const std::string& Data, const std::string& LayerSection = "",
                     int Compression = 0) {
  return "8BPS" + BE(unsigned(Version), 2) + std::string(6, '\0') + BE(unsigned(Channels), 2) +
         BE(unsigned(Height), 4) + BE(unsigned(Width), 4) + BE(unsigned(Depth), 2) +
         BE(unsigned(Mode), 2) + BE(0, 4) + BE(0, 4) +
         (LayerSection.empty() ? BE(0, Version == 2 ? 8 : 4) : LayerSection) +
         BE(unsigned(Compression), 2) + Data;
}

std::string Rgba(const TImageData& Image) {
  TImage copy;
  EXPECT_TRUE(CloneImage(Image, copy));
  EXPECT_TRUE(ChangeImageFormat(copy, ifA8R8G8B8));
  std::string s(size_t(copy.Width * copy.Height * 4), '\0');
  const auto* p = static_cast<const TPixel32*>(copy.Bits);
  for (size_t i = 0; i < s.size() / 4; ++i) {
    s[i * 4] = char(p[i].R);
    s[i * 4 + 1] = char(p[i].G);
    s[i * 4 + 2] = char(p[i].B);
    s[i * 4 + 3] = char(p[i].A);
  }
  return s;
}

std::string ToolRgba(const ScratchFolder& dir, const std::string& Source) {
  const std::string raw = dir / "tool.rgba";
  EXPECT_TRUE(test::Convert("'" + Source + "' -depth 8 rgba:" + raw));
  return testsupport::ReadFileBytes(raw);
}

class ImagingPsd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PushOptions());
    In = Dir / "in.png";
    ASSERT_TRUE(test::Convert("-seed 11 -size 41x27 plasma:fractal -depth 8 "
                              "-alpha set -channel A -fx '(i+j)/(w+h)' +channel " + In));
  }
  void TearDown() override { PopOptions(); }

  ScratchFolder Dir;
  std::string In;
};

TEST_F(ImagingPsd, LoadsImageMagicksDocumentsWithTheirCompositePixels) {
  struct Case {
    const char* name;
    const char* options;
    TImageDataFormat format;
    int tolerance;
    // What the pixels are compared with: the source made so, when
    // ImageMagick would read its composite out of a white matte.
    const char* reference = nullptr;
  } cases[] = {
      {"rgb.psd", "-alpha off", ifR8G8B8, 0},
      {"rgba.psd", "", ifA8R8G8B8, 0},
      {"raw.psd", "-alpha off -compress None", ifR8G8B8, 0},
      {"deep.psd", "-alpha off -depth 16", ifR16G16B16, 0},
      {"gray.psd", "-alpha off -colorspace Gray", ifGray8, 0},
      {"pal.psd", "-alpha off -colors 50 -type Palette", ifIndex8, 1},
      {"cmyk.psd", "-alpha off -colorspace CMYK", ifA8R8G8B8, 1},
      {"big.psb", "-alpha off", ifR8G8B8, 0},
      {"deep-rgba.psd", "-depth 16", ifA16R16G16B16, 0, ""},
      // ImageMagick's own gray levels differ by one between the two files.
      {"gray-alpha.psd", "-colorspace Gray", ifA8Gray8, 1, "-colorspace Gray"},
      {"deep-gray-alpha.psd", "-colorspace Gray -depth 16", ifA16Gray16, 0, "-colorspace Gray"},
      // Ours truncates the ink product, ImageMagick rounds it.
      {"deep-cmyk.psd", "-alpha off -colorspace CMYK -depth 16", ifA16R16G16B16, 2},
  };
  // ImageMagick reads its own indexed documents as damaged (and rounds
  // their palette differently from its PPM) and takes the composite's
  // colours out of a white matte where alpha is below 255, so those two are
  // compared with the pixels it wrote.
  const std::string palette = Dir / "pal.ppm";
  ASSERT_TRUE(test::Convert(In + " -alpha off -colors 50 -type Palette -depth 8 " + palette));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Dir / c.name;
    ASSERT_TRUE(test::Convert(In + " " + c.options + " " +
                              (std::string(c.name) == "big.psb" ? "PSB:" : "") + path));
    TImage image;
    ASSERT_TRUE(ReadImageFile(path, image));
    EXPECT_EQ(image.Format, c.format);
    const std::string name = c.name;
    std::string reference = name == "pal.psd" ? palette : name == "rgba.psd" ? In : path + "[0]";
    if (c.reference) {
      reference = Dir / "reference.png";
      ASSERT_TRUE(test::Convert(In + " " + c.reference + " " + reference));
    }
    const std::string theirs = ToolRgba(Dir, reference);
    const std::string ours = Rgba(image);
    if (c.tolerance)
      EXPECT_LE(test::MaxDifference(ours, theirs), c.tolerance);
    else
      EXPECT_EQ(ours, theirs);
  }
}

TEST_F(ImagingPsd, HandMadeDocumentsMapTheirChannels) {
  // 2 x 1 RGB with five channels: the fourth is alpha, the fifth skipped.
  std::string planes;
  for (int c = 0; c < 5; ++c) planes += std::string{char(10 + c), char(100 + c)};
  TImage five;
  std::string doc = Document(1, 5, 1, 2, 8, 3, planes);
  ASSERT_TRUE(ReadImageMemory(doc.data(), Integer(doc.size()), five));
  ASSERT_EQ(five.Format, ifA8R8G8B8);
  EXPECT_EQ(GetImagePixel32(five, 0, 0).Color(), 0x0D0A0B0Cu);
  EXPECT_EQ(GetImagePixel32(five, 1, 0).Color(), 0x67646566u);

  // CMYK with three channels: no four-byte pixels are read, black is none.
  TImage cmy;
  doc = Document(1, 3, 1, 2, 8, 4, std::string{char(255), char(0), char(255), char(0), char(0), char(255)});
  ASSERT_TRUE(ReadImageMemory(doc.data(), Integer(doc.size()), cmy));
  ASSERT_EQ(cmy.Format, ifR8G8B8);
  EXPECT_EQ(GetImagePixel32(cmy, 0, 0).Color(), 0xFFFFFF00u);  // no cyan, magenta: yellow ink
  EXPECT_EQ(GetImagePixel32(cmy, 1, 0).Color(), 0xFF0000FFu);  // cyan and magenta: blue

  // PackBits rows whose runs would overflow stop at the row's width.
  const std::string rows = std::string{char(0xF9), 'a'} + std::string{char(0x05), 'b', 'c', 'd', 'e', 'f', 'g'};
  doc = Document(1, 1, 2, 3, 8, 1, BE(2, 2) + BE(7, 2) + rows, "", 1);
  TImage gray;
  ASSERT_TRUE(ReadImageMemory(doc.data(), Integer(doc.size()), gray));
  EXPECT_EQ(std::string(static_cast<const char*>(gray.Bits), 6), "aaabcd");

  // A PSB layer section whose length has high bits is skipped by all of
  // them: the data beyond its low 32 bits is not taken as the image.
  const std::string section = BE(0x100000004ull, 8) + std::string(4, '\0');
  doc = Document(2, 1, 1, 1, 8, 1, "x", section);
  TImage psb;
  bool loaded = false;
  try {
    loaded = ReadImageMemory(doc.data(), Integer(doc.size()), psb);
  } catch (const EImagingError&) {
  }
  EXPECT_FALSE(loaded);
  doc = Document(2, 1, 1, 1, 8, 1, "x", BE(4, 8) + std::string(4, '\0'));
  ASSERT_TRUE(ReadImageMemory(doc.data(), Integer(doc.size()), psb));
  EXPECT_EQ(*static_cast<const Byte*>(psb.Bits), 'x');

  // Sizes that the data cannot hold fail before anything is allocated.
  for (int compression : {0, 1}) {
    doc = Document(1, 3, 30000, 30000, 8, 3, std::string(64, '\0'), "", compression);
    TImage huge;
    EXPECT_THROW(ReadImageMemory(doc.data(), Integer(doc.size()), huge), EImagingError);
  }
}

// Other readers read the pixels back in ImagingWritersTest; here the
// layer's records, and what we read back.
TEST_F(ImagingPsd, SavedDocumentsHoldTheCompositeAndOneLayer) {
  TImage source;
  ASSERT_TRUE(ReadImageFile(In, source));
  ASSERT_EQ(source.Format, ifA8R8G8B8);
  const std::string expected = Rgba(source);
  for (const char* ext : {"psd", "psb"}) {
    SCOPED_TRACE(ext);
    const std::string path = Dir / (std::string("ours.") + ext);
    ASSERT_TRUE(WriteImageFile(path, source));
    const std::string count = Dir / "count.txt";
    ASSERT_TRUE(test::Convert("-ping -format '%n\\n' " + path + " info: | head -1 > " + count));
    EXPECT_EQ(testsupport::ReadFileBytes(count), "2\n");  // the composite and one layer
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(Rgba(back), expected);
  }

  // The layer record of an image with alpha: count -1, last channel id -1.
  const std::string bytes = testsupport::ReadFileBytes(Dir / "ours.psd");
  const size_t layers = 26 + 4 + 4 + 4 + 4;  // header, three section lengths
  EXPECT_EQ(bytes.substr(layers, 2), BE(0xFFFF, 2));
  const size_t records = layers + 2 + 16 + 2;
  EXPECT_EQ(bytes.substr(records + 3 * 6, 2), BE(0xFFFF, 2));
  EXPECT_EQ(bytes.substr(records, 2), BE(0, 2));

  // An indexed document has no layer: its layer section is empty.
  TImage indexed;
  ASSERT_TRUE(CloneImage(source, indexed));
  ASSERT_TRUE(ChangeImageFormat(indexed, ifIndex8));
  ASSERT_TRUE(WriteImageFile(Dir / "indexed.psd", indexed));
  EXPECT_EQ(testsupport::ReadFileBytes(Dir / "indexed.psd").substr(26 + 4 + 768 + 4, 4), BE(0, 4));

  // Gray, indexed and 16-bit documents read back; without SaveAsLayer no
  // layer is written.
  ASSERT_TRUE(SetImagingOption(ImagingPSDSaveAsLayer, 0));
  for (TImageDataFormat format : {ifGray8, ifIndex8, ifR16G16B16, ifA16Gray16}) {
    SCOPED_TRACE(format);
    TImage image;
    ASSERT_TRUE(CloneImage(source, image));
    ASSERT_TRUE(ChangeImageFormat(image, format));
    const std::string path = Dir / "f.psb";
    ASSERT_TRUE(WriteImageFile(path, image));
    EXPECT_EQ(testsupport::ReadFileBytes(path).substr(26 + 4 + (format == ifIndex8 ? 768 : 0) + 4, 8), BE(0, 8));
    TImage back;
    ASSERT_TRUE(ReadImageFile(path, back));
    EXPECT_EQ(back.Format, format);
    EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
  }
}

TEST_F(ImagingPsd, FloatImagesSaveRawWithoutALayer) {
  TImage image;
  ASSERT_TRUE(CreateImage(3, 2, ifA32R32G32B32F, image));
  auto* px = static_cast<TPixelFloat*>(image.Bits);
  for (int i = 0; i < 6; ++i) px[i] = TPixelFloat{0.1f * float(i), 0.5f, 1.0f - 0.1f * float(i), 0.25f};
  ASSERT_TRUE(SetImagingOption(ImagingPSDSaveAsLayer, 1));
  const std::string path = Dir / "f.psd";
  ASSERT_TRUE(WriteImageFile(path, image));
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(22, 2), BE(32, 2));
  EXPECT_EQ(bytes.substr(26 + 8, 4), BE(0, 4));  // empty layer section
  EXPECT_EQ(bytes.substr(26 + 12, 2), BE(0, 2));  // raw data
  TImage back;
  ASSERT_TRUE(ReadImageFile(path, back));
  ASSERT_EQ(back.Format, ifA32R32G32B32F);
  EXPECT_EQ(std::memcmp(back.Bits, image.Bits, size_t(image.Size)), 0);
}

TEST(ImagingPsdPackBits, EncodedRowsDecodeToThemselves) {
  const std::vector<std::string> rows = {"a", "ab", "aaa", "aab", std::string(300, 'z'),
                                         "abcabcaaaabbbbbbbbbcd", std::string(200, 'q') + "xy"};
  for (const std::string& row : rows) {
    std::vector<Byte> packed;
    PackBitsEncode(reinterpret_cast<const Byte*>(row.data()), row.size(), packed);
    std::string back(row.size(), '\0');
    EXPECT_EQ(PackBitsDecode(packed.data(), packed.size(), reinterpret_cast<Byte*>(back.data()), back.size()),
              row.size());
    EXPECT_EQ(back, row);
  }
  // A run of three becomes a run, the last byte a literal of its own.
  std::vector<Byte> packed;
  PackBitsEncode(reinterpret_cast<const Byte*>("xxxab"), 5, packed);
  EXPECT_EQ(packed, (std::vector<Byte>{0xFE, 'x', 0x00, 'a', 0x00, 'b'}));
}

}  // namespace
}  // namespace imaging
