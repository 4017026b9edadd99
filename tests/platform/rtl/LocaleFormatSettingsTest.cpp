// The format settings read from the locale's values, with values injected
// through SetLocaleInfoA.
#include <gtest/gtest.h>

#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Locale.h"

namespace {

using namespace win;

// The locale's values and FormatSettings are shared by the whole program. The destructor puts both
// back however the test ends, so injected values don't reach the next one.
struct LocaleGuard {
  ~LocaleGuard() {
    ResetLocaleInfo();
    rtl::ResetFormatSettings();
  }
};

// ASSERT_TRUE leaves only this function: a refused value fails the test, but the test runs on.
void Inject(LCTYPE type, const char* value) { ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, type, value)); }

TEST(LocaleFormatSettings, TheFixedLocaleGivesTheDefaults) {
  LocaleGuard guard;
  // Spoiled on purpose, so that the '/' below can only come from the reload.
  rtl::FormatSettings.DateSeparator = '-';
  rtl::GetFormatSettings();
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  const rtl::TFormatSettings& us = rtl::DefaultFormatSettings();
  EXPECT_EQ(fs.DateSeparator, '/');
  EXPECT_EQ(fs.CurrencyString, us.CurrencyString);
  EXPECT_EQ(fs.CurrencyFormat, us.CurrencyFormat);
  EXPECT_EQ(fs.NegCurrFormat, us.NegCurrFormat);
  EXPECT_EQ(fs.CurrencyDecimals, us.CurrencyDecimals);
  EXPECT_EQ(fs.ShortDateFormat, us.ShortDateFormat);
  EXPECT_EQ(fs.LongDateFormat, us.LongDateFormat);
  EXPECT_EQ(fs.ShortTimeFormat, us.ShortTimeFormat);
  EXPECT_EQ(fs.LongTimeFormat, us.LongTimeFormat);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(fs.ShortMonthNames[i], us.ShortMonthNames[i]);
    EXPECT_EQ(fs.LongMonthNames[i], us.LongMonthNames[i]);
  }
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(fs.ShortDayNames[i], us.ShortDayNames[i]);
    EXPECT_EQ(fs.LongDayNames[i], us.LongDayNames[i]);
  }
}

TEST(LocaleFormatSettings, InjectedValues) {
  LocaleGuard guard;
  Inject(LOCALE_SDATE, ".");
  Inject(LOCALE_STIME, "");
  Inject(LOCALE_SDECIMAL, ",");
  Inject(LOCALE_STHOUSAND, "");
  Inject(LOCALE_SSHORTDATE, "dd.MM.yyyy");
  Inject(LOCALE_SCURRENCY, "EUR");
  Inject(LOCALE_ICURRENCY, "3");
  Inject(LOCALE_INEGCURR, "8");
  Inject(LOCALE_ICURRDIGITS, "3");
  Inject(LOCALE_S1159, "");
  // The locale numbers months from 1 and the array from 0, so the constant plus 2 is March, at
  // index 2.
  Inject(LOCALE_SMONTHNAME1 + 2, "M'rz");
  // The locale's week starts on Monday but LongDayNames starts on Sunday: day seven lands at index
  // 0, and Monday, not injected, stays at index 1.
  Inject(LOCALE_SDAYNAME1 + 6, "Sonntag");  // the locale's seventh day
  // These two choose the 24-hour clock and a leading zero for the hour, which gives hh and no
  // AM/PM mark in the time formats.
  Inject(LOCALE_ITIME, "1");
  Inject(LOCALE_ITLZERO, "1");
  rtl::GetFormatSettings();
  const rtl::TFormatSettings& fs = rtl::FormatSettings;
  EXPECT_EQ(fs.DateSeparator, '.');
  EXPECT_EQ(fs.TimeSeparator, '\0');
  EXPECT_EQ(fs.DecimalSeparator, ',');
  EXPECT_EQ(fs.ThousandSeparator, '\0');
  EXPECT_EQ(fs.ShortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(fs.CurrencyString, "EUR");
  EXPECT_EQ(fs.CurrencyFormat, 3);
  EXPECT_EQ(fs.NegCurrFormat, 8);
  EXPECT_EQ(fs.CurrencyDecimals, 3);
  EXPECT_EQ(fs.TimeAMString, "");
  // Not injected, so it keeps its default beside the changed AM text.
  EXPECT_EQ(fs.TimePMString, "PM");
  EXPECT_EQ(fs.LongMonthNames[2], "M'rz");
  EXPECT_EQ(fs.LongDayNames[0], "Sonntag");
  EXPECT_EQ(fs.LongDayNames[1], "Monday");
  EXPECT_EQ(fs.ShortTimeFormat, "hh:mm");
  EXPECT_EQ(fs.LongTimeFormat, "hh:mm:ss");
  // Formatting follows the reloaded settings.
  EXPECT_EQ(rtl::FloatToStrF(1.5, rtl::ffFixed, 15, 2), "1,50");
}

TEST(LocaleFormatSettings, NumbersOutOfRangeKeepTheDefaults) {
  LocaleGuard guard;
  // 16 is one past the last negative currency format, x is no number and -1 is below zero; each
  // field falls back to its own default.
  Inject(LOCALE_INEGCURR, "16");
  Inject(LOCALE_ICURRENCY, "x");
  Inject(LOCALE_ICURRDIGITS, "-1");
  rtl::GetFormatSettings();
  EXPECT_EQ(rtl::FormatSettings.NegCurrFormat, 0);
  EXPECT_EQ(rtl::FormatSettings.CurrencyFormat, 0);
  EXPECT_EQ(rtl::FormatSettings.CurrencyDecimals, 2);
}

}  // namespace
