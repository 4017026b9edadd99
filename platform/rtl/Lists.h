// TList, the list of pointers, and TObjectList, which may own its objects.
// Index errors raise EListError "List index out of bounds (%d)".
#pragma once

#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

enum TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = Integer (*)(void* Item1, void* Item2);

class TList : public TObject {
  RTL_DECLARE_CLASS(TList, TObject)
 public:
  Integer Add(void* Item);
  virtual void Clear();
  void Delete(Integer Index);
  void Exchange(Integer Index1, Integer Index2);
  TList* Expand();
  // Removes Item without deleting it (lnExtracted); nullptr when absent.
  void* Extract(void* Item);
  void* First() const;
  void* Last() const;
  Integer IndexOf(const void* Item) const noexcept;
  void Insert(Integer Index, void* Item);
  void Move(Integer CurIndex, Integer NewIndex);
  // The index the item had, -1 when absent.
  Integer Remove(void* Item);
  // Removes the nil items.
  void Pack();
  // A stable sort; Compare must give the same answer for the same pair.
  void Sort(TListSortCompare Compare);

  Integer Count() const noexcept { return Integer(FList.size()); }
  void SetCount(Integer NewCount);
  Integer Capacity() const noexcept { return FCapacity; }
  void SetCapacity(Integer NewCapacity);
  void* Items(Integer Index) const;
  void SetItems(Integer Index, void* Item);
  void* const* List() const noexcept { return FList.data(); }

 protected:
  // Called after an item was added, and after one was extracted or deleted;
  // nil items are never notified.
  virtual void Notify(void* Ptr, TListNotification Action);
  virtual void Grow();
  void Destruct() override;
  [[noreturn]] static void Error(const char* Msg, Integer Data);

 private:
  std::vector<void*> FList;
  Integer FCapacity = 0;
  void CheckIndex(Integer Index) const;
};

// A list of objects that frees the objects it deletes while OwnsObjects.
class TObjectList : public TList {
  RTL_DECLARE_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  Integer Add(TObject* AObject) { return inherited::Add(AObject); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(inherited::Extract(Item)); }
  TObject* First() const { return static_cast<TObject*>(inherited::First()); }
  TObject* Last() const { return static_cast<TObject*>(inherited::Last()); }
  Integer IndexOf(const TObject* AObject) const noexcept { return inherited::IndexOf(AObject); }
  void Insert(Integer Index, TObject* AObject) { inherited::Insert(Index, AObject); }
  Integer Remove(TObject* AObject) { return inherited::Remove(AObject); }
  TObject* Items(Integer Index) const { return static_cast<TObject*>(inherited::Items(Index)); }
  void SetItems(Integer Index, TObject* AObject) { inherited::SetItems(Index, AObject); }
  bool OwnsObjects() const noexcept { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) noexcept { FOwnsObjects = Value; }

 protected:
  void Notify(void* Ptr, TListNotification Action) override;

 private:
  bool FOwnsObjects;
};

}  // namespace rtl
