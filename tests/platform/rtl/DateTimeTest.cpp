/*
 * Checks the conversions between calendar fields, text and TDateTime, a day count from 1899-12-30
 * whose fraction is the time of day. Known values pin the scale first, then a walk through the
 * whole calendar ties decoding to encoding, and later tests cover rounding, patterns, values
 * beyond the calendar and the clock. Expected texts rely on the default FormatSettings, a global
 * record, so the fixture restores it after each test.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <tuple>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace rtl;

class DateTimeTest : public ::testing::Test {
 protected:
  // A test that sets its own separators or month names would otherwise change the texts expected
  // by the tests run after it in the same process.
  void TearDown() override { ResetFormatSettings(); }
};

TEST_F(DateTimeTest, EncodeKnownDays) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  // Day 0 is 1899-12-30, so 1900-01-01 lies two days on. The two extremes below, -693593 and
  // 2958465, are also the bounds of the walk in EveryDayRoundTrips.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  // 18 of 24 hours is 0.75 of a day.
  EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  EXPECT_DOUBLE_EQ(EncodeTime(0, 0, 0, 1), 1.0 / MSecsPerDay);
}

TEST_F(DateTimeTest, InvalidArgumentsRaise) {
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
  // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 has one. One entry
  // has to spell out std::tuple, because the element type is deduced from it and bare braces give
  // none.
  for (auto [y, m, d] : {std::tuple{1900, 2, 29}, {2023, 2, 29}, {2023, 4, 31}, {2023, 13, 1},
                         {2023, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2023, 1, 0}}) {
    try {
      EncodeDate(Word(y), Word(m), Word(d));
      // Reached when no exception came. It does not end the test, so the remaining dates are still
      // tried.
      ADD_FAILURE() << y << "-" << m << "-" << d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, "Invalid argument to date encode");
    }
  }
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Invalid argument to time encode");
  }
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST_F(DateTimeTest, EveryDayRoundTrips) {
  // Every day of the calendar, checked against its neighbour as well.
  Word prevY = 0, prevM = 0, prevD = 0, prevDow = 0;
  // Some 3.65 million days. Each is compared with the one before, so a single wrong month length
  // or leap year breaks the chain, and the ASSERTs stop at the first break instead of reporting
  // all that follow.
  for (Integer day = -693593; day <= 2958465; ++day) {
    Word y, m, d, dow;
    DecodeDateFully(day, y, m, d, dow);
    if (day > -693593) {
      // A day follows its neighbour in one of three ways: next day of the month, first of the next
      // month after the last day of the old one, or January 1 after December 31. After 2024-02-29
      // comes 2024-03-01, as DaysInAMonth(2024, 2) is 29.
      const bool nextDay = (y == prevY && m == prevM && d == prevD + 1) ||
                           (y == prevY && m == prevM + 1 && d == 1 && prevD == DaysInAMonth(y, prevM)) ||
                           (y == prevY + 1 && m == 1 && d == 1 && prevM == 12 && prevD == 31);
      ASSERT_TRUE(nextDay) << day;
      // Weekdays run from 1 (Sunday) to 7 (Saturday): 3 % 7 + 1 gives 4, and 7 % 7 + 1 wraps to 1.
      ASSERT_EQ(dow, prevDow % 7 + 1) << day;
    }
    // Encoding is sampled, about 3,660 times over the range. 997 is no multiple of 7, so the
    // samples do not stick to one weekday; negative days are sampled too, since their remainder is
    // also 0 at a multiple.
    if (day % 997 == 0) {
      ASSERT_EQ(EncodeDate(y, m, d), day);
    }
    prevY = y, prevM = m, prevD = d, prevDow = dow;
  }
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 14)), 5);  // a Thursday
  EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, a Saturday
}

TEST_F(DateTimeTest, DecodeRoundsToMilliseconds) {
  Word h, n, s, ms, y, m, d;
  DecodeTime(EncodeTime(13, 45, 30, 999), h, n, s, ms);
  EXPECT_EQ((std::tuple{h, n, s, ms}), (std::tuple<Word, Word, Word, Word>{13, 45, 30, 999}));
  // A hair before midnight is the next day's midnight.
  const TDateTime late = EncodeDate(2023, 12, 31) + 0.9999999999;
  // 0.0000000001 of a day is about 9 microseconds, which rounds up to midnight. Date and time are
  // decoded by separate calls, so both must carry: a date left at December 31 beside a time of
  // 00:00 would be a day off.
  DecodeDate(late, y, m, d);
  DecodeTime(late, h, n, s, ms);
  EXPECT_EQ((std::tuple{y, m, d, h, ms}), (std::tuple<Word, Word, Word, Word, Word>{2024, 1, 1, 0, 0}));
  // Before 1899-12-30 the fraction still counts forward from midnight.
  DecodeDate(-1.25, y, m, d);
  // The day is -1 (1899-12-29) and the fraction 0.25 is taken without its sign, giving 06:00.
  // Hence -1.25 is a later moment than -1.0 though the smaller number.
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::tuple{y, m, d, h}), (std::tuple<Word, Word, Word, Word>{1899, 12, 29, 6}));
}

TEST_F(DateTimeTest, FormatPatterns) {
  const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  struct Case {
    const char* Fmt;
    const char* Text;
  };
  // An am/pm mark turns the hour to the 12-hour clock even when the hour stands before it, so
  // "h:nn am/pm" gives 2:07 and not 14:07. Number of letters sets the padding: z gives 45, zzz
  // gives 045. An empty pattern acts as "c", and a letter with no meaning, such as q, is copied.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"yyyy-mm-dd hh:mm:ss", "2024-03-05 14:07:09"},  // m after h is minutes
      {"d/m/yy", "5/3/24"},
      {"dddd, mmmm d", "Tuesday, March 5"},
      {"ddd mmm", "Tue Mar"},
      {"h:nn am/pm", "2:07 pm"},
      {"hh:nn AM/PM", "02:07 PM"},
      {"h a/p", "2 p"},
      {"h:nn ampm", "2:07 PM"},
      {"h:n:s z", "14:7:9 45"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
      {"'hh' hh", "hh 14"},
      {"\"at\" h", "at 14"},
      {"hh 'am/pm'", "14 am/pm"},  // quoted: no 12-hour clock
      {"yy-m-d", "24-3-5"},
      {"q", "q"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.Fmt, dt), c.Text) << c.Fmt;

  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "3/5/2024");  // no time at midnight
  // Hours 0 and 12 both show as 12 on this clock; the mark alone tells them apart.
  EXPECT_EQ(FormatDateTime("h AMPM", EncodeTime(0, 30, 0, 0)), "12 AM");
  EXPECT_EQ(FormatDateTime("h AMPM", EncodeTime(12, 30, 0, 0)), "12 PM");
  EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(5, 1, 1)), "0005");
  EXPECT_EQ(DateTimeToStr(dt), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(DateToStr(dt), "3/5/2024");
  EXPECT_EQ(TimeToStr(dt), "2:07:09 PM");
}

// A value outside the calendar is no date: it decodes as none (however far
// out, with no integer overflowing) and shows as its number, never as a
// made-up day such as 0/0/0000 or 12/30/1899.
TEST_F(DateTimeTest, ValuesOutsideTheCalendar) {
  // 1e19 and -9.3e18 lie just past the two ends of Int64, where converting the double to an
  // integer would be undefined, so the range has to be checked before any conversion.
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {-693594.0, "-693594"},  // 0000-12-31
      {-700000.0, "-700000"},
      {2958466.0, "2958466"},  // 10000-01-01
      {2958465.9999999999, "2958466"},  // rounds to 10000-01-01
      {1e300, "1E300"},
      {-1e300, "-1E300"},
      {1e19, "1E19"},
      {-9.3e18, "-9.3E18"},
      {std::nan(""), "NAN"},
      {INFINITY, "INF"},
      {-INFINITY, "-INF"},
  };
  for (const auto& c : cases) {
    // Starting from 1 shows that the zeros are written by the call and not left over.
    Word y = 1, m = 1, d = 1, dow = 1;
    EXPECT_FALSE(IsCalendarDate(c.Value)) << c.Text;
    DecodeDateFully(c.Value, y, m, d, dow);
    EXPECT_EQ((std::tuple{y, m, d, dow}), (std::tuple<Word, Word, Word, Word>{0, 0, 0, 0})) << c.Text;
    EXPECT_EQ(DateTimeToStr(c.Value), c.Text);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", c.Value), c.Text);
  }
  // The calendar's first and last milliseconds are dates.
  EXPECT_EQ(DateTimeToStr(-693593.0 - 86399999.0 / 86400000), "1/1/0001 11:59:59 PM");
  // 86399999 of 86400000 milliseconds is 23:59:59.999. The low end subtracts this fraction and the
  // high end adds it, because a negative day's fraction still counts forward; the first day thus
  // reaches down almost to -693594.
  EXPECT_EQ(DateTimeToStr(2958465.0 + 86399999.0 / 86400000), "12/31/9999 11:59:59 PM");
  // Seconds since 1970 stop at Int64's ends; NaN is 0.
  EXPECT_EQ(DateTimeToUnix(1e300), INT64_MAX);
  EXPECT_EQ(DateTimeToUnix(-INFINITY), INT64_MIN);
  EXPECT_EQ(DateTimeToUnix(std::nan("")), 0);
}

TEST_F(DateTimeTest, FormatUsesTheSettings) {
  const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  // The / and : in a pattern stand for these separators and are not copied as they are.
  FormatSettings.DateSeparator = '.';
  FormatSettings.TimeSeparator = '-';
  FormatSettings.ShortDateFormat = "dd/mm/yyyy";
  FormatSettings.LongTimeFormat = "hh:nn:ss";
  // Month names are indexed from 0, so 2 is March.
  FormatSettings.LongMonthNames[2] = "M\xE4rz";
  EXPECT_EQ(DateTimeToStr(dt), "05.03.2024 14-07-09");
  EXPECT_EQ(FormatDateTime("d mmmm", dt), "5 M\xE4rz");
  // Formats inside formats go one level deep, never into a loop.
  FormatSettings.ShortDateFormat = "ddddd";
  // The outer ddddd expands ShortDateFormat, and the ddddd found inside it yields nothing.
  EXPECT_EQ(FormatDateTime("ddddd", dt), "");
}

TEST_F(DateTimeTest, ClockAndFileDates) {
  // The precise clock Now reads: time() follows a coarse clock that can lag
  // it by a tick, which put Now past the second time() gave.
  const auto seconds = [] {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  const time_t before = seconds();
  const TDateTime now = Now();
  const time_t after = seconds();
  tm lb, la;
  localtime_r(&before, &lb);
  localtime_r(&after, &la);
  // The bounds are whole seconds: lo starts the second read before Now, and hi, with 999
  // milliseconds, ends the one read after it. Now is local time, hence localtime_r, whose years
  // count from 1900 and months from 0.
  const TDateTime lo = EncodeDate(Word(lb.tm_year + 1900), Word(lb.tm_mon + 1), Word(lb.tm_mday)) +
                       EncodeTime(Word(lb.tm_hour), Word(lb.tm_min), Word(lb.tm_sec), 0);
  const TDateTime hi = EncodeDate(Word(la.tm_year + 1900), Word(la.tm_mon + 1), Word(la.tm_mday)) +
                       EncodeTime(Word(la.tm_hour), Word(la.tm_min), Word(la.tm_sec), 999);
  EXPECT_GE(now, lo);
  EXPECT_LE(now, hi);
  EXPECT_LT(Time(), 1.0);
  EXPECT_EQ(Date(), std::trunc(Date()));

  // A packed file date keeps seconds in steps of two, so the even 58 survives the round trip. It
  // begins at 1980, so the last day of 1979 gives -1.
  const TDateTime t = EncodeDate(2010, 7, 4) + EncodeTime(23, 59, 58, 0);
  EXPECT_DOUBLE_EQ(FileDateToDateTime(DateTimeToFileDate(t)), t);
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), -1);
  EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
  // No time zone is applied here: the value is taken as it stands, and 01:46:40 on this day is
  // exactly 1000000000 seconds after 1970.
  EXPECT_EQ(DateTimeToUnix(EncodeDate(2001, 9, 9) + EncodeTime(1, 46, 40, 0)), 1000000000);
}

}  // namespace
