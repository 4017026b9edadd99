/*
 * Draws on Windows device contexts through a wrapped canvas: fills, frames, text, turned bitmaps,
 * clip regions, and a control's parent painted beneath it. The framing methods pick a brush colour
 * and pass their bands to FillArea, which paints the brush or a tiled bitmap and can then take the
 * rectangle out of the clip. Clip changes made with a region meet in ApplyClipRegion, which
 * combines it with a copy of the current clip and selects the result, shifting between canvas and
 * device coordinates. Brush colours set along the way stay on the shared canvas, so drawing code
 * sets its own before filling. The parent painting at the end builds on the same origin and clip
 * handling, and watches for objects freed by the handlers it calls.
 */
#include "editors/foundation/cxGraphics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Controls.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace editors {

using namespace gui;
using rtl::Integer;

RTL_IMPLEMENT_CLASS(editors::TcxRegion)
RTL_IMPLEMENT_CLASS(editors::TcxCanvas)
RTL_IMPLEMENT_CLASS(editors::TScreenCanvas)
RTL_IMPLEMENT_CLASS(editors::TcxScreenCanvas)

const rtl::TTypeInfo* TypeInfoOf(TcxBorder) {
  static constexpr const char* kNames[] = {"bLeft", "bTop", "bRight", "bBottom"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxBorder", kNames);
  return &kInfo;
}

namespace {
// Rectangles that do not meet give crossed edges, as 0..10 and 20..30 give left 20 and right 10;
// these come back as a zero rectangle instead.
TRect Intersect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right), std::min(A.bottom, B.bottom)};
  return cxRectIsEmpty(r) ? TRect{} : r;
}
// Indexed by TcxRegionCombineMode, so the order must follow that enumeration; Combine turns away
// modes above rcmIntersect before it indexes here.
constexpr int kCombineModes[] = {win::RGN_COPY, win::RGN_OR, win::RGN_DIFF, win::RGN_AND};
}  // namespace

// ------------------------------------------------------------------ regions

