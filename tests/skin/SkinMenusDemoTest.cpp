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
  ASSERT_TRUE(ShowsColour(Form.Right - 20, file.MidY(), MenuLine));
  Xdotool("mousemove " + std::to_string(file.MidX()) + " " + std::to_string(file.MidY()));
  Click(file);
  // The drop-down opens under the item: MAINMENU's outer ring on top.
  const int left = file.Left, top = file.Bottom;
  ASSERT_TRUE(ShowsColour(left + 20, top, MenuEdge));
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    // Its corner is cut: what lies under the popup shows there.
    c.NotColour(left, top, MenuEdge, "the drop-down's cut corner");
    c.Colour(left + 2, top, MenuEdge, "the drop-down's edge beside the corner");
    // The icon line under the glyphs, the face right of it.
    c.Colour(left + 3 + 4, top + 30, IconLine, "the icon line");
    const testsupport::TBox body{left + 3, top + 3, left + 200, top + 240};
    c.More(body, MenuFace, 400, "the menu's face");
    // A divider's line and the caption item's TOOLBAR face.
    c.More(body, DividerLine, 30, "a divider");
    c.More(body, Toolbar, 100, "the caption item");
  });

  // The first item lit under the mouse, then chosen.
  const int firstItem = top + 3 + 8;
  Xdotool("mousemove " + std::to_string(left + 80) + " " + std::to_string(firstItem));
  ASSERT_TRUE(ShowsColour(left + 80, firstItem, ItemHot));
  Click(left + 80, firstItem);
  Expect("CHOSE &New");
  // The popup is gone: the form's face shows under the bar again.
  ExpectScreen([&](testsupport::TScreenChecks& c) { c.NotColour(left + 20, top, MenuEdge, "the drop-down's edge"); });
}

}  // namespace
