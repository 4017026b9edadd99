// Forms that scroll their children: with AutoScroll the bars' ranges follow
// the children's extent and show only when the client area is too small
// (one bar's room can call for the other), scrolling moves the children
// within range, and a hand-set range ends AutoScroll.
#include "FrameworkTestSupport.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

namespace fwtest {
namespace {

using namespace gui;

class ScrollingFormsTest : public FrameworkTest {
 protected:
  // A shown form with AutoScroll whose client area is 300 x 200.
  TForm* NewScrollingForm() {
    TForm* f = NewForm("Scrolling");
    f->SetAutoScroll(true);
    f->SetClientWidth(300);
    f->SetClientHeight(200);
    f->Show();
    Settle();
    return f;
  }

  static bool Shows(TForm* f, int bar) {
    const win::LONG_PTR style = win::GetWindowLongPtrA(f->Handle(), win::GWL_STYLE);
    return (style & (bar == win::SB_HORZ ? win::WS_HSCROLL : win::WS_VSCROLL)) != 0;
  }

  static win::SCROLLINFO Info(TForm* f, int bar) {
    win::SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = win::SIF_ALL;
    win::GetScrollInfo(f->Handle(), bar, &si);
    return si;
  }
};

TEST_F(ScrollingFormsTest, BarsShowWhenTheChildrenReachPastTheClientArea) {
  const int cx = win::GetSystemMetrics(win::SM_CXVSCROLL), cy = win::GetSystemMetrics(win::SM_CYHSCROLL);
  struct TCase {
    const char* Name;
    TRect Child;
    bool Horz, Vert;
  };
  const TCase cases[] = {
      {"inside", {10, 10, 290, 190}, false, false},
      {"exactly fills", {0, 0, 300, 200}, false, false},
      {"too wide", {10, 10, 420, 100}, true, false},
      {"too tall", {10, 10, 100, 350}, false, true},
      // Fits beside no bar, but not beside the vertical one it needs.
      {"tall and nearly as wide", {0, 0, 300 - cx / 2, 350}, true, true},
      {"wide and nearly as tall", {0, 0, 500, 200 - cy / 2}, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm* f = NewScrollingForm();
    NewControl(f, "Child", c.Child);
    Settle();
    EXPECT_EQ(c.Child.right, f->HorzScrollBar()->Range());
    EXPECT_EQ(c.Child.bottom, f->VertScrollBar()->Range());
    EXPECT_EQ(c.Horz, Shows(f, win::SB_HORZ));
    EXPECT_EQ(c.Vert, Shows(f, win::SB_VERT));
    EXPECT_EQ(c.Horz, f->HorzScrollBar()->IsScrollBarVisible());
    // The client area gives up room to each bar that shows.
    EXPECT_EQ(300 - (c.Vert ? cx : 0), f->ClientWidth());
    EXPECT_EQ(200 - (c.Horz ? cy : 0), f->ClientHeight());
    if (c.Vert) {
      const win::SCROLLINFO si = Info(f, win::SB_VERT);
      EXPECT_EQ(0, si.nMin);
      EXPECT_EQ(c.Child.bottom - 1, si.nMax);
      EXPECT_EQ(win::UINT(f->ClientHeight()), si.nPage);
    }
    f->Free();
  }
}

TEST_F(ScrollingFormsTest, ChildrenAlignedToTheFarEdgesAddTheirSizeAndClientAlignedOnesNone) {
  TForm* f = NewScrollingForm();
  NewControl(f, "Far", Bounds(250, 10, 40, 40));
  TTestControl* right = NewControl(f, "Right", Bounds(0, 0, 120, 10));
  right->SetAlign(alRight);
  TTestControl* filling = NewControl(f, "Filling", Bounds(0, 0, 10, 10));
  filling->SetAlign(alClient);
  Settle();
  EXPECT_EQ(290 + 120, f->HorzScrollBar()->Range());
  EXPECT_TRUE(f->HorzScrollBar()->IsScrollBarVisible());
  f->Free();
}

TEST_F(ScrollingFormsTest, ScrollingMovesTheChildrenAndStaysWithinTheRange) {
  TForm* f = NewScrollingForm();
  TTestControl* top = NewControl(f, "Top", Bounds(10, 10, 50, 20));
  TTestControl* bottom = NewControl(f, "Bottom", Bounds(10, 480, 50, 20));
  Settle();
  ASSERT_TRUE(f->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(f->HorzScrollBar()->IsScrollBarVisible());
  const int page = f->ClientHeight();

  win::SendMessageA(f->Handle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
  EXPECT_EQ(8, f->VertScrollBar()->Position());
  EXPECT_EQ(2, top->Top());
  EXPECT_EQ(8, Info(f, win::SB_VERT).nPos);
  win::SendMessageA(f->Handle(), win::WM_VSCROLL, win::SB_PAGEDOWN, 0);
  EXPECT_EQ(8 + page, f->VertScrollBar()->Position());
  // Never past the end, never before the start.
  win::SendMessageA(f->Handle(), win::WM_VSCROLL, win::SB_BOTTOM, 0);
  EXPECT_EQ(500 - page, f->VertScrollBar()->Position());
  EXPECT_EQ(page, bottom->Top() + bottom->Height());
  f->VertScrollBar()->SetPosition(-40);
  EXPECT_EQ(0, f->VertScrollBar()->Position());
  EXPECT_EQ(10, top->Top());
  // Still the unscrolled extent when scrolled.
  f->VertScrollBar()->SetPosition(100);
  Settle();
  EXPECT_EQ(500, f->VertScrollBar()->Range());

  // Just far enough: the child's top at the top of the client area.
  f->ScrollInView(top);
  EXPECT_EQ(10, f->VertScrollBar()->Position());
  EXPECT_EQ(0, top->Top());
  f->ScrollInView(bottom);
  EXPECT_EQ(500 - page, f->VertScrollBar()->Position());

  // Room for everything: the bar goes and the children are back in place.
  f->SetClientHeight(520);
  Settle();
  EXPECT_FALSE(f->VertScrollBar()->IsScrollBarVisible());
  EXPECT_EQ(0, f->VertScrollBar()->Position());
  EXPECT_EQ(480, bottom->Top());
  f->Free();
}

TEST_F(ScrollingFormsTest, WithoutAutoScrollOnlyAHandSetRangeShowsABar) {
  TForm* f = NewForm("Plain");
  f->SetClientWidth(300);
  f->SetClientHeight(200);
  f->Show();
  NewControl(f, "Far", Bounds(500, 500, 20, 20));
  Settle();
  EXPECT_FALSE(Shows(f, win::SB_HORZ));
  EXPECT_FALSE(Shows(f, win::SB_VERT));
  EXPECT_EQ(0, f->HorzScrollBar()->Range());

  f->SetAutoScroll(true);
  EXPECT_TRUE(Shows(f, win::SB_HORZ));
  f->HorzScrollBar()->SetRange(1000);
  EXPECT_FALSE(f->AutoScroll());
  EXPECT_EQ(1000 - 1, Info(f, win::SB_HORZ).nMax);
  f->HorzScrollBar()->SetVisible(false);
  EXPECT_FALSE(Shows(f, win::SB_HORZ));
  f->Free();
}

// A range and an increment a program sets may reach the limits of int: a
// step from the top of the range stays within it, the range measured with
// the view scrolled there is held at the top of int, and a scroll by any
// amount leaves each child, with a window or without, where a window can
// be.
TEST_F(ScrollingFormsTest, StepsAndScrollsAtTheLimitsOfIntAreHeldNotWrapped) {
  TForm* f = NewForm("Plain");
  f->SetClientWidth(300);
  f->SetClientHeight(200);
  f->Show();
  Settle();
  TControlScrollBar* bar = f->VertScrollBar();
  bar->SetRange(INT32_MAX);
  Settle();
  ASSERT_TRUE(bar->IsScrollBarVisible());
  const Integer last = INT32_MAX - f->ClientHeight();
  const struct {
    Integer Increment;
    win::WORD Code;
    Integer Position;
  } steps[] = {
      {8, win::SB_BOTTOM, last},           {INT32_MAX, win::SB_LINEDOWN, last}, {8, win::SB_PAGEDOWN, last},
      {INT32_MIN, win::SB_LINEUP, last},   {INT32_MAX, win::SB_LINEUP, 0},      {INT32_MIN, win::SB_LINEDOWN, 0},
      {INT32_MIN + 1, win::SB_LINEUP, last},
  };
  for (const auto& s : steps) {
    bar->SetIncrement(s.Increment);
    win::SendMessageA(f->Handle(), win::WM_VSCROLL, s.Code, 0);
    EXPECT_EQ(s.Position, bar->Position()) << s.Increment << " code " << s.Code;
  }

  // A child placed with the view at the end of the range: its unscrolled
  // extent is past int.
  TTestControl* windowed = NewControl(f, "Windowed", Bounds(10, 250, 50, 20));
  auto* image = rtl::Create<TImage>(f);
  image->SetBounds(30, 100, 20, 20);
  image->SetParent(f);
  f->SetAutoScroll(true);
  Settle();
  EXPECT_EQ(INT32_MAX, bar->Range());

  f->ScrollBy(INT32_MAX, INT32_MIN);
  f->ScrollBy(INT32_MAX, INT32_MIN);
  EXPECT_EQ((TRect{win::MaxWindowExtent, -win::MaxWindowExtent, win::MaxWindowExtent + 50, -win::MaxWindowExtent + 20}),
            windowed->BoundsRect());
  EXPECT_EQ((TRect{win::MaxWindowExtent, -win::MaxWindowExtent, win::MaxWindowExtent + 20, -win::MaxWindowExtent + 20}),
            image->BoundsRect());
  f->Free();
}

}  // namespace
}  // namespace fwtest
