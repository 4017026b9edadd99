// The portable map codecs against netpbm: its files (plain and raw, 8 and
// 16 bits, PAM tuple types, float maps in both byte orders) load to its
// samples, and pamfile describes ours (netpbm reads their pixels in
// ImagingWritersTest).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingPortableMaps.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace imaging {
namespace {

using test::TImage;
using test::TPnm;

class ImagingPortableMaps : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PushOptions()); }
  void TearDown() override { PopOptions(); }
};

// Runs a netpbm pipeline (the first word names the tool).
bool Netpbm(const std::string& Command) {
  const size_t blank = Command.find(' ');
  return test::Netpbm(Command.substr(0, blank), Command.substr(blank + 1));
}

// The samples of a binary netpbm file of any maxval as numbers, in file
// order (16-bit samples big-endian), after a header with no comments.
std::vector<Integer> SamplesOf(const std::string& Path, Integer& MaxVal) {
  const std::string bytes = testsupport::ReadFileBytes(Path);
  std::istringstream in(bytes);
  std::string magic, word;
  Integer width = 0, height = 0, depth = 1;
  in >> magic;
  if (magic == "P7") {
    while (in >> word && word != "ENDHDR") {
      if (word == "WIDTH") in >> width;
      if (word == "HEIGHT") in >> height;
      if (word == "DEPTH") in >> depth;
      if (word == "MAXVAL") in >> MaxVal;
    }
  } else {
    in >> width >> height >> MaxVal;
    depth = magic == "P6" ? 3 : 1;
  }
  in.get();
  const size_t count = size_t(width) * size_t(height) * size_t(depth);
  const Integer sampleBytes = MaxVal > 255 ? 2 : 1;
  std::vector<Integer> samples;
  const size_t start = size_t(in.tellg());
  EXPECT_GE(bytes.size(), start + count * size_t(sampleBytes)) << Path;
  for (size_t i = 0; i < count && start + (i + 1) * size_t(sampleBytes) <= bytes.size(); ++i) {
    const Byte* p = reinterpret_cast<const Byte*>(bytes.data() + start + i * size_t(sampleBytes));
    samples.push_back(sampleBytes == 2 ? (p[0] << 8) | p[1] : p[0]);
  }
  return samples;
}

// The samples of an image in netpbm's order (colour R, G, B, then alpha).
std::vector<Integer> SamplesOf(const TImageData& Image) {
  const TDataFormatInfo* info = GetFormatInfo(Image.Format);
  const Integer channels = info->ChannelCount, bytes = info->BytesPerPixel / channels;
  std::vector<Integer> samples;
  const Byte* p = static_cast<const Byte*>(Image.Bits);
  static constexpr Integer ColourOrder[] = {2, 1, 0, 3};
  for (Integer i = 0; i < Image.Width * Image.Height; ++i, p += info->BytesPerPixel)
    for (Integer c = 0; c < channels; ++c) {
      const Integer k = info->HasGray ? c : ColourOrder[c];
      samples.push_back(bytes == 2 ? p[2 * k] | (p[2 * k + 1] << 8) : p[k]);
    }
  return samples;
}

