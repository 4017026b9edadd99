#include <gtest/gtest.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <initializer_list>
#include <sstream>

#include "app/MondrelManager.h"
#include "AppFixtures.h"
#include "fuzz/tiler/TilerFuzz.h"

namespace {

using namespace app;
using apptest::RecordingHost;
using apptest::WithoutElapsed;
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
  // A raw None run of each file gives exactly the pattern's crops.
  void ExpectEachGivesThePattern(std::initializer_list<const char*> Files) {
    for (const char* file : Files) {
      SCOPED_TRACE(file);
      RecordingHost host;
      TTilingEngine engine(host);
      ASSERT_TRUE(host.Choose(engine, Dir / file));
      ScratchFolder out;
      apptest::RunNoneRaw(host, engine, out.Path(), "128");
      EXPECT_TRUE(host.Messages.empty()) << testing::PrintToString(host.Messages);
      const std::string name = std::string(file).substr(0, std::string(file).size() - 4);
      apptest::ExpectRawTilesOfPattern(out / "img/", name, W, H, 128);
    }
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
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ga.tif", {SourceText::TiffChannels}},
      {"mono.tif", {SourceText::Bits, SourceText::TiffChannels}},
      {"deep.tif", {SourceText::Only8Bit}},
      {"palette.tif", {SourceText::TiffChannels}},
      {"cmyk.tif", {SourceText::TiffLayout}},
      {"tiled.tif", {SourceText::TiffLayout}},
      {"planar.tif", {SourceText::TiffLayout}},
  };
  for (const auto& [file, messages] : cases) {
    SCOPED_TRACE(file);
    RecordingHost host;
    TTilingEngine engine(host);
    EXPECT_FALSE(host.Choose(engine, Dir / file));
    EXPECT_EQ(host.Messages, messages);
    EXPECT_EQ(engine.Source.Info.KindName, "TIF");
    // The window's status gets the same reasons.
    std::string refusal;
    for (const std::string& m : messages) refusal += (refusal.empty() ? "" : "; ") + m;
    EXPECT_EQ(engine.Source.Refusal, refusal);
  }
}

