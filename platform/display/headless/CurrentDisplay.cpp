// Which display the window manager presents through: the installed one, or
// a headless screen when none was installed (tests and tools that never ask).
#include "platform/display/Display.h"

#include <memory>

#include "platform/display/headless/HeadlessDisplay.h"

namespace win::display {

namespace {
std::unique_ptr<TDisplay> gDisplay;
}

TDisplay& Current() {
  if (!gDisplay) gDisplay = std::make_unique<THeadlessDisplay>();
  return *gDisplay;
}

TDisplay* Install(TDisplay* display) {
  TDisplay* previous = gDisplay.release();
  gDisplay.reset(display);
  return previous;
}

}  // namespace win::display
