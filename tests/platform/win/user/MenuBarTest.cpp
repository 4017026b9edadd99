// A window's menu bar: the room it takes in the frame, how it is drawn,
// and opening its drop-downs with the mouse, Alt, F10 and mnemonics; the
// window menu from Alt+Space, the caption icon and the caption.
#include "platform/win/user/Menus.h"
#include "platform/win/user/MenusInternal.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

class MenuBarTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Bar = CreateMenu();
    File = CreatePopupMenu();
    AppendMenuA(File, MF_STRING, 101, "&Open");
    AppendMenuA(File, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(File, MF_STRING, 102, "E&xit");
    Edit = CreatePopupMenu();
    AppendMenuA(Edit, MF_STRING, 201, "Cu&t");
    AppendMenuA(Edit, MF_STRING, 202, "&Copy");
    AppendMenuA(Bar, MF_POPUP, UINT_PTR(File), "&File");
    AppendMenuA(Bar, MF_POPUP, UINT_PTR(Edit), "&Edit");
    AppendMenuA(Bar, MF_STRING, 301, "&Now");  // a command right on the bar
    Wnd = CreateWindowExA(0, kLogClass, "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, Bar,
                          nullptr, nullptr);
    gHandlers[Wnd] = [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
      if (m == WM_COMMAND) Commands.push_back(LOWORD(w));
      return false;
    };
    Settle();
    gLog.clear();
  }
  void TearDown() override {
    DestroyWindow(Wnd);
    DestroyMenu(Bar);
    WindowTest::TearDown();
  }
  RECT ItemRect(HMENU menu, UINT index, HWND hwnd = nullptr) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(hwnd ? hwnd : Wnd, menu, index, &r));
    return r;
  }
  static POINT Centre(RECT r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Runs `script` each time a drop-down shows (its window given).
  void OnDropDown(std::function<void(HWND)> script) {
    Display->SetShowHook([script](display::TSurfaceId id, const std::string& cls, const std::string&) {
      if (cls == WC_MENU) script(reinterpret_cast<HWND>(id));
    });
  }
  void ClickAt(POINT p) {
    Display->AdvanceClock(GetDoubleClickTime() + 1);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectClick(p.x, p.y);
  }
  // A pixel of the window, in window coordinates, as drawn now.
  COLORREF PixelAt(int x, int y) {
    HDC dc = GetWindowDC(Wnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(Wnd, dc);
    return c;
  }
  HMENU Bar = nullptr, File = nullptr, Edit = nullptr;
  HWND Wnd = nullptr;
  std::vector<UINT> Commands;
};

TEST_F(MenuBarTest, TheBarTakesItsRowsOutOfTheClientArea) {
  const int cyMenu = GetSystemMetrics(SM_CYMENU);
  RECT adjusted{0, 0, 100, 100}, plain{0, 0, 100, 100};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
  AdjustWindowRectEx(&plain, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(plain.top - adjusted.top, cyMenu);

  RECT wr, cr;
  GetWindowRect(Wnd, &wr);
  GetClientRect(Wnd, &cr);
  EXPECT_EQ(wr.bottom - wr.top - cr.bottom, plain.bottom - plain.top - 100 + cyMenu);
  // Items side by side below the caption, SM_CYMENU - 1 high.
  const RECT file = ItemRect(Bar, 0), edit = ItemRect(Bar, 1);
  EXPECT_EQ(file.bottom - file.top, cyMenu - 1);
  EXPECT_EQ(file.top, edit.top);
  EXPECT_EQ(file.right, edit.left);
  POINT clientTop{0, 0};
  ClientToScreen(Wnd, &clientTop);
  EXPECT_EQ(clientTop.y, file.top + cyMenu);
  EXPECT_EQ(SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(Centre(edit).x, Centre(edit).y)), HTMENU);
  EXPECT_FALSE(GetMenuItemRect(Wnd, Bar, 3, &cr));

  // Too many items for the width wrap to a second row: the client area
  // gives up one more row once the bar is drawn again.
  for (const char* s : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"})
    AppendMenuA(Bar, MF_STRING, 400, s);
  DrawMenuBar(Wnd);
  RECT cr2;
  GetClientRect(Wnd, &cr2);
  EXPECT_EQ(cr.bottom - cr2.bottom, cyMenu - 1);
  const RECT last = ItemRect(Bar, 10);
  EXPECT_EQ(last.top, file.top + cyMenu - 1);
  clientTop = POINT{0, 0};
  ClientToScreen(Wnd, &clientTop);
  EXPECT_EQ(clientTop.y, last.bottom + 1);

  // Without a menu the room goes back to the client area.
  SetMenu(Wnd, nullptr);
  GetClientRect(Wnd, &cr2);
  EXPECT_EQ(cr2.bottom - cr.bottom, cyMenu);
  SetMenu(Wnd, Bar);
}

TEST_F(MenuBarTest, TheBarIsDrawnWithItsCaptions) {
  const RECT file = ItemRect(Bar, 0);
  RECT wr;
  GetWindowRect(Wnd, &wr);
  const RECT local{file.left - wr.left, file.top - wr.top, file.right - wr.left, file.bottom - wr.top};
  int text = 0, menu = 0;
  for (int y = local.top; y < local.bottom; ++y)
    for (int x = local.left; x < local.right; ++x) {
      const COLORREF c = PixelAt(x, y);
      if (c == GetSysColor(COLOR_MENUTEXT)) ++text;
      else if (c == GetSysColor(COLOR_MENU)) ++menu;
    }
  EXPECT_GT(text, 20);  // "File", its "F" underlined
  EXPECT_GT(menu, text);
  // The line below the items is the bar's too, then the client area starts.
  EXPECT_EQ(PixelAt(local.right + 5, local.bottom), GetSysColor(COLOR_MENU));
  EXPECT_EQ(PixelAt(local.right + 200, local.bottom - 3), GetSysColor(COLOR_MENU));

  // The item whose drop-down is open is highlighted.
  COLORREF highlighted = 0;
  OnDropDown([&](HWND) {
    highlighted = PixelAt(local.left + 1, local.top + 1);
    Display->InjectKey(VK_ESCAPE);
    Display->InjectKey(VK_ESCAPE);
  });
  ClickAt(Centre(file));
  Pump();
  Display->SetShowHook(nullptr);
  EXPECT_EQ(highlighted, GetSysColor(COLOR_HIGHLIGHT));
  Settle();
  EXPECT_EQ(PixelAt(local.left + 1, local.top + 1), GetSysColor(COLOR_MENU));
}

TEST_F(MenuBarTest, ClickingABarItemOpensItsDropDownAndAClickChooses) {
  OnDropDown([&](HWND w) {
    EXPECT_EQ(HMENU(SendMessageA(w, MN_GETHMENU, 0, 0)), File);
    RECT dr;
    GetWindowRect(w, &dr);
    EXPECT_EQ(dr.left, ItemRect(Bar, 0).left);  // below its bar item
    EXPECT_EQ(dr.top, ItemRect(Bar, 0).bottom);
    const POINT p = Centre(ItemRect(File, 2));
    ClickAt(p);
  });
  ClickAt(Centre(ItemRect(Bar, 0)));
  Pump();
  Display->SetShowHook(nullptr);
  EXPECT_EQ(Commands, (std::vector<UINT>{102}));
  EXPECT_EQ(FindWindowA(WC_MENU, nullptr), nullptr);
  const std::vector<UINT> seen = Messages(
      {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}, Wnd);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
  for (const TLogEntry& e : gLog) {
    if (e.Msg == WM_INITMENU) {
      EXPECT_EQ(HMENU(e.WParam), Bar);
    } else if (e.Msg == WM_INITMENUPOPUP) {
      EXPECT_EQ(HMENU(e.WParam), File);
      EXPECT_EQ(e.LParam, 0);  // File is item 0 of the bar
    }
  }

  // Moving along the bar while a drop-down is open opens the next one;
  // clicking the open item again closes the menu.
  std::vector<HMENU> opened;
  OnDropDown([&](HWND w) {
    opened.push_back(HMENU(SendMessageA(w, MN_GETHMENU, 0, 0)));
    if (opened.size() == 1) {
      const POINT p = Centre(ItemRect(Bar, 1));
      Display->InjectMouseMove(p.x, p.y);
    } else {
      ClickAt(Centre(ItemRect(Bar, 1)));
    }
  });
  Commands.clear();
  ClickAt(Centre(ItemRect(Bar, 0)));
  Pump();
  Display->SetShowHook(nullptr);
  EXPECT_EQ(opened, (std::vector<HMENU>{File, Edit}));
  EXPECT_TRUE(Commands.empty());

  // A command on the bar itself is chosen by clicking it.
  ClickAt(Centre(ItemRect(Bar, 2)));
  Pump();
  EXPECT_EQ(Commands, (std::vector<UINT>{301}));
}

TEST_F(MenuBarTest, AltF10AndMnemonicsWorkTheBarFromTheKeyboard) {
  struct TCase {
    const char* Name;
    std::function<void()> Keys;
    UINT Command;
  };
  const TCase cases[] = {
      // Alt alone selects the bar; Right, Down opens Edit; Down, Enter: Copy.
      {"alt", [&] {
         Display->InjectKey(VK_MENU);
         for (uint8_t k : {VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}) Display->InjectKey(k);
       }, 202},
      // Alt with a mnemonic opens that drop-down; a mnemonic in it chooses.
      {"alt+f", [&] {
         Display->InjectKeyDown(VK_MENU);
         Display->InjectKey('F');
         Display->InjectKeyUp(VK_MENU);
         Display->InjectText("x");
       }, 102},
      // F10, Enter opens File; Right past its items goes on to Edit.
      {"f10", [&] {
         for (uint8_t k : {VK_F10, VK_RETURN, VK_RIGHT, VK_RETURN}) Display->InjectKey(k);
       }, 201},
      // Alt held down (repeating) while the drop-down is open keeps it open.
      {"alt held", [&] {
         Display->InjectKeyDown(VK_MENU);
         Display->InjectKey('F');
         Display->InjectKeyDown(VK_MENU);
         Display->InjectKeyDown(VK_MENU);
         Display->InjectKey('X');
         Display->InjectKeyUp(VK_MENU);
       }, 102},
      // Alt+N chooses the bar's own command at once.
      {"alt+n", [&] {
         Display->InjectKeyDown(VK_MENU);
         Display->InjectKey('N');
         Display->InjectKeyUp(VK_MENU);
       }, 301},
      // Escape closes the drop-down, a second Escape leaves the bar.
      {"escape", [&] {
         Display->InjectKey(VK_F10);
         for (uint8_t k : {VK_DOWN, VK_ESCAPE, VK_ESCAPE}) Display->InjectKey(k);
       }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Commands.clear();
    SetFocus(Wnd);
    c.Keys();
    Pump();
    EXPECT_EQ(Commands, c.Command ? std::vector<UINT>{c.Command} : std::vector<UINT>{});
    EXPECT_EQ(FindWindowA(WC_MENU, nullptr), nullptr);
    // Nothing is left highlighted on the bar.
    EXPECT_FALSE(GetMenuState(Bar, 0, MF_BYPOSITION) & MF_HILITE);
  }
  // A key pressed while Alt is down keeps Alt's release from selecting the
  // bar; Shift+F10 asks for a context menu instead.
  gLog.clear();
  Display->InjectKeyDown(VK_MENU);
  Display->InjectKey(VK_F3);
  Display->InjectKeyUp(VK_MENU);
  Display->InjectKeyDown(VK_SHIFT);
  Display->InjectKey(VK_F10);
  Display->InjectKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Count(WM_ENTERMENULOOP, Wnd), 0);
  EXPECT_EQ(Count(WM_CONTEXTMENU, Wnd), 1);
}

TEST_F(MenuBarTest, OwnerDrawnBarItemsAreMeasuredAndDrawnByTheWindow) {
  MENUITEMINFOA mii;
  mii.fMask = MIIM_FTYPE | MIIM_DATA;
  mii.fType = MFT_OWNERDRAW;
  mii.dwItemData = 0x55;
  ASSERT_TRUE(SetMenuItemInfoA(Bar, 1, TRUE, &mii));
  std::vector<DRAWITEMSTRUCT> drawn;
  HWND drawnInto = nullptr;
  gHandlers[Wnd] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      EXPECT_EQ(mis->CtlType, ODT_MENU);
      EXPECT_EQ(mis->itemData, 0x55u);
      mis->itemWidth = 90;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      drawn.push_back(*dis);
      drawnInto = WindowFromDC(dis->hDC);
      HBRUSH lime = CreateSolidBrush(RGB(0, 255, 0));
      FillRect(dis->hDC, &dis->rcItem, lime);
      DeleteObject(lime);
      *r = TRUE;
      return true;
    }
    if (m == WM_COMMAND) Commands.push_back(LOWORD(w));
    return false;
  };
  DrawMenuBar(Wnd);
  Settle();
  const RECT edit = ItemRect(Bar, 1);
  EXPECT_EQ(edit.right - edit.left, 90);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawnInto, Wnd);
  RECT wr;
  GetWindowRect(Wnd, &wr);
  // The item rectangle is in window coordinates, on the window's DC.
  EXPECT_EQ(drawn.back().rcItem,
            (RECT{edit.left - wr.left, edit.top - wr.top, edit.right - wr.left, edit.bottom - wr.top}));
  EXPECT_EQ(drawn.back().itemState & ODS_SELECTED, 0u);
  EXPECT_EQ(PixelAt(edit.left - wr.left + 3, edit.top - wr.top + 3), RGB(0, 255, 0));

  // Opened, it is drawn again as selected; the bar around the items is
  // left as the window painted it (a mark right of the items stays).
  const RECT bar = win::detail::MenuBarRect(Wnd);
  const int markX = bar.right - 4, markY = (bar.top + bar.bottom) / 2;
  HDC wdc = GetWindowDC(Wnd);
  SetPixel(wdc, markX, markY, RGB(255, 0, 0));
  ReleaseDC(Wnd, wdc);
  OnDropDown([&](HWND) {
    Display->InjectKey(VK_ESCAPE);
    Display->InjectKey(VK_ESCAPE);
  });
  drawn.clear();
  ClickAt(Centre(edit));
  Pump();
  Display->SetShowHook(nullptr);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_TRUE(drawn[0].itemState & ODS_SELECTED);
  EXPECT_FALSE(drawn.back().itemState & ODS_SELECTED);
  EXPECT_EQ(PixelAt(markX, markY), RGB(255, 0, 0));
}

