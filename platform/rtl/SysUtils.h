// String and number routines of the runtime, and the format settings they
// share. The settings start as fixed US English defaults held in rtl, never
// read from the machine's locale, so results are the same on every machine;
// GetFormatSettings reloads them from the process's locale data (which
// SetLocaleInfoA may change), and tests may change them and restore them
// with ResetFormatSettings().
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {

struct TFormatSettings {
  Byte CurrencyFormat;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat;   // 0 "($1)" .. 15 "(1 $)"
  char ThousandSeparator;  // '\0': no grouping
  char DecimalSeparator;
  Byte CurrencyDecimals;
  char DateSeparator;
  char TimeSeparator;
  char ListSeparator;
  std::string CurrencyString;
  std::string ShortDateFormat;
  std::string LongDateFormat;
  std::string TimeAMString;
  std::string TimePMString;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::string ShortMonthNames[12];
  std::string LongMonthNames[12];
  std::string ShortDayNames[7];  // Sunday first
  std::string LongDayNames[7];
  Word TwoDigitYearCenturyWindow;
};

// The US English defaults.
const TFormatSettings& DefaultFormatSettings();
// The settings every routine uses unless given its own.
extern TFormatSettings FormatSettings;

// What kind of system locale the process runs under. The locale is the
// fixed US English one, so neither flag is set; tests may set them.
struct TSysLocale {
  bool FarEast = false;
  bool MiddleEast = false;  // right-to-left scripts: menus may then run right to left
};
extern TSysLocale SysLocale;
void ResetFormatSettings();
// The settings the locale's values give: currency, separators, date
// formats, AM and PM, month and day names; times follow the locale's
// 12- or 24-hour clock and leading-zero choice. A value the locale does not
// answer keeps its US English default; an empty separator becomes '\0'.
TFormatSettings GetLocaleFormatSettings(Cardinal Locale);
// FormatSettings := the settings of the thread's locale.
void GetFormatSettings();

constexpr char sLineBreak[] = "\r\n";

// ---- integers --------------------------------------------------------------

std::string IntToStr(Integer Value);
std::string IntToStr(Int64 Value);
// Upper-case hexadecimal with at least Digits digits; a negative Integer is
// shown as its 32-bit pattern, a negative Int64 as its 64-bit pattern.
std::string IntToHex(Integer Value, Integer Digits);
std::string IntToHex(Int64 Value, Integer Digits);
std::string UIntToStr(UInt64 Value);

// Other integer types (unsigned, size_t, long long) choose the overload
// that holds them.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
           !std::is_same_v<T, Integer> && !std::is_same_v<T, Int64>)
std::string IntToStr(T Value) {
  if constexpr (std::is_signed_v<T>)
    return IntToStr(Int64(Value));
  else
    return UIntToStr(UInt64(Value));
}
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, Integer> &&
           !std::is_same_v<T, Int64>)
std::string IntToHex(T Value, Integer Digits) {
  if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
    return IntToHex(Integer(Value), Digits);
  else
    return IntToHex(Int64(Value), Digits);
}

// Accepts optional leading blanks, a sign, and decimal digits or hexadecimal
// after '$', "0x" or "0X"; raises EConvertError "'%s' is not a valid integer
// value" for anything else or a value out of range.
Integer StrToInt(std::string_view S);
Int64 StrToInt64(std::string_view S);
Integer StrToIntDef(std::string_view S, Integer Default);
Int64 StrToInt64Def(std::string_view S, Int64 Default);
bool TryStrToInt(std::string_view S, Integer& Value);
bool TryStrToInt64(std::string_view S, Int64& Value);

// ---- floating point --------------------------------------------------------

enum TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The decimal digits of a value: Digits holds up to 18 significant digits
// without trailing zeros ("" for zero), and the value is
// 0.Digits x 10^Exponent. Exponent is 0x7FFF for infinities and -0x8000 for
// NaN. Rounding is half away from zero on the decimal digits.
struct TFloatRec {
  SmallInt Exponent = 0;
  bool Negative = false;
  std::string Digits;
};
// Precision: significant digits (1..18); Decimals: at most this many digits
// after the decimal point (9999 for no limit).
void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals);
// The same for a currency value (scaled by 10000), converted exactly.
void CurrToDecimal(TFloatRec& Result, Currency Value, Integer Precision, Integer Decimals);

