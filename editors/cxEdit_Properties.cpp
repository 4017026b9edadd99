// The edit properties and what surrounds them: the alignment, the
// assigned values, the defaults provider, the edit buttons, repository
// items, the registry of properties classes, the unit's routines and its
// start-up.
#include <algorithm>

#include "editors/cxEdit.h"
#include "editors/foundation/cxEndSteps.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxSetterUtils.h"
#include "editors/cxVariants.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/MessageLoop.h"

namespace editors {

// Keeps an edit's settings and sends every kind of change along one path. The alignment, the
// buttons and the assigned values report to the properties object that holds them, and its Changed
// either fires OnPropertiesChanged or marks the change until the outermost update ends. A
// repository item listens to its own properties in the same way and passes the news on to its
// listeners. Where a setting was not assigned, a defaults provider may answer for it. The start-up
// routine creates the list of live properties and the default style controller, and the shutdown
// routine takes them down again.
RTL_IMPLEMENT_CLASS(editors::TcxEditAlignment)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditDefaultValuesProvider)
RTL_IMPLEMENT_CLASS(editors::TcxEditButton)
RTL_IMPLEMENT_CLASS(editors::TcxEditButtons)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditPropertiesValues)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxEditRepositoryItem)
RTL_IMPLEMENT_CLASS(editors::TcxEditRepository)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomEditProperties)
const rtl::TClassInfo* TcxCustomEditProperties::ContainerClass() { return &TcxCustomEdit::StaticClass(); }

namespace {

// Unit state: the registry, the live properties and the default style
// controller.
TcxRegisteredClasses* gRegistry = nullptr;
// Plain pointers that the list does not own: Construct adds an object and Destruct erases it. The
// list is null before InitializecxEdit and after FinalizecxEdit, so its users test it first.
std::vector<TcxCustomEditProperties*>* gLiveProperties = nullptr;
TcxEditStyleController* gDefaultEditStyleController = nullptr;

constexpr rtl::Integer crcxEditMouseWheel = 4101;

// GetValidateErrorText hands this very text to cxGetResourceString, so a change of wording also
// changes what is looked up.
const char* const kValidateErrorText = "Invalid input value. Use escape key to abandon changes";

}  // namespace

// The names carry no values of their own, so they must stand in the order of the enumerators.
const rtl::TTypeInfo* TypeInfoOf(TcxEditVertAlignment) {
  static constexpr const char* kNames[] = {"taTopJustify", "taBottomJustify", "taVCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditVertAlignment", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonKind) {
  static constexpr const char* kNames[] = {"bkEllipsis", "bkDown", "bkGlyph", "bkText"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditButtonKind", kNames);
  return &kInfo;
}

// ---------------------------------------------------------------- alignment

rtl::TPersistent* TcxEditAlignment::GetOwner() { return FOwner; }

// The handler is empty on the stored alignment, and on the view while
// TcxCustomEditProperties::Alignment refreshes it, so changes made there stay silent.
void TcxEditAlignment::NotifyChanged() {
  if (OnChanged) OnChanged(this);
}

// Assigning the value that already applies by default still counts the first time: with FHorz at
// taLeftJustify and nothing assigned, SetHorz(taLeftJustify) sets the flag and notifies. A second
// such call does nothing.
void TcxEditAlignment::SetHorz(gui::TAlignment Value) {
  if (FIsHorzAssigned && FHorz == Value) return;
  FIsHorzAssigned = true;
  FHorz = Value;
  NotifyChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment Value) {
  if (FVert == Value) return;
  FVert = Value;
  NotifyChanged();
}

// Only the flag is dropped. FHorz keeps its last value, and the notification goes out even when
// nothing was assigned.
void TcxEditAlignment::ResetHorz() {
  FIsHorzAssigned = false;
  NotifyChanged();
}

void TcxEditAlignment::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxEditAlignment*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The fields are copied directly, because SetHorz would mark the alignment as assigned even when
  // the source's is not. It also keeps the copy to one notification.
  FVert = source->FVert;
  FHorz = source->FHorz;
  FIsHorzAssigned = source->FIsHorzAssigned;
  NotifyChanged();
}

// --------------------------------------------------------- defaults provider

rtl::HRESULT TcxCustomEditDefaultValuesProvider::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (IID == IcxEditDefaultValuesProvider::IID) {
    *Obj = static_cast<IcxEditDefaultValuesProvider*>(this);
    // The caller receives a reference of its own and has to release it, as COM requires.
    AddRef();
    return rtl::S_OK;
  }
  return inherited::QueryInterface(IID, Obj);
}

// Providers are matched by the object behind the interface, through Instance(), and not by
// comparing interface pointers.
void TcxCustomEditDefaultValuesProvider::DetachFromProperties() {
  if (!gLiveProperties) return;
  // A properties object may go while being told; work on a copy.
  const std::vector<TcxCustomEditProperties*> live = *gLiveProperties;
  for (TcxCustomEditProperties* properties : live)
    if (IcxEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
        provider && provider->Instance() == Instance())
      properties->ProviderDestroyed();
}

