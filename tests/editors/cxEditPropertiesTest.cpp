// Edit properties, repository items, the properties registry and the edit
// styles, driven through a small properties family of the tests' own: one
// notification per batch of changes, none while the owner goes, defaults
// kept out of form descriptions, the alignment view, read-only against a
// provider, Assign, repository listeners and base names; styles lending
// their button values along the state and controller chains.
#include <gtest/gtest.h>

#include <functional>

#include "editors/cxCheckBox.h"
#include "editors/cxEdit.h"
#include "editors/cxLabel.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Cursors.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace edittest {

using namespace editors;

// The tests' editor family: properties that validate and publish what a
// family publishes.
class TTestProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TTestProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
  bool CanValidate() override { return true; }
};

// A second class, distinct from TTestProperties, so that the registry can be given two entries and
// the live list an object of a derived class. It has no property table of its own.
class TOtherTestProperties : public TTestProperties {
  RTL_DECLARE_CLASS(TOtherTestProperties, TTestProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TTestProperties::TTestProperties;
};

// A component that owns a properties object and publishes it.
class TPropertiesHolder : public rtl::TComponent {
  RTL_DECLARE_CLASS(TPropertiesHolder, rtl::TComponent)
 public:
  explicit TPropertiesHolder(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  TTestProperties* Properties() const { return FProperties; }
  // The holder keeps the object it made and copies the value into it, so a pointer got from
  // Properties() stays good until the holder goes. The streaming table names this setter as well.
  void SetProperties(TTestProperties* Value) { FProperties->Assign(Value); }
  int Changes = 0;
  // Shared by all holders and not reset between tests, so a test must compare it with a value it
  // read beforehand instead of expecting zero.
  static inline int AllChanges = 0;  // also those after the holder went
  void PropertiesChanged(rtl::TObject*) {
    ++Changes;
    ++AllChanges;
  }

 protected:
  // The handler is hooked after the properties object exists, so nothing that happens while it is
  // being made is counted and Changes starts at 0.
  void Construct() override {
    inherited::Construct();
    FProperties = rtl::Create<TTestProperties>(this);
    FProperties->OnPropertiesChanged = rtl::TNotifyEvent(this, &TPropertiesHolder::PropertiesChanged);
  }
  // The order matters. AutoSelect is flipped while the properties object and its handler are still
  // there, and flipped rather than set to a fixed value because setting an equal value is no
  // change and would prove nothing. The inherited part goes last, as the reverse of Construct.
  void Destruct() override {
    // Setters while the owner goes tell no one.
    FProperties->SetAutoSelect(!FProperties->AutoSelect());
    rtl::FreeAndNil(FProperties);
    inherited::Destruct();
  }

 private:
  // Owned: made in Construct and freed in Destruct, so it is non-null between the two.
  TTestProperties* FProperties = nullptr;
};

// The smallest item that can be used: it names the class its properties are to be made from and
// leaves the rest to the base.
class TTestRepositoryItem : public TcxEditRepositoryItem {
  RTL_DECLARE_CLASS(TTestRepositoryItem, TcxEditRepositoryItem)
 public:
  using TcxEditRepositoryItem::TcxEditRepositoryItem;
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TTestProperties::StaticPropertiesClass(); }
};
// The class name is itself test data. In a repository named Repo an item of this class has the
// base name RepoTestItem, while a TTestRepositoryItem gives just Repo, so renaming either class
// would break that check.
class TcxEditRepositoryTestItem : public TTestRepositoryItem {
  RTL_DECLARE_CLASS(TcxEditRepositoryTestItem, TTestRepositoryItem)
 public:
  using TTestRepositoryItem::TTestRepositoryItem;
};

RTL_IMPLEMENT_CLASS(edittest::TTestProperties)
RTL_IMPLEMENT_CLASS(edittest::TOtherTestProperties)
RTL_IMPLEMENT_CLASS(edittest::TPropertiesHolder)
RTL_IMPLEMENT_CLASS(edittest::TTestRepositoryItem)
RTL_IMPLEMENT_CLASS(edittest::TcxEditRepositoryTestItem)
CX_IMPLEMENT_EDIT_PROPERTIES(TTestProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TOtherTestProperties)

constexpr rtl::TPropInfo kTestPropertiesProps[] = {
    rtl::Prop<&TTestProperties::Alignment, &TTestProperties::AssignAlignment>("Alignment")
        .StoredIf<&TTestProperties::IsAlignmentStored>(),
    rtl::Prop<&TTestProperties::AutoSelect, &TTestProperties::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&TTestProperties::ReadOnly, &TTestProperties::SetReadOnly>("ReadOnly")
        .StoredIf<&TTestProperties::IsReadOnlyStored>(),
};
// Publishing the object under this name is what gives the written lines their prefix, as in
// Properties.ReadOnly = False.
constexpr rtl::TPropInfo kHolderProps[] = {
    rtl::Prop<&TPropertiesHolder::Properties, &TPropertiesHolder::SetProperties>("Properties"),
};

// SetUp calls this before every test, but the registrations last as long as the process, so the
// static flag lets the first call through and turns the others into no-ops.
void RegisterTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  rtl::RegisterProperties(TTestProperties::StaticClass(), kTestPropertiesProps);
  rtl::RegisterProperties(TPropertiesHolder::StaticClass(), kHolderProps);
  rtl::RegisterClass(&TPropertiesHolder::StaticClass());
}

