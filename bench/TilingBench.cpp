// Level-0 throughput of the tiling engine on a generated 16000 x 12000 RGB
// TIFF (layout None, tile 256): JPEG tiles at quality 100 and raw tiles,
// side by side with cjpeg encoding the same pixels as one image. Each run is
// a child process, so its peak memory is its own.
//
//   TilingBench [scratch folder (default /tmp)] [width] [height]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TilingEngine.h"

namespace {

// A picture with smooth areas and texture, so the encoder does real work.
void FillLine(std::vector<uint8_t>& line, uint32_t width, uint32_t y) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t t = (x * 7 + y * 13) ^ (x / 37 + y / 29);
    line[3 * x] = uint8_t(x / 64 + (t & 15));
    line[3 * x + 1] = uint8_t(y / 48 + ((t >> 2) & 31));
    line[3 * x + 2] = uint8_t((x + y) / 112 + ((x * y) >> 9 & 7));
  }
}

void MakeInputs(const std::string& tif, const std::string& ppm, uint32_t width, uint32_t height) {
  TIFF* out = TIFFOpen(tif.c_str(), "w8");
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 16);
  FILE* p = std::fopen(ppm.c_str(), "wb");
  std::fprintf(p, "P6\n%u %u\n255\n", width, height);
  std::vector<uint8_t> line(size_t(width) * 3);
  for (uint32_t y = 0; y < height; ++y) {
    FillLine(line, width, y);
    TIFFWriteScanline(out, line.data(), y, 0);
    std::fwrite(line.data(), 1, line.size(), p);
  }
  TIFFClose(out);
  std::fclose(p);
}

class QuietHost : public app::ITilingHost {
 public:
  bool Raw = false;
  std::string Input, Output, Status;
  std::vector<std::string> Messages;
  void ShowMessage(const std::string& Text) override { Messages.push_back(Text); }
  bool QueryRawSize(int, int, int64_t, app::TRawSize&) override { return false; }
  app::TTileLayout Layout() override { return app::tlNone; }
  bool RawFormatSelected() override { return Raw; }
  bool JpgFormatSelected() override { return !Raw; }
  bool PngFormatSelected() override { return false; }
  std::string TileSizeText() override { return "256"; }
  void SetTileSizeValue(int) override {}
  int QualityValue() override { return 100; }
  int FilterIndex() override { return 0; }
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
  double CpuSeconds;  // user + system time of the child
  long PeakKb;
  bool Ok;
};

// Runs work in a child process; its wall time and peak resident memory.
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

// Each run's output is deleted right after it, so its dirty pages are not
// written back while the next run is timed.
Result RunEngine(const std::string& tif, const std::string& out, bool raw) {
  std::filesystem::create_directories(out);
  const Result r = InChild([&] {
    QuietHost host;
    host.Raw = raw;
    host.Input = tif;
    host.Output = out;
    app::TTilingEngine engine(host);
    if (!engine.IdentifyInput(tif, 0, 0)) return false;
    engine.Split();
    return host.Messages.empty();
  });
  std::filesystem::remove_all(out);
  return r;
}

Result RunCjpeg(const std::string& ppm, const std::string& jpg) {
  const Result r = InChild([&] {
    execlp("cjpeg", "cjpeg", "-quality", "100", "-baseline", "-outfile", jpg.c_str(), ppm.c_str(),
           static_cast<char*>(nullptr));
    return false;
  });
  std::filesystem::remove(jpg);
  return r;
}

void Report(const char* what, const Result& r, double megapixels) {
  std::printf("%-34s %7.2f s wall %7.2f s cpu %7.1f MP/s %7.1f MB peak%s\n", what, r.Seconds,
              r.CpuSeconds, megapixels / r.Seconds, double(r.PeakKb) / 1024.0,
              r.Ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/tiling-bench/";
  const uint32_t width = argc > 2 ? uint32_t(std::atoi(argv[2])) : 16000;
  const uint32_t height = argc > 3 ? uint32_t(std::atoi(argv[3])) : 12000;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string tif = scratch + "bench.tif", ppm = scratch + "bench.ppm";
  std::printf("Generating %u x %u RGB TIFF and PPM in %s\n", width, height, scratch.c_str());
  MakeInputs(tif, ppm, width, height);
  const double mp = double(width) * height / 1e6;

  // Interleaved rounds, best of three for each: on a shared machine the
  // fastest run is the one least disturbed by others.
  Result cjpeg{1e9, 1e9, 0, true}, jpg = cjpeg, raw = cjpeg;
  // Keeps the fastest run's times, and the highest peak and any failure.
  const auto keepBest = [](Result& best, const Result& r) {
    const long peak = std::max(best.PeakKb, r.PeakKb);
    const bool ok = best.Ok && r.Ok;
    if (r.Seconds < best.Seconds) best = r;
    best.PeakKb = peak;
    best.Ok = ok;
  };
  for (int round = 0; round < 3; ++round) {
    keepBest(cjpeg, RunCjpeg(ppm, scratch + "cjpeg.jpg"));
    keepBest(jpg, RunEngine(tif, scratch + "jpg/", false));
    keepBest(raw, RunEngine(tif, scratch + "raw/", true));
  }
  Report("cjpeg -quality 100 -baseline", cjpeg, mp);
  Report("engine, None, JPG q100, tile 256", jpg, mp);
  Report("engine, None, RAW, tile 256", raw, mp);
  std::printf("JPG run / cjpeg: %.2fx wall, %.2fx cpu\n", jpg.Seconds / cjpeg.Seconds,
              jpg.CpuSeconds / cjpeg.CpuSeconds);
  std::filesystem::remove_all(scratch);
  return jpg.Ok && raw.Ok && cjpeg.Ok ? 0 : 1;
}
