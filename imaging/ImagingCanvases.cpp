/*
 * Draws lines, rectangles, blends and filters on a caller's image that a canvas is bound to. The
 * base class handles many formats by fetching and storing pixels as floats, while the 32-bit
 * canvas works on its rows directly and falls back to the base for what it does not cover.
 * UpdateCanvasState records the image's size, format and pixel address; drawing first compares the
 * image with that record, then clips to the image and writes. A registry maps formats to canvas
 * classes, and CreateCanvas makes an instance and binds it in a second step.
 */
#include "imaging/ImagingCanvases.h"

#include <algorithm>
#include <cstring>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TImagingCanvas)
RTL_IMPLEMENT_CLASS(imaging::TFastARGB32Canvas)

namespace imaging {

namespace {

// The last ordinary format id: special formats start after it.
constexpr TImageDataFormat LastOrdinaryId = 219;
// Ids above this one are in no canvas's set.
constexpr TImageDataFormat LastSetId = 239;

// Formats is the answer the class gave when it was registered, so a search needs no instance.
struct TCanvasEntry {
  TImagingCanvasClass Class;
  TImageFormats Formats;
};
// Created by the first registration and deleted by FinalizeImagingCanvases. Null means that
// nothing is registered, which FindBestCanvasForImage copes with.
std::vector<TCanvasEntry>* CanvasClasses = nullptr;

[[noreturn]] void RaiseCanvasError(const std::string& Template, std::initializer_list<rtl::TVarRec> Args) {
  throw EImagingCanvasError(rtl::Format(Template, Args));
}

// Intersection of a rectangle (in 64 bits: a pen's spread may pass the
// 32-bit range) with the clip rectangle, as position and size.
bool IntersectWithClip(Int64 Left, Int64 Top, Int64 Right, Int64 Bottom, const TRect& Clip, Integer& X,
                       Integer& Y, Integer& W, Integer& H) {
  const Int64 left = std::max<Int64>(Left, Clip.left), top = std::max<Int64>(Top, Clip.top);
  const Int64 right = std::min<Int64>(Right, Clip.right), bottom = std::min<Int64>(Bottom, Clip.bottom);
  // Right and bottom edges are exclusive, so touching edges give nothing, and the outputs are then
  // left unset. For 90..110 in a clip of 0..100 the result is X = 90 and W = 10.
  if (left >= right || top >= bottom) return false;
  X = Integer(left);
  Y = Integer(top);
  W = Integer(right - left);
  H = Integer(bottom - top);
  return true;
}
bool IntersectWithClip(const TRect& Rect, const TRect& Clip, Integer& X, Integer& Y, Integer& W, Integer& H) {
  return IntersectWithClip(Rect.left, Rect.top, Rect.right, Rect.bottom, Clip, X, Y, W, H);
}

// A rectangle's sides, worked in 64 bits (a caller's right - left may
// pass 32) and clamped to 32: only a rectangle wider than the 32-bit range
// changes, and with it a stretch's scale, which no image is.
Integer RectWidth(const TRect& R) { return ClampToInteger(Int64(R.right) - R.left); }
Integer RectHeight(const TRect& R) { return ClampToInteger(Int64(R.bottom) - R.top); }

// Source rectangle R within an image of W x H, the destination position
// moved along with its left and top edges; worked in 64 bits, as R may
// span more than the 32-bit range. A destination moved past that range
// lands outside every clip either way, so it is clamped. False when
// nothing of the image is left.
bool SourceWithin(const TRect& R, Integer W, Integer H, Integer& DestX, Integer& DestY, Integer& X, Integer& Y,
                  Integer& Width, Integer& Height) {
  const Int64 left = std::max<Int64>(R.left, 0), top = std::max<Int64>(R.top, 0);
  const Int64 right = std::min<Int64>(R.right, W), bottom = std::min<Int64>(R.bottom, H);
  if (left >= right || top >= bottom) return false;
  // A rectangle starting at -5 and drawn to 10 loses its first 5 columns, so its first real column
  // belongs at 15.
  DestX = ClampToInteger(Int64(DestX) + (left - R.left));
  DestY = ClampToInteger(Int64(DestY) + (top - R.top));
  X = Integer(left);
  Y = Integer(top);
  Width = Integer(right - left);
  Height = Integer(bottom - top);
  return true;
}

// Source over destination in floats: a = sa + da - sa * da, colour weighted
// by the source's share of a.
inline TPixelFloat BlendOver(const TPixelFloat& S, const TPixelFloat& D) {
  const Single a = S.A + D.A - S.A * D.A;
  // Two fully transparent pixels give a = 0, and the test avoids dividing by it. With both alphas
  // at 0.5, a is 0.75 and the source gets 2/3 of the colour.
  const Single f = a == 0.0f ? 0.0f : S.A / a;
  return {f * S.B + (1 - f) * D.B, f * S.G + (1 - f) * D.G, f * S.R + (1 - f) * D.R, a};
}

// The integer over-blend of the fast canvas.
inline void BlendOver32(TPixel32 S, TPixel32& D) {
  // The added 1 keeps the divisor above zero and above S.A, so c stays below 256 and neither
  // weight turns negative. For S.A = 128 over D.A = 255 this is 127 + 128 + 1 = 256, stored as
  // 255, and c is 128, an even mix.
  const Integer a = (((256 - S.A) * D.A) >> 8) + S.A + 1;
  D.A = Byte(std::min(a, 255));
  const Integer c = S.A * 256 / a;
  D.R = Byte((c * S.R + (256 - c) * D.R) >> 8);
  D.G = Byte((c * S.G + (256 - c) * D.G) >> 8);
  D.B = Byte((c * S.B + (256 - c) * D.B) >> 8);
}

// A 16.16 source coordinate within Extent pixels: a coordinate before the
// first pixel is that pixel with no share of the next; the last pixel is
// its own next.
struct TSamplePos {
  Int64 Index, Fraction, Next;
};
// Extent must be at least 1. Coordinate 0x18000 is pixel 1 with a fraction of one half; in an
// extent of 2 its next is pixel 1 again, so the fraction has no effect.
inline TSamplePos SamplePos(Int64 Coordinate, Integer Extent) {
  TSamplePos p{0, 0, 0};
  if (Coordinate >= 0) {
    p.Index = std::min<Int64>(Coordinate >> 16, Extent - 1);
    p.Fraction = Coordinate & 0xFFFF;
  }
  p.Next = p.Index < Extent - 1 ? p.Index + 1 : p.Index;
  return p;
}

TResampleFilter KernelOf(TStretchFilter Filter) {
  switch (Filter) {
    case sfBilinear: return rfTriangle;
    case sfBicubic: return rfCatmullRom;
    case sfLanczos: return rfLanczos;
    default: return rfBox;
  }
}

// A canvas of the same class on a clone of a canvas's image: a blend
// onto the pixels it reads (the same canvas, or another bound to the same
// image) reads from it, as a blend from a copy does.
class TCloneCanvas {
 public:
  // The class is taken from the original, so the clone uses the same drawing code. As its pixels
  // are its own, the repeated call passes the shared-pixels test and does not clone again.
  explicit TCloneCanvas(const TImagingCanvas& Of) {
    CloneImage(*Of.ImageData(), FImage);
    FCanvas = CreateCanvas(Of.ClassType(), &FImage);
  }
  // The canvas goes first; FImage, which it is bound to, is released after this body.
  ~TCloneCanvas() { FCanvas->Free(); }
  TCloneCanvas(const TCloneCanvas&) = delete;
  TCloneCanvas& operator=(const TCloneCanvas&) = delete;
  TImagingCanvas* operator->() const { return FCanvas; }

