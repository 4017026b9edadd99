#include "app/OutputFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"

namespace app {

std::string SystemErrorText(int Errno) {
  return rtl::SysErrorMessage(rtl::Integer(win::ErrorFromErrno(Errno)));
}

void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path) {
  const auto* p = static_cast<const uint8_t*>(Data);
  // FileWrite takes at most an Integer's worth at a time.
  constexpr size_t MaxChunk = size_t(1) << 30;
  while (Count > 0) {
    const rtl::Integer chunk = rtl::Integer(Count < MaxChunk ? Count : MaxChunk);
    const rtl::Integer n = rtl::FileWrite(Fd, p, chunk);
    if (n != chunk)
      throw rtl::EWriteError("Cannot write file \"" + Path + "\". " +
                             rtl::SysErrorMessage(rtl::GetLastOSError()));
    p += n;
    Count -= size_t(n);
  }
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

namespace {

[[noreturn]] void RaiseCreateError(const std::string& File, int Error) {
  throw rtl::EFCreateError("Cannot create file \"" + File + "\". " + SystemErrorText(Error));
}

// The descriptor, or none with errno kept as the call left it.
THeldFile Held(rtl::THandle Handle) {
  const int error = errno;
  THeldFile held(Handle);
  errno = error;
  return held;
}

}  // namespace

bool TOutputFolder::Open(const std::string& Folder) {
  Close();
  FHandle = rtl::FolderOpen(rtl::ExcludeTrailingPathDelimiter(Folder).empty() ? "/" : Folder);
  if (FHandle < 0) return false;
  FPath = rtl::IncludeTrailingPathDelimiter(Folder);
  return true;
}

void TOutputFolder::Close() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FPath.clear();
}

std::string TOutputFolder::Below(const std::string& File) const {
  if (File.compare(0, FPath.size(), FPath) == 0) return File.substr(FPath.size());
  if (File == rtl::ExcludeTrailingPathDelimiter(FPath)) return std::string();
  throw rtl::EInOutError("\"" + File + "\" is not in the output folder \"" + FPath + "\"");
}

THeldFile TOutputFolder::OpenFolder(const std::string& Folder, bool Create) const {
  const std::string below = Below(Folder);
  size_t failed = 0;
  const rtl::THandle handle = rtl::FolderOpenAt(FHandle, below, Create, &failed);
  if (handle >= 0) return THeldFile(handle);
  const int error = errno;
  const std::string part = FPath + below.substr(0, failed);
  if (error == ELOOP) RaiseLinkInTheWay(part);
  if (Create)
    throw rtl::EInOutError("Cannot create folder \"" + part + "\". " + SystemErrorText(error),
                           rtl::Integer(win::ErrorFromErrno(error)));
  errno = error;
  return THeldFile();
}

THeldFile TOutputFolder::FolderOf(const std::string& File, std::string& Name, bool Raise,
                                  std::string* Link) const {
  const std::string below = rtl::ExcludeTrailingPathDelimiter(Below(File));
  const size_t slash = below.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : below.substr(0, slash);
  Name = below.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t failed = 0;
  const rtl::THandle handle = rtl::FolderOpenAt(FHandle, folder, false, &failed);
  if (handle < 0 && errno == ELOOP) {
    const std::string link = FPath + folder.substr(0, failed);
    if (Raise) RaiseLinkInTheWay(link);
    if (Link) *Link = link;
    errno = ELOOP;
  }
  return Held(handle);
}

THeldFile TOutputFolder::CreateFile(const std::string& File, rtl::TFileIdentity* Made) const {
  std::string name;
  const THeldFile folder = FolderOf(File, name, true);
  if (!folder) RaiseCreateError(File, errno);
  THeldFile file(rtl::FileCreateAt(folder.Get(), name));
  if (!file) {
    const int error = errno;
    if (error == ELOOP) RaiseLinkInTheWay(rtl::ExcludeTrailingPathDelimiter(File));
    RaiseCreateError(File, error);
  }
  if (Made && !rtl::FileIdentityOf(file.Get(), *Made)) *Made = rtl::TFileIdentity();
  return file;
}

THeldFile TOutputFolder::OpenFile(const std::string& File, rtl::Cardinal Mode, std::string* Link) const {
  std::string name;
  const THeldFile folder = FolderOf(File, name, false, Link);
  if (!folder) return THeldFile();
  const rtl::THandle handle = rtl::FileOpenAt(folder.Get(), name, Mode);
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
  if (::close(file.Release()) != 0) {
    const int error = errno;
    DeleteFile(File, &made);
    throw rtl::EWriteError("Cannot write file \"" + File + "\". " + SystemErrorText(error));
  }
  if (Made) *Made = made;
}

