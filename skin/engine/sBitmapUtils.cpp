/*
 * Bitmap helpers on top of GDI and raw scan lines: making and copying bitmaps, clipped, stretched
 * and tiled copies, fills, frames, resampling, button layout and image-list glyphs. Large
 * coordinates are either refused by OutOfReach or handled in 64 bits, so the 32-bit arithmetic
 * after that cannot wrap. Resampling runs in two passes over weight tables from
 * MakeResampleWeights, first along the rows into a work bitmap, then down its columns. The unit
 * also holds a user32 reference with two function pointers looked up in it; InitializesBitmapUtils
 * must run before LayeredWindowsAvailable can answer true, and FinalizesBitmapUtils undoes it.
 */
#include "skin/engine/sBitmapUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>

#include "platform/framework/Buttons.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Version.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Painting.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/sFastPixels.h"

namespace skin {

using rtl::Int64;
using rtl::Integer;

// Null until InitializesBitmapUtils finds the function in user32, and null again after
// FinalizesBitmapUtils, so test it before calling.
TUpdateLayeredWindow UpdateLayeredWindowProc = nullptr;
TSetLayeredWindowAttributes SetLayeredWindowAttributesProc = nullptr;
// One box of the system's check box bitmap; stays 0 by 0 when that bitmap cannot be loaded.
win::SIZE CheckBoxSize{};

namespace {

// The unit's one reference to user32, which keeps the two function pointers above valid while it
// is held.
win::HMODULE gUser32 = nullptr;

// ------------------------------------------------------------- resampling

double FilterSupport(TacResampleFilter Filter) {
  // The distance, in units of the filter, from which a pixel no longer counts: MakeResampleWeights
  // skips distances at or beyond it and derives the kernel's width from it.
  switch (Filter) {
    case rfBox:
      // Slightly more than 0.5, so that a pixel at exactly 0.5 still reaches FilterValue, which
      // decides the tie.
      return 0.51;
    case rfTriangle:
    case rfHermite:
      return 1;
    case rfBell:
      return 1.5;
    case rfBSpline:
    case rfMitchell:
      return 2;
    case rfSineWindow:
      return 3;
  }
  return 1;
}

// The filter's value at distance G; Signed is the distance with its sign.
double FilterValue(TacResampleFilter Filter, double G, double Signed) {
  // The outer branches have no upper limit of their own; they rely on the caller having dropped
  // distances at or beyond FilterSupport.
  switch (Filter) {
    case rfBox:
      // A centre halfway between two pixels has both at distance 0.5, and just one may count.
      // Enlarging 2 pixels to 4, destination 1 has its centre at 0.5: pixel 0 (signed +0.5) is
      // taken, pixel 1 (signed -0.5) is not.
      return G <= 0.5 && Signed != -0.5 ? 1 : 0;
    case rfTriangle:
      return 1 - G;
    case rfHermite:
      return (2 * G - 3) * G * G + 1;
    case rfBell:
      return G < 0.5 ? 0.75 - G * G : 0.5 * (G - 1.5) * (G - 1.5);
    case rfBSpline:
      return G < 1 ? G * G * G / 2 - G * G + 2.0 / 3 : (2 - G) * (2 - G) * (2 - G) / 6;
    case rfSineWindow: {
      // The formula below would divide zero by zero here; 1 is its limit.
      if (G == 0) return 1;
      const double pg = std::numbers::pi * G;
      return std::sin(pg) * std::sin(G) / (pg * G);
    }
    case rfMitchell:
      return G < 1 ? 7.0 / 6 * G * G * G - 2 * G * G + 8.0 / 9
                   : -7.0 / 18 * G * G * G + 2 * G * G - 10.0 / 3 * G + 16.0 / 9;
  }
  return 0;
}

// One line of pixels: destination pixel i at Dst + i * DstStride.
template <int Channels>
void ResampleLine(const uint8_t* Src, uint8_t* Dst, ptrdiff_t DstStride, const TResampleWeights& Weights) {
  // Offsets are in bytes and already include the step between source pixels, so the same loop
  // serves rows and columns.
  for (size_t i = 0; i < Weights.size(); ++i, Dst += DstStride) {
    int64_t sum[Channels] = {};
    for (const TResampleContributor& c : Weights[i])
      for (int k = 0; k < Channels; ++k) sum[k] += int64_t(c.Weight) * Src[c.Offset + k];
    // Weights are 16.16 fixed point, 65536 being 1: a single full weight on 200 gives 13107200,
    // and shifting by 16 gives 200 back. Negative lobes of the Mitchell and sine filters can push
    // a sum below 0 or above 255, hence the clamping. A pixel without contributors becomes 0.
    for (int k = 0; k < Channels; ++k) Dst[k] = sum[k] < 0 ? 0 : sum[k] >= 0xFF0001 ? 255 : uint8_t(sum[k] >> 16);
  }
}

}  // namespace

// ------------------------------------------------------------------ bitmaps

// A size past what memory allows raises: the bitmap made goes with the error.
gui::TBitmap* CreateBitmap32(Integer Width, Integer Height) {
  rtl::TOwnedPtr<gui::TBitmap> bmp(rtl::Create<gui::TBitmap>());
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(Width, Height);
  return bmp.release();
}

// Takes over format and size but not the pixels. The caller owns the result.
gui::TBitmap* CreateBitmapLike(gui::TBitmap* Bmp) {
  if (!Bmp) return nullptr;
  rtl::TOwnedPtr<gui::TBitmap> bmp(rtl::Create<gui::TBitmap>());
  bmp->SetPixelFormat(Bmp->PixelFormat());
  bmp->SetSize(Bmp->Width(), Bmp->Height());
  return bmp.release();
}

// The copy is held by an owner until Assign has succeeded, so an exception there does not leak it.
// The caller owns the result.
gui::TBitmap* CopyOfBitmap(gui::TBitmap* Bmp) {
  rtl::TOwnedPtr<gui::TBitmap> copy(rtl::Create<gui::TBitmap>());
  copy->Assign(Bmp);
  return copy.release();
}

// Makes a copy only when source and destination are the same object. Copy owns it and must outlive
// the use of the returned pointer; a second call with the same Copy returns the first snapshot,
// even if the bitmap has been drawn on since.
gui::TBitmap* SourceApart(gui::TBitmap* Dst, gui::TBitmap* Src, rtl::TOwnedPtr<gui::TBitmap>& Copy) {
  if (!Src || Src != Dst) return Src;
  if (!Copy) Copy.reset(CopyOfBitmap(Src));
  return Copy.get();
}

// The limit of 2^29 leaves room for arithmetic on accepted values: two of them add up to at most
// 2^30 and three to 1610612736, still below the 32-bit maximum of 2147483647.
bool OutOfReach(std::initializer_list<Integer> Values) {
  constexpr Integer kFar = Integer(1) << 29;
  for (const Integer v : Values)
    if (v < -kFar || v > kFar) return true;
  return false;
}

bool OutOfReach(const win::RECT& R) { return OutOfReach({R.left, R.top, R.right, R.bottom}); }

void CopyBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, Integer SrcX, Integer SrcY) {
  if (!Dst || !Src || D.right <= D.left || D.bottom <= D.top) return;
  // Only what the source has is copied (the rest of D stays as it is): the
  // part of it in reach, in 64 bits, so that a source place at the end of
  // the integer range is no overflow.
  const Int64 left = std::max<Int64>(SrcX, 0), top = std::max<Int64>(SrcY, 0);
  const Int64 right = std::min<Int64>(Int64(SrcX) + (Int64(D.right) - D.left), Src->Width());
  const Int64 bottom = std::min<Int64>(Int64(SrcY) + (Int64(D.bottom) - D.top), Src->Height());
  if (right <= left || bottom <= top) return;
  // What was cut off at the source's left or top moves the destination by as much. With SrcX = -3
  // and D from 10 to 20, left is 0 and right at most 7, so up to 7 columns land from 13 on and
  // columns 10 to 12 stay untouched.
  win::BitBlt(Dst->Canvas()->Handle(), Integer(D.left + (left - SrcX)), Integer(D.top + (top - SrcY)),
              Integer(right - left), Integer(bottom - top), Src->Canvas()->Handle(), Integer(left), Integer(top),
              win::SRCCOPY);
}

void StretchBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, const win::RECT& SrcRect) {
  const win::RECT& s = SrcRect;
  if (!Dst || !Src || OutOfReach(D) || OutOfReach(s)) return;
  // StretchBlt would mirror the picture for a rectangle with reversed edges, so those are refused
  // along with empty ones.
  if (D.right <= D.left || D.bottom <= D.top || s.right <= s.left || s.bottom <= s.top) return;
  const win::HDC dc = Dst->Canvas()->Handle();
  // COLORONCOLOR drops surplus rows and columns instead of combining them, which would spoil
  // colours. The mode belongs to the bitmap's DC, so the old one is put back below for whoever
  // draws next.
  const int oldMode = win::SetStretchBltMode(dc, win::COLORONCOLOR);
  win::StretchBlt(dc, D.left, D.top, D.right - D.left, D.bottom - D.top, Src->Canvas()->Handle(), s.left, s.top,
                  s.right - s.left, s.bottom - s.top, win::SRCCOPY);
  win::SetStretchBltMode(dc, oldMode);
}

void TileBitmapRect(gui::TBitmap* Dst, const win::RECT& D, gui::TBitmap* Src, const win::RECT& SrcRect) {
  if (!Dst || !Src || OutOfReach(D) || OutOfReach(SrcRect)) return;
  const Integer tw = SrcRect.right - SrcRect.left, th = SrcRect.bottom - SrcRect.top;
  if (tw <= 0 || th <= 0) return;
  // Tiles laid over their own source would copy tiles already laid.
  if (Src == Dst) {
    const rtl::TOwnedPtr<gui::TBitmap> copy(CopyOfBitmap(Src));
    // The copy is a different bitmap from Dst, so this call goes one level deep and no further.
    TileBitmapRect(Dst, D, copy.get(), SrcRect);
    return;
  }
  // Only the tiles that reach into the bitmap are laid: D may be far larger.
  const Integer firstX = D.left + std::max<Integer>(0, -D.left) / tw * tw;
  // Whole tiles are skipped, which keeps the pattern aligned to D's corner: with D.top = -25 and
  // tiles 10 high, 20 rows are skipped and the first tile starts at -5.
  const Integer firstY = D.top + std::max<Integer>(0, -D.top) / th * th;
  const Integer endX = std::min<Integer>(D.right, Dst->Width()), endY = std::min<Integer>(D.bottom, Dst->Height());
  // Tiles in the last row and column are cut at D's edge. Where SrcRect reaches outside Src,
  // CopyBitmapRect leaves the matching part of the tile's place as it was. Thanks to the checks
  // above, x + tw and y + th stay within 32 bits.
  for (Integer y = firstY; y < endY; y += th)
    for (Integer x = firstX; x < endX; x += tw)
      CopyBitmapRect(Dst, win::RECT{x, y, std::min(x + tw, D.right), std::min(y + th, D.bottom)}, Src, SrcRect.left,
                     SrcRect.top);
}

