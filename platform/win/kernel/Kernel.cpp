/*
 * Carries Win32 process-level calls over to POSIX: a last error per thread, message texts, thread
 * ids, sleeping, handles and named shared memory. Most failures leave a code in the calling
 * thread's slot, often translated from errno. Kernel objects sit in one process-wide table as
 * shared pointers, and closing a handle drops only the table's reference. Named segments are
 * sought first in a map of this process, then in POSIX shared memory, where a shared flock marks a
 * block as in use. Opening and destroying a segment both run under TNamespaceLock.
 */
#include "platform/win/kernel/Kernel.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>
#include <mutex>
#include <vector>

#include "platform/win/kernel/KernelObjects.h"
#include "platform/win/kernel/Sync.h"

namespace win {

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;

struct TErrorText {
  DWORD Code;
  const char* Text;
};

// The system's texts for the codes this layer produces.
constexpr TErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_MAPPED_ALIGNMENT,
     "The base address or the file offset specified does not have the proper alignment."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
}  // namespace

DWORD GetLastError() noexcept { return tLastError; }
void SetLastError(DWORD code) noexcept { tLastError = code; }

// Several errno values share one code, so the mapping cannot be reversed. An errno not listed
// becomes ERROR_INVALID_FUNCTION.
DWORD ErrorFromErrno(int e) noexcept {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY: return ERROR_BUSY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EIO: return ERROR_IO_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Call it before any cleanup, since close or shm_unlink may change errno.
DWORD SetLastErrorFromErrno() noexcept {
  const DWORD code = ErrorFromErrno(errno);
  SetLastError(code);
  return code;
}

BOOL CloseHandle(HANDLE handle) noexcept { return kernel::CloseKernelHandle(handle) ? TRUE : FALSE; }

DWORD GetCurrentProcessId() noexcept { return DWORD(getpid()); }
namespace {
thread_local DWORD tThreadId = 0;
}

// Asked of the kernel once per thread: the message loop asks several times
// per message. A forked child's thread asks again.
DWORD GetCurrentThreadId() noexcept {
  if (!tThreadId) {
    // A static initializer runs once per process, so the handler is registered once however many
    // threads come here. It runs in a fork's child, whose thread would otherwise keep the id
    // cached in the parent.
    static const bool forkResets = pthread_atfork(nullptr, nullptr, [] { tThreadId = 0; }) == 0;
    (void)forkResets;
    tThreadId = DWORD(syscall(SYS_gettid));
  }
  return tThreadId;
}

void OutputDebugStringA(LPCSTR text) noexcept {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void Sleep(DWORD milliseconds) noexcept {
  // The nanosecond field must stay below one billion, hence the split: 1500 ms gives 1 s and
  // 500000000 ns.
  timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep writes the time left back into ts, so the loop sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Only system texts copied into the caller's own buffer are supported; source, language and
// arguments are ignored. The result is the length without the terminator, or 0 with the last error
// set.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) noexcept {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const TErrorText& e : kErrorTexts) {
    if (e.Code != messageId) continue;
    const size_t len = std::strlen(e.Text) + 2;  // and CR LF
    // Room is needed for the text, CR LF and the terminator: "Access is denied." has 17
    // characters, so len is 19 and size must be at least 20.
    if (len + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, e.Text, len - 2);
    // The third byte is the literal's terminating zero.
    std::memcpy(buffer + len - 2, "\r\n", 3);
    return DWORD(len);
  }
  SetLastError(ERROR_MR_MID_NOT_FOUND);
  return 0;
}

namespace kernel {

// The base object cannot be waited on: the call fails at once, whatever the timeout.
DWORD TKernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

// False says that no watcher was registered, so RemoveWatcher has nothing to undo.
bool TKernelObject::AddWatcher(TSignalWatcher*) { return false; }

void TKernelObject::RemoveWatcher(TSignalWatcher*) {}

namespace {

// Handles are multiples of 4 from 4 up, as the system hands them out; a
// closed slot is reused.
struct THandleTable {
  std::mutex Lock;
  // An empty pointer marks a closed slot. Slots are not erased, because a handle's value encodes
  // its index.
  std::vector<std::shared_ptr<TKernelObject>> Slots;
  std::vector<size_t> Free;
};

THandleTable& Handles() {
  static THandleTable* table = new THandleTable;  // outlives static destructors
  return *table;
}

// Inverse of the arithmetic in NewHandle: 4 gives slot 0 and 12 gives slot 2. It checks only the
// form of the handle; callers must still check that the slot exists and is filled.
bool SlotOf(HANDLE handle, size_t& slot) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if (v == 0 || (v & 3) != 0 || v / 4 > SIZE_MAX / 2) return false;
  slot = v / 4 - 1;
  return true;
}

}  // namespace

// The table keeps the reference passed in. The slot closed last is reused first, so an old handle
// value may later name another object.
HANDLE NewHandle(std::shared_ptr<TKernelObject> object) {
  THandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.Lock);
  size_t slot;
  if (!t.Free.empty()) {
    slot = t.Free.back();
    t.Free.pop_back();
    t.Slots[slot] = std::move(object);
  } else {
    slot = t.Slots.size();
    t.Slots.push_back(std::move(object));
  }
  // Adding one keeps slot 0 from yielding a null handle.
  return reinterpret_cast<HANDLE>(uintptr_t(slot + 1) * 4);
}

