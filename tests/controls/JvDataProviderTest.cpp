// The item data-provider framework over a small provider made here: items
// and paths, interface lookup through extensions, streaming, contexts, the
// consumer, its view list and the text extensions and renderer.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <utility>

#include "ExtendedControlsFixture.h"
#include "support/FreeOnEvent.h"
#include "tests/controls/DataProviderStub.h"
#include "controls/JvDataProvider.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Writer.h"

using namespace controls;

namespace {

// ------------------------------------------------------------ fixtures

// An item that answers its own visibility.
class TTestItem : public TJvBaseDataItem, public IJvDataItemState {
  RTL_DECLARE_CLASS(TTestItem, TJvBaseDataItem)
 public:
  using TJvBaseDataItem::TJvBaseDataItem;
  Byte Visibility = kVisibilityUndecided;
  bool Fixed = false;  // answers that it cannot be deleted
  Byte ItemVisible() override { return Visibility; }
  bool CanDelete() override { return !Fixed; }

 protected:
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemState>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
  }
};

// An owner a test puts in and out of its loading state, as a reader does.
class TLoadingOwner : public rtl::TComponent {
  RTL_DECLARE_CLASS(TLoadingOwner, rtl::TComponent)
 public:
  using rtl::TComponent::TComponent;
  void SetLoading(bool Loading) {
    if (Loading) FComponentState.Include(rtl::csLoading);
    else FComponentState.Exclude(rtl::csLoading);
  }
};

// An item whose visibility question runs a handler first.
class TAskingItem : public TTestItem {
  RTL_DECLARE_CLASS(TAskingItem, TTestItem)
 public:
  using TTestItem::TTestItem;
  std::function<void()> OnAsk;
  Byte ItemVisible() override {
    if (OnAsk) OnAsk();
    return kVisibilityShown;
  }
};

// A consumer stand-in that answers visibility for items.
class TVisibilityConsumer : public rtl::TInterfacedObject, public IJvDataConsumer, public IJvDataConsumerItemState {
  RTL_DECLARE_CLASS(TVisibilityConsumer, rtl::TInterfacedObject)
 public:
  Byte Answer = kVisibilityUndecided;
  std::function<void()> OnAsk;
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override {
    if (rtl::GetInterfaces<IJvDataConsumer, IJvDataConsumerItemState>(this, IID, Obj)) return rtl::S_OK;
    return inherited::QueryInterface(IID, Obj);
  }
  rtl::TComponent* OwnerComponent() override { return nullptr; }
  bool HasAttribute(Integer) override { return false; }
  Byte ItemVisibleFor(IJvDataItem*) override {
    if (OnAsk) OnAsk();
    return Answer;
  }
};

using TTestProvider = testsupport::TDataProviderStub;

// Two extensions answering the same interface, one of them hidden.
class TAnswerA : public TJvDataItemAggregatedObject, public IJvDataItemExecute {
  RTL_DECLARE_CLASS(TAnswerA, TJvDataItemAggregatedObject)
 public:
  using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemExecute>(this, IID, Obj);
  }
  void Execute(rtl::TComponent*) override {}
};
class TAnswerB : public TJvDataItemAggregatedObject, public IJvDataItemExecute {
  RTL_DECLARE_CLASS(TAnswerB, TJvDataItemAggregatedObject)
 public:
  using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
  bool HiddenFlag = false;
  bool Hidden() override { return HiddenFlag; }
  bool OwnInterface(const rtl::TGUID& IID, void** Obj) override {
    return rtl::GetInterfaces<IJvDataItemExecute>(this, IID, Obj);
  }
  void Execute(rtl::TComponent*) override {}
};
// An extension of no particular kind of object, and one whose class is
// known to the class registry but has no factory to make it.
class TAnyObjectExtension : public TAggregatedPersistentEx {
  RTL_DECLARE_CLASS(TAnyObjectExtension, TAggregatedPersistentEx)
 public:
  using TAggregatedPersistentEx::TAggregatedPersistentEx;
};
class TFactorylessExtension : public TAggregatedPersistentEx {
  RTL_DECLARE_CLASS(TFactorylessExtension, TAggregatedPersistentEx)
 public:
  using TAggregatedPersistentEx::TAggregatedPersistentEx;
};
// An item class and a list class the class registry knows without a
// factory to make them.
class TFactorylessItem : public TJvBaseDataItem {
  RTL_DECLARE_CLASS(TFactorylessItem, TJvBaseDataItem)
 public:
  using TJvBaseDataItem::TJvBaseDataItem;
};
class TFactorylessList : public TJvDataItemsList {
  RTL_DECLARE_CLASS(TFactorylessList, TJvDataItemsList)
 public:
  using TJvDataItemsList::TJvDataItemsList;
};
// A second class of item list, for a stream that replaces an item's list.
class TOtherItemsList : public TJvDataItemsList {
  RTL_DECLARE_CLASS(TOtherItemsList, TJvDataItemsList)
 public:
  using TJvDataItemsList::TJvDataItemsList;
};
class TUnregisteredItem : public TJvBaseDataItem {
  RTL_DECLARE_CLASS(TUnregisteredItem, TJvBaseDataItem)
 public:
  using TJvBaseDataItem::TJvBaseDataItem;
};

// An extensible object whose own teardown hands it out once (a reference
// taken after Free's first check), and that tells when it is destroyed.
class TLateHeld : public TExtensibleInterfacedPersistent {
  RTL_DECLARE_CLASS(TLateHeld, TExtensibleInterfacedPersistent)
 public:
  IPtr<rtl::IInterface>* HandTo = nullptr;
  bool* Destroyed = nullptr;
  void BeforeDestruction() override {
    if (HandTo) *std::exchange(HandTo, nullptr) = static_cast<rtl::IInterface*>(this);
    inherited::BeforeDestruction();
  }

 protected:
  void Destruct() override {
    if (Destroyed) *Destroyed = true;
    inherited::Destruct();
  }
};

// A component publishing an item list, so the list travels inside a form
// stream and its text form.
class TListHolder : public rtl::TComponent {
  RTL_DECLARE_CLASS(TListHolder, rtl::TComponent)
 public:
  using rtl::TComponent::TComponent;
  TJvDataItemsList* List() const { return FList; }
  void SetList(TJvDataItemsList*) {}
  TJvDataItemsList* FList = nullptr;
};
constexpr rtl::TPropInfo kHolderProps[] = {rtl::Prop<&TListHolder::List, &TListHolder::SetList>("List")};

// A consumer extension that counts what it is told, and may detach itself
// or another as it hears of a view change.
class TTellingExtension : public TJvDataConsumerAggregatedObject {
  RTL_DECLARE_CLASS(TTellingExtension, TJvDataConsumerAggregatedObject)
 public:
  using TJvDataConsumerAggregatedObject::TJvDataConsumerAggregatedObject;
  int* Told = nullptr;
  TAggregatedPersistentEx* Detach = nullptr;
  void OtherViewChanged(TJvDataConsumerAggregatedObject*) override {
    if (Told) ++*Told;
    if (TAggregatedPersistentEx* gone = std::exchange(Detach, nullptr)) ConsumerImpl()->DetachExtension(gone);
  }
  bool Survives = false;
  bool SurvivesProviderSwitch() override { return Survives; }
  bool SurvivesContextSwitch() override { return Survives; }
  void ProviderSwitched() override { OtherViewChanged(nullptr); }
  void ContextSwitched() override { OtherViewChanged(nullptr); }
};
// One extension of a class to an object: two more of the kind.
class TTellingExtension2 : public TTellingExtension {
  RTL_DECLARE_CLASS(TTellingExtension2, TTellingExtension)
 public:
  using TTellingExtension::TTellingExtension;
};
class TTellingExtension3 : public TTellingExtension {
  RTL_DECLARE_CLASS(TTellingExtension3, TTellingExtension)
 public:
  using TTellingExtension::TTellingExtension;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTestItem)
RTL_IMPLEMENT_CLASS(TLoadingOwner)
RTL_IMPLEMENT_CLASS(TAskingItem)
RTL_IMPLEMENT_CLASS(TVisibilityConsumer)
RTL_IMPLEMENT_CLASS(TAnswerA)
RTL_IMPLEMENT_CLASS(TAnswerB)
RTL_IMPLEMENT_CLASS(TAnyObjectExtension)
RTL_IMPLEMENT_CLASS(TFactorylessExtension)
RTL_IMPLEMENT_CLASS(TTellingExtension)
RTL_IMPLEMENT_CLASS(TTellingExtension2)
RTL_IMPLEMENT_CLASS(TTellingExtension3)
RTL_IMPLEMENT_CLASS(TOtherItemsList)
RTL_IMPLEMENT_CLASS(TFactorylessItem)
RTL_IMPLEMENT_CLASS(TFactorylessList)
RTL_IMPLEMENT_CLASS(TUnregisteredItem)
RTL_IMPLEMENT_CLASS(TListHolder)
RTL_IMPLEMENT_CLASS(TLateHeld)

namespace {

void StartOnce() {
  exttest::StartUnits();
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDataClass<TTestItem>();
  RegisterDataClass<TAnswerA>();
  RegisterDataClass<TAnswerB>();
  RegisterDataFactory<TUnregisteredItem>();
  RegisterDataClass<TAnyObjectExtension>();
  RegisterDataClass<TOtherItemsList>();
  rtl::RegisterClass(&TFactorylessExtension::StaticClass());
  rtl::RegisterClass(&TFactorylessItem::StaticClass());
  rtl::RegisterClass(&TFactorylessList::StaticClass());
  rtl::RegisterProperties(TListHolder::StaticClass(), kHolderProps);
  rtl::RegisterClass(&TListHolder::StaticClass());
}

// Adds an item of class T with an ID and a text to a list.
template <class T = TTestItem>
T* AddItem(TJvDataItemsList* list, const std::string& id, const std::string& text = "") {
  T* item = rtl::Create<T>(static_cast<IJvDataItems*>(list));
  item->SetID(id);
  if (!text.empty()) rtl::Create<TJvDataItemTextImpl>(item)->SetText(text);
  list->StoreItem(item);
  return item;
}

TJvDataItemsList* SubList(TJvBaseDataItem* parent) {
  return rtl::Create<TJvDataItemsList>(static_cast<IJvDataItem*>(parent));
}

// The tree:  A (B, C (G), D)  S  T  DUP  DUP
struct TTree {
  IPtr<TTestProvider> Provider;
  TJvDataItemsList* Top;
  TTestItem *A, *B, *C, *D, *G, *S, *T, *Dup1, *Dup2;
  TJvDataItemsList *ASub, *CSub;