// Each readable layout gives exactly the pattern's crops.
TEST_F(TiffInput, ReadableLayoutsGiveTheExactPixels) {
  ASSERT_TRUE(Tiffcp("-c lzw", "lzw.tif"));
  ASSERT_TRUE(Tiffcp("-c zip -r 7", "deflate.tif"));
  ASSERT_TRUE(Tiffcp("-c packbits -r 64", "packbits.tif"));
  ASSERT_TRUE(Convert("p.pam", "", "rgba.TIFF"));
  ExpectEachGivesThePattern({"rgb.tif", "lzw.tif", "deflate.tif", "packbits.tif", "rgba.TIFF"});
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

// A binary PPM as ImageMagick writes it.
struct Picture {
  uint32_t W = 0, H = 0;
  std::string Rgb;
  std::string Crop(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) const {
    std::string s;
    for (uint32_t y = y0; y < y0 + h; ++y) s += Rgb.substr((size_t(y) * W + x0) * 3, size_t(w) * 3);
    return s;
  }
};

Picture ReadPpm(const std::string& path) {
  const std::string bytes = testsupport::ReadFileBytes(path);
  std::istringstream in(bytes);
  std::string magic;
  unsigned maxval = 0;
  Picture p;
  in >> magic >> p.W >> p.H >> maxval;
  in.get();
  EXPECT_TRUE(magic == "P6" && maxval == 255) << path;
  p.Rgb = bytes.substr(size_t(in.tellg()));
  EXPECT_EQ(p.Rgb.size(), size_t(p.W) * p.H * 3) << path;
  return p;
}

// The RAW tiles of a None run show the picture: each tile's bytes are its
// crop (MaxMean 0), or differ from it by at most MaxMean on average.
void ExpectTilesShow(const std::string& imgFolder, const std::string& name, const Picture& p,
                     uint32_t side, double maxMean) {
  std::set<std::string> expected;
  for (uint32_t y = 0; y * side < p.H; ++y)
    for (uint32_t x = 0; x * side < p.W; ++x) {
      char tail[32];
      std::snprintf(tail, sizeof tail, "_00000_%05u_%05u.raw", x, y);
      const std::string file = name + tail;
      expected.insert(file);
      const std::string tile = testsupport::ReadFileBytes(imgFolder + file);
      const std::string crop =
          p.Crop(x * side, y * side, std::min(side, p.W - x * side), std::min(side, p.H - y * side));
      ASSERT_EQ(tile.size(), crop.size()) << file;
      if (maxMean == 0) {
        EXPECT_TRUE(tile == crop) << file;
        continue;
      }
      double error = 0;
      for (size_t i = 0; i < tile.size(); ++i) error += std::abs(int(uint8_t(tile[i])) - int(uint8_t(crop[i])));
      EXPECT_LT(error / double(tile.size()), maxMean) << file;
    }
  EXPECT_EQ(apptest::ListFiles(imgFolder), expected);
}

// Orientations 1 to 4 keep rows as rows: each is read as viewers show it
// (ImageMagick's -auto-orient is the reference), whether its strips are
// stored, LZW or JPEG, RGB or RGBA. Orientations 5 to 8 turn rows into
// columns, which no line-by-line read can give: they are refused when the
// file is chosen, with a message naming the tag.
TEST_F(TiffInput, OrientationsAreReadAsViewersShowThemOrRefusedWhenChosen) {
  ASSERT_TRUE(Tiffcp("-r 64", "stored.tif"));  // 200 rows: strips of 64 and a last one of 8
  ASSERT_TRUE(Tiffcp("-c lzw -r 64", "lzw.tif"));
  ASSERT_TRUE(Tiffcp("-c jpeg:95 -r 16", "ycbcr.tif"));
  ASSERT_TRUE(Convert("p.pam", "-define tiff:rows-per-strip=48", "rgba.tif"));
  const std::pair<const char*, double> sources[] = {
      {"stored.tif", 0}, {"lzw.tif", 0}, {"ycbcr.tif", 8.0}, {"rgba.tif", 0}};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string n = std::to_string(orientation);
    Picture shown;
    if (orientation <= 4) {
      ASSERT_TRUE(RunTool("cp", "coreutils", (Dir / "stored.tif") + " " + (Dir / ("shown" + n + ".tif"))));
      ASSERT_TRUE(RunTool("tiffset", "libtiff-tools", "-s 274 " + n + " " + (Dir / ("shown" + n + ".tif"))));
      ASSERT_TRUE(Convert("shown" + n + ".tif", "-auto-orient", "shown" + n + ".ppm"));
      shown = ReadPpm(Dir / ("shown" + n + ".ppm"));
      ASSERT_EQ(shown.W, W);
    }
    for (const auto& [source, maxMean] : sources) {
      SCOPED_TRACE(std::string(source) + ", orientation " + n);
      const std::string name = n + "-" + std::string(source).substr(0, std::string(source).size() - 4);
      ASSERT_TRUE(RunTool("cp", "coreutils", (Dir / source) + " " + (Dir / (name + ".tif"))));
      ASSERT_TRUE(RunTool("tiffset", "libtiff-tools", "-s 274 " + n + " " + (Dir / (name + ".tif"))));
      RecordingHost host;
      TTilingEngine engine(host);
      const bool chosen = host.Choose(engine, Dir / (name + ".tif"));
      if (orientation > 4) {
        EXPECT_FALSE(chosen);
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_NE(host.Messages[0].find("the Orientation tag (274) is " + n + ","), std::string::npos)
            << host.Messages[0];
        continue;
      }
      ASSERT_TRUE(chosen) << testing::PrintToString(host.Messages);
      ScratchFolder out;
      apptest::RunNoneRaw(host, engine, out.Path(), "128");
      EXPECT_TRUE(host.Messages.empty()) << testing::PrintToString(host.Messages);
      ExpectTilesShow(out / "img/", name, shown, 128, maxMean);
    }
  }
}

