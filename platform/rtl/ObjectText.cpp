/*
 * Converts streamed objects between a readable text form and a tagged binary form. Two one-use
 * converters do the work: each keeps a view of its input, moves through it with FPos and appends
 * to FOut, descending from an object to its properties, their values and its child objects. Both
 * must agree on the binary layout: optional flags, class name, object name, properties, vaNull,
 * children, vaNull. Errors are exceptions, so a half-made result is dropped. The stream functions
 * read all that is left of the input, convert one object, and then use Consumed() to put the
 * input's position just after it.
 */
#include "platform/rtl/ObjectText.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FilerFormat.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

namespace rtl {

namespace {

using detail::IsIdentChar;
using detail::IsIdentStart;

// Objects and values nest at most this deep, in text as in binary.
constexpr int kMaxNesting = 200;

// A float written in full: from_chars, except that subnormal values, which
// it counts as out of range, are read by the C library in the C locale.
template <class F>
bool ParseFloat(std::string_view text, F& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  // Leftover characters refuse the text, so "1.2.3" fails here although "1.2" was read. An
  // out-of-range number still has ptr at its end and goes on to the second try.
  if (ptr != last) return false;
  if (ec == std::errc()) return true;
  if (ec != std::errc::result_out_of_range) return false;
  // Made once and kept. Plain strtod would follow the process's locale, where a decimal comma
  // would end the number at its dot.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  // The C functions need a terminating zero, which a string_view does not promise.
  const std::string s(text);
  char* end = nullptr;
  F v;
  if constexpr (std::is_same_v<F, float>)
    v = strtof_l(s.c_str(), &end, cLocale);
  else if constexpr (std::is_same_v<F, double>)
    v = strtod_l(s.c_str(), &end, cLocale);
  else
    v = strtold_l(s.c_str(), &end, cLocale);
  // A real zero has already returned above, so a zero here is a number too small for F, such as
  // 1e-400 as a double. It is refused, not stored as 0; one too large comes back infinite and is
  // refused as well.
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v == 0) return false;
  value = v;
  return true;
}

// ------------------------------------------------------------ text to binary


class TTextToBinary {
 public:
  // Only a view is kept, so the caller's text must outlive the converter.
  explicit TTextToBinary(std::string_view text) : FText(text) {}

  // Moves FOut out, so a converter serves for one conversion.
  std::string Convert() {
    FOut.assign(FilerSignature, 4);
    SkipBlanks();
    ConvertObject();
    return std::move(FOut);
  }
  // Meaningful after Convert: the offset just past the object's closing "end". What follows is
  // neither read nor checked.
  size_t Consumed() const { return FPos; }

