/*
 * Finds out what the program runs on: the Windows release and memory layout go into globals at
 * start-up, the processor's identity, features and caches into a TCpuRecord on request. The
 * release is worked out in two steps, gathering facts and then classifying them, so the rules can
 * also be applied to facts a caller supplies. Processor decoding likewise reads through a
 * TCpuidSource; TDecoder picks a branch by vendor string, and the branches fill one common record
 * besides their vendor's own part. The descriptor table serves both the cache totals of Intel
 * processors and the descriptor texts.
 */
#include "controls/JclSysInfo.h"

#include <algorithm>
#include <cstring>

#include "controls/JclBase.h"
#include "controls/JclFileUtils.h"
#include "controls/JclSysUtils.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/win/kernel/Modules.h"

namespace controls {

// These globals stay zero or false until ProbeSystemAtStartup has run, so code that starts before
// this unit must not rely on them.
win::DWORD SystemProcessorCount = 0;
win::DWORD MemoryAllocationGranularity = 0;
win::DWORD MemoryPageSize = 0;
bool NtFamily = false;
win::DWORD KernelProductVersion = 0;
// Indexed by TWindowsVersionKind with VersionWinServer2008R2 as the last valid index; a kind with
// a higher value needs a larger array.
bool WindowsVersionFlags[VersionWinServer2008R2 + 1] = {};
bool NtVersion3 = false;

// ---- Windows version ----

bool ReadNativeSystemInfo(win::SYSTEM_INFO& info) {
  using TGetNativeSystemInfo = void (*)(win::LPSYSTEM_INFO);
  // Looked up at run time because older Windows releases lack the function, and a direct import
  // would keep the program from loading there. It matters for a 32-bit process on 64-bit Windows,
  // where GetSystemInfo describes the emulated x86 processor.
  if (win::HMODULE kernel = win::GetModuleHandleA("kernel32.dll"))
    if (auto native = reinterpret_cast<TGetNativeSystemInfo>(win::GetProcAddress(kernel, "GetNativeSystemInfo"))) {
      native(&info);
      return true;
    }
  // The result tells the caller which call filled info: false means the plain one.
  win::GetSystemInfo(&info);
  return false;
}

TWindowsVersionFacts SystemWindowsVersionFacts() {
  TWindowsVersionFacts f;
  win::OSVERSIONINFOEXA ex;
  f.ExtendedVersionRead = win::GetVersionExA(&ex) != win::FALSE;
  f.PlatformId = ex.dwPlatformId;
  f.MajorVersion = ex.dwMajorVersion;
  f.MinorVersion = ex.dwMinorVersion;
  f.CSDVersion = ex.szCSDVersion;
  f.ProductType = ex.wProductType;
  win::SYSTEM_INFO si;
  ReadNativeSystemInfo(si);
  f.NativeArchitecture = si.wProcessorArchitecture;
  // SM_SERVERR2 is set only on that one server release, never here.
  f.ServerR2 = false;
  // Taken from the global, so the global must be set before the facts are gathered;
  // ProbeSystemAtStartup keeps that order.
  f.KernelProductVersion = KernelProductVersion;
  return f;
}

TWindowsVersionKind ClassifyWindowsVersion(const TWindowsVersionFacts& f) {
  std::string csd = f.CSDVersion;
  // Strips spaces on both sides, so " B " compares equal to "B". Text of nothing but spaces
  // becomes empty here, and the next line then erases from npos + 1, which is 0, and does nothing.
  csd.erase(0, csd.find_first_not_of(' '));
  csd.erase(csd.find_last_not_of(' ') + 1);
  const win::DWORD minor = f.MinorVersion;
  switch (f.PlatformId) {
    case win::VER_PLATFORM_WIN32_WINDOWS:
      // Within this family the minor version separates the releases: 0 is Windows 95, 10 is
      // Windows 98 and 90 is Windows Me. The service letter then picks the later edition.
      if (minor < 10) return csd == "B" || csd == "C" ? VersionWin95OSR2 : VersionWin95;
      if (minor < 90) {
        // 0x0004005A is version 4.90 (0x5A is 90). A kernel of that version marks Windows Me even
        // when the reported minor version is below 90.
        if (f.KernelProductVersion == 0x0004005A) return VersionWinME;
        return csd == "A" || csd == "B" ? VersionWin98SE : VersionWin98;
      }
      return minor == 90 ? VersionWinME : VersionUnknown;
    case win::VER_PLATFORM_WIN32_NT:
      switch (f.MajorVersion) {
        case 3:
          return minor == 1 ? VersionWinNT31 : minor == 5 ? VersionWinNT35 : minor == 51 ? VersionWinNT351 : VersionUnknown;
        case 4:
          return VersionWinNT4;
        case 5:
          if (minor == 0) return VersionWin2000;
          if (minor == 1) return VersionWinXP;
          if (minor != 2) return VersionUnknown;
          if (f.ServerR2) return VersionWin2003R2;
          // Version 5.2 is shared by Windows Server 2003 and the 64-bit Windows XP. XP is chosen
          // when the native architecture is not Intel's 32-bit one and the product type says
          // workstation, which counts just when the extended version could be read; otherwise the
          // answer is the server.
          if (f.NativeArchitecture != win::PROCESSOR_ARCHITECTURE_INTEL && f.ExtendedVersionRead &&
              f.ProductType == win::VER_NT_WORKSTATION)
            return VersionWinXP64;
          return VersionWin2003;
        case 6:
          // Client and server share the numbers 6.0 and 6.1, so the product type decides: 6.1 is
          // Windows 7 for a workstation and Server 2008 R2 for any other type.
          if (minor == 0) return f.ProductType == win::VER_NT_WORKSTATION ? VersionWinVista : VersionWinServer2008;
          if (minor == 1) return f.ProductType == win::VER_NT_WORKSTATION ? VersionWin7 : VersionWinServer2008R2;
          // Version 6.2 and later minors end here, and major version 10 falls to the default
          // below; both give VersionUnknown.
          return VersionUnknown;
        default:
          return VersionUnknown;
      }
    default:
      return VersionUnknown;
  }
}

TWindowsVersionKind ClassifyWindowsVersion() { return ClassifyWindowsVersion(SystemWindowsVersionFacts()); }

// Fills the globals in an order that matters: NtFamily decides whether the kernel's file version
// is read, and the classification at the end reads KernelProductVersion back through
// SystemWindowsVersionFacts.
void ProbeSystemAtStartup() {
  win::SYSTEM_INFO si;
  win::GetSystemInfo(&si);
  SystemProcessorCount = si.dwNumberOfProcessors;
  MemoryAllocationGranularity = si.dwAllocationGranularity;
  MemoryPageSize = si.dwPageSize;
  win::OSVERSIONINFOA vi;
  win::GetVersionExA(&vi);
  NtFamily = vi.dwPlatformId == win::VER_PLATFORM_WIN32_NT;
  // The kernel's file version matters only on the Windows 95 family.
  KernelProductVersion = 0;
  win::VS_FIXEDFILEINFO kernel;
  if (!NtFamily && FixedFileVersionInfo(ModuleFileName(win::GetModuleHandleA("kernel32.dll")), kernel))
    KernelProductVersion = kernel.dwProductVersionMS;
  // Cleared first, so a second probe leaves no flag of the first behind.
  for (bool& flag : WindowsVersionFlags) flag = false;
  NtVersion3 = false;
  const TWindowsVersionKind kind = ClassifyWindowsVersion();
  // An unknown release sets no flag at all, so callers must be ready to find the whole array
  // false.
  if (kind != VersionUnknown) WindowsVersionFlags[kind] = true;
  if (kind == VersionWinNT31 || kind == VersionWinNT35 || kind == VersionWinNT351) NtVersion3 = true;
  // NT 3.51 raises its own flag and the one for 3.5, so the flags do not exclude each other.
  if (kind == VersionWinNT351) WindowsVersionFlags[VersionWinNT35] = true;
}

// ---- leaf-2 descriptors ----

namespace {

// Marks a fully associative entry in the ways column. It stands outside the real way counts, whose
// highest value in the table is 24; WaysText turns it into words.
constexpr uint8_t kFull = 0xFF;

// Intel's leaf-2 descriptor table: descriptor, kind, size in KB (page size
// for TLBs), ways, line size, lines per sector, TLB entries.
constexpr TCacheInfo kCacheDescriptors[] = {
    {0x01, ckInstructionTLB, 4, 4, 0, 0, 32},
    {0x02, ckInstructionTLB, 4096, kFull, 0, 0, 2},
    {0x03, ckDataTLB, 4, 4, 0, 0, 64},
    {0x04, ckDataTLB, 4096, 4, 0, 0, 8},
    {0x05, ckDataTLB, 4096, 4, 0, 0, 32},
    {0x06, ckLevel1Code, 8, 4, 32, 0, 0},
    {0x08, ckLevel1Code, 16, 4, 32, 0, 0},
    {0x09, ckLevel1Code, 32, 4, 64, 0, 0},
    {0x0A, ckLevel1Data, 8, 2, 32, 0, 0},
    {0x0B, ckInstructionTLB, 4096, 4, 0, 0, 4},
    {0x0C, ckLevel1Data, 16, 4, 32, 0, 0},
    {0x0D, ckLevel1Data, 16, 4, 64, 0, 0},
    {0x0E, ckLevel1Data, 24, 6, 64, 0, 0},
    {0x1D, ckLevel2, 128, 2, 64, 0, 0},
    {0x21, ckLevel2, 256, 8, 64, 0, 0},
    {0x22, ckLevel3, 512, 4, 64, 2, 0},
    {0x23, ckLevel3, 1024, 8, 64, 2, 0},
    {0x24, ckLevel2, 1024, 16, 64, 0, 0},
    {0x25, ckLevel3, 2048, 8, 64, 2, 0},
    {0x29, ckLevel3, 4096, 8, 64, 2, 0},
    {0x2C, ckLevel1Data, 32, 8, 64, 0, 0},
    {0x30, ckLevel1Code, 32, 8, 64, 0, 0},
    {0x39, ckLevel2, 128, 4, 64, 2, 0},
    {0x3A, ckLevel2, 192, 6, 64, 2, 0},
    {0x3B, ckLevel2, 128, 2, 64, 2, 0},
    {0x3C, ckLevel2, 256, 4, 64, 2, 0},
    {0x3D, ckLevel2, 384, 6, 64, 2, 0},
    {0x3E, ckLevel2, 512, 4, 64, 2, 0},
    {0x40, ckOther, 0, 0, 0, 0, 0},
    {0x41, ckLevel2, 128, 4, 32, 0, 0},
    {0x42, ckLevel2, 256, 4, 32, 0, 0},
    {0x43, ckLevel2, 512, 4, 32, 0, 0},
    {0x44, ckLevel2, 1024, 4, 32, 0, 0},
    {0x45, ckLevel2, 2048, 4, 32, 0, 0},
    {0x46, ckLevel3, 4096, 4, 64, 0, 0},
    {0x47, ckLevel3, 8192, 8, 64, 0, 0},
    {0x48, ckLevel2, 3072, 12, 64, 0, 0},
    {0x49, ckLevel3, 4096, 16, 64, 0, 0},
    {0x4A, ckLevel3, 6144, 12, 64, 0, 0},
    {0x4B, ckLevel3, 8192, 16, 64, 0, 0},
    {0x4C, ckLevel3, 12288, 12, 64, 0, 0},
    {0x4D, ckLevel3, 16384, 16, 64, 0, 0},
    {0x4E, ckLevel2, 6144, 24, 64, 0, 0},
    {0x4F, ckInstructionTLB, 4, 0, 0, 0, 32},
    {0x50, ckInstructionTLB, 4, 0, 0, 0, 64},
    {0x51, ckInstructionTLB, 4, 0, 0, 0, 128},
    {0x52, ckInstructionTLB, 4, 0, 0, 0, 256},
    {0x55, ckInstructionTLB, 2048, kFull, 0, 0, 7},
    {0x56, ckDataTLB, 4096, 4, 0, 0, 16},
    {0x57, ckDataTLB, 4, 4, 0, 0, 16},
    {0x59, ckDataTLB, 4, kFull, 0, 0, 16},
    {0x5A, ckDataTLB, 2048, 4, 0, 0, 32},
    {0x5B, ckDataTLB, 4, 0, 0, 0, 64},
    {0x5C, ckDataTLB, 4, 0, 0, 0, 128},
    {0x5D, ckDataTLB, 4, 0, 0, 0, 256},
    {0x60, ckLevel1Data, 16, 8, 64, 0, 0},
    {0x66, ckLevel1Data, 8, 4, 64, 0, 0},
    {0x67, ckLevel1Data, 16, 4, 64, 0, 0},
    {0x68, ckLevel1Data, 32, 4, 64, 0, 0},
    {0x70, ckTrace, 12, 8, 0, 0, 0},
    {0x71, ckTrace, 16, 8, 0, 0, 0},
    {0x72, ckTrace, 32, 8, 0, 0, 0},
    {0x73, ckTrace, 64, 8, 0, 0, 0},
    {0x76, ckInstructionTLB, 2048, kFull, 0, 0, 8},
    {0x77, ckLevel1Code, 16, 4, 64, 0, 0},
    {0x78, ckLevel2, 1024, 4, 64, 0, 0},
    {0x79, ckLevel2, 128, 8, 64, 2, 0},
    {0x7A, ckLevel2, 256, 8, 64, 2, 0},
    {0x7B, ckLevel2, 512, 8, 64, 2, 0},
    {0x7C, ckLevel2, 1024, 8, 64, 2, 0},
    {0x7D, ckLevel2, 2048, 8, 64, 0, 0},
    {0x7E, ckLevel2, 256, 8, 128, 0, 0},
    {0x7F, ckLevel2, 512, 2, 64, 0, 0},
    {0x80, ckLevel2, 512, 8, 64, 0, 0},
    {0x81, ckLevel2, 128, 8, 32, 0, 0},
    {0x82, ckLevel2, 256, 8, 32, 0, 0},
    {0x83, ckLevel2, 512, 8, 32, 0, 0},
    {0x84, ckLevel2, 1024, 8, 32, 0, 0},
    {0x85, ckLevel2, 2048, 8, 32, 0, 0},
    {0x86, ckLevel2, 512, 4, 64, 0, 0},
    {0x87, ckLevel2, 1024, 8, 64, 0, 0},
    {0x88, ckLevel3, 2048, 4, 64, 0, 0},
    {0x89, ckLevel3, 4096, 4, 64, 0, 0},
    {0x8A, ckLevel3, 8192, 4, 64, 0, 0},
    {0x8D, ckLevel3, 3072, 12, 128, 0, 0},
    {0x90, ckInstructionTLB, 4, kFull, 0, 0, 64},
    {0x96, ckDataTLB, 4, kFull, 0, 0, 32},
    {0x9B, ckLevel2TLB, 4, kFull, 0, 0, 96},
    {0xB0, ckInstructionTLB, 4, 4, 0, 0, 128},
    {0xB1, ckInstructionTLB, 2048, 4, 0, 0, 8},
    {0xB2, ckInstructionTLB, 4, 4, 0, 0, 64},
    {0xB3, ckDataTLB, 4, 4, 0, 0, 128},
    {0xB4, ckDataTLB, 4, 4, 0, 0, 256},
    {0xBA, ckDataTLB, 4, 4, 0, 0, 64},
    {0xC0, ckDataTLB, 4, 4, 0, 0, 8},
    {0xCA, ckLevel2TLB, 4, 4, 0, 0, 512},
    {0xD0, ckLevel3, 512, 4, 64, 0, 0},
    {0xD1, ckLevel3, 1024, 4, 64, 0, 0},
    {0xD2, ckLevel3, 2048, 4, 64, 0, 0},
    {0xD6, ckLevel3, 1024, 8, 64, 0, 0},
    {0xD7, ckLevel3, 2048, 8, 64, 0, 0},
    {0xD8, ckLevel3, 4096, 8, 64, 0, 0},
    {0xDC, ckLevel3, 1536, 12, 64, 0, 0},
    {0xDD, ckLevel3, 3072, 12, 64, 0, 0},
    {0xDE, ckLevel3, 6144, 12, 64, 0, 0},
    {0xE2, ckLevel3, 2048, 16, 64, 0, 0},
    {0xE3, ckLevel3, 4096, 16, 64, 0, 0},
    {0xE4, ckLevel3, 8192, 16, 64, 0, 0},
    {0xEA, ckLevel3, 12288, 24, 64, 0, 0},
    {0xEB, ckLevel3, 18432, 24, 64, 0, 0},
    {0xEC, ckLevel3, 24576, 24, 64, 0, 0},
    {0xF0, ckOther, 0, 0, 64, 0, 0},
    {0xF1, ckOther, 0, 0, 128, 0, 0},
    {0xFF, ckOther, 0, 0, 0, 0, 0},
};

// Whole megabytes are written as such and other sizes stay in KB: 3072 gives "3 MByte", while 1536
// gives "1536 KByte".
std::string SizeText(uint32_t kb) {
  if (kb >= 1024 && kb % 1024 == 0) return std::to_string(kb / 1024) + " MByte";
  return std::to_string(kb) + " KByte";
}

std::string WaysText(uint8_t ways) {
  return ways == kFull ? "fully associative" : std::to_string(ways) + "-way set associative";
}

}  // namespace

// Searches the table from the top and returns a pointer into it, which the caller must not free.
// Null means the descriptor is not listed, as with 0, the filler byte of leaf 2.
const TCacheInfo* FindCacheDescriptor(uint8_t descriptor) {
  for (const TCacheInfo& info : kCacheDescriptors)
    if (info.D == descriptor) return &info;
  return nullptr;
}

int CacheDescriptorCount() { return int(sizeof(kCacheDescriptors) / sizeof(kCacheDescriptors[0])); }

// Chooses a wording by the entry's kind. Descriptor 0x22 reads "3rd-level cache: 512 KByte, 4-way
// set associative, 64 byte line size, 2 lines per sector"; the last part is left out when the
// sector count is 0.
std::string CacheDescriptorText(const TCacheInfo& c) {
  auto cache = [&](const char* level) {
    std::string s = std::string(level) + SizeText(c.Size) + ", " + WaysText(c.WaySize) + ", " +
                    std::to_string(c.LineSize) + " byte line size";
    if (c.LinesPerSector) s += ", " + std::to_string(c.LinesPerSector) + " lines per sector";
    return s;
  };
  auto tlb = [&](const char* which) {
    std::string s = std::string(which) + SizeText(c.Size) + " pages";
    // A way count of 0 means the table gives no associativity, so it is left out: 0x4F reads
    // "Instruction TLB: 4 KByte pages, 32 entries".
    if (c.WaySize) s += ", " + WaysText(c.WaySize);
    return s + ", " + std::to_string(c.Entries) + " entries";
  };
  switch (c.Kind) {
    case ckInstructionTLB: return tlb("Instruction TLB: ");
    case ckDataTLB: return tlb("Data TLB: ");
    case ckLevel2TLB: return tlb("Shared 2nd-level TLB: ");
    case ckLevel1Code: return cache("1st-level instruction cache: ");
    case ckLevel1Data: return cache("1st-level data cache: ");
    case ckLevel2: return cache("2nd-level cache: ");
    case ckLevel3: return cache("3rd-level cache: ");
    case ckTrace:
      // The micro sign is the single byte 0xB5 of the Windows Latin code page, so this text is not
      // valid UTF-8.
      return "Trace cache: " + std::to_string(c.Size) + " K-" + "\xB5" + "op, " + WaysText(c.WaySize);
    case ckOther:
      // Two entries of this kind have a fixed meaning and are told apart by their descriptor. The
      // others describe prefetching with the line size as the amount: 0xF0 gives "64-byte
      // prefetching".
      if (c.D == 0x40) return "No 2nd-level cache or, if processor contains a valid 2nd-level cache, no 3rd-level cache";
      if (c.D == 0xFF) return "CPUID leaf 2 does not report cache descriptor information, use CPUID leaf 4 to query cache parameters";
      return std::to_string(c.LineSize) + "-byte prefetching";
  }
  return {};
}

// ---- processor ----

namespace {


// Clears the whole field and copies at most size - 1 characters, so a name that is too long is cut
// and still ends with a zero. A size of 0 is not allowed, as size - 1 would wrap.
void SetName(char* dest, size_t size, const std::string& name) {
  std::memset(dest, 0, size);
  std::memcpy(dest, name.data(), name.size() < size - 1 ? name.size() : size - 1);
}

// Decodes one processor into one record. It keeps references to both the record and the source, so
// neither may go away before Run returns. FMaxLeaf and FMaxExtLeaf hold the highest leaf of the
// two main ranges and guard the later reads, because a leaf above the maximum does not return
// meaningful data.
class TDecoder {
 public:
  TDecoder(TCpuRecord& r, const TCpuidSource& cpuid) : R(r), FCpuid(cpuid) {}

