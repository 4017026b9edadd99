// The editor framework's base unit: the editors' exception classes; the
// edit properties, which hold an editor family's settings and are its
// class factory (one metaobject per properties class makes the matching
// view info and style); the alignment and assigned-values objects; the
// defaults provider; the edit buttons; repository items shared by many
// editors and the registry of properties classes; the edit styles with
// the button values and the default edit style controller every
// stand-alone editor falls back to; and the view infos an editor is
// painted from, the edit view info over the container's and one button
// view info per visible button.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxContainer.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Variant.h"

namespace editors {

class EcxEditError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EcxEditError"; }
};

class EcxEditValidationError : public EcxEditError {
 public:
  using EcxEditError::EcxEditError;
  const char* ClassName() const noexcept override { return "EcxEditValidationError"; }
};

// The container border styles under the editors' names (same ordinals).
enum TcxEditBorderStyle : uint8_t { ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat, ebsOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxEditBorderStyle);

enum TcxEditButtonKind : uint8_t { bkEllipsis, bkDown, bkGlyph, bkText };
const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonKind);
enum TcxEditButtonStyle : uint8_t { btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat, btsOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonStyle);
enum TcxEditButtonState : uint8_t { ebsDisabled, ebsNormal, ebsPressed, ebsHot };
enum TcxEditButtonTransparency : uint8_t { ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected };
const rtl::TTypeInfo* TypeInfoOf(TcxEditButtonTransparency);
enum TcxEditPopupBorderStyle : uint8_t { epbsDefault, epbsSingle, epbsFrame3D, epbsFlat };
const rtl::TTypeInfo* TypeInfoOf(TcxEditPopupBorderStyle);
enum TcxEditVertAlignment : uint8_t { taTopJustify, taBottomJustify, taVCenter };
const rtl::TTypeInfo* TypeInfoOf(TcxEditVertAlignment);

// The edit style's values after the container's ten.
constexpr TcxContainerStyleValue svButtonStyle = TcxContainerStyleValue(10);
constexpr TcxContainerStyleValue svButtonTransparency = TcxContainerStyleValue(11);
constexpr TcxContainerStyleValue svPopupBorderStyle = TcxContainerStyleValue(12);
constexpr TcxContainerStyleValue svGradientButtons = TcxContainerStyleValue(13);

// The shortcut Ctrl+Enter.
constexpr rtl::Word cxDefaultButtonClickKey = 16397;

class TcxCustomEdit;
class TcxCustomEditProperties;
class TcxCustomEditPropertiesValues;
class TcxCustomEditStyle;
class TcxEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
class TcxEditRepositoryItem;

// ------------------------------------------------------ class factories

// What a properties class makes as a class: the object itself, its
// assigned-values object and its style; one per properties class.
class TcxEditPropertiesMeta {
 public:
  virtual ~TcxEditPropertiesMeta() = default;
  virtual const rtl::TClassInfo* ClassInfo() const = 0;
  virtual TcxCustomEditProperties* Make(rtl::TPersistent* AOwner) const = 0;
  // GetAssignedValuesClass made.
  virtual TcxCustomEditPropertiesValues* MakeAssignedValues(TcxCustomEditProperties* AOwner) const = 0;
  // StyleClassOf.
  virtual TcxContainerStyleClass StyleClassOf() const = 0;
  // GetViewDataClass: a view data made with (AProperties, AStyle,
  // AIsInplace).
  virtual TcxCustomEditViewData* MakeViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                              bool AIsInplace) const = 0;
  // GetViewInfoClass.
  virtual TcxContainerViewInfoClass GetViewInfoClass() const = 0;
  // GetContainerClass: the editor class the properties belong to.
  virtual const rtl::TClassInfo* GetContainerClass() const = 0;
  bool InheritsFrom(const TcxEditPropertiesMeta* Other) const {
    return Other && ClassInfo()->InheritsFrom(Other->ClassInfo());
  }
};
using TcxCustomEditPropertiesClass = const TcxEditPropertiesMeta*;

// A properties class declares its metaobject with this inside its body and
// defines it with CX_IMPLEMENT_EDIT_PROPERTIES (cxEditMeta.h).
#define CX_DECLARE_EDIT_PROPERTIES()                                          \
 public:                                                                      \
  static ::editors::TcxCustomEditPropertiesClass StaticPropertiesClass();     \
  ::editors::TcxCustomEditPropertiesClass PropertiesClass() const override {  \
    return StaticPropertiesClass();                                           \
  }                                                                           \
                                                                              \
 private:

// ------------------------------------------------------------- alignment

// Horizontal and vertical placement of an editor's content. Horz counts as
// assigned once set, until ResetHorz.
class TcxEditAlignment : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxEditAlignment, rtl::TPersistent)
 public:
  explicit TcxEditAlignment(TcxCustomEditProperties* AOwner = nullptr) : FOwner(AOwner) {}
  gui::TAlignment Horz() const { return FHorz; }
  void SetHorz(gui::TAlignment Value);
  TcxEditVertAlignment Vert() const { return FVert; }
  void SetVert(TcxEditVertAlignment Value);
  bool IsHorzAssigned() const { return FIsHorzAssigned; }
  bool IsHorzStored() const { return FIsHorzAssigned; }
  void ResetHorz();
  void Assign(rtl::TPersistent* Source) override;
  // The alignment without its assigned flag or a notification (the
  // properties' view takes its default this way).
  void SetHorzDefault(gui::TAlignment Value) { FHorz = Value; }
  rtl::TNotifyEvent OnChanged;

 protected:
  rtl::TPersistent* GetOwner() override;
  void NotifyChanged();

 private:
  TcxCustomEditProperties* FOwner;
  gui::TAlignment FHorz = gui::taLeftJustify;
  bool FIsHorzAssigned = false;
  TcxEditVertAlignment FVert = taTopJustify;
};

// -------------------------------------------------- defaults provider

inline constexpr rtl::TGUID IID_IcxEditDefaultValuesProvider =
    rtl::TGUID::Parse("{AE727882-6FDF-4E3A-AB35-E58AB28EFE7B}");

// Defaults a data source supplies to the properties using it.
class IcxEditDefaultValuesProvider : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxEditDefaultValuesProvider;
  virtual bool CanStartEditing() = 0;
  virtual void DetachFromProperties() = 0;
  virtual gui::TAlignment AlignmentDefault() = 0;
  virtual rtl::Integer ValueKindDefault() = 0;
  virtual bool CanModifyDefault() = 0;
  virtual std::string DisplayFormatDefault() = 0;
  virtual std::string EditFormatDefault() = 0;
  virtual std::string EditMaskDefault() = 0;
  virtual rtl::Integer IsFloatDefault() = 0;
  virtual rtl::Integer MaxLengthDefault() = 0;
  virtual rtl::Extended MaxValueDefault() = 0;
  virtual rtl::Extended MinValueDefault() = 0;
  virtual rtl::Integer PrecisionDefault() = 0;
  virtual bool ReadOnlyDefault() = 0;
  virtual bool RequiredDefault() = 0;
  virtual rtl::TObject* Instance() = 0;
  virtual bool HasDataStore() = 0;
  virtual bool HasBlobValue() = 0;
  virtual bool HasCurrencyValue() = 0;
  virtual bool HasData() = 0;
  virtual bool HasDisplayFormat(bool AForEditing) = 0;
  virtual bool HasGetTextHandler() = 0;
  virtual bool HasSetTextHandler() = 0;
  virtual bool AcceptsChar(char Key) = 0;
};

