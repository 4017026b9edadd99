// Reference-counted interfaces.
//
// An interface is a class of pure virtual functions that derives virtually
// from IInterface and names its GUID:
//   class IFoo : public virtual rtl::IInterface {
//    public:
//     static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{...}");
//     virtual void Bar() = 0;
//   };
// Deriving virtually keeps one IInterface in an object that implements
// several interfaces, so the base class's AddRef, Release and QueryInterface
// serve them all. An implementing class answers its own interfaces:
//   rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override {
//     if (rtl::GetInterfaces<IFoo>(this, iid, obj)) return rtl::S_OK;
//     return inherited::QueryInterface(iid, obj);
//   }
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/rtl/Guid.h"
#include "platform/rtl/Persistent.h"

namespace rtl {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HRESULT E_UNEXPECTED = int32_t(0x8000FFFFu);

class IInterface {
 public:
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");

  // On success *obj holds the requested interface, already counted.
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual Integer AddRef() = 0;
  virtual Integer Release() = 0;

 protected:
  // Objects are freed through their own protocol, never through an
  // interface pointer.
  ~IInterface() = default;
};

using IUnknown = IInterface;

namespace detail {
// A query's result is a void* usable only as the interface asked for, and it
// may belong to another object than the one asked (a part answering for its
// owner): the release that goes with each interface is remembered by its
// GUID when an object first answers for it, so a query made only to test
// support can give its count back to the object that took it.
using TReleaseAs = void (*)(void*);
bool RememberRelease(const TGUID& iid, TReleaseAs release);
template <class I>
void ReleaseAs(void* p) {
  static_cast<I*>(p)->Release();
}

template <class I, class Self>
bool TryInterface(Self* self, const TGUID& iid, void** obj) {
  if (iid != I::IID) return false;
  [[maybe_unused]] static const bool remembered = RememberRelease(I::IID, &ReleaseAs<I>);
  I* intf = self;
  *obj = intf;
  intf->AddRef();
  return true;
}
}  // namespace detail

// For QueryInterface implementations: when iid names one of I..., stores
// self as that interface in *obj, counts it and answers true.
template <class... I, class Self>
bool GetInterfaces(Self* self, const TGUID& iid, void** obj) {
  return (detail::TryInterface<I>(self, iid, obj) || ...);
}

// A counted interface reference: copying counts, destruction releases.
template <class T>
class IPtr {
 public:
  constexpr IPtr() noexcept = default;
  constexpr IPtr(std::nullptr_t) noexcept {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  IPtr(U* p) : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  IPtr(const IPtr& o) : IPtr(o.FPtr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  IPtr(const IPtr<U>& o) : IPtr(o.Get()) {}
  IPtr(IPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  ~IPtr() { Reset(); }

  IPtr& operator=(IPtr o) noexcept {
    std::swap(FPtr, o.FPtr);
    return *this;
  }

  T* Get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }

  void Reset() {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  // Takes over a pointer that is already counted (QueryInterface results).
  void Attach(T* p) {
    Reset();
    FPtr = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(FPtr, nullptr); }

  friend bool operator==(const IPtr& a, const IPtr& b) noexcept { return a.FPtr == b.FPtr; }
  friend bool operator==(const IPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }

 private:
  T* FPtr = nullptr;
};

namespace detail {
template <class Obj>
IInterface* AsInterface(Obj* obj) {
  if constexpr (std::is_base_of_v<IInterface, Obj>) {
    return obj;
  } else {
    static_assert(std::is_base_of_v<TObject, Obj>, "Supports takes objects and interfaces");
    // An object that implements no interface answers none.
    return dynamic_cast<IInterface*>(static_cast<TObject*>(obj));
  }
}
bool SupportsIID(IInterface* src, const TGUID& iid);
}  // namespace detail

// Queries an object or interface for T (by T::IID); answers whether it is
// supported, with the counted reference in out.
template <class T, class Obj>
bool Supports(Obj* src, IPtr<T>& out) {
  out.Reset();
  IInterface* intf = detail::AsInterface(src);
  void* raw = nullptr;
  if (!intf || intf->QueryInterface(T::IID, &raw) != S_OK || !raw) return false;
  out.Attach(static_cast<T*>(raw));
  return true;
}

template <class T, class U>
bool Supports(const IPtr<U>& src, IPtr<T>& out) {
  return Supports<T>(src.Get(), out);
}

// Whether src supports the interface iid, without keeping a reference.
template <class Obj>
bool Supports(Obj* src, const TGUID& iid) {
  return detail::SupportsIID(detail::AsInterface(src), iid);
}

// A reference-counted object: made with a count of zero, freed (through
// Free) when the last counted reference is released. While its Construct()
// runs the count is held at one, so references taken there do not free it.
class TInterfacedObject : public TObject, public virtual IInterface {
  RTL_DECLARE_CLASS(TInterfacedObject, TObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  Integer AddRef() override;
  Integer Release() override;
  Integer RefCount() const noexcept { return FRefCount.load(std::memory_order_relaxed); }

  void AfterConstruction() override;
  // Freeing an object that is still referenced raises EInvalidPointer.
  void BeforeDestruction() override;

 protected:
  void CheckFree() override;

 private:
  std::atomic<Integer> FRefCount{1};
};

// A persistent object whose interface references are counted by its owner
// (when the owner implements IInterface) and not at all otherwise, nor
// once a program has freed the owner first.
class TInterfacedPersistent : public TPersistent, public virtual IInterface {
  RTL_DECLARE_CLASS(TInterfacedPersistent, TPersistent)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  Integer AddRef() override;
  Integer Release() override;
  void AfterConstruction() override;

 private:
  IInterface* FOwnerInterface = nullptr;  // not counted
  TObjectWatch FOwnerAlive;
};

}  // namespace rtl
