// Window classes and windows: registration by name and atom, creation and
// destruction in the documented message order, styles, parents, owners,
// z-order, show states, geometry, properties, window-procedure replacement,
// window regions and layered windows, and the window walks.
//
// Everything here runs on the thread that owns the windows (the GUI thread);
// only PostMessage and PostThreadMessage may be called from other threads.
#pragma once

#include <string>

#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/Messages.h"

namespace win {

// --- window styles ------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The two top bits pick the window's kind: WS_POPUP, WS_CHILD, or neither for an overlapped
// window. WS_OVERLAPPED is zero, so `style & WS_OVERLAPPED` can't detect it; test that both bits
// are clear instead.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// This is two bits, WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). Test it with `(style &
// WS_CAPTION) == WS_CAPTION`, because a plain nonzero test also succeeds for a window that has
// just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same values as WS_MINIMIZEBOX and WS_MAXIMIZEBOX below. The
// bits mean dialog navigation on a control and caption buttons on a window with a caption, so code
// must know which sort of window it has before reading them.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Works out to 0x00CF0000. It carries no WS_VISIBLE, so a window created with it stays hidden
// until it is shown.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Works out to 0x80880000. It has WS_BORDER but not WS_DLGFRAME, so the window has no full
// caption; add WS_CAPTION to make the system menu visible.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles travel in their own DWORD, and their bits overlap the ordinary ones: 0x00010000
// is WS_EX_CONTROLPARENT here but WS_TABSTOP above. Read and write them through GWL_EXSTYLE and
// keep them out of a GWL_STYLE value.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// --- class styles -------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
// This bit lies above the low 16, so a class style must be held in a full UINT; a WORD would drop
// it.
constexpr UINT CS_DROPSHADOW = 0x00020000;

// --- Get/SetWindowLong(Ptr) ------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
// The named fields use negative indexes because zero and up are byte offsets into the window's own
// cbWndExtra bytes. The GWL_ and GWLP_ spellings of a field are equal, so the function called, not
// the index, decides whether a pointer-sized value survives.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;

// --- Get/SetClassLong(Ptr) --------------------------------------------------------
constexpr int GCLP_MENUNAME = -8;
// Class indexes form a separate set from the window ones although numbers coincide: -16 is
// GCLP_HMODULE here and GWL_STYLE above. An index passed to the wrong family of functions
// therefore compiles and names another field. Zero and up address the cbClsExtra bytes.
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HICONSM = -34;

// --- CreateWindowEx ------------------------------------------------------------------
constexpr int CW_USEDEFAULT = int(0x80000000);
// These handles are `inline const` rather than constexpr because reinterpret_cast is not allowed
// in a constant expression. HWND_DESKTOP is null, the same value as HWND_TOP, so the parameter it
// is passed to decides what it means.
inline const HWND HWND_DESKTOP = nullptr;
// Passed as the parent to create a message-only window, which is not shown and is not found by
// walking the top-level windows.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t(-3));

// --- SetWindowPos ----------------------------------------------------------------------
inline const HWND HWND_TOP = reinterpret_cast<HWND>(intptr_t(0));
// These small values are position markers, not windows. Code receiving an insert-after argument
// has to compare against them before treating it as a handle.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(intptr_t(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));

// Many of these flags switch work off, so passing 0 asks for a move, a resize, a z-order change
// and activation together. To have just the frame recomputed after a style change, pass SWP_NOMOVE
// | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED, which is 0x0037.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;   // reported in WM_WINDOWPOSCHANGED
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;   // reported in WM_WINDOWPOSCHANGED
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
constexpr UINT SWP_STATECHANGED = 0x8000;   // reported when minimised/maximised/restored

// --- ShowWindow --------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
// Show commands are consecutive numbers, not bits, so they can't be combined with `|`. Some share
// a value (SW_SHOWNORMAL and SW_NORMAL, SW_SHOWMAXIMIZED and SW_MAXIMIZE), and a switch that lists
// both names of a pair won't compile.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
// Like SW_SHOWNORMAL but without activation, so it also restores a minimised or maximised window.
// SW_SHOWNA differs in that it leaves the current size and position alone.
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// --- GetWindow ------------------------------------------------------------------------------
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;

// GA_PARENT yields the real parent and does not report an owner, whereas GetParent returns the
// owner for an owned popup. GA_ROOTOWNER follows both kinds of link.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// --- WindowFromPoint helpers ------------------------------------------------------------------
constexpr UINT CWP_ALL = 0x0000;
// The skip flags are separate bits and can be combined; CWP_ALL is zero, meaning nothing is
// skipped.
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// --- layered windows ---------------------------------------------------------------------------
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
// The ULW_ values for colour key and alpha equal the LWA_ ones, but ULW_OPAQUE has no LWA_
// counterpart, so the two sets are not interchangeable.
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
// A forward declaration is enough because UpdateLayeredWindow takes just a pointer. A caller that
// fills one in must include Gdi.h.
struct BLENDFUNCTION;  // with AlphaBlend, in Gdi.h

// --- window placement ---------------------------------------------------------------------------
struct WINDOWPLACEMENT {
  // Preset so that a default-constructed structure already carries its size. Zeroing the structure
  // with memset wipes it, and it must then be set again.
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // Holds the restored position as edges, not as a width and height, and is meaningful even while
  // the window is minimised or maximised.
  RECT rcNormalPosition;
};

// --- classes -----------------------------------------------------------------------------------
struct WNDCLASSA {
  UINT style = 0;
  // Windows of the class start with this procedure; replacing it later through GWLP_WNDPROC
  // affects one window, through GCLP_WNDPROC the windows created afterwards.
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  // May be a real brush or a system colour index plus one cast to HBRUSH. The added one keeps
  // colour index 0 distinct from null, which means the window erases its own background.
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
using WNDCLASS = WNDCLASSA;

// The same fields in the same order as WNDCLASSA, with cbSize in front and hIconSm at the end. The
// leading field shifts the rest, so a pointer to one structure can't be cast to the other.
struct WNDCLASSEXA {
  UINT cbSize = sizeof(WNDCLASSEXA);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};
using WNDCLASSEX = WNDCLASSEXA;

ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// The unsuffixed names are inline functions rather than macros, so they stay inside the namespace
// and don't rewrite identical identifiers elsewhere.
inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
inline BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) { return UnregisterClassA(className, instance); }
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* wc);
inline BOOL GetClassInfo(HINSTANCE i, LPCSTR n, WNDCLASSA* wc) { return GetClassInfoA(i, n, wc); }
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
inline int GetClassName(HWND hwnd, LPSTR buffer, int size) { return GetClassNameA(hwnd, buffer, size); }
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
// Narrows the result to a DWORD. That suits GCL_STYLE or GCW_ATOM, but in a 64-bit build the
// handle and pointer fields lose their upper half, so read those through GetClassLongPtr.
inline DWORD GetClassLongA(HWND hwnd, int index) { return DWORD(GetClassLongPtrA(hwnd, index)); }
inline DWORD GetClassLong(HWND hwnd, int index) { return GetClassLongA(hwnd, index); }
inline ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return GetClassLongPtrA(hwnd, index); }
inline ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR v) { return SetClassLongPtrA(hwnd, index, v); }