// The provider of an editor without a data source: the plain defaults.
class TcxCustomEditDefaultValuesProvider : public TcxInterfacedPersistent, public IcxEditDefaultValuesProvider {
  RTL_DECLARE_CLASS(TcxCustomEditDefaultValuesProvider, TcxInterfacedPersistent)
 public:
  explicit TcxCustomEditDefaultValuesProvider(rtl::TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  rtl::Integer AddRef() override { return inherited::AddRef(); }
  rtl::Integer Release() override { return inherited::Release(); }

  bool CanStartEditing() override { return true; }
  void DetachFromProperties() override;
  gui::TAlignment AlignmentDefault() override { return gui::taLeftJustify; }
  rtl::Integer ValueKindDefault() override { return 3; }
  bool CanModifyDefault() override { return true; }
  std::string DisplayFormatDefault() override { return {}; }
  std::string EditFormatDefault() override { return {}; }
  std::string EditMaskDefault() override { return {}; }
  rtl::Integer IsFloatDefault() override { return 0; }
  rtl::Integer MaxLengthDefault() override { return 0; }
  rtl::Extended MaxValueDefault() override { return 0.0; }
  rtl::Extended MinValueDefault() override { return 0.0; }
  rtl::Integer PrecisionDefault() override { return 15; }
  bool ReadOnlyDefault() override { return false; }
  bool RequiredDefault() override { return false; }
  rtl::TObject* Instance() override { return this; }
  bool HasDataStore() override { return false; }
  bool HasBlobValue() override { return false; }
  bool HasCurrencyValue() override { return false; }
  bool HasData() override { return true; }
  bool HasDisplayFormat(bool) override { return false; }
  bool HasGetTextHandler() override { return false; }
  bool HasSetTextHandler() override { return false; }
  bool AcceptsChar(char) override { return true; }

 protected:
  void Destruct() override;
};

// ---------------------------------------------------------------- buttons

class TcxEditButtons;

// A button inside an editor's frame.
class TcxEditButton : public rtl::TCollectionItem {
  RTL_DECLARE_CLASS(TcxEditButton, rtl::TCollectionItem)
 public:
  explicit TcxEditButton(rtl::TCollection* Collection) : rtl::TCollectionItem(Collection) {}
  void Assign(rtl::TPersistent* Source) override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Made on first read.
  gui::TBitmap* Glyph();
  void SetGlyph(gui::TBitmap* Value);
  bool HasGlyph() const { return FGlyph != nullptr; }
  bool IsGlyphStored() const;
  TcxEditButtonKind Kind() const { return FKind; }
  void SetKind(TcxEditButtonKind Value);
  bool LeftAlignment() const { return FLeftAlignment; }
  void SetLeftAlignment(bool Value);
  bool Stretchable() const { return FStretchable; }
  void SetStretchable(bool Value);
  TColor TextColor() const { return FTextColor; }
  void SetTextColor(TColor Value);
  const std::string& VisibleCaption() const { return FVisibleCaption; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  rtl::Integer Width() const { return FWidth; }
  void SetWidth(rtl::Integer Value);

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void GlyphChanged(rtl::TObject*) { Changed(false); }
  std::string FCaption, FVisibleCaption;
  bool FDefault = false;
  bool FEnabled = true;
  gui::TBitmap* FGlyph = nullptr;
  TcxEditButtonKind FKind = bkDown;
  bool FLeftAlignment = false;
  bool FStretchable = true;
  TColor FTextColor = gui::clBtnText;
  bool FVisible = true;
  rtl::Integer FWidth = 0;
};

class TcxEditButtons : public rtl::TOwnedCollection {
  RTL_DECLARE_CLASS(TcxEditButtons, rtl::TOwnedCollection)
 public:
  explicit TcxEditButtons(rtl::TPersistent* AOwner)
      : rtl::TOwnedCollection(AOwner, &TcxEditButton::StaticClass()) {}
  TcxEditButton* Add() { return static_cast<TcxEditButton*>(rtl::TCollection::Add()); }
  TcxEditButton* Items(rtl::Integer Index) const {
    return static_cast<TcxEditButton*>(rtl::TCollection::Items(Index));
  }
  rtl::Integer VisibleCount() const;
  rtl::TNotifyEvent OnChange;

 protected:
  void Update(rtl::TCollectionItem* Item) override;
};

// ------------------------------------------------------------- properties

// Which overridable values of the properties are set explicitly.
class TcxCustomEditPropertiesValues : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxCustomEditPropertiesValues, rtl::TPersistent)
 public:
  explicit TcxCustomEditPropertiesValues(TcxCustomEditProperties* AOwner) : FOwner(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;
  virtual void RestoreDefaults() { SetReadOnly(false); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // Without telling the owner (the properties' ReadOnly setter).
  void SetReadOnlyField(bool Value) { FReadOnly = Value; }
  TcxCustomEditProperties* Properties() const { return FOwner; }

 protected:
  rtl::TPersistent* GetOwner() override;
  void BeginUpdate();
  void EndUpdate();
  // The owner's class publishes a property of that name.
  bool IsPropertyPublished(const std::string& APropertyName);

 private:
  TcxCustomEditProperties* FOwner;
  bool FReadOnly = false;
};

using TcxEditButtonClickEvent = rtl::TMethod<rtl::TObject*, rtl::Integer>;
using TcxEditClosePopupEvent = rtl::TMethod<rtl::TObject*, rtl::Integer>;
using TcxEditValidateEvent =
    rtl::TMethod<rtl::TObject*, rtl::Variant&, std::string&, bool&>;

// The settings of an editor family, shared by an editor control, editors
// painted inside other controls and repository items; the class factory
// of the family's view data, view info, style and editor.
class TcxCustomEditProperties : public TcxInterfacedPersistent {
  RTL_DECLARE_CLASS(TcxCustomEditProperties, TcxInterfacedPersistent)
 public:
  static TcxCustomEditPropertiesClass StaticPropertiesClass();
  virtual TcxCustomEditPropertiesClass PropertiesClass() const { return StaticPropertiesClass(); }
  // The editor class of the family; a family names its own.
  static const rtl::TClassInfo* ContainerClass();

  explicit TcxCustomEditProperties(rtl::TPersistent* AOwner) : TcxInterfacedPersistent(AOwner), FOwner(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  void BeginUpdate();
  void EndUpdate(bool AInvokeChanged = true);
  rtl::Integer UpdateCount() const { return FUpdateCount; }
  void SetChangesLocked(bool Value) { FChangesLocked = Value; }
  bool ChangesLocked() const { return FChangesLocked; }

  // Published by descendants.
  // The view of the stored alignment, refreshed on every read.
  TcxEditAlignment* Alignment();
  void SetAlignment(TcxEditAlignment* Value) { AssignAlignment(Value); }
  bool IsAlignmentStored() const;
  TcxCustomEditPropertiesValues* AssignedValues() const { return FAssignedValues; }
  void SetAssignedValues(TcxCustomEditPropertiesValues* Value) { FAssignedValues->Assign(Value); }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value);
  bool BeepOnError() const { return FBeepOnError; }
  void SetBeepOnError(bool Value);
  TcxEditButtons* Buttons() const { return FButtons; }
  void SetButtons(TcxEditButtons* Value) { FButtons->Assign(Value); }
  rtl::Byte ButtonsMode() const { return FButtonsMode; }
  void SetButtonsMode(rtl::Byte Value);
  rtl::Word ButtonClickKey() const { return FButtonClickKey; }
  void SetButtonClickKey(rtl::Word Value) { FButtonClickKey = Value; }
  rtl::Word ClearKey() const { return FClearKey; }
  void SetClearKey(rtl::Word Value) { FClearKey = Value; }
  bool ImmediatePost() const { return FImmediatePost; }
  void SetImmediatePost(bool Value) { FImmediatePost = Value; }
  bool ReadOnly();
  void SetReadOnly(bool Value);
  bool IsReadOnlyStored() const { return FAssignedValues->ReadOnly(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool UseLeftAlignmentOnEditing() const { return FUseLeftAlignmentOnEditing; }
  void SetUseLeftAlignmentOnEditing(bool Value);
  bool IsUseLeftAlignmentOnEditingStored() { return FUseLeftAlignmentOnEditing != DefaultUseLeftAlignmentOnEditing(); }
  bool AllowMouseWheel() const { return FAllowMouseWheel; }
  void SetAllowMouseWheel(bool Value) { FAllowMouseWheel = Value; }
  bool ValidateOnEnter() const { return FValidateOnEnter; }
  void SetValidateOnEnter(bool Value) { FValidateOnEnter = Value; }

  TcxEditButtonClickEvent OnEditButtonClick;
  rtl::TNotifyEvent OnChange;
  TcxEditClosePopupEvent OnPopupClosed;
  rtl::TNotifyEvent OnEditValueChanged;
  TcxEditValidateEvent OnValidate;
  // The owner's ear for Changed; never published nor copied.
  rtl::TNotifyEvent OnPropertiesChanged;

  bool IsEditingAllowed();
  IcxEditDefaultValuesProvider* DefaultValuesProvider() const { return FDefaultValuesProvider; }
  void SetDefaultValuesProvider(IcxEditDefaultValuesProvider* Value);
  bool UsesProviderFormatting();
  bool ChangedPending() const { return FChangedLocked; }
  rtl::TPersistent* Owner() const { return FOwner; }
  TcxEditAlignment* StoredAlignment() const { return FStoredAlignment; }
  TcxFreeNotificator* FreeNotificator() const { return FFreeNotificator; }

  // Operations descendants change, in their order.
  virtual void AlignmentChanged(rtl::TObject* Sender);
  virtual void AssignAlignment(TcxEditAlignment* Value);
  virtual void ButtonsChanged(rtl::TObject*) { Changed(); }
  virtual bool CanValidate() { return false; }
  virtual bool DefaultUseLeftAlignmentOnEditing() { return true; }
  virtual void ProviderDestroyed() { FDefaultValuesProvider = nullptr; }
  virtual void FreeNotification(rtl::TComponent*) {}
  virtual gui::TAlignment GetDefaultHorzAlignment();
  // Bit 0: the family can show a display format; bit 1: which provider
  // format is asked.
  virtual rtl::Integer GetDisplayFormatOptions() { return 0; }
  virtual void GetValidateErrorText(rtl::Integer AErrorKind, std::string& Text);
  virtual bool IsDisplayFormatUsed(bool AFlag);
  virtual bool IsChangeEventSeparate() { return false; }
  virtual bool ShowsDisplayTextUnfocused() { return true; }
  virtual bool HandlesTabKeyItself() { return false; }
  virtual bool ComparesEditValues() { return false; }
  virtual void Changed();
  virtual bool CompareDisplayValues(const rtl::Variant& AEditValue1, const rtl::Variant& AEditValue2);
  // A new object of the same class without an owner (values not copied).
  virtual TcxCustomEditProperties* CreateSameClass();
  virtual TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace,
                                                bool APreviewMode = false);
  virtual void GetDisplayTextW(const rtl::Variant& AEditValue, bool AFlag1, std::string& AText, bool AFlag2);
  virtual rtl::Integer GetAdditionalFeatures() { return 0; }
  // 32 with buttons.
  virtual rtl::Integer GetSpecialFeatures();
  virtual bool IsActivationChar(char) { return false; }
  virtual bool IsEditValueValid(const rtl::Variant&, bool) { return true; }
  virtual bool CanResetEditValue() { return false; }
  virtual void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused);
  virtual void RestoreDefaults();
  virtual void ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText, bool& AError,
                                    TcxCustomEdit* AEdit);
  virtual rtl::Integer GetEditValueSource(bool) { return 0; }

  // Runs the OnValidate handlers of the editor's own and repository
  // properties.
  void DoValidate(rtl::Variant& ADisplayValue, std::string& AErrorText, bool& AError, TcxCustomEdit* AEdit,
                  bool& AValueChanged);

 protected:
  void Construct() override;
  void Destruct() override;
  bool IsOwnerDestroying();

 private:
  void FreeNotificatorHandler(rtl::TComponent* AComponent) { FreeNotification(AComponent); }

  rtl::TPersistent* FOwner;
  bool FAutoSelect = true;
  bool FBeepOnError = false;
  TcxEditButtons* FButtons = nullptr;
  rtl::Byte FButtonsMode = 0;
  bool FChangedLocked = false;  // a change is pending
  rtl::Word FClearKey = 0;
  rtl::Word FButtonClickKey = cxDefaultButtonClickKey;
  TcxFreeNotificator* FFreeNotificator = nullptr;
  bool FImmediatePost = false;
  TcxEditAlignment* FStoredAlignment = nullptr;
  bool FReadOnly = false;
  bool FTransparent = false;
  rtl::Integer FUpdateCount = 0;
  bool FUseLeftAlignmentOnEditing = true;
  bool FAllowMouseWheel = true;
  bool FValidateOnEnter = false;
  TcxEditAlignment* FAlignment = nullptr;
  TcxCustomEditPropertiesValues* FAssignedValues = nullptr;
  bool FChangesLocked = false;
  IcxEditDefaultValuesProvider* FDefaultValuesProvider = nullptr;  // not counted
};

// The metaobject of a properties class TProps whose style class is TStyle
// and whose assigned-values class is TValues.
template <class TProps, class TStyle = TcxEditStyle, class TViewData = TcxCustomEditViewData,
          class TViewInfo = TcxCustomEditViewInfo, class TValues = TcxCustomEditPropertiesValues>
class TcxEditPropertiesMetaOf final : public TcxEditPropertiesMeta {
 public:
  const rtl::TClassInfo* ClassInfo() const override { return &TProps::StaticClass(); }
  TcxCustomEditProperties* Make(rtl::TPersistent* AOwner) const override { return rtl::Create<TProps>(AOwner); }
  TcxCustomEditPropertiesValues* MakeAssignedValues(TcxCustomEditProperties* AOwner) const override {
    return rtl::Create<TValues>(AOwner);
  }
  TcxContainerStyleClass StyleClassOf() const override { return &cxMakeStyle<TStyle>; }
  TcxCustomEditViewData* MakeViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                      bool AIsInplace) const override {
    return rtl::Create<TViewData>(AProperties, AStyle, AIsInplace);
  }
  TcxContainerViewInfoClass GetViewInfoClass() const override { return &cxMakeViewInfo<TViewInfo>; }
  const rtl::TClassInfo* GetContainerClass() const override { return TProps::ContainerClass(); }
};

