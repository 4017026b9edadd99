/*
 * Implements two ways of counting references: an object that keeps its own count and frees itself
 * at zero, and one that passes the counting to its owner. A process-wide table maps interface
 * GUIDs to release functions, so that a mere support test can give back the count its query took.
 */
#include "platform/rtl/Interfaces.h"

#include <mutex>
#include <utility>
#include <vector>

RTL_IMPLEMENT_CLASS(rtl::TInterfacedObject)
RTL_IMPLEMENT_CLASS(rtl::TInterfacedPersistent)

namespace rtl {

namespace detail {
namespace {
struct TReleases {
  std::mutex Lock;
  std::vector<std::pair<TGUID, TReleaseAs>> Entries{{IInterface::IID, &ReleaseAs<IInterface>}};
};
TReleases& Releases() {
  static TReleases* releases = new TReleases;  // queried until the process ends
  return *releases;
}
}  // namespace

// The result only initializes the static in TryInterface. That static exists per interface and
// class, so the same GUID can arrive repeatedly; the first entry stays.
bool RememberRelease(const TGUID& iid, TReleaseAs release) {
  TReleases& r = Releases();
  std::lock_guard<std::mutex> hold(r.Lock);
  for (const auto& e : r.Entries)
    if (e.first == iid) return true;
  r.Entries.emplace_back(iid, release);
  return true;
}

bool SupportsIID(IInterface* src, const TGUID& iid) {
  void* raw = nullptr;
  if (!src || src->QueryInterface(iid, &raw) != S_OK || !raw) return false;
  // Only the lookup runs under the lock. The release may free an object and run code that
  // registers interfaces, which would block on this non-recursive mutex.
  TReleaseAs release = nullptr;
  {
    TReleases& r = Releases();
    std::lock_guard<std::mutex> hold(r.Lock);
    for (const auto& e : r.Entries)
      if (e.first == iid) release = e.second;
  }
  // An answer given without GetInterfaces is taken to be the object's own.
  if (release)
    release(raw);
  else
    src->Release();
  return true;
}
}  // namespace detail

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  if (GetInterfaces<IInterface>(this, iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

Integer TInterfacedObject::AddRef() { return ++FRefCount; }

Integer TInterfacedObject::Release() {
  // Kept in a local because the object may be gone after Free.
  const Integer count = --FRefCount;
  if (count == 0) Free();
  return count;
}

void TInterfacedObject::AfterConstruction() {
  inherited::AfterConstruction();
  // Drops the initial one without Release, which would free the new object at zero. A reference
  // kept during construction takes the count 1, 2, then 1.
  --FRefCount;
}

void TInterfacedObject::CheckFree() {
  if (FRefCount.load() != 0) throw EInvalidPointer("Invalid pointer operation");
  inherited::CheckFree();
}

// Asked again: a reference may have been taken since Free's check.
void TInterfacedObject::BeforeDestruction() {
  if (FRefCount.load() != 0) throw EInvalidPointer("Invalid pointer operation");
  inherited::BeforeDestruction();
}

HRESULT TInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj) {
  if (GetInterfaces<IInterface>(this, iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

Integer TInterfacedPersistent::AddRef() {
  // The owner is not counted here, so it is checked before each use; -1 means nothing was counted.
  return FOwnerInterface && FOwnerAlive.Alive() ? FOwnerInterface->AddRef() : -1;
}

Integer TInterfacedPersistent::Release() {
  return FOwnerInterface && FOwnerAlive.Alive() ? FOwnerInterface->Release() : -1;
}

void TInterfacedPersistent::AfterConstruction() {
  inherited::AfterConstruction();
  if (TPersistent* owner = GetOwner()) {
    // Null when the owner implements no IInterface. The owner is read only here, so it must be set
    // by now.
    FOwnerInterface = dynamic_cast<IInterface*>(owner);
    FOwnerAlive = TObjectWatch(owner);
  }
}

}  // namespace rtl