void TcxCustomEditDefaultValuesProvider::Destruct() {
  // The properties are told while this object is still whole, since the matching calls its
  // Instance(). After the inherited Destruct that could no longer be relied on.
  DetachFromProperties();
  inherited::Destruct();
}

// ------------------------------------------------------------------ buttons

void TcxEditButton::Construct() {
  // The lock spans the inherited Construct, where the button joins its collection, so the
  // collection reports the new button only once the defaults below are set.
  rtl::TCollection* collection = CreateCollection();
  if (collection) collection->BeginUpdate();
  rtl::TFinally done([&] {
    if (collection) collection->EndUpdate();
  });
  inherited::Construct();
  // Enabled, Kind, Stretchable and Visible have the same defaults in kButtonProps. A value equal
  // to its declared default is left out when properties are stored, so both places must change
  // together or a loaded button would differ from the saved one.
  FEnabled = true;
  FKind = bkDown;
  FStretchable = true;
  FTextColor = gui::clBtnText;
  FVisible = true;
}

void TcxEditButton::Destruct() {
  rtl::FreeAndNil(FGlyph);
  inherited::Destruct();
}

void TcxEditButton::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxEditButton*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The collection's lock turns the reports of the setters below into one. A button without a
  // collection is copied without it.
  rtl::TCollection* collection = Collection();
  if (collection) collection->BeginUpdate();
  rtl::TFinally done([&] {
    if (collection) collection->EndUpdate();
  });
  SetCaption(source->Caption());
  // Copied separately, because SetCaption returns early when the captions are equal and then
  // leaves FVisibleCaption alone.
  FVisibleCaption = source->FVisibleCaption;
  // If both buttons sit in the same collection and the source is the default one, the default
  // moves here: SetDefault clears the flag on all of the collection's buttons, the source
  // included.
  SetDefault(source->Default());
  SetEnabled(source->Enabled());
  SetGlyph(source->Glyph());
  SetKind(source->Kind());
  SetLeftAlignment(source->LeftAlignment());
  SetStretchable(source->Stretchable());
  SetTextColor(source->TextColor());
  SetVisible(source->Visible());
  SetWidth(source->Width());
}

void TcxEditButton::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  FVisibleCaption = RemoveAccelChars(Value);
  Changed(false);
}

// One default button per collection: the others lose the flag quietly, and
// the collection is told once.
void TcxEditButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  if (Value)
    if (auto* buttons = dynamic_cast<TcxEditButtons*>(Collection()))
      for (rtl::Integer i = 0; i < buttons->Count(); ++i) buttons->Items(i)->FDefault = false;
  FDefault = Value;
  // True reports the collection as a whole, since other buttons may have lost their flag as well.
  Changed(true);
}

void TcxEditButton::SetEnabled(bool Value) {
  if (StoreChanged(FEnabled, Value)) Changed(false);
}

// Made on first read and owned by the button, so the result is not null. The handler is attached
// at once because callers may change the bitmap they get without going through SetGlyph.
gui::TBitmap* TcxEditButton::Glyph() {
  if (!FGlyph) {
    FGlyph = rtl::Create<gui::TBitmap>();
    FGlyph->SetOnChange(rtl::TNotifyEvent(this, &TcxEditButton::GlyphChanged));
  }
  return FGlyph;
}

// An empty bitmap counts as no glyph. Merely reading Glyph() creates one, as Assign does on its
// source, and that must not put an empty picture into the stored properties.
bool TcxEditButton::IsGlyphStored() const { return FGlyph && !FGlyph->Empty(); }

// The glyph tells of its change as it takes the picture; whoever hears it
// may free the button with its properties.
void TcxEditButton::SetGlyph(gui::TBitmap* Value) {
  const rtl::TObjectWatch self(this);
  // Null drops the bitmap altogether, and the next call of Glyph() makes a fresh empty one.
  if (!Value)
    rtl::FreeAndNil(FGlyph);
  else
    Glyph()->Assign(Value);
  if (self.Alive()) Changed(false);
}

void TcxEditButton::SetKind(TcxEditButtonKind Value) {
  if (StoreChanged(FKind, Value)) Changed(false);
}

void TcxEditButton::SetLeftAlignment(bool Value) {
  if (StoreChanged(FLeftAlignment, Value)) Changed(false);
}

void TcxEditButton::SetStretchable(bool Value) {
  if (StoreChanged(FStretchable, Value)) Changed(false);
}

void TcxEditButton::SetTextColor(TColor Value) {
  if (StoreChanged(FTextColor, Value)) Changed(false);
}

void TcxEditButton::SetVisible(bool Value) {
  if (StoreChanged(FVisible, Value)) Changed(false);
}

void TcxEditButton::SetWidth(rtl::Integer Value) {
  // A negative width is ignored and the old one stays: after SetWidth(20), SetWidth(-5) leaves 20
  // and reports nothing.
  if (Value < 0 || FWidth == Value) return;
  FWidth = Value;
  Changed(false);
}

