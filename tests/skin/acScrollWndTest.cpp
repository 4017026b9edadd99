// Skinned scroll bars on a foreign window of the headless display: thumb
// and hit-test tables, the client size the system would give, an arrow
// held on the virtual clock, thumb drags counted from nMin, the bars'
// pixels in their states, and the arrows pointing outward from the middles
// of their end squares, the grips in the thumbs' middles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/windows/acSBUtils.h"
#include "tests/skin/AdapterTestSupport.h"
#include "support/ExternalTool.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skin::TacScrollBar;
using skin::TacScrollWnd;

struct TScroll {
  win::UINT Msg;
  int Code, Pos;
  uint64_t Time;
};
std::vector<TScroll> Scrolls;

win::LRESULT ScrolledProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_VSCROLL || Msg == win::WM_HSCROLL) {
    Scrolls.push_back({Msg, int(WParam & 0xFFFF), int((WParam >> 16) & 0xFFFF), win::display::Headless().NowMs()});
    return 0;
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Class, registered with Proc unless this process already has it.
const char* ClassOf(const char* Class, win::WNDPROC Proc) {
  win::WNDCLASSA known{};
  if (!win::GetClassInfoA(nullptr, Class, &known)) {
    win::WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = Class;
    EXPECT_NE(win::RegisterClassA(&wc), 0);
  }
  return Class;
}

// A popup of class Class (registered with Proc) with both bars over 0..Max,
// a page of 10.
win::HWND CreateScrolledOf(const char* Class, win::WNDPROC Proc, int X, int Y, int W, int H, int Max,
                           win::DWORD Scrollbars, win::DWORD ExStyle) {
  win::HWND wnd = win::CreateWindowExA(ExStyle, ClassOf(Class, Proc), "", win::WS_POPUP | win::WS_BORDER | Scrollbars, X, Y, W, H,
                                       nullptr, nullptr, nullptr, nullptr);
  win::SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS;
  info.nMin = 0;
  info.nMax = Max;
  info.nPage = 10;
  win::SetScrollInfo(wnd, win::SB_VERT, &info, win::FALSE);
  win::SetScrollInfo(wnd, win::SB_HORZ, &info, win::FALSE);
  return wnd;
}

win::HWND CreateScrolledWindow(int X, int Y, int W, int H, win::DWORD Scrollbars = win::WS_VSCROLL | win::WS_HSCROLL,
                               win::DWORD ExStyle = 0) {
  return CreateScrolledOf("TestScrolledWindow", ScrolledProc, X, Y, W, H, 99, Scrollbars, ExStyle);
}

using skintest::Pump;

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scrolls.clear();
    Display.SetAutoAdvance(false);
  }
  void TearDown() override { Display.SetAutoAdvance(true); }
  // A skinned window: its adapter, freed with the window.
  TacScrollWnd* Adapt(win::HWND Wnd) {
    auto* adapter = rtl::Create<TacScrollWnd>(Wnd, true, "EDIT", Skin.get(), nullptr);
    Adapters.emplace_back(adapter);
    return adapter;
  }

  // The window adapted and shown: its adapter, vertical bar and the bar's
  // thumb (size and top).
  struct TShownBar {
    TacScrollWnd* Adapter;
    win::RECT Bar;
    int Size, Pos;
  };
  TShownBar ShowAdapted(win::HWND Wnd) {
    TShownBar shown{Adapt(Wnd), {}, 0, 0};
    win::ShowWindow(Wnd, win::SW_SHOWNA);
    Pump();
    shown.Bar = shown.Adapter->GetVertBarRect();
    skin::CalcThumb(*shown.Adapter->VBar, shown.Bar, shown.Size, shown.Pos);
    return shown;
  }

  win::display::THeadlessDisplay& Display = win::display::Headless();
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  std::vector<rtl::TOwnedPtr<TacScrollWnd>> Adapters;
};

TEST(ScrollBarGeometry, ThumbAndHitTestTables) {
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  TacScrollBar bar;
  bar.BarKind = win::SB_HORZ;
  bar.ScrollInfo.nMin = 0;
  bar.ScrollInfo.nMax = 99;
  bar.ScrollInfo.nPage = 10;
  const win::RECT r{0, 0, 200, a};
  int size = 0, pos = 0;
  skin::CalcThumb(bar, r, size, pos);
  const int space = 200 - 2 * a;
  EXPECT_EQ(size, std::max(gui::MulDiv(10, space, 100), 10));
  EXPECT_EQ(pos, a);
  struct TCase {
    int X, Part;
  } cases[] = {{a / 2, skin::spFirstArrow}, {200 - a / 2, skin::spSecondArrow}, {a + 1, skin::spThumb},
               {a + size, skin::spPageAfter}, {199, skin::spSecondArrow}, {-1, skin::spNone}};
  for (const auto& c : cases) EXPECT_EQ(skin::HitTestBar(bar, r, {c.X, a / 2}), c.Part) << c.X;
  EXPECT_EQ(skin::HitTestBar(bar, r, {100, a}), skin::spNone);  // below the bar
  // At the end of the range the thumb ends at the second arrow.
  bar.ScrollInfo.nPos = 90;
  skin::CalcThumb(bar, r, size, pos);
  EXPECT_EQ(pos + size, 200 - a);
  EXPECT_EQ(skin::HitTestBar(bar, r, {a + 2, a / 2}), skin::spPageBefore);
  // Too short for two arrows: half-length arrows and no thumb.
  const win::RECT shortBar{0, 0, 2 * a - 2, a};
  EXPECT_EQ(skin::HitTestBar(bar, shortBar, {a - 2, 0}), skin::spFirstArrow);
  EXPECT_EQ(skin::HitTestBar(bar, shortBar, {a - 1, 0}), skin::spSecondArrow);
  // nPage 0: a thumb as long as an arrow; an empty range: none.
  bar.ScrollInfo.nPage = 0;
  skin::CalcThumb(bar, r, size, pos);
  EXPECT_EQ(size, a);
  bar.ScrollInfo.nPage = 10;
  bar.ScrollInfo.nMax = -1;
  skin::CalcThumb(bar, r, size, pos);
  EXPECT_EQ(size, 0);
}

