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
  // The named point shows the colour.
  void Colour(testsupport::TScreenChecks& C, const std::string& Name, uint32_t Want) {
    if (!At.count(Name)) return C.True(false, Name + " is not named by the gallery");
    C.Colour(At[Name].first, At[Name].second, Want, Name);
  }
  std::map<std::string, std::pair<int, int>> At;
};

TEST_F(PaintersDemo, ScreenshotShowsEveryPainterAndContainer) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(TESSELOR_PAINTERS_DEMO, "1024x768"));
  ReadPoints();
  const uint32_t hot = 0xB7BFD4;  // -2 % face, 30 % highlight, 72 % window
  const uint32_t face = 0xD4D0C8, shadow = 0x808080, dark = 0x404040, frame = 0x000000, window = 0xFFFFFF,
                 highlight = 0x0A246A;
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"standard-normal-left", 0xFFFFFF},         {"standard-normal-right", dark},
      {"ultraflat-pressed-border", highlight},    {"ultraflat-hot-face", hot},
      {"ultraflat-radio-ring", shadow},           {"ultraflat-radio-dot", frame},
      {"office11-check-hot-face", hot},           {"page-even", face},
      {"page-odd", 0xFFFFFF},                     {"standard-thumb-right", dark},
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
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    for (const auto& [name, colour] : expected) Colour(c, name, colour);
  });

  // Hovered, the ultra-flat line lights up.
  const auto [x, y] = At["box-hot-inside"];
  Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  ExpectScreen([&](testsupport::TScreenChecks& c) {
    Colour(c, "box-hot-ring1", highlight);
    Colour(c, "box-hot-ring0", face);
    Colour(c, "box-ultraflat-ring1", shadow);
  });
}

}  // namespace
