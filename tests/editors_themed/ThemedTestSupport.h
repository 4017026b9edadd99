// What the themed editors' tests share: the foundation fixture with the
// recording theme library active and told of the change, the button parts
// it drew, and the screen read back as colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"

namespace themetest {

class ThemedTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Fake().Refused.clear();
    Fake().SeeThrough.clear();
    Fake().Active = true;
    win::SendMessageA(win::HWND_BROADCAST, win::WM_THEMECHANGED, 0, 0);
  }
  void TearDown() override {
    Fake().SeeThrough.clear();
    FoundationTest::TearDown();
  }
  // The "Button" class's parts Part drawn since the last clear, in order.
  static std::vector<TThemeCall> ButtonParts(int Part) {
    std::vector<TThemeCall> parts;
    for (const TThemeCall& c : Fake().Of("DrawThemeBackground"))
      if (c.Class == u"Button" && c.Part == Part) parts.push_back(c);
    return parts;
  }
  // Everything pending painted, then the screen as shown.
  void Shoot(gui::TForm* F) {
    Settle();
    win::RedrawWindow(F->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    FScreen = Display->ReadScreen();
  }
  // The colour shown at (X, Y) of C in the last shot.
  win::COLORREF Pixel(gui::TControl* C, int X, int Y) const {
    const win::POINT p = At(C, X, Y);
    const uint32_t v = FScreen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)];
    return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
  }
  std::vector<uint32_t> FScreen;
};

}  // namespace themetest
