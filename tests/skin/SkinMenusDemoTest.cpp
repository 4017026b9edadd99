// The skin demo's menus form on a real X server (Xvfb), driven with
// xdotool: its menu bar's drop-down opens as a skinned popup (MAINMENU's
// frame with its corners cut, the icon line, a divider, a caption item),
// follows the mouse in MENUITEM's hot face and runs the item clicked.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/skin/SkinTestSupport.h"
#include "tests/support/DemoUnderXvfb.h"

namespace {

// The default skin's colours (make_images.py and Options.dat).
constexpr uint32_t MenuLine = 0xE8ECF2, MenuEdge = 0x707C8C, MenuFace = 0xFAFAFC, IconLine = 0xE8ECF2,
                   ItemHot = 0xC8DCF5, DividerLine = 0x808080, Toolbar = 0xE8E8E8;

class SkinMenusDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void ReadLines() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word;
      in >> word;
      if (word == "MENUS") {
        int w = 0, h = 0;
        in >> Form.Left >> Form.Top >> w >> h;
        Form.Right = Form.Left + w;
        Form.Bottom = Form.Top + h;
      } else if (word == "MENUBAR") {
        std::string name;
        testsupport::TBox b;
        in >> name >> b.Left >> b.Top >> b.Right >> b.Bottom;
        Bar[name] = b;
      }
    }
  }
  // A screenshot once the point shows the colour, within five seconds.
  testsupport::TShot WaitFor(int X, int Y, uint32_t Colour) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    testsupport::TShot shot = Screenshot();
    while (shot.At(X, Y) != Colour && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shot = Screenshot();
    }
    return shot;
  }
  testsupport::TBox Form;
  std::map<std::string, testsupport::TBox> Bar;
};

TEST_F(SkinMenusDemo, TheDropDownShowsSkinnedAndRunsTheItemClicked) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1280x1200", {skintest::SkinsFolder()}));
  ReadLines();
  ASSERT_EQ(Bar.count("&File"), 1u);
  // The screen leaves room for the drop-down under the bar.
  const testsupport::TBox file = Bar["&File"];
  // The form's menu line shows right of its items before the bar is used.
  const testsupport::TShot before = WaitFor(Form.Right - 20, file.MidY(), MenuLine);
  ASSERT_EQ(testsupport::Hex(before.At(Form.Right - 20, file.MidY())), testsupport::Hex(MenuLine));
  Xdotool("mousemove " + std::to_string(file.MidX()) + " " + std::to_string(file.MidY()));
  Click(file);
  // The drop-down opens under the item: MAINMENU's outer ring on top.
  const int left = file.Left, top = file.Bottom;
  const testsupport::TShot open = WaitFor(left + 20, top, MenuEdge);
  ASSERT_EQ(testsupport::Hex(open.At(left + 20, top)), testsupport::Hex(MenuEdge));
  // Its corner is cut: what lies under the popup shows there.
  EXPECT_NE(testsupport::Hex(open.At(left, top)), testsupport::Hex(MenuEdge));
  EXPECT_EQ(testsupport::Hex(open.At(left + 2, top)), testsupport::Hex(MenuEdge));
  // The icon line under the glyphs, the face right of it.
  EXPECT_EQ(testsupport::Hex(open.At(left + 3 + 4, top + 30)), testsupport::Hex(IconLine));
  const testsupport::TBox body{left + 3, top + 3, left + 200, top + 240};
  EXPECT_GT(open.Count(body, MenuFace), 400);
  // A divider's line and the caption item's TOOLBAR face.
  EXPECT_GT(open.Count(body, DividerLine), 30);
  EXPECT_GT(open.Count(body, Toolbar), 100);

  // The first item lit under the mouse, then chosen.
  const int firstItem = top + 3 + 8;
  Xdotool("mousemove " + std::to_string(left + 80) + " " + std::to_string(firstItem));
  const testsupport::TShot hot = WaitFor(left + 80, firstItem, ItemHot);
  ASSERT_EQ(testsupport::Hex(hot.At(left + 80, firstItem)), testsupport::Hex(ItemHot));
  Click(left + 80, firstItem);
  Expect("CHOSE &New");
  // The popup is gone: the form's face shows under the bar again.
  const testsupport::TShot after = Screenshot();
  EXPECT_NE(testsupport::Hex(after.At(left + 20, top)), testsupport::Hex(MenuEdge));
}

}  // namespace
