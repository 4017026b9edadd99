// The queue: sending and posting, retrieval filters and order, WM_QUIT,
// other threads, hooks and timers on the virtual clock.
#include "platform/win/WindowTestSupport.h"

#include <atomic>
#include <thread>

namespace wintest {
namespace {

// Exercises the message queue of the Win32 layer: sends run the window procedure at once, posts
// wait until the queue is read, and hooks can watch, change or drop what passes. gHandlers
// supplies a window's behaviour, while gLog and Count tell what the windows received. Time is
// virtual: it moves when a test advances it, or when a waiting GetMessage has nothing but a timer
// to wait for. Hook and timer procedures are captureless lambdas, so they share state with their
// tests through statics and globals, which are cleared before use.
TEST_F(WindowTest, SendMessageIsSynchronousAndReentrant) {
  HWND a = Top("A", WS_POPUP);
  HWND b = Top("B", WS_POPUP);
  std::vector<std::string> trace;
  // wParam carries the depth of nesting. The calls go a0, b1, a2, b3, a4, and at 4 the recursion
  // stops with 100.
  gHandlers[a] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    trace.push_back("a" + std::to_string(w));
    // Nested: a asks b, which asks a again.
    if (w < 3) *r = SendMessageA(b, WM_USER, w + 1, 0) + 1;
    else *r = 100;
    trace.push_back("a" + std::to_string(w) + " done");
    return true;
  };
  gHandlers[b] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    trace.push_back("b" + std::to_string(w));
    *r = SendMessageA(a, WM_USER, w + 1, 0) + 10;
    return true;
  };
  // Read from the inside out: a4 gives 100, b3 110, a2 111, b1 121 and a0 122.
  EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 100 + 10 + 1 + 10 + 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"a0", "b1", "a2", "b3", "a4", "a4 done", "a2 done", "a0 done"}));
  EXPECT_EQ(SendMessageA(HWND(uintptr_t(0x777)), WM_USER, 0, 0), 0);  // an invalid window answers 0
}

