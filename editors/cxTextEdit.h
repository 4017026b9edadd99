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

// Finds items of a text editor's lookup list from typed text.
class TcxCustomTextEditLookupData : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxCustomTextEditLookupData, rtl::TPersistent)
};
using TcxTextEditLookupDataClass = const rtl::TClassInfo*;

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
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* AEditProperties,
                            bool AHasButtons) const override;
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
  void GetEditContentSizeCore(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, win::SIZE& ASize) override;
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

void InitializecxTextEdit();
void FinalizecxTextEdit();

}  // namespace editors
