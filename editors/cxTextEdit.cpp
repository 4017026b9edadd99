// The text edit properties, their assigned values, thousands grouping and
// the unit's start-up.
#include "editors/cxTextEdit.h"

#include <algorithm>
#include <cctype>

#include "editors/cxSetterUtils.h"
#include "editors/cxVariants.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxCustomTextEditLookupData)
RTL_IMPLEMENT_CLASS(editors::TcxTextEditPropertiesValues)
RTL_IMPLEMENT_CLASS(editors::TcxCustomTextEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxTextEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxFilterTextEditHelper)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomTextEditProperties, TcxEditStyle, TcxCustomTextEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)
const rtl::TClassInfo* TcxCustomTextEditProperties::ContainerClass() { return &TcxTextEdit::StaticClass(); }
CX_IMPLEMENT_EDIT_PROPERTIES(TcxTextEditProperties, TcxEditStyle, TcxCustomTextEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)

namespace {

// Shared by GetValidateErrorText and CheckValueRange, so both report a value out of range in the
// same words.
const char* const kValueOutOfBounds = "Value out of bounds";
const char* const kCouldNotConvert = "Could not convert to numeric value";
// The precision numbers are shown with when no data source gives one.
constexpr rtl::Integer kDefaultPrecision = 15;

}  // namespace

// The argument only selects the overload and its value is not read. The information has static
// storage, so the returned pointer stays valid.
const rtl::TTypeInfo* TypeInfoOf(TcxEditEchoMode) {
  static constexpr const char* kNames[] = {"eemNormal", "eemPassword"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditEchoMode", kNames);
  return &kInfo;
}

// --------------------------------------------------------- assigned values

TcxCustomTextEditProperties* TcxTextEditPropertiesValues::TextOwner() const {
  // Gives null when the properties are missing or of another class, so callers test the result
  // before they use it.
  return dynamic_cast<TcxCustomTextEditProperties*>(Properties());
}

// The flag is recognised by its address, so callers must pass the member itself and not a copy. It
// is stored before anyone is notified, so listeners already read the new state.
void TcxTextEditPropertiesValues::SetFlag(bool& Flag, bool Value) {
  if (Flag == Value) return;
  Flag = Value;
  // MaxLength's flag tells its own notification, which a mask may veto.
  if (TcxCustomTextEditProperties* owner = TextOwner(); owner && &Flag == &FMaxLength)
    owner->MaxLengthChanged();
  else if (Properties())
    Properties()->Changed();
}

// Only the flags are cleared. The values stay in the properties' fields, but getters such as
// MaxLength and MaxValue ignore them while the flag is off and fall back to the defaults.
void TcxTextEditPropertiesValues::RestoreDefaults() {
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  inherited::RestoreDefaults();
  SetDisplayFormat(false);
  SetEditFormat(false);
  SetMaxLength(false);
  SetMaxValue(false);
  SetMinValue(false);
}

// Copies which values are assigned, not the values themselves; those are copied by
// TcxCustomTextEditProperties::Assign. A source of another class is left to the inherited method.
void TcxTextEditPropertiesValues::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxTextEditPropertiesValues*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(); });
  inherited::Assign(Source);
  SetDisplayFormat(source->FDisplayFormat);
  SetEditFormat(source->FEditFormat);
  SetMaxLength(source->FMaxLength);
  SetMaxValue(source->FMaxValue);
  SetMinValue(source->FMinValue);
}

// The flag needs storing only for a format that was assigned as empty, because nothing else tells
// that from a format never assigned. A format with text needs no stored flag, since
// SetDisplayFormat sets it when the format is set.
bool TcxTextEditPropertiesValues::IsDisplayFormatStored() {
  TcxCustomTextEditProperties* owner = TextOwner();
  return FDisplayFormat && owner && owner->DisplayFormat().empty() && IsPropertyPublished("DisplayFormat");
}

bool TcxTextEditPropertiesValues::IsEditFormatStored() {
  TcxCustomTextEditProperties* owner = TextOwner();
  return FEditFormat && owner && owner->EditFormat().empty() && IsPropertyPublished("EditFormat");
}

// A bound of 0 is the doubtful case here: 0 is also what MaxValue returns with no assignment and
// no provider. Any other bound sets the flag again through SetMaxValue.
bool TcxTextEditPropertiesValues::IsMaxValueStored() {
  TcxCustomTextEditProperties* owner = TextOwner();
  return FMaxValue && owner && owner->MaxValue() == 0 && IsPropertyPublished("MaxValue");
}

bool TcxTextEditPropertiesValues::IsMinValueStored() {
  TcxCustomTextEditProperties* owner = TextOwner();
  return FMinValue && owner && owner->MinValue() == 0 && IsPropertyPublished("MinValue");
}

