// The skin demo's form with extended borders: see BordersDemo.h.
#include "tests/skin_demo/BordersDemo.h"

#include <cstdio>

#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/support/FrameworkDemo.h"

namespace skindemo {

namespace {

struct TBordersReporter : rtl::TObject {
  void Closed(rtl::TObject*, gui::TCloseAction&) {
    std::printf("CLOSE bordered\n");
    // Output to a pipe is held in a buffer, so the line is pushed out at once for a reader waiting
    // on it.
    std::fflush(stdout);
  }
  void Resized(rtl::TObject* Sender) {
    auto* form = static_cast<gui::TForm*>(Sender);
    // A size change that comes while the form is not showing writes no SIZE line.
    if (!form->Showing()) return;
    std::printf("SIZE %d %d\n", int(form->Width()), int(form->Height()));
    std::fflush(stdout);
  }
};

// Prints width and height, not the far corner: a window from 60 to 420 across gives 360. Flushing
// is left to the caller.
void PrintWindow(const char* Word, win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  std::printf("%s %d %d %d %d\n", Word, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
}

}  // namespace

void ShowBordersDemo(const char* SkinFolder) {
  // The form's events keep this object's address after the function returns, so it is static; a
  // plain local would leave them pointing at a dead object.
  static TBordersReporter reporter;
  auto* manager = rtl::Create<skin::TsSkinManager>(gui::Application);
  manager->SetExtendedBorders(true);
  manager->SetSkinDirectory(SkinFolder);
  manager->SetSkinName("Default");

  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBorderStyle(gui::bsSizeable);
  form->SetCaption("bordered");
  form->SetBounds(60, 580, 360, 150);
  auto* label = rtl::Create<gui::TLabel>(form);
  label->SetParent(form);
  label->SetBounds(12, 12, 300, 16);
  label->SetCaption("A form with extended borders");
  form->SetOnClose(gui::TCloseEvent(&reporter, &TBordersReporter::Closed));
  form->SetOnResize(rtl::TNotifyEvent(&reporter, &TBordersReporter::Resized));
  auto* provider = rtl::Create<skin::TsSkinProvider>(form);
  // The program's main has already made another manager, so the provider is tied by hand to this
  // one, which has extended borders on.
  provider->SkinData()->SetSkinManager(manager);
  form->Show();
  testsupport::TFrameworkDemo::Settle(form->Handle());
  PrintWindow("BORDERED", form->Handle());
  // Without a border window the BORDER line is left out, and neither pointer is followed when
  // null.
  if (provider->ExtBorder && provider->ExtBorder->AForm) PrintWindow("BORDER", provider->ExtBorder->AForm->Handle());
  std::fflush(stdout);
}

}  // namespace skindemo
