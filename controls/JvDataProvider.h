// The item data-provider framework: extensible persistent objects whose
// interfaces are widened by attached extensions, items and item lists,
// contexts, the data consumer a control owns, its view list, and the
// ready-made text, image and renderer extensions. The provider itself lies
// outside this program; providers reach all of this through the interfaces
// of JvDataProviderIntf.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "controls/JvDataProviderIntf.h"
#include "controls/JvTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Method.h"

namespace rtl {
class TFiler;
class TReader;
class TWriter;
}  // namespace rtl

namespace controls {

RTL_DECLARE_EXCEPTION(EJvLibDataProvider, EJvLibException);
RTL_DECLARE_EXCEPTION(EJvLibDataConsumer, EJvLibDataProvider);
RTL_DECLARE_EXCEPTION(EJvLibDataItems, EJvLibDataProvider);
RTL_DECLARE_EXCEPTION(EJvLibDataContexts, EJvLibDataProvider);

class TAggregatedPersistentEx;

// ------------------------------------------------------- extensible objects

// A persistent object that counts its interface references (from 1 while it
// is being built, freed at 0) and answers interfaces from its own table,
// then from its attached extensions, the last attached first.
class TExtensibleInterfacedPersistent : public rtl::TPersistent, public virtual rtl::IInterface {
  RTL_DECLARE_CLASS(TExtensibleInterfacedPersistent, rtl::TPersistent)
 public:
  TExtensibleInterfacedPersistent() = default;

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  void AfterConstruction() override;
  // Freeing an object that is still referenced raises EInvalidPointer.
  void BeforeDestruction() override;

  virtual bool FindInterface(const rtl::TGUID& IID, void** Obj);
  virtual bool ExtensionIsStreamable(TAggregatedPersistentEx* Extension);

  void AttachExtension(TAggregatedPersistentEx* Extension);
  void DetachExtension(TAggregatedPersistentEx* Extension);
  Integer ExtensionIndexOfClass(rtl::TClass AClass) const;
  void ClearExtensions();
  Integer ExtensionCount() const noexcept { return Integer(FExtensions.size()); }
  TAggregatedPersistentEx* Extension(Integer Index) const { return FExtensions.at(size_t(Index)); }
  // The first attached extension of class T (or a descendant); nullptr.
  template <class T>
  T* FindExtension() const {
    const Integer i = ExtensionIndexOfClass(&T::StaticClass());
    return i < 0 ? nullptr : static_cast<T*>(Extension(i));
  }

  // Leaves the list without freeing the extension (its own destruction).
  void DetachExtensionSlot(Integer Index);

  void PinSelf() { ++FRefCount; }
  void UnpinSelf() { --FRefCount; }
  Integer RefCount() const noexcept { return FRefCount.load(); }

 protected:
  // The object's own interface table.
  virtual bool OwnInterface(const rtl::TGUID& IID, void** Obj);
  // Called once after construction: descendants attach their standard
  // extensions here.
  virtual void InitExtensions() {}
  void DefineProperties(rtl::TFiler* Filer) override;
  void CheckFree() override;
  void Destruct() override;

 private:
  void ReadExtensions(rtl::TReader* Reader);
  void ReadExtension(rtl::TReader* Reader);
  void WriteExtensions(rtl::TWriter* Writer);

  std::vector<TAggregatedPersistentEx*> FExtensions;  // owned; nullptr while a slot is being emptied
  std::atomic<Integer> FRefCount{1};
};

// An object answering interfaces for a controller, to which it forwards
// counting and queries for what it does not answer itself.
class TAggregatedPersistent : public rtl::TPersistent, public virtual rtl::IInterface {
  RTL_DECLARE_CLASS(TAggregatedPersistent, rtl::TPersistent)
 public:
  explicit TAggregatedPersistent(rtl::IInterface* Controller) : FController(Controller) {}

  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;
  // Its own interface table only.
  virtual bool OwnInterface(const rtl::TGUID& IID, void** Obj);
  rtl::IPtr<rtl::IInterface> Controller() const { return FController; }

 protected:
  rtl::IInterface* FController;  // not counted
};

// An extension attached to an extensible object for its whole life.
class TAggregatedPersistentEx : public TAggregatedPersistent {
  RTL_DECLARE_CLASS(TAggregatedPersistentEx, TAggregatedPersistent)
 public:
  explicit TAggregatedPersistentEx(TExtensibleInterfacedPersistent* AOwner);

  TExtensibleInterfacedPersistent* Owner() const noexcept { return FOwner; }
  // A hidden extension is never asked for interfaces.
  virtual bool Hidden() { return false; }
  // Attaches itself (a duplicate class fails here and the extension is
  // destroyed).
  void AfterConstruction() override;
  // Leaves the owner's list when still in it.
  void BeforeDestruction() override;
  // Whether the owner it was made for still exists: work done while it was
  // built (a view list reloads) may free the owner through its callbacks,
  // and then it is attached to nothing.
  bool OwnerAlive() const noexcept { return FOwnerAlive.Alive(); }

