#include "app/TileLevels.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/MondrelUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace {

// Digits only, Width of them (any number, at least one, for Width 0).
bool IsNumber(std::string_view s, size_t Width = 0) {
  if (s.empty() || (Width && s.size() != Width)) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Parts numbers joined by Separator, then the extension of a tile format.
bool IsTileName(std::string_view name, char Separator, int Parts, size_t Width = 0) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  if (ext != ".jpg" && ext != ".png" && ext != ".raw") return false;
  std::string_view numbers = name.substr(0, dot);
  for (int i = 0; i < Parts; ++i) {
    const size_t end = i + 1 < Parts ? numbers.find(Separator) : numbers.size();
    if (end == std::string_view::npos || !IsNumber(numbers.substr(0, end), Width)) return false;
    numbers.remove_prefix(i + 1 < Parts ? end + 1 : end);
  }
  return true;
}

// The names of the files (or the folders) in Folder.
std::vector<std::string> Entries(const std::string& Folder, bool Folders) {
  std::vector<std::string> names;
  rtl::TSearchRec rec;
  if (rtl::FindFirst(Folder + "*", rtl::faAnyFile, rec) != 0) return names;
  do {
    if (rec.Name == "." || rec.Name == "..") continue;
    if (((rec.Attr & rtl::faDirectory) != 0) == Folders) names.push_back(rec.Name);
  } while (rtl::FindNext(rec) == 0);
  rtl::FindClose(rec);
  return names;
}

// Visits the tiles of Folder the test accepts, each counted or removed
// before Step runs; false from Step stops there. A removal takes the folder
// too when that leaves it empty and RemoveFolder is set.
template <class TAccept>
bool SweepFolder(const std::string& Folder, TAccept Accept, bool Remove, const TSweepStep& Step,
                 bool RemoveFolder) {
  for (const std::string& name : Entries(Folder, false)) {
    if (!Accept(std::string_view(name))) continue;
    if (Remove) rtl::DeleteFile(Folder + name);
    if (!Step()) return false;
  }
  if (Remove && RemoveFolder) rtl::RemoveDir(Folder);  // refused while anything else is in it
  return true;
}

}  // namespace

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

bool SweepPanoJsTiles(const std::string& Base, bool Remove, const TSweepStep& Step) {
  const std::string folder = rtl::ExtractFilePath(Base), name = rtl::ExtractFileName(Base);
  return SweepFolder(
      folder,
      [&](std::string_view file) {
        return file.substr(0, name.size()) == name &&
               IsTileName(file.substr(std::min(file.size(), name.size())), '_', 3, 5);
      },
      Remove, Step, false);
}

bool SweepZoomifyTiles(const std::string& Root, bool Remove, const TSweepStep& Step) {
  for (const std::string& group : Entries(Root, true))
    if (group.compare(0, 9, "TileGroup") == 0 && IsNumber(std::string_view(group).substr(9)) &&
        !SweepFolder(Root + group + "/", [](std::string_view n) { return IsTileName(n, '-', 3); }, Remove,
                     Step, true))
      return false;
  return true;
}

bool SweepDeepZoomTiles(const std::string& Root, bool Remove, const TSweepStep& Step) {
  for (const std::string& level : Entries(Root, true))
    if (IsNumber(level) &&
        !SweepFolder(Root + level + "/", [](std::string_view n) { return IsTileName(n, '_', 2); }, Remove,
                     Step, true))
      return false;
  return true;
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
