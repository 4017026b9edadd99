// Windows' life: the message order at creation, showing, activation and
// destruction, and what the window tree answers in between.
#include "platform/win/WindowTestSupport.h"

#include <cstring>

#include "platform/win/user/SystemMetrics.h"

namespace wintest {
namespace {

// Checks what windows report about themselves while they are created, shown, moved, re-parented
// and destroyed. A typical test builds windows with Top or Child, clears gLog so that only the
// step under test is recorded, makes one call and compares the logged messages, tree links or
// rectangles with fixed expectations. Some tests also ask Display whether its surfaces agree with
// the window tree. CbtLogger writes hook calls as text into gCbt, which outlives a single test, so
// a test that reads it clears it first.
std::vector<std::string> gCbt;

// Puts a message count into its creation and destruction entries, so one string shows both what
// the hook saw and how much the window had already received by then.
LRESULT CbtLogger(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
    // The handle exists and answers already; nothing was sent to it yet.
    gCbt.push_back(std::string("create:") + (IsWindow(HWND(wParam)) ? "valid" : "invalid") + ":" +
                   std::to_string(gLog.size()) + ":" + cbt->lpcs->lpszName);
  } else if (code == HCBT_DESTROYWND) {
    // Counts the WM_DESTROY messages logged so far; "destroy:0" therefore means the hook ran
    // before the first of them.
    gCbt.push_back("destroy:" + std::to_string(Count(WM_DESTROY)));
  } else if (code == HCBT_ACTIVATE) {
    gCbt.push_back("activate");
  }
  // The answer decides whether the operation goes ahead, so the logger passes on the next hook's
  // answer and does not make up its own.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WindowTest, CreationSendsMessagesInWindowsOrder) {
  gCbt.clear();
  // The hook has to be in place before Top, since creation is reported from inside that call.
  Hook(WH_CBT, &CbtLogger);
  HWND h = Top("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(h);
  // The hook sees a valid handle before any message reaches the window.
  ASSERT_FALSE(gCbt.empty());
  // Reads as: a creation, a valid handle, 0 messages logged so far, title "Main". The 0 holds only
  // if gLog is empty when the test begins.
  EXPECT_EQ(gCbt[0], "create:valid:0:Main");
  // The filter below names the same fifteen messages, so unrelated ones in between do not matter,
  // but a repeat or a swap among these fails. A second WM_SIZE, for example, would make the list
  // one entry too long.
  const std::vector<UINT> expected = {
      WM_GETMINMAXINFO, WM_NCCREATE,  WM_NCCALCSIZE, WM_CREATE,   WM_SIZE,       WM_MOVE,
      WM_SHOWWINDOW,    WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
      WM_SETFOCUS,      WM_NCPAINT,   WM_ERASEBKGND, WM_WINDOWPOSCHANGED};
  EXPECT_EQ(Messages({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                      WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                      WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED},
                     h),
            expected);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_EQ(GetWindowTextString(h), "Main");
}

TEST_F(WindowTest, ChildCreationNotifiesTheParentAndKeepsCreationOrderInZOrder) {
  HWND top = Top();
  // The ids 7 and 8 differ so that the notifications to the parent can be told apart.
  HWND a = Child(top, {0, 0, 10, 10}, WS_CHILD, 7);
  HWND b = Child(top, {0, 0, 10, 10}, WS_CHILD, 8);
  // No WM_GETMINMAXINFO for a plain child; the parent hears of each child.
  EXPECT_EQ(Messages({WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}, a), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  int notes = 0;
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == top && e.Msg == WM_PARENTNOTIFY && LOWORD(e.WParam) == WM_CREATE) {
      // The low word of wParam is the event and the high word the child's id. notes doubles as the
      // index: the first notification must carry 7 and the second 8; a third would fail the count
      // below.
      EXPECT_EQ(HIWORD(e.WParam), notes == 0 ? 7 : 8);
      ++notes;
    }
  EXPECT_EQ(notes, 2);
  // A new child goes below its older siblings, so the first one created stays the parent's top
  // child.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_TRUE(IsChild(top, a));
  EXPECT_EQ(GetWindowLongA(a, GWL_ID), 7);
}

// The two refusals unwind differently. FALSE from WM_NCCREATE stops before WM_CREATE, so only
// WM_NCDESTROY follows; -1 from WM_CREATE comes later, so the window goes through WM_DESTROY as
// well.
TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
  struct TCase {
    UINT Msg;
    LRESULT Answer;
    std::vector<UINT> Seen;
  };
  const std::vector<TCase> cases = {
      {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
      {WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const TCase& c : cases) {
    gLog.clear();
    // Returning false leaves the message to its usual handling; returning true makes *r the
    // answer. The handle cannot be known before creation ends, so the handler picks by message
    // alone.
    gCreating = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != c.Msg) return false;
      *r = c.Answer;
      return true;
    };
    HWND h = Top("Refused", WS_POPUP);
    // The lambda holds a reference to this round's case and would also answer for windows created
    // later, so it is removed as soon as the attempt is over.
    gCreating = nullptr;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Messages({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}), c.Seen);
    // A null handle alone would not show that the half-made window has left the window tree; the
    // search by title does.
    EXPECT_EQ(FindWindowA(kLogClass, "Refused"), nullptr);
  }
}

