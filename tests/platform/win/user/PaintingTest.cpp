// Invalidation and painting: coalescing, the BeginPaint steps, RedrawWindow's
// flags, clipping of children, siblings and window regions, WM_PRINT,
// scrolling, layered windows and what reaches the display.
#include "platform/win/WindowTestSupport.h"

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/SysColors.h"

namespace wintest {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// Paints the client area in one colour on WM_PAINT (and WM_PRINTCLIENT).
void PaintSolid(HWND h, COLORREF color) {
  gHandlers[h] = [color](HWND hw, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = 1;  // the paint covers everything
      return true;
    }
    if (m == WM_PRINTCLIENT) {
      RECT rc;
      GetClientRect(hw, &rc);
      HBRUSH b = CreateSolidBrush(color);
      FillRect(HDC(w), &rc, b);
      DeleteObject(b);
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hw, &ps);
    RECT rc;
    GetClientRect(hw, &rc);
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(hw, &ps);
    return true;
  };
}

// The colour a top-level window's surface shows at a window point.
COLORREF PixelAt(display::THeadlessDisplay* d, HWND top, int x, int y) {
  GdiFlushToDisplay();
  int w = 0, h = 0;
  const std::vector<uint32_t> px = d->ReadSurface(uintptr_t(top), &w, &h);
  if (x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
  const uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
  return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p));
}

TEST_F(WindowTest, InvalidationInABusyLoopPaintsAFewTimesOnly) {
  HWND h = Top("Busy", WS_POPUP | WS_VISIBLE, {0, 0, 200, 50});
  Pump();
  const int presentsBefore = Display->Surface(uintptr_t(h))->PresentCount;
  gLog.clear();
  for (int i = 0; i < 100000; ++i) {
    SetWindowTextA(h, std::to_string(i).c_str());
    InvalidateRect(h, nullptr, TRUE);
    Pump();  // as a long run's per-line ProcessMessages
  }
  EXPECT_LE(Count(WM_PAINT), 2);
  EXPECT_LE(Display->Surface(uintptr_t(h))->PresentCount - presentsBefore, 2);
  // Time passing, or the queue going idle, paints what is still invalid.
  Display->AdvanceClock(30);
  Pump();
  EXPECT_GE(Count(WM_PAINT), 1);
  RECT r;
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

// A long loop whose every turn invalidates one window (a progress bar's
// panel) still paints the windows after it that it changed (a button
// disabled once, a status text set now and then), each about once per
// interval of work.
TEST_F(WindowTest, AWindowInvalidatedEveryTurnStarvesNoOther) {
  HWND top = Top("Busy", WS_POPUP | WS_VISIBLE, {0, 0, 300, 100});
  HWND panel = Child(top, {0, 0, 150, 50}, WS_CHILD | WS_VISIBLE, 1);
  HWND button = Child(top, {150, 0, 300, 50}, WS_CHILD | WS_VISIBLE, 2);
  HWND status = Child(top, {0, 50, 300, 100}, WS_CHILD | WS_VISIBLE, 3);
  PaintSolid(panel, kBlue);
  PaintSolid(button, kRed);
  PaintSolid(status, kGreen);
  Settle();
  gLog.clear();
  for (int turn = 0; turn < 300; ++turn) {
    InvalidateRect(panel, nullptr, TRUE);
    if (turn == 5) InvalidateRect(button, nullptr, TRUE);
    if (turn % 10 == 0) InvalidateRect(status, nullptr, TRUE);
    Display->AdvanceClock(1);  // a scan line's work
    Pump();
  }
  EXPECT_EQ(Count(WM_PAINT, button), 1);
  EXPECT_GE(Count(WM_PAINT, status), 9);
  EXPECT_LE(Count(WM_PAINT, status), 11);
  EXPECT_GE(Count(WM_PAINT, panel), 9);
  EXPECT_LE(Count(WM_PAINT, panel), 11);
  EXPECT_EQ(PixelAt(Display, top, 200, 25), kRed);
  EXPECT_EQ(PixelAt(Display, top, 150, 75), kGreen);
}

TEST_F(WindowTest, BeginPaintErasesAndValidatesTheUpdateRegion) {
  HWND h = Top("P", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
  Settle();
  RECT part{10, 20, 30, 40};
  InvalidateRect(h, &part, TRUE);
  InvalidateRect(h, &part, TRUE);  // the same area twice: one paint
  RECT update;
  ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
  EXPECT_EQ(update, part);
  PAINTSTRUCT seen;
  gHandlers[h] = [&](HWND hw, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    gLog.push_back({hw, 0xFFFF, 0, 0});  // marks where BeginPaint starts
    BeginPaint(hw, &seen);
    EndPaint(hw, &seen);
    return true;
  };
  gLog.clear();
  Display->AdvanceClock(30);
  Pump();
  EXPECT_EQ(Messages({WM_PAINT, 0xFFFF, WM_ERASEBKGND}, h), (std::vector<UINT>{WM_PAINT, 0xFFFF, WM_ERASEBKGND}));
  EXPECT_EQ(seen.rcPaint, part);
  EXPECT_FALSE(seen.fErase);  // the default procedure erased
  EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
  // Validation takes areas back out.
  InvalidateRect(h, nullptr, FALSE);
  ValidateRect(h, nullptr);
  gLog.clear();
  Display->AdvanceClock(30);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 0);
}

// Window surfaces are pooled: a window that paints nothing starts from the
// surface's black, never from the pixels of a freed window of its size.
TEST_F(WindowTest, AWindowThatPaintsNothingShowsNoFreedWindowsPixels) {
  const RECT bounds{0, 0, 331, 197};  // a size no other test's windows have
  HWND painted = Top("Red", WS_POPUP | WS_VISIBLE, bounds);
  PaintSolid(painted, kRed);
  Settle();
  ASSERT_EQ(PixelAt(Display, painted, 100, 100), kRed);
  DestroyWindow(painted);
  Settle();
  HWND blank = Top("Blank", WS_POPUP, bounds);
  gHandlers[blank] = [](HWND hw, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_ERASEBKGND) {
      *r = 1;
      return true;
    }
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(hw, &ps);
    EndPaint(hw, &ps);
    return true;
  };
  ShowWindow(blank, SW_SHOWNOACTIVATE);
  Settle();
  HDC dc = GetDC(blank);
  for (const POINT p : {POINT{0, 0}, POINT{100, 100}, POINT{330, 196}})
    EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
  ReleaseDC(blank, dc);
}

