// A six-pixel row enlarged to a wide one with the R8G8B8 resampler, its
// tables made afresh for every call: nearly every group of four output
// columns has weights of its own, which the resampler finds among those met
// before. The time must grow with the
// width (Google Benchmark's fitted complexity, printed as "BigO"), not with
// its square. Every timed run checks what it made: the ends are the
// source's and the row never falls.
#include <benchmark/benchmark.h>

#include "app/AppUnits.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"

using namespace imaging;

namespace {

struct TImage : TImageData {
  ~TImage() { ReleaseImage(*this); }
  Byte* Data() const { return static_cast<Byte*>(Bits); }
};

void EnlargeARow(benchmark::State& state) {
  // The units the program starts (the image formats among them), once.
  static rtl::TUnitRunner* units = [] {
    auto* runner = new rtl::TUnitRunner(app::ProgramUnits());
    runner->Initialize();
    return runner;
  }();
  (void)units;
  const Integer width = Integer(state.range(0));
  TImage src, dst;
  if (!CreateImage(6, 1, ifR8G8B8, src) || !CreateImage(width, 1, ifR8G8B8, dst)) {
    state.SkipWithError("no images");
    return;
  }
  for (Integer i = 0; i < src.Size; ++i) src.Data()[i] = Byte(3 + (i % 3) * 80 + (i / 3) * 15);
  // Five widths in turn: the resampler keeps the tables of the last four
  // calls, and every timed call is to make its own.
  Integer turn = 0;
  for (auto _ : state) {
    const Integer w = width - turn;
    turn = (turn + 1) % 5;
    ResampleRect(src, 0, 0, 6, 1, dst, 0, 0, w, 1, ResampleFilterKernel(rfTriangle),
                 ResampleFilterRadius(rfTriangle));
    const Byte* out = dst.Data();
    bool right = true;
    for (Integer c = 0; c < 3; ++c)
      right = right && out[c] == src.Data()[c] && out[size_t(w - 1) * 3 + size_t(c)] == src.Data()[15 + c];
    for (size_t i = 3; right && i < size_t(w) * 3; ++i) right = out[i] >= out[i - 3];
    if (!right) {
      state.SkipWithError("the enlarged row is not the source's ramp");
      break;
    }
  }
  state.counters["per column"] =
      benchmark::Counter(double(state.iterations()) * double(width), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(EnlargeARow)->RangeMultiplier(4)->Range(1 << 13, 1 << 19)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
