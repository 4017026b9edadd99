// The Radiance HDR codec against pfstools and ImageMagick: their files
// read to the floats pfstools reads, ours read back in pfstools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/CodecTestSupport.h"
#include "imaging/ImagingRadiance.h"

namespace imaging {
namespace {

using test::TImage;

bool Pfstools(const std::string& Command) {
  return testsupport::RunTool("pfsin", "pfstools", Command);
}

// A colour float map written here: R, G, B floats, the bottom row first.
struct TFloatMap {
  Integer Width = 0, Height = 0;
  std::vector<float> Rgb;  // top row first
};

std::string PfmBytes(const TFloatMap& Map) {
  std::string file = "PF\n" + std::to_string(Map.Width) + " " + std::to_string(Map.Height) + "\n-1.0\n";
  for (Integer y = Map.Height - 1; y >= 0; --y)
    file.append(reinterpret_cast<const char*>(Map.Rgb.data() + size_t(y) * Map.Width * 3), size_t(Map.Width) * 12);
  return file;
}

// pfsoutpfm's files: little-endian (negative scale), bottom row first.
TFloatMap ReadPfm(const std::string& Path) {
  const std::string bytes = testsupport::ReadFileBytes(Path);
  TFloatMap map;
  char magic[3] = {};
  double scale = 0;
  int consumed = 0;
  EXPECT_EQ(std::sscanf(bytes.c_str(), "%2s %d %d %lf%n", magic, &map.Width, &map.Height, &scale, &consumed), 4);
  EXPECT_STREQ(magic, "PF");
  EXPECT_LT(scale, 0);
  const size_t row = size_t(map.Width) * 3;
  map.Rgb.resize(row * size_t(map.Height));
  const char* data = bytes.data() + consumed + 1;
  for (Integer y = 0; y < map.Height; ++y)
    std::memcpy(map.Rgb.data() + size_t(map.Height - 1 - y) * row, data + size_t(y) * row * 4, row * 4);
  return map;
}

// R, G, B of an R32G32B32F image, top row first.
std::vector<float> RgbFloats(const TImageData& Image) {
  EXPECT_EQ(Image.Format, ifR32G32B32F);
  std::vector<float> rgb;
  const float* p = static_cast<const float*>(Image.Bits);
  for (Integer i = 0; i < Image.Width * Image.Height; ++i, p += 3) rgb.insert(rgb.end(), {p[2], p[1], p[0]});
  return rgb;
}

// Within Relative of each pixel's largest component (pfstools passes the
// colours through XYZ, which leaves tiny values in empty channels).
void ExpectClose(const std::vector<float>& Got, const std::vector<float>& Expected, double Relative) {
  ASSERT_EQ(Got.size(), Expected.size());
  for (size_t i = 0; i < Got.size(); i += 3) {
    const double largest = std::max({std::abs(Expected[i]), std::abs(Expected[i + 1]), std::abs(Expected[i + 2])});
    for (size_t c = i; c < i + 3; ++c) ASSERT_NEAR(Got[c], Expected[c], largest * Relative) << "sample " << c;
  }
}

TFloatMap Scene(Integer Width, Integer Height) {
  TFloatMap map{Width, Height, {}};
  for (Integer y = 0; y < Height; ++y)
    for (Integer x = 0; x < Width; ++x)
      map.Rgb.insert(map.Rgb.end(), {0.001f * float((x + 1) * (y + 1)), x < Width / 2 ? 0.5f : 0.0f,
                                     100.0f / float(x + y + 1)});
  return map;
}

std::string Flat(const std::string& Resolution, const std::string& Pixels,
                 const std::string& Format = "FORMAT=32-bit_rle_rgbe") {
  return "#?RADIANCE\n" + Format + "\n\n" + Resolution + "\n" + Pixels;
}

TEST(ImagingRadiance, ReadsPfstoolsAndImageMagickFiles) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "scene.pfm", PfmBytes(Scene(40, 6)));
  const std::string makers[] = {
      "pfsin " + (dir / "scene.pfm") + " | pfsoutrgbe " + (dir / "t.hdr"),  // run-length scanlines
      "convert " + (dir / "scene.pfm") + " " + (dir / "t.hdr"),            // GAMMA and PRIMARIES lines
  };
  for (const std::string& make : makers) {
    SCOPED_TRACE(make);
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_TRUE(Pfstools((dir / "t.hdr") + " | pfsoutpfm " + (dir / "ref.pfm")));
    TImage image;
    ASSERT_TRUE(ReadImageFile(dir / "t.hdr", image));
    EXPECT_EQ(image.Width, 40);
    EXPECT_EQ(image.Height, 6);
    // Mantissas are 1/256 of their exponent's power, as pfstools reads them.
    ExpectClose(RgbFloats(image), ReadPfm(dir / "ref.pfm").Rgb, 1e-6);
  }
  EXPECT_NEAR(GlobalMetadata()->GetMetaItem("Gamma").AsDouble(), 0.4545, 1e-3);  // ImageMagick's GAMMA line
}