TEST_F(WindowTest, PeekFiltersByWindowAndRangeAndKeepsWithNoRemove) {
  HWND a = Top("A", WS_POPUP);
  HWND b = Top("B", WS_POPUP);
  HWND ac = Child(a, {0, 0, 5, 5}, WS_CHILD);
  PostMessageA(a, WM_USER + 1, 1, 0);
  PostMessageA(b, WM_USER + 2, 2, 0);
  PostMessageA(ac, WM_USER + 3, 3, 0);
  PostMessageA(nullptr, WM_USER + 4, 4, 0);
  MSG m;
  // Window filter takes the window and its children.
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
  // The messages for b and for the thread are still queued but do not match a, so the result is
  // false although the queue is not empty.
  EXPECT_FALSE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  // -1 takes thread messages only; a range skips what is outside it.
  ASSERT_TRUE(PeekMessageA(&m, HWND(intptr_t(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 4);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  // Equal bounds pick out a single message number, here the one still waiting for b.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
}

TEST_F(WindowTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  HWND a = Top("A", WS_POPUP);
  // Quit is asked for first on purpose: it is held back until the posted message has been taken.
  PostQuitMessage(3);
  PostMessageA(a, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // WM_QUIT is handed out once; after that the queue is empty.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PostingFromOtherThreadsWakesAWaitingGetMessage) {
  HWND a = Top("A", WS_POPUP);
  std::atomic<bool> go{false};
  std::thread poster([&] {
    while (!go) std::this_thread::yield();
    // The counter in wParam lets the receiver check that messages from one thread arrive in the
    // order they were posted.
    for (int i = 0; i < 100; ++i) PostMessageA(a, WM_USER, WPARAM(i), 0);
    // A thread message marks the end. It goes to the thread that owns the window, the one waiting
    // in GetMessage.
    PostThreadMessageA(GetWindowThreadProcessId(a, nullptr), WM_USER + 1, 0, 0);
  });
  go = true;
  int received = 0;
  MSG m;
  // GetMessage blocks (no timer, no input) until the other thread posts.
  while (GetMessageA(&m, nullptr, 0, 0)) {
    if (m.message == WM_USER) {
      EXPECT_EQ(m.wParam, WPARAM(received));
      ++received;
    }
    // Without this the next GetMessage would wait for a message that nobody posts.
    if (m.message == WM_USER + 1) break;
  }
  poster.join();
  EXPECT_EQ(received, 100);
}

TEST_F(WindowTest, SendFromAnotherThreadRunsOnTheOwnerThread) {
  HWND a = Top("A", WS_POPUP);
  const DWORD owner = GetCurrentThreadId();
  DWORD ranOn = 0;
  gHandlers[a] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_USER + 7) return false;
    ranOn = GetCurrentThreadId();
    *r = 77;
    return true;
  };
  // Zero stands for "not answered yet", which works because the handler answers 77.
  std::atomic<LRESULT> result{0};
  std::thread sender([&] { result = SendMessageA(a, WM_USER + 7, 0, 0); });
  // The sender is blocked until the owner thread looks at its queue, so joining it here without
  // peeking would wait for ever.
  while (result == 0) {
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles incoming sends
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(result, 77);
  EXPECT_EQ(ranOn, owner);
}

TEST_F(WindowTest, RegisteredMessagesAreStablePerName) {
  const UINT a = RegisterWindowMessageA("VA_RIZADIVO");
  // Registered messages are numbered from 0xC000 up, clear of the WM_USER and WM_APP ranges.
  EXPECT_GE(a, 0xC000u);
  // Names are compared without regard to case.
  EXPECT_EQ(RegisterWindowMessageA("va_rizadivo"), a);
  EXPECT_NE(RegisterWindowMessageA("Another"), a);
}

TEST_F(WindowTest, BroadcastReachesHiddenTopLevelWindows) {
  HWND shown = Top("A", WS_POPUP | WS_VISIBLE);
  HWND hidden = Top("B", WS_POPUP);
  HWND child = Child(shown, {0, 0, 5, 5});
  gLog.clear();
  SendMessageA(HWND_BROADCAST, WM_USER + 9, 0, 0);
  EXPECT_EQ(Count(WM_USER + 9, shown), 1);
  EXPECT_EQ(Count(WM_USER + 9, hidden), 1);
  // A broadcast goes to top-level windows and is not passed down to their children.
  EXPECT_EQ(Count(WM_USER + 9, child), 0);
}

// ---- hooks ------------------------------------------------------------------------------
std::vector<UINT> gHookSaw;
// The procedure that SwallowProc replaced. The hook that installs SwallowProc stores it here, and
// SwallowProc needs it to put things back.
WNDPROC gSwallowOld = nullptr;

// Swallows a single message. It restores gSwallowOld before returning, so that must have been set,
// and the message itself is not passed on.
LRESULT SwallowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // One message swallowed, then the old procedure is back.
  SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(gSwallowOld));
  (void)m;
  (void)w;
  (void)l;
  return 0;
}

TEST_F(WindowTest, CallWndProcHookSeesSentMessagesIncludingTheWindowManagers) {
  HWND top = Top("T", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = Child(top, {0, 0, 10, 10});
  gHookSaw.clear();
  Hook(WH_CALLWNDPROC, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    // Records just the message numbers. The count taken later covers the child as well as the top
    // window.
    if (code == HC_ACTION) gHookSaw.push_back(cwp->message);
    return CallNextHookEx(nullptr, code, w, l);
  });
  PostMessageA(top, WM_USER + 1, 0, 0);
  Pump();  // posted: not seen
  ShowWindow(c, SW_HIDE);
  DestroyWindow(top);
  auto seen = [](UINT m) { return std::count(gHookSaw.begin(), gHookSaw.end(), m); };
  EXPECT_EQ(seen(WM_USER + 1), 0);
  EXPECT_GE(seen(WM_SHOWWINDOW), 1);
  EXPECT_GE(seen(WM_WINDOWPOSCHANGED), 1);
  EXPECT_GE(seen(WM_NCACTIVATE), 1);
  EXPECT_GE(seen(WM_ACTIVATEAPP), 1);
  // One for the top window and one for its child, which is destroyed along with it.
  EXPECT_EQ(seen(WM_DESTROY), 2);
}

TEST_F(WindowTest, CallWndProcHookCanSubclassForTheMessageItSees) {
  HWND h = Top("T", WS_POPUP);
  // The hook runs before the send picks the window's procedure, so a procedure swapped in here
  // already receives the very message the hook is looking at.
  Hook(WH_CALLWNDPROC, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    if (cwp->message == WM_USER + 5)
      gSwallowOld = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(cwp->hwnd, GWLP_WNDPROC, LONG_PTR(&SwallowProc)));
    return CallNextHookEx(nullptr, code, w, l);
  });
  gLog.clear();
  SendMessageA(h, WM_USER + 5, 0, 0);
  EXPECT_EQ(Count(WM_USER + 5), 0);  // the replacement got it
  SendMessageA(h, WM_USER + 6, 0, 0);
  EXPECT_EQ(Count(WM_USER + 6), 1);  // and put the old procedure back
}

