// One merge of the pyramid, the call the tiler repeats for every tile of a
// coarser level: four 256 x 256 JPEG tiles decoded, joined into a 512 x 512
// mosaic, halved with one of the four filters and encoded; and each of the
// steps alone, to show where the time goes. Every timed run checks what it
// made (a failed read or write, or a tile of the wrong size, reports an
// error instead of a figure).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/AppUnits.h"
#include "imaging/Imaging.h"

using namespace imaging;

namespace {

constexpr Integer TileSide = 256;

// The units the program starts, started once; four tiles of a smooth picture with some
// texture, saved at quality 90 as the level-0 tiles are.
struct TTiles {
  rtl::TUnitRunner Runner;
  std::string Dir;
  std::string Names[4];

  bool Ready = true;

  TTiles() : Runner(app::ProgramUnits()) {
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
      Ready = WriteImageFile(Names[t], tile) && Ready;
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

// A tile as the level-0 tiles are: 256 x 256, three 8-bit channels.
bool IsTile(const TImageData& Image) {
  return Image.Width == TileSide && Image.Height == TileSide && Image.Format == ifR8G8B8;
}

bool ReadFour(TImageData (&tiles)[4]) {
  bool ok = Tiles().Ready;
  for (int i = 0; i < 4; ++i) ok = ReadImageFile(Tiles().Names[i], tiles[i]) && IsTile(tiles[i]) && ok;
  return ok;
}

// What a merge wrote reads back as a tile.
bool WroteTile(const std::string& FileName) {
  TImageData back{};
  const bool ok = ReadImageFile(FileName, back) && IsTile(back);
  ReleaseImage(back);
  return ok;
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
  bool ok = true;
  for (auto _ : state) {
    TImageData tiles[4] = {}, mosaic{};
    const double t0 = ThreadMicroseconds();
    ok = ReadFour(tiles) && ok;
    const double t1 = ThreadMicroseconds();
    MakeMosaic(tiles, mosaic);
    const double t2 = ThreadMicroseconds();
    ok = ScaleImage(mosaic, TileSide, TileSide, filter) && ok;
    const double t3 = ThreadMicroseconds();
    ok = WriteImageFile(out, mosaic) && ok;
    const double t4 = ThreadMicroseconds();
    for (TImageData& t : tiles) ReleaseImage(t);
    ReleaseImage(mosaic);
    decode += t1 - t0;
    join += t2 - t1;
    halve += t3 - t2;
    encode += t4 - t3;
  }
  if (!ok || !WroteTile(out)) {
    state.SkipWithError("a merge did not read its four tiles or write its own");
    return;
  }
  const double total = decode + join + halve + encode;
  state.counters["decode%"] = 100 * decode / total;
  state.counters["join%"] = 100 * join / total;
  state.counters["halve%"] = 100 * halve / total;
  state.counters["encode%"] = 100 * encode / total;
}
BENCHMARK(Merge)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void DecodeFourTiles(benchmark::State& state) {
  bool ok = true;
  for (auto _ : state) {
    TImageData tiles[4] = {};
    ok = ReadFour(tiles) && ok;
    for (TImageData& t : tiles) ReleaseImage(t);
  }
  if (!ok) state.SkipWithError("the tiles did not read");
}
BENCHMARK(DecodeFourTiles)->Unit(benchmark::kMicrosecond);

void JoinMosaic(benchmark::State& state) {
  TImageData tiles[4] = {};
  bool ok = ReadFour(tiles);
  for (auto _ : state) {
    TImageData mosaic{};
    MakeMosaic(tiles, mosaic);
    ok = ok && mosaic.Width == 2 * TileSide && mosaic.Height == 2 * TileSide;
    ReleaseImage(mosaic);
  }
  for (TImageData& t : tiles) ReleaseImage(t);
  if (!ok) state.SkipWithError("the mosaic was not made");
}
BENCHMARK(JoinMosaic)->Unit(benchmark::kMicrosecond);

void Halve(benchmark::State& state) {
  const TStretchFilter filter = TStretchFilter(state.range(0));
  TImageData tiles[4] = {}, mosaic{};
  bool ok = ReadFour(tiles);
  MakeMosaic(tiles, mosaic);
  for (auto _ : state) {
    TImageData work{};
    CloneImage(mosaic, work);
    ok = ScaleImage(work, TileSide, TileSide, filter) && IsTile(work) && ok;
    ReleaseImage(work);
  }
  for (TImageData& t : tiles) ReleaseImage(t);
  ReleaseImage(mosaic);
  if (!ok) state.SkipWithError("the mosaic was not halved to a tile");
}
BENCHMARK(Halve)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The clone Halve makes before each halving, to subtract from it.
void CloneMosaic(benchmark::State& state) {
  TImageData tiles[4] = {}, mosaic{};
  bool ok = ReadFour(tiles);
  MakeMosaic(tiles, mosaic);
  for (auto _ : state) {
    TImageData work{};
    ok = CloneImage(mosaic, work) && work.Width == mosaic.Width && ok;
    ReleaseImage(work);
  }
  if (!ok) state.SkipWithError("the mosaic was not cloned");
  for (TImageData& t : tiles) ReleaseImage(t);
  ReleaseImage(mosaic);
}
BENCHMARK(CloneMosaic)->Unit(benchmark::kMicrosecond);

void EncodeTile(benchmark::State& state) {
  TImageData tile{};
  bool ok = Tiles().Ready && ReadImageFile(Tiles().Names[0], tile) && IsTile(tile);
  const std::string out = Tiles().Dir + "/out.jpg";
  for (auto _ : state) ok = WriteImageFile(out, tile) && ok;
  ReleaseImage(tile);
  if (!ok || !WroteTile(out)) state.SkipWithError("the tile was not written");
}
BENCHMARK(EncodeTile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
