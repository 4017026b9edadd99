// The loops a control runs while it waits for the mouse after a press: the
// drag-start loop tells how the press ended (moved past the threshold,
// released with any button, cancelled by Escape, or a quit asked meanwhile,
// which is asked again for the loop outside), and middle-button scrolling
// along both bars follows the mouse's direction with its cursor until a
// click, Escape or a quit ends it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editors/foundation/cxControls.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// Content of a given size behind both bars; each scroll recorded with the
// cursor shown when it was made.
class TAnchorScrolled : public editors::TcxControl {
  RTL_DECLARE_CLASS(TAnchorScrolled, editors::TcxControl)
 public:
  explicit TAnchorScrolled(rtl::TComponent* AOwner) : editors::TcxControl(AOwner) {}
  struct TScroll {
    gui::TScrollBarKind Kind;
    gui::TScrollCode Code;
    win::HCURSOR Cursor;
  };
  gui::TPoint Content{1000, 1000};
  std::vector<TScroll> Scrolls;
  std::function<void()> OnScrolled;
  int Presses = 0;  // left presses that reached the control
  void Describe() { UpdateScrollBars(); }

 protected:
  void InitScrollBarsParameters() override {
    TRect r;
    GetClientBounds(r);
    SetScrollBarInfo(gui::sbHorizontal, 0, Content.x - 1, 1, r.right - r.left, 0, true, true);
    SetScrollBarInfo(gui::sbVertical, 0, Content.y - 1, 1, r.bottom - r.top, 0, true, true);
  }
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override {
    Presses += Button == gui::mbLeft;
    editors::TcxControl::MouseDown(Button, Shift, X, Y);
  }
  void DoScroll(gui::TScrollBarKind Kind, gui::TScrollCode Code, rtl::Integer&) override {
    Scrolls.push_back({Kind, Code, win::GetCursor()});
    if (const std::function<void()> scrolled = OnScrolled) scrolled();
  }
};

}  // namespace fdtest

RTL_IMPLEMENT_CLASS(fdtest::TAnchorScrolled)

namespace {

using fdtest::TAnchorScrolled;

class MouseWaitingLoopsTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    FForm = NewForm("LoopsForm", {100, 100, 500, 400});
    Control = rtl::Create<TAnchorScrolled>(FForm);
    Control->SetBounds(10, 10, 200, 200);
    Control->SetParent(FForm);
    FForm->Show();
    Settle();
  }
  void TearDown() override {
    FForm->Free();
    FoundationTest::TearDown();
  }
  // Dispatches what is pending as Drain does, but answers the exit code of
  // a quit met (-1: none) instead of dropping it.
  static int PumpKeepingQuit() {
    int quit = -1;
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      if (m.message == win::WM_QUIT) {
        quit = int(m.wParam);
        continue;
      }
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    }
    return quit;
  }
  // Windows of the anchor's class left on the thread.
  static int AnchorWindows() {
    int count = 0;
    win::EnumThreadWindows(win::GetCurrentThreadId(), [](win::HWND h, win::LPARAM l) {
      char name[32] = {};
      win::GetClassNameA(h, name, sizeof name);
      *reinterpret_cast<int*>(l) += std::string(name) == "STATIC";
      return win::TRUE;
    }, win::LPARAM(&count));
    return count;
  }
  gui::TForm* FForm = nullptr;
  TAnchorScrolled* Control = nullptr;
};

