// Panel and size-grip adapters on the headless display with the default
// skin: the section a panel's bevels choose, the caption's rectangle inside
// bevels and border, a lowered panel's pixels, and the grip in the corner
// (or nothing, for a skin without its picture).
#include "skin/windows/acPanelWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acCheckWnd.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

// A panel with a title strip above its client area, as a collapsible
// panel has: its frame is thicker on top than on the other sides.
class TTitledPanel : public gui::TPanel {
  RTL_DECLARE_CLASS(TTitledPanel, gui::TPanel)
 public:
  explicit TTitledPanel(rtl::TComponent* AOwner) : gui::TPanel(AOwner) {}
  static constexpr int Title = 20;

 protected:
  void WndProc(rtl::TMessage& Message) override {
    inherited::WndProc(Message);
    if (Message.Msg != win::WM_NCCALCSIZE || !Message.LParam) return;
    win::RECT* r = Message.WParam ? &reinterpret_cast<win::NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                  : reinterpret_cast<win::RECT*>(Message.LParam);
    r->top = std::min(r->top + Title, r->bottom);
  }
};

}  // namespace

RTL_IMPLEMENT_CLASS(TTitledPanel)

namespace {

using skintest::At;

class PanelAdapterTest : public skintest::AdapterTest {};

TEST_F(PanelAdapterTest, BevelsChooseTheSection) {
  struct TCase {
    gui::TBevelCut Outer, Inner;
    gui::TBorderStyle Border;
    const char* Section;
  } cases[] = {{gui::bvLowered, gui::bvRaised, gui::bsNone, "GROUPBOX"},
               {gui::bvLowered, gui::bvNone, gui::bsNone, "PANEL_LOW"},
               {gui::bvRaised, gui::bvLowered, gui::bsNone, "GROUPBOX"},
               {gui::bvRaised, gui::bvSpace, gui::bsNone, "PANEL"},
               {gui::bvNone, gui::bvRaised, gui::bsSingle, "PANEL_LOW"},
               {gui::bvSpace, gui::bvNone, gui::bsNone, "CHECKBOX"}};
  // Made so, or its bevels changed so once shown (from those of another
  // section; a new border style makes a new window): the panel is shown
  // from the same section, as the same picture.
  std::vector<std::vector<uint32_t>> madeSo;
  for (const bool changed : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Section) + (changed ? ", changed once shown" : ""));
      auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 100, 60);
      const auto shape = [&] {
        panel->SetPanelBevelOuter(c.Outer);
        panel->SetPanelBevelInner(c.Inner);
        panel->SetBorderStyle(c.Border);
      };
      if (changed) {
        panel->SetPanelBevelOuter(c.Outer == gui::bvRaised ? gui::bvLowered : gui::bvRaised);
        panel->SetPanelBevelInner(gui::bvNone);
        panel->SetBorderStyle(c.Border);
      } else {
        shape();
      }
      skintest::TAdapted<skin::TacPanelWnd> adapted(panel);
      std::vector<uint32_t> shown = skintest::ShownAgain(panel->Handle());
      if (changed) {
        ASSERT_NE(adapted.Data->SkinSection(), c.Section);
        shape();
        shown = skintest::ShownAgain(panel->Handle());
        EXPECT_TRUE(shown == madeSo[size_t(&c - cases)]);
      } else {
        madeSo.push_back(shown);
      }
      EXPECT_EQ(adapted.Data->SkinSection(), c.Section);
      EXPECT_EQ(adapted.Adapter->Panel, panel);
      adapted.Release();
      panel->Free();
    }
}

