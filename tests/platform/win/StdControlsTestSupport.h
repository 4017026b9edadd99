// Shared pieces of the standard controls' tests: a visible host window whose
// WM_COMMAND notifications are recorded, controls created on it, and typing
// and clicking through the headless display.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/Clipboard.h"
#include "platform/win/user/Timers.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/StdControls.h"
#include "WindowTestSupport.h"

namespace wintest {

struct TNotification {
  HWND From;
  int Id;
  WORD Code;
};

class StdControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Host = Top("Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 650, 450});
    gHandlers[Host] = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      if (m == WM_COMMAND && l) Notes.push_back({reinterpret_cast<HWND>(l), LOWORD(w), HIWORD(w)});
      return false;
    };
    Pump();
  }

  HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id = 100, DWORD exStyle = 0) {
    HWND h = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, Host, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    Pump();
    return h;
  }

  // Dispatches what is pending, through the dialog manager while a dialog
  // runs, as its loop would.
  void PumpInput() {
    if (!DialogForPump || !IsWindow(DialogForPump)) {
      Pump();
      return;
    }
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(int(m.wParam));
        break;
      }
      if (!IsWindow(DialogForPump) || !IsDialogMessageA(DialogForPump, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
  }

  // Runs `run` (which shows a modal dialog); once the dialog is up and
  // active, `script` drives it from inside the dialog's own loop.
  template <class R>
  R WithDialog(std::function<R()> run, std::function<void(HWND)> script) {
    gScriptOwner = this;
    Script = std::move(script);
    SetTimer(Host, 77, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      StdControlsTest* self = gScriptOwner;
      HWND active = GetActiveWindow();
      if (!self || !self->Script || !active || !IsWindowVisible(active)) return;
      char cls[16] = {};
      GetClassNameA(active, cls, sizeof cls);
      if (std::string(cls) != WC_DIALOG) return;
      auto s = std::move(self->Script);
      self->Script = nullptr;
      self->DialogForPump = active;
      s(active);
    });
    R r = run();
    KillTimer(Host, 77);
    gScriptOwner = nullptr;
    DialogForPump = nullptr;
    return r;
  }
  std::function<void(HWND)> Script;
  static inline StdControlsTest* gScriptOwner = nullptr;

  // The centre of a control's client point in screen coordinates.
  POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  void Click(HWND h, int x, int y) {
    const POINT p = Screen(h, x, y);
    Display->InjectClick(p.x, p.y);
    PumpInput();
  }
  void Type(const std::string& text) {
    Display->InjectText(text);
    PumpInput();
  }
  void Key(uint8_t vk) {
    Display->InjectKey(vk);
    PumpInput();
  }
  // A key with modifiers held (VK_SHIFT, VK_CONTROL, VK_MENU).
  void Chord(std::initializer_list<uint8_t> mods, uint8_t vk) {
    for (uint8_t m : mods) Display->InjectKeyDown(m);
    Display->InjectKey(vk);
    for (uint8_t m : mods) Display->InjectKeyUp(m);
    PumpInput();
  }

  int CountNotes(HWND from, WORD code) const {
    int n = 0;
    for (const TNotification& e : Notes)
      if (e.From == from && e.Code == code) ++n;
    return n;
  }

  HWND Host = nullptr;
  HWND DialogForPump = nullptr;
  std::vector<TNotification> Notes;
};

}  // namespace wintest
