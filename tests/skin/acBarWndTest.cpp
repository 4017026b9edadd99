// Status bar and dialog tool bar adapters on the headless display with the
// default skin: panels with dividers between them (none after the last),
// a text too wide for its panel cut with "...", simple mode's text from the
// left; tool-bar captions split into two lines, a pressed button's caption
// a pixel right and down, a disabled one faded over the bar, a caption
// read at its real length, and a whole-drop-down button's arrow at its
// right.
#include "skin/windows/acBarWnd.h"

#include <gtest/gtest.h>

#include "platform/framework/ComCtrls.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::TBox;

class BarAdapterTest : public skintest::AdapterTest {};

// DIVIDER.BMP's dark line.
constexpr uint32_t kDivider = 0xA0A0A0;

bool HasDividerAt(gui::TBitmap* Image, int Right, int H) {
  return skintest::HasColor(Image, {Right - 6, 2, Right + 1, H - 2}, kDivider);
}

TEST_F(BarAdapterTest, StatusBarPanelsDividersAndCutText) {
  auto* bar = Form.Add<gui::TStatusBar>(nullptr, "", 0, 200, 300, 22);
  bar->SetSizeGrip(false);
  const int widths[] = {80, 60, 160};
  const char* texts[] = {"Ready", "A text far too long for its panel", "Tiles"};
  for (int i = 0; i < 3; ++i) {
    gui::TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(widths[i]);
    panel->SetText(texts[i]);
  }
  skintest::TAdapted<skin::TacStatusBarWnd> adapted(bar);
  EXPECT_EQ(adapted.Adapter->StatusBar, bar);
  EXPECT_EQ(adapted.Data->SkinSection(), "STATUSBAR");
  const int H = bar->Height();
  auto image = skintest::Print(bar->Handle());
  win::RECT parts[3];
  for (int i = 0; i < 3; ++i)
    win::SendMessageA(bar->Handle(), win::SB_GETRECT, win::WPARAM(i), win::LPARAM(&parts[i]));
  // A divider at the right of every panel but the last.
  EXPECT_TRUE(HasDividerAt(image.get(), parts[0].right - 1, H));
  EXPECT_TRUE(HasDividerAt(image.get(), parts[1].right - 1, H));
  EXPECT_FALSE(skintest::HasColor(image.get(), {parts[2].left + 2, 0, 300, H}, kDivider));
  // The bar's face in STATUSBAR's colour.
  EXPECT_EQ(At(image.get(), parts[2].right - 20, 3) & 0xFFFFFF, 0xD8D8D8u);
  // Each text inside its panel; the long one cut to fit, ending in dots
  // on the baseline.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBox text = skintest::DarkBox(image.get(), {parts[i].left, 0, parts[i].right, H}, 0x60);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.Left, parts[i].left + 2);
    EXPECT_LE(text.Right, parts[i].right - 4);
  }
  const TBox cut = skintest::DarkBox(image.get(), {parts[1].left, 0, parts[1].right, H}, 0x60);
  const TBox tail = skintest::DarkBox(image.get(), {cut.Right - 2, 0, cut.Right, H}, 0x60);
  EXPECT_LE(tail.Bottom - tail.Top, 2);
  EXPECT_GE(tail.Top, cut.Bottom - 3);
}

// Paints its panels in red, with a black pen left selected.
struct TPanelPainter : rtl::TObject {
  int Calls = 0;
  void Draw(gui::TStatusBar* Sender, gui::TStatusPanel*, const gui::TRect& Rect) {
    ++Calls;
    gui::TCanvas* c = Sender->Canvas();
    c->Brush()->SetColor(gui::clRed);
    c->Pen()->SetColor(gui::clBlack);
    c->Rectangle(Rect);
  }
};

