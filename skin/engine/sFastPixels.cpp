#include "skin/engine/sFastPixels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "platform/framework/Graphics.h"
#include "platform/win/gdi/Gdi.h"

RTL_IMPLEMENT_CLASS(skin::TacFast32)
RTL_IMPLEMENT_CLASS(skin::TacFastSum32)

namespace skin {

using rtl::Integer;

namespace {

// The first pixel and the row step of a bitmap with at least two rows. The
// bitmap gets its DIB section first, so the pixels stay where they are
// while its canvas draws.
bool Locate(gui::TBitmap* Bmp, uint8_t*& Origin, ptrdiff_t& RowStep) {
  if (!Bmp || Bmp->Width() < 2 || Bmp->Height() < 2 || !Is32Bit(Bmp)) return false;
  Bmp->Canvas()->Handle();
  Origin = Bmp->ScanLine(0);
  RowStep = Bmp->ScanLine(1) - Origin;
  return true;
}

uint8_t RoundToByte(double V) {
  const double r = std::nearbyint(V);  // the default rounding: half to even
  return uint8_t(r < 0 ? 0 : r > 255 ? 255 : r);
}

}  // namespace

bool Is32Bit(const gui::TBitmap* Bmp) {
  return Bmp && (Bmp->PixelFormat() == gui::pf32bit || Bmp->PixelFormat() == gui::pfDevice);
}

// ---------------------------------------------------------------- TacFast32

bool TacFast32::Attach(gui::TBitmap* Bmp) {
  FWidth = 0;
  if (!Locate(Bmp, FOrigin, FRowStep)) return false;
  FBitmap = Bmp;
  FWidth = Bmp->Width();
  FHeight = Bmp->Height();
  return true;
}

bool TacFast32::Attach(win::HBITMAP Dib) {
  FWidth = 0;
  win::DIBSECTION ds;
  if (win::GetObject(Dib, sizeof ds, &ds) != int(sizeof ds) || ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
    return false;
  const Integer w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
  if (w < 2 || h < 2) return false;
  const ptrdiff_t stride = ds.dsBm.bmWidthBytes;
  auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
  // A bottom-up section keeps its top row last.
  const bool topDown = ds.dsBmih.biHeight < 0;
  FOrigin = topDown ? bits : bits + ptrdiff_t(h - 1) * stride;
  FRowStep = topDown ? stride : -stride;
  FBitmap = nullptr;
  FWidth = w;
  FHeight = h;
  return true;
}

uint32_t TacFast32::GetPixel(Integer X, Integer Y) const {
  assert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight);
  return ExchangeRedBlue(Row(Y)[X]);
}

void TacFast32::SetPixel(Integer X, Integer Y, uint32_t Color) {
  assert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight);
  Row(Y)[X] = ExchangeRedBlue(Color);
}

void TacFast32::FillRect(const win::RECT& R, uint32_t Value) {
  Value |= 0xFF000000u;
  // Clipped: a rectangle reaching past the bitmap must not write outside it.
  const Integer left = std::max<Integer>(R.left, 0), right = std::min<Integer>(R.right, FWidth);
  const Integer top = std::max<Integer>(R.top, 0), bottom = std::min<Integer>(R.bottom, FHeight);
  for (Integer y = top; y < bottom; ++y) FillPixels(Row(y) + left, right - left, Value);
}

// ------------------------------------------------------------- TacFastSum32

bool TacFastSum32::Attach(gui::TBitmap* Src, gui::TBitmap* Dst) {
  if (!Locate(Src, FSrcOrigin, FSrcRowStep) || !Locate(Dst, FDstOrigin, FDstRowStep)) return false;
  FSrcBitmap = Src;
  FDstBitmap = Dst;
  FSrcFullWidth = Src->Width();
  FSrcFullHeight = Src->Height();
  FDstFullWidth = Dst->Width();
  FDstFullHeight = Dst->Height();
  FWidth = std::min(FSrcFullWidth, FDstFullWidth);
  FHeight = std::min(FSrcFullHeight, FDstFullHeight);
  return true;
}

void TacFastSum32::BlendRect() {
  assert(DstLeft >= 0 && DstTop >= 0 && DstRight <= FDstFullWidth && DstBottom <= FDstFullHeight);
  assert(SrcLeft >= 0 && SrcTop >= 0 && SrcRight <= FSrcFullWidth && SrcBottom <= FSrcFullHeight);
  assert(DstRight - DstLeft == SrcRight - SrcLeft && DstBottom - DstTop == SrcBottom - SrcTop);
  const unsigned w = DstWeight, s = 255 - w;
  const ptrdiff_t byteShift = ptrdiff_t(DstLeft - SrcLeft) * 4;
  const auto blendRow = [&](Integer y, bool RightToLeft) {
    uint8_t* d = FDstOrigin + ptrdiff_t(y) * FDstRowStep;
    const uint8_t* src = FSrcOrigin + ptrdiff_t(y - (DstBottom - SrcBottom)) * FSrcRowStep;
    const ptrdiff_t first = ptrdiff_t(DstLeft) * 4, last = ptrdiff_t(DstRight) * 4 - 1;
    if (RightToLeft)
      for (ptrdiff_t i = last; i >= first; --i) d[i] = uint8_t((d[i] * w + src[i - byteShift] * s + 127) >> 8);
    else
      for (ptrdiff_t i = first; i <= last; ++i) d[i] = uint8_t((d[i] * w + src[i - byteShift] * s + 127) >> 8);
  };
  // Within one bitmap the bytes go in the order that reads each source byte
  // before it is overwritten: from the far end when the destination lies
  // after the source in memory, from the near end otherwise.
  if (FSrcBitmap == FDstBitmap) {
    const uint8_t* dstFirst = FDstOrigin + ptrdiff_t(DstTop) * FDstRowStep + ptrdiff_t(DstLeft) * 4;
    const uint8_t* srcFirst = FSrcOrigin + ptrdiff_t(SrcTop) * FSrcRowStep + ptrdiff_t(SrcLeft) * 4;
    const bool descending = reinterpret_cast<uintptr_t>(dstFirst) > reinterpret_cast<uintptr_t>(srcFirst);
    const bool bottomUp = descending == (FDstRowStep > 0);
    for (Integer i = 0; i < DstBottom - DstTop; ++i) blendRow(bottomUp ? DstBottom - 1 - i : DstTop + i, descending);
    return;
  }
  // Bottom row first and right to left.
  for (Integer y = DstBottom - 1; y >= DstTop; --y) blendRow(y, true);
}