TEST_F(WindowTest, CbtHookCanRefuseCreation) {
  HHOOK h = Hook(WH_CBT, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    // Any nonzero answer to HCBT_CREATEWND refuses the window. The hook runs before the first
    // message, which is why the log stays empty.
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, w, l);
  });
  EXPECT_EQ(Top("No", WS_POPUP), nullptr);
  EXPECT_TRUE(gLog.empty());
  UnhookWindowsHookEx(h);
}

TEST_F(WindowTest, DestructionGoesParentsFirstAndEndsWithNcDestroy) {
  gCbt.clear();
  HWND top = Top("T", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, {0, 0, 50, 50});
  HWND grand = Child(child, {0, 0, 10, 10});
  // Hooked only after the three windows exist, so the first entry in gCbt comes from the
  // destruction and not from a creation.
  Hook(WH_CBT, &CbtLogger);
  gLog.clear();
  ASSERT_TRUE(DestroyWindow(top));
  // The hook runs before any WM_DESTROY.
  ASSERT_FALSE(gCbt.empty());
  EXPECT_EQ(gCbt[0], "destroy:0");
  // WM_DESTROY travels down from parent to child and WM_NCDESTROY comes back up. A parent handling
  // WM_DESTROY still has its children, and each child is finished before its parent is.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_DESTROY}, {child, WM_DESTROY}, {grand, WM_DESTROY},
      {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(MessagesWithWindows({WM_DESTROY, WM_NCDESTROY}), expected);
  // The active window is hidden and deactivated before it is destroyed.
  EXPECT_EQ(Messages({WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY}, top),
            (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS,
                               WM_DESTROY}));
  EXPECT_EQ(gLog.back().Msg, UINT(WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(grand));
  // No other window is left to take over the activation, so there is no active window afterwards.
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, OwnedWindowsGoFirstAndStayAboveTheirOwner) {
  HWND owner = Top("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Without WS_CHILD the window passed as parent becomes the owner: popup is a top-level window
  // tied to owner, not placed inside it.
  HWND popup = CreateWindowExA(0, kLogClass, "Owned", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr,
                               nullptr, nullptr);
  HWND other = Top("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(popup), owner);  // a popup's parent is its owner
  EXPECT_EQ(GetParent(owner), nullptr);
  // Other was created last and lies on top. Raising the owner must lift the owned popup with it,
  // giving popup, owner, other from the top down.
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), popup);
  EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
  EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
  // A window owned by this one, at any remove, cannot own it.
  HWND third = CreateWindowExA(0, kLogClass, "Third", WS_POPUP, 0, 0, 5, 5, popup, nullptr, nullptr, nullptr);
  for (HWND below : {popup, third}) {
    // The return value is 0 both for a failure and for a previous owner of null, so the GW_OWNER
    // check below is what shows that nothing changed.
    EXPECT_EQ(SetWindowLongPtrA(owner, GWLP_HWNDPARENT, LONG_PTR(below)), 0);
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
  }
  // GA_ROOTOWNER climbs the whole chain of owners: from third to popup, then to owner.
  EXPECT_EQ(GetAncestor(third, GA_ROOTOWNER), owner);
  // Third is owned through popup and would add its own WM_DESTROY to the list compared below, so
  // it goes before the log is cleared.
  DestroyWindow(third);
  gLog.clear();
  DestroyWindow(owner);
  EXPECT_EQ(MessagesWithWindows({WM_DESTROY}),
            (std::vector<std::pair<HWND, UINT>>{{popup, WM_DESTROY}, {owner, WM_DESTROY}}));
}

TEST_F(WindowTest, TopmostBandStaysAbove) {
  HWND a = Top("A", WS_POPUP | WS_VISIBLE);
  HWND b = Top("B", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, WS_EX_TOPMOST);
  HWND c = Top("C", WS_POPUP | WS_VISIBLE);
  // C was created after B, yet lands below it, because a normal window enters at the top of the
  // normal band only.
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // For a normal window HWND_TOP means the top of its own band, so the order becomes b, a, c.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // HWND_TOPMOST changes the extended style as well as the position: c joins the band above b,
  // giving c, b, a.
  SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopWindow(nullptr), c);
  // Leaving the band puts b at the top of the normal windows, so it stays between c and a although
  // its flag is gone.
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  // The display stacks the surfaces the same way.
  const auto order = Display->StackingOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], uintptr_t(c));
  EXPECT_EQ(order[1], uintptr_t(b));
}