  void Run() {
    // Starts from zeros, so whatever a branch does not read stays 0. The two counts are set to 1
    // afterwards because a processor that reports nothing still has one core and one thread.
    std::memset(&R, 0, sizeof R);
    R.LogicalProcessors = 1;
    R.PhysicalCores = 1;
    if (!FCpuid.Available()) {
      // A processor without the CPUID instruction is put down as family 4, the 486 class.
      R.FamilyId = 4;
    } else {
      R.HasCpuid = true;
      // Register order throughout the decoder: r[0] is EAX, r[1] EBX, r[2] ECX and r[3] EDX.
      win::DWORD r[4];
      Leaf(0, r);
      FMaxLeaf = r[0];
      // The vendor text is spread over EBX, EDX and ECX in that order, not in register order:
      // "Genu", "ineI" and "ntel" make "GenuineIntel".
      std::memcpy(R.VendorId, &r[1], 4);
      std::memcpy(R.VendorId + 4, &r[3], 4);
      std::memcpy(R.VendorId + 8, &r[2], 4);
      const std::string vendor(R.VendorId, 12);
      if (vendor == "GenuineIntel") Intel();
      else if (vendor == "AuthenticAMD") Amd();
      else if (vendor == "CyrixInstead") Cyrix();
      else if (vendor == "CentaurHauls") Centaur();
      else if (vendor == "GenuineTMx86") Transmeta();
      else Standard();
    }
    // Standard sets neither a vendor nor a name, so a vendor string outside the list above gets
    // its names here.
    if (R.VendorKind == cvUnknown) {
      SetName(R.VendorName, sizeof R.VendorName, "Unknown");
      SetName(R.BrandName, sizeof R.BrandName, "Unknown");
    }
  }

