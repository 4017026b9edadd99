// Up-down and track-bar adapters with the default skin: the halves of an
// up-down control and their states under the mouse, each half's arrow
// pointing its way from the half's middle, the section a skin
// without the adapter's falls back to; tick positions for any number of
// ticks (one tick lies at the channel's start), the ticks and thumb of a
// real track bar on each side and without ticks.
#include "skin/windows/acSpinWnd.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinCommands.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using skintest::At;
using skintest::SameRect;

class SpinAdapterTest : public skintest::AdapterTest {};

TEST(SpinHalves, OddSizesOverlapByOnePixel) {
  struct TCase {
    int W, H;
    bool Vertical;
    int Offset;
    win::RECT First, Second;
  } cases[] = {
      {17, 15, true, 0, {0, 0, 17, 8}, {0, 7, 17, 15}},
      {17, 16, true, 0, {0, 0, 17, 8}, {0, 8, 17, 16}},
      {17, 15, true, 2, {2, 0, 17, 8}, {2, 7, 17, 15}},
      {15, 12, false, 2, {0, 0, 8, 12}, {7, 0, 15, 12}},
      {16, 12, false, 0, {0, 0, 8, 12}, {8, 0, 16, 12}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << (c.Vertical ? " vertical" : " horizontal"));
    const skin::TSpinHalves halves = skin::SpinHalves(c.W, c.H, c.Vertical, c.Offset);
    EXPECT_TRUE(SameRect(halves.First, c.First));
    EXPECT_TRUE(SameRect(halves.Second, c.Second));
  }
}

// UPDOWNBTN's face, normal and hot (pressed takes the hot values too).
constexpr uint32_t kSpinFace = 0xE8ECF2, kSpinHot = 0xCEE2F8;

