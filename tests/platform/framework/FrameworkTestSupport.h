// Shared pieces of the framework's tests: the runtime's and framework's
// units started once, a fresh Screen and Application for every test on the
// headless display, the message boxes the application showed, a custom
// control that records what reaches it, and the form descriptions the
// build embedded with a component written back to compare with them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Streaming.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace platform_tests {
void RegisterFrameworkResources();
}

namespace fwtest {

// The form descriptions of tests/platform/framework/resources, registered
// by whichever test reads one first.
inline void UseFrameworkResources() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  platform_tests::RegisterFrameworkResources();
}

// A resource's bytes as the build embedded them; empty when there is none.
inline std::string EmbeddedResource(const char* name) {
  win::HRSRC res = win::FindResourceA(nullptr, name, win::RT_RCDATA);
  if (!res) return {};
  return std::string(static_cast<const char*>(win::LockResource(win::LoadResource(nullptr, res))),
                     win::SizeofResource(nullptr, res));
}

// A component written as a form description's bytes.
inline std::string WrittenComponent(rtl::TComponent* c) {
  auto* s = rtl::Create<rtl::TMemoryStream>();
  s->WriteComponent(c);
  std::string bytes(static_cast<const char*>(s->Memory()), size_t(s->Size()));
  s->Free();
  return bytes;
}

inline void StartUnits() {
  static rtl::TUnitRunner rtlUnits(rtl::RtlUnits());
  static rtl::TUnitRunner framework(gui::FrameworkUnits());
  static bool started = false;
  if (started) return;
  started = true;
  rtlUnits.Initialize();
  framework.Initialize();
}

struct TBoxCall {
  std::string Text, Caption;
  win::UINT Flags;
};
inline std::vector<TBoxCall> gBoxes;
inline rtl::Integer RecordBox(const std::string& Text, const std::string& Caption, win::UINT Flags) {
  gBoxes.push_back({Text, Caption, Flags});
  return 1;
}

// Every message number that reached a control through WindowProc, in order.
struct TMessageLog {
  std::vector<std::pair<std::string, win::UINT>> Entries;
  std::vector<win::UINT> Of(const std::string& name) const {
    std::vector<win::UINT> out;
    for (auto& e : Entries)
      if (e.first == name) out.push_back(e.second);
    return out;
  }
  // Only the framework's notifications (CM_ and CN_), without the
  // invalidation requests controls send themselves.
  std::vector<std::pair<std::string, win::UINT>> Notifications() const {
    std::vector<std::pair<std::string, win::UINT>> out;
    for (auto& e : Entries)
      if (e.second >= win::CM_BASE && e.second < win::CN_BASE + 0x400 && e.second != win::CM_INVALIDATE)
        out.push_back(e);
    return out;
  }
};

// A windowed custom control that paints itself in its colour, takes the
// focus on clicks, records its messages and key events, and stops at Tab.
class TTestControl : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TTestControl, gui::TCustomControl)
 public:
  explicit TTestControl(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  TMessageLog* Log = nullptr;
  std::string Keys;  // "D<vk> P<char> U<vk>" as they come
  // Sees every message first (after the log).
  std::function<void(TTestControl*, win::TMessage&)> Spy;

  void WndProc(win::TMessage& Message) override {
    if (Log) Log->Entries.push_back({Name(), Message.Msg});
    if (Spy) Spy(this, Message);
    if (Message.Msg == win::WM_LBUTTONDOWN && CanFocus()) SetFocus();
    inherited::WndProc(Message);
  }
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override {
    Keys += "D" + std::to_string(Key) + " ";
    inherited::KeyDown(Key, Shift);
  }
  void KeyPress(char& Key) override {
    Keys += std::string("P") + Key + " ";
    inherited::KeyPress(Key);
  }

 protected:
  void Construct() override {
    inherited::Construct();
    SetTabStop(true);
    SetBounds(0, 0, 40, 20);
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
  }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUnits();
    rtl::RegisterClass(&TTestControl::StaticClass());
    Display = &win::display::Headless();
    Display->SetAutoAdvance(true);
    Display->SetShowHook(nullptr);
    win::display::TInputEvent e;
    while (Display->NextEvent(e)) {
    }
    Display->InjectMouseMove(1270, 1010);
    Drain();
    for (uint8_t vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU})
      if (win::GetAsyncKeyState(vk) & 0x8000) Display->InjectKeyUp(vk);
    if (win::GetAsyncKeyState(win::VK_LBUTTON) & 0x8000) Display->InjectMouseUp(1270, 1010);
    Drain();
    // A release that no window received still reads as held to this thread.
    const win::BYTE released[256] = {};
    win::SetKeyboardState(released);
    Display->AdvanceClock(30);
    gui::InitializeForms();
    gBoxes.clear();
    gui::MessageBoxProc = &RecordBox;
  }

  void TearDown() override {
    gui::FinalizeForms();
    Display->SetShowHook(nullptr);
    std::vector<win::HWND> tops;
    win::EnumThreadWindows(win::GetCurrentThreadId(), [](win::HWND h, win::LPARAM p) {
      reinterpret_cast<std::vector<win::HWND>*>(p)->push_back(h);
      return win::TRUE;
    }, win::LPARAM(&tops));
    // Windows the framework keeps for itself (utility windows of timers)
    // belong to objects that outlive the test; others must be gone.
    for (win::HWND h : tops) {
      char cls[64] = {};
      win::GetClassNameA(h, cls, sizeof cls);
      if (std::string(cls) != "TPUtilWindow") ADD_FAILURE() << "window left behind: " << cls;
    }
    Drain();
  }

  // Dispatches everything pending (without the framework), dropping WM_QUIT.
  static void Drain() {
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      if (m.message == win::WM_QUIT) continue;
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
  }

  // The framework's pump, after letting the paint throttle's interval pass.
  void Settle() {
    Display->AdvanceClock(30);
    gui::Application->ProcessMessages();
  }

  // A form without a description, owned by the application.
  template <class T = gui::TForm>
  T* NewForm(const std::string& name, gui::TRect bounds = {100, 100, 500, 400}) {
    T* f;
    if constexpr (std::is_constructible_v<T, rtl::TComponent*, gui::TCreateNew>)
      f = rtl::Create<T>(gui::Application, gui::CreateNew);
    else
      f = rtl::Create<T>(gui::Application);
    f->SetName(name);
    f->SetBoundsRect(bounds);
    return f;
  }

  TTestControl* NewControl(gui::TWinControl* parent, const std::string& name, gui::TRect bounds) {
    auto* c = rtl::Create<TTestControl>(parent->Owner() ? parent->Owner() : parent);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    return c;
  }

  // A point of a control in screen coordinates.
  static win::POINT At(gui::TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }

  // A single click: far enough in time from the last one not to make a
  // double click.
  void Click(gui::TControl* c, int x = 5, int y = 5) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT p = At(c, x, y);
    Display->InjectClick(p.x, p.y);
    Settle();
  }

  win::display::THeadlessDisplay* Display = nullptr;
};

}  // namespace fwtest
