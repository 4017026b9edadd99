// The dialog manager: "#32770" dialog windows made from an in-memory
// template, modal and modeless, the default dialog procedure (default push
// button, DM_SETDEFID, focus kept across activation, WM_CLOSE as Cancel)
// and keyboard navigation with IsDialogMessage: Tab and Shift+Tab between
// tab stops, arrows inside a group, Enter for the default button, Escape
// for Cancel, and mnemonics; each control's WM_GETDLGCODE says which keys
// it keeps for itself.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/StdControls.h"
#include "platform/win/user/Window.h"

namespace win {

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_3DLOOK = 0x04, DS_FIXEDSYS = 0x08,
                DS_NOFAILCREATE = 0x10, DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80,
                DS_NOIDLEMSG = 0x100, DS_SETFOREGROUND = 0x200, DS_CONTROL = 0x0400,
                DS_CENTER = 0x0800, DS_CENTERMOUSE = 0x1000, DS_CONTEXTHELP = 0x2000;

// The dialog's extra window bytes: message result, dialog procedure, user
// value (the documented offsets on a 64-bit system).
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = int(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + int(sizeof(void*));
constexpr int DLGWINDOWEXTRA = DWLP_USER + int(sizeof(void*)) * 2;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// A dialog described in pixels rather than dialog units: the layout of
// our own dialogs is computed, never read from resources.
struct TDialogItem {
  std::string ClassName;  // "Button", "Edit", "Static", "ListBox", "ComboBox", ... or any class
  std::string Text;
  int Id = 0;
  DWORD Style = 0;        // WS_CHILD and WS_VISIBLE are added
  DWORD ExStyle = 0;
  RECT Bounds;            // client coordinates of the dialog
};

struct TDialogTemplate {
  std::string Caption;
  DWORD Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD ExStyle = 0;
  int X = 0, Y = 0;              // screen position, unless DS_CENTER
  int ClientWidth = 0;
  int ClientHeight = 0;
  HFONT Font = nullptr;          // null: the default control font
  std::vector<TDialogItem> Items;
};

// WM_INITDIALOG goes to the procedure with the focus candidate in wParam and
// param in lParam; answering TRUE gives that control the focus.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const TDialogTemplate& dialog, HWND owner,
                                DLGPROC proc, LPARAM param);
// Runs the dialog modally, the owner disabled, until EndDialog; answers
// EndDialog's result (or -1 if the dialog could not be made).
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const TDialogTemplate& dialog, HWND owner,
                                DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);

LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefDlgProc(HWND d, UINT m, WPARAM w, LPARAM l) { return DefDlgProcA(d, m, w, l); }

// Handles keyboard navigation for a message meant for the dialog or one of
// its controls; TRUE when it dealt with the message (also by dispatching it).
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
inline BOOL IsDialogMessage(HWND d, MSG* m) { return IsDialogMessageA(d, m); }

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendDlgItemMessage(HWND d, int id, UINT m, WPARAM w, LPARAM l) {
  return SendDlgItemMessageA(d, id, m, w, l);
}
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
inline BOOL SetDlgItemText(HWND d, int id, LPCSTR t) { return SetDlgItemTextA(d, id, t); }
inline UINT GetDlgItemText(HWND d, int id, LPSTR b, int n) { return GetDlgItemTextA(d, id, b, n); }
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);

// The next (or previous) control with WS_TABSTOP, visible and enabled,
// wrapping; descends into child dialogs with WS_EX_CONTROLPARENT.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) control of the same WS_GROUP group, wrapping.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

}  // namespace win