void FillColorRect(gui::TBitmap* Bmp, const win::RECT& R, Integer Color) {
  if (!Bmp) return;
  if (Is32Bit(Bmp))
    FillBitmapRect(Bmp, R, Color);
  else
    FillRectOnDC(Bmp->Canvas()->Handle(), R, Color);
}

void FillRectOnDC(win::HDC DC, const win::RECT& R, Integer Color) {
  win::HBRUSH brush = win::CreateSolidBrush(gui::ColorToRGB(Color));
  const int saved = win::SaveDC(DC);
  // Runs on each way out of the function. FillRect takes the brush as an argument and does not
  // select it, so it can be deleted once the DC is restored.
  rtl::TFinally restore([&] {
    win::RestoreDC(DC, saved);
    win::DeleteObject(brush);
  });
  win::FillRect(DC, &R, brush);
}

void FillFrameOnDC(win::HDC DC, const win::RECT& R, Integer Left, Integer Top, Integer Right, Integer Bottom,
                   Integer Color) {
  if (OutOfReach(R) || OutOfReach({Left, Top, Right, Bottom})) return;
  win::HBRUSH brush = win::CreateSolidBrush(gui::ColorToRGB(Color));
  const int saved = win::SaveDC(DC);
  rtl::TFinally restore([&] {
    win::RestoreDC(DC, saved);
    win::DeleteObject(brush);
  });
  // The strips meet without overlapping, so no corner is painted twice. For R = 0, 0, 100, 50 with
  // widths 1, 2, 3, 4 they are {0, 0, 100, 2}, {0, 2, 1, 50}, {1, 46, 100, 50} and {97, 2, 100,
  // 46}. A width of 0 gives an empty strip.
  const win::RECT strips[4] = {{R.left, R.top, R.right, R.top + Top},
                               {R.left, R.top + Top, R.left + Left, R.bottom},
                               {R.left + Left, R.bottom - Bottom, R.right, R.bottom},
                               {R.right - Right, R.top + Top, R.right, R.bottom - Bottom}};
  for (const win::RECT& s : strips) win::FillRect(DC, &s, brush);
}

// Uses the same four strips as FillFrameOnDC but writes them with FillBitmapRect instead of a
// brush on a DC; a change to the geometry of one belongs in the other too.
void FillBitmapFrame(gui::TBitmap* Bmp, const win::RECT& R, Integer Left, Integer Top, Integer Right, Integer Bottom,
                     Integer Color) {
  if (OutOfReach(R) || OutOfReach({Left, Top, Right, Bottom})) return;
  FillBitmapRect(Bmp, {R.left, R.top, R.right, R.top + Top}, Color);
  FillBitmapRect(Bmp, {R.left, R.top + Top, R.left + Left, R.bottom}, Color);
  FillBitmapRect(Bmp, {R.left + Left, R.bottom - Bottom, R.right, R.bottom}, Color);
  FillBitmapRect(Bmp, {R.right - Right, R.top + Top, R.right, R.bottom - Bottom}, Color);
}

