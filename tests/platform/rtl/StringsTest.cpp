/*
 * Checks the string list: sorted order and duplicates, editing with attached objects, line text,
 * comma and delimited text, name and value pairs, and change events. Each test works on the
 * fixture's own list, fills it, applies a few calls and compares a snapshot of the whole content
 * with the expected items. Settings such as case sensitivity, delimiter or duplicate handling stay
 * in force for the rest of a test, so the order of the steps matters. Failures are matched by
 * their exact message text.
 */
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ExternalTool.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

using namespace rtl;
using TempDir = testsupport::ScratchFolder;

class StringListTest : public ::testing::Test {
 protected:
  TStringList* L = Create<TStringList>();
  // Frees whatever list L holds by then, so a test that frees the list itself has to put a new one
  // in its place.
  ~StringListTest() override { L->Free(); }

  std::vector<std::string> Items() {
    std::vector<std::string> v;
    for (Integer i = 0; i < L->Count(); ++i) v.push_back(L->Strings(i));
    return v;
  }
  // Replaces the items but leaves the list's settings as they are.
  void Fill(std::initializer_list<const char*> items) {
    L->Clear();
    for (const char* s : items) L->Add(s);
  }
  // Reports a failure both when nothing is thrown and when the text differs; an exception of
  // another type passes through to the test framework.
  static void ExpectError(const std::function<void()>& fn, const char* message) {
    try {
      fn();
      ADD_FAILURE() << message;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message, message);
    }
  }
};

using V = std::vector<std::string>;

TEST_F(StringListTest, SortedListsAndDuplicates) {
  L->SetSorted(true);
  for (const char* s : {"pear", "Apple", "apple", "banana", "APPLE"}) L->Add(s);
  // dupIgnore keeps the first of strings that compare equal (case ignored).
  EXPECT_EQ(Items(), (V{"Apple", "banana", "pear"}));
  EXPECT_EQ(L->IndexOf("PEAR"), 2);
  EXPECT_EQ(L->IndexOf("plum"), -1);
  Integer at = -1;
  EXPECT_FALSE(L->Find("cherry", at));
  EXPECT_EQ(at, 2);  // where it would go

  L->SetDuplicates(dupAccept);
  // The three spellings of "apple" now stay side by side, which gives five items with "banana" and
  // "pear".
  L->Add("apple");
  L->Add("APPLE");
  EXPECT_EQ(L->Count(), 5);
  EXPECT_TRUE(L->Find("aPpLe", at));
  EXPECT_EQ(at, 0);  // the first of the equal ones

  L->SetDuplicates(dupError);
  ExpectError([&] { L->Add("Banana"); }, "String list does not allow duplicates");
  // On a sorted list the order decides where an item goes, so calls that name a position are
  // refused.
  ExpectError([&] { L->Insert(0, "x"); }, "Operation not allowed on sorted list");
  ExpectError([&] { L->SetStrings(0, "x"); }, "Operation not allowed on sorted list");

  // Case-sensitive order puts lower case first; the list re-sorts.
  L->SetDuplicates(dupAccept);
  L->SetCaseSensitive(true);
  EXPECT_EQ(Items(), (V{"apple", "Apple", "APPLE", "banana", "pear"}));
  EXPECT_EQ(L->IndexOf("APPLE"), 2);
  // Three items differ from this spelling in case alone, and none of them matches any more.
  EXPECT_EQ(L->IndexOf("aPPLE"), -1);
}

TEST_F(StringListTest, SortingIsLinguisticAndStable) {
  Fill({"zebra", "\xC9t\xE9", "10", "2", "co-op", "coop", "_x", "eta", "Zeta", "b"});
  L->Sort();
  // Plain byte order would put "Zeta" before "b", the accented word last and "co-op" ahead of
  // "coop". Digits still compare as characters, so "10" precedes "2".
  EXPECT_EQ(Items(), (V{"_x", "10", "2", "b", "coop", "co-op", "eta", "\xC9t\xE9", "zebra", "Zeta"}));

  Fill({"ccc", "a", "bb", "dd", "e"});
  // The callback gets indexes rather than strings. Sizes are cast before subtracting because an
  // unsigned difference would wrap instead of going negative. Items of equal length keep their
  // order, as "a" before "e".
  L->CustomSort([](TStringList* list, Integer i, Integer j) {
    return Integer(list->Strings(i).size()) - Integer(list->Strings(j).size());
  });
  EXPECT_EQ(Items(), (V{"a", "e", "bb", "dd", "ccc"}));
}