// Precision: significant digits (up to 18); Digits: minimum exponent digits
// (ffGeneral, ffExponent) or digits after the decimal point (the others).
std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                        const TFormatSettings& Settings);
// The shortest text: general format with 15 significant digits.
std::string FloatToStr(Extended Value);
std::string FloatToStr(Extended Value, const TFormatSettings& Settings);
std::string CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
std::string CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits,
                       const TFormatSettings& Settings);

// Picture formats: up to three sections "positive;negative;zero" of digit
// placeholders '0' and '#', '.', ',' (thousand grouping), "E+"/"E-"/"e+"/"e-"
// exponents and literal text ('...', "...", or any other character).
std::string FormatFloat(std::string_view Format, Extended Value);
std::string FormatFloat(std::string_view Format, Extended Value, const TFormatSettings& Settings);

// Accepts blanks around a number with an optional sign, digits, the decimal
// separator and an exponent; EConvertError "'%s' is not a valid floating
// point value" otherwise.
Extended StrToFloat(std::string_view S);
Extended StrToFloat(std::string_view S, const TFormatSettings& Settings);
Extended StrToFloatDef(std::string_view S, Extended Default);
bool TryStrToFloat(std::string_view S, Extended& Value);
bool TryStrToFloat(std::string_view S, Extended& Value, const TFormatSettings& Settings);
bool TryStrToFloat(std::string_view S, Double& Value);

// ---- strings ---------------------------------------------------------------

// ASCII-only case mapping and comparison, as the framework's plain forms.
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
// The difference of the first differing bytes (as unsigned), else of the
// lengths.
Integer CompareStr(std::string_view S1, std::string_view S2) noexcept;
Integer CompareText(std::string_view S1, std::string_view S2) noexcept;
bool SameText(std::string_view S1, std::string_view S2) noexcept;

// Remove blanks and control characters (anything up to ' ').
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// 'It''s': the text in quotes, inner quotes doubled.
std::string QuotedStr(std::string_view S);
std::string AnsiQuotedStr(std::string_view S, char Quote);
// Reads a quoted text starting at Src (which must point at Quote, else ""
// is returned and Src stays), undoubling inner quotes; Src ends after the
// closing quote, or at End when there is none.
std::string AnsiExtractQuotedStr(const char*& Src, const char* End, char Quote);
// The text without its quotes when it is quoted, else unchanged.
std::string AnsiDequotedStr(std::string_view S, char Quote);

enum TReplaceFlag : uint8_t { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = Set<TReplaceFlag>;
std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags);

// 1-based position of Substr in S, 0 when absent (or Substr is empty).
Integer Pos(std::string_view Substr, std::string_view S) noexcept;
Integer AnsiPos(std::string_view Substr, std::string_view S) noexcept;
// 1-based copy, clamped to the string as the framework's Copy.
std::string Copy(std::string_view S, Integer Index, Integer Count);

// ---- errors ----------------------------------------------------------------

// The system's text for an error code (win::GetLastError() codes), without
// its closing full stop; "" for a code without a text.
std::string SysErrorMessage(Integer ErrorCode);
// win::GetLastError(): the runtime's file functions set it when they fail.
Integer GetLastOSError() noexcept;
// Raises EOSError "System Error.  Code: %d.\r\n%s" for the last error (or
// "A call to an OS function failed" when there is none).
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(Integer LastError);

// ---- the command line --------------------------------------------------------

// The program's arguments as main received them; main hands them over once.
void SetCommandLine(int ArgC, const char* const* ArgV);
// The number of arguments after the program's name.
Integer ParamCount();
// Argument Index (1..ParamCount); 0 is the program file's full name; ""
// for any other index.
std::string ParamStr(Integer Index);

}  // namespace rtl
