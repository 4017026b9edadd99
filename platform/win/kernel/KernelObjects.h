// The kernel object layer behind handles: a process-wide handle table and
// named segments of POSIX shared memory that live exactly as long as some
// process holds them. Used by the kernel services (Sync, SharedMemory) and
// by other platform services that hand out waitable handles; callers of the
// Win32-style API never see it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/win/kernel/Kernel.h"

namespace win::kernel {

// Told that an object may have become signalled, on the thread that
// signalled it, with none of the object's locks held.
class TSignalWatcher {
 public:
  virtual void Signalled() = 0;

 protected:
  ~TSignalWatcher() = default;
};

// Anything a handle can stand for.
class TKernelObject {
 public:
  virtual ~TKernelObject() = default;
  // Waits until the object is signalled, as WaitForSingleObject does:
  // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with the
  // last error set. Objects that cannot be waited on fail.
  virtual DWORD Wait(DWORD milliseconds);
  // Lets a waiter that blocks elsewhere hear of signals: Watcher is told of
  // every one until RemoveWatcher, which returns only once no call to it is
  // under way. False for objects that cannot tell (a mutex may be released
  // by another process); their waiters have to look again from time to time.
  virtual bool AddWatcher(TSignalWatcher* Watcher);
  virtual void RemoveWatcher(TSignalWatcher* Watcher);
};

// Enters an object into the handle table and returns its new handle.
HANDLE NewHandle(std::shared_ptr<TKernelObject> object);
// The object of a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<TKernelObject> ObjectOf(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectOf(HANDLE handle) {
  std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(ObjectOf(handle));
  if (!typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}
// Removes a handle; false with ERROR_INVALID_HANDLE when it is not open.
bool CloseKernelHandle(HANDLE handle) noexcept;

// A named block of shared memory in the user's namespace of named objects.
// Every process that holds the block keeps a shared lock on it, so a block
// whose processes have all ended (or died) is recognised as stale and
// replaced by a fresh one, and the last process to let go removes it.
// Within one process each name has one TNamedSegment, shared by handles.
class TNamedSegment {
 public:
  ~TNamedSegment();
  TNamedSegment(const TNamedSegment&) = delete;
  TNamedSegment& operator=(const TNamedSegment&) = delete;

  // Called on a new block's memory, before any other process can see it.
  using TInitializer = void (*)(void* memory, size_t size);

  // Opens the block Kind/Name. When no live block exists and Create is
  // set, makes one of Size bytes, zero-filled and passed to Initialize
  // (when given). Created tells which happened. On failure returns null
  // with the last error set: ERROR_FILE_NOT_FOUND (no block and not
  // Create), ERROR_INVALID_PARAMETER (Create with Size 0),
  // ERROR_BAD_PATHNAME, ERROR_FILENAME_EXCED_RANGE, or the system's error.
  static std::shared_ptr<TNamedSegment> Open(const char* kind, const std::string& name, size_t size,
                                             bool create, TInitializer initialize, bool& created);

  int Fd() const noexcept { return FFd; }
  size_t Size() const noexcept { return FSize; }
  // The whole block mapped read-write in this process (mapped on first use;
  // null with the last error set on failure).
  void* Memory();

 private:
  TNamedSegment(std::string key, std::string shmName, int fd, size_t size);
  std::string FKey;
  std::string FShmName;
  int FFd;
  size_t FSize;
  void* FMemory = nullptr;
};

// The name a block of Kind/Name has in the system's shared-memory namespace:
// "Local\" and "Global\" prefixes are dropped, any other "\" is refused
// (ERROR_BAD_PATHNAME), and bytes outside printable ASCII, "/" and "%" are
// written as %XX. Empty when refused, with the last error set.
std::string SharedMemoryName(const char* kind, const std::string& name);

}  // namespace win::kernel
