// Extended borders on the headless display: the layered border window
// behind a form of the default skin (its style, owner, place in the
// z-order, region and per-pixel alpha), its hit testing, the mouse in its
// shadow reaching the window below, sizing from its edges, edge double
// clicks that stretch the form, and the glow of hot title buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/acGlow.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sSystemMenu.h"
#include "skin/windows/sTitleButtons.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TacBorderForm;
using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

win::display::THeadlessDisplay& Screen() { return win::display::Headless(); }

using TTrace = skintest::TMessageTrace;

using skintest::RegionHas;
using skintest::WindowRect;

// A 400 x 300 sizeable form at (200, 150) in the default skin with extended
// borders: a shadow of 10 on every side around a frame of 4 (FORMOFFSET),
// a caption of 24 (TITLEHEIGHT).
class BorderForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mouse starts off the form, wherever a test of another suite left
    // it: a hit test a test sends is then the only thing that makes a
    // button hot.
    win::display::Headless().InjectMouseMove(0, 0);
    Pump();
    Skin->SetExtendedBorders(true);
    ASSERT_TRUE(Skin->ExtendedBorders());
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(200, 150, 400, 300);
    Form->SetCaption("Bordered");
    Form->HandleNeeded();
    Trace = rtl::CreateOwned<TTrace>();
    Trace->Hook(Form);
    Provider = rtl::Create<TsSkinProvider>(Form);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    if (Form) Form->Free();
    Pump();
  }
  TacBorderForm* Border() const { return Provider->ExtBorder; }
  win::HWND BorderWnd() const { return Border() && Border()->AForm ? Border()->AForm->Handle() : nullptr; }
  // A point of the border window on the screen.
  win::POINT At(int X, int Y) const {
    const win::RECT r = WindowRect(BorderWnd());
    return win::POINT{r.left + X, r.top + Y};
  }
  win::LRESULT HitAt(int X, int Y) const {
    const win::POINT p = At(X, Y);
    return win::SendMessageA(BorderWnd(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y));
  }
  int Width() const { return WindowRect(BorderWnd()).right - WindowRect(BorderWnd()).left; }
  int Height() const { return WindowRect(BorderWnd()).bottom - WindowRect(BorderWnd()).top; }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  rtl::TOwnedPtr<TTrace> Trace;
  TsSkinProvider* Provider = nullptr;
};

TEST_F(BorderForm, LiesDirectlyBehindItsFormAndFollowsIt) {
  ASSERT_NE(BorderWnd(), nullptr);
  const win::HWND form = Form->Handle(), border = BorderWnd();
  EXPECT_EQ(win::GetWindowLongA(border, win::GWL_EXSTYLE), win::LONG(0x08080080));
  EXPECT_EQ(win::GetWindow(border, win::GW_OWNER), form);
  EXPECT_TRUE(win::IsWindowVisible(border));
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), border);
  // The form's window lies where the skin's frame would be: its left edge
  // on the frame's (shadow 10 + BORDERWIDTH 4 - the system frame), its top
  // so that its client area meets the image's.
  const int frame = win::GetSystemMetrics(win::SM_CXFRAME);
  const win::RECT f = WindowRect(form), b = WindowRect(border);
  EXPECT_EQ(f.left - b.left, 10 + 4 - frame);
  EXPECT_EQ(Border()->LeftOffset(), 10 + 4 - frame);
  EXPECT_EQ(b.right - b.left, 400 + 20);
  win::POINT client{0, 0};
  win::ClientToScreen(form, &client);
  EXPECT_EQ(client.x - b.left, Provider->OffsetX());
  EXPECT_EQ(client.y - b.top, Provider->OffsetY());

  // Moved, sized, and brought to the front, it keeps its place behind the
  // form.
  Form->SetBounds(250, 170, 360, 280);
  Pump();
  const win::RECT f2 = WindowRect(form), b2 = WindowRect(border);
  EXPECT_EQ(f2.left - b2.left, f.left - b.left);
  EXPECT_EQ(f2.top - b2.top, f.top - b.top);
  EXPECT_EQ(b2.right - b2.left, 360 + 20);
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), border);
  gui::TForm* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  other->SetBounds(10, 10, 100, 100);
  other->Show();
  Pump();
  win::SetWindowPos(form, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  Pump();
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), border);
  other->Free();

  // Gone while the form is minimized, back behind it when it is restored.
  Form->SetWindowState(gui::wsMinimized);
  Pump();
  EXPECT_FALSE(BorderWnd() && win::IsWindowVisible(BorderWnd()));
  Form->SetWindowState(gui::wsNormal);
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());

  // Hidden with the form, back with it.
  Form->Hide();
  Pump();
  EXPECT_FALSE(BorderWnd() && win::IsWindowVisible(BorderWnd()));
  Form->Show();
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());
}

TEST_F(BorderForm, ItsRegionLeavesAHoleOverTheClientArea) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  const int ox = Provider->OffsetX(), oy = Provider->OffsetY();
  EXPECT_TRUE(RegionHas(border, 2, 2));                 // shadow
  EXPECT_TRUE(RegionHas(border, 12, 40));               // frame
  EXPECT_TRUE(RegionHas(border, 100, 20));              // caption
  EXPECT_FALSE(RegionHas(border, ox, oy));              // client
  EXPECT_FALSE(RegionHas(border, ox + 100, oy + 100));  // client
  EXPECT_TRUE(RegionHas(border, ox - 1, oy + 100));
  // The form itself keeps only its client part.
  const win::HWND form = Form->Handle();
  win::POINT client{0, 0};
  win::ClientToScreen(form, &client);
  const win::RECT f = WindowRect(form);
  EXPECT_TRUE(RegionHas(form, client.x - f.left, client.y - f.top));
  EXPECT_FALSE(RegionHas(form, client.x - f.left - 1, client.y - f.top));
  EXPECT_FALSE(RegionHas(form, 20, 2));
}

