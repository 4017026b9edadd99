// Input: where mouse and key messages go (hit testing through regions and
// HTTRANSPARENT, capture), focus and activation rules, double clicks, mouse
// tracking, and characters from keys.
#include "platform/win/WindowTestSupport.h"

#include "platform/rtl/Beep.h"
#include "platform/win/user/Cursors.h"

namespace wintest {
namespace {

// Window b was created visible last and so is the active one when the log is cleared; the switch
// to a is then read from the log as one ordered sequence of messages paired with their windows.
TEST_F(WindowTest, ActivationMovesBetweenWindowsInOrder) {
  HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  HWND ac = Child(a, {10, 10, 50, 50});
  SetFocus(ac);
  HWND b = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 0, 500, 200});
  gLog.clear();
  SetActiveWindow(a);
  // The old window hears of its deactivation before the new one hears of its activation, and the
  // focus pair follows only after both.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {b, WM_NCACTIVATE}, {b, WM_ACTIVATE}, {a, WM_NCACTIVATE}, {a, WM_ACTIVATE}, {b, WM_KILLFOCUS},
      {a, WM_SETFOCUS}};
  // WM_ACTIVATEAPP is in the filter but not in the expected list, so the comparison also fails if
  // a switch between two windows of the same program sends it.
  EXPECT_EQ(MessagesWithWindows({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATEAPP}), expected);
  for (const TLogEntry& e : gLog) {
    if (e.Msg == WM_ACTIVATE && e.Hwnd == b) {
      // The low word of wParam tells how the activation changed, and lParam names the other
      // window: for b the one taking over, for a the one that lost it.
      EXPECT_EQ(LOWORD(e.WParam), WA_INACTIVE);
      EXPECT_EQ(HWND(e.LParam), a);
    }
    if (e.Msg == WM_ACTIVATE && e.Hwnd == a) {
      EXPECT_EQ(LOWORD(e.WParam), WA_ACTIVE);
      EXPECT_EQ(HWND(e.LParam), b);
    }
    if (e.Msg == WM_SETFOCUS && e.Hwnd == a) {
      EXPECT_EQ(HWND(e.WParam), b);
    }
  }
  // The focus lands on a itself and not on its child ac, although ac had it before b was created.
  EXPECT_EQ(GetFocus(), a);
  // Focus into an inactive window's child activates that window first.
  gLog.clear();
  // Makes b active again, so that focusing ac has to cross from one top-level window to another.
  SetFocus(b);
  SetFocus(ac);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), ac);
}

TEST_F(WindowTest, ApplicationDeactivationReachesEveryTopLevelWindow) {
  HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // This popup is never shown: WM_ACTIVATEAPP must reach top-level windows whether they are
  // visible or not.
  HWND hidden = Top("H", WS_POPUP);
  gLog.clear();
  Display->InjectDeactivate();
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Count(WM_ACTIVATEAPP, a), 1);
  EXPECT_EQ(Count(WM_ACTIVATEAPP, hidden), 1);
  EXPECT_EQ(Count(WM_KILLFOCUS, a), 1);
}

// The focus has moved by the time the window losing it hears of it, and a
// handler that moves it elsewhere then wins.
TEST_F(WindowTest, TheFocusHasMovedWhenTheOldWindowHearsOfIt) {
  HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 200});
  HWND first = Child(a, {10, 10, 50, 50}), second = Child(a, {60, 10, 100, 50}, WS_CHILD | WS_VISIBLE, 2),
       third = Child(a, {110, 10, 150, 50}, WS_CHILD | WS_VISIBLE, 3);
  SetFocus(first);
  HWND seenInKill = nullptr, seenInSet = nullptr;
  // Returning false lets the message go on to its normal handling; the handler only records what
  // GetFocus answers at that moment.
  gHandlers[first] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_KILLFOCUS) seenInKill = GetFocus();
    return false;
  };
  gHandlers[second] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_SETFOCUS) seenInSet = GetFocus();
    return false;
  };
  SetFocus(second);
  EXPECT_EQ(seenInKill, second);
  EXPECT_EQ(seenInSet, second);
  // Focusing first sends WM_KILLFOCUS to second, whose handler moves the focus on to third from
  // inside the outer SetFocus call. When that call resumes, the focus is no longer on first, so
  // first must get no WM_SETFOCUS, while third gets exactly one.
  gHandlers[second] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_KILLFOCUS) SetFocus(third);
    return false;
  };
  gLog.clear();
  SetFocus(first);
  EXPECT_EQ(GetFocus(), third);
  EXPECT_EQ(Count(WM_SETFOCUS, first), 0);
  EXPECT_EQ(Count(WM_SETFOCUS, third), 1);
  // The handlers hold references to this test's local variables, so they must be gone before those
  // leave scope.
  gHandlers.clear();
}

