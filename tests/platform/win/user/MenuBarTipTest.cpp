// Pop-up menus, status bars, scroll-bar controls and tooltips as a user
// meets them.
#include "platform/win/user/Menus.h"

#include <stdexcept>

#include "platform/win/controls/Edit.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/controls/Tooltips.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

// Drives pop-up menus, status bars, scroll-bar controls and tooltips through the Win32 calls a
// program makes, with mouse, keyboard and time supplied by the test display. TrackPopupMenu holds
// the thread in its own loop until the menu closes, so the menu tests hand Track a script that is
// run from the display's show hook, inside that loop. What the owner window receives is watched
// through gHandlers[Host]: a handler that returns false lets normal handling go on, one that
// returns true answers with the result it stored. The bar tests need no such loop; they send
// control messages and then read back state, messages to the parent or pixels.
class MenuTest : public StdControlsTest {
 protected:
  void SetUp() override {
    StdControlsTest::SetUp();
    Menu = CreatePopupMenu();
    // The text after the tab is the shortcut column; the letter after the ampersand is the
    // mnemonic the key tests type.
    AppendMenuA(Menu, MF_STRING, 101, "&Open\tCtrl+O");
    AppendMenuA(Menu, MF_STRING | MF_GRAYED, 102, "&Save");
    // The separator takes position 2, so the sub-menu item sits at position 3 and the menu counts
    // five items.
    AppendMenuA(Menu, MF_SEPARATOR, 0, nullptr);
    Sub = CreatePopupMenu();
    AppendMenuA(Sub, MF_STRING, 201, "&Red");
    AppendMenuA(Sub, MF_STRING, 202, "&Blue");
    // With MF_POPUP the id argument carries the sub-menu's handle. Sub belongs to Menu from here
    // on.
    AppendMenuA(Menu, MF_POPUP, UINT_PTR(Sub), "&Colour");
    AppendMenuA(Menu, MF_STRING | MF_CHECKED, 103, "E&xit");
  }
  void TearDown() override {
    // Destroying a menu destroys its attached sub-menus too, so Sub must not be destroyed
    // separately.
    DestroyMenu(Menu);
    StdControlsTest::TearDown();
  }
  // Tracks the menu; `script` runs once its first window shows.
  UINT Track(std::function<void(HWND)> script, UINT flags = TPM_RETURNCMD, POINT at = {200, 200}) {
    Display->SetShowHook([this, script](display::TSurfaceId id, const std::string& cls, const std::string&) {
      // Other windows may show during tracking, and a sub-menu opens a second window of the same
      // class; both are passed over so that the script is not run again.
      if (cls != WC_MENU || Shown) return;
      // Set before the script runs, so a menu window that shows while it is running cannot start
      // it a second time.
      Shown = true;
      script(reinterpret_cast<HWND>(id));
    });
    // Cleared for each call, because one test may track several times with the same fixture.
    Shown = false;
    // Does not return until the menu loop ends. With TPM_RETURNCMD the result is the chosen id, or
    // 0 when nothing was chosen; without it, the result tells success.
    const UINT r = UINT(TrackPopupMenu(Menu, flags, at.x, at.y, 0, Host, nullptr));
    Display->SetShowHook(nullptr);
    return r;
  }
  // Gives the middle of the item at a position, not of an id, in screen coordinates as the
  // injected mouse input takes them. The menu must be showing, so it is called from within a
  // script.
  POINT ItemCentre(HMENU menu, UINT index) {
    RECT r;
    EXPECT_TRUE(GetMenuItemRect(Host, menu, index, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HMENU Menu = nullptr;
  HMENU Sub = nullptr;
  bool Shown = false;
};

TEST_F(MenuTest, ItemsKeepTheirStateAndText) {
  EXPECT_EQ(GetMenuItemCount(Menu), 5);
  EXPECT_EQ(GetMenuItemID(Menu, 0), 101u);
  // An item that opens a sub-menu has no command id, which is reported as -1.
  EXPECT_EQ(GetMenuItemID(Menu, 3), UINT(-1));
  EXPECT_EQ(GetSubMenu(Menu, 3), Sub);
  EXPECT_TRUE(GetMenuState(Menu, 102, MF_BYCOMMAND) & MF_GRAYED);
  // The return value is the state before the call: checked, as SetUp made the item.
  EXPECT_EQ(CheckMenuItem(Menu, 103, MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_FALSE(GetMenuState(Menu, 103, MF_BYCOMMAND) & MF_CHECKED);
  // Ids are found in sub-menus too.
  char text[32];
  // The length counts the ampersand but not the terminator: "&Blue" gives 5.
  EXPECT_EQ(GetMenuStringA(Menu, 202, text, sizeof text, MF_BYCOMMAND), 5);
  EXPECT_STREQ(text, "&Blue");
  MENUITEMINFOA mii;
  // The mask names the fields that count; one left out of it would be ignored on insertion.
  mii.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_FTYPE;
  mii.fType = MFT_STRING;
  mii.wID = 104;
  mii.dwTypeData = const_cast<char*>("&Print");
  mii.dwItemData = 77;
  // TRUE makes the 1 a position, so the new item goes in between Open and Save and pushes the
  // later ones down by one.
  EXPECT_TRUE(InsertMenuItemA(Menu, 1, TRUE, &mii));
  EXPECT_EQ(GetMenuItemID(Menu, 1), 104u);
  MENUITEMINFOA back;
  back.fMask = MIIM_DATA;
  // FALSE makes 104 a command id rather than a position.
  GetMenuItemInfoA(Menu, 104, FALSE, &back);
  EXPECT_EQ(back.dwItemData, 77u);
  EXPECT_TRUE(DeleteMenu(Menu, 104, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(Menu), 5);
}

TEST_F(MenuTest, TheSystemsEditMenuIsUser32sMenuOne) {
  const HMENU menu = LoadMenuA(GetModuleHandleA("user32.dll"), MAKEINTRESOURCE(1));
  ASSERT_NE(menu, nullptr);
  const HMENU edit = GetSubMenu(menu, 0);
  ASSERT_NE(edit, nullptr);
  // Each item's id is the number of the edit message it stands for, so the items are looked up by
  // message.
  const std::pair<UINT, const char*> items[] = {{WM_UNDO, "&Undo"},   {WM_CUT, "Cu&t"},      {WM_COPY, "&Copy"},
                                                {WM_PASTE, "&Paste"}, {WM_CLEAR, "&Delete"}, {EM_SETSEL, "Select &All"}};
  for (const auto& [id, caption] : items) {
    char text[32] = {};
    EXPECT_GT(GetMenuStringA(edit, id, text, sizeof text, MF_BYCOMMAND), 0) << caption;
    EXPECT_STREQ(text, caption);
  }
  // A loaded menu that is attached to no window has to be destroyed by whoever loaded it.
  EXPECT_TRUE(DestroyMenu(menu));
  // No other menu resource is known.
  SetLastError(0);
  EXPECT_EQ(LoadMenuA(GetModuleHandleA("user32.dll"), MAKEINTRESOURCE(2)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The same resource number in another module finds nothing: the lookup goes by module as well as
  // number.
  EXPECT_EQ(LoadMenuA(GetModuleHandleA("kernel32.dll"), MAKEINTRESOURCE(1)), nullptr);
}

TEST_F(MenuTest, ClickingAnItemReturnsItsCommand) {
  std::vector<UINT> seen;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_ENTERMENULOOP || m == WM_INITMENUPOPUP || m == WM_EXITMENULOOP) seen.push_back(m);
    return false;
  };
  const UINT id = Track([&](HWND w) {
    char cls[16];
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32768");
    // MN_GETHMENU asks a menu window which menu it shows, which ties the window from the hook to
    // the tracked handle.
    EXPECT_EQ(HMENU(SendMessageA(w, MN_GETHMENU, 0, 0)), Menu);
    const POINT p = ItemCentre(Menu, 0);
    Display->InjectMouseMove(p.x, p.y);
    Display->InjectClick(p.x, p.y);
  });
  EXPECT_EQ(id, 101u);
  // The handler records just these three messages, so the check is on their order and on each
  // coming once, not on the whole traffic.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr);
}

TEST_F(MenuTest, KeysWalkIntoSubMenusAndMnemonicsChoose) {
  // Down skips the separator and lands on the disabled item too; Right
  // opens the sub-menu; Down, Enter chooses "Blue".
  UINT id = Track([&](HWND) {
    // Traced by position: Down to Open (0), Down to Save (1), Down past the separator to Colour
    // (3), Right into Red, Down to Blue, Enter returns 202.
    for (uint8_t k : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}) Display->InjectKey(k);
  });
  EXPECT_EQ(id, 202u);
  // A mnemonic chooses at once; a grayed item cannot be chosen, so the
  // menu stays until Escape.
  id = Track([&](HWND) { Display->InjectText("x"); });
  EXPECT_EQ(id, 103u);
  id = Track([&](HWND) {
    // "s" is the mnemonic of the grayed Save, and Enter does not choose it either. Were one of
    // them to close the menu with a choice, the id would be 102 and not 0.
    Display->InjectText("s");
    Display->InjectKey(VK_RETURN);
    Display->InjectKey(VK_ESCAPE);
  });
  EXPECT_EQ(id, 0u);
}

TEST_F(MenuTest, EscapeAndOutsideClicksCloseWithoutChoosing) {
  UINT id = Track([&](HWND) { Display->InjectKey(VK_ESCAPE); });
  EXPECT_EQ(id, 0u);
  // The outside click still reaches the window under it.
  HWND button = Make("Button", "Under", 0, {300, 200, 380, 230}, 55);
  int clicks = 0;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND && LOWORD(w) == 55) ++clicks;
    return false;
  };
  // The menu opens at a point away from the button, so the click on the button falls outside the
  // menu.
  id = Track([&](HWND) {
    const POINT p = Screen(button, 10, 10);
    Display->InjectClick(p.x, p.y);
  }, TPM_RETURNCMD, POINT{20, 300});
  // Lets the button's click be dispatched and its WM_COMMAND reach the host before the clicks are
  // counted.
  Pump();
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(clicks, 1);
}

// The owner's handler raises as the menu opens: the raise goes through,
// and the menu is not left tracked (a later menu opens and chooses).
TEST_F(MenuTest, AnOwnerThatRaisesAsTheMenuOpensLeavesNoMenuTracked) {
  // Each message comes at a different step of opening, so the raise cuts the set-up short at three
  // different depths.
  for (const UINT raiseOn : {UINT(WM_ENTERMENULOOP), UINT(WM_INITMENU), UINT(WM_INITMENUPOPUP)}) {
    SCOPED_TRACE(raiseOn);
    bool raise = true;
    gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == raiseOn && raise) throw std::runtime_error("owner");
      return false;
    };
    // Escape is there for the case that the menu does open: the loop then ends and the missing
    // exception fails the test instead of hanging it.
    EXPECT_THROW(Track([&](HWND) { Display->InjectKey(VK_ESCAPE); }), std::runtime_error);
    // The handler holds this flag by reference, so the same handler now lets the menu open, and
    // "o" picks Open.
    raise = false;
    EXPECT_EQ(Track([&](HWND) { Display->InjectText("o"); }), 101u);
  }
  // The last handler refers to the loop's locals, which are gone by now, so it must be dropped
  // before Host gets another message.
  gHandlers.erase(Host);
}

TEST_F(MenuTest, WithoutReturnCmdTheCommandIsPostedToTheOwner) {
  UINT command = 0;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) command = LOWORD(w);
    return false;
  };
  EXPECT_TRUE(Track([&](HWND) { Display->InjectText("o"); }, 0));
  EXPECT_EQ(command, 0u);  // posted, not yet handled
  Pump();
  EXPECT_EQ(command, 101u);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU od = CreatePopupMenu();
  // For an owner-drawn item the text argument is a plain value, not a string. It comes back as
  // itemData, so 0x1234 is never read as an address.
  AppendMenuA(od, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(uintptr_t(0x1234)));
  HWND drawnInto = nullptr;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      EXPECT_EQ(mis->CtlType, ODT_MENU);
      EXPECT_EQ(mis->itemData, 0x1234u);
      mis->itemWidth = 120;
      mis->itemHeight = 30;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      // WindowFromDC finds a window just for a window's own DC, so the comparison at the end also
      // shows that the owner drew straight into the menu window.
      drawnInto = WindowFromDC(dis->hDC);
      // The script sends no input, so this is what ends the loop, and it does so once drawing has
      // been reached.
      EndMenu();
      *r = TRUE;
      return true;
    }
    return false;
  };
  // Track works on the Menu member, so the test's own menu is swapped in and the fixture's is put
  // back afterwards for TearDown to destroy.
  HMENU keep = Menu;
  Menu = od;
  HWND menuWnd = nullptr;
  Track([&](HWND w) {
    menuWnd = w;
    RECT cr;
    GetClientRect(w, &cr);
    // The client area must hold at least the 30 pixels of height the owner asked for.
    EXPECT_GE(cr.bottom, 30);
  });
  Menu = keep;
  DestroyMenu(od);
  EXPECT_EQ(drawnInto, menuWnd);
}

