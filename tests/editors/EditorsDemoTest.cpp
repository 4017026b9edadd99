// The editors' demo form on a real X server (Xvfb): its text edits show
// their texts (the centred and right-aligned ones drawn by the editor,
// the password as stars), and text typed with xdotool reaches the editor
// clicked, cut at the maximum length where one is set.
#include <map>
#include <sstream>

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
  ASSERT_EQ(Boxes.size(), 5u);
  const testsupport::TShot shot = Screenshot();
  // The empty one holds the focus: its caret at most.
  const auto [lFirst, lLast] = InkColumns(shot, "Left");
  EXPECT_EQ(lFirst, lLast);
  EXPECT_GT(Ink(shot, "Centred"), 0);
  EXPECT_GT(Ink(shot, "Right"), 0);
  EXPECT_GT(Ink(shot, "Password"), 0);
  // Centred text in the middle, right-aligned text at the right.
  const auto [cFirst, cLast] = InkColumns(shot, "Centred");
  const int width = Boxes["Centred"].Right - Boxes["Centred"].Left;
  EXPECT_NEAR((cFirst + cLast) / 2, width / 2, 4);
  const auto [rFirst, rLast] = InkColumns(shot, "Right");
  EXPECT_GT(rFirst, width / 2);
  EXPECT_GE(rLast, width - 8);

  Click(Boxes["Left"]);
  Xdotool("type --delay 20 hello");
  Expect("TEXT Left hello");
  const testsupport::TShot typed = Screenshot();
  EXPECT_GT(Ink(typed, "Left"), 20);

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

}  // namespace
