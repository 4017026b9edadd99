// The skin demo's menus form: a skinned form whose main menu's drop-down
// holds every kind of item the skinned menus draw (shortcuts, a checked
// item, radio items, a default item, a disabled item, a divider, a caption
// item and a sub-menu), and whose label pops up a menu of its own. Once
// shown it writes
//
//   MENUS <left> <top> <width> <height>     the form's window on the screen
//   MENUBAR <caption> <left> <top> <right> <bottom>   each bar item
//
// and a chosen item writes "CHOSE <caption>".
#include "tests/skin_demo/MenusDemo.h"

#include <cstdio>
#include <string>

#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Window.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/support/FrameworkDemo.h"

namespace skindemo {

namespace {

struct TChooser : rtl::TObject {
  void Chose(rtl::TObject* Sender) {
    std::printf("CHOSE %s\n", static_cast<gui::TMenuItem*>(Sender)->Caption().c_str());
    std::fflush(stdout);
  }
};
TChooser Chooser;

gui::TMenuItem* Item(rtl::TComponent* Owner, gui::TMenuItem* Parent, const std::string& Caption) {
  auto* item = rtl::Create<gui::TMenuItem>(Owner);
  item->SetCaption(Caption);
  item->SetOnClick(rtl::TNotifyEvent(&Chooser, &TChooser::Chose));
  Parent->Add(item);
  return item;
}

}  // namespace

void ShowMenusDemo() {
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetCaption("menus");
  form->SetBounds(16, 760, 330, 190);
  auto* menu = rtl::Create<gui::TMainMenu>(form);
  auto* file = rtl::Create<gui::TMenuItem>(menu);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  Item(menu, file, "&New")->SetShortCut(gui::scCtrl | 'N');
  gui::TMenuItem* open = Item(menu, file, "&Open...");
  open->SetShortCut(gui::scCtrl | 'O');
  open->SetDefault(true);
  Item(menu, file, "-");
  Item(menu, file, "-View-");
  Item(menu, file, "&Toolbar")->SetChecked(true);
  for (const char* caption : {"&Small", "&Large"}) {
    gui::TMenuItem* radio = Item(menu, file, caption);
    radio->SetRadioItem(true);
    radio->SetGroupIndex(1);
  }
  file->Items(file->Count() - 1)->SetChecked(true);
  Item(menu, file, "&Print")->SetEnabled(false);
  gui::TMenuItem* recent = Item(menu, file, "&Recent");
  Item(menu, recent, "first.kro");
  Item(menu, recent, "second.tif");
  Item(menu, file, "-");
  Item(menu, file, "E&xit");
  for (const char* caption : {"&Edit", "&Help"}) {
    auto* top = rtl::Create<gui::TMenuItem>(menu);
    top->SetCaption(caption);
    menu->Items()->Add(top);
    Item(menu, top, "&About");
  }
  form->SetMenu(menu);
  auto* popup = rtl::Create<gui::TPopupMenu>(form);
  Item(popup, popup->Items(), "&Copy")->SetShortCut(gui::scCtrl | 'C');
  Item(popup, popup->Items(), "&Paste")->SetShortCut(gui::scCtrl | 'V');
  auto* label = rtl::Create<gui::TLabel>(form);
  label->SetParent(form);
  label->SetBounds(12, 12, 280, 16);
  label->SetCaption("Menus drawn from the skin (right click here)");
  label->SetPopupMenu(popup);
  rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  testsupport::TFrameworkDemo::Settle(form->Handle());

  win::RECT r{};
  win::GetWindowRect(form->Handle(), &r);
  std::printf("MENUS %d %d %d %d\n", int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
  for (rtl::Integer i = 0; i < menu->Items()->Count(); ++i) {
    win::RECT item{};
    if (win::GetMenuItemRect(form->Handle(), menu->Handle(), win::UINT(i), &item))
      std::printf("MENUBAR %s %d %d %d %d\n", menu->Items()->Items(i)->Caption().c_str(), int(item.left),
                  int(item.top), int(item.right), int(item.bottom));
  }
  std::fflush(stdout);
}

}  // namespace skindemo
