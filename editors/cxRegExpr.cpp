#include "editors/cxRegExpr.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <map>
#include <queue>
#include <set>

#include "editors/foundation/cxClasses.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace editors {

// ---------------------------------------------------------------------------
// Messages (resource strings)

namespace {

const char* const scxRegExprLine = "Line";
const char* const scxRegExprChar = "Char";
const char* const scxRegExprNotAssignedSourceStream = "The source stream is not assigned";
const char* const scxRegExprEmptySourceStream = "The source stream is empty";
const char* const scxRegExprMissing = "Missing '%s'";
const char* const scxRegExprUnnecessary = "Unnecessary '%s'";
const char* const scxRegExprSpaceAfterBackSlash = "The space character is not allowed after '\\'";
const char* const scxRegExprHexNumberExpected0 = "Hexadecimal number expected";
const char* const scxRegExprHexNumberExpected = "Hexadecimal number expected but '%s' found";
const char* const scxRegExprIllegalSymbol = "Illegal '%s'";
const char* const scxRegExprIllegalQuantifier = "Illegal quantifier '%s'";
const char* const scxRegExprCantUsePlusQuantifier = "The '+' quantifier cannot be applied here";
const char* const scxRegExprCantUseStarQuantifier = "The '*' quantifier cannot be applied here";
const char* const scxRegExprIncorrectParameterQuantifier = "Incorrect parameter quantifier";
const char* const scxRegExprCantUseParameterQuantifier = "The parameter quantifier cannot be applied here";
const char* const scxRegExprIllegalIntegerValue = "Illegal integer value";
const char* const scxRegExprTooBigReferenceNumber = "Too big reference number";
const char* const scxRegExprCantCreateEmptyEnum = "Can't create empty enumeration";
const char* const scxRegExprSubrangeOrder =
    "The starting character of the subrange must be less than the finishing one";
const char* const scxRegExprEmptyAlt = "The alternative should not be empty";
const char* const scxRegExprEmptyBlock = "The block should not be empty";
const char* const scxRegExprTooComplex = "The regular expression is too complex";
const char* const scxRegExprNotCompiled = "Regular expression is not compiled";

std::string Res(const char* s) { return cxGetResourceString(s); }

std::string Res1(const char* fmt, const std::string& arg) { return rtl::Format(Res(fmt), {arg}); }

// The locale facts the dialect reads, each at the moment it is needed.
namespace regexpr_locale {
char DateSeparator() { return rtl::FormatSettings.DateSeparator; }
char TimeSeparator() { return rtl::FormatSettings.TimeSeparator; }
char DecimalSeparator() { return rtl::FormatSettings.DecimalSeparator; }
char UpperChar(char c) { return rtl::AnsiUpperChar(c); }
}  // namespace regexpr_locale

bool IsBlank(char c) noexcept { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == ' '; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) noexcept {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) noexcept {
  return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}

}  // namespace

RTL_IMPLEMENT_CLASS(editors::TcxRegExprError)
RTL_IMPLEMENT_CLASS(editors::TcxRegExprErrors)
RTL_IMPLEMENT_CLASS(editors::TcxRegExpr)

std::string TcxRegExprError::FullText() const {
  std::string s;
  if (Line > 0) {
    s = Res(scxRegExprLine) + std::to_string(Line);
    if (Column > 0) s += ", " + Res(scxRegExprChar) + std::to_string(Column);
    s += ": ";
  }
  return s + Message;
}

void TcxRegExprErrors::Add(TcxRegExprError* error) { FItems.push_back(error); }

void TcxRegExprErrors::Clear() {
  for (TcxRegExprError* e : FItems) e->Free();
  FItems.clear();
}

void TcxRegExprErrors::Destruct() {
  Clear();
  inherited::Destruct();
}

// ---------------------------------------------------------------------------
// Character tests

class TcxRegExprItem {
 public:
  virtual ~TcxRegExprItem() = default;
  // Ch may come back as the pattern's own character (case-insensitive
  // symbols).
  virtual bool Accepts(char& Ch, bool CaseInsensitive) const = 0;
  virtual std::unique_ptr<TcxRegExprItem> Duplicate() const = 0;
  // The one character this test stands for, when it is a literal.
  virtual bool Literal(char&) const { return false; }
};

namespace {

class TcxRegExprSymbol final : public TcxRegExprItem {
 public:
  explicit TcxRegExprSymbol(char value) : Value(value) {}
  bool Accepts(char& Ch, bool CaseInsensitive) const override {
    if (!CaseInsensitive) return Ch == Value;
    if (regexpr_locale::UpperChar(Ch) != regexpr_locale::UpperChar(Value)) return false;
    Ch = Value;
    return true;
  }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprSymbol>(Value); }
  bool Literal(char& c) const override {
    c = Value;
    return true;
  }
  char Value;
};

class TcxRegExprDateSeparator final : public TcxRegExprItem {
 public:
  bool Accepts(char& Ch, bool) const override { return Ch == regexpr_locale::DateSeparator(); }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprDateSeparator>(); }
  bool Literal(char& c) const override {
    c = regexpr_locale::DateSeparator();
    return true;
  }
};

class TcxRegExprTimeSeparator final : public TcxRegExprItem {
 public:
  bool Accepts(char& Ch, bool) const override { return Ch == regexpr_locale::TimeSeparator(); }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprTimeSeparator>(); }
  bool Literal(char& c) const override {
    c = regexpr_locale::TimeSeparator();
    return true;
  }
};

class TcxRegExprSubrange final : public TcxRegExprItem {
 public:
  TcxRegExprSubrange(char start, char finish) : Start(start), Finish(finish) {}
  bool Accepts(char& Ch, bool) const override {
    const auto c = (unsigned char)Ch;
    return (unsigned char)Start <= c && c <= (unsigned char)Finish;
  }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override {
    return std::make_unique<TcxRegExprSubrange>(Start, Finish);
  }
  char Start, Finish;
};

class TcxRegExprEnumeration : public TcxRegExprItem {
 public:
  explicit TcxRegExprEnumeration(bool inverted) : Inverted(inverted) {}
  bool Inverted;
};

class TcxRegExprUserEnumeration final : public TcxRegExprEnumeration {
 public:
  using TcxRegExprEnumeration::TcxRegExprEnumeration;
  bool Accepts(char& Ch, bool CaseInsensitive) const override {
    for (const auto& m : Members)
      if (m->Accepts(Ch, CaseInsensitive)) return !Inverted;
    return Inverted;
  }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override {
    auto r = std::make_unique<TcxRegExprUserEnumeration>(Inverted);
    for (const auto& m : Members) r->Members.push_back(m->Duplicate());
    return r;
  }
  std::vector<std::unique_ptr<TcxRegExprItem>> Members;
};

class TcxRegExprDigit final : public TcxRegExprEnumeration {
 public:
  using TcxRegExprEnumeration::TcxRegExprEnumeration;
  bool Accepts(char& Ch, bool) const override { return IsDigit(Ch) != Inverted; }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprDigit>(Inverted); }
};

class TcxRegExprIdLetter final : public TcxRegExprEnumeration {
 public:
  using TcxRegExprEnumeration::TcxRegExprEnumeration;
  bool Accepts(char& Ch, bool) const override {
    const bool in = (Ch >= 'a' && Ch <= 'z') || (Ch >= 'A' && Ch <= 'Z') || Ch == '_' || IsDigit(Ch);
    return in != Inverted;
  }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override {
    return std::make_unique<TcxRegExprIdLetter>(Inverted);
  }
};

