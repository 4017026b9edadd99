/*
 * Implements an edit control that keeps a bare value in FEditText and shows it in the window
 * formatted, with prefix and suffix. KeyPress lets through what AcceptsChar allows, and Change
 * copies the typed text back into FEditText. Focus loss, paste and most property writes go through
 * SetEditText, which filters, enforces the limits, calls DisplayText and ShowText, then fires
 * OnValueChanged. FSelfChange marks the control's own writes so that Change does not take
 * formatted text for the value. Handlers may free the edit, so methods test a TObjectWatch after
 * calls that can run one. The connector carries values to and from a field.
 */
#include "controls/JvValidateEdit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/JvCaret.h"
#include "controls/JvSupportUtils.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/user/Input.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/MessageLoop.h"

RTL_IMPLEMENT_CLASS(controls::TJvValidateEditCriticalPoints)
RTL_IMPLEMENT_CLASS(controls::TJvValidateEditDataConnector)
RTL_IMPLEMENT_CLASS(controls::TJvCustomValidateEdit)
RTL_IMPLEMENT_CLASS(controls::TJvValidateEdit)

namespace controls {

namespace {

using F = TJvValidateEditDisplayFormat;

bool In(F f, std::initializer_list<F> set) {
  for (F x : set)
    if (x == f) return true;
  return false;
}

// The formats treated as numbers: limits, blanking of zero, critical colours and automatic right
// alignment apply to these alone. A format added to the enum stays outside all of that until it is
// listed here.
constexpr std::initializer_list<F> kNumeric = {dfBinary,  dfCurrency, dfFloat,      dfFloatGeneral,
                                              dfHex,     dfInteger,  dfOctal,      dfPercent,
                                              dfScientific, dfYear,  dfDecimal,    dfFloatFixed};

char DecimalSeparator() { return rtl::FormatSettings.DecimalSeparator; }

int BaseOf(F f) { return f == dfBinary ? 2 : f == dfHex ? 16 : f == dfOctal ? 8 : 10; }

double Lenient(const std::string& Text) { return double(PlainTextToFloat(Text, 0)); }

// The whole text must be a decimal integer: "42" gives 42, while "42.5" gives 0 and not 42.
rtl::Int64 DecimalInt64(const std::string& Text) { return rtl::StrToInt64Def(Text, 0); }

// X without its fraction as a 64-bit integer, clamped to that range before
// it is converted (a number past it has no integer of its own); NaN is 0.
rtl::Int64 SaturatedInt64(double X) {
  // NaN has to go first: both comparisons below are false for it, and converting NaN to an integer
  // is undefined.
  if (std::isnan(X)) return 0;
  // The bound is 2^63, which a double holds exactly, whereas INT64_MAX has no exact double. Hence
  // >=, since 2^63 itself no longer fits.
  if (X >= 9223372036854775808.0) return INT64_MAX;
  if (X <= -9223372036854775808.0) return INT64_MIN;
  return rtl::Int64(X);
}

// The text as a currency amount in ten-thousandths: currency string,
// grouping and blanks dropped; brackets or a minus make it negative; 0 for
// text that is no amount.
rtl::Currency CurrencyOf(const std::string& Text) {
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  std::string t = Text;
  // The emptiness test keeps the loop finite: an empty string is found at 0 each time and erasing
  // it removes nothing.
  if (!fs.CurrencyString.empty())
    for (size_t p; (p = t.find(fs.CurrencyString)) != std::string::npos;) t.erase(p, fs.CurrencyString.size());
  bool negative = false;
  std::string kept;
  for (char c : t) {
    // An opening bracket or a minus anywhere makes the amount negative; a closing bracket is just
    // dropped. With "$" as currency string and "." as separator, "($1,234.56)" keeps "1234.56" and
    // ends as -12345600.
    if (c == '(' || c == ')' || c == '-') negative = negative || c != ')';
    else if ((c >= '0' && c <= '9') || c == fs.DecimalSeparator) kept += c;
  }
  rtl::Extended v = 0;
  if (kept.empty() || !TextToFloatWithSeparator(kept, fs.DecimalSeparator, v)) return 0;
  // Rounding comes before the conversion, which cuts fractions: a product that lands just under a
  // whole number would otherwise lose one ten-thousandth. The kept text has no sign, so units is
  // not negative here and can be negated even when clamped to the top of the range.
  const rtl::Currency units = rtl::Currency(SaturatedInt64(std::round(double(v) * 10000.0)));
  return negative ? -units : units;
}

std::string FormatFloat(const char* Fmt, rtl::Cardinal Places, double Value) {
  // Places past the largest integer are clamped, not wrapped to a negative
  // precision, which would mean the format's default.
  return rtl::Format(Fmt, {Integer(std::min<rtl::Cardinal>(Places, INT32_MAX)), Value});
}

}  // namespace

// ------------------------------------------------------------ critical points

void TJvValidateEditCriticalPoints::Changed() {
  if (OnChange) OnChange(this);
}
// The setters of this class leave early on an equal value, so OnChange means a real change.
// Changed comes last because its handler may free the object.
void TJvValidateEditCriticalPoints::SetCheckPoints(TJvValidateEditCriticalPointsCheck Value) {
  if (Value == FCheckPoints) return;
  FCheckPoints = Value;
  Changed();
}
void TJvValidateEditCriticalPoints::SetColorAbove(gui::TColor Value) {
  if (Value == FColorAbove) return;
  FColorAbove = Value;
  Changed();
}
void TJvValidateEditCriticalPoints::SetColorBelow(gui::TColor Value) {
  if (Value == FColorBelow) return;
  FColorBelow = Value;
  Changed();
}
void TJvValidateEditCriticalPoints::SetMaxValue(double Value) {
  if (Value == FMaxValue) return;
  FMaxValue = Value;
  Changed();
}
void TJvValidateEditCriticalPoints::SetMinValue(double Value) {
  if (Value == FMinValue) return;
  FMinValue = Value;
  Changed();
}
// The values go through the setters, so each one that differs runs OnChange by itself, and a
// handler can see some values new and others still old.
void TJvValidateEditCriticalPoints::Assign(rtl::TPersistent* Source) {
  if (auto* other = dynamic_cast<TJvValidateEditCriticalPoints*>(Source)) {
    // Each change runs OnChange, which may free either object.
    const rtl::TObjectWatch alive(this), otherAlive(other);
    const auto there = [&] { return alive.Alive() && otherAlive.Alive(); };
    SetCheckPoints(other->CheckPoints());
    if (there()) SetColorAbove(other->ColorAbove());
    if (there()) SetColorBelow(other->ColorBelow());
    if (there()) SetMaxValue(other->MaxValue());
    if (there()) SetMinValue(other->MinValue());
    return;
  }
  // Reached for a source of another class and for null, as the cast yields null for both.
  inherited::Assign(Source);
}

// ------------------------------------------------------------ connector

void TJvValidateEditDataConnector::SetNullValue(const rtl::Variant& Value) {
  // Type and text must both match. An integer 5 and a string "5" read the same but differ in type,
  // so that counts as a change and reloads the field.
  if (Value.VarType() == FNullValue.VarType() && Value.AsString() == FNullValue.AsString()) return;
  FNullValue = Value;
  ReloadFromSource();
}

void TJvValidateEditDataConnector::Assign(rtl::TPersistent* Source) {
  // The source's answers may free the edit, and this connector with it.
  const rtl::TObjectWatch alive(this), otherAlive(Source);
  inherited::Assign(Source);
  if (!alive.Alive() || !otherAlive.Alive()) return;
  // The null value is taken after the base part, and only while both objects still exist, since it
  // is read from the source.
  if (auto* other = dynamic_cast<TJvValidateEditDataConnector*>(Source)) SetNullValue(other->NullValue());
}

// Every answer of the source may free the edit, and this connector with it.
void TJvValidateEditDataConnector::ShowFieldValue() {
  const rtl::TObjectWatch alive(this);
  // The answer goes into a local before the watch is tested: FEdit is a member of this connector
  // and must not be touched once the connector is gone.
  const bool valid = Field()->IsValid();
  if (!alive.Alive()) return;
  if (!valid) {
    // Read-only first: the text fires OnChange, whose handler may free the
    // edit.
    FEdit->SetReadOnly(false);
    FEdit->SetText("");
    return;
  }
  const bool canModify = Field()->CanModify();
  if (!alive.Alive()) return;
  FEdit->SetReadOnly(!canModify);
  const bool null = Field()->IsNull();
  if (!alive.Alive()) return;
  if (null) {
    // A null field shows NullValue if one is set, otherwise a blank edit.
    if (!FNullValue.IsNull()) FEdit->SetValue(FNullValue);
    else FEdit->SetText("");
  } else {
    // Fetching the value may free the connector as well, so it is held in a local and handed over
    // only after the test.
    const rtl::Variant value = Field()->Value();
    if (alive.Alive()) FEdit->SetValue(value);
  }
}

void TJvValidateEditDataConnector::StoreControlValue() {
  const rtl::TObjectWatch alive(this);
  // The order of the && matters: the watch is tested between the two questions to the field,
  // because Field() itself needs a living connector. The next line tests it once more for the
  // second question.
  const bool valid = Field()->IsValid() && alive.Alive() && Field()->CanModify();
  if (!valid || !alive.Alive()) return;
  const rtl::Variant value = FEdit->Value();
  // A null from the edit is stored as NullValue where one is set. With neither, the field is left
  // as it is and its present value is shown again.
  if (!value.IsNull()) Field()->SetValue(value);
  else if (!FNullValue.IsNull()) Field()->SetValue(FNullValue);
  else ShowFieldValue();
}

// ------------------------------------------------------------ the edit

void TJvCustomValidateEdit::Construct() {
  inherited::Construct();
  // Must be false before WriteEditText below, which returns at once while the flag is set.
  FSelfChange = false;
  FAutoAlignment = true;
  // Has to exist before the first WriteEditText, because that ends in DisplayText, which reads the
  // check points.
  FCriticalPoints = rtl::Create<TJvValidateEditCriticalPoints>();
  FCriticalPoints->OnChange = rtl::TNotifyEvent(this, &TJvCustomValidateEdit::CriticalPointsChanged);
  FDisplayFormat = dfInteger;
  FCheckChars = "01234567890";
  SetAlignment(gui::taRightJustify);
  FEditText.clear();
  // Runs the full SetEditText path on an empty text, so the window starts out with whatever the
  // integer format shows for it.
  WriteEditText("");
  SetAutoSize(true);
  FStandardFontColor = Font()->Color();
  // The handler already on the font is kept and called from FontChanged; replacing it outright
  // would cut off whoever installed it.
  FOldFontChange = Font()->OnChange();
  Font()->SetOnChange(rtl::TNotifyEvent(this, &TJvCustomValidateEdit::FontChanged));
  // Asks which character the keypad's decimal key gives, 0 meaning none. If the layout gives "."
  // while the locale uses ",", the flag is set and AcceptsChar swaps the character. The comparison
  // is made once, here.
  const win::UINT keypad = win::MapVirtualKeyA(win::VK_DECIMAL, 2);
  FDecimalKeyMismatch = keypad != 0 && char(keypad) != DecimalSeparator();
}

void TJvCustomValidateEdit::Destruct() {
  rtl::FreeAndNil(FCriticalPoints);
  inherited::Destruct();
}

TJvFieldDataConnector* TJvCustomValidateEdit::MakeDataConnector() {
  return rtl::Create<TJvValidateEditDataConnector>(this);
}

// Whatever colour the font has now becomes the normal one that ApplyCriticalColor returns to. That
// method must therefore detach this handler while it sets a critical colour.
void TJvCustomValidateEdit::FontChanged(rtl::TObject* Sender) {
  FStandardFontColor = Font()->Color();
  if (FOldFontChange) FOldFontChange(Sender);
}

void TJvCustomValidateEdit::CriticalPointsChanged(rtl::TObject*) {
  ApplyCriticalColor();
  Invalidate();
}

bool TJvCustomValidateEdit::IsNumeric() const { return In(FDisplayFormat, kNumeric); }

// Without a window handle there is no selection to ask about, so it counts as empty.
bool TJvCustomValidateEdit::SelectionEmpty() { return !HandleAllocated() || SelLength() == 0; }

// ------------------------------------------------------------ characters

bool TJvCustomValidateEdit::AcceptsChar(const std::string& T, char& K, Integer P) {
  // T is the text without decoration, and P is the position, counted from 1, at which K would go
  // in. K is a reference and may come back changed, to the decimal separator or from "(" to "-",
  // so callers must use K after the call and not their own copy.
  const char sep = DecimalSeparator();
  if (FLastKeyDown == win::VK_DECIMAL && FDecimalKeyMismatch) K = sep;
  auto has = [&T](char c) { return T.find(c) != std::string::npos; };
  auto inChecks = [this](char c) { return FCheckChars.find(c) != std::string::npos; };
  // A sign is allowed only in first place and only if T does not hold the same sign yet. A
  // selection lifts the second condition, since the typed character replaces what is selected.
  auto sign = [&](char c) { return (c == '+' || c == '-') && P == 1 && (!has(c) || !SelectionEmpty()); };
  switch (FDisplayFormat) {
    case dfAlphabetic:
      return win::IsCharAlphaA(K) != 0;
    case dfAlphaNumeric:
      return win::IsCharAlphaNumericA(K) != 0;
    case dfBinary:
    case dfCheckChars:
    case dfHex:
    case dfOctal:
    case dfYear:
      return inChecks(K);
    case dfNonCheckChars:
      return !inChecks(K);
    case dfNone:
      return true;
    case dfCustom: {
      bool valid = true;
      if (OnCustomValidate) OnCustomValidate(this, K, T, P, valid);
      return valid;
    }
    case dfInteger:
      return inChecks(K) || sign(K);
    case dfFloat:
    case dfFloatGeneral:
    case dfPercent:
    case dfDecimal:
    case dfFloatFixed:
      // The separator is tested before the check characters because those contain it too: the
      // other way round, "1.5" would take a second point.
      if (K == sep) return !has(sep);
      return inChecks(K) || sign(K);
    case dfCurrency: {
      const rtl::Byte neg = rtl::FormatSettings.NegCurrFormat;
      const bool bracket = neg == 0 || neg == 4 || neg == 14 || neg == 15;
      // Where the locale writes negative amounts in brackets, an opening bracket at the start is
      // taken as a minus. It then meets the position test below with the default place, 1.
      if (K == '(' && P == 1 && bracket) K = '-';
      if (K == sep) return !has(sep);
      if (K == '-') {
        Integer at = 1;
        switch (neg) {
          case 2: at = 2; break;
          case 12: at = 3; break;
          case 3: case 7: case 10: case 11: at = Integer(T.size()); break;
          case 6: at = Integer(T.size()) - 1; break;
          case 13: at = Integer(T.size()) - 2; break;
          default: at = 1;
        }
        // The place of the minus follows the locale's negative currency pattern: with pattern 2 it
        // is accepted only at position 2, with 12 only at 3. In bracket patterns a "(" in the text
        // stands for the sign already given, so that is what is looked for.
        return P == at && (!has(bracket ? '(' : '-') || !SelectionEmpty());
      }
      return inChecks(K);
    }
    case dfScientific: {
      const size_t e = T.find_first_of("eE");
      if (K == sep) {
        if (e == std::string::npos) return !has(sep);
        // The index e counts from 0 and P from 1, so P <= e + 1 means in front of the exponent
        // letter. In "12e5", e is 2: position 3 takes a separator if "12" has none, position 4
        // does not.
        return size_t(P) <= e + 1 && T.substr(0, e).find(sep) == std::string::npos;
      }
      // One exponent letter at most, and never as the first character.
      if (K == 'e' || K == 'E') return e == std::string::npos && P > 1;
      // A sign fits at the very start or right after the exponent letter, which in "12e5" is
      // position 4.
      if (K == '+' || K == '-') return P == 1 || (e != std::string::npos && size_t(P) == e + 2);
      // The check characters of this format include both exponent letters, so they are ruled out
      // here again; otherwise the fallback would let through what was refused above.
      return (K >= '0' && K <= '9') || (inChecks(K) && K != 'e' && K != 'E');
    }
    case dfIdentifier:
      if (P == 1) return K == '_' || win::IsCharAlphaA(K);
      return inChecks(K);
  }
  return false;
}

// Each character is offered with the raw text before it, not with what has been kept so far, so
// positions count dropped characters. In integer format "x-5" gives "5", because the minus stands
// at position 2. Grouping falls away the same way: with "." as separator, float format turns
// "1,234.50" into "1234.50".
std::string TJvCustomValidateEdit::FilterAcceptedChars(const std::string& Text) {
  std::string result;
  for (size_t i = 0; i < Text.size(); ++i) {
    char k = Text[i];
    if (AcceptsChar(Text.substr(0, i), k, Integer(i + 1))) result += k;
  }
  return result;
}

// Takes off one occurrence of each part at most. Prefix and suffix are the outermost, as ShowText
// adds them last, so they go before the currency string. With prefix "~" and suffix " kg", "~12
// kg" becomes "12". A part that is empty or absent leaves the text alone.
std::string TJvCustomValidateEdit::StripDecoration(const std::string& Text) const {
  std::string s = Text;
  auto dropEnd = [&s](const std::string& x) {
    if (!x.empty() && s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0)
      s.erase(s.size() - x.size());
  };
  auto dropStart = [&s](const std::string& x) {
    if (!x.empty() && s.compare(0, x.size(), x) == 0) s.erase(0, x.size());
  };
  dropEnd(FDisplaySuffix);
  dropStart(FDisplayPrefix);
  dropEnd(rtl::FormatSettings.CurrencyString);
  dropStart(rtl::FormatSettings.CurrencyString);
  return s;
}

// ------------------------------------------------------------ values

double TJvCustomValidateEdit::AsFloat() const {
  // Works from FEditText and not from the window, so prefix, suffix and display rounding have no
  // part in it. The text is read by the rules of the current format, which is why SetDisplayFormat
  // has to convert old text itself.
  switch (FDisplayFormat) {
    case dfBinary:
    case dfHex:
    case dfOctal:
      return double(BaseToValue(FEditText, BaseOf(FDisplayFormat)));
    case dfCurrency:
      return double(CurrencyOf(FEditText)) / 10000.0;
    case dfScientific: {
      const size_t e = FEditText.find_first_of("eE");
      if (e == std::string::npos) return Lenient(FEditText);
      // Mantissa and exponent are read apart and combined: "1.5e3" gives 1.5 * 10^3 = 1500.
      // Further exponent letters are removed first, as typed text reaches FEditText through Change
      // without being filtered.
      std::string exponent = FEditText.substr(e + 1);
      exponent.erase(std::remove_if(exponent.begin(), exponent.end(), [](char c) { return c == 'e' || c == 'E'; }),
                     exponent.end());
      return Lenient(FEditText.substr(0, e)) * std::pow(10.0, Lenient(exponent));
    }
    default:
      return Lenient(FEditText);
  }
}

rtl::Int64 TJvCustomValidateEdit::AsInteger() const {
  if (In(FDisplayFormat, {dfBinary, dfHex, dfOctal})) return BaseToValue(FEditText, BaseOf(FDisplayFormat));
  return DecimalInt64(FEditText);
}

void TJvCustomValidateEdit::SetAsInteger(rtl::Int64 N) {
  if (In(FDisplayFormat, {dfBinary, dfHex, dfOctal})) {
    // The magnitude is formed in unsigned arithmetic, since negating the lowest Int64 as a signed
    // number would overflow. Limits are not looked at in this branch; SetEditText enforces them
    // afterwards.
    SetEditText(N < 0 ? "-" + ValueToBase(0, BaseOf(FDisplayFormat), 0 - uint64_t(N))
                      : ValueToBase(0, BaseOf(FDisplayFormat), uint64_t(N)));
    return;
  }
  if (IsNumeric()) {
    // Converting the limit drops its fraction: with a maximum of 10.7, a value of 20 becomes 10.
    if (FHasMaxValue && double(N) > FMaxValue) N = SaturatedInt64(FMaxValue);
    else if (FHasMinValue && double(N) < FMinValue) N = SaturatedInt64(FMinValue);
  }
  SetEditText(rtl::IntToStr(N));
}

void TJvCustomValidateEdit::SetAsFloat(double X) {
  if (In(FDisplayFormat, {dfBinary, dfHex, dfOctal})) {
    // The fraction is cut, not rounded, because these formats hold whole numbers.
    SetAsInteger(SaturatedInt64(X));
    return;
  }
  if (!IsNumeric()) {
    SetEditText(rtl::FloatToStr(X));
    return;
  }
  if (FHasMaxValue && X > FMaxValue) X = FMaxValue;
  else if (FHasMinValue && X < FMinValue) X = FMinValue;
  // Each branch makes a text that SetEditText strips and filters back to a bare value. In float
  // format with 2 places, 1234.567 becomes "1,234.57" and is kept as "1234.57" in a locale using
  // "." and ",". So the decimal places round the value itself here, not just what is shown.
  switch (FDisplayFormat) {
    case dfInteger:
    case dfYear:
      SetEditText(rtl::IntToStr(SaturatedInt64(X)));
      break;
    case dfCurrency: SetEditText(FormatFloat("%.*m", FDecimalPlaces, X)); break;
    case dfFloat:
    case dfPercent: SetEditText(FormatFloat("%.*n", FDecimalPlaces, X)); break;
    case dfFloatGeneral: SetEditText(FormatFloat("%.*g", FDecimalPlaces, X)); break;
    case dfFloatFixed: SetEditText(FormatFloat("%.*f", FDecimalPlaces, X)); break;
    case dfScientific: SetEditText(rtl::Format("%e", {X})); break;
    default: SetEditText(rtl::FloatToStr(X)); break;
  }
}

rtl::Variant TJvCustomValidateEdit::Value() {
  switch (FDisplayFormat) {
    case dfCurrency:
      return rtl::VarFromCurrency(CurrencyOf(FEditText));
    case dfFloat:
    case dfFloatGeneral:
    case dfPercent:
    case dfScientific:
    case dfDecimal:
    case dfFloatFixed:
      return AsFloat();
    case dfInteger:
    case dfYear: {
      // Integer is narrower than the Int64 of AsInteger: a text that is no number, or one like
      // "3000000000" that does not fit, gives 0.
      Integer v = 0;
      return rtl::TryStrToInt(FEditText, v) ? v : 0;
    }
    case dfHex: {
      // Up to eight hex digits are taken as a 32-bit pattern, so "FFFFFFFF" gives -1 and "7F"
      // gives 127. An empty text, a ninth digit or a foreign character gives 0.
      const bool valid = !FEditText.empty() && FEditText.size() <= 8 &&
                         FEditText.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
      return valid ? Integer(uint32_t(BaseToValue(FEditText, 16))) : 0;
    }
    default:
      // The remaining formats, binary and octal among them, return text, taken from the window and
      // not from FEditText.
      return StripDecoration(GetText());
  }
}

void TJvCustomValidateEdit::SetValue(const rtl::Variant& Value) {
  // Null or nothing clears the edit; converting either to a number or a
  // text would raise from a property write.
  if (Value.IsNull() || Value.IsEmpty()) {
    SetEditText("");
    return;
  }
  // Formats that hold whole numbers take the 64-bit route, so large integers do not lose digits in
  // a double.
  if (In(FDisplayFormat, {dfBinary, dfHex, dfInteger, dfOctal, dfYear})) SetAsInteger(Value.AsInt64());
  else if (IsNumeric()) SetAsFloat(Value.AsDouble());
  else SetEditText(Value.AsString());
}

// ------------------------------------------------------------ committing

void TJvCustomValidateEdit::SetEditText(const std::string& Value) {
  // Stripping has to come before filtering: a prefix may contain characters the format accepts,
  // and those would end up in the value.
  FEditText = FilterAcceptedChars(StripDecoration(Value));
  // A short year is widened only if the result can stand: the maximum must lie beyond the century
  // window and the length must have room for four digits. With a window of 50, a maximum of 99
  // leaves two-digit years alone.
  if (FDisplayFormat == dfYear &&
      (!FHasMaxValue || FMaxValue > 2000 + rtl::FormatSettings.TwoDigitYearCenturyWindow) &&
      (MaxLength() == 0 || MaxLength() > 3))
    FEditText = rtl::IntToStr(Integer(
        MakeYear4Digit(Integer(rtl::StrToIntDef(FEditText, 0)), rtl::FormatSettings.TwoDigitYearCenturyWindow)));
  // Showing the value fires OnChange, and OnValueChanged follows: either
  // may free the edit.
  const rtl::TObjectWatch alive(this);
  // Enforcing a limit calls SetEditText again through SetAsFloat. With a maximum of 100, "150"
  // makes that inner call store "100", show it, fire OnValueChanged and update FOldValue. The
  // outer call then finds the text equal to FOldValue, so the event does not come twice.
  if (IsNumeric()) {
    EnforceMaxValue();
    if (alive.Alive()) EnforceMinValue();
  }
  if (alive.Alive()) DisplayText();
  if (!alive.Alive()) return;
  // The comparison is by text, so "1.0" and "1.00" count as different. While loading the event is
  // held back, but FOldValue still moves on.
  if (OnValueChanged && !IsLoading() && FEditText != FOldValue) OnValueChanged(this);
  if (alive.Alive()) FOldValue = FEditText;
}

// A write that arrives while ShowText is updating the window is ignored; it would otherwise start
// another commit inside the first.
void TJvCustomValidateEdit::WriteEditText(const std::string& Value) {
  if (FSelfChange) return;
  SetEditText(Value);
}

// Written as !(x > max) so that NaN counts as within the limit. FEnforcing stops the recursion
// that SetAsFloat would cause through SetEditText. The flag is reset even if a handler throws, but
// not on an edit that has been freed.
void TJvCustomValidateEdit::EnforceMaxValue() {
  if (!FHasMaxValue || !IsNumeric() || FEnforcing || !(AsFloat() > FMaxValue)) return;
  const rtl::TObjectWatch alive(this);
  FEnforcing = true;
  rtl::TFinally enforced([this, &alive] {
    if (alive.Alive()) FEnforcing = false;
  });
  SetAsFloat(FMaxValue);
}

// Shares FEnforcing with EnforceMaxValue, so neither check runs inside a correction made by the
// other.
void TJvCustomValidateEdit::EnforceMinValue() {
  if (!FHasMinValue || !IsNumeric() || FEnforcing || !(AsFloat() < FMinValue)) return;
  const rtl::TObjectWatch alive(this);
  FEnforcing = true;
  rtl::TFinally enforced([this, &alive] {
    if (alive.Alive()) FEnforcing = false;
  });
  SetAsFloat(FMinValue);
}

// Lets OnDecimalRounding replace the number to be shown; FEditText keeps the unrounded one.
// FocusLost commits the window text, though, so the rounded number becomes the value when focus
// leaves.
double TJvCustomValidateEdit::Displayed(double Value) {
  if (!OnDecimalRounding) return Value;
  double rounded = Value;
  OnDecimalRounding(this, rounded, Value);
  return rounded;
}

void TJvCustomValidateEdit::DisplayText() {
  // Comes before the number formats, which would show an empty text as zero: integer format would
  // print "0".
  if (FAllowEmpty && FEditText.empty()) {
    ShowText("");
    return;
  }
  // Hex is left out, so a hex zero stays visible. An empty text passed to ShowText still gets
  // prefix and suffix.
  if (IsNumeric() && FDisplayFormat != dfHex && AsFloat() == 0 && FZeroEmpty) {
    ShowText("");
    return;
  }
  // The rounding handler and the change the text makes may free the edit:
  // the value is rounded first, and nothing of the edit is read after a
  // handler that freed it.
  const rtl::TObjectWatch alive(this);
  double value = 0;
  switch (FDisplayFormat) {
    case dfCurrency: value = Displayed(double(CurrencyOf(FEditText)) / 10000.0); break;
    case dfFloat:
    case dfFloatGeneral:
    case dfPercent:
    case dfScientific:
    case dfFloatFixed: value = Displayed(AsFloat()); break;
    default: break;
  }
  if (!alive.Alive()) return;
  std::string s;
  switch (FDisplayFormat) {
    case dfCurrency: s = FormatFloat("%.*m", FDecimalPlaces, value); break;
    case dfFloat: s = FormatFloat("%.*n", FDecimalPlaces, value); break;
    case dfFloatGeneral: s = FormatFloat("%.*g", FDecimalPlaces, value); break;
    // Only a percent sign is added and the value is not scaled: 12.5 with 2 places shows 12.50 and
    // the sign, not 1250.
    case dfPercent: s = FormatFloat("%.*n%%", FDecimalPlaces, value); break;
    case dfScientific: s = FormatFloat("%.*e", FDecimalPlaces, value); break;
    case dfFloatFixed: s = FormatFloat("%.*f", FDecimalPlaces, value); break;
    // Going through the integer also tidies the look: "007" is shown as "7".
    case dfInteger: s = rtl::IntToStr(AsInteger()); break;
    default: s = FEditText; break;
  }
  ShowText(s);
  // The watch is tested first because FCriticalPoints belongs to the edit and may be gone with it.
  if (alive.Alive() && FCriticalPoints->CheckPoints() != cpNone && IsNumeric()) ApplyCriticalColor();
}

void TJvCustomValidateEdit::ShowText(std::string S) {
  const rtl::TObjectWatch alive(this);
  // While this is set, Change leaves FEditText alone. Without it the formatted text, grouping
  // included, would replace the bare value.
  FSelfChange = true;
  rtl::TFinally selfChanged([this, &alive] {
    if (alive.Alive()) FSelfChange = false;
  });
  const char sep = DecimalSeparator();
  // Without a separator there is nothing to trim; otherwise the zeros of "100" would go.
  if (FTrimDecimals && S.find(sep) != std::string::npos) {
    std::string tail;
    // The exponent is set aside so that the zeros of the mantissa are at the end: "1.500E+003"
    // becomes "1.5", then gets "E+003" back.
    if (FDisplayFormat == dfScientific) {
      const size_t e = S.find_first_of("eE");
      if (e != std::string::npos) {
        tail = S.substr(e);
        S.erase(e);
      }
    }
    if (S.find(sep) != std::string::npos) {
      while (!S.empty() && S.back() == '0') S.pop_back();
      // If all decimals were zeros the separator is left at the end and goes too: "2.00" becomes
      // "2".
      if (!S.empty() && S.back() == sep) S.pop_back();
    }
    S += tail;
  }
  const std::string shown = FDisplayPrefix + S + FDisplaySuffix;
  // An unchanged text is not written, which spares a needless OnChange. The call names the base
  // class because this class's own WriteEditText does nothing while FSelfChange is set.
  if (shown != GetText()) TJvCustomEdit::WriteEditText(shown);
}

// ------------------------------------------------------------ properties

void TJvCustomValidateEdit::SetCheckCharsFor(F Format) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const std::string sep(1, DecimalSeparator());
  switch (Format) {
    case dfAlphabetic: FCheckChars = letters; break;
    case dfAlphaNumeric: FCheckChars = letters + "0123456789"; break;
    case dfIdentifier: FCheckChars = letters + "0123456789_"; break;
    case dfBinary: FCheckChars = "01"; break;
    case dfOctal: FCheckChars = "01234567"; break;
    case dfInteger:
    case dfYear: FCheckChars = "0123456789"; break;
    case dfHex: FCheckChars = "0123456789ABCDEFabcdef"; break;
    case dfCurrency:
    case dfFloat:
    case dfFloatGeneral:
    case dfPercent:
    case dfDecimal:
    case dfFloatFixed: FCheckChars = "0123456789" + sep; break;
    case dfScientific: FCheckChars = "0123456789Ee" + sep; break;
    case dfCustom: FCheckChars.clear(); break;
    case dfNone:
      // While loading, a set of characters already read for this format must survive. The two
      // formats below keep their set at all times, since it comes from the user of the control.
      if (!IsLoading()) FCheckChars.clear();
      break;
    case dfCheckChars:
    case dfNonCheckChars: break;
  }
}

