// The format settings read from the locale's values.
#include <cstdlib>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"

namespace rtl {

namespace {

// Asks twice: the call with no buffer returns the size needed, the second fills a buffer of that
// size. When either fails, value is left untouched, which is what lets the readers below keep a
// default.
bool LocaleValue(Cardinal locale, win::LCTYPE type, std::string& value) {
  const int size = win::GetLocaleInfoA(locale, type, nullptr, 0);
  if (size <= 0) return false;
  std::string buffer(size_t(size), '\0');
  if (win::GetLocaleInfoA(locale, type, buffer.data(), size) <= 0) return false;
  // The size counts the terminating zero, and c_str() drops it: a "." arrives as size 2 and is
  // stored with length 1.
  value.assign(buffer.c_str());
  return true;
}

void ReadString(Cardinal locale, win::LCTYPE type, std::string& dest) {
  std::string value;
  if (LocaleValue(locale, type, value)) dest = value;
}

void ReadChar(Cardinal locale, win::LCTYPE type, char& dest) {
  std::string value;
  // An empty value the locale did supply sets '\0'; only a failed read keeps the old character.
  if (LocaleValue(locale, type, value)) dest = value.empty() ? '\0' : value[0];
}

// A number in 0..max; anything else keeps the default.
template <typename T>
void ReadNumber(Cardinal locale, win::LCTYPE type, int max, T& dest) {
  std::string value;
  if (!LocaleValue(locale, type, value) || value.empty()) return;
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // The whole text must be the number, so "3;2" is refused at the ';'.
  if (*end == '\0' && n >= 0 && n <= max) dest = T(n);
}

}  // namespace

TFormatSettings GetLocaleFormatSettings(Cardinal Locale) {
  // Starting from the defaults gives a sensible value to whatever the locale fails to supply.
  TFormatSettings fs = DefaultFormatSettings();
  ReadString(Locale, win::LOCALE_SCURRENCY, fs.CurrencyString);
  ReadNumber(Locale, win::LOCALE_ICURRENCY, 3, fs.CurrencyFormat);
  ReadNumber(Locale, win::LOCALE_INEGCURR, 15, fs.NegCurrFormat);
  ReadChar(Locale, win::LOCALE_STHOUSAND, fs.ThousandSeparator);
  ReadChar(Locale, win::LOCALE_SDECIMAL, fs.DecimalSeparator);
  ReadNumber(Locale, win::LOCALE_ICURRDIGITS, 18, fs.CurrencyDecimals);
  ReadChar(Locale, win::LOCALE_SDATE, fs.DateSeparator);
  ReadString(Locale, win::LOCALE_SSHORTDATE, fs.ShortDateFormat);
  ReadString(Locale, win::LOCALE_SLONGDATE, fs.LongDateFormat);
  ReadChar(Locale, win::LOCALE_STIME, fs.TimeSeparator);
  ReadString(Locale, win::LOCALE_S1159, fs.TimeAMString);
  ReadString(Locale, win::LOCALE_S2359, fs.TimePMString);
  ReadChar(Locale, win::LOCALE_SLIST, fs.ListSeparator);

  // The time formats follow the clock the locale uses: a 12-hour clock
  // gets the AM/PM designator after the time.
  int leadingZero = 0, clock24 = 0;
  ReadNumber(Locale, win::LOCALE_ITLZERO, 1, leadingZero);
  ReadNumber(Locale, win::LOCALE_ITIME, 1, clock24);
  const std::string hour = leadingZero ? "hh" : "h";
  const std::string suffix = clock24 ? "" : " AMPM";
  // With both numbers 0, also the result of failed reads, this is "h:mm AMPM"; with both 1 it is
  // "hh:mm".
  fs.ShortTimeFormat = hour + ":mm" + suffix;
  fs.LongTimeFormat = hour + ":mm:ss" + suffix;

  for (int i = 0; i < 12; ++i) {
    ReadString(Locale, win::LOCALE_SABBREVMONTHNAME1 + win::LCTYPE(i), fs.ShortMonthNames[i]);
    ReadString(Locale, win::LOCALE_SMONTHNAME1 + win::LCTYPE(i), fs.LongMonthNames[i]);
  }
  // The locale's days begin on Monday, the settings' on Sunday.
  for (int i = 0; i < 7; ++i) {
    // Sunday, i = 0, takes offset 6, the locale's last day; Monday, i = 1, takes offset 0.
    const win::LCTYPE day = win::LCTYPE((i + 6) % 7);
    ReadString(Locale, win::LOCALE_SABBREVDAYNAME1 + day, fs.ShortDayNames[i]);
    ReadString(Locale, win::LOCALE_SDAYNAME1 + day, fs.LongDayNames[i]);
  }
  return fs;
}

void GetFormatSettings() { FormatSettings = GetLocaleFormatSettings(win::GetThreadLocale()); }

}  // namespace rtl
