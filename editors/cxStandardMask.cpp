/*
 * Turns the text of an edit mask into a list of items, one for each position of the display text,
 * and uses that list to lay out, check and strip typed text. SetMask clears the old state and runs
 * Compile, which fills the list and the settings the other methods read. FitText brings raw input
 * to the mask's length, IsComplete tests text of that length, and ExtractValue makes the stored
 * value from it. An item's index is also its character's index in the display text, so the two
 * must stay in step.
 */
#include "editors/cxStandardMask.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskCustomItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskLiteralItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskManyItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskAlphaItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskAlphaNumericItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskASCIIItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskNumericItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMaskNumericSymbolItem)
RTL_IMPLEMENT_CLASS(editors::TcxStandardMask)

namespace editors {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

// The character is judged as typed and converted afterwards, so a refused character may come back
// changed. FitText therefore works on a copy, and IsComplete keeps the typed character to put
// back.
bool TcxStandardMaskManyItem::Accepts(char& Char) const {
  const bool taken = Takes(Char);
  if (CaseMode == smcUpper && Char >= 'a' && Char <= 'z') Char = char(Char - 32);
  if (CaseMode == smcLower && Char >= 'A' && Char <= 'Z') Char = char(Char + 32);
  return taken;
}

bool TcxStandardMaskAlphaItem::Takes(char Char) const { return IsAsciiLetter(Char); }
bool TcxStandardMaskAlphaNumericItem::Takes(char Char) const { return IsAsciiLetter(Char) || IsDigit(Char); }
bool TcxStandardMaskASCIIItem::Takes(char) const { return true; }
bool TcxStandardMaskNumericItem::Takes(char Char) const { return IsDigit(Char); }
bool TcxStandardMaskNumericSymbolItem::Takes(char Char) const { return IsDigit(Char) || Char == '+' || Char == '-'; }

void TcxStandardMask::Destruct() {
  ClearItems();
  inherited::Destruct();
}

// The list owns its items, so they are freed before the pointers are dropped.
void TcxStandardMask::ClearItems() {
  for (TcxStandardMaskCustomItem* item : FItems) item->Free();
  FItems.clear();
}

// Compile only appends items and only changes the settings the mask mentions, so the old items and
// settings must be reset before it runs.
void TcxStandardMask::SetMask(const std::string& Text) {
  FBlankChar = '_';
  FFillFromRight = false;
  FKeepLiterals = true;
  ClearItems();
  FMaskText = Text;
  Compile();
}

void TcxStandardMask::Compile() {
  // The "!" is cut from a copy, so MaskText still returns the mask as it was given.
  std::string mask = FMaskText;
  if (!mask.empty() && mask[0] == '!') {
    FFillFromRight = true;
    mask.erase(0, 1);
  }
  TcxStandardMaskCaseMode caseMode = smcAsTyped;
  auto literal = [this](char c) {
    // A locale without a separator has no position for it.
    if (c != '\0') FItems.push_back(rtl::Create<TcxStandardMaskLiteralItem>(c));
  };
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    switch (c) {
      case '>':
        caseMode = smcUpper;
        continue;
      case '<':
        // Both characters of "<>" are consumed here; otherwise the ">" would be read next and
        // switch to upper case.
        if (i + 1 < mask.size() && mask[i + 1] == '>') {
          caseMode = smcAsTyped;
          ++i;
        } else {
          caseMode = smcLower;
        }
        continue;
      case '\\':
        // The escaped character skips the switch, so "\0" is a literal zero. A backslash at the
        // very end adds no position.
        if (++i < mask.size()) literal(mask[i]);
        continue;
      case 'L': FItems.push_back(rtl::Create<TcxStandardMaskAlphaItem>(caseMode, false)); continue;
      case 'l': FItems.push_back(rtl::Create<TcxStandardMaskAlphaItem>(caseMode, true)); continue;
      case 'A': FItems.push_back(rtl::Create<TcxStandardMaskAlphaNumericItem>(caseMode, false)); continue;
      case 'a': FItems.push_back(rtl::Create<TcxStandardMaskAlphaNumericItem>(caseMode, true)); continue;
      case 'C': FItems.push_back(rtl::Create<TcxStandardMaskASCIIItem>(caseMode, false)); continue;
      case 'c': FItems.push_back(rtl::Create<TcxStandardMaskASCIIItem>(caseMode, true)); continue;
      case '0': FItems.push_back(rtl::Create<TcxStandardMaskNumericItem>(caseMode, false)); continue;
      case '9': FItems.push_back(rtl::Create<TcxStandardMaskNumericItem>(caseMode, true)); continue;
      case '#': FItems.push_back(rtl::Create<TcxStandardMaskNumericSymbolItem>(caseMode, true)); continue;
      case ':': literal(rtl::FormatSettings.TimeSeparator); continue;
      case '/': literal(rtl::FormatSettings.DateSeparator); continue;
      // The settings count only when they end the mask exactly: "00;0;*" drops the literals and
      // uses "*" as the blank, while in "0;00" the rest is "00", so the semicolon is a literal.
      case ';': {
        const std::string rest = mask.substr(i + 1);
        const bool keepFlag = !rest.empty() && (rest[0] == '0' || rest[0] == '1');
        if (keepFlag && rest.size() == 3 && rest[1] == ';') {
          FKeepLiterals = rest[0] != '0';
          FBlankChar = rest[2];
          return;
        }
        if (keepFlag && rest.size() == 1) {
          FKeepLiterals = rest[0] != '0';
          return;
        }
        literal(c);
        continue;
      }
      default: literal(c);
    }
  }
}