TEST(ImagingRadiance, HeaderAndOrientation) {
  testsupport::ScratchFolder dir;
  // (128, 64, 32, 129) is (1, 0.5, 0.25): four flat pixels, as pfstools
  // reads them too.
  std::string four;
  for (int i = 0; i < 4; ++i) four += "\x80\x40\x20\x81";
  const std::string flat = Flat("-Y 1 +X 4", four);
  testsupport::WriteFileBytes(dir / "four.hdr", flat);
  ASSERT_TRUE(Pfstools((dir / "four.hdr") + " | pfsoutpfm " + (dir / "four.pfm")));
  TImage image;
  ASSERT_TRUE(test::LoadFromBytes(flat, image));
  const std::vector<float> expected = {1.0f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f};
  EXPECT_EQ(RgbFloats(image), expected);
  ExpectClose(ReadPfm(dir / "four.pfm").Rgb, expected, 1e-6);

  // Rows bottom to top (+Y) are flipped, columns right to left (-X)
  // mirrored; six pixels with red mantissas 1 to 6.
  std::string six;
  for (char r = 1; r <= 6; ++r) six += std::string{r, 0, 0, char(136)};
  const struct {
    std::string resolution;
    std::vector<float> red;
  } orientations[] = {
      {"-Y 2 +X 3", {1, 2, 3, 4, 5, 6}},
      {"+Y 2 +X 3", {4, 5, 6, 1, 2, 3}},
      {"-Y 2 -X 3", {3, 2, 1, 6, 5, 4}},
  };
  for (const auto& o : orientations) {
    SCOPED_TRACE(o.resolution);
    TImage oriented;
    ASSERT_TRUE(test::LoadFromBytes(Flat(o.resolution, six), oriented));
    EXPECT_EQ(oriented.Width, 3);
    const std::vector<float> rgb = RgbFloats(oriented);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rgb[i * 3], o.red[i]) << i;
  }

  // Header lines: the format value is compared exactly, other lines and
  // comments pass, and the resolution must come within 16 lines.
  const std::string pixel = "\x80\x40\x20\x81";
  // With the signature, the empty line and the resolution: 16 lines.
  std::string comments = "# comment";
  for (int i = 1; i < 12; ++i) comments += "\n# comment";
  const struct {
    std::string file;
    const char* error;  // nullptr: loads
  } headers[] = {
      {Flat("-Y 1 +X 1", pixel, "format=32-bit_rle_rgbe"), nullptr},
      {Flat("-Y 1 +X 1", pixel, "FORMAT=32-bit_RLE_rgbe"), "Bad HDR/RGBE header format."},
      {Flat("-Y 1 +X 1", pixel, "FORMAT=32-bit_rle_xyze"), "XYZ color space not supported."},
      {Flat("-Y 1 +X 1", pixel, "EXPOSURE=2.5\n" + comments), nullptr},
      {Flat("-Y 1 +X 1", pixel, "EXPOSURE=2.5\n# one more\n" + comments), "Bad HDR/RGBE header format."},
      {Flat("-Y one +X 1", pixel), "Bad HDR/RGBE header format."},
      {Flat("-Y 0 +X 1", pixel), "Bad HDR/RGBE header format."},
  };
  for (const auto& h : headers) {
    SCOPED_TRACE(h.file.substr(0, 40));
    TImage loaded;
    if (!h.error) {
      EXPECT_TRUE(test::LoadFromBytes(h.file, loaded));
      continue;
    }
    try {
      test::LoadFromBytes(h.file, loaded);
      ADD_FAILURE() << "loaded";
    } catch (const EImagingError& e) {
      EXPECT_NE(std::string(e.what()).find(h.error), std::string::npos) << e.what();
    }
  }
  TImage exposed;
  ASSERT_TRUE(test::LoadFromBytes(Flat("-Y 1 +X 1", pixel, "Exposure=2.5"), exposed));
  EXPECT_EQ(GlobalMetadata()->GetMetaItem("Exposure").AsDouble(), 2.5);
}

