// Items, item lists, the sub-list link and list editing; contexts.
#include "controls/JvDataProvider.h"

#include <utility>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"

// Keeps the tree of items and lists and the named contexts, edits both and streams the items. An
// item points to its owner list and a list to its parent item; a sub-list hooks itself onto the
// parent as an extension, through which the item answers for IJvDataItems. Edits go through the
// management extension, which tells the provider before and after, while the list beneath it only
// stores and frees. Depending on the list, items are reference-counted or owned by it, so back
// pointers are paired with watches that tell whether the target still lives. Deleting a context is
// passed down from the top items through the tree.
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItem)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItems)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemsList)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemAggregatedObject)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemsAggregatedObject)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemSubItems)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemsManagement)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemsListManagement)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataContexts)
RTL_IMPLEMENT_CLASS(controls::TJvDataContexts)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataContext)
RTL_IMPLEMENT_CLASS(controls::TJvDataContext)
RTL_IMPLEMENT_CLASS(controls::TJvManagedDataContext)
RTL_IMPLEMENT_CLASS(controls::TJvFixedDataContext)

namespace controls {

using rtl::TGUID;

namespace {

[[noreturn]] void ListIndexError(Integer Index) {
  throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The first separator ("\" or "/") splits a path into its segment and the
// rest; hasRest tells whether there was a separator at all.
struct TPathSplit {
  std::string Segment, Rest;
  bool HasRest = false;
};
// "a/b/c" gives "a" and "b/c"; "/a" gives an empty segment and "a". "a" and "a/" both leave an
// empty rest, and only HasRest tells them apart, which matters to ResolveContext.
TPathSplit SplitPath(const std::string& Path) {
  const size_t sep = Path.find_first_of("\\/");
  if (sep == std::string::npos) return {Path, {}, false};
  return {Path.substr(0, sep), Path.substr(sep + 1), true};
}

bool SameText(const std::string& a, const std::string& b) { return rtl::detail::SameName(a, b); }

// An item or item list streams as one entry: its class name, then its
// properties; reading checks the class is one of Base's descendants.
void WriteClassedEntry(rtl::TWriter* Writer, rtl::TPersistent* Impl) {
  // The class name has to come first: the reader must know what to create before it can read any
  // property into it.
  Writer->WriteListBegin();
  Writer->WritePropName("ClassName");
  Writer->WriteString(Impl->ClassName());
  Writer->WriteProperties(Impl);
  Writer->WriteListEnd();
}

// Leaves the entry open: the caller reads the properties that follow and then the closing list
// end.
rtl::TClass ReadEntryClass(rtl::TReader* Reader, rtl::TClass Base) {
  Reader->ReadListBegin();
  if (!SameText(Reader->ReadStr(), "ClassName")) throw rtl::EReadError("Missing ClassName property");
  const rtl::TClass cls = rtl::FindClass(Reader->ReadString());
  // The callers cast the created object to Base without a further test, so a class from elsewhere
  // must be stopped here.
  if (!cls->InheritsFrom(Base)) throw rtl::EReadError("Invalid class type");
  return cls;
}

void Announce(IJvDataProvider* Provider, bool Before, TJvProviderChangeReason Reason, rtl::IInterface* Source) {
  if (!Provider) return;
  if (Before) Provider->BeforeChange(Reason, Source);
  else Provider->AfterChange(Reason, Source);
}

}  // namespace

// ------------------------------------------------------------------ items

void TJvDataItemRef::Set(IJvDataItem* Item) {
  // Setting the same item again returns early, since Reset() would let go of the old reference
  // before the new one is taken. A null Item goes on and clears the reference.
  if (Item && Item == Get()) return;
  Reset();
  FItem = Item;
  FAlive = rtl::TObjectWatch(Item ? Item->Implementor() : nullptr);
}

void TJvDataItemRef::Reset() {
  // An item of a list that does not count its items can be freed while referenced. Its pointer is
  // then dropped without a Release, which would be a call on a freed object.
  if (FItem && !FAlive.Alive()) FItem.Detach();
  FItem.Reset();
  FAlive = rtl::TObjectWatch();
}

TJvAnnouncedSource::TJvAnnouncedSource(rtl::IInterface* Source) : FSource(Source) {
  if (!Source) return;
  rtl::TObject* object = nullptr;
  // The item is asked for first because an item with a sub-list answers for IJvDataItems too;
  // tested the other way round, the sub-list would be watched in place of the item.
  if (IPtr<IJvDataItem> item; rtl::Supports(Source, item)) object = item->Implementor();
  else if (IPtr<IJvDataItems> list; rtl::Supports(Source, list)) object = list->Implementor();
  else if (IPtr<IJvDataContext> context; rtl::Supports(Source, context)) object = context->Implementor();
  // Anything else (the provider itself) is the announcer's to keep.
  if (!object) return;
  FWatched = true;
  FAlive = rtl::TObjectWatch(object);
}

// FCountedOwnerList is filled only if the list counts its items. In the other case the list frees
// the items, and FOwnerList is usable only while FOwnerListAlive says so.
TJvBaseDataItem::TJvBaseDataItem(IJvDataItems* AOwner) : FOwnerList(AOwner) {
  if (!FOwnerList) return;
  FOwnerListAlive = rtl::TObjectWatch(FOwnerList->Implementor());
  if (FOwnerList->ItemsAreCounted()) FCountedOwnerList = FOwnerList;
}

// Decides for AddRef and Release whether a reference counts. An item without any list is counted
// in the ordinary way.
bool TJvBaseDataItem::ListCountsItems() {
  if (!FOwnerList) return true;
  // A list that counts its items is held by them; one that does not frees
  // them when it goes, and an item made for it and never stored in it is
  // nobody's to count once it has gone.
  if (!FOwnerListAlive.Alive()) return false;
  IPtr<IJvDataProvider> provider = FOwnerList->OwningProvider();
  if (!provider) return FOwnerList->ItemsAreCounted();
  // The question is put with no context current, so that AddRef and Release get their answer on
  // the same footing whatever context is active at the time. The pop runs on an exception as well.
  provider->PushContext(nullptr);
  rtl::TFinally popped([&] { provider->PopContext(); });
  return FOwnerList->ItemsAreCounted();
}

// -1 means the reference was not counted: the count stays as it was, and the matching Release
// frees nothing.
Integer TJvBaseDataItem::AddRef() { return ListCountsItems() ? inherited::AddRef() : -1; }

Integer TJvBaseDataItem::Release() { return ListCountsItems() ? inherited::Release() : -1; }

// Gives a fresh item an ID at once; one read from a stream replaces it later through the published
// ID property.
void TJvBaseDataItem::AfterConstruction() {
  MakeNewID();
  inherited::AfterConstruction();
}

void TJvBaseDataItem::MakeNewID() { FID = NewItemID(); }

bool TJvBaseDataItem::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItem>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

IPtr<IJvDataItems> TJvBaseDataItem::OwnerList() { return FOwnerListAlive.Alive() ? FOwnerList : nullptr; }

// -1 covers an item without a list, one whose list has gone, and one made for a list but not yet
// stored in it.
Integer TJvBaseDataItem::PositionInList() {
  if (!FOwnerList || !FOwnerListAlive.Alive()) return -1;
  const IJvDataItem* self = this;
  for (Integer i = FOwnerList->ItemCount() - 1; i >= 0; --i)
    if (FOwnerList->ItemAt(i).Get() == self) return i;
  return -1;
}

// Extensions first, then the sub-list, whose own ContextGone calls its items in turn; one call
// thus covers the whole branch below this item.
void TJvBaseDataItem::ContextGone(IJvDataContext* Context) {
  for (Integer i = 0; i < ExtensionCount(); ++i)
    if (auto* ext = dynamic_cast<TJvDataItemAggregatedObject*>(Extension(i))) ext->ContextGone(Context);
  IPtr<IJvDataItems> sub;
  if (rtl::Supports(static_cast<IJvDataItem*>(this), sub)) sub->ContextGone(Context);
}

// Climbs from Item through owner lists and parent items. With A in R and B in A, R is an ancestor
// of B, but not with DirectOnly, where the climb ends after B's parent A. An item is not its own
// ancestor, and a null Item gives false.
bool TJvBaseDataItem::IsAncestorOf(IJvDataItem* Item, bool DirectOnly) {
  const IJvDataItem* self = this;
  IPtr<IJvDataItem> current = Item;
  while (current) {
    IPtr<IJvDataItems> list = current->OwnerList();
    IPtr<IJvDataItem> parent = list ? list->ParentItem() : nullptr;
    if (!parent) return false;
    if (parent.Get() == self) return true;
    if (DirectOnly) return false;
    current = parent;
  }
  return false;
}

void TJvBaseDataItem::RevertContextTexts() {
  for (Integer i = 0; i < ExtensionCount(); ++i) {
    void* raw = nullptr;
    // The extensions are asked one by one, not through the item, which would yield a single
    // answer: an item may carry several context texts. Attach takes over the reference
    // OwnInterface has already added, so it is not counted twice.
    if (Extension(i)->OwnInterface(IJvDataItemContextText::IID, &raw)) {
      IPtr<IJvDataItemContextText> text;
      text.Attach(static_cast<IJvDataItemContextText*>(raw));
      text->RevertToDefault();
    }
  }
}

// True as well for an item that has no context text at all.
bool TJvBaseDataItem::ContextTextsAreDefault() {
  for (Integer i = 0; i < ExtensionCount(); ++i) {
    void* raw = nullptr;
    if (Extension(i)->OwnInterface(IJvDataItemContextText::IID, &raw)) {
      IPtr<IJvDataItemContextText> text;
      text.Attach(static_cast<IJvDataItemContextText*>(raw));
      if (!text->IsDefault()) return false;
    }
  }
  return true;
}

// A vanished list or a list without provider gives no owner, but a provider that is not a
// component raises an error.
rtl::TPersistent* TJvBaseDataItem::GetOwner() {
  if (!FOwnerList) return inherited::GetOwner();
  if (!FOwnerListAlive.Alive()) return nullptr;
  IPtr<IJvDataProvider> provider = FOwnerList->OwningProvider();
  if (!provider) return nullptr;
  IPtr<IJvDataProviderComponent> component;
  if (!rtl::Supports(provider, component)) throw rtl::EIntfCastError("Interface not supported");
  return component->ProviderComponent();
}

// For an owner named Provider1 and the ID 5 this gives "Provider1: Item[5]"; without an owner
// component the name is "Unknown".
std::string TJvBaseDataItem::GetNamePath() {
  auto* owner = dynamic_cast<rtl::TComponent*>(GetOwner());
  return (owner ? owner->Name() : std::string("Unknown")) + ": Item[" + FID + "]";
}

void TJvBaseDataItem::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The sub-list answers for the item and takes the reference itself: only
  // a typed pointer gives it back to the list rather than to the item.
  IPtr<IJvDataItems> sub;
  const bool hasSubItems = rtl::Supports(static_cast<IJvDataItem*>(this), sub);
  // Let go before the filer runs: reading may replace the present sub-list, and a reference kept
  // here would hold on to the old one.
  sub.Reset();
  Filer->DefineProperty(
      "SubItems", [this](rtl::TReader* r) { ReadSubItems(r); }, [this](rtl::TWriter* w) { WriteSubItems(w); },
      hasSubItems);
}

void TJvBaseDataItem::WriteSubItems(rtl::TWriter* Writer) {
  IPtr<IJvDataItems> sub;
  if (!rtl::Supports(static_cast<IJvDataItem*>(this), sub)) return;
  // Relies on the list's implementor being a TPersistent, which the property writer needs.
  auto* impl = static_cast<rtl::TPersistent*>(sub->Implementor());
  TPropPathScope scope(Writer);
  Writer->WriteValue(rtl::vaCollection);
  WriteClassedEntry(Writer, impl);
  // Closes the collection; the entry inside it was closed by WriteClassedEntry. ReadSubItems
  // matches this with its two list ends.
  Writer->WriteListEnd();
}

void TJvBaseDataItem::ReadSubItems(rtl::TReader* Reader) {
  // References to the item are taken and dropped while the sub-list is built and read; the pin
  // keeps the last of them from freeing the item halfway. The destructor unpins also when reading
  // raises.
  PinSelf();
  struct Unpin {
    TJvBaseDataItem* Self;
    ~Unpin() { Self->UnpinSelf(); }
  } unpin{this};
  if (Reader->NextValue() != rtl::vaCollection) throw rtl::EReadError("Expected collection");
  Reader->ReadValue();
  const rtl::TClass cls = ReadEntryClass(Reader, &TJvBaseDataItems::StaticClass());
  TJvBaseDataItemSubItems* link = FindExtension<TJvBaseDataItemSubItems>();
  // An existing sub-list is filled further only if its class is exactly the streamed one;
  // otherwise it is detached and a new one made.
  if (link && link->SubItems()->Implementor()->ClassType() != cls) {
    DetachExtension(link);
    link = nullptr;
  }
  if (!link) {
    // The result need not be kept: the new list attaches itself to this item in its Construct, and
    // the link is then found among the extensions.
    CreateItems(cls, this);
    link = FindExtension<TJvBaseDataItemSubItems>();
  }
  auto* list = static_cast<TJvBaseDataItems*>(link->SubItems()->Implementor());
  while (!Reader->EndOfList()) Reader->ReadProperty(list);
  Reader->ReadListEnd();
  Reader->ReadListEnd();
}

// ------------------------------------------------------------------ lists

TJvBaseDataItems::TJvBaseDataItems(IJvDataItem* ParentItem)
    : FParentItem(ParentItem), FParentAlive(ParentItem->Implementor()) {
  // The provider is taken over from the list the parent sits in. The parent is held by reference
  // only if that list counts its items. ParentItem must not be null, as the initialisers already
  // use it.
  if (IPtr<IJvDataItems> parentList = ParentItem->OwnerList()) {
    FProvider = parentList->OwningProvider();
    if (parentList->ItemsAreCounted()) FCountedParent = ParentItem;
  }
}

void TJvBaseDataItems::Construct() {
  inherited::Construct();
  if (!FParentItem) return;
  // The link has the parent item as owner and this list as content, which is what makes the item
  // answer for IJvDataItems. A root list has no parent and so no link.
  if (auto* parent = dynamic_cast<TExtensibleInterfacedPersistent*>(FParentItem->Implementor()))
    FSubItemsLink = rtl::Create<TJvBaseDataItemSubItems>(parent, static_cast<IJvDataItems*>(this));
}

void TJvBaseDataItems::BeforeDestruction() {
  inherited::BeforeDestruction();
  // The pointer is cleared before anything else, so a repeated call finds no link. The link must
  // forget the list before it is detached, since its own BeforeDestruction calls back into a list
  // it still knows.
  if (TJvBaseDataItemSubItems* link = std::exchange(FSubItemsLink, nullptr)) {
    link->ForgetList();
    link->Owner()->DetachExtension(link);
  }
}

bool TJvBaseDataItems::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItems, IJvDataIDLookup>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// Walks a path of IDs from this list. For "a/b", "a" is found here, its sub-list becomes the
// current list, and "b" found there ends the search. An empty path, or one ending in "..", gives
// null, since it names no item.
IPtr<IJvDataItem> TJvBaseDataItems::ItemByPath(const std::string& Path) {
  IPtr<IJvDataItems> current = static_cast<IJvDataItems*>(this);
  IPtr<IJvDataItem> result;
  std::string path = Path;
  while (current && !result && !path.empty()) {
    const TPathSplit split = SplitPath(path);
    path = split.Rest;
    if (split.Segment == "..") {
      // Goes to the list that holds the parent item. Above the root there is none, so current
      // becomes null and the search ends without a result.
      IPtr<IJvDataItem> parent = current->ParentItem();
      current = parent ? parent->OwnerList() : nullptr;
      continue;
    }
    if (split.Segment.empty()) {
      // An empty segment, as from a leading separator, jumps to the provider's top list. A list
      // without a parent item is at the top already and stays current.
      if (current->ParentItem()) {
        IPtr<IJvDataProvider> provider = current->OwningProvider();
        current = provider ? provider->TopItems() : nullptr;
      }
      continue;
    }
    IPtr<IJvDataItem> found;
    // Searched from the end, so of several items with the same ID the last one is taken.
    for (Integer i = current->ItemCount() - 1; i >= 0 && !found; --i) {
      IPtr<IJvDataItem> item = current->ItemAt(i);
      if (SameText(item->ReadID(), split.Segment)) found = item;
    }
    if (!found) continue;  // the next segment is looked for in the same list
    if (path.empty()) {
      result = found;
    } else {
      IPtr<IJvDataItems> sub;
      // More path is left but the item has no sub-list: the result is still null at this point.
      if (!rtl::Supports(found, sub)) break;
      current = sub;
    }
  }
  return result;
}

// {2, 0} means the first item in the sub-list of the third item here. An empty path gives null; an
// index out of range is left to ItemAt, which raises in a TJvDataItemsList.
IPtr<IJvDataItem> TJvBaseDataItems::ItemByIndexPath(const std::vector<Integer>& Indexes) {
  IPtr<IJvDataItems> list = static_cast<IJvDataItems*>(this);
  IPtr<IJvDataItem> item;
  for (size_t i = 0; i < Indexes.size(); ++i) {
    if (!list) return nullptr;  // a step through an item without sub-list
    item = list->ItemAt(Indexes[i]);
    IPtr<IJvDataItems> sub;
    list = rtl::Supports(item, sub) ? sub : nullptr;
  }
  return item;
}

void TJvBaseDataItems::ContextGone(IJvDataContext* Context) {
  for (Integer i = 0; i < ExtensionCount(); ++i)
    if (auto* ext = dynamic_cast<TJvDataItemsAggregatedObject*>(Extension(i))) ext->ContextGone(Context);
  for (Integer i = 0; i < ItemCount(); ++i) ItemAt(i)->ContextGone(Context);
}

bool TJvBaseDataItems::ItemIsStreamable(IJvDataItem* Item) {
  rtl::TObject* impl = Item ? Item->Implementor() : nullptr;
  if (!impl) return false;
  // Reading finds the class by its name, so that name must lead back to this very class. An item
  // failing the test is left out by WriteItems without an error.
  return impl->Is<TJvBaseDataItem>() && rtl::GetClass(impl->ClassName()) == impl->ClassType();
}

// The ID is first tried as a path from this list. Only if that fails, and Recursive is set, are
// the sub-lists asked, last item first; an item with a sub-list passes the lookup interface
// through from it.
IPtr<IJvDataItem> TJvBaseDataItems::FindID(const std::string& ID, bool Recursive) {
  IPtr<IJvDataItem> found = ItemByPath(ID);
  for (Integer i = ItemCount() - 1; !found && Recursive && i >= 0; --i) {
    IPtr<IJvDataIDLookup> sub;
    if (rtl::Supports(ItemAt(i), sub)) found = sub->FindID(ID, true);
  }
  return found;
}

void TJvBaseDataItems::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      "Items", [this](rtl::TReader* r) { ReadItems(r); }, [this](rtl::TWriter* w) { WriteItems(w); }, true);
}

