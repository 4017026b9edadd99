#include "platform/win/user/AnimateWindow.h"

#include <algorithm>
#include <map>

#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace win {

namespace {

// A fade in progress, stepped by a thread timer of its own.
struct TFade {
  HWND Window = nullptr;
  uint64_t Start = 0;
  DWORD Time = 0;
  // What the window's layering was before, given back at the end.
  bool WasLayered = false;
  COLORREF Key = 0;
  BYTE Alpha = 255;
  DWORD LayeredFlags = 0;
};

// By timer id; fades run on the GUI thread only.
std::map<UINT_PTR, TFade>& Fades() {
  static std::map<UINT_PTR, TFade> fades;
  return fades;
}

constexpr UINT kStepMs = 10;

void Restore(const TFade& fade) {
  if (!IsWindow(fade.Window)) return;
  if (fade.WasLayered) {
    SetLayeredWindowAttributes(fade.Window, fade.Key, fade.Alpha, fade.LayeredFlags);
  } else {
    SetWindowLongPtrA(fade.Window, GWL_EXSTYLE, GetWindowLongPtrA(fade.Window, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYERED));
  }
}

void EndFade(UINT_PTR id) {
  auto it = Fades().find(id);
  if (it == Fades().end()) return;
  const TFade fade = it->second;
  Fades().erase(it);
  KillTimer(nullptr, id);
  Restore(fade);
}

void StepFade(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Fades().find(id);
  if (it == Fades().end()) {
    KillTimer(nullptr, id);
    return;
  }
  const TFade& fade = it->second;
  const uint64_t elapsed = GetTickCount64() - fade.Start;
  // Hidden or gone meanwhile, or at its end: the window is as it was meant to be.
  if (!IsWindow(fade.Window) || !IsWindowVisible(fade.Window) || elapsed >= fade.Time) {
    EndFade(id);
    return;
  }
  SetLayeredWindowAttributes(fade.Window, 0, BYTE(255 * elapsed / fade.Time), LWA_ALPHA);
}

// A fade of the window under way ends before anything else is done to it.
void EndFadeOf(HWND hwnd) {
  for (auto& [id, fade] : Fades())
    if (fade.Window == hwnd) {
      EndFade(id);
      return;
    }
}

}  // namespace

BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags) {
  if (!IsWindow(hwnd)) return FALSE;
  const bool hide = (flags & AW_HIDE) != 0;
  const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  // Only top-level windows blend.
  if ((flags & AW_BLEND) && (style & WS_CHILD)) return FALSE;
  EndFadeOf(hwnd);
  if (bool(IsWindowVisible(hwnd)) != hide) return FALSE;
  const int show = (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA;
  if (hide || !(flags & AW_BLEND) || time == 0) {
    ShowWindow(hwnd, hide ? SW_HIDE : show);
    return TRUE;
  }
  TFade fade;
  fade.Window = hwnd;
  fade.Time = time;
  const LONG_PTR exStyle = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
  fade.WasLayered = (exStyle & WS_EX_LAYERED) != 0;
  if (fade.WasLayered && !GetLayeredWindowAttributes(hwnd, &fade.Key, &fade.Alpha, &fade.LayeredFlags)) {
    // Per-pixel layered (UpdateLayeredWindow): its own alpha is its picture's.
    ShowWindow(hwnd, show);
    return TRUE;
  }
  if (!fade.WasLayered) SetWindowLongPtrA(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  SetLayeredWindowAttributes(hwnd, 0, 0, LWA_ALPHA);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  fade.Start = GetTickCount64();
  const UINT_PTR id = SetTimer(nullptr, 0, kStepMs, &StepFade);
  if (id)
    Fades()[id] = fade;
  else
    Restore(fade);
  return TRUE;
}

}  // namespace win
