// Skinned menus with the default skin: measuring dividers, caption items,
// columns, shortcuts and right-to-left menus; items drawn normal, hot,
// checked, as radio, default and disabled items, with image-list and
// 32-bit glyphs, and the system menu's glyphs; the menu-bar items in a
// skinned form's menu line; the popup windows' images (icon line, turned
// extra line, border) and regions; the images freed when the popups
// close, and a skinned form's system menu shown as a skinned popup.
#include "skin/windows/sSkinMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <utility>
#include <cstdint>

#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skin::TsSkinableMenus;
using skintest::At;
using skintest::DarkBox;
using skintest::Filled32;
using skintest::TBitmapPtr;
using skintest::TBox;

// The default skin's colours as pixels.
constexpr uint32_t kMenuFace = 0xFAFAFC, kItemHot = 0xC8DCF5, kIconLine = 0xE8ECF2, kExtraLine = 0x5C88C8,
                   kMenuEdge = 0x707C8C, kDividerLine = 0x808080, kToolbar = 0xE8E8E8, kMenuLine = 0xE8ECF2;
constexpr win::UINT kScClose = 0xF060, kScMinimize = 0xF020;

uint32_t Px(gui::TBitmap* Image, int X, int Y) { return At(Image, X, Y) & 0xFFFFFF; }

// An image list of Side x Side images holding one 24-bit glyph of Pixel.
rtl::TOwnedPtr<gui::TImageList> GlyphList(int Side, uint32_t Pixel) {
  rtl::TOwnedPtr<gui::TImageList> images = rtl::CreateOwned<gui::TImageList>(nullptr);
  images->SetWidth(Side);
  images->SetHeight(Side);
  TBitmapPtr glyph = skintest::Filled32(Side, Side, Pixel);
  glyph->SetPixelFormat(gui::pf24bit);
  images->Add(glyph.get(), nullptr);
  return images;
}

class SkinMenus : public ::testing::Test {
 protected:
  void TearDown() override {
    skin::ClearMenuWindowInfos();
    skin::FreeMenuAdapters();
  }
  gui::TMenuItem* Add(const std::string& Caption, gui::TMenuItem* Parent = nullptr) {
    auto* item = rtl::Create<gui::TMenuItem>(Popup.get());
    item->SetCaption(Caption);
    (Parent ? Parent : Popup->Items())->Add(item);
    return item;
  }
  win::SIZE Measure(gui::TMenuItem* Item) {
    TBitmapPtr bmp = Filled32(1, 1, 0);
    rtl::Integer w = 0, h = 0;
    Menus->MeasureItem(Item, bmp->Canvas(), w, h);
    return {w, h};
  }
  // The item drawn where the menu lays it out, on a client area of the
  // menu's size (no window: the image is prepared at that size).
  TBitmapPtr Draw(gui::TMenuItem* Item, gui::TOwnerDrawState State = {}) {
    const win::SIZE size = Menus->MenuSize(Item->Parent());
    TBitmapPtr client = Filled32(size.cx, size.cy, 0xFF000000);
    int top = 0;
    for (int i = 0; i < Item->Parent()->IndexOf(Item); ++i) top += Measure(Item->Parent()->Items(i)).cy;
    Rect = {0, top, size.cx, top + Measure(Item).cy};
    Menus->DrawMenuItem(Item, client->Canvas(), Rect, State);
    return client;
  }
  // The width of a caption as the items measure it.
  int TextWidth(const std::string& Text, bool Bold = false) {
    TBitmapPtr bmp = Filled32(1, 1, 0);
    bmp->Canvas()->Font()->Assign(gui::Screen->MenuFont());
    if (Bold) bmp->Canvas()->Font()->SetStyle({gui::fsBold});
    win::RECT r{0, 0, 0, 0};
    win::DrawTextA(bmp->Canvas()->Handle(), Text.c_str(), int(Text.size()), &r,
                   win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_EXPANDTABS | win::DT_NOCLIP);
    return r.right - r.left;
  }
  int LineHeight() {
    TBitmapPtr bmp = Filled32(1, 1, 0);
    bmp->Canvas()->Font()->Assign(gui::Screen->MenuFont());
    return int(std::nearbyint(1.25 * bmp->Canvas()->TextHeight("W")));
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  TsSkinableMenus* Menus = skin::SkinableMenusOf(Skin.get());
  rtl::TOwnedPtr<gui::TPopupMenu> Popup = rtl::CreateOwned<gui::TPopupMenu>(nullptr);
  win::RECT Rect{};
};

TEST_F(SkinMenus, TheManagerOwnsMenusThatFollowSkinnedPopups) {
  ASSERT_NE(Menus, nullptr);
  EXPECT_EQ(Skin->MenuSupport()->IcoLineSkin(), "ICOLINE");
  Add("Open");
  Menus->AttachToMenu(Popup.get(), true);
  EXPECT_TRUE(Popup->OwnerDraw());
  EXPECT_TRUE(Popup->MenuAnimation().Contains(gui::maNone));
  EXPECT_TRUE(bool(Popup->Items()->Items(0)->OnAdvancedDrawItem()));
  // A handler of the program's own is kept; detaching removes only ours.
  gui::TMenuItem* own = Add("Own");
  const gui::TMenuMeasureItemEvent mine(Menus, &TsSkinableMenus::MeasureMenuBarItem);
  own->SetOnMeasureItem(mine);
  Menus->AttachToMenu(Popup.get(), true);
  EXPECT_TRUE(own->OnMeasureItem() == mine);
  Menus->AttachToMenu(Popup.get(), false);
  EXPECT_FALSE(Popup->OwnerDraw());
  EXPECT_FALSE(bool(Popup->Items()->Items(0)->OnAdvancedDrawItem()));
  EXPECT_TRUE(own->OnMeasureItem() == mine);
  // One item handed its handlers and taken back alone, as the form's
  // provider does; the program's own handler stays.
  gui::TMenuItem* single = Add("Single");
  Menus->AttachMenuItem(single, true);
  EXPECT_TRUE(bool(single->OnAdvancedDrawItem()));
  Menus->AttachMenuItem(single, false);
  EXPECT_FALSE(Popup->OwnerDraw());
  EXPECT_FALSE(bool(single->OnAdvancedDrawItem()));
  EXPECT_FALSE(bool(single->OnMeasureItem()));
  Menus->AttachMenuItem(own, false);
  EXPECT_TRUE(own->OnMeasureItem() == mine);
  // So is a main menu's top item, with the bar's handlers.
  rtl::TOwnedPtr<gui::TMainMenu> main = rtl::CreateOwned<gui::TMainMenu>(nullptr);
  auto* top = rtl::Create<gui::TMenuItem>(main.get());
  main->Items()->Add(top);
  Menus->AttachMenuItem(top, true);
  EXPECT_TRUE(main->OwnerDraw());
  EXPECT_TRUE(top->OnAdvancedDrawItem() == gui::TAdvancedMenuDrawItemEvent(Menus, &TsSkinableMenus::DrawMenuBarItem));
  EXPECT_TRUE(top->OnMeasureItem() == gui::TMenuMeasureItemEvent(Menus, &TsSkinableMenus::MeasureMenuBarItem));
  Menus->AttachMenuItem(top, false);
  EXPECT_FALSE(main->OwnerDraw());
  EXPECT_FALSE(bool(top->OnAdvancedDrawItem()));
  EXPECT_FALSE(bool(top->OnMeasureItem()));
  // Switching popups off and on again walks the application's menus.
  Skin->SetSkinnedPopups(false);
  Skin->SetSkinnedPopups(true);
  EXPECT_TRUE(Menus->Active());
}

int gLeaves = 0;
win::LRESULT HotControlProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_MOUSELEAVE) ++gLeaves;
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// The control the library keeps hot is left when a popup item is drawn;
// hints the library switched off come back first, the program's own
// choice stays.
TEST_F(SkinMenus, TheHotControlIsLeftAndTheHintsGivenBack) {
  static const win::ATOM atom = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = HotControlProc;
    wc.lpszClassName = "MenusHotControl";
    return win::RegisterClassA(&wc);
  }();
  ASSERT_NE(atom, 0);
  win::HWND hot = win::CreateWindowExA(0, "MenusHotControl", "", win::WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                       nullptr, nullptr);
  gLeaves = 0;
  gui::TMenuItem* item = Add("Open");
  gui::Application->SetShowHint(true);
  skin::SwitchHintsOff();
  ASSERT_FALSE(gui::Application->ShowHint());
  Draw(item);
  EXPECT_EQ(gLeaves, 0);  // nothing hot: nothing given back yet
  EXPECT_TRUE(skin::HintsSwitchedOff());
  Skin->ActiveControl = hot;
  Draw(item);
  EXPECT_EQ(gLeaves, 1);
  EXPECT_EQ(Skin->ActiveControl, nullptr);
  EXPECT_TRUE(gui::Application->ShowHint());
  EXPECT_FALSE(skin::HintsSwitchedOff());
  gui::Application->SetShowHint(false);
  Skin->ActiveControl = hot;
  Draw(item);
  EXPECT_EQ(gLeaves, 2);
  EXPECT_FALSE(gui::Application->ShowHint());
  gui::Application->SetShowHint(true);
  win::DestroyWindow(hot);
}

// What the hot control does when it is left may free the item drawn, or the
// manager with these menus: the drawing ends there.
rtl::TObject* gFreedOnLeave = nullptr;
win::LRESULT FreeingHotControlProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_MOUSELEAVE && gFreedOnLeave) std::exchange(gFreedOnLeave, nullptr)->Free();
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

TEST_F(SkinMenus, TheHotControlLeftMayFreeTheItemOrTheMenus) {
  static const win::ATOM atom = [] {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = FreeingHotControlProc;
    wc.lpszClassName = "MenusFreeingHotControl";
    return win::RegisterClassA(&wc);
  }();
  ASSERT_NE(atom, 0);
  win::HWND hot = win::CreateWindowExA(0, "MenusFreeingHotControl", "", win::WS_POPUP, 0, 0, 20, 20, nullptr,
                                       nullptr, nullptr, nullptr);
  for (const bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "the manager freed" : "the item freed");
    skin::ClearMenuWindowInfos();
    Popup->Items()->Clear();
    gui::TMenuItem* item = Add("Open");
    Add("Save");
    skin::TsSkinManager* owner = manager ? skintest::LoadSkin(skintest::SkinsFolder(), "Default").release() : Skin.get();
    TsSkinableMenus* menus = skin::SkinableMenusOf(owner);
    gFreedOnLeave = manager ? static_cast<rtl::TObject*>(owner) : item;
    owner->ActiveControl = hot;
    TBitmapPtr client = Filled32(200, 100, 0xFF000000);
    menus->DrawMenuItem(item, client->Canvas(), {0, 0, 200, 20}, {});
    EXPECT_EQ(gFreedOnLeave, nullptr);
    EXPECT_EQ(At(client.get(), 10, 10), 0xFF000000u);
    if (gFreedOnLeave) std::exchange(gFreedOnLeave, nullptr)->Free();
  }
  skin::ClearMenuWindowInfos();
  win::DestroyWindow(hot);
}

