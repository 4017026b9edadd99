// The provider's settings changed while its form shows paint the form (and
// its border window) as a form made with them does; a rubber band goes
// with the form it was drawn for.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinMenus.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinableMenus;
using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

std::vector<uint32_t> Surface(win::HWND Wnd) {
  win::GdiFlushToDisplay();
  int w = 0, h = 0;
  return win::display::Headless().ReadSurface(win::display::TSurfaceId(Wnd), &w, &h);
}

// The pictures of a skinned 400 x 300 form, active: its own window's and
// its border window's (empty without one).
struct TPictures {
  std::vector<uint32_t> Form, Border;
};

template <class TBefore, class TAfter>
TPictures Shoot(TBefore Before, TAfter After) {
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(100, 80, 400, 300);
  form->SetCaption("Settings");
  form->HandleNeeded();
  auto* provider = rtl::Create<TsSkinProvider>(form);
  Before(provider);
  form->Show();
  Pump();
  win::SendMessageA(form->Handle(), win::WM_NCACTIVATE, 1, 0);
  Pump();
  After(provider);
  Pump();
  // Painted now: the queue hands out paints at most every few milliseconds,
  // so a pump alone may leave the client for later.
  win::UpdateWindow(form->Handle());
  TPictures pictures;
  pictures.Form = Surface(form->Handle());
  if (provider->ExtBorder && provider->ExtBorder->AForm) pictures.Border = Surface(provider->ExtBorder->AForm->Handle());
  form->Free();
  Pump();
  return pictures;
}

TEST(SkinProviderSettings, ChangedWhileShownPaintAsMadeWith) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  enum TSetting { Alignment, AppIcon, TitleSkin, UseGlobalColor };
  const auto set = [](TSetting Setting, TsSkinProvider* Provider) {
    switch (Setting) {
      case Alignment: Provider->SetCaptionAlignment(gui::taCenter); break;
      case AppIcon: Provider->SetShowAppIcon(!Provider->ShowAppIcon()); break;
      case TitleSkin: Provider->SetTitleSkin("BUTTON"); break;
      case UseGlobalColor: Provider->SetUseGlobalColor(!Provider->UseGlobalColor()); break;
    }
  };
  for (bool bordered : {false, true})
  for (TSetting setting : {Alignment, AppIcon, TitleSkin, UseGlobalColor}) {
    SCOPED_TRACE(testing::Message() << "setting " << int(setting) << (bordered ? " with a border window" : ""));
    skin->SetExtendedBorders(bordered);
    const TPictures made = Shoot([&](TsSkinProvider* p) { set(setting, p); }, [](TsSkinProvider*) {});
    const TPictures changed = Shoot([](TsSkinProvider*) {}, [&](TsSkinProvider* p) { set(setting, p); });
    EXPECT_TRUE(made.Form == changed.Form);
    EXPECT_EQ(made.Border.empty(), !bordered);
    EXPECT_TRUE(made.Border == changed.Border);
  }
}

// A menu bar changed while the skinned form shows: an item added (with a
// drop-down), one removed, a caption changed; each paints as a form made
// with the menu so.
TEST(SkinProviderSettings, MenuBarChangedWhileShownPaintsAsMadeWith) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  enum TChange { Added, Removed, Renamed };
  const auto addItem = [](gui::TMainMenu* Menu, const char* Caption) {
    auto* item = rtl::Create<gui::TMenuItem>(Menu);
    item->SetCaption(Caption);
    auto* sub = rtl::Create<gui::TMenuItem>(Menu);
    sub->SetCaption("Sub");
    item->Add(sub);
    Menu->Items()->Add(item);
  };
  const auto change = [&](TChange Change, gui::TMainMenu* Menu) {
    switch (Change) {
      case Added: addItem(Menu, "&View"); break;
      case Removed: Menu->Items()->Delete(1); break;
      case Renamed: Menu->Items()->Items(0)->SetCaption("&Document"); break;
    }
  };
  const auto makeMenu = [&](TsSkinProvider* Provider) {
    gui::TCustomForm* form = Provider->HostForm;
    auto* menu = rtl::Create<gui::TMainMenu>(form);
    for (const char* caption : {"&File", "&Edit"}) addItem(menu, caption);
    form->SetMenu(menu);
    return menu;
  };
  for (bool bordered : {false, true})
  for (TChange c : {Added, Removed, Renamed}) {
    SCOPED_TRACE(testing::Message() << "change " << int(c) << (bordered ? " with a border window" : ""));
    skin->SetExtendedBorders(bordered);
    const TPictures made = Shoot([&](TsSkinProvider* p) { change(c, makeMenu(p)); }, [](TsSkinProvider*) {});
    bool dropDownSkinned = true;
    const TPictures changed = Shoot([&](TsSkinProvider* p) { makeMenu(p); }, [&](TsSkinProvider* p) {
      gui::TMainMenu* menu = p->HostForm->Menu();
      change(c, menu);
      // The new item's drop-down is drawn by the skin as the others are.
      gui::TMenuItem* last = menu->Items()->Items(menu->Items()->Count() - 1);
      dropDownSkinned = last->Items(0)->OnAdvancedDrawItem() ==
                        gui::TAdvancedMenuDrawItemEvent(skin::SkinableMenusOf(skin.get()), &TsSkinableMenus::DrawMenuItem);
    });
    EXPECT_TRUE(dropDownSkinned);
    EXPECT_TRUE(made.Form == changed.Form);
    EXPECT_TRUE(made.Border == changed.Border);
  }
  skin->SetExtendedBorders(false);
}

class RubberBand : public ::testing::Test {
 protected:
  void TearDown() override {
    if (Form) Form->Free();
    skin::ResizeActive = skin::ResizeMoving = skin::ResizeFirstMove = false;
  }
  void Make() {
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(100, 80, 400, 300);
    Form->HandleNeeded();
    Provider = rtl::Create<TsSkinProvider>(Form);
    Provider->SetResizeMode(skin::rmBorder);
    Form->Show();
    Pump();
  }
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  TsSkinProvider* Provider = nullptr;
};

// The band drawn (by R2_NOT) on the desktop is erased and its end no
// longer waited for when its form hides or goes; the form stays put, and
// the next band works.
TEST_F(RubberBand, GoesWithItsFormHiddenOrFreed) {
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "hidden");
    Make();
    skin::ResizeMoving = true;
    Provider->BeginResizeFrame(Form->Left() + 50, Form->Top() + 10);
    ASSERT_TRUE(skin::ResizeActive);
    skin::ResizeRect.left += 30;
    if (freed) {
      Form->Free();
      Form = nullptr;
    } else {
      Form->Hide();
    }
    Pump();
    EXPECT_FALSE(skin::ResizeActive);
    if (Form) {
      EXPECT_EQ(Form->Left(), 100);
      Form->Free();
      Form = nullptr;
    }
  }
  Make();
  skin::ResizeMoving = true;
  Provider->BeginResizeFrame(Form->Left() + 50, Form->Top() + 10);
  skin::ResizeRect.left += 30;
  Provider->EndResizeFrame(0, 0);
  EXPECT_FALSE(skin::ResizeActive);
  EXPECT_EQ(Form->Left(), 130);
}

}  // namespace
