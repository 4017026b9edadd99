/*
 * Checks the string builder, the text helpers, the character tables, file versions, shell item
 * lists and comparison by locale. The calls are compared with fixed answers, with edge cases such
 * as counts of zero or less, texts longer than the asked width, null pointers and pointers from
 * elsewhere. The character table test starts and stops its two units itself, in opposite orders,
 * while the locale test relies on the common start of the units.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "controls/JclAnsiStrings.h"
#include "controls/JclFileUtils.h"
#include "controls/JclShell.h"
#include "controls/JclStrings.h"
#include "controls/JclUnicode.h"
#include "ExtControlsTestSupport.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/dialogs/ShellMemory.h"

using namespace controls;

namespace {

TEST(JclStringBuilder, GrowsByTwoThirdsUpToItsMaximum) {
  TJclStringBuilder* b = rtl::Create<TJclStringBuilder>(3, 20);
  b->AppendChars("ab", 2);
  EXPECT_EQ(b->Capacity(), 3);
  b->AppendChars("cd", 2);  // 2 + 3 * 5 / 3 = 7
  EXPECT_EQ(b->Capacity(), 7);
  b->AppendChar('x', 3);
  EXPECT_EQ(b->BuiltText(), "abcdxxx");
  // Counts of zero and below append nothing, so the length stays 7.
  b->AppendChars("zz", 0);
  b->AppendChars("zz", -1);
  EXPECT_EQ(b->CharCount(), 7);
  EXPECT_EQ(b->CharAt(4), 'x');
  b->AppendChars("0123456789", 10);  // capacity 7 + 10 <= 20
  // The text holds 17 characters, and 4 more would make 21, past the maximum of 20.
  EXPECT_THROW(b->AppendChars("0123", 4), ArgumentOutOfRangeException);
  try {
    b->AppendChar('q');
  } catch (const ArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message, "Argument out of range");
  }
  b->Free();

  // Room counts against the maximum only when the text needs it; growing
  // stops at the maximum.
  b = rtl::Create<TJclStringBuilder>(16, 20);
  b->AppendChars("abcde", 5)->AppendChars("0123456789", 10);
  EXPECT_EQ(b->Capacity(), 16);
  // The text now needs 20 places; 5 + 16 * 5 / 3 = 31 is cut to the maximum.
  b->AppendChars("vwxyz", 5);
  EXPECT_EQ(b->Capacity(), 20);
  EXPECT_EQ(b->BuiltText(), "abcde0123456789vwxyz");
  EXPECT_THROW(b->AppendChar('!'), ArgumentOutOfRangeException);
  EXPECT_THROW(b->AppendChars(nullptr, 1), ArgumentOutOfRangeException);
  EXPECT_EQ(b->CharCount(), 20);
  b->Free();

  // Held through its interface, it goes with the last reference.
  rtl::IPtr<IToString> text(rtl::Create<TJclStringBuilder>(4, 100)->AppendChars("held", 4));
  EXPECT_EQ(text->ToString(), "held");
  // Asked for by interface: its text, and nothing it does not offer.
  rtl::IPtr<rtl::IInterface> any = text;
  rtl::IPtr<IToString> again;
  ASSERT_TRUE(rtl::Supports(any, again));
  EXPECT_EQ(again->ToString(), "held");
  // Starting from a non-null value shows that the failed query clears the pointer itself.
  void* obj = &obj;
  EXPECT_EQ(text->QueryInterface(rtl::TGUID::Parse("{00000000-0000-0000-0000-0000000000AB}"), &obj),
            rtl::E_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
}

TEST(JclStrings, PrefixSuffixAndPadding) {
  EXPECT_EQ(RemovePrefix("ab", "abc"), "c");
  EXPECT_EQ(RemovePrefix("AB", "abc"), "abc");
  // A prefix longer than the text cannot match, so the text comes back whole.
  EXPECT_EQ(RemovePrefix("abcd", "abc"), "abc");
  EXPECT_EQ(RemoveSuffix("bc", "abc"), "a");
  EXPECT_EQ(RemoveSuffix("BC", "abc"), "abc");  // only an exact match
  EXPECT_EQ(RemoveSuffix("", "abc"), "abc");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', -1), "");
  EXPECT_EQ(PadLeft('0', "42", 5), "00042");
  EXPECT_EQ(PadLeft('0', "123456", 5), "123456");
  std::string s = "hello";
  // The copy would reveal a fill that wrote through to another string.
  const std::string copy = s;
  FillWithChar(s, 3, '*');
  EXPECT_EQ(s, "***lo");
  EXPECT_EQ(copy, "hello");
  FillWithChar(s, 99, '#');  // never past the text's end
  EXPECT_EQ(s, "#####");
  uint8_t set[32] = {};
  // The set has one bit per character: 'A' is 65, so byte 8, bit 1.
  set['A' >> 3] |= 1 << ('A' & 7);
  EXPECT_TRUE(CharInSet256('A', set));
  EXPECT_FALSE(CharInSet256('B', set));
}

TEST(JclStrings, CharacterTablesOfTheCodePage) {
  InitializeJclStrings();
  InitializeJclAnsiStrings();
  EXPECT_EQ(StrCharTables.UpperTable['a'], 'A');
  EXPECT_EQ(StrCharTables.LowerTable[0xC9], 0xE9);
  EXPECT_EQ(StrCharTables.SwapCaseTable['a'], 'A');
  EXPECT_EQ(StrCharTables.SwapCaseTable['Q'], 'q');
  // In code page 1252 the capital of 0xFF lies at 0x9F, so flipping bit 0x20, which gives 0xDF,
  // would not do.
  EXPECT_EQ(StrCharTables.SwapCaseTable[0xFF], 0x9F);
  EXPECT_EQ(StrCharTables.SwapCaseTable['5'], '5');
  EXPECT_EQ(StrCharTables.CharTypes['5'] & win::C1_DIGIT, win::C1_DIGIT);
  EXPECT_EQ(std::memcmp(&StrCharTables, &AnsiCharTables, sizeof StrCharTables), 0);
  FinalizeJclAnsiStrings();
  FinalizeJclStrings();
}

TEST(JclFileUtils, VersionsOfTheSystemLibraries) {
  win::VS_FIXEDFILEINFO info;
  ASSERT_TRUE(FixedFileVersionInfo("kernel32.dll", info));
  // The high word is the major version and the low word the minor, here 6.1.
  EXPECT_EQ(info.dwFileVersionMS, 0x00060001u);
  EXPECT_EQ(FileVersionHigh("shell32.dll"), 0x00060000u);
  EXPECT_EQ(FileVersionHigh("/bin/sh"), 0u);
  EXPECT_FALSE(FixedFileVersionInfo("/bin/sh", info));
  EXPECT_EQ(ShellVersion(), 0x00060000u);
}

TEST(JclShell, ItemListsGoBackToTheShellsAllocator) {
  void* pidl = nullptr;
  EXPECT_TRUE(FreeShellItemList(pidl));
  pidl = win::CoTaskMemAlloc(20);
  EXPECT_TRUE(FreeShellItemList(pidl));
  EXPECT_EQ(pidl, nullptr);
  // The address of a local variable did not come from the shell's allocator, so it is refused and
  // left as it was, whereas a freed pointer becomes null.
  int foreign = 0;
  void* notOurs = &foreign;
  EXPECT_FALSE(FreeShellItemList(notOurs));
  EXPECT_EQ(notOurs, &foreign);
}

TEST(JclUnicode, ComparisonByLocale) {
  // The library's units as every test runs them: a unit started a second
  // time over a running one would make its globals anew.
  exttest::StartUnits();
  EXPECT_EQ(TextCompareByLocale(u"apple", u"APPLE", 0x0409), 0);
  EXPECT_EQ(TextCompareByLocale(u"apple", u"Banana", 0x0409), -1);
  // The base letters are equal, so the accents decide the order.
  EXPECT_EQ(TextCompareByLocale(u"\u00E9t\u00E9", u"ete", 0x0409), 1);
  EXPECT_EQ(LocaleCodePage(0x0409), 1252u);
}

}  // namespace