TEST_F(WindowTest, GetMessageHookMayChangeTheMessage) {
  HWND h = Top("T", WS_POPUP);
  static std::vector<WPARAM> gFlags;
  gFlags.clear();
  Hook(WH_GETMESSAGE, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    // For this hook wParam is the remove flag of the retrieving call, so the list shows how each
    // peek was made.
    gFlags.push_back(w);
    // The hook is given the message on its way to the caller, so a change made here is what
    // PeekMessage returns.
    if (m->message == WM_SYSKEYDOWN || m->message == WM_USER + 1) m->message = WM_NULL;
    return CallNextHookEx(nullptr, code, w, l);
  });
  PostMessageA(h, WM_USER + 1, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_NULL);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_NULL);
  // One post, but two hook calls: peeking without removing runs the hook as well, and the message
  // left in the queue is seen again.
  EXPECT_EQ(gFlags, (std::vector<WPARAM>{PM_NOREMOVE, PM_REMOVE}));
}

TEST_F(WindowTest, MouseHookMayDiscardInput) {
  HWND h = Top("T", WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  static std::vector<std::pair<int, UINT>> gMouse;
  gMouse.clear();
  Hook(WH_MOUSE, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(l);
    gMouse.emplace_back(code, UINT(w));
    EXPECT_EQ(mh->pt, (POINT{150, 160}));
    // A nonzero answer drops the press. The release still passes, as the counts below show.
    if (w == WM_LBUTTONDOWN) return 1;  // discarded
    return CallNextHookEx(nullptr, code, w, l);
  });
  Display->InjectMouseDown(150, 160);
  Display->InjectMouseUp(150, 160);
  MSG m;
  // The press is offered to the hook and discarded during this peek, so the message found is the
  // release.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  gLog.clear();
  Pump();
  EXPECT_EQ(Count(WM_LBUTTONDOWN, h), 0);
  EXPECT_EQ(Count(WM_LBUTTONUP, h), 1);
  ASSERT_FALSE(gMouse.empty());
  // The first call was made by the peek that does not remove, which the hook sees as HC_NOREMOVE.
  EXPECT_EQ(gMouse.front(), (std::pair<int, UINT>{HC_NOREMOVE, WM_LBUTTONDOWN}));
}

TEST_F(WindowTest, HooksChainNewestFirstAndMayUnhookThemselves) {
  static std::vector<int> gOrder;
  static HHOOK gFirst, gSecond;
  gOrder.clear();
  gFirst = Hook(WH_CBT, [](int c, WPARAM w, LPARAM l) -> LRESULT {
    if (c == HCBT_CREATEWND) gOrder.push_back(1);
    return CallNextHookEx(gFirst, c, w, l);
  });
  gSecond = Hook(WH_CBT, [](int c, WPARAM w, LPARAM l) -> LRESULT {
    if (c == HCBT_CREATEWND) {
      gOrder.push_back(2);
      UnhookWindowsHookEx(gSecond);  // gone for the next window, chain still intact now
    }
    return CallNextHookEx(gSecond, c, w, l);
  });
  Top("1", WS_POPUP);
  Top("2", WS_POPUP);
  // The first window runs the newer hook and then the older one, giving 2, 1. The newer has
  // unhooked itself by the second window, which adds a single 1.
  EXPECT_EQ(gOrder, (std::vector<int>{2, 1, 1}));
}

