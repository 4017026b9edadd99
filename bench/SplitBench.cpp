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
//   SplitBench --once WxH none|deepzoom [filter 0-3] [scratch folder] [keep]
//   (one unchecked Split in this process, for a profiler; the input is
//   generated once and kept in the scratch folder, and so is the output
//   with "keep")
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"

namespace {

using bench::Fail;
using bench::InChild;
using bench::Result;
using bench::Series;

const std::filesystem::path Build =
    std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
// The viewer archives lie beside the program, in the build's app folder;
// the checker in the source tree's tools folder.
const std::string Archives = (Build / "app/").string();
const std::string Checker = std::string(TESSELOR_SOURCE_DIR) + "/tools/check_output.py";

struct Size {
  uint32_t W, H;
  double Megapixels() const { return double(W) * H / 1e6; }
};

const std::string DeepZoomRoot = "ClientBin/GeneratedImages/dzc_output_images/img_files/";

bool CheckEngineDeepZoom(const std::string& out, const std::string& status, Size s) {
  const int top = int(std::ceil(std::log2(double(std::max(s.W, s.H)))));
  const auto xs = bench::TileSides(s.W, top + 1), ys = bench::TileSides(s.H, top + 1);
  long tiles = 0;
  for (int k = 0; k <= top; ++k) tiles += long(xs[size_t(k)].size() * ys[size_t(k)].size());
  if (status.rfind("Tiling completed. ", 0) != 0) return Fail("the run ended with \"" + status + "\"");
  // The count is written with a thousands separator, "3.993".
  std::string grouped = std::to_string(tiles);
  for (int at = int(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(size_t(at), ".");
  if (status.find(" " + grouped + " tiles created") == std::string::npos)
    return Fail("\"" + status + "\" does not count " + grouped + " tiles");
  return bench::CheckDeepZoom(out + DeepZoomRoot, ".jpg", s.W, s.H, true) &&
         bench::CheckWithTool(Checker, "deepzoom", s.W, s.H, out);
}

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
  return bench::CheckWithTool(Checker, "none", s.W, s.H, out);
}

// The child writes its closing status to a file the parent reads.
Result RunEngine(app::TTileLayout layout, int filter, const std::string& tif, const std::string& out,
                 Size s, bool& checked) {
  std::filesystem::create_directories(out);
  const std::string statusFile = out + "../status.txt";
  const Result r = InChild([&] {
    const std::string status = bench::RunSplit(layout, filter, tif, out, Archives);
    FILE* f = std::fopen(statusFile.c_str(), "w");
    if (!f) return false;
    std::fputs(status.c_str(), f);
    return std::fclose(f) == 0;
  });
  std::string status;
  if (FILE* f = std::fopen(statusFile.c_str(), "r")) {
    char text[512] = {};
    status = std::fgets(text, sizeof text, f) ? text : "";
    std::fclose(f);
  }
  checked = r.Ok && (layout == app::tlDeepZoom ? CheckEngineDeepZoom(out, status, s)
                                               : CheckEngineNone(out, status, s));
  // Each run's output goes right after its check, so its dirty pages are
  // not written back while the next run is timed.
  std::filesystem::remove_all(out);
  std::filesystem::remove(statusFile);
  return r;
}

Result RunVips(const std::string& tif, const std::string& out, Size s, bool& checked) {
  std::filesystem::create_directories(out);
  const std::string base = out + "vips";
  const Result r = InChild([&] {
    execlp("vips", "vips", "dzsave", tif.c_str(), base.c_str(), "--tile-size", "256", "--overlap", "0",
           "--suffix", ".jpg[Q=100,subsample-mode=on]", static_cast<char*>(nullptr));
    std::fprintf(stderr, "vips is missing: install the Debian package libvips-tools\n");
    return false;
  });
  checked = r.Ok && bench::CheckDeepZoom(base + "_files/", ".jpg", s.W, s.H, false);
  std::filesystem::remove_all(out);
  return r;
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
      r = RunEngine(app::tlDeepZoom, filter, tif, scratch + "engine/", s, checked);
      engine[filter].Add(r, checked);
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
    std::fprintf(stderr, "SplitBench --once WxH none|deepzoom [filter] [scratch]\n");
    return 2;
  }
  const app::TTileLayout layout = std::string(argv[3]) == "deepzoom" ? app::tlDeepZoom : app::tlNone;
  const int filter = argc > 4 ? std::atoi(argv[4]) : 0;
  const std::string scratch = (argc > 5 ? std::string(argv[5]) : std::string("/tmp")) + "/split-once/";
  const std::string tif = scratch + std::to_string(s.W) + "x" + std::to_string(s.H) + ".tif";
  const std::string out = scratch + "out/";
  std::filesystem::create_directories(scratch);
  if (!std::filesystem::exists(tif)) bench::MakeInputs(tif, "", s.W, s.H);
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const auto start = std::chrono::steady_clock::now();
  const std::string status = bench::RunSplit(layout, filter, tif, out, Archives);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.2f s: %s\n", seconds, status.c_str());
  if (!(argc > 6 && std::string(argv[6]) == "keep")) std::filesystem::remove_all(out);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--once") return RunOnce(argc, argv);
  const std::string scratch = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/split-bench/";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::vector<Size> sizes;
  for (int i = 3; i < argc; ++i) {
    Size s{};
    if (std::sscanf(argv[i], "%ux%u", &s.W, &s.H) != 2 || s.W == 0 || s.H == 0) {
      std::fprintf(stderr, "not a size: %s (WxH)\n", argv[i]);
      return 2;
    }
    sizes.push_back(s);
  }
  if (sizes.empty()) sizes = {{16000, 12000}, {60000, 20000}, {200000, 2000}};
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  bool ok = true;
  for (const Size& s : sizes) ok = BenchSize(scratch, s, rounds) && ok;
  std::filesystem::remove_all(scratch);
  std::printf("%s\n", ok ? "all runs checked" : "FAILED");
  return ok ? 0 : 1;
}