TcxRegion::TcxRegion(const TRect& R) : FHandle(win::CreateRectRgnIndirect(&R)) {}
TcxRegion::TcxRegion(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
    : FHandle(win::CreateRectRgn(ALeft, ATop, ARight, ABottom)) {}
// Empty, yet a real GDI region: CombineRgn and GetClipRgn write into an existing region and cannot
// make one.
TcxRegion::TcxRegion() : FHandle(win::CreateRectRgn(0, 0, 0, 0)) {}

void TcxRegion::Destruct() {
  DestroyHandle();
  inherited::Destruct();
}

// Clearing the handle makes a second call harmless.
void TcxRegion::DestroyHandle() {
  if (FHandle) win::DeleteObject(FHandle);
  FHandle = nullptr;
}

// A failed GetRgnBox returns ERROR, not NULLREGION, so a region without a handle does not count as
// empty.
bool TcxRegion::IsEmpty() const {
  TRect box;
  return win::GetRgnBox(FHandle, &box) == win::NULLREGION;
}

// The result replaces this region's contents, while ARegion is just read. With ADestroyRegion the
// caller hands ARegion over and must not use it afterwards, unless it is this very region.
void TcxRegion::Combine(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool ADestroyRegion) {
  // A caller's region may be nil, and its mode any byte: nothing changes.
  if (!ARegion) return;
  // A larger value would index past kCombineModes. A region handed over is still freed, or it
  // would leak.
  if (AOperation > rcmIntersect) {
    if (ADestroyRegion && ARegion != this) ARegion->Free();
    return;
  }
  // RGN_COPY takes a single source, so the other modes alone pass this region as the first
  // operand; for rcmDifference that order means this region minus ARegion.
  if (AOperation == rcmCopy)
    win::CombineRgn(FHandle, ARegion->Handle(), nullptr, win::RGN_COPY);
  else
    win::CombineRgn(FHandle, FHandle, ARegion->Handle(), kCombineModes[AOperation]);
  // Combined with itself, the region is still the caller's.
  if (ADestroyRegion && ARegion != this) ARegion->Free();
}

void TcxRegion::Offset(Integer DX, Integer DY) { win::OffsetRgn(FHandle, DX, DY); }

// ------------------------------------------------- device-context operations

TPoint TcxCanvas::ReadWindowOrigin() const {
  TPoint p;
  win::GetWindowOrgEx(Handle(), &p);
  return p;
}

void TcxCanvas::WriteWindowOrigin(const TPoint& Value) { win::SetWindowOrgEx(Handle(), Value.x, Value.y, nullptr); }

TPoint TcxCanvas::ViewportOrigin() const {
  TPoint p;
  win::GetViewportOrgEx(Handle(), &p);
  return p;
}

// Gives the device position of the canvas point (0, 0) at a scale of one to one: viewport origin
// (10, 10) and window origin (3, 0) give (7, 10). GDI keeps clip regions in device units, so
// CopyClipRegion subtracts this offset and ApplyClipRegion adds it.
TPoint TcxCanvas::DCOrigin() const {
  const TPoint viewport = ViewportOrigin(), window = ReadWindowOrigin();
  return {viewport.x - window.x, viewport.y - window.y};
}

void TcxCanvas::SetBrushColor(TColor Value) {
  if (Brush()->Color() != Value) Brush()->SetColor(Value);
}

void TcxCanvas::TextExtent(const std::string& Text, win::SIZE& Size) const {
  win::HDC dc = Handle();
  // TextWidth and TextHeight pass an uninitialised size and the call's result is not checked, so
  // clearing it first makes a failed measurement read as zero.
  Size = {};
  win::GetTextExtentPoint(dc, Text.data(), Integer(Text.size()), &Size);
}

Integer TcxCanvas::TextWidth(const std::string& Text) const {
  win::SIZE s;
  TextExtent(Text, s);
  return s.cx;
}

Integer TcxCanvas::TextHeight(const std::string& Text) const {
  win::SIZE s;
  TextExtent(Text, s);
  return s.cy;
}

// A font passed in stays set on the canvas afterwards; nil measures with the current one. The
// height GDI reports belongs to the font, not to the letters measured.
Integer TcxCanvas::FontHeight(TFont* AFont) {
  if (AFont) SetFont(AFont);
  return TextHeight("Qq");
}

void TcxCanvas::ExcludeFromClip(const TRect& R) { win::ExcludeClipRect(Handle(), R.left, R.top, R.right, R.bottom); }

void TcxCanvas::IntersectWithClip(const TRect& R) {
  win::IntersectClipRect(Handle(), R.left, R.top, R.right, R.bottom);
}

// ---------------------------------------------------------------- filling

void TcxCanvas::FillArea(const TRect& R, TBitmap* ABitmap, bool ExcludeRect) {
  // Returning here also skips the exclusion at the end, so an empty rectangle leaves the clip as
  // it was.
  if (cxRectIsEmpty(R)) return;
  if (!ABitmap || ABitmap->Empty()) {
    FCanvas->FillRect(R);
  } else {
    // The grid lies at the canvas origin, so separately filled rectangles
    // line up: its cells are counted downwards from there, left of and
    // above the origin too. Only the cells the clip lets through are
    // copied (a caller's rectangle may be any size).
    TRect visible{};
    // The clip box comes back in logical units, the same as R, so the two can be intersected
    // directly.
    if (win::GetClipBox(Handle(), &visible) != win::NULLREGION) {
      const TRect area = Intersect(R, visible);
      const int64_t w = ABitmap->Width(), h = ABitmap->Height();
      // Division rounding down, where plain integer division rounds towards zero. With a size of
      // 8, 7 falls in cell 0, -1 and -8 in cell -1, and -9 in cell -2; plain division would put -1
      // in cell 0 too.
      const auto cellOf = [](int64_t V, int64_t Size) { return V >= 0 ? V / Size : -((-V + Size - 1) / Size); };
      if (!cxRectIsEmpty(area))
        for (int64_t j = cellOf(area.top, h), lastRow = cellOf(int64_t(area.bottom) - 1, h); j <= lastRow; ++j)
          for (int64_t i = cellOf(area.left, w), lastCol = cellOf(int64_t(area.right) - 1, w); i <= lastCol; ++i) {
            const int64_t x = i * w, y = j * h;
            // Border cells are cut to the area, and the source is cut by the same amounts so the
            // pattern does not shift. With a width of 8 and an area of 3..20, cell 0 covers 3..8
            // from source 3..8, and cell 2 covers 16..20 from source 0..4.
            const TRect cell{Integer(std::max<int64_t>(x, area.left)), Integer(std::max<int64_t>(y, area.top)),
                             Integer(std::min<int64_t>(x + w, area.right)), Integer(std::min<int64_t>(y + h, area.bottom))};
            const TRect source{Integer(cell.left - x), Integer(cell.top - y), Integer(cell.right - x),
                               Integer(cell.bottom - y)};
            FCanvas->CopyRect(cell, ABitmap->Canvas(), source);
          }
    }
  }
  // Done after the fill, so that later and larger fills leave this rectangle alone.
  if (ExcludeRect) ApplyClipRegion(rtl::Create<TcxRegion>(R), rcmDifference);
}

namespace {
// A coordinate moved by D, kept within the type (a caller's width may be
// any value).
Integer Moved(Integer V, int64_t D) {
  return cxHeldInInt(int64_t(V) + D);
}
}  // namespace

void TcxCanvas::FrameSides(const TRect& R, TColor Color, Integer Width, TcxBorders Borders, bool ExcludeRect) {
  if (cxRectIsEmpty(R)) return;
  // clDefault keeps whatever colour the brush already has.
  if (Color != clDefault) SetBrushColor(Color);
  const auto band = [&](const TRect& B) { FillArea(B, nullptr, ExcludeRect); };
  // Bands are held within R: a width of 30 on a rectangle 0..10 fills 0..10. A zero or negative
  // width gives an empty band, which FillArea skips.
  if (Borders.Contains(bLeft)) band({R.left, R.top, std::min(Moved(R.left, Width), R.right), R.bottom});
  if (Borders.Contains(bRight)) band({std::max(Moved(R.right, -int64_t(Width)), R.left), R.top, R.right, R.bottom});
  if (Borders.Contains(bTop)) band({R.left, R.top, R.right, std::min(Moved(R.top, Width), R.bottom)});
  if (Borders.Contains(bBottom)) band({R.left, std::max(Moved(R.bottom, -int64_t(Width)), R.top), R.right, R.bottom});
}

void TcxCanvas::FillFramedArea(const TRect& R, const TcxViewParams& ViewParams, TcxBorders Borders, TColor BorderColor,
                               Integer BorderWidth, bool ExcludeRect) {
  // The frame goes first so that, with ExcludeRect, its bands are already out of the clip when the
  // inside is filled.
  FrameSides(R, BorderColor, BorderWidth, Borders, ExcludeRect);
  TRect inner = R;
  // Just the sides that have a border move inwards, so a side without one is filled up to the
  // edge: 0..100 with a left border of 2 leaves 2..100. Borders wider than the rectangle cross its
  // edges, and FillArea then does nothing.
  if (Borders.Contains(bLeft)) inner.left = Moved(inner.left, BorderWidth);
  if (Borders.Contains(bTop)) inner.top = Moved(inner.top, BorderWidth);
  if (Borders.Contains(bRight)) inner.right = Moved(inner.right, -int64_t(BorderWidth));
  if (Borders.Contains(bBottom)) inner.bottom = Moved(inner.bottom, -int64_t(BorderWidth));
  // FrameSides left the border colour on the brush, so the fill colour must be set after it.
  SetBrushColor(ViewParams.Color);
  FillArea(inner, ViewParams.Bitmap, ExcludeRect);
}

// The bands overlap at the corners, so the order left, top, right, bottom bears on which colour a
// corner shows.
void TcxCanvas::DrawBorderSides(const TRect& R, TColor LeftTopColor, TColor RightBottomColor, TcxBorders Borders,
                                Integer Width) {
  if (Borders.Contains(bLeft)) {
    SetBrushColor(LeftTopColor);
    FillArea({R.left, R.top, Moved(R.left, Width), R.bottom});
  }
  if (Borders.Contains(bTop)) {
    SetBrushColor(LeftTopColor);
    FillArea({R.left, R.top, R.right, Moved(R.top, Width)});
  }
  if (Borders.Contains(bRight)) {
    SetBrushColor(RightBottomColor);
    FillArea({Moved(R.right, -int64_t(Width)), R.top, R.right, R.bottom});
  }
  if (Borders.Contains(bBottom)) {
    SetBrushColor(RightBottomColor);
    FillArea({R.left, Moved(R.bottom, -int64_t(Width)), R.right, R.bottom});
  }
}

void TcxCanvas::Draw3DEdge(const TRect& R, bool Sunken, bool Outer, TcxBorders Borders) {
  // Indexed by Sunken, then Outer, giving the left and top colour followed by the right and bottom
  // one. A sunken outer edge takes clBtnShadow and clBtnHighlight. One call draws one pixel, so a
  // two-pixel edge takes two calls on nested rectangles.
  static constexpr TColor kColors[2][2][2] = {
      {{clBtnHighlight, clBtnShadow}, {cl3DLight, cl3DDkShadow}},   // raised: inner, outer
      {{cl3DDkShadow, cl3DLight}, {clBtnShadow, clBtnHighlight}}};  // sunken: inner, outer
  const auto& c = kColors[Sunken][Outer];
  DrawBorderSides(R, c[0], c[1], Borders, 1);
}

// Windows XORs a focus rectangle onto the surface, so drawing the same frame again removes it. The
// white brush and black font colour stay set on the canvas.
void TcxCanvas::DrawFocusFrame(const TRect& R) {
  SetBrushColor(clWhite);
  Font()->SetColor(clBlack);
  Handle();
  FCanvas->DrawFocusRect(R);
}

// cmDstInvert ignores the source pixels, which is why the canvas can serve as its own source.
// Inverting the same area twice restores it.
void TcxCanvas::InvertArea(const TRect& R) {
  const TCopyMode saved = FCanvas->CopyMode();
  FCanvas->SetCopyMode(cmDstInvert);
  FCanvas->CopyRect(R, FCanvas, R);
  FCanvas->SetCopyMode(saved);
}

// ------------------------------------------------------------------- text

win::UINT ConvertTextFlags(TcxDrawTextFlags AFlags) {
  // Ampersands print as typed unless dtfShowPrefix clears this flag below. Left and top alignment
  // need no test, since DT_LEFT and DT_TOP are zero.
  win::UINT result = win::DT_NOPREFIX;
  if (AFlags & dtfAlignRight) result |= win::DT_RIGHT;
  if (AFlags & dtfAlignHCenter) result |= win::DT_CENTER;
  if (AFlags & dtfAlignBottom) result |= win::DT_BOTTOM;
  if (AFlags & dtfAlignVCenter) result |= win::DT_VCENTER;
  if (AFlags & dtfSingleLine) result |= win::DT_SINGLELINE;
  if (AFlags & dtfDontClip) result |= win::DT_NOCLIP;
  if (AFlags & dtfExpandTabs) result |= win::DT_EXPANDTABS;
  if (AFlags & dtfShowPrefix) result &= ~win::DT_NOPREFIX;
  if (AFlags & dtfWordBreak) {
    result |= win::DT_WORDBREAK;
    // With DT_EDITCONTROL a word longer than the line is split between characters; without it such
    // a word runs past the edge.
    if (!(AFlags & dtfDontBreakChars)) result |= win::DT_EDITCONTROL;
  }
  if (AFlags & dtfEndEllipsis) result |= win::DT_END_ELLIPSIS;
  if (AFlags & dtfCalcRectOnly) result |= win::DT_CALCRECT;
  if (AFlags & dtfPathEllipsis) result |= win::DT_PATH_ELLIPSIS;
  return result;
}

// Measures the text, then places the measured box inside the original rectangle by its alignment,
// so the original width and height must be taken before DrawText overwrites R.
void TcxCanvas::CalcTextRect(const std::string& Text, TRect& R, TcxDrawTextFlags Flags) {
  // A caller's rectangle may span all of int: sizes and moves are taken in
  // 64 bits and the edges held within int.
  const int64_t w = int64_t(R.right) - R.left, h = int64_t(R.bottom) - R.top;
  const win::UINT flags = ConvertTextFlags(Flags);
  // Gives word wrapping a positive width to work with.
  if (w <= 0 && !Text.empty()) R.right = Moved(R.left, 1);
  win::DrawText(Handle(), Text.data(), Integer(Text.size()), &R, (flags & ~win::DT_VCENTER) | win::DT_CALCRECT);
  const int64_t w2 = int64_t(R.right) - R.left, h2 = int64_t(R.bottom) - R.top;
  int64_t dx = 0, dy = 0;
  // Text 40 wide in a rectangle 100 wide moves by 30 when centred and by 60 when aligned right.
  // Text 120 wide aligned right moves by -20 and so sticks out on the left.
  if (flags & win::DT_CENTER) dx = (w - w2) / 2;
  else if (flags & win::DT_RIGHT) dx = w - w2;
  if (flags & win::DT_VCENTER) dy = (h - h2) / 2;
  else if (flags & win::DT_BOTTOM) dy = h - h2;
  R = {Moved(R.left, dx), Moved(R.top, dy), Moved(R.right, dx), Moved(R.bottom, dy)};
}

// DrawText obeys bottom and centre alignment for a single line alone, so for several lines the top
// edge is worked out here and the text then drawn downwards from it.
void TcxCanvas::AlignMultiLineTextTop(const std::string& Text, TRect& R, TcxDrawTextFlags Flags, Integer Indent) {
  TcxDrawTextFlags measure = dtfAlignLeft | dtfAlignTop;
  // Only flags that affect the measured size are carried over; alignment would move the measuring
  // box.
  measure |= Flags & (dtfWordBreak | dtfShowPrefix | dtfDontBreakChars);
  // A caller's rectangle and indent may be any values: the sums are taken
  // in 64 bits and held within int.
  TRect m{0, 0, Moved(0, int64_t(R.right) - R.left - Indent), 0};
  CalcTextRect(Text, m, measure);
  const int64_t height = int64_t(m.bottom) - m.top;
  // With a bottom of 100, a text height of 30 and an indent of 1 the top becomes 69; centred in
  // 0..100 it becomes 35. Text taller than the rectangle starts above it.
  if (Flags & dtfAlignBottom) R.top = Moved(R.bottom, -height - Indent);
  else R.top = Moved(0, (int64_t(R.top) + R.bottom - height) / 2);
}

void TcxCanvas::DrawTextInRect(const std::string& Text, const TRect& Rect, TcxDrawTextFlags Flags, bool Enabled) {
  if (Text.empty()) return;
  TRect r = Rect;
  // DrawText handles several lines, prefixes and ellipses. Plain single lines go to ExtTextOut,
  // which does no aligning within a rectangle, so their position is computed below.
  const bool drawTextRoute =
      !(Flags & dtfSingleLine) || (Flags & (dtfShowPrefix | dtfEndEllipsis | dtfPathEllipsis));
  // Disabled text needs one more pixel at the right and bottom for its highlight copy.
  const Integer d = Enabled ? 0 : 1;
  win::SIZE extent;
  TextExtent(Text, extent);
  // A caller's rectangle may span all of int: sizes are taken in 64 bits.
  const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
  if (width >= extent.cx && height >= extent.cy) Flags |= dtfDontClip;

  win::UINT drawFlags = 0, options = 0;
  if (drawTextRoute) {
    if (!(Flags & dtfSingleLine) && (Flags & (dtfAlignBottom | dtfAlignVCenter)))
      AlignMultiLineTextTop(Text, r, Flags, d);
    drawFlags = ConvertTextFlags(Flags);
  } else {
    const TcxDrawTextFlags horz = Flags & (dtfAlignLeft | dtfAlignRight | dtfAlignHCenter);
    const TcxDrawTextFlags vert = Flags & (dtfAlignTop | dtfAlignBottom | dtfAlignVCenter);
    // Text that does not fit keeps the left edge, whatever its alignment, so its beginning stays
    // visible. In 0..100, text 40 wide aligned right starts at 60, or at 59 when disabled.
    if (extent.cx < width) {
      if (horz == dtfAlignRight) r.left = Moved(r.right, -int64_t(extent.cx) - d);
      else if (horz == dtfAlignHCenter) r.left = Moved(0, (int64_t(r.left) + r.right - extent.cx) / 2);
    }
    if (extent.cy < height) {
      if (vert == dtfAlignBottom) r.top = Moved(r.bottom, -int64_t(extent.cy) - d);
      else if (vert == dtfAlignVCenter) r.top = Moved(0, (int64_t(r.top) + r.bottom - extent.cy) / 2);
    }
    options = (Flags & dtfDontClip) ? 0 : win::ETO_CLIPPED;
  }

  const TBrushStyle brushStyle = Brush()->Style();
  const TColor fontColor = Font()->Color();
  // The rectangle is taken by value, so a pass cannot alter r for the next one. The handle is
  // asked for in both passes because the font colour changes between them.
  const auto output = [&](TRect at) {
    win::HDC dc = Handle();
    if (drawTextRoute)
      win::DrawText(dc, Text.data(), Integer(Text.size()), &at, drawFlags);
    else
      win::ExtTextOut(dc, at.left, at.top, options, &at, Text.data(), win::UINT(Text.size()), nullptr);
  };
  if (!Enabled) {
    // Embossed: a highlight copy one pixel down and right, the text itself
    // in the shadow colour.
    Brush()->SetStyle(bsClear);
    // The brush was cleared first because a background painted by the second pass would cover this
    // highlight.
    Font()->SetColor(clBtnHighlight);
    output({Moved(r.left, 1), Moved(r.top, 1), r.right, r.bottom});
    // The shadow copy gives up the last column and row, which belong to the highlight.
    r = {r.left, r.top, Moved(r.right, -1), Moved(r.bottom, -1)};
    Font()->SetColor(clBtnShadow);
  }
  output(r);
  if (Brush()->Style() != brushStyle) Brush()->SetStyle(brushStyle);
  Font()->SetColor(fontColor);
}

// ---------------------------------------------------------- bitmap turning

void TcxCanvas::TurnBitmap(TBitmap* ABitmap, TcxBitmapTurn ATurn, bool AMirror) {
  if (!ABitmap || (ATurn == btNone && !AMirror)) return;
  const Integer w = ABitmap->Width(), h = ABitmap->Height();
  if (w <= 0 || h <= 0) return;
  win::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = w;
  // A negative height asks for rows from the top down, so index y * w + x is the pixel at (x, y).
  // At 32 bits a pixel the rows need no padding, and the buffers hold exactly w * h entries.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = win::BI_RGB;
  std::vector<uint32_t> source(size_t(w) * size_t(h)), target(source.size());
  // The bitmap's own canvas lets go of the bitmap while its handle is used.
  win::HDC screen = win::GetDC(nullptr);
  win::GetDIBits(screen, ABitmap->Handle(), 0, win::UINT(h), source.data(), &info, win::DIB_RGB_COLORS);
  const bool sideways = ATurn == btLeft90 || ATurn == btRight90;
  // A sideways turn swaps the dimensions: a target row is as long as the source is high.
  const Integer rowLength = sideways ? h : w;
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Integer col = 0, row = 0;
      // In a bitmap 3 wide and 2 high the top right pixel (2, 0) goes to column 0, row 0 with
      // btLeft90 and to column 1, row 2 with btRight90.
      switch (ATurn) {
        // Reached just when mirroring, since the call returns early otherwise; it flips the rows
        // top to bottom.
        case btNone: col = x, row = h - 1 - y; break;
        case btLeft90: col = y, row = AMirror ? x : w - 1 - x; break;
        case btRight90: col = h - 1 - y, row = AMirror ? w - 1 - x : x; break;
        case bt180: col = w - 1 - x, row = AMirror ? y : h - 1 - y; break;
      }
      target[size_t(row) * size_t(rowLength) + size_t(col)] = source[size_t(y) * size_t(w) + size_t(x)];
    }
  if (sideways) {
    // Dropping the height first avoids a passing bitmap of h by h. The old pixels may go, as the
    // turned ones are already in target.
    ABitmap->SetHeight(0);
    ABitmap->SetWidth(h);
    ABitmap->SetHeight(w);
    info.bmiHeader.biWidth = h;
    info.bmiHeader.biHeight = -w;
  }
  // The handle is asked for again, since resizing may have replaced it.
  win::SetDIBits(screen, ABitmap->Handle(), 0, win::UINT(sideways ? w : h), target.data(), &info, win::DIB_RGB_COLORS);
  win::ReleaseDC(nullptr, screen);
}

