/*
 * Converts integers, floats and currency to text and back, and adds string helpers, system error
 * texts and stored command-line arguments. A float becomes text in two stages: it is first reduced
 * to decimal digits with an exponent, rounded to the wanted precision and decimals, and then laid
 * out either in a standard format or by a picture such as "#,##0.00". Overloads that take no
 * settings read the global FormatSettings at the time of the call. Parsing rests on functions that
 * report failure as false; the variants around them raise EConvertError or return a default.
 * SetCommandLine must run before arguments are asked for.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/Modules.h"

namespace rtl {

// ---- format settings -------------------------------------------------------

const TFormatSettings& DefaultFormatSettings() {
  // Being local to the function, the table is built on the first call, so the initializer of
  // FormatSettings can use it. The values are fixed and not read from the system's locale.
  static const TFormatSettings us = {
      /*CurrencyFormat*/ 0,
      /*NegCurrFormat*/ 0,
      /*ThousandSeparator*/ ',',
      /*DecimalSeparator*/ '.',
      /*CurrencyDecimals*/ 2,
      /*DateSeparator*/ '/',
      /*TimeSeparator*/ ':',
      /*ListSeparator*/ ',',
      /*CurrencyString*/ "$",
      /*ShortDateFormat*/ "M/d/yyyy",
      /*LongDateFormat*/ "dddd, MMMM d, yyyy",
      /*TimeAMString*/ "AM",
      /*TimePMString*/ "PM",
      /*ShortTimeFormat*/ "h:mm AMPM",
      /*LongTimeFormat*/ "h:mm:ss AMPM",
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September",
       "October", "November", "December"},
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      /*TwoDigitYearCenturyWindow*/ 50,
  };
  return us;
}

// A changeable copy of the defaults; whatever is set here affects the overloads without a settings
// parameter until ResetFormatSettings.
TFormatSettings FormatSettings = DefaultFormatSettings();
TSysLocale SysLocale;

void ResetFormatSettings() { FormatSettings = DefaultFormatSettings(); }

namespace {
// Plain char may be signed; comparing through this keeps bytes in 0..255.
inline uint8_t U(char c) noexcept { return static_cast<uint8_t>(c); }
}  // namespace

// ---- integers --------------------------------------------------------------

std::string IntToStr(Integer Value) { return IntToStr(Int64(Value)); }

std::string IntToStr(Int64 Value) {
  // The longest Int64, the lowest one with its sign, takes 20 characters. to_chars writes no
  // terminator, so the string is cut at r.ptr.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, r.ptr);
}

std::string UIntToStr(UInt64 Value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value);
  return std::string(buf, r.ptr);
}

namespace {
// Collects digits lowest first and then reverses them; the do loop gives zero its one digit.
// Digits is a minimum width, capped at 64: 255 at width 4 gives "00FF", while at width 1 it still
// gives "FF".
std::string HexDigits(UInt64 v, Integer digits) {
  static const char kHex[] = "0123456789ABCDEF";
  char buf[16];
  int n = 0;
  do {
    buf[n++] = kHex[v & 15];
    v >>= 4;
  } while (v);
  std::string out;
  if (digits > n) out.assign(size_t(std::min(digits, 64) - n), '0');
  while (n) out += buf[--n];
  return out;
}
}  // namespace

// Going through uint32_t stops sign extension, so -1 gives eight F digits and not sixteen.
std::string IntToHex(Integer Value, Integer Digits) { return HexDigits(uint32_t(Value), Digits); }
std::string IntToHex(Int64 Value, Integer Digits) { return HexDigits(UInt64(Value), Digits); }

namespace {

// Parses an integer of at most Bits bits. Decimal must fit the signed
// range; hexadecimal may use the whole bit pattern, as the framework's.
bool ParseInt(std::string_view s, int bits, Int64& out) {
  // Takes leading spaces, one sign, and then "$" or "0x" for hexadecimal. Anything after the
  // digits fails, trailing spaces included, and out is written on success alone.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true, ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true, i += 2;
  }
  // Rejects an empty text as well as a sign or prefix with no digits behind it.
  if (i == s.size()) return false;
  // Shifting a 64-bit value by 64 is undefined, hence the separate case.
  const UInt64 mask = bits == 64 ? ~UInt64(0) : (UInt64(1) << bits) - 1;
  UInt64 v = 0;
  if (hex) {
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return false;
      // Tested before the shift, which would push the top digit out. At 32 bits "$FFFFFFFF"
      // passes, but a ninth significant digit fails; leading zeros cost nothing.
      if (v > (mask >> 4)) return false;
      v = (v << 4) | UInt64(d);
    }
    // Sign-extend the bit pattern.
    Int64 sv = bits == 64 ? Int64(v) : Int64(int32_t(uint32_t(v)));
    // The negation is done unsigned to avoid signed overflow. At 32 bits "$FFFFFFFF" reads as -1,
    // so with a minus sign it gives 1.
    out = neg ? Int64(0 - UInt64(sv)) : sv;
    // Brings the negated lowest value back into range: "-$80000000" becomes 2147483648 and wraps
    // to -2147483648.
    if (bits == 32) out = int32_t(uint32_t(UInt64(out)));
    return true;
  }
  // The negative range reaches one further: at 32 bits the limit is 2147483647, or 2147483648
  // after a minus sign.
  const UInt64 limit = (UInt64(1) << (bits - 1)) - (neg ? 0 : 1);
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    const unsigned d = unsigned(c - '0');
    // Checks that v * 10 + d stays within limit without computing it. For v = 214748364 and d = 8
    // the bound is 214748363 for a positive number, which fails, and 214748364 for a negative one,
    // which passes.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // Unsigned negation also handles the lowest Int64, whose magnitude has no positive counterpart.
  out = neg ? Int64(0 - v) : Int64(v);
  return true;
}

