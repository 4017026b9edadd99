#include "app/OutputFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"

namespace app {

std::string SystemErrorText(int Errno) {
  return rtl::SysErrorMessage(rtl::Integer(win::ErrorFromErrno(Errno)));
}

namespace {

// Count bytes of Data by Put (FileWrite or FileWriteAt), at most an
// Integer's worth at a time; raises naming Path when the system refuses.
template <class TPut>
void WriteAllBy(const void* Data, size_t Count, const std::string& Path, const TPut& Put) {
  const auto* p = static_cast<const uint8_t*>(Data);
  constexpr size_t MaxChunk = size_t(1) << 30;
  for (size_t done = 0; done < Count;) {
    const rtl::Integer chunk = rtl::Integer(Count - done < MaxChunk ? Count - done : MaxChunk);
    const rtl::Integer n = Put(p + done, chunk, done);
    if (n != chunk)
      throw rtl::EWriteError("Cannot write file \"" + Path + "\". " + rtl::SysErrorMessage(rtl::GetLastOSError()));
    done += size_t(n);
  }
}

}  // namespace

void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path) {
  WriteAllBy(Data, Count, Path, [&](const void* from, rtl::Integer bytes, size_t) { return rtl::FileWrite(Fd, from, bytes); });
}

void WriteAllAt(int Fd, const void* Data, size_t Count, uint64_t Offset, const std::string& Path) {
  WriteAllBy(Data, Count, Path, [&](const void* from, rtl::Integer bytes, size_t done) {
    return rtl::FileWriteAt(Fd, from, bytes, rtl::Int64(Offset + done));
  });
}

bool TPathParts::Next(std::string& Part) {
  while (FFrom < FPath.size()) {
    size_t end = FPath.find('/', FFrom);
    if (end == std::string::npos) end = FPath.size();
    const size_t from = FFrom;
    FFrom = end + 1;
    if (end == from) continue;
    Part.assign(FPath, from, end - from);
    FEnd = end;
    return true;
  }
  return false;
}

std::string LinkInTheWayText(const std::string& Link) {
  return "\"" + Link + "\" is a link: a Split writes nothing through a link";
}

void RaiseLinkInTheWay(const std::string& Link) { throw rtl::EInOutError(LinkInTheWayText(Link)); }

THeldFile& THeldFile::operator=(THeldFile&& Other) noexcept {
  if (this != &Other) {
    Close();
    FHandle = Other.Release();
  }
  return *this;
}

void THeldFile::Close() noexcept {
  if (FHandle < 0) return;
  const int error = errno;
  ::close(FHandle);
  FHandle = -1;
  errno = error;
}

std::string RemovalMovedText(const std::string& Folder) {
  return "\"" + Folder + "\" was moved or replaced while the Split removed the earlier tiles in it";
}

std::string NotAFolderText(const std::string& Path, const char* Kind) {
  return "\"" + Path + "\" is " + Kind + ", not a folder: a Split makes a folder of that name";
}

std::string NotAFileText(const std::string& Path, const char* Kind) {
  return "\"" + Path + "\" is " + Kind + ", not a file: a Split writes a file of that name";
}

namespace {

// Folders held at once, the most recently used: a Deep Zoom run's chain and
// every level, the viewer's folders, and the Zoomify tile groups of the rows
// being read and written.
constexpr size_t HeldFolderLimit = 64;

// What stands at Name in Folder, when it is neither nothing nor a plain file
// ("" otherwise).
std::string KindAt(int Folder, const std::string& Name) {
  rtl::TFileIdentity there;
  if (Folder < 0 || !rtl::FileIdentityAt(Folder, Name, there) || there.IsFile()) return std::string();
  return there.KindName();
}

[[noreturn]] void RaiseCreateError(const std::string& File, int Error, const std::string& Kind = std::string()) {
  const std::string reason = Kind.empty() ? SystemErrorText(Error) : "It is " + Kind + ", not a file";
  throw rtl::EFCreateError("Cannot create file \"" + File + "\". " + reason);
}

// The descriptor, or none with errno kept as the call left it.
THeldFile Held(rtl::THandle Handle) {
  const int error = errno;
  THeldFile held(Handle);
  errno = error;
  return held;
}

// The moved-or-replaced text of a folder held.
std::string MovedText(const std::string& Folder) {
  return "\"" + Folder + "\" was moved or replaced while the Split wrote in it";
}

}  // namespace