TEST_F(BorderForm, AMaximizedFormsBorderShowsNoShadow) {
  Form->SetWindowState(gui::wsMaximized);
  Pump();
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  EXPECT_FALSE(RegionHas(border, 5, 30));
  EXPECT_FALSE(RegionHas(border, 100, 12));
  EXPECT_FALSE(RegionHas(border, 10 + 4 - 1, 30));  // the outer frame is off too
  EXPECT_TRUE(RegionHas(border, 10 + 4, 30));
  EXPECT_TRUE(RegionHas(border, 200, 16));
  Form->SetWindowState(gui::wsNormal);
  Pump();
}

// The shadow is drawn with per-pixel alpha: over the desktop it darkens it
// toward the window, and fades out at its outer edge.
TEST_F(BorderForm, TheShadowIsSeeThroughOnTheScreen) {
  const win::HWND border = BorderWnd();
  ASSERT_NE(border, nullptr);
  const auto* surface = Screen().Surface(win::display::TSurfaceId(border));
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->PerPixelAlpha);
  const int w = surface->Width;
  const auto alpha = [&](int X, int Y) { return surface->Pixels[size_t(Y) * size_t(w) + size_t(X)] >> 24; };
  const int mid = surface->Height / 2;
  EXPECT_EQ(alpha(0, mid), 0u);      // the outer edge of the shadow
  EXPECT_GT(alpha(9, mid), 0u);      // next to the frame
  EXPECT_LT(alpha(9, mid), 255u);
  EXPECT_GT(alpha(9, mid), alpha(4, mid));
  EXPECT_EQ(alpha(12, mid), 255u);   // the frame
  EXPECT_EQ(alpha(100, 20), 255u);   // the caption

  Screen().SetDesktopColor(0xFFFFFFFF);
  win::GdiFlushToDisplay();
  const std::vector<uint32_t> screen = Screen().ReadScreen();
  const int sw = Screen().ScreenSize().cx;
  const win::POINT p = At(9, mid), q = At(1, mid);
  const uint32_t near = screen[size_t(p.y) * size_t(sw) + size_t(p.x)] & 0xFF;
  const uint32_t far = screen[size_t(q.y) * size_t(sw) + size_t(q.x)] & 0xFF;
  EXPECT_LT(near, 0xFFu);  // darkened
  EXPECT_GT(near, 0x80u);  // but not black
  EXPECT_GT(far, near);
}

// Hidden by ShowWindow rather than by the form's own hiding, the border
// window goes with the form; shown again it is where and as it was.
TEST_F(BorderForm, HiddenByShowWindowItsBorderGoesAndComesBackAsBefore) {
  const win::HWND form = Form->Handle();
  const auto Look = [&] {
    std::vector<uint32_t> pixels;
    const win::HWND border = BorderWnd();
    if (!border || !win::IsWindowVisible(border)) return pixels;
    win::GdiFlushToDisplay();
    const auto* surface = Screen().Surface(win::display::TSurfaceId(border));
    if (surface) pixels = surface->Pixels;
    return pixels;
  };
  const std::vector<uint32_t> shown = Look();
  ASSERT_FALSE(shown.empty());
  const win::RECT f = WindowRect(form), b = WindowRect(BorderWnd());
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    win::ShowWindow(form, win::SW_HIDE);
    Pump();
    EXPECT_FALSE(BorderWnd() && win::IsWindowVisible(BorderWnd()));
    win::ShowWindow(form, win::SW_SHOW);
    Pump();
    ASSERT_NE(BorderWnd(), nullptr);
    EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
    EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());
    EXPECT_EQ(WindowRect(form), f);
    EXPECT_EQ(WindowRect(BorderWnd()), b);
    EXPECT_TRUE(Look() == shown);
  }
}

TEST_F(BorderForm, HitTesting) {
  ASSERT_NE(BorderWnd(), nullptr);
  const int w = Width(), h = Height();
  // The shadow lets the mouse through, the frame answers HTOBJECT.
  for (const win::POINT p : {win::POINT{2, 100}, win::POINT{100, 3}, win::POINT{w - 2, 100}, win::POINT{100, h - 2}})
    EXPECT_EQ(HitAt(p.x, p.y), win::HTTRANSPARENT) << p.x << "," << p.y;
  for (const win::POINT p : {win::POINT{11, 100}, win::POINT{100, 20}, win::POINT{w - 12, 100}})
    EXPECT_EQ(HitAt(p.x, p.y), 19) << p.x << "," << p.y;

  // What the frame means.
  const auto code = [&](int X, int Y) {
    const win::POINT p = At(X, Y);
    rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y), 0};
    return Border()->BorderHitTest(m);
  };
  const win::RECT close = Provider->CloseBtn.Rect, max = Provider->MaximizeBtn.Rect;
  const win::RECT min = Provider->MinimizeBtn.Rect;
  const struct {
    int X, Y;
    rtl::Integer Code;
  } table[] = {
      {(close.left + close.right) / 2, (close.top + close.bottom) / 2, win::HTCLOSE},
      {(max.left + max.right) / 2, (max.top + max.bottom) / 2, win::HTMAXBUTTON},
      {(min.left + min.right) / 2, (min.top + min.bottom) / 2, win::HTMINBUTTON},
      {11, 100, win::HTLEFT},
      {w - 12, 100, win::HTRIGHT},
      {100, 11, win::HTTOP},
      {100, h - 12, win::HTBOTTOM},
      {11, 11, win::HTTOPLEFT},
      {w - 12, 11, win::HTTOPRIGHT},
      {11, h - 12, win::HTBOTTOMLEFT},
      {w - 12, h - 12, win::HTBOTTOMRIGHT},
      {150, 25, win::HTCAPTION},
  };
  for (const auto& row : table) EXPECT_EQ(code(row.X, row.Y), row.Code) << row.X << "," << row.Y;
  EXPECT_GT(close.left, w / 2);
  EXPECT_LE(close.right, w - 10 - 4);  // inside the shadow and the frame
}