[[noreturn]] void InvalidInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

}  // namespace

// Value keeps its old content when the text is not a valid integer.
bool TryStrToInt(std::string_view S, Integer& Value) {
  Int64 v;
  if (!ParseInt(S, 32, v)) return false;
  Value = Integer(v);
  return true;
}

bool TryStrToInt64(std::string_view S, Int64& Value) { return ParseInt(S, 64, Value); }

Integer StrToInt(std::string_view S) {
  Integer v;
  if (!TryStrToInt(S, v)) InvalidInteger(S);
  return v;
}

Int64 StrToInt64(std::string_view S) {
  Int64 v;
  if (!TryStrToInt64(S, v)) InvalidInteger(S);
  return v;
}

Integer StrToIntDef(std::string_view S, Integer Default) {
  Integer v;
  return TryStrToInt(S, v) ? v : Default;
}

Int64 StrToInt64Def(std::string_view S, Int64 Default) {
  Int64 v;
  return TryStrToInt64(S, v) ? v : Default;
}

// ---- decimal digits --------------------------------------------------------

namespace {

// This and kNanExponent mark infinity and NaN in a TFloatRec; the digits are left empty in both
// cases.
constexpr SmallInt kInfExponent = 0x7FFF;
constexpr SmallInt kNanExponent = -0x8000;
// Decimals at or above this switch off rounding by decimal places, so the precision alone limits
// the digits.
constexpr Integer kNoDecimalLimit = 9999;

// Rounds significant Digits (first digit non-zero) of 0.Digits x 10^Exponent
// half away from zero to Precision digits and Decimals places.
void RoundDigits(TFloatRec& r, Integer precision, Integer decimals) {
  // n is the number of digits to keep. For 12.996 (digits 12996, Exponent 2) at two decimals n is
  // 4; the 6 rounds up, the carry turns 1299 into 1300, and stripping zeros leaves 13 with
  // Exponent 2.
  std::string& d = r.Digits;
  Integer n = precision;
  if (decimals < kNoDecimalLimit) n = std::min<Integer>(n, r.Exponent + decimals);
  // Such a value lies below a tenth of the last place wanted, so nothing of it remains.
  if (n < 0) {
    d.clear();
  } else if (size_t(n) < d.size()) {
    const bool up = d[size_t(n)] >= '5';
    d.resize(size_t(n));
    if (up) {
      Integer k = n - 1;
      while (k >= 0 && d[size_t(k)] == '9') d[size_t(k--)] = '0';
      if (k >= 0) {
        ++d[size_t(k)];
      } else {
        // The carry ran through all kept digits: 9.96 at one decimal goes from 99 to 00, then 10
        // with Exponent raised to 2. The minimum length of 1 covers n = 0, where 0.6 at no
        // decimals becomes 1.
        d.insert(d.begin(), '1');
        d.resize(size_t(std::max<Integer>(n, 1)));
        ++r.Exponent;
      }
    }
  }
  while (!d.empty() && d.back() == '0') d.pop_back();
  // A value rounded away is plain zero and loses its sign, so -0.001 at two decimals does not
  // print a minus.
  if (d.empty()) {
    r.Exponent = 0;
    r.Negative = false;
  }
}

}  // namespace

