// Shared pieces of the extended controls' tests that read forms from their
// text and click controls.
#pragma once

#include "tests/controls/ExtControlsTestSupport.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/win/user/Input.h"

namespace ectest {

// The framework's headless fixture with the control library's units, and
// what the extended controls' tests add to it: clicks, form pixels and
// forms read from their text.
class ControlTest : public exttest::ExtControlsTest {
 protected:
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

};

}  // namespace ectest