// A provider whose answers a test sets.
class TTestProvider : public TcxCustomEditDefaultValuesProvider {
  RTL_DECLARE_CLASS(TTestProvider, TcxCustomEditDefaultValuesProvider)
 public:
  using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
  // The overrides below read these fields at each call, so a test can change an answer while the
  // provider is already attached. As they stand, the answers forbid nothing: changes allowed, not
  // read-only, left-justified.
  bool CanModify = true;
  bool ReadOnlyByDefault = false;
  gui::TAlignment Alignment = gui::taLeftJustify;
  bool CanModifyDefault() override { return CanModify; }
  bool ReadOnlyDefault() override { return ReadOnlyByDefault; }
  gui::TAlignment AlignmentDefault() override { return Alignment; }
};
RTL_IMPLEMENT_CLASS(edittest::TTestProvider)

class EditPropertiesTest : public fdtest::FoundationTest {
 protected:
  // The classes are registered before the holder is made, so a test can write it out straight
  // away. Properties is borrowed from the holder and must not be freed by a test on its own.
  void SetUp() override {
    FoundationTest::SetUp();
    RegisterTestClasses();
    Holder = rtl::Create<TPropertiesHolder>(nullptr);
    Properties = Holder->Properties();
  }
  // A test that frees the holder itself must set Holder to nullptr, or it would be freed a second
  // time here. The holder goes before the base fixture is torn down.
  void TearDown() override {
    if (Holder) Holder->Free();
    FoundationTest::TearDown();
  }
  // Writes the holder as a form would be saved and turns the bytes into the readable text form, so
  // that tests can search for property lines.
  std::string Description() { return rtl::ObjectBinaryToText(fwtest::WrittenComponent(Holder)); }

  TPropertiesHolder* Holder = nullptr;
  TTestProperties* Properties = nullptr;
};

// Follows the holder's counter through nested cases: three setters in a batch raise it from 0 to
// 1, a batch ended with false leaves it at 1, an empty batch leaves it at 1, and a single change
// outside a batch takes it to 2.
TEST_F(EditPropertiesTest, ABatchOfChangesIsToldOnceOrNotAtAll) {
  Properties->BeginUpdate();
  Properties->SetAutoSelect(false);
  Properties->SetTransparent(true);
  Properties->SetButtonsMode(1);
  EXPECT_EQ(Holder->Changes, 0);
  Properties->EndUpdate(true);
  EXPECT_EQ(Holder->Changes, 1);

  // Each value is put back to what it was before the first batch, so all three setters make a real
  // change. Ending with false tells no one, yet the pending flag stays set to show that something
  // did change.
  Properties->BeginUpdate();
  Properties->SetAutoSelect(true);
  Properties->SetTransparent(false);
  Properties->SetButtonsMode(0);
  Properties->EndUpdate(false);
  EXPECT_EQ(Holder->Changes, 1);
  EXPECT_TRUE(Properties->ChangedPending());
  // The next outermost batch starts afresh: nothing is left pending.
  Properties->BeginUpdate();
  EXPECT_FALSE(Properties->ChangedPending());
  // The batch asks for a tell but holds no change, so the count stays at 1. Had the flag from the
  // last batch been carried over, this would have told the holder late.
  Properties->EndUpdate(true);
  EXPECT_EQ(Holder->Changes, 1);

  // An unchanged value is no change; a change outside a batch is told at once.
  Properties->SetAutoSelect(true);
  EXPECT_EQ(Holder->Changes, 1);
  // The change is made on the alignment object, not on the properties, and still reaches the
  // holder through them.
  Properties->Alignment()->SetVert(taVCenter);
  EXPECT_EQ(Holder->Changes, 2);
  Properties->SetChangesLocked(true);
  // ReadOnly was not set before, so this is a real change and the lock alone keeps the count at 2.
  Properties->SetReadOnly(true);
  EXPECT_EQ(Holder->Changes, 2);
  Properties->SetChangesLocked(false);
}

TEST_F(EditPropertiesTest, NothingIsToldWhileTheOwnerIsDestroyed) {
  // The holder's destructor changes AutoSelect; a tell would reach a holder
  // half gone.
  const int before = TPropertiesHolder::AllChanges;
  Holder->Free();
  // Keeps TearDown from freeing the holder again.
  Holder = nullptr;
  // The count is read from the static because the holder's own counter went with it.
  EXPECT_EQ(TPropertiesHolder::AllChanges, before);
}