// Defines a properties class's metaobject:
// CX_IMPLEMENT_EDIT_PROPERTIES(TMyProperties, TMyStyle, TMyViewData,
// TMyViewInfo).
#define CX_IMPLEMENT_EDIT_PROPERTIES(...)                                          \
  CX_IMPLEMENT_EDIT_PROPERTIES_OF(CX_FIRST_ARG(__VA_ARGS__, _), __VA_ARGS__)
#define CX_FIRST_ARG(A, ...) A
#define CX_IMPLEMENT_EDIT_PROPERTIES_OF(Name, ...)                                  \
  ::editors::TcxCustomEditPropertiesClass Name::StaticPropertiesClass() {          \
    static const ::editors::TcxEditPropertiesMetaOf<__VA_ARGS__> meta;             \
    return &meta;                                                                  \
  }

// ------------------------------------------------------------- repository

inline constexpr rtl::TGUID IID_IcxEditRepositoryItemObserver =
    rtl::TGUID::Parse("{4E27D642-022B-4CD2-AB96-64C7CF9B3299}");

// What an editor using a repository item hears of it.
class IcxEditRepositoryItemObserver : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxEditRepositoryItemObserver;
  virtual void ItemRemoved(TcxEditRepositoryItem* AItem) = 0;
  virtual void PropertiesChanged(TcxEditRepositoryItem* AItem) = 0;
};

class TcxEditRepository;

// Properties many editors take their settings from.
class TcxEditRepositoryItem : public rtl::TComponent {
  RTL_DECLARE_CLASS(TcxEditRepositoryItem, rtl::TComponent)
 public:
  explicit TcxEditRepositoryItem(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  TcxEditRepository* OwnerRepository() const { return FOwnerRepository; }
  void SetOwnerRepository(TcxEditRepository* Value);
  TcxCustomEditProperties* Properties() const { return FProperties; }
  void SetProperties(TcxCustomEditProperties* Value) { FProperties->Assign(Value); }
  rtl::TNotifyEvent PropertiesEvents;
  rtl::Integer ListenerCount() const { return rtl::Integer(FListeners.size()); }

  rtl::TComponent* GetParentComponent() override;
  bool HasParent() override { return true; }
  void SetParentComponent(rtl::TComponent* Value) override;

  virtual void PropertiesChanged(rtl::TObject* Sender);
  virtual void AddListener(IcxEditRepositoryItemObserver* AListener);
  virtual TcxCustomEditPropertiesClass GetPropertiesClass() { return TcxCustomEditProperties::StaticPropertiesClass(); }
  virtual std::string GetBaseName();
  virtual void RemoveListener(IcxEditRepositoryItemObserver* AListener);

 protected:
  void Construct() override;
  void Destruct() override;

 public:
  void ReadState(rtl::TReader* Reader) override;

 private:
  void TellListeners(bool ARemoved);
  TcxEditRepository* FOwnerRepository = nullptr;
  TcxCustomEditProperties* FProperties = nullptr;
  // Components all; they outlive their place in the list.
  std::vector<IcxEditRepositoryItemObserver*> FListeners;
};

using TcxEditRepositoryItemClass = const rtl::TClassInfo*;

class TcxEditRepository : public rtl::TComponent {
  RTL_DECLARE_CLASS(TcxEditRepository, rtl::TComponent)
 public:
  explicit TcxEditRepository(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}
  void GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) override;
  virtual TcxEditRepositoryItem* CreateItem(TcxEditRepositoryItemClass AItemClass) {
    return CreateItemEx(AItemClass, this);
  }
  virtual TcxEditRepositoryItem* CreateItemEx(TcxEditRepositoryItemClass AItemClass, rtl::TComponent* AOwner);
  rtl::Integer Count() const { return rtl::Integer(FItems.size()); }
  TcxEditRepositoryItem* Items(rtl::Integer Index) const { return FItems.at(size_t(Index)); }
  void RemoveItem(TcxEditRepositoryItem* AItem);
  void Clear();

