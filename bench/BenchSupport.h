// What the Split benchmark needs around the engine: the generated input, a
// window stand-in that keeps the last status and any message, runs in child
// processes measured for wall time, CPU time and peak memory, and checks of
// what each run left on disk, made with tools the program does not share
// (djpeg, tools/check_output.py).
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <ctime>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppUnits.h"
#include "app/TilingEngine.h"

namespace bench {

// The blue channel is noise, so the encoder does real work; red and green
// are ramps with a little texture. Any pixel can be worked out again
// from its place, which the checks use.
inline uint8_t Noise(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return uint8_t(h >> 8);
}

inline void Pixel(uint32_t x, uint32_t y, uint8_t* rgb) {
  const uint32_t t = (x * 7 + y * 13) ^ (x / 37 + y / 29);
  // Ramps that stay inside 16..239: values clipped by the decoder would
  // move a tile's mean away from its source's.
  rgb[0] = uint8_t(16 + x / 64 % 192 + (t & 15));
  rgb[1] = uint8_t(16 + y / 48 % 192 + ((t >> 2) & 31));
  rgb[2] = Noise(x, y);
}

// An image size.
struct Size {
  uint32_t W, H;
  double Megapixels() const { return double(W) * H / 1e6; }
};

// A picture whose every pixel can be worked out from its place.
using PixelFunction = void (*)(uint32_t x, uint32_t y, uint8_t* rgb);

// An uncompressed RGB TIFF of the picture (16 rows a strip), and a PPM of
// the same pixels unless ppm is empty.
inline void MakeInputs(const std::string& tif, const std::string& ppm, uint32_t width,
                       uint32_t height) {
  TIFF* out = TIFFOpen(tif.c_str(), width * uint64_t(height) * 3 > (uint64_t(1) << 31) ? "w8" : "w");
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 16);
  FILE* p = ppm.empty() ? nullptr : std::fopen(ppm.c_str(), "wb");
  if (p) std::fprintf(p, "P6\n%u %u\n255\n", width, height);
  std::vector<uint8_t> line(size_t(width) * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) Pixel(x, y, &line[3 * size_t(x)]);
    TIFFWriteScanline(out, line.data(), y, 0);
    if (p) std::fwrite(line.data(), 1, line.size(), p);
  }
  TIFFClose(out);
  if (p) std::fclose(p);
}

