#include "platform/win/user/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/display/Display.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/WindowInternal.h"

namespace win {

using namespace detail;

namespace {

// A SendMessage from another thread, waiting for the owner to handle it.
struct TCrossSend {
  HWND Hwnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result = 0;
  bool Done = false;
  bool Waiting = true;  // false for SendNotifyMessage: nobody waits
};

struct TQueue {
  DWORD ThreadId = 0;
  std::mutex Lock;
  std::condition_variable Signal;
  std::deque<MSG> Posted;
  std::deque<TCrossSend*> Sent;
  std::deque<MSG> Input;  // input already turned into messages, not yet retrieved
  bool QuitPending = false;
  int QuitCode = 0;
  bool Woken = false;
  MSG Last;
  uint64_t LastPresent = 0;
};

std::mutex gQueuesLock;
std::map<DWORD, TQueue*> gQueues;  // queues live for the process
// Read by threads posting to the GUI thread.
std::atomic<DWORD> gGuiThread{0};
thread_local TQueue* tQueue = nullptr;
thread_local int tSendDepth = 0;
thread_local int tInSend = 0;

// PeekMessage hands out WM_PAINT in passes. A pass starts at most once per
// this many milliseconds of the display's clock and lists every window that
// needs painting then; each of them gets its WM_PAINT in turn. So a loop
// that invalidates and pumps messages paints a few times, not once per
// turn, and a window invalidated again and again (a progress bar's panel)
// cannot keep those after it (a status text, a button just disabled) from
// painting while the loop lasts. GetMessage, about to wait, paints at once.
constexpr uint64_t kPaintIntervalMs = 30;

struct TPaintPass {
  std::vector<HWND> Windows;  // still to be painted, in order
  uint64_t Start = 0;
  bool Begun = false;  // false: the next pass may start at once
};
thread_local TPaintPass tPaintPass;

TQueue* QueueOf(DWORD threadId, bool create) {
  std::lock_guard<std::mutex> guard(gQueuesLock);
  auto it = gQueues.find(threadId);
  if (it != gQueues.end()) return it->second;
  if (!create) return nullptr;
  auto* q = new TQueue();
  q->ThreadId = threadId;
  gQueues[threadId] = q;
  return q;
}

TQueue& MyQueue() {
  if (!tQueue) tQueue = QueueOf(CurrentThread(), true);
  return *tQueue;
}

// The GUI thread waits on the display (input and Wake); others on their queue.
bool IsGuiThread(DWORD threadId) {
  DWORD expected = 0;
  gGuiThread.compare_exchange_strong(expected, threadId);
  return gGuiThread.load() == threadId;
}

void WakeQueue(TQueue* q) {
  {
    std::lock_guard<std::mutex> guard(q->Lock);
    q->Woken = true;
  }
  q->Signal.notify_all();
  if (q->ThreadId == gGuiThread) display::Current().Wake();
}

struct TDepthGuard {
  TDepthGuard() { ++tSendDepth; }
  ~TDepthGuard() { --tSendDepth; }
};

bool InRange(UINT msg, UINT minMsg, UINT maxMsg) {
  if (minMsg == 0 && maxMsg == 0) return true;
  if (minMsg <= maxMsg) return msg >= minMsg && msg <= maxMsg;
  return msg >= minMsg || msg <= maxMsg;  // an inverted range wraps, as Windows reads it
}

bool WindowMatches(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(intptr_t(-1))) return msgHwnd == nullptr;
  return msgHwnd == filter || IsChild(filter, msgHwnd);
}

bool Matches(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
  return WindowMatches(m.hwnd, filter) && InRange(m.message, minMsg, maxMsg);
}

LRESULT SendToOtherThread(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam, bool wait) {
  TQueue* q = QueueOf(w->ThreadId, true);
  auto* cs = new TCrossSend{w->Handle, msg, wParam, lParam};
  cs->Waiting = wait;
  {
    std::lock_guard<std::mutex> guard(q->Lock);
    q->Sent.push_back(cs);
  }
  WakeQueue(q);
  if (!wait) return 0;
  std::unique_lock<std::mutex> lock(q->Lock);
  q->Signal.wait(lock, [cs] { return cs->Done; });
  const LRESULT result = cs->Result;
  lock.unlock();
  delete cs;
  return result;
}

// Handles messages other threads sent to this one.
void ProcessSent(TQueue& q) {
  for (;;) {
    TCrossSend* cs = nullptr;
    {
      std::lock_guard<std::mutex> guard(q.Lock);
      if (q.Sent.empty()) return;
      cs = q.Sent.front();
      q.Sent.pop_front();
    }
    LRESULT result = 0;
    ++tInSend;
    try {
      result = Send(cs->Hwnd, cs->Msg, cs->WParam, cs->LParam);
    } catch (...) {
      result = 0;
    }
    --tInSend;
    if (!cs->Waiting) {
      delete cs;
      continue;
    }
    {
      std::lock_guard<std::mutex> guard(q.Lock);
      cs->Result = result;
      cs->Done = true;
    }
    q.Signal.notify_all();
  }
}

uint32_t Now32() { return uint32_t(display::Current().NowMs()); }

// A posted message as the queue keeps it: stamped with the time and the
// pointer's position.
MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now32();
  m.pt = display::Current().CursorPos();
  return m;
}