// Polyline leaves out its last point, which is why the dark line runs on to left - 1. For R = 0,
// 0, 10, 10 the light pen covers (0, 9) up to (0, 0) and across to (8, 0), the dark one (9, 0)
// down to (9, 9) and back to (0, 9), so the bottom left pixel ends up dark. DarkPen stays selected
// on return, and the caller must select another before deleting it.
void DrawFrameEdges(win::HDC DC, const win::RECT& R, win::HPEN LightPen, win::HPEN DarkPen) {
  if (OutOfReach(R)) return;
  const Integer right = R.right - 1, bottom = R.bottom - 1;
  const win::POINT light[3] = {{R.left, bottom}, {R.left, R.top}, {right, R.top}};
  const win::POINT dark[3] = {{right, R.top}, {right, bottom}, {R.left - 1, bottom}};
  win::SelectObject(DC, LightPen);
  win::Polyline(DC, light, 3);
  win::SelectObject(DC, DarkPen);
  win::Polyline(DC, dark, 3);
}

// Draws Count nested outlines, then hands back R shrunk by Count on each side and Count as 0. A
// Count of 0 or less changes nothing when R is in reach.
void DrawFrameLines(win::HDC DC, win::RECT& R, Integer LightColor, Integer DarkColor, Integer& Count) {
  // A far rectangle is framed by no line (and shrinks without wrapping).
  if (OutOfReach(R)) {
    Count = 0;
    return;
  }
  if (Count <= 0) return;
  win::HPEN light = win::CreatePen(win::PS_SOLID, 1, gui::ColorToRGB(LightColor));
  win::HPEN dark = win::CreatePen(win::PS_SOLID, 1, win::COLORREF(DarkColor));
  const win::HGDIOBJ oldPen = win::GetCurrentObject(DC, win::OBJ_PEN);
  const win::HGDIOBJ oldBrush = win::GetCurrentObject(DC, win::OBJ_BRUSH);
  // The count is the caller's: only the outlines that can show are drawn.
  // Outline k lies on the columns left + k and right - 1 - k and the rows
  // top + k and bottom - 1 - k; one none of whose lines meets the clip box
  // draws nothing.
  const Int64 l = R.left, t = R.top, r = R.right, b = R.bottom;
  win::RECT clip{};
  // An error or an empty clip box skips the drawing alone; R and Count are still updated below.
  if (win::GetClipBox(DC, &clip) > win::NULLREGION) {
    const Int64 cl = clip.left, ct = clip.top, cr = clip.right, cb = clip.bottom;
    // For the left, right, top and bottom line in turn, the range of k that puts the line inside
    // the clip box. The left line is at l + k, so cl <= l + k <= cr - 1 gives k from cl - l to cr
    // - 1 - l.
    std::pair<Int64, Int64> spans[4] = {
        {cl - l, cr - 1 - l}, {r - cr, r - 1 - cl}, {ct - t, cb - 1 - t}, {b - cb, b - 1 - ct}};
    // Sorted by their start, overlapping ranges can be walked once: 0 to 5 and 3 to 9 are drawn as
    // 0 to 5 and then 6 to 9.
    std::sort(std::begin(spans), std::end(spans));
    Int64 next = 0;  // outlines before it are drawn or cannot show
    for (auto [from, to] : spans) {
      from = std::max(from, next);
      to = std::min<Int64>(to, Int64(Count) - 1);
      for (Int64 k = from; k <= to; ++k)
        DrawFrameEdges(DC, win::RECT{Integer(l + k), Integer(t + k), Integer(r - k), Integer(b - k)}, light, dark);
      next = std::max(next, to + 1);
    }
  }
  const auto place = [](Int64 V) {
    return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  };
  // A Count above half the size turns R inside out: edges 0 and 10 with a Count of 6 become 6 and
  // 4.
  R = win::RECT{place(l + Count), place(t + Count), place(r - Count), place(b - Count)};
  Count = 0;
  // The old pen must be back in the DC first, since GDI does not properly delete a pen that is
  // still selected.
  win::SelectObject(DC, oldPen);
  win::SelectObject(DC, oldBrush);
  win::DeleteObject(light);
  win::DeleteObject(dark);
}

