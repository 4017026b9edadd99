#include "platform/display/x11/X11Keys.h"

#include <initializer_list>
#include <X11/keysym.h>

#include "platform/win/user/Input.h"

namespace win::display::x11 {

namespace {

constexpr uint8_t kVkF13 = 0x7C;
constexpr uint8_t kVkOem102 = 0xE2;  // the extra key left of Z on ISO keyboards

struct TKeysymVk {
  unsigned long Keysym;
  uint8_t Vk;
  bool Extended;
};

// Keys that are not characters, by what they give now.
constexpr TKeysymVk kFunctionKeys[] = {
    {XK_BackSpace, VK_BACK, false},     {XK_Tab, VK_TAB, false},
    {XK_ISO_Left_Tab, VK_TAB, false},   {XK_Return, VK_RETURN, false},
    {XK_Pause, VK_PAUSE, false},        {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_Sys_Req, VK_SNAPSHOT, true},    {XK_Escape, VK_ESCAPE, false},
    {XK_Delete, VK_DELETE, true},       {XK_Home, VK_HOME, true},
    {XK_Left, VK_LEFT, true},           {XK_Up, VK_UP, true},
    {XK_Right, VK_RIGHT, true},         {XK_Down, VK_DOWN, true},
    {XK_Prior, VK_PRIOR, true},         {XK_Next, VK_NEXT, true},
    {XK_End, VK_END, true},             {XK_Begin, VK_CLEAR, false},
    {XK_Select, VK_SELECT, false},      {XK_Print, VK_SNAPSHOT, true},
    {XK_Execute, VK_EXECUTE, false},    {XK_Insert, VK_INSERT, true},
    {XK_Menu, VK_APPS, true},           {XK_Help, VK_HELP, false},
    {XK_Break, VK_CANCEL, true},        {XK_Num_Lock, VK_NUMLOCK, true},
    {XK_KP_Space, VK_SPACE, false},     {XK_KP_Tab, VK_TAB, false},
    {XK_KP_Enter, VK_RETURN, true},     {XK_KP_Home, VK_HOME, false},
    {XK_KP_Left, VK_LEFT, false},       {XK_KP_Up, VK_UP, false},
    {XK_KP_Right, VK_RIGHT, false},     {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Prior, VK_PRIOR, false},     {XK_KP_Next, VK_NEXT, false},
    {XK_KP_End, VK_END, false},         {XK_KP_Begin, VK_CLEAR, false},
    {XK_KP_Insert, VK_INSERT, false},   {XK_KP_Delete, VK_DELETE, false},
    {XK_KP_Multiply, VK_MULTIPLY, false}, {XK_KP_Add, VK_ADD, false},
    {XK_KP_Separator, VK_SEPARATOR, false}, {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Decimal, VK_DECIMAL, false}, {XK_KP_Divide, VK_DIVIDE, true},
    {XK_Shift_L, VK_SHIFT, false},      {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false},  {XK_Control_R, VK_CONTROL, true},
    {XK_Caps_Lock, VK_CAPITAL, false},  {XK_Shift_Lock, VK_CAPITAL, false},
    {XK_Meta_L, VK_MENU, false},        {XK_Meta_R, VK_MENU, true},
    {XK_Alt_L, VK_MENU, false},         {XK_Alt_R, VK_MENU, true},
    {XK_ISO_Level3_Shift, VK_MENU, true}, {XK_Mode_switch, VK_MENU, true},
    {XK_Super_L, VK_LWIN, true},        {XK_Super_R, VK_RWIN, true},
};

// US punctuation and their OEM codes.
struct TPunctVk {
  char Plain;
  char Shifted;
  uint8_t Vk;
};
constexpr TPunctVk kPunct[] = {
    {';', ':', VK_OEM_1},      {'=', '+', VK_OEM_PLUS},    {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS},  {'.', '>', VK_OEM_PERIOD},  {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},      {'[', '{', VK_OEM_4},       {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},      {'\'', '"', VK_OEM_7},
};

// Positions on a US keyboard, by the evdev code the server's keycode is
// eight above.
uint8_t VkOfPosition(unsigned code) {
  static constexpr char kRows[][16] = {
      // codes 2..13, 16..27, 30..41, 43..53
      "1234567890-=", "QWERTYUIOP[]", "ASDFGHJKL;'`", "\\ZXCVBNM,./"};
  auto fromChar = [](char c) -> uint8_t {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return uint8_t(c);
    for (const TPunctVk& p : kPunct)
      if (p.Plain == c) return p.Vk;
    return 0;
  };
  if (code >= 2 && code <= 13) return fromChar(kRows[0][code - 2]);
  if (code >= 16 && code <= 27) return fromChar(kRows[1][code - 16]);
  if (code >= 30 && code <= 41) return fromChar(kRows[2][code - 30]);
  if (code >= 43 && code <= 53) return fromChar(kRows[3][code - 43]);
  if (code == 57) return VK_SPACE;
  if (code == 86) return kVkOem102;
  return 0;
}

uint8_t VkOfAlnum(unsigned long sym) {
  if (sym >= XK_a && sym <= XK_z) return uint8_t(sym - XK_a + 'A');
  if (sym >= XK_A && sym <= XK_Z) return uint8_t(sym);
  if (sym >= XK_0 && sym <= XK_9) return uint8_t(sym);
  return 0;
}

// The OEM code of US punctuation, as its unshifted or shifted character.
uint8_t VkOfPunct(unsigned long sym, bool shifted) {
  for (const TPunctVk& p : kPunct)
    if (sym == static_cast<unsigned char>(shifted ? p.Shifted : p.Plain)) return p.Vk;
  return 0;
}

}  // namespace

TKeyCode VirtualKeyOf(unsigned long keysym, unsigned long plain, unsigned long shifted, unsigned keycode) {
  TKeyCode k;
  // Up to F12, evdev codes are the PC keyboard's scan codes; beyond, the
  // window manager derives them from the virtual-key code.
  const unsigned evdev = keycode >= 8 ? keycode - 8 : 0;
  if (evdev > 0 && evdev <= 0x58) k.ScanCode = uint8_t(evdev);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    k.VirtualKey = uint8_t(VK_NUMPAD0 + (keysym - XK_KP_0));
    return k;
  }
  if (keysym >= XK_F1 && keysym <= XK_F24) {
    k.VirtualKey = uint8_t(VK_F1 + (keysym - XK_F1));
    if (keysym >= XK_F13) k.VirtualKey = uint8_t(kVkF13 + (keysym - XK_F13));
    return k;
  }
  for (unsigned long sym : {keysym, plain}) {
    for (const TKeysymVk& f : kFunctionKeys) {
      if (f.Keysym != sym) continue;
      k.VirtualKey = f.Vk;
      k.Extended = f.Extended;
      return k;
    }
  }
  // Letters and digits as the layout labels them (a French layout's digit
  // row gives its digits shifted); the ISO key left of Z keeps its own
  // code; punctuation by the US key that has it (unshifted first, so a
  // German + key is VK_OEM_PLUS); what is left, by position.
  uint8_t vk = VkOfAlnum(plain);
  if (!vk && shifted >= XK_0 && shifted <= XK_9) vk = VkOfAlnum(shifted);
  if (!vk && plain == XK_space) vk = VK_SPACE;
  if (!vk && evdev == 86) vk = kVkOem102;
  if (!vk) vk = VkOfPunct(plain, false);
  if (!vk) vk = VkOfPunct(plain, true);
  if (!vk) vk = VkOfPosition(evdev);
  k.VirtualKey = vk;
  return k;
}

uint32_t CharOfKeysym(unsigned long sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return uint32_t(sym);
  if ((sym & 0xFF000000UL) == 0x01000000UL) return uint32_t(sym & 0x00FFFFFFUL);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return uint32_t('0' + (sym - XK_KP_0));
  switch (sym) {
    case XK_EuroSign: return 0x20AC;
    case XK_BackSpace: return 8;
    case XK_Tab: case XK_ISO_Left_Tab: case XK_KP_Tab: return 9;
    case XK_Return: case XK_KP_Enter: return 13;
    case XK_Escape: return 27;
    case XK_KP_Space: return ' ';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Separator: return ',';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
  }
}

}  // namespace win::display::x11
