// The small tools the skin engine and the window layer build on: working
// bitmaps, fills and frames on bitmaps and device contexts, 3-D frame
// lines and dotted focus frames, resampling with a choice of filters,
// placing a glyph and a caption inside a button, image-list glyphs, and the
// layered-window functions the unit looks up at start-up.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/rtl/Scope.h"
#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
class TCanvas;
class TCustomImageList;
enum TButtonLayout : uint8_t;
enum TAlignment : uint8_t;
}  // namespace gui
namespace win {
struct BLENDFUNCTION;
}

namespace skin {

// A new 32-bit device-independent bitmap; the caller owns it.
gui::TBitmap* CreateBitmap32(rtl::Integer Width, rtl::Integer Height);
// A new bitmap of the same size and pixel format (nil for none).
gui::TBitmap* CreateBitmapLike(gui::TBitmap* Bmp);

// A new bitmap holding a copy of Bmp's pixels, format and colours; the
// caller owns it. A routine that draws a bitmap onto itself reads from one,
// as drawing from a clone would.
gui::TBitmap* CopyOfBitmap(gui::TBitmap* Bmp);
// Src, or, when Src is Dst, a copy of it kept in Copy (taken on first need,
// then given for every source that is Dst): what a routine painting onto
// Dst reads, so that painting a bitmap onto itself never reads what it has
// already painted.
gui::TBitmap* SourceApart(gui::TBitmap* Dst, gui::TBitmap* Src, rtl::TOwnedPtr<gui::TBitmap>& Copy);

// No bitmap or window reaches 2^29 pixels from its origin: whether a
// rectangle (or any of Values) lies beyond that, where what is painted shows
// to no one. Within it the sums over a rectangle (its size, its pieces'
// edges) stay within 32 bits.
bool OutOfReach(std::initializer_list<rtl::Integer> Values);
bool OutOfReach(const win::RECT& R);

// Opaque copies between bitmaps through their device contexts: Src at
// (SrcX, SrcY) into D; SrcRect stretched over D (colour on colour); SrcRect
// tiled over D from D's top-left, the last row and column cut (a source of
// no size copies nothing).
void CopyBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, rtl::Integer SrcX, rtl::Integer SrcY);
void StretchBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, const win::RECT& SrcRect);
void TileBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, const win::RECT& SrcRect);
// A colour fill of R: opaque on 32-bit bitmaps, with a brush on others.
void FillColorRect(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Color);

// A solid brush of the colour (resolved to RGB), the DC's state kept.
void FillRectOnDC(win::HDC DC, const win::RECT& R, rtl::Integer Color);
// Four strips inside R: top (full width), left (below the top strip),
// bottom (right of the left strip), right (between top and bottom).
void FillFrameOnDC(win::HDC DC, const win::RECT& R, rtl::Integer Left, rtl::Integer Top, rtl::Integer Right,
                   rtl::Integer Bottom, rtl::Integer Color);
// The same strips on a 32-bit bitmap, opaque.
void FillBitmapFrame(gui::TBitmap* Bmp, const win::RECT& R, rtl::Integer Left, rtl::Integer Top, rtl::Integer Right,
                     rtl::Integer Bottom, rtl::Integer Color);
// Count nested one-pixel outlines, light left and top, dark right and
// bottom; R comes back shrunk by Count on every side and Count as 0.
void DrawFrameLines(win::HDC DC, win::RECT& R, rtl::Integer LightColor, rtl::Integer DarkColor, rtl::Integer& Count);
// One outline inside R with the two pens selected in turn.
void DrawFrameEdges(win::HDC DC, const win::RECT& R, win::HPEN LightPen, win::HPEN DarkPen);
// Every third pixel of R's edges in the first colour, the pixel before
// each in the second.
void DrawDottedFrame(gui::TCanvas* Canvas, const win::RECT& R, rtl::Integer SecondColor, rtl::Integer FirstColor);