// Runs the hooks a retrieved message passes; false if a hook discarded it.
bool RunRetrievalHooks(MSG& m, UINT removeFlags) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
    if (HasHook(WH_MOUSE)) {
      MOUSEHOOKSTRUCT mh;
      mh.pt = m.pt;
      mh.hwnd = m.hwnd;
      mh.wHitTestCode = UINT(HTCLIENT);
      if (CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m.message, LPARAM(&mh)) != 0) return false;
    }
  } else if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) {
    if (HasHook(WH_MOUSE)) {
      MOUSEHOOKSTRUCT mh;
      mh.pt = m.pt;
      mh.hwnd = m.hwnd;
      mh.wHitTestCode = UINT(m.wParam);
      if (CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m.message, LPARAM(&mh)) != 0) return false;
    }
  } else if (m.message >= WM_KEYDOWN && m.message <= WM_SYSDEADCHAR && m.message != WM_CHAR &&
             m.message != WM_SYSCHAR && m.message != WM_DEADCHAR && m.message != WM_SYSDEADCHAR) {
    if (HasHook(WH_KEYBOARD) &&
        CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam) != 0)
      return false;
  }
  return true;
}

// The first posted message matching the filter; the queue's lock is held.
bool TakePosted(TQueue& q, HWND filter, UINT minMsg, UINT maxMsg, bool remove, MSG& out) {
  for (auto it = q.Posted.begin(); it != q.Posted.end(); ++it) {
    if (!Matches(*it, filter, minMsg, maxMsg)) continue;
    out = *it;
    if (remove) q.Posted.erase(it);
    return true;
  }
  return false;
}

// WM_PAINT for PeekMessage: the next window of the current pass that still
// needs painting and matches the filter; when there is none, a new pass if
// the last one began an interval ago. A look without removing starts no
// pass.
bool TakePaintInPass(MSG& m, HWND filter, bool remove, uint64_t now) {
  TPaintPass& pass = tPaintPass;
  for (size_t i = 0; i < pass.Windows.size();) {
    const HWND hwnd = pass.Windows[i];
    if (filter && hwnd != filter && !IsChild(filter, hwnd)) {
      ++i;
    } else if (!TakePaintMessageFor(hwnd, m)) {
      pass.Windows.erase(pass.Windows.begin() + std::ptrdiff_t(i));
    } else {
      if (remove) pass.Windows.erase(pass.Windows.begin() + std::ptrdiff_t(i));
      return true;
    }
  }
  if (pass.Begun && now - pass.Start < kPaintIntervalMs) return false;
  if (!remove) return TakePaintMessage(m, filter);
  pass.Windows = PaintableWindows(filter);
  if (pass.Windows.empty()) return false;
  pass.Begun = true;
  pass.Start = now;
  TakePaintMessageFor(pass.Windows.front(), m);
  pass.Windows.erase(pass.Windows.begin());
  return true;
}

