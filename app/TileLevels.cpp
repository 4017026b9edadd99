#include "app/TileLevels.h"

#include "app/MondrelUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace app {

rtl::Integer CountLevels(rtl::Cardinal Width, rtl::Cardinal Height, rtl::Cardinal Limit) {
  rtl::Cardinal m = Width > Height ? Width : Height;
  rtl::Integer count = 0;
  while (m > Limit) {
    m >>= 1;
    ++count;
  }
  return count;
}

rtl::Integer DeepZoomLevelCount(rtl::Cardinal Width, rtl::Cardinal Height) {
  const rtl::Cardinal m = Width > Height ? Width : Height;
  return m <= 1 ? 0 : CountLevels(m - 1, 0, 0);
}

void FillLevelTable(TLevelTable& Table, rtl::Integer Levels, rtl::Cardinal Width,
                    rtl::Cardinal Height, rtl::Cardinal TileSize) {
  if (Levels < 0 || Levels >= MaxLevelEntries || TileSize == 0)
    throw rtl::ERangeError("Level table out of range");
  rtl::UInt64 w = Width, h = Height;
  for (rtl::Integer f = Levels; f >= 0; --f) {
    TLevelInfo& e = Table[size_t(f)];
    e.Cols = rtl::Cardinal((w + TileSize - 1) / TileSize);
    e.Rows = rtl::Cardinal((h + TileSize - 1) / TileSize);
    e.Tiles = e.Cols * e.Rows;
    w >>= 1;
    h >>= 1;
  }
}

rtl::Int64 CountTableTiles(const TLevelTable& Table, rtl::Integer Levels) {
  rtl::Int64 n = 0;
  for (rtl::Integer f = 0; f <= Levels && f < MaxLevelEntries; ++f) n += Table[size_t(f)].Tiles;
  return n;
}

void EnsureFolder(const std::string& Folder) {
  const std::string path = rtl::ExcludeTrailingPathDelimiter(Folder);
  if (rtl::DirectoryExists(path) || rtl::CreateDir(path)) return;
  const rtl::Integer error = rtl::GetLastOSError();
  throw rtl::EInOutError("Cannot create folder \"" + path + "\". " + rtl::SysErrorMessage(error),
                         error);
}

std::string ZoomifyTileFolder(const TLevelTable& Table, const std::string& Base,
                              rtl::Integer Level, rtl::Cardinal XPlus1, rtl::Cardinal YPlus1) {
  rtl::Int64 index = CountTableTiles(Table, Level - 1);
  if (YPlus1 > 1) index += rtl::Int64(YPlus1 - 1) * Table[size_t(Level)].Cols;
  index += rtl::Int64(XPlus1) - 1;
  const std::string folder = Base + "TileGroup" + std::to_string(index / 256);
  EnsureFolder(folder);
  return folder + "/";
}

std::string DeepZoomLevelFolder(const std::string& Base, rtl::Integer Level) {
  const std::string folder = Base + std::to_string(Level);
  EnsureFolder(folder);
  return folder + "/";
}

std::string PanoJsTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                           rtl::Integer Y) {
  return Base + PadNumber5(Level) + "_" + PadNumber5(X) + "_" + PadNumber5(Y);
}

std::string ZoomifyTileBase(const TLevelTable& Table, const std::string& Base, rtl::Integer Level,
                            rtl::Integer X, rtl::Integer Y) {
  return ZoomifyTileFolder(Table, Base, Level, rtl::Cardinal(X + 1), rtl::Cardinal(Y + 1)) +
         std::to_string(Level) + "-" + std::to_string(X) + "-" + std::to_string(Y);
}

std::string DeepZoomTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                             rtl::Integer Y) {
  return DeepZoomLevelFolder(Base, Level) + std::to_string(X) + "_" + std::to_string(Y);
}

}  // namespace app