// A header whose lines end in CR LF or CR reads as with LF: the scanlines
// start after the whole line end, and a CR LF counts as one line of the
// sixteen.
TEST(ImagingRadiance, HeaderLinesEndInCRLFOrCR) {
  std::string six;
  for (char r = 1; r <= 6; ++r) six += std::string{r, 0, 0, char(136)};
  std::string comments = "# comment";
  for (int i = 1; i < 12; ++i) comments += "\n# comment";
  const std::string files[] = {Flat("-Y 2 +X 3", six), Flat("-Y 2 +X 3", six, "EXPOSURE=2.5\n" + comments)};
  for (const std::string& lf : files)
    for (const std::string end : {"\r\n", "\r"}) {
      const size_t header = lf.find("+X 3") + 5;
      std::string other;
      for (size_t i = 0; i < header; ++i) other += lf[i] == '\n' ? end : std::string(1, lf[i]);
      other += lf.substr(header);
      SCOPED_TRACE(other.substr(0, 40));
      TImage expected, image;
      ASSERT_TRUE(test::LoadFromBytes(lf, expected));
      ASSERT_TRUE(test::LoadFromBytes(other, image));
      EXPECT_EQ(RgbFloats(image), RgbFloats(expected));
    }
}

// Flat scanlines right after the resolution line may begin with 10 or 13,
// and may hold nothing but such bytes to the end of the file: they are
// pixels, whatever the header's line ends.
TEST(ImagingRadiance, ScanlinesStartingWithLineEndBytes) {
  std::string pixels{10, 13, 10, char(136)};
  for (int i = 1; i < 4 * 300; ++i) pixels += std::string{13, 10, 13, 10};
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF");
    const std::string file = "#?RADIANCE" + end + "FORMAT=32-bit_rle_rgbe" + end + end + "-Y 300 +X 4" + end + pixels;
    TImage image;
    ASSERT_TRUE(test::LoadFromBytes(file, image));
    ASSERT_EQ(image.Width, 4);
    ASSERT_EQ(image.Height, 300);
    const std::vector<float> rgb = RgbFloats(image);
    EXPECT_EQ(rgb[0], 10.0f);
    EXPECT_EQ(rgb[1], 13.0f);
    EXPECT_EQ(rgb[2], 10.0f);
    EXPECT_EQ(rgb[3], std::ldexp(13.0f, 10 - 136));
  }
}

TEST(ImagingRadiance, SavedFilesReadInPfstoolsWithoutDrift) {
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "scene.pfm", PfmBytes(Scene(40, 6)));
  ASSERT_TRUE(Pfstools((dir / "scene.pfm") + " | pfsoutrgbe " + (dir / "theirs.hdr")));
  TImage theirs;
  ASSERT_TRUE(ReadImageFile(dir / "theirs.hdr", theirs));

  // Ours, run-length coded (40 wide) and flat (5 wide), read by pfstools
  // and by us to the same floats: a load-save cycle changes nothing.
  TImage narrow;
  ASSERT_TRUE(CreateImage(5, 6, ifR32G32B32F, narrow));
  ASSERT_TRUE(CopyImageRect(theirs, 0, 0, 5, 6, narrow, 0, 0));
  for (const TImageData* source : {static_cast<const TImageData*>(&theirs), static_cast<const TImageData*>(&narrow)}) {
    SCOPED_TRACE(source->Width);
    ASSERT_TRUE(WriteImageFile(dir / "ours.hdr", *source));
    ASSERT_TRUE(Pfstools((dir / "ours.hdr") + " | pfsoutpfm " + (dir / "ours.pfm")));
    ExpectClose(ReadPfm(dir / "ours.pfm").Rgb, RgbFloats(*source), 1e-6);
    TImage again;
    ASSERT_TRUE(ReadImageFile(dir / "ours.hdr", again));
    EXPECT_EQ(RgbFloats(again), RgbFloats(*source));
  }
  // The flat file is read by ImageMagick too.
  ASSERT_TRUE(test::Convert((dir / "ours.hdr") + " -depth 8 " + (dir / "im.ppm")));
}