 private:
  TScopedImage FImage;
  TImagingCanvas* FCanvas = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// TImagingCanvas

void TImagingCanvas::Create(TImageData* AImage) {
  // Runs after NewInstance has built the whole object, so the format question below is answered by
  // the actual class. The checks come before FPData is set, so a refused image is never bound.
  if (!AImage)
    RaiseCanvasError("Invalid pointer (%p) to TImageData passed to TImagingCanvas constructor.", {AImage});
  if (!IsImageValid(*AImage))
    RaiseCanvasError("Invalid image data passed to TImagingCanvas constructor (%s).", {ImageInfoText(*AImage)});
  if (AImage->Format > LastSetId || !GetSupportedFormats().Contains(AImage->Format))
    RaiseCanvasError("Image passed to TImagingCanvas constructor is in unsupported format (%s)",
                     {ImageInfoText(*AImage)});
  // The address itself is kept, so the image record must outlive the canvas or at least its last
  // use.
  FPData = AImage;
  PenWidth = 1;
  SetPenColor32(TPixel32::FromColor(0xFFFFFFFF));
  SetFillColor32(TPixel32::FromColor(0xFF000000));
  FillStyle = fsSolid;
  PenStyle = psSolid;
  UpdateCanvasState();
}

void TImagingCanvas::UpdateCanvasState() {
  if (!FPData) RaiseCanvasError("The canvas is bound to no image.", {});
  // An image the canvas cannot draw on (released, or converted to a
  // format of no canvas) is refused here, not written through later.
  if (!IsImageValid(*FPData) || FPData->Format > LastSetId || !GetSupportedFormats().Contains(FPData->Format))
    RaiseCanvasError("The canvas cannot draw on image %s", {ImageInfoText(*FPData)});
  // CheckImage compares the image with these values later. After a change of size, format or pixel
  // memory this method has to be called again before drawing goes on.
  FDataSizeOnUpdate = FPData->Size;
  FWidthOnUpdate = FPData->Width;
  FHeightOnUpdate = FPData->Height;
  FFormatOnUpdate = FPData->Format;
  FBitsOnUpdate = FPData->Bits;
  // The clip goes back to the whole image, so a narrower one set by the caller has to be set again
  // after an update.
  ClipRect = TRect{0, 0, FPData->Width, FPData->Height};
  GetDataFormatInfo(FPData->Format, FFormatInfo);
}

void TImagingCanvas::CheckImage() const {
  if (!FPData) RaiseCanvasError("The canvas is bound to no image.", {});
  // Changed pixel values pass, as they do no harm; a new address, size or format would make the
  // row arithmetic and the fetch functions wrong. The palette is not compared, since it is read
  // from the image at each use.
  if (FPData->Size != FDataSizeOnUpdate || FPData->Width != FWidthOnUpdate || FPData->Height != FHeightOnUpdate ||
      FPData->Format != FFormatOnUpdate || FPData->Bits != FBitsOnUpdate)
    RaiseCanvasError("The image of the canvas changed since its last UpdateCanvasState: %s",
                     {ImageInfoText(*FPData)});
}

// ClipRect may reach outside the image, and this intersection is what keeps the unchecked
// PixelPointer within the pixels. An empty result becomes all zeros, so loops over it do not run.
// CheckImage must come first, as the recorded size is used.
TRect TImagingCanvas::DrawableClip() const noexcept {
  TRect r{std::max<Integer>(ClipRect.left, 0), std::max<Integer>(ClipRect.top, 0),
          std::min<Integer>(ClipRect.right, FWidthOnUpdate), std::min<Integer>(ClipRect.bottom, FHeightOnUpdate)};
  if (r.left >= r.right || r.top >= r.bottom) r = TRect{0, 0, 0, 0};
  return r;
}

// Reading is limited by the image and not by the clip, so pixels outside ClipRect can still be
// read.
bool TImagingCanvas::InImage(Integer X, Integer Y) const noexcept {
  return X >= 0 && Y >= 0 && X < FWidthOnUpdate && Y < FHeightOnUpdate;
}

TImageFormats TImagingCanvas::GetSupportedFormats() const {
  TImageFormats formats;
  for (TImageDataFormat id = ifIndex8; id <= LastOrdinaryId; ++id) formats.Include(id);
  return formats;
}

// Each pen and fill setter stores the colour both ways to keep the pair in step. Lines and fills
// draw with the float one, so a colour set as floats is not rounded to 8 bits first.
void TImagingCanvas::SetPenColor32(TPixel32 Color) {
  FPenColor32 = Color;
  TranslatePixel(&Color, &FPenColorFP, ifA8R8G8B8, ifA32R32G32B32F, nullptr, nullptr);
}
void TImagingCanvas::SetPenColorFP(const TPixelFloat& Color) {
  FPenColorFP = Color;
  TranslatePixel(&Color, &FPenColor32, ifA32R32G32B32F, ifA8R8G8B8, nullptr, nullptr);
}
void TImagingCanvas::SetFillColor32(TPixel32 Color) {
  FFillColor32 = Color;
  TranslatePixel(&Color, &FFillColorFP, ifA8R8G8B8, ifA32R32G32B32F, nullptr, nullptr);
}
void TImagingCanvas::SetFillColorFP(const TPixelFloat& Color) {
  FFillColorFP = Color;
  TranslatePixel(&Color, &FFillColor32, ifA32R32G32B32F, ifA8R8G8B8, nullptr, nullptr);
}

// Makes no range check: callers test or clip X and Y first. Rows follow each other without
// padding, and the product is formed in size_t so that large images do not overflow 32 bits.
Byte* TImagingCanvas::PixelPointer(Integer X, Integer Y) const noexcept {
  return static_cast<Byte*>(FPData->Bits) +
         (size_t(X) + size_t(Y) * size_t(FPData->Width)) * size_t(FFormatInfo.BytesPerPixel);
}

const void* TImagingCanvas::TranslateColor(const TPixelFloat& Color) {
  // A canvas class of a caller's may translate before binding an image.
  CheckImage();
  TranslatePixel(&Color, FColorBuffer, ifA32R32G32B32F, FPData->Format, nullptr, FPData->Palette);
  // The buffer belongs to the canvas and is overwritten by the next call, so the result is for use
  // at once.
  return FColorBuffer;
}

TPixel32 TImagingCanvas::GetPixel32(Integer X, Integer Y) {
  CheckImage();
  // Outside the image the result is a zero pixel and not an error.
  if (!InImage(X, Y)) return TPixel32{};
  return FFormatInfo.FetchPixel32(PixelPointer(X, Y), &FFormatInfo, FPData->Palette);
}

TPixelFloat TImagingCanvas::GetPixelFloat(Integer X, Integer Y) {
  CheckImage();
  if (!InImage(X, Y)) return TPixelFloat{};
  return FFormatInfo.FetchPixelFloat(PixelPointer(X, Y), &FFormatInfo, FPData->Palette);
}

void TImagingCanvas::SetPixel32(Integer X, Integer Y, TPixel32 Color) {
  CheckImage();
  const TRect clip = DrawableClip();
  if (X >= clip.left && Y >= clip.top && X < clip.right && Y < clip.bottom)
    FFormatInfo.StorePixel32(PixelPointer(X, Y), &FFormatInfo, FPData->Palette, Color);
}

void TImagingCanvas::SetPixelFloat(Integer X, Integer Y, const TPixelFloat& Color) {
  CheckImage();
  const TRect clip = DrawableClip();
  if (X >= clip.left && Y >= clip.top && X < clip.right && Y < clip.bottom)
    FFormatInfo.StorePixelFloat(PixelPointer(X, Y), &FFormatInfo, FPData->Palette, Color);
}

void TImagingCanvas::HorzSpan(Integer X1, Integer X2, Integer Y, const void* Value, Integer Bpp) {
  CheckImage();
  // Value must already be in the image's own pixel format, which TranslateColor produces; the size
  // is the part of this that can be checked here.
  if (Bpp != FFormatInfo.BytesPerPixel || !Value)
    RaiseCanvasError("A span of %d-byte pixels cannot be written to an image of %d-byte pixels.",
                     {Bpp, FFormatInfo.BytesPerPixel});
  const TRect clip = DrawableClip();
  if (Y < clip.top || Y >= clip.bottom) return;
  // After the swap the larger end is the exclusive one: 5 and 2 fill pixels 2, 3 and 4.
  if (X1 > X2) std::swap(X1, X2);
  X1 = std::max<Integer>(X1, clip.left);
  X2 = std::min<Integer>(X2, clip.right);
  if (X1 >= X2) return;
  Byte* p = PixelPointer(X1, Y);
  const Integer count = X2 - X1;
  switch (Bpp) {
    case 1:
      std::memset(p, *static_cast<const Byte*>(Value), size_t(count));
      break;
    case 2: {
      // Copied through a local and memcpy, so neither Value nor the pixels need to be aligned.
      Word v;
      std::memcpy(&v, Value, 2);
      for (Integer i = 0; i < count; ++i, p += 2) std::memcpy(p, &v, 2);
      break;
    }
    case 4: {
      Cardinal v;
      std::memcpy(&v, Value, 4);
      for (Integer i = 0; i < count; ++i, p += 4) std::memcpy(p, &v, 4);
      break;
    }
    default:
      for (Integer i = 0; i < count; ++i, p += Bpp) std::memcpy(p, Value, size_t(Bpp));
  }
}

void TImagingCanvas::HorzLine(Integer X1, Integer X2, Integer Y) {
  CheckImage();
  if (PenStyle == psClear) return;
  if (X1 > X2) std::swap(X1, X2);
  const Int64 w = PenWidth;
  Integer x, y, width, height;
  // The width spreads around Y: 3 covers Y - 1 to Y + 1, and 2 covers Y - 1 and Y. X2 is
  // exclusive. The Int64 pen width makes the sums 64-bit, so a line near the range limit does not
  // wrap.
  if (IntersectWithClip(X1, Y - w / 2, X2, Y + w / 2 + w % 2, DrawableClip(), x, y, width, height))
    FillImageRect(*FPData, x, y, width, height, TranslateColor(FPenColorFP));
}

void TImagingCanvas::VertLine(Integer X, Integer Y1, Integer Y2) {
  CheckImage();
  if (PenStyle == psClear) return;
  if (Y1 > Y2) std::swap(Y1, Y2);
  const Int64 w = PenWidth;
  Integer x, y, width, height;
  if (IntersectWithClip(X - w / 2, Y1, X + w / 2 + w % 2, Y2, DrawableClip(), x, y, width, height))
    FillImageRect(*FPData, x, y, width, height, TranslateColor(FPenColorFP));
}

void TImagingCanvas::Line(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  CheckImage();
  if (PenStyle == psClear) return;
  // With vertical and horizontal lines handled apart, du below is at least 1 and can be divided
  // by.
  if (X1 == X2) {
    VertLine(X1, Y1, Y2);
    return;
  }
  if (Y1 == Y2) {
    HorzLine(X1, X2, Y1);
    return;
  }
  const TRect clip = DrawableClip();
  if (clip.left >= clip.right) return;

  // Worked along the main axis u (x, or y for a steep line) with v across
  // it, in 64 bits: the ends may lie anywhere in the 32-bit plane.
  const bool steep = std::abs(Int64(Y2) - Y1) > std::abs(Int64(X2) - X1);
  Int64 u1 = X1, v1 = Y1, u2 = X2, v2 = Y2;
  Int64 uLo = clip.left, uHi = clip.right, vLo = clip.top, vHi = clip.bottom;
  // The clip swaps its axes along with the ends, so the code below need not know the direction
  // until it writes a pixel.
  if (steep) {
    std::swap(u1, v1);
    std::swap(u2, v2);
    std::swap(uLo, vLo);
    std::swap(uHi, vHi);
  }
  // u has to rise for the step count; step keeps the direction of v.
  if (u1 > u2) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  // A thick pen: the line again at offsets -m .. n across its main
  // direction, each copy one pixel wide; only the offsets that land in the
  // clip are drawn.
  Int64 dLo = 0, dHi = 0;
  if (PenWidth > 1) {
    dHi = PenWidth / 2;
    // A width of 3 gives offsets -1 to 1, and a width of 4 gives -1 to 2, so an even pen has its
    // extra copy on the positive side.
    dLo = -(PenWidth % 2 == 0 ? dHi - 1 : dHi);
  }
  const Int64 du = u2 - u1, dv = std::abs(v2 - v1), step = v2 > v1 ? 1 : -1;
  // Only the steps whose u lies in the clip: the error term of the first
  // one is worked out directly (the v steps taken after i steps are i * dv
  // / du rounded half up), so a line from far outside costs nothing.
  const Int64 iFirst = std::max<Int64>(0, uLo - u1), iLast = std::min<Int64>(du, uHi - 1 - u1);
  if (iFirst > iLast) return;
  // The products may pass 64 bits, as both factors can approach 2 to the 32nd, hence the 128-bit
  // work. With du = 4, dv = 2 and iFirst = 1, steps is (4 + 4) / 8 = 1 and error is 2 - 4 = -2,
  // the same as stepping there from 0.
  Int64 steps = Int64((__int128(2) * iFirst * dv + du) / (__int128(2) * du));
  Int64 error = Int64(__int128(iFirst) * dv - __int128(steps) * du);
  const void* color = TranslateColor(FPenColorFP);
  const size_t bpp = size_t(FFormatInfo.BytesPerPixel);
  for (Int64 i = iFirst; i <= iLast; ++i) {
    const Int64 u = u1 + i, v = v1 + step * steps;
    // Cutting the offsets to the clip before the loop keeps a very wide pen from costing time
    // outside it.
    const Int64 from = std::max(v + dLo, vLo), to = std::min(v + dHi, vHi - 1);
    for (Int64 t = from; t <= to; ++t)
      std::memcpy(steep ? PixelPointer(Integer(t), Integer(u)) : PixelPointer(Integer(u), Integer(t)), color, bpp);
    error += dv;
    // One test is enough per step: dv is not greater than du, so v moves by at most one for each
    // u.
    if (2 * error >= du) {
      ++steps;
      error -= du;
    }
  }
}

void TImagingCanvas::FillRect(const TRect& Rect) {
  CheckImage();
  if (FillStyle == fsClear) return;
  Integer x, y, width, height;
  if (IntersectWithClip(Rect, DrawableClip(), x, y, width, height))
    FillImageRect(*FPData, x, y, width, height, TranslateColor(FFillColorFP));
}

void TImagingCanvas::Clear() {
  CheckImage();
  // Covers the whole image, whatever ClipRect and FillStyle say.
  FillImageRect(*FPData, 0, 0, FPData->Width, FPData->Height, TranslateColor(FFillColorFP));
}

void TImagingCanvas::CheckBeforeBlending(TBlendingFactor SrcFactor, TBlendingFactor DestFactor,
                                         TImagingCanvas* DestCanvas) {
  // Both images are checked before any pixel is touched. The alpha drawing methods pass bfIgnore
  // for both factors, so for them the image checks and the refusal of indexed destinations are
  // what counts.
  CheckImage();
  if (!DestCanvas) RaiseCanvasError("Blending needs a destination canvas.", {});
  DestCanvas->CheckImage();
  if (SrcFactor == bfSrcColor || SrcFactor == bfOneMinusSrcColor)
    throw EImagingCanvasBlendingError("Invalid source blending factor. Check the documentation for TBlendingFactor.");
  if (DestFactor == bfDstColor || DestFactor == bfOneMinusDstColor)
    throw EImagingCanvasBlendingError(
        "Invalid destination blending factor. Check the documentation for TBlendingFactor.");
  if (DestCanvas->FFormatInfo.IsIndexed)
    throw EImagingCanvasBlendingError("Blending destination canvas cannot be in indexed mode.");
}

void TImagingCanvas::DrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, Integer DestX, Integer DestY) {
  CheckBeforeBlending(bfIgnore, bfIgnore, DestCanvas);
  // Reading from the pixels being written would blend some of them twice where the rectangles
  // overlap, so the source becomes a copy.
  if (ImagesSharePixels(*FPData, *DestCanvas->FPData)) {
    TCloneCanvas(*this)->DrawAlpha(SrcRect, DestCanvas, DestX, DestY);
    return;
  }
  Integer sx, sy, w, h;
  if (!SourceWithin(SrcRect, FPData->Width, FPData->Height, DestX, DestY, sx, sy, w, h)) return;
  // The source was trimmed to its image above; this call limits the copy to the destination's clip
  // as well, and nothing may be left of it.
  ClipCopyBounds(sx, sy, w, h, DestX, DestY, FPData->Width, FPData->Height, DestCanvas->DrawableClip());
  if (w <= 0 || h <= 0) return;
  // Goes through the pixel methods of both canvases, which convert to and from floats, so source
  // and destination may differ in format.
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const TPixelFloat s = GetPixelFloat(sx + x, sy + y);
      const TPixelFloat d = DestCanvas->GetPixelFloat(DestX + x, DestY + y);
      DestCanvas->SetPixelFloat(DestX + x, DestY + y, BlendOver(s, d));
    }
}

void TImagingCanvas::StretchDrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, const TRect& DestRect,
                                      TStretchFilter Filter) {
  CheckBeforeBlending(bfIgnore, bfIgnore, DestCanvas);
  if (ImagesSharePixels(*FPData, *DestCanvas->FPData)) {
    TCloneCanvas(*this)->StretchDrawAlpha(SrcRect, DestCanvas, DestRect, Filter);
    return;
  }
  Integer sx = SrcRect.left, sy = SrcRect.top, sw = RectWidth(SrcRect), sh = RectHeight(SrcRect);
  Integer dx = DestRect.left, dy = DestRect.top, dw = RectWidth(DestRect), dh = RectHeight(DestRect);
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, FPData->Width, FPData->Height, DestCanvas->DrawableClip());
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const TResampleFilter filter = KernelOf(Filter);
  // The tables hold, for each destination column or row, the source positions that contribute and
  // their weights. The filter thus splits into two one-dimensional passes.
  const TMappingTable cols =
      BuildMappingTable(dx, dx + dw, sx, sx + sw, ResampleFilterRadius(filter), ResampleFilterKernel(filter));
  const TMappingTable rows =
      BuildMappingTable(dy, dy + dh, sy, sy + sh, ResampleFilterRadius(filter), ResampleFilterKernel(filter));
  Integer minX, maxX;
  if (cols.empty() || rows.empty() || !GetMappingRange(cols, minX, maxX)) return;
  // One source row, filtered vertically, limited to the columns that some destination column uses.
  // Index 0 stands for column minX, hence the subtraction at each access.
  std::vector<TPixelFloat> line(size_t(maxX - minX + 1));
  for (Integer r = 0; r < dh; ++r) {
    for (Integer x = minX; x <= maxX; ++x) {
      TPixelFloat acc{};
      for (const TContributor& c : rows[size_t(r)]) {
        const TPixelFloat p = GetPixelFloat(x, c.Pos);
        acc.B += c.Weight * p.B;
        acc.G += c.Weight * p.G;
        acc.R += c.Weight * p.R;
        acc.A += c.Weight * p.A;
      }
      line[size_t(x - minX)] = acc;
    }
    // The second pass weighs the columns of the line just built, so a destination row reads the
    // source image once and not again for each column.
    for (Integer col = 0; col < dw; ++col) {
      TPixelFloat acc{};
      for (const TContributor& c : cols[size_t(col)]) {
        const TPixelFloat& p = line[size_t(c.Pos - minX)];
        acc.B += c.Weight * p.B;
        acc.G += c.Weight * p.G;
        acc.R += c.Weight * p.R;
        acc.A += c.Weight * p.A;
      }
      const TPixelFloat d = DestCanvas->GetPixelFloat(dx + col, dy + r);
      DestCanvas->SetPixelFloat(dx + col, dy + r, BlendOver(acc, d));
    }
  }
}