bool TOutputFolder::ReadWholeFile(const std::string& File, std::string& Bytes, rtl::TFileIdentity* Identity) const {
  const THeldFile file = OpenFile(File, rtl::fmOpenRead);
  if (!file) return false;
  if (Identity && !rtl::FileIdentityOf(file.Get(), *Identity)) return false;
  Bytes.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    Bytes.append(chunk, size_t(n));
  }
}

bool TOutputFolder::Identity(const std::string& File, rtl::TFileIdentity& Identity) const {
  std::string name;
  const THeldFile folder = FolderOf(File, name, false);
  return folder && rtl::FileIdentityAt(folder.Get(), name, Identity);
}

bool TOutputFolder::DeleteFile(const std::string& File, const rtl::TFileIdentity* Expected) const {
  std::string name;
  const THeldFile folder = FolderOf(File, name, false);
  rtl::TFileIdentity there;
  if (!folder || !rtl::FileIdentityAt(folder.Get(), name, there) || !there.IsFile()) return false;
  if (Expected && !there.SameFile(*Expected)) return false;
  return rtl::DeleteFileAt(folder.Get(), name, &there);
}

bool TOutputFolder::RemoveFolder(const std::string& Folder) const {
  std::string name;
  const THeldFile parent = FolderOf(Folder, name, false);
  return parent && !name.empty() && rtl::RemoveDirAt(parent.Get(), name);
}

bool TOutputFolder::RenameFile(const std::string& From, const std::string& To,
                               const rtl::TFileIdentity& Expected) const {
  std::string name;
  const THeldFile folder = FolderOf(From, name, false);
  return folder && rtl::RenameFileAt(folder.Get(), name, rtl::ExtractFileName(To), &Expected);
}

std::string TOutputFolder::LinkOnTheWay(const std::string& File) const {
  std::string name, link;
  const THeldFile folder = FolderOf(File, name, false, &link);
  if (!folder) return errno == ELOOP ? link : std::string();
  rtl::TFileIdentity there;
  if (!name.empty() && rtl::FileIdentityAt(folder.Get(), name, there) && there.IsLink())
    return rtl::ExcludeTrailingPathDelimiter(File);
  return std::string();
}

TOutputLock::TResult TOutputLock::Take(const TOutputFolder& Folder) {
  Release();
  FError = 0;
  // The folder's own descriptor, for the release, whenever that comes.
  FFolder = ::fcntl(Folder.Handle(), F_DUPFD_CLOEXEC, 0);
  if (FFolder < 0) {
    FError = errno;
    return olNoLock;
  }
  const auto refuse = [this](TResult result, int error) {
    FError = error;
    ::close(FFolder);
    FFolder = -1;
    return result;
  };
  // The holder removes the file as it lets go: a lock won on a file no
  // longer in the folder is no lock, and the file is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Made readable by everyone, whatever the umask: the lock holds on a
    // descriptor open for reading, which every user can then have.
    int fd = ::openat(FFolder, FileName, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
    if (fd >= 0) {
      ::fchmod(fd, 0444);
    } else if (errno == EEXIST) {
      // Never through a link, and never a FIFO's wait for a writer.
      fd = rtl::FileOpenAt(FFolder, FileName, rtl::fmOpenRead);
    }
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) continue;  // gone between the two opens
      return refuse(error == ELOOP || error == EISDIR || error == EINVAL ? olInTheWay : olNoLock, error);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return refuse(error == EWOULDBLOCK ? olBusy : olNoLock, error);
    }
    rtl::TFileIdentity held, named;
    if (rtl::FileIdentityOf(fd, held) && rtl::FileIdentityAt(FFolder, FileName, named) && held.SameFile(named)) {
      FFd = fd;
      return olTaken;
    }
    ::close(fd);
  }
  return refuse(olNoLock, EAGAIN);
}

void TOutputLock::Release() noexcept {
  if (FFd >= 0) {
    // Removed while still held, so no other run can take the lock of a
    // file that is about to go.
    rtl::TFileIdentity held;
    if (rtl::FileIdentityOf(FFd, held) && held.Links == 1) rtl::DeleteFileAt(FFolder, FileName, &held);
    ::close(FFd);
    FFd = -1;
  }
  if (FFolder >= 0) ::close(FFolder);
  FFolder = -1;
}

}  // namespace app
