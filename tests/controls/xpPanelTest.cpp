// The collapsible title panel and its drawing helpers: the non-client
// layout, title and border pixels, rounded corners, collapse and expand,
// hit testing and the title buttons.
#include <utility>

#include "ExtControlsTestSupport.h"
#include "support/FreeOnEvent.h"
#include "controls/XPGraphUtil.h"
#include "controls/xpPanel.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace exttest {
namespace {

using namespace controls;
using win::COLORREF;

// ---- helpers ----

COLORREF Px(gui::TBitmap* b, int x, int y) { return COLORREF(b->Canvas()->Pixels(x, y)); }

TEST(XPGraphUtil, BandsDarkenAndCentreFills) {
  auto* bmp = rtl::Create<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(137, 12);
  gui::TCanvas* c = bmp->Canvas();
  // 137 pixels, 60 colours: 60 bands of 2, the last 17 pixels the end colour.
  GradientFillRect(c, gui::Rect(0, 0, 137, 10), gui::clBlack, 60, 2, 0x0000EE);
  EXPECT_EQ(Px(bmp, 0, 5), COLORREF(0));
  EXPECT_EQ(Px(bmp, 1, 5), COLORREF(0));
  EXPECT_EQ(Px(bmp, 2, 5), COLORREF(gui::MulDiv(1, 0xEE, 59)));
  EXPECT_EQ(Px(bmp, 119, 5), COLORREF(0x0000EE));
  EXPECT_NE(Px(bmp, 119, 5), Px(bmp, 117, 5));
  for (int x = 120; x < 137; ++x) EXPECT_EQ(Px(bmp, x, 5), COLORREF(0x0000EE)) << x;
  // A count below 2 fills with the from-colour; an empty rectangle paints nothing.
  GradientFillRect(c, gui::Rect(0, 0, 137, 10), gui::clLime, 1, 0, gui::clRed);
  EXPECT_EQ(Px(bmp, 70, 9), COLORREF(0x00FF00));
  GradientFillRect(c, gui::Rect(5, 5, 5, 9), gui::clRed, 60, 0, gui::clBlue);
  EXPECT_EQ(Px(bmp, 5, 5), COLORREF(0x00FF00));
  // From the centre: the from-colour at both edges.
  bmp->SetSize(4, 10);
  GradientFill(c, gui::Rect(0, 0, 4, 10), gui::clRed, gui::clBlue, fdVerticalFromCenter, 60);
  EXPECT_EQ(Px(bmp, 1, 0), COLORREF(0x0000FF));
  EXPECT_EQ(Px(bmp, 1, 9), COLORREF(0x0000FF));
  EXPECT_EQ(Px(bmp, 1, 4), COLORREF(0xFF0000));
  bmp->Free();
  EXPECT_EQ(Darken(gui::clWhite, 20), TColor(0xEBEBEB));
  EXPECT_EQ(Darken(0x0010F0E0, -30), TColor(0x002EFFFE));
  EXPECT_EQ(Darken(0x00050A14, 12), TColor(0x00000008));
  // Any amount: each channel stops at 0 and 255 instead of wrapping.
  EXPECT_EQ(Darken(0x00102030, INT32_MIN), TColor(0x00FFFFFF));
  EXPECT_EQ(Darken(0x00102030, INT32_MAX), TColor(0x00000000));
}

// Rectangles at the integers' limits paint nothing (their extents
// overflowed 32 bits), and one far larger than the canvas paints what shows
// as the same drawing over the canvas alone does, without laying every tile
// or band of it (tiled or banded whole, it took hours).
TEST(XPGraphUtil, RectanglesAtTheLimitsAndFarLargerThanTheCanvas) {
  auto* tile = rtl::Create<gui::TBitmap>();
  tile->SetPixelFormat(gui::pf24bit);
  tile->SetSize(4, 4);
  tile->Canvas()->Brush()->SetColor(gui::clRed);
  tile->Canvas()->FillRect(gui::Rect(0, 0, 4, 4));
  tile->Canvas()->SetPixels(1, 2, gui::clBlue);
  auto* bmp = rtl::Create<gui::TBitmap>();
  bmp->SetPixelFormat(gui::pf24bit);
  bmp->SetSize(40, 20);
  gui::TCanvas* c = bmp->Canvas();
  auto fill = [&] {
    c->Brush()->SetColor(gui::clWhite);
    c->FillRect(gui::Rect(0, 0, 40, 20));
  };
  auto shot = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) pixels.push_back(Px(bmp, x, y));
    return pixels;
  };
  fill();
  const std::vector<COLORREF> white = shot();
  const gui::TRect limits[] = {gui::Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), gui::Rect(INT32_MAX - 1, 0, INT32_MIN, 10),
                               gui::Rect(-(1 << 29), 0, 10, 10)};
  for (const gui::TRect& r : limits) {
    TileBitmap(c, r, tile);
    DrawTransparentBitmap(c, r, tile, gui::clRed);
    for (const TFillDirection d : {fdTopToBottom, fdRightToLeft, fdVerticalFromCenter, fdHorizFromCenter, fdXP})
      GradientFill(c, r, gui::clBlack, gui::clWhite, d, INT32_MAX);
    EXPECT_EQ(shot(), white);
  }
  // A huge rectangle in phase with the canvas: the same pixels as the
  // drawing over the canvas's own rectangle.
  const Integer far = 1 << 28;  // a multiple of the tile's side
  fill();
  TileBitmap(c, gui::Rect(-far, -far, far, far), tile);
  const std::vector<COLORREF> tiledFar = shot();
  fill();
  TileBitmap(c, gui::Rect(0, 0, 40, 20), tile);
  EXPECT_EQ(tiledFar, shot());
  // Bands of one pixel from a count as large as the side: those that show
  // are the first ones.
  fill();
  GradientFillRect(c, gui::Rect(0, 0, far, 20), gui::clBlack, far, 2, gui::clWhite);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(Px(bmp, x, 5), COLORREF(0)) << x;
  fill();
  GradientFill(c, gui::Rect(0, 0, 40, far), gui::clRed, gui::clBlue, fdXP, far);
  EXPECT_NE(shot(), white);
  bmp->Free();
  tile->Free();
}