 protected:
  void Destruct() override;

 private:
  friend class TcxEditRepositoryItem;
  std::vector<TcxEditRepositoryItem*> FItems;
};

// ----------------------------------------------------------------- styles

// The container style with the values of edit buttons and popups.
class TcxCustomEditStyle : public TcxContainerStyle {
  RTL_DECLARE_CLASS(TcxCustomEditStyle, TcxContainerStyle)
 public:
  TcxCustomEditStyle(rtl::TPersistent* AOwner, TcxContainerStyleState AState, TcxContainerStyle* AParentStyle,
                     bool ADirectAccessMode)
      : TcxContainerStyle(AOwner, AState, AParentStyle, ADirectAccessMode) {}
  void Assign(rtl::TPersistent* Source) override;

  TcxEditBorderStyle BorderStyle() { return TcxEditBorderStyle(TcxContainerStyle::BorderStyle()); }
  void SetBorderStyle(TcxEditBorderStyle Value) { TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle(Value)); }
  TcxEditButtonStyle ButtonStyle();
  void SetButtonStyle(TcxEditButtonStyle Value);
  TcxEditButtonTransparency ButtonTransparency();
  void SetButtonTransparency(TcxEditButtonTransparency Value);
  bool GradientButtons();
  void SetGradientButtons(bool Value);
  TcxEditPopupBorderStyle PopupBorderStyle();
  void SetPopupBorderStyle(TcxEditPopupBorderStyle Value);
  // Read by the drop-down editors through the normal style.
  bool Popup() { return static_cast<TcxCustomEditStyle*>(BaseStyle())->FPopup; }
  void SetPopup(bool Value) { static_cast<TcxCustomEditStyle*>(BaseStyle())->FPopup = Value; }

  bool IsBorderStyleStored() { return IsEditValueStored(csvBorderStyle, "BorderStyle"); }
  bool IsButtonStyleStored() { return IsEditValueStored(svButtonStyle, "ButtonStyle"); }
  bool IsButtonTransparencyStored() { return IsEditValueStored(svButtonTransparency, "ButtonTransparency"); }
  bool IsPopupBorderStyleStored() { return IsEditValueStored(svPopupBorderStyle, "PopupBorderStyle"); }

  TcxStyleController* DefaultStyleController() override;
  TcxContainerStyleValues BaseOnlyValues() override;
  rtl::Integer StyleValueCount() override { return 14; }
  bool StyleValueName(rtl::Integer Index, std::string& Name) override;
  bool IsValueDefined(TcxContainerStyleValue Value) override;

  virtual TcxEditButtonStyle DefaultButtonStyle();
  virtual TcxEditButtonTransparency DefaultButtonTransparency();
  virtual bool DefaultGradientButtons();
  virtual TcxEditPopupBorderStyle DefaultPopupBorderStyle();

 protected:
  void Construct() override;

 private:
  TcxCustomEditStyle* Base() { return static_cast<TcxCustomEditStyle*>(BaseStyle()); }
  TcxCustomEditStyle* Defining(TcxContainerStyleValue Value) {
    return static_cast<TcxCustomEditStyle*>(DefiningStyle(Value));
  }
  bool IsEditValueStored(TcxContainerStyleValue Value, const char* AName);
  template <class T>
  void StoreEditValue(T& Field, const T& Value, TcxContainerStyleValue Bit);
  TcxEditButtonStyle FButtonStyle = btsDefault;
  TcxEditButtonTransparency FButtonTransparency = ebtNone;
  bool FGradientButtons = false;
  TcxEditPopupBorderStyle FPopupBorderStyle = epbsDefault;
  bool FPopup = false;
};

class TcxEditStyle : public TcxCustomEditStyle {
  RTL_DECLARE_CLASS(TcxEditStyle, TcxCustomEditStyle)
 public:
  using TcxCustomEditStyle::TcxCustomEditStyle;
};

// The style controller of editors: its styles are edit styles.
class TcxEditStyleController : public TcxStyleController {
  RTL_DECLARE_CLASS(TcxEditStyleController, TcxStyleController)
 public:
  explicit TcxEditStyleController(rtl::TComponent* AOwner) : TcxStyleController(AOwner) {}
  TcxContainerStyleClass StyleClassOf() override { return &cxMakeStyle<TcxEditStyle>; }
  TcxEditStyle* Style() const { return StateStyle(cssNormal); }
  void SetStyle(TcxEditStyle* Value) { Styles()->AssignNormalStyle(Value); }
  TcxEditStyle* StyleDisabled() const { return StateStyle(cssDisabled); }
  void SetStyleDisabled(TcxEditStyle* Value) { Styles()->AssignDisabledStyle(Value); }
  TcxEditStyle* StyleFocused() const { return StateStyle(cssFocused); }
  void SetStyleFocused(TcxEditStyle* Value) { Styles()->AssignFocusedStyle(Value); }
  TcxEditStyle* StyleHot() const { return StateStyle(cssHot); }
  void SetStyleHot(TcxEditStyle* Value) { Styles()->AssignHotStyle(Value); }

 private:
  TcxEditStyle* StateStyle(TcxContainerStyleState State) const {
    return static_cast<TcxEditStyle*>(Styles()->StateStyle(State));
  }
};

// What the properties need of an editor, defined with the edit control.
namespace detail {
bool IsEditControl(rtl::TPersistent* AObject);
TcxCustomEditProperties* EditOwnProperties(TcxCustomEdit* AEdit);
TcxCustomEditProperties* EditRepositoryProperties(TcxCustomEdit* AEdit);
rtl::TObject* EditAsObject(TcxCustomEdit* AEdit);
rtl::Variant EditDisplayText(TcxCustomEdit* AEdit);
TcxCustomEditProperties* EditActiveProperties(TcxCustomEdit* AEdit);
rtl::Variant EditValue(TcxCustomEdit* AEdit);
}  // namespace detail

// Publishes the edit styles' and style controller's properties.
void RegisterEditStyleProperties();

// --------------------------------------------------------------- routines

// The registry of edit-properties classes, sorted, made on first use.
TcxRegisteredClasses* GetEditPropertiesRegistry();
TcxEditStyleController* GetDefaultEditStyleController();
// How many properties objects exist (the live list).
rtl::Integer LivePropertiesCount();
// Follows the owner query to the first component; nil when none.
rtl::TComponent* FindOwnerComponent(rtl::TPersistent* APersistent);
bool VariantsMatchExactly(const rtl::Variant& V1, const rtl::Variant& V2);
bool IsSpaceChar(char Ch);
bool IsRegionEmpty(win::HRGN ARegion);
void CombineRegionOr(win::HRGN ADest, win::HRGN ASource);
gui::TShiftState MouseButtonToShift(gui::TMouseButton Button);
gui::TShiftState ButtonCodeToShift(rtl::Integer Button);
void MaxPoint(TPoint& P, const TPoint& Q);
// A key or a character sent to the editor's window, as if typed.
void SendKeyDown(TcxCustomEdit* AEdit, rtl::Word Key);
void SendChar(TcxCustomEdit* AEdit, char Ch);

void InitializecxEdit();
void FinalizecxEdit();

// A view info's paint option: the editor has an external border.
constexpr rtl::Integer cxEditPaintExternalBorder = 4;

// What a button is drawn from.
struct TcxEditButtonViewInfoData {
  // The editor's background colour, which a transparent button shows as
  // its face.
  TColor BackgroundColor = gui::clWindow;
  std::string Caption;         // drawn by a text button (with its accelerator)
  std::string VisibleCaption;  // the caption without accelerators, which sizes the button
  TColor TextColor = gui::clBtnText;  // clDefault: the editor's text colour
  bool Default = false;
  bool Gradient = false;
  bool InPlace = false;
  TcxEditButtonKind Kind = bkDown;
  bool LeftAlignment = false;
  // The button forms the left or right outer edge of the button area.
  bool Leftmost = false, Rightmost = false;
  // Drawn with the theme: the combo box's drop-down part when
  // ComboBoxStyle, else a push button.
  bool NativeStyle = false;
  TcxEditButtonState State = ebsNormal;
  TcxEditButtonStyle Style = btsDefault;
  bool Transparent = false;
  bool BackgroundPartiallyTransparent = false;
  rtl::Integer ThemePart = 0, ThemeState = 0;
  bool ComboBoxStyle = false;
  // The button's Enabled when it was laid out.
  bool Enabled = true;
};

