/*
 * Keeps lists of strings with an object pointer beside each, and converts them to and from
 * line-broken text, delimited text and streams. The base class builds its operations on a few
 * virtual primitives (Get, GetCount, Insert, Delete, Clear), so a descendant that supplies those
 * gets the rest. Loading text in either form clears the list and calls Add per item, so a sorted
 * list orders the incoming lines and applies its duplicate rule. The vector-backed descendant
 * calls Changing before an edit and Changed after it; both stay silent inside an update bracket,
 * whose outermost level reports once at each end.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Reader.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Writer.h"

RTL_IMPLEMENT_CLASS(rtl::TStrings)
RTL_IMPLEMENT_CLASS(rtl::TStringList)

namespace rtl {

namespace {

constexpr const char* kIndexError = "List index out of bounds (%d)";

// The cast keeps bytes from 0x80 up from turning negative and passing as blanks. Control
// characters and NUL do count as blank.
inline bool Blank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }

// Ends an update bracket even when the work in it raises; a list freed by
// that work (a control's items, whose handlers freed the control) is not
// touched.
class UpdateScope {
 public:
  // The watch is in place before BeginUpdate runs, because that call can already fire a handler.
  explicit UpdateScope(TStrings* s) : FStrings(s), FAlive(s) { s->BeginUpdate(); }
  ~UpdateScope() {
    if (FAlive.Alive()) FStrings->EndUpdate();
  }
  // A copy would end the same bracket twice.
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings* FStrings;
  TObjectWatch FAlive;
};

}  // namespace

// ---- TStrings --------------------------------------------------------------

void TStrings::Error(const char* Msg, Integer Data) { throw EStringListError(Format(Msg, {Data})); }

Integer TStrings::Add(const std::string& S) {
  const Integer index = GetCount();
  Insert(index, S);
  return index;
}

// The object goes to the index Add returned, which need not be the last one in a descendant that
// places lines itself.
Integer TStrings::AddObject(const std::string& S, TObject* AObject) {
  const Integer index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(TStrings* Strings) {
  UpdateScope update(this);
  if (Strings == this) {
    // The lines as they were: a sorted list places each added line among
    // those still to be read.
    std::vector<std::pair<std::string, TObject*>> lines;
    for (Integer i = 0; i < Count(); ++i) lines.emplace_back(Get(i), GetObject(i));
    for (const auto& [line, object] : lines) AddObject(line, object);
    return;
  }
  // The count is taken once, so the loop covers the lines present at the start.
  const Integer n = Strings->Count();
  for (Integer i = 0; i < n; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::Assign(TPersistent* Source) {
  if (Source && Source->Is<TStrings>()) {
    auto* src = static_cast<TStrings*>(Source);
    // Without this test, Clear would empty the source before it is read.
    if (src == this) return;
    UpdateScope update(this);
    Clear();
    AddStrings(src);
    return;
  }
  inherited::Assign(Source);
}

// The state change is announced while the count is still 0; TStringList's Changing tests for
// exactly that and would stay silent if the increment came first.
void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

// The count drops before the state change, so Changed sees 0 and fires. After two BeginUpdate
// calls the first EndUpdate goes from 2 to 1 silently and the second reports. A call without an
// open bracket is ignored.
void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::DefineProperties(TFiler* Filer) {
  // Written when the lines differ from the ancestor's, or without one when
  // there are any.
  auto* ancestor = dynamic_cast<TStrings*>(Filer->Ancestor());
  // Equals looks at the strings alone, so a difference in objects does not cause the lines to be
  // written.
  const bool hasData = ancestor ? !Equals(ancestor) : Count() > 0;
  Filer->DefineProperty(
      "Strings",
      [this](TReader* Reader) {
        Reader->ReadListBegin();
        {
          BeginUpdate();
          TFinally done([this] { EndUpdate(); });
          // The streamed lines replace those already held instead of following them.
          Clear();
          while (!Reader->EndOfList()) Add(Reader->ReadString());
        }
        Reader->ReadListEnd();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (Integer i = 0; i < Count(); ++i) Writer->WriteString(Get(i));
        Writer->WriteListEnd();
      },
      hasData);
}

// A null list is unequal. The test is on the raw strings and not through CompareStrings, so case
// matters even in a list that ignores it; objects are not compared.
bool TStrings::Equals(TStrings* Strings) {
  const Integer n = GetCount();
  if (!Strings || Strings->GetCount() != n) return false;
  for (Integer i = 0; i < n; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

// The first line's text and object are saved up front, since writing the second line over it would
// lose them.
void TStrings::Exchange(Integer Index1, Integer Index2) {
  UpdateScope update(this);
  const std::string s = Get(Index1);
  TObject* o = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s);
  PutObject(Index2, o);
}

Integer TStrings::IndexOf(const std::string& S) {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// The name ends at the first separator, so "a=b=c" is found under "a". A line without a separator
// never matches, while "=x" matches an empty name.
Integer TStrings::IndexOfName(const std::string& Name) {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i) {
    const std::string s = Get(i);
    const size_t p = s.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(const TObject* AObject) {
  const Integer n = GetCount();
  for (Integer i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

void TStrings::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::LoadFromFile(std::string_view FileName) {
  WithFileStream(FileName, Word(fmOpenRead | fmShareDenyWrite), [this](TStream* fs) { LoadFromStream(fs); });
}

// The remaining bytes are read into a buffer before SetTextStr clears anything, so a read that
// raises leaves the old lines in place. A position beyond the end counts as nothing left to read.
void TStrings::LoadFromStream(TStream* Stream) {
  UpdateScope update(this);
  const Int64 size = Stream->Size() - Stream->Position();
  std::string text(size_t(std::max<Int64>(size, 0)), '\0');
  Stream->ReadBuffer(text.data(), NativeInt(text.size()));
  SetTextStr(text);
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  UpdateScope update(this);
  const std::string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
}

void TStrings::SaveToFile(std::string_view FileName) {
  SaveFileWith(FileName, [this](TStream* fs) { SaveToStream(fs); });
}

void TStrings::SaveToStream(TStream* Stream) {
  const std::string text = GetTextStr();
  Stream->WriteBuffer(text.data(), NativeInt(text.size()));
}

void TStrings::SetCapacity(Integer) {}
Integer TStrings::GetCapacity() { return GetCount(); }
// A descendant without object storage answers null here and drops what PutObject gets, so the base
// methods that carry objects work on it unchanged.
TObject* TStrings::GetObject(Integer) { return nullptr; }
void TStrings::PutObject(Integer, TObject*) {}
void TStrings::SetUpdateState(bool) {}

// Replaces by deleting and inserting again. The object is fetched first because Delete takes it
// away with the line.
void TStrings::Put(Integer Index, const std::string& S) {
  TObject* o = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, o);
}

std::string TStrings::Names(Integer Index) {
  const std::string s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::Values(const std::string& Name) {
  const Integer i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// An existing line is rewritten with the name as passed, so where the comparison ignores case,
// setting "KEY" to "2" turns "Key=1" into "KEY=2".
void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  const Integer i = IndexOfName(Name);
  if (!Value.empty()) {
    const std::string line = Name + FNameValueSeparator + Value;
    if (i < 0)
      Add(line);
    else
      Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

// A negative index, as IndexOfName returns for a missing name, gives an empty string and no error.
// The value starts after the first separator: "a=b=c" gives "b=c".
std::string TStrings::ValueFromIndex(Integer Index) {
  if (Index < 0) return std::string();
  const std::string s = Get(Index);
  const size_t p = s.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// A negative index with a non-empty value appends a line with an empty name, such as "=5". A line
// that has no separator also counts as nameless, so setting "abc" to "5" leaves "=5".
void TStrings::SetValueFromIndex(Integer Index, const std::string& Value) {
  if (!Value.empty()) {
    if (Index < 0) Index = Add(std::string());
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// The last line gets a break too, which tells a list holding one empty line (a single break) from
// an empty list (no text).
std::string TStrings::GetTextStr() {
  const Integer n = GetCount();
  std::string out;
  for (Integer i = 0; i < n; ++i) {
    out += Get(i);
    out += sLineBreak;
  }
  return out;
}

void TStrings::SetTextStr(const std::string& Value) {
  UpdateScope update(this);
  Clear();
  for (const std::string_view line : TextLines(Value)) Add(std::string(line));
}

Integer TStrings::CompareStrings(const std::string& S1, const std::string& S2) {
  return AnsiCompareText(S1, S2);
}

std::string TStrings::DelimitedTextWith(char delimiter, char quote) {
  const Integer n = GetCount();
  // One empty item would otherwise produce the same empty text as an empty list, so it is written
  // as a pair of quotes.
  if (n == 1 && Get(0).empty()) return std::string(2, quote);
  std::string out;
  for (Integer i = 0; i < n; ++i) {
    const std::string s = Get(i);
    // An item is quoted when it holds something the reader would split at or misread. Items a and
    // b c joined with a comma give a,"b c"; in strict mode the blank is no reason to quote.
    const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == quote || c == delimiter || c == '\0' || (!FStrictDelimiter && Blank(c));
    });
    if (i) out += delimiter;
    out += quoted ? AnsiQuotedStr(s, quote) : s;
  }
  return out;
}

// Reads one item per pass, then steps over the delimiter. Given a, "b c", with its closing comma,
// the items are a, b c and an empty one. In strict mode blanks belong to the item, so "a, b"
// yields "a" and " b"; otherwise a blank also ends an item, and "a b" yields two.
void TStrings::SetDelimitedTextWith(const std::string& value, char delimiter, char quote) {
  UpdateScope update(this);
  Clear();
  const char* p = value.data();
  const char* end = p + value.size();
  const bool strict = FStrictDelimiter;
  auto skipBlanks = [&] {
    if (!strict)
      while (p < end && Blank(*p)) ++p;
  };
  skipBlanks();
  while (p < end) {
    std::string s;
    if (*p == quote) {
      // Moves p past the closing quote, or to the end if there is none. Text directly after the
      // closing quote starts a new item: "a"b gives a and b.
      s = AnsiExtractQuotedStr(p, end, quote);
    } else {
      const char* start = p;
      while (p < end && (strict || !Blank(*p)) && *p != delimiter) ++p;
      s.assign(start, p);
    }
    Add(s);
    skipBlanks();
    if (p < end && *p == delimiter) {
      if (p + 1 == end) Add(std::string());  // a closing delimiter: one empty item
      ++p;
      skipBlanks();
    }
  }
}

// Comma and double quote are fixed here, whatever Delimiter and QuoteChar hold, but
// StrictDelimiter still applies.
std::string TStrings::CommaText() { return DelimitedTextWith(',', '"'); }
void TStrings::SetCommaText(const std::string& Value) { SetDelimitedTextWith(Value, ',', '"'); }
std::string TStrings::DelimitedText() { return DelimitedTextWith(FDelimiter, FQuoteChar); }
void TStrings::SetDelimitedText(const std::string& Value) {
  SetDelimitedTextWith(Value, FDelimiter, FQuoteChar);
}

// ---- TStringList -----------------------------------------------------------

void TStringList::Destruct() {
  // Freeing is no change anyone is told about.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  inherited::Destruct();
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Integer(FList.size())) Error(kIndexError, Index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

Integer TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

// An unsorted list appends without looking for duplicates. A sorted one takes its position from
// Find: dupIgnore returns the existing line's index and leaves its object alone, dupError raises,
// and dupAccept inserts ahead of the equal lines.
Integer TStringList::AddObject(const std::string& S, TObject* AObject) {
  Integer index;
  if (!FSorted) {
    index = Integer(FList.size());
  } else if (Find(S, index)) {
    switch (FDuplicates) {
      case dupIgnore:
        return index;
      case dupError:
        // Error does not return, so control cannot run on into the next case.
        Error("String list does not allow duplicates", 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

// Does not check Index; AddObject and InsertObject pass 0 to the current count. It also skips the
// sorted test, which is how AddObject can insert into a sorted list.
void TStringList::InsertItem(Integer Index, const std::string& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Insert(Integer Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  // Unlike CheckIndex, this allows the count itself as an index, which appends.
  if (Index < 0 || Index > Integer(FList.size())) Error(kIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Clear() {
  // Clearing an empty list notifies no one.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  FList.shrink_to_fit();
  Changed();
}

void TStringList::Delete(Integer Index) {
  // The check precedes Changing, so a bad index raises without a notification.
  CheckIndex(Index);
  Changing();
  FList.erase(FList.begin() + Index);
  Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
  Changed();
}

// Needs a list ordered by CompareStrings. Searching a, b, b, c for b first hits index 1; with
// dupAccept the search goes on to the left, finds a, and ends with lo at 1, the first b. Without a
// match, lo ends at the first greater line or at the count.
bool TStringList::Find(const std::string& S, Integer& Index) {
  bool found = false;
  Integer lo = 0, hi = Integer(FList.size()) - 1;
  while (lo <= hi) {
    const Integer mid = (lo + hi) / 2;
    const Integer c = CompareStrings(FList[size_t(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Puts lo above hi, which ends the loop at this match; with no equal neighbours expected
        // there is nothing further left to look for.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

Integer TStringList::IndexOf(const std::string& S) {
  if (FSorted) {
    Integer index;
    return Find(S, index) ? index : -1;
  }
  for (size_t i = 0; i < FList.size(); ++i)
    if (CompareStrings(FList[i].FString, S) == 0) return Integer(i);
  return -1;
}

std::string TStringList::Get(Integer Index) {
  CheckIndex(Index);
  return FList[size_t(Index)].FString;
}

TObject* TStringList::GetObject(Integer Index) {
  CheckIndex(Index);
  return FList[size_t(Index)].FObject;
}

void TStringList::Put(Integer Index, const std::string& S) {
  // New text could break the order that Find depends on. PutObject has no such test because
  // objects play no part in the order.
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].FString = S;
  Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[size_t(Index)].FObject = AObject;
  Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
  // A negative capacity fails this test as well. The reserve below can grow the storage but does
  // not shrink it.
  if (NewCapacity < Integer(FList.size())) Error("List capacity out of bounds (%d)", NewCapacity);
  FList.reserve(size_t(NewCapacity));
}

Integer TStringList::CompareStrings(const std::string& S1, const std::string& S2) {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, Integer a, Integer b) {
    return list->CompareStrings(list->FList[size_t(a)].FString, list->FList[size_t(b)].FString);
  });
}

// Compare takes positions in the list, so an array of indices is sorted while FList stays still.
// For C, A, B the indices become 1, 2, 0, and the items are then moved out in that order. If
// Compare raises, the list is unchanged.
void TStringList::CustomSort(TStringListSortCompare Compare) {
  if (FSorted || FList.size() < 2) return;
  Changing();
  std::vector<Integer> order(FList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](Integer a, Integer b) { return Compare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (Integer i : order) sorted.push_back(std::move(FList[size_t(i)]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // The flag is set after sorting, because CustomSort returns at once when FSorted is already
  // true. Equal lines already in the list stay.
  if (Value) Sort();
  FSorted = Value;
}

// The new comparison must be in force before the sort, and FSorted is lowered around it since
// CustomSort does nothing on a list marked sorted.
void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // Re-sort under the new comparison.
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

}  // namespace rtl
