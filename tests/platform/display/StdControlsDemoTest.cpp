// The standard controls' demo form on a real X server (Xvfb): each control
// where the demo says it is in a screenshot taken with ImageMagick's import,
// and xdotool's clicks and typing reaching each control.
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/DemoUnderXvfb.h"

namespace {

using testsupport::Hex;
using testsupport::TBox;
using testsupport::TShot;

// The classic colours the controls draw with.
constexpr uint32_t kWhite = 0xFFFFFF, kFace = 0xD4D0C8, kShadow = 0x808080, kDarkShadow = 0x404040,
                   kText = 0x000000, kHighlight = 0x0A246A;

class StdControlsDemoTest : public testsupport::TDemoUnderXvfb {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_STDCONTROLS_DEMO));
    for (const std::string& line : Demo.Lines()) Note(line);
    for (const char* name : {"form", "label", "edit", "button", "check", "group", "jpeg", "png", "list", "combo",
                             "droplist", "scroll", "status"})
      ASSERT_TRUE(Rects.count(name)) << name;
    ASSERT_TRUE(Items.count("list"));
  }

  // RECT and ITEMS lines, kept by name.
  void Note(const std::string& line) {
    std::istringstream in(line);
    std::string word, name;
    TBox b;
    if (!(in >> word >> name >> b.Left >> b.Top >> b.Right >> b.Bottom)) return;
    if (word == "RECT") Rects[name] = b;
    if (word == "ITEMS") Items[name] = b;  // Bottom holds the items' height
  }
  // The centre of item `index` of a list whose ITEMS line came.
  void ClickItem(const std::string& list, int index) {
    const TBox& i = Items.at(list);
    Click(i.Left + 10, i.Top + i.Bottom * index + i.Bottom / 2);
  }
  std::map<std::string, TBox> Rects, Items;
};

// Each control drawn where it is: a named point and the colour it must
// show, and areas that must hold some text.
TEST_F(StdControlsDemoTest, ScreenshotShowsEachControl) {
  const auto& r = Rects;
  const TBox &edit = r.at("edit"), &button = r.at("button"), &check = r.at("check"), &group = r.at("group"),
             &jpeg = r.at("jpeg"), &png = r.at("png"), &list = r.at("list"), &combo = r.at("combo"),
             &dropList = r.at("droplist"), &scroll = r.at("scroll");
  struct TPoint {
    const char* What;
    int X, Y;
    uint32_t Colour;
  };
  const TPoint points[] = {
      {"edit's sunken edge", edit.Left, edit.Top, kShadow},
      {"edit's field", edit.Right - 6, edit.MidY(), kWhite},
      {"button's dark corner", button.Right - 1, button.Bottom - 1, kDarkShadow},
      {"button's face", button.Left + 4, button.MidY(), kFace},
      {"check box's box", check.Left + 6, check.MidY(), kWhite},
      {"group box's etched frame", group.Left, group.MidY(), kShadow},
      {"checked radio button's dot", jpeg.Left + 6, jpeg.MidY(), kText},
      {"unchecked radio button", png.Left + 6, png.MidY(), kWhite},
      {"list box's field", list.Left + 60, list.Bottom - 4, kWhite},
      {"list box's scroll bar", list.Right - 10, list.MidY(), kFace},
      {"combo box's field", combo.Left + 10, combo.MidY(), kWhite},
      {"combo box's arrow", combo.Right - 11, combo.MidY(), kText},
      // Right of the button: the field's sunken edge, not a strip nobody paints.
      {"combo box's right edge", combo.Right - 1, combo.MidY(), kWhite},
      {"drop-down list's arrow", dropList.Right - 11, dropList.MidY(), kText},
      {"drop-down list's right edge", dropList.Right - 1, dropList.MidY(), kWhite},
      {"scroll bar's left arrow", scroll.Left + 8, scroll.MidY(), kText},
      {"scroll bar's right arrow", scroll.Right - 9, scroll.MidY(), kText},
  };
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    for (const TPoint& p : points) c.Colour(p.X, p.Y, p.Colour, p.What);
    // Captions and items in the window text colour.
    const std::pair<const char*, TBox> texts[] = {
        {"label", r.at("label")},
        {"button caption", {button.Left + 20, button.Top + 5, button.Right - 20, button.Bottom - 5}},
        {"check box caption", {check.Left + 18, check.Top, check.Right, check.Bottom}},
        {"group box caption", {group.Left + 5, group.Top, group.Left + 60, group.Top + 14}},
        {"list items", {list.Left + 2, list.Top + 2, list.Right - 20, list.Bottom - 2}},
        {"drop-down list's choice", {dropList.Left + 3, dropList.Top + 3, dropList.Right - 20, dropList.Bottom - 3}},
        {"status text", r.at("status")},
    };
    for (const auto& [what, box] : texts) c.More(box, kText, 15, what);
    // The edit and the combo box's field are still empty.
    c.Fewer({combo.Left + 3, combo.Top + 3, combo.Right - 21, combo.Bottom - 3}, kText, 1, "combo box's field");
  });
}

