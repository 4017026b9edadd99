// The demo form with the extended controls on a real X server (Xvfb): a
// screenshot taken with ImageMagick's import shows the controls' colours
// where the demo says they are.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/ExternalTool.h"
#include "tests/support/Xvfb.h"

namespace {

struct TRGB {
  int R, G, B;
  bool operator==(const TRGB&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TRGB& c) { return o << c.R << "," << c.G << "," << c.B; }

TEST(ExtControlsDemo, ScreenshotShowsTheControls) {
  testsupport::ScratchFolder tmp;
  testsupport::TXvfb xvfb;
  ASSERT_TRUE(xvfb.Start());
  testsupport::TOutputLines demo;
  ASSERT_TRUE(demo.Start({TESSELOR_EXTCONTROLS_DEMO}, {"DISPLAY=" + xvfb.Name()}));
  ASSERT_FALSE(demo.WaitFor("READY", 20000).empty()) << "the demo did not come up";
  std::map<std::string, std::pair<int, int>> at;
  for (const auto& l : demo.Lines()) {
    std::istringstream in(l);
    std::string word, name;
    int x = 0, y = 0;
    if (in >> word >> name >> x >> y && word == "AT") at[name] = {x, y};
  }
  testsupport::TRgbImage shot;
  ASSERT_TRUE(testsupport::GrabScreen(xvfb.Name(), tmp / "shot.ppm", shot));
  auto pixel = [&](const std::string& name) {
    const auto [x, y] = at.at(name);
    const uint32_t c = shot.At(x, y);
    return TRGB{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
  };
  const std::vector<std::pair<std::string, TRGB>> expected = {
      {"button-border", {0x00, 0x38, 0x73}},    {"disabled-border", {0xCE, 0xC7, 0xBD}},
      {"bar-empty", {0xFF, 0xFF, 0xFF}},        {"bar-block-top", {0xAD, 0xEF, 0xAD}},
      {"bar-block-middle", {0x29, 0xD3, 0x31}}, {"bar-full-end", {0x29, 0xD3, 0x31}},
      {"panel-title", {0xAA, 0xBD, 0xF0}},      {"panel-border", {0xFF, 0xFF, 0xFF}},
      {"status", {0xBA, 0xCD, 0xF0}},
  };
  for (const auto& [name, colour] : expected) {
    ASSERT_TRUE(at.count(name)) << name;
    EXPECT_EQ(pixel(name), colour) << name;
  }
}

}  // namespace
