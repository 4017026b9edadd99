// The multiple-document client in a frame as a user works it: children
// made and activated, chosen from the window menu by mouse and keys, tiled
// and cascaded, maximized with their buttons in the frame's menu bar,
// minimized along the bottom, scrolled into view, and closed.
#include "platform/win/controls/MDIClient.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/CommonControlsTestSupport.h"

namespace wintest {
namespace {

HWND gClient = nullptr;
std::vector<std::string> gActivations;

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(h, gClient, m, w, l); }

std::string TitleOf(HWND h) { return h ? GetWindowTextString(h) : std::string("-"); }

LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MDIACTIVATE && reinterpret_cast<HWND>(l) == h) gActivations.push_back("+" + TitleOf(h));
  if (m == WM_MDIACTIVATE && reinterpret_cast<HWND>(w) == h) gActivations.push_back("-" + TitleOf(h));
  return DefMDIChildProcA(h, m, w, l);
}

class MDIClientTest : public CommonControlsTest {
 protected:
  void SetUp() override {
    CommonControlsTest::SetUp();
    static bool registered = false;
    if (!registered) {
      registered = true;
      WNDCLASSA wc;
      wc.lpfnWndProc = &FrameProc;
      wc.lpszClassName = "TestMDIFrame";
      RegisterClassA(&wc);
      wc.lpfnWndProc = &ChildProc;
      wc.lpszClassName = "TestMDIChild";
      wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
      RegisterClassA(&wc);
    }
    Bar = CreateMenu();
    File = CreatePopupMenu();
    AppendMenuA(File, MF_STRING, 1, "&New");
    WindowMenu = CreatePopupMenu();
    AppendMenuA(WindowMenu, MF_STRING, 2, "&Tile");
    AppendMenuA(Bar, MF_POPUP, UINT_PTR(File), "&File");
    AppendMenuA(Bar, MF_POPUP, UINT_PTR(WindowMenu), "&Window");
    Frame = CreateWindowExA(0, "TestMDIFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 450, nullptr,
                            Bar, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = WindowMenu;
    ccs.idFirstChild = 5000;
    RECT c;
    GetClientRect(Frame, &c);
    gClient = Client = CreateWindowExA(WS_EX_CLIENTEDGE, MDICLIENT_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                       0, 0, c.right, c.bottom, Frame, reinterpret_cast<HMENU>(intptr_t(0xCAC)),
                                       nullptr, &ccs);
    SetActiveWindow(Frame);
    gActivations.clear();
    Pump();
  }
  void TearDown() override {
    CommonControlsTest::TearDown();
    gClient = nullptr;
  }
  HWND NewChild(const char* title, RECT r = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}) {
    MDICREATESTRUCTA cs;
    cs.szClass = "TestMDIChild";
    cs.szTitle = title;
    cs.x = r.left;
    cs.y = r.top;
    cs.cx = r.right == CW_USEDEFAULT ? CW_USEDEFAULT : r.right - r.left;
    cs.cy = r.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : r.bottom - r.top;
    cs.style = WS_VISIBLE;
    HWND h = reinterpret_cast<HWND>(SendMessageA(Client, WM_MDICREATE, 0, LPARAM(&cs)));
    Pump();
    return h;
  }
  HWND Active(BOOL* maximized = nullptr) {
    return reinterpret_cast<HWND>(SendMessageA(Client, WM_MDIGETACTIVE, 0, LPARAM(maximized)));
  }
  std::vector<std::string> WindowMenuItems() {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(WindowMenu); ++i) {
      char buf[64] = {};
      GetMenuStringA(WindowMenu, UINT(i), buf, sizeof buf, MF_BYPOSITION);
      std::string s = buf;
      if (GetMenuState(WindowMenu, UINT(i), MF_BYPOSITION) & MF_CHECKED) s += " *";
      out.push_back(s);
    }
    return out;
  }
  // A child's rectangle in the client's coordinates.
  RECT InClient(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, Client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  RECT ClientArea() {
    RECT c;
    GetClientRect(Client, &c);
    return c;
  }

  HMENU Bar = nullptr, File = nullptr, WindowMenu = nullptr;
  HWND Frame = nullptr, Client = nullptr;
};

