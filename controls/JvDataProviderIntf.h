// The item data-provider framework's interfaces: what providers, item
// lists, items, contexts, consumers and their extensions say to one
// another. Everything is reached through counted interfaces found by GUID;
// results that the original passes as out parameters are returned.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Interfaces.h"

namespace gui {
// Only pointers to these two classes appear in the interfaces, so forward declarations are enough
// here. Code that draws or uses an image list needs the full definitions.
class TCanvas;
class TCustomImageList;
}  // namespace gui

namespace controls {

using rtl::Byte;
using rtl::Cardinal;
using rtl::Integer;

using TJvDataItemID = std::string;
using TJvDataContextID = std::string;
using TClassArray = std::vector<rtl::TClass>;

// Change reasons a provider announces (value 7 is unused).
enum TJvProviderChangeReason : uint8_t {
  prcItemAdded = 0,
  prcItemDeleted = 1,
  prcItemUpdated = 2,
  prcItemsUpdated = 3,
  prcProviderDestroying = 4,
  prcContextAdded = 5,
  prcContextDeleted = 6,
  // The value must be spelled out: left to follow prcContextDeleted = 6, it would become 7.
  prcViewsRebuild = 8
};

// Change reasons a consumer reports to its owner.
using TJvConsumerChangeReason = Integer;
// These are plain Integer constants, not an enum, so a switch over them gets no compiler check for
// a reason left out.
inline constexpr TJvConsumerChangeReason crcProvider = 0;
inline constexpr TJvConsumerChangeReason crcData = 1;
inline constexpr TJvConsumerChangeReason crcView = 2;
inline constexpr TJvConsumerChangeReason crcContext = 3;
inline constexpr TJvConsumerChangeReason crcSettings = 4;

// The low eight bits of the framework's owner-draw state.
enum TJvProviderDrawState : uint8_t {
  // Numbering runs from 0 here to 7 for pdsInactive, one ordinal for each of the eight bits. The
  // order is therefore part of the contract: a name inserted in the middle would renumber those
  // after it.
  pdsSelected,
  pdsGrayed,
  pdsDisabled,
  pdsChecked,
  pdsFocused,
  pdsDefault,
  pdsHot,
  pdsInactive
};
using TJvProviderDrawStates = rtl::Set<TJvProviderDrawState>;

// Visibility answers: 0 hidden, 1 shown, 2 and 3 undecided (3 also when
// nobody answers); any final answer but 0 shows the item.
inline constexpr Byte kVisibilityHidden = 0;
inline constexpr Byte kVisibilityShown = 1;
// The other undecided answer, 2, has no constant. A test for equality with this one alone would
// take 2 as final and show the item.
inline constexpr Byte kVisibilityUndecided = 3;

// The interfaces refer to one another in circles (a provider returns its item list, which returns
// its provider), so the names must exist before the first definition.
class IJvDataProvider;
class IJvDataItems;
class IJvDataItem;
class IJvDataContext;
class IJvDataContextList;
class IJvDataConsumer;
class IJvDataChangeListener;
class IJvDataConsumerLinkNotify;

// Interfaces come back as IPtr, which holds a counted reference, but are passed in as plain
// pointers, which add no count by themselves. An implementation that keeps an argument after the
// call has to settle its lifetime itself.
template <class T>
using IPtr = rtl::IPtr<T>;

// Virtual inheritance, used by every interface here, gives an object that implements several of
// them a single IInterface base, so converting to it is not ambiguous. It also rules out
// static_cast from IInterface back down; the way to another interface is a query by IID.
class IJvDataChangeListener : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{5B9D1847-6D35-4D9C-8BC2-2054997AB120}");
  // Source is typed as the root interface because the reasons cover items, contexts and the
  // provider itself. A listener has to look at Reason and then query Source for the interface it
  // needs.
  virtual void ChangePending(IJvDataProvider* Provider, TJvProviderChangeReason Reason, rtl::IInterface* Source) = 0;
  virtual void ChangeApplied(IJvDataProvider* Provider, TJvProviderChangeReason Reason, rtl::IInterface* Source) = 0;
  virtual IPtr<IJvDataConsumer> ListenerConsumer() = 0;
};

