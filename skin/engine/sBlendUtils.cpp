#include "skin/engine/sBlendUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinCommands.h"

namespace skin {

using rtl::Int64;
using rtl::Integer;

namespace {

uint32_t* PixelRow(gui::TBitmap* Bmp, Integer Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y)); }

uint8_t Byte(uint32_t Pixel, int Channel) { return uint8_t(Pixel >> (8 * Channel)); }

// d toward s with weight w (0..255).
uint8_t Toward(unsigned D, unsigned S, unsigned W) { return uint8_t((D * (256 - W) + S * W) >> 8); }

// A caller's factor may be NaN or infinite: NaN gives 0, the infinities
// the ends.
uint8_t RoundByte(double V) {
  const double r = std::nearbyint(V);
  return uint8_t(!(r >= 0) ? 0 : r > 255 ? 255 : r);
}

// The colour's bytes in pixel order (blue first).
void ColorBytes(Integer Color, uint8_t (&C)[3]) {
  const win::COLORREF rgb = gui::ColorToRGB(Color);
  C[0] = uint8_t(rgb >> 16), C[1] = uint8_t(rgb >> 8), C[2] = uint8_t(rgb);
}

// Applies F to the three colour bytes of every pixel of R (clipped).
// A 32-bit bitmap with pixels: one of no width or no height has no rows to
// fetch.
bool HasPixels(gui::TBitmap* Bmp) { return Is32Bit(Bmp) && Bmp->Width() > 0 && Bmp->Height() > 0; }

template <class F>
void ForEachPixel(gui::TBitmap* Bmp, win::RECT R, F&& Change) {
  if (!HasPixels(Bmp)) return;
  R.left = std::max<Integer>(R.left, 0), R.top = std::max<Integer>(R.top, 0);
  R.right = std::min(R.right, Bmp->Width()), R.bottom = std::min(R.bottom, Bmp->Height());
  for (Integer y = R.top; y < R.bottom; ++y) {
    uint32_t* row = PixelRow(Bmp, y);
    for (Integer x = R.left; x < R.right; ++x) row[x] = Change(row[x]);
  }
}

template <class F>
void ForEachPixel(gui::TBitmap* Bmp, F&& Change) {
  if (Bmp) ForEachPixel(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, Change);
}

// The rows and columns two rectangles of two bitmaps share.
struct TOverlap {
  Integer DstX, DstY, SrcX, SrcY, Width, Height;
};

bool Overlap(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src, TOverlap& O) {
  // In 64 bits: rectangles and places at the ends of the integer range are
  // no overflow, only far outside both bitmaps.
  Int64 dstX = DstRect.left, dstY = DstRect.top, srcX = SrcRect.left, srcY = SrcRect.top;
  Int64 width = std::min(Int64(DstRect.right) - DstRect.left, Int64(SrcRect.right) - SrcRect.left);
  Int64 height = std::min(Int64(DstRect.bottom) - DstRect.top, Int64(SrcRect.bottom) - SrcRect.top);
  if (dstX < 0 || srcX < 0) {
    const Int64 shift = -std::min(dstX, srcX);
    dstX += shift, srcX += shift, width -= shift;
  }
  if (dstY < 0 || srcY < 0) {
    const Int64 shift = -std::min(dstY, srcY);
    dstY += shift, srcY += shift, height -= shift;
  }
  width = std::min({width, Dst->Width() - dstX, Src->Width() - srcX});
  height = std::min({height, Dst->Height() - dstY, Src->Height() - srcY});
  if (width <= 0 || height <= 0) return false;
  O = {Integer(dstX), Integer(dstY), Integer(srcX), Integer(srcY), Integer(width), Integer(height)};
  return true;
}

// The Gaussian weights around index 100, cut where the tails carry less
// than about one grey level; answers the radius.
Integer MakeGaussKernel(double Sigma, double (&W)[201]) {
  double sum = 0;
  for (int i = 0; i <= 200; ++i) sum += W[i] = std::exp(-double((i - 100) * (i - 100)) / (2 * Sigma * Sigma));
  for (double& w : W) w /= sum;
  Integer radius = 100;
  for (double tail = 0; tail < 1.0 / 510 && radius > 1; --radius) tail += 2 * W[100 + radius];
  sum = 0;
  for (Integer k = -radius; k <= radius; ++k) sum += W[100 + k];
  for (Integer k = -radius; k <= radius; ++k) W[100 + k] /= sum;
  return radius;
}

