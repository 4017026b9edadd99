// The framework's tool bar skinned on the headless display with the default
// skin: the adapter paints through the bar's custom-draw events, a button
// that is down shows its caption a pixel right and down, a disabled one is
// faded over the bar, and the events go back when the skin goes; the
// button under the mouse is hot until the mouse leaves it; a drop-down
// button's arrow part is pressed only while its menu is open.
#include "skin/windows/acToolBarWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/Menus.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/SystemMetrics.h"
#include "skin/engine/sCommonData.h"
#include "support/ExternalTool.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::TBox;

class ToolBarAdapterTest : public skintest::AdapterTest {
 protected:
  gui::TToolBar* AddBar() {
    auto* bar = Form.Add<gui::TToolBar>(nullptr, "", 0, 0, 300, 36);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(70);
    bar->SetButtonHeight(30);
    for (int i = 0; i < 3; ++i) {
      auto* button = rtl::Create<gui::TToolButton>(Form.Form);
      button->SetParent(bar);
      button->SetCaption("Split");
    }
    return bar;
  }
};

TEST_F(ToolBarAdapterTest, ButtonsPaintedFromTheSkin) {
  gui::TToolBar* bar = AddBar();
  ASSERT_EQ(bar->ButtonCount(), 3);
  bar->Buttons(1)->SetStyle(gui::tbsCheck);
  bar->Buttons(1)->SetDown(true);
  bar->Buttons(2)->SetEnabled(false);
  auto plain = skintest::Print(bar->Handle());
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  EXPECT_EQ(adapted.Data->SkinSection(), "TOOLBAR");
  EXPECT_TRUE(bool(bar->OnAdvancedCustomDraw()));
  auto image = skintest::Print(bar->Handle());
  const auto box = [&](gui::TBitmap* Image, int i) {
    gui::TToolButton* b = bar->Buttons(i);
    // Inside the button's border.
    return skintest::DarkBox(Image, {b->Left() + 3, b->Top() + 3, b->Left() + b->Width() - 3, b->Top() + b->Height() - 3},
                             0x70);
  };
  // The faces differ from the plain bar's.
  gui::TToolButton* first = bar->Buttons(0);
  int differs = 0;
  for (int x = first->Left(); x < first->Left() + first->Width(); ++x)
    differs += At(image.get(), x, first->Top() + 2) != At(plain.get(), x, first->Top() + 2);
  EXPECT_GT(differs, 0);
  // A caption in each enabled button (the pressed one in the hot font
  // colour), the one that is down a pixel right and down.
  const TBox up = box(image.get(), 0), down = box(image.get(), 1);
  ASSERT_FALSE(up.Empty());
  ASSERT_FALSE(down.Empty());
  EXPECT_EQ(down.Left - bar->Buttons(1)->Left(), up.Left - first->Left() + 1);
  EXPECT_EQ(down.Top, up.Top + 1);
  // The disabled button's caption is faded: no ink as dark as the others'.
  EXPECT_TRUE(box(image.get(), 2).Empty());
  // The skin goes: the bar's events go too.
  skin::SendSkinCommand(bar->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  EXPECT_FALSE(bool(bar->OnAdvancedCustomDraw()));
  EXPECT_FALSE(bool(bar->OnAdvancedCustomDrawButton()));
}

// A see-through button shows the bar under it: over a bar whose colour
// changes from left to right, each button's face has the bar's colour of
// its own columns.
// Its own skin gone, the program draws the bar itself: another manager's
// new skin leaves the program's drawing events alone; its own manager's
// takes the bar again.
TEST_F(ToolBarAdapterTest, AnotherManagersNewSkinLeavesTheProgramsDrawingEventsAlone) {
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  skin::SendSkinCommand(bar->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
  ASSERT_FALSE(bool(bar->OnAdvancedCustomDraw()));
  struct TOwnDraw : rtl::TObject {
    void Draw(gui::TToolBar*, const gui::TRect&, gui::TCustomDrawStage, bool&) {}
  } own;
  const gui::TTBAdvancedCustomDrawEvent mine(&own, &TOwnDraw::Draw);
  bar->SetOnAdvancedCustomDraw(mine);
  auto other = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  skin::SendSkinCommand(bar->Handle(), skin::scSkinLoaded, win::LPARAM(other.get()));
  EXPECT_TRUE(bar->OnAdvancedCustomDraw() == mine);
  EXPECT_FALSE(bool(bar->OnAdvancedCustomDrawButton()));
  skin::SendSkinCommand(bar->Handle(), skin::scSkinLoaded, win::LPARAM(Skin.get()));
  EXPECT_FALSE(bar->OnAdvancedCustomDraw() == mine);
  bar->SetOnAdvancedCustomDraw(nullptr);
}

TEST_F(ToolBarAdapterTest, SeeThroughButtonsShowTheBarUnderThem) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"TOOLBAR", "GRADIENTPERCENT=100\nGRADIENTDATA=255;16711680;100;1;0"}});
  // The only manager, and so the default one.
  Skin.reset();
  Skin = skintest::LoadSkin(folder.Path(), "Default");
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  auto image = skintest::Print(bar->Handle());
  for (int i = 0; i < bar->ButtonCount(); ++i) {
    gui::TToolButton* b = bar->Buttons(i);
    // Inside the border, above the caption; and the bar below the buttons.
    const int x = b->Left() + 4;
    EXPECT_EQ(At(image.get(), x, b->Top() + 4) & 0xFFFFFF, At(image.get(), x, image->Height() - 2) & 0xFFFFFF) << i;
  }
}

