// Glows around an element on the headless display with the default skin's
// BUTTON glow mask (borders 12): the window's styles, place and size, cut
// to a partly hidden element, the halo's alpha, clicks passing through,
// its place in the stacking order, ids, and no glow without layered
// windows or without the mask.
#include "skin/engine/acGlow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sCommonData.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using namespace skin;
using win::RECT;

class GlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearGlowEffects();
    Manager = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    Below = NewForm({100, 100, 400, 300});
    Element = NewForm({200, 150, 320, 210});
  }
  void TearDown() override {
    ClearGlowEffects();
    Pump();
  }

  rtl::TOwnedPtr<gui::TForm> NewForm(const RECT& Bounds) {
    auto form = rtl::CreateOwned<gui::TForm>(nullptr, gui::CreateNew);
    form->SetBorderStyle(gui::bsNone);
    form->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
    form->Show();
    return form;
  }
  static void Pump() {
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&m);
  }
  rtl::Integer Show(const RECT& Visible, rtl::Integer Margin = 0, const std::string& Section = "BUTTON",
                    const std::string& Property = "GLOW") {
    return ShowGlowEffect(ElementRect, Visible, Section, Manager.get(), Element->Handle(), 255, Margin, Property);
  }
  static win::HWND GlowWindow(rtl::Integer Id) { return GlowEffects[size_t(Id)]->Wnd()->Handle(); }
  static RECT WindowRect(win::HWND Wnd) {
    RECT r;
    win::GetWindowRect(Wnd, &r);
    return r;
  }

  const RECT ElementRect{200, 150, 320, 210};
  skintest::TManagerPtr Manager;
  rtl::TOwnedPtr<gui::TForm> Below, Element;
};

TEST_F(GlowTest, ALayeredClickThroughWindowRightAboveTheElement) {
  const rtl::Integer id = Show({0, 0, 120, 60});
  ASSERT_EQ(0, id);
  gui::TForm* form = GlowEffects[0]->Wnd();
  const win::HWND glow = form->Handle();
  EXPECT_EQ(-98, form->Tag());
  const win::DWORD ex = win::DWORD(win::GetWindowLongA(glow, win::GWL_EXSTYLE));
  for (win::DWORD bit : {win::WS_EX_NOACTIVATE, win::WS_EX_LAYERED, win::WS_EX_TOOLWINDOW, win::WS_EX_TRANSPARENT})
    EXPECT_EQ(bit, ex & bit) << std::hex << bit;
  EXPECT_EQ(0u, ex & win::WS_EX_TOPMOST);
  EXPECT_TRUE(win::IsWindowVisible(glow));
  EXPECT_NE(glow, win::GetForegroundWindow());
  // The element grown by the mask's borders.
  EXPECT_TRUE(WindowRect(glow) == (RECT{188, 138, 332, 222}));

  // Right above the element in the stacking order.
  const auto order = win::display::Headless().StackingOrder();
  const auto at = std::find(order.begin(), order.end(), win::display::TSurfaceId(glow));
  ASSERT_NE(order.end(), at);
  ASSERT_NE(order.end(), at + 1);
  EXPECT_EQ(win::display::TSurfaceId(Element->Handle()), *(at + 1));

  // Clicks on the halo reach the window below.
  EXPECT_EQ(win::HTTRANSPARENT, win::SendMessageA(glow, win::WM_NCHITTEST, 0, win::MAKELPARAM(190, 140)));
  EXPECT_EQ(Below->Handle(), win::WindowFromPoint({190, 140}));

  // The halo: transparent in the corners and over the element, strongest
  // at the element's edge.
  const auto* surface = win::display::Headless().Surface(win::display::TSurfaceId(glow));
  ASSERT_NE(nullptr, surface);
  EXPECT_TRUE(surface->PerPixelAlpha);
  ASSERT_EQ(144, surface->Width);
  const auto alpha = [surface](int X, int Y) { return surface->Pixels[size_t(Y * surface->Width + X)] >> 24; };
  EXPECT_EQ(0u, alpha(0, 0));
  EXPECT_EQ(0u, alpha(72, 42));
  EXPECT_EQ(184u, alpha(11, 42));
  EXPECT_EQ(184u, alpha(72, 72));
  EXPECT_LT(alpha(2, 42), alpha(8, 42));
}

