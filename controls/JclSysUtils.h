// Named shared-memory blocks kept in a process-wide list with reference
// counts, the critical section used as a lock through reference counting,
// and small system helpers.
#pragma once

#include <cstddef>
#include <string>

#include "controls/JclBase.h"
#include "controls/JclSynch.h"

namespace controls {

RTL_DECLARE_EXCEPTION(ESharedMemError, EJclError);

// A critical section entered by taking a reference and left by dropping
// it, so that a variable holding a reference holds the lock until it is
// cleared. It is never freed by reference counting.
class TJclIntfCriticalSection : public rtl::TObject {
  RTL_DECLARE_CLASS(TJclIntfCriticalSection, rtl::TObject)
 public:
  TJclIntfCriticalSection() { win::InitializeCriticalSection(&FSection); }
  rtl::Integer AddRef() noexcept {
    win::EnterCriticalSection(&FSection);
    return 0;
  }
  rtl::Integer Release() noexcept {
    win::LeaveCriticalSection(&FSection);
    return 0;
  }

 protected:
  ~TJclIntfCriticalSection() override { win::DeleteCriticalSection(&FSection); }

 private:
  win::CRITICAL_SECTION FSection;
};

// Opens the block Name (created zero-filled with Size bytes when it does
// not exist) and maps it with the given access into P. Returns 0 when the
// block was created now, ERROR_ALREADY_EXISTS (183) when it existed, in this
// process's list (names compared ignoring case) or in the system. Size 0 for
// a new block raises ESharedMemError; a failed system call EJclWin32Error.
win::DWORD OpenSharedBlock(void*& p, const std::string& name, win::DWORD size, win::DWORD access);
// Drops one reference to the block mapped at P: the last unmaps it. False
// (P unchanged) when no listed block has that address; null P is true.
bool CloseSharedBlock(void*& p);
// The second entry point of the same operation.
bool SharedCloseMapping(void*& p);
// The number of blocks in the list, for tests.
std::size_t SharedBlockCount();

// Fills Count bytes with 0 when Count > 0.
void ZeroBuffer(void* buffer, std::ptrdiff_t count) noexcept;

void InitializeJclSysUtils();
void FinalizeJclSysUtils();

}  // namespace controls
