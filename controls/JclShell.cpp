/*
 * Keeps the shell library's version in gShellVersion after the first successful read, and returns
 * item identifier lists to the allocator they came from.
 */
#include "controls/JclShell.h"

#include "controls/JclBase.h"
#include "controls/JclFileUtils.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/win/dialogs/ShellMemory.h"

namespace controls {

namespace {
win::DWORD gShellVersion = 0;
}

win::DWORD ShellVersion() {
  if (gShellVersion == 0) gShellVersion = FileVersionHigh("shell32.dll");
  return gShellVersion;
}

bool FreeShellItemList(void*& Pidl) {
  if (!Pidl) return true;
  win::IMalloc* counted = nullptr;
  if (win::SHGetMalloc(&counted) != rtl::S_OK || !counted) return false;
  rtl::IPtr<win::IMalloc> allocator;
  allocator.Attach(counted);
  // DidAlloc answers 1 for its own block, 0 for a foreign one and -1 when it cannot tell; the last
  // two are both refused, and Pidl stays set.
  if (allocator->DidAlloc(Pidl) < 1) return false;
  allocator->Free(Pidl);
  Pidl = nullptr;
  return true;
}

void InitializeJclShell() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclShell); }
void FinalizeJclShell() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