// The owner told to measure or draw an item may destroy the menu or change
// its items (its form going): the tracking reads nothing of the menu it held.
TEST_F(MenuTest, AMenuDestroyedOrChangedByItsOwnerWhileMeasuredOrDrawnIsNotReadAfter) {
  enum TAct { kDestroyAtMeasure, kAddAtMeasure, kDestroyAtDraw };
  for (const TAct act : {kDestroyAtMeasure, kAddAtMeasure, kDestroyAtDraw}) {
    SCOPED_TRACE(int(act));
    HMENU od = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 401, "Inner");
    AppendMenuA(od, MF_OWNERDRAW | MF_POPUP, UINT_PTR(sub), nullptr);
    AppendMenuA(od, MF_OWNERDRAW, 302, nullptr);
    // Keeps the act to a single time although two items are measured and drawn, and holds the
    // call's result, so the later check also proves that the call succeeded.
    bool acted = false;
    gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        mis->itemWidth = 80;
        mis->itemHeight = 20;
        // This takes the attached sub-menu along too, while the measuring of the items is still
        // under way.
        if (!acted && act == kDestroyAtMeasure) acted = DestroyMenu(od);
        if (!acted && act == kAddAtMeasure) acted = AppendMenuA(od, MF_STRING, 303, "Added");
        *r = TRUE;
        return true;
      }
      if (m == WM_DRAWITEM) {
        if (!acted && act == kDestroyAtDraw) acted = DestroyMenu(od);
        EndMenu();
        *r = TRUE;
        return true;
      }
      return false;
    };
    HMENU keep = Menu;
    Menu = od;
    // Drawing ends the third loop; the others end as the window shows.
    Track([&](HWND) {
      if (act != kDestroyAtDraw) EndMenu();
    });
    Menu = keep;
    // The handler refers to this pass's locals, so it is removed before they go out of scope.
    gHandlers[Host] = nullptr;
    EXPECT_TRUE(acted);
    // The two items from above and the added one make three.
    if (act == kAddAtMeasure) EXPECT_EQ(GetMenuItemCount(od), 3);
    // In the two destroying cases the handle is already invalid, so the result is not checked.
    DestroyMenu(od);
  }
}