// ---- the panel ----

class XPPanelTest : public ExtControlsTest {
 protected:
  void SetUp() override {
    ExtControlsTest::SetUp();
    Form = NewForm("F", gui::Rect(100, 100, 600, 450));
    Form->SetColor(gui::clBlack);
  }
  void TearDown() override {
    Form->Free();
    ExtControlsTest::TearDown();
  }
  // One of the main window's four panels.
  TxpPanel* MainWindowPanel(int x, int y, int w, int h) {
    auto* p = rtl::Create<TxpPanel>(Form);
    p->SetStartColor(0x00FBF1ED);
    p->SetEndColor(0x00F7DFD6);
    p->SetFillDirection(fdRightToLeft);
    p->SetTitleTextShadow(false);
    p->TitleFont()->SetColor(gui::clNavy);
    p->TitleFont()->SetHeight(-11);
    p->SetTitleHeight(15);
    p->SetTitleAlignment(gui::taCenter);
    p->SetTitleGradient(false);
    p->SetTitleColor(0x00F0BDAA);
    p->SetTitleButtons({});
    p->SetBorderColor(gui::clWhite);
    p->SetTitle("File info");
    p->SetBounds(x, y, w, h);
    p->SetParent(Form);
    return p;
  }
  static bool InRegion(TxpPanel* p, int x, int y) {
    win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(win::GetWindowRgn(p->Handle(), r), 0);
    const bool in = win::PtInRegion(r, x, y);
    win::DeleteObject(r);
    return in;
  }
  gui::TForm* Form = nullptr;
};

TEST_F(XPPanelTest, MainWindowPanelLayoutTitleBorderAndBody) {
  TxpPanel* p = MainWindowPanel(10, 10, 137, 89);
  Form->Show();
  Settle();
  win::RECT wr, cr;
  win::GetWindowRect(p->Handle(), &wr);
  win::POINT origin{0, 0};
  win::ClientToScreen(p->Handle(), &origin);
  EXPECT_EQ(origin.x - wr.left, 1);
  EXPECT_EQ(origin.y - wr.top, 16);
  win::GetClientRect(p->Handle(), &cr);
  EXPECT_EQ(cr.right, 135);
  EXPECT_EQ(cr.bottom, 72);
  // Top corners cut round, bottom ones square.
  EXPECT_FALSE(InRegion(p, 0, 0));
  EXPECT_FALSE(InRegion(p, 136, 0));
  EXPECT_TRUE(InRegion(p, 68, 0));
  EXPECT_TRUE(InRegion(p, 0, 5));
  EXPECT_TRUE(InRegion(p, 136, 88));
  EXPECT_TRUE(InRegion(p, 0, 88));
  const win::HWND h = p->Handle();
  EXPECT_EQ(WindowPixel(h, 2, 8), COLORREF(0xF0BDAA)) << "solid title";
  EXPECT_EQ(WindowPixel(h, 0, 50), COLORREF(0xFFFFFF)) << "border";
  EXPECT_EQ(WindowPixel(h, 136, 50), COLORREF(0xFFFFFF));
  EXPECT_EQ(WindowPixel(h, 68, 88), COLORREF(0xFFFFFF));
  EXPECT_EQ(WindowPixel(h, 0, 0), COLORREF(0x000000)) << "the form shows through the cut corner";
  // Body from right to left: the end colour at the left, the start colour
  // in the last (remainder) columns on the right.
  EXPECT_EQ(ClientPixel(p, 0, 30), COLORREF(0xF7DFD6));
  EXPECT_EQ(ClientPixel(p, 134, 30), COLORREF(0xFBF1ED));
  // Title text in navy somewhere in the strip.
  int navy = 0;
  for (int x = 2; x < 135; ++x)
    for (int y = 2; y < 14; ++y) navy += WindowPixel(h, x, y) == COLORREF(0x800000);
  EXPECT_GT(navy, 10);
}