  TTree() {
    Provider = rtl::Create<TTestProvider>();
    Top = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(Provider.Get()));
    Provider->Top = static_cast<IJvDataItems*>(Top);
    A = AddItem(Top, "A", "Alpha");
    S = AddItem(Top, "S", "Sierra");
    T = AddItem(Top, "T", "Tango");
    Dup1 = AddItem(Top, "DUP");
    Dup2 = AddItem(Top, "DUP");
    ASub = SubList(A);
    B = AddItem(ASub, "B", "Bravo");
    C = AddItem(ASub, "C", "Charlie");
    D = AddItem(ASub, "D", "Delta");
    CSub = SubList(C);
    G = AddItem(CSub, "G", "Golf");
  }
  ~TTree() {
    Provider->Top.Reset();  // the list holds the provider: break the cycle
    Provider->Contexts.Reset();
  }
  // List given list management, and its editing.
  static IPtr<IJvDataItemsEditing> Editable(TJvDataItemsList* List) {
    rtl::Create<TJvBaseDataItemsListManagement>(List);
    IPtr<IJvDataItemsEditing> edit;
    EXPECT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(List), edit));
    return edit;
  }
  // A consumer of the provider, with no extension of its own.
  TJvDataConsumer* NewConsumer() const {
    auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{});
    consumer->AssignProvider(Provider.Get());
    return consumer;
  }
  // The provider's contexts "First" and "Second", and consumers that ask
  // for an item selection.
  void GiveTwoContextsAndItemSelection() {
    auto* top = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(Provider.Get()), nullptr, nullptr);
    Provider->Contexts = static_cast<IJvDataContextList*>(top);
    top->AddContext(rtl::Create<TJvDataContext>(top, "First"));
    top->AddContext(rtl::Create<TJvDataContext>(top, "Second"));
    Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
  }
};

std::string IdOf(const IPtr<IJvDataItem>& item) { return item ? item->ReadID() : "<none>"; }

std::string Text(IJvDataItem* item) {
  IPtr<IJvDataItemText> text;
  return rtl::Supports(item, text) ? text->Text() : "<no text>";
}

class DataProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { StartOnce(); }
};

// ------------------------------------------------------------ items

TEST_F(DataProviderTest, NewItemIdsAre32UpperHexDigitsAndDistinct) {
  std::set<std::string> ids;
  const std::regex form("^[0-9A-F]{32}$");
  for (int i = 0; i < 2000; ++i) {
    const std::string id = NewItemID();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 2000u);
  TTree tree;
  TJvBaseDataItem* fresh = rtl::Create<TJvBaseDataItem>(static_cast<IJvDataItems*>(tree.Top));
  EXPECT_TRUE(std::regex_match(fresh->ID(), form));
  fresh->Free();
}

// An item of no list is its references' to free: counted, named in no
// provider's component, an ancestor of nothing and a descendant of nothing;
// a Free while it is referenced is refused, and the last reference frees it.
TEST_F(DataProviderTest, AnItemOfNoListIsCountedAndRefusesAFreeWhileHeld) {
  TTree t;
  auto* impl = rtl::Create<TTestItem>(nullptr);
  IPtr<IJvDataItem> lone = static_cast<IJvDataItem*>(impl);
  impl->SetID("LONE");
  rtl::Create<TJvDataItemTextImpl>(impl)->SetText("alone");
  EXPECT_EQ(impl->RefCount(), 1);
  EXPECT_FALSE(lone->OwnerList());
  EXPECT_EQ(lone->PositionInList(), -1);
  EXPECT_EQ(impl->GetNamePath(), "Unknown: Item[LONE]");
  EXPECT_FALSE(lone->IsAncestorOf(t.G, false));
  EXPECT_FALSE(t.A->IsAncestorOf(lone.Get(), false));
  EXPECT_FALSE(t.A->IsAncestorOf(nullptr, false));
  EXPECT_THROW(impl->Free(), rtl::EInvalidPointer);
  EXPECT_EQ(impl->RefCount(), 1);
  EXPECT_EQ(Text(lone.Get()), "alone");
  // No provider to ask: the item's own answer decides; no list, no painter.
  impl->Visibility = kVisibilityHidden;
  EXPECT_EQ(ItemVisibility(lone.Get()), kVisibilityHidden);
  EXPECT_FALSE(FindItemsPainter(lone.Get()));
  lone.Reset();  // the last reference frees it (the leak checker sees the rest)
}

// A reference taken while the object is being freed (after the first
// check) refuses the Free late: the object is neither destroyed nor
// unusable, and the last release frees it.
TEST_F(DataProviderTest, AReferenceTakenWhileFreeingRefusesTheFreeLate) {
  bool destroyed = false;
  IPtr<rtl::IInterface> held;
  auto* object = rtl::Create<TLateHeld>();
  object->HandTo = &held;
  object->Destroyed = &destroyed;
  ASSERT_EQ(object->RefCount(), 0);
  EXPECT_THROW(object->Free(), rtl::EInvalidPointer);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->RefCount(), 1);
  EXPECT_EQ(held.Get(), static_cast<rtl::IInterface*>(object));
  held.Reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(DataProviderTest, PathsIndexPathsAndLookup) {
  TTree t;
  IJvDataItems* top = t.Top;
  IJvDataItems* aSub = t.ASub;
  const struct {
    IJvDataItems* From;
    const char* Path;
    const char* Expected;
  } cases[] = {
      {top, "A/B", "B"},      {top, "A\\B", "B"},   {top, "a/b", "B"},      {top, "X/S", "S"},
      {top, "A/C/G", "G"},    {aSub, "../S", "S"},  {aSub, "/T", "T"},      {top, "A/Q", "<none>"},
      {top, "S/B", "<none>"}, {top, "", "<none>"},  {aSub, "C\\G", "G"},
  };
  for (const auto& c : cases) EXPECT_EQ(IdOf(c.From->ItemByPath(c.Path)), c.Expected) << c.Path;

  // Of two items with one ID, the one with the higher index answers.
  EXPECT_EQ(top->ItemByPath("DUP")->Implementor(), t.Dup2);

  IPtr<IJvDataIDLookup> lookup;
  ASSERT_TRUE(rtl::Supports(top, lookup));
  EXPECT_EQ(IdOf(lookup->FindID("G", true)), "G");
  EXPECT_EQ(IdOf(lookup->FindID("G", false)), "<none>");

  EXPECT_EQ(IdOf(top->ItemByIndexPath({0, 1, 0})), "G");
  EXPECT_EQ(IdOf(top->ItemByIndexPath({})), "<none>");
  EXPECT_EQ(t.G->PositionInList(), 0);
  EXPECT_EQ(t.D->PositionInList(), 2);
  EXPECT_TRUE(t.A->IsAncestorOf(t.G, false));
  EXPECT_FALSE(t.A->IsAncestorOf(t.G, true));
  EXPECT_TRUE(t.C->IsAncestorOf(t.G, true));
  EXPECT_FALSE(t.S->IsAncestorOf(t.G, false));
  EXPECT_THROW(top->ItemAt(99), rtl::EListError);
}

TEST_F(DataProviderTest, InterfaceLookupOrderAndDuplicateExtensions) {
  TTree t;
  TAnswerA* a = rtl::Create<TAnswerA>(t.S);
  TAnswerB* b = rtl::Create<TAnswerB>(t.S);
  IPtr<IJvDataItemExecute> exec;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItem*>(t.S), exec));
  EXPECT_EQ(dynamic_cast<TAnswerB*>(exec.Get()), b);  // the later attached wins
  exec.Reset();
  b->HiddenFlag = true;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItem*>(t.S), exec));
  EXPECT_EQ(dynamic_cast<TAnswerA*>(exec.Get()), a);  // a hidden one is never asked
  exec.Reset();

  // The object's own table answers before any extension.
  IPtr<IJvDataItem> self;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItem*>(t.S), self));
  EXPECT_EQ(self.Get(), static_cast<IJvDataItem*>(t.S));

  const Integer before = t.S->ExtensionCount();
  try {
    rtl::Create<TAnswerA>(t.S);
    FAIL() << "a second extension of one class was attached";
  } catch (const EJvLibException& e) {
    EXPECT_STREQ(e.what(), "Implementation of that class already exists");
  }
  EXPECT_EQ(t.S->ExtensionCount(), before);
  t.S->DetachExtension(a);
  EXPECT_EQ(t.S->ExtensionCount(), before - 1);
  t.S->DetachExtension(a);  // no longer attached: nothing
  EXPECT_EQ(t.S->ExtensionCount(), before - 1);
  // An extension freed by its caller leaves its object's list.
  EXPECT_EQ(b->Controller().Get(), static_cast<rtl::IInterface*>(static_cast<IJvDataItem*>(t.S)));
  b->Free();
  EXPECT_EQ(t.S->ExtensionCount(), before - 2);

  // An extension of no object answers only for itself, and is not counted.
  const std::pair<TAggregatedPersistentEx*, rtl::TGUID> lone[] = {
      {rtl::Create<TAnswerA>(nullptr), IJvDataItemExecute::IID},
      {rtl::Create<TJvBaseDataItemsListManagement>(nullptr), IJvDataItemsEditing::IID}};
  for (auto [alone, own] : lone) {
    SCOPED_TRACE(alone->ClassName());
    void* obj = &obj;
    EXPECT_EQ(alone->QueryInterface(IJvDataItem::IID, &obj), rtl::E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(alone->QueryInterface(own, &obj), rtl::S_OK);
    EXPECT_NE(obj, nullptr);
    EXPECT_EQ(alone->AddRef(), -1);
    EXPECT_EQ(alone->Release(), -1);
    EXPECT_FALSE(alone->Controller());
    alone->Free();
  }
}

TEST_F(DataProviderTest, ListEditingAnnouncesAndRefusesUndeletableItems) {
  TTree t;
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  t.Provider->Changes.clear();
  edit->DeleteItem(1);  // S
  ASSERT_EQ(t.Provider->Changes.size(), 2u);
  EXPECT_EQ(t.Provider->Changes[0].Reason, prcItemDeleted);
  EXPECT_EQ(t.Top->ItemCount(), 4);
  EXPECT_EQ(IdOf(t.Top->ItemAt(1)), "T");

  IPtr<IJvDataItem> item = t.Top->ItemAt(0);
  edit->RemoveItem(item);
  EXPECT_FALSE(item);  // the caller's reference is cleared
  EXPECT_EQ(t.Top->ItemCount(), 3);

  TJvDataItemsList* other = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(t.Provider.Get()));
  IPtr<IJvDataItems> keep = static_cast<IJvDataItems*>(other);
  TTestItem* fresh = rtl::Create<TTestItem>(static_cast<IJvDataItems*>(t.Top));
  edit->AddItem(fresh);
  EXPECT_EQ(t.Top->ItemCount(), 4);
  // An item that cannot be deleted is neither deleted nor removed.
  fresh->Fixed = true;
  t.Provider->Changes.clear();
  EXPECT_THROW(edit->DeleteItem(3), EJvLibDataItems);
  IPtr<IJvDataItem> fixed = static_cast<IJvDataItem*>(fresh);
  EXPECT_THROW(edit->RemoveItem(fixed), EJvLibDataItems);
  EXPECT_EQ(t.Top->ItemCount(), 4);
  EXPECT_TRUE(t.Provider->Changes.empty());
  fixed.Reset();
  fresh->Fixed = false;
  edit->ClearItems();
  EXPECT_EQ(t.Top->ItemCount(), 0);
}

// ------------------------------------------------------------ streaming

