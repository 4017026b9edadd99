// Buttons, statics and the dialog manager as a user meets them: clicking,
// checking, radio groups, tabbing between controls, Enter and Escape,
// mnemonics, and the default push button.
#include "platform/win/controls/Button.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/Static.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/StdControlsTestSupport.h"

namespace wintest {
namespace {

class ButtonTest : public StdControlsTest {};

TEST_F(ButtonTest, ClickingCountsOnlyWhenReleasedInside) {
  HWND b = Make(WC_BUTTON, "&Go", BS_PUSHBUTTON, {10, 10, 90, 35});
  Click(b, 20, 10);
  EXPECT_EQ(CountNotes(b, BN_CLICKED), 1);
  EXPECT_EQ(GetFocus(), b);
  // Pressed, dragged off and released outside: no click, and the button
  // shows up again once the pointer leaves.
  const POINT in = Screen(b, 20, 10), out = Screen(b, 200, 200);
  Display->InjectMouseDown(in.x, in.y);
  Pump();
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetCapture(), b);
  Display->InjectMouseMove(out.x, out.y);
  Pump();
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  Display->InjectMouseUp(out.x, out.y);
  Pump();
  EXPECT_EQ(CountNotes(b, BN_CLICKED), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  // Space clicks the focused button; BM_CLICK does too, unless disabled.
  Key(VK_SPACE);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(CountNotes(b, BN_CLICKED), 3);
  EnableWindow(b, FALSE);
  SendMessageA(b, BM_CLICK, 0, 0);
  EXPECT_EQ(CountNotes(b, BN_CLICKED), 3);
}

// A press whose focus change opened a window that took the mouse (a check
// on leaving an edit showing a message, clicked away) never began: the
// button neither shows pushed nor holds the mouse afterwards, and clicks no
// more than after a press released away from it.
TEST_F(ButtonTest, APressTakenWhileTheFocusMovesNeverBegins) {
  HWND e = Make(WC_EDIT, "", WS_BORDER, {100, 10, 200, 35}, 101);
  HWND b = Make(WC_BUTTON, "&Go", BS_PUSHBUTTON, {10, 10, 90, 35});
  SetFocus(e);
  Pump();
  const POINT in = Screen(b, 20, 10);
  bool taken = false;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM w, LPARAM lp, LRESULT*) {
    if (!taken && m == WM_COMMAND && HWND(lp) == e && HIWORD(w) == EN_KILLFOCUS) {
      taken = true;
      SetCapture(Host);
      Display->InjectMouseUp(in.x, in.y);
      Pump();
      if (GetCapture() == Host) ReleaseCapture();
    }
    return false;
  };
  Display->InjectMouseDown(in.x, in.y);
  Pump();
  EXPECT_TRUE(taken);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  Display->InjectMouseMove(in.x + 1, in.y);
  Pump();
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(CountNotes(b, BN_CLICKED), 0);
  gHandlers.erase(Host);
}

TEST_F(ButtonTest, CheckBoxesCycleTheirStates) {
  struct Case {
    DWORD Style;
    std::vector<LRESULT> AfterClicks;
  };
  for (const Case& c : {Case{BS_AUTOCHECKBOX, {1, 0, 1}}, Case{BS_AUTO3STATE, {1, 2, 0}},
                        Case{BS_CHECKBOX, {0, 0, 0}}}) {
    HWND b = Make(WC_BUTTON, "Check", c.Style, {10, 10, 120, 30});
    for (LRESULT expected : c.AfterClicks) {
      Click(b, 6, 10);
      Display->AdvanceClock(1000);  // no double-click
      EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), expected) << "style " << c.Style;
    }
    EXPECT_EQ(CountNotes(b, BN_CLICKED), 3);
    // Two-state boxes take "indeterminate" as checked.
    SendMessageA(b, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.Style == BS_AUTO3STATE ? BST_INDETERMINATE : BST_CHECKED);
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, AutomaticRadioButtonsClearTheRestOfTheirGroup) {
  HWND a = Make(WC_BUTTON, "A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {10, 10, 100, 30}, 1);
  HWND b = Make(WC_BUTTON, "B", BS_AUTORADIOBUTTON, {10, 30, 100, 50}, 2);
  HWND c = Make(WC_BUTTON, "C", BS_AUTORADIOBUTTON, {10, 50, 100, 70}, 3);
  HWND other = Make(WC_BUTTON, "Other", BS_AUTORADIOBUTTON | WS_GROUP, {10, 80, 100, 100}, 4);
  SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
  Click(a, 5, 10);
  Display->AdvanceClock(1000);
  Click(c, 5, 10);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  CheckRadioButton(Host, 1, 3, 2);
  EXPECT_EQ(IsDlgButtonChecked(Host, 2), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(Host, 3), BST_UNCHECKED);
}

TEST_F(ButtonTest, OwnerDrawButtonsAskTheParentToPaint) {
  HWND b = Make(WC_BUTTON, "", BS_OWNERDRAW, {10, 10, 60, 40}, 7);
  std::vector<UINT> states;
  gHandlers[Host] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_DRAWITEM) return false;
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    EXPECT_EQ(dis->CtlType, ODT_BUTTON);
    EXPECT_EQ(dis->CtlID, 7u);
    EXPECT_EQ(dis->hwndItem, b);
    EXPECT_EQ(dis->rcItem, (RECT{0, 0, 50, 30}));
    FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    states.push_back(dis->itemState);
    *r = TRUE;
    return true;
  };
  UpdateWindow(b);
  ASSERT_FALSE(states.empty());
  const POINT p = Screen(b, 5, 5);
  Display->InjectMouseDown(p.x, p.y);
  Pump();
  UpdateWindow(b);
  EXPECT_TRUE(states.back() & ODS_SELECTED);
  EXPECT_TRUE(states.back() & ODS_FOCUS);
  Display->InjectMouseUp(p.x, p.y);
  Pump();
  // What the parent painted is what the window shows.
  Settle();
  HDC dc = GetDC(b);
  EXPECT_EQ(GetPixel(dc, 25, 15), GetSysColor(COLOR_HIGHLIGHT));
  ReleaseDC(b, dc);
}