// A top-level window as large as a window can be keeps a bounded part of
// its pixels (all of it would take 4 GiB): it paints whole, and what it
// keeps shows what it painted.
TEST_F(WindowTest, AWindowAsLargeAsAWindowCanBeKeepsABoundedSurface) {
  HWND huge = Top("Huge", WS_POPUP | WS_VISIBLE, RECT{0, 0, MaxWindowExtent, MaxWindowExtent});
  RECT r{};
  GetWindowRect(huge, &r);
  ASSERT_EQ(r.right - r.left, MaxWindowExtent);
  PaintSolid(huge, kRed);
  RedrawWindow(huge, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Settle();
  GdiFlushToDisplay();
  int w = 0, h = 0;
  const std::vector<uint32_t> px = Display->ReadSurface(uintptr_t(huge), &w, &h);
  EXPECT_GT(w, 1000);
  EXPECT_GT(h, 1000);
  EXPECT_LE(size_t(w) * size_t(h), size_t(4096) * 4096);
  EXPECT_EQ(PixelAt(Display, huge, 100, 100), kRed);
  EXPECT_EQ(PixelAt(Display, huge, w - 1, h - 1), kRed);
  HDC dc = GetWindowDC(huge);  // drawn beyond what is kept: nothing happens
  HBRUSH b = CreateSolidBrush(kRed);
  RECT all{0, 0, MaxWindowExtent, MaxWindowExtent};
  FillRect(dc, &all, b);
  DeleteObject(b);
  ReleaseDC(huge, dc);
  DestroyWindow(huge);
  Settle();
}

TEST_F(WindowTest, RedrawWindowFlags) {
  HWND top = Top("R", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 200, 100});
  HWND child = Child(top, {10, 10, 50, 50});
  Settle();
  struct TCase {
    UINT Flags;
    std::vector<std::pair<HWND, UINT>> Sent;  // synchronously, before any pumping
  };
  const std::vector<TCase> cases = {
      {RDW_INVALIDATE | RDW_UPDATENOW, {{top, WM_PAINT}}},
      {RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW, {{top, WM_PAINT}, {child, WM_PAINT}}},
      {RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, {{top, WM_ERASEBKGND}}},
      {RDW_INVALIDATE | RDW_FRAME | RDW_ERASENOW, {{top, WM_NCPAINT}}},
      {RDW_INTERNALPAINT | RDW_UPDATENOW, {{top, WM_PAINT}}},
      {RDW_INVALIDATE | RDW_VALIDATE | RDW_UPDATENOW, {}},
  };
  for (const TCase& c : cases) {
    gLog.clear();
    RedrawWindow(top, nullptr, nullptr, c.Flags);
    EXPECT_EQ(MessagesWithWindows({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT}), c.Sent) << std::hex << c.Flags;
    Display->AdvanceClock(30);
    Pump();
  }
  // Without WS_CLIPCHILDREN, invalidating the parent reaches the children.
  HWND open = Top("O", WS_POPUP | WS_VISIBLE, {300, 0, 500, 100});
  HWND inner = Child(open, {10, 10, 50, 50});
  Settle();
  gLog.clear();
  InvalidateRect(open, nullptr, FALSE);
  UpdateWindow(open);
  EXPECT_EQ(MessagesWithWindows({WM_PAINT}),
            (std::vector<std::pair<HWND, UINT>>{{open, WM_PAINT}, {inner, WM_PAINT}}));
}