TEST_F(WindowTest, ClicksGoToTheWindowUnderThePointerAndActivateIt) {
  HWND a = Top("A", WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND b = Top("B", WS_POPUP | WS_VISIBLE, {300, 0, 500, 200});
  HWND bc = Child(b, {20, 20, 80, 80});
  // A popup created visible takes the activation, hence the explicit switch to a that gives the
  // click something to change.
  ASSERT_EQ(GetActiveWindow(), b);
  SetActiveWindow(a);
  gLog.clear();
  Display->InjectClick(350, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), b);
  // WM_SETCURSOR, then WM_MOUSEACTIVATE (passed up to the parent), then the click.
  EXPECT_EQ(Messages({WM_SETCURSOR, WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}, bc),
            (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // The child's default handling passes WM_MOUSEACTIVATE to its parent, so b sees it once even
  // though the click was on bc.
  EXPECT_EQ(Count(WM_MOUSEACTIVATE, b), 1);
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == bc && e.Msg == WM_LBUTTONDOWN) {
      // Client coordinates of the child: 350 - 300 - 20 = 30 across and 50 - 0 - 20 = 30 down, b's
      // origin and then bc's offset in it taken off the screen point.
      EXPECT_EQ(GET_X_LPARAM(e.LParam), 30);
      EXPECT_EQ(GET_Y_LPARAM(e.LParam), 30);
      EXPECT_EQ(e.WParam, MK_LBUTTON);
    }
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == b && e.Msg == WM_ACTIVATE) {
      // An activation by mouse is told apart from one by SetActiveWindow, which gives WA_ACTIVE.
      EXPECT_EQ(LOWORD(e.WParam), WA_CLICKACTIVE);
    }
}

// A child-style window moved to the desktop (a drop-down that leaves the
// focus in its owner's form) is shown, raised and clicked without taking
// the activation, and the display places it exactly, as a popup.
TEST_F(WindowTest, AChildStyleWindowOnTheDesktopIsNeverActivated) {
  HWND form = Top("Form", WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND holder = Top("Holder", WS_POPUP, {0, 0, 10, 10});
  HWND drop = Child(holder, {300, 0, 400, 100}, WS_CHILD);
  // With no parent the window becomes top-level, yet it keeps its WS_CHILD style, and that style
  // is what must keep it from being activated.
  SetParent(drop, nullptr);
  ASSERT_EQ(GetActiveWindow(), form);
  ShowWindow(drop, SW_SHOW);
  SetWindowPos(drop, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_EQ(GetActiveWindow(), form);
  gLog.clear();
  // The point lies inside drop (300 to 400 across, 0 to 100 down) and outside form, so the click
  // can only be meant for drop.
  Display->InjectClick(350, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), form);
  EXPECT_EQ(Count(WM_LBUTTONDOWN, drop), 1);
  ASSERT_NE(Display->Surface(uintptr_t(drop)), nullptr);
  EXPECT_TRUE(Display->Surface(uintptr_t(drop))->Params.Popup);
  // Hidden, it hands the activation to no one.
  ShowWindow(form, SW_HIDE);
  EXPECT_NE(GetActiveWindow(), drop);
  // It hangs on the desktop now, so destroying holder would not take it along.
  DestroyWindow(drop);
  DestroyWindow(holder);
}

TEST_F(WindowTest, MouseActivateCanRefuseAndEat) {
  HWND a = Top("A", WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  HWND b = Top("B", WS_POPUP | WS_VISIBLE, {300, 0, 500, 200});
  struct TCase {
    LRESULT Answer;
    bool Activated;
    bool Delivered;
  };
  // Activation and delivery are independent: MA_NOACTIVATE still delivers the click,
  // MA_ACTIVATEANDEAT activates but swallows it, and MA_NOACTIVATEANDEAT does neither.
  for (const TCase& c : {TCase{MA_NOACTIVATE, false, true}, TCase{MA_NOACTIVATEANDEAT, false, false},
                         TCase{MA_ACTIVATEANDEAT, true, false}}) {
    // Each case starts with b active, otherwise an activation left over from the case before would
    // hide the answer's effect.
    SetActiveWindow(b);
    gHandlers[a] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_MOUSEACTIVATE) return false;
      *r = c.Answer;
      // True marks the message as handled, so the answer in *r is used instead of the default one.
      return true;
    };
    gLog.clear();
    Display->InjectClick(50, 50);
    Pump();
    EXPECT_EQ(GetActiveWindow() == a, c.Activated) << c.Answer;
    EXPECT_EQ(Count(WM_LBUTTONDOWN, a) == 1, c.Delivered) << c.Answer;
  }
}

