// An INI file held in memory, read from a file or from a string list.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Object.h"

namespace rtl {

class TStrings;

// Sections are kept in the order they first appear, each with its
// "name=value" lines in file order. Every line is trimmed; empty lines and
// lines starting with ";" are skipped, blanks around the first "=" are
// dropped, and lines before the first section are dropped. Section and key
// names compare without regard to letter case unless CaseSensitive is set;
// a name given twice is found at its first place.
class TMemIniFile : public TObject {
  RTL_DECLARE_CLASS(TMemIniFile, TObject)
 public:
  // Reads the file when it exists; otherwise the object starts empty.
  explicit TMemIniFile(std::string_view FileName);

  const std::string& FileName() const noexcept { return FFileName; }
  // Replaces the whole content with the lines of the list.
  void SetStrings(TStrings* List);
  void Clear();

  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  // The text after "=", or Default when the section or the key is missing.
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
  // The value as a decimal or hexadecimal ("$1F", "0x1F") number; Default
  // when it is missing or no number.
  Integer ReadInteger(const std::string& Section, const std::string& Ident, Integer Default);
  // The section names, in order.
  void ReadSections(TStrings* Strings);
  // The key names of a section, in order (nothing for a missing section).
  void ReadSection(const std::string& Section, TStrings* Strings);
  bool SectionExists(const std::string& Section);
  bool ValueExists(const std::string& Section, const std::string& Ident);

 private:
  struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;
    std::unordered_map<std::string, size_t> Index;  // folded key -> first line
  };
  std::string Fold(std::string_view Name) const;
  void Reindex();
  TSection& AddSection(const std::string& Name);
  void AddValue(TSection& Section, std::string Key, std::string Value);
  const TSection* FindSection(const std::string& Name) const;
  const std::pair<std::string, std::string>* FindValue(const std::string& Section, const std::string& Ident) const;

  std::string FFileName;
  bool FCaseSensitive = false;
  std::vector<TSection> FSections;
  std::unordered_map<std::string, size_t> FIndex;  // folded section name -> first section
};

}  // namespace rtl