// The filters of ResampleBitmap, with their supports: box 0.51, triangle
// 1, Hermite 1, bell 1.5, B-spline 2, sine window 3, Mitchell 2.
enum TacResampleFilter : uint8_t { rfBox, rfTriangle, rfHermite, rfBell, rfBSpline, rfSineWindow, rfMitchell };
// One source byte offset and its weight (16 fraction bits).
struct TResampleContributor {
  rtl::Integer Offset;
  rtl::Integer Weight;
};
using TResampleWeights = std::vector<std::vector<TResampleContributor>>;
// For each of DstSize pixels the source pixels (offsets Step * index) that
// make it, indexes outside the source mirrored back into it.
TResampleWeights MakeResampleWeights(rtl::Integer DstSize, rtl::Integer SrcSize, TacResampleFilter Filter,
                                     rtl::Integer Step);
// Resamples Src into Dst (32-bit sources keep alpha as a fourth channel,
// others become 24-bit; the source is converted too). A new size of 0 or
// less does nothing; a source under 2 x 2 raises rtl::Exception "Source
// bitmap is too small".
void ResampleBitmap(gui::TBitmap* Src, gui::TBitmap* Dst, rtl::Integer NewWidth, rtl::Integer NewHeight,
                    TacResampleFilter Filter, rtl::Integer Unused = 0);
// Channel 0..3 of each pixel of the 32-bit bitmap into the 8-bit bitmap's
// bytes (ToMask), or back.
void CopyChannel(gui::TBitmap* Bmp32, gui::TBitmap* Bmp8, rtl::Integer Channel, bool ToMask);

// Flag of CalcGlyphTextLayout: right-to-left reading, which exchanges glyph
// left and glyph right.
constexpr rtl::Integer glRightToLeft = 2;
// Places a glyph and a text inside Client: margin -1 centres, spacing -1
// spreads evenly.
void CalcGlyphTextLayout(const win::RECT& Client, const win::SIZE& GlyphSize, const win::SIZE& TextSize,
                         gui::TButtonLayout Layout, gui::TAlignment Alignment, rtl::Integer Margin,
                         rtl::Integer Spacing, win::POINT& GlyphPos, win::RECT& TextRect, rtl::Integer Flags);

// Draws frame Frame (of FrameCount side by side in each image) of image
// Index at (X, Y) of the bitmap; Size gets the frame's size. The list draws
// its own image (Transparency, Tint and Reflection apply to image lists of
// PNG pictures, which this library has no class for).
void DrawImageListGlyph(gui::TCustomImageList* List, gui::TBitmap* Bmp, rtl::Integer X, rtl::Integer Y,
                        rtl::Integer Index, rtl::Integer Transparency, rtl::Integer Tint, rtl::Integer Frame,
                        rtl::Integer FrameCount, bool Reflection, win::SIZE& Size);
// The list's icon of the image as a 32-bit bitmap with alpha.
bool GetImageListBitmap(gui::TCustomImageList* List, rtl::Integer Index, gui::TBitmap* Bmp);
// A bitmap without any alpha gets alpha 255 wherever its colour differs
// from the bottom-left pixel's.
void MakeAlphaFromCorner(gui::TBitmap* Bmp);

rtl::Integer GetScreenBpp();
// Whether UpdateLayeredWindow was found at start-up.
bool LayeredWindowsAvailable();
using TUpdateLayeredWindow = win::BOOL (*)(win::HWND, win::HDC, win::POINT*, win::SIZE*, win::HDC, win::POINT*,
                                           win::COLORREF, win::BLENDFUNCTION*, win::DWORD);
using TSetLayeredWindowAttributes = win::BOOL (*)(win::HWND, win::COLORREF, win::BYTE, win::DWORD);
// Null when the system lacks them.
extern TUpdateLayeredWindow UpdateLayeredWindowProc;
extern TSetLayeredWindowAttributes SetLayeredWindowAttributesProc;
// The size of one image of the system's check-box bitmap.
extern win::SIZE CheckBoxSize;

void InitializesBitmapUtils();
void FinalizesBitmapUtils();

}  // namespace skin
