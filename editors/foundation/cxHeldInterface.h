// An interface of an object held across a call into it. The call may free
// the object (a caller's answer that frees itself, its owner or the
// control that asked), and a counted reference released afterwards would
// then touch freed memory: the reference is given back only while its
// object lives. An interface no object of the library implements is
// released as usual.
#pragma once

#include <type_traits>

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Object.h"

namespace editors {

template <class I>
class TcxHeldInterface {
 public:
  // The interface I of Source (an object or an interface), or none.
  template <class Obj>
  explicit TcxHeldInterface(Obj* Source) {
    if (!Source || !rtl::Supports(Source, FRef)) return;
    FObject = dynamic_cast<rtl::TObject*>(static_cast<rtl::IInterface*>(FRef.Get()));
    if (FObject) FAlive = rtl::TObjectWatch(FObject);
  }
  ~TcxHeldInterface() {
    if (FObject && !FAlive.Alive()) FRef.Detach();
  }
  TcxHeldInterface(const TcxHeldInterface&) = delete;
  TcxHeldInterface& operator=(const TcxHeldInterface&) = delete;

  explicit operator bool() const { return FRef && Alive(); }
  I* operator->() const { return FRef.Get(); }
  // Whether the object behind the interface still lives (true for an
  // interface of no object).
  bool Alive() const { return !FObject || FAlive.Alive(); }

 private:
  rtl::IPtr<I> FRef;
  rtl::TObject* FObject = nullptr;
  rtl::TObjectWatch FAlive;
};

}  // namespace editors
