// Invalidation and painting: update regions, BeginPaint/EndPaint, the
// erase and frame steps, RedrawWindow's flags, UpdateWindow, scrolling a
// window's pixels, and the window device contexts.
//
// Invalidation is coalesced: WM_PAINT is generated only when the queue has
// nothing else, and PeekMessage gives it in passes, at most one per 30 ms
// of the display's clock, each window that needs painting getting its
// WM_PAINT once in a pass (GetMessage, about to wait, gives it at once), so
// a loop that changes a text and pumps messages a million times paints a
// handful of times, every window it changed. Callers that need the pixels
// now use UpdateWindow or RedrawWindow(RDW_UPDATENOW). What was painted
// reaches the display when the queue is idle or about every 30 ms of busy
// work.
#pragma once

#include "platform/win/user/Messages.h"

namespace win {

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// What a WM_PAINT whose handler raised leaves: the window's update region,
// erase, frame and internal paint are dropped (not its children's), so the
// failed paint is not handed out again before every timer and idle turn. A
// program whose paint always fails then shows what it last drew and goes on.
BOOL ValidateAfterFailedPaint(HWND hwnd);
BOOL ValidateRgn(HWND hwnd, HRGN region);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL LockWindowUpdate(HWND hwnd);

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// Device contexts of windows: the client area, or with GetWindowDC the
// whole window (origin at its top-left). GetDC(nullptr) is the screen.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);

// Shows what was painted now, without waiting for the queue to be idle.
void GdiFlushToDisplay();

}  // namespace win
