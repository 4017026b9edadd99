/*
 * Answers questions about the processor and the system from sysconf, the target architecture and
 * the CPUID instruction. Cpuid is the base for the rest: it yields zeros where the instruction is
 * absent, and the callers check CpuidPresent before they decode its bits. No state is kept, so
 * each call asks the system again.
 */
#include "platform/win/kernel/SysInfo.h"

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace win {

bool CpuidPresent() noexcept {
#if defined(__x86_64__)
  return true;
#elif defined(__i386__)
  // Some 32-bit x86 processors lack the instruction; the helper tests for it and returns 0 then.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

void Cpuid(DWORD leaf, DWORD subLeaf, DWORD registers[4]) noexcept {
  registers[0] = registers[1] = registers[2] = registers[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (!CpuidPresent()) return;
  unsigned a, b, c, d;
  __cpuid_count(leaf, subLeaf, a, b, c, d);
  registers[0] = a;
  registers[1] = b;
  registers[2] = c;
  registers[3] = d;
#else
  (void)leaf;
  (void)subLeaf;
#endif
}

void GetSystemInfo(LPSYSTEM_INFO info) noexcept {
  *info = SYSTEM_INFO{};
#if defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__i386__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#elif defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
  // sysconf returns -1 on failure, hence the fallbacks here and for the processor count.
  const long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? DWORD(page) : 4096;
  // The same 64 KB that MapViewOfFile demands of its offsets, whatever the page size is.
  info->dwAllocationGranularity = 65536;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
  info->lpMaximumApplicationAddress =
      reinterpret_cast<LPVOID>(sizeof(void*) == 8 ? uintptr_t(0x7FFFFFFEFFFF) : uintptr_t(0x7FFEFFFF));
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = count > 0 ? DWORD(count) : 1;
  const unsigned bits = sizeof(DWORD_PTR) * 8;
  // One bit for each processor: 8 processors give 0xFF. A shift by the full width of the type is
  // undefined, so a count that reaches it takes the all-ones value instead.
  info->dwActiveProcessorMask =
      info->dwNumberOfProcessors >= bits ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
  if (CpuidPresent()) {
    // Family and model as the system reports them: the extended fields
    // count for families 6 and 15.
    DWORD r[4];
    Cpuid(1, 0, r);
    unsigned family = (r[0] >> 8) & 0xF;
    unsigned model = (r[0] >> 4) & 0xF;
    // Must come before the family is extended, as it tests the base family. For EAX 0x000906EA the
    // family is 6, the model 0xE + 0x90 = 0x9E and the stepping 0xA, so the revision becomes
    // 0x9E0A.
    if (family == 6 || family == 15) model += ((r[0] >> 16) & 0xF) << 4;
    if (family == 15) family += (r[0] >> 20) & 0xFF;
    info->wProcessorLevel = WORD(family);
    info->wProcessorRevision = WORD((model << 8) | (r[0] & 0xF));
  }
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) noexcept { GetSystemInfo(info); }

BOOL IsWow64Process(HANDLE, BOOL* wow64) noexcept {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = FALSE;
  return TRUE;
}

BOOL IsProcessorFeaturePresent(DWORD feature) noexcept {
  if (!CpuidPresent()) return FALSE;
  DWORD std1[4], ext1[4] = {0, 0, 0, 0}, max[4];
  Cpuid(1, 0, std1);
  Cpuid(0x80000000, 0, max);
  // Leaf 0x80000000 returns the highest extended leaf in EAX. Without leaf 0x80000001, ext1 stays
  // zero and the features read from it count as absent.
  if (max[0] >= 0x80000001) Cpuid(0x80000001, 0, ext1);
  // Index 2 is ECX and index 3 is EDX; each case returns a single bit, so the result is 0 or 1.
  switch (feature) {
    case PF_MMX_INSTRUCTIONS_AVAILABLE: return (std1[3] >> 23) & 1;
    case PF_XMMI_INSTRUCTIONS_AVAILABLE: return (std1[3] >> 25) & 1;
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return (std1[3] >> 26) & 1;
    case PF_SSE3_INSTRUCTIONS_AVAILABLE: return std1[2] & 1;
    case PF_RDTSC_INSTRUCTION_AVAILABLE: return (std1[3] >> 4) & 1;
    case PF_3DNOW_INSTRUCTIONS_AVAILABLE: return (ext1[3] >> 31) & 1;
    case PF_NX_ENABLED: return (ext1[3] >> 20) & 1;
    default: return FALSE;
  }
}

}  // namespace win