void TJvCustomValidateEdit::SetDisplayFormat(F Value) {
  if (Value == FDisplayFormat) return;
  const F old = FDisplayFormat;
  FDisplayFormat = Value;
  // Must precede any SetEditText below, as the filter there judges the text by these characters.
  SetCheckCharsFor(Value);
  // A new alignment makes the window again, and a new length limit may cut
  // the text: the edit's handlers may free it in either.
  const rtl::TObjectWatch alive(this);
  if (FAutoAlignment) SetAlignment(IsNumeric() ? gui::taRightJustify : gui::taLeftJustify);
  if (!alive.Alive()) return;
  // Currency without decimal places takes the locale's number, but not while loading, where 0 may
  // be the value that was read.
  if (Value == dfCurrency && FDecimalPlaces == 0 && !IsLoading())
    FDecimalPlaces = rtl::FormatSettings.CurrencyDecimals;
  // A year holds four digits at most. Leaving that format lifts the limit altogether, including
  // one set by hand in the meantime.
  if (Value == dfYear) SetMaxLength(4);
  else if (old == dfYear) SetMaxLength(0);
  if (!alive.Alive()) return;

  const std::initializer_list<F> floats = {dfCurrency, dfFloat, dfFloatGeneral, dfPercent, dfDecimal, dfFloatFixed};
  const std::initializer_list<F> bases = {dfBinary, dfHex, dfOctal};
  const std::string text = FEditText;
  const bool toNumeric = IsNumeric();
  // FDisplayFormat is already the new format, so AsInteger and AsFloat would misread the old text;
  // it is read in its old base here. Binary "1010" becomes "10" in integer format, and float
  // "12.7" becomes "C" in hex, with the fraction cut. Pairs without a conversion keep their text,
  // filtered by the new rules.
  if (old == dfBinary && toNumeric && Value != dfBinary) SetAsInteger(BaseToValue(text, 2));
  else if (In(old, floats) && In(Value, bases)) SetAsFloat(Lenient(text));
  else if (old == dfHex && toNumeric) SetAsInteger(BaseToValue(text, 16));
  else if (In(old, {dfInteger, dfYear}) && In(Value, bases)) {
    // Same reading as in Value: a text outside the Integer range becomes 0.
    Integer v = 0;
    SetAsInteger(rtl::TryStrToInt(text, v) ? v : 0);
  } else if (old == dfOctal && toNumeric && Value != dfOctal) SetAsInteger(BaseToValue(text, 8));
  else if (!IsLoading()) SetEditText(text);
}