TEST_F(GlowTest, SizeAndPlaceByMarginAndVisiblePart) {
  struct TCase {
    RECT Visible;
    rtl::Integer Margin;
    RECT Expected;
  };
  const TCase cases[] = {
      {{0, 0, 120, 60}, 2, {190, 140, 330, 220}},   // pulled in by the margin
      {{0, 0, 60, 60}, 0, {188, 138, 260, 222}},    // right half hidden: no halo there
      {{30, 0, 120, 60}, 0, {230, 138, 332, 222}},  // left part hidden
      {{0, 20, 120, 60}, 0, {188, 170, 332, 222}},  // top part hidden
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Visible.left << "," << c.Visible.top << "," << c.Visible.right << ","
                                    << c.Visible.bottom << " margin " << c.Margin);
    const rtl::Integer id = Show(c.Visible, c.Margin);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(WindowRect(GlowWindow(id)) == c.Expected);
  }
  // The per-control state's seam gives the visible part on the screen.
  const rtl::Integer id =
      GlowSeam.Show(ElementRect, {200, 150, 260, 210}, "BUTTON", Manager.get(), Element->Handle(), 255, 0, "GLOW");
  ASSERT_GE(id, 0);
  EXPECT_TRUE(WindowRect(GlowWindow(id)) == (RECT{188, 138, 260, 222}));
}

TEST_F(GlowTest, TopmostElementsGetTopmostGlows) {
  Element->SetFormStyle(gui::fsStayOnTop);
  const rtl::Integer id = Show({0, 0, 120, 60});
  ASSERT_GE(id, 0);
  EXPECT_NE(0, win::GetWindowLongA(GlowWindow(id), win::GWL_EXSTYLE) & win::LONG(win::WS_EX_TOPMOST));
}

TEST_F(GlowTest, IdsAndWhenThereIsNoGlow) {
  // The mask is the property's name followed by "0", in that section only.
  EXPECT_EQ(-1, Show({0, 0, 120, 60}, 0, "BUTTON", "GLOW0"));
  EXPECT_EQ(-1, Show({0, 0, 120, 60}, 0, "EDIT"));
  EXPECT_TRUE(GlowEffects.empty());
  {
    const auto saved = UpdateLayeredWindowProc;
    rtl::TFinally restore([saved] { UpdateLayeredWindowProc = saved; });
    UpdateLayeredWindowProc = nullptr;
    EXPECT_EQ(-1, Show({0, 0, 120, 60}));
  }

  EXPECT_EQ(0, Show({0, 0, 120, 60}));
  EXPECT_EQ(1, Show({0, 0, 120, 60}));
  const win::HWND first = GlowWindow(0);
  for (rtl::Integer none : {-1, 2}) HideGlowEffect(none);
  EXPECT_EQ(2u, GlowEffects.size());
  rtl::Integer id = 0;
  HideGlowEffect(id);
  EXPECT_EQ(-1, id);
  ASSERT_EQ(2u, GlowEffects.size());
  EXPECT_EQ(nullptr, GlowEffects[0]);
  EXPECT_NE(nullptr, GlowEffects[1]);
  id = 0;
  HideGlowEffect(id);  // an empty slot
  // The window goes once the queued messages are handled.
  Pump();
  EXPECT_FALSE(win::IsWindow(first));
  ClearGlowEffects();
  EXPECT_TRUE(GlowEffects.empty());
}

// A glow showing when the skin is switched off or changed goes with the
// skin: nothing else would take it off the screen (a control no longer
// skinned does not hide it when the mouse leaves).
TEST_F(GlowTest, SwitchingOrChangingTheSkinTakesEveryGlowAway) {
  for (const bool off : {true, false}) {
    SCOPED_TRACE(off ? "switched off" : "changed");
    const rtl::Integer id = Show({0, 0, 120, 60});
    ASSERT_GE(id, 0);
    const win::HWND glow = GlowWindow(id);
    ASSERT_TRUE(win::IsWindowVisible(glow));
    if (off)
      Manager->SetActive(false);
    else
      Manager->SetSkinName("Default");
    Pump();
    EXPECT_TRUE(GlowEffects.empty());
    EXPECT_FALSE(win::IsWindow(glow));
    Manager->SetActive(true);
  }
}

}  // namespace

