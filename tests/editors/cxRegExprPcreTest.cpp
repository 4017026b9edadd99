// A generated cross-check of the mask engine against PCRE2 on the part of
// the dialect both speak: literals, ., \d, sets with ranges, groups,
// alternatives, ? * + and counted repetitions. PCRE2 is the reference for
// full matches (anchored, \z) and for viable prefixes (hard partial
// matches).
//
// The generator keeps out what the dialect defines differently:
// back-references, case-insensitive ranges and the locale atoms. The empty
// input is complete by the dialect's own rule: when some alternative has
// only items whose own quantifier allows none, so not for a plain group
// that can match empty, (a?) or a{0,2}.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editors/cxRegExpr.h"

using namespace editors;

namespace {

struct Pattern {
  std::string Ours, Pcre;
  bool Nullable = false;
  bool Optional = false;  // every item's own quantifier allows none
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : FRandom(seed) {}

  Pattern Alternatives(int depth) {
    Pattern p = Sequence(depth);
    const int more = Pick(4) == 0 ? 1 : 0;
    for (int i = 0; i < more; ++i) {
      const Pattern q = Sequence(depth);
      p.Ours += "|" + q.Ours;
      p.Pcre += "|" + q.Pcre;
      p.Nullable = p.Nullable || q.Nullable;
      p.Optional = p.Optional || q.Optional;
    }
    return p;
  }

 private:
  int Pick(int n) { return int(FRandom() % uint32_t(n)); }
  char Letter() { return "01ab"[Pick(4)]; }

  Pattern Sequence(int depth) {
    Pattern p;
    p.Nullable = p.Optional = true;
    const int items = 1 + Pick(3);
    for (int i = 0; i < items; ++i) {
      const Pattern q = Item(depth);
      p.Ours += q.Ours;
      p.Pcre += q.Pcre;
      p.Nullable = p.Nullable && q.Nullable;
      p.Optional = p.Optional && q.Optional;
    }
    return p;
  }

  Pattern Item(int depth) {
    Pattern a = Atom(depth);
    if (a.Nullable) {
      // An empty-matching group takes ? or bounded counts; * + and {n,}
      // are refused on it.
      switch (Pick(8)) {
        case 0:
        case 1: return Quantify(a, "?", true, true);
        case 2: return Quantify(a, "{" + std::to_string(Pick(2)) + "," + std::to_string(2 + Pick(2)) + "}", true);
        default: return a;
      }
    }
    switch (Pick(11)) {
      case 0: return Quantify(a, "?", true, true);
      case 1: return Quantify(a, "*", true, true);
      case 2: return Quantify(a, "+", false);
      case 3: {
        const int n = 1 + Pick(3);
        return Quantify(a, "{" + std::to_string(n) + "}", false);
      }
      case 4: {
        const int n = 1 + Pick(2);
        return Quantify(a, "{" + std::to_string(n) + ",}", false);
      }
      case 5: {
        const int n = 1 + Pick(2);
        const int m = n + Pick(3);
        return Quantify(a, "{" + std::to_string(n) + "," + std::to_string(m) + "}", false);
      }
      // Counts from 0 make a plain group that can match empty.
      case 6: return Quantify(a, "{0," + std::to_string(Pick(4)) + "}", true);
      default: return a;
    }
  }

  static Pattern Quantify(Pattern a, const std::string& q, bool nullable, bool optional = false) {
    a.Ours += q;
    a.Pcre += q;
    a.Nullable = nullable;
    a.Optional = optional;
    return a;
  }

  Pattern Atom(int depth) {
    const int kind = Pick(depth < 3 ? 6 : 4);
    switch (kind) {
      case 0: {
        const char c = Letter();
        return {std::string(1, c), std::string(1, c), false};
      }
      // PCRE2 10.42 misses the partial match of a bare "." under a count
      // ("0" against .{2}); a group around it is read correctly.
      case 1: return {".", "(?:.)", false};
      case 2: return {"\\d", "\\d", false};
      case 3: {
        std::string s = Pick(3) == 0 ? "[^" : "[";
        const int members = 1 + Pick(3);
        for (int i = 0; i < members; ++i) {
          if (Pick(2) == 0) {
            s += Letter();
          } else {
            const int lo = Pick(3), hi = lo + 1 + Pick(3 - lo);
            s += std::string(1, "01ab"[lo]) + "-" + "01ab"[hi];
          }
        }
        s += "]";
        return {s, s, false};
      }
      default: {
        const Pattern inner = Alternatives(depth + 1);
        return {"(" + inner.Ours + ")", "(?:" + inner.Pcre + ")", inner.Nullable};
      }
    }
  }