TEST_F(SkinMenus, MeasuringItems) {
  const int h = LineHeight(), glyph = 16, margin = 2, spacing = 8;
  gui::TMenuItem* open = Add("&Open");
  open->SetShortCut(gui::scCtrl | 'O');
  gui::TMenuItem* line = Add("-");
  gui::TMenuItem* caption = Add("-Tools-");
  gui::TMenuItem* plain = Add("Close");
  struct TCase {
    const char* Name;
    gui::TMenuItem* Item;
    int Width, Height;
  } cases[] = {
      {"shortcut", open, 2 * glyph + TextWidth("&OpenCtrl+O") + 3 * margin + spacing, std::max(h, glyph) + 2 * margin},
      {"divider", line, 2 * glyph + 3 * margin + spacing, 2},
      {"caption item", caption, 2 * glyph + TextWidth("--Tools--") + 3 * margin + spacing, h + 2 * margin},
      {"plain", plain, 2 * glyph + TextWidth("Close") + 3 * margin + spacing, std::max(h, glyph) + 2 * margin},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const win::SIZE size = Measure(c.Item);
    EXPECT_EQ(size.cx, c.Width);
    EXPECT_EQ(size.cy, c.Height);
  }
  // The extra line widens the first column's items only.
  Skin->MenuSupport()->SetUseExtraLine(true);
  gui::TMenuItem* second = Add("Second column");
  second->SetBreak(gui::mbBreak);
  EXPECT_EQ(Measure(plain).cx, cases[3].Width + 32);
  EXPECT_EQ(Measure(second).cx, 2 * glyph + TextWidth("Second column") + 3 * margin + spacing);
  // Columns side by side, 4 pixels apart, each 12 wider than its widest
  // item; as tall as the tallest.
  const win::SIZE menu = Menus->MenuSize(Popup->Items());
  int first = 0, height = 0;
  for (gui::TMenuItem* item : {open, line, caption, plain}) {
    first = std::max<int>(first, Measure(item).cx);
    height += Measure(item).cy;
  }
  EXPECT_EQ(menu.cx, first + 12 + 4 + Measure(second).cx + 12);
  EXPECT_EQ(menu.cy, height);
  // A right-to-left menu measures alike.
  win::SetWindowLongA(Popup->WindowHandle(), win::GWL_EXSTYLE, win::WS_EX_RIGHT | win::WS_EX_RTLREADING);
  EXPECT_EQ(Measure(plain).cx, cases[3].Width + 32);
}

// The layout's lengths come from the program: any int is taken, kept
// within what a menu can show, and the items measure by the same formula
// (a plain item is as tall as its line or glyph plus two margins, as wide
// as two glyphs, its caption, three margins and the spacing) and draw
// without their sums overflowing.
TEST_F(SkinMenus, LayoutLengthsAtTheIntegerLimitsAreKeptWithinAMenu) {
  const int h = LineHeight(), glyph = 16;
  gui::TMenuItem* plain = Add("Close");
  Add("-");
  const rtl::Integer limit = TsSkinableMenus::kMaxMenuLength;
  struct TCase {
    rtl::Integer Given, Kept;
  } cases[] = {{INT32_MIN, 0}, {-1, 0}, {0, 0}, {7, 7}, {limit, limit}, {limit + 1, limit}, {INT32_MAX, limit}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Given);
    Menus->SetMargin(c.Given);
    Menus->SetSpacing(c.Given);
    Menus->SetBorderWidth(c.Given);
    Menus->SetBevelWidth(c.Given);
    Menus->SetSkinBorderWidth(c.Given);
    EXPECT_EQ(Menus->Margin(), c.Kept);
    EXPECT_EQ(Menus->Spacing(), c.Kept);
    EXPECT_EQ(Menus->BorderWidth(), c.Kept);
    EXPECT_EQ(Menus->BevelWidth(), c.Kept);
    EXPECT_EQ(Menus->SkinBorderWidth(), c.Given < 0 ? -1 : c.Kept);
    const win::SIZE size = Measure(plain);
    EXPECT_EQ(size.cy, std::max(h, glyph) + 2 * c.Kept);
    EXPECT_EQ(size.cx, 2 * glyph + TextWidth("Close") + 4 * c.Kept);
    const win::SIZE menu = Menus->MenuSize(Popup->Items());
    EXPECT_GE(menu.cx, size.cx);
    TBitmapPtr client = Filled32(64, 32, 0xFF000000);
    Menus->DrawMenuItem(plain, client->Canvas(), {0, 0, 64, 32}, {});
    skin::ClearMenuWindowInfos();
  }
}

TEST_F(SkinMenus, NormalHotAndDisabledItems) {
  gui::TMenuItem* item = Add("Open");
  Add("Save");
  TBitmapPtr normal = Draw(item);
  const int y = (Rect.top + Rect.bottom) / 2, right = Rect.right - 4;
  // The item shows the window's face right of the icon line, the icon line
  // under the glyph.
  EXPECT_EQ(Px(normal.get(), right, y), kMenuFace);
  EXPECT_EQ(Px(normal.get(), 10, y), kIconLine);
  const TBox text = DarkBox(normal.get(), Rect, 0x60);
  ASSERT_FALSE(text.Empty());
  EXPECT_NEAR(text.Left, 16 + 2 * 2 + 8, 2);
  // Hot: MENUITEM's hot face.
  TBitmapPtr hot = Draw(item, {gui::odSelected});
  EXPECT_EQ(Px(hot.get(), right, y), kItemHot);
  EXPECT_EQ(Px(hot.get(), 10, y), kItemHot);
  // Disabled: 40 % of the way to the window's image, so the text is light.
  item->SetEnabled(false);
  TBitmapPtr disabled = Draw(item, {gui::odSelected});
  EXPECT_EQ(Px(disabled.get(), right, y), kMenuFace);
  EXPECT_TRUE(DarkBox(disabled.get(), Rect, 0x60).Empty());
  EXPECT_FALSE(DarkBox(disabled.get(), Rect, 0xC0).Empty());
}

// A handler of the manager's item event that frees the item it was given.
class TFreeDrawnItem : public rtl::TObject {
 public:
  int Calls = 0;
  void Drawn(rtl::TObject* Sender, gui::TCanvas*, win::RECT, gui::TOwnerDrawState, skin::TsMenuItemType) {
    ++Calls;
    rtl::FreeObj(Sender);
  }
};

// The item event may free the item: drawing ends there, for a normal item
// (enabled or not, first or not) and a caption item, and for a bar item.
TEST_F(SkinMenus, AnItemFreedByTheItemEventEndsItsDrawing) {
  TFreeDrawnItem handler;
  Menus->SetOnDrawItem({&handler, &TFreeDrawnItem::Drawn});
  rtl::TFinally unhook([this] { Menus->SetOnDrawItem(nullptr); });
  ASSERT_EQ(Menus->OnDrawItem().Data(), &handler);
  for (const char* caption : {"Open", "-Group-"})
    for (bool enabled : {true, false}) {
      SCOPED_TRACE(std::string(caption) + (enabled ? " enabled" : " disabled"));
      Popup->Items()->Clear();
      gui::TMenuItem* first = Add(caption);
      gui::TMenuItem* second = Add("Save");
      first->SetEnabled(enabled);
      const win::SIZE size = Menus->MenuSize(Popup->Items());
      TBitmapPtr client = Filled32(size.cx, size.cy, 0xFF000000);
      const int calls = handler.Calls;
      Menus->DrawMenuItem(first, client->Canvas(), {0, 0, size.cx, Measure(second).cy}, {});
      EXPECT_EQ(handler.Calls, calls + 1);
      ASSERT_EQ(Popup->Items()->Count(), 1);
      skin::ClearMenuWindowInfos();
    }
}

// A handler of the extra-line question that frees the menu's first item.
class TFreeFirstItem : public rtl::TObject {
 public:
  int Calls = 0;
  void Asked(gui::TMenuItem* FirstItem, std::string&, std::string&, gui::TBitmap*&, bool&) {
    ++Calls;
    rtl::FreeObj(FirstItem);
  }
};

// The extra-line question may free the menu's first item, the item being
// measured or drawn included: measuring and drawing end there.
TEST_F(SkinMenus, AFirstItemFreedByTheExtraLineQuestionEndsTheWork) {
  TFreeFirstItem handler;
  Skin->SetOnGetMenuExtraLineData({&handler, &TFreeFirstItem::Asked});
  rtl::TFinally unhook([this] { Skin->SetOnGetMenuExtraLineData(nullptr); });
  for (bool drawing : {false, true}) {
    SCOPED_TRACE(drawing ? "drawing" : "measuring");
    Popup->Items()->Clear();
    skin::ClearMenuWindowInfos();
    gui::TMenuItem* first = Add("Open");
    Add("Save");
    TBitmapPtr client = Filled32(200, 100, 0xFF000000);
    const int calls = handler.Calls;
    if (drawing) {
      Menus->DrawMenuItem(first, client->Canvas(), {0, 0, 200, 20}, {});
    } else {
      rtl::Integer w = 0, h = 0;
      Menus->MeasureItem(first, client->Canvas(), w, h);
    }
    EXPECT_EQ(handler.Calls, calls + 1);
    ASSERT_EQ(Popup->Items()->Count(), 1);
    // The next item of the menu, its first now, is measured and drawn as usual.
    Skin->SetOnGetMenuExtraLineData(nullptr);
    EXPECT_GT(Measure(Popup->Items()->Items(0)).cy, 0);
    Skin->SetOnGetMenuExtraLineData({&handler, &TFreeFirstItem::Asked});
  }
  skin::ClearMenuWindowInfos();
}

// A handler of the extra-line question that frees the manager, and its
// menus with it.
class TFreeManager : public rtl::TObject {
 public:
  skin::TsSkinManager* Manager = nullptr;
  void Asked(gui::TMenuItem*, std::string&, std::string&, gui::TBitmap*&, bool&) {
    if (Manager) std::exchange(Manager, nullptr)->Free();
  }
};

// The extra-line question may free the manager, and these menus with it:
// measuring, sizing, drawing and preparing a menu window's image (asked
// for or looked up) end there. A rectangle at the limits of int paints
// nothing.
TEST_F(SkinMenus, MenusFreedWithTheirManagerEndTheWorkAndFarRectanglesPaintNothing) {
  for (int way = 0; way < 5; ++way) {
    SCOPED_TRACE(way);
    TFreeManager handler;
    handler.Manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default").release();
    handler.Manager->SetOnGetMenuExtraLineData({&handler, &TFreeManager::Asked});
    TsSkinableMenus* menus = skin::SkinableMenusOf(handler.Manager);
    Popup->Items()->Clear();
    skin::ClearMenuWindowInfos();
    gui::TMenuItem* first = Add("Open");
    Add("Save");
    TBitmapPtr client = Filled32(200, 100, 0xFF000000);
    rtl::Integer w = 0, h = 0;
    if (way == 0) menus->MeasureItem(first, client->Canvas(), w, h);
    else if (way == 1) menus->MenuSize(Popup->Items());
    else if (way == 2) menus->DrawMenuItem(first, client->Canvas(), {0, 0, 200, 20}, {});
    else if (way == 3) menus->PrepareMenuWindow(first, 120, nullptr, 40);
    else {
      skin::TMenuWndInfo info;
      EXPECT_FALSE(menus->FindMenuWindowInfo(first, 120, info, nullptr, 40));
    }
    EXPECT_EQ(handler.Manager, nullptr);
    if (handler.Manager) handler.Manager->Free();
  }
  skin::ClearMenuWindowInfos();
  Popup->Items()->Clear();
  gui::TMenuItem* divider = Add("-");
  Add("Open");
  TBitmapPtr client = Filled32(200, 100, 0xFF000000);
  for (const win::RECT r : {win::RECT{INT32_MIN, 0, 119, 20}, win::RECT{0, INT32_MIN, 200, 20},
                            win::RECT{INT32_MAX - 1, 0, INT32_MAX, 20}}) {
    Menus->DrawMenuItem(divider, client->Canvas(), r, {});
    EXPECT_EQ(At(client.get(), 10, 10), 0xFF000000u);
  }
  skin::ClearMenuWindowInfos();
}

// The menus go with their manager while items they skinned live on (a
// form's system menu tracked when a handler frees the manager): the items
// are given their handlers back, and measuring or drawing one calls nothing
// freed. A handler of the program's own stays.
class TOwnMeasure : public rtl::TObject {
 public:
  void Measure(rtl::TObject*, gui::TCanvas*, rtl::Integer&, rtl::Integer&) {}
};

