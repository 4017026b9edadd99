// The skin demo's MDI form (MdiDemo.cpp).
#pragma once

#include "platform/framework/Graphics.h"

namespace skindemo {

// The documents' swatches: a square of this size at (12, 36) in each
// document's client area, Document1's green and Document2's orange.
constexpr int SwatchSize = 48;
constexpr gui::TColor SwatchColours[2] = {gui::TColor(0x3CA050), gui::TColor(0x2080E0)};

// Shows a skinned MDI form with two documents at (Left, Top) and writes
// where they are.
void ShowMdiDemo(int Left, int Top);

}  // namespace skindemo
