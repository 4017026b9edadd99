// Threads: starting suspended or at once, Terminated and WaitFor, calls
// handed to the GUI thread through its message loop and while it waits for
// the worker, and timed waits that follow the headless display's virtual
// clock beside the GUI thread's own timers.
#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/framework/Threads.h"
#include "platform/win/kernel/Sync.h"

namespace fwtest {
namespace {

using namespace gui;

// Runs the body given on a thread of its own.
class TLambdaThread : public TThread {
 public:
  TLambdaThread(bool CreateSuspended, std::function<void(TLambdaThread&)> Body)
      : TThread(CreateSuspended), FBody(std::move(Body)) {}
  using TThread::SetReturnValue;
  using TThread::Synchronize;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TLambdaThread&)> FBody;
};

using TThreadPtr = rtl::TOwnedPtr<TLambdaThread>;

// The GUI thread's loop, until the thread has ended.
void PumpUntilFinished(TThread* Thread) {
  win::MSG m;
  while (!Thread->Finished()) {
    if (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE)) {
      win::TranslateMessage(&m);
      win::DispatchMessageA(&m);
    } else {
      win::WaitMessage();
    }
  }
}

class ThreadsTest : public FrameworkTest {};

TEST_F(ThreadsTest, StartsSuspendedOrAtOnceEndsOnTerminateAndAnswersItsReturnValue) {
  std::atomic<int> runs{0};
  TThreadPtr suspended = rtl::CreateOwned<TLambdaThread>(true, [&](TLambdaThread& self) {
    ++runs;
    self.SetReturnValue(42);
  });
  EXPECT_TRUE(suspended->Suspended());
  EXPECT_FALSE(suspended->Finished());
  suspended->SetPriority(tpLower);
  EXPECT_EQ(0, runs.load());
  suspended->Start();
  EXPECT_EQ(42u, suspended->WaitFor());
  EXPECT_EQ(1, runs.load());
  EXPECT_TRUE(suspended->Finished());
  EXPECT_EQ(tpLower, suspended->Priority());

  // Runs until told to stop.
  TThreadPtr looping = rtl::CreateOwned<TLambdaThread>(false, [&](TLambdaThread& self) {
    while (!self.Terminated()) std::this_thread::yield();
    self.SetReturnValue(7);
  });
  EXPECT_FALSE(looping->Suspended());
  looping->Terminate();
  EXPECT_EQ(7u, looping->WaitFor());

  // Freed before it started: Execute never runs.
  rtl::CreateOwned<TLambdaThread>(true, [&](TLambdaThread&) { ++runs; }).reset();
  EXPECT_EQ(1, runs.load());
}

TEST_F(ThreadsTest, SynchronizedCallsRunOnTheGuiThreadFromItsLoopAndWhileItWaits) {
  const auto gui = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::vector<int> order;
  TThreadPtr worker = rtl::CreateOwned<TLambdaThread>(false, [&](TLambdaThread& self) {
    for (int i = 0; i < 3; ++i)
      self.Synchronize([&, i] {
        ranOn.push_back(std::this_thread::get_id());
        order.push_back(i);
      });
  });
  PumpUntilFinished(worker.get());
  EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
  for (auto id : ranOn) EXPECT_EQ(gui, id);

  // Nobody pumps: WaitFor serves the call the worker waits on.
  bool served = false;
  TThreadPtr ending = rtl::CreateOwned<TLambdaThread>(false, [&](TLambdaThread& self) {
    self.Synchronize([&] { served = std::this_thread::get_id() == gui; });
  });
  ending->WaitFor();
  EXPECT_TRUE(served);

  // A call's exception goes on in the worker; an escaping one is kept.
  TThreadPtr failing = rtl::CreateOwned<TLambdaThread>(false, [&](TLambdaThread& self) {
    self.Synchronize([] { throw std::runtime_error("tick failed"); });
  });
  failing->WaitFor();
  ASSERT_TRUE(failing->FatalException());
  EXPECT_THROW(std::rethrow_exception(failing->FatalException()), std::runtime_error);
}

