// Smart date words: a date field's regular-expression mask also accepts a
// word such as "today" or "tomorrow", optionally followed by a signed day
// offset ("tomorrow+12"). The words are resource strings, so a localizer
// may replace them.
#pragma once

#include <string>

namespace editors {

// The words in table order: today, yesterday, tomorrow, the seven day
// names from Sunday, first .. seventh, bom, eom, now.
constexpr int cxSmartDateWordCount = 20;
constexpr int cxSmartDateWordNow = 19;

// Loads every word again through SetLocalizedResString.
void LoadSmartDateWords();
// The word at Index as last loaded; empty before the first load and for an
// index outside the table.
const std::string& SmartDateWord(int Index);

// Mask becomes "(Mask)|(word|word|...)" followed by an optional offset of a
// sign and one to four digits; "now" only when WithNow. An empty Mask
// gives the words alone.
void AppendSmartDateWords(std::string& Mask, bool WithNow);

// Appends S to Dest as literal text of the mask language: runs of
// characters in single quotes, each single quote written as \'.
void QuoteForRegExpr(std::string& Dest, const std::string& S);

void FinalizecxDateUtils();

}  // namespace editors