bool PeekInternal(MSG* out, HWND filter, UINT minMsg, UINT maxMsg, UINT removeFlags, bool throttlePaint) {
  TQueue& q = MyQueue();
  IsGuiThread(q.ThreadId);
  ProcessSent(q);
  CollectDestroyed();
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  MSG m;
  bool found = false;

  // Posted messages, then WM_QUIT.
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    found = TakePosted(q, filter, minMsg, maxMsg, remove, m);
    if (!found && q.QuitPending && (!filter || filter == reinterpret_cast<HWND>(intptr_t(-1))) &&
        InRange(WM_QUIT, minMsg, maxMsg)) {
      m = MSG();
      m.message = WM_QUIT;
      m.wParam = WPARAM(q.QuitCode);
      m.time = Now32();
      m.pt = display::Current().CursorPos();
      if (remove) q.QuitPending = false;
      found = true;
    }
  }

  // Input from the display.
  while (!found) {
    auto it = std::find_if(q.Input.begin(), q.Input.end(),
                           [&](const MSG& x) { return Matches(x, filter, minMsg, maxMsg); });
    if (it == q.Input.end()) {
      MSG in;
      if (!TakeInputMessage(in)) break;
      // Consecutive moves to one window with the same buttons coalesce.
      if (in.message == WM_MOUSEMOVE && !q.Input.empty() && q.Input.back().message == WM_MOUSEMOVE &&
          q.Input.back().hwnd == in.hwnd && q.Input.back().wParam == in.wParam)
        q.Input.back() = in;
      else
        q.Input.push_back(in);
      continue;
    }
    MSG candidate = *it;
    const bool keep = RunRetrievalHooks(candidate, removeFlags);
    if (remove || !keep) {
      q.Input.erase(it);
    }
    if (!keep) continue;
    if (remove) NoteKeyMessage(candidate);
    m = candidate;
    found = true;
  }

  const uint64_t now = display::Current().NowMs();
  CheckTracking(now);
  if (!found) {
    // Tracking may have posted WM_MOUSELEAVE or WM_MOUSEHOVER.
    std::lock_guard<std::mutex> guard(q.Lock);
    found = TakePosted(q, filter, minMsg, maxMsg, remove, m);
  }
  if (!found && InRange(WM_PAINT, minMsg, maxMsg))
    found = throttlePaint ? TakePaintInPass(m, filter, remove, now) : TakePaintMessage(m, filter);
  if (!found) found = TakeTimerMessage(m, filter, minMsg, maxMsg, remove);

  // What was painted reaches the display when the queue is idle, or about
  // every 30 ms while work keeps the queue busy.
  if (!found) {
    PresentDirty(true);
    q.LastPresent = now;
  } else if (now - q.LastPresent >= 30) {
    PresentDirty(false);
    q.LastPresent = now;
  }
  if (!found) return false;

  if (HasHook(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, LPARAM(&m));
  if (remove) q.Last = m;
  *out = m;
  return true;
}

// Waits until something may be retrievable: posted or sent messages, input,
// a due timer or tracking deadline.
void WaitForWork() {
  TQueue& q = MyQueue();
  const uint64_t now = display::Current().NowMs();
  uint64_t deadline = std::min(NextTimerDue(q.ThreadId), NextTrackingDeadline());
  uint32_t timeout = INFINITE;
  if (deadline != ~uint64_t(0)) timeout = deadline <= now ? 0 : uint32_t(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
  if (HasPaintPending(q.ThreadId)) timeout = 0;
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    if (!q.Posted.empty() || !q.Sent.empty() || !q.Input.empty() || q.QuitPending || q.Woken) {
      q.Woken = false;
      return;
    }
  }
  if (timeout == 0) return;
  if (IsGuiThread(q.ThreadId)) {
    display::Current().Wait(timeout);
  } else {
    std::unique_lock<std::mutex> lock(q.Lock);
    auto ready = [&q] { return !q.Posted.empty() || !q.Sent.empty() || q.QuitPending || q.Woken; };
    if (timeout == INFINITE)
      q.Signal.wait(lock, ready);
    else
      q.Signal.wait_for(lock, std::chrono::milliseconds(timeout), ready);
  }
  std::lock_guard<std::mutex> guard(q.Lock);
  q.Woken = false;
}

BOOL PostTo(TQueue* q, const MSG& m) {
  {
    std::lock_guard<std::mutex> guard(q->Lock);
    q->Posted.push_back(m);
  }
  WakeQueue(q);
  return TRUE;
}

}  // namespace

// ---- detail ---------------------------------------------------------------------------------
namespace detail {

LRESULT Send(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!w || w->Destroyed) return 0;
  if (w->ThreadId && w->ThreadId != CurrentThread()) return SendToOtherThread(w, msg, wParam, lParam, true);
  const HWND hwnd = w->Handle;
  TDepthGuard depth;
  if (HasHook(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp;
    cwp.lParam = lParam;
    cwp.wParam = wParam;
    cwp.message = msg;
    cwp.hwnd = hwnd;
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, LPARAM(&cwp));
    if (w->Destroyed) return 0;
  }
  // The procedure is read after the hook: a hook may subclass the window
  // for this very message.
  const LRESULT result = w->Proc ? w->Proc(hwnd, msg, wParam, lParam) : 0;
  if (HasHook(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret;
    ret.lResult = result;
    ret.lParam = lParam;
    ret.wParam = wParam;
    ret.message = msg;
    ret.hwnd = hwnd;
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, LPARAM(&ret));
  }
  return result;
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Send(FromHandle(hwnd), msg, wParam, lParam);
}

int SendDepth() { return tSendDepth; }

// Posts a message that the window manager generates (mouse leave and
// hover) to the current thread's queue.
void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const MSG m = MakeMsg(hwnd, msg, wParam, lParam);
  std::lock_guard<std::mutex> guard(MyQueue().Lock);
  MyQueue().Posted.push_back(m);
}

}  // namespace detail