TEST_F(XPPanelTest, GradientTitleAndRoundedCornerSets) {
  auto* p = rtl::Create<TxpPanel>(Form);
  p->SetBounds(10, 10, 180, 60);
  p->SetTitleStartColor(gui::clWhite);
  p->SetTitleEndColor(gui::clBlue);
  p->SetTitle("");
  p->SetTitleButtons({});
  p->SetParent(Form);
  Form->Show();
  Settle();
  const win::HWND h = p->Handle();
  // Left to right with 50 colours: white at the left, blue on the right.
  EXPECT_EQ(WindowPixel(h, 2, 15), COLORREF(0xFFFFFF));
  EXPECT_EQ(WindowPixel(h, 176, 15), COLORREF(0xFF0000));
  const COLORREF mid = WindowPixel(h, 90, 15);
  EXPECT_LT(mid & 0xFF, 0xFFu);
  EXPECT_GT(mid & 0xFF, COLORREF(0));
  struct TCase {
    TRoundedCorners Corners;
    bool TopLeft, TopRight, BottomLeft, BottomRight;
  };
  const std::vector<TCase> cases = {
      {{}, true, true, true, true},
      {{rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight}, false, false, false, false},
      {{rcBottomRight}, true, true, true, false},
      {{rcTopLeft, rcBottomLeft}, false, true, false, true},
  };
  for (const TCase& k : cases) {
    p->SetRoundedCorner(k.Corners);
    EXPECT_EQ(InRegion(p, 0, 0), k.TopLeft);
    EXPECT_EQ(InRegion(p, 179, 0), k.TopRight);
    EXPECT_EQ(InRegion(p, 0, 59), k.BottomLeft);
    // The bottom-right ellipse reaches one pixel past the window: the
    // corner pixel itself stays.
    EXPECT_TRUE(InRegion(p, 179, 59));
    (void)k.BottomRight;
    EXPECT_TRUE(InRegion(p, 90, 30));
  }
}

struct TPanelSink : rtl::TObject {
  std::vector<int> Heights;
  std::vector<std::string> Events;
  TxpPanel* Panel = nullptr;
  void Resized(rtl::TObject*) { Heights.push_back(Panel->Height()); }
  void After(TxpPanel*, bool v) { Events.push_back(std::string("minimized ") + (v ? "1" : "0")); }
  void Closed(rtl::TObject*) { Events.push_back("closed"); }
};

TEST_F(XPPanelTest, CollapseAnimatesInStepsAndExpandReturns) {
  TxpPanel* p = MainWindowPanel(10, 10, 181, 141);
  TPanelSink sink;
  sink.Panel = p;
  p->SetOnResize(rtl::TNotifyEvent(&sink, &TPanelSink::Resized));
  p->AfterMinimized = TAfterSizeChanged(&sink, &TPanelSink::After);
  Form->Show();
  Settle();
  sink.Heights.clear();
  p->SetMinimized(true);
  std::vector<int> expected;
  for (int h = 129; h >= 21; h -= 12) expected.push_back(h);
  expected.push_back(16);
  EXPECT_EQ(sink.Heights, expected);
  EXPECT_EQ(p->Height(), 16);
  sink.Heights.clear();
  p->SetMinimized(false);
  EXPECT_EQ(p->Height(), 141);
  EXPECT_EQ(sink.Heights.front(), 28);
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"minimized 1", "minimized 0"}));
}

// Frees the panel from inside the message loop the animation runs.
struct TPanelKiller : rtl::TObject {
  TxpPanel* Panel = nullptr;
  bool Fired = false;
  void Resized(rtl::TObject*) {
    if (!Fired && Panel->Height() < 100) {
      Fired = true;
      win::PostMessageA(Killer, win::WM_USER, 0, 0);
    }
  }
  win::HWND Killer = nullptr;
};

