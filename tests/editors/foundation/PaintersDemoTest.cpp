// The painters' gallery on a real X server (Xvfb): a screenshot taken with
// ImageMagick's import shows the painters' colours where the gallery says
// they are (the classic system colours, no theme library), and the
// containers' frames: each border style with the outer ring of a
// transparent border left to the form, the shadow's band and corner, the
// focused single border thickened, and the ultra-flat line lit while
// xdotool holds the pointer over it; below them the check boxes, the group
// box and the radio group.
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/DemoUnderXvfb.h"

namespace {

struct TRGB {
  int R, G, B;
  bool operator==(const TRGB&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TRGB& c) { return o << c.R << "," << c.G << "," << c.B; }

class PaintersDemo : public testsupport::TDemoUnderXvfb {
 protected:
  void ReadPoints() {
    for (const auto& l : Demo.Lines()) {
      std::istringstream in(l);
      std::string word, name;
      int x = 0, y = 0;
      if (in >> word >> name >> x >> y && word == "AT") At[name] = {x, y};
    }
  }
  TRGB Pixel(const testsupport::TShot& Shot, const std::string& Name) {
    EXPECT_TRUE(At.count(Name)) << Name;
    const auto [x, y] = At[Name];
    const uint32_t c = Shot.At(x, y);
    return TRGB{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
  }
  std::map<std::string, std::pair<int, int>> At;
};

TEST_F(PaintersDemo, ScreenshotShowsEveryPainterAndContainer) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_PAINTERS_DEMO, "1024x768"));
  ReadPoints();
  const TRGB hot{183, 191, 212};  // -2 % face, 30 % highlight, 72 % window
  const TRGB face{212, 208, 200}, shadow{128, 128, 128}, dark{64, 64, 64}, frame{0, 0, 0}, window{255, 255, 255},
      highlight{10, 36, 106};
  const std::vector<std::pair<std::string, TRGB>> expected = {
      {"standard-normal-left", {255, 255, 255}},  {"standard-normal-right", dark},
      {"ultraflat-pressed-border", highlight},    {"ultraflat-hot-face", hot},
      {"ultraflat-radio-ring", shadow},           {"ultraflat-radio-dot", frame},
      {"office11-check-hot-face", hot},           {"page-even", face},
      {"page-odd", {255, 255, 255}},              {"standard-thumb-right", dark},
      // The containers: ring 0 is the form's where the border is
      // transparent.
      {"box-none-ring0", face},                   {"box-none-ring1", face},
      {"box-none-inside", window},                {"box-single-ring0", face},
      {"box-single-ring1", frame},                {"box-single-inside", window},
      {"box-thick-ring0", frame},                 {"box-thick-ring1", frame},
      {"box-flat-ring0", shadow},                 {"box-flat-ring1", face},
      {"box-3d-ring0", shadow},                   {"box-3d-ring1", dark},
      {"box-ultraflat-ring0", face},              {"box-ultraflat-ring1", shadow},
      {"box-office11-ring1", shadow},             {"box-shadow-ring1", frame},
      {"box-shadow-band", shadow},                {"box-shadow-corner", face},
      {"box-focused-ring0", frame},               {"box-focused-ring1", frame},
      {"box-hot-ring0", face},                    {"box-hot-ring1", shadow},
      {"box-hot-inside", window},
      // The editors: ultra-flat check boxes framed in the shadow colour
      // with a window-coloured inside (a grayed one too: its tick is
      // grey); the group box's single line; the checked radio button's dot.
      {"check0-frame", shadow},                   {"check0-inside", window},
      {"check1-frame", shadow},                   {"check2-frame", shadow},
      {"check2-inside", window},                  {"group-line", frame},
      {"group-left-line", frame},                 {"group-inside", face},
      {"radio0-middle", window},                  {"radio1-middle", frame},
  };
  const testsupport::TShot shot = Screenshot();
  for (const auto& [name, colour] : expected) EXPECT_EQ(Pixel(shot, name), colour) << name;

  // Hovered, the ultra-flat line lights up.
  const auto [x, y] = At["box-hot-inside"];
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  const auto [rx, ry] = At["box-hot-ring1"];
  const testsupport::TShot hovered = ScreenshotWhen(rx, ry, 0x0A246A);
  EXPECT_EQ(Pixel(hovered, "box-hot-ring1"), highlight);
  EXPECT_EQ(Pixel(hovered, "box-hot-ring0"), face);
  EXPECT_EQ(Pixel(hovered, "box-ultraflat-ring1"), shadow);
}

}  // namespace