 private:
  TExtensibleInterfacedPersistent* FOwner;
  rtl::TObjectWatch FOwnerAlive;
};

// Virtual constructors by class reference: an extension class is made with
// its owner, an item class with its list, a list class with its parent
// item. RegisterDataClass<T>() records T's and registers the class with
// the class registry (which decides streamability).
using TExtensionFactory = TAggregatedPersistentEx* (*)(TExtensibleInterfacedPersistent* Owner);
class TJvBaseDataItem;
class TJvBaseDataItems;
using TItemFactory = TJvBaseDataItem* (*)(IJvDataItems* OwnerList);
using TItemsFactory = TJvBaseDataItems* (*)(IJvDataItem* ParentItem);

void RegisterExtensionFactory(rtl::TClass AClass, TExtensionFactory Factory);
void RegisterItemFactory(rtl::TClass AClass, TItemFactory Factory);
void RegisterItemsFactory(rtl::TClass AClass, TItemsFactory Factory);
// Raise EJvLibException "Invalid class type" for a class without one.
TAggregatedPersistentEx* CreateExtension(rtl::TClass AClass, TExtensibleInterfacedPersistent* Owner);
TJvBaseDataItem* CreateItem(rtl::TClass AClass, IJvDataItems* OwnerList);
TJvBaseDataItems* CreateItems(rtl::TClass AClass, IJvDataItem* ParentItem);

template <class T>
void RegisterDataFactory() {
  if constexpr (std::is_constructible_v<T, TExtensibleInterfacedPersistent*> && !std::is_abstract_v<T>)
    RegisterExtensionFactory(&T::StaticClass(), [](TExtensibleInterfacedPersistent* o) -> TAggregatedPersistentEx* {
      return rtl::Create<T>(o);
    });
  if constexpr (std::is_constructible_v<T, IJvDataItems*> && !std::is_abstract_v<T> &&
                std::is_base_of_v<TJvBaseDataItem, T>)
    RegisterItemFactory(&T::StaticClass(), [](IJvDataItems* l) -> TJvBaseDataItem* { return rtl::Create<T>(l); });
  if constexpr (std::is_constructible_v<T, IJvDataItem*> && !std::is_abstract_v<T> &&
                std::is_base_of_v<TJvBaseDataItems, T>)
    RegisterItemsFactory(&T::StaticClass(), [](IJvDataItem* p) -> TJvBaseDataItems* { return rtl::Create<T>(p); });
}
template <class T>
void RegisterDataClass() {
  RegisterDataFactory<T>();
  rtl::RegisterClass(&T::StaticClass());
}

// Saves the writer's property path, clears it for nested names and puts it
// back when the nested entries are written, also on failure.
class TPropPathScope {
 public:
  explicit TPropPathScope(rtl::TWriter* Writer);
  ~TPropPathScope();
  TPropPathScope(const TPropPathScope&) = delete;
  TPropPathScope& operator=(const TPropPathScope&) = delete;

 private:
  rtl::TWriter* FWriter;
  std::string FSaved;
};

// A reference to an item that ends when the item does. A list that does
// not count its items frees them itself (a deletion, a clear, its own end)
// whoever still points at one: such a reference then reads as none, and is
// dropped without being released. Code that holds an item across a call
// that may run a listener, an event or a request for data holds it in one.
class TJvDataItemRef {
 public:
  TJvDataItemRef() = default;
  TJvDataItemRef(IJvDataItem* Item) { Set(Item); }
  TJvDataItemRef(const IPtr<IJvDataItem>& Item) { Set(Item.Get()); }
  TJvDataItemRef(const TJvDataItemRef& Other) { Set(Other.Get()); }
  TJvDataItemRef& operator=(const TJvDataItemRef& Other) {
    Set(Other.Get());
    return *this;
  }
  TJvDataItemRef& operator=(const IPtr<IJvDataItem>& Item) {
    Set(Item.Get());
    return *this;
  }
  ~TJvDataItemRef() { Reset(); }

  IJvDataItem* Get() const noexcept {
    if (FItem && !FAlive.Alive()) FItem.Detach();
    return FItem.Get();
  }
  IJvDataItem* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  IPtr<IJvDataItem> Held() const { return Get(); }
  void Set(IJvDataItem* Item);
  void Reset();

 private:
  mutable IPtr<IJvDataItem> FItem;
  rtl::TObjectWatch FAlive;
};

// The source of an announcement (an item, a list or a context) as the
// calls it is handed to leave it. Any of them (a listener, an event, a
// consumer's extension) may free what it names, a list that does not count
// its items freeing the item at once: those after are then handed none,
// never the freed object. Take it while the source is known to be there,
// before the first call.
class TJvAnnouncedSource {
 public:
  explicit TJvAnnouncedSource(rtl::IInterface* Source);
  TJvAnnouncedSource(const TJvAnnouncedSource&) = delete;
  TJvAnnouncedSource& operator=(const TJvAnnouncedSource&) = delete;
  rtl::IInterface* Get() const noexcept { return FWatched && !FAlive.Alive() ? nullptr : FSource; }

 private:
  rtl::IInterface* FSource;
  bool FWatched = false;
  rtl::TObjectWatch FAlive;
};

// --------------------------------------------------------- items and lists

class TJvBaseDataItemSubItems;

class TJvBaseDataItem : public TExtensibleInterfacedPersistent, public IJvDataItem {
  RTL_DECLARE_CLASS(TJvBaseDataItem, TExtensibleInterfacedPersistent)
 public:
  explicit TJvBaseDataItem(IJvDataItems* AOwner);

  Integer AddRef() override;
  Integer Release() override;
  void AfterConstruction() override;

  // IJvDataItem
  IPtr<IJvDataItems> OwnerList() override;
  Integer PositionInList() override;
  rtl::TObject* Implementor() override { return this; }
  std::string ReadID() override { return FID; }
  void ContextGone(IJvDataContext* Context) override;
  bool IsAncestorOf(IJvDataItem* Item, bool DirectOnly) override;
  bool CanDelete() override { return true; }

  const std::string& ID() const noexcept { return FID; }
  void SetID(const std::string& Value) { FID = Value; }
  virtual void RevertContextTexts();
  virtual bool ContextTextsAreDefault();
  std::string GetNamePath() override;

 protected:
  virtual void MakeNewID();
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
  rtl::TPersistent* GetOwner() override;
  void DefineProperties(rtl::TFiler* Filer) override;