std::string WriteList(TJvBaseDataItems* list, const std::string& path = "") {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  {
    rtl::TWriter* writer = rtl::Create<rtl::TWriter>(stream, 4096);
    writer->SetPropPath(path);
    writer->WriteProperties(list);
    EXPECT_EQ(writer->PropPath(), path);  // put back after the nested entries
    writer->WriteListEnd();
    writer->Free();
  }
  std::string bytes(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
  stream->Free();
  return bytes;
}

void ReadList(TJvBaseDataItems* list, const std::string& bytes) {
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  stream->Write(bytes.data(), Integer(bytes.size()));
  stream->SetPosition(0);
  rtl::TReader* reader = rtl::Create<rtl::TReader>(stream, 4096);
  try {
    while (!reader->EndOfList()) reader->ReadProperty(list);
  } catch (...) {
    reader->Free();
    stream->Free();
    throw;
  }
  reader->Free();
  stream->Free();
}

TEST_F(DataProviderTest, ItemsStreamWithSubItemsAndExtensionsThroughTheTextForm) {
  TTree t;
  AddItem<TUnregisteredItem>(t.Top, "SKIPPED");
  TListHolder* holder = rtl::Create<TListHolder>(nullptr);
  holder->SetName("Holder");
  holder->FList = t.Top;
  const Integer itemRefs = t.A->RefCount(), subListRefs = t.ASub->RefCount();
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteComponent(holder);
  // Asking an item for its sub-list while writing leaves both counts alone.
  EXPECT_EQ(t.A->RefCount(), itemRefs);
  EXPECT_EQ(t.ASub->RefCount(), subListRefs);
  const std::string binary(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
  stream->Free();
  const std::string text = rtl::ObjectBinaryToText(binary);
  EXPECT_NE(text.find("List.Items = <"), std::string::npos) << text;
  EXPECT_NE(text.find("ClassName = 'TJvDataItemTextImpl'"), std::string::npos) << text;
  EXPECT_NE(text.find("SubItems = <"), std::string::npos) << text;
  EXPECT_NE(text.find("Text = 'Golf'"), std::string::npos) << text;
  EXPECT_EQ(text.find("SKIPPED"), std::string::npos) << "an unregistered item class was written";
  EXPECT_EQ(text.find("List.ID"), std::string::npos) << "nested names carry the owner's path";

  TTree copy;
  TJvDataItemsList* fresh = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(copy.Provider.Get()));
  IPtr<IJvDataItems> keep = static_cast<IJvDataItems*>(fresh);
  holder->FList = fresh;
  rtl::TMemoryStream* in = rtl::Create<rtl::TMemoryStream>();
  const std::string again = rtl::ObjectTextToBinary(text);
  in->Write(again.data(), Integer(again.size()));
  in->SetPosition(0);
  in->ReadComponent(holder);
  in->Free();
  holder->Free();

  ASSERT_EQ(fresh->ItemCount(), 5);
  const char* ids[] = {"A", "S", "T", "DUP", "DUP"};
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(fresh->ItemAt(i)->ReadID(), ids[i]);
  EXPECT_EQ(Text(fresh->ItemAt(0).Get()), "Alpha");
  IPtr<IJvDataItem> g = fresh->ItemByPath("A/C/G");
  ASSERT_TRUE(g);
  EXPECT_EQ(Text(g.Get()), "Golf");
  EXPECT_TRUE(fresh->ItemAt(0)->IsAncestorOf(g.Get(), false));
}

TEST_F(DataProviderTest, StreamErrorsAndListsWithoutStreamableItems) {
  TTree t;
  TJvDataItemsList* lone = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(t.Provider.Get()));
  IPtr<IJvDataItems> keep = static_cast<IJvDataItems*>(lone);
  AddItem<TUnregisteredItem>(lone, "X");
  const std::string bytes = WriteList(lone, "Outer.");
  // "Outer.Items", an empty collection, the end of the properties.
  const std::string expected = std::string("\x0BOuter.Items") + char(rtl::vaCollection) + char(rtl::vaNull) +
                               char(rtl::vaNull);
  EXPECT_EQ(bytes, expected);
  // Asked of its own, of none: an unregistered class's item is not
  // streamable, and no item is none.
  EXPECT_FALSE(lone->ItemIsStreamable(lone->ItemAt(0).Get()));
  EXPECT_FALSE(lone->ItemIsStreamable(nullptr));

  auto readError = [&](const std::string& payload) -> std::string {
    TJvDataItemsList* list = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(t.Provider.Get()));
    IPtr<IJvDataItems> hold = static_cast<IJvDataItems*>(list);
    try {
      ReadList(list, std::string("\x05Items") + payload + char(rtl::vaNull));
    } catch (const rtl::Exception& e) {
      return e.Message;
    }
    return "no error";
  };
  const char coll = char(rtl::vaCollection), list = char(rtl::vaList), nul = char(rtl::vaNull),
             str = char(rtl::vaString);
  EXPECT_NE(readError(std::string(1, list)).find("Expected collection"), std::string::npos);
  EXPECT_NE(readError(std::string{coll, list} + "\x04Name" + str + "\x01X").find("Missing ClassName property"),
            std::string::npos);
  EXPECT_NE(readError(std::string{coll, list} + "\x09" "ClassName" + str + "\x10TJvDataItemsList")
                .find("Invalid class type"),
            std::string::npos);
  EXPECT_NE(readError(std::string{coll, list} + "\x09" "ClassName" + str + "\x06TNoSuch").find("not found"),
            std::string::npos);
  (void)nul;
}

// Reads a holder's text form into a fresh list of a tree of its own and
// hands the list to Check while it lives: the read's error, or "".
std::string ReadIntoFreshList(const std::string& text, const std::function<void(TJvDataItemsList*)>& Check) {
  TTree copy;
  TJvDataItemsList* fresh = rtl::Create<TJvDataItemsList>(static_cast<IJvDataProvider*>(copy.Provider.Get()));
  IPtr<IJvDataItems> keep = static_cast<IJvDataItems*>(fresh);
  TListHolder* holder = rtl::Create<TListHolder>(nullptr);
  rtl::TFinally freed([&] { holder->Free(); });
  holder->FList = fresh;
  const std::string bin = rtl::ObjectTextToBinary(text);
  rtl::TMemoryStream* in = rtl::Create<rtl::TMemoryStream>();
  rtl::TFinally closed([&] { in->Free(); });
  in->Write(bin.data(), Integer(bin.size()));
  in->SetPosition(0);
  try {
    in->ReadComponent(holder);
  } catch (const rtl::Exception& e) {
    return e.Message;
  }
  Check(fresh);
  return "";
}

// Reads a one-item list whose item has the given properties (the text
// form's lines): the read's error, or "read: ", the classes of the item's
// extensions and, for a sub-list, its class and its items' IDs.
std::string ReadItemExtensions(const std::string& extensions) {
  std::string read = "read: ";
  const std::string error = ReadIntoFreshList(
      "object Holder: TListHolder\n  List.Items = <\n    item\n      ClassName = 'TTestItem'\n" + extensions +
          "    end>\nend\n",
      [&](TJvDataItemsList* fresh) {
        if (fresh->ItemCount() != 1) {
          read = "items read: " + std::to_string(fresh->ItemCount());
          return;
        }
        auto* item = dynamic_cast<TJvBaseDataItem*>(fresh->ItemAt(0)->Implementor());
        for (Integer i = 0; i < item->ExtensionCount(); ++i)
          if (!dynamic_cast<TJvBaseDataItemSubItems*>(item->Extension(i))) read += item->Extension(i)->ClassName();
        if (IPtr<IJvDataItems> sub; rtl::Supports(static_cast<IJvDataItem*>(item), sub)) {
          read += std::string(" sub ") + sub->Implementor()->ClassName();
          for (Integer i = 0; i < sub->ItemCount(); ++i) read += " " + sub->ItemAt(i)->ReadID();
        }
      });
  return error.empty() ? read : error;
}

// A stream that names an extension of another kind of object (a consumer's
// or a list's extension among an item's) is refused: such an extension
// worked on nothing (a selection's Item reached through a nil consumer).
TEST_F(DataProviderTest, AnExtensionOfAnotherKindOfObjectIsRefused) {
  auto readItem = [](const std::string& extension) {
    return ReadItemExtensions("      Extensions = <\n        item\n" + extension + "        end>\n");
  };
  EXPECT_EQ(readItem("          ClassName = 'TJvDataConsumerItemSelect'\n          Item = 'G'\n"),
            "Error reading Holder.Extensions: Invalid class type");
  EXPECT_EQ(readItem("          ClassName = 'TJvCustomDataItemsTextRenderer'\n"),
            "Error reading Holder.Extensions: Invalid class type");
  EXPECT_EQ(readItem("          ClassName = 'TJvDataItemTextImpl'\n          Text = 'x'\n"), "read: TJvDataItemTextImpl");
}