TEST_F(SkinMenus, ItemsOutlivingTheirMenusCallNothingFreed) {
  gui::TMenuItem* item = Add("Open");
  gui::TMenuItem* inner = Add("Inner", Add("Sub"));
  gui::TMenuItem* own = Add("Own");
  rtl::TOwnedPtr<gui::TMainMenu> main = rtl::CreateOwned<gui::TMainMenu>(nullptr);
  auto* top = rtl::Create<gui::TMenuItem>(main.get());
  main->Items()->Add(top);
  TOwnMeasure program;
  const gui::TMenuMeasureItemEvent mine(&program, &TOwnMeasure::Measure);
  own->SetOnMeasureItem(mine);
  Menus->AttachToMenu(Popup.get(), true);
  Menus->AttachMenuItem(top, true);
  ASSERT_TRUE(bool(item->OnMeasureItem()));
  ASSERT_TRUE(bool(inner->OnAdvancedDrawItem()));
  ASSERT_TRUE(bool(top->OnMeasureItem()));
  Skin.reset();
  for (gui::TMenuItem* each : {item, inner, top}) {
    EXPECT_FALSE(bool(each->OnMeasureItem()));
    EXPECT_FALSE(bool(each->OnAdvancedDrawItem()));
  }
  EXPECT_TRUE(own->OnMeasureItem() == mine);
  TBitmapPtr bmp = Filled32(1, 1, 0);
  rtl::Integer w = 0, h = 0;
  item->MeasureItem(bmp->Canvas(), w, h);
  EXPECT_GT(h, 0);
}

// A main menu made owner-drawn tells its form (CM_MENUCHANGED), whose
// handlers may free the item attached, the menu walked or the skin with
// these menus: the attaching touches none of them after.
class TFreeAtMenuChange : public rtl::TObject {
 public:
  rtl::TObject* Victim = nullptr;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Victim && Message.Msg == win::CM_MENUCHANGED) {
      std::exchange(Victim, nullptr)->Free();
      return;
    }
    Prev(Message);
  }
};

TEST_F(SkinMenus, WhatAMenuChangesHandlersFreeIsNotTouchedByTheAttaching) {
  enum { kItem, kMenu, kSkin };
  const struct {
    const char* Name;
    int Freed;
    bool Walk;  // the menus switched on (walking the application's menus), or one item attached
  } cases[] = {{"the item", kItem, false}, {"the skin", kSkin, false}, {"the menu", kMenu, true},
               {"the skin", kSkin, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << (c.Walk ? ", the menu walked" : ", its item attached"));
    skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    TsSkinableMenus* menus = skin::SkinableMenusOf(skin.get());
    // The application owns the form: switching the menus on walks what it owns.
    rtl::TOwnedPtr<gui::TForm> form = rtl::CreateOwned<gui::TForm>(gui::Application, gui::CreateNew);
    gui::TMainMenu* main = skintest::AddMainMenu(form.get(), {"File", "Edit"});
    form->HandleNeeded();
    if (c.Walk) menus->SetActive(false);
    main->SetOwnerDraw(false);
    TFreeAtMenuChange hook;
    hook.Prev = form->WindowProc();
    form->SetWindowProc(win::TWndMethod(&hook, &TFreeAtMenuChange::Proc));
    gui::TMenuItem* item = main->Items()->Items(0);
    hook.Victim = c.Freed == kItem ? static_cast<rtl::TObject*>(item)
                  : c.Freed == kMenu ? static_cast<rtl::TObject*>(main)
                                     : skin.release();
    const rtl::TObjectWatch victim(hook.Victim);
    if (c.Walk)
      menus->SetActive(true);
    else
      menus->AttachMenuItem(item, true);
    EXPECT_FALSE(victim.Alive());
    form->SetWindowProc(hook.Prev);
  }
}

// A menu freed by what its change runs takes no sibling out of the walk:
// the form's popup menu after it, and the next form's menus, are skinned
// all the same.
TEST_F(SkinMenus, AMenuFreedWhileTheMenusAreWalkedLeavesNoSiblingUnskinned) {
  skintest::TManagerPtr skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  TsSkinableMenus* menus = skin::SkinableMenusOf(skin.get());
  menus->SetActive(false);
  rtl::TOwnedPtr<gui::TForm> form = rtl::CreateOwned<gui::TForm>(gui::Application, gui::CreateNew);
  gui::TMainMenu* main = skintest::AddMainMenu(form.get(), {"File"});
  auto* popup = rtl::Create<gui::TPopupMenu>(form.get());
  auto* item = rtl::Create<gui::TMenuItem>(popup);
  item->SetCaption("Open");
  popup->Items()->Add(item);
  ASSERT_EQ(form->Components(0), main);
  form->HandleNeeded();
  main->SetOwnerDraw(false);
  TFreeAtMenuChange hook;
  hook.Prev = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(&hook, &TFreeAtMenuChange::Proc));
  hook.Victim = main;
  menus->SetActive(true);
  EXPECT_EQ(hook.Victim, nullptr);
  EXPECT_TRUE(popup->OwnerDraw());
  EXPECT_TRUE(bool(item->OnAdvancedDrawItem()));
  form->SetWindowProc(hook.Prev);
  menus->SetActive(false);
}

// So with the form's menus skinned by its provider.
TEST_F(SkinMenus, AMenuFreedWhileAFormsMenusAreSkinnedLeavesNoSiblingUnskinned) {
  rtl::TOwnedPtr<gui::TForm> form = rtl::CreateOwned<gui::TForm>(gui::Application, gui::CreateNew);
  gui::TMainMenu* main = skintest::AddMainMenu(form.get(), {"File"});
  auto* popup = rtl::Create<gui::TPopupMenu>(form.get());
  auto* item = rtl::Create<gui::TMenuItem>(popup);
  item->SetCaption("Open");
  popup->Items()->Add(item);
  form->HandleNeeded();
  auto* provider = rtl::Create<skin::TsSkinProvider>(form.get());
  ASSERT_EQ(form->Components(0), main);
  ASSERT_EQ(form->Components(1), popup);
  ASSERT_TRUE(provider->SkinFormMenus(false));
  ASSERT_FALSE(popup->OwnerDraw());
  TFreeAtMenuChange hook;
  hook.Prev = form->WindowProc();
  form->SetWindowProc(win::TWndMethod(&hook, &TFreeAtMenuChange::Proc));
  hook.Victim = main;
  EXPECT_TRUE(provider->SkinFormMenus(true));
  EXPECT_EQ(hook.Victim, nullptr);
  EXPECT_TRUE(popup->OwnerDraw());
  EXPECT_TRUE(bool(item->OnAdvancedDrawItem()));
  form->SetWindowProc(hook.Prev);
}

// The menus forget items freed after being handed their handlers (once
// many were handed, as more are), and still take the handlers back from a
// live one when they go.
TEST_F(SkinMenus, ItemsFreedAfterBeingHandedAreForgottenTheLiveOnesTakenBack) {
  // All live at once, so none reuses a freed one's place.
  std::vector<gui::TMenuItem*> gone;
  for (int i = 0; i < 300; ++i) {
    gone.push_back(Add("Gone"));
    Menus->AttachMenuItem(gone.back(), true);
  }
  for (gui::TMenuItem* item : gone) item->Free();
  ASSERT_EQ(Popup->Items()->Count(), 0);
  gui::TMenuItem* kept = Add("Kept");
  Menus->AttachMenuItem(kept, true);
  ASSERT_TRUE(bool(kept->OnMeasureItem()));
  Skin.reset();
  EXPECT_FALSE(bool(kept->OnMeasureItem()));
  EXPECT_FALSE(bool(kept->OnAdvancedDrawItem()));
}

TEST_F(SkinMenus, CheckedRadioAndDefaultItems) {
  gui::TMenuItem* item = Add("Option");
  TBitmapPtr plain = Draw(item);
  item->SetChecked(true);
  TBitmapPtr checked = Draw(item);
  item->SetRadioItem(true);
  TBitmapPtr radio = Draw(item);
  // The check glyph (13 x 13) at the margin, centred: a box, then a dot.
  const int gy = (Rect.bottom - Rect.top - 13) / 2;
  const win::RECT glyph{2, gy, 15, gy + 13};
  int checkDiffers = 0, radioDiffers = 0;
  for (int yy = glyph.top; yy < glyph.bottom; ++yy)
    for (int xx = glyph.left; xx < glyph.right; ++xx) {
      checkDiffers += Px(checked.get(), xx, yy) != Px(plain.get(), xx, yy);
      radioDiffers += Px(radio.get(), xx, yy) != Px(checked.get(), xx, yy);
    }
  EXPECT_GT(checkDiffers, 40);
  EXPECT_GT(radioDiffers, 10);
  // A hot item shows its check too.
  item->SetRadioItem(false);
  TBitmapPtr hotChecked = Draw(item, {gui::odSelected});
  item->SetChecked(false);
  TBitmapPtr hotUnchecked = Draw(item, {gui::odSelected});
  item->SetChecked(true);
  int hotDiffers = 0;
  for (int yy = glyph.top; yy < glyph.bottom; ++yy)
    for (int xx = glyph.left; xx < glyph.right; ++xx)
      hotDiffers += Px(hotChecked.get(), xx, yy) != Px(hotUnchecked.get(), xx, yy);
  EXPECT_GT(hotDiffers, 40);
  item->SetRadioItem(true);
  // A right-aligned menu puts the glyph at the right end.
  win::SetWindowLongA(Popup->WindowHandle(), win::GWL_EXSTYLE, win::WS_EX_RIGHT);
  skin::ClearMenuWindowInfos();
  TBitmapPtr right = Draw(item);
  const int w = Rect.right - Rect.left;
  EXPECT_NE(Px(right.get(), w - 2 - 13 + 2 + 6, gy + 6), Px(right.get(), w - 2 - 13 + 2 - 8, gy + 6));
  EXPECT_EQ(Px(right.get(), 8, gy + 6), kMenuFace);
  // The default item is written bold: wider ink.
  win::SetWindowLongA(Popup->WindowHandle(), win::GWL_EXSTYLE, 0);
  skin::ClearMenuWindowInfos();
  item->SetChecked(false);
  const TBox regular = DarkBox(Draw(item).get(), Rect, 0x60);
  item->SetDefault(true);
  const TBox bold = DarkBox(Draw(item).get(), Rect, 0x60);
  EXPECT_EQ(bold.Left, regular.Left);
  EXPECT_GT(bold.Right - bold.Left, regular.Right - regular.Left);
}

TEST_F(SkinMenus, ImageListAnd32BitGlyphs) {
  rtl::TOwnedPtr<gui::TImageList> images = GlyphList(16, 0xFFFF0000);
  Popup->SetImages(images.get());
  gui::TMenuItem* listed = Add("Listed");
  listed->SetImageIndex(0);
  gui::TMenuItem* blended = Add("Blended");
  // Half-transparent blue: the face shows through by half.
  TBitmapPtr blue = Filled32(16, 16, 0x800000FF);
  blended->Bitmap()->Assign(blue.get());
  blended->Bitmap()->SetPixelFormat(gui::pf32bit);
  TBitmapPtr first = Draw(listed);
  const int d = (Rect.bottom - Rect.top - 16) / 2;
  EXPECT_EQ(Px(first.get(), d + 8, Rect.top + d + 8), 0xFF0000u);
  TBitmapPtr second = Draw(blended);
  const uint32_t p = Px(second.get(), d + 8, Rect.top + d + 8);
  EXPECT_GT(p & 0xFF, 0xE0u);
  EXPECT_GT(p >> 16, 0x60u);
  EXPECT_LT(p >> 16, 0xA0u);
  // A checked item with a glyph gets a pressed frame around it instead.
  listed->SetChecked(true);
  TBitmapPtr framed = Draw(listed);
  EXPECT_NE(Px(framed.get(), d - 1, Rect.top + d + 8), Px(first.get(), d - 1, Rect.top + d + 8));
  EXPECT_EQ(Px(framed.get(), d + 8, Rect.top + d + 8), 0xFF0000u);
}

