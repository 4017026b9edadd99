// X keys as Windows sees them: virtual-key codes that follow the layout's
// labels, the keypad's Num Lock state and the extended-key bit, and the
// characters of keysyms. Keysyms and keycodes are the X protocol's numbers.
#include <gtest/gtest.h>

#include "platform/display/x11/X11Keys.h"

namespace {

using win::display::x11::CharOfKeysym;
using win::display::x11::VirtualKeyOf;

// Server keycodes are evdev codes plus 8.
constexpr unsigned Key(unsigned evdev) { return evdev + 8; }

TEST(X11KeysTest, VirtualKeysFollowTheLayoutThenThePosition) {
  struct TCase {
    const char* What;
    unsigned long Keysym, Plain, Shifted;
    unsigned Keycode;
    uint8_t Vk;
    bool Extended;
    uint8_t Scan;
  };
  const TCase cases[] = {
      {"US a", 'a', 'a', 'A', Key(30), 'A', false, 0x1E},
      {"shifted A", 'A', 'a', 'A', Key(30), 'A', false, 0x1E},
      {"German z where US has y", 'z', 'z', 'Z', Key(21), 'Z', false, 0x15},
      {"French 1 key gives & unshifted", '&', '&', '1', Key(2), '1', false, 0x02},
      {"US ; key", ';', ';', ':', Key(39), 0xBA, false, 0x27},
      {"German o-umlaut on the ; key", 0xF6, 0xF6, 0xD6, Key(39), 0xBA, false, 0x27},
      {"Cyrillic ef on the A key", 0x6C6, 0x6C6, 0x6E6, Key(30), 'A', false, 0x1E},
      {"German + key", '+', '+', '*', Key(27), 0xBB, false, 0x1B},
      {"ISO key left of Z, though < is US Shift+comma", '<', '<', '>', Key(86), 0xE2, false, 0x56},
      {"keypad 1, Num Lock on", 0xFFB1, 0xFF9C, 0xFFB1, Key(79), 0x61, false, 0x4F},
      {"keypad End, Num Lock off", 0xFF9C, 0xFF9C, 0xFFB1, Key(79), 0x23, false, 0x4F},
      {"keypad Enter", 0xFF8D, 0xFF8D, 0xFF8D, Key(96), 0x0D, true, 0},
      {"Return", 0xFF0D, 0xFF0D, 0xFF0D, Key(28), 0x0D, false, 0x1C},
      {"Up arrow", 0xFF52, 0xFF52, 0xFF52, Key(103), 0x26, true, 0},
      {"Delete", 0xFFFF, 0xFFFF, 0xFFFF, Key(111), 0x2E, true, 0},
      {"right Control", 0xFFE4, 0xFFE4, 0xFFE4, Key(97), 0x11, true, 0},
      {"left Shift", 0xFFE1, 0xFFE1, 0xFFE1, Key(42), 0x10, false, 0x2A},
      {"AltGr", 0xFE03, 0xFE03, 0xFE03, Key(100), 0x12, true, 0},
      {"Shift+Tab", 0xFE20, 0xFF09, 0xFE20, Key(15), 0x09, false, 0x0F},
      {"F12", 0xFFC9, 0xFFC9, 0xFFC9, Key(88), 0x7B, false, 0x58},
      {"F13", 0xFFCA, 0xFFCA, 0xFFCA, Key(183), 0x7C, false, 0},
      {"a spare key remapped to e-acute", 0xE9, 0xE9, 0xE9, Key(240), 0, false, 0},
  };
  for (const TCase& c : cases) {
    const auto k = VirtualKeyOf(c.Keysym, c.Plain, c.Shifted, c.Keycode);
    EXPECT_EQ(int(k.VirtualKey), int(c.Vk)) << c.What;
    EXPECT_EQ(k.Extended, c.Extended) << c.What;
    EXPECT_EQ(int(k.ScanCode), int(c.Scan)) << c.What;
  }
}

TEST(X11KeysTest, CharactersOfKeysyms) {
  const std::pair<unsigned long, uint32_t> cases[] = {
      {'a', 'a'},         {0xE9, 0xE9},       {0x20AC, 0x20AC},  // Latin-1 e-acute, the euro sign
      {0x100263A, 0x263A}, {0xFFB5, '5'},     {0xFFAB, '+'},     // a Unicode keysym, keypad 5 and +
      {0xFF0D, 13},       {0xFF08, 8},        {0xFE20, 9},       // Return, BackSpace, Shift+Tab
      {0xFF1B, 27},       {0xFF52, 0},        {0xFE03, 0},       // Escape, Up, AltGr
      {0xFE51, 0},                                               // dead acute: composes, makes nothing alone
  };
  for (const auto& [keysym, ch] : cases) EXPECT_EQ(CharOfKeysym(keysym), ch) << std::hex << keysym;
}

}  // namespace