// Ranges over the whole 32-bit span: the thumb keeps its least size and
// travels the track from end to end.
TEST(ScrollBarGeometry, TheThumbOverTheWholeIntegerRange) {
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  const int space = 200 - 2 * a;
  constexpr int lo = -2147483647 - 1, hi = 2147483647;
  struct TCase {
    const char* Name;
    int Min, Max;
    unsigned Page;
    int Pos, Size, Position, Slack;
  } cases[] = {
      {"page 10 at the start", lo + 1, hi - 1, 10, lo + 1, 10, a, 0},
      {"page 10 at the end", lo + 1, hi - 1, 10, hi - 10, 10, 200 - a - 10, 0},
      {"page 10 in the middle", lo + 1, hi - 1, 10, 0, 10, a + (space - 10) / 2, 1},
      {"page 0 at the end", lo + 1, hi - 1, 0, hi - 1, a, 200 - 2 * a, 0},
      {"page 0 in the middle", lo + 1, hi - 1, 0, 0, a, a + (space - a) / 2, 1},
      {"half the span as a page", lo, hi, 0x80000000u, lo, space / 2, a, 0},
      {"half the span at the end", lo, hi, 0x80000000u, 0, space / 2, 200 - a - space / 2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TacScrollBar bar;
    bar.BarKind = win::SB_HORZ;
    bar.ScrollInfo.nMin = c.Min;
    bar.ScrollInfo.nMax = c.Max;
    bar.ScrollInfo.nPage = c.Page;
    bar.ScrollInfo.nPos = c.Pos;
    int size = -1, pos = -1;
    skin::CalcThumb(bar, win::RECT{0, 0, 200, a}, size, pos);
    EXPECT_EQ(size, c.Size);
    EXPECT_NEAR(pos, c.Position, c.Slack);
  }
}

TEST_F(ScrollBarTest, TheClientAreaIsWhatTheSystemWouldGive) {
  win::HWND plain = CreateScrolledWindow(10, 10, 200, 150);
  win::HWND skinned = CreateScrolledWindow(10, 10, 200, 150);
  TacScrollWnd* adapter = Adapt(skinned);
  win::RECT a{}, b{};
  win::GetClientRect(plain, &a);
  win::GetClientRect(skinned, &b);
  EXPECT_EQ(b.right, a.right);
  EXPECT_EQ(b.bottom, a.bottom);
  EXPECT_TRUE(adapter->HBar->Shown && adapter->VBar->Shown);
  EXPECT_EQ(adapter->NcLeft, 1);  // the border
  EXPECT_EQ(adapter->NcBottom, 1);
  // A window too low for a horizontal bar gets none.
  win::HWND low = CreateScrolledWindow(10, 10, 200, 10);
  TacScrollWnd* lowAdapter = Adapt(low);
  EXPECT_FALSE(lowAdapter->HBar->Shown);
  for (win::HWND w : {plain, skinned, low}) win::DestroyWindow(w);
}

TEST_F(ScrollBarTest, AFrameworkControlGetsItsWindowMethodBack) {
  skintest::TTestForm form;
  auto* list = form.Add<gui::TListBox>(nullptr, "", 10, 10, 120, 80);
  for (int i = 0; i < 40; ++i) list->Items()->Add("line " + std::to_string(i));
  const win::TWndMethod original = list->WindowProc();
  auto* data = rtl::Create<skin::TsCommonData>(list, false);
  TacScrollWnd* adapter = rtl::Create<TacScrollWnd>(list->Handle(), true, "EDIT", Skin.get(), data);
  EXPECT_FALSE(list->WindowProc() == original);
  EXPECT_EQ(skin::SendSkinCommand(list->Handle(), skin::scIsSkinned, 0), 1);
  EXPECT_EQ(skin::GetScrollBarOfWindow(list->Handle(), win::SB_VERT), adapter->VBar);
  EXPECT_TRUE(skin::SetMinThumbSize(list->Handle(), 3, 14));
  EXPECT_EQ(adapter->HBar->MinThumbSize, 14);
  // A kind of neither bar sets nothing, and says so.
  for (const rtl::Integer kind : {-1, 2, 4}) EXPECT_FALSE(skin::SetMinThumbSize(list->Handle(), kind, 20));
  EXPECT_EQ(adapter->HBar->MinThumbSize, 14);
  EXPECT_EQ(adapter->VBar->MinThumbSize, 14);
  EXPECT_TRUE(skin::UnhookScrollAdapter(list->Handle(), false, false, adapter));
  EXPECT_TRUE(list->WindowProc() == original);
  EXPECT_TRUE(adapter->Unhooked);
  EXPECT_EQ(adapter->VBar, nullptr);
  EXPECT_EQ(skin::GetAdapterOfWindow(list->Handle()), nullptr);
  EXPECT_EQ(skin::SendSkinCommand(list->Handle(), skin::scIsSkinned, 0), 0);
  skin::UnhookScrollAdapter(list->Handle(), true, false, adapter);
  EXPECT_EQ(adapter, nullptr);
  data->Free();
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsOnTheVirtualClock) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  TacScrollWnd* adapter = Adapt(wnd);
  win::ShowWindow(wnd, win::SW_SHOWNA);
  Pump();
  const win::RECT bar = adapter->GetVertBarRect();
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  const win::POINT down{(bar.left + bar.right) / 2, bar.bottom - a / 2};
  Display.InjectMouseDown(down.x, down.y);
  Pump();
  ASSERT_EQ(Scrolls.size(), 1u);
  const uint64_t start = Scrolls[0].Time;
  for (int t = 0; t < 480; t += 5) {
    Display.AdvanceClock(5);
    Pump();
  }
  Display.InjectMouseUp(down.x, down.y);
  Pump();
  std::vector<std::pair<int, uint64_t>> seen;
  for (const auto& s : Scrolls) seen.emplace_back(s.Code, s.Time - start);
  // The first repeat only arms the faster timer.
  const std::vector<std::pair<int, uint64_t>> expected = {
      {win::SB_LINEDOWN, 0}, {win::SB_LINEDOWN, 355}, {win::SB_LINEDOWN, 410}, {win::SB_LINEDOWN, 465},
      {win::SB_ENDSCROLL, 480}};
  EXPECT_EQ(seen, expected);
  win::DestroyWindow(wnd);
}