// Atoms in the process-wide table (shared with RegisterWindowMessage and
// window properties). Names compare case-insensitively; "#123" is atom 123.
ATOM GlobalAddAtomA(LPCSTR name);
ATOM GlobalFindAtomA(LPCSTR name);
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);
ATOM GlobalDeleteAtom(ATOM atom);

// --- windows ---------------------------------------------------------------------------------------
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w,
                           int h, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(exStyle, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
// Passes 0 for the extended style; use CreateWindowEx when one is needed. For a WS_CHILD window
// the menu argument carries the control's identifier, cast to HMENU.
inline HWND CreateWindowA(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h,
                          HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
inline HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h,
                         HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDesktopWindow();

// The thread that owns the window, and its process (always this one).
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Returns the previous value, which may legitimately be 0, so a zero result alone does not prove
// failure. A changed frame style takes visible effect after a SetWindowPos with SWP_FRAMECHANGED.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// Cuts the value to 32 bits. In a 64-bit build a stored pointer 0x0000000123456780 comes back as
// 0x23456780, so use the Ptr form for GWLP_USERDATA and GWLP_WNDPROC.
inline LONG GetWindowLongA(HWND hwnd, int index) { return LONG(GetWindowLongPtrA(hwnd, index)); }
// The LONG is sign-extended on the way in: a style containing WS_POPUP is negative and, in a
// 64-bit build, arrives with its upper half filled with ones. Its low 32 bits are unchanged. The
// old value returned is cut to 32 bits too.
inline LONG SetWindowLongA(HWND hwnd, int index, LONG value) { return LONG(SetWindowLongPtrA(hwnd, index, value)); }
inline LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongA(hwnd, index, value); }
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrA(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR v) { return SetWindowLongPtrA(hwnd, index, v); }

// The size counts the terminating null, while GetWindowTextLengthA leaves it out, so a buffer for
// the whole text needs that length plus one.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
inline int GetWindowText(HWND h, LPSTR b, int n) { return GetWindowTextA(h, b, n); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthA(h); }
inline BOOL SetWindowText(HWND h, LPCSTR t) { return SetWindowTextA(h, t); }
// The window's text as a string (through WM_GETTEXT, as GetWindowText).
std::string GetWindowTextString(HWND hwnd);

HWND GetParent(HWND hwnd);
// Does not alter WS_CHILD or WS_POPUP. When a window moves between top level and child, the caller
// must change those style bits itself.
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetLastActivePopup(HWND hwnd);

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The callback is a plain function pointer, so a capturing lambda won't convert; pass state
// through lParam. Returning FALSE from it ends the walk early.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// A null childAfter starts from the first child, and passing the previous result continues after
// it, which is how to visit several matches. A null class or window name matches anything.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
inline HWND FindWindow(LPCSTR c, LPCSTR n) { return FindWindowA(c, n); }
inline HWND FindWindowEx(HWND p, HWND a, LPCSTR c, LPCSTR n) { return FindWindowExA(p, a, c, n); }

// Hit testing: the deepest visible, enabled window under a screen point,
// asking each candidate's WM_NCHITTEST (HTTRANSPARENT passes the point on to
// the window underneath) and honouring window regions.
HWND WindowFromPoint(POINT screenPoint);
// Takes a point in the parent's client coordinates, unlike WindowFromPoint, and looks at immediate
// children without descending further.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT clientPoint);

// --- geometry ---------------------------------------------------------------------------------------
// A window's size stays within 0..MaxWindowExtent and its position within
// -MaxWindowExtent..MaxWindowExtent (the signed 16-bit range in which a
// window's messages carry its position and the mouse positions in it):
// larger values are taken as the limit, as negative sizes are taken as 0,
// so no sum of a position and a size overflows.
constexpr int MaxWindowExtent = 32767;
// For example, 40000 becomes 32767 and -32768 becomes -32767, as the range is symmetric.
// CW_USEDEFAULT is the lowest int and would turn into -32767 here, so it has to be recognised
// before clamping.
inline int ClampWindowPosition(int Value) {
  return Value < -MaxWindowExtent ? -MaxWindowExtent : Value > MaxWindowExtent ? MaxWindowExtent : Value;
}
// For example, -5 becomes 0 and 40000 becomes 32767. The largest position plus the largest size is
// 65534, which fits an int but not a signed 16-bit value, so right and bottom edges need the wider
// type.
inline int ClampWindowSize(int Value) { return Value < 0 ? 0 : Value > MaxWindowExtent ? MaxWindowExtent : Value; }
BOOL GetWindowRect(HWND hwnd, RECT* rect);    // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);    // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// A null window on either side stands for screen coordinates. A RECT can be converted by passing
// it as two points with a count of 2.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// With SWP_NOZORDER insertAfter is ignored, with SWP_NOMOVE x and y, and with SWP_NOSIZE cx and
// cy.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// The result says whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// Grows a wanted client rectangle in place into the window rectangle around it, so left and top
// can become negative: starting from 0, 0 they move out by the frame's thickness. Scroll bars are
// not counted, even when the style includes them.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
inline BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

using HDWP = HANDLE;
HDWP BeginDeferWindowPos(int count);
// The returned handle may differ from the one passed in, so carry the latest one into the next
// call and finally into EndDeferWindowPos. On null, abandon the batch and don't end it.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);

// --- menus attached to windows (the menu system itself lives elsewhere) ----------------------------
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);

