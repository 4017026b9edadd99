// Wrappers of the system's waitable objects: a mutex by name and a
// critical section.
#pragma once

#include <string>

#include "controls/JclBase.h"
#include "platform/rtl/Object.h"
#include "platform/win/kernel/Sync.h"

namespace controls {

// Wraps a waitable handle, a mutex on top of it, and a critical section that stands apart because
// it has no handle to wait on. TJclDispatcherObject holds the handle, name and existed flag and
// closes the handle; TJclMutex fills them in when it is constructed.
class EJclMutexError : public EJclWin32Error {
 public:
  using EJclWin32Error::EJclWin32Error;
  const char* ClassName() const noexcept override { return "EJclMutexError"; }
};

// Compare these by name: WaitAbandoned is 0 and WaitSignaled is 3, so a plain truth test does not
// mean success.
enum TWaitOutcome : uint8_t { WaitAbandoned, WaitError, WaitIoCompletion, WaitSignaled, WaitTimeout };

class TJclDispatcherObject : public rtl::TObject {
  RTL_DECLARE_CLASS(TJclDispatcherObject, rtl::TObject)
 public:
  bool ObjectExisted() const noexcept { return FExisted; }
  win::HANDLE WaitHandle() const noexcept { return FHandle; }
  const std::string& ObjectName() const noexcept { return FName; }
  // Milliseconds, or win::INFINITE.
  TWaitOutcome WaitSignal(win::DWORD timeout);
  TWaitOutcome WaitForever() { return WaitSignal(win::INFINITE); }

 protected:
  void Destruct() override;
  bool FExisted = false;
  win::HANDLE FHandle = nullptr;
  std::string FName;
};

class TJclMutex : public TJclDispatcherObject {
  RTL_DECLARE_CLASS(TJclMutex, TJclDispatcherObject)
 public:
  // Raises EJclMutexError "...Failed to create mutex" when the system
  // cannot make it.
  TJclMutex(const win::SECURITY_ATTRIBUTES* securityAttributes, bool initialOwner, const std::string& name);
  // False when the calling thread does not own the mutex; each successful wait needs its own
  // release.
  bool ReleaseOwnership();

 protected:
  void Construct() override;

 private:
  // The pointer is stored, not the structure, so the caller's attributes must live until Construct
  // has run.
  const win::SECURITY_ATTRIBUTES* FSecurityAttributes;
  bool FInitialOwner;
};

class TJclCriticalSection : public rtl::TObject {
  RTL_DECLARE_CLASS(TJclCriticalSection, rtl::TObject)
 public:
  TJclCriticalSection() { win::InitializeCriticalSection(&FSection); }
  void Enter() noexcept { win::EnterCriticalSection(&FSection); }
  void Leave() noexcept { win::LeaveCriticalSection(&FSection); }

 protected:
  ~TJclCriticalSection() override { win::DeleteCriticalSection(&FSection); }

 private:
  win::CRITICAL_SECTION FSection;
};

void InitializeJclSynch();
void FinalizeJclSynch();

}  // namespace controls
