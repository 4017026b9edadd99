#include "controls/JvZlibMultiple.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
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

// A descriptor closed when it goes.
struct THeldHandle {
  THandle Handle = -1;
  explicit THeldHandle(THandle H = -1) : Handle(H) {}
  ~THeldHandle() { FileClose(Handle); }
  THeldHandle(const THeldHandle&) = delete;
  THeldHandle& operator=(const THeldHandle&) = delete;
};

// The folder of an entry below the target folder held open, never through
// a link (which refuses the entry, wherever it leads); -1 when it is
// missing or cannot be opened, with the reason in errno.
THandle OpenEntryFolder(THandle Root, const std::string& Dir, const std::string& Entry) {
  const THandle folder = FolderOpenAt(Root, Dir);
  if (folder < 0 && errno == ELOOP) RaiseOutside(Entry);
  return folder;
}

// The file of an entry that could not be unpacked whole: closed (what it
// still holds cannot be written either) and removed, while its name is
// still the file made.
void DropUnpacked(TStream*& Output, THandle& File, THandle Folder, const std::string& Name,
                  const TFileIdentity& Made) {
  try {
    FreeAndNil(Output);
  } catch (const std::exception&) {
    Output = nullptr;
  }
  FileClose(File);
  File = -1;
  if (Made.Known()) DeleteFileAt(Folder, Name, &Made);
}

// A name of the reader's own in the entry's folder, under which a file is
// unpacked until it is whole.
std::string UnpackingName() {
  static std::atomic<unsigned> counter{0};
  return ".unpacking-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
}

