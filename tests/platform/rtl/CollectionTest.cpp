/*
 * Checks collections and their items through a log of the hooks a collection calls: Notify when an
 * item comes or goes, Update when a change is to be shown. The fixture's panel owns a TButtons
 * collection of TButtonItem and publishes it as a property, which is where name paths come from.
 * BeginUpdate and EndUpdate nest, and updates wait for the outermost end. The log is shared by the
 * whole file, so tests clear it before the step they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

namespace {

std::vector<std::string> gLog;

class TButtonItem : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TButtonItem, rtl::TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) {
    FCaption = v;
    // False says that this item alone changed, so Update receives the item and not null.
    Changed(false);
  }
  void Assign(rtl::TPersistent* Source) override {
    if (auto* b = dynamic_cast<TButtonItem*>(Source)) {
      // Copies the field directly, so assigning a caption this way does not call Changed.
      FCaption = b->FCaption;
      return;
    }
    inherited::Assign(Source);
  }

 protected:
  // Brackets its own construction in the collection's update, as some
  // items do; needs the collection before the inherited Construct.
  void Construct() override {
    CreateCollection()->BeginUpdate();
    inherited::Construct();
    // Set after the inherited Construct has announced the item, and before EndUpdate lets the
    // update out, so Update sees the finished caption.
    FCaption = "item " + std::to_string(ID());
    CreateCollection()->EndUpdate();
  }
  std::string GetDisplayName() override { return FCaption; }

 private:
  std::string FCaption;
};

class TOtherItem : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TOtherItem, rtl::TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
};

class TButtons : public rtl::TOwnedCollection {
  RTL_DECLARE_CLASS(TButtons, rtl::TOwnedCollection)
 public:
  explicit TButtons(rtl::TPersistent* owner) : TOwnedCollection(owner, &TButtonItem::StaticClass()) {}
  // The cast holds because the collection is created for TButtonItem and refuses items of another
  // class.
  TButtonItem* Item(rtl::Integer i) const { return static_cast<TButtonItem*>(Items(i)); }

 protected:
  void Update(rtl::TCollectionItem* Item) override {
    // A null item stands for a change to the collection as a whole.
    gLog.push_back("update " + (Item ? Item->DisplayName() : std::string("all")));
  }
  void Notify(rtl::TCollectionItem* Item, rtl::TCollectionNotification Action) override {
    // Indexed by Action, so the order must stay that of TCollectionNotification. The ID is logged
    // because the caption is still empty when the item is added.
    const char* names[] = {"added", "extracting", "deleting"};
    gLog.push_back(std::string(names[Action]) + " " + std::to_string(Item->ID()));
  }
};

class TPanelLike : public rtl::TComponent {
  RTL_DECLARE_CLASS(TPanelLike, rtl::TComponent)
 public:
  using TComponent::TComponent;
  TButtons* Buttons() const { return FButtons; }

 protected:
  void Construct() override {
    inherited::Construct();
    FButtons = rtl::Create<TButtons>(this);
  }
  void Destruct() override {
    // The collection goes while the panel that owns it is still whole, before the inherited
    // Destruct.
    rtl::FreeAndNil(FButtons);
    inherited::Destruct();
  }

 private:
  TButtons* FButtons = nullptr;
};

// The collection finds its own property name through this entry; without it GetNamePath could not
// give "Panel1.Buttons".
constexpr rtl::TPropInfo kPanelProps[] = {rtl::Prop<&TPanelLike::Buttons>("Buttons")};

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::InitializeClasses();
    rtl::RegisterProperties(TPanelLike::StaticClass(), kPanelProps);
    panel = rtl::Create<TPanelLike>(nullptr);
    panel->SetName("Panel1");
    buttons = panel->Buttons();
    gLog.clear();
  }
  void TearDown() override { panel->Free(); }

  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (rtl::Integer i = 0; i < buttons->Count(); ++i) out.push_back(buttons->Item(i)->Caption());
    return out;
  }

  TPanelLike* panel = nullptr;
  TButtons* buttons = nullptr;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TButtonItem)
RTL_IMPLEMENT_CLASS(TOtherItem)
RTL_IMPLEMENT_CLASS(TButtons)
RTL_IMPLEMENT_CLASS(TPanelLike)

TEST_F(CollectionTest, AddInsertDeleteNotifyAndUpdate) {
  buttons->Add();
  // The item's own update bracket holds the update until it is named.
  EXPECT_EQ(gLog, (std::vector<std::string>{"added 0", "update all"}));
  buttons->Add();
  gLog.clear();
  rtl::TCollectionItem* inserted = buttons->Insert(0);
  EXPECT_EQ(inserted->Index(), 0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"item 2", "item 0", "item 1"}));
  // Two updates: one as the new item's bracket closes, one for its move from the end to index 0.
  EXPECT_EQ(gLog, (std::vector<std::string>{"added 2", "update all", "update all"}));

  gLog.clear();
  buttons->Item(1)->SetCaption("Open");
  EXPECT_EQ(gLog, (std::vector<std::string>{"update Open"}));

  gLog.clear();
  buttons->Delete(1);
  // Index 1 held the item with ID 0 after the insertion at the front, hence the 0 in both entries.
  EXPECT_EQ(gLog, (std::vector<std::string>{"deleting 0", "extracting 0", "update all"}));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"item 2", "item 1"}));
  // Two items are left, so index 2 is just past the end.
  EXPECT_THROW(buttons->Delete(2), rtl::EListError);
  EXPECT_THROW(buttons->Item(0)->SetIndex(5), rtl::EListError);

  // IDs stay with their items and are never reused.
  EXPECT_EQ(buttons->FindItemID(1), buttons->Item(1));
  EXPECT_EQ(buttons->FindItemID(0), nullptr);
  // IDs 0, 1 and 2 were handed out. Deleting 0 does not bring it back, so the next is 3.
  EXPECT_EQ(buttons->Add()->ID(), 3);
}

TEST_F(CollectionTest, UpdatesAreHeldUntilTheOutermostEndUpdate) {
  buttons->BeginUpdate();
  buttons->BeginUpdate();
  buttons->Add();
  buttons->Add()->SetIndex(0);
  buttons->EndUpdate();
  // The inner EndUpdate, like the brackets of the two items, leaves the outer level open, so
  // additions are logged but no update is.
  EXPECT_EQ(gLog, (std::vector<std::string>{"added 0", "added 1"}));
  buttons->EndUpdate();
  EXPECT_EQ(gLog.back(), "update all");
  gLog.clear();
  buttons->Clear();
  // Item 1 was moved to the front, so extracting 0 first shows that Clear works from the end.
  // Unlike Delete, it logs no "deleting", and one update covers both items.
  EXPECT_EQ(gLog, (std::vector<std::string>{"extracting 0", "extracting 1", "update all"}));
  EXPECT_EQ(buttons->Count(), 0);
}

TEST_F(CollectionTest, AssignCopiesItemsAndItemsMoveBetweenCollections) {
  buttons->Add()->SetDisplayName("x");
  buttons->Item(0)->SetCaption("A");
  buttons->Add();
  buttons->Item(1)->SetCaption("B");
  TButtons* copy = rtl::Create<TButtons>(nullptr);
  copy->Assign(buttons);
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Item(1)->Caption(), "B");
  copy->Assign(copy);  // assigning to itself keeps the items
  EXPECT_EQ(copy->Count(), 2);

  rtl::TCollectionItem* moved = copy->Items(0);
  moved->SetCollection(buttons);
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(buttons->Count(), 3);
  EXPECT_EQ(moved->Collection(), buttons);
  // The item had ID 0 in the copy; its new collection has used 0 and 1 and gives it 2.
  EXPECT_EQ(moved->ID(), 2);

  rtl::TCollection* strings = rtl::Create<rtl::TCollection>(&TOtherItem::StaticClass());
  EXPECT_THROW(strings->Assign(panel), rtl::EConvertError);
  EXPECT_THROW(moved->SetCollection(strings), rtl::EListError);  // not its item class
  EXPECT_EQ(moved->Collection(), buttons);
  EXPECT_EQ(buttons->Count(), 3);
  // The item class is checked at creation: TComponent is not a TCollectionItem.
  EXPECT_THROW(rtl::Create<rtl::TCollection>(&rtl::TComponent::StaticClass()), rtl::EInvalidOperation);
  strings->Free();
  // The moved item is no longer the copy's to free; it goes with buttons when the panel is freed.
  copy->Free();
}

TEST_F(CollectionTest, NamePathsFollowTheOwnersProperty) {
  buttons->Add();
  buttons->Add();
  EXPECT_EQ(buttons->PropName(), "Buttons");
  EXPECT_EQ(buttons->GetNamePath(), "Panel1.Buttons");
  EXPECT_EQ(buttons->Items(1)->GetNamePath(), "Panel1.Buttons[1]");
  EXPECT_EQ(buttons->Owner(), panel);

  // With no owner there is no property to name, so the path starts from the class name.
  TButtons* loose = rtl::Create<TButtons>(nullptr);
  EXPECT_EQ(loose->GetNamePath(), "TButtons");
  EXPECT_EQ(loose->Add()->GetNamePath(), "TButtons[0]");
  loose->Free();
}
