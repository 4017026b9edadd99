// String routines of the support library: the character-class and case
// tables of the code page, a growable character buffer, prefix and suffix
// removal and small character helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/JclBase.h"
#include "platform/rtl/Interfaces.h"

namespace controls {

RTL_DECLARE_EXCEPTION(ArgumentOutOfRangeException, EJclError);

// The CT_CTYPE1 class of each byte for the user's locale, and its lower,
// upper and swapped case.
struct TJclCharTables {
  uint16_t CharTypes[256];
  uint8_t LowerTable[256];
  uint8_t UpperTable[256];
  uint8_t SwapCaseTable[256];
};
// Fills the tables from the system's locale.
void BuildCharTables(TJclCharTables& tables);
// The tables of this unit, built at its start-up.
extern TJclCharTables StrCharTables;

// Something that can say what it holds as text.
class IToString : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{CC60251A-C9A5-46AB-867F-19E5CD555650}");
  virtual std::string ToString() = 0;
};

// A character buffer that grows by two thirds when it runs out, up to a
// maximum capacity. Reference counted: held through IToString it goes with
// its last reference.
class TJclStringBuilder : public rtl::TInterfacedObject, public IToString {
  RTL_DECLARE_CLASS(TJclStringBuilder, rtl::TInterfacedObject)
 public:
  explicit TJclStringBuilder(int capacity = 16, int maxCapacity = 0x7FFFFFFF);
  // Nothing when Count <= 0; raises ArgumentOutOfRangeException "Argument
  // out of range" when the capacity would pass MaxCapacity.
  TJclStringBuilder* AppendChars(const char* chars, int count, int repeat = 1);
  TJclStringBuilder* AppendChar(char ch, int repeat = 1);
  char CharAt(int index) const { return FChars.at(size_t(index)); }
  int CharCount() const noexcept { return FCharCount; }
  int Capacity() const noexcept { return int(FChars.size()); }
  int MaxCapacity() const noexcept { return FMaxCapacity; }
  std::string BuiltText() const;
  std::string ToString() override { return BuiltText(); }
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override;

 private:
  std::vector<char> FChars;
  int FCharCount = 0;
  int FMaxCapacity;
};

// Text without its first (last) characters when they equal the prefix
// (suffix) exactly; otherwise Text.
std::string RemovePrefix(const std::string& prefix, const std::string& text);
std::string RemoveSuffix(const std::string& suffix, const std::string& text);
void CopyChars(const char* source, char* dest, int count) noexcept;
// Fills the first Count characters of Text (made unique) with Ch.
void FillWithChar(std::string& text, int count, char ch);
bool CharInSet256(char ch, const uint8_t (&set)[32]) noexcept;
std::string RepeatChar(char ch, int count);
std::string PadLeft(char ch, const std::string& text, int width);

void InitializeJclStrings();
void FinalizeJclStrings();

}  // namespace controls