// ------------------------------------------------------------- the helpers

void FillPixels(uint32_t* Address, Integer Count, uint32_t Value) {
  if (Count > 0) std::fill_n(Address, Count, Value);
}

uint32_t ExchangeRedBlue(uint32_t Value) {
  return (Value & 0xFF00FF00u) | ((Value & 0xFF) << 16) | ((Value >> 16) & 0xFF);
}

uint32_t ExchangeRedBlueFast(uint32_t Value) {
  const uint32_t swapped = __builtin_bswap32(Value);  // 0xAARRGGBB -> 0xBBGGRRAA
  return (swapped >> 8) | (swapped << 24);
}

void FillBitmapRect(gui::TBitmap* Bmp, const win::RECT& R, Integer Color) {
  auto* fast = rtl::Create<TacFast32>();
  if (fast->Attach(Bmp)) fast->FillRect(R, ExchangeRedBlue(uint32_t(Color)));
  fast->Free();
}

void SetRectAlpha(gui::TBitmap* Bmp, const win::RECT& R, uint8_t Alpha, bool SkipKey) {
  if (!Is32Bit(Bmp)) return;
  const Integer left = std::max<Integer>(R.left, 0), right = std::min<Integer>(R.right, Bmp->Width());
  const Integer top = std::max<Integer>(R.top, 0), bottom = std::min<Integer>(R.bottom, Bmp->Height());
  const uint32_t alpha = uint32_t(Alpha) << 24;
  for (Integer y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(Bmp->ScanLine(y));
    for (Integer x = left; x < right; ++x)
      if (!SkipKey || row[x] != clKeyPixel) row[x] = (row[x] & 0x00FFFFFF) | alpha;
  }
}

uint32_t MixColors(uint32_t First, uint32_t Second, double Factor) {
  uint32_t result = First & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = (First >> shift) & 0xFF, b = (Second >> shift) & 0xFF;
    result |= uint32_t(RoundToByte(a * Factor + b * (1 - Factor))) << shift;
  }
  return result;
}

uint32_t ChangeColorSaturation(Integer Amount, uint32_t Color) {
  if (Amount == 0) return Color;
  const double avg = (double(Color & 0xFF) + double((Color >> 8) & 0xFF) + double((Color >> 16) & 0xFF)) / 3;
  uint32_t result = Color & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double x = (Color >> shift) & 0xFF;
    result |= uint32_t(RoundToByte(x - (avg - x) * Amount / 100)) << shift;
  }
  return result;
}

uint32_t RotatePixelHue(Integer Degrees, uint32_t Value) {
  const int r = (Value >> 16) & 0xFF, g = (Value >> 8) & 0xFF, b = Value & 0xFF;
  const int v = std::max({r, g, b}), m = std::min({r, g, b}), d = v - m;
  const double s = v == 0 ? 0 : double(d) / v;
  if (s == 0) return Value;
  const double k = 60.0 / d;
  double h = v == r ? (g - b) * k : v == g ? 120 + (b - r) * k : 240 + (r - g) * k;
  if (h < 0) h += 360;
  // The offset is a published property that form files store: any value
  // may come, and only its remainder turns the hue. Reduced first, the sum
  // stays far inside an int.
  int hue = int(std::nearbyint(h + Degrees % 360)) % 360;
  // A negative offset can take the total below 0: bring it into 0..359
  // rather than land in a sector of no meaning.
  if (hue < 0) hue += 360;
  const double hh = hue / 60.0;
  const int sector = int(hh);
  const double f = hh - sector;
  const auto channel = [](double x) { return int(RoundToByte(std::min(std::max(x, 0.0), 255.0))); };
  const int p = channel(v * (1 - s)), q = channel(v * (1 - f * s)), t = channel(v * (1 - (1 - f) * s));
  // Red, green and blue by sector; "any other" sector takes the last row.
  const int rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  const int* c = rgb[sector >= 0 && sector < 5 ? sector : 5];
  const int nr = c[0], ng = c[1], nb = c[2];
  return (Value & 0xFF000000u) | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
}

uint32_t ChangeColorHue(Integer Degrees, uint32_t Color) {
  // A whole turn is no turn.
  Degrees %= 360;
  if (Degrees == 0) return Color;
  return ExchangeRedBlue(RotatePixelHue(Degrees, ExchangeRedBlue(Color)));
}

}  // namespace skin