// Goes from an untouched object, whose description mentions neither Alignment nor ReadOnly, to one
// with set values, and then through a full write and read into a second holder.
TEST_F(EditPropertiesTest, AFreshObjectKeepsItsDefaultsOutOfTheDescription) {
  EXPECT_EQ(Properties->Alignment()->Horz(), gui::taLeftJustify);
  EXPECT_EQ(Properties->Alignment()->Vert(), taTopJustify);
  EXPECT_FALSE(Properties->ReadOnly());
  EXPECT_EQ(Properties->ButtonClickKey(), 16397);
  EXPECT_TRUE(Properties->AutoSelect());
  EXPECT_TRUE(Properties->AllowMouseWheel());
  EXPECT_EQ(Properties->GetSpecialFeatures(), 0);
  EXPECT_FALSE(Properties->IsAlignmentStored());
  EXPECT_FALSE(Properties->IsReadOnlyStored());
  const std::string text = Description();
  EXPECT_EQ(text.find("Alignment"), std::string::npos) << text;
  EXPECT_EQ(text.find("ReadOnly"), std::string::npos) << text;

  // Set values are written, and read back to the same bytes.
  Properties->Alignment()->SetVert(taVCenter);
  // False is also what an untouched object reports, so the value does not change, but setting it
  // marks it as stored. That mark, not the value, decides whether the line is written.
  Properties->SetReadOnly(false);
  Properties->Buttons()->Add();
  // With no buttons the features were 0; one button in the collection is enough to make them 32.
  EXPECT_EQ(Properties->GetSpecialFeatures(), 32);
  const std::string written = Description();
  EXPECT_NE(written.find("Properties.Alignment.Vert = taVCenter"), std::string::npos) << written;
  EXPECT_NE(written.find("Properties.ReadOnly = False"), std::string::npos) << written;
  // Vert alone was set, so Horz stays out although both belong to the same alignment object.
  EXPECT_EQ(written.find("Horz"), std::string::npos) << written;
  const std::string bytes = fwtest::WrittenComponent(Holder);
  auto* copy = rtl::Create<TPropertiesHolder>(nullptr);
  auto* stream = rtl::Create<rtl::TMemoryStream>();
  stream->WriteBuffer(bytes.data(), rtl::Integer(bytes.size()));
  // Writing leaves the position at the end of the stream; without going back to the start there
  // would be nothing to read.
  stream->SetPosition(0);
  stream->ReadComponent(copy);
  stream->Free();
  EXPECT_EQ(copy->Properties()->Alignment()->Vert(), taVCenter);
  EXPECT_TRUE(copy->Properties()->IsReadOnlyStored());
  // Comparing the bytes of a second write also catches a value that was read correctly but lost
  // its stored mark.
  EXPECT_EQ(fwtest::WrittenComponent(copy), bytes);
  copy->Free();
}

TEST_F(EditPropertiesTest, TheAlignmentViewTakesTheProvidersDefaultUntilHorzIsSet) {
  auto* provider = rtl::Create<TTestProvider>(nullptr);
  provider->Alignment = gui::taRightJustify;
  Properties->SetDefaultValuesProvider(provider);
  EXPECT_EQ(Properties->Alignment()->Horz(), gui::taRightJustify);
  // Alignment() gives the effective view, here the provider's right-justify, while
  // StoredAlignment() holds what was set on the properties themselves. Reading through the view
  // must not turn the provider's answer into a stored value.
  EXPECT_FALSE(Properties->StoredAlignment()->IsHorzAssigned());
  Properties->Alignment()->SetHorz(gui::taCenter);
  EXPECT_EQ(Properties->Alignment()->Horz(), gui::taCenter);
  EXPECT_TRUE(Properties->IsAlignmentStored());
  // Drops the centre set above, so the provider's answer shows through again: right, then centre,
  // then right.
  Properties->RestoreDefaults();
  EXPECT_EQ(Properties->Alignment()->Horz(), gui::taRightJustify);
  // A provider that goes leaves the properties without one.
  provider->Free();
  EXPECT_EQ(Properties->DefaultValuesProvider(), nullptr);
}

// Editing is refused for two separate reasons in turn: first the provider's read-only default,
// then, with that off, its ban on changes. An explicit ReadOnly of false overrides the ban as
// well, though CanModify is still false.
TEST_F(EditPropertiesTest, AnExplicitReadOnlyWinsOverTheProvider) {
  auto* provider = rtl::Create<TTestProvider>(nullptr);
  provider->CanModify = false;
  provider->ReadOnlyByDefault = true;
  Properties->SetDefaultValuesProvider(provider);
  EXPECT_TRUE(Properties->ReadOnly());
  EXPECT_FALSE(Properties->IsEditingAllowed());
  provider->ReadOnlyByDefault = false;
  EXPECT_FALSE(Properties->IsEditingAllowed());  // the provider forbids changes
  Properties->SetReadOnly(false);
  EXPECT_TRUE(Properties->IsReadOnlyStored());
  EXPECT_TRUE(Properties->IsEditingAllowed());
  // Here the link is cut by hand before the provider is freed; the alignment test covers a
  // provider that goes while attached.
  Properties->SetDefaultValuesProvider(nullptr);
  provider->Free();
}

