// What the framework's demo programs on the X11 display share: the display
// (none: the program ends with code 2), the runtime's and framework's units
// started and finished, and a message loop that has the program say where
// things are once everything it showed is painted.
#pragma once

#include <cstdio>
#include <functional>

#include "platform/display/x11/X11Display.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"

namespace testsupport {

class TFrameworkDemo {
 public:
  // False, having said why, when there is no X display to show on.
  bool Start() {
    try {
      win::display::UseX11Display();
    } catch (const win::display::EDisplayUnavailable& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return false;
    }
    FRtl.Initialize();
    FFramework.Initialize();
    FStarted = true;
    gui::Application->Initialize();
    return true;
  }
  ~TFrameworkDemo() {
    if (!FStarted) return;
    FFramework.Finalize();
    FRtl.Finalize();
  }

  // Paints the window shown, children and frames, and handles what that
  // brought.
  static void Settle(win::HWND shown) {
    for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();
    win::RedrawWindow(shown, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    for (int i = 0; i < 20; ++i) gui::Application->ProcessMessages();
  }

  // The application's messages until it is told to stop (the demo's forms
  // have no description, so none is its main form). Announce runs once,
  // when the queue is first idle: everything painted has been presented.
  static void Run(const std::function<void()>& Announce) {
    bool announced = false;
    while (!gui::Application->Terminated()) {
      win::MSG m;
      if (!announced && !win::PeekMessageA(&m, nullptr, 0, 0, win::PM_NOREMOVE)) {
        announced = true;
        Announce();
      }
      gui::Application->HandleMessage();
    }
  }

 private:
  rtl::TUnitRunner FRtl{rtl::RtlUnits()};
  rtl::TUnitRunner FFramework{gui::FrameworkUnits()};
  bool FStarted = false;
};

}  // namespace testsupport