// Along each edge the pixels go in threes: one in FirstColor, the one before it in SecondColor,
// and one left as it was. With R.left = 0 and R.right = 10, FirstColor goes to 0, 3, 6 and 9 and
// SecondColor to -1, 2, 5 and 8.
void DrawDottedFrame(gui::TCanvas* Canvas, const win::RECT& R, Integer SecondColor, Integer FirstColor) {
  if (!Canvas || OutOfReach(R)) return;
  win::RECT clip{};
  if (win::GetClipBox(Canvas->Handle(), &clip) <= win::NULLREGION) return;
  const Integer right = R.right - 1, bottom = R.bottom - 1;
  const auto dot = [&](Integer X, Integer Y, Integer BeforeX, Integer BeforeY) {
    Canvas->SetPixels(X, Y, FirstColor);
    Canvas->SetPixels(BeforeX, BeforeY, SecondColor);
  };
  // Only the dots (3 apart from From) that can land in the clip box are
  // walked: a frame far larger than the canvas is not set dot by dot.
  const auto span = [](Integer From, Integer Lo, Integer Hi, Integer N) {
    // One extra dot is allowed at either end, because the division cuts off fractions and each dot
    // also colours the pixel before it. From 0 with a clip box of 100 to 200 and N = 1000, dots 32
    // to 67 are walked, at 96 to 201. An edge wholly outside the clip box along its direction
    // gives few dots or none.
    const int64_t first = std::max<int64_t>(0, (int64_t(Lo) - From) / 3 - 1);
    const int64_t last = std::min<int64_t>(N, (int64_t(Hi) - From) / 3 + 1);
    return std::pair<Integer, Integer>{Integer(first), Integer(last)};
  };
  const auto [firstX, lastX] = span(R.left, clip.left, clip.right, (right - R.left) / 3);
  const auto [firstY, lastY] = span(R.top, clip.top, clip.bottom, (bottom - R.top) / 3);
  for (Integer i = firstX, n = lastX; i <= n; ++i) {
    const Integer x = R.left + 3 * i;
    dot(x, R.top, x - 1, R.top);
    dot(x, bottom, x - 1, bottom);
  }
  for (Integer i = firstY, n = lastY; i <= n; ++i) {
    const Integer y = R.top + 3 * i;
    dot(R.left, y, R.left, y - 1);
    dot(right, y, right, y - 1);
  }
}

// --------------------------------------------------------------- resampling

TResampleWeights MakeResampleWeights(Integer DstSize, Integer SrcSize, TacResampleFilter Filter, Integer Step) {
  TResampleWeights weights(size_t(std::max(DstSize, 0)));
  if (DstSize <= 0 || SrcSize <= 0) return weights;
  const double support = FilterSupport(Filter);
  // Shrinking stretches the kernel so that skipped source pixels still contribute: from 100 to 25
  // the scale is 0.25, and the triangle filter reaches 4 source pixels to each side instead of 1.
  // Enlarging keeps the filter's own width.
  const double scale = DstSize < SrcSize ? double(DstSize) / SrcSize : 1.0;
  const double halfWidth = support / scale;
  for (Integer i = 0; i < DstSize; ++i) {
    const double centre = double(SrcSize) * i / DstSize;
    std::vector<TResampleContributor>& list = weights[size_t(i)];
    list.reserve(size_t(2 * halfWidth + 1));
    for (auto j = Integer(std::floor(centre - halfWidth)), last = Integer(std::ceil(centre + halfWidth)); j <= last;
         ++j) {
      // Distances are measured in source pixels and scaled back to the filter's units before the
      // comparison.
      const double g = std::fabs(centre - j) * scale;
      if (g >= support) continue;
      const double v = FilterValue(Filter, g, (centre - j) * scale);
      if (v == 0) continue;
      // Indexes outside the source are mirrored back into it; a very wide
      // kernel on a small source mirrors past its other end, which is kept
      // to the last pixel.
      Integer source = j < 0 ? -j : j >= SrcSize ? 2 * SrcSize - 1 - j : j;
      // With SrcSize = 10, index -2 becomes 2, 10 becomes 9 and 11 becomes 8. With SrcSize = 2,
      // index -3 mirrors to 3, which this line brings back to 1.
      source = std::clamp(source, 0, SrcSize - 1);
      // Multiplying by scale makes up for the wider kernel, so the weights still add up to about
      // 65536: at scale 0.25 a filter value of 1 is stored as 16384. Step turns the pixel index
      // into a byte offset and may be negative.
      list.push_back({Step * source, Integer(std::nearbyint(v * scale * 65536))});
    }
  }
  return weights;
}