// A window that destroys itself at the first scroll message it hears (as
// a program's OnScroll may), noting those it hears after its WM_DESTROY.
bool gDying = false;
int gScrollsWhileDying = 0;
win::LRESULT DyingProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_DESTROY) gDying = true;
  if (Msg == win::WM_VSCROLL || Msg == win::WM_HSCROLL) {
    if (gDying) {
      ++gScrollsWhileDying;
    } else {
      win::DestroyWindow(Wnd);
    }
    return 0;
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Destroyed by its handler of an arrow's first scroll, while the arrow is
// held, the window hears nothing more (its handlers would run half
// destroyed), and the press is over.
TEST_F(ScrollBarTest, AWindowDestroyedWhileAnArrowIsHeldHearsNoMoreScrolling) {
  gDying = false;
  gScrollsWhileDying = 0;
  win::HWND wnd = CreateScrolledOf("TestDyingScrolled", DyingProc, 100, 100, 200, 300, 99,
                                   win::WS_VSCROLL | win::WS_HSCROLL, 0);
  TShownBar shown = ShowAdapted(wnd);
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  Display.InjectMouseDown((shown.Bar.left + shown.Bar.right) / 2, shown.Bar.bottom - a / 2);
  Pump();
  EXPECT_TRUE(gDying);
  EXPECT_FALSE(win::IsWindow(wnd));
  EXPECT_EQ(gScrollsWhileDying, 0);
  EXPECT_EQ(skin::ScrollTrackState.ClickedPart, skin::spNone);
  EXPECT_EQ(win::GetCapture(), nullptr);
  Display.InjectMouseUp(0, 0);
  Pump();
}

TEST_F(ScrollBarTest, AnArrowDraggedOffAndBackStopsAndResumesRepeating) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  TacScrollWnd* adapter = Adapt(wnd);
  win::ShowWindow(wnd, win::SW_SHOWNA);
  Pump();
  const win::RECT bar = adapter->GetVertBarRect();
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  const win::POINT up{(bar.left + bar.right) / 2, bar.top + a / 2};
  Display.InjectMouseDown(up.x, up.y);
  Pump();
  ASSERT_EQ(Scrolls.size(), 1u);
  const uint64_t start = Scrolls[0].Time;
  auto runTo = [&](uint64_t Ms) {
    while (Display.NowMs() - start < Ms) {
      Display.AdvanceClock(5);
      Pump();
    }
  };
  runTo(320);
  Display.InjectMouseMove(up.x + 100, up.y);  // off the bar
  Pump();
  EXPECT_EQ(skin::ScrollTrackState.PartUnderMouse, skin::spNone);
  runTo(420);
  Display.InjectMouseMove(up.x, up.y);  // back on the arrow: pressed again
  Pump();
  EXPECT_EQ(skin::ScrollTrackState.PartUnderMouse, skin::spFirstArrow);
  runTo(480);
  Display.InjectMouseUp(up.x, up.y);
  Pump();
  std::vector<std::pair<int, uint64_t>> seen;
  for (const auto& s : Scrolls) seen.emplace_back(s.Code, s.Time - start);
  const std::vector<std::pair<int, uint64_t>> expected = {
      {win::SB_LINEUP, 0}, {win::SB_LINEUP, 465}, {win::SB_ENDSCROLL, 480}};
  EXPECT_EQ(seen, expected);
  win::DestroyWindow(wnd);
}

