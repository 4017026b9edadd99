/*
 * Implements counted persistent objects whose interfaces grow by attached extensions, the
 * streaming of those extensions, the factories that make objects by class reference, and helpers
 * for items, contexts and IDs. A query tries the object's own table and then its extensions, while
 * an extension sends queries and counting back to its controller, so both live on one count.
 * Extensions attach themselves after construction and are out of the list by the time they are
 * destroyed. Reading a stream makes missing extensions through the factory maps, which
 * InitializeJvDataProvider fills, so that has to run first.
 */
#include "controls/JvDataProvider.h"

#include <map>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"

RTL_IMPLEMENT_CLASS(controls::TExtensibleInterfacedPersistent)
RTL_IMPLEMENT_CLASS(controls::TAggregatedPersistent)
RTL_IMPLEMENT_CLASS(controls::TAggregatedPersistentEx)

namespace controls {

using rtl::TGUID;

// ------------------------------------------------------- extensible objects

rtl::HRESULT TExtensibleInterfacedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
  if (FindInterface(IID, Obj)) return rtl::S_OK;
  *Obj = nullptr;
  return rtl::E_NOINTERFACE;
}

Integer TExtensibleInterfacedPersistent::AddRef() { return ++FRefCount; }

Integer TExtensibleInterfacedPersistent::Release() {
  // The result comes from the decrement itself: after Free the object is gone and FRefCount can't
  // be read again.
  const Integer count = --FRefCount;
  if (count == 0) Free();
  return count;
}

void TExtensibleInterfacedPersistent::AfterConstruction() {
  inherited::AfterConstruction();
  InitExtensions();
  // Takes off the reference the count starts with. While InitExtensions runs, a reference taken
  // and released goes 1, 2, 1 and never reaches 0, which would free the half-built object. The
  // plain decrement, unlike Release, leaves the new object alive at 0.
  --FRefCount;
}

void TExtensibleInterfacedPersistent::CheckFree() {
  // A direct Free passes only at count 0; Release has already brought the count there when it
  // calls Free.
  if (FRefCount.load() != 0) throw rtl::EInvalidPointer("Invalid pointer operation");
  inherited::CheckFree();
}

// Asked again: a reference may have been taken since Free's check.
void TExtensibleInterfacedPersistent::BeforeDestruction() {
  if (FRefCount.load() != 0) throw rtl::EInvalidPointer("Invalid pointer operation");
  inherited::BeforeDestruction();
}

void TExtensibleInterfacedPersistent::Destruct() {
  // Extensions go first, while this object is still whole, because an extension's
  // BeforeDestruction may still search its owner's list.
  ClearExtensions();
  inherited::Destruct();
}

bool TExtensibleInterfacedPersistent::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<rtl::IInterface>(this, IID, Obj);
}

bool TExtensibleInterfacedPersistent::FindInterface(const TGUID& IID, void** Obj) {
  if (OwnInterface(IID, Obj)) return true;
  // Walking backwards lets a later extension override an earlier one for the same interface. The
  // extension's OwnInterface is asked, not its QueryInterface, which would forward to this object
  // and recurse without end.
  for (size_t i = FExtensions.size(); i-- > 0;) {
    TAggregatedPersistentEx* ext = FExtensions[i];
    if (ext && !ext->Hidden() && ext->OwnInterface(IID, Obj)) return true;
  }
  return false;
}

bool TExtensibleInterfacedPersistent::ExtensionIsStreamable(TAggregatedPersistentEx* Extension) {
  // The name has to lead back to this very class in the registry, since reading finds the class by
  // name. A class with a factory but no registration fails here.
  return rtl::GetClass(Extension->ClassName()) == Extension->ClassType();
}

void TExtensibleInterfacedPersistent::AttachExtension(TAggregatedPersistentEx* Extension) {
  // A descendant already attached counts as a duplicate too. With a TJvDataItemContextTextImpl in
  // the list, a TJvDataItemTextImpl is refused; in the opposite order both fit, because the base
  // class doesn't inherit from the new one.
  if (ExtensionIndexOfClass(Extension->ClassType()) >= 0)
    throw EJvLibException("Implementation of that class already exists");
  FExtensions.push_back(Extension);
}