// ----------------------------------------------------------------- clipping

TcxRegion* TcxCanvas::CopyClipRegion(bool AConsiderOrigin) {
  // Freed if the canvas's handle cannot be made (a control without a window).
  auto region = rtl::CreateOwned<TcxRegion>();
  // A result of 0 means the context has no clip region and ours was left untouched, so a large
  // rectangle takes its place; otherwise a difference would have nothing to subtract from.
  if (win::GetClipRgn(Handle(), region->Handle()) == 0) win::SetRectRgn(region->Handle(), 0, 0, 30000, 30000);
  if (AConsiderOrigin) {
    const TPoint origin = DCOrigin();
    region->Offset(-origin.x, -origin.y);
  }
  // The caller now owns the region and must free it.
  return region.release();
}

void TcxCanvas::ApplyClipRegion(TcxRegion* ARegion, TcxRegionCombineMode AMode, bool ADestroyRegion,
                                bool AConsiderOrigin) {
  // No region is no clip to combine with; copied, it ends the clipping.
  if (!ARegion) {
    // Selecting a null region removes the clip altogether.
    if (AMode == rcmCopy) win::SelectClipRgn(Handle(), nullptr);
    return;
  }
  // A region given to be freed is freed however this ends: the canvas's
  // handle may fail to be made (a control without a window).
  const rtl::TOwnedPtr<TcxRegion> owned(ADestroyRegion ? ARegion : nullptr);
  // The current clip is copied, combined and selected through one recursive call with rcmCopy. A
  // clip of 0..100 less a region of 20..40 leaves 0..20 and 40..100. The copy is freed by that
  // inner call, and ARegion by the owner above, hence the false passed to Combine.
  if (AMode != rcmCopy) {
    TcxRegion* clip = CopyClipRegion(AConsiderOrigin);
    clip->Combine(ARegion, AMode, false);
    ApplyClipRegion(clip, rcmCopy, true, AConsiderOrigin);
    return;
  }
  const TPoint origin = AConsiderOrigin ? DCOrigin() : TPoint{};
  if (AConsiderOrigin) ARegion->Offset(origin.x, origin.y);
  // Windows selects a copy of the region, so ours may be freed or moved afterwards.
  win::SelectClipRgn(Handle(), ARegion->Handle());
  // A region the caller keeps goes back to where it was.
  if (!ADestroyRegion && AConsiderOrigin) ARegion->Offset(-origin.x, -origin.y);
}

