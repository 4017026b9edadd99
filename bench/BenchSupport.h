// What the tiling benchmarks share: the generated input, a window stand-in
// that only keeps the last status and any message, and runs in child
// processes measured for wall time, CPU time and peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/TilingEngine.h"

namespace bench {

// A picture with smooth areas and texture, so the encoder does real work.
inline void FillLine(std::vector<uint8_t>& line, uint32_t width, uint32_t y) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t t = (x * 7 + y * 13) ^ (x / 37 + y / 29);
    line[3 * x] = uint8_t(x / 64 + (t & 15));
    line[3 * x + 1] = uint8_t(y / 48 + ((t >> 2) & 31));
    line[3 * x + 2] = uint8_t((x + y) / 112 + ((x * y) >> 9 & 7));
  }
}

// An uncompressed RGB TIFF of the picture (16 rows a strip), and a PPM of
// the same pixels unless ppm is empty.
inline void MakeInputs(const std::string& tif, const std::string& ppm, uint32_t width,
                       uint32_t height) {
  TIFF* out = TIFFOpen(tif.c_str(), "w8");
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
    FillLine(line, width, y);
    TIFFWriteScanline(out, line.data(), y, 0);
    if (p) std::fwrite(line.data(), 1, line.size(), p);
  }
  TIFFClose(out);
  if (p) std::fclose(p);
}

class QuietHost : public app::ITilingHost {
 public:
  app::TTileLayout LayoutValue = app::tlNone;
  bool Raw = false;
  int Filter = 0;
  std::string Input, Output, Status;
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool QueryRawSize(int, int, int64_t, app::TRawSize&) override { return false; }
  app::TTileLayout Layout() override { return LayoutValue; }
  bool RawFormatSelected() override { return Raw; }
  bool JpgFormatSelected() override { return !Raw; }
  bool PngFormatSelected() override { return false; }
  std::string TileSizeText() override { return "256"; }
  void SetTileSizeValue(int) override {}
  int QualityValue() override { return 100; }
  int FilterIndex() override { return Filter; }
  std::string InputPath() override { return Input; }
  std::string InputName() override { return "bench.tif"; }
  std::string OutputFolder() override { return Output; }
  std::string StatusText() override { return Status; }
  void SetStatusText(const std::string& Text) override { Status = Text; }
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
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {seconds, cpu, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Keeps the fastest run's times, the highest peak and any failure: on a
// shared machine the fastest run is the one least disturbed by others.
inline void KeepBest(Result& best, const Result& r) {
  const long peak = std::max(best.PeakKb, r.PeakKb);
  const bool ok = best.Ok && r.Ok;
  if (r.Seconds < best.Seconds) best = r;
  best.PeakKb = peak;
  best.Ok = ok;
}

inline void Report(const char* what, const Result& r, double megapixels) {
  std::printf("%-40s %7.2f s wall %7.2f s cpu %7.1f MP/s %7.1f MB peak%s\n", what, r.Seconds,
              r.CpuSeconds, megapixels / r.Seconds, double(r.PeakKb) / 1024.0,
              r.Ok ? "" : "  FAILED");
}

}  // namespace bench
