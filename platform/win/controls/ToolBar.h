// The tool bar ("ToolbarWindow32"): a row of buttons with images from an
// image list and captions (below the image, or beside it with
// TBSTYLE_LIST), push, check and check-group buttons, drop-down buttons
// (a separate arrow with TBSTYLE_EX_DRAWDDARROWS, one whole button with
// BTNS_WHOLEDROPDOWN) and separators, wrapping into rows (TBSTYLE_WRAPABLE),
// flat buttons raised under the mouse (TBSTYLE_FLAT), and a parent that
// draws the bar or any button itself through NM_CUSTOMDRAW. A click sends
// WM_COMMAND with the button's command to the parent; a drop-down sends
// TBN_DROPDOWN. Unless told not to (CCS_NORESIZE, CCS_NOPARENTALIGN) it
// keeps itself across the top of its parent on TB_AUTOSIZE and WM_SIZE.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

inline constexpr const char* TOOLBARCLASSNAMEA = "ToolbarWindow32";

constexpr BYTE TBSTYLE_BUTTON = 0x00, TBSTYLE_SEP = 0x01, TBSTYLE_CHECK = 0x02, TBSTYLE_GROUP = 0x04,
               TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK, TBSTYLE_DROPDOWN = 0x08, TBSTYLE_AUTOSIZE = 0x10,
               TBSTYLE_NOPREFIX = 0x20;
constexpr BYTE BTNS_BUTTON = TBSTYLE_BUTTON, BTNS_SEP = TBSTYLE_SEP, BTNS_CHECK = TBSTYLE_CHECK,
               BTNS_GROUP = TBSTYLE_GROUP, BTNS_CHECKGROUP = TBSTYLE_CHECKGROUP, BTNS_DROPDOWN = TBSTYLE_DROPDOWN,
               BTNS_AUTOSIZE = TBSTYLE_AUTOSIZE, BTNS_NOPREFIX = TBSTYLE_NOPREFIX, BTNS_SHOWTEXT = 0x40,
               BTNS_WHOLEDROPDOWN = 0x80;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100, TBSTYLE_WRAPABLE = 0x0200, TBSTYLE_ALTDRAG = 0x0400,
                TBSTYLE_FLAT = 0x0800, TBSTYLE_LIST = 0x1000, TBSTYLE_CUSTOMERASE = 0x2000,
                TBSTYLE_REGISTERDROP = 0x4000, TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001, TBSTYLE_EX_MIXEDBUTTONS = 0x0008,
                TBSTYLE_EX_HIDECLIPPEDBUTTONS = 0x0010;

constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08,
               TBSTATE_INDETERMINATE = 0x10, TBSTATE_WRAP = 0x20, TBSTATE_ELLIPSES = 0x40, TBSTATE_MARKED = 0x80;

struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  BYTE bReserved[sizeof(void*) == 8 ? 6 : 2] = {};
  DWORD_PTR dwData = 0;
  INT_PTR iString = 0;
};

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1, TB_CHECKBUTTON = WM_USER + 2, TB_PRESSBUTTON = WM_USER + 3,
               TB_HIDEBUTTON = WM_USER + 4, TB_INDETERMINATE = WM_USER + 5, TB_MARKBUTTON = WM_USER + 6,
               TB_ISBUTTONENABLED = WM_USER + 9, TB_ISBUTTONCHECKED = WM_USER + 10,
               TB_ISBUTTONPRESSED = WM_USER + 11, TB_ISBUTTONHIDDEN = WM_USER + 12,
               TB_ISBUTTONINDETERMINATE = WM_USER + 13, TB_ISBUTTONHIGHLIGHTED = WM_USER + 14,
               TB_SETSTATE = WM_USER + 17, TB_GETSTATE = WM_USER + 18, TB_ADDBUTTONSA = WM_USER + 20,
               TB_INSERTBUTTONA = WM_USER + 21, TB_DELETEBUTTON = WM_USER + 22, TB_GETBUTTON = WM_USER + 23,
               TB_BUTTONCOUNT = WM_USER + 24, TB_COMMANDTOINDEX = WM_USER + 25, TB_ADDSTRINGA = WM_USER + 28,
               TB_GETITEMRECT = WM_USER + 29, TB_BUTTONSTRUCTSIZE = WM_USER + 30, TB_SETBUTTONSIZE = WM_USER + 31,
               TB_SETBITMAPSIZE = WM_USER + 32, TB_AUTOSIZE = WM_USER + 33, TB_GETROWS = WM_USER + 40,
               TB_SETCMDID = WM_USER + 42, TB_CHANGEBITMAP = WM_USER + 43, TB_GETBITMAP = WM_USER + 44,
               TB_GETBUTTONTEXTA = WM_USER + 45, TB_SETINDENT = WM_USER + 47, TB_SETIMAGELIST = WM_USER + 48,
               TB_GETIMAGELIST = WM_USER + 49, TB_GETRECT = WM_USER + 51, TB_SETHOTIMAGELIST = WM_USER + 52,
               TB_GETHOTIMAGELIST = WM_USER + 53, TB_SETDISABLEDIMAGELIST = WM_USER + 54,
               TB_GETDISABLEDIMAGELIST = WM_USER + 55, TB_SETSTYLE = WM_USER + 56, TB_GETSTYLE = WM_USER + 57,
               TB_GETBUTTONSIZE = WM_USER + 58, TB_SETMAXTEXTROWS = WM_USER + 60, TB_GETBUTTONINFOA = WM_USER + 65,
               TB_SETBUTTONINFOA = WM_USER + 66, TB_HITTEST = WM_USER + 69, TB_GETHOTITEM = WM_USER + 71,
               TB_SETHOTITEM = WM_USER + 72, TB_MOVEBUTTON = WM_USER + 82, TB_GETMAXSIZE = WM_USER + 83,
               TB_SETEXTENDEDSTYLE = WM_USER + 84, TB_GETEXTENDEDSTYLE = WM_USER + 85, TB_GETPADDING = WM_USER + 86,
               TB_SETPADDING = WM_USER + 87;