struct TOutputFolder::THeld {
  rtl::THandle Fd = -1;
  THeldPtr Parent;      // none: the output folder itself
  std::string Name;     // its name in its parent
  std::string Below;    // its name below the output folder
  rtl::TFileIdentity Identity;
  ~THeld() {
    if (Fd >= 0) ::close(Fd);
  }
};

bool TOutputFolder::Open(const std::string& Folder) {
  Close();
  FHandle = rtl::FolderOpen(rtl::ExcludeTrailingPathDelimiter(Folder).empty() ? "/" : Folder);
  if (FHandle < 0) return false;
  FPath = rtl::IncludeTrailingPathDelimiter(Folder);
  return true;
}

void TOutputFolder::Close() noexcept {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FHeld.clear();
    FLetGo.clear();
  }
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FPath.clear();
}

std::string TOutputFolder::Below(const std::string& File) const {
  if (File.compare(0, FPath.size(), FPath) == 0) return File.substr(FPath.size());
  if (File == rtl::ExcludeTrailingPathDelimiter(FPath)) return std::string();
  throw rtl::EInOutError("\"" + File + "\" is not in the output folder \"" + FPath + "\"");
}

TOutputFolder::TFolderRef TOutputFolder::Hold(const std::string& BelowName, bool Create, size_t* FailedPart) const {
  const std::string below = rtl::ExcludeTrailingPathDelimiter(BelowName);
  TFolderRef ref;
  if (below.empty()) {
    ref.Fd = FHandle;
    return ref;
  }
  std::lock_guard<std::mutex> lock(FLock);
  ++FUses;
  auto found = FHeld.find(below);
  if (found != FHeld.end()) {
    found->second.Used = FUses;
    ref.Held = found->second.Held;
    ref.Fd = ref.Held->Fd;
    return ref;
  }
  // From the deepest folder on the way held already, one part at a time.
  THeldPtr parent;
  size_t from = 0;
  for (size_t slash = below.rfind('/'); slash != std::string::npos && slash > 0;
       slash = below.rfind('/', slash - 1)) {
    const auto up = FHeld.find(below.substr(0, slash));
    if (up != FHeld.end()) {
      parent = up->second.Held;
      up->second.Used = FUses;
      from = slash + 1;
      break;
    }
  }
  TPathParts parts(below, from);
  for (std::string part; parts.Next(part);) {
    const size_t end = parts.End();
    size_t failed = 0;
    const rtl::THandle fd = rtl::FolderOpenAt(parent ? parent->Fd : FHandle, part, Create, &failed);
    if (fd < 0) {
      if (FailedPart) *FailedPart = end;
      return TFolderRef();
    }
    auto held = std::make_shared<THeld>();
    held->Fd = fd;
    held->Parent = parent;
    held->Name = part;
    held->Below = below.substr(0, end);
    rtl::FileIdentityOf(fd, held->Identity);
    parent = held;
    FHeld[held->Below] = TEntry{held, FUses};
  }
  // The least recently used go beyond the limit; they are checked with the
  // rest at the next check.
  while (FHeld.size() > HeldFolderLimit) {
    auto oldest = FHeld.begin();
    for (auto e = FHeld.begin(); e != FHeld.end(); ++e)
      if (e->second.Used < oldest->second.Used) oldest = e;
    FLetGo.push_back(oldest->second.Held);
    FHeld.erase(oldest);
  }
  ref.Held = parent;
  ref.Fd = parent->Fd;
  return ref;
}

std::string TOutputFolder::Moved(const THeld& Held) const {
  const int parent = Held.Parent ? Held.Parent->Fd : FHandle;
  const std::string folder = FPath + Held.Below;
  size_t failed = 0;
  const THeldFile there(rtl::FolderOpenAt(parent, Held.Name, false, &failed));
  if (!there) return errno == ELOOP ? LinkInTheWayText(folder) : MovedText(folder);
  rtl::TFileIdentity identity;
  if (!rtl::FileIdentityOf(there.Get(), identity) || !identity.SameFile(Held.Identity)) return MovedText(folder);
  return std::string();
}

