// The exception class tree of the runtime. Library exception classes derive
// from these with the names the libraries give them; each carries its class
// name so messages and handlers can tell them apart as the framework does.
#pragma once

#include <exception>
#include <string>

#include "platform/rtl/SysTypes.h"

namespace rtl {

class Exception : public std::exception {
 public:
  Exception() = default;
  explicit Exception(std::string message) : Message(std::move(message)) {}
  ~Exception() override = default;

  const char* what() const noexcept override { return Message.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

  // Re-raising with context keeps the class and puts the context first:
  //   catch (rtl::Exception& e) { e.Prepend("Loading failed: "); throw; }
  void Prepend(const std::string& context) { Message.insert(0, context); }

  std::string Message;
  Integer HelpContext = 0;
};

}  // namespace rtl

// Declares an exception class that adds nothing but its name.
#define RTL_DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                           \
   public:                                                             \
    using Base::Base;                                                  \
    const char* ClassName() const noexcept override { return #Name; } \
  }

namespace rtl {

// Silent at the top: the application's exception handler shows nothing.
RTL_DECLARE_EXCEPTION(EAbort, Exception);
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EHeapException, Exception);
RTL_DECLARE_EXCEPTION(EOutOfMemory, EHeapException);
RTL_DECLARE_EXCEPTION(EInvalidPointer, EHeapException);
RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(EStringListError, Exception);
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
RTL_DECLARE_EXCEPTION(EInvalidCast, Exception);
RTL_DECLARE_EXCEPTION(EIntError, Exception);
RTL_DECLARE_EXCEPTION(ERangeError, EIntError);
RTL_DECLARE_EXCEPTION(EIntOverflow, EIntError);
RTL_DECLARE_EXCEPTION(EDivByZero, EIntError);
RTL_DECLARE_EXCEPTION(EMathError, Exception);
RTL_DECLARE_EXCEPTION(EZeroDivide, EMathError);
RTL_DECLARE_EXCEPTION(EOverflow, EMathError);
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError);
RTL_DECLARE_EXCEPTION(EVariantError, Exception);
RTL_DECLARE_EXCEPTION(EComponentError, Exception);
RTL_DECLARE_EXCEPTION(EResNotFound, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
RTL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
RTL_DECLARE_EXCEPTION(EFilerError, EStreamError);
RTL_DECLARE_EXCEPTION(EReadError, EFilerError);
RTL_DECLARE_EXCEPTION(EWriteError, EFilerError);
RTL_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
RTL_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
RTL_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
RTL_DECLARE_EXCEPTION(EPropertyError, Exception);
RTL_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
RTL_DECLARE_EXCEPTION(EIntfCastError, Exception);
RTL_DECLARE_EXCEPTION(ENotImplemented, Exception);

// An I/O error with the system's error code.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, Integer errorCode = 0)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  Integer ErrorCode;
};

// A failed operating-system call with its error code.
class EOSError : public Exception {
 public:
  EOSError(std::string message, Cardinal errorCode = 0)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EOSError"; }
  Cardinal ErrorCode;
};

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

}  // namespace rtl