// The standard classes paint into a DC that WM_PAINT brings, as a parent
// painting its controls into a memory DC expects.
TEST_F(ButtonTest, WMPaintWithADCPaintsIntoThatDC) {
  HWND b = Make(WC_BUTTON, "Go", BS_PUSHBUTTON, {10, 10, 90, 35});
  UpdateWindow(b);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, CreateCompatibleBitmap(screen, 80, 25));
  ReleaseDC(nullptr, screen);
  RECT all{0, 0, 80, 25};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, red);
  DeleteObject(red);
  SendMessageA(b, WM_PAINT, WPARAM(mem), 0);
  EXPECT_EQ(GetPixel(mem, 4, 12), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(mem, 79, 24), GetSysColor(COLOR_3DDKSHADOW));
  DeleteObject(SelectObject(mem, old));
  DeleteDC(mem);
}

TEST_F(ButtonTest, StaticsPassClicksThroughUnlessTheyNotify) {
  HWND plain = Make(WC_STATIC, "Label", SS_LEFT, {10, 10, 100, 30}, 1);
  HWND notify = Make(WC_STATIC, "Link", SS_LEFT | SS_NOTIFY, {10, 40, 100, 60}, 2);
  const POINT p = Screen(plain, 5, 5);
  EXPECT_EQ(WindowFromPoint(p), Host);
  Click(notify, 5, 5);
  EXPECT_EQ(CountNotes(notify, STN_CLICKED), 1);
  EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // The text is drawn in the window text colour on the parent's background.
  Settle();
  HDC dc = GetDC(plain);
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT)) ++dark;
  ReleaseDC(plain, dc);
  EXPECT_GT(dark, 20);
}

// --- the dialog manager ---------------------------------------------------------

