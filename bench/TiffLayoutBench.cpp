// Peak memory of a Split by the layout of its TIFF input. One picture is
// saved by `vips tiffsave` (its defaults: uncompressed, 128 rows a strip)
// and copied by `tiffcp` into one uncompressed strip, strips of 16 rows,
// and LZW strips of 128 rows and of the whole image; for each file, the
// engine's whole Deep Zoom Split (JPG quality 100, tile 256, Bilinear) and
// `vips dzsave` of the same file.
// Each run is a child process, so its peak resident memory (ru_maxrss) and
// CPU time are its own, and each run's output is checked before its figures
// count: the engine's whole pyramid (closing status, every level's tiles,
// tools/check_output.py) and, pixel by pixel, its full-resolution tiles of
// the first, middle and last columns against the source; vips's
// full-resolution level the same way. A run whose output is wrong prints
// FAILED, and the benchmark exits with 1.
// Rounds are interleaved; the report gives the medians and the highest peak.
//
//   TiffLayoutBench [scratch folder (default /tmp)] [rounds (default 3)] [WxH ...]
//   (sizes default to 200000x2000)
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"

namespace {

using bench::Fail;
using bench::Result;
using bench::Series;
using bench::Size;

// No noise here, unlike the Split benchmark's picture, whose blue channel
// LZW cannot compress; and a texture of luminance alone (chroma is
// subsampled in the tiles) lets each tile be compared with the source pixel
// by pixel. The texture changes from row to row and every four pixels, so
// a row or pixel out of place shows; the colour blocks' edges fall on the
// tiles' 16-pixel blocks.
void SmoothPixel(uint32_t x, uint32_t y, uint8_t* rgb) {
  const uint8_t t = uint8_t(((x >> 2) * 7 + y * 13) & 15);
  rgb[0] = uint8_t(16 + x / 64 % 192 + t);
  rgb[1] = uint8_t(16 + y / 48 % 192 + t);
  rgb[2] = uint8_t(40 + 160 * (((x >> 5) ^ (y >> 5)) & 1) + t);
}

// The mean difference a sample may have from the source in a q100 tile:
// measured at most 1.9 a tile (3000 x 600, every tile), against 6.6 or more
// with the rows one out of place and 45 or more with the tile mirrored.
constexpr double MaxMeanDifference = 3.5;

// The layouts, each made from vips's file by tiffcp with these options
// (none: vips's file itself); "H" stands for the image's height.
struct Layout {
  const char* Name;
  const char* Options;
};
const Layout Layouts[] = {
    {"vips tiffsave defaults (128 rows a strip)", ""},
    {"tiffcp -r H (one strip)", "-r H"},
    {"tiffcp -r 16", "-r 16"},
    {"tiffcp -c lzw -r 128", "-c lzw -r 128"},
    {"tiffcp -c lzw -r H (one strip)", "-c lzw -r H"},
};

bool Run(const std::string& command) {
  if (std::system(command.c_str()) == 0) return true;
  return Fail("failed: " + command);
}

// A PPM of the picture, saved by vips as a TIFF with its defaults.
bool MakeVipsTiff(const std::string& scratch, Size s, const std::string& tif) {
  const std::string ppm = scratch + "source.ppm";
  FILE* f = std::fopen(ppm.c_str(), "wb");
  if (!f) return Fail("cannot write " + ppm);
  std::fprintf(f, "P6\n%u %u\n255\n", s.W, s.H);
  std::vector<uint8_t> line(size_t(s.W) * 3);
  for (uint32_t y = 0; y < s.H; ++y) {
    for (uint32_t x = 0; x < s.W; ++x) SmoothPixel(x, y, &line[3 * size_t(x)]);
    std::fwrite(line.data(), 1, line.size(), f);
  }
  if (std::fclose(f) != 0) return Fail("cannot write " + ppm);
  const bool ok = Run("vips tiffsave '" + ppm + "' '" + tif + "'");
  std::filesystem::remove(ppm);
  return ok;
}

// What the file holds, as libtiff reads it: compression, rows a strip,
// strips and the largest strip's bytes.
std::string Describe(const std::string& tif, uint64_t& largest) {
  largest = 0;
  TIFF* t = TIFFOpen(tif.c_str(), "rmcO");
  if (!t) return "unreadable";
  uint16_t compression = COMPRESSION_NONE;
  uint32_t rows = 0;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows);
  const uint32_t strips = TIFFNumberOfStrips(t);
  for (uint32_t i = 0; i < strips; ++i) largest = std::max<uint64_t>(largest, TIFFGetStrileByteCount(t, i));
  TIFFClose(t);
  char text[160];
  std::snprintf(text, sizeof text, "%s, %u rows a strip, %u strips, largest strip %.1f MB, file %.1f MB",
                compression == COMPRESSION_NONE ? "uncompressed" : compression == COMPRESSION_LZW ? "LZW" : "other",
                rows, strips, double(largest) / 1048576.0, double(std::filesystem::file_size(tif)) / 1048576.0);
  return text;
}

