// The suite's one drawing surface: TcxCanvas, a thin wrapper around the
// framework's canvas with the suite's own text output (its text flag word,
// embossed disabled text, vertical alignment of wrapped text), band and
// frame filling, tiled bitmap fills, clipping through TcxRegion, bitmap
// turning and pixel inversion. Beside it: the screen canvas, the colour
// mixes for hot and pressed states, and the routine that paints a
// control's parent into a canvas, on which transparent controls rely.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/Graphics.h"
#include "platform/rtl/SysTypes.h"

namespace gui {
class TControl;
}
namespace rtl {
struct TTypeInfo;
}

namespace editors {

using gui::TColor;
using gui::TPoint;
using gui::TRect;

// ---------------------------------------------------------------- regions

enum TcxRegionCombineMode : uint8_t { rcmCopy, rcmUnion, rcmDifference, rcmIntersect };

// Owns a region handle and deletes it when freed.
class TcxRegion : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegion, rtl::TObject)
 public:
  // Takes over AHandle.
  explicit TcxRegion(win::HRGN AHandle) : FHandle(AHandle) {}
  explicit TcxRegion(const TRect& R);
  TcxRegion(rtl::Integer ALeft, rtl::Integer ATop, rtl::Integer ARight, rtl::Integer ABottom);
  // The empty region (0, 0, 0, 0).
  TcxRegion();

  win::HRGN Handle() const { return FHandle; }
  bool IsEmpty() const;
  // Copies ARegion into this one (rcmCopy) or combines it in; ARegion is
  // freed when DestroyRegion.
  void Combine(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool ADestroyRegion = true);
  void Offset(rtl::Integer DX, rtl::Integer DY);

 protected:
  void Destruct() override;

 private:
  void DestroyHandle();
  win::HRGN FHandle;
};

// ---------------------------------------------------------- canvas types

enum TcxBorder : uint8_t { bLeft, bTop, bRight, bBottom };
using TcxBorders = rtl::Set<TcxBorder>;
const rtl::TTypeInfo* TypeInfoOf(TcxBorder);
constexpr TcxBorders cxBordersAll{bLeft, bTop, bRight, bBottom};

// The suite's text flag word.
using TcxDrawTextFlags = rtl::Integer;
constexpr TcxDrawTextFlags dtfAlignLeft = 0x0001, dtfAlignRight = 0x0002, dtfAlignHCenter = 0x0004,
                           dtfAlignTop = 0x0008, dtfAlignBottom = 0x0010, dtfAlignVCenter = 0x0020,
                           dtfSingleLine = 0x0040, dtfDontClip = 0x0080, dtfExpandTabs = 0x0100,
                           dtfShowPrefix = 0x0200, dtfWordBreak = 0x0400, dtfEndEllipsis = 0x0800,
                           dtfCalcRectOnly = 0x1000, dtfPathEllipsis = 0x2000, dtfDontBreakChars = 0x4000;

enum TcxBitmapTurn : uint8_t { btNone, btLeft90, btRight90, bt180 };

// How a view element is drawn: background bitmap (tiled when there is
// one) or colour, font and text colour.
struct TcxViewParams {
  gui::TBitmap* Bitmap = nullptr;
  TColor Color = gui::clNone;
  gui::TFont* Font = nullptr;
  TColor TextColor = gui::clNone;
};

// ------------------------------------------------------------------ canvas