TEST_F(ThreadsTest, ClockWaitsTimeOutOnTheVirtualClockBesideTheGuiThreadsTimers) {
  win::HANDLE stop = win::CreateEventA(nullptr, win::TRUE, win::FALSE, nullptr);
  rtl::TFinally closeStop([stop] { win::CloseHandle(stop); });
  const uint64_t start = Display->NowMs();
  // (who, virtual time): "w" the worker's ticks, "t" the message timer's.
  std::vector<std::pair<char, uint64_t>> seen;
  TThreadPtr worker = rtl::CreateOwned<TLambdaThread>(true, [&](TLambdaThread& self) {
    for (int i = 0; i < 6; ++i) {
      if (WaitForSingleObjectOnClock(stop, 10) != win::WAIT_TIMEOUT) return;
      self.Synchronize([&] { seen.emplace_back('w', Display->NowMs() - start); });
    }
  });
  static std::vector<std::pair<char, uint64_t>>* gSeen;
  static uint64_t gStart;
  gSeen = &seen;
  gStart = start;
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 25, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    gSeen->emplace_back('t', win::display::Headless().NowMs() - gStart);
  });
  worker->SetUsesDisplayClock(true);
  worker->Start();
  PumpUntilFinished(worker.get());
  win::KillTimer(nullptr, timer);
  // At 50 both are due: the worker's call is a posted message, which the
  // queue hands out before timers.
  const std::vector<std::pair<char, uint64_t>> expected = {{'w', 10}, {'w', 20}, {'t', 25}, {'w', 30}, {'w', 40},
                                                           {'w', 50}, {'t', 50}, {'w', 60}};
  EXPECT_EQ(expected, seen);

  // A signalled object ends a long wait at once, without moving the clock.
  const uint64_t before = Display->NowMs();
  win::DWORD result = 0;
  TThreadPtr waiting = rtl::CreateOwned<TLambdaThread>(
      false, [&](TLambdaThread&) { result = WaitForSingleObjectOnClock(stop, 1000000); });
  win::SetEvent(stop);
  waiting->WaitFor();
  EXPECT_EQ(win::WAIT_OBJECT_0, result);
  EXPECT_EQ(before, Display->NowMs());
}

TEST_F(ThreadsTest, ASignalReleasesAClockWaitBeforeAnyTimePasses) {
  // Signalled by the GUI thread without telling the clock (no
  // ClockWaitEnded): the worker runs on before the clock moves again, so its
  // next wait counts from the signal.
  win::HANDLE wake = win::CreateEventA(nullptr, win::FALSE, win::FALSE, nullptr);
  rtl::TFinally closeWake([wake] { win::CloseHandle(wake); });
  const uint64_t start = Display->NowMs();
  std::vector<uint64_t> ticks;
  TThreadPtr worker = rtl::CreateOwned<TLambdaThread>(true, [&](TLambdaThread& self) {
    if (WaitForSingleObjectOnClock(wake, 1000000) != win::WAIT_OBJECT_0) return;
    if (WaitForSingleObjectOnClock(wake, 5) != win::WAIT_TIMEOUT) return;
    self.Synchronize([&] { ticks.push_back(Display->NowMs() - start); });
  });
  worker->SetUsesDisplayClock(true);
  worker->Start();
  // At 10, once the worker waits its long wait, the signal; at 30 another
  // timer, which the clock must not reach first.
  static win::HANDLE gWake;
  gWake = wake;
  win::SetTimer(nullptr, 0, 10, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(nullptr, id);
    win::SetEvent(gWake);
  });
  const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 30, [](win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {});
  PumpUntilFinished(worker.get());
  win::KillTimer(nullptr, timer);
  EXPECT_EQ(std::vector<uint64_t>{15}, ticks);
}

}  // namespace
}  // namespace fwtest