// One line of Length bytes, Step apart, convolved with the kernel.
void BlurLine(uint8_t* Line, Integer Length, ptrdiff_t Step, const double (&W)[201], Integer Radius,
              std::vector<uint8_t>& Out) {
  Out.resize(size_t(Length));
  for (Integer i = 0; i < Length; ++i) {
    double sum = 0;
    for (Integer k = -Radius; k <= Radius; ++k) sum += W[100 + k] * Line[std::clamp(i - k, 0, Length - 1) * Step];
    // The weights add up to 1 only within rounding: a line of one value
    // keeps it.
    sum += 1e-6;
    Out[size_t(i)] = sum >= 255 ? 255 : !(sum >= 0) ? 0 : uint8_t(sum);
  }
  for (Integer i = 0; i < Length; ++i) Line[i * Step] = Out[size_t(i)];
}

// Walks the shared rows and columns of the two bitmaps. With a ready
// background record key pixels are not blended: with Fill they take the
// parent's pixel, without it they are left. Every other pixel goes to
// Blend(destination pixel, source pixel).
template <class F>
void ForEachOverlapPixel(const TOverlap& O, gui::TBitmap* Dst, gui::TBitmap* Src, const TParentBgInfo& BgInfo,
                         bool Fill, F&& Blend) {
  rtl::TOwnedPtr<gui::TBitmap> copy;
  const TParentBgInfo parentInfo = BgInfo.Ready && Fill ? ParentApart(Dst, BgInfo, copy) : BgInfo;
  for (Integer row = 0; row < O.Height; ++row) {
    const uint32_t* s = PixelRow(Src, O.SrcY + row) + O.SrcX;
    uint32_t* d = PixelRow(Dst, O.DstY + row) + O.DstX;
    for (Integer col = 0; col < O.Width; ++col) {
      if (BgInfo.Ready && s[col] == clKeyPixel) {
        uint32_t parent;
        if (Fill && ParentPixel(parentInfo, O.DstX + col, O.DstY + row, parent)) d[col] = parent;
        continue;
      }
      Blend(d[col], s[col]);
    }
  }
}

}  // namespace

bool ParentPixel(const TParentBgInfo& Info, Integer X, Integer Y, uint32_t& Pixel) {
  gui::TBitmap* parent = Info.Bmp;
  const Int64 px = Int64(Info.X) + X, py = Int64(Info.Y) + Y;
  if (!parent || px < 0 || py < 0 || px >= parent->Width() || py >= parent->Height()) return false;
  const Integer x = Integer(px), y = Integer(py);
  Pixel = 0xFF000000u | (Is32Bit(parent) ? PixelRow(parent, y)[x] & 0x00FFFFFF : parent->PixelRGB(x, y));
  return true;
}

TParentBgInfo ShiftedBgInfo(const TParentBgInfo& Info, Int64 DX, Int64 DY) {
  const auto shifted = [](Integer From, Int64 By) {
    return Integer(std::clamp<Int64>(From + By, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max()));
  };
  TParentBgInfo moved = Info;
  moved.X = shifted(Info.X, DX);
  moved.Y = shifted(Info.Y, DY);
  return moved;
}

TParentBgInfo ParentApart(gui::TBitmap* Dst, const TParentBgInfo& Info, rtl::TOwnedPtr<gui::TBitmap>& Copy) {
  TParentBgInfo apart = Info;
  if (Info.X != 0 || Info.Y != 0) apart.Bmp = SourceApart(Dst, Info.Bmp, Copy);
  return apart;
}