struct TDialogLog {
  std::vector<int> Commands;
  bool InitSeen = false;
};

INT_PTR LoggingDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* log = reinterpret_cast<TDialogLog*>(GetWindowLongPtrA(h, DWLP_USER));
  switch (m) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(h, DWLP_USER, l);
      reinterpret_cast<TDialogLog*>(l)->InitSeen = true;
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED && log) {
        log->Commands.push_back(LOWORD(w));
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(h, LOWORD(w));
      }
      return TRUE;
    default:
      return FALSE;
  }
}

TDialogTemplate SampleDialog() {
  TDialogTemplate t;
  t.Caption = "Sample";
  t.Style |= DS_CENTER;
  t.ClientWidth = 260;
  t.ClientHeight = 140;
  t.Items = {
      {WC_STATIC, "&Name:", 10, SS_LEFT, 0, {10, 12, 60, 28}},
      {WC_EDIT, "", 11, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, {70, 10, 250, 30}},
      {WC_BUTTON, "&Red", 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, {10, 40, 100, 58}},
      {WC_BUTTON, "&Blue", 13, BS_AUTORADIOBUTTON, 0, {10, 60, 100, 78}},
      {WC_BUTTON, "&Apply", 14, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 0, {10, 100, 80, 125}},
      {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {90, 100, 160, 125}},
      {WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, {170, 100, 240, 125}},
  };
  return t;
}

class DialogTest : public StdControlsTest {
 protected:
  // Runs a modal dialog; `script` runs once it shows and drives it.
  INT_PTR Run(std::function<void(HWND)> script, TDialogLog* log) {
    // The script runs from inside the dialog's own loop, once it shows.
    Pending = std::move(script);
    gPendingOwner = this;
    SetTimer(Host, 1, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      DialogTest* self = gPendingOwner;
      HWND active = GetActiveWindow();
      char cls[16] = {};
      if (!self || !self->Pending || !active) return;
      GetClassNameA(active, cls, sizeof cls);
      if (std::string(cls) != WC_DIALOG || !IsWindowVisible(active)) return;
      auto s = std::move(self->Pending);
      self->Pending = nullptr;
      self->Dialog = self->DialogForPump = active;
      s(active);
    });
    const INT_PTR r = DialogBoxIndirectParamA(nullptr, SampleDialog(), Host, &LoggingDialogProc, LPARAM(log));
    KillTimer(Host, 1);
    gPendingOwner = nullptr;
    DialogForPump = nullptr;
    return r;
  }

  HWND Dialog = nullptr;
  std::function<void(HWND)> Pending;
  static inline DialogTest* gPendingOwner = nullptr;
};

TEST_F(DialogTest, TabMovesBetweenStopsAndEnterPressesTheDefault) {
  TDialogLog log;
  std::vector<int> focusIds;
  const INT_PTR r = Run(
      [&](HWND d) {
        auto focused = [&] { focusIds.push_back(GetDlgCtrlID(GetFocus())); };
        focused();                   // the first tab stop: the edit
        Type("Ann");
        Key(VK_TAB);
        focused();                   // Red
        Key(VK_DOWN);                // arrows move inside the group and check
        focused();                   // Blue
        Key(VK_TAB);
        focused();                   // Apply
        Chord({VK_SHIFT}, VK_TAB);
        focused();                   // back to the group
        Key(VK_TAB);
        Key(VK_TAB);
        focused();                   // OK
        Key(VK_TAB);
        Key(VK_TAB);
        focused();                   // wraps to the edit
        char name[16];
        GetDlgItemTextA(d, 11, name, sizeof name);
        EXPECT_STREQ(name, "Ann");
        Key(VK_RETURN);              // the default button: OK
      },
      &log);
  EXPECT_TRUE(log.InitSeen);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(focusIds, (std::vector<int>{11, 12, 13, 14, 12, IDOK, 11}));
  EXPECT_EQ(log.Commands.back(), IDOK);
  // The owner is usable again.
  EXPECT_TRUE(IsWindowEnabled(Host));
}

