#include "platform/win/kernel/Sync.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/win/kernel/KernelObjects.h"

namespace win {

namespace {

using kernel::TKernelObject;
using kernel::TNamedSegment;
using kernel::TSignalWatcher;

// Robust, so that an owner's end abandons the mutex instead of locking out
// every waiter; recursive, as the system's mutexes are for their owner.
void InitMutex(pthread_mutex_t* mutex, bool shared) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  if (shared) pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

void InitSharedMutex(void* memory, size_t) { InitMutex(static_cast<pthread_mutex_t*>(memory), true); }

timespec DeadlineAfter(DWORD milliseconds) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += milliseconds / 1000;
  t.tv_nsec += long(milliseconds % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
  return t;
}

// Mutexes of this process closed while another thread held them: their
// holder's list of robust mutexes may still name them, so their memory stays
// (reachable from here) until a later close finds them free or abandoned.
struct TClosedHeldMutexes {
  std::mutex Lock;
  std::vector<std::unique_ptr<pthread_mutex_t>> Items;
};

TClosedHeldMutexes& ClosedHeldMutexes() {
  static auto* closed = new TClosedHeldMutexes;  // outlives every thread's end
  return *closed;
}

// Takes a mutex that nobody else holds any more (a dead holder's included),
// gives back what this thread holds of it and destroys it; false while
// another thread holds it.
bool DestroyIfFree(pthread_mutex_t* mutex) {
  while (pthread_mutex_unlock(mutex) == 0) {
  }
  const int rc = pthread_mutex_trylock(mutex);
  if (rc != 0 && rc != EOWNERDEAD) return false;
  pthread_mutex_unlock(mutex);
  pthread_mutex_destroy(mutex);
  return true;
}

void FreeClosedHeldMutexes() {
  TClosedHeldMutexes& closed = ClosedHeldMutexes();
  const std::lock_guard<std::mutex> guard(closed.Lock);
  std::erase_if(closed.Items, [](const std::unique_ptr<pthread_mutex_t>& m) { return DestroyIfFree(m.get()); });
}

class TMutex final : public TKernelObject {
 public:
  // A mutex of this process only.
  TMutex() : FLocal(new pthread_mutex_t) {
    InitMutex(FLocal.get(), false);
    FMutex = FLocal.get();
  }
  explicit TMutex(std::shared_ptr<TNamedSegment> segment)
      : FSegment(std::move(segment)), FMutex(static_cast<pthread_mutex_t*>(FSegment->Memory())) {}
  // A robust mutex held stays on its owner thread's list of robust mutexes,
  // which the thread's C library writes through at every later lock and at
  // its end: memory freed (or unmapped) under it is written after its end.
  // A handle closed on a mutex its thread holds (legal: the system abandons
  // it) first gives back the levels this thread holds; one another thread
  // holds keeps its memory, as that thread's list still names it.
  ~TMutex() override {
    if (FLocal) {
      FreeClosedHeldMutexes();
      if (!DestroyIfFree(FLocal.get())) {
        TClosedHeldMutexes& closed = ClosedHeldMutexes();
        const std::lock_guard<std::mutex> guard(closed.Lock);
        closed.Items.push_back(std::move(FLocal));
      }
    } else if (FMutex && FSegment.use_count() == 1) {
      // The last handle of this process unmaps it: this thread's levels go
      // first (another process's holding is on that process's list).
      while (pthread_mutex_unlock(FMutex) == 0) {
      }
    }
  }
  bool Valid() const { return FMutex != nullptr; }

  DWORD Wait(DWORD milliseconds) override {
    int rc;
    if (milliseconds == INFINITE) {
      rc = pthread_mutex_lock(FMutex);
    } else if (milliseconds == 0) {
      rc = pthread_mutex_trylock(FMutex);
    } else {
      const timespec deadline = DeadlineAfter(milliseconds);
      rc = pthread_mutex_clocklock(FMutex, CLOCK_MONOTONIC, &deadline);
    }
    switch (rc) {
      case 0:
        return WAIT_OBJECT_0;
      case EOWNERDEAD:
        pthread_mutex_consistent(FMutex);
        return WAIT_ABANDONED;
      case EBUSY:
      case ETIMEDOUT:
        return WAIT_TIMEOUT;
      default:
        SetLastError(ErrorFromErrno(rc));
        return WAIT_FAILED;
    }
  }

