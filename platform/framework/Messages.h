// The framework's own notification messages (CM_*, numbered from CM_BASE)
// and the reflected window messages (CN_* = CN_BASE + the WM_ number), with
// the typed views of the message record that handlers take.
//
// A typed record is a view: it reads and writes the TMessage it was made
// from, so a handler that changes CharCode or Result changes what the
// sender sees.
#pragma once

#include "platform/win/user/Messages.h"
#include "platform/win/user/StdControls.h"

namespace win {

// --- notifications ---------------------------------------------------------------
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;

// --- reflected window messages -------------------------------------------------------
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_CHARTOITEM = CN_BASE + 0x002F;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + 0x0039;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + 0x002D;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + 0x002E;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// The owner-draw records the reflected messages carry are the standard
// controls' (platform/win/user/StdControls.h).

}  // namespace win

namespace gui {

using win::LPARAM;
using win::LRESULT;
using win::TMessage;
using win::WPARAM;

// Key data of key messages as a shift state: Shift 0x08000000,
// Ctrl 0x10000000, Alt 0x20000000 (the framework's own bits in lParam of
// CM_DIALOGCHAR), with the real Alt bit of key messages counted too.
constexpr LPARAM kKeyDataShift = 0x08000000;
constexpr LPARAM kKeyDataCtrl = 0x10000000;
constexpr LPARAM kKeyDataAlt = 0x20000000;

struct TMessageView {
  explicit TMessageView(TMessage& m) : Raw(m), Result(m.Result) {}
  TMessage& Raw;
  LRESULT& Result;
  win::UINT Msg() const { return Raw.Msg; }
};

// WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYS*, CN_KEY*, CN_CHAR, CM_DIALOGKEY,
// CM_DIALOGCHAR.
struct TWMKey : TMessageView {
  using TMessageView::TMessageView;
  win::WORD CharCode() const { return win::WORD(Raw.WParam); }
  void SetCharCode(win::WORD v) { Raw.WParam = v; }
  LPARAM KeyData() const { return Raw.LParam; }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;

// Mouse messages: keys in wParam, client position in lParam.
struct TWMMouse : TMessageView {
  using TMessageView::TMessageView;
  WPARAM Keys() const { return Raw.WParam; }
  int XPos() const { return win::GET_X_LPARAM(Raw.LParam); }
  int YPos() const { return win::GET_Y_LPARAM(Raw.LParam); }
  win::POINT Pos() const { return {XPos(), YPos()}; }
};

struct TWMMouseWheel : TMessageView {
  using TMessageView::TMessageView;
  win::WORD Keys() const { return win::LOWORD(Raw.WParam); }
  short WheelDelta() const { return short(win::HIWORD(Raw.WParam)); }
  int XPos() const { return win::GET_X_LPARAM(Raw.LParam); }  // screen
  int YPos() const { return win::GET_Y_LPARAM(Raw.LParam); }
};

struct TWMPaint : TMessageView {
  using TMessageView::TMessageView;
  win::HDC DC() const { return reinterpret_cast<win::HDC>(Raw.WParam); }
  void SetDC(win::HDC dc) { Raw.WParam = reinterpret_cast<WPARAM>(dc); }
};
using TWMEraseBkgnd = TWMPaint;

struct TWMSize : TMessageView {
  using TMessageView::TMessageView;
  WPARAM SizeType() const { return Raw.WParam; }
  int Width() const { return win::LOWORD(uintptr_t(Raw.LParam)); }
  int Height() const { return win::HIWORD(uintptr_t(Raw.LParam)); }
};

struct TWMFocus : TMessageView {
  using TMessageView::TMessageView;
  // The window losing (WM_SETFOCUS) or gaining (WM_KILLFOCUS) the focus.
  win::HWND FocusedWnd() const { return reinterpret_cast<win::HWND>(Raw.WParam); }
};
using TWMSetFocus = TWMFocus;
using TWMKillFocus = TWMFocus;

struct TWMCommand : TMessageView {
  using TMessageView::TMessageView;
  win::WORD ItemID() const { return win::LOWORD(Raw.WParam); }
  win::WORD NotifyCode() const { return win::HIWORD(Raw.WParam); }
  win::HWND Ctl() const { return reinterpret_cast<win::HWND>(Raw.LParam); }
};

struct TWMNotify : TMessageView {
  using TMessageView::TMessageView;
  win::NMHDR* NMHdr() const { return reinterpret_cast<win::NMHDR*>(Raw.LParam); }
};

struct TWMDrawItem : TMessageView {
  using TMessageView::TMessageView;
  win::DRAWITEMSTRUCT* DrawItemStruct() const { return reinterpret_cast<win::DRAWITEMSTRUCT*>(Raw.LParam); }
};

struct TWMMeasureItem : TMessageView {
  using TMessageView::TMessageView;
  win::MEASUREITEMSTRUCT* MeasureItemStruct() const {
    return reinterpret_cast<win::MEASUREITEMSTRUCT*>(Raw.LParam);
  }
};

struct TWMSetCursor : TMessageView {
  using TMessageView::TMessageView;
  win::HWND CursorWnd() const { return reinterpret_cast<win::HWND>(Raw.WParam); }
  short HitTest() const { return short(win::LOWORD(uintptr_t(Raw.LParam))); }
  win::WORD MouseMsg() const { return win::HIWORD(uintptr_t(Raw.LParam)); }
};

struct TWMActivate : TMessageView {
  using TMessageView::TMessageView;
  win::WORD Active() const { return win::LOWORD(Raw.WParam); }
  bool Minimized() const { return win::HIWORD(Raw.WParam) != 0; }
  win::HWND ActiveWindow() const { return reinterpret_cast<win::HWND>(Raw.LParam); }
};

struct TWMSysCommand : TMessageView {
  using TMessageView::TMessageView;
  WPARAM CmdType() const { return Raw.WParam & 0xFFF0; }
};

struct TWMWindowPosMsg : TMessageView {
  using TMessageView::TMessageView;
  win::WINDOWPOS* WindowPos() const { return reinterpret_cast<win::WINDOWPOS*>(Raw.LParam); }
};

struct TWMContextMenu : TMessageView {
  using TMessageView::TMessageView;
  win::HWND hWnd() const { return reinterpret_cast<win::HWND>(Raw.WParam); }
  int XPos() const { return win::GET_X_LPARAM(Raw.LParam); }  // screen; -1, -1 from the keyboard
  int YPos() const { return win::GET_Y_LPARAM(Raw.LParam); }
};

struct TWMTimer : TMessageView {
  using TMessageView::TMessageView;
  WPARAM TimerID() const { return Raw.WParam; }
};

// CM_HITTEST: a point in the control's client coordinates.
struct TCMHitTest : TMessageView {
  using TMessageView::TMessageView;
  int XPos() const { return win::GET_X_LPARAM(Raw.LParam); }
  int YPos() const { return win::GET_Y_LPARAM(Raw.LParam); }
};

class TControl;

// CM_CONTROLCHANGE and CM_CONTROLLISTCHANGE: the child in wParam, whether
// it is being inserted in lParam.
struct TCMControlChange : TMessageView {
  using TMessageView::TMessageView;
  TControl* Control() const { return reinterpret_cast<TControl*>(Raw.WParam); }
  bool Inserting() const { return Raw.LParam != 0; }
};
using TCMControlListChange = TCMControlChange;

// CM_FOCUSCHANGED: the newly focused control in lParam.
struct TCMFocusChanged : TMessageView {
  using TMessageView::TMessageView;
  TControl* Sender() const { return reinterpret_cast<TControl*>(Raw.LParam); }
};

struct THintInfo;
// CM_HINTSHOW: the hint about to be shown, in lParam.
struct TCMHintShow : TMessageView {
  using TMessageView::TMessageView;
  THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(Raw.LParam); }
};

// CM_MOUSEWHEEL: as WM_MOUSEWHEEL with the shift state in wParam's low word.
using TCMMouseWheel = TWMMouseWheel;

// lParam of a mouse message from a client point.
inline LPARAM PointToLParam(int x, int y) {
  return win::MAKELPARAM(win::WORD(int16_t(x)), win::WORD(int16_t(y)));
}

}  // namespace gui