TEST_F(BarAdapterTest, AnOwnerDrawnPanelIsPaintedByItsHandlerOntoTheSkinnedImage) {
  auto* bar = Form.Add<gui::TStatusBar>(nullptr, "", 0, 200, 300, 22);
  bar->SetSizeGrip(false);
  for (const char* text : {"Drawn", "Tiles"}) {
    gui::TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(120);
    panel->SetText(text);
  }
  bar->Panels()->Items(0)->SetStyle(gui::psOwnerDraw);
  TPanelPainter painter;
  bar->SetOnDrawPanel(gui::TDrawPanelEvent(&painter, &TPanelPainter::Draw));
  skintest::TAdapted<skin::TacStatusBarWnd> adapted(bar);
  auto image = skintest::Print(bar->Handle());
  EXPECT_GT(painter.Calls, 0);
  win::RECT parts[2];
  for (int i = 0; i < 2; ++i)
    win::SendMessageA(bar->Handle(), win::SB_GETRECT, win::WPARAM(i), win::LPARAM(&parts[i]));
  const int H = bar->Height();
  // The handler's red fills the first panel, inside its black outline, and
  // no text of the panel's own is written over it.
  const TBox red = skintest::ColorBox(image.get(), {parts[0].left, 0, parts[0].right, H}, 0xFF0000);
  ASSERT_FALSE(red.Empty());
  EXPECT_GE(red.Left, parts[0].left + 1);
  EXPECT_LE(red.Right, parts[0].right - 1);
  EXPECT_EQ(skintest::DarkBox(image.get(), {red.Left, red.Top, red.Right, red.Bottom}, 0x60).Empty(), true);
  // The next panel's text is written as usual, on the skin's face.
  const TBox text = skintest::DarkBox(image.get(), {parts[1].left + 1, 2, parts[1].right, H - 2}, 0x60);
  ASSERT_FALSE(text.Empty());
  EXPECT_GE(text.Left, parts[1].left + 2);
  EXPECT_FALSE(skintest::HasColor(image.get(), {parts[1].left + 1, 0, parts[1].right, H}, 0xFF0000));
  // Without a handler its text is written like any other panel's.
  bar->SetOnDrawPanel({});
  auto plain = skintest::Print(bar->Handle());
  EXPECT_FALSE(skintest::HasColor(plain.get(), {parts[0].left, 0, parts[0].right, H}, 0xFF0000));
  EXPECT_FALSE(skintest::DarkBox(plain.get(), {parts[0].left + 1, 2, parts[0].right, H - 2}, 0x60).Empty());
}

TEST_F(BarAdapterTest, SimpleModeWritesTheWindowTextFromTheLeft) {
  auto* bar = Form.Add<gui::TStatusBar>(nullptr, "", 0, 200, 300, 22);
  bar->SetSizeGrip(false);
  for (int i = 0; i < 2; ++i) bar->Panels()->Add()->SetWidth(100);
  bar->SetSimplePanel(true);
  bar->SetSimpleText("Splitting");
  skintest::TAdapted<skin::TacStatusBarWnd> adapted(bar);
  ASSERT_EQ(win::SendMessageA(bar->Handle(), win::SB_ISSIMPLE, 0, 0), 1);
  auto image = skintest::Print(bar->Handle());
  const TBox text = skintest::DarkBox(image.get(), {0, 0, 300, bar->Height()}, 0x60);
  ASSERT_FALSE(text.Empty());
  EXPECT_LE(text.Left, 6);
  EXPECT_FALSE(skintest::HasColor(image.get(), {0, 0, 300, bar->Height()}, kDivider));
}

TEST(ToolCaption, ThreeWordsOrMoreMakeTwoLines) {
  struct TCase {
    const char* Caption;
    const char* First;
    const char* Second;
  } cases[] = {{"one two three four", "one two", "three four"},
               {"one two three", "one", "two three"},
               {"one two", "one two", ""},
               {"single", "single", ""}};
  for (const TCase& c : cases) {
    std::string first, second;
    skin::SplitToolCaption(c.Caption, first, second);
    EXPECT_EQ(first, c.First) << c.Caption;
    EXPECT_EQ(second, c.Second) << c.Caption;
  }
}