void TImagingCanvas::ApplyConvolution(const Integer* Kernel, Integer Size, Integer Divisor, Integer Bias,
                                      Boolean ClampChannels) {
  CheckImage();
  const TRect clip = DrawableClip();
  const Integer left = clip.left, top = clip.top, right = clip.right, bottom = clip.bottom;
  if (Size <= 0 || left >= right || top >= bottom) return;
  if (!Kernel) RaiseCanvasError("Convolution without a kernel of %d x %d weights.", {Size, Size});
  // A divisor of 1 or less leaves the sum as it is. Nine weights of 1 with a divisor of 9 give the
  // average of a 3 x 3 block.
  const Single scale = Divisor > 1 ? 1.0f / Single(Divisor) : 1.0f;
  TScopedImage copy;
  // Reads come from this copy, as pixels already filtered would otherwise feed into their
  // neighbours.
  CloneImage(*FPData, copy);
  const Integer bpp = FFormatInfo.BytesPerPixel;
  const Byte* bits = static_cast<const Byte*>(copy.Bits);
  auto source = [&](Integer x, Integer y) {
    return FFormatInfo.FetchPixelFloat(bits + (size_t(x) + size_t(y) * size_t(copy.Width)) * size_t(bpp),
                                       &FFormatInfo, copy.Palette);
  };
  for (Integer y = top; y < bottom; ++y)
    for (Integer x = left; x < right; ++x) {
      TPixelFloat sum{};
      for (Integer i = 0; i < Size; ++i) {
        // A size of 3 reaches from y - 1 to y + 1. Positions beyond the clip repeat its edge row,
        // so pixels outside the clip have no influence.
        const Integer sy = Integer(std::clamp<Int64>(Int64(y) + i - Size / 2, top, bottom - 1));
        for (Integer j = 0; j < Size; ++j) {
          const Integer sx = Integer(std::clamp<Int64>(Int64(x) + j - Size / 2, left, right - 1));
          // Weights are stored row by row, i being the row.
          const Single k = Single(Kernel[size_t(i) * size_t(Size) + size_t(j)]);
          const TPixelFloat p = source(sx, sy);
          sum.R += k * p.R;
          sum.G += k * p.G;
          sum.B += k * p.B;
        }
      }
      // Bias is added after the scaling and is not divided. Alpha comes unchanged from the pixel
      // itself.
      TPixelFloat result{sum.B * scale + Single(Bias), sum.G * scale + Single(Bias), sum.R * scale + Single(Bias),
                         source(x, y).A};
      if (ClampChannels) ClampPixelFloat(result);
      FFormatInfo.StorePixelFloat(PixelPointer(x, y), &FFormatInfo, FPData->Palette, result);
    }
}