// Compressed rows stored bottom to top are turned a decoded strip at a
// time; a file whose strip would decode to more than the reader holds for
// that is refused when chosen, naming the tag. Read top to bottom, or
// stored uncompressed, the same picture is read.
TEST_F(TiffInput, ACompressedStripTooLargeToTurnIsRefusedWhenChosen) {
  ASSERT_TRUE(RunTool("ppmmake", "netpbm", "rgb:40/80/c0 3000 2000 > " + (Dir / "flat.ppm")));
  const std::pair<std::string, std::string> files[] = {
      {"-c lzw -r 2000", "lzw3.tif"}, {"-c lzw -r 2000", "lzw2.tif"}, {"-c none -r 2000", "none4.tif"}};
  for (const auto& [options, name] : files) {
    ASSERT_TRUE(RunTool("ppm2tiff", "libtiff-tools", options + " " + (Dir / "flat.ppm") + " " + (Dir / name)));
    ASSERT_TRUE(RunTool("tiffset", "libtiff-tools", "-s 274 " + name.substr(name.size() - 5, 1) + " " + (Dir / name)));
  }
  RecordingHost host;
  TMondrel source;
  EXPECT_FALSE(IdentifyInput(source, host, Dir / "lzw3.tif", 0, 0));
  EXPECT_EQ(host.Messages, std::vector<std::string>{SourceText::BackwardStripTooLarge(3, 3000 * 2000 * 3)});
  EXPECT_NE(host.Messages.at(0).find("the Orientation tag (274) is 3,"), std::string::npos);
  EXPECT_TRUE(IdentifyInput(source, host, Dir / "lzw2.tif", 0, 0));
  EXPECT_TRUE(IdentifyInput(source, host, Dir / "none4.tif", 0, 0));
  EXPECT_EQ(host.Messages.size(), 1u);
}

// The run reads the file as it was checked when chosen: one changed since
// (another size, or turned) is not opened, and says why.
TEST_F(TiffInput, AFileChangedSinceItWasChosenIsNotOpened) {
  ASSERT_TRUE(Convert("p.ppm", "-crop 200x100+0+0", "smaller.tif"));
  ASSERT_TRUE(Tiffcp("", "turned.tif"));
  ASSERT_TRUE(RunTool("tiffset", "libtiff-tools", "-s 274 6 " + (Dir / "turned.tif")));
  const std::pair<const char*, std::string> cases[] = {{"smaller.tif", SourceText::TiffChanged},
                                                       {"turned.tif", SourceText::TurnedOrientation(6)}};
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(Tiffcp("", "chosen.tif"));
    RecordingHost host;
    TMondrel source;
    ASSERT_TRUE(IdentifyInput(source, host, Dir / "chosen.tif", 0, 0));
    ASSERT_TRUE(RunTool("cp", "coreutils", (Dir / file) + " " + (Dir / "chosen.tif")));
    EXPECT_FALSE(source.OpenInFile(host, Dir / "chosen.tif"));
    EXPECT_EQ(source.LastError, why);
    EXPECT_EQ(source.ReadLine(0), 0);
    EXPECT_TRUE(host.Messages.empty());
  }
}