// Goes by the Visible flag alone, so a disabled button is counted too.
rtl::Integer TcxEditButtons::VisibleCount() const {
  rtl::Integer n = 0;
  for (rtl::Integer i = 0; i < Count(); ++i)
    if (Items(i)->Visible()) ++n;
  return n;
}

// The collection calls this when no update is open on it. Which button changed is not passed on,
// so the handler has to treat the buttons as a whole.
void TcxEditButtons::Update(rtl::TCollectionItem*) {
  if (OnChange) OnChange(this);
}

// ------------------------------------------------------- assigned values

rtl::TPersistent* TcxCustomEditPropertiesValues::GetOwner() { return FOwner; }

// This flag says whether ReadOnly was assigned, not whether the edit is read-only.
// TcxCustomEditProperties::SetReadOnly uses SetReadOnlyField instead and calls Changed itself,
// once the value is stored as well.
void TcxCustomEditPropertiesValues::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  if (FOwner) FOwner->Changed();
}

void TcxCustomEditPropertiesValues::Assign(rtl::TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCustomEditPropertiesValues*>(Source))
    SetReadOnly(source->ReadOnly());
  else
    inherited::Assign(Source);
}

// Updates are counted by the owner, so a lock taken here nests with those taken on the properties
// directly.
void TcxCustomEditPropertiesValues::BeginUpdate() {
  if (FOwner) FOwner->BeginUpdate();
}

void TcxCustomEditPropertiesValues::EndUpdate() {
  if (FOwner) FOwner->EndUpdate(true);
}

// Answers for the properties object that owns these values, not for this object. Without an owner
// the answer is false.
bool TcxCustomEditPropertiesValues::IsPropertyPublished(const std::string& APropertyName) {
  return FOwner && rtl::GetPropInfo(FOwner, APropertyName) != nullptr;
}

// --------------------------------------------------------------- properties

void TcxCustomEditProperties::Construct() {
  inherited::Construct();
  if (gLiveProperties) gLiveProperties->push_back(this);
  FFreeNotificator = rtl::Create<TcxFreeNotificator>(nullptr);
  FFreeNotificator->OnComponentFreed =
      rtl::TMethod<rtl::TComponent*>(this, &TcxCustomEditProperties::FreeNotificatorHandler);
  FAlignment = rtl::Create<TcxEditAlignment>(this);
  FAlignment->OnChanged = rtl::TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged);
  // The actual class is asked, so a derived properties class can bring its own kind of assigned
  // values.
  FAssignedValues = PropertiesClass()->MakeAssignedValues(this);
  FAutoSelect = true;
  FButtons = rtl::Create<TcxEditButtons>(this);
  FButtons->OnChange = rtl::TNotifyEvent(this, &TcxCustomEditProperties::ButtonsChanged);
  FButtonsMode = 0;
  FButtonClickKey = cxDefaultButtonClickKey;
  FUseLeftAlignmentOnEditing = DefaultUseLeftAlignmentOnEditing();
  FAllowMouseWheel = true;
  // Holds the alignment that counts, while FAlignment is only the view handed to callers. It gets
  // no handler, so whoever writes to it calls Changed where a report is due.
  FStoredAlignment = rtl::Create<TcxEditAlignment>(this);
  FUpdateCount = 0;
}

void TcxCustomEditProperties::Destruct() {
  // The provider is let go first. This object stays in gLiveProperties until the end of the
  // method, and DetachFromProperties asks the listed objects for their provider.
  FDefaultValuesProvider = nullptr;
  rtl::FreeAndNil(FButtons);
  rtl::FreeAndNil(FStoredAlignment);
  rtl::FreeAndNil(FAssignedValues);
  rtl::FreeAndNil(FAlignment);
  rtl::FreeAndNil(FFreeNotificator);
  // The list may be gone already at shutdown.
  if (gLiveProperties) std::erase(*gLiveProperties, this);
  inherited::Destruct();
}

void TcxCustomEditProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The setters below only mark a change while this update is open, so listeners hear once, after
  // the last field is copied. The fields written directly do not mark anything themselves.
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  SetAutoSelect(source->AutoSelect());
  FButtons->Assign(source->Buttons());
  SetButtonsMode(source->ButtonsMode());
  SetBeepOnError(source->BeepOnError());
  FClearKey = source->FClearKey;
  FButtonClickKey = source->FButtonClickKey;
  FUseLeftAlignmentOnEditing = source->FUseLeftAlignmentOnEditing;
  FDefaultValuesProvider = source->FDefaultValuesProvider;
  // AssignAlignment calls Changed without comparing, so the mark is set and the closing EndUpdate
  // has something to report even if all other settings were equal.
  AssignAlignment(source->Alignment());
  // Taken before the flag is cleared: the source may be these properties.
  const bool readOnlyAssigned = source->AssignedValues()->ReadOnly(), readOnly = source->ReadOnly();
  // With the flag cleared, an unassigned source leaves ReadOnly to the provider. If the source had
  // assigned it, SetReadOnly sets flag and value again, even when the assigned value is false.
  FAssignedValues->SetReadOnly(false);
  if (readOnlyAssigned) SetReadOnly(readOnly);
  FImmediatePost = source->FImmediatePost;
  SetTransparent(source->Transparent());
  FAllowMouseWheel = source->FAllowMouseWheel;
  FValidateOnEnter = source->FValidateOnEnter;
  OnEditButtonClick = source->OnEditButtonClick;
  OnChange = source->OnChange;
  OnEditValueChanged = source->OnEditValueChanged;
  OnValidate = source->OnValidate;
}