// Src itself is converted to 24-bit when it is not 32-bit and the size differs. Dst may be the
// same bitmap as Src, because Dst is not resized until the first pass has put everything needed
// into the work bitmap. The last parameter is ignored.
void ResampleBitmap(gui::TBitmap* Src, gui::TBitmap* Dst, Integer NewWidth, Integer NewHeight, TacResampleFilter Filter,
                    Integer) {
  // The weights divide by the new size: a width of 0 does nothing, as a
  // height of 0 does.
  if (NewWidth <= 0 || NewHeight <= 0 || !Src || !Dst) return;
  if (Src->Width() < 2 || Src->Height() < 2) throw rtl::Exception("Source bitmap is too small");
  if (NewWidth == Src->Width() && NewHeight == Src->Height()) {
    if (Dst != Src) Dst->Assign(Src);
    return;
  }
  const bool wide = Is32Bit(Src);
  const gui::TPixelFormat format = wide ? gui::pf32bit : gui::pf24bit;
  const Integer pixelSize = wide ? 4 : 3;
  Src->SetPixelFormat(format);
  // Kept in a variable because the second pass still needs it after Dst, possibly the same bitmap,
  // has been resized.
  const Integer srcHeight = Src->Height();
  auto work = rtl::CreateOwned<gui::TBitmap>();
  work->SetPixelFormat(format);
  work->SetSize(NewWidth, srcHeight);
  const TResampleWeights across = MakeResampleWeights(NewWidth, Src->Width(), Filter, pixelSize);
  for (Integer y = 0; y < srcHeight; ++y) {
    if (wide)
      ResampleLine<4>(Src->ScanLine(y), work->ScanLine(y), 4, across);
    else
      ResampleLine<3>(Src->ScanLine(y), work->ScanLine(y), 3, across);
  }
  Dst->SetPixelFormat(format);
  Dst->SetSize(NewWidth, NewHeight);
  // Measured rather than computed from the width: DIB rows are padded to 4 bytes, so 5 pixels of
  // 24 bits take 16 bytes, and in a bottom-up bitmap the step is negative.
  const ptrdiff_t workStep = srcHeight > 1 ? work->ScanLine(1) - work->ScanLine(0) : 0;
  const ptrdiff_t dstStep = NewHeight > 1 ? Dst->ScanLine(1) - Dst->ScanLine(0) : 0;
  // With the row step as Step, the offsets lead from a pixel in row 0 to the same column in other
  // rows.
  const TResampleWeights down = MakeResampleWeights(NewHeight, srcHeight, Filter, Integer(workStep));
  for (Integer x = 0; x < NewWidth; ++x) {
    const uint8_t* column = work->ScanLine(0) + ptrdiff_t(x) * pixelSize;
    uint8_t* target = Dst->ScanLine(0) + ptrdiff_t(x) * pixelSize;
    if (wide)
      ResampleLine<4>(column, target, dstStep, down);
    else
      ResampleLine<3>(column, target, dstStep, down);
  }
}

// Channel is the byte within the pixel: 0 blue, 1 green, 2 red, 3 alpha. ToMask copies it into the
// 8-bit bitmap, otherwise the mask is written back into that channel and the other three keep
// their values.
void CopyChannel(gui::TBitmap* Bmp32, gui::TBitmap* Bmp8, Integer Channel, bool ToMask) {
  if (!Is32Bit(Bmp32) || !Bmp8 || Bmp8->PixelFormat() != gui::pf8bit || Channel < 0 || Channel > 3) return;
  // Rows and columns of the 32-bit bitmap, as far as the mask has them.
  const Integer w = std::min(Bmp32->Width(), Bmp8->Width()), h = std::min(Bmp32->Height(), Bmp8->Height());
  for (Integer y = 0; y < h; ++y) {
    uint8_t* pixel = Bmp32->ScanLine(y) + Channel;
    uint8_t* mask = Bmp8->ScanLine(y);
    for (Integer x = 0; x < w; ++x, pixel += 4) {
      if (ToMask)
        mask[x] = *pixel;
      else
        *pixel = mask[x];
    }
  }
}

// ---------------------------------------------------------------- layout