// An item's glyph comes from its parent's SubMenuImages before the menu's
// Images: the item is measured by that list's size and drawn from it.
// A global menu font, when set, is used instead of the screen's.
TEST_F(SkinMenus, ASubmenusImagesAndTheGlobalMenuFontComeFirst) {
  rtl::TOwnedPtr<gui::TImageList> small = GlyphList(16, 0xFFFF0000), big = GlyphList(24, 0xFF00FF00);
  Popup->SetImages(small.get());
  gui::TMenuItem* parent = Add("More");
  parent->SetSubMenuImages(big.get());
  gui::TMenuItem* item = Add("Tile", parent);
  item->SetImageIndex(0);
  const win::SIZE size = Measure(item);
  EXPECT_EQ(size.cy, std::max(LineHeight(), 24) + 2 * 2);
  EXPECT_EQ(size.cx, 2 * 24 + TextWidth("Tile") + 3 * 2 + 8);
  TBitmapPtr image = Draw(item);
  const TBox glyph = skintest::ColorBox(image.get(), Rect, 0x00FF00);
  ASSERT_FALSE(glyph.Empty());
  EXPECT_EQ(glyph.Right - glyph.Left, 24);
  EXPECT_FALSE(skintest::HasColor(image.get(), Rect, 0xFF0000));
  // A global menu font twice the screen's size makes the line taller.
  rtl::TOwnedPtr<gui::TFont> font = rtl::CreateOwned<gui::TFont>();
  font->Assign(gui::Screen->MenuFont());
  font->SetSize(gui::Screen->MenuFont()->Size() * 2);
  skin::GlobalMenuFont = font.get();
  rtl::TFinally unset([] { skin::GlobalMenuFont = nullptr; });
  gui::TMenuItem* plain = Add("Close");
  TBitmapPtr bmp = Filled32(1, 1, 0);
  bmp->Canvas()->Font()->Assign(font.get());
  const int tall = int(std::nearbyint(1.25 * bmp->Canvas()->TextHeight("W")));
  ASSERT_GT(tall, 24);
  EXPECT_EQ(Measure(plain).cy, tall + 2 * 2);
}

TEST_F(SkinMenus, SystemMenuItemsShowWindowGlyphs) {
  Popup->SetName("SysMenu");
  gui::TMenuItem* close = Add("Close");
  close->SetTag(rtl::Integer(kScClose));
  gui::TMenuItem* minimize = Add("Minimize");
  minimize->SetTag(rtl::Integer(kScMinimize));
  gui::TMenuItem* other = Add("Other");
  const auto glyphInk = [&](gui::TMenuItem* Item) {
    TBitmapPtr image = Draw(Item);
    std::vector<uint32_t> ink;
    for (int y = Rect.top; y < Rect.bottom; ++y)
      for (int x = 4; x < 26; ++x) ink.push_back(Px(image.get(), x, y) < 0x808080 ? 1 : 0);
    return ink;
  };
  const std::vector<uint32_t> closeInk = glyphInk(close), minInk = glyphInk(minimize), none = glyphInk(other);
  const auto count = [](const std::vector<uint32_t>& V) { return std::count(V.begin(), V.end(), 1u); };
  EXPECT_GT(count(closeInk), 8);
  EXPECT_GT(count(minInk), 4);
  EXPECT_NE(closeInk, minInk);
  EXPECT_EQ(count(none), 0);
}

TEST_F(SkinMenus, DividersCaptionItemsAndRightAlignedCaptions) {
  gui::TMenuItem* top = Add("Open");
  gui::TMenuItem* line = Add("-");
  gui::TMenuItem* caption = Add("-Tools-");
  gui::TMenuItem* pushed = Add("\bRight");
  (void)top;
  TBitmapPtr divider = Draw(line);
  // The line runs on the item's top row past the icon line.
  EXPECT_EQ(Px(divider.get(), 40, Rect.top), kDividerLine);
  EXPECT_NE(Px(divider.get(), 40, Rect.top + 1), kDividerLine);
  EXPECT_NE(Px(divider.get(), 4, Rect.top), kDividerLine);
  TBitmapPtr tools = Draw(caption);
  EXPECT_EQ(Px(tools.get(), 4, Rect.top + 2), kToolbar);
  const TBox word = DarkBox(tools.get(), Rect, 0x60);
  ASSERT_FALSE(word.Empty());
  // Centred: about as far from both ends.
  EXPECT_NEAR(word.Left - Rect.left, Rect.right - word.Right, 3);
  TBitmapPtr right = Draw(pushed);
  const TBox text = DarkBox(right.get(), Rect, 0x60);
  ASSERT_FALSE(text.Empty());
  // Six spaces after the text keep it off the right edge.
  const int spaces = TextWidth("      ");
  EXPECT_NEAR(Rect.right - text.Right, spaces, 3);
}

// The item's own draw event runs after the skin has drawn the item, on the
// same canvas and rectangle, told whether the item is selected.
class TPlainDrawn : public rtl::TObject {
 public:
  int Calls = 0;
  bool Selected = false;
  win::RECT Rect{};
  uint32_t Face = 0;  // the pixel near the item's right end, as 0xRRGGBB
  void Drawn(rtl::TObject*, gui::TCanvas* Canvas, win::RECT R, bool S) {
    ++Calls;
    Selected = S;
    Rect = R;
    const win::COLORREF c = win::GetPixel(Canvas->Handle(), R.right - 4, (R.top + R.bottom) / 2);
    Face = (uint32_t(c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
};

TEST_F(SkinMenus, TheItemsOwnDrawEventFollowsTheSkinsDrawing) {
  Add("Open");
  gui::TMenuItem* item = Add("Save");
  TPlainDrawn plain;
  item->SetOnDrawItem({&plain, &TPlainDrawn::Drawn});
  Draw(item, {gui::odSelected});
  EXPECT_EQ(plain.Calls, 1);
  EXPECT_TRUE(plain.Selected);
  EXPECT_EQ(plain.Rect.top, Rect.top);
  EXPECT_EQ(plain.Rect.bottom, Rect.bottom);
  EXPECT_EQ(plain.Face, kItemHot);
  Draw(item);
  EXPECT_EQ(plain.Calls, 2);
  EXPECT_FALSE(plain.Selected);
  EXPECT_EQ(plain.Face, kMenuFace);
}

// A handler of the menus' item event that frees their manager, and the
// menus with it.
class TFreeManagerOnDraw : public rtl::TObject {
 public:
  skin::TsSkinManager* Manager = nullptr;
  void Drawn(rtl::TObject*, gui::TCanvas*, win::RECT, gui::TOwnerDrawState, skin::TsMenuItemType) {
    if (Manager) std::exchange(Manager, nullptr)->Free();
  }
};

// The menus' item event may free their manager and the menus with it: a
// normal or a caption item's drawing ends there, the canvas untouched and
// the item's own draw event not run.
TEST_F(SkinMenus, MenusFreedByTheirItemEventEndTheDrawing) {
  for (const char* caption : {"Open", "-Group-"}) {
    SCOPED_TRACE(caption);
    TFreeManagerOnDraw handler;
    handler.Manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default").release();
    TsSkinableMenus* menus = skin::SkinableMenusOf(handler.Manager);
    menus->SetOnDrawItem({&handler, &TFreeManagerOnDraw::Drawn});
    Popup->Items()->Clear();
    skin::ClearMenuWindowInfos();
    gui::TMenuItem* item = Add(caption);
    TPlainDrawn plain;
    item->SetOnDrawItem({&plain, &TPlainDrawn::Drawn});
    TBitmapPtr client = Filled32(200, 40, 0xFF000000);
    menus->DrawMenuItem(item, client->Canvas(), {0, 0, 200, 20}, {});
    EXPECT_EQ(handler.Manager, nullptr);
    if (handler.Manager) handler.Manager->Free();
    EXPECT_EQ(plain.Calls, 0);
    EXPECT_EQ(At(client.get(), 100, 10), 0xFF000000u);
  }
  skin::ClearMenuWindowInfos();
}

// A right-aligned (right-to-left reading) menu puts an image-list glyph
// and a plain (24-bit) bitmap at its right end, the shortcut at its left,
// and a system menu's glyph 4 pixels from the right edge, hot or not.
TEST_F(SkinMenus, ARightAlignedMenuMirrorsGlyphsShortcutsAndSystemGlyphs) {
  TBitmapPtr red = Filled32(16, 16, 0xFFFF0000);
  red->SetPixelFormat(gui::pf24bit);
  rtl::TOwnedPtr<gui::TImageList> images = GlyphList(16, 0xFFFF0000);
  Popup->SetImages(images.get());
  gui::TMenuItem* listed = Add("Listed");
  listed->SetImageIndex(0);
  gui::TMenuItem* plain = Add("Plain");
  plain->Bitmap()->Assign(red.get());
  gui::TMenuItem* cut = Add("Cut");
  cut->SetShortCut(gui::scCtrl | 'X');
  gui::TMenuItem* close = Add("Close");
  close->SetTag(rtl::Integer(kScClose));
  win::SetWindowLongA(Popup->WindowHandle(), win::GWL_EXSTYLE, win::WS_EX_RIGHT | win::WS_EX_RTLREADING);
  for (gui::TMenuItem* item : {listed, plain}) {
    SCOPED_TRACE(item->Caption());
    skin::ClearMenuWindowInfos();
    TBitmapPtr image = Draw(item);
    const int d = (Rect.bottom - Rect.top - 16) / 2;
    const TBox glyph = skintest::ColorBox(image.get(), Rect, 0xFF0000);
    ASSERT_FALSE(glyph.Empty());
    EXPECT_EQ(glyph.Right, Rect.right - d);
    EXPECT_EQ(glyph.Right - glyph.Left, 16);
  }
  // The shortcut's text starts 6 pixels in, hot or not; the caption keeps
  // to the right.
  for (const gui::TOwnerDrawState state : {gui::TOwnerDrawState{}, gui::TOwnerDrawState{gui::odSelected}}) {
    const TBox text = DarkBox(Draw(cut, state).get(), Rect, 0x60);
    ASSERT_FALSE(text.Empty());
    EXPECT_NEAR(text.Left - Rect.left, 6, 2);
    EXPECT_GT(text.Right, Rect.right - 60);
  }
  // The close glyph at the right end, left of nothing but the edge.
  Popup->SetName("SysMenu");
  for (const gui::TOwnerDrawState state : {gui::TOwnerDrawState{}, gui::TOwnerDrawState{gui::odSelected}}) {
    TBitmapPtr image = Draw(close, state);
    const TBox ink = DarkBox(image.get(), {Rect.right - 24, Rect.top, Rect.right, Rect.bottom}, 0x80);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.Right, Rect.right - 4);
    EXPECT_TRUE(DarkBox(image.get(), {Rect.left, Rect.top, Rect.left + 26, Rect.bottom}, 0x80).Empty());
  }
}

// An item that starts a column has the window's image shown in the 4
// pixels left of it, down to the window's bottom; an item of the first
// column leaves them alone.
TEST_F(SkinMenus, AnItemStartingAColumnShowsTheWindowsImageLeftOfIt) {
  Add("Open");
  gui::TMenuItem* next = Add("Next");
  for (const gui::TMenuBreak kind : {gui::mbBreak, gui::mbNone}) {
    SCOPED_TRACE(int(kind));
    skin::ClearMenuWindowInfos();
    next->SetBreak(kind);
    const win::SIZE size = Menus->MenuSize(Popup->Items());
    TBitmapPtr client = Filled32(size.cx, size.cy, 0xFF000000);
    const int left = 60, height = Measure(next).cy;
    ASSERT_GT(size.cx, left + 10);
    Menus->DrawMenuItem(next, client->Canvas(), {left, 0, size.cx, height}, {});
    for (const int y : {height / 2, int(size.cy) - 1})
      EXPECT_EQ(Px(client.get(), left - 2, y), kind == gui::mbBreak ? kMenuFace : 0u) << y;
  }
}

// With accelerators hidden (no keyboard cue) the "&" gives no underline.
TEST_F(SkinMenus, HiddenAcceleratorsDropTheUnderline) {
  gui::TMenuItem* item = Add("&Tile");
  const TBox shown = DarkBox(Draw(item).get(), Rect, 0x60);
  const TBox hidden = DarkBox(Draw(item, {gui::odNoAccel}).get(), Rect, 0x60);
  ASSERT_FALSE(shown.Empty());
  ASSERT_FALSE(hidden.Empty());
  EXPECT_GT(shown.Bottom, hidden.Bottom);
  EXPECT_EQ(shown.Top, hidden.Top);
}

// The divider of a skin without a "DIVIDERV" mask is a line in the skin's
// border colour, or in the button shadow colour when that is fuchsia
// (none); a skin with the mask has it drawn over the line's span only.
TEST_F(SkinMenus, ADividerFollowsTheSkinsMaskOrBorderColour) {
  Add("Open");
  gui::TMenuItem* line = Add("-");
  TBitmapPtr plain = Draw(line);
  const win::RECT rect = Rect;
  // A shadow colour of its own, told apart from the skin's border colour.
  const int shadowIndex = win::COLOR_BTNSHADOW;
  const win::COLORREF oldShadow = win::GetSysColor(shadowIndex), shadow = 0x00906030;
  win::SetSysColors(1, &shadowIndex, &shadow);
  rtl::TFinally restore([&] { win::SetSysColors(1, &shadowIndex, &oldShadow); });
  const uint32_t shadowPixel = 0x306090;
  // The line's span: past the icon line (2 + 16 + 8) and 2 more, to 2
  // margins and the spacing before the right edge.
  const int left = 2 + 16 + 8 + 2, right = rect.right - (2 * 2 + 8);
  const struct {
    const char* Name;
    std::string Options;
  } skins[] = {
      {"fuchsia border", "BORDERCOLOR=16711935"},
      {"divider mask", ""},
  };
  for (const auto& s : skins) {
    SCOPED_TRACE(s.Name);
    testsupport::ScratchFolder folder;
    skintest::CopyDefaultSkin(folder, {{"GLOBALINFO", s.Options}});
    if (s.Options.empty()) {
      const std::string options = folder / "Default/Options.dat";
      testsupport::WriteFileBytes(options, testsupport::ReadFileBytes(options) +
                                               "\n[DIVIDERV]\nSTATES=1\nBORDERSMASK=DIVIDER.BMP\n");
    }
    skin::ClearMenuWindowInfos();
    Skin.reset();
    Skin = skintest::LoadSkin(folder / "", "Default");
    Menus = skin::SkinableMenusOf(Skin.get());
    TBitmapPtr drawn = Draw(line);
    int inside = 0, outside = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        if (Px(drawn.get(), x, y) != Px(plain.get(), x, y)) ++(x >= left && x < right ? inside : outside);
    EXPECT_EQ(outside, 0);
    if (s.Options.empty()) {
      EXPECT_GT(inside, 0);
    } else {
      EXPECT_EQ(Px(drawn.get(), (left + right) / 2, rect.top), shadowPixel);
      EXPECT_EQ(Px(drawn.get(), left, rect.top + 1), Px(plain.get(), left, rect.top + 1));
    }
  }
  skin::ClearMenuWindowInfos();
}

// With the extra line shown, a divider of the first column starts past the
// extra line and the icon line and ends the extra line's width earlier;
// one in a later column (no extra line beside it) past its icon line only.
TEST_F(SkinMenus, ADividerInALaterColumnLeavesOutTheExtraLine) {
  Skin->MenuSupport()->SetUseExtraLine(true);
  rtl::TFinally off([this] { Skin->MenuSupport()->SetUseExtraLine(false); });
  Add("Open");
  gui::TMenuItem* first = Add("-");
  Add("Next")->SetBreak(gui::mbBreak);
  gui::TMenuItem* later = Add("-");
  const win::SIZE size = Menus->MenuSize(Popup->Items());
  const int extra = 32, iconLine = 2 + 16 + 8, width = 120;
  const struct {
    gui::TMenuItem* Item;
    int Left, Right;
  } cases[] = {{first, extra + iconLine + 2, width - (extra + 2 * 2 + 8)}, {later, iconLine + 2, width - (2 * 2 + 8)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item == first ? "first column" : "later column");
    TBitmapPtr client = Filled32(std::max<int>(size.cx, width), std::max<int>(size.cy, 2), 0xFF000000);
    Menus->DrawMenuItem(c.Item, client->Canvas(), {0, 0, width, 2}, {});
    const TBox line = skintest::ColorBox(client.get(), {0, 0, width, 1}, kDividerLine);
    ASSERT_FALSE(line.Empty());
    EXPECT_EQ(line.Left, c.Left);
    EXPECT_EQ(line.Right, c.Right);
  }
}

// A hidden item is no part of the menu's window, nor its column break: the
// items after it stay in the first column, beside the extra line, as the
// menu's size has them.
TEST_F(SkinMenus, AHiddenItemsColumnBreakStartsNoColumn) {
  Skin->MenuSupport()->SetUseExtraLine(true);
  rtl::TFinally off([this] { Skin->MenuSupport()->SetUseExtraLine(false); });
  Add("Open");
  gui::TMenuItem* hidden = Add("Gone");
  hidden->SetBreak(gui::mbBreak);
  hidden->SetVisible(false);
  gui::TMenuItem* save = Add("Save");
  const win::SIZE withHidden = Menus->MenuSize(Popup->Items());
  const int width = Measure(save).cx;
  hidden->SetBreak(gui::mbNone);
  skin::ClearMenuWindowInfos();
  EXPECT_EQ(Measure(save).cx, width);
  const win::SIZE plain = Menus->MenuSize(Popup->Items());
  EXPECT_EQ(withHidden.cx, plain.cx);
  EXPECT_EQ(withHidden.cy, plain.cy);
}

// A caption item's word is written in the default manager's "TOOLBAR"
// font colour, whichever manager's menus draw it; in its own manager's
// once no manager is the default.
TEST_F(SkinMenus, ACaptionItemsWordTakesTheDefaultManagersColour) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"TOOLBAR", "FONTCOLOR=255"}});
  skintest::TManagerPtr second = skintest::LoadSkin(folder / "", "Default");
  ASSERT_EQ(skin::DefaultManager, Skin.get());
  Add("Open");
  gui::TMenuItem* caption = Add("-Tools-");
  Menus = skin::SkinableMenusOf(second.get());
  const auto redInk = [&] {
    TBitmapPtr image = Draw(caption);
    return !skintest::BoxOf(image.get(), Rect, [](uint32_t P) {
              return skintest::Channel(P, 2) > 0xC0 && skintest::Channel(P, 1) < 0x40 && skintest::Channel(P, 0) < 0x40;
            }).Empty();
  };
  EXPECT_FALSE(redInk());
  Skin.reset();
  ASSERT_EQ(skin::DefaultManager, nullptr);
  skin::ClearMenuWindowInfos();
  EXPECT_TRUE(redInk());
  skin::ClearMenuWindowInfos();
  second.reset();
}