void TImagingCanvas::InvertColors() {
  CheckImage();
  const TRect clip = DrawableClip();
  for (Integer y = clip.top; y < clip.bottom; ++y)
    for (Integer x = clip.left; x < clip.right; ++x) {
      TPixelFloat p = GetPixelFloat(x, y);
      p.R = 1 - p.R;
      p.G = 1 - p.G;
      p.B = 1 - p.B;
      SetPixelFloat(x, y, p);
    }
}

// ---------------------------------------------------------------------------
// TFastARGB32Canvas

TImageFormats TFastARGB32Canvas::GetSupportedFormats() const { return TImageFormats{ifA8R8G8B8}; }

void TFastARGB32Canvas::UpdateCanvasState() {
  // Must come first: it refuses an invalid image before the row pointers are taken from it. They
  // go stale when the pixels move, which CheckImage detects before they are used.
  inherited::UpdateCanvasState();
  FScanlines.resize(size_t(FPData->Height));
  auto* bits = static_cast<TPixel32*>(FPData->Bits);
  for (Integer i = 0; i < FPData->Height; ++i) FScanlines[size_t(i)] = bits + size_t(i) * size_t(FPData->Width);
}

TPixel32 TFastARGB32Canvas::GetPixel32(Integer X, Integer Y) {
  CheckImage();
  if (!InImage(X, Y)) return TPixel32{};
  return FScanlines[size_t(Y)][X];
}