TEST_F(ImagingPortableMaps, ReadsNetpbmFiles) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "37x23");
  const std::string pgm = dir / "in.pgm", alpha = dir / "alpha.pgm";
  ASSERT_TRUE(Netpbm("ppmtopgm " + ppm + " > " + pgm));
  ASSERT_TRUE(Netpbm("pgmramp -lr 37 23 > " + alpha));
  const std::string pgm16 = "pamdepth 65535 " + pgm, ppm16 = "pamdepth 65535 " + ppm;
  struct Case {
    std::string make;       // netpbm pipeline writing t.x
    std::string reference;  // pipeline writing the binary file to compare with
    TImageDataFormat format;
    Integer tolerance = 0;
  } const cases[] = {
      {"pbmmake -g 13 5 | pnmtoplainpnm", "pbmmake -g 13 5 | pamdepth 255 | pamtopnm", ifGray8},  // P1
      {"pbmmake -g 13 5", "pbmmake -g 13 5 | pamdepth 255 | pamtopnm", ifGray8},                  // P4
      {"pnmtoplainpnm " + pgm, "cat " + pgm, ifGray8},
      {"cat " + pgm, "cat " + pgm, ifGray8},
      {"pamdepth 15 " + pgm + " | pnmtoplainpnm", "pamdepth 15 " + pgm + " | pamdepth 255", ifGray8},
      {pgm16, pgm16, ifGray16},
      {pgm16 + " | pnmtoplainpnm", pgm16, ifGray16},
      // netpbm rounds where we truncate.
      {"pamdepth 1000 " + pgm, "pamdepth 1000 " + pgm + " | pamdepth 65535", ifGray16, 1},
      {"pnmtoplainpnm " + ppm, "cat " + ppm, ifR8G8B8},
      {"cat " + ppm, "cat " + ppm, ifR8G8B8},
      {ppm16, ppm16, ifR16G16B16},
      {"pamtopam < " + ppm, "cat " + ppm, ifR8G8B8},
      {"pamtopam < " + pgm, "cat " + pgm, ifGray8},
      {"pamstack -tupletype RGB_ALPHA " + ppm + " " + alpha, "pamstack -tupletype RGB_ALPHA " + ppm + " " + alpha,
       ifA8R8G8B8},
      {"pamstack -tupletype GRAYSCALE_ALPHA " + pgm + " " + alpha,
       "pamstack -tupletype GRAYSCALE_ALPHA " + pgm + " " + alpha, ifA8Gray8},
      {"pamstack -tupletype RGB_ALPHA " + ppm + " " + alpha + " | pamdepth 65535",
       "pamstack -tupletype RGB_ALPHA " + ppm + " " + alpha + " | pamdepth 65535", ifA16R16G16B16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    ASSERT_TRUE(Netpbm(c.make + " > " + (dir / "t.x") + " 2>/dev/null"));
    ASSERT_TRUE(Netpbm(c.reference + " > " + (dir / "ref.x") + " 2>/dev/null"));
    TImage image;
    ASSERT_TRUE(ReadImageFile(dir / "t.x", image));
    EXPECT_EQ(image.Format, c.format);
    Integer maxVal = 0;
    const std::vector<Integer> expected = SamplesOf(dir / "ref.x", maxVal);
    const std::vector<Integer> got = SamplesOf(image);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], c.tolerance) << i;
  }
}

// netpbm's plain maps end with blanks after the last sample: a stream of
// several reads as one map after another.
TEST_F(ImagingPortableMaps, PlainMapsReadOneAfterAnotherFromAStream) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "37x23"), all = dir / "all.x";
  ASSERT_TRUE(Netpbm("pbmmake -g 13 5 | pnmtoplainpnm > " + all));
  ASSERT_TRUE(Netpbm("ppmtopgm " + ppm + " | pnmtoplainpnm >> " + all));
  ASSERT_TRUE(Netpbm("pnmtoplainpnm " + ppm + " >> " + all));
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  const std::string bytes = testsupport::ReadFileBytes(all);
  stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream->SetPosition(0);
  for (const TImageDataFormat format : {ifGray8, ifGray8, ifR8G8B8}) {
    TImage image;
    ASSERT_TRUE(ReadImageStream(stream.get(), image));
    EXPECT_EQ(image.Format, format);
  }
  EXPECT_EQ(stream->Position(), stream->Size());
}

TEST_F(ImagingPortableMaps, FloatMapsStoreTheBottomRowFirst) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "9x5");
  const std::string pgm = dir / "in.pgm";
  ASSERT_TRUE(Netpbm("ppmtopgm " + ppm + " > " + pgm));
  for (const std::string endian : {"big", "little"})
    for (const std::string& source : {ppm, pgm}) {
      SCOPED_TRACE(endian + " " + source);
      const std::string pfm = dir / "t.pfm";
      ASSERT_TRUE(Netpbm("pamtopfm -endian=" + endian + " " + source + " > " + pfm));
      TImage image;
      ASSERT_TRUE(ReadImageFile(pfm, image));
      const bool colour = source == ppm;
      EXPECT_EQ(image.Format, colour ? ifB32G32R32F : ifR32F);
      // Times 255 the samples are the source's, top row first.
      const TPnm expected = test::ReadPnm(source);
      const float* f = static_cast<const float*>(image.Bits);
      for (size_t i = 0; i < expected.Samples.size(); ++i)
        ASSERT_EQ(std::lround(f[i] * 255), Byte(expected.Samples[i])) << i;

      // Ours are read by netpbm the same way round.
      const std::string ours = dir / "ours.pfm", back = dir / "back.pam";
      TImage floats;
      ASSERT_TRUE(ReadImageFile(pfm, floats));
      ASSERT_TRUE(WriteImageFile(ours, floats));
      ASSERT_TRUE(Netpbm("pfmtopam " + ours + " | pamtopnm > " + back));
      EXPECT_TRUE(test::ReadPnm(back).Samples == test::ReadPnm(source).Samples);
    }
}

