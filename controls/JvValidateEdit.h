// The validating edit: accepts only the characters of its display format,
// keeps the entered text apart from its decorated display, converts
// between text and Value, holds numbers inside optional bounds, and can
// colour the text past critical points.
#pragma once

#include <string>

#include "controls/JvEdit.h"
#include "platform/rtl/Variant.h"

namespace controls {

// The enumerators count up from 0 in the order written, so dfAlphabetic is 0 and dfFloatFixed is
// 18. A new format goes at the end; put in the middle, it renumbers all those after it.
enum TJvValidateEditDisplayFormat : uint8_t {
  dfAlphabetic, dfAlphaNumeric, dfBinary, dfCheckChars, dfCurrency, dfCustom, dfFloat, dfFloatGeneral, dfHex,
  dfInteger, dfNonCheckChars, dfNone, dfOctal, dfPercent, dfScientific, dfYear, dfDecimal, dfIdentifier,
  dfFloatFixed
};
enum TJvValidateEditCriticalPointsCheck : uint8_t { cpNone, cpMinValue, cpMaxValue, cpBoth };

// The argument selects the overload by its enum type; any value of that type will do.
const rtl::TTypeInfo* TypeInfoOf(TJvValidateEditDisplayFormat);
const rtl::TTypeInfo* TypeInfoOf(TJvValidateEditCriticalPointsCheck);

using TJvCustomTextValidateEvent = rtl::TMethod<rtl::TObject*, char, const std::string&, Integer, bool&>;
using TJvCustomIsValidEvent = rtl::TMethod<rtl::TObject*, bool&>;
using TJvCustomDecimalRoundingEvent = rtl::TMethod<rtl::TObject*, double&, double>;

class TJvValidateEditCriticalPoints : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TJvValidateEditCriticalPoints, rtl::TPersistent)
 public:
  TJvValidateEditCriticalPointsCheck CheckPoints() const { return FCheckPoints; }
  void SetCheckPoints(TJvValidateEditCriticalPointsCheck Value);
  gui::TColor ColorAbove() const { return FColorAbove; }
  void SetColorAbove(gui::TColor Value);
  gui::TColor ColorBelow() const { return FColorBelow; }
  void SetColorBelow(gui::TColor Value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value);
  // Public fields without a setter: a write stores the flag and runs no other code, so nobody is
  // told that it changed.
  bool MaxValueIncluded = false;
  bool MinValueIncluded = false;
  rtl::TNotifyEvent OnChange;
  void Assign(rtl::TPersistent* Source) override;

 private:
  void Changed();
  TJvValidateEditCriticalPointsCheck FCheckPoints = cpNone;
  gui::TColor FColorAbove = gui::clBlue;
  gui::TColor FColorBelow = gui::clRed;
  double FMaxValue = 0, FMinValue = 0;
};

class TJvCustomValidateEdit;

class TJvValidateEditDataConnector : public TJvFieldDataConnector {
  RTL_DECLARE_CLASS(TJvValidateEditDataConnector, TJvFieldDataConnector)
 public:
  // Holds the edit by a bare pointer and takes no ownership, so the connector must not be used
  // once the edit is gone.
  explicit TJvValidateEditDataConnector(TJvCustomValidateEdit* Edit) : FEdit(Edit) {}
  const rtl::Variant& NullValue() const { return FNullValue; }
  void SetNullValue(const rtl::Variant& Value);
  // FNullValue starts as an empty variant, which stands for "no null value chosen"; anything else
  // put there makes this true.
  bool IsNullValueStored() const { return !FNullValue.IsEmpty(); }
  void Assign(rtl::TPersistent* Source) override;

 protected:
  void ShowFieldValue() override;
  void StoreControlValue() override;

 private:
  TJvCustomValidateEdit* FEdit;
  rtl::Variant FNullValue;
};

class TJvCustomValidateEdit : public TJvCustomEdit {
  RTL_DECLARE_CLASS(TJvCustomValidateEdit, TJvCustomEdit)
 public:
  // Passes the owner on and nothing more. FCriticalPoints is still null when this constructor
  // ends, so set-up that needs it belongs in Construct or later.
  explicit TJvCustomValidateEdit(rtl::TComponent* AOwner) : TJvCustomEdit(AOwner) {}