// A child that is only frame (no client area, so no WM_PAINT would draw it),
// as a panel collapsed to its title, still has its frame drawn when its
// parent shows; an invalidation that misses it leaves it alone.
TEST_F(WindowTest, AChildThatIsOnlyFrameIsDrawnWhenItsParentShows) {
  HWND top = Top("F", WS_POPUP, {0, 0, 200, 100});
  HWND onlyFrame = Child(top, {60, 10, 100, 12}, WS_CHILD | WS_VISIBLE | WS_BORDER, 2);
  RECT client;
  GetClientRect(onlyFrame, &client);
  ASSERT_TRUE(IsRectEmpty(&client));
  gLog.clear();
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  EXPECT_EQ(Count(WM_NCPAINT, onlyFrame), 1);
  gLog.clear();
  RECT corner{160, 60, 200, 100};
  InvalidateRect(top, &corner, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(Count(WM_NCPAINT, onlyFrame), 0);
}

// A child moved off others shows their frames again, and their children's
// frames where it uncovers them, as a restored MDI child uncovers the
// captions under it.
TEST_F(WindowTest, AChildMovedAwayUncoversTheFramesUnderIt) {
  HWND top = Top("U", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 300, 200});
  HWND under = Child(top, {10, 10, 150, 150}, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, 1);
  HWND inner = Child(under, {5, 5, 100, 100}, WS_CHILD | WS_VISIBLE | WS_BORDER, 2);
  HWND aside = Child(top, {200, 150, 290, 190}, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, 3);
  HWND over = Child(top, {0, 0, 190, 160}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 4);
  SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Settle();
  gLog.clear();
  SetWindowPos(over, nullptr, 160, 0, 30, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(Count(WM_NCPAINT, under), 1);
  EXPECT_EQ(Count(WM_NCPAINT, inner), 1);
  EXPECT_EQ(Count(WM_NCPAINT, aside), 0);  // never under it
}

// A child raised over a sibling that covered part of it paints again, as
// an MDI child brought to the front; one raised over nothing does not.
TEST_F(WindowTest, AChildRaisedOverASiblingPaintsWhatItCovered) {
  HWND top = Top("R", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 300, 200});
  HWND lower = Child(top, {10, 10, 150, 150}, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, 1);
  HWND aside = Child(top, {260, 10, 290, 40}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 3);
  HWND upper = Child(top, {100, 100, 250, 190}, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS, 2);
  SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Settle();
  gLog.clear();
  SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(Count(WM_PAINT, lower), 1);
  EXPECT_EQ(Count(WM_NCPAINT, lower), 1);
  EXPECT_EQ(Count(WM_PAINT, aside), 0);
  // Already on top, or raised over a sibling that does not overlap it: no
  // painting.
  gLog.clear();
  SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(aside, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(Count(WM_PAINT, lower), 0);
  EXPECT_EQ(Count(WM_PAINT, aside), 0);
}

TEST_F(WindowTest, ChildrenSiblingsAndRegionsClipPainting) {
  HWND top = Top("C", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 200, 100});
  HWND a = Child(top, {10, 10, 60, 60}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 1);
  HWND b = Child(top, {40, 10, 90, 60}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 2);
  PaintSolid(top, kRed);
  PaintSolid(a, kGreen);
  PaintSolid(b, kBlue);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(PixelAt(Display, top, 5, 5), kRed);
  EXPECT_EQ(PixelAt(Display, top, 20, 20), kGreen);
  EXPECT_EQ(PixelAt(Display, top, 50, 20), kGreen);  // a is above b: b is clipped there
  EXPECT_EQ(PixelAt(Display, top, 80, 20), kBlue);
  // Repainting the parent alone leaves the children's pixels alone.
  PaintSolid(top, kBlue);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(PixelAt(Display, top, 5, 5), kBlue);
  EXPECT_EQ(PixelAt(Display, top, 20, 20), kGreen);
  // A window region limits what the window paints.
  SetWindowRgn(a, CreateRectRgn(0, 0, 10, 10), FALSE);
  PaintSolid(a, kRed);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(PixelAt(Display, top, 12, 12), kRed);
  EXPECT_EQ(PixelAt(Display, top, 30, 30), kBlue);  // outside a's shape: the parent shows
}

