/*
 * Checks Windows-1252 conversion, case mapping, character classes, locale data and linguistic
 * comparison as the win functions give them. One test compares every byte value with a table that
 * a python3 child process prints, so it fails where python3 cannot run; the other tests carry
 * their expected values in the code. Errors are read through GetLastError straight after the
 * failing call, before another call can replace the code. The locale data is shared state: the
 * test that changes the decimal separator resets it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/win/kernel/Locale.h"

using namespace win;

namespace {

// Python's own Windows-1252 codec and Unicode case rules: for each byte its
// character (-1 where the code page leaves it undefined) and the bytes of
// its upper and lower case where those are single characters of the code
// page (else the byte itself).
const char kPythonScript[] = R"(
for b in range(256):
    try:
        c = bytes([b]).decode('cp1252')
    except UnicodeDecodeError:
        print(b, -1, b, b); continue
    def enc(s):
        try:
            e = s.encode('cp1252')
            return e[0] if len(e) == 1 else b
        except UnicodeEncodeError:
            return b
    print(b, ord(c), enc(c.upper()), enc(c.lower()))
)";

// The three arrays are indexed by byte value. They start out uninitialised, so use them only after
// ReadPythonReference has returned true.
struct TReference {
  int Unicode[256];
  int Upper[256];
  int Lower[256];
};

// Runs the script through the shell, collects its whole output and parses four numbers a line into
// ref. The script stands inside double quotes on the command line, so it must itself contain no
// double quote, dollar sign or backquote. On false, error says which stage failed.
bool ReadPythonReference(TReference& ref, std::string& error) {
  FILE* p = popen(("python3 -c \"" + std::string(kPythonScript) + "\"").c_str(), "r");
  if (!p) {
    error = "cannot run python3 (Debian package python3)";
    return false;
  }
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // popen succeeds as soon as the shell starts, so a missing python3 shows up only here, as a
  // nonzero exit status.
  if (pclose(p) != 0) {
    error = "python3 failed (Debian package python3)";
    return false;
  }
  std::istringstream in(out);
  int count = 0;
  // Extraction stops at the end of the text or at the first thing that is not a number; count then
  // holds the complete rows read.
  for (int b, u, up, lo; in >> b >> u >> up >> lo; ++count) {
    ref.Unicode[b] = u;
    ref.Upper[b] = up;
    ref.Lower[b] = lo;
  }
  // Set on success too; the caller prints it only when the result is false.
  error = "python3 gave " + std::to_string(count) + " lines";
  return count == 256;
}

TEST(CodePage, MatchesAnIndependentWindows1252Codec) {
  TReference ref;
  std::string error;
  ASSERT_TRUE(ReadPythonReference(ref, error)) << error;
  for (int b = 0; b < 256; ++b) {
    const char ch = char(b);
    WCHAR w = 0;
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &ch, 1, &w, 1), 1);
    // Byte 0x80 must give 0x20AC, the euro sign. Byte 0x81 has -1 in the reference and must give
    // 0x81, which lets it survive the way back below.
    if (ref.Unicode[b] >= 0) EXPECT_EQ(int(w), ref.Unicode[b]) << "byte " << b;
    else EXPECT_EQ(int(w), b) << "undefined byte " << b << " maps to the control of its number";
    char back = 0;
    // Starts as TRUE so that the check for FALSE proves the call wrote it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, &w, 1, &back, 1, nullptr, &usedDefault), 1);
    EXPECT_EQ(back, ch);
    EXPECT_FALSE(usedDefault);

    char up = ch, lo = ch;
    CharUpperBuffA(&up, 1);
    CharLowerBuffA(&lo, 1);
    // The mask undoes sign extension where char is signed: 0xC9 would otherwise compare as -55
    // instead of 201. Sharp s (0xDF) stays itself, since its upper case is two letters.
    EXPECT_EQ(up & 0xFF, ref.Upper[b]) << "upper case of byte " << b;
    EXPECT_EQ(lo & 0xFF, ref.Lower[b]) << "lower case of byte " << b;
  }
}

TEST(CodePage, ConversionsWithUtf8AndUnmappableCharacters) {
  const char text[] = "caf\xE9 \x80 \x99";  // café € ™
  WCHAR wide[16];
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16);
  // Eight characters and the zero. In UTF-8 these take 3 + 2 + 1 + 3 + 1 + 3 bytes, 14 with the
  // zero.
  ASSERT_EQ(n, 9);  // with the terminating zero
  char utf8[32];
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
  EXPECT_EQ(std::string(utf8, size_t(m)), std::string("caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2", 14));  // and the zero
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr), m);  // size query

  // Greek alpha is not in code page 1252, so it becomes the default character and usedDefault is
  // raised. The count of 3 leaves the zero out of the result.
  const WCHAR alpha[] = {u'a', 0x03B1, u'b', 0};
  char narrow[8];
  BOOL usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, alpha, 3, narrow, 8, nullptr, &usedDefault), 3);
  EXPECT_EQ(std::string(narrow, 3), "a?b");
  EXPECT_TRUE(usedDefault);

  // U+1F600 lies above 0xFFFF and needs a surrogate pair: 0xF600 after subtracting 0x10000, split
  // into 0x3D and 0x200, gives 0xD83D and 0xDE00.
  const char smile[] = "\xF0\x9F\x98\x80";
  WCHAR pair[4];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, smile, 4, pair, 4), 2);
  EXPECT_EQ(pair[0], 0xD83D);
  EXPECT_EQ(pair[1], 0xDE00);
  // A lead byte without its continuation fails under the strict flag; without the flag it becomes
  // one replacement character.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3", 1, pair, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", 1, pair, 4), 1);
  EXPECT_EQ(pair[0], 0xFFFD);
  // Three characters do not fit in two places, so the call returns 0 rather than a shortened
  // count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, pair, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  EXPECT_FALSE(GetCPInfo(932, &info));
  EXPECT_EQ(GetACP(), 1252u);
}

// The system code page has no lead bytes, so text steps one byte at a
// time and stops on its terminating zero.
TEST(CodePage, SteppingThroughSingleByteText) {
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByte(BYTE(b))) << b;
  // 0x81 is a lead byte in some double-byte code pages, so it would show a step of two if one were
  // taken.
  const char text[] = "a\xE9\x81";
  EXPECT_EQ(CharNextA(text), text + 1);
  EXPECT_EQ(CharNextA(text + 1), text + 2);
  EXPECT_EQ(CharNextA(text + 2), text + 3);
  EXPECT_EQ(CharNextA(text + 3), text + 3);
}

// Types are compared whole, so a surplus class bit fails a row just as a missing one does.
TEST(CharacterTypes, ClassesOfTheCodePage) {
  struct Case {
    unsigned char ch;
    WORD type;
  };
  const Case cases[] = {
      {0x00, C1_CNTRL | C1_DEFINED},
      {'\t', C1_CNTRL | C1_SPACE | C1_BLANK | C1_DEFINED},
      {'\n', C1_CNTRL | C1_SPACE | C1_DEFINED},
      {' ', C1_SPACE | C1_BLANK | C1_DEFINED},
      {'!', C1_PUNCT | C1_DEFINED},
      {'7', C1_DIGIT | C1_XDIGIT | C1_DEFINED},
      {'B', C1_UPPER | C1_ALPHA | C1_XDIGIT | C1_DEFINED},
      {'Q', C1_UPPER | C1_ALPHA | C1_DEFINED},
      {'f', C1_LOWER | C1_ALPHA | C1_XDIGIT | C1_DEFINED},
      {'z', C1_LOWER | C1_ALPHA | C1_DEFINED},
      {0x7F, C1_CNTRL | C1_DEFINED},
      {0x80, C1_PUNCT | C1_DEFINED},          // euro sign
      {0x81, C1_CNTRL | C1_DEFINED},          // undefined in the code page
      {0x8A, C1_UPPER | C1_ALPHA | C1_DEFINED},  // S caron
      {0x99, C1_PUNCT | C1_DEFINED},          // trade mark
      {0x9A, C1_LOWER | C1_ALPHA | C1_DEFINED},
      {0xA0, C1_SPACE | C1_BLANK | C1_DEFINED},  // no-break space
      {0xAE, C1_PUNCT | C1_DEFINED},          // registered
      {0xB2, C1_DIGIT | C1_PUNCT | C1_DEFINED},  // superscript two
      {0xB5, C1_LOWER | C1_ALPHA | C1_DEFINED},  // micro
      {0xC9, C1_UPPER | C1_ALPHA | C1_DEFINED},
      {0xD7, C1_PUNCT | C1_DEFINED},          // multiplication sign
      {0xDF, C1_LOWER | C1_ALPHA | C1_DEFINED},  // sharp s
      {0xFF, C1_LOWER | C1_ALPHA | C1_DEFINED},
  };
  for (const Case& c : cases) {
    WORD type = 0;
    const char ch = char(c.ch);
    ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &ch, 1, &type));
    EXPECT_EQ(type, c.type) << "byte " << int(c.ch);
  }
  // A length of -1 takes in the zero, so three of the four words are filled and types[2] belongs
  // to the terminator.
  WORD types[4];
  EXPECT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, "a1", -1, types));  // with the zero
  EXPECT_EQ(types[2], C1_CNTRL | C1_DEFINED);
  EXPECT_FALSE(GetStringTypeExA(LOCALE_USER_DEFAULT, 2, "a", 1, types));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_TRUE(IsCharAlphaA(char(0xE9)));
  EXPECT_FALSE(IsCharAlphaNumericA('-'));
  // CharUpperA also accepts a single character in place of the pointer and returns its upper case
  // the same way.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t(0xE9)))), 0xC9u);
  // The literal is split because a hex escape would otherwise swallow the following e as another
  // digit. Sharp s stays, while 0xFF becomes 0x9F.
  char word[] = "stra\xDF" "e \xFF";
  CharUpperA(word);
  EXPECT_STREQ(word, "STRA\xDF" "E \x9F");
}

// Returned lengths include the zero: 2 for a single separator, 10 for the nine letters of
// "September". A buffer of 9 is therefore one too small.
TEST(LocaleInfo, FixedUsEnglishDataThatTestsMayChange) {
  char buf[64];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, ".");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, sizeof buf), 2);
  EXPECT_STREQ(buf, ",");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + 8, nullptr, 0), 10);  // "September"
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + 8, buf, 9), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(0x0409, 0x7777, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD instead of digits, hence the cast
  // and the result of 4.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPSTR>(&number), sizeof number),
            4);
  EXPECT_EQ(number, 1252u);

  // Set through the user locale and read through the system one, which shows that both names share
  // the same data.
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ","));
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf);
  EXPECT_STREQ(buf, ",");
  ResetLocaleInfo();
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf);
  EXPECT_STREQ(buf, ".");
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
}

// Letters decide first, then accents and case break ties. "co-op" against "cop" compares as
// "coop", where o comes before p; with SORT_STRINGSORT the hyphen counts as a character of its own
// and sorts before letters.
TEST(CompareString, LinguisticOrder) {
  struct Case {
    const char* a;
    const char* b;
    DWORD flags;
    int result;
  };
  const Case cases[] = {
      {"a", "A", 0, CSTR_LESS_THAN},  // lower case first
      {"a", "A", NORM_IGNORECASE, CSTR_EQUAL},
      {"apple", "Banana", 0, CSTR_LESS_THAN},  // case decides only ties
      {"Zebra", "apple", NORM_IGNORECASE, CSTR_GREATER_THAN},
      {"r\xE9sum\xE9", "resume", 0, CSTR_GREATER_THAN},
      {"r\xE9sum\xE9", "resumes", 0, CSTR_LESS_THAN},  // accents only break ties
      {"r\xE9sum\xE9", "resume", NORM_IGNORENONSPACE, CSTR_EQUAL},
      {"co-op", "coop", 0, CSTR_GREATER_THAN},  // hyphen counts last in a word sort
      {"co-op", "coop", SORT_STRINGSORT, CSTR_LESS_THAN},
      {"co-op", "cop", 0, CSTR_LESS_THAN},
      {"\xE6on", "aeon", 0, CSTR_EQUAL},  // the ligature as its letters
      {"10", "9", 0, CSTR_LESS_THAN},
      {"!", "1", 0, CSTR_LESS_THAN},
      {"9", "a", 0, CSTR_LESS_THAN},
      {"", "", 0, CSTR_EQUAL},
      {"abc", "ab", 0, CSTR_GREATER_THAN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, c.flags, c.a, -1, c.b, -1), c.result) << c.a << " vs " << c.b;
  const WCHAR x[] = u"ABC";
  const WCHAR y[] = u"abd";
  // A length of 2 stops before the letters that differ, so AB equals ab. With -1 the whole strings
  // are compared, and c comes before d.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x, 2, y, 2), CSTR_EQUAL);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, x, -1, y, -1), CSTR_LESS_THAN);
}

}  // namespace
