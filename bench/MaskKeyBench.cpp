// A key in a regular-expression mask edit, on the headless display: the
// widest masks the engine compiles, with a long text after the caret or a
// long run of forced literals, typed into at the start. The target is a key
// within about 10 ms whatever the mask. Each timed key is checked: the text
// it leaves must be the expected one, else the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <string>

#include "editors/EditorsUnits.h"
#include "editors/cxMaskEdit.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/user/Input.h"

namespace {

using namespace editors;

void StartUnits() {
  static rtl::TUnitRunner rtlUnits(rtl::RtlUnits());
  static rtl::TUnitRunner framework(gui::FrameworkUnits());
  static rtl::TUnitRunner editorUnits(editors::EditorsUnits());
  static bool started = false;
  if (started) return;
  started = true;
  rtlUnits.Initialize();
  framework.Initialize();
  editorUnits.Initialize();
  win::display::Headless().SetAutoAdvance(true);
}

// A focused extended regular-expression mask edit on a shown form.
class TMaskForm {
 public:
  explicit TMaskForm(const std::string& Mask) {
    StartUnits();
    FForm = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    FForm->SetBoundsRect({100, 100, 520, 260});
    Edit = rtl::Create<TcxMaskEdit>(FForm);
    Edit->SetBoundsRect({10, 10, 400, 31});
    Edit->SetParent(FForm);
    Edit->Properties()->SetMaskKind(emkRegExprEx);
    try {
      Edit->Properties()->SetEditMask(Mask);
    } catch (...) {
      FForm->Free();
      throw;
    }
    FForm->Show();
    Edit->SetFocus();
    Settle();
  }
  ~TMaskForm() { FForm->Free(); }
  TMaskForm(const TMaskForm&) = delete;
  TMaskForm& operator=(const TMaskForm&) = delete;

  void Type(const std::string& Text) {
    win::display::Headless().InjectText(Text);
    Settle();
  }
  void Key(uint8_t Vk) {
    win::display::Headless().InjectKey(Vk);
    Settle();
  }
  std::string Text() const { return Edit->InnerTextEdit()->GetText(); }

  TcxMaskEdit* Edit;

 private:
  static void Settle() {
    win::display::Headless().AdvanceClock(30);
    gui::Application->ProcessMessages();
  }
  gui::TForm* FForm;
};

// A key at the start of Typed, typed into Mask: the text after it is
// matched again, and what the key forces is typed.
void KeyAtTheStart(benchmark::State& state, const std::string& Mask, const std::string& Typed, char Key,
                   size_t Grows) {
  TMaskForm form(Mask);
  form.Type(Typed);
  const std::string before = form.Text();
  for (auto _ : state) {
    state.PauseTiming();
    form.Edit->SetEditValueProp(rtl::Variant(before));
    form.Key(win::VK_HOME);
    state.ResumeTiming();
    form.Type(std::string(1, Key));
    state.PauseTiming();
    if (form.Text().size() != before.size() + Grows) state.SkipWithError(("text " + form.Text().substr(0, 40)).c_str());
    state.ResumeTiming();
  }
}

// 300 words after the caret: sets of up to 100 states a character.
void WordsAfterTheCaret(benchmark::State& state) {
  std::string words;
  for (int i = 0; i < 50; ++i) words += "word ";
  KeyAtTheStart(state, "(\\w+\\s?){50}", words.substr(0, words.size() - 1), 'x', 1);
}
BENCHMARK(WordsAfterTheCaret)->Unit(benchmark::kMillisecond);

// 5,100 forced literals: typed again at the start, the tail no longer
// fits and goes.
void ForcedLiteralsAtTheStart(benchmark::State& state) { KeyAtTheStart(state, "(a{255}){20}", "", 'a', 0); }
BENCHMARK(ForcedLiteralsAtTheStart)->Unit(benchmark::kMillisecond);

// Nested unbounded repetitions just within what the engine compiles: the
// key and the 255 literals it forces go before the 256 already there.
void NestedRepetitions(benchmark::State& state) { KeyAtTheStart(state, "a{16,}{16,}", "", 'a', 256); }
BENCHMARK(NestedRepetitions)->Unit(benchmark::kMillisecond);

// The mask whose keys took 77 to 209 ms is refused when it is set.
void RefusedMask(benchmark::State& state) {
  for (auto _ : state) {
    bool refused = false;
    try {
      TMaskForm form("a{97,}{97,}");
    } catch (const EcxMaskEditError&) {
      refused = true;
    }
    if (!refused) state.SkipWithError("a{97,}{97,} was taken");
  }
}
BENCHMARK(RefusedMask)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
