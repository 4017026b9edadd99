#include "platform/rtl/Format.h"

#include <charconv>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace detail {
std::string FormatFloatArg(bool isCurrency, Extended f, Currency c, TFloatFormat format,
                           Integer precision, Integer digits, const TFormatSettings& fs);
}

namespace {

[[noreturn]] void InvalidFormat(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

[[noreturn]] void MissingArgument(std::string_view fmt) {
  throw EConvertError("No argument for format '" + std::string(fmt) + "'");
}

std::string Digits(UInt64 v, unsigned base) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, int(base));
  std::string s(buf, r.ptr);
  // to_chars writes hex digits in lower case; 'a' to 'f' lie 32 above 'A' to 'F'.
  if (base == 16)
    for (char& c : s)
      if (c >= 'a' && c <= 'f') c = char(c - 32);
  return s;
}

// Keeps views and references, not copies, so the format text, arguments and settings must outlive
// it. FNext isn't reset, so one object serves one Run.
class Formatter {
 public:
  Formatter(std::string_view fmt, const TVarRec* args, size_t count, const TFormatSettings& fs)
      : FFmt(fmt), FArgs(args), FCount(count), FSettings(fs) {}

  std::string Run() {
    std::string out;
    out.reserve(FFmt.size() + 16);
    size_t i = 0;
    const size_t n = FFmt.size();
    while (i < n) {
      const size_t pct = FFmt.find('%', i);
      if (pct == std::string_view::npos) {
        out.append(FFmt, i);
        break;
      }
      out.append(FFmt, i, pct - i);
      i = pct + 1;
      if (i < n && FFmt[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      Directive(i, out);
    }
    return out;
  }

 private:
  std::string_view FFmt;
  const TVarRec* FArgs;
  size_t FCount;
  const TFormatSettings& FSettings;
  size_t FNext = 0;

  const TVarRec& NextArg() {
    if (FNext >= FCount) MissingArgument(FFmt);
    return FArgs[FNext++];
  }

  // Digits, or '*' taking the next integer argument.
  bool Number(size_t& i, Integer& value) {
    if (i < FFmt.size() && FFmt[i] == '*') {
      ++i;
      const TVarRec& a = NextArg();
      if (a.VType != TVarRec::vtInteger) InvalidFormat(FFmt);
      value = a.VInteger;
      return true;
    }
    const size_t start = i;
    Int64 v = 0;
    while (i < FFmt.size() && FFmt[i] >= '0' && FFmt[i] <= '9') {
      // Stops growing once v has nine digits, so the result fits Integer. Further digits are
      // consumed but dropped: 12345678901 reads as 123456789.
      if (v < 100000000) v = v * 10 + (FFmt[i] - '0');
      ++i;
    }
    value = Integer(v);
    return i > start;
  }

  void Directive(size_t& i, std::string& out) {
    Integer value = 0;
    // This first number may be an index or a width, and only a ':' after it tells which.
    // "%1:-8.3f" gives index 1, left alignment, width 8 and precision 3; in "%8d" the 8 is the
    // width.
    bool have = Number(i, value);
    if (have && i < FFmt.size() && FFmt[i] == ':') {
      if (value < 0) InvalidFormat(FFmt);
      // Later directives without an index carry on from here: after "%0:s" the next one takes
      // argument 1. An index past the end is caught by NextArg.
      FNext = size_t(value);
      ++i;
      have = false;
    }
    bool left = false;
    if (!have && i < FFmt.size() && FFmt[i] == '-') {
      left = true;
      ++i;
    }
    Integer width = 0;
    if (have)
      width = value;
    else
      Number(i, width);
    // Only '*' can bring a negative width, since Number reads no sign; it asks for left alignment.
    if (width < 0) {
      left = true;
      width = -width;
    }
    Integer prec = -1;
    if (i < FFmt.size() && FFmt[i] == '.') {
      ++i;
      // A '.' without digits means precision 0, while -1 stands for no precision given. A negative
      // value from '*' also counts as not given.
      if (!Number(i, prec)) prec = 0;
      if (prec < 0) prec = -1;
    }
    if (i >= FFmt.size()) InvalidFormat(FFmt);
    // Setting bit 0x20 turns a capital letter into a small one, so "%D" works like "%d".
    const char type = char(FFmt[i++] | 0x20);
    const std::string text = Convert(type, NextArg(), prec);
    if (Integer(text.size()) < width) {
      const size_t pad = size_t(width) - text.size();
      if (left) {
        out += text;
        out.append(pad, ' ');
      } else {
        out.append(pad, ' ');
        out += text;
      }
    } else {
      out += text;
    }
  }

  std::string Convert(char type, const TVarRec& a, Integer prec) {
    using V = TVarRec;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        bool neg = false;
        UInt64 mag;
        if (a.VType == V::vtInteger) {
          if (type == 'd') {
            neg = a.VInteger < 0;
            // Negating in 64-bit unsigned arithmetic gives the right magnitude for the lowest
            // Integer too.
            mag = neg ? 0 - UInt64(Int64(a.VInteger)) : UInt64(a.VInteger);
          } else {
            // Keeps to the 32-bit pattern, so -1 gives 4294967295 or FFFFFFFF; widening it with
            // its sign would give sixteen F digits.
            mag = uint32_t(a.VInteger);
          }
        } else if (a.VType == V::vtInt64) {
          neg = type == 'd' && a.VInt64 < 0;
          mag = neg ? 0 - UInt64(a.VInt64) : UInt64(a.VInt64);
        } else if (a.VType == V::vtUInt64) {
          mag = a.VUInt64;
        } else {
          InvalidFormat(FFmt);
        }
        std::string s = Digits(mag, type == 'x' ? 16 : 10);
        // Precision is the least number of digits, capped at 64. A UInt64 has at most 20 digits,
        // so the subtraction can't wrap. The sign is added afterwards: -5 with precision 3 gives
        // "-005".
        if (prec > Integer(s.size())) s.insert(0, size_t(std::min(prec, 64)) - s.size(), '0');
        return neg ? "-" + s : s;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const bool curr = a.VType == V::vtCurrency;
        if (!curr && a.VType != V::vtExtended) InvalidFormat(FFmt);
        // Only one of f and c carries the value, and curr tells FormatFloatArg which. A currency
        // amount thus isn't converted to a float here.
        const Extended f = curr ? 0 : a.VExtended;
        const Currency c = curr ? a.VCurrency : 0;
        const Integer full = curr ? 19 : 18;
        switch (type) {
          case 'e':
            return detail::FormatFloatArg(curr, f, c, ffExponent, prec < 0 ? 15 : prec, 3, FSettings);
          case 'f':
            return detail::FormatFloatArg(curr, f, c, ffFixed, full, prec < 0 ? 2 : prec, FSettings);
          case 'g':
            return detail::FormatFloatArg(curr, f, c, ffGeneral, prec < 0 ? 15 : prec, 3, FSettings);
          case 'n':
            return detail::FormatFloatArg(curr, f, c, ffNumber, full, prec < 0 ? 2 : prec, FSettings);
          default:
            return detail::FormatFloatArg(curr, f, c, ffCurrency, full,
                                          prec < 0 ? Integer(FSettings.CurrencyDecimals) : prec,
                                          FSettings);
        }
      }
      case 'p': {
        const void* p;
        if (a.VType == V::vtPointer)
          p = a.VPointer;
        else if (a.VType == V::vtObject)
          p = a.VObject;
        else
          InvalidFormat(FFmt);
        std::string s = Digits(UInt64(reinterpret_cast<uintptr_t>(p)), 16);
        s.insert(0, sizeof(void*) * 2 - s.size(), '0');
        return s;
      }
      case 's': {
        std::string_view s;
        if (a.VType == V::vtString)
          s = a.StringValue();
        else if (a.VType == V::vtChar)
          s = std::string_view(&a.VChar, 1);
        else
          InvalidFormat(FFmt);
        // For strings the precision is an upper limit, counted in bytes: "%.3s" cuts "abcdef" to
        // "abc".
        if (prec >= 0 && size_t(prec) < s.size()) s = s.substr(0, size_t(prec));
        return std::string(s);
      }
      default:
        InvalidFormat(FFmt);
    }
  }
};

}  // namespace

std::string Format(std::string_view Fmt, const TVarRec* Args, size_t Count,
                   const TFormatSettings& Settings) {
  return Formatter(Fmt, Args, Count, Settings).Run();
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings) {
  return Format(Fmt, Args.begin(), Args.size(), Settings);
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
  return Format(Fmt, Args.begin(), Args.size(), FormatSettings);
}

std::string Format(std::string_view Fmt, const std::vector<TVarRec>& Args) {
  return Format(Fmt, Args.data(), Args.size(), FormatSettings);
}

}  // namespace rtl