TEST_F(XPPanelTest, APanelFreedDuringTheAnimationIsLeftAlone) {
  TxpPanel* p = MainWindowPanel(10, 10, 181, 141);
  TPanelKiller killer;
  killer.Panel = p;
  TPanelSink sink;
  p->AfterMinimized = TAfterSizeChanged(&sink, &TPanelSink::After);
  p->SetOnResize(rtl::TNotifyEvent(&killer, &TPanelKiller::Resized));
  struct TWindow : rtl::TObject {
    TxpPanel** Target;
    void Proc(win::TMessage& m) {
      if (m.Msg == win::WM_USER && *Target) {
        (*Target)->Free();
        *Target = nullptr;
      }
    }
  } w;
  TxpPanel* target = p;
  w.Target = &target;
  killer.Killer = gui::AllocateHWnd(win::TWndMethod(&w, &TWindow::Proc));
  Form->Show();
  Settle();
  p->SetMinimized(true);
  EXPECT_EQ(target, nullptr);
  EXPECT_TRUE(sink.Events.empty());
  EXPECT_EQ(Form->ControlCount(), 0);
  gui::DeallocateHWnd(killer.Killer);
}

using TPanelFreeing = testsupport::TFreeOnEvent<TxpPanel>;

// A panel freed by a handler of its title is not touched after that
// handler; the form goes on working.
TEST_F(XPPanelTest, APanelFreedByATitleHandlerIsNotTouchedAfterIt) {
  struct TCase {
    const char* Name;
    void (*Arm)(TxpPanel*, TPanelFreeing&);
    win::UINT Msg;
    win::WPARAM Hit;
  };
  const TCase cases[] = {
      {"a title click", [](TxpPanel* p, TPanelFreeing& f) { p->OnTitleClick = f.Handler<rtl::TNotifyEvent>(); },
       win::WM_NCLBUTTONUP, win::HTOBJECT},
      {"a title button's mouse-up",
       [](TxpPanel* p, TPanelFreeing& f) { p->OnTitleMouseUp = f.Handler<gui::TMouseEvent>(); },
       win::WM_NCLBUTTONUP, win::HTMINBUTTON},
      {"a title double click",
       [](TxpPanel* p, TPanelFreeing& f) { p->OnTitleDblClick = f.Handler<rtl::TNotifyEvent>(); },
       win::WM_NCLBUTTONDBLCLK, win::HTOBJECT},
      {"the start of a move", [](TxpPanel* p, TPanelFreeing& f) { p->BeforeMove = f.Handler<rtl::TNotifyEvent>(); },
       win::WM_NCLBUTTONDOWN, win::HTCAPTION},
      {"the mouse entering the title",
       [](TxpPanel* p, TPanelFreeing& f) { p->OnTitleMouseEnter = f.Handler<rtl::TNotifyEvent>(); },
       win::WM_NCHITTEST, 0},
  };
  Form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
    p->SetTitleButtons({tbClose, tbMinimize});
    p->SetAnimation(false);
    TPanelFreeing freeing(p);
    c.Arm(p, freeing);
    Settle();
    // A hit test asks about a point of the title strip.
    win::RECT wr;
    win::GetWindowRect(p->Handle(), &wr);
    const win::LPARAM at = c.Msg == win::WM_NCHITTEST ? win::MAKELPARAM(wr.left + 60, wr.top + 5) : 0;
    win::SendMessageA(p->Handle(), c.Msg, c.Hit, at);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    EXPECT_EQ(Form->ControlCount(), 0);
  }
}

// A panel's title and colour changes paint its frame at once: a window
// method of the program's that frees the panel as the frame is painted
// leaves nothing of it to touch after.
struct TFreePanelAtNcPaint : rtl::TObject {
  TxpPanel* Panel = nullptr;
  win::TWndMethod Prev;
  void Proc(rtl::TMessage& Message) {
    if (Panel && Message.Msg == win::WM_NCPAINT) {
      std::exchange(Panel, nullptr)->Free();
      return;
    }
    Prev(Message);
  }
};

TEST_F(XPPanelTest, APanelFreedWhileItsFrameIsPaintedForAChangeIsNotTouchedAfter) {
  struct TCase {
    const char* Name;
    void (*Change)(TxpPanel*);
  };
  const TCase cases[] = {
      {"a colour changed", [](TxpPanel* p) { p->SetStartColor(gui::clRed); }},
      {"title buttons changed", [](TxpPanel* p) { p->SetTitleButtons({tbClose}); }},
      {"the title entered by the mouse",
       [](TxpPanel* p) {
         win::RECT wr;
         win::GetWindowRect(p->Handle(), &wr);
         win::SendMessageA(p->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(wr.left + 60, wr.top + 5));
       }},
  };
  Form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
    p->SetAnimation(false);
    Settle();
    TFreePanelAtNcPaint hook;
    hook.Prev = p->WindowProc();
    p->SetWindowProc(win::TWndMethod(&hook, &TFreePanelAtNcPaint::Proc));
    const rtl::TObjectWatch alive(p);
    hook.Panel = p;
    c.Change(p);
    Settle();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(Form->ControlCount(), 0);
    if (alive.Alive()) p->Free();
  }
}

