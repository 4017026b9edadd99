/*
 * Colour arithmetic and GDI drawing helpers that keep no state between calls. Coordinates are
 * clamped to a window's range before any sum, and the pens, brush and screen context obtained here
 * are given back before the function returns.
 */
#include "controls/JvgUtils.h"

#include <algorithm>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Window.h"

namespace controls {

// A negative Color names a system colour by its low byte and is looked up first, so the result is
// plain RGB. Each channel is clamped by itself: 0x0000F0C8 with Delta 30 turns red 200 into 230,
// green 240 into 255 and blue 0 into 30, giving 0x001EFFE6.
gui::TColor BrightenColor(gui::TColor Color, rtl::Integer Delta) {
  win::DWORD rgb = win::DWORD(Color);
  if (Color < 0) rgb = win::GetSysColor(int(Color & 0xFF));
  // Summed wide: a delta near the integers' ends does not wrap.
  auto up = [Delta](win::DWORD c) { return win::DWORD(std::clamp<rtl::Int64>(rtl::Int64(c) + Delta, 0, 255)); };
  return gui::TColor(up(rgb & 0xFF) | up((rgb >> 8) & 0xFF) << 8 | up((rgb >> 16) & 0xFF) << 16);
}

gui::TRect DrawBevelBox(win::HDC DC, gui::TRect Rect, TJvgBevel Bevel, gui::TColor Background) {
  // A caller's rectangle is taken within any window's range (far stays
  // far), so the sides' steps of one pixel stay in range.
  Rect = {win::ClampWindowPosition(Rect.left), win::ClampWindowPosition(Rect.top), win::ClampWindowPosition(Rect.right),
          win::ClampWindowPosition(Rect.bottom)};
  gui::TRect inner = Rect;
  if (Bevel != bvgNone) {
    // Zeroed so that a failed read still leaves a usable pen: solid, with the width raised to 1
    // below.
    win::LOGPEN current{};
    win::GetObjectA(win::GetCurrentObject(DC, win::OBJ_PEN), sizeof current, &current);
    const int width = current.lopnWidth.x > 0 ? current.lopnWidth.x : 1;
    const win::HPEN shadow = win::CreatePen(int(current.lopnStyle), width, win::GetSysColor(win::COLOR_BTNSHADOW));
    const win::HPEN light = win::CreatePen(int(current.lopnStyle), width, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
    const win::HGDIOBJ old = win::SelectObject(DC, shadow);
    auto line = [DC](win::HPEN pen, int x1, int y1, int x2, int y2) {
      win::SelectObject(DC, pen);
      win::MoveToEx(DC, x1, y1, nullptr);
      win::LineTo(DC, x2, y2);
    };
    // LineTo leaves out its end point, so an end of r + 1 or b + 1 is what colours the corner
    // pixel. The order counts as well: in the raised box the shadow drawn last takes the
    // bottom-left corner from the light side.
    const int l = Rect.left, t = Rect.top, r = Rect.right, b = Rect.bottom;
    if (Bevel == bvgLowered) {
      line(shadow, l, t, l, b);
      line(shadow, l, t, r, t);
      line(light, r, t, r, b);
      line(light, l, b, r + 1, b);
    } else {
      line(light, l, t, l, b + 1);
      line(light, l, t, r, t);
      line(shadow, r, t, r, b + 1);
      line(shadow, l, b, r, b);
    }
    inner.left += 1;
    inner.top += 1;
    inner.right -= 1;
    inner.bottom -= 1;
    // The caller's pen goes back first, since GDI does not delete a pen still selected into a
    // context.
    win::SelectObject(DC, old);
    win::DeleteObject(shadow);
    win::DeleteObject(light);
  }
  // FillRect excludes the right and bottom edges while inner includes them. A bevelled box from 1
  // to 98 has inner 2 to 97, so the fill runs to 98 and stops just short of the bevel.
  const gui::TRect fill{inner.left, inner.top, inner.right + 1, inner.bottom + 1};
  const win::HBRUSH brush = win::CreateSolidBrush(gui::ColorToRGB(Background));
  win::FillRect(DC, &fill, brush);
  win::DeleteObject(brush);
  return inner;
}

// Only the top-left corner of Rect is used, as the origin for X and Y; the bitmap is drawn at its
// own size and not clipped to Rect.
void DrawKeyedBitmap(win::HDC DC, gui::TBitmap* Bitmap, const gui::TRect& Rect, rtl::Integer X, rtl::Integer Y,
                     gui::TColor KeyColor) {
  if (!Bitmap || Bitmap->Empty()) return;
  // Each taken within any window's range first: their sum stays in range.
  const auto at = [](rtl::Integer A, rtl::Integer B) { return win::ClampWindowPosition(A) + win::ClampWindowPosition(B); };
  win::TransparentBlt(DC, at(Rect.left, X), at(Rect.top, Y), Bitmap->Width(), Bitmap->Height(),
                      Bitmap->Canvas()->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(),
                      gui::ColorToRGB(KeyColor));
}

gui::TColor BitmapCornerColor(gui::TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return 0;
  return Bitmap->Canvas()->Pixels(0, Bitmap->Height() - 1);
}

rtl::Integer ScreenColorDepth() {
  const win::HDC dc = win::GetDC(nullptr);
  const rtl::Integer bits = win::GetDeviceCaps(dc, win::BITSPIXEL);
  win::ReleaseDC(nullptr, dc);
  return bits;
}

}  // namespace controls
