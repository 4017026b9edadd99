// Up-down controls and track bars as a user drives them: the arrows and
// their acceleration, the buddy edit, the track bar's keys, thumb drag and
// paging, with the notifications the parent hears in order, and the
// geometry the skinned adapters read.
#include <climits>

#include "platform/win/controls/Edit.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

class UpDownTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
        const auto* nm = reinterpret_cast<NMUPDOWN*>(l);
        Events.push_back("delta " + std::to_string(nm->iPos) + (nm->iDelta > 0 ? " +" : " ") + std::to_string(nm->iDelta));
        *r = Refuse;
        return true;
      }
      if (m == WM_VSCROLL || m == WM_HSCROLL) {
        const std::string bar = m == WM_VSCROLL ? "v" : "h";
        Events.push_back(LOWORD(w) == SB_ENDSCROLL ? bar + " end" : bar + " " + std::to_string(int16_t(HIWORD(w))));
        return true;
      }
      return false;
    };
  }
  HWND MakeUpDown(DWORD style, RECT r = {200, 20, 220, 50}) { return Make(UPDOWN_CLASSA, "", style, r, 300); }
  void ClickHalf(HWND u, bool first) {
    RECT c;
    GetClientRect(u, &c);
    const bool horz = GetWindowLongA(u, GWL_STYLE) & UDS_HORZ;
    const POINT p = horz ? POINT{first ? 3 : c.right - 3, c.bottom / 2} : POINT{c.right / 2, first ? 3 : c.bottom - 3};
    Press(u, p);
    Release(u, p);
  }
  LRESULT Refuse = 0;
};

TEST_F(UpDownTest, ArrowsStepWithinTheRangeAskingTheParentFirst) {
  HWND u = MakeUpDown(0);
  SendMessageA(u, UDM_SETRANGE32, 0, 3);
  SendMessageA(u, UDM_SETPOS32, 0, 2);
  ClickHalf(u, true);
  EXPECT_EQ(Events, (std::vector<std::string>{"delta 2 +1", "v 3", "v end"}));
  // At the upper end the arrow steps no further.
  Events.clear();
  ClickHalf(u, true);
  EXPECT_EQ(Events, (std::vector<std::string>{"v end"}));
  ClickHalf(u, false);
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 2);
  // A parent that answers non-zero to UDN_DELTAPOS keeps the position.
  Refuse = 1;
  Events.clear();
  ClickHalf(u, false);
  EXPECT_EQ(Events, (std::vector<std::string>{"delta 2 -1", "v end"}));
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 2);
  // UDS_WRAP goes round from the end to the start; UDS_HORZ steps up with
  // its right half and says so with WM_HSCROLL.
  Refuse = 0;
  HWND w = MakeUpDown(UDS_WRAP | UDS_HORZ, {240, 20, 280, 40});
  SendMessageA(w, UDM_SETRANGE32, 0, 2);
  Events.clear();
  ClickHalf(w, false);
  ClickHalf(w, false);
  ClickHalf(w, false);
  EXPECT_EQ(Events, (std::vector<std::string>{"delta 0 +1", "h 1", "h end", "delta 1 +1", "h 2", "h end",
                                              "delta 2 -2", "h 0", "h end"}));
  // The range as UDM_GETRANGE packs it: the upper end in the low word.
  EXPECT_EQ(SendMessageA(u, UDM_GETRANGE, 0, 0), MAKELONG(3, 0));
  EXPECT_EQ(SendMessageA(MakeUpDown(0, {300, 20, 320, 50}), UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
}

TEST_F(UpDownTest, HoldingAnArrowRepeatsAndSpeedsUp) {
  HWND u = MakeUpDown(0);
  SendMessageA(u, UDM_SETRANGE32, 0, 10000);
  const UDACCEL accel[] = {{0, 1}, {1, 10}};
  SendMessageA(u, UDM_SETACCEL, 2, LPARAM(accel));
  UDACCEL back[3] = {};
  EXPECT_EQ(SendMessageA(u, UDM_GETACCEL, 3, LPARAM(back)), 2);
  EXPECT_EQ(back[1].nInc, 10u);
  Press(u, {10, 3});
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 1);  // at once
  Hold(400);
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 1);  // the first repeat waits half a second
  Hold(500);  // to 0.9 s: repeats every 100 ms from 0.5 s, one each
  const LRESULT atOneSecond = SendMessageA(u, UDM_GETPOS32, 0, 0);
  EXPECT_GE(atOneSecond, 5);
  EXPECT_LE(atOneSecond, 7);
  Hold(600);  // past a second held: ten at a time
  EXPECT_GE(SendMessageA(u, UDM_GETPOS32, 0, 0), atOneSecond + 40);
  // The pressed half shows pushed; the other stays raised.
  EXPECT_EQ(Pixel(u, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_NE(Pixel(u, 0, 29), GetSysColor(COLOR_BTNSHADOW));
  Release(u, {10, 3});
  const LRESULT released = SendMessageA(u, UDM_GETPOS32, 0, 0);
  Hold(500);
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), released);
  EXPECT_EQ(Events.back(), "v end");
}