// The extensions' own stream: a collection of entries, each naming its
// class first; a class must be an extension that can be made. An
// extension of no particular kind fits any object.
TEST_F(DataProviderTest, AnItemsExtensionsStreamIsReadOnlyInItsOwnForm) {
  const struct {
    const char* Extensions;
    const char* Result;
  } cases[] = {
      {"      Extensions = 'x'\n", "Error reading Holder.Extensions: Expected collection"},
      {"      Extensions = <\n        item\n          Text = 'x'\n        end>\n",
       "Error reading Holder.Extensions: Missing ClassName property"},
      {"      Extensions = <\n        item\n          ClassName = 'TJvDataItemsList'\n        end>\n",
       "Error reading Holder.Extensions: Invalid class type"},
      {"      Extensions = <\n        item\n          ClassName = 'TFactorylessExtension'\n        end>\n",
       "Error reading Holder.Extensions: Invalid class type"},
      {"      Extensions = <\n        item\n          ClassName = 'TAnyObjectExtension'\n        end>\n",
       "read: TAnyObjectExtension"},
      {"      Extensions = <>\n", "read: "},
      // The sub-list's stream has the same form; a second names another
      // class of list, which replaces the first.
      {"      SubItems = 'x'\n", "Error reading Holder.SubItems: Expected collection"},
      {"      SubItems = <\n        item\n          ClassName = 'TTestItem'\n        end>\n",
       "Error reading Holder.SubItems: Invalid class type"},
      // Classes the registry knows but no factory makes: a list, an item.
      {"      SubItems = <\n        item\n          ClassName = 'TFactorylessList'\n        end>\n",
       "Error reading Holder.SubItems: Invalid class type"},
      {"      SubItems = <\n        item\n          ClassName = 'TJvDataItemsList'\n          Items = <\n"
       "            item\n              ClassName = 'TFactorylessItem'\n            end>\n        end>\n",
       "Error reading Holder.Items: Invalid class type"},
      {"      SubItems = <\n        item\n          ClassName = 'TJvDataItemsList'\n          Items = <\n"
       "            item\n              ClassName = 'TTestItem'\n              ID = 'OLD'\n            end>\n"
       "        end>\n"
       "      SubItems = <\n        item\n          ClassName = 'TOtherItemsList'\n          Items = <\n"
       "            item\n              ClassName = 'TTestItem'\n              ID = 'NEW'\n            end>\n"
       "        end>\n",
       "read:  sub TOtherItemsList NEW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Extensions);
    EXPECT_EQ(ReadItemExtensions(c.Extensions), c.Result);
  }
}

// The classes registered at start-up are made from a stream that names
// them: each item extension among an item's extensions, each list
// extension among a list's, and the plain item among a list's items.
TEST_F(DataProviderTest, EveryRegisteredClassIsMadeFromAStreamNamingIt) {
  for (const std::string name :
       {"TJvDataItemTextImpl", "TJvDataItemImageImpl", "TJvDataItemContextTextImpl", "TJvDataItemBlockableTextImpl"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadItemExtensions("      Extensions = <\n        item\n          ClassName = '" + name +
                                 "'\n        end>\n"),
              "read: " + name);
  }
  for (const std::string name :
       {"TJvCustomDataItemsImages", "TJvCustomDataItemsTextRenderer", "TJvBaseDataItemsListManagement"}) {
    SCOPED_TRACE(name);
    const std::string error = ReadIntoFreshList(
        "object Holder: TListHolder\n  List.Extensions = <\n    item\n      ClassName = '" + name +
            "'\n    end>\n  List.Items = <\n    item\n      ClassName = 'TJvBaseDataItem'\n      ID = 'PLAIN'\n"
            "    end>\nend\n",
        [&](TJvDataItemsList* fresh) {
          const Integer index = fresh->ExtensionIndexOfClass(rtl::FindClass(name));
          ASSERT_GE(index, 0);
          EXPECT_EQ(fresh->Extension(index)->ClassName(), name);
          ASSERT_EQ(fresh->ItemCount(), 1);
          EXPECT_EQ(fresh->ItemAt(0)->Implementor()->ClassName(), "TJvBaseDataItem");
          EXPECT_EQ(fresh->ItemAt(0)->ReadID(), "PLAIN");
        });
    EXPECT_EQ(error, "");
  }
}

// The image lists of a list are referenced, not owned: one freed elsewhere
// reads as none, and the list streams without it (it named freed memory).
TEST_F(DataProviderTest, AFreedImageListIsNoLongerReferenced) {
  TTree t;
  auto* images = rtl::Create<TJvCustomDataItemsImages>(t.Top);
  auto* icons = rtl::Create<gui::TImageList>(nullptr);
  icons->SetName("Icons");
  images->SetImages(icons);
  icons->Free();
  EXPECT_EQ(images->Images(), nullptr);
  const std::string bytes = WriteList(t.Top);
  EXPECT_EQ(bytes.find("Icons"), std::string::npos);
}

TEST_F(DataProviderTest, ReadingAnAttachedExtensionClassFillsTheExisting) {
  TTree t;
  TJvDataItemTextImpl* text = t.S->FindExtension<TJvDataItemTextImpl>();
  ASSERT_NE(text, nullptr);
  rtl::TMemoryStream* stream = rtl::Create<rtl::TMemoryStream>();
  rtl::TWriter* writer = rtl::Create<rtl::TWriter>(stream, 4096);
  text->SetText("Changed");
  writer->WriteProperties(t.S);
  writer->WriteListEnd();
  writer->Free();
  text->SetText("Sierra");
  const Integer count = t.S->ExtensionCount();
  stream->SetPosition(0);
  rtl::TReader* reader = rtl::Create<rtl::TReader>(stream, 4096);
  while (!reader->EndOfList()) reader->ReadProperty(t.S);
  reader->Free();
  stream->Free();
  EXPECT_EQ(t.S->ExtensionCount(), count);
  EXPECT_EQ(text->Text(), "Changed");
}

// ------------------------------------------------------------ free routines

struct TDeleteOnNotice : rtl::TObject {
  IJvDataItemsEditing* Edit = nullptr;
  Integer Index = -1;
  void Before(IJvDataProvider*, TJvProviderChangeReason Reason, rtl::IInterface*) {
    if (Reason != prcItemDeleted || Index < 0) return;
    const Integer i = std::exchange(Index, -1);
    Edit->DeleteItem(i);
  }
};

// A listener told of a deletion or a removal may change the list first
// (delete that item itself, or another before it): the item announced is
// the one deleted, and nothing else.
TEST_F(DataProviderTest, ADeletionDeletesTheItemItAnnounced) {
  for (const int run : {0, 1, 2, 3}) {
    const bool remove = run >= 2;
    const Integer other = run % 2;
    SCOPED_TRACE(remove ? "RemoveItem" : "DeleteItem");
    TTree t;
    IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
    ASSERT_TRUE(edit);
    auto* consumer = t.NewConsumer();
    TDeleteOnNotice notice;
    notice.Edit = edit.Get();
    notice.Index = other;
    consumer->BeforeProviderChange = {&notice, &TDeleteOnNotice::Before};
    if (remove) {
      IPtr<IJvDataItem> s = t.Top->ItemAt(1);  // S
      EXPECT_NO_THROW(edit->RemoveItem(s));
    } else {
      edit->DeleteItem(1);  // S
    }
    std::string ids;
    for (Integer i = 0; i < t.Top->ItemCount(); ++i) ids += t.Top->ItemAt(i)->ReadID() + " ";
    EXPECT_EQ(ids, other == 0 ? "T DUP DUP " : "A T DUP DUP ") << other;
    consumer->Free();
  }
}

// A list that does not count its items frees them whoever holds one: a
// clear, a deletion of the parent, the list's own end. What holds one (a
// consumer's selection, a sub-list kept after its parent item) then holds
// none, rather than a freed item.
TEST_F(DataProviderTest, ReferencesEndWithTheItemsAListFrees) {
  TTree t;
  t.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
  rtl::Create<TJvBaseDataItemsListManagement>(t.Top);
  rtl::Create<TJvBaseDataItemsListManagement>(t.ASub);
  IPtr<IJvDataItemsEditing> topEdit, subEdit;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(t.Top), topEdit));
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(t.ASub), subEdit));
  TJvDataConsumer* consumer = t.NewConsumer();
  auto* select = consumer->FindExtension<TJvDataConsumerItemSelect>();
  ASSERT_NE(select, nullptr);

  // A sub-list kept after its parent item is deleted has no parent.
  IPtr<IJvDataItems> kept = static_cast<IJvDataItems*>(t.CSub);
  select->SetItem("G");
  subEdit->DeleteItem(1);  // C, parent of G
  EXPECT_FALSE(kept->ParentItem());
  EXPECT_EQ(kept->ItemCount(), 1);
  EXPECT_EQ(select->Item(), "");
  kept.Reset();

  // A clear frees the selected item: "items updated" alone said nothing of it.
  // Nor of an item it left alive in a sub-list someone keeps, which then
  // leads up to no item of the provider.
  TJvDataItemsList* bSub = SubList(t.B);
  AddItem(bSub, "H");
  kept = static_cast<IJvDataItems*>(bSub);
  select->SetItem("H");
  ASSERT_EQ(select->Item(), "H");
  subEdit->ClearItems();
  EXPECT_EQ(kept->ItemCount(), 1);
  EXPECT_FALSE(select->SelectedItem());
  kept.Reset();
  t.B = AddItem(t.ASub, "B");
  select->SetItem("B");
  ASSERT_EQ(select->Item(), "B");
  subEdit->ClearItems();
  EXPECT_FALSE(select->SelectedItem());
  EXPECT_EQ(select->Item(), "");
  select->SetItem("S");
  topEdit->ClearItems();
  EXPECT_FALSE(select->SelectedItem());
  EXPECT_EQ(select->Item(), "");
  consumer->Free();
}

// An item of another list is not this list's: removing it announces
// nothing and removes nothing (a consumer keeps its selection), and adding
// it is refused, since both lists would free it.
TEST_F(DataProviderTest, AnItemOfAnotherListIsNeitherRemovedNorAdded) {
  TTree t;
  t.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  TJvDataConsumer* consumer = t.NewConsumer();
  auto* select = consumer->FindExtension<TJvDataConsumerItemSelect>();
  select->SetItem("B");
  t.Provider->Changes.clear();
  IPtr<IJvDataItem> b = static_cast<IJvDataItem*>(t.B);
  edit->RemoveItem(b);
  EXPECT_TRUE(t.Provider->Changes.empty());
  EXPECT_EQ(select->Item(), "B");
  EXPECT_EQ(t.ASub->ItemCount(), 3);
  EXPECT_EQ(t.Top->ItemCount(), 5);
  EXPECT_THROW(edit->AddItem(t.B), EJvLibDataItems);
  EXPECT_EQ(t.Top->ItemCount(), 5);
  // Its own item, added a second time, is held once.
  edit->AddItem(t.S);
  EXPECT_EQ(t.Top->ItemCount(), 5);
  consumer->Free();
}

struct TClearOnChange : rtl::TObject {
  IJvDataItemsEditing* Edit = nullptr;
  void After(TJvDataConsumer*, TJvConsumerChangeReason) {
    if (Edit) std::exchange(Edit, nullptr)->ClearItems();
  }
};

// A handler told of a selection made by ID may delete the item selected
// (clear its list): the item is not released after it is gone.
TEST_F(DataProviderTest, AnItemSelectedByIDMayBeDeletedByTheChangeHandler) {
  TTree t;
  t.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  TJvDataConsumer* consumer = t.NewConsumer();
  auto* select = consumer->FindExtension<TJvDataConsumerItemSelect>();
  ASSERT_NE(select, nullptr);
  TClearOnChange clearing;
  clearing.Edit = edit.Get();
  consumer->AfterConsumerChange = {&clearing, &TClearOnChange::After};
  select->SetItem("S");
  EXPECT_EQ(t.Top->ItemCount(), 0);
  EXPECT_EQ(select->Item(), "");
  consumer->Free();
}

struct TDeleteAddedItem : rtl::TObject {
  IJvDataItemsEditing* Edit = nullptr;
  TJvDataItemsList* List = nullptr;
  void After(IJvDataProvider*, TJvProviderChangeReason Reason, rtl::IInterface*) {
    if (Reason == prcItemAdded && Edit) std::exchange(Edit, nullptr)->DeleteItem(List->ItemCount() - 1);
  }
};

// A listener told an item was added may delete it at once: the addition
// then answers no item, rather than the freed one.
TEST_F(DataProviderTest, AnItemDeletedWhenItsAdditionIsAnnouncedIsNotAnswered) {
  TTree t;
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  TJvDataConsumer* consumer = t.NewConsumer();
  TDeleteAddedItem deleting;
  deleting.Edit = edit.Get();
  deleting.List = t.Top;
  consumer->AfterProviderChange = {&deleting, &TDeleteAddedItem::After};
  IPtr<IJvDataItem> added = edit->AddItem(rtl::Create<TTestItem>(static_cast<IJvDataItems*>(t.Top)));
  EXPECT_FALSE(added);
  EXPECT_EQ(t.Top->ItemCount(), 5);
  consumer->Free();
}

struct TDeleteUpdatedItem : rtl::TObject {
  IJvDataItemsEditing* Edit = nullptr;
  void Before(IJvDataProvider*, TJvProviderChangeReason Reason, rtl::IInterface*) {
    if (Reason == prcItemUpdated && Edit) std::exchange(Edit, nullptr)->ClearItems();
  }
};

