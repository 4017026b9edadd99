// Shared pieces of the extended controls' tests: the runtime's, the
// framework's and the control library's units started once, and a fixture
// with a fresh Screen and Application on the headless display.
#pragma once

#include <gtest/gtest.h>

#include "controls/ControlsUnits.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Streams.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"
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

  // The framework's pump, after letting the paint throttle's interval pass.
  void Settle() {
    Display->AdvanceClock(30);
    gui::Application->ProcessMessages();
  }
  static win::POINT At(gui::TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
  void Click(gui::TControl* c, int x = 5, int y = 5) {
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    const win::POINT p = At(c, x, y);
    Display->InjectClick(p.x, p.y);
    Settle();
  }
  // A pixel of a shown form's window as a colour value (0x00BBGGRR).
  gui::TColor FormPixel(gui::TCustomForm* form, gui::TControl* c, int x, int y) {
    int w = 0, h = 0;
    const auto px = Display->ReadSurface(win::display::TSurfaceId(form->Handle()), &w, &h);
    win::RECT wr;
    win::GetWindowRect(form->Handle(), &wr);
    const win::POINT p = At(c, x, y);
    const uint32_t rgb = px[size_t(p.y - wr.top) * size_t(w) + size_t(p.x - wr.left)] & 0xFFFFFF;
    return gui::TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }

  // A form read from the framework's text form of a description.
  static gui::TForm* ReadFormText(const std::string& text) {
    gui::TForm* form = rtl::Create<gui::TForm>(gui::Application);
    const std::string binary = rtl::ObjectTextToBinary(text);
    rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
    stream->Write(binary.data(), rtl::Integer(binary.size()));
    stream->SetPosition(0);
    try {
      stream->ReadComponent(form);
    } catch (...) {
      stream->Free();
      form->Free();
      throw;
    }
    stream->Free();
    return form;
  }

  win::display::THeadlessDisplay* Display = nullptr;
};

}  // namespace ectest
