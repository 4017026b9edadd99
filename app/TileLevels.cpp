#include "app/TileLevels.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"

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

}  // namespace

// A folder open for reading, whose entries are acted on by name through
// its descriptor (no path is built or resolved per file, as `rm` does).
class TEarlierTiles::TFolder {
 public:
  // The folder Name (a system name) inside the folder open as Parent. One
  // that cannot be opened reads as empty, and so does a link: it is never
  // entered (Link() tells it was one).
  TFolder(int Parent, const char* Name) {
    Adopt(::openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!FDir && errno != ENOENT) {
      struct stat st;
      FLink = ::fstatat(Parent, Name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
  }
  explicit TFolder(THeldFile Folder) { Adopt(Folder.Release()); }
  ~TFolder() {
    if (FDir) ::closedir(FDir);
  }
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;

  int Fd() const { return ::dirfd(FDir); }
  bool Link() const { return FLink; }
  bool IsOpen() const { return FDir != nullptr; }
  // The folder as opened: what its name must still lead to.
  const struct stat& Opened() const { return FOpened; }
  // The next entry but "." and "..", nullptr after the last.
  const dirent* Next() {
    if (!FDir) return nullptr;
    for (;;) {
      const dirent* entry = ::readdir(FDir);
      if (!entry) return nullptr;
      const char* n = entry->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      return entry;
    }
  }
  // The entry's type, without following a link; the one readdir gives
  // spares a look at most.
  unsigned char Type(const dirent* Entry) const {
    if (Entry->d_type != DT_UNKNOWN) return Entry->d_type;
    struct stat st;
    if (::fstatat(Fd(), Entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }

 private:
  void Adopt(int Fd) {
    const int error = errno;
    if (Fd >= 0 && ::fstat(Fd, &FOpened) != 0) FOpened = {};
    if (Fd >= 0 && !(FDir = ::fdopendir(Fd))) ::close(Fd);
    errno = error;
  }

  DIR* FDir = nullptr;
  bool FLink = false;
  struct stat FOpened {};
};

TEarlierTiles::TEarlierTiles(const TOutputFolder& Output, TEarlierKind Kind, const std::string& Root)
    : FOutput(Output), FKind(Kind), FFolder(Root) {
  if (Kind == ekPanoJs) {
    FFolder = rtl::ExtractFilePath(Root);
    FValid = rtl::AnsiToSystemFileName(rtl::ExtractFileName(Root), FPrefix);
  }
}

bool TEarlierTiles::IsTile(std::string_view Name) const {
  switch (FKind) {
    case ekPanoJs:
      return Name.size() > FPrefix.size() && Name.substr(0, FPrefix.size()) == FPrefix &&
             IsTileName(Name.substr(FPrefix.size()), '_', 3, 5);
    case ekZoomify: return IsTileName(Name, '-', 3);
    default: return IsTileName(Name, '_', 2);
  }
}

bool TEarlierTiles::Count(const TSweepStep& Step) {
  FCounted = 0;
  return Sweep(false, Step);
}

bool TEarlierTiles::Remove(const TSweepStep& Step) {
  FRemoved = 0;
  return Sweep(true, Step);
}

// A link where a tile or a tile folder would be ends the count there: the
// run must not write through it, nor take it away (no Split made it).
bool TEarlierTiles::NoteLink(const std::string& Folder, const char* Name) {
  std::string name;
  if (!rtl::SystemToAnsiFileName(Name, name)) name = Name;
  FLink = rtl::IncludeTrailingPathDelimiter(Folder) + name;
  return false;
}

// Where the removal works: each folder from the output folder down to the
// one being swept, by its name in the one before and as it was opened.
struct TEarlierTiles::TWay {
  struct TStep {
    int Parent;
    std::string Name;  // the system's
    struct stat Opened;
    std::string Path;  // the program's, for messages
  };
  std::vector<TStep> Steps;
  std::vector<THeldFile> Held;  // the folders on the way, kept open
};

// A folder another process moved or replaced since the removal opened it
// is left alone from then on: what is in it went where it went, and is not
// the Split's to remove. Checked from the top down before each removal, so
// the folder named is the one that was moved.
bool TEarlierTiles::StillInPlace(const TWay& Way) {
  for (const TWay::TStep& step : Way.Steps) {
    struct stat st;
    const bool there = ::fstatat(step.Parent, step.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && st.st_dev == step.Opened.st_dev && st.st_ino == step.Opened.st_ino) continue;
    const bool link = there && S_ISLNK(st.st_mode);
    FMoved = link ? LinkInTheWayText(step.Path) : RemovalMovedText(step.Path);
    return false;
  }
  return true;
}

bool TEarlierTiles::Sweep(bool Removing, const TSweepStep& Step) {
  FLink.clear();
  FMoved.clear();
  if (!FValid) return true;
  // From the output folder's descriptor down, one folder at a time, each
  // kept open and its name looked at again before anything in it goes: a
  // link on the way to the tile root is met as one in it.
  TWay way;
  const std::string below = FFolder.compare(0, FOutput.Path().size(), FOutput.Path()) == 0
                                ? FFolder.substr(FOutput.Path().size())
                                : std::string();
  int parent = FOutput.Handle();
  std::string path = rtl::ExcludeTrailingPathDelimiter(FOutput.Path());
  TPathParts parts(below);
  for (std::string part; parts.Next(part);) {
    path += "/" + part;
    std::string sys;
    if (!rtl::AnsiToSystemFileName(part, sys)) return true;
    TWay::TStep step{parent, sys, {}, path};
    THeldFile folder(::openat(parent, sys.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
      struct stat st;
      if (errno != ENOENT && ::fstatat(parent, sys.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        FLink = path;
        return Removing;
      }
      return true;  // nothing of a Split's there
    }
    if (::fstat(folder.Get(), &step.Opened) != 0) return true;
    parent = folder.Get();
    way.Steps.push_back(std::move(step));
    way.Held.push_back(std::move(folder));
  }
  TFolder root(way.Held.empty() ? THeldFile(::fcntl(FOutput.Handle(), F_DUPFD_CLOEXEC, 0))
                                : THeldFile(::fcntl(way.Held.back().Get(), F_DUPFD_CLOEXEC, 0)));
  if (FKind == ekPanoJs) return SweepTiles(root, FFolder, way, Removing, Step);
  // The tile groups or level folders: names a Split gives them, and only
  // those folders.
  while (const dirent* entry = root.Next()) {
    const std::string_view name = entry->d_name;
    const bool tileFolder = FKind == ekZoomify
                                ? name.substr(0, 9) == "TileGroup" && IsNumber(name.substr(std::min<size_t>(9, name.size())))
                                : IsNumber(name);
    const unsigned char type = tileFolder ? root.Type(entry) : (unsigned char)DT_UNKNOWN;
    if (type == DT_LNK && !Removing) return NoteLink(FFolder, entry->d_name);
    if (type != DT_DIR) {
      if (!Step()) return false;
      continue;
    }
    // The entry may have become a link since the folder was read: it is
    // not entered then.
    TFolder folder(root.Fd(), entry->d_name);
    if (folder.Link() && !Removing) return NoteLink(FFolder, entry->d_name);
    if (!folder.IsOpen()) continue;
    std::string shown;
    if (!rtl::SystemToAnsiFileName(entry->d_name, shown)) shown = entry->d_name;
    way.Steps.push_back({root.Fd(), entry->d_name, folder.Opened(), FFolder + shown});
    const bool swept = SweepTiles(folder, FFolder + shown, way, Removing, Step);
    way.Steps.pop_back();
    if (!swept) return false;
    // Refused while anything else is in it.
    if (Removing) {
      if (!StillInPlace(way)) return false;
      ::unlinkat(root.Fd(), entry->d_name, AT_REMOVEDIR);
    }
  }
  return true;
}

// The tiles of one folder. Entries already read may go while the folder is
// read on: the system returns each other entry once all the same.
bool TEarlierTiles::SweepTiles(TFolder& Folder, const std::string& Name, const TWay& Way, bool Removing,
                              const TSweepStep& Step) {
  while (const dirent* entry = Folder.Next()) {
    const unsigned char type = IsTile(entry->d_name) ? Folder.Type(entry) : (unsigned char)DT_UNKNOWN;
    if (type == DT_LNK && !Removing) return NoteLink(Name, entry->d_name);
    if (type == DT_REG) {
      if (!Removing) {
        ++FCounted;
      } else {
        if (!StillInPlace(Way)) return false;
        if (::unlinkat(Folder.Fd(), entry->d_name, 0) == 0) ++FRemoved;
      }
    }
    if (!Step()) return false;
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

void EnsureFolder(const TOutputFolder& Output, const std::string& Folder) { Output.MakeFolder(Folder); }

std::string ZoomifyTileFolder(const TOutputFolder& Output, const TLevelTable& Table, const std::string& Base,
                              rtl::Integer Level, rtl::Cardinal XPlus1, rtl::Cardinal YPlus1) {
  rtl::Int64 index = CountTableTiles(Table, Level - 1);
  if (YPlus1 > 1) index += rtl::Int64(YPlus1 - 1) * Table[size_t(Level)].Cols;
  index += rtl::Int64(XPlus1) - 1;
  const std::string folder = Base + "TileGroup" + std::to_string(index / 256);
  EnsureFolder(Output, folder);
  return folder + "/";
}

std::string DeepZoomLevelFolder(const TOutputFolder& Output, const std::string& Base, rtl::Integer Level) {
  const std::string folder = Base + std::to_string(Level);
  EnsureFolder(Output, folder);
  return folder + "/";
}

std::string PanoJsTileBase(const std::string& Base, rtl::Integer Level, rtl::Integer X,
                           rtl::Integer Y) {
  return Base + PadNumber5(Level) + "_" + PadNumber5(X) + "_" + PadNumber5(Y);
}

std::string ZoomifyTileBase(const TOutputFolder& Output, const TLevelTable& Table, const std::string& Base,
                            rtl::Integer Level, rtl::Integer X, rtl::Integer Y) {
  return ZoomifyTileFolder(Output, Table, Base, Level, rtl::Cardinal(X + 1), rtl::Cardinal(Y + 1)) +
         std::to_string(Level) + "-" + std::to_string(X) + "-" + std::to_string(Y);
}

std::string DeepZoomTileBase(const TOutputFolder& Output, const std::string& Base, rtl::Integer Level,
                             rtl::Integer X, rtl::Integer Y) {
  return DeepZoomLevelFolder(Output, Base, Level) + std::to_string(X) + "_" + std::to_string(Y);
}

}  // namespace app
