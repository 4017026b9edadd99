// A program that ends with editors on show, as Tesselor's main does: the
// units start in one runner, a form holding a mask edit and a text edit is
// shown with the focus in one of them, and the units finish. Arguments: who
// owns the form ("none" or "application") and which editor has the focus
// ("mask" or "text"). Exit code 0 when it ended cleanly; 3 when an editor's
// code ran after the editors' units had finished.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/EditorsUnits.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/Forms.h"
#include "platform/framework/FrameworkUnits.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/UnitRunner.h"

namespace probe {

// Set by a unit that starts just before the editors' units, so it finishes
// just after the last of them.
bool EditorsFinished = false;

void RanAfterTheEditorsFinished(const char* What) {
  if (!EditorsFinished) return;
  std::fprintf(stderr, "%s ran after the editors' units finished\n", What);
  std::fflush(stderr);
  std::_Exit(3);
}

// A text edit that says when its own code runs too late.
class TProbeTextEdit : public editors::TcxTextEdit {
  RTL_DECLARE_CLASS(TProbeTextEdit, editors::TcxTextEdit)
 public:
  using editors::TcxTextEdit::TcxTextEdit;

 protected:
  void Destruct() override {
    RanAfterTheEditorsFinished("A text edit's destructor");
    inherited::Destruct();
  }
  void FocusChanged() override {
    RanAfterTheEditorsFinished("A text edit's focus change");
    inherited::FocusChanged();
  }
};

struct TFocusWatch : rtl::TObject {
  void Changed(rtl::TObject*) { RanAfterTheEditorsFinished("An editor's OnFocusChanged"); }
};

}  // namespace probe

RTL_IMPLEMENT_CLASS(probe::TProbeTextEdit)

int main(int argc, char** argv) {
  const std::string owner = argc > 1 ? argv[1] : "none", focus = argc > 2 ? argv[2] : "mask";
  if ((owner != "none" && owner != "application") || (focus != "mask" && focus != "text")) {
    std::fprintf(stderr, "usage: %s none|application mask|text\n", argv[0]);
    return 2;
  }
  std::vector<rtl::TUnitEntry> units = rtl::RtlUnits();
  units.insert(units.end(), gui::FrameworkUnits().begin(), gui::FrameworkUnits().end());
  units.push_back({"EditorsFinished", [] {}, [] { probe::EditorsFinished = true; }});
  units.insert(units.end(), editors::EditorsUnits().begin(), editors::EditorsUnits().end());
  rtl::TUnitRunner runner(units);
  runner.Initialize();
  gui::Application->Initialize();

  auto* form = rtl::Create<gui::TForm>(owner == "application" ? gui::Application : nullptr, gui::CreateNew);
  form->SetBounds(40, 40, 300, 120);
  probe::TFocusWatch watch;
  auto* mask = rtl::Create<editors::TcxMaskEdit>(form);
  mask->SetBounds(8, 8, 200, 21);
  mask->Properties()->SetEditMask("(999)000-0000;1;_");
  mask->SetOnFocusChanged(rtl::TNotifyEvent(&watch, &probe::TFocusWatch::Changed));
  mask->SetParent(form);
  auto* text = rtl::Create<probe::TProbeTextEdit>(form);
  text->SetBounds(8, 40, 200, 21);
  text->SetText("text");
  text->SetOnFocusChanged(rtl::TNotifyEvent(&watch, &probe::TFocusWatch::Changed));
  text->SetParent(form);
  form->Show();
  (focus == "mask" ? static_cast<gui::TWinControl*>(mask) : text)->SetFocus();
  gui::Application->ProcessMessages();

  runner.Finalize();
  return 0;
}