// -------------------------------------------------------------- properties

rtl::HRESULT TcxCustomTextEditProperties::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  // This class's own listener interface is tried first, and other identifiers go on to the
  // inherited lookup.
  if (rtl::GetInterfaces<IcxFormatControllerListener>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxCustomTextEditProperties::Construct() {
  inherited::Construct();
  FLookupItems = rtl::Create<rtl::TStringList>();
  // The handler is attached to the list object, so the list is later filled in place and not
  // replaced.
  FLookupItems->SetOnChange(rtl::TNotifyEvent(this, &TcxCustomTextEditProperties::LookupItemsChanged));
  GetFormatController()->AddListener(this);
  // Records that the listener was really added, so Destruct does not try to remove one after a
  // construction that stopped earlier.
  FListening = true;
}

// The controller is left before the lookup items are freed, so no format notification reaches the
// object while it is being taken apart. When no controller is found there is nothing to leave.
void TcxCustomTextEditProperties::Destruct() {
  if (FListening)
    if (TcxFormatController* controller = FindFormatController()) controller->RemoveListener(this);
  FListening = false;
  rtl::FreeAndNil(FLookupItems);
  inherited::Destruct();
}

// "IsDisplayFormatAssigned" is only read: it marks the display format as
// assigned, which the assigned values stream themselves.
void TcxCustomTextEditProperties::DefineProperties(rtl::TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      "IsDisplayFormatAssigned",
      [this](rtl::TReader* Reader) {
        // Sets the flag alone and leaves the format text as it is, which lets an assigned but
        // empty format be read back.
        AssignedValues()->SetFlagQuietly(&TcxTextEditPropertiesValues::FDisplayFormat, Reader->ReadBoolean());
      },
      nullptr, false);
}

// Copies through the setters inside one update bracket, which TFinally closes even when a setter
// throws. Values with an assigned flag need more care than the plain ones: flag and value are read
// from the source first, then the flag here is cleared, and the value is set only if the source
// had it assigned.
void TcxCustomTextEditProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomTextEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  inherited::Assign(Source);
  SetCharCase(source->CharCase());
  SetEchoMode(source->EchoMode());
  SetFixedListSelection(source->FixedListSelection());
  SetHideCursor(source->HideCursor());
  SetHideSelection(source->HideSelection());
  SetImmediateUpdateText(source->ImmediateUpdateText());
  SetIncrementalSearch(source->IncrementalSearch());
  SetMatchWholeTextOnChange(source->MatchWholeTextOnChange());
  // Copied straight into the field, so this assignment makes no notification of its own.
  FEditCharSet = source->FEditCharSet;
  // What the source holds is read before this object's own values are
  // cleared: the source may be this object.
  const bool lookupSorted = source->LookupItemsSorted();
  TcxTextEditPropertiesValues* sourceValues = source->AssignedValues();
  const bool hasDisplayFormat = sourceValues->DisplayFormat(), hasEditFormat = sourceValues->EditFormat(),
             hasMaxLength = sourceValues->MaxLength(), hasMaxValue = sourceValues->MaxValue(),
             hasMinValue = sourceValues->MinValue();
  const std::string displayFormat = source->DisplayFormat(), editFormat = source->EditFormat();
  // These getters may return a provider's default when nothing is assigned. That does no harm,
  // because the results are used below only when the matching flag was set.
  const rtl::Integer maxLength = source->MaxLength();
  const rtl::Extended maxValue = source->MaxValue(), minValue = source->MinValue();
  // Sorting is turned off before the copy so that the items arrive in the source's order, and the
  // source's sort setting is applied afterwards. This is why the setting had to be read earlier:
  // for a source that is this object, it is lost here.
  FLookupItems->SetSorted(false);
  FLookupItems->Assign(source->LookupItems());
  SetLookupItemsSorted(lookupSorted);
  TcxTextEditPropertiesValues* values = AssignedValues();
  // Clearing the flag first matters in both cases. If the source has no assigned value, this
  // object's old one stops counting and the default applies again; if it has one, the setter
  // cannot return early on an equal value and marks it as assigned.
  values->SetDisplayFormat(false);
  if (hasDisplayFormat) SetDisplayFormat(displayFormat);
  values->SetEditFormat(false);
  if (hasEditFormat) SetEditFormat(editFormat);
  values->SetMaxLength(false);
  if (hasMaxLength) SetMaxLength(maxLength);
  values->SetMaxValue(false);
  if (hasMaxValue) SetMaxValue(maxValue);
  values->SetMinValue(false);
  if (hasMinValue) SetMinValue(minValue);
  SetOEMConvert(source->OEMConvert());
  SetImeMode(source->ImeMode());
  SetImeName(source->ImeName());
  SetPasswordChar(source->PasswordChar());
  SetUseDisplayFormatWhenEditing(source->UseDisplayFormatWhenEditing());
  OnNewLookupDisplayText = source->OnNewLookupDisplayText;
}