TEST_F(UpDownTest, BuddyEditShowsThePositionAndTakesTheArrowKeys) {
  HWND edit = Make(WC_EDIT, "", WS_BORDER, {20, 80, 120, 102}, 301);
  HWND u = Make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY, {0, 0, 16, 10}, 302);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(u, UDM_GETBUDDY, 0, 0)), edit);
  // The up-down takes its width from the edit's right end, at its height.
  RECT er, ur;
  GetWindowRect(edit, &er);
  GetWindowRect(u, &ur);
  EXPECT_EQ(er.right - er.left, 84);
  EXPECT_EQ(ur.left, er.right);
  EXPECT_EQ(ur.bottom - ur.top, 22);
  SendMessageA(u, UDM_SETRANGE32, 0, 5000);
  SendMessageA(u, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(GetWindowTextString(edit), "1,234");
  // What is typed counts as the position.
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  Type("2,500");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, LPARAM(&error)), 2500);
  EXPECT_FALSE(error);
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_DOWN);
  EXPECT_EQ(GetWindowTextString(edit), "2,501");
  SendMessageA(edit, EM_SETSEL, 0, -1);
  Type("many");
  SendMessageA(u, UDM_GETPOS32, 0, LPARAM(&error));
  EXPECT_TRUE(error);
  // Base 16 shows hexadecimal.
  SendMessageA(u, UDM_SETBASE, 16, 0);
  SendMessageA(u, UDM_SETPOS32, 0, 255);
  EXPECT_EQ(GetWindowTextString(edit), "0x00FF");
  // Once the up-down is gone the edit keeps its own procedure.
  DestroyWindow(u);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  Type("7");
  Key(VK_UP);
  EXPECT_EQ(GetWindowTextString(edit), "7");
}

class TrackBarTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    Parent = [this](UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m != WM_HSCROLL && m != WM_VSCROLL) return false;
      static const char* const kCodes[] = {"line-", "line+", "page-", "page+", "position", "track", "top", "bottom", "end"};
      std::string e = (m == WM_VSCROLL ? "v " : "") + std::string(kCodes[LOWORD(w)]);
      if (LOWORD(w) == TB_THUMBTRACK || LOWORD(w) == TB_THUMBPOSITION) e += " " + std::to_string(HIWORD(w));
      Events.push_back(e);
      return true;
    };
  }
  HWND MakeTrack(DWORD style, RECT r = {20, 20, 170, 65}) { return Make(TRACKBAR_CLASSA, "", style | WS_TABSTOP, r, 400); }
  RECT ChannelRect(HWND t) {
    RECT r;
    SendMessageA(t, TBM_GETCHANNELRECT, 0, LPARAM(&r));
    return r;
  }
  RECT ThumbRect(HWND t) {
    RECT r;
    SendMessageA(t, TBM_GETTHUMBRECT, 0, LPARAM(&r));
    return r;
  }
};