TEST_F(WindowTest, HitTestingHonoursRegionsAndTransparentWindows) {
  HWND under = Top("Under", WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
  HWND over = Top("Over", WS_POPUP | WS_VISIBLE, {0, 0, 300, 300});
  // A round window: its corners belong to the window below.
  SetWindowRgn(over, CreateEllipticRgn(0, 0, 300, 300), TRUE);
  // The ellipse is centred on (150, 150) with radius 150. The point (3, 3) is 147 away from the
  // centre on both axes, about 208 in all, and so falls outside it.
  EXPECT_EQ(WindowFromPoint({150, 150}), over);
  EXPECT_EQ(WindowFromPoint({3, 3}), under);
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first. The
  // copy belongs to the caller and is deleted here, while the region given to SetWindowRgn belongs
  // to the window and is not.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(over, copy), ERROR);
  EXPECT_TRUE(PtInRegion(copy, 150, 150));
  DeleteObject(copy);
  // A child that answers HTTRANSPARENT lets its sibling below have the point.
  HWND lower = Child(under, {100, 100, 200, 200}, WS_CHILD | WS_VISIBLE, 1);
  HWND glass = Child(under, {100, 100, 200, 200}, WS_CHILD | WS_VISIBLE, 2);
  // Both children cover the same rectangle; raising glass explicitly settles which is on top.
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Out of the way, since its region contains the point (150, 150) tested next.
  ShowWindow(over, SW_HIDE);
  EXPECT_EQ(WindowFromPoint({150, 150}), glass);
  gHandlers[glass] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCHITTEST) return false;
    *r = HTTRANSPARENT;
    return true;
  };
  EXPECT_EQ(WindowFromPoint({150, 150}), lower);
  gLog.clear();
  Display->InjectClick(150, 150);
  Pump();
  EXPECT_EQ(Count(WM_LBUTTONDOWN, lower), 1);
  EXPECT_EQ(Count(WM_LBUTTONDOWN, glass), 0);
  // Disabled children are passed over; hidden windows too.
  EnableWindow(lower, FALSE);
  // With glass transparent and lower disabled, the point falls through to their parent.
  EXPECT_EQ(WindowFromPoint({150, 150}), under);
  // Layered click-through windows let the point pass.
  HWND ghost = Top("Ghost", WS_POPUP | WS_VISIBLE, {0, 0, 300, 300}, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
  // The window is topmost and covers this point, so nothing but its click-through styles can keep
  // it from being found.
  EXPECT_NE(WindowFromPoint({10, 10}), ghost);
}

TEST_F(WindowTest, NonClientClicksCarryTheHitCodeAndScreenPoint) {
  // The point used below, (200, 150), is well inside the window; it counts as non-client only
  // because of the hit code the handler returns.
  HWND h = Top("N", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  static std::vector<LRESULT> gCodes;
  gHandlers[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_NCHITTEST) return false;
    *r = 1000;  // a private code flows through unchanged
    return true;
  };
  gLog.clear();
  Display->InjectMouseMove(200, 150);
  Display->InjectMouseDown(200, 150, display::mbRight);
  Pump();
  bool saw = false;
  for (const TLogEntry& e : gLog) {
    if (e.Hwnd == h && e.Msg == WM_NCRBUTTONDOWN) {
      saw = true;
      EXPECT_EQ(LRESULT(e.WParam), 1000);
      // Non-client messages carry screen coordinates: relative to the window the point would be
      // (100, 50).
      EXPECT_EQ(GET_X_LPARAM(e.LParam), 200);
      EXPECT_EQ(GET_Y_LPARAM(e.LParam), 150);
    }
  }
  EXPECT_TRUE(saw);
  // One move was injected, and the button press at the same place must not add a second.
  EXPECT_EQ(Count(WM_NCMOUSEMOVE, h), 1);
  Display->InjectMouseUp(200, 150, display::mbRight);
  Pump();
}