// --- properties ----------------------------------------------------------------------------------------
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
// Null means there is no such property, so a property stored with a null value can't be told apart
// from a missing one.
HANDLE GetPropA(HWND hwnd, LPCSTR name);
// Hands back the stored handle without freeing what it refers to; that remains the caller's job.
HANDLE RemovePropA(HWND hwnd, LPCSTR name);
inline BOOL SetProp(HWND h, LPCSTR n, HANDLE d) { return SetPropA(h, n, d); }
inline HANDLE GetProp(HWND h, LPCSTR n) { return GetPropA(h, n); }
inline HANDLE RemoveProp(HWND h, LPCSTR n) { return RemovePropA(h, n); }

// --- window procedures ----------------------------------------------------------------------------------
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
// Used by a replacement procedure to pass messages on to the one that SetWindowLongPtr returned
// when it was replaced. Calling the window's current procedure instead would re-enter the
// replacement without end.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProcA(p, h, m, w, l); }

// --- regions and layered windows ---------------------------------------------------------------------------
// The system owns a region once it is set; it clips hit testing and painting.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
// Copies into a region the caller has already created and still owns; the result is the region's
// type, or an error when the window has none.
int GetWindowRgn(HWND hwnd, HRGN region);
// The flags select which values count: key with LWA_COLORKEY, alpha with LWA_ALPHA. Alpha runs
// from 0, fully transparent, to 255, opaque. The window needs WS_EX_LAYERED first.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL UpdateLayeredWindow(HWND hwnd, HDC screenDC, POINT* position, SIZE* size, HDC sourceDC,
                         POINT* sourcePoint, COLORREF key, BLENDFUNCTION* blend, DWORD flags);

}  // namespace win
