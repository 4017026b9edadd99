/*
 * Turns trimmed text into numbers, currency and dates and formats such values back, under the
 * process-wide FormatSettings, so the same string can read differently when those settings change.
 * A date-time is read by two small parsers, date then time, that move one shared position through
 * the text; whatever they leave over makes the whole parse fail. The Try functions report bad
 * input by returning false, while the plain stamp conversions raise EConvertError. Stamps and
 * date-times are converted field by field through the encode and decode routines.
 */
#include "platform/rtl/VariantText.h"

#include <cmath>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace rtl::variant_text {

namespace {

// Control characters count as blanks too. The cast keeps bytes from 0x80 up, negative where char
// is signed, from passing as blanks.
bool IsBlank(char c) noexcept { return (unsigned char)c <= ' '; }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads up to five digits at p; false when there are none.
bool ReadNumber(const std::string& s, size_t& p, int& value, int& digits) {
  value = 0;
  digits = 0;
  // The five-digit cap holds the value to 99999, so it cannot overflow. A sixth digit stays at p,
  // where the caller finds it in place of a separator or the end and fails.
  while (p < s.size() && s[p] >= '0' && s[p] <= '9' && digits < 5) {
    value = value * 10 + (s[p++] - '0');
    ++digits;
  }
  return digits > 0;
}

void SkipBlanks(const std::string& s, size_t& p) {
  while (p < s.size() && IsBlank(s[p])) ++p;
}

// p moves only on a match, so callers can try one word after another from the same place. An empty
// word never matches; otherwise a locale without an AM text would turn each time into a morning
// one.
bool MatchText(const std::string& s, size_t& p, const std::string& word) {
  if (word.empty() || s.size() - p < word.size()) return false;
  if (!SameText(std::string_view(s).substr(p, word.size()), word)) return false;
  p += word.size();
  return true;
}

// The order of day, month and year in the short date format: "M/d/yyyy"
// gives m, d, y.
std::string DateOrder() {
  std::string order;
  for (char c : FormatSettings.ShortDateFormat) {
    // Setting bit 0x20 folds ASCII capitals to lower case, and only the first of each letter is
    // kept: "yyyy-MM-dd" gives "ymd". A format lacking one of the three falls back to "mdy".
    const char l = char(c | 0x20);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  return order.size() == 3 ? order : "mdy";
}

// A two-digit year falls within TwoDigitYearCenturyWindow years before
// this year, as the framework reads it.
int FullYear(int year, int digits) {
  // The count of digits typed decides, not the value: "0099" is the year 99.
  if (digits > 2) return year;
  Word thisYear, m, d;
  DecodeDate(rtl::Date(), thisYear, m, d);
  int y = year + thisYear / 100 * 100;
  const int window = FormatSettings.TwoDigitYearCenturyWindow;
  if (window > 0 && y < thisYear - window) y += 100;
  else if (window == 0 && y > thisYear) y -= 100;
  return y;
}

// Day, month and year separated by the date separator, in the short date
// format's order; with two numbers the year is this year's.
bool ParseDate(const std::string& s, size_t& p, TDateTime& date) {
  int n[3], digits[3], count = 0;
  // A missing separator ends the loop, but a separator with no number after it fails the parse:
  // "3/4" gives two numbers, "3/4/" is refused. On false p may already have moved, so the caller
  // has to rewind it.
  for (; count < 3; ++count) {
    if (count > 0) {
      if (p >= s.size() || s[p] != FormatSettings.DateSeparator) break;
      ++p;
    }
    if (!ReadNumber(s, p, n[count], digits[count])) return false;
  }
  if (count < 2) return false;
  const std::string order = DateOrder();
  int day = 0, month = 0, year = 0, yearDigits = 4;
  if (count == 2) {
    // Without a year: day and month in their order.
    const bool monthFirst = order.find('m') < order.find('d');
    month = monthFirst ? n[0] : n[1];
    day = monthFirst ? n[1] : n[0];
    Word y, m, d;
    DecodeDate(rtl::Date(), y, m, d);
    year = y;
  } else {
    for (int i = 0; i < 3; ++i) {
      if (order[i] == 'd') day = n[i];
      if (order[i] == 'm') month = n[i];
      if (order[i] == 'y') {
        year = n[i];
        yearDigits = digits[i];
      }
    }
    year = FullYear(year, yearDigits);
  }
  // Checked while still an int, because a typed 70000 would wrap to 4464 in the cast to Word.
  if (year < 1 || year > 9999) return false;
  return TryEncodeDate(Word(year), Word(month), Word(day), date);
}

// h[:n[:s[.zzz]]] with an optional AM or PM marker.
bool ParseTime(const std::string& s, size_t& p, TDateTime& time) {
  int parts[3] = {0, 0, 0}, digits, count = 0, ms = 0;
  for (; count < 3; ++count) {
    if (count > 0) {
      if (p >= s.size() || s[p] != FormatSettings.TimeSeparator) break;
      ++p;
    }
    if (!ReadNumber(s, p, parts[count], digits)) return false;
  }
  if (count == 3 && p < s.size() && s[p] == FormatSettings.DecimalSeparator) {
    ++p;
    int frac, fracDigits;
    if (!ReadNumber(s, p, frac, fracDigits)) return false;
    // The digits read set the scale: ".5" is 5 * 100 = 500 ms, ".25" is 25 * 10 = 250 ms.
    ms = int(std::lround(frac * std::pow(10.0, 3 - fracDigits)));
  }
  // The marker is sought from a copy of the position, so p passes the blanks only when a marker
  // really follows them.
  size_t q = p;
  SkipBlanks(s, q);
  int hour = parts[0];
  if (MatchText(s, q, FormatSettings.TimeAMString) || MatchText(s, q, "AM")) {
    if (hour < 1 || hour > 12) return false;
    // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12; 9 PM becomes 21.
    if (hour == 12) hour = 0;
    p = q;
  } else if (MatchText(s, q, FormatSettings.TimePMString) || MatchText(s, q, "PM")) {
    if (hour < 1 || hour > 12) return false;
    if (hour != 12) hour += 12;
    p = q;
  } else if (count == 1) {
    return false;  // a lone number is no time
  }
  return TryEncodeTime(Word(hour), Word(parts[1]), Word(parts[2]), Word(ms), time);
}

}  // namespace

bool TryParseInt(const std::string& s, Int64& value) { return TryStrToInt64(Trimmed(s), value); }

bool TryParseFloat(const std::string& s, double& value) {
  Double d;
  if (!TryStrToFloat(s, d)) return false;
  value = d;
  return true;
}

bool TryParseCurrency(const std::string& s, Currency& value) {
  // Exact when the text has at most four decimals.
  TBcd b;
  const std::string t = NormaliseDecimal(s);
  if (TryStrToBcd(t, b) && (b.SignSpecialPlaces & 63) <= 4) {
    const size_t dot = t.find('.');
    std::string digits = dot == std::string::npos ? t : t.substr(0, dot) + t.substr(dot + 1);
    const size_t places = dot == std::string::npos ? 0 : t.size() - dot - 1;
    // Without its point and padded to four decimals, the text is the count of ten-thousandths:
    // "-12.5" becomes "-125", then "-125000". No double is involved, so large amounts keep their
    // last digits.
    digits.append(4 - places, '0');
    Int64 v;
    if (TryStrToInt64(digits, v)) {
      value = v;
      return true;
    }
  }
  double d;
  if (!TryParseFloat(s, d)) return false;
  const double r = std::nearbyint(d * 10000.0);
  // Written as a negated range test so that a NaN fails as well. The upper bound, 2^63, is
  // excluded because it no longer fits the Int64 cast.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  value = Currency(r);
  return true;
}

bool TryParseDateTime(const std::string& s, TDateTime& value) {
  const std::string t = Trimmed(s);
  if (t.empty()) return false;
  size_t p = 0;
  TDateTime date = 0, time = 0;
  const bool hasDate = ParseDate(t, p, date);
  // ParseDate may have consumed the hour: for "10:30" it reads 10, finds no date separator and
  // gives up, and the time has to start again at the 10.
  if (!hasDate) p = 0;
  SkipBlanks(t, p);
  if (p < t.size()) {
    if (!ParseTime(t, p, time)) return false;
    SkipBlanks(t, p);
  } else if (!hasDate) {
    return false;
  }
  if (p != t.size()) return false;
  // Before 1899-12-30 the time still counts forward from midnight.
  value = date < 0 ? date - time : date + time;
  return true;
}

bool SameBoolText(const std::string& s, bool which) { return SameText(Trimmed(s), which ? "True" : "False"); }

std::string BoolText(bool value) { return value ? "True" : "False"; }

std::string FloatText(double value, bool) { return FloatToStr(Extended(value)); }

std::string CurrencyText(Currency value) { return CurrToStrF(value, ffGeneral, 0); }

std::string DateTimeText(TDateTime value) { return DateTimeToStr(value); }

std::string WideToAnsi(const std::u16string& s) { return Utf16ToAnsi(s); }

std::u16string AnsiToWide(const std::string& s) { return AnsiToUtf16(s); }

std::string DecimalSeparator() { return std::string(1, FormatSettings.DecimalSeparator); }

// With ',' as separator "1,5" becomes "1.5". A '.' already present is kept, so "1.234,5" turns
// into "1.234.5", which the BCD parser refuses.
std::string NormaliseDecimal(const std::string& s) {
  std::string t = Trimmed(s);
  if (FormatSettings.DecimalSeparator != '.')
    for (char& c : t)
      if (c == FormatSettings.DecimalSeparator) c = '.';
  return t;
}

// The stamp is filled only after the date has decoded, so on false it is left as it was.
bool TryDateTimeToStamp(TDateTime value, TSQLTimeStamp& stamp) noexcept {
  Word y, mo, d, h, mi, s, ms;
  DecodeDate(value, y, mo, d);
  if (y == 0) return false;  // outside the calendar: no year a stamp holds
  DecodeTime(value, h, mi, s, ms);
  stamp.Year = SmallInt(y);
  stamp.Month = mo;
  stamp.Day = d;
  stamp.Hour = h;
  stamp.Minute = mi;
  stamp.Second = s;
  stamp.Fractions = ms;
  return true;
}

TSQLTimeStamp DateTimeToStamp(TDateTime value) {
  TSQLTimeStamp t;
  if (!TryDateTimeToStamp(value, t))
    throw EConvertError("'" + FloatToStr(Extended(value)) + "' is not a valid date and time");
  return t;
}

bool TryStampToDateTime(const TSQLTimeStamp& v, TDateTime& value) noexcept {
  TDateTime day, time;
  if (!TryEncodeDate(Word(v.Year), v.Month, v.Day, day) ||
      !TryEncodeTime(v.Hour, v.Minute, v.Second, Word(std::min<LongWord>(v.Fractions, 999)), time))
    return false;
  // The fraction of a TDateTime is a magnitude even on negative days, so 06:00 on day -1 is -1.25,
  // not -0.75.
  value = day < 0 ? day - time : day + time;
  return true;
}

TDateTime StampToDateTime(const TSQLTimeStamp& v) {
  TDateTime value;
  if (TryStampToDateTime(v, value)) return value;
  // The encoding routines' own errors, the date's first.
  if (!TryEncodeDate(Word(v.Year), v.Month, v.Day, value)) throw EConvertError("Invalid argument to date encode");
  // Reached only when the date encodes by itself, which leaves the time as the part that failed.
  throw EConvertError("Invalid argument to time encode");
}

}  // namespace rtl::variant_text