// The bar's client area as the screen shows it, 0xRRGGBB row by row.
std::vector<uint32_t> OnScreen(gui::TToolBar* Bar) {
  skintest::Pump();
  win::HWND top = Bar->Handle();
  while (win::GetParent(top)) top = win::GetParent(top);
  // Paints still pending are done now, whatever the clock says.
  win::RedrawWindow(top, nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  const skintest::TShot shot(top);
  win::POINT o{0, 0};
  win::ClientToScreen(Bar->Handle(), &o);
  const win::RECT t = skintest::WindowRect(top);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < Bar->ClientHeight(); ++y)
    for (int x = 0; x < Bar->ClientWidth(); ++x) pixels.push_back(shot.At(o.x - t.left + x, o.y - t.top + y));
  return pixels;
}

// Columns of a client-area picture where two pictures differ.
std::pair<int, int> DifferingColumns(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, int Width) {
  int lo = Width, hi = -1;
  for (size_t i = 0; i < A.size() && i < B.size(); ++i)
    if (A[i] != B[i]) lo = std::min(lo, int(i % size_t(Width))), hi = std::max(hi, int(i % size_t(Width)));
  return {lo, hi};
}

// The mouse over a button makes that button, and only it, hot; moved off
// the buttons, and out of the bar, the bar looks as one never hovered.
TEST_F(ToolBarAdapterTest, TheHotButtonCoolsWhenTheMouseLeavesIt) {
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  const auto at = [&](int X, int Y) {
    win::POINT p{X, Y};
    win::ClientToScreen(bar->Handle(), &p);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    win::display::Headless().InjectAfter(0);
    gui::Application->ProcessMessages();
  };
  at(bar->ClientWidth() - 5, bar->ClientHeight() - 2);
  const auto never = OnScreen(bar);
  const auto neverPrinted = skintest::Print(bar->Handle());
  gui::TToolButton* b = bar->Buttons(1);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "moved off the buttons" : "moved out of the bar");
    at(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2);
    const auto hot = OnScreen(bar);
    const auto [lo, hi] = DifferingColumns(never, hot, bar->ClientWidth());
    EXPECT_GE(lo, b->Left());
    EXPECT_LT(hi, b->Left() + b->Width());
    EXPECT_GT(hi, lo);
    // Printed, the bar shows the same hot button.
    auto printed = skintest::Print(bar->Handle());
    const int y = b->Top() + 2;
    int differs = 0;
    for (int x = b->Left(); x < b->Left() + b->Width(); ++x)
      differs += At(printed.get(), x, y) != At(neverPrinted.get(), x, y);
    EXPECT_GT(differs, 0);
    if (pass == 0) {
      at(bar->ClientWidth() - 5, bar->ClientHeight() - 2);
    } else {
      // Onto the form below the bar.
      at(bar->ClientWidth() / 2, bar->Height() + 40);
    }
    EXPECT_EQ(adapted.Adapter->HotIndex, -1);
    EXPECT_EQ(OnScreen(bar), never);
    auto cooled = skintest::Print(bar->Handle());
    for (int x = 0; x < bar->ClientWidth(); ++x) ASSERT_EQ(At(cooled.get(), x, y), At(neverPrinted.get(), x, y)) << x;
  }
}