void TFastARGB32Canvas::SetPixel32(Integer X, Integer Y, TPixel32 Color) {
  CheckImage();
  const TRect clip = DrawableClip();
  if (X >= clip.left && Y >= clip.top && X < clip.right && Y < clip.bottom) FScanlines[size_t(Y)][X] = Color;
}

void TFastARGB32Canvas::DrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, Integer DestX, Integer DestY) {
  auto* dest = dynamic_cast<TFastARGB32Canvas*>(DestCanvas);
  // The direct path writes through dest's row pointers and would bypass methods overridden in a
  // descendant, so the classes must be identical. A null destination fails the cast and gets its
  // error from the inherited method.
  if (!dest || DestCanvas->ClassType() != ClassType()) {
    inherited::DrawAlpha(SrcRect, DestCanvas, DestX, DestY);
    return;
  }
  // CheckBeforeBlending does not run on this path, so both images are checked here.
  CheckImage();
  dest->CheckImage();
  if (ImagesSharePixels(*FPData, *dest->ImageData())) {
    TCloneCanvas(*this)->DrawAlpha(SrcRect, DestCanvas, DestX, DestY);
    return;
  }
  Integer sx, sy, w, h;
  if (!SourceWithin(SrcRect, FPData->Width, FPData->Height, DestX, DestY, sx, sy, w, h)) return;
  ClipCopyBounds(sx, sy, w, h, DestX, DestY, FPData->Width, FPData->Height, dest->DrawableClip());
  if (w <= 0 || h <= 0) return;
  for (Integer y = 0; y < h; ++y) {
    // Whole rows can be addressed without further tests, since the bounds were clipped to both
    // images above.
    const TPixel32* s = FScanlines[size_t(sy + y)] + sx;
    TPixel32* d = dest->FScanlines[size_t(DestY + y)] + DestX;
    for (Integer x = 0; x < w; ++x) BlendOver32(s[x], d[x]);
  }
}

