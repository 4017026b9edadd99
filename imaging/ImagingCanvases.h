// Drawing into an image record in place: pixels, lines with a pen, filled
// rectangles, alpha-blended and stretched copies between canvases, a
// convolution filter and colour inversion. TImagingCanvas works on every
// ordinary format through the float pixel accessors; TFastARGB32Canvas
// takes integer shortcuts on A8R8G8B8 images. A small registry picks the
// best class for an image.
#pragma once

#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

class EImagingCanvasError : public EImagingError {
 public:
  using EImagingError::EImagingError;
  const char* ClassName() const noexcept override { return "EImagingCanvasError"; }
};

class EImagingCanvasBlendingError : public EImagingError {
 public:
  using EImagingError::EImagingError;
  const char* ClassName() const noexcept override { return "EImagingCanvasBlendingError"; }
};

enum TPenStyle : Integer { psSolid = 0, psClear = 1 };
enum TFillStyle : Integer { fsSolid = 0, fsClear = 1 };

// Blending factors: the colour factors are valid only on the side that
// does not name themselves (no source colour as source factor, no
// destination colour as destination factor).
enum TBlendingFactor : Integer {
  bfIgnore = 0,
  bfZero = 1,
  bfOne = 2,
  bfSrcAlpha = 3,
  bfOneMinusSrcAlpha = 4,
  bfDstAlpha = 5,
  bfOneMinusDstAlpha = 6,
  bfSrcColor = 7,
  bfOneMinusSrcColor = 8,
  bfDstColor = 9,
  bfOneMinusDstColor = 10,
};

class TImagingCanvas : public rtl::TObject {
  RTL_DECLARE_CLASS(TImagingCanvas, rtl::TObject)
 public:
  // Binds the canvas to a valid image in a supported format (raises
  // EImagingCanvasError otherwise) and resets pen and fill: pen opaque
  // white of width 1, fill opaque black, both solid. A canvas can be bound
  // again to another image. The image is not owned.
  void Create(TImageData* AImage);

