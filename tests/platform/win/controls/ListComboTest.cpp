// List boxes and combo boxes as a user works them: choosing by mouse and by
// keys, typing to search, multiple selection, scrolling with the window's
// own scroll bar, and owner-drawn items.
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/user/ScrollBars.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

const char* const kFruit[] = {"Apple", "apricot", "Banana", "Blueberry", "Cherry", "Date",
                              "Elderberry", "Fig", "Grape", "Guava", "Kiwi", "Lemon"};

class ListBoxTest : public StdControlsTest {
 protected:
  HWND MakeList(DWORD style, RECT r = {10, 10, 160, 110}) {
    HWND l = Make(WC_LISTBOX, "", style | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, r);
    for (const char* f : kFruit) SendMessageA(l, LB_ADDSTRING, 0, LPARAM(f));
    SetFocus(l);
    Pump();
    return l;
  }
  int ItemHeight(HWND l) { return int(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0)); }
  void ClickItem(HWND l, int index, std::initializer_list<uint8_t> mods = {}) {
    RECT r;
    SendMessageA(l, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    for (uint8_t m : mods) Display->InjectKeyDown(m);
    Click(l, r.left + 5, (r.top + r.bottom) / 2);
    for (uint8_t m : mods) Display->InjectKeyUp(m);
    Pump();
    Display->AdvanceClock(1000);
  }
};

TEST_F(ListBoxTest, SingleSelectionByMouseKeysAndTyping) {
  HWND l = MakeList(0);
  ClickItem(l, 2);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(CountNotes(l, LBN_SELCHANGE), 1);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
  Key(VK_HOME);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 0);
  // Typing searches case-insensitively from the next item; typing the same
  // letter again steps through the items with it.
  Type("b");
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
  Display->AdvanceClock(2000);
  Type("b");
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3);
  Display->AdvanceClock(2000);
  Type("gu");
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 9);
  Display->AdvanceClock(2000);
  Type("a");
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 0);
  Type("p");  // "ap": Apple still matches
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 0);
  Type("r");  // "apr"
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
  // Setting the selection from code tells nobody.
  Notes.clear();
  SendMessageA(l, LB_SETCURSEL, 5, 0);
  EXPECT_EQ(CountNotes(l, LBN_SELCHANGE), 0);
}

TEST_F(ListBoxTest, FindStringSearchesAfterTheStartAndWraps) {
  HWND l = MakeList(0);
  struct Case {
    UINT Msg;
    int Start;
    const char* Text;
    LRESULT Expected;
  };
  for (const Case& c : {Case{LB_FINDSTRING, -1, "b", 2}, Case{LB_FINDSTRING, 2, "b", 3},
                        Case{LB_FINDSTRING, 3, "b", 2}, Case{LB_FINDSTRING, -1, "APR", 1},
                        Case{LB_FINDSTRING, -1, "z", LB_ERR}, Case{LB_FINDSTRINGEXACT, -1, "fig", 7},
                        Case{LB_FINDSTRINGEXACT, -1, "Fi", LB_ERR}, Case{LB_FINDSTRING, 99, "a", 0}})
    EXPECT_EQ(SendMessageA(l, c.Msg, WPARAM(c.Start), LPARAM(c.Text)), c.Expected) << c.Text << " from " << c.Start;
  EXPECT_EQ(SendMessageA(l, LB_SELECTSTRING, WPARAM(-1), LPARAM("ch")), 4);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndCtrl) {
  HWND l = MakeList(LBS_EXTENDEDSEL);
  ClickItem(l, 1);
  ClickItem(l, 3, {VK_SHIFT});
  ClickItem(l, 5, {VK_CONTROL});
  int sel[12];
  const LRESULT n = SendMessageA(l, LB_GETSELITEMS, 12, LPARAM(sel));
  EXPECT_EQ(std::vector<int>(sel, sel + n), (std::vector<int>{1, 2, 3, 5}));
  ClickItem(l, 2, {VK_CONTROL});  // Ctrl toggles
  EXPECT_EQ(SendMessageA(l, LB_GETSEL, 2, 0), 0);
  // A plain click starts again; Shift+Down extends from there.
  ClickItem(l, 6);
  Chord({VK_SHIFT}, VK_DOWN);
  Chord({VK_SHIFT}, VK_DOWN);
  EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(l, LB_GETCARETINDEX, 0, 0), 8);
}

