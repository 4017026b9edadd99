/*
 * Answers the Win32-style questions about text (code pages, character classes, case, locale data,
 * string order) from fixed tables for US English and Windows-1252, whatever locale identifier is
 * passed. Case mapping and classification index one set of 256-entry tables by byte value. Locale
 * queries look a type up in a constant list, then let a process-wide override replace its text;
 * setting, reading and resetting overrides share one mutex. Comparison turns each string into a
 * key with four levels of weights and compares the keys level by level, and the byte version
 * widens its input first so both versions order text alike. Failures are reported by a zero result
 * with the thread's last error set.
 */
#include "platform/win/kernel/Locale.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win {

namespace {

// ---- Windows-1252 ----

// Unicode of the bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 controls of the same number, as the system does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only 0x80..0x9F need the table, since the other bytes equal their Unicode numbers: 0x80 gives
// U+20AC, 0xE9 gives U+00E9.
char16_t ToUnicode(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b); }

// The byte of a Unicode character, or -1 when the code page has none.
int FromUnicode(char32_t c) {
  // These ranges have the same number in both sets. U+0080..U+009F must go through the table
  // instead, because there the bytes stand for other characters.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  // A reverse search of the table: U+20AC is at index 0 and gives 0x80, U+0178 is at index 31 and
  // gives 0x9F. The undefined bytes, such as 0x81, survive the round trip because the table holds
  // their own numbers.
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

constexpr WORD kPunct = C1_PUNCT | C1_DEFINED;
constexpr WORD kUpper = C1_UPPER | C1_ALPHA | C1_DEFINED;
constexpr WORD kLower = C1_LOWER | C1_ALPHA | C1_DEFINED;
constexpr WORD kCntrl = C1_CNTRL | C1_DEFINED;

// Indexed by the unsigned byte value; a plain char has to be cast first, or bytes from 0x80 up
// could give a negative index.
struct TCharTables {
  WORD Type[256];
  BYTE Upper[256];
  BYTE Lower[256];
};

// Classes follow the Unicode category of each byte's character: letters
// (Lu, Ll, and the modifier letter U+02C6 as alpha), decimal digits, the
// superscript digits as digit and punctuation, controls, spaces; everything
// else punctuation.
TCharTables MakeTables() {
  TCharTables t{};
  for (int c = 0; c < 256; ++c) {
    // Each byte starts as its own upper and lower case, so bytes that get no pair below, such as
    // digits or 0xDF, pass through case mapping unchanged.
    t.Upper[c] = t.Lower[c] = BYTE(c);
    // Later assignments replace earlier ones, so the order matters: the general ranges come first,
    // the single bytes in the switch correct them, and the hexadecimal flag is added last.
    WORD type = kPunct;
    if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) type = kCntrl;
    if (c >= '0' && c <= '9') type = C1_DIGIT | C1_XDIGIT | C1_DEFINED;
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // letters and stay punctuation.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) type = kUpper;
    if ((c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7)) type = kLower;
    switch (c) {
      case 0x8A: case 0x8C: case 0x8E: case 0x9F: type = kUpper; break;
      // These are lower-case letters outside the ranges above. 0x83, 0xAA, 0xB5 and 0xBA have no
      // upper-case partner in the code page, so they are classed as lower case but get no pair
      // below.
      case 0x83: case 0x9A: case 0x9C: case 0x9E: case 0xAA: case 0xB5: case 0xBA: type = kLower; break;
      case 0x88: type = C1_ALPHA | C1_DEFINED; break;
      case 0xB2: case 0xB3: case 0xB9: type = C1_DIGIT | C1_PUNCT | C1_DEFINED; break;
      case 0x09: type = kCntrl | C1_SPACE | C1_BLANK; break;
      case 0x0A: case 0x0B: case 0x0C: case 0x0D: type = kCntrl | C1_SPACE; break;
      case 0x20: case 0xA0: type = C1_SPACE | C1_BLANK | C1_DEFINED; break;
      default: break;
    }
    // This is or-ed in after the switch, so that A to F keep their letter class as well: 'B' ends
    // up upper, alpha, defined and hexadecimal.
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) type |= C1_XDIGIT;
    t.Type[c] = type;
  }
  // Records one case pair in both directions. Call it only for letters with a one-to-one partner,
  // since a second call with the same byte would overwrite the first.
  auto pair = [&t](int upper, int lower) {
    t.Upper[lower] = BYTE(upper);
    t.Lower[upper] = BYTE(lower);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  // Upper and lower case lie 32 apart here too: 0xC9 pairs with 0xE9. 0xDF and 0xFF are not
  // reached by this loop.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) pair(c, c + 32);
  pair(0x8A, 0x9A);  // S caron
  pair(0x8C, 0x9C);  // OE
  pair(0x8E, 0x9E);  // Z caron
  pair(0x9F, 0xFF);  // Y diaeresis
  return t;
}

