// What the skin engine's tests share: 32-bit bitmaps filled by formula and
// read back as pixel words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"

namespace skintest {

using TBitmapPtr = rtl::TOwnedPtr<gui::TBitmap>;

// A 32-bit bitmap whose pixel (x, y) is Pixel(x, y), as 0xAARRGGBB.
inline TBitmapPtr MakeBitmap32(int Width, int Height, const std::function<uint32_t(int, int)>& Pixel) {
  TBitmapPtr bmp = rtl::CreateOwned<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf32bit);
  bmp->SetSize(Width, Height);
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bmp->ScanLine(y));
    for (int x = 0; x < Width; ++x) row[x] = Pixel(x, y);
  }
  return bmp;
}

inline TBitmapPtr Filled32(int Width, int Height, uint32_t Pixel) {
  return MakeBitmap32(Width, Height, [Pixel](int, int) { return Pixel; });
}

inline uint32_t At(gui::TBitmap* Bmp, int X, int Y) {
  return reinterpret_cast<const uint32_t*>(Bmp->ScanLine(Y))[X];
}

inline uint8_t Channel(uint32_t Pixel, int C) { return uint8_t(Pixel >> (8 * C)); }

}  // namespace skintest