// A form with a help button and neither minimize nor maximize button: the
// help button stands next to the close button and answers HTHELP.
TEST_F(BorderForm, TheHelpButtonBesideTheCloseButton) {
  ASSERT_NE(BorderWnd(), nullptr);
  const auto code = [&](const win::RECT& R) {
    const win::POINT p = At((R.left + R.right) / 2, (R.top + R.bottom) / 2);
    rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y), 0};
    return Border()->BorderHitTest(m);
  };
  Form->SetBorderIcons({gui::biSystemMenu, gui::biHelp});
  Pump();
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_EQ(code(Provider->HelpBtn.Rect), win::HTHELP);
  EXPECT_EQ(code(Provider->CloseBtn.Rect), win::HTCLOSE);
  EXPECT_LT(Provider->HelpBtn.Rect.right, Provider->CloseBtn.Rect.left + 1);
}

// A press in the shadow goes to the window underneath: it is activated,
// not the skinned form.
TEST_F(BorderForm, AClickInTheShadowReachesTheWindowBelow) {
  gui::TForm* below = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  below->SetBorderStyle(gui::bsNone);
  below->SetBounds(100, 100, 600, 500);
  below->Show();
  Pump();
  win::SetWindowPos(Form->Handle(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  win::SetActiveWindow(Form->Handle());
  Pump();
  TTrace trace;
  trace.Hook(below);
  const win::POINT p = At(3, 100);
  Screen().InjectClick(p.x, p.y);
  Pump();
  EXPECT_EQ(trace.Count(win::WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(win::GetActiveWindow(), below->Handle());
  EXPECT_EQ(Trace->Count(win::WM_NCLBUTTONDOWN), 0u);
  below->SetWindowProc(trace.Prev);
  below->Free();
}

// Mouse messages the border window gets in its shadow itself (sent, or
// while it holds the mouse) go to the window below through a pixel hole.
TEST_F(BorderForm, MouseMessagesItGetsInItsShadowGoToTheWindowBelow) {
  gui::TForm* below = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeBelow([below] { below->Free(); });
  below->SetBorderStyle(gui::bsNone);
  below->SetBounds(100, 100, 600, 500);
  below->Show();
  Pump();
  win::SetWindowPos(Form->Handle(), win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  Pump();
  TTrace trace;
  trace.Hook(below);
  rtl::TFinally unhook([&] { below->SetWindowProc(trace.Prev); });
  for (const win::UINT msg : {win::WM_MOUSEMOVE, win::WM_LBUTTONDOWN, win::WM_LBUTTONUP})
    win::SendMessageA(BorderWnd(), msg, 0, win::MAKELPARAM(3, 100));
  EXPECT_EQ(trace.Count(win::WM_MOUSEMOVE), 1u);
  EXPECT_EQ(trace.Count(win::WM_LBUTTONDOWN), 1u);
  EXPECT_EQ(trace.Count(win::WM_LBUTTONUP), 1u);
  // Outside the shadow the border window keeps them.
  win::SendMessageA(BorderWnd(), win::WM_LBUTTONDOWN, 0, win::MAKELPARAM(100, 100));
  EXPECT_EQ(trace.Count(win::WM_LBUTTONDOWN), 1u);
}

TEST_F(BorderForm, AnEdgeSizesTheForm) {
  const win::POINT p = At(11, 120);
  Screen().InjectMouseDown(p.x, p.y);
  Screen().InjectMouseMove(p.x - 30, p.y);
  Screen().InjectMouseUp(p.x - 30, p.y);
  Pump();
  EXPECT_EQ(Form->Width(), 430);
  EXPECT_EQ(Form->Left(), 170);
  EXPECT_EQ(Width(), 450);
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), BorderWnd());
  // A title button is pressed and released through the border window.
  const win::RECT close = Provider->CloseBtn.Rect;
  const win::POINT c = At((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  Screen().InjectMouseMove(c.x, c.y);
  Screen().InjectClick(c.x, c.y);
  Pump();
  EXPECT_EQ(std::count(Trace->SysCommands.begin(), Trace->SysCommands.end(), win::SC_CLOSE), 1);
}

TEST_F(BorderForm, TheGripSizesTheForm) {
  Provider->SetGripMode(skin::gmRightBottom);
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_FRAME | win::RDW_UPDATENOW);
  Pump();
  // The grip's corner of the client area, and just outside the grip.
  win::POINT p{Form->ClientWidth() - 3, Form->ClientHeight() - 3};
  win::ClientToScreen(Form->Handle(), &p);
  EXPECT_EQ(win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y)),
            win::LRESULT(win::HTBOTTOMRIGHT));
  EXPECT_EQ(win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x - 40, p.y - 40)),
            win::LRESULT(win::HTCLIENT));
  Screen().InjectMouseDown(p.x, p.y);
  Screen().InjectMouseMove(p.x + 30, p.y + 20);
  Screen().InjectMouseUp(p.x + 30, p.y + 20);
  Pump();
  EXPECT_EQ(Form->Width(), 430);
  EXPECT_EQ(Form->Height(), 320);
  EXPECT_EQ(Width(), 450);
}