// The bytes the heap holds, all arenas and mapped blocks together.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Uncompressed strips are read a line at a time at the line's place in the
// file, whatever the rows per strip, top to bottom or bottom to top, narrow
// lines read a few at once and wide ones alone: after the input is opened,
// reading holds no more than a line more (libtiff would hold a strip of 128
// rows), and every line is the pattern's as viewers show it.
TEST_F(TiffInput, UncompressedStripsAreReadALineAtATime) {
  struct Case {
    uint32_t Width, Height, RowsPerStrip;
    int Orientation;
  };
  const Case cases[] = {{12000, 200, 128, 1}, {12000, 200, 16, 4}, {12000, 200, 200, 1},
                        {90000, 40, 16, 1}, {90000, 40, 40, 3}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Height) + "-" +
                             std::to_string(c.RowsPerStrip) + "-" + std::to_string(c.Orientation);
    SCOPED_TRACE(name);
    const std::string ppm = Dir / (std::to_string(c.Width) + ".ppm"), file = Dir / (name + ".tif");
    if (!std::filesystem::exists(ppm)) apptest::WritePpm(ppm, c.Width, c.Height);
    ASSERT_TRUE(RunTool("ppm2tiff", "libtiff-tools",
                        "-c none -r " + std::to_string(c.RowsPerStrip) + " " + ppm + " " + file));
    ASSERT_TRUE(RunTool("tiffset", "libtiff-tools", "-s 274 " + std::to_string(c.Orientation) + " " + file));
    RecordingHost host;
    TMondrel source;
    ASSERT_TRUE(IdentifyInput(source, host, file, 0, 0));
    ASSERT_TRUE(source.OpenInFile(host, file));
    const size_t lineSize = size_t(c.Width) * 3;
    const size_t before = HeapInUse();
    size_t most = before;
    for (uint32_t y = 0; y < c.Height; ++y) {
      ASSERT_EQ(source.ReadLine(Integer(y)), Integer(lineSize)) << "line " << y << ": " << source.LastError;
      most = std::max(most, HeapInUse());
      std::string expected = apptest::PatternCrop(0, c.Orientation == 1 ? y : c.Height - 1 - y, c.Width, 1);
      if (c.Orientation == 3)
        for (size_t l = 0, r = lineSize - 3; l < r; l += 3, r -= 3) std::swap_ranges(&expected[l], &expected[l + 3], &expected[r]);
      ASSERT_TRUE(std::memcmp(source.LineBuffer(), expected.data(), lineSize) == 0) << "line " << y;
    }
    source.CloseInFile();
    EXPECT_LE(most - before, lineSize);
  }
}

// A strip whose byte count is shorter than its rows is damaged: the lines
// it cannot hold are not read (no bytes from beyond the strip), and the
// ones before them are. (libtiff repairs the byte count of a lone strip
// itself, so the file has several.)
TEST_F(TiffInput, AStripShorterThanItsRowsGivesAReadError) {
  ASSERT_TRUE(Tiffcp("-r 64", "strips.tif"));
  std::string tiff = testsupport::ReadFileBytes(Dir / "strips.tif");
  ASSERT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
  const auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(tiff[at])) | uint32_t(uint8_t(tiff[at + 1])) << 8 |
           uint32_t(uint8_t(tiff[at + 2])) << 16 | uint32_t(uint8_t(tiff[at + 3])) << 24;
  };
  // Tag 279 of the first directory: four counts, SHORT or LONG, kept apart from it.
  const uint32_t ifd = u32(4);
  size_t counts = 0, size = 0;
  for (uint32_t i = 0, n = uint8_t(tiff[ifd]) | uint8_t(tiff[ifd + 1]) << 8; i < n; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    if ((uint8_t(tiff[entry]) | uint8_t(tiff[entry + 1]) << 8) != 279) continue;
    size = uint8_t(tiff[entry + 2]) == 3 ? 2 : 4;
    counts = u32(entry + 8);
  }
  ASSERT_NE(counts, 0u);
  const auto count = [&](size_t strip) { return size == 2 ? u32(counts + strip * 2) & 0xFFFF : u32(counts + strip * 4); };
  ASSERT_EQ(count(1), 64 * W * 3);
  const uint32_t whole = 30;  // lines the second strip still holds, and half of the next
  const uint32_t cut = whole * W * 3 + W * 3 / 2;
  for (size_t b = 0; b < size; ++b) tiff[counts + size + b] = char(cut >> (8 * b));
  testsupport::WriteFileBytes(Dir / "short.tif", tiff);

  RecordingHost host;
  TMondrel source;
  ASSERT_TRUE(IdentifyInput(source, host, Dir / "short.tif", 0, 0));
  ASSERT_TRUE(source.OpenInFile(host, Dir / "short.tif"));
  for (uint32_t y = 0; y < 64 + whole; ++y) ASSERT_EQ(source.ReadLine(Integer(y)), Integer(W * 3)) << y;
  EXPECT_EQ(source.ReadLine(Integer(64 + whole)), 0);
  EXPECT_EQ(source.LastError, SourceText::StripTooShort);
  source.CloseInFile();
}