TEST_F(PanelAdapterTest, ALoweredPanelsFaceFrameAndCaption) {
  const int W = 160, H = 60;
  auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, W, H);
  panel->SetPanelBevelOuter(gui::bvLowered);
  panel->SetPanelBevelInner(gui::bvRaised);
  panel->SetPanelBevelWidth(2);
  panel->SetBorderWidth(3);
  panel->SetCaption("Input");
  // Both bevels of width 2 and a border of 3: seven pixels in.
  skintest::TAdapted<skin::TacPanelWnd> adapted(panel, "PANEL_LOW");
  const win::RECT caption = adapted.Adapter->CaptionRect();
  const win::RECT client = panel->ClientRect();
  EXPECT_EQ(caption.left, client.left + 7);
  EXPECT_EQ(caption.top, client.top + 7);
  EXPECT_EQ(caption.right, client.right - 7);
  EXPECT_EQ(caption.bottom, client.bottom - 7);
  skintest::Pump();
  auto image = skintest::Print(panel->Handle());
  // LOWERED.PNG: dark outside top and left, light bottom and right; the
  // face in PANEL_LOW's colour.
  EXPECT_EQ(At(image.get(), 0, H / 2) & 0xFFFFFF, 0x78808Au);
  EXPECT_EQ(At(image.get(), W / 2, 0) & 0xFFFFFF, 0x78808Au);
  EXPECT_EQ(At(image.get(), W - 1, H / 2) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(At(image.get(), W / 2, H - 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(At(image.get(), 10, 10) & 0xFFFFFF, 0xE0E0E0u);
  // The caption centred in its rectangle, vertically on the height of "W";
  // the image is the whole window, the rectangle in the client area.
  const skintest::TBox text = skintest::DarkBox(image.get(), {3, 3, W - 3, H - 3}, 0x60);
  ASSERT_FALSE(text.Empty());
  win::POINT origin{0, 0};
  win::ClientToScreen(panel->Handle(), &origin);
  win::RECT window{};
  win::GetWindowRect(panel->Handle(), &window);
  const int dx = origin.x - window.left, dy = origin.y - window.top;
  EXPECT_NEAR((text.Left + text.Right) / 2.0, (caption.left + caption.right) / 2.0 + dx, 2.0);
  const win::SIZE w = skintest::TextSize(panel->Font(), "W");
  const int top = (caption.bottom + caption.top - int(w.cy)) / 2 + dy;
  EXPECT_GE(text.Top, top);
  EXPECT_LE(text.Bottom, top + int(w.cy));
}

// A frame thicker on one side is painted whole from the panel's image, and
// the caption lies in the client area: no part of the window keeps what
// the screen held there before, also after the panel was resized.
TEST_F(PanelAdapterTest, AFrameThickerOnTopIsPaintedWhole) {
  auto* panel = Form.Add<TTitledPanel>(nullptr, "", 10, 10, 160, 80);
  panel->SetPanelBevelOuter(gui::bvLowered);
  panel->SetCaption("Input");
  skintest::TAdapted<skin::TacPanelWnd> adapted(panel, "PANEL_LOW");
  for (const auto& [w, h] : {std::pair{160, 80}, {120, 50}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    panel->SetBounds(10, 10, w, h);
    skintest::Pump();
    auto image = skintest::Print(panel->Handle());
    int unpainted = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) unpainted += At(image.get(), x, y) == 0xFF000000u;
    EXPECT_EQ(unpainted, 0);
    // LOWERED.PNG's dark outside edge at the window's top, above the title.
    EXPECT_EQ(At(image.get(), w / 2, 0) & 0xFFFFFF, 0x78808Au);
    const skintest::TBox text = skintest::DarkBox(image.get(), {3, 3, w - 3, h - 3}, 0x60);
    ASSERT_FALSE(text.Empty());
    EXPECT_GE(text.Top, TTitledPanel::Title);
  }
}

// The panel's image is written in its font and shows its enabled state: a
// panel changed so once shown is drawn as one made so.
TEST_F(PanelAdapterTest, AFontOrEnabledStateChangedOnceShownIsShown) {
  const std::pair<const char*, std::function<void(gui::TPanel*)>> changes[] = {
      {"font", [](gui::TPanel* P) { P->Font()->SetSize(14); }},
      {"disabled", [](gui::TPanel* P) { P->SetEnabled(false); }}};
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    std::vector<uint32_t> shown[2];
    for (bool before : {true, false}) {
      auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 160, 60);
      panel->SetPanelBevelOuter(gui::bvLowered);
      panel->SetCaption("Input");
      if (before) change(panel);
      skintest::TAdapted<skin::TacPanelWnd> adapted(panel, "PANEL_LOW");
      shown[before] = skintest::ShownAgain(panel->Handle());
      if (!before) {
        change(panel);
        shown[before] = skintest::ShownAgain(panel->Handle());
      }
      adapted.Release();
      panel->Free();
    }
    EXPECT_TRUE(shown[0] == shown[1]) << "changed once shown, it is drawn as before";
  }
}

