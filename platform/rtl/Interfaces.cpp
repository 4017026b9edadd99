#include "platform/rtl/Interfaces.h"

RTL_IMPLEMENT_CLASS(rtl::TInterfacedObject)
RTL_IMPLEMENT_CLASS(rtl::TInterfacedPersistent)

namespace rtl {

namespace detail {
bool SupportsIID(IInterface* src, const TGUID& iid) {
  void* raw = nullptr;
  if (!src || src->QueryInterface(iid, &raw) != S_OK || !raw) return false;
  src->Release();  // the count QueryInterface took is the object's, whatever the pointer's type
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
  const Integer count = --FRefCount;
  if (count == 0) Free();
  return count;
}

void TInterfacedObject::AfterConstruction() {
  inherited::AfterConstruction();
  --FRefCount;
}

void TInterfacedObject::BeforeDestruction() {
  if (FRefCount.load() != 0) throw EInvalidPointer("Invalid pointer operation");
  inherited::BeforeDestruction();
}

HRESULT TInterfacedPersistent::QueryInterface(const TGUID& iid, void** obj) {
  if (GetInterfaces<IInterface>(this, iid, obj)) return S_OK;
  *obj = nullptr;
  return E_NOINTERFACE;
}

Integer TInterfacedPersistent::AddRef() { return FOwnerInterface ? FOwnerInterface->AddRef() : -1; }

Integer TInterfacedPersistent::Release() { return FOwnerInterface ? FOwnerInterface->Release() : -1; }

void TInterfacedPersistent::AfterConstruction() {
  inherited::AfterConstruction();
  if (TPersistent* owner = GetOwner()) FOwnerInterface = dynamic_cast<IInterface*>(owner);
}

}  // namespace rtl