// A listener told an item's text or image is about to change may delete the
// item, and its extensions with it: nothing is stored in them after.
TEST_F(DataProviderTest, AnItemDeletedWhenItsChangeIsAnnouncedTakesNoStore) {
  for (int which = 0; which < 4; ++which) {
    TTree t;
    IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.CSub);
    ASSERT_TRUE(edit);
    auto* text = t.G->FindExtension<TJvDataItemTextImpl>();
    if (!text) text = rtl::Create<TJvDataItemTextImpl>(t.G);
    auto* image = t.G->FindExtension<TJvDataItemImageImpl>();
    if (!image) image = rtl::Create<TJvDataItemImageImpl>(t.G);
    TJvDataConsumer* consumer = t.NewConsumer();
    TDeleteUpdatedItem deleting;
    deleting.Edit = edit.Get();
    consumer->BeforeProviderChange = {&deleting, &TDeleteUpdatedItem::Before};
    const rtl::TObjectWatch gone(t.G);
    switch (which) {
      case 0: text->SetText("changed"); break;
      case 1: image->SetImageIndex(7); break;
      case 2: image->SetSelectedIndex(7); break;
      case 3: image->SetAlignment(gui::taRightJustify); break;
    }
    EXPECT_FALSE(gone.Alive()) << which;
    EXPECT_EQ(t.CSub->ItemCount(), 0) << which;
    consumer->Free();
  }
}

// An item asked its visibility may free itself (with its list's other
// items) and then raise: the item is not released after it is gone.
TEST_F(DataProviderTest, AnItemFreedByItsVisibilityAnswerThatRaisesIsNotReleased) {
  TTree t;
  rtl::Create<TJvBaseDataItemsListManagement>(t.CSub);
  IPtr<IJvDataItemsEditing> edit;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(t.CSub), edit));
  auto* asking = AddItem<TAskingItem>(t.CSub, "Q");
  asking->OnAsk = [e = edit.Get()] {
    e->ClearItems();
    throw EJvLibException("asked");
  };
  EXPECT_THROW(ItemVisibility(asking), EJvLibException);
  EXPECT_EQ(t.CSub->ItemCount(), 0);

  // The consumer's answer may free the item too: it is hidden, and its own
  // answer is not asked for.
  IPtr<TVisibilityConsumer> consumer = rtl::Create<TVisibilityConsumer>();
  consumer->Answer = 2;
  consumer->OnAsk = [e = edit.Get()] { e->ClearItems(); };
  auto* freed = AddItem<TAskingItem>(t.CSub, "R");
  bool asked = false;
  freed->OnAsk = [&asked] { asked = true; };
  t.Provider->PushConsumer(consumer.Get());
  EXPECT_EQ(ItemVisibility(freed), kVisibilityHidden);
  t.Provider->PopConsumer();
  EXPECT_FALSE(asked);
  EXPECT_EQ(t.CSub->ItemCount(), 0);
}

TEST_F(DataProviderTest, VisibilityDrawStatesAndPainterLookup) {
  TTree t;
  IPtr<TVisibilityConsumer> consumer = rtl::Create<TVisibilityConsumer>();
  const struct {
    bool HasConsumer;
    Byte Consumer, Item, Expected;
  } cases[] = {
      {true, 0, 1, 0}, {true, 3, 0, 0}, {true, 2, 1, 1}, {true, 1, 0, 1}, {false, 0, 0, 0}, {false, 0, 3, 3},
  };
  for (const auto& c : cases) {
    consumer->Answer = c.Consumer;
    t.S->Visibility = c.Item;
    if (c.HasConsumer) t.Provider->PushConsumer(consumer.Get());
    EXPECT_EQ(ItemVisibility(t.S), c.Expected) << int(c.Consumer) << "/" << int(c.Item);
    if (c.HasConsumer) t.Provider->PopConsumer();
  }
  EXPECT_EQ(ItemVisibility(nullptr), 3);

  EXPECT_TRUE(ToProviderDrawStates({gui::odNoAccel, gui::odComboBoxEdit}).Empty());
  EXPECT_EQ(ToProviderDrawStates({gui::odSelected, gui::odInactive, gui::odNoAccel}),
            (TJvProviderDrawStates{pdsSelected, pdsInactive}));

  // G's list has no painter; the list holding its parent C has one.
  EXPECT_FALSE(FindItemsPainter(t.G));
  auto* renderer = rtl::Create<TJvCustomDataItemsTextRenderer>(t.ASub);
  IPtr<IJvDataItemsPainter> found = FindItemsPainter(t.G);
  EXPECT_EQ(dynamic_cast<TJvCustomDataItemsTextRenderer*>(found.Get()), renderer);
}

// ------------------------------------------------------------ contexts

TEST_F(DataProviderTest, ContextNamesPathsAndDeletion) {
  TTree t;
  auto* top = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(t.Provider.Get()), nullptr, nullptr);
  t.Provider->Contexts = static_cast<IJvDataContextList*>(top);
  auto* main = rtl::Create<TJvManagedDataContext>(top, "main");
  top->AddContext(main);
  auto* fixed = rtl::Create<TJvFixedDataContext>(top, "Fixed");
  top->AddContext(fixed);
  auto* other = rtl::Create<TJvDataContext>(top, "Other");
  top->AddContext(other);

  IPtr<IJvDataContext> clash = rtl::Create<TJvDataContext>(top, "Main2");
  static_cast<TJvDataContext*>(clash->Implementor())->ReadName();
  EXPECT_THROW(rtl::Create<TJvDataContext>(top, "MAIN"), EJvLibDataContexts);  // names clash ignoring case
  IPtr<IJvDataContextRenaming> rename;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataContext*>(main), rename));
  rename->Rename("main");  // its own name: nothing
  EXPECT_THROW(rename->Rename("other"), EJvLibDataContexts);
  EXPECT_EQ(main->ReadName(), "main");

  // A sub-list under "main" holding "X".
  auto* sub = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(t.Provider.Get()), nullptr,
                                           static_cast<IJvDataContext*>(main));
  IPtr<IJvDataContextList> keepSub = static_cast<IJvDataContextList*>(sub);
  auto* x = rtl::Create<TJvDataContext>(sub, "X");
  sub->AddContext(x);
  EXPECT_EQ(sub->ResolveContext("x").Get(), static_cast<IJvDataContext*>(x));
  EXPECT_EQ(sub->ResolveContext("../Other").Get(), static_cast<IJvDataContext*>(other));
  EXPECT_EQ(sub->ResolveContext("/Fixed").Get(), static_cast<IJvDataContext*>(fixed));
  EXPECT_FALSE(top->ResolveContext("../Other"));
  EXPECT_FALSE(top->ResolveContext("Nope"));
  EXPECT_FALSE(top->ResolveContext("Other/X"));  // a context without a list of its own
  // Added again: nothing; another of a name the list has: refused.
  top->AddContext(other);
  EXPECT_EQ(top->ContextCount(), 3);
  IPtr<IJvDataContext> twin = rtl::Create<TJvDataContext>(sub, "Other");
  EXPECT_THROW(top->AddContext(twin.Get()), EJvLibDataContexts);
  twin.Reset();
  sub->ClearContexts();
  EXPECT_EQ(sub->ContextCount(), 0);
  EXPECT_FALSE(sub->ResolveContext("x"));

  // Only a context that cannot be deleted is streamed.
  EXPECT_TRUE(fixed->Streamable());
  EXPECT_FALSE(other->Streamable());
  t.Provider->Changes.clear();
  top->DeleteContext(1);  // the fixed one: silently stays
  EXPECT_EQ(top->ContextCount(), 3);
  EXPECT_TRUE(t.Provider->Changes.empty());
  top->RemoveContext(other);
  EXPECT_EQ(top->ContextCount(), 2);
  ASSERT_EQ(t.Provider->Changes.size(), 2u);
  EXPECT_EQ(t.Provider->Changes[1].Reason, prcContextDeleted);
  EXPECT_THROW(rtl::Create<TJvDataContext>(nullptr, "Y"), EJvLibDataContexts);
}

// ------------------------------------------------------------ consumer

class TConsumerLog : public rtl::TObject {
 public:
  std::vector<std::string> Calls;
  void Before(TJvDataConsumer*, TJvConsumerChangeReason r) { Calls.push_back("B" + std::to_string(r)); }
  void After(TJvDataConsumer*, TJvConsumerChangeReason r) { Calls.push_back("A" + std::to_string(r)); }
};

struct TDeleteContextOnNotice : rtl::TObject {
  TJvDataContexts* List = nullptr;
  Integer Index = -1;
  void Before(IJvDataProvider*, TJvProviderChangeReason Reason, rtl::IInterface*) {
    if (Reason != prcContextDeleted || Index < 0) return;
    List->DeleteContext(std::exchange(Index, -1));
  }
};

// A listener told of a context's deletion may delete another first: the
// context announced is the one deleted (deleting the last one read past
// the list's end).
TEST_F(DataProviderTest, AContextDeletionDeletesTheContextItAnnounced) {
  for (Integer other : {0, 2}) {
    TTree t;
    auto* top = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(t.Provider.Get()), nullptr, nullptr);
    t.Provider->Contexts = static_cast<IJvDataContextList*>(top);
    for (const char* name : {"First", "Second", "Third"}) top->AddContext(rtl::Create<TJvDataContext>(top, name));
    auto* consumer = t.NewConsumer();
    TDeleteContextOnNotice notice;
    notice.List = top;
    notice.Index = other;
    consumer->BeforeProviderChange = {&notice, &TDeleteContextOnNotice::Before};
    top->DeleteContext(2);  // Third
    std::string names;
    for (Integer i = 0; i < top->ContextCount(); ++i) names += top->ContextAt(i)->ReadName() + " ";
    EXPECT_EQ(names, other == 0 ? "Second " : "First Second ") << other;
    consumer->Free();
  }
}

TEST_F(DataProviderTest, ConsumerAttributesCallbacksAndProviderDestruction) {
  TTree t;
  TJvDataConsumer* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{1, 3, 3});
  EXPECT_EQ(consumer->Attributes(), (std::vector<Integer>{1, 3}));
  EXPECT_FALSE(consumer->HasAttribute(2));
  consumer->Free();

  TConsumerLog log;
  consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{1});
  consumer->BeforeConsumerChange = {&log, &TConsumerLog::Before};
  consumer->AfterConsumerChange = {&log, &TConsumerLog::After};
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"B0", "A2", "A0"}));
  log.Calls.clear();
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_TRUE(log.Calls.empty());
  EXPECT_EQ(t.Provider->Listeners.size(), 1u);

  EXPECT_THROW(consumer->SetContext("Nope"), EJvLibDataConsumer);  // no context list
  // The provider going away clears the consumer's provider.
  t.Provider->BeforeChange(prcProviderDestroying, static_cast<IJvDataProvider*>(t.Provider.Get()));
  EXPECT_FALSE(consumer->Provider());
  EXPECT_TRUE(t.Provider->Listeners.empty());
  EXPECT_THROW(consumer->SetContext("Nope"), EJvLibDataConsumer);
  consumer->SetContext("");  // its current name: nothing
  log.Calls.clear();
  consumer->Free();
  EXPECT_TRUE(log.Calls.empty());
}

