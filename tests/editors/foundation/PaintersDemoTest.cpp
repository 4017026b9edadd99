// The painters' gallery on a real X server (Xvfb): a screenshot taken with
// ImageMagick's import shows the painters' colours where the gallery says
// they are (the classic system colours, no theme library).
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

TEST(PaintersDemo, ScreenshotShowsEveryPainter) {
  testsupport::ScratchFolder tmp;
  testsupport::TXvfb xvfb;
  ASSERT_TRUE(xvfb.Start(24, "1024x768"));
  testsupport::TOutputLines demo;
  ASSERT_TRUE(demo.Start({TESSELOR_PAINTERS_DEMO}, {"DISPLAY=" + xvfb.Name()}));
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
  const TRGB hot{183, 191, 212};  // -2 % face, 30 % highlight, 72 % window
  const std::vector<std::pair<std::string, TRGB>> expected = {
      {"standard-normal-left", {255, 255, 255}},  {"standard-normal-right", {64, 64, 64}},
      {"ultraflat-pressed-border", {10, 36, 106}}, {"ultraflat-hot-face", hot},
      {"ultraflat-radio-ring", {128, 128, 128}},  {"ultraflat-radio-dot", {0, 0, 0}},
      {"office11-check-hot-face", hot},           {"page-even", {212, 208, 200}},
      {"page-odd", {255, 255, 255}},              {"standard-thumb-right", {64, 64, 64}},
  };
  for (const auto& [name, colour] : expected) {
    ASSERT_TRUE(at.count(name)) << name;
    EXPECT_EQ(pixel(name), colour) << name;
  }
}

}  // namespace
