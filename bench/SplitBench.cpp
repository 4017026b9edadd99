// The Split timed and checked, side by side with other tools on the same
// generated RGB TIFF (blue channel noise): for each size, `vips dzsave`
// (Debian's libvips-tools, all cores) and the engine's whole Deep Zoom Split
// (JPG quality 100, tile 256) with each filter; where one JPEG frame can
// hold the image (and up to 400 megapixels) single-threaded `cjpeg -quality
// 100 -baseline` of the same pixels; and the engine's layout None (level 0
// alone).
// Each run is a child process, so its CPU time and peak memory are its
// own, and each run's output is checked before its figure counts: a run
// whose output is wrong prints FAILED and no ratio.
// Rounds are interleaved; the report gives the medians.
//
//   SplitBench [scratch folder (default /tmp)] [rounds (default 3)] [WxH ...]
//   (sizes default to 16000x12000 60000x20000 200000x2000)
//   SplitBench --once WxH none|deepzoom|floor [filter 0-3] [scratch folder] [keep]
//   (one unchecked Split in this process, for a profiler; the input is
//   generated once and kept in the scratch folder, and so is the output
//   with "keep"; "floor" measures the floor of a kept Deep Zoom output)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"

namespace {

using bench::Fail;
using bench::InChild;
using bench::Result;
using bench::Series;
using bench::Size;

bool CheckEngineNone(const std::string& out, const std::string& status, Size s) {
  if (status.rfind("Tiling completed (X = ", 0) != 0) return Fail("the run ended with \"" + status + "\"");
  const auto xs = bench::TileSides(s.W, 1), ys = bench::TileSides(s.H, 1);
  long matching = 0, all = 0;
  bench::CountFiles(out + "img", ".jpg", matching, all);
  const long expected = long(xs[0].size() * ys[0].size());
  if (matching != expected || all != expected)
    return Fail("img holds " + std::to_string(all) + " files, " + std::to_string(matching) + " tiles, not " +
                std::to_string(expected));
  const size_t cols = xs[0].size(), rows = ys[0].size();
  const auto tile = [&](size_t x, size_t y) {
    char name[64];
    std::snprintf(name, sizeof name, "img/bench_00000_%05zu_%05zu.jpg", x, y);
    return out + name;
  };
  for (const auto& [x, y] : {std::pair<size_t, size_t>{0, 0}, {cols / 2, rows / 2}, {cols - 1, rows - 1}})
    if (!bench::CheckTile(tile(x, y), xs[0][x], ys[0][y], uint32_t(x) * 256, uint32_t(y) * 256, 1, s.W, s.H))
      return false;
  return bench::CheckWithTool(bench::CheckerPath(), "none", s.W, s.H, out);
}

Result RunEngine(app::TTileLayout layout, int filter, const std::string& tif, const std::string& out, Size s,
                 bool& checked, bench::TFloor* floor = nullptr) {
  std::string status;
  const Result r = bench::RunSplitInChild(layout, filter, tif, out, status);
  checked = r.Ok && (layout == app::tlDeepZoom ? bench::CheckDeepZoomSplit(out, status, s.W, s.H)
                                               : CheckEngineNone(out, status, s));
  // The floor of this very pyramid: its tiles encoded, and those the
  // coarser levels are built from decoded, by libjpeg alone.
  if (checked && floor)
    *floor = bench::MeasureDeepZoomFloor(out + bench::DeepZoomRoot,
                                         int(std::ceil(std::log2(double(std::max(s.W, s.H))))), 100);
  // Each run's output goes right after its check, so its dirty pages are
  // not written back while the next run is timed.
  std::filesystem::remove_all(out);
  return r;
}

Result RunVips(const std::string& tif, const std::string& out, Size s, bool& checked) {
  return bench::RunVipsDzsave(
      tif, out, [&](const std::string& files) { return bench::CheckDeepZoom(files, ".jpg", s.W, s.H, false); },
      checked);
}

Result RunCjpeg(const std::string& ppm, const std::string& jpg, Size s, bool& checked) {
  const Result r = InChild([&] {
    execlp("cjpeg", "cjpeg", "-quality", "100", "-baseline", "-outfile", jpg.c_str(), ppm.c_str(),
           static_cast<char*>(nullptr));
    return false;
  });
  int w = 0, h = 0;
  checked = r.Ok && (bench::JpegFrameSize(jpg, w, h) && uint32_t(w) == s.W && uint32_t(h) == s.H
                         ? true
                         : Fail("cjpeg's output is not a " + std::to_string(s.W) + " x " +
                                std::to_string(s.H) + " JPEG"));
  std::filesystem::remove(jpg);
  return r;
}

bool BenchSize(const std::string& scratch, Size s, int rounds) {
  const std::string tif = scratch + "bench.tif", ppm = scratch + "bench.ppm";
  // cjpeg needs the pixels as one PPM, and one JPEG frame holds at most
  // 65500 pixels a side; past 400 megapixels or that side the comparison
  // is left out.
  const bool withCjpeg = s.Megapixels() <= 400 && s.W <= 65500 && s.H <= 65500;
  std::printf("\n%u x %u (%.0f megapixels): generating the TIFF%s in %s\n", s.W, s.H, s.Megapixels(),
              withCjpeg ? " and the PPM" : "", scratch.c_str());
  bench::MakeInputs(tif, withCjpeg ? ppm : "", s.W, s.H);

  const char* names[] = {"Nearest", "Bilinear", "Bicubic", "Lanczos"};
  Series vips, engine[4], cjpeg, none;
  for (int round = 0; round < rounds; ++round) {
    bool checked = false;
    Result r = RunVips(tif, scratch + "vips/", s, checked);
    vips.Add(r, checked);
    for (int filter = 0; filter < 4; ++filter) {
      bench::TFloor floor;
      r = RunEngine(app::tlDeepZoom, filter, tif, scratch + "engine/", s, checked, &floor);
      engine[filter].Add(r, checked);
      engine[filter].AddFloor(r, floor);
    }
    if (withCjpeg) {
      r = RunCjpeg(ppm, scratch + "cjpeg.jpg", s, checked);
      cjpeg.Add(r, checked);
    }
    r = RunEngine(app::tlNone, 0, tif, scratch + "engine/", s, checked);
    none.Add(r, checked);
  }
  const double mp = s.Megapixels();
  std::printf("%u x %u, medians of %d:\n", s.W, s.H, rounds);
  bench::Report("vips dzsave, tile 256, overlap 0, Q=100", vips, mp);
  bool ok = vips.Ok;
  for (int filter = 0; filter < 4; ++filter) {
    bench::Report(std::string("engine, Deep Zoom, JPG q100, ") + names[filter], engine[filter], mp);
    bench::ReportRatio("vips", engine[filter], vips);
    bench::ReportFloor(engine[filter]);
    ok = ok && engine[filter].Ok;
  }
  if (withCjpeg) bench::Report("cjpeg -quality 100 -baseline", cjpeg, mp);
  bench::Report("engine, None, JPG q100", none, mp);
  if (withCjpeg) bench::ReportRatio("cjpeg", none, cjpeg);
  ok = ok && (!withCjpeg || cjpeg.Ok) && none.Ok;
  std::filesystem::remove(tif);
  std::filesystem::remove(ppm);
  return ok;
}

}  // namespace