// A DC kept while its window changes (a form's canvas keeps one between
// paints) draws where the window is now: taken while the window was
// hidden, it drew nothing once the window showed; kept across a resize, it
// drew on the surface the window had before; a child hidden since stops
// being drawn through its parent's DC that clips children.
TEST_F(WindowTest, AKeptDCFollowsItsWindowsChanges) {
  HWND top = Top("K", WS_POPUP | WS_CLIPCHILDREN, {0, 0, 100, 60});
  HWND child = Child(top, {50, 0, 100, 60}, WS_CHILD | WS_VISIBLE, 1);
  PaintSolid(child, kBlue);
  HDC dc = GetDC(top);
  const auto fill = [&](COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 200, 120};
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  ShowWindow(top, SW_SHOWNOACTIVATE);
  UpdateWindow(child);
  fill(kRed);
  EXPECT_EQ(PixelAt(Display, top, 10, 10), kRed);
  EXPECT_EQ(PixelAt(Display, top, 60, 10), kBlue);  // the child is clipped out
  SetWindowPos(top, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(child, SW_HIDE);
  fill(kGreen);
  EXPECT_EQ(PixelAt(Display, top, 150, 100), kGreen);
  EXPECT_EQ(PixelAt(Display, top, 60, 10), kGreen);
  ReleaseDC(top, dc);
}

// Children made while their parent is hidden, as a form's are, have their
// frames drawn when the parent shows (a sunken edge's outer corner is the
// 3-D shadow).
TEST_F(WindowTest, ShowingAParentDrawsItsChildrensFrames) {
  for (DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
    HWND top = Top("F", WS_POPUP | clip, {0, 0, 200, 100});
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, kLogClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top,
                                 nullptr, nullptr, nullptr);
    Settle();
    gLog.clear();
    ShowWindow(top, SW_SHOW);
    for (int i = 0; i < 3; ++i) Settle();  // one paint per interval
    EXPECT_EQ(Count(WM_NCPAINT, child), 1) << clip;
    EXPECT_EQ(PixelAt(Display, top, 10, 10), GetSysColor(COLOR_3DSHADOW)) << clip;
    DestroyWindow(top);
  }
}

TEST_F(WindowTest, PrintDrawsFrameClientAndChildrenIntoAnyDC) {
  HWND top = Top("Pr", WS_POPUP | WS_VISIBLE | WS_BORDER, {0, 0, 100, 80});
  HWND child = Child(top, {10, 10, 30, 30});
  PaintSolid(top, kRed);
  PaintSolid(child, kBlue);
  HDC mem = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 80);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  SendMessageA(top, WM_PRINT, WPARAM(mem), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_WINDOWFRAME));  // the border
  EXPECT_EQ(GetPixel(mem, 5, 5), kRed);
  EXPECT_EQ(GetPixel(mem, 15, 15), kBlue);  // child at (10,10) in the client, +1 border
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndInvalidatesWhatIsUncovered) {
  HWND h = Top("Sc", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  PaintSolid(h, kRed);
  UpdateWindow(h);
  HDC dc = GetDC(h);
  RECT stripe{0, 0, 100, 10};
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &stripe, blue);
  DeleteObject(blue);
  ReleaseDC(h, dc);
  gHandlers.erase(h);
  ScrollWindow(h, 0, 20, nullptr, nullptr);
  EXPECT_EQ(PixelAt(Display, h, 50, 25), kBlue);  // the stripe moved down 20
  RECT update;
  ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 100, 20}));
}