 private:
  void ReadSubItems(rtl::TReader* Reader);
  void WriteSubItems(rtl::TWriter* Writer);
  bool ListCountsItems();

  IJvDataItems* FOwnerList;  // not counted
  rtl::TObjectWatch FOwnerListAlive;
  IPtr<IJvDataItems> FCountedOwnerList;
  std::string FID;
};

class TJvBaseDataItems : public TExtensibleInterfacedPersistent, public IJvDataItems, public IJvDataIDLookup {
  RTL_DECLARE_CLASS(TJvBaseDataItems, TExtensibleInterfacedPersistent)
 public:
  TJvBaseDataItems() = default;
  explicit TJvBaseDataItems(IJvDataProvider* Provider) : FProvider(Provider) {}
  explicit TJvBaseDataItems(IJvDataItem* ParentItem);

  void BeforeDestruction() override;

  // IJvDataItems
  Integer ItemCount() override = 0;
  IPtr<IJvDataItem> ItemAt(Integer Index) override = 0;
  IPtr<IJvDataItem> ItemByPath(const std::string& Path) override;
  IPtr<IJvDataItem> ItemByIndexPath(const std::vector<Integer>& Indexes) override;
  // None once the parent item is gone (this list kept by someone after it).
  IPtr<IJvDataItem> ParentItem() override { return FParentAlive.Alive() ? FParentItem : nullptr; }
  IPtr<IJvDataProvider> OwningProvider() override { return FProvider; }
  rtl::TObject* Implementor() override { return this; }
  bool ItemsAreCounted() override { return true; }
  void ContextGone(IJvDataContext* Context) override;
  // IJvDataIDLookup
  IPtr<IJvDataItem> FindID(const std::string& ID, bool Recursive) override;

  virtual void StoreItem(TJvBaseDataItem* Item) = 0;
  virtual void DropItemAt(Integer Index) = 0;
  virtual void ShiftItem(Integer OldIndex, Integer NewIndex) = 0;
  virtual bool ItemIsStreamable(IJvDataItem* Item);
  // The link the parent item got for this list (nullptr for a top list).
  TJvBaseDataItemSubItems* SubItemsLink() const noexcept { return FSubItemsLink; }
  void ClearSubItemsLink() noexcept { FSubItemsLink = nullptr; }

 protected:
  void Construct() override;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
  void DefineProperties(rtl::TFiler* Filer) override;

 private:
  void ReadItems(rtl::TReader* Reader);
  void WriteItems(rtl::TWriter* Writer);

  IJvDataItem* FParentItem = nullptr;  // not counted
  rtl::TObjectWatch FParentAlive;
  IPtr<IJvDataItem> FCountedParent;
  IPtr<IJvDataProvider> FProvider;
  TJvBaseDataItemSubItems* FSubItemsLink = nullptr;
};

// A list that owns its items (freed when deleted and with the list).
class TJvDataItemsList : public TJvBaseDataItems {
  RTL_DECLARE_CLASS(TJvDataItemsList, TJvBaseDataItems)
 public:
  using TJvBaseDataItems::TJvBaseDataItems;

  Integer ItemCount() override { return Integer(FItems.size()); }
  IPtr<IJvDataItem> ItemAt(Integer Index) override;
  bool ItemsAreCounted() override { return false; }
  void StoreItem(TJvBaseDataItem* Item) override;
  void DropItemAt(Integer Index) override;
  void ShiftItem(Integer OldIndex, Integer NewIndex) override;
  void ClearItems();
  TJvBaseDataItem* Items(Integer Index) const;
  // The item's index, -1 when the list does not hold it.
  Integer IndexOf(const TJvBaseDataItem* Item) const noexcept;

 protected:
  void Destruct() override;

 private:
  std::vector<TJvBaseDataItem*> FItems;
};

// Extensions of items: queries they do not answer go to the item, except
// IJvDataItemContextText, which is never forwarded.
class TJvDataItemAggregatedObject : public TAggregatedPersistentEx {
  RTL_DECLARE_CLASS(TJvDataItemAggregatedObject, TAggregatedPersistentEx)
 public:
  using TAggregatedPersistentEx::TAggregatedPersistentEx;
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  virtual void ContextGone(IJvDataContext* Context) { (void)Context; }
  IPtr<IJvDataItem> Item();
  IPtr<IJvDataProvider> ItemProvider();
};

// Extensions of item lists.
class TJvDataItemsAggregatedObject : public TAggregatedPersistentEx {
  RTL_DECLARE_CLASS(TJvDataItemsAggregatedObject, TAggregatedPersistentEx)
 public:
  using TAggregatedPersistentEx::TAggregatedPersistentEx;
  virtual void ContextGone(IJvDataContext* Context) { (void)Context; }
  IPtr<IJvDataItems> Items();
  TJvBaseDataItems* ItemsImpl();
};

// The extension that makes an item a parent: it hands out its sub-list and
// answers what the sub-list answers.
class TJvBaseDataItemSubItems : public TJvDataItemAggregatedObject {
  RTL_DECLARE_CLASS(TJvBaseDataItemSubItems, TJvDataItemAggregatedObject)
 public:
  TJvBaseDataItemSubItems(TExtensibleInterfacedPersistent* AOwner, IJvDataItems* List)
      : TJvDataItemAggregatedObject(AOwner), FItems(List) {}
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
  void BeforeDestruction() override;
  IJvDataItems* SubItems() const noexcept { return FItems.Get(); }
  // Drops the reference without releasing it: the list is being destroyed.
  void ForgetList() noexcept { FItems.Detach(); }