// The bracket is closed through TFinally, so an exception in the inherited handler cannot leave
// the update open. AssignAlignment below follows the same pattern.
void TcxCustomTextEditProperties::AlignmentChanged(rtl::TObject* Sender) {
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  inherited::AlignmentChanged(Sender);
}

void TcxCustomTextEditProperties::AssignAlignment(TcxEditAlignment* Value) {
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  inherited::AssignAlignment(Value);
}

void TcxCustomTextEditProperties::FormatChanged() {
  // The editor's change events may free it, and these properties with it.
  const rtl::TObjectWatch self(this);
  FFormatChanging = true;
  rtl::TFinally done([&] {
    // Writing the flag after the object has been freed would touch released memory, hence the
    // test. If the object survives, the flag is true just for the duration of Changed.
    if (self.Alive()) FFormatChanging = false;
  });
  Changed();
}

// The pattern of the plain setters: setting the value already held does nothing, and a new value
// is in its field before Changed runs, so listeners that read the property see it.
void TcxCustomTextEditProperties::SetCharCase(gui::TEditCharCase Value) {
  if (StoreChanged(FCharCase, Value)) Changed();
}

void TcxCustomTextEditProperties::SetEchoMode(TcxEditEchoMode Value) {
  if (StoreChanged(FEchoMode, Value)) Changed();
}

void TcxCustomTextEditProperties::SetPasswordChar(char Value) {
  if (StoreChanged(FPasswordChar, Value)) Changed();
}

void TcxCustomTextEditProperties::SetHideSelection(bool Value) {
  if (StoreChanged(FHideSelection, Value)) Changed();
}

void TcxCustomTextEditProperties::SetImeMode(gui::TImeMode Value) {
  if (StoreChanged(FImeMode, Value)) Changed();
}

void TcxCustomTextEditProperties::SetImeName(const std::string& Value) {
  if (StoreChanged(FImeName, Value)) Changed();
}

void TcxCustomTextEditProperties::SetOEMConvert(bool Value) {
  if (StoreChanged(FOEMConvert, Value)) Changed();
}

void TcxCustomTextEditProperties::SetIncrementalSearch(bool Value) {
  if (StoreChanged(FIncrementalSearch, Value)) Changed();
}

void TcxCustomTextEditProperties::SetImmediateUpdateText(bool Value) {
  if (StoreChanged(FImmediateUpdateText, Value)) Changed();
}

// Copies the strings into the list made by Construct and does not take over Value. The caller
// keeps its own list, and the change handler stays attached.
void TcxCustomTextEditProperties::SetLookupItems(rtl::TStrings* Value) { FLookupItems->Assign(Value); }

rtl::TStrings* TcxCustomTextEditProperties::LookupItems() const { return FLookupItems; }

bool TcxCustomTextEditProperties::LookupItemsSorted() const { return FLookupItems->Sorted(); }

void TcxCustomTextEditProperties::SetLookupItemsSorted(bool Value) { FLookupItems->SetSorted(Value); }