void BlendBitmapAt(gui::TBitmap* Dst, gui::TBitmap* Src, uint8_t DstWeight, const win::RECT& SrcRect,
                   const win::POINT& DstPoint) {
  if (!Dst || !Src) return;
  // Clipped in 64 bits: a point or rectangle at the ends of the integer
  // range lies outside, it does not wrap around into the bitmaps.
  Int64 left = SrcRect.left, top = SrcRect.top, right = SrcRect.right, bottom = SrcRect.bottom;
  Int64 px = DstPoint.x, py = DstPoint.y;
  if (px < 0) left -= px, px = 0;
  if (py < 0) top -= py, py = 0;
  if (left < 0) px -= left, left = 0;
  if (top < 0) py -= top, top = 0;
  if (right <= left || bottom <= top || px >= Dst->Width() || py >= Dst->Height() || left >= Src->Width() ||
      top >= Src->Height())
    return;
  right = std::min({right, Int64(Src->Width()), left + Dst->Width() - px});
  bottom = std::min({bottom, Int64(Src->Height()), top + Dst->Height() - py});
  if (right <= left || bottom <= top) return;
  const win::RECT r{Integer(left), Integer(top), Integer(right), Integer(bottom)};
  const win::POINT p{Integer(px), Integer(py)};
  auto sum = rtl::CreateOwned<TacFastSum32>();
  if (!sum->Attach(Src, Dst)) return;
  sum->DstWeight = DstWeight;
  sum->DstLeft = p.x, sum->DstTop = p.y;
  sum->DstRight = p.x + (r.right - r.left), sum->DstBottom = p.y + (r.bottom - r.top);
  sum->SrcLeft = r.left, sum->SrcTop = r.top, sum->SrcRight = r.right, sum->SrcBottom = r.bottom;
  sum->BlendRect();
}

void BlendRectKeyed(gui::TBitmap* Dst, Integer X, Integer Y, gui::TBitmap* Src, const win::RECT& SrcRect, double Factor,
                    Integer KeyColor) {
  if (!HasPixels(Dst) || !HasPixels(Src)) return;
  if (Src == Dst) {
    const rtl::TOwnedPtr<gui::TBitmap> copy(CopyOfBitmap(Src));
    BlendRectKeyed(Dst, X, Y, copy.get(), SrcRect, Factor, KeyColor);
    return;
  }
  // Places in 64 bits: a start at the ends of the integer range lies
  // outside the destination, it does not wrap around into it.
  Int64 left = SrcRect.left, top = SrcRect.top, x0 = X, y0 = Y;
  if (left < 0) x0 -= left, left = 0;
  if (top < 0) y0 -= top, top = 0;
  const Int64 right = std::min<Int64>(SrcRect.right, Src->Width() - 1);
  const Int64 bottom = std::min<Int64>(SrcRect.bottom, Src->Height() - 1);
  // Rows above the destination and columns beside it are left out.
  const Int64 firstRow = std::max(top, top - y0), firstCol = std::max(left, left - x0);
  const Int64 lastCol = std::min(right, left - x0 + Dst->Width() - 1);
  const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor));
  for (Int64 sy = firstRow; sy <= bottom; ++sy) {
    const Int64 dy = y0 + sy - top;
    if (dy >= Dst->Height()) break;
    const uint32_t* s = PixelRow(Src, Integer(sy));
    uint32_t* d = PixelRow(Dst, Integer(dy));
    for (Int64 sx = firstCol; sx <= lastCol; ++sx) {
      const Integer dx = Integer(x0 + sx - left);
      if (s[sx] == key) continue;
      uint32_t out = d[dx] & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const double sv = Byte(s[sx], c), dv = Byte(d[dx], c);
        out |= uint32_t(RoundByte(sv - (sv - dv) * Factor)) << (8 * c);
      }
      d[dx] = out;
    }
  }
}

void BlendRectToColor(gui::TBitmap* Bmp, const win::RECT& R, Integer Percent, Integer Color) {
  uint8_t c[3];
  ColorBytes(Color, c);
  const double p = Percent / 100.0;
  ForEachPixel(Bmp, R, [&](uint32_t px) {
    uint32_t out = px & 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= uint32_t(RoundByte(p * Byte(px, k) + (1 - p) * c[k])) << (8 * k);
    return out;
  });
}