// ----------------------------------------------------------- screen canvas

void TScreenCanvas::CreateHandle() {
  // The screen context is fetched once and kept until Destruct releases it.
  if (!FDC) FDC = win::GetDC(nullptr);
  SetHandle(FDC);
}

void TScreenCanvas::Destruct() {
  if (FDC) {
    // The canvas must let go of the context before it is released, or it would hold a dead handle.
    SetHandle(nullptr);
    win::ReleaseDC(nullptr, FDC);
    FDC = nullptr;
  }
  inherited::Destruct();
}

TcxScreenCanvas::TcxScreenCanvas() : TcxCanvas(rtl::Create<TScreenCanvas>()) {}

void TcxScreenCanvas::Destruct() {
  // The constructor created this canvas, so it is freed here.
  Canvas()->Free();
  inherited::Destruct();
}

// ------------------------------------------------------------ free routines

TRect& DeflateRectBy(TRect& R, const TRect& Margins) {
  // Each edge held at the limits of int rather than wrapping.
  R.left = cxMovedEdge(R.left, Margins.left);
  R.top = cxMovedEdge(R.top, Margins.top);
  // Widened before the sign is changed, because the lowest int has no positive counterpart.
  R.right = cxMovedEdge(R.right, -int64_t(Margins.right));
  R.bottom = cxMovedEdge(R.bottom, -int64_t(Margins.bottom));
  return R;
}