TEST_F(EditPropertiesTest, AssignCopiesValuesAndEventsButNotTheOwnersEars) {
  // Made without an owner, so the test frees it at the end.
  auto* source = rtl::Create<TTestProperties>(nullptr);
  source->SetAutoSelect(false);
  source->SetBeepOnError(true);
  source->SetClearKey(46);
  source->SetValidateOnEnter(true);
  source->SetReadOnly(true);
  source->Alignment()->SetHorz(gui::taRightJustify);
  source->Buttons()->Add()->SetKind(bkEllipsis);
  source->OnChange = rtl::TNotifyEvent(Holder, &TPropertiesHolder::PropertiesChanged);
  source->OnPopupClosed = rtl::TMethod<rtl::TObject*, rtl::Integer>(nullptr);
  // Any handler other than the holder's will do. It makes the two events differ, so the comparison
  // further down can show that the target kept its own.
  source->OnPropertiesChanged = rtl::TNotifyEvent(source, &TTestProperties::ButtonsChanged);
  Properties->Assign(source);
  // Several values, the alignment and a button all change, yet the holder hears of it once,
  // because Assign wraps its work in one batch.
  EXPECT_EQ(Holder->Changes, 1);  // one batch
  EXPECT_FALSE(Properties->AutoSelect());
  EXPECT_TRUE(Properties->BeepOnError());
  EXPECT_EQ(Properties->ClearKey(), 46);
  EXPECT_TRUE(Properties->ValidateOnEnter());
  EXPECT_TRUE(Properties->ReadOnly());
  EXPECT_TRUE(Properties->IsReadOnlyStored());
  EXPECT_EQ(Properties->Alignment()->Horz(), gui::taRightJustify);
  ASSERT_EQ(Properties->Buttons()->Count(), 1);
  EXPECT_EQ(Properties->Buttons()->Items(0)->Kind(), bkEllipsis);
  EXPECT_TRUE(Properties->OnChange == source->OnChange);
  EXPECT_TRUE(Properties->OnPropertiesChanged == rtl::TNotifyEvent(Holder, &TPropertiesHolder::PropertiesChanged));

  // A copy is made without an owner; anything else is refused.
  TcxCustomEditProperties* same = source->CreateSameClass();
  EXPECT_EQ(same->ClassType(), &TTestProperties::StaticClass());
  EXPECT_EQ(same->Owner(), nullptr);
  // The source has AutoSelect off and the new object has it on: CreateSameClass takes over the
  // class and not the values. The caller owns the result.
  EXPECT_TRUE(same->AutoSelect());
  EXPECT_THROW(Properties->Assign(Holder->Properties()->Buttons()), rtl::EConvertError);
  same->Free();
  source->Free();
}

// Assigned from itself, every object keeps what it holds: properties with
// an explicit ReadOnly (either way), buttons, alignment, a button, the
// alignment object, a repository item's properties.
TEST_F(EditPropertiesTest, AssignedFromItselfEverythingStays) {
  // The false pass is the harder one: false equals the default, so if assigning cleared the stored
  // mark first and then copied from the same object, the value would still look right and only
  // IsReadOnlyStored would show the loss.
  for (bool readOnly : {true, false}) {
    Properties->SetReadOnly(readOnly);
    Properties->SetAutoSelect(false);
    Properties->Alignment()->SetHorz(gui::taCenter);
    // Removes the button left by the first pass, so the count of 1 below holds in both.
    Properties->Buttons()->Clear();
    TcxEditButton* b = Properties->Buttons()->Add();
    b->SetKind(bkText);
    b->SetCaption("&Go");
    b->SetWidth(30);
    b->Glyph()->SetSize(3, 2);
    Properties->Assign(Properties);
    EXPECT_TRUE(Properties->IsReadOnlyStored()) << readOnly;
    EXPECT_EQ(Properties->ReadOnly(), readOnly);
    EXPECT_FALSE(Properties->AutoSelect());
    EXPECT_EQ(Properties->Alignment()->Horz(), gui::taCenter);
    EXPECT_TRUE(Properties->StoredAlignment()->IsHorzAssigned());
    ASSERT_EQ(Properties->Buttons()->Count(), 1);
    // Fetched again instead of reusing the old pointer, so the checks do not rely on Assign
    // keeping the same button object.
    b = Properties->Buttons()->Items(0);
    b->Assign(b);
    EXPECT_EQ(b->Kind(), bkText);
    EXPECT_EQ(b->Caption(), "&Go");
    EXPECT_EQ(b->VisibleCaption(), "Go");
    EXPECT_EQ(b->Width(), 30);
    EXPECT_EQ(b->Glyph()->Width(), 3);
    TcxEditAlignment* stored = Properties->StoredAlignment();
    stored->Assign(stored);
    EXPECT_TRUE(stored->IsHorzAssigned());
    EXPECT_EQ(stored->Horz(), gui::taCenter);
  }
  auto* item = rtl::Create<TTestRepositoryItem>(nullptr);
  item->Properties()->SetReadOnly(true);
  // The setter is handed the very object the item already holds, the same self-assignment one
  // level up.
  item->SetProperties(item->Properties());
  EXPECT_TRUE(item->Properties()->IsReadOnlyStored());
  EXPECT_TRUE(item->Properties()->ReadOnly());
  item->Free();
}

