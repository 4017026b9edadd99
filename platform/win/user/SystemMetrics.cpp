/*
 * Answers questions about sizes, settings and the monitor, mostly with the fixed values of a
 * classic desktop. What can change is kept mainly in one record behind Params, for as long as the
 * process runs; the screen size, and the work area unless one was set, are asked of the display
 * each time. SystemParametersInfoA is the way in for changes. New scroll-bar sizes are stored
 * first, and then windows with standard bars lay out their frames again, so that whatever reads
 * GetSystemMetrics during that layout gets the new ones. One fixed handle stands for the single
 * monitor.
 */
#include "platform/win/user/SystemMetrics.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/display/Display.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace win {

namespace {

// Starting values of the settings. Those that SystemParametersInfoA has no set action for, such as
// the fade flags and hover sizes, keep them.
struct TParams {
  BOOL DragFullWindows = TRUE;
  UINT WheelScrollLines = 3;
  UINT WheelScrollChars = 3;
  int MinAnimate = 0;
  BOOL MenuAnimation = FALSE;
  BOOL ComboBoxAnimation = FALSE;
  BOOL ListBoxSmoothScrolling = FALSE;
  BOOL GradientCaptions = TRUE;
  BOOL KeyboardCues = TRUE;
  BOOL HotTracking = TRUE;
  BOOL TooltipAnimation = FALSE;
  BOOL TooltipFade = FALSE;
  BOOL MenuFade = FALSE;
  BOOL SelectionFade = FALSE;
  BOOL UIEffects = FALSE;
  BOOL CursorShadow = FALSE;
  BOOL FontSmoothing = FALSE;
  UINT MouseHoverWidth = 4;
  UINT MouseHoverHeight = 4;
  UINT MouseHoverTime = 400;
  UINT MenuShowDelay = 400;
  int KeyboardDelay = 1;
  UINT KeyboardSpeed = 31;
  UINT CaretWidth = 1;
  RECT WorkArea{};
  // WorkArea counts only while this is true; otherwise the display's own work area is used.
  bool WorkAreaSet = false;
  // The width of a vertical scroll bar and the height of a horizontal one
  // (the non-client metrics' iScrollWidth and iScrollHeight).
  int ScrollWidth = 17;
  int ScrollHeight = 17;
};

// Built on first use, so a call from another file's static initialiser finds it ready.
TParams& Params() {
  static TParams p;
  return p;
}

LOGFONTA ClassicFont(bool bold) {
  LOGFONTA lf;
  // A negative height asks for the height of the characters without internal leading: 8 * 96 / 72
  // is 10.67, rounded to 11.
  lf.lfHeight = -11;  // 8 points at 96 pixels per inch
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(lf.lfFaceName, "Tahoma", 7);
  return lf;
}

// Builds a full record and copies as much of it as size allows. A record that ends just before
// iPaddedBorderWidth is the shortest accepted; anything shorter, or a null pointer, fails with
// nothing written.
BOOL NonClientMetrics(UINT size, LPVOID out) {
  auto* ncm = static_cast<NONCLIENTMETRICSA*>(out);
  constexpr UINT kWithoutPadding = UINT(offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth));
  if (!ncm || size < kWithoutPadding) return FALSE;
  NONCLIENTMETRICSA m;
  // The copy below also covers cbSize, so the caller's own value is carried over.
  m.cbSize = ncm->cbSize;
  m.iBorderWidth = 1;
  m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  m.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  m.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
  m.lfCaptionFont = ClassicFont(true);
  m.iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
  m.iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
  m.lfSmCaptionFont = ClassicFont(true);
  m.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
  m.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
  m.lfMenuFont = ClassicFont(false);
  m.lfStatusFont = ClassicFont(false);
  m.lfMessageFont = ClassicFont(false);
  std::memcpy(ncm, &m, std::min<size_t>(size, sizeof m));
  return TRUE;
}

SIZE Screen() { return display::Current().ScreenSize(); }

RECT WorkArea() {
  TParams& p = Params();
  return p.WorkAreaSet ? p.WorkArea : display::Current().WorkArea();
}

// A window with scroll bars of its own lays out its frame again.
BOOL RefreshScrollBarFrame(HWND h, LPARAM) {
  if (GetWindowLongPtrA(h, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL))
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// EnumWindows reaches top-level windows only, so the descendants of each are visited from here, at
// any depth.
BOOL RefreshScrollBarFrames(HWND h, LPARAM) {
  RefreshScrollBarFrame(h, 0);
  EnumChildWindows(h, &RefreshScrollBarFrame, 0);
  return TRUE;
}

// Keeps the scroll-bar sizes of new non-client metrics; the other sizes
// and the fonts stay the classic scheme's.
BOOL SetNonClientMetrics(LPVOID in) {
  const auto* ncm = static_cast<const NONCLIENTMETRICSA*>(in);
  constexpr UINT kWithoutPadding = UINT(offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth));
  // All checks come before the first write, so a refused record changes neither size.
  if (!ncm || ncm->cbSize < kWithoutPadding || ncm->iScrollWidth <= 0 || ncm->iScrollHeight <= 0) return FALSE;
  // Stored before the windows are visited: their frames are laid out during EnumWindows and must
  // find the new sizes.
  Params().ScrollWidth = ncm->iScrollWidth;
  Params().ScrollHeight = ncm->iScrollHeight;
  EnumWindows(&RefreshScrollBarFrames, 0);
  return TRUE;
}

