// Shared pieces of the extended controls' tests: the framework's headless
// fixture with the control library's units started too, and reading what a
// window shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/ControlsUnits.h"
#include "platform/win/user/Painting.h"
#include "tests/platform/framework/FrameworkTestSupport.h"
#include "tests/support/Watchdog.h"

namespace exttest {

using testsupport::TWatchdog;

// A short fingerprint of a picture's pixels (FNV-1a over their RGB).
inline uint64_t PixelsHash(const std::vector<uint32_t>& Pixels) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint32_t p : Pixels)
    for (int shift : {0, 8, 16}) {
      h ^= (p >> shift) & 0xFF;
      h *= 0x100000001B3ull;
    }
  return h;
}

// The control library's units as the tests run them. The runner is never
// destroyed: at exit the registries it would clean are already gone.
inline rtl::TUnitRunner& ControlUnits() {
  static auto* runner = new rtl::TUnitRunner(controls::ControlsUnitList());
  return *runner;
}

// The runtime's, the framework's and the control library's units, started
// once, and again after a test that ran the library's shutdown.
inline void StartUnits() {
  fwtest::StartUnits();
  if (ControlUnits().StartedCount() == 0) ControlUnits().Initialize();
}

class ExtControlsTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    fwtest::FrameworkTest::SetUp();
    StartUnits();
  }

  // What the screen shows at a point of a control's window (its non-client
  // area included: (0, 0) is the window's top-left corner), as 0x00BBGGRR.
  win::COLORREF WindowPixel(win::HWND wnd, int x, int y) {
    win::HWND top = wnd;
    while (win::GetParent(top)) top = win::GetParent(top);
    // Pending painting is done now and presented before reading.
    win::RedrawWindow(top, nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    const auto* state = Display->Surface(win::display::TSurfaceId(top));
    if (top != FShotWindow || !state || state->PresentCount != FShotCount) {
      FShot = Display->ReadSurface(win::display::TSurfaceId(top), &FShotWidth, &FShotHeight);
      FShotWindow = top;
      FShotCount = state ? state->PresentCount : -1;
    }
    const auto& px = FShot;
    const int w = FShotWidth, h = FShotHeight;
    win::RECT tr, wr;
    win::GetWindowRect(top, &tr);
    win::GetWindowRect(wnd, &wr);
    const int sx = wr.left - tr.left + x, sy = wr.top - tr.top + y;
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return 0xFFFFFFFF;
    const uint32_t v = px[size_t(sy) * size_t(w) + size_t(sx)];
    return win::COLORREF(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
  }
  // Every pixel of a control's client area as the screen shows it, row by
  // row, as 0x00BBGGRR (0xFFFFFFFF off the screen).
  std::vector<uint32_t> ClientPixels(gui::TControl* c) {
    gui::TWinControl* host = dynamic_cast<gui::TWinControl*>(c);
    win::POINT origin{0, 0};
    if (!host) {
      host = c->Parent();
      origin = {c->Left(), c->Top()};
    }
    win::ClientToScreen(host->Handle(), &origin);
    return ScreenPixels(host->Handle(), origin, c->Width(), c->Height());
  }
  // The same of a whole window, its non-client area included.
  std::vector<uint32_t> WindowPixels(win::HWND wnd) {
    win::RECT wr;
    win::GetWindowRect(wnd, &wr);
    return ScreenPixels(wnd, {wr.left, wr.top}, wr.right - wr.left, wr.bottom - wr.top);
  }
  // A point of a control's client area (graphic controls included).
  win::COLORREF ClientPixel(gui::TControl* c, int x, int y) {
    gui::TWinControl* host = dynamic_cast<gui::TWinControl*>(c);
    win::POINT p{x, y};
    if (!host) {
      host = c->Parent();
      p = {x + c->Left(), y + c->Top()};
    }
    win::RECT wr;
    win::GetWindowRect(host->Handle(), &wr);
    win::POINT s = p;
    win::ClientToScreen(host->Handle(), &s);
    return WindowPixel(host->Handle(), s.x - wr.left, s.y - wr.top);
  }

 private:
  // W x H screen pixels from Origin, read from the top-level window of Wnd
  // once its painting is done.
  std::vector<uint32_t> ScreenPixels(win::HWND wnd, win::POINT origin, int W, int H) {
    win::HWND top = wnd;
    while (win::GetParent(top)) top = win::GetParent(top);
    win::RedrawWindow(top, nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    int w = 0, h = 0;
    const std::vector<uint32_t> px = Display->ReadSurface(win::display::TSurfaceId(top), &w, &h);
    win::RECT tr;
    win::GetWindowRect(top, &tr);
    std::vector<uint32_t> out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = origin.x - tr.left + x, sy = origin.y - tr.top + y;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
          out.push_back(0xFFFFFFFF);
          continue;
        }
        const uint32_t v = px[size_t(sy) * size_t(w) + size_t(sx)];
        out.push_back(((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16));
      }
    return out;
  }
  std::vector<uint32_t> FShot;
  win::HWND FShotWindow = nullptr;
  int FShotCount = -1, FShotWidth = 0, FShotHeight = 0;
};

}  // namespace exttest
