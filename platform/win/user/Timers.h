// Window and thread timers and the millisecond clock. Time comes from the
// display: the headless display's clock is virtual, so timers fire exactly
// when a test advances it.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// A window timer with the caller's id (replacing one with the same id), or
// with hwnd == nullptr a thread timer whose id is chosen and returned.
// WM_TIMER is generated when the thread's queue has nothing else to do; a
// timer that was due several times still gives one WM_TIMER.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Milliseconds since an arbitrary start, from the display's clock.
DWORD GetTickCount();
uint64_t GetTickCount64();
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

}  // namespace win