void TintBitmap(gui::TBitmap* Bmp, Integer Color, double Factor) {
  uint8_t c[3];
  ColorBytes(Color, c);
  ForEachPixel(Bmp, [&](uint32_t px) {
    if (px == clKeyPixel) return px;
    uint32_t out = px & 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= uint32_t(RoundByte(Factor * Byte(px, k) + (1 - Factor) * c[k])) << (8 * k);
    return out;
  });
}

void GrayscaleBitmap(gui::TBitmap* Bmp) {
  ForEachPixel(Bmp, [](uint32_t px) {
    const uint32_t g = (unsigned(Byte(px, 0)) + Byte(px, 1) + Byte(px, 2)) / 3;
    return (px & 0xFF000000u) | g << 16 | g << 8 | g;
  });
}

namespace {

bool IsGrey(uint32_t Px) { return Byte(Px, 0) == Byte(Px, 1) && Byte(Px, 1) == Byte(Px, 2); }

}  // namespace

void ChangeBitmapHue(gui::TBitmap* Bmp, Integer Degrees) {
  if (Bmp) ChangeBitmapHue(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, Degrees);
}

void ChangeBitmapHue(gui::TBitmap* Bmp, const win::RECT& R, Integer Degrees) {
  ForEachPixel(Bmp, R, [&](uint32_t px) { return px == clKeyPixel || IsGrey(px) ? px : RotatePixelHue(Degrees, px); });
}

void ChangeBitmapSaturation(gui::TBitmap* Bmp, Integer Amount) {
  if (Bmp) ChangeBitmapSaturation(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, Amount);
}

void ChangeBitmapSaturation(gui::TBitmap* Bmp, const win::RECT& R, Integer Amount) {
  ForEachPixel(Bmp, R,
               [&](uint32_t px) { return px == clKeyPixel || IsGrey(px) ? px : ChangeColorSaturation(Amount, px); });
}

void BlendRectBySourceAlpha(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                            const TParentBgInfo& BgInfo, bool Fill) {
  TOverlap o;
  if (!Is32Bit(Dst) || !Is32Bit(Src) || !Overlap(DstRect, SrcRect, Dst, Src, o)) return;
  if (Src == Dst) {
    const rtl::TOwnedPtr<gui::TBitmap> copy(CopyOfBitmap(Src));
    BlendRectBySourceAlpha(DstRect, SrcRect, Dst, copy.get(), BgInfo, Fill);
    return;
  }
  ForEachOverlapPixel(o, Dst, Src, BgInfo, Fill, [](uint32_t& dp, uint32_t sp) {
    const unsigned a = sp >> 24;
    uint32_t out = dp & 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= uint32_t(Toward(Byte(dp, k), Byte(sp, k), a)) << (8 * k);
    if (a != 0) {
      const unsigned da = dp >> 24;
      out = (out & 0x00FFFFFF) | (da + a * (255 - da) / 255) << 24;
    }
    dp = out;
  });
}