void CalcGlyphTextLayout(const win::RECT& Client, const win::SIZE& GlyphSize, const win::SIZE& TextSize,
                         gui::TButtonLayout Layout, gui::TAlignment Alignment, Integer Margin, Integer Spacing,
                         win::POINT& GlyphPos, win::RECT& TextRect, Integer Flags) {
  // Sizes, margin and spacing are the caller's: the sums are taken in 64
  // bits and the places kept to the integer range.
  const Int64 w = Int64(Client.right) - Client.left, h = Int64(Client.bottom) - Client.top;
  const Int64 gw = GlyphSize.cx, gh = GlyphSize.cy, tw = TextSize.cx, th = TextSize.cy;
  Int64 margin = Margin, spacing = Spacing;
  // Right-to-left swaps the glyph's side but leaves Alignment as given.
  if (Flags & glRightToLeft) {
    if (Layout == gui::blGlyphLeft)
      Layout = gui::blGlyphRight;
    else if (Layout == gui::blGlyphRight)
      Layout = gui::blGlyphLeft;
  }
  Int64 textX = 0, textY = 0, glyphX = 0, glyphY = 0;
  Int64 textWidth = tw;
  // Spacing separates two things, so without a glyph or a text there is none. This also turns an
  // automatic spacing of -1 into 0 before the branches below test for it.
  if (tw == 0 || gw == 0) spacing = 0;
  const bool vertical = Layout == gui::blGlyphTop || Layout == gui::blGlyphBottom;
  if (vertical) {
    glyphX = (w - gw + 1) / 2;
    textX = (w + 1 - tw) / 2;
  } else {
    glyphY = (h - gh + 1) / 2;
    textY = (h + 1 - th) / 2;
  }
  const Int64 size = vertical ? h : w;
  const Int64 glyph = vertical ? gh : gw, caption = vertical ? th : tw;
  Int64 total = glyph + caption;
  // -1 asks for an automatic value. With both automatic the free space is split into three equal
  // gaps: a width of 100 with a 16 glyph and a 54 text leaves 30, so margin and spacing become 10.
  if (margin == -1 && spacing == -1) {
    spacing = margin = (size - total) / 3;
  } else if (margin == -1) {
    total += spacing;
    margin = Alignment == gui::taCenter ? (size - total + 1) / 2 : 2;
  } else if (spacing == -1) {
    // The text is centred in what remains beyond the glyph: width 100, margin 4, glyph 16 and text
    // 60 leave 20, so the spacing is 10.
    spacing = (size - margin - glyph - caption) / 2;
  }
  switch (Layout) {
    case gui::blGlyphLeft:
      if (Alignment == gui::taLeftJustify) {
        glyphX = margin;
        textX = margin + gw + spacing;
        // The one case that shortens the text rectangle, to keep the margin on the right as well.
        // For width 100, margin 4, glyph 16 and spacing 4, textX is 24 and the text gets at most
        // 72.
        textWidth = std::min(tw, w - margin - textX);
      } else if (Alignment == gui::taRightJustify) {
        textX = w - margin - tw;
        glyphX = textX - spacing - gw;
      } else {
        // When the content is too wide, the glyph stays at the margin and the text runs out on the
        // right: width 60, glyph 16, spacing 4, text 60 and a given margin of 4 would put the
        // glyph at -10, so it goes to 4.
        glyphX = std::max((w - tw - spacing - gw) / 2, margin);
        textX = glyphX + gw + spacing;
      }
      break;
    case gui::blGlyphRight:
      if (Alignment == gui::taLeftJustify) {
        textX = margin;
        glyphX = margin + tw + spacing;
      } else if (Alignment == gui::taRightJustify) {
        glyphX = w - margin - gw;
        textX = glyphX - spacing - tw;
      } else {
        textX = (w - tw - spacing - gw) / 2;
        glyphX = textX + tw + spacing;
      }
      break;
    case gui::blGlyphTop:
      // Glyph and text are centred as one block; in both vertical layouts the margin does not
      // enter the position.
      glyphY = (h - gh - spacing - th) / 2;
      textY = glyphY + gh + spacing;
      break;
    case gui::blGlyphBottom:
      // The block of the top layout turned over: for h = 50, glyph 16, text 13 and spacing 4 the
      // gap is 8, the glyph starts at 26 and the text at 9.
      glyphY = h - gh - (h - gh - spacing - th) / 2;
      textY = glyphY - spacing - th;
      break;
  }
  const auto place = [](Int64 V) {
    return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  };
  GlyphPos = {place(Client.left + glyphX), place(Client.top + glyphY)};
  TextRect = {place(Client.left + textX), place(Client.top + textY), place(Client.left + textX + textWidth),
              place(Client.top + textY + th)};
}

// ------------------------------------------------------- image-list glyphs

void DrawImageListGlyph(gui::TCustomImageList* List, gui::TBitmap* Bmp, Integer X, Integer Y, Integer Index, Integer,
                        Integer, Integer Frame, Integer FrameCount, bool, win::SIZE& Size) {
  // Size is left as the caller had it when nothing can be drawn.
  if (!Bmp || Bmp->Width() == 0 || !List || !List->HandleAllocated()) return;
  FrameCount = std::max(FrameCount, 1);
  // The frames lie side by side in one list image: 64 pixels with 4 frames make each 16 wide, and
  // frame 2 starts at 32.
  const Integer fw = List->Width() / FrameCount, fh = List->Height();
  Size = {fw, fh};
  // A frame past the last draws the last; one before the first, the first.
  const Integer frameLeft = std::clamp(Frame, 0, FrameCount - 1) * fw;
  // The list draws the whole image onto what lies under the glyph, and the
  // frame's part goes back.
  auto work = rtl::TOwnedPtr<gui::TBitmap>(CreateBitmap32(List->Width(), fh));
  win::BitBlt(work->Canvas()->Handle(), frameLeft, 0, fw, fh, Bmp->Canvas()->Handle(), X, Y, win::SRCCOPY);
  List->Draw(work->Canvas(), 0, 0, Index, true);
  win::BitBlt(Bmp->Canvas()->Handle(), X, Y, fw, fh, work->Canvas()->Handle(), frameLeft, 0, win::SRCCOPY);
}

