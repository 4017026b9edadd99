// Resampling: the ten kernels, the contributor tables, the nearest stretch
// and the two-pass resampler, with a path for R8G8B8 (the tiler's format)
// that performs the same float operations in the same order as the generic
// one and so gives the same bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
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
// below perform exactly these operations, only grouped so that they run
// over many columns at once.

typedef float TFloat4 __attribute__((vector_size(16)));

// byte / 255 for a whole row of channel bytes, the same division the
// generic fetch's table was built with.
void BytesToFloats(const Byte* src, Single* dst, Integer count) {
  for (Integer i = 0; i < count; ++i) dst[i] = Single(src[i]) / 255.0f;
}

void ResampleRectR8G8B8(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                        Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                        Integer DstWidth, Integer DstHeight, TResampleKernel Kernel,
                        Single Radius) {
  const TMappingTable colTable =
      BuildMappingTable(DstX, DstX + DstWidth, SrcX, SrcX + SrcWidth, Radius, Kernel);
  const TMappingTable rowTable =
      BuildMappingTable(DstY, DstY + DstHeight, SrcY, SrcY + SrcHeight, Radius, Kernel);
  if (colTable.empty() || rowTable.empty()) return;
  Integer minX, maxX;
  GetMappingRange(colTable, minX, maxX);
  const TFlatTable cols(colTable);
  const TFlatTable rows(rowTable);

  const Integer span = maxX - minX + 1;
  const Integer spanFloats = span * 3;

  // Source rows as floats, kept in a ring: the rows of consecutive row
  // clusters overlap, and each is converted once while it is in use.
  Integer ringSize = 1;
  for (size_t r = 0; r + 1 < rows.First.size(); ++r) {
    const Integer first = rows.First[r], last = rows.First[r + 1] - 1;
    if (last < first) continue;
    Integer lo = rows.Pos[size_t(first)], hi = lo;
    for (Integer k = first; k <= last; ++k) {
      lo = std::min(lo, rows.Pos[size_t(k)]);
      hi = std::max(hi, rows.Pos[size_t(k)]);
    }
    ringSize = std::max(ringSize, hi - lo + 1);
  }
  std::vector<Single> ring(size_t(ringSize) * size_t(spanFloats));
  std::vector<Integer> ringRow(size_t(ringSize), -1);
  auto sourceRow = [&](Integer y) -> const Single* {
    const size_t slot = size_t(y % ringSize);
    Single* row = ring.data() + slot * size_t(spanFloats);
    if (ringRow[slot] != y) {
      BytesToFloats(PixelAt(Src, minX, y, 3), row, spanFloats);
      ringRow[slot] = y;
    }
    return row;
  };

  // The column values, three channels a column, with one spare float so a
  // four-lane load at the last column stays inside.
  std::vector<Single> column(size_t(spanFloats) + 1, 0.0f);
  Single* const vbuf = column.data();

  for (Integer r = 0; r < DstHeight; ++r) {
    // Vertical pass.
    std::fill(vbuf, vbuf + spanFloats, 0.0f);
    for (Integer k = rows.First[size_t(r)]; k < rows.First[size_t(r) + 1]; ++k) {
      const Single w = rows.Weight[size_t(k)];
      const Single* p = sourceRow(rows.Pos[size_t(k)]);
      for (Integer i = 0; i < spanFloats; ++i) vbuf[i] += w * p[i];
    }
    // Horizontal pass: the three channels of a column move together in the
    // low lanes of one vector; the fourth lane is never stored.
    Byte* out = PixelAt(Dst, DstX, DstY + r, 3);
    for (Integer c = 0; c < DstWidth; ++c, out += 3) {
      TFloat4 acc = {0.0f, 0.0f, 0.0f, 0.0f};
      for (Integer k = cols.First[size_t(c)]; k < cols.First[size_t(c) + 1]; ++k) {
        TFloat4 v;
        std::memcpy(&v, vbuf + size_t(cols.Pos[size_t(k)] - minX) * 3, sizeof v);
        const Single w = cols.Weight[size_t(k)];
        acc += TFloat4{w, w, w, w} * v;
      }
      out[0] = ClampRound8(acc[0] * 255.0f);
      out[1] = ClampRound8(acc[1] * 255.0f);
      out[2] = ClampRound8(acc[2] * 255.0f);
    }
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
  if (Dst.Format == ifR8G8B8 && Src.Format == ifR8G8B8) {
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
}

void FinalizeImagingFormats() {}

}  // namespace imaging
