// What the common controls share: the notification codes every one of them
// sends in WM_NOTIFY, the custom-draw record they hand their parents while
// painting, the common control styles and messages, and the owner-draw
// types of the classes that draw items for their parents.
//
// The classes themselves ("SysTabControl32", "msctls_updown32",
// "msctls_trackbar32", "SysHeader32", "SysListView32", "SysTreeView32",
// "ToolbarWindow32", "MDIClient") are registered with the standard ones.
#pragma once

#include "platform/win/gdi/ImageList.h"
#include "platform/win/user/StdControls.h"

namespace win {

// --- common control styles and messages ----------------------------------------
constexpr DWORD CCS_TOP = 0x0001, CCS_NOMOVEY = 0x0002, CCS_BOTTOM = 0x0003, CCS_NORESIZE = 0x0004,
                CCS_NOPARENTALIGN = 0x0008, CCS_ADJUSTABLE = 0x0020, CCS_NODIVIDER = 0x0040, CCS_VERT = 0x0080;
constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETBKCOLOR = CCM_FIRST + 1;

// --- notifications every common control sends ------------------------------------
constexpr UINT NM_FIRST = 0;
constexpr UINT NM_OUTOFMEMORY = UINT(-1), NM_CLICK = UINT(-2), NM_DBLCLK = UINT(-3), NM_RETURN = UINT(-4),
               NM_RCLICK = UINT(-5), NM_RDBLCLK = UINT(-6), NM_SETFOCUS = UINT(-7), NM_KILLFOCUS = UINT(-8),
               NM_CUSTOMDRAW = UINT(-12), NM_HOVER = UINT(-13);

// --- custom draw ------------------------------------------------------------------
constexpr DWORD CDDS_PREPAINT = 0x00000001, CDDS_POSTPAINT = 0x00000002, CDDS_PREERASE = 0x00000003,
                CDDS_POSTERASE = 0x00000004, CDDS_ITEM = 0x00010000, CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
                CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT, CDDS_ITEMPREERASE = CDDS_ITEM | CDDS_PREERASE,
                CDDS_ITEMPOSTERASE = CDDS_ITEM | CDDS_POSTERASE, CDDS_SUBITEM = 0x00020000;
constexpr LRESULT CDRF_DODEFAULT = 0x00, CDRF_NEWFONT = 0x02, CDRF_SKIPDEFAULT = 0x04,
                  CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20, CDRF_NOTIFYSUBITEMDRAW = 0x20,
                  CDRF_NOTIFYPOSTERASE = 0x40;
constexpr UINT CDIS_SELECTED = 0x0001, CDIS_GRAYED = 0x0002, CDIS_DISABLED = 0x0004, CDIS_CHECKED = 0x0008,
               CDIS_FOCUS = 0x0010, CDIS_DEFAULT = 0x0020, CDIS_HOT = 0x0040, CDIS_MARKED = 0x0080,
               CDIS_INDETERMINATE = 0x0100;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  RECT rc;
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};

// --- owner-draw types of the common controls ---------------------------------------
constexpr UINT ODT_HEADER = 100, ODT_TAB = 101, ODT_LISTVIEW = 102;

// The text a caller gets through a notification instead of storing it.
inline const LPSTR LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(intptr_t(-1));
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

}  // namespace win