class TcxRegExprSpace final : public TcxRegExprEnumeration {
 public:
  using TcxRegExprEnumeration::TcxRegExprEnumeration;
  bool Accepts(char& Ch, bool) const override { return IsBlank(Ch) != Inverted; }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprSpace>(Inverted); }
};

class TcxRegExprAll final : public TcxRegExprItem {
 public:
  bool Accepts(char&, bool) const override { return true; }
  std::unique_ptr<TcxRegExprItem> Duplicate() const override { return std::make_unique<TcxRegExprAll>(); }
};

}  // namespace

// ---------------------------------------------------------------------------
// States

class TcxRegExprState {
 public:
  virtual ~TcxRegExprState() = default;
  virtual bool IsBlock() const noexcept = 0;
  void AddState(TcxRegExprState* s) { Next.push_back(s); }
  std::vector<TcxRegExprState*> Next;  // successors, not owned
  uint32_t Mark = 0;                   // traversal generation (see Collect)
};

class TcxRegExprSimpleState final : public TcxRegExprState {
 public:
  explicit TcxRegExprSimpleState(std::unique_ptr<TcxRegExprItem> item) : Item(std::move(item)) {}
  bool IsBlock() const noexcept override { return false; }
  std::unique_ptr<TcxRegExprSimpleState> Duplicate() const {
    return std::make_unique<TcxRegExprSimpleState>(Item ? Item->Duplicate() : nullptr);
  }
  std::unique_ptr<TcxRegExprItem> Item;  // none for the start state
  bool Final = false;
  int Id = 0;  // dense number, given by the width check
};

class TcxRegExprBlockState final : public TcxRegExprState {
 public:
  bool IsBlock() const noexcept override { return true; }
};

using TcxRegExprStates = std::vector<TcxRegExprSimpleState*>;

// ---------------------------------------------------------------------------
// Parse tree

enum TcxRegExprQuantifier : uint8_t { qSimple, qQuestion, qStar, qPlus };

namespace {
bool QuantifierAllowsNone(TcxRegExprQuantifier q) noexcept { return q == qQuestion || q == qStar; }
bool QuantifierAllowsMany(TcxRegExprQuantifier q) noexcept { return q == qStar || q == qPlus; }
const char* QuantifierText(TcxRegExprQuantifier q) noexcept {
  return q == qQuestion ? "?" : q == qStar ? "*" : q == qPlus ? "+" : "";
}
}  // namespace

class TcxRegExprParserAlt;

class TcxRegExprParserItem {
 public:
  explicit TcxRegExprParserItem(TcxRegExprQuantifier q) : Quantifier(q) {}
  virtual ~TcxRegExprParserItem() = default;
  bool AllowsNone() const noexcept { return QuantifierAllowsNone(Quantifier); }
  bool AllowsMany() const noexcept { return QuantifierAllowsMany(Quantifier); }
  bool HasPlainQuantifier() const noexcept { return Quantifier == qSimple; }
  void ReplaceQuantifier(TcxRegExprQuantifier q) noexcept { Quantifier = q; }

  virtual bool CanMatchEmpty() const = 0;
  virtual std::unique_ptr<TcxRegExprParserItem> Duplicate() const = 0;
  virtual std::string Describe() const = 0;
  virtual void FlagFinal() = 0;
  virtual TcxRegExprState* Entry() noexcept = 0;
  virtual TcxRegExprState* Exit() noexcept = 0;
  // Size and depth of the subtree, kept up to date as it is built, so the
  // parser can refuse a pattern before it grows out of bounds.
  virtual int StateCount() const noexcept = 0;
  virtual int Depth() const noexcept = 0;

  TcxRegExprQuantifier Quantifier;
};

class TcxRegExprParserAlt {
 public:
  void Add(std::unique_ptr<TcxRegExprParserItem> item) { Items.push_back(std::move(item)); }
  bool CanMatchEmpty() const {
    return std::all_of(Items.begin(), Items.end(), [](const auto& i) { return i->CanMatchEmpty(); });
  }
  bool AllowsNone() const {
    return std::all_of(Items.begin(), Items.end(), [](const auto& i) { return i->AllowsNone(); });
  }
  std::unique_ptr<TcxRegExprParserAlt> Duplicate() const {
    auto r = std::make_unique<TcxRegExprParserAlt>();
    for (const auto& i : Items) r->Items.push_back(i->Duplicate());
    return r;
  }
  std::string Describe() const {
    std::string s = "<Start_Alt>\r\n";
    for (const auto& i : Items) s += i->Describe();
    return s + "<Finish_Alt>\r\n";
  }
  std::vector<std::unique_ptr<TcxRegExprParserItem>> Items;
  // Gaps[j] stands before item j and leads to it, and on to Gaps[j + 1]
  // when item j may be left out: a chain of optional items then links in
  // as many transitions as it has items, where linking every item to every
  // later one it can reach would take their square, and so would each key.
  std::vector<std::unique_ptr<TcxRegExprBlockState>> Gaps;
};

class TcxRegExprParserAlts {
 public:
  TcxRegExprParserAlt* Add() {
    Items.push_back(std::make_unique<TcxRegExprParserAlt>());
    return Items.back().get();
  }
  TcxRegExprParserAlt* Last() const noexcept { return Items.empty() ? nullptr : Items.back().get(); }
  std::vector<std::unique_ptr<TcxRegExprParserAlt>> Items;
};

namespace {

class TcxRegExprParserSimpleItem final : public TcxRegExprParserItem {
 public:
  TcxRegExprParserSimpleItem(std::unique_ptr<TcxRegExprSimpleState> state, TcxRegExprQuantifier q = qSimple)
      : TcxRegExprParserItem(q), State(std::move(state)) {}
  bool CanMatchEmpty() const override { return AllowsNone(); }
  std::unique_ptr<TcxRegExprParserItem> Duplicate() const override {
    return std::make_unique<TcxRegExprParserSimpleItem>(State->Duplicate(), Quantifier);
  }
  std::string Describe() const override { return std::string("item --> ") + QuantifierText(Quantifier) + "\r\n"; }
  void FlagFinal() override { State->Final = true; }
  TcxRegExprState* Entry() noexcept override { return State.get(); }
  TcxRegExprState* Exit() noexcept override { return State.get(); }
  int StateCount() const noexcept override { return 1; }
  int Depth() const noexcept override { return 0; }
  std::unique_ptr<TcxRegExprSimpleState> State;
};

void FlagFinalAlts(TcxRegExprParserAlts& alts, bool prefixes = false);

class TcxRegExprParserBlockItem final : public TcxRegExprParserItem {
 public:
  explicit TcxRegExprParserBlockItem(TcxRegExprQuantifier q = qSimple, bool prefixes = false)
      : TcxRegExprParserItem(q), Prefixes(prefixes) {}
  bool CanMatchEmpty() const override {
    if (AllowsNone()) return true;
    return std::any_of(Alts.Items.begin(), Alts.Items.end(), [](const auto& a) { return a->CanMatchEmpty(); });
  }
  std::unique_ptr<TcxRegExprParserItem> Duplicate() const override {
    auto r = std::make_unique<TcxRegExprParserBlockItem>(Quantifier, Prefixes);
    for (const auto& a : Alts.Items) r->Alts.Items.push_back(a->Duplicate());
    r->FStates = FStates;
    r->FDepth = FDepth;
    return r;
  }
  std::string Describe() const override {
    if (Prefixes) return DescribeChain();
    std::string s = "<Start_Block>\r\n";
    for (const auto& a : Alts.Items) s += a->Describe();
    return s + "<Finish_Block> --> " + QuantifierText(Quantifier) + "\r\n";
  }
  void FlagFinal() override { FlagFinalAlts(Alts, Prefixes); }
  TcxRegExprState* Entry() noexcept override { return &EntryState; }
  TcxRegExprState* Exit() noexcept override { return &ExitState; }
  int StateCount() const noexcept override { return FStates; }
  int Depth() const noexcept override { return FDepth; }
  // Recomputes size and depth of the whole subtree (for copies of a group
  // that was still open, whose cached figures were not final).
  void MeasureDeep() noexcept {
    for (const auto& a : Alts.Items)
      for (const auto& i : a->Items)
        if (auto* b = dynamic_cast<TcxRegExprParserBlockItem*>(i.get())) b->MeasureDeep();
    Measure();
  }
  // Recomputes size and depth from the direct children.
  void Measure() noexcept {
    FStates = 2;
    FDepth = 1;
    for (const auto& a : Alts.Items)
      for (const auto& i : a->Items) {
        FStates += i->StateCount();
        FDepth = std::max(FDepth, i->Depth() + 1);
      }
  }

