// System and processor information: the start-up probe of the processor
// count, page size and Windows version, and the processor record decoded
// from the CPUID instruction by vendor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/kernel/SysInfo.h"
#include "platform/win/kernel/Version.h"

namespace controls {

enum TWindowsVersionKind : uint8_t {
  VersionUnknown,
  VersionWin95,
  VersionWin95OSR2,
  VersionWin98,
  VersionWin98SE,
  VersionWinME,
  VersionWinNT31,
  VersionWinNT35,
  VersionWinNT351,
  VersionWinNT4,
  VersionWin2000,
  VersionWinXP,
  VersionWin2003,
  VersionWinXP64,
  VersionWin2003R2,
  VersionWinVista,
  VersionWinServer2008,
  VersionWin7,
  VersionWinServer2008R2,
};

// Start-up values.
extern win::DWORD SystemProcessorCount;
extern win::DWORD MemoryAllocationGranularity;
extern win::DWORD MemoryPageSize;
extern bool NtFamily;
extern win::DWORD KernelProductVersion;
// One flag per version kind (index VersionUnknown unused), and any NT 3.x.
extern bool WindowsVersionFlags[VersionWinServer2008R2 + 1];
extern bool NtVersion3;

// What the classification looks at. The system's answers by default; tests
// describe other systems.
struct TWindowsVersionFacts {
  win::DWORD PlatformId = 0;
  win::DWORD MajorVersion = 0;
  win::DWORD MinorVersion = 0;
  std::string CSDVersion;
  win::DWORD KernelProductVersion = 0;
  bool ServerR2 = false;            // GetSystemMetrics(SM_SERVERR2) != 0
  win::WORD NativeArchitecture = 0;  // ReadNativeSystemInfo
  bool ExtendedVersionRead = false;  // GetVersionExA of the extended record
  win::BYTE ProductType = 0;
};
TWindowsVersionFacts SystemWindowsVersionFacts();
TWindowsVersionKind ClassifyWindowsVersion(const TWindowsVersionFacts& facts);
TWindowsVersionKind ClassifyWindowsVersion();

// GetNativeSystemInfo when the system has it (true), else GetSystemInfo.
bool ReadNativeSystemInfo(win::SYSTEM_INFO& info);
void ProbeSystemAtStartup();

// ---- processor ----

enum TCpuVendorKind : uint8_t { cvUnknown, cvIntel, cvCyrix, cvAMD, cvTransmeta, cvVia };

// Bits of TCpuRecord::SseSupport.
enum TSseSupportBit : uint8_t { sse, sse2, sse3, ssse3, sse41, sse42, sse4A, sse5, avx };

struct TIntelSpecific {
  uint8_t CacheDescriptors[16];
  uint8_t BrandId;
  uint8_t FlushLineSize;
  uint8_t APICID;
  uint32_t ExFeatures;      // leaf 1 ECX
  uint32_t Ex64Features;    // 0x80000001 EDX
  uint32_t Ex64Features2;   // 0x80000001 ECX
  uint32_t PowerManagementFeatures;  // leaf 6 EAX
  uint8_t PhysicalAddressBits;
  uint8_t VirtualAddressBits;
  uint32_t L2Cache;         // 0x80000006 ECX
};

struct TAMDSpecific {
  uint32_t ExFeatures;      // leaf 1 ECX
  uint8_t BrandId;
  uint8_t FlushLineSize;
  uint8_t APICID;
  uint32_t ExtendedFeatures;   // 0x80000001 EDX
  uint32_t ExtendedFeatures2;  // 0x80000001 ECX
  uint32_t L1MByteInstructionTLB, L1MByteDataTLB, L1KByteInstructionTLB, L1KByteDataTLB;  // 0x80000005
  uint32_t L1DataCache, L1InstructionCache;
  uint32_t L2MByteInstructionTLB, L2MByteDataTLB, L2KByteInstructionTLB, L2KByteDataTLB;  // 0x80000006
  uint32_t L2Cache, L3Cache;
  uint32_t AdvancedPowerManagement;  // 0x80000007 EDX
  uint8_t PhysicalAddressSize;
  uint8_t VirtualAddressSize;
};

struct TCyrixSpecific {
  uint32_t L1CacheInfo[4];  // 0x80000005
  uint32_t TLBInfo[4];
};

struct TViaSpecific {
  uint32_t ExFeatures;     // 0x80000001 EDX
  uint32_t DataTLB, InstructionTLB;  // 0x80000005 EAX, EBX
  uint32_t L1DataCache, L1InstructionCache;  // 0x80000005 ECX, EDX
  uint32_t L2DataCache;    // 0x80000006 ECX
  uint32_t CentaurFeatures;  // 0xC0000001 EDX
};

struct TTransmetaSpecific {
  uint32_t ExFeatures;     // 0x80000001 EDX
  uint32_t DataTLB, InstructionTLB, L1DataCache, L1CodeCache;  // 0x80000005
  uint32_t L2Cache;        // 0x80000006 ECX
  uint32_t RevisionABCD, RevisionXXXX, Frequency;  // 0x80860001..2
  uint32_t CodeMorphingABCD, CodeMorphingXXXX;     // 0x80860002
  uint32_t TransmetaFeatures;                      // 0x80860001 EDX
  char TransmetaInformations[64];                  // 0x80860003..6
  uint32_t CurrentVoltage, CurrentFrequency, CurrentPerformance;  // 0x80860007
};

struct TCpuRecord {
  bool HasCpuid;
  bool HasAes;
  bool HasMmx;
  bool HasExMmx;
  bool Has3DNow;
  bool HasEx3DNow;
  uint16_t SseSupport;  // TSseSupportBit bits
  bool LongMode;
  bool HasNx;
  bool CacheInfoRead;
  bool ExtendedLeaves;
  uint8_t ProcessorType;
  uint8_t FamilyId;
  uint8_t ExtendedFamilyId;
  uint8_t ModelId;
  uint8_t ExtendedModelId;
  uint8_t SteppingId;
  uint32_t Features;
  char VendorId[12];
  char VendorName[10];
  char BrandName[48];
  uint32_t L1DataSize, L1DataLine, L1DataWays;
  uint32_t L1CodeSize, L1CodeLine, L1CodeWays;
  uint32_t L2Size, L2Line, L2Ways;
  uint32_t L3Size, L3Line, L3Ways, L3LinesPerSector;
  uint8_t LogicalProcessors;
  uint8_t PhysicalCores;
  bool HyperThreadingFlag;
  bool HyperThreadingActive;
  uint8_t VendorKind;  // TCpuVendorKind
  TIntelSpecific IntelSpecific;
  TAMDSpecific AMDSpecific;
  TCyrixSpecific CyrixSpecific;
  TViaSpecific ViaSpecific;
  TTransmetaSpecific TransmetaSpecific;