// Writes as many bytes as T has, so callers name T to match the buffer their action expects. A
// null buffer fails.
template <class T>
BOOL Put(LPVOID out, T value) {
  if (!out) return FALSE;
  std::memcpy(out, &value, sizeof value);
  return TRUE;
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return Screen().cx;
    case SM_CYSCREEN: return Screen().cy;
    // Arrows and the smallest thumbs are square.
    case SM_CXVSCROLL: case SM_CXHSCROLL: case SM_CXHTHUMB: return Params().ScrollWidth;
    // Along a vertical bar sizes are heights, across it widths. With ScrollWidth 20 and
    // ScrollHeight 17 a vertical bar is 20 wide and its arrows 17 long.
    case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CYVTHUMB: return Params().ScrollHeight;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 16;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXFULLSCREEN: {
      const RECT w = WorkArea();
      return w.right - w.left;
    }
    case SM_CYFULLSCREEN: {
      const RECT w = WorkArea();
      // The 19 is SM_CYCAPTION's value and has to change with it: a work area 740 high leaves 721
      // for the client area.
      return w.bottom - w.top - 19;
    }
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_ARRANGE: return 8;
    case SM_CXMAXTRACK: return Screen().cx + 12;
    case SM_CYMAXTRACK: return Screen().cy + 12;
    case SM_CXMAXIMIZED: {
      const RECT w = WorkArea();
      return w.right - w.left + 8;
    }
    case SM_CYMAXIMIZED: {
      const RECT w = WorkArea();
      return w.bottom - w.top + 8;
    }
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_NETWORK: return 3;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return Screen().cx;
    case SM_CYVIRTUALSCREEN: return Screen().cy;
    case SM_CMONITORS: case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    default: return 0;
  }
}

