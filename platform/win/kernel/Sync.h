// Synchronisation objects: mutexes (named ones shared between processes of
// the user), events, waiting on handles, and critical sections.
#pragma once

#include <pthread.h>

#include "platform/win/kernel/Kernel.h"

namespace win {

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_IO_COMPLETION = 0x000000C0;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;

// A mutex is owned by one thread at a time and may be taken again by its
// owner (each wait needs its release). A named mutex is one object for every
// process of the user that names it; when its owner ends without releasing
// it, the next wait gets it with WAIT_ABANDONED. Existing names set
// ERROR_ALREADY_EXISTS, and InitialOwner is then ignored.
HANDLE CreateMutexA(const SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCSTR name);
// Opens an existing named mutex; null with ERROR_FILE_NOT_FOUND otherwise.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// False with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Events of this process (names are not supported: nothing needs them).
HANDLE CreateEventA(const SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits for a mutex or an event: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT,
// or WAIT_FAILED with the last error set.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A critical section: a recursive lock of one process, owned by the caller's
// structure. Initialise before use and delete after.
struct CRITICAL_SECTION {
  pthread_mutex_t Lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section) noexcept;
void DeleteCriticalSection(LPCRITICAL_SECTION section) noexcept;
void EnterCriticalSection(LPCRITICAL_SECTION section) noexcept;
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) noexcept;
void LeaveCriticalSection(LPCRITICAL_SECTION section) noexcept;

}  // namespace win