// A dialog's tool bar with three captioned buttons (the second long), a
// separator, and commands 100, 101, 102.
win::HWND CreateToolBar(win::HWND Parent, const std::string& LongCaption) {
  const win::HWND wnd = win::CreateWindowExA(0, win::TOOLBARCLASSNAMEA, "",
                                             win::WS_CHILD | win::WS_VISIBLE | win::TBSTYLE_FLAT | win::CCS_NORESIZE |
                                                 win::CCS_NOPARENTALIGN | win::CCS_NODIVIDER,
                                             0, 0, 300, 40, Parent, nullptr, nullptr, nullptr);
  win::SendMessageA(wnd, win::TB_BUTTONSTRUCTSIZE, sizeof(win::TBBUTTON), 0);
  const std::string strings = std::string("Split tiles now please") + '\0' + LongCaption + '\0' + "Go" + '\0' + '\0';
  const auto first = win::SendMessageA(wnd, win::TB_ADDSTRINGA, 0, win::LPARAM(strings.data()));
  win::TBBUTTON buttons[4]{};
  buttons[0] = {0, 100, win::TBSTATE_ENABLED, win::BTNS_BUTTON, {}, 0, first};
  buttons[1] = {0, 0, 0, win::BTNS_SEP, {}, 0, 0};
  buttons[2] = {0, 101, win::TBSTATE_ENABLED, win::BTNS_BUTTON, {}, 0, first + 1};
  buttons[3] = {0, 102, win::TBSTATE_ENABLED, win::BTNS_BUTTON, {}, 0, first + 2};
  win::SendMessageA(wnd, win::TB_ADDBUTTONSA, 4, win::LPARAM(buttons));
  win::SendMessageA(wnd, win::TB_SETBUTTONSIZE, 0, win::MAKELPARAM(70, 36));
  return wnd;
}

TEST_F(BarAdapterTest, AToolButtonsCaptionIsReadAtItsRealLength) {
  const std::string longCaption(2000, 'x');
  const win::HWND wnd = CreateToolBar(Form.Form->Handle(), longCaption);
  auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "CHECKBOX", Skin.get(), nullptr);
  EXPECT_EQ(adapter->ButtonText(101), longCaption);
  EXPECT_EQ(adapter->ButtonText(100), "Split tiles now please");
  EXPECT_EQ(adapter->ButtonText(999), "");
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A bar whose procedure, asked for a caption's length, makes the caption
// longer: what is read next stays within what was made room for.
struct TLengthening {
  static win::LRESULT Proc(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
    const win::LRESULT result = win::CallWindowProcA(Prev, Wnd, Msg, W, L);
    if (Msg == win::TB_GETBUTTONTEXTA && L == 0 && result >= 0) {
      static const std::string longer(5000, 'y');
      win::TBBUTTONINFOA info;
      info.dwMask = win::TBIF_TEXT;
      info.pszText = const_cast<char*>(longer.c_str());
      win::CallWindowProcA(Prev, Wnd, win::TB_SETBUTTONINFOA, W, win::LPARAM(&info));
    }
    return result;
  }
  static inline win::WNDPROC Prev = nullptr;
};

