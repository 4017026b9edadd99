// The non-client area: the default layout and hit codes of each frame kind,
// caption buttons, the move and size loops driven by injected input, system
// commands, and the standard scroll bars.
#include "platform/win/WindowTestSupport.h"

#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"

namespace wintest {
namespace {

LRESULT HitAt(HWND h, int x, int y) { return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(x), WORD(y))); }

TEST_F(WindowTest, DefaultClientAreaOfEachFrameKind) {
  struct TCase {
    DWORD Style;
    DWORD ExStyle;
    RECT Inset;  // left, top, right, bottom
  };
  const int cap = GetSystemMetrics(SM_CYCAPTION), small = GetSystemMetrics(SM_CYSMCAPTION);
  const std::vector<TCase> cases = {
      {WS_POPUP, 0, {0, 0, 0, 0}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
      {WS_POPUP | WS_THICKFRAME, 0, {4, 4, 4, 4}},
      {WS_OVERLAPPEDWINDOW, 0, {4, 4 + cap, 4, 4}},
      {WS_CAPTION | WS_SYSMENU, 0, {3, 3 + cap, 3, 3}},
      {WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, {3, 3 + small, 3, 3}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
      {WS_POPUP | WS_BORDER, WS_EX_STATICEDGE, {2, 2, 2, 2}},
      {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 17, 17}},
      {WS_POPUP | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, {17, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    HWND h = Top("F", c.Style, {100, 100, 300, 250}, c.ExStyle);
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    EXPECT_EQ((RECT{o.x - wr.left, o.y - wr.top, wr.right - (o.x + cr.right), wr.bottom - (o.y + cr.bottom)}), c.Inset)
        << std::hex << c.Style << " " << c.ExStyle;
    RECT adjusted = cr;
    if (!(c.Style & (WS_VSCROLL | WS_HSCROLL))) {
      AdjustWindowRectEx(&adjusted, c.Style, FALSE, c.ExStyle);
      EXPECT_EQ(adjusted.right - adjusted.left, wr.right - wr.left);
      EXPECT_EQ(adjusted.bottom - adjusted.top, wr.bottom - wr.top);
    }
    DestroyWindow(h);
  }
}

// A point the caller gives may lie at the integer limits: mapped between a
// window and the screen or another window it stays within them.
TEST_F(WindowTest, PointsAtTheIntegerLimitsMapWithinThem) {
  HWND a = Top("A", WS_OVERLAPPEDWINDOW, {100, 100, 300, 250});
  HWND b = Top("B", WS_POPUP, {-50, -60, 50, 40});
  POINT o{0, 0};
  ClientToScreen(a, &o);
  ASSERT_GT(o.x, 0);
  const struct {
    POINT At;
    POINT ToScreen, FromScreen;
  } cases[] = {
      {{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX - o.x, INT32_MAX - o.y}},
      {{INT32_MIN, INT32_MIN}, {INT32_MIN + o.x, INT32_MIN + o.y}, {INT32_MIN, INT32_MIN}},
      {{10, 20}, {10 + o.x, 20 + o.y}, {10 - o.x, 20 - o.y}},
  };
  for (const auto& c : cases) {
    POINT p = c.At;
    ClientToScreen(a, &p);
    EXPECT_EQ(p.x, c.ToScreen.x);
    EXPECT_EQ(p.y, c.ToScreen.y);
    p = c.At;
    ScreenToClient(a, &p);
    EXPECT_EQ(p.x, c.FromScreen.x);
    EXPECT_EQ(p.y, c.FromScreen.y);
    // From A to B: A's origin less B's (-50, -60), a client without frame.
    POINT q[2] = {c.At, c.At};
    MapWindowPoints(a, b, q, 2);
    POINT r = c.At;
    ClientToScreen(a, &r);
    r.x = r.x == INT32_MAX ? INT32_MAX : r.x + 50;
    r.y = r.y == INT32_MAX ? INT32_MAX : r.y + 60;
    EXPECT_EQ(q[1].x, r.x);
    EXPECT_EQ(q[1].y, r.y);
  }
  DestroyWindow(b);
  DestroyWindow(a);
}

TEST_F(WindowTest, HitCodesOfAClassicFrame) {
  HWND h = Top("H", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, {100, 100, 400, 300});
  struct TCase {
    int X, Y;
    LRESULT Code;
  };
  // Window 300 x 200 at (100, 100): frame 4, caption 19, buttons 16 x 14.
  const std::vector<TCase> cases = {
      {50, 50, HTNOWHERE},     {101, 200, HTLEFT},       {398, 200, HTRIGHT},      {250, 101, HTTOP},
      {250, 298, HTBOTTOM},    {101, 101, HTTOPLEFT},    {398, 101, HTTOPRIGHT},   {101, 298, HTBOTTOMLEFT},
      {398, 298, HTBOTTOMRIGHT}, {102, 250, HTLEFT},     {200, 110, HTCAPTION},    {110, 112, HTSYSMENU},
      {385, 112, HTCLOSE},     {366, 112, HTMAXBUTTON},  {350, 112, HTMINBUTTON},  {200, 200, HTCLIENT},
      {390, 200, HTVSCROLL},   {200, 290, HTHSCROLL},    {390, 290, HTBOTTOMRIGHT},
  };
  for (const TCase& c : cases) EXPECT_EQ(HitAt(h, c.X, c.Y), c.Code) << c.X << "," << c.Y;
  // A dialog frame has borders but no sizing edges; a tool window no min/max.
  HWND dlg = Top("D", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {500, 100, 700, 300}, WS_EX_CONTEXTHELP);
  EXPECT_EQ(HitAt(dlg, 501, 200), HTBORDER);
  EXPECT_EQ(HitAt(dlg, 685, 110), HTCLOSE);
  EXPECT_EQ(HitAt(dlg, 667, 110), HTHELP);
}

TEST_F(WindowTest, DraggingTheCaptionRunsTheMoveLoop) {
  HWND h = Top("M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Pump();
  gLog.clear();
  Display->InjectMouseDown(200, 110);
  Display->InjectMouseMove(250, 160);
  Display->InjectMouseMove(300, 210);
  Display->InjectMouseUp(300, 210);
  Pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{200, 200, 500, 400}));
  bool sawCommand = false;
  for (const TLogEntry& e : gLog)
    if (e.Msg == WM_SYSCOMMAND) sawCommand = e.WParam == SC_MOVE + HTCAPTION;
  EXPECT_TRUE(sawCommand);
  const auto order = Messages({WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE,
                               WM_EXITSIZEMOVE},
                              h);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), UINT(WM_ENTERSIZEMOVE));
  EXPECT_EQ(order.back(), UINT(WM_EXITSIZEMOVE));
  EXPECT_EQ(std::count(order.begin(), order.end(), UINT(WM_MOVING)), 3);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Display->Surface(uintptr_t(h))->Params.Bounds, (RECT{200, 200, 500, 400}));
}

