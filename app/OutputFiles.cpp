#include "app/OutputFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/MondrelUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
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

int OpenOutputFile(const std::string& Path, int Flags) {
  return ::open(SystemFileName(Path).c_str(), Flags | O_CLOEXEC | O_NOFOLLOW, 0666);
}

void WriteWholeFile(const std::string& Path, const void* Data, size_t Size) {
  const std::string name = SystemFileName(Path);
  const int fd = OpenOutputFile(Path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP && IsLink(Path)) RaiseLinkInTheWay(Path);
    throw rtl::EFCreateError("Cannot create file \"" + Path + "\". " + SystemErrorText(error));
  }
  try {
    WriteAll(fd, Data, Size, Path);
  } catch (...) {
    ::close(fd);
    ::unlink(name.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name.c_str());
    throw rtl::EWriteError("Cannot write file \"" + Path + "\". " + SystemErrorText(error));
  }
}

namespace {

// What stands at Path (the program's name), a link itself and not what it
// leads to; false when nothing does.
bool LookAt(const std::string& Path, struct stat& St) {
  const std::string name = SystemFileName(rtl::ExcludeTrailingPathDelimiter(Path));
  return !name.empty() && ::lstat(name.c_str(), &St) == 0;
}

}  // namespace

bool IsLink(const std::string& Path) {
  struct stat st;
  return LookAt(Path, st) && S_ISLNK(st.st_mode);
}

std::string LinkBelow(const std::string& Folder, const std::string& Path) {
  if (Path.size() <= Folder.size() || Path.compare(0, Folder.size(), Folder) != 0) return std::string();
  for (size_t from = Folder.size();; ) {
    const size_t end = Path.find('/', from);
    const std::string part = Path.substr(0, end);
    if (part.size() > Folder.size() && part.back() != '/' && IsLink(part)) return part;
    if (end == std::string::npos) return std::string();
    from = end + 1;
  }
}

std::string LinkInTheWayText(const std::string& Link) {
  return "\"" + Link + "\" is a link: a Split writes nothing through a link";
}

void RaiseLinkInTheWay(const std::string& Link) { throw rtl::EInOutError(LinkInTheWayText(Link)); }

bool IsPlainFile(const std::string& Path) {
  struct stat st;
  return LookAt(Path, st) && S_ISREG(st.st_mode);
}

TOutputLock::TResult TOutputLock::Take(const std::string& Folder) {
  Release();
  const std::string path = SystemFileName(Folder + FileName);
  if (path.empty()) return olNoLock;
  // The holder removes the file as it lets go: a lock won on a file no
  // longer in the folder is no lock, and the file is opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Never through a link, and never a FIFO's wait for a writer.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    struct stat held, named;
    if (fd < 0) {
      // Refused for what stands there, or for the folder (no lock at all).
      return ::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) ? olInTheWay : olNoLock;
    }
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return olInTheWay;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? olBusy : olNoLock;
    }
    if (::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      FFd = fd;
      FPath = path;
      return olTaken;
    }
    ::close(fd);
  }
  return olNoLock;
}

void TOutputLock::Release() noexcept {
  if (FFd < 0) return;
  // Removed while still held, so no other run can take the lock of a file
  // that is about to go; and only while the name is still this file's.
  struct stat held, named;
  if (::fstat(FFd, &held) == 0 && ::lstat(FPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino)
    ::unlink(FPath.c_str());
  ::close(FFd);
  FFd = -1;
  FPath.clear();
}

}  // namespace app
