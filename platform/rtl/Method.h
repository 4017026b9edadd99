// Method pointers: an object and one of its member functions, as event
// properties hold them.
//
//   rtl::TNotifyEvent FOnClick;
//   FOnClick = rtl::TNotifyEvent(this, &TForm1::btnTileClick);
//   if (FOnClick) FOnClick(this);
//
// Two method pointers are equal when they hold the same object and the same
// member function, so a caller that swapped a handler in can tell whether the
// one now installed is still its own before restoring the old one.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/rtl/Object.h"

namespace rtl {

// The member function of an untyped method pointer: the bytes of a
// pointer to a member function of TObject (all of them have one size),
// turned back into their own type before a call. All zero means none.
struct TMethodCode {
  alignas(void (TObject::*)()) unsigned char Bytes[sizeof(void (TObject::*)())] = {};

  template <class Code>
  static TMethodCode From(Code code) noexcept {
    static_assert(sizeof(Code) == sizeof(Bytes));
    TMethodCode c;
    std::memcpy(c.Bytes, &code, sizeof code);
    return c;
  }
  template <class Code>
  Code To() const noexcept {
    static_assert(sizeof(Code) == sizeof(Bytes));
    Code code;
    std::memcpy(&code, Bytes, sizeof code);
    return code;
  }
  bool IsNull() const noexcept { return *this == TMethodCode{}; }
  friend bool operator==(const TMethodCode&, const TMethodCode&) = default;
};

namespace detail {
// One distinct address per call signature, so an untyped method can be
// checked against the event type it is given to.
template <class Sig>
struct SignatureTag {
  static constexpr char Id = 0;
};
}  // namespace detail

template <class Sig>
constexpr const void* SignatureId() noexcept {
  return &detail::SignatureTag<Sig>::Id;
}

// A method pointer with its type erased, as method properties are read and
// written by name and as form streaming binds them.
struct TRawMethod {
  TObject* Data = nullptr;
  TMethodCode Code;
  const void* Signature = nullptr;  // SignatureId<R(Args...)>()

  explicit operator bool() const noexcept { return !Code.IsNull(); }
  friend bool operator==(const TRawMethod&, const TRawMethod&) = default;
};

template <class Sig>
class TMethodOf;

template <class R, class... Args>
class TMethodOf<R(Args...)> {
 public:
  using TCode = R (TObject::*)(Args...);

  constexpr TMethodOf() noexcept = default;
  constexpr TMethodOf(std::nullptr_t) noexcept {}
  // Any member function of a TObject descendant with this signature, bound
  // to an object of that class (or of one derived from it).
  template <class Obj, class C>
    requires std::is_base_of_v<C, Obj> && std::is_base_of_v<TObject, C>
  TMethodOf(Obj* object, R (C::*code)(Args...)) noexcept
      : FData(static_cast<TObject*>(static_cast<C*>(object))), FCode(static_cast<TCode>(code)) {}

  explicit operator bool() const noexcept { return FCode != nullptr; }
  TObject* Data() const noexcept { return FData; }
  TCode Code() const noexcept { return FCode; }

  // Calling an empty method pointer is a programming error, as calling a
  // nil event is; callers test it first.
  R operator()(Args... args) const { return (FData->*FCode)(std::forward<Args>(args)...); }

  friend bool operator==(const TMethodOf&, const TMethodOf&) = default;

  TRawMethod Raw() const noexcept {
    if (!FCode) return {};
    return {FData, TMethodCode::From(FCode), SignatureId<R(Args...)>()};
  }
  // The typed method of an untyped one; an empty method when the untyped
  // one has another signature.
  static TMethodOf FromRaw(const TRawMethod& raw) noexcept {
    TMethodOf m;
    if (raw && raw.Signature == SignatureId<R(Args...)>()) {
      m.FData = raw.Data;
      m.FCode = raw.Code.template To<TCode>();
    }
    return m;
  }

 private:
  TObject* FData = nullptr;
  TCode FCode = nullptr;
};

// The event types are method pointers to procedures: TMethod<TObject*>.
template <class... Args>
using TMethod = TMethodOf<void(Args...)>;

using TNotifyEvent = TMethod<TObject*>;

}  // namespace rtl