TEST_F(StringListTest, EditingKeepsObjects) {
  // Made-up addresses serve as tags; this works because the list stores the pointers without using
  // or freeing the objects.
  TObject* o1 = reinterpret_cast<TObject*>(uintptr_t(0x10));
  TObject* o2 = reinterpret_cast<TObject*>(uintptr_t(0x20));
  L->AddObject("one", o1);
  L->AddObject("two", o2);
  L->Insert(1, "mid");
  EXPECT_EQ(Items(), (V{"one", "mid", "two"}));
  // From one, mid, two the move gives two, one, mid, and the exchange then gives two, mid, one.
  L->Move(2, 0);
  L->Exchange(1, 2);
  EXPECT_EQ(Items(), (V{"two", "mid", "one"}));
  EXPECT_EQ(L->Objects(0), o2);
  EXPECT_EQ(L->Objects(2), o1);
  EXPECT_EQ(L->IndexOfObject(o1), 2);
  // Replaces the text alone; the attached object stays with the item.
  L->SetStrings(2, "uno");
  EXPECT_EQ(L->Objects(2), o1);
  L->Delete(1);
  EXPECT_EQ(Items(), (V{"two", "uno"}));
  ExpectError([&] { L->Strings(2); }, "List index out of bounds (2)");
  ExpectError([&] { L->Delete(-1); }, "List index out of bounds (-1)");
  ExpectError([&] { L->Insert(3, "x"); }, "List index out of bounds (3)");

  auto* copy = Create<TStringList>();
  copy->Assign(L);
  EXPECT_TRUE(copy->Equals(L));
  EXPECT_EQ(copy->Objects(1), o1);
  copy->SetStrings(1, "UNO");
  EXPECT_FALSE(copy->Equals(L));  // exact comparison
  copy->AddStrings(L);
  EXPECT_EQ(copy->Count(), 4);
  copy->Free();
}