void BlendPicture(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                  const TParentBgInfo& BgInfo, bool Fill, Integer Tint, Integer Transparency, bool Reflection) {
  if (!Dst || !Src || !Is32Bit(Dst)) return;
  if (Src == Dst) {
    const rtl::TOwnedPtr<gui::TBitmap> copy(CopyOfBitmap(Src));
    BlendPicture(DstRect, SrcRect, Dst, copy.get(), BgInfo, Fill, Tint, Transparency, Reflection);
    return;
  }
  Src->SetPixelFormat(gui::pf32bit);
  TOverlap o;
  if (!Overlap(DstRect, SrcRect, Dst, Src, o)) return;
  const bool tinted = Tint != clNoTint;
  uint8_t tint[3] = {};
  if (tinted) ColorBytes(Tint, tint);
  const Integer t = std::clamp<Integer>(Transparency, 0, 100);
  // The colour bytes a source pixel is blended toward.
  const auto target = [&](uint32_t sp, uint8_t(&v)[3]) {
    if (!tinted) {
      for (int k = 0; k < 3; ++k) v[k] = Byte(sp, k);
      return;
    }
    const unsigned g = (unsigned(Byte(sp, 0)) + Byte(sp, 1) + Byte(sp, 2)) / 3;
    for (int k = 0; k < 3; ++k) v[k] = uint8_t(std::min(255.0, std::nearbyint(g * tint[k] / 255.0)));
  };
  const auto blend = [](uint32_t& dp, const uint8_t(&v)[3], unsigned w) {
    uint32_t out = dp & 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= uint32_t(Toward(Byte(dp, k), v[k], w)) << (8 * k);
    dp = out;
  };
  const bool keepLargerAlpha = t == 0 && BgInfo.Ready && !tinted;
  ForEachOverlapPixel(o, Dst, Src, BgInfo, Fill, [&](uint32_t& dp, uint32_t sp) {
    const unsigned a = sp >> 24;
    uint8_t v[3];
    target(sp, v);
    blend(dp, v, t == 0 ? a : unsigned((100 - t) * Integer(a) / 100));
    if (keepLargerAlpha && a > (dp >> 24)) dp = (dp & 0x00FFFFFF) | a << 24;
  });
  if (!Reflection) return;
  // The reflection is the whole picture's, mirrored below its bottom: a
  // picture cut by the destination's top or left reflects as it would uncut.
  const Int64 height = std::min(Int64(DstRect.bottom) - DstRect.top, Int64(SrcRect.bottom) - SrcRect.top);
  const Int64 half = height / 2;
  const Int64 bottom = Int64(DstRect.top) + height, srcBottom = Int64(SrcRect.top) + height;
  const Int64 rows = std::min(half, Dst->Height() - bottom - 1);
  if (rows < 1) return;
  // Rows above the destination are skipped, their fading counted.
  const Int64 first = std::max<Int64>(1, -bottom), step = 255 / half;
  unsigned fade = unsigned(255 - std::min<Int64>(255, (first - 1) * step));
  for (Int64 k = first; k <= rows; ++k) {
    const Int64 dy = bottom + k, sy = srcBottom - k - 1;
    if (dy >= 0 && sy >= 0 && sy < Src->Height()) {
      const uint32_t* s = PixelRow(Src, Integer(sy)) + o.SrcX;
      uint32_t* d = PixelRow(Dst, Integer(dy)) + o.DstX;
      for (Integer col = 0; col < o.Width; ++col) {
        const uint32_t sp = s[col];
        if (sp == clKeyPixel) continue;
        const unsigned a = sp >> 24;
        const unsigned w = t == 0 ? fade * (a / 3) / 255 : unsigned((100 - t) * Integer(a) / 300) * fade / 255;
        uint8_t v[3];
        target(sp, v);
        blend(d[col], v, w);
      }
    }
    fade -= std::min(fade, unsigned(step));
  }
}

void BlendBitmaps(gui::TBitmap* Dst, gui::TBitmap* First, gui::TBitmap* Second, gui::TBitmap* Mask, uint8_t Weight) {
  if (!HasPixels(Dst) || !HasPixels(First) || !Is32Bit(Second)) return;
  const Integer w = First->Width(), h = First->Height();
  if (Second->Width() != w || Second->Height() != h || Dst->Width() < w || Dst->Height() < h) return;
  if (Mask && (!Is32Bit(Mask) || Mask->Width() != w || Mask->Height() != h)) return;
  for (Integer y = 0; y < h; ++y) {
    const uint32_t *a = PixelRow(First, y), *b = PixelRow(Second, y), *m = Mask ? PixelRow(Mask, y) : nullptr;
    uint32_t* d = PixelRow(Dst, y);
    for (Integer x = 0; x < w; ++x) {
      uint32_t out = d[x] & 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const unsigned weight = m ? Byte(m[x], k) : Weight;
        out |= ((Byte(a[x], k) * weight + Byte(b[x], k) * (256 - weight)) >> 8) << (8 * k);
      }
      d[x] = out;
    }
  }
}