TEST_F(ListBoxTest, MultipleSelectionTogglesByClickAndSpace) {
  HWND l = MakeList(LBS_MULTIPLESEL);
  ClickItem(l, 0);
  ClickItem(l, 2);
  ClickItem(l, 0);
  EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 1);
  Key(VK_DOWN);  // moves the focus only
  Key(VK_SPACE);
  EXPECT_EQ(SendMessageA(l, LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(l, LB_GETSEL, 2, 0), 1);
}

// A press that another window takes over (the focus or the mouse: while the
// button is down, while the parent hears of the selection, or while the
// control that had the focus hears of losing it, as a check on leaving an
// edit does) ends there: the list lets go of the mouse, and moving over it
// with the button up afterwards selects nothing, as after a press that ended
// with its release.
TEST_F(ListBoxTest, APressAnotherWindowTookEndsAndLetsGoOfTheMouse) {
  enum TTaker { takesFocus, takesMouse };
  enum TWhen { whileDown, fromTheSelection, fromTheFocusLeaving };
  struct TCase {
    const char* Name;
    TTaker Taker;
    TWhen When;
  };
  const TCase cases[] = {
      {"the focus taken while the button is down", takesFocus, whileDown},
      {"the mouse taken while the button is down", takesMouse, whileDown},
      {"the focus taken while the parent hears of the selection", takesFocus, fromTheSelection},
      {"the mouse taken while the parent hears of the selection", takesMouse, fromTheSelection},
      {"the mouse taken while the edit hears of losing the focus", takesMouse, fromTheFocusLeaving},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    HWND l = MakeList(0);
    HWND other = Make(WC_EDIT, "", WS_BORDER, {200, 10, 280, 40}, 101);
    if (c.When == fromTheFocusLeaving) SetFocus(other);
    RECT two, six;
    SendMessageA(l, LB_GETITEMRECT, 2, LPARAM(&two));
    SendMessageA(l, LB_GETITEMRECT, 6, LPARAM(&six));
    const int before = int(SendMessageA(l, LB_GETCURSEL, 0, 0));
    const POINT down = Screen(l, 5, (two.top + two.bottom) / 2);
    const POINT later = Screen(l, 5, (six.top + six.bottom) / 2);
    // What a modal window or a menu does: takes the focus or the mouse, and
    // gives it back once the button came up.
    auto take = [&] {
      if (c.Taker == takesFocus) {
        SetFocus(other);
      } else {
        SetCapture(Host);
      }
      Display->InjectMouseUp(down.x, down.y);
      Pump();
      if (c.Taker == takesFocus) {
        SetFocus(l);
      } else if (GetCapture() == Host) {
        ReleaseCapture();
      }
    };
    bool taken = false;
    gHandlers[Host] = [&](HWND, UINT m, WPARAM w, LPARAM lp, LRESULT*) {
      if (taken || m != WM_COMMAND) return false;
      if ((c.When == fromTheSelection && HWND(lp) == l && HIWORD(w) == LBN_SELCHANGE) ||
          (c.When == fromTheFocusLeaving && HWND(lp) == other && HIWORD(w) == EN_KILLFOCUS)) {
        taken = true;
        take();
      }
      return false;
    };
    Display->InjectMouseDown(down.x, down.y);
    Pump();
    if (c.When == whileDown) {
      ASSERT_EQ(GetCapture(), l);
      take();
    }
    EXPECT_EQ(c.When != whileDown, taken);
    EXPECT_EQ(GetCapture(), nullptr);
    // Taken before the press began, the press selects nothing.
    const int chosen = c.When == fromTheFocusLeaving ? before : 2;
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), chosen);
    Display->InjectMouseMove(later.x, later.y);
    Pump();
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), chosen);
    gHandlers.erase(Host);
    DestroyWindow(other);
    DestroyWindow(l);
    Pump();
    Display->AdvanceClock(1000);
  }
}