  bool Release() {
    if (pthread_mutex_unlock(FMutex) == 0) return true;
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }

 private:
  std::shared_ptr<TNamedSegment> FSegment;
  std::unique_ptr<pthread_mutex_t> FLocal;
  pthread_mutex_t* FMutex = nullptr;
};

class TEvent final : public TKernelObject {
 public:
  TEvent(bool manualReset, bool signalled) : FManualReset(manualReset), FSignalled(signalled) {}

  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock<std::mutex> lock(FLock);
    auto signalled = [this] { return FSignalled; };
    if (milliseconds == INFINITE) {
      FChanged.wait(lock, signalled);
    } else if (!FChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
      return WAIT_TIMEOUT;
    }
    if (!FManualReset) FSignalled = false;
    return WAIT_OBJECT_0;
  }
  void Set() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FSignalled = true;
    }
    if (FManualReset)
      FChanged.notify_all();
    else
      FChanged.notify_one();
    // Told outside FLock: a watcher may take locks of its own that are held
    // around a look at this event.
    std::lock_guard<std::mutex> lock(FWatchLock);
    for (TSignalWatcher* watcher : FWatchers) watcher->Signalled();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(FLock);
    FSignalled = false;
  }
  bool AddWatcher(TSignalWatcher* Watcher) override {
    std::lock_guard<std::mutex> lock(FWatchLock);
    FWatchers.push_back(Watcher);
    return true;
  }
  void RemoveWatcher(TSignalWatcher* Watcher) override {
    std::lock_guard<std::mutex> lock(FWatchLock);
    FWatchers.erase(std::remove(FWatchers.begin(), FWatchers.end(), Watcher), FWatchers.end());
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  const bool FManualReset;
  bool FSignalled;
  // Held while watchers are told, so a removed one is never called after.
  std::mutex FWatchLock;
  std::vector<TSignalWatcher*> FWatchers;
};

HANDLE OpenNamedMutex(LPCSTR name, bool create, bool initialOwner) {
  bool created = false;
  auto segment = TNamedSegment::Open("mutex", name, sizeof(pthread_mutex_t), create, InitSharedMutex, created);
  if (!segment) return nullptr;
  auto mutex = std::make_shared<TMutex>(std::move(segment));
  if (!mutex->Valid()) return nullptr;
  if (created && initialOwner) mutex->Wait(INFINITE);
  HANDLE h = kernel::NewHandle(mutex);
  SetLastError(created || !create ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return h;
}

}  // namespace

HANDLE CreateMutexA(const SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCSTR name) {
  try {
    if (name && *name) return OpenNamedMutex(name, true, initialOwner);
    auto mutex = std::make_shared<TMutex>();
    if (initialOwner) mutex->Wait(INFINITE);
    HANDLE h = kernel::NewHandle(mutex);
    SetLastError(ERROR_SUCCESS);
    return h;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return OpenNamedMutex(name, false, false);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = kernel::ObjectOf<TMutex>(handle);
  return mutex && mutex->Release() ? TRUE : FALSE;
}

HANDLE CreateEventA(const SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (name && *name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  HANDLE h = kernel::NewHandle(std::make_shared<TEvent>(manualReset != FALSE, initialState != FALSE));
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL SetEvent(HANDLE handle) {
  auto event = kernel::ObjectOf<TEvent>(handle);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = kernel::ObjectOf<TEvent>(handle);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = kernel::ObjectOf(handle);
  return object ? object->Wait(milliseconds) : WAIT_FAILED;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) noexcept {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->Lock, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) noexcept { pthread_mutex_destroy(&section->Lock); }
void EnterCriticalSection(LPCRITICAL_SECTION section) noexcept { pthread_mutex_lock(&section->Lock); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) noexcept {
  return pthread_mutex_trylock(&section->Lock) == 0 ? TRUE : FALSE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) noexcept { pthread_mutex_unlock(&section->Lock); }

}  // namespace win
