// The classic fixed-width edit mask: one position per character, literals
// shown in place and blanks for the positions still to be filled.
//
// Mask syntax: a leading "!" fills from the right; ">" upper-cases the
// positions after it, "<" lower-cases them, "<>" keeps the typed case;
// "\x" is the literal x; L/l a letter, A/a a letter or digit, C/c any
// character, 0/9 a digit (upper case required, lower case optional), # an
// optional digit or sign; ":" and "/" the locale's time and date
// separators; a final ";1" or ";0" (keep the literals in the value or not),
// optionally followed by ";" and the blank character. Anything else is a
// literal.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace editors {

enum TcxStandardMaskCaseMode : uint8_t { smcUpper, smcLower, smcAsTyped };

class TcxStandardMaskCustomItem : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxStandardMaskCustomItem, rtl::TObject)
 public:
  // Whether the position takes Char; an editable position also converts
  // Char to its case, whether it takes it or not.
  virtual bool Accepts(char& Char) const = 0;
};

class TcxStandardMaskLiteralItem : public TcxStandardMaskCustomItem {
  RTL_DECLARE_CLASS(TcxStandardMaskLiteralItem, TcxStandardMaskCustomItem)
 public:
  explicit TcxStandardMaskLiteralItem(char ACharacter) : Character(ACharacter) {}
  bool Accepts(char& Char) const override { return Char == Character; }
  char Character;
};

// An editable position.
class TcxStandardMaskManyItem : public TcxStandardMaskCustomItem {
  RTL_DECLARE_CLASS(TcxStandardMaskManyItem, TcxStandardMaskCustomItem)
 public:
  TcxStandardMaskManyItem(TcxStandardMaskCaseMode ACaseMode, bool AOptional)
      : CaseMode(ACaseMode), Optional(AOptional) {}
  bool Accepts(char& Char) const override;
  TcxStandardMaskCaseMode CaseMode;
  bool Optional;

 protected:
  virtual bool Takes(char Char) const = 0;
};

#define CX_STANDARD_MASK_ITEM(Name)                                                   \
  class Name : public TcxStandardMaskManyItem {                                      \
    RTL_DECLARE_CLASS(Name, TcxStandardMaskManyItem)                                 \
   public:                                                                           \
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem;                          \
                                                                                     \
   protected:                                                                        \
    bool Takes(char Char) const override;                                            \
  };
CX_STANDARD_MASK_ITEM(TcxStandardMaskAlphaItem)
CX_STANDARD_MASK_ITEM(TcxStandardMaskAlphaNumericItem)
CX_STANDARD_MASK_ITEM(TcxStandardMaskASCIIItem)
CX_STANDARD_MASK_ITEM(TcxStandardMaskNumericItem)
CX_STANDARD_MASK_ITEM(TcxStandardMaskNumericSymbolItem)
#undef CX_STANDARD_MASK_ITEM

class TcxStandardMask : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxStandardMask, rtl::TObject)
 public:
  // Resets the blank character, FillFromRight and KeepLiterals to their
  // defaults and compiles Text.
  void SetMask(const std::string& Text);
  const std::string& MaskText() const { return FMaskText; }

  // Lays Text into the mask: Text becomes the display text, exactly as
  // long as the mask. ReplaceChars shows characters in the positions' case;
  // IgnoreKeepLiterals lets literals of Text match literal positions even
  // when the value keeps none.
  void FitText(std::string& Text, bool ReplaceChars = true, bool IgnoreKeepLiterals = false) const;
  // Whether Text fills the mask; its characters take the positions' case.
  bool IsComplete(std::string& Text) const;
  // Display text to stored value, blanks becoming spaces.
  void ExtractValue(std::string& Text) const;
  std::string EmptyValue() const;
  std::string EmptyText() const;

  int Count() const { return int(FItems.size()); }
  TcxStandardMaskCustomItem* Items(int Index) const { return FItems.at(size_t(Index)); }
  char BlankChar() const { return FBlankChar; }
  bool FillFromRight() const { return FFillFromRight; }
  bool KeepLiterals() const { return FKeepLiterals; }

 protected:
  void Destruct() override;

 private:
  void Compile();
  void ClearItems();
  bool IsLiteral(int Index) const;

  std::vector<TcxStandardMaskCustomItem*> FItems;
  char FBlankChar = '_';
  bool FFillFromRight = false;
  bool FKeepLiterals = true;
  std::string FMaskText;
};

}  // namespace editors
