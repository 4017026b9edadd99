// The main window's seven radio buttons as they are painted on their
// gradient panels: each glyph at x = 1 and (17 - 13) div 2, ringed and
// dotted as the ultra-flat painter draws it, with the panel's own pixels in
// the glyph's corners and around the caption.
#include <array>

#include "WindowsFixture.h"
#include "editors/cxRadioGroup.h"
#include "editors/foundation/cxGraphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Painting.h"

namespace apptest {
namespace {

class MainWindowRadioTest : public WindowsTest {
 protected:
  void Shoot() {
    Settle();
    win::RedrawWindow(Main->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    FScreen = Display->ReadScreen();
  }
  // 0xRRGGBB of a control's point.
  uint32_t Pixel(gui::TControl* c, int x, int y) const {
    const win::POINT p = At(c, x, y);
    return FScreen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)] & 0xFFFFFF;
  }
  std::array<editors::TcxRadioButton*, 7> Buttons() const {
    return {Main->rb0, Main->rb1, Main->rb2, Main->rbPanoJs, Main->rbOpenZoom, Main->rbDeepZoom, Main->rbNone};
  }
  std::vector<uint32_t> FScreen;
};

TEST_F(MainWindowRadioTest, TheSevenButtonsShowTheirGlyphsOverTheirPanels) {
  Display->InjectMouseMove(5, 5);  // nowhere near them
  Shoot();
  for (editors::TcxRadioButton* b : Buttons()) {
    SCOPED_TRACE(b->Name());
    EXPECT_TRUE(b->Transparent());
    EXPECT_EQ(b->GlyphRect(), (gui::TRect{1, 2, 14, 15}));
    // What the panel paints under the button, painted into a bitmap.
    auto under = rtl::CreateOwned<gui::TBitmap>();
    under->SetPixelFormat(gui::pf32bit);
    under->SetSize(b->Width(), b->Height());
    auto canvas = rtl::CreateOwned<editors::TcxCanvas>(under->Canvas());
    editors::PaintParentInto(b, canvas.get(), {0, 0, b->Width(), b->Height()}, true);
    const auto panel = [&](int x, int y) { return under->PixelRGB(x, y) & 0xFFFFFF; };
    const gui::TRect g = b->GlyphRect();
    for (const auto& [x, y] : {std::pair{g.left, g.top}, {g.right - 1, g.top}, {g.left, g.bottom - 1},
                               {g.right - 1, g.bottom - 1}, {0, 0}, {0, 16}, {b->Width() - 1, 0},
                               {b->Width() - 1, 16}})
      EXPECT_EQ(Pixel(b, x, y), panel(x, y)) << x << "," << y;
    // The ring and the body, and the dot of the checked ones.
    EXPECT_EQ(Pixel(b, g.left, g.top + 6), 0x808080u);  // clBtnShadow
    EXPECT_EQ(Pixel(b, g.left + 3, g.top + 6), 0xFFFFFFu);  // clWindow
    EXPECT_EQ(Pixel(b, g.left + 6, g.top + 6), b->Checked() ? 0x000000u : 0xFFFFFFu);
    // The caption's ink starts five pixels after the glyph.
    int first = -1;
    for (int x = 0; x < b->Width() && first < 0; ++x)
      for (int y = 0; y < b->Height(); ++y)
        if (x >= g.right && Pixel(b, x, y) != panel(x, y)) {
          first = x;
          break;
        }
    EXPECT_GE(first, g.right + 5);
  }
  EXPECT_TRUE(Main->rb1->Checked());
  EXPECT_TRUE(Main->rbPanoJs->Checked());
}

}  // namespace
}  // namespace apptest