TBitmap* cxLoadBitmapResource(const char* Name, TBitmap* Into) {
  // A bitmap passed in is held here during the load, so if loading raises it is freed as well and
  // the caller must not touch it again.
  rtl::TOwnedPtr<TBitmap> b(Into ? Into : rtl::Create<TBitmap>());
  b->LoadFromResourceName(win::MainInstance(), Name);
  return b.release();
}

TColor GetNearestScreenColor(TColor Color) {
  win::HDC dc = win::GetDC(nullptr);
  // System colours are indexes rather than RGB values, so ColorToRGB must resolve them first.
  const win::COLORREF nearest = win::GetNearestColor(dc, ColorToRGB(Color));
  win::ReleaseDC(nullptr, dc);
  return TColor(nearest);
}

win::COLORREF MixByShares(win::COLORREF Face, win::COLORREF Highlight, win::COLORREF Window, Integer FacePercent,
                          Integer HighlightPercent, Integer WindowPercent) {
  // In 64 bits: a share of int's range is past any channel, and shares of
  // opposite signs must still cancel as they do in range. Each share rounds
  // half away from zero, as MulDiv does.
  const auto share = [](int64_t Part, int64_t Percent) {
    // For a part of 192 at -2 percent, p is -384, and (-384 - 50) / 100 gives -4, the rounded
    // value of -3.84.
    const int64_t p = Part * Percent;
    return (p < 0 ? p - 50 : p + 50) / 100;
  };
  const auto channel = [&](win::BYTE (*part)(win::COLORREF)) {
    // Clamped after the sum, not share by share, so that a negative share can offset a positive
    // one.
    return win::BYTE(std::clamp<int64_t>(share(part(Face), FacePercent) + share(part(Highlight), HighlightPercent) +
                                             share(part(Window), WindowPercent),
                                         0, 255));
  };
  return win::RGB(channel(win::GetRValue), channel(win::GetGValue), channel(win::GetBValue));
}