TEST_F(EditPropertiesTest, ValidationTextAndDefaults) {
  std::string text;
  Properties->GetValidateErrorText(0, text);
  EXPECT_EQ(text, "Invalid input value. Use escape key to abandon changes");
  // Without an editor no handler runs, but the text is filled in.
  rtl::Variant value = std::string("x");
  std::string error;
  bool failed = false;
  Properties->ValidateDisplayValue(value, error, failed, nullptr);
  EXPECT_EQ(error, text);
  // Filling in the error text does not by itself mark the value as failed.
  EXPECT_FALSE(failed);
  EXPECT_TRUE(Properties->CompareDisplayValues(std::string("a"), std::string("a")));
  EXPECT_FALSE(Properties->CompareDisplayValues(std::string("a"), std::string("b")));
}

TEST_F(EditPropertiesTest, TheLivePropertiesListFollowsEveryObject) {
  // The fixture's own properties object is already alive, so the test looks at the difference and
  // not at an absolute count.
  const rtl::Integer before = LivePropertiesCount();
  auto* p = rtl::Create<TOtherTestProperties>(nullptr);
  EXPECT_EQ(LivePropertiesCount(), before + 1);
  p->Free();
  EXPECT_EQ(LivePropertiesCount(), before);
}

TEST_F(EditPropertiesTest, ButtonsKeepOneDefaultAndIgnoreNegativeWidths) {
  TcxEditButtons* buttons = Properties->Buttons();
  TcxEditButton* a = buttons->Add();
  TcxEditButton* b = buttons->Add();
  // Taken after both buttons are added, so that whatever adding them told is left out.
  const int before = Holder->Changes;
  a->SetDefault(true);
  b->SetDefault(true);
  EXPECT_FALSE(a->Default());
  EXPECT_TRUE(b->Default());
  // Making b the default also takes the mark from a, which is a change to a second button, but it
  // is not told separately: two setters give two tells, not three.
  EXPECT_EQ(Holder->Changes, before + 2);  // one per setter
  b->SetWidth(-4);
  EXPECT_EQ(b->Width(), 0);
  b->SetWidth(20);
  EXPECT_EQ(b->Width(), 20);
  a->SetCaption("&Go");
  EXPECT_EQ(a->VisibleCaption(), "Go");
  a->SetVisible(false);
  EXPECT_EQ(buttons->VisibleCount(), 1);
  EXPECT_FALSE(a->HasGlyph());
  // Called for its side effect: the glyph is made on first request, which is why HasGlyph() exists
  // as a way to ask without making one.
  a->Glyph();
  EXPECT_TRUE(a->HasGlyph());
  a->SetGlyph(nullptr);
  EXPECT_FALSE(a->HasGlyph());
}

// Whoever hears a change may free the properties (an editor's refresh, a
// repository item's listener): a new glyph, told as it is assigned, is the
// last thing an edit button, a label's or a check box's properties touch.
TEST_F(EditPropertiesTest, AGlyphChangeMayFreeTheProperties) {
  struct TFreeOnChange : rtl::TObject {
    TcxCustomEditProperties* Properties = nullptr;
    void Changed(rtl::TObject*) {
      // The pointer is cleared before the object is freed, so a tell that came in during the
      // freeing would find nothing to free twice. A null pointer afterwards also proves that the
      // handler ran.
      if (Properties) std::exchange(Properties, nullptr)->Free();
    }
  } freer;
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->SetSize(3, 2);
  // Each case pairs a maker with a setter, because the glyph sits in a different place for each
  // family: on a button, or on the properties directly.
  const struct {
    const char* Name;
    std::function<TcxCustomEditProperties*()> Make;
    std::function<void(TcxCustomEditProperties*, gui::TBitmap*)> Set;
  } cases[] = {
      {"button",
       [] {
         auto* p = rtl::Create<TTestProperties>(nullptr);
         // The button starts with a glyph, so the pass that assigns nil has one to take away.
         p->Buttons()->Add()->Glyph()->SetSize(1, 1);
         return p;
       },
       [](TcxCustomEditProperties* P, gui::TBitmap* G) { P->Buttons()->Items(0)->SetGlyph(G); }},
      {"label", [] { return rtl::Create<TcxLabelProperties>(nullptr); },
       [](TcxCustomEditProperties* P, gui::TBitmap* G) { static_cast<TcxLabelProperties*>(P)->SetGlyph(G); }},
      {"check box", [] { return rtl::Create<TcxCheckBoxProperties>(nullptr); },
       [](TcxCustomEditProperties* P, gui::TBitmap* G) { static_cast<TcxCheckBoxProperties*>(P)->SetGlyph(G); }},
  };
  for (const auto& c : cases)
    for (bool toNil : {false, true}) {
      // A new object for each pass, since the handler frees the last one. After Set has run, p
      // points to a dead object, so the check below looks at the handler's pointer and leaves p
      // alone.
      TcxCustomEditProperties* p = c.Make();
      freer.Properties = p;
      p->OnPropertiesChanged = rtl::TNotifyEvent(&freer, &TFreeOnChange::Changed);
      c.Set(p, toNil ? nullptr : glyph.get());
      EXPECT_EQ(freer.Properties, nullptr) << c.Name << (toNil ? " to nil" : "");
    }
}

