// The threaded timer on the headless display's virtual clock: ticks at the
// interval on the GUI thread, none while any of its three conditions fails,
// an interval change taking effect from the next wait, and destruction that
// returns at once whether the worker is paused or waiting.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Timers.h"
#include "skin/engine/acThdTimer.h"
#include "tests/skin/SkinTestSupport.h"
#include "tests/support/Watchdog.h"

namespace {

using skin::TacThreadedTimer;

// Records its ticks' virtual times (from the test's start) and threads.
class TTickTimer : public TacThreadedTimer {
 public:
  explicit TTickTimer(rtl::TComponent* AOwner) : TacThreadedTimer(AOwner) {}
  void DoTick() override {
    Times.push_back(win::display::Headless().NowMs() - Start);
    Threads.push_back(std::this_thread::get_id());
    if (OnTick) OnTick(*this);
  }
  uint64_t Start = 0;
  std::vector<uint64_t> Times;
  std::vector<std::thread::id> Threads;
  std::function<void(TTickTimer&)> OnTick;
};

using TTimerPtr = rtl::TOwnedPtr<TTickTimer>;

// A handler for timers made without auto-tick.
class TCounter : public rtl::TObject {
 public:
  int Count = 0;
  void Tick(rtl::TObject*) { ++Count; }
};

// Takes the application's exceptions while it lives, keeping each sender.
struct TExceptionCatcher : rtl::TObject {
  std::vector<rtl::TObject*> Senders;
  gui::TExceptionEvent Previous = gui::Application->OnException();
  TExceptionCatcher() { gui::Application->SetOnException(gui::TExceptionEvent(this, &TExceptionCatcher::Caught)); }
  ~TExceptionCatcher() override { gui::Application->SetOnException(Previous); }
  void Caught(rtl::TObject* Sender, const rtl::Exception&) { Senders.push_back(Sender); }
};

class ThreadedTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start = win::display::Headless().NowMs(); }

  // The GUI thread's loop until the virtual clock has run Ms from the start.
  void RunUntil(uint64_t Ms) {
    const uint64_t now = win::display::Headless().NowMs() - Start;
    ASSERT_LT(now, Ms);
    skintest::RunFor(uint32_t(Ms - now));
  }

  TTimerPtr NewTimer(win::DWORD Interval) {
    TTimerPtr timer(TacThreadedTimer::CreateOwned<TTickTimer>(nullptr, true));
    timer->Start = Start;
    timer->SetInterval(Interval);
    return timer;
  }

  uint64_t Start = 0;
};

TEST_F(ThreadedTimerTest, AutoTickTimerTicksAtItsIntervalOnTheGuiThread) {
  TTimerPtr timer = NewTimer(12);
  EXPECT_FALSE(timer->Enabled());  // made stopped
  timer->SetEnabled(true);
  RunUntil(200);
  std::vector<uint64_t> expected;
  for (uint64_t t = 12; t < 200; t += 12) expected.push_back(t);
  EXPECT_EQ(expected, timer->Times);
  for (auto id : timer->Threads) EXPECT_EQ(std::this_thread::get_id(), id);
}

TEST_F(ThreadedTimerTest, NoTickWithoutIntervalEnabledOrHandler) {
  struct TCase {
    const char* Name;
    win::DWORD Interval;
    bool Enabled;
    bool Handler;
  };
  for (const TCase& c : {TCase{"interval 0", 0, true, true}, TCase{"disabled", 10, false, true},
                         TCase{"no handler", 10, true, false}}) {
    SCOPED_TRACE(c.Name);
    Start = win::display::Headless().NowMs();
    TCounter counter;
    rtl::TOwnedPtr<TacThreadedTimer> timer = rtl::CreateOwned<TacThreadedTimer>(nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(1000u, timer->Interval());
    if (c.Handler) timer->SetOnTimer(rtl::TNotifyEvent(&counter, &TCounter::Tick));
    timer->SetInterval(c.Interval);
    timer->SetEnabled(c.Enabled);
    RunUntil(100);
    EXPECT_EQ(0, counter.Count);
  }
}

TEST_F(ThreadedTimerTest, SettingsTakeEffectFromTheNextWaitAndAPauseStartsAFreshOne) {
  TTimerPtr timer = NewTimer(50);
  timer->SetEnabled(true);
  // At 20 a new interval: the wait under way still ends at 50.
  static TTickTimer* changing;
  changing = timer.get();
  win::UINT_PTR change = win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(nullptr, id);
    changing->SetInterval(10);
  });
  RunUntil(85);
  EXPECT_EQ((std::vector<uint64_t>{50, 60, 70, 80}), timer->Times);
  win::KillTimer(nullptr, change);

  // Disabled by its own tick at 90, enabled again at 100: the next ticks
  // count from 100.
  timer->OnTick = [](TTickTimer& t) {
    if (t.Times.back() == 90) t.SetEnabled(false);
  };
  win::SetTimer(nullptr, 0, 15, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(nullptr, id);
    changing->SetEnabled(true);
  });
  RunUntil(125);
  EXPECT_EQ((std::vector<uint64_t>{50, 60, 70, 80, 90, 110, 120}), timer->Times);
}