bool TJvCustomValidateEdit::IsCheckCharsStored() const {
  // Just these formats have a set of their own to save; for others SetCheckCharsFor derives it or
  // clears it.
  return In(FDisplayFormat, {dfCheckChars, dfNonCheckChars, dfNone});
}

void TJvCustomValidateEdit::SetCheckChars(const std::string& Value) {
  // Outside loading, a set given for a format with fixed characters is ignored silently. While
  // loading it is taken for any format.
  if (!IsLoading()) {
    if (!In(FDisplayFormat, {dfCheckChars, dfNonCheckChars, dfNone}) || Value == FCheckChars) return;
  }
  FCheckChars = Value;
  SetEditText(FilterAcceptedChars(FEditText));
}

void TJvCustomValidateEdit::SetDecimalPlaces(rtl::Cardinal Value) {
  // Formats that print no decimal places ignore the setting, except while loading, when it is
  // stored whatever the format is.
  if (!IsLoading() &&
      !In(FDisplayFormat, {dfCurrency, dfFloat, dfFloatGeneral, dfPercent, dfScientific, dfFloatFixed}))
    return;
  FDecimalPlaces = Value;
  if (!IsLoading()) SetEditText(FEditText);
}

// The window is built again from FEditText, so the old prefix, still in the window text, need not
// be stripped first.
void TJvCustomValidateEdit::SetDisplayPrefix(const std::string& Value) {
  FDisplayPrefix = Value;
  DisplayText();
}