using TFreeingConsumer = testsupport::TFreeOnEvent<TJvDataConsumer>;
// A consumer freed by one of its callbacks (its owner going with it) is not
// touched after it: not by the provider change, the extensions it was
// making, nor the view list that reloaded while it was built. Run it under
// the sanitizer.
TEST_F(DataProviderTest, AConsumerFreedByItsOwnCallbackIsNotTouchedAfterIt) {
  struct TCase {
    const char* Name;
    void (*Arm)(TJvDataConsumer*, TFreeingConsumer&);
    bool ViaProvider;  // after the provider is set, a provider change fires it
  };
  using TChange = TJvDataConsumerChangeEvent;
  using TProviderChange = TJvDataProviderChangeEvent;
  const TCase cases[] = {
      {"BeforeConsumerChange",
       [](TJvDataConsumer* c, TFreeingConsumer& f) { c->BeforeConsumerChange = f.Handler<TChange>(); }, false},
      {"AfterConsumerChange",
       [](TJvDataConsumer* c, TFreeingConsumer& f) { c->AfterConsumerChange = f.Handler<TChange>(); }, false},
      {"BeforeCreateExtension",
       [](TJvDataConsumer* c, TFreeingConsumer& f) {
         c->BeforeCreateExtension = f.Handler<TJvDataConsumerBeforeCreateExtensionEvent>();
       },
       false},
      {"AfterCreateExtension",
       [](TJvDataConsumer* c, TFreeingConsumer& f) {
         c->AfterCreateExtension = f.Handler<TJvDataConsumerAfterCreateExtensionEvent>();
       },
       false},
      {"BeforeProviderChange",
       [](TJvDataConsumer* c, TFreeingConsumer& f) { c->BeforeProviderChange = f.Handler<TProviderChange>(); }, true},
      {"AfterProviderChange",
       [](TJvDataConsumer* c, TFreeingConsumer& f) { c->AfterProviderChange = f.Handler<TProviderChange>(); }, true},
      {"AfterConsumerChange of a provider change",
       [](TJvDataConsumer* c, TFreeingConsumer& f) { c->AfterConsumerChange = f.Handler<TChange>(); }, true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TTree t;
    auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{3});
    TFreeingConsumer freeing(consumer);
    if (k.ViaProvider) {
      consumer->AssignProvider(t.Provider.Get());
      k.Arm(consumer, freeing);
      t.Provider->BeforeChange(prcItemUpdated, static_cast<IJvDataItem*>(t.A));
      t.Provider->AfterChange(prcItemUpdated, static_cast<IJvDataItem*>(t.A));
    } else {
      k.Arm(consumer, freeing);
      consumer->AssignProvider(t.Provider.Get());
    }
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_TRUE(t.Provider->Listeners.empty());
  }
}

// A consumer being freed tells its own handlers nothing: one that raised
// there (as a program's may, whatever it is told) stopped the free half
// way, and the consumer, still listening to its provider, leaked.
TEST_F(DataProviderTest, AConsumerBeingFreedTellsItsOwnHandlersNothing) {
  struct TRaising : rtl::TObject {
    int Calls = 0;
    void Change(TJvDataConsumer*, TJvConsumerChangeReason) { Raise(); }
    void ProviderChange(IJvDataProvider*, TJvProviderChangeReason, rtl::IInterface*) { Raise(); }
    void Raise() {
      ++Calls;
      throw EJvLibDataConsumer("raised by a handler");
    }
  } raising;
  TTree t;
  auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{3});
  consumer->AssignProvider(t.Provider.Get());
  consumer->BeforeConsumerChange = {&raising, &TRaising::Change};
  consumer->AfterConsumerChange = {&raising, &TRaising::Change};
  consumer->BeforeProviderChange = {&raising, &TRaising::ProviderChange};
  consumer->AfterProviderChange = {&raising, &TRaising::ProviderChange};
  EXPECT_NO_THROW(consumer->Free());
  EXPECT_EQ(raising.Calls, 0);
  EXPECT_TRUE(t.Provider->Listeners.empty());
}

// A consumer freed by its own handler inside an access to its provider (a
// selection by ID that it announces) is not asked for when the access
// ends: the provider's entry for it is only taken off.
TEST_F(DataProviderTest, AConsumerFreedInsideItsProviderAccessIsNotAskedForAfter) {
  TTree t;
  t.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
  auto* consumer = t.NewConsumer();
  TFreeingConsumer freeing(consumer);
  consumer->AfterConsumerChange = freeing.Handler<TJvDataConsumerChangeEvent>();
  t.Provider->Gone = static_cast<IJvDataConsumer*>(consumer);
  consumer->FindExtension<TJvDataConsumerItemSelect>()->SetItem("G");
  EXPECT_EQ(freeing.Freed(), 1);
  EXPECT_FALSE(t.Provider->AskedForGone);
  EXPECT_TRUE(t.Provider->Consumers.empty() && t.Provider->ContextStack.empty());
}

TEST_F(DataProviderTest, ConsumerTakesTheFirstContextAndSelectsItems) {
  TTree t;
  t.GiveTwoContextsAndItemSelection();

  TJvDataConsumer* consumer = t.NewConsumer();
  EXPECT_EQ(consumer->Context(), "First");
  EXPECT_FALSE(consumer->IsContextStored());
  consumer->SetContext("second");
  EXPECT_EQ(consumer->Context(), "Second");
  EXPECT_TRUE(consumer->IsContextStored());
  try {
    consumer->SetContext("Third");
    FAIL();
  } catch (const EJvLibDataConsumer& e) {
    EXPECT_STREQ(e.what(), "Provider has no context named \"Third\"");
  }
  consumer->SetContext("");  // no name: no context
  EXPECT_EQ(consumer->Context(), "");
  consumer->SetContext("Second");

  auto* select = consumer->FindExtension<TJvDataConsumerItemSelect>();
  ASSERT_NE(select, nullptr);
  select->SetItem("g");
  EXPECT_EQ(select->Item(), "G");
  EXPECT_THROW(select->SetItem("Nope"), EJvLibDataConsumer);
  EXPECT_EQ(select->Item(), "G");
  // Deleting an ancestor of the selection clears it.
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  edit->DeleteItem(0);
  EXPECT_EQ(select->Item(), "");
  EXPECT_TRUE(t.Provider->Consumers.empty() && t.Provider->ContextStack.empty());
  consumer->Free();
}

// A consumer whose owner is being read keeps the context it is given until
// its owner is loaded and a provider is there: then the owner's OwnerLoaded
// applies it. Outside loading a context needs a provider.
TEST_F(DataProviderTest, AConsumerReadBeforeItsProviderTakesItsContextWhenItsOwnerIsLoaded) {
  TTree t;
  t.GiveTwoContextsAndItemSelection();

  auto* owner = rtl::Create<TLoadingOwner>(nullptr);
  auto* consumer = rtl::Create<TJvDataConsumer>(owner, std::vector<Integer>{4, 4});
  EXPECT_THROW(consumer->SetContext("Second"), EJvLibDataConsumer);
  owner->SetLoading(true);
  consumer->SetContext("Second");
  EXPECT_FALSE(consumer->NeedContextFixup());  // not while the owner is read
  owner->SetLoading(false);
  EXPECT_TRUE(consumer->NeedContextFixup());
  consumer->AssignProvider(t.Provider.Get());
  consumer->OwnerLoaded();
  EXPECT_EQ(consumer->Context(), "Second");
  EXPECT_FALSE(consumer->NeedContextFixup());
  consumer->Free();

  // The provider read too, after the context: the context waits for the
  // owner's end of loading, and a selection read meanwhile with it.
  consumer = rtl::Create<TJvDataConsumer>(owner, std::vector<Integer>{4, 4});
  owner->SetLoading(true);
  consumer->SetContext("Second");
  consumer->SetFixupPending();
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(consumer->Context(), "First");
  owner->SetLoading(false);
  EXPECT_TRUE(consumer->NeedContextFixup() && consumer->NeedExtensionFixups());
  consumer->OwnerLoaded();
  EXPECT_EQ(consumer->Context(), "Second");
  EXPECT_FALSE(consumer->NeedContextFixup() || consumer->NeedExtensionFixups());
  consumer->Free();
  owner->Free();
}

// A server linked to a consumer hears of each provider it takes until it
// is detached, and may free the consumer as it hears; a linked item's
// change goes to the consumer's extensions.
TEST_F(DataProviderTest, LinkedServersHearOfProviderChangesUntilDetached) {
  struct TServer : rtl::TInterfacedObject, IJvDataConsumerServer {
    int Heard = 0;
    TJvDataConsumer* FreeOnHearing = nullptr;
    void ClientProviderChanged(IJvDataConsumerLinkNotify*) override {
      ++Heard;
      if (FreeOnHearing) std::exchange(FreeOnHearing, nullptr)->Free();
    }
  };
  TTree t;
  t.GiveTwoContextsAndItemSelection();
  IPtr<TServer> first = rtl::Create<TServer>(), second = rtl::Create<TServer>();
  auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{4, 3});
  consumer->ServerAttached(first.Get());
  consumer->ServerAttached(second.Get());
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(first->Heard, 1);
  EXPECT_EQ(second->Heard, 1);
  // What a server may ask of its client.
  EXPECT_EQ(consumer->OwnerComponent(), nullptr);
  EXPECT_EQ(consumer->ConsumerProvider().Get(), static_cast<IJvDataProvider*>(t.Provider.Get()));
  EXPECT_EQ(consumer->ListenerConsumer().Get(), static_cast<IJvDataConsumer*>(consumer));
  IPtr<IJvDataContext> firstContext = consumer->ContextIntf();
  ASSERT_TRUE(firstContext);
  consumer->SetContextIntf(t.Provider->Contexts->ContextAt(1).Get());
  EXPECT_EQ(consumer->Context(), "Second");
  consumer->SetContextIntf(firstContext.Get());
  // A linked item held across the telling, in copies of a reference.
  const TJvDataItemRef held(static_cast<IJvDataItem*>(t.A));
  TJvDataItemRef copy(held), assigned;
  assigned = copy;
  consumer->LinkedItemChanged(first.Get(), assigned.Get());
  EXPECT_EQ(assigned.Get(), static_cast<IJvDataItem*>(t.A));
  consumer->LinkedItemChanged(first.Get(), nullptr);
  consumer->ServerDetached(second.Get());
  consumer->ServerDetached(second.Get());  // no longer there: nothing
  consumer->AssignProvider(nullptr);
  EXPECT_EQ(first->Heard, 2);
  EXPECT_EQ(second->Heard, 1);
  // The first server frees the consumer as it hears of the new provider:
  // both hear of the provider going as the consumer is freed, and the
  // second nothing of the new one after.
  consumer->ServerAttached(second.Get());
  first->FreeOnHearing = consumer;
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(first->Heard, 4);
  EXPECT_EQ(second->Heard, 2);
}

// A server that detaches itself as it hears of a new provider leaves the
// others told; a nil server is not taken.
TEST_F(DataProviderTest, EveryServerHearsOfANewProviderWhileOthersDetach) {
  struct TServer : rtl::TInterfacedObject, IJvDataConsumerServer {
    int Heard = 0;
    bool Detach = false;
    void ClientProviderChanged(IJvDataConsumerLinkNotify* Client) override {
      ++Heard;
      if (std::exchange(Detach, false)) Client->ServerDetached(this);
    }
  };
  TTree t;
  IPtr<TServer> first = rtl::Create<TServer>(), second = rtl::Create<TServer>();
  auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{});
  consumer->ServerAttached(nullptr);
  consumer->ServerAttached(first.Get());
  consumer->ServerAttached(second.Get());
  first->Detach = true;
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(first->Heard, 1);
  EXPECT_EQ(second->Heard, 1);
  consumer->Free();
}

