/*
 * Compiles fuzzer bytes as a mask pattern and types characters into the compiled engine, aborting
 * when its answers contradict its state. Each call builds its own engine, freed on every return,
 * so no state passes between inputs. Both entry points compile through TryCompile, where a refused
 * pattern is a normal end of the run.
 */
#include "RegExprFuzz.h"

#include <cstdlib>
#include <string>

#include "editors/cxRegExpr.h"

namespace fuzz {

namespace {

// Aborts (a finding) when the engine breaks one of its promises.
void Check(bool ok) {
  if (!ok) std::abort();
}

class TCounter : public rtl::TObject {
 public:
  void Inserted(char) { ++Count; }
  int Count = 0;
};

struct Engine {
  editors::TcxRegExpr* R = rtl::Create<editors::TcxRegExpr>();
  ~Engine() { R->Free(); }
};

// Only EcxRegExprError counts as a refusal, and it must bring at least one error with text and
// leave the engine uncompiled; other exceptions pass through.
bool TryCompile(editors::TcxRegExpr* r, const std::string& pattern) {
  try {
    r->Compile(pattern);
    return true;
  } catch (const editors::EcxRegExprError& e) {
    Check(e.Errors && e.Errors->Count() > 0 && !r->IsCompiled());
    for (int i = 0; i < e.Errors->Count(); ++i) Check(!e.Errors->Items(i)->FullText().empty());
    return false;
  }
}

}  // namespace

int RegExprCompile(const uint8_t* data, size_t size) {
  Engine e;
  const std::string pattern(reinterpret_cast<const char*>(data), size);
  if (!TryCompile(e.R, pattern)) return 0;
  Check(e.R->IsCompiled() && e.R->AtStart());
  const std::string probe = "0123456789/:. abcXYZ";
  for (char c : probe) {
    char x = c;
    e.R->Advance(x);
  }
  e.R->Restart();
  Check(e.R->AtStart());
  return 0;
}

int RegExprMatch(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Engine e;
  e.R->SetCaseInsensitive(data[0] & 1);
  e.R->SetAutoLiterals(data[0] & 2);
  Check(e.R->CaseInsensitive() == bool(data[0] & 1) && e.R->AutoLiterals() == bool(data[0] & 2));
  size_t i = 1;
  std::string pattern;
  while (i < size && data[i] != 0) pattern += char(data[i++]);
  // Steps over the 0x00 that ended the pattern; without one, i passes size and nothing is typed.
  // Bytes 01 61 00 61 08 give the case-insensitive pattern "a", type 'a', then step back.
  ++i;
  TCounter* counter = rtl::Create<TCounter>();
  e.R->OnLiteralInserted = editors::TcxRegExprLiteralInsertedEvent(counter, &TCounter::Inserted);
  struct FreeCounter {
    TCounter* C;
    ~FreeCounter() { C->Free(); }
  } freeCounter{counter};
  if (!TryCompile(e.R, pattern)) return 0;
  for (; i < size; ++i) {
    const char c = char(data[i]);
    if (c == 0x08) {
      e.R->StepBack();
    } else if (c == 0x7F) {
      e.R->Restart();
      Check(e.R->AtStart());
    } else if (c == 0x1A) {
      // A 0x1A as the last byte gives an empty rest.
      const std::string rest(reinterpret_cast<const char*>(data + i + 1), size - i - 1);
      const std::string accepted = e.R->AcceptedText(rest);
      Check(accepted.size() <= rest.size());
      break;
    } else {
      char x = c;
      const bool wasFinal = e.R->IsFinal();
      if (!e.R->Advance(x)) Check(e.R->IsFinal() == wasFinal);  // a refusal changes nothing
    }
  }
  return 0;
}

}  // namespace fuzz
