// TStrings, the abstract list of strings with objects, and TStringList.
// Texts join lines with CR LF and split them at CR LF, LF or CR; files are
// read and written as such texts. Index errors raise EStringListError
// "List index out of bounds (%d)".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"
#include "platform/win/kernel/TextLines.h"

namespace rtl {

class TStream;

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

using win::TextLines;

class TStrings : public TPersistent {
  RTL_DECLARE_CLASS(TStrings, TPersistent)
 public:
  virtual Integer Add(const std::string& S);
  virtual Integer AddObject(const std::string& S, TObject* AObject);
  void Append(const std::string& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  // Same count and the same strings, compared exactly.
  bool Equals(TStrings* Strings);
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual Integer IndexOf(const std::string& S);
  virtual Integer IndexOfName(const std::string& Name);
  virtual Integer IndexOfObject(const TObject* AObject);
  virtual void Insert(Integer Index, const std::string& S) = 0;
  virtual void InsertObject(Integer Index, const std::string& S, TObject* AObject);
  virtual void LoadFromFile(std::string_view FileName);
  // Reads from the stream's position to its end.
  virtual void LoadFromStream(TStream* Stream);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  virtual void SaveToFile(std::string_view FileName);
  virtual void SaveToStream(TStream* Stream);

  Integer Count() { return GetCount(); }
  Integer Capacity() { return GetCapacity(); }
  virtual void SetCapacity(Integer NewCapacity);
  std::string Strings(Integer Index) { return Get(Index); }
  void SetStrings(Integer Index, const std::string& S) { Put(Index, S); }
  TObject* Objects(Integer Index) { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

  // "name=value" lines (the separator is NameValueSeparator).
  std::string Names(Integer Index);
  std::string Values(const std::string& Name);
  // A non-empty value replaces or adds the line; an empty one deletes it.
  void SetValues(const std::string& Name, const std::string& Value);
  // The value of a line; "" when the line has no separator.
  std::string ValueFromIndex(Integer Index);
  void SetValueFromIndex(Integer Index, const std::string& Value);

  std::string Text() { return GetTextStr(); }
  void SetText(const std::string& Value) { SetTextStr(Value); }
  // Items quoted with '"' when they hold blanks, quotes or commas, joined by
  // ','; reading splits at commas and (unless StrictDelimiter) blanks.
  std::string CommaText();
  void SetCommaText(const std::string& Value);
  std::string DelimitedText();
  void SetDelimitedText(const std::string& Value);
  char Delimiter() const noexcept { return FDelimiter; }
  void SetDelimiter(char Value) noexcept { FDelimiter = Value; }
  char QuoteChar() const noexcept { return FQuoteChar; }
  void SetQuoteChar(char Value) noexcept { FQuoteChar = Value; }
  char NameValueSeparator() const noexcept { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) noexcept { FNameValueSeparator = Value; }
  bool StrictDelimiter() const noexcept { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) noexcept { FStrictDelimiter = Value; }

 protected:
  virtual std::string Get(Integer Index) = 0;
  virtual Integer GetCount() = 0;
  virtual Integer GetCapacity();
  virtual TObject* GetObject(Integer Index);
  virtual void Put(Integer Index, const std::string& S);
  virtual void PutObject(Integer Index, TObject* AObject);
  // Called by the outermost BeginUpdate (true) and EndUpdate (false).
  virtual void SetUpdateState(bool Updating);
  virtual std::string GetTextStr();
  virtual void SetTextStr(const std::string& Value);
  // How IndexOf, IndexOfName and sorting compare: AnsiCompareText here.
  virtual Integer CompareStrings(const std::string& S1, const std::string& S2);
  // Streams the lines as "Strings": a list of strings.
  void DefineProperties(TFiler* Filer) override;
  Integer UpdateCount() const noexcept { return FUpdateCount; }
  [[noreturn]] static void Error(const char* Msg, Integer Data);

 private:
  Integer FUpdateCount = 0;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  bool FStrictDelimiter = false;
  std::string DelimitedTextWith(char delimiter, char quote);
  void SetDelimitedTextWith(const std::string& value, char delimiter, char quote);
};

class TStringList;
using TStringListSortCompare = Integer (*)(TStringList* List, Integer Index1, Integer Index2);

class TStringList : public TStrings {
  RTL_DECLARE_CLASS(TStringList, TStrings)
 public:
  Integer Add(const std::string& S) override;
  Integer AddObject(const std::string& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  // Binary search of a sorted list: true when found; Index is the match (the
  // first of equal strings when duplicates are accepted) or where S belongs.
  virtual bool Find(const std::string& S, Integer& Index);
  Integer IndexOf(const std::string& S) override;
  void Insert(Integer Index, const std::string& S) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;
  virtual void Sort();
  // A stable sort by Compare, which reads the list as it was before sorting.
  virtual void CustomSort(TStringListSortCompare Compare);
  void SetCapacity(Integer NewCapacity) override;

  TDuplicates Duplicates() const noexcept { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) noexcept { FDuplicates = Value; }
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  const TNotifyEvent& OnChange() const noexcept { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) noexcept { FOnChange = Value; }
  const TNotifyEvent& OnChanging() const noexcept { return FOnChanging; }
  void SetOnChanging(const TNotifyEvent& Value) noexcept { FOnChanging = Value; }

 protected:
  virtual void Changed();
  virtual void Changing();
  std::string Get(Integer Index) override;
  Integer GetCount() override { return Integer(FList.size()); }
  Integer GetCapacity() override { return Integer(FList.capacity()); }
  TObject* GetObject(Integer Index) override;
  void Put(Integer Index, const std::string& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
  Integer CompareStrings(const std::string& S1, const std::string& S2) override;
  virtual void InsertItem(Integer Index, const std::string& S, TObject* AObject);
  void Destruct() override;

 private:
  struct TStringItem {
    std::string FString;
    TObject* FObject;
  };
  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
  void CheckIndex(Integer Index) const;
};

}  // namespace rtl