bool TcxStandardMask::IsLiteral(int Index) const { return FItems[size_t(Index)]->Is<TcxStandardMaskLiteralItem>(); }

std::string TcxStandardMask::EmptyText() const {
  std::string text;
  for (int i = 0; i < Count(); ++i)
    text += IsLiteral(i) ? static_cast<TcxStandardMaskLiteralItem*>(FItems[size_t(i)])->Character : FBlankChar;
  return text;
}

// Gives the same text as ExtractValue makes from EmptyText.
std::string TcxStandardMask::EmptyValue() const {
  std::string value;
  for (int i = 0; i < Count(); ++i) {
    if (!IsLiteral(i))
      value += ' ';
    else if (FKeepLiterals)
      value += static_cast<TcxStandardMaskLiteralItem*>(FItems[size_t(i)])->Character;
  }
  return value;
}

// Each character goes to the first position from next onwards that takes it, and positions passed
// over keep their blank or literal. With "00-00", "1234" becomes "12-34"; with "!00-00", "123" is
// laid from its last character and becomes "_1-23".
void TcxStandardMask::FitText(std::string& Text, bool ReplaceChars, bool IgnoreKeepLiterals) const {
  std::string result = EmptyText();
  const int count = Count();
  const int step = FFillFromRight ? -1 : 1;
  const bool skipLiterals = !FKeepLiterals && !IgnoreKeepLiterals;
  int next = FFillFromRight ? count - 1 : 0;
  const int length = int(Text.size());
  for (int k = 0; k < length && next >= 0 && next < count; ++k) {
    const char typed = Text[size_t(FFillFromRight ? length - 1 - k : k)];
    for (int p = next; p >= 0 && p < count; p += step) {
      const bool literal = IsLiteral(p);
      if (literal && skipLiterals) continue;
      char c = typed;
      if (FItems[size_t(p)]->Accepts(c)) {
        result[size_t(p)] = ReplaceChars ? c : typed;
        next = p + step;
        break;
      }
      // A blank or space uses up an editable position without filling it, so the characters after
      // it keep their places.
      if (!literal && (typed == FBlankChar || typed == ' ')) {
        next = p + step;
        break;
      }
      // A character no remaining position takes is dropped, and the next
      // one starts from the same place.
    }
  }
  Text = result;
}

// Text may be changed even when the answer is false, since characters are converted up to the one
// that fails.
bool TcxStandardMask::IsComplete(std::string& Text) const {
  if (int(Text.size()) != Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    char& c = Text[size_t(i)];
    const char typed = c;
    if (FItems[size_t(i)]->Accepts(c)) continue;
    const auto* many = dynamic_cast<const TcxStandardMaskManyItem*>(FItems[size_t(i)]);
    if (many && many->Optional && (typed == FBlankChar || typed == ' ')) {
      // Accepts may have changed the case of a blank character that is a letter, so the typed one
      // is put back.
      c = typed;
      continue;
    }
    return false;
  }
  return true;
}

// With "00-00", "12-3_" gives "12-3 ", or "123 " when literals are not kept. Text beyond the
// mask's length is cut off.
void TcxStandardMask::ExtractValue(std::string& Text) const {
  std::string value;
  const int n = std::min(int(Text.size()), Count());
  for (int i = 0; i < n; ++i) {
    const char c = Text[size_t(i)];
    if (IsLiteral(i)) {
      if (FKeepLiterals) value += c;
    } else {
      value += c == FBlankChar ? ' ' : c;
    }
  }
  Text = value;
}

}  // namespace editors