// ---- public API ------------------------------------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  return PeekInternal(msg, hwnd, filterMin, filterMax, removeFlags, true) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(intptr_t(-1)) && !IsWindow(hwnd)) return -1;
  for (;;) {
    if (PeekInternal(msg, hwnd, filterMin, filterMax, PM_REMOVE, false)) return msg->message == WM_QUIT ? FALSE : TRUE;
    WaitForWork();
  }
}

BOOL WaitMessage() {
  TQueue& q = MyQueue();
  ProcessSent(q);
  MSG m;
  if (PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE, true)) return TRUE;
  // Only a paint held back by PeekMessage's throttle: about to wait, the
  // thread takes it at once (as GetMessage does), so a PeekMessage and
  // WaitMessage loop neither spins nor waits for nothing.
  if (HasPaintPending(q.ThreadId)) {
    tPaintPass.Begun = false;
    return TRUE;
  }
  WaitForWork();
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  TQueue& q = MyQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    if (!q.Posted.empty() || q.QuitPending) status |= QS_POSTMESSAGE;
    if (!q.Sent.empty()) status |= QS_SENDMESSAGE;
    for (const MSG& m : q.Input) {
      if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) status |= QS_MOUSEMOVE;
      else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) status |= QS_KEY;
      else status |= QS_MOUSEBUTTON;
    }
  }
  if (HasPaintPending(q.ThreadId)) status |= QS_PAINT;
  if (NextTimerDue(q.ThreadId) <= display::Current().NowMs()) status |= QS_TIMER;
  status &= flags;
  return (status << 16) | status;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, DWORD(GetTickCount()));
    return 0;
  }
  TWnd* w = FromHandle(msg->hwnd);
  if (!w) return 0;
  TDepthGuard depth;
  if (!w->Proc) return 0;
  if (msg->message != WM_PAINT) return w->Proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  try {
    return w->Proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  } catch (...) {
    // A window procedure whose paint raised is not asked again (see
    // ValidateAfterFailedPaint); the exception goes on to the loop.
    if (IsWindow(msg->hwnd)) ValidateAfterFailedPaint(msg->hwnd);
    throw;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  WORD ch = 0;
  int n = 0;
  const int layoutChar = LayoutCharOf(*msg);
  if (layoutChar >= 0) {
    ch = WORD(layoutChar);
    n = layoutChar ? 1 : 0;
  } else {
    BYTE state[256];
    GetKeyboardState(state);
    n = ToAscii(UINT(msg->wParam), (UINT(msg->lParam) >> 16) & 0xFF, state, &ch, 0);
  }
  if (n == 1) {
    MSG c = *msg;
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = ch & 0xFF;
    TQueue& q = MyQueue();
    std::lock_guard<std::mutex> guard(q.Lock);
    q.Posted.push_front(c);
  }
  return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    for (TWnd* t : TopLevels()) tops.push_back(t->Handle);
    for (HWND h : tops) Send(h, msg, wParam, lParam);
    return 0;
  }
  return Send(FromHandle(hwnd), msg, wParam, lParam);
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    for (TWnd* t : TopLevels()) tops.push_back(t->Handle);
    for (HWND h : tops) SendNotifyMessageA(h, msg, wParam, lParam);
    return TRUE;
  }
  TWnd* w = FromHandle(hwnd);
  if (!w) return FALSE;
  if (w->ThreadId == CurrentThread())
    Send(w, msg, wParam, lParam);
  else
    SendToOtherThread(w, msg, wParam, lParam, false);
  return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m = MakeMsg(hwnd, msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    std::vector<std::pair<HWND, DWORD>> tops;
    for (TWnd* t : TopLevels()) tops.emplace_back(t->Handle, t->ThreadId);
    for (auto& [h, thread] : tops) {
      m.hwnd = h;
      PostTo(QueueOf(thread, true), m);
    }
    return TRUE;
  }
  if (!hwnd) return PostTo(&MyQueue(), m);
  DWORD thread = 0;
  if (!WindowThread(hwnd, &thread)) return FALSE;
  return PostTo(QueueOf(thread, true), m);
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  TQueue* q = QueueOf(threadId, threadId == CurrentThread());
  if (!q) return FALSE;
  return PostTo(q, MakeMsg(nullptr, msg, wParam, lParam));
}

void PostQuitMessage(int exitCode) {
  TQueue& q = MyQueue();
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    q.QuitPending = true;
    q.QuitCode = exitCode;
  }
  WakeQueue(&q);
}

BOOL InSendMessage() { return tInSend > 0 ? TRUE : FALSE; }

DWORD GetMessagePos() {
  const MSG& m = MyQueue().Last;
  return MAKELONG(WORD(m.pt.x), WORD(m.pt.y));
}

LONG GetMessageTime() { return LONG(MyQueue().Last.time); }

LPARAM GetMessageExtraInfo() { return 0; }

}  // namespace win
