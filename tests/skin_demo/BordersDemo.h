// The skin demo's form with extended borders.
#pragma once

namespace skindemo {

// Shows a sizeable form whose skin manager (a second one, on the same skin)
// has ExtendedBorders, so that a layered border window draws its frame,
// caption and shadow. Call it before the other forms are made: its
// manager's loading is then told to no other form. Writes
//
//   BORDERED <left> <top> <width> <height>   the form's window
//   BORDER <left> <top> <width> <height>     the border window around it
//
// and, later, "CLOSE bordered" when it is closed and "SIZE <width>
// <height>" whenever its size changes.
void ShowBordersDemo(const char* SkinFolder);

}  // namespace skindemo
