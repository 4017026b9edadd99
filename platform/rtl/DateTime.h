// Dates and times as TDateTime: days since 1899-12-30, the fraction being
// the time of day (for dates before that day the fraction still counts
// forward from midnight: -1.25 is 1899-12-29 06:00).
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/SysTypes.h"

namespace rtl {

struct TFormatSettings;

constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerDay = 24 * 60;
constexpr Integer SecsPerDay = MinsPerDay * 60;
constexpr Integer MSecsPerDay = SecsPerDay * 1000;
// The day number of 1899-12-30 when 0001-01-01 is day 1; the days from
// 1899-12-30 to 1970-01-01.
constexpr Integer DateDelta = 693594;
constexpr Integer UnixDateDelta = 25569;

bool IsLeapYear(Word Year) noexcept;
Word DaysInAMonth(Word Year, Word Month) noexcept;

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) noexcept;
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) noexcept;
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
// The time is rounded to the nearest millisecond (23:59:59.9996 is the
// next day's midnight). A value outside the calendar (before 0001-01-01,
// from 10000-01-01 on, NaN, the infinities) decodes as year, month and day
// 0; NaN, the infinities and values beyond 1e15 days as midnight.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) noexcept;
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) noexcept;
// Also gives the day of the week (1 = Sunday); true in a leap year.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) noexcept;
// 1 = Sunday .. 7 = Saturday; 0 outside the calendar.
Word DayOfWeek(TDateTime Date) noexcept;
// Whether the value, rounded to the millisecond, is a day of 0001-01-01 to
// 9999-12-31.
bool IsCalendarDate(TDateTime DateTime) noexcept;

// The local date and time of the machine's clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

TDateTime UnixToDateTime(Int64 UnixTime) noexcept;
// Seconds since 1970-01-01, rounded; beyond Int64 the count stops at its
// ends, and NaN gives 0.
Int64 DateTimeToUnix(TDateTime Value) noexcept;

// DOS file date and time (local), as file ages and search records hold them.
TDateTime FileDateToDateTime(Integer FileDate);
// -1 for dates outside 1980..2107.
Integer DateTimeToFileDate(TDateTime DateTime) noexcept;

// Patterns: y yy yyyy (year), m mm mmm mmmm (month; minutes right after an
// hour), d dd ddd dddd ddddd dddddd (day, day name, short date, long date),
// h hh n nn s ss z zzz, t tt (short/long time), c (short date and long time),
// am/pm a/p ampm, / and : (the separators), '...' and "..." literal text.
// An empty pattern means "c". A value outside the calendar (see
// IsCalendarDate) formats as its number (FloatToStr), whatever the pattern.
std::string FormatDateTime(std::string_view Format, TDateTime DateTime);
std::string FormatDateTime(std::string_view Format, TDateTime DateTime,
                           const TFormatSettings& Settings);
std::string DateTimeToStr(TDateTime DateTime);
std::string DateToStr(TDateTime Date);
std::string TimeToStr(TDateTime Time);

}  // namespace rtl