TEST_F(BorderForm, ADoubleClickOnAnEdgeStretchesTheFormAndASecondGivesItBack) {
  const win::RECT work = skin::MonitorWorkArea(Form);
  const auto doubleClick = [&](int X, int Y) {
    const win::POINT p = At(X, Y);
    Screen().InjectMouseMove(p.x, p.y);
    Screen().InjectClick(p.x, p.y);
    Screen().InjectClick(p.x, p.y);
    Pump();
  };
  doubleClick(11, 150);
  EXPECT_EQ(Form->Left(), work.left);
  EXPECT_EQ(Form->Width(), work.right - work.left);
  EXPECT_EQ(Form->Top(), 150);
  EXPECT_EQ(Form->Height(), 300);
  doubleClick(11, 150);
  EXPECT_EQ(Form->Left(), 200);
  EXPECT_EQ(Form->Width(), 400);

  doubleClick(150, Height() - 12);
  EXPECT_EQ(Form->Top(), work.top + Provider->BorderFormTopOffset());
  EXPECT_EQ(Form->Top() + Form->Height(), work.bottom);
  EXPECT_EQ(Form->Width(), 400);
  doubleClick(150, Height() - 12);
  EXPECT_EQ(Form->Top(), 150);
  EXPECT_EQ(Form->Height(), 300);
}

TEST_F(BorderForm, TurnedOffTheFormDrawsItsOwnFrameAgain) {
  ASSERT_NE(Border(), nullptr);
  Provider->SetAllowExtBorders(false);
  win::UpdateWindow(Form->Handle());
  Pump();
  EXPECT_EQ(Border(), nullptr);
  win::RECT shadow{};
  Provider->GetShadowSize(shadow);
  EXPECT_EQ(shadow.left, 0);
  EXPECT_EQ(Provider->SkinData()->CacheBitmap->Width(), 400);
  EXPECT_FALSE(RegionHas(Form->Handle(), 0, 0));  // the rounded corner is cut again
  EXPECT_TRUE(RegionHas(Form->Handle(), 20, 2));
}

// A form inside another form has no border window of its own: put there
// while shown it ends as one made there, and taken out again it gets its
// border window back.
TEST_F(BorderForm, PutIntoAnotherFormItLosesItsBorderWindowAndGetsItBackOutside) {
  ASSERT_NE(BorderWnd(), nullptr);
  const win::HWND border = BorderWnd();
  gui::TForm* host = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeHost([&] { host->Free(); });
  host->SetBounds(40, 40, 640, 520);
  host->Show();
  // The judge: a form made inside the host.
  gui::TForm* made = rtl::Create<gui::TForm>(host, gui::CreateNew);
  made->SetBorderStyle(gui::bsSizeable);
  made->SetParent(host);
  made->SetBounds(10, 10, 200, 150);
  auto* madeProvider = rtl::Create<TsSkinProvider>(made);
  made->Show();
  Pump();
  EXPECT_EQ(madeProvider->ExtBorder, nullptr);

  Form->SetParent(host);
  Pump();
  EXPECT_EQ(Border(), nullptr);
  EXPECT_FALSE(win::IsWindow(border) && win::IsWindowVisible(border));

  // Taken out, the form's window goes with the host; shown again it is
  // made anew, a top-level window.
  Form->SetParent(nullptr);
  Form->Hide();
  Form->Show();
  Pump();
  ASSERT_TRUE(Form->HandleAllocated() && win::IsWindowVisible(Form->Handle()));
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), BorderWnd());
}

}  // namespace

namespace {

// The glows alive now, as their windows' rectangles.
std::vector<win::RECT> Glows() {
  std::vector<win::RECT> result;
  for (skin::TacGlowEffect* glow : skin::GlowEffects)
    if (glow && glow->Wnd() && win::IsWindowVisible(glow->Wnd()->Handle()))
      result.push_back(WindowRect(glow->Wnd()->Handle()));
  return result;
}

// A hot minimize, maximize or close button glows (the default skin gives
// them BICONxxxGLOW 8 with a margin of 4 and the GLOW picture, borders 12):
// the halo lies around the button, 12 - 4 pixels out on every side, and
// goes when the button cools.
TEST_F(BorderForm, AHotTitleButtonGlows) {
  ASSERT_TRUE(Glows().empty());
  const auto centre = [&](const win::RECT& R) { return At((R.left + R.right) / 2, (R.top + R.bottom) / 2); };
  for (const win::RECT* button : {&Provider->CloseBtn.Rect, &Provider->MaximizeBtn.Rect, &Provider->MinimizeBtn.Rect}) {
    const win::POINT c = centre(*button);
    Screen().InjectMouseMove(c.x, c.y);
    Pump();
    const std::vector<win::RECT> glows = Glows();
    ASSERT_EQ(glows.size(), 1u);
    const win::POINT corner = At(button->left, button->top);
    EXPECT_EQ(glows[0].left, corner.x - 8);
    EXPECT_EQ(glows[0].top, corner.y - 8);
    EXPECT_EQ(glows[0].right - glows[0].left, button->right - button->left + 16);
  }
  // A user button does not glow; the caption cools them all.
  const win::POINT caption = At(150, 25);
  Screen().InjectMouseMove(caption.x, caption.y);
  Pump();
  EXPECT_TRUE(Glows().empty());
  EXPECT_EQ(Provider->HotHitCode, 0);
}

}  // namespace
namespace {

// With a main menu the form shows its menu line itself, right under the
// caption the border window draws, across the skin's frame.
TEST_F(BorderForm, TheFormShowsItsMenuLineUnderTheBordersCaption) {
  skintest::AddMainMenu(Form, {"&File", "&Edit"});
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_UPDATENOW);
  Pump();
  win::GdiFlushToDisplay();
  const std::vector<uint32_t> screen = Screen().ReadScreen();
  const int sw = Screen().ScreenSize().cx;
  const auto at = [&](win::POINT P) { return screen[size_t(P.y) * size_t(sw) + size_t(P.x)] & 0xFFFFFF; };
  win::POINT client{0, 0};
  win::ClientToScreen(Form->Handle(), &client);
  const int line = Provider->MenuItemHeight() + 1;
  ASSERT_GT(line, 1);
  EXPECT_EQ(at(win::POINT{client.x + 300, client.y - line / 2}), 0xE8ECF2u);  // MENULINE
  const uint32_t caption = at(win::POINT{client.x + 200, client.y - line - 8});
  EXPECT_GT(caption & 0xFF, (caption >> 16) + 15);  // the title's blue
  EXPECT_EQ(client.y - WindowRect(BorderWnd()).top, Provider->OffsetY());
}

