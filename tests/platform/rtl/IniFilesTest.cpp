// The in-memory INI file: how lines are read, lookups with and without
// letter case, and reading a file.
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "support/ExternalTool.h"

namespace {

using namespace rtl;

// First holds both Key and key, and a later [FIRST] repeats the section name in other letters, so
// the same text gives different answers with and without letter case. The order of these lines
// counts: the tests expect the earliest match.
const char* const kText =
    "before=dropped\r\n"
    "[First]\r\n"
    "  Key = value with  inner  blanks  \r\n"
    "; a comment\r\n"
    "\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$20\r\n"
    "Bad=12ab\r\n"
    "NoEquals\r\n"
    "key=second\r\n"
    "Empty=\r\n"
    "[ second ]\r\n"
    "A=1\r\n"
    "[FIRST]\r\n"
    "Key=later\r\n";

// The line list is freed on return while the ini is read afterwards, so SetStrings has to take
// over the text and not keep the pointer.
TOwnedPtr<TMemIniFile> Ini(const std::string& Text) {
  auto lines = CreateOwned<TStringList>();
  lines->SetText(Text);
  auto ini = CreateOwned<TMemIniFile>("");
  ini->SetStrings(lines.get());
  return ini;
}

std::string Listed(const std::function<void(TStrings*)>& Read) {
  auto list = CreateOwned<TStringList>();
  Read(list.get());
  return list->CommaText();
}

TEST(MemIniFile, ReadsLinesTrimmedInFileOrder) {
  auto ini = Ini(kText);
  EXPECT_EQ(Listed([&](TStrings* s) { ini->ReadSections(s); }), "First,second,FIRST");
  // Both Key and key are listed, but the Key under [FIRST] is not: the lookup stops at the first
  // section that matches.
  EXPECT_EQ(Listed([&](TStrings* s) { ini->ReadSection("first", s); }), "Key,Hex,Dollar,Bad,NoEquals,key,Empty");
  EXPECT_EQ(ini->ReadString("First", "Key", "?"), "value with  inner  blanks");
  EXPECT_EQ(ini->ReadString("first", "KEY", "?"), "value with  inner  blanks");  // the first of two
  EXPECT_EQ(ini->ReadString("First", "Empty", "?"), "");
  // A line without an equals sign is still a key, with an empty value, so the default is not used.
  EXPECT_EQ(ini->ReadString("First", "NoEquals", "?"), "");
  EXPECT_EQ(ini->ReadString("First", "before", "?"), "?");
  EXPECT_EQ(ini->ReadString("Second", "A", "?"), "1");
  EXPECT_EQ(ini->ReadString("Third", "A", "?"), "?");
  // 0x1F is 16 + 15 = 31 and $20 is 2 * 16 = 32; 12ab is refused as a whole, not read as 12.
  EXPECT_EQ(ini->ReadInteger("First", "Hex", 0), 31);
  EXPECT_EQ(ini->ReadInteger("First", "Dollar", 0), 32);
  EXPECT_EQ(ini->ReadInteger("First", "Bad", -1), -1);
  EXPECT_EQ(ini->ReadInteger("First", "Missing", 7), 7);
  EXPECT_TRUE(ini->SectionExists("SECOND"));
  EXPECT_TRUE(ini->ValueExists("first", "hex"));
  EXPECT_FALSE(ini->ValueExists("first", "before"));
}

TEST(MemIniFile, CaseSensitiveLookups) {
  auto ini = Ini(kText);
  ini->SetCaseSensitive(true);
  // With letter case, key passes over Key and reaches the later line.
  EXPECT_EQ(ini->ReadString("First", "key", "?"), "second");
  EXPECT_EQ(ini->ReadString("FIRST", "Key", "?"), "later");
  EXPECT_EQ(ini->ReadString("first", "Key", "?"), "?");
  EXPECT_FALSE(ini->SectionExists("Second"));
  // The switch acts on text already loaded: FIRST finds [First] again.
  ini->SetCaseSensitive(false);
  EXPECT_EQ(ini->ReadString("FIRST", "key", "?"), "value with  inner  blanks");
}

TEST(MemIniFile, ReadsAFileWhenItExists) {
  testsupport::ScratchFolder folder;
  testsupport::WriteFileBytes(folder / "a.ini", "[S]\nK=v\n");
  EXPECT_EQ(CreateOwned<TMemIniFile>(folder / "a.ini")->ReadString("s", "k", "?"), "v");
  // A missing file raises nothing; the ini is empty but keeps its name.
  auto missing = CreateOwned<TMemIniFile>(folder / "none.ini");
  EXPECT_EQ(missing->FileName(), folder / "none.ini");
  EXPECT_FALSE(missing->SectionExists("S"));
}

}  // namespace
