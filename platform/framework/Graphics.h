// The framework's graphics classes: colours, fonts, pens and brushes, the
// canvas that draws with them on a device context, and the pictures: the
// picture base TGraphic, the device-independent bitmap TBitmap with its
// pixel formats and scan-line access, icons, and TPicture with its registry
// of picture classes by file extension and by class name.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {
class TStream;
class TFiler;
struct TTypeInfo;
}  // namespace rtl

namespace gui {

using rtl::Integer;
using TRect = win::RECT;
using TPoint = win::POINT;

constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
// Edge + Extent, held at the limits of Integer where the sum passes them: a
// box a caller places near the edge of the coordinate space stays ordered
// instead of wrapping round to the other side.
constexpr Integer OffsetEdge(Integer Edge, Integer Extent) {
  const int64_t sum = int64_t(Edge) + Extent;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : Integer(sum);
}
// To - From, held at the limits of Integer as OffsetEdge holds a sum: the
// extent of a box whose edges a caller gives.
constexpr Integer EdgeDistance(Integer From, Integer To) {
  const int64_t difference = int64_t(To) - From;
  return difference > INT32_MAX ? INT32_MAX : difference < INT32_MIN ? INT32_MIN : Integer(difference);
}
constexpr TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
  return {Left, Top, OffsetEdge(Left, Width), OffsetEdge(Top, Height)};
}
constexpr TPoint Point(Integer X, Integer Y) { return {X, Y}; }

// Number * Numerator / Denominator rounded half away from zero, as the
// system call does; -1 when Denominator is 0.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);

class EInvalidGraphic : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};
class EInvalidGraphicOperation : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EInvalidGraphicOperation"; }
};
// The system could not give a window, device context or timer.
using EOutOfMemory = rtl::EOutOfMemory;
RTL_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);

// ------------------------------------------------------------------ colours
// 0x00BBGGRR, or a system colour: 0xFF000000 | its COLOR_ index.
using TColor = Integer;

constexpr TColor clSystemColor = TColor(0xFF000000);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6,
                 clMenuText = clSystemColor | 7, clWindowText = clSystemColor | 8,
                 clCaptionText = clSystemColor | 9, clActiveBorder = clSystemColor | 10,
                 clInactiveBorder = clSystemColor | 11, clAppWorkSpace = clSystemColor | 12,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                 clInactiveCaptionText = clSystemColor | 19, clBtnHighlight = clSystemColor | 20,
                 cl3DDkShadow = clSystemColor | 21, cl3DLight = clSystemColor | 22,
                 clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24,
                 clHotLight = clSystemColor | 26, clGradientActiveCaption = clSystemColor | 27,
                 clGradientInactiveCaption = clSystemColor | 28, clMenuHighlight = clSystemColor | 29,
                 clMenuBar = clSystemColor | 30;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clLtGray = 0xC0C0C0,
                 clDkGray = 0x808080, clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0, clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The RGB value of a colour: system colours resolve to the current scheme.
win::COLORREF ColorToRGB(TColor Color);
// "clBtnFace" for the named colours; false for the others.
bool ColorToIdent(Integer Color, std::string& Ident);
bool IdentToColor(std::string_view Ident, Integer& Color);
// The name of a named colour, "$00BBGGRR" otherwise.
std::string ColorToString(TColor Color);
// A colour name or a number ("$FF", "255"); raises EConvertError otherwise.
TColor StringToColor(std::string_view S);
// The type information of colour properties ("TColor"), which streams the
// names of named colours.
const rtl::TTypeInfo* TColorType();

// ---------------------------------------------------------- graphics objects

// Fonts, pens and brushes: their handles are made when first asked for and
// remade after a change; OnChange tells the canvas or control using them.
class TGraphicsObject : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TGraphicsObject, rtl::TPersistent)
 public:
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }

 protected:
  virtual void Changed();

 private:
  rtl::TNotifyEvent FOnChange;
};

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::Set<TFontStyle>;
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
const rtl::TTypeInfo* TypeInfoOf(TFontStyle);
const rtl::TTypeInfo* TypeInfoOf(TFontPitch);
const rtl::TTypeInfo* TypeInfoOf(TFontStyles);