void ApplyMaskColor(gui::TBitmap* Bmp, gui::TBitmap* Mask, Integer Color) {
  if (!HasPixels(Bmp) || !Is32Bit(Mask) || Bmp->Width() != Mask->Width() || Bmp->Height() != Mask->Height()) return;
  uint8_t c[3];
  ColorBytes(Color, c);
  for (Integer y = 0; y < Bmp->Height(); ++y) {
    uint32_t* row = PixelRow(Bmp, y);
    const uint32_t* m = PixelRow(Mask, y);
    for (Integer x = 0; x < Bmp->Width(); ++x) {
      uint32_t out = row[x] & 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const unsigned mk = Byte(m[x], k);
        out |= ((Byte(row[x], k) * mk + c[k] * (256 - mk)) >> 8) << (8 * k);
      }
      row[x] = out;
    }
  }
}

void PaintSoftRoundShadow(gui::TBitmap* Bmp, const win::RECT& R, Integer Transparency, Integer Color, Integer Steps,
                          Integer CornerSize) {
  if (!Is32Bit(Bmp)) return;
  win::RECT area{std::max<Integer>(R.left, 0), std::max<Integer>(R.top, 0), std::min(R.right, Bmp->Width()),
                 std::min(R.bottom, Bmp->Height())};
  // Empty before its size is taken: a right edge at the integer limit less
  // the left would overflow.
  if (area.right <= area.left || area.bottom <= area.top) return;
  const Integer w = area.right - area.left, h = area.bottom - area.top;
  auto copy = rtl::TOwnedPtr<gui::TBitmap>(CreateBitmap32(w, h));
  auto mask = rtl::TOwnedPtr<gui::TBitmap>(CreateBitmap32(w, h));
  for (Integer y = 0; y < h; ++y) std::copy_n(PixelRow(Bmp, area.top + y) + area.left, w, PixelRow(copy.get(), y));
  // Steps and corners below none are none: the rings are inset by them.
  const Integer n = std::clamp(Steps, 0, std::min(w, h) / 2), k = std::clamp(CornerSize, 0, std::min(w, h) / 2);
  // A byte: transparency beyond 0..100 is no more than none or all.
  const Integer d = std::clamp<Integer>(Transparency, 0, 100) * 255 / 100;
  gui::TCanvas* canvas = mask->Canvas();
  // Outside the rounded rings the picture stays as it is (a white mask),
  // so corners take no colour and transparency 100 leaves no shadow.
  canvas->Brush()->SetColor(gui::clWhite);
  canvas->FillRect(win::RECT{0, 0, w, h});
  canvas->Pen()->SetStyle(gui::psClear);
  const auto ring = [&](Integer inset, Integer corner, Integer grey) {
    canvas->Brush()->SetColor(grey * 0x010101);
    canvas->RoundRect(inset, inset, w - inset, h - inset, corner, corner);
  };
  for (Integer t = 0; t <= n; ++t)
    ring(t, k, t == 0 ? 255 : d + Integer(std::nearbyint(double(255 - d) / (n + 1) * (n + 1 - t))));
  ring(n, n, d);
  ApplyMaskColor(copy.get(), mask.get(), Color);
  for (Integer y = 0; y < h; ++y) std::copy_n(PixelRow(copy.get(), y), w, PixelRow(Bmp, area.top + y) + area.left);
}

void GaussianBlurMask(gui::TBitmap* Bmp, double Sigma) {
  // A sigma whose square is lost below the smallest double blurs nothing
  // (and would divide 0 by 0).
  if (!Bmp || Bmp->PixelFormat() != gui::pf8bit || Bmp->Empty() || !(Sigma > 0) || !(2 * Sigma * Sigma > 0)) return;
  double w[201];
  const Integer radius = MakeGaussKernel(Sigma, w);
  const Integer width = Bmp->Width(), height = Bmp->Height();
  std::vector<uint8_t> out;
  for (Integer y = 0; y < height; ++y) BlurLine(Bmp->ScanLine(y), width, 1, w, radius, out);
  const ptrdiff_t step = height > 1 ? Bmp->ScanLine(1) - Bmp->ScanLine(0) : 0;
  for (Integer x = 0; x < width; ++x) BlurLine(Bmp->ScanLine(0) + x, height, step, w, radius, out);
}

}  // namespace skin