TEST_F(StdControlsDemoTest, ClicksAndTypingReachTheControls) {
  const auto& r = Rects;
  const TBox &edit = r.at("edit"), &check = r.at("check"), &png = r.at("png"), &combo = r.at("combo"),
             &dropList = r.at("droplist"), &scroll = r.at("scroll");
  Click(edit.MidX(), edit.MidY());
  Xdotool("type --delay 5 'tiles 42'");
  Expect("EDIT tiles 42");
  Click(r.at("button").MidX(), r.at("button").MidY());
  Expect("BUTTON 1");
  Click(check.Left + 6, check.MidY());
  Expect("CHECK 1");
  Click(png.Left + 30, png.MidY());
  Expect("RADIO PNG");
  ClickItem("list", 2);
  Expect("LIST 2 Gamma");
  Xdotool("key Down");
  Expect("LIST 3 Delta");

  // The drop-down combo box completes what is typed from its items, and
  // its list drops down over the form and is chosen from.
  Click(combo.Left + 20, combo.MidY());
  Xdotool("type --delay 5 'Bl'");
  Expect("COMBO Blue");
  Click(combo.Right - 10, combo.MidY());
  std::string items = Demo.WaitFor("ITEMS combo");
  ASSERT_FALSE(items.empty()) << "the combo box's list did not drop down";
  Note(items);
  const TBox& dropped = Items.at("combo");
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    // "Red" on white, "Blue" (the one typed) highlighted.
    c.Colour(dropped.Right - 5, dropped.Top + 1, kWhite, "the dropped list");
    c.Colour(dropped.Right - 5, dropped.Top + 2 * dropped.Bottom + 1, kHighlight, "the typed item highlighted");
    c.More({dropped.Left, dropped.Top, dropped.Right, dropped.Top + dropped.Bottom}, kText, 10, "the first item's text");
  });
  ClickItem("combo", 1);
  Expect("COMBO Green");

  // The drop-down list: by mouse, then by keys.
  Click(dropList.Left + 20, dropList.MidY());
  items = Demo.WaitFor("ITEMS droplist");
  ASSERT_FALSE(items.empty()) << "the drop-down list did not drop down";
  Note(items);
  ClickItem("droplist", 3);
  Expect("DROPLIST 3 None");
  Xdotool("key Up");
  Expect("DROPLIST 2 Zoomify");

  // The scroll bar: a line, then a page.
  Click(scroll.Right - 8, scroll.MidY());
  Expect("SCROLL 1");
  Click(scroll.Right - 40, scroll.MidY());
  Expect("SCROLL 11");

  // What the clicks changed shows: the check mark, the radio dot moved, the
  // chosen list item highlighted, the typed text in the edit.
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.More({check.Left + 2, check.Top + 2, check.Left + 12, check.Bottom - 2}, kText, 5, "the check mark");
    c.Colour(png.Left + 6, png.MidY(), kText, "the radio dot moved to PNG");
    c.Colour(r.at("jpeg").Left + 6, r.at("jpeg").MidY(), kWhite, "the JPEG radio button cleared");
    const TBox& listItems = Items.at("list");
    const int delta = listItems.Top + 3 * listItems.Bottom + 1;
    c.More({listItems.Left, delta, listItems.Right, delta + listItems.Bottom - 2}, kHighlight, 100,
           "the chosen list item highlighted");
    c.More({edit.Left + 3, edit.Top + 3, edit.Right - 3, edit.Bottom - 3}, kText, 30, "the typed text");
  });
}

}  // namespace