// An unassigned length comes from the data source's provider, or is 0 when there is no provider.
rtl::Integer TcxCustomTextEditProperties::MaxLength() {
  return AssignedValues()->MaxLength() ? FMaxLength : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(rtl::Integer Value) {
  // Negative lengths are stored as 0, so -5 and 0 have the same effect.
  Value = std::max<rtl::Integer>(Value, 0);
  TcxTextEditPropertiesValues* values = AssignedValues();
  // An equal value is ignored only if it is already assigned. Setting 0 on fresh properties still
  // marks the length as assigned, which stops the provider's default from being used.
  if (values->MaxLength() && FMaxLength == Value) return;
  // Flag and value are both in place before MaxLengthChanged runs, so whoever reacts to it reads
  // the new length and not the default.
  values->SetFlagQuietly(&TcxTextEditPropertiesValues::FMaxLength, true);
  FMaxLength = Value;
  MaxLengthChanged();
}

rtl::Integer TcxCustomTextEditProperties::GetDefaultMaxLength() {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->MaxLengthDefault() : 0;
}

void TcxCustomTextEditProperties::SetDisplayFormat(const std::string& Value) {
  TcxTextEditPropertiesValues* values = AssignedValues();
  // An empty format that is assigned differs from one never assigned, so the text alone cannot
  // decide whether anything changes.
  if (values->DisplayFormat() && FDisplayFormat == Value) return;
  values->SetFlagQuietly(&TcxTextEditPropertiesValues::FDisplayFormat, true);
  FDisplayFormat = Value;
  Changed();
}

void TcxCustomTextEditProperties::SetEditFormat(const std::string& Value) {
  TcxTextEditPropertiesValues* values = AssignedValues();
  if (values->EditFormat() && FEditFormat == Value) return;
  values->SetFlagQuietly(&TcxTextEditPropertiesValues::FEditFormat, true);
  FEditFormat = Value;
  Changed();
}

rtl::Extended TcxCustomTextEditProperties::MaxValue() {
  // An assigned bound wins even when it is 0; the provider is asked only when the properties hold
  // no bound of their own.
  if (IsMaxValueAssigned()) return FMaxValue;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->MaxValueDefault() : 0;
}

void TcxCustomTextEditProperties::SetMaxValue(rtl::Extended Value) {
  // Both conditions are needed: a field that happens to equal Value while the flag is off must
  // still become an assigned bound.
  if (IsMaxValueAssigned() && FMaxValue == Value) return;
  AssignedValues()->SetFlagQuietly(&TcxTextEditPropertiesValues::FMaxValue, true);
  FMaxValue = Value;
  Changed();
}

rtl::Extended TcxCustomTextEditProperties::MinValue() {
  if (IsMinValueAssigned()) return FMinValue;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->MinValueDefault() : 0;
}

void TcxCustomTextEditProperties::SetMinValue(rtl::Extended Value) {
  if (IsMinValueAssigned() && FMinValue == Value) return;
  AssignedValues()->SetFlagQuietly(&TcxTextEditPropertiesValues::FMinValue, true);
  FMinValue = Value;
  Changed();
}

void TcxCustomTextEditProperties::SetFixedListSelection(bool Value) {
  // The new value is stored in every editing mode, but it is announced only in mode 2.
  if (StoreChanged(FFixedListSelection, Value) && EditingMode() == 2) Changed();
}

void TcxCustomTextEditProperties::SetHideCursor(bool Value) {
  if (StoreChanged(FHideCursor, Value)) Changed();
}

void TcxCustomTextEditProperties::SetMatchWholeTextOnChange(bool Value) {
  if (StoreChanged(FMatchWholeTextOnChange, Value)) Changed();
}

void TcxCustomTextEditProperties::SetUseDisplayFormatWhenEditing(bool Value) {
  if (StoreChanged(FUseDisplayFormatWhenEditing, Value)) Changed();
}

// Combines two settings into one number: buttons mode 1 gives 2 and buttons mode 2 gives 3,
// whatever the cursor setting. The cursor decides between 0 and 1 only for other buttons modes.
rtl::Integer TcxCustomTextEditProperties::EditViewMode() const {
  if (ButtonsMode() == 1) return 2;
  if (ButtonsMode() == 2) return 3;
  return FHideCursor ? 1 : 0;
}

void TcxCustomTextEditProperties::SetEditViewMode(rtl::Integer Value) {
  // The inverse of EditViewMode, indexed by the view mode: 0 and 1 both mean buttons mode 0 and
  // differ in the cursor alone. Setting 2 stores buttons mode 1 with a hidden cursor, which reads
  // back as 2.
  static constexpr rtl::Byte kButtonsModes[] = {0, 0, 1, 2};
  // Values outside the table are ignored and leave both settings alone; without this test they
  // would index past its end.
  if (Value < 0 || Value > 3) return;
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  SetButtonsMode(kButtonsModes[Value]);
  SetHideCursor(Value != 0);
}

// Kind 1 is the range error that CheckValueRange also reports; other kinds keep their inherited
// text.
void TcxCustomTextEditProperties::GetValidateErrorText(rtl::Integer AErrorKind, std::string& Text) {
  if (AErrorKind == 1)
    Text = cxGetResourceString(kValueOutOfBounds);
  else
    inherited::GetValidateErrorText(AErrorKind, Text);
}

TcxTextEditLookupDataClass TcxCustomTextEditProperties::GetLookupDataClass() {
  return &TcxCustomTextEditLookupData::StaticClass();
}

// The whole text must match an item, ignoring case: "red" finds "Red", but "re" does not. The list
// is searched from the start and each item is converted anew, so the cost grows with the number of
// items.
bool TcxCustomTextEditProperties::IsLookupItem(const std::string& AText) {
  const std::string wanted = rtl::AnsiUpperCase(AText);
  for (rtl::Integer i = 0; i < FLookupItems->Count(); ++i)
    if (rtl::AnsiUpperCase(FLookupItems->Strings(i)) == wanted) return true;
  return false;
}

void TcxCustomTextEditProperties::ApplyTextStyle(std::string& AText) {
  // Masking comes first and returns at once, since letter case has no meaning in masked text. Each
  // char of the string becomes one password character, so "abc" shows as "***" when no password
  // character is set.
  if (FEchoMode == eemPassword) {
    AText.assign(AText.size(), FPasswordChar ? FPasswordChar : '*');
    return;
  }
  if (FCharCase == gui::ecUpperCase)
    AText = rtl::AnsiUpperCase(AText);
  else if (FCharCase == gui::ecLowerCase)
    AText = rtl::AnsiLowerCase(AText);
}

// On success AValue is replaced by its text in the required case; on refusal it is left untouched.
// With the item "Red" and upper case, "red" is allowed and becomes "RED". A null would turn into
// an empty string, so FormatValue and IsEditValueValid deal with nulls before calling this.
bool TcxCustomTextEditProperties::IsTextAllowed(rtl::Variant& AValue) {
  std::string text = rtl::VarToStr(AValue);
  if (!text.empty()) {
    const rtl::Integer mode = EditingMode();
    // Only modes 1 and 2 restrict text to the lookup items, and only when lookup data is in use.
    // Empty text skips this test and is allowed.
    if ((mode == 1 || mode == 2) && UsesLookupData() && !IsLookupItem(text)) return false;
  }
  if (FCharCase == gui::ecUpperCase)
    text = rtl::AnsiUpperCase(text);
  else if (FCharCase == gui::ecLowerCase)
    text = rtl::AnsiLowerCase(text);
  AValue = rtl::Variant(text);
  return true;
}

bool TcxCustomTextEditProperties::IsEditValueValid(const rtl::Variant& AEditValue, bool) {
  if (rtl::VarIsNull(AEditValue) || !rtl::VarIsStr(AEditValue)) return true;
  // IsTextAllowed rewrites its argument, so it is given a copy and the caller's value keeps its
  // case.
  rtl::Variant value = AEditValue;
  return IsTextAllowed(value);
}

void TcxCustomTextEditProperties::FormatValue(const rtl::Variant& AValue, bool AEditing, rtl::Variant& ADisplayValue) {
  rtl::Variant value = AValue;
  // IsTextAllowed runs only for strings, and it also puts the copy into the required case, so the
  // display value below is made from the converted text. Null and non-string values count as valid
  // and keep their type for PrepareDisplayValue.
  const bool valid = rtl::VarIsNull(value) || !rtl::VarIsStr(value) || IsTextAllowed(value);
  if (valid)
    PrepareDisplayValue(value, ADisplayValue, AEditing);
  else if (rtl::VarType(value) == rtl::varDate)
    ADisplayValue = rtl::Variant(rtl::DateTimeToStr(rtl::VarToDateTime(value)));
  else
    ADisplayValue = rtl::Variant(rtl::VarToStr(value));
}

// AFocused: the edit text form is asked for only by a family that shows
// it unfocused too; a focused caller (the filter row) gets the display form.
void TcxCustomTextEditProperties::GetDisplayTextW(const rtl::Variant& AEditValue, bool, std::string& AText,
                                                  bool AFocused) {
  if (UsesProviderFormatting()) {
    AText = rtl::VarToStr(AEditValue);
  } else {
    rtl::Variant display;
    FormatValue(AEditValue, !AFocused && !ShowsDisplayTextUnfocused(), display);
    AText = rtl::VarToStr(display);
  }
  // Applied after both branches, so text the provider has already formatted is masked and put into
  // case as well.
  ApplyTextStyle(AText);
}

bool TcxCustomTextEditProperties::CompareDisplayValues(const rtl::Variant& AEditValue1,
                                                       const rtl::Variant& AEditValue2) {
  // Values are equal here if they would be displayed alike: for a numeric editor with the display
  // format "0.0", 1.01 and 1.02 both give "1.0". The text style is left out, so two passwords of
  // the same length are still told apart.
  rtl::Variant display1, display2;
  FormatValue(AEditValue1, false, display1);
  FormatValue(AEditValue2, false, display2);
  return rtl::VarToStr(display1) == rtl::VarToStr(display2);
}

void TcxCustomTextEditProperties::GetEditFormat(bool& AIsCurrency, bool& AUsesGetText, std::string& AFormat,
                                                bool AIsInplace) {
  // The results are reset first because the method returns as soon as one source of the format is
  // found.
  AIsCurrency = false;
  AUsesGetText = false;
  AFormat.clear();
  // An assigned edit format ends the search even when it is empty; PrepareDisplayValue then shows
  // the number in its general form.
  if (AssignedValues()->EditFormat()) {
    AFormat = FEditFormat;
    return;
  }
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  // A get-text handler comes before the provider's formats, but only for an editor that is not in
  // place.
  if (!AIsInplace && provider && provider->HasGetTextHandler()) {
    AUsesGetText = true;
    return;
  }
  if (provider && !provider->EditFormatDefault().empty()) {
    AFormat = provider->EditFormatDefault();
    return;
  }
  if (AssignedValues()->DisplayFormat())
    AFormat = FDisplayFormat;
  else if (provider && !provider->DisplayFormatDefault().empty())
    AFormat = provider->DisplayFormatDefault();
  else
    AFormat = GetDefaultDisplayFormat();
  // This test must come before the format is cleared on the next line. A display format rules out
  // the currency form even when it is not used for editing: with "0.00" and
  // UseDisplayFormatWhenEditing off, the result is an empty format and no currency.
  if (AFormat.empty() && provider) AIsCurrency = provider->HasCurrencyValue();
  if (!FUseDisplayFormatWhenEditing) AFormat.clear();
}

void TcxCustomTextEditProperties::PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue,
                                                      bool AEditFocused) {
  if (!HasNumericValue()) {
    ADisplayValue = rtl::Variant(rtl::VarToStr(AEditValue));
    return;
  }
  // An empty value is shown as empty text, not as 0.
  if (rtl::VarIsNull(AEditValue) || rtl::VarIsEmpty(AEditValue) ||
      (rtl::VarIsStr(AEditValue) && rtl::VarToStr(AEditValue).empty())) {
    ADisplayValue = rtl::Variant(std::string());
    return;
  }
  // What remains must be a number or a string; a date, for example, raises the conversion error
  // here.
  if (!rtl::VarIsNumeric(AEditValue) && !rtl::VarIsStr(AEditValue))
    throw rtl::EConvertError(cxGetResourceString(kCouldNotConvert));
  const std::string text = rtl::VarToStr(AEditValue);
  rtl::Extended number = 0;
  // The comma expression stores the number and yields true, so a numeric value always counts as
  // parsed. A string that is not a number leaves parsed false, and its text is then shown
  // unchanged.
  const bool parsed = rtl::VarIsNumeric(AEditValue) ? (number = rtl::Extended(AEditValue.AsDouble()), true)
                                                   : rtl::TryStrToFloat(text, number);
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  const rtl::Integer precision = provider ? provider->PrecisionDefault() : kDefaultPrecision;
  if (AEditFocused) {
    bool isCurrency = false, usesGetText = false;
    std::string format;
    GetEditFormat(isCurrency, usesGetText, format, false);
    // The editing forms are tried in order: currency, explicit format, general. With two currency
    // decimals, 12.5 is edited as "12.50".
    if (isCurrency) {
      ADisplayValue = rtl::Variant(parsed ? rtl::FloatToStrF(number, rtl::ffFixed, precision,
                                                             rtl::FormatSettings.CurrencyDecimals)
                                          : text);
    } else if (!format.empty()) {
      ADisplayValue = rtl::Variant(parsed ? rtl::FormatFloat(format, number) : text);
    } else {
      std::string shown = parsed ? rtl::FloatToStrF(number, rtl::ffGeneral, precision, 0) : text;
      // Grouping is added to the general form only; an explicit format decides on its own
      // separators.
      if (UsesThousandSeparators(true)) GroupThousands(shown);
      ADisplayValue = rtl::Variant(shown);
    }
    return;
  }
  std::string format = DisplayFormat();
  // The provider's format and then the class default step in only while the format is still empty.
  // If all three are empty, the value's plain text is shown.
  if (format.empty() && provider) format = provider->DisplayFormatDefault();
  if (format.empty()) format = GetDefaultDisplayFormat();
  ADisplayValue = rtl::Variant(!format.empty() && parsed ? rtl::FormatFloat(format, number) : text);
}