void TExtensibleInterfacedPersistent::DetachExtension(TAggregatedPersistentEx* Extension) {
  for (size_t i = 0; i < FExtensions.size(); ++i) {
    if (FExtensions[i] != Extension) continue;
    // Erased before Free, so the extension's BeforeDestruction finds no slot left to remove. An
    // extension that isn't in the list is not freed.
    FExtensions.erase(FExtensions.begin() + std::ptrdiff_t(i));
    Extension->Free();
    return;
  }
}

Integer TExtensibleInterfacedPersistent::ExtensionIndexOfClass(rtl::TClass AClass) const {
  // Searches from the end, so of several matches the last attached is returned, the same
  // preference as in FindInterface.
  for (size_t i = FExtensions.size(); i-- > 0;)
    if (FExtensions[i] && FExtensions[i]->InheritsFrom(AClass)) return Integer(i);
  return -1;
}

void TExtensibleInterfacedPersistent::ClearExtensions() {
  // Last first; each leaves the list before it is freed.
  while (!FExtensions.empty()) {
    TAggregatedPersistentEx* ext = FExtensions.back();
    FExtensions.pop_back();
    if (ext) ext->Free();
  }
}

void TExtensibleInterfacedPersistent::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  bool hasData = false;
  for (TAggregatedPersistentEx* ext : FExtensions)
    if (ext && ExtensionIsStreamable(ext)) hasData = true;
  // hasData governs writing only: with no streamable extension the property is left out, yet a
  // stream that has it can still be read.
  Filer->DefineProperty(
      "Extensions", [this](rtl::TReader* r) { ReadExtensions(r); }, [this](rtl::TWriter* w) { WriteExtensions(w); },
      hasData);
}

namespace {
// The item, list and consumer extensions work on the object they extend as
// an item, a list or a consumer: a stream naming one for another kind of
// object would leave it working on nothing.
bool ExtensionFitsOwner(rtl::TClass Class, rtl::TObject* Owner) {
  struct TKind {
    rtl::TClass Extension, Owner;
  };
  // The first matching row decides. TJvDataItemTextImpl descends from TJvDataItemAggregatedObject,
  // so its owner must be a TJvBaseDataItem; a class matching no row is accepted for every owner.
  const TKind kinds[] = {
      {&TJvDataItemAggregatedObject::StaticClass(), &TJvBaseDataItem::StaticClass()},
      {&TJvDataItemsAggregatedObject::StaticClass(), &TJvBaseDataItems::StaticClass()},
      {&TJvDataConsumerAggregatedObject::StaticClass(), &TJvDataConsumer::StaticClass()},
  };
  for (const TKind& k : kinds)
    if (Class->InheritsFrom(k.Extension)) return Owner->InheritsFrom(k.Owner);
  return true;
}
}  // namespace

void TExtensibleInterfacedPersistent::ReadExtensions(rtl::TReader* Reader) {
  // An object nobody references yet stands at 0, and a reference taken and released during reading
  // would free it. The pin holds the count above 0, and UnpinSelf, which also runs on an error,
  // lowers it without freeing.
  PinSelf();
  rtl::TFinally unpinned([this] { UnpinSelf(); });
  if (Reader->NextValue() != rtl::vaCollection) throw rtl::EReadError("Expected collection");
  Reader->ReadValue();
  while (!Reader->EndOfList()) ReadExtension(Reader);
  Reader->ReadListEnd();
}

void TExtensibleInterfacedPersistent::ReadExtension(rtl::TReader* Reader) {
  // Each entry is a list with ClassName first, as WriteExtensions writes it: the class must be
  // known before there is an object to read properties into.
  Reader->ReadListBegin();
  if (!rtl::detail::SameName(Reader->ReadStr(), "ClassName")) throw rtl::EReadError("Missing ClassName property");
  const rtl::TClass cls = rtl::FindClass(Reader->ReadString());
  if (!cls->InheritsFrom(&TAggregatedPersistentEx::StaticClass()) || !ExtensionFitsOwner(cls, this))
    throw rtl::EReadError("Invalid class type");
  // An extension already attached, for instance by InitExtensions, is filled in place, as a second
  // one would be refused by AttachExtension. A new one puts itself in the list, so the pointer
  // isn't stored here.
  const Integer index = ExtensionIndexOfClass(cls);
  TAggregatedPersistentEx* ext = index >= 0 ? FExtensions[size_t(index)] : CreateExtension(cls, this);
  while (!Reader->EndOfList()) Reader->ReadProperty(ext);
  Reader->ReadListEnd();
}

