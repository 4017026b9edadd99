// The skin demo's MDI form (MdiDemo.cpp).
#pragma once

namespace skindemo {

// Shows a skinned MDI form with two documents at (Left, Top) and writes
// where they are.
void ShowMdiDemo(int Left, int Top);

}  // namespace skindemo
