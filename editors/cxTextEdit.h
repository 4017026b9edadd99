// The text editors' unit: the settings every text-based editor shares
// (character case, password echo, maximum length, lookup items, display
// and edit formats with a value range), which values of them are set
// explicitly, thousands grouping of numbers, and the view data and view
// info that lay a text editor's display text out and paint it.
#pragma once

#include <bitset>
#include <string>

#include "editors/cxEdit.h"
#include "editors/cxEditTextUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxFormats.h"
#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"

namespace rtl {
class TStrings;
class TStringList;
}

namespace editors {

enum TcxEditEchoMode : uint8_t { eemNormal, eemPassword };
const rtl::TTypeInfo* TypeInfoOf(TcxEditEchoMode);

using TcxNewLookupDisplayTextEvent = rtl::TMethod<rtl::TObject*, const std::string&>;

// The 256 character codes an editor accepts.
using TcxCharSet = std::bitset<256>;

class TcxCustomTextEditProperties;

class TcxCustomEditListBox;
class TcxCustomTextEditLookupData;
using TcxTextEditLookupDataClass = const rtl::TClassInfo*;
using TcxCustomEditListBoxClass = const rtl::TClassInfo*;

// Where a move through the lookup items goes.
enum TcxLookupDirection : uint8_t { ldFirst, ldLast, ldNext, ldPrevious, ldPageUp, ldPageDown };

// How a text editor drives its lookup: incremental search, moving through
// the items by keys and wheel, and the list a drop-down shows. Keys are
// item indexes as integer variants; -1 is none.
class IcxTextEditLookupData : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{F49C5F08-7758-4362-A360-1DF02354E708}");
  virtual bool AllowsListResize() = 0;
  // The list's selection goes to the current item.
  virtual void SyncListToCurrent() = 0;
  // The drop-down's moments: its list closed, its list released, its list
  // shown. Nothing to do for a plain text editor.
  virtual void ListClosed() = 0;
  virtual void ListReleased() = 0;
  virtual void ListShown() = 0;
  virtual bool IsItemText(const std::string& AText) = 0;
  virtual gui::TWinControl* ListControl() = 0;
  virtual rtl::Variant CurrentKey() = 0;
  // The item's text; empty for no item.
  virtual void ItemText(const rtl::Variant& AKey, std::string& AText) = 0;
  virtual rtl::TNotifyEvent OnCurrentItemChanged() = 0;
  virtual rtl::TNotifyEvent OnItemChosen() = 0;
  virtual win::SIZE PreferredListSize() = 0;
  virtual void MoveTo(TcxLookupDirection ADirection, bool ACircular) = 0;
  virtual void AttachList(gui::TWinControl* AParent) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsPointOverList(const TPoint& AScreenPoint) = 0;
  // The first item beginning with AText (letter case ignored), after the
  // list's selection when AFromCurrent: AText comes back spelled as the
  // item, ATail holds the item's rest, and the item becomes current.
  virtual bool Locate(std::string& AText, std::string& ATail, bool AFromCurrent) = 0;
  virtual void PlaceList(const TRect& R) = 0;
  virtual void RefreshItems() = 0;
  // The list's selection becomes the current item.
  virtual void CommitListChoice() = 0;
  // The item becomes current, with the editor's LookupTextChanging up
  // meanwhile; OnItemChosen tells when it changed, or when the editor's
  // text is not the item's.
  virtual void ChooseKey(const rtl::Variant& AKey) = 0;
  virtual void SetOnCurrentItemChanged(const rtl::TNotifyEvent& Value) = 0;
  virtual void SetOnItemChosen(const rtl::TNotifyEvent& Value) = 0;
  // The editor's text changed: the current item follows it.
  virtual void EditTextChanged() = 0;
};

// What the lookup data asks of the editor it serves beyond the editor
// base: the flag raised while the editor's text is set from an item, so
// that the change does not search again. The text edit implements it.
class IcxTextEditLookupOwner {
 public:
  virtual bool LookupTextChanging() = 0;
  virtual void SetLookupTextChanging(bool Value) = 0;

 protected:
  ~IcxTextEditLookupOwner() = default;
};

