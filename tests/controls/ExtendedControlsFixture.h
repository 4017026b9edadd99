// Shared pieces of the extended controls' tests: the runtime's, the
// framework's and the control library's units started once, and a fixture
// with a fresh Screen and Application on the headless display.
#pragma once

#include <gtest/gtest.h>

#include "controls/ControlsUnits.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace ectest {

// The runners are never finalized: at exit the registries they would
// clean are already gone.
inline void StartUnits() {
  static bool started = false;
  if (started) return;
  started = true;
  (new rtl::TUnitRunner(rtl::RtlUnits()))->Initialize();
  (new rtl::TUnitRunner(gui::FrameworkUnits()))->Initialize();
  (new rtl::TUnitRunner(controls::ControlsUnitList()))->Initialize();
}

// Runs the posted and sent messages waiting on the thread.
inline void Drain() {
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
    win::TranslateMessage(&msg);
    win::DispatchMessageA(&msg);
  }
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUnits();
    Display = &win::display::Headless();
    Display->SetAutoAdvance(true);
    win::display::TInputEvent e;
    while (Display->NextEvent(e)) {
    }
    Display->InjectMouseMove(1270, 1010);
    Drain();
    for (uint8_t vk : {win::VK_SHIFT, win::VK_CONTROL, win::VK_MENU})
      if (win::GetAsyncKeyState(vk) & 0x8000) Display->InjectKeyUp(vk);
    if (win::GetAsyncKeyState(win::VK_LBUTTON) & 0x8000) Display->InjectMouseUp(1270, 1010);
    Drain();
    gui::InitializeForms();
  }
  void TearDown() override {
    Drain();
    gui::FinalizeForms();
  }

  win::display::THeadlessDisplay* Display = nullptr;
};

}  // namespace ectest
