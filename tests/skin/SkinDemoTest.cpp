// Skinned forms on a real X server (Xvfb): a screenshot taken with
// ImageMagick's import shows each form's frame, caption, menu line and
// grip drawn from the default skin, not the classic look.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/skin/SkinTestSupport.h"
#include "tests/support/DemoUnderXvfb.h"

namespace {

class SkinDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void ReadForms() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word, name;
      testsupport::TBox b;
      int w = 0, h = 0;
      if (in >> word >> name >> b.Left >> b.Top >> w >> h && word == "FORM") {
        b.Right = b.Left + w;
        b.Bottom = b.Top + h;
        Forms[name] = b;
      }
    }
  }
  std::map<std::string, testsupport::TBox> Forms;
};

// The default skin's colours (make_images.py and Options.dat).
constexpr uint32_t FrameOuter = 0x586476, MenuLine = 0xE8ECF2, GripDot = 0x788292;

uint8_t Red(uint32_t c) { return uint8_t(c >> 16); }
uint8_t Blue(uint32_t c) { return uint8_t(c); }

TEST_F(SkinDemo, ScreenshotShowsTheFormsInTheDefaultSkin) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1024x768", {skintest::SkinsFolder()}));
  ReadForms();
  ASSERT_EQ(Forms.size(), 6u);
  const testsupport::TBox& main = Forms["sizeable-menu-grip"];
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    const testsupport::TShot& shot = c.Shot;
    for (const std::string name : {"sizeable-menu-grip", "single", "dialog", "toolwindow-menu", "sizetoolwin-scrolling"}) {
      const testsupport::TBox& f = Forms[name];
      // The skin's frame on every side.
      c.Colour(f.Left, f.MidY(), FrameOuter, name + ": left frame");
      c.Colour(f.Right - 1, f.MidY(), FrameOuter, name + ": right frame");
      c.Colour(f.MidX(), f.Bottom - 1, FrameOuter, name + ": bottom frame");
      // The caption in the title's blue gradient, not the classic colours.
      const uint32_t caption = shot.At(f.Left + 200, f.Top + 8);
      c.True(Blue(caption) > Red(caption) + 15, name + ": caption " + testsupport::Hex(caption) + " is not blue");
    }
    // The menu line under the caption of the sizeable form, right of its
    // items.
    c.Colour(main.Right - 20, main.Top + 4 + 19 + 9, MenuLine, "menu line");
    // Its client area in the form's face (a canvas kept from before the
    // form showed once left it unpainted), and its grip's dots in the
    // bottom-right corner.
    c.NotColour(main.MidX(), main.Bottom - 30, 0x000000, "client area");
    c.More({main.Right - 20, main.Bottom - 20, main.Right - 4, main.Bottom - 4}, GripDot, 4, "grip");
    // The borderless form has neither frame nor caption.
    const testsupport::TBox& none = Forms["none"];
    c.NotColour(none.Left, none.MidY(), FrameOuter, "borderless form's left");
    // The frame's rounded corners are cut from the windows: the desktop
    // shows through.
    c.True(shot.At(main.Left, main.Top) != shot.At(main.Left + 2, main.Top), "top-left corner not cut");
    c.NotColour(main.Left, main.Bottom - 1, FrameOuter, "bottom-left corner");
    c.Colour(main.Left + 2, main.Bottom - 1, FrameOuter, "bottom frame beside the corner");
    // The title buttons' plates: close red, the others blue.
    const uint32_t close = shot.At(main.Right - 2 - 4 - 21, main.Top + 5);
    c.True(Red(close) > Blue(close) + 60, "close button " + testsupport::Hex(close) + " is not red");
  });
}