// Built on first use; the language makes the initialisation of a local static happen once even
// when several threads arrive together. Afterwards the tables are only read, so they need no lock.
const TCharTables& Tables() {
  static const TCharTables tables = MakeTables();
  return tables;
}

// ---- locale data ----

struct TLocaleValue {
  LCTYPE Type;
  const char* Value;
};

// Numbers are held as text as well, since callers get text unless they ask for
// LOCALE_RETURN_NUMBER. This list also decides which types exist: a type without an entry can be
// neither read nor overridden. Day names count from Monday at offset 0, month names from January.
constexpr TLocaleValue kLocaleData[] = {
    {LOCALE_ILANGUAGE, "0409"},
    {LOCALE_SLANGUAGE, "English (United States)"},
    {LOCALE_SABBREVLANGNAME, "ENU"},
    {LOCALE_SNATIVELANGNAME, "English"},
    {LOCALE_ICOUNTRY, "1"},
    {LOCALE_SCOUNTRY, "United States"},
    {LOCALE_SABBREVCTRYNAME, "USA"},
    {LOCALE_IDEFAULTLANGUAGE, "0409"},
    {LOCALE_IDEFAULTCOUNTRY, "1"},
    {LOCALE_IDEFAULTCODEPAGE, "437"},
    {LOCALE_SLIST, ","},
    {LOCALE_IMEASURE, "1"},
    {LOCALE_SDECIMAL, "."},
    {LOCALE_STHOUSAND, ","},
    {LOCALE_SGROUPING, "3;0"},
    {LOCALE_IDIGITS, "2"},
    {LOCALE_ILZERO, "1"},
    {LOCALE_SNATIVEDIGITS, "0123456789"},
    {LOCALE_SCURRENCY, "$"},
    {LOCALE_SINTLSYMBOL, "USD"},
    {LOCALE_SMONDECIMALSEP, "."},
    {LOCALE_SMONTHOUSANDSEP, ","},
    {LOCALE_SMONGROUPING, "3;0"},
    {LOCALE_ICURRDIGITS, "2"},
    {LOCALE_IINTLCURRDIGITS, "2"},
    {LOCALE_ICURRENCY, "0"},
    {LOCALE_INEGCURR, "0"},
    {LOCALE_SDATE, "/"},
    {LOCALE_STIME, ":"},
    {LOCALE_SSHORTDATE, "M/d/yyyy"},
    {LOCALE_SLONGDATE, "dddd, MMMM d, yyyy"},
    {LOCALE_IDATE, "0"},
    {LOCALE_ILDATE, "0"},
    {LOCALE_ITIME, "0"},
    {LOCALE_ICENTURY, "1"},
    {LOCALE_ITLZERO, "0"},
    {LOCALE_IDAYLZERO, "0"},
    {LOCALE_IMONLZERO, "0"},
    {LOCALE_S1159, "AM"},
    {LOCALE_S2359, "PM"},
    {LOCALE_SDAYNAME1 + 0, "Monday"},
    {LOCALE_SDAYNAME1 + 1, "Tuesday"},
    {LOCALE_SDAYNAME1 + 2, "Wednesday"},
    {LOCALE_SDAYNAME1 + 3, "Thursday"},
    {LOCALE_SDAYNAME1 + 4, "Friday"},
    {LOCALE_SDAYNAME1 + 5, "Saturday"},
    {LOCALE_SDAYNAME1 + 6, "Sunday"},
    {LOCALE_SABBREVDAYNAME1 + 0, "Mon"},
    {LOCALE_SABBREVDAYNAME1 + 1, "Tue"},
    {LOCALE_SABBREVDAYNAME1 + 2, "Wed"},
    {LOCALE_SABBREVDAYNAME1 + 3, "Thu"},
    {LOCALE_SABBREVDAYNAME1 + 4, "Fri"},
    {LOCALE_SABBREVDAYNAME1 + 5, "Sat"},
    {LOCALE_SABBREVDAYNAME1 + 6, "Sun"},
    {LOCALE_SMONTHNAME1 + 0, "January"},
    {LOCALE_SMONTHNAME1 + 1, "February"},
    {LOCALE_SMONTHNAME1 + 2, "March"},
    {LOCALE_SMONTHNAME1 + 3, "April"},
    {LOCALE_SMONTHNAME1 + 4, "May"},
    {LOCALE_SMONTHNAME1 + 5, "June"},
    {LOCALE_SMONTHNAME1 + 6, "July"},
    {LOCALE_SMONTHNAME1 + 7, "August"},
    {LOCALE_SMONTHNAME1 + 8, "September"},
    {LOCALE_SMONTHNAME1 + 9, "October"},
    {LOCALE_SMONTHNAME1 + 10, "November"},
    {LOCALE_SMONTHNAME1 + 11, "December"},
    {LOCALE_SABBREVMONTHNAME1 + 0, "Jan"},
    {LOCALE_SABBREVMONTHNAME1 + 1, "Feb"},
    {LOCALE_SABBREVMONTHNAME1 + 2, "Mar"},
    {LOCALE_SABBREVMONTHNAME1 + 3, "Apr"},
    {LOCALE_SABBREVMONTHNAME1 + 4, "May"},
    {LOCALE_SABBREVMONTHNAME1 + 5, "Jun"},
    {LOCALE_SABBREVMONTHNAME1 + 6, "Jul"},
    {LOCALE_SABBREVMONTHNAME1 + 7, "Aug"},
    {LOCALE_SABBREVMONTHNAME1 + 8, "Sep"},
    {LOCALE_SABBREVMONTHNAME1 + 9, "Oct"},
    {LOCALE_SABBREVMONTHNAME1 + 10, "Nov"},
    {LOCALE_SABBREVMONTHNAME1 + 11, "Dec"},
    {LOCALE_SPOSITIVESIGN, ""},
    {LOCALE_SNEGATIVESIGN, "-"},
    {LOCALE_SENGLANGUAGE, "English"},
    {LOCALE_SENGCOUNTRY, "United States"},
    {LOCALE_STIMEFORMAT, "h:mm:ss tt"},
    {LOCALE_IDEFAULTANSICODEPAGE, "1252"},
    {LOCALE_SYEARMONTH, "MMMM, yyyy"},
    {LOCALE_IFIRSTDAYOFWEEK, "6"},
    {LOCALE_IFIRSTWEEKOFYEAR, "0"},
    {LOCALE_INEGNUMBER, "1"},
};

