// The skin demo's MDI form on a real X server (Xvfb): the client shows the
// skin's MDIAREA around two skinned documents, each brought to the front
// by a click on its caption; a document maximized with
// xdotool puts its buttons into the parent's menu line, and a click on the
// close button there, once it shows lit, closes it; the other document then
// shows maximized in its place, and its own close button there lights and
// closes it, leaving the client's MDIAREA.
#include <map>
#include <sstream>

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
  // Points at (X, Y), waits for the button there to light up, and clicks.
  void ClickLit(int X, int Y, uint32_t Hot) {
    Xdotool("mousemove " + std::to_string(X) + " " + std::to_string(Y));
    ASSERT_TRUE(ShowsColour(X, Y, Hot));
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
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(mdi.Right - 30, mdi.Bottom - 30, MDIArea, "client's MDIAREA");
    c.Colour(doc.Left, doc.MidY(), FrameOuter, "document's frame");
    c.Colour(mdi.Left, mdi.MidY(), FrameOuter, "parent's frame");
    c.Colour(maxX, maxY, BluePlate, "document's maximize button");
  });
  if (HasFailure()) return;
  // Document1 brought to the front by a click on its caption covers
  // Document2's swatch, which lay under it; Document2 comes back the same way.
  const testsupport::TBox first = Windows["Document1"];
  const int swatch = skindemo::SwatchSize * skindemo::SwatchSize;
  const auto WaitForSwatches = [&](int Green, int Orange) {
    ExpectScreen([&](testsupport::TScreenChecks& c) {
      c.True(c.Shot.Count(mdi, Swatch(0)) == Green, "green swatch: " + std::to_string(c.Shot.Count(mdi, Swatch(0))) +
                                                         " pixels, not " + std::to_string(Green));
      c.True(c.Shot.Count(mdi, Swatch(1)) == Orange, "orange swatch: " + std::to_string(c.Shot.Count(mdi, Swatch(1))) +
                                                          " pixels, not " + std::to_string(Orange));
    });
  };
  Click(first.Left + 60, first.Top + 12);
  WaitForSwatches(swatch, 0);
  Click(doc.Left + 100, doc.Top + 12);
  WaitForSwatches(swatch, swatch);
  ClickLit(maxX, maxY, BlueHot);
  // Maximized, its three small buttons show at the right end of the
  // parent's menu line, close (red) last, a pixel from the frame.
  const int closeX = mdi.Right - 4 - 1 - 9, lineTop = mdi.Top + 4 + 19, lineBottom = lineTop + 19;
  const auto CloseButtonY = [&](const testsupport::TShot& now) {
    for (int y = lineTop; y < lineBottom; ++y)
      if (now.At(closeX, y) == RedPlate && now.At(closeX, y + 2) == RedPlate) return y + 2;
    return -1;
  };
  const int closeY = CloseButtonY(ScreenshotWhen([&](const testsupport::TShot& now) { return CloseButtonY(now) >= 0; }));
  ASSERT_GE(closeY, 0) << "no close button in the menu line";
  // Restore and minimize beside it, 17 wide and blue.
  const int right = mdi.Right - 4 - 1;
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.More({right - 40, closeY - 4, right - 23, closeY + 9}, BluePlate, 60, "restore button");
    c.More({right - 58, closeY - 4, right - 41, closeY + 9}, BluePlate, 60, "minimize button");
  });
  ClickLit(closeX, closeY, RedHot);
  Expect("CLOSE Document2");
  // Document1 takes its place, maximized: the parent shows its swatch and
  // none of the closed one's.
  WaitForSwatches(swatch, 0);
  // The menu line's buttons are Document1's now: its close button lights
  // under the mouse and closes it, and the client shows MDIAREA again.
  Xdotool("mousemove " + std::to_string(mdi.MidX()) + " " + std::to_string(mdi.MidY()));
  ASSERT_TRUE(ShowsColour(closeX, closeY, RedPlate));
  ClickLit(closeX, closeY, RedHot);
  Expect("CLOSE Document1");
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Colour(mdi.MidX(), mdi.MidY(), MDIArea, "client's MDIAREA");
    c.Fewer(mdi, Swatch(0), 1, "the closed document's swatch");
    // No child left: the menu line shows no buttons.
    c.NotColour(closeX, closeY, RedPlate, "close button in the menu line");
  });
}

}  // namespace