class QuietHost : public app::ITilingHost {
 public:
  app::TTileLayout LayoutValue = app::tlNone;
  int Filter = 0;
  std::string Input, Output, Status;
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool QueryRawSize(int, int, int64_t, app::TRawSize&) override { return false; }
  app::TTileLayout Layout() override { return LayoutValue; }
  bool RawFormatSelected() override { return false; }
  bool JpgFormatSelected() override { return true; }
  bool PngFormatSelected() override { return false; }
  std::string TileSizeText() override { return "256"; }
  void SetTileSizeValue(int) override {}
  int QualityValue() override { return 100; }
  int FilterIndex() override { return Filter; }
  std::string InputPath() override { return Input; }
  std::string InputName() override { return "bench.tif"; }
  std::string OutputFolder() override { return Output; }
  std::string StatusText() override { return Status; }
  void SetStatusText(const std::string& Text) override {
    // SPLIT_BENCH_TRACE=1: each step's first status, with the time since
    // the first, for telling the steps' shares apart.
    static const bool trace = std::getenv("SPLIT_BENCH_TRACE") != nullptr;
    if (trace && Text.substr(0, Text.find_first_of(" -(")) != Status.substr(0, Status.find_first_of(" -("))) {
      static const auto start = std::chrono::steady_clock::now();
      std::printf("%8.3f s  %s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  Text.c_str());
    }
    Status = Text;
  }
  void SetProgressMax(int, int) override {}
  void SetProgressPosition(int, int) override {}
  int ProgressPosition(int) override { return 0; }
  void SetProgressVisible(int, bool) override {}
  void SetControlEnabled(app::TTilingControl, bool) override {}
  void SetScreenCursor(app::TScreenCursor) override {}
  void ProcessMessages() override {}
  bool StopRequested() override { return false; }
  void SetStopRequested(bool) override {}
};

// One Split in this process, with the units the program starts (the image
// formats among them) started first and finished after. The closing status,
// or the first message.
inline std::string RunSplit(app::TTileLayout layout, int filter, const std::string& tif,
                            const std::string& out, const std::string& archives) {
  rtl::TUnitRunner units(app::ProgramUnits());
  units.Initialize();
  std::string result;
  {
    QuietHost host;
    host.LayoutValue = layout;
    host.Filter = filter;
    host.Input = tif;
    host.Output = out;
    app::TTilingEngine engine(host);
    engine.SetArchiveFolder(archives);
    // A smaller budget for the level-0 columns sends narrower pictures down
    // the wide paths (SPLIT_BENCH_BUDGET=<bytes>).
    if (const char* budget = std::getenv("SPLIT_BENCH_BUDGET")) engine.SetColumnBufferBudget(std::strtoull(budget, nullptr, 10));
    if (!engine.IdentifyInput(tif, 0, 0))
      result = "the input was not identified";
    else {
      engine.Split();
      result = host.Messages.empty() ? host.Status : host.Messages[0];
    }
  }
  units.Finalize();
  return result;
}

struct Result {
  double Seconds;     // wall time
  double CpuSeconds;  // user + system time of the child and its threads
  long PeakKb;
  bool Ok;
};

// Runs work in a child process (true: success); its wall time, CPU time and
// peak resident memory.
template <class F>
Result InChild(F work) {
  std::fflush(stdout);  // not again from the child
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = work();
    std::fflush(stdout);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {seconds, cpu, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The floor of a run's output: libjpeg's time to encode its tiles and to
// decode those a coarser level is built from (see MeasureDeepZoomFloor).
struct TFloor {
  double Encode = -1, Decode = -1;
  double Seconds() const { return Encode < 0 || Decode < 0 ? -1 : Encode + Decode; }
};

// The runs of one kind: medians of the times, the highest peak, and
// whether every run and every check passed.
struct Series {
  std::vector<double> Seconds, Cpu;
  // The floor measured on each run's own output, where one is, and the
  // run's CPU time over it.
  std::vector<double> Floor, FloorEncode, FloorDecode, OverFloor;
  long PeakKb = 0;
  bool Ok = true;
  void Add(const Result& r, bool checked) {
    Seconds.push_back(r.Seconds);
    Cpu.push_back(r.CpuSeconds);
    PeakKb = std::max(PeakKb, r.PeakKb);
    Ok = Ok && r.Ok && checked;
  }
  void AddFloor(const Result& r, const TFloor& floor) {
    Ok = Ok && floor.Seconds() > 0;
    if (floor.Seconds() <= 0) return;
    Floor.push_back(floor.Seconds());
    FloorEncode.push_back(floor.Encode);
    FloorDecode.push_back(floor.Decode);
    OverFloor.push_back(r.CpuSeconds / floor.Seconds());
  }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double Wall() const { return Median(Seconds); }
  double CpuTime() const { return Median(Cpu); }
};

inline void Report(const std::string& what, const Series& s, double megapixels) {
  std::printf("%-44s %7.2f s wall %7.2f s cpu %7.1f MP/s %7.1f MB peak%s\n", what.c_str(), s.Wall(),
              s.CpuTime(), megapixels / s.Wall(), double(s.PeakKb) / 1024.0, s.Ok ? "" : "  FAILED");
}

// A ratio only between two runs whose output was right.
inline void ReportRatio(const char* what, const Series& s, const Series& base) {
  if (!s.Ok || !base.Ok) {
    std::printf("  / %s: FAILED\n", what);
    return;
  }
  std::printf("  / %s: %.2fx wall, %.2fx cpu\n", what, s.Wall() / base.Wall(), s.CpuTime() / base.CpuTime());
}

// The run's CPU time over the floor measured on its own output.
inline void ReportFloor(const Series& s) {
  if (!s.Ok || s.Floor.empty()) {
    std::printf("  / floor: FAILED\n");
    return;
  }
  std::printf("  / floor: %.2fx cpu (floor %.2f s: encoding every tile %.2f s, decoding those the coarser "
              "levels are built from %.2f s)\n",
              Series::Median(s.OverFloor), Series::Median(s.Floor), Series::Median(s.FloorEncode),
              Series::Median(s.FloorDecode));
}

// ---- checks of the output ----

inline bool Fail(const std::string& why) {
  std::printf("    check: %s\n", why.c_str());
  return false;
}

// Files of a folder with the extension, and all files.
inline void CountFiles(const std::string& folder, const std::string& ext, long& matching, long& all) {
  matching = all = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    ++all;
    matching += entry.path().extension() == ext;
  }
}

// The image djpeg decodes from a JPEG file (RGB), or false.
inline bool Decode(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  const std::string command = "djpeg -ppm '" + path + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  int maxval = 0;
  const bool header = std::fscanf(p, "P6 %d %d %d", &width, &height, &maxval) == 3 && maxval == 255 &&
                      std::fgetc(p) != EOF;
  if (header) {
    rgb.resize(size_t(width) * size_t(height) * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), p) != rgb.size()) rgb.clear();
  }
  const int status = pclose(p);
  return header && status == 0 && !rgb.empty();
}

