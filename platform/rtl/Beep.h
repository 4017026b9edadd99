// The runtime's Beep: sounds the display's bell. The window manager, which
// owns the display, defines it.
#pragma once

namespace rtl {

void Beep();

}  // namespace rtl