// ------------------------------------------------------------- repository

// An observer that is no counted object, as editors are not.
class TListener : public IcxEditRepositoryItemObserver {
 public:
  // The log is held by reference and shared by several listeners, so that one list shows the order
  // in which they were told. It must outlive them.
  TListener(std::vector<std::string>& Log, std::string Name) : FLog(Log), FName(std::move(Name)) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID&, void**) override { return rtl::E_NOINTERFACE; }
  // The constant -1 means no counting: a listener is not deleted when references to it go, and so
  // can live on the stack.
  rtl::Integer AddRef() override { return -1; }
  rtl::Integer Release() override { return -1; }
  void ItemRemoved(TcxEditRepositoryItem*) override { FLog.push_back(FName + " removed"); }
  void PropertiesChanged(TcxEditRepositoryItem*) override { FLog.push_back(FName + " changed"); }

 private:
  std::vector<std::string>& FLog;
  std::string FName;
};

TEST_F(EditPropertiesTest, RepositoryItemsTellTheirListenersLastFirst) {
  auto* repository = rtl::Create<TcxEditRepository>(nullptr);
  // The base names checked below begin with the repository's name, so it has to be set first.
  repository->SetName("Repo");
  TcxEditRepositoryItem* item = repository->CreateItem(&TTestRepositoryItem::StaticClass());
  TcxEditRepositoryItem* named = repository->CreateItem(&TcxEditRepositoryTestItem::StaticClass());
  EXPECT_EQ(repository->Count(), 2);
  EXPECT_EQ(item->OwnerRepository(), repository);
  EXPECT_EQ(item->Properties()->ClassType(), &TTestProperties::StaticClass());
  EXPECT_EQ(item->GetBaseName(), "Repo");
  EXPECT_EQ(named->GetBaseName(), "RepoTestItem");

  std::vector<std::string> log;
  TListener first(log, "first"), second(log, "second");
  item->AddListener(&first);
  item->AddListener(&second);
  // Adding a listener twice neither counts it twice nor moves it: there are 2 listeners, and
  // second is still told before first.
  item->AddListener(&first);
  EXPECT_EQ(item->ListenerCount(), 2);
  item->Properties()->SetAutoSelect(false);
  EXPECT_EQ(log, (std::vector<std::string>{"second changed", "first changed"}));
  log.clear();
  // Freeing the item tells its listeners and takes it out of the repository, whose count falls
  // from 2 to 1.
  item->Free();
  EXPECT_EQ(log, (std::vector<std::string>{"second removed", "first removed"}));
  EXPECT_EQ(repository->Count(), 1);
  // An item's parent has to be a repository, and the holder is a plain component.
  EXPECT_THROW(named->SetParentComponent(Holder), rtl::EInvalidCast);
  // What a caller hands over is checked: no item, no class, another
  // repository's item.
  repository->RemoveItem(nullptr);
  EXPECT_THROW(repository->CreateItem(nullptr), rtl::EInvalidCast);
  // A class that is no item is refused before anything is made.
  const rtl::Integer components = repository->ComponentCount();
  EXPECT_THROW(repository->CreateItem(&TcxEditRepository::StaticClass()), rtl::EInvalidCast);
  EXPECT_THROW(repository->CreateItemEx(&TcxEditRepository::StaticClass(), nullptr), rtl::EInvalidCast);
  EXPECT_EQ(repository->ComponentCount(), components);
  auto* other = rtl::Create<TcxEditRepository>(nullptr);
  // The repository is asked to remove an item that belongs to another one; it leaves the item
  // where it is, and freeing it afterwards does not take the item along.
  other->RemoveItem(named);
  EXPECT_EQ(named->OwnerRepository(), repository);
  other->Free();
  EXPECT_EQ(repository->Count(), 1);
  repository->Free();
}