TEST_F(TrackBarTest, ChannelThumbAndTicksWhereTheyAreReported) {
  struct Case {
    DWORD Style;
    RECT Size;
    RECT Channel, Thumb;
    LRESULT Tics;
  };
  // 150 x 45 bars and their upright twins; ticks every 10 of 0..100.
  const Case cases[] = {
      {TBS_AUTOTICKS, {20, 20, 170, 65}, {8, 13, 142, 17}, {8, 4, 19, 27}, 11},
      {TBS_AUTOTICKS | TBS_BOTH, {20, 20, 170, 65}, {8, 17, 142, 21}, {8, 8, 19, 31}, 11},
      {TBS_AUTOTICKS | TBS_TOP, {20, 20, 170, 65}, {8, 17, 142, 21}, {8, 8, 19, 31}, 11},
      {TBS_NOTICKS, {20, 20, 170, 65}, {8, 13, 142, 17}, {8, 4, 19, 27}, 0},
      {TBS_VERT | TBS_AUTOTICKS, {200, 20, 245, 170}, {8, 13, 142, 17}, {4, 8, 27, 19}, 11},
      {TBS_VERT | TBS_BOTH, {200, 20, 245, 170}, {8, 17, 142, 21}, {8, 8, 31, 19}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << std::hex << c.Style);
    HWND t = MakeTrack(c.Style, c.Size);
    SendMessageA(t, TBM_SETTICFREQ, 10, 0);
    const RECT ch = ChannelRect(t), th = ThumbRect(t);
    EXPECT_EQ(std::vector<LONG>({ch.left, ch.top, ch.right, ch.bottom}),
              std::vector<LONG>({c.Channel.left, c.Channel.top, c.Channel.right, c.Channel.bottom}));
    EXPECT_EQ(std::vector<LONG>({th.left, th.top, th.right, th.bottom}),
              std::vector<LONG>({c.Thumb.left, c.Thumb.top, c.Thumb.right, c.Thumb.bottom}));
    EXPECT_EQ(SendMessageA(t, TBM_GETNUMTICS, 0, 0), c.Tics);
    DestroyWindow(t);
  }
  // Drawn where reported: the channel's sunken edge and field, the raised
  // thumb, and a tick below the thumb at TBM_GETTICPOS.
  HWND t = MakeTrack(TBS_AUTOTICKS);
  SendMessageA(t, TBM_SETTICFREQ, 10, 0);
  SendMessageA(t, TBM_SETPOS, TRUE, 50);
  const RECT ch = ChannelRect(t), th = ThumbRect(t);
  EXPECT_EQ(th.left, 8 + 62);  // half of the 123 pixels of travel
  EXPECT_EQ(Pixel(t, ch.left, ch.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(t, ch.left + 1, ch.top + 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(Pixel(t, th.left, th.top), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(Pixel(t, th.left + 4, th.top + 5), GetSysColor(COLOR_BTNFACE));
  const LRESULT tick = SendMessageA(t, TBM_GETTICPOS, 0, 0);  // the tick at 10
  EXPECT_EQ(tick, 8 + 5 + 12);
  EXPECT_EQ(Pixel(t, int(tick), th.bottom + 3), GetSysColor(COLOR_BTNTEXT));
  EXPECT_NE(Pixel(t, int(tick) + 2, th.bottom + 3), GetSysColor(COLOR_BTNTEXT));
}

TEST_F(TrackBarTest, KeysMoveByLinesPagesAndToTheEnds) {
  HWND t = MakeTrack(0);
  SetFocus(t);
  for (uint8_t vk : {VK_RIGHT, VK_NEXT, VK_LEFT, VK_END, VK_PRIOR, VK_HOME, VK_UP}) Key(vk);
  EXPECT_EQ(Events, (std::vector<std::string>{"line+", "end", "page+", "end", "line-", "end", "bottom", "end", "page-",
                                              "end", "top", "end", "line-", "end"}));
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 0);
  SendMessageA(t, TBM_SETPAGESIZE, 0, 7);
  Key(VK_NEXT);
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 7);
  // Upright bars say it with WM_VSCROLL; Down moves toward the maximum.
  HWND v = MakeTrack(TBS_VERT, {200, 20, 245, 170});
  SetFocus(v);
  Events.clear();
  Key(VK_DOWN);
  EXPECT_EQ(Events, (std::vector<std::string>{"v line+", "v end"}));
}

TEST_F(TrackBarTest, DraggingTheThumbAndPagingBesideIt) {
  HWND t = MakeTrack(TBS_AUTOTICKS);
  const RECT th = ThumbRect(t);
  const POINT grip{(th.left + th.right) / 2, (th.top + th.bottom) / 2};
  Drag(t, grip, {grip.x + 62, grip.y});  // half the travel
  ASSERT_GE(Events.size(), 3u);
  EXPECT_EQ(Events[0], "track 10");
  EXPECT_EQ(Events[Events.size() - 3], "track 50");
  EXPECT_EQ(Events[Events.size() - 2], "position 50");
  EXPECT_EQ(Events.back(), "end");
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(GetFocus(), t);
  // Held right of the thumb: a page at once, more while held, until the
  // thumb has passed the point.
  Events.clear();
  const RECT now = ThumbRect(t);
  Press(t, {now.right + 20, 15});
  EXPECT_EQ(Events, (std::vector<std::string>{"page+"}));
  Hold(2000);
  Release(t, {now.right + 20, 15});
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 70);  // 50 + 20: the thumb covers the point
  EXPECT_EQ(Events.back(), "end");
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "page+"), 1);
  Events.clear();
  Press(t, {now.right + 60, 15});
  Hold(2000);
  Release(t, {now.right + 60, 15});
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 100);
}