// Only the outermost call clears the mark. With two nested updates and a SetAutoSelect that
// changes the value inside, the first EndUpdate brings the count to 1 and stays silent, and the
// second brings it to 0 and reports once.
void TcxCustomEditProperties::BeginUpdate() {
  if (FUpdateCount == 0) FChangedLocked = false;
  ++FUpdateCount;
}

// A call without a matching BeginUpdate is ignored. With AInvokeChanged false a marked change is
// not reported, and the next outermost BeginUpdate clears its mark.
void TcxCustomEditProperties::EndUpdate(bool AInvokeChanged) {
  if (FUpdateCount < 1) return;
  --FUpdateCount;
  if (FUpdateCount == 0 && AInvokeChanged && FChangedLocked) Changed();
}

// An owner that is not a component, or no owner at all, counts as not being destroyed.
bool TcxCustomEditProperties::IsOwnerDestroying() {
  auto* component = dynamic_cast<rtl::TComponent*>(FOwner);
  return component && component->ComponentState().Contains(rtl::csDestroying);
}

// A change that cannot be reported now is marked rather than queued: however many arrive during an
// update, EndUpdate calls this once more.
void TcxCustomEditProperties::Changed() {
  if (!FChangesLocked && FUpdateCount == 0 && !IsOwnerDestroying()) {
    if (OnPropertiesChanged) OnPropertiesChanged(this);
  } else {
    FChangedLocked = true;
  }
}

// The view is refreshed from the stored alignment on every read; while
// the owner writes a stored alignment it is handed out as stored.
TcxEditAlignment* TcxCustomEditProperties::Alignment() {
  // With the handler in place, the Assign below would run AlignmentChanged, and merely reading the
  // alignment would report a change.
  FAlignment->OnChanged = nullptr;
  FAlignment->Assign(FStoredAlignment);
  if (IsAlignmentStored())
    if (rtl::TComponent* owner = FindOwnerComponent(this);
        owner && owner->ComponentState().Contains(rtl::csWriting))
      return FAlignment;
  // The default comes from the provider. Without one, GetDefaultHorzAlignment returns the view's
  // own value, which was copied from the stored alignment just above.
  if (!FStoredAlignment->IsHorzAssigned()) FAlignment->SetHorzDefault(GetDefaultHorzAlignment());
  // Attached again before the view is handed out, so that what the caller writes to it reaches the
  // stored alignment.
  FAlignment->OnChanged = rtl::TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged);
  return FAlignment;
}

bool TcxCustomEditProperties::IsAlignmentStored() const {
  return FStoredAlignment->IsHorzAssigned() || FStoredAlignment->Vert() != taTopJustify;
}

// A caller has written to the view. It must be copied back here, since the next call of
// Alignment() overwrites the view from the stored alignment and the write would be lost.
void TcxCustomEditProperties::AlignmentChanged(rtl::TObject*) {
  FStoredAlignment->Assign(FAlignment);
  Changed();
}

void TcxCustomEditProperties::AssignAlignment(TcxEditAlignment* Value) {
  FStoredAlignment->Assign(Value);
  Changed();
}

gui::TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment() {
  if (FDefaultValuesProvider) return FDefaultValuesProvider->AlignmentDefault();
  return FAlignment->Horz();
}

void TcxCustomEditProperties::SetAutoSelect(bool Value) {
  if (StoreChanged(FAutoSelect, Value)) Changed();
}

void TcxCustomEditProperties::SetBeepOnError(bool Value) { FBeepOnError = Value; }

void TcxCustomEditProperties::SetButtonsMode(rtl::Byte Value) {
  if (StoreChanged(FButtonsMode, Value)) Changed();
}

void TcxCustomEditProperties::SetTransparent(bool Value) {
  if (StoreChanged(FTransparent, Value)) Changed();
}

void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) {
  if (StoreChanged(FUseLeftAlignmentOnEditing, Value)) Changed();
}

// An assigned value wins over the provider: with ReadOnly assigned as false, the result is false
// even if the provider's default is true.
bool TcxCustomEditProperties::ReadOnly() {
  if (FAssignedValues->ReadOnly()) return FReadOnly;
  if (FDefaultValuesProvider) return FDefaultValuesProvider->ReadOnlyDefault();
  return false;
}