void TJvCustomValidateEdit::SetDisplaySuffix(const std::string& Value) {
  FDisplaySuffix = Value;
  DisplayText();
}

void TJvCustomValidateEdit::SetHasMaxValue(bool Value) {
  // Switching a limit on corrects the present value at once; switching it off leaves the value as
  // it is. While loading the correction waits for Loaded.
  if (Value == FHasMaxValue) return;
  FHasMaxValue = Value;
  if (!IsLoading()) EnforceMaxValue();
}

void TJvCustomValidateEdit::SetHasMinValue(bool Value) {
  if (Value == FHasMinValue) return;
  FHasMinValue = Value;
  if (!IsLoading()) EnforceMinValue();
}

void TJvCustomValidateEdit::SetMaxValue(double Value) {
  if (Value == FMaxValue) return;
  FMaxValue = Value;
  // Keeps minimum <= maximum by moving the other bound: with 0 to 100, setting the maximum to -5
  // makes the minimum -5 as well. This happens even if the limits are switched off.
  if (FMaxValue < FMinValue) FMinValue = FMaxValue;
  if (!IsLoading()) EnforceMaxValue();
}

void TJvCustomValidateEdit::SetMinValue(double Value) {
  if (Value == FMinValue) return;
  FMinValue = Value;
  if (FMinValue > FMaxValue) FMaxValue = FMinValue;
  if (!IsLoading()) EnforceMinValue();
}