void TOutputFolder::CheckHeldFolders(bool All) const {
  std::vector<THeldPtr> folders;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& [below, entry] : FHeld)
      if (All || entry.Used > FChecked) folders.push_back(entry.Held);
    folders.insert(folders.end(), FLetGo.begin(), FLetGo.end());
    FLetGo.clear();
    FChecked = FUses;
  }
  // With the folders on their way, each checked in its parent from the top
  // down: a folder moved takes its own along, and is the one named.
  for (size_t i = 0; i < folders.size(); ++i)
    if (folders[i]->Parent) folders.push_back(folders[i]->Parent);
  std::sort(folders.begin(), folders.end(), [](const THeldPtr& a, const THeldPtr& b) {
    return a->Below.size() != b->Below.size() ? a->Below.size() < b->Below.size() : a->Below < b->Below;
  });
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const THeldPtr& folder : folders) {
    const std::string moved = Moved(*folder);
    if (!moved.empty()) throw rtl::EInOutError(moved);
  }
}

void TOutputFolder::ForgetFolders() const {
  std::lock_guard<std::mutex> lock(FLock);
  FHeld.clear();
  FLetGo.clear();
}

void TOutputFolder::RaiseFolderError(const std::string& Folder, int Error) const {
  // Something else at the folder's name: said as what it is, not as the
  // system's "not a folder" (which reads as a path not found).
  if (Error == ENOTDIR || Error == EEXIST) {
    rtl::TFileIdentity there;
    if (Identity(Folder, there) && !there.IsFolder()) throw rtl::EInOutError(NotAFolderText(Folder, there.KindName()));
  }
  throw rtl::EInOutError("Cannot create folder \"" + Folder + "\". " + SystemErrorText(Error),
                         rtl::Integer(win::ErrorFromErrno(Error)));
}

THeldFile TOutputFolder::OpenFolder(const std::string& Folder, bool Create) const {
  const std::string below = Below(Folder);
  size_t failed = 0;
  const rtl::THandle handle = rtl::FolderOpenAt(FHandle, below, Create, &failed);
  if (handle >= 0) return THeldFile(handle);
  const int error = errno;
  const std::string part = FPath + below.substr(0, failed);
  if (error == ELOOP) RaiseLinkInTheWay(part);
  if (Create) RaiseFolderError(part, error);
  errno = error;
  return THeldFile();
}

void TOutputFolder::MakeFolder(const std::string& Folder) const {
  const std::string below = Below(Folder);
  size_t failed = 0;
  if (Hold(below, true, &failed)) return;
  const int error = errno;
  const std::string part = FPath + below.substr(0, failed);
  if (error == ELOOP) RaiseLinkInTheWay(part);
  RaiseFolderError(part, error);
}

THeldFile TOutputFolder::HeldFolder(const std::string& Folder) const {
  const std::string below = Below(Folder);
  size_t failed = 0;
  const TFolderRef folder = Hold(below, false, &failed);
  if (!folder) {
    if (errno == ELOOP) RaiseLinkInTheWay(FPath + below.substr(0, failed));
    return THeldFile();
  }
  // Its own descriptor: the one held may be let go of meanwhile.
  return Held(::fcntl(folder.Fd, F_DUPFD_CLOEXEC, 0));
}

TOutputFolder::TFolderRef TOutputFolder::FolderOf(const std::string& File, std::string& Name, bool Raise,
                                                  std::string* Link) const {
  const std::string below = rtl::ExcludeTrailingPathDelimiter(Below(File));
  const size_t slash = below.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : below.substr(0, slash);
  Name = below.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t failed = 0;
  TFolderRef ref = Hold(folder, false, &failed);
  if (!ref && errno == ELOOP) {
    const std::string link = FPath + folder.substr(0, failed);
    if (Raise) RaiseLinkInTheWay(link);
    if (Link) *Link = link;
    errno = ELOOP;
  }
  return ref;
}