void TExtensibleInterfacedPersistent::WriteExtensions(rtl::TWriter* Writer) {
  TPropPathScope scope(Writer);
  Writer->WriteValue(rtl::vaCollection);
  for (TAggregatedPersistentEx* ext : FExtensions) {
    // The same test as in DefineProperties, so what is announced as data matches what is written.
    if (!ext || !ExtensionIsStreamable(ext)) continue;
    Writer->WriteListBegin();
    Writer->WritePropName("ClassName");
    Writer->WriteString(ext->ClassName());
    Writer->WriteProperties(ext);
    Writer->WriteListEnd();
  }
  Writer->WriteListEnd();
}

// FSaved is a copy of the path, so clearing the writer's path doesn't change it.
TPropPathScope::TPropPathScope(rtl::TWriter* Writer) : FWriter(Writer), FSaved(Writer->PropPath()) {
  FWriter->SetPropPath("");
}

TPropPathScope::~TPropPathScope() { FWriter->SetPropPath(FSaved); }

rtl::HRESULT TAggregatedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
  // With a controller the whole query goes there, even for interfaces this object has. The
  // controller comes back through OwnInterface if this is an attached extension that isn't hidden.
  if (FController) return FController->QueryInterface(IID, Obj);
  if (OwnInterface(IID, Obj)) return rtl::S_OK;
  *Obj = nullptr;
  return rtl::E_NOINTERFACE;
}

// Holding an extension's interface thus keeps its owner alive. Without a controller nothing is
// counted, and Release never frees.
Integer TAggregatedPersistent::AddRef() { return FController ? FController->AddRef() : -1; }

Integer TAggregatedPersistent::Release() { return FController ? FController->Release() : -1; }

bool TAggregatedPersistent::OwnInterface(const TGUID& IID, void** Obj) {
  (void)IID;
  (void)Obj;
  return false;
}

// Neither pointer to the owner is counted. FOwnerAlive starts watching here, before descendants'
// constructors run, so AfterConstruction can tell whether the owner went in between.
TAggregatedPersistentEx::TAggregatedPersistentEx(TExtensibleInterfacedPersistent* AOwner)
    : TAggregatedPersistent(AOwner ? static_cast<rtl::IInterface*>(AOwner) : nullptr),
      FOwner(AOwner),
      FOwnerAlive(AOwner) {}

void TAggregatedPersistentEx::AfterConstruction() {
  inherited::AfterConstruction();
  if (FOwner && !FOwnerAlive.Alive()) {
    // Both are cleared together: a remaining FController would send queries and counting to a
    // freed object.
    FOwner = nullptr;
    FController = nullptr;
  }
  if (FOwner) FOwner->AttachExtension(this);
}

void TAggregatedPersistentEx::BeforeDestruction() {
  // Finds a slot only when the extension is freed directly. DetachExtension and ClearExtensions
  // have taken it out already, and one refused as a duplicate was never in.
  if (FOwner) {
    // Leave the list without freeing anything: the caller frees.
    for (Integer i = 0; i < FOwner->ExtensionCount(); ++i)
      if (FOwner->Extension(i) == this) {
        FOwner->DetachExtensionSlot(i);
        break;
      }
  }
  inherited::BeforeDestruction();
}

void TExtensibleInterfacedPersistent::DetachExtensionSlot(Integer Index) {
  // Index must lie in 0..ExtensionCount()-1, as erase does no range check.
  FExtensions.erase(FExtensions.begin() + Index);
}

// ------------------------------------------------------------ factories

namespace {
struct TFactories {
  std::map<rtl::TClass, TExtensionFactory> Extensions;
  std::map<rtl::TClass, TItemFactory> Items;
  std::map<rtl::TClass, TItemsFactory> Lists;
};
// Built on first use, so registration works whatever the order of static initialization.
TFactories& Factories() {
  static TFactories f;
  return f;
}
template <class F>
F Lookup(const std::map<rtl::TClass, F>& map, rtl::TClass AClass) {
  // Only the exact class matches: a descendant without its own factory isn't made by its base's.
  // Failure is an EReadError, like other faults in a stream.
  const auto it = map.find(AClass);
  if (it == map.end()) throw rtl::EReadError("Invalid class type");
  return it->second;
}
}  // namespace