namespace {

using namespace skin;
using win::display::TSurfaceId;

// A glow cut to the visible part is the whole glow's halo seen through
// that part: the same pixels at the same places on the screen, on every
// side that was cut (the bottom too: an element at its parent's or the
// screen's bottom edge), with and without a margin, also after the paint
// messages that follow showing them. And when a window lies
// above the element, the glow goes between them.
TEST_F(GlowTest, ACutGlowIsTheWholeGlowSeenThroughTheVisiblePart) {
  struct TCase {
    RECT Visible;
    rtl::Integer Margin;
  };
  const TCase cases[] = {
      {{0, 0, 120, 40}, 0},  {{0, 0, 120, 40}, 3},  {{0, 20, 120, 40}, 0}, {{30, 0, 120, 40}, 0},
      {{0, 0, 60, 40}, 2},   {{30, 20, 90, 40}, 0}, {{30, 20, 90, 40}, 4}, {{0, 0, 120, 1}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Visible.left << "," << c.Visible.top << "," << c.Visible.right << ","
                                    << c.Visible.bottom << " margin " << c.Margin);
    const rtl::Integer whole = Show({0, 0, 120, 60}, c.Margin);
    ASSERT_GE(whole, 0);
    const RECT w = WindowRect(GlowWindow(whole));
    const auto* shown = win::display::Headless().Surface(TSurfaceId(GlowWindow(whole)));
    ASSERT_TRUE(shown);
    const auto ws = *shown;
    const rtl::Integer cut = Show(c.Visible, c.Margin);
    ASSERT_GE(cut, 0);
    const RECT r = WindowRect(GlowWindow(cut));
    // The glows keep their pictures while messages (paints among them) are
    // handled: only UpdateLayeredWindow gives them what they show.
    Pump();
    EXPECT_TRUE(win::display::Headless().Surface(TSurfaceId(GlowWindow(whole)))->Pixels == ws.Pixels);
    // Each cut side ends at the visible part's edge; the others keep the halo.
    const RECT& v = c.Visible;
    const RECT want{v.left ? ElementRect.left + v.left : w.left, v.top ? ElementRect.top + v.top : w.top,
                    v.right != 120 ? ElementRect.left + v.right : w.right,
                    v.bottom != 60 ? ElementRect.top + v.bottom : w.bottom};
    EXPECT_TRUE(r == want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    const auto* cs = win::display::Headless().Surface(TSurfaceId(GlowWindow(cut)));
    ASSERT_TRUE(cs);
    ASSERT_EQ(cs->Width, r.right - r.left);
    ASSERT_EQ(cs->Height, r.bottom - r.top);
    int wrong = 0;
    for (int y = 0; y < cs->Height; ++y)
      for (int x = 0; x < cs->Width; ++x) {
        const int wx = x + r.left - w.left, wy = y + r.top - w.top;
        const uint32_t got = cs->Pixels[size_t(y * cs->Width + x)], expected = ws.Pixels[size_t(wy * ws.Width + wx)];
        if (got != expected && wrong++ == 0) ADD_FAILURE() << "first difference at " << x << "," << y << std::hex << " " << got << " " << expected << std::dec << " sizes " << ws.Width << "x" << ws.Height;
      }
    EXPECT_EQ(0, wrong);
    ClearGlowEffects();
    Pump();
  }

  // A window above the element: the glow goes right above the element,
  // below that window.
  win::SetWindowPos(Below->Handle(), nullptr, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
  const rtl::Integer id = Show({0, 0, 120, 60});
  ASSERT_GE(id, 0);
  std::vector<TSurfaceId> order;
  for (TSurfaceId s : win::display::Headless().StackingOrder())
    if (s == TSurfaceId(Below->Handle()) || s == TSurfaceId(Element->Handle()) || s == TSurfaceId(GlowWindow(id)))
      order.push_back(s);
  EXPECT_EQ(order, (std::vector<TSurfaceId>{TSurfaceId(Below->Handle()), TSurfaceId(GlowWindow(id)),
                                            TSurfaceId(Element->Handle())}));
}

}  // namespace