// A topmost window put after one that is not topmost leaves the band and
// lies right after it; put after a topmost one, or at the top, it stays.
TEST_F(WindowTest, ATopmostWindowPutAfterANormalOneIsNoLongerTopmost) {
  HWND a = Top("A", WS_POPUP | WS_VISIBLE);
  HWND b = Top("B", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, WS_EX_TOPMOST);
  HWND c = Top("C", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, WS_EX_TOPMOST);
  const auto topmost = [](HWND h) { return (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(topmost(b));
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(topmost(b));
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // The window order goes from b, c, a to c, a, b: b lands directly below the normal window a and
  // loses the flag.
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(topmost(b));
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
}

TEST_F(WindowTest, ShowStatesAndTheirSizeMessages) {
  HWND h = Top("S", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  gLog.clear();
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  RECT r;
  GetWindowRect(h, &r);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  // A maximized window hangs over the 1280 by 1024 screen by its sizing frame on each side. With a
  // frame of 4 the rectangle would be -4, -4, 1284, 1028.
  EXPECT_EQ(r, (RECT{-frame, -frame, 1280 + frame, 1024 + frame}));
  ASSERT_GE(Count(WM_SIZE, h), 1);
  EXPECT_EQ(Count(WM_GETMINMAXINFO, h) >= 1, true);
  // Gives the kind of the latest WM_SIZE for h. The starting value 99 matches none of the SIZE_
  // kinds compared here, so a missing message fails the check.
  auto lastSize = [&]() {
    WPARAM kind = 99;
    for (const TLogEntry& e : gLog)
      if (e.Hwnd == h && e.Msg == WM_SIZE) kind = e.WParam;
    return kind;
  };
  EXPECT_EQ(lastSize(), SIZE_MAXIMIZED);
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(lastSize(), SIZE_MINIMIZED);
  EXPECT_FALSE(Display->Surface(uintptr_t(h))->Visible);
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_EQ(lastSize(), SIZE_RESTORED);
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{100, 100, 400, 300}));
  EXPECT_TRUE(Display->Surface(uintptr_t(h))->Visible);
  // Hiding sends WM_SHOWWINDOW(FALSE); hiding again does nothing.
  gLog.clear();
  // ShowWindow returns whether the window was visible before the call: true for the first hide,
  // false for the second.
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_EQ(Messages({WM_SHOWWINDOW}), (std::vector<UINT>{WM_SHOWWINDOW}));
  EXPECT_FALSE(ShowWindow(h, SW_HIDE));
  EXPECT_EQ(Count(WM_SHOWWINDOW), 1);
  // A window already where maximizing puts it still hears of each new
  // state, though its size stays.
  SetWindowPos(h, nullptr, -frame, -frame, 1280 + 2 * frame, 1024 + 2 * frame, SWP_NOZORDER | SWP_NOACTIVATE);
  gLog.clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  ASSERT_TRUE(IsZoomed(h));
  EXPECT_EQ(lastSize(), SIZE_MAXIMIZED);
  ShowWindow(h, SW_RESTORE);
  EXPECT_EQ(lastSize(), SIZE_RESTORED);
}

TEST_F(WindowTest, StylesChangeAtRunTimeWithStyleChanged) {
  HWND h = Top("S", WS_POPUP | WS_VISIBLE);
  gLog.clear();
  // Each SetWindowLongA on a style word sends one changing and changed pair, so the two calls here
  // account for four messages.
  SetWindowLongA(h, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE | WS_BORDER));
  SetWindowLongA(h, GWL_EXSTYLE, LONG(WS_EX_TOOLWINDOW));
  EXPECT_EQ(Messages({WM_STYLECHANGING, WM_STYLECHANGED}),
            (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED, WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(DWORD(GetWindowLongA(h, GWL_STYLE)), WS_POPUP | WS_VISIBLE | WS_BORDER);
  // WS_VISIBLE in the style word changes the flag alone: no show messages.
  gLog.clear();
  SetWindowLongA(h, GWL_STYLE, LONG(WS_POPUP | WS_BORDER));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(Count(WM_SHOWWINDOW) + Count(WM_WINDOWPOSCHANGED), 0);
  // The frame follows the style once SWP_FRAMECHANGED recomputes it.
  SetWindowLongA(h, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE | WS_CAPTION));
  // Writing the style does not move the client area by itself; SWP_FRAMECHANGED has it recomputed
  // while the other flags keep position, size and order as they are.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  // A client rectangle starts at 0, so cr.bottom is its height and the difference is the frame
  // above and below plus the caption. WS_EX_TOOLWINDOW, set earlier, selects the small caption
  // height.
  EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSMCAPTION));  // a tool window
}