 private:
  TCpuRecord& R;
  const TCpuidSource& FCpuid;
  win::DWORD FMaxLeaf = 0;
  win::DWORD FMaxExtLeaf = 0;

  void Leaf(win::DWORD leaf, win::DWORD r[4]) { FCpuid.Execute(leaf, 0, r); }

  // Splits the processor signature into its fields. 0x000306A9 gives stepping 9, model 10, family
  // 6, type 0, extended model 3 and extended family 0. The extended parts are stored apart and not
  // added in, so a reader who wants the full model or family must combine them.
  void Signature(win::DWORD eax) {
    R.ProcessorType = uint8_t((eax >> 12) & 3);
    R.FamilyId = uint8_t((eax >> 8) & 0xF);
    R.ExtendedFamilyId = uint8_t((eax >> 20) & 0xFF);
    R.ModelId = uint8_t((eax >> 4) & 0xF);
    R.ExtendedModelId = uint8_t((eax >> 16) & 0xF);
    R.SteppingId = uint8_t(eax & 0xF);
  }

  // Brand index, CLFLUSH line size, APIC id and the logical processor count
  // of leaf 1's EBX.
  void Leaf1Ebx(win::DWORD ebx, win::DWORD edx, uint8_t& brand, uint8_t& flush, uint8_t& apic) {
    brand = uint8_t(ebx & 0xFF);
    // Kept as the processor reports it, in units of 8 bytes: a value of 8 means a 64-byte line.
    flush = uint8_t((ebx >> 8) & 0xFF);
    apic = uint8_t(ebx >> 24);
    R.HyperThreadingFlag = (edx >> 28) & 1;
    // The count in bits 16-23 is meaningful just when the flag in EDX bit 28 is set; without it
    // LogicalProcessors keeps the 1 from Run. A reported 0 is raised to 1 so that the count can be
    // used as a divisor.
    if (R.HyperThreadingFlag) {
      R.LogicalProcessors = uint8_t((ebx >> 16) & 0xFF);
      if (R.LogicalProcessors == 0) R.LogicalProcessors = 1;
    }
  }

