// The menu records and the menu bar, for the window manager's own source
// files: the menu loop (Menus.cpp), the bar's layout and drawing
// (MenuBar.cpp), and the non-client code that makes room for the bar.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/Menus.h"

namespace win::detail {

struct TMenuItemRec {
  UINT Type = MFT_STRING;
  UINT State = 0;
  UINT Id = 0;
  HMENU Sub = nullptr;
  ULONG_PTR Data = 0;
  std::string Text;
  HBITMAP Bitmap = nullptr;
  HBITMAP Checked = nullptr;
  HBITMAP Unchecked = nullptr;
};

// Where the items of a menu shown as a bar were laid out, kept until the
// menu changes or the bar's width or window does.
struct TMenuBarLayout {
  bool Valid = false;
  HWND Owner = nullptr;
  int Width = -1;
  std::vector<RECT> Rects;  // relative to the bar's top-left corner
  int Height = 0;
};

struct TMenuRec {
  std::vector<TMenuItemRec> Items;
  bool Popup = false;
  TMenuBarLayout Bar;
  unsigned Version = 0;  // counts changes of the items
};

TMenuRec* MenuOf(HMENU h);
// The menu's items changed: a bar showing it is laid out again.
void MenuChanged(HMENU h);
HFONT MenuFont();

// Height of the bar of `menu` in `owner` when the bar is `barWidth` wide:
// rows of SM_CYMENU - 1 pixels, wrapping where items do not fit, plus the
// line below them. 0 for no menu.
int MenuBarHeight(HWND owner, HMENU menu, int barWidth);
// The bar's rectangle in window coordinates (empty without a menu).
RECT MenuBarRect(HWND owner);
// Item rectangles in window coordinates, laid out for the window's width.
std::vector<RECT> MenuBarItemRects(HWND owner);
// Draws the bar into a DC whose origin is the window's top-left corner.
void PaintMenuBar(HWND owner, HDC windowDC);
// Draws the bar again at once, on the window's own DC.
void RedrawMenuBar(HWND owner);
// While a menu is tracked, the window of its innermost open level (its
// owner while only a bar is selected); nullptr otherwise. Keys go there
// when no window has the focus or is active: the loop takes them.
HWND MenuLoopWindow();
// SC_MOUSEMENU (lParam: the screen point pressed) and SC_KEYMENU (lParam:
// 0 for Alt or F10 alone, else the character typed with Alt) on a window
// with a menu bar.
void TrackMenuBar(HWND owner, WPARAM command, LPARAM lParam);

// The window menu at a screen point; `icon` is the caption icon's screen
// rectangle when a click there opened it (a second click closes the window).
void TrackSystemMenu(HWND owner, POINT at, const RECT* icon);

}  // namespace win::detail
