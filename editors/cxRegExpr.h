// The regular-expression engine of the masked editors: a dialect made for
// input masks. A pattern is compiled into a tree of alternatives and
// quantified items, then into states; input is matched one character at a
// time against the whole pattern from its start, every step can be undone,
// and with automatic literals the engine types the characters the pattern
// leaves no choice about.
//
// Dialect: blanks are ignored outside quotes; 'text' is literal ('' is a
// quote); . any character; / and : the locale's date and time separators;
// \d \D \w \W \s \S classes; \t \n \r \f \a \e \xHH characters; \p the
// decimal separator; \1..\9 a copy of that group's sub-pattern; [..] sets
// with ^ and ranges; * + ? {n} {n,} {n,m}; ( ) groups and | alternatives.
// There are no anchors: the whole input always matches from the start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editors/cxEdit.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {
class TStream;
class TMemoryStream;
}  // namespace rtl

namespace editors {

enum TcxLexemKind : uint8_t {
  lkSymbol,
  lkSpecial,
  lkInteger,
  lkAny,
  lkIdLetter,
  lkNotIdLetter,
  lkDigit,
  lkNotDigit,
  lkSpace,
  lkNotSpace,
  lkReference,
  lkDateSeparator,
  lkTimeSeparator
};

struct TcxLexem {
  rtl::Cardinal Column = 0;
  TcxLexemKind Kind = lkSymbol;
  rtl::Cardinal Line = 0;
  std::string Text;
};

class TcxLexems {
 public:
  void Add(const TcxLexem& lexem) { FItems.push_back(lexem); }
  int Count() const noexcept { return int(FItems.size()); }
  TcxLexem Items(int index) const { return FItems.at(size_t(index)); }
  const TcxLexem& Ref(int index) const { return FItems[size_t(index)]; }
  void Clear() noexcept { FItems.clear(); }

 private:
  std::vector<TcxLexem> FItems;
};

// One compile error with its position; line 0 means "no position".
class TcxRegExprError : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegExprError, rtl::TObject)
 public:
  TcxRegExprError(rtl::Integer line, rtl::Integer column, std::string message)
      : Column(column), Line(line), Message(std::move(message)) {}
  // "Line1, Char5: Missing ']'", or the message alone for line 0.
  std::string FullText() const;

  rtl::Integer Column;
  rtl::Integer Line;
  std::string Message;
};

class TcxRegExprErrors : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegExprErrors, rtl::TObject)
 public:
  void Add(TcxRegExprError* error);
  void Clear();
  int Count() const noexcept { return int(FItems.size()); }
  TcxRegExprError* Items(int index) const { return FItems.at(size_t(index)); }

 protected:
  void Destruct() override;

 private:
  std::vector<TcxRegExprError*> FItems;
};

// Raised by a failed compile; the errors stay owned by the engine until its
// next compile or its destruction.
class EcxRegExprError : public EcxEditError {
 public:
  explicit EcxRegExprError(TcxRegExprErrors* errors) : EcxEditError(std::string()), Errors(errors) {}
  const char* ClassName() const noexcept override { return "EcxRegExprError"; }
  TcxRegExprErrors* Errors;
};

class TcxRegExprAutomat;
class TcxRegExprParserAlts;
class TcxRegExprParserItem;
class TcxRegExprBlockItemAccess;

using TcxRegExprLiteralInsertedEvent = rtl::TMethod<char>;
using TcxRegExprLiteralRemovedEvent = rtl::TMethod<>;

class TcxRegExpr : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxRegExpr, rtl::TObject)
 public:
  TcxRegExpr();
  ~TcxRegExpr() override;

  // Compiles the pattern held in Stream (all of it, from its start);
  // raises EcxRegExprError with every error found.
  void Compile(rtl::TStream* Stream);
  void Compile(const std::string& pattern);
  bool IsCompiled() const noexcept { return FCompiled; }
  // The copied pattern while compiled; none otherwise. Owned by the engine.
  rtl::TMemoryStream* SourceStream() const noexcept;
  const std::string& Source() const noexcept { return FCompiled ? FSource : FEmpty; }
  const TcxRegExprErrors* Errors() const noexcept { return FErrors; }
  void Discard();

  // Matching; each raises EcxEditError "Regular expression is not compiled"
  // before a successful compile.
  bool Advance(char& ch);
  std::string AcceptedText(const std::string& text);
  bool StepBack();
  void Restart();
  bool IsFinal() const;
  bool AtStart() const;

  bool CaseInsensitive() const noexcept { return FCaseInsensitive; }
  void SetCaseInsensitive(bool value) noexcept { FCaseInsensitive = value; }
  bool AutoLiterals() const noexcept { return FAutoLiterals; }
  void SetAutoLiterals(bool value);

  TcxRegExprLiteralInsertedEvent OnLiteralInserted;
  TcxRegExprLiteralRemovedEvent OnLiteralRemoved;

  // The transitions the matcher has followed since the compile (the compile's
  // own automatic literals included): the work a key costs, which stays
  // near the pattern's size whatever the pattern.
  rtl::Int64 TransitionsFollowed() const noexcept;

  // Limits that keep a hostile pattern from exhausting memory or stack.
  static constexpr int MaxRepeatCount = 255;
  static constexpr int MaxNesting = 200;
  static constexpr int MaxStates = 20000;

 protected:
  void Destruct() override;

 private:
  friend class TcxRegExprAutomat;
  struct TParser;

  void CheckCompiled() const;
  void CompileSource();
  void Lex();
  void Parse();
  void AddError(rtl::Integer line, rtl::Integer column, const std::string& message);

  rtl::TMemoryStream* FSourceStream = nullptr;
  std::string FSource;
  std::string FEmpty;
  TcxLexems FLexems;
  TcxRegExprErrors* FErrors = nullptr;
  TcxRegExprAutomat* FAutomat = nullptr;
  // Counts the automatons discarded: a literal event that compiled the
  // engine again leaves the automaton that fired it behind.
  rtl::Int64 FDiscards = 0;
  bool FFirstCompile = true;
  bool FCompiled = false;
  bool FCaseInsensitive = false;
  bool FAutoLiterals = false;
};

}  // namespace editors
