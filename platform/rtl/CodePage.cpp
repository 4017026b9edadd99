/*
 * Converts between the system code page, UTF-16 and UTF-8, and wraps the system's case mapping and
 * comparison for code-page strings. UTF-16 is the middle step: going from UTF-8 to the code page
 * or back takes two conversions, the second done by FromWide. Loss on the way to the code page is
 * reported through a flag, not an exception, and SystemToAnsiFileName makes that flag its answer.
 */
#include "platform/rtl/CodePage.h"

#include "platform/win/kernel/Locale.h"

namespace rtl {

using namespace win;

char32_t AnsiCharToCodePoint(char c) noexcept {
  WCHAR w = 0;
  MultiByteToWideChar(CP_ACP, 0, &c, 1, &w, 1);
  return w;
}

bool CodePointToAnsiChar(char32_t cp, char& out) noexcept {
  // Both tests come before the cut to 16 bits: 0x100E9 would otherwise become 0xE9 and pass for é,
  // and a lone surrogate is no character.
  if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  const WCHAR w = WCHAR(cp);
  BOOL usedDefault = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a look-alike could stand in for a missing character and count as
  // success.
  return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, &out, 1, nullptr, &usedDefault) == 1 &&
         !usedDefault;
}

std::u16string AnsiToUtf16(std::string_view s) {
  // One byte gives one UTF-16 unit in a single-byte code page, so the size is known beforehand.
  std::u16string out(s.size(), u'\0');
  if (!s.empty()) MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), out.data(), int(out.size()));
  return out;
}

namespace {

// Wide text to a code page; Ok tells whether every character had a place.
std::string FromWide(std::u16string_view w, UINT codePage, bool* Ok, char Replacement) {
  std::string out;
  bool ok = true;
  if (!w.empty()) {
    const char def[2] = {Replacement, 0};
    BOOL usedDefault = FALSE;
    // For CP_UTF8 the system call rejects a default character or a used-default pointer, so both
    // stay null and ok stays true.
    BOOL* used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const char* defaultChar = codePage == CP_UTF8 ? nullptr : def;
    const int n = WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), nullptr, 0, defaultChar, used);
    out.resize(size_t(n));
    WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), out.data(), n, defaultChar, used);
    ok = !usedDefault;
  }
  if (Ok) *Ok = ok;
  return out;
}

}  // namespace

std::string Utf16ToAnsi(std::u16string_view s, bool* Ok, char Replacement) {
  return FromWide(s, CP_ACP, Ok, Replacement);
}

std::string AnsiToUtf8(std::string_view s) { return FromWide(AnsiToUtf16(s), CP_UTF8, nullptr, '?'); }

std::string Utf8ToAnsi(std::string_view s, bool* Ok, char Replacement) {
  // Settled here because a count of 0 means malformed input below.
  if (s.empty()) {
    if (Ok) *Ok = true;
    return std::string();
  }
  // Malformed sequences become U+FFFD, which the code page lacks.
  bool valid = true;
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), nullptr, 0);
  if (n == 0) {
    valid = false;
    n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  }
  // The conversion itself is lenient. For the bytes C3 A9, n is 1, w holds U+00E9 and out becomes
  // the single byte E9.
  std::u16string w(size_t(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  bool ok;
  std::string out = FromWide(w, CP_ACP, &ok, Replacement);
  if (Ok) *Ok = ok && valid;
  return out;
}

bool AnsiToSystemFileName(std::string_view name, std::string& out) {
  // The kernel ends a name at the first NUL, so a name with one inside would reach a different,
  // shorter file name.
  if (name.find('\0') != std::string_view::npos) return false;
  out = AnsiToUtf8(name);
  return true;
}

bool SystemToAnsiFileName(std::string_view name, std::string& out) {
  bool ok;
  // out is filled even when the answer is false, with ? for what did not fit.
  out = Utf8ToAnsi(name, &ok);
  return ok;
}

char AnsiUpperChar(char c) noexcept {
  CharUpperBuffA(&c, 1);
  return c;
}

char AnsiLowerChar(char c) noexcept {
  CharLowerBuffA(&c, 1);
  return c;
}

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  CharUpperBuffA(out.data(), DWORD(out.size()));
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  CharLowerBuffA(out.data(), DWORD(out.size()));
  return out;
}

bool IsAnsiAlpha(char c) noexcept { return IsCharAlphaA(c); }
bool IsAnsiUpper(char c) noexcept { return IsCharUpperA(c); }
bool IsAnsiLower(char c) noexcept { return IsCharLowerA(c); }

namespace {
Integer Compare(DWORD flags, std::string_view a, std::string_view b) noexcept {
  // An empty view may have no data pointer; the system wants one.
  const int r = CompareStringA(LOCALE_USER_DEFAULT, flags, a.empty() ? "" : a.data(), int(a.size()),
                               b.empty() ? "" : b.data(), int(b.size()));
  // A failed comparison returns none of the three values and answers -1, so it never passes for
  // equal.
  return r == CSTR_LESS_THAN ? -1 : (r == CSTR_GREATER_THAN ? 1 : (r == CSTR_EQUAL ? 0 : -1));
}
}  // namespace

Integer AnsiCompareStr(std::string_view s1, std::string_view s2) noexcept { return Compare(0, s1, s2); }

Integer AnsiCompareText(std::string_view s1, std::string_view s2) noexcept {
  return Compare(NORM_IGNORECASE, s1, s2);
}

bool AnsiSameStr(std::string_view s1, std::string_view s2) noexcept { return AnsiCompareStr(s1, s2) == 0; }

bool AnsiSameText(std::string_view s1, std::string_view s2) noexcept {
  return AnsiCompareText(s1, s2) == 0;
}

}  // namespace rtl