class TcxEditButtonViewInfo : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxEditButtonViewInfo, rtl::TPersistent)
 public:
  TRect Bounds;
  TcxEditButtonViewInfoData Data;
  gui::TBitmap* Glyph = nullptr;  // not owned
  bool EraseBackground = false;
  rtl::Integer Index = 0;
  bool Stretchable = true;
  TRect VisibleBounds;
  rtl::Integer Width = 0;  // 0 or less: automatic

  // Bounds, background colour, state, style and theme state of another
  // button view info.
  void Assign(rtl::TPersistent* Source) override;
  // Empty when the look equals AOld's, else the bounds' region.
  virtual TcxRegion* CreateUpdateRegion(TcxEditButtonViewInfo* AOld);
  // Invalidates the bounds moved by AOffset when the look changed.
  virtual bool Repaint(gui::TWinControl* AControl, TcxEditButtonViewInfo* AOld, const TPoint& AOffset);

 private:
  bool LooksLike(const TcxEditButtonViewInfo* AOld) const;
};

class TcxCustomEditViewInfo;

using TcxEditAdjustButtonStateEvent = rtl::TMethodOf<void(TcxEditButtonState& AState)>;
using TcxEditDrawEvent = rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas, bool& AHandled)>;
using TcxEditDrawButtonEvent =
    rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas, bool& AHandled, rtl::Integer AButtonIndex)>;
using TcxEditDrawButtonBackgroundEvent = rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas,
                                                             bool& AHandled, rtl::Integer AButtonIndex,
                                                             const TRect& ARect)>;

// An editor's view info: the container's, with the editor's border style,
// colours, font and the view infos of its buttons.
class TcxCustomEditViewInfo : public TcxContainerViewInfo {
  RTL_DECLARE_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo)
 public:
  TcxCustomEditViewInfo() { PressedButton = HotButton = -1; }

  TcxContainer* Edit = nullptr;  // nil when painting without an editor
  TRect BorderExtent;
  TcxEditBorderStyle EditBorderStyle = ebsNone;
  std::vector<TcxEditButtonViewInfo*> ButtonsInfo;  // owned
  bool Enabled = true;
  bool Focused = false;
  gui::TFont* Font = nullptr;  // the style's, not owned
  bool HasInplaceBorderExtent = false;
  bool IsInplace = false;
  rtl::Integer PaintFlags = 0;
  rtl::Integer PressedButton, HotButton;
  TColor TextColor = gui::clWindowText;
  bool Transparent = false;
  TcxEditDrawEvent OnCustomDraw;
  TcxEditDrawButtonEvent OnCustomDrawButton;
  TcxEditDrawButtonBackgroundEvent OnCustomDrawButtonBackground;
  TcxEditAdjustButtonStateEvent OnAdjustButtonState;
  // 0 no hot tracking, 1 hot tracking, 2 hot tracking while selected.
  rtl::Integer HotState = 0;
  TcxCustomEditProperties* EditProperties = nullptr;
  bool EraseBackground = false;
  bool InnerEditVisible = false;
  TRect InnerEditBounds;
  bool PressedOrCaptured = false;
  bool IsDesigning = false;
  TPoint Origin;  // where the view info is painted
  TcxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
  TRect ContentRect;
  win::HWND WindowHandle = nullptr;

  // Another edit view info's look, buttons included.
  void Assign(rtl::TObject* Source) override;
  TcxRegion* CreateUpdateRegion(TcxContainerViewInfo* AViewInfo) override;
  void MoveBy(rtl::Integer DX, rtl::Integer DY) override;
  virtual bool IsViewStateRepaintNeeded() { return true; }
  bool FindHotButton(rtl::Integer& AIndex);
  bool IsPointOverButton(const TPoint& P);
  virtual void PrepareCanvas(TcxCanvas*) {}
  // Invalidates what differs from AOldViewInfo (everything without one)
  // on the window; true when something was.
  virtual bool Repaint(gui::TWinControl* AControl, TcxCustomEditViewInfo* AOldViewInfo);
  virtual bool RepaintEx(gui::TWinControl* AControl, const TRect& AInnerRect, TcxCustomEditViewInfo* AOldViewInfo);

  TcxContainerBorderStyle GetBorderStyle() override { return TcxContainerBorderStyle(EditBorderStyle); }
  // The edit frame with its buttons.
  void DrawBackground(TcxCanvas* ACanvas) override;
  virtual void DrawButtonFrame(TcxCanvas* ACanvas, rtl::Integer AIndex);
  virtual void DrawButton(TcxCanvas* ACanvas, rtl::Integer AIndex);
  virtual void PaintButtonBorder(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                 TcxEditButtonStyle AStyle);
  // The background and symbol of a button inside its frame.
  virtual void DrawButtonContent(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                 const TRect& AContentRect, TColor AGlyphColor, TColor ABkColor);

  void DrawButtons(TcxCanvas* ACanvas);
  void DrawButtonBackground(TcxCanvas* ACanvas, rtl::Integer AIndex, TColor AColor, const TRect& ARect);
  // In place, OnCustomDraw painted the background.
  bool DoCustomDraw(TcxCanvas* ACanvas);
  // The same with the window origin moved by AOffset around it.
  bool DoCustomDrawAt(TcxCanvas* ACanvas, const TPoint& AOffset);
  // How the area behind the content is painted: 0 the in-place custom
  // draw, 1 the edit frame, 2 nothing (transparent in place), 3 a fill
  // with FillColor, 4 the parent painted into it (transparent), 5 the
  // parent's background.
  rtl::Integer GetBackgroundPaintingStyle();
  bool IsBackgroundTransparent();
  // Paints ARect by the painting style, leaving AContentRect alone unless
  // ADrawContent.
  void DrawEditBackgroundArea(TcxCanvas* ACanvas, const TRect& ARect, const TRect& AContentRect, bool ADrawContent);
  // Frees surplus button view infos from the end or appends new ones.
  void SetButtonCount(rtl::Integer Count);
  rtl::Integer ButtonCount() const { return rtl::Integer(ButtonsInfo.size()); }
  // The view info of visible button AIndex; nil out of range.
  TcxEditButtonViewInfo* ButtonInfo(rtl::Integer AIndex) const {
    return AIndex >= 0 && AIndex < ButtonCount() ? ButtonsInfo[size_t(AIndex)] : nullptr;
  }

 protected:
  void Destruct() override;
  virtual TcxEditButtonViewInfo* CreateButtonViewInfo() { return rtl::Create<TcxEditButtonViewInfo>(); }

 private:
  bool FPaintingButtons = false;
};

// What a size request asks of GetEditSize: a height (-1: any), a line
// limit and a width (negative: any).
struct TcxEditSizeProperties {
  rtl::Integer Height = -1;
  rtl::Integer MaxLineCount = 0;
  rtl::Integer Width = -1;
};

// The margins around an editor's content, computed once per family.
struct TcxEditContentParams {
  TRect ExternalBorderBounds;
  TRect Offsets;  // left, top, right and bottom margins around the text
  rtl::Byte Options = 0;
  win::SIZE SizeCorrection{0, 0};
};

using TcxEditGetDefaultButtonWidthEvent =
    rtl::TMethodOf<void(TcxCustomEditViewData* Sender, rtl::Integer AIndex, rtl::Integer& AWidth)>;
using TcxEditGetDisplayTextEvent = rtl::TMethodOf<void(TcxCustomEditViewData* Sender, std::string& AText)>;

