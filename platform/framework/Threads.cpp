#include "platform/framework/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <deque>

#include "platform/display/Display.h"
#include "platform/framework/Controls.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(gui::TThread)

namespace gui {

using namespace win;

namespace {

// A call handed to the GUI thread, on the stack of the thread waiting for it.
struct TSyncCall {
  const TThreadMethod* Method = nullptr;
  bool Done = false;
  std::exception_ptr Error;
};

// Guards the queue; the condition also tells the GUI thread in WaitFor that
// a call came or a thread ended.
std::mutex gSyncLock;
std::condition_variable gSyncChanged;
std::deque<TSyncCall*> gSyncQueue;
std::atomic<DWORD> gMainThread{0};
// The GUI thread's hidden window whose messages run the queued calls.
std::atomic<HWND> gSyncWindow{nullptr};

thread_local bool tWaitedOnClock = false;

bool OnMainThread() { return gMainThread.load() == GetCurrentThreadId(); }

class TSyncWindowProc : public rtl::TObject {
 public:
  void WndProc(TMessage& Message) {
    if (Message.Msg == WM_NULL) CheckSynchronize();
    Message.Result = DefWindowProcA(gSyncWindow.load(), Message.Msg, Message.WParam, Message.LParam);
  }
};
TSyncWindowProc gSyncWindowProc;

// Made on the GUI thread before its first worker can hand it a call.
void EnsureSyncWindow() {
  DWORD expected = 0;
  gMainThread.compare_exchange_strong(expected, GetCurrentThreadId());
  if (!OnMainThread() || gSyncWindow.load()) return;
  gSyncWindow = AllocateHWnd(TWndMethod(&gSyncWindowProc, &TSyncWindowProc::WndProc));
}

// Nice values: idle as low as the system goes, time-critical as high as an
// unprivileged process may ask (the request then simply fails).
int NiceOf(TThreadPriority Priority) {
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  return kNice[Priority];
}

}  // namespace

const rtl::TTypeInfo* TypeInfoOf(TThreadPriority) {
  static constexpr const char* kNames[] = {"tpIdle",   "tpLowest",  "tpLower",       "tpNormal",
                                           "tpHigher", "tpHighest", "tpTimeCritical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TThreadPriority", kNames);
  return &kInfo;
}

TThread::~TThread() {
  // A thread freed by itself, or one already joined, leaves nothing to join.
  if (FThread.joinable()) FThread.detach();
}

void TThread::AfterConstruction() {
  inherited::AfterConstruction();
  EnsureSyncWindow();
  if (!FCreateSuspended) Start();
}

void TThread::Destruct() {
  const bool self = FThread.joinable() && FThread.get_id() == std::this_thread::get_id();
  if (!self) {
    Terminate();
    if (Suspended()) {
      // Never started: Execute never runs.
      std::lock_guard<std::mutex> guard(FLock);
      FFinished = true;
    } else {
      WaitFor();
    }
  }
  inherited::Destruct();
}

void TThread::Start() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FStarted || FFinished) return;
  FStarted = true;
  FThread = std::thread([this] { Run(); });
  // Before the thread can run: Run takes the lock first.
  if (FUsesDisplayClock) win::display::Current().EnterClock(FThread.get_id());
}

void TThread::Run() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FNativeId = int(gettid());
  }
  ApplyPriority();
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  bool freeSelf;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (tWaitedOnClock || FUsesDisplayClock) win::display::Current().LeaveClock();
    FFinished = true;
    freeSelf = FFreeOnTerminate;
  }
  FChanged.notify_all();
  {
    // The GUI thread may be waiting for this thread among its calls.
    std::lock_guard<std::mutex> guard(gSyncLock);
  }
  gSyncChanged.notify_all();
  // A loop on the GUI thread waiting for the end hears of it.
  if (HWND window = gSyncWindow.load()) PostMessageA(window, WM_NULL, 0, 0);
  if (freeSelf) Free();
}

void TThread::Terminate() {
  std::lock_guard<std::mutex> guard(FLock);
  FTerminated = true;
}

bool TThread::Terminated() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FTerminated;
}

bool TThread::Suspended() const {
  std::lock_guard<std::mutex> guard(FLock);
  return !FStarted && !FFinished;
}

bool TThread::Finished() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFinished;
}

DWORD TThread::WaitFor() {
  if (OnMainThread()) {
    // Serve the worker's calls until it ends: it may be waiting for one.
    for (;;) {
      CheckSynchronize();
      if (Finished()) break;
      std::unique_lock<std::mutex> lock(gSyncLock);
      gSyncChanged.wait(lock, [this] { return !gSyncQueue.empty() || Finished(); });
    }
  } else {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return FFinished; });
  }
  if (FThread.joinable()) FThread.join();
  return DWORD(FReturnValue);
}

void TThread::ClockWaitEnded() {
  // Under the lock, so that it cannot come after the thread left the clock.
  std::lock_guard<std::mutex> guard(FLock);
  if (FStarted && !FFinished) win::display::Current().EnterClock(FThread.get_id());
}

TThreadPriority TThread::Priority() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FPriority;
}

void TThread::SetPriority(TThreadPriority Value) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FPriority = Value;
  }
  ApplyPriority();
}

void TThread::ApplyPriority() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FNativeId && !FFinished) setpriority(PRIO_PROCESS, id_t(FNativeId), NiceOf(FPriority));
}

void TThread::Synchronize(TThread*, const TThreadMethod& Method) {
  if (OnMainThread() || !gMainThread.load()) {
    Method();
    return;
  }
  TSyncCall call;
  call.Method = &Method;
  {
    std::lock_guard<std::mutex> guard(gSyncLock);
    gSyncQueue.push_back(&call);
  }
  gSyncChanged.notify_all();
  if (HWND window = gSyncWindow.load())
    PostMessageA(window, WM_NULL, 0, 0);
  else
    PostThreadMessageA(gMainThread.load(), WM_NULL, 0, 0);
  std::unique_lock<std::mutex> lock(gSyncLock);
  gSyncChanged.wait(lock, [&call] { return call.Done; });
  if (call.Error) std::rethrow_exception(call.Error);
}

bool CheckSynchronize() {
  if (!OnMainThread()) return false;
  bool ran = false;
  for (;;) {
    TSyncCall* call;
    {
      std::lock_guard<std::mutex> guard(gSyncLock);
      if (gSyncQueue.empty()) break;
      call = gSyncQueue.front();
      gSyncQueue.pop_front();
    }
    try {
      (*call->Method)();
    } catch (...) {
      call->Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> guard(gSyncLock);
      call->Done = true;
    }
    gSyncChanged.notify_all();
    ran = true;
  }
  return ran;
}

DWORD WaitForSingleObjectOnClock(HANDLE Handle, DWORD Milliseconds) {
  tWaitedOnClock = true;
  return win::display::Current().WaitOnClock(Handle, Milliseconds);
}

void InitializeThreads() { gMainThread = GetCurrentThreadId(); }

void FinalizeThreads() {
  if (HWND window = gSyncWindow.exchange(nullptr)) DeallocateHWnd(window);
}

}  // namespace gui
