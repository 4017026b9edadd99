// The whole Split of a viewer layout (Deep Zoom, JPG quality 100, tile 256)
// on a generated 16000 x 12000 RGB TIFF with each filter, side by side with
// `vips dzsave` (Debian's libvips-tools) making the same pyramid at the same
// tile size, overlap 0 and quality. Each run is a child process, so its CPU
// time and peak memory are its own.
//
//   PyramidBench [scratch folder (default /tmp)] [width] [height] [rounds]
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"

namespace {

using bench::InChild;
using bench::Result;

// The viewer archives lie beside the program, in the build's app folder.
std::string ArchiveFolder() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/")
      .string();
}

// Each run's output is deleted right after it, so its dirty pages are not
// written back while the next run is timed.
Result RunEngine(const std::string& tif, const std::string& out, int filter) {
  std::filesystem::create_directories(out);
  const Result r = InChild([&] {
    bench::QuietHost host;
    host.LayoutValue = app::tlDeepZoom;
    host.Filter = filter;
    host.Input = tif;
    host.Output = out;
    app::TTilingEngine engine(host);
    engine.SetArchiveFolder(ArchiveFolder());
    if (!engine.IdentifyInput(tif, 0, 0)) return false;
    engine.Split();
    std::printf("  filter %d: %s\n", filter, host.Status.c_str());
    std::fflush(stdout);
    return host.Messages.empty() && host.Status.rfind("Tiling completed", 0) == 0;
  });
  std::filesystem::remove_all(out);
  return r;
}

Result RunVips(const std::string& tif, const std::string& out) {
  std::filesystem::create_directories(out);
  const std::string base = out + "vips";
  const Result r = InChild([&] {
    execlp("vips", "vips", "dzsave", tif.c_str(), base.c_str(), "--tile-size", "256", "--overlap",
           "0", "--suffix", ".jpg[Q=100]", static_cast<char*>(nullptr));
    std::fprintf(stderr, "vips is missing: install the Debian package libvips-tools\n");
    return false;
  });
  std::filesystem::remove_all(out);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/pyramid-bench/";
  const uint32_t width = argc > 2 ? uint32_t(std::atoi(argv[2])) : 16000;
  const uint32_t height = argc > 3 ? uint32_t(std::atoi(argv[3])) : 12000;
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 2;
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string tif = scratch + "bench.tif";
  std::printf("Generating %u x %u RGB TIFF in %s\n", width, height, scratch.c_str());
  bench::MakeInputs(tif, "", width, height);
  std::fflush(stdout);  // not again from each child
  const double mp = double(width) * height / 1e6;

  // Interleaved rounds, the best of each kept.
  const char* names[] = {"Nearest", "Bilinear", "Bicubic", "Lanczos"};
  Result vips{1e9, 1e9, 0, true}, engine[4] = {vips, vips, vips, vips};
  for (int round = 0; round < rounds; ++round) {
    bench::KeepBest(vips, RunVips(tif, scratch + "vips/"));
    for (int filter = 0; filter < 4; ++filter)
      bench::KeepBest(engine[filter], RunEngine(tif, scratch + "engine/", filter));
  }
  bench::Report("vips dzsave, tile 256, overlap 0, Q=100", vips, mp);
  bool ok = vips.Ok;
  for (int filter = 0; filter < 4; ++filter) {
    const std::string what = std::string("engine, Deep Zoom, JPG q100, ") + names[filter];
    bench::Report(what.c_str(), engine[filter], mp);
    std::printf("  / vips: %.2fx wall, %.2fx cpu\n", engine[filter].Seconds / vips.Seconds,
                engine[filter].CpuSeconds / vips.CpuSeconds);
    ok = ok && engine[filter].Ok;
  }
  std::filesystem::remove_all(scratch);
  return ok ? 0 : 1;
}