  // Reads the signature and features from leaf 1 and the cache descriptors from leaf 2. It serves
  // Intel and unlisted vendors, and is the fallback of the AMD, Cyrix and Centaur branches when
  // there are no extended leaves. With a highest leaf of 0 the record keeps its zeros.
  void Standard() {
    if (FMaxLeaf == 0) return;
    win::DWORD r[4];
    Leaf(1, r);
    Signature(r[0]);
    R.Features = r[3];
    // The caller must have set VendorKind before, as Intel() does, or these fields are skipped.
    if (R.VendorKind == cvIntel) {
      R.IntelSpecific.ExFeatures = r[2];
      Leaf1Ebx(r[1], r[3], R.IntelSpecific.BrandId, R.IntelSpecific.FlushLineSize, R.IntelSpecific.APICID);
    }
    if (FMaxLeaf > 1) {
      R.CacheInfoRead = true;
      Leaf(2, r);
      std::memcpy(R.IntelSpecific.CacheDescriptors, r, 16);
    }
  }

  // Reads the extended leaves' count; true when extended leaves exist.
  bool ExtendedLeaves() {
    win::DWORD r[4];
    Leaf(0x80000000, r);
    FMaxExtLeaf = r[0];
    // A processor without extended leaves may answer with unrelated data, so a maximum from
    // 0x80000001 to 0x8000FFFE is accepted and anything else means there are none. FMaxExtLeaf is
    // then cleared, which makes the later comparisons fail as well.
    R.ExtendedLeaves = FMaxExtLeaf > 0x80000000 && FMaxExtLeaf < 0x8000FFFF;
    if (!R.ExtendedLeaves) FMaxExtLeaf = 0;
    return R.ExtendedLeaves;
  }

