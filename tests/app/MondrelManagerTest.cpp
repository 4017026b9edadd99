#include <gtest/gtest.h>

#include "app/MondrelManager.h"
#include "AppFixtures.h"

namespace {

using namespace app;
using apptest::RecordingHost;
using testsupport::RunTool;
using testsupport::ScratchFolder;
using testsupport::WriteFileBytes;

struct InputCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Messages;
  const char* LastError;
};

TEST(MondrelManager, KroHeaderChecksShowTheirTextAndLeaveTheImageInvalid) {
  const std::string ok = apptest::KroHeader(1000, 600);
  const std::vector<InputCase> cases = {
      {"short", ok.substr(0, 19), {SourceText::KroHeader}, SourceText::KroHeader},
      {"version 2", apptest::KroHeader(10, 10, 8, 4, 2), {SourceText::KroHeader},
       SourceText::KroHeader},
      {"not KRO", "KRP" + ok.substr(3), {SourceText::KroHeader}, SourceText::KroHeader},
      {"12 bits", apptest::KroHeader(10, 10, 12), {SourceText::Bits}, SourceText::Bits},
      {"3 channels", apptest::KroHeader(10, 10, 8, 3), {SourceText::KroChannels},
       SourceText::KroChannels},
      {"zero width", apptest::KroHeader(0, 10), {SourceText::ZeroSize}, ""},
      {"16 bits", apptest::KroHeader(10, 10, 16), {SourceText::Only8Bit}, ""},
      {"1000001 wide", apptest::KroHeader(1000001, 10), {SourceText::TooLarge}, ""},
      {"2^31 high", apptest::KroHeader(10, 0x80000000u), {SourceText::TooLarge}, ""},
      {"4294967295 wide", apptest::KroHeader(0xFFFFFFFFu, 10), {SourceText::TooLarge}, ""},
  };
  ScratchFolder dir;
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingHost host;
    TTilingEngine engine(host);
    WriteFileBytes(dir / "in.kro", c.Bytes);
    EXPECT_FALSE(host.Choose(engine, dir / "in.kro"));
    EXPECT_EQ(host.Messages, c.Messages);
    EXPECT_EQ(engine.Source.LastError, c.LastError);
    EXPECT_EQ(engine.Source.Info.KindName, "KRO");
  }
}

TEST(MondrelManager, KroLimitsAndSixteenBitReading) {
  ScratchFolder dir;
  RecordingHost host;
  TMondrel source;
  WriteFileBytes(dir / "wide.KRO", apptest::KroHeader(1000000, 1));
  EXPECT_TRUE(IdentifyInput(source, host, dir / "wide.KRO", 0, 0));
  EXPECT_EQ(source.Info.Width, 1000000u);
  EXPECT_EQ(source.Info.FileSize, 20);

  // The reader itself accepts 16 bits (8 bytes a pixel); the input check refuses it.
  WriteFileBytes(dir / "deep.kro", apptest::KroHeader(10, 10, 16));
  source.Info.FileName = dir / "deep.kro";
  source.ReadKroInfo(host);
  EXPECT_TRUE(source.Info.Valid);
  EXPECT_EQ(source.Info.BytesPerPixel, 8);
  EXPECT_EQ(source.Info.Bits, 16);
  EXPECT_TRUE(host.Messages.empty());

  EXPECT_FALSE(IdentifyInput(source, host, dir / "notes.txt", 0, 0));
  EXPECT_TRUE(host.Messages.empty());  // other extensions are invalid silently
}

TEST(MondrelManager, RawSizeComesFromTheDialog) {
  ScratchFolder dir;
  WriteFileBytes(dir / "in.raw", std::string(3000, '\x7f'));
  RecordingHost host;
  TMondrel source;
  host.RawSize = {100, 10, true};
  ASSERT_TRUE(IdentifyInput(source, host, dir / "in.raw", 0, 0));
  EXPECT_EQ(source.Info.BytesPerPixel, 3);
  ASSERT_TRUE(source.OpenInFile(host, dir / "in.raw"));
  EXPECT_EQ(source.Info.LineSize, 300u);
  EXPECT_EQ(source.ReadLine(0), 300);
  source.CloseInFile();

  host.RawDialogOk = false;  // cancelled: invalid, no message
  EXPECT_FALSE(IdentifyInput(source, host, dir / "in.raw", 0, 0));
  EXPECT_TRUE(host.Messages.empty());
  host.RawDialogOk = true;
  host.RawSize = {0, 10, true};
  EXPECT_FALSE(IdentifyInput(source, host, dir / "in.raw", 0, 0));
  host.RawSize = {50, 10, false};
  EXPECT_FALSE(IdentifyInput(source, host, dir / "in.raw", 0, 0));
  EXPECT_EQ(host.Messages, (std::vector<std::string>{SourceText::ZeroSize, SourceText::Only8Bit}));
}