// The caller gets a reference of its own, so the object outlives a CloseHandle made meanwhile by
// another thread.
std::shared_ptr<TKernelObject> ObjectOf(HANDLE handle) {
  THandleTable& t = Handles();
  size_t slot;
  {
    std::lock_guard<std::mutex> guard(t.Lock);
    if (SlotOf(handle, slot) && slot < t.Slots.size() && t.Slots[slot]) return t.Slots[slot];
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

bool CloseKernelHandle(HANDLE handle) noexcept {
  THandleTable& t = Handles();
  std::shared_ptr<TKernelObject> released;  // destroyed outside the lock
  {
    std::lock_guard<std::mutex> guard(t.Lock);
    size_t slot;
    if (SlotOf(handle, slot) && slot < t.Slots.size() && t.Slots[slot]) {
      released = std::move(t.Slots[slot]);
      t.Slots[slot].reset();
      t.Free.push_back(slot);
    }
  }
  if (!released) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // The object's destructor may run here. The table's mutex is not recursive, so a destructor
  // closing another handle would deadlock if it were still held.
  released.reset();
  return true;
}

// ---- named segments ----

namespace {

// Named blocks are private to the user; one that another user made under
// our name is refused.
bool OwnedByUs(int fd) {
  // A failed fstat counts as not ours.
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

// Serialises opening, creating and removing named blocks: a process-local
// mutex between threads, and an exclusive lock on one lock block between
// processes (a lock dies with its process, so a crash never blocks others).
class TNamespaceLock {
 public:
  TNamespaceLock() {
    // Taken before anything else, since it also guards the depth and the descriptor, which all
    // instances share.
    FLocal.lock();
    if (FDepth++ > 0) return;  // a segment released while opening another
    // The descriptor is kept open for later locks; a failed open is tried again next time.
    if (FLockFd < 0) {
      const std::string name = "/tesselor." + std::to_string(geteuid()) + ".names";
      FLockFd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (FLockFd >= 0 && !OwnedByUs(FLockFd)) {
      close(FLockFd);  // planted by another user: not ours to trust
      FLockFd = -1;
    }
    if (FLockFd >= 0)
      while (flock(FLockFd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~TNamespaceLock() {
    // Only the outermost instance unlocks the file. An inner one doing so would let other
    // processes in while the outer still works.
    if (--FDepth == 0 && FLockFd >= 0) flock(FLockFd, LOCK_UN);
    FLocal.unlock();
  }

 private:
  static inline std::recursive_mutex FLocal;
  static inline int FDepth = 0;
  static inline int FLockFd = -1;
};

// Keyed by shared memory name and used only under TNamespaceLock. The pointers are weak, so the
// map keeps no segment alive.
std::map<std::string, std::weak_ptr<TNamedSegment>>& OpenSegments() {
  static auto* segments = new std::map<std::string, std::weak_ptr<TNamedSegment>>;
  return *segments;
}

}  // namespace

// Builds the POSIX name, or returns an empty string with the last error set. One leading scope
// prefix is dropped, so both scopes reach the same block. Spaces, slashes, percent signs and bytes
// outside printable ASCII become % and two hex digits: "a b" ends as "a%20b". Escaping the percent
// sign too keeps different names different.
std::string SharedMemoryName(const char* kind, const std::string& name) {
  std::string_view n = name;
  for (std::string_view prefix : {"Local\\", "Global\\"})
    if (n.substr(0, prefix.size()) == prefix) {
      n.remove_prefix(prefix.size());
      break;
    }
  std::string out = "/tesselor." + std::to_string(geteuid()) + "." + kind + ".";
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : n) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\\') {
      SetLastError(ERROR_BAD_PATHNAME);
      return {};
    }
    if (b > 0x20 && b < 0x7F && b != '/' && b != '%') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  // Measured after escaping, which can triple the length of a name.
  if (out.size() > NAME_MAX) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return {};
  }
  return out;
}

// Takes over fd, on which Open has already asked for a shared lock. Nothing is mapped until Memory
// is called.
TNamedSegment::TNamedSegment(std::string key, std::string shmName, int fd, size_t size)
    : FKey(std::move(key)), FShmName(std::move(shmName)), FFd(fd), FSize(size) {}

TNamedSegment::~TNamedSegment() {
  // Held to the end, so that no opener comes between the exclusive try and the unlink.
  TNamespaceLock lock;
  auto& open = OpenSegments();
  auto it = open.find(FKey);
  // The last reference is gone before this destructor gets the lock, and meanwhile Open may have
  // stored a new segment under the same key. Only an expired entry may go.
  if (it != open.end() && it->second.expired()) open.erase(it);
  if (FMemory) munmap(FMemory, FSize);
  // Our shared lock turns exclusive only when no other process holds one:
  // then we are the last, and the block goes with us.
  if (flock(FFd, LOCK_EX | LOCK_NB) == 0) shm_unlink(FShmName.c_str());
  close(FFd);
}

// Maps the block on first use and keeps the mapping until destruction. After a failure it returns
// null, and the next call tries again.
void* TNamedSegment::Memory() {
  if (!FMemory) {
    void* p = mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_SHARED, FFd, 0);
    if (p == MAP_FAILED) {
      SetLastErrorFromErrno();
      return nullptr;
    }
    FMemory = p;
  }
  return FMemory;
}

// Takes a segment live in this process, else a block some process still holds, else makes one if
// create is set. Only when this call made the block is created true and initialize run.
std::shared_ptr<TNamedSegment> TNamedSegment::Open(const char* kind, const std::string& name, size_t size,
                                                   bool create, TInitializer initialize, bool& created) {
  created = false;
  const std::string shmName = SharedMemoryName(kind, name);
  if (shmName.empty()) return nullptr;

  // Held until return, so other openers find a new block only after initialize has finished with
  // it.
  TNamespaceLock lock;
  auto& open = OpenSegments();
  // An expired entry belongs to a segment whose destructor has yet to run to its end; the search
  // then goes on to the block itself.
  if (auto it = open.find(shmName); it != open.end())
    if (auto live = it->second.lock()) return live;

  int fd = shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 && !OwnedByUs(fd)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (fd >= 0) {
    // Users of a block hold a shared lock on it, so an exclusive one is granted only when none is
    // left.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Left behind by processes that have all ended: never trusted.
      shm_unlink(shmName.c_str());
      close(fd);
      // From here on it is as if the name had not been found.
      fd = -1;
    } else {
      // The block is in use: join its users. They cannot unlink it meanwhile, as their destructors
      // need the namespace lock.
      flock(fd, LOCK_SH);
    }
  } else if (errno != ENOENT) {
    // A missing name is no failure yet. The errno is still that of shm_open, since the owner check
    // is skipped for a negative fd.
    SetLastErrorFromErrno();
    return nullptr;
  }

  size_t actualSize = size;
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      SetLastErrorFromErrno();
      close(fd);
      return nullptr;
    }
    // An existing block keeps its size: asking for 8192 bytes of a 4096-byte block maps 4096.
    actualSize = size_t(st.st_size);
  } else {
    if (!create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // O_EXCL makes this fail rather than pick up a block that appeared since the look above.
    fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetLastErrorFromErrno();
      return nullptr;
    }
    // A new block has length zero; growing it fills it with zeros, which is what initialize starts
    // from.
    if (ftruncate(fd, off_t(size)) != 0) {
      SetLastErrorFromErrno();
      shm_unlink(shmName.c_str());
      close(fd);
      return nullptr;
    }
    // Must come before the namespace lock is released, or the next opener would take the block for
    // a leftover and unlink it.
    flock(fd, LOCK_SH);
    created = true;
  }

  // The segment owns fd from here on, so later failures must not close it.
  std::shared_ptr<TNamedSegment> segment(new TNamedSegment(shmName, shmName, fd, actualSize));
  if (created && initialize) {
    void* memory = segment->Memory();
    if (!memory) {
      created = false;
      // Dropping the only reference runs the destructor inside the lock this thread already holds,
      // which the recursive mutex and the depth count allow.
      return nullptr;
    }
    initialize(memory, actualSize);
  }
  // Stored only once the segment is ready; this also replaces an expired entry of that name.
  open[shmName] = segment;
  return segment;
}

}  // namespace kernel
}  // namespace win