TEST_F(ScrollBarTest, ThumbDragsCountFromTheRangeStartAndStopAtTheLastPage) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  win::SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = win::SIF_RANGE | win::SIF_POS;
  info.nMin = 10;
  info.nMax = 109;
  info.nPos = 10;
  win::SetScrollInfo(wnd, win::SB_VERT, &info, win::FALSE);
  const auto [adapter, bar, size, pos] = ShowAdapted(wnd);
  const int x = (bar.left + bar.right) / 2, a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  Display.InjectMouseDown(x, pos + 2);
  Pump();
  Display.InjectMouseMove(x, pos + 52);
  Pump();
  const int travel = (bar.bottom - bar.top) - 2 * a - size;
  const int expected = 10 + gui::MulDiv(50, 109 - 10 + 1 - 10, travel);
  ASSERT_FALSE(Scrolls.empty());
  EXPECT_EQ(Scrolls.back().Code, win::SB_THUMBTRACK);
  EXPECT_EQ(Scrolls.back().Pos, expected);
  // Far past the end: the last page's position, never one beyond.
  Display.InjectMouseMove(x, bar.bottom + 100);
  Pump();
  EXPECT_EQ(Scrolls.back().Pos, 109 - 10 + 1);
  Display.InjectMouseUp(x, bar.bottom + 100);
  Pump();
  ASSERT_GE(Scrolls.size(), 2u);
  EXPECT_EQ(Scrolls[Scrolls.size() - 2].Code, win::SB_THUMBPOSITION);
  EXPECT_EQ(Scrolls[Scrolls.size() - 2].Pos, 100);
  EXPECT_EQ(Scrolls.back().Code, win::SB_ENDSCROLL);
  for (const auto& s : Scrolls) EXPECT_GE(s.Pos, s.Code == win::SB_ENDSCROLL ? 0 : 10);
  win::DestroyWindow(wnd);
}

TEST_F(ScrollBarTest, HoveringFollowsThePartUnderTheCursorUntilItLeavesTheBar) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  const auto [adapter, bar, size, pos] = ShowAdapted(wnd);
  const int x = (bar.left + bar.right) / 2;
  Display.InjectMouseMove(x, pos + size / 2);
  Pump();
  EXPECT_EQ(skin::ScrollTrackState.HoveredBar, win::SB_VERT);
  EXPECT_NE(skin::ScrollTrackState.HoverTimer, 0u);
  Display.AdvanceClock(25);
  Pump();
  EXPECT_EQ(skin::ScrollTrackState.HotPart, skin::spThumb);
  // The thumb shows hot (beside its grip).
  win::RECT window{};
  win::GetWindowRect(wnd, &window);
  auto image = skintest::Filled32(window.right - window.left, window.bottom - window.top, 0);
  adapter->PaintScrollBars(image->Canvas()->Handle());
  EXPECT_EQ(skintest::At(image.get(), bar.left + 2 - window.left, pos + size / 2 - window.top) & 0xFFFFFF, 0xA0A0A0u);
  Display.InjectMouseMove(10, 10);  // away from the window
  Pump();
  Display.AdvanceClock(25);
  Pump();
  EXPECT_EQ(skin::ScrollTrackState.HoveredBar, skin::spNone);
  EXPECT_EQ(skin::ScrollTrackState.HoverTimer, 0u);
  skin::ScrollTrackState = {};
  win::DestroyWindow(wnd);
}