TEST_F(ListBoxTest, ScrollBarFollowsTheItemsAndScrollsTheList) {
  HWND l = MakeList(0);
  const int visible = 100 / ItemHeight(l);  // the client is about 96 high
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 11);
  EXPECT_GE(int(si.nPage), visible - 1);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(l, OBJID_VSCROLL, &sbi));
  EXPECT_FALSE(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE));
  // Scrolling by the scroll messages moves the top item.
  SendMessageA(l, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1);
  SendMessageA(l, WM_VSCROLL, SB_BOTTOM, 0);
  const LRESULT last = SendMessageA(l, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(last, 1);
  GetScrollInfo(l, SB_VERT, &si);
  EXPECT_EQ(si.nPos, last);
  // A scroll bar control working the list (its window in lParam) gives
  // the thumb's position in wParam.
  SendMessageA(l, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), LPARAM(l));
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 2);
  SendMessageA(l, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  // Keys keep the caret's item in view.
  Key(VK_HOME);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
  Key(VK_END);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), last);
  // A click on the bar's lower arrow scrolls one line.
  SendMessageA(l, LB_SETTOPINDEX, 0, 0);
  GetScrollBarInfo(l, OBJID_VSCROLL, &sbi);
  Display->InjectClick(sbi.rcScrollBar.left + 3, sbi.rcScrollBar.bottom - 3);
  Pump();
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1);
  // Items that fit leave the bar hidden.
  SendMessageA(l, LB_RESETCONTENT, 0, 0);
  SendMessageA(l, LB_ADDSTRING, 0, LPARAM("one"));
  GetScrollBarInfo(l, OBJID_VSCROLL, &sbi);
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
  std::vector<UINT> measured, drawn;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      measured.push_back(mis->itemID);
      mis->itemHeight = 10 + mis->itemID;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      EXPECT_EQ(dis->CtlType, ODT_LISTBOX);
      EXPECT_EQ(dis->itemData, 100 + dis->itemID);
      drawn.push_back(dis->itemID);
      *r = TRUE;
      return true;
    }
    return false;
  };
  HWND l = Make(WC_LISTBOX, "", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY | WS_VSCROLL, {10, 10, 160, 60});
  for (int i = 0; i < 6; ++i) SendMessageA(l, LB_ADDSTRING, 0, LPARAM(100 + i));
  EXPECT_EQ(measured, (std::vector<UINT>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 3, 0), 13);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 2, 0), 102);
  UpdateWindow(l);
  // 10 + 11 + 12 + 13 = 46 of the 50 pixels: four items, and part of a fifth.
  EXPECT_EQ(drawn, (std::vector<UINT>{0, 1, 2, 3, 4}));
  RECT r;
  SendMessageA(l, LB_GETITEMRECT, 2, LPARAM(&r));
  EXPECT_EQ(r.top, 21);
  EXPECT_EQ(r.bottom, 33);
}

class ComboBoxTest : public ListBoxTest {
 protected:
  HWND MakeCombo(DWORD style) {
    HWND c = Make(WC_COMBOBOX, "", style | WS_VSCROLL, {10, 10, 160, 200});
    for (const char* f : kFruit) SendMessageA(c, CB_ADDSTRING, 0, LPARAM(f));
    Pump();
    return c;
  }
  COMBOBOXINFO Info(HWND c) {
    COMBOBOXINFO info;
    GetComboBoxInfo(c, &info);
    return info;
  }
  int Sel(HWND c) { return int(SendMessageA(c, CB_GETCURSEL, 0, 0)); }
};

