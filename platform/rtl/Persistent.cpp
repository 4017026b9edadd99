#include "platform/rtl/Persistent.h"

#include "platform/rtl/Exceptions.h"

RTL_IMPLEMENT_CLASS(rtl::TPersistent)

namespace rtl {

namespace {
[[noreturn]] void AssignError(const TPersistent* source, const TPersistent* dest) {
  throw EConvertError("Cannot assign a " + (source ? source->ClassName() : std::string("nil")) +
                      " to a " + dest->ClassName());
}
}  // namespace

void TPersistent::Assign(TPersistent* Source) {
  if (!Source) AssignError(nullptr, this);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) { AssignError(this, Dest); }

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() { return nullptr; }

// The owner's path, a dot and the class name ("Form1.TFont"); the class
// name alone when the owner has no path.
std::string TPersistent::GetNamePath() {
  TPersistent* owner = GetOwner();
  const std::string ownerPath = owner ? owner->GetNamePath() : std::string();
  return ownerPath.empty() ? ClassName() : ownerPath + "." + ClassName();
}

}  // namespace rtl
