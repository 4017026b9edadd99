// A handler that frees its target from whichever of the target's events it
// is given to, once: for the tests of what a control does after one of its
// own handlers freed it.
#pragma once

#include <utility>

#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"

namespace testsupport {

template <class T>
class TFreeOnEvent : public rtl::TObject {
 public:
  explicit TFreeOnEvent(T* Target) : FTarget(Target) {}
  TFreeOnEvent(const TFreeOnEvent&) = delete;
  TFreeOnEvent& operator=(const TFreeOnEvent&) = delete;
  // The target when no event freed it (the test frees it then).
  ~TFreeOnEvent() override {
    if (FTarget) FTarget->Free();
  }

  // An event of the given type bound to this handler.
  template <class Event>
  Event Handler() {
    return Bind(static_cast<Event*>(nullptr));
  }
  int Freed() const noexcept { return FFreed; }
  T* Target() const noexcept { return FTarget; }

  template <class... Args>
  void Fired(Args...) {
    if (!FTarget) return;
    ++FFreed;
    std::exchange(FTarget, nullptr)->Free();
  }

 private:
  template <class... Args>
  rtl::TMethod<Args...> Bind(rtl::TMethod<Args...>*) {
    return {this, &TFreeOnEvent::template Fired<Args...>};
  }

  T* FTarget;
  int FFreed = 0;
};

}  // namespace testsupport