// What decides an editor's look, turned for a rectangle, a mouse position,
// button and shift state into its view info; made for one calculation.
class TcxCustomEditViewData : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxCustomEditViewData, rtl::TPersistent)
 public:
  TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AIsInplace)
      : Properties(AProperties), IsInplace(AIsInplace), FStyle(AStyle) {}

  TcxCustomEditProperties* Properties;
  TcxCustomEdit* Edit = nullptr;
  bool IsInplace;
  // The outer buttons of the left and right groups (-1: none).
  rtl::Integer LeftButtonsLeftmost = -1, LeftButtonsRightmost = -1;
  rtl::Integer RightButtonsLeftmost = -1, RightButtonsRightmost = -1;
  TcxEditGetDefaultButtonWidthEvent OnGetDefaultButtonWidth;
  TcxEditGetDisplayTextEvent OnGetDisplayText;
  TRect CalcBounds;
  bool StretchButtons = false;
  rtl::Integer VisibleButtonCount = 0;
  TcxContainerViewState ViewState;
  TRect InplaceBorderExtent;
  TcxEditContentParams ContentParams;
  bool Enabled = true;
  bool Focused = false;
  gui::TAlignment HorzAlignment = gui::taLeftJustify;
  TcxEditVertAlignment VertAlignment = taTopJustify;
  rtl::Integer HScrollBarHeight = 0, VScrollBarWidth = 0;  // of visible bars
  bool IsDesigning = false;
  bool DisplaySource = false;
  bool NativeStyle = false;
  rtl::Integer PaintOptions = 0;
  bool PreviewMode = false;
  // Not selected unless a view data is used for more than one calculation
  // (see SelectedFromViewState).
  bool Selected = false;
  rtl::Integer LineLimit = 0;
  rtl::Integer SelStart = 0, SelLength = 0;
  TColor SelTextColor = gui::clDefault, SelBkColor = gui::clDefault;
  win::HWND WindowHandle = nullptr;
  // The editor's captured button when it has one (set by the editor).
  rtl::Integer CapturedButton = -1;
  bool EditHasCapture = false;

  TcxCustomEditStyle* Style() const { return FStyle; }
  void SetStyle(TcxCustomEditStyle* Value) { FStyle = Value; }
  rtl::Integer CollectPaintFlags();
  rtl::Integer AskDefaultButtonWidth(rtl::Integer AIndex);
  rtl::Integer GetCapturedButtonIndex() const { return CapturedButton; }
  void PrepareDisplayText(const rtl::Variant& AEditValue, std::string& AText);
  // The editor's answer; without an editor, the focused state.
  bool ShowsEditText() const;

  // Operations descendants change, in their order.
  virtual void CalculateButtonNativeInfo(TcxEditButtonViewInfo* AButtonViewInfo);
  virtual bool CanPressButton(TcxCustomEditViewInfo*, rtl::Integer) { return true; }
  virtual TcxContainerViewState GetViewState(const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                                             gui::TShiftState Shift, bool AIsMouseEvent);
  virtual void GetContentOffsets(TRect& R);
  virtual void InitCacheData();
  virtual bool InitEditContentParams(TcxEditContentParams& AParams);
  virtual void InitData();
  virtual void EditValueToDisplayText(const rtl::Variant&, std::string& AText) { AText.clear(); }
  virtual void CalculateConstantPartSize(TcxCustomEditViewInfo* AViewInfo, win::SIZE& AMinContentSize,
                                         win::SIZE& ASize);
  // The content's size; ASizeProperties holds the width left to the
  // content (negative: free) and the line limit.
  virtual void GetEditContentSizeCore(TcxCanvas*, const rtl::Variant&, const TcxEditSizeProperties&, win::SIZE& ASize) {
    ASize = {0, 0};
  }
  virtual bool IsButtonPressed(TcxCustomEditViewInfo*, rtl::Integer) { return false; }
  virtual void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                         gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  virtual void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, rtl::Integer AIndex,
                                     TRect& AButtonsRect);
  virtual void CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                        rtl::Integer Button, gui::TShiftState Shift,
                                        TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  virtual void CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, rtl::Integer AIndex,
                                       TRect& AButtonsRect);
  virtual void PrepareDrawValue(TcxCanvas*, const rtl::Variant&, TcxCustomEditViewInfo*) {}
  virtual TColor GetBorderColor();
  virtual void GetBorderExtent(TRect& R);
  virtual TcxEditBorderStyle GetEditBorderStyle();
  virtual void GetButtonsExtent(TRect& R);
  virtual void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R);
  virtual void GetEditContentSizeCorrection(win::SIZE& ASize);
  virtual bool HasShadow();
  virtual bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel);

  // The size an editor needs to show AEditValue under ASizeProperties;
  // AEdit's constraints clamp it when one is given.
  void GetEditSize(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, const TcxEditSizeProperties& ASizeProperties,
                   win::SIZE& ASize, gui::TControl* AEdit = nullptr);
  // The frame and buttons around the content, from a view info calculated
  // for an unbounded rectangle when none is given.
  void GetEditConstantPartSize(TcxCanvas* ACanvas, win::SIZE& AMinContentSize, win::SIZE& ASize,
                               TcxCustomEditViewInfo* AViewInfo = nullptr);
  void GetEditContentSize(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                          const TcxEditSizeProperties& ASizeProperties, win::SIZE& ASize);
  // The constant part for a size request: editors whose content wraps in
  // a given width (the button group) answer from the request.
  virtual void GetEditConstantPartSizeFor(TcxCanvas* ACanvas, const TcxEditSizeProperties& /*ASizeProperties*/,
                                          win::SIZE& AMinContentSize, win::SIZE& ASize) {
    GetEditConstantPartSize(ACanvas, AMinContentSize, ASize);
  }

 protected:
  void Construct() override;

 private:
  // The normal style's border style as set.
  TcxEditBorderStyle NormalBorderStyle();
  void CalculateViewState(const TRect& ABounds, const TPoint& P, rtl::Integer Button, gui::TShiftState Shift,
                          TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  void CalculateViewInfoProperties(TcxCustomEditViewInfo* AViewInfo);
  TColor BackgroundColor(rtl::Integer AThemeState);
  void CalculateButtonStates(TcxCustomEditViewInfo* AViewInfo, const TPoint& P, rtl::Integer Button,
                             gui::TShiftState Shift, rtl::Integer APreviousPressed);
  void StretchButtonBounds(TcxCustomEditViewInfo* AViewInfo, rtl::Integer AExtra, rtl::Integer AFullWidth);
  TcxEditButtonStyle ResolvedButtonStyle();
  // Asks OnGetDefaultButtonWidth for the buttons; false when its handler
  // freed what the calculation works on.
  bool AskDefaultButtonWidths(TcxCustomEditViewInfo* AViewInfo);
  // The handler's answer for a button, or 0 (the automatic width).
  rtl::Integer AskedWidth(const TcxEditButton* AButton) const;
  TcxCustomEditStyle* FStyle;
  TcxEditBorderStyle FEditBorderStyle = ebsNone;
  // The handler's answers of the calculation going on, by button.
  std::vector<std::pair<const TcxEditButton*, rtl::Integer>> FAskedWidths;
};


// ----------------------------------------------------------- edit control

inline constexpr rtl::TGUID IID_IcxCustomInnerEdit = rtl::TGUID::Parse("{468D21B5-48AA-4077-8ED5-4C6112D460B1}");
inline constexpr rtl::TGUID IID_IcxInnerEditHelper = rtl::TGUID::Parse("{35667555-6DC8-40D5-B705-B08D5697C621}");

// The window control an editor frames (the inner text edit implements it).
class IcxCustomInnerEdit : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxCustomInnerEdit;
  virtual gui::TWinControl* GetControl() = 0;
  // Takes the focus when it can.
  virtual void SafeSetFocus() = 0;
  virtual void SetEditor(TcxCustomEdit* AEditor) = 0;
  virtual void SetOnChange(const rtl::TNotifyEvent& Value) = 0;
  virtual void SetReadOnly(bool Value) = 0;
};

// An object that hands out the inner edit it stands for.
class IcxInnerEditHelper : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = IID_IcxInnerEditHelper;
  virtual IcxCustomInnerEdit* GetHelper() = 0;
};


// Per-activation data of an editor used in place; it forgets the editor
// when that is freed.
class TcxCustomEditData : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxCustomEditData, rtl::TObject)
 public:
  explicit TcxCustomEditData(TcxCustomEdit* AEdit) : FEdit(AEdit) {}
  TcxCustomEdit* Edit() const { return FEdit; }
  bool Cleared = true;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void EditFreed(rtl::TComponent*) { FEdit = nullptr; }
  TcxCustomEdit* FEdit;
  TcxFreeNotificator* FNotificator = nullptr;
};
using TcxCustomEditDataClass = TcxCustomEditData* (*)(TcxCustomEdit*);

// Batches OnChange and OnEditValueChanged while locked.
struct TcxEditChangeEventsCatcher {
  rtl::Integer LockCount = 0;
  bool ChangePending = false;
  bool EditValueChangedPending = false;
};

// The editor's link to the data it shows; the plain one keeps no data of
// its own and answers with the editor's value.
class TcxEditDataBinding : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxEditDataBinding, rtl::TPersistent)
 public:
  explicit TcxEditDataBinding(TcxCustomEdit* AEdit) : FEdit(AEdit) {}
  TcxCustomEdit* Edit() const { return FEdit; }
  IcxEditDefaultValuesProvider* ProviderInterface() const { return FProvider; }
  bool HasProviderData() { return FProvider->HasData(); }

  virtual void Reapply();
  virtual void GetDisplayValue(rtl::Variant& V);
  virtual bool IsModified();
  virtual void ReadStoredValue(rtl::Variant& V);
  virtual void Reset();
  virtual void SetDisplayText(const std::string& AText);
  virtual bool CanModifyData() { return true; }
  virtual void WriteStoredValue(const rtl::Variant&) {}
  virtual bool CanPostEditValue();
  virtual bool IsEditorModified() { return IsModified(); }
  virtual bool ExecuteAction(gui::TBasicAction*) { return false; }
  virtual TcxCustomEditDefaultValuesProvider* CreateDefaultValuesProvider();
  virtual void DataChanged() {}
  virtual bool UpdateAction(gui::TBasicAction*) { return false; }
  virtual void UpdateDisplayValue();
  virtual void UpdateNotConnectedDisplay() {}

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  TcxCustomEdit* FEdit;
  TcxCustomEditDefaultValuesProvider* FProvider = nullptr;
};
using TcxEditDataBindingClass = TcxEditDataBinding* (*)(TcxCustomEdit*);