// Texts set by SetLocaleInfoA, by type. Values may be touched only while Lock is held.
struct TLocaleOverrides {
  std::mutex Lock;
  std::map<LCTYPE, std::string> Values;
};
TLocaleOverrides& Overrides() {
  // Never deleted, so calls made while static objects are being destroyed at exit still find a
  // live mutex and map.
  static auto* overrides = new TLocaleOverrides;
  return *overrides;
}

// Null means the type is unknown, which callers use as their validity test; an empty text is a
// known type.
const char* DefaultValue(LCTYPE type) {
  for (const TLocaleValue& v : kLocaleData)
    if (v.Type == type) return v.Value;
  return nullptr;
}

// Judged by the built-in text, not by an override: "437" qualifies, "3;0" does not because of the
// semicolon, and an empty text does not either.
bool IsNumericType(LCTYPE type) {
  switch (type) {
    case LOCALE_ILANGUAGE: case LOCALE_IDEFAULTLANGUAGE:
      // Their digits would pass the test below, but reading "0409" as decimal would give 409
      // instead of 0x0409, which is 1033.
      return false;  // hexadecimal texts
    default: {
      const char* v = DefaultValue(type);
      if (!v || !*v) return false;
      for (const char* p = v; *p; ++p)
        if (*p < '0' || *p > '9') return false;
      return true;
    }
  }
}