TEST_F(ComboBoxTest, DropDownListChosenByMouse) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  RECT wr;
  GetWindowRect(c, &wr);
  EXPECT_LT(wr.bottom - wr.top, 30);  // as tall as its field
  const COMBOBOXINFO info = Info(c);
  EXPECT_EQ(info.hwndItem, c);
  // A click on the field opens the list under it.
  Click(c, 20, 8);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(CountNotes(c, CBN_DROPDOWN), 1);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  RECT lr;
  GetWindowRect(info.hwndList, &lr);
  EXPECT_EQ(lr.top, wr.bottom);
  // Pointing at an item highlights it; clicking chooses it and closes.
  RECT item;
  SendMessageA(info.hwndList, LB_GETITEMRECT, 3, LPARAM(&item));
  const POINT p = Screen(info.hwndList, 10, (item.top + item.bottom) / 2);
  Display->InjectMouseMove(p.x, p.y);
  Display->InjectClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(Sel(c), 3);
  EXPECT_EQ(GetWindowTextString(c), "Blueberry");
  EXPECT_EQ(CountNotes(c, CBN_SELCHANGE), 1);
  EXPECT_EQ(CountNotes(c, CBN_CLOSEUP), 1);
  // Opening again and clicking elsewhere closes without a change.
  Display->AdvanceClock(1000);
  Click(c, 20, 8);
  ASSERT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  Display->InjectMouseMove(p.x, p.y + 20);
  Pump();
  Click(Host, 500, 300);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Sel(c), 3);
  EXPECT_EQ(CountNotes(c, CBN_SELENDCANCEL), 1);
}

// A box made disabled has its parts disabled, as one disabled once made:
// its edit and, for a simple box, its list.
TEST_F(ComboBoxTest, MadeDisabledItsPartsAreDisabled) {
  for (DWORD style : {DWORD(CBS_DROPDOWN), DWORD(CBS_SIMPLE)}) {
    HWND made = MakeCombo(style | WS_DISABLED);
    HWND later = MakeCombo(style);
    EnableWindow(later, FALSE);
    Pump();
    for (HWND c : {made, later}) {
      EXPECT_FALSE(IsWindowEnabled(Info(c).hwndItem)) << style;
      if (style == CBS_SIMPLE) EXPECT_FALSE(IsWindowEnabled(Info(c).hwndList)) << style;
    }
    EnableWindow(made, TRUE);
    EXPECT_TRUE(IsWindowEnabled(Info(made).hwndItem)) << style;
    DestroyWindow(made);
    DestroyWindow(later);
  }
}

// A combo box made with WS_VSCROLL (as the framework makes them) gives the
// scroll bar to its list: the field and its button reach the window's right
// edge, whose last column is the sunken edge's highlight.
TEST_F(ComboBoxTest, TheScrollBarStyleGoesToTheList) {
  for (DWORD style : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
    HWND c = MakeCombo(style);
    UpdateWindow(c);
    EXPECT_FALSE(GetWindowLongPtrA(c, GWL_STYLE) & WS_VSCROLL) << style;
    EXPECT_TRUE(GetWindowLongPtrA(Info(c).hwndList, GWL_STYLE) & WS_VSCROLL) << style;
    RECT wr, cr;
    GetWindowRect(c, &wr);
    GetClientRect(c, &cr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    EXPECT_EQ(cr.right, w) << style;
    EXPECT_EQ(Info(c).rcButton.right, w - 2) << style;
    HDC dc = GetWindowDC(c);
    EXPECT_EQ(GetPixel(dc, w - 1, h / 2), GetSysColor(COLOR_3DHILIGHT)) << style;
    ReleaseDC(c, dc);
    DestroyWindow(c);
  }
}

TEST_F(ComboBoxTest, DropDownListChosenByKeys) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST);
  SetFocus(c);
  Pump();
  Key(VK_DOWN);  // closed: Down chooses the next item at once
  EXPECT_EQ(Sel(c), 0);
  Key(VK_DOWN);
  EXPECT_EQ(Sel(c), 1);
  EXPECT_EQ(CountNotes(c, CBN_SELCHANGE), 2);
  Type("g");  // typing finds by prefix
  EXPECT_EQ(GetWindowTextString(c), "Grape");
  Key(VK_F4);  // F4 opens, Down moves, Enter takes it
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetWindowTextString(c), "Guava");
  Chord({VK_MENU}, VK_DOWN);  // Alt+Down opens too; Escape closes
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(Sel(c), 9);
  Key(VK_END);
  EXPECT_EQ(Sel(c), 11);
}