bool TcxCustomTextEditProperties::IsValueBoundActive(rtl::Integer AKind) {
  const rtl::Extended maxValue = MaxValue(), minValue = MinValue();
  // Both bounds apply as soon as the maximum lies above the minimum, including a bound that is
  // only a default: a maximum of 100 with the minimum left at 0 also refuses -1.
  if (maxValue > minValue) return true;
  // When the maximum lies below the minimum and exactly one is assigned, that one alone applies.
  // With a minimum of 10 and the maximum left at 0, 5 is refused and 500 is allowed. Two equal
  // bounds, such as the default 0 and 0, switch the check off, and so do two assigned bounds in
  // the wrong order.
  if (maxValue < minValue && IsMaxValueAssigned() != IsMinValueAssigned())
    return AKind == 0 ? IsMinValueAssigned() : IsMaxValueAssigned();
  return false;
}

// True exactly when IsValueBoundActive holds for at least one kind, so the conditions of the two
// methods must be changed together.
bool TcxCustomTextEditProperties::IsValueRangeDefined() {
  const rtl::Extended maxValue = MaxValue(), minValue = MinValue();
  return maxValue > minValue || (maxValue < minValue && IsMaxValueAssigned() != IsMinValueAssigned());
}

// The editor turns the display value into its edit value (a family that
// edits numbers gives a number); a numeric one is held against the bounds
// that are active. Without an editor the display value is the edit value.
void TcxCustomTextEditProperties::CheckValueRange(const rtl::Variant& ADisplayValue, std::string& AErrorText,
                                                  TcxCustomEdit* AEdit, bool& AError) {
  rtl::Variant editValue = ADisplayValue;
  if (AEdit) AEdit->TextToEditValue(ADisplayValue, editValue, AEdit->Focused());
  // Text that does not give a number is not a range error and leaves AError as it was.
  if (!rtl::VarIsNumeric(editValue)) return;
  const rtl::Extended value = rtl::Extended(editValue.AsDouble());
  // The bounds themselves are allowed values. AError is only ever set here, not cleared, so an
  // error the caller already holds survives.
  if ((IsValueBoundActive(0) && value < MinValue()) || (IsValueBoundActive(1) && value > MaxValue())) {
    AError = true;
    AErrorText = cxGetResourceString(kValueOutOfBounds);
  }
}