// A see-through panel partly outside its skinned form (shaded across its
// width) takes the half-visible flag; moved into view it looks as one made
// there, and drops the flag.
TEST_F(PanelAdapterTest, AHalfVisiblePanelMovedIntoViewLooksAsOneMadeThere) {
  gui::TForm* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  const rtl::TFinally freeForm([form] { form->Free(); });
  form->SetBounds(100, 80, 400, 300);
  form->HandleNeeded();
  rtl::Create<skin::TsSkinProvider>(form);
  form->Show();
  skintest::Pump();
  std::vector<uint32_t> shown[2];
  for (bool half : {true, false}) {
    SCOPED_TRACE(half ? "half visible first" : "made in view");
    auto* panel = rtl::Create<gui::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(half ? 300 : 40, 20, 160, 60);
    panel->SetPanelBevelOuter(gui::bvRaised);
    panel->SetCaption("Input");
    panel->HandleNeeded();
    skintest::TAdapted<skin::TacPanelWnd> adapted(panel, "PANEL");
    ASSERT_TRUE(adapted.Data->RepaintAllowed());
    skintest::ShownAgain(panel->Handle());
    EXPECT_EQ(bool(adapted.Data->HalfVisible), half);
    if (half) {
      panel->SetBounds(40, 20, 160, 60);
      skintest::Pump();
    }
    shown[half] = skintest::ShownAgain(panel->Handle());
    EXPECT_FALSE(adapted.Data->HalfVisible);
    adapted.Release();
    panel->Free();
  }
  EXPECT_TRUE(shown[0] == shown[1]);
}

win::HWND CreateGrip(win::HWND Parent) {
  return win::CreateWindowExA(0, win::WC_SCROLLBAR, "", win::WS_CHILD | win::WS_VISIBLE | 0x10, 200, 150, 20, 20, Parent,
                              nullptr, nullptr, nullptr);
}

// The skin of another manager removed: a panel or group box adapter keeps
// its section and its opaque face; its own manager's removal takes both.
TEST_F(PanelAdapterTest, ASkinRemovedByAnotherManagerLeavesTheAdapterAsItWas) {
  auto other = rtl::CreateOwned<skin::TsSkinManager>(nullptr);
  const auto check = [&](gui::TPanel* Panel, skin::TsCommonData* Data, bool ForgetsSection) {
    auto style = Panel->ControlStyle();
    style.Include(gui::csOpaque);
    Panel->SetControlStyle(style);
    const rtl::Integer section = Data->SectionIndex;
    ASSERT_GE(section, 0);
    skin::SendSkinCommand(Panel->Handle(), skin::scSkinRemoved, win::LPARAM(other.get()));
    EXPECT_EQ(Data->SectionIndex, section);
    EXPECT_TRUE(Panel->ControlStyle().Contains(gui::csOpaque));
    skin::SendSkinCommand(Panel->Handle(), skin::scSkinRemoved, win::LPARAM(Skin.get()));
    if (ForgetsSection) EXPECT_EQ(Data->SectionIndex, -1);
    EXPECT_FALSE(Panel->ControlStyle().Contains(gui::csOpaque));
  };
  {
    SCOPED_TRACE("panel");
    auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 100, 60);
    skintest::TAdapted<skin::TacPanelWnd> adapted(panel, "PANEL");
    check(panel, adapted.Data, true);
  }
  {
    SCOPED_TRACE("group box");
    auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 100, 60);
    skintest::TAdapted<skin::TacGroupBoxWnd> adapted(panel, "GROUPBOX");
    check(panel, adapted.Data, false);
  }
}