class IJvDataProvider : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{62A7A17D-1E21-427E-861D-C92FBB9B09A6}");
  virtual void AddChangeListener(IJvDataChangeListener* Listener) = 0;
  virtual void RemoveChangeListener(IJvDataChangeListener* Listener) = 0;
  virtual IPtr<IJvDataItems> TopItems() = 0;
  // BeforeChange and AfterChange take the same Reason and Source that listeners get in
  // ChangePending and ChangeApplied, which add the provider as first argument. Being public, they
  // let code outside the provider, such as an item list, bracket its own changes: one call before,
  // the matching one after.
  virtual void BeforeChange(TJvProviderChangeReason Reason, rtl::IInterface* Source) = 0;
  virtual void AfterChange(TJvProviderChangeReason Reason, rtl::IInterface* Source) = 0;
  virtual TClassArray ExtensionClasses() = 0;
  // Push and pop must balance, also on early exits, or later callers of CurrentConsumer get the
  // wrong consumer. With A pushed and then B, the current one is B; after one pop it is A again.
  // PopConsumer returns nothing, so read CurrentConsumer first if it is still needed.
  virtual void PushConsumer(IJvDataConsumer* Consumer) = 0;
  virtual IPtr<IJvDataConsumer> CurrentConsumer() = 0;
  virtual void PopConsumer() = 0;
  // A second stack, apart from the consumers' one and popped by its own method. Calls such as
  // IJvDataItemText::Text take no context, so an implementation whose answer depends on one has to
  // read CurrentContext; push the context before asking.
  virtual void PushContext(IJvDataContext* Context) = 0;
  virtual IPtr<IJvDataContext> CurrentContext() = 0;
  virtual void PopContext() = 0;
};

// ParentItem leads up from a list, and OwnerList up from an item. No method of IJvDataItem returns
// its children, so the step down takes a query on the item for this interface.
class IJvDataItems : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{93747660-24FB-4294-BF4E-C7F88EA23983}");
  virtual Integer ItemCount() = 0;
  virtual IPtr<IJvDataItem> ItemAt(Integer Index) = 0;
  virtual IPtr<IJvDataItem> ItemByPath(const std::string& Path) = 0;
  // One index for each level: {2, 0} takes the item at index 2 of this list, then the one at index
  // 0 among that item's children.
  virtual IPtr<IJvDataItem> ItemByIndexPath(const std::vector<Integer>& Indexes) = 0;
  virtual IPtr<IJvDataItem> ParentItem() = 0;
  virtual IPtr<IJvDataProvider> OwningProvider() = 0;
  // The plain object pointer holds no reference. Keep an interface reference to the same object
  // for as long as the pointer is in use.
  virtual rtl::TObject* Implementor() = 0;
  virtual bool ItemsAreCounted() = 0;
  // IJvDataItem has the same method, so a list can pass the notice on to its items. Context is on
  // its way out and must not be kept.
  virtual void ContextGone(IJvDataContext* Context) = 0;
};

class IJvDataItem : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{C965CF64-A1F2-44A4-B856-3A4EC6B693E1}");
  virtual IPtr<IJvDataItems> OwnerList() = 0;
  virtual Integer PositionInList() = 0;
  virtual rtl::TObject* Implementor() = 0;
  virtual std::string ReadID() = 0;
  virtual void ContextGone(IJvDataContext* Context) = 0;
  // With A the parent of B and B the parent of C, A answers true for C when DirectOnly is false,
  // and false when it is true.
  virtual bool IsAncestorOf(IJvDataItem* Item, bool DirectOnly) = 0;
  virtual bool CanDelete() = 0;
};

class IJvDataItemText : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{94FA56D9-281B-4252-B46D-15E7BADA70DA}");
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& Value) = 0;
  // SetText returns nothing, so a caller cannot tell from it whether the text was taken; ask here
  // first.
  virtual bool CanEdit() = 0;
};

class IJvDataItemGlyph : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{6425D73A-90CF-42ED-9AB2-63125A4C0774}");
  virtual gui::TAlignment Alignment() = 0;
  virtual void SetAlignment(gui::TAlignment Value) = 0;
  virtual Integer ImageIndex() = 0;
  virtual void SetImageIndex(Integer Value) = 0;
  virtual Integer SelectedIndex() = 0;
  virtual void SetSelectedIndex(Integer Value) = 0;
};

class IJvDataIDLookup : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{0F5BDC79-893B-45C9-94E9-C2B2FD4ABFE7}");
  virtual IPtr<IJvDataItem> FindID(const std::string& ID, bool Recursive) = 0;
};