// The mean colour of the source region, sampled on a grid of at most 256
// x 256 points.
inline void SourceMean(uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, double mean[3],
                       PixelFunction pixel = Pixel) {
  const uint32_t sx = std::max<uint32_t>(1, w / 256), sy = std::max<uint32_t>(1, h / 256);
  double sum[3] = {0, 0, 0};
  long n = 0;
  uint8_t rgb[3];
  for (uint32_t y = y0; y < y0 + h; y += sy)
    for (uint32_t x = x0; x < x0 + w; x += sx, ++n) {
      pixel(x, y, rgb);
      for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
    }
  for (int c = 0; c < 3; ++c) mean[c] = sum[c] / double(n);
}

// A tile decodes to its size, and its mean colour is the mean of the part
// of the source it shows (Scale source pixels a tile pixel).
inline bool CheckTile(const std::string& path, int width, int height, uint32_t x0, uint32_t y0,
                      uint32_t scale, uint32_t imageW, uint32_t imageH, PixelFunction pixel = Pixel) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!Decode(path, w, h, rgb)) return Fail("cannot decode " + path);
  if (w != width || h != height)
    return Fail(path + " is " + std::to_string(w) + " x " + std::to_string(h) + ", not " +
                std::to_string(width) + " x " + std::to_string(height));
  // A few pixels stand for no mean.
  if (scale > 1 && (w < 16 || h < 16)) return true;
  double mean[3] = {0, 0, 0}, expected[3];
  for (size_t i = 0; i < rgb.size(); ++i) mean[i % 3] += rgb[i];
  // A coarser tile at the image's edge shows a little less than its side
  // times the scale: each halving rounds down.
  SourceMean(x0, y0, std::min(uint32_t(w) * scale, imageW - x0), std::min(uint32_t(h) * scale, imageH - y0),
             expected, pixel);
  for (int c = 0; c < 3; ++c) {
    mean[c] /= double(w) * h;
    // Halving by the Nearest rule keeps one phase of the red and green
    // texture, whose mean is not the texture's; the noise has no phases.
    const double tolerance = scale == 1 ? 3 : c == 2 ? 8 : 24;
    if (std::fabs(mean[c] - expected[c]) > tolerance)
      return Fail(path + ": channel " + std::to_string(c) + " has the mean " + std::to_string(mean[c]) +
                  ", the source " + std::to_string(expected[c]));
  }
  return true;
}

// The tile sides of one axis, level by level from the full resolution: a
// coarser tile halves the two finer ones it joins, each side at least 1.
inline std::vector<std::vector<int>> TileSides(uint32_t size, int levels) {
  std::vector<std::vector<int>> sides(1);
  for (uint32_t at = 0; at < size; at += 256) sides[0].push_back(int(std::min<uint32_t>(256, size - at)));
  for (int l = 1; l < levels; ++l) {
    const std::vector<int>& finer = sides.back();
    std::vector<int> coarser;
    for (size_t i = 0; i < finer.size(); i += 2)
      coarser.push_back(std::max(1, (finer[i] + (i + 1 < finer.size() ? finer[i + 1] : 0)) / 2));
    sides.push_back(coarser);
  }
  return sides;
}