void TcxCustomTextEditProperties::ValidateDisplayValue(rtl::Variant& ADisplayValue, std::string& AErrorText,
                                                       bool& AError, TcxCustomEdit* AEdit) {
  // The range is checked first, and the inherited validation still runs after a failure, with the
  // same error flag and text.
  if (IsValueRangeDefined()) CheckValueRange(ADisplayValue, AErrorText, AEdit, AError);
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

// ------------------------------------------------------------ filter helper

const rtl::TClassInfo* TcxFilterTextEditHelper::GetFilterEditClass() const { return &TcxTextEdit::StaticClass(); }

void TcxFilterTextEditHelper::ApplyFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties*,
                                               const rtl::Variant& AValue) const {
  // Without an editor there is nothing to receive the value, and the call does nothing.
  if (AEdit) AEdit->SetEditValueProp(AValue);
}

void TcxFilterTextEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  // The inherited setup runs first so that the settings below have the last word. View mode 0
  // clears the buttons mode and shows the cursor again. Properties that are not text properties
  // get the inherited setup alone.
  inherited::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* text = dynamic_cast<TcxCustomTextEditProperties*>(AProperties);
  if (!text) return;
  text->SetAutoSelect(true);
  text->SetHideSelection(true);
  text->SetEditViewMode(0);
}