// A text editor's lookup items (its properties' LookupItems): which item
// the value came from, which one a list shows selected, and the search
// of typed text. Its owner is the editor.
class TcxCustomTextEditLookupData : public TcxInterfacedPersistent, public IcxTextEditLookupData {
  RTL_DECLARE_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent)
 public:
  explicit TcxCustomTextEditLookupData(rtl::TComponent* AOwner);
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  // Made by class reference, with the editor as owner.
  static TcxCustomTextEditLookupData* CreateOf(TcxTextEditLookupDataClass AClass, TcxCustomEdit* AEdit);

  TcxCustomEdit* Edit() const { return FEdit; }
  // The editor's active properties, when they are text properties.
  TcxCustomTextEditProperties* ActiveProperties();
  rtl::Integer CurrentIndex() const { return FCurrentKey; }
  rtl::Integer ItemIndex() const { return FItemIndex; }
  TcxCustomEditListBox* List() const { return FList; }
  // The list tells of its end (its owner, a popup, frees it), or of being
  // taken over by other lookup data.
  void ListDestroyed(TcxCustomEditListBox* AList);

  // IcxTextEditLookupData
  bool AllowsListResize() override { return true; }
  void SyncListToCurrent() override { SetItemIndex(FCurrentKey); }
  void ListClosed() override {}
  void ListReleased() override {}
  void ListShown() override {}
  bool IsItemText(const std::string& AText) override;
  gui::TWinControl* ListControl() override;
  rtl::Variant CurrentKey() override { return rtl::Variant(FCurrentKey); }
  void ItemText(const rtl::Variant& AKey, std::string& AText) override;
  rtl::TNotifyEvent OnCurrentItemChanged() override { return FOnCurrentItemChanged; }
  rtl::TNotifyEvent OnItemChosen() override { return FOnItemChosen; }
  win::SIZE PreferredListSize() override { return win::SIZE{0, 0}; }
  void MoveTo(TcxLookupDirection ADirection, bool ACircular) override;
  void AttachList(gui::TWinControl* AParent) override;
  bool IsEmpty() override { return GetItemCount() == 0; }
  bool IsPointOverList(const TPoint& AScreenPoint) override;
  bool Locate(std::string& AText, std::string& ATail, bool AFromCurrent) override {
    return Search(AText, ATail, false, AFromCurrent);
  }
  void PlaceList(const TRect& R) override;
  void RefreshItems() override { ItemsChanged(); }
  void CommitListChoice() override;
  void ChooseKey(const rtl::Variant& AKey) override;
  void SetOnCurrentItemChanged(const rtl::TNotifyEvent& Value) override { FOnCurrentItemChanged = Value; }
  void SetOnItemChosen(const rtl::TNotifyEvent& Value) override { FOnItemChosen = Value; }
  void EditTextChanged() override;

  // Operations descendants change, in their order.
  virtual std::string GetItem(rtl::Integer AIndex);
  virtual rtl::Integer GetItemCount();
  // Nil: the plain text editor has no list.
  virtual TcxCustomEditListBoxClass GetListClass() { return nullptr; }
  // The list fitted to a size the user drags its popup to (MaxHeight 0:
  // no limit); false refuses the size.
  virtual bool AllowsListResize(win::SIZE& /*ASize*/, rtl::Integer /*AMaxHeight*/) { return AllowsListResize(); }
  // The size the list asks for within the room there is.
  virtual void PreferredListSize(rtl::Integer /*AMaxHeight*/, rtl::Integer /*AMaxWidth*/, win::SIZE& ASize) {
    ASize = PreferredListSize();
  }
  // The list's selection callback.
  virtual void ListSelectionChanged(rtl::TObject* Sender);
  // AIsTextChange: the editor's whole text changed (rather than typed).
  virtual bool Search(std::string& AText, std::string& ATail, bool AIsTextChange, bool AFromCurrent);
  virtual void ItemsChanged();

  // The current item (and the list's selection with it), only for -1 up
  // to the last item; no one is told.
  void SetCurrentKey(rtl::Integer AKey);
  // The list's selection; -1 clears it.
  void SetItemIndex(rtl::Integer AIndex);

 protected:
  void Destruct() override;
  void KeyNotFound(const std::string& AText, bool AIsTextChange);
  bool IsListVisible();
  bool IsLookupTextChanging();

 private:
  rtl::Integer FCurrentKey = -1;
  rtl::Integer FItemIndex = -1;
  TcxCustomEditListBox* FList = nullptr;
  TcxCustomEdit* FEdit = nullptr;
  rtl::TNotifyEvent FOnCurrentItemChanged;
  rtl::TNotifyEvent FOnItemChosen;
  bool FChoosing = false;
};

// The list a drop-down text editor shows its items in: one row per item,
// hot tracking the item under the mouse, and the selection told to the
// lookup data.
class TcxCustomEditListBox : public TcxCustomInnerListBox {
  RTL_DECLARE_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox)
 public:
  explicit TcxCustomEditListBox(rtl::TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {}
  void Dispatch(win::TMessage& Message) override;
  void Click() override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  bool DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) override;
  bool IsDefaultDraw() override;

  // The selection moves; the callback hears of it.
  virtual void SetItemIndex(rtl::Integer Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  rtl::TNotifyEvent OnSelectionChanged() const { return FOnSelectionChanged; }
  void SetOnSelectionChanged(const rtl::TNotifyEvent& Value) { FOnSelectionChanged = Value; }
  // Empty rows added or the last ones deleted until there are ACount.
  void SetCount(rtl::Integer ACount);
  // The editor served: the attached lookup data's, else the list's
  // owner, or the editor of the popup that owns it.
  TcxCustomEdit* Edit();
  // The lookup data the selection is told to.
  void AttachLookupData(TcxCustomTextEditLookupData* ALookupData);
  void DetachLookupData(TcxCustomTextEditLookupData* ALookupData);

  // Operations descendants change, in their order.
  virtual bool CustomDrawItem(rtl::Integer AIndex, const TRect& ARect, gui::TOwnerDrawState AState) { return false; }
  virtual void GetItemText(rtl::Integer AIndex, std::string& AText);
  virtual void AfterAttach() {}
  virtual rtl::Integer GetHeight(rtl::Integer ARowCount);
  virtual rtl::Integer GetItemHeight();
  virtual rtl::Integer GetItemWidth(rtl::Integer AIndex);

 protected:
  void Construct() override;
  void Destruct() override;
  void DrawItem(rtl::Integer Index, TRect Rect, gui::TOwnerDrawState State) override;
  void MeasureItem(rtl::Integer Index, rtl::Integer& Height) override;
  void DoSelectionChanged();

 private:
  bool FHotTrack = true;
  rtl::TNotifyEvent FOnSelectionChanged;
  TcxCustomTextEditLookupData* FLookupData = nullptr;
};

