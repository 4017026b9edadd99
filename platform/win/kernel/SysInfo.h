// System information: processors, page size and allocation granularity, and
// the processor's identification instruction.
#pragma once

#include "platform/win/kernel/Kernel.h"

namespace win {

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

constexpr DWORD PROCESSOR_INTEL_386 = 386;
constexpr DWORD PROCESSOR_INTEL_486 = 486;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture = 0;
  WORD wReserved = 0;
  DWORD dwPageSize = 0;
  LPVOID lpMinimumApplicationAddress = nullptr;
  LPVOID lpMaximumApplicationAddress = nullptr;
  DWORD_PTR dwActiveProcessorMask = 0;
  DWORD dwNumberOfProcessors = 0;
  DWORD dwProcessorType = 0;
  DWORD dwAllocationGranularity = 0;
  WORD wProcessorLevel = 0;
  WORD wProcessorRevision = 0;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// The processors online, the page size, an allocation granularity of 64 KB
// (as mappings need), and the processor's family, model and stepping.
void GetSystemInfo(LPSYSTEM_INFO info) noexcept;
// The same: programs here run natively, never under emulation.
void GetNativeSystemInfo(LPSYSTEM_INFO info) noexcept;
// Programs here are never 32-bit programs on a 64-bit system: *Wow64 is
// FALSE. FALSE with ERROR_INVALID_PARAMETER for a null Wow64.
BOOL IsWow64Process(HANDLE process, BOOL* wow64) noexcept;

constexpr DWORD PF_FLOATING_POINT_PRECISION_ERRATA = 0;
constexpr DWORD PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
constexpr DWORD PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;
constexpr DWORD PF_3DNOW_INSTRUCTIONS_AVAILABLE = 7;
constexpr DWORD PF_RDTSC_INSTRUCTION_AVAILABLE = 8;
constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
constexpr DWORD PF_SSE3_INSTRUCTIONS_AVAILABLE = 13;
constexpr DWORD PF_NX_ENABLED = 12;
BOOL IsProcessorFeaturePresent(DWORD feature) noexcept;

// The processor identification instruction. CpuidPresent tells whether the
// processor has it (every x86-64 does; other architectures do not).
// Cpuid fills EAX, EBX, ECX, EDX for a leaf and sub-leaf, all zero without
// the instruction.
bool CpuidPresent() noexcept;
void Cpuid(DWORD leaf, DWORD subLeaf, DWORD registers[4]) noexcept;

}  // namespace win