// Keys reach a tracked menu when no window has the focus or is active (a
// handler freed the active form as it showed): Escape ends the loop. Should
// it not, a timer of the virtual clock ends it and the test fails.
TEST_F(MenuTest, EscapeEndsTheLoopWhenNoWindowHasTheFocus) {
  // Static because the timer procedure is a plain function pointer and its lambda can capture
  // nothing. The value outlives a run, hence the reset on the next line.
  static bool endedByTimer;
  endedByTimer = false;
  const UINT_PTR bound = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    endedByTimer = true;
    EndMenu();
  });
  Display->SetShowHook([&](display::TSurfaceId, const std::string& cls, const std::string&) {
    if (cls != WC_MENU) return;
    Display->SetShowHook(nullptr);
    // With neither an active nor a focused window left, the Escape that follows has no window of
    // its own to go to and must be taken by the menu loop.
    SetActiveWindow(nullptr);
    SetFocus(nullptr);
    Display->InjectKey(VK_ESCAPE);
  });
  EXPECT_EQ(TrackPopupMenu(Menu, TPM_RETURNCMD, 200, 200, 0, Host, nullptr), 0);
  Display->SetShowHook(nullptr);
  // When Escape has ended the loop the timer is still pending; left alive, it would call EndMenu
  // later.
  KillTimer(nullptr, bound);
  EXPECT_FALSE(endedByTimer);
}