template <class T>
TcxEditDataBinding* cxMakeDataBinding(TcxCustomEdit* AEdit) {
  return rtl::Create<T>(AEdit);
}

using TcxEditEditingEvent = rtl::TMethod<rtl::TObject*, bool&>;
using TcxEditAfterKeyDownEvent = rtl::TMethod<rtl::TObject*, rtl::Word&, gui::TShiftState>;

// The base of every editor control: a container that owns a properties
// object and an edit value, is drawn from a view data and view info of
// its properties' class, and adds modification tracking, validation,
// posting, batched change events, edit buttons, automatic sizing, in-place
// activation and repository items.
class TcxCustomEdit : public TcxContainer, public IcxEditRepositoryItemObserver {
  RTL_DECLARE_CLASS(TcxCustomEdit, TcxContainer)
 public:
  explicit TcxCustomEdit(rtl::TComponent* AOwner, bool AIsInplace = false)
      : TcxContainer(AOwner), FIsInplace(AIsInplace) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;

  // The repository item's properties when one is set, else the own.
  TcxCustomEditProperties* ActiveProperties();
  TcxCustomEditProperties* Properties() const { return FProperties; }
  void SetProperties(TcxCustomEditProperties* Value) { FProperties->Assign(Value); }
  TcxEditRepositoryItem* RepositoryItem() const { return FRepositoryItem; }
  void SetRepositoryItem(TcxEditRepositoryItem* Value);
  TcxEditDataBinding* DataBinding() const { return FDataBinding; }
  TcxEditStyle* Style() const { return static_cast<TcxEditStyle*>(TcxContainer::Style()); }
  void SetStyle(TcxEditStyle* Value) { TcxContainer::Style()->Assign(Value); }
  TcxEditStyle* StyleDisabled() const { return static_cast<TcxEditStyle*>(Styles()->DisabledStyle()); }
  void SetStyleDisabled(TcxEditStyle* Value) { Styles()->DisabledStyle()->Assign(Value); }
  TcxEditStyle* StyleFocused() const { return static_cast<TcxEditStyle*>(Styles()->FocusedStyle()); }
  void SetStyleFocused(TcxEditStyle* Value) { Styles()->FocusedStyle()->Assign(Value); }
  TcxEditStyle* StyleHot() const { return static_cast<TcxEditStyle*>(Styles()->HotStyle()); }
  void SetStyleHot(TcxEditStyle* Value) { Styles()->HotStyle()->Assign(Value); }
  TcxCustomEditViewInfo* ViewInfo() const { return static_cast<TcxCustomEditViewInfo*>(TcxContainer::ViewInfo()); }

  rtl::Variant EditValue() {
    rtl::Variant v;
    GetEditValue(v);
    return v;
  }
  void SetEditValueProp(const rtl::Variant& Value) { SetEditValue(Value); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { ApplyAutoSize(Value); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Makes sure of a window handle when a parent has one, then reads.
  rtl::Integer Height();
  bool IsInplace() const { return FIsInplace; }
  bool ModifiedAfterEnter() const { return FModifiedAfterEnter; }
  bool EditModified() const { return FModified; }
  bool IsPosting() const { return FIsPosting; }
  bool Validated() const { return FValidated; }
  void SetValidated(bool Value) { FValidated = Value; }
  bool IsUserEditing() const { return FIsUserEditing; }
  void SetUserEditing(bool Value) { FIsUserEditing = Value; }
  rtl::Integer CapturedButton() const { return FCapturedButton; }
  TcxCustomEditData* CurrentEditData() const { return FEditData; }
  // The host freed activation data: the editor lets go of it.
  void EditDataFreed(TcxCustomEditData* AData) {
    if (FEditData == AData) FEditData = nullptr;
  }
  const TcxEditChangeEventsCatcher& ChangeEventsCatcher() const { return FChangeEventsCatcher; }
  IcxCustomInnerEdit* InnerEdit() const { return FInnerEdit; }
  TcxTimer* DblClickTimer() const { return FDblClickTimer; }

  TcxEditEditingEvent OnEditing;
  TcxEditAfterKeyDownEvent OnAfterKeyDown;
  rtl::TNotifyEvent OnPostEditValue;
  rtl::TNotifyEvent PropertiesEvents;  // never fired

  // IcxEditRepositoryItemObserver
  void ItemRemoved(TcxEditRepositoryItem*) override { FRepositoryItem = nullptr; }
  void PropertiesChanged(TcxEditRepositoryItem* AItem) override;

  bool ValidateEdit(bool ARaiseOnError);
  void PostEditValue(bool AValidate = true);
  // A post is due: not designing and the binding reports a change.
  bool NeedsPost();
  bool DoEditing();
  void FireChange();
  void FireEditValueChanged();
  void FireValueChangeEvents(TcxCustomEditProperties* AProperties);
  void LockChangeEvents(bool ALock, bool AInvokeChangedEvents = true);
  void LockClick(bool ALock);
  void RefreshAtCursor(bool AIsMouseEvent = false);
  // False when a handler of the calculation freed the editor.
  bool CalculateEditViewInfo(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool AIsMouseEvent);
  rtl::Integer ButtonAt(const TPoint& P);
  void SetModified(bool Value);
  void SetModifiedAfterEnter(bool Value);
  bool ShowsEditText();
  void SetModifiedAndClick();
  bool IsClearOrClickKey(rtl::Word Key, gui::TShiftState Shift);
  bool IsMouseWheelAllowed(gui::TShiftState Shift);
  void PushModifiedFlags();
  void PopModifiedFlags();
  bool HasDefaultButton();
  // The size the editor asks for its value (automatic sizing).
  win::SIZE CalculateEditSize();

  // Operations descendants change, in their order.
  virtual void UpdateInnerControlBounds();
  virtual void EndPosting() { FIsPosting = false; }
  virtual void BeginPosting() { FIsPosting = true; }
  virtual bool CanAutoSize();
  virtual bool CanAutoWidth();
  virtual bool IsEditingKey(rtl::Word, gui::TShiftState) { return false; }
  virtual bool IsEditingChar(char) { return false; }
  virtual bool CanModify();
  virtual void InnerEditChanged(rtl::TObject* Sender);
  virtual void CreateInnerEdit(IcxCustomInnerEdit*& AInnerEdit);
  virtual TcxCustomEditViewData* CreateViewData();
  virtual void ClickDefaultButton();
  virtual void DoButtonClick(rtl::Integer AButtonIndex);
  virtual void DoButtonDown(rtl::Integer) {}
  virtual void DoButtonUp(rtl::Integer) {}
  virtual void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift);
  virtual void DoEditKeyPress(char& Key) { CanKeyPressModifyEdit(Key); }
  virtual void DoEditKeyUp(rtl::Word&, gui::TShiftState) {}
  virtual void BeforeTabNavigation(gui::TShiftState) {}
  virtual void DoChange();
  virtual void DoEditValueChanged();
  virtual void GetEditSizeProperties(TcxEditSizeProperties& AProps);
  virtual TcxEditDataBindingClass GetDataBindingClass() { return &cxMakeDataBinding<TcxEditDataBinding>; }
  virtual void GetDisplayText(std::string& AText) { AText.clear(); }
  virtual TcxCustomEditDataClass GetEditDataClass() { return nullptr; }
  virtual void GetCurrentEditValue(rtl::Variant& AValue);
  virtual void GetEditValue(rtl::Variant& AValue) { AValue = FEditValue; }
  // Makes the inner control (owned by the editor); nil: none.
  virtual rtl::TComponent* MakeInnerEdit() { return nullptr; }
  virtual bool HasInnerEditClass() { return false; }
  virtual void HandleValidationError(const std::string& AErrorText);
  virtual void EditDataCleared() {}
  virtual void InitializeInnerEdit();
  // The inner edit is going (a program freed it): the editor forgets it
  // before any of it goes, and goes on without one.
  void ForgetInnerEdit();
  virtual void InitializeViewData(TcxCustomEditViewData* AViewData);
  virtual bool CanStartEdit() { return true; }
  virtual void GetEditValueWhileFocused(rtl::Variant& AValue) { GetEditValue(AValue); }
  virtual void ApplyDisplayValue(const rtl::Variant&) {}
  virtual void InternalSetEditValue(const rtl::Variant& AValue);
  virtual void ApplyValidatedDisplayValue(const rtl::Variant& AValue);
  virtual bool IsFocusedWithin();
  virtual bool DrawsButtonsItself(win::HDC) { return false; }
  virtual bool CanClickWhileLoading() { return false; }
  virtual bool IsClickKey(rtl::Word Key, gui::TShiftState Shift);
  virtual bool IsEditValueAssigned();
  virtual bool IsParentBackgroundUsed() { return false; }
  virtual bool IsTransparent() { return !FIsInplace && FTransparent; }
  virtual bool IsValidChar(char Key);
  virtual void PaintFromStoredValue();
  virtual void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused);
  virtual void UpdateButtonStateChanges(TcxCustomEditViewInfo* AOldViewInfo, bool AButtonPressed);
  virtual void PropertiesChanged(rtl::TObject* Sender);
  virtual bool IsReadOnly();
  virtual void RepositoryItemAssigned() {}
  virtual void RepositoryItemAssigning() {}
  virtual void Reset();
  virtual bool ForwardsActivationKey(char) { return true; }
  virtual bool TrySetDisplayText(const std::string&) { return false; }
  virtual void ApplyAutoSize(bool Value);
  virtual void SetEditValue(const rtl::Variant& AValue);
  virtual void ChangeEditValue(const rtl::Variant& AValue);
  virtual void SetDisplayValue(const rtl::Variant&) {}
  virtual void SynchronizeDisplayValue() {}
  virtual void ReconcileEditValue() {}
  virtual bool SyncsDisplayOnFocusChange() { return true; }
  virtual void UpdateDrawValue() {}
  virtual bool CanKeyDownModifyEdit(rtl::Word Key, gui::TShiftState Shift);
  virtual bool CanKeyPressModifyEdit(char& Key);
  virtual bool LetsNavigationKeysThrough() { return false; }
  // Sees the inner control's messages while subclassed: the base hands
  // each to the saved window procedure.
  virtual void InnerEditWindowProc(win::TMessage& Message);
  virtual void SubclassInnerEdit();
  virtual void UnsubclassInnerEdit();
  virtual void Activate(TcxCustomEditData*& AEditData);
  virtual void ActivateByKey(char Key, TcxCustomEditData*& AEditData);
  virtual void ActivateByMouse(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y,
                               TcxCustomEditData*& AEditData);
  virtual void Clear() { SetEditValue(rtl::Null()); }
  virtual void CopyToClipboard() {}
  virtual void CutToClipboard() {}
  virtual bool Deactivate();
  virtual TcxCustomEditPropertiesClass GetPropertiesClass() { return TcxCustomEditProperties::StaticPropertiesClass(); }
  virtual bool ContainsWindow(win::HWND AWnd);
  virtual bool IsInnerEditVisible() { return false; }
  virtual bool CanAcceptRepositoryItem(TcxEditRepositoryItem* AItem);
  virtual void PasteFromClipboard() {}
  virtual void TextToEditValue(const rtl::Variant&, rtl::Variant&, bool) {}
  virtual void SelectAll() {}
  // Sets the edit value without telling anyone (a family that keeps the
  // display text first, and reconciles the value with it).
  void StoreEditValue(const rtl::Variant& AValue) { FEditValue = AValue; }
  // Fires an event of the own properties (of the family's class P), then
  // the repository item's. The own handler may free the editor: the item's
  // is then not asked. False when the editor is gone.
  template <class P, class E, class... A>
  bool FirePropertiesEvent(E P::*AEvent, A&&... AArgs) {
    const rtl::TObjectWatch self(this);
    auto* own = static_cast<P*>(FProperties);
    if (own->*AEvent) (own->*AEvent)(this, AArgs...);
    if (!self.Alive()) return false;
    auto* item = FRepositoryItem ? static_cast<P*>(FRepositoryItem->Properties()) : nullptr;
    if (item && item->*AEvent) (item->*AEvent)(this, AArgs...);
    return self.Alive();
  }
  // Runs AStep with the change events held, then fires those it raised.
  // Their handlers (and any AStep fires) may free the editor: false when
  // it is gone.
  template <class F>
  bool HoldingChangeEvents(F AStep) {
    const rtl::TObjectWatch self(this);
    {
      LockChangeEvents(true);
      rtl::TFinally unlock([&] {
        if (self.Alive()) LockChangeEvents(false);
      });
      AStep();
    }
    return self.Alive();
  }