void TJvCustomValidateEdit::SetTrimDecimals(bool Value) {
  if (Value == FTrimDecimals) return;
  FTrimDecimals = Value;
  // Commits the text again, which shows it with the new setting.
  if (!IsLoading()) SetEditText(FEditText);
}

void TJvCustomValidateEdit::SetZeroEmpty(bool Value) {
  if (Value == FZeroEmpty) return;
  FZeroEmpty = Value;
  if (!IsLoading()) SetEditText(FEditText);
}

// ------------------------------------------------------------ critical points

bool TJvCustomValidateEdit::PassesCriticalPoints() {
  const double v = AsFloat();
  const double mn = FCriticalPoints->MinValue(), mx = FCriticalPoints->MaxValue();
  // The flag decides whether the bound itself passes: with a minimum of 10, a value of 10 is good
  // only if MinValueIncluded is set.
  const bool minOk = FCriticalPoints->MinValueIncluded ? v >= mn : v > mn;
  const bool maxOk = FCriticalPoints->MaxValueIncluded ? v <= mx : v < mx;
  bool result = true;
  switch (FCriticalPoints->CheckPoints()) {
    case cpNone: result = true; break;
    case cpMinValue: result = minOk; break;
    case cpMaxValue: result = maxOk; break;
    case cpBoth: result = minOk && maxOk; break;
  }
  // The handler receives the result by reference and has the last word. Nothing of the edit is
  // read after it.
  if (OnIsValid) OnIsValid(this, result);
  return result;
}