THeldFile TOutputFolder::CreateFile(const std::string& File, rtl::TFileIdentity* Made, bool Read) const {
  std::string name;
  const TFolderRef folder = FolderOf(File, name, true);
  if (!folder) {
    const int error = errno;
    // Something other than a folder on the way: said as what it is.
    if (error == ENOTDIR) {
      const std::string why = FolderInTheWay(rtl::ExtractFilePath(File));
      if (!why.empty()) throw rtl::EInOutError(why);
    }
    RaiseCreateError(File, error);
  }
  // A folder moved or replaced since the run opened it is left alone from
  // then on: an earlier file of this name in it stays, and nothing new goes
  // in (the check after the write named the move, but the file had gone in).
  if (const std::string moved = MovedOnTheWay(folder); !moved.empty()) throw rtl::EInOutError(moved);
  THeldFile file(rtl::FileCreateAt(folder.Fd, name, 0666, Read));
  if (!file) {
    const int error = errno;
    if (error == ELOOP) RaiseLinkInTheWay(rtl::ExcludeTrailingPathDelimiter(File));
    RaiseCreateError(File, error, error == EEXIST || error == EISDIR ? KindAt(folder.Fd, name) : std::string());
  }
  if (Made && !rtl::FileIdentityOf(file.Get(), *Made)) *Made = rtl::TFileIdentity();
  return file;
}

THeldFile TOutputFolder::OpenFile(const std::string& File, rtl::Cardinal Mode, std::string* Link,
                                  rtl::TFileIdentity* Identity) const {
  std::string name;
  const TFolderRef folder = FolderOf(File, name, false, Link);
  if (!folder) return THeldFile();
  const rtl::THandle handle = rtl::FileOpenAt(folder.Fd, name, Mode, Identity);
  if (handle < 0 && errno == ELOOP && Link) *Link = rtl::ExcludeTrailingPathDelimiter(File);
  return Held(handle);
}

void TOutputFolder::WriteWholeFile(const std::string& File, const void* Data, size_t Size,
                                   rtl::TFileIdentity* Made) const {
  rtl::TFileIdentity made;
  THeldFile file = CreateFile(File, &made);
  try {
    WriteAll(file.Get(), Data, Size, File);
  } catch (...) {
    file.Close();
    DeleteFile(File, &made);
    throw;
  }
  // Its size and time as written, for a later comparison.
  if (Made) rtl::FileIdentityOf(file.Get(), made);
  if (!rtl::FileCloseChecked(file.Release())) {
    const int error = errno;
    DeleteFile(File, &made);
    throw rtl::EWriteError("Cannot write file \"" + File + "\". " + SystemErrorText(error));
  }
  if (Made) *Made = made;
}

bool ReadSized(int Fd, size_t Size, std::string& Bytes) {
  Bytes.resize(Size);
  size_t got = 0;
  for (;;) {
    char extra;
    char* to = got < Size ? Bytes.data() + got : &extra;
    const ssize_t n = ::read(Fd, to, got < Size ? Size - got : 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (got >= Size) return errno = EFBIG, false;  // grown since it was looked at
    got += size_t(n);
  }
  Bytes.resize(got);
  return true;
}

bool TOutputFolder::ReadWholeFile(const std::string& File, std::string& Bytes, rtl::TFileIdentity* Identity,
                                  size_t Limit) const {
  rtl::TFileIdentity opened;
  const THeldFile file = OpenFile(File, rtl::fmOpenRead, nullptr, &opened);
  if (!file) return false;
  if (uint64_t(opened.Size) > Limit) return errno = EFBIG, false;
  if (Identity) *Identity = opened;
  return ReadSized(file.Get(), size_t(opened.Size), Bytes) && Bytes.size() <= Limit;
}

bool TOutputFolder::ReadFileOfSize(const std::string& File, const std::vector<size_t>& Sizes, std::string& Bytes,
                                   rtl::TFileIdentity* Identity) const {
  rtl::TFileIdentity opened;
  const THeldFile file = OpenFile(File, rtl::fmOpenRead, nullptr, &opened);
  if (!file) return false;
  if (std::find(Sizes.begin(), Sizes.end(), size_t(opened.Size)) == Sizes.end()) return errno = EFBIG, false;
  if (Identity) *Identity = opened;
  return ReadSized(file.Get(), size_t(opened.Size), Bytes) && Bytes.size() == size_t(opened.Size);
}

bool TOutputFolder::Identity(const std::string& File, rtl::TFileIdentity& Identity) const {
  std::string name;
  const TFolderRef folder = FolderOf(File, name, false);
  return folder && rtl::FileIdentityAt(folder.Fd, name, Identity);
}

std::string TOutputFolder::MovedOnTheWay(const TFolderRef& Folder) const {
  for (const THeld* held = Folder.Held.get(); held; held = held->Parent.get())
    if (std::string moved = Moved(*held); !moved.empty()) return moved;
  return std::string();
}

bool TOutputFolder::InPlace(const TFolderRef& Folder) const {
  if (!MovedOnTheWay(Folder).empty()) return errno = ESTALE, false;
  return true;
}

bool TOutputFolder::DeleteFile(const std::string& File, const rtl::TFileIdentity* Expected) const {
  std::string name;
  const TFolderRef folder = FolderOf(File, name, false);
  rtl::TFileIdentity there;
  if (!folder || !rtl::FileIdentityAt(folder.Fd, name, there) || !there.IsFile()) return false;
  // A file of an earlier run's goes only from a folder still in place.
  if (!Expected && !InPlace(folder)) return false;
  if (Expected && !there.SameFile(*Expected)) return false;
  return rtl::DeleteFileAt(folder.Fd, name, &there);
}

rtl::TRemoveResult TOutputFolder::RemoveIfUnchanged(const std::string& File, const rtl::TFileIdentity& Expected,
                                                    const std::string* Bytes, std::string* Aside) const {
  std::string name;
  const TFolderRef folder = FolderOf(File, name, false);
  // Nothing goes from a folder another process moved or replaced: what is
  // in it went with it.
  if (!folder || name.empty() || !InPlace(folder)) return rtl::rrKept;
  std::string aside;
  const rtl::TRemoveResult result = rtl::RemoveFileIfUnchanged(folder.Fd, name, Expected, Bytes, &aside);
  if (Aside) *Aside = rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(File)) + aside;
  return result;
}

