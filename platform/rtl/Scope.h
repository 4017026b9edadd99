// Clean-up bound to a scope, instead of catching every exception only to
// clean up and throw it again:
//
//   auto list = rtl::CreateOwned<TStringList>();  // freed however the scope ends
//   BeginUpdate();
//   rtl::TFinally done([&] { EndUpdate(); });      // runs however the scope ends
//
// An owner that hands its object on at the end gives it up with release();
// a guard whose clean-up is only for failures is dismissed once the work
// has succeeded.
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/rtl/Object.h"

namespace rtl {

// Frees an object made by Create, as its owner goes. When the owner goes
// because of an exception, an error of Free is dropped and the first one
// goes on.
struct TFreeObject {
  void operator()(TObject* obj) const noexcept {
    if (!std::uncaught_exceptions()) {
      obj->Free();
      return;
    }
    try {
      obj->Free();
    } catch (...) {
    }
  }
};

// Owns an object made by Create and frees it with Free. Free runs in a
// destructor, so an object whose Free can report an error, such as a
// stream that writes what it holds, is freed explicitly (or by a
// TFinally) where the scope ends normally, so its error can go on.
template <class T>
using TOwnedPtr = std::unique_ptr<T, TFreeObject>;

template <class T, class... Args>
TOwnedPtr<T> CreateOwned(Args&&... args) {
  return TOwnedPtr<T>(Create<T>(std::forward<Args>(args)...));
}

// Runs its clean-up when the scope ends, however it ends. When the scope
// is left by an exception, an error of the clean-up is dropped so the
// first one goes on; otherwise it goes on itself.
template <class F>
class TFinally {
 public:
  explicit TFinally(F cleanup) : FCleanup(std::move(cleanup)) {}
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;
  ~TFinally() noexcept(false) {
    if (!FArmed) return;
    if (std::uncaught_exceptions() == FUnwinding) {
      FCleanup();
      return;
    }
    try {
      FCleanup();
    } catch (...) {
    }
  }

  // The clean-up will not run: what it guarded has succeeded.
  void Dismiss() noexcept { FArmed = false; }

 private:
  F FCleanup;
  int FUnwinding = std::uncaught_exceptions();
  bool FArmed = true;
};

// The end of an object that tells others of it (listeners, handlers,
// objects it frees) before its base's end: each step runs even when one
// before it raised, and the first error goes on after the last. A raise in
// a handler so never leaves a deleted object listed by its owner, its
// parent or its siblings, nor skips the freeing of what it holds.
//
//   void TX::Destruct() {
//     rtl::TEndSteps end;
//     end([&] { TellListeners(); });
//     end([&] { inherited::Destruct(); });
//     end.Finish();
//   }
class TEndSteps {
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

}  // namespace rtl
