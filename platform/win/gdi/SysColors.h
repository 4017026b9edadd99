// System colours: the classic scheme's table, read with GetSysColor and
// changed with SetSysColors; brushes from GetSysColorBrush follow changes.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_DESKTOP = 1, COLOR_ACTIVECAPTION = 2,
              COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
              COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9,
              COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_3DFACE = 15,
              COLOR_BTNSHADOW = 16, COLOR_3DSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18,
              COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20, COLOR_3DHIGHLIGHT = 20,
              COLOR_3DHILIGHT = 20, COLOR_BTNHILIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22,
              COLOR_INFOTEXT = 23, COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26,
              COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
              COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30;
constexpr int SYS_COLOR_COUNT = 31;

// 0 for an index out of range.
DWORD GetSysColor(int index);
// A stock brush of the colour, following SetSysColors; DeleteObject leaves
// it alone. Null for an index out of range.
HBRUSH GetSysColorBrush(int index);
// Changes colours and then calls the change handler (the window manager
// broadcasts WM_SYSCOLORCHANGE from it).
BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors);
// Puts back the classic scheme (tests).
void ResetSysColors();

using TSysColorChangeHandler = void (*)();
// Answers the handler it replaces, so a caller can put it back.
TSysColorChangeHandler SetSysColorChangeHandler(TSysColorChangeHandler handler);

}  // namespace win
