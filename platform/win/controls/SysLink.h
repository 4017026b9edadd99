// The link control ("SysLink"): text in which <a> tags (any case, with
// optional href="..." and id="..." attributes) mark links, drawn underlined
// in the hot-light colour, the rest in the control's text colour, wrapped at
// spaces to the control's width. A click on a link, or Enter on the link
// with the keyboard focus, tells the parent through WM_NOTIFY (NM_CLICK,
// NM_RETURN) with an NMLINK: the link's index, id and URL. Tab and
// Shift+Tab move the focus from link to link before leaving the control.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

inline constexpr const char* WC_LINKA = "SysLink";

constexpr DWORD LWS_TRANSPARENT = 0x0001, LWS_IGNORERETURN = 0x0002;

constexpr UINT LIF_ITEMINDEX = 0x1, LIF_STATE = 0x2, LIF_ITEMID = 0x4, LIF_URL = 0x8;
constexpr UINT LIS_FOCUSED = 0x1, LIS_ENABLED = 0x2, LIS_VISITED = 0x4;
constexpr int MAX_LINKID_TEXT = 48;
constexpr int L_MAX_URL_LENGTH = 2048 + 32 + 4;

struct LITEM {
  UINT mask = 0;
  int iLink = 0;
  UINT state = 0;
  UINT stateMask = 0;
  WCHAR szID[MAX_LINKID_TEXT] = {};
  WCHAR szUrl[L_MAX_URL_LENGTH] = {};
};

struct NMLINK {
  NMHDR hdr;
  LITEM item;
};

}  // namespace win
