/*
 * Implements a growable list of untyped pointers and a variant that can own the objects in it.
 * Adding, deleting, extracting and replacing items report to the virtual Notify, through which the
 * owning variant frees what is deleted; reordering and packing report nothing. FCapacity records
 * the requested capacity apart from the vector's own and decides when Grow runs.
 */
#include "platform/rtl/Lists.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

RTL_IMPLEMENT_CLASS(rtl::TList)
RTL_IMPLEMENT_CLASS(rtl::TObjectList)

namespace rtl {

void TList::Error(const char* Msg, Integer Data) { throw EListError(Format(Msg, {Data})); }

void TList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
}

void TList::Destruct() {
  Clear();
  inherited::Destruct();
}

void TList::Grow() {
  const Integer cap = FCapacity;
  // From empty the capacity goes 4, 8, 12, 28, 44, 60, 76, then grows by a quarter, to 95.
  const Integer delta = cap > 64 ? cap / 4 : (cap > 8 ? 16 : 4);
  SetCapacity(cap + delta);
}

void TList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity < Count()) Error("List capacity out of bounds (%d)", NewCapacity);
  // reserve never shrinks a vector, so a smaller capacity needs a new one that takes over the
  // items.
  if (size_t(NewCapacity) < FList.capacity()) {
    std::vector<void*> smaller;
    smaller.reserve(size_t(NewCapacity));
    smaller.assign(FList.begin(), FList.end());
    FList.swap(smaller);
  } else {
    FList.reserve(size_t(NewCapacity));
  }
  FCapacity = NewCapacity;
}

void TList::SetCount(Integer NewCount) {
  if (NewCount < 0) Error("List count out of bounds (%d)", NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > Count()) {
    // New slots are null and are not reported.
    FList.resize(size_t(NewCount), nullptr);
  } else {
    // Goes from the end, so no Delete has to shift items, and each non-null one is reported.
    for (Integer i = Count() - 1; i >= NewCount; --i) Delete(i);
  }
}

Integer TList::Add(void* Item) {
  const Integer index = Count();
  if (index == FCapacity) Grow();
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return index;
}

void TList::Insert(Integer Index, void* Item) {
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  if (Count() == FCapacity) Grow();
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Clear() {
  // Must come before SetCapacity, which refuses a value below the count.
  SetCount(0);
  SetCapacity(0);
}

void TList::Delete(Integer Index) {
  CheckIndex(Index);
  void* item = FList[size_t(Index)];
  FList.erase(FList.begin() + Index);
  // Reported last, when the item is already out, so code run by Notify no longer finds it there.
  if (item) Notify(item, lnDeleted);
}

void TList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

TList* TList::Expand() {
  if (Count() == FCapacity) Grow();
  return this;
}

void* TList::Extract(void* Item) {
  const Integer i = IndexOf(Item);
  if (i < 0) return nullptr;
  FList.erase(FList.begin() + i);
  // Reported as extracted, not deleted, so an owning list does not free it and the caller gets it
  // alive.
  Notify(Item, lnExtracted);
  return Item;
}

void* TList::First() const { return Items(0); }
void* TList::Last() const { return Items(Count() - 1); }

Integer TList::IndexOf(const void* Item) const noexcept {
  const auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  const auto b = FList.begin();
  // With A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 gives C A B D.
  if (CurIndex < NewIndex)
    std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
  else
    std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
}

Integer TList::Remove(void* Item) {
  const Integer i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Sort(TListSortCompare Compare) {
  // Items that compare equal keep their order.
  std::stable_sort(FList.begin(), FList.end(),
                   [Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void* TList::Items(Integer Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)];
}

void TList::SetItems(Integer Index, void* Item) {
  CheckIndex(Index);
  void* old = FList[size_t(Index)];
  // Without this, storing the same pointer again would make an owning list free an object it still
  // holds.
  if (old == Item) return;
  FList[size_t(Index)] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // The cast from void* adjusts nothing, so items must have been stored as TObject pointers.
  if (FOwnsObjects && Action == lnDeleted) static_cast<TObject*>(Ptr)->Free();
  inherited::Notify(Ptr, Action);
}

}  // namespace rtl
