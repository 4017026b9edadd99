// A user's drag of a skinned form whose moving and sizing show a rubber
// band: the press on the caption or an edge, the moves and the release all
// come through the message queue, the band follows the mouse on the screen
// and the form moves or changes size once, at the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skin::TsSkinProvider;

void Pump() {
  for (int i = 0; i < 3; ++i) gui::Application->ProcessMessages();
  win::GdiFlushToDisplay();
}

win::RECT WindowRectOf(win::HWND Wnd) {
  win::RECT r{};
  win::GetWindowRect(Wnd, &r);
  return r;
}

// A rectangle as text, for comparisons that print it when they fail.
std::string Text(const win::RECT& R) {
  return "(" + std::to_string(R.left) + ", " + std::to_string(R.top) + ", " + std::to_string(R.right) + ", " +
         std::to_string(R.bottom) + ")";
}

// The places the form takes, each as it is changed, behind the provider.
class TPlaceTrace : public rtl::TObject {
 public:
  void Hook(gui::TForm* Form) {
    Wnd = Form->Handle();
    Prev = Form->WindowProc();
    Form->SetWindowProc(win::TWndMethod(this, &TPlaceTrace::Proc));
  }
  void Proc(rtl::TMessage& Message) {
    Prev(Message);
    if (Message.Msg != win::WM_WINDOWPOSCHANGED) return;
    const std::string r = Text(WindowRectOf(Wnd));
    if (Places.empty() || Places.back() != r) Places.push_back(r);
  }
  win::HWND Wnd = nullptr;
  win::TWndMethod Prev;
  std::vector<std::string> Places;
};

class RubberBandDrag : public ::testing::Test {
 protected:
  void SetUp() override { Make(false); }
  // The form, on its own frame or with a border window around it.
  void Make(bool Bordered) {
    if (Form) Form->Free();
    Skin->SetExtendedBorders(Bordered);
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBorderStyle(gui::bsSizeable);
    Form->SetBounds(200, 150, 300, 200);
    Form->HandleNeeded();
    Trace = rtl::CreateOwned<TPlaceTrace>();
    Trace->Hook(Form);
    Provider = rtl::Create<TsSkinProvider>(Form);
    Provider->SetResizeMode(skin::rmBorder);
    Form->Show();
    Pump();
    Start = WindowRectOf(Form->Handle());
  }
  void TearDown() override {
    win::SystemParametersInfoA(win::SPI_SETDRAGFULLWINDOWS, 1, nullptr, 0);
    if (Form) Form->Free();
    skin::ResizeActive = skin::ResizeMoving = skin::ResizeFirstMove = false;
    skin::ResizeHitKind = 0;
  }
  win::LRESULT HitAt(win::POINT P) const {
    return win::SendMessageA(Form->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(P.x, P.y));
  }
  // The left button pressed, moved and released, the queue served after
  // each. No press a moment before can make this one a double click: the
  // virtual clock moves on first.
  void Press(win::POINT From) {
    skintest::RunFor(600);
    Trace->Places.clear();
    Screen().InjectMouseDown(From.x, From.y);
    Pump();
  }
  void MoveTo(win::POINT P) {
    Screen().InjectMouseMove(P.x, P.y);
    Pump();
  }
  void Release(win::POINT P) {
    Screen().InjectMouseUp(P.x, P.y);
    Pump();
  }
  static win::display::THeadlessDisplay& Screen() { return win::display::Headless(); }
  static uint32_t PixelAt(const std::vector<uint32_t>& Shot, int X, int Y) {
    const int width = win::GetSystemMetrics(win::SM_CXSCREEN);
    return Shot[size_t(Y) * size_t(width) + size_t(X)] & 0xFFFFFF;
  }

  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  gui::TForm* Form = nullptr;
  rtl::TOwnedPtr<TPlaceTrace> Trace;
  TsSkinProvider* Provider = nullptr;
  win::RECT Start{};
};