TEST_F(ThreadedTimerTest, DestroyedAtOnceWhetherPausedOrWaiting) {
  // Paused (interval 0), and in the middle of a long wait: the clock does
  // not move for either.
  for (win::DWORD interval : {0u, 1000000u}) {
    SCOPED_TRACE(interval);
    TTimerPtr timer = NewTimer(interval);
    timer->SetEnabled(true);
    const uint64_t before = win::display::Headless().NowMs();
    timer.reset();
    EXPECT_EQ(before, win::display::Headless().NowMs());
  }
}

// The GUI thread's loop until Flag is set; a reference, so that a handler
// freed meanwhile is not read again.
void ServeUntil(const bool& Flag) {
  win::MSG m;
  while (!Flag) {
    if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE))
      win::DispatchMessageA(&m);
    else
      win::WaitMessage();
  }
}

// The worker of a ticking timer waits in the GUI thread until the tick
// returns, so a timer freed by a tick on the stack cannot wait for its
// worker: it lets it go, and the worker ends once the tick is over.
TEST_F(ThreadedTimerTest, FreedByItsOwnTickOrByATickNestedInIt) {
  testsupport::TWatchdog watchdog("Freeing a threaded timer from a tick");
  // Its own tick at 10 frees it; the other timer goes on ticking.
  TTimerPtr own = NewTimer(10), other = NewTimer(25);
  own->OnTick = [&own](TTickTimer&) { own.reset(); };
  own->SetEnabled(true);
  other->SetEnabled(true);
  RunUntil(60);
  EXPECT_FALSE(own);
  EXPECT_EQ((std::vector<uint64_t>{25, 50}), other->Times);

  // Two timers tick at 80 together: the first tick to run serves the GUI
  // thread's calls until the other's tick, run inside it, has freed it.
  Start = win::display::Headless().NowMs();
  TTimerPtr a = NewTimer(80), b = NewTimer(80);
  TTickTimer* running = nullptr;
  bool freed = false;
  for (TTickTimer* timer : {a.get(), b.get()})
    timer->OnTick = [&](TTickTimer& t) {
      if (!running) {
        running = &t;
        ServeUntil(freed);
      } else if (!freed && running != &t) {
        (running == a.get() ? a : b).reset();
        freed = true;
      }
    };
  a->SetEnabled(true);
  b->SetEnabled(true);
  RunUntil(200);
  ASSERT_TRUE(freed);
  TTimerPtr& left = a ? a : b;
  ASSERT_TRUE(left);
  EXPECT_EQ((std::vector<uint64_t>{80, 160}), left->Times);
}

// A tick that raises goes to the application's exception handler with the
// timer as the sender, and the timer ticks on.
TEST_F(ThreadedTimerTest, ATickThatRaisesGoesToTheApplicationAndTheTimerTicksOn) {
  TExceptionCatcher catcher;
  TTimerPtr timer = NewTimer(10);
  timer->OnTick = [](TTickTimer&) { throw rtl::Exception("tick"); };
  timer->SetEnabled(true);
  RunUntil(35);
  EXPECT_EQ((std::vector<uint64_t>{10, 20, 30}), timer->Times);
  EXPECT_EQ(std::vector<rtl::TObject*>(3, timer.get()), catcher.Senders);
}

// A tick that frees its timer and then raises names no sender: the timer
// is gone, and nothing ticks after.
TEST_F(ThreadedTimerTest, ATickThatFreesItsTimerAndRaisesNamesNoSender) {
  TExceptionCatcher catcher;
  TTimerPtr timer = NewTimer(10);
  static int ticks;
  ticks = 0;
  timer->OnTick = [&timer](TTickTimer&) {
    ++ticks;
    rtl::FreeObj(timer.release());
    throw rtl::Exception("tick");
  };
  timer->SetEnabled(true);
  RunUntil(45);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(std::vector<rtl::TObject*>{nullptr}, catcher.Senders);
}

// Once the application is ending a running timer ticks no more, and a timer
// made then has no worker: its settings are only stored. (In a child
// process: an ended application stays ended.)
TEST_F(ThreadedTimerTest, SilentOnceTheApplicationEnds) {
  const auto endApplication = [this] {
    TTimerPtr running = NewTimer(12);
    running->SetEnabled(true);
    skintest::RunFor(50);
    const size_t before = running->Times.size();
    gui::Application->Terminate();
    skintest::RunFor(100);
    const bool stopped = before >= 3 && running->Times.size() == before;
    rtl::TOwnedPtr<TacThreadedTimer> late = rtl::CreateOwned<TacThreadedTimer>(nullptr);
    const bool bare = !late->HasWorker() && !late->Enabled() && late->Interval() == 0;
    TCounter counter;
    late->SetOnTimer(rtl::TNotifyEvent(&counter, &TCounter::Tick));
    late->SetInterval(12);
    late->SetEnabled(true);
    const bool stored = late->Interval() == 12 && late->Enabled() && !late->HasWorker();
    skintest::RunFor(60);
    const bool silent = counter.Count == 0 && running->Times.size() == before;
    late.reset();
    running.reset();
    std::_Exit(stopped && bare && stored && silent ? 0 : 1 + stopped + 2 * bare + 4 * stored + 8 * silent);
  };
  // A fresh process: a fork would not carry the worker threads and the
  // clock they wait on.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endApplication(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
