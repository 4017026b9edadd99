/*
 * Checks the system, processor and version queries against independent sources or fixed values.
 * Processor data is compared with sysconf and the fields ReadProcCpuInfo returns, so the
 * expectations follow the machine the tests run on. Versions are the opposite: the system reports
 * the same Windows 7 numbers everywhere, and library versions are read through the usual sequence
 * of size, block and query.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win/CpuInfo.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/SysInfo.h"
#include "platform/win/kernel/Version.h"

using namespace win;

namespace {

TEST(SystemInfo, MatchesWhatTheKernelReports) {
  const testing_cpu::TProcCpuInfo cpu = testing_cpu::ReadProcCpuInfo();
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_EQ(long(si.dwNumberOfProcessors), sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(int(si.dwNumberOfProcessors), cpu.ProcessorCount);
  EXPECT_EQ(long(si.dwPageSize), sysconf(_SC_PAGESIZE));
  EXPECT_EQ(si.dwAllocationGranularity, 65536u);
#if defined(__x86_64__)
  EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_EQ(si.wProcessorLevel, cpu.Int("cpu family"));
  // The revision packs the model into the high byte and the stepping into the low one: model 158
  // with stepping 10 gives 0x9E0A.
  EXPECT_EQ(si.wProcessorRevision >> 8, cpu.Int("model"));
  EXPECT_EQ(si.wProcessorRevision & 0xFF, cpu.Int("stepping"));
  EXPECT_EQ(bool(IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE)), cpu.Has("mmx"));
  EXPECT_EQ(bool(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)), cpu.Has("sse2"));
  // The kernel lists SSE3 under the flag name pni.
  EXPECT_EQ(bool(IsProcessorFeaturePresent(PF_SSE3_INSTRUCTIONS_AVAILABLE)), cpu.Has("pni"));
  EXPECT_EQ(bool(IsProcessorFeaturePresent(PF_NX_ENABLED)), cpu.Has("nx"));

  DWORD r[4];
  Cpuid(0, 0, r);
  char vendor[13] = {};
  // Leaf 0 returns the vendor text in EBX, EDX, ECX order, hence r[1], r[3], r[2]. The 13th byte
  // stays zero and ends the string.
  std::memcpy(vendor, &r[1], 4);
  std::memcpy(vendor + 4, &r[3], 4);
  std::memcpy(vendor + 8, &r[2], 4);
  EXPECT_EQ(std::string(vendor), cpu.Fields.at("vendor_id"));
#endif
  SYSTEM_INFO native;
  GetNativeSystemInfo(&native);
  EXPECT_EQ(native.dwNumberOfProcessors, si.dwNumberOfProcessors);
}

TEST(SystemInfo, KernelModuleExportsTheNativeQueries) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "GetNativeSystemInfo"), reinterpret_cast<FARPROC>(&GetNativeSystemInfo));
  auto isWow64 = reinterpret_cast<BOOL (*)(HANDLE, BOOL*)>(GetProcAddress(kernel, "IsWow64Process"));
  ASSERT_NE(isWow64, nullptr);
  // Starts as TRUE so that FALSE afterwards proves the call wrote the answer.
  BOOL wow64 = TRUE;
  EXPECT_TRUE(isWow64(nullptr, &wow64));
  EXPECT_FALSE(wow64);
  EXPECT_FALSE(isWow64(nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Version, OneFixedWindows7) {
  OSVERSIONINFOEXA ex;
  ASSERT_TRUE(GetVersionExA(&ex));
  EXPECT_EQ(ex.dwMajorVersion, 6u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.dwBuildNumber, 7601u);
  EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_STREQ(ex.szCSDVersion, "Service Pack 1");
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(ex.wServicePackMajor, 1);

  OSVERSIONINFOA plain;
  ASSERT_TRUE(GetVersionExA(&plain));
  EXPECT_EQ(plain.dwMajorVersion, 6u);
  // The size field tells the plain struct from the extended one, and 100 is the size of neither.
  plain.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&plain));
  // The major version is in the low byte and the minor in the next: 6 + (1 << 8) = 0x0106.
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0106u);
}

// Returns the high half of the file version, major in the upper 16 bits and minor in the lower, or
// 0 if any step fails.
DWORD FileVersionMS(const char* file) {
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0) return 0;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(file, handle, size, block.data())) return 0;
  void* value = nullptr;
  UINT length = 0;
  // The "\\" path asks for the root block. Its length is checked first because the copy below
  // reads a whole VS_FIXEDFILEINFO.
  if (!VerQueryValueA(block.data(), "\\", &value, &length) || length != sizeof(VS_FIXEDFILEINFO)) return 0;
  VS_FIXEDFILEINFO fixed;
  // Copied out because the value lies in a byte buffer, which promises no alignment for the
  // struct.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  return fixed.dwFileVersionMS;
}

TEST(Version, SystemLibrariesHaveVersionResources) {
  EXPECT_EQ(FileVersionMS("shell32.dll"), 0x00060000u);
  // Directory and letter case make no difference to the library found.
  EXPECT_EQ(FileVersionMS("C:\\Windows\\system32\\SHELL32.DLL"), 0x00060000u);
  EXPECT_EQ(FileVersionMS("kernel32.dll"), 0x00060001u);
  DWORD handle;
  // A file without a version resource gives size 0 and its own error code.
  EXPECT_EQ(GetFileVersionInfoSizeA("/bin/sh", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(FileVersionMS("user33.dll"), 0u);
}

}  // namespace
