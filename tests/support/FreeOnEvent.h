// A handler that frees its target from whichever of the target's events it
// is given to, once: for the tests of what a control does after one of its
// own handlers freed it.
#pragma once

#include <utility>

#include "platform/rtl/Component.h"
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

// A component that, told that a component leaves its owner's, frees its
// victim once: which may be the component itself or its owner.
struct TFreesOnRemoval : rtl::TComponent {
  using rtl::TComponent::TComponent;
  rtl::TObject* Victim = nullptr;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove || !Victim) return;
    rtl::TObject* victim = std::exchange(Victim, nullptr);
    victim->Free();  // may free this component too: nothing after
  }
};

}  // namespace testsupport