// An extension told of a view change may detach itself or another: every
// extension still attached is told once, none passed over as the list
// moves; one detached before its turn is not told.
TEST_F(DataProviderTest, EveryExtensionStillAttachedIsToldOnceWhileOthersDetach) {
  struct TCase {
    int detaching, detached;
    int told[3];
  } const cases[] = {{0, 0, {1, 1, 1}}, {1, 0, {1, 1, 1}}, {0, 2, {1, 1, 0}}, {2, 1, {1, 1, 1}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.detaching) + " detaches " + std::to_string(c.detached));
    auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{});
    auto* owner = static_cast<TExtensibleInterfacedPersistent*>(consumer);
    TTellingExtension* ext[3] = {rtl::Create<TTellingExtension>(owner), rtl::Create<TTellingExtension2>(owner),
                                 rtl::Create<TTellingExtension3>(owner)};
    int told[3] = {};
    for (int i = 0; i < 3; ++i) ext[i]->Told = &told[i];
    ext[c.detaching]->Detach = ext[c.detached];
    consumer->ChangeApplied(nullptr, prcViewsRebuild, nullptr);
    EXPECT_EQ(std::vector<int>(told, told + 3), std::vector<int>(c.told, c.told + 3));
    EXPECT_EQ(consumer->ExtensionCount(), 2);
    consumer->Free();
  }
  // So with a switch of context: an extension that survives it and
  // detaches itself as it is told leaves the next, which does not survive
  // it, to be detached.
  TTree t;
  t.GiveTwoContextsAndItemSelection();
  t.Provider->Wanted = {};
  auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{});
  consumer->AssignProvider(t.Provider.Get());
  auto* owner = static_cast<TExtensibleInterfacedPersistent*>(consumer);
  TTellingExtension* surviving = rtl::Create<TTellingExtension>(owner);
  rtl::Create<TTellingExtension2>(owner);
  surviving->Survives = true;
  surviving->Detach = surviving;
  consumer->SetContext("Second");
  EXPECT_EQ(consumer->ExtensionCount(), 0);
  consumer->Free();
}

// A context named while the owner was read that its provider lacks is
// reported once, after the provider is set up with its first context: it
// fails neither the next assignment nor the consumer's freeing.
TEST_F(DataProviderTest, AContextNameTheProviderLacksIsReportedOnce) {
  TTree t, u;
  t.GiveTwoContextsAndItemSelection();
  u.GiveTwoContextsAndItemSelection();
  auto* owner = rtl::Create<TLoadingOwner>(nullptr);
  auto* consumer = rtl::Create<TJvDataConsumer>(owner, std::vector<Integer>{3});
  owner->SetLoading(true);
  consumer->SetContext("Third");
  owner->SetLoading(false);
  try {
    consumer->AssignProvider(t.Provider.Get());
    ADD_FAILURE() << "no error";
  } catch (const EJvLibDataConsumer& e) {
    EXPECT_STREQ(e.what(), "Provider has no context named \"Third\"");
  }
  EXPECT_EQ(consumer->Provider().Get(), static_cast<IJvDataProvider*>(t.Provider.Get()));
  EXPECT_EQ(consumer->Context(), "First");
  EXPECT_FALSE(consumer->NeedContextFixup());
  EXPECT_NE(consumer->FindExtension<TJvDataConsumerViewList>(), nullptr);
  EXPECT_NO_THROW(consumer->AssignProvider(u.Provider.Get()));
  EXPECT_EQ(consumer->Context(), "First");
  EXPECT_NO_THROW(consumer->Free());
  EXPECT_TRUE(t.Provider->Listeners.empty() && u.Provider->Listeners.empty());
  owner->Free();
}

// An item named while the owner is read, before the consumer has its
// provider, is selected once the provider comes; a name alone, with neither
// a provider nor a reading, is refused; an empty name selects nothing.
TEST_F(DataProviderTest, AnItemNamedWhileTheOwnerIsReadIsSelectedWhenTheProviderComes) {
  TTree t;
  t.GiveTwoContextsAndItemSelection();
  auto* owner = rtl::Create<TLoadingOwner>(nullptr);
  auto* consumer = rtl::Create<TJvDataConsumer>(owner, std::vector<Integer>{4, 4});
  auto* select = rtl::Create<TJvDataConsumerItemSelect>(consumer);
  EXPECT_THROW(select->SetItem("B"), EJvLibDataConsumer);
  owner->SetLoading(true);
  select->SetItem("B");
  EXPECT_EQ(select->Item(), "");
  owner->SetLoading(false);
  consumer->AssignProvider(t.Provider.Get());
  EXPECT_EQ(select->Item(), "B");
  EXPECT_EQ(IdOf(select->SelectedItem()), "B");
  EXPECT_THROW(select->SetItem("Nowhere"), EJvLibDataConsumer);
  select->SetItem("");
  EXPECT_EQ(IdOf(select->SelectedItem()), "<none>");
  consumer->Free();
  owner->Free();
}

// ------------------------------------------------------------ view list

struct TView {
  TJvDataConsumer* Consumer;
  TJvDataConsumerViewList* List;
  explicit TView(TTestProvider* provider, Integer depth) {
    Consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{3});
    Consumer->AssignProvider(provider);
    List = Consumer->FindExtension<TJvDataConsumerViewList>();
    List->SetInitialExpandDepth(depth);
    List->Reload();
  }
  ~TView() { Consumer->Free(); }
  std::string Rows() {
    std::string out;
    for (Integer r = 0; r < List->RowCount(); ++r)
      out += IdOf(List->RowItem(r)) + std::to_string(List->RowLevel(r)) + " ";
    return out;
  }
};

TEST_F(DataProviderTest, ViewListRowsLevelsAndExpansion) {
  TTree t;
  t.T->Visibility = kVisibilityHidden;
  {
    TView view(t.Provider.Get(), -1);
    EXPECT_EQ(view.Rows(), "A0 B1 C1 G2 D1 S0 DUP0 DUP0 ");
    EXPECT_EQ(view.List->ChildPosOfID("d"), 2);
    EXPECT_EQ(view.List->ChildPosOfID("A"), 0);
    EXPECT_EQ(view.List->ParentRow(3), 2);
    EXPECT_EQ(view.List->NextSiblingRow(2), 4);
    EXPECT_EQ(view.List->NextSiblingRow(4), -1);
    EXPECT_EQ(view.List->ChildRow(t.A, 2), 4);
    EXPECT_EQ(IdOf(view.List->ChildItem(t.A, 1)), "C");
    EXPECT_EQ(view.List->TreeLines(3), (std::vector<Cardinal>{0b11}));  // A and C have next siblings
    EXPECT_TRUE(view.List->TreeLines(0).empty());
    // Rows outside the list answer nothing instead of reading past it.
    EXPECT_EQ(view.List->RowLevel(99), -1);
    EXPECT_FALSE(view.List->RowItem(-2));
    EXPECT_EQ(view.List->ChildRowOfRow(view.List->RowCount() - 1, 5), -1);
    EXPECT_EQ(view.List->NextSiblingRow(1000), -1);
  }
  {
    TView view(t.Provider.Get(), 0);
    EXPECT_EQ(view.Rows(), "A0 S0 DUP0 DUP0 ");
    EXPECT_EQ(view.List->RowFlags(0), vlfHasList | vlfHasChildren);
    EXPECT_EQ(view.List->RowFlags(1), 0u);
    view.List->ToggleExpanded(0);
    EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 S0 DUP0 DUP0 ");
    EXPECT_TRUE(view.List->RowExpanded(0));
    view.List->ToggleExpanded(0);
    EXPECT_EQ(view.Rows(), "A0 S0 DUP0 DUP0 ");
  }
}

// Revealing an item expands its ancestors; the lookups by row answer
// nothing where there is nothing; rows added by hand go where their parent
// row says, a collapsed parent expanded first.
TEST_F(DataProviderTest, ViewListRevealsLooksUpAndTakesRowsByHand) {
  TTree t;
  TView view(t.Provider.Get(), 0);
  TJvDataConsumerViewList* list = view.List;
  list->RevealItem(t.G);
  EXPECT_EQ(view.Rows(), "A0 B1 C1 G2 D1 S0 T0 DUP0 DUP0 ");
  EXPECT_EQ(IdOf(list->ParentRowItem(3)), "C");
  EXPECT_EQ(IdOf(list->ParentRowItem(0)), "<none>");
  EXPECT_EQ(IdOf(list->NextSiblingItem(0)), "S");
  EXPECT_EQ(IdOf(list->NextSiblingItem(4)), "<none>");
  EXPECT_EQ(IdOf(list->ChildItemOfRow(-1, 1)), "S");
  EXPECT_EQ(IdOf(list->ChildItemOfRow(3, 0)), "<none>");
  EXPECT_EQ(list->ChildRow(nullptr, 0), 0);
  EXPECT_EQ(list->ChildPosOfItem(nullptr), -1);
  EXPECT_EQ(list->ChildPosOfItem(t.D), 2);
  list->DeleteRow(99);
  list->SetLevelIndent(list->LevelIndent());
  EXPECT_EQ(view.Rows(), "A0 B1 C1 G2 D1 S0 T0 DUP0 DUP0 ");

  list->ClearRows();
  EXPECT_EQ(view.Rows(), "");
  list->AddItemBelow(-1, t.A, 0);
  EXPECT_EQ(view.Rows(), "A0 ");
  list->AddItemBelow(0, t.B, 0);  // A collapsed: expanded instead
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 ");
  list->AddItemBelow(-1, t.S, 0);
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 S0 ");
  list->ClearRows();
  list->AddItemBelow(-1, t.A, 1);  // a level of children with it
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 ");
  list->ClearRows();
  list->AddItemBelow(-1, t.A, 0);
  list->AddChildRow(0, t.C);  // expands A, which shows C already
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 ");
}

// An item's visibility answer may change the list being loaded: delete
// itself (freed, as its list owns it) or, announced, another item. The
// rows are those of the list as it is afterwards, and nothing freed is
// touched (run it under the sanitizer).
TEST_F(DataProviderTest, AVisibilityAnswerMayChangeTheListBeingLoaded) {
  struct TCase {
    const char* Name;
    void (*Change)(TJvDataItemsList*, IJvDataItemsEditing*);
    const char* Rows;
  };
  const TCase cases[] = {
      {"itself, unannounced", [](TJvDataItemsList* l, IJvDataItemsEditing*) { l->DropItemAt(l->ItemCount() - 1); },
       "A0 S0 T0 DUP0 DUP0 "},
      {"itself", [](TJvDataItemsList* l, IJvDataItemsEditing* e) { e->DeleteItem(l->ItemCount() - 1); },
       "A0 S0 T0 DUP0 DUP0 "},
      {"one before it", [](TJvDataItemsList*, IJvDataItemsEditing* e) { e->DeleteItem(0); }, "S0 T0 DUP0 DUP0 Q0 "},
  };
  for (const TCase& k : cases) {
    TTree t;
    auto* asker = AddItem<TAskingItem>(t.Top, "Q", "Quebec");
    IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
    ASSERT_TRUE(edit);
    TView v(t.Provider.Get(), 0);
    bool asked = false;
    asker->OnAsk = [&] {
      if (!std::exchange(asked, true)) k.Change(t.Top, edit.Get());
    };
    v.List->Reload();
    EXPECT_EQ(v.Rows(), k.Rows) << k.Name;
  }
}