  // The container's operations.
  void BorderExtents(TRect& R) override;
  TcxContainerStyleClass StyleClass() override;
  TcxContainerViewInfoClass ViewInfoClass() override;
  TcxContainerStyleValues HiddenStyleValues() override;
  bool RepaintOnParentChange() override { return IsParentBackgroundUsed() || IsTransparent(); }
  bool RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool AIsMouseEvent) override;
  void PlaceInnerControl() override;
  bool WantsTabKey() override { return true; }
  bool IsNativeStyle() override;
  void FocusInnerControl() override;
  bool IsInPlaceMode() override { return FIsInplace; }
  void FocusChanged() override;

  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  void DefaultHandler(win::TMessage& Message) override;
  void Loaded() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void ReadState(rtl::TReader* Reader) override;
  void SetName(const std::string& NewName) override;
  void SetParent(gui::TWinControl* AParent) override;
  bool CanResize(rtl::Integer& NewWidth, rtl::Integer& NewHeight) override;
  void RequestAlign() override;
  bool ExecuteAction(gui::TBasicAction* Action) override;
  // The data binding's part in an action offered to the editor or one of
  // its inner controls; none while the editor is being freed.
  bool BindingExecutesAction(gui::TBasicAction* Action);
  bool BindingUpdatesAction(gui::TBasicAction* Action);
  bool UpdateAction(gui::TBasicAction* Action) override;
  void GetTabOrderList(std::vector<gui::TWinControl*>& List) override;
  void GetChildren(const rtl::TGetChildProc& Proc, rtl::TComponent* Root) override;
  void Click() override;
  void DblClick() override;

 protected:
  void Construct() override;
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;
  void CreateHandle() override;
  void Paint() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void DoEnter() override;
  void DoExit() override;
  // The creation steps.
  virtual void Initialize();

 private:
  void DblClickTimerHandler(rtl::TObject*) { FDblClickTimer->SetEnabled(false); }
  void OwnPropertiesChanged(rtl::TObject* Sender) { PropertiesChanged(Sender); }
  void BindOwnProperties(bool ABind);
  void CheckHandle();
  bool IsLoadingOrDestroying();
  bool HasChangeHandler(bool AEditValueChanged);
  bool CallChangeHandler(bool AEditValueChanged);
  void ReadHeight(rtl::TReader* Reader);
  void ReadWidth(rtl::TReader* Reader);
  void WriteHeight(rtl::TWriter* Writer);
  void WriteWidth(rtl::TWriter* Writer);
  void ClipboardMessage(win::TMessage& Message);
  void CMDialogChar(win::TMessage& Message);

  bool FAutoSize = true;
  rtl::Integer FCapturedButton = -1;
  TcxEditChangeEventsCatcher FChangeEventsCatcher;
  rtl::Integer FClickLockCount = 0;
  TcxTimer* FDblClickTimer = nullptr;
  TcxCustomEditData* FEditData = nullptr;
  bool FModifyCheck = false;
  rtl::Integer FEditValueLockCount = 0;
  bool FLastActive = false;
  bool FCheckingHandle = false;
  IcxCustomInnerEdit* FInnerEdit = nullptr;
  rtl::TComponent* FInnerEditObject = nullptr;
  win::TWndMethod FSavedInnerWindowProc;
  bool FInnerSubclassed = false;
  TcxEditContentParams FContentParams;
  bool FValidated = false;
  bool FEscapeHandled = false;
  bool FNeedsPropertiesSync = false;
  bool FIsInplace;
  bool FIsPosting = false;
  bool FIsUserEditing = false;
  bool FModified = false;
  bool FModifiedAfterEnter = false;
  std::vector<std::pair<bool, bool>> FSavedFlags;
  rtl::Variant FValueAtEnter;
  bool FRefreshing = false;
  TcxEditRepositoryItem* FRepositoryItem = nullptr;
  bool FTransparent = false;
  bool FIsFocusing = false;
  TcxEditDataBinding* FDataBinding = nullptr;
  rtl::Variant FEditValue;
  TcxCustomEditProperties* FProperties = nullptr;
  bool FRegionUpdate = false;
};

// Publishes the edit control's properties for form descriptions.
void RegisterEditControlProperties();

}  // namespace editors
