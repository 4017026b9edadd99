// Drawing helpers of the collapsible title panel: banded gradient fills in
// the directions of TFillDirection (from the centre too, and the XP rim),
// tiling a bitmap, darkening a colour, a grey copy of a bitmap, drawing a
// bitmap with a transparent colour, and copying a bitmap.
#pragma once

#include "platform/framework/Graphics.h"

namespace controls {

using gui::TBitmap;
using gui::TCanvas;
using gui::TColor;
using gui::TRect;
using rtl::Integer;

enum TFillDirection : uint8_t {
  fdTopToBottom, fdBottomToTop, fdLeftToRight, fdRightToLeft, fdVerticalFromCenter, fdHorizFromCenter, fdXP
};
const rtl::TTypeInfo* TypeInfoOf(TFillDirection);

// The fdXP rim's width.
constexpr Integer kXPRimSize = 6;

// Bands of solid colour from FromColor to ToColor over the rectangle's
// height (directions 0, 1) or width (2, 3); 1 and 3 run from ToColor.
// Count below 2 fills with FromColor; an empty rectangle paints nothing.
void GradientFillRect(TCanvas* Canvas, const TRect& Rect, TColor FromColor, Integer Count, Integer Direction,
                      TColor ToColor);
// Any direction, the centre ones and the XP rim included.
void GradientFill(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor, TFillDirection Direction,
                  Integer Count);
void TileBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap);
// Each channel minus Amount, kept within 0..255 (a negative amount lightens).
TColor Darken(TColor Color, Integer Amount);
// Makes the bitmap 24-bit with every pixel the mean of its channels.
void GrayBitmap(TBitmap* Bitmap);
// Draws Bitmap into Rect (stretched when the sizes differ) leaving the
// pixels of TransparentColor out; clNone draws it plainly.
void DrawTransparentBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TColor TransparentColor);
void CopyBitmap(TBitmap* Source, TBitmap* Target);

void InitializeXPGraphUtil();
void FinalizeXPGraphUtil();

}  // namespace controls
