// Interim text conversions for variants, until the runtime's string and
// date functions are in place; each is replaced by a call to them.
#include "platform/rtl/VariantText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Variant.h"

namespace rtl::variant_text {

namespace {

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] <= ' ') ++b;
  while (e > b && (unsigned char)s[e - 1] <= ' ') --e;
  return s.substr(b, e - b);
}

const char16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Days since 1899-12-30 of a civil date, and back.
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) {
  y -= m <= 2;
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + Int64(doe) - 719468 + 25569;
}

void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) {
  z += 719468 - 25569;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = Int64(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

}  // namespace

bool TryParseInt(const std::string& s, Int64& value) {
  const std::string t = Trimmed(s);
  const char* p = t.data();
  const char* e = p + t.size();
  bool neg = false;
  if (p < e && (*p == '-' || *p == '+')) neg = *p++ == '-';
  int base = 10;
  if (p < e && *p == '$') {
    base = 16;
    ++p;
  } else if (e - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (p == e) return false;
  UInt64 u = 0;
  auto r = std::from_chars(p, e, u, base);
  if (r.ec != std::errc() || r.ptr != e) return false;
  if (base == 10) {
    if (neg ? u > UInt64(INT64_MAX) + 1 : u > UInt64(INT64_MAX)) return false;
    value = neg ? Int64(0 - u) : Int64(u);
  } else {
    value = neg ? -Int64(u) : Int64(u);
  }
  return true;
}

bool TryParseFloat(const std::string& s, double& value) {
  const std::string t = Trimmed(s);
  if (t.empty()) return false;
  const char* p = t.data();
  const char* e = p + t.size();
  if (*p == '+') ++p;
  for (const char* q = p; q < e; ++q)
    if (!((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E' || *q == '-' || *q == '+')) return false;
  auto r = std::from_chars(p, e, value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == e;
}

bool TryParseCurrency(const std::string& s, Currency& value) {
  TBcd b;
  if (TryStrToBcd(NormaliseDecimal(Trimmed(s)), b) && (b.SignSpecialPlaces & 63) <= 4) {
    const Variant v(b);
    value = Currency(std::llround(v.AsDouble() * 10000.0));
    return true;
  }
  double d;
  if (!TryParseFloat(s, d)) return false;
  const double r = std::nearbyint(d * 10000.0);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  value = Currency(r);
  return true;
}

bool TryParseDateTime(const std::string&, TDateTime&) { return false; }

bool SameBoolText(const std::string& s, bool which) {
  const char* w = which ? "true" : "false";
  size_t i = 0;
  for (; i < s.size() && w[i]; ++i)
    if ((s[i] | 0x20) != w[i]) return false;
  return i == s.size() && !w[i];
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

std::string FloatText(double value, bool single) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  (void)single;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s(buf);
  const size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    bool neg = exp[0] == '-';
    exp.erase(0, 1);
    exp.erase(0, exp.find_first_not_of('0'));
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  return s;
}

std::string CurrencyText(Currency value) {
  const bool neg = value < 0;
  const unsigned __int128 a = neg ? (unsigned __int128)(-(__int128)value) : (unsigned __int128)value;
  std::string s = std::to_string((unsigned long long)(a / 10000));
  std::string frac = std::to_string((unsigned long long)(a % 10000));
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) s += "." + frac;
  return neg ? "-" + s : s;
}

std::string DateTimeText(TDateTime value) {
  const double days = std::trunc(value);
  Int64 y;
  unsigned m, d;
  CivilFromDays(Int64(days), y, m, d);
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%u/%u/%lld", m, d, (long long)y);
  Int64 ms = std::llround(std::fabs(value - std::trunc(value)) * 86400000.0);
  if (ms != 0) {
    const Int64 sec = ms / 1000;
    const unsigned h = unsigned(sec / 3600), mi = unsigned(sec / 60 % 60), se = unsigned(sec % 60);
    std::snprintf(buf + n, sizeof buf - n, " %u:%02u:%02u %s", h % 12 == 0 ? 12 : h % 12, mi, se, h < 12 ? "AM" : "PM");
  }
  return buf;
}

std::string WideToAnsi(const std::u16string& s) {
  std::string r;
  r.reserve(s.size());
  for (char16_t c : s) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      r += char(c);
      continue;
    }
    char out = '?';
    for (int i = 0; i < 32; ++i)
      if (kHigh1252[i] == c && c != 0) out = char(0x80 + i);
    r += out;
  }
  return r;
}

std::u16string AnsiToWide(const std::string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (unsigned char c : s) {
    if (c >= 0x80 && c < 0xA0)
      r += kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : char16_t(c);
    else
      r += char16_t(c);
  }
  return r;
}

std::string DecimalSeparator() { return "."; }

std::string NormaliseDecimal(const std::string& s) { return s; }

TSQLTimeStamp DateTimeToStamp(TDateTime value) {
  TSQLTimeStamp t;
  const double days = std::trunc(value);
  Int64 y;
  unsigned m, d;
  CivilFromDays(Int64(days), y, m, d);
  Int64 ms = std::llround(std::fabs(value - std::trunc(value)) * 86400000.0);
  t.Year = SmallInt(y);
  t.Month = Word(m);
  t.Day = Word(d);
  t.Hour = Word(ms / 3600000);
  t.Minute = Word(ms / 60000 % 60);
  t.Second = Word(ms / 1000 % 60);
  t.Fractions = LongWord(ms % 1000);
  return t;
}

TDateTime StampToDateTime(const TSQLTimeStamp& v) {
  const double day = double(DaysFromCivil(v.Year, v.Month, v.Day));
  const double time = (v.Hour * 3600000.0 + v.Minute * 60000.0 + v.Second * 1000.0 + v.Fractions) / 86400000.0;
  return day >= 0 ? day + time : day - time;
}

}  // namespace rtl::variant_text
