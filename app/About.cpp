/*
 * Opens a link through the shell when a label is clicked, and registers the form's fields and
 * handlers under their names.
 */
#include "app/About.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/dialogs/Shell.h"

namespace app {

RTL_IMPLEMENT_CLASS(app::TForm2)

bool ShellOpen(const std::string& Target) {
  // An empty target fails here, before the shell is called.
  if (Target.empty()) return false;
  const auto result = reinterpret_cast<intptr_t>(
      win::ShellExecuteA(gui::Application->Handle(), "open", Target.c_str(), nullptr, nullptr, 0));
  // ShellExecute reports success as a value above 32, so 2 (file not found) gives false and 33
  // gives true.
  return result > 32;
}

void TForm2::lbl4Click(rtl::TObject*) { ShellOpen(ProductPage); }

void TForm2::lbl4MouseEnter(rtl::TObject*) { SetCursor(gui::crHandPoint); }

void TForm2::lbl4MouseLeave(rtl::TObject*) { SetCursor(gui::crDefault); }

namespace {

constexpr rtl::TFieldEntry kFields[] = {
    rtl::Field<&TForm2::Label1>("Label1"),
    rtl::Field<&TForm2::lbl1>("lbl1"),
    rtl::Field<&TForm2::Image1>("Image1"),
    rtl::Field<&TForm2::lbl4>("lbl4"),
};

constexpr rtl::TMethodEntry kMethods[] = {
    rtl::Method<&TForm2::lbl4Click>("lbl4Click"),
    rtl::Method<&TForm2::lbl4MouseEnter>("lbl4MouseEnter"),
    rtl::Method<&TForm2::lbl4MouseLeave>("lbl4MouseLeave"),
};

}  // namespace

// Runs as the About entry's start-up step in AppUnits, which pairs it with no finalizer.
void InitializeAbout() {
  rtl::RegisterFields(TForm2::StaticClass(), kFields);
  rtl::RegisterMethods(TForm2::StaticClass(), kMethods);
  rtl::RegisterClass(&TForm2::StaticClass());
}

}  // namespace app