// The result stands for 0.Digits x 10^Exponent: 12.5 gives digits 125 and Exponent 2, while zero
// gives no digits and Exponent 0. Callers must sort out NaN and infinity themselves, by the value
// or by the marker exponents.
void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals) {
  Result.Digits.clear();
  Result.Negative = std::signbit(Value);
  if (std::isnan(Value)) {
    Result.Exponent = kNanExponent;
    return;
  }
  if (std::isinf(Value)) {
    Result.Exponent = kInfExponent;
    return;
  }
  Result.Exponent = 0;
  if (Value == 0) {
    Result.Negative = false;
    return;
  }
  // 18 significant digits first, then the requested rounding on them.
  char buf[48];
  const auto conv = std::to_chars(buf, buf + sizeof buf, std::fabs(Value),
                                  std::chars_format::scientific, 17);
  const char* p = buf;
  for (; p < conv.ptr && *p != 'e'; ++p)
    if (*p != '.') Result.Digits += *p;
  int e = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  if (p < conv.ptr) std::from_chars(p + 1 + (p[1] == '+'), conv.ptr, e);
  // Scientific text has one digit before the point and this record has none, so the exponent goes
  // up by one.
  Result.Exponent = SmallInt(e + 1);
  RoundDigits(Result, std::clamp<Integer>(Precision, 1, 18), Decimals);
}

// Works on the scaled integer and never passes through a float, so no digit is lost. The scale of
// 10000 is the 4 taken off the exponent: 12.5 is held as 125000, six digits, giving Exponent 2,
// and rounding strips the zeros.
void CurrToDecimal(TFloatRec& Result, Currency Value, Integer Precision, Integer Decimals) {
  Result.Negative = Value < 0;
  // Negating as unsigned gives the right magnitude for the lowest value too.
  const UInt64 mag = Value < 0 ? 0 - UInt64(Value) : UInt64(Value);
  Result.Digits = UIntToStr(mag);
  Result.Exponent = SmallInt(Integer(Result.Digits.size()) - 4);
  if (mag == 0) {
    Result.Digits.clear();
    Result.Exponent = 0;
    Result.Negative = false;
    return;
  }
  RoundDigits(Result, std::clamp<Integer>(Precision, 1, 19), Decimals);
}

// ---- float text ------------------------------------------------------------

namespace {

// A value to format: a float or an exact currency.
struct FloatSource {
  // Selects which of the two values below counts; the other is ignored.
  bool IsCurrency;
  Extended Float;
  Currency Curr;
  // An Int64 magnitude has up to 19 digits, all of them exact for currency; floats are converted
  // to 18.
  Integer MaxPrecision() const { return IsCurrency ? 19 : 18; }
  void Decimal(TFloatRec& r, Integer precision, Integer decimals) const {
    if (IsCurrency)
      CurrToDecimal(r, Curr, precision, decimals);
    else
      FloatToDecimal(r, Float, precision, decimals);
  }
};

// Pads to minDigits but never cuts: 5 with two digits and plus set gives "+05". A negative
// exponent shows its sign whatever plus says.
void AppendExponent(std::string& out, Integer exp, Integer minDigits, bool plus) {
  if (exp < 0)
    out += '-';
  else if (plus)
    out += '+';
  std::string d = IntToStr(exp < 0 ? -exp : exp);
  if (Integer(d.size()) < minDigits) out.append(size_t(minDigits) - d.size(), '0');
  out += d;
}

// Integer digits of r: "0" when it has none; grouped when Sep is given.
std::string IntegerPart(const TFloatRec& r, char thousandSep) {
  std::string s;
  if (r.Exponent <= 0) {
    s = "0";
  } else {
    s = r.Digits.substr(0, size_t(r.Exponent));
    // Digits carry no trailing zeros, so 1200 arrives as 12 with Exponent 4 and gets its two zeros
    // back here.
    if (Integer(s.size()) < r.Exponent) s.append(size_t(r.Exponent) - s.size(), '0');
  }
  if (thousandSep) {
    std::string g;
    const size_t n = s.size();
    for (size_t k = 0; k < n; ++k) {
      // A separator goes in where a multiple of three digits remains: in 1234567 before the 2 and
      // the 5. Testing k keeps one from leading a number such as 123456.
      if (k && (n - k) % 3 == 0) g += thousandSep;
      g += s[k];
    }
    s.swap(g);
  }
  return s;
}

// Digit k after the decimal point of r ('0' beyond the digits).
char FractionDigit(const TFloatRec& r, Integer k) {
  // Also supplies the zeros right after the point: 0.05 has digits 5 and Exponent -1, so k = 0
  // falls at -1 and gives '0', and k = 1 gives '5'.
  const Integer idx = r.Exponent + k;
  return (idx >= 0 && idx < Integer(r.Digits.size())) ? r.Digits[size_t(idx)] : '0';
}

std::string ApplyCurrencyFormat(const std::string& number, bool negative,
                                const TFormatSettings& fs) {
  // In these patterns C stands for the currency string and N for the number; other characters are
  // copied. The number comes in unsigned, since the negative patterns place the minus or
  // parentheses.
  static const char* const kPos[4] = {"CN", "NC", "C N", "N C"};
  static const char* const kNeg[16] = {"(CN)", "-CN",  "C-N",  "CN-",  "(NC)", "-NC",
                                       "N-C",  "NC-",  "-N C", "-C N", "N C-", "C N-",
                                       "C -N", "N- C", "(C N)", "(N C)"};
  // The masks keep the setting inside its table of 16 or 4 entries.
  const char* pattern = negative ? kNeg[fs.NegCurrFormat & 15] : kPos[fs.CurrencyFormat & 3];
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (*p == 'C')
      out += fs.CurrencyString;
    else if (*p == 'N')
      out += number;
    else
      out += *p;
  }
  return out;
}

