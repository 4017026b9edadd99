// Drawing routines of the framed speed button: brightened colours, bevel
// boxes and bitmaps drawn with a key colour.
#pragma once

#include "platform/framework/Graphics.h"

namespace controls {

enum TJvgBevel : uint8_t { bvgNone, bvgLowered, bvgRaised };

// System colours (negative values) are resolved first; each channel is
// raised by Delta and capped at 255.
gui::TColor BrightenColor(gui::TColor Color, rtl::Integer Delta);
// Draws the bevel lines and fills the inside (one pixel wider and higher)
// with Background; answers the inner rectangle.
gui::TRect DrawBevelBox(win::HDC DC, gui::TRect Rect, TJvgBevel Bevel, gui::TColor Background);
// The whole bitmap at (Rect.left + X, Rect.top + Y); pixels of KeyColor
// leave the destination as it was.
void DrawKeyedBitmap(win::HDC DC, gui::TBitmap* Bitmap, const gui::TRect& Rect, rtl::Integer X, rtl::Integer Y,
                     gui::TColor KeyColor);
// The colour of the bottom-left pixel; 0 for a missing or empty bitmap.
gui::TColor BitmapCornerColor(gui::TBitmap* Bitmap);
rtl::Integer ScreenColorDepth();

}  // namespace controls
