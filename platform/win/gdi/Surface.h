// The window manager's entry to GDI: a surface record and device contexts
// drawn on one. Not for the libraries: they get DCs from GetDC, BeginPaint
// and CreateCompatibleDC.
#pragma once

#include <cstdint>

#include "platform/win/kernel/WinTypes.h"

namespace win {

// 32-bit pixels, 0xAARRGGBB words (bytes B, G, R, A), top-down; Stride is in
// bytes. The surface must outlive every DC made on it.
struct TSurface {
  uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  // Counts the drawing operations that wrote to the surface, so an owner
  // can tell cheaply whether anything was drawn since it last looked.
  uint32_t Writes = 0;
};

// A DC on a surface: device (0,0) lies at deviceOrigin on the surface and
// drawing is limited to visibleRegion, given in device coordinates (null:
// the whole surface). The region is copied; the caller keeps its handle.
// A window DC is a DC on its top-level window's surface, offset to the
// window's origin and clipped to its visible region.
HDC CreateSurfaceDC(TSurface* surface, POINT deviceOrigin, HRGN visibleRegion);
// Moves a surface DC and replaces its visible region (same rules as above),
// for a DC kept across window changes; with a surface, the DC draws on
// that one from now on.
BOOL SetSurfaceDCOrigin(HDC hdc, POINT deviceOrigin, HRGN visibleRegion, TSurface* surface = nullptr);
// Frees a DC made by CreateSurfaceDC, releasing what is selected into it.
void DeleteSurfaceDC(HDC hdc);

}  // namespace win