void TcxCustomEditProperties::SetReadOnly(bool Value) {
  // The same value is skipped only if it was assigned before. Setting false on fresh properties
  // therefore still takes effect, as it stops the provider from deciding.
  if (FAssignedValues->ReadOnly() && FReadOnly == Value) return;
  FAssignedValues->SetReadOnlyField(true);
  FReadOnly = Value;
  Changed();
}

// ReadOnly assigned as false allows editing without asking the provider. If it was not assigned
// and the provider does not make it read-only, the provider must agree to both modifying and
// starting to edit. Without a provider, unassigned properties allow editing.
bool TcxCustomEditProperties::IsEditingAllowed() {
  if (FAssignedValues->ReadOnly() && !FReadOnly) return true;
  const bool readOnly = ReadOnly();
  if (!readOnly && FDefaultValuesProvider)
    return FDefaultValuesProvider->CanModifyDefault() && FDefaultValuesProvider->CanStartEditing();
  return !readOnly;
}

void TcxCustomEditProperties::SetDefaultValuesProvider(IcxEditDefaultValuesProvider* Value) {
  FDefaultValuesProvider = Value;
  // The change is reported only when an edit control owns the properties. For another owner the
  // provider is exchanged silently.
  if (detail::IsEditControl(FOwner)) Changed();
}

// Bit 1 of the options must be set, and bit 2 reverses what the provider is asked: options 1 calls
// HasDisplayFormat(true), options 3 calls HasDisplayFormat(false), and 0 or 2 gives false. The two
// value sources must match as well, which IsDisplayFormatUsed does not require.
bool TcxCustomEditProperties::UsesProviderFormatting() {
  const rtl::Integer options = GetDisplayFormatOptions();
  return (options & 1) && GetEditValueSource(true) == 0 && GetEditValueSource(false) == 1 &&
         FDefaultValuesProvider && FDefaultValuesProvider->HasDisplayFormat((options & 2) == 0);
}

bool TcxCustomEditProperties::IsDisplayFormatUsed(bool AFlag) {
  const rtl::Integer options = GetDisplayFormatOptions();
  if (AFlag || !(options & 1) || !FDefaultValuesProvider) return false;
  return FDefaultValuesProvider->HasDisplayFormat((options & 2) == 0);
}

void TcxCustomEditProperties::GetValidateErrorText(rtl::Integer, std::string& Text) {
  Text = cxGetResourceString(kValidateErrorText);
}

// Values are compared as they would be shown, so two different ones match if a derived
// PrepareDisplayValue turns them into the same display value. The base version copies the value
// unchanged.
bool TcxCustomEditProperties::CompareDisplayValues(const rtl::Variant& AEditValue1, const rtl::Variant& AEditValue2) {
  rtl::Variant display1, display2;
  PrepareDisplayValue(AEditValue1, display1, false);
  PrepareDisplayValue(AEditValue2, display2, false);
  return VariantsEqual(display1, display2);
}

TcxCustomEditProperties* TcxCustomEditProperties::CreateSameClass() { return PropertiesClass()->Make(nullptr); }

void TcxCustomEditProperties::GetDisplayTextW(const rtl::Variant&, bool, std::string& AText, bool) { AText.clear(); }

rtl::Integer TcxCustomEditProperties::GetSpecialFeatures() { return FButtons->Count() > 0 ? 32 : 0; }

void TcxCustomEditProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                  bool) {
  ADisplayValue = AEditValue;
}

void TcxCustomEditProperties::RestoreDefaults() {
  // Only the horizontal alignment goes back to its default; the vertical one stays as it is.
  FStoredAlignment->ResetHorz();
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  FAssignedValues->RestoreDefaults();
}

void TcxCustomEditProperties::ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText,
                                                   bool& AError, TcxCustomEdit* AEdit) {
  if (!CanValidate()) return;
  // The standard text is filled in before the handlers run, so a handler may keep or replace it. A
  // text the caller brought along is left alone.
  if (AErrorText.empty()) GetValidateErrorText(0, AErrorText);
  bool valueChanged = false;
  DoValidate(ADisplayValue, AErrorText, AError, AEdit, valueChanged);
}