 private:
  [[noreturn]] void Error(const std::string& what) const {
    throw EParserError(what + " on line " + std::to_string(FLine));
  }
  [[noreturn]] void Expected(const std::string& what) const { Error(what + " expected"); }

  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  // Counts the line end at FPos: CR LF, LF and CR each end one line.
  void CountLineEnd() {
    const char c = FText[FPos];
    // In CR LF the CR is counted and the LF, seeing a CR before it, is not. It looks at FPos, so
    // it must be called before FPos moves on.
    if (c == '\r' || (c == '\n' && (FPos == 0 || FText[FPos - 1] != '\r'))) ++FLine;
  }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char c = FText[FPos];
      if (c == '\n' || c == '\r') {
        CountLineEnd();
      } else if (c != ' ' && c != '\t') {
        break;
      }
      ++FPos;
    }
  }

  bool IsSymbol(char c) {
    // Skips blanks but leaves the symbol itself; a caller that finds it takes it with ++FPos.
    SkipBlanks();
    return Peek() == c;
  }

  void Expect(char c) {
    if (!IsSymbol(c)) Expected(std::string("'") + c + "'");
    ++FPos;
  }

  std::string Ident() {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Expected("Identifier");
    const size_t start = FPos;
    while (!AtEnd() && IsIdentChar(FText[FPos])) ++FPos;
    return std::string(FText.substr(start, FPos - start));
  }

  // An identifier with dotted parts ("Font.Style", "Form2.Popup1").
  std::string DottedIdent() {
    std::string name = Ident();
    while (Peek() == '.') {
      ++FPos;
      // Checked before Ident(), which would skip blanks and so accept "Font. Style".
      if (!IsIdentStart(Peek())) Expected("Identifier");
      name += '.';
      name += Ident();
    }
    return name;
  }

  // Whether the word ahead is the keyword, and not a property named so
  // (which an = or a dot follows).
  bool KeywordAhead(std::string_view keyword) {
    const std::string_view word = PeekWord();
    // The whole word is compared, so "ending" is not taken for "end".
    if (!detail::SameName(word, keyword)) return false;
    size_t after = FPos + word.size();
    while (after < FText.size() && (FText[after] == ' ' || FText[after] == '\t')) ++after;
    // "end = 5" is a property named end, while "end" before a line break or the end of the text is
    // the keyword. Only spaces and tabs are skipped, so an = on the next line does not count.
    return after >= FText.size() || (FText[after] != '=' && FText[after] != '.');
  }
  bool ObjectAhead() { return KeywordAhead("object") || KeywordAhead("inherited") || KeywordAhead("inline"); }

  // The next word without taking it; "" when a word does not follow.
  std::string_view PeekWord() {
    // Blanks are really consumed here, with their line ends counted. Peeking again finds none
    // left, so no line is counted twice.
    SkipBlanks();
    size_t end = FPos;
    if (end < FText.size() && IsIdentStart(FText[end]))
      while (end < FText.size() && IsIdentChar(FText[end])) ++end;
    return FText.substr(FPos, end - FPos);
  }

  void EnterNesting() {
    // Bounds the recursion and so the call stack: level 200 passes, level 201 raises. Every level
    // that ends normally takes its count back; after an error the converter is abandoned, so the
    // count no longer matters.
    if (++FNesting > kMaxNesting) Error("Objects or values nested too deeply");
  }

  void PutStr(const std::string& s) {
    // The length is written as a single byte.
    if (s.size() > 255) Error("Name too long");
    FOut.push_back(char(s.size()));
    FOut += s;
  }
  void PutInteger(Int64 v) {
    int bytes = 0;
    // IntegerTag also sets how many bytes the value takes, so it has to run before PutLE.
    FOut.push_back(char(detail::IntegerTag(v, bytes)));
    detail::PutLE(FOut, uint64_t(v), bytes);
  }

  // Handles one object and, by calling itself, its children. The text puts the name before the
  // class, the binary after it, so both are read before either is written.
  void ConvertObject() {
    EnterNesting();
    const std::string keyword = Ident();
    TFilerFlags flags;
    if (detail::SameName(keyword, "inherited"))
      flags.Include(ffInherited);
    else if (detail::SameName(keyword, "inline"))
      flags.Include(ffInline);
    else if (!detail::SameName(keyword, "object"))
      Expected("'object', 'inherited' or 'inline'");
    // The first word is taken for the class until a colon shows it was the name: "object Button1:
    // TButton" has both, "object TButton" a class and an empty name.
    std::string name, className = DottedIdent();
    if (IsSymbol(':')) {
      ++FPos;
      // Only the class name may have dotted parts.
      if (className.find('.') != std::string::npos) Error("Invalid component name " + className);
      name = className;
      className = DottedIdent();
    }
    Int64 childPos = 0;
    if (IsSymbol('[')) {
      ++FPos;
      childPos = IntegerValue();
      if (childPos < INT32_MIN || childPos > INT32_MAX) Error("Invalid child position");
      Expect(']');
      flags.Include(ffChildPos);
    }
    if (!flags.Empty()) {
      // An object without flags gets no prefix byte. The reader tells a prefix from a class name's
      // length by the four high bits being set.
      FOut.push_back(char(0xF0 | flags.Bits()));
      if (flags.Contains(ffChildPos)) PutInteger(childPos);
    }
    // A longer class name's length byte would read as a prefix.
    if (className.size() >= 0xF0) Error("Class name too long");
    PutStr(className);
    PutStr(name);
    for (;;) {
      // No word ahead means the text has ended or a stray symbol stands where a property or "end"
      // should be.
      if (PeekWord().empty()) {
        if (AtEnd()) Expected("'end'");
        Expected("Property name");
      }
      // Properties must come before child objects. One that follows a child is met by the check
      // for "end" below and raises.
      if (KeywordAhead("end") || ObjectAhead()) break;
      ConvertProperty();
    }
    // Ends the properties; the vaNull after the loop ends the children. Both are written even when
    // there are none, as the reader looks for each.
    FOut.push_back(char(vaNull));
    while (ObjectAhead()) ConvertObject();
    FOut.push_back(char(vaNull));
    if (!detail::SameName(Ident(), "end")) Expected("'end'");
    --FNesting;
  }

  void ConvertProperty() {
    PutStr(DottedIdent());
    Expect('=');
    ConvertValue();
  }

  // Reads a signed 64-bit integer, decimal or with $ in hexadecimal. Callers with a narrower range
  // check it themselves.
  Int64 IntegerValue() {
    SkipBlanks();
    bool negative = false;
    if (Peek() == '-') {
      negative = true;
      ++FPos;
    }
    if (Peek() == '$') {
      ++FPos;
      const size_t start = FPos;
      while (!AtEnd() && std::isxdigit((unsigned char)FText[FPos])) ++FPos;
      UInt64 v = 0;
      auto [p, ec] = std::from_chars(FText.data() + start, FText.data() + FPos, v, 16);
      if (FPos == start || ec != std::errc()) Error("Invalid integer");
      (void)p;
      // Hexadecimal digits are taken as a 64-bit pattern, so $FFFFFFFFFFFFFFFF is -1 and -$10 is
      // -16. More than 64 bits raises.
      return negative ? Int64(0 - v) : Int64(v);
    }
    const size_t start = FPos;
    while (!AtEnd() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
    if (FPos == start) Expected("Integer");
    UInt64 v = 0;
    auto [p, ec] = std::from_chars(FText.data() + start, FText.data() + FPos, v);
    (void)p;
    // The negative side reaches one further: 9223372036854775808 is accepted only after a minus.
    // Negating in unsigned arithmetic gives that lowest value without signed overflow.
    if (ec != std::errc() || v > UInt64(INT64_MAX) + (negative ? 1 : 0)) Error("Invalid integer");
    return negative ? Int64(0 - v) : Int64(v);
  }

  // A number: an integer, or a float with its suffix.
  void ConvertNumber() {
    // Kept so that an integer can be read again from its sign: the scan below only finds out which
    // kind of number this is, and IntegerValue does its own parsing.
    const size_t start = FPos;
    if (Peek() == '-') ++FPos;
    if (Peek() == '$') {
      FPos = start;
      PutInteger(IntegerValue());
      return;
    }
    bool isFloat = false;
    while (!AtEnd()) {
      const char c = FText[FPos];
      if (c >= '0' && c <= '9') {
        ++FPos;
      } else if (c == '.' || c == 'e' || c == 'E') {
        isFloat = true;
        ++FPos;
        // A sign belongs to the number only right after the exponent letter, as in 1.5e-3.
        if ((c == 'e' || c == 'E') && (Peek() == '+' || Peek() == '-')) ++FPos;
      } else {
        break;
      }
    }
    const std::string_view number = FText.substr(start, FPos - start);
    char suffix = 0;
    if (!AtEnd() && std::strchr("sScCdDxX", FText[FPos]) && !(FPos + 1 < FText.size() && IsIdentChar(FText[FPos + 1])))
      suffix = char(FText[FPos++] | 0x20);
    // So 5 is an integer, 5.0 a double, 5s a single and 5d a date.
    if (!isFloat && !suffix) {
      FPos = start;
      PutInteger(IntegerValue());
      return;
    }
    auto bad = [&] { Error("Invalid floating point number " + std::string(number)); };
    // The suffix fixes the stored type and its width: 4 bytes for a single, 10 for an extended, 8
    // for currency, double and date.
    switch (suffix) {
      case 's': {
        float f = 0;
        if (!ParseFloat(number, f)) bad();
        FOut.push_back(char(vaSingle));
        detail::PutLE(FOut, detail::FloatBits(f), 4);
        break;
      }
      case 'c': {
        Currency c = 0;
        if (!detail::ParseCurrency(number, c)) bad();
        FOut.push_back(char(vaCurrency));
        detail::PutLE(FOut, uint64_t(c), 8);
        break;
      }
      case 'x': {
        Extended x = 0;
        if (!ParseFloat(number, x)) bad();
        unsigned char bytes[10];
        detail::EncodeExtended(x, bytes);
        FOut.push_back(char(vaExtended));
        FOut.append(reinterpret_cast<const char*>(bytes), 10);
        break;
      }
      default: {  // double or date
        double d = 0;
        if (!ParseFloat(number, d)) bad();
        FOut.push_back(char(suffix == 'd' ? vaDate : vaDouble));
        detail::PutLE(FOut, detail::DoubleBits(d), 8);
      }
    }
  }

  // Adjacent 'quoted' and #n parts.
  void StringToken(std::u32string& units) {
    // Tells '' (a string that is present but empty) from no string at all; both leave units as it
    // was.
    bool any = false;
    for (;;) {
      if (Peek() == '\'') {
        any = true;
        ++FPos;
        std::string raw;
        for (;;) {
          // A quoted part must close on its own line. Longer text is continued with + between
          // parts.
          if (AtEnd() || FText[FPos] == '\n' || FText[FPos] == '\r') Error("Unterminated string");
          if (FText[FPos] == '\'') {
            // A doubled quote stands for one quote character, so 'it''s' reads as it's.
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              raw += '\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          raw += FText[FPos++];
        }
        std::u32string cps;
        // Decoded once the part is complete, since a character may span several bytes. Looking for
        // quotes bytewise is sound: no byte inside a multibyte UTF-8 sequence equals a quote.
        if (!detail::DecodeUtf8(raw, cps)) Error("Invalid UTF-8 text in string");
        units += cps;
      } else if (Peek() == '#') {
        any = true;
        ++FPos;
        Int64 code;
        // Tested first because IntegerValue would also accept blanks and a minus after the #.
        if (Peek() == '$' || (Peek() >= '0' && Peek() <= '9'))
          code = IntegerValue();
        else
          Expected("Character code");
        // The lower bound matters for hexadecimal too, where a code with the top bit set comes
        // back negative.
        if (code < 0 || code > 0x10FFFF) Error("Invalid character code " + std::to_string(code));
        units.push_back(char32_t(code));
      } else {
        break;
      }
    }
    if (!any) Expected("String");
  }

  void ConvertString() {
    std::u32string units;
    StringToken(units);
    while (IsSymbol('+')) {
      ++FPos;
      // StringToken skips no blanks itself; this lets the next part start on the line after the +.
      SkipBlanks();
      StringToken(units);
    }
    // The code page when every character fits, a wide string otherwise.
    std::string ansi;
    ansi.reserve(units.size());
    // One character outside the code page is enough to make the whole string wide; the part
    // collected in ansi is then dropped.
    bool fits = true;
    for (char32_t u : units) {
      char c;
      if (CodePointToAnsiChar(u, c)) {
        ansi.push_back(c);
      } else {
        fits = false;
        break;
      }
    }
    if (fits) {
      // 255 characters still fit the one-byte length; 256 need vaLString with its four-byte
      // length.
      if (ansi.size() <= 255) {
        FOut.push_back(char(vaString));
        FOut.push_back(char(ansi.size()));
      } else {
        FOut.push_back(char(vaLString));
        detail::PutLE(FOut, ansi.size(), 4);
      }
      FOut += ansi;
      return;
    }
    const std::u16string wide = detail::CodePointsToUtf16(units);
    FOut.push_back(char(vaWString));
    // The length counts UTF-16 units, not characters: a character above U+FFFF counts as two. The
    // reader takes twice this many bytes.
    detail::PutLE(FOut, wide.size(), 4);
    for (char16_t w : wide) detail::PutLE(FOut, w, 2);
  }

  void ConvertBinary() {
    ++FPos;  // '{'
    std::string bytes;
    // The first digit of a pair while it waits for the second, or -1. For 4A it holds 4, and the
    // byte becomes 4 * 16 + 10 = 74. Blanks may stand anywhere, even inside a pair.
    int high = -1;
    for (;;) {
      if (AtEnd()) Expected("'}'");
      const char c = FText[FPos];
      if (c == '\n' || c == '\r') CountLineEnd();
      ++FPos;
      if (c == '}') break;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      int v;
      if (c >= '0' && c <= '9')
        v = c - '0';
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        v = (c | 0x20) - 'a' + 10;
      else
        Error("Invalid binary value");
      if (high < 0) {
        high = v;
      } else {
        bytes.push_back(char(high * 16 + v));
        high = -1;
      }
    }
    // A digit left waiting means an odd number of digits.
    if (high >= 0) Error("Invalid binary value");
    if (bytes.size() > UINT32_MAX) Error("Binary value too long");
    FOut.push_back(char(vaBinary));
    detail::PutLE(FOut, bytes.size(), 4);
    FOut += bytes;
  }

  void ConvertValue() {
    SkipBlanks();
    // The first character alone decides the kind of value, and each branch takes the value to its
    // end.
    const char c = Peek();
    if (c == '\'' || c == '#') {
      ConvertString();
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '$') {
      ConvertNumber();
    } else if (IsIdentStart(c)) {
      const std::string ident = DottedIdent();
      if (detail::SameName(ident, "False"))
        FOut.push_back(char(vaFalse));
      else if (detail::SameName(ident, "True"))
        FOut.push_back(char(vaTrue));
      else if (detail::SameName(ident, "nil"))
        FOut.push_back(char(vaNil));
      else if (detail::SameName(ident, "Null"))
        FOut.push_back(char(vaNull));
      else {
        FOut.push_back(char(vaIdent));
        PutStr(ident);
      }
    } else if (c == '[') {
      ++FPos;
      FOut.push_back(char(vaSet));
      // Whether the set is empty or not, FPos is on the ']' afterwards, and the ++FPos below takes
      // it.
      if (!IsSymbol(']')) {
        for (;;) {
          SkipBlanks();
          // Numeric elements are stored as their digits, like names: [1, 5] gives the strings "1"
          // and "5".
          if (Peek() >= '0' && Peek() <= '9') {
            const size_t start = FPos;
            while (!AtEnd() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
            PutStr(std::string(FText.substr(start, FPos - start)));
          } else {
            PutStr(Ident());
          }
          if (IsSymbol(']')) break;
          Expect(',');
        }
      }
      ++FPos;
      // An element of length zero ends the set. It cannot be mistaken for a real one, as each
      // element above has at least one character.
      FOut.push_back(0);
    } else if (c == '(') {
      ++FPos;
      EnterNesting();
      FOut.push_back(char(vaList));
      // Items are separated by blanks alone, as in (1 2 3), and may be lists themselves.
      while (!IsSymbol(')')) {
        // At the end of the text IsSymbol keeps answering false, so the loop needs its own way
        // out.
        if (AtEnd()) Expected("')'");
        ConvertValue();
      }
      ++FPos;
      FOut.push_back(char(vaNull));
      --FNesting;
    } else if (c == '{') {
      ConvertBinary();
    } else if (c == '<') {
      ++FPos;
      EnterNesting();
      FOut.push_back(char(vaCollection));
      while (!IsSymbol('>')) {
        if (!detail::SameName(Ident(), "item")) Expected("'item'");
        if (IsSymbol('[')) {
          ++FPos;
          const Int64 index = IntegerValue();
          // TBinaryToText accepts an item index of at most 32 bits, so a larger one must not be
          // written.
          if (index < INT32_MIN || index > INT32_MAX) Error("Invalid item index");
          PutInteger(index);
          Expect(']');
        }
        // Opens the item's properties, after the optional index. The vaNull below closes them, and
        // a further one closes the collection.
        FOut.push_back(char(vaList));
        while (!KeywordAhead("end")) {
          if (AtEnd()) Expected("'end'");
          ConvertProperty();
        }
        // Takes the "end" that KeywordAhead only looked at.
        Ident();
        FOut.push_back(char(vaNull));
      }
      ++FPos;
      FOut.push_back(char(vaNull));
      --FNesting;
    } else {
      Error("Invalid property value");
    }
  }

  std::string_view FText;
  size_t FPos = 0;
  // Counts from 1 and serves the error messages.
  int FLine = 1;
  int FNesting = 0;
  std::string FOut;
};

// ------------------------------------------------------------ binary to text

class TBinaryToText {
 public:
  // Only a view is kept, and the names read below are views into the same data, so it must outlive
  // the converter.
  explicit TBinaryToText(std::string_view data) : FIn(data) {}

  std::string Convert() {
    if (FIn.size() < 4 || std::memcmp(FIn.data(), FilerSignature, 4) != 0) Invalid();
    FPos = 4;
    ConvertObject(0);
    return std::move(FOut);
  }
  size_t Consumed() const { return FPos; }

 private:
  [[noreturn]] static void Invalid() { throw EReadError("Invalid stream format"); }

  void Need(size_t n) const {
    // Every read checks here or through PeekByte before FPos moves, so FPos never passes the end
    // and the subtraction cannot wrap.
    if (FIn.size() - FPos < n) throw EReadError("Stream read error");
  }
  uint8_t Byte() {
    Need(1);
    return uint8_t(FIn[FPos++]);
  }
  uint8_t PeekByte() const {
    Need(1);
    return uint8_t(FIn[FPos]);
  }
  uint64_t LE(int bytes) {
    Need(size_t(bytes));
    const uint64_t v = detail::GetLE(FIn.data() + FPos, bytes);
    FPos += size_t(bytes);
    return v;
  }
  std::string_view Bytes(size_t n) {
    Need(n);
    const std::string_view s = FIn.substr(FPos, n);
    FPos += n;
    return s;
  }
  // A one-byte length and that many bytes, the counterpart of PutStr.
  std::string_view Str() { return Bytes(Byte()); }
  std::string_view Name(bool dots) {
    const std::string_view s = Str();
    // Names go into the text unquoted, so one holding a blank or a line break would change the
    // meaning of the text around it.
    if (!detail::IsIdentPath(s, dots)) Invalid();
    return s;
  }

  void Enter() {
    if (++FNesting > kMaxNesting) throw EReadError("Invalid stream format: objects or values nested too deeply");
  }

  void Indent(int n) { FOut.append(size_t(n), ' '); }
  void NewLine(int indent) {
    FOut += '\n';
    Indent(indent);
  }

  Int64 IntValue(TValueType tag) {
    switch (tag) {
      // The cast to the stored width extends the sign: a vaInt8 byte of FF gives -1, not 255.
      case vaInt8: return int8_t(LE(1));
      case vaInt16: return int16_t(LE(2));
      case vaInt32: return int32_t(LE(4));
      case vaInt64: return Int64(LE(8));
      default: Invalid();
    }
  }

  void ConvertObject(int indent) {
    Enter();
    TFilerFlags flags;
    Int64 childPos = 0;
    // No class name length can look like this, as the writer refuses class names of 240 bytes or
    // more.
    if ((PeekByte() & 0xF0) == 0xF0) {
      const uint8_t prefix = Byte();
      // Only the three low bits are flags; the fourth must be clear.
      if (prefix & 0x08) Invalid();
      flags = TFilerFlags::FromBits(prefix & 0x07);
      if (flags.Contains(ffChildPos)) childPos = IntValue(TValueType(Byte()));
      if (childPos < INT32_MIN || childPos > INT32_MAX) Invalid();
    }
    const std::string_view className = Name(true);
    const std::string_view objectName = Str();
    // An empty name is allowed and leaves out the "name: " part of the line.
    if (!objectName.empty() && !detail::IsIdentPath(objectName, false)) Invalid();
    Indent(indent);
    // When both flags are set, inherited is the one written.
    FOut += flags.Contains(ffInherited) ? "inherited " : flags.Contains(ffInline) ? "inline " : "object ";
    if (!objectName.empty()) {
      FOut += objectName;
      FOut += ": ";
    }
    FOut += className;
    if (flags.Contains(ffChildPos)) FOut += " [" + std::to_string(childPos) + "]";
    FOut += '\n';
    while (PeekByte() != vaNull) ConvertProperty(indent + 2);
    // Steps over the vaNull that ended the properties; the next such step takes the one that ended
    // the children.
    ++FPos;
    while (PeekByte() != vaNull) ConvertObject(indent + 2);
    ++FPos;
    Indent(indent);
    FOut += "end\n";
    --FNesting;
  }

  void ConvertProperty(int indent) {
    const std::string_view name = Name(true);
    Indent(indent);
    FOut += name;
    // No space follows the =, because the value decides: a long string starts on a new line, other
    // values put a space first.
    FOut += " =";
    ConvertValue(indent + 2, true);
    FOut += '\n';
  }

  static bool PrintableCodePoint(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return true;
    // Controls, the no-break and soft hyphen (invisible), surrogates.
    return cp >= 0xA1 && cp != 0xAD && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
  }

  // Characters of a string in pieces of 64, each piece quoted text and #n.
  // A property's pieces start on a line of their own at indent; a list
  // item's continue at the item's indentation (indent - 2).
  void WriteStringPieces(const std::u32string& chars, const std::vector<bool>& printable,
                         const std::vector<uint32_t>& codes, int indent, bool property) {
    const int pieceIndent = property ? indent : indent - 2;
    constexpr size_t kPiece = 64;
    std::vector<std::string> pieces;
    // The second condition lets an empty string through once, so it still yields the piece ''. A
    // string of 100 characters gives pieces of 64 and 36.
    for (size_t start = 0; start < chars.size() || pieces.empty(); start += kPiece) {
      std::string piece;
      bool quoted = false;
      for (size_t i = start; i < std::min(chars.size(), start + kPiece); ++i) {
        // Quotes open and close where the kind of character changes: a, line feed, b becomes
        // 'a'#10'b'.
        if (printable[i]) {
          if (!quoted) piece += '\'';
          quoted = true;
          if (chars[i] == '\'') piece += '\'';
          detail::AppendUtf8(piece, chars[i]);
        } else {
          if (quoted) piece += '\'';
          quoted = false;
          // The code comes from the caller: the original byte for a code page string, the code
          // point for a wide one.
          piece += '#' + std::to_string(codes[i]);
        }
      }
      if (quoted) piece += '\'';
      if (piece.empty()) piece = "''";
      pieces.push_back(std::move(piece));
      if (chars.empty()) break;
    }
    // A string of one piece stays on the line of its property.
    if (pieces.size() == 1) {
      if (property) FOut += ' ';
      FOut += pieces[0];
      return;
    }
    if (property) NewLine(pieceIndent);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i) {
        // The + at the line's end is what ConvertString looks for to join the pieces again.
        FOut += " +";
        NewLine(pieceIndent);
      }
      FOut += pieces[i];
    }
  }

  void WriteAnsi(std::string_view s, int indent, bool property) {
    std::u32string chars;
    std::vector<bool> printable;
    std::vector<uint32_t> codes;
    for (char c : s) {
      const char32_t cp = AnsiCharToCodePoint(c);
      // The three containers are filled in step, since WriteStringPieces uses one index for all of
      // them.
      chars.push_back(cp);
      printable.push_back(PrintableCodePoint(cp));
      codes.push_back(uint8_t(c));
    }
    WriteStringPieces(chars, printable, codes, indent, property);
  }

  void WriteWide(const std::u16string& s, int indent, bool property) {
    // Working in code points keeps a surrogate pair together, so a break between pieces cannot
    // split it.
    const std::u32string chars = detail::Utf16ToCodePoints(s);
    std::vector<bool> printable;
    std::vector<uint32_t> codes;
    for (char32_t cp : chars) {
      printable.push_back(PrintableCodePoint(cp));
      codes.push_back(uint32_t(cp));
    }
    WriteStringPieces(chars, printable, codes, indent, property);
  }

  void WriteFloat(Extended v, TValueType tag, const char* suffix, bool property) {
    std::string text;
    if (!detail::FloatText(v, tag, text)) throw EReadError("Invalid floating point value in stream");
    if (property) FOut += ' ';
    FOut += text;
    FOut += suffix;
  }

  // indent is where further lines of the value start. property is false for list items, which
  // already stand on a line of their own and need no space before them.
  void ConvertValue(int indent, bool property) {
    const TValueType tag = TValueType(Byte());
    auto lead = [&] {
      if (property) FOut += ' ';
    };
    switch (tag) {
      case vaList: {
        Enter();
        lead();
        FOut += '(';
        // Each item gets its own line, the closing bracket stays on the last one's, and an empty
        // list is written as ().
        while (PeekByte() != vaNull) {
          NewLine(indent);
          ConvertValue(indent + 2, false);
        }
        ++FPos;
        FOut += ')';
        --FNesting;
        break;
      }
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        lead();
        FOut += std::to_string(IntValue(tag));
        break;
      case vaExtended: {
        // The decoder reads straight from the data, past the checks in Bytes, so the ten bytes are
        // checked here.
        Need(10);
        const Extended v = detail::DecodeExtended(reinterpret_cast<const unsigned char*>(FIn.data() + FPos));
        FPos += 10;
        WriteFloat(v, vaExtended, "x", property);
        break;
      }
      case vaSingle:
        WriteFloat(detail::BitsFloat(uint32_t(LE(4))), vaSingle, "s", property);
        break;
      case vaDouble:
        WriteFloat(detail::BitsDouble(LE(8)), vaDouble, "", property);
        break;
      case vaDate:
        WriteFloat(detail::BitsDouble(LE(8)), vaDate, "d", property);
        break;
      case vaCurrency:
        lead();
        FOut += detail::CurrencyText(Currency(LE(8))) + "c";
        break;
      case vaString:
        WriteAnsi(Str(), indent, property);
        break;
      case vaLString:
        WriteAnsi(Bytes(size_t(LE(4))), indent, property);
        break;
      case vaUTF8String: {
        std::u32string cps;
        // The text does not record this type: converted back, the string becomes vaString,
        // vaLString or vaWString according to its characters and length.
        if (!detail::DecodeUtf8(Bytes(size_t(LE(4))), cps)) Invalid();
        WriteWide(detail::CodePointsToUtf16(cps), indent, property);
        break;
      }
      case vaWString: {
        const size_t count = size_t(LE(4));
        // Bytes raises if the data is too short, so a false count fails before the string of that
        // size is allocated.
        const std::string_view raw = Bytes(count * 2);
        std::u16string wide(count, u'\0');
        for (size_t i = 0; i < count; ++i) wide[i] = char16_t(detail::GetLE(raw.data() + 2 * i, 2));
        WriteWide(wide, indent, property);
        break;
      }
      case vaIdent:
        lead();
        FOut += Name(true);
        break;
      case vaFalse: lead(); FOut += "False"; break;
      case vaTrue: lead(); FOut += "True"; break;
      case vaNil: lead(); FOut += "nil"; break;
      case vaNull: lead(); FOut += "Null"; break;
      case vaSet: {
        lead();
        FOut += '[';
        bool first = true;
        for (;;) {
          const std::string_view element = Str();
          if (element.empty()) break;
          const bool number = std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; });
          // Accepts exactly the two kinds the text reader does, digits or a plain name without
          // dots.
          if (!number && !detail::IsIdentPath(element, false)) Invalid();
          if (!first) FOut += ", ";
          first = false;
          FOut += element;
        }
        FOut += ']';
        break;
      }
      case vaBinary: {
        lead();
        const std::string_view data = Bytes(size_t(LE(4)));
        static constexpr char kHex[] = "0123456789ABCDEF";
        FOut += '{';
        for (size_t i = 0; i < data.size(); ++i) {
          // Starts a new line every 32 bytes, that is 64 digits: 40 bytes make lines of 32 and 8.
          // Empty data is written as {}.
          if (i % 32 == 0) NewLine(indent);
          FOut += kHex[uint8_t(data[i]) >> 4];
          FOut += kHex[uint8_t(data[i]) & 15];
        }
        FOut += '}';
        break;
      }
      case vaCollection: {
        Enter();
        lead();
        FOut += '<';
        while (PeekByte() != vaNull) {
          NewLine(indent);
          FOut += "item";
          const TValueType next = TValueType(PeekByte());
          // The index is optional, and its tag is how it is told from the vaList that opens the
          // item.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            // IntValue expects the tag to have been taken already.
            ++FPos;
            FOut += " [" + std::to_string(IntValue(next)) + "]";
          }
          if (Byte() != vaList) Invalid();
          FOut += '\n';
          while (PeekByte() != vaNull) ConvertProperty(indent + 2);
          ++FPos;
          Indent(indent);
          FOut += "end";
        }
        ++FPos;
        FOut += '>';
        --FNesting;
        break;
      }
      default:
        Invalid();
    }
  }

  std::string_view FIn;
  size_t FPos = 0;
  int FNesting = 0;
  std::string FOut;
};