TEST_F(ComboBoxTest, DropDownEditsTextAndChoosesFromTheList) {
  HWND c = MakeCombo(CBS_DROPDOWN);
  const COMBOBOXINFO info = Info(c);
  ASSERT_NE(info.hwndItem, c);
  char cls[16];
  GetClassNameA(info.hwndItem, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  // Clicking into the edit part focuses it; typing edits the text.
  Click(info.hwndItem, 5, 5);
  EXPECT_EQ(GetFocus(), info.hwndItem);
  EXPECT_EQ(CountNotes(c, CBN_SETFOCUS), 1);
  Type("Kiw");
  EXPECT_EQ(GetWindowTextString(c), "Kiw");
  EXPECT_EQ(CountNotes(c, CBN_EDITCHANGE), 3);
  EXPECT_EQ(Sel(c), -1);
  // Down chooses the next item after the selection and replaces the text.
  Key(VK_DOWN);
  EXPECT_EQ(GetWindowTextString(c), "Apple");
  // The button opens the list, showing the item that matches the text.
  SetWindowTextA(c, "Lem");
  const RECT b = info.rcButton;
  Click(c, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(info.hwndList, LB_GETCURSEL, 0, 0), 11);
  Key(VK_RETURN);
  EXPECT_EQ(GetWindowTextString(c), "Lemon");
  // Read-only edit part: the text cannot be typed over.
  SendMessageA(info.hwndItem, EM_SETREADONLY, TRUE, 0);
  Type("x");
  EXPECT_EQ(GetWindowTextString(c), "Lemon");
}

TEST_F(ComboBoxTest, ComboMessagesFindSelectAndReadItems) {
  HWND c = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT);
  EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 12);
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRING, WPARAM(-1), LPARAM("b")), 2);
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRING, 3, LPARAM("b")), 2);  // wraps
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("KIWI")), 10);
  EXPECT_EQ(SendMessageA(c, CB_SELECTSTRING, WPARAM(-1), LPARAM("el")), 6);
  EXPECT_EQ(GetWindowTextString(c), "Elderberry");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 6, 0), 10);
  char text[32];
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 6, LPARAM(text)), 10);
  EXPECT_STREQ(text, "Elderberry");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 99, LPARAM(text)), CB_ERR);
  SendMessageA(c, CB_SETITEMDATA, 6, 42);
  EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 6, 0), 42);
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR);
  EXPECT_EQ(GetWindowTextString(c), "");
  EXPECT_EQ(CountNotes(c, CBN_SELCHANGE), 0);  // code changes tell nobody
  SendMessageA(c, CB_SETDROPPEDWIDTH, 300, 0);
  SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
  RECT lr;
  GetWindowRect(Info(c).hwndList, &lr);
  EXPECT_EQ(lr.right - lr.left, 300);
  SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboBoxTest, OwnerDrawnComboMeasuresFieldAndItems) {
  std::vector<std::pair<UINT, UINT>> draws;  // item, state
  std::vector<UINT> measured;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      EXPECT_EQ(mis->CtlType, ODT_COMBOBOX);
      measured.push_back(mis->itemID);
      mis->itemHeight = mis->itemID == UINT(-1) ? 20 : 16;
      *r = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      draws.emplace_back(dis->itemID, dis->itemState);
      *r = TRUE;
      return true;
    }
    return false;
  };
  HWND c = Make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {10, 10, 160, 200});
  SendMessageA(c, CB_ADDSTRING, 0, LPARAM("one"));
  SendMessageA(c, CB_ADDSTRING, 0, LPARAM("two"));
  EXPECT_EQ(measured, (std::vector<UINT>{UINT(-1), 0}));
  EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, WPARAM(-1), 0), 20);
  EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0), 16);
  SendMessageA(c, CB_SETCURSEL, 1, 0);
  SetFocus(c);
  UpdateWindow(c);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().first, 1u);
  EXPECT_TRUE(draws.back().second & ODS_COMBOBOXEDIT);
  EXPECT_TRUE(draws.back().second & ODS_FOCUS);
}

}  // namespace
}  // namespace wintest