bool TOutputFolder::RemoveFolder(const std::string& Folder) const {
  std::string name;
  const TFolderRef parent = FolderOf(Folder, name, false);
  if (!parent || name.empty() || !InPlace(parent) || !rtl::RemoveDirAt(parent.Fd, name)) return false;
  // Nothing is written in it again.
  const std::string below = rtl::ExcludeTrailingPathDelimiter(Below(Folder));
  const auto inIt = [&](const std::string& held) {
    return held == below || held.compare(0, below.size() + 1, below + "/") == 0;
  };
  std::lock_guard<std::mutex> lock(FLock);
  for (auto e = FHeld.begin(); e != FHeld.end();) e = inIt(e->first) ? FHeld.erase(e) : std::next(e);
  FLetGo.erase(std::remove_if(FLetGo.begin(), FLetGo.end(), [&](const THeldPtr& held) { return inIt(held->Below); }),
               FLetGo.end());
  return true;
}

bool TOutputFolder::RenameFile(const std::string& From, const std::string& To,
                               const rtl::TFileIdentity& Expected) const {
  std::string name;
  const TFolderRef folder = FolderOf(From, name, false);
  return folder && rtl::RenameFileAt(folder.Fd, name, rtl::ExtractFileName(To), &Expected);
}

std::string TOutputFolder::LinkOnTheWay(const std::string& File) const {
  const std::string below = rtl::ExcludeTrailingPathDelimiter(Below(File));
  const size_t slash = below.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : below.substr(0, slash);
  const std::string name = below.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t failed = 0;
  // Afresh from the top: a folder held may have been moved for a link.
  const THeldFile held(folder.empty() ? -1 : rtl::FolderOpenAt(FHandle, folder, false, &failed));
  if (!folder.empty() && !held) return errno == ELOOP ? FPath + folder.substr(0, failed) : std::string();
  rtl::TFileIdentity there;
  if (!name.empty() && rtl::FileIdentityAt(held ? held.Get() : FHandle, name, there) && there.IsLink())
    return rtl::ExcludeTrailingPathDelimiter(File);
  return std::string();
}

std::string TOutputFolder::FolderInTheWay(const std::string& Folder) const {
  const std::string below = rtl::ExcludeTrailingPathDelimiter(Below(Folder));
  THeldFile current;
  TPathParts parts(below);
  for (std::string part; parts.Next(part);) {
    const std::string path = FPath + below.substr(0, parts.End());
    const int parent = current ? current.Get() : FHandle;
    rtl::TFileIdentity there;
    // Nothing there: the Split makes it, and what is below it.
    if (!rtl::FileIdentityAt(parent, part, there)) return std::string();
    if (there.IsLink()) return LinkInTheWayText(path);
    if (!there.IsFolder()) return NotAFolderText(path, there.KindName());
    THeldFile next(rtl::FolderOpenAt(parent, part, false));
    if (!next) return errno == ELOOP ? LinkInTheWayText(path) : std::string();
    current = std::move(next);
  }
  return std::string();
}