TEST_F(StringListTest, TextSplitsAnyLineBreakAndJoinsWithCrLf) {
  // A CR followed by LF counts as one break, so the doubled pair before "e" yields a single empty
  // item.
  L->SetText("a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(Items(), (V{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(L->Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
  // A closing break ends the last line and does not start another, hence one item here and two
  // empty ones for two breaks.
  L->SetText("only\n");
  EXPECT_EQ(Items(), (V{"only"}));
  L->SetText("\n\n");
  EXPECT_EQ(Items(), (V{"", ""}));
  L->SetText(std::string("nul\0inside", 10));
  EXPECT_EQ(L->Strings(0).size(), 10u);  // nothing is cut at a NUL
  L->SetText("");
  EXPECT_EQ(L->Count(), 0);
  EXPECT_EQ(L->Text(), "");
}

TEST_F(StringListTest, FilesUseCrLf) {
  TempDir tmp;
  // A file with every kind of line end, made by the shell's printf.
  const std::string in = tmp / "in.txt";
  // The doubled backslashes reach printf as escapes; octal 351 is the byte E9. The third line ends
  // in a lone CR.
  ASSERT_TRUE(testsupport::RunTool("printf", "coreutils", "'first\\r\\nsecond\\nthird\\r\\351t\\351' > " + in));
  L->LoadFromFile(in);
  EXPECT_EQ(Items(), (V{"first", "second", "third", "\xE9t\xE9"}));
  L->SaveToFile(tmp / "out.txt");
  EXPECT_EQ(testsupport::ReadFileBytes(tmp / "out.txt"), "first\r\nsecond\r\nthird\r\n\xE9t\xE9\r\n");
  EXPECT_THROW(L->LoadFromFile(tmp / "missing.txt"), EFOpenError);
  EXPECT_EQ(L->Count(), 4);  // a failed load leaves the list alone

  // Streams are read from their position on.
  auto* ss = Create<TStringStream>("skip|x\ny");
  ss->SetPosition(5);
  L->LoadFromStream(ss);
  EXPECT_EQ(Items(), (V{"x", "y"}));
  // Loading consumed the stream to its end, so saving appends there.
  L->SaveToStream(ss);
  EXPECT_EQ(ss->DataString(), "skip|x\nyx\r\ny\r\n");
  ss->Free();
}

TEST_F(StringListTest, CommaAndDelimitedText) {
  Fill({"a", "b c", "", "d\"e", "f,g", "\xE9"});
  // A blank, a comma or a quote inside an item forces quotes, and inner quotes are doubled. An
  // empty item among others needs none.
  EXPECT_EQ(L->CommaText(), "a,\"b c\",,\"d\"\"e\",\"f,g\",\xE9");
  const std::string text = L->CommaText();
  L->SetCommaText(text);
  EXPECT_EQ(Items(), (V{"a", "b c", "", "d\"e", "f,g", "\xE9"}));

  struct Case {
    const char* Text;
    V Items;
  };
  // A closing quote ends an item even without a comma, an unclosed quote takes the rest, and a
  // trailing comma adds an empty item.
  const Case cases[] = {
      {" a , b ", {"a", "b"}},
      {"a b", {"a", "b"}},  // blanks split too
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {"\"x y\"z,w", {"x y", "z", "w"}},
      {"\"open", {"open"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    L->SetCommaText(c.Text);
    EXPECT_EQ(Items(), c.Items) << c.Text;
  }
  Fill({""});
  // A single empty item is written as a pair of quotes, since an empty text reads back as an empty
  // list.
  EXPECT_EQ(L->CommaText(), "\"\"");

  L->SetDelimiter(';');
  L->SetQuoteChar('\'');
  L->SetDelimitedText("a;'b;c';d e");
  EXPECT_EQ(Items(), (V{"a", "b;c", "d", "e"}));
  // From here blanks belong to the items: they neither split the text nor cause quoting.
  L->SetStrictDelimiter(true);
  L->SetDelimitedText(" a ;d e");
  EXPECT_EQ(Items(), (V{" a ", "d e"}));
  EXPECT_EQ(L->DelimitedText(), " a ;d e");
}

TEST_F(StringListTest, NamesAndValues) {
  Fill({"Width=256", "Format=JPG", "plain", "=anon"});
  EXPECT_EQ(L->Names(0), "Width");
  EXPECT_EQ(L->Names(2), "");
  EXPECT_EQ(L->Values("format"), "JPG");
  EXPECT_EQ(L->Values("missing"), "");
  EXPECT_EQ(L->IndexOfName("WIDTH"), 0);
  EXPECT_EQ(L->ValueFromIndex(2), "");  // no separator, no value
  EXPECT_EQ(L->ValueFromIndex(3), "anon");
  L->SetValues("Width", "512");
  L->SetValues("Height", "128");
  // An empty value deletes the item, whereas an unknown name with a value is appended, as Height
  // was above.
  L->SetValues("Format", "");
  EXPECT_EQ(Items(), (V{"Width=512", "plain", "=anon", "Height=128"}));
  // "plain" has no separator and therefore no name, so the item becomes just "=v" and its old text
  // is lost.
  L->SetValueFromIndex(1, "v");
  EXPECT_EQ(L->Strings(1), "=v");
  L->SetNameValueSeparator(':');
  L->Add("Key:Value");
  EXPECT_EQ(L->Values("key"), "Value");
}

// Counts OnChanging and OnChange.
class TWatcher : public TObject {
 public:
  int Changing = 0, Changed = 0;
  void OnChanging(TObject*) { ++Changing; }
  void OnChange(TObject*) { ++Changed; }
};

TEST_F(StringListTest, ChangeEventsAndUpdates) {
  auto* w = Create<TWatcher>();
  L->SetOnChanging(TNotifyEvent(w, &TWatcher::OnChanging));
  L->SetOnChange(TNotifyEvent(w, &TWatcher::OnChange));
  L->Add("a");
  // Counts as a change although the item had no object before.
  L->SetObjects(0, nullptr);
  L->Delete(0);
  EXPECT_EQ(w->Changing, 3);
  EXPECT_EQ(w->Changed, 3);
  // One pair for a whole update, however many changes it holds.
  L->BeginUpdate();
  L->BeginUpdate();
  L->Add("b");
  L->Add("c");
  L->EndUpdate();
  // The inner EndUpdate must stay silent; the event waits for the outermost one.
  EXPECT_EQ(w->Changed, 3);
  L->EndUpdate();
  EXPECT_EQ(w->Changing, 4);
  EXPECT_EQ(w->Changed, 4);
  L->SetText("x\ny\nz");
  EXPECT_EQ(w->Changed, 5);
  L->Free();  // freeing is not a change
  // Gives the fixture's destructor a live list to free.
  L = Create<TStringList>();
  EXPECT_EQ(w->Changed, 5);
  w->Free();
}

}  // namespace