// The border window gives the frame the sizing cursors, the caption the
// arrow.
TEST_F(BorderForm, EdgesShowTheSizingCursors) {
  const struct {
    int X, Y;
    win::LPCSTR Cursor;
  } table[] = {
      {11, 120, win::IDC_SIZEWE},
      {100, 11, win::IDC_SIZENS},
      {11, 11, win::IDC_SIZENWSE},
      {100, Height() - 12, win::IDC_SIZENS},
      {Width() - 12, Height() - 12, win::IDC_SIZENWSE},
      {Width() - 12, 11, win::IDC_SIZENESW},
      {150, 25, win::IDC_ARROW},
  };
  for (const auto& row : table) {
    const win::POINT p = At(row.X, row.Y);
    Screen().InjectMouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(Screen().CursorStandardId(), int(uintptr_t(row.Cursor))) << row.X << "," << row.Y;
  }
}

}  // namespace
namespace {

// Maximized, the form's client area spans the work area's width and ends
// at its bottom, and the caption the border window shows starts at its top
// (its shadow and outer frame are cut away).
TEST_F(BorderForm, AMaximizedFormFillsTheWorkArea) {
  win::RECT work{};
  win::SystemParametersInfoA(win::SPI_GETWORKAREA, 0, &work, 0);
  Form->SetWindowState(gui::wsMaximized);
  Pump();
  ASSERT_TRUE(win::IsZoomed(Form->Handle()));
  win::RECT client{};
  win::GetClientRect(Form->Handle(), &client);
  win::MapWindowPoints(Form->Handle(), nullptr, reinterpret_cast<win::POINT*>(&client), 2);
  EXPECT_EQ(client.left, work.left);
  EXPECT_EQ(client.right, work.right);
  EXPECT_EQ(client.bottom, work.bottom);
  ASSERT_NE(BorderWnd(), nullptr);
  win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(win::GetWindowRgn(BorderWnd(), rgn), win::ERROR);
  win::RECT box{};
  win::GetRgnBox(rgn, &box);
  win::DeleteObject(rgn);
  const win::RECT b = WindowRect(BorderWnd());
  EXPECT_EQ(b.left + box.left, work.left);
  EXPECT_EQ(b.top + box.top, work.top);
  EXPECT_EQ(b.left + box.right, work.right);

  // What the form answers itself, the same place: the frame outside the
  // work area, the top shifted by the title's difference.
  win::MINMAXINFO info{};
  win::SendMessageA(Form->Handle(), win::WM_GETMINMAXINFO, 0, win::LPARAM(&info));
  const win::RECT f = WindowRect(Form->Handle());
  EXPECT_EQ(info.ptMaxPosition.x + work.left, f.left);
  EXPECT_EQ(info.ptMaxPosition.y + work.top, f.top);
  EXPECT_EQ(info.ptMaxSize.x, f.right - f.left);
  EXPECT_EQ(info.ptMaxSize.y, f.bottom - f.top);
  Form->SetWindowState(gui::wsNormal);
  Pump();
}

struct THitHandler : rtl::TObject {
  void Hit(rtl::TMessage& Message) {
    ++Calls;
    Message.Result = Answer;
    if (Free && Form) {
      gui::TForm* form = Form;
      Form = nullptr;
      form->Free();
    }
  }
  win::LRESULT Answer = 0;
  bool Free = false;
  gui::TForm* Form = nullptr;
  int Calls = 0;
};

// A user title button answers 1000 + its index while enabled; disabled, it
// never becomes hot and the point means what it would without the button.
// OnExtHitTest answers first when it gives a code, else the frame does.
TEST_F(BorderForm, UserTitleButtonsAndTheExtHitTestEvent) {
  skin::TsTitleButton* a = Provider->TitleButtons()->Add();
  skin::TsTitleButton* b = Provider->TitleButtons()->Add();
  Provider->RepaintFrame();
  Pump();
  const auto code = [&](const win::RECT& R) {
    const win::POINT p = At((R.left + R.right) / 2, (R.top + R.bottom) / 2);
    rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(p.x, p.y), 0};
    return Border()->BorderHitTest(m);
  };
  const win::RECT ra = a->Data.Rect, rb = b->Data.Rect;
  ASSERT_GT(ra.right, ra.left);
  EXPECT_EQ(code(ra), skin::UserButtonHitCode);
  EXPECT_EQ(code(rb), skin::UserButtonHitCode + 1);
  EXPECT_EQ(Provider->HotHitCode, skin::UserButtonHitCode + 1);
  // The same point with the button gone: the caption.
  const win::RECT caption{150, 20, 151, 21};
  const rtl::Integer plain = code(caption);
  EXPECT_EQ(plain, win::HTCAPTION);
  b->SetEnabled(false);
  EXPECT_EQ(code(rb), plain);
  EXPECT_EQ(Provider->HotHitCode, 0);
  EXPECT_EQ(code(ra), skin::UserButtonHitCode);