// Which of the text properties' optional values are set explicitly. Each
// flag is streamed only when the value it guards is not streamed itself.
class TcxTextEditPropertiesValues : public TcxCustomEditPropertiesValues {
  RTL_DECLARE_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)
 public:
  using TcxCustomEditPropertiesValues::TcxCustomEditPropertiesValues;
  void Assign(rtl::TPersistent* Source) override;
  void RestoreDefaults() override;

  bool DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(bool Value) { SetFlag(FDisplayFormat, Value); }
  bool EditFormat() const { return FEditFormat; }
  void SetEditFormat(bool Value) { SetFlag(FEditFormat, Value); }
  bool MaxLength() const { return FMaxLength; }
  void SetMaxLength(bool Value) { SetFlag(FMaxLength, Value); }
  bool MaxValue() const { return FMaxValue; }
  void SetMaxValue(bool Value) { SetFlag(FMaxValue, Value); }
  bool MinValue() const { return FMinValue; }
  void SetMinValue(bool Value) { SetFlag(FMinValue, Value); }

  bool IsDisplayFormatStored();
  bool IsEditFormatStored();
  bool IsMaxLengthStored() const { return false; }
  bool IsMaxValueStored();
  bool IsMinValueStored();

  // Without telling the owner (the owner's own setters).
  void SetFlagQuietly(bool TcxTextEditPropertiesValues::*Flag, bool Value) { this->*Flag = Value; }

 private:
  friend class TcxCustomTextEditProperties;
  void SetFlag(bool& Flag, bool Value);
  TcxCustomTextEditProperties* TextOwner() const;
  bool FDisplayFormat = false, FEditFormat = false, FMaxLength = false, FMaxValue = false, FMinValue = false;
};

// The settings of every text-based editor.
class TcxCustomTextEditProperties : public TcxCustomEditProperties, public IcxFormatControllerListener {
  RTL_DECLARE_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomTextEditProperties(rtl::TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  rtl::Integer AddRef() override { return inherited::AddRef(); }
  rtl::Integer Release() override { return inherited::Release(); }
  void Assign(rtl::TPersistent* Source) override;

  TcxTextEditPropertiesValues* AssignedValues() const {
    return static_cast<TcxTextEditPropertiesValues*>(inherited::AssignedValues());
  }
  void SetAssignedValues(TcxTextEditPropertiesValues* Value) { inherited::SetAssignedValues(Value); }

  gui::TEditCharCase CharCase() const { return FCharCase; }
  virtual void SetCharCase(gui::TEditCharCase Value);
  TcxEditEchoMode EchoMode() const { return FEchoMode; }
  void SetEchoMode(TcxEditEchoMode Value);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  gui::TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(gui::TImeMode Value);
  const std::string& ImeName() const { return FImeName; }
  void SetImeName(const std::string& Value);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value);
  bool IncrementalSearch() const { return FIncrementalSearch; }
  void SetIncrementalSearch(bool Value);
  bool ImmediateUpdateText() const { return FImmediateUpdateText; }
  void SetImmediateUpdateText(bool Value);
  rtl::TStrings* LookupItems() const;
  void SetLookupItems(rtl::TStrings* Value);
  bool LookupItemsSorted() const;
  void SetLookupItemsSorted(bool Value);
  // Never negative; the provider's default while not assigned.
  rtl::Integer MaxLength();
  void SetMaxLength(rtl::Integer Value);
  bool IsMaxLengthStored() const { return AssignedValues()->MaxLength(); }
  std::string DisplayFormat() const { return AssignedValues()->DisplayFormat() ? FDisplayFormat : std::string(); }
  void SetDisplayFormat(const std::string& Value);
  std::string EditFormat() const { return AssignedValues()->EditFormat() ? FEditFormat : std::string(); }
  void SetEditFormat(const std::string& Value);
  rtl::Extended MaxValue();
  void SetMaxValue(rtl::Extended Value);
  rtl::Extended MinValue();
  void SetMinValue(rtl::Extended Value);
  bool FixedListSelection() const { return FFixedListSelection; }
  void SetFixedListSelection(bool Value);
  bool HideCursor() const { return FHideCursor; }
  void SetHideCursor(bool Value);
  bool MatchWholeTextOnChange() const { return FMatchWholeTextOnChange; }
  void SetMatchWholeTextOnChange(bool Value);
  bool UseDisplayFormatWhenEditing() const { return FUseDisplayFormatWhenEditing; }
  void SetUseDisplayFormatWhenEditing(bool Value);
  TcxCharSet& EditCharSet() { return FEditCharSet; }
  bool FormatChanging() const { return FFormatChanging; }
  // 0 normal, 1 cursor hidden, 2 buttons only, 3 buttons with automatic
  // width.
  rtl::Integer EditViewMode() const;
  void SetEditViewMode(rtl::Integer Value);

  TcxNewLookupDisplayTextEvent OnNewLookupDisplayText;