  // No clipping on reading (a pixel outside the image reads as all
  // zeros); writes outside ClipRect are ignored.
  virtual TPixel32 GetPixel32(Integer X, Integer Y);
  virtual TPixelFloat GetPixelFloat(Integer X, Integer Y);
  virtual void SetPixel32(Integer X, Integer Y, TPixel32 Color);
  virtual void SetPixelFloat(Integer X, Integer Y, const TPixelFloat& Color);
  // Pixels X1 .. X2 - 1 of row Y get the raw pixel Value of Bpp bytes;
  // Bpp must be the image's pixel size (EImagingCanvasError otherwise).
  virtual void HorzSpan(Integer X1, Integer X2, Integer Y, const void* Value, Integer Bpp);
  // Re-reads the image after code other than the canvas changed it.
  virtual void UpdateCanvasState();
  // X2 (Y2) exclusive; the pen's width spreads across the line.
  virtual void HorzLine(Integer X1, Integer X2, Integer Y);
  virtual void VertLine(Integer X, Integer Y1, Integer Y2);
  // Both ends inclusive.
  virtual void Line(Integer X1, Integer Y1, Integer X2, Integer Y2);
  virtual void FillRect(const TRect& Rect);
  // SrcRect of this canvas composited over DestCanvas at (DestX, DestY).
  virtual void DrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, Integer DestX,
                         Integer DestY);
  virtual void StretchDrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas,
                                const TRect& DestRect, TStretchFilter Filter);
  // Kernel holds Size * Size weights in row order (nil only with a Size
  // of 0 or less, which does nothing).
  virtual void ApplyConvolution(const Integer* Kernel, Integer Size, Integer Divisor, Integer Bias,
                                Boolean ClampChannels);
  virtual void InvertColors();
  // The formats the class draws on (a class operation).
  virtual TImageFormats GetSupportedFormats() const;

  // The whole image in the fill colour, whatever ClipRect and fill style.
  void Clear();

  TImageData* ImageData() const noexcept { return FPData; }
  // Drawing is limited to the part of ClipRect within the image, whatever
  // the caller stores here (an empty or inverted rectangle draws nothing).
  TRect ClipRect{};
  TPenStyle PenStyle = psSolid;
  TFillStyle FillStyle = fsSolid;
  Integer PenWidth = 1;
  TPixel32 PenColor32() const noexcept { return FPenColor32; }
  TPixelFloat PenColorFP() const noexcept { return FPenColorFP; }
  TPixel32 FillColor32() const noexcept { return FFillColor32; }
  TPixelFloat FillColorFP() const noexcept { return FFillColorFP; }
  void SetPenColor32(TPixel32 Color);
  void SetPenColorFP(const TPixelFloat& Color);
  void SetFillColor32(TPixel32 Color);
  void SetFillColorFP(const TPixelFloat& Color);

 protected:
  Byte* PixelPointer(Integer X, Integer Y) const noexcept;
  // Raises EImagingCanvasError unless the canvas is bound to an image that
  // has kept the size, format and pixel memory it had at the last
  // UpdateCanvasState: every operation relies on them.
  void CheckImage() const;
  // ClipRect within the image: the only pixels any operation writes.
  TRect DrawableClip() const noexcept;
  // Pixels (X, Y) of the image; reading elsewhere gives all zeros.
  bool InImage(Integer X, Integer Y) const noexcept;
  // Converts a float colour to the image's format into FColorBuffer.
  const void* TranslateColor(const TPixelFloat& Color);
  // Raises for factors a side cannot take and for an indexed destination.
  void CheckBeforeBlending(TBlendingFactor SrcFactor, TBlendingFactor DestFactor,
                           TImagingCanvas* DestCanvas);

  Integer FDataSizeOnUpdate = 0;
  // The rest of the image record as seen at the last update.
  Integer FWidthOnUpdate = 0;
  Integer FHeightOnUpdate = 0;
  TImageDataFormat FFormatOnUpdate = ifUnknown;
  const void* FBitsOnUpdate = nullptr;
  TImageData* FPData = nullptr;
  TPixelFloat FPenColorFP{};
  TPixel32 FPenColor32{};
  TPixelFloat FFillColorFP{};
  TPixel32 FFillColor32{};
  alignas(16) Byte FColorBuffer[16]{};
  TDataFormatInfo FFormatInfo{};
};

class TFastARGB32Canvas : public TImagingCanvas {
  RTL_DECLARE_CLASS(TFastARGB32Canvas, TImagingCanvas)
 public:
  TPixel32 GetPixel32(Integer X, Integer Y) override;
  void SetPixel32(Integer X, Integer Y, TPixel32 Color) override;
  void UpdateCanvasState() override;
  void DrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, Integer DestX,
                 Integer DestY) override;
  void StretchDrawAlpha(const TRect& SrcRect, TImagingCanvas* DestCanvas, const TRect& DestRect,
                        TStretchFilter Filter) override;
  void InvertColors() override;
  TImageFormats GetSupportedFormats() const override;

 protected:
  std::vector<TPixel32*> FScanlines;
};

using TImagingCanvasClass = rtl::TClass;

// Appends a canvas class (a TImagingCanvas descendant) not yet listed.
void RegisterCanvas(TImagingCanvasClass CanvasClass);
// From the last registered class to the first, the first that draws on
// Format; TImagingCanvas when none does.
TImagingCanvasClass FindBestCanvasForImage(TImageDataFormat Format);
TImagingCanvasClass FindBestCanvasForImage(const TImageData& Image);
// A new canvas of CanvasClass bound to Image; the caller frees it.
TImagingCanvas* CreateCanvas(TImagingCanvasClass CanvasClass, TImageData* Image);

// Unit start-up: registers TFastARGB32Canvas; shutdown empties the list.
void InitializeImagingCanvases();
void FinalizeImagingCanvases();

}  // namespace imaging
