/*
 * Implements waiting on, closing and creating system objects. Construct makes the mutex from the
 * values the constructor stored, WaitSignal turns the system's answer into a TWaitOutcome, and
 * Destruct closes the handle.
 */
#include "controls/JclSynch.h"

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

RTL_IMPLEMENT_CLASS(controls::TJclDispatcherObject)
RTL_IMPLEMENT_CLASS(controls::TJclMutex)
RTL_IMPLEMENT_CLASS(controls::TJclCriticalSection)

namespace controls {

void TJclDispatcherObject::Destruct() {
  if (FHandle) win::CloseHandle(FHandle);
  FHandle = nullptr;
  inherited::Destruct();
}

TWaitOutcome TJclDispatcherObject::WaitSignal(win::DWORD timeout) {
  switch (win::WaitForSingleObject(FHandle, timeout)) {
    case win::WAIT_OBJECT_0: return WaitSignaled;
    // The waiting thread owns the mutex after this outcome too, so it must release it, and the
    // data it guards may be half changed.
    case win::WAIT_ABANDONED: return WaitAbandoned;
    case win::WAIT_IO_COMPLETION: return WaitIoCompletion;
    case win::WAIT_TIMEOUT: return WaitTimeout;
    default: return WaitError;
  }
}

TJclMutex::TJclMutex(const win::SECURITY_ATTRIBUTES* securityAttributes, bool initialOwner, const std::string& name)
    : FSecurityAttributes(securityAttributes), FInitialOwner(initialOwner) {
  FName = name;
}

void TJclMutex::Construct() {
  inherited::Construct();
  FHandle = win::CreateMutexA(FSecurityAttributes, FInitialOwner, FName.empty() ? nullptr : FName.c_str());
  if (!FHandle) throw EJclMutexError("Failed to create mutex");
  // Read straight after the creation, before another system call can replace the last error.
  FExisted = win::GetLastError() == win::ERROR_ALREADY_EXISTS;
}

bool TJclMutex::ReleaseOwnership() { return win::ReleaseMutex(FHandle) != win::FALSE; }

void InitializeJclSynch() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclSynch); }
void FinalizeJclSynch() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
