// Shared pieces of the window manager's tests: a window class that logs
// the messages it receives, a message pump, and a fixture that leaves no
// window, hook, capture or pending input behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace wintest {

using namespace win;

struct TLogEntry {
  HWND Hwnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// Every message the logging class receives, in order; tests choose which
// numbers they look at.
inline std::vector<TLogEntry> gLog;
// Per-window overrides: return true when handled (result in *result).
inline std::map<HWND, std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>> gHandlers;
// A handler for windows while they are being created (no handle known yet).
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> gCreating;

inline LRESULT CALLBACK_LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  gLog.push_back({h, m, w, l});
  auto it = gHandlers.find(h);
  LRESULT result = 0;
  if (it != gHandlers.end()) {
    auto handler = it->second;  // may be replaced while it runs
    if (handler(h, m, w, l, &result)) return result;
  } else if (gCreating && gCreating(h, m, w, l, &result)) {
    return result;
  }
  return DefWindowProcA(h, m, w, l);
}

inline const char* kLogClass = "TestLogWnd";
inline const char* kDblClass = "TestLogWndDbl";

inline void RegisterTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc;
  wc.lpfnWndProc = &CALLBACK_LoggingProc;
  wc.lpszClassName = kLogClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(16));  // COLOR_BTNFACE + 1
  RegisterClassA(&wc);
  wc.lpszClassName = kDblClass;
  wc.style = CS_DBLCLKS;
  RegisterClassA(&wc);
}

// The numbers of the logged messages in `names`' set, for one window or all.
inline std::vector<UINT> Messages(const std::set<UINT>& wanted, HWND only = nullptr) {
  std::vector<UINT> out;
  for (const TLogEntry& e : gLog)
    if (wanted.count(e.Msg) && (!only || e.Hwnd == only)) out.push_back(e.Msg);
  return out;
}

inline std::vector<std::pair<HWND, UINT>> MessagesWithWindows(const std::set<UINT>& wanted) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const TLogEntry& e : gLog)
    if (wanted.count(e.Msg)) out.emplace_back(e.Hwnd, e.Msg);
  return out;
}

inline int Count(UINT msg, HWND only = nullptr) {
  int n = 0;
  for (const TLogEntry& e : gLog)
    if (e.Msg == msg && (!only || e.Hwnd == only)) ++n;
  return n;
}

// Dispatches whatever is pending (PeekMessage loop, as a framework's
// ProcessMessages does). Returns the number of messages dispatched.
inline int Pump() {
  int n = 0;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    if (++n > 100000) break;
  }
  return n;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    Display = &display::Headless();
    Display->SetAutoAdvance(true);
    Display->SetShowHook(nullptr);
    display::TInputEvent e;
    while (Display->NextEvent(e)) {
    }
    Display->InjectMouseMove(1270, 1010);  // a corner no test window covers
    Pump();
    // Any key or button left down by an earlier test comes up.
    for (uint8_t vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_LCONTROL, VK_LMENU})
      if (GetAsyncKeyState(vk) & 0x8000) Display->InjectKeyUp(vk);
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) Display->InjectMouseUp(1270, 1010);
    Pump();
    // A key whose release no window received (an earlier test closed its
    // window with Alt+F4) would still read as held to this thread.
    const BYTE released[256] = {};
    SetKeyboardState(released);
    Display->AdvanceClock(30);  // no paint of an earlier test holds this one's back
    gLog.clear();
  }

  // Lets the paint throttle's interval pass and dispatches what is pending,
  // as a program that went idle would.
  void Settle() {
    Display->AdvanceClock(30);
    Pump();
  }

  void TearDown() override {
    for (HHOOK h : Hooks) UnhookWindowsHookEx(h);
    Hooks.clear();
    gHandlers.clear();
    gCreating = nullptr;
    ReleaseCapture();
    std::vector<HWND> tops;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM p) {
      reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
      return TRUE;
    }, LPARAM(&tops));
    for (HWND h : tops) DestroyWindow(h);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    Display->SetShowHook(nullptr);
    gLog.clear();
  }

  HWND Top(const char* title = "Top", DWORD style = WS_OVERLAPPEDWINDOW, RECT r = {100, 100, 400, 300},
           DWORD exStyle = 0, const char* cls = kLogClass) {
    return CreateWindowExA(exStyle, cls, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, nullptr, nullptr);
  }

  HWND Child(HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, int id = 1, const char* cls = kLogClass) {
    return CreateWindowExA(0, cls, "child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
  }

  HHOOK Hook(int id, HOOKPROC proc) {
    HHOOK h = SetWindowsHookExA(id, proc, nullptr, GetCurrentThreadId());
    Hooks.push_back(h);
    return h;
  }

  display::THeadlessDisplay* Display = nullptr;
  std::vector<HHOOK> Hooks;
};

}  // namespace wintest