TEST_F(BarAdapterTest, ACaptionLengthenedWhileItIsReadOverrunsNothing) {
  const win::HWND wnd = CreateToolBar(Form.Form->Handle(), "Stop");
  auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "CHECKBOX", Skin.get(), nullptr);
  TLengthening::Prev =
      reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(wnd, win::GWL_WNDPROC, win::LONG_PTR(&TLengthening::Proc)));
  const std::string text = adapter->ButtonText(101);
  EXPECT_TRUE(text == "Stop" || text == std::string(4, 'y')) << text.size();
  // Printed, every caption is read so.
  skintest::Print(wnd);
  win::SetWindowLongPtrA(wnd, win::GWL_WNDPROC, win::LONG_PTR(TLengthening::Prev));
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(BarAdapterTest, DialogToolBarButtonsAndCaptions) {
  const win::HWND wnd = CreateToolBar(Form.Form->Handle(), "Stop");
  auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "CHECKBOX", Skin.get(), nullptr);
  win::RECT go{};
  win::SendMessageA(wnd, win::TB_GETITEMRECT, 3, win::LPARAM(&go));
  auto text = [&](gui::TBitmap* Image, const win::RECT& R) { return skintest::DarkBox(Image, R, 0x70); };
  auto normal = skintest::Print(wnd);
  // Four words: two lines.
  win::RECT first{};
  win::SendMessageA(wnd, win::TB_GETITEMRECT, 0, win::LPARAM(&first));
  const TBox lines = text(normal.get(), first);
  ASSERT_FALSE(lines.Empty());
  EXPECT_GT(lines.Bottom - lines.Top, skintest::TextSize(Form.Form->Font(), "Split").cy + 2);
  // Pressed: the caption a pixel right and down.
  const TBox up = text(normal.get(), go);
  win::SendMessageA(wnd, win::TB_PRESSBUTTON, 102, 1);
  const TBox down = text(skintest::Print(wnd).get(), go);
  ASSERT_FALSE(up.Empty());
  EXPECT_EQ(down.Left, up.Left + 1);
  EXPECT_EQ(down.Top, up.Top + 1);
  win::SendMessageA(wnd, win::TB_PRESSBUTTON, 102, 0);
  // Disabled: the caption's pixels keep 40 % over the bar.
  int inkX = -1, inkY = -1;
  for (int y = up.Top; y < up.Bottom && inkX < 0; ++y)
    for (int x = up.Left; x < up.Right && inkX < 0; ++x)
      if (!skintest::DarkBox(normal.get(), {x, y, x + 1, y + 1}, 0x60).Empty()) inkX = x, inkY = y;
  ASSERT_GE(inkX, 0);
  const uint32_t ink = At(normal.get(), inkX, inkY);
  win::SendMessageA(wnd, win::TB_ENABLEBUTTON, 102, 0);
  auto faded = skintest::Print(wnd);
  const uint32_t bar = At(faded.get(), go.left + 1, go.bottom - 2);
  for (int k = 0; k < 3; ++k) {
    const double want = 0.4 * skintest::Channel(ink, k) + 0.6 * skintest::Channel(bar, k);
    EXPECT_NEAR(skintest::Channel(At(faded.get(), inkX, inkY), k), want, 1.5);
  }
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(BarAdapterTest, AWholeDropDownButtonShowsADownArrowAtItsRight) {
  const win::HWND wnd = CreateToolBar(Form.Form->Handle(), "Stop");
  const win::HIMAGELIST images = win::ImageList_Create(16, 16, win::ILC_COLOR32, 2, 0);
  win::ImageList_SetImageCount(images, 2);
  win::SendMessageA(wnd, win::TB_SETIMAGELIST, 0, win::LPARAM(images));
  // The "Go" button (command 102) with an image, its whole face a drop-down.
  win::TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = win::TBIF_STYLE | win::TBIF_IMAGE;
  info.fsStyle = win::BTNS_BUTTON | win::BTNS_WHOLEDROPDOWN;
  info.iImage = 1;
  win::SendMessageA(wnd, win::TB_SETBUTTONINFOA, 102, win::LPARAM(&info));
  // The button grows by its drop-down part: room for it.
  win::SetWindowPos(wnd, nullptr, 0, 0, 400, 40, win::SWP_NOMOVE | win::SWP_NOZORDER);
  auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "CHECKBOX", Skin.get(), nullptr);
  win::RECT go{};
  win::SendMessageA(wnd, win::TB_GETITEMRECT, 3, win::LPARAM(&go));
  // Normal (the mouse away), then pressed (a pixel right and down).
  win::RECT bar{};
  win::GetWindowRect(wnd, &bar);
  win::SetCursorPos(bar.right + 50, bar.bottom + 50);
  for (int pressed = 0; pressed < 2; ++pressed) {
    SCOPED_TRACE(pressed);
    win::SendMessageA(wnd, win::TB_PRESSBUTTON, 102, pressed);
    auto image = skintest::Print(wnd);
    const skintest::TArrow arrow = skintest::FindArrow(image.get(), go, skintest::kArrowInk[2 * pressed]);
    ASSERT_FALSE(arrow.Box.Empty());
    EXPECT_EQ(arrow.Points, 'D');
    EXPECT_EQ(arrow.Box.Right, go.right - 2 + pressed);
    EXPECT_LE(std::abs((arrow.Box.Top - go.top - pressed) - (go.bottom + pressed - arrow.Box.Bottom)), 1);
  }
  adapter->Free();
  win::DestroyWindow(wnd);
  win::ImageList_Destroy(images);
}

