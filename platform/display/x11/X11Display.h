// The X11 display: each top-level window is an X window whose pixels are
// presented from its surface, and X input becomes the display's input
// events. The program uses it; tests and tools choose the headless display.
// No Xlib type appears here.
#pragma once

#include <string>

#include "platform/display/Display.h"
#include "platform/rtl/Exceptions.h"

namespace win::display {

// The X display cannot be reached; the message says why and how to get one.
class EDisplayUnavailable : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EDisplayUnavailable"; }
};

// Connects to the X display `name` (empty: $DISPLAY). The caller owns the
// result. Throws EDisplayUnavailable when there is none to reach.
TDisplay* OpenX11Display(const std::string& name = std::string());

// Connects as above and installs the display for the program's windows,
// before any window exists.
void UseX11Display(const std::string& name = std::string());

}  // namespace win::display