class IJvDataItemsPainter : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{4EA490F4-7CCF-44A1-AA26-5320CDE9FAFC}");
  // Rect is a non-const reference, so the painter may change it. Pass a copy if the original
  // bounds are needed afterwards.
  virtual void PaintIndex(gui::TCanvas* Canvas, gui::TRect& Rect, Integer Index, TJvProviderDrawStates State) = 0;
  virtual win::SIZE MeasureIndex(gui::TCanvas* Canvas, Integer Index) = 0;
  virtual void PaintItem(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item, TJvProviderDrawStates State) = 0;
  virtual win::SIZE SizeOfItem(gui::TCanvas* Canvas, IJvDataItem* Item) = 0;
  virtual win::SIZE AverageSize(gui::TCanvas* Canvas) = 0;
};

// An item that draws itself (providers outside this program).
class IJvDataItemPainter : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{9E877A0D-01C2-4204-AA74-84D6516BBEB9}");
  virtual void PaintSelf(gui::TCanvas* Canvas, gui::TRect& Rect, TJvProviderDrawStates State) = 0;
  virtual win::SIZE MeasureSelf(gui::TCanvas* Canvas) = 0;
};

class IJvDataItemsEditing : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{76611CC0-9DCD-4394-8B6E-1ADEF1942BC3}");
  virtual IPtr<IJvDataItem> AddItem(IJvDataItem* Item) = 0;
  virtual void ClearItems() = 0;
  // Items behind Index move up by one, so when deleting several by index, go from the highest
  // down.
  virtual void DeleteItem(Integer Index) = 0;
  // Clears the caller's reference, also when the item stays in the list.
  virtual void RemoveItem(IPtr<IJvDataItem>& Item) = 0;
};

class IJvDataItemsImageLists : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{735755A6-AD11-460C-B985-46464D73EDBC}");
  // Image lists travel as plain pointers, unlike the interfaces, so holding one does not keep it
  // alive.
  virtual gui::TCustomImageList* DisabledImages() = 0;
  virtual void SetDisabledImages(gui::TCustomImageList* Value) = 0;
  virtual gui::TCustomImageList* HotImages() = 0;
  virtual void SetHotImages(gui::TCustomImageList* Value) = 0;
  virtual gui::TCustomImageList* Images() = 0;
  virtual void SetImages(gui::TCustomImageList* Value) = 0;
};

class IJvDataItemContextText : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{7067F5C1-05DC-4DAC-A595-AF9151695FBB}");
  // Neither method names a context; the one meant has to be current on the provider when they are
  // called.
  virtual void RevertToDefault() = 0;
  virtual bool IsDefault() = 0;
};

// An item's own visibility answer (providers outside this program).
class IJvDataItemState : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{5BD81E0B-DAD2-4560-943A-205E0FF2A97F}");
  virtual Byte ItemVisible() = 0;
};

// A consumer's visibility answer for an item.
class IJvDataConsumerItemState : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{09EBDED8-502E-4C2E-9842-312850FF3358}");
  // Uses the same scale as IJvDataItemState::ItemVisible: 0 hides, while 2 or 3 leaves the
  // question open. Item is a parameter because one consumer answers for many items.
  virtual Byte ItemVisibleFor(IJvDataItem* Item) = 0;
};

class IJvDataItemExecute : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{86859A20-560D-4E9A-AC8B-2457789451B0}");
  virtual void Execute(rtl::TComponent* Sender) = 0;
};

class IJvDataProviderComponent : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{E28B1858-EC86-4559-8FCD-6B4F824151ED}");
  // A component is not kept alive by this pointer.
  virtual rtl::TComponent* ProviderComponent() = 0;
};

class IJvDataContext : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{F226D92A-3493-4EF8-9CE6-037357EB0CEA}");
  virtual rtl::TObject* Implementor() = 0;
  virtual IPtr<IJvDataContextList> OwnerContexts() = 0;
  virtual std::string ReadName() = 0;
  virtual bool CanDelete() = 0;
};

class IJvDataContextList : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{BA5DC787-29C6-40FA-9542-F0A1E92A2B30}");
  virtual IPtr<IJvDataProvider> ListProvider() = 0;
  // Contexts nest: going from a context to OwnerContexts and then here climbs one level.
  virtual IPtr<IJvDataContext> AncestorContext() = 0;
  virtual Integer ContextCount() = 0;
  virtual IPtr<IJvDataContext> ContextAt(Integer Index) = 0;
  virtual IPtr<IJvDataContext> ResolveContext(const std::string& Path) = 0;
  virtual Integer PositionOfContext(IJvDataContext* Context) = 0;
};

// IJvDataContext can only read its name. Renaming is a separate ability, so query for it and be
// ready for a context that lacks it.
class IJvDataContextRenaming : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{530367D8-601C-4E36-B5F0-357160497C50}");
  virtual void Rename(const std::string& NewName) = 0;
};

