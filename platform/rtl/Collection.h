// Collections: an ordered list of items of one item class, owned by the
// collection and streamed with the object that publishes it.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Persistent.h"

namespace rtl {

class TCollection;
using TCollectionItemClass = const TClassInfo*;

enum TCollectionNotification : uint8_t { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  RTL_DECLARE_CLASS(TCollectionItem, TPersistent)
 public:
  // The item joins Collection in Construct(), so the collection's Notify and
  // Update see the most derived item.
  explicit TCollectionItem(TCollection* Collection) : FCreateCollection(Collection) {}

  TCollection* Collection() const noexcept { return FCollection; }
  // Moves the item to another collection (nullptr: out of any).
  virtual void SetCollection(TCollection* Value);
  // A number unique within the collection, kept when items move.
  Integer ID() const noexcept { return FID; }
  // The position in the collection; -1 outside one.
  Integer Index() const;
  virtual void SetIndex(Integer Value);
  std::string DisplayName() { return GetDisplayName(); }
  // Tells the collection of the change; descendants that name their items
  // store the name first.
  virtual void SetDisplayName(const std::string& Value);
  // "<collection's path>[<index>]", the class name outside a collection.
  std::string GetNamePath() override;

 protected:
  void Construct() override;
  void Destruct() override;
  TPersistent* GetOwner() override;
  // Tells the collection of a change: of this item, or with AllItems of
  // all of them (outside an update).
  void Changed(bool AllItems);
  // The class name unless a descendant names its items.
  virtual std::string GetDisplayName();

  // The collection this item is being made for (valid in Construct()
  // before the inherited one ran, for items that bracket their own
  // construction in the collection's BeginUpdate/EndUpdate).
  TCollection* CreateCollection() const noexcept { return FCreateCollection; }

 private:
  friend class TCollection;
  TCollection* FCreateCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  RTL_DECLARE_CLASS(TCollection, TPersistent)
 public:
  // ItemClass must be a TCollectionItem descendant with an item factory.
  explicit TCollection(TCollectionItemClass ItemClass);

  TCollectionItemClass ItemClass() const noexcept { return FItemClass; }
  Integer Count() const noexcept { return Integer(FItems.size()); }
  // Raises EListError "List index out of bounds (<index>)".
  TCollectionItem* Items(Integer Index) const;
  // Assigns Value to the item at Index.
  void SetItems(Integer Index, TCollectionItem* Value);
  TPersistent* Owner() { return GetOwner(); }

  TCollectionItem* Add();
  // A new item moved to Index.
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  TCollectionItem* FindItemID(Integer ID) const;

  virtual void BeginUpdate();
  virtual void EndUpdate();
  Integer UpdateCount() const noexcept { return FUpdateCount; }

  // Copies another collection's items (each by Assign) into new items.
  void Assign(TPersistent* Source) override;
  std::string GetNamePath() override;
  // The name of the owner's property that holds this collection.
  std::string PropName();
  void SetPropName(const std::string& Value) { FPropName = Value; }

 protected:
  void Destruct() override;
  // Update(nullptr) unless an update is running.
  void Changed();
  // Called after each change (Item nullptr: all items) outside updates.
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  virtual void SetItemName(TCollectionItem* Item);
  Integer NextID() const noexcept { return FNextID; }

 private:
  friend class TCollectionItem;
  void CheckItemClass(TCollectionItem* Item) const;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TCollectionItemClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  std::string FPropName;
};

// A collection with an owner of its own, given at construction.
class TOwnedCollection : public TCollection {
  RTL_DECLARE_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
      : TCollection(ItemClass), FOwner(AOwner) {}

 protected:
  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
};

}  // namespace rtl