  bool HasSse(TSseSupportBit bit) const noexcept { return (SseSupport >> bit) & 1; }
  std::string Vendor() const { return std::string(VendorId, 12); }
  std::string Brand() const;  // up to its terminating zero
};

// The CPUID instruction, or a recorded processor's answers in tests.
struct TCpuidSource {
  bool (*Available)();
  void (*Execute)(win::DWORD leaf, win::DWORD subLeaf, win::DWORD registers[4]);
};
TCpuidSource SystemCpuid();

// The CPUID instruction exists (the processor flags' ID bit can change).
bool CpuidAvailable();
void ExecuteCpuid(win::DWORD leaf, win::DWORD subLeaf, win::DWORD& eax, win::DWORD& ebx, win::DWORD& ecx,
                  win::DWORD& edx);
void ReadCpuInfo(TCpuRecord& record);
void ReadCpuInfo(TCpuRecord& record, const TCpuidSource& cpuid);

// One row of the table of leaf-2 cache and TLB descriptors.
enum TCacheKind : uint8_t {
  ckInstructionTLB, ckDataTLB, ckLevel1Code, ckLevel1Data, ckLevel2, ckLevel2TLB, ckLevel3, ckTrace, ckOther
};
struct TCacheInfo {
  uint8_t D;
  TCacheKind Kind;
  uint32_t Size;  // KB, or the page size in KB for TLBs
  uint8_t WaySize;  // 0xFF: fully associative
  uint16_t LineSize;
  uint8_t LinesPerSector;
  uint16_t Entries;
};
const TCacheInfo* FindCacheDescriptor(uint8_t descriptor);
int CacheDescriptorCount();
std::string CacheDescriptorText(const TCacheInfo& info);

void InitializeJclSysInfo();
void FinalizeJclSysInfo();

}  // namespace controls
