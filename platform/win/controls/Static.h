// The "Static" class: text (aligned, wrapped, with '&' prefixes and
// ellipses), icons, bitmaps, filled and framed rectangles, etched lines and
// owner-drawn statics. Statics take no input unless SS_NOTIFY asks for
// clicks.
#pragma once

#include "platform/win/user/StdControls.h"

namespace win {

constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03, SS_BLACKRECT = 0x04,
                SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07, SS_GRAYFRAME = 0x08,
                SS_WHITEFRAME = 0x09, SS_USERITEM = 0x0A, SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C,
                SS_OWNERDRAW = 0x0D, SS_BITMAP = 0x0E, SS_ENHMETAFILE = 0x0F, SS_ETCHEDHORZ = 0x10,
                SS_ETCHEDVERT = 0x11, SS_ETCHEDFRAME = 0x12, SS_TYPEMASK = 0x1F,
                SS_REALSIZECONTROL = 0x40, SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200,
                SS_RIGHTJUST = 0x400, SS_REALSIZEIMAGE = 0x800, SS_SUNKEN = 0x1000, SS_EDITCONTROL = 0x2000,
                SS_ENDELLIPSIS = 0x4000, SS_PATHELLIPSIS = 0x8000, SS_WORDELLIPSIS = 0xC000,
                SS_ELLIPSISMASK = 0xC000;

constexpr UINT STM_SETICON = 0x0170, STM_GETICON = 0x0171, STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173;
constexpr WORD STN_CLICKED = 0, STN_DBLCLK = 1, STN_ENABLE = 2, STN_DISABLE = 3;

}  // namespace win