// ----------------------------------------------------------------- numbers

void GroupThousands(std::string& S) {
  // Regroups the digits of the integer part and leaves outer blanks, sign, fraction and exponent
  // as they are. With "," and "." as separators, " 1234567.5" becomes " 1,234,567.5".
  const rtl::TFormatSettings& settings = rtl::FormatSettings;
  const size_t first = S.find_first_not_of(' ');
  // Empty text or nothing but blanks holds no digits, so it is returned unchanged.
  if (first == std::string::npos) return;
  const size_t last = S.find_last_not_of(' ');
  const std::string leading = S.substr(0, first), trailing = S.substr(last + 1);
  std::string body = S.substr(first, last - first + 1);
  std::string exponent;
  // The exponent is set aside so that its digits are not grouped; otherwise "1E1000" would become
  // "1E1,000".
  if (const size_t e = body.find_first_of("eE"); e != std::string::npos) {
    exponent = body.substr(e);
    body.erase(e);
  }
  // Old separators go first, so text that is already grouped, or was edited in the middle, is
  // grouped afresh.
  if (settings.ThousandSeparator) std::erase(body, settings.ThousandSeparator);
  size_t pos = body.find(settings.DecimalSeparator);
  // Without a decimal separator the integer part runs to the end of the body.
  if (pos == std::string::npos || !settings.DecimalSeparator) pos = body.size();
  const auto isDigit = [&](size_t i) { return body[i] >= '0' && body[i] <= '9'; };
  int passed = 0;
  while (settings.ThousandSeparator && pos > 0 && isDigit(pos - 1)) {
    --pos;
    // The walk goes leftwards from the decimal separator, and inserting at pos does not move the
    // characters still to be visited. A separator is added only if another digit stands to its
    // left, so "-123456" becomes "-123,456" and not "-,123,456".
    if (++passed % 3 == 0 && pos > 0 && isDigit(pos - 1)) body.insert(pos, 1, settings.ThousandSeparator);
  }
  S = leading + body + exponent + trailing;
}

// Thousands separators are removed wherever they stand, without checking the grouping, so
// "1,234.5" and "12,34.5" both count as numbers where "," is that separator.
bool IsFloatText(const std::string& S) {
  std::string text = S;
  if (rtl::FormatSettings.ThousandSeparator) std::erase(text, rtl::FormatSettings.ThousandSeparator);
  rtl::Extended value = 0;
  return rtl::TryStrToFloat(text, value);
}