class TFont : public TGraphicsObject {
  RTL_DECLARE_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  ~TFont() override;

  void Assign(rtl::TPersistent* Source) override;

  win::HFONT Handle();
  // Takes over the description of a font handle; the handle stays the
  // caller's.
  void SetHandle(win::HFONT Value);

  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Pixels, negative for the character height (the usual form).
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Points at PixelsPerInch.
  Integer Size() const;
  void SetSize(Integer Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }

  bool Equals(const TFont* Other) const;

 protected:
  void Changed() override;

 private:
  void FreeHandle();
  win::HFONT FHandle = nullptr;
  std::string FName = "MS Sans Serif";
  Integer FHeight = -11;
  Integer FOrientation = 0;
  Integer FPixelsPerInch = 96;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = 1;  // DEFAULT_CHARSET
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : uint8_t {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
const rtl::TTypeInfo* TypeInfoOf(TPenStyle);
const rtl::TTypeInfo* TypeInfoOf(TPenMode);

class TPen : public TGraphicsObject {
  RTL_DECLARE_CLASS(TPen, TGraphicsObject)
 public:
  TPen() = default;
  ~TPen() override;
  void Assign(rtl::TPersistent* Source) override;

  win::HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);

 protected:
  void Changed() override;

 private:
  win::HPEN FHandle = nullptr;
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBitmap;

enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
const rtl::TTypeInfo* TypeInfoOf(TBrushStyle);

class TBrush : public TGraphicsObject {
  RTL_DECLARE_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush() = default;
  ~TBrush() override;
  void Assign(rtl::TPersistent* Source) override;

  win::HBRUSH Handle();
  // A pattern: the brush paints with a copy of the bitmap taken when the
  // handle is made; the bitmap stays the caller's.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

 protected:
  void Changed() override;

 private:
  win::HBRUSH FHandle = nullptr;
  TBitmap* FBitmap = nullptr;
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ------------------------------------------------------------------- canvas

class TGraphic;

enum TCanvasState : uint8_t { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasStates = rtl::Set<TCanvasState>;
enum TFillStyle : uint8_t { fsSurface, fsBorder };

using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;

// Draws on a device context with its font, pen and brush. The handle is
// made by CreateHandle when first needed (descendants get one from their
// window or bitmap), or set from outside: setting Handle redirects the
// canvas to another DC until it is set back (to null). Lock and Unlock
// keep other threads off the canvas while one draws.
class TCanvas : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TCanvas, rtl::TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void DrawFocusRect(const TRect& R);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.left, R.top, R.right, R.bottom); }
  void FillRect(const TRect& R);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  void FrameRect(const TRect& R);
  void LineTo(Integer X, Integer Y);
  void MoveTo(Integer X, Integer Y);
  void Polygon(const TPoint* Points, Integer Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), Integer(Points.size())); }
  void Polyline(const TPoint* Points, Integer Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), Integer(Points.size())); }
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.left, R.top, R.right, R.bottom); }
  // Selects the stock objects back, so the font, pen and brush are chosen
  // again before the next drawing.
  void Refresh();
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  win::SIZE TextExtent(const std::string& Text);
  Integer TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  Integer TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  void TextOut(Integer X, Integer Y, const std::string& Text);
  // Text clipped to R (and its background filled unless the brush is clear).
  void TextRect(const TRect& R, Integer X, Integer Y, const std::string& Text);

  bool HandleAllocated() const { return FHandle != nullptr; }
  win::HDC Handle();
  void SetHandle(win::HDC Value);
  TRect ClipRect();
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPoint PenPos();
  void SetPenPos(const TPoint& Value) { MoveTo(Value.x, Value.y); }
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  // ETO_ flags added to every TextOut and TextRect.
  Integer TextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }

  void Lock();
  bool TryLock();
  void Unlock();
  Integer LockCount() const { return FLockCount; }

  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }
  rtl::TNotifyEvent OnChanging() const { return FOnChanging; }
  void SetOnChanging(const rtl::TNotifyEvent& Value) { FOnChanging = Value; }

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void Changed();
  virtual void Changing();
  // Gives the canvas a handle (SetHandle); the base class cannot and
  // raises EInvalidOperation "Canvas does not allow drawing".
  virtual void CreateHandle();
  void RequiredState(TCanvasStates ReqState);
  TCanvasStates State() const { return FState; }

 private:
  void DeselectHandles();
  void CreateFont();
  void CreatePen();
  void CreateBrush();
  void FontChanged(rtl::TObject* Sender);
  void PenChanged(rtl::TObject* Sender);
  void BrushChanged(rtl::TObject* Sender);

  win::HDC FHandle = nullptr;
  TCanvasStates FState;
  TFont* FFont = nullptr;
  TPen* FPen = nullptr;
  TBrush* FBrush = nullptr;
  TPoint FPenPos;
  TCopyMode FCopyMode = cmSrcCopy;
  Integer FTextFlags = 0;
  Integer FLockCount = 0;
  std::recursive_mutex FLock;
  rtl::TNotifyEvent FOnChange;
  rtl::TNotifyEvent FOnChanging;
};

