// Level-0 throughput of the tiling engine on a generated 16000 x 12000 RGB
// TIFF (layout None, tile 256): JPEG tiles at quality 100 and raw tiles,
// side by side with cjpeg encoding the same pixels as one image. Each run is
// a child process, so its peak memory is its own.
//
//   TilingBench [scratch folder (default /tmp)] [width] [height]
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"

namespace {

using bench::InChild;
using bench::Report;
using bench::Result;

// Each run's output is deleted right after it, so its dirty pages are not
// written back while the next run is timed.
Result RunEngine(const std::string& tif, const std::string& out, bool raw) {
  std::filesystem::create_directories(out);
  const Result r = InChild([&] {
    bench::QuietHost host;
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

}  // namespace

int main(int argc, char** argv) {
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/tiling-bench/";
  const uint32_t width = argc > 2 ? uint32_t(std::atoi(argv[2])) : 16000;
  const uint32_t height = argc > 3 ? uint32_t(std::atoi(argv[3])) : 12000;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string tif = scratch + "bench.tif", ppm = scratch + "bench.ppm";
  std::printf("Generating %u x %u RGB TIFF and PPM in %s\n", width, height, scratch.c_str());
  bench::MakeInputs(tif, ppm, width, height);
  const double mp = double(width) * height / 1e6;

  // Interleaved rounds, best of three for each.
  Result cjpeg{1e9, 1e9, 0, true}, jpg = cjpeg, raw = cjpeg;
  const auto keepBest = bench::KeepBest;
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
