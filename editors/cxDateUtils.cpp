#include "editors/cxDateUtils.h"

#include <array>

#include "editors/foundation/cxClasses.h"

namespace editors {

namespace {

// The editors' resource strings of the words, in table order.
constexpr const char* kSmartDateWordTexts[cxSmartDateWordCount] = {
    "today",  "yesterday", "tomorrow", "Sunday", "Monday", "Tuesday", "Wednesday",
    "Thursday", "Friday",  "Saturday", "first",  "second", "third",   "fourth",
    "fifth",  "sixth",     "seventh",  "bom",    "eom",    "now"};

std::array<std::string, cxSmartDateWordCount>& Words() {
  static std::array<std::string, cxSmartDateWordCount> words;
  return words;
}

}  // namespace

void LoadSmartDateWords() {
  auto& words = Words();
  for (int i = 0; i < cxSmartDateWordCount; ++i) SetLocalizedResString(kSmartDateWordTexts[i], words[size_t(i)]);
}

const std::string& SmartDateWord(int Index) {
  static const std::string none;
  return Index >= 0 && Index < cxSmartDateWordCount ? Words()[size_t(Index)] : none;
}

void QuoteForRegExpr(std::string& Dest, const std::string& S) {
  bool open = false;
  for (char c : S) {
    if (c == '\'') {
      if (open) Dest += '\'';
      open = false;
      Dest += "\\'";
      continue;
    }
    if (!open) Dest += '\'';
    open = true;
    Dest += c;
  }
  if (open) Dest += '\'';
}

void AppendSmartDateWords(std::string& Mask, bool WithNow) {
  LoadSmartDateWords();
  // An empty mask would be an empty group, which the mask language
  // refuses: the words stand alone then.
  Mask = Mask.empty() ? std::string("(") : "(" + Mask + ")|(";
  const auto& words = Words();
  bool first = true;
  for (int i = 0; i < cxSmartDateWordCount; ++i) {
    // A word localized to nothing would be an empty alternative, which
    // the mask language refuses.
    if ((i == cxSmartDateWordNow && !WithNow) || words[size_t(i)].empty()) continue;
    if (!first) Mask += '|';
    first = false;
    QuoteForRegExpr(Mask, words[size_t(i)]);
  }
  Mask += ")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

void FinalizecxDateUtils() {
  for (std::string& word : Words()) std::string().swap(word);
}

}  // namespace editors