// ---- comparison keys ----

// Primary weights: ignorable (0), then punctuation and symbols, digits and
// letters in that order; accents and case are secondary and tertiary.
struct TSortKey {
  // Primary, Secondary and Tertiary grow together, one entry each per weighted character, so equal
  // Primary lists imply that the other two line up. Special holds the hyphens and apostrophes that
  // the first three leave out.
  std::vector<uint32_t> Primary, Secondary, Tertiary, Special;
};

// The gaps keep the groups from overlapping: symbols reach at most 0x31FF, digits take 0x20000 to
// 0x20009, letters 0x30061 ('a') to 0x3007B (thorn), and everything else starts above 0x40000.
constexpr uint32_t kSymbolBase = 0x1000, kDigitBase = 0x20000, kLetterBase = 0x30000, kOtherBase = 0x40000;

// Base letters (lower case) of the accented letters of U+00C0..U+00FF;
// '*' marks characters that are not letters with a plain base.
constexpr char kLatin1Base[] =
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy*s"
    "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";

// Appends the weights of one UTF-16 unit to the key. A character may add nothing (controls), one
// entry, or two (ligatures and sharp s); position matters only for Special.
void AddChar(TSortKey& key, char32_t c, DWORD flags, size_t position) {
  const bool stringSort = flags & SORT_STRINGSORT;
  // Base must be the lower-case letter, so that case shows only in Tertiary. An ignored difference
  // is stored as 0 rather than left out, which keeps the three lists the same length. Lower case
  // weighs 0 and upper case 1, so "a" sorts just before "A".
  auto letter = [&](char base, uint32_t accent, bool upper) {
    key.Primary.push_back(kLetterBase + uint32_t(base));
    key.Secondary.push_back(flags & NORM_IGNORENONSPACE ? 0 : accent);
    key.Tertiary.push_back(flags & NORM_IGNORECASE ? 0 : upper ? 1 : 0);
  };
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return;  // controls are ignored
  // In a word sort these marks count only when all else is equal. "co-op" and "coop" have the same
  // first three levels; the hyphen then adds 0x2002D (position 2, character 0x2D) to Special, so
  // "coop" comes first but both stay next to each other. With SORT_STRINGSORT they are weighed as
  // ordinary symbols further down.
  if (!stringSort && (c == '-' || c == '\'' || c == 0xAD)) {
    key.Special.push_back(uint32_t(position << 16) | uint32_t(c));
    return;
  }
  if (c >= '0' && c <= '9') {
    key.Primary.push_back(kDigitBase + (c - '0'));
    key.Secondary.push_back(0);
    key.Tertiary.push_back(0);
    return;
  }
  if (c >= 'a' && c <= 'z') return letter(char(c), 0, false);
  if (c >= 'A' && c <= 'Z') return letter(char(c + 32), 0, true);
  const bool upper = (c >= 0xC0 && c <= 0xDE) || c == 0x160 || c == 0x152 || c == 0x17D || c == 0x178;
  switch (c) {
    // A ligature adds the weights of its two letters and no accent, so it compares equal to them
    // spelled out: U+00E6 equals "ae", and likewise sharp s equals "ss".
    case 0xC6: case 0xE6: letter('a', 0, upper); return letter('e', 0, upper);
    case 0x152: case 0x153: letter('o', 0, upper); return letter('e', 0, upper);
    case 0xDF: letter('s', 0, false); return letter('s', 0, false);
    // Accent weights are the lower-case letter's, so case alone never
    // separates two letters that NORM_IGNORECASE calls equal.
    case 0x160: case 0x161: return letter('s', 0x161, upper);
    case 0x17D: case 0x17E: return letter('z', 0x17E, upper);
    case 0x178: return letter('y', 0xFF, upper);
    case 0x192: return letter('f', c, false);
    default: break;
  }
  if (c >= 0xC0 && c <= 0xFF && kLatin1Base[c - 0xC0] != '*')
    return letter(kLatin1Base[c - 0xC0], upper ? c + 0x20 : c, upper);
  if (c == 0xDE || c == 0xFE) {  // thorn sorts after z
    // One above 'z' is still inside the letter group, so thorn follows every plain letter and
    // precedes the characters of kOtherBase.
    key.Primary.push_back(kLetterBase + 'z' + 1);
    key.Secondary.push_back(0);
    key.Tertiary.push_back(flags & NORM_IGNORECASE ? 0 : c == 0xDE);
    return;
  }
  // The characters of Windows-1252 that are neither letters nor digits fall under this test, so
  // they sort before digits. What remains goes after the letters, in order of code unit.
  const bool symbol = c < 0x100 || (c >= 0x2000 && c < 0x2200) || c == 0x2C6 || c == 0x2DC;
  key.Primary.push_back((symbol ? kSymbolBase : kOtherBase) + uint32_t(c));
  key.Secondary.push_back(0);
  key.Tertiary.push_back(0);
}

