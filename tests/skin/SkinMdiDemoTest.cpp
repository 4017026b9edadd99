// The skin demo's MDI form on a real X server (Xvfb): the client shows the
// skin's MDIAREA around two skinned documents, each brought to the front
// by a click on its caption; a document maximized with
// xdotool puts its buttons into the parent's menu line, and a click on the
// close button there, once it shows lit, closes it; the other document then
// shows maximized in its place, and its own close button there lights and
// closes it, leaving the client's MDIAREA.
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/skin/SkinTestSupport.h"
#include "tests/skin_demo/MdiDemo.h"
#include "tests/support/DemoUnderXvfb.h"

namespace {

// The default skin's colours (make_images.py and Options.dat).
constexpr uint32_t FrameOuter = 0x586476, MDIArea = 0x8C9CB0;
// The documents' swatches as pixels.
uint32_t Swatch(int Document) {
  const uint32_t c = uint32_t(skindemo::SwatchColours[Document]);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

constexpr uint32_t BluePlate = 0x5C88C8, BlueHot = 0x7AACEC, RedPlate = 0xC45040, RedHot = 0xE86454;

class SkinMdiDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void ReadWindows() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word, name;
      in >> word;
      if (word == "CHILD") in >> name;
      else if (word != "MDI") continue;
      testsupport::TBox b;
      int w = 0, h = 0;
      if (in >> b.Left >> b.Top >> w >> h) {
        b.Right = b.Left + w;
        b.Bottom = b.Top + h;
        Windows[word == "MDI" ? "MDI" : name] = b;
      }
    }
  }
  // Waits until the pixel shows the colour; false when it never does.
  bool WaitForColour(int X, int Y, uint32_t Colour) {
    for (int i = 0; i < 40; ++i) {
      if (Screenshot().At(X, Y) == Colour) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Points at (X, Y), waits for the button there to light up, and clicks.
  void ClickLit(int X, int Y, uint32_t Hot) {
    Xdotool("mousemove " + std::to_string(X) + " " + std::to_string(Y));
    ASSERT_TRUE(WaitForColour(X, Y, Hot)) << testsupport::Hex(Screenshot().At(X, Y));
    Click(X, Y);
  }
  std::map<std::string, testsupport::TBox> Windows;
};

TEST_F(SkinMdiDemo, ADocumentMaximizedAndClosedFromTheMenuLine) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1280x1024", {skintest::SkinsFolder()}));
  ReadWindows();
  ASSERT_EQ(Windows.size(), 3u);
  const testsupport::TBox mdi = Windows["MDI"], doc = Windows["Document2"];
  // The client's area right of and below the documents: MDIAREA; the
  // documents in the skin's frame.
  // The document's maximize button: left of its close button (frame 4,
  // BIRIGHT 2, 23 wide, BISPACE 1), 17 high from 3 pixels down.
  const int maxX = doc.Right - 4 - 2 - 23 - 1 - 12, maxY = doc.Top + 3 + 8;
  // A loaded machine paints the windows one after another: wait for all.
  testsupport::TShot shot = Screenshot();
  for (int i = 0; i < 200; ++i) {
    if (shot.At(mdi.Right - 30, mdi.Bottom - 30) == MDIArea && shot.At(doc.Left, doc.MidY()) == FrameOuter &&
        shot.At(mdi.Left, mdi.MidY()) == FrameOuter && shot.At(maxX, maxY) == BluePlate)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shot = Screenshot();
  }
  EXPECT_EQ(testsupport::Hex(shot.At(mdi.Right - 30, mdi.Bottom - 30)), testsupport::Hex(MDIArea));
  EXPECT_EQ(testsupport::Hex(shot.At(doc.Left, doc.MidY())), testsupport::Hex(FrameOuter));
  EXPECT_EQ(testsupport::Hex(shot.At(mdi.Left, mdi.MidY())), testsupport::Hex(FrameOuter));
  ASSERT_EQ(testsupport::Hex(shot.At(maxX, maxY)), testsupport::Hex(BluePlate));
  // Document1 brought to the front by a click on its caption covers
  // Document2's swatch, which lay under it; Document2 comes back the same way.
  const testsupport::TBox first = Windows["Document1"];
  const int swatch = skindemo::SwatchSize * skindemo::SwatchSize;
  const auto WaitForSwatches = [&](int Green, int Orange) {
    testsupport::TShot now = Screenshot();
    for (int i = 0; i < 40 && (now.Count(mdi, Swatch(0)) != Green || now.Count(mdi, Swatch(1)) != Orange); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      now = Screenshot();
    }
    EXPECT_EQ(now.Count(mdi, Swatch(0)), Green);
    EXPECT_EQ(now.Count(mdi, Swatch(1)), Orange);
  };
  Click(first.Left + 60, first.Top + 12);
  WaitForSwatches(swatch, 0);
  Click(doc.Left + 100, doc.Top + 12);
  WaitForSwatches(swatch, swatch);
  ClickLit(maxX, maxY, BlueHot);
  // Maximized, its three small buttons show at the right end of the
  // parent's menu line, close (red) last, a pixel from the frame.
  const int closeX = mdi.Right - 4 - 1 - 9, lineTop = mdi.Top + 4 + 19, lineBottom = lineTop + 19;
  int closeY = -1;
  for (int i = 0; i < 40 && closeY < 0; ++i) {
    const testsupport::TShot now = Screenshot();
    for (int y = lineTop; y < lineBottom && closeY < 0; ++y)
      if (now.At(closeX, y) == RedPlate && now.At(closeX, y + 2) == RedPlate) closeY = y + 2;
    if (closeY < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(closeY, 0) << "no close button in the menu line";
  {
    const testsupport::TShot now = Screenshot();
    // Restore and minimize beside it, 17 wide and blue.
    const int right = mdi.Right - 4 - 1;
    EXPECT_GT(now.Count({right - 40, closeY - 4, right - 23, closeY + 9}, BluePlate), 60);
    EXPECT_GT(now.Count({right - 58, closeY - 4, right - 41, closeY + 9}, BluePlate), 60);
  }
  ClickLit(closeX, closeY, RedHot);
  Expect("CLOSE Document2");
  // Document1 takes its place, maximized: the parent shows its swatch and
  // none of the closed one's.
  WaitForSwatches(swatch, 0);
  // The menu line's buttons are Document1's now: its close button lights
  // under the mouse and closes it, and the client shows MDIAREA again.
  Xdotool("mousemove " + std::to_string(mdi.MidX()) + " " + std::to_string(mdi.MidY()));
  ASSERT_TRUE(WaitForColour(closeX, closeY, RedPlate)) << testsupport::Hex(Screenshot().At(closeX, closeY));
  ClickLit(closeX, closeY, RedHot);
  Expect("CLOSE Document1");
  const testsupport::TShot empty = ScreenshotWhen(mdi.MidX(), mdi.MidY(), MDIArea);
  EXPECT_EQ(testsupport::Hex(empty.At(mdi.MidX(), mdi.MidY())), testsupport::Hex(MDIArea));
  EXPECT_EQ(empty.Count(mdi, Swatch(0)), 0);
  // No child left: the menu line shows no buttons.
  EXPECT_NE(testsupport::Hex(empty.At(closeX, closeY)), testsupport::Hex(RedPlate));
}

}  // namespace