// A visibility answer asked for the rows may free the view with its
// consumer, while it loads, while a row expands, or while the view is made
// (its consumer given a provider): the rows' walk touches neither after.
TEST_F(DataProviderTest, AVisibilityAnswerMayFreeTheView) {
  enum TWhen { kLoading, kExpanding, kMade };
  const std::pair<TWhen, const char*> cases[] = {
      {kLoading, "while it loads"}, {kExpanding, "while a row expands"}, {kMade, "while it is made"}};
  for (const auto& [when, name] : cases) {
    SCOPED_TRACE(name);
    TTree t;
    auto* asker = AddItem<TAskingItem>(when == kExpanding ? t.ASub : t.Top, "Q");
    auto* consumer = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{3});
    const rtl::TObjectWatch alive(consumer);
    bool armed = when == kMade;
    asker->OnAsk = [consumer, &alive, &armed] {
      if (armed && alive.Alive()) consumer->Free();
    };
    consumer->AssignProvider(t.Provider.Get());
    if (when == kMade) {
      EXPECT_FALSE(alive.Alive());
      continue;
    }
    auto* view = consumer->FindExtension<TJvDataConsumerViewList>();
    ASSERT_NE(view, nullptr);
    armed = true;
    if (when == kExpanding) view->ToggleExpanded(0);  // A
    else view->Reload();
    EXPECT_FALSE(alive.Alive());
  }
}

// A reload asked for inside a load (here by an answer of a sub-list's item
// that deletes a top item first) loaded the rows under the outer load,
// which then went on at its own positions and cut rows the inner load had
// made (or, under the sanitizer, erased past the end); the load now goes
// again once it is done instead.
TEST_F(DataProviderTest, AReloadAskedForInsideALoadComesAfterIt) {
  TTree t;
  auto* asker = AddItem<TAskingItem>(t.ASub, "Q", "Quebec");
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  TView v(t.Provider.Get(), 1);
  bool asked = false;
  asker->OnAsk = [&] {
    if (std::exchange(asked, true)) return;
    edit->DeleteItem(4);  // the second DUP
    v.List->Reload();
  };
  v.List->Reload();
  EXPECT_EQ(v.Rows(), "A0 B1 C1 D1 Q1 S0 T0 DUP0 ");
}

// The reload that follows a walk whose rows went stale (here a handler's
// own reload request) runs the handlers again: one that raises there
// raised out of the walk's end, a destructor, and ended the program. Its
// error now goes to the caller.
TEST_F(DataProviderTest, AnErrorOfTheReloadAfterAWalkGoesToTheCaller) {
  struct THandler : rtl::TObject {
    TJvDataConsumerViewList* List = nullptr;
    int Calls = 0;
    void After(TJvDataConsumer*, TJvConsumerChangeReason) {
      if (++Calls == 1) List->Reload();
      else throw EJvLibDataConsumer("raised by a handler");
    }
  } handler;
  TTree t;
  IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
  ASSERT_TRUE(edit);
  TView v(t.Provider.Get(), 0);
  handler.List = v.List;
  v.Consumer->AfterConsumerChange = {&handler, &THandler::After};
  EXPECT_THROW(edit->DeleteItem(1), EJvLibDataConsumer);
  EXPECT_EQ(handler.Calls, 2);
  v.Consumer->AfterConsumerChange = nullptr;
}

TEST_F(DataProviderTest, ViewListFollowsAddedAndDeletedItems) {
  TTree t;
  rtl::Create<TJvBaseDataItemsListManagement>(t.CSub);
  rtl::Create<TJvBaseDataItemsListManagement>(t.ASub);
  TView view(t.Provider.Get(), -1);
  IPtr<IJvDataItemsEditing> edit;
  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(t.CSub), edit));
  edit->DeleteItem(0);  // G, the only child of the expanded C
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 S0 T0 DUP0 DUP0 ");
  EXPECT_EQ(view.List->RowFlags(2), vlfHasList | 1u);  // keeps bit 30, loses 29 and 31

  ASSERT_TRUE(rtl::Supports(static_cast<IJvDataItems*>(t.ASub), edit));
  TTestItem* e = rtl::Create<TTestItem>(static_cast<IJvDataItems*>(t.ASub));
  e->SetID("E");
  edit->AddItem(e);
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 E1 S0 T0 DUP0 DUP0 ");

  // Under a collapsed parent nothing changes unless new items are revealed.
  view.List->ToggleExpanded(0);
  TTestItem* f = rtl::Create<TTestItem>(static_cast<IJvDataItems*>(t.ASub));
  f->SetID("F");
  edit->AddItem(f);
  EXPECT_EQ(view.Rows(), "A0 S0 T0 DUP0 DUP0 ");
  view.List->SetRevealNewItems(true);
  TTestItem* h = rtl::Create<TTestItem>(static_cast<IJvDataItems*>(t.ASub));
  h->SetID("H");
  edit->AddItem(h);
  EXPECT_EQ(view.Rows(), "A0 B1 C1 D1 E1 F1 H1 S0 T0 DUP0 DUP0 ");
}

struct TFreeOnNotice : rtl::TObject {
  IJvDataItemsEditing* Edit = nullptr;
  bool Clear = false;
  void Before(IJvDataProvider*, TJvProviderChangeReason Reason, rtl::IInterface*) {
    if (Reason != prcItemDeleted || !Edit) return;
    IJvDataItemsEditing* edit = std::exchange(Edit, nullptr);
    if (Clear) edit->ClearItems();
    else edit->DeleteItem(1);
  }
};

// A listener told of a deletion may free the item first (delete it, clear
// its list): what is told after it (its consumer's extensions, the
// listeners after it) is handed no item rather than the freed one, and
// holds no row or selection of it either way.
TEST_F(DataProviderTest, AnItemFreedWhileItsDeletionIsAnnouncedIsNotHandedOn) {
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "clearing its list" : "deleting it");
    TTree t;
    IPtr<IJvDataItemsEditing> edit = TTree::Editable(t.Top);
    ASSERT_TRUE(edit);
    TView view(t.Provider.Get(), 0);
    TFreeOnNotice freeing;
    freeing.Edit = edit.Get();
    freeing.Clear = clear;
    view.Consumer->BeforeProviderChange = {&freeing, &TFreeOnNotice::Before};
    t.Provider->Wanted = {&TJvDataConsumerItemSelect::StaticClass()};
    TJvDataConsumer* other = rtl::Create<TJvDataConsumer>(nullptr, std::vector<Integer>{});
    other->AssignProvider(t.Provider.Get());
    auto* select = other->FindExtension<TJvDataConsumerItemSelect>();
    ASSERT_NE(select, nullptr);
    select->SetItem("S");
    edit->DeleteItem(1);  // S
    EXPECT_EQ(select->Item(), "");
    EXPECT_EQ(view.Rows(), clear ? "" : "A0 T0 DUP0 DUP0 ");
    other->Free();
  }
}

// ------------------------------------------------------------ texts and renderer

TEST_F(DataProviderTest, ContextTextsFallBackAlongAncestorsAndGoWithTheirContext) {
  TTree t;
  auto* top = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(t.Provider.Get()), nullptr, nullptr);
  t.Provider->Contexts = static_cast<IJvDataContextList*>(top);
  auto* a = rtl::Create<TJvDataContext>(top, "A");
  top->AddContext(a);
  auto* subList = rtl::Create<TJvDataContexts>(static_cast<IJvDataProvider*>(t.Provider.Get()), nullptr,
                                               static_cast<IJvDataContext*>(a));
  IPtr<IJvDataContextList> keep = static_cast<IJvDataContextList*>(subList);
  auto* b = rtl::Create<TJvDataContext>(subList, "B");
  subList->AddContext(b);

  auto* text = rtl::Create<TJvDataItemContextTextImpl>(t.G);
  text->SetText("default");
  auto under = [&](IJvDataContext* c, auto f) {
    t.Provider->PushContext(c);
    f();
    t.Provider->PopContext();
  };
  under(a, [&] { text->SetText("in A"); });
  under(b, [&] {
    EXPECT_EQ(text->Text(), "in A");
    EXPECT_TRUE(text->IsDefault());
    text->SetText("in B");
    EXPECT_FALSE(text->IsDefault());
  });
  under(a, [&] { EXPECT_EQ(text->Text(), "in A"); });
  // The item reverts all its texts of a context at once.
  under(b, [&] {
    EXPECT_FALSE(t.G->ContextTextsAreDefault());
    t.G->RevertContextTexts();
    EXPECT_TRUE(t.G->ContextTextsAreDefault());
    EXPECT_EQ(text->Text(), "in A");
    text->SetText("in B");  // back as it was for what follows
  });
  under(b, [&] {
    text->RevertToDefault();
    EXPECT_EQ(text->Text(), "in A");
  });
  EXPECT_EQ(text->Text(), "default");

  // A context deleted from its list takes its texts with it, also from
  // items deep in the tree; held on to, it reads the default text.
  under(a, [&] { EXPECT_EQ(text->Text(), "in A"); });
  IPtr<IJvDataContext> held = static_cast<IJvDataContext*>(a);
  top->RemoveContext(a);
  EXPECT_EQ(top->ContextCount(), 0);
  under(held.Get(), [&] { EXPECT_EQ(text->Text(), "default"); });
  held.Reset();
  // A new context, wherever it is made, starts without texts.
  auto* fresh = rtl::Create<TJvDataContext>(top, "A");
  top->AddContext(fresh);
  under(fresh, [&] {
    EXPECT_EQ(text->Text(), "default");
    EXPECT_TRUE(text->IsDefault());
  });

  // Equal writes announce nothing.
  auto* image = rtl::Create<TJvDataItemImageImpl>(t.G);
  t.Provider->Changes.clear();
  image->SetImageIndex(4);
  image->SetImageIndex(4);
  EXPECT_EQ(t.Provider->Changes.size(), 2u);
}

TEST_F(DataProviderTest, TextRendererMeasuresAndDrawsItems) {
  TTree t;
  auto* renderer = rtl::Create<TJvCustomDataItemsTextRenderer>(t.Top);
  gui::TBitmap* bitmap = rtl::Create<gui::TBitmap>();
  bitmap->SetSize(200, 40);
  gui::TCanvas* canvas = bitmap->Canvas();
  const win::SIZE sample = canvas->TextExtent("WyWyWyWyWyWyWyWyWyWy");
  const win::SIZE avg = renderer->MeasureIndex(canvas, -1);
  EXPECT_EQ(avg.cx, sample.cx);
  EXPECT_EQ(avg.cy, sample.cy);
  EXPECT_EQ(renderer->MeasureIndex(canvas, 0).cx, canvas->TextExtent("Alpha").cx);
  EXPECT_EQ(renderer->MeasureIndex(canvas, 3).cx, canvas->TextExtent(kNoItemTextInterface).cx);
  try {
    renderer->MeasureIndex(canvas, 5);
    FAIL();
  } catch (const EJvLibDataItems& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  canvas->Brush()->SetColor(gui::clWhite);
  canvas->FillRect(gui::Rect(0, 0, 200, 40));
  canvas->Font()->SetColor(gui::clBlack);
  gui::TRect r = gui::Rect(0, 0, 200, 20);
  renderer->PaintIndex(canvas, r, 0, {});
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (canvas->Pixels(x, y) == gui::clBlack) ++dark;
  EXPECT_GT(dark, 10);
  bitmap->Free();
}

}  // namespace