// The caption dragged: the band is drawn where the form would go and
// erased where it was, the form stays until the release and then moves
// once by the whole drag, in its own size; nothing holds the mouse after.
// A press on the caption ran the platform's move loop under the press
// (the form followed the mouse at once) and then a second one for the
// band, which waited for a release that had already come.
TEST_F(RubberBandDrag, TheCaptionDraggedMovesTheFormOnceAtTheRelease) {
  const win::POINT grab{Start.left + 60, Start.top + 10};
  ASSERT_EQ(HitAt(grab), win::HTCAPTION);
  const std::vector<uint32_t> before = Screen().ReadScreen();
  Press(grab);
  EXPECT_TRUE(skin::ResizeActive);
  EXPECT_EQ(win::GetCapture(), Form->Handle());
  MoveTo({grab.x + 40, grab.y + 30});
  MoveTo({grab.x + 90, grab.y + 70});
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(Start)) << "the form waits for the release";
  // The band's bottom-right corner, on the desktop beside the form: drawn
  // inverted where the band is, given back where it was a move ago.
  const std::vector<uint32_t> during = Screen().ReadScreen();
  const int w = Start.right - Start.left, h = Start.bottom - Start.top;
  EXPECT_EQ(PixelAt(during, Start.left + 90 + w - 1, Start.top + 70 + h - 1),
            ~PixelAt(before, Start.left + 90 + w - 1, Start.top + 70 + h - 1) & 0xFFFFFF);
  EXPECT_EQ(PixelAt(during, Start.left + 40 + w - 1, Start.top + 30 + h - 1),
            PixelAt(before, Start.left + 40 + w - 1, Start.top + 30 + h - 1));
  Release({grab.x + 90, grab.y + 70});
  const win::RECT moved{Start.left + 90, Start.top + 70, Start.right + 90, Start.bottom + 70};
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(moved));
  EXPECT_EQ(Trace->Places, std::vector<std::string>{Text(moved)}) << "moved once";
  EXPECT_FALSE(skin::ResizeActive);
  EXPECT_EQ(win::GetCapture(), nullptr);
  // The mouse moved afterwards over the form changes nothing.
  MoveTo({grab.x + 120, grab.y + 90});
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(moved));
}

// A form with a border window is dragged by that window's caption: the
// border window hands the press on to the form, which tracks the band and
// moves once; the border window follows it.
TEST_F(RubberBandDrag, ABorderWindowsCaptionDraggedMovesTheFormOnce) {
  Make(true);
  ASSERT_TRUE(Provider->ExtBorder && Provider->ExtBorder->AForm);
  const win::HWND border = Provider->ExtBorder->AForm->Handle();
  const win::POINT grab{Start.left + 60, Start.top + 10};
  ASSERT_EQ(win::WindowFromPoint(grab), border);
  rtl::TMessage hit{win::WM_NCHITTEST, 0, win::MAKELPARAM(grab.x, grab.y), 0};
  ASSERT_EQ(Provider->ExtBorder->BorderHitTest(hit), win::HTCAPTION);
  const win::RECT frame = WindowRectOf(border);
  Press(grab);
  EXPECT_TRUE(skin::ResizeActive);
  MoveTo({grab.x + 40, grab.y + 30});
  MoveTo({grab.x + 90, grab.y + 70});
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(Start)) << "the form waits for the release";
  Release({grab.x + 90, grab.y + 70});
  const win::RECT moved{Start.left + 90, Start.top + 70, Start.right + 90, Start.bottom + 70};
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(moved));
  EXPECT_EQ(Trace->Places, std::vector<std::string>{Text(moved)}) << "moved once";
  EXPECT_FALSE(skin::ResizeActive);
  EXPECT_EQ(win::GetCapture(), nullptr);
  Pump();
  EXPECT_EQ(Text(WindowRectOf(border)),
            Text(win::RECT{frame.left + 90, frame.top + 70, frame.right + 90, frame.bottom + 70}));
}

// Each edge and corner dragged sizes the form on that side alone, by the
// whole drag from the press, once at the release. The edge pressed was
// forgotten when the size command came (no hit test reaches a form that
// holds the mouse), so every drag sized the bottom-right corner, and the
// first move's distance was lost.
TEST_F(RubberBandDrag, AnEdgeDraggedSizesThatSideOnceAtTheRelease) {
  const int midX = (Start.left + Start.right) / 2, midY = (Start.top + Start.bottom) / 2;
  const struct {
    const char* Name;
    win::POINT At;
    win::LRESULT Hit;
    bool Left, Top, Right, Bottom;
  } kEdges[] = {
      {"left", {Start.left + 1, midY}, win::HTLEFT, true, false, false, false},
      {"right", {Start.right - 2, midY}, win::HTRIGHT, false, false, true, false},
      {"top", {midX, Start.top + 1}, win::HTTOP, false, true, false, false},
      {"bottom", {midX, Start.bottom - 2}, win::HTBOTTOM, false, false, false, true},
      {"top left", {Start.left + 1, Start.top + 1}, win::HTTOPLEFT, true, true, false, false},
      {"top right", {Start.right - 2, Start.top + 1}, win::HTTOPRIGHT, false, true, true, false},
      {"bottom left", {Start.left + 1, Start.bottom - 2}, win::HTBOTTOMLEFT, true, false, false, true},
      {"bottom right", {Start.right - 2, Start.bottom - 2}, win::HTBOTTOMRIGHT, false, false, true, true},
  };
  for (const auto& edge : kEdges) {
    SCOPED_TRACE(edge.Name);
    win::MoveWindow(Form->Handle(), Start.left, Start.top, Start.right - Start.left, Start.bottom - Start.top, 1);
    Pump();
    ASSERT_EQ(HitAt(edge.At), edge.Hit);
    Press(edge.At);
    EXPECT_TRUE(skin::ResizeActive);
    MoveTo({edge.At.x + 12, edge.At.y + 9});
    MoveTo({edge.At.x + 30, edge.At.y + 20});
    EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(Start)) << "the form waits for the release";
    Release({edge.At.x + 30, edge.At.y + 20});
    const win::RECT sized{Start.left + (edge.Left ? 30 : 0), Start.top + (edge.Top ? 20 : 0),
                          Start.right + (edge.Right ? 30 : 0), Start.bottom + (edge.Bottom ? 20 : 0)};
    EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(sized));
    EXPECT_EQ(Trace->Places, std::vector<std::string>{Text(sized)}) << "sized once";
    EXPECT_FALSE(skin::ResizeActive);
    EXPECT_EQ(win::GetCapture(), nullptr);
  }
}