void RegisterExtensionFactory(rtl::TClass AClass, TExtensionFactory Factory) {
  // Registering a class again replaces its factory.
  Factories().Extensions[AClass] = Factory;
}
void RegisterItemFactory(rtl::TClass AClass, TItemFactory Factory) { Factories().Items[AClass] = Factory; }
void RegisterItemsFactory(rtl::TClass AClass, TItemsFactory Factory) { Factories().Lists[AClass] = Factory; }

TAggregatedPersistentEx* CreateExtension(rtl::TClass AClass, TExtensibleInterfacedPersistent* Owner) {
  return Lookup(Factories().Extensions, AClass)(Owner);
}
TJvBaseDataItem* CreateItem(rtl::TClass AClass, IJvDataItems* OwnerList) {
  return Lookup(Factories().Items, AClass)(OwnerList);
}
TJvBaseDataItems* CreateItems(rtl::TClass AClass, IJvDataItem* ParentItem) {
  return Lookup(Factories().Lists, AClass)(ParentItem);
}

// ------------------------------------------------------------ free routines

bool FindListInterface(IJvDataItem* Item, const TGUID& IID, void** Obj) {
  // The queries below may free the item. The reference then reads as none instead of dangling.
  TJvDataItemRef item = Item;
  *Obj = nullptr;
  while (item) {
    IPtr<IJvDataItems> list = item->OwnerList();
    if (!list) break;
    // S_OK with a null pointer counts as no answer, and the walk goes on.
    if (list->QueryInterface(IID, Obj) == rtl::S_OK && *Obj) return true;
    *Obj = nullptr;
    // One level up, to the item this list hangs from. A top list has none, which ends the loop.
    item = list->ParentItem();
  }
  return false;
}

IPtr<IJvDataItemsPainter> FindItemsPainter(IJvDataItem* Item) {
  IPtr<IJvDataItemsPainter> painter;
  void* raw = nullptr;
  // Attach takes over the reference the query returned; adding another would leak one.
  if (FindListInterface(Item, IJvDataItemsPainter::IID, &raw)) painter.Attach(static_cast<IJvDataItemsPainter*>(raw));
  return painter;
}

TJvProviderDrawStates ToProviderDrawStates(gui::TOwnerDrawState State) {
  // Only the low eight bits carry over, in the same positions: 0x105 becomes 0x05.
  return TJvProviderDrawStates::FromBits(State.Bits() & 0xFF);
}

void EnterConsumerContext(IJvDataProvider* Provider, IJvDataConsumer* Consumer, IJvDataContext* Context) {
  Provider->PushConsumer(Consumer);
  // If PushContext raises, the consumer comes off again, so the two stacks stay paired.
  rtl::TFinally undo([Provider] { Provider->PopConsumer(); });
  Provider->PushContext(Context);
  undo.Dismiss();
}

// The consumer that entered is not asked for: one of its own handlers may
// have freed it inside the access it leaves (consumers are not counted, so
// the provider's entry for it dangles then). Its entry is only taken off;
// the context, which references keep, is what goes back on a failure.
void LeaveConsumerContext(IJvDataProvider* Provider) {
  // Read before the pop, after which the provider would answer with the outer context.
  IPtr<IJvDataContext> context = Provider->CurrentContext();
  Provider->PopContext();
  rtl::TFinally undo([&] { Provider->PushContext(context.Get()); });
  Provider->PopConsumer();
  undo.Dismiss();
}

// The answers are the provider's and the consumer's: one may free the item
// it is asked about (an item of a list that owns its items is not kept by
// a reference). An item gone so is hidden, and nothing of it is touched.
Byte ItemVisibility(IJvDataItem* Item) {
  if (!Item) return kVisibilityUndecided;
  const rtl::TObjectWatch alive(Item->Implementor());
  Byte result = kVisibilityUndecided;
  IPtr<IJvDataItems> list = Item->OwnerList();
  IPtr<IJvDataProvider> provider = list ? list->OwningProvider() : nullptr;
  if (provider) {
    IPtr<IJvDataConsumer> consumer = provider->CurrentConsumer();
    IPtr<IJvDataConsumerItemState> state;
    if (consumer && rtl::Supports(consumer, state)) result = state->ItemVisibleFor(Item);
  }
  if (!alive.Alive()) return kVisibilityHidden;
  // The consumer's answer stands unless it is 2 or 3; only then is the item itself asked.
  if (result == 2 || result == 3) {
    IPtr<IJvDataItemState> own;
    if (rtl::Supports(Item, own)) {
      // The answer may free the item, and then raise: its reference is
      // dropped, not released, however the call ends.
      rtl::TFinally forget([&] {
        if (!alive.Alive()) own.Detach();
      });
      result = own->ItemVisible();
    }
    if (!alive.Alive()) return kVisibilityHidden;
  }
  return result;
}