// The full-resolution tiles of the first, middle and last columns, pixel by
// pixel; Tile names a tile by its column and row.
template <class F>
bool CheckColumns(Size s, F tile) {
  const auto xs = bench::TileSides(s.W, 1), ys = bench::TileSides(s.H, 1);
  for (const size_t x : {size_t(0), xs[0].size() / 2, xs[0].size() - 1})
    for (size_t y = 0; y < ys[0].size(); ++y)
      if (!bench::CheckTilePixels(tile(x, y), xs[0][x], ys[0][y], uint32_t(x) * 256, uint32_t(y) * 256, SmoothPixel,
                                  MaxMeanDifference))
        return false;
  return true;
}

Result RunEngine(const std::string& tif, const std::string& out, Size s, bool& checked) {
  std::string status;
  const Result r = bench::RunSplitInChild(app::tlDeepZoom, 1, tif, out, status);
  const int top = int(std::ceil(std::log2(double(std::max(s.W, s.H)))));
  const std::string level = out + bench::DeepZoomRoot + std::to_string(top) + "/";
  checked = r.Ok && bench::CheckDeepZoomSplit(out, status, s.W, s.H, SmoothPixel) &&
            CheckColumns(s, [&](size_t x, size_t y) {
              return level + std::to_string(x) + "_" + std::to_string(y) + ".jpg";
            });
  std::filesystem::remove_all(out);
  return r;
}

Result RunVips(const std::string& tif, const std::string& out, Size s, bool& checked) {
  const int top = int(std::ceil(std::log2(double(std::max(s.W, s.H)))));
  return bench::RunVipsDzsave(
      tif, out,
      [&](const std::string& files) {
        return bench::CheckDeepZoom(files, ".jpg", s.W, s.H, false, SmoothPixel) &&
               CheckColumns(s, [&](size_t x, size_t y) {
                 return files + std::to_string(top) + "/" + std::to_string(x) + "_" + std::to_string(y) + ".jpg";
               });
      },
      checked);
}

bool BenchSize(const std::string& scratch, Size s, int rounds) {
  std::printf("\n%u x %u (%.0f megapixels), medians of %d\n", s.W, s.H, s.Megapixels(), rounds);
  const std::string vipsTif = scratch + "vips.tif";
  if (!MakeVipsTiff(scratch, s, vipsTif)) return false;
  bool ok = true;
  for (const Layout& layout : Layouts) {
    std::string options = layout.Options;
    if (const size_t h = options.find('H'); h != std::string::npos) options.replace(h, 1, std::to_string(s.H));
    const std::string tif = options.empty() ? vipsTif : scratch + "layout.tif";
    // "-m 0": tiffcp holds a whole strip too, past its own allocation limit.
    if (!options.empty() && !Run("tiffcp -m 0 " + options + " '" + vipsTif + "' '" + tif + "'")) return false;
    uint64_t largest = 0;
    std::printf("%s: %s\n", layout.Name, Describe(tif, largest).c_str());
    Series engine, vips;
    for (int round = 0; round < rounds; ++round) {
      bool checked = false;
      Result r = RunEngine(tif, scratch + "engine/", s, checked);
      engine.Add(r, checked);
      r = RunVips(tif, scratch + "vips/", s, checked);
      vips.Add(r, checked);
    }
    bench::Report("  engine, Deep Zoom, JPG q100, Bilinear", engine, s.Megapixels());
    bench::Report("  vips dzsave, tile 256, overlap 0, Q=100", vips, s.Megapixels());
    ok = ok && engine.Ok && vips.Ok;
    if (tif != vipsTif) std::filesystem::remove(tif);
  }
  std::filesystem::remove(vipsTif);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each layout's lines as they come, also into a file
  return bench::RunSizes(argc, argv, "tiff-layout-bench", {{200000, 2000}}, BenchSize);
}