TEST_F(WindowTest, DraggingABorderResizesWithinTheTrackSizes) {
  HWND h = Top("S", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  gHandlers[h] = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {150, 100};
    return false;
  };
  gLog.clear();
  Display->InjectMouseDown(398, 200);  // right edge
  Display->InjectMouseMove(450, 200);
  Display->InjectMouseMove(150, 200);  // too narrow: held at the minimum
  Display->InjectMouseUp(150, 200);
  Pump();
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{100, 100, 250, 300}));
  std::vector<RECT> sizing;
  for (const TLogEntry& e : gLog)
    if (e.Msg == WM_SIZING) {
      EXPECT_EQ(e.WParam, WMSZ_RIGHT);
      sizing.push_back(*reinterpret_cast<RECT*>(e.LParam));
    }
  ASSERT_FALSE(sizing.empty());
  bool sawWide = false;
  for (const TLogEntry& e : gLog)
    if (e.Msg == WM_SIZE && e.Hwnd == h && LOWORD(e.LParam) == 352 - 8) sawWide = true;  // the edge moved 52 pixels
  EXPECT_TRUE(sawWide);
  // Escape puts the window back where the loop started.
  Display->InjectMouseDown(250, 298);  // bottom edge
  Display->InjectMouseMove(250, 500);
  Display->InjectKey(VK_ESCAPE);
  Pump();
  Display->InjectMouseUp(250, 500);
  Pump();
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{100, 100, 250, 300}));
}

// Keys reach a move loop when no window has the focus or is active (a
// handler took the activation away): Escape ends it where it started.
// Should it not, a timer of the virtual clock ends it and the test fails.
TEST_F(WindowTest, EscapeEndsAMoveLoopWhenNoWindowHasTheFocus) {
  static HWND h;
  h = Top("M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Pump();
  static bool endedByTimer;
  endedByTimer = false;
  const UINT_PTR keys = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SetActiveWindow(nullptr);
    SetFocus(nullptr);
    display::Headless().InjectKey(VK_LEFT);
    display::Headless().InjectKey(VK_ESCAPE);
  });
  const UINT_PTR bound = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    endedByTimer = true;
    ReleaseCapture();
    PostMessageA(h, WM_NULL, 0, 0);  // the loop looks at the capture again
  });
  SendMessageA(h, WM_SYSCOMMAND, SC_MOVE, 0);
  KillTimer(nullptr, keys);
  KillTimer(nullptr, bound);
  EXPECT_FALSE(endedByTimer);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{100, 100, 400, 300}));
}

