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
  const testsupport::TBox& body = Parts["body"];
  const testsupport::TBox& spin = Parts["spin"];
  const testsupport::TBox& track = Parts["track"];
  const int headerY = header.MidY();
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    // Right of the last column the header is all COLHEADER's face.
    c.Colour(header.Right - 10, headerY, ColHeader, "header right of the columns");
    c.More(header, ColHeader, (header.Right - header.Left) * (header.Bottom - header.Top) / 3, "header's face");
    // The first page's body below the list.
    c.Colour(body.MidX(), body.Bottom - 8, Body, "page's body");
    // The up-down control's halves in UPDOWNBTN's face; the track bar's
    // channel and thumb differ from the form's plain face around them.
    c.More(spin, SpinFace, 20, "up-down's face");
    // Each half with its arrow: two of the skin's 25-pixel triangles, in
    // the normal ink or the hot one under the mouse.
    const int arrows = c.Shot.Count(spin, SpinArrow[0]) + c.Shot.Count(spin, SpinArrow[1]);
    c.True(arrows == 50, "up-down's arrows: " + std::to_string(arrows) + " pixels, not 50");
    const uint32_t form = c.Shot.At(track.Right + 8, track.MidY());
    c.True((track.Right - track.Left) * (track.Bottom - track.Top) - c.Shot.Count(track, form) > 100,
           "the track bar looks like the form");
  });

  // The second tab: pointed at, seen drawn, then clicked.
  const testsupport::TBox& tab = Parts["tab1"];
  Xdotool("mousemove " + std::to_string(tab.MidX()) + " " + std::to_string(tab.MidY()));
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.True(c.Shot.Count(tab, TabFace) + c.Shot.Count(tab, Body) > 20, "the pointed tab is not drawn");
  });
  Click(tab);
  Expect("PAGE Tree");
  // The list and its header are gone: the tree's page shows there.
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    c.Fewer(header, ColHeader, 10, "the list's header still shows");
  });
}

}  // namespace
