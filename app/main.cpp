// Tesselor's main block.
#include <cstdio>

#include "platform/display/x11/X11Display.h"

int main() {
  // The program's windows are X windows; without a display it says how to get one.
  try {
    win::display::UseX11Display();
  } catch (const win::display::EDisplayUnavailable& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::puts("Tesselor is built. Its windows are not yet part of the program.");
  return 0;
}
