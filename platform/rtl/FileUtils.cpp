#include "platform/rtl/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"

namespace rtl {

namespace {

constexpr win::DWORD ERROR_NO_MORE_FILES = 18;

// Failures set the system's last error, which GetLastOSError() reads.
bool Fail(win::DWORD code) {
  win::SetLastError(code);
  return false;
}
bool FailErrno() {
  win::SetLastErrorFromErrno();
  return false;
}

// The kernel's form of a name; a name without one is a missing file.
bool SysName(std::string_view name, std::string& out) {
  if (name.empty() || !AnsiToSystemFileName(name, out)) return Fail(win::ERROR_FILE_NOT_FOUND);
  return true;
}

bool StatName(std::string_view name, struct stat& st) {
  std::string sys;
  return SysName(name, sys) && (::stat(sys.c_str(), &st) == 0 || FailErrno());
}

size_t LastDelimiter(std::string_view s) { return s.rfind(PathDelim); }

}  // namespace

// ---- names -----------------------------------------------------------------

std::string ExtractFilePath(std::string_view FileName) {
  const size_t p = LastDelimiter(FileName);
  return p == std::string_view::npos ? std::string() : std::string(FileName.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view FileName) {
  const size_t p = LastDelimiter(FileName);
  if (p == std::string_view::npos) return std::string();
  // Keep the delimiter of the root and of a run of delimiters.
  if (p == 0 || FileName[p - 1] == PathDelim) return std::string(FileName.substr(0, p + 1));
  return std::string(FileName.substr(0, p));
}

std::string ExtractFileName(std::string_view FileName) {
  const size_t p = LastDelimiter(FileName);
  return std::string(p == std::string_view::npos ? FileName : FileName.substr(p + 1));
}

std::string ExtractFileExt(std::string_view FileName) {
  const size_t dot = FileName.rfind('.');
  const size_t delim = LastDelimiter(FileName);
  if (dot == std::string_view::npos || (delim != std::string_view::npos && dot < delim))
    return std::string();
  return std::string(FileName.substr(dot));
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const size_t dot = FileName.rfind('.');
  const size_t delim = LastDelimiter(FileName);
  const bool hasExt = dot != std::string_view::npos && (delim == std::string_view::npos || dot > delim);
  std::string out(hasExt ? FileName.substr(0, dot) : FileName);
  out += Extension;
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string out(S);
  if (out.empty() || out.back() != PathDelim) out += PathDelim;
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  std::string out(S);
  if (!out.empty() && out.back() == PathDelim) out.pop_back();
  return out;
}

bool IsPathDelimiter(std::string_view S, Integer Index) noexcept {
  return Index >= 1 && size_t(Index) <= S.size() && S[size_t(Index - 1)] == PathDelim;
}

std::string ExpandFileName(std::string_view FileName) {
  if (FileName.empty()) return std::string();
  std::string full;
  if (FileName.front() != PathDelim) {
    full = IncludeTrailingPathDelimiter(GetCurrentDir());
  }
  full += FileName;
  std::vector<std::string_view> parts;
  const std::string_view f = full;
  size_t i = 0;
  while (i < f.size()) {
    size_t j = f.find(PathDelim, i);
    if (j == std::string_view::npos) j = f.size();
    const std::string_view part = f.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) {
    out += PathDelim;
    out += p;
  }
  // A folder given with its delimiter keeps it; the root is "/".
  if (out.empty() || FileName.back() == PathDelim) out += PathDelim;
  return out;
}

// ---- files and folders ------------------------------------------------------

bool FileExists(std::string_view FileName) {
  struct stat st;
  return StatName(FileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view Directory) {
  struct stat st;
  return StatName(Directory, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view Dir) {
  std::string sys;
  return SysName(Dir, sys) && (::mkdir(sys.c_str(), 0777) == 0 || FailErrno());
}

bool RemoveDir(std::string_view Dir) {
  std::string sys;
  return SysName(Dir, sys) && (::rmdir(sys.c_str()) == 0 || FailErrno());
}

bool ForceDirectories(std::string_view Dir) {
  if (Dir.empty()) throw EInOutError("Unable to create directory");
  std::string sys;
  if (!SysName(Dir, sys)) return false;
  // Walk the parts from the root, making each missing one.
  size_t pos = 0;
  while (pos < sys.size()) {
    size_t next = sys.find('/', pos == 0 && sys[0] == '/' ? 1 : pos);
    if (next == std::string::npos) next = sys.size();
    const std::string prefix = sys.substr(0, next);
    pos = next + 1;
    if (prefix.empty() || prefix == "/") continue;
    struct stat st;
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Fail(win::ERROR_PATH_NOT_FOUND);
      continue;
    }
    if (::mkdir(prefix.c_str(), 0777) != 0) {
      // Another process may have made it meanwhile.
      if (errno != EEXIST) return FailErrno();
      if (::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(win::ERROR_PATH_NOT_FOUND);
    }
  }
  return true;
}

bool DeleteFile(std::string_view FileName) {
  std::string sys;
  if (!SysName(FileName, sys)) return false;
  struct stat st;
  if (::lstat(sys.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(win::ERROR_ACCESS_DENIED);
  return ::unlink(sys.c_str()) == 0 || FailErrno();
}

bool RenameFile(std::string_view OldName, std::string_view NewName) {
  std::string from, to;
  if (!SysName(OldName, from) || !SysName(NewName, to)) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return FailErrno();
  // A file system without no-replace renames: check, then rename.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return Fail(win::ERROR_ALREADY_EXISTS);
  return ::rename(from.c_str(), to.c_str()) == 0 || FailErrno();
}

std::string GetCurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return Utf8ToAnsi(buf.data());
}

bool SetCurrentDir(std::string_view Dir) {
  std::string sys;
  return SysName(Dir, sys) && (::chdir(sys.c_str()) == 0 || FailErrno());
}

namespace {
TDateTime ModificationTime(const struct stat& st) {
  tm lt;
  localtime_r(&st.st_mtim.tv_sec, &lt);
  TDateTime d, t;
  if (!TryEncodeDate(Word(lt.tm_year + 1900), Word(lt.tm_mon + 1), Word(lt.tm_mday), d)) return 0;
  TryEncodeTime(Word(lt.tm_hour), Word(lt.tm_min), Word(std::min(lt.tm_sec, 59)),
                Word(st.st_mtim.tv_nsec / 1000000), t);
  return d + t;
}
}  // namespace

Integer FileAge(std::string_view FileName) {
  struct stat st;
  if (!StatName(FileName, st) || S_ISDIR(st.st_mode)) return -1;
  return DateTimeToFileDate(ModificationTime(st));
}

bool FileAge(std::string_view FileName, TDateTime& FileDateTime) {
  struct stat st;
  if (!StatName(FileName, st) || S_ISDIR(st.st_mode)) return false;
  FileDateTime = ModificationTime(st);
  return true;
}

// ---- handles and share modes -----------------------------------------------

namespace {

// The opens made through FileOpen/FileCreate, for share-mode checks.
struct OpenEntry {
  dev_t Dev;
  ino_t Ino;
  bool Read, Write;            // access
  bool ShareRead, ShareWrite;  // what others may do
};

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<int, OpenEntry>& Registry() {
  static std::unordered_map<int, OpenEntry> r;
  return r;
}

OpenEntry MakeEntry(const struct stat& st, Cardinal mode) {
  OpenEntry e{st.st_dev, st.st_ino, false, false, false, false};
  const Cardinal access = mode & 3;
  e.Read = access == fmOpenRead || access == fmOpenReadWrite;
  e.Write = access == fmOpenWrite || access == fmOpenReadWrite;
  switch (mode & 0xF0) {
    case fmShareDenyWrite:
      e.ShareRead = true;
      break;
    case fmShareDenyRead:
      e.ShareWrite = true;
      break;
    case fmShareDenyNone:
      e.ShareRead = e.ShareWrite = true;
      break;
    default:  // compatibility, exclusive
      break;
  }
  return e;
}

bool Conflicts(const OpenEntry& a, const OpenEntry& b) {
  return (a.Read && !b.ShareRead) || (a.Write && !b.ShareWrite) || (b.Read && !a.ShareRead) ||
         (b.Write && !a.ShareWrite);
}

// Registers fd under the share rules, or closes it.
bool Register(int fd, const OpenEntry& e) {
  std::lock_guard lock(RegistryLock());
  for (const auto& [other, o] : Registry()) {
    if (o.Dev == e.Dev && o.Ino == e.Ino && Conflicts(o, e)) {
      ::close(fd);
      return Fail(win::ERROR_SHARING_VIOLATION);
    }
  }
  Registry()[fd] = e;
  return true;
}

THandle OpenChecked(std::string_view name, int flags, Cardinal mode, Integer rights, bool truncate) {
  std::string sys;
  if (!SysName(name, sys)) return -1;
  const int fd = ::open(sys.c_str(), flags | O_CLOEXEC, mode_t(rights));
  if (fd < 0) return FailErrno(), -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    FailErrno();
    ::close(fd);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(win::ERROR_ACCESS_DENIED), -1;
  }
  if (!Register(fd, MakeEntry(st, mode))) return -1;
  // Truncate only once the share check has passed, so a refused create
  // leaves the other holder's data alone.
  if (truncate && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    FailErrno();
    FileClose(fd);
    return -1;
  }
  return fd;
}

}  // namespace

THandle FileOpen(std::string_view FileName, Cardinal Mode) {
  static const int kAccess[4] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDONLY};
  if ((Mode & 3) == 3) return Fail(win::ERROR_INVALID_PARAMETER), -1;
  return OpenChecked(FileName, kAccess[Mode & 3], Mode, 0, false);
}

THandle FileCreate(std::string_view FileName, Integer Rights) {
  return FileCreate(FileName, fmShareExclusive, Rights);
}

THandle FileCreate(std::string_view FileName, Cardinal Mode, Integer Rights) {
  return OpenChecked(FileName, O_RDWR | O_CREAT, (Mode & 0xF0) | fmOpenReadWrite, Rights, true);
}

Integer FileRead(THandle Handle, void* Buffer, Integer Count) {
  if (Count < 0) return -1;
  Integer done = 0;
  while (done < Count) {
    const ssize_t n = ::read(Handle, static_cast<char*>(Buffer) + done, size_t(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno();
      return done ? done : -1;
    }
    if (n == 0) break;
    done += Integer(n);
  }
  return done;
}

namespace {
std::atomic<TFileWriteHook> gWriteHook{nullptr};
}  // namespace

void SetFileWriteHook(TFileWriteHook Hook) { gWriteHook.store(Hook); }

namespace {

// Count bytes of Buffer by Put (a write at the file's position or at an
// offset), as many as the hook allows; the bytes written, -1 for none.
template <class TPut>
Integer WriteThrough(THandle Handle, const void* Buffer, Integer Count, const TPut& Put) {
  if (Count < 0) return -1;
  Integer allowed = Count;
  if (const TFileWriteHook hook = gWriteHook.load()) allowed = std::clamp<Integer>(hook(Handle, Count), 0, Count);
  Integer done = 0;
  while (done < Count) {
    if (done == allowed) {
      errno = ENOSPC;
      FailErrno();
      return done ? done : -1;
    }
    const ssize_t n = Put(static_cast<const char*>(Buffer) + done, size_t(allowed - done), done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno();
      return done ? done : -1;
    }
    done += Integer(n);
  }
  return done;
}

}  // namespace

Integer FileWrite(THandle Handle, const void* Buffer, Integer Count) {
  return WriteThrough(Handle, Buffer, Count,
                      [&](const char* from, size_t bytes, Integer) { return ::write(Handle, from, bytes); });
}

Integer FileWriteAt(THandle Handle, const void* Buffer, Integer Count, Int64 Offset) {
  return WriteThrough(Handle, Buffer, Count, [&](const char* from, size_t bytes, Integer done) {
    return ::pwrite(Handle, from, bytes, off_t(Offset + done));
  });
}

Int64 FileSeek(THandle Handle, Int64 Offset, Integer Origin) {
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (Origin < 0 || Origin > 2) return Fail(win::ERROR_INVALID_PARAMETER), -1;
  const off_t r = ::lseek(Handle, off_t(Offset), kWhence[Origin]);
  if (r < 0) FailErrno();
  return Int64(r);
}

bool FileTruncate(THandle Handle, Int64 Size) {
  return ::ftruncate(Handle, off_t(Size)) == 0 || FailErrno();
}

void FileClose(THandle Handle) {
  if (Handle < 0) return;
  {
    std::lock_guard lock(RegistryLock());
    Registry().erase(Handle);
  }
  ::close(Handle);
}

namespace {
std::atomic<TFileCloseHook> gCloseHook{nullptr};
}  // namespace

void SetFileCloseHook(TFileCloseHook Hook) { gCloseHook.store(Hook); }

bool FileCloseChecked(THandle Handle) {
  if (Handle < 0) return Fail(win::ERROR_INVALID_HANDLE);
  const TFileCloseHook hook = gCloseHook.load();
  const bool reported = !hook || hook(Handle);
  {
    std::lock_guard lock(RegistryLock());
    Registry().erase(Handle);
  }
  // Linux closes the descriptor even when close reports an error: it is
  // never closed twice.
  if (::close(Handle) != 0 && errno != EINTR) return FailErrno();
  if (!reported) {
    errno = EIO;
    return FailErrno();
  }
  return true;
}

Integer FileGetDate(THandle Handle) {
  struct stat st;
  if (::fstat(Handle, &st) != 0) return -1;
  return DateTimeToFileDate(ModificationTime(st));
}

// ---- saving a file anew -------------------------------------------------------

namespace {

// The file that opening SystemName for writing reaches: the end of its
// chain of links, a relative link read from the folder the link lies in.
// A chain too long is left to the open, which reports it.
std::string FileBehindLinks(const std::string& SystemName) {
  std::string name = SystemName;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) break;
    link.resize(size_t(n));
    if (link[0] != '/') {
      const size_t slash = name.rfind('/');
      link.insert(0, slash == std::string::npos ? std::string() : name.substr(0, slash + 1));
    }
    name = link;
  }
  return name;
}

// Whether an open of st for writing, shared with no one, is refused by an
// open in this process.
bool WriteDenied(const struct stat& st) {
  const OpenEntry wanted = MakeEntry(st, fmOpenReadWrite | fmShareExclusive);
  std::lock_guard lock(RegistryLock());
  for (const auto& [fd, o] : Registry())
    if (o.Dev == wanted.Dev && o.Ino == wanted.Ino && Conflicts(o, wanted)) return true;
  return false;
}

// A new file beside Target ("<name>.<process>-<n>.part", the name cut so
// the whole stays within a folder entry's length), made empty and open
// for reading and writing with Rights; -1 with errno set when none can be.
int CreateBeside(const std::string& Target, mode_t Rights, std::string& Temp) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = Target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : Target.substr(0, slash + 1);
  const std::string name = Target.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
    Temp = folder + name.substr(0, std::min(name.size(), size_t(NAME_MAX) - suffix.size())) + suffix;
    const int fd = ::open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Rights);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

TFileSave::TFileSave(std::string_view FileName, Integer Rights) : FFileName(FileName) {
  std::string system;
  if (!SysName(FileName, system)) Raise(ENOENT);
  FTarget = FileBehindLinks(system);
  struct stat st;
  FExists = ::stat(FTarget.c_str(), &st) == 0;
  // Anything but a plain file is written as it is.
  if (FExists && !S_ISREG(st.st_mode)) return;
  if (FExists) {
    if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) Raise(errno);
    if (WriteDenied(st)) {
      Fail(win::ERROR_SHARING_VIOLATION);
      Raise(0);
    }
    FOwner = UInt64(st.st_uid);
    FGroup = UInt64(st.st_gid);
    FMode = Cardinal(st.st_mode & 07777);
  }
  // A private file's data never show while they are written: the new file
  // is its owner's alone until it takes the old one's mode.
  FHandle = CreateBeside(FTarget, FExists ? 0600 : mode_t(Rights), FTemp);
  if (FHandle < 0) {
    const int error = errno;
    FTemp.clear();
    Raise(error);
  }
}

TFileSave::~TFileSave() {
  if (FDone) return;
  if (FHandle >= 0) FileClose(FHandle);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

[[noreturn]] void TFileSave::Raise(int Error) const {
  if (Error != 0) {
    errno = Error;
    FailErrno();
  }
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFileName, SysErrorMessage(GetLastOSError())}));
}

