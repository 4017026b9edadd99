// Gradients of skin sections: the "GRADIENTDATA" text becomes an array of
// steps once, and the section painter paints the array into a 32-bit
// bitmap, vertically, horizontally, as a triangle mesh through the
// system's GradientFill, or mixed with a texture tile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

// One step: from the first colour to the second over Percent of the
// rectangle's height (vertical) or width (horizontal). Only the first
// step's Mode counts: 0 vertical, 1 horizontal, 2 triangle mesh.
struct TsGradItem {
  rtl::Integer Color1 = 0;
  rtl::Integer Color2 = 0;
  uint8_t Percent = 0;
  rtl::Integer Mode = 0;
};
using TsGradArray = std::vector<TsGradItem>;

// "first;second;percent;mode;unused" per step, decimal integers; an
// incomplete last group is ignored, a word that is no integer raises the
// framework's conversion error.
void ParseGradientData(const std::string& Text, TsGradArray& Data);
// Paints the steps into R (clipped) of a 32-bit bitmap, opaque. Offset
// shifts and stretches a vertical gradient.
void PaintGradient(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data, rtl::Integer Offset = 0);
// A vertical or horizontal gradient mixed per pixel with the tile (TileRect
// of TileBmp, the whole of it when empty) repeated from the bitmap's
// origin: (gradient * (256 - Weight) + texture * Weight) shr 8.
void PaintGradientTextured(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Data, uint8_t Weight,
                           const win::RECT& TileRect, gui::TBitmap* TileBmp);

void InitializesGradients();
void FinalizesGradients();

}  // namespace skin
