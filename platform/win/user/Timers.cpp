/*
 * Keeps one process-wide list of timers and turns those that are due into WM_TIMER messages on
 * demand. Nothing here fires by itself: SetTimer stores a due time, TakeTimerMessage gives the
 * calling thread its earliest due timer as a message and moves that timer on, and NextTimerDue
 * tells how long a thread has nothing to expect. Due times are absolute milliseconds on the
 * display's clock, and the list is used only under gLock.
 */
#include "platform/win/user/Timers.h"

#include <algorithm>
#include <vector>

#include "platform/display/Display.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

struct TTimer {
  HWND Hwnd = nullptr;
  UINT_PTR Id = 0;
  UINT Elapse = 0;
  TIMERPROC Proc = nullptr;
  uint64_t Due = 0;
  DWORD ThreadId = 0;
};

constexpr UINT kMinimumElapse = 10;    // USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

std::mutex gLock;
std::vector<TTimer> gTimers;
UINT_PTR gNextThreadTimer = 0x7FF0;
UINT gDoubleClickTime = 500;

uint64_t Now() { return display::Current().NowMs(); }

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  const DWORD thread = CurrentThread();
  if (hwnd) {
    TWnd* w = FromHandle(hwnd);
    if (!w || w->ThreadId != thread) return 0;
  }
  elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
  const uint64_t due = Now() + elapse;
  std::lock_guard<std::mutex> guard(gLock);
  for (TTimer& t : gTimers) {
    // A window timer matches on window and id. A thread timer also needs a nonzero id and the same
    // thread, so a null window with id 0 adds a new timer each time.
    if (t.Hwnd == hwnd && t.Id == id && (hwnd || (id && t.ThreadId == thread))) {
      t.Elapse = elapse;
      t.Proc = proc;
      t.Due = due;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  TTimer t;
  t.Hwnd = hwnd;
  t.Id = hwnd ? id : ++gNextThreadTimer;
  t.Elapse = elapse;
  t.Proc = proc;
  t.Due = due;
  t.ThreadId = thread;
  gTimers.push_back(t);
  return hwnd ? (id ? id : 1) : t.Id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> guard(gLock);
  const DWORD thread = CurrentThread();
  for (auto it = gTimers.begin(); it != gTimers.end(); ++it) {
    if (it->Hwnd == hwnd && it->Id == id && (hwnd || it->ThreadId == thread)) {
      gTimers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

DWORD GetTickCount() { return DWORD(Now()); }
uint64_t GetTickCount64() { return Now(); }
UINT GetDoubleClickTime() { return gDoubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  gDoubleClickTime = ms ? ms : 500;
  return TRUE;
}

namespace detail {

bool TakeTimerMessage(MSG& msg, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
  const bool inRange = (minMsg == 0 && maxMsg == 0) || (WM_TIMER >= minMsg && WM_TIMER <= maxMsg);
  if (!inRange) return false;
  const DWORD thread = CurrentThread();
  const uint64_t now = Now();
  std::lock_guard<std::mutex> guard(gLock);
  TTimer* best = nullptr;
  for (TTimer& t : gTimers) {
    if (t.ThreadId != thread || t.Due > now) continue;
    if (filter) {
      // A filter of -1 asks for thread timers only.
      if (filter == reinterpret_cast<HWND>(intptr_t(-1))) {
        if (t.Hwnd) continue;
      } else if (t.Hwnd != filter && !IsChild(filter, t.Hwnd)) {
        continue;
      }
    }
    // Strictly less, so of two timers due at the same moment the one earlier in the list goes
    // first.
    if (!best || t.Due < best->Due) best = &t;
  }
  if (!best) return false;
  msg = MSG();
  msg.hwnd = best->Hwnd;
  msg.message = WM_TIMER;
  msg.wParam = best->Id;
  msg.lParam = LPARAM(best->Proc);
  msg.time = DWORD(now);
  msg.pt = display::Current().CursorPos();
  // Counted from now and not from the old due time, which drops missed periods: with Elapse 100
  // and Due 1000, taking it at 1350 sets Due to 1450. A mere peek leaves the timer due.
  if (remove) best->Due = now + best->Elapse;
  return true;
}

uint64_t NextTimerDue(DWORD threadId) {
  std::lock_guard<std::mutex> guard(gLock);
  // The largest value means that the thread has no timer.
  uint64_t next = ~uint64_t(0);
  for (const TTimer& t : gTimers)
    if (t.ThreadId == threadId) next = std::min(next, t.Due);
  return next;
}

void KillWindowTimers(HWND hwnd) {
  std::lock_guard<std::mutex> guard(gLock);
  gTimers.erase(std::remove_if(gTimers.begin(), gTimers.end(), [hwnd](const TTimer& t) { return t.Hwnd == hwnd; }),
                gTimers.end());
}

}  // namespace detail

}  // namespace win