// A bar is the same wherever it lies in its window: with a textured track
// and a see-through thumb, the bar on the left edge and the one on the
// right show the same pixels (the thumb over the track under it).
TEST_F(ScrollBarTest, ABarLooksTheSameOnEitherSide) {
  testsupport::ScratchFolder folder;
  skintest::CopyDefaultSkin(folder, {{"SCROLLBAR1H", "IMAGEPERCENT=100\nPATTERN=!TRACK.BMP!1!0!1!0!0!0!0!0"},
                                     {"SCROLLSLIDERH", "TRANSPARENCY=50"}});
  auto track = skintest::MakeBitmap32(
      7, 5, [](int x, int y) { return 0xFF000000u | uint32_t(x * 36) << 16 | uint32_t(y * 50) << 8 | 0x40; });
  track->SetPixelFormat(gui::pf24bit);
  track->SaveToFile(folder / "Default/TRACK.BMP");
  // The only manager, and so the default one.
  Skin.reset();
  Skin = skintest::LoadSkin(folder.Path(), "Default");

  std::vector<std::vector<uint32_t>> bars;
  for (const win::DWORD exStyle : {win::DWORD(0), win::WS_EX_LEFTSCROLLBAR}) {
    win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300, win::WS_VSCROLL, exStyle);
    win::SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = win::SIF_POS;
    info.nPos = 30;
    win::SetScrollInfo(wnd, win::SB_VERT, &info, win::FALSE);
    TacScrollWnd* adapter = Adapt(wnd);
    win::ShowWindow(wnd, win::SW_SHOWNA);
    Pump();
    win::RECT window{};
    win::GetWindowRect(wnd, &window);
    auto image = skintest::Filled32(window.right - window.left, window.bottom - window.top, 0);
    adapter->PaintScrollBars(image->Canvas()->Handle());
    win::RECT bar = adapter->GetVertBarRect();
    win::OffsetRect(&bar, -window.left, -window.top);
    std::vector<uint32_t> pixels;
    for (int y = bar.top; y < bar.bottom; ++y)
      for (int x = bar.left; x < bar.right; ++x) pixels.push_back(skintest::At(image.get(), x, y) & 0xFFFFFF);
    bars.push_back(pixels);
    win::DestroyWindow(wnd);
  }
  ASSERT_EQ(bars[0].size(), bars[1].size());
  EXPECT_GT(bars[0].size(), 100u);
  int differing = 0;
  for (size_t i = 0; i < bars[0].size(); ++i) differing += bars[0][i] != bars[1][i];
  EXPECT_EQ(differing, 0);
}

TEST_F(ScrollBarTest, BarsShowTheSkinsPartsInTheirStates) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  TacScrollWnd* adapter = Adapt(wnd);
  win::ShowWindow(wnd, win::SW_SHOWNA);
  Pump();
  win::RECT window{};
  win::GetWindowRect(wnd, &window);
  auto image = skintest::Filled32(window.right - window.left, window.bottom - window.top, 0);
  win::RECT bar = adapter->GetVertBarRect();
  win::OffsetRect(&bar, -window.left, -window.top);
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  const int x = (bar.left + bar.right) / 2;
  auto paint = [&] {
    adapter->PaintScrollBars(image->Canvas()->Handle());
    // The arrow button's face beside its arrow.
    return std::vector<uint32_t>{skintest::At(image.get(), bar.left + 2, bar.top + a / 2) & 0xFFFFFF,
                                 skintest::At(image.get(), x, bar.top + a + 5) & 0xFFFFFF,
                                 skintest::At(image.get(), x, bar.bottom - a - 5) & 0xFFFFFF};
  };
  // Normal: the arrow button, the thumb at the top, the track below it.
  EXPECT_EQ(paint(), (std::vector<uint32_t>{0xE0E0E0, 0xC0C0C0, 0xE8E8E8}));
  // The first arrow pressed and the page area after the thumb pressed
  // take the hot colours.
  skin::ScrollTrackState.Window = wnd;
  skin::ScrollTrackState.ActiveBar = win::SB_VERT;
  skin::ScrollTrackState.PartUnderMouse = skin::spFirstArrow;
  EXPECT_EQ(paint()[0], 0xC8D8F7u);
  skin::ScrollTrackState.PartUnderMouse = skin::spPageAfter;
  EXPECT_EQ(paint()[2], 0xD0D0D0u);
  skin::ScrollTrackState = {};
  // A disabled bar fades toward the window's background (white): lighter
  // than the enabled track, and no thumb.
  const uint32_t track = paint()[2];
  win::EnableScrollBar(wnd, win::SB_VERT, win::ESB_DISABLE_BOTH);
  const std::vector<uint32_t> disabled = paint();
  for (int c = 0; c < 3; ++c) EXPECT_GT(skintest::Channel(disabled[2], c), skintest::Channel(track, c));
  EXPECT_EQ(disabled[1], disabled[2]);
  win::DestroyWindow(wnd);
}

