// Modules: LoadLibrary and GetProcAddress over a registry of named
// in-process modules. Registered by default: "user32.dll", "kernel32.dll",
// "msimg32.dll", "comctl32.dll", "shell32.dll" (file version 6.0) and
// "SHFolder.dll"; "UxTheme.dll" and "dwmapi.dll" are absent, so theming and
// desktop composition take their documented fallbacks. Units add their
// functions to a module from their start-up; tests may register fakes.
#pragma once

#include <string>

#include "platform/win/kernel/WinTypes.h"

namespace win {

using FARPROC = void (*)();

// Names compare case-insensitively, with or without ".dll".
HMODULE LoadLibraryA(LPCSTR name);
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
HMODULE LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// The module if loaded (or registered); nullptr names the program itself.
HMODULE GetModuleHandleA(LPCSTR name);
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE m, LPSTR b, DWORD n) { return GetModuleFileNameA(m, b, n); }

// The program's module handle.
HINSTANCE MainInstance();

// --- the registry --------------------------------------------------------------
namespace detail {
// What the registry offers the stock modules while it is being made.
struct TModuleAdder {
  virtual void AddModule(const std::string& name, DWORD versionMS, DWORD versionLS) = 0;
  virtual void AddExport(const std::string& module, const std::string& procName, FARPROC proc) = 0;

 protected:
  ~TModuleAdder() = default;
};
// Fills a new registry with the system's modules; defined with the layers
// whose functions they export (platform/win/StockModules.cpp).
void AddStockModules(TModuleAdder& adder);
}  // namespace detail

// Registers a module (no-op if present); versionMS/LS as in VS_FIXEDFILEINFO.
void RegisterModule(const std::string& name, DWORD versionMS = 0, DWORD versionLS = 0);
// Adds or replaces an export; registers the module if needed.
void RegisterModuleExport(const std::string& module, const std::string& procName, FARPROC proc);
template <class F>
void RegisterModuleExport(const std::string& module, const std::string& procName, F* proc) {
  RegisterModuleExport(module, procName, reinterpret_cast<FARPROC>(proc));
}
// Removes a module; later LoadLibrary calls fail. Handles already given out
// stop resolving.
void UnregisterModule(const std::string& name);
bool IsModuleRegistered(const std::string& name);
// The file version of a registered module (false if absent).
bool GetModuleVersion(const std::string& name, DWORD* versionMS, DWORD* versionLS);
// The LoadLibrary calls on a module not yet matched by FreeLibrary (0 if
// absent): what a unit that loads it keeps.
int ModuleLoadCount(const std::string& name);

}  // namespace win
