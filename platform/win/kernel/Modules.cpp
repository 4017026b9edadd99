/*
 * Answers the Win32 loader calls from a process-wide table of named records, without opening any
 * library file. A module handle is the address of its TModule, compared with the known records
 * before it is read through. Registration fills a record's exports, LoadLibraryA finds the record
 * and counts the load, and GetProcAddress searches the exports. One mutex guards the table; the
 * registry's own methods do not take it, so the functions outside hold it around them.
 */
#include "platform/win/kernel/Modules.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>


namespace win {

namespace {

struct TModule {
  std::string Name;  // as registered
  DWORD VersionMS = 0;
  DWORD VersionLS = 0;
  std::map<std::string, FARPROC> Exports;
  // Only a tally: at zero the record stays registered and its handles stay good.
  int LoadCount = 0;
};

// "USER32", "user32.dll" and "User32.DLL" are one module.
std::string KeyOf(const std::string& name) {
  std::string k;
  for (char c : name) k += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  // Only the last path part counts: "C:\Sys\User32.DLL" ends up as "user32".
  const size_t slash = k.find_last_of("/\\");
  if (slash != std::string::npos) k = k.substr(slash + 1);
  // Other endings stay, so the program's key is "tesselor.exe" in full.
  if (k.size() > 4 && k.compare(k.size() - 4, 4, ".dll") == 0) k.resize(k.size() - 4);
  return k;
}

struct TRegistry : detail::TModuleAdder {
  std::mutex Lock;
  std::map<std::string, std::unique_ptr<TModule>> Modules;
  // Handles stay valid for the life of the process; unregistered modules
  // keep their record with no exports.
  std::vector<std::unique_ptr<TModule>> Retired;
  TModule Program;

  TRegistry() {
    Program.Name = "tesselor.exe";
    // Runs while Reg() is still constructing its static, so stock modules must register through
    // the adder; calling RegisterModule from there would enter Reg() again before it is ready.
    detail::AddStockModules(*this);
  }

  void AddModule(const std::string& name, DWORD ms, DWORD ls) override { Add(name, ms, ls); }
  void AddExport(const std::string& module, const std::string& proc, FARPROC f) override { Export(module, proc, f); }

  TModule* Add(const std::string& name, DWORD ms, DWORD ls) {
    auto& slot = Modules[KeyOf(name)];
    if (!slot) {
      slot = std::make_unique<TModule>();
      slot->Name = name;
      slot->VersionMS = ms;
      slot->VersionLS = ls;
    }
    return slot.get();
  }

  void Export(const std::string& module, const std::string& proc, FARPROC f) {
    Add(module, 0, 0)->Exports[proc] = f;
  }

  TModule* Find(const std::string& name) {
    auto it = Modules.find(KeyOf(name));
    return it == Modules.end() ? nullptr : it->second.get();
  }

  // Compares addresses only, so an unknown handle is never dereferenced. Retired records still
  // count as valid.
  bool Valid(HMODULE h) {
    if (reinterpret_cast<TModule*>(h) == &Program) return true;
    for (auto& [k, m] : Modules)
      if (reinterpret_cast<TModule*>(h) == m.get()) return true;
    for (auto& m : Retired)
      if (reinterpret_cast<TModule*>(h) == m.get()) return true;
    return false;
  }
};

TRegistry& Reg() {
  static TRegistry r;
  return r;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) return nullptr;
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  TModule* m = r.Find(name);
  if (!m) return nullptr;
  ++m->LoadCount;
  return reinterpret_cast<HMODULE>(m);
}

HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD) { return LoadLibraryA(name); }

BOOL FreeLibrary(HMODULE module) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (!module || !r.Valid(module)) return FALSE;
  auto* m = reinterpret_cast<TModule*>(module);
  if (m->LoadCount > 0) --m->LoadCount;
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  TRegistry& r = Reg();
  if (!name) return reinterpret_cast<HMODULE>(&r.Program);
  std::lock_guard<std::mutex> guard(r.Lock);
  if (KeyOf(name) == KeyOf(r.Program.Name) || KeyOf(name) == "tesselor.exe")
    return reinterpret_cast<HMODULE>(&r.Program);
  return reinterpret_cast<HMODULE>(r.Find(name));
}

HINSTANCE MainInstance() { return GetModuleHandleA(nullptr); }

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // A procName that is really a small number (an ordinal) is turned away here, since the lookup
  // below would read it as a string pointer.
  if (!module || !procName || IS_INTRESOURCE(procName)) return nullptr;
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (!r.Valid(module)) return nullptr;
  auto* m = reinterpret_cast<TModule*>(module);
  // Export names match exactly, case included, unlike module names.
  auto it = m->Exports.find(procName);
  return it == m->Exports.end() ? nullptr : it->second;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string path;
  TRegistry& r = Reg();
  if (!module || reinterpret_cast<TModule*>(module) == &r.Program) {
    char exe[4096];
    // readlink adds no terminating zero, so its result gives the length; on failure the registered
    // name stands in.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    path = n > 0 ? std::string(exe, size_t(n)) : r.Program.Name;
  } else {
    std::lock_guard<std::mutex> guard(r.Lock);
    if (!r.Valid(module)) return 0;
    path = reinterpret_cast<TModule*>(module)->Name;
  }
  // Leaves room for the zero: with size 5, "user32.dll" is cut to "user" and 4 is returned.
  const size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return DWORD(n);
}

void RegisterModule(const std::string& name, DWORD versionMS, DWORD versionLS) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  TModule* m = r.Add(name, versionMS, versionLS);
  // Add leaves an existing record alone, so the version is set here. A module first created by
  // RegisterModuleExport has version 0.0 until a call with a nonzero version reaches this; a call
  // with both zero keeps what is there.
  if (versionMS || versionLS) {
    m->VersionMS = versionMS;
    m->VersionLS = versionLS;
  }
}

void RegisterModuleExport(const std::string& module, const std::string& procName, FARPROC proc) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Export(module, procName, proc);
}

void UnregisterModule(const std::string& name) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto it = r.Modules.find(KeyOf(name));
  if (it == r.Modules.end()) return;
  // The record must move to Retired before the erase, which would otherwise free it under handles
  // still in use. With its exports gone, GetProcAddress on such a handle gives null.
  it->second->Exports.clear();
  r.Retired.push_back(std::move(it->second));
  r.Modules.erase(it);
}

bool IsModuleRegistered(const std::string& name) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  return r.Find(name) != nullptr;
}

bool GetModuleVersion(const std::string& name, DWORD* versionMS, DWORD* versionLS) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  TModule* m = r.Find(name);
  if (!m) return false;
  if (versionMS) *versionMS = m->VersionMS;
  if (versionLS) *versionLS = m->VersionLS;
  return true;
}

int ModuleLoadCount(const std::string& name) {
  TRegistry& r = Reg();
  std::lock_guard<std::mutex> guard(r.Lock);
  const TModule* m = r.Find(name);
  return m ? m->LoadCount : 0;
}

}  // namespace win
