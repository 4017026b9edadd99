/*
 * Keeps counted interface references in a vector behind a recursive mutex, so methods can call one
 * another and a caller can hold Lock around several calls. Reads return a counted copy. Delete and
 * Clear first move references into a local that outlives their own guard, so that releasing one
 * does not happen in the middle of a change to the vector.
 */
#include "platform/rtl/InterfaceList.h"

#include <algorithm>
#include <string>

RTL_IMPLEMENT_CLASS(rtl::TInterfaceList)

namespace rtl {

using Guard = std::lock_guard<std::recursive_mutex>;

// Limit is exclusive, and the caller holds the lock so that it stays true. Insert passes the count
// plus one to allow appending.
void TInterfaceList::CheckIndex(Integer Index, Integer Limit) const {
  if (Index < 0 || Index >= Limit) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TInterfaceList::Destruct() {
  Clear();
  inherited::Destruct();
}

Integer TInterfaceList::Count() const {
  Guard g(FLock);
  return Integer(FList.size());
}

IPtr<IInterface> TInterfaceList::Items(Integer Index) const {
  Guard g(FLock);
  CheckIndex(Index, Integer(FList.size()));
  // The copy is counted before the guard ends, so another thread's Delete cannot free the object
  // in between.
  return FList[size_t(Index)];
}

void TInterfaceList::SetItems(Integer Index, const IPtr<IInterface>& Item) {
  Guard g(FLock);
  CheckIndex(Index, Integer(FList.size()));
  FList[size_t(Index)] = Item;
}

Integer TInterfaceList::Capacity() const {
  Guard g(FLock);
  return Integer(FList.capacity());
}

void TInterfaceList::SetCapacity(Integer Value) {
  Guard g(FLock);
  if (Value < Integer(FList.size())) throw EListError("List capacity out of bounds (" + std::to_string(Value) + ")");
  FList.reserve(size_t(Value));
}

Integer TInterfaceList::Add(const IPtr<IInterface>& Item) {
  Guard g(FLock);
  FList.push_back(Item);
  return Integer(FList.size()) - 1;
}

void TInterfaceList::Insert(Integer Index, const IPtr<IInterface>& Item) {
  Guard g(FLock);
  CheckIndex(Index, Integer(FList.size()) + 1);
  FList.insert(FList.begin() + Index, Item);
}

void TInterfaceList::Delete(Integer Index) {
  IPtr<IInterface> released;  // released after the lock, in case its owner goes
  {
    Guard g(FLock);
    CheckIndex(Index, Integer(FList.size()));
    released = std::move(FList[size_t(Index)]);
    FList.erase(FList.begin() + Index);
  }
}

void TInterfaceList::Exchange(Integer Index1, Integer Index2) {
  Guard g(FLock);
  CheckIndex(Index1, Integer(FList.size()));
  CheckIndex(Index2, Integer(FList.size()));
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

Integer TInterfaceList::IndexOf(const IPtr<IInterface>& Item) const {
  Guard g(FLock);
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : Integer(it - FList.begin());
}

Integer TInterfaceList::Remove(const IPtr<IInterface>& Item) {
  Guard g(FLock);
  // The lock is held across both calls, so the position found is still right when Delete uses it.
  const Integer index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

IPtr<IInterface> TInterfaceList::First() const { return Items(0); }

IPtr<IInterface> TInterfaceList::Last() const {
  Guard g(FLock);
  // An empty list gives index -1, which CheckIndex rejects with EListError.
  return Items(Integer(FList.size()) - 1);
}

void TInterfaceList::Clear() {
  std::vector<IPtr<IInterface>> released;
  {
    Guard g(FLock);
    // The list is already empty when the releases run, so code they call back finds no
    // half-cleared content.
    released.swap(FList);
  }
}

}  // namespace rtl
