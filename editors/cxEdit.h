// The editor framework's base unit. For now it declares the editors'
// exception classes; the edit control itself is added here later.
#pragma once

#include "platform/rtl/Exceptions.h"

namespace editors {

class EcxEditError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EcxEditError"; }
};

class EcxEditValidationError : public EcxEditError {
 public:
  using EcxEditError::EcxEditError;
  const char* ClassName() const noexcept override { return "EcxEditValidationError"; }
};

}  // namespace editors