// ----------------------------------------------------------------- pictures

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
const rtl::TTypeInfo* TypeInfoOf(TPixelFormat);

// Bits a pixel of the format takes in memory (pfDevice is the 32-bit
// display's format, pfCustom counts as 32).
Integer PixelFormatBits(TPixelFormat Format) noexcept;

// The stages a picture reports while it loads: the start and the end of
// each part of the work, and steps in between.
enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };
// Sender, stage, percent done, whether the picture should be redrawn now,
// the area that changed, and a message ("" for none).
using TProgressEvent =
    rtl::TMethod<rtl::TObject*, TProgressStage, uint8_t, bool, const TRect&, const std::string&>;

class TGraphic : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TGraphic, rtl::TPersistent)
 public:
  Integer Width() const { return GetWidth(); }
  Integer Height() const { return GetHeight(); }
  bool Empty() const { return GetEmpty(); }
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  bool Transparent() const { return GetTransparent(); }
  virtual void SetTransparent(bool Value);
  virtual win::HPALETTE Palette() { return nullptr; }
  virtual void SetPalette(win::HPALETTE Value) { (void)Value; }

  // Whether the other picture is of the same class and holds the same data
  // (as written by SaveToStream).
  virtual bool Equals(TGraphic* Graphic);
  virtual void LoadFromStream(rtl::TStream* Stream) = 0;
  virtual void SaveToStream(rtl::TStream* Stream) = 0;
  // Raises EFOpenError/EFCreateError for files that cannot be opened.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);

  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }
  TProgressEvent OnProgress() const { return FOnProgress; }
  void SetOnProgress(const TProgressEvent& Value) { FOnProgress = Value; }

  // The picture as a form description keeps it (TPicture's "Data", after
  // the class name). The default is SaveToStream's bytes.
  virtual void ReadData(rtl::TStream* Stream);
  virtual void WriteData(rtl::TStream* Stream);
  // Draws the picture into R of the canvas (TCanvas::Draw, StretchDraw).
  virtual void Draw(TCanvas* ACanvas, const TRect& R) = 0;

 protected:
  virtual Integer GetWidth() const = 0;
  virtual Integer GetHeight() const = 0;
  virtual bool GetEmpty() const = 0;
  virtual bool GetTransparent() const { return FTransparent; }
  // Called whenever the picture changes.
  virtual void Changed();
  // Raises OnProgress.
  virtual void Progress(rtl::TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow,
                        const TRect& R, const std::string& Msg);
  void DefineProperties(rtl::TFiler* Filer) override;

 private:
  rtl::TNotifyEvent FOnChange;
  TProgressEvent FOnProgress;
  bool FModified = false;
  bool FTransparent = false;
};

using TGraphicClass = const rtl::TClassInfo*;

enum TTransparentMode : uint8_t { tmAuto, tmFixed };
enum TBitmapHandleType : uint8_t { bmDIB, bmDDB };
const rtl::TTypeInfo* TypeInfoOf(TTransparentMode);

class TBitmapCanvas;

