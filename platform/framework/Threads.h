// Threads of the program's own: a worker object whose Execute runs on a
// thread of its own, calls handed to the GUI thread and waited for
// (Synchronize), and a timed wait that follows the display's clock.
//
// Synchronized calls run on the GUI thread (the thread that started the
// framework's units) whenever its message loop retrieves messages, and
// while it waits for a thread to end (WaitFor), so a worker that hands the
// GUI thread a call just as it is told to stop still has it run.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"

namespace rtl {
struct TTypeInfo;
}

namespace gui {

enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
const rtl::TTypeInfo* TypeInfoOf(TThreadPriority);

using TThreadMethod = std::function<void()>;

class TThread : public rtl::TObject {
  RTL_DECLARE_CLASS(TThread, rtl::TObject)
 public:
  // A thread created suspended starts with Start (or Resume); any other
  // starts once its object is made.
  explicit TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}
  ~TThread() override;

  // Starts a thread created suspended; nothing once it has started.
  void Start();
  void Resume() { Start(); }
  // Asks Execute to end: it reads Terminated and returns.
  void Terminate();
  bool Terminated() const;
  // Created suspended and not started yet.
  bool Suspended() const;
  // Execute has returned (or the thread was freed before it started).
  bool Finished() const;
  // Waits for Execute to return and answers its ReturnValue. On the GUI
  // thread, synchronized calls keep running meanwhile.
  win::DWORD WaitFor();

  TThreadPriority Priority() const;
  // Lowering works for every user; raising above normal needs the system's
  // leave and is otherwise kept only as the value read back.
  void SetPriority(TThreadPriority Value);
  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  // Set before the thread starts when Execute waits on the display's clock
  // (WaitForSingleObjectOnClock): the headless display's virtual clock then
  // waits for the new thread's first wait before time passes.
  bool UsesDisplayClock() const { return FUsesDisplayClock; }
  void SetUsesDisplayClock(bool Value) { FUsesDisplayClock = Value; }
  // Called after signalling an object the thread waits on the clock for:
  // the virtual clock lets no time pass until the thread has seen it.
  void ClockWaitEnded();
  // What escaped Execute, if anything.
  std::exception_ptr FatalException() const { return FFatalException; }

  // Runs Method on the GUI thread and waits for it; on the GUI thread itself
  // it runs at once. An exception of Method goes on in the caller.
  static void Synchronize(TThread* AThread, const TThreadMethod& Method);

 protected:
  void AfterConstruction() override;
  void Destruct() override;
  virtual void Execute() = 0;
  void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
  void SetReturnValue(rtl::Integer Value) { FReturnValue = Value; }

 private:
  void Run();
  void ApplyPriority();

  const bool FCreateSuspended;
  bool FFreeOnTerminate = false;
  bool FUsesDisplayClock = false;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::thread FThread;
  bool FStarted = false;
  bool FFinished = false;
  bool FTerminated = false;
  TThreadPriority FPriority = tpNormal;
  int FNativeId = 0;  // the kernel's id of the running thread, for its priority
  rtl::Integer FReturnValue = 0;
  std::exception_ptr FFatalException;
};

// Runs the synchronized calls waiting for the GUI thread; true when it ran
// any. The GUI thread's message loop calls it through a hidden window.
bool CheckSynchronize();

// A worker thread's wait for a kernel object (an event) with a time-out on
// the display's clock: the headless display's virtual clock in tests, the
// real clock on X11. Answers as WaitForSingleObject does.
win::DWORD WaitForSingleObjectOnClock(win::HANDLE Handle, win::DWORD Milliseconds);

void InitializeThreads();
void FinalizeThreads();

}  // namespace gui