// A child freed by its own OnResize while its parent aligns it, or freeing
// that parent, is not touched after; the walk places the children left.
TEST_F(XPPanelTest, AChildFreedWhileItsParentAlignsItIsNotTouchedAfter) {
  struct TCase {
    const char* Name;
    gui::TAlign Align;
    bool FreesParent;
  };
  const TCase cases[] = {
      {"a top child freeing itself", gui::alTop, false},
      {"a client child freeing itself", gui::alClient, false},
      {"an anchored child freeing itself", gui::alNone, false},
      {"a top child freeing its parent", gui::alTop, true},
      {"an anchored child freeing its parent", gui::alNone, true},
  };
  Form->Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TxpPanel* host = MainWindowPanel(10, 10, 200, 150);
    auto* child = rtl::Create<TxpPanel>(host);
    child->SetBounds(5, 25, 50, 20);
    child->SetAlign(c.Align);
    if (c.Align == gui::alNone) child->SetAnchors({gui::akLeft, gui::akTop, gui::akRight, gui::akBottom});
    child->SetParent(host);
    auto* bottom = rtl::Create<TxpPanel>(host);
    bottom->SetHeight(20);
    bottom->SetAlign(gui::alBottom);
    bottom->SetParent(host);
    Settle();
    const int bottomEdge = bottom->Top() + bottom->Height();
    testsupport::TFreeOnEvent<gui::TControl> freeing(c.FreesParent ? static_cast<gui::TControl*>(host) : child);
    child->SetOnResize(freeing.Handler<rtl::TNotifyEvent>());
    host->SetBounds(10, 10, 260, 180);
    Settle();
    EXPECT_EQ(freeing.Freed(), 1);
    if (c.FreesParent) {
      EXPECT_EQ(Form->ControlCount(), 0);
      continue;
    }
    ASSERT_EQ(host->ControlCount(), 1);
    EXPECT_EQ(bottom->Top() + bottom->Height(), bottomEdge + 30);
    EXPECT_EQ(bottom->Width(), host->ClientWidth() - 2 * (bottom->Left()));
    host->Free();
  }
}

TEST_F(XPPanelTest, HitTestsAndTitleButtons) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  p->SetTitleButtons({tbClose, tbMinimize});
  TPanelSink sink;
  p->AfterClose = rtl::TNotifyEvent(&sink, &TPanelSink::Closed);
  p->AfterMinimized = TAfterSizeChanged(&sink, &TPanelSink::After);
  Form->Show();
  Settle();
  // The title buttons are laid out when the title is painted.
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  win::RECT wr;
  win::GetWindowRect(p->Handle(), &wr);
  auto hit = [&](int x, int y) {
    return win::SendMessageA(p->Handle(), win::WM_NCHITTEST, 0,
                             win::LPARAM(uint32_t(uint16_t(wr.left + x)) | (uint32_t(uint16_t(wr.top + y)) << 16)));
  };
  // Buttons from the right: close at 175..195, minimize at 153..173.
  const win::RECT close = p->ButtonRect(tbClose), minimize = p->ButtonRect(tbMinimize);
  EXPECT_EQ(close.left, 175);
  EXPECT_EQ(minimize.left, 153);
  struct TCase {
    int X, Y;
    win::LRESULT Plain, Movable, Sizable;
  };
  const std::vector<TCase> cases = {
      {60, 2, win::HTOBJECT, win::HTOBJECT, win::HTTOP},
      {60, 7, win::HTOBJECT, win::HTCAPTION, win::HTCAPTION},
      {60, 10, win::HTOBJECT, win::HTOBJECT, win::HTOBJECT},
      {100, 60, win::HTCLIENT, win::HTCLIENT, win::HTCLIENT},
      {1, 1, win::HTOBJECT, win::HTOBJECT, win::HTTOPLEFT},
      {2, 60, win::HTCLIENT, win::HTCLIENT, win::HTLEFT},
      {198, 98, win::HTCLIENT, win::HTCLIENT, win::HTBOTTOMRIGHT},
  };
  for (const TCase& k : cases) {
    p->SetMovable(false);
    p->SetSizable(false);
    EXPECT_EQ(hit(k.X, k.Y), k.Plain) << k.X << "," << k.Y;
    p->SetMovable(true);
    EXPECT_EQ(hit(k.X, k.Y), k.Movable) << k.X << "," << k.Y;
    p->SetSizable(true);
    EXPECT_EQ(hit(k.X, k.Y), k.Sizable) << k.X << "," << k.Y;
  }
  // Buttons answer their codes, even on a movable title.
  EXPECT_EQ(hit(minimize.left + 10, 7 + 1), win::HTMINBUTTON);
  // A size calculation without its record changes nothing and reads none.
  EXPECT_EQ(win::SendMessageA(p->Handle(), win::WM_NCCALCSIZE, 1, 0), 0);
  EXPECT_EQ(win::SendMessageA(p->Handle(), win::WM_NCCALCSIZE, 0, 0), 0);
  // Double click on the title collapses (tbMinimize present); no sizing
  // zones while minimized.
  p->SetAnimation(false);
  win::SendMessageA(p->Handle(), win::WM_NCLBUTTONDBLCLK, win::HTOBJECT, 0);
  EXPECT_TRUE(p->Minimized());
  EXPECT_EQ(p->Height(), 16);
  EXPECT_EQ(hit(1, 1), win::HTOBJECT);
  EXPECT_EQ(hit(60, 8), win::HTCAPTION);
  win::SendMessageA(p->Handle(), win::WM_NCLBUTTONUP, win::HTMINBUTTON, 0);
  EXPECT_FALSE(p->Minimized());
  win::SendMessageA(p->Handle(), win::WM_NCLBUTTONUP, win::HTCLOSE, 0);
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"minimized 1", "minimized 0", "closed"}));
}

