/*
 * Gives a run its format names, tile extensions, trimmed reasons and clock; any format but RAW and
 * PNG counts as JPG.
 */
#include "app/TilingRun.h"

#include <chrono>

namespace app {

const char* TileFormatName(TTileFormat Format) {
  switch (Format) {
    case tfRaw: return "RAW";
    case tfPng: return "PNG";
    default: return "JPG";
  }
}

const char* TileExtension(TTileFormat Format) {
  switch (Format) {
    case tfRaw: return ".raw";
    case tfPng: return ".png";
    default: return ".jpg";
  }
}

// Split appends ". Elapsed time", so "bad file!" is cut to "bad file" first.
std::string WithoutFullStop(std::string Text) {
  while (!Text.empty() && (Text.back() == '.' || Text.back() == '!' || Text.back() == ' ')) Text.pop_back();
  return Text;
}

// Steady clock: resetting the system time cannot skew a run's duration; only differences mean
// anything.
Int64 ITilingHost::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace app