// ---------------------------------------------------------------- hand-made TIFFs

using fuzz::BuildTiff;
using fuzz::TLie;
using fuzz::TTiffPlan;

// A 2 x 2 RGB TIFF, one row a strip, true in every field.
TTiffPlan TwoByTwo() {
  TTiffPlan plan;
  plan.Width = plan.Height = 2;
  plan.RowsPerStrip = 1;
  return plan;
}

// Chooses the file and runs None with RAW tiles of 128: the run must fail
// at Line with Reason, and leave no tile (the picture is one row of tiles).
void ExpectRunFailsAt(const std::string& path, int line, int height, const std::string& reason) {
  RecordingHost host;
  TTilingEngine engine(host);
  ASSERT_TRUE(host.Choose(engine, path)) << testing::PrintToString(host.Messages);
  ScratchFolder out;
  apptest::RunNoneRaw(host, engine, out.Path(), "128");
  const std::string error = "Read file error: line " + std::to_string(line) + " of " + std::to_string(height) +
                            " in \"" + path + "\" cannot be read. " + reason;
  EXPECT_EQ(host.Messages, std::vector<std::string>{error});
  EXPECT_EQ(host.LastStatus().rfind("Tiling failed: " + error, 0), 0u) << host.LastStatus();
  EXPECT_FALSE(host.Saw("Tiling completed"));
  EXPECT_TRUE(apptest::ListFiles(out.Path()).empty()) << testing::PrintToString(apptest::ListFiles(out.Path()));
}

// Holds a FIFO's waiting opens for a while, then lets them go: a reader's
// open ends with a writer's (an open for both is one), and it then reads
// nothing more. Hung() tells whether it had to.
class TFifoWatchdog {
 public:
  explicit TFifoWatchdog(std::string Fifo) : FFifo(std::move(Fifo)) {
    FThread = std::thread([this] {
      std::unique_lock<std::mutex> lock(FLock);
      if (FEnded.wait_for(lock, std::chrono::seconds(20), [&] { return FDone; })) return;
      FHung = true;
      const int both = ::open(FFifo.c_str(), O_RDWR | O_NONBLOCK);
      if (both >= 0) ::close(both);
    });
  }
  ~TFifoWatchdog() { Done(); }
  bool Done() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FDone = true;
    }
    FEnded.notify_one();
    if (FThread.joinable()) FThread.join();
    return FHung;
  }

 private:
  std::string FFifo;
  std::mutex FLock;
  std::condition_variable FEnded;
  bool FDone = false;
  bool FHung = false;
  std::thread FThread;
};