class TcxCanvas : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxCanvas, rtl::TObject)
 public:
  // Wraps ACanvas, which it does not own.
  explicit TcxCanvas(gui::TCanvas* ACanvas) : FCanvas(ACanvas) {}

  gui::TCanvas* Canvas() const { return FCanvas; }
  gui::TBrush* Brush() const { return FCanvas->Brush(); }
  gui::TFont* Font() const { return FCanvas->Font(); }
  gui::TPen* Pen() const { return FCanvas->Pen(); }
  // The device context, made valid with the canvas's objects selected.
  win::HDC Handle() const { return FCanvas->Handle(); }
  void SetFont(gui::TFont* Value) { FCanvas->SetFont(Value); }
  void SetPixel(rtl::Integer X, rtl::Integer Y, TColor Color) { FCanvas->SetPixels(X, Y, Color); }
  void CopyArea(const TRect& DestRect, gui::TCanvas* SourceCanvas, const TRect& SourceRect) {
    if (SourceCanvas) FCanvas->CopyRect(DestRect, SourceCanvas, SourceRect);
  }
  void DrawGraphic(rtl::Integer X, rtl::Integer Y, gui::TGraphic* Graphic) { FCanvas->Draw(X, Y, Graphic); }
  void LineTo(rtl::Integer X, rtl::Integer Y) { FCanvas->LineTo(X, Y); }
  void MoveTo(rtl::Integer X, rtl::Integer Y) { FCanvas->MoveTo(X, Y); }
  void Polygon(const TPoint* Points, rtl::Integer LastIndex) { FCanvas->Polygon(Points, LastIndex + 1); }
  void Polyline(const TPoint* Points, rtl::Integer LastIndex) { FCanvas->Polyline(Points, LastIndex + 1); }

  TPoint ReadWindowOrigin() const;
  void WriteWindowOrigin(const TPoint& Value);
  TPoint ViewportOrigin() const;
  // Where logical (0, 0) lies on the device.
  TPoint DCOrigin() const;
  // Changes the brush colour only when it differs, so no handle is remade.
  void SetBrushColor(TColor Value);
  void TextExtent(const std::string& Text, win::SIZE& Size) const;
  rtl::Integer TextWidth(const std::string& Text) const;
  rtl::Integer TextHeight(const std::string& Text) const;
  rtl::Integer FontHeight(gui::TFont* AFont);
  void ExcludeFromClip(const TRect& R);
  void IntersectWithClip(const TRect& R);

  // Fills R with the brush, or tiles it with Bitmap on a grid anchored at
  // the canvas origin; with ExcludeRect, R then leaves the clip region.
  void FillArea(const TRect& R, gui::TBitmap* ABitmap = nullptr, bool ExcludeRect = false);
  // Bands of Width along the sides in Borders, each within R.
  void FrameSides(const TRect& R, TColor Color, rtl::Integer Width = 1, TcxBorders Borders = cxBordersAll,
                  bool ExcludeRect = false);
  void FillFramedArea(const TRect& R, const TcxViewParams& ViewParams, TcxBorders Borders = {},
                      TColor BorderColor = gui::clNone, rtl::Integer BorderWidth = 0, bool ExcludeRect = false);
  // Left and top bands in LeftTopColor, right and bottom in
  // RightBottomColor, painted left, top, right, bottom.
  void DrawBorderSides(const TRect& R, TColor LeftTopColor, TColor RightBottomColor, TcxBorders Borders = cxBordersAll,
                       rtl::Integer Width = 1);
  void Draw3DEdge(const TRect& R, bool Sunken, bool Outer, TcxBorders Borders = cxBordersAll);
  void DrawFocusFrame(const TRect& R);
  void DrawTextInRect(const std::string& Text, const TRect& R, TcxDrawTextFlags Flags, bool Enabled = true);
  void CalcTextRect(const std::string& Text, TRect& R, TcxDrawTextFlags Flags);
  void InvertArea(const TRect& R);
  void TurnBitmap(gui::TBitmap* ABitmap, TcxBitmapTurn ATurn, bool AMirror = false);

  // A copy of the clip region the caller frees; the whole plane
  // (0, 0, 30000, 30000) when there is none.
  TcxRegion* CopyClipRegion(bool AConsiderOrigin = true);
  // Combines ARegion into the clip region (rcmCopy replaces it); ARegion is
  // freed when ADestroyRegion.
  void ApplyClipRegion(TcxRegion* ARegion, TcxRegionCombineMode AMode = rcmCopy, bool ADestroyRegion = true,
                       bool AConsiderOrigin = true);

  // Moves R's top so that wrapped text aligned to the bottom or centre
  // (by Flags) sits there; Indent narrows the measuring width.
  void AlignMultiLineTextTop(const std::string& Text, TRect& R, TcxDrawTextFlags Flags, rtl::Integer Indent = 0);

 private:
  gui::TCanvas* FCanvas;
};

// The screen's device context as a canvas.
class TScreenCanvas : public gui::TCanvas {
  RTL_DECLARE_CLASS(TScreenCanvas, gui::TCanvas)
 protected:
  void CreateHandle() override;
  void Destruct() override;

 private:
  win::HDC FDC = nullptr;
};

class TcxScreenCanvas : public TcxCanvas {
  RTL_DECLARE_CLASS(TcxScreenCanvas, TcxCanvas)
 public:
  TcxScreenCanvas();

 protected:
  void Destruct() override;
};

// ---------------------------------------------------------- free routines

// Rectangles as the painters use them: empty when it has no width or no
// height; each side moved inward by D (outward when D is negative).
inline bool cxRectIsEmpty(const TRect& R) { return R.right <= R.left || R.bottom <= R.top; }
// Edge + By, held at the limits of int rather than wrapping.
inline rtl::Integer cxMovedEdge(rtl::Integer Edge, int64_t By) {
  const int64_t v = Edge + By;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : rtl::Integer(v);
}
inline TRect cxRectDeflate(const TRect& R, rtl::Integer D) {
  return {cxMovedEdge(R.left, D), cxMovedEdge(R.top, D), cxMovedEdge(R.right, -int64_t(D)),
          cxMovedEdge(R.bottom, -int64_t(D))};
}
// The library's bitmap resource of that name, loaded into Into (made when
// nil); EResNotFound when there is none.
gui::TBitmap* cxLoadBitmapResource(const char* Name, gui::TBitmap* Into = nullptr);

// The DrawText flags of a suite text flag word.
win::UINT ConvertTextFlags(TcxDrawTextFlags AFlags);
// Each side of R moved inward by the matching side of Margins.
TRect& DeflateRectBy(TRect& R, const TRect& Margins);
TColor GetNearestScreenColor(TColor Color);
// Per channel the sum of the percentages of clBtnFace, clHighlight and
// clWindow, clamped; clHighlight itself when clBtnFace is black or white.
TColor MixSystemColors(rtl::Integer FacePercent, rtl::Integer HighlightPercent, rtl::Integer WindowPercent);
// Three colours mixed by shares in percent (any int each): every channel
// the sum of its rounded shares, held within 0..255.
win::COLORREF MixByShares(win::COLORREF Face, win::COLORREF Highlight, win::COLORREF Window, rtl::Integer FacePercent,
                          rtl::Integer HighlightPercent, rtl::Integer WindowPercent);
TColor GetLightHotColor();
TColor GetLightDownColor();
bool IsComplexScriptText(win::BYTE Charset, const std::string& Text);
// The control's parent painted under the control's rectangle R (in the
// control's coordinates), by the theme when the parent is not double
// buffered, else (or when the theme cannot) by PaintParentInto.
void DrawParentBackground(gui::TControl* Control, TcxCanvas* Canvas, const TRect& R);
// The parent's background and painting, and with PaintSiblings its
// windowed children standing before Control, into Canvas.
void PaintParentInto(gui::TControl* Control, TcxCanvas* Canvas, const TRect& R, bool PaintSiblings = false);

}  // namespace editors
