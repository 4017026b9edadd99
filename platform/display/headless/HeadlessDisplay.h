// The headless display: top-level windows are surfaces in memory, input is
// injected, and the clock is virtual, so tests are exact and fast. A window
// or the whole screen can be read back or saved as PNG.
//
// Time passes only when a test advances it, or when the GUI thread waits
// with a time-out and nothing is pending: then the clock jumps to the end of
// the wait, as if the program had sat idle that long. Worker threads that
// wait on the clock (WaitOnClock) take part: the clock jumps to the first of
// their deadlines within the GUI thread's wait, and jumps again only once
// every such worker is waiting again (or has passed work to the GUI
// thread), so their ticks come at the same virtual times on every run.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"

namespace win::display {

class THeadlessDisplay : public TDisplay {
 public:
  THeadlessDisplay(int screenWidth = 1280, int screenHeight = 1024);
  ~THeadlessDisplay() override;

  // --- TDisplay ---
  void CreateSurface(const TSurfaceParams& params) override;
  void DestroySurface(TSurfaceId id) override;
  void ShowSurface(TSurfaceId id, bool visible) override;
  void SetSurfaceBounds(TSurfaceId id, const RECT& bounds) override;
  void SetSurfaceTitle(TSurfaceId id, const std::string& title) override;
  void RestackSurfaces(const TSurfaceId* topToBottom, size_t count) override;
  void SetSurfaceShape(TSurfaceId id, const RECT* rects, size_t count) override;
  void SetSurfaceAlpha(TSurfaceId id, uint8_t alpha, bool perPixelAlpha) override;
  void FocusSurface(TSurfaceId id) override;
  void Present(TSurfaceId id, const TPixels& pixels, const RECT* rects, size_t count) override;
  void PresentOverlay(const TPixels& overlay, const RECT* rects, size_t count) override;
  bool NextEvent(TInputEvent& event) override;
  bool Wait(uint32_t timeoutMs) override;
  void Wake() override;
  void SetCaptureSurface(TSurfaceId id) override;
  uint64_t NowMs() override;
  DWORD WaitOnClock(HANDLE object, uint32_t timeoutMs) override;
  void EnterClock(std::thread::id thread) override;
  void LeaveClock() override;
  SIZE ScreenSize() override;
  RECT WorkArea() override;
  POINT CursorPos() override;
  void SetCursorPos(POINT pos) override;
  void SetCursorImage(const TCursorImage& cursor) override;
  // Counted, so a test can tell that a beep sounded.
  void Bell() override { ++FBellCount; }
  uint64_t BellCount() const { return FBellCount; }

  // --- clock ---
  void AdvanceClock(uint32_t ms);
  // When false, a timed wait with nothing pending returns at once without
  // moving the clock (the test drives time alone).
  void SetAutoAdvance(bool on);
  // A stand-in for the user, called (on the GUI thread, at most once per
  // wait) when the program waits for input that nothing has injected and
  // no time will bring (no timer due, or the clock driven by the test
  // alone): a loop waiting for its user hears from it then instead of
  // waiting, or spinning, for ever.
  void SetUser(std::function<void()> user);

  // --- injected input (any thread); the pointer position follows ---
  // Input injected from now on happens ms after the clock's present time
  // (0: at once), so a modal loop started by earlier input meets it later;
  // a wait with nothing else to do moves the clock to it.
  void InjectAfter(uint32_t ms);
  void InjectMouseMove(int x, int y);
  void InjectMouseDown(int x, int y, TMouseButton button = mbLeft);
  void InjectMouseUp(int x, int y, TMouseButton button = mbLeft);
  void InjectClick(int x, int y, TMouseButton button = mbLeft);
  void InjectWheel(int x, int y, int delta);
  void InjectKeyDown(uint8_t vk);
  void InjectKeyUp(uint8_t vk);
  void InjectKey(uint8_t vk);  // down then up
  // Characters as typed text (one Char event each, code points from UTF-8).
  void InjectText(const std::string& utf8);
  void InjectCloseRequest(TSurfaceId id);
  void InjectDeactivate();
  size_t PendingEvents();  // including those scheduled for later