// A FIFO chosen as the input, KRO, TIFF or RAW, or put in the input's place
// once it was chosen, is never waited on (the window would freeze for good):
// it is refused when chosen, or the run does not start, saying what it is.
TEST(MondrelManager, AFifoAsTheInputIsNeverWaitedOn) {
  struct Case {
    const char* Name;
    bool Chosen;  // the FIFO chosen, else put in place of the file chosen
  };
  const Case cases[] = {{"photo.kro", true}, {"photo.tif", true}, {"photo.raw", true},
                        {"photo.kro", false}, {"photo.tif", false}, {"photo.raw", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << (c.Chosen ? ", chosen" : ", put in place"));
    ScratchFolder dir, out;
    const std::string input = dir / c.Name;
    const std::string refusal = "\"" + input + "\" is a FIFO, not a file: only a file can be read";
    RecordingHost host;
    host.RawSize = {2, 2, true};
    host.Output = out.Path();
    TTilingEngine engine(host);
    if (!c.Chosen) {
      const std::string ext = std::filesystem::path(input).extension().string();
      WriteFileBytes(input, ext == ".kro" ? apptest::KroHeader(2, 2) + std::string(16, '\1')
                            : ext == ".tif" ? BuildTiff(TwoByTwo()).Bytes
                                            : std::string(12, '\1'));
      ASSERT_TRUE(host.Choose(engine, input)) << testing::PrintToString(host.Messages);
      std::filesystem::remove(input);
    }
    ASSERT_EQ(::mkfifo(input.c_str(), 0666), 0);
    TFifoWatchdog watchdog(input);
    if (c.Chosen) {
      EXPECT_FALSE(host.Choose(engine, input));
    } else {
      engine.Split();
      EXPECT_EQ(WithoutElapsed(host.LastStatus()), "Tiling not started: " + refusal);
    }
    EXPECT_FALSE(watchdog.Done()) << "the FIFO was waited on";
    if (c.Chosen) EXPECT_EQ(host.Messages, std::vector<std::string>{refusal});
    EXPECT_TRUE(apptest::ListFiles(out.Path()).empty());
  }
}

// A strip's offset is checked against the file's size before anything is
// read, without a sum that can wrap: a line the file does not hold is a read
// error of the run naming the file and the line, stored or compressed, top
// to bottom or bottom to top. (An offset of 2^64 - 5 wrapped past the
// read-ahead test and copied from before the buffer; one of 2^63 or more
// went negative and read the file's header as pixels; both runs completed.)
TEST(TiffStrips, AStripOutsideTheFileIsAReadErrorOfTheRun) {
  struct Case {
    const char* Name;
    bool BigTiff;
    uint16_t Compression;
    uint16_t Orientation;
    TLie Lie;
    int Line;  // the line that fails
  };
  const Case cases[] = {
      {"offset 2^64 - 5", true, 1, 1, {1, false, fuzz::lmNear2p64, 4}, 2},
      {"offset 2^63", true, 1, 1, {1, false, fuzz::lm2p63, 0}, 2},
      {"offset 2^63 + 2^62", true, 1, 1, {1, false, fuzz::lm2p63, int64_t(1) << 62}, 2},
      {"offset 2^32 - 1", false, 1, 1, {1, false, fuzz::lmNear2p32, 0}, 2},
      {"offset 3 bytes before the end", false, 1, 1, {1, false, fuzz::lmPastEnd, -3}, 2},
      {"offset 2^64 - 5, bottom to top", true, 1, 4, {0, false, fuzz::lmNear2p64, 4}, 2},
      {"offset 2^63, mirrored bottom to top", true, 1, 3, {0, false, fuzz::lm2p63, 0}, 2},
      {"LZW offset 2^64 - 5", true, 5, 1, {1, false, fuzz::lmNear2p64, 4}, 2},
      {"LZW byte count 2^63", true, 5, 1, {1, true, fuzz::lm2p63, 0}, 2},
      {"PackBits byte count past the end", false, 32773, 1, {1, true, fuzz::lmPastEnd, 0}, 2},
      {"LZW bottom to top, offset past the end", false, 5, 4, {0, false, fuzz::lmPastEnd, 0}, 2},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTiffPlan plan = TwoByTwo();
    plan.BigTiff = c.BigTiff;
    if (c.BigTiff) plan.OffsetsType = plan.ByteCountsType = 16;
    plan.Compression = c.Compression;
    plan.HasOrientation = true;
    plan.Orientation = c.Orientation;
    plan.Lies = {c.Lie};
    const fuzz::TBuiltTiff tiff = BuildTiff(plan);
    WriteFileBytes(dir / "lying.tif", tiff.Bytes);
    const uint32_t strip = c.Lie.Strip;
    const uint64_t offset = tiff.Offsets[strip], bytes = tiff.ByteCounts[strip], size = tiff.Bytes.size();
    const std::string reason = c.Compression == 1 ? SourceText::LineOutsideFile(strip, offset, size)
                                                  : SourceText::StripOutsideFile(strip, offset, bytes, size);
    ExpectRunFailsAt(dir / "lying.tif", c.Line, 2, reason);
  }
  // The issue's own file: 276 bytes.
  TTiffPlan plan = TwoByTwo();
  plan.BigTiff = true;
  plan.OffsetsType = plan.ByteCountsType = 16;
  plan.Lies = {{1, false, fuzz::lmNear2p64, 4}};
  EXPECT_EQ(BuildTiff(plan).Bytes.size(), 276u);
}

