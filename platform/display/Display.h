// The contract between the window manager (namespace win) and a display
// backend. A backend presents top-level windows' surfaces, delivers input,
// keeps the clock and wakes a waiting GUI thread. Nothing else of a backend
// is visible to win.
//
// Every call but Wake(), EnterClock(), WaitOnClock() and LeaveClock() is
// made on the GUI thread. Coordinates are screen
// pixels; a surface is identified by the value of its window's handle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/kernel/Sync.h"
#include "platform/win/kernel/WinTypes.h"

namespace win::display {

using TSurfaceId = uintptr_t;

struct TSurfaceParams {
  TSurfaceId Id = 0;
  std::string ClassName;  // the window class, as a window manager's class hint
  std::string Title;
  RECT Bounds;            // screen rectangle of the whole window
  // Menus, tooltips, drop-downs: placed exactly, never decorated or managed.
  bool Popup = false;
  bool Topmost = false;
  TSurfaceId Owner = 0;
};

// 32-bit BGRA pixels, top-down, stride in bytes.
struct TPixels {
  const uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
};

enum class TInputKind : uint8_t {
  MouseMove,
  MouseDown,
  MouseUp,
  MouseWheel,
  KeyDown,
  KeyUp,
  Char,           // a character typed or composed (code point in Char)
  CloseRequest,   // the user asked to close a surface (window manager)
  Deactivate,     // the application lost the keyboard to another program
  Activate,       // a window manager gave the keyboard to a surface (Surface)
};

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

struct TInputEvent {
  TInputKind Kind = TInputKind::MouseMove;
  uint32_t Time = 0;        // the clock's milliseconds when it happened
  TSurfaceId Surface = 0;   // the surface it came through, 0 if unknown
  POINT Pos;                // screen position of the pointer
  TMouseButton Button = mbLeft;
  int WheelDelta = 0;       // multiples of 120, positive away from the user
  uint8_t VirtualKey = 0;   // Windows virtual-key code
  uint8_t ScanCode = 0;
  bool Extended = false;    // the extended-key bit of key messages
  uint32_t Char = 0;        // Unicode code point for Char events
  // KeyDown from a backend with a keyboard layout: Char is the character
  // the layout makes of this press (0: none), which TranslateMessage uses
  // in place of the built-in US layout's.
  bool LayoutChar = false;
};

// The shapes a backend can show for the pointer; custom cursors arrive as
// images.
struct TCursorImage {
  int StandardId = 0;           // an IDC_* number, or 0 for a custom image
  const uint32_t* Bits = nullptr;  // BGRA with alpha, Width * Height
  int Width = 0;
  int Height = 0;
  POINT Hotspot;
};

// Keeps a backend's copy of the screen overlay: the changed rectangles of
// overlay copied into into, which is sized to the overlay first.
inline void CopyOverlayRects(std::vector<uint32_t>& into, const TPixels& overlay, const RECT* rects, size_t count) {
  const size_t size = size_t(overlay.Width) * size_t(overlay.Height);
  if (into.size() != size) into.assign(size, 0);
  if (!overlay.Bits) return;
  for (size_t i = 0; i < count; ++i) {
    const int left = std::max<int>(0, rects[i].left), right = std::min<int>(overlay.Width, rects[i].right);
    const int top = std::max<int>(0, rects[i].top), bottom = std::min<int>(overlay.Height, rects[i].bottom);
    for (int y = top; y < bottom && left < right; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(overlay.Bits) +
                                                              size_t(y) * size_t(overlay.Stride));
      std::copy(row + left, row + right, into.begin() + ptrdiff_t(size_t(y) * size_t(overlay.Width) + size_t(left)));
    }
  }
}

class TDisplay {
 public:
  virtual ~TDisplay() = default;