// Bmp is not touched unless the colour bitmap was obtained, that is, when the result is true.
bool GetImageListBitmap(gui::TCustomImageList* List, Integer Index, gui::TBitmap* Bmp) {
  if (!List || !List->HandleAllocated() || !Bmp || Index < 0 || Index >= List->Count()) return false;
  win::HICON icon = win::ImageList_GetIcon(List->Handle(), Index, win::ILD_NORMAL);
  if (!icon) return false;
  win::ICONINFO info;
  const bool ok = win::GetIconInfo(icon, &info) != win::FALSE;
  // GetIconInfo hands out new bitmaps that belong to the caller, so the icon can go at once. The
  // mask is deleted below and the colour bitmap passes to Bmp.
  win::DestroyIcon(icon);
  if (!ok) return false;
  win::DeleteObject(info.hbmMask);
  Bmp->SetHandle(info.hbmColor);  // the bitmap takes the colour bitmap over
  Bmp->SetPixelFormat(gui::pf32bit);
  win::OSVERSIONINFOA version;
  if (win::GetVersionExA(&version) && version.dwMajorVersion < 6 && GetScreenBpp() < 32) MakeAlphaFromCorner(Bmp);
  return true;
}

// Makes pixels in the colour of the bottom left one transparent and the rest opaque. A single
// pixel with a non-zero alpha byte shows that the bitmap has its own alpha, and then nothing is
// changed.
void MakeAlphaFromCorner(gui::TBitmap* Bmp) {
  if (!Is32Bit(Bmp) || Bmp->Empty()) return;
  const Integer w = Bmp->Width(), h = Bmp->Height();
  for (Integer y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(Bmp->ScanLine(y));
    for (Integer x = 0; x < w; ++x)
      if (row[x] >> 24) return;
  }
  // Past the first loop every alpha byte is 0, so pixels of the key colour are transparent already
  // and the others just need their alpha set: with the key 0x00FF00FF, 0x00102030 becomes
  // 0xFF102030.
  const uint32_t key = reinterpret_cast<const uint32_t*>(Bmp->ScanLine(h - 1))[0] & 0x00FFFFFF;
  for (Integer y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(Bmp->ScanLine(y));
    for (Integer x = 0; x < w; ++x)
      if ((row[x] & 0x00FFFFFF) != key) row[x] |= 0xFF000000u;
  }
}

// ----------------------------------------------------------------- system

Integer GetScreenBpp() {
  win::HDC dc = win::GetDC(nullptr);
  const Integer bits = win::GetDeviceCaps(dc, win::BITSPIXEL);
  win::ReleaseDC(nullptr, dc);
  return bits;
}

// False before InitializesBitmapUtils and after FinalizesBitmapUtils;
// SetLayeredWindowAttributesProc is not looked at.
bool LayeredWindowsAvailable() { return UpdateLayeredWindowProc != nullptr; }

namespace {

// The system bitmap holds 4 boxes across and 3 down, so 52 by 39 pixels give a box of 13 by 13. On
// failure CheckBoxSize keeps its earlier value.
void InitCheckBoxSize() {
  win::HBITMAP boxes = win::LoadBitmapA(nullptr, win::MAKEINTRESOURCE(win::OBM_CHECKBOXES));
  win::BITMAP bm;
  if (boxes && win::GetObject(boxes, sizeof bm, &bm)) CheckBoxSize = {bm.bmWidth / 4, bm.bmHeight / 3};
  if (boxes) win::DeleteObject(boxes);
}

}  // namespace

// May be called again: once UpdateLayeredWindow has been found the lookup is skipped, while the
// check box size is measured on each call.
void InitializesBitmapUtils() {
  if (!UpdateLayeredWindowProc) {
    // Looked up again (the library lacked the function before), the unit
    // still holds one reference to it.
    if (gUser32) win::FreeLibrary(gUser32);
    gUser32 = win::LoadLibraryA("user32.dll");
    if (gUser32) {
      UpdateLayeredWindowProc =
          reinterpret_cast<TUpdateLayeredWindow>(win::GetProcAddress(gUser32, "UpdateLayeredWindow"));
      SetLayeredWindowAttributesProc =
          reinterpret_cast<TSetLayeredWindowAttributes>(win::GetProcAddress(gUser32, "SetLayeredWindowAttributes"));
    }
  }
  InitCheckBoxSize();
}

// The pointers are cleared before the library is released, so they never outlast the reference
// that backs them. A second call does nothing, and InitializesBitmapUtils can set everything up
// anew.
void FinalizesBitmapUtils() {
  UpdateLayeredWindowProc = nullptr;
  SetLayeredWindowAttributesProc = nullptr;
  if (gUser32) win::FreeLibrary(gUser32);
  gUser32 = nullptr;
}

}  // namespace skin