  TcxRegExprParserAlts Alts;
  TcxRegExprBlockState EntryState;
  TcxRegExprBlockState ExitState;
  // The optional places of a counted repetition, x(x(x)?)? written flat:
  // one alternative, after each of whose items the block may end. The
  // places match in order all the same, but the tree stays shallow
  // however many there are, and a step past the last place goes straight
  // to the block's exit instead of through one exit per place.
  bool Prefixes;

 private:
  // As the nested blocks it stands for.
  std::string DescribeChain() const {
    std::string head, tail;
    const auto& items = Alts.Items.front()->Items;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      head += "<Start_Block>\r\n<Start_Alt>\r\n" + items[i]->Describe();
      tail = std::string("<Finish_Alt>\r\n<Finish_Block> --> ") + QuantifierText(i ? qQuestion : Quantifier) +
             "\r\n" + tail;
    }
    return head + (items.empty() ? std::string() : items.back()->Describe()) + tail;
  }

  int FStates = 2;
  int FDepth = 1;
};

// A state is final when what follows it in the pattern can match the empty
// text: the items after it in its alternative, and after its groups in
// theirs. With prefixes, every item may end its alternative.
void FlagFinalAlts(TcxRegExprParserAlts& alts, bool prefixes) {
  for (const auto& alt : alts.Items) {
    for (auto it = alt->Items.rbegin(); it != alt->Items.rend(); ++it) {
      (*it)->FlagFinal();
      if (!prefixes && !(*it)->CanMatchEmpty()) break;
    }
  }
}

// The entries an alternative can start with from item start on: that
// item's, and the following items' while the ones before may be left out
// (through the alternative's gap states when there is more than one).
void AddFirstEntries(TcxRegExprState* from, TcxRegExprParserAlt& alt, size_t start = 0) {
  if (start >= alt.Items.size()) return;
  if (!alt.Items[start]->AllowsNone()) {
    from->AddState(alt.Items[start]->Entry());
    return;
  }
  if (alt.Gaps.empty()) {
    const size_t n = alt.Items.size();
    alt.Gaps.resize(n);
    for (auto& gap : alt.Gaps) gap = std::make_unique<TcxRegExprBlockState>();
    for (size_t j = 0; j < n; ++j) {
      alt.Gaps[j]->AddState(alt.Items[j]->Entry());
      if (alt.Items[j]->AllowsNone() && j + 1 < n) alt.Gaps[j]->AddState(alt.Gaps[j + 1].get());
    }
  }
  from->AddState(alt.Gaps[start].get());
}

void LinkAlts(TcxRegExprParserAlts& alts);

void LinkBlock(TcxRegExprParserBlockItem& block) {
  bool passable = false;
  for (const auto& alt : block.Alts.Items) {
    AddFirstEntries(&block.EntryState, *alt);
    if (alt->AllowsNone()) passable = true;
  }
  if (passable) block.EntryState.AddState(&block.ExitState);
  LinkAlts(block.Alts);
  for (const auto& alt : block.Alts.Items) {
    for (auto it = alt->Items.rbegin(); it != alt->Items.rend(); ++it) {
      (*it)->Exit()->AddState(&block.ExitState);
      if (!block.Prefixes && !(*it)->AllowsNone()) break;
    }
  }
}