  // Edit properties.
  void AlignmentChanged(rtl::TObject* Sender) override;
  void AssignAlignment(TcxEditAlignment* Value) override;
  bool CanValidate() override { return true; }
  bool IsChangeEventSeparate() override { return true; }
  bool ComparesEditValues() override { return true; }
  rtl::Integer GetEditValueSource(bool) override { return 1; }
  rtl::Integer GetDisplayFormatOptions() override { return 1; }
  rtl::Integer GetSpecialFeatures() override { return inherited::GetSpecialFeatures() | 0x15E; }
  void GetValidateErrorText(rtl::Integer AErrorKind, std::string& Text) override;
  bool CanResetEditValue() override { return EditingMode() != 3; }
  bool CompareDisplayValues(const rtl::Variant& AEditValue1, const rtl::Variant& AEditValue2) override;
  void GetDisplayTextW(const rtl::Variant& AEditValue, bool AFlag1, std::string& AText, bool AFlag2) override;
  bool IsEditValueValid(const rtl::Variant& AEditValue, bool AEditFocused) override;
  void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText, bool& AError,
                            TcxCustomEdit* AEdit) override;

  // IcxFormatControllerListener
  void FormatChanged() override;

  // Operations descendants change, in their order.
  virtual void CheckValueRange(const rtl::Variant& ADisplayValue, std::string& AErrorText, TcxCustomEdit* AEdit,
                               bool& AError);
  virtual rtl::Variant GetEmptyValue() { return rtl::Variant(std::string()); }
  virtual bool IsLookupItem(const std::string& AText);
  virtual std::string GetDefaultDisplayFormat() { return {}; }
  virtual rtl::Integer GetDefaultMaxLength();
  virtual rtl::Integer GetListPageSize() { return 8; }
  virtual rtl::Integer EditingMode() const { return FHideCursor ? 3 : 0; }
  virtual TcxTextEditLookupDataClass GetLookupDataClass();
  virtual bool UsesThousandSeparators(bool) { return false; }
  // The format a value is shown in while edited; AIsInplace: the editor
  // is painted inside another control.
  virtual void GetEditFormat(bool& AIsCurrency, bool& AUsesGetText, std::string& AFormat, bool AIsInplace);
  virtual bool HasNumericValue() { return false; }
  virtual bool IsMultiLine() { return false; }
  virtual bool IsListKey(rtl::Word, gui::TShiftState) { return false; }
  // AKind: 0 the minimum, 1 the maximum.
  virtual bool IsValueBoundActive(rtl::Integer AKind);
  virtual bool IsValueRangeDefined();
  virtual void SettingChanged() { Changed(); }
  virtual void MaxLengthChanged() { Changed(); }
  virtual bool UsesLookupData() { return GetLookupDataClass() != nullptr; }
  // The echo or the character case applied to a display text.
  virtual void ApplyTextStyle(std::string& AText);
  // Empty text, or a lookup item where only those are allowed; an allowed
  // text comes back in the character case.
  virtual bool IsTextAllowed(rtl::Variant& AValue);

  void FormatValue(const rtl::Variant& AValue, bool AEditing, rtl::Variant& ADisplayValue);

 protected:
  void Construct() override;
  void Destruct() override;
  void DefineProperties(rtl::TFiler* Filer) override;

 private:
  void LookupItemsChanged(rtl::TObject*) { Changed(); }
  bool IsMaxValueAssigned() const { return AssignedValues()->MaxValue(); }
  bool IsMinValueAssigned() const { return AssignedValues()->MinValue(); }

  gui::TEditCharCase FCharCase = gui::ecNormal;
  TcxEditEchoMode FEchoMode = eemNormal;
  char FPasswordChar = '\0';
  bool FHideSelection = true;
  gui::TImeMode FImeMode = gui::imDontCare;
  std::string FImeName;
  bool FOEMConvert = false;
  bool FIncrementalSearch = true;
  bool FImmediateUpdateText = false;
  rtl::TStringList* FLookupItems = nullptr;
  rtl::Integer FMaxLength = 0;
  std::string FDisplayFormat, FEditFormat;
  rtl::Extended FMaxValue = 0, FMinValue = 0;
  bool FFixedListSelection = true;
  bool FHideCursor = false;
  bool FMatchWholeTextOnChange = false;
  bool FUseDisplayFormatWhenEditing = false;
  TcxCharSet FEditCharSet;
  bool FFormatChanging = false;
  bool FListening = false;
};

// The published text edit properties.
class TcxTextEditProperties : public TcxCustomTextEditProperties {
  RTL_DECLARE_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomTextEditProperties::TcxCustomTextEditProperties;
};

// Sets a text editor up for entering a filter value.
class TcxFilterTextEditHelper : public TcxCustomFilterEditHelper {
  RTL_DECLARE_CLASS(TcxFilterTextEditHelper, TcxCustomFilterEditHelper)
 public:
  // A text edit.
  const rtl::TClassInfo* GetFilterEditClass() const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
  // The value becomes the editor's edit value.
  void ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                        const rtl::Variant& AValue) const override;
};

// Separators into a number's text at every third digit left of the
// decimal separator; blanks around and an exponent part kept.
void GroupThousands(std::string& S);
// S without its thousand separators reads as a floating-point number.
bool IsFloatText(const std::string& S);

// The RGB value of a colour (system colours resolved) with all 24 bits
// inverted.
TColor InvertColor(TColor AColor);

class TcxCustomTextEditViewInfo;

// A text editor's look: where its display text goes and with which
// text-output flags and highlight.
class TcxCustomTextEditViewData : public TcxCustomEditViewData {
  RTL_DECLARE_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  bool ProviderFormatting = false;
  rtl::Integer MaxLineCount = 0;
  // Leaves the display text empty.
  bool NoDisplayText = false;

  // The display text of a value: formatted and styled.
  void GetDisplayText(const rtl::Variant& AValue, std::string& AText);
  void ApplyDisplayValue(const std::string& ADisplayValue, TcxCustomTextEditViewInfo* AViewInfo);
  // The size a value's text needs; AWidth < 0 leaves the width free,
  // ALineLimit > 0 limits the rows counted.
  win::SIZE GetContentSize(TcxCanvas* ACanvas, const rtl::Variant& AValue, rtl::Integer AWidth,
                           rtl::Integer ALineLimit);

  // New operations, in their order.
  virtual bool IsInnerEditVisible();
  virtual rtl::Integer GetMaxLineCount() { return MaxLineCount; }
  virtual bool HasNativeLook() { return false; }
  virtual void CalcTextFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
  virtual void SetViewInfoText(const rtl::Variant& AValue, TcxCustomTextEditViewInfo* AViewInfo);
  virtual TcxTextOutFlags GetDrawTextFlags();
  virtual void GetTextOffsets(TRect& R);