// Something at Name that is no plain file, which the file may not replace:
// errno as a create there sets it (ELOOP for a link, EISDIR for a folder,
// EEXIST for the rest).
bool NoFileAt(THandle Folder, const std::string& Name) {
  TFileIdentity there;
  if (!FileIdentityAt(Folder, Name, there) || there.IsFile()) return false;
  errno = there.IsLink() ? ELOOP : there.IsFolder() ? EISDIR : EEXIST;
  win::SetLastErrorFromErrno();
  return true;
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

void TJvZlibMultiple::ExtractArchiveInto(const std::string& FileName, THandle Folder, const std::string& Directory,
                                         bool Overwrite, bool KeepPaths) {
  auto file = rtl::CreateOwned<TFileStream>(FileName, Word(fmOpenRead | fmShareDenyWrite));
  file->SetPosition(0);
  const rtl::TObjectWatch alive(this);
  ExtractArchiveStreamInto(file.get(), Folder, Directory, Overwrite, KeepPaths);
  file.reset();
  if (alive.Alive() && FOnCompletedAction) FOnCompletedAction(this);
}

void TJvZlibMultiple::ExtractArchiveStream(TStream* Stream, const std::string& Directory, bool Overwrite,
                                           bool KeepPaths) {
  // The target folder is opened once, as named (made first when missing
  // and folders are made), at the first entry.
  THeldHandle root;
  Extract(Stream, root.Handle, Directory, Overwrite, KeepPaths, [&] {
    const std::string name = Directory.empty() ? std::string(".") : Directory;
    root.Handle = FolderOpen(name);
    if (root.Handle < 0 && errno == ENOENT && FForceDirectoriesFlag && ForceDirectories(name))
      root.Handle = FolderOpen(name);
    if (root.Handle < 0) {
      const Integer error = GetLastOSError();
      throw EInOutError("Cannot open folder \"" + name + "\". " + SysErrorMessage(error), error);
    }
  });
}

void TJvZlibMultiple::ExtractArchiveStreamInto(TStream* Stream, THandle Folder, const std::string& Directory,
                                               bool Overwrite, bool KeepPaths) {
  THandle root = Folder;
  Extract(Stream, root, Directory, Overwrite, KeepPaths, [] {});
}

void TJvZlibMultiple::Extract(TStream* Stream, THandle& Root, const std::string& Directory, bool Overwrite,
                              bool KeepPaths, const std::function<void()>& OpenRoot) {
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

    // Everything of this entry goes below the target folder, reached from
    // its descriptor: a link on the way or at the file's name refuses the
    // entry before anything of it is made, wherever the link leads.
    if (Root < 0) OpenRoot();
    if (!dir.empty() && FForceDirectoriesFlag) {
      size_t failed = 0;
      const THeldHandle made(FolderOpenAt(Root, dir, true, &failed));
      if (made.Handle < 0) {
        if (errno == ELOOP) RaiseOutside(entry);
        const Integer error = GetLastOSError();
        throw EInOutError("Cannot create folder \"" + root + dir.substr(0, failed) + "\". " + SysErrorMessage(error),
                          error);
      }
    }
    const std::string targetDir = KeepPaths ? dir : std::string();
    const std::string target = root + (targetDir.empty() ? std::string() : targetDir + "/") + name;
    bool exists = false;
    if (!Overwrite) {
      const THeldHandle folder(FolderOpenAt(Root, targetDir));
      TFileIdentity there;
      exists = folder.Handle >= 0 && FileIdentityAt(folder.Handle, name, there);
    }

    auto data = rtl::CreateOwned<TMemoryStream>();
    rtl::TOwnedPtr<TJclZLibDecompressStream> inflater;
    // The output is freed where its errors can go on (a file that cannot be
    // closed is a failed write); the guard only closes it after a failure.
    TStream* output = nullptr;
    THandle file = -1;
    THeldHandle folder;
    FLastFileWritten = TFileIdentity();
    rtl::TFinally closeOutput([&] {
      FreeAndNil(output);
      FileClose(file);
    });
    if (compressedSize > 0) data->CopyFrom(Stream, compressedSize);
    data->SetPosition(0);
    if (!Overwrite && exists) continue;
    bool writeFile = true;
    if (FOnDecompressingFile) FOnDecompressingFile(this, target, writeFile);
    if (!alive.Alive()) return;
    // A new file, unpacked under a name of its own and moved to the entry's
    // name only when whole: another name of an earlier file keeps its bytes,
    // and an earlier file stays as it was when the entry fails part way.
    std::string unpacking;
    TFileIdentity made;
    if (writeFile) {
      folder.Handle = FEntryFolder ? FEntryFolder(targetDir) : OpenEntryFolder(Root, targetDir, entry);
      if (folder.Handle < 0 && errno == ELOOP) RaiseOutside(entry);
      if (folder.Handle >= 0 && !NoFileAt(folder.Handle, name)) {
        unpacking = UnpackingName();
        file = FileCreateAt(folder.Handle, unpacking);
        if (file >= 0) FileIdentityOf(file, made);
      }
      if (file < 0) {
        if (errno == ELOOP) RaiseOutside(entry);
        throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(GetLastOSError()));
      }
      output = Create<THandleStream>(file);
    }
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
      if (output) {
        FreeAndNil(output);
        FileIdentityOf(file, made);
        const THandle closing = file;
        file = -1;
        if (!FileCloseChecked(closing)) throw EWriteError("");
      }
    } catch (const EWriteError&) {
      const Integer error = GetLastOSError();
      DropUnpacked(output, file, folder.Handle, unpacking, made);
      throw EWriteError("Cannot write file \"" + target + "\". " + SysErrorMessage(error));
    } catch (rtl::Exception& e) {
      DropUnpacked(output, file, folder.Handle, unpacking, made);
      e.Prepend("Cannot unpack \"" + target + "\": ");
      throw;
    } catch (...) {
      DropUnpacked(output, file, folder.Handle, unpacking, made);
      throw;
    }
    if (!unpacking.empty() && !RenameFileAt(folder.Handle, unpacking, name, &made)) {
      const int reason = errno;
      const Integer error = GetLastOSError();
      DeleteFileAt(folder.Handle, unpacking, &made);
      if (reason == ELOOP) RaiseOutside(entry);
      throw EFCreateError("Cannot create file \"" + target + "\". " + SysErrorMessage(error));
    }
    // A progress handler may have freed the reader.
    if (!alive.Alive()) return;
    if (!unpacking.empty()) FLastFileWritten = made;
    if (FOnDecompressedFile) FOnDecompressedFile(this, target, Cardinal(total));
    if (!alive.Alive()) return;
  }
}

void InitializeJvZlibMultiple() { RegisterProperties(TJvZlibMultiple::StaticClass(), kZlibMultipleProps); }
void FinalizeJvZlibMultiple() {}

}  // namespace controls