void TFastARGB32Canvas::StretchDrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, const TRect& DestRect,
                                         TStretchFilter Filter) {
  auto* dest = dynamic_cast<TFastARGB32Canvas*>(DestCanvas);
  // Bicubic is left to the float version; a destination of another class goes there too, for the
  // same reason as in DrawAlpha.
  if (Filter == sfBicubic || !dest || DestCanvas->ClassType() != ClassType()) {
    inherited::StretchDrawAlpha(SrcRect, DestCanvas, DestRect, Filter);
    return;
  }
  CheckImage();
  dest->CheckImage();
  if (ImagesSharePixels(*FPData, *dest->ImageData())) {
    TCloneCanvas(*this)->StretchDrawAlpha(SrcRect, DestCanvas, DestRect, Filter);
    return;
  }
  Integer sx = SrcRect.left, sy = SrcRect.top, sw = RectWidth(SrcRect), sh = RectHeight(SrcRect);
  Integer dx = DestRect.left, dy = DestRect.top, dw = RectWidth(DestRect), dh = RectHeight(DestRect);
  ClipStretchBounds(sx, sy, sw, sh, dx, dy, dw, dh, FPData->Width, FPData->Height, dest->DrawableClip());
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // 16.16 steps in 64 bits: source extents of 32768 and more would
  // overflow 32.
  const Int64 xStep = (Int64(sw) << 16) / dw, yStep = (Int64(sh) << 16) / dh;
  // Starting from 0 and dropping the fraction, that step picks source pixels 0, 0, 1, 1. As steps
  // are rounded down, the last position stays within the source.
  if (Filter == sfNearest) {
    Int64 yAcc = 0;
    for (Integer y = 0; y < dh; ++y, yAcc += yStep) {
      const TPixel32* s = FScanlines[size_t(sy + (yAcc >> 16))] + sx;
      TPixel32* d = dest->FScanlines[size_t(dy + y)] + dx;
      Int64 xAcc = 0;
      for (Integer x = 0; x < dw; ++x, xAcc += xStep) BlendOver32(s[xAcc >> 16], d[x]);
    }
    return;
  }
  // Bilinear with pixel-centre mapping; a coordinate before the first
  // pixel takes that pixel alone.
  Int64 yc = yStep / 2 - 0x8000;
  for (Integer y = 0; y < dh; ++y, yc += yStep) {
    const TSamplePos py = SamplePos(yc, sh);
    const Int64 fy = py.Fraction, gy = 65536 - fy;
    const TPixel32* row0 = FScanlines[size_t(sy + py.Index)] + sx;
    const TPixel32* row1 = FScanlines[size_t(sy + py.Next)] + sx;
    TPixel32* d = dest->FScanlines[size_t(dy + y)] + dx;
    Int64 xc = xStep / 2 - 0x8000;
    for (Integer x = 0; x < dw; ++x, xc += xStep) {
      const TSamplePos px = SamplePos(xc, sw);
      const Int64 ix = px.Index, nx = px.Next, fx = px.Fraction;
      // Two weights are products and the others differences, so the four add up to exactly 65536
      // whatever the rounding. A channel at 255 in all four pixels therefore stays 255.
      const Int64 w11 = (fy * fx) >> 16, w10 = fy - w11;
      const Int64 w01 = (gy * fx) >> 16, w00 = gy - w01;
      const TPixel32 a = row0[ix], b = row0[nx], c = row1[ix], e = row1[nx];
      // One body for the four channels, chosen by member pointer; the added 0x8000 rounds to
      // nearest.
      auto mix = [&](Byte TPixel32::*channel) {
        return Byte((w00 * (a.*channel) + w01 * (b.*channel) + w10 * (c.*channel) + w11 * (e.*channel) + 0x8000) >>
                    16);
      };
      const TPixel32 sample{mix(&TPixel32::B), mix(&TPixel32::G), mix(&TPixel32::R), mix(&TPixel32::A)};
      BlendOver32(sample, d[x]);
    }
  }
}