// A divider starts after its own menu's icon line, whatever menu was
// prepared since (a submenu of 48-pixel glyphs here).
TEST_F(SkinMenus, ADividerKeepsItsOwnMenusIconLine) {
  Add("Open");
  gui::TMenuItem* line = Add("-");
  gui::TMenuItem* parent = Add("More");
  gui::TMenuItem* big = Add("Big", parent);
  big->Bitmap()->SetSize(48, 48);
  TBitmapPtr before = Draw(line);
  const win::RECT rect = Rect;
  skin::TMenuWndInfo info;
  ASSERT_TRUE(Menus->FindMenuWindowInfo(big, 200, info, nullptr, 60));
  TBitmapPtr after = Draw(line);
  int differ = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) differ += Px(before.get(), x, y) != Px(after.get(), x, y);
  EXPECT_EQ(differ, 0);
}

TEST_F(SkinMenus, TheWindowImageHasIconLineExtraLineAndBorder) {
  Skin->MenuSupport()->SetUseExtraLine(true);
  gui::TMenuItem* item = Add("Open");
  skin::TMenuWndInfo info;
  ASSERT_TRUE(Menus->FindMenuWindowInfo(item, 160, info, nullptr, 200));
  ASSERT_NE(info.Bmp, nullptr);
  EXPECT_TRUE(info.ExtraLineVisible);
  gui::TBitmap* image = info.Bmp;
  EXPECT_EQ(Px(image, 0, 100), kMenuEdge);
  EXPECT_EQ(Px(image, 150, 100), kMenuFace);
  // The extra line (32 wide) inside the border, the icon line after it.
  EXPECT_EQ(Px(image, 4, 10), kExtraLine);
  EXPECT_EQ(Px(image, 3 + 32 + 2, 100), kIconLine);
  EXPECT_EQ(Px(image, 3 + 32 + 26 + 2, 100), kMenuFace);
  // The default caption, written upward in white.
  const TBox caption = skintest::ColorBox(image, {3, 3, 35, 197}, 0xFFFFFF);
  ASSERT_FALSE(caption.Empty());
  EXPECT_GT(caption.Bottom - caption.Top, 3 * (caption.Right - caption.Left));
  EXPECT_GT(caption.Bottom, 197 - 20);
  EXPECT_LE(caption.Bottom, 197 - 12 + 1);
  // A menu whose first item is named "SkinSelectItem" has none.
  rtl::TOwnedPtr<gui::TPopupMenu> skins = rtl::CreateOwned<gui::TPopupMenu>(nullptr);
  auto* select = rtl::Create<gui::TMenuItem>(skins.get());
  select->SetName("SkinSelectItem");
  select->SetCaption("Skins");
  skins->Items()->Add(select);
  ASSERT_TRUE(Menus->FindMenuWindowInfo(select, 160, info, nullptr, 100));
  EXPECT_FALSE(info.ExtraLineVisible);
  EXPECT_EQ(Menus->ExtraLineWidth(info), 0);
  // A menu of a right-aligned window has no icon line.
  rtl::TOwnedPtr<gui::TPopupMenu> rightMenu = rtl::CreateOwned<gui::TPopupMenu>(nullptr);
  auto* rightItem = rtl::Create<gui::TMenuItem>(rightMenu.get());
  rightItem->SetCaption("Right");
  rightMenu->Items()->Add(rightItem);
  win::SetWindowLongA(rightMenu->WindowHandle(), win::GWL_EXSTYLE, win::WS_EX_RIGHT);
  Skin->MenuSupport()->SetUseExtraLine(false);
  ASSERT_TRUE(Menus->FindMenuWindowInfo(rightItem, 160, info, nullptr, 100));
  EXPECT_EQ(Px(info.Bmp, 3 + 2, 50), kMenuFace);
}

// The program's answers to the extra-line question, and what it was asked.
class TExtraLineAnswer : public rtl::TObject {
 public:
  std::string Section, Caption;
  int GlyphSize = 0;  // a red square of this side, none at 0
  bool Visible = true;
  gui::TMenuItem* AskedFor = nullptr;
  void Asked(gui::TMenuItem* FirstItem, std::string& S, std::string& C, gui::TBitmap*& Glyph, bool& V) {
    AskedFor = FirstItem;
    if (!Section.empty()) S = Section;
    C = Caption;
    V = Visible;
    if (GlyphSize > 0) {
      Glyph = rtl::Create<gui::TBitmap>();
      Glyph->SetSize(GlyphSize, GlyphSize);
      Glyph->Canvas()->Brush()->SetColor(gui::TColor(0x0000FF));
      Glyph->Canvas()->FillRect(gui::TRect{0, 0, GlyphSize, GlyphSize});
    }
  }
};