 private:
  IPtr<IJvDataItems> FItems;
};

class TJvBaseDataItemsManagement : public TJvDataItemsAggregatedObject, public IJvDataItemsEditing {
  RTL_DECLARE_CLASS(TJvBaseDataItemsManagement, TJvDataItemsAggregatedObject)
 public:
  using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
};

// Editing of a TJvDataItemsList with change announcements.
class TJvBaseDataItemsListManagement : public TJvBaseDataItemsManagement {
  RTL_DECLARE_CLASS(TJvBaseDataItemsListManagement, TJvBaseDataItemsManagement)
 public:
  using TJvBaseDataItemsManagement::TJvBaseDataItemsManagement;
  IPtr<IJvDataItem> AddItem(IJvDataItem* Item) override;
  void ClearItems() override;
  void DeleteItem(Integer Index) override;
  void RemoveItem(IPtr<IJvDataItem>& Item) override;

 private:
  TJvDataItemsList* List();
};

// ------------------------------------------------------------------ contexts

class TJvBaseDataContexts : public TExtensibleInterfacedPersistent, public IJvDataContextList {
  RTL_DECLARE_CLASS(TJvBaseDataContexts, TExtensibleInterfacedPersistent)
 public:
  TJvBaseDataContexts(IJvDataProvider* Provider, rtl::TClass ExtensionClass, IJvDataContext* Ancestor)
      : FProvider(Provider), FAncestor(Ancestor), FExtensionClass(ExtensionClass) {}

  // IJvDataContextList
  IPtr<IJvDataProvider> ListProvider() override { return FProvider; }
  IPtr<IJvDataContext> AncestorContext() override { return FAncestor; }
  Integer ContextCount() override = 0;
  IPtr<IJvDataContext> ContextAt(Integer Index) override = 0;
  IPtr<IJvDataContext> ResolveContext(const std::string& Path) override;
  Integer PositionOfContext(IJvDataContext* Context) override;

  virtual void AddContext(IJvDataContext* Context) = 0;
  virtual void DeleteContext(Integer Index) = 0;
  virtual void RemoveContext(IJvDataContext* Context) = 0;
  virtual void ClearContexts() = 0;

 protected:
  void Construct() override;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;

 private:
  IPtr<IJvDataProvider> FProvider;
  IPtr<IJvDataContext> FAncestor;
  rtl::TClass FExtensionClass;
};

class TJvDataContexts : public TJvBaseDataContexts {
  RTL_DECLARE_CLASS(TJvDataContexts, TJvBaseDataContexts)
 public:
  using TJvBaseDataContexts::TJvBaseDataContexts;
  Integer ContextCount() override { return Integer(FContexts.size()); }
  IPtr<IJvDataContext> ContextAt(Integer Index) override;
  void AddContext(IJvDataContext* Context) override;
  void DeleteContext(Integer Index) override;
  void RemoveContext(IJvDataContext* Context) override;
  void ClearContexts() override { FContexts.clear(); }

 private:
  std::vector<IPtr<IJvDataContext>> FContexts;
};

class TJvBaseDataContext : public TExtensibleInterfacedPersistent, public IJvDataContext {
  RTL_DECLARE_CLASS(TJvBaseDataContext, TExtensibleInterfacedPersistent)
 public:
  TJvBaseDataContext(TJvBaseDataContexts* Contexts, const std::string& Name);

  // IJvDataContext
  rtl::TObject* Implementor() override { return this; }
  IPtr<IJvDataContextList> OwnerContexts() override;
  std::string ReadName() override = 0;
  bool CanDelete() override { return true; }
  virtual bool Streamable() { return !CanDelete(); }

 protected:
  virtual void StoreName(const std::string& Name) = 0;
  virtual void ChangeName(const std::string& Name);
  void Construct() override;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;

 private:
  TJvBaseDataContexts* FContexts;  // not counted
  std::string FInitialName;
};

class TJvDataContext : public TJvBaseDataContext {
  RTL_DECLARE_CLASS(TJvDataContext, TJvBaseDataContext)
 public:
  using TJvBaseDataContext::TJvBaseDataContext;
  std::string ReadName() override { return FName; }

 protected:
  void StoreName(const std::string& Name) override { FName = Name; }

 private:
  std::string FName;
};

class TJvManagedDataContext : public TJvDataContext, public IJvDataContextRenaming {
  RTL_DECLARE_CLASS(TJvManagedDataContext, TJvDataContext)
 public:
  using TJvDataContext::TJvDataContext;
  void Rename(const std::string& NewName) override { ChangeName(NewName); }

