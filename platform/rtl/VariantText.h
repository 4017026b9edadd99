// The text side of variants: how numbers, dates and Booleans become strings
// and back, and the system code page between 8-bit and wide strings. Kept
// apart so Variant.cpp reads as the type rules alone. Internal to rtl.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"

namespace rtl {
struct TSQLTimeStamp;
}

namespace rtl::variant_text {

bool TryParseInt(const std::string& s, Int64& value);
bool TryParseFloat(const std::string& s, double& value);
bool TryParseCurrency(const std::string& s, Currency& value);
bool TryParseDateTime(const std::string& s, TDateTime& value);
// True when s is the true (or false) text of the Boolean string tables.
bool SameBoolText(const std::string& s, bool which);
std::string BoolText(bool value);
std::string FloatText(double value, bool single);
std::string CurrencyText(Currency value);
std::string DateTimeText(TDateTime value);
std::string WideToAnsi(const std::u16string& s);
std::u16string AnsiToWide(const std::string& s);
std::string DecimalSeparator();
// The locale's decimal separator replaced by '.', for the BCD parser.
std::string NormaliseDecimal(const std::string& s);
// A date outside the calendar has no stamp: false, or EConvertError.
bool TryDateTimeToStamp(TDateTime value, TSQLTimeStamp& stamp) noexcept;
TSQLTimeStamp DateTimeToStamp(TDateTime value);
// A stamp that is no date and time (month 0, hour 24, ...): false, or the
// encoding's EConvertError. Fractions above 999 count as 999.
bool TryStampToDateTime(const TSQLTimeStamp& value, TDateTime& result) noexcept;
TDateTime StampToDateTime(const TSQLTimeStamp& value);

}  // namespace rtl::variant_text