// What the answers change of a 160 x 200 menu window's image: the line's
// section, its caption ("&" dropped), a glyph above the caption, the line
// hidden (its glyph freed, no width kept for it).
TEST_F(SkinMenus, TheExtraLineFollowsTheProgramsAnswers) {
  Skin->MenuSupport()->SetUseExtraLine(true);
  rtl::TFinally off([this] {
    Skin->SetOnGetMenuExtraLineData(nullptr);
    Skin->MenuSupport()->SetUseExtraLine(false);
  });
  TExtraLineAnswer answer;
  Skin->SetOnGetMenuExtraLineData({&answer, &TExtraLineAnswer::Asked});
  // The line's image lies inside the 3-pixel border: 32 x 194.
  const win::RECT line{3, 3, 35, 197};
  const auto image = [&](const TExtraLineAnswer& Wanted, skin::TMenuWndInfo& Info) {
    answer.Section = Wanted.Section;
    answer.Caption = Wanted.Caption;
    answer.GlyphSize = Wanted.GlyphSize;
    answer.Visible = Wanted.Visible;
    answer.AskedFor = nullptr;
    skin::ClearMenuWindowInfos();
    Popup->Items()->Clear();
    gui::TMenuItem* first = Add("Open");
    gui::TMenuItem* second = Add("Save");
    // Asked about the second item, the program is told the menu's first.
    EXPECT_TRUE(Menus->FindMenuWindowInfo(second, 160, Info, nullptr, 200));
    EXPECT_EQ(answer.AskedFor, first);
    return Info.Bmp;
  };
  skin::TMenuWndInfo info;
  TExtraLineAnswer plainAnswer;
  plainAnswer.Caption = "Tools";
  gui::TBitmap* plain = image(plainAnswer, info);
  ASSERT_NE(plain, nullptr);
  std::vector<uint32_t> plainLine;
  for (int y = line.top; y < line.bottom; ++y)
    for (int x = line.left; x < line.right; ++x) plainLine.push_back(Px(plain, x, y));
  EXPECT_EQ(Px(plain, 4, 10), kExtraLine);
  const TBox plainText = skintest::ColorBox(plain, line, 0xFFFFFF);
  ASSERT_FALSE(plainText.Empty());
  EXPECT_LE(plainText.Bottom, line.bottom - 12 + 1);

  // "&" is not written: the same line as without it.
  TExtraLineAnswer amp;
  amp.Caption = "&Tools";
  gui::TBitmap* withAmp = image(amp, info);
  int differ = 0;
  size_t i = 0;
  for (int y = line.top; y < line.bottom; ++y)
    for (int x = line.left; x < line.right; ++x) differ += Px(withAmp, x, y) != plainLine[i++];
  EXPECT_EQ(differ, 0);

  // A 16-pixel glyph centred across the line, its bottom 12 above the
  // line's; the caption's foot moves from 12 above the line's bottom to
  // 16 + 20 above it.
  TExtraLineAnswer glyph;
  glyph.Caption = "Tools";
  glyph.GlyphSize = 16;
  gui::TBitmap* withGlyph = image(glyph, info);
  const TBox red = skintest::ColorBox(withGlyph, line, 0xFF0000);
  EXPECT_EQ(red.Left, line.left + 8);
  EXPECT_EQ(red.Right, line.left + 24);
  EXPECT_EQ(red.Bottom, line.bottom - 12);
  EXPECT_EQ(red.Top, line.bottom - 28);
  const TBox raised = skintest::ColorBox(withGlyph, line, 0xFFFFFF);
  ASSERT_FALSE(raised.Empty());
  EXPECT_EQ(raised.Bottom, plainText.Bottom - (16 + 20 - 12));
  EXPECT_EQ(raised.Bottom - raised.Top, plainText.Bottom - plainText.Top);

  // A glyph larger than the line, or empty, is cut at the line's image.
  for (int side : {400, 0}) {
    SCOPED_TRACE(side);
    TExtraLineAnswer odd;
    odd.Caption = "Tools";
    odd.GlyphSize = side;
    gui::TBitmap* cut = image(odd, info);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(Px(cut, 0, 100), kMenuEdge);
    EXPECT_EQ(Px(cut, 150, 100), kMenuFace);
    EXPECT_EQ(skintest::HasColor(cut, {line.right, 0, 160, 200}, 0xFF0000), false);
  }

  // Another section paints the line.
  TExtraLineAnswer icoline;
  icoline.Caption = "";
  icoline.Section = "ICOLINE";
  gui::TBitmap* other = image(icoline, info);
  EXPECT_EQ(Px(other, 4, 10), kIconLine);
  EXPECT_EQ(Menus->ExtraLineWidth(info), 32);
  EXPECT_TRUE(skintest::ColorBox(other, line, 0xFFFFFF).Empty());
  // A section the skin lacks paints no line, and keeps its width.
  TExtraLineAnswer missing;
  missing.Caption = "Tools";
  missing.Section = "NOSUCHLINE";
  gui::TBitmap* bare = image(missing, info);
  EXPECT_NE(Px(bare, 4, 10), kExtraLine);
  EXPECT_FALSE(skintest::HasColor(bare, line, 0xFFFFFF));
  EXPECT_EQ(Menus->ExtraLineWidth(info), 32);

  // Hidden, with a glyph given all the same: no line, no width for it.
  TExtraLineAnswer hidden;
  hidden.Caption = "Tools";
  hidden.GlyphSize = 16;
  hidden.Visible = false;
  gui::TBitmap* none = image(hidden, info);
  EXPECT_FALSE(info.ExtraLineVisible);
  EXPECT_EQ(Menus->ExtraLineWidth(info), 0);
  EXPECT_NE(Px(none, 4, 10), kExtraLine);
  EXPECT_FALSE(skintest::HasColor(none, line, 0xFF0000));
  EXPECT_EQ(Px(none, 3 + 2, 100), kIconLine);
}

TEST_F(SkinMenus, TheRegionLeavesOutTheTransparentCorners) {
  const win::HWND wnd = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP, 100, 100, 160, 120, nullptr, nullptr,
                                             nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  gui::TMenuItem* item = Add("Open");
  skin::TMenuWndInfo info;
  ASSERT_TRUE(Menus->FindMenuWindowInfo(item, 160, info, wnd, 120));
  EXPECT_EQ(info.Wnd, wnd);
  const auto inside = [wnd](int X, int Y) {
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    const bool set = win::GetWindowRgn(wnd, rgn) != win::ERROR;
    const bool in = set && win::PtInRegion(rgn, X, Y);
    win::DeleteObject(rgn);
    return in;
  };
  // Three pixels of each corner are cut.
  for (const win::POINT p : {win::POINT{0, 0}, {1, 0}, {0, 1}, {159, 0}, {158, 0}, {159, 1}, {0, 119}, {1, 119},
                             {0, 118}, {159, 119}, {158, 119}, {159, 118}})
    EXPECT_FALSE(inside(p.x, p.y)) << p.x << "," << p.y;
  for (const win::POINT p : {win::POINT{2, 0}, {1, 1}, {80, 0}, {157, 0}, {80, 60}, {2, 119}})
    EXPECT_TRUE(inside(p.x, p.y)) << p.x << "," << p.y;
  // A border without transparent corners still gives a region: the window
  // less its top-left pixel.
  Menus->RegionRects.clear();
  Menus->SetMenuWindowRegion(wnd, info.Bmp);
  EXPECT_FALSE(inside(0, 0));
  EXPECT_TRUE(inside(1, 0));
  EXPECT_TRUE(inside(0, 1));
  EXPECT_TRUE(inside(159, 119));
  win::DestroyWindow(wnd);
}

TEST_F(SkinMenus, ClosingAllPopupsFreesEveryImage) {
  const auto popupWindow = [](int X) {
    return win::CreateWindowExA(0, "#32768", "", win::WS_POPUP | win::WS_VISIBLE, X, 100, 120, 80, nullptr, nullptr,
                                nullptr, nullptr);
  };
  const win::HWND first = popupWindow(100), second = popupWindow(300);
  // The dialog and popup-menu hook gave each its adapter when it was made.
  const auto adapterOf = [](win::HWND W) {
    skin::TacMnuWnd* made = skin::AttachPopupMenuWindow(W);
    return made ? made : dynamic_cast<skin::TacMnuWnd*>(skin::GetAdapterOfWindow(W));
  };
  skin::TacMnuWnd* a = adapterOf(first);
  skin::TacMnuWnd* b = adapterOf(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(skin::AttachPopupMenuWindow(first), nullptr);
  gui::TMenuItem* item = Add("Open");
  gui::TMenuItem* sub = Add("Sub", Add("More"));
  skin::TMenuWndInfo info;
  ASSERT_TRUE(Menus->FindMenuWindowInfo(item, 120, info, first, 80));
  ASSERT_TRUE(Menus->FindMenuWindowInfo(sub, 120, info, second, 80));
  EXPECT_EQ(skin::MenuWindowInfos.size(), 2u);
  // The adapter answers that the window is skinned.
  EXPECT_EQ(win::SendMessageA(first, skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scIsSkinned), 0), 1);
  win::DestroyWindow(second);
  EXPECT_TRUE(skin::MenuWindowInfos.empty());
  EXPECT_TRUE(b->Unhooked);
  EXPECT_FALSE(a->Unhooked);
  win::DestroyWindow(first);
  EXPECT_TRUE(skin::MenuWindowInfos.empty());
  // The last adapter goes with the next popup or at shutdown; the others
  // went with the last popup.
  ASSERT_EQ(skin::MenuAdapters.size(), 1u);
  EXPECT_EQ(skin::MenuAdapters[0], a);
  EXPECT_FALSE(skin::SkinnedPopupShowing);
}

// The popups' images belong to the skin they were drawn with: the skins
// turned off (and on again), or another skin loaded, while a popup shows
// drop them, and the menu's next popup gets an image of its own size.
TEST_F(SkinMenus, APopupsImageGoesWithTheSkinItWasDrawnWith) {
  gui::TMenuItem* item = Add("Open");
  for (bool turnedOff : {true, false}) {
    SCOPED_TRACE(turnedOff ? "skins turned off and on" : "another skin loaded");
    const win::HWND shown = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 120, 80,
                                                 nullptr, nullptr, nullptr, nullptr);
    skin::TMenuWndInfo info;
    ASSERT_TRUE(Menus->FindMenuWindowInfo(item, 120, info, shown, 80));
    ASSERT_EQ(skin::MenuWindowInfos.size(), 1u);
    if (turnedOff) {
      Skin->SetActive(false);
      EXPECT_TRUE(skin::MenuWindowInfos.empty());
      Skin->SetActive(true);
    } else {
      Skin->SetSkinDirectory(skintest::PackedFolder());
      Skin->SetSkinName("BorderMode1");
      ASSERT_TRUE(Skin->SkinData->Active);
      EXPECT_TRUE(skin::MenuWindowInfos.empty());
    }
    win::DestroyWindow(shown);
    const win::HWND next = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 200, 150,
                                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Menus->FindMenuWindowInfo(item, 200, info, next, 150));
    ASSERT_NE(info.Bmp, nullptr);
    EXPECT_EQ(info.Bmp->Width(), 200);
    EXPECT_EQ(info.Bmp->Height(), 150);
    EXPECT_EQ(info.Wnd, next);
    win::DestroyWindow(next);
    EXPECT_TRUE(skin::MenuWindowInfos.empty());
  }
}

// ---------------------------------------------------------------- forms

void Pump() {
  for (int i = 0; i < 5; ++i) {
    win::MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
      win::TranslateMessage(&msg);
      win::DispatchMessageA(&msg);
    }
  }
}

class SkinnedFormMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = rtl::Create<gui::TForm>(nullptr);
    Form->SetBounds(100, 80, 400, 300);
    Form->SetCaption("Menus");
  }
  void TearDown() override {
    Form->Free();
    skin::ClearMenuWindowInfos();
    skin::FreeMenuAdapters();
  }
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
};

