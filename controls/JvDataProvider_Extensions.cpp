// Ready-made item and list extensions: texts, images, image lists and the
// text renderer; and the published-property tables of the framework.
#include "controls/JvDataProvider.h"

#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/rtl/TypInfo.h"

// Setters here compare first, then store the value between a BeforeChange and an AfterChange sent
// to the provider, which is reached through the owning list. Interface queries are answered by an
// extension for its own interface and otherwise passed to its base class. Painting and measuring
// start from an index, pick the item out of the list and let it do the work if it offers
// IJvDataItemPainter; failing that, the renderer draws its text. The property tables at the end
// take effect once RegisterDataProviderProperties has run.
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemTextImpl)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemTextImpl)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemContextTextImpl)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemBlockableTextImpl)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemImageImpl)
RTL_IMPLEMENT_CLASS(controls::TJvDataItemImageImpl)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemsImagesImpl)
RTL_IMPLEMENT_CLASS(controls::TJvCustomDataItemsImages)
RTL_IMPLEMENT_CLASS(controls::TJvBaseDataItemsRenderer)
RTL_IMPLEMENT_CLASS(controls::TJvCustomDataItemsTextRenderer)
RTL_IMPLEMENT_CLASS(controls::TJvDP_ProviderBaseRender)
RTL_IMPLEMENT_CLASS(controls::TJvDP_ProviderTextOnlyRender)

