// The editors' demo form on a real X server (Xvfb): its text edits show
// their texts (the centred and right-aligned ones drawn by the editor,
// the password as stars), and text typed with xdotool reaches the editor
// clicked, cut at the maximum length where one is set; mask edits take
// only what their masks allow, the extended one typing its literal; the
// popup edit's popup opens on a click on its button, shows its panel, and
// closes on a click elsewhere in the form; the combo box's list opens on
// its button, lights the row under the mouse, and a click there chooses
// it; labels beside them show their effects.
#include <algorithm>
#include <map>
#include <sstream>
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/DemoUnderXvfb.h"

namespace {

class EditorsDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void ReadBoxes() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word, name;
      testsupport::TBox b;
      if (in >> word >> name >> b.Left >> b.Top >> b.Right >> b.Bottom && word == "BOX") Boxes[name] = b;
    }
  }
  // The text's ink: black pixels inside the frame.
  int Ink(const testsupport::TShot& Shot, const std::string& Name) {
    const testsupport::TBox b = Boxes[Name];
    return Shot.Count({b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2}, 0x000000);
  }
  // The columns holding ink, as the share of the box's width left of them.
  std::pair<int, int> InkColumns(const testsupport::TShot& Shot, const std::string& Name) {
    const testsupport::TBox b = Boxes[Name];
    int first = -1, last = -1;
    for (int x = b.Left + 2; x < b.Right - 2; ++x)
      for (int y = b.Top + 2; y < b.Bottom - 2; ++y)
        if (Shot.At(x, y) == 0x000000) {
          if (first < 0) first = x - b.Left;
          last = x - b.Left;
        }
    return {first, last};
  }
  std::map<std::string, testsupport::TBox> Boxes;
};

TEST_F(EditorsDemo, TextEditsShowTheirTextsAndTakeTypedText) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_EDITORS_DEMO, "640x480"));
  ReadBoxes();
  ASSERT_EQ(Boxes.size(), 12u);
  const int width = Boxes["Centred"].Right - Boxes["Centred"].Left;
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    // The empty one holds the focus: its caret at most.
    const auto [lFirst, lLast] = InkColumns(c.Shot, "Left");
    c.True(lFirst == lLast, "the empty edit shows more than its caret");
    for (const char* name : {"Centred", "Right", "Password"})
      c.True(Ink(c.Shot, name) > 0, std::string(name) + " shows no text");
    // Centred text in the middle, right-aligned text at the right.
    const auto [cFirst, cLast] = InkColumns(c.Shot, "Centred");
    c.True(std::abs((cFirst + cLast) / 2 - width / 2) <= 4,
           "centred text from " + std::to_string(cFirst) + " to " + std::to_string(cLast) + " of " + std::to_string(width));
    const auto [rFirst, rLast] = InkColumns(c.Shot, "Right");
    c.True(rFirst > width / 2 && rLast >= width - 8,
           "right-aligned text from " + std::to_string(rFirst) + " to " + std::to_string(rLast) + " of " +
               std::to_string(width));
  });

  Click(Boxes["Left"]);
  Xdotool("type --delay 20 hello");
  Expect("TEXT Left hello");
  ExpectScreen([&](testsupport::TScreenChecks& c) { c.True(Ink(c.Shot, "Left") > 20, "the typed text does not show"); });

  // At most five characters in the short one.
  Click(Boxes["Short"]);
  Xdotool("type --delay 20 abcdefgh");
  Expect("TEXT Short abcde");
  Click(Boxes["Centred"]);
  Xdotool("key End");
  Xdotool("type --delay 20 d");
  Expect("TEXT Centred centred");
  for (const auto& l : Demo.Lines()) EXPECT_NE(l, "TEXT Short abcdef");
}

TEST_F(EditorsDemo, MaskEditsAndAPopupEdit) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_EDITORS_DEMO, "640x480"));
  ReadBoxes();
  ASSERT_EQ(Boxes.size(), 12u);
  Click(Boxes["Phone"]);
  Xdotool("key Home");
  Xdotool("type --delay 20 12a34567890");
  Expect("TEXT Phone (123)456-7890");
  Click(Boxes["Date"]);
  Xdotool("type --delay 20 1x23");
  Expect("TEXT Date 12/3");
  ExpectScreen([&](testsupport::TScreenChecks& c) { c.True(Ink(c.Shot, "Phone") > 40, "the phone number does not show"); });

  // The button sits at the right end of the popup edit.
  const testsupport::TBox b = Boxes["Popup"];
  Xdotool("mousemove " + std::to_string(b.Right - 6) + " " + std::to_string((b.Top + b.Bottom) / 2) + " click 1");
  const std::string shown = Demo.WaitFor("POPUP");
  ASSERT_FALSE(shown.empty()) << "the popup did not open";
  std::istringstream in(shown);
  std::string word;
  testsupport::TBox p;
  in >> word >> p.Left >> p.Top >> p.Right >> p.Bottom;
  EXPECT_GE(p.Top, b.Bottom - 1) << "below the editor";
  EXPECT_GE(p.Right - p.Left, 180);
  // The popup covers the mask edits below the editor; closed, their white
  // shows again.
  const testsupport::TBox inside{p.Left + 4, p.Top + 4, p.Right - 8, p.Bottom - 8};
  const testsupport::TShot open =
      ExpectScreen([&](testsupport::TScreenChecks& c) { c.More(inside, 0xD4D0C8, 100, "the panel's face"); });
  const int whiteOpen = open.Count(inside, 0xFFFFFF);
  Click(Boxes["Left"]);
  Expect("CLOSED");
  ExpectScreen([&](testsupport::TScreenChecks& c) { c.More(inside, 0xFFFFFF, whiteOpen + 1000, "the edits under the popup"); });
}