  // The edit view data's.
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDisplayText(const rtl::Variant& AEditValue, std::string& AText) override;
  void GetEditContentSizeCore(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                              const TcxEditSizeProperties& ASizeProperties, win::SIZE& ASize) override;
  void PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) override;
  void InitCacheData() override;

 protected:
  TcxCustomTextEditProperties* TextProperties() const {
    return static_cast<TcxCustomTextEditProperties*>(Properties);
  }

 private:
  void CalcAutoMultiLine(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
  rtl::Integer TextLineHeight(TcxCanvas* ACanvas);
};

// What a text editor is painted from: the display text, where it is laid
// out and how, and the rows laid out at the first paint.
class TcxCustomTextEditViewInfo : public TcxCustomEditViewInfo {
  RTL_DECLARE_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)
 public:
  using TcxDrawProc = void (*)(void* AData, TcxCanvas* ACanvas, const TRect& R);

  bool NativeLook = false;
  bool Selected = false;
  TcxTextOutFlags DrawTextFlags = 0;
  rtl::Byte EditingMode = 0;
  bool ListOpen = false;
  bool CustomDraw = false;
  TcxDrawProc DrawProc = nullptr;
  void* DrawData = nullptr;
  rtl::Integer MaxLineCount = 0;
  rtl::Integer SelStart = 0, SelLength = 0;
  TColor SelTextColor = gui::clDefault, SelBkColor = gui::clDefault;
  std::string Text;
  TcxTextOutData TextOutData;
  TRect TextRect;
  // Painting a copy of the control (its stored image), so the text is drawn
  // even under a visible inner edit.
  bool PaintingCopy = false;

  virtual void DrawText(TcxCanvas* ACanvas);
  void DrawBackground(TcxCanvas* ACanvas) override;
  void MoveBy(rtl::Integer DX, rtl::Integer DY) override;
  // The text is cut at P inside the visible bounds (empty: all of it), so
  // a hint should show it whole.
  virtual bool NeedsTextHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                             std::string& AText, const TRect& AVisibleBounds);
};

// Lays Text out into AData (PrepareTextOutData) and marks it calculated.
void CalcTextOutData(gui::TCanvas* ACanvas, TcxTextOutData& AData, const std::string& AText, rtl::Integer ARightIndent,
                     rtl::Integer ALeftIndent, rtl::Integer AMaxLineCount, TColor ASelTextColor, TColor ASelBkColor,
                     rtl::Integer ASelLength, rtl::Integer ASelStart, TcxTextOutFlags AFlags, const TRect& ARect);
// Draws the view info's text-out data, laying it out first when it is not
// calculated yet; the canvas's font and text colour draw the rows.
void DrawTextOutData(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo, const std::string& AText,
                     rtl::Integer ARightIndent, rtl::Integer ALeftIndent, rtl::Integer AMaxLineCount,
                     TColor ASelTextColor, TColor ASelBkColor, rtl::Integer ASelLength, rtl::Integer ASelStart,
                     TcxTextOutFlags AFlags, const TRect& ARect);

// ------------------------------------------------------------ inner edit

class TcxCustomTextEdit;
class TcxCustomInnerTextEdit;

inline constexpr rtl::TGUID IID_IcxInnerTextEdit = rtl::TGUID::Parse("{263EBB8D-1EA9-4CAC-8367-ADD74D2A9651}");

// What a text editor asks of the edit window it frames.
class IcxInnerTextEdit : public IcxCustomInnerEdit {
 public:
  static constexpr rtl::TGUID IID = IID_IcxInnerTextEdit;
  virtual void ClearSelection() = 0;
  virtual void CopyToClipboard() = 0;
  virtual gui::TAlignment GetAlignment() = 0;
  virtual void SetAlignment(gui::TAlignment Value) = 0;
  virtual bool GetAutoSelect() = 0;
  virtual void SetAutoSelect(bool Value) = 0;
  virtual gui::TEditCharCase GetCharCase() = 0;
  virtual void SetCharCase(gui::TEditCharCase Value) = 0;
  virtual TcxEditEchoMode GetEchoMode() = 0;
  virtual void SetEchoMode(TcxEditEchoMode Value) = 0;
  virtual bool GetHideSelection() = 0;
  virtual void SetHideSelection(bool Value) = 0;
  // The second byte of a double-byte input-method character while its
  // characters arrive, else 0.
  virtual char PendingImeByte() = 0;
  virtual gui::TImeMode GetImeMode() = 0;
  virtual void SetImeMode(gui::TImeMode Value) = 0;
  virtual std::string GetImeName() = 0;
  virtual void SetImeName(const std::string& Value) = 0;
  virtual bool GetKeyConsumed() = 0;
  virtual void SetKeyConsumed(bool Value) = 0;
  virtual rtl::Integer GetMaxLength() = 0;
  virtual void SetMaxLength(rtl::Integer Value) = 0;
  virtual bool IsMultiLine() = 0;
  virtual bool GetOEMConvert() = 0;
  virtual void SetOEMConvert(bool Value) = 0;
  virtual rtl::TNotifyEvent GetOnSelectionChange() = 0;
  virtual void SetOnSelectionChange(const rtl::TNotifyEvent& Value) = 0;
  virtual char GetPasswordChar() = 0;
  virtual void SetPasswordChar(char Value) = 0;
  virtual rtl::Integer GetSelLength() = 0;
  virtual void SetSelLength(rtl::Integer Value) = 0;
  virtual rtl::Integer GetSelStart() = 0;
  virtual void SetSelStart(rtl::Integer Value) = 0;
  virtual std::string GetSelText() = 0;
  virtual void SetSelText(const std::string& Value) = 0;
  virtual void SelectAll() = 0;
  // The rest of what a text editor uses: the window's default procedure,
  // the text, the read-only state and locked bounds.
  virtual win::LRESULT CallDefWndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) = 0;
  virtual std::string GetText() = 0;
  virtual void SetEditValue(const rtl::Variant& Value) = 0;
  virtual bool GetReadOnly() = 0;
  virtual void LockBounds(bool ALock) = 0;
};