// A level is consulted only when all earlier ones are equal over the whole string, so a later base
// letter outweighs an earlier accent or case difference: "Ab" sorts before "ac". Within a level
// the vectors compare element by element, and a list that is a prefix of the other is the lesser.
int CompareKeys(const TSortKey& a, const TSortKey& b) {
  for (auto member : {&TSortKey::Primary, &TSortKey::Secondary, &TSortKey::Tertiary, &TSortKey::Special}) {
    const auto& x = a.*member;
    const auto& y = b.*member;
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  return CSTR_EQUAL;
}

}  // namespace

// Agrees with LOCALE_IDEFAULTANSICODEPAGE in the locale data, as GetOEMCP does with
// LOCALE_IDEFAULTCODEPAGE; change them together.
UINT GetACP() noexcept { return CP_WINDOWS_1252; }
UINT GetOEMCP() noexcept { return 437; }

BOOL GetCPInfo(UINT codePage, CPINFO* info) noexcept {
  // Accepts the same code pages as the two conversion functions below, so 437 is refused although
  // GetOEMCP reports it.
  if (!info || (codePage != CP_ACP && codePage != CP_WINDOWS_1252 && codePage != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = CPINFO{};
  info->MaxCharSize = codePage == CP_UTF8 ? 4 : 1;
  info->DefaultChar[0] = '?';
  return TRUE;
}

// Windows-1252 has no two-byte characters, which is also why CharNextA can step by a single byte.
BOOL IsDBCSLeadByte(BYTE) noexcept { return FALSE; }

LPSTR CharNextA(LPCSTR current) noexcept {
  if (!current) return nullptr;
  // At the terminator the pointer stays where it is, so a loop that calls this once too often does
  // not run past the string.
  return const_cast<LPSTR>(*current ? current + 1 : current);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, WCHAR* dest,
                        int destChars) noexcept {
  if (!source || sourceBytes == 0 || destChars < 0 ||
      (codePage != CP_ACP && codePage != CP_WINDOWS_1252 && codePage != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length takes in the terminator, which is then converted and counted like any other
  // character; with an explicit length nothing is added.
  const size_t n = sourceBytes < 0 ? std::strlen(source) + 1 : size_t(sourceBytes);
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  int out = 0;
  // With destChars 0 nothing is stored and only the count grows, so the measuring call and the
  // converting call follow the same path and agree on the length. It returns false once the buffer
  // is full.
  auto put = [&](char16_t c) {
    if (destChars) {
      if (out >= destChars) return false;
      dest[out] = c;
    }
    ++out;
    return true;
  };
  for (size_t i = 0; i < n;) {
    char32_t c;
    if (codePage != CP_UTF8) {
      c = ToUnicode(s[i++]);
    } else {
      // UTF-8, with malformed sequences as U+FFFD (or an error when asked).
      const unsigned char b = s[i];
      // The lead byte tells the length of the sequence; 0 marks a byte that cannot start one, such
      // as a stray continuation byte.
      int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
      char32_t v = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
      // The length is checked before the continuation bytes are read, so a sequence cut off at the
      // end of the input is malformed and nothing beyond the input is touched.
      bool ok = len > 0 && i + len <= n;
      for (int k = 1; ok && k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (s[i + k] & 0x3F);
      }
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // Rejects values written in more bytes than they need (C0 80 decodes to 0, below the 0x80
      // that two bytes require), values beyond Unicode, and encoded surrogates.
      if (ok && (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))) ok = false;
      if (!ok) {
        if (flags & MB_ERR_INVALID_CHARS) {
          SetLastError(1113);  // ERROR_NO_UNICODE_TRANSLATION
          return 0;
        }
        c = 0xFFFD;
        // Only one byte is skipped, so that the bytes after a broken lead are examined again: E2
        // 82 41 gives U+FFFD, U+FFFD and 'A', and the 'A' is not swallowed.
        ++i;
      } else {
        c = v;
        i += size_t(len);
      }
    }
    // Characters above U+FFFF take two units: U+1F600 leaves 0xF600 after the subtraction, giving
    // 0xD83D and 0xDE00. Both count towards the result.
    bool fits = c >= 0x10000 ? put(char16_t(0xD800 + ((c - 0x10000) >> 10))) &&
                                   put(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)))
                             : put(char16_t(c));
    if (!fits) {
      // What was converted up to here stays in the buffer without a terminator, so callers must
      // not use it after a 0 result.
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return out;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) noexcept {
  if (!source || sourceChars == 0 || destBytes < 0 ||
      (codePage != CP_ACP && codePage != CP_WINDOWS_1252 && codePage != CP_UTF8) ||
      (codePage == CP_UTF8 && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (sourceChars < 0) {
    while (source[n]) ++n;
    ++n;
  } else {
    n = size_t(sourceChars);
  }
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  int out = 0;
  // Counts without storing when destBytes is 0, as in MultiByteToWideChar.
  auto put = [&](unsigned char b) {
    if (destBytes) {
      if (out >= destBytes) return false;
      dest[out] = char(b);
    }
    ++out;
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    char32_t c = source[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) {
      // Joins the pair before the code page is looked at, so in Windows-1252 such a character
      // becomes one replacement byte and not two. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (source[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    bool fits = true;
    if (codePage == CP_UTF8) {
      if (c < 0x80) {
        fits = put(uint8_t(c));
      } else if (c < 0x800) {
        fits = put(uint8_t(0xC0 | (c >> 6))) && put(uint8_t(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC. The chained calls stop at the first byte that
        // does not fit.
        fits = put(uint8_t(0xE0 | (c >> 12))) && put(uint8_t(0x80 | ((c >> 6) & 0x3F))) &&
               put(uint8_t(0x80 | (c & 0x3F)));
      } else {
        fits = put(uint8_t(0xF0 | (c >> 18))) && put(uint8_t(0x80 | ((c >> 12) & 0x3F))) &&
               put(uint8_t(0x80 | ((c >> 6) & 0x3F))) && put(uint8_t(0x80 | (c & 0x3F)));
      }
    } else {
      int b = FromUnicode(c);
      if (b < 0) {
        b = defaultChar ? static_cast<unsigned char>(*defaultChar) : '?';
        if (usedDefaultChar) *usedDefaultChar = TRUE;
      }
      fits = put(uint8_t(b));
    }
    if (!fits) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return out;
}

LCID GetUserDefaultLCID() noexcept { return LOCALE_EN_US; }
LCID GetSystemDefaultLCID() noexcept { return LOCALE_EN_US; }
LCID GetThreadLocale() noexcept { return LOCALE_EN_US; }
LANGID GetUserDefaultLangID() noexcept { return LANGID(LOCALE_EN_US); }
// A language identifier is the low word of a locale identifier, which is what the cast keeps.
LANGID GetSystemDefaultLangID() noexcept { return LANGID(LOCALE_EN_US); }

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int dataSize) noexcept {
  const bool asNumber = type & LOCALE_RETURN_NUMBER;
  // The modifier bits have to go before the lookup, since the table and the overrides are keyed by
  // the bare type.
  type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
  const char* fixed = DefaultValue(type);
  if (!fixed || dataSize < 0 || (dataSize > 0 && !data) || (asNumber && !IsNumericType(type))) {
    SetLastError(fixed ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FLAGS);
    return 0;
  }
  // The text is copied while the lock is held, so a concurrent SetLocaleInfoA or ResetLocaleInfo
  // cannot change it during the conversion below.
  std::string value = fixed;
  {
    TLocaleOverrides& o = Overrides();
    std::lock_guard<std::mutex> guard(o.Lock);
    if (auto it = o.Values.find(type); it != o.Values.end()) value = it->second;
  }
  if (asNumber) {
    // For a number, sizes are in bytes of a DWORD and not in characters; size 0 only asks how much
    // room is needed.
    if (dataSize == 0) return int(sizeof(DWORD));
    if (dataSize < int(sizeof(DWORD))) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    const DWORD number = DWORD(std::strtoul(value.c_str(), nullptr, 10));
    // Copied bytewise because the caller's char buffer need not be aligned for a DWORD.
    std::memcpy(data, &number, sizeof number);
    return int(sizeof(DWORD));
  }
  // The terminator is included in both the required size and the result: "M/d/yyyy" needs 9.
  const int needed = int(value.size()) + 1;
  if (dataSize == 0) return needed;
  if (dataSize < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, value.c_str(), size_t(needed));
  return needed;
}

// The override holds for the whole process and every locale identifier until it is replaced or
// ResetLocaleInfo is called. The text is stored as given, without a check of its form.
BOOL SetLocaleInfoA(LCID, LCTYPE type, LPCSTR data) noexcept {
  if (!DefaultValue(type) || !data) {
    SetLastError(data ? ERROR_INVALID_FLAGS : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Storing the text may allocate, and an exception leaving a noexcept function would end the
  // process, so it is turned into an error code.
  try {
    TLocaleOverrides& o = Overrides();
    std::lock_guard<std::mutex> guard(o.Lock);
    o.Values[type] = data;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

void ResetLocaleInfo() noexcept {
  TLocaleOverrides& o = Overrides();
  std::lock_guard<std::mutex> guard(o.Lock);
  o.Values.clear();
}

BOOL GetStringTypeExA(LCID, DWORD infoType, LPCSTR source, int count, WORD* charTypes) noexcept {
  if (infoType != CT_CTYPE1) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  if (!source || !charTypes || count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A negative count classifies the terminator too, so charTypes then needs room for one entry
  // more than the string's length.
  const size_t n = count < 0 ? std::strlen(source) + 1 : size_t(count);
  const TCharTables& t = Tables();
  for (size_t i = 0; i < n; ++i) charTypes[i] = t.Type[static_cast<unsigned char>(source[i])];
  return TRUE;
}

// Maps exactly length bytes in place and does not stop at a zero byte. A case change never alters
// the length, since each byte maps to one byte.
DWORD CharUpperBuffA(LPSTR text, DWORD length) noexcept {
  if (!text) return 0;
  const TCharTables& t = Tables();
  for (DWORD i = 0; i < length; ++i) text[i] = char(t.Upper[static_cast<unsigned char>(text[i])]);
  return length;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length) noexcept {
  if (!text) return 0;
  const TCharTables& t = Tables();
  for (DWORD i = 0; i < length; ++i) text[i] = char(t.Lower[static_cast<unsigned char>(text[i])]);
  return length;
}

LPSTR CharUpperA(LPSTR text) noexcept {
  const uintptr_t v = reinterpret_cast<uintptr_t>(text);
  // As in Win32, a pointer value that fits in 16 bits is a character and not an address: 0x61
  // returns 0x41. Null takes this path as well and comes back as null, so strlen never sees it.
  if (v <= 0xFFFF) return reinterpret_cast<LPSTR>(uintptr_t(Tables().Upper[v & 0xFF]));
  CharUpperBuffA(text, DWORD(std::strlen(text)));
  return text;
}

LPSTR CharLowerA(LPSTR text) noexcept {
  const uintptr_t v = reinterpret_cast<uintptr_t>(text);
  if (v <= 0xFFFF) return reinterpret_cast<LPSTR>(uintptr_t(Tables().Lower[v & 0xFF]));
  CharLowerBuffA(text, DWORD(std::strlen(text)));
  return text;
}

BOOL IsCharAlphaA(CHAR ch) noexcept { return (Tables().Type[BYTE(ch)] & C1_ALPHA) != 0; }
// The superscript digits 0xB2, 0xB3 and 0xB9 carry C1_DIGIT and therefore count as alphanumeric.
BOOL IsCharAlphaNumericA(CHAR ch) noexcept { return (Tables().Type[BYTE(ch)] & (C1_ALPHA | C1_DIGIT)) != 0; }
BOOL IsCharUpperA(CHAR ch) noexcept { return (Tables().Type[BYTE(ch)] & C1_UPPER) != 0; }
BOOL IsCharLowerA(CHAR ch) noexcept { return (Tables().Type[BYTE(ch)] & C1_LOWER) != 0; }

int CompareStringW(LCID, DWORD flags, const WCHAR* a, int countA, const WCHAR* b, int countB) noexcept {
  if (!a || !b || countA < -1 || countB < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto keyOf = [flags](const WCHAR* s, int count) {
    TSortKey key;
    // A count of -1 reads up to the terminator. An explicit count may include zero units, which
    // AddChar ignores, so they do not affect the order; a count of 0 gives an empty key.
    for (size_t i = 0; count < 0 ? s[i] != 0 : i < size_t(count); ++i) AddChar(key, s[i], flags, i);
    return key;
  };
  try {
    return CompareKeys(keyOf(a, countA), keyOf(b, countB));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int countA, LPCSTR b, int countB) noexcept {
  if (!a || !b || countA < -1 || countB < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    auto widen = [](LPCSTR s, int count) {
      // The terminator is left out here, unlike in the conversion functions, and the widened
      // strings are passed on with explicit lengths, so CompareStringW does not search for one.
      const size_t n = count < 0 ? std::strlen(s) : size_t(count);
      std::u16string w(n, u'\0');
      for (size_t i = 0; i < n; ++i) w[i] = ToUnicode(static_cast<unsigned char>(s[i]));
      return w;
    };
    const std::u16string wa = widen(a, countA), wb = widen(b, countB);
    return CompareStringW(locale, flags, wa.data(), int(wa.size()), wb.data(), int(wb.size()));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

}  // namespace win