TEST_F(ScrollBarTest, ArrowsPointOutwardFromTheMiddleOfTheirEndSquaresInEveryState) {
  win::HWND wnd = CreateScrolledWindow(100, 100, 200, 300);
  TacScrollWnd* adapter = Adapt(wnd);
  win::ShowWindow(wnd, win::SW_SHOWNA);
  Pump();
  win::RECT window{};
  win::GetWindowRect(wnd, &window);
  auto image = skintest::Filled32(window.right - window.left, window.bottom - window.top, 0);
  const int a = win::GetSystemMetrics(win::SM_CXHSCROLL);
  win::RECT vbar = adapter->GetVertBarRect(), hbar = adapter->GetHorzBarRect();
  win::OffsetRect(&vbar, -window.left, -window.top);
  win::OffsetRect(&hbar, -window.left, -window.top);
  struct TEnd {
    int Bar, Part;
    win::RECT Square;
    char Points;
  } ends[] = {
      {win::SB_VERT, skin::spFirstArrow, {vbar.left, vbar.top, vbar.right, vbar.top + a}, 'U'},
      {win::SB_VERT, skin::spSecondArrow, {vbar.left, vbar.bottom - a, vbar.right, vbar.bottom}, 'D'},
      {win::SB_HORZ, skin::spFirstArrow, {hbar.left, hbar.top, hbar.left + a, hbar.bottom}, 'L'},
      {win::SB_HORZ, skin::spSecondArrow, {hbar.right - a, hbar.top, hbar.right, hbar.bottom}, 'R'},
  };
  for (const TEnd& end : ends) {
    for (int state = 0; state < 3; ++state) {
      SCOPED_TRACE(testing::Message() << end.Points << " state " << state);
      skin::ScrollTrackState = {};
      if (state > 0) {
        skin::ScrollTrackState.Window = wnd;
        skin::ScrollTrackState.HoveredBar = end.Bar;
        skin::ScrollTrackState.HotPart = end.Part;
        if (state == 2) {
          skin::ScrollTrackState.ActiveBar = end.Bar;
          skin::ScrollTrackState.PartUnderMouse = end.Part;
        }
      }
      adapter->PaintScrollBars(image->Canvas()->Handle());
      const skintest::TArrow arrow = skintest::FindArrow(image.get(), end.Square, skintest::kArrowInk[state]);
      ASSERT_FALSE(arrow.Box.Empty());
      EXPECT_EQ(arrow.Points, end.Points);
      EXPECT_TRUE(skintest::CentredIn(arrow.Box, end.Square))
          << arrow.Box.Left << "," << arrow.Box.Top << "-" << arrow.Box.Right << "," << arrow.Box.Bottom;
    }
  }
  skin::ScrollTrackState = {};
  // The thumbs carry their grips in their middles: three lines across.
  const struct {
    win::RECT Bar;
    int W, H;
  } thumbs[] = {{{vbar.left, vbar.top + a, vbar.right, vbar.bottom - a}, 7, 5},
                {{hbar.left + a, hbar.top, hbar.right - a, hbar.bottom}, 5, 7}};
  for (const auto& t : thumbs) {
    const skintest::TBox thumb = skintest::ColorBox(image.get(), t.Bar, 0xC0C0C0);
    const skintest::TBox grip = skintest::ColorBox(image.get(), t.Bar, skintest::kArrowInk[0]);
    ASSERT_FALSE(grip.Empty());
    EXPECT_EQ(grip.Right - grip.Left, t.W);
    EXPECT_EQ(grip.Bottom - grip.Top, t.H);
    EXPECT_TRUE(skintest::CentredIn(grip, {thumb.Left, thumb.Top, thumb.Right, thumb.Bottom}));
  }
  // Disabled, the arrows still show, faded with the bar.
  win::EnableScrollBar(wnd, win::SB_VERT, win::ESB_DISABLE_BOTH);
  adapter->PaintScrollBars(image->Canvas()->Handle());
  const int x = (vbar.left + vbar.right) / 2;
  EXPECT_NE(skintest::At(image.get(), x, vbar.top + a / 2), skintest::At(image.get(), vbar.left + 2, vbar.top + a / 2));
  EXPECT_LT(skintest::Channel(skintest::At(image.get(), x, vbar.top + a / 2), 1),
            skintest::Channel(skintest::At(image.get(), vbar.left + 2, vbar.top + a / 2), 1));
  win::DestroyWindow(wnd);
}

}  // namespace

namespace {

int gTimerTicks = 0;
win::LRESULT CountTimersProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == win::WM_TIMER) ++gTimerTicks;
  return ScrolledProc(Wnd, Msg, WParam, LParam);
}

// A window whose adapter goes (the skin goes) while one of its bars is
// hovered: the hover timer the adapter started on it stops, so the window's
// own procedure never gets its ticks, and another window's bar hovered next
// shows hot.
TEST_F(ScrollBarTest, AnAdapterGoneWhileItsBarIsHoveredLeavesNoTimerTicking) {
  skin::ScrollTrackState = {};
  win::HWND first = CreateScrolledWindow(100, 100, 200, 300);
  win::HWND second = CreateScrolledWindow(400, 100, 200, 300);
  TacScrollWnd* a = Adapt(first);
  TacScrollWnd* b = Adapt(second);
  win::ShowWindow(first, win::SW_SHOWNA);
  win::ShowWindow(second, win::SW_SHOWNA);
  Pump();
  for (TacScrollWnd* adapter : {a, b}) {
    const win::RECT bar = adapter->GetVertBarRect();
    int size = 0, pos = 0;
    skin::CalcThumb(*adapter->VBar, bar, size, pos);
    Display.InjectMouseMove((bar.left + bar.right) / 2, pos + size / 2);
    Pump();
    Display.AdvanceClock(25);
    Pump();
    if (adapter != a) continue;
    ASSERT_EQ(skin::ScrollTrackState.HotPart, skin::spThumb);
    std::erase_if(Adapters, [a](const auto& p) { return p.get() == a; });
    win::SetWindowLongPtrA(first, win::GWL_WNDPROC, win::LONG_PTR(CountTimersProc));
  }
  EXPECT_EQ(skin::ScrollTrackState.Window, second);
  EXPECT_EQ(skin::ScrollTrackState.HotPart, skin::spThumb);
  gTimerTicks = 0;
  for (int i = 0; i < 5; ++i) {
    Display.AdvanceClock(25);
    Pump();
  }
  EXPECT_EQ(gTimerTicks, 0);
  skin::ScrollTrackState = {};
  win::DestroyWindow(first);
  win::DestroyWindow(second);
}

}  // namespace

