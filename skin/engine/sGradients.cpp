#include "skin/engine/sGradients.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"

namespace skin {

using rtl::Int64;
using rtl::Integer;

namespace {

using TGradientFill = win::BOOL (*)(win::HDC, const win::TRIVERTEX*, win::ULONG, const void*, win::ULONG, win::ULONG);

win::HMODULE gMsImg32 = nullptr;
TGradientFill gGradientFill = nullptr;

// Colours from the first to the second over Span rows or columns: the
// first call gives the first colour, call Span + 1 the second.
class TColorRun {
 public:
  TColorRun(Integer First, Integer Second, double Span) {
    for (int k = 0; k < 3; ++k) {
      FValue[k] = (First >> (8 * k)) & 0xFF;
      FDelta[k] = (((Second >> (8 * k)) & 0xFF) - FValue[k]) / Span;
    }
  }
  // Passes over N colours: the rows or columns of a run that the bitmap
  // cuts off. Far off it, the steps are multiplied rather than added one by
  // one, which would cost time in step with the distance.
  void Skip(Int64 N) {
    if (N <= 0) return;
    if (N <= kAddedSkip) {
      for (Int64 k = 0; k < N; ++k)
        for (int c = 0; c < 3; ++c) FValue[c] += FDelta[c];
      return;
    }
    for (int c = 0; c < 3; ++c) FValue[c] += FDelta[c] * double(N);
  }
  // The next colour as an opaque pixel.
  uint32_t Next() {
    uint32_t pixel = 0xFF000000u;
    for (int k = 0; k < 3; ++k) {
      pixel |= uint32_t(std::nearbyint(FValue[k])) << (16 - 8 * k);  // red to byte 2
      FValue[k] += FDelta[k];
    }
    return pixel;
  }

 private:
  static constexpr Int64 kAddedSkip = 1 << 16;
  double FValue[3];
  double FDelta[3];
};

uint32_t* PixelRow(gui::TBitmap* Bmp, Integer Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y)); }

// The common start of both painters: R clipped to the bitmap; false when
// there is nothing to paint.
bool Prepare(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data, win::RECT& Clipped) {
  if (R.right <= R.left || R.bottom <= R.top || Data.empty() || !Is32Bit(Bmp)) return false;
  Clipped = {std::max<Integer>(R.left, 0), std::max<Integer>(R.top, 0), std::min(R.right, Bmp->Width()),
             std::min(R.bottom, Bmp->Height())};
  return Clipped.right > Clipped.left && Clipped.bottom > Clipped.top;
}

// The gradient is laid over the whole rectangle R; only what lies in the
// bitmap (Visible, R clipped) is written: a rectangle the bitmap cuts off
// shows there what the whole gradient has there.

// The top row of a horizontal gradient over R's columns, written in the
// visible columns.
void PaintHorizontalRow(const win::RECT& R, const win::RECT& Visible, const TsGradArray& Data, uint32_t* Row) {
  const Int64 width = Int64(R.right) - R.left, last = Int64(R.right) - 1;
  Int64 x = R.left;
  for (size_t i = 0; i < Data.size(); ++i) {
    // The share is rounded before it is placed: rounded after, a half
    // would fall to another column at an odd position than at the origin.
    const Int64 end =
        i + 1 == Data.size() ? last : std::min(Int64(std::nearbyint(Data[i].Percent * double(width) / 100.0)) + x, last);
    if (end - x > 0 && end >= Visible.left && x < Visible.right) {
      TColorRun run(Data[i].Color1, Data[i].Color2, double(end - x));
      const Int64 from = std::max<Int64>(x, Visible.left), to = std::min<Int64>(end, Visible.right - 1);
      run.Skip(from - x);
      for (Int64 c = from; c <= to; ++c) Row[c] = run.Next();
    }
    x = end;
  }
}

// The visible rows of each step of a vertical gradient over R:
// Paint(step, run, first row, last row) for every step that covers two rows
// or more and shows, with the run moved to the first row shown.
template <class F>
void ForVerticalSteps(const win::RECT& R, const win::RECT& Visible, const TsGradArray& Data, Integer Offset,
                      F&& Paint) {
  const Int64 height = Int64(R.bottom) - R.top, last = Int64(R.bottom) - 1;
  Int64 start = Int64(R.top) + Offset;
  for (size_t i = 0; i < Data.size(); ++i) {
    const Int64 end =
        i + 1 == Data.size() ? last : std::min((Offset + height) * Data[i].Percent / 100 + start, last);
    if (end - start > 0 && end >= Visible.top && start < Visible.bottom) {
      TColorRun run(Data[i].Color1, Data[i].Color2, double(end - start));
      const Int64 from = std::max<Int64>(start, Visible.top), to = std::min<Int64>(end, Visible.bottom - 1);
      run.Skip(from - start);
      Paint(run, Integer(from), Integer(to));
    }
    start = end;
  }
}

// The mesh over the whole of R; the bitmap's edges cut it.
void PaintMesh(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data) {
  if (!gGradientFill) return;
  const Integer cx = Integer(R.left + (Int64(R.right) - R.left) / 2), cy = Integer(R.top + (Int64(R.bottom) - R.top) / 2);
  const win::POINT corners[5] = {{R.left, R.top}, {cx, cy}, {R.right, R.top}, {R.right, R.bottom}, {R.left, R.bottom}};
  win::TRIVERTEX v[5];
  for (size_t k = 0; k < 5; ++k) {
    if (k < Data.size()) {
      const Integer color = Data[k].Color1;
      v[k].Red = win::COLOR16((color & 0xFF) << 8);
      v[k].Green = win::COLOR16(((color >> 8) & 0xFF) << 8);
      v[k].Blue = win::COLOR16(((color >> 16) & 0xFF) << 8);
      v[k].Alpha = 0xFF00;
    } else {
      v[k] = v[k - 1];  // a vertex without a step keeps the one before's colour
    }
    v[k].x = corners[k].x;
    v[k].y = corners[k].y;
  }
  const win::GRADIENT_TRIANGLE mesh[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
  gGradientFill(Bmp->Canvas()->Handle(), v, 5, mesh, 4, win::GRADIENT_FILL_TRIANGLE);
}

}  // namespace