TEST_F(SkinnedFormMenus, MenuBarItemsAreDrawnInTheMenuLine) {
  auto* menu = rtl::Create<gui::TMainMenu>(Form);
  std::vector<gui::TMenuItem*> items;
  for (const char* caption : {"&File", "&Edit"}) {
    auto* item = rtl::Create<gui::TMenuItem>(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    auto* sub = rtl::Create<gui::TMenuItem>(menu);
    sub->SetCaption("Sub");
    item->Add(sub);
    items.push_back(item);
  }
  Form->SetMenu(menu);
  auto* provider = rtl::Create<skin::TsSkinProvider>(Form);
  Form->Show();
  Pump();
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  // The bar's items and their drop-downs draw themselves from the skin.
  EXPECT_TRUE(menu->OwnerDraw());
  EXPECT_TRUE(items[0]->OnAdvancedDrawItem() ==
              gui::TAdvancedMenuDrawItemEvent(menus, &TsSkinableMenus::DrawMenuBarItem));
  EXPECT_TRUE(items[0]->Items(0)->OnAdvancedDrawItem() ==
              gui::TAdvancedMenuDrawItemEvent(menus, &TsSkinableMenus::DrawMenuItem));
  win::RECT rect{};
  ASSERT_TRUE(win::GetMenuItemRect(Form->Handle(), menu->Handle(), 0, &rect));
  win::OffsetRect(&rect, -Form->Left(), -Form->Top());
  gui::TBitmap* image = provider->SkinData()->CacheBitmap;
  const int y = rect.top + 1;
  EXPECT_EQ(Px(image, rect.right + 60, y), kMenuLine);
  EXPECT_EQ(Px(image, rect.left + 1, y), kMenuLine);
  EXPECT_FALSE(DarkBox(image, rect, 0x40).Empty());
  // Hot: MENUITEM's hot face; disabled: light text.
  menus->DrawMenuBarItem(items[0], image->Canvas(), rect, {gui::odSelected});
  EXPECT_EQ(Px(image, rect.left + 1, y), kItemHot);
  items[0]->SetEnabled(false);
  menus->DrawMenuBarItem(items[0], image->Canvas(), rect, {});
  // Blended back toward the line at 102 of 255 (the blend may lose one).
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(skintest::Channel(Px(image, rect.left + 1, y), c), skintest::Channel(kMenuLine, c), 1);
  EXPECT_TRUE(DarkBox(image, rect, 0x60).Empty());
  // The skin goes: the bar's handlers go with it.
  Skin->SetActive(false);
  Pump();
  EXPECT_FALSE(bool(items[1]->OnAdvancedDrawItem()));
}

// A menu bar of one item with a glyph, on a form shown with a provider.
struct TBarMenu {
  gui::TMainMenu* Menu = nullptr;
  gui::TMenuItem* Item = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
};
TBarMenu ShowBarMenu(gui::TForm* Form, gui::TColor GlyphColor) {
  TBarMenu bar;
  bar.Menu = rtl::Create<gui::TMainMenu>(Form);
  bar.Item = rtl::Create<gui::TMenuItem>(bar.Menu);
  bar.Item->SetCaption("&Tiles");
  bar.Menu->Items()->Add(bar.Item);
  auto* sub = rtl::Create<gui::TMenuItem>(bar.Menu);
  sub->SetCaption("Sub");
  bar.Item->Add(sub);
  gui::TBitmap* glyph = bar.Item->Bitmap();
  glyph->SetSize(8, 8);
  glyph->Canvas()->Brush()->SetColor(GlyphColor);
  glyph->Canvas()->FillRect({0, 0, 8, 8});
  Form->SetMenu(bar.Menu);
  bar.Provider = rtl::Create<skin::TsSkinProvider>(Form);
  Form->Show();
  Pump();
  return bar;
}

// Where the form's image holds the bar's first item, and a see-through
// image of that size to draw it on.
win::RECT BarItemRect(const TBarMenu& Bar, gui::TForm* Form) {
  win::RECT r{};
  win::GetMenuItemRect(Form->Handle(), Bar.Menu->Handle(), 0, &r);
  win::RECT s{};
  Bar.Provider->GetShadowSize(s);
  win::OffsetRect(&r, Bar.Provider->BorderFormSideOffset() + s.left - Form->Left(),
                  Bar.Provider->BorderFormTopOffset() + s.top - Form->Top() + (Bar.Provider->SystemTitleHeight ? 4 : 0));
  return r;
}
TBitmapPtr BarImage(const TBarMenu& Bar) {
  gui::TBitmap* cache = Bar.Provider->SkinData()->CacheBitmap;
  return Filled32(cache->Width(), cache->Height(), 0x00000000);
}

// The glyph of a bar item stands 3 pixels in from the left, or from the
// right in a right-to-left menu (only under a Middle-East locale), with
// the caption beside it.
// A disabled bar item freed by the library's item event is not read again.
TEST_F(SkinnedFormMenus, ABarItemFreedByTheItemEventEndsItsDrawing) {
  TBarMenu bar = ShowBarMenu(Form, gui::clRed);
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  // Disabled first: the change repaints the form's menu line at once.
  bar.Item->SetEnabled(false);
  TFreeDrawnItem handler;
  menus->SetOnDrawItem({&handler, &TFreeDrawnItem::Drawn});
  rtl::TFinally unhook([menus] { menus->SetOnDrawItem(nullptr); });
  const win::RECT rect = BarItemRect(bar, Form);
  TBitmapPtr image = BarImage(bar);
  menus->DrawMenuBarItem(bar.Item, image->Canvas(), rect, {});
  EXPECT_EQ(handler.Calls, 1);
  EXPECT_EQ(bar.Menu->Items()->Count(), 0);
  // An item added to the shown form is freed as the form paints it.
  auto* item = rtl::Create<gui::TMenuItem>(bar.Menu);
  item->SetCaption("&Again");
  bar.Menu->Items()->Add(item);
  Pump();
  EXPECT_EQ(handler.Calls, 2);
  EXPECT_EQ(bar.Menu->Items()->Count(), 0);
}

// The bar item's drawing asks the form for its provider, and the item
// event runs: a handler there that frees the item, or the provider whose
// menu line a disabled item is dimmed with, ends the drawing.
class TFreeOnProviderAsked : public rtl::TObject {
 public:
  win::TWndMethod Previous;
  rtl::TObject* Victim = nullptr;
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == skin::SkinCommandMessage && Message.WParam == skin::SkinCommandWParam(skin::scGetProvider))
      rtl::FreeAndNil(Victim);
    Previous(Message);
  }
};
class TFreeProviderOnDraw : public rtl::TObject {
 public:
  skin::TsSkinProvider* Provider = nullptr;
  void Drawn(rtl::TObject*, gui::TCanvas*, win::RECT, gui::TOwnerDrawState, skin::TsMenuItemType) {
    rtl::FreeAndNil(Provider);
  }
};
TEST_F(SkinnedFormMenus, ABarItemOrProviderFreedWhileTheItemIsDrawnEndsTheDrawing) {
  TBarMenu bar = ShowBarMenu(Form, gui::clRed);
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  const win::RECT rect = BarItemRect(bar, Form);
  TBitmapPtr image = BarImage(bar);
  {
    TFreeOnProviderAsked hook;
    hook.Previous = Form->WindowProc();
    hook.Victim = bar.Item;
    Form->SetWindowProc(win::TWndMethod(&hook, &TFreeOnProviderAsked::Proc));
    menus->DrawMenuBarItem(bar.Item, image->Canvas(), rect, {});
    Form->SetWindowProc(hook.Previous);
    EXPECT_EQ(hook.Victim, nullptr);
    EXPECT_EQ(bar.Menu->Items()->Count(), 0);
  }
  auto* item = rtl::Create<gui::TMenuItem>(bar.Menu);
  item->SetCaption("&Dim");
  bar.Menu->Items()->Add(item);
  item->SetEnabled(false);
  Pump();
  TFreeProviderOnDraw handler;
  handler.Provider = bar.Provider;
  menus->SetOnDrawItem({&handler, &TFreeProviderOnDraw::Drawn});
  rtl::TFinally unhook([menus] { menus->SetOnDrawItem(nullptr); });
  menus->DrawMenuBarItem(item, image->Canvas(), rect, {});
  EXPECT_EQ(handler.Provider, nullptr);
}

// A bar item drawn into a rectangle at the integer limits paints nothing
// (its size overflowed int).
TEST_F(SkinnedFormMenus, ABarItemDrawnIntoFarRectanglesPaintsNothing) {
  TBarMenu bar = ShowBarMenu(Form, gui::clRed);
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  TBitmapPtr image = Filled32(200, 100, 0xFF000000);
  for (const win::RECT r : {win::RECT{-20, 0, INT32_MAX - 1, 20}, win::RECT{INT32_MIN, 0, 100, 20},
                            win::RECT{0, INT32_MIN, 100, 20}, win::RECT{0, 0, 100, INT32_MAX}}) {
    menus->DrawMenuBarItem(bar.Item, image->Canvas(), r, {});
    EXPECT_EQ(At(image.get(), 10, 10), 0xFF000000u);
  }
}

TEST_F(SkinnedFormMenus, ABarItemsGlyphSideFollowsTheMenusReadingOrder) {
  const TBarMenu bar = ShowBarMenu(Form, gui::clRed);
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  const win::RECT rect = BarItemRect(bar, Form);
  struct TCase {
    bool MiddleEast;
    gui::TBiDiMode Mode;
    bool Right;
  } cases[] = {{false, gui::bdRightToLeft, false}, {true, gui::bdLeftToRight, false}, {true, gui::bdRightToLeft, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.MiddleEast << " " << int(c.Mode));
    rtl::SysLocale.MiddleEast = c.MiddleEast;
    bar.Menu->SetBiDiMode(c.Mode);
    TBitmapPtr image = BarImage(bar);
    menus->DrawMenuBarItem(bar.Item, image->Canvas(), rect, {});
    rtl::SysLocale.MiddleEast = false;
    const TBox glyph = skintest::ColorBox(image.get(), rect, 0xFF0000);
    ASSERT_FALSE(glyph.Empty());
    EXPECT_EQ(glyph.Right - glyph.Left, 8);
    EXPECT_EQ(c.Right ? rect.right - glyph.Right : glyph.Left - rect.left, 3);
    const TBox text = DarkBox(image.get(), rect, 0x40);
    ASSERT_FALSE(text.Empty());
    if (c.Right)
      EXPECT_LT(text.Right, glyph.Left);
    else
      EXPECT_GT(text.Left, glyph.Right);
  }
}

// With extended borders or without, the caption has the section's contour;
// over a border window it is written opaque into the item's pixels.
TEST_F(SkinnedFormMenus, ABarItemsCaptionOverABorderWindowIsWrittenWithItsContour) {
  for (bool bordered : {false, true}) {
    SCOPED_TRACE(bordered);
    Skin->SetExtendedBorders(bordered);
    // A red right contour (the skin is read again above).
    const rtl::Integer line = Skin->GetSectionIndex("MENULINE");
    ASSERT_GE(line, 0);
    skin::TsGeneralData& section = Skin->gd[size_t(line)];
    for (auto* colors : {&section.FontColor, &section.HotFontColor}) (*colors)[3] = 0x0000FF;
    gui::TForm* form = rtl::Create<gui::TForm>(nullptr);
    form->SetBounds(100, 80, 400, 300);
    const TBarMenu bar = ShowBarMenu(form, gui::clBlue);
    EXPECT_EQ(bar.Provider->ExtBorder != nullptr, bordered);
    const win::RECT rect = BarItemRect(bar, form);
    TBitmapPtr image = BarImage(bar);
    skin::SkinableMenusOf(Skin.get())->DrawMenuBarItem(bar.Item, image->Canvas(), rect, {});
    const TBox text = DarkBox(image.get(), rect, 0x40);
    ASSERT_FALSE(text.Empty());
    // The contour one pixel right of the letters, in red.
    EXPECT_TRUE(skintest::HasColor(image.get(), {text.Left, text.Top, text.Right + 2, text.Bottom}, 0xFF0000));
    int opaque = 0, dark = 0;
    for (int y = text.Top; y < text.Bottom; ++y)
      for (int x = text.Left; x < text.Right; ++x) {
        const uint32_t p = At(image.get(), x, y);
        if (skintest::Channel(p, 0) < 0x40 && skintest::Channel(p, 1) < 0x40 && skintest::Channel(p, 2) < 0x40) {
          ++dark;
          opaque += (p >> 24) == 0xFF;
        }
      }
    if (bordered) {
      EXPECT_EQ(opaque, dark);
    }
    form->Free();
  }
  Skin->SetExtendedBorders(false);
}

