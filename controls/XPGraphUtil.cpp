/*
 * Paints stepped colour gradients and tiled, keyed or copied bitmaps on a canvas, and shifts
 * colours lighter or darker. GradientFill turns a direction into calls of GradientFillRect, which
 * lays solid bands through Solid; the XP rim adds pixels read back from what was just painted, so
 * its steps depend on their order. Rectangles pass Near or Drawable before their sides are
 * computed with, and the loops over bands, tiles and rim rows are cut to the clip box from Shown.
 * The fills leave the canvas brush solid and in the last colour used, so a caller that needs
 * another must set it again.
 */
#include "controls/XPGraphUtil.h"

#include <algorithm>

#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"

namespace controls {

using namespace win;

// The names stand in the order of the enumerators; a new direction needs its name at the matching
// place.
const rtl::TTypeInfo* TypeInfoOf(TFillDirection) {
  static constexpr const char* kNames[] = {"fdTopToBottom",        "fdBottomToTop",     "fdLeftToRight",
                                           "fdRightToLeft",        "fdVerticalFromCenter", "fdHorizFromCenter",
                                           "fdXP"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFillDirection", kNames);
  return &kInfo;
}

namespace {

COLORREF RGBOf(TColor c) { return gui::ColorToRGB(c) & 0xFFFFFF; }

// A rectangle this far from the origin or farther paints nothing: its
// sides and extents are then computed in 32 bits without overflow, and no
// device holds such coordinates.
constexpr Integer kFar = 1 << 29;
// With each side strictly within 2^29 of zero, the difference of two sides stays below 2^30 and
// fits 32 bits.
bool Near(const TRect& R) {
  for (const Integer v : {R.left, R.top, R.right, R.bottom})
    if (v <= -kFar || v >= kFar) return false;
  return true;
}
// Near, and not empty.
bool Drawable(const TRect& R) { return Near(R) && R.left < R.right && R.top < R.bottom; }

// The part of the canvas that shows (its clip box), or an empty one.
TRect Shown(TCanvas* Canvas) {
  RECT box{};
  if (GetClipBox(Canvas->Handle(), &box) == 0) return TRect{};  // ERROR
  return box;
}

void Solid(TCanvas* Canvas, const TRect& R, COLORREF C) {
  Canvas->Brush()->SetStyle(gui::bsSolid);
  Canvas->Brush()->SetColor(TColor(C));
  Canvas->FillRect(R);
}

}  // namespace

// Divides the side into equal bands and paints what the division leaves over in the end colour. A
// height of 64 with Count 10 gives ten bands of 6 rows and 4 rows more of the end colour.
void GradientFillRect(TCanvas* Canvas, const TRect& Rect, TColor FromColor, Integer Count, Integer Direction,
                      TColor ToColor) {
  if (!Drawable(Rect)) return;
  if (Count < 2) {
    Solid(Canvas, Rect, RGBOf(FromColor));
    return;
  }
  COLORREF start = RGBOf(FromColor), end = RGBOf(ToColor);
  if (Direction == 1 || Direction == 3) std::swap(start, end);
  const bool vertical = Direction == 0 || Direction == 1;
  const Integer extent = vertical ? Rect.bottom - Rect.top : Rect.right - Rect.left;
  // At least 2, so the division by n - 1 below never meets zero. A side one pixel long then has a
  // band of 0 and is painted wholly as the remainder.
  const Integer n = std::max<Integer>(2, std::min(Count, extent));
  const Integer band = extent / n;
  const Integer origin = vertical ? Rect.top : Rect.left;
  auto part = [&](Integer from, Integer to) {
    return vertical ? gui::Rect(Rect.left, from, Rect.right, to) : gui::Rect(from, Rect.top, to, Rect.bottom);
  };
  // Only the bands that show are filled: a count in the millions over a
  // long side would otherwise fill as many rectangles.
  const TRect shown = Shown(Canvas);
  const Integer shownFrom = vertical ? shown.top : shown.left, shownTo = vertical ? shown.bottom : shown.right;
  // A band of 0 would divide by zero in the loop's start. With origin 10, bands of 6 and a clip
  // box from 40, the loop starts at band 5, which begins exactly at 40.
  if (band > 0 && shownFrom < shownTo)
    for (Integer i = std::max(0, (shownFrom - origin) / band); i < n && origin + i * band < shownTo; ++i) {
      COLORREF c = 0;
      for (int shift : {0, 8, 16}) {
        // Each channel moves on its own from a at band 0 to b at band n - 1: from 200 to 100 over
        // 11 bands, band 5 gets 150.
        const Integer a = Integer((start >> shift) & 0xFF), b = Integer((end >> shift) & 0xFF);
        c |= COLORREF(std::clamp(a + gui::MulDiv(i, b - a, n - 1), 0, 255)) << shift;
      }
      Solid(Canvas, part(origin + i * band, origin + (i + 1) * band), c);
    }
  const Integer rest = extent - band * n;
  if (rest > 0) Solid(Canvas, part(origin + extent - rest, origin + extent), end);
}

namespace {

// Each row of the rim's left strip blends the pixel left of it into the one
// right of it.
void BlendLeftRim(TCanvas* Canvas, const TRect& R) {
  const Integer s = kXPRimSize;
  const TRect shown = Shown(Canvas);
  for (Integer y = std::max(R.top + s, shown.top); y < std::min(R.bottom, shown.bottom); ++y) {
    // The rim size 6 makes s / 4 equal 1: the row reads columns 0 and 6 and fills columns 1 to 5
    // in one-pixel bands. Both read columns must therefore be painted before this runs.
    const TColor left = Canvas->Pixels(R.left + s / 4 - 1, y), right = Canvas->Pixels(R.left + s, y);
    GradientFillRect(Canvas, gui::Rect(R.left + s / 4, y, R.left + s, y + 1), left, 8, 2, right);
  }
}

void XPRimFill(TCanvas* Canvas, const TRect& R, TColor From, TColor To, Integer Count) {
  const Integer s = kXPRimSize;
  const TColor light = Darken(From, -30);
  Canvas->Brush()->SetStyle(gui::bsSolid);
  Canvas->Brush()->SetColor(To);
  Canvas->FrameRect(R);
  GradientFillRect(Canvas, gui::Rect(R.left + s, R.top + s, R.right, R.bottom - s), To, Count, 0, From);
  GradientFillRect(Canvas, gui::Rect(R.left + s, R.bottom - s, R.right, R.bottom), From, Count, 0, To);
  BlendLeftRim(Canvas, R);
  GradientFillRect(Canvas, gui::Rect(R.left + s, R.top, R.right, R.top + s / 4), light, 8, 0, From);
  GradientFillRect(Canvas, gui::Rect(R.left + s, R.top + s / 4, R.right, R.top + s), From, 8, 0, To);
  GradientFillRect(Canvas, gui::Rect(R.left, R.top + s, R.left + s / 4, R.bottom), light, 8, 2, From);
  // Blended again because the fill just above repainted column 0, from which the blend starts.
  BlendLeftRim(Canvas, R);
  // Carries the left rim's colours round the corner. For i = 2 the line climbs from (2, 6) to (2,
  // 2) and turns right to (6, 2), in the colour found at (2, 7), a row these lines never
  // overwrite.
  for (Integer i = 0; i <= s; ++i) {
    Canvas->Pen()->SetColor(Canvas->Pixels(R.left + i, R.top + s + 1));
    Canvas->MoveTo(R.left + i, R.top + s);
    Canvas->LineTo(R.left + i, R.top + i);
    Canvas->LineTo(R.left + s, R.top + i);
  }
}

}  // namespace

void GradientFill(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor, TFillDirection Direction,
                  Integer Count) {
  if (!Drawable(Rect)) return;
  switch (Direction) {
    case fdVerticalFromCenter: {
      // FromColor lies at both outer edges and ToColor in the middle, since direction 1 runs the
      // lower half backwards. A height of 101 splits into 50 and 51 rows.
      const Integer mid = Rect.top + (Rect.bottom - Rect.top) / 2;
      GradientFillRect(Canvas, gui::Rect(Rect.left, Rect.top, Rect.right, mid), FromColor, Count, 0, ToColor);
      GradientFillRect(Canvas, gui::Rect(Rect.left, mid, Rect.right, Rect.bottom), FromColor, Count, 1, ToColor);
      break;
    }
    case fdHorizFromCenter: {
      const Integer mid = Rect.left + (Rect.right - Rect.left) / 2;
      GradientFillRect(Canvas, gui::Rect(Rect.left, Rect.top, mid, Rect.bottom), FromColor, Count, 2, ToColor);
      GradientFillRect(Canvas, gui::Rect(mid, Rect.top, Rect.right, Rect.bottom), FromColor, Count, 3, ToColor);
      break;
    }
    case fdXP: XPRimFill(Canvas, Rect, FromColor, ToColor, Count); break;
    // The four plain directions are passed as their ordinals 0 to 3, so the enumerators' order
    // must keep matching GradientFillRect.
    default: GradientFillRect(Canvas, Rect, FromColor, Count, Integer(Direction), ToColor);
  }
}

void TileBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty() || !Drawable(Rect)) return;
  const HDC dc = Canvas->Handle();
  const int saved = SaveDC(dc);
  rtl::TFinally restore([&] { RestoreDC(dc, saved); });
  IntersectClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
  // Only the tiles that reach into what shows are laid.
  const TRect shown = Shown(Canvas);
  if (shown.left >= shown.right || shown.top >= shown.bottom) return;
  const Integer w = Bitmap->Width(), h = Bitmap->Height();
  // One tile more than fits whole: a width of 100 with tiles of 30 takes 4, and the clip set above
  // cuts the last at the edge.
  const Integer cols = (Rect.right - Rect.left) / w + 1, rows = (Rect.bottom - Rect.top) / h + 1;
  const Integer firstCol = std::max(0, (shown.left - Rect.left) / w), firstRow = std::max(0, (shown.top - Rect.top) / h);
  for (Integer y = firstRow; y < rows && Rect.top + y * h < shown.bottom; ++y)
    for (Integer x = firstCol; x < cols && Rect.left + x * w < shown.right; ++x)
      Canvas->Draw(Rect.left + x * w, Rect.top + y * h, Bitmap);
}