// A handler that reports an error without changing the text gets the
// editor's own text back.
void TcxCustomEditProperties::DoValidate(rtl::Variant& ADisplayValue, std::string& AErrorText, bool& AError,
                                         TcxCustomEdit* AEdit, bool& AValueChanged) {
  AValueChanged = false;
  if (!AEdit) return;
  TcxCustomEditProperties* own = detail::EditOwnProperties(AEdit);
  TcxCustomEditProperties* item = detail::EditRepositoryProperties(AEdit);
  const bool ownHandler = own && own->OnValidate;
  if (!ownHandler && !(item && item->OnValidate)) return;
  // Kept to see afterwards whether a handler changed the value. With "abc" and an error, a handler
  // that leaves "abc" gets the editor's display text put back, while one that corrects it to "abd"
  // keeps its correction and sets AValueChanged.
  const rtl::Variant copy = ADisplayValue;
  rtl::TObject* sender = detail::EditAsObject(AEdit);
  // The own handler may free the editor (and these properties with it):
  // the item's is then not asked, and the editor not read. It may free or
  // replace the editor's repository item: the item asked is the one the
  // editor has after it.
  const rtl::TObjectWatch edit(sender);
  if (ownHandler) {
    own->OnValidate(sender, ADisplayValue, AErrorText, AError);
    if (!edit.Alive()) return;
    item = detail::EditRepositoryProperties(AEdit);
  }
  if (item && item->OnValidate) item->OnValidate(sender, ADisplayValue, AErrorText, AError);
  if (!AError || !edit.Alive()) return;
  // Compared as text, so a handler that merely turns the number 5 into the string "5" has not
  // changed the value.
  AValueChanged = rtl::VarToStr(ADisplayValue) != rtl::VarToStr(copy);
  if (!AValueChanged) ADisplayValue = detail::EditDisplayText(AEdit);
}

// --------------------------------------------------------------- repository

void TcxEditRepositoryItem::Construct() {
  inherited::Construct();
  // The item's actual class decides which properties are made. The handler is attached afterwards,
  // so nothing is passed on while they are being constructed.
  FProperties = GetPropertiesClass()->Make(this);
  FProperties->OnPropertiesChanged = rtl::TNotifyEvent(this, &TcxEditRepositoryItem::PropertiesChanged);
}

// Each listener is told once, from the last to the first; one may leave,
// make others leave or free the item while it is told: those that left
// are not told, and nothing more is told after the item went.
void TcxEditRepositoryItem::TellListeners(bool ARemoved) {
  const rtl::TObjectWatch self(this);
  // The copy fixes the order while FListeners may change. With A, B and C listening, C is told
  // first; if it removes A, B is told next and A is skipped. A listener added meanwhile is not in
  // the copy and hears of the next change.
  const std::vector<IcxEditRepositoryItemObserver*> listeners = FListeners;
  for (size_t i = listeners.size(); i-- > 0;) {
    if (!self.Alive()) return;
    if (std::find(FListeners.begin(), FListeners.end(), listeners[i]) == FListeners.end()) continue;
    if (ARemoved)
      listeners[i]->ItemRemoved(this);
    else
      listeners[i]->PropertiesChanged(this);
  }
}