// A bar item with an image of the menu's image list measures that image's
// width and 6 more instead of its bitmap's, and shows the image 3 pixels
// from its left (the bitmap not at all). With accelerators hidden its "&"
// gives no underline; the state the form paints its menu line with keeps
// the underline.
TEST_F(SkinnedFormMenus, ABarItemsImageListGlyphAndHiddenAccelerators) {
  TBarMenu bar = ShowBarMenu(Form, gui::clRed);
  TsSkinableMenus* menus = skin::SkinableMenusOf(Skin.get());
  TBitmapPtr measuring = Filled32(1, 1, 0);
  rtl::Integer withBitmap = 0, withImage = 0, height = 0;
  menus->MeasureMenuBarItem(bar.Item, measuring->Canvas(), withBitmap, height);
  rtl::TOwnedPtr<gui::TImageList> images = GlyphList(16, 0xFF0000FF);
  bar.Menu->SetImages(images.get());
  bar.Item->SetImageIndex(0);
  menus->MeasureMenuBarItem(bar.Item, measuring->Canvas(), withImage, height);
  EXPECT_EQ(withImage - withBitmap, 16 - 8);
  const win::RECT rect = BarItemRect(bar, Form);
  const auto drawn = [&](gui::TOwnerDrawState State) {
    TBitmapPtr image = BarImage(bar);
    menus->DrawMenuBarItem(bar.Item, image->Canvas(), rect, State);
    return image;
  };
  TBitmapPtr image = drawn({});
  const TBox glyph = skintest::ColorBox(image.get(), rect, 0x0000FF);
  ASSERT_FALSE(glyph.Empty());
  EXPECT_EQ(glyph.Left - rect.left, 3);
  EXPECT_EQ(glyph.Right - glyph.Left, 16);
  EXPECT_FALSE(skintest::HasColor(image.get(), rect, 0xFF0000));
  const TBox shown = DarkBox(image.get(), rect, 0x40);
  const TBox hidden = DarkBox(drawn({gui::odNoAccel}).get(), rect, 0x40);
  const TBox formState = DarkBox(drawn({gui::odNoAccel, gui::odReserved1}).get(), rect, 0x40);
  ASSERT_FALSE(shown.Empty());
  ASSERT_FALSE(hidden.Empty());
  EXPECT_GT(shown.Bottom, hidden.Bottom);
  EXPECT_EQ(formState.Bottom, shown.Bottom);
  bar.Menu->SetImages(nullptr);
}

// What the popup showed while it was open.
struct TPopupShot {
  static TPopupShot* Current;
  win::HWND Wnd = nullptr;
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
  bool RegionSet = false;
  int Tries = 0;
  static void Tick(win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    TPopupShot* self = Current;
    win::HWND wnd = win::FindWindowA("#32768", nullptr);
    if ((!wnd || !win::IsWindowVisible(wnd)) && ++self->Tries < 50) return;
    win::KillTimer(nullptr, Id);
    if (wnd) {
      // Once more, so the items drawn by now are on the screen.
      win::UpdateWindow(wnd);
      win::GdiFlushToDisplay();
      self->Wnd = wnd;
      self->Pixels = win::display::Headless().ReadSurface(win::display::TSurfaceId(wnd), &self->Width, &self->Height);
      win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
      self->RegionSet = win::GetWindowRgn(wnd, rgn) != win::ERROR && !win::PtInRegion(rgn, 0, 0);
      win::DeleteObject(rgn);
    }
    win::EndMenu();
  }
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)] & 0xFFFFFF; }
};
TPopupShot* TPopupShot::Current = nullptr;

TEST_F(SkinnedFormMenus, TheSystemMenuShowsAsASkinnedPopup) {
  auto* provider = rtl::Create<skin::TsSkinProvider>(Form);
  Form->Show();
  Pump();
  TPopupShot shot;
  TPopupShot::Current = &shot;
  win::SetTimer(nullptr, 0, 20, &TPopupShot::Tick);
  provider->ShowSystemMenu(Form->Left() + 20, Form->Top() + 30);
  ASSERT_NE(shot.Wnd, nullptr);
  ASSERT_GT(shot.Width, 40);
  EXPECT_TRUE(shot.RegionSet);
  // The frame and face come from MAINMENU, the icon line from ICOLINE.
  EXPECT_EQ(shot.At(shot.Width / 2, 0), kMenuEdge);
  EXPECT_EQ(shot.At(shot.Width - 10, shot.Height / 2), kMenuFace);
  int iconLine = 0;
  for (int y = 3; y < shot.Height - 3; ++y) iconLine += shot.At(5, y) == kIconLine;
  EXPECT_GT(iconLine, shot.Height / 3);
  // The popup's images went when it closed.
  EXPECT_TRUE(skin::MenuWindowInfos.empty());
}

}  // namespace

namespace {

// A popup window (#32768) with its adapter, visible at 100, 100.
win::HWND PopupWindow(int W, int H) {
  const win::HWND wnd = win::CreateWindowExA(0, "#32768", "", win::WS_POPUP | win::WS_VISIBLE, 100, 100, W, H,
                                             nullptr, nullptr, nullptr, nullptr);
  if (!skin::GetAdapterOfWindow(wnd)) skin::AttachPopupMenuWindow(wnd);
  EXPECT_NE(dynamic_cast<skin::TacMnuWnd*>(skin::GetAdapterOfWindow(wnd)), nullptr);
  return wnd;
}

// The frame (3 pixels along each edge) a popup window shows after its
// non-client area is painted with the popup's image at ImageW x ImageH:
// the image when it is the window's own size, else the adapter's cache.
// Without Shown, the frame's pixels the window's region holds are added
// to it.
std::vector<uint32_t> PopupFrame(TsSkinableMenus* Menus, gui::TMenuItem* Item, win::HWND Wnd, int ImageW, int ImageH,
                                 std::vector<bool>* Shown = nullptr) {
  skin::ClearMenuWindowInfos();
  skin::TMenuWndInfo info;
  EXPECT_TRUE(Menus->FindMenuWindowInfo(Item, ImageW, info, nullptr, ImageH));
  // Learnt here, the window gets no region of another size.
  for (skin::TMenuWndInfo& rec : skin::MenuWindowInfos) rec.Wnd = Wnd;
  if (Shown) Menus->SetMenuWindowRegion(Wnd, info.Bmp);
  skin::SkinnedPopupShowing = true;
  win::SendMessageA(Wnd, win::WM_NCPAINT, 1, 0);
  skin::SkinnedPopupShowing = false;
  const skintest::TShot shot(Wnd);
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  const bool hasRegion = Shown && win::GetWindowRgn(Wnd, rgn) != win::ERROR;
  std::vector<uint32_t> frame;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) {
        frame.push_back(shot.At(x, y));
        if (Shown) Shown->push_back(!hasRegion || win::PtInRegion(rgn, x, y));
      }
  win::DeleteObject(rgn);
  return frame;
}

// Pixels of Frame other than in Judge (where Shown, when given).
int FrameDifferences(const std::vector<uint32_t>& Frame, const std::vector<uint32_t>& Judge,
                     const std::vector<bool>* Shown = nullptr) {
  EXPECT_EQ(Frame.size(), Judge.size());
  int wrong = 0;
  for (size_t k = 0; k < std::min(Frame.size(), Judge.size()); ++k)
    if ((!Shown || (*Shown)[k]) && Frame[k] != Judge[k] && ++wrong <= 3)
      ADD_FAILURE() << "frame pixel " << k << ": " << std::hex << Frame[k] << " instead of " << Judge[k];
  return wrong;
}

// A popup window shows the skin's frame of its own size, whether taken
// from its image (of the window's size) or from the adapter's cache (an
// image a pixel larger or smaller, or 6 pixels narrower), within the
// region its transparent corners leave.
TEST_F(SkinMenus, APopupsFrameIsTheSameFromItsImageAsFromItsCache) {
  constexpr int W = 120, H = 80;
  gui::TMenuItem* item = Add("Open");
  std::vector<bool> shown;
  std::vector<uint32_t> own;
  {
    const win::HWND wnd = PopupWindow(W, H);
    own = PopupFrame(Menus, item, wnd, W, H, &shown);
    win::DestroyWindow(wnd);
  }
  ASSERT_EQ(std::count(shown.begin(), shown.end(), false), 12);  // three pixels of each corner
  for (const win::SIZE size : {win::SIZE{W + 1, H}, {W - 1, H}, {W, H + 1}, {W, H - 1}, {W - 6, H}}) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    const win::HWND wnd = PopupWindow(W, H);
    EXPECT_EQ(FrameDifferences(PopupFrame(Menus, item, wnd, size.cx, size.cy), own, &shown), 0);
    win::DestroyWindow(wnd);
  }
}

// A menu drawn first where it has no window (measured and drawn on an
// image) has a record without one; drawn then on its popup window, whether
// the dialog and popup-menu hook gave that window its adapter or not, the
// window has its adapter, the record learns the window and the window gets
// its region (the transparent corners left out).
TEST_F(SkinMenus, APopupWindowDrawnOnLaterGetsItsAdapterRecordAndRegion) {
  gui::TMenuItem* item = Add("Open");
  for (const bool hooked : {true, false}) {
    SCOPED_TRACE(hooked ? "adapter from the hook" : "no adapter");
    skin::ClearMenuWindowInfos();
    Draw(item);
    ASSERT_EQ(skin::MenuWindowInfos.size(), 1u);
    ASSERT_EQ(skin::MenuWindowInfos[0].Wnd, nullptr);
    const win::SIZE size = Menus->MenuSize(Popup->Items());
    const win::HWND wnd = PopupWindow(size.cx + 6, size.cy + 6);
    if (!hooked) skin::FreeMenuAdapters();
    ASSERT_EQ(skin::GetAdapterOfWindow(wnd) != nullptr, hooked);
    const win::HDC dc = win::GetDC(wnd);
    rtl::TOwnedPtr<gui::TCanvas> canvas = rtl::CreateOwned<gui::TCanvas>();
    canvas->SetHandle(dc);
    Menus->DrawMenuItem(item, canvas.get(), Rect, {});
    canvas->SetHandle(nullptr);
    win::ReleaseDC(wnd, dc);
    EXPECT_NE(dynamic_cast<skin::TacMnuWnd*>(skin::GetAdapterOfWindow(wnd)), nullptr);
    ASSERT_EQ(skin::MenuWindowInfos.size(), 1u);
    EXPECT_EQ(skin::MenuWindowInfos[0].Wnd, wnd);
    win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(win::GetWindowRgn(wnd, rgn), win::ERROR);
    EXPECT_FALSE(win::PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(win::PtInRegion(rgn, size.cx / 2, size.cy / 2));
    win::DeleteObject(rgn);
    win::DestroyWindow(wnd);
    skin::FreeMenuAdapters();
  }
}

// A popup sized anew after its frame was painted from the adapter's cache
// shows the frame of its new size, as a popup made at that size does.
TEST_F(SkinMenus, APopupSizedAnewShowsTheFrameOfItsNewSize) {
  gui::TMenuItem* item = Add("Open");
  const win::HWND judge = PopupWindow(140, 100);
  const std::vector<uint32_t> fresh = PopupFrame(Menus, item, judge, 50, 50);
  win::DestroyWindow(judge);
  const win::HWND wnd = PopupWindow(120, 80);
  PopupFrame(Menus, item, wnd, 50, 50);
  win::SetWindowPos(wnd, nullptr, 0, 0, 140, 100, win::SWP_NOMOVE | win::SWP_NOZORDER);
  EXPECT_EQ(FrameDifferences(PopupFrame(Menus, item, wnd, 50, 50), fresh), 0);
  win::DestroyWindow(wnd);
}

}  // namespace