// The bars' own procedures, asked for buttons, panels or the font while the
// skin paints the bar, free the skin: the painting ends there, touching
// neither the skin nor the adapter's data it took with it.
skintest::TManagerPtr* gSkinToFree = nullptr;
win::UINT gFreeOn = 0;
win::WNDPROC gToolBarProc = nullptr;
win::LRESULT FreesSkinWhenAsked(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == gFreeOn && gSkinToFree) gSkinToFree->reset();
  return win::CallWindowProcA(gToolBarProc, Wnd, Msg, W, L);
}
struct TFreesSkinWhenAsked : rtl::TObject {
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Message.Msg == gFreeOn && gSkinToFree) gSkinToFree->reset();
    Prev(Message);
  }
};

TEST_F(BarAdapterTest, TheSkinFreedByTheBarsProcedureWhileTheBarIsPaintedEndsThePainting) {
  gSkinToFree = &Skin;
  const rtl::TFinally done([] { gSkinToFree = nullptr; });
  for (const win::UINT asked : {win::TB_GETITEMRECT, win::TB_GETBUTTON, win::TB_GETIMAGELIST, win::WM_GETFONT}) {
    SCOPED_TRACE(asked);
    if (!Skin) Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    const win::HWND wnd = CreateToolBar(Form.Form->Handle(), "Stop");
    gToolBarProc = reinterpret_cast<win::WNDPROC>(
        win::SetWindowLongPtrA(wnd, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(FreesSkinWhenAsked)));
    auto* adapter = rtl::Create<skin::TacToolBarWnd>(wnd, true, "CHECKBOX", Skin.get(), nullptr);
    gFreeOn = asked;
    skintest::Print(wnd);
    gFreeOn = 0;
    EXPECT_FALSE(Skin);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
  for (const win::UINT asked : {win::SB_ISSIMPLE, win::SB_GETRECT}) {
    SCOPED_TRACE(asked);
    if (!Skin) Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    auto* bar = Form.Add<gui::TStatusBar>(nullptr, "", 0, 200, 300, 22);
    for (int i = 0; i < 2; ++i) bar->Panels()->Add()->SetWidth(100);
    TFreesSkinWhenAsked hook;
    hook.Prev = bar->WindowProc();
    bar->SetWindowProc(win::TWndMethod(&hook, &TFreesSkinWhenAsked::Proc));
    {
      skintest::TAdapted<skin::TacStatusBarWnd> adapted(bar);
      gFreeOn = asked;
      skintest::Print(bar->Handle());
      gFreeOn = 0;
      EXPECT_FALSE(Skin);
    }
    bar->SetWindowProc(hook.Prev);
    bar->Free();
  }
}

}  // namespace
