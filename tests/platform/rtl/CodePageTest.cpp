/*
 * Checks the conversions between the ANSI code page, CP1252, and Unicode, then the case mapping
 * and the sort order built on that code page. The mapping is compared with iconv's table first,
 * and later tests pin the places where the two sides do not match one to one: unassigned bytes,
 * characters with no byte, and malformed UTF-8.
 */
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/ExternalTool.h"

namespace {

using namespace rtl;

// The five bytes to which CP1252 gives no character.
bool Unassigned(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(CodePage, Utf8MatchesIconv) {
  // glibc's iconv is an independent table of the code page.
  std::string all;
  // 250 bytes go in: 1 to 255 less the five unassigned ones, whose mapping to control codes is
  // checked without iconv below.
  for (int b = 1; b < 256; ++b)
    if (!Unassigned(b)) all += char(b);
  testsupport::ScratchFolder dir;
  testsupport::WriteFileBytes(dir / "in.txt", all);
  ASSERT_TRUE(testsupport::RunTool("iconv", "libc-bin",
                                   "-f CP1252 -t UTF-8 " + (dir / "in.txt") + " > " + (dir / "out.txt")));
  const std::string expected = testsupport::ReadFileBytes(dir / "out.txt");
  EXPECT_EQ(AnsiToUtf8(all), expected);
  bool ok = false;
  EXPECT_EQ(Utf8ToAnsi(expected, &ok), all);
  EXPECT_TRUE(ok);
}

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  // NUL and the unassigned bytes are included here. They survive because a byte such as 0x81 maps
  // to U+0081 and back.
  for (int b = 0; b < 256; ++b) all += char(b);
  bool ok = false;
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all), &ok), all);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all), &ok), all);
  EXPECT_TRUE(ok);
  EXPECT_EQ(AnsiCharToCodePoint('\x80'), U'\u20AC');
  EXPECT_EQ(AnsiCharToCodePoint('\xAE'), U'\u00AE');
  EXPECT_EQ(AnsiCharToCodePoint('\x81'), U'\u0081');
}

TEST(CodePage, UnrepresentableTextIsReported) {
  bool ok = true;
  // The literal is split so that the b is not read as another hex digit of \xA5. The three bytes
  // of the one character give a single question mark.
  EXPECT_EQ(Utf8ToAnsi("a\xE6\x97\xA5" "b", &ok), "a?b");  // U+65E5
  EXPECT_FALSE(ok);
  // Byte 0x80 is the euro sign, U+20AC, which leaves U+0080 without a byte.
  EXPECT_EQ(Utf8ToAnsi("\xC2\x80", &ok), "?");  // U+0080 is not in the code page
  EXPECT_FALSE(ok);
  // Malformed UTF-8: overlong, surrogate, truncated, stray continuation.
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\x80"}) {
    Utf8ToAnsi(bad, &ok);
    EXPECT_FALSE(ok) << bad;
  }
  std::string out;
  EXPECT_FALSE(SystemToAnsiFileName("\xE6\x97\xA5.txt", out));
  EXPECT_TRUE(SystemToAnsiFileName("caf\xC3\xA9.txt", out));
  EXPECT_EQ(out, "caf\xE9.txt");
  // The explicit length keeps the NUL in the string; a system file name would end there, so the
  // conversion refuses it.
  EXPECT_FALSE(AnsiToSystemFileName(std::string("a\0b", 3), out));
  EXPECT_TRUE(AnsiToSystemFileName("caf\xE9", out));
  EXPECT_EQ(out, "caf\xC3\xA9");
}

TEST(CodePage, CaseMapping) {
  // No single offset maps the case: 0xE0 to 0xC0 is 0x20 apart, 0x9A to 0x8A is 0x10, and 0xFF to
  // 0x9F is 0x60.
  EXPECT_EQ(AnsiUpperCase("abz\xE0\xE9\xFE\x9A\x9C\x9E\xFF"), "ABZ\xC0\xC9\xDE\x8A\x8C\x8E\x9F");
  EXPECT_EQ(AnsiLowerCase("ABZ\xC0\xC9\xDE\x8A\x8C\x8E\x9F"), "abz\xE0\xE9\xFE\x9A\x9C\x9E\xFF");
  // No capital in the code page, and the signs that only look like letters.
  EXPECT_EQ(AnsiUpperCase("\xDF\xB5\x83\xF7\xD7"), "\xDF\xB5\x83\xF7\xD7");
  EXPECT_TRUE(IsAnsiAlpha('\xE9'));
  EXPECT_FALSE(IsAnsiAlpha('\xD7'));
  EXPECT_TRUE(IsAnsiUpper('\x8A'));
  EXPECT_TRUE(IsAnsiLower('\xDF'));
}

TEST(CodePage, LinguisticOrder) {
  // Symbols before digits before letters; accents next to the base letter;
  // a hyphen weighs only when all else is equal.
  std::vector<std::string> words = {"zebra", "\xE4hnlich", "Apple", "_x",   "10",   "2",
                                    "co-op", "coop",       "e",     "\xE9", "f",    "!",
                                    "Z",     "apple"};
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareStr(a, b) < 0; });
  // Digits compare one by one, so 10 comes before 2. Case and accents break ties: apple precedes
  // Apple, but the accented first word still precedes both, as h sorts before p.
  const std::vector<std::string> expected = {"!",    "_x",    "10",    "2", "\xE4hnlich",
                                             "apple", "Apple", "coop", "co-op", "e",
                                             "\xE9",  "f",     "Z",     "zebra"};
  EXPECT_EQ(words, expected);

  EXPECT_EQ(AnsiCompareText("Apple", "aPPLE"), 0);
  EXPECT_EQ(AnsiCompareText("\xC9T\xC9", "\xE9t\xE9"), 0);
  EXPECT_LT(AnsiCompareText("e", "\xE9"), 0);
  EXPECT_LT(AnsiCompareText("\xE9", "F"), 0);
  EXPECT_NE(AnsiCompareText("coop", "co-op"), 0);
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_GT(AnsiCompareStr("b", "A"), 0);
  EXPECT_TRUE(AnsiSameText("\xC0la", "\xE0LA"));
  // Ignoring case does not ignore accents.
  EXPECT_FALSE(AnsiSameText("a", "\xE0"));
}

}  // namespace