 protected:
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
};

class TJvFixedDataContext : public TJvDataContext {
  RTL_DECLARE_CLASS(TJvFixedDataContext, TJvDataContext)
 public:
  using TJvDataContext::TJvDataContext;
  bool CanDelete() override { return false; }
};

// ------------------------------------------------------------------ consumer

class TJvDataConsumer;
class TJvDataConsumerAggregatedObject;

using TJvDataConsumerChangeEvent = rtl::TMethod<TJvDataConsumer*, TJvConsumerChangeReason>;
using TJvDataConsumerAfterCreateExtensionEvent = rtl::TMethod<TJvDataConsumer*, TJvDataConsumerAggregatedObject*>;
using TJvDataConsumerBeforeCreateExtensionEvent = rtl::TMethod<TJvDataConsumer*, rtl::TClass&>;
using TJvDataProviderChangeEvent = rtl::TMethod<IJvDataProvider*, TJvProviderChangeReason, rtl::IInterface*>;

// What a control owns to take its items from a provider. Not counted: the
// control frees it.
class TJvDataConsumer : public TExtensibleInterfacedPersistent,
                        public IJvDataConsumer,
                        public IJvDataChangeListener,
                        public IJvDataConsumerSource,
                        public IJvDataConsumerLinkNotify {
  RTL_DECLARE_CLASS(TJvDataConsumer, TExtensibleInterfacedPersistent)
 public:
  TJvDataConsumer(rtl::TComponent* AOwner, std::vector<Integer> Attributes);

  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  void BeforeDestruction() override;

  // IJvDataConsumer
  rtl::TComponent* OwnerComponent() override { return FOwner; }
  bool HasAttribute(Integer Attribute) override;
  // IJvDataChangeListener
  void ChangePending(IJvDataProvider* Provider, TJvProviderChangeReason Reason, rtl::IInterface* Source) override;
  void ChangeApplied(IJvDataProvider* Provider, TJvProviderChangeReason Reason, rtl::IInterface* Source) override;
  IPtr<IJvDataConsumer> ListenerConsumer() override { return static_cast<IJvDataConsumer*>(this); }
  // IJvDataConsumerSource
  IPtr<IJvDataProvider> ConsumerProvider() override { return FProvider; }
  // IJvDataConsumerLinkNotify
  void LinkedItemChanged(IJvDataConsumerServer* Server, IJvDataItem* Item) override;
  void ServerAttached(IJvDataConsumerServer* Server) override;
  void ServerDetached(IJvDataConsumerServer* Server) override;

  const std::vector<Integer>& Attributes() const noexcept { return FAttributes; }
  IPtr<IJvDataProvider> Provider() const { return FProvider; }
  void SetProvider(const IPtr<IJvDataProvider>& Value) { AssignProvider(Value.Get()); }
  void AssignProvider(IJvDataProvider* Value);
  IPtr<IJvDataContext> ContextIntf() const { return FContext; }
  void SetContextIntf(IJvDataContext* Value) { SetContextRef(Value); }
  // The context by name.
  std::string Context() const;
  void SetContext(const std::string& Value);
  bool IsContextStored();

  void BeginAccess();
  void EndAccess();
  void ReportSelection(IJvDataItem* Item);
  void BroadcastViewChange(TJvDataConsumerAggregatedObject* Extension);
  // For the owner to call once it has been read.
  virtual void OwnerLoaded();
  bool NeedExtensionFixups();
  bool NeedContextFixup();
  bool IsLoading();
  void SetFixupPending() noexcept { FFixupPending = true; }

  TJvDataConsumerChangeEvent BeforeConsumerChange;
  TJvDataConsumerChangeEvent AfterConsumerChange;
  TJvDataConsumerBeforeCreateExtensionEvent BeforeCreateExtension;
  TJvDataConsumerAfterCreateExtensionEvent AfterCreateExtension;
  TJvDataProviderChangeEvent BeforeProviderChange;
  TJvDataProviderChangeEvent AfterProviderChange;

  virtual void StartChange(TJvConsumerChangeReason Reason);
  virtual void FinishChange(TJvConsumerChangeReason Reason);

 protected:
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
  virtual void ExtensionCreated(TJvDataConsumerAggregatedObject* Extension);
  virtual void UpdateExtensions();
  virtual void SetContextRef(IJvDataContext* Value);
  void ProviderSwitched();
  void ContextSwitched();

 private:
  void CreateExtensionOf(rtl::TClass AClass, bool IsViewList);
  bool ExtensionSwitchAllowed();
  bool IsOwnerLoading();

  rtl::TComponent* FOwner;
  std::vector<Integer> FAttributes;
  IPtr<IJvDataProvider> FProvider;
  IPtr<IJvDataContext> FContext;
  bool FFixupPending = false;
  std::string FPendingContextName;
  bool FHasPendingContext = false;
  std::vector<IPtr<IJvDataConsumerServer>> FServers;
};

// Base of every consumer extension.
class TJvDataConsumerAggregatedObject : public TAggregatedPersistentEx {
  RTL_DECLARE_CLASS(TJvDataConsumerAggregatedObject, TAggregatedPersistentEx)
 public:
  using TAggregatedPersistentEx::TAggregatedPersistentEx;

  virtual void ProviderNoteChanging(IJvDataProvider*, TJvProviderChangeReason, rtl::IInterface*) {}
  virtual void ProviderNoteChanged(IJvDataProvider*, TJvProviderChangeReason, rtl::IInterface*) {}
  virtual void ApplyFixup() {}
  virtual bool SurvivesProviderSwitch() { return false; }
  virtual bool SurvivesContextSwitch() { return true; }
  virtual void OtherViewChanged(TJvDataConsumerAggregatedObject* Sender) { (void)Sender; }
  virtual void SelectionReported(IJvDataItem* Item) { (void)Item; }
  virtual void LinkedItemChanged(IJvDataConsumerServer*, IJvDataItem*) {}
  virtual void ProviderSwitching() {}
  virtual void ProviderSwitched() {}
  virtual void ContextSwitching() {}
  virtual void ContextSwitched() {}

  TJvDataConsumer* ConsumerImpl() const;
  bool StreamedWithoutProvider() const noexcept { return FStreamedWithoutProvider; }

 protected:
  void ExtensionChanged(TJvConsumerChangeReason Reason);
  void ReportViewChange();
  void RequestFixup();
  // The selected item's sub-items when the consumer has a selection,
  // else the provider's items.
  IPtr<IJvDataItems> ViewRootItems();

 private:
  bool FStreamedWithoutProvider = false;
};

class TJvDataConsumerItemSelect : public TJvDataConsumerAggregatedObject, public IJvDataConsumerSelection {
  RTL_DECLARE_CLASS(TJvDataConsumerItemSelect, TJvDataConsumerAggregatedObject)
 public:
  using TJvDataConsumerAggregatedObject::TJvDataConsumerAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;

