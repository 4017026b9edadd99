// The status bar ("msctls_statusbar32"): parts given by their right edges
// (-1 reaching the right end), text per part with its border style and
// tab alignment ("\t" centres, "\t\t" right-aligns), a simple mode with
// its own text, an optional size grip, owner-drawn parts, and a background
// colour. Unless told not to (CCS_NOPARENTALIGN, CCS_NORESIZE), it keeps
// itself at the bottom of its parent when sent WM_SIZE.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

constexpr DWORD SBARS_SIZEGRIP = 0x0100, SBARS_TOOLTIPS = 0x0800, SBT_TOOLTIPS = 0x0800;
constexpr UINT SB_SETTEXTA = WM_USER + 1, SB_GETTEXTA = WM_USER + 2, SB_GETTEXTLENGTHA = WM_USER + 3,
               SB_SETPARTS = WM_USER + 4, SB_GETPARTS = WM_USER + 6, SB_GETBORDERS = WM_USER + 7,
               SB_SETMINHEIGHT = WM_USER + 8, SB_SIMPLE = WM_USER + 9, SB_GETRECT = WM_USER + 10,
               SB_ISSIMPLE = WM_USER + 14, SB_SETICON = WM_USER + 15, SB_SETTIPTEXTA = WM_USER + 16,
               SB_GETTIPTEXTA = WM_USER + 18, SB_GETICON = WM_USER + 20, SB_SETBKCOLOR = CCM_SETBKCOLOR;
constexpr UINT SB_SETTEXT = SB_SETTEXTA, SB_GETTEXT = SB_GETTEXTA, SB_GETTEXTLENGTH = SB_GETTEXTLENGTHA;
constexpr WPARAM SB_SIMPLEID = 0x00FF;
constexpr WPARAM SBT_OWNERDRAW = 0x1000, SBT_NOBORDERS = 0x0100, SBT_POPOUT = 0x0200, SBT_RTLREADING = 0x0400,
                 SBT_NOTABPARSING = 0x0800;

}  // namespace win