TEST_F(DialogTest, EscapeCancelsAndEnterOnAPushButtonPressesThatButton) {
  TDialogLog log;
  const INT_PTR r = Run(
      [&](HWND d) {
        HWND apply = GetDlgItem(d, 14);
        SetFocus(apply);
        // The focused push button takes the default look from OK.
        EXPECT_EQ(GetWindowLongA(apply, GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
        EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
        Key(VK_RETURN);
        // Back in the edit, OK is the default again.
        SetFocus(GetDlgItem(d, 11));
        EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
        Key(VK_ESCAPE);
      },
      &log);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(log.Commands, (std::vector<int>{14, IDCANCEL}));
}

TEST_F(DialogTest, DefIdAndMnemonicsAndTheCloseBox) {
  TDialogLog log;
  const INT_PTR r = Run(
      [&](HWND d) {
        SendMessageA(d, DM_SETDEFID, 14, 0);
        EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(14, DC_HASDEFID));
        EXPECT_EQ(GetWindowLongA(GetDlgItem(d, 14), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
        EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
        Key(VK_RETURN);                // now presses Apply
        Chord({VK_MENU}, 'B');         // Alt+B checks Blue
        EXPECT_EQ(IsDlgButtonChecked(d, 13), BST_CHECKED);
        Chord({VK_MENU}, 'N');         // the label's mnemonic focuses the edit
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 11);
        SendMessageA(d, WM_CLOSE, 0, 0);  // the close box means Cancel
      },
      &log);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(log.Commands, (std::vector<int>{14, 13, IDCANCEL}));
}

// A template's place, sizes and item bounds are the caller's: at the
// integer limits the dialog and its items are made within the platform's
// window limits, and the frame is added to a rectangle there without
// overflow.
TEST_F(DialogTest, ATemplateAtTheIntegerLimitsIsMadeWithinTheWindowLimits) {
  constexpr int lo = INT32_MIN, hi = INT32_MAX;
  struct TCase {
    int X, Y, Width, Height;
    RECT Item;
  };
  // One side of each far window is kept short: a window of the largest
  // size both ways is a surface of 4 GB.
  const TCase cases[] = {
      {hi, hi, hi, 0, {lo, 0, hi, 0}},
      {lo, lo, 0, hi, {hi, hi, lo, lo}},
      {hi - 10, lo + 10, 100, 80, {hi - 5, 0, hi, 20}},
      {0, 0, lo, lo, {lo, lo, lo + 1, lo + 1}},
  };
  for (const TCase& c : cases) {
    TDialogTemplate t;
    t.X = c.X;
    t.Y = c.Y;
    t.ClientWidth = c.Width;
    t.ClientHeight = c.Height;
    t.Items = {{WC_BUTTON, "OK", IDOK, BS_PUSHBUTTON, 0, c.Item}};
    HWND d = CreateDialogIndirectParamA(nullptr, t, Host, nullptr, 0);
    ASSERT_TRUE(d) << c.X << " " << c.Width;
    for (HWND h : {d, GetDlgItem(d, IDOK)}) {
      ASSERT_TRUE(h);
      RECT r;
      GetWindowRect(h, &r);
      EXPECT_GE(r.right - r.left, 0);
      EXPECT_LE(r.right - r.left, MaxWindowExtent);
      EXPECT_GE(r.bottom - r.top, 0);
      EXPECT_LE(r.bottom - r.top, MaxWindowExtent);
    }
    RECT d0;
    GetWindowRect(d, &d0);
    EXPECT_EQ(d0.left, ClampWindowPosition(c.X));
    EXPECT_EQ(d0.top, ClampWindowPosition(c.Y));
    DestroyWindow(d);
  }
  RECT far{lo, lo, hi, hi};
  AdjustWindowRectEx(&far, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(far, (RECT{lo, lo, hi, hi}));
}

}  // namespace
}  // namespace wintest