TEST_F(SkinDemo, TitleButtonsClickedWithTheMouse) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1024x768", {skintest::SkinsFolder()}));
  ReadForms();
  ASSERT_EQ(Forms.size(), 6u);
  // The single form's close button: right of the frame (4) and BIRIGHT
  // (2), 23 wide, 17 high from 3 pixels down.
  const testsupport::TBox& single = Forms["single"];
  Click(single.Right - 4 - 2 - 11, single.Top + 3 + 8);
  Expect("CLOSE single");
  // The sizeable form's own button, left of its three system buttons and
  // 8 more: 21 wide.
  const testsupport::TBox& main = Forms["sizeable-menu-grip"];
  const int userRight = main.Right - 4 - 2 - 3 * 23 - 2 - 1 - 8;
  Click(userRight - 10, main.Top + 3 + 8);
  Expect("TITLEBUTTON");
}

}  // namespace

namespace {

// The form with extended borders (BordersDemo.cpp): its layered border
// window draws the frame, the caption and the shadow around it. The X11
// display shows layered windows opaque (Xvfb runs no compositor): the
// shadow, black with its alpha, shows as a dark band there.
class BordersDemo : public SkinDemo {
 protected:
  void ReadBorders() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word;
      testsupport::TBox b;
      int w = 0, h = 0;
      if (!(in >> word >> b.Left >> b.Top >> w >> h)) continue;
      b.Right = b.Left + w;
      b.Bottom = b.Top + h;
      if (word == "BORDERED") Form = b;
      if (word == "BORDER") Border = b;
    }
  }
  testsupport::TBox Form, Border;
};

TEST_F(BordersDemo, TheBorderWindowFramesTheFormAndItsEdgeAndButtonsWork) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1024x768", {skintest::SkinsFolder()}));
  ReadBorders();
  ASSERT_GT(Border.Right, Border.Left);
  // Ten pixels of shadow around the skin's frame, whose outer ring lies
  // where the form's own frame would.
  EXPECT_EQ(Border.Right - Border.Left, Form.Right - Form.Left + 20);
  const int frameLeft = Border.Left + 10;
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(frameLeft, Border.MidY(), FrameOuter, "frame's outer ring");
    // The caption in the title's blue, drawn by the border window.
    const uint32_t caption = c.Shot.At(Border.Left + 200, Border.Top + 10 + 12);
    c.True(Blue(caption) > Red(caption) + 15, "caption " + testsupport::Hex(caption) + " is not blue");
    // The shadow: dark on this display.
    const uint32_t shadow = c.Shot.At(Border.Left + 5, Border.MidY());
    c.True(Red(shadow) < 0x40, "shadow " + testsupport::Hex(shadow) + " is not dark");
  });

  // The left edge dragged 40 pixels out sizes the form.
  const int edgeX = Border.Left + 11, edgeY = Border.MidY();
  Xdotool("mousemove " + std::to_string(edgeX) + " " + std::to_string(edgeY) + " mousedown 1");
  Xdotool("mousemove " + std::to_string(edgeX - 20) + " " + std::to_string(edgeY));
  Xdotool("mousemove " + std::to_string(edgeX - 40) + " " + std::to_string(edgeY) + " mouseup 1");
  Expect("SIZE " + std::to_string(Form.Right - Form.Left + 40) + " " + std::to_string(Form.Bottom - Form.Top));

  // The close button: right of the shadow, the frame (4) and BIRIGHT (2),
  // 23 x 17 from (24 - 17) / 2 below the shadow. Pointed at until it shows
  // hot, then clicked.
  const int closeX = Border.Right - 10 - 4 - 2 - 6, closeY = Border.Top + 10 + 3 + 8;
  const uint32_t before = Screenshot().At(closeX, closeY);
  Xdotool("mousemove " + std::to_string(closeX) + " " + std::to_string(closeY));
  const testsupport::TShot hot =
      ScreenshotWhen([&](const testsupport::TShot& shot) { return shot.At(closeX, closeY) != before; });
  EXPECT_NE(testsupport::Hex(hot.At(closeX, closeY)), testsupport::Hex(before));
  Click(closeX, closeY);
  Expect("CLOSE bordered");
}

}  // namespace
