#include "controls/JvZlibMultiple.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "controls/JclCompression.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Kernel.h"

RTL_IMPLEMENT_CLASS(controls::TJvZlibMultiple)

namespace controls {

using namespace rtl;

namespace {

constexpr Integer kChunkSize = 1024;

[[noreturn]] void RaiseTruncated() { throw EJclCompressionError("The archive is truncated"); }

[[noreturn]] void RaiseOutside(const std::string& entry) {
  throw EJclCompressionError("Archive entry \"" + entry + "\" would be written outside the target folder");
}

void ReadExact(TStream* stream, void* buffer, Integer count) {
  if (count > 0 && stream->Read(buffer, count) != count) RaiseTruncated();
}

Byte ReadByte(TStream* stream) {
  Byte b = 0;
  ReadExact(stream, &b, 1);
  return b;
}

Cardinal ReadCardinal(TStream* stream) {
  Byte b[4];
  ReadExact(stream, b, 4);
  return Cardinal(b[0]) | Cardinal(b[1]) << 8 | Cardinal(b[2]) << 16 | Cardinal(b[3]) << 24;
}

std::string ReadText(TStream* stream, Byte length) {
  std::string s(length, '\0');
  ReadExact(stream, s.data(), length);
  return s;
}

bool HasControlChar(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

// The stored folder as a relative path with '/' separators and no empty or
// "." parts, or false when it is absolute (a leading separator or a drive),
// climbs out with "..", or holds control characters.
bool NormalizeFolder(std::string dir, std::string& out) {
  for (char& c : dir)
    if (c == '\\') c = '/';
  out.clear();
  if (dir.empty()) return true;
  if (dir[0] == '/' || HasControlChar(dir)) return false;
  size_t start = 0;
  bool first = true;
  while (start <= dir.size()) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string part = dir.substr(start, end - start);
    start = end + 1;
    if (first && part.size() == 2 && part[1] == ':') return false;  // "C:"
    first = false;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    if (!out.empty()) out += '/';
    out += part;
  }
  return true;
}

bool ValidName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         !HasControlChar(name) && !(name.size() == 2 && name[1] == ':');
}

// Where a path really leads: the real path of its longest existing part
// (links resolved) with the parts that do not exist yet appended. False
// for a path through a dangling link, whose target nobody can check.
bool ResolvePath(const std::string& path, std::string& out) {
  std::string sys;
  if (!AnsiToSystemFileName(path.empty() ? "." : path, sys)) return false;
  std::string missing;
  for (;;) {
    char resolved[PATH_MAX];
    if (realpath(sys.c_str(), resolved)) {
      out = resolved;
      if (!missing.empty()) out += (out == "/" ? "" : "/") + missing;
      return true;
    }
    // A part that does not exist (or a file in the way) cannot lead
    // anywhere yet; a link whose target is missing could.
    const int error = errno;
    struct stat st;
    if (lstat(sys.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return false;
    if (error != ENOENT && error != ENOTDIR) return false;
    const size_t slash = sys.find_last_of('/');
    std::string last = slash == std::string::npos ? sys : sys.substr(slash + 1);
    if (last == "..") return false;
    if (!last.empty() && last != ".") missing = missing.empty() ? last : last + "/" + missing;
    if (slash == std::string::npos) {
      sys = ".";
    } else if (slash == 0) {
      sys = "/";
    } else {
      sys.resize(slash);
    }
  }
}

bool Inside(const std::string& root, const std::string& path) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          (root == "/" || path[root.size()] == '/'));
}

constexpr TPropInfo kZlibMultipleProps[] = {
    Prop<&TJvZlibMultiple::StorePaths, &TJvZlibMultiple::SetStorePaths>("StorePaths", true),
    Prop<&TJvZlibMultiple::IgnoreExclusive, &TJvZlibMultiple::SetIgnoreExclusive>("IgnoreExclusive", false),
    Prop<&TJvZlibMultiple::CompressionLevel, &TJvZlibMultiple::SetCompressionLevel>("CompressionLevel", -1),
    Prop<&TJvZlibMultiple::ForceDirectoriesFlag, &TJvZlibMultiple::SetForceDirectoriesFlag>(
        "ForceDirectoriesFlag", true),
    Prop<&TJvZlibMultiple::OnDecompressingFile, &TJvZlibMultiple::SetOnDecompressingFile>(
        "OnDecompressingFile"),
    Prop<&TJvZlibMultiple::OnDecompressedFile, &TJvZlibMultiple::SetOnDecompressedFile>("OnDecompressedFile"),
    Prop<&TJvZlibMultiple::OnProgress, &TJvZlibMultiple::SetOnProgress>("OnProgress"),
    Prop<&TJvZlibMultiple::OnCompressingFile, &TJvZlibMultiple::SetOnCompressingFile>("OnCompressingFile"),
    Prop<&TJvZlibMultiple::OnCompressedFile, &TJvZlibMultiple::SetOnCompressedFile>("OnCompressedFile"),
    Prop<&TJvZlibMultiple::OnCompletedAction, &TJvZlibMultiple::SetOnCompletedAction>("OnCompletedAction"),
};

}  // namespace

namespace {

// The file of an entry that could not be unpacked whole: closed (what it
// still holds cannot be written either) and removed.
void DropUnpacked(TStream*& Output, const std::string& Target) {
  try {
    FreeAndNil(Output);
  } catch (const std::exception&) {
    Output = nullptr;
  }
  DeleteFile(Target);
}

}  // namespace

