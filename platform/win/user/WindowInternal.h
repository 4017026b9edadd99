// The window manager's own records, shared by its source files only. Not
// for libraries: they use the Win32-style functions of the public headers.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/user/Hooks.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/ScrollBarGeometry.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace win::detail {

// The calling thread's id, asked of the system once per thread: the
// queue asks for it on every retrieval.
inline DWORD CurrentThread() {
  thread_local const DWORD id = GetCurrentThreadId();
  return id;
}

struct TWndClass {
  std::string Name;
  ATOM Atom = 0;
  UINT Style = 0;
  WNDPROC Proc = nullptr;
  int ClsExtra = 0;
  int WndExtra = 0;
  HINSTANCE Instance = nullptr;
  HICON Icon = nullptr;
  HICON IconSm = nullptr;
  HCURSOR Cursor = nullptr;
  HBRUSH Background = nullptr;
  std::string MenuName;
  std::vector<uint8_t> Extra;
};

struct TTopSurface;

struct TWnd {
  HWND Handle = nullptr;
  DWORD ThreadId = 0;
  TWndClass* Class = nullptr;
  std::string Text;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  WNDPROC Proc = nullptr;
  LONG_PTR UserData = 0;
  LONG_PTR Id = 0;
  HINSTANCE Instance = nullptr;
  HMENU Menu = nullptr;
  TWnd* Parent = nullptr;
  TWnd* Owner = nullptr;
  std::vector<TWnd*> Children;  // z-order, topmost first
  RECT Window;                  // in the parent's client coordinates (screen for top-levels)
  RECT Client;                  // the same coordinates
  std::vector<uint8_t> Extra;
  std::vector<std::pair<ATOM, HANDLE>> Props;
  HRGN Region = nullptr;        // window region, in window coordinates
  HICON IconSmall = nullptr;
  HICON IconBig = nullptr;

  bool Destroying = false;
  bool Destroyed = false;
  bool Created = false;         // WM_NCCREATE answered
  RECT NormalRect;              // restored position, for minimise/maximise
  bool HasNormalRect = false;

  BYTE Alpha = 255;
  COLORREF ColorKey = 0;
  DWORD LayeredFlags = 0;
  bool PerPixelLayered = false;

  TScrollBarData HScroll;
  TScrollBarData VScroll;

  // Painting.
  HRGN Update = nullptr;        // client coordinates; null when nothing is invalid
  bool EraseNeeded = false;
  bool FrameNeeded = false;
  bool InternalPaint = false;
  bool NcActive = false;        // the caption is drawn active

  std::unique_ptr<TTopSurface> Surface;  // top-level windows only

  TWnd();
  ~TWnd();  // where TTopSurface is complete
  bool IsChild() const { return (Style & WS_CHILD) != 0; }
};

// --- the registry of windows -----------------------------------------------------
TWnd* FromHandle(HWND hwnd);   // null for invalid or destroyed handles
TWnd* Desktop();
bool IsTopLevel(const TWnd* w);  // a child of the desktop
TWnd* TopLevelOf(TWnd* w);
// The top-level windows, topmost first.
const std::vector<TWnd*>& TopLevels();
bool IsVisibleChain(const TWnd* w);  // WS_VISIBLE on the window and every ancestor
bool IsEnabledChain(const TWnd* w);
// Window and client rectangles in screen coordinates.
RECT ScreenWindowRect(const TWnd* w);
RECT ScreenClientRect(const TWnd* w);
POINT ClientOrigin(const TWnd* w);  // screen
// The parent's client origin in screen coordinates (0,0 for top-levels).
POINT ParentOrigin(const TWnd* w);
// The window under a screen point and its hit-test code, as mouse input
// finds it (WM_NCHITTEST asked, HTTRANSPARENT passed through).
TWnd* HitTestPoint(POINT screen, LRESULT* hit);
// Frees windows destroyed while messages were still being handled for them.
void CollectDestroyed();

// --- the window table, z-order and creation's pieces (Window.cpp), for the
// window unit's parts (Window_Create.cpp, Window_Pos.cpp) ------------------------------
struct TRegistry {
  std::mutex TableLock;  // guards Windows against PostMessage from other threads
  std::unordered_map<uintptr_t, TWnd*> Windows;
  uintptr_t NextHandle = 0x10010;
  std::vector<std::unique_ptr<TWndClass>> Classes;
  TWnd* DesktopWnd = nullptr;
  TWnd* MessageRoot = nullptr;
  std::vector<TWnd*> Graveyard;
  POINT NextDefaultPos{26, 26};
};
TRegistry& WindowRegistry();
// Makes the desktop and the message root, and registers the system's
// classes, the first time anything asks.
void EnsureRoots();
TWndClass* FindClass(LPCSTR name);  // by name or atom
HWND NewHandle();
// Takes a window out of its parent's children.
void Unlink(TWnd* w);
// Places w among its siblings: after `after` (a sibling), or at the top or
// bottom of its band (top-level windows keep the topmost band above).
void PlaceInZOrder(TWnd* w, HWND after);
// Owned windows stay above their owner.
void LiftOwned(TWnd* owner);
// WM_PARENTNOTIFY up the chain of parents that want it.
void SendParentNotify(TWnd* w, UINT event);
RECT ClientSize(const TWnd* w);  // the client rectangle at (0,0)
// The sizes and position a window may have before WM_GETMINMAXINFO.
MINMAXINFO DefaultMinMax(TWnd* w);

// --- messages -------------------------------------------------------------------------
// Sends as SendMessage does (WH_CALLWNDPROC, then the current procedure).
LRESULT Send(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Nesting depth of window procedures on this thread.
int SendDepth();
// The owning thread of a window; safe from any thread.
bool WindowThread(HWND hwnd, DWORD* threadId);
// Posts a message the window manager makes itself to this thread's queue.
void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- hooks ----------------------------------------------------------------------------
bool HasHook(int idHook);
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam);