void TJvCustomValidateEdit::ApplyCriticalColor() {
  // In the designer and while loading the font is not touched, so a critical colour cannot be
  // taken for the font's own and saved with it.
  if (ComponentState().Contains(rtl::csDesigning) || IsLoading()) {
    Invalidate();
    return;
  }
  const double v = AsFloat();
  const double mn = FCriticalPoints->MinValue(), mx = FCriticalPoints->MaxValue();
  const bool below = FCriticalPoints->MinValueIncluded ? v < mn : v <= mn;
  const bool above = FCriticalPoints->MaxValueIncluded ? v > mx : v >= mx;
  // Starting from the normal colour means that a value back within its bounds loses the critical
  // one.
  gui::TColor color = FStandardFontColor;
  switch (FCriticalPoints->CheckPoints()) {
    case cpNone: break;
    case cpMinValue: if (below) color = FCriticalPoints->ColorBelow(); break;
    case cpMaxValue: if (above) color = FCriticalPoints->ColorAbove(); break;
    case cpBoth:
      // The upper bound is tested first, so it wins if the two bounds cross and a value breaks
      // both.
      if (above) color = FCriticalPoints->ColorAbove();
      else if (below) color = FCriticalPoints->ColorBelow();
      break;
  }
  // The font's own handler would take the critical colour for the normal one.
  const rtl::TNotifyEvent mine = Font()->OnChange();
  Font()->SetOnChange(nullptr);
  Font()->SetColor(color);
  Font()->SetOnChange(mine);
  // With the handler detached, FOldFontChange did not hear of the new colour either, so the
  // repaint is asked for here.
  Invalidate();
}

// ------------------------------------------------------------ events

void TJvCustomValidateEdit::Change() {
  // The value is updated before OnChange runs, so handlers read the new one. It is neither
  // filtered nor held to the limits until the next SetEditText.
  if (!FSelfChange) FEditText = StripDecoration(GetText());
  inherited::Change();
}

void TJvCustomValidateEdit::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  // AcceptsChar needs this to tell the keypad's decimal key from the same character typed
  // elsewhere, as a character message does not say which key it came from.
  FLastKeyDown = Key;
  if (Key == win::VK_ESCAPE) {
    Key = 0;
    const rtl::TObjectWatch alive(this);
    // Escape goes back to the last committed value, which SetEditText keeps in FOldValue. The
    // watch is needed because showing it may fire OnChange.
    SetEditText(FOldValue);
    if (!alive.Alive()) return;
    SetSelStart(0);
    SetSelLength(Integer(FEditText.size()));
  }
  inherited::KeyDown(Key, Shift);
}

void TJvCustomValidateEdit::KeyUp(rtl::Word& Key, gui::TShiftState Shift) {
  // Cleared so that characters arriving later are not taken for the keypad's decimal key.
  FLastKeyDown = 0;
  inherited::KeyUp(Key, Shift);
}

void TJvCustomValidateEdit::KeyPress(char& Key) {
  // Control characters such as backspace go through even though no format lists them. The cast
  // matters where char is signed: characters above 127 would be negative there and pass as control
  // characters.
  if (!AcceptsChar(StripDecoration(GetText()), Key, SelStart() + 1) && static_cast<unsigned char>(Key) >= 32)
    Key = 0;
  inherited::KeyPress(Key);
}

void TJvCustomValidateEdit::FocusReceived(win::HWND PreviousWnd) {
  const rtl::TObjectWatch alive(this);
  DisplayText();
  if (alive.Alive()) inherited::FocusReceived(PreviousWnd);
}

