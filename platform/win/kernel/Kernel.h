// Kernel services of the Win32-style layer: the thread's last error, system
// error texts, handles and their closing, process and thread identities.
// Waitable objects are in Sync.h, file mappings in SharedMemory.h.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

using SIZE_T = size_t;
using LPCVOID = const void*;
using LCID = DWORD;
using LANGID = WORD;

// System error codes, with their documented numbers. They are the one
// currency of failure below the libraries: every failing call of this layer
// and of the runtime (rtl's file functions and streams) sets the thread's
// last error to one of them, translating errno where a POSIX call failed
// (ErrorFromErrno); rtl::GetLastOSError, rtl::SysErrorMessage and the
// libraries' system-error exceptions read that code and its text here.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// The invalid handle that file and mapping functions use.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

struct SECURITY_ATTRIBUTES {
  DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
  LPVOID lpSecurityDescriptor = nullptr;
  BOOL bInheritHandle = FALSE;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The calling thread's last error.
DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

// The system error code that stands for a POSIX errno value.
DWORD ErrorFromErrno(int errnoValue) noexcept;
// Sets the last error from errno and returns it.
DWORD SetLastErrorFromErrno() noexcept;

// Closes a handle of any kernel object; the object goes when its last
// handle (and, for mappings, its last view) is gone.
BOOL CloseHandle(HANDLE handle) noexcept;

DWORD GetCurrentProcessId() noexcept;
DWORD GetCurrentThreadId() noexcept;

// Suspends the calling thread for at least the given milliseconds.
void Sleep(DWORD milliseconds) noexcept;

// The debug log: the text goes to the process's standard error, where a
// developer watching the program sees it.
void OutputDebugStringA(LPCSTR text) noexcept;

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;

// FORMAT_MESSAGE_FROM_SYSTEM only: writes the system's text for an error
// code (ending in CR LF, as the system's texts do) and returns its length;
// 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit, or with
// ERROR_MR_MID_NOT_FOUND (317) for a code without a text.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments) noexcept;

}  // namespace win