// --- input, focus and activation (Input.cpp) ---------------------------------------------
// Turns the next display event into a message; false when none is left.
bool TakeInputMessage(MSG& msg);
// Activates a top-level window (or none), with the messages and hooks of
// Windows; byMouse gives WA_CLICKACTIVE. Returns false if a hook refused.
bool Activate(TWnd* w, bool byMouse, bool bringToTop = true);
TWnd* ActiveWindow();
// Where activation goes when a window is hidden, minimised or destroyed:
// its owner, else the topmost window that can take it.
TWnd* NextToActivate(TWnd* leaving);
TWnd* FocusWindow();
TWnd* CaptureWindow();
// The window manager's notes that a window goes away or is hidden.
void WindowHiding(TWnd* w);
void WindowDestroying(TWnd* w);
// Updates the keyboard state from a retrieved key message.
void NoteKeyMessage(const MSG& msg);
// The character (code page) a display's keyboard layout made of a key-down
// message, 0 if it makes none; -1 when the display left it to ToAscii.
int LayoutCharOf(const MSG& msg);
// The next time a hover or timer needs the queue's attention (ms), or ~0.
uint64_t NextTrackingDeadline();
void CheckTracking(uint64_t now);

// --- timers (Timers.cpp) ---------------------------------------------------------------------
// Makes a WM_TIMER message if a timer of this thread matching the filter is
// due; with remove, the timer's next time is set.
bool TakeTimerMessage(MSG& msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove);
uint64_t NextTimerDue(DWORD threadId);
void KillWindowTimers(HWND hwnd);

// --- painting (Painting.cpp) --------------------------------------------------------------------
bool TakePaintMessage(MSG& msg, HWND filter);
// Every window of this thread that needs painting, in the order WM_PAINT
// reaches them; and WM_PAINT for one of them while it still does.
std::vector<HWND> PaintableWindows(HWND filter);
bool TakePaintMessageFor(HWND hwnd, MSG& msg);
bool HasPaintPending(DWORD threadId);
void InvalidateWindowArea(TWnd* w, const RECT* client, bool erase, bool frame, bool children);
void PaintingHidden(TWnd* w);      // a window was hidden: its parent area shows again
void SurfaceCreate(TWnd* w);        // a top-level window gets its surface and display surface
void SurfaceDestroy(TWnd* w);
void SurfaceResize(TWnd* w);
void SurfaceShow(TWnd* w, bool visible);
void SurfaceRestack();
// The window DCs kept while the windows of this top-level changed (shown,
// hidden, moved, sized, restacked, reshaped): clipped again as new ones
// would be, and drawing on its surface as it is now.
void RefreshWindowDCs(TWnd* top);
// Presents what was drawn since the last time (idle, or every ~30 ms of work).
void PresentDirty(bool force);
// Redraws the frame (WM_NCPAINT) and erases now where pending (RDW_ERASENOW).
void EraseNow(TWnd* w, bool children);

// --- the default procedure's pieces (DefWindowProc.cpp, NonClient.cpp, ScrollBars.cpp) -------------
struct TFrameMetrics {
  int Border = 0;        // frame width on each side
  int Edge = 0;          // client edge inside the frame
  int Caption = 0;       // caption height, 0 for none
  int Menu = 0;          // menu bar height, 0 for none
  bool SmallCaption = false;
};
TFrameMetrics FrameMetricsFor(DWORD style, DWORD exStyle, bool menu);
// A window's metrics at a width, with its menu bar as laid out there.
TFrameMetrics FrameMetricsOf(const TWnd* w, int windowWidth);
// The default client rectangle inside a window rectangle (both in the same
// coordinates), as WM_NCCALCSIZE's default computes it.
RECT DefaultClientRect(const TWnd* w, const RECT& window);
LRESULT DefaultHitTest(TWnd* w, POINT screen);
void DefaultNcPaint(TWnd* w, HRGN region);
// Draws frame, caption, menu bar place and scroll bars into a DC whose
// origin is the window's top-left corner.
void PaintNonClient(TWnd* w, HDC windowDC);
void PaintScrollBar(TWnd* w, int bar, HDC windowDC);
// Classic 3-D drawing with the system colours.
void DrawRaisedBox(HDC dc, RECT r, bool pressed);
void DrawCaptionButton(TWnd* w, HDC windowDC, LRESULT hitCode, bool pressed);
LRESULT RunSysCommand(TWnd* w, WPARAM cmd, LPARAM lParam);
bool TrackScrollBar(TWnd* w, int bar, POINT screen);
// The scroll bars' rectangles in window coordinates (empty if not shown).
RECT ScrollBarRect(const TWnd* w, int bar);
// Caption button rectangles in window coordinates (empty when absent).
RECT CaptionButtonRect(const TWnd* w, LRESULT hitCode);

// Small rectangle helpers.
inline bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
inline bool RectHas(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline RECT RectOffset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}
// The client rectangle a window's WM_NCCALCSIZE gives, kept within its
// window rectangle: a frame wider than the window leaves an empty client
// at its edge, not one outside the window whose origin overflows.
inline RECT ClientWithinWindow(RECT client, const RECT& window) {
  const auto keep = [](LONG v, LONG lo, LONG hi) { return v < lo ? lo : v > hi ? hi : v; };
  client.left = keep(client.left, window.left, window.right);
  client.right = keep(client.right, client.left, window.right);
  client.top = keep(client.top, window.top, window.bottom);
  client.bottom = keep(client.bottom, client.top, window.bottom);
  return client;
}
inline RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (RectEmpty(r)) r = RECT{};
  return r;
}

}  // namespace win::detail