TEST_F(WindowTest, WindowProcedureReplacementAndCallWindowProc) {
  HWND h = Top("P", WS_POPUP);
  // Only a lambda without captures converts to a plain window procedure, so what it needs has to
  // be static. gSeen is reset below because a static keeps its value if the test runs again.
  static WNDPROC gOld;
  static int gSeen;
  gSeen = 0;
  gOld = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      h, GWLP_WNDPROC, LONG_PTR(+[](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The comma expression raises gSeen and yields 0, so the answer stays 42 while the call is
        // counted.
        if (m == WM_USER + 1) return 42 + (++gSeen, 0);
        return CallWindowProcA(gOld, hw, m, w, l);
      })));
  EXPECT_EQ(gOld, &CALLBACK_LoggingProc);
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 0, 0), 42);
  EXPECT_EQ(gSeen, 1);
  // Other messages reach the old procedure.
  gLog.clear();
  SendMessageA(h, WM_USER + 2, 0, 0);
  EXPECT_EQ(Count(WM_USER + 2), 1);
}

TEST_F(WindowTest, PropertiesExtraBytesAndClassData) {
  HWND h = Top("P", WS_POPUP);
  EXPECT_TRUE(SetPropA(h, "VEVOZI", HANDLE(uintptr_t(5))));
  EXPECT_EQ(GetPropA(h, "vevozi"), HANDLE(uintptr_t(5)));  // names are case-insensitive
  const ATOM atom = GlobalAddAtomA("ByAtom");
  // A property set through an atom is found by the atom's string, because both name the same
  // property.
  SetPropA(h, MAKEINTATOM(atom), HANDLE(uintptr_t(9)));
  EXPECT_EQ(GetPropA(h, "ByAtom"), HANDLE(uintptr_t(9)));
  EXPECT_EQ(RemovePropA(h, "VEVOZI"), HANDLE(uintptr_t(5)));
  EXPECT_EQ(GetPropA(h, "VEVOZI"), nullptr);
  SetWindowLongPtrA(h, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 1234);
  char name[64];
  // The returned length leaves out the terminating zero.
  EXPECT_EQ(GetClassNameA(h, name, sizeof name), int(std::strlen(kLogClass)));
  EXPECT_STREQ(name, kLogClass);
  // A class registered twice is refused; by atom it is found.
  WNDCLASSA wc;
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = kLogClass;
  EXPECT_EQ(RegisterClassA(&wc), 0);
  const ATOM clsAtom = ATOM(GetClassLongA(h, GCW_ATOM));
  EXPECT_NE(clsAtom, 0);
  // MAKEINTATOM passes the atom's number where the class name pointer would go, so the class is
  // found without its name.
  HWND byAtom = CreateWindowExA(0, MAKEINTATOM(clsAtom), "A", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(byAtom);
}

TEST_F(WindowTest, FindAndEnumerate) {
  HWND top = Top("Finder", WS_OVERLAPPEDWINDOW);
  HWND a = Child(top, {0, 0, 5, 5}, WS_CHILD, 1);
  HWND inner = Child(a, {0, 0, 5, 5}, WS_CHILD, 2);
  HWND b = Child(top, {0, 0, 5, 5}, WS_CHILD, 3);
  // Titles match without regard to case, and a null class name below matches any class. The window
  // was never shown, so hidden windows are found too.
  EXPECT_EQ(FindWindowA(kLogClass, "FINDER"), top);
  EXPECT_EQ(FindWindowA(nullptr, "Finder"), top);
  EXPECT_EQ(FindWindowExA(top, nullptr, kLogClass, nullptr), a);
  // The search resumes after the given sibling and covers direct children only: inner has the same
  // class but is skipped, so b follows a.
  EXPECT_EQ(FindWindowExA(top, a, kLogClass, nullptr), b);
  EXPECT_EQ(FindWindowExA(top, b, kLogClass, nullptr), nullptr);
  std::vector<HWND> seen;
  // Unlike FindWindowExA, the enumeration goes into grandchildren, each child's own before the
  // next sibling: a, inner, b. Returning TRUE keeps it going.
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, LPARAM(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(inner, GA_PARENT), a);
}

TEST_F(WindowTest, ReparentingToTheDesktopAndBack) {
  HWND top = Top("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = Child(top, {10, 10, 50, 50});
  // SetParent returns the previous parent, which is why this call gives top and the one that
  // undoes it gives the desktop.
  EXPECT_EQ(SetParent(c, nullptr), top);
  EXPECT_EQ(GetAncestor(c, GA_PARENT), GetDesktopWindow());
  // A window directly under the desktop has a display surface of its own; once it is a child again
  // the surface is gone.
  EXPECT_TRUE(Display->Surface(uintptr_t(c)) != nullptr);
  EXPECT_EQ(SetParent(c, top), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, c));
  EXPECT_EQ(Display->Surface(uintptr_t(c)), nullptr);
  // A window cannot become its own descendant's child.
  EXPECT_EQ(SetParent(top, c), nullptr);
}

TEST_F(WindowTest, GeometryConversions) {
  HWND top = Top("G", WS_POPUP | WS_VISIBLE | WS_BORDER, {100, 50, 300, 250});
  HWND c = Child(top, {10, 20, 60, 70});
  RECT r;
  GetWindowRect(c, &r);
  // Top's corner 100, 50 plus the border of 1 plus the child's offset 10, 20 gives 111, 71; the
  // child's size of 50 by 50 gives the far corner 161, 121.
  EXPECT_EQ(r, (RECT{111, 71, 161, 121}));  // one pixel of border
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p, (POINT{111, 71}));
  ScreenToClient(top, &p);
  EXPECT_EQ(p, (POINT{10, 20}));
  POINT pts[1] = {{5, 5}};
  MapWindowPoints(c, top, pts, 1);
  // Mapping goes from one client area to the other, so only the child's offset counts: 5 + 10 and
  // 5 + 20.
  EXPECT_EQ(pts[0], (POINT{15, 25}));
  RECT adjusted{0, 0, 550, 281};
  AdjustWindowRectEx(&adjusted, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
  // Grows a client rectangle to the outer one: a frame of 3 on each side, and at the top a caption
  // of 19 as well, hence -22.
  EXPECT_EQ(adjusted, (RECT{-3, -22, 553, 284}));
}

TEST_F(WindowTest, DisablingSendsCancelModeAndEnable) {
  HWND top = Top("E", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = Child(top, {0, 0, 20, 20});
  // The child needs both focus and capture beforehand, or disabling it would have nothing to take
  // away.
  SetFocus(c);
  SetCapture(c);
  gLog.clear();
  // EnableWindow returns whether the window was disabled before the call, so this gives false and
  // the later enabling gives true.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_EQ(Messages({WM_CANCELMODE, WM_ENABLE}, c), (std::vector<UINT>{WM_CANCELMODE, WM_ENABLE}));
  EXPECT_EQ(GetCapture(), nullptr);  // the default WM_CANCELMODE let go
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
}

TEST_F(WindowTest, SetRedrawHidesFromPaintingWithoutMessages) {
  HWND h = Top("R", WS_POPUP | WS_VISIBLE);
  gLog.clear();
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
  // WM_SETREDRAW has cleared the WS_VISIBLE bit, so this invalidation leads to no WM_PAINT when
  // the queue is pumped.
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  EXPECT_EQ(Count(WM_PAINT), 0);
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(Count(WM_SHOWWINDOW), 0);
}

}  // namespace
}  // namespace wintest