// The inner edit's state before a key is handled, to tell whether the
// window's own handling changed anything.
struct TcxCustomInnerTextEditPrevState {
  std::string Text;
  rtl::Integer SelStart = 0, SelLength = 0;
  bool TextKept = false;
};

// The inner edit's companion: answers the inner-edit interfaces for it.
class TcxCustomInnerTextEditHelper : public TcxInterfacedPersistent,
                                     public IcxContainerInnerControl,
                                     public IcxInnerTextEdit {
  RTL_DECLARE_CLASS(TcxCustomInnerTextEditHelper, TcxInterfacedPersistent)
 public:
  explicit TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit);
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  rtl::Integer AddRef() override { return inherited::AddRef(); }
  rtl::Integer Release() override { return inherited::Release(); }
  TcxCustomInnerTextEdit* Edit() const { return FEdit; }

  // IcxContainerInnerControl
  gui::TWinControl* GetControl() override;
  TcxContainer* GetControlContainer() override;
  // IcxCustomInnerEdit
  void SafeSetFocus() override;
  void SetEditor(TcxCustomEdit* AEditor) override;
  void SetOnChange(const rtl::TNotifyEvent& Value) override;
  void SetReadOnly(bool Value) override;
  // IcxInnerTextEdit
  void ClearSelection() override;
  void CopyToClipboard() override;
  gui::TAlignment GetAlignment() override;
  void SetAlignment(gui::TAlignment Value) override;
  bool GetAutoSelect() override;
  void SetAutoSelect(bool Value) override;
  gui::TEditCharCase GetCharCase() override;
  void SetCharCase(gui::TEditCharCase Value) override;
  TcxEditEchoMode GetEchoMode() override;
  void SetEchoMode(TcxEditEchoMode Value) override;
  bool GetHideSelection() override;
  void SetHideSelection(bool Value) override;
  char PendingImeByte() override;
  gui::TImeMode GetImeMode() override;
  void SetImeMode(gui::TImeMode Value) override;
  std::string GetImeName() override;
  void SetImeName(const std::string& Value) override;
  bool GetKeyConsumed() override;
  void SetKeyConsumed(bool Value) override;
  rtl::Integer GetMaxLength() override;
  void SetMaxLength(rtl::Integer Value) override;
  bool IsMultiLine() override { return false; }
  bool GetOEMConvert() override;
  void SetOEMConvert(bool Value) override;
  rtl::TNotifyEvent GetOnSelectionChange() override;
  void SetOnSelectionChange(const rtl::TNotifyEvent& Value) override;
  char GetPasswordChar() override;
  void SetPasswordChar(char Value) override;
  rtl::Integer GetSelLength() override;
  void SetSelLength(rtl::Integer Value) override;
  rtl::Integer GetSelStart() override;
  void SetSelStart(rtl::Integer Value) override;
  std::string GetSelText() override;
  void SetSelText(const std::string& Value) override;
  void SelectAll() override;
  win::LRESULT CallDefWndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) override;
  std::string GetText() override;
  void SetEditValue(const rtl::Variant& Value) override;
  bool GetReadOnly() override;
  void LockBounds(bool ALock) override;

  // The selection saved while an input-method character is pending.
  void SaveSelection();
  void RestoreSelection();

 private:
  TcxCustomInnerTextEdit* FEdit;
  rtl::Integer FSavedSelStart = 0, FSavedSelLength = 0;
};

// The edit window a text editor frames: it types, shows the caret and the
// selection, and hands keys, mouse, focus and clipboard messages to its
// owner, the editor, first.
class TcxCustomInnerTextEdit : public gui::TCustomEdit, public IcxContainerInnerControl, public IcxInnerEditHelper {
  RTL_DECLARE_CLASS(TcxCustomInnerTextEdit, gui::TCustomEdit)
 public:
  explicit TcxCustomInnerTextEdit(rtl::TComponent* AOwner);
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;