// The levels of a Deep Zoom pyramid under Root (folders 0 to the
// full-resolution level): each holds exactly its tiles, the first, middle
// and last tiles of the full resolution and the first tile of every level
// decode to their sizes and show their part of the source.
inline bool CheckDeepZoom(const std::string& root, const char* ext, uint32_t width, uint32_t height,
                          bool wholePyramid, PixelFunction pixel = Pixel) {
  const int top = int(std::ceil(std::log2(double(std::max(width, height)))));
  const auto xs = TileSides(width, top + 1), ys = TileSides(height, top + 1);
  const auto tile = [&](int level, size_t x, size_t y) {
    return root + std::to_string(level) + "/" + std::to_string(x) + "_" + std::to_string(y) + ext;
  };
  if (std::filesystem::exists(root + std::to_string(top + 1))) return Fail("a level too many");
  for (int k = 0; k <= top; ++k) {
    long matching = 0, all = 0;
    CountFiles(root + std::to_string(top - k), ext, matching, all);
    const long expected = long(xs[size_t(k)].size() * ys[size_t(k)].size());
    // Another tool's coarser levels follow its own rules: only its full
    // resolution is counted.
    if ((wholePyramid || k == 0) && (matching != expected || all != expected))
      return Fail("level " + std::to_string(top - k) + " holds " + std::to_string(all) + " files, " +
                  std::to_string(matching) + " tiles, not " + std::to_string(expected));
  }
  const size_t cols = xs[0].size(), rows = ys[0].size();
  for (const auto& [x, y] : {std::pair<size_t, size_t>{0, 0}, {cols / 2, rows / 2}, {cols - 1, rows - 1}})
    if (!CheckTile(tile(top, x, y), xs[0][x], ys[0][y], uint32_t(x) * 256, uint32_t(y) * 256, 1, width, height,
                   pixel))
      return false;
  if (wholePyramid)
    for (int k = 1; k <= top; ++k)
      if (!CheckTile(tile(top - k, 0, 0), xs[size_t(k)][0], ys[size_t(k)][0], 0, 0, 1u << k, width, height, pixel))
        return false;
  return true;
}

// tools/check_output.py on a folder of the engine's: every tile and folder
// of the layout there and nothing else, each tile of its size, the
// descriptors and the viewer's page.
inline bool CheckWithTool(const std::string& tool, const char* layout, uint32_t width, uint32_t height,
                          const std::string& out) {
  const std::string command = "python3 '" + tool + "' --layout " + layout + " --tile 256 --width " +
                              std::to_string(width) + " --height " + std::to_string(height) +
                              " --name bench.tif '" + out + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    return Fail("tools/check_output.py finds differences: " + command.substr(0, command.size() - 16));
  return true;
}

// The width and height in a JPEG file's frame header.
inline bool JpegFrameSize(const std::string& path, int& width, int& height) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t b[4];
  bool found = false;
  if (std::fread(b, 1, 2, f) == 2 && b[0] == 0xFF && b[1] == 0xD8) {
    while (std::fread(b, 1, 4, f) == 4 && b[0] == 0xFF) {
      const long length = (b[2] << 8) | b[3];
      if (b[1] >= 0xC0 && b[1] <= 0xC2) {
        uint8_t frame[5];
        if (std::fread(frame, 1, 5, f) == 5) {
          height = (frame[1] << 8) | frame[2];
          width = (frame[3] << 8) | frame[4];
          found = true;
        }
        break;
      }
      std::fseek(f, length - 2, SEEK_CUR);
    }
  }
  std::fclose(f);
  return found;
}

// A full-resolution tile decodes to its size, and its pixels are the
// source's at its place: the mean difference per sample at most MaxMean
// (JPEG's error), so a row or pixel out of place shows.
inline bool CheckTilePixels(const std::string& path, int width, int height, uint32_t x0, uint32_t y0,
                            PixelFunction pixel, double maxMean) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!Decode(path, w, h, rgb)) return Fail("cannot decode " + path);
  if (w != width || h != height)
    return Fail(path + " is " + std::to_string(w) + " x " + std::to_string(h) + ", not " + std::to_string(width) +
                " x " + std::to_string(height));
  double difference = 0;
  uint8_t source[3];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pixel(x0 + uint32_t(x), y0 + uint32_t(y), source);
      const uint8_t* decoded = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      for (int c = 0; c < 3; ++c) difference += std::abs(int(decoded[c]) - int(source[c]));
    }
  const double mean = difference / (double(w) * h * 3);
  if (mean > maxMean)
    return Fail(path + " differs from the source by " + std::to_string(mean) + " a sample on average");
  return true;
}

