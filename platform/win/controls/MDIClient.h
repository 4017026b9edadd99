// The multiple-document client ("MDIClient"): the window inside a frame
// that holds the document windows (MDI children). It makes them
// (WM_MDICREATE), activates one at a time, tiles and cascades them,
// arranges minimized ones along its bottom, scrolls when they reach past
// its edges, lists them in the frame's window menu (chosen there by the
// ids from idFirstChild on), and puts a maximized child's window menu and
// its minimize, restore and close buttons into the frame's menu bar.
// DefFrameProc and DefMDIChildProc give the frame and the children the
// default handling that works with it.
#pragma once

#include "platform/win/controls/CommonControls.h"
#include "platform/win/user/Window.h"

namespace win {

inline constexpr const char* MDICLIENT_CLASSA = "MDIClient";

constexpr UINT WM_MDIRESTORE = 0x0223, WM_MDINEXT = 0x0224, WM_MDIMAXIMIZE = 0x0225, WM_MDIICONARRANGE = 0x0228,
               WM_MDIGETACTIVE = 0x0229;
// The client asks itself to work its scroll bars out again (posted, so
// many moves make one calculation).
constexpr UINT MM_CALCSCROLL = 0x003F;

constexpr WPARAM MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002,
                 MDITILE_ZORDER = 0x0004;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

// The lpCreateParams of the client's CreateWindowEx.
struct CLIENTCREATESTRUCT {
  HANDLE hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};

struct MDICREATESTRUCTA {
  LPCSTR szClass = nullptr;
  LPCSTR szTitle = nullptr;
  HANDLE hOwner = nullptr;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  DWORD style = 0;
  LPARAM lParam = 0;
};
using MDICREATESTRUCT = MDICREATESTRUCTA;

// The frame's default handling: window-menu choices activate children,
// a maximized child's menu-bar buttons reach it, the focus goes on to the
// active child, and WM_SIZE fills the frame with the client.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefFrameProc(HWND f, HWND c, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(f, c, m, w, l); }
// A child's default handling: activation through its client, maximizing
// to fill the client, closing through WM_MDIDESTROY.
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefMDIChildProc(HWND c, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcA(c, m, w, l); }
// The keyboard of the children's window menu: Ctrl+F4 closes the active
// child, Ctrl+F6 (with Shift: backwards) goes on to the next one; TRUE when
// the message was one of those and was carried out.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg);

}  // namespace win