  TcxCustomInnerTextEditHelper* Helper() const { return FHelper; }
  // The editor that owns it.
  TcxCustomTextEdit* Container() const;
  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment Value);
  bool PasswordEcho() const { return FPasswordEcho; }
  void SetPasswordEcho(bool Value);
  char EchoPasswordChar() const { return FPasswordChar; }
  void SetEchoPasswordChar(char Value);
  bool KeyConsumed() const { return FKeyConsumed; }
  void SetKeyConsumed(bool Value) { FKeyConsumed = Value; }
  rtl::Integer ImePendingChars() const { return FImePendingChars; }
  char ImeSecondByte() const { return FImeSecondByte; }
  rtl::Integer BoundsLockCount() const { return FBoundsLockCount; }
  void LockBounds(bool ALock);
  rtl::TNotifyEvent OnSelectionChange;

  // Where the caret stands, as a character index.
  rtl::Integer CaretCharIndex();
  void SaveInnerEditState(TcxCustomInnerTextEditPrevState& AState, bool AKeepText);
  bool InnerEditStateChanged(const TcxCustomInnerTextEditPrevState& AState);

  // IcxContainerInnerControl
  gui::TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override;
  // IcxInnerEditHelper
  IcxCustomInnerEdit* GetHelper() override { return FHelper; }

  void SetBounds(rtl::Integer ALeft, rtl::Integer ATop, rtl::Integer AWidth, rtl::Integer AHeight) override;
  void WndProc(win::TMessage& Message) override;
  void Dispatch(win::TMessage& Message) override;
  void DefaultHandler(win::TMessage& Message) override;
  bool CanFocus() override;
  bool ExecuteAction(gui::TBasicAction* Action) override;
  bool UpdateAction(gui::TBasicAction* Action) override;
  void Click() override;
  void DblClick() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void DragOver(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y, gui::TDragState State, bool& Accept) override;
  void DragDrop(rtl::TObject* Source, rtl::Integer X, rtl::Integer Y) override;
  bool DoMouseWheel(gui::TShiftState, rtl::Integer, TPoint) override { return false; }
  void CreateParams(gui::TCreateParams& Params) override;
  void CreateWindowHandle(const gui::TCreateParams& Params) override;
  void CreateHandle() override;
  void CreateWnd() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void Change() override;
  virtual void MouseEnterHook(gui::TControl*) {}
  virtual void MouseLeaveHook(gui::TControl* AControl);

 private:
  void UpdateMargins();
  void UpdatePasswordChar();
  void WMKeyDown(win::TMessage& Message);
  void WMChar(win::TMessage& Message);
  void WMGetDlgCode(win::TMessage& Message);
  void WMSetFocus(win::TMessage& Message);
  void WMKillFocus(win::TMessage& Message);
  void WMImeChar(win::TMessage& Message);
  void ClipboardMessage(win::TMessage& Message);

  TcxCustomInnerTextEditHelper* FHelper = nullptr;
  gui::TAlignment FAlignment = gui::taLeftJustify;
  bool FPasswordEcho = false;
  char FPasswordChar = '\0';
  bool FKeyConsumed = false;
  rtl::Integer FImePendingChars = 0;
  char FImeSecondByte = '\0';
  bool FCreating = false;
  rtl::Integer FBoundsLockCount = 0;
};

// ------------------------------------------------------------- text edit

// The single-line text editor: the text as its edit value, framed around
// an edit window, with clipboard operations limited by the maximum length,
// the incremental search in the lookup items with completion, and
// keyboard and wheel moves through them (where a family enables them).
class TcxCustomTextEdit : public TcxCustomEdit, public IcxFormatControllerListener, public IcxTextEditLookupOwner {
  RTL_DECLARE_CLASS(TcxCustomTextEdit, TcxCustomEdit)
 public:
  using TcxCustomEdit::TcxCustomEdit;