TEST_F(EditPropertiesTest, TheRegistryKeepsClassesSortedByTheirLocalizedDescriptions) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  EXPECT_TRUE(registry->Sorted());
  // The library's own editors registered at start-up sort after these.
  const rtl::Integer registered = registry->Count();
  // The description ends at the bar, so this entry reads Beta. Sorting ignores case: by character
  // code the capital B would come before the small a, but alpha is expected at index 0 and Beta at
  // index 1.
  registry->Register(&TOtherTestProperties::StaticClass(), cxGetResourceString("Beta|second"));
  registry->Register(&TTestProperties::StaticClass(), cxGetResourceString("alpha"));
  ASSERT_EQ(registry->Count(), registered + 2);
  EXPECT_EQ(registry->Items(0), &TTestProperties::StaticClass());
  EXPECT_EQ(registry->GetDescription(1), "Beta");
  // The registry is shared by the whole process, so the test takes out what it put in, or later
  // tests would find two extra classes.
  registry->Unregister(&TOtherTestProperties::StaticClass());
  registry->Unregister(&TTestProperties::StaticClass());
  EXPECT_EQ(registry->Count(), registered);
}

TEST_F(EditPropertiesTest, UnitRoutines) {
  EXPECT_TRUE(IsSpaceChar(' '));
  EXPECT_TRUE(IsSpaceChar('\t'));
  EXPECT_TRUE(IsSpaceChar('\0'));
  EXPECT_FALSE(IsSpaceChar('\v'));
  EXPECT_FALSE(IsSpaceChar('a'));
  EXPECT_TRUE(VariantsMatchExactly(rtl::Integer(1), rtl::Integer(1)));
  // The numbers are equal but one is an integer and the other a float; an exact match needs the
  // same type too.
  EXPECT_FALSE(VariantsMatchExactly(rtl::Integer(1), 1.0));
  EXPECT_EQ(ButtonCodeToShift(2), gui::TShiftState{gui::ssRight});
  EXPECT_EQ(MouseButtonToShift(gui::mbMiddle), gui::TShiftState{gui::ssMiddle});
  TPoint p{1, 5};
  // Works on each coordinate separately and changes the first point in place: (1, 5) and (3, 2)
  // give (3, 5), which is neither of the two points.
  MaxPoint(p, TPoint{3, 2});
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 5);
  // Climbs the chain of owners from the alignment object through the properties to the first
  // component.
  EXPECT_EQ(FindOwnerComponent(Properties->Alignment()), Holder);
  SendKeyDown(nullptr, 'A');  // no editor: nothing
  SendChar(nullptr, 'a');
  // The mouse-wheel cursor is one of the library's resources.
  EXPECT_NE(win::LoadCursorA(win::GetModuleHandleA(nullptr), "CXEDIT_MOUSEWHEEL"), nullptr);
}

// ----------------------------------------------------------------- styles

class EditStyleTest : public fdtest::FoundationTest {};

// A style set of edit styles owned by a plain persistent, as a stand-alone
// editor's would be.
struct TStyleSet {
  // The factory passed in makes every state style a TcxEditStyle, which is what makes the cast in
  // Style() valid. With no owner given, the struct frees the set itself.
  TStyleSet() { Styles = rtl::Create<TcxContainerStyles>(nullptr, &cxMakeStyle<TcxEditStyle>); }
  ~TStyleSet() { Styles->Free(); }
  TcxEditStyle* Style(TcxContainerStyleState State) { return static_cast<TcxEditStyle*>(Styles->StateStyle(State)); }
  TcxContainerStyles* Styles;
};

// Two kinds of value are told apart. ButtonStyle belongs to each state and falls back to the
// normal style until it is set; transparency and the popup border are kept by the normal style,
// whichever state they are set through.
TEST_F(EditStyleTest, StateStylesShowTheNormalStylesButtonValues) {
  TStyleSet set;
  TcxEditStyle* normal = set.Style(cssNormal);
  TcxEditStyle* focused = set.Style(cssFocused);
  EXPECT_EQ(focused->ButtonStyle(), btsDefault);
  normal->SetButtonStyle(btsFlat);
  EXPECT_EQ(focused->ButtonStyle(), btsFlat);
  focused->SetButtonStyle(bts3D);
  EXPECT_EQ(focused->ButtonStyle(), bts3D);
  EXPECT_EQ(normal->ButtonStyle(), btsFlat);
  // The values the normal style keeps for all.
  focused->SetButtonTransparency(ebtHideInactive);
  EXPECT_EQ(normal->ButtonTransparency(), ebtHideInactive);
  // The value went to the normal style, so the focused style must not be marked as having one of
  // its own.
  EXPECT_FALSE(focused->AssignedValues().Contains(svButtonTransparency));
  focused->SetPopupBorderStyle(epbsFlat);
  EXPECT_EQ(normal->PopupBorderStyle(), epbsFlat);
  EXPECT_TRUE(normal->Popup());
  EXPECT_TRUE(normal->BaseOnlyValues() == TcxContainerStyleValues::FromBits(14968));
}