TColor MixSystemColors(Integer FacePercent, Integer HighlightPercent, Integer WindowPercent) {
  const win::COLORREF face = ColorToRGB(clBtnFace), highlight = ColorToRGB(clHighlight), window = ColorToRGB(clWindow);
  // A black or white button face skips the mix. clHighlight is returned unresolved, which
  // GetNearestScreenColor copes with.
  if (face == 0 || face == 0xFFFFFF) return clHighlight;
  return TColor(MixByShares(face, highlight, window, FacePercent, HighlightPercent, WindowPercent));
}

// With channel values of 240 for the face, 0 for the highlight and 255 for the window, the shares
// are -5, 0 and 184, giving 179.
TColor GetLightHotColor() { return GetNearestScreenColor(MixSystemColors(-2, 30, 72)); }
TColor GetLightDownColor() { return GetNearestScreenColor(MixSystemColors(14, 44, 40)); }

bool IsComplexScriptText(win::BYTE Charset, const std::string& Text) {
  // The system code page is Windows-1252, whose fonts are ANSI_CHARSET.
  if (Charset == win::DEFAULT_CHARSET) Charset = win::ANSI_CHARSET;
  // The first byte alone stands for the whole text: a leading ASCII character gives false whatever
  // follows. Empty text is judged by its charset.
  if (!Text.empty() && static_cast<unsigned char>(Text[0]) < 128) return false;
  constexpr win::BYTE GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, ARABIC_CHARSET = 178;
  return Charset == GB2312_CHARSET || Charset == CHINESEBIG5_CHARSET || Charset == ARABIC_CHARSET;
}

