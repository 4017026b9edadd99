#include "skin/engine/acThdTimer.h"

#include "platform/framework/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Sync.h"

RTL_IMPLEMENT_CLASS(skin::TacTimerThread)
RTL_IMPLEMENT_CLASS(skin::TacThreadedTimer)

namespace skin {

using namespace win;

namespace {

bool ApplicationTerminating() { return gui::Application && gui::Application->Terminated(); }

}  // namespace

// ------------------------------------------------------------- the worker

void TacTimerThread::SetPaused(bool Value) {
  FPaused.store(Value);
  SetEvent(FWakeEvent);
  ClockWaitEnded();
}

void TacTimerThread::Orphan() {
  FOrphaned = true;
  SetFreeOnTerminate(true);
}

void TacTimerThread::Destruct() {
  // Only an orphan frees itself, after its loop has ended.
  if (FOrphaned) {
    CloseHandle(FStopEvent);
    CloseHandle(FWakeEvent);
  }
  inherited::Destruct();
}

void TacTimerThread::Execute() {
  for (;;) {
    if (WaitForSingleObject(FStopEvent, 0) != WAIT_TIMEOUT) return;
    const DWORD result = gui::WaitForSingleObjectOnClock(FWakeEvent, Paused() ? INFINITE : FInterval.load());
    // Paused, resumed or stopped: looked at again, and a fresh wait begins.
    if (result == WAIT_OBJECT_0) continue;
    if (result != WAIT_TIMEOUT || Terminated()) return;
    Synchronize([this] { DoTimer(); });
    if (FApplicationTerminating) return;
  }
}

void TacTimerThread::DoTimer() {
  if (ApplicationTerminating()) {
    FApplicationTerminating = true;
    return;
  }
  // Looked at again on the GUI thread: a setting may have paused the timer
  // after the wait ended, or the timer is on its way out.
  if (FTimer->FStopping || Paused()) return;
  FInTick = true;
  try {
    FTimer->Timer();
  } catch (...) {
    FInTick = false;
    if (!gui::Application) throw;
    // A timer freed by its tick before raising is no longer the sender.
    gui::Application->HandleException(FOrphaned ? nullptr : FTimer);
    return;
  }
  // Nothing of the timer is touched from here: the tick may have freed it.
  FInTick = false;
}

// -------------------------------------------------------------- the timer

void TacThreadedTimer::Construct() {
  inherited::Construct();
  if (ApplicationTerminating()) {
    FEnabled = false;
    FInterval = 0;
    return;
  }
  StartWorker();
}

void TacThreadedTimer::Destruct() {
  StopWorker();
  inherited::Destruct();
}

void TacThreadedTimer::InitOwned(rtl::TComponent* AOwner, bool AutoTick) {
  SetEnabled(false);
  FOwnerObject = AOwner;
  if (AutoTick) SetOnTimer(rtl::TNotifyEvent(this, &TacThreadedTimer::TickHandler));
}

void TacThreadedTimer::TickHandler(rtl::TObject*) { DoTick(); }

void TacThreadedTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TacThreadedTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateWorker();
}

void TacThreadedTimer::SetInterval(rtl::Cardinal Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  if (!FWorker) return;
  FWorker->SetInterval(Value);
  UpdateWorker();
}

void TacThreadedTimer::SetOnTimer(const rtl::TNotifyEvent& Value) {
  FOnTimer = Value;
  UpdateWorker();
}

void TacThreadedTimer::SetThreadPriority(gui::TThreadPriority Value) {
  if (Value == FThreadPriority) return;
  FThreadPriority = Value;
  if (FWorker) FWorker->SetPriority(Value);
  UpdateWorker();
}

void TacThreadedTimer::StartWorker() {
  FStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  FWakeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  FWorker = rtl::Create<TacTimerThread>(this, FStopEvent, FWakeEvent, FInterval);
  FWorker->SetPriority(FThreadPriority);
  FWorker->SetFreeOnTerminate(false);
  FWorker->Start();
}

void TacThreadedTimer::UpdateWorker() {
  if (!FWorker) return;
  const bool run = FInterval != 0 && FEnabled && FOnTimer;
  if (run == !FWorker->Paused()) return;
  FWorker->SetPaused(!run);
}

void TacThreadedTimer::StopWorker() {
  if (!FWorker) return;
  FStopping = true;
  SetEvent(FStopEvent);
  SetEvent(FWakeEvent);
  if (FWorker->InTick()) {
    // Freed from its own tick, or from one nested in it: the worker waits
    // in the GUI thread for that tick to return, so waiting for the worker
    // here would never end. It sees the stop event once the tick is over.
    FWorker->Orphan();
    FWorker = nullptr;
    FStopEvent = FWakeEvent = nullptr;
    return;
  }
  // Serves the worker's last call, which finds the timer stopping.
  FWorker->WaitFor();
  rtl::FreeAndNil(FWorker);
  CloseHandle(FStopEvent);
  CloseHandle(FWakeEvent);
  FStopEvent = FWakeEvent = nullptr;
}

// --------------------------------------------------------------- the unit

namespace {

using T = TacThreadedTimer;
constexpr rtl::TPropInfo kThreadedTimerProps[] = {
    rtl::Prop<&T::Enabled, &T::SetEnabled>("Enabled", true),
    rtl::Prop<&T::Interval, &T::SetInterval>("Interval", 1000),
    rtl::Prop<&T::OnTimer, &T::SetOnTimer>("OnTimer"),
    rtl::Prop<&T::ThreadPriority, &T::SetThreadPriority>("ThreadPriority", gui::tpNormal),
};

}  // namespace

void InitializesThdTimer() { rtl::RegisterProperties(TacThreadedTimer::StaticClass(), kThreadedTimerProps); }

}  // namespace skin