constexpr UINT TB_ADDBUTTONS = TB_ADDBUTTONSA, TB_INSERTBUTTON = TB_INSERTBUTTONA,
               TB_GETBUTTONTEXT = TB_GETBUTTONTEXTA, TB_ADDSTRING = TB_ADDSTRINGA,
               TB_GETBUTTONINFO = TB_GETBUTTONINFOA, TB_SETBUTTONINFO = TB_SETBUTTONINFOA;

constexpr DWORD TBIF_IMAGE = 0x00000001, TBIF_TEXT = 0x00000002, TBIF_STATE = 0x00000004, TBIF_STYLE = 0x00000008,
                TBIF_LPARAM = 0x00000010, TBIF_COMMAND = 0x00000020, TBIF_SIZE = 0x00000040,
                TBIF_BYINDEX = 0x80000000;
struct TBBUTTONINFOA {
  UINT cbSize = sizeof(TBBUTTONINFOA);
  DWORD dwMask = 0;
  int idCommand = 0;
  int iImage = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  WORD cx = 0;
  DWORD_PTR lParam = 0;
  LPSTR pszText = nullptr;
  int cchText = 0;
};

constexpr UINT TBN_FIRST = UINT(-700);
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10, TBN_HOTITEMCHANGE = TBN_FIRST - 13, TBN_DELETINGBUTTON = TBN_FIRST - 15;
constexpr LRESULT TBDDRET_DEFAULT = 0, TBDDRET_NODEFAULT = 1, TBDDRET_TREATPRESSED = 2;

struct NMTOOLBARA {
  NMHDR hdr;
  int iItem = 0;
  TBBUTTON tbButton;
  int cchText = 0;
  LPSTR pszText = nullptr;
  RECT rcButton;
};
using NMTOOLBAR = NMTOOLBARA;

constexpr DWORD HICF_MOUSE = 0x00000001, HICF_LEAVING = 0x00000020;
struct NMTBHOTITEM {
  NMHDR hdr;
  int idOld = 0;
  int idNew = 0;
  DWORD dwFlags = 0;
};

// Custom draw of a tool bar: the record, and what the parent's answer may add.
constexpr LRESULT TBCDRF_NOEDGES = 0x00010000, TBCDRF_HILITEHOTTRACK = 0x00020000, TBCDRF_NOOFFSET = 0x00040000,
                  TBCDRF_NOMARK = 0x00080000, TBCDRF_NOETCHEDEFFECT = 0x00100000, TBCDRF_BLENDICON = 0x00200000,
                  TBCDRF_NOBACKGROUND = 0x00400000;
struct NMTBCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  HBRUSH hbrMonoDither = nullptr;
  HBRUSH hbrLines = nullptr;
  HPEN hpenLines = nullptr;
  COLORREF clrText = 0;
  COLORREF clrMark = 0;
  COLORREF clrTextHighlight = 0;
  COLORREF clrBtnFace = 0;
  COLORREF clrBtnHighlight = 0;
  COLORREF clrHighlightHotTrack = 0;
  RECT rcText;
  int nStringBkMode = 0;
  int nHLStringBkMode = 0;
  int iListGap = 0;
};

}  // namespace win