namespace {

// Moving the window origin back moves the drawing forward: from origin 0, a DX of 10 sets -10, and
// the point 0 then lands 10 pixels further right.
void MoveWindowOrg(win::HDC DC, Integer DX, Integer DY) {
  TPoint p;
  win::GetWindowOrgEx(DC, &p);
  win::SetWindowOrgEx(DC, Moved(p.x, -int64_t(DX)), Moved(p.y, -int64_t(DY)), nullptr);
}

// A windowed control's frame, drawn as its window draws it; R becomes what
// lies inside it.
void PaintWindowEdge(TWinControl* C, win::HDC DC, TRect& R) {
  // Asking for the handle of a control without a window could create one, so it is left unframed.
  if (!C->HandleAllocated()) return;
  const win::LONG exStyle = win::GetWindowLong(C->Handle(), win::GWL_EXSTYLE);
  const win::LONG style = win::GetWindowLong(C->Handle(), win::GWL_STYLE);
  if (exStyle & win::LONG(win::WS_EX_CLIENTEDGE))
    win::DrawEdge(DC, &R, win::EDGE_SUNKEN, win::BF_RECT | win::BF_ADJUST);
  else if (style & win::LONG(win::WS_BORDER))
    win::DrawEdge(DC, &R, win::BDR_RAISEDOUTER | win::BDR_SUNKENOUTER, win::BF_RECT | win::BF_ADJUST | win::BF_MONO);
}

// Paints C by sending it the erase and paint messages with the canvas's context, then, if asked,
// the windowed children that come before Target. DX and DY place C relative to the current origin,
// and R is in C's coordinates.
void PaintControlInto(TWinControl* C, TControl* Target, TcxCanvas* Canvas, Integer DX, Integer DY, const TRect& R,
                      bool PaintSiblings) {
  const win::HDC dc = Canvas->Handle();
  // The saved state brings back origin and clip on each way out, including the early returns.
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  MoveWindowOrg(dc, DX, DY);
  // Must follow the origin move, since R counts from C's corner.
  Canvas->ApplyClipRegion(rtl::Create<TcxRegion>(R), rcmIntersect);
  {
    const rtl::TOwnedPtr<TcxRegion> clip(Canvas->CopyClipRegion());
    if (clip->IsEmpty()) return;
  }
  // The canvas is most often the target's own, and goes with it.
  const rtl::TObjectWatch paintedAlive(C), targetAlive(Target), canvasAlive(Canvas), wrappedAlive(Canvas->Canvas());
  const auto canvasGone = [&] { return !canvasAlive.Alive() || !wrappedAlive.Alive(); };
  // A flag already set belongs to an outer painting, which this one must not end.
  const bool wasPaintCopy = C->ControlState().Contains(csPaintCopy);
  C->SetControlState(C->ControlState() + TControlState{csPaintCopy});
  rtl::TFinally endCopy([&] {
    if (!wasPaintCopy && paintedAlive.Alive()) C->SetControlState(C->ControlState() - TControlState{csPaintCopy});
  });
  // Target's position counts from inside its parent's frame, so the parent needs no adjusting.
  // Another control is placed by its outer edge: its frame is drawn, then the origin moves to its
  // inside.
  if (C != Target->Parent()) {
    TRect frame{0, 0, C->Width(), C->Height()};
    const TRect whole = frame;
    PaintWindowEdge(C, dc, frame);
    if (frame != whole) {
      // The clip comes before the origin move, because frame is still in the outer coordinates.
      Canvas->IntersectWithClip(frame);
      MoveWindowOrg(dc, frame.left, frame.top);
    }
  }
  {
    gui::TCanvas* wrapped = Canvas->Canvas();
    wrapped->Lock();
    rtl::TFinally unlock([&] {
      if (wrappedAlive.Alive()) wrapped->Unlock();
    });
    C->Perform(win::WM_ERASEBKGND, win::WPARAM(dc), win::LPARAM(dc));
    if (paintedAlive.Alive()) C->Perform(win::WM_PAINT, win::WPARAM(dc), 0);
  }
  // The painting may free the control painted, its children, or the control
  // it is painted for (which the siblings' painting asks for its parent),
  // and the canvas with it.
  if (!PaintSiblings || !paintedAlive.Alive() || canvasGone()) return;
  for (Integer i = 0; paintedAlive.Alive() && targetAlive.Alive() && !canvasGone() && i < C->ControlCount(); ++i) {
    TControl* child = C->Controls(i);
    // Children are listed from back to front, so those from Target on do not lie beneath it.
    // Within a sibling's own children Target does not occur, and the loop runs to the end.
    if (child == Target) break;
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (windowed && windowed->Visible())
      PaintControlInto(windowed, Target, Canvas, windowed->Left(), windowed->Top(),
                       {0, 0, windowed->Width(), windowed->Height()}, true);
  }
}

}  // namespace