void TJvZlibMultiple::ReportProgress(Int64 Position, Int64 Total) {
  if (FOnProgress) FOnProgress(this, Position, Total);
}

void TJvZlibMultiple::ExtractArchive(const std::string& FileName, const std::string& Directory, bool Overwrite,
                                     bool KeepPaths) {
  auto file = rtl::CreateOwned<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
  file->SetPosition(0);
  const rtl::TObjectWatch alive(this);
  ExtractArchiveStream(file.get(), Directory, Overwrite, KeepPaths);
  file.reset();
  if (alive.Alive() && FOnCompletedAction) FOnCompletedAction(this);
}

void TJvZlibMultiple::ExtractArchiveStream(TStream* Stream, const std::string& Directory, bool Overwrite,
                                           bool KeepPaths) {
  const std::string root = Directory.empty() ? std::string() : IncludeTrailingPathDelimiter(Directory);
  const Int64 size = Stream->Size();
  std::vector<char> chunk(kChunkSize);
  // A handler may free the reader: the extraction then ends as a stop
  // does, with the file in hand closed, and nothing of the reader is read.
  const rtl::TObjectWatch alive(this);
  while (Stream->Position() < size) {
    const std::string storedDir = ReadText(Stream, ReadByte(Stream));
    const std::string name = ReadText(Stream, ReadByte(Stream));
    const std::string entry = storedDir.empty() ? name : storedDir + "\\" + name;
    std::string dir;
    if (!NormalizeFolder(storedDir, dir)) RaiseOutside(entry);
    if (!ValidName(name)) throw EJclCompressionError("Archive entry \"" + entry + "\" has an invalid file name");
    const Cardinal unpackedSize = ReadCardinal(Stream);
    const Cardinal compressedSize = ReadCardinal(Stream);
    if (Int64(compressedSize) > size - Stream->Position()) RaiseTruncated();

    // Where everything of this entry goes must stay below the target
    // folder, links and all, before the first folder is made.
    std::string realRoot;
    if (!ResolvePath(root, realRoot)) RaiseOutside(entry);
    const std::string folder = root + dir;
    std::string realFolder;
    if (!ResolvePath(folder, realFolder) || !Inside(realRoot, realFolder)) RaiseOutside(entry);
    if (!folder.empty() && FForceDirectoriesFlag && !ForceDirectories(folder)) {
      const Integer error = GetLastOSError();
      throw EInOutError("Cannot create folder \"" + folder + "\". " + SysErrorMessage(error), error);
    }
    const std::string target = root + (KeepPaths && !dir.empty() ? dir + "/" : std::string()) + name;
    std::string realTarget;
    if (!ResolvePath(target, realTarget) || !Inside(realRoot, realTarget)) RaiseOutside(entry);

    auto data = rtl::CreateOwned<TMemoryStream>();
    rtl::TOwnedPtr<TJclZLibDecompressStream> inflater;
    // The output is freed where its errors can go on (a file that cannot be
    // closed is a failed write); the guard only closes it after a failure.
    TStream* output = nullptr;
    rtl::TFinally closeOutput([&] { FreeAndNil(output); });
    if (compressedSize > 0) data->CopyFrom(Stream, compressedSize);
    data->SetPosition(0);
    if (!Overwrite && FileExists(target)) continue;
    bool writeFile = true;
    if (FOnDecompressingFile) FOnDecompressingFile(this, target, writeFile);
    if (!alive.Alive()) return;
    if (writeFile) output = Create<TFileStream>(target, fmCreate);
    Int64 total = 0;
    Int64 written = 0;
    // A file that cannot be unpacked whole (a write the system refuses, data
    // that do not inflate) does not stay behind as if it were the file.
    try {
      // An empty Data is an empty file, not a stream to inflate.
      if (compressedSize > 0) {
        inflater.reset(Create<TJclZLibDecompressStream>(data.get(), false, 15));
        Integer n;
        do {
          n = inflater->Read(chunk.data(), kChunkSize);
          if (output) {
            output->WriteBuffer(chunk.data(), n);
            written += n;
            ReportProgress(written, unpackedSize);
            while (alive.Alive() && FPauseRequested) win::Sleep(1);
          }
          total += n;
        } while (n != 0 && alive.Alive() && !FStopRequested);
        inflater.reset();
      }
      if (output) FreeAndNil(output);
    } catch (const EWriteError&) {
      const Integer error = GetLastOSError();
      DropUnpacked(output, target);
      throw EWriteError("Cannot write file \"" + target + "\". " + SysErrorMessage(error));
    } catch (rtl::Exception& e) {
      DropUnpacked(output, target);
      e.Prepend("Cannot unpack \"" + target + "\": ");
      throw;
    } catch (...) {
      DropUnpacked(output, target);
      throw;
    }
    if (!alive.Alive()) return;
    if (FOnDecompressedFile) FOnDecompressedFile(this, target, Cardinal(total));
    if (!alive.Alive()) return;
  }
}

void InitializeJvZlibMultiple() { RegisterProperties(TJvZlibMultiple::StaticClass(), kZlibMultipleProps); }
void FinalizeJvZlibMultiple() {}

}  // namespace controls
