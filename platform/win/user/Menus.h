// Menus: menu objects (items with text, ids, sub-menus, check marks,
// separators, owner-drawn items, column breaks) and pop-up menus shown by
// TrackPopupMenu as "#32768" windows made with CreateWindowEx. The menu
// loop follows the mouse and the keys (arrows, Enter, Escape, mnemonics and
// WM_MENUCHAR), opens sub-menus, tells the owner (WM_ENTERMENULOOP,
// WM_INITMENUPOPUP, WM_MENUSELECT, WM_MEASUREITEM and WM_DRAWITEM for
// owner-drawn items, WM_EXITMENULOOP) and posts WM_COMMAND for the chosen
// item, or returns it with TPM_RETURNCMD. A click outside the menu closes
// it and still reaches the window it was meant for. A window's menu
// (SetMenu) shows as a bar in its non-client area; clicking it, Alt or F10
// and Alt with an item's mnemonic run the same loop over the bar and its
// drop-downs. Alt+Space, the caption icon and a right click on the
// caption show the window menu (GetSystemMenu).
#pragma once

#include <string>

#include "platform/win/user/StdControls.h"

namespace win {

constexpr UINT MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200,
               MF_REMOVE = 0x1000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800,
               MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
               MF_CHECKED = 0x0008, MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004,
               MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
               MF_UNHILITE = 0x0000, MF_HILITE = 0x0080, MF_DEFAULT = 0x1000, MF_SYSMENU = 0x2000,
               MF_HELP = 0x4000, MF_RIGHTJUSTIFY = 0x4000, MF_MOUSESELECT = 0x8000;
constexpr UINT MFT_STRING = MF_STRING, MFT_BITMAP = MF_BITMAP, MFT_MENUBARBREAK = MF_MENUBARBREAK,
               MFT_MENUBREAK = MF_MENUBREAK, MFT_OWNERDRAW = MF_OWNERDRAW, MFT_RADIOCHECK = 0x0200,
               MFT_SEPARATOR = MF_SEPARATOR, MFT_RIGHTORDER = 0x2000, MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
constexpr UINT MFS_GRAYED = 0x0003, MFS_DISABLED = MFS_GRAYED, MFS_CHECKED = MF_CHECKED, MFS_HILITE = MF_HILITE,
               MFS_ENABLED = MF_ENABLED, MFS_UNCHECKED = MF_UNCHECKED, MFS_UNHILITE = MF_UNHILITE,
               MFS_DEFAULT = MF_DEFAULT;
constexpr UINT MIIM_STATE = 0x0001, MIIM_ID = 0x0002, MIIM_SUBMENU = 0x0004, MIIM_CHECKMARKS = 0x0008,
               MIIM_TYPE = 0x0010, MIIM_DATA = 0x0020, MIIM_STRING = 0x0040, MIIM_BITMAP = 0x0080,
               MIIM_FTYPE = 0x0100;
constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000,
               TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008, TPM_TOPALIGN = 0x0000,
               TPM_VCENTERALIGN = 0x0010, TPM_BOTTOMALIGN = 0x0020, TPM_HORIZONTAL = 0x0000,
               TPM_VERTICAL = 0x0040, TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100, TPM_RECURSE = 0x0001,
               TPM_NOANIMATION = 0x4000;
constexpr UINT MN_GETHMENU = 0x01E1;
constexpr UINT MSGF_DIALOGBOX = 0, MSGF_MENU = 2;
constexpr WORD MNC_IGNORE = 0, MNC_CLOSE = 1, MNC_EXECUTE = 2, MNC_SELECT = 3;

struct MENUITEMINFOA {
  UINT cbSize = sizeof(MENUITEMINFOA);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPSTR dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};
using MENUITEMINFO = MENUITEMINFOA;

struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // and its sub-menus
BOOL IsMenu(HMENU menu);

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR item);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a sub-menu alive
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a sub-menu
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCSTR s) { return AppendMenuA(m, f, id, s); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR s) { return InsertMenuA(m, p, f, id, s); }
inline BOOL InsertMenuItem(HMENU m, UINT i, BOOL b, const MENUITEMINFOA* mi) { return InsertMenuItemA(m, i, b, mi); }
inline BOOL GetMenuItemInfo(HMENU m, UINT i, BOOL b, MENUITEMINFOA* mi) { return GetMenuItemInfoA(m, i, b, mi); }
inline BOOL SetMenuItemInfo(HMENU m, UINT i, BOOL b, const MENUITEMINFOA* mi) { return SetMenuItemInfoA(m, i, b, mi); }

int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for sub-menus and bad positions
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
inline int GetMenuString(HMENU m, UINT i, LPSTR b, int n, UINT f) { return GetMenuStringA(m, i, b, n, f); }
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);  // answers the previous state, -1 if none
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
LONG GetMenuCheckMarkDimensions();

// Shows a pop-up menu at a screen point and runs its loop until an item is
// chosen or the menu is dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* notUsed);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// The window's own copy of the window menu (Restore, Move, Size, Minimize,
// Maximize, Close), made on first use for a window with WS_SYSMENU; with
// `revert` the copy is thrown away and nothing is answered. Its choices
// reach the window as WM_SYSCOMMAND.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// A menu resource of a module. Only the system's own menus are known:
// user32.dll's menu 1, whose first sub-menu is the edit's context menu
// (Undo, Cut, Copy, Paste, Delete and Select All under the ids of the
// messages they send). Anything else answers null with
// ERROR_RESOURCE_NAME_NOT_FOUND. The caller destroys the menu.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
inline HMENU LoadMenu(HINSTANCE i, LPCSTR n) { return LoadMenuA(i, n); }
// Closes the menu being tracked on this thread.
BOOL EndMenu();
// Screen rectangle of an item of a window's menu bar, or of a pop-up menu
// that is showing.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect);

}  // namespace win