std::vector<UINT> Ids(HMENU m) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(m); ++i) ids.push_back(GetMenuItemID(m, i));
  return ids;
}

TEST_F(MenuBarTest, TheWindowMenuHasTheCommandsTheWindowsStyleAllows) {
  const HMENU sys = GetSystemMenu(Wnd, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(Wnd, FALSE), sys);
  EXPECT_EQ(Ids(sys), (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}));
  EXPECT_EQ(GetMenuDefaultItem(sys, FALSE, 0), UINT(SC_CLOSE));
  HWND dialog = Top("Dlg", WS_POPUP | WS_CAPTION | WS_SYSMENU, {0, 0, 200, 100});
  EXPECT_EQ(Ids(GetSystemMenu(dialog, FALSE)), (std::vector<UINT>{SC_MOVE, 0, SC_CLOSE}));
  EXPECT_EQ(GetSystemMenu(Top("Plain", WS_OVERLAPPED | WS_CAPTION, {0, 0, 200, 100}), FALSE), nullptr);
  // A changed copy reverts to the standard one.
  DeleteMenu(sys, SC_SIZE, MF_BYCOMMAND);
  EXPECT_EQ(GetSystemMenu(Wnd, TRUE), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(Wnd, FALSE)), 7);
}

TEST_F(MenuBarTest, AltSpaceAndTheCaptionShowTheWindowMenu) {
  const HMENU sys = GetSystemMenu(Wnd, FALSE);
  RECT wr;
  GetWindowRect(Wnd, &wr);
  UINT restore = 0, maximize = 0;
  POINT at{};
  OnDropDown([&](HWND w) {
    EXPECT_EQ(HMENU(SendMessageA(w, MN_GETHMENU, 0, 0)), sys);
    RECT dr;
    GetWindowRect(w, &dr);
    at = POINT{dr.left, dr.top};
    restore = GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED;
    maximize = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED;
    Display->InjectText("x");  // Ma&ximize
  });
  Display->InjectKeyDown(VK_MENU);
  Display->InjectKey(VK_SPACE);
  Display->InjectKeyUp(VK_MENU);
  Pump();
  EXPECT_EQ(restore, UINT(MF_GRAYED));
  EXPECT_EQ(maximize, 0u);
  EXPECT_TRUE(IsZoomed(Wnd));
  for (const TLogEntry& e : gLog) {
    if (e.Msg == WM_INITMENUPOPUP) {
      EXPECT_EQ(HIWORD(e.LParam), TRUE);  // the window menu
    }
  }
  EXPECT_TRUE(Commands.empty());

  // Maximized, Restore is what it offers; a right click on the caption
  // shows it at the pointer.
  GetWindowRect(Wnd, &wr);
  OnDropDown([&](HWND w) {
    RECT dr;
    GetWindowRect(w, &dr);
    at = POINT{dr.left, dr.top};
    restore = GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED;
    maximize = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED;
    Display->InjectText("r");
  });
  const POINT caption{wr.left + 150, wr.top + GetSystemMetrics(SM_CYFRAME) + 5};
  Display->InjectMouseMove(caption.x, caption.y);
  Display->InjectClick(caption.x, caption.y, display::mbRight);
  Pump();
  EXPECT_EQ(at, caption);
  EXPECT_EQ(restore, 0u);
  EXPECT_EQ(maximize, UINT(MF_GRAYED));
  EXPECT_FALSE(IsZoomed(Wnd));

  // A click on the caption icon opens it below the icon; a second click
  // there at once closes the window.
  GetWindowRect(Wnd, &wr);
  const int border = GetSystemMetrics(SM_CXFRAME);
  const POINT icon{wr.left + border + 8, wr.top + border + 8};
  OnDropDown([&](HWND w) {
    RECT dr;
    GetWindowRect(w, &dr);
    at = POINT{dr.left, dr.top};
    Display->InjectClick(icon.x, icon.y);
  });
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectMouseMove(icon.x, icon.y);
  Display->InjectClick(icon.x, icon.y);
  Pump();
  EXPECT_EQ(at.x, wr.left + border);
  EXPECT_FALSE(IsWindow(Wnd));
}

}  // namespace
}  // namespace wintest