THandle TFileSave::Handle() {
  if (FHandle < 0 && !FDone) {
    FHandle = FileCreate(WriteName());
    if (FHandle < 0) Raise(0);
  }
  return FHandle;
}

std::string TFileSave::WriteName() const {
  std::string name;
  if (!SystemToAnsiFileName(FTemp.empty() ? FTarget : FTemp, name)) Raise(EILSEQ);
  return name;
}

void TFileSave::Commit() {
  if (FDone) return;
  FDone = true;
  if (FHandle >= 0 && !FTemp.empty() && FExists) {
    if (::fchown(FHandle, uid_t(FOwner), gid_t(FGroup)) != 0) {
      // Another owner is a privilege; the mode below still applies.
    }
    ::fchmod(FHandle, mode_t(FMode));
  }
  const THandle handle = FHandle;
  FHandle = -1;
  const bool closed = handle < 0 || FileCloseChecked(handle);
  if (FTemp.empty()) {
    if (!closed)
      throw EWriteError(Format("Cannot write file \"%s\". %s", {FFileName, SysErrorMessage(GetLastOSError())}));
    return;
  }
  const std::string temp = FTemp;
  // Whatever fails from here, the new file goes and the old one stays.
  TFinally removeTemp([&temp] { ::unlink(temp.c_str()); });
  if (!closed)
    throw EWriteError(Format("Cannot write file \"%s\". %s", {FFileName, SysErrorMessage(GetLastOSError())}));
  if (::rename(temp.c_str(), FTarget.c_str()) != 0) Raise(errno);
  removeTemp.Dismiss();
}