  rtl::TOwnedPtr<THitHandler> handler = rtl::CreateOwned<THitHandler>();
  Provider->SetOnExtHitTest(skin::TacNCHitTest(handler.get(), &THitHandler::Hit));
  handler->Answer = win::HTCLOSE;
  EXPECT_EQ(code(caption), win::HTCLOSE);
  EXPECT_EQ(code(ra), win::HTCLOSE);
  handler->Answer = 0;
  EXPECT_EQ(code(ra), skin::UserButtonHitCode);
  EXPECT_EQ(code(caption), win::HTCAPTION);
  EXPECT_EQ(handler->Calls, 4);
  Provider->SetOnExtHitTest(nullptr);
}

// An OnExtHitTest that frees the form, from a press, a cursor query and a
// double click on the border window, and a release the form asks the
// border window about: nothing of the freed provider or
// border form is touched after it returns (the sanitized build tells).
TEST_F(BorderForm, AnExtHitTestHandlerMayFreeTheForm) {
  for (const win::UINT msg : {win::WM_NCLBUTTONDOWN, win::WM_SETCURSOR, win::WM_NCLBUTTONDBLCLK, win::WM_NCRBUTTONDOWN,
                              win::WM_NCLBUTTONUP}) {
    SCOPED_TRACE(msg);
    if (!Form) SetUp();
    rtl::TOwnedPtr<THitHandler> handler = rtl::CreateOwned<THitHandler>();
    handler->Form = Form;
    handler->Free = true;
    Provider->SetOnExtHitTest(skin::TacNCHitTest(handler.get(), &THitHandler::Hit));
    const rtl::TObjectWatch alive(Form);
    const win::HWND border = BorderWnd();
    ASSERT_NE(border, nullptr);
    const win::POINT p = At(150, 25);
    win::SetCursorPos(p.x, p.y);
    if (msg == win::WM_SETCURSOR)
      win::SendMessageA(border, msg, win::WPARAM(border), win::MAKELPARAM(win::HTOBJECT, win::WM_MOUSEMOVE));
    else
      win::SendMessageA(border, msg, win::HTOBJECT, win::MAKELPARAM(p.x, p.y));
    Pump();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(handler->Calls, 1);
    Form = nullptr;
  }
}

}  // namespace

// The border window is brought up to date by painting the form's image
// first; the form's OnPaint there may turn extended borders off, freeing the
// border in the middle of its update: the update stops there.
TEST_F(BorderForm, TurnedOffByTheFormsOnPaintWhileItIsUpdatedItStopsThere) {
  struct TBordersOffOnPaint : rtl::TObject {
    TsSkinProvider* Provider = nullptr;
    bool Armed = false;
    void Paint(rtl::TObject*) {
      if (!Armed) return;
      Armed = false;
      Provider->SetAllowExtBorders(false);
    }
  };
  ASSERT_NE(Border(), nullptr);
  TBordersOffOnPaint off;
  off.Provider = Provider;
  Form->SetOnPaint(rtl::TNotifyEvent(&off, &TBordersOffOnPaint::Paint));
  rtl::TFinally restore([&] { Form->SetOnPaint(nullptr); });
  off.Armed = true;
  Provider->RepaintBorderWindow();
  EXPECT_FALSE(off.Armed);
  EXPECT_EQ(Border(), nullptr);
}