  IPtr<IJvDataItem> SelectedItem() override { return FItem.Held(); }
  void SelectItem(IJvDataItem* Item) override;
  // The selected item's ID.
  std::string Item();
  void SetItem(const std::string& Value);

  void ApplyFixup() override;
  void ProviderNoteChanging(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                            rtl::IInterface* Source) override;
  void ProviderNoteChanged(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                           rtl::IInterface* Source) override;

 private:
  TJvDataItemRef FItem;
  std::string FPendingItem;
};

// ------------------------------------------------------------------ view list

// One row: the item's ID and flags (bits 0-23 level, 29 expanded, 30 has a
// sub-list, 31 the sub-list has items).
struct TViewListItem {
  std::string ID;
  Cardinal Flags = 0;
};
using TViewListItems = std::vector<TViewListItem>;

inline constexpr Cardinal vlfLevelMask = 0x00FFFFFF;
inline constexpr Cardinal vlfExpanded = 0x20000000;
inline constexpr Cardinal vlfHasList = 0x40000000;
inline constexpr Cardinal vlfHasChildren = 0x80000000;

// The consumer extension flattening the item tree into rows. Row arguments
// outside 0..RowCount-1 answer -1, false or no item.
class TJvCustomDataConsumerViewList : public TJvDataConsumerAggregatedObject, public IJvDataConsumerView {
  RTL_DECLARE_CLASS(TJvCustomDataConsumerViewList, TJvDataConsumerAggregatedObject)
 public:
  using TJvDataConsumerAggregatedObject::TJvDataConsumerAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;

  Integer InitialExpandDepth() override { return FExpandOnNewDepth; }
  void SetInitialExpandDepth(Integer Value) override { FExpandOnNewDepth = Value; }
  bool RevealNewItems() override { return FRevealNewItems; }
  void SetRevealNewItems(bool Value) override { FRevealNewItems = Value; }
  Integer LevelIndent() override { return FLevelIndent; }
  void SetLevelIndent(Integer Value) override;
  void Reload() override;
  void RevealItem(IJvDataItem* Item) override;
  std::vector<Cardinal> TreeLines(Integer Row) override;

  void ProviderNoteChanging(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                            rtl::IInterface* Source) override;
  void ProviderNoteChanged(IJvDataProvider* Provider, TJvProviderChangeReason Reason,
                           rtl::IInterface* Source) override;
  bool SurvivesProviderSwitch() override { return true; }
  void OtherViewChanged(TJvDataConsumerAggregatedObject*) override { Reload(); }
  void ProviderSwitching() override { ClearRows(); }
  void ProviderSwitched() override { Reload(); }
  void ContextSwitched() override { Reload(); }

  virtual void AddItemBelow(Integer ParentRow, IJvDataItem* Item, Integer Depth) = 0;
  virtual void InsertList(Integer& Pos, IJvDataItems* List, Integer Depth) = 0;
  virtual void AddChildRow(Integer ParentRow, IJvDataItem* Item) = 0;
  virtual void InsertRow(Integer Pos, Integer ParentRow, IJvDataItem* Item) = 0;
  virtual void DeleteRow(Integer Row) = 0;
  virtual void CollapseRow(Integer Row) = 0;
  virtual void SetRowFlags(Integer Row, Cardinal Value, Cardinal Mask) = 0;
  virtual void ClearRows();

 protected:
  void Construct() override;
  // The view and its consumer, watched across a call that may free them
  // (an item's visibility answer, a handler): a consumer frees its views
  // with it, but not one still being made, which then has no consumer to
  // ask for anything.
  class TViewWatch {
   public:
    explicit TViewWatch(TJvCustomDataConsumerViewList* View);
    bool ViewAlive() const noexcept { return FView.Alive(); }
    bool Alive() const noexcept { return FView.Alive() && (!FHasConsumer || FConsumer.Alive()); }

   private:
    rtl::TObjectWatch FView, FConsumer;
    bool FHasConsumer;
  };
  // While the rows are being built or changed, the provider's answers (an
  // item's visibility) may announce changes of the items: those are not
  // applied in the middle, which would move rows under the walk; the rows
  // are loaded again once the walk is done.
  class TWalk {
   public:
    explicit TWalk(TJvCustomDataConsumerViewList* View);
    // Loads the rows again if they went stale during the walk; not while an
    // error passes (they stay stale, for the next load), so that a handler
    // raising inside the walk or the load goes on as itself.
    ~TWalk() noexcept(false);
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

   private:
    TJvCustomDataConsumerViewList* FView;
    TViewWatch FAlive;
    int FExceptions;
  };
  bool Walking() const noexcept { return FWalking > 0; }
  // An item's visibility asked for the rows: whether it takes a row. The
  // answer may free the item (it takes none then) or this view or its
  // consumer (none either): callers watch them (TViewWatch) and stop.
  bool TakesRow(IJvDataItem* Item);

 private:
  Integer FWalking = 0;
  bool FStale = false;
  Integer FExpandOnNewDepth = 0;
  bool FRevealNewItems = false;
  Integer FLevelIndent = 16;
};

class TJvDataConsumerViewList : public TJvCustomDataConsumerViewList {
  RTL_DECLARE_CLASS(TJvDataConsumerViewList, TJvCustomDataConsumerViewList)
 public:
  using TJvCustomDataConsumerViewList::TJvCustomDataConsumerViewList;

  void AddItemBelow(Integer ParentRow, IJvDataItem* Item, Integer Depth) override;
  void InsertList(Integer& Pos, IJvDataItems* List, Integer Depth) override;
  void AddChildRow(Integer ParentRow, IJvDataItem* Item) override;
  void InsertRow(Integer Pos, Integer ParentRow, IJvDataItem* Item) override;
  void DeleteRow(Integer Row) override;
  void CollapseRow(Integer Row) override;
  void SetRowFlags(Integer Row, Cardinal Value, Cardinal Mask) override;
  void ClearRows() override { FViewItems.clear(); }