TEST_F(MDIClientTest, ChildrenAreMadeListedAndActivatedInTurn) {
  HWND one = NewChild("One"), two = NewChild("Two"), three = NewChild("Three");
  EXPECT_EQ(Active(), three);
  EXPECT_EQ(GetWindowLongPtrA(one, GWLP_ID), 5000);
  EXPECT_EQ(GetWindowLongPtrA(three, GWLP_ID), 5002);
  EXPECT_EQ(GetWindowLongPtrA(one, GWL_EXSTYLE) & WS_EX_MDICHILD, LONG_PTR(WS_EX_MDICHILD));
  EXPECT_EQ(WindowMenuItems(), (std::vector<std::string>{"&Tile", "", "&1 One", "&2 Two", "&3 Three *"}));
  EXPECT_EQ(gActivations, (std::vector<std::string>{"+One", "-One", "+Two", "-Two", "+Three"}));
  // Default places step down and across.
  EXPECT_GT(InClient(two).left, InClient(one).left);
  EXPECT_EQ(InClient(two).top - InClient(one).top, InClient(two).left - InClient(one).left);
  // A click on a child's caption activates it.
  gActivations.clear();
  RECT wr;
  GetWindowRect(one, &wr);
  Display->InjectClick(wr.left + 40, wr.top + 8);
  Pump();
  EXPECT_EQ(Active(), one);
  EXPECT_EQ(gActivations, (std::vector<std::string>{"-Three", "+One"}));
  EXPECT_EQ(GetFocus(), one);
  // Its window-menu id, as the menu sends it, activates a child.
  SendMessageA(Frame, WM_COMMAND, 5001, 0);
  EXPECT_EQ(Active(), two);
  EXPECT_EQ(WindowMenuItems().back(), "&3 Three");
  // WM_MDINEXT goes round.
  SendMessageA(Client, WM_MDINEXT, 0, 0);
  EXPECT_NE(Active(), two);
  // Closing the active child activates another and renumbers the rest.
  HWND before = Active();
  SendMessageA(Client, WM_MDIDESTROY, WPARAM(before), 0);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_NE(Active(), nullptr);
  EXPECT_EQ(WindowMenuItems().size(), 4u);
  std::vector<LONG_PTR> ids;
  for (HWND h = GetWindow(Client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) ids.push_back(GetWindowLongPtrA(h, GWLP_ID));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<LONG_PTR>{5000, 5001}));
}

TEST_F(MDIClientTest, TheWindowMenuChoosesAChildByMouseAndKeys) {
  HWND one = NewChild("One");
  NewChild("Two");
  // By keys: Alt+W, then the child's number.
  Display->InjectKeyDown(VK_MENU);
  Display->InjectKey('W');
  Display->InjectKeyUp(VK_MENU);
  Display->InjectText("1");
  Pump();
  Pump();
  EXPECT_EQ(Active(), one);
  // By mouse: the bar's item, then the list's item once it shows.
  Display->SetShowHook([&](display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != WC_MENU) return;
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(Frame, WindowMenu, 3, &item));
    Display->InjectMouseMove((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Display->InjectClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  });
  RECT bar;
  ASSERT_TRUE(GetMenuItemRect(Frame, Bar, 1, &bar));
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  Pump();
  Pump();
  EXPECT_EQ(TitleOf(Active()), "Two");
}

