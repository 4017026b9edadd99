// Helpers for the GDI tests: a surface in memory with a DC on it, and pixel
// reading in COLORREF form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Surface.h"

namespace gditest {

struct SurfaceDC {
  std::vector<uint32_t> Pixels;
  win::TSurface Surface;
  win::HDC DC = nullptr;

  SurfaceDC(int w, int h, uint32_t fill = 0xFFFFFF, win::POINT origin = {}, win::HRGN visible = nullptr)
      : Pixels(size_t(w) * h, fill) {
    Surface.Bits = Pixels.data();
    Surface.Width = w;
    Surface.Height = h;
    Surface.Stride = w * 4;
    DC = win::CreateSurfaceDC(&Surface, origin, visible);
  }
  ~SurfaceDC() { win::DeleteSurfaceDC(DC); }
  SurfaceDC(const SurfaceDC&) = delete;
  SurfaceDC& operator=(const SurfaceDC&) = delete;

  // Surface pixel as COLORREF (alpha dropped).
  win::COLORREF At(int x, int y) const {
    const uint32_t p = Pixels[size_t(y) * Surface.Width + x];
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  }
  void Fill(uint32_t px) { std::fill(Pixels.begin(), Pixels.end(), px); }
  // Counts the pixels of one colour.
  int Count(win::COLORREF c) const {
    int n = 0;
    for (int y = 0; y < Surface.Height; ++y)
      for (int x = 0; x < Surface.Width; ++x) n += At(x, y) == c;
    return n;
  }
  // The bounding box of the pixels that are not `background`.
  win::RECT InkBox(win::COLORREF background) const {
    win::RECT r{Surface.Width, Surface.Height, 0, 0};
    for (int y = 0; y < Surface.Height; ++y)
      for (int x = 0; x < Surface.Width; ++x)
        if (At(x, y) != background) {
          r.left = std::min<int>(r.left, x);
          r.top = std::min<int>(r.top, y);
          r.right = std::max<int>(r.right, x + 1);
          r.bottom = std::max<int>(r.bottom, y + 1);
        }
    if (r.right <= r.left) return win::RECT{};
    return r;
  }
};

}  // namespace gditest