  std::mt19937 FRandom;
};

class PcreReference {
 public:
  explicit PcreReference(const std::string& pattern) {
    const std::string whole = "(?:" + pattern + ")\\z";
    int error;
    PCRE2_SIZE offset;
    FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(whole.c_str()), whole.size(), PCRE2_DOTALL, &error,
                          &offset, nullptr);
    FData = FCode ? pcre2_match_data_create_from_pattern(FCode, nullptr) : nullptr;
  }
  ~PcreReference() {
    pcre2_match_data_free(FData);
    pcre2_code_free(FCode);
  }
  bool Valid() const { return FCode != nullptr; }
  bool Full(const std::string& s) { return Run(s, PCRE2_ANCHORED) >= 0; }
  bool Viable(const std::string& s) {
    const int rc = Run(s, PCRE2_ANCHORED | PCRE2_PARTIAL_HARD);
    return rc >= 0 || rc == PCRE2_ERROR_PARTIAL;
  }

 private:
  // The DFA matcher: nested counts of groups that can match empty make the
  // backtracking one run out of its match limit, which reads as no match.
  int Run(const std::string& s, uint32_t options) {
    int workspace[4096];
    const int rc = pcre2_dfa_match(FCode, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, options, FData,
                                   nullptr, workspace, 4096);
    EXPECT_TRUE(rc >= 0 || rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) << rc;
    return rc;
  }
  pcre2_code* FCode = nullptr;
  pcre2_match_data* FData = nullptr;
};

// Walks every input over the alphabet up to MaxLength characters, typing
// and stepping back, and compares each prefix with the reference.
struct Walker {
  TcxRegExpr* R;
  PcreReference& Ref;
  const std::string& Label;
  bool EmptyComplete;
  int Mismatches = 0;
  static constexpr size_t MaxLength = 4;

  void Walk(std::string& input) {
    if (R->IsFinal() != (input.empty() ? EmptyComplete : Ref.Full(input))) Report("complete", input);
    if (input.size() == MaxLength) return;
    for (char c : std::string("01ab2")) {
      char typed = c;
      const bool advanced = R->Advance(typed);
      input += c;
      if (advanced != Ref.Viable(input)) Report("viable", input);
      if (advanced) {
        Walk(input);
        ASSERT_TRUE(R->StepBack());
      }
      input.pop_back();
    }
  }
  void Report(const char* what, const std::string& input) {
    if (++Mismatches <= 5) ADD_FAILURE() << Label << ": " << what << " differs on \"" << input << '"';
  }
};

// Compiles Ours and walks every input against PCRE2's reading of Pcre;
// false when Ours does not compile.
bool AgreesWithPcre(TcxRegExpr* R, const std::string& Ours, const std::string& Pcre, bool EmptyComplete,
                    const std::string& Label) {
  try {
    R->Compile(Ours);
  } catch (const EcxRegExprError& e) {
    ADD_FAILURE() << Label << ": " << e.Errors->Items(0)->FullText();
    return false;
  }
  PcreReference ref(Pcre);
  EXPECT_TRUE(ref.Valid()) << Pcre;
  if (!ref.Valid()) return false;
  Walker w{R, ref, Label, EmptyComplete};
  std::string input;
  w.Walk(input);
  EXPECT_EQ(w.Mismatches, 0) << Label;
  return true;
}

// Counts on an item that has a quantifier of its own: each copy keeps it,
// the optional ones too ((a+)?, never a?). The generator quantifies atoms
// only, so these are written out. None completes on the empty input: the
// count is a plain group.
TEST(cxRegExprPcre, CountsOnQuantifiedItemsAgreeWithPcre2) {
  const struct {
    const char* Ours;
    const char* Pcre;
  } cases[] = {
      {"a+{0,1}", "(?:a+){0,1}"},        {"(ab)+{0,1}", "(?:(?:ab)+){0,1}"},
      {"a+{0,1}b", "(?:a+){0,1}b"},      {"a+{2}", "(?:a+){2}"},
      {"a+{1,3}", "(?:a+){1,3}"},        {"a+{2,}", "(?:a+){2,}"},
      {"(a|b)+{0,2}", "(?:(?:a|b)+){0,2}"}, {"1a+{1,2}b", "1(?:a+){1,2}b"},
      {"[ab]+{0,3}0", "(?:[ab]+){0,3}0"},
  };
  TcxRegExpr* r = rtl::Create<TcxRegExpr>();
  for (const auto& c : cases) AgreesWithPcre(r, c.Ours, c.Pcre, false, c.Ours);
  r->Free();
}

TEST(cxRegExprPcre, GeneratedPatternsAgreeWithPcre2) {
  TcxRegExpr* r = rtl::Create<TcxRegExpr>();
  Generator gen(20240611);
  int compared = 0;
  for (int i = 0; i < 10000; ++i) {
    const Pattern p = gen.Alternatives(0);
    if (AgreesWithPcre(r, p.Ours, p.Pcre, p.Optional, "pattern " + std::to_string(i) + " " + p.Ours)) ++compared;
  }
  EXPECT_EQ(compared, 10000);
  r->Free();
}

}  // namespace