void TJvCustomValidateEdit::FocusLost(win::HWND NextWnd) {
  const rtl::TObjectWatch alive(this);
  // This is where typed text is committed: filtered, held to the limits, shown formatted and
  // reported by OnValueChanged. An edit being destroyed skips it, so no handler runs at that
  // point.
  if (!ComponentState().Contains(rtl::csDestroying)) SetEditText(StripDecoration(GetText()));
  if (alive.Alive()) inherited::FocusLost(NextWnd);
}

void TJvCustomValidateEdit::Dispatch(rtl::TMessage& Message) {
  const rtl::TObjectWatch alive(this);
  inherited::Dispatch(Message);
  if (!alive.Alive()) return;
  // The base inserts the pasted text first and the result is cleaned up afterwards as a whole, as
  // a paste does not pass through KeyPress.
  if (Message.Msg == win::WM_PASTE && !ReadOnly()) SetEditText(FilterAcceptedChars(StripDecoration(GetText())));
}

void TJvCustomValidateEdit::Loaded() {
  const bool active = DataConnector()->Active();
  const rtl::TObjectWatch alive(this);
  {
    // The connector is off while the loaded text is committed and gets its former state back at
    // the end of the block, even after an exception.
    DataConnector()->SetActive(false);
    rtl::TFinally reactivate([&] {
      if (alive.Alive()) DataConnector()->SetActive(active);
    });
    // The setters enforced no limits while loading, so the loaded text meets its limits, decimal
    // places and trimming here, once all of them are known.
    SetEditText(FEditText);
  }
  if (!alive.Alive()) return;
  inherited::Loaded();
}

void TJvCustomValidateEdit::Assign(rtl::TPersistent* Source) {
  if (auto* other = dynamic_cast<TJvCustomValidateEdit*>(Source)) {
    // Each property shown anew runs the edit's handlers, which may free
    // this edit or the other: the assignment ends there.
    const rtl::TObjectWatch alive(this), otherAlive(other);
    const auto there = [&] { return alive.Alive() && otherAlive.Alive(); };
    FCriticalPoints->Assign(other->CriticalPoints());
    // The format must come before the decimal places: SetDecimalPlaces ignores them for formats
    // that show none, and switching to currency may fill in the locale's number.
    if (there()) SetDisplayFormat(other->DisplayFormat());
    if (there()) SetDecimalPlaces(other->DecimalPlaces());
    // The bounds come before the switches, so an edit whose limits were off is not corrected
    // against a range that is only half copied. Bounds moved along by one setter are put right by
    // the next.
    if (there()) SetMinValue(other->MinValue());
    if (there()) SetMaxValue(other->MaxValue());
    if (there()) SetHasMinValue(other->HasMinValue());
    if (there()) SetHasMaxValue(other->HasMaxValue());
    if (there()) SetZeroEmpty(other->ZeroEmpty());
    // Written straight to the field, so the window is not shown anew for it.
    if (there()) FAllowEmpty = other->AllowEmpty();
    return;
  }
  inherited::Assign(Source);
}

// ------------------------------------------------------------ published