TEST_F(MouseWaitingLoopsTest, TheDragStartLoopTellsHowThePressEnded) {
  // No bars: a middle press is only a press here, not the scrolling mode.
  Control->Content = {0, 0};
  Control->Describe();
  gui::Mouse->SetDragThreshold(5);
  const win::POINT p = At(Control, 40, 40);
  using win::display::mbMiddle;
  using win::display::mbRight;
  auto* display = Display;
  const struct {
    const char* Name;
    std::function<void()> Input;
    rtl::Integer Expected;
    int Quit;  // the exit code asked again afterwards, -1 none
  } cases[] = {
      {"moved within the threshold, then released",
       [&] {
         display->InjectMouseMove(p.x + 4, p.y - 4);
         display->InjectMouseUp(p.x + 4, p.y - 4);
       },
       0, -1},
      {"moved past the threshold", [&] { display->InjectMouseMove(p.x + 5, p.y); }, 1, -1},
      // The square's top and left edges are in it, as a rectangle's are.
      {"moved up to the square's edge, then past it",
       [&] {
         display->InjectMouseMove(p.x, p.y - 5);
         display->InjectMouseMove(p.x, p.y - 6);
       },
       1, -1},
      {"the right button released",
       [&] {
         display->InjectMouseDown(p.x, p.y, mbRight);
         display->InjectMouseUp(p.x, p.y, mbRight);
       },
       0, -1},
      {"the middle button released",
       [&] {
         display->InjectMouseDown(p.x, p.y, mbMiddle);
         display->InjectMouseUp(p.x, p.y, mbMiddle);
       },
       0, -1},
      {"Escape", [&] { display->InjectKey(win::VK_ESCAPE); }, 2, -1},
      // With no window focused the key comes as a system key; a release
      // behind it would end the loop otherwise.
      {"Escape with no window focused",
       [&] {
         win::SetFocus(nullptr);
         display->InjectKey(win::VK_ESCAPE);
         display->InjectMouseUp(p.x, p.y);
       },
       2, -1},
      {"a quit asked", [] { win::PostQuitMessage(7); }, 2, 7},
  };
  for (const auto& c : cases) {
    Display->InjectMouseMove(p.x, p.y);
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseDown(p.x, p.y);
    Settle();
    c.Input();
    EXPECT_EQ(editors::DetectDragStart(Control->Handle()), c.Expected) << c.Name;
    EXPECT_EQ(win::GetCapture(), nullptr) << c.Name;
    EXPECT_EQ(PumpKeepingQuit(), c.Quit) << c.Name;
    if (win::GetKeyState(win::VK_LBUTTON) < 0) Display->InjectMouseUp(p.x, p.y);
    Settle();
  }
  // No window, or one gone: nothing can hold the mouse, and nothing is
  // waited for.
  win::HWND gone = win::CreateWindowExA(0, "STATIC", "", win::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  win::DestroyWindow(gone);
  for (win::HWND wnd : {win::HWND(nullptr), gone}) {
    Display->InjectMouseMove(p.x + 30, p.y);
    EXPECT_EQ(editors::DetectDragStart(wnd), 2);
    EXPECT_EQ(win::GetCapture(), nullptr);
    Settle();
  }
}

TEST_F(MouseWaitingLoopsTest, MiddleButtonScrollingAlongBothBarsFollowsTheMouseUntilItEnds) {
  Control->Describe();
  ASSERT_TRUE(Control->HScrollBar() && Control->HScrollBar()->Visible());
  ASSERT_TRUE(Control->VScrollBar() && Control->VScrollBar()->Visible());
  editors::LoadcxCursors();
  using gui::sbHorizontal;
  using gui::sbVertical;
  using gui::scLineDown;
  using gui::scLineUp;
  using namespace editors;
  enum TEnd { ByClick, ByEscape, ByEscapeUnfocused, ByQuit };
  // Every move is 50 or more pixels from the anchor along the bar it
  // follows: speed 8 or more, a line every 5 ticks of 20 ms or sooner, so
  // two lines before the end 250 ms after the press.
  const struct {
    const char* Name;
    int Dx, Dy;
    gui::TScrollBarKind Kind;
    gui::TScrollCode Code;
    gui::TCursor Cursor;
    TEnd End;
  } cases[] = {
      {"up", 0, -53, sbVertical, scLineUp, crcxUpScroll, ByClick},
      {"down", 0, 53, sbVertical, scLineDown, crcxDownScroll, ByEscape},
      {"left", -53, 0, sbHorizontal, scLineUp, crcxLeftScroll, ByClick},
      {"right", 53, 0, sbHorizontal, scLineDown, crcxRightScroll, ByQuit},
      {"down and less aside: down", 40, 50, sbVertical, scLineDown, crcxDownScroll, ByClick},
      {"aside and less up: right", 50, -40, sbHorizontal, scLineDown, crcxRightScroll, ByClick},
      {"as far aside as up: up", -50, -50, sbVertical, scLineUp, crcxUpScroll, ByEscape},
      // The key comes as a system key then; the click behind it reaches
      // the control only if the mode has ended.
      {"down, Escape with no window focused", 0, 53, sbVertical, scLineDown, crcxDownScroll, ByEscapeUnfocused},
  };
  const win::POINT a = At(Control, 90, 90);
  for (const auto& c : cases) {
    Control->Scrolls.clear();
    Control->Presses = 0;
    // Asked from the second line: the quit must end the mode there.
    Control->OnScrolled = [&] {
      if (c.End == ByQuit && Control->Scrolls.size() == 2) win::PostQuitMessage(9);
      if (c.End == ByEscapeUnfocused && Control->Scrolls.size() == 2) win::SetFocus(nullptr);
    };
    Display->InjectMouseMove(a.x, a.y);
    Drain();
    Display->AdvanceClock(win::GetDoubleClickTime() + 1);
    Display->InjectMouseDown(a.x, a.y, win::display::mbMiddle);
    Display->InjectMouseUp(a.x, a.y, win::display::mbMiddle);
    Display->InjectAfter(50);
    Display->InjectMouseMove(a.x + c.Dx, a.y + c.Dy);
    Display->InjectAfter(250);
    // A quit ends it sooner; this click comes later and finds the mode off.
    if (c.End == ByEscape || c.End == ByEscapeUnfocused) Display->InjectKey(win::VK_ESCAPE);
    if (c.End == ByEscapeUnfocused) Display->InjectAfter(300);
    if (c.End != ByEscape) Display->InjectMouseDown(a.x + c.Dx, a.y + c.Dy);
    Display->InjectAfter(0);
    const int quit = PumpKeepingQuit();
    EXPECT_EQ(quit, c.End == ByQuit ? 9 : -1) << c.Name;
    EXPECT_FALSE(Control->IsMiddleButtonScrolling()) << c.Name;
    ASSERT_EQ(Control->Scrolls.size(), 2u) << c.Name;
    for (const auto& s : Control->Scrolls) {
      EXPECT_EQ(s.Kind, c.Kind) << c.Name;
      EXPECT_EQ(s.Code, c.Code) << c.Name;
      EXPECT_EQ(s.Cursor, gui::Screen->Cursors(c.Cursor)) << c.Name;
    }
    EXPECT_EQ(AnchorWindows(), 0) << c.Name;
    EXPECT_EQ(win::GetCapture(), nullptr) << c.Name;
    Control->OnScrolled = nullptr;
    // The click a quit came before is due now.
    Display->AdvanceClock(300);
    Drain();
    if (c.End == ByEscapeUnfocused) EXPECT_EQ(Control->Presses, 1) << c.Name;
    if (win::GetKeyState(win::VK_LBUTTON) < 0) Display->InjectMouseUp(a.x + c.Dx, a.y + c.Dy);
    Drain();
  }
}

}  // namespace