namespace controls {

using rtl::TGUID;

namespace {

// Announces an item change around a store: nothing is said without a
// provider.
template <class F>
void ItemChange(TJvDataItemAggregatedObject* Ext, F Store) {
  // Provider and item are fetched once, up front, so both notices go to the same provider and name
  // the same item even if a listener alters the links in between.
  IPtr<IJvDataProvider> provider = Ext->ItemProvider();
  TJvDataItemRef item = Ext->Item();
  // A listener told of the change may delete the item, and the extension
  // with it: then there is nothing to store, and nothing more to say.
  const rtl::TObjectWatch alive(Ext);
  if (provider) provider->BeforeChange(prcItemUpdated, item.Get());
  if (!alive.Alive()) return;
  Store();
  if (provider) provider->AfterChange(prcItemUpdated, item.Get());
}

// A bad index given to the renderer raises EJvLibDataItems, whereas TJvDataItemsList itself raises
// rtl::EListError; callers that catch one do not catch the other by name.
[[noreturn]] void IndexError(Integer Index) {
  throw EJvLibDataItems("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

bool TJvBaseDataItemTextImpl::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemText>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// Storing an equal text is a no-op, so listeners hear nothing of it.
void TJvDataItemTextImpl::SetText(const std::string& Value) {
  if (Value == FText) return;
  ItemChange(this, [&] { FText = Value; });
}

bool TJvDataItemContextTextImpl::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemContextText>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// Null stands both for an item without a provider and for a provider with no current context; the
// callers treat the two alike and fall back to the default text.
IPtr<IJvDataContext> TJvDataItemContextTextImpl::CurrentContext() {
  IPtr<IJvDataProvider> provider = ItemProvider();
  return provider ? provider->CurrentContext() : nullptr;
}

// Contexts are matched by pointer, not by name; -1 means this context has no text of its own.
Integer TJvDataItemContextTextImpl::IndexOf(IJvDataContext* Context) const {
  for (size_t i = 0; i < FContextTexts.size(); ++i)
    if (FContextTexts[i].Context.Get() == Context) return Integer(i);
  return -1;
}

// The nearest context with a text wins. With B nested in A and a text "x" kept for A only, a call
// under B finds no entry, steps to A through the list that holds B, and returns "x"; when the
// chain runs out, the default FText is returned.
std::string TJvDataItemContextTextImpl::Text() {
  for (IPtr<IJvDataContext> context = CurrentContext(); context;) {
    const Integer i = IndexOf(context.Get());
    if (i >= 0) return FContextTexts[size_t(i)].Text;
    IPtr<IJvDataContextList> owner = context->OwnerContexts();
    context = owner ? owner->AncestorContext() : nullptr;
  }
  return FText;
}

void TJvDataItemContextTextImpl::SetText(const std::string& Value) {
  IPtr<IJvDataContext> context = CurrentContext();
  // Without a context the default text itself is changed, and the base class does the comparing
  // and announcing.
  if (!context) {
    TJvDataItemTextImpl::SetText(Value);
    return;
  }
  // The comparison is with the text as seen now, inherited text included. If A holds "x" and "x"
  // is set under its sub-context B, no entry is made for B, and B goes on following A.
  if (Value == Text()) return;
  ItemChange(this, [&] {
    // Looked up inside the store, after BeforeChange, because a listener may have added or dropped
    // entries by then.
    const Integer i = IndexOf(context.Get());
    if (i >= 0) FContextTexts[size_t(i)].Text = Value;
    else FContextTexts.push_back({context, Value});
  });
}

// Removes the current context's own text, so that Text() falls back to an ancestor context or to
// FText. With no context or no entry there is nothing to undo and no notice is sent.
void TJvDataItemContextTextImpl::RevertToDefault() {
  IPtr<IJvDataContext> context = CurrentContext();
  const Integer i = context ? IndexOf(context.Get()) : -1;
  if (i < 0) return;
  ItemChange(this, [&] { FContextTexts.erase(FContextTexts.begin() + i); });
}

// Only an entry for exactly the current context counts as non-default: a text inherited from an
// ancestor context still reports true.
bool TJvDataItemContextTextImpl::IsDefault() {
  IPtr<IJvDataContext> context = CurrentContext();
  return !context || IndexOf(context.Get()) < 0;
}

// No item change is announced here: the context list sends its own notices around this call when
// it deletes a context.
void TJvDataItemContextTextImpl::ContextGone(IJvDataContext* Context) {
  const Integer i = IndexOf(Context);
  if (i >= 0) FContextTexts.erase(FContextTexts.begin() + i);
}

void TJvDataItemBlockableTextImpl::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  ItemChange(this, [&] { FReadOnly = Value; });
}

bool TJvBaseDataItemImageImpl::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemGlyph>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

void TJvDataItemImageImpl::SetAlignment(gui::TAlignment Value) {
  if (Value == FAlignment) return;
  ItemChange(this, [&] { FAlignment = Value; });
}

// The index is stored as given, negative or not; no image list is consulted.
void TJvDataItemImageImpl::SetImageIndex(Integer Value) {
  if (Value == FImageIndex) return;
  ItemChange(this, [&] { FImageIndex = Value; });
}

void TJvDataItemImageImpl::SetSelectedIndex(Integer Value) {
  if (Value == FSelectedIndex) return;
  ItemChange(this, [&] { FSelectedIndex = Value; });
}

bool TJvBaseDataItemsImagesImpl::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemsImageLists>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// The list-level counterpart of ItemChange: the reason is prcItemsUpdated and the source is the
// whole list, as the images concern all its items.
void TJvCustomDataItemsImages::Change(TListRef& Field, gui::TCustomImageList* Value) {
  if (Field.Get() == Value) return;
  IPtr<IJvDataItems> list = Items();
  IPtr<IJvDataProvider> provider = list ? list->OwningProvider() : nullptr;
  // Field is a member of this extension, so it may not be written once a listener has freed the
  // extension.
  const rtl::TObjectWatch alive(this);
  if (provider) provider->BeforeChange(prcItemsUpdated, list.Get());
  if (!alive.Alive()) return;
  Field.List = Value;
  // The watch is renewed together with the pointer; otherwise it would go on reporting on the
  // former image list.
  Field.Alive = rtl::TObjectWatch(Value);
  if (provider) provider->AfterChange(prcItemsUpdated, list.Get());
}

void TJvCustomDataItemsImages::SetDisabledImages(gui::TCustomImageList* Value) { Change(FDisabledImages, Value); }
void TJvCustomDataItemsImages::SetHotImages(gui::TCustomImageList* Value) { Change(FHotImages, Value); }
void TJvCustomDataItemsImages::SetImages(gui::TCustomImageList* Value) { Change(FImages, Value); }

bool TJvBaseDataItemsRenderer::OwnInterface(const TGUID& IID, void** Obj) {
  return rtl::GetInterfaces<IJvDataItemsPainter>(this, IID, Obj) || inherited::OwnInterface(IID, Obj);
}

// Needs an extension that sits on a list, as Items() is used untested. Rect travels by reference
// down to the painter, which can thus change it for the caller.
void TJvBaseDataItemsRenderer::PaintIndex(gui::TCanvas* Canvas, gui::TRect& Rect, Integer Index,
                                          TJvProviderDrawStates State) {
  IPtr<IJvDataItems> list = Items();
  if (Index < 0 || Index >= list->ItemCount()) IndexError(Index);
  // The temporary returned by ItemAt lives until the whole call ends, so its reference lasts
  // through the painting.
  PaintItem(Canvas, Rect, list->ItemAt(Index).Get(), State);
}

win::SIZE TJvBaseDataItemsRenderer::MeasureIndex(gui::TCanvas* Canvas, Integer Index) {
  // Index -1 asks for a typical size and never touches the list, so it works on an empty one.
  // Other negative values raise, as does 3 in a list of three.
  if (Index == -1) return AverageSize(Canvas);
  IPtr<IJvDataItems> list = Items();
  if (Index < 0 || Index >= list->ItemCount()) IndexError(Index);
  return SizeOfItem(Canvas, list->ItemAt(Index).Get());
}

void TJvBaseDataItemsRenderer::PaintItem(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item,
                                         TJvProviderDrawStates State) {
  IPtr<IJvDataItemPainter> painter;
  if (rtl::Supports(Item, painter)) painter->PaintSelf(Canvas, Rect, State);
  else DrawOne(Canvas, Rect, Item, State);
}

// Makes the same choice as PaintItem; the two must stay in step, or an item would be measured by
// one painter and drawn by another.
win::SIZE TJvBaseDataItemsRenderer::SizeOfItem(gui::TCanvas* Canvas, IJvDataItem* Item) {
  IPtr<IJvDataItemPainter> painter;
  if (rtl::Supports(Item, painter)) return painter->MeasureSelf(Canvas);
  return MeasureOne(Canvas, Item);
}

// Measures a fixed sample with the canvas's present font, whatever the items hold.
win::SIZE TJvCustomDataItemsTextRenderer::AverageSize(gui::TCanvas* Canvas) {
  return Canvas->TextExtent("WyWyWyWyWyWyWyWyWyWy");
}

void TJvCustomDataItemsTextRenderer::DrawOne(gui::TCanvas* Canvas, gui::TRect& Rect, IJvDataItem* Item,
                                             TJvProviderDrawStates State) {
  RenderItem<TJvDP_ProviderTextOnlyRender>(Item, Canvas, State, Rect);
}

// Uses the same render class as DrawOne, so the size is that of the text which is drawn.
win::SIZE TJvCustomDataItemsTextRenderer::MeasureOne(gui::TCanvas* Canvas, IJvDataItem* Item) {
  return SizeItem<TJvDP_ProviderTextOnlyRender>(Item, Canvas);
}

// Must run before DoDraw and DoMeasure, which only read FText. An item without a text interface
// gets the kNoItemTextInterface text instead of an error, and FHasNoText records that case.
void TJvDP_ProviderTextOnlyRender::Prepare(bool) {
  IPtr<IJvDataItemText> text;
  FHasNoText = !rtl::Supports(FItem, text);
  FText = FHasNoText ? std::string(kNoItemTextInterface) : text->Text();
}

void TJvDP_ProviderTextOnlyRender::DoDraw() { FCanvas->TextRect(FRect, FRect.left, FRect.top, FText); }

win::SIZE TJvDP_ProviderTextOnlyRender::DoMeasure() { return FCanvas->TextExtent(FText); }

// ------------------------------------------------------------ published

namespace {

constexpr rtl::TPropInfo kItemProps[] = {
    rtl::Prop<&TJvBaseDataItem::ID, &TJvBaseDataItem::SetID>("ID"),
};
constexpr rtl::TPropInfo kTextProps[] = {
    rtl::Prop<&TJvDataItemTextImpl::Text, &TJvDataItemTextImpl::SetText>("Text"),
};
// "Text" is bound to the default text here, not to Text() as in the base class: otherwise the
// streamed value would depend on the context current at that moment.
constexpr rtl::TPropInfo kContextTextProps[] = {
    rtl::Prop<&TJvDataItemContextTextImpl::DefaultText, &TJvDataItemContextTextImpl::SetDefaultText>("Text"),
};
constexpr rtl::TPropInfo kBlockableTextProps[] = {
    rtl::Prop<&TJvDataItemBlockableTextImpl::ReadOnly, &TJvDataItemBlockableTextImpl::SetReadOnly>("ReadOnly",
                                                                                                    false),
};
constexpr rtl::TPropInfo kImageProps[] = {
    rtl::Prop<&TJvDataItemImageImpl::Alignment, &TJvDataItemImageImpl::SetAlignment>("Alignment", gui::taLeftJustify),
    rtl::Prop<&TJvDataItemImageImpl::ImageIndex, &TJvDataItemImageImpl::SetImageIndex>("ImageIndex", 0),
    rtl::Prop<&TJvDataItemImageImpl::SelectedIndex, &TJvDataItemImageImpl::SetSelectedIndex>("SelectedIndex", 0),
};
constexpr rtl::TPropInfo kImagesProps[] = {
    rtl::Prop<&TJvCustomDataItemsImages::DisabledImages, &TJvCustomDataItemsImages::SetDisabledImages>(
        "DisabledImages"),
    rtl::Prop<&TJvCustomDataItemsImages::HotImages, &TJvCustomDataItemsImages::SetHotImages>("HotImages"),
    rtl::Prop<&TJvCustomDataItemsImages::Images, &TJvCustomDataItemsImages::SetImages>("Images"),
};
// IsContextStored decides whether Context is stored at all.
constexpr rtl::TPropInfo kConsumerProps[] = {
    rtl::Prop<&TJvDataConsumer::Provider, &TJvDataConsumer::SetProvider>("Provider"),
    rtl::Prop<&TJvDataConsumer::Context, &TJvDataConsumer::SetContext>("Context")
        .StoredIf<&TJvDataConsumer::IsContextStored>(),
};
constexpr rtl::TPropInfo kItemSelectProps[] = {
    rtl::Prop<&TJvDataConsumerItemSelect::Item, &TJvDataConsumerItemSelect::SetItem>("Item"),
};
// The published name differs from the accessors: "LevelIndent" goes through PublishedLevelIndent
// and its setter.
constexpr rtl::TPropInfo kViewListProps[] = {
    rtl::Prop<&TJvDataConsumerViewList::PublishedLevelIndent, &TJvDataConsumerViewList::SetPublishedLevelIndent>(
        "LevelIndent", 16),
};

}  // namespace

// Each table is tied to the class whose accessors it names; a new table has no effect until it is
// added here.
void RegisterDataProviderProperties() {
  rtl::RegisterProperties(TJvBaseDataItem::StaticClass(), kItemProps);
  rtl::RegisterProperties(TJvDataItemTextImpl::StaticClass(), kTextProps);
  rtl::RegisterProperties(TJvDataItemContextTextImpl::StaticClass(), kContextTextProps);
  rtl::RegisterProperties(TJvDataItemBlockableTextImpl::StaticClass(), kBlockableTextProps);
  rtl::RegisterProperties(TJvDataItemImageImpl::StaticClass(), kImageProps);
  rtl::RegisterProperties(TJvCustomDataItemsImages::StaticClass(), kImagesProps);
  rtl::RegisterProperties(TJvDataConsumer::StaticClass(), kConsumerProps);
  rtl::RegisterProperties(TJvDataConsumerItemSelect::StaticClass(), kItemSelectProps);
  rtl::RegisterProperties(TJvDataConsumerViewList::StaticClass(), kViewListProps);
}

}  // namespace controls