TEST_F(WindowTest, CaptionButtonsGiveTheirCommandsWhenReleasedOverThem) {
  HWND h = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  // Pressed on maximise, released elsewhere: nothing.
  Display->InjectMouseDown(366, 112);
  Display->InjectMouseMove(200, 200);
  Display->InjectMouseUp(200, 200);
  Pump();
  EXPECT_FALSE(IsZoomed(h));
  Display->AdvanceClock(1000);  // not a double click
  Display->InjectClick(366, 112);
  Pump();
  EXPECT_TRUE(IsZoomed(h));
  // Double-clicking the caption restores; the minimise button minimises.
  RECT r;
  GetWindowRect(h, &r);
  Display->InjectClick(600, r.top + 10);
  Display->InjectClick(600, r.top + 10);
  Pump();
  EXPECT_FALSE(IsZoomed(h));
  Display->AdvanceClock(1000);
  Display->InjectClick(350, 112);
  Pump();
  EXPECT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);
  Display->AdvanceClock(1000);
  gLog.clear();
  Display->InjectClick(385, 112);
  Pump();
  EXPECT_EQ(Count(WM_CLOSE), 1);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, CloseRequestsFromTheDisplayAreSentSoHooksSeeThem) {
  HWND h = Top("X", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  static int gClosesSeen;
  gClosesSeen = 0;
  Hook(WH_CALLWNDPROC, [](int c, WPARAM w, LPARAM l) -> LRESULT {
    if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_CLOSE) ++gClosesSeen;
    return CallNextHookEx(nullptr, c, w, l);
  });
  // A window that refuses to close stays.
  gHandlers[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_CLOSE; };
  Display->InjectCloseRequest(uintptr_t(h));
  Pump();
  EXPECT_EQ(gClosesSeen, 1);
  EXPECT_TRUE(IsWindow(h));
  // CS_NOCLOSE-free default closes.
  gHandlers.erase(h);
  Display->InjectCloseRequest(uintptr_t(h));
  Pump();
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ScrollInfoClampsAndShowsTheBar) {
  HWND h = Top("V", WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 500;
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90);  // max - page + 1
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  RECT cr;
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.right, 200 - 17);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
  EXPECT_EQ(sbi.rcScrollBar, (RECT{283, 100, 300, 300}));
  EXPECT_EQ(sbi.dxyLineButton, 17);
  // Track 166, thumb 166*10/100 = 16 at the end.
  EXPECT_EQ(sbi.xyThumbBottom, 200 - 17);
  EXPECT_EQ(sbi.xyThumbBottom - sbi.xyThumbTop, 16);
  EXPECT_EQ(sbi.rgstate[0], 0u);
  EXPECT_TRUE(GetScrollBarInfo(h, OBJID_HSCROLL, &sbi));
  EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_INVISIBLE);
  // An empty range hides the bar, unless asked to disable it.
  si.fMask = SIF_RANGE;
  si.nMax = 0;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  si.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
  EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
  EXPECT_TRUE(ShowScrollBar(h, SB_VERT, FALSE));
  EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(WindowTest, ScrollArrowsRepeatOnTheClockAndTheThumbTracks) {
  HWND h = Top("V", WS_POPUP | WS_VISIBLE | WS_VSCROLL, {100, 100, 300, 300});
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  std::vector<WORD> codes;
  std::vector<int> trackPos;
  gHandlers[h] = [&](HWND hw, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m != WM_VSCROLL) return false;
    codes.push_back(LOWORD(w));
    if (LOWORD(w) == SB_THUMBTRACK) {
      SCROLLINFO t;
      t.fMask = SIF_TRACKPOS;
      GetScrollInfo(hw, SB_VERT, &t);
      EXPECT_EQ(t.nTrackPos, int(HIWORD(w)));
      trackPos.push_back(t.nTrackPos);
    }
    return true;
  };
  // The down arrow held 470 ms: one at once, one after 400 ms, one after 50 more.
  Display->InjectMouseDown(290, 290);
  Display->InjectAfter(470);
  Display->InjectMouseUp(290, 290);
  Display->InjectAfter(0);
  Pump();
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // Dragging the thumb from the top to the middle of the track.
  codes.clear();
  SCROLLBARINFO sbi;
  GetScrollBarInfo(h, OBJID_VSCROLL, &sbi);
  const int y = 100 + sbi.xyThumbTop + 2;
  Display->InjectMouseDown(290, y);
  Display->InjectMouseMove(290, y + 75);
  Display->InjectMouseUp(290, y + 75);
  Pump();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), SB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  ASSERT_FALSE(trackPos.empty());
  EXPECT_NEAR(trackPos.back(), 45, 1);  // 75 of 150 pixels of travel, of 90 positions
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);  // the window sets the position itself
}

}  // namespace
}  // namespace wintest