TEST(ImagingRadiance, WrittenPixelsAndPackets) {
  const TRgbe p = FloatToRgbe(1.0f, 0.5f, 0.25f);
  EXPECT_EQ((std::vector<int>{p.R, p.G, p.B, p.E}), (std::vector<int>{128, 64, 32, 129}));
  const TRgbe zero = FloatToRgbe(1e-33f, 0, 0);
  EXPECT_EQ(zero.E, 0);
  // What RGBE cannot hold clamps: negative samples (a float map's -3.0e9)
  // to 0, endless ones to the largest float; NaN counts as 0.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float R, G, B;
    std::vector<int> Rgbe;
  } clamped[] = {
      {1.0f, -3.0e9f, 0.5f, {128, 0, 64, 129}},
      {-3.0e9f, -inf, -1.0f, {0, 0, 0, 0}},
      {inf, 1.0f, nan, {255, 0, 0, 255}},
      {-inf, nan, 0.25f, {0, 0, 128, 127}},
  };
  for (const auto& c : clamped) {
    const TRgbe q = FloatToRgbe(c.R, c.G, c.B);
    EXPECT_EQ((std::vector<int>{q.R, q.G, q.B, q.E}), c.Rgbe) << c.R << " " << c.G << " " << c.B;
  }
  // The float map that showed it, saved as HDR and read back.
  TImage negative;
  const std::string pfm = PfmBytes({1, 1, {1.0f, -3.0e9f, 0.0f}});
  ASSERT_TRUE(test::LoadFromBytes(pfm, negative));
  TImage back;
  ASSERT_TRUE(test::LoadFromBytes(test::SaveToBytes("hdr", negative), back));
  EXPECT_EQ(RgbFloats(back), (std::vector<float>{1.0f, 0.0f, 0.0f}));

  // Ten equal pixels: a run of ten for each component; eight different
  // red, green and blue mantissas: one literal packet each.
  TImage even, ramp;
  ASSERT_TRUE(CreateImage(10, 1, ifR32G32B32F, even));
  ASSERT_TRUE(CreateImage(8, 1, ifR32G32B32F, ramp));
  float* e = static_cast<float*>(even.Bits);
  float* r = static_cast<float*>(ramp.Bits);
  for (int i = 0; i < 10; ++i) e[i * 3] = e[i * 3 + 1] = e[i * 3 + 2] = 1.0f;
  for (int i = 0; i < 8; ++i) r[i * 3] = r[i * 3 + 1] = r[i * 3 + 2] = float(128 + i) / 128.0f;
  const std::string evenFile = test::SaveToBytes("hdr", even), rampFile = test::SaveToBytes("hdr", ramp);
  const std::string header = "#?RADIANCE\n#Made with Tesselor Imaging Library\nFORMAT=32-bit_rle_rgbe\n\n";
  EXPECT_EQ(evenFile, header + "-Y 1 +X 10\n" + std::string("\x02\x02\x00\x0A", 4) +
                          "\x8A\x80\x8A\x80\x8A\x80\x8A\x81");
  std::string literal = "\x08";
  for (char i = 0; i < 8; ++i) literal += char(128 + i);
  EXPECT_EQ(rampFile, header + "-Y 1 +X 8\n" + std::string("\x02\x02\x00\x08", 4) + literal + literal + literal +
                          "\x88\x81");
}

// Components of mixed runs (short ones at a literal's start and end, runs
// past the 127 a packet holds, literals past 128) on scanlines of 300: our
// run-length scanlines read in pfstools and by us to the same floats.
TEST(ImagingRadiance, MixedRunsReadInPfstools) {
  testsupport::ScratchFolder dir;
  constexpr Integer width = 300, height = 4;
  TImage image;
  ASSERT_TRUE(CreateImage(width, height, ifR32G32B32F, image));
  float* f = static_cast<float*>(image.Bits);
  const int runs[] = {1, 2, 3, 4, 5, 1, 1, 2, 127, 128, 200, 1, 3, 130, 2, 1};
  unsigned seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int c = 0; c < 3; ++c) {
    size_t i = 0, k = size_t(c) * 5;
    while (i < size_t(width) * height) {
      // Red's mantissas stay at 128 and above, so each pixel's exponent is
      // that of red: every component is written exactly.
      const int value = c == 2 ? 128 + int(next() % 4) : int(next() % 3);
      for (int n = runs[k++ % std::size(runs)]; n > 0 && i < size_t(width) * height; --n, ++i)
        f[i * 3 + size_t(c)] = float(value) / 128.0f;
    }
  }
  ASSERT_TRUE(WriteImageFile(dir / "runs.hdr", image));
  ASSERT_TRUE(Pfstools((dir / "runs.hdr") + " | pfsoutpfm " + (dir / "runs.pfm")));
  ExpectClose(ReadPfm(dir / "runs.pfm").Rgb, RgbFloats(image), 1e-6);
  TImage again;
  ASSERT_TRUE(ReadImageFile(dir / "runs.hdr", again));
  EXPECT_EQ(RgbFloats(again), RgbFloats(image));
}

TEST(ImagingRadiance, DamagedScanlinesFail) {
  const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n";
  const std::string start("\x02\x02\x00\x08", 4);
  const std::string component = "\x88\x01";
  const std::string good = header + start + component + component + component + component;
  const std::string damaged[] = {
      good.substr(0, good.size() - 1),                                       // cut short
      header + std::string("\x02\x02\x00\x09", 4) + component,                // another width
      header + start + "\x89\x01" + component + component + component,        // a run past the end
      header + start + std::string("\x00", 1) + component + component + component,  // a count of 0
      header + start + "\x09" + std::string(9, 'x') + component + component,  // literals past the end
  };
  TImage image;
  ASSERT_TRUE(test::LoadFromBytes(good, image));
  for (const std::string& file : damaged) {
    TImage broken;
    EXPECT_THROW(test::LoadFromBytes(file, broken), EImagingError);
    EXPECT_EQ(broken.Bits, nullptr);
  }
}

}  // namespace
}  // namespace imaging
