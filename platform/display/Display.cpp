/*
 * Owns the current display, a headless one unless another was installed before first use; Install
 * takes ownership and hands the previous one to its caller.
 */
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