class IJvDataConsumer : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{B2F18D03-F615-4AA2-A51A-74D330C05C0E}");
  virtual rtl::TComponent* OwnerComponent() = 0;
  virtual bool HasAttribute(Integer Attribute) = 0;
};

class IJvDataConsumerSource : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{1F01D2E5-2ACB-4B84-AFE6-67E563FB470B}");
  virtual IPtr<IJvDataProvider> ConsumerProvider() = 0;
};

// Another consumer that serves this one (none in this program).
class IJvDataConsumerServer : public virtual rtl::IInterface {
 public:
  // This interface alone declares no IID, so it cannot be found by GUID like the others; a client
  // receives it as an argument of IJvDataConsumerLinkNotify.
  virtual void ClientProviderChanged(IJvDataConsumerLinkNotify* Client) = 0;
};

class IJvDataConsumerLinkNotify : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{D1AAAFDF-BEB1-44DB-B8D8-A60080CEF3C7}");
  virtual void LinkedItemChanged(IJvDataConsumerServer* Server, IJvDataItem* Item) = 0;
  virtual void ServerAttached(IJvDataConsumerServer* Server) = 0;
  // A client that kept the pointer from ServerAttached has to let go of it here.
  virtual void ServerDetached(IJvDataConsumerServer* Server) = 0;
};

class IJvDataConsumerSelection : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{F11554AE-263D-4C04-BCDB-79F04DE89609}");
  virtual IPtr<IJvDataItem> SelectedItem() = 0;
  virtual void SelectItem(IJvDataItem* Item) = 0;
};

// Rows of a consumer's flattened item tree (see TJvDataConsumerViewList).
class IJvDataConsumerView : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{F3A78F68-D998-4877-8C73-1E0D2987808D}");
  virtual Integer InitialExpandDepth() = 0;
  virtual void SetInitialExpandDepth(Integer Value) = 0;
  virtual bool RevealNewItems() = 0;
  virtual void SetRevealNewItems(bool Value) = 0;
  virtual Integer LevelIndent() = 0;
  virtual void SetLevelIndent(Integer Value) = 0;
  virtual void Reload() = 0;
  virtual void RevealItem(IJvDataItem* Item) = 0;
  // Expanding or collapsing shifts the rows below. If A has children A1 and A2 and is followed by
  // B, opening A moves B down by two. Keep items or IDs across this call, not row numbers, and
  // look the row up again with RowOfItem or RowOfID.
  virtual void ToggleExpanded(Integer Row) = 0;
  virtual Integer RowOfItem(IJvDataItem* Item) = 0;
  virtual Integer RowOfID(const std::string& ID) = 0;
  // A position among siblings, not a row: with A open above B and showing A1 and A2, B is the
  // fourth row but only the second child of its parent.
  virtual Integer ChildPosOfItem(IJvDataItem* Item) = 0;
  virtual Integer ChildPosOfID(const std::string& ID) = 0;
  virtual IPtr<IJvDataItem> RowItem(Integer Row) = 0;
  virtual Integer RowLevel(Integer Row) = 0;
  virtual bool RowExpanded(Integer Row) = 0;
  // Independent of RowExpanded: a collapsed row can have children that take up no rows.
  virtual bool RowHasChildren(Integer Row) = 0;
  virtual IPtr<IJvDataItem> ParentRowItem(Integer Row) = 0;
  virtual Integer ParentRow(Integer Row) = 0;
  // Stays on the same level: from an open A with children A1 and A2 it goes to B, not to A1.
  virtual IPtr<IJvDataItem> NextSiblingItem(Integer Row) = 0;
  virtual Integer NextSiblingRow(Integer Row) = 0;
  // The four child lookups differ only in form: the parent is given as an item or a row, and the
  // child returned as an item or a row. Index counts among that parent's children, not among rows.
  virtual IPtr<IJvDataItem> ChildItem(IJvDataItem* ParentItem, Integer Index) = 0;
  virtual IPtr<IJvDataItem> ChildItemOfRow(Integer ParentRow, Integer Index) = 0;
  virtual Integer ChildRow(IJvDataItem* ParentItem, Integer Index) = 0;
  virtual Integer ChildRowOfRow(Integer ParentRow, Integer Index) = 0;
  virtual std::vector<Cardinal> TreeLines(Integer Row) = 0;
  // Counts the rows of the flattened tree, so it changes as items open and close and can differ
  // from the provider's ItemCount.
  virtual Integer RowCount() = 0;
};

}  // namespace controls
