// The support library's base: its exception classes and the code page's
// replacement character, read at start-up.
#pragma once

#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/win/kernel/WinTypes.h"

namespace controls {

class EJclError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EJclError"; }
};
RTL_DECLARE_EXCEPTION(EJclInternalError, EJclError);

// A failed system call: the calling thread's last error (a system error
// code, as every failing call below the libraries leaves it) with the
// system's text for it, then the caller's own text on a second line:
// "Win32 error: <text> (<code>)" CR LF <resource text>.
class EJclWin32Error : public EJclError {
 public:
  explicit EJclWin32Error(const std::string& resourceText);
  EJclWin32Error(win::DWORD errorCode, const std::string& resourceText);
  const char* ClassName() const noexcept override { return "EJclWin32Error"; }
  win::DWORD LastError() const noexcept { return FLastError; }
  const std::string& LastErrorMsg() const noexcept { return FLastErrorMsg; }

 private:
  win::DWORD FLastError;
  std::string FLastErrorMsg;
};

// The code page's default character, set at start-up.
extern char CodePageDefaultChar;
// Reads it; raises EJclInternalError "Failed to get ANSI replacement
// character" when the system cannot say.
void ReadCodePageDefaultChar();

// The instance handle of the executable module this code is part of.
win::HINSTANCE ModuleInstance() noexcept;

void InitializeJclBase();
void FinalizeJclBase();

}  // namespace controls