  TcxCustomTextEditProperties* ActiveProperties() {
    return static_cast<TcxCustomTextEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomTextEditProperties* Properties() const {
    return static_cast<TcxCustomTextEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomTextEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxCustomTextEditViewInfo* ViewInfo() const {
    return static_cast<TcxCustomTextEditViewInfo*>(TcxCustomEdit::ViewInfo());
  }
  IcxInnerTextEdit* InnerTextEdit() const { return FInnerTextEdit; }
  TcxCustomInnerTextEdit* InnerTextEditControl() const;
  TcxCustomTextEditLookupData* LookupData() const { return FLookupData; }

  bool BeepOnEnter() const { return FBeepOnEnter; }
  void SetBeepOnEnter(bool Value) { FBeepOnEnter = Value; }
  std::string Text() { return GetEditText(); }
  void SetText(const std::string& Value) { SetEditText(Value); }
  bool IsTextStored() { return !Text().empty(); }
  rtl::Integer SelStart();
  void SetSelStart(rtl::Integer Value);
  rtl::Integer SelLength();
  void SetSelLength(rtl::Integer Value);
  std::string SelText();
  void SetSelText(const std::string& Value);
  bool AutoCompleteSelection() const { return FAutoCompleteSelection; }
  void SetAutoCompleteSelection(bool Value) { FAutoCompleteSelection = Value; }
  bool PopupJustClosed() const { return FPopupJustClosed; }
  void SetPopupJustClosed(bool Value) { FPopupJustClosed = Value; }
  // IcxTextEditLookupOwner
  bool LookupTextChanging() override { return FLookupTextChanging; }
  void SetLookupTextChanging(bool Value) override { FLookupTextChanging = Value; }
  bool LookupScrolling() const { return FLookupScrolling; }
  void SetLookupScrolling(bool Value) { FLookupScrolling = Value; }
  // A keyboard or clipboard operation of the user is running.
  bool IsKeyboardOperation() const { return FKeyboardOperation; }
  bool ClipboardOperation() const { return FClipboardOperation; }
  void SetClipboardOperation(bool Value) { FClipboardOperation = Value; }
  // Shows or hides the inner edit whatever the alignment (both off here).
  void SetInnerEditForcing(bool AShown, bool AHidden);
  // The caret as a character index of the text.
  rtl::Integer CaretCharIndex();
  // The lookup's list window, when one is open.
  gui::TWinControl* LookupListControl();

  // Edit operations.
  void InitializeInnerEdit() override;
  rtl::TComponent* MakeInnerEdit() override;
  bool HasInnerEditClass() override { return true; }
  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomTextEditProperties::StaticPropertiesClass();
  }
  void GetEditSizeProperties(TcxEditSizeProperties& AProps) override;
  void UpdateInnerControlBounds() override;
  bool IsInnerEditVisible() override;
  bool IsEditingKey(rtl::Word Key, gui::TShiftState Shift) override;
  bool IsEditingChar(char Key) override;
  void InnerEditChanged(rtl::TObject* Sender) override;
  void DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void DoEditKeyPress(char& Key) override;
  void GetDisplayText(std::string& AText) override;
  void GetEditValueWhileFocused(rtl::Variant& AValue) override { AValue = rtl::Variant(GetEditText()); }
  bool CanStartEdit() override { return ActiveProperties()->EditingMode() != 3; }
  void ApplyDisplayValue(const rtl::Variant& AValue) override;
  void ApplyValidatedDisplayValue(const rtl::Variant& AValue) override;
  bool IsValidChar(char Key) override;
  void PropertiesChanged(rtl::TObject* Sender) override;
  bool TrySetDisplayText(const std::string& AText) override;
  void SetDisplayValue(const rtl::Variant& AValue) override;
  void SynchronizeDisplayValue() override;
  void ReconcileEditValue() override;
  void UpdateDrawValue() override;
  bool LetsNavigationKeysThrough() override { return true; }
  void InnerEditWindowProc(win::TMessage& Message) override;
  void SubclassInnerEdit() override;
  void UnsubclassInnerEdit() override;
  void Activate(TcxCustomEditData*& AEditData) override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void SelectAll() override;
  void TextToEditValue(const rtl::Variant& AText, rtl::Variant& AValue, bool) override { AValue = AText; }
  void Reset() override { ResetEdit(); }
  void Loaded() override;
  void GetChildVisibleArea(const TRect& ClipRect, gui::TControl* AControl,
                           TcxContainerInnerControlBounds& Info) override;
  bool RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift, bool AIsMouseEvent) override;
  void Dispatch(win::TMessage& Message) override;
  bool DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) override;

  // New operations, in their order.
  // A locale change (the editor listens to the format controller).
  void FormatChanged() override;
  virtual void SyncInnerEditAppearance();
  // The text an insert at the selection gives, and the caret after it;
  // false when it is refused.
  virtual bool GetTextAfterInsert(const std::string& AInsert, std::string& ANewText, rtl::Integer& ANewSelStart);
  virtual void CheckRangeAfterChange();
  virtual void RangeChanged() {}
  virtual void DoNewLookupDisplayText(const std::string& AText);
  virtual rtl::Integer GetInnerEditHeight();
  virtual rtl::Integer GetItemIndex();
  // Whether the lookup keys move through the items; AKind is 1 for the
  // mouse wheel, 0 for the keys.
  virtual bool LookupKeysEnabled(rtl::Integer /*AKind*/) { return false; }
  virtual void LookupSelectItem(rtl::TObject* Sender);
  virtual std::string GetEditText();
  virtual bool SetEditText(const std::string& AText);
  virtual rtl::Variant ItemIndexToLookupKey(rtl::Integer AIndex) { return rtl::Variant(AIndex); }
  virtual rtl::Variant LookupKeyToEditValue(const rtl::Variant& AKey);
  virtual rtl::Integer LookupKeyToItemIndex(const rtl::Variant& AKey);
  virtual bool ChecksTextWithoutData();
  virtual void ResetAutoComplete();
  virtual void InnerSelectionChanged(rtl::TObject*) {}
  virtual void SetTextIfEditing(const std::string& AText);
  virtual void SetItemIndex(rtl::Integer Value);
  virtual void InsertText(const std::string& AText);
  virtual void CheckListText();
  virtual void DeleteSelection();
  virtual void ResetEdit() { TcxCustomEdit::Reset(); }

 protected:
  void Initialize() override;
  void Destruct() override;
  void DoExit() override;
  void KeyPress(char& Key) override;

  bool CanAutoComplete();
  bool LocateTyped(std::string& AText);
  void RegroupThousands();
  void UpdateListHighlight();
  // Moves through the lookup items as a key or the wheel asks (0 first,
  // 1 last, 2 next, 3 previous, 4 page up, 5 page down); true when the
  // current item changed.
  bool LookupMove(rtl::Integer ADirection);
  // The lookup data's answers; none without lookup data.
  bool HasLookupItems();
  rtl::Variant LookupCurrentKey();
  bool LookupSearch(std::string& AText, std::string& ATail);
  void LookupMoveTo(rtl::Integer ADirection);
  // A keyboard or clipboard operation of the user is running.
  bool InOperation() const { return FKeyboardOperation || FClipboardOperation || IsUserEditing(); }

 private:
  friend class TcxCustomInnerTextEdit;
  friend class TcxCustomInnerTextEditHelper;
  void GetTextLimitedTo(std::string& S, rtl::Integer AMaxLength);
  void WMGetText(win::TMessage& Message);
  void WMSetText(win::TMessage& Message);
  void WMClear(win::TMessage& Message);

  IcxInnerTextEdit* FInnerTextEdit = nullptr;
  TcxCustomTextEditLookupData* FLookupData = nullptr;
  bool FListening = false;
  bool FBeepOnEnter = true;
  bool FAutoCompleteSelection = false;
  bool FAutoCompleteLocked = false;
  bool FPopupJustClosed = false;
  bool FLookupScrolling = false;
  bool FLookupTextChanging = false;
  bool FSettingText = false;
  bool FSynchronizing = false;
  bool FPlacingInnerEdit = false;
  bool FForceInnerEditShown = false, FForceInnerEditHidden = false;
  bool FKeyboardOperation = false;
  bool FClipboardOperation = false;
  bool FSubclassed = false;
  std::string FTextAtDestruction;
};

// The published text edit.
class TcxTextEdit : public TcxCustomTextEdit {
  RTL_DECLARE_CLASS(TcxTextEdit, TcxCustomTextEdit)
 public:
  using TcxCustomTextEdit::TcxCustomTextEdit;
  TcxTextEditProperties* Properties() const {
    return static_cast<TcxTextEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxTextEditProperties* Value) { TcxCustomEdit::Properties()->Assign(Value); }
  TcxTextEditProperties* ActiveProperties() {
    return static_cast<TcxTextEditProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxTextEditProperties::StaticPropertiesClass(); }
};

void RegisterTextEditControlProperties();

void InitializecxTextEdit();
void FinalizecxTextEdit();

}  // namespace editors