// The title buttons answer the hit test where a panel of the current size
// and title has them, also before the title is painted again.
TEST_F(XPPanelTest, TitleButtonsAnswerWhereTheCurrentLayoutPutsThem) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  p->SetTitleButtons({tbClose, tbMinimize});
  p->SetTitleShadowOnMoseEnter(false);  // no title repaint on the way in
  Form->Show();
  Settle();
  EXPECT_EQ(p->ButtonRect(tbClose).left, 175);
  p->SetBounds(20, 20, 300, 100);
  win::RECT wr;
  auto hit = [&](int x, int y) {
    win::GetWindowRect(p->Handle(), &wr);
    return win::SendMessageA(p->Handle(), win::WM_NCHITTEST, 0,
                             win::LPARAM(uint32_t(uint16_t(wr.left + x)) | (uint32_t(uint16_t(wr.top + y)) << 16)));
  };
  EXPECT_EQ(hit(285, 8), win::HTCLOSE);
  EXPECT_EQ(hit(185, 8), win::HTOBJECT);
  p->SetTitleHeight(41);
  EXPECT_EQ(hit(285, 22), win::HTCLOSE);
  EXPECT_EQ(hit(285, 8), win::HTOBJECT);
}

TEST_F(XPPanelTest, MaximizeFillsTheParentAndRestores) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  Form->Show();
  Settle();
  p->SetMaximized(true);
  EXPECT_EQ(p->Align(), gui::alClient);
  EXPECT_EQ(p->Width(), Form->ClientWidth());
  p->SetMaximized(false);
  EXPECT_EQ(p->Align(), gui::alNone);
  EXPECT_EQ(p->BoundsRect().left, 20);
  EXPECT_EQ(p->Height(), 100);
  // Collapsing un-maximizes first.
  p->SetAnimation(false);
  p->SetMaximized(true);
  p->SetMinimized(true);
  EXPECT_FALSE(p->Maximized());
  EXPECT_EQ(p->Height(), 16);
}

// The frame follows the title and the border when they change while the
// panel is shown: the same client area and the same pixels as a panel made
// with them. A collapsed panel stays collapsed to its new title.
TEST_F(XPPanelTest, FrameChangedWhileShownMatchesAPanelMadeSo) {
  struct TCase {
    const char* Name;
    void (*Change)(TxpPanel*);
    win::POINT Origin;
    int Width, Height;
  };
  const TCase cases[] = {
      {"TitleHeight 15", [](TxpPanel* p) { p->SetTitleHeight(15); }, {1, 16}, 178, 103},
      {"ShowBorder off", [](TxpPanel* p) { p->SetShowBorder(false); }, {0, 31}, 180, 89},
      {"TitleShow off", [](TxpPanel* p) { p->SetTitleShow(false); }, {1, 1}, 178, 118},
  };
  Form->Show();
  auto layout = [](TxpPanel* p, win::POINT* origin, win::RECT* client) {
    win::RECT wr;
    win::GetWindowRect(p->Handle(), &wr);
    *origin = {0, 0};
    win::ClientToScreen(p->Handle(), origin);
    *origin = {origin->x - wr.left, origin->y - wr.top};
    win::GetClientRect(p->Handle(), client);
  };
  for (const TCase& k : cases) {
    auto* made = rtl::Create<TxpPanel>(Form);
    made->SetBounds(10, 10, 180, 120);
    k.Change(made);
    made->SetParent(Form);
    auto* changed = rtl::Create<TxpPanel>(Form);
    changed->SetBounds(200, 10, 180, 120);
    changed->SetParent(Form);
    Settle();
    k.Change(changed);
    Settle();
    win::POINT o1, o2;
    win::RECT c1, c2;
    layout(made, &o1, &c1);
    layout(changed, &o2, &c2);
    EXPECT_EQ(o1.x, k.Origin.x) << k.Name;
    EXPECT_EQ(o1.y, k.Origin.y) << k.Name;
    EXPECT_EQ(c1.right, k.Width) << k.Name;
    EXPECT_EQ(c1.bottom, k.Height) << k.Name;
    EXPECT_EQ(o2.x, o1.x) << k.Name;
    EXPECT_EQ(o2.y, o1.y) << k.Name;
    EXPECT_EQ(c2.right, c1.right) << k.Name;
    EXPECT_EQ(c2.bottom, c1.bottom) << k.Name;
    EXPECT_EQ(PixelsHash(WindowPixels(changed->Handle())), PixelsHash(WindowPixels(made->Handle()))) << k.Name;
    made->Free();
    changed->Free();
  }
  auto* p = rtl::Create<TxpPanel>(Form);
  p->SetBounds(10, 10, 180, 120);
  p->SetAnimation(false);
  p->SetParent(Form);
  p->SetMinimized(true);
  EXPECT_EQ(p->Height(), 31);
  p->SetTitleHeight(15);
  EXPECT_EQ(p->Height(), 16);
  EXPECT_EQ(p->ClientHeight(), 0);
  p->SetMinimized(false);
  EXPECT_EQ(p->Height(), 120);
  p->Free();
}

