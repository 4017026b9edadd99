// Shared pieces of the common controls' tests: a host whose WM_NOTIFY,
// WM_HSCROLL and WM_VSCROLL a test answers and writes down in order, the
// pixels a control shows, and dragging with the mouse.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/controls/CommonControls.h"
#include "platform/win/gdi/SysColors.h"
#include "StdControlsTestSupport.h"

namespace wintest {

class CommonControlsTest : public StdControlsTest {
 protected:
  void SetUp() override {
    StdControlsTest::SetUp();
    auto previous = gHandlers[Host];
    gHandlers[Host] = [this, previous](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (previous(h, m, w, l, r)) return true;
      return Parent && Parent(m, w, l, r);
    };
  }

  // The host's answer to its children: true when it handled the message
  // (result in *r).
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> Parent;
  // What the host heard, in the order it heard it.
  std::vector<std::string> Events;

  // A control's pixel as it shows once painted.
  COLORREF Pixel(HWND h, int x, int y) {
    UpdateWindow(h);
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
  }
  // Pixels of a colour in a rectangle of a control.
  int CountPixels(HWND h, RECT r, COLORREF colour) {
    UpdateWindow(h);
    HDC dc = GetDC(h);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == colour;
    ReleaseDC(h, dc);
    return n;
  }

  // Presses at a screen point; the first time the host hears what `Hears`
  // picks, another window takes the mouse and the button comes up there
  // (as a message box shown from the notice would). Answers whether that
  // happened; the mouse is nobody's afterwards unless the control took it.
  bool PressTakenWhenHeard(POINT at, std::function<bool(UINT, WPARAM, LPARAM)> Hears) {
    auto record = Parent;
    bool taken = false;
    Parent = [&, record](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (!taken && Hears(m, w, l)) {
        taken = true;
        SetCapture(Host);
        Display->InjectMouseUp(at.x, at.y);
        Pump();
        if (GetCapture() == Host) ReleaseCapture();
      }
      return record && record(m, w, l, r);
    };
    Display->InjectMouseMove(at.x, at.y);
    Display->InjectMouseDown(at.x, at.y);
    Pump();
    Parent = record;
    return taken;
  }

  // Presses at one client point, moves in steps to another and releases.
  void Drag(HWND h, POINT from, POINT to, int steps = 5) {
    const POINT a = Screen(h, from.x, from.y), b = Screen(h, to.x, to.y);
    Display->InjectMouseMove(a.x, a.y);
    Display->InjectMouseDown(a.x, a.y);
    PumpInput();
    for (int i = 1; i <= steps; ++i) {
      Display->InjectMouseMove(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
      PumpInput();
    }
    Display->InjectMouseUp(b.x, b.y);
    PumpInput();
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  void Press(HWND h, POINT p) {
    const POINT s = Screen(h, p.x, p.y);
    Display->InjectMouseMove(s.x, s.y);
    Display->InjectMouseDown(s.x, s.y);
    PumpInput();
  }
  void Release(HWND h, POINT p) {
    const POINT s = Screen(h, p.x, p.y);
    Display->InjectMouseUp(s.x, s.y);
    PumpInput();
    Display->AdvanceClock(GetDoubleClickTime() + 1);
  }
  // Lets time pass in steps, as a user holding a button would.
  void Hold(int ms, int step = 50) {
    for (int t = 0; t < ms; t += step) {
      Display->AdvanceClock(uint32_t(step));
      PumpInput();
    }
  }
};

}  // namespace wintest
