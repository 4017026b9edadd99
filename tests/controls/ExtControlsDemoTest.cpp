// The demo form with the extended controls on a real X server (Xvfb): a
// screenshot taken with ImageMagick's import shows the controls' colours
// where the demo says they are.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/DemoUnderXvfb.h"

namespace {

class ExtControlsDemo : public testsupport::TDemoUnderXvfb {};

TEST_F(ExtControlsDemo, ScreenshotShowsTheControls) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_EXTCONTROLS_DEMO));
  std::map<std::string, std::pair<int, int>> at;
  for (const auto& l : Demo.Lines()) {
    std::istringstream in(l);
    std::string word, name;
    int x = 0, y = 0;
    if (in >> word >> name >> x >> y && word == "AT") at[name] = {x, y};
  }
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"button-border", 0x003873},    {"disabled-border", 0xCEC7BD}, {"bar-empty", 0xFFFFFF},
      {"bar-block-top", 0xADEFAD},    {"bar-block-middle", 0x29D331}, {"bar-full-end", 0x29D331},
      {"panel-title", 0xAABDF0},      {"panel-border", 0xFFFFFF},    {"status", 0xBACDF0},
  };
  for (const auto& [name, colour] : expected) ASSERT_TRUE(at.count(name)) << name;
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    for (const auto& [name, colour] : expected) c.Colour(at.at(name).first, at.at(name).second, colour, name);
  });
}

}  // namespace