// What is left of a stream from its position.
std::string ReadRest(TStream* Input, Int64& start) {
  // Handed back because reading moves the position, and the callers need the old one to work out
  // where the object ended.
  start = Input->Position();
  const Int64 size = Input->Size();
  std::string data;
  // At or past the end the result is empty, and the converters then raise their own errors.
  if (size > start) {
    data.resize(size_t(size - start));
    Input->ReadBuffer(data.data(), NativeInt(data.size()));
  }
  return data;
}

}  // namespace

// Anything after the first object is ignored here, as Consumed() is not asked.
std::string ObjectTextToBinary(std::string_view Text) { return TTextToBinary(Text).Convert(); }

std::string ObjectBinaryToText(std::string_view Binary) { return TBinaryToText(Binary).Convert(); }

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  Int64 start = 0;
  const std::string text = ReadRest(Input, start);
  TTextToBinary converter(text);
  // Finished before Output is touched, so text that fails to convert writes nothing.
  const std::string binary = converter.Convert();
  // The whole rest was read, so the position is put back to just after the object: a start of 10
  // with 50 characters consumed gives 60. Data behind the object can then be read next.
  Input->SetPosition(start + Int64(converter.Consumed()));
  Output->WriteBuffer(binary.data(), NativeInt(binary.size()));
}

