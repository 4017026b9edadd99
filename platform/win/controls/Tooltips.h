// Tooltips ("tooltips_class32"): tools are windows or rectangles of a
// window with a text (or a text asked for with TTN_GETDISPINFO); resting
// the pointer on a tool shows its tip after a delay, moving away, pressing
// a button or the time running out hides it. A tool's mouse messages reach
// the tooltip through TTM_RELAYEVENT, or by themselves with TTF_SUBCLASS.
#pragma once

#include "platform/win/controls/CommonControls.h"

namespace win {

constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_NOANIMATE = 0x10, TTS_NOFADE = 0x20,
                TTS_BALLOON = 0x40;
constexpr UINT TTF_IDISHWND = 0x0001, TTF_CENTERTIP = 0x0002, TTF_RTLREADING = 0x0004, TTF_SUBCLASS = 0x0010,
               TTF_TRACK = 0x0020, TTF_ABSOLUTE = 0x0080, TTF_TRANSPARENT = 0x0100;
constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;

constexpr UINT TTM_ACTIVATE = WM_USER + 1, TTM_SETDELAYTIME = WM_USER + 3, TTM_ADDTOOLA = WM_USER + 4,
               TTM_DELTOOLA = WM_USER + 5, TTM_NEWTOOLRECTA = WM_USER + 6, TTM_RELAYEVENT = WM_USER + 7,
               TTM_GETTOOLINFOA = WM_USER + 8, TTM_SETTOOLINFOA = WM_USER + 9, TTM_GETTEXTA = WM_USER + 11,
               TTM_UPDATETIPTEXTA = WM_USER + 12, TTM_GETTOOLCOUNT = WM_USER + 13,
               TTM_TRACKACTIVATE = WM_USER + 17, TTM_TRACKPOSITION = WM_USER + 18,
               TTM_GETDELAYTIME = WM_USER + 21, TTM_SETMAXTIPWIDTH = WM_USER + 24, TTM_POP = WM_USER + 28,
               TTM_UPDATE = WM_USER + 29, TTM_POPUP = WM_USER + 34;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA, TTM_DELTOOL = TTM_DELTOOLA, TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA;

constexpr UINT TTN_FIRST = UINT(-520);
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST, TTN_SHOW = TTN_FIRST - 1, TTN_POP = TTN_FIRST - 2;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOA;

struct TOOLINFOA {
  UINT cbSize = sizeof(TOOLINFOA);
  UINT uFlags = 0;
  HWND hwnd = nullptr;    // the window the tool belongs to
  UINT_PTR uId = 0;       // the tool's id, or its window with TTF_IDISHWND
  RECT rect;              // client coordinates of hwnd (not with TTF_IDISHWND)
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;
  LPARAM lParam = 0;
  void* lpReserved = nullptr;
};
using TOOLINFO = TOOLINFOA;

struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText = nullptr;
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};

}  // namespace win
