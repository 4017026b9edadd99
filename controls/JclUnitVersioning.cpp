#include "controls/JclUnitVersioning.h"

#include <cstdio>
#include <cstring>

#include "controls/JclBase.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclSynch.h"
#include "controls/JclSysUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/SharedMemory.h"

RTL_IMPLEMENT_CLASS(controls::TUnitVersion)
RTL_IMPLEMENT_CLASS(controls::TUnitVersioningModule)
RTL_IMPLEMENT_CLASS(controls::TCustomUnitVersioningProvider)
RTL_IMPLEMENT_CLASS(controls::TUnitVersioning)

namespace controls {

namespace {

// The shared block: the registry's address, pointer-sized, and the identity
// of the process that wrote it (its start time), so that an address is only
// ever followed inside the process that published it.
struct TRegistryBlock {
  uint64_t Address;
  uint64_t Publisher;
};

uint64_t ProcessIdentity() {
  static const uint64_t identity = [] {
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot;
    // with the process id (part of the block's name) unique until reboot.
    unsigned long long start = 0;
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
      char buf[1024];
      const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
      buf[n] = 0;
      if (const char* p = std::strrchr(buf, ')')) {
        ++p;
        for (int field = 2; field < 22 && p; ++field) p = std::strchr(p + 1, ' ');
        if (p) std::sscanf(p, " %llu", &start);
      }
    }
    return uint64_t(start) + 1;  // never 0, which marks an empty block
  }();
  return identity;
}

TUnitVersioning* PublishedRegistry(const void* block) {
  TRegistryBlock b;
  std::memcpy(&b, block, sizeof b);
  if (b.Address == 0 || b.Publisher != ProcessIdentity()) return nullptr;
  return reinterpret_cast<TUnitVersioning*>(uintptr_t(b.Address));
}

void Publish(void* block, TUnitVersioning* registry) {
  const TRegistryBlock b{uint64_t(reinterpret_cast<uintptr_t>(registry)), registry ? ProcessIdentity() : 0};
  std::memcpy(block, &b, sizeof b);
}

}  // namespace

// ---- registry ----

void TUnitVersioningModule::AddEntry(const TUnitRevisionInfo* info) {
  FEntries.push_back(rtl::Create<TUnitVersion>(info));
}

int TUnitVersioningModule::FindEntry(const TUnitRevisionInfo* info) const noexcept {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i]->Info() == info) return int(i);
  return -1;
}

void TUnitVersioningModule::Destruct() {
  for (TUnitVersion* entry : FEntries) entry->Free();
  FEntries.clear();
  inherited::Destruct();
}

void TUnitVersioning::AddRecord(win::HINSTANCE module, const TUnitRevisionInfo* info) {
  for (TUnitVersioningModule* m : FModules) {
    if (m->Module() != module) continue;
    if (m->FindEntry(info) < 0) m->AddEntry(info);
    return;
  }
  TUnitVersioningModule* m = rtl::Create<TUnitVersioningModule>(module);
  FModules.push_back(m);
  m->AddEntry(info);
}

void TUnitVersioning::RemoveModule(win::HINSTANCE module) {
  for (size_t i = FModules.size(); i-- > 0;) {
    if (FModules[i]->Module() != module) continue;
    TUnitVersioningModule* m = FModules[i];
    FModules.erase(FModules.begin() + std::ptrdiff_t(i));
    m->Free();
    break;
  }
  // A provider told may register another one, or free the registry: the
  // list is walked by index as it stands, while the registry is there.
  const rtl::TObjectWatch alive(this);
  for (size_t i = 0; alive.Alive() && i < FProviders.size(); ++i) FProviders[i]->ReleaseModuleVersionInfo(module);
}

void TUnitVersioning::RegisterProvider(TCustomUnitVersioningProvider* provider) { FProviders.push_back(provider); }

void TUnitVersioning::Destruct() {
  for (TCustomUnitVersioningProvider* p : FProviders) p->Free();
  FProviders.clear();
  for (TUnitVersioningModule* m : FModules) m->Free();
  FModules.clear();
  inherited::Destruct();
}

// ---- per-module state ----

