// Fast access to the pixels of 32-bit bitmaps and the colour helpers every
// painting routine uses. A pixel is stored blue, green, red, alpha: read as
// a 32-bit value it is 0xAARRGGBB ("pixel order"); a framework colour holds
// red in its lowest byte, 0x00BBGGRR ("colour order"). The accessors learn
// the first pixel and the signed distance between rows once, from scan
// lines 0 and 1, and reach any pixel with one multiplication.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

// The transparent key of cached images and glyphs; the same in both orders.
constexpr uint32_t clKeyPixel = 0x00FF00FF;

// Reads and writes the pixels of one 32-bit bitmap. Made and freed around
// one operation. Pixel reads and writes are not checked against the bitmap
// (debug builds assert): callers clip first.
class TacFast32 : public rtl::TObject {
  RTL_DECLARE_CLASS(TacFast32, rtl::TObject)
 public:
  // False, with Width 0, for a bitmap under 2 x 2 pixels (two scan lines
  // give the row step). The bitmap must already be 32-bit.
  bool Attach(gui::TBitmap* Bmp);
  // A 32-bit DIB section of either row order.
  bool Attach(win::HBITMAP Dib);

  // The pixel as a colour with its alpha on top: 0xAABBGGRR.
  uint32_t GetPixel(rtl::Integer X, rtl::Integer Y) const;
  void SetPixel(rtl::Integer X, rtl::Integer Y, uint32_t Color);
  // Fills the rectangle, clipped to the bitmap, with the pixel value made
  // opaque.
  void FillRect(const win::RECT& R, uint32_t Value);

  uint32_t* Row(rtl::Integer Y) const { return reinterpret_cast<uint32_t*>(FOrigin + ptrdiff_t(Y) * FRowStep); }

  gui::TBitmap* Bitmap() const { return FBitmap; }
  rtl::Integer Width() const { return FWidth; }
  rtl::Integer Height() const { return FHeight; }
  ptrdiff_t RowStep() const { return FRowStep; }
  uint8_t* Origin() const { return FOrigin; }

 private:
  gui::TBitmap* FBitmap = nullptr;
  rtl::Integer FWidth = 0;
  rtl::Integer FHeight = 0;
  ptrdiff_t FRowStep = 0;
  uint8_t* FOrigin = nullptr;
};

// Blends a rectangle of one 32-bit bitmap into another with one constant
// weight. After a successful Attach the caller sets DstWeight and both
// rectangles (equal in size, non-empty and inside their bitmaps).
class TacFastSum32 : public rtl::TObject {
  RTL_DECLARE_CLASS(TacFastSum32, rtl::TObject)
 public:
  // False when either bitmap is under 2 x 2 pixels.
  bool Attach(gui::TBitmap* Src, gui::TBitmap* Dst);
  // Every byte of the destination rectangle, alpha included, becomes
  // (d * DstWeight + s * (255 - DstWeight) + 127) div 256.
  void BlendRect();

  gui::TBitmap* SrcBitmap() const { return FSrcBitmap; }
  gui::TBitmap* DstBitmap() const { return FDstBitmap; }
  // The smaller of the two widths and heights.
  rtl::Integer Width() const { return FWidth; }
  rtl::Integer Height() const { return FHeight; }

  uint8_t DstWeight = 0;
  rtl::Integer DstLeft = 0, DstTop = 0, DstRight = 0, DstBottom = 0;
  rtl::Integer SrcLeft = 0, SrcTop = 0, SrcRight = 0, SrcBottom = 0;

 private:
  gui::TBitmap* FSrcBitmap = nullptr;
  gui::TBitmap* FDstBitmap = nullptr;
  rtl::Integer FWidth = 0, FHeight = 0;
  rtl::Integer FSrcFullWidth = 0, FSrcFullHeight = 0, FDstFullWidth = 0, FDstFullHeight = 0;
  uint8_t* FSrcOrigin = nullptr;
  uint8_t* FDstOrigin = nullptr;
  ptrdiff_t FSrcRowStep = 0, FDstRowStep = 0;
};

// Writes the value into Count consecutive pixels; nothing for Count <= 0.
void FillPixels(uint32_t* Address, rtl::Integer Count, uint32_t Value);
// Exchange the first and third byte, keep the second and fourth: colour
// order to pixel order and back.
uint32_t ExchangeRedBlue(uint32_t Value);
uint32_t ExchangeRedBlueFast(uint32_t Value);
// Fills the rectangle (clipped) with the RGB colour, opaque; nothing for
// bitmaps under 2 x 2.
void FillBitmapRect(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Color);
// Sets the alpha byte in the rectangle (clipped); with SkipKey the pixels
// whose whole value is clKeyPixel keep theirs.
void SetRectAlpha(gui::TBitmap* Bmp, const win::RECT& R, uint8_t Alpha, bool SkipKey);
// Per colour byte First * Factor + Second * (1 - Factor), rounded half to
// even; the top byte is First's.
uint32_t MixColors(uint32_t First, uint32_t Second, double Factor);
// Positive amounts saturate, -100 gives grey; the top byte stays.
uint32_t ChangeColorSaturation(rtl::Integer Amount, uint32_t Color);
inline uint32_t ApplySaturation(uint32_t Color, rtl::Integer Amount) { return ChangeColorSaturation(Amount, Color); }
// Rotates the hue of a pixel-order value (red in byte 2) by Degrees.
uint32_t RotatePixelHue(rtl::Integer Degrees, uint32_t Value);
// The same for a colour-order value.
uint32_t ChangeColorHue(rtl::Integer Degrees, uint32_t Color);

// Whether the bitmap keeps 4 bytes per pixel.
bool Is32Bit(const gui::TBitmap* Bmp);

}  // namespace skin