  // --- what the display shows ---
  struct TSurfaceState {
    TSurfaceParams Params;
    bool Visible = false;
    uint8_t Alpha = 255;
    bool PerPixelAlpha = false;
    std::vector<RECT> Shape;       // empty: rectangular
    std::vector<uint32_t> Pixels;  // as last presented, Width * Height
    int Width = 0;
    int Height = 0;
    int PresentCount = 0;
  };
  const TSurfaceState* Surface(TSurfaceId id) const;
  // Surfaces topmost first.
  std::vector<TSurfaceId> StackingOrder() const;
  TSurfaceId FocusedSurface() const { return FFocused; }
  TSurfaceId CaptureSurface() const { return FCapture; }
  int CursorStandardId() const { return FCursorId; }
  // One surface's pixels, or the screen composed from the visible surfaces
  // over the desktop colour with the screen overlay on top, as BGRA rows.
  std::vector<uint32_t> ReadSurface(TSurfaceId id, int* width, int* height) const;
  std::vector<uint32_t> ReadScreen() const;
  // Only the part of the screen in Area (clipped to the screen; *Read, when
  // given, gets the rectangle read, whose rows the pixels are).
  std::vector<uint32_t> ReadScreen(RECT Area, RECT* Read) const;
  void SetDesktopColor(uint32_t bgra) { FDesktop = bgra; }
  // PNG files (RGBA, 8 bits per channel); false if the file cannot be written.
  bool SaveSurfacePng(TSurfaceId id, const std::string& path) const;
  bool SaveScreenPng(const std::string& path) const;

  // Called when a surface becomes visible, with its window handle, class
  // name and title; it may inject input or close the window, so a handler
  // that opens a modal dialog can be driven to the end.
  using TShowHook = std::function<void(TSurfaceId id, const std::string& className,
                                       const std::string& title)>;
  void SetShowHook(TShowHook hook) { FShowHook = std::move(hook); }

 private:
  void Push(const TInputEvent& event);
  uint32_t Now32();
  // With the lock held: moves the clock, releasing the waits it reaches.
  void SetClock(uint64_t ms);
  bool ClockThreadsSettled() const;
  uint64_t NextClockDeadline() const;

  // Workers that waited on the clock: while Waiting, the deadline they wait
  // for; released (not Waiting) from the moment the clock reaches it or
  // their object is signalled until they wait again.
  struct TClockThread {
    uint64_t Deadline = 0;
    bool Waiting = false;
    uint64_t Nudges = 0;  // EnterClock calls, each after an object was signalled
  };

  mutable std::mutex FLock;
  std::condition_variable FSignal;
  std::deque<TInputEvent> FEvents;
  bool FWoken = false;
  uint64_t FClock;
  bool FAutoAdvance = true;
  std::function<void()> FUser;
  uint32_t FInjectDelay = 0;
  int FScreenWidth;
  int FScreenHeight;
  POINT FCursor;          // as of the events taken
  POINT FInjectedCursor;  // as of the events injected
  int FCursorId = 0;
  uint32_t FDesktop = 0xFF3A6EA5;
  std::map<TSurfaceId, TSurfaceState> FSurfaces;
  std::vector<TSurfaceId> FOrder;
  std::vector<uint32_t> FOverlay;  // screen-sized XOR words; empty: none
  std::map<std::thread::id, TClockThread> FClockThreads;
  TSurfaceId FFocused = 0;
  TSurfaceId FCapture = 0;
  TShowHook FShowHook;
  uint64_t FBellCount = 0;
};

// The headless display in use, installing one if no display exists yet;
// throws if another kind of display is installed.
THeadlessDisplay& Headless();

}  // namespace win::display