TEST_F(MDIClientTest, TilingAndCascading) {
  HWND a = NewChild("A"), b = NewChild("B");
  const RECT c = ClientArea();
  SendMessageA(Client, WM_MDITILE, MDITILE_VERTICAL, 0);
  // Side by side, the active one first.
  EXPECT_EQ(std::vector<LONG>({InClient(b).left, InClient(b).right, InClient(b).bottom}),
            std::vector<LONG>({0, c.right / 2, c.bottom}));
  EXPECT_EQ(InClient(a).left, c.right / 2);
  SendMessageA(Client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  EXPECT_EQ(std::vector<LONG>({InClient(b).top, InClient(b).bottom, InClient(b).right}),
            std::vector<LONG>({0, c.bottom / 2, c.right}));
  EXPECT_EQ(InClient(a).top, c.bottom / 2);
  SendMessageA(Client, WM_MDICASCADE, 0, 0);
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(InClient(a).left, 0);
  EXPECT_EQ(InClient(b).left, step);
  EXPECT_EQ(InClient(b).top, step);
  EXPECT_EQ(Active(), b);
  // Four tile as a grid.
  NewChild("C");
  NewChild("D");
  SendMessageA(Client, WM_MDITILE, MDITILE_VERTICAL, 0);
  EXPECT_EQ(InClient(Active()).right - InClient(Active()).left, c.right / 2);
  EXPECT_EQ(InClient(Active()).bottom - InClient(Active()).top, c.bottom / 2);
}

TEST_F(MDIClientTest, AMaximizedChildPutsItsMenuAndButtonsInTheFramesBar) {
  HWND a = NewChild("A"), b = NewChild("B");
  const int itemsBefore = GetMenuItemCount(Bar);
  SendMessageA(Client, WM_MDIMAXIMIZE, WPARAM(b), 0);
  BOOL maximized = FALSE;
  EXPECT_EQ(Active(&maximized), b);
  EXPECT_TRUE(maximized);
  // Its client area fills the MDI client; caption and frame lie outside.
  RECT bc;
  GetClientRect(b, &bc);
  const RECT c = ClientArea();
  EXPECT_EQ(bc.right, c.right);
  EXPECT_EQ(bc.bottom, c.bottom);
  POINT origin{0, 0};
  MapWindowPoints(b, Client, &origin, 1);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  // The bar: the child's window menu first, its three buttons at the right end.
  ASSERT_EQ(GetMenuItemCount(Bar), itemsBefore + 4);
  EXPECT_EQ(GetSubMenu(Bar, 0), GetSystemMenu(b, FALSE));
  const int n = GetMenuItemCount(Bar);
  EXPECT_EQ(GetMenuItemID(Bar, n - 3), UINT(SC_MINIMIZE));
  EXPECT_EQ(GetMenuItemID(Bar, n - 2), UINT(SC_RESTORE));
  EXPECT_EQ(GetMenuItemID(Bar, n - 1), UINT(SC_CLOSE));
  RECT close, frame;
  ASSERT_TRUE(GetMenuItemRect(Frame, Bar, UINT(n - 1), &close));
  GetWindowRect(Frame, &frame);
  EXPECT_EQ(close.right, frame.right - GetSystemMetrics(SM_CXFRAME));
  // Another child activated takes the maximized state over.
  SendMessageA(Client, WM_MDIACTIVATE, WPARAM(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(GetSubMenu(Bar, 0), GetSystemMenu(a, FALSE));
  // Its restore button, clicked in the bar, restores it and the bar.
  RECT restore;
  ASSERT_TRUE(GetMenuItemRect(Frame, Bar, UINT(n - 2), &restore));
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick((restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2);
  Pump();
  Pump();
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(Bar), itemsBefore);
}

TEST_F(MDIClientTest, MinimizedChildrenLineUpAndOthersScrollIntoView) {
  HWND a = NewChild("A", {10, 10, 210, 160}), b = NewChild("B", {40, 40, 240, 190});
  ShowWindow(a, SW_MINIMIZE);
  Pump();
  const RECT c = ClientArea();
  EXPECT_EQ(InClient(a).left, 0);
  EXPECT_EQ(InClient(a).bottom, c.bottom);
  EXPECT_EQ(InClient(a).right - InClient(a).left, GetSystemMetrics(SM_CXMINIMIZED));
  // Its short caption shows its title and three buttons, the first of
  // which restores it.
  RECT ar;
  GetWindowRect(a, &ar);
  HDC dc = GetWindowDC(a);
  EXPECT_EQ(GetPixel(dc, 20, 12), GetSysColor(COLOR_INACTIVECAPTION));
  ReleaseDC(a, dc);
  const int button = ar.bottom - ar.top - 6;
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick(ar.right - 3 - 2 * (button + 2) - button / 2, ar.top + 3 + button / 2);
  Pump();
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(InClient(a).left, 10);
  ShowWindow(a, SW_MINIMIZE);
  Pump();
  // A child past the right edge: a bar to scroll to it.
  SCROLLBARINFO sbi;
  GetScrollBarInfo(Client, OBJID_HSCROLL, &sbi);
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  SetWindowPos(b, nullptr, c.right - 50, 40, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  GetScrollBarInfo(Client, OBJID_HSCROLL, &sbi);
  EXPECT_FALSE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  const LONG left = InClient(b).left;
  SendMessageA(Client, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(InClient(b).left, left - 8);
  SendMessageA(Client, WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_LE(InClient(b).right, ClientArea().right);
}

TEST_F(MDIClientTest, BarsComeOnlyWhenNeededAndPaintOverTheChildrenUnderThem) {
  const RECT c = ClientArea();
  const int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
  // Past the bottom right corner: both bars, drawn over the child's corner
  // that lies under them.
  HWND a = NewChild("A", {c.right - 100, c.bottom - 80, c.right + 50, c.bottom + 40});
  Pump();
  SCROLLBARINFO h, v;
  GetScrollBarInfo(Client, OBJID_HSCROLL, &h);
  GetScrollBarInfo(Client, OBJID_VSCROLL, &v);
  ASSERT_FALSE(h.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  ASSERT_FALSE(v.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  // Red over everything, then the client's frame drawn again: no red is
  // left in the bars, under the child or not.
  HDC frameDC = GetWindowDC(Frame);
  RECT fr;
  GetWindowRect(Frame, &fr);
  RECT all{0, 0, fr.right - fr.left, fr.bottom - fr.top};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(frameDC, &all, red);
  DeleteObject(red);
  ReleaseDC(Frame, frameDC);
  RedrawWindow(Client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  int unpainted = 0;
  HDC dc = GetWindowDC(Frame);
  for (const RECT& bar : {h.rcScrollBar, v.rcScrollBar})
    for (int x = bar.left; x < bar.right; ++x)
      for (int y = bar.top; y < bar.bottom; ++y) unpainted += GetPixel(dc, x - fr.left, y - fr.top) == RGB(255, 0, 0);
  ReleaseDC(Frame, dc);
  EXPECT_EQ(unpainted, 0);
  // Back inside, where it fits only once the bars are gone: they go.
  SetWindowPos(a, nullptr, c.right - 150 - cxv / 2, c.bottom - 100 - cyh / 2, 150, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  GetScrollBarInfo(Client, OBJID_HSCROLL, &h);
  GetScrollBarInfo(Client, OBJID_VSCROLL, &v);
  EXPECT_TRUE(h.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  EXPECT_TRUE(v.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

}  // namespace
}  // namespace wintest