void TJvBaseDataItems::WriteItems(rtl::TWriter* Writer) {
  TPropPathScope scope(Writer);
  Writer->WriteValue(rtl::vaCollection);
  for (Integer i = 0; i < ItemCount(); ++i) {
    IPtr<IJvDataItem> item = ItemAt(i);
    if (!ItemIsStreamable(item.Get())) continue;
    WriteClassedEntry(Writer, static_cast<TJvBaseDataItem*>(item->Implementor()));
  }
  Writer->WriteListEnd();
}

// Adds the streamed items to those already in the list, without telling the provider.
void TJvBaseDataItems::ReadItems(rtl::TReader* Reader) {
  if (Reader->NextValue() != rtl::vaCollection) throw rtl::EReadError("Expected collection");
  Reader->ReadValue();
  while (!Reader->EndOfList()) {
    const rtl::TClass cls = ReadEntryClass(Reader, &TJvBaseDataItem::StaticClass());
    // The item is owned here until the list has taken it, so a failure in StoreItem does not leak
    // it. It is stored before its properties are read: if one of them raises, the list already
    // owns the item.
    rtl::TOwnedPtr<TJvBaseDataItem> made(CreateItem(cls, this));
    StoreItem(made.get());
    TJvBaseDataItem* item = made.release();  // the list holds it now
    while (!Reader->EndOfList()) Reader->ReadProperty(item);
    Reader->ReadListEnd();
  }
  Reader->ReadListEnd();
}

