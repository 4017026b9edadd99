#include "controls/JclBase.h"

#include <dlfcn.h>

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/win/Kernel.h"
#include "platform/win/Locale.h"

namespace controls {

char CodePageDefaultChar = '?';

std::string SystemErrorText(win::DWORD errorCode) {
  char buffer[512];
  win::DWORD n = win::FormatMessageA(win::FORMAT_MESSAGE_FROM_SYSTEM | win::FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                     errorCode, 0, buffer, sizeof buffer, nullptr);
  while (n > 0 && (static_cast<unsigned char>(buffer[n - 1]) <= ' ' || buffer[n - 1] == '.')) --n;
  return std::string(buffer, n);
}

EJclWin32Error::EJclWin32Error(const std::string& resourceText)
    : EJclWin32Error(win::GetLastError(), resourceText) {}

EJclWin32Error::EJclWin32Error(win::DWORD errorCode, const std::string& resourceText)
    : FLastError(errorCode), FLastErrorMsg(SystemErrorText(errorCode)) {
  Message = "Win32 error: " + FLastErrorMsg + " (" + std::to_string(FLastError) + ")\r\n" + resourceText;
}

void ReadCodePageDefaultChar() {
  win::CPINFO info;
  if (!win::GetCPInfo(win::CP_ACP, &info)) throw EJclInternalError("Failed to get ANSI replacement character");
  CodePageDefaultChar = char(info.DefaultChar[0]);
}

win::HINSTANCE ModuleInstance() noexcept {
  static const win::HINSTANCE instance = [] {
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