TEST_F(EditorsDemo, LabelsShowTheirEffects) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_EDITORS_DEMO, "640x480"));
  ReadBoxes();
  ASSERT_EQ(Boxes.size(), 12u);
  const testsupport::TBox cool = Boxes["Cool"], fun = Boxes["Fun"], turned = Boxes["Turned"];
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    const testsupport::TShot& shot = c.Shot;
    for (const char* name : {"Cool", "Fun", "Turned"}) c.True(Ink(shot, name) > 20, std::string(name) + " shows no text");
    // The shadow of the cool label in its colour; the fun label's copies in
    // colours between the text's and the background's.
    c.More({cool.Left + 2, cool.Top + 2, cool.Right - 2, cool.Bottom - 2}, 0xFF0000, 20, "the cool label's shadow");
    int blended = 0;
    for (int y = fun.Top + 2; y < fun.Bottom - 2; ++y)
      for (int x = fun.Left + 2; x < fun.Right - 2; ++x) blended += shot.At(x, y) != 0x000000 && shot.At(x, y) != 0xFFFFFF;
    c.True(blended > 20, "the fun label's copies: " + std::to_string(blended) + " blended pixels");
    // The turned caption runs up the label: its ink is taller than wide.
    int top = turned.Bottom, bottom = turned.Top, left = turned.Right, right = turned.Left;
    for (int y = turned.Top + 2; y < turned.Bottom - 2; ++y)
      for (int x = turned.Left + 2; x < turned.Right - 2; ++x)
        if (shot.At(x, y) == 0x000000) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    c.True(bottom - top > 2 * (right - left), "the turned caption is not turned");
  });
}

TEST_F(EditorsDemo, AComboBoxOpensAndAnItemIsChosen) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_EDITORS_DEMO, "640x480"));
  ReadBoxes();
  ASSERT_EQ(Boxes.size(), 12u);
  const testsupport::TBox b = Boxes["Combo"];
  Xdotool("mousemove " + std::to_string(b.Right - 6) + " " + std::to_string(b.MidY()) + " click 1");
  const std::string shown = Demo.WaitFor("LIST");
  ASSERT_FALSE(shown.empty()) << "the list did not open";
  std::istringstream in(shown);
  std::string word;
  testsupport::TBox p;
  int rowTop = 0, rowHeight = 0;
  in >> word >> p.Left >> p.Top >> p.Right >> p.Bottom >> rowTop >> rowHeight;
  ASSERT_GT(rowHeight, 8);
  EXPECT_GE(p.Right - p.Left, b.Right - b.Left - 2) << "as wide as the editor";
  EXPECT_GE(p.Bottom - p.Top, 8 * rowHeight) << "eight rows";
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.More({p.Left + 2, rowTop, p.Left + (p.Right - p.Left) / 2, rowTop + 8 * rowHeight}, 0x000000, 100, "the rows' texts");
  });

  // Point at the third row and wait until it shows lit before clicking.
  const testsupport::TBox row{p.Left + 4, rowTop + 2 * rowHeight + 1, p.Left + 60, rowTop + 3 * rowHeight - 1};
  const int y = row.MidY();
  // The pointer nudged a pixel each time, so that a list that starts
  // tracking the mouse late still sees it move there.
  int lit = 0;
  const auto deadline = testsupport::Clock::now() + std::chrono::milliseconds(testsupport::kXvfbTimeoutMs);
  for (int i = 0; lit < 100 && testsupport::Clock::now() < deadline; ++i) {
    Xdotool("mousemove " + std::to_string(row.Left + 10 + i % 2) + " " + std::to_string(y));
    const testsupport::TShot hover = Screenshot();
    lit = (row.Right - row.Left) * (row.Bottom - row.Top) - hover.Count(row, 0xFFFFFF) - hover.Count(row, 0x000000);
  }
  ASSERT_GE(lit, 100) << "the row under the mouse did not light";
  Xdotool("click 1");
  Expect("TEXT Combo Cherry");
  Expect("LISTCLOSED");
  ExpectScreen([&](testsupport::TScreenChecks& c) { c.True(Ink(c.Shot, "Combo") > 20, "the chosen text in the editor"); });
}

}  // namespace
