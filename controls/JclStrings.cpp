/*
 * Builds the byte-indexed class and case tables once at start-up, and offers a growing character
 * buffer and small string helpers. TJclStringBuilder keeps its room in FChars and the length of
 * its text in FCharCount, so what lies beyond FCharCount is spare. The helpers share no state and
 * return new strings or work on the caller's memory.
 */
#include "controls/JclStrings.h"

#include <algorithm>
#include <cstring>

#include "controls/JclRevisionRecords.h"
#include "controls/JclUnitVersioning.h"
#include "platform/win/kernel/Locale.h"

RTL_IMPLEMENT_CLASS(controls::TJclStringBuilder)

namespace controls {

TJclCharTables StrCharTables = {};

void BuildCharTables(TJclCharTables& t) {
  for (int c = 0; c < 256; ++c) {
    const char ch = char(c);
    win::WORD type = 0;
    win::GetStringTypeExA(win::LOCALE_USER_DEFAULT, win::CT_CTYPE1, &ch, 1, &type);
    char lower = ch, upper = ch;
    win::CharLowerBuffA(&lower, 1);
    win::CharUpperBuffA(&upper, 1);
    t.CharTypes[c] = type;
    t.LowerTable[c] = uint8_t(lower);
    t.UpperTable[c] = uint8_t(upper);
    // Letters take the other case and the rest map to themselves: 'a' is classed lower and gives
    // 'A', '7' is neither and stays '7'.
    t.SwapCaseTable[c] = type & win::C1_UPPER ? uint8_t(lower) : type & win::C1_LOWER ? uint8_t(upper) : uint8_t(c);
  }
}

TJclStringBuilder::TJclStringBuilder(int capacity, int maxCapacity)
    : FChars(size_t(capacity > 0 ? capacity : 0)), FMaxCapacity(maxCapacity) {}

TJclStringBuilder* TJclStringBuilder::AppendChars(const char* chars, int count, int repeat) {
  if (count <= 0) return this;
  if (!chars) throw ArgumentOutOfRangeException("Argument out of range");
  for (int r = 0; r < repeat; ++r) {
    // What the text would need is what counts against the maximum, not the
    // room already there; growing stops at the maximum.
    const int64_t capacity = int64_t(FChars.size());
    const int64_t needed = int64_t(FCharCount) + count;
    // The check runs once per repeat, so when a later repeat passes the maximum, the earlier ones
    // are already in the buffer.
    if (needed > FMaxCapacity) throw ArgumentOutOfRangeException("Argument out of range");
    // A full buffer of 16 that takes one more character grows to 1 + 16 * 5 / 3 = 27. The result
    // is never below needed, because FCharCount is at most the capacity and needed has passed the
    // maximum check.
    if (needed > capacity) FChars.resize(size_t(std::min<int64_t>(count + capacity * 5 / 3, FMaxCapacity)));
    std::memcpy(FChars.data() + FCharCount, chars, size_t(count));
    FCharCount += count;
  }
  return this;
}

TJclStringBuilder* TJclStringBuilder::AppendChar(char ch, int repeat) { return AppendChars(&ch, 1, repeat); }

rtl::HRESULT TJclStringBuilder::QueryInterface(const rtl::TGUID& iid, void** obj) {
  if (rtl::GetInterfaces<IToString>(this, iid, obj)) return rtl::S_OK;
  return inherited::QueryInterface(iid, obj);
}

std::string TJclStringBuilder::BuiltText() const {
  return FCharCount <= 0 ? std::string() : std::string(FChars.data(), size_t(FCharCount));
}

std::string RemovePrefix(const std::string& prefix, const std::string& text) {
  return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size() ? text.substr(prefix.size())
                                                                                      : text;
}

std::string RemoveSuffix(const std::string& suffix, const std::string& text) {
  // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
  // compare would throw.
  if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
    return text.substr(0, text.size() - suffix.size());
  return text;
}

void CopyChars(const char* source, char* dest, int count) noexcept {
  // memmove, so the two ranges may overlap.
  if (count > 0) std::memmove(dest, source, size_t(count));
}

void FillWithChar(std::string& text, int count, char ch) {
  if (count > int(text.size())) count = int(text.size());
  if (count > 0) std::memset(text.data(), ch, size_t(count));
}

bool CharInSet256(char ch, const uint8_t (&set)[32]) noexcept {
  const uint8_t c = uint8_t(ch);
  // The set holds one bit per byte value, lowest bit first: 'A' is 0x41, so it is bit 1 of set[8].
  return (set[c >> 3] >> (c & 7)) & 1;
}

std::string RepeatChar(char ch, int count) { return count <= 0 ? std::string() : std::string(size_t(count), ch); }

std::string PadLeft(char ch, const std::string& text, int width) {
  if (int(text.size()) >= width) return text;
  return std::string(size_t(width) - text.size(), ch) + text;
}

void InitializeJclStrings() {
  BuildCharTables(StrCharTables);
  RegisterUnitRevision(ModuleInstance(), &UnitVersioningJclStrings);
}

void FinalizeJclStrings() { UnregisterModuleRevisions(ModuleInstance()); }

}  // namespace controls