void TcxEditRepositoryItem::Destruct() {
  // A listener's handler may raise: the end runs all the same.
  TcxEndSteps end;
  // Listeners are told while the properties still exist, so that they can let go of them before
  // they are freed.
  end([this] { TellListeners(true); });
  // From here on, a change reported while the properties go away reaches nobody.
  FListeners.clear();
  // Takes the item out of the repository's list. TcxEditRepository::Clear depends on this to come
  // to an end.
  end([this] { SetOwnerRepository(nullptr); });
  end([this] { rtl::FreeAndNil(FProperties); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxEditRepositoryItem::PropertiesChanged(rtl::TObject*) { TellListeners(false); }

// A listener is held once however often it is added, so one RemoveListener is enough. The pointers
// are plain, and a listener has to remove itself before it goes.
void TcxEditRepositoryItem::AddListener(IcxEditRepositoryItemObserver* AListener) {
  if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
    FListeners.push_back(AListener);
}

void TcxEditRepositoryItem::RemoveListener(IcxEditRepositoryItemObserver* AListener) {
  std::erase(FListeners, AListener);
}

// Joins the repository's name with what follows the prefix in the class name: for a class
// TcxEditRepositoryTextItem in a repository named Repo1 the result is Repo1TextItem. Without the
// prefix the tail is empty, and without a repository only the tail is left.
std::string TcxEditRepositoryItem::GetBaseName() {
  static const std::string kPrefix = "TcxEditRepository";
  const std::string className = ClassName();
  const size_t at = className.find(kPrefix);
  const std::string tail = at == std::string::npos ? std::string() : className.substr(at + kPrefix.size());
  return (FOwnerRepository ? FOwnerRepository->Name() : std::string()) + tail;
}

// Keeps both sides in step: the item leaves the old repository's list before it enters the new
// one, and it stands in a list only once. Null just takes it out.
void TcxEditRepositoryItem::SetOwnerRepository(TcxEditRepository* Value) {
  if (FOwnerRepository == Value) return;
  if (FOwnerRepository) std::erase(FOwnerRepository->FItems, this);
  FOwnerRepository = Value;
  if (Value && std::find(Value->FItems.begin(), Value->FItems.end(), this) == Value->FItems.end())
    Value->FItems.push_back(this);
}

rtl::TComponent* TcxEditRepositoryItem::GetParentComponent() { return FOwnerRepository; }

void TcxEditRepositoryItem::SetParentComponent(rtl::TComponent* Value) {
  // During loading the call is ignored, as ReadState takes the repository from the reader's
  // parent.
  if (ComponentState().Contains(rtl::csLoading)) return;
  auto* repository = dynamic_cast<TcxEditRepository*>(Value);
  if (Value && !repository) throw rtl::EInvalidCast("Invalid class typecast");
  SetOwnerRepository(repository);
}

void TcxEditRepositoryItem::ReadState(rtl::TReader* Reader) {
  inherited::ReadState(Reader);
  if (auto* repository = dynamic_cast<TcxEditRepository*>(Reader->Parent())) SetOwnerRepository(repository);
}

TcxEditRepositoryItem* TcxEditRepository::CreateItemEx(TcxEditRepositoryItemClass AItemClass,
                                                       rtl::TComponent* AOwner) {
  // A class that is no item is refused before anything is made: what it
  // made would be left to an owner that never asked for it, or to nobody.
  if (!AItemClass || !AItemClass->InheritsFrom(&TcxEditRepositoryItem::StaticClass()))
    throw rtl::EInvalidCast("Invalid class typecast");
  auto* item = dynamic_cast<TcxEditRepositoryItem*>(AItemClass->NewInstance(AOwner));
  if (!item) throw rtl::EInvalidCast("Invalid class typecast");
  // The repository lists the item while AOwner, if given, owns it as a component. Either may free
  // it, and its Destruct then takes it off the list.
  item->SetOwnerRepository(this);
  return item;
}

// Only the items that Root owns are handed over, so items created with another owner are not
// written along with it.
void TcxEditRepository::GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) {
  for (TcxEditRepositoryItem* item : FItems)
    if (item->Owner() == Root) Proc(item);
}

// The item is unlinked but not freed. One that belongs to another repository is left where it is.
void TcxEditRepository::RemoveItem(TcxEditRepositoryItem* AItem) {
  if (AItem && AItem->OwnerRepository() == this) AItem->SetOwnerRepository(nullptr);
}

// The loop counts on Free to shorten the list: the item's Destruct calls
// SetOwnerRepository(nullptr), which erases it from FItems. An item that stayed listed would keep
// the loop running on a freed object.
void TcxEditRepository::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

void TcxEditRepository::Destruct() {
  // The items go first, because their Destruct still writes to this repository's list.
  Clear();
  inherited::Destruct();
}

// ---------------------------------------------------------------- routines

TcxRegisteredClasses* GetEditPropertiesRegistry() {
  // Created on first use, so classes can be registered before InitializecxEdit has run.
  if (!gRegistry) {
    gRegistry = rtl::Create<TcxRegisteredClasses>();
    gRegistry->SetSorted(true);
  }
  return gRegistry;
}

TcxEditStyleController* GetDefaultEditStyleController() { return gDefaultEditStyleController; }

rtl::Integer LivePropertiesCount() { return gLiveProperties ? rtl::Integer(gLiveProperties->size()) : 0; }

// The search begins with the object itself, so a component is its own answer. The result is null
// when the chain of owners ends without one.
rtl::TComponent* FindOwnerComponent(rtl::TPersistent* APersistent) {
  for (rtl::TPersistent* p = APersistent; p; p = GetPersistentOwner(p))
    if (auto* component = dynamic_cast<rtl::TComponent*>(p)) return component;
  return nullptr;
}

// The types must agree too: an integer 1 and a floating-point 1.0 do not match here, whatever
// VariantsEqual says of them.
bool VariantsMatchExactly(const rtl::Variant& V1, const rtl::Variant& V2) {
  return V1.VarType() == V2.VarType() && VariantsEqual(V1, V2);
}

bool IsSpaceChar(char Ch) {
  switch (static_cast<unsigned char>(Ch)) {
    // The null character counts as space, the vertical tab (11) does not.
    case 0: case 9: case 10: case 12: case 13: case 32: return true;
    default: return false;
  }
}

bool IsRegionEmpty(win::HRGN ARegion) {
  win::RECT r{};
  // GetRgnBox returns 0 for an invalid handle, which differs from NULLREGION, so such a handle is
  // not reported as empty.
  return win::GetRgnBox(ARegion, &r) == win::NULLREGION;
}

// ADest is both operand and result, so it must already be a valid region.
void CombineRegionOr(win::HRGN ADest, win::HRGN ASource) { win::CombineRgn(ADest, ADest, ASource, win::RGN_OR); }

gui::TShiftState MouseButtonToShift(gui::TMouseButton Button) {
  switch (Button) {
    case gui::mbLeft: return gui::TShiftState{gui::ssLeft};
    case gui::mbRight: return gui::TShiftState{gui::ssRight};
    default: return gui::TShiftState{gui::ssMiddle};
  }
}

// The message is sent, not posted: the key's handlers have run by the time this returns, and they
// may have freed the editor.
void SendKeyDown(TcxCustomEdit* AEdit, rtl::Word Key) {
  if (!AEdit) return;
  win::SendMessageA(AEdit->Handle(), win::WM_KEYDOWN, win::WPARAM(Key), 0);
}

void SendChar(TcxCustomEdit* AEdit, char Ch) {
  if (!AEdit) return;
  // The cast to a byte keeps characters above 127 from being sign-extended: with a signed char,
  // 0xE9 is -23 and would become a huge WPARAM instead of 233.
  win::SendMessageA(AEdit->Handle(), win::WM_CHAR, win::WPARAM(rtl::Byte(Ch)), 0);
}

gui::TShiftState ButtonCodeToShift(rtl::Integer Button) {
  switch (Button) {
    case 1: return gui::TShiftState{gui::ssLeft};
    case 2: return gui::TShiftState{gui::ssRight};
    case 3: return gui::TShiftState{gui::ssMiddle};
    // An unknown code gives an empty set, whereas MouseButtonToShift falls back to the middle
    // button.
    default: return {};
  }
}

// The coordinates are taken separately, so the result may be neither of the two points: (3, 8) and
// (5, 2) give (5, 8).
void MaxPoint(TPoint& P, const TPoint& Q) {
  P.x = std::max(P.x, Q.x);
  P.y = std::max(P.y, Q.y);
}

// ---------------------------------------------------------------- start-up

namespace {

constexpr rtl::TPropInfo kAlignmentProps[] = {
    rtl::Prop<&TcxEditAlignment::Horz, &TcxEditAlignment::SetHorz>("Horz", gui::taLeftJustify)
        .StoredIf<&TcxEditAlignment::IsHorzStored>(),
    rtl::Prop<&TcxEditAlignment::Vert, &TcxEditAlignment::SetVert>("Vert", taTopJustify),
};
constexpr rtl::TPropInfo kValuesProps[] = {
    // The properties' own ReadOnly carries the flag into a description.
    rtl::Prop<&TcxCustomEditPropertiesValues::ReadOnly, &TcxCustomEditPropertiesValues::SetReadOnly>("ReadOnly",
                                                                                                    false)
        .NotStored(),
};
constexpr rtl::TPropInfo kButtonProps[] = {
    rtl::Prop<&TcxEditButton::Caption, &TcxEditButton::SetCaption>("Caption"),
    rtl::Prop<&TcxEditButton::Default, &TcxEditButton::SetDefault>("Default", false),
    rtl::Prop<&TcxEditButton::Enabled, &TcxEditButton::SetEnabled>("Enabled", true),
    rtl::Prop<&TcxEditButton::Glyph, &TcxEditButton::SetGlyph>("Glyph").StoredIf<&TcxEditButton::IsGlyphStored>(),
    rtl::Prop<&TcxEditButton::Kind, &TcxEditButton::SetKind>("Kind", bkDown),
    rtl::Prop<&TcxEditButton::LeftAlignment, &TcxEditButton::SetLeftAlignment>("LeftAlignment", false),
    rtl::Prop<&TcxEditButton::Stretchable, &TcxEditButton::SetStretchable>("Stretchable", true),
    rtl::Prop<&TcxEditButton::Visible, &TcxEditButton::SetVisible>("Visible", true),
    rtl::Prop<&TcxEditButton::Width, &TcxEditButton::SetWidth>("Width", 0),
};
constexpr rtl::TPropInfo kItemProps[] = {
    rtl::Prop<&TcxEditRepositoryItem::PropertiesEvents, &TcxEditRepositoryItem::PropertiesEvents>("PropertiesEvents"),
};

}  // namespace

void InitializecxEdit() {
  rtl::RegisterProperties(TcxEditAlignment::StaticClass(), kAlignmentProps);
  rtl::RegisterProperties(TcxCustomEditPropertiesValues::StaticClass(), kValuesProps);
  rtl::RegisterProperties(TcxEditButton::StaticClass(), kButtonProps);
  rtl::RegisterProperties(TcxEditRepositoryItem::StaticClass(), kItemProps);
  RegisterEditStyleProperties();
  RegisterEditControlProperties();
  // Without a Screen object there is no cursor table to fill, and the step is skipped.
  if (gui::Screen)
    gui::Screen->SetCursors(crcxEditMouseWheel, win::LoadCursorA(win::GetModuleHandleA(nullptr), "CXEDIT_MOUSEWHEEL"));
  gDefaultEditStyleController = rtl::Create<TcxEditStyleController>(nullptr);
  SetDefaultContainerStyleController(gDefaultEditStyleController);
  // Properties created before this point are not listed, and DetachFromProperties does not reach
  // them. Their Destruct then finds nothing to erase.
  gLiveProperties = new std::vector<TcxCustomEditProperties*>;
  SetTranslateTextHook(&SetLocalizedResString);
}

void FinalizecxEdit() {
  SetTranslateTextHook(nullptr);
  rtl::FreeAndNil(gRegistry);
  delete gLiveProperties;
  // Properties may outlive the list. The null pointer tells their Destruct, and
  // LivePropertiesCount, that it is gone.
  gLiveProperties = nullptr;
  // The containers must let go of the default controller before it is freed on the next line.
  SetDefaultContainerStyleController(nullptr);
  rtl::FreeAndNil(gDefaultEditStyleController);
}

}  // namespace editors