  void ToggleExpanded(Integer Row) override;
  Integer RowOfItem(IJvDataItem* Item) override;
  Integer RowOfID(const std::string& ID) override;
  Integer ChildPosOfItem(IJvDataItem* Item) override;
  Integer ChildPosOfID(const std::string& ID) override;
  IPtr<IJvDataItem> RowItem(Integer Row) override;
  Integer RowLevel(Integer Row) override;
  bool RowExpanded(Integer Row) override;
  bool RowHasChildren(Integer Row) override;
  IPtr<IJvDataItem> ParentRowItem(Integer Row) override;
  Integer ParentRow(Integer Row) override;
  IPtr<IJvDataItem> NextSiblingItem(Integer Row) override;
  Integer NextSiblingRow(Integer Row) override;
  IPtr<IJvDataItem> ChildItem(IJvDataItem* ParentItem, Integer Index) override;
  IPtr<IJvDataItem> ChildItemOfRow(Integer ParentRow, Integer Index) override;
  Integer ChildRow(IJvDataItem* ParentItem, Integer Index) override;
  Integer ChildRowOfRow(Integer ParentRow, Integer Index) override;
  Integer RowCount() override { return Integer(FViewItems.size()); }

  Cardinal RowFlags(Integer Row) const;
  // Published LevelIndent (default 16).
  Integer PublishedLevelIndent() { return LevelIndent(); }
  void SetPublishedLevelIndent(Integer Value) { SetLevelIndent(Value); }

 private:
  bool ValidRow(Integer Row) const noexcept { return Row >= 0 && Row < Integer(FViewItems.size()); }
  void RemoveRows(Integer From, Integer Count);
  Cardinal ItemFlags(IJvDataItem* Item, IPtr<IJvDataItems>* SubList);

  TViewListItems FViewItems;
};

// --------------------------------------------- text, image and renderers

class TJvBaseDataItemTextImpl : public TJvDataItemAggregatedObject, public IJvDataItemText {
  RTL_DECLARE_CLASS(TJvBaseDataItemTextImpl, TJvDataItemAggregatedObject)
 public:
  using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
};

class TJvDataItemTextImpl : public TJvBaseDataItemTextImpl {
  RTL_DECLARE_CLASS(TJvDataItemTextImpl, TJvBaseDataItemTextImpl)
 public:
  using TJvBaseDataItemTextImpl::TJvBaseDataItemTextImpl;
  std::string Text() override { return FText; }
  void SetText(const std::string& Value) override;
  bool CanEdit() override { return true; }

 protected:
  std::string FText;
};

// Texts per context, falling back along the context's ancestors to the
// default text; a context's entries go when the context does.
class TJvDataItemContextTextImpl : public TJvDataItemTextImpl, public IJvDataItemContextText {
  RTL_DECLARE_CLASS(TJvDataItemContextTextImpl, TJvDataItemTextImpl)
 public:
  using TJvDataItemTextImpl::TJvDataItemTextImpl;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
  std::string Text() override;
  void SetText(const std::string& Value) override;
  void RevertToDefault() override;
  bool IsDefault() override;
  void ContextGone(IJvDataContext* Context) override;
  // The streamed default text.
  std::string DefaultText() { return FText; }
  void SetDefaultText(const std::string& Value) { TJvDataItemTextImpl::SetText(Value); }

 private:
  struct TEntry {
    // Held, so no later context can come to the same address while the
    // entry lasts; the entry goes when its context is deleted.
    IPtr<IJvDataContext> Context;
    std::string Text;
  };
  IPtr<IJvDataContext> CurrentContext();
  Integer IndexOf(IJvDataContext* Context) const;

  std::vector<TEntry> FContextTexts;
};

class TJvDataItemBlockableTextImpl : public TJvDataItemTextImpl {
  RTL_DECLARE_CLASS(TJvDataItemBlockableTextImpl, TJvDataItemTextImpl)
 public:
  using TJvDataItemTextImpl::TJvDataItemTextImpl;
  bool CanEdit() override { return !FReadOnly; }
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);

 private:
  bool FReadOnly = false;
};

class TJvBaseDataItemImageImpl : public TJvDataItemAggregatedObject, public IJvDataItemGlyph {
  RTL_DECLARE_CLASS(TJvBaseDataItemImageImpl, TJvDataItemAggregatedObject)
 public:
  using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
};

class TJvDataItemImageImpl : public TJvBaseDataItemImageImpl {
  RTL_DECLARE_CLASS(TJvDataItemImageImpl, TJvBaseDataItemImageImpl)
 public:
  using TJvBaseDataItemImageImpl::TJvBaseDataItemImageImpl;
  gui::TAlignment Alignment() override { return FAlignment; }
  void SetAlignment(gui::TAlignment Value) override;
  Integer ImageIndex() override { return FImageIndex; }
  void SetImageIndex(Integer Value) override;
  Integer SelectedIndex() override { return FSelectedIndex; }
  void SetSelectedIndex(Integer Value) override;

 private:
  gui::TAlignment FAlignment = gui::taLeftJustify;
  Integer FImageIndex = 0;
  Integer FSelectedIndex = 0;
};

class TJvBaseDataItemsImagesImpl : public TJvDataItemsAggregatedObject, public IJvDataItemsImageLists {
  RTL_DECLARE_CLASS(TJvBaseDataItemsImagesImpl, TJvDataItemsAggregatedObject)
 public:
  using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;
};

