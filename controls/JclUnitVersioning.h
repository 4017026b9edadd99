// The unit-version registry: every support unit enters a static revision
// record when it starts and takes its module's records out when it stops.
// One registry serves every executable module of the process: the first to
// ask creates it and publishes its address in a named shared block, under a
// named mutex, both named after the process id.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace controls {

class TJclMutex;

// A unit's revision record: static, never copied; the registry keeps its
// address.
struct TUnitRevisionInfo {
  const char* SourceUrl;
  const char* Revision;
  const char* Date;
  const char* SourceFolder;
  const char* Extra;  // empty, or null
  void* Data;
};

class TUnitVersion : public rtl::TObject {
  RTL_DECLARE_CLASS(TUnitVersion, rtl::TObject)
 public:
  explicit TUnitVersion(const TUnitRevisionInfo* info) : FInfo(info) {}
  const TUnitRevisionInfo* Info() const noexcept { return FInfo; }

 private:
  const TUnitRevisionInfo* FInfo;
};

class TUnitVersioningModule : public rtl::TObject {
  RTL_DECLARE_CLASS(TUnitVersioningModule, rtl::TObject)
 public:
  explicit TUnitVersioningModule(win::HINSTANCE module) : FModule(module) {}
  win::HINSTANCE Module() const noexcept { return FModule; }
  int Count() const noexcept { return int(FEntries.size()); }
  TUnitVersion* EntryAt(int index) const { return FEntries.at(size_t(index)); }
  void AddEntry(const TUnitRevisionInfo* info);
  int FindEntry(const TUnitRevisionInfo* info) const noexcept;

 protected:
  void Destruct() override;

 private:
  win::HINSTANCE FModule;
  std::vector<TUnitVersion*> FEntries;
};

// Told when a module's records are removed.
class TCustomUnitVersioningProvider : public rtl::TObject {
  RTL_DECLARE_CLASS(TCustomUnitVersioningProvider, rtl::TObject)
 public:
  virtual void ReleaseModuleVersionInfo(win::HINSTANCE module) { (void)module; }
};

class TUnitVersioning : public rtl::TObject {
  RTL_DECLARE_CLASS(TUnitVersioning, rtl::TObject)
 public:
  virtual void AddRecord(win::HINSTANCE module, const TUnitRevisionInfo* info);
  virtual void RemoveModule(win::HINSTANCE module);

  int ModuleCount() const noexcept { return int(FModules.size()); }
  TUnitVersioningModule* ModuleAt(int index) const { return FModules.at(size_t(index)); }
  // Takes ownership of the provider.
  void RegisterProvider(TCustomUnitVersioningProvider* provider);

 protected:
  void Destruct() override;

 private:
  std::vector<TUnitVersioningModule*> FModules;
  std::vector<TCustomUnitVersioningProvider*> FProviders;
};

// What one executable module knows of the process's registry. Each module
// that carries this code has its own (the program's is ModuleRegistryState());
// tests make more to stand for other modules of the same process.
class TUnitRegistryState {
 public:
  TUnitRegistryState() = default;
  ~TUnitRegistryState();
  TUnitRegistryState(const TUnitRegistryState&) = delete;
  TUnitRegistryState& operator=(const TUnitRegistryState&) = delete;

  // The registry, or null after shutdown. Creating the mutex or the shared
  // block may raise (EJclMutexError, ESharedMemError, EJclWin32Error).
  TUnitVersioning* AcquireUnitRegistry();
  void RegisterUnitRevision(win::HINSTANCE module, const TUnitRevisionInfo* info);
  void UnregisterModuleRevisions(win::HINSTANCE module);
  // Run once by the registry unit's finalization; failures are swallowed.
  void ShutdownUnitRegistry() noexcept;

  // After shutdown: back to the state of a module that has not asked yet.
  void Restart() noexcept { FRegistryFinalized = false; }

  bool OwnsRegistry() const noexcept { return FOwnsRegistry; }
  bool Finalized() const noexcept { return FRegistryFinalized; }

 private:
  TJclMutex* FRegistryMutex = nullptr;
  void* FRegistryBlock = nullptr;
  TUnitVersioning* FRegistry = nullptr;
  bool FOwnsRegistry = false;
  bool FRegistryFinalized = false;
};

// The names of the process's registry objects: the prefixes followed by the
// process id in decimal.
std::string UnitVersioningMutexName();
std::string UnitVersioningBlockName();

TUnitRegistryState& ModuleRegistryState();
TUnitVersioning* GetUnitVersioning();
void RegisterUnitRevision(win::HINSTANCE module, const TUnitRevisionInfo* info);
void UnregisterModuleRevisions(win::HINSTANCE module);

void InitializeJclUnitVersioning();
void FinalizeJclUnitVersioning();

}  // namespace controls