IPtr<IJvDataItem> TJvDataItemsList::ItemAt(Integer Index) { return static_cast<IJvDataItem*>(Items(Index)); }

Integer TJvDataItemsList::IndexOf(const TJvBaseDataItem* Item) const noexcept {
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i] == Item) return Integer(i);
  return -1;
}

TJvBaseDataItem* TJvDataItemsList::Items(Integer Index) const {
  if (Index < 0 || Index >= Integer(FItems.size())) ListIndexError(Index);
  return FItems[size_t(Index)];
}

// The list takes ownership and checks nothing: the caller sees to it that the item was made for
// this list and is not in it yet.
void TJvDataItemsList::StoreItem(TJvBaseDataItem* Item) { FItems.push_back(Item); }

void TJvDataItemsList::DropItemAt(Integer Index) {
  TJvBaseDataItem* item = Items(Index);
  // Taken out before it is freed, so that code run by its destruction does not find a dying item
  // in the list.
  FItems.erase(FItems.begin() + Index);
  item->Free();
}

void TJvDataItemsList::ShiftItem(Integer OldIndex, Integer NewIndex) {
  TJvBaseDataItem* item = Items(OldIndex);
  // Called only for its range check, which must come before the erase: a bad NewIndex would
  // otherwise lose the item. NewIndex counts after the removal: moving 1 to 2 in a, b, c, d gives
  // a, c, b, d.
  Items(NewIndex);
  FItems.erase(FItems.begin() + OldIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

void TJvDataItemsList::ClearItems() {
  // Each item leaves the list before it is freed, and the size is tested anew each round, so a
  // list altered by a destructor does no harm to the loop.
  while (!FItems.empty()) {
    TJvBaseDataItem* item = FItems.back();
    FItems.pop_back();
    item->Free();
  }
}

void TJvDataItemsList::Destruct() {
  ClearItems();
  inherited::Destruct();
}

// ------------------------------------------------------ item extensions

rtl::HRESULT TJvDataItemAggregatedObject::QueryInterface(const TGUID& IID, void** Obj) {
  if (OwnInterface(IID, Obj)) return rtl::S_OK;
  // A context text is not looked for in the item: a plain text extension would otherwise answer
  // with the context text of a neighbouring extension. Other interfaces are passed on to the item.
  if (IID == IJvDataItemContextText::IID || !FController) {
    *Obj = nullptr;
    return rtl::E_NOINTERFACE;
  }
  return FController->QueryInterface(IID, Obj);
}

IPtr<IJvDataItem> TJvDataItemAggregatedObject::Item() { return dynamic_cast<IJvDataItem*>(Owner()); }

// Null as soon as a step is missing: no item, no owner list or no provider. ItemChange then stores
// without notices.
IPtr<IJvDataProvider> TJvDataItemAggregatedObject::ItemProvider() {
  IPtr<IJvDataItem> item = Item();
  IPtr<IJvDataItems> list = item ? item->OwnerList() : nullptr;
  return list ? list->OwningProvider() : nullptr;
}

IPtr<IJvDataItems> TJvDataItemsAggregatedObject::Items() { return dynamic_cast<IJvDataItems*>(Owner()); }

TJvBaseDataItems* TJvDataItemsAggregatedObject::ItemsImpl() { return dynamic_cast<TJvBaseDataItems*>(Owner()); }

bool TJvBaseDataItemSubItems::OwnInterface(const TGUID& IID, void** Obj) {
  if (!FItems) return false;
  // The reference is added on the list, not on the item, so it has to be released through the
  // list's pointer.
  if (IID == IJvDataItems::IID) {
    *Obj = static_cast<IJvDataItems*>(FItems.Get());
    FItems->AddRef();
    return true;
  }
  // The basic interface is refused so that the item keeps its own identity and is not taken for
  // its sub-list.
  if (IID == rtl::IInterface::IID) return false;
  return FItems->QueryInterface(IID, Obj) == rtl::S_OK;
}

void TJvBaseDataItemSubItems::BeforeDestruction() {
  // The list holds a plain pointer back to this link, which must be cleared before the link goes.
  if (FItems)
    if (auto* list = dynamic_cast<TJvBaseDataItems*>(FItems->Implementor())) list->ClearSubItemsLink();
  inherited::BeforeDestruction();
}

bool TJvBaseDataItemsManagement::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemsEditing>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// The editing methods use the result untested, so this extension belongs on a TJvDataItemsList
// only.
TJvDataItemsList* TJvBaseDataItemsListManagement::List() { return dynamic_cast<TJvDataItemsList*>(Owner()); }

// The list frees what it holds: an item made for another list, or one it
// holds already, would be freed twice.
IPtr<IJvDataItem> TJvBaseDataItemsListManagement::AddItem(IJvDataItem* Item) {
  TJvDataItemsList* list = List();
  if (!Item) return nullptr;
  auto* impl = dynamic_cast<TJvBaseDataItem*>(Item->Implementor());
  if (!impl || Item->OwnerList().Get() != static_cast<IJvDataItems*>(list))
    throw EJvLibDataItems("Item belongs to another list");
  // Adding an item twice is no error: it is returned as it is, without notices.
  if (list->IndexOf(impl) >= 0) return Item;
  IPtr<IJvDataProvider> provider = list->OwningProvider();
  const rtl::TObjectWatch alive(impl), listAlive(list);
  // The notice before names the list, since the item is not in it yet; the one after names the
  // item.
  Announce(provider.Get(), true, prcItemAdded, static_cast<IJvDataItems*>(list));
  // A listener may have freed the list (and the item with it) meanwhile.
  if (!alive.Alive() || !listAlive.Alive()) return nullptr;
  // Tested again because a listener may have added the item itself during the notice; storing it
  // twice would free it twice.
  if (list->IndexOf(impl) < 0) list->StoreItem(impl);
  Announce(provider.Get(), false, prcItemAdded, Item);
  // One told of the addition may have deleted the item already.
  return alive.Alive() ? Item : nullptr;
}

void TJvBaseDataItemsListManagement::ClearItems() {
  TJvDataItemsList* list = List();
  IPtr<IJvDataProvider> provider = list->OwningProvider();
  Announce(provider.Get(), true, prcItemsUpdated, static_cast<IJvDataItems*>(list));
  list->ClearItems();
  Announce(provider.Get(), false, prcItemsUpdated, static_cast<IJvDataItems*>(list));
}

// An index out of range is ignored, but an item that refuses deletion raises an error, before
// anyone has been told.
void TJvBaseDataItemsListManagement::DeleteItem(Integer Index) {
  TJvDataItemsList* list = List();
  if (Index < 0 || Index >= list->ItemCount()) return;
  TJvBaseDataItem* item = list->Items(Index);
  if (!item->CanDelete()) throw EJvLibDataItems("Item cannot be deleted");
  IPtr<IJvDataProvider> provider = list->OwningProvider();
  // A listener told of the deletion may change the list first (delete this
  // item, or others before it): the item is looked for again, and one that
  // is already gone is not deleted twice, nor another in its place.
  const rtl::TObjectWatch alive(item), listAlive(list);
  Announce(provider.Get(), true, prcItemDeleted, static_cast<IJvDataItem*>(item));
  if (alive.Alive() && listAlive.Alive())
    for (Integer i = list->ItemCount() - 1; i >= 0; --i)
      if (list->Items(i) == item) {
        list->DropItemAt(i);
        break;
      }
  // Sent even if a listener removed the item first, so that each notice before has its notice
  // after. The source is null as the item no longer exists.
  Announce(provider.Get(), false, prcItemDeleted, nullptr);
}

void TJvBaseDataItemsListManagement::RemoveItem(IPtr<IJvDataItem>& Item) {
  if (!Item) return;
  if (!Item->CanDelete()) throw EJvLibDataItems("Item cannot be deleted");
  auto* impl = dynamic_cast<TJvBaseDataItem*>(Item->Implementor());
  TJvDataItemsList* list = List();
  // An item of another list is not this list's to remove, nor to announce.
  if (!impl || list->IndexOf(impl) < 0) return;
  // The caller's reference is given up first, so that the count tells of others only. If there are
  // any, the item stays in the list, and the caller's pointer is null all the same.
  Item.Reset();
  if (impl->RefCount() != 0) return;  // still referenced elsewhere
  IPtr<IJvDataProvider> provider = list->OwningProvider();
  // As for a deletion: a listener told of it may delete the item itself
  // (or free the list) first, and what is gone is not dropped again. (The
  // item is watched, not pinned: a pinned item's deletion by a listener
  // raised, and its list had let go of it unfreed.)
  const rtl::TObjectWatch alive(impl), listAlive(list);
  Announce(provider.Get(), true, prcItemDeleted, static_cast<IJvDataItem*>(impl));
  if (alive.Alive() && listAlive.Alive())
    for (Integer i = list->ItemCount() - 1; i >= 0; --i)
      if (list->Items(i) == impl) {
        list->DropItemAt(i);
        break;
      }
  Announce(provider.Get(), false, prcItemDeleted, nullptr);
}

// ------------------------------------------------------------------ contexts

void TJvBaseDataContexts::Construct() {
  inherited::Construct();
  if (FExtensionClass) CreateExtension(FExtensionClass, this);
}

bool TJvBaseDataContexts::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataContextList>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// "A/B" finds A here and lets A's own list resolve "B". ".." continues in the list that holds the
// ancestor context, and gives null where there is no ancestor.
IPtr<IJvDataContext> TJvBaseDataContexts::ResolveContext(const std::string& Path) {
  const TPathSplit split = SplitPath(Path);
  if (split.Segment == "..") {
    if (!FAncestor) return nullptr;
    IPtr<IJvDataContextList> parent = FAncestor->OwnerContexts();
    return parent ? parent->ResolveContext(split.Rest) : nullptr;
  }
  // In a nested list a leading separator starts over at the provider, which must then be a context
  // list itself.
  if (split.Segment.empty() && split.HasRest && FAncestor) {
    IPtr<IJvDataContextList> top;
    if (!rtl::Supports(FProvider, top)) throw rtl::EIntfCastError("Interface not supported");
    return top->ResolveContext(split.Rest);
  }
  for (Integer i = ContextCount() - 1; i >= 0; --i) {
    IPtr<IJvDataContext> context = ContextAt(i);
    if (!SameText(context->ReadName(), split.Segment)) continue;
    if (!split.HasRest) return context;
    // Sub-contexts are the provider's business: a context offering a list
    // of its own resolves the rest there.
    IPtr<IJvDataContextList> sub;
    // The first context with a matching name settles the matter: if it has no list of its own, the
    // answer is null and no other is tried.
    return rtl::Supports(context, sub) ? sub->ResolveContext(split.Rest) : nullptr;
  }
  return nullptr;
}

Integer TJvBaseDataContexts::PositionOfContext(IJvDataContext* Context) {
  for (Integer i = ContextCount() - 1; i >= 0; --i)
    if (ContextAt(i).Get() == Context) return i;
  return -1;
}

IPtr<IJvDataContext> TJvDataContexts::ContextAt(Integer Index) {
  if (Index < 0 || Index >= ContextCount()) ListIndexError(Index);
  return FContexts[size_t(Index)];
}

// The name is checked through ResolveContext. Finding this same context means it is already listed
// and nothing happens; finding another one raises.
void TJvDataContexts::AddContext(IJvDataContext* Context) {
  IPtr<IJvDataContext> found = ResolveContext(Context->ReadName());
  if (found.Get() == Context) return;
  if (found) throw EJvLibDataContexts("A context with that name already exists");
  IPtr<IJvDataProvider> provider = ListProvider();
  IPtr<IJvDataContext> ancestor = AncestorContext();
  // The context is not in the list yet, so the notice names the ancestor context, which is null
  // for a list without one.
  Announce(provider.Get(), true, prcContextAdded, ancestor.Get());
  FContexts.emplace_back(Context);
  Announce(provider.Get(), false, prcContextAdded, Context);
}

// Unlike an item deletion, a context that may not be deleted is passed over without an error, as
// is an index out of range.
void TJvDataContexts::DeleteContext(Integer Index) {
  if (Index < 0 || Index >= ContextCount()) return;
  // This reference keeps the context alive for the notice and for ContextGone after the list has
  // dropped it.
  IPtr<IJvDataContext> context = FContexts[size_t(Index)];
  if (!context->CanDelete()) return;
  IPtr<IJvDataContextList> owner = context->OwnerContexts();
  IPtr<IJvDataContext> ancestor = owner ? owner->AncestorContext() : nullptr;
  IPtr<IJvDataProvider> provider = ListProvider();
  Announce(provider.Get(), true, prcContextDeleted, context.Get());
  // A listener told of the deletion may change the list first: the context
  // is looked for again, and one already gone is not deleted twice, nor
  // another in its place.
  const Integer at = PositionOfContext(context.Get());
  if (at >= 0) FContexts.erase(FContexts.begin() + at);
  // The items drop what they keep for the context.
  if (IPtr<IJvDataItems> items = provider ? provider->TopItems() : nullptr) items->ContextGone(context.Get());
  // Released before the last notice, which therefore names the ancestor and not the deleted
  // context.
  context.Reset();
  Announce(provider.Get(), false, prcContextDeleted, ancestor.Get());
}

// A context not in this list is ignored, position -1 being the sign for it.
void TJvDataContexts::RemoveContext(IJvDataContext* Context) {
  const Integer index = PositionOfContext(Context);
  if (index >= 0) DeleteContext(index);
}

TJvBaseDataContext::TJvBaseDataContext(TJvBaseDataContexts* Contexts, const std::string& Name)
    : FContexts(Contexts), FInitialName(Name) {
  // The list is needed from the start: Construct checks the name against it.
  if (!Contexts) throw EJvLibDataContexts("Cannot create a context without a context list owner");
}

void TJvBaseDataContext::Construct() {
  inherited::Construct();
  // The initial name takes the same path as a later renaming, so a name already taken in the list
  // makes construction fail.
  ChangeName(FInitialName);
}

bool TJvBaseDataContext::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataContext>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

IPtr<IJvDataContextList> TJvBaseDataContext::OwnerContexts() { return static_cast<IJvDataContextList*>(FContexts); }

// Must pass before StoreName, which is given only names that no other context resolves to. Finding
// this context itself is no clash. No notice is sent from here.
void TJvBaseDataContext::ChangeName(const std::string& Name) {
  if (Name == ReadName()) return;
  IPtr<IJvDataContext> found = FContexts->ResolveContext(Name);
  if (found && found.Get() != static_cast<IJvDataContext*>(this))
    throw EJvLibDataContexts("A context with that name already exists");
  StoreName(Name);
}

bool TJvManagedDataContext::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataContextRenaming>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

}  // namespace controls