// libtiff gives the strips a StripOffsets or StripByteCounts array lacks
// offset 0 and no error, so their lines were read from the file's header:
// such a file is refused when chosen, saying which array is short. An
// array one entry long is harmless.
TEST(TiffStrips, AStripArrayShorterThanTheStripsIsRefusedWhenChosen) {
  struct Case {
    const char* Name;
    bool BigTiff;
    uint16_t Compression;
    int OffsetsExtra, ByteCountsExtra;
    uint16_t Type;
    std::string Message;  // "" when the file is read
  };
  const Case cases[] = {
      {"offsets short", false, 1, -1, 0, 4, SourceText::StripArrayShort("StripOffsets", 273, 3, 4)},
      {"byte counts short", false, 1, 0, -1, 4, SourceText::StripArrayShort("StripByteCounts", 279, 3, 4)},
      {"offsets short, SHORT", false, 1, -1, 0, 3, SourceText::StripArrayShort("StripOffsets", 273, 3, 4)},
      {"LZW offsets short, BigTIFF", true, 5, -1, 0, 16, SourceText::StripArrayShort("StripOffsets", 273, 3, 4)},
      {"both short", false, 32773, -1, -1, 4, SourceText::StripArrayShort("StripOffsets", 273, 3, 4)},
      {"offsets long", false, 1, 1, 0, 4, ""},
      {"byte counts long", true, 5, 0, 1, 16, ""},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTiffPlan plan;
    plan.Width = 3;
    plan.Height = 4;
    plan.BigTiff = c.BigTiff;
    plan.Compression = c.Compression;
    plan.OffsetsExtra = c.OffsetsExtra;
    plan.ByteCountsExtra = c.ByteCountsExtra;
    plan.OffsetsType = plan.ByteCountsType = c.Type;
    const fuzz::TBuiltTiff tiff = BuildTiff(plan);
    WriteFileBytes(dir / "in.tif", tiff.Bytes);
    RecordingHost host;
    TTilingEngine engine(host);
    const bool chosen = host.Choose(engine, dir / "in.tif");
    if (!c.Message.empty()) {
      EXPECT_FALSE(chosen);
      EXPECT_EQ(host.Messages, std::vector<std::string>{c.Message});
      EXPECT_EQ(engine.Source.Refusal, c.Message);
      continue;
    }
    ASSERT_TRUE(chosen) << testing::PrintToString(host.Messages);
    ScratchFolder out;
    apptest::RunNoneRaw(host, engine, out.Path(), "128");
    EXPECT_TRUE(host.Messages.empty()) << testing::PrintToString(host.Messages);
    const std::string tile = testsupport::ReadFileBytes(out / "img/in_00000_00000_00000.raw");
    EXPECT_TRUE(tile == std::string(tiff.Picture.begin(), tiff.Picture.end()));
  }
}

