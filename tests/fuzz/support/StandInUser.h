// The user an API fuzz target stands in for, given to the headless display
// (THeadlessDisplay::SetUser): a program that waits for its user (a modal
// loop, a move or a mouse mode) with nothing to come hears from them: a
// mouse button held is let go, or else Escape is pressed.
#pragma once

#include <utility>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/win/user/Input.h"

namespace fuzz {

inline void StandInUser() {
  auto& d = win::display::Headless();
  for (const auto& [vk, button] : {std::pair{win::VK_LBUTTON, win::display::mbLeft},
                                   std::pair{win::VK_RBUTTON, win::display::mbRight},
                                   std::pair{win::VK_MBUTTON, win::display::mbMiddle}})
    if (win::GetAsyncKeyState(vk) & 0x8000) {
      win::POINT p{};
      win::GetCursorPos(&p);
      d.InjectMouseUp(p.x, p.y, button);
      return;
    }
  d.InjectKey(win::VK_ESCAPE);
}

}  // namespace fuzz