// One Split of a kept input, in this process, timed but not checked.
int RunOnce(int argc, char** argv) {
  Size s{};
  if (argc < 4 || std::sscanf(argv[2], "%ux%u", &s.W, &s.H) != 2 || s.W == 0 || s.H == 0) {
    std::fprintf(stderr, "SplitBench --once WxH none|deepzoom|floor [filter] [scratch] [keep]\n");
    return 2;
  }
  const app::TTileLayout layout = std::string(argv[3]) == "deepzoom" ? app::tlDeepZoom : app::tlNone;
  const bool floorOnly = std::string(argv[3]) == "floor";
  const int filter = argc > 4 ? std::atoi(argv[4]) : 0;
  const std::string scratch = (argc > 5 ? std::string(argv[5]) : std::string("/tmp")) + "/split-once/";
  const std::string tif = scratch + std::to_string(s.W) + "x" + std::to_string(s.H) + ".tif";
  const std::string out = scratch + "out/";
  const int top = int(std::ceil(std::log2(double(std::max(s.W, s.H)))));
  if (floorOnly) {
    const bench::TFloor floor = bench::MeasureDeepZoomFloor(out + bench::DeepZoomRoot, top, 100);
    std::printf("floor: %.2f s (encoding %.2f s, decoding %.2f s)\n", floor.Seconds(), floor.Encode, floor.Decode);
    return 0;
  }
  std::filesystem::create_directories(scratch);
  if (!std::filesystem::exists(tif)) bench::MakeInputs(tif, "", s.W, s.H);
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const auto start = std::chrono::steady_clock::now();
  const std::string status = bench::RunSplit(layout, filter, tif, out, bench::ArchiveFolder());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f s: %s\n", seconds, status.c_str());
  if (!(argc > 6 && std::string(argv[6]) == "keep")) std::filesystem::remove_all(out);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--once") return RunOnce(argc, argv);
  return bench::RunSizes(argc, argv, "split-bench", {{16000, 12000}, {60000, 20000}, {200000, 2000}}, BenchSize);
}
