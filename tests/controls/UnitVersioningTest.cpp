/*
 * Exercises the registry in which the modules of a process list their units' revision records, and
 * the named system objects through which those modules find it. The first test drives a whole
 * lifecycle: the unit runner fills the registry, a second TUnitRegistryState joins it through the
 * published address, and both let go in turn. The second test plants a foreign address under the
 * same name. The last two work on a registry of their own, outside the named objects, and count
 * what its providers are told when a module is removed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "controls/ControlsUnits.h"
#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/kernel/KernelObjects.h"
#include "platform/win/kernel/SharedMemory.h"
#include "tests/controls/ExtControlsTestSupport.h"

using namespace controls;

namespace {

// Opens without O_CREAT, so asking about a name cannot bring it into being. A failure of shm_open
// for whatever reason reads as absence. Mutexes are looked up this way too, under their own kind.
bool NamedObjectExists(const char* kind, const std::string& name) {
  const int fd = shm_open(win::kernel::SharedMemoryName(kind, name).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST(UnitVersioning, StartUpEntersEveryRecordInOrderAndShutdownLeavesNothing) {
  // The library's units may be running for the tests before this one: the
  // lifecycle here is this test's own, and theirs starts again after it.
  exttest::ControlUnits().Finalize();
  // A destructor does the restart because a failed ASSERT returns from the test early. It is
  // declared before the runner, so it is destroyed after it, and the shared units start only once
  // this test's runner is gone.
  struct TRestart {
    ~TRestart() { exttest::StartUnits(); }
  } restart;
  rtl::TUnitRunner units(ControlsUnitList());
  units.Initialize();
  // Fatal on purpose: the loop below indexes both lists up to 34.
  ASSERT_EQ(SupportUnitRevisionCount, 34);

  TUnitVersioning* registry = GetUnitVersioning();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->ModuleCount(), 1);
  TUnitVersioningModule* module = registry->ModuleAt(0);
  EXPECT_EQ(module->Module(), ModuleInstance());
  ASSERT_EQ(module->Count(), 34);
  // Compares addresses, not text: an entry refers to the very record that was registered, so a
  // record must outlive its registration.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(module->EntryAt(i)->Info(), SupportUnitRevisions[i]) << i;

  const TUnitRevisionInfo* first = module->EntryAt(0)->Info();
  EXPECT_STREQ(first->Revision, "$Revision: 3594 $");
  EXPECT_STREQ(first->Date, "$Date: 2011-09-02 23:25:25 +0200 (ven., 02 sept. 2011) $");
  EXPECT_STREQ(first->SourceFolder, "CORELIB\\source\\common");
  const std::string url = first->SourceUrl;
  EXPECT_EQ(url.substr(0, 6), "$URL: ");
  const std::string tail = "/svnroot/corelib/tags/CORELIB-2.3-Build4197/corelib/source/common/JclUnitVersioning.cpp $";
  // Without this check a shorter URL would make the subtraction below wrap, and substr would
  // throw. Only the two ends of the URL are compared; what lies between is left open.
  ASSERT_GT(url.size(), tail.size());
  EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
  EXPECT_STREQ(UnitVersioningJclResources.Revision, "$Revision: 3587 $");
  // The two escaped bytes are the UTF-8 form of the accented u in the French month name, so the
  // date text has to stay UTF-8.
  EXPECT_NE(std::string(UnitVersioningJclResources.Date).find("ao\xC3\xBBt 2011"), std::string::npos);
  EXPECT_EQ(UnitVersioningJclWin32.Extra, nullptr);
  EXPECT_STREQ(UnitVersioningJclWin32.SourceFolder, "CORELIB\\source\\windows");
  EXPECT_STREQ(UnitVersioningJclVclResources.Revision, "$Revision: 3538 $");
  EXPECT_STREQ(UnitVersioningJclVclResources.SourceFolder, "CORELIB\\source\\vcl");
  EXPECT_STREQ(UnitVersioningJclCompression.Extra, "");

  // The registry's objects, named after the process.
  const std::string blockName = UnitVersioningBlockName();
  EXPECT_EQ(blockName, "ShmNPA_UnitVersioning_" + std::to_string(getpid()));
  EXPECT_EQ(UnitVersioningMutexName(), "MutexNPA_UnitVersioning_" + std::to_string(getpid()));
  EXPECT_TRUE(NamedObjectExists("mapping", blockName));
  EXPECT_TRUE(NamedObjectExists("mutex", UnitVersioningMutexName()));
  {
    // Reads the block as another module would, by name alone: its first pointer-sized bytes hold
    // the registry's address.
    win::HANDLE h = win::OpenFileMappingA(win::FILE_MAP_READ, win::FALSE, blockName.c_str());
    ASSERT_NE(h, nullptr);
    const void* view = win::MapViewOfFile(h, win::FILE_MAP_READ, 0, 0, 0);
    uintptr_t published = 0;
    std::memcpy(&published, view, sizeof published);
    EXPECT_EQ(published, reinterpret_cast<uintptr_t>(registry));
    win::UnmapViewOfFile(view);
    win::CloseHandle(h);
  }

  // A second module of the process finds the same registry.
  TUnitRegistryState otherModule;
  EXPECT_EQ(otherModule.AcquireUnitRegistry(), registry);
  EXPECT_FALSE(otherModule.OwnsRegistry());
  static const TUnitRevisionInfo kOtherRecord = {"$URL: x $", "$Revision: 1 $", "$Date: d $", "f", "", nullptr};
  // An arbitrary number that differs from ModuleInstance(), so the record below opens a second
  // module entry instead of joining the first.
  win::HINSTANCE otherHandle = reinterpret_cast<win::HINSTANCE>(uintptr_t(0x70000000));
  otherModule.RegisterUnitRevision(otherHandle, &kOtherRecord);
  ASSERT_EQ(registry->ModuleCount(), 2);
  otherModule.UnregisterModuleRevisions(otherHandle);
  EXPECT_EQ(registry->ModuleCount(), 1);

  // The owner goes first, while the second module is still attached. That module must then get
  // null, not the address it was given earlier.
  units.Finalize();
  // Shutdown published null: the other module stops registering.
  EXPECT_EQ(otherModule.AcquireUnitRegistry(), nullptr);
  // The names are checked only after this call, since the second module had joined the registry
  // too and has to let go as well.
  otherModule.ShutdownUnitRegistry();
  // With both modules gone, nothing of the registry is left in the system.
  EXPECT_FALSE(NamedObjectExists("mapping", blockName));
  EXPECT_FALSE(NamedObjectExists("mutex", UnitVersioningMutexName()));
  EXPECT_EQ(GetUnitVersioning(), nullptr);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclBase);  // no effect, no failure
}

TEST(UnitVersioning, AnAddressPublishedByAnotherProcessIsNeverFollowed) {
  // A block under our name holding an address, as another process with our
  // id (a recycled one) could have left it, kept alive by a holder.
  const std::string blockName = UnitVersioningBlockName();
  // Sixteen bytes hold the two 64-bit values planted below. The handle stays open until the end of
  // the test, so the name still exists when the module looks for it.
  win::HANDLE h = win::CreateFileMappingA(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0, 16,
                                          blockName.c_str());
  ASSERT_NE(h, nullptr);
  void* view = win::MapViewOfFile(h, win::FILE_MAP_ALL_ACCESS, 0, 0, 0);
  const uint64_t planted[2] = {0xDEADBEEF0, 42};
  std::memcpy(view, planted, sizeof planted);

  TUnitRegistryState module;
  TUnitVersioning* registry = module.AcquireUnitRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_NE(reinterpret_cast<uintptr_t>(registry), uintptr_t(0xDEADBEEF0));
  // Unlike the second module in the test above, which found a valid registry and did not own it,
  // this one has to make its own although the name was taken.
  EXPECT_TRUE(module.OwnsRegistry());
  module.ShutdownUnitRegistry();
  win::UnmapViewOfFile(view);
  win::CloseHandle(h);
}

class TCountingProvider : public TCustomUnitVersioningProvider {
 public:
  // Points at a counter in the test, which can then be read without going through the provider. It
  // must be set before the first removal, as the call below dereferences it unchecked.
  int* Calls = nullptr;
  void ReleaseModuleVersionInfo(win::HINSTANCE) override { ++*Calls; }
};

// A provider that registers another while it is told of a removal: the
// walk goes on over the list as it stands, the new one told as well.
class TRegisteringProvider : public TCustomUnitVersioningProvider {
 public:
  TUnitVersioning* Registry = nullptr;
  int* Calls = nullptr;
  void ReleaseModuleVersionInfo(win::HINSTANCE) override {
    ++*Calls;
    if (!Registry) return;
    // The new providers get the counter but no Registry, so they only count and the additions end
    // after one round.
    for (int i = 0; i < 8; ++i) {
      auto* more = rtl::Create<TRegisteringProvider>();
      more->Calls = Calls;
      Registry->RegisterProvider(more);
    }
    // Disarms this provider, so a later removal would not add eight more.
    Registry = nullptr;
  }
};

TEST(UnitVersioning, AProviderMayRegisterAnotherWhileTold) {
  TUnitVersioning* registry = rtl::Create<TUnitVersioning>();
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    auto* provider = rtl::Create<TRegisteringProvider>();
    // Only the first provider is armed, so the list grows while the second is still waiting to be
    // told.
    provider->Registry = i == 0 ? registry : nullptr;
    provider->Calls = &calls;
    registry->RegisterProvider(provider);
  }
  registry->RemoveModule(nullptr);
  // The armed provider counts 1 and adds eight, the second makes 2, and the eight new ones bring
  // it to 10. A walk that fixed its length at the start would stop at 2.
  EXPECT_EQ(calls, 10);
  registry->Free();
}

TEST(UnitVersioning, RecordsAreListedOncePerModule) {
  static const TUnitRevisionInfo a = {"a", "1", "d", "f", "", nullptr};
  static const TUnitRevisionInfo b = {"b", "2", "d", "f", "", nullptr};
  win::HINSTANCE m1 = reinterpret_cast<win::HINSTANCE>(uintptr_t(0x1000));
  win::HINSTANCE m2 = reinterpret_cast<win::HINSTANCE>(uintptr_t(0x2000));
  TUnitVersioning* registry = rtl::Create<TUnitVersioning>();
  int calls = 0;
  auto* provider = rtl::Create<TCountingProvider>();
  provider->Calls = &calls;
  registry->RegisterProvider(provider);

  registry->AddRecord(m1, &a);
  // The repeat under the same module is dropped, so m1 ends with two entries, a and b. The same
  // record under m2 is listed again, because duplicates are judged within one module.
  registry->AddRecord(m1, &a);
  registry->AddRecord(m1, &b);
  registry->AddRecord(m2, &a);
  ASSERT_EQ(registry->ModuleCount(), 2);
  EXPECT_EQ(registry->ModuleAt(0)->Count(), 2);
  EXPECT_EQ(registry->ModuleAt(1)->Count(), 1);
  EXPECT_EQ(registry->ModuleAt(0)->FindEntry(&b), 1);
  EXPECT_EQ(registry->ModuleAt(1)->FindEntry(&b), -1);

  registry->RemoveModule(reinterpret_cast<win::HINSTANCE>(uintptr_t(0x3000)));
  EXPECT_EQ(registry->ModuleCount(), 2);
  EXPECT_EQ(calls, 1);  // told even when nothing was removed
  registry->RemoveModule(m1);
  ASSERT_EQ(registry->ModuleCount(), 1);
  // Removing m1 closes the gap: m2 moves from index 1 to 0, so an index kept across a removal no
  // longer names the same module.
  EXPECT_EQ(registry->ModuleAt(0)->Module(), m2);
  EXPECT_EQ(calls, 2);
  registry->Free();
}

}  // namespace