class TJvCustomDataItemsImages : public TJvBaseDataItemsImagesImpl {
  RTL_DECLARE_CLASS(TJvCustomDataItemsImages, TJvBaseDataItemsImagesImpl)
 public:
  using TJvBaseDataItemsImagesImpl::TJvBaseDataItemsImagesImpl;
  gui::TCustomImageList* DisabledImages() override { return FDisabledImages.Get(); }
  void SetDisabledImages(gui::TCustomImageList* Value) override;
  gui::TCustomImageList* HotImages() override { return FHotImages.Get(); }
  void SetHotImages(gui::TCustomImageList* Value) override;
  gui::TCustomImageList* Images() override { return FImages.Get(); }
  void SetImages(gui::TCustomImageList* Value) override;

 private:
  // A list referenced, not owned: one freed elsewhere reads as none.
  struct TListRef {
    gui::TCustomImageList* List = nullptr;
    rtl::TObjectWatch Alive;
    gui::TCustomImageList* Get() const noexcept { return Alive.Alive() ? List : nullptr; }
  };
  void Change(TListRef& Field, gui::TCustomImageList* Value);
  TListRef FDisabledImages, FHotImages, FImages;
};

class TJvBaseDataItemsRenderer : public TJvDataItemsAggregatedObject, public IJvDataItemsPainter {
  RTL_DECLARE_CLASS(TJvBaseDataItemsRenderer, TJvDataItemsAggregatedObject)
 public:
  using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override;

  void PaintIndex(gui::TCanvas* Canvas, gui::TRect& Rect, Integer Index, TJvProviderDrawStates State) override;
  win::SIZE MeasureIndex(gui::TCanvas* Canvas, Integer Index) override;
  void PaintItem(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item, TJvProviderDrawStates State) override;
  win::SIZE SizeOfItem(gui::TCanvas* Canvas, IJvDataItem* Item) override;

 protected:
  virtual void DrawOne(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item, TJvProviderDrawStates State) = 0;
  virtual win::SIZE MeasureOne(gui::TCanvas* Canvas, IJvDataItem* Item) = 0;
};

class TJvCustomDataItemsTextRenderer : public TJvBaseDataItemsRenderer {
  RTL_DECLARE_CLASS(TJvCustomDataItemsTextRenderer, TJvBaseDataItemsRenderer)
 public:
  using TJvBaseDataItemsRenderer::TJvBaseDataItemsRenderer;
  win::SIZE AverageSize(gui::TCanvas* Canvas) override;

 protected:
  void DrawOne(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item, TJvProviderDrawStates State) override;
  win::SIZE MeasureOne(gui::TCanvas* Canvas, IJvDataItem* Item) override;
};

// The text that stands in for an item without IJvDataItemText.
inline constexpr const char* kNoItemTextInterface = "(item does not support the IJvDataItemText interface)";

// Short-lived objects that draw or measure one item.
class TJvDP_ProviderBaseRender : public rtl::TObject {
  RTL_DECLARE_CLASS(TJvDP_ProviderBaseRender, rtl::TObject)
 public:
  TJvDP_ProviderBaseRender(IJvDataItem* Item, gui::TCanvas* Canvas, TJvProviderDrawStates State)
      : FItem(Item), FCanvas(Canvas), FState(State) {}

  virtual void Prepare(bool ForMeasure) = 0;
  virtual void DoDraw() = 0;
  virtual win::SIZE DoMeasure() = 0;
  void SetRect(const gui::TRect& Value) noexcept { FRect = Value; }

 protected:
  IPtr<IJvDataItem> FItem;
  gui::TCanvas* FCanvas;
  TJvProviderDrawStates FState;
  gui::TRect FRect{};
};

class TJvDP_ProviderTextOnlyRender : public TJvDP_ProviderBaseRender {
  RTL_DECLARE_CLASS(TJvDP_ProviderTextOnlyRender, TJvDP_ProviderBaseRender)
 public:
  using TJvDP_ProviderBaseRender::TJvDP_ProviderBaseRender;

  void Prepare(bool ForMeasure) override;
  void DoDraw() override;
  win::SIZE DoMeasure() override;

 private:
  bool FHasNoText = false;
  std::string FText;
};

template <class T>
void RenderItem(IJvDataItem* Item, gui::TCanvas* Canvas, TJvProviderDrawStates State, const gui::TRect& Rect) {
  T* render = rtl::Create<T>(Item, Canvas, State);
  struct Guard {
    T* r;
    ~Guard() { r->Free(); }
  } guard{render};
  render->SetRect(Rect);
  render->Prepare(false);
  render->DoDraw();
}

template <class T>
win::SIZE SizeItem(IJvDataItem* Item, gui::TCanvas* Canvas) {
  T* render = rtl::Create<T>(Item, Canvas, TJvProviderDrawStates{});
  struct Guard {
    T* r;
    ~Guard() { r->Free(); }
  } guard{render};
  render->Prepare(true);
  return render->DoMeasure();
}

// ------------------------------------------------------------ free routines

// Walks from the item's list up through the parents' lists until one
// answers IID.
bool FindListInterface(IJvDataItem* Item, const rtl::TGUID& IID, void** Obj);
IPtr<IJvDataItemsPainter> FindItemsPainter(IJvDataItem* Item);
TJvProviderDrawStates ToProviderDrawStates(gui::TOwnerDrawState State);
void EnterConsumerContext(IJvDataProvider* Provider, IJvDataConsumer* Consumer, IJvDataContext* Context);
void LeaveConsumerContext(IJvDataProvider* Provider);
Byte ItemVisibility(IJvDataItem* Item);
// A random item ID: the 16 bytes of a new GUID as 32 upper-case hex digits.
std::string NewItemID();

// The published-property tables of the framework's classes.
void RegisterDataProviderProperties();

void InitializeJvDataProvider();
void FinalizeJvDataProvider();

}  // namespace controls
