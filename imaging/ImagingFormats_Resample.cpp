// Resampling: the ten kernels, the contributor tables, the nearest stretch
// and the two-pass resampler, with a path for R8G8B8 (the tiler's format)
// that performs the same float operations in the same order as the generic
// one and so gives the same bits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

namespace {

// ---------------------------------------------------------------------------
// Kernels. Each is evaluated in double and rounded to a 32-bit float once.

constexpr double Pi = std::numbers::pi;

Single BoxKernel(Single Value) { return Value > -0.5f && Value <= 0.5f ? 1.0f : 0.0f; }

Single TriangleKernel(Single Value) {
  const double x = std::fabs(double(Value));
  return x < 1.0 ? Single(1.0 - x) : 0.0f;
}

Single CosineKernel(Single Value) {
  const double x = double(Value);
  return std::fabs(x) < 1.0 ? Single((std::cos(x * Pi) + 1.0) / 2.0) : 0.0f;
}

Single HermiteKernel(Single Value) {
  const double x = std::fabs(double(Value));
  return x < 1.0 ? Single((2.0 * x - 3.0) * x * x + 1.0) : 0.0f;
}

Single QuadraticKernel(Single Value) {
  const double x = std::fabs(double(Value));
  if (x < 0.5) return Single(0.75 - x * x);
  if (x < 1.5) return Single(0.5 * (x - 1.5) * (x - 1.5));
  return 0.0f;
}

Single GaussianKernel(Single Value) {
  const double x = double(Value);
  return Single(std::exp(-2.0 * x * x) * std::sqrt(2.0 / Pi));
}

Single SplineKernel(Single Value) {
  const double x = std::fabs(double(Value));
  if (x < 1.0) return Single(0.5 * x * x * x - x * x + 2.0 / 3.0);
  if (x < 2.0) return Single((2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0);
  return 0.0f;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  return std::sin(Pi * x) / (Pi * x);
}

Single LanczosKernel(Single Value) {
  const double x = double(Value);
  return std::fabs(x) < 3.0 ? Single(Sinc(x) * Sinc(x / 3.0)) : 0.0f;
}

Single MitchellKernel(Single Value) {
  const double x = std::fabs(double(Value));
  if (x < 1.0) return Single((7.0 * x * x * x - 12.0 * x * x + 16.0 / 3.0) / 6.0);
  if (x < 2.0)
    return Single((-7.0 / 3.0 * x * x * x + 12.0 * x * x - 20.0 * x + 32.0 / 3.0) / 6.0);
  return 0.0f;
}

Single CatmullRomKernel(Single Value) {
  const double x = std::fabs(double(Value));
  if (x < 1.0) return Single(0.5 * (3.0 * x * x * x - 5.0 * x * x + 2.0));
  if (x < 2.0) return Single(0.5 * (-x * x * x + 5.0 * x * x - 8.0 * x + 4.0));
  return 0.0f;
}

struct TKernelEntry {
  TResampleKernel Kernel;
  Single Radius;
};

TKernelEntry KernelTable[ResampleFilterCount];

constexpr TKernelEntry DefaultKernels[ResampleFilterCount] = {
    {BoxKernel, 1.0f},      {TriangleKernel, 1.0f}, {CosineKernel, 1.0f},
    {HermiteKernel, 1.0f},  {QuadraticKernel, 1.5f}, {GaussianKernel, 1.25f},
    {SplineKernel, 2.0f},   {LanczosKernel, 3.0f},   {MitchellKernel, 2.0f},
    {CatmullRomKernel, 2.0f},
};

const TKernelEntry& KernelOf(TResampleFilter Filter) {
  const Integer i = Filter >= 0 && Filter < ResampleFilterCount ? Integer(Filter) : 0;
  // Before start-up the table is still empty; the constants are the same.
  return KernelTable[i].Kernel ? KernelTable[i] : DefaultKernels[i];
}

// ---------------------------------------------------------------------------
// Pixel addressing

inline Byte* PixelAt(const TImageData& Image, Integer X, Integer Y, Integer Bpp) {
  return static_cast<Byte*>(Image.Bits) + (size_t(Y) * size_t(Image.Width) + size_t(X)) * size_t(Bpp);
}

// Whether the rows are better filtered across first. Filtering down first
// (as the loops below do) takes every destination row's taps across the
// whole source span, and across first takes every source row's taps across
// the destination's width: for a scaling that widens one side and narrows
// the other (a row made a column) the first costs the product of the two
// long sides. The order changes only where the other is far cheaper, so a
// scaling by the same factor both ways keeps its order (and its results).
bool RowsFilteredAcrossFirst(Integer SrcWidth, Integer SrcHeight, Integer DstWidth, Integer DstHeight,
                             Single Radius) {
  const double r = std::max(1.0, 2.0 * double(Radius));
  const double sw = SrcWidth, sh = SrcHeight, dw = DstWidth, dh = DstHeight;
  const double tapsX = r * std::max(1.0, sw / dw), tapsY = r * std::max(1.0, sh / dh);
  const double downFirst = dh * sw * tapsY + dh * dw * tapsX;
  const double acrossFirst = sh * dw * tapsX + dh * dw * tapsY;
  return acrossFirst * 4 < downFirst;
}

// A contributor table flattened for the inner loops: cluster i holds the
// contributors First[i] .. First[i + 1] - 1.
struct TFlatTable {
  std::vector<Integer> First;
  std::vector<Integer> Pos;
  std::vector<Single> Weight;

  explicit TFlatTable(const TMappingTable& table) {
    First.reserve(table.size() + 1);
    First.push_back(0);
    for (const TCluster& cluster : table) {
      for (const TContributor& c : cluster) {
        Pos.push_back(c.Pos);
        Weight.push_back(c.Weight);
      }
      First.push_back(Integer(Pos.size()));
    }
  }
};

// ---------------------------------------------------------------------------
// R8G8B8. The generic path computes, per channel,
//   column value = ((0 + w0 * p0) + w1 * p1) + ...   over the row cluster,
//   pixel value  = ((0 + v0 * c0) + v1 * c1) + ...   over the column cluster,
// with p = byte / 255 and a final clamp8(round(value * 255)). The loops
// below perform exactly these operations, only many columns at once: each
// lane of a vector is one IEEE single operation, whatever the vector width,
// and nothing is fused (the build forbids contraction). The hot loops are
// compiled twice, for AVX2 and for the base instruction set, and the
// processor picks one when the program starts.

typedef float TFloat8 __attribute__((vector_size(32)));
typedef float TFloat4 __attribute__((vector_size(16)));
typedef unsigned char TByte8 __attribute__((vector_size(8)));
typedef unsigned char TByte16 __attribute__((vector_size(16)));

#define TESSELOR_HOT __attribute__((target_clones("avx2", "default")))

// Eight-lane vectors are returned only by the small helpers below, which
// are always inlined into the clone that calls them: a helper left as a
// call (as every inline function is without optimisation) is compiled for
// the base instruction set, returns the vector in memory, and the AVX2
// clone reads it from a register, which gave garbage pixels in debug
// builds. With nothing left as a call, the calling-convention note does
// not apply.
#define TESSELOR_VECTOR_HELPER inline __attribute__((always_inline))
#pragma GCC diagnostic ignored "-Wpsabi"

// byte / 255 for a row of channel bytes: the same division the generic
// fetch's table was built with. (Bytes widen to 32-bit integers first: the
// compiler turns that into one instruction, a direct byte-to-float
// conversion into eight.)
typedef int TInt8 __attribute__((vector_size(32)));

typedef unsigned char TByte32 __attribute__((vector_size(32)));

TESSELOR_HOT void BytesToFloats(const Byte* src, Single* dst, Integer count) {
  Integer i = 0;
  const TByte16 zero = {};
  for (; i + 16 <= count; i += 8) {
    TByte16 b;
    std::memcpy(&b, src + i, sizeof b);
    // Each byte becomes the low byte of a 32-bit integer.
    const TByte32 widened = __builtin_shufflevector(b, zero, 0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16,
                                                    16, 3, 16, 16, 16, 4, 16, 16, 16, 5, 16, 16, 16,
                                                    6, 16, 16, 16, 7, 16, 16, 16);
    TInt8 n;
    std::memcpy(&n, &widened, sizeof n);
    const TFloat8 f = __builtin_convertvector(n, TFloat8) / 255.0f;
    std::memcpy(dst + i, &f, sizeof f);
  }
  for (; i < count; ++i) dst[i] = Single(src[i]) / 255.0f;
}

// out[i] = ((0 + w[0] * rows[0][i]) + w[1] * rows[1][i]) + ...
TESSELOR_HOT void VerticalPass(Single* out, const Single* const* rows, const Single* weights,
                               Integer taps, Integer count) {
  Integer i = 0;
  for (; i + 32 <= count; i += 32) {
    TFloat8 a = {}, b = {}, c = {}, d = {};
    for (Integer k = 0; k < taps; ++k) {
      const Single* row = rows[k] + i;
      const Single w = weights[k];
      TFloat8 x;
      std::memcpy(&x, row, sizeof x);
      a += w * x;
      std::memcpy(&x, row + 8, sizeof x);
      b += w * x;
      std::memcpy(&x, row + 16, sizeof x);
      c += w * x;
      std::memcpy(&x, row + 24, sizeof x);
      d += w * x;
    }
    std::memcpy(out + i, &a, sizeof a);
    std::memcpy(out + i + 8, &b, sizeof b);
    std::memcpy(out + i + 16, &c, sizeof c);
    std::memcpy(out + i + 24, &d, sizeof d);
  }
  for (; i < count; ++i) {
    Single a = 0.0f;
    for (Integer k = 0; k < taps; ++k) a += weights[k] * rows[k][i];
    out[i] = a;
  }
}

// Destination columns in fours whose clusters are equally long. A group
// starts at Base (the first tap's offset into the column values) and uses
// a pattern: for each tap, the four columns' offsets from Base and their
// weights, each weight repeated over the four lanes of its column. Groups
// that differ only by where they start share a pattern, so halving, where
// all inner groups look alike, reads one small pattern over and over. A
// group whose clusters differ (at the edges) has Pattern -1 and goes one
// column at a time.
struct TColumnGroups {
  struct TPattern {
    Integer Taps;
    std::vector<Integer> Offsets;  // per tap: 4
    std::vector<Single> Weights;   // per tap: 16
    // Halving: tap k of column i lies at source column 2i + k of the group.
    bool Halving = false;
    bool operator==(const TPattern&) const = default;
  };
  std::vector<Integer> Base;     // per group
  std::vector<Integer> Pattern;  // per group
  std::vector<TPattern> Patterns;

  // A pattern's hash, over the bits of its values.
  static size_t HashOf(const TPattern& p) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    const auto mix = [&h](uint32_t v) {
      for (int i = 0; i < 4; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
    };
    mix(uint32_t(p.Taps));
    mix(p.Halving);
    for (Integer o : p.Offsets) mix(uint32_t(o));
    for (Single w : p.Weights) mix(std::bit_cast<uint32_t>(w));
    return size_t(h);
  }

  void Prepare(const TFlatTable& cols, Integer width) {
    // The patterns met so far by hash: an enlargement to a wide row has a
    // pattern of its own for nearly every group, and looking each one up
    // among all the others took time in the square of the width (over 20 s
    // for 6 columns made 65536 under the sanitizers).
    std::unordered_map<size_t, std::vector<Integer>> known;
    for (Integer c = 0; c + 4 <= width; c += 4) {
      const Integer n = cols.First[size_t(c) + 1] - cols.First[size_t(c)];
      bool equal = true;
      for (Integer i = 1; i < 4; ++i)
        equal = equal && cols.First[size_t(c + i) + 1] - cols.First[size_t(c + i)] == n;
      if (!equal || n == 0) {
        Base.push_back(0);
        Pattern.push_back(-1);
        continue;
      }
      const Integer base = cols.Pos[size_t(cols.First[size_t(c)])] * 3;
      TPattern pattern{n, {}, {}};
      for (Integer k = 0; k < n; ++k)
        for (Integer i = 0; i < 4; ++i) {
          const size_t tap = size_t(cols.First[size_t(c + i)] + k);
          pattern.Offsets.push_back(cols.Pos[tap] * 3 - base);
          for (int lane = 0; lane < 4; ++lane) pattern.Weights.push_back(cols.Weight[tap]);
        }
      pattern.Halving = true;
      for (Integer k = 0; k < n; ++k)
        for (Integer i = 0; i < 4; ++i)
          pattern.Halving = pattern.Halving && pattern.Offsets[size_t(k * 4 + i)] == (2 * i + k) * 3;
      std::vector<Integer>& same = known[HashOf(pattern)];
      Integer index = -1;
      for (Integer i : same)
        if (Patterns[size_t(i)] == pattern) {
          index = i;
          break;
        }
      if (index < 0) {
        index = Integer(Patterns.size());
        same.push_back(index);
        Patterns.push_back(std::move(pattern));
      }
      Base.push_back(base);
      Pattern.push_back(index);
    }
  }
};

TESSELOR_VECTOR_HELPER TFloat4 LoadFloat4(const Single* p) {
  TFloat4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Into a variable rather than returned: clang refuses an eight-lane return
// in the base clone even when it is always inlined.
TESSELOR_VECTOR_HELPER void LoadFloat8(TFloat8& v, const Single* p) { std::memcpy(&v, p, sizeof v); }

// Two four-lane vectors side by side (a macro: a function returning an
// eight-lane vector would change its calling convention between clones).
#define TESSELOR_PAIR(lo, hi) __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7)

// clamp8(round(v * 255)) of lanes 0 to 2 (and 4 to 6) into bytes, as
// ClampRound8 does it one value at a time.
#define TESSELOR_STORE_CHANNELS(value, first, second)                        \
  do {                                                                      \
    TFloat8 v_ = (value) * 255.0f;                                          \
    v_ = v_ > 0.0f ? v_ : 0.0f; /* NaN gives 0 as well */                   \
    v_ = v_ >= 255.0f ? 255.0f : v_;                                        \
    const TFloat8 r_ = (v_ + 8388608.0f) - 8388608.0f; /* ties to even */   \
    const TInt8 i_ = __builtin_convertvector(r_, TInt8);                    \
    Byte* f_ = (first);                                                     \
    Byte* s_ = (second);                                                    \
    f_[0] = Byte(i_[0]);                                                    \
    f_[1] = Byte(i_[1]);                                                    \
    f_[2] = Byte(i_[2]);                                                    \
    if (s_) {                                                               \
      s_[0] = Byte(i_[4]);                                                  \
      s_[1] = Byte(i_[5]);                                                  \
      s_[2] = Byte(i_[6]);                                                  \
    }                                                                       \
  } while (false)

// One destination row from the column values (three channels a column,
// with a spare float after the last): the channels of a column move
// together in four lanes, two columns share one vector, and four columns
// go at once so their independent sums overlap; lanes 3 and 7 are never
// stored.
TESSELOR_HOT void HorizontalPass(Byte* out, const Single* column, const TFlatTable* cols,
                                 const TColumnGroups* groups, Integer width) {
  auto single = [&](Integer c) {
    TFloat4 acc = {};
    for (Integer k = cols->First[size_t(c)]; k < cols->First[size_t(c) + 1]; ++k)
      acc += cols->Weight[size_t(k)] * LoadFloat4(column + size_t(cols->Pos[size_t(k)]) * 3);
    TESSELOR_STORE_CHANNELS(TESSELOR_PAIR(acc, TFloat4{}), out + size_t(c) * 3, nullptr);
  };
  const Integer groupCount = Integer(groups->Pattern.size());
  for (Integer g = 0; g < groupCount; ++g) {
    const Integer c = g * 4, index = groups->Pattern[size_t(g)];
    if (index < 0) {
      for (Integer i = c; i < c + 4; ++i) single(i);
      continue;
    }
    const TColumnGroups::TPattern& pattern = groups->Patterns[size_t(index)];
    const Single* base = column + groups->Base[size_t(g)];
    const Integer* offsets = pattern.Offsets.data();
    const Single* weights = pattern.Weights.data();
    TFloat8 a = {}, b = {}, wa, wb;
    if (pattern.Halving) {
      // The same sums with the offsets known here: 0, 6, 12 and 18 floats
      // from the tap's first column.
      for (Integer k = 0; k < pattern.Taps; ++k, base += 3, weights += 16) {
        LoadFloat8(wa, weights);
        LoadFloat8(wb, weights + 8);
        a += wa * TESSELOR_PAIR(LoadFloat4(base), LoadFloat4(base + 6));
        b += wb * TESSELOR_PAIR(LoadFloat4(base + 12), LoadFloat4(base + 18));
      }
    } else {
      for (Integer k = 0; k < pattern.Taps; ++k, offsets += 4, weights += 16) {
        LoadFloat8(wa, weights);
        LoadFloat8(wb, weights + 8);
        a += wa * TESSELOR_PAIR(LoadFloat4(base + offsets[0]), LoadFloat4(base + offsets[1]));
        b += wb * TESSELOR_PAIR(LoadFloat4(base + offsets[2]), LoadFloat4(base + offsets[3]));
      }
    }
    TESSELOR_STORE_CHANNELS(a, out + size_t(c) * 3, out + size_t(c + 1) * 3);
    TESSELOR_STORE_CHANNELS(b, out + size_t(c + 2) * 3, out + size_t(c + 3) * 3);
  }
  for (Integer c = groupCount * 4; c < width; ++c) single(c);
}

// The contributor tables of one call, prepared for the loops above. The
// tiler halves tiles of the same few sizes over and over, so the last
// tables made on each thread are kept and used again.
struct TPreparedTables {
  Integer DstX = 0, DstWidth = 0, SrcX = 0, SrcWidth = 0;
  Integer DstY = 0, DstHeight = 0, SrcY = 0, SrcHeight = 0;
  TResampleKernel Kernel = nullptr;
  Single Radius = 0;
  TFlatTable Cols{TMappingTable{}};  // positions relative to MinX
  TFlatTable Rows{TMappingTable{}};
  TColumnGroups Groups;
  Integer MinX = 0, Span = 0;
  Integer RingSize = 1;  // the most source rows one row cluster spans
  bool Empty = true;

  bool Matches(const TPreparedTables& o) const {
    return DstX == o.DstX && DstWidth == o.DstWidth && SrcX == o.SrcX && SrcWidth == o.SrcWidth &&
           DstY == o.DstY && DstHeight == o.DstHeight && SrcY == o.SrcY &&
           SrcHeight == o.SrcHeight && Kernel == o.Kernel && Radius == o.Radius;
  }

  void Prepare() {
    const TMappingTable colTable =
        BuildMappingTable(DstX, DstX + DstWidth, SrcX, SrcX + SrcWidth, Radius, Kernel);
    const TMappingTable rowTable =
        BuildMappingTable(DstY, DstY + DstHeight, SrcY, SrcY + SrcHeight, Radius, Kernel);
    Integer maxX;
    Empty = colTable.empty() || rowTable.empty() || !GetMappingRange(colTable, MinX, maxX);
    if (Empty) return;
    Span = maxX - MinX + 1;
    Cols = TFlatTable(colTable);
    for (Integer& p : Cols.Pos) p -= MinX;
    Groups.Prepare(Cols, DstWidth);
    Rows = TFlatTable(rowTable);
    for (size_t r = 0; r + 1 < Rows.First.size(); ++r) {
      const Integer first = Rows.First[r], end = Rows.First[r + 1];
      if (end <= first) continue;
      const auto [lo, hi] = std::minmax_element(Rows.Pos.begin() + first, Rows.Pos.begin() + end);
      RingSize = std::max(RingSize, *hi - *lo + 1);
    }
  }
};

const TPreparedTables& PreparedTables(const TPreparedTables& key) {
  thread_local std::vector<TPreparedTables> recent;
  for (const TPreparedTables& t : recent)
    if (t.Matches(key)) return t;
  if (recent.size() >= 4) recent.erase(recent.begin());
  recent.push_back(key);
  recent.back().Prepare();
  return recent.back();
}

void ResampleRectR8G8B8(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                        Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                        Integer DstWidth, Integer DstHeight, TResampleKernel Kernel,
                        Single Radius) {
  TPreparedTables key;
  key.DstX = DstX;
  key.DstWidth = DstWidth;
  key.SrcX = SrcX;
  key.SrcWidth = SrcWidth;
  key.DstY = DstY;
  key.DstHeight = DstHeight;
  key.SrcY = SrcY;
  key.SrcHeight = SrcHeight;
  key.Kernel = Kernel;
  key.Radius = Radius;
  const TPreparedTables& t = PreparedTables(key);
  if (t.Empty) return;
  const Integer spanFloats = t.Span * 3;

  // Source rows as floats, kept in a ring: the rows of consecutive row
  // clusters overlap, and each is converted once while it is in use.
  std::vector<Single> ring(size_t(t.RingSize) * size_t(spanFloats));
  std::vector<Integer> ringRow(size_t(t.RingSize), -1);
  std::vector<const Single*> rowPointers;
  // The column values, with one spare float so a four-lane load at the
  // last column stays inside.
  std::vector<Single> column(size_t(spanFloats) + 1, 0.0f);

  for (Integer r = 0; r < DstHeight; ++r) {
    const Integer first = t.Rows.First[size_t(r)], taps = t.Rows.First[size_t(r) + 1] - first;
    rowPointers.resize(size_t(taps));
    for (Integer k = 0; k < taps; ++k) {
      const Integer y = t.Rows.Pos[size_t(first + k)];
      const size_t slot = size_t(y % t.RingSize);
      Single* row = ring.data() + slot * size_t(spanFloats);
      if (ringRow[slot] != y) {
        BytesToFloats(PixelAt(Src, t.MinX, y, 3), row, spanFloats);
        ringRow[slot] = y;
      }
      rowPointers[size_t(k)] = row;
    }
    VerticalPass(column.data(), rowPointers.data(), t.Rows.Weight.data() + first, taps,
                 spanFloats);
    HorizontalPass(PixelAt(Dst, DstX, DstY + r, 3), column.data(), &t.Cols, &t.Groups, DstWidth);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Kernel table

TResampleKernel ResampleFilterKernel(TResampleFilter Filter) { return KernelOf(Filter).Kernel; }
Single ResampleFilterRadius(TResampleFilter Filter) { return KernelOf(Filter).Radius; }

// ---------------------------------------------------------------------------
// Contributor tables

TMappingTable BuildMappingTable(Integer DstLow, Integer DstHigh, Integer SrcLow, Integer SrcHigh,
                                Single Radius, TResampleKernel Kernel) {
  TMappingTable table;
  const Integer n = DstHigh - DstLow;
  const Integer m = SrcHigh - SrcLow;
  if (n <= 0) return table;
  if (m == 1) {
    table.assign(size_t(n), TCluster{{SrcLow, 1.0f}});
    return table;
  }
  if (m <= 0) return table;

  auto clampPos = [&](Integer j) { return j < SrcLow ? SrcLow : (j >= SrcHigh ? SrcHigh - 1 : j); };
  const Single scale = Single(n) / Single(m);
  const Single srcShift = Single(SrcLow) - 0.5f;
  table.resize(size_t(n));
  if (scale >= 1.0f) {
    const Single invScale = 1.0f / scale;
    for (Integer i = 0; i < n; ++i) {
      TCluster& cluster = table[size_t(i)];
      const Single centre = (Single(i) + 0.5f) * invScale + srcShift;
      const Integer left = FloorInt(centre - Radius);
      const Integer right = CeilInt(centre + Radius);
      for (Integer j = left; j <= right; ++j) {
        const Single w = Kernel(centre - Single(j));
        if (w != 0.0f) cluster.push_back({clampPos(j), w});
      }
    }
  } else {
    const Single width = Radius / scale;
    for (Integer i = 0; i < n; ++i) {
      TCluster& cluster = table[size_t(i)];
      const Single centre = (Single(i) + 0.5f) / scale + srcShift;
      const Integer left = FloorInt(centre - width);
      const Integer right = CeilInt(centre + width);
      for (Integer j = left; j <= right; ++j) {
        const Single w = Kernel((centre - Single(j)) * scale) * scale;
        if (w != 0.0f) cluster.push_back({clampPos(j), w});
      }
      // A pixel no kernel sample reached takes its nearest source pixel,
      // kept inside the source.
      if (cluster.empty()) cluster.push_back({clampPos(FloorInt(centre)), 1.0f});
    }
  }

  // The weights are made to sum to 1: the error goes to the middle one.
  for (TCluster& cluster : table) {
    Single error = -1.0f;
    for (const TContributor& c : cluster) error += c.Weight;
    if (error != 0.0f) cluster[(cluster.size() - 1) / 2].Weight -= error;
  }
  return table;
}

Boolean GetMappingRange(const TMappingTable& Table, Integer& Min, Integer& Max) {
  Boolean found = false;
  for (const TCluster& cluster : Table)
    for (const TContributor& c : cluster) {
      if (!found || c.Pos < Min) Min = c.Pos;
      if (!found || c.Pos > Max) Max = c.Pos;
      found = true;
    }
  return found;
}

// ---------------------------------------------------------------------------
// Nearest

void StretchNearest(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                    Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                    Integer DstWidth, Integer DstHeight) {
  const TDataFormatInfo* info = GetFormatInfo(Dst.Format);
  if (!info || DstWidth <= 0 || DstHeight <= 0) return;
  const Integer bpp = info->BytesPerPixel;
  // 16.16 steps, accumulated in 64 bits so source extents of 32768 and
  // more keep their positions.
  const Int64 xStep = (Int64(SrcWidth) << 16) / DstWidth;
  const Int64 yStep = (Int64(SrcHeight) << 16) / DstHeight;

  std::vector<Integer> srcOffset(static_cast<size_t>(DstWidth));
  Int64 xAcc = 0;
  for (Integer c = 0; c < DstWidth; ++c, xAcc += xStep)
    srcOffset[size_t(c)] = (SrcX + Integer(xAcc >> 16)) * bpp;

  Int64 yAcc = 0;
  for (Integer r = 0; r < DstHeight; ++r, yAcc += yStep) {
    const Byte* srcRow = PixelAt(Src, 0, SrcY + Integer(yAcc >> 16), bpp);
    Byte* out = PixelAt(Dst, DstX, DstY + r, bpp);
    if (bpp == 3) {
      for (Integer c = 0; c < DstWidth; ++c, out += 3) {
        const Byte* p = srcRow + srcOffset[size_t(c)];
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    } else {
      for (Integer c = 0; c < DstWidth; ++c, out += bpp)
        CopyPixel(srcRow + srcOffset[size_t(c)], out, bpp);
    }
  }
}

// ---------------------------------------------------------------------------
// Kernel resampling

void StretchResample(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                     Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                     Integer DstWidth, Integer DstHeight, TResampleFilter Filter) {
  const TKernelEntry& entry = KernelOf(Filter);
  ResampleRect(Src, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY, DstWidth, DstHeight,
               entry.Kernel, entry.Radius);
}

void ResampleRect(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                  Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                  Integer DstWidth, Integer DstHeight, TResampleKernel Kernel, Single Radius) {
  if (Dst.Format == ifR8G8B8 && Src.Format == ifR8G8B8 &&
      !RowsFilteredAcrossFirst(SrcWidth, SrcHeight, DstWidth, DstHeight, Radius)) {
    ResampleRectR8G8B8(Src, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY, DstWidth,
                       DstHeight, Kernel, Radius);
    return;
  }
  ResampleRectGeneric(Src, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY, DstWidth, DstHeight,
                      Kernel, Radius);
}

void ResampleRectGeneric(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                         Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                         Integer DstWidth, Integer DstHeight, TResampleKernel Kernel,
                         Single Radius) {
  const TDataFormatInfo* info = GetFormatInfo(Dst.Format);
  if (!info || !info->FetchPixelFloat || !info->StorePixelFloat) return;
  const TMappingTable colTable =
      BuildMappingTable(DstX, DstX + DstWidth, SrcX, SrcX + SrcWidth, Radius, Kernel);
  const TMappingTable rowTable =
      BuildMappingTable(DstY, DstY + DstHeight, SrcY, SrcY + SrcHeight, Radius, Kernel);
  if (colTable.empty() || rowTable.empty()) return;
  Integer minX, maxX;
  GetMappingRange(colTable, minX, maxX);

  const Integer bpp = info->BytesPerPixel;
  if (RowsFilteredAcrossFirst(SrcWidth, SrcHeight, DstWidth, DstHeight, Radius)) {
    // Each source row a cluster takes is filtered across once, kept in a
    // ring while the clusters that follow still take it (a cluster's rows
    // lie within the ring's size, so they never share a slot).
    Integer ringSize = 1;
    for (const TCluster& cluster : rowTable) {
      if (cluster.empty()) continue;
      const auto [lo, hi] = std::minmax_element(
          cluster.begin(), cluster.end(), [](const TContributor& a, const TContributor& b) { return a.Pos < b.Pos; });
      ringSize = std::max(ringSize, hi->Pos - lo->Pos + 1);
    }
    std::vector<TPixelFloat> ring(size_t(ringSize) * size_t(DstWidth));
    std::vector<Integer> ringRow(size_t(ringSize), -1);
    const auto slotOf = [ringSize](Integer y) { return size_t(((y % ringSize) + ringSize) % ringSize); };
    for (Integer r = 0; r < DstHeight; ++r) {
      const TCluster& rowCluster = rowTable[size_t(r)];
      for (const TContributor& c : rowCluster) {
        const size_t slot = slotOf(c.Pos);
        if (ringRow[slot] == c.Pos) continue;
        TPixelFloat* row = ring.data() + slot * size_t(DstWidth);
        for (Integer col = 0; col < DstWidth; ++col) {
          TPixelFloat acc{0.0f, 0.0f, 0.0f, 0.0f};
          for (const TContributor& k : colTable[size_t(col)]) {
            const TPixelFloat p = info->FetchPixelFloat(PixelAt(Src, k.Pos, c.Pos, bpp), info, nullptr);
            acc.B += k.Weight * p.B;
            acc.G += k.Weight * p.G;
            acc.R += k.Weight * p.R;
            acc.A += k.Weight * p.A;
          }
          row[col] = acc;
        }
        ringRow[slot] = c.Pos;
      }
      for (Integer col = 0; col < DstWidth; ++col) {
        TPixelFloat acc{0.0f, 0.0f, 0.0f, 0.0f};
        for (const TContributor& c : rowCluster) {
          const TPixelFloat& p = ring[slotOf(c.Pos) * size_t(DstWidth) + size_t(col)];
          acc.B += c.Weight * p.B;
          acc.G += c.Weight * p.G;
          acc.R += c.Weight * p.R;
          acc.A += c.Weight * p.A;
        }
        info->StorePixelFloat(PixelAt(Dst, DstX + col, DstY + r, bpp), info, nullptr, acc);
      }
    }
    return;
  }
  std::vector<TPixelFloat> buffer(size_t(maxX - minX + 1));
  for (Integer r = 0; r < DstHeight; ++r) {
    const TCluster& rowCluster = rowTable[size_t(r)];
    for (Integer x = minX; x <= maxX; ++x) {
      TPixelFloat acc{0.0f, 0.0f, 0.0f, 0.0f};
      for (const TContributor& c : rowCluster) {
        const TPixelFloat p = info->FetchPixelFloat(PixelAt(Src, x, c.Pos, bpp), info, nullptr);
        acc.B += c.Weight * p.B;
        acc.G += c.Weight * p.G;
        acc.R += c.Weight * p.R;
        acc.A += c.Weight * p.A;
      }
      buffer[size_t(x - minX)] = acc;
    }
    for (Integer col = 0; col < DstWidth; ++col) {
      TPixelFloat acc{0.0f, 0.0f, 0.0f, 0.0f};
      for (const TContributor& c : colTable[size_t(col)]) {
        const TPixelFloat& p = buffer[size_t(c.Pos - minX)];
        acc.B += c.Weight * p.B;
        acc.G += c.Weight * p.G;
        acc.R += c.Weight * p.R;
        acc.A += c.Weight * p.A;
      }
      info->StorePixelFloat(PixelAt(Dst, DstX + col, DstY + r, bpp), info, nullptr, acc);
    }
  }
}

// ---------------------------------------------------------------------------

void InitializeImagingFormats() {
  for (Integer i = 0; i < ResampleFilterCount; ++i) KernelTable[i] = DefaultKernels[i];
  SetSpecialConverter(ConvertSpecialFormats);
}

void FinalizeImagingFormats() {}

}  // namespace imaging
