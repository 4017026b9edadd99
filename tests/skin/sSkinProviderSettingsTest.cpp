// The provider's settings changed while its form shows paint the form (and
// its border window) as a form made with them does, and so do its
// non-client drawing switched off and on again and its menu bar changed or
// given; a rubber band goes with the form it was drawn for.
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

// The pictures of a skinned 400 x 300 form, active: its own window's, as
// much of it as its region shows (what the region cuts away, under a
// border window too, is no one's: 0 there), with the region (1 inside),
// and its border window's (empty without one).
struct TPictures {
  std::vector<uint32_t> Form, Region, Border;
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
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  const bool shaped = win::GetWindowRgn(form->Handle(), rgn) != win::ERROR;
  for (size_t i = 0; i < pictures.Form.size(); ++i) {
    pictures.Region.push_back(!shaped || win::PtInRegion(rgn, int(i % 400), int(i / 400)));
    if (!pictures.Region.back()) pictures.Form[i] = 0;
  }
  win::DeleteObject(rgn);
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

// The non-client drawing switched off and on again while the form shows,
// with a border window or without, with a menu bar or without: the form
// looks as one never switched.
TEST(SkinProviderSettings, NonClientDrawingOffAndOnAgainPaintsAsNeverOff) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  for (bool bordered : {false, true})
  for (bool menu : {false, true}) {
    SCOPED_TRACE(testing::Message() << (bordered ? "with a border window" : "without") << (menu ? ", a menu bar" : ""));
    skin->SetExtendedBorders(bordered);
    const auto before = [&](TsSkinProvider* p) {
      if (menu) skintest::AddMainMenu(p->HostForm, {"&File", "&Edit"});
    };
    const TPictures made = Shoot(before, [](TsSkinProvider*) {});
    const TPictures changed = Shoot(before, [](TsSkinProvider* p) {
      p->SetDrawNonClientArea(false);
      Pump();
      p->SetDrawNonClientArea(true);
    });
    EXPECT_TRUE(made.Region == changed.Region);
    EXPECT_TRUE(made.Form == changed.Form);
    EXPECT_EQ(made.Border.empty(), !bordered);
    EXPECT_TRUE(made.Border == changed.Border);
  }
  skin->SetExtendedBorders(false);
}

// A menu bar changed while the skinned form shows: an item added (with a
// drop-down), one removed, a caption changed, items added until the bar
// takes two lines, the whole menu given to the form; each paints as a form
// made with the menu so.
TEST(SkinProviderSettings, MenuBarChangedWhileShownPaintsAsMadeWith) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  enum TChange { Added, Removed, Renamed, TwoLines, Given };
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
      case TwoLines:
        for (const char* caption :
             {"&View", "&Insert", "F&ormat", "&Tools", "T&able", "&Window", "&Help", "E&xtras", "&Data", "&Run"})
          addItem(Menu, caption);
        break;
      case Given: break;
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
  for (TChange c : {Added, Removed, Renamed, TwoLines, Given}) {
    SCOPED_TRACE(testing::Message() << "change " << int(c) << (bordered ? " with a border window" : ""));
    skin->SetExtendedBorders(bordered);
    const TPictures made = Shoot([&](TsSkinProvider* p) { change(c, makeMenu(p)); }, [](TsSkinProvider*) {});
    bool dropDownSkinned = true;
    rtl::Integer lines = 0;
    const auto before = [&](TsSkinProvider* p) {
      if (c != Given) makeMenu(p);
    };
    const TPictures changed = Shoot(before, [&](TsSkinProvider* p) {
      gui::TMainMenu* menu = c == Given ? makeMenu(p) : p->HostForm->Menu();
      change(c, menu);
      lines = p->MenuLineCount();
      // The new item's drop-down is drawn by the skin as the others are.
      gui::TMenuItem* last = menu->Items()->Items(menu->Items()->Count() - 1);
      dropDownSkinned = last->Items(0)->OnAdvancedDrawItem() ==
                        gui::TAdvancedMenuDrawItemEvent(skin::SkinableMenusOf(skin.get()), &TsSkinableMenus::DrawMenuItem);
    });
    EXPECT_TRUE(dropDownSkinned);
    EXPECT_EQ(lines, c == TwoLines ? 2 : 1);
    EXPECT_TRUE(made.Region == changed.Region);
    EXPECT_TRUE(made.Form == changed.Form);
    EXPECT_TRUE(made.Border == changed.Border);
  }
  skin->SetExtendedBorders(false);
}

// What a provider sets up for its form: a sizeable tool window takes the
// skin's colour and is not faded while dragged; the skin's colour comes and
// goes with UseGlobalColor; the drop-downs of menu items the form owns
// outside its main menu (an item of a popup menu, one in no menu yet) are
// drawn by the skin.
TEST(SkinProviderSetUp, AToolWindowTakesTheSkinsColourAndIsNotFadedWhileDragged) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  const gui::TColor global = gui::TColor(skin->GetGlobalColor());
  ASSERT_NE(global, gui::clBtnFace);
  const auto make = [](gui::TFormBorderStyle Border) {
    auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    form->SetBorderStyle(Border);
    form->HandleNeeded();
    return rtl::TOwnedPtr<gui::TForm>(form);
  };
  rtl::TOwnedPtr<gui::TForm> form = make(gui::bsSizeable);
  auto* provider = rtl::Create<TsSkinProvider>(form.get());
  provider->SetUseGlobalColor(false);
  EXPECT_EQ(form->Color(), gui::clBtnFace);
  provider->SetUseGlobalColor(true);
  EXPECT_EQ(form->Color(), global);
  provider->StartSkinning();
  EXPECT_TRUE(provider->AllowBlendOnMoving());

  rtl::TOwnedPtr<gui::TForm> tool = make(gui::bsSizeToolWin);
  auto* p = rtl::Create<TsSkinProvider>(tool.get());
  p->SetUseGlobalColor(false);
  p->StartSkinning();
  EXPECT_FALSE(p->AllowBlendOnMoving());
  EXPECT_TRUE(p->UseGlobalColor());
  EXPECT_EQ(tool->Color(), global);
}

TEST(SkinProviderSetUp, MenuItemsTheFormOwnsOutsideItsMainMenuAreDrawnByTheSkin) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  rtl::TOwnedPtr<gui::TForm> form(rtl::Create<gui::TForm>(gui::Application, gui::CreateNew));
  form->HandleNeeded();
  const auto itemWithDropDown = [&] {
    auto* item = rtl::Create<gui::TMenuItem>(form.get());
    item->SetCaption("Item");
    auto* sub = rtl::Create<gui::TMenuItem>(form.get());
    sub->SetCaption("Sub");
    item->Add(sub);
    return item;
  };
  auto* popup = rtl::Create<gui::TPopupMenu>(form.get());
  gui::TMenuItem* inPopup = itemWithDropDown();
  popup->Items()->Add(inPopup);
  gui::TMenuItem* loose = itemWithDropDown();
  rtl::Create<TsSkinProvider>(form.get());
  form->Show();
  Pump();
  const gui::TAdvancedMenuDrawItemEvent drawn(skin::SkinableMenusOf(skin.get()), &TsSkinableMenus::DrawMenuItem);
  EXPECT_EQ(inPopup->Items(0)->OnAdvancedDrawItem(), drawn);
  EXPECT_EQ(loose->Items(0)->OnAdvancedDrawItem(), drawn);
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