// TIFF fixtures made from the pattern by libtiff's tools and ImageMagick.
class TiffInput : public testing::Test {
 protected:
  static constexpr uint32_t W = 300, H = 200;
  void SetUp() override {
    apptest::WritePpm(Dir / "p.ppm", W, H);
    std::string pam = "P7\nWIDTH 300\nHEIGHT 200\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (uint32_t y = 0; y < H; ++y)
      for (uint32_t x = 0; x < W; ++x) {
        pam += char(apptest::PatR(x, y));
        pam += char(apptest::PatG(x, y));
        pam += char(apptest::PatB(x, y));
        pam += char(apptest::PatA(x, y));
      }
    WriteFileBytes(Dir / "p.pam", pam);
    ASSERT_TRUE(RunTool("ppm2tiff", "libtiff-tools", "-c none -r 1 " + (Dir / "p.ppm") + " " +
                                                         (Dir / "rgb.tif")));
  }
  // Makes name from rgb.tif with tiffcp options.
  bool Tiffcp(const std::string& options, const std::string& name) {
    return RunTool("tiffcp", "libtiff-tools", options + " " + (Dir / "rgb.tif") + " " + (Dir / name));
  }
  bool Convert(const std::string& source, const std::string& options, const std::string& name) {
    return RunTool("convert", "imagemagick", (Dir / source) + " " + options + " " + (Dir / name));
  }
  ScratchFolder Dir;
};

TEST_F(TiffInput, RefusedLayoutsShowTheirTexts) {
  ASSERT_TRUE(Convert("p.ppm", "-type GrayscaleAlpha", "ga.tif"));
  ASSERT_TRUE(Convert("p.ppm", "-depth 16", "deep.tif"));
  ASSERT_TRUE(Convert("p.ppm", "-colorspace CMYK", "cmyk.tif"));
  // netpbm writes 1-bit and palette files without ImageMagick's slow quantizing.
  ASSERT_TRUE(RunTool("pbmmake", "netpbm",
                      "-g 40 30 | pnmtotiff > " + (Dir / "mono.tif") + " 2>/dev/null"));
  ASSERT_TRUE(RunTool("ppmmake", "netpbm",
                      "red 40 30 | pnmtotiff > " + (Dir / "palette.tif") + " 2>/dev/null"));
  ASSERT_TRUE(Tiffcp("-t -w 64 -l 64", "tiled.tif"));
  ASSERT_TRUE(Tiffcp("-p separate", "planar.tif"));
  WriteFileBytes(Dir / "garbage.tif", "II*\\0 not really");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ga.tif", {SourceText::TiffChannels}},
      {"mono.tif", {SourceText::Bits, SourceText::TiffChannels}},
      {"deep.tif", {SourceText::Only8Bit}},
      {"palette.tif", {SourceText::TiffChannels}},
      {"cmyk.tif", {SourceText::TiffLayout}},
      {"tiled.tif", {SourceText::TiffLayout}},
      {"planar.tif", {SourceText::TiffLayout}},
      {"garbage.tif", {}},
  };
  for (const auto& [file, messages] : cases) {
    SCOPED_TRACE(file);
    RecordingHost host;
    TTilingEngine engine(host);
    EXPECT_FALSE(host.Choose(engine, Dir / file));
    EXPECT_EQ(host.Messages, messages);
    EXPECT_EQ(engine.Source.Info.KindName, "TIF");
  }
}

// Each readable layout gives exactly the pattern's crops.
TEST_F(TiffInput, ReadableLayoutsGiveTheExactPixels) {
  ASSERT_TRUE(Tiffcp("-c lzw", "lzw.tif"));
  ASSERT_TRUE(Tiffcp("-c zip -r 7", "deflate.tif"));
  ASSERT_TRUE(Tiffcp("-c packbits -r 64", "packbits.tif"));
  ASSERT_TRUE(Convert("p.pam", "", "rgba.TIFF"));
  for (const char* file : {"rgb.tif", "lzw.tif", "deflate.tif", "packbits.tif", "rgba.TIFF"}) {
    SCOPED_TRACE(file);
    RecordingHost host;
    TTilingEngine engine(host);
    ASSERT_TRUE(host.Choose(engine, Dir / file));
    ScratchFolder out;
    apptest::RunNoneRaw(host, engine, out.Path(), "128");
    EXPECT_TRUE(host.Messages.empty());
    const std::string name = std::string(file).substr(0, std::string(file).size() - 4);
    apptest::ExpectRawTilesOfPattern(out / "img/", name, W, H, 128);
  }
}

// JPEG-compressed files (YCbCr from tiffcp, RGB from ImageMagick) are
// decoded to RGB lines; the pixels are the pattern within JPEG's error.
TEST_F(TiffInput, JpegCompressedFilesAreReadAsRgb) {
  ASSERT_TRUE(Tiffcp("-c jpeg:95 -r 16", "ycbcr.tif"));
  ASSERT_TRUE(Convert("p.ppm", "-compress JPEG -quality 95", "imjpeg.tif"));
  for (const char* file : {"ycbcr.tif", "imjpeg.tif"}) {
    SCOPED_TRACE(file);
    RecordingHost host;
    TTilingEngine engine(host);
    ASSERT_TRUE(host.Choose(engine, Dir / file));
    ScratchFolder out;
    apptest::RunNoneRaw(host, engine, out.Path());
    EXPECT_TRUE(host.Messages.empty());
    const std::string name = std::string(file).substr(0, std::string(file).size() - 4);
    const std::string tile = testsupport::ReadFileBytes(out / ("img/" + name + "_00000_00000_00000.raw"));
    const std::string exact = apptest::PatternCrop(0, 0, 256, 200);
    ASSERT_EQ(tile.size(), exact.size());
    double error = 0;
    for (size_t i = 0; i < tile.size(); ++i)
      error += std::abs(int(uint8_t(tile[i])) - int(uint8_t(exact[i])));
    EXPECT_LT(error / double(tile.size()), 6.0);
  }
}

}  // namespace
