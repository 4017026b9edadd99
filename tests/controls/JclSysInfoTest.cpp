/*
 * Checks how processor answers become a TCpuRecord, how version numbers become a Windows version,
 * and how cache descriptors become text. One test compares the real processor with the system's
 * own view; the others feed ReadCpuInfo from a table of invented answers. Such a test fills
 * gLeaves, adds a brand string if it needs one, and calls Decode, which reads the table through
 * FakeAvailable and FakeExecute. That table and gHasCpuid are shared, so each test sets what it
 * needs before decoding and clears the table at its end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <map>
#include <string>

#include "controls/JclSysInfo.h"
#include "platform/win/CpuInfo.h"
#include "platform/win/kernel/Modules.h"

using namespace controls;

namespace {

std::string Trimmed(std::string s) {
  // For a text of blanks alone the search finds nothing and everything is erased. The next line
  // then searches an empty text, where npos + 1 is 0, and that is a valid position to erase from.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// What the cpuid tool decodes of the first processor, empty when it cannot run.
std::string CpuidToolOutput() {
  FILE* p = popen("cpuid -1 2>/dev/null", "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // A failing exit status, such as the shell's when it cannot find the program, discards whatever
  // was read, so callers need to test for an empty text alone.
  return pclose(p) == 0 ? out : std::string();
}

#if defined(__x86_64__)
TEST(CpuInfo, AgreesWithTheKernelsView) {
  const testing_cpu::TProcCpuInfo cpu = testing_cpu::ReadProcCpuInfo();
  TCpuRecord r;
  ReadCpuInfo(r);
  ASSERT_TRUE(r.HasCpuid);
  EXPECT_EQ(r.Vendor(), cpu.Fields.at("vendor_id"));
  int family = r.FamilyId, model = r.ModelId;
  if (r.FamilyId == 15) family += r.ExtendedFamilyId;
  // The extended model forms the upper four bits: model 10 with extended model 9 is 10 + (9 << 4)
  // = 154. The extended family is added, not shifted, and for family 15 alone. The kernel reports
  // these combined numbers, while the record keeps the parts separate.
  if (r.FamilyId == 6 || r.FamilyId == 15) model += r.ExtendedModelId << 4;
  EXPECT_EQ(family, cpu.Int("cpu family"));
  EXPECT_EQ(model, cpu.Int("model"));
  EXPECT_EQ(r.SteppingId, cpu.Int("stepping"));
  // The instruction asked directly: leaf 0 spells the vendor in EBX, EDX, ECX.
  ASSERT_TRUE(CpuidAvailable());
  win::DWORD eax = 0, ebx = 0, ecx = 0, edx = 0;
  ExecuteCpuid(0, 0, eax, ebx, ecx, edx);
  // There is no room for a terminating zero, so the comparison below passes the length 12.
  char vendor[12];
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  EXPECT_EQ(std::string(vendor, 12), cpu.Fields.at("vendor_id"));
  // EAX of leaf 0 is the highest standard leaf the processor answers.
  EXPECT_GE(eax, 1u);
  // Under a hypervisor the kernel may be shown another brand string and
  // fewer flags than programs see, so these come from the cpuid tool, which
  // asks the processor as we do.
  const std::string tool = CpuidToolOutput();
  ASSERT_FALSE(tool.empty()) << "cannot run cpuid -1 (Debian package cpuid)";
  const size_t brand = tool.find("brand = \"");
  ASSERT_NE(brand, std::string::npos) << tool;
  // The searched label, with its opening quote, is 9 characters long, so this is the first
  // character of the name. Both names are trimmed because either may be padded with blanks.
  const size_t start = brand + 9;
  EXPECT_EQ(Trimmed(r.Brand()), Trimmed(tool.substr(start, tool.find('"', start) - start)));
  EXPECT_EQ(r.HasMmx, cpu.Has("mmx"));
  EXPECT_EQ(r.HasSse(sse), cpu.Has("sse"));
  EXPECT_EQ(r.HasSse(sse2), cpu.Has("sse2"));
  // The kernel lists SSE3 under the name pni.
  EXPECT_EQ(r.HasSse(sse3), cpu.Has("pni"));
  EXPECT_EQ(r.HasSse(sse41), cpu.Has("sse4_1"));
  EXPECT_EQ(r.HasSse(sse42), cpu.Has("sse4_2"));
  EXPECT_EQ(r.HasAes, cpu.Has("aes"));
  EXPECT_EQ(r.LongMode, cpu.Has("lm"));
  EXPECT_EQ(r.HasNx, cpu.Has("nx"));
  EXPECT_EQ(r.HyperThreadingFlag, cpu.Has("ht"));
  if (r.VendorKind == cvIntel) {
    EXPECT_EQ(r.HasSse(ssse3), cpu.Has("ssse3"));
    EXPECT_EQ(r.HasSse(avx), cpu.Has("avx"));
  } else if (r.VendorKind == cvAMD) {
    // The AMD decoder never reports these two, whatever the processor has.
    EXPECT_FALSE(r.HasSse(ssse3));
    EXPECT_FALSE(r.HasSse(avx));
    const size_t sse4a = tool.find("SSE4A support");
    ASSERT_NE(sse4a, std::string::npos);
    // The value is looked for after the label's own position, since "= " occurs all over the
    // tool's output. Four characters are compared, enough for "true".
    EXPECT_EQ(r.HasSse(sse4A), tool.compare(tool.find("= ", sse4a) + 2, 4, "true") == 0);
    EXPECT_EQ(r.HasExMmx, cpu.Has("mmxext"));
    EXPECT_EQ(r.Has3DNow, cpu.Has("3dnow"));
  }
}
#endif

// A processor described by its answers, leaf by leaf.
std::map<win::DWORD, std::array<win::DWORD, 4>> gLeaves;
// When this is false, the reader is told that the processor has no identification instruction. A
// test that clears it has to set it again, or later decodes would find no processor answers.
bool gHasCpuid = true;
bool FakeAvailable() { return gHasCpuid; }
// A leaf missing from the table answers four zeros, so a test lists just the leaves it cares
// about. The registers stand in the order EAX, EBX, ECX, EDX, and the subleaf is ignored.
void FakeExecute(win::DWORD leaf, win::DWORD, win::DWORD r[4]) {
  auto it = gLeaves.find(leaf);
  for (int i = 0; i < 4; ++i) r[i] = it == gLeaves.end() ? 0 : it->second[size_t(i)];
}

// Leaf 0 spells the vendor in EBX, EDX, ECX, so the text goes into slots 1, 3 and 2:
// "GenuineIntel" is stored as "Genu" in slot 1, "ineI" in slot 3 and "ntel" in slot 2. The array
// type demands exactly 12 letters plus the terminator.
std::array<win::DWORD, 4> VendorLeaf(win::DWORD maxLeaf, const char (&vendor)[13]) {
  std::array<win::DWORD, 4> r{maxLeaf, 0, 0, 0};
  std::memcpy(&r[1], vendor, 4);
  std::memcpy(&r[3], vendor + 4, 4);
  std::memcpy(&r[2], vendor + 8, 4);
  return r;
}

// Packs the numbers as leaf 1 returns them in EAX: family 6, model 8, stepping 1 is 0x681. Model
// and stepping have four bits each, so a value above 15 would spill into its neighbour; the
// extended fields stay zero.
win::DWORD Signature(int family, int model, int stepping) { return win::DWORD(family << 8 | model << 4 | stepping); }

// A brand string spread over leaves 0x80000002 to 0x80000004.
void BrandLeaves(const std::string& brand) {
  char text[48] = {};
  // At most 47 characters are taken, so the last of the 48 bytes stays zero.
  std::memcpy(text, brand.data(), std::min<size_t>(brand.size(), 47));
  // Each leaf carries 16 characters, and indexing the map creates the leaf if it is absent. Call
  // this after assigning gLeaves, because an assignment replaces the whole table.
  for (win::DWORD i = 0; i < 3; ++i) std::memcpy(gLeaves[0x80000002 + i].data(), text + 16 * i, 16);
}

TCpuRecord Decode() {
  TCpuRecord r;
  ReadCpuInfo(r, TCpuidSource{FakeAvailable, FakeExecute});
  return r;
}

TEST(CpuInfo, RecordedProcessors) {
  // No identification instruction at all.
  gHasCpuid = false;
  gLeaves.clear();
  TCpuRecord r = Decode();
  EXPECT_FALSE(r.HasCpuid);
  // Without the instruction there is no signature to read, and the record reports family 4.
  EXPECT_EQ(r.FamilyId, 4);
  EXPECT_EQ(r.Brand(), "Unknown");
  gHasCpuid = true;

  // A vendor outside the five, highest standard leaf 1.
  gLeaves = {{0, VendorLeaf(1, "SomeNewChip!")}, {1, {Signature(6, 10, 3), 0, 0, 1u << 23}}};
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvUnknown);
  EXPECT_STREQ(r.VendorName, "Unknown");
  EXPECT_EQ(r.Brand(), "Unknown");
  EXPECT_EQ(r.FamilyId, 6);
  EXPECT_EQ(r.ModelId, 10);
  EXPECT_EQ(r.SteppingId, 3);
  EXPECT_EQ(r.Features, 1u << 23);
  // The highest standard leaf is 1, so the descriptors of leaf 2 are out of reach.
  EXPECT_FALSE(r.CacheInfoRead);
  EXPECT_EQ(r.LogicalProcessors, 1);

  // An early Intel part named from its family, model and brand index, with
  // its caches from leaf-2 descriptors.
  gLeaves = {{0, VendorLeaf(2, "GenuineIntel")},
             {1, {Signature(6, 8, 1), 3, 0, (1u << 23) | (1u << 25)}},
             {2, {0x00000001, 0, 0, 0x2C304300}}};
  // EBX of leaf 1 holds brand index 3. The bytes of 0x2C304300, from the lowest, are 00, 43, 30
  // and 2C: nothing, a 512 KB 4-way second-level cache, a 32 KB code cache and a 32 KB data cache.
  // Leaf 0x80000000 is absent and answers zero, hence no extended leaves.
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvIntel);
  EXPECT_STREQ(r.VendorName, "Intel");
  EXPECT_EQ(r.Brand(), "Pentium III Xeon");
  EXPECT_TRUE(r.CacheInfoRead);
  EXPECT_EQ(r.L2Size, 512u);
  EXPECT_EQ(r.L2Ways, 4u);
  EXPECT_EQ(r.L1DataSize, 32u);
  EXPECT_EQ(r.L1CodeSize, 32u);
  EXPECT_TRUE(r.HasMmx);
  EXPECT_TRUE(r.HasSse(sse));
  EXPECT_FALSE(r.ExtendedLeaves);

  // An AMD part without extended leaves, named from its table (0x99 is the
  // trade mark sign of the code page).
  gLeaves = {{0, VendorLeaf(1, "AuthenticAMD")}, {1, {Signature(6, 6, 2), 0, 0, 1u << 23}}};
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvAMD);
  EXPECT_EQ(r.Brand(), "AMD Athlon\x99 XP (Model 6)");
  EXPECT_TRUE(r.HasMmx);

  // A Cyrix part with extended leaves: features from 0x80000001, leaf 1 unread.
  gLeaves = {{0, VendorLeaf(1, "CyrixInstead")},
             {1, {Signature(5, 2, 0), 0, 0, 0xFFFFFFFF}},
             {0x80000000, {0x80000005, 0, 0, 0}},
             {0x80000001, {0, 0, 0, 0x00800000}},
             {0x80000005, {1, 2, 3, 4}}};
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvCyrix);
  // Leaf 1 offers all bits set, so this value proves that the flags came from leaf 0x80000001. Bit
  // 23, the MMX flag, is among them, and still HasMmx stays false for this vendor.
  EXPECT_EQ(r.Features, 0x00800000u);
  EXPECT_TRUE(r.CacheInfoRead);
  EXPECT_FALSE(r.HasMmx);  // Cyrix sets no feature flags

  // Parts with extended leaves: the brand string, the caches and address
  // sizes of the vendor's own leaves, cores and the extended features.
  gLeaves = {{0, VendorLeaf(6, "GenuineIntel")},
             {1, {Signature(6, 15, 2), 0x00020800, (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 25) | (1u << 28),
                  (1u << 23) | (1u << 25) | (1u << 26) | (1u << 28)}},
             {2, {0x00000001, 0, 0, 0}},
             {4, {1u << 26, 0, 0, 0}},
             {6, {5, 0, 0, 0}},
             {0x80000000, {0x80000008, 0, 0, 0}},
             {0x80000001, {0, 0, 1, (1u << 29) | (1u << 20)}},
             {0x80000006, {0, 0, 0x08006040, 0}},
             {0x80000008, {0x3024, 0, 0, 0}}};
  BrandLeaves("Intel(R) Core(TM)2 CPU");
  r = Decode();
  EXPECT_EQ(r.Brand(), "Intel(R) Core(TM)2 CPU");
  // Leaf 4 holds the core count less one from bit 26 up: 1 means 2 cores.
  EXPECT_EQ(r.PhysicalCores, 2);
  EXPECT_EQ(r.LogicalProcessors, 2);
  // The flag for hyper-threading is set, but the two logical processors, from bits 16 to 23 of EBX
  // in leaf 1, are accounted for by the two cores.
  EXPECT_FALSE(r.HyperThreadingActive);
  // ECX of leaf 0x80000006 is 0x08006040: the upper half 0x0800 is 2048 KB. The ways field is the
  // code 6, which the record keeps as it is.
  EXPECT_EQ(r.L2Size, 2048u);
  EXPECT_EQ(r.L2Ways, 6u);
  // The low byte of 0x3024 is 0x24, or 36 bits.
  EXPECT_EQ(r.IntelSpecific.PhysicalAddressBits, 36);
  EXPECT_TRUE(r.LongMode && r.HasNx && r.HasAes);
  for (TSseSupportBit bit : {sse, sse2, sse3, ssse3, sse41, sse42, avx}) EXPECT_TRUE(r.HasSse(bit)) << int(bit);

  gLeaves = {{0, VendorLeaf(1, "AuthenticAMD")},
             {1, {0, 0, 1u << 25, 1u << 23}},
             {0x80000000, {0x80000008, 0, 0, 0}},
             {0x80000001, {Signature(15, 4, 1), 0, 1u << 6, (1u << 31) | (1u << 30) | (1u << 29) | (1u << 22) | (1u << 20)}},
             {0x80000005, {0, 0, 0x40020140, 0x40020140}},
             {0x80000006, {0, 0, 0x02008140, (16u << 19) | 0x4040}},
             {0x80000007, {0, 0, 0, 0x1F}},
             {0x80000008, {0x3028, 0, 3, 0}}};
  BrandLeaves("AMD Athlon(tm) 64 Processor");
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvAMD);
  EXPECT_EQ(r.Brand(), "AMD Athlon(tm) 64 Processor");
  // Leaf 1 has a zero signature here, so the family can come only from EAX of leaf 0x80000001.
  EXPECT_EQ(r.FamilyId, 15);
  // 0x40020140 splits into bytes: 0x40 is 64 KB, 0x02 is two ways, 0x01 one line per tag and 0x40
  // a line of 64 bytes.
  EXPECT_EQ(r.L1DataSize, 64u);
  EXPECT_EQ(r.L1DataWays, 2u);
  EXPECT_EQ(r.L2Size, 512u);
  EXPECT_EQ(r.L2Ways, 8u);
  EXPECT_EQ(r.L3Size, 16u);
  // The low byte of ECX in leaf 0x80000008 is the core count less one, so 3 gives 4.
  EXPECT_EQ(r.PhysicalCores, 4);
  EXPECT_TRUE(r.Has3DNow && r.HasEx3DNow && r.HasExMmx && r.LongMode && r.HasNx && r.HasAes);
  EXPECT_TRUE(r.HasSse(sse4A));

  gLeaves = {{0, VendorLeaf(1, "CentaurHauls")},
             {0x80000000, {0x80000006, 0, 0, 0}},
             {0x80000001, {Signature(6, 9, 8), 0, 0, (1u << 23) | (1u << 25)}},
             {0x80000005, {0, 0, 0x40040120, 0x40040120}},
             {0x80000006, {0, 0, 0x00404020, 0}},
             {0xC0000000, {0xC0000001, 0, 0, 0}},
             {0xC0000001, {0, 0, 0, 0xC0}}};
  BrandLeaves("VIA Nehemiah");
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvVia);
  EXPECT_STREQ(r.VendorName, "Via");
  EXPECT_EQ(r.Brand(), "VIA Nehemiah");
  // No leaf 1 is listed, so the model is taken from the signature in leaf 0x80000001.
  EXPECT_EQ(r.ModelId, 9);
  EXPECT_EQ(r.L1DataSize, 64u);
  // In 0x00404020 the upper half 0x0040 is the size of 64 KB and the low byte 0x20 the line of 32
  // bytes.
  EXPECT_EQ(r.L2Size, 64u);
  EXPECT_EQ(r.L2Line, 32u);
  EXPECT_EQ(r.ViaSpecific.CentaurFeatures, 0xC0u);

  gLeaves = {{0, VendorLeaf(1, "GenuineTMx86")},
             {1, {Signature(5, 4, 3), 0, 0, 1u << 23}},
             {0x80000000, {0x80000006, 0, 0, 0}},
             {0x80000006, {0, 0, 0x01004080, 0}},
             {0x80860000, {0x80860007, 0, 0, 0}},
             {0x80860001, {0, 0x01020304, 5, 2}},
             {0x80860002, {0, 0x04030201, 7, 0}},
             {0x80860007, {600, 1200, 100, 0}}};
  BrandLeaves("Transmeta Crusoe");
  r = Decode();
  EXPECT_EQ(r.VendorKind, cvTransmeta);
  EXPECT_EQ(r.Brand(), "Transmeta Crusoe");
  // Leaf 0x80000001 is absent for this part, and the family comes from leaf 1.
  EXPECT_EQ(r.FamilyId, 5);
  EXPECT_TRUE(r.HasMmx);
  EXPECT_EQ(r.L2Size, 256u);
  EXPECT_EQ(r.TransmetaSpecific.RevisionABCD, 0x01020304u);
  // Leaf 0x80860007 gives the current frequency in EAX and the voltage in EBX.
  EXPECT_EQ(r.TransmetaSpecific.CurrentFrequency, 600u);
  EXPECT_EQ(r.TransmetaSpecific.CurrentVoltage, 1200u);

  // Without extended leaves the two are named by the vendor alone.
  for (const auto& [vendor, brand] : {std::pair{"CentaurHauls", "C3"}, std::pair{"GenuineTMx86", "Crusoe"}}) {
    char id[13] = {};
    std::memcpy(id, vendor, 12);
    gLeaves = {{0, VendorLeaf(1, "CentaurHauls")}, {1, {Signature(6, 7, 0), 0, 0, 0}}};
    // VendorLeaf accepts an array of 13 characters, not a pointer, so the leaf is made with a
    // placeholder vendor and its name is overwritten here, again in the order of slots 1, 3, 2.
    std::memcpy(&gLeaves[0][1], id, 4);
    std::memcpy(&gLeaves[0][3], id + 4, 4);
    std::memcpy(&gLeaves[0][2], id + 8, 4);
    EXPECT_EQ(Decode().Brand(), brand);
  }
  gLeaves.clear();
}

// Processors without a brand string are named from their family, model,
// brand index and second-level cache, as the vendors' processor
// identification notes name them (the leaf-2 descriptor gives the cache:
// 0x40 none, 0x41 128 KB, 0x43 512 KB, 0x44 1 MB, 0x45 2 MB).
TEST(CpuInfo, NamesOfProcessorsWithoutABrandString) {
  struct TCase {
    const char* Vendor;
    int Family, Model;
    uint8_t BrandIndex, L2Descriptor;
    const char* Name;
  };
  // Rows that differ in one input show what decides the name. Intel family 6, model 5 is a Celeron
  // with descriptor 0x40, a Pentium II with 0x43 and a Pentium II Xeon with 0x44; model 8 is
  // decided by the brand index instead, where 1 is a Celeron and 2 a Pentium III.
  const TCase cases[] = {
      {"GenuineIntel", 4, 1, 0, 0, "Intel 486DX Processor"},
      {"GenuineIntel", 4, 2, 0, 0, "Intel 486SX Processor"},
      {"GenuineIntel", 4, 3, 0, 0, "Intel DX2 Processor"},
      {"GenuineIntel", 4, 5, 0, 0, "Intel SX2 Processor"},
      {"GenuineIntel", 4, 7, 0, 0, "Write-Back Enhanced Intel DX2 Processor"},
      {"GenuineIntel", 4, 8, 0, 0, "Intel DX4 Processor"},
      {"GenuineIntel", 4, 9, 0, 0, "Intel 486 Processor"},
      {"GenuineIntel", 5, 2, 0, 0, "Pentium"},
      {"GenuineIntel", 6, 1, 0, 0, "Pentium Pro"},
      {"GenuineIntel", 6, 3, 0, 0, "Pentium II"},
      {"GenuineIntel", 6, 5, 0, 0x40, "Celeron"},
      {"GenuineIntel", 6, 5, 0, 0x43, "Pentium II"},
      {"GenuineIntel", 6, 5, 0, 0x44, "Pentium II Xeon"},
      {"GenuineIntel", 6, 6, 0, 0x41, "Celeron"},
      {"GenuineIntel", 6, 6, 0, 0x43, "Pentium II"},
      {"GenuineIntel", 6, 7, 0, 0x43, "Pentium III"},
      {"GenuineIntel", 6, 7, 0, 0x45, "Pentium III Xeon"},
      {"GenuineIntel", 6, 8, 1, 0, "Celeron"},
      {"GenuineIntel", 6, 8, 2, 0, "Pentium III"},
      {"GenuineIntel", 6, 10, 0, 0, "Pentium III Xeon"},
      {"GenuineIntel", 6, 11, 0, 0, "Pentium III"},
      {"GenuineIntel", 6, 13, 0, 0, "P6 (Model 13)"},
      {"GenuineIntel", 15, 2, 1, 0, "Celeron"},
      {"GenuineIntel", 15, 2, 14, 0, "Xeon"},
      {"GenuineIntel", 15, 2, 9, 0, "Pentium 4"},
      {"GenuineIntel", 7, 0, 0, 0, "P7"},
      {"AuthenticAMD", 4, 3, 0, 0, "Am486(R) or Am5x86"},
      {"AuthenticAMD", 5, 1, 0, 0, "AMD-K5 (Model 1)"},
      {"AuthenticAMD", 5, 6, 0, 0, "AMD-K6\xAE (Model 6)"},
      {"AuthenticAMD", 5, 8, 0, 0, "AMD-K6\xAE-2 (Model 8)"},
      {"AuthenticAMD", 5, 9, 0, 0, "AMD-K6\xAE-III (Model 9)"},
      {"AuthenticAMD", 5, 12, 0, 0, "Unknown AMD (Model 12)"},
      {"AuthenticAMD", 6, 1, 0, 0, "AMD Athlon\x99 (Model 1)"},
      {"AuthenticAMD", 6, 3, 0, 0, "AMD Duron\x99 (Model 3)"},
      {"AuthenticAMD", 6, 7, 0, 0, "AMD Duron\x99 (Model 7)"},
      {"AuthenticAMD", 6, 10, 0, 0, "AMD Athlon\x99 XP (Model 10)"},
      {"AuthenticAMD", 6, 12, 0, 0, "Unknown AMD (Model 12)"},
      {"AuthenticAMD", 9, 0, 0, 0, "Unknown AMD Chip"},
      {"AuthenticAMD", 5, 1, 0, 0, "AMD-K5 (Model 1)"},
      {"AuthenticAMD", 5, 7, 0, 0, "AMD-K6\xAE (Model 7)"},
      {"AuthenticAMD", 6, 2, 0, 0, "AMD Athlon\x99 (Model 2)"},
      {"AuthenticAMD", 6, 4, 0, 0, "AMD Athlon\x99 (Model 4)"},
      {"AuthenticAMD", 6, 8, 0, 0, "AMD Athlon\x99 XP (Model 8)"},
      {"AuthenticAMD", 8, 0, 0, 0, ""},  // a family the table leaves unnamed
      {"CyrixInstead", 4, 0, 0, 0, "Cyrix MediaGX"},
      {"CyrixInstead", 5, 2, 0, 0, "Cyrix 6x86"},
      {"CyrixInstead", 5, 4, 0, 0, "Cyrix GXm"},
      {"CyrixInstead", 5, 3, 0, 0, "5x86"},
      {"CyrixInstead", 6, 0, 0, 0, "6x86MX"},
      {"CyrixInstead", 7, 0, 0, 0, "7x86"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Vendor) + " " + std::to_string(c.Family) + "/" + std::to_string(c.Model));
    char vendor[13];
    std::memcpy(vendor, c.Vendor, 13);
    // The highest standard leaf is 2 so that the cache descriptor is read, and no extended leaf is
    // listed, which leaves no brand string to use. The brand index goes into the low byte of EBX
    // in leaf 1.
    gLeaves = {{0, VendorLeaf(2, reinterpret_cast<const char(&)[13]>(vendor))},
               {1, {Signature(c.Family, c.Model, 1), c.BrandIndex, 0, 1u << 23}},
               {2, {0x00000001, 0, 0, c.L2Descriptor}}};
    const TCpuRecord r = Decode();
    EXPECT_EQ(r.Brand(), c.Name);
  }
  gLeaves.clear();
}

TEST(WindowsVersion, Classification) {
  struct Case {
    win::DWORD platform, major, minor;
    const char* csd;
    win::BYTE productType;
    TWindowsVersionKind kind;
  };
  // Platform 2 is the NT line and 1 the Windows 95 line. Version 6.1 means Windows 7 or Server
  // 2008 R2 depending on the product type, and 4.10 becomes the second edition through the letter
  // A, found even between blanks. Numbers that fit no release, such as 6.2 or 4.95 here, must give
  // VersionUnknown.
  const Case cases[] = {
      {2, 6, 1, "Service Pack 1", win::VER_NT_WORKSTATION, VersionWin7},
      {2, 6, 1, "", win::VER_NT_SERVER, VersionWinServer2008R2},
      {2, 6, 0, "", win::VER_NT_WORKSTATION, VersionWinVista},
      {2, 6, 2, "", win::VER_NT_WORKSTATION, VersionUnknown},
      {2, 5, 1, "", win::VER_NT_WORKSTATION, VersionWinXP},
      {2, 5, 2, "", win::VER_NT_SERVER, VersionWin2003},
      {2, 3, 51, "", 0, VersionWinNT351},
      {2, 7, 0, "", win::VER_NT_WORKSTATION, VersionUnknown},
      {1, 4, 10, " A ", 0, VersionWin98SE},
      {1, 4, 10, "", 0, VersionWin98},
      {1, 4, 0, "C", 0, VersionWin95OSR2},
      {1, 4, 90, "", 0, VersionWinME},
      {0, 3, 10, "", 0, VersionUnknown},
      {1, 4, 95, "", 0, VersionUnknown},
      {2, 3, 1, "", 0, VersionWinNT31},
      {2, 3, 5, "", 0, VersionWinNT35},
      {2, 3, 7, "", 0, VersionUnknown},
      {2, 4, 0, "", 0, VersionWinNT4},
      {2, 5, 0, "", win::VER_NT_WORKSTATION, VersionWin2000},
      {2, 5, 3, "", win::VER_NT_WORKSTATION, VersionUnknown},
      {2, 6, 0, "", win::VER_NT_SERVER, VersionWinServer2008},
  };
  for (const Case& c : cases) {
    TWindowsVersionFacts f;
    f.PlatformId = c.platform;
    f.MajorVersion = c.major;
    f.MinorVersion = c.minor;
    f.CSDVersion = c.csd;
    f.ProductType = c.productType;
    f.ExtendedVersionRead = true;
    EXPECT_EQ(ClassifyWindowsVersion(f), c.kind) << c.platform << " " << c.major << "." << c.minor;
  }
  TWindowsVersionFacts xp64;
  xp64.PlatformId = 2;
  xp64.MajorVersion = 5;
  xp64.MinorVersion = 2;
  xp64.NativeArchitecture = win::PROCESSOR_ARCHITECTURE_AMD64;
  xp64.ExtendedVersionRead = true;
  xp64.ProductType = win::VER_NT_WORKSTATION;
  EXPECT_EQ(ClassifyWindowsVersion(xp64), VersionWinXP64);
  // The product type still says workstation and the architecture is still AMD64, so this shows
  // that the R2 flag is decided ahead of both.
  xp64.ServerR2 = true;
  EXPECT_EQ(ClassifyWindowsVersion(xp64), VersionWin2003R2);
  // Windows 98's version numbers with the kernel of Windows ME.
  TWindowsVersionFacts me;
  me.PlatformId = 1;
  me.MajorVersion = 4;
  me.MinorVersion = 10;
  // The high word is 4 and the low word 0x5A is 90, the 4.90 of Windows ME, and it overrides the
  // 4.10 given above.
  me.KernelProductVersion = 0x0004005A;
  EXPECT_EQ(ClassifyWindowsVersion(me), VersionWinME);
}

TEST(WindowsVersion, StartUpProbeOfThisSystem) {
  ProbeSystemAtStartup();
  EXPECT_EQ(long(SystemProcessorCount), sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(long(MemoryPageSize), sysconf(_SC_PAGESIZE));
  EXPECT_TRUE(NtFamily);
  EXPECT_EQ(KernelProductVersion, 0u);
  // Exactly one flag in this range may be set, the one for Windows 7.
  for (int k = VersionWin95; k <= VersionWinServer2008R2; ++k) EXPECT_EQ(WindowsVersionFlags[k], k == VersionWin7) << k;
  EXPECT_FALSE(NtVersion3);
}

void FakeNativeSystemInfo(win::LPSYSTEM_INFO info) {
  *info = win::SYSTEM_INFO{};
  // Page sizes are powers of two, so 12345 cannot come from the real function and proves that the
  // replacement was called.
  info->dwPageSize = 12345;
}

TEST(WindowsVersion, NativeSystemInfoComesThroughTheKernelModule) {
  win::SYSTEM_INFO info;
  EXPECT_TRUE(ReadNativeSystemInfo(info));
  EXPECT_EQ(long(info.dwPageSize), sysconf(_SC_PAGESIZE));
  win::RegisterModuleExport("kernel32.dll", "GetNativeSystemInfo", &FakeNativeSystemInfo);
  // The replacement takes effect without any new start-up, so the function is looked up in the
  // module again after the first call.
  EXPECT_TRUE(ReadNativeSystemInfo(info));
  EXPECT_EQ(info.dwPageSize, 12345u);
  // The export table outlives this test, so the real function is registered again for those that
  // follow.
  win::RegisterModuleExport("kernel32.dll", "GetNativeSystemInfo", &win::GetNativeSystemInfo);
}

TEST(CacheDescriptors, TextsOfPublishedRows) {
  EXPECT_EQ(CacheDescriptorText(*FindCacheDescriptor(0x43)),
            "2nd-level cache: 512 KByte, 4-way set associative, 32 byte line size");
  EXPECT_EQ(CacheDescriptorText(*FindCacheDescriptor(0x03)), "Data TLB: 4 KByte pages, 4-way set associative, 64 entries");
  // An unlisted descriptor gives null, so callers check the result before they use it; the loop
  // below asserts this for each row.
  EXPECT_EQ(FindCacheDescriptor(0x07), nullptr);
  const struct {
    uint8_t Descriptor;
    const char* Text;
  } rows[] = {
      {0x01, "Instruction TLB: 4 KByte pages, 4-way set associative, 32 entries"},
      {0x02, "Instruction TLB: 4 MByte pages, fully associative, 2 entries"},
      {0x9B, "Shared 2nd-level TLB: 4 KByte pages, fully associative, 96 entries"},
      {0x06, "1st-level instruction cache: 8 KByte, 4-way set associative, 32 byte line size"},
      {0x0A, "1st-level data cache: 8 KByte, 2-way set associative, 32 byte line size"},
      {0x22, "3rd-level cache: 512 KByte, 4-way set associative, 64 byte line size, 2 lines per sector"},
      {0x70, "Trace cache: 12 K-\xB5op, 8-way set associative"},
      {0x40, "No 2nd-level cache or, if processor contains a valid 2nd-level cache, no 3rd-level cache"},
      {0xF0, "64-byte prefetching"},
  };
  for (const auto& row : rows) {
    const TCacheInfo* info = FindCacheDescriptor(row.Descriptor);
    ASSERT_NE(info, nullptr) << int(row.Descriptor);
    EXPECT_EQ(CacheDescriptorText(*info), row.Text) << int(row.Descriptor);
  }
}

}  // namespace

namespace {

// What the processor answers that does not fit the record: a brand string
// of all 48 bytes keeps the record's terminating zero (it had none), and
// an AMD part of 256 threads (0x80000008 ECX low byte 0xFF) is not one of
// no cores in the record's byte.
TEST(CpuInfo, AnswersLargerThanTheRecordsFields) {
  // BrandLeaves would cut this text to 47 characters, so the test copies all 48 bytes into the
  // leaves itself.
  const std::string full(48, 'X');
  for (const char* vendor : {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls", "GenuineTMx86"}) {
    SCOPED_TRACE(vendor);
    char id[13] = {};
    std::memcpy(id, vendor, 12);
    // The highest extended leaf is 0x80000004, just enough for the three brand leaves to be read.
    gLeaves = {{0, VendorLeaf(1, "GenuineIntel")}, {0x80000000, {0x80000004, 0, 0, 0}}};
    std::memcpy(&gLeaves[0][1], id, 4);
    std::memcpy(&gLeaves[0][3], id + 4, 4);
    std::memcpy(&gLeaves[0][2], id + 8, 4);
    for (win::DWORD i = 0; i < 3; ++i) std::memcpy(gLeaves[0x80000002 + i].data(), full.data() + 16 * i, 16);
    const TCpuRecord r = Decode();
    // The last byte of the field is the terminator, so one character of the 48 is given up.
    EXPECT_EQ(r.BrandName[47], 0);
    EXPECT_EQ(r.Brand(), full.substr(0, 47));
  }
  // The processor reports the count less one: 0x7F gives 128 and 0xFE gives 255. 0xFF would be
  // 256, which is 0 in a byte, so it is held at 255. The 0x4000 added below lies outside the low
  // byte and must not change the count.
  for (const auto& [nc, cores] : {std::pair{0x00u, 1}, std::pair{0x7Fu, 128}, std::pair{0xFEu, 255}, std::pair{0xFFu, 255}}) {
    gLeaves = {{0, VendorLeaf(1, "AuthenticAMD")},
               {0x80000000, {0x80000008, 0, 0, 0}},
               {0x80000008, {0x3030, 0, 0x4000 | nc, 0}}};
    EXPECT_EQ(Decode().PhysicalCores, cores) << nc;
  }
  gLeaves.clear();
}

}  // namespace
