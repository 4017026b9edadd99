// The up-down control ("msctls_updown32"): two arrow halves (up and down,
// or left and right with UDS_HORZ) that step a position within a range,
// faster the longer an arrow is held (UDM_SETACCEL), wrapping with
// UDS_WRAP. A buddy window sits beside it (UDS_ALIGNLEFT/RIGHT), shows the
// position as text (UDS_SETBUDDYINT) and steps it with the arrow keys
// (UDS_ARROWKEYS). Each step asks the parent first (UDN_DELTAPOS, non-zero
// refuses it), then tells it with WM_VSCROLL (WM_HSCROLL) SB_THUMBPOSITION;
// releasing the arrow sends SB_ENDSCROLL.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

inline constexpr const char* UPDOWN_CLASSA = "msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001, UDS_SETBUDDYINT = 0x0002, UDS_ALIGNRIGHT = 0x0004, UDS_ALIGNLEFT = 0x0008,
                UDS_AUTOBUDDY = 0x0010, UDS_ARROWKEYS = 0x0020, UDS_HORZ = 0x0040, UDS_NOTHOUSANDS = 0x0080,
                UDS_HOTTRACK = 0x0100;

constexpr UINT UDM_SETRANGE = WM_USER + 101, UDM_GETRANGE = WM_USER + 102, UDM_SETPOS = WM_USER + 103,
               UDM_GETPOS = WM_USER + 104, UDM_SETBUDDY = WM_USER + 105, UDM_GETBUDDY = WM_USER + 106,
               UDM_SETACCEL = WM_USER + 107, UDM_GETACCEL = WM_USER + 108, UDM_SETBASE = WM_USER + 109,
               UDM_GETBASE = WM_USER + 110, UDM_SETRANGE32 = WM_USER + 111, UDM_GETRANGE32 = WM_USER + 112,
               UDM_SETPOS32 = WM_USER + 113, UDM_GETPOS32 = WM_USER + 114;

constexpr int UD_MAXVAL = 0x7FFF, UD_MINVAL = -UD_MAXVAL;

constexpr UINT UDN_FIRST = UINT(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

// After nSec seconds of holding an arrow, each step moves nInc.
struct UDACCEL {
  UINT nSec = 0;
  UINT nInc = 0;
};

struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};

}  // namespace win