// A menu tracked at a point at the integer limits opens on the screen.
TEST_F(MenuTest, AMenuTrackedAtAPointAtTheIntegerLimitsOpensOnTheScreen) {
  // The right and bottom alignment flags place the menu to the left of and above the point. At
  // INT32_MIN, subtracting the width would leave the integer range; at INT32_MAX the menu would
  // lie far off the screen.
  for (const POINT at : {POINT{INT32_MAX, INT32_MAX}, POINT{INT32_MIN, INT32_MIN}}) {
    HWND shown = nullptr;
    Track([&](HWND w) {
      shown = w;
      RECT r;
      GetWindowRect(w, &r);
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
      EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
      EndMenu();
    }, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, at);
    // Proves that the script ran; otherwise the checks inside it would have been skipped
    // unnoticed.
    EXPECT_NE(shown, nullptr);
  }
}

// What an owner-drawn menu window shows, read once its items are drawn.
struct TMenuPixels {
  static HWND Wnd;
  static std::vector<uint32_t> Pixels;
  static int Width, Height;
  // A timer procedure that runs inside the menu loop. It kills its timer so that it fires once,
  // flushes pending drawing, and copies the pixels before EndMenu takes the window away. The
  // members are static because a timer procedure gets no context pointer.
  static void Read(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    GdiFlushToDisplay();
    Pixels = display::Headless().ReadSurface(display::TSurfaceId(Wnd), &Width, &Height);
    EndMenu();
  }
};
HWND TMenuPixels::Wnd = nullptr;
std::vector<uint32_t> TMenuPixels::Pixels;
int TMenuPixels::Width = 0, TMenuPixels::Height = 0;