// Lays out floats and currencies alike. NaN and infinity are answered before any digits are made,
// because their records hold only marker exponents. In the fixed formats digits means decimal
// places, in the scientific ones the minimum width of the exponent.
std::string FloatText(const FloatSource& v, TFloatFormat format, Integer precision, Integer digits,
                      const TFormatSettings& fs) {
  if (!v.IsCurrency) {
    if (std::isnan(v.Float)) return "NAN";
    if (std::isinf(v.Float)) return v.Float > 0 ? "INF" : "-INF";
  }
  precision = std::clamp<Integer>(precision, 1, v.MaxPrecision());
  TFloatRec r;
  switch (format) {
    case ffGeneral: {
      v.Decimal(r, precision, kNoDecimalLimit);
      if (r.Digits.empty()) return "0";
      std::string out = r.Negative ? "-" : "";
      // Plain notation is used as long as the integer digits fit the precision and at most three
      // zeros follow the point: 0.0001 has Exponent -3 and stays as it is, 0.00001 has -4 and
      // becomes 1E-5.
      if (r.Exponent > precision || r.Exponent < -3) {
        out += r.Digits[0];
        if (r.Digits.size() > 1) {
          out += fs.DecimalSeparator;
          out.append(r.Digits, 1);
        }
        out += 'E';
        AppendExponent(out, r.Exponent - 1, std::clamp<Integer>(digits, 0, 4), false);
      } else if (r.Exponent <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        out.append(size_t(-r.Exponent), '0');
        out += r.Digits;
      } else {
        out += IntegerPart(r, 0);
        if (Integer(r.Digits.size()) > r.Exponent) {
          out += fs.DecimalSeparator;
          out.append(r.Digits, size_t(r.Exponent));
        }
      }
      return out;
    }
    case ffExponent: {
      // Unlike the general format, this shows precision digits in full, with zeros added: 1.5 at
      // precision 3 and two exponent digits gives 1.50E+00.
      v.Decimal(r, precision, kNoDecimalLimit);
      std::string out = r.Negative ? "-" : "";
      out += r.Digits.empty() ? '0' : r.Digits[0];
      if (precision > 1) {
        out += fs.DecimalSeparator;
        for (Integer k = 1; k < precision; ++k)
          out += k < Integer(r.Digits.size()) ? r.Digits[size_t(k)] : '0';
      }
      out += 'E';
      AppendExponent(out, r.Digits.empty() ? 0 : r.Exponent - 1, std::clamp<Integer>(digits, 0, 4),
                     true);
      return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // Rounding to this many places happens in the digit record, and missing places are filled
      // with zeros below: 1234.5 as ffNumber with two decimals gives 1,234.50 under the default
      // settings.
      const Integer decimals = std::clamp<Integer>(digits, 0, 18);
      v.Decimal(r, precision, decimals);
      // More integer digits than the precision holds: scientific.
      if (r.Exponent > precision) return FloatText(v, ffGeneral, precision, 0, fs);
      std::string number = IntegerPart(r, format == ffFixed ? '\0' : fs.ThousandSeparator);
      if (decimals > 0) {
        number += fs.DecimalSeparator;
        for (Integer k = 0; k < decimals; ++k) number += FractionDigit(r, k);
      }
      // The currency pattern shows the sign itself, so no minus is put in front.
      if (format == ffCurrency) return ApplyCurrencyFormat(number, r.Negative, fs);
      return r.Negative ? "-" + number : number;
    }
  }
  return std::string();
}

}  // namespace

std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                        const TFormatSettings& Settings) {
  return FloatText({false, Value, 0}, Format, Precision, Digits, Settings);
}

std::string FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

std::string FloatToStr(Extended Value, const TFormatSettings& Settings) {
  // Fifteen digits hide the binary noise of a Double: the sum of 0.1 and 0.2 prints as 0.3.
  return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

std::string FloatToStr(Extended Value) { return FloatToStr(Value, FormatSettings); }

std::string CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits,
                       const TFormatSettings& Settings) {
  // A currency has at most 15 integer digits, so with precision 19 the fixed formats do not fall
  // back to scientific.
  return FloatText({true, 0, Value}, Format, 19, Digits, Settings);
}

