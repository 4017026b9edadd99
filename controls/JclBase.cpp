/*
 * Supplies the system-error exception, the replacement character and the module handle that units
 * register under; start-up reads the character first, so a failure there leaves this unit
 * unregistered.
 */
#include "controls/JclBase.h"

#include <dlfcn.h>

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/Locale.h"

namespace controls {

char CodePageDefaultChar = '?';

// The last error is fetched as an argument, before SysErrorMessage makes calls that could change
// it.
EJclWin32Error::EJclWin32Error(const std::string& resourceText)
    : EJclWin32Error(win::GetLastError(), resourceText) {}

EJclWin32Error::EJclWin32Error(win::DWORD errorCode, const std::string& resourceText)
    : FLastError(errorCode), FLastErrorMsg(rtl::SysErrorMessage(rtl::Integer(errorCode))) {
  Message = "Win32 error: " + FLastErrorMsg + " (" + std::to_string(FLastError) + ")\r\n" + resourceText;
}

void ReadCodePageDefaultChar() {
  win::CPINFO info;
  if (!win::GetCPInfo(win::CP_ACP, &info)) throw EJclInternalError("Failed to get ANSI replacement character");
  // DefaultChar has room for two bytes; the first alone is kept.
  CodePageDefaultChar = char(info.DefaultChar[0]);
}

win::HINSTANCE ModuleInstance() noexcept {
  static const win::HINSTANCE instance = [] {
    // Zeroed first, so a failed lookup yields a null handle.
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ModuleInstance), &info);
    return static_cast<win::HINSTANCE>(info.dli_fbase);
  }();
  return instance;
}

void InitializeJclBase() {
  ReadCodePageDefaultChar();
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclBase);
}

void FinalizeJclBase() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