namespace {

// A press on the icon of the border window's caption opens the form's
// skinned system menu once, at the icon; a right click on the caption or
// the icon opens it at the mouse, one on the frame's edge does not; a
// double click on the icon closes the form.
TEST_F(BorderForm, ItsIconAndItsCaptionOpenTheSkinnedSystemMenuAndADoubleClickCloses) {
  struct TPopups : rtl::TObject {
    void Popup(rtl::TObject*) { ++Count; }
    int Count = 0;
  } popups;
  ASSERT_NE(Provider->SkinnedSysMenu, nullptr);
  Provider->SkinnedSysMenu->SetOnPopup(rtl::TNotifyEvent(&popups, &TPopups::Popup));
  skintest::TMenusShown menus;
  win::RECT& menu = menus.First;
  win::RECT icon{};
  Provider->TitleIconRect(icon);
  ASSERT_GT(icon.right, icon.left);
  const win::POINT middle = At((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  rtl::TMessage hit{win::WM_NCHITTEST, 0, win::MAKELPARAM(middle.x, middle.y), 0};
  ASSERT_EQ(Border()->BorderHitTest(hit), win::HTSYSMENU);
  const win::POINT caption = At(150, 25), edge = At(11, 120);
  const struct {
    const char* Name;
    win::POINT At;
    win::display::TMouseButton Button;
    int Menus;
  } kClicks[] = {
      {"the icon pressed", middle, win::display::mbLeft, 1},
      {"the caption right-clicked", caption, win::display::mbRight, 1},
      {"the icon right-clicked", middle, win::display::mbRight, 1},
      {"the edge right-clicked", edge, win::display::mbRight, 0},
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.Name);
    // Not a double click with the one before.
    skintest::RunFor(600);
    popups.Count = menus.Count = 0;
    menu = win::RECT{};
    Screen().InjectClick(click.At.x, click.At.y, click.Button);
    Pump();
    EXPECT_EQ(popups.Count, click.Menus);
    EXPECT_EQ(menus.Count, click.Menus);
    if (click.Menus == 0) continue;
    if (click.Button == win::display::mbRight) {
      EXPECT_EQ(menu.left, click.At.x);
      EXPECT_EQ(menu.top, click.At.y);
    } else {
      // At the icon's lower left corner.
      const win::POINT corner = At(icon.left, icon.bottom);
      EXPECT_EQ(menu.left, corner.x);
      EXPECT_GT(menu.top, middle.y);
      EXPECT_LE(menu.top, corner.y + Provider->SysFrameWidth());
    }
  }

  EXPECT_EQ(std::count(Trace->SysCommands.begin(), Trace->SysCommands.end(), win::SC_CLOSE), 0);
  win::SendMessageA(BorderWnd(), win::WM_NCLBUTTONDBLCLK, win::HTOBJECT, win::MAKELPARAM(middle.x, middle.y));
  Pump();
  EXPECT_EQ(std::count(Trace->SysCommands.begin(), Trace->SysCommands.end(), win::SC_CLOSE), 1);
  EXPECT_FALSE(win::IsWindowVisible(Form->Handle()));
}

// A press on the border window's caption activates its form, never the
// border window itself; a disabled form (one under a modal dialog) is
// neither activated nor moved by it.
TEST_F(BorderForm, APressOnItsCaptionActivatesTheFormUnlessItIsDisabled) {
  gui::TForm* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeOther([other] { other->Free(); });
  other->SetBounds(700, 500, 200, 150);
  other->Show();
  Pump();
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    skintest::RunFor(600);
    win::SetForegroundWindow(other->Handle());
    Pump();
    ASSERT_EQ(win::GetActiveWindow(), other->Handle());
    Form->SetEnabled(enabled);
    const win::RECT before = WindowRect(Form->Handle());
    const win::POINT p = At(150, 25);
    Screen().InjectMouseDown(p.x, p.y);
    Screen().InjectMouseMove(p.x + 20, p.y + 10);
    Screen().InjectMouseUp(p.x + 20, p.y + 10);
    Pump();
    EXPECT_NE(win::GetActiveWindow(), BorderWnd());
    EXPECT_EQ(win::GetActiveWindow() == Form->Handle(), enabled);
    const win::RECT after = WindowRect(Form->Handle());
    EXPECT_EQ(after.left - before.left, enabled ? 20 : 0);
    EXPECT_EQ(after.top - before.top, enabled ? 10 : 0);
    Form->SetEnabled(true);
  }
}

// A form scrolling its contents shows both scroll bars inside the hole of
// its border window; the square between them sizes the form as a grip
// would, and the border window's hit test means the same there as the
// form's own.
TEST_F(BorderForm, TheSquareBetweenTheScrollBarsSizesTheForm) {
  auto* far = rtl::Create<gui::TButton>(Form);
  far->SetParent(Form);
  far->SetBounds(450, 350, 80, 25);
  Form->SetAutoScroll(true);
  // As when the form is shown or skinned.
  Provider->UpdateScrollAdapter();
  Pump();
  ASSERT_NE(Provider->ScrollAdapter, nullptr);
  ASSERT_TRUE(Provider->ScrollAdapter->HBar->Shown && Provider->ScrollAdapter->VBar->Shown);
  ASSERT_FALSE(Provider->GripVisible());
  const win::RECT h = Provider->ScrollAdapter->GetHorzBarRect(), v = Provider->ScrollAdapter->GetVertBarRect();
  const win::POINT square{v.right - 2, h.bottom - 2};
  const win::POINT onBar{h.right - 30, h.bottom - 2};
  const auto formHit = [&](win::POINT P) {
    return win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(P.x, P.y));
  };
  const auto borderHit = [&](win::POINT P) {
    rtl::TMessage m{win::WM_NCHITTEST, 0, win::MAKELPARAM(P.x, P.y), 0};
    return Border()->BorderHitTest(m);
  };
  EXPECT_EQ(formHit(square), win::LRESULT(win::HTBOTTOMRIGHT));
  EXPECT_EQ(borderHit(square), win::HTBOTTOMRIGHT);
  EXPECT_NE(formHit(onBar), win::LRESULT(win::HTBOTTOMRIGHT));
  EXPECT_NE(borderHit(onBar), win::HTBOTTOMRIGHT);
  Screen().InjectMouseDown(square.x, square.y);
  Screen().InjectMouseMove(square.x + 30, square.y + 20);
  Screen().InjectMouseUp(square.x + 30, square.y + 20);
  Pump();
  EXPECT_EQ(Form->Width(), 430);
  EXPECT_EQ(Form->Height(), 320);
  EXPECT_EQ(Width(), 450);
}

}  // namespace
namespace {

// A form made to stay on top keeps its border window right behind it, in
// the topmost band with it, when it is made so and when it is raised over
// another topmost window; back to normal, both leave the band.
TEST_F(BorderForm, AStayOnTopFormKeepsItsBorderWindowRightBehindIt) {
  const auto topmost = [](win::HWND Wnd) { return (win::GetWindowLongA(Wnd, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST) != 0; };
  Form->SetFormStyle(gui::fsStayOnTop);
  Pump();
  const win::HWND form = Form->Handle();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(topmost(form));
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());

  gui::TForm* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  rtl::TFinally freeOther([other] { other->Free(); });
  other->SetFormStyle(gui::fsStayOnTop);
  other->SetBounds(10, 10, 300, 200);
  other->Show();
  Pump();
  ASSERT_TRUE(topmost(other->Handle()));
  win::SetWindowPos(form, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  Pump();
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());
  EXPECT_TRUE(topmost(BorderWnd()));
  // Its border window made again after a minimize and a hide.
  Form->SetWindowState(gui::wsMinimized);
  Pump();
  Form->SetWindowState(gui::wsNormal);
  Pump();
  Form->Hide();
  Pump();
  win::ShowWindow(form, win::SW_SHOWNOACTIVATE);
  Pump();
  Form->Show();
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_TRUE(win::IsWindowVisible(BorderWnd()));
  EXPECT_EQ(win::GetWindow(form, win::GW_HWNDNEXT), BorderWnd());
  EXPECT_TRUE(topmost(BorderWnd()));

  Form->SetFormStyle(gui::fsNormal);
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  EXPECT_FALSE(topmost(Form->Handle()));
  EXPECT_FALSE(topmost(BorderWnd()));
  EXPECT_EQ(win::GetWindow(Form->Handle(), win::GW_HWNDNEXT), BorderWnd());
}

}  // namespace