  void BrandString() {
    char brand[49] = {};
    for (win::DWORD i = 0; i < 3; ++i) {
      // Leaf 0x80000002 + i exists when the maximum is above 0x80000001 + i. A maximum of
      // 0x80000003 therefore gives two parts, 32 characters, and the rest of the buffer stays
      // zero.
      if (FMaxExtLeaf <= 0x80000001 + i) break;
      win::DWORD r[4];
      Leaf(0x80000002 + i, r);
      std::memcpy(brand + 16 * i, r, 16);
    }
    // The name ends with a zero, as the record promises: a processor whose
    // string fills all 48 bytes (one a hypervisor describes may) loses the
    // last one, which no published brand string uses.
    std::memcpy(R.BrandName, brand, sizeof R.BrandName - 1);
    R.BrandName[sizeof R.BrandName - 1] = 0;
  }

  // The order of the steps carries the result: VendorKind before Standard, which tests it; the L2
  // word of leaf 0x80000006 before IntelCaches, which prefers it to the descriptors; and
  // IntelCaches before IntelName, which tells Celeron, Pentium and Xeon apart by L2Size.
  void Intel() {
    R.VendorKind = cvIntel;
    SetName(R.VendorName, sizeof R.VendorName, "Intel");
    Standard();
    win::DWORD r[4];
    if (FMaxLeaf > 3) {
      FCpuid.Execute(4, 0, r);
      // Bits 26-31 hold the number of cores less one: a field of 3 gives 4. Six bits reach at most
      // 64, so the byte cannot overflow.
      R.PhysicalCores = uint8_t((r[0] >> 26) + 1);
    }
    if (FMaxLeaf > 5) {
      Leaf(6, r);
      R.IntelSpecific.PowerManagementFeatures = r[0];
    }
    if (ExtendedLeaves()) {
      Leaf(0x80000001, r);
      R.IntelSpecific.Ex64Features = r[3];
      R.IntelSpecific.Ex64Features2 = r[2];
      BrandString();
      // The comparisons ask for a maximum above the preceding number, so this one means that leaf
      // 0x80000006 exists.
      if (FMaxExtLeaf > 0x80000005) {
        Leaf(0x80000006, r);
        R.IntelSpecific.L2Cache = r[2];
      }
      if (FMaxExtLeaf > 0x80000007) {
        Leaf(0x80000008, r);
        R.IntelSpecific.PhysicalAddressBits = uint8_t(r[0] & 0xFF);
        R.IntelSpecific.VirtualAddressBits = uint8_t((r[0] >> 8) & 0xFF);
      }
    }
    if (R.CacheInfoRead) IntelCaches();
    // With extended leaves the processor names itself through BrandString; without them the name
    // is derived from family, model, brand index and cache size.
    if (!R.ExtendedLeaves) IntelName();
    const win::DWORD ecx = R.IntelSpecific.ExFeatures;
    R.HasAes = (ecx >> 25) & 1;
    R.HasMmx = (R.Features >> 23) & 1;
    SetSse(R.Features, ecx, true, true);
    if (R.ExtendedLeaves) {
      R.LongMode = (R.IntelSpecific.Ex64Features >> 29) & 1;
      R.HasNx = (R.IntelSpecific.Ex64Features >> 20) & 1;
    }
    // More logical processors than cores means that cores are shared: 8 against 4 gives true, 4
    // against 4 false.
    R.HyperThreadingActive = R.LogicalProcessors != R.PhysicalCores;
  }

  // Collects the SSE levels into a mask with one bit per enumerator. The sse4 argument lets SSE4.1
  // and 4.2 in, and intel does the same for SSSE3 and AVX, which are thus never set for AMD. The
  // mask replaces SseSupport instead of adding to it, so further bits must be set after this call.
  void SetSse(win::DWORD edx, win::DWORD ecx, bool sse4, bool intel) {
    uint16_t s = 0;
    if ((edx >> 25) & 1) s |= 1 << sse;
    if ((edx >> 26) & 1) s |= 1 << sse2;
    if (ecx & 1) s |= 1 << sse3;
    if (intel && ((ecx >> 9) & 1)) s |= 1 << ssse3;
    if (sse4 && ((ecx >> 19) & 1)) s |= 1 << sse41;
    if (sse4 && ((ecx >> 20) & 1)) s |= 1 << sse42;
    if (intel && ((ecx >> 28) & 1)) s |= 1 << avx;
    R.SseSupport = s;
  }