TEST_F(EditStyleTest, AControllerChainLendsItsButtonStyle) {
  TStyleSet set;
  auto* controller = rtl::Create<TcxEditStyleController>(nullptr);
  controller->Style()->SetButtonStyle(btsFlat);
  set.Style(cssNormal)->SetStyleController(controller);
  EXPECT_EQ(set.Style(cssNormal)->ButtonStyle(), btsFlat);
  // A value counts as defined when a linked controller supplies it, not just when it is set on the
  // style. Gradient buttons are set nowhere along the chain, so they stay undefined.
  EXPECT_TRUE(set.Style(cssNormal)->IsValueDefined(svButtonStyle));
  EXPECT_FALSE(set.Style(cssNormal)->IsValueDefined(svGradientButtons));
  // Freed while a style still points to it: the style drops the link and goes back to the default.
  controller->Free();
  EXPECT_EQ(set.Style(cssNormal)->ButtonStyle(), btsDefault);
}

TEST_F(EditStyleTest, StandAloneStylesFallBackToTheDefaultEditController) {
  TStyleSet set;
  ASSERT_NE(GetDefaultEditStyleController(), nullptr);
  EXPECT_EQ(GetDefaultContainerStyleController(), GetDefaultEditStyleController());
  EXPECT_EQ(set.Style(cssNormal)->DefaultStyleController(), GetDefaultEditStyleController());
  EXPECT_EQ(set.Style(cssNormal)->StyleController(), nullptr);  // the default is not shown as a link
  // A plain value holder has none.
  auto* direct = rtl::Create<TcxEditStyle>(nullptr, cssNormal, nullptr, true);
  EXPECT_EQ(direct->DefaultStyleController(), nullptr);
  direct->Free();
}

// A value holder (a style in direct access, as a grid paints with) gives
// the values set on it and the defaults otherwise, with no controller; a
// state style's gradient setting goes to the normal style, as its other
// button values do.
TEST_F(EditStyleTest, AValueHolderGivesItsOwnValuesAndTheDefaults) {
  auto* direct = rtl::Create<TcxEditStyle>(nullptr, cssNormal, nullptr, true);
  // Frees the holder when the scope ends, however the test is left.
  rtl::TFinally freed([&] { direct->Free(); });
  EXPECT_EQ(direct->ButtonStyle(), btsDefault);
  EXPECT_EQ(direct->ButtonTransparency(), ebtNone);
  EXPECT_FALSE(direct->GradientButtons());
  EXPECT_EQ(direct->PopupBorderStyle(), epbsDefault);
  direct->SetButtonStyle(btsOffice11);
  direct->SetButtonTransparency(ebtAlways);
  direct->SetGradientButtons(true);
  direct->SetPopupBorderStyle(epbsFlat);
  EXPECT_EQ(direct->ButtonStyle(), btsOffice11);
  EXPECT_EQ(direct->ButtonTransparency(), ebtAlways);
  EXPECT_TRUE(direct->GradientButtons());
  EXPECT_EQ(direct->PopupBorderStyle(), epbsFlat);

  TStyleSet set;
  // Set through the hot style and read through two others, which shows that the value is kept by
  // the normal style and lent to all states.
  set.Style(cssHot)->SetGradientButtons(true);
  EXPECT_TRUE(set.Style(cssNormal)->GradientButtons());
  EXPECT_TRUE(set.Style(cssDisabled)->GradientButtons());
}

TEST_F(EditStyleTest, StyleValueNames) {
  TStyleSet set;
  TcxEditStyle* style = set.Style(cssNormal);
  // Valid indexes run from 0 to 13, so 14 in the table is the first one past the end.
  EXPECT_EQ(style->StyleValueCount(), 14);
  const struct {
    int Index;
    bool Found;
    const char* Name;
  } kCases[] = {{0, true, "BorderColor"},         {9, true, "TransparentBorder"}, {10, true, "ButtonStyle"},
                {11, true, "ButtonTransparency"}, {12, true, "PopupBorderStyle"}, {13, true, "GradientButtons"},
                {14, false, ""}};
  for (const auto& c : kCases) {
    // Starts with a wrong value so that the last case can show that a failed lookup empties the
    // name and does not just leave it alone.
    std::string name = "x";
    EXPECT_EQ(style->StyleValueName(c.Index, name), c.Found) << c.Index;
    EXPECT_EQ(name, c.Name) << c.Index;
  }
}

TEST_F(EditStyleTest, AssignCopiesTheButtonValues) {
  TStyleSet a, b;
  a.Style(cssNormal)->SetButtonStyle(btsUltraFlat);
  a.Style(cssNormal)->SetGradientButtons(true);
  // The two sets are unrelated and have no controller in common set by the test, so the values on
  // b come from this call.
  b.Style(cssNormal)->Assign(a.Style(cssNormal));
  EXPECT_EQ(b.Style(cssNormal)->ButtonStyle(), btsUltraFlat);
  EXPECT_TRUE(b.Style(cssNormal)->GradientButtons());
}

}  // namespace edittest
