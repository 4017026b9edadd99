/*
 * Presents the system as Windows 6.1 build 7601 with Service Pack 1, and supplies version
 * resources for a small table of system files without opening any file. The version calls fill
 * their results from the same constants. For files, a caller asks for the size, has the resource
 * block written into its own buffer, and then queries that buffer for the fixed information; the
 * block's layout constants tie these three steps together.
 */
#include "platform/win/kernel/Version.h"

#include <cstring>
#include <strings.h>

namespace win {

namespace {

constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
constexpr const char kServicePack[] = "Service Pack 1";

// csd must have room for 128 bytes. It is cleared first, so no old bytes remain after the text and
// its terminator.
void FillCommon(DWORD& major, DWORD& minor, DWORD& build, DWORD& platform, CHAR* csd) {
  major = kMajor;
  minor = kMinor;
  build = kBuild;
  platform = VER_PLATFORM_WIN32_NT;
  std::memset(csd, 0, 128);
  std::memcpy(csd, kServicePack, sizeof(kServicePack));
}

// VersionMS packs the first two parts of the version and VersionLS the last two, 16 bits each:
// 0x1DB1 is 7601.
struct TSystemFile {
  const char* Name;
  DWORD VersionMS;
  DWORD VersionLS;
};

constexpr TSystemFile kSystemFiles[] = {
    {"kernel32.dll", 0x00060001, 0x1DB10000},  // 6.1.7601.0
    {"shell32.dll", 0x00060000, 0x1DB10000},   // 6.0.7601.0
};

// Matches only what follows the last slash or backslash, ignoring case, so
// "C:\Windows\KERNEL32.DLL" finds the first entry. The directory plays no part. Null is returned
// for a null or unknown name.
const TSystemFile* FindSystemFile(LPCSTR fileName) {
  if (!fileName) return nullptr;
  const char* base = fileName;
  for (const char* p = fileName; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  for (const TSystemFile& f : kSystemFiles)
    if (strcasecmp(base, f.Name) == 0) return &f;
  return nullptr;
}

// The resource: a VS_VERSIONINFO block with its key, padded to 32 bits, and
// the fixed file information as its value.
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
// Three 16-bit header words take 6 bytes and the key 32 with its terminator; 38 is rounded up to
// 40.
constexpr size_t kValueOffset = (6 + sizeof(kRootKey) + 3) & ~size_t(3);
constexpr size_t kResourceSize = kValueOffset + sizeof(VS_FIXEDFILEINFO);

// Copies bytes, so p needs no alignment.
void PutWord(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }
WORD GetWord(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) noexcept {
  // The size field, which the caller must set beforehand, tells which structure it really passed.
  // Each overload forwards only the other's size, so the two cannot call each other endlessly.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA))
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOEXA*>(info));
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  FillCommon(info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber, info->dwPlatformId,
             info->szCSDVersion);
  return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info) noexcept {
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOA))
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  FillCommon(info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber, info->dwPlatformId,
             info->szCSDVersion);
  info->wServicePackMajor = 1;
  info->wServicePackMinor = 0;
  info->wSuiteMask = VER_SUITE_SINGLEUSERTS;
  info->wProductType = VER_NT_WORKSTATION;
  info->wReserved = 0;
  return TRUE;
}

// Major version in the lowest byte, minor in the next, build in the high word: 0x1DB10106.
DWORD GetVersion() noexcept { return kMajor | (kMinor << 8) | (kBuild << 16); }

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) noexcept {
  if (handle) *handle = 0;
  if (!FindSystemFile(fileName)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return DWORD(kResourceSize);
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data) noexcept {
  const TSystemFile* file = FindSystemFile(fileName);
  if (!file) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Built in full locally and then copied, so a buffer shorter than the resource receives just its
  // beginning, and the call still succeeds.
  BYTE block[kResourceSize] = {};
  PutWord(block, WORD(kResourceSize));
  PutWord(block + 2, WORD(sizeof(VS_FIXEDFILEINFO)));
  PutWord(block + 4, 0);  // binary value
  std::memcpy(block + 6, kRootKey, sizeof(kRootKey));
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = fixed.dwProductVersionMS = file->VersionMS;
  fixed.dwFileVersionLS = fixed.dwProductVersionLS = file->VersionLS;
  fixed.dwFileFlagsMask = 0x3F;
  fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
  fixed.dwFileType = 2;         // VFT_DLL
  std::memcpy(block + kValueOffset, &fixed, sizeof(fixed));
  std::memcpy(data, block, length < kResourceSize ? length : kResourceSize);
  return TRUE;
}

// Gives out a pointer into the caller's block, not a copy, so the result is valid only as long as
// that block. Only the root can be queried.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) noexcept {
  if (!block || !subBlock || !buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* b = static_cast<const BYTE*>(block);
  const bool root = std::strcmp(subBlock, "\\") == 0 || *subBlock == 0;
  // The first word is the block's total length. It and the key are checked before the value is
  // located; the block must be long enough for both to be read.
  if (!root || GetWord(b) < kValueOffset || std::memcmp(b + 6, kRootKey, sizeof(kRootKey)) != 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<BYTE*>(b + kValueOffset);
  *length = GetWord(b + 2);
  return TRUE;
}

}  // namespace win
