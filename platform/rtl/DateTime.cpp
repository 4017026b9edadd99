/*
 * Converts date-times, counted in days since 1899-12-30 with the time of day as the fraction, to
 * and from calendar fields, Unix seconds and packed file dates, and turns them into text. Encoding
 * checks the fields and counts days with DaysFromCivil; decoding goes through Split, whose single
 * rounding keeps the date and the time of one value in step. A value outside years 1 to 9999
 * decodes to year 0, which callers test for. Formatting decodes the value once, then walks the
 * pattern letter by letter, following the patterns held in the settings where a letter asks for
 * them.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) noexcept {
  // The year is counted from March, so a leap day falls at its end and shifts no later month.
  // January and February therefore belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe
  // 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + Int64(doe) - 719468;
}

void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) noexcept {
  z += 719468;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The corrections take out the leap days before dividing by 365. Day 1460, the last of the first
  // four years, becomes 1459 and stays in year 3; undivided by them it would spill into year 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = Int64(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February, which belong to the next
  // calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// No date lies this many days away, and every double this large is whole.
constexpr double kFarDays = 1e15;

// Splits a date-time into whole days since 1899-12-30 and milliseconds of
// the day, rounding to the nearest millisecond. NaN, the infinities and
// values beyond kFarDays give a day that far away (outside the calendar, and
// well within Int64) at midnight.
void Split(TDateTime dt, Int64& days, Integer& ms) noexcept {
  // Written as a negated comparison so that NaN, which compares false with everything, also lands
  // here before the conversion to Int64.
  if (!(std::fabs(dt) < kFarDays)) {
    days = std::signbit(dt) ? -Int64(kFarDays) : Int64(kFarDays);
    ms = 0;
    return;
  }
  const double whole = std::trunc(dt);
  days = Int64(whole);
  // The fraction counts forward from midnight even for negative values: -1.25 is day -1 at 06:00,
  // not 18:00 of the day before.
  Int64 t = std::llround(std::fabs(dt - whole) * MSecsPerDay);
  // Rounding can reach a full day, as with 0.9999999999, which becomes day 1 at midnight rather
  // than an hour of 24.
  if (t >= MSecsPerDay) {
    t -= MSecsPerDay;
    ++days;
  }
  ms = Integer(t);
}

}  // namespace

bool IsLeapYear(Word Year) noexcept {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

Word DaysInAMonth(Word Year, Word Month) noexcept {
  static constexpr Word kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return Word(kDays[Month - 1] + (Month == 2 && IsLeapYear(Year)));
}

// Date is written only on success. The month is checked before the day, because DaysInAMonth gives
// 0 for a month out of range.
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) noexcept {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInAMonth(Year, Month))
    return false;
  Date = TDateTime(DaysFromCivil(Year, Month, Day) + UnixDateDelta);
  return true;
}

// Refuses 24:00 and second 60, and leaves Time untouched when it does. 06:00 is 21600000 ms,
// stored as 0.25.
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) noexcept {
  if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
  Time = TDateTime(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

// The result tells whether the year is a leap year, not whether decoding worked: false also comes
// back outside the calendar, where all four fields are 0. DOW runs from 1 for Sunday to 7 for
// Saturday; day 0 gives 13 % 7 + 1 = 7.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) noexcept {
  Int64 days;
  Integer ms;
  Split(Date, days, ms);
  Int64 y;
  unsigned m, d;
  CivilFromDays(days - UnixDateDelta, y, m, d);
  if (y < 1 || y > 9999) {
    Year = Month = Day = DOW = 0;
    return false;
  }
  Year = Word(y), Month = Word(m), Day = Word(d);
  // 1899-12-30 was a Saturday.
  DOW = Word(((days % 7) + 7 + 6) % 7 + 1);
  return IsLeapYear(Year);
}

bool IsCalendarDate(TDateTime DateTime) noexcept {
  Word y, m, d, dow;
  DecodeDateFully(DateTime, y, m, d, dow);
  return y != 0;
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) noexcept {
  Word dow;
  DecodeDateFully(Date, Year, Month, Day, dow);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) noexcept {
  Int64 days;
  Integer ms;
  Split(Time, days, ms);
  Hour = Word(ms / 3600000);
  Min = Word(ms / 60000 % 60);
  Sec = Word(ms / 1000 % 60);
  MSec = Word(ms % 1000);
}

Word DayOfWeek(TDateTime Date) noexcept {
  Word y, m, d, dow;
  DecodeDateFully(Date, y, m, d, dow);
  return dow;
}

TDateTime Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt;
  localtime_r(&ts.tv_sec, &lt);
  TDateTime d = TDateTime(DaysFromCivil(lt.tm_year + 1900, unsigned(lt.tm_mon + 1),
                                        unsigned(lt.tm_mday)) +
                          UnixDateDelta);
  // A leap second may be reported as 60; holding it at 59 keeps the time from running into the
  // next minute, or past midnight.
  const Integer ms = ((lt.tm_hour * 60 + lt.tm_min) * 60 + std::min(lt.tm_sec, 59)) * 1000 +
                     Integer(ts.tv_nsec / 1000000);
  return d + TDateTime(ms) / MSecsPerDay;
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  // The clock is read once, so the whole and the fraction come from the same instant even around
  // midnight.
  const TDateTime n = Now();
  return n - std::trunc(n);
}

TDateTime UnixToDateTime(Int64 UnixTime) noexcept {
  return TDateTime(UnixTime) / SecsPerDay + UnixDateDelta;
}

Int64 DateTimeToUnix(TDateTime Value) noexcept {
  const double seconds = (Value - UnixDateDelta) * SecsPerDay;
  if (std::isnan(seconds)) return 0;
  // The limit is 2 to the 63rd, which a double holds exactly while INT64_MAX has no exact double.
  // Out-of-range values are clamped first because llround gives no defined result for them.
  if (seconds >= 9223372036854775808.0) return INT64_MAX;
  if (seconds < -9223372036854775808.0) return INT64_MIN;
  return std::llround(seconds);
}

// The high word holds year since 1980, month and day in 7, 4 and 5 bits; the low word holds hour,
// minute and half the seconds in 5, 6 and 5 bits. 0x00210000 is 1980-01-01 at midnight. Fields
// that form no date or time, such as month 0 in a zero FileDate, raise EConvertError.
TDateTime FileDateToDateTime(Integer FileDate) {
  const Cardinal fd = Cardinal(FileDate);
  const Word date = Word(fd >> 16), time = Word(fd & 0xFFFF);
  return EncodeDate(Word((date >> 9) + 1980), Word((date >> 5) & 15), Word(date & 31)) +
         EncodeTime(Word(time >> 11), Word((time >> 5) & 63), Word((time & 31) * 2), 0);
}

Integer DateTimeToFileDate(TDateTime DateTime) noexcept {
  Word y, m, d, h, n, s, ms;
  DecodeDate(DateTime, y, m, d);
  // Seven bits of year reach 2107; year 0, from a value outside the calendar, is refused here too.
  // Years from 2044 on set the top bit, so a negative result other than -1 is a valid file date.
  if (y < 1980 || y > 2107) return -1;
  DecodeTime(DateTime, h, n, s, ms);
  const Cardinal date = Cardinal((y - 1980) << 9 | m << 5 | d);
  // Seconds are stored in steps of two, so an odd second is rounded down: 59 reads back as 58.
  const Cardinal time = Cardinal(h << 11 | n << 5 | s / 2);
  return Integer(date << 16 | time);
}

// ---- formatting ------------------------------------------------------------

namespace {

// Holds the decoded fields of one date-time and the text built so far. Nested patterns append to
// the same output. The settings are held by reference and must outlive the formatter.
class DateFormatter {
 public:
  DateFormatter(TDateTime dt, const TFormatSettings& fs) : FSettings(fs) {
    DecodeDateFully(dt, FYear, FMonth, FDay, FDow);
    DecodeTime(dt, FHour, FMin, FSec, FMSec);
  }

  void Append(std::string_view fmt, int level) {
    if (level >= 2) return;  // formats inside formats, one level deep
    if (fmt.empty()) fmt = "C";
    char lastToken = ' ';
    size_t i = 0;
    const size_t n = fmt.size();
    while (i < n) {
      const char starter = fmt[i];
      char token = starter;
      if (token >= 'a' && token <= 'z') token = char(token - 32);
      if (token >= 'A' && token <= 'Z') {
        // An M whose last preceding letter token was H means minutes, so "hh:mm" works; separators
        // and quoted text do not break the link. The token is then remembered as N, so a further M
        // is a month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      size_t count = 1;
      // Extends the run only over the same character in the same case, so "Dd" is two tokens.
      // Count is also how far the loop moves on.
      auto getCount = [&] {
        while (i + count < n && fmt[i + count] == starter) ++count;
      };
      switch (token) {
        case 'Y':
          getCount();
          if (count <= 2)
            Number(FYear % 100, 2);
          else
            Number(FYear, 4);
          break;
        case 'M':
          getCount();
          if (count <= 2)
            Number(FMonth, int(count));
          else
            Text(Names(count == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames, FMonth));
          break;
        case 'D':
          getCount();
          switch (count) {
            case 1:
            case 2:
              Number(FDay, int(count));
              break;
            case 3:
              Text(Names(FSettings.ShortDayNames, FDow));
              break;
            case 4:
              Text(Names(FSettings.LongDayNames, FDow));
              break;
            case 5:
              Append(FSettings.ShortDateFormat, level + 1);
              break;
            default:
              Append(FSettings.LongDateFormat, level + 1);
          }
          break;
        case 'H': {
          getCount();
          Word h = FHour;
          // Midnight shows as 12 and 13 as 1 when an am/pm specifier follows.
          if (Uses12HourClock(fmt, i + count)) h = h == 0 ? 12 : (h > 12 ? Word(h - 12) : h);
          Number(h, count == 1 ? 1 : 2);
          break;
        }
        case 'N':
          getCount();
          Number(FMin, count == 1 ? 1 : 2);
          break;
        case 'S':
          getCount();
          Number(FSec, count == 1 ? 1 : 2);
          break;
        case 'Z':
          getCount();
          Number(FMSec, count == 1 ? 1 : 3);
          break;
        case 'T':
          getCount();
          Append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level + 1);
          break;
        case 'C':
          getCount();
          Append(FSettings.ShortDateFormat, level + 1);
          // The time is left out at exactly midnight; milliseconds alone do not bring it back.
          if (FHour || FMin || FSec) {
            FOut += ' ';
            Append(FSettings.LongTimeFormat, level + 1);
          }
          break;
        case 'A': {
          const std::string_view rest = fmt.substr(i);
          const bool pm = FHour >= 12;
          if (StartsText(rest, "AM/PM")) {
            // The marker is copied from the pattern, so its case is kept: "am/pm" gives "pm" in
            // the afternoon. Only "AMPM" uses the strings of the settings.
            FOut.append(rest.substr(pm ? 3 : 0, 2));
            count = 5;
          } else if (StartsText(rest, "A/P")) {
            FOut += rest[pm ? 2 : 0];
            count = 3;
          } else if (StartsText(rest, "AMPM")) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            count = 4;
          } else {
            FOut += starter;
          }
          break;
        }
        case '/':
          if (FSettings.DateSeparator) FOut += FSettings.DateSeparator;
          break;
        case ':':
          if (FSettings.TimeSeparator) FOut += FSettings.TimeSeparator;
          break;
        case '\'':
        case '"': {
          size_t j = i + 1;
          while (j < n && fmt[j] != starter) ++j;
          FOut.append(fmt.substr(i + 1, j - i - 1));
          // Skips the closing quote as well; without one, the text runs to the end of the pattern.
          count = (j < n ? j + 1 : n) - i;
          break;
        }
        default:
          FOut += starter;
      }
      i += count;
    }
  }

  // Moves the text out, so it is to be called once, after the last Append.
  std::string Result() { return std::move(FOut); }

 private:
  const TFormatSettings& FSettings;
  std::string FOut;
  Word FYear, FMonth, FDay, FDow, FHour, FMin, FSec, FMSec;

  static bool StartsText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
  }

  // An hour is on the 12-hour clock when the first 'a' after it (outside
  // quotes, before another hour) starts an am/pm specifier.
  static bool Uses12HourClock(std::string_view fmt, size_t from) {
    bool quoted = false;
    for (size_t j = from; j < fmt.size(); ++j) {
      const char c = fmt[j];
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        const std::string_view rest = fmt.substr(j);
        return StartsText(rest, "AM/PM") || StartsText(rest, "A/P") || StartsText(rest, "AMPM");
      } else if (c == 'h' || c == 'H') {
        return false;
      }
    }
    return false;
  }

  static const std::string& Names(const std::string (&names)[12], Word index) {
    // Names are stored from 0 and indexes count from 1; an index out of range falls back to the
    // first name instead of reading outside the array.
    return names[index >= 1 && index <= 12 ? index - 1 : 0];
  }
  static const std::string& Names(const std::string (&names)[7], Word index) {
    return names[index >= 1 && index <= 7 ? index - 1 : 0];
  }

  void Text(const std::string& s) { FOut += s; }

  // Pads with zeros but never cuts: 7 in three digits is "007", while 15 in one digit stays "15".
  void Number(Word v, int digits) {
    std::string s = IntToStr(Integer(v));
    if (int(s.size()) < digits) FOut.append(size_t(digits) - s.size(), '0');
    FOut += s;
  }
};

}  // namespace

std::string FormatDateTime(std::string_view Format, TDateTime DateTime,
                           const TFormatSettings& Settings) {
  // No pattern can show a value outside the calendar: it shows as its
  // number, not as a made-up date.
  if (!IsCalendarDate(DateTime)) return FloatToStr(Extended(DateTime), Settings);
  DateFormatter f(DateTime, Settings);
  f.Append(Format, 0);
  return f.Result();
}

std::string FormatDateTime(std::string_view Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

// These three follow the global FormatSettings: "ddddd" leads to its short date format, "tt" to
// its long time format, and "c" to both.
std::string DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
std::string DateToStr(TDateTime Date) { return FormatDateTime("ddddd", Date); }
std::string TimeToStr(TDateTime Time) { return FormatDateTime("tt", Time); }

}  // namespace rtl
