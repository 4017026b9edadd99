#include "platform/rtl/Object.h"

namespace rtl {

TClassInfo& TObject::StaticClass() noexcept {
  static TClassInfo info("TObject", nullptr, DefaultFactory<TObject>());
  return info;
}

TObject* TClassInfo::NewInstance(TComponent* owner) const {
  return FFactory ? FFactory(owner) : nullptr;
}

}  // namespace rtl
