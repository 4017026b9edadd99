// The pairs the reuse sweep does not judge as the others, each with why.
#include "tests/reuse/ReuseSupport.h"

namespace reuse {

const std::vector<TRow>& Rows() {
  // The PNG picture class keeps state of its last file; its mends land
  // with the skin engine's (skin/engine/acPNG.cpp).
  static const std::string gammaTable =
      "a file with gAMA gets a gamma table built for the last file's sample depth: InitGamma runs before "
      "SetupConversion has set this file's";
  static const std::string gammaKept =
      "a file without gAMA keeps the gamma correction the last file's gAMA switched on (coApplyGamma is never "
      "cleared)";
  static const std::string transparencyKept =
      "the last file's tRNS colour key stays the picture's transparent colour when this file has none";
  static const std::vector<TRow> rows = {
      {"TPNGGraphic", "*", "png/g1-gamma.png", gammaTable, true},
      {"TPNGGraphic", "*", "png/rgb8-gamma.png", gammaTable, true},
      {"TPNGGraphic", "*", "png/g16-gamma.png", gammaTable, true},
      {"TPNGGraphic", "*", "png/rgba8-gamma.png", gammaTable, true},
      {"TPNGGraphic", "*", "png/magick-gray.png", gammaTable + " (ImageMagick writes gAMA)", true},
      {"TPNGGraphic", "png/g16-gamma.png", "*", gammaKept, true},
      {"TPNGGraphic", "png/rgba8-gamma.png", "*", gammaKept, true},
      {"TPNGGraphic", "png/g8-trns.png", "*", transparencyKept, true},
      {"TPNGGraphic", "png/rgb8-trns.png", "*", transparencyKept, true},
  };
  return rows;
}

}  // namespace reuse
