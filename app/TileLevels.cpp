#include "app/TileLevels.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/MondrelUtils.h"
#include "platform/rtl/CodePage.h"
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

// Reads Folder one entry at a time: Visit gets each name (as program text)
// and whether it is a folder, and answers false to stop there. A folder
// that cannot be read has nothing to visit.
template <class TVisit>
bool ReadFolder(const std::string& Folder, TVisit Visit) {
  DIR* dir = ::opendir(SystemFileName(Folder).c_str());
  if (!dir) return true;
  std::string name;
  bool going = true;
  while (going) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Names outside the code page are none of the run's.
    if (!rtl::SystemToAnsiFileName(entry->d_name, name)) continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      folder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    going = Visit(name, folder);
  }
  ::closedir(dir);
  return going;
}

}  // namespace

template <class TAccept>
bool TEarlierTiles::ListFolder(const std::string& Folder, TAccept Accept, bool RemoveWhenEmpty,
                               const TSweepStep& Step) {
  TFolder found{Folder, std::string(), RemoveWhenEmpty};
  const bool done = ReadFolder(Folder, [&](const std::string& name, bool folder) {
    if (!folder && Accept(std::string_view(name))) {
      found.Names += name;
      found.Names += '\0';
      ++FCount;
    }
    return Step();
  });
  if (!found.Names.empty()) FFolders.push_back(std::move(found));
  return done;
}

bool TEarlierTiles::ListPanoJs(const std::string& Base, const TSweepStep& Step) {
  const std::string folder = rtl::ExtractFilePath(Base), name = rtl::ExtractFileName(Base);
  return ListFolder(
      folder,
      [&](std::string_view file) {
        return file.substr(0, name.size()) == name &&
               IsTileName(file.substr(std::min(file.size(), name.size())), '_', 3, 5);
      },
      false, Step);
}

bool TEarlierTiles::ListZoomify(const std::string& Root, const TSweepStep& Step) {
  return ReadFolder(Root, [&](const std::string& group, bool folder) {
    if (!folder || group.compare(0, 9, "TileGroup") != 0 || !IsNumber(std::string_view(group).substr(9)))
      return Step();
    return ListFolder(Root + group + "/", [](std::string_view n) { return IsTileName(n, '-', 3); }, true, Step);
  });
}

bool TEarlierTiles::ListDeepZoom(const std::string& Root, const TSweepStep& Step) {
  return ReadFolder(Root, [&](const std::string& level, bool folder) {
    if (!folder || !IsNumber(level)) return Step();
    return ListFolder(Root + level + "/", [](std::string_view n) { return IsTileName(n, '_', 2); }, true, Step);
  });
}

bool TEarlierTiles::Remove(const TSweepStep& Step) {
  for (const TFolder& folder : FFolders) {
    for (size_t at = 0; at < folder.Names.size();) {
      const size_t end = folder.Names.find('\0', at);
      rtl::DeleteFile(folder.Path + folder.Names.substr(at, end - at));
      at = end + 1;
      if (!Step()) return false;
    }
    if (folder.RemoveWhenEmpty) rtl::RemoveDir(folder.Path);  // refused while anything else is in it
  }
  return true;
}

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