std::string NewItemID() {
  const TGUID g = rtl::CreateGUID();
  Byte bytes[16];
  // D1, D2 and D3 are laid out low byte first: a D1 of 0x12345678 gives 78 56 34 12, so the ID
  // begins with "78563412". D4 is copied in order.
  for (int i = 0; i < 4; ++i) bytes[i] = Byte(g.D1 >> (8 * i));
  bytes[4] = Byte(g.D2);
  bytes[5] = Byte(g.D2 >> 8);
  bytes[6] = Byte(g.D3);
  bytes[7] = Byte(g.D3 >> 8);
  for (int i = 0; i < 8; ++i) bytes[8 + i] = g.D4[i];
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id(32, '0');
  for (int i = 0; i < 16; ++i) {
    // High half first, so byte 0x0A gives "0A" and the length stays 32.
    id[size_t(2 * i)] = kHex[bytes[i] >> 4];
    id[size_t(2 * i + 1)] = kHex[bytes[i] & 15];
  }
  return id;
}

// ------------------------------------------------------------ start-up

void InitializeJvDataProvider() {
  // Two calls are needed because extensions don't descend from TExtensibleInterfacedPersistent.
  if (rtl::ClassGroupOf(&gui::TControl::StaticClass())) {
    rtl::GroupDescendentsWith(&TExtensibleInterfacedPersistent::StaticClass(), &gui::TControl::StaticClass());
    rtl::GroupDescendentsWith(&TAggregatedPersistent::StaticClass(), &gui::TControl::StaticClass());
  }
  RegisterDataClass<TJvDataItemsList>();
  RegisterDataClass<TJvCustomDataItemsImages>();
  RegisterDataClass<TJvCustomDataItemsTextRenderer>();
  RegisterDataClass<TJvBaseDataItemsListManagement>();
  RegisterDataClass<TJvBaseDataItem>();
  RegisterDataClass<TJvDataItemTextImpl>();
  RegisterDataClass<TJvDataItemImageImpl>();
  RegisterDataClass<TJvDataItemContextTextImpl>();
  RegisterDataClass<TJvDataItemBlockableTextImpl>();
  // Classes registered without RegisterDataClass get no factory: their constructors take other
  // arguments than the three factory kinds pass.
  rtl::RegisterClass(&TJvDataConsumer::StaticClass());
  RegisterDataClass<TJvDataConsumerItemSelect>();
  rtl::RegisterClass(&TJvDataContexts::StaticClass());
  rtl::RegisterClass(&TJvDataContext::StaticClass());
  rtl::RegisterClass(&TJvManagedDataContext::StaticClass());
  rtl::RegisterClass(&TJvFixedDataContext::StaticClass());
  // Not registered, so never streamed; its factory lets consumers make it.
  RegisterDataFactory<TJvDataConsumerViewList>();
  RegisterDataProviderProperties();
}

void FinalizeJvDataProvider() {
  // Must mirror the classes registered at start-up. The factory maps keep their entries, so the
  // Create functions still work afterwards.
  rtl::UnRegisterClasses({&TJvDataItemsList::StaticClass(), &TJvCustomDataItemsImages::StaticClass(),
                          &TJvCustomDataItemsTextRenderer::StaticClass(),
                          &TJvBaseDataItemsListManagement::StaticClass(), &TJvBaseDataItem::StaticClass(),
                          &TJvDataItemTextImpl::StaticClass(), &TJvDataItemImageImpl::StaticClass(),
                          &TJvDataItemContextTextImpl::StaticClass(), &TJvDataItemBlockableTextImpl::StaticClass(),
                          &TJvDataConsumer::StaticClass(), &TJvDataConsumerItemSelect::StaticClass(),
                          &TJvDataContexts::StaticClass(), &TJvDataContext::StaticClass(),
                          &TJvManagedDataContext::StaticClass(), &TJvFixedDataContext::StaticClass()});
}

}  // namespace controls
