// The skin demo's form of common controls on a real X server (Xvfb): the
// list view's column header in COLHEADER's face, the page's body, the
// track bar and up-down control (with its arrows) in the default skin,
// and a page chosen by clicking its tab with xdotool, after which the
// other page shows.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/skin/SkinTestSupport.h"
#include "tests/support/DemoUnderXvfb.h"

namespace {

class ControlsDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_SKIN_DEMO, "1600x1200", {skintest::SkinsFolder()}));
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word, name;
      testsupport::TBox b;
      int w = 0, h = 0;
      if (!(in >> word) || (word != "PART" && word != "CONTROLS")) continue;
      if (word == "PART" && !(in >> name)) continue;
      if (!(in >> b.Left >> b.Top >> w >> h)) continue;
      b.Right = b.Left + w;
      b.Bottom = b.Top + h;
      Parts[word == "PART" ? name : word] = b;
    }
    for (const char* part : {"CONTROLS", "header", "body", "tab1", "track", "spin"})
      ASSERT_TRUE(Parts.count(part)) << part;
  }
  std::map<std::string, testsupport::TBox> Parts;
};

// The default skin's faces (Options.dat): COLHEADER, the page body,
// UPDOWNBTN, a tab not chosen.
constexpr uint32_t ColHeader = 0xECF0F6, Body = 0xF6F6F6, SpinFace = 0xE8ECF2, TabFace = 0xE4E8EE;
// The ink of the skin's arrows (SCROLLUP.BMP and its turns), normal and hot.
constexpr uint32_t SpinArrow[2] = {0x303846, 0x183C78};

TEST_F(ControlsDemo, SkinnedLookAndATabClickedWithTheMouse) {
  const testsupport::TBox& header = Parts["header"];
  // Right of the last column the header is all COLHEADER's face.
  const int headerY = header.MidY();
  const testsupport::TShot shot = ScreenshotWhen(header.Right - 10, headerY, ColHeader);
  EXPECT_EQ(testsupport::Hex(shot.At(header.Right - 10, headerY)), testsupport::Hex(ColHeader));
  EXPECT_GT(shot.Count({header.Left, header.Top, header.Right, header.Bottom}, ColHeader),
            (header.Right - header.Left) * (header.Bottom - header.Top) / 3);
  // The first page's body below the list.
  const testsupport::TBox& body = Parts["body"];
  EXPECT_EQ(testsupport::Hex(shot.At(body.MidX(), body.Bottom - 8)), testsupport::Hex(Body));
  // The up-down control's halves in UPDOWNBTN's face; the track bar's
  // channel and thumb differ from the form's plain face around them.
  const testsupport::TBox& spin = Parts["spin"];
  EXPECT_GT(shot.Count(spin, SpinFace), 20);
  // Each half with its arrow: two of the skin's 25-pixel triangles, in
  // the normal ink or the hot one under the mouse.
  EXPECT_EQ(shot.Count(spin, SpinArrow[0]) + shot.Count(spin, SpinArrow[1]), 50);
  const testsupport::TBox& track = Parts["track"];
  const uint32_t form = shot.At(track.Right + 8, track.MidY());
  EXPECT_GT((track.Right - track.Left) * (track.Bottom - track.Top) - shot.Count(track, form), 100);

  // The second tab: pointed at, seen drawn, then clicked.
  const testsupport::TBox& tab = Parts["tab1"];
  Xdotool("mousemove " + std::to_string(tab.MidX()) + " " + std::to_string(tab.MidY()));
  const testsupport::TShot pointed = ScreenshotWhen(tab.Left + 4, tab.MidY(), TabFace);
  EXPECT_GT(pointed.Count(tab, TabFace) + pointed.Count(tab, Body), 20);
  Click(tab);
  Expect("PAGE Tree");
  // The list and its header are gone: the tree's page shows there.
  const testsupport::TShot after = ScreenshotWhen(header.Right - 10, headerY, 0xFFFFFF);
  EXPECT_LT(after.Count({header.Left, header.Top, header.Right, header.Bottom}, ColHeader), 10);
}

}  // namespace
