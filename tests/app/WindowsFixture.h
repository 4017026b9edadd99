// The program's three windows on the headless display (the test program's
// environment starts the program's units): a fresh application per test
// with the windows made as the main block makes them, message boxes and
// the shell opener's arguments recorded, and input injected as a user gives it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/About.h"
#include "app/AppUnits.h"
#include "app/Main.h"
#include "app/RawInfo.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/user/Hooks.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/dialogs/Shell.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

namespace apptest {

inline std::vector<std::string> gMessages;
inline std::vector<std::string> gMessageTitles;
inline std::vector<std::string> gOpened;
inline std::function<void(const std::string&)> gStatusWatch;

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Display = &win::display::Headless();
    Display->SetAutoAdvance(true);
    Display->SetShowHook(nullptr);
    win::display::TInputEvent e;
    while (Display->NextEvent(e)) {
    }
    gui::InitializeForms();
    gMessages.clear();
    gMessageTitles.clear();
    gOpened.clear();
    gui::MessageBoxProc = [](const std::string& Text, const std::string& Title, win::UINT) -> rtl::Integer {
      gMessages.push_back(Text);
      gMessageTitles.push_back(Title);
      return 1;
    };
    // The shell's opener: its argument vector is recorded, nothing starts.
    win::SetShellLaunchHook([](const std::vector<std::string>& Argv, const std::string&) {
      gOpened.insert(gOpened.end(), Argv.begin() + 1, Argv.end());
      EXPECT_EQ(Argv.front(), "xdg-open");
      return true;
    });
    gui::Application->Initialize();
    gui::Application->CreateForm(app::Form1);
    gui::Application->CreateForm(app::Form2);
    gui::Application->CreateForm(app::FrmRawInfo);
    Main = app::Form1;
    Main->Show();
    Settle();
  }

  void TearDown() override {
    if (FStatusHook) win::UnhookWindowsHookEx(FStatusHook);
    gStatusWatch = nullptr;
    Display->SetShowHook(nullptr);
    win::SetShellLaunchHook(nullptr);
    gui::FinalizeForms();
    app::Form1 = nullptr;
    app::Form2 = nullptr;
    app::FrmRawInfo = nullptr;
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
    }
  }

  void Settle() {
    Display->AdvanceClock(30);
    gui::Application->ProcessMessages();
  }

  static win::POINT At(gui::TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }

  // A single click, far enough in time from the last one.
  void Click(gui::TControl* c, int x = 5, int y = 5) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT p = At(c, x, y);
    Display->InjectClick(p.x, p.y);
    Settle();
  }

  void DoubleClick(gui::TControl* c, int x = 5, int y = 5) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT p = At(c, x, y);
    Display->InjectClick(p.x, p.y);
    Display->InjectClick(p.x, p.y);
    Settle();
  }

  // Watch sees each text the status bar is given, as it is given (before
  // the bar shows it): a run's progress, step by step.
  void WatchStatus(std::function<void(const std::string&)> Watch) {
    gStatusWatch = std::move(Watch);
    static win::HWND bar;
    bar = Main->Stat1->Handle();
    if (FStatusHook) return;
    FStatusHook = win::SetWindowsHookExA(
        win::WH_CALLWNDPROC,
        [](int code, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
          const auto* m = reinterpret_cast<const win::CWPSTRUCT*>(l);
          if (m->hwnd == bar && m->message == win::SB_SETTEXTA && gStatusWatch)
            gStatusWatch(reinterpret_cast<const char*>(m->lParam));
          return win::CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, win::GetCurrentThreadId());
  }

  win::display::THeadlessDisplay* Display = nullptr;
  app::TForm1* Main = nullptr;

 private:
  win::HHOOK FStatusHook = nullptr;
};

}  // namespace apptest
