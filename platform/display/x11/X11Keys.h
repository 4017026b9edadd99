// Keys of the X keyboard as Windows sees them: virtual-key codes, the
// extended-key bit, scan codes and characters. Kept apart from the display
// so the tables can be checked without a server; keysyms and keycodes are
// plain numbers here (no Xlib header).
#pragma once

#include <cstdint>

namespace win::display::x11 {

struct TKeyCode {
  uint8_t VirtualKey = 0;  // 0: the key has no virtual-key code
  bool Extended = false;
  uint8_t ScanCode = 0;    // 0: the window manager derives it from the code
};

// The virtual-key code of a key. `keysym` is what the key gives with the
// modifiers of the event (so the keypad follows Num Lock); `plain` and
// `shifted` are the key's first two levels in the active layout group, so
// letters, digits and punctuation follow the keyboard layout; `keycode` is
// the server's, the last resort: the key's position on a US keyboard.
TKeyCode VirtualKeyOf(unsigned long keysym, unsigned long plain, unsigned long shifted, unsigned keycode);

// The Unicode character a keysym stands for, 0 if none (function keys,
// modifiers, dead keys). Enter, Tab, Backspace and Escape give their
// control characters, as Windows makes them.
uint32_t CharOfKeysym(unsigned long keysym);

}  // namespace win::display::x11
