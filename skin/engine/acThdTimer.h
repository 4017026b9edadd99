// The skin library's timer: a worker thread of its own waits out each
// interval on the display's clock and hands every tick to the GUI thread,
// where the handler runs. The library's animation timers derive from it.
#pragma once

#include <atomic>

#include "platform/framework/Threads.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Method.h"

namespace skin {

class TacThreadedTimer;

// The worker: waits on its wake event with the interval as time-out and has
// each time-out run on the GUI thread. It pauses by waiting on that event
// without a time-out, never by being suspended: a thread stopped at an
// arbitrary point may hold a lock the GUI thread then waits for. Pausing,
// resuming and the stop signal the wake event; a setting changed while it
// keeps running does not, so a wait under way ends at the old interval.
class TacTimerThread : public gui::TThread {
  RTL_DECLARE_CLASS(TacTimerThread, gui::TThread)
 public:
  TacTimerThread(TacThreadedTimer* Timer, win::HANDLE StopEvent, win::HANDLE WakeEvent, rtl::Cardinal Interval)
      : gui::TThread(true), FTimer(Timer), FStopEvent(StopEvent), FWakeEvent(WakeEvent), FInterval(Interval) {
    SetUsesDisplayClock(true);
  }

  // Read at the start of each wait.
  void SetInterval(rtl::Cardinal Value) { FInterval.store(Value); }
  bool Paused() const { return FPaused.load(); }
  // From the GUI thread: no tick while paused.
  void SetPaused(bool Value);
  // On the GUI thread: whether this worker's tick is on the stack, its
  // worker blocked until the tick returns.
  bool InTick() const { return FInTick; }
  // On the GUI thread, by a timer freed while InTick: the timer is gone, so
  // the worker takes over the events and frees itself once it has ended.
  void Orphan();

 protected:
  void Execute() override;
  void Destruct() override;

 private:
  void DoTimer();

  TacThreadedTimer* const FTimer;
  const win::HANDLE FStopEvent;
  const win::HANDLE FWakeEvent;
  std::atomic<rtl::Cardinal> FInterval;
  std::atomic<bool> FPaused{false};
  // Set by the tick on the GUI thread when the application is terminating.
  bool FApplicationTerminating = false;
  // GUI thread only; read by the worker after its call has returned.
  bool FInTick = false;
  bool FOrphaned = false;
};

class TacThreadedTimer : public rtl::TComponent {
  RTL_DECLARE_CLASS(TacThreadedTimer, rtl::TComponent)
 public:
  explicit TacThreadedTimer(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

  // A stopped timer of class T owned by AOwner, which it remembers as its
  // owning object; with AutoTick its ticks call DoTick. The caller sets
  // Interval, then Enabled.
  template <class T = TacThreadedTimer>
  static T* CreateOwned(rtl::TComponent* AOwner, bool AutoTick) {
    T* timer = rtl::Create<T>(AOwner);
    timer->InitOwned(AOwner, AutoTick);
    return timer;
  }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  rtl::Cardinal Interval() const { return FInterval; }
  void SetInterval(rtl::Cardinal Value);
  rtl::TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(const rtl::TNotifyEvent& Value);
  gui::TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(gui::TThreadPriority Value);

  rtl::TComponent* OwnerObject() const { return FOwnerObject; }
  // Set by descendants while their tick runs; a tick finding it set skips.
  bool Busy() const { return FBusy; }
  void SetBusy(bool Value) { FBusy = Value; }
  // Whether a worker exists (not when made while the application ended).
  bool HasWorker() const { return FWorker != nullptr; }

  virtual void DoTick() {}

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void InitOwned(rtl::TComponent* AOwner, bool AutoTick);
  // One tick: the handler, with the timer as Sender.
  virtual void Timer();

 private:
  friend class TacTimerThread;
  void TickHandler(rtl::TObject* Sender);
  void StartWorker();
  void StopWorker();
  void UpdateWorker();

  bool FEnabled = true;
  rtl::Cardinal FInterval = 1000;
  rtl::TNotifyEvent FOnTimer;
  TacTimerThread* FWorker = nullptr;
  gui::TThreadPriority FThreadPriority = gui::tpNormal;
  rtl::TComponent* FOwnerObject = nullptr;
  bool FBusy = false;
  bool FStopping = false;
  win::HANDLE FStopEvent = nullptr;
  win::HANDLE FWakeEvent = nullptr;
};

void InitializesThdTimer();

}  // namespace skin