std::string UnitVersioningMutexName() {
  return "MutexNPA_UnitVersioning_" + std::to_string(win::GetCurrentProcessId());
}
std::string UnitVersioningBlockName() {
  return "ShmNPA_UnitVersioning_" + std::to_string(win::GetCurrentProcessId());
}

TUnitRegistryState::~TUnitRegistryState() { ShutdownUnitRegistry(); }

TUnitVersioning* TUnitRegistryState::AcquireUnitRegistry() {
  if (FRegistryFinalized) return nullptr;
  if (!FRegistryMutex) FRegistryMutex = rtl::Create<TJclMutex>(nullptr, false, UnitVersioningMutexName());
  if (!FRegistry) {
    FRegistryMutex->WaitForever();
    rtl::TFinally released([this] { FRegistryMutex->ReleaseOwnership(); });
    if (!FRegistryBlock)
      OpenSharedBlock(FRegistryBlock, UnitVersioningBlockName(), sizeof(TRegistryBlock), win::FILE_MAP_ALL_ACCESS);
    if (FRegistryBlock) {
      FRegistry = PublishedRegistry(FRegistryBlock);
      if (!FRegistry) {
        FRegistry = rtl::Create<TUnitVersioning>();
        Publish(FRegistryBlock, FRegistry);
        FOwnsRegistry = true;
      }
    } else {
      FRegistry = rtl::Create<TUnitVersioning>();
      FOwnsRegistry = true;
    }
  } else if (FRegistryBlock) {
    FRegistryMutex->WaitForever();
    if (FOwnsRegistry) {
      // The registry this module made stays its own (dropping the pointer
      // would lose it and its records): a publication another module
      // cleared or overwrote is put back.
      if (PublishedRegistry(FRegistryBlock) != FRegistry) Publish(FRegistryBlock, FRegistry);
    } else {
      // Another module may have published another registry, or none.
      FRegistry = PublishedRegistry(FRegistryBlock);
    }
    FRegistryMutex->ReleaseOwnership();
  }
  return FRegistry;
}

void TUnitRegistryState::RegisterUnitRevision(win::HINSTANCE module, const TUnitRevisionInfo* info) {
  if (TUnitVersioning* registry = AcquireUnitRegistry()) registry->AddRecord(module, info);
}

void TUnitRegistryState::UnregisterModuleRevisions(win::HINSTANCE module) {
  if (TUnitVersioning* registry = AcquireUnitRegistry()) registry->RemoveModule(module);
}

void TUnitRegistryState::ShutdownUnitRegistry() noexcept {
  FRegistryFinalized = true;
  try {
    if (FRegistryBlock) {
      FRegistryMutex->WaitForever();
      try {
        Publish(FRegistryBlock, nullptr);
        CloseSharedBlock(FRegistryBlock);
      } catch (...) {
      }
      FRegistryMutex->ReleaseOwnership();
    }
  } catch (...) {
  }
  try {
    if (FRegistry && FOwnsRegistry) FRegistry->Free();
  } catch (...) {
  }
  FRegistry = nullptr;
  FOwnsRegistry = false;
  rtl::FreeAndNil(FRegistryMutex);
}

TUnitRegistryState& ModuleRegistryState() {
  static TUnitRegistryState* state = new TUnitRegistryState;  // lives until the process ends
  return *state;
}

TUnitVersioning* GetUnitVersioning() { return ModuleRegistryState().AcquireUnitRegistry(); }

void RegisterUnitRevision(win::HINSTANCE module, const TUnitRevisionInfo* info) {
  ModuleRegistryState().RegisterUnitRevision(module, info);
}

void UnregisterModuleRevisions(win::HINSTANCE module) { ModuleRegistryState().UnregisterModuleRevisions(module); }

void InitializeJclUnitVersioning() {
  TUnitRegistryState& state = ModuleRegistryState();
  // Started again after a shutdown (tests run the units more than once):
  // the state of a newly loaded module.
  if (state.Finalized()) state.Restart();
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclUnitVersioning);
}

void FinalizeJclUnitVersioning() {
  UnregisterModuleRevisions(ModuleInstance());
  ModuleRegistryState().ShutdownUnitRegistry();
}

}  // namespace controls
