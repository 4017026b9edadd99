// While it lives, the thread's dialog windows ("#32770") cannot be made, as
// on a system short of resources: a dialog that should show fails instead.
#pragma once

#include <string>

#include "platform/win/user/Hooks.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Window.h"

namespace testsupport {

class TRefuseDialogs {
 public:
  TRefuseDialogs() : FHook(win::SetWindowsHookExA(win::WH_CBT, &Refuse, nullptr, win::GetCurrentThreadId())) {}
  ~TRefuseDialogs() { win::UnhookWindowsHookEx(FHook); }
  TRefuseDialogs(const TRefuseDialogs&) = delete;
  TRefuseDialogs& operator=(const TRefuseDialogs&) = delete;
  bool Installed() const { return FHook != nullptr; }

 private:
  static win::LRESULT Refuse(int code, win::WPARAM wParam, win::LPARAM lParam) {
    if (code == win::HCBT_CREATEWND) {
      char cls[16] = {};
      win::GetClassNameA(reinterpret_cast<win::HWND>(wParam), cls, sizeof cls);
      if (std::string(cls) == win::WC_DIALOG) return 1;
    }
    return win::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  win::HHOOK FHook;
};

}  // namespace testsupport