std::string CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
  return CurrToStrF(Value, Format, Digits, FormatSettings);
}

namespace detail {
// Used by Format: the float directives share the text engine above.
std::string FormatFloatArg(bool isCurrency, Extended f, Currency c, TFloatFormat format,
                           Integer precision, Integer digits, const TFormatSettings& fs) {
  return FloatText({isCurrency, f, c}, format, precision, digits, fs);
}
}  // namespace detail

// ---- picture formats ------------------------------------------------------

namespace {

// What one section of a picture asks for, counted by ParseSection before any output. Text is a
// view into the caller's format string, which has to outlive it. "#,##0" has four integer
// placeholders and a minimum of one digit.
struct PictureSection {
  std::string_view Text;
  Integer IntPlaceholders = 0;
  Integer MinIntDigits = 0;
  Integer FracPlaceholders = 0;
  Integer MinFracDigits = 0;
  bool HasPoint = false;
  bool Thousands = false;
  bool Scientific = false;
};

// Splits the format into sections at ';' outside quotes.
std::vector<std::string_view> SplitSections(std::string_view f) {
  // Yields one to three sections. After two splits a further ';' is ordinary text of the third,
  // and one inside quotes does not split at all.
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';' && out.size() < 2) {
      out.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

// The sign is required, so an E without one stays literal text.
bool IsExponentAt(std::string_view t, size_t i) {
  return (t[i] == 'E' || t[i] == 'e') && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-');
}

PictureSection ParseSection(std::string_view t) {
  PictureSection s;
  s.Text = t;
  bool seenZero = false;
  char quote = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (s.HasPoint) {
        ++s.FracPlaceholders;
        // The minimum reaches to the last '0', counting any '#' before it: "0.0#0#" has four
        // decimal placeholders and at least three decimals.
        if (c == '0') s.MinFracDigits = s.FracPlaceholders;
      } else {
        ++s.IntPlaceholders;
        if (c == '0') seenZero = true;
        // From the first '0' on, each integer placeholder is mandatory, even a '#'.
        if (seenZero) ++s.MinIntDigits;
      }
    } else if (c == '.' && !s.HasPoint) {
      s.HasPoint = true;
    } else if (c == ',') {
      s.Thousands = true;
    } else if (IsExponentAt(t, i)) {
      s.Scientific = true;
      // Zeros behind the exponent sign set its width and must not count as digit placeholders.
      break;
    }
  }
  return s;
}