std::string TOutputFolder::InTheWay(const std::string& File) const {
  const std::string folder = rtl::ExtractFilePath(rtl::ExcludeTrailingPathDelimiter(File));
  if (folder.size() > FPath.size()) {
    const std::string why = FolderInTheWay(folder);
    if (!why.empty()) return why;
  }
  const std::string link = LinkOnTheWay(File);
  if (!link.empty()) return LinkInTheWayText(link);
  rtl::TFileIdentity there;
  if (Identity(File, there) && !there.IsFile()) return NotAFileText(rtl::ExcludeTrailingPathDelimiter(File), there.KindName());
  return std::string();
}

namespace {
std::atomic<TOutputLock::TLockCall> gLockCall{nullptr};

int LockCall(int Fd, int Operation) {
  const TOutputLock::TLockCall call = gLockCall.load();
  return call ? call(Fd, Operation) : ::flock(Fd, Operation);
}
}  // namespace

void TOutputLock::SetLockCall(TLockCall Call) { gLockCall.store(Call); }

TOutputLock::TResult TOutputLock::Take(const TOutputFolder& Folder) {
  Release();
  FError = 0;
  // The folder's own descriptor, for the release, whenever that comes.
  FFolder = ::fcntl(Folder.Handle(), F_DUPFD_CLOEXEC, 0);
  if (FFolder < 0) {
    FError = errno;
    return olNoLock;
  }
  rtl::TFileIdentity made;  // the lock file this attempt made
  const auto refuse = [&](TResult result, int error) {
    FError = error;
    // Only while its name is still the file made, and the file has no
    // other name.
    // (never when another run holds it: that run's lock is on it).
    rtl::TFileIdentity there;
    if (result == olNoLock && made.Known() && rtl::FileIdentityAt(FFolder, FileName, there) &&
        there.SameFile(made) && there.Links == 1)
      rtl::DeleteFileAt(FFolder, FileName, &there);
    ::close(FFolder);
    FFolder = -1;
    return result;
  };
  // The holder removes the file as it lets go: a lock won on a file no
  // longer in the folder is no lock, and the file is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    made = rtl::TFileIdentity();
    // Made readable by everyone, whatever the umask; its maker may write
    // it, so its maker's next run opens it for writing too.
    int fd = ::openat(FFolder, FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::fchmod(fd, 0644);
      rtl::FileIdentityOf(fd, made);
    } else if (errno == EEXIST) {
      // Never through a link, and never a FIFO's wait for a writer. For
      // writing where this user may, else for reading.
      fd = rtl::FileOpenAt(FFolder, FileName, rtl::fmOpenReadWrite);
      if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = rtl::FileOpenAt(FFolder, FileName, rtl::fmOpenRead);
    }
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) continue;  // gone between the two opens
      return refuse(error == ELOOP || error == EISDIR || error == EINVAL ? olInTheWay : olNoLock, error);
    }
    if (LockCall(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return refuse(error == EWOULDBLOCK ? olBusy : olNoLock, error);
    }
    rtl::TFileIdentity held, named;
    if (rtl::FileIdentityOf(fd, held) && rtl::FileIdentityAt(FFolder, FileName, named) && held.SameFile(named)) {
      FFd = fd;
      FMade = made;
      return olTaken;
    }
    ::close(fd);
  }
  return refuse(olNoLock, EAGAIN);
}

void TOutputLock::Release() noexcept {
  if (FFd >= 0) {
    // Removed while still held, so no other run can take the lock of a
    // file that is about to go; only the file this run made, still empty:
    // one that was there before (a file of the user's, one a crashed run
    // left) is not this run's to remove.
    rtl::TFileIdentity held;
    if (rtl::FileIdentityOf(FFd, held) && FMade.Known() && held.SameFile(FMade) && held.Links == 1 &&
        held.Size == 0)
      rtl::DeleteFileAt(FFolder, FileName, &held);
    ::close(FFd);
    FFd = -1;
  }
  FMade = rtl::TFileIdentity();
  if (FFolder >= 0) ::close(FFolder);
  FFolder = -1;
}

}  // namespace app
