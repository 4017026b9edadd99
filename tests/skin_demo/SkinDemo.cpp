// Skinned forms on the X11 display: one form of each border style, each
// with a skin provider and the default skin, some with a main menu, one
// scrolling its contents (where the framework's forms scroll), one with a
// size grip. The skin folder is the first argument. Once every form is
// shown and painted it writes, one per line,
//
//   FORM <name> <left> <top> <width> <height>   each form's window on the screen
//   READY
//
// and then runs until it is closed (or for ten minutes at most). A form
// closed by its title button writes "CLOSE <name>"; the sizeable form's
// own title button, clicked, writes "TITLEBUTTON".
#include <cstdio>
#include <string>
#include <vector>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/SkinWindowsUnits.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin_demo/ControlsDemo.h"
#include "tests/skin_demo/BordersDemo.h"
#include "tests/skin_demo/MdiDemo.h"
#include "tests/skin_demo/MenusDemo.h"
#include "tests/support/FrameworkDemo.h"

namespace {

struct TDemoForm {
  const char* Name;
  gui::TFormBorderStyle Border;
  bool Menu;
  bool Scrolling;
  bool Grip;
};

const TDemoForm kForms[] = {
    {"sizeable-menu-grip", gui::bsSizeable, true, false, true},
    {"single", gui::bsSingle, false, false, false},
    {"dialog", gui::bsDialog, false, false, false},
    {"toolwindow-menu", gui::bsToolWindow, true, false, false},
    {"sizetoolwin-scrolling", gui::bsSizeToolWin, false, true, false},
    {"none", gui::bsNone, false, false, false},
};

void AddMenu(gui::TForm* Form) {
  auto* menu = rtl::Create<gui::TMainMenu>(Form);
  for (const char* caption : {"&File", "&Edit", "&View", "&Help"}) {
    auto* item = rtl::Create<gui::TMenuItem>(menu);
    item->SetCaption(caption);
    auto* sub = rtl::Create<gui::TMenuItem>(menu);
    sub->SetCaption("Item");
    item->Add(sub);
    menu->Items()->Add(item);
  }
  Form->SetMenu(menu);
}

// Tells of closed forms and of the user title button.
struct TReporter : rtl::TObject {
  void Closed(rtl::TObject* Sender, gui::TCloseAction&) {
    std::printf("CLOSE %s\n", static_cast<gui::TForm*>(Sender)->Caption().c_str());
    std::fflush(stdout);
  }
  void Clicked(rtl::TObject*, gui::TMouseButton, gui::TShiftState, rtl::Integer, rtl::Integer) {
    std::printf("TITLEBUTTON\n");
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skin_demo <skin folder>\n");
    return 1;
  }
  testsupport::TFrameworkDemo demo;
  if (!demo.Start()) return 2;
  rtl::TUnitRunner skinUnits(skin::AllSkinUnits());
  skinUnits.Initialize();

  auto* manager = rtl::Create<skin::TsSkinManager>(gui::Application);
  manager->SetSkinDirectory(argv[1]);
  manager->SetSkinName("Default");
  skindemo::ShowBordersDemo(argv[1]);

  std::vector<gui::TForm*> forms;
  TReporter reporter;
  for (size_t i = 0; i < std::size(kForms); ++i) {
    const TDemoForm& d = kForms[i];
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBorderStyle(d.Border);
    form->SetCaption(d.Name);
    form->SetBounds(16 + int(i % 3) * 330, 16 + int(i / 3) * 280, 310, 250);
    if (d.Menu) AddMenu(form);
    auto* label = rtl::Create<gui::TLabel>(form);
    label->SetParent(form);
    label->SetBounds(12, 12, 200, 16);
    label->SetCaption(std::string("A ") + d.Name + " form");
    auto* button = rtl::Create<gui::TButton>(form);
    button->SetParent(form);
    button->SetBounds(12, 40, 90, 25);
    button->SetCaption("Button");
    if (d.Scrolling) {
      // Contents beyond the client area, which a scrolling form reaches
      // through its bars.
      auto* far = rtl::Create<gui::TPanel>(form);
      far->SetParent(form);
      far->SetBounds(200, 260, 120, 60);
      far->SetCaption("Far away");
      if (rtl::IsPublishedProp(form, "AutoScroll")) rtl::SetOrdProp(form, "AutoScroll", 1);
    }
    form->SetOnClose(gui::TCloseEvent(&reporter, &TReporter::Closed));
    auto* provider = rtl::Create<skin::TsSkinProvider>(form);
    if (d.Grip) {
      provider->SetGripMode(skin::gmRightBottom);
      skin::TsTitleButton* button = provider->TitleButtons()->Add();
      button->SetHint("A button of the form's own");
      button->SetOnMouseUp(gui::TMouseEvent(&reporter, &TReporter::Clicked));
    }
    forms.push_back(form);
  }
  for (gui::TForm* form : forms) form->Show();
  for (gui::TForm* form : forms) testsupport::TFrameworkDemo::Settle(form->Handle());
  skindemo::ShowControlsDemo(manager);
  // Shown before the MDI form, which the MDI test wants active.
  skindemo::ShowMenusDemo();
  skindemo::ShowMdiDemo(460, 580);

  auto* timer = rtl::Create<gui::TTimer>(gui::Application);
  struct TQuit : rtl::TObject {
    void Tick(rtl::TObject*) { gui::Application->Terminate(); }
  } quit;
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(rtl::TNotifyEvent(&quit, &TQuit::Tick));

  testsupport::TFrameworkDemo::Run([&forms] {
    for (size_t i = 0; i < forms.size(); ++i) {
      win::RECT r{};
      win::GetWindowRect(forms[i]->Handle(), &r);
      std::printf("FORM %s %d %d %d %d\n", kForms[i].Name, int(r.left), int(r.top), int(r.right - r.left),
                  int(r.bottom - r.top));
    }
    std::printf("READY\n");
    std::fflush(stdout);
  });
  for (gui::TForm* form : forms) form->Free();
  return 0;
}