// First works out the integer and decimal digits the section needs, then walks the picture and
// drops them into its placeholders, copying quoted and other text. The digits must be final before
// the walk, because integer placement depends on how many there are.
std::string RenderSection(const PictureSection& s, Extended value, bool withSign,
                          const TFormatSettings& fs) {
  TFloatRec r;
  Integer expValue = 0;
  std::string intDigits, fracDigits;
  if (s.Scientific) {
    // As many digits before the point as it has placeholders there.
    const Integer lead = s.IntPlaceholders;
    FloatToDecimal(r, value, std::clamp<Integer>(lead + s.FracPlaceholders, 1, 18), kNoDecimalLimit);
    // The digits put before the point come off the exponent: 1234 under "0.00E+00" has digits 123
    // and Exponent 4, so it shows 1.23 with exponent 3.
    if (!r.Digits.empty()) expValue = r.Exponent - lead;
    for (Integer k = 0; k < lead; ++k)
      intDigits += k < Integer(r.Digits.size()) ? r.Digits[size_t(k)] : '0';
    if (Integer(r.Digits.size()) > lead) fracDigits = r.Digits.substr(size_t(lead));
  } else {
    FloatToDecimal(r, value, 18, s.FracPlaceholders);
    // Below 1 the integer part stays empty, so "#.##" shows 0.5 as .5; a '0' placeholder brings
    // the zero back through the padding below.
    if (r.Exponent > 0) intDigits = IntegerPart(r, 0);
    for (Integer k = 0; k < s.FracPlaceholders; ++k) fracDigits += FractionDigit(r, k);
    // Drops the zeros that stand on optional places: 1.5 under "0.0##" keeps one decimal.
    while (Integer(fracDigits.size()) > s.MinFracDigits && fracDigits.back() == '0')
      fracDigits.pop_back();
  }
  if (Integer(intDigits.size()) < s.MinIntDigits)
    intDigits.insert(0, size_t(s.MinIntDigits) - intDigits.size(), '0');
  while (Integer(fracDigits.size()) < s.MinFracDigits) fracDigits += '0';

  std::string out;
  // Negative is already cleared if rounding left nothing, so no minus appears before a zero.
  if (withSign && r.Negative) out += '-';
  const Integer intLen = Integer(intDigits.size());
  Integer placeholder = 0;  // integer placeholders seen
  Integer fracPos = 0;
  bool afterPoint = false;
  bool intDone = false;
  auto emitInt = [&](Integer from, Integer to) {
    for (Integer k = from; k < to; ++k) {
      out += intDigits[size_t(k)];
      // Grouping depends on the digits still to come, so the place of the ',' in the picture does
      // not matter.
      const Integer left = intLen - k - 1;
      if (s.Thousands && fs.ThousandSeparator && left > 0 && left % 3 == 0)
        out += fs.ThousandSeparator;
    }
  };
  auto finishInt = [&] {
    if (!intDone) {
      // A section without integer placeholders still shows its integer digits, ahead of the point
      // or at the end: 12.5 under ".00" gives 12.50.
      if (s.IntPlaceholders == 0) emitInt(0, intLen);
      intDone = true;
    }
  };
  const std::string_view t = s.Text;
  char quote = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // Right-aligned: the first placeholder also takes the digits that
      // have no placeholder of their own.
      const Integer offset = s.IntPlaceholders - intLen;
      // For 1234 under "#0" offset is -2: the first placeholder emits 12 here and then the 3, and
      // the second emits the 4. For 5 under "##0" offset is 2, so the first two placeholders print
      // nothing.
      if (placeholder == 0 && offset < 0) emitInt(0, -offset);
      const Integer idx = placeholder - offset;
      if (idx >= 0) emitInt(idx, idx + 1);
      ++placeholder;
      if (placeholder == s.IntPlaceholders) intDone = true;
    } else if (c == '0' || c == '#') {
      if (fracPos < Integer(fracDigits.size())) out += fracDigits[size_t(fracPos)];
      ++fracPos;
    } else if (c == '.' && !afterPoint) {
      finishInt();
      afterPoint = true;
      // The point is left out when no decimals remain, so 5 under "0.##" shows as 5.
      if (!fracDigits.empty()) out += fs.DecimalSeparator;
    } else if (c == ',') {
      // grouping flag only
    } else if (IsExponentAt(t, i)) {
      finishInt();
      out += c;
      const bool plus = t[i + 1] == '+';
      Integer minDigits = 0;
      i += 2;
      while (i < t.size() && t[i] == '0') ++minDigits, ++i;
      // Steps back onto the last character consumed, as the loop will advance again.
      --i;
      AppendExponent(out, expValue, minDigits, plus);
      afterPoint = true;  // later placeholders are literal text
    } else {
      out += c;
    }
  }
  finishInt();
  return out;
}

}  // namespace

// Picks one of up to three sections: positive, negative, zero. An empty picture, NaN or infinity
// goes to the general format instead.
std::string FormatFloat(std::string_view Format, Extended Value, const TFormatSettings& Settings) {
  if (Format.empty() || std::isnan(Value) || std::isinf(Value))
    return FloatToStr(Value, Settings);
  const auto sections = SplitSections(Format);
  const PictureSection positive = ParseSection(sections[0]);
  // A section that is absent or empty falls back to the first.
  auto usable = [&](size_t k) { return sections.size() > k && !sections[k].empty(); };

  // Zero: the value itself, or what rounding to the positive section leaves.
  bool zero = Value == 0;
  if (!zero && !positive.Scientific) {
    TFloatRec r;
    // With "0.00;;none", 0.001 rounds to no digits and so shows as none.
    FloatToDecimal(r, Value, 18, positive.FracPlaceholders);
    zero = r.Digits.empty();
  }
  if (zero) return RenderSection(usable(2) ? ParseSection(sections[2]) : positive, 0, false, Settings);
  // The section gets the magnitude without a sign and has to mark it itself: -5 under "0;(0)"
  // gives (5). With one section alone the minus is added.
  if (Value < 0 && usable(1)) return RenderSection(ParseSection(sections[1]), -Value, false, Settings);
  return RenderSection(positive, Value, true, Settings);
}

std::string FormatFloat(std::string_view Format, Extended Value) {
  return FormatFloat(Format, Value, FormatSettings);
}

// ---- text to float ---------------------------------------------------------

