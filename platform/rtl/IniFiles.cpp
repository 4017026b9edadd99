/*
 * Parses INI lines into sections held in file order, and answers lookups by name through hash maps
 * from folded names to positions. Loading runs through SetStrings, which feeds AddSection and
 * AddValue; lookups run through FindSection and FindValue. The maps depend on the case setting, so
 * changing it rebuilds them, while the stored names keep their spelling.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(rtl::TMemIniFile)

namespace rtl {

TMemIniFile::TMemIniFile(std::string_view FileName) : FFileName(FileName) {
  if (FFileName.empty() || !FileExists(FFileName)) return;
  auto lines = CreateOwned<TStringList>();
  lines->LoadFromFile(FFileName);
  SetStrings(lines.get());
}

std::string TMemIniFile::Fold(std::string_view Name) const {
  return FCaseSensitive ? std::string(Name) : UpperCase(Name);
}

void TMemIniFile::Clear() {
  FSections.clear();
  FIndex.clear();
}

TMemIniFile::TSection& TMemIniFile::AddSection(const std::string& Name) {
  // emplace leaves an existing entry alone, so a repeated name still leads to its first section.
  // The size before the push_back is the new section's position.
  FIndex.emplace(Fold(Name), FSections.size());
  FSections.push_back(TSection{Name, {}, {}});
  // The reference holds only until the next AddSection, which may move the elements.
  return FSections.back();
}

void TMemIniFile::AddValue(TSection& Section, std::string Key, std::string Value) {
  // The key must be folded before the next line moves it away.
  Section.Index.emplace(Fold(Key), Section.Values.size());
  Section.Values.emplace_back(std::move(Key), std::move(Value));
}

void TMemIniFile::SetStrings(TStrings* List) {
  Clear();
  // Null until the first header, which is how earlier lines get dropped.
  TSection* current = nullptr;
  for (Integer i = 0; i < List->Count(); ++i) {
    const std::string line = Trim(List->Strings(i));
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated header opens a section of its own, so the keys under it are not merged into the
      // first one.
      current = &AddSection(Trim(std::string_view(line).substr(1, line.size() - 2)));
    } else if (current) {
      // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c". A line without one
      // becomes a key with an empty value.
      const size_t eq = line.find('=');
      if (eq == std::string::npos)
        AddValue(*current, line, "");
      else
        AddValue(*current, Trim(std::string_view(line).substr(0, eq)), Trim(std::string_view(line).substr(eq + 1)));
    }
  }
}

void TMemIniFile::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  Reindex();
}

void TMemIniFile::Reindex() {
  // Walks in file order, so the first of several equal names wins again. Lines "Key" and "KEY"
  // share one entry when case is ignored and get two when it counts.
  FIndex.clear();
  for (size_t s = 0; s < FSections.size(); ++s) {
    TSection& section = FSections[s];
    FIndex.emplace(Fold(section.Name), s);
    section.Index.clear();
    for (size_t v = 0; v < section.Values.size(); ++v) section.Index.emplace(Fold(section.Values[v].first), v);
  }
}

// The pointer is good only until the sections are next changed.
const TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& Name) const {
  const auto found = FIndex.find(Fold(Name));
  return found == FIndex.end() ? nullptr : &FSections[found->second];
}

const std::pair<std::string, std::string>* TMemIniFile::FindValue(const std::string& Section,
                                                                  const std::string& Ident) const {
  const TSection* section = FindSection(Section);
  if (!section) return nullptr;
  const auto found = section->Index.find(Fold(Ident));
  return found == section->Index.end() ? nullptr : &section->Values[found->second];
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
  const auto* value = FindValue(Section, Ident);
  return value ? value->second : Default;
}

Integer TMemIniFile::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) {
  const auto* value = FindValue(Section, Ident);
  return value ? StrToIntDef(value->second, Default) : Default;
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  TFinally done([Strings] { Strings->EndUpdate(); });
  Strings->Clear();
  for (const TSection& section : FSections) Strings->Add(section.Name);
}

void TMemIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  TFinally done([Strings] { Strings->EndUpdate(); });
  // Cleared before the lookup, so a missing section leaves no old names behind.
  Strings->Clear();
  if (const TSection* section = FindSection(Section))
    for (const auto& value : section->Values) Strings->Add(value.first);
}

bool TMemIniFile::SectionExists(const std::string& Section) { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return FindValue(Section, Ident) != nullptr;
}

}  // namespace rtl