TEST_F(WindowTest, CaptureGetsEveryMouseMessageUntilReleasedOrCancelled) {
  HWND a = Top("A", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = Top("B", WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
  SetCapture(a);
  gLog.clear();
  // Both points lie over b, so without the capture b would receive them.
  Display->InjectMouseMove(250, 50);
  Display->InjectClick(250, 50);
  Pump();
  EXPECT_EQ(Count(WM_MOUSEMOVE, b) + Count(WM_LBUTTONDOWN, b), 0);
  EXPECT_EQ(Count(WM_LBUTTONDOWN, a), 1);
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == a && e.Msg == WM_LBUTTONDOWN) {
      // Measured from a's origin at (0, 0), the value exceeds a's width of 100: captured positions
      // are not clipped to the window.
      EXPECT_EQ(GET_X_LPARAM(e.LParam), 250);
    }  // client coordinates
  gLog.clear();
  SetCapture(b);
  // No Pump is needed before this check, because WM_CAPTURECHANGED is sent directly within
  // SetCapture.
  EXPECT_EQ(Count(WM_CAPTURECHANGED, a), 1);
  // The default handling of WM_CANCELMODE releases the capture, which in turn notifies b.
  SendMessageA(b, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Count(WM_CAPTURECHANGED, b), 1);
}

TEST_F(WindowTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
  HWND plain = Top("P", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND dbl = Top("D", WS_POPUP | WS_VISIBLE, {200, 0, 300, 100}, 0, kDblClass);
  Display->InjectClick(50, 50);
  Display->InjectClick(50, 50);
  Display->InjectClick(250, 50);
  // One pixel off in each direction is still near enough to make a double click.
  Display->InjectClick(251, 51);
  Display->InjectClick(250, 50);  // a third click is single again
  // Injected input only waits in the queue; clearing here drops earlier entries and loses none of
  // the clicks.
  gLog.clear();
  Pump();
  EXPECT_EQ(Count(WM_LBUTTONDBLCLK, plain), 0);
  EXPECT_EQ(Count(WM_LBUTTONDOWN, plain), 2);
  EXPECT_EQ(Messages({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, dbl),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
  // Too slow: two single clicks.
  Display->SetAutoAdvance(false);
  // The clock now moves only by hand. The first advance parts the next click from those above, the
  // second parts the two clicks from each other. Both are pumped afterwards, so the interval must
  // be judged by when each click was injected, not by when it is retrieved.
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick(250, 50);
  Display->AdvanceClock(GetDoubleClickTime() + 1);
  Display->InjectClick(250, 50);
  gLog.clear();
  Pump();
  EXPECT_EQ(Count(WM_LBUTTONDBLCLK, dbl), 0);
}

TEST_F(WindowTest, SetCursorComesBeforeMouseMessagesAndPicksSizingCursors) {
  HWND h = Top("C", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  gLog.clear();
  Display->InjectMouseMove(100, 200);  // left frame
  Pump();
  EXPECT_EQ(Messages({WM_SETCURSOR, WM_NCMOUSEMOVE}, h), (std::vector<UINT>{WM_SETCURSOR, WM_NCMOUSEMOVE}));
  // The IDC_ constants are small integers cast to pointers, so casting back gives the number to
  // compare.
  EXPECT_EQ(Display->CursorStandardId(), int(uintptr_t(IDC_SIZEWE)));
  // Right and bottom edges are exclusive: in a window ending at (400, 300) this is the last pixel,
  // the bottom-right corner.
  Display->InjectMouseMove(399, 299);
  Pump();
  EXPECT_EQ(Display->CursorStandardId(), int(uintptr_t(IDC_SIZENWSE)));
}

TEST_F(WindowTest, TrackMouseEventPostsLeaveAndHoverOnce) {
  HWND h = Top("T", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  Display->SetAutoAdvance(false);
  // The pointer must be inside before tracking is asked for, or the leave would be posted straight
  // away.
  Display->InjectMouseMove(50, 50);
  Pump();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE | TME_HOVER;
  tme.hwndTrack = h;
  tme.dwHoverTime = 100;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  gLog.clear();
  // One millisecond short of the hover time; the next advance reaches exactly 99 + 1 = 100.
  Display->AdvanceClock(99);
  Pump();
  EXPECT_EQ(Count(WM_MOUSEHOVER), 0);
  Display->AdvanceClock(1);
  Pump();
  EXPECT_EQ(Count(WM_MOUSEHOVER, h), 1);
  // A hover request is used up once it fires, so resting longer gives no second message, while the
  // leave request stays pending.
  Display->AdvanceClock(500);
  Pump();
  EXPECT_EQ(Count(WM_MOUSEHOVER, h), 1);
  Display->InjectMouseMove(150, 150);
  Pump();
  EXPECT_EQ(Count(WM_MOUSELEAVE, h), 1);
  Display->InjectMouseMove(50, 50);
  Display->InjectMouseMove(150, 150);
  Pump();
  EXPECT_EQ(Count(WM_MOUSELEAVE, h), 1);  // not asked again
  // Asking while the pointer is elsewhere gives the leave at once.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Pump();
  EXPECT_EQ(Count(WM_MOUSELEAVE, h), 2);
}

TEST_F(WindowTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  HWND top = Top("K", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = Child(top, {0, 0, 50, 20});
  SetFocus(edit);
  gLog.clear();
  // Unshifted A gives 'a', Shift+1 gives '!', Shift with VK_OEM_2 gives '?', Enter gives '\r', and
  // the arrow gives no character. The typed text arrives as UTF-8 but comes out as one byte per
  // character in the ANSI code page: E9 and 80.
  Display->InjectKey('A');
  Display->InjectKeyDown(VK_SHIFT);
  Display->InjectKey('1');
  Display->InjectKey(VK_OEM_2);
  Display->InjectKeyUp(VK_SHIFT);
  Display->InjectKey(VK_RETURN);
  Display->InjectKey(VK_LEFT);
  Display->InjectText("\xC3\xA9\xE2\x82\xAC");  // é and the euro sign, as typed text
  Pump();
  std::string chars;
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == edit && e.Msg == WM_CHAR) chars += char(e.WParam);
  EXPECT_EQ(chars, std::string("a!?\r\xE9\x80"));
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == edit && e.Msg == WM_KEYDOWN && e.WParam == VK_LEFT) {
      // Scan code 75 is shared with the numeric keypad's 4, and the extended bit marks the
      // separate arrow key.
      EXPECT_TRUE(e.LParam & KF_EXTENDED_BIT);
      EXPECT_EQ((e.LParam >> 16) & 0xFF, 75);  // scan code
    }
  // Alt makes system keys, and Alt+F4 closes the top-level window.
  gLog.clear();
  Display->InjectKeyDown(VK_MENU);
  Display->InjectKey(VK_F4);
  Display->InjectKeyUp(VK_MENU);
  Pump();
  // One for Alt itself and one for F4. They go to the focused child, yet the close must reach its
  // top-level window, whose default handling destroys it.
  EXPECT_GE(Count(WM_SYSKEYDOWN, edit), 2);
  EXPECT_EQ(Count(WM_CLOSE, top), 1);
  EXPECT_FALSE(IsWindow(top));
}

// No input method runs here; an IME character sent to a window becomes its
// bytes as characters: the lead byte first for a double-byte one.
TEST_F(WindowTest, ImeCharactersBecomeCharacters) {
  HWND top = Top("I", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = Child(top, {0, 0, 50, 20});
  gLog.clear();
  // 0x82A0 is split into 0x82 and then 0xA0; 'x' fits in one byte and gives a single character.
  SendMessageA(edit, WM_IME_CHAR, 0x82A0, 1);
  SendMessageA(edit, WM_IME_CHAR, 'x', 1);
  EXPECT_EQ(Count(WM_CHAR, edit), 0) << "posted, not sent";
  Pump();
  // Whole WPARAM values are kept, since bytes above 0x7F could turn negative in a char.
  std::vector<WPARAM> chars;
  for (const TLogEntry& e : gLog)
    if (e.Hwnd == edit && e.Msg == WM_CHAR) chars.push_back(e.WParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{0x82, 0xA0, 'x'}));
  EXPECT_EQ(Count(WM_IME_COMPOSITION, edit), 0);
}

TEST_F(WindowTest, KeyStateFollowsRetrievedMessages) {
  HWND h = Top("K", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  (void)h;
  Display->InjectKeyDown(VK_CONTROL);
  MSG m;
  // PM_NOREMOVE leaves the key press in the queue, which separates the two states:
  // GetAsyncKeyState already sees the key down, while GetKeyState changes only when the message is
  // taken out.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);  // not retrieved yet
  Pump();
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  Display->InjectKeyUp(VK_CONTROL);
  Pump();
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  // The high byte holds the shift state, 1 meaning Shift, and the low byte the virtual key.
  EXPECT_EQ(VkKeyScanA('?'), SHORT(0x100 | VK_OEM_2));
  EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_VSC), 16u);
}

// MessageBeep and the runtime's Beep both ring the display's bell, which
// the headless screen counts.
TEST_F(WindowTest, BeepsRingTheDisplaysBell) {
  // Counts are compared with this starting value, so rings from before the test do not matter.
  const uint64_t before = Display->BellCount();
  EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
  EXPECT_EQ(Display->BellCount(), before + 1);
  rtl::Beep();
  EXPECT_EQ(Display->BellCount(), before + 2);
}

}  // namespace
}  // namespace wintest