void ObjectBinaryToText(TStream* Input, TStream* Output) {
  Int64 start = 0;
  const std::string binary = ReadRest(Input, start);
  TBinaryToText converter(binary);
  const std::string text = converter.Convert();
  // Counted in bytes of the binary input, not of the text produced.
  Input->SetPosition(start + Int64(converter.Consumed()));
  Output->WriteBuffer(text.data(), NativeInt(text.size()));
}

// Judges by at most the next 32 bytes and puts the position back, so the stream can be converted
// from the same place afterwards.
TStreamOriginalFormat TestStreamFormat(TStream* Stream) {
  const Int64 position = Stream->Position();
  char head[32] = {};
  const Integer n = Stream->Read(head, sizeof head);
  Stream->SetPosition(position);
  // A negative count from Read is treated as nothing read, which ends as sofUnknown.
  const std::string_view s(head, size_t(std::max(n, 0)));
  if (s.size() >= 4 && std::memcmp(s.data(), FilerSignature, 4) == 0) return sofBinary;
  if (!s.empty() && uint8_t(s[0]) == 0xFF) return sofBinary;  // resource header
  // Leading blanks count towards the 32 bytes, so a keyword pushed beyond them is not found.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  size_t end = i;
  while (end < s.size() && IsIdentChar(s[end])) ++end;
  const std::string_view word = s.substr(i, end - i);
  // The whole word must match: "objects" is not taken for text.
  if (detail::SameName(word, "object") || detail::SameName(word, "inherited") || detail::SameName(word, "inline"))
    return sofText;
  return sofUnknown;
}

}  // namespace rtl