// The color is resolved to plain RGB before its 24 bits are flipped, since a system color's number
// is not a color value itself. 0x0000FF gives 0xFFFF00.
TColor InvertColor(TColor AColor) { return TColor(gui::ColorToRGB(AColor) ^ 0xFFFFFF); }

// ---------------------------------------------------------------- start-up

namespace {

using P = TcxTextEditProperties;
using V = TcxTextEditPropertiesValues;

// The MaxLength flag is not stored because reading the MaxLength property calls SetMaxLength,
// which sets the flag. The other four are stored just for the empty or zero values their
// conditions describe.
constexpr rtl::TPropInfo kValuesProps[] = {
    rtl::Prop<&V::DisplayFormat, &V::SetDisplayFormat>("DisplayFormat", false).StoredIf<&V::IsDisplayFormatStored>(),
    rtl::Prop<&V::EditFormat, &V::SetEditFormat>("EditFormat", false).StoredIf<&V::IsEditFormatStored>(),
    rtl::Prop<&V::MaxLength, &V::SetMaxLength>("MaxLength", false).NotStored(),
    rtl::Prop<&V::MaxValue, &V::SetMaxValue>("MaxValue", false).StoredIf<&V::IsMaxValueStored>(),
    rtl::Prop<&V::MinValue, &V::SetMinValue>("MinValue", false).StoredIf<&V::IsMinValueStored>(),
};

// DisplayFormat, EditFormat, MaxValue and MinValue have setters but no entry in this table.
constexpr rtl::TPropInfo kTextEditProps[] = {
    rtl::Prop<&P::Alignment, &P::SetAlignment>("Alignment").StoredIf<&P::IsAlignmentStored>(),
    rtl::Prop<&P::AssignedValues, &P::SetAssignedValues>("AssignedValues"),
    rtl::Prop<&P::AutoSelect, &P::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&P::BeepOnError, &P::SetBeepOnError>("BeepOnError", false),
    rtl::Prop<&P::CharCase, &P::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&P::ClearKey, &P::SetClearKey>("ClearKey", 0),
    rtl::Prop<&P::EchoMode, &P::SetEchoMode>("EchoMode", eemNormal),
    rtl::Prop<&P::HideSelection, &P::SetHideSelection>("HideSelection", true),
    rtl::Prop<&P::ImeMode, &P::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&P::ImeName, &P::SetImeName>("ImeName"),
    rtl::Prop<&P::IncrementalSearch, &P::SetIncrementalSearch>("IncrementalSearch", true),
    rtl::Prop<&P::LookupItems, &P::SetLookupItems>("LookupItems"),
    rtl::Prop<&P::LookupItemsSorted, &P::SetLookupItemsSorted>("LookupItemsSorted", false),
    rtl::Prop<&P::MaxLength, &P::SetMaxLength>("MaxLength").StoredIf<&P::IsMaxLengthStored>(),
    rtl::Prop<&P::OEMConvert, &P::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&P::PasswordChar, &P::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&P::ReadOnly, &P::SetReadOnly>("ReadOnly").StoredIf<&P::IsReadOnlyStored>(),
    rtl::Prop<&P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing>("UseLeftAlignmentOnEditing")
        .StoredIf<&P::IsUseLeftAlignmentOnEditingStored>(),
    rtl::Prop<&P::ValidateOnEnter, &P::SetValidateOnEnter>("ValidateOnEnter", false),
    rtl::Prop<&P::OnChange, &P::OnChange>("OnChange"),
    rtl::Prop<&P::OnEditValueChanged, &P::OnEditValueChanged>("OnEditValueChanged"),
    rtl::Prop<&P::OnNewLookupDisplayText, &P::OnNewLookupDisplayText>("OnNewLookupDisplayText"),
    rtl::Prop<&P::OnValidate, &P::OnValidate>("OnValidate"),
};

const char* const kTextEditDescription = "TextEdit|Represents a single line text editor";

}  // namespace

// The property tables are registered before the class is entered in the editor registry and the
// filter controller.
void InitializecxTextEdit() {
  rtl::RegisterProperties(TcxTextEditPropertiesValues::StaticClass(), kValuesProps);
  rtl::RegisterProperties(TcxTextEditProperties::StaticClass(), kTextEditProps);
  GetEditPropertiesRegistry()->Register(&TcxTextEditProperties::StaticClass(),
                                        cxGetResourceString(kTextEditDescription));
  RegisterTextEditControlProperties();
  FilterEditsController()->Register(TcxTextEditProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterTextEditHelper>());
}

// Undoes the two registry entries in the reverse order. The filter entry must be named with the
// same properties class and helper it was registered with.
void FinalizecxTextEdit() {
  FilterEditsController()->Unregister(TcxTextEditProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterTextEditHelper>());
  GetEditPropertiesRegistry()->Unregister(&TcxTextEditProperties::StaticClass());
}

}  // namespace editors