// A hot button does not outlast what takes the mouse from it: hidden and
// shown again, or disabled (the bar or the button), it is drawn as a
// button never hovered, though no mouse move told the bar.
TEST_F(ToolBarAdapterTest, AHotButtonCoolsWhenHiddenOrDisabled) {
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  gui::TToolButton* b = bar->Buttons(1);
  const auto at = [&](int X, int Y) {
    win::POINT p{X, Y};
    win::ClientToScreen(bar->Handle(), &p);
    win::display::Headless().InjectMouseMove(p.x, p.y);
    win::display::Headless().InjectAfter(0);
    gui::Application->ProcessMessages();
  };
  const auto hover = [&] { at(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2); };
  const auto away = [&] { at(bar->ClientWidth() / 2, bar->Height() + 40); };
  away();
  const auto never = OnScreen(bar);
  const struct {
    const char* Name;
    std::function<void()> Take, Give;
  } cases[] = {
      {"the bar hidden", [&] { bar->Hide(); }, [&] { bar->Show(); }},
      {"the bar disabled", [&] { bar->SetEnabled(false); }, [&] { bar->SetEnabled(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    hover();
    ASSERT_EQ(adapted.Adapter->HotIndex, 1);
    ASSERT_NE(OnScreen(bar), never);
    c.Take();
    skintest::Pump();
    if (bar->Visible()) EXPECT_EQ(OnScreen(bar), never);
    away();
    c.Give();
    EXPECT_EQ(OnScreen(bar), never);
  }
  // The button itself disabled under the mouse: as when the mouse came to
  // it disabled.
  hover();
  ASSERT_EQ(adapted.Adapter->HotIndex, 1);
  b->SetEnabled(false);
  const auto disabledUnder = OnScreen(bar);
  away();
  hover();
  EXPECT_EQ(OnScreen(bar), disabledUnder);
  away();
  EXPECT_EQ(OnScreen(bar), disabledUnder);
}

// The bar asked for a button's place frees a button (the program's own
// window method): the button under the mouse is found among those left.
struct TFreeButtonOnRect : rtl::TObject {
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == win::TB_GETITEMRECT && Bar && Message.WParam == 0) {
      gui::TToolButton* gone = Bar->Buttons(0);
      Bar = nullptr;
      gone->Free();
    }
    Prev(Message);
  }
  win::TWndMethod Prev;
  gui::TToolBar* Bar = nullptr;
};

TEST_F(ToolBarAdapterTest, AButtonFreedWhileTheButtonUnderTheMouseIsSoughtIsNotRead) {
  gui::TToolBar* bar = AddBar();
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  gui::Application->ProcessMessages();
  TFreeButtonOnRect freer;
  freer.Prev = bar->WindowProc();
  freer.Bar = bar;
  bar->SetWindowProc(win::TWndMethod(&freer, &TFreeButtonOnRect::Proc));
  // The second button takes the first one's place once that is gone.
  gui::TToolButton* first = bar->Buttons(0);
  const win::POINT at{first->Left() + first->Width() / 2, first->Top() + first->Height() / 2};
  const rtl::Integer index = adapted.Adapter->ButtonAt(at);
  EXPECT_EQ(freer.Bar, nullptr);
  EXPECT_EQ(bar->ButtonCount(), 2);
  EXPECT_TRUE(index == -1 || (index >= 0 && index < bar->ButtonCount()));
  bar->SetWindowProc(freer.Prev);
}

// A drop-down button shows its arrow part beside the face, the caption
// centred in the face; the arrow part is drawn pressed while its menu is
// open, and not while the face alone is pressed.
TEST_F(ToolBarAdapterTest, ADropDownButtonsArrowPartIsPressedOnlyWithItsMenu) {
  gui::TToolBar* bar = AddBar();
  gui::TToolButton* b = bar->Buttons(0);
  b->SetStyle(gui::tbsDropDown);
  auto* menu = rtl::Create<gui::TPopupMenu>(Form.Form);
  auto* item = rtl::Create<gui::TMenuItem>(menu);
  item->SetCaption("Tile");
  menu->Items()->Add(item);
  b->SetDropdownMenu(menu);
  skintest::TAdapted<skin::TacToolBarVCLWnd> adapted(bar);
  gui::Application->ProcessMessages();
  const int arrowWidth = win::GetSystemMetrics(win::SM_CXVSCROLL) - 2, face = b->Width() - arrowWidth;
  ASSERT_GT(face, 20);
  auto image = skintest::Print(bar->Handle());
  const TBox caption = skintest::DarkBox(
      image.get(), {b->Left() + 3, b->Top() + 3, b->Left() + face - 1, b->Top() + b->Height() - 3}, 0x70);
  ASSERT_FALSE(caption.Empty());
  EXPECT_LE(std::abs((caption.Left - b->Left()) + (caption.Right - b->Left()) - face), 3);
  // The arrow part as the screen shows it: pressed on the face, and with
  // the menu open. The button may reach past the client area (here it is
  // taller than the bar's client height): only what lies in it is read.
  const auto arrowPart = [&] {
    std::vector<uint32_t> all = OnScreen(bar), part;
    const int cw = bar->ClientWidth(), ch = bar->ClientHeight();
    for (int y = std::max(b->Top(), 0); y < std::min(b->Top() + b->Height(), ch); ++y)
      for (int x = std::max(b->Left() + face, 0); x < std::min(b->Left() + b->Width(), cw); ++x)
        part.push_back(all.at(size_t(y) * size_t(cw) + size_t(x)));
    return part;
  };
  const auto screenAt = [&](int X, int Y) {
    win::POINT p{X, Y};
    win::ClientToScreen(bar->Handle(), &p);
    return p;
  };
  const win::POINT away = screenAt(bar->ClientWidth() / 2, bar->Height() + 40);
  const auto moveAway = [&] {
    win::display::Headless().InjectMouseMove(away.x, away.y);
    win::display::Headless().InjectAfter(0);
    gui::Application->ProcessMessages();
  };
  moveAway();
  const auto untouched = arrowPart();
  const win::POINT onFace = screenAt(b->Left() + face / 2, b->Top() + b->Height() / 2);
  win::display::Headless().InjectMouseDown(onFace.x, onFace.y);
  win::display::Headless().InjectAfter(0);
  gui::Application->ProcessMessages();
  const auto facePressed = arrowPart();
  win::display::Headless().InjectMouseUp(onFace.x, onFace.y);
  win::display::Headless().InjectAfter(0);
  gui::Application->ProcessMessages();
  static std::vector<uint32_t> withMenu;
  static std::function<std::vector<uint32_t>()> take;
  static int tries;
  withMenu.clear(), take = arrowPart, tries = 0;
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    const win::HWND wnd = win::FindWindowA("#32768", nullptr);
    if ((!wnd || !win::IsWindowVisible(wnd)) && ++tries < 50) return;
    win::KillTimer(nullptr, Id);
    withMenu = take();
    win::EndMenu();
  });
  const win::POINT onArrow = screenAt(b->Left() + face + arrowWidth / 2, b->Top() + b->Height() / 2);
  win::display::Headless().InjectMouseDown(onArrow.x, onArrow.y);
  win::display::Headless().InjectAfter(0);
  gui::Application->ProcessMessages();
  // Whatever happened, the timer does not outlive this test's pictures.
  win::KillTimer(nullptr, timer);
  take = nullptr;
  ASSERT_LT(tries, 50) << "no menu showed";
  ASSERT_FALSE(withMenu.empty()) << "no menu showed";
  ASSERT_EQ(withMenu.size(), facePressed.size());
  EXPECT_NE(withMenu, facePressed);
  // The menu closed and the mouse gone, the arrow part is let go.
  win::display::Headless().InjectMouseUp(onArrow.x, onArrow.y);
  moveAway();
  EXPECT_EQ(arrowPart(), untouched);
}

}  // namespace