void TFastARGB32Canvas::InvertColors() {
  CheckImage();
  const TRect clip = DrawableClip();
  for (Integer y = clip.top; y < clip.bottom; ++y) {
    TPixel32* p = FScanlines[size_t(y)];
    for (Integer x = clip.left; x < clip.right; ++x) {
      // Inverting the bits of a byte is 255 minus its value, the 8-bit form of 1 - p in the base
      // class. Alpha is kept.
      p[x].R = Byte(~p[x].R);
      p[x].G = Byte(~p[x].G);
      p[x].B = Byte(~p[x].B);
    }
  }
}

// ---------------------------------------------------------------------------
// The registry

void RegisterCanvas(TImagingCanvasClass CanvasClass) {
  // A null class or one that is no canvas is ignored without an error.
  if (!CanvasClass || !CanvasClass->InheritsFrom(&TImagingCanvas::StaticClass())) return;
  if (!CanvasClasses) CanvasClasses = new std::vector<TCanvasEntry>();
  // Registering a class again changes nothing, not even its place in the search order.
  for (const TCanvasEntry& e : *CanvasClasses)
    if (e.Class == CanvasClass) return;
  // The supported set is a class operation: asked once of a scratch
  // instance.
  rtl::TObject* probe = CanvasClass->NewInstance();
  if (!probe) return;
  // The instance has no image yet, so GetSupportedFormats must not depend on one in any registered
  // class.
  const TImageFormats formats = static_cast<TImagingCanvas*>(probe)->GetSupportedFormats();
  probe->Free();
  CanvasClasses->push_back({CanvasClass, formats});
}

