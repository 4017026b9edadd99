// An owning pointer for the framework's objects: frees them with Free()
// when it goes out of scope, as the libraries' try/finally blocks did.
#pragma once

#include <memory>
#include <utility>

#include "platform/rtl/Object.h"

namespace skin {

struct TObjectFree {
  void operator()(rtl::TObject* Obj) const { Obj->Free(); }
};
template <class T>
using TOwned = std::unique_ptr<T, TObjectFree>;

template <class T, class... Args>
TOwned<T> MakeOwned(Args&&... args) {
  return TOwned<T>(rtl::Create<T>(std::forward<Args>(args)...));
}

}  // namespace skin
