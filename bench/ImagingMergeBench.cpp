// One merge of the pyramid, the call the tiler repeats for every tile of a
// coarser level: four 256 x 256 JPEG tiles decoded, joined into a 512 x 512
// mosaic, halved with one of the four filters and encoded; and each of the
// steps alone, to show where the time goes.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingUnits.h"
#include "platform/rtl/RtlUnits.h"

using namespace imaging;

namespace {

constexpr Integer TileSide = 256;

// The library started once; four tiles of a smooth picture with some
// texture, saved at quality 90 as the level-0 tiles are.
struct TTiles {
  rtl::TUnitRunner Runner;
  std::string Dir;
  std::string Names[4];

  static std::vector<rtl::TUnitEntry> Units() {
    std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
    for (const rtl::TUnitEntry& u : ImagingUnits()) units.push_back(u);
    return units;
  }

  TTiles() : Runner(Units()) {
    Runner.Initialize();
    char templ[] = "/tmp/tesselor-bench-XXXXXX";
    Dir = mkdtemp(templ);
    SetImagingOption(ImagingJpegQuality, 90);
    for (int t = 0; t < 4; ++t) {
      TImageData tile{};
      CreateImage(TileSide, TileSide, ifR8G8B8, tile);
      Byte* p = static_cast<Byte*>(tile.Bits);
      for (Integer y = 0; y < TileSide; ++y)
        for (Integer x = 0; x < TileSide; ++x, p += 3) {
          const double gx = x + (t % 2) * TileSide, gy = y + (t / 2) * TileSide;
          const double wave = std::sin(gx * 0.031) * std::cos(gy * 0.017);
          const int noise = int((gx * 7 + gy * 13)) % 23;
          p[0] = Byte(128 + 90 * wave + noise);
          p[1] = Byte(100 + 60 * std::sin((gx + gy) * 0.011) + noise);
          p[2] = Byte(80 + 70 * std::cos(gx * 0.007 - gy * 0.021));
        }
      Names[t] = Dir + "/t" + std::to_string(t) + ".jpg";
      WriteImageFile(Names[t], tile);
      ReleaseImage(tile);
    }
  }
  ~TTiles() {
    for (const std::string& n : Names) unlink(n.c_str());
    unlink((Dir + "/out.jpg").c_str());
    rmdir(Dir.c_str());
    Runner.Finalize();
  }
};

TTiles& Tiles() {
  static TTiles tiles;
  return tiles;
}

void ReadFour(TImageData (&tiles)[4]) {
  for (int i = 0; i < 4; ++i) ReadImageFile(Tiles().Names[i], tiles[i]);
}

void MakeMosaic(TImageData (&tiles)[4], TImageData& mosaic) {
  CreateImage(2 * TileSide, 2 * TileSide, ifR8G8B8, mosaic);
  for (int i = 0; i < 4; ++i)
    CopyImageRect(tiles[i], 0, 0, TileSide, TileSide, mosaic, (i % 2) * TileSide,
                  (i / 2) * TileSide);
}

// CPU time of the calling thread, in microseconds.
double ThreadMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The whole merge, as the tiler runs it. The counters give each step's
// share of the merge's CPU time, measured inside the same iterations, so
// the shares hold even on a busy machine.
void Merge(benchmark::State& state) {
  const TStretchFilter filter = TStretchFilter(state.range(0));
  const std::string out = Tiles().Dir + "/out.jpg";
  double decode = 0, join = 0, halve = 0, encode = 0;
  for (auto _ : state) {
    TImageData tiles[4] = {}, mosaic{};
    const double t0 = ThreadMicroseconds();
    ReadFour(tiles);
    const double t1 = ThreadMicroseconds();
    MakeMosaic(tiles, mosaic);
    const double t2 = ThreadMicroseconds();
    ScaleImage(mosaic, TileSide, TileSide, filter);
    const double t3 = ThreadMicroseconds();
    WriteImageFile(out, mosaic);
    const double t4 = ThreadMicroseconds();
    for (TImageData& t : tiles) ReleaseImage(t);
    ReleaseImage(mosaic);
    decode += t1 - t0;
    join += t2 - t1;
    halve += t3 - t2;
    encode += t4 - t3;
  }
  const double total = decode + join + halve + encode;
  state.counters["decode%"] = 100 * decode / total;
  state.counters["join%"] = 100 * join / total;
  state.counters["halve%"] = 100 * halve / total;
  state.counters["encode%"] = 100 * encode / total;
}
BENCHMARK(Merge)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void DecodeFourTiles(benchmark::State& state) {
  for (auto _ : state) {
    TImageData tiles[4] = {};
    ReadFour(tiles);
    for (TImageData& t : tiles) ReleaseImage(t);
  }
}
BENCHMARK(DecodeFourTiles)->Unit(benchmark::kMicrosecond);

void JoinMosaic(benchmark::State& state) {
  TImageData tiles[4] = {};
  ReadFour(tiles);
  for (auto _ : state) {
    TImageData mosaic{};
    MakeMosaic(tiles, mosaic);
    ReleaseImage(mosaic);
  }
  for (TImageData& t : tiles) ReleaseImage(t);
}
BENCHMARK(JoinMosaic)->Unit(benchmark::kMicrosecond);

void Halve(benchmark::State& state) {
  const TStretchFilter filter = TStretchFilter(state.range(0));
  TImageData tiles[4] = {}, mosaic{};
  ReadFour(tiles);
  MakeMosaic(tiles, mosaic);
  for (auto _ : state) {
    TImageData work{};
    CloneImage(mosaic, work);
    ScaleImage(work, TileSide, TileSide, filter);
    ReleaseImage(work);
  }
  for (TImageData& t : tiles) ReleaseImage(t);
  ReleaseImage(mosaic);
}
BENCHMARK(Halve)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The clone Halve makes before each halving, to subtract from it.
void CloneMosaic(benchmark::State& state) {
  TImageData tiles[4] = {}, mosaic{};
  ReadFour(tiles);
  MakeMosaic(tiles, mosaic);
  for (auto _ : state) {
    TImageData work{};
    CloneImage(mosaic, work);
    ReleaseImage(work);
  }
  for (TImageData& t : tiles) ReleaseImage(t);
  ReleaseImage(mosaic);
}
BENCHMARK(CloneMosaic)->Unit(benchmark::kMicrosecond);

void EncodeTile(benchmark::State& state) {
  TImageData tile{};
  ReadImageFile(Tiles().Names[0], tile);
  const std::string out = Tiles().Dir + "/out.jpg";
  for (auto _ : state) WriteImageFile(out, tile);
  ReleaseImage(tile);
}
BENCHMARK(EncodeTile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
