#include "controls/JclShell.h"

#include "controls/JclBase.h"
#include "controls/JclFileUtils.h"
#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"

namespace controls {

namespace {
win::DWORD gShellVersion = 0;
}

win::DWORD ShellVersion() {
  if (gShellVersion == 0) gShellVersion = FileVersionHigh("shell32.dll");
  return gShellVersion;
}

void InitializeJclShell() { RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclShell); }
void FinalizeJclShell() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