// Collapsing animates towards TitleHeight and the border whatever their
// size: the target stops at the largest height instead of wrapping to a
// negative one, and the animation counts its moves (a count up to the
// largest integer never ended).
TEST_F(XPPanelTest, CollapsingToATitleOfAnyHeightReturns) {
  struct TCase {
    int Height, TitleHeight, Collapsed;
  };
  Form->Show();
  for (const TCase& k : std::vector<TCase>{
           // A control's height keeps to a window's range.
           {89, 15, 16}, {89, INT32_MAX, win::MaxWindowExtent}, {0, INT32_MAX - 1, win::MaxWindowExtent}}) {
    auto* p = rtl::Create<TxpPanel>(Form);
    p->SetBounds(10, 10, 137, k.Height);
    p->SetTitleHeight(k.TitleHeight);
    p->SetParent(Form);
    Settle();
    const std::string name = "title height " + std::to_string(k.TitleHeight);
    {
      TWatchdog watchdog("Collapsing a panel to a " + name);
      p->SetMinimized(true);
    }
    EXPECT_EQ(p->Height(), k.Collapsed) << name;
    {
      TWatchdog watchdog("Expanding a panel with a " + name);
      p->SetMinimized(false);
    }
    EXPECT_EQ(p->Height(), k.Height) << name;
    p->Free();
  }
}

// A title of the largest height takes the whole window, with or without
// the border: the client area is empty and every point is in the title
// strip. The sums with it wrapped to the most negative integers before.
TEST_F(XPPanelTest, ATitleOfTheLargestHeightTakesTheWholeWindow) {
  Form->Show();
  for (bool border : {true, false}) {
    auto* p = rtl::Create<TxpPanel>(Form);
    p->SetBounds(10, 10, 137, 89);
    p->SetShowBorder(border);
    p->SetTitleHeight(INT32_MAX);
    p->SetParent(Form);
    Settle();
    EXPECT_EQ(p->ClientHeight(), 0) << "border " << border;
    win::RECT wr;
    win::GetWindowRect(p->Handle(), &wr);
    const win::LRESULT hit = win::SendMessageA(
        p->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(wr.left + 60), win::WORD(wr.top + 70)));
    EXPECT_EQ(hit, win::HTOBJECT) << "border " << border;
    p->Free();
  }
}

// A title taller than its window is drawn as far as the window shows it
// (not into a bitmap of its whole height), with the same pixels as before:
// also the title buttons that straddle the window's bottom edge, which
// read the colour under their corner, and the rim of an fdXP title.
TEST_F(XPPanelTest, ATitleTallerThanItsWindowLooksAsBefore) {
  struct TCase {
    int TitleHeight;
    bool XPTitle;
    uint64_t Before;  // the window's pixels as painted before, on a form of the button face colour
  };
  Form->SetColor(gui::clBtnFace);
  Form->Show();
  for (const TCase& k : std::vector<TCase>{{185, true, 0xa1cf0a46064e649dull}, {1000, false, 0x8bdee81829b45023ull}}) {
    auto* p = rtl::Create<TxpPanel>(Form);
    p->SetBounds(10, 10, 137, 89);
    p->SetTitle("Tall");
    p->SetTitleHeight(k.TitleHeight);
    p->SetTitleButtons({tbClose, tbMaximize, tbMinimize});
    if (k.XPTitle) {
      p->SetTitleGradient(true);
      p->SetTitleFillDirect(fdXP);
    }
    p->SetParent(Form);
    Settle();
    EXPECT_EQ(PixelsHash(WindowPixels(p->Handle())), k.Before) << k.TitleHeight;
    p->Free();
  }
}