void LinkAlts(TcxRegExprParserAlts& alts) {
  for (const auto& alt : alts.Items) {
    auto& items = alt->Items;
    for (size_t i = 0; i < items.size(); ++i) {
      TcxRegExprParserItem& item = *items[i];
      AddFirstEntries(item.Exit(), *alt, i + 1);
      if (item.AllowsMany()) item.Exit()->AddState(item.Entry());
      if (auto* block = dynamic_cast<TcxRegExprParserBlockItem*>(&item)) LinkBlock(*block);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Automaton

class TcxRegExprAutomat {
 public:
  TcxRegExprAutomat(TcxRegExpr* owner, std::unique_ptr<TcxRegExprParserAlts> tree)
      : FOwner(owner), FTree(std::move(tree)), FStart(nullptr) {
    LinkAlts(*FTree);
    FlagFinalAlts(*FTree);
    for (const auto& alt : FTree->Items) {
      AddFirstEntries(&FStart, *alt);
      // Only items whose own quantifier allows none make the empty input
      // complete: a plain group with an empty-matching body does not.
      if (std::all_of(alt->Items.begin(), alt->Items.end(), [](const auto& i) { return i->AllowsNone(); }))
        FStart.Final = true;
    }
    FCurrent.push_back(&FStart);
  }

  bool Advance(char& ch, bool caseInsensitive) {
    const char typed = ch;
    char out = typed;
    bool replaced = false;
    TcxRegExprStates next;
    // Every state tests the character as typed; the pattern's own case
    // comes from the first test that changed it.
    Collect(FCurrent, [&](TcxRegExprSimpleState* s) {
      char c = typed;
      if (!s->Item || !s->Item->Accepts(c, caseInsensitive)) return;
      next.push_back(s);
      if (!replaced && c != typed) {
        out = c;
        replaced = true;
      }
    });
    if (next.empty()) return false;
    FHistory.push_back(std::move(FCurrent));
    FInserted.push_back(false);
    FCurrent = std::move(next);
    ch = out;
    return true;
  }

  bool StepBack() {
    if (FHistory.empty()) return false;
    FCurrent = std::move(FHistory.back());
    FHistory.pop_back();
    FInserted.pop_back();
    return true;
  }

  void Restart() {
    FHistory.clear();
    FInserted.clear();
    FCurrent.assign(1, &FStart);
  }

  bool IsFinal() const { return HasFinal(FCurrent); }
  bool AtStart() const { return !FCurrent.empty() && FCurrent.front() == &FStart; }

  // Each inserted literal brings the input closer to a complete match, so
  // this ends. One key inserts what fits in a bounded amount of work; the
  // compile refuses a pattern whose forced literals need more from any
  // state (KeysStayCheap), so the cut is a last guard.
  static constexpr rtl::Int64 InsertWork = 100000;

  // False when a literal event compiled the engine again, moved it or
  // freed it: neither this automaton nor the engine may be touched then.
  bool InsertLiterals() {
    const rtl::Int64 start = FFollowed;
    for (int guard = 0; guard <= TcxRegExpr::MaxStates && !HasFinal(FCurrent); ++guard) {
      if (FFollowed - start > InsertWork) return true;
      TcxRegExprStates next = NextStates(FCurrent);
      char c;
      if (!IsSingleLiteral(next, c)) return true;
      FHistory.push_back(std::move(FCurrent));
      FInserted.push_back(true);
      FCurrent = std::move(next);
      if (FOwner->OnLiteralInserted && !Fire([&] { FOwner->OnLiteralInserted(c); })) return false;
    }
    return true;
  }

  // Whether the mask edit can keep up with the pattern key by key. Every
  // key matches the text after the caret again, and the literals a pattern
  // forces are inserted within InsertWork; a pattern whose state sets grow
  // with the input (a{97,}{97,}: sets of thousands, 9,409 forced literals)
  // made each key cost the product of the two, and the forced literals
  // left over by one key were inserted again after the next, growing the
  // text. So a step, the states one character follows, must stay within
  // MaxStepWork, and a run of forced literals from any state within
  // InsertWork. The distinct state sets inputs lead to are walked, the
  // largest first, each class of characters tried case-folded (the widest
  // case); the walk is cut off after MaxWalkWork units, most patterns'
  // sets being met long before.
  static constexpr rtl::Int64 MaxStepWork = 1500;
  static constexpr rtl::Int64 MaxWalkWork = 500000;

  bool KeysStayCheap() {
    const rtl::Int64 followed = FFollowed;
    rtl::TFinally keepCount([&] { FFollowed = followed; });
    // A pattern with few transitions cannot pass either bound.
    std::vector<TcxRegExprSimpleState*> simples;
    rtl::Int64 transitions = 0;
    {
      std::vector<TcxRegExprState*> stack{&FStart};
      const uint32_t epoch = ++FEpoch;
      while (!stack.empty()) {
        TcxRegExprState* st = stack.back();
        stack.pop_back();
        if (st->Mark == epoch) continue;
        st->Mark = epoch;
        transitions += rtl::Int64(st->Next.size());
        stack.insert(stack.end(), st->Next.begin(), st->Next.end());
        if (!st->IsBlock()) simples.push_back(static_cast<TcxRegExprSimpleState*>(st));
      }
    }
    if (transitions * transitions <= InsertWork) return true;
    // The characters each state takes, case-folded: a character stands
    // for every character of its upper case.
    std::bitset<256> sameUpper[256];
    unsigned char upper[256];
    for (int c = 0; c < 256; ++c) upper[c] = (unsigned char)regexpr_locale::UpperChar(char(c));
    for (int c = 0; c < 256; ++c) sameUpper[upper[c]].set(size_t(c));
    std::vector<std::bitset<256>> masks;
    std::vector<std::bitset<256>> distinct;
    for (TcxRegExprSimpleState* simple : simples) {
      simple->Id = int(masks.size());
      std::bitset<256> mask;
      if (simple->Item)
        for (int c = 0; c < 256; ++c) {
          char ch = char(c);
          if (simple->Item->Accepts(ch, false)) mask |= sameUpper[upper[c]];
        }
      if (std::find(distinct.begin(), distinct.end(), mask) == distinct.end()) distinct.push_back(mask);
      masks.push_back(mask);
    }
    // Characters that no state tells apart make one class; one character
    // of each class stands for it.
    std::vector<int> classes;
    {
      std::set<std::vector<bool>> signatures;
      for (int c = 0; c < 256; ++c) {
        std::vector<bool> signature(distinct.size());
        for (size_t m = 0; m < distinct.size(); ++m) signature[m] = distinct[m].test(size_t(c));
        if (signatures.insert(std::move(signature)).second) classes.push_back(c);
      }
    }

    // Each set met: its step and, when it forces a literal, the set that
    // literal leads to.
    struct TSetInfo {
      rtl::Int64 Step = 0;
      const TcxRegExprStates* Forced = nullptr;
    };
    std::set<TcxRegExprStates> seen;
    std::map<const TcxRegExprStates*, TSetInfo> infos;
    auto smaller = [](const TcxRegExprStates* a, const TcxRegExprStates* b) { return a->size() < b->size(); };
    std::priority_queue<const TcxRegExprStates*, std::vector<const TcxRegExprStates*>, decltype(smaller)> queue(
        smaller);
    queue.push(&*seen.insert(TcxRegExprStates{&FStart}).first);
    rtl::Int64 work = 0;
    while (!queue.empty() && work <= MaxWalkWork) {
      const TcxRegExprStates* set = queue.top();
      queue.pop();
      const rtl::Int64 before = FFollowed;
      TcxRegExprStates candidates = NextStates(*set);
      TSetInfo& info = infos[set];
      info.Step = FFollowed - before;
      if (info.Step > MaxStepWork) return false;
      work += info.Step + rtl::Int64(classes.size() * (candidates.size() + 1));
      char literal;
      const bool forced = !HasFinal(*set) && IsSingleLiteral(candidates, literal);
      for (const int c : classes) {
        TcxRegExprStates next;
        for (TcxRegExprSimpleState* s : candidates)
          if (masks[size_t(s->Id)].test(size_t(c))) next.push_back(s);
        if (next.empty()) continue;
        std::sort(next.begin(), next.end(), std::less<>());
        auto [it, added] = seen.insert(std::move(next));
        if (added) queue.push(&*it);
        if (forced && it->size() == candidates.size()) info.Forced = &*it;
      }
    }
    // The work of each run of forced literals, as InsertLiterals follows it.
    std::map<const TcxRegExprStates*, rtl::Int64> runs;
    for (const auto& [head, unused] : infos) {
      std::vector<const TcxRegExprStates*> path;
      rtl::Int64 tail = 0;
      for (const TcxRegExprStates* s = head; s;) {
        if (auto known = runs.find(s); known != runs.end()) {
          tail = known->second;
          break;
        }
        auto it = infos.find(s);
        if (it == infos.end() || path.size() > infos.size()) break;
        path.push_back(s);
        s = it->second.Forced;
      }
      for (auto p = path.rbegin(); p != path.rend(); ++p) {
        const TSetInfo& info = infos[*p];
        tail = info.Step + (info.Forced ? tail : 0);
        if (tail > InsertWork) return false;
        runs[*p] = tail;
      }
    }
    return true;
  }

  // False as InsertLiterals.
  bool RemoveLiterals() {
    char c;
    while (!FHistory.empty()) {
      // A literal inserted here is known to be one: taking it back needs
      // no second look at the states before it.
      if (!FInserted.back()) {
        if (!IsSingleLiteral(FCurrent, c)) return true;
        char d;
        const TcxRegExprStates& prev = FHistory.back();
        if (!IsSingleLiteral(NextStates(prev), d) || HasFinal(prev)) return true;
      }
      FCurrent = std::move(FHistory.back());
      FHistory.pop_back();
      FInserted.pop_back();
      if (FOwner->OnLiteralRemoved && !Fire([&] { FOwner->OnLiteralRemoved(); })) return false;
    }
    return true;
  }

  // Runs a literal event, which may compile the engine again, restart or
  // move it, or free it: true when this automaton is left as it was.
  template <class F>
  bool Fire(F Event) {
    TcxRegExpr* engine = FOwner;
    const rtl::TObjectWatch alive(engine);
    const rtl::Int64 discards = engine->FDiscards;
    const size_t depth = FHistory.size();
    Event();
    return alive.Alive() && engine->FDiscards == discards && FHistory.size() == depth;
  }

 private:
  static bool HasFinal(const TcxRegExprStates& set) {
    return std::any_of(set.begin(), set.end(), [](const TcxRegExprSimpleState* s) { return s->Final; });
  }

  static bool IsSingleLiteral(const TcxRegExprStates& set, char& c) {
    if (set.empty()) return false;
    for (size_t i = 0; i < set.size(); ++i) {
      char x;
      if (!set[i]->Item || !set[i]->Item->Literal(x)) return false;
      if (i == 0)
        c = x;
      else if (x != c)
        return false;
    }
    return true;
  }

  // The character-testing states the next character could enter.
  TcxRegExprStates NextStates(const TcxRegExprStates& set) {
    TcxRegExprStates r;
    Collect(set, [&](TcxRegExprSimpleState* s) { r.push_back(s); });
    return r;
  }

  // Visits, in successor order, every simple state reachable from the
  // members of set through block states, each once. Iterative and marked,
  // so neither long chains nor cycles of block states can exhaust the stack.
  template <class F>
  void Collect(const TcxRegExprStates& set, F&& visit) {
    const uint32_t epoch = ++FEpoch;
    std::vector<TcxRegExprState*>& stack = FStack;
    for (TcxRegExprSimpleState* member : set) {
      stack.assign(member->Next.rbegin(), member->Next.rend());
      while (!stack.empty()) {
        TcxRegExprState* s = stack.back();
        stack.pop_back();
        ++FFollowed;
        if (s->Mark == epoch) continue;
        s->Mark = epoch;
        if (s->IsBlock())
          stack.insert(stack.end(), s->Next.rbegin(), s->Next.rend());
        else
          visit(static_cast<TcxRegExprSimpleState*>(s));
      }
    }
  }

  TcxRegExpr* FOwner;
  std::unique_ptr<TcxRegExprParserAlts> FTree;
  TcxRegExprSimpleState FStart;
  TcxRegExprStates FCurrent;
  std::vector<TcxRegExprStates> FHistory;
  std::vector<bool> FInserted;  // per history entry: left by an inserted literal
  std::vector<TcxRegExprState*> FStack;
  uint32_t FEpoch = 0;

 public:
  rtl::Int64 FFollowed = 0;
};

// ---------------------------------------------------------------------------
// Lexer

namespace {

struct TSourceReader {
  const std::string& Src;
  size_t Pos = 0;
  rtl::Integer Line = 1;
  rtl::Integer Column = 0;

  // A line ends at CR LF, LF or CR alike: the next character is in column
  // 1 of the next line.
  bool Read(char& c) {
    if (Pos >= Src.size()) return false;
    c = Src[Pos++];
    if (c == '\r' || c == '\n') {
      if (c == '\r' || Pos < 2 || Src[Pos - 2] != '\r') ++Line;
      Column = 0;
    } else {
      ++Column;
    }
    return true;
  }
  bool Peek(size_t k, char& c) const {
    if (Pos + k >= Src.size()) return false;
    c = Src[Pos + k];
    return true;
  }
};

struct TLexer {
  TSourceReader R;
  TcxLexems& Out;
  std::function<void(rtl::Integer, rtl::Integer, const std::string&)> Error;

  void Add(TcxLexemKind kind, std::string text, rtl::Integer line, rtl::Integer column) {
    TcxLexem l;
    l.Kind = kind;
    l.Text = std::move(text);
    l.Line = rtl::Cardinal(line);
    l.Column = rtl::Cardinal(column);
    Out.Add(l);
  }
  void AddHere(TcxLexemKind kind, std::string text) { Add(kind, std::move(text), R.Line, R.Column); }

  void Run() {
    int depth = 0;
    char c;
    while (R.Read(c)) {
      if (IsBlank(c)) continue;
      switch (c) {
        case '\'': Quoted(); break;
        case '(':
          AddHere(lkSpecial, "(");
          ++depth;
          break;
        case ')':
          AddHere(lkSpecial, ")");
          --depth;
          break;
        case '*':
        case '+':
        case '?':
        case '|': AddHere(lkSpecial, std::string(1, c)); break;
        case '.': AddHere(lkAny, "."); break;
        case '/': AddHere(lkDateSeparator, "/"); break;
        case ':': AddHere(lkTimeSeparator, ":"); break;
        case '[':
          AddHere(lkSpecial, "[");
          Set();
          break;
        case '{':
          AddHere(lkSpecial, "{");
          Brace();
          break;
        case '\\': Escape(); break;
        default: AddHere(lkSymbol, std::string(1, c));
      }
    }
    if (depth > 0) Error(0, 0, Res1(scxRegExprMissing, ")"));
    if (depth < 0) Error(0, 0, Res1(scxRegExprUnnecessary, ")"));
  }

  // After an opening quote: every character to the closing quote is a
  // symbol; two quotes in a row are one quote.
  void Quoted() {
    char c;
    for (;;) {
      if (!R.Read(c)) {
        Error(R.Line, R.Column + 1, Res1(scxRegExprMissing, " ' "));
        return;
      }
      if (c == '\'') {
        char d;
        if (!R.Peek(0, d) || d != '\'') return;
        R.Read(d);
      }
      AddHere(lkSymbol, std::string(1, c));
    }
  }

  void Escape() {
    const rtl::Integer line = R.Line, column = R.Column;
    char c;
    if (!R.Read(c)) return;
    if (c >= '1' && c <= '9') return Add(lkReference, std::string(1, c), line, column);
    if (IsBlank(c)) return Error(R.Line, R.Column, Res(scxRegExprSpaceAfterBackSlash));
    switch (c) {
      case 'd': return Add(lkDigit, "d", line, column);
      case 'D': return Add(lkNotDigit, "D", line, column);
      case 'w': return Add(lkIdLetter, "w", line, column);
      case 'W': return Add(lkNotIdLetter, "W", line, column);
      case 's': return Add(lkSpace, "s", line, column);
      case 'S': return Add(lkNotSpace, "S", line, column);
      case 't': return Add(lkSymbol, "\t", line, column);
      case 'n': return Add(lkSymbol, "\n", line, column);
      case 'r': return Add(lkSymbol, "\r", line, column);
      case 'f': return Add(lkSymbol, "\f", line, column);
      case 'a': return Add(lkSymbol, "\a", line, column);
      case 'e': return Add(lkSymbol, "\x1b", line, column);
      case 'p': return Add(lkSymbol, std::string(1, regexpr_locale::DecimalSeparator()), line, column);
      case 'x': {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
          char h;
          if (!R.Read(h)) return Error(R.Line, R.Column + 1, Res(scxRegExprHexNumberExpected0));
          if (!IsHexDigit(h)) return Error(R.Line, R.Column, Res1(scxRegExprHexNumberExpected, std::string(1, h)));
          value = value * 16 + HexValue(h);
        }
        return Add(lkSymbol, std::string(1, char(value)), line, column);
      }
      default: return Add(lkSymbol, std::string(1, c), line, column);
    }
  }

  void Set() {
    bool first = true;
    char c;
    for (;;) {
      if (!R.Read(c)) return Error(R.Line, R.Column + 1, Res1(scxRegExprMissing, "]"));
      if (IsBlank(c)) continue;
      const bool wasFirst = first;
      first = false;
      switch (c) {
        case '\'': Quoted(); continue;
        case '/': AddHere(lkDateSeparator, "/"); continue;
        case ':': AddHere(lkTimeSeparator, ":"); continue;
        case '\\': Escape(); continue;
        case ']': AddHere(lkSpecial, "]"); return;
        default: break;
      }
      if (wasFirst && c == '^') {
        AddHere(lkSpecial, "^");
        continue;
      }
      if (!wasFirst && c == '-') {
        size_t k = 0;
        char d;
        while (R.Peek(k, d) && IsBlank(d)) ++k;
        if (!R.Peek(k, d)) {
          AddHere(lkSpecial, "-");
          return Error(R.Line, R.Column + 1, Res1(scxRegExprMissing, "]"));
        }
        AddHere(d == ']' ? lkSymbol : lkSpecial, "-");
        continue;
      }
      AddHere(lkSymbol, std::string(1, c));
    }
  }

  void Brace() {
    char c;
    for (;;) {
      if (!R.Read(c)) return Error(R.Line, R.Column + 1, Res1(scxRegExprMissing, "}"));
      if (IsBlank(c)) continue;
      if (IsDigit(c)) {
        const rtl::Integer line = R.Line, column = R.Column;
        std::string digits(1, c);
        char d;
        while (R.Peek(0, d) && IsDigit(d)) {
          R.Read(d);
          digits += d;
        }
        Add(lkInteger, digits, line, column);
        continue;
      }
      if (c == ',') {
        AddHere(lkSpecial, ",");
      } else if (c == '}') {
        AddHere(lkSpecial, "}");
        return;
      } else if (c == '\'') {
        Error(R.Line, R.Column, Res1(scxRegExprIllegalSymbol, " ' "));
      } else {
        Error(R.Line, R.Column, Res1(scxRegExprIllegalSymbol, std::string(1, c)));
      }
    }
  }
};

bool IsSpecial(const TcxLexem* l, char c) { return l && l->Kind == lkSpecial && l->Text.size() == 1 && l->Text[0] == c; }

}  // namespace

// ---------------------------------------------------------------------------
// Parser

struct TcxRegExpr::TParser {
  TParser(TcxRegExpr& engine, const TcxLexems& lexems) : Engine(engine), Lexems(lexems) {}
  TcxRegExpr& Engine;
  const TcxLexems& Lexems;
  int Cursor = 0;
  int Nesting = 0;
  int States = 0;
  // Groups by number, in the order of their opening parentheses. Items that
  // a repetition replaced are kept in Retired, so a later back-reference to
  // such a group copies the group as it was written, never freed memory.
  struct TGroup {
    TcxRegExprParserBlockItem* Block;
    int OpenedAt;  // States when it opened, while it is open; -1 once closed
  };
  std::vector<TGroup> Groups;
  std::vector<std::unique_ptr<TcxRegExprParserItem>> Retired;

  enum TAltEnd { aeEnd, aeMore, aeGroupEnd };

  const TcxLexem* Next() { return Cursor < Lexems.Count() ? &Lexems.Ref(Cursor++) : nullptr; }
  const TcxLexem* PeekLexem() const { return Cursor < Lexems.Count() ? &Lexems.Ref(Cursor) : nullptr; }
  void Error(const TcxLexem* at, const std::string& msg) {
    if (at)
      Engine.AddError(rtl::Integer(at->Line), rtl::Integer(at->Column), msg);
    else
      Engine.AddError(0, 0, msg);
  }
  // Makes room for count more states, or reports that the pattern is too big.
  bool Budget(int count, const TcxLexem* at) {
    if (count < 0 || States > MaxStates - count) {
      Error(at, Res(scxRegExprTooComplex));
      return false;
    }
    States += count;
    return true;
  }
  bool DepthOk(int depth, const TcxLexem* at) {
    if (depth <= MaxNesting) return true;
    Error(at, Res(scxRegExprTooComplex));
    return false;
  }

  std::unique_ptr<TcxRegExprParserAlts> Run() {
    auto alts = std::make_unique<TcxRegExprParserAlts>();
    while (ParseAlt(*alts->Add(), false) == aeMore) {
    }
    return alts;
  }

  std::unique_ptr<TcxRegExprParserItem> MakeSimple(std::unique_ptr<TcxRegExprItem> test, const TcxLexem* at) {
    if (!Budget(1, at)) return nullptr;
    return std::make_unique<TcxRegExprParserSimpleItem>(std::make_unique<TcxRegExprSimpleState>(std::move(test)));
  }

  static std::unique_ptr<TcxRegExprItem> ClassTest(const TcxLexem& l) {
    switch (l.Kind) {
      case lkAny: return std::make_unique<TcxRegExprAll>();
      case lkIdLetter: return std::make_unique<TcxRegExprIdLetter>(false);
      case lkNotIdLetter: return std::make_unique<TcxRegExprIdLetter>(true);
      case lkDigit: return std::make_unique<TcxRegExprDigit>(false);
      case lkNotDigit: return std::make_unique<TcxRegExprDigit>(true);
      case lkSpace: return std::make_unique<TcxRegExprSpace>(false);
      case lkNotSpace: return std::make_unique<TcxRegExprSpace>(true);
      case lkDateSeparator: return std::make_unique<TcxRegExprDateSeparator>();
      case lkTimeSeparator: return std::make_unique<TcxRegExprTimeSeparator>();
      default: return std::make_unique<TcxRegExprSymbol>(l.Text.empty() ? '\0' : l.Text[0]);
    }
  }

  TAltEnd ParseAlt(TcxRegExprParserAlt& alt, bool inGroup) {
    const TcxLexem* first = PeekLexem();
    if (!first) {
      Error(nullptr, Res(scxRegExprEmptyAlt));
      return aeEnd;
    }
    if (IsSpecial(first, '|')) {
      Next();
      Error(first, Res(scxRegExprEmptyAlt));
      return aeMore;
    }
    if (inGroup && IsSpecial(first, ')')) {
      Next();
      Error(first, Res(scxRegExprEmptyBlock));
      return aeGroupEnd;
    }
    // The current item is always the alternative's last one.
    auto current = [&]() -> TcxRegExprParserItem* { return alt.Items.empty() ? nullptr : alt.Items.back().get(); };
    auto append = [&](std::unique_ptr<TcxRegExprParserItem> item) {
      if (item) alt.Add(std::move(item));
    };
    // After a failed append the last item is not the current one.
    bool haveCurrent = false;
    while (const TcxLexem* l = Next()) {
      switch (l->Kind) {
        case lkSymbol:
          append(MakeSimple(ClassTest(*l), l));
          haveCurrent = current() != nullptr;
          continue;
        case lkAny:
        case lkIdLetter:
        case lkNotIdLetter:
        case lkDigit:
        case lkNotDigit:
        case lkSpace:
        case lkNotSpace:
        case lkDateSeparator:
        case lkTimeSeparator:
          append(MakeSimple(ClassTest(*l), l));
          haveCurrent = current() != nullptr;
          continue;
        case lkInteger: Error(l, Res(scxRegExprIllegalIntegerValue)); continue;
        case lkReference: {
          const size_t n = size_t(l->Text[0] - '0');
          if (n - 1 < Groups.size()) {
            // An open group has grown by at most the states made since it
            // opened; its cached figures are final only once it closes.
            const TGroup& g = Groups[n - 1];
            const int size = g.OpenedAt >= 0 ? States - g.OpenedAt + 2 : g.Block->StateCount();
            if (!Budget(size, l)) continue;
            auto copy = g.Block->Duplicate();
            if (g.OpenedAt >= 0) static_cast<TcxRegExprParserBlockItem*>(copy.get())->MeasureDeep();
            if (DepthOk(copy->Depth(), l)) {
              append(std::move(copy));
              haveCurrent = true;
            }
          } else {
            Error(l, Res(scxRegExprTooBigReferenceNumber));
          }
          continue;
        }
        default: break;
      }
      // Specials.
      const char c = l->Text.empty() ? '\0' : l->Text[0];
      switch (c) {
        case '(': {
          auto group = ParseGroup(l);
          if (group) {
            alt.Add(std::move(group));
            haveCurrent = true;
          }
          continue;
        }
        case ')':
          if (inGroup) return aeGroupEnd;
          Error(l, Res1(scxRegExprIllegalSymbol, ")"));
          continue;
        case '*':
        case '+':
        case '?': {
          if (!haveCurrent) {
            Error(l, Res1(scxRegExprIllegalQuantifier, std::string(1, c)));
            continue;
          }
          TcxRegExprParserItem* item = current();
          if (c != '?' && item->CanMatchEmpty()) {
            Error(l, Res(c == '*' ? scxRegExprCantUseStarQuantifier : scxRegExprCantUsePlusQuantifier));
            continue;
          }
          ApplyQuantifier(alt, c == '*' ? qStar : c == '+' ? qPlus : qQuestion, l);
          continue;
        }
        case '{': {
          if (!haveCurrent) {
            Error(l, Res(scxRegExprIncorrectParameterQuantifier));
            SkipBraces(nullptr);
            continue;
          }
          int n, m;
          if (ReadCounts(n, m)) ApplyRepetition(alt, n, m, l);
          continue;
        }
        case '[': {
          auto set = ParseSet();
          if (set) {
            alt.Add(std::move(set));
            haveCurrent = true;
          }
          continue;
        }
        case '|': return aeMore;
        case ']':
        case '}':
        case '-': Error(l, Res1(scxRegExprIllegalSymbol, std::string(1, c))); continue;
        default: continue;  // other specials are skipped
      }
    }
    return aeEnd;
  }

  std::unique_ptr<TcxRegExprParserBlockItem> ParseGroup(const TcxLexem* open) {
    if (!DepthOk(++Nesting, open) || !Budget(2, open)) {
      --Nesting;
      SkipGroup();
      return nullptr;
    }
    auto block = std::make_unique<TcxRegExprParserBlockItem>();
    const size_t number = Groups.size();
    Groups.push_back({block.get(), States - 2});
    while (ParseAlt(*block->Alts.Add(), true) == aeMore) {
    }
    Groups[number].OpenedAt = -1;
    --Nesting;
    block->Measure();
    if (!DepthOk(block->Depth(), open)) {
      Retired.push_back(std::move(block));  // still numbered: a reference may copy it
      return nullptr;
    }
    return block;
  }

  // Skips the lexemes of a group that is refused, to its closing bracket.
  void SkipGroup() {
    int depth = 1;
    while (const TcxLexem* l = Next()) {
      if (IsSpecial(l, '(')) ++depth;
      if (IsSpecial(l, ')') && --depth == 0) return;
    }
  }

  void ApplyQuantifier(TcxRegExprParserAlt& alt, TcxRegExprQuantifier q, const TcxLexem* at) {
    TcxRegExprParserItem* item = alt.Items.back().get();
    if (item->HasPlainQuantifier()) {
      item->ReplaceQuantifier(q);
      return;
    }
    // A second quantifier wraps: a*? is (a*)?.
    if (!DepthOk(item->Depth() + 1, at) || !Budget(2, at)) return;
    auto wrapper = std::make_unique<TcxRegExprParserBlockItem>(q);
    wrapper->Alts.Add()->Add(std::move(alt.Items.back()));
    wrapper->Measure();
    alt.Items.back() = std::move(wrapper);
  }

  // Reads n and m of {n}, {n,} (m = -1) or {n,m}, after the brace.
  bool ReadCounts(int& n, int& m) {
    auto number = [&](const TcxLexem* l, int& value) {
      if (!l || l->Kind != lkInteger) return false;
      // Counts have an upper bound; longer digit runs never overflow.
      const std::string& t = l->Text;
      const size_t nz = t.find_first_not_of('0');
      if (nz != std::string::npos && t.size() - nz > 4) return false;
      value = nz == std::string::npos ? 0 : std::stoi(t.substr(nz));
      return value <= MaxRepeatCount;
    };
    const TcxLexem* l = Next();
    if (!number(l, n)) return FailCounts(l);
    l = Next();
    if (IsSpecial(l, '}')) {
      m = n;
      return true;
    }
    if (!IsSpecial(l, ',')) return FailCounts(l);
    l = Next();
    if (IsSpecial(l, '}')) {
      m = -1;
      return true;
    }
    if (!number(l, m) || m < n) return FailCounts(l);
    l = Next();
    if (!IsSpecial(l, '}')) return FailCounts(l);
    return true;
  }

  bool FailCounts(const TcxLexem* at) {
    Error(at, Res(scxRegExprIncorrectParameterQuantifier));
    SkipBraces(at);
    return false;
  }

  // After a malformed count: the rest of the braces says nothing more.
  void SkipBraces(const TcxLexem* last) {
    if (IsSpecial(last, '}')) return;
    while (const TcxLexem* l = Next())
      if (IsSpecial(l, '}')) return;
  }

  void ApplyRepetition(TcxRegExprParserAlt& alt, int n, int m, const TcxLexem* brace) {
    TcxRegExprParserItem* item = alt.Items.back().get();
    // An unbounded repetition puts * on a copy, so it is refused on an item
    // that can match empty, as * itself is.
    if (item->AllowsNone() || (m < 0 && item->CanMatchEmpty())) {
      Error(brace, Res(scxRegExprCantUseParameterQuantifier));
      return;
    }
    const int optional = m < 0 ? 1 : m - n;
    const int copies = n + optional;
    if (copies > 0 && item->StateCount() > (MaxStates - States) / copies) {
      Error(brace, Res(scxRegExprTooComplex));
      return;
    }
    // The block, the chain of optional places when there are several, and
    // the ? block around a last optional copy that has a quantifier.
    const int blocks = 1 + (optional > 1 ? 1 : 0) + (m > n && !item->HasPlainQuantifier() ? 1 : 0);
    if (!DepthOk(item->Depth() + blocks, brace) || !Budget(2 * blocks, brace)) return;
    States += item->StateCount() * copies;
    auto block = std::make_unique<TcxRegExprParserBlockItem>();
    TcxRegExprParserAlt* inner = block->Alts.Add();
    for (int i = 0; i < n; ++i) inner->Add(item->Duplicate());
    if (m < 0) {
      auto c = item->Duplicate();
      c->ReplaceQuantifier(qStar);
      inner->Add(std::move(c));
    } else if (m > n) {
      inner->Add(Chain(*item, n + 1, m));
    }
    block->Measure();
    Retired.push_back(std::move(alt.Items.back()));
    alt.Items.back() = std::move(block);
  }

  // The optional places from..to of {n,m}, (a(a(a)?)?)? for three: one
  // place is a copy with ?, several a block of prefixes whose last copy
  // has ?. A copy with a quantifier of its own keeps it inside a ? block,
  // as a second quantifier does: a+{0,1} is (a+)?, never a?.
  std::unique_ptr<TcxRegExprParserItem> Chain(const TcxRegExprParserItem& item, int from, int to) {
    std::unique_ptr<TcxRegExprParserItem> last = item.Duplicate();
    if (last->HasPlainQuantifier()) {
      last->ReplaceQuantifier(qQuestion);
    } else {
      auto wrapper = std::make_unique<TcxRegExprParserBlockItem>(qQuestion);
      wrapper->Alts.Add()->Add(std::move(last));
      wrapper->Measure();
      last = std::move(wrapper);
    }
    if (from == to) return last;
    auto chain = std::make_unique<TcxRegExprParserBlockItem>(qQuestion, true);
    TcxRegExprParserAlt* places = chain->Alts.Add();
    for (int place = from; place < to; ++place) places->Add(item.Duplicate());
    places->Add(std::move(last));
    chain->Measure();
    return chain;
  }

  std::unique_ptr<TcxRegExprParserItem> ParseSet() {
    const TcxLexem* l = Next();
    bool inverted = false;
    if (IsSpecial(l, '^')) {
      inverted = true;
      l = Next();
    }
    auto en = std::make_unique<TcxRegExprUserEnumeration>(inverted);
    if (!l || IsSpecial(l, ']')) {
      Error(l, Res(scxRegExprCantCreateEmptyEnum));
      return MakeSimple(std::move(en), l);
    }
    const TcxLexem* cur = l;
    while (cur && !IsSpecial(cur, ']')) {
      const TcxLexem* la = Next();
      if (IsSpecial(la, '-')) {
        const TcxLexem* end = Next();
        if (!end || IsSpecial(end, ']')) {
          // A range needs an end inside the set.
          Error(la, Res1(scxRegExprIllegalSymbol, "-"));
          cur = end;
          break;
        }
        const auto start = (unsigned char)(cur->Text.empty() ? 0 : cur->Text[0]);
        const auto finish = (unsigned char)(end->Text.empty() ? 0 : end->Text[0]);
        if (start < finish)
          en->Members.push_back(std::make_unique<TcxRegExprSubrange>(char(start), char(finish)));
        else
          Error(end, Res(scxRegExprSubrangeOrder));
        cur = Next();
        while (IsSpecial(cur, '-')) {
          Error(cur, Res1(scxRegExprIllegalSymbol, "-"));
          cur = Next();
        }
      } else {
        en->Members.push_back(ClassTest(*cur));
        cur = la;
      }
    }
    return MakeSimple(std::move(en), l);
  }
};

// ---------------------------------------------------------------------------
// The engine

TcxRegExpr::TcxRegExpr() {
  FErrors = rtl::Create<TcxRegExprErrors>();
  FSourceStream = rtl::Create<rtl::TMemoryStream>();
}

TcxRegExpr::~TcxRegExpr() {
  delete FAutomat;
  rtl::FreeAndNil(FErrors);
  rtl::FreeAndNil(FSourceStream);
}

void TcxRegExpr::Destruct() {
  Discard();
  inherited::Destruct();
}

void TcxRegExpr::AddError(rtl::Integer line, rtl::Integer column, const std::string& message) {
  FErrors->Add(rtl::Create<TcxRegExprError>(line, column, message));
}

void TcxRegExpr::Discard() {
  FSource.clear();
  FSourceStream->Clear();
  FErrors->Clear();
  FLexems.Clear();
  delete FAutomat;
  FAutomat = nullptr;
  ++FDiscards;
  FCompiled = false;
}

void TcxRegExpr::Compile(rtl::TStream* Stream) {
  if (FFirstCompile)
    FFirstCompile = false;
  else
    Discard();
  if (!Stream) {
    AddError(0, 0, Res(scxRegExprNotAssignedSourceStream));
    throw EcxRegExprError(FErrors);
  }
  // The whole stream, from its start, is the pattern.
  FSourceStream->CopyFrom(Stream, 0);
  FSource.assign(static_cast<const char*>(FSourceStream->Memory()), size_t(FSourceStream->Size()));
  CompileSource();
}

void TcxRegExpr::Compile(const std::string& pattern) {
  auto s = rtl::CreateOwned<rtl::TStringStream>(pattern);
  Compile(s.get());
}

rtl::TMemoryStream* TcxRegExpr::SourceStream() const noexcept { return FCompiled ? FSourceStream : nullptr; }

void TcxRegExpr::CompileSource() {
  if (std::all_of(FSource.begin(), FSource.end(), IsBlank)) {
    AddError(0, 0, Res(scxRegExprEmptySourceStream));
    throw EcxRegExprError(FErrors);
  }
  Lex();
  if (FErrors->Count() > 0) throw EcxRegExprError(FErrors);
  Parse();
  if (FErrors->Count() > 0) throw EcxRegExprError(FErrors);
  FCompiled = true;
  if (FAutoLiterals) FAutomat->InsertLiterals();
}

void TcxRegExpr::Lex() {
  TLexer lexer{TSourceReader{FSource}, FLexems,
               [this](rtl::Integer line, rtl::Integer column, const std::string& m) { AddError(line, column, m); }};
  lexer.Run();
}

void TcxRegExpr::Parse() {
  TParser parser(*this, FLexems);
  std::unique_ptr<TcxRegExprParserAlts> tree = parser.Run();
  if (FErrors->Count() > 0) return;
  FAutomat = new TcxRegExprAutomat(this, std::move(tree));
  // The check walks the pattern's state sets; a pattern compiled again (the
  // mask edit's second engines) is not walked twice.
  static thread_local std::string lastCheap;
  if (FSource == lastCheap) return;
  if (!FAutomat->KeysStayCheap())
    AddError(0, 0, Res(scxRegExprTooComplex));
  else
    lastCheap = FSource;
}

void TcxRegExpr::CheckCompiled() const {
  if (!FCompiled) throw EcxEditError(Res(scxRegExprNotCompiled));
}

bool TcxRegExpr::Advance(char& ch) {
  CheckCompiled();
  if (!FAutomat->Advance(ch, FCaseInsensitive)) return false;
  if (FAutoLiterals && !FAutomat->IsFinal()) FAutomat->InsertLiterals();
  return true;
}

std::string TcxRegExpr::AcceptedText(const std::string& text) {
  CheckCompiled();
  std::string accepted;
  for (char c : text) {
    char x = c;
    if (FAutomat->Advance(x, FCaseInsensitive)) accepted += c;
  }
  return accepted;
}

bool TcxRegExpr::StepBack() {
  CheckCompiled();
  // A literal event that compiled, moved or freed the engine ends the step.
  if (FAutoLiterals && !FAutomat->RemoveLiterals()) return false;
  return FAutomat->StepBack();
}

void TcxRegExpr::Restart() {
  CheckCompiled();
  FAutomat->Restart();
}

bool TcxRegExpr::IsFinal() const {
  CheckCompiled();
  return FAutomat->IsFinal();
}

bool TcxRegExpr::AtStart() const {
  CheckCompiled();
  return FAutomat->AtStart();
}

rtl::Int64 TcxRegExpr::TransitionsFollowed() const noexcept { return FAutomat ? FAutomat->FFollowed : 0; }

void TcxRegExpr::SetAutoLiterals(bool value) {
  FAutoLiterals = value;
  if (value && FCompiled) FAutomat->InsertLiterals();
}

}  // namespace editors
