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

Int64 ITilingHost::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace app