  // Sums up the caches. A nonzero word from leaf 0x80000006 settles the L2 figures, and L2
  // descriptors count just when that word is 0; using both would count the same cache twice.
  void IntelCaches() {
    const uint32_t l2 = R.IntelSpecific.L2Cache;
    if (l2 != 0) {
      // The word 0x01006040 gives a size of 0x0100 = 256 KB, a line of 0x40 = 64 bytes and 6 in
      // the ways field. That field is CPUID's 4-bit associativity code, in which 6 stands for
      // 8-way.
      R.L2Size = l2 >> 16;
      R.L2Line = l2 & 0xFF;
      R.L2Ways = (l2 >> 12) & 0xF;
    }
    for (uint8_t d : R.IntelSpecific.CacheDescriptors) {
      // Zero bytes are empty slots and unlisted descriptors are passed over; neither changes the
      // totals.
      if (d == 0) continue;
      const TCacheInfo* info = FindCacheDescriptor(d);
      if (!info) continue;
      switch (info->Kind) {
        case ckLevel1Code:
          // Sizes add up when several descriptors name the same level, while line size and ways
          // come from the last one. Descriptors 0x30 and 0x2C together give 32 KB of code cache
          // and 32 KB of data cache.
          R.L1CodeSize += info->Size;
          R.L1CodeLine = info->LineSize;
          R.L1CodeWays = info->WaySize;
          break;
        case ckLevel1Data:
          R.L1DataSize += info->Size;
          R.L1DataLine = info->LineSize;
          R.L1DataWays = info->WaySize;
          break;
        case ckLevel2:
          if (l2 == 0) {
            R.L2Size += info->Size;
            R.L2Line = info->LineSize;
            R.L2Ways = info->WaySize;
          }
          break;
        case ckLevel3:
          R.L3Size += info->Size;
          R.L3Line = info->LineSize;
          R.L3Ways = info->WaySize;
          R.L3LinesPerSector = info->LinesPerSector;
          break;
        // TLB, trace cache and prefetch entries have no place in the totals.
        default:
          break;
      }
    }
  }

  void IntelName() {
    const int model = R.ModelId;
    const uint8_t brand = R.IntelSpecific.BrandId;
    std::string name;
    switch (R.FamilyId) {
      case 4:
        switch (model) {
          case 1: name = "Intel 486DX Processor"; break;
          case 2: name = "Intel 486SX Processor"; break;
          case 3: name = "Intel DX2 Processor"; break;
          case 5: name = "Intel SX2 Processor"; break;
          case 7: name = "Write-Back Enhanced Intel DX2 Processor"; break;
          case 8: name = "Intel DX4 Processor"; break;
          default: name = "Intel 486 Processor"; break;
        }
        break;
      case 5:
        name = "Pentium";
        break;
      case 6:
        switch (model) {
          case 1: name = "Pentium Pro"; break;
          case 3: name = "Pentium II"; break;
          case 5:
            // Model 5 was sold under three names that the L2 size tells apart: none is a Celeron,
            // 1024 or 2048 KB a Xeon, and another size such as 512 KB a Pentium II.
            name = R.L2Size == 0 ? "Celeron" : R.L2Size == 1024 || R.L2Size == 2048 ? "Pentium II Xeon" : "Pentium II";
            break;
          case 6: name = R.L2Size == 0 || R.L2Size == 128 ? "Celeron" : "Pentium II"; break;
          case 7: name = R.L2Size == 1024 || R.L2Size == 2048 ? "Pentium III Xeon" : "Pentium III"; break;
          // For model 8 the brand index decides instead of the cache: 1 is a Celeron, 3 a Xeon and
          // any other value a Pentium III.
          case 8: name = brand == 1 ? "Celeron" : brand == 3 ? "Pentium III Xeon" : "Pentium III"; break;
          case 10: name = "Pentium III Xeon"; break;
          case 11: name = "Pentium III"; break;
          default: name = "P6 (Model " + std::to_string(model) + ")"; break;
        }
        break;
      case 15:
        name = brand == 1 ? "Celeron" : brand == 14 ? "Xeon" : "Pentium 4";
        break;
      default:
        // An unlisted family is named by its number, so family 7 gives "P7".
        name = "P" + std::to_string(R.FamilyId);
        break;
    }
    SetName(R.BrandName, sizeof R.BrandName, name);
  }