// ---- runs ----

// The build the benchmark was built in: the viewer archives lie beside the
// program, in its app folder.
inline std::string ArchiveFolder() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/").string();
}
inline std::string CheckerPath() { return std::string(TESSELOR_SOURCE_DIR) + "/tools/check_output.py"; }

inline const std::string DeepZoomRoot = "ClientBin/GeneratedImages/dzc_output_images/img_files/";

// One Split of tif into out in a child process; Status gets its closing
// status, or its first message (the child writes it to a file the parent
// reads).
inline Result RunSplitInChild(app::TTileLayout layout, int filter, const std::string& tif, const std::string& out,
                              std::string& status) {
  std::filesystem::create_directories(out);
  const std::string statusFile = out + "../status.txt";
  const Result r = InChild([&] {
    const std::string closing = RunSplit(layout, filter, tif, out, ArchiveFolder());
    FILE* f = std::fopen(statusFile.c_str(), "w");
    if (!f) return false;
    std::fputs(closing.c_str(), f);
    return std::fclose(f) == 0;
  });
  status.clear();
  if (FILE* f = std::fopen(statusFile.c_str(), "r")) {
    char text[512] = {};
    status = std::fgets(text, sizeof text, f) ? text : "";
    std::fclose(f);
  }
  std::filesystem::remove(statusFile);
  return r;
}

// What a whole Deep Zoom Split wrote: its closing status and tile count,
// every level's tiles (CheckDeepZoom) and tools/check_output.py over the
// folder.
inline bool CheckDeepZoomSplit(const std::string& out, const std::string& status, uint32_t width, uint32_t height,
                               PixelFunction pixel = Pixel) {
  const int top = int(std::ceil(std::log2(double(std::max(width, height)))));
  const auto xs = TileSides(width, top + 1), ys = TileSides(height, top + 1);
  long tiles = 0;
  for (int k = 0; k <= top; ++k) tiles += long(xs[size_t(k)].size() * ys[size_t(k)].size());
  if (status.rfind("Tiling completed. ", 0) != 0) return Fail("the run ended with \"" + status + "\"");
  // The count is written with a thousands separator, "3.993".
  std::string grouped = std::to_string(tiles);
  for (int at = int(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(size_t(at), ".");
  if (status.find(" " + grouped + " tiles created") == std::string::npos)
    return Fail("\"" + status + "\" does not count " + grouped + " tiles");
  return CheckDeepZoom(out + DeepZoomRoot, ".jpg", width, height, true, pixel) &&
         CheckWithTool(CheckerPath(), "deepzoom", width, height, out);
}

// ---- the floor: the codec work no Split of the layout can do without ----

// Processor time of this thread, in seconds.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TJpegTrap {
  jpeg_error_mgr Manager;  // first member: reached through err
  std::jmp_buf Jump;
};

extern "C" inline void JpegTrapExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegTrap*>(info->err)->Jump, 1);
}

