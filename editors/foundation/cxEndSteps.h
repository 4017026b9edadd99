// The end of an object that tells others of it (listeners, handlers,
// objects it frees) before its base's end: each step runs even when one
// before it raised, and the first error goes on after the last. A raise in
// a handler so never leaves a deleted object listed by its owner, its
// parent or its siblings, nor skips the freeing of what it holds.
//
//   void TX::Destruct() {
//     editors::TcxEndSteps end;
//     end([&] { TellListeners(); });
//     end([&] { inherited::Destruct(); });
//     end.Finish();
//   }
#pragma once

#include <exception>
#include <utility>

namespace editors {

class TcxEndSteps {
 public:
  template <class F>
  void operator()(F&& Step) noexcept {
    try {
      Step();
    } catch (...) {
      if (!FError) FError = std::current_exception();
    }
  }
  // The first error of the steps, if any.
  void Finish() {
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
  }

 private:
  std::exception_ptr FError;
};

}  // namespace editors