namespace {

// A window that takes wide positions: it answers "before scroll" with 1
// and keeps the whole scroll messages and the non-client clicks it gets.
struct TWide {
  win::UINT Msg;
  win::WPARAM WParam;
  win::LPARAM LParam;
};
std::vector<TWide> gWideMessages;
bool gAnswersWide = true;
win::LRESULT WideProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  if (Msg == skin::SkinCommandMessage && skin::SkinCommandOf(WParam) == skin::scBeforeScroll) return gAnswersWide ? 1 : 0;
  if (Msg == win::WM_VSCROLL || Msg == win::WM_HSCROLL || Msg == win::WM_NCRBUTTONDOWN ||
      Msg == win::WM_NCRBUTTONUP || Msg == win::WM_NCMBUTTONDOWN || Msg == win::WM_NCMBUTTONUP) {
    gWideMessages.push_back({Msg, WParam, LParam});
    if (Msg == win::WM_VSCROLL || Msg == win::WM_HSCROLL) return 0;
  }
  return win::DefWindowProcA(Wnd, Msg, WParam, LParam);
}

win::HWND CreateWideWindow(int X, int Y, int W, int H, int Max) {
  return CreateScrolledOf("TestWideScrolled", WideProc, X, Y, W, H, Max, win::WS_VSCROLL | win::WS_HSCROLL, 0);
}

// Thumb positions past 16 bits: a window answering "before scroll" with 1
// gets them whole in lParam; any other gets 65535 in wParam's high word
// and the position in its scroll information, the same value.
TEST_F(ScrollBarTest, PositionsPastSixteenBitsReachAWideWindowWhole) {
  skin::ScrollTrackState = {};
  const int max = 300000;
  std::vector<int> tracked[2];
  for (const bool wide : {true, false}) {
    gAnswersWide = wide;
    gWideMessages.clear();
    win::HWND wnd = CreateWideWindow(100, 100, 200, 300, max);
    const auto [adapter, bar, size, pos] = ShowAdapted(wnd);
    const int x = (bar.left + bar.right) / 2;
    Display.InjectMouseDown(x, pos + 2);
    Pump();
    for (const int y : {pos + 60, pos + 120, int(bar.bottom) + 100}) {
      Display.InjectMouseMove(x, y);
      Pump();
      ASSERT_FALSE(gWideMessages.empty());
      const TWide& m = gWideMessages.back();
      ASSERT_EQ(m.WParam & 0xFFFF, win::WPARAM(win::SB_THUMBTRACK));
      int value = 0;
      if (wide) {
        value = int(m.LParam);
      } else {
        EXPECT_EQ(m.LParam, 0);
        win::SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = win::SIF_POS;
        win::GetScrollInfo(wnd, win::SB_VERT, &info);
        value = info.nPos;
      }
      EXPECT_EQ((m.WParam >> 16) & 0xFFFF, win::WPARAM(value > 65535 ? 65535 : value)) << y;
      tracked[wide ? 0 : 1].push_back(value);
    }
    Display.InjectMouseUp(x, bar.bottom + 100);
    Pump();
    // The release's thumb position is whole too.
    const auto thumbPosition = std::find_if(gWideMessages.begin(), gWideMessages.end(), [](const TWide& m) {
      return (m.WParam & 0xFFFF) == win::SB_THUMBPOSITION;
    });
    ASSERT_NE(thumbPosition, gWideMessages.end());
    if (wide) {
      EXPECT_EQ(int(thumbPosition->LParam), tracked[0].back());
    }
    win::DestroyWindow(wnd);
  }
  EXPECT_EQ(tracked[0], tracked[1]);
  ASSERT_EQ(tracked[0].size(), 3u);
  EXPECT_GT(tracked[0][1], 65535);
  EXPECT_GT(tracked[0][2], max / 2);
  gAnswersWide = true;
  skin::ScrollTrackState = {};
}