// A file libtiff cannot open is refused with libtiff's own words, not
// silently (Split then said only "File not found or bad file!").
TEST_F(TiffInput, AFileLibtiffCannotOpenIsRefusedWithItsReason) {
  TTiffPlan noCounts;
  noCounts.Height = 4;
  noCounts.HasByteCounts = false;
  WriteFileBytes(Dir / "no-counts.tif", BuildTiff(noCounts).Bytes);
  TTiffPlan noRows = TwoByTwo();
  noRows.RowsPerStrip = 0;
  WriteFileBytes(Dir / "rows-0.tif", BuildTiff(noRows).Bytes);
  // An LZW file by tiffcp, cut inside its directory (which it writes last).
  ASSERT_TRUE(Tiffcp("-c lzw", "lzw.tif"));
  std::string lzw = testsupport::ReadFileBytes(Dir / "lzw.tif");
  ASSERT_EQ(lzw.substr(0, 4), std::string("II*\0", 4));
  const uint32_t ifd = uint8_t(lzw[4]) | uint8_t(lzw[5]) << 8 | uint8_t(lzw[6]) << 16 | uint32_t(uint8_t(lzw[7])) << 24;
  ASSERT_LT(ifd + 40, lzw.size());
  WriteFileBytes(Dir / "cut.tif", lzw.substr(0, ifd + 40));
  WriteFileBytes(Dir / "garbage.tif", "II*\\0 not really");
  const std::pair<const char*, const char*> cases[] = {
      {"no-counts.tif", "TIFF directory is missing required \"StripByteCounts\" field"},
      {"rows-0.tif", "Bad value 0 for \"RowsPerStrip\" tag"},
      {"cut.tif", "Can not read TIFF directory"},
      {"garbage.tif", "Not a TIFF file, bad version number"},
  };
  for (const auto& [file, words] : cases) {
    SCOPED_TRACE(file);
    RecordingHost host;
    TTilingEngine engine(host);
    EXPECT_FALSE(host.Choose(engine, Dir / file));
    ASSERT_EQ(host.Messages.size(), 1u);
    const std::string& message = host.Messages[0];
    EXPECT_EQ(message.rfind("The file cannot be read as a TIFF: ", 0), 0u) << message;
    EXPECT_NE(message.find(words), std::string::npos) << message;
    EXPECT_EQ(engine.Source.Refusal, message);
    EXPECT_EQ(engine.Source.LastError, message);
  }
}

// Stored strips whose bits lie lowest first (FillOrder 2) are turned back,
// as libtiff turns compressed ones: tiffcp's files read as the pattern, and
// as ImageMagick (through libtiff) reads them.
TEST_F(TiffInput, FillOrderTwoIsReadAsLibtiffReadsIt) {
  ASSERT_TRUE(Tiffcp("-f lsb2msb -c none -r 64", "fo2.tif"));
  ASSERT_TRUE(Tiffcp("-f lsb2msb -c lzw -r 64", "fo2lzw.tif"));
  ASSERT_TRUE(Convert("p.pam", "-define tiff:fill-order=lsb -define tiff:rows-per-strip=7", "fo2rgba.tif"));
  ASSERT_TRUE(RunTool("tiffinfo", "libtiff-tools", (Dir / "fo2.tif") + " | grep -q 'FillOrder: lsb-to-msb'"));
  ASSERT_TRUE(RunTool("tiffinfo", "libtiff-tools", (Dir / "fo2rgba.tif") + " | grep -q 'FillOrder: lsb-to-msb'"));
  // Stored, the file holds the pattern's bytes with their bits turned.
  const std::string row = apptest::PatternCrop(0, 0, W, 1);
  EXPECT_NE(testsupport::ReadFileBytes(Dir / "rgb.tif").find(row), std::string::npos);
  EXPECT_EQ(testsupport::ReadFileBytes(Dir / "fo2.tif").find(row), std::string::npos);
  ASSERT_TRUE(Convert("fo2.tif", "", "fo2.ppm"));
  EXPECT_TRUE(ReadPpm(Dir / "fo2.ppm").Rgb == apptest::PatternCrop(0, 0, W, H));
  ExpectEachGivesThePattern({"fo2.tif", "fo2lzw.tif", "fo2rgba.tif"});
}

}  // namespace