// ---- below a folder held open ---------------------------------------------

namespace {

// errno, and the system's last error from it; -1.
int FailAt(int error) {
  errno = error;
  win::SetLastErrorFromErrno();
  errno = error;
  return -1;
}

// The kernel's form of one name in a folder; "." and ".." would lead out
// of where the name is meant to be, and a '/' past it.
bool SysPart(std::string_view name, std::string& out) {
  if (name.empty() || name == "." || name == ".." || name.find(PathDelim) != std::string_view::npos)
    return FailAt(EINVAL), false;
  if (!AnsiToSystemFileName(name, out)) return FailAt(ENOENT), false;
  return true;
}

void ToIdentity(const struct stat& st, TFileIdentity& id) {
  id.Device = UInt64(st.st_dev);
  id.Inode = UInt64(st.st_ino);
  id.Mode = Cardinal(st.st_mode);
  id.Links = UInt64(st.st_nlink);
  id.Size = Int64(st.st_size);
  id.Modified = Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// After an open of name in folder failed: a link there is ELOOP, whatever
// the system said of it (ENOTDIR for a folder's open, say).
int OpenFailed(int folder, const char* name) {
  const int error = errno;
  struct stat st;
  if (error != ENOENT && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return FailAt(ELOOP);
  return FailAt(error);
}

// What stands at name that a create or a rename may replace: nothing, or a
// plain file; the error for anything else.
int Replaceable(int folder, const char* name, struct stat& st, bool& exists) {
  exists = false;
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  exists = true;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return S_ISREG(st.st_mode) ? 0 : EEXIST;
}

}  // namespace

bool TFileIdentity::IsFile() const { return S_ISREG(mode_t(Mode)); }
bool TFileIdentity::IsFolder() const { return S_ISDIR(mode_t(Mode)); }
bool TFileIdentity::IsLink() const { return S_ISLNK(mode_t(Mode)); }

const char* TFileIdentity::KindName() const {
  const mode_t mode = mode_t(Mode);
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "a file";
}

bool FileIdentityAt(THandle Folder, std::string_view Name, TFileIdentity& Identity) {
  std::string sys;
  struct stat st;
  if (!SysPart(Name, sys)) return false;
  if (::fstatat(Folder, sys.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FailAt(errno), false;
  ToIdentity(st, Identity);
  return true;
}

bool FileIdentityOf(THandle Handle, TFileIdentity& Identity) {
  struct stat st;
  if (::fstat(Handle, &st) != 0) return FailAt(errno), false;
  ToIdentity(st, Identity);
  return true;
}

THandle FolderOpen(std::string_view Path) {
  std::string sys;
  if (!SysName(Path, sys)) return -1;
  const int fd = ::open(sys.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? fd : FailAt(errno);
}

THandle FolderOpenAt(THandle Folder, std::string_view Path, bool Create, size_t* FailedPart) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int current = -1;  // the last part opened; Folder itself until one is
  const auto fail = [&](size_t end) {
    const int error = errno;
    if (current >= 0) ::close(current);
    if (FailedPart) *FailedPart = end;
    return FailAt(error);
  };
  for (size_t pos = 0; pos < Path.size();) {
    size_t end = Path.find(PathDelim, pos);
    if (end == std::string_view::npos) end = Path.size();
    const std::string_view part = Path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    std::string sys;
    if (!SysPart(part, sys)) return fail(end);
    const int parent = current >= 0 ? current : Folder;
    int next = ::openat(parent, sys.c_str(), flags);
    if (next < 0 && errno == ENOENT && Create) {
      if (::mkdirat(parent, sys.c_str(), 0777) != 0 && errno != EEXIST) return fail(end);
      next = ::openat(parent, sys.c_str(), flags);
    }
    if (next < 0) {
      OpenFailed(parent, sys.c_str());
      return fail(end);
    }
    if (current >= 0) ::close(current);
    current = next;
  }
  if (current >= 0) return current;
  const int again = ::openat(Folder, ".", flags);
  return again >= 0 ? again : FailAt(errno);
}

THandle FileCreateAt(THandle Folder, std::string_view Name, Integer Rights, bool Read) {
  std::string sys;
  if (!SysPart(Name, sys)) return -1;
  // Another process may put something at the name between the unlink and
  // the create, which O_EXCL then refuses: looked at again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st;
    bool exists;
    if (const int error = Replaceable(Folder, sys.c_str(), st, exists)) return FailAt(error);
    if (exists && ::unlinkat(Folder, sys.c_str(), 0) != 0 && errno != ENOENT) return FailAt(errno);
    const int fd = ::openat(Folder, sys.c_str(), (Read ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode_t(Rights));
    if (fd >= 0) return fd;
    if (errno != EEXIST) return FailAt(errno);
  }
  return FailAt(EEXIST);
}

namespace {

// fd as a plain file, or closed with the error of what it is (EISDIR for
// a folder, EINVAL for the rest).
int PlainOnly(int fd, TFileIdentity* Identity, Cardinal* Mode) {
  struct stat st;
  const bool looked = ::fstat(fd, &st) == 0;
  if (looked && Mode) *Mode = Cardinal(st.st_mode);
  if (!looked || !S_ISREG(st.st_mode)) {
    const int error = !looked ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return FailAt(error);
  }
  if (Identity) ToIdentity(st, *Identity);
  return fd;
}

}  // namespace

THandle FileOpenAt(THandle Folder, std::string_view Name, Cardinal Mode, TFileIdentity* Identity) {
  static const int kAccess[4] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDONLY};
  if ((Mode & 3) == 3) return FailAt(EINVAL);
  std::string sys;
  if (!SysPart(Name, sys)) return -1;
  // O_NONBLOCK: a FIFO's open would wait for a writer; it is refused below.
  // A plain file's reads and writes do not heed it, so it stays.
  const int fd = ::openat(Folder, sys.c_str(), kAccess[Mode & 3] | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return OpenFailed(Folder, sys.c_str());
  return PlainOnly(fd, Identity, nullptr);
}

THandle FileOpenPlain(std::string_view Path, Cardinal* Mode) {
  std::string sys;
  if (!SysName(Path, sys)) return -1;
  const int fd = ::open(sys.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FailAt(errno);
  return PlainOnly(fd, nullptr, Mode);
}

bool DeleteFileAt(THandle Folder, std::string_view Name, const TFileIdentity* Expected) {
  std::string sys;
  struct stat st;
  if (!SysPart(Name, sys)) return false;
  if (::fstatat(Folder, sys.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FailAt(errno), false;
  if (S_ISDIR(st.st_mode)) return FailAt(EISDIR), false;
  if (Expected && (UInt64(st.st_dev) != Expected->Device || UInt64(st.st_ino) != Expected->Inode))
    return FailAt(ESTALE), false;
  return ::unlinkat(Folder, sys.c_str(), 0) == 0 || (FailAt(errno), false);
}

namespace {

// Name, moved from Folder into Own, is still the file Expected holding
// *Bytes: looked at through a descriptor of its own, read to its end (a
// file edited in place keeps its size and, within the clock's step, its
// time), and the name looked at again.
bool StillTheFile(int Own, const char* Name, const TFileIdentity& Expected, const std::string* Bytes) {
  const int fd = ::openat(Own, Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  TFileIdentity held;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (same) {
    ToIdentity(st, held);
    same = held.Unchanged(Expected) && (!Bytes || uint64_t(st.st_size) == Bytes->size());
  }
  std::vector<char> chunk(Bytes ? 65536 : 0);
  size_t at = 0;
  while (same && Bytes) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || size_t(n) > Bytes->size() - at || Bytes->compare(at, size_t(n), chunk.data(), size_t(n)) != 0) {
      same = false;
      break;
    }
    if (n == 0) break;
    at += size_t(n);
  }
  same = same && (!Bytes || at == Bytes->size());
  TFileIdentity named;
  same = same && ::fstatat(Own, Name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (ToIdentity(st, named), named.SameFile(held));
  ::close(fd);
  return same;
}

// A new folder of this process's own in Folder, open, that no other user
// may enter (mode 0700, owned by this user); -1 with errno set when none
// can be made there. Its name goes to Name.
int MakeOwnFolder(int Folder, std::string& Name) {
  static std::atomic<unsigned> asides{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    Name = ".removing-" + std::to_string(::getpid()) + "-" + std::to_string(++asides);
    if (::mkdirat(Folder, Name.c_str(), 0700) == 0) break;
    if (errno != EEXIST) return -1;
    if (attempt == 15) return -1;
  }
  const int own = ::openat(Folder, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (own < 0) return -1;
  // Another user may have put a folder of theirs at the name meanwhile: it
  // must be this user's, and closed to everyone else.
  struct stat st;
  if (::fstat(own, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700) {
    ::close(own);
    errno = EPERM;
    return -1;
  }
  return own;
}

}  // namespace

TRemoveResult RemoveFileIfUnchanged(THandle Folder, std::string_view Name, const TFileIdentity& Expected,
                                    const std::string* Bytes, std::string* Aside) {
  if (Aside) Aside->clear();
  std::string name;
  if (!SysPart(Name, name)) return rrKept;
  struct stat st;
  // What is not even that file now is never moved.
  if (::fstatat(Folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return rrKept;
  TFileIdentity there;
  ToIdentity(st, there);
  if (!there.Unchanged(Expected)) return rrKept;
  // Moved into a folder of the caller's own, which no other user can
  // enter: what is checked there is what goes, whatever another process
  // puts at Name, or at the folder's name, meanwhile (the folder is reached
  // through its descriptor only).
  std::string ownName;
  const int own = MakeOwnFolder(Folder, ownName);
  if (own < 0) return FailAt(errno), rrRefused;
  if (Aside) *Aside = ownName + "/" + std::string(Name);
  TFileIdentity ownIdentity;
  FileIdentityOf(own, ownIdentity);
  // The folder goes again once empty, only while its name is still it.
  const auto dropOwn = [&] {
    TFileIdentity named;
    if (FileIdentityAt(Folder, ownName, named) && named.SameFile(ownIdentity))
      ::unlinkat(Folder, ownName.c_str(), AT_REMOVEDIR);
    ::close(own);
  };
  if (::renameat2(Folder, name.c_str(), own, name.c_str(), RENAME_NOREPLACE) != 0) {
    // A file system without no-replace renames: the folder is new and the
    // caller's, so nothing of anyone else's is in it.
    const int error = errno;
    if ((error != EINVAL && error != ENOSYS) || ::renameat(Folder, name.c_str(), own, name.c_str()) != 0) {
      const int refused = error != EINVAL && error != ENOSYS ? error : errno;
      dropOwn();
      // Gone meanwhile, or another's in a folder this user may not take
      // files from (a sticky one).
      if (refused == ENOENT) return rrKept;
      return FailAt(refused), rrRefused;
    }
  }
  if (StillTheFile(own, name.c_str(), Expected, Bytes) && ::unlinkat(own, name.c_str(), 0) == 0) {
    dropOwn();
    return rrRemoved;
  }
  if (::renameat2(own, name.c_str(), Folder, name.c_str(), RENAME_NOREPLACE) == 0 ||
      ((errno == EINVAL || errno == ENOSYS) && ::fstatat(Folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
       ::renameat(own, name.c_str(), Folder, name.c_str()) == 0)) {
    dropOwn();
    return rrKept;
  }
  ::close(own);
  return rrLeftAside;
}

bool RemoveDirAt(THandle Folder, std::string_view Name) {
  std::string sys;
  if (!SysPart(Name, sys)) return false;
  return ::unlinkat(Folder, sys.c_str(), AT_REMOVEDIR) == 0 || (FailAt(errno), false);
}

bool RenameFileAt(THandle Folder, std::string_view OldName, std::string_view NewName,
                  const TFileIdentity* Expected) {
  std::string from, to;
  if (!SysPart(OldName, from) || !SysPart(NewName, to)) return false;
  struct stat st;
  bool exists;
  if (const int error = Replaceable(Folder, to.c_str(), st, exists)) return FailAt(error), false;
  if (Expected) {
    if (::fstatat(Folder, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FailAt(errno), false;
    if (UInt64(st.st_dev) != Expected->Device || UInt64(st.st_ino) != Expected->Inode)
      return FailAt(ESTALE), false;
  }
  return ::renameat(Folder, from.c_str(), Folder, to.c_str()) == 0 || (FailAt(errno), false);
}

// ---- searching -------------------------------------------------------------

namespace {

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with back-tracking to the last '*'.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AnsiUpperChar(mask[m]) == AnsiUpperChar(name[n]))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

struct SearchState {
  std::vector<TSearchRec> Entries;
  size_t Next = 0;
};

Integer Deliver(TSearchRec& F) {
  auto* s = static_cast<SearchState*>(F.FindHandle.get());
  if (!s || s->Next >= s->Entries.size()) return Integer(ERROR_NO_MORE_FILES);
  const TSearchRec& e = s->Entries[s->Next++];
  F.Time = e.Time;
  F.Size = e.Size;
  F.Attr = e.Attr;
  F.Name = e.Name;
  return 0;
}

}  // namespace

Integer FindFirst(std::string_view Path, Integer Attr, TSearchRec& F) {
  FindClose(F);
  std::string dir = ExtractFilePath(Path);
  std::string mask = ExtractFileName(Path);
  if (mask == "*.*") mask = "*";  // also names without a dot, as Windows
  std::string sysDir;
  if (dir.empty()) dir = "./";
  if (!AnsiToSystemFileName(dir, sysDir)) return Integer(win::ERROR_PATH_NOT_FOUND);
  DIR* d = ::opendir(sysDir.c_str());
  if (!d) return Integer(errno == ENOENT ? win::ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faDirectory);
  auto state = std::make_shared<SearchState>();
  while (dirent* ent = ::readdir(d)) {
    std::string name;
    // Names outside the code page cannot be opened by name: skip them.
    if (!SystemToAnsiFileName(ent->d_name, name)) continue;
    if (!MatchesMask(name, mask)) continue;
    struct stat st;
    if (::fstatat(dirfd(d), ent->d_name, &st, 0) != 0) continue;
    TSearchRec r;
    r.Name = name;
    r.Size = S_ISDIR(st.st_mode) ? 0 : Int64(st.st_size);
    r.Time = DateTimeToFileDate(ModificationTime(st));
    if (S_ISDIR(st.st_mode)) r.Attr |= faDirectory;
    if (name[0] == '.' && name != "." && name != "..") r.Attr |= faHidden;
    if (!(st.st_mode & S_IWUSR)) r.Attr |= faReadOnly;
    if (r.Attr & F.ExcludeAttr) continue;
    state->Entries.push_back(std::move(r));
  }
  ::closedir(d);
  std::sort(state->Entries.begin(), state->Entries.end(),
            [](const TSearchRec& a, const TSearchRec& b) {
              return AnsiUpperCase(a.Name) < AnsiUpperCase(b.Name);
            });
  F.FindHandle = state;
  if (state->Entries.empty()) {
    FindClose(F);
    return Integer(win::ERROR_FILE_NOT_FOUND);
  }
  return Deliver(F);
}

Integer FindNext(TSearchRec& F) { return Deliver(F); }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

}  // namespace rtl