  // Prefers the extended leaves, which carry the signature, the brand string and the cache words.
  // Without them it falls back to Standard and then AmdName, in that order, because the name is
  // chosen from the family and model that Standard reads.
  void Amd() {
    R.VendorKind = cvAMD;
    SetName(R.VendorName, sizeof R.VendorName, "AMD");
    TAMDSpecific& a = R.AMDSpecific;
    win::DWORD r[4];
    if (ExtendedLeaves()) {
      if (FMaxLeaf >= 1) {
        Leaf(1, r);
        R.Features = r[3];
        a.ExFeatures = r[2];
        Leaf1Ebx(r[1], r[3], a.BrandId, a.FlushLineSize, a.APICID);
      }
      Leaf(0x80000001, r);
      Signature(r[0]);
      a.ExtendedFeatures = r[3];
      a.ExtendedFeatures2 = r[2];
      BrandString();
      if (FMaxExtLeaf >= 0x80000005) {
        Leaf(0x80000005, r);
        R.CacheInfoRead = true;
        a.L1MByteInstructionTLB = a.L1MByteDataTLB = r[0];
        a.L1KByteInstructionTLB = a.L1KByteDataTLB = r[1];
        a.L1DataCache = r[2];
        a.L1InstructionCache = r[3];
        L1FromWords(r[2], r[3]);
      }
      if (FMaxExtLeaf >= 0x80000006) {
        Leaf(0x80000006, r);
        a.L2MByteInstructionTLB = a.L2MByteDataTLB = r[0];
        a.L2KByteInstructionTLB = a.L2KByteDataTLB = r[1];
        a.L2Cache = r[2];
        a.L3Cache = r[3];
        L2FromWord(r[2]);
        R.L3Line = r[3] & 0xFF;
        R.L3Ways = (r[3] >> 12) & 0xF;
        R.L3Size = r[3] >> 19;
      }
      if (FMaxExtLeaf >= 0x80000007) {
        Leaf(0x80000007, r);
        a.AdvancedPowerManagement = r[3];
      }
      if (FMaxExtLeaf >= 0x80000008) {
        Leaf(0x80000008, r);
        a.PhysicalAddressSize = uint8_t(r[0] & 0xFF);
        a.VirtualAddressSize = uint8_t((r[0] >> 8) & 0xFF);
        // The count less one, in a byte: 256 threads (0xFF) would be 0 cores
        // in the record's byte, so it is held at 255.
        R.PhysicalCores = uint8_t(std::min<win::DWORD>((r[2] & 0xFF) + 1, 0xFF));
      }
    } else {
      Standard();
      AmdName();
    }
    // AMD reports AES, MMX and the first SSE levels at the same bit positions as Intel, so the
    // same shifts apply to its leaf 1 words.
    R.HasAes = (a.ExFeatures >> 25) & 1;
    R.HasMmx = (R.Features >> 23) & 1;
    SetSse(R.Features, a.ExFeatures, R.ExtendedLeaves, false);
    if (R.ExtendedLeaves) {
      // Added after SetSse, which overwrites the mask and would wipe this bit out if the order
      // were turned round.
      if ((a.ExtendedFeatures2 >> 6) & 1) R.SseSupport |= 1 << sse4A;
      R.HasExMmx = (a.ExtendedFeatures >> 22) & 1;
      R.Has3DNow = (a.ExtendedFeatures >> 31) & 1;
      R.HasEx3DNow = (a.ExtendedFeatures >> 30) & 1;
      R.LongMode = (a.ExtendedFeatures >> 29) & 1;
      R.HasNx = (a.ExtendedFeatures >> 20) & 1;
    }
    R.HyperThreadingActive = R.LogicalProcessors != R.PhysicalCores;
  }

  // Names processors that have no brand string. The bytes 0xAE and 0x99 in the texts are the
  // registered and trademark signs of the Windows Latin code page, so these names are not UTF-8.
  void AmdName() {
    const int model = R.ModelId;
    std::string name;
    switch (R.FamilyId) {
      case 4:
        name = "Am486(R) or Am5x86";
        break;
      case 5:
        switch (model) {
          case 0: case 1: case 2: case 3: name = "AMD-K5 (Model " + std::to_string(model) + ")"; break;
          case 6: name = "AMD-K6\xAE (Model 6)"; break;
          case 7: name = "AMD-K6\xAE (Model 7)"; break;
          case 8: name = "AMD-K6\xAE-2 (Model 8)"; break;
          case 9: name = "AMD-K6\xAE-III (Model 9)"; break;
          default: name = "Unknown AMD (Model " + std::to_string(model) + ")"; break;
        }
        break;
      case 6:
        switch (model) {
          case 1: name = "AMD Athlon\x99 (Model 1)"; break;
          case 2: name = "AMD Athlon\x99 (Model 2)"; break;
          case 3: name = "AMD Duron\x99 (Model 3)"; break;
          case 4: name = "AMD Athlon\x99 (Model 4)"; break;
          case 6: name = "AMD Athlon\x99 XP (Model 6)"; break;
          case 7: name = "AMD Duron\x99 (Model 7)"; break;
          case 8: name = "AMD Athlon\x99 XP (Model 8)"; break;
          case 10: name = "AMD Athlon\x99 XP (Model 10)"; break;
          default: name = "Unknown AMD (Model " + std::to_string(model) + ")"; break;
        }
        break;
      case 8:
        // Leaves BrandName as Run cleared it, so Brand() returns an empty string.
        return;  // no name
      default:
        name = "Unknown AMD Chip";
        break;
    }
    SetName(R.BrandName, sizeof R.BrandName, name);
  }

  void Cyrix() {
    R.VendorKind = cvCyrix;
    SetName(R.VendorName, sizeof R.VendorName, "Cyrix");
    win::DWORD r[4];
    if (ExtendedLeaves()) {
      Leaf(0x80000001, r);
      R.Features = r[3];
      BrandString();
      if (FMaxExtLeaf >= 0x80000005) {
        Leaf(0x80000005, r);
        R.CacheInfoRead = true;
        R.CyrixSpecific.TLBInfo[0] = r[0];
        R.CyrixSpecific.TLBInfo[1] = r[1];
        R.CyrixSpecific.L1CacheInfo[0] = r[2];
        R.CyrixSpecific.L1CacheInfo[1] = r[3];
      }
    } else {
      // Has to come before the switch, which works on the family and model it reads. Family 5 with
      // a model other than 2 or 4 becomes "5x86".
      Standard();
      std::string name;
      switch (R.FamilyId) {
        case 4: name = "Cyrix MediaGX"; break;
        case 5:
          name = R.ModelId == 2 ? "Cyrix 6x86" : R.ModelId == 4 ? "Cyrix GXm" : std::to_string(R.FamilyId) + "x86";
          break;
        case 6: name = "6x86MX"; break;
        default: name = std::to_string(R.FamilyId) + "x86"; break;
      }
      SetName(R.BrandName, sizeof R.BrandName, name);
    }
  }