// Get actions return from inside the switch. Set actions store their value, mark it changed and
// break, so only a completed change can reach the broadcast at the end. An unknown action gives
// FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni) {
  TParams& p = Params();
  BOOL ok = TRUE;
  bool changed = false;
  switch (action) {
    case SPI_GETBEEP: return Put<BOOL>(pvParam, FALSE);
    case SPI_GETBORDER: return Put<int>(pvParam, 1);
    case SPI_GETKEYBOARDDELAY: return Put<int>(pvParam, p.KeyboardDelay);
    case SPI_GETKEYBOARDSPEED: return Put<UINT>(pvParam, p.KeyboardSpeed);
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING:
      return pvParam ? Put<int>(pvParam, 75) : TRUE;
    case SPI_GETICONTITLEWRAP: return Put<BOOL>(pvParam, TRUE);
    case SPI_GETMENUDROPALIGNMENT: return Put<BOOL>(pvParam, FALSE);
    case SPI_SETDOUBLECLICKTIME: SetDoubleClickTime(uiParam); changed = true; break;
    case SPI_GETDRAGFULLWINDOWS: return Put<BOOL>(pvParam, p.DragFullWindows);
    case SPI_SETDRAGFULLWINDOWS: p.DragFullWindows = uiParam ? TRUE : FALSE; changed = true; break;
    case SPI_GETNONCLIENTMETRICS:
      // The larger of the two sizes counts, so a caller may pass 0 in uiParam and rely on cbSize.
      // A null pointer gets size 0 and is refused.
      return NonClientMetrics(pvParam ? std::max(uiParam, static_cast<NONCLIENTMETRICSA*>(pvParam)->cbSize) : 0,
                              pvParam);
    case SPI_SETNONCLIENTMETRICS:
      if (!SetNonClientMetrics(pvParam)) return FALSE;
      changed = true;
      break;
    case SPI_GETWORKAREA: return Put<RECT>(pvParam, WorkArea());
    case SPI_SETWORKAREA:
      // A null pointer drops the work area set earlier and goes back to the display's.
      if (pvParam) {
        std::memcpy(&p.WorkArea, pvParam, sizeof(RECT));
        p.WorkAreaSet = true;
      } else {
        p.WorkAreaSet = false;
      }
      changed = true;
      break;
    case SPI_GETANIMATION: {
      if (!pvParam) return FALSE;
      auto* ai = static_cast<ANIMATIONINFO*>(pvParam);
      ai->iMinAnimate = p.MinAnimate;
      return TRUE;
    }
    case SPI_SETANIMATION: {
      if (!pvParam) return FALSE;
      p.MinAnimate = static_cast<const ANIMATIONINFO*>(pvParam)->iMinAnimate;
      changed = true;
      break;
    }
    case SPI_GETFONTSMOOTHING: return Put<BOOL>(pvParam, p.FontSmoothing);
    case SPI_GETFONTSMOOTHINGTYPE: return Put<UINT>(pvParam, 1);
    case SPI_GETSHOWSOUNDS: case SPI_GETSCREENREADER: case SPI_GETKEYBOARDPREF:
    case SPI_GETSCREENSAVERRUNNING: case SPI_GETACTIVEWINDOWTRACKING: case SPI_GETSNAPTODEFBUTTON:
      return Put<BOOL>(pvParam, FALSE);
    case SPI_GETMOUSEHOVERWIDTH: return Put<UINT>(pvParam, p.MouseHoverWidth);
    case SPI_GETMOUSEHOVERHEIGHT: return Put<UINT>(pvParam, p.MouseHoverHeight);
    case SPI_GETMOUSEHOVERTIME: return Put<UINT>(pvParam, p.MouseHoverTime);
    case SPI_GETWHEELSCROLLLINES: return Put<UINT>(pvParam, p.WheelScrollLines);
    case SPI_SETWHEELSCROLLLINES: p.WheelScrollLines = uiParam; changed = true; break;
    case SPI_GETWHEELSCROLLCHARS: return Put<UINT>(pvParam, p.WheelScrollChars);
    case SPI_GETMENUSHOWDELAY: return Put<UINT>(pvParam, p.MenuShowDelay);
    case SPI_GETMENUANIMATION: return Put<BOOL>(pvParam, p.MenuAnimation);
    case SPI_GETCOMBOBOXANIMATION: return Put<BOOL>(pvParam, p.ComboBoxAnimation);
    case SPI_GETLISTBOXSMOOTHSCROLLING: return Put<BOOL>(pvParam, p.ListBoxSmoothScrolling);
    case SPI_GETGRADIENTCAPTIONS: return Put<BOOL>(pvParam, p.GradientCaptions);
    case SPI_GETKEYBOARDCUES: return Put<BOOL>(pvParam, p.KeyboardCues);
    case SPI_GETHOTTRACKING: return Put<BOOL>(pvParam, p.HotTracking);
    case SPI_GETMENUFADE: return Put<BOOL>(pvParam, p.MenuFade);
    case SPI_GETSELECTIONFADE: return Put<BOOL>(pvParam, p.SelectionFade);
    case SPI_GETTOOLTIPANIMATION: return Put<BOOL>(pvParam, p.TooltipAnimation);
    case SPI_GETTOOLTIPFADE: return Put<BOOL>(pvParam, p.TooltipFade);
    case SPI_GETCURSORSHADOW: return Put<BOOL>(pvParam, p.CursorShadow);
    case SPI_GETUIEFFECTS: return Put<BOOL>(pvParam, p.UIEffects);
    case SPI_GETCARETWIDTH: return Put<DWORD>(pvParam, p.CaretWidth);
    case SPI_GETFOCUSBORDERWIDTH: case SPI_GETFOCUSBORDERHEIGHT: return Put<UINT>(pvParam, 1);
    case SPI_GETFOREGROUNDLOCKTIMEOUT: return Put<DWORD>(pvParam, 0);
    case SPI_GETHIGHCONTRAST: return FALSE;
    default: ok = FALSE; break;
  }
  // The new value is in place before anyone hears of it. The broadcast waits for the receivers,
  // and wParam tells them which action it was. Of winIni only SPIF_SENDCHANGE matters here.
  if (ok && changed && (winIni & SPIF_SENDCHANGE))
    SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, action, 0);
  return ok;
}

// The single monitor covers the screen.
namespace {
// A fixed value that is handed out and compared here, and is not the address of anything.
HMONITOR PrimaryMonitor() { return reinterpret_cast<HMONITOR>(uintptr_t(0x10001)); }
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  const SIZE s = Screen();
  // Right and bottom edges are outside: on a screen 1024 wide, x 1023 is on the monitor and 1024
  // is not.
  const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < s.cx && pt.y < s.cy;
  // Off the screen, the nearest and the primary monitor are the same one, so only
  // MONITOR_DEFAULTTONULL gives null.
  return inside || flags != MONITOR_DEFAULTTONULL ? PrimaryMonitor() : nullptr;
}

HMONITOR MonitorFromRect(const RECT* rc, DWORD flags) {
  if (!rc) return nullptr;
  const SIZE s = Screen();
  // Touching an edge is not meeting: a rectangle whose right is 0 lies wholly to the left. An
  // empty one inside the screen does meet it.
  const bool meets = rc->right > 0 && rc->bottom > 0 && rc->left < s.cx && rc->top < s.cy;
  return meets || flags != MONITOR_DEFAULTTONULL ? PrimaryMonitor() : nullptr;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // A window without a rectangle, such as one already destroyed, is treated like one off the
  // screen.
  if (!GetWindowRect(hwnd, &r)) return flags != MONITOR_DEFAULTTONULL ? PrimaryMonitor() : nullptr;
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  // A longer record, such as MONITORINFOEXA, is accepted too, but only its MONITORINFO part is
  // filled.
  if (monitor != PrimaryMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  const SIZE s = Screen();
  info->rcMonitor = {0, 0, s.cx, s.cy};
  info->rcWork = WorkArea();
  info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

}  // namespace win