TEST_F(WindowTest, CbtHookSeesActivationAndMayPreventIt) {
  HWND a = Top("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Top("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The window shown last is active; the test needs this, since activating a must be a real change
  // for the hook to refuse.
  ASSERT_EQ(GetActiveWindow(), b);
  static HWND gRefuse;
  gRefuse = a;
  Hook(WH_CBT, [](int c, WPARAM w, LPARAM l) -> LRESULT {
    // A nonzero answer to HCBT_ACTIVATE refuses the activation; wParam is the window about to
    // become active.
    if (c == HCBT_ACTIVATE && HWND(w) == gRefuse) return 1;
    return CallNextHookEx(nullptr, c, w, l);
  });
  // Null reports that the activation did not happen, and b stays active.
  EXPECT_EQ(SetActiveWindow(a), nullptr);
  EXPECT_EQ(GetActiveWindow(), b);
}

// ---- timers ------------------------------------------------------------------------------
TEST_F(WindowTest, TimersFireOnTheVirtualClockAndCoalesce) {
  HWND h = Top("T", WS_POPUP);
  // Keeps the clock from moving by itself, so the timer falls due exactly where the test advances
  // it.
  Display->SetAutoAdvance(false);
  ASSERT_TRUE(SetTimer(h, 0xFFF2, 100, nullptr));
  gLog.clear();
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 0);
  Display->AdvanceClock(99);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 0);
  // 99 + 1 reaches the period of 100, and the first message comes.
  Display->AdvanceClock(1);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 1);
  // Overdue by many periods: still one message.
  Display->AdvanceClock(1000);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 2);
  EXPECT_EQ(gLog.back().WParam, 0xFFF2u);
  // Replacing keeps one timer with the new period; killing stops it.
  SetTimer(h, 0xFFF2, 400, nullptr);
  Display->AdvanceClock(399);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 2);
  // The new period counts from the replacing call: 399 is one short, 400 is due.
  Display->AdvanceClock(1);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 3);
  EXPECT_TRUE(KillTimer(h, 0xFFF2));
  // The timer is gone already, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(h, 0xFFF2));
  Display->AdvanceClock(1000);
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 3);
}

TEST_F(WindowTest, ThreadTimersCallTheirProcedureAndDieWithNothing) {
  static std::vector<DWORD> gTicks;
  gTicks.clear();
  Display->SetAutoAdvance(false);
  const DWORD start = GetTickCount();
  // With no window and no id given, the system picks an id and returns it. Pumping then calls the
  // procedure, which gets a null window and the tick count.
  const UINT_PTR id = SetTimer(nullptr, 0, 20, [](HWND h, UINT m, UINT_PTR, DWORD t) {
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(m, WM_TIMER);
    gTicks.push_back(t);
  });
  ASSERT_NE(id, 0u);
  for (int i = 0; i < 3; ++i) {
    Display->AdvanceClock(20);
    Pump();
  }
  // Three steps of 20 give ticks at 20, 40 and 60 after the start, with no drift between them.
  EXPECT_EQ(gTicks, (std::vector<DWORD>{start + 20, start + 40, start + 60}));
  KillTimer(nullptr, id);
  // A window timer goes with its window.
  HWND h = Top("T", WS_POPUP);
  SetTimer(h, 1, 10, nullptr);
  DestroyWindow(h);
  // 50 is well past the period of 10, so a timer that had outlived its window would show up in the
  // log.
  Display->AdvanceClock(50);
  gLog.clear();
  Pump();
  EXPECT_EQ(Count(WM_TIMER), 0);
}

TEST_F(WindowTest, GetMessageWaitsForTheNextTimerByAdvancingTheClock) {
  HWND h = Top("T", WS_POPUP);
  const DWORD start = GetTickCount();
  SetTimer(h, 5, 250, nullptr);
  MSG m;
  // Nothing else is queued, so the wait moves the clock forward to the moment the timer is due
  // instead of sleeping for real.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - start, 250u);  // idle time passes at once
  KillTimer(h, 5);
}

}  // namespace
}  // namespace wintest