TEST_F(SpinAdapterTest, TheHalfUnderTheMouseShowsPressedTheOtherNormal) {
  const win::HWND wnd = win::CreateWindowExA(0, win::UPDOWN_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE, 40, 40, 17,
                                             31, Form.Form->Handle(), nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacSpinWnd>(wnd, true, "UPDOWNBTN", Skin.get(), nullptr);
  win::RECT screen{};
  win::GetWindowRect(wnd, &screen);
  auto paint = [&] {
    auto image = skintest::Filled32(17, 31, 0xFF000000);
    win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
    return image;
  };
  // Pressed on the lower half.
  win::SetCursorPos(screen.left + 8, screen.top + 24);
  adapter->MouseDown = true;
  auto image = paint();
  EXPECT_EQ(adapter->FirstState, 0);
  EXPECT_EQ(adapter->SecondState, 2);
  // The faces beside the arrows.
  EXPECT_EQ(At(image.get(), 3, 7) & 0xFFFFFF, kSpinFace);
  EXPECT_EQ(At(image.get(), 3, 23) & 0xFFFFFF, kSpinHot);
  // Off the control both halves are normal.
  win::SetCursorPos(screen.left - 20, screen.top - 20);
  image = paint();
  EXPECT_EQ(adapter->FirstState, 0);
  EXPECT_EQ(adapter->SecondState, 0);
  EXPECT_EQ(At(image.get(), 3, 23) & 0xFFFFFF, kSpinFace);
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(SpinAdapterTest, EachHalfShowsItsArrowInItsMiddleInItsState) {
  struct TCase {
    win::DWORD Style;
    int W, H;
    char First, Second;
  } cases[] = {{0, 17, 31, 'U', 'D'}, {win::UDS_HORZ, 31, 17, 'L', 'R'}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.First << c.Second);
    const win::HWND wnd = win::CreateWindowExA(0, win::UPDOWN_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE | c.Style,
                                               40, 40, c.W, c.H, Form.Form->Handle(), nullptr, nullptr, nullptr);
    auto* adapter = rtl::Create<skin::TacSpinWnd>(wnd, true, "UPDOWNBTN", Skin.get(), nullptr);
    win::RECT screen{};
    win::GetWindowRect(wnd, &screen);
    const skin::TSpinHalves halves = skin::SpinHalves(c.W, c.H, c.Style == 0, 0);
    // Off the control, hot on the first half, pressed on the second.
    const struct {
      win::POINT At;
      bool Down;
      int First, Second;
    } states[] = {{{screen.left - 20, screen.top - 20}, false, 0, 0},
                  {{screen.left + 3, screen.top + 3}, false, 1, 0},
                  {{screen.right - 3, screen.bottom - 3}, true, 0, 2}};
    for (const auto& state : states) {
      win::SetCursorPos(state.At.x, state.At.y);
      adapter->MouseDown = state.Down;
      auto image = skintest::Filled32(c.W, c.H, 0xFF000000);
      win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
      const skintest::TArrow first = skintest::FindArrow(image.get(), halves.First, skintest::kArrowInk[state.First]);
      const skintest::TArrow second =
          skintest::FindArrow(image.get(), halves.Second, skintest::kArrowInk[state.Second]);
      EXPECT_EQ(first.Points, c.First) << state.First;
      EXPECT_EQ(second.Points, c.Second) << state.Second;
      EXPECT_TRUE(skintest::CentredIn(first.Box, halves.First));
      EXPECT_TRUE(skintest::CentredIn(second.Box, halves.Second));
    }
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// Sizes down to nothing, and a left offset as wide as the control or wider:
// painted within the control, the cursor on it and pressed.
TEST_F(SpinAdapterTest, TinySizesAndAWideOffsetPaintWithinTheControl) {
  const struct {
    win::DWORD Style;
    int W, H, Offset;
  } cases[] = {{0, 0, 0, 0}, {0, 1, 1, 2}, {0, 17, 1, 2}, {0, 1, 31, 0}, {0, 17, 31, 17},
               {0, 17, 31, 40}, {win::UDS_HORZ, 1, 17, 2}, {win::UDS_HORZ, 2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " offset " << c.Offset << " style " << c.Style);
    const win::HWND wnd = win::CreateWindowExA(0, win::UPDOWN_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE | c.Style,
                                               40, 40, c.W, c.H, Form.Form->Handle(), nullptr, nullptr, nullptr);
    auto* adapter = rtl::Create<skin::TacSpinWnd>(wnd, true, "SPEEDBUTTON_SMALL", Skin.get(), nullptr);
    adapter->LeftOffset = c.Offset;
    win::RECT screen{};
    win::GetWindowRect(wnd, &screen);
    win::SetCursorPos(screen.left, screen.top);
    adapter->MouseDown = true;
    // A frame of marker pixels round the control's place stays untouched.
    auto image = skintest::Filled32(c.W + 8, c.H + 8, 0xFF123456);
    win::HDC dc = image->Canvas()->Handle();
    win::POINT old{};
    win::SetViewportOrgEx(dc, 4, 4, &old);
    win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(dc), 0);
    win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    for (int y = 0; y < c.H + 8; ++y)
      for (int x = 0; x < c.W + 8; ++x)
        if (x < 4 || y < 4 || x >= c.W + 4 || y >= c.H + 4 || x < 4 + c.Offset * (c.Style == 0))
          ASSERT_EQ(At(image.get(), x, y) & 0xFFFFFF, 0x123456u) << x << "," << y;
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// The parent asked for the background under an up-down control or a track
// bar frees the skin as it answers: the painting names nothing of the
// freed skin after.
skintest::TManagerPtr* gSpinSkinToFree = nullptr;
win::WNDPROC gSpinParentProc = nullptr;
int gSpinCommandsLeft = 1;
win::LRESULT FreesSkinWhenAsked(win::HWND Wnd, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  if (Msg == skin::SkinCommandMessage && gSpinSkinToFree && *gSpinSkinToFree && --gSpinCommandsLeft <= 0)
    std::exchange(gSpinSkinToFree, nullptr)->reset();
  return win::CallWindowProcA(gSpinParentProc, Wnd, Msg, W, L);
}

TEST_F(SpinAdapterTest, TheSkinFreedByTheParentAskedForTheBackgroundEndsThePainting) {
  const win::HWND parent = win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 120, 80,
                                                Form.Form->Handle(), nullptr, nullptr, nullptr);
  const win::HWND wnd = win::CreateWindowExA(0, win::UPDOWN_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE, 20, 20, 17,
                                             31, parent, nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacSpinWnd>(wnd, true, "UPDOWNBTN", Skin.get(), nullptr);
  gSpinParentProc = reinterpret_cast<win::WNDPROC>(
      win::SetWindowLongPtrA(parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&FreesSkinWhenAsked)));
  gSpinSkinToFree = &Skin;
  auto image = skintest::Filled32(17, 31, 0xFF000000);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_FALSE(Skin);
  adapter->Free();
  win::DestroyWindow(wnd);
  // So for a track bar, which tells its parent of its painting, then asks
  // for the background, and, disabled, for it again to fade over.
  const struct {
    bool Enabled;
    int Nth;
  } cases[] = {{true, 1}, {true, 2}, {false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "freed at command " << c.Nth);
    if (!Skin) Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
    const win::HWND bar = win::CreateWindowExA(0, win::TRACKBAR_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE, 5, 5,
                                               100, 40, parent, nullptr, nullptr, nullptr);
    if (!c.Enabled) win::EnableWindow(bar, win::FALSE);
    auto* track = rtl::Create<skin::TacTrackWnd>(bar, true, "TRACKBAR", Skin.get(), nullptr);
    gSpinCommandsLeft = c.Nth;
    gSpinSkinToFree = &Skin;
    auto shot = skintest::Filled32(100, 40, 0xFF000000);
    win::SendMessageA(bar, win::WM_PAINT, win::WPARAM(shot->Canvas()->Handle()), 0);
    gSpinSkinToFree = nullptr;
    EXPECT_FALSE(Skin);
    track->Free();
    win::DestroyWindow(bar);
  }
  win::SetWindowLongPtrA(parent, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(gSpinParentProc));
  win::DestroyWindow(parent);
}

TEST_F(SpinAdapterTest, ASkinWithoutTheSectionPaintsTheButtonSection) {
  const win::HWND wnd = win::CreateWindowExA(0, win::UPDOWN_CLASSA, "", win::WS_CHILD | win::WS_VISIBLE, 40, 40, 17,
                                             30, Form.Form->Handle(), nullptr, nullptr, nullptr);
  auto* adapter = rtl::Create<skin::TacSpinWnd>(wnd, true, "NOSUCHSECTION", Skin.get(), nullptr);
  auto image = skintest::Filled32(17, 30, 0xFF000000);
  win::SetCursorPos(0, 0);
  win::SendMessageA(wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
  EXPECT_EQ(adapter->CommonData->SkinSection(), "BUTTON");
  // BUTTON.PNG's grey outline at the top edge of the upper half.
  EXPECT_EQ(At(image.get(), 8, 0) & 0xFFFFFF, 0x707070u);
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST(TrackTicks, PositionsForAnyCount) {
  // A channel 110 pixels longer than the 11-pixel thumb, from x = 8.
  const win::RECT channel{8, 20, 8 + 121, 24}, thumb{40, 10, 51, 33};
  struct TCase {
    int Count;
    std::vector<int> Positions;
    double Step;
  } cases[] = {
      {0, {}, 0},
      {-1, {}, 0},
      // One tick marks the channel's start; there is nothing to step over.
      {1, {13}, 0},
      {2, {13, 123}, 110},
      {11, {13, 24, 35, 46, 57, 68, 79, 90, 101, 112, 123}, 11},
      // 110 / 4 = 27.5: 40.5 and 95.5 go to the even neighbour.
      {5, {13, 40, 68, 96, 123}, 27.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Count);
    double step = -1;
    EXPECT_EQ(skin::TrackTickPositions(channel, thumb, c.Count, false, step), c.Positions);
    EXPECT_DOUBLE_EQ(step, c.Step);
  }
  // Upright: along y, from half a thumb's height in.
  double step = 0;
  const win::RECT upright{10, 8, 14, 8 + 123}, vthumb{2, 50, 25, 61};
  EXPECT_EQ(skin::TrackTickPositions(upright, vthumb, 3, true, step), (std::vector<int>{13, 69, 125}));
}

class TrackAdapterTest : public skintest::AdapterTest {
 protected:
  // A bar whose channel is 110 pixels longer than its thumb, with ticks at
  // 0 .. 10.
  win::HWND MakeBar(win::DWORD Style) {
    const win::HWND wnd = win::CreateWindowExA(0, win::TRACKBAR_CLASSA, "",
                                               win::WS_CHILD | win::WS_VISIBLE | win::TBS_AUTOTICKS | Style, 20, 60,
                                               137, 60, Form.Form->Handle(), nullptr, nullptr, nullptr);
    win::SendMessageA(wnd, win::TBM_SETRANGE, win::TRUE, win::MAKELPARAM(0, 10));
    win::SendMessageA(wnd, win::TBM_SETTICFREQ, 1, 0);
    win::SendMessageA(wnd, win::TBM_SETPOS, win::TRUE, 5);
    return wnd;
  }
  skintest::TBitmapPtr Paint(win::HWND Wnd) {
    auto image = skintest::Filled32(137, 60, 0xFF000000);
    win::SendMessageA(Wnd, win::WM_PAINT, win::WPARAM(image->Canvas()->Handle()), 0);
    return image;
  }
  // The columns of tick pixels in the rows.
  std::vector<int> TickColumns(gui::TBitmap* Image, int Top, int Bottom) {
    std::vector<int> columns;
    for (int x = 0; x < Image->Width(); ++x)
      for (int y = std::max(Top, 0); y < std::min(Bottom, Image->Height()); ++y)
        if ((At(Image, x, y) & 0xFFFFFF) == kTick) {
          columns.push_back(x);
          break;
        }
    return columns;
  }
  // Pixels of the thumb's blue plate in a row of the thumb.
  int ThumbWidthAt(gui::TBitmap* Image, const win::RECT& Thumb, int Y) {
    int n = 0;
    for (int x = Thumb.left; x < Thumb.right; ++x) {
      const uint32_t p = At(Image, x, Y);
      if (skintest::Channel(p, 0) > skintest::Channel(p, 2) + 20) ++n;
    }
    return n;
  }
  static constexpr uint32_t kTick = 0x646E7D;
};

TEST_F(TrackAdapterTest, TicksOnEachSideAndNoneWithoutTicks) {
  // Ticks at 8 + 5 + 11 i, each glyph drawn one frame width (1) left of it.
  std::vector<int> expected;
  for (int i = 0; i < 11; ++i) expected.push_back(12 + 11 * i);
  struct TCase {
    win::DWORD Style;
    bool Above, Below;
  } cases[] = {{0, false, true}, {win::TBS_TOP, true, false}, {win::TBS_BOTH, true, true},
               {win::TBS_NOTICKS, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Style);
    const win::HWND wnd = MakeBar(c.Style);
    auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
    auto image = Paint(wnd);
    win::RECT channel{};
    win::SendMessageA(wnd, win::TBM_GETCHANNELRECT, 0, win::LPARAM(&channel));
    const int middle = (channel.top + channel.bottom) / 2;
    EXPECT_EQ(TickColumns(image.get(), 0, middle), c.Above ? expected : std::vector<int>{});
    EXPECT_EQ(TickColumns(image.get(), middle, 60), c.Below ? expected : std::vector<int>{});
    if (c.Style != win::TBS_NOTICKS) {
      EXPECT_DOUBLE_EQ(adapter->TickStep, 11.0);
    }
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

TEST_F(TrackAdapterTest, TheThumbPointsTowardTheTicks) {
  for (const win::DWORD style : {win::DWORD(0), win::TBS_TOP}) {
    SCOPED_TRACE(style);
    const win::HWND wnd = MakeBar(style);
    auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
    auto image = Paint(wnd);
    win::RECT thumb{};
    win::SendMessageA(wnd, win::TBM_GETTHUMBRECT, 0, win::LPARAM(&thumb));
    const int top = ThumbWidthAt(image.get(), thumb, thumb.top + 2);
    const int bottom = ThumbWidthAt(image.get(), thumb, thumb.bottom - 3);
    if (style == win::TBS_TOP) {
      EXPECT_LT(top, bottom);
    } else {
      // Drawn at the image's own size: the full plate on top, the tip's
      // single pixel at the bottom.
      EXPECT_EQ(top, 11);
      EXPECT_EQ(bottom, 1);
    }
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// Upright, the thumb's picture is turned left to right when its ticks are
// on the left only: its dark edge, at the plate's left with the ticks on
// the right, lies at its right.
TEST_F(TrackAdapterTest, AnUprightThumbIsTurnedTowardTicksOnTheLeft) {
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "ticks on the left" : "ticks on the right");
    const win::HWND wnd = MakeBar(win::TBS_VERT | (left ? win::TBS_LEFT : 0));
    auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
    auto image = Paint(wnd);
    win::RECT thumb{};
    win::SendMessageA(wnd, win::TBM_GETTHUMBRECT, 0, win::LPARAM(&thumb));
    // The plate's columns in the thumb's middle row, and its darkest one.
    const int y = (thumb.top + thumb.bottom) / 2;
    int first = -1, last = -1, darkest = -1, darkness = 1 << 30;
    for (int x = thumb.left; x < thumb.right; ++x) {
      const uint32_t p = At(image.get(), x, y);
      if (skintest::Channel(p, 0) <= skintest::Channel(p, 2) + 20) continue;
      if (first < 0) first = x;
      last = x;
      const int sum = skintest::Channel(p, 0) + skintest::Channel(p, 1) + skintest::Channel(p, 2);
      if (sum < darkness) darkness = sum, darkest = x;
    }
    ASSERT_GE(last - first, 4);
    if (left) {
      EXPECT_GT(darkest, (first + last) / 2);
    } else {
      EXPECT_LT(darkest, (first + last) / 2);
    }
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

// A bar that answers its tick count, thumb and channel with anything (a
// control of another maker in front of the adapter): the image is still
// made, with no more work than the bar has pixels.
win::WNDPROC gBarProc = nullptr;
int gBarLie = 0;
win::LRESULT LyingBar(win::HWND H, win::UINT Msg, win::WPARAM W, win::LPARAM L) {
  const win::LRESULT result = win::CallWindowProcA(gBarProc, H, Msg, W, L);
  auto* r = reinterpret_cast<win::RECT*>(L);
  switch (gBarLie) {
    case 1:
      if (Msg == win::TBM_GETNUMTICS) return 0x7FFFFFFF;
      break;
    case 2:
      if (Msg == win::TBM_GETTHUMBRECT) *r = {-2000000, -2000000, 2000000, 2000000};
      break;
    case 3:
      if (Msg == win::TBM_GETCHANNELRECT) *r = {-20000, -20000, 20000, 20000};
      if (Msg == win::TBM_GETNUMTICS) return 1000000;
      break;
    case 4:
      if (Msg == win::TBM_GETTHUMBRECT) *r = {60, 10, 40, -30};  // turned inside out
      break;
    default:
      break;
  }
  return result;
}

TEST_F(TrackAdapterTest, AnyCountThumbOrChannelTheBarAnswersIsPaintedInBounds) {
  for (int lie = 1; lie <= 4; ++lie) {
    for (const win::DWORD style : {win::DWORD(0), win::DWORD(win::TBS_VERT | win::TBS_BOTH)}) {
      SCOPED_TRACE(testing::Message() << "lie " << lie << " style " << style);
      const win::HWND wnd = MakeBar(style);
      auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
      gBarProc = reinterpret_cast<win::WNDPROC>(win::SetWindowLongPtrA(wnd, win::GWL_WNDPROC, win::LONG_PTR(&LyingBar)));
      gBarLie = lie;
      auto image = Paint(wnd);
      gBarLie = 0;
      EXPECT_EQ(image->Width(), 137);
      win::SetWindowLongPtrA(wnd, win::GWL_WNDPROC, win::LONG_PTR(gBarProc));
      adapter->Free();
      win::DestroyWindow(wnd);
    }
  }
}

// Ranges of every kind: empty, turned round, negative.
TEST_F(TrackAdapterTest, AnyRangeIsPainted) {
  const struct {
    int Min, Max, Pos;
  } ranges[] = {{0, 0, 0}, {10, -10, 5}, {-50, -10, -100}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r.Min << ".." << r.Max);
    const win::HWND wnd = MakeBar(win::TBS_BOTH);
    win::SendMessageA(wnd, win::TBM_SETRANGEMIN, win::FALSE, r.Min);
    win::SendMessageA(wnd, win::TBM_SETRANGEMAX, win::TRUE, r.Max);
    win::SendMessageA(wnd, win::TBM_SETPOS, win::TRUE, r.Pos);
    auto* adapter = rtl::Create<skin::TacTrackWnd>(wnd, true, "TRACKBAR", Skin.get(), nullptr);
    auto image = Paint(wnd);
    win::RECT thumb{};
    win::SendMessageA(wnd, win::TBM_GETTHUMBRECT, 0, win::LPARAM(&thumb));
    // The thumb's plate is drawn where the bar has its thumb.
    EXPECT_GT(ThumbWidthAt(image.get(), thumb, (thumb.top + thumb.bottom) / 2), 0);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
}

}  // namespace