// libjpeg's decode of Data to R, G, B rows with its default settings, as
// the Split reads a tile: the time it took, or a negative figure when the
// data is no JPEG. No C++ object lives across the library's calls.
inline double TimedDecode(const std::vector<uint8_t>& data, std::vector<uint8_t>& rgb, int& width, int& height) {
  jpeg_decompress_struct d{};
  TJpegTrap trap;
  d.err = jpeg_std_error(&trap.Manager);
  trap.Manager.error_exit = JpegTrapExit;
  if (setjmp(trap.Jump)) {
    jpeg_destroy_decompress(&d);
    return -1;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  rgb.resize(size_t(d.image_width) * d.image_height * 3);
  const double start = ThreadCpuSeconds();
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = rgb.data() + size_t(d.output_scanline) * d.output_width * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  const double seconds = ThreadCpuSeconds() - start;
  width = int(d.output_width);
  height = int(d.output_height);
  jpeg_destroy_decompress(&d);
  return seconds;
}

// libjpeg's encode of R, G, B rows into memory with its defaults at
// Quality, as the Split writes a tile: the time it took.
inline double TimedEncode(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct c{};
  TJpegTrap trap;
  c.err = jpeg_std_error(&trap.Manager);
  trap.Manager.error_exit = JpegTrapExit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(trap.Jump)) {
    jpeg_destroy_compress(&c);
    std::free(out);
    return -1;
  }
  const double start = ThreadCpuSeconds();
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(c.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  const double seconds = ThreadCpuSeconds() - start;
  std::free(out);
  return seconds;
}

// The floor of a Deep Zoom pyramid under Root (level folders 0 to Top,
// Top the full resolution): the processor time of libjpeg encoding every
// tile at Quality, plus decoding every tile a coarser level is built from
// (all but level 0's), on one thread of a child process, the tiles being
// those the Split wrote. Negative when a tile cannot be read.
inline TFloor MeasureDeepZoomFloor(const std::string& root, int top, int quality) {
  const std::string figure = root + "../floor.txt";
  const Result r = InChild([&] {
    double encoding = 0, decoding = 0;
    std::vector<uint8_t> data, rgb;
    for (int level = 0; level <= top; ++level) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(root + std::to_string(level), ec)) {
        FILE* f = std::fopen(entry.path().c_str(), "rb");
        if (!f) return false;
        data.resize(size_t(entry.file_size()));
        const bool read = std::fread(data.data(), 1, data.size(), f) == data.size();
        std::fclose(f);
        int w = 0, h = 0;
        const double decode = read ? TimedDecode(data, rgb, w, h) : -1;
        const double encode = decode >= 0 ? TimedEncode(rgb, w, h, quality) : -1;
        if (encode < 0) return false;
        encoding += encode;
        if (level > 0) decoding += decode;
      }
      if (ec) return false;
    }
    FILE* f = std::fopen(figure.c_str(), "w");
    return f && std::fprintf(f, "%.6f %.6f\n", encoding, decoding) > 0 && std::fclose(f) == 0;
  });
  TFloor floor;
  if (FILE* f = r.Ok ? std::fopen(figure.c_str(), "r") : nullptr) {
    if (std::fscanf(f, "%lf %lf", &floor.Encode, &floor.Decode) != 2) floor = TFloor();
    std::fclose(f);
  }
  std::filesystem::remove(figure);
  return floor;
}

// `vips dzsave` of tif into out + "vips_files/" in a child process: tile
// 256, no overlap, JPEG quality 100 subsampled as libjpeg's default (which
// the engine's tiles use); all cores, its default. Check (given that
// folder) says whether the output is right; out is removed after.
template <class F>
Result RunVipsDzsave(const std::string& tif, const std::string& out, F check, bool& checked) {
  std::filesystem::create_directories(out);
  const std::string base = out + "vips";
  const Result r = InChild([&] {
    execlp("vips", "vips", "dzsave", tif.c_str(), base.c_str(), "--tile-size", "256", "--overlap", "0", "--suffix",
           ".jpg[Q=100,subsample-mode=on]", static_cast<char*>(nullptr));
    std::fprintf(stderr, "vips is missing: install the Debian package libvips-tools\n");
    return false;
  });
  checked = r.Ok && check(base + "_files/");
  std::filesystem::remove_all(out);
  return r;
}

// The command line of the Split benchmarks: [scratch folder (default /tmp)]
// [rounds (default 3)] [WxH ...] (default: Sizes). Runs Bench (scratch,
// size, rounds) for each size in the scratch folder's Name/, which is
// emptied first and removed after; 0 when every run was checked.
template <class F>
int RunSizes(int argc, char** argv, const std::string& name, std::vector<Size> sizes, F bench) {
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/" + name + "/";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (argc > 3) sizes.clear();
  for (int i = 3; i < argc; ++i) {
    Size s{};
    if (std::sscanf(argv[i], "%ux%u", &s.W, &s.H) != 2 || s.W == 0 || s.H == 0) {
      std::fprintf(stderr, "not a size: %s (WxH)\n", argv[i]);
      return 2;
    }
    sizes.push_back(s);
  }
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  bool ok = true;
  for (const Size& s : sizes) ok = bench(scratch, s, rounds) && ok;
  std::filesystem::remove_all(scratch);
  std::printf("%s\n", ok ? "all runs checked" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace bench