// Right and middle clicks on a bar never reach the window; elsewhere they
// do. The corner square between the bars answers as the size grip of a
// window without parent, on the right or (left-side bar) the left.
TEST_F(ScrollBarTest, BarsSwallowOtherClicksAndTheCornerIsTheGrip) {
  gWideMessages.clear();
  win::HWND wnd = CreateWideWindow(100, 100, 200, 300, 99);
  TacScrollWnd* adapter = Adapt(wnd);
  win::ShowWindow(wnd, win::SW_SHOWNA);
  Pump();
  for (const win::UINT msg : {win::WM_NCRBUTTONDOWN, win::WM_NCRBUTTONUP, win::WM_NCMBUTTONDOWN, win::WM_NCMBUTTONUP})
    for (const win::WPARAM hit : {win::WPARAM(win::HTVSCROLL), win::WPARAM(win::HTHSCROLL), win::WPARAM(win::HTCAPTION)}) {
      gWideMessages.clear();
      win::SendMessageA(wnd, msg, hit, 0);
      EXPECT_EQ(gWideMessages.size(), hit == win::HTCAPTION ? 1u : 0u) << msg << " " << hit;
    }
  const int vw = win::GetSystemMetrics(win::SM_CXVSCROLL), hh = win::GetSystemMetrics(win::SM_CYHSCROLL);
  const auto Hit = [](win::HWND W, int X, int Y) {
    return win::SendMessageA(W, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(X), win::WORD(Y)));
  };
  // The window's rectangle less its 1-pixel border: the corner is the last
  // bar-wide square at the bottom.
  win::RECT r{};
  win::GetWindowRect(wnd, &r);
  EXPECT_EQ(Hit(wnd, r.right - 2, r.bottom - 2), win::HTBOTTOMRIGHT);
  EXPECT_EQ(Hit(wnd, r.right - 1 - vw, r.bottom - 1 - hh), win::HTBOTTOMRIGHT);
  EXPECT_EQ(Hit(wnd, r.right - 2 - vw, r.bottom - 2), win::HTHSCROLL);
  EXPECT_EQ(Hit(wnd, r.right - 2, r.bottom - 2 - hh), win::HTVSCROLL);
  EXPECT_NE(Hit(wnd, r.left + 2, r.bottom - 2), win::HTBOTTOMRIGHT);
  win::DestroyWindow(wnd);

  // The bar on the left: the corner at the bottom-left.
  win::HWND left = CreateWideWindow(100, 100, 200, 300, 99);
  win::SetWindowLongA(left, win::GWL_EXSTYLE, win::WS_EX_LEFTSCROLLBAR);
  TacScrollWnd* leftAdapter = Adapt(left);
  win::ShowWindow(left, win::SW_SHOWNA);
  Pump();
  ASSERT_TRUE(leftAdapter->BarOnLeft);
  win::GetWindowRect(left, &r);
  EXPECT_EQ(Hit(left, r.left + 1, r.bottom - 2), win::HTBOTTOMRIGHT);
  EXPECT_EQ(Hit(left, r.left + vw, r.bottom - 1 - hh), win::HTBOTTOMRIGHT);
  EXPECT_EQ(Hit(left, r.left + 1, r.bottom - 2 - hh), win::HTVSCROLL);
  EXPECT_EQ(Hit(left, r.left + 1 + vw, r.bottom - 2), win::HTHSCROLL);
  EXPECT_NE(Hit(left, r.right - 2, r.bottom - 2), win::HTBOTTOMRIGHT);
  win::DestroyWindow(left);
  (void)adapter;
}

// As a child the grip answers only where a drag would size the top-level
// parent: in its client area's bottom corner on the bar's side.
TEST_F(ScrollBarTest, AChildsGripAnswersOnlyAtItsParentsCorner) {
  const char* wide = ClassOf("TestWideScrolled", WideProc);
  win::HWND parent =
      win::CreateWindowExA(0, wide, "", win::WS_POPUP, 50, 50, 400, 400, nullptr, nullptr, nullptr, nullptr);
  win::ShowWindow(parent, win::SW_SHOWNA);
  win::RECT pc{};
  win::GetClientRect(parent, &pc);
  struct TCase {
    int X, Y;
    win::DWORD ExStyle;
    bool Grip;
  };
  const TCase cases[] = {
      {pc.right - 150, pc.bottom - 120, 0, true},                    // at the bottom-right
      {pc.right - 160, pc.bottom - 120, 0, false},                   // short of the right
      {pc.right - 150, pc.bottom - 130, 0, false},                   // short of the bottom
      {0, pc.bottom - 120, win::WS_EX_LEFTSCROLLBAR, true},          // bar on the left, at the bottom-left
      {pc.right - 150, pc.bottom - 120, win::WS_EX_LEFTSCROLLBAR, false},
  };
  for (const TCase& c : cases) {
    win::HWND child = win::CreateWindowExA(c.ExStyle, wide, "",
                                           win::WS_CHILD | win::WS_BORDER | win::WS_VSCROLL | win::WS_HSCROLL, c.X, c.Y,
                                           150, 120, parent, nullptr, nullptr, nullptr);
    TacScrollWnd* a = Adapt(child);
    win::ShowWindow(child, win::SW_SHOWNA);
    Pump();
    ASSERT_TRUE(a->HBar->Shown && a->VBar->Shown);
    const win::RECT h = a->GetHorzBarRect(), v = a->GetVertBarRect();
    const int cx = c.ExStyle ? (v.left + v.right) / 2 : (h.right + v.right) / 2, cy = (h.top + h.bottom) / 2;
    const win::LRESULT code =
        win::SendMessageA(child, win::WM_NCHITTEST, 0, win::MAKELPARAM(win::WORD(cx), win::WORD(cy)));
    EXPECT_EQ(code == win::HTBOTTOMRIGHT, c.Grip) << c.X << "," << c.Y << " ex " << c.ExStyle << " code " << code;
    win::DestroyWindow(child);
  }
  win::DestroyWindow(parent);
}

}  // namespace
