// TPersistent: objects that can be assigned to one another and streamed.
#pragma once

#include <string>

#include "platform/rtl/Object.h"

namespace rtl {

class TFiler;

class TPersistent : public TObject {
  RTL_DECLARE_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object; the default asks Source to assign
  // itself to this (AssignTo), which raises EConvertError
  // "Cannot assign a <source> to a <dest>" when neither knows the other.
  virtual void Assign(TPersistent* Source);
  virtual std::string GetNamePath();

 protected:
  virtual void AssignTo(TPersistent* Dest);
  // Lets a class stream data that is not a published property.
  virtual void DefineProperties(TFiler* Filer);
  virtual TPersistent* GetOwner();

 private:
  friend class TFiler;
  friend class TReader;
  friend class TWriter;
};

}  // namespace rtl