// pamfile's description of what we save; netpbm reads the pixels back in
// ImagingWritersTest.
TEST_F(ImagingPortableMaps, SavedFilesAsPamfileDescribesThem) {
  testsupport::ScratchFolder dir;
  const std::string ppm = test::MakePicture(dir, "37x23");
  TImage colour, gray, gray16, colour16, withAlpha;
  test::ImageOf(test::ReadPnm(ppm), colour);
  ASSERT_TRUE(CloneImage(colour, gray) && ChangeImageFormat(gray, ifGray8));
  ASSERT_TRUE(CloneImage(gray, gray16) && ChangeImageFormat(gray16, ifGray16));
  ASSERT_TRUE(CloneImage(colour, colour16) && ChangeImageFormat(colour16, ifR16G16B16));
  ASSERT_TRUE(CloneImage(colour, withAlpha) && ChangeImageFormat(withAlpha, ifA8R8G8B8));
  for (Integer i = 0; i < withAlpha.Width * withAlpha.Height; ++i) withAlpha.Data()[i * 4 + 3] = Byte(i * 7);
  struct Case {
    const TImageData* image;
    std::string name;
    Integer binary;
    std::string description;  // pamfile's
  } const cases[] = {
      {&gray, "t.pgm", 1, "PGM raw, 37 by 23  maxval 255"},
      {&gray, "t.pgm", 0, "PGM plain, 37 by 23  maxval 255"},
      {&gray16, "t.pgm", 1, "PGM raw, 37 by 23  maxval 65535"},
      {&colour, "t.ppm", 1, "PPM raw, 37 by 23  maxval 255"},
      {&colour, "t.ppm", 0, "PPM plain, 37 by 23  maxval 255"},
      {&colour16, "t.ppm", 0, "PPM plain, 37 by 23  maxval 65535"},
      {&colour, "t.pam", 1, "PAM, 37 by 23 by 3 maxval 255\n    Tuple type: RGB"},
      {&withAlpha, "t.pam", 1, "PAM, 37 by 23 by 4 maxval 255\n    Tuple type: RGB_ALPHA"},
      {&gray16, "t.pam", 1, "PAM, 37 by 23 by 1 maxval 65535\n    Tuple type: GRAYSCALE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.description);
    ASSERT_TRUE(SetImagingOption(ImagingPGMSaveBinary, c.binary));
    ASSERT_TRUE(SetImagingOption(ImagingPPMSaveBinary, c.binary));
    const std::string path = dir / c.name;
    ASSERT_TRUE(WriteImageFile(path, *c.image));
    ASSERT_TRUE(Netpbm("pamfile " + path + " > " + (dir / "info.txt")));
    EXPECT_NE(testsupport::ReadFileBytes(dir / "info.txt").find(c.description), std::string::npos)
        << testsupport::ReadFileBytes(dir / "info.txt");
  }

  // Plain text lines end after the first pixel that takes them past 65
  // characters: "255 255 255 " is 12 characters, so after the sixth pixel.
  TImage white;
  ASSERT_TRUE(CreateImage(7, 1, ifR8G8B8, white));
  std::fill(white.Data(), white.Data() + white.Size, Byte(255));
  ASSERT_TRUE(SetImagingOption(ImagingPPMSaveBinary, 0));
  std::string line;
  for (int i = 0; i < 6; ++i) line += "255 255 255 ";
  EXPECT_EQ(test::SaveToBytes("ppm", white), "P3\n7\n1\n255\n" + line + "\n255 255 255 ");
}

// All the bytes of a literal, zeros included.
template <size_t N>
std::string Bytes(const char (&Literal)[N]) {
  return std::string(Literal, N - 1);
}

TEST_F(ImagingPortableMaps, HeaderRules) {
  struct Case {
    std::string file;
    TImageDataFormat format;     // ifUnknown: not loaded
    std::vector<Integer> samples;  // netpbm order
  } const cases[] = {
      // Width, height and maximum on the magic's own line.
      {"P6 2 1 255\n\x01\x02\x03\x04\x05\x06", ifR8G8B8, {1, 2, 3, 4, 5, 6}},
      // A maximum of 256 has 2-byte samples.
      {Bytes("P5\n2 1\n256\n\x01\x00\x00\x80"), ifGray16, {65535, 0x80 * 65535 / 256}},
      // 16-bit samples are big-endian whatever ends the first line, as
      // netpbm reads them (10620, where a little-endian reading gives 31785).
      {std::string("P5\r\n1 1\n65535\n\x29\x7C", 16), ifGray16, {10620}},
      {std::string("P6\r\n1 1\n65535\n\x29\x7C\x00\x01\xFF\x00", 20), ifR16G16B16, {10620, 1, 65280}},
      // Rasters may start with bytes of blank characters.
      {"P5\n3 1\n255\n\x0A\x20\x09", ifGray8, {10, 32, 9}},
      // Plain samples are scaled to the full range; comments pass.
      {"P2\n# a comment\n2 1 # another\n15\n15 7", ifGray8, {255, 119}},
      // A comment ends at a CR as at an LF, as netpbm reads it.
      {"P2\r# a comment\r2 1 # another\r15\r15 7\r", ifGray8, {255, 119}},
      {"P2\r\n# a comment\r\n2 1 # another\r\n15\r\n15 7", ifGray8, {255, 119}},
      {"P1\r3 1\r0# in the raster\r11", ifGray8, {255, 0, 0}},
      // Bitmaps: 1 is black; plain digits need no blanks between them.
      {"P1\n3 1\n011", ifGray8, {255, 0, 0}},
      {"P4\n10 1\n\x80\x40", ifGray8, {0, 255, 255, 255, 255, 255, 255, 255, 255, 0}},
      // PAM keywords must come in their order.
      {"P7\nHEIGHT 1\nWIDTH 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n\x05", ifUnknown, {}},
      {"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE grayscale\nENDHDR\n\x05", ifGray8, {5}},
      {Bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE_ALPHA\nENDHDR\n\x01\x01\x00\x00"),
       ifA8Gray8, {255, 255, 0, 0}},
      // A maximum of 0 (a division by 0) or above 16 bits: not a map.
      {"P5\n1 1\n0\n\x01", ifUnknown, {}},
      {"P5\n1 1\n65536\n\x01\x01", ifUnknown, {}},
      {"P5\n0 1\n255\n", ifUnknown, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 30));
    TImage image;
    const bool loaded = test::LoadFromBytes(c.file, image);
    EXPECT_EQ(loaded, c.format != ifUnknown);
    if (!loaded) continue;
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(SamplesOf(image), c.samples);
  }

  // Float maps: a positive scale means big-endian.
  const std::string one = Bytes("\x3F\x80\x00\x00"), oneLE = Bytes("\x00\x00\x80\x3F");
  for (const auto& [file, value] : {std::pair{"Pf\n1 1\n1.0\n" + one, 1.0f},
                                    std::pair{"Pf\n1 1\n-1.0\n" + oneLE, 1.0f}}) {
    TImage image;
    ASSERT_TRUE(test::LoadFromBytes(file, image));
    EXPECT_EQ(*static_cast<float*>(image.Bits), value);
  }
}