bool TryStrToFloat(std::string_view S, Extended& Value, const TFormatSettings& Settings) {
  // Rewrites the text into the form from_chars reads: outer spaces and a leading plus are dropped
  // and the decimal separator becomes a point, so "+1,5" turns into "1.5" where the separator is a
  // comma. Thousands separators are not accepted.
  size_t i = 0, n = S.size();
  while (i < n && S[i] == ' ') ++i;
  while (n > i && S[n - 1] == ' ') --n;
  std::string norm;
  if (i < n && (S[i] == '+' || S[i] == '-')) {
    if (S[i] == '-') norm += '-';
    ++i;
  }
  int digits = 0, intDigits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = S[i];
    if (c >= '0' && c <= '9') {
      norm += c;
      ++digits;
      if (!point) ++intDigits;
    } else if (c == Settings.DecimalSeparator && !point) {
      norm += '.';
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed before the exponent; a sign or point alone fails.
  if (digits == 0) return false;
  long exp10 = 0;
  if (i < n && (S[i] == 'e' || S[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < n && (S[i] == '+' || S[i] == '-')) norm += S[i++];
    const size_t start = i;
    for (; i < n && S[i] >= '0' && S[i] <= '9'; ++i) {
      norm += S[i];
      // Stops growing past 100000 so that a long run of digits cannot overflow; the figure is used
      // just to tell too large from too small.
      if (exp10 < 100000) exp10 = exp10 * 10 + (S[i] - '0');
    }
    if (i == start) return false;
    // Looks at the character ahead of the exponent digits, which is the sign or the e itself.
    if (norm[norm.size() - (i - start) - 1] == '-') exp10 = -exp10;
  }
  if (i != n) return false;
  Extended v = 0;
  const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  // Neither case gives a usable v, so the decimal magnitude decides: "1e99999" has 1 + 99999 above
  // zero and fails, while "1e-99999" is accepted as 0.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large fails; too small is zero.
    if (intDigits + exp10 > 0) return false;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != norm.data() + norm.size()) {
    return false;
  }
  Value = v;
  return true;
}

bool TryStrToFloat(std::string_view S, Extended& Value) {
  return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(std::string_view S, Double& Value) {
  Extended v;
  if (!TryStrToFloat(S, v, FormatSettings)) return false;
  Value = Double(v);
  return true;
}

Extended StrToFloat(std::string_view S, const TFormatSettings& Settings) {
  Extended v;
  if (!TryStrToFloat(S, v, Settings))
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  return v;
}

Extended StrToFloat(std::string_view S) { return StrToFloat(S, FormatSettings); }

Extended StrToFloatDef(std::string_view S, Extended Default) {
  Extended v;
  return TryStrToFloat(S, v) ? v : Default;
}

// ---- strings ---------------------------------------------------------------

std::string UpperCase(std::string_view S) {
  // Changes a to z alone; bytes of other letters stay as they are.
  std::string out(S);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string LowerCase(std::string_view S) {
  std::string out(S);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// The result is a difference, so just its sign is meaningful: "a" against "c" gives -2. When one
// text begins the other, the shorter comes first.
Integer CompareStr(std::string_view S1, std::string_view S2) noexcept {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t k = 0; k < n; ++k)
    if (S1[k] != S2[k]) return Integer(U(S1[k])) - Integer(U(S2[k]));
  return Integer(S1.size()) - Integer(S2.size());
}

// Folds to upper case, which decides where the characters between Z and a fall: an underscore
// sorts after all letters.
Integer CompareText(std::string_view S1, std::string_view S2) noexcept {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t k = 0; k < n; ++k) {
    uint8_t a = U(S1[k]), b = U(S2[k]);
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return Integer(a) - Integer(b);
  }
  return Integer(S1.size()) - Integer(S2.size());
}

bool SameText(std::string_view S1, std::string_view S2) noexcept {
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

// Cuts control characters as well as spaces, since everything up to the space counts.
std::string Trim(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && U(S[b]) <= ' ') ++b;
  while (e > b && U(S[e - 1]) <= ' ') --e;
  return std::string(S.substr(b, e - b));
}

std::string TrimLeft(std::string_view S) {
  size_t b = 0;
  while (b < S.size() && U(S[b]) <= ' ') ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  size_t e = S.size();
  while (e > 0 && U(S[e - 1]) <= ' ') --e;
  return std::string(S.substr(0, e));
}

// Quotes inside the text are doubled, which AnsiExtractQuotedStr undoes: a"b becomes "a""b".
std::string AnsiQuotedStr(std::string_view S, char Quote) {
  std::string out;
  out.reserve(S.size() + 2);
  out += Quote;
  for (char c : S) {
    out += c;
    if (c == Quote) out += c;
  }
  out += Quote;
  return out;
}

std::string QuotedStr(std::string_view S) { return AnsiQuotedStr(S, '\''); }

// Reads one quoted text at Src and moves Src behind its closing quote. If Src is not at a quote,
// it returns an empty string and Src does not move, so a caller in a loop must test for the quote
// first.
std::string AnsiExtractQuotedStr(const char*& Src, const char* End, char Quote) {
  if (!Src || Src >= End || *Src != Quote) return std::string();
  std::string out;
  const char* p = Src + 1;
  while (p < End) {
    if (*p == Quote) {
      if (p + 1 < End && p[1] == Quote) {
        out += Quote;
        p += 2;
        continue;
      }
      ++p;  // closing quote
      Src = p;
      return out;
    }
    out += *p++;
  }
  // Without a closing quote the rest of the text is taken and Src ends at End.
  Src = End;
  return out;
}

std::string AnsiDequotedStr(std::string_view S, char Quote) {
  if (S.size() < 2 || S.front() != Quote || S.back() != Quote) return std::string(S);
  const char* p = S.data();
  const char* end = S.data() + S.size();
  std::string out = AnsiExtractQuotedStr(p, end, Quote);
  // The quoted text must span all of S. For "a"b" extraction stops after the second quote, short
  // of the end, and S is returned unchanged.
  return p == end ? out : std::string(S);
}

std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags) {
  // An empty pattern would match at the same place forever.
  if (OldPattern.empty()) return std::string(S);
  const bool ignoreCase = Flags.Contains(rfIgnoreCase);
  const bool all = Flags.Contains(rfReplaceAll);
  std::string hay, needle;
  std::string_view h = S, nd = OldPattern;
  if (ignoreCase) {
    // Matches are found in this upper-case copy but cut from S at the same offsets, so folding
    // must keep the length in bytes.
    hay = AnsiUpperCase(S);
    needle = AnsiUpperCase(OldPattern);
    h = hay;
    nd = needle;
  }
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = h.find(nd, from);
    if (at == std::string_view::npos) break;
    out.append(S, from, at - from);
    out.append(NewPattern);
    // Continues behind the match in the source, so replacement text is not searched again.
    from = at + nd.size();
    if (!all) break;
  }
  out.append(S, from, std::string_view::npos);
  return out;
}