TEST_F(MenuTest, AnOwnerDrawnItemWithASubMenuGetsTheArrowOverItsDrawing) {
  HMENU od = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 401, "Inner");
  AppendMenuA(od, MF_OWNERDRAW | MF_POPUP, UINT_PTR(sub), nullptr);
  RECT item{};
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      mis->itemWidth = 100;
      mis->itemHeight = 24;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      item = dis->rcItem;
      // Pure lime makes the owner's pixels easy to tell from whatever is drawn over them
      // afterwards.
      HBRUSH lime = CreateSolidBrush(RGB(0, 255, 0));
      FillRect(dis->hDC, &dis->rcItem, lime);
      DeleteObject(lime);
      *r = TRUE;
      return true;
    }
    return false;
  };
  HMENU keep = Menu;
  Menu = od;
  Track([&](HWND w) {
    TMenuPixels::Wnd = w;
    // The read is put off by a timer because the script runs as the window shows, before the items
    // have been drawn.
    SetTimer(nullptr, 0, 10, &TMenuPixels::Read);
  });
  Menu = keep;
  DestroyMenu(od);
  ASSERT_FALSE(TMenuPixels::Pixels.empty());
  // The window's client starts inside its 3-pixel frame; the owner's lime
  // fills the item but for the arrow in its right margin.
  int arrow = 0, lime = 0;
  for (int y = item.top; y < item.bottom; ++y)
    for (int x = item.left; x < item.right; ++x) {
      // Pixels are stored row by row, so a pixel lies at row times width plus column, with 3 added
      // to each coordinate for the frame. The mask drops the top byte and leaves the colour.
      const uint32_t p = TMenuPixels::Pixels[size_t(y + 3) * size_t(TMenuPixels::Width) + size_t(x + 3)] & 0xFFFFFF;
      if (p == 0x00FF00) ++lime;
      else if (x >= item.right - GetSystemMetrics(SM_CXMENUCHECK) - 6) ++arrow;
    }
  // The item was measured at 100 by 24, which is 2400 pixels, so 1000 lime ones leave ample room
  // for the arrow.
  EXPECT_GT(lime, 1000);
  EXPECT_GT(arrow, 4);
}