// R is in the control's coordinates, as the canvas is: the parent is drawn
// where it lies under the control, whatever part of it R names (as the
// theme library draws it).
void PaintParentInto(TControl* Control, TcxCanvas* Canvas, const TRect& R, bool PaintSiblings) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent) return;
  // A caller's rectangle may reach the limits of int.
  const TRect r{Moved(R.left, Control->Left()), Moved(R.top, Control->Top()), Moved(R.right, Control->Left()),
                Moved(R.bottom, Control->Top())};
  // For a control at (30, 20) the origin moves by (-30, -20), so the parent's point (30, 20) lands
  // on the control's corner, and an R spanning 0..50 across becomes 30..80 in the parent.
  PaintControlInto(parent, Control, Canvas, -Control->Left(), -Control->Top(), r, PaintSiblings);
}

void DrawParentBackground(TControl* Control, TcxCanvas* Canvas, const TRect& R) {
  TWinControl* parent = Control ? Control->Parent() : nullptr;
  if (!parent) return;
  // Asking for the control's window may make it, whose handlers may free
  // the control.
  const rtl::TObjectWatch alive(Control);
  // A double-buffered parent skips the theme library and is painted by message below.
  if (!parent->DoubleBuffered()) {
    auto* windowed = dynamic_cast<TWinControl*>(Control);
    TRect r = R;
    // Without the theme library (or its entry) the parent paints itself.
    if (windowed && win::SUCCEEDED(DrawThemeParentBackground(windowed->Handle(), Canvas->Handle(), &r))) return;
  }
  // Also reached by controls without a window of their own. The parent is looked up again inside,
  // as the handlers may have changed it.
  if (alive.Alive()) PaintParentInto(Control, Canvas, R, false);
}

}  // namespace editors