  TJvValidateEditDisplayFormat DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(TJvValidateEditDisplayFormat Value);
  // Returns a reference into the control, not a copy. It shows later changes to FEditText and must
  // not outlive the control; copy the text to keep an older state.
  const std::string& EditText() const { return FEditText; }
  void SetEditText(const std::string& Value);
  // Not const, unlike AsFloat and AsInteger, so code that holds a const edit has to read through
  // those two.
  rtl::Variant Value();
  void SetValue(const rtl::Variant& Value);
  const std::string& CheckChars() const { return FCheckChars; }
  void SetCheckChars(const std::string& Value);
  bool IsCheckCharsStored() const;
  rtl::Cardinal DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(rtl::Cardinal Value);
  const std::string& DisplayPrefix() const { return FDisplayPrefix; }
  void SetDisplayPrefix(const std::string& Value);
  const std::string& DisplaySuffix() const { return FDisplaySuffix; }
  void SetDisplaySuffix(const std::string& Value);
  bool HasMaxValue() const { return FHasMaxValue; }
  void SetHasMaxValue(bool Value);
  bool HasMinValue() const { return FHasMinValue; }
  void SetHasMinValue(bool Value);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value);
  bool TrimDecimals() const { return FTrimDecimals; }
  void SetTrimDecimals(bool Value);
  bool ZeroEmpty() const { return FZeroEmpty; }
  void SetZeroEmpty(bool Value);
  bool AllowEmpty() const { return FAllowEmpty; }
  // SetAllowEmpty and SetAutoAlignment only store their flag. Neither one touches the text or
  // alignment already on show.
  void SetAllowEmpty(bool Value) { FAllowEmpty = Value; }
  bool AutoAlignment() const { return FAutoAlignment; }
  void SetAutoAlignment(bool Value) { FAutoAlignment = Value; }
  TJvValidateEditCriticalPoints* CriticalPoints() const { return FCriticalPoints; }
  // Copies the settings into the control's own object, so the caller keeps ownership of Value.
  // FCriticalPoints must already exist, since it is dereferenced without a test.
  void SetCriticalPoints(TJvValidateEditCriticalPoints* Value) { FCriticalPoints->Assign(Value); }
  // The window text; writing commits.
  std::string DisplayedText() { return GetText(); }
  void SetDisplayedText(const std::string& Value) { WriteEditText(Value); }

  // The handlers answer through their reference arguments: OnCustomValidate and OnIsValid by
  // writing the bool, OnDecimalRounding by writing the first double. The caller therefore has to
  // set that variable before it fires the event.
  TJvCustomTextValidateEvent OnCustomValidate;
  rtl::TNotifyEvent OnValueChanged;
  TJvCustomIsValidEvent OnIsValid;
  TJvCustomDecimalRoundingEvent OnDecimalRounding;

  // Key comes in by reference, so an override can replace the character as well as accept or
  // refuse it.
  virtual bool AcceptsChar(const std::string& TextBefore, char& Key, Integer Position);
  virtual std::string FilterAcceptedChars(const std::string& Text);
  virtual bool PassesCriticalPoints();
  bool IsNumeric() const;
  // The stored text as a number, and as a 64-bit integer.
  double AsFloat() const;
  rtl::Int64 AsInteger() const;
  void SetAsInteger(rtl::Int64 Value);
  void SetAsFloat(double Value);

  void WriteEditText(const std::string& Value) override;
  void Loaded() override;
  void Assign(rtl::TPersistent* Source) override;
  void Dispatch(rtl::TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  TJvFieldDataConnector* MakeDataConnector() override;
  void Change() override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void FocusReceived(win::HWND PreviousWnd) override;
  void FocusLost(win::HWND NextWnd) override;

 private:
  std::string StripDecoration(const std::string& Text) const;
  void DisplayText();
  // Takes its text by value, so FEditText can be passed in and the copy altered while the stored
  // text stays as it was.
  void ShowText(std::string S);
  void EnforceMaxValue();
  void EnforceMinValue();
  void SetCheckCharsFor(TJvValidateEditDisplayFormat Format);
  void ApplyCriticalColor();
  void CriticalPointsChanged(rtl::TObject* Sender);
  void FontChanged(rtl::TObject* Sender);
  // True while the properties are still being read from the stream. They arrive one at a time
  // then, so a bound or format may not yet agree with the rest.
  bool IsLoading() const { return ComponentState().Contains(rtl::csLoading); }
  double Displayed(double Value);
  bool SelectionEmpty();

  // The initial format and the initial FCheckChars belong together: an integer edit that takes
  // digits. Change one initialiser and the other has to follow.
  TJvValidateEditDisplayFormat FDisplayFormat = dfInteger;
  std::string FEditText, FOldValue, FCheckChars = "01234567890";
  std::string FDisplayPrefix, FDisplaySuffix;
  rtl::Cardinal FDecimalPlaces = 0;
  // Whether a bound exists is kept apart from its value, so 0 can be a real bound. FHasMinValue
  // true with FMinValue 0 means "not below zero", while FHasMinValue false means no lower bound,
  // whatever FMinValue holds.
  bool FHasMaxValue = false, FHasMinValue = false;
  double FMaxValue = 0, FMinValue = 0;
  bool FTrimDecimals = false, FZeroEmpty = false, FAllowEmpty = false, FAutoAlignment = true;
  TJvValidateEditCriticalPoints* FCriticalPoints = nullptr;
  bool FSelfChange = false, FEnforcing = false;
  rtl::Word FLastKeyDown = 0;
  bool FDecimalKeyMismatch = false;
  gui::TColor FStandardFontColor = gui::clWindowText;
  rtl::TNotifyEvent FOldFontChange;
};

// Adds no state or behaviour, just a class of its own with the inherited constructors. Changes in
// behaviour belong in TJvCustomValidateEdit.
class TJvValidateEdit : public TJvCustomValidateEdit {
  RTL_DECLARE_CLASS(TJvValidateEdit, TJvCustomValidateEdit)
 public:
  using TJvCustomValidateEdit::TJvCustomValidateEdit;
};

void InitializeJvValidateEdit();
void FinalizeJvValidateEdit();

}  // namespace controls