TEST_F(ImagingPortableMaps, DamagedFilesFail) {
  const std::string damaged[] = {
      "P5\n4 4\n255\n\x01\x02\x03",                  // raster cut short
      "P2\n2 2\n255\n1 2 3",                         // plain samples missing
      "P6\n60000 60000\n255\nabc",                   // 10 GB announced by a few bytes
      "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\nabcd",
      "P2\n1 1\n255\nx",                             // a sample that is no number
      "P5\nx 1\n255\n\x01",
  };
  for (const std::string& file : damaged) {
    SCOPED_TRACE(file.substr(0, 20));
    TImage image;
    EXPECT_THROW(test::LoadFromBytes(file, image), rtl::Exception);
    EXPECT_EQ(image.Bits, nullptr);
  }
  // Sizes whose byte count passes 64 bits and wraps to what the data holds
  // (1,518,506,280 x 1,518,494,220 16-bit RGBA: 61,184 bytes) are refused,
  // not loaded over a buffer of the wrapped size.
  for (const char* name : {"finding-pam-size-wraps-64-bits.pam", "finding-pam-size-overflows-short.pam",
                           "finding-ppm-size-wraps-64-bits.ppm"}) {
    SCOPED_TRACE(name);
    TImage image;
    const std::string file =
        testsupport::ReadFileBytes(std::string(TESSELOR_SOURCE_DIR) + "/tests/fuzz/imaging/portablemap-corpus/" + name);
    ASSERT_FALSE(file.empty());
    EXPECT_THROW(test::LoadFromBytes(file, image), rtl::Exception);
    EXPECT_EQ(image.Bits, nullptr);
  }
}

}  // namespace
}  // namespace imaging