// Positions count from 1, which leaves 0 for a missing or empty Substr.
Integer Pos(std::string_view Substr, std::string_view S) noexcept {
  if (Substr.empty()) return 0;
  const size_t at = S.find(Substr);
  return at == std::string_view::npos ? 0 : Integer(at + 1);
}

Integer AnsiPos(std::string_view Substr, std::string_view S) noexcept { return Pos(Substr, S); }

// Index counts from 1. A lower one is raised to 1 without shortening Count, so Copy("abc", 0, 2)
// gives "ab"; a Count past the end is cut to what is there.
std::string Copy(std::string_view S, Integer Index, Integer Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || size_t(Index) > S.size()) return std::string();
  return std::string(S.substr(size_t(Index - 1), size_t(Count)));
}

// ---- errors ----------------------------------------------------------------

std::string SysErrorMessage(Integer ErrorCode) {
  char buf[512];
  // Inserts are ignored because no arguments are supplied for markers such as %1. On failure n is
  // 0 and the text is empty.
  win::DWORD n = win::FormatMessageA(win::FORMAT_MESSAGE_FROM_SYSTEM | win::FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                win::DWORD(ErrorCode), 0, buf, sizeof buf, nullptr);
  // Without the line break and the closing full stop, as the framework's.
  while (n > 0 && (U(buf[n - 1]) <= ' ' || buf[n - 1] == '.')) --n;
  return std::string(buf, n);
}

Integer GetLastOSError() noexcept { return Integer(win::GetLastError()); }

// Throws in either case; code 0 has no system text to offer and gets a general message.
void RaiseLastOSError(Integer LastError) {
  if (LastError != 0)
    throw EOSError(Format("System Error.  Code: %d.\r\n%s", {LastError, SysErrorMessage(LastError)}),
                   Cardinal(LastError));
  throw EOSError("A call to an OS function failed");
}

void RaiseLastOSError() { RaiseLastOSError(GetLastOSError()); }

// ---- the command line --------------------------------------------------------

namespace {
// The arguments without the program name; empty until SetCommandLine has run.
std::vector<std::string> gArguments;
}  // namespace

void SetCommandLine(int ArgC, const char* const* ArgV) {
  gArguments.clear();
  // Starts at 1 because ParamStr(0) asks the system for the program's path. A null entry becomes
  // an empty argument, which keeps the later ones at their positions.
  for (int i = 1; i < ArgC; ++i) gArguments.emplace_back(ArgV[i] ? ArgV[i] : "");
}

Integer ParamCount() { return Integer(gArguments.size()); }

// Arguments count from 1, one ahead of their place in gArguments; an index outside the range gives
// an empty string.
std::string ParamStr(Integer Index) {
  if (Index == 0) {
    char path[4096];
    const win::DWORD n = win::GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
  }
  if (Index < 1 || Index > ParamCount()) return "";
  return gArguments[size_t(Index - 1)];
}

}  // namespace rtl