// Pixels are kept top-down, each row padded to a multiple of 4 bytes, in the
// layout of a Windows DIB: pf24bit rows are B, G, R per pixel, pf32bit
// B, G, R, A, pf16bit 5-6-5 and pf15bit 5-5-5 words, pf1bit/pf4bit/pf8bit
// indexes into the colour table. A new or enlarged bitmap is all zeros.
//
// While a GDI handle exists (Handle, Canvas) the pixels live in its DIB
// section, so drawing on the canvas and ScanLine see the same memory;
// Dormant gives the handle up and keeps the pixels.
class TBitmap : public TGraphic {
  RTL_DECLARE_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;

  void Assign(rtl::TPersistent* Source) override;

  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void SetSize(Integer AWidth, Integer AHeight);

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Keeps the picture: between pf24bit and pf32bit byte for byte (alpha 0
  // when widened), otherwise by colour, to the nearest entry of the colour
  // table for the indexed formats.
  void SetPixelFormat(TPixelFormat Value);
  // A monochrome bitmap is pf1bit with black (0) and white (1).
  bool Monochrome() const;
  void SetMonochrome(bool Value);
  TBitmapHandleType HandleType() const { return bmDIB; }
  void SetHandleType(TBitmapHandleType Value) { (void)Value; }

  // The first byte of a row, 0 being the top one. Raises
  // EInvalidGraphicOperation "Scan line index out of range" otherwise.
  uint8_t* ScanLine(Integer Row);
  const uint8_t* ScanLine(Integer Row) const;
  // Bytes from one row to the next.
  size_t RowStride() const noexcept { return FStride; }

  // The colour table of indexed formats, 0x00RRGGBB per entry; a new
  // indexed bitmap gets a grey ramp (black and white for pf1bit).
  const std::vector<uint32_t>& Colors() const { return FColors; }
  void SetColors(const std::vector<uint32_t>& Value);
  // A logical palette of the colour table (nullptr for the direct formats);
  // the bitmap keeps it.
  win::HPALETTE Palette() override;
  void SetPalette(win::HPALETTE Value) override;

  // A DIB section holding the pixels (made on first use). The bitmap's
  // canvas lets go of it, so the caller may select it into a DC.
  win::HBITMAP Handle();
  // Adopts a bitmap handle: its pixels are copied and it is deleted.
  void SetHandle(win::HBITMAP Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Gives the handle to the caller; the bitmap keeps a copy of the pixels.
  win::HBITMAP ReleaseHandle();
  // A monochrome mask: white where the pixel is TransparentColor.
  win::HBITMAP MaskHandle();
  // Frees the GDI handle and keeps the pixels in memory.
  void Dormant();
  void FreeImage() {}

  TBitmapCanvas* Canvas();
  bool CanvasAllocated() const { return FCanvas != nullptr; }

  // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  // BMP files: uncompressed 1/4/8/16/24/32 bits, top-down or bottom-up.
  // Raises EInvalidGraphic "Bitmap image is not valid" for anything else
  // and for data the file does not hold.
  void LoadFromStream(rtl::TStream* Stream) override;
  // A bottom-up BMP of the pixel format (pfDevice as 32 bits).
  void SaveToStream(rtl::TStream* Stream) override;
  // A bitmap resource (RT_BITMAP: a DIB without file header).
  void LoadFromResourceName(win::HINSTANCE Instance, const std::string& ResName);
  void LoadFromResourceID(win::HINSTANCE Instance, Integer ResID);
  void Draw(TCanvas* ACanvas, const TRect& R) override;
  // The stream data of "Data": a 4-byte length, then the BMP file.
  void ReadData(rtl::TStream* Stream) override;
  void WriteData(rtl::TStream* Stream) override;

  // Pixel colour as 0x00RRGGBB wherever the format puts it.
  uint32_t PixelRGB(Integer X, Integer Y) const;

 protected:
  Integer GetWidth() const override { return FWidth; }
  Integer GetHeight() const override { return FHeight; }
  bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
  void Changed() override;
  void Destruct() override;

 private:
  friend class TBitmapCanvas;
  void Reshape(Integer NewWidth, Integer NewHeight, TPixelFormat NewFormat);
  uint8_t* Bits() { return FHandle ? FDibBits : FPixels.data(); }
  const uint8_t* Bits() const { return FHandle ? FDibBits : FPixels.data(); }
  void FreeContext();
  win::HBITMAP HandleNeeded();
  void FreeGdiHandle(bool KeepPixels);
  void LoadDib(const uint8_t* Data, size_t Size, size_t PixelOffset);

  Integer FWidth = 0;
  Integer FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  size_t FStride = 0;
  std::vector<uint8_t> FPixels;  // while there is no handle
  std::vector<uint32_t> FColors;
  win::HBITMAP FHandle = nullptr;
  uint8_t* FDibBits = nullptr;
  win::HBITMAP FMaskHandle = nullptr;
  win::HPALETTE FPalette = nullptr;
  TBitmapCanvas* FCanvas = nullptr;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

// The canvas of a bitmap: a memory DC with the bitmap's handle selected,
// made when first drawn on and given up whenever the bitmap's handle goes.
class TBitmapCanvas : public TCanvas {
  RTL_DECLARE_CLASS(TBitmapCanvas, TCanvas)
 public:
  explicit TBitmapCanvas(TBitmap* ABitmap = nullptr) : FBitmap(ABitmap) {}

 protected:
  void CreateHandle() override;
  void Destruct() override;

 private:
  friend class TBitmap;
  void FreeContext();
  TBitmap* FBitmap;
  win::HBITMAP FOldBitmap = nullptr;
};

// Icons: the bytes of an .ico file (or an icon handle), drawn with their
// alpha and masks.
class TIcon : public TGraphic {
  RTL_DECLARE_CLASS(TIcon, TGraphic)
 public:
  TIcon() = default;
  ~TIcon() override;

  void Assign(rtl::TPersistent* Source) override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;

  // The icon of the first image of the file (made on first use).
  win::HICON Handle();
  // Adopts an icon handle (the icon frees it).
  void SetHandle(win::HICON Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  win::HICON ReleaseHandle();

  // .ico files; raises EInvalidGraphic "Icon image is not valid".
  void LoadFromStream(rtl::TStream* Stream) override;
  void SaveToStream(rtl::TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& R) override;

 protected:
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  bool GetEmpty() const override { return FHandle == nullptr && FData.empty(); }
  bool GetTransparent() const override { return true; }

 private:
  void FreeIconHandle();
  void MakeFileFromHandle();
  std::string FData;  // the .ico file
  win::HICON FHandle = nullptr;
  Integer FWidth = 0;
  Integer FHeight = 0;
};

// A picture of any registered class. Its "Data" in a form description is
// the picture's class name (a length byte and the name) followed by what
// the picture's WriteData writes.
class TPicture : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TPicture, rtl::TPersistent)
 public:
  TPicture() = default;
  ~TPicture() override;

  void Assign(rtl::TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic; }
  // Takes a copy of Value (nullptr empties the picture).
  void SetGraphic(TGraphic* Value);
  // The picture as a bitmap (or icon): made empty of that class unless it
  // already is one.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* Icon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  Integer Width() const;
  Integer Height() const;

  // By extension; raises EInvalidGraphic "Unknown picture file extension
  // (.ext)".
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }

  // Picture classes by file extension ("bmp", without the dot) and by class
  // name; classes registered later for the same extension win.
  static void RegisterFileFormat(const std::string& AExtension, const std::string& ADescription,
                                 TGraphicClass AGraphicClass);
  static void UnregisterGraphicClass(TGraphicClass AClass);
  static TGraphicClass FindGraphicClass(std::string_view ClassName);
  static TGraphicClass GraphicClassOfExtension(std::string_view Extension);

  // "Data": public so that descendants of other libraries can stream it.
  void ReadData(rtl::TStream* Stream);
  void WriteData(rtl::TStream* Stream);

 protected:
  void AssignTo(rtl::TPersistent* Dest) override;
  void DefineProperties(rtl::TFiler* Filer) override;
  virtual void Changed(rtl::TObject* Sender);

 private:
  void ForceType(TGraphicClass GraphicType);
  void GraphicChanged(rtl::TObject* Sender) { Changed(Sender); }
  TGraphic* FGraphic = nullptr;
  rtl::TNotifyEvent FOnChange;
};

// The unit's start-up: published properties of the graphics classes, the
// colour names, the picture classes (bmp, ico).
void InitializeGraphics();

}  // namespace gui