// A document window of a multiple-document frame dragged by its caption
// moves once within the frame's client, by the whole drag.
TEST_F(RubberBandDrag, AnMDIChildDraggedByItsCaptionMovesOnceInItsParent) {
  Form->Free();
  Form = nullptr;
  gui::TForm* parent = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  gui::TForm* child = nullptr;
  rtl::TFinally freed([&] {
    if (child) child->Free();
    parent->Free();
  });
  parent->SetFormStyle(gui::fsMDIForm);
  parent->SetBounds(40, 30, 600, 450);
  rtl::Create<TsSkinProvider>(parent);
  parent->Show();
  Pump();
  child = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  child->SetBounds(20, 20, 220, 160);
  child->HandleNeeded();
  auto* provider = rtl::Create<TsSkinProvider>(child);
  provider->SetResizeMode(skin::rmBorder);
  child->SetFormStyle(gui::fsMDIChild);
  Pump();
  const win::RECT start = WindowRectOf(child->Handle());
  const win::POINT grab{start.left + 60, start.top + 10};
  ASSERT_EQ(win::SendMessageA(child->Handle(), win::WM_NCHITTEST, 0, win::MAKELPARAM(grab.x, grab.y)), win::HTCAPTION);
  const int left = child->Left(), top = child->Top();
  Press(grab);
  EXPECT_TRUE(skin::ResizeActive);
  MoveTo({grab.x + 25, grab.y + 15});
  MoveTo({grab.x + 50, grab.y + 40});
  EXPECT_EQ(Text(WindowRectOf(child->Handle())), Text(start)) << "the child waits for the release";
  Release({grab.x + 50, grab.y + 40});
  EXPECT_EQ(Text(WindowRectOf(child->Handle())),
            Text(win::RECT{start.left + 50, start.top + 40, start.right + 50, start.bottom + 40}));
  EXPECT_EQ(child->Left(), left + 50);
  EXPECT_EQ(child->Top(), top + 40);
  EXPECT_FALSE(skin::ResizeActive);
  EXPECT_EQ(win::GetCapture(), nullptr);
}

// With full-window dragging off in the system no band starts: the press
// is the platform's, whose loop moves the form with the mouse.
TEST_F(RubberBandDrag, WithoutFullWindowDraggingThePlatformMovesTheForm) {
  win::SystemParametersInfoA(win::SPI_SETDRAGFULLWINDOWS, 0, nullptr, 0);
  const win::POINT grab{Start.left + 60, Start.top + 10};
  ASSERT_EQ(HitAt(grab), win::HTCAPTION);
  skintest::RunFor(600);
  Trace->Places.clear();
  // All queued at once: the platform's loop serves them under the press.
  Screen().InjectMouseDown(grab.x, grab.y);
  Screen().InjectMouseMove(grab.x + 40, grab.y + 30);
  Screen().InjectMouseMove(grab.x + 90, grab.y + 70);
  Screen().InjectMouseUp(grab.x + 90, grab.y + 70);
  Pump();
  EXPECT_FALSE(skin::ResizeActive);
  const win::RECT moved{Start.left + 90, Start.top + 70, Start.right + 90, Start.bottom + 70};
  EXPECT_EQ(Text(WindowRectOf(Form->Handle())), Text(moved));
  EXPECT_EQ(Trace->Places.size(), 2u) << "the form follows each move";
}

}  // namespace