class BarsTest : public StdControlsTest {};

TEST_F(BarsTest, StatusBarPartsTextAndSimpleMode) {
  // The empty rectangle is deliberate: the bar works out its own place and size from its parent.
  HWND s = Make(STATUSCLASSNAME, "", SBARS_SIZEGRIP, {0, 0, 0, 0}, 9);
  RECT sr, hr;
  GetWindowRect(s, &sr);
  GetClientRect(Host, &hr);
  POINT bottom{0, hr.bottom};
  ClientToScreen(Host, &bottom);
  EXPECT_EQ(sr.bottom, bottom.y);  // keeps to the bottom of its parent
  EXPECT_EQ(sr.right - sr.left, hr.right);
  // The numbers are right edges, not widths; -1 stretches the last part to the end of the bar.
  const int edges[] = {100, 250, -1};
  EXPECT_TRUE(SendMessageA(s, SB_SETPARTS, 3, LPARAM(edges)));
  int back[3] = {};
  EXPECT_EQ(SendMessageA(s, SB_GETPARTS, 3, LPARAM(back)), 3);
  EXPECT_EQ(back[2], -1);
  // The part's index and its drawing style share wParam. On reading, the style comes back in the
  // high word and the text length in the low word.
  SendMessageA(s, SB_SETTEXTA, 1 | SBT_NOBORDERS, LPARAM("middle"));
  char text[32];
  const LRESULT r = SendMessageA(s, SB_GETTEXTA, 1, LPARAM(text));
  EXPECT_STREQ(text, "middle");
  EXPECT_EQ(LOWORD(r), 6);
  EXPECT_EQ(HIWORD(r), SBT_NOBORDERS);
  RECT part;
  SendMessageA(s, SB_GETRECT, 1, LPARAM(&part));
  // The first part ends at 100 and the gap between parts is 2 pixels, so the second starts at 102.
  EXPECT_EQ(part.left, 102);
  EXPECT_EQ(part.right, 250);
  SendMessageA(s, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageA(s, SB_ISSIMPLE, 0, 0));
  // SB_SIMPLEID addresses the text of the simple mode, which is stored apart from the parts'
  // texts.
  SendMessageA(s, SB_SETTEXTA, SB_SIMPLEID, LPARAM("Working..."));
  SendMessageA(s, SB_GETTEXTA, SB_SIMPLEID, LPARAM(text));
  EXPECT_STREQ(text, "Working...");
  // The parts keep their text while the bar is simple.
  SendMessageA(s, SB_SIMPLE, FALSE, 0);
  SendMessageA(s, SB_GETTEXTA, 1, LPARAM(text));
  EXPECT_STREQ(text, "middle");
  // The background colour is the one asked for.
  SendMessageA(s, SB_SETBKCOLOR, 0, RGB(10, 200, 30));
  // Forces the pending repaint, so that the pixel read next shows the new colour.
  UpdateWindow(s);
  HDC dc = GetDC(s);
  EXPECT_EQ(GetPixel(dc, 50, 1), RGB(10, 200, 30));
  ReleaseDC(s, dc);
}