// A handler told of the un-maximizing that collapsing starts with may
// collapse the panel itself: the collapse is then done, once, and the
// height to restore is the one before it.
TEST_F(XPPanelTest, ACollapseAskedForByTheUnmaximizeHandlerIsDoneOnce) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  p->SetAnimation(false);
  struct TSink : TPanelSink {
    void Unmaximized(TxpPanel* panel, bool maximized) {
      if (!maximized) panel->SetMinimized(true);
    }
  } sink;
  p->AfterMinimized = TAfterSizeChanged(&sink, &TPanelSink::After);
  Form->Show();
  Settle();
  p->SetMaximized(true);
  p->AfterMaximized = TAfterSizeChanged(&sink, &TSink::Unmaximized);
  p->SetMinimized(true);
  EXPECT_TRUE(p->Minimized());
  EXPECT_EQ(p->Height(), 16);
  p->AfterMaximized = {};
  p->SetMinimized(false);
  EXPECT_EQ(p->Height(), 100);
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"minimized 1", "minimized 0"}));
}

// A title made taller while the panel collapses (by a handler of one of its
// steps) is the title the panel ends at.
TEST_F(XPPanelTest, ACollapseEndsAtTheTitleAsItIsWhenItEnds) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 141);
  struct TTaller : rtl::TObject {
    TxpPanel* Panel = nullptr;
    void Resized(rtl::TObject*) {
      if (Panel->Height() < 100) Panel->SetTitleHeight(20);
    }
  } taller;
  taller.Panel = p;
  p->SetOnResize(rtl::TNotifyEvent(&taller, &TTaller::Resized));
  Form->Show();
  Settle();
  p->SetMinimized(true);
  EXPECT_EQ(p->Height(), 21);
}

// The hot title is the mouse's: hidden or disabled, the panel shows no hot
// title when it comes back, and tells the title's exit.
TEST_F(XPPanelTest, AHotTitleEndsWhenThePanelIsHiddenOrDisabled) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  TPanelSink sink;
  p->OnTitleMouseExit = rtl::TNotifyEvent(&sink, &TPanelSink::Closed);
  Form->Show();
  Settle();
  win::RECT wr;
  win::GetWindowRect(p->Handle(), &wr);
  // The mouse onto the title, from away from the panel.
  const auto hot = [&] {
    Display->InjectMouseMove(wr.left - 15, wr.top - 15);
    Settle();
    Display->InjectMouseMove(wr.left + 60, wr.top + 5);
    Settle();
    return p->TitleHot();
  };
  ASSERT_TRUE(hot());
  p->SetEnabled(false);
  EXPECT_FALSE(p->TitleHot());
  p->SetEnabled(true);
  ASSERT_TRUE(hot());
  p->Hide();
  Settle();
  EXPECT_FALSE(p->TitleHot());
  EXPECT_EQ(sink.Events, (std::vector<std::string>{"closed", "closed"}));
}

// Values a caller stores that the drawing uses as an index or copies from:
// an alignment past the enumeration, the panel's own font and images, and
// no image at all.
TEST_F(XPPanelTest, OddValuesAndItsOwnObjectsAssigned) {
  TxpPanel* p = MainWindowPanel(20, 20, 200, 100);
  gui::TBitmap* image = rtl::Create<gui::TBitmap>();
  image->SetPixelFormat(gui::pf24bit);
  image->SetSize(8, 6);
  image->Canvas()->Brush()->SetColor(gui::clRed);
  image->Canvas()->FillRect(gui::Rect(0, 0, 8, 6));
  p->SetTitleImage(image);
  p->SetBGImage(image);
  image->Free();
  p->TitleFont()->SetName("Courier New");
  Form->Show();
  Settle();
  p->SetTitleImage(p->TitleImage());
  p->SetBGImage(p->BGImage());
  p->SetTitleFont(p->TitleFont());
  EXPECT_EQ(p->TitleImage()->Width(), 8);
  EXPECT_EQ(p->BGImage()->Height(), 6);
  EXPECT_EQ(p->TitleFont()->Name(), "Courier New");
  p->SetTitleAlignment(gui::TAlignment(7));
  EXPECT_EQ(p->TitleAlignment(), gui::taCenter);
  EXPECT_EQ(p->ButtonRect(TTitleButton(9)), win::RECT{});
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN | win::RDW_FRAME | win::RDW_INVALIDATE);
  p->SetTitleImage(nullptr);
  p->SetBGImage(nullptr);
  Settle();
}

}  // namespace
}  // namespace exttest
