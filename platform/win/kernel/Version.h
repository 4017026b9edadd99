// The system's version, and the version resources of the system libraries.
// The system here always reports one fixed version: Windows NT 6.1 build
// 7601, Service Pack 1, workstation. The version resources answered are
// those of "kernel32.dll" (6.1.7601) and "shell32.dll" (6.0), found by file
// name with or without a folder; any other file has none.
#pragma once

#include "platform/win/kernel/Kernel.h"

namespace win {

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  CHAR szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  CHAR szCSDVersion[128] = {};
  WORD wServicePackMajor = 0;
  WORD wServicePackMinor = 0;
  WORD wSuiteMask = 0;
  BYTE wProductType = 0;
  BYTE wReserved = 0;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Fills the record whose dwOSVersionInfoSize says which it is (148 or 156
// bytes); any other size fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExA(OSVERSIONINFOA* info) noexcept;
BOOL GetVersionExA(OSVERSIONINFOEXA* info) noexcept;
// Major version in the low byte, minor in the next, build in the high word.
DWORD GetVersion() noexcept;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of a file's version resource, 0 with ERROR_RESOURCE_TYPE_NOT_FOUND
// when it has none. Handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) noexcept;
// Copies the version resource (at most Length bytes) into Data.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data) noexcept;
// Finds a value in a version resource copied by GetFileVersionInfoA: the
// root block "\" is the fixed file information (52 bytes); Buffer points
// into Block. Other blocks are not kept (ERROR_RESOURCE_TYPE_NOT_FOUND).
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) noexcept;

}  // namespace win