const rtl::TTypeInfo* TypeInfoOf(TJvValidateEditDisplayFormat) {
  // The names carry no values and count by position, so a format added to the enum needs its name
  // at the same place here. The tables are static because their address is handed out.
  static constexpr const char* kNames[] = {
      "dfAlphabetic", "dfAlphaNumeric", "dfBinary", "dfCheckChars", "dfCurrency", "dfCustom", "dfFloat",
      "dfFloatGeneral", "dfHex", "dfInteger", "dfNonCheckChars", "dfNone", "dfOctal", "dfPercent",
      "dfScientific", "dfYear", "dfDecimal", "dfIdentifier", "dfFloatFixed"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvValidateEditDisplayFormat", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TJvValidateEditCriticalPointsCheck) {
  static constexpr const char* kNames[] = {"cpNone", "cpMinValue", "cpMaxValue", "cpBoth"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TJvValidateEditCriticalPointsCheck", kNames);
  return &kInfo;
}

namespace {

using P = TJvValidateEditCriticalPoints;
// The two Included flags and OnChange are bound straight to their members, so writing them does
// not run Changed and the edit keeps its colour until the next update.
constexpr rtl::TPropInfo kCriticalProps[] = {
    rtl::Prop<&P::CheckPoints, &P::SetCheckPoints>("CheckPoints", cpNone),
    rtl::Prop<&P::ColorAbove, &P::SetColorAbove>("ColorAbove", gui::clBlue).WithType(&gui::TColorType),
    rtl::Prop<&P::ColorBelow, &P::SetColorBelow>("ColorBelow", gui::clRed).WithType(&gui::TColorType),
    rtl::Prop<&P::MaxValue, &P::SetMaxValue>("MaxValue"),
    rtl::Prop<&P::MaxValueIncluded, &P::MaxValueIncluded>("MaxValueIncluded"),
    rtl::Prop<&P::MinValue, &P::SetMinValue>("MinValue"),
    rtl::Prop<&P::MinValueIncluded, &P::MinValueIncluded>("MinValueIncluded"),
    rtl::Prop<&P::OnChange, &P::OnChange>("OnChange"),
};

using E = TJvValidateEdit;
// Defaults such as AutoSize, Alignment, DisplayFormat and AutoAlignment repeat what Construct
// sets, and the two must be changed together. Text and Value are not stored because both follow
// from EditText, which is.
constexpr rtl::TPropInfo kValidateEditProps[] = {
    rtl::Prop<&E::Align, &E::SetAlign>("Align", gui::alNone),
    rtl::Prop<&E::Alignment, &E::SetAlignment>("Alignment", gui::taRightJustify),
    rtl::Prop<&E::Anchors, &E::SetAnchors>("Anchors").StoredIf<&E::IsAnchorsStored>(),
    rtl::Prop<&E::AutoSelect, &E::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&E::AutoSize, &E::SetAutoSize>("AutoSize", true),
    rtl::Prop<&E::BevelInner, &E::SetBevelInner>("BevelInner"),
    rtl::Prop<&E::BevelKind, &E::SetBevelKind>("BevelKind", gui::bkNone),
    rtl::Prop<&E::BevelOuter, &E::SetBevelOuter>("BevelOuter"),
    rtl::Prop<&E::BorderStyle, &E::SetBorderStyle>("BorderStyle", gui::bsSingle).WithType(&gui::TBorderStyleType),
    rtl::Prop<&E::Caret, &E::SetCaret>("Caret"),
    rtl::Prop<&E::CharCase, &E::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&E::ClipboardCommands, &E::SetClipboardCommandsProperty>(
        "ClipboardCommands", TJvClipboardCommands{caCopy, caCut, caPaste, caClear, caUndo}),
    rtl::Prop<&E::Color, &E::SetColor>("Color").WithType(&gui::TColorType).StoredIf<&E::IsColorStored>(),
    rtl::Prop<&E::Constraints, &E::SetConstraints>("Constraints"),
    rtl::Prop<&E::CriticalPoints, &E::SetCriticalPoints>("CriticalPoints"),
    rtl::Prop<&E::DataConnector, &E::SetDataConnector>("DataConnector"),
    rtl::Prop<&E::DragCursor, &E::SetDragCursor>("DragCursor", gui::crDrag).WithType(&gui::TCursorType),
    rtl::Prop<&E::DragKind, &E::SetDragKind>("DragKind", gui::dkDrag),
    rtl::Prop<&E::DragMode, &E::SetDragMode>("DragMode", gui::dmManual),
    rtl::Prop<&E::DisabledColor, &E::SetDisabledColor>("DisabledColor", gui::clWindow).WithType(&gui::TColorType),
    rtl::Prop<&E::DisabledTextColor, &E::SetDisabledTextColor>("DisabledTextColor", gui::clGrayText)
        .WithType(&gui::TColorType),
    rtl::Prop<&E::DisplayFormat, &E::SetDisplayFormat>("DisplayFormat", dfInteger),
    rtl::Prop<&E::DecimalPlaces, &E::SetDecimalPlaces>("DecimalPlaces", 0u),
    rtl::Prop<&E::DisplayPrefix, &E::SetDisplayPrefix>("DisplayPrefix"),
    rtl::Prop<&E::DisplaySuffix, &E::SetDisplaySuffix>("DisplaySuffix"),
    rtl::Prop<&E::CheckChars, &E::SetCheckChars>("CheckChars").StoredIf<&E::IsCheckCharsStored>(),
    rtl::Prop<&E::EditText, &E::SetEditText>("EditText"),
    rtl::Prop<&E::Enabled, &E::SetEnabled>("Enabled", true).StoredIf<&E::IsEnabledStored>(),
    rtl::Prop<&E::Flat, &E::SetFlat>("Flat").StoredIf<&E::IsFlatStored>(),
    rtl::Prop<&E::Font, &E::SetFont>("Font").StoredIf<&E::IsFontStored>(),
    rtl::Prop<&E::HasMaxValue, &E::SetHasMaxValue>("HasMaxValue", false),
    rtl::Prop<&E::HasMinValue, &E::SetHasMinValue>("HasMinValue", false),
    rtl::Prop<&E::HideSelection, &E::SetHideSelection>("HideSelection", true),
    rtl::Prop<&E::HintColor, &E::SetHintColor>("HintColor", gui::clDefault).WithType(&gui::TColorType),
    rtl::Prop<&E::ImeMode, &E::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&E::ImeName, &E::SetImeName>("ImeName"),
    rtl::Prop<&E::MaxLength, &E::SetMaxLength>("MaxLength", 0),
    rtl::Prop<&E::MaxValue, &E::SetMaxValue>("MaxValue"),
    rtl::Prop<&E::MinValue, &E::SetMinValue>("MinValue"),
    rtl::Prop<&E::OEMConvert, &E::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&E::ParentColor, &E::SetParentColor>("ParentColor"),
    rtl::Prop<&E::ParentFlat, &E::SetParentFlat>("ParentFlat", true),
    rtl::Prop<&E::ParentFont, &E::SetParentFont>("ParentFont", true),
    rtl::Prop<&E::ParentShowHint, &E::SetParentShowHint>("ParentShowHint", true),
    rtl::Prop<&E::PasswordChar, &E::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&E::ReadOnly, &E::SetReadOnly>("ReadOnly", false),
    rtl::Prop<&E::ShowHint, &E::SetShowHint>("ShowHint").StoredIf<&E::IsShowHintStored>(),
    rtl::Prop<&E::TabOrder, &E::SetTabOrder>("TabOrder", -1),
    rtl::Prop<&E::TabStop, &E::SetTabStop>("TabStop"),
    rtl::Prop<&E::DisplayedText, &E::SetDisplayedText>("Text").NotStored(),
    rtl::Prop<&E::TrimDecimals, &E::SetTrimDecimals>("TrimDecimals", false),
    rtl::Prop<&E::Value, &E::SetValue>("Value").NotStored(),
    rtl::Prop<&E::Visible, &E::SetVisible>("Visible", true).StoredIf<&E::IsVisibleStored>(),
    rtl::Prop<&E::ZeroEmpty, &E::SetZeroEmpty>("ZeroEmpty", false),
    rtl::Prop<&E::AllowEmpty, &E::SetAllowEmpty>("AllowEmpty", false),
    rtl::Prop<&E::AutoAlignment, &E::SetAutoAlignment>("AutoAlignment", true),
    rtl::Prop<&E::OnChange, &E::SetOnChange>("OnChange"),
    rtl::Prop<&E::OnClick, &E::SetOnClick>("OnClick").StoredIf<&E::IsOnClickStored>(),
    rtl::Prop<&E::OnContextPopup, &E::SetOnContextPopup>("OnContextPopup"),
    rtl::Prop<&E::OnCustomValidate, &E::OnCustomValidate>("OnCustomValidate"),
    rtl::Prop<&E::OnDecimalRounding, &E::OnDecimalRounding>("OnDecimalRounding"),
    rtl::Prop<&E::OnDblClick, &E::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&E::OnDragDrop, &E::SetOnDragDrop>("OnDragDrop"),
    rtl::Prop<&E::OnDragOver, &E::SetOnDragOver>("OnDragOver"),
    rtl::Prop<&E::OnEndDock, &E::SetOnEndDock>("OnEndDock"),
    rtl::Prop<&E::OnEndDrag, &E::SetOnEndDrag>("OnEndDrag"),
    rtl::Prop<&E::OnEnter, &E::SetOnEnter>("OnEnter"),
    rtl::Prop<&E::OnExit, &E::SetOnExit>("OnExit"),
    rtl::Prop<&E::OnIsValid, &E::OnIsValid>("OnIsValid"),
    rtl::Prop<&E::OnKeyDown, &E::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&E::OnKeyPress, &E::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&E::OnKeyUp, &E::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&E::OnMouseDown, &E::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&E::OnMouseEnter, &E::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&E::OnMouseLeave, &E::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&E::OnMouseMove, &E::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&E::OnMouseUp, &E::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&E::OnStartDock, &E::SetOnStartDock>("OnStartDock"),
    rtl::Prop<&E::OnStartDrag, &E::SetOnStartDrag>("OnStartDrag"),
    rtl::Prop<&E::OnValueChanged, &E::OnValueChanged>("OnValueChanged"),
};

constexpr rtl::TPropInfo kConnectorProps[] = {
    rtl::Prop<&TJvValidateEditDataConnector::NullValue, &TJvValidateEditDataConnector::SetNullValue>("NullValue")
        .StoredIf<&TJvValidateEditDataConnector::IsNullValueStored>(),
};

}  // namespace

void InitializeJvValidateEdit() {
  // All three classes get their property tables, but only the edit is registered as a class below;
  // it creates its critical points and its connector itself.
  rtl::RegisterProperties(TJvValidateEditCriticalPoints::StaticClass(), kCriticalProps);
  rtl::RegisterProperties(TJvValidateEdit::StaticClass(), kValidateEditProps);
  rtl::RegisterProperties(TJvValidateEditDataConnector::StaticClass(), kConnectorProps);
  rtl::RegisterClass(&TJvValidateEdit::StaticClass());
}

void FinalizeJvValidateEdit() { rtl::UnRegisterClass(&TJvValidateEdit::StaticClass()); }

}  // namespace controls
