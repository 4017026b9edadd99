#include "app/TileConversion.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/PyramidBuilder.h"
#include "app/TileEncoders.h"
#include "imaging/Imaging.h"
#include "platform/rtl/Scope.h"

namespace app {

void TTileConverter::EncodeTile(const TTileJob& Job) { app::EncodeTile(FOutput, Job, FOptions.Quality, FRawTile); }

void TTileConverter::ConvertRawTile(const std::string& BaseName, Integer TileW, Integer TileH,
                                    const rtl::TFileIdentity& Raw) {
  // JPEG and PNG tiles are encoded; RAW runs keep their raw tiles.
  if (FOptions.TileFormat == tfRaw) return;
  if (FOptions.TileFormat == tfJpg) {
    TTileJob job{BaseName, nullptr, TileW, TileH, TileH};
    job.Raw = Raw;
    EncodeTile(job);
    return;
  }
  FRawTile.resize(size_t(TileW) * 3 * size_t(TileH));
  size_t got = 0;
  try {
    // Read back, the raw file has served: it goes whether the tile is then
    // written or not.
    rtl::TFinally dropRaw([&] { DeleteRawTile(FOutput, BaseName, Raw); });
    got = ReadRawTile(FOutput, BaseName, FRawTile, Raw);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    RaiseTileError(BaseName + ".png", e, BaseName + ".raw");
  }
  WritePngTile(BaseName, TileW, TileH, got);
}

void TTileConverter::WritePngTile(const std::string& BaseName, Integer TileW, Integer TileH, size_t Got) {
  // The raw tile's R, G, B rows as the library's B, G, R pixels; rows past
  // a short read stay zero.
  imaging::TImageData image;
  if (!imaging::CreateImage(TileW, TileH, imaging::ifR8G8B8, image)) throw std::bad_alloc();
  const size_t bytes = std::min(Got, size_t(image.Size));
  uint8_t* dst = static_cast<uint8_t*>(image.Bits);
  std::memcpy(dst, FRawTile.data(), bytes);
  for (size_t i = 0; i + 2 < bytes; i += 3) std::swap(dst[i], dst[i + 2]);
  rtl::TFinally release([&] { imaging::ReleaseImage(image); });
  SaveTile(FOutput, BaseName + ".png", image);
}

}  // namespace app
