/*
 * Implements a list that owns items of one class, with membership kept on both sides: the list
 * holds the item and the item points back. Items enter and leave through SetCollection, which
 * calls InsertItem and RemoveItem; an item's Construct and Destruct use it too, so freeing an item
 * takes it off the list. Changes are reported to Update unless BeginUpdate holds them back, and
 * the outermost EndUpdate then reports once for all.
 */
#include "platform/rtl/Collection.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS(rtl::TCollectionItem)
RTL_IMPLEMENT_CLASS(rtl::TCollection)
RTL_IMPLEMENT_CLASS(rtl::TOwnedCollection)

namespace rtl {

namespace {
[[noreturn]] void IndexError(Integer index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

// ------------------------------------------------------------ items

void TCollectionItem::Construct() {
  inherited::Construct();
  SetCollection(FCreateCollection);
}

void TCollectionItem::Destruct() {
  SetCollection(nullptr);
  inherited::Destruct();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // Refused before the item leaves its old collection, so it stays there.
  if (Value) Value->CheckItemClass(this);
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : Integer(it - items.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
  const Integer current = Index();
  if (current < 0 || current == Value) return;
  auto& items = FCollection->FItems;
  if (Value < 0 || Value >= Integer(items.size())) IndexError(Value);
  // Value is the place after removal: moving A to 2 in A B C D gives B C D, then B C A D. The
  // highest valid Value inserts at the end.
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  // nullptr tells Update that the whole collection changed, an item that just this one did.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

std::string TCollectionItem::GetDisplayName() { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

// ------------------------------------------------------------ collection

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {
  if (!ItemClass || !ItemClass->InheritsFrom(&TCollectionItem::StaticClass()))
    throw EInvalidOperation(std::string(ItemClass ? ItemClass->ClassName() : "nil") +
                            " is not a collection item class");
}

void TCollection::Destruct() {
  FUpdateCount = 1;  // no updates while the items go
  // Clear takes the count to 2 and back to 1, so its EndUpdate does not reach Update. Notify still
  // hears of the items.
  Clear();
  inherited::Destruct();
}

TCollectionItem* TCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[size_t(Index)];
}

void TCollection::SetItems(Integer Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::Add() {
  TClassInfo::TItemFactory factory = FItemClass->ItemFactory();
  if (!factory)
    throw EInvalidOperation(std::string("Cannot create an item of the abstract class ") + FItemClass->ClassName());
  // The item is not pushed here: it receives this collection and joins through its own Construct.
  return static_cast<TCollectionItem*>(factory(this));
}

TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* item = Add();
  // Index counts the new item: with three items before, 0 to 3 are accepted and 3 leaves it last.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* item = Items(Index);
  Notify(item, cnDeleting);
  item->Free();
}

// An item's end may tell its owner, whose handlers may free this collection.
void TCollection::Clear() {
  if (FItems.empty()) return;
  // Declared before done so that it outlives it: locals go in reverse order, and done asks it
  // whether the collection still exists.
  const TObjectWatch alive(this);
  // Holds back the updates of the single removals. Each Free shortens FItems through the item's
  // Destruct, which is what ends the loop.
  BeginUpdate();
  TFinally done([&] {
    if (alive.Alive()) EndUpdate();
  });
  while (alive.Alive() && !FItems.empty()) FItems.back()->Free();
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::CheckItemClass(TCollectionItem* Item) const {
  if (!Item->InheritsFrom(FItemClass)) throw EListError("Invalid property value");
}

void TCollection::InsertItem(TCollectionItem* Item) {
  CheckItemClass(Item);
  FItems.push_back(Item);
  // Link and ID are set before SetItemName and Notify, which thus see a full member. IDs come from
  // a running counter, so an item that leaves and returns gets a new one.
  Item->FCollection = this;
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Told first, while the item's Index and FCollection still hold. The item is then unlinked, not
  // freed.
  Notify(Item, cnExtracting);
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::Assign(TPersistent* Source) {
  if (Source == this) return;  // clearing first would lose the items
  if (!Source || !Source->Is<TCollection>()) {
    inherited::Assign(Source);
    return;
  }
  auto* source = static_cast<TCollection*>(Source);
  BeginUpdate();
  TFinally done([this] { EndUpdate(); });
  Clear();
  // The new items are of this collection's FItemClass, whatever the source's, and each copies one
  // source item.
  for (TCollectionItem* item : source->FItems) Add()->Assign(item);
}

std::string TCollection::PropName() {
  if (!FPropName.empty()) return FPropName;
  TPersistent* owner = GetOwner();
  if (!owner) return {};
  // Looks for the owner's class-typed property whose value is this collection and keeps its name
  // for later calls; of several, the last one found stays.
  for (const TPropInfo* prop : GetPropList(owner, {tkClass}))
    if (GetObjectProp(owner, prop) == this) FPropName = prop->Name;
  return FPropName;
}

std::string TCollection::GetNamePath() {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  const std::string ownerPath = owner->GetNamePath();
  if (ownerPath.empty()) return ClassName();
  const std::string prop = PropName();
  if (prop.empty()) return ClassName();
  // With owner path Grid1 and property Columns this gives Grid1.Columns, and its item at index 2
  // answers Grid1.Columns[2].
  return ownerPath + "." + prop;
}

}  // namespace rtl
