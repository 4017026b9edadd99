#include "app/TilingRun.h"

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

}  // namespace app
