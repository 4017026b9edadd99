// Blends and whole-bitmap effects on 32-bit bitmaps: constant-opacity,
// keyed and per-pixel alpha blends (32-bit PNG pictures are drawn through
// BlendPicture), tinting, grey and colour transforms, the Gaussian blur of
// text glow and the soft rounded shadow. Unless said otherwise the key
// colour is clFuchsia compared as the whole pixel value 0x00FF00FF, the
// destination keeps its alpha byte, and to blend a byte d toward s with
// weight w is (d * (256 - w) + s * w) div 256.
#pragma once

#include <cstdint>

#include "platform/rtl/Scope.h"
#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

struct TParentBgInfo;

// "No tint" for BlendPicture.
constexpr rtl::Integer clNoTint = 0x1FFFFFFF;

// The parent's pixel behind destination pixel (X, Y) of a record, made
// opaque; false when it lies outside the parent's image.
bool ParentPixel(const TParentBgInfo& Info, rtl::Integer X, rtl::Integer Y, uint32_t& Pixel);
// The record with its offsets moved by (DX, DY), each kept within the
// integer range (a parent that far off lies outside any image either way).
TParentBgInfo ShiftedBgInfo(const TParentBgInfo& Info, rtl::Int64 DX, rtl::Int64 DY);
// The record, its bitmap read from a copy (kept in Copy, as SourceApart
// keeps one) where it is Dst and names another place of it than the pixel
// painted: a parent pixel read there could already be painted over. At its
// own place each pixel is read before it is painted, and no copy is made.
TParentBgInfo ParentApart(gui::TBitmap* Dst, const TParentBgInfo& Info, rtl::TOwnedPtr<gui::TBitmap>& Copy);
// Lays the source rectangle onto the destination at the point; each byte,
// alpha included, becomes (d * DstWeight + s * (255 - DstWeight) + 127)
// div 256. Clipped to both bitmaps.
void BlendBitmapAt(gui::TBitmap* Dst, gui::TBitmap* Src, uint8_t DstWeight, const win::RECT& SrcRect,
                   const win::POINT& DstPoint);
// Lays SrcRect (right and bottom included) at (X, Y): each colour byte
// becomes round(s - (s - d) * Factor); source pixels of the key colour are
// left out.
void BlendRectKeyed(gui::TBitmap* Dst, rtl::Integer X, rtl::Integer Y, gui::TBitmap* Src, const win::RECT& SrcRect,
                    double Factor, rtl::Integer KeyColor);
// Each colour byte in R becomes round(p * x + (1 - p) * c), p = Percent / 100.
void BlendRectToColor(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Percent, rtl::Integer Color);
// Each colour byte of a pixel that is not the key becomes
// round(Factor * x + (1 - Factor) * c).
void TintBitmap(gui::TBitmap* Bmp, rtl::Integer Color, double Factor);
// Each pixel's colour bytes become (red + green + blue) div 3.
void GrayscaleBitmap(gui::TBitmap* Bmp);
// Hue rotation and saturation of every pixel that is neither the key nor
// grey.
void ChangeBitmapHue(gui::TBitmap* Bmp, rtl::Integer Degrees);
void ChangeBitmapSaturation(gui::TBitmap* Bmp, rtl::Integer Amount);
// The same on the pixels of R only (clipped to the bitmap).
void ChangeBitmapHue(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Degrees);
void ChangeBitmapSaturation(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Amount);
// Blends the source by its own alpha; with a ready background record key
// pixels take the parent's pixels (Fill) or are left.
void BlendRectBySourceAlpha(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                            const TParentBgInfo& BgInfo, bool Fill);
// A 32-bit picture with per-pixel alpha (Src is made 32-bit first), tinted
// (clNoTint for none), made more transparent by Transparency percent, and
// with a fading reflection below it.
void BlendPicture(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                  const TParentBgInfo& BgInfo, bool Fill, rtl::Integer Tint, rtl::Integer Transparency,
                  bool Reflection);
// Each colour byte becomes (a * w + b * (256 - w)) div 256 with w the
// weight or the mask's byte; the sources (and mask) must be equal in size.
void BlendBitmaps(gui::TBitmap* Dst, gui::TBitmap* First, gui::TBitmap* Second, gui::TBitmap* Mask, uint8_t Weight);
// Each colour byte becomes (x * m + c * (256 - m)) div 256: a white mask
// keeps the picture, a black one gives the colour.
void ApplyMaskColor(gui::TBitmap* Bmp, gui::TBitmap* Mask, rtl::Integer Color);
// A soft shadow of the colour with rounded corners over R: the full colour
// in the middle at transparency 0, nothing at 100.
void PaintSoftRoundShadow(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Transparency, rtl::Integer Color,
                          rtl::Integer Steps, rtl::Integer CornerSize);
// Blurs an 8-bit bitmap with a Gaussian of the given sigma (rows, then
// columns).
void GaussianBlurMask(gui::TBitmap* Bmp, double Sigma);

}  // namespace skin