// A parent that, hearing the first page of a press, opens a window taking
// the mouse until the button came up ends that press: the bar lets go of the
// mouse and no timer of the press keeps waking it afterwards.
WNDPROC gTrackProc = nullptr;
int gTrackTicks = 0;
LRESULT CountingTicks(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER) ++gTrackTicks;
  return CallWindowProcA(gTrackProc, h, m, w, l);
}

TEST_F(TrackBarTest, APageTakenAsItIsHeardLeavesNoTimerRunning) {
  HWND t = MakeTrack(TBS_AUTOTICKS);
  gTrackTicks = 0;
  gTrackProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(t, GWLP_WNDPROC, LONG_PTR(&CountingTicks)));
  const RECT th = ThumbRect(t);
  const POINT at = Screen(t, th.right + 40, 15);
  EXPECT_TRUE(PressTakenWhenHeard(at, [](UINT m, WPARAM w, LPARAM) { return m == WM_HSCROLL && LOWORD(w) == TB_PAGEDOWN; }));
  EXPECT_EQ(GetCapture(), nullptr);
  Hold(2000);
  EXPECT_EQ(gTrackTicks, 0);
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "page+"), 1);
}

// A range as wide as the int: the thumb stands where the value puts it and
// a drag reads the value back, with no overflow on the way (UBSan).
TEST_F(TrackBarTest, TheWholeIntRangeKeepsItsPlaces) {
  HWND t = MakeTrack(0);
  SendMessageA(t, TBM_SETRANGEMIN, FALSE, INT_MIN);
  SendMessageA(t, TBM_SETRANGEMAX, FALSE, INT_MAX);
  const RECT ch = ChannelRect(t);
  const int width = ThumbRect(t).right - ThumbRect(t).left;
  const int travel = int(ch.right - ch.left) - width;
  SendMessageA(t, TBM_SETPOS, TRUE, INT_MIN);
  EXPECT_EQ(ThumbRect(t).left, ch.left);
  SendMessageA(t, TBM_SETPOS, TRUE, INT_MAX);
  EXPECT_EQ(ThumbRect(t).left, ch.left + travel);
  SendMessageA(t, TBM_SETPOS, TRUE, 0);
  EXPECT_NEAR(ThumbRect(t).left, ch.left + travel / 2.0, 1.0);
  // Dragged from the middle to the far end and past it.
  const RECT th = ThumbRect(t);
  const POINT grip{(th.left + th.right) / 2, (th.top + th.bottom) / 2};
  Drag(t, grip, {grip.x + 2 * travel, grip.y});
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), INT_MAX);
  const RECT end = ThumbRect(t);
  Drag(t, {(end.left + end.right) / 2, grip.y}, {grip.x - 2 * travel, grip.y});
  EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), INT_MIN);
  InvalidateRect(t, nullptr, TRUE);
  UpdateWindow(t);
}

}  // namespace
}  // namespace wintest