TImagingCanvasClass FindBestCanvasForImage(TImageDataFormat Format) {
  // Searched from the end, so among classes that support a format the one registered last wins.
  // The base class is returned when none matches, even for a format it may refuse later in Create.
  if (CanvasClasses && Format >= 0 && Format <= LastSetId)
    for (auto it = CanvasClasses->rbegin(); it != CanvasClasses->rend(); ++it)
      if (it->Formats.Contains(Format)) return it->Class;
  return &TImagingCanvas::StaticClass();
}

TImagingCanvasClass FindBestCanvasForImage(const TImageData& Image) { return FindBestCanvasForImage(Image.Format); }

TImagingCanvas* CreateCanvas(TImagingCanvasClass CanvasClass, TImageData* Image) {
  // The owner frees the instance if Create raises; release then passes it to the caller, who has
  // to free it as TCloneCanvas does.
  rtl::TOwnedPtr<TImagingCanvas> canvas(static_cast<TImagingCanvas*>(CanvasClass->NewInstance()));
  canvas->Create(Image);
  return canvas.release();
}

void InitializeImagingCanvases() { RegisterCanvas(&TFastARGB32Canvas::StaticClass()); }

void FinalizeImagingCanvases() {
  delete CanvasClasses;
  // Back to null, so a later registration starts a new list and does not use the deleted one.
  CanvasClasses = nullptr;
}

}  // namespace imaging