  void Centaur() {
    R.VendorKind = cvVia;
    SetName(R.VendorName, sizeof R.VendorName, "Via");
    TViaSpecific& v = R.ViaSpecific;
    win::DWORD r[4];
    if (ExtendedLeaves()) {
      Leaf(0x80000001, r);
      Signature(r[0]);
      v.ExFeatures = r[3];
      BrandString();
      if (FMaxExtLeaf >= 0x80000005) {
        Leaf(0x80000005, r);
        R.CacheInfoRead = true;
        v.DataTLB = r[0];
        v.InstructionTLB = r[1];
        v.L1DataCache = r[2];
        v.L1InstructionCache = r[3];
        L1FromWords(r[2], r[3]);
      }
      if (FMaxExtLeaf >= 0x80000006) {
        Leaf(0x80000006, r);
        v.L2DataCache = r[2];
        L2FromWord(r[2]);
      }
      Leaf(0xC0000000, r);
      // Centaur processors have a leaf range of their own, and its first leaf returns the highest
      // one. A value not above 0xC0000000 means the feature leaf does not exist.
      if (r[0] > 0xC0000000) {
        Leaf(0xC0000001, r);
        v.CentaurFeatures = r[3];
      }
    } else {
      Standard();
      SetName(R.BrandName, sizeof R.BrandName, "C3");
    }
    R.HasMmx = (R.Features >> 23) & 1;
    if ((R.Features >> 25) & 1) R.SseSupport |= 1 << sse;
    R.Has3DNow = (R.Features >> 31) & 1;
  }

  // Line size in bits 0-7, ways in 12-15 and size in KB in 16-31.
  void L2FromWord(win::DWORD ecx) {
    R.L2Line = ecx & 0xFF;
    R.L2Ways = (ecx >> 12) & 0xF;
    R.L2Size = ecx >> 16;
  }

  // Splits the two L1 words, ECX for data and EDX for code, which share one layout. 0x40020140
  // gives 0x40 = 64 KB, 2 ways and a line of 0x40 = 64 bytes; bits 8-15, here 1, are not kept.
  void L1FromWords(win::DWORD ecx, win::DWORD edx) {
    R.L1DataSize = ecx >> 24;
    R.L1DataLine = ecx & 0xFF;
    R.L1DataWays = (ecx >> 16) & 0xFF;
    R.L1CodeSize = edx >> 24;
    R.L1CodeLine = edx & 0xFF;
    R.L1CodeWays = (edx >> 16) & 0xFF;
  }

  // Reads leaf 1 itself instead of calling Standard, so the leaf 2 descriptors are not fetched for
  // this vendor. After the extended leaves it goes through a third range that starts at 0x80860000
  // and has its own maximum.
  void Transmeta() {
    R.VendorKind = cvTransmeta;
    SetName(R.VendorName, sizeof R.VendorName, "Transmeta");
    TTransmetaSpecific& t = R.TransmetaSpecific;
    win::DWORD r[4];
    if (FMaxLeaf != 0) {
      Leaf(1, r);
      Signature(r[0]);
      R.Features = r[3];
    }
    if (ExtendedLeaves()) {
      Leaf(0x80000001, r);
      t.ExFeatures = r[3];
      BrandString();
      if (FMaxExtLeaf >= 0x80000005) {
        Leaf(0x80000005, r);
        R.CacheInfoRead = true;
        t.DataTLB = r[0];
        t.InstructionTLB = r[1];
        t.L1DataCache = r[2];
        t.L1CodeCache = r[3];
        L1FromWords(r[2], r[3]);
      }
      if (FMaxExtLeaf >= 0x80000006) {
        Leaf(0x80000006, r);
        t.L2Cache = r[2];
        L2FromWord(r[2]);
      }
    } else {
      SetName(R.BrandName, sizeof R.BrandName, "Crusoe");
    }
    Leaf(0x80860000, r);
    const win::DWORD maxTransmeta = r[0];
    if (maxTransmeta >= 0x80860001) {
      Leaf(0x80860001, r);
      t.RevisionABCD = r[1];
      t.RevisionXXXX = r[2];
      t.TransmetaFeatures = r[3];
    }
    if (maxTransmeta >= 0x80860002) {
      Leaf(0x80860002, r);
      t.CodeMorphingABCD = r[1];
      t.CodeMorphingXXXX = r[2];
    }
    for (win::DWORD i = 0; i < 4; ++i) {
      // The text comes in four parts of 16 bytes, and the loop ends at the first leaf above the
      // maximum: 0x80860004 gives 32 bytes and leaves the rest zero.
      if (maxTransmeta < 0x80860003 + i) break;
      Leaf(0x80860003 + i, r);
      std::memcpy(t.TransmetaInformations + 16 * i, r, 16);
    }
    // Frequency, voltage and performance need both the leaf and bit 1 of the features read above.
    // They are the values at the moment of the call, so a later read may differ.
    if (maxTransmeta >= 0x80860007 && ((t.TransmetaFeatures >> 1) & 1)) {
      Leaf(0x80860007, r);
      t.CurrentFrequency = r[0];
      t.CurrentVoltage = r[1];
      t.CurrentPerformance = r[2];
    }
    R.HasMmx = (R.Features >> 23) & 1;
  }
};

bool SystemCpuidAvailable() { return win::CpuidPresent(); }
void SystemCpuidExecute(win::DWORD leaf, win::DWORD subLeaf, win::DWORD registers[4]) {
  win::Cpuid(leaf, subLeaf, registers);
}

}  // namespace

// The search for the closing zero stops at the size of the field, so even a completely filled
// field is not read beyond its end.
std::string TCpuRecord::Brand() const { return std::string(BrandName, strnlen(BrandName, sizeof BrandName)); }

TCpuidSource SystemCpuid() { return TCpuidSource{SystemCpuidAvailable, SystemCpuidExecute}; }

bool CpuidAvailable() { return win::CpuidPresent(); }

void ExecuteCpuid(win::DWORD leaf, win::DWORD subLeaf, win::DWORD& eax, win::DWORD& ebx, win::DWORD& ecx,
                  win::DWORD& edx) {
  win::DWORD r[4];
  win::Cpuid(leaf, subLeaf, r);
  eax = r[0];
  ebx = r[1];
  ecx = r[2];
  edx = r[3];
}

// The decoder is a temporary that lives for this one call. Whatever the record held before is
// cleared, so a record can be used again.
void ReadCpuInfo(TCpuRecord& record, const TCpuidSource& cpuid) { TDecoder(record, cpuid).Run(); }
void ReadCpuInfo(TCpuRecord& record) { ReadCpuInfo(record, SystemCpuid()); }

void InitializeJclSysInfo() {
  // Comes before the registration, so the globals are filled by the time the unit's record is
  // entered.
  ProbeSystemAtStartup();
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclSysInfo);
}

void FinalizeJclSysInfo() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