TEST_F(WindowTest, LayeredWindowsBlendOnTheScreen) {
  HWND back = Top("Back", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND glass = Top("Glass", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, WS_EX_LAYERED);
  PaintSolid(back, kRed);
  PaintSolid(glass, kBlue);
  UpdateWindow(back);
  UpdateWindow(glass);
  ASSERT_TRUE(SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA));
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_TRUE(GetLayeredWindowAttributes(glass, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  GdiFlushToDisplay();
  const std::vector<uint32_t> screen = Display->ReadScreen();
  const uint32_t p = screen[50 * 1280 + 50];
  EXPECT_NEAR(int((p >> 16) & 0xFF), 127, 1);  // red behind
  EXPECT_NEAR(int(p & 0xFF), 128, 1);          // blue in front
  // Not layered: refused.
  EXPECT_FALSE(SetLayeredWindowAttributes(back, 0, 128, LWA_ALPHA));
}

// The screen's device context draws over the windows and the desktop: a
// focus rectangle's dots show inverted in a capture, a window repainted
// under it keeps them, and the second one drawn takes them away.
TEST_F(WindowTest, AFocusRectangleOnTheScreenShowsUntilDrawnAgain) {
  HWND h = Top("Under", WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
  PaintSolid(h, kRed);
  UpdateWindow(h);
  Display->SetDesktopColor(0xFF102030);
  const RECT outline{150, 150, 250, 250};  // its lower half over the desktop
  auto at = [](const std::vector<uint32_t>& screen, int x, int y) { return screen[size_t(y) * 1280 + x] & 0xFFFFFF; };
  HDC screen = GetDC(nullptr);
  DrawFocusRect(screen, &outline);
  GdiFlushToDisplay();
  std::vector<uint32_t> shot = Display->ReadScreen();
  EXPECT_EQ(at(shot, 150, 150), 0x00FFFFu);  // a dot over the window: red inverted
  EXPECT_EQ(at(shot, 151, 150), 0xFF0000u);  // between dots
  EXPECT_EQ(at(shot, 160, 160), 0xFF0000u);  // inside
  EXPECT_EQ(at(shot, 150, 248), 0xEFDFCFu);  // over the desktop
  EXPECT_EQ(at(shot, 249, 249), 0xEFDFCFu);
  EXPECT_EQ(at(shot, 248, 249), 0x102030u);
  // A repaint under the outline leaves it on top.
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  GdiFlushToDisplay();
  EXPECT_EQ(at(Display->ReadScreen(), 150, 150), 0x00FFFFu);
  DrawFocusRect(screen, &outline);
  ReleaseDC(nullptr, screen);
  Pump();  // the idle queue presents
  shot = Display->ReadScreen();
  int left = 0;
  for (int y = outline.top - 2; y < outline.bottom + 2; ++y)
    for (int x = outline.left - 2; x < outline.right + 2; ++x) {
      const bool inWindow = x >= 100 && x < 300 && y >= 100 && y < 200;
      if (at(shot, x, y) != (inWindow ? 0xFF0000u : 0x102030u)) ++left;
    }
  EXPECT_EQ(left, 0) << "pixels the outline left behind";
}

TEST_F(WindowTest, UpdateLayeredWindowTakesPremultipliedPixels) {
  HWND back = Top("Back", WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
  PaintSolid(back, kRed);
  UpdateWindow(back);
  HWND layered = Top("L", WS_POPUP | WS_VISIBLE, {0, 0, 20, 20}, WS_EX_LAYERED);
  // A 20 x 20 source: premultiplied blue at half opacity.
  BITMAPINFO bi;
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 20;
  bi.bmiHeader.biHeight = -20;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dib);
  for (int i = 0; i < 400; ++i) static_cast<uint32_t*>(bits)[i] = 0x80000080;
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, dib);
  POINT pos{30, 0}, origin{0, 0};
  SIZE size{20, 20};
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &pos, &size, src, &origin, 0, &blend, ULW_ALPHA));
  RECT r;
  GetWindowRect(layered, &r);
  EXPECT_EQ(r, (RECT{30, 0, 50, 20}));
  SetWindowPos(layered, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GdiFlushToDisplay();
  const uint32_t p = Display->ReadScreen()[10 * 1280 + 10];
  EXPECT_NEAR(int((p >> 16) & 0xFF), 127, 1);  // red behind, half covered
  EXPECT_NEAR(int(p & 0xFF), 128, 1);
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(dib);
}

TEST_F(WindowTest, SysColorChangeReachesHiddenWindowsAndRepaints) {
  HWND shown = Top("S", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  HWND hidden = Top("H", WS_POPUP);
  Settle();
  gLog.clear();
  const INT index = COLOR_BTNFACE;
  const COLORREF color = RGB(1, 2, 3);
  SetSysColors(1, &index, &color);
  EXPECT_EQ(Count(WM_SYSCOLORCHANGE, shown), 1);
  EXPECT_EQ(Count(WM_SYSCOLORCHANGE, hidden), 1);
  RECT r;
  EXPECT_TRUE(GetUpdateRect(shown, &r, FALSE));
  Display->AdvanceClock(30);
  Pump();
  EXPECT_EQ(PixelAt(Display, shown, 10, 10), color);  // the class brush is COLOR_BTNFACE
  ResetSysColors();
}

}  // namespace
}  // namespace wintest