  // --- surfaces of top-level windows ---
  virtual void CreateSurface(const TSurfaceParams& params) = 0;
  virtual void DestroySurface(TSurfaceId id) = 0;
  virtual void ShowSurface(TSurfaceId id, bool visible) = 0;
  virtual void SetSurfaceBounds(TSurfaceId id, const RECT& bounds) = 0;
  virtual void SetSurfaceTitle(TSurfaceId id, const std::string& title) = 0;
  // The stacking order of all surfaces, topmost first.
  virtual void RestackSurfaces(const TSurfaceId* topToBottom, size_t count) = 0;
  // The visible shape as rectangles in window coordinates; count 0 and
  // rects null mean the whole rectangle.
  virtual void SetSurfaceShape(TSurfaceId id, const RECT* rects, size_t count) = 0;
  // Constant opacity, and whether the pixels' own alpha counts.
  virtual void SetSurfaceAlpha(TSurfaceId id, uint8_t alpha, bool perPixelAlpha) = 0;
  // Gives the keyboard to the surface (the window manager's focus).
  virtual void FocusSurface(TSurfaceId id) = 0;
  // Shows what changed: the rectangles (window coordinates) of pixels.
  virtual void Present(TSurfaceId id, const TPixels& pixels, const RECT* rects, size_t count) = 0;
  // What was drawn on the screen's own device context: screen-sized words
  // XORed over everything shown (the low 24 bits count; 0 leaves a pixel as
  // it is), so an inverted outline shows over the windows and a second
  // inversion takes it away. rects are the screen rectangles that changed.
  // The surfaces under them are presented again afterwards, so a backend
  // that combines the overlay while presenting needs no pixels of its own.
  virtual void PresentOverlay(const TPixels& overlay, const RECT* rects, size_t count) = 0;

  // --- input and waiting ---
  // Takes the next input event, if any. Never blocks.
  virtual bool NextEvent(TInputEvent& event) = 0;
  // Blocks until input arrives, Wake() is called, or timeoutMs passes
  // (0xFFFFFFFF: no limit). Returns false on timeout.
  virtual bool Wait(uint32_t timeoutMs) = 0;
  // Ends a Wait; safe from any thread.
  virtual void Wake() = 0;
  // Confines the pointer's events to a surface while a window has capture
  // (0 releases).
  virtual void SetCaptureSurface(TSurfaceId id) = 0;

  // --- clock, screen and pointer ---
  virtual uint64_t NowMs() = 0;
  // A worker thread's timed wait on a kernel object (an event), its time-out
  // counted on this display's clock: WAIT_OBJECT_0, WAIT_TIMEOUT or
  // WAIT_FAILED, as WaitForSingleObject answers. Backends on the real clock
  // wait as the kernel does; a virtual clock lets time pass for such waits
  // as it does for the GUI thread's.
  virtual DWORD WaitOnClock(HANDLE object, uint32_t timeoutMs) { return WaitForSingleObject(object, timeoutMs); }
  // A worker thread that waits on the clock is about to run: told before it
  // starts, and by the thread that signalled an object the worker waits on.
  // A virtual clock then waits for it to settle (wait again) before time
  // passes, so time cannot run past the worker's next wait.
  virtual void EnterClock(std::thread::id thread) { (void)thread; }
  // The calling thread, which waited on the clock, will not any more (it
  // ends): a virtual clock stops waiting for it to settle.
  virtual void LeaveClock() {}
  virtual SIZE ScreenSize() = 0;
  virtual RECT WorkArea() = 0;
  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(POINT pos) = 0;
  virtual void SetCursorImage(const TCursorImage& cursor) = 0;
  // Sounds the display's bell (a beep); backends without one stay silent.
  virtual void Bell() {}

  // Hands a move or size to a window manager's own loop; false when the
  // backend has none, and the window manager runs its own.
  virtual bool BeginNativeMoveSize(TSurfaceId id, int hitCode) {
    (void)id;
    (void)hitCode;
    return false;
  }
};

// The display in use. Until one is installed, the first use installs a
// headless display, as tests expect.
TDisplay& Current();
// Installs a display (taking ownership) before any window exists; returns
// the previous one, which the caller then owns (null if none was made).
TDisplay* Install(TDisplay* display);

}  // namespace win::display