TColor Darken(TColor Color, Integer Amount) {
  const COLORREF c = RGBOf(Color);
  COLORREF out = 0;
  // Taken wide: an amount near the integers' ends does not wrap.
  for (int shift : {0, 8, 16})
    out |= COLORREF(std::clamp<rtl::Int64>(rtl::Int64((c >> shift) & 0xFF) - Amount, 0, 255)) << shift;
  return TColor(out);
}

void GrayBitmap(TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  Bitmap->SetPixelFormat(gui::pf24bit);
  for (Integer y = 0; y < Bitmap->Height(); ++y) {
    uint8_t* p = Bitmap->ScanLine(y);
    // The mean is computed before any of the three bytes is overwritten: 10, 20 and 60 all become
    // 30.
    for (Integer x = 0; x < Bitmap->Width(); ++x, p += 3) p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3);
  }
  Bitmap->SetModified(true);
}

void DrawTransparentBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TColor TransparentColor) {
  // (A rectangle turned over draws the bitmap mirrored.)
  if (!Bitmap || Bitmap->Empty() || !Near(Rect)) return;
  const Integer w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  const HDC dst = Canvas->Handle();
  gui::TBitmapCanvas* src = Bitmap->Canvas();
  const rtl::TNotifyEvent change = src->OnChange();
  src->SetOnChange(nullptr);
  // This mode drops surplus lines when shrinking instead of combining them, so pixels of the key
  // colour keep their exact value and still match.
  const int oldMode = SetStretchBltMode(dst, STRETCH_DELETESCANS);
  if (TransparentColor == gui::clNone) {
    StretchBlt(dst, Rect.left, Rect.top, w, h, src->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(),
               DWORD(Canvas->CopyMode()));
  } else {
    // For a monochrome bitmap white is the key, whatever colour was passed.
    const COLORREF key = Bitmap->Monochrome() ? 0xFFFFFF : RGBOf(TransparentColor);
    TransparentBlt(dst, Rect.left, Rect.top, w, h, src->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(), key);
  }
  SetStretchBltMode(dst, oldMode);
  src->SetOnChange(change);
}

void CopyBitmap(TBitmap* Source, TBitmap* Target) {
  if (!Source || !Target) return;
  try {
    Target->Dormant();
  } catch (const std::exception&) {
    // Releasing the old image is best effort.
  }
  Target->SetPixelFormat(Source->PixelFormat());
  Target->SetSize(Source->Width(), Source->Height());
  if (Source->Empty()) return;
  POINT origin{};
  // If the source's window origin has been moved, its first pixel is no longer at logical (0, 0);
  // copying from the origin still takes the whole image.
  GetWindowOrgEx(Source->Canvas()->Handle(), &origin);
  BitBlt(Target->Canvas()->Handle(), 0, 0, Source->Width(), Source->Height(), Source->Canvas()->Handle(), origin.x,
         origin.y, SRCCOPY);
}

void InitializeXPGraphUtil() {}
void FinalizeXPGraphUtil() {}

}  // namespace controls