TEST_F(PanelAdapterTest, TheSizeGripSitsInTheCornerAndAnswersBottomRight) {
  const win::HWND wnd = CreateGrip(Form.Form->Handle());
  auto* adapter = rtl::Create<skin::TacSizerWnd>(wnd, true, "", Skin.get(), nullptr);
  auto image = skintest::Filled32(20, 20, 0xFF000000);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  // GRIP.PNG's 12 x 12 glyph in the corner: its last dark dot at (10, 10),
  // a light shadow at (8, 8) below and right of the dot at (6, 6); the
  // parent's background elsewhere.
  EXPECT_EQ(At(image.get(), 20 - 12 + 10, 20 - 12 + 10) & 0xFFFFFF, 0x788292u);
  EXPECT_EQ(At(image.get(), 20 - 12 + 6, 20 - 12 + 6) & 0xFFFFFF, 0x788292u);
  EXPECT_EQ(At(image.get(), 20 - 12 + 8, 20 - 12 + 8) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(At(image.get(), 2, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(win::SendMessageA(wnd, win::WM_NCHITTEST, 0, 0), win::HTBOTTOMRIGHT);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// The parent asked for the background under a size grip frees the skin
// as it answers: the grip's picture is not read from the freed skin.
skintest::TManagerPtr* gGripSkinToFree = nullptr;
win::WNDPROC gGripParentProc = nullptr;
win::LRESULT FreesSkinWhenAskedForTheBackground(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == skin::SkinCommandMessage && gGripSkinToFree && *gGripSkinToFree)
    std::exchange(gGripSkinToFree, nullptr)->reset();
  return win::CallWindowProcA(gGripParentProc, Wnd, Msg, W, L);
}

TEST_F(PanelAdapterTest, TheSkinFreedByTheParentAskedForTheBackgroundLeavesTheGripUnpainted) {
  const win::HWND parent = win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 260, 200,
                                                Form.Form->Handle(), nullptr, nullptr, nullptr);
  const win::HWND wnd = CreateGrip(parent);
  auto* adapter = rtl::Create<skin::TacSizerWnd>(wnd, true, "", Skin.get(), nullptr);
  gGripParentProc = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(
      parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&FreesSkinWhenAskedForTheBackground)));
  gGripSkinToFree = &Skin;
  auto image = skintest::Filled32(20, 20, 0xFF123456);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  gGripSkinToFree = nullptr;
  EXPECT_FALSE(Skin);
  EXPECT_EQ(At(image.get(), 17, 17), 0xFF123456u);
  win::SetWindowLongPtrA(parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(gGripParentProc));
  adapter->Free();
  win::DestroyWindow(wnd);
  win::DestroyWindow(parent);
}

TEST_F(PanelAdapterTest, ASkinWithoutTheGripPictureLeavesTheGripUnpainted) {
  skintest::TTestSkin other;
  const win::HWND wnd = CreateGrip(Form.Form->Handle());
  auto* adapter = rtl::Create<skin::TacSizerWnd>(wnd, true, "", other.get(), nullptr);
  adapter->CommonData->SetSkinManager(other.get());
  auto image = skintest::Filled32(20, 20, 0xFF123456);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  for (const auto& [x, y] : {std::pair{2, 2}, {17, 17}, {19, 19}}) EXPECT_EQ(At(image.get(), x, y), 0xFF123456u);
  adapter->Free();
  win::DestroyWindow(wnd);
}

// A nested page of a dialog on a skinned panel: the page shows the panel's
// face where it lies, and leaves its own child windows out.
TEST_F(PanelAdapterTest, ATransparentPageShowsItsParentsFaceAroundItsChildren) {
  auto* panel = Form.Add<gui::TPanel>(nullptr, "", 10, 10, 200, 120);
  panel->SetPanelBevelOuter(gui::bvLowered);
  skintest::TAdapted<skin::TacPanelWnd> adaptedPanel(panel);
  ASSERT_EQ(adaptedPanel.Data->SkinSection(), "PANEL_LOW");
  const win::HWND page = win::CreateWindowExA(0, win::WC_STATIC, "", win::WS_CHILD | win::WS_VISIBLE, 20, 20, 120, 60,
                                              panel->Handle(), nullptr, nullptr, nullptr);
  const win::HWND child = win::CreateWindowExA(0, win::WC_STATIC, "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 30, 20,
                                               page, nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacTransPanelWnd>(page, true, "CHECKBOX", Skin.get(), nullptr);
  auto image = skintest::Filled32(120, 60, 0xFF000000);
  win::SendMessageA(page, win::WM_ERASEBKGND, win::WPARAM(image->Canvas()->Handle()), 0);
  // PANEL_LOW's face (0xE0E0E0) around the child, nothing painted under it.
  for (const auto& [x, y] : {std::pair{2, 2}, {60, 30}, {117, 57}}) EXPECT_EQ(At(image.get(), x, y) & 0xFFFFFF, 0xE0E0E0u);
  EXPECT_EQ(At(image.get(), 20, 15) & 0xFFFFFF, 0u);
  adapter->Free();
  win::DestroyWindow(child);
  win::DestroyWindow(page);
}

}  // namespace