namespace {

// A skin whose BIVALIGN is 1 hangs the big title buttons from the top of
// the title band (BITOP below the shadow with a border window, at the top
// or 3 below it when maximized without one) instead of centring them;
// maximized with a border window they stay on the caption shown.
TEST_F(BorderForm, WithBIVAlignOneTheBigButtonsHangFromTheTopOfTheTitle) {
  ASSERT_NE(Skin->SkinData, nullptr);
  Skin->SkinData->BIVAlign = 1;
  Skin->SkinData->BITop = 2;
  const auto repaint = [&] {
    Provider->SkinData()->BgChanged = true;
    Provider->RepaintFrame();
    Pump();
  };
  repaint();
  ASSERT_TRUE(Provider->CloseBtn.BigSet);
  const int shadow = int(Skin->FormShadowSize.top);
  EXPECT_EQ(Provider->CloseBtn.Rect.top, shadow + 2);
  EXPECT_EQ(Provider->MinimizeBtn.Rect.top, shadow + 2);

  Form->SetWindowState(gui::wsMaximized);
  Pump();
  repaint();
  win::POINT client{0, 0};
  win::ClientToScreen(Form->Handle(), &client);
  const win::RECT work = skin::MonitorWorkArea(Form);
  const win::RECT close = Provider->CloseBtn.Rect;
  const win::POINT middle = At(close.left, (close.top + close.bottom) / 2), bottom = At(close.left, close.bottom);
  EXPECT_GT(middle.y, work.top);
  EXPECT_LT(middle.y, client.y);
  EXPECT_LE(bottom.y, client.y);
  Form->SetWindowState(gui::wsNormal);
  Pump();

  // Without the border window.
  Provider->SetAllowExtBorders(false);
  repaint();
  ASSERT_EQ(Border(), nullptr);
  EXPECT_EQ(Provider->CloseBtn.Rect.top, 0);
  Form->SetWindowState(gui::wsMaximized);
  Pump();
  repaint();
  EXPECT_EQ(Provider->CloseBtn.Rect.top, 3);
  Form->SetWindowState(gui::wsNormal);
  Pump();
}

}  // namespace

namespace {

// Buttons pressed or released in the shadow (sent to the border window
// there) are nobody's: the form hears nothing of them.
TEST_F(BorderForm, ButtonMessagesInItsShadowDoNotReachTheForm) {
  const win::POINT p = At(3, 100);
  for (const win::UINT msg : {win::WM_NCLBUTTONDOWN, win::WM_NCLBUTTONUP, win::WM_NCRBUTTONDOWN, win::WM_NCRBUTTONUP}) {
    SCOPED_TRACE(msg);
    const size_t before = Trace->Count(msg);
    win::SendMessageA(BorderWnd(), msg, win::HTOBJECT, win::MAKELPARAM(p.x, p.y));
    Pump();
    EXPECT_EQ(Trace->Count(msg), before);
  }
  // On the frame the form hears of them.
  const win::POINT frame = At(150, 25);
  const size_t before = Trace->Count(win::WM_NCLBUTTONUP);
  win::SendMessageA(BorderWnd(), win::WM_NCLBUTTONUP, win::HTOBJECT, win::MAKELPARAM(frame.x, frame.y));
  EXPECT_EQ(Trace->Count(win::WM_NCLBUTTONUP), before + 1);
}

// A double click on the border window's caption maximizes the form and a
// second restores it, unless the form has no maximize button; on an edge
// it stretches only a sizeable form.
TEST_F(BorderForm, ADoubleClickOnItsCaptionOrEdgeActsAsTheFormAllows) {
  const auto doubleClick = [&](int X, int Y) {
    skintest::RunFor(600);
    const win::POINT p = At(X, Y);
    Screen().InjectMouseMove(p.x, p.y);
    Screen().InjectClick(p.x, p.y);
    Screen().InjectClick(p.x, p.y);
    Pump();
  };
  doubleClick(150, 25);
  EXPECT_TRUE(win::IsZoomed(Form->Handle()));
  ASSERT_NE(BorderWnd(), nullptr);
  doubleClick(150, 25);
  EXPECT_FALSE(win::IsZoomed(Form->Handle()));

  Form->SetBorderIcons({gui::biSystemMenu, gui::biMinimize});
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  doubleClick(150, 25);
  EXPECT_FALSE(win::IsZoomed(Form->Handle()));
  EXPECT_EQ(Form->Width(), 400);

  Form->SetBorderStyle(gui::bsSingle);
  Pump();
  ASSERT_NE(BorderWnd(), nullptr);
  const int w = Width(), h = Height();
  doubleClick(11, h / 2);
  doubleClick(w / 2, h - 12);
  EXPECT_EQ(Form->Left(), 200);
  EXPECT_EQ(Form->Top(), 150);
  EXPECT_EQ(Form->Width(), 400);
  EXPECT_EQ(Form->Height(), 300);
}

}  // namespace