TEST_F(BarsTest, ScrollBarControlReportsToItsParent) {
  HWND bar = Make(WC_SCROLLBAR, "", SBS_HORZ, {10, 10, 210, 27}, 12);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  // The page of 10 must fit within the range, so 95 is brought down to 99 - 10 + 1 = 90.
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 90);  // clamped to max - page + 1
  EXPECT_EQ(SendMessageA(bar, SBM_GETPOS, 0, 0), 90);
  std::vector<WORD> codes;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_HSCROLL) {
      EXPECT_EQ(reinterpret_cast<HWND>(l), bar);
      codes.push_back(LOWORD(w));
    }
    return false;
  };
  Click(bar, 5, 8);   // the left arrow
  // A press reports the line step, and the release reports the end of scrolling.
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINELEFT, SB_ENDSCROLL}));
  codes.clear();
  Click(bar, 195, 8);  // the right arrow
  EXPECT_EQ(codes.front(), SB_LINERIGHT);
  // A grip has no bar behaviour.
  HWND grip = Make(WC_SCROLLBAR, "", SBS_SIZEGRIP, {580, 380, 597, 397}, 13);
  EXPECT_EQ(SendMessageA(grip, WM_GETDLGCODE, 0, 0), 0);
}

TEST_F(BarsTest, TooltipShowsAfterRestingAndHidesOnClick) {
  HWND tool = Make("Button", "Tool", 0, {20, 20, 120, 50}, 21);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASS, "", TTS_ALWAYSTIP, 0, 0, 0, 0, Host, nullptr, nullptr, nullptr);
  TOOLINFOA ti;
  // TTF_IDISHWND makes uId a window handle. TTF_SUBCLASS lets the tip watch the tool's mouse
  // messages itself, so the test need not relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = Host;
  ti.uId = UINT_PTR(tool);
  ti.lpszText = const_cast<char*>("Does things");
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&ti)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  const POINT p = Screen(tool, 30, 10);
  Display->InjectMouseMove(p.x, p.y);
  Pump();
  // The pointer has arrived, but no time has passed for it to rest.
  EXPECT_FALSE(IsWindowVisible(tip));
  Display->AdvanceClock(600);
  Pump();
  ASSERT_TRUE(IsWindowVisible(tip));
  RECT tr;
  GetWindowRect(tip, &tr);
  EXPECT_GT(tr.top, p.y);
  // The tip's own colours.
  UpdateWindow(tip);
  HDC dc = GetDC(tip);
  // The pixel at (1, 1) is read because it lies inside the tip, off its outermost edge and clear
  // of the text.
  EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_INFOBK));
  ReleaseDC(tip, dc);
  // Printed, as the other standard classes are, it paints the same.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, CreateCompatibleBitmap(screen, tr.right - tr.left, tr.bottom - tr.top));
  ReleaseDC(nullptr, screen);
  SendMessageA(tip, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
  EXPECT_EQ(GetPixel(mem, 1, 1), GetSysColor(COLOR_INFOBK));
  // Putting the old bitmap back hands over the one made above, which can then be deleted; a bitmap
  // still selected into a DC cannot be.
  DeleteObject(SelectObject(mem, old));
  DeleteDC(mem);
  Display->InjectClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

}  // namespace
}  // namespace wintest