void ParseGradientData(const std::string& Text, TsGradArray& Data) {
  Data.clear();
  // The words once, so a long description costs time in step with it.
  std::vector<std::string_view> words;
  const std::string_view text = Text;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(';', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  Data.resize(words.size() / 5);
  for (size_t i = 0; i < Data.size(); ++i) {
    const auto word = [&](size_t k) { return rtl::StrToInt(words[5 * i + k]); };
    TsGradItem& item = Data[i];
    item.Color1 = std::max(0, word(0));
    item.Color2 = std::max(0, word(1));
    item.Percent = uint8_t(std::clamp(word(2), 0, 100));
    item.Mode = word(3);
  }
}

void PaintGradient(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data, Integer Offset) {
  win::RECT r;
  if (!Prepare(Bmp, R, Data, r)) return;
  switch (Data[0].Mode) {
    case 0:
      ForVerticalSteps(R, r, Data, Offset, [&](TColorRun& run, Integer first, Integer last) {
        for (Integer y = first; y <= last; ++y) {
          const uint32_t pixel = run.Next();
          std::fill(PixelRow(Bmp, y) + r.left, PixelRow(Bmp, y) + r.right, pixel);
        }
      });
      break;
    case 1: {
      uint32_t* top = PixelRow(Bmp, r.top);
      PaintHorizontalRow(R, r, Data, top);
      for (Integer y = r.top + 1; y < r.bottom; ++y) std::copy(top + r.left, top + r.right, PixelRow(Bmp, y) + r.left);
      break;
    }
    case 2:
      PaintMesh(Bmp, R, Data);
      break;
    default:
      break;
  }
}

void PaintGradientTextured(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data, uint8_t Weight,
                           const win::RECT& TileRect, gui::TBitmap* TileBmp) {
  win::RECT r;
  if (!Prepare(Bmp, R, Data, r) || !Is32Bit(TileBmp)) return;
  win::RECT tile = TileRect;
  if (tile.right <= tile.left || tile.bottom <= tile.top) tile = {0, 0, TileBmp->Width(), TileBmp->Height()};
  if (tile.left < 0 || tile.top < 0) return;
  Integer p = std::max<Integer>(tile.right - tile.left, 0), q = std::max<Integer>(tile.bottom - tile.top, 0);
  // The tile ends before the tile bitmap's last column and row.
  if (tile.top + q > TileBmp->Height() - 1) q = TileBmp->Height() - tile.top - 1;
  if (tile.left + p > TileBmp->Width() - 1) p = TileBmp->Width() - tile.left - 1;
  if (p <= 0 || q <= 0) return;
  const unsigned f = Weight;
  const auto mix = [&](uint32_t gradient, Integer x, Integer y) {
    const uint32_t texture = PixelRow(TileBmp, y % q + tile.top)[x % p + tile.left];
    uint32_t out = 0xFF000000u;
    for (int k = 0; k < 24; k += 8)
      out |= ((((gradient >> k) & 0xFF) * (256 - f) + ((texture >> k) & 0xFF) * f) >> 8) << k;
    return out;
  };
  // A single row to run down (column to run across) gives no step a span:
  // it takes the gradient's first colour, as it would at the top (left) of
  // a larger part, instead of keeping what lay there (or black).
  const uint32_t firstColor = TColorRun(Data[0].Color1, Data[0].Color1, 1).Next();
  switch (Data[0].Mode) {
    case 0:
      if (Int64(R.bottom) - R.top == 1) {
        uint32_t* row = PixelRow(Bmp, r.top);
        for (Integer x = r.left; x < r.right; ++x) row[x] = mix(firstColor, x, r.top);
        break;
      }
      ForVerticalSteps(R, r, Data, 0, [&](TColorRun& run, Integer first, Integer last) {
        for (Integer y = first; y <= last; ++y) {
          const uint32_t pixel = run.Next();
          uint32_t* row = PixelRow(Bmp, y);
          for (Integer x = r.left; x < r.right; ++x) row[x] = mix(pixel, x, y);
        }
      });
      break;
    case 1: {
      std::vector<uint32_t> gradient(size_t(r.right), 0xFF000000u);
      PaintHorizontalRow(R, r, Data, gradient.data());
      if (Int64(R.right) - R.left == 1) gradient[size_t(r.left)] = firstColor;
      for (Integer y = r.top; y < r.bottom; ++y) {
        uint32_t* row = PixelRow(Bmp, y);
        for (Integer x = r.left; x < r.right; ++x) row[x] = mix(gradient[size_t(x)], x, y);
      }
      break;
    }
    default:
      break;
  }
}

void InitializesGradients() {
  // Started again without a shutdown, the unit still holds one reference.
  FinalizesGradients();
  gMsImg32 = win::LoadLibraryA("msimg32.dll");
  if (gMsImg32) gGradientFill = reinterpret_cast<TGradientFill>(win::GetProcAddress(gMsImg32, "GradientFill"));
}

void FinalizesGradients() {
  gGradientFill = nullptr;
  if (gMsImg32) win::FreeLibrary(gMsImg32);
  gMsImg32 = nullptr;
}

}  // namespace skin
