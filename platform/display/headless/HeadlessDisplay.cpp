/*
 * Surfaces, input queue, pointer and virtual clock all live in memory under one mutex, FLock, with
 * one condition variable, FSignal, for every kind of waiter. Injected input passes through Push,
 * which stamps it with a time; NextEvent hands it out once the clock has reached that time, and
 * Wait moves the clock there when nothing else is due. Worker threads register in FClockThreads
 * through WaitOnClock or EnterClock, and Wait holds the clock until they have settled. Present
 * copies pixels into a surface, and ReadScreen composes the surfaces from the bottom of FOrder
 * upwards. Callbacks run with FLock free, because they may call back in.
 */
#include "platform/display/headless/HeadlessDisplay.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/display/headless/PngWriter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/win/kernel/KernelObjects.h"
#include "platform/win/kernel/PixelPool.h"

namespace win::display {

namespace {
constexpr uint32_t kNoLimit = 0xFFFFFFFF;
// Stands for no deadline. Being the largest value, it drops out of the std::min over the workers'
// deadlines.
constexpr uint64_t kNever = ~uint64_t(0);
}

THeadlessDisplay::THeadlessDisplay(int screenWidth, int screenHeight)
    : FClock(10000), FScreenWidth(screenWidth), FScreenHeight(screenHeight) {
  // The pointer starts in the middle: (640, 512) on a 1280 by 1024 screen. Both copies start
  // equal, so a key injected before any mouse input leaves the pointer there.
  FCursor = {screenWidth / 2, screenHeight / 2};
  FInjectedCursor = FCursor;
}

THeadlessDisplay::~THeadlessDisplay() = default;

void THeadlessDisplay::CreateSurface(const TSurfaceParams& params) {
  std::lock_guard<std::mutex> guard(FLock);
  TSurfaceState& s = FSurfaces[params.Id];
  // If the id is already known, its old pixel buffer goes back to the pool before the assignment
  // below drops it.
  win::GivePixelWordsBack(s.Pixels);
  s = TSurfaceState();
  s.Params = params;
  // A new surface goes on top, as FOrder is kept topmost first.
  FOrder.insert(FOrder.begin(), params.Id);
}

void THeadlessDisplay::DestroySurface(TSurfaceId id) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it != FSurfaces.end()) {
    win::GivePixelWordsBack(it->second.Pixels);
    FSurfaces.erase(it);
  }
  // FOrder must lose the id together with FSurfaces: ReadScreen looks up every id of FOrder with
  // at(), which throws for one that is missing.
  FOrder.erase(std::remove(FOrder.begin(), FOrder.end(), id), FOrder.end());
  if (FFocused == id) FFocused = 0;
  if (FCapture == id) FCapture = 0;
}

// Acts on a change of visibility alone, so showing a visible surface again does not call the hook
// a second time. Class name and title are copied under the lock, because the hook may destroy the
// surface while it runs.
void THeadlessDisplay::ShowSurface(TSurfaceId id, bool visible) {
  std::string cls, title;
  {
    std::lock_guard<std::mutex> guard(FLock);
    auto it = FSurfaces.find(id);
    if (it == FSurfaces.end() || it->second.Visible == visible) return;
    it->second.Visible = visible;
    cls = it->second.Params.ClassName;
    title = it->second.Params.Title;
  }
  // Outside the lock: the hook may inject input or act on the window.
  if (visible && FShowHook) FShowHook(id, cls, title);
}

// Moves the surface without touching its pixels, which keep their old size until the next Present.
void THeadlessDisplay::SetSurfaceBounds(TSurfaceId id, const RECT& bounds) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it != FSurfaces.end()) it->second.Params.Bounds = bounds;
}

void THeadlessDisplay::SetSurfaceTitle(TSurfaceId id, const std::string& title) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it != FSurfaces.end()) it->second.Params.Title = title;
}

// Listed surfaces come first in the order given, and those left out follow in their old order.
// With FOrder A, B, C and a list of C, A the result is C, A, B. Unknown ids are dropped, so FOrder
// names no surface that FSurfaces lacks.
void THeadlessDisplay::RestackSurfaces(const TSurfaceId* topToBottom, size_t count) {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<TSurfaceId> order;
  for (size_t i = 0; i < count; ++i)
    if (FSurfaces.count(topToBottom[i])) order.push_back(topToBottom[i]);
  for (TSurfaceId id : FOrder)
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  FOrder = std::move(order);
}

void THeadlessDisplay::SetSurfaceShape(TSurfaceId id, const RECT* rects, size_t count) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it == FSurfaces.end()) return;
  // Null rects give an empty range whatever count says, which clears the shape back to the whole
  // rectangle.
  it->second.Shape.assign(rects, rects + (rects ? count : 0));
}

void THeadlessDisplay::SetSurfaceAlpha(TSurfaceId id, uint8_t alpha, bool perPixelAlpha) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it == FSurfaces.end()) return;
  it->second.Alpha = alpha;
  it->second.PerPixelAlpha = perPixelAlpha;
}

void THeadlessDisplay::FocusSurface(TSurfaceId id) {
  std::lock_guard<std::mutex> guard(FLock);
  FFocused = id;
}

void THeadlessDisplay::Present(TSurfaceId id, const TPixels& pixels, const RECT* rects,
                               size_t count) {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it == FSurfaces.end() || !pixels.Bits) return;
  TSurfaceState& s = it->second;
  // A changed size replaces the buffer, and old content is not carried over. The caller's
  // rectangles then decide what is copied in.
  if (s.Width != pixels.Width || s.Height != pixels.Height) {
    s.Width = pixels.Width;
    s.Height = pixels.Height;
    win::GivePixelWordsBack(s.Pixels);
    s.Pixels = win::TakePixelWords(size_t(s.Width) * size_t(s.Height), 0);
  }
  ++s.PresentCount;
  for (size_t i = 0; i < count; ++i) {
    const int left = std::max<int>(0, rects[i].left);
    const int top = std::max<int>(0, rects[i].top);
    const int right = std::min<int>(s.Width, rects[i].right);
    const int bottom = std::min<int>(s.Height, rects[i].bottom);
    // Clipping can leave left beyond right, and std::copy must not get a reversed range. An empty
    // height needs no such test, since the row loop simply does not run.
    if (left >= right) continue;
    for (int y = top; y < bottom; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(
          reinterpret_cast<const uint8_t*>(pixels.Bits) + size_t(y) * size_t(pixels.Stride));
      std::copy(src + left, src + right, s.Pixels.begin() + size_t(y) * size_t(s.Width) + left);
    }
  }
}

void THeadlessDisplay::PresentOverlay(const TPixels& overlay, const RECT* rects, size_t count) {
  std::lock_guard<std::mutex> guard(FLock);
  CopyOverlayRects(FOverlay, overlay, rects, count);
}

bool THeadlessDisplay::NextEvent(TInputEvent& event) {
  std::lock_guard<std::mutex> guard(FLock);
  // Testing the front event is enough because Push keeps the queue in time order. An event
  // scheduled for later stays queued and hides those behind it.
  if (FEvents.empty() || FEvents.front().Time > uint32_t(FClock)) return false;
  event = FEvents.front();
  FEvents.pop_front();
  // The pointer is where the event that moved it last put it.
  FCursor = event.Pos;
  return true;
}

// Each turn of the loop looks for a reason to return, then for a worker to release, then for a
// time to jump to. With the clock at 10000, Wait(500) and a worker due at 10200, the clock goes to
// 10200, the worker runs until it waits again, and if it has nothing more due by then the clock
// goes to 10500 and the result is false.
bool THeadlessDisplay::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(FLock);
  auto ready = [this] { return (!FEvents.empty() && FEvents.front().Time <= uint32_t(FClock)) || FWoken; };
  const uint64_t end = timeoutMs == kNoLimit ? kNever : FClock + timeoutMs;
  // A worker that never settles (blocked on something of the GUI thread's
  // without waking it) holds the clock this long at most.
  constexpr auto kSettleLimit = std::chrono::seconds(2);
  // This limit runs on real time, since the virtual clock stands still while a worker is busy.
  auto settleBy = std::chrono::steady_clock::now() + kSettleLimit;
  bool settleWaited = false, userAsked = false;
  // The user acts once a wait (which waits for input nothing will bring).
  const auto askUser = [&] {
    if (!FUser || userAsked) return false;
    // Set before the lock is released, so the user is asked at most once in this wait even if the
    // call injects nothing.
    userAsked = true;
    // The copy keeps the function alive if SetUser replaces FUser during the call.
    const std::function<void()> user = FUser;  // it injects, which locks
    lock.unlock();
    user();
    lock.lock();
    // True sends the loop round again, because what was known before the lock was released may no
    // longer hold.
    return true;
  };
  for (;;) {
    if (ready()) {
      // The wake is used up here even when input is what ended the wait; one return answers both.
      FWoken = false;
      return true;
    }
    if (!FAutoAdvance) {
      // The clock moves only when the test moves it: a wait for a time
      // that will not come waits for the user as much as one without a
      // limit does.
      if (askUser()) continue;
      if (timeoutMs != kNoLimit) return false;
      FSignal.wait(lock, [this] { return !FEvents.empty() || FWoken; });
      FWoken = false;
      return true;
    }
    // Idle time passes once the workers released so far are waiting again.
    if (!settleWaited && !ClockThreadsSettled()) {
      if (!FSignal.wait_until(lock, settleBy, [&] { return ready() || ClockThreadsSettled(); }))
        settleWaited = true;
      continue;
    }
    uint64_t next = end;
    // Input counts if it falls within this wait. Without a time limit next is kNever, so any
    // scheduled event qualifies.
    const bool input = !FEvents.empty() && FEvents.front().Time <= next;
    if (input) next = std::max<uint64_t>(FClock, FEvents.front().Time);
    const uint64_t worker = NextClockDeadline();
    // On a tie the worker goes first: if a worker and an event are both due at 10200, the worker
    // is released and given time to settle, and the next turn finds the event ready.
    if (worker != kNever && worker <= next) {
      SetClock(worker);
      settleWaited = false;
      settleBy = std::chrono::steady_clock::now() + kSettleLimit;
      continue;
    }
    if (input) {
      // Input scheduled for later: idle time passes up to it.
      SetClock(next);
      return true;
    }
    if (next == kNever) {
      if (askUser()) continue;
      // Nothing gives a time to jump to, so this blocks for real. A worker that starts a timed
      // wait, or one that begins to run, also ends it, since the clock may then have somewhere to
      // go or someone to wait for.
      FSignal.wait(lock, [&] {
        return ready() || NextClockDeadline() != kNever || (!settleWaited && !ClockThreadsSettled());
      });
      continue;
    }
    SetClock(end);
    return false;
  }
}

void THeadlessDisplay::SetClock(uint64_t ms) {
  // The clock does not run backwards; an earlier time leaves it as it is.
  FClock = std::max(FClock, ms);
  bool released = false;
  for (auto& [id, t] : FClockThreads)
    if (t.Waiting && t.Deadline <= FClock) {
      // Cleared here and not by the worker when it wakes. Otherwise Wait could see the worker as
      // still settled and move the clock again before it had run.
      t.Waiting = false;
      released = true;
    }
  if (released) FSignal.notify_all();
}

// True when no worker is registered. A worker that has returned from WaitOnClock keeps its entry
// with Waiting false, so it holds the clock until it waits again or calls LeaveClock.
bool THeadlessDisplay::ClockThreadsSettled() const {
  return std::all_of(FClockThreads.begin(), FClockThreads.end(), [](const auto& t) { return t.second.Waiting; });
}

// Running workers are passed over, as their Deadline is left from an earlier wait. A worker
// waiting without limit contributes kNever, which gives the clock nowhere to jump.
uint64_t THeadlessDisplay::NextClockDeadline() const {
  uint64_t next = kNever;
  for (const auto& [id, t] : FClockThreads)
    if (t.Waiting) next = std::min(next, t.Deadline);
  return next;
}

namespace {

// Hears of the signals of the object a clock thread waits on, so the wait
// ends when one comes instead of looking at the object again and again.
class TClockWaitWatcher final : public kernel::TSignalWatcher {
 public:
  TClockWaitWatcher(TDisplay& display, std::thread::id thread) : FDisplay(display), FThread(thread) {}
  // The thread runs again, as after any signal EnterClock is told of.
  void Signalled() override { FDisplay.EnterClock(FThread); }

 private:
  TDisplay& FDisplay;
  // Kept from construction because Signalled is called by the signalling thread, whose own id
  // would be the wrong one.
  const std::thread::id FThread;
};

}  // namespace

// Looks at the object, and if it is not signalled marks the thread as waiting and sleeps until a
// nudge or the deadline. Time-outs are measured on FClock, so real time spent here does not count
// towards them.
DWORD THeadlessDisplay::WaitOnClock(HANDLE object, uint32_t timeoutMs) {
  // The shared pointer keeps the object alive for the whole wait.
  const std::shared_ptr<kernel::TKernelObject> target = kernel::ObjectOf(object);
  if (!target) return WAIT_FAILED;
  TClockWaitWatcher watcher(*this, std::this_thread::get_id());
  const bool watched = target->AddWatcher(&watcher);
  // Removed with FLock free: a signal being told takes it.
  rtl::TFinally unwatch([&] {
    if (watched) target->RemoveWatcher(&watcher);
  });
  // Declared after watcher and unwatch, so on return the lock is released first, then the watcher
  // is removed, and last it is destroyed.
  std::unique_lock<std::mutex> lock(FLock);
  // The first wait registers the thread. The reference stays good while the lock is released,
  // because a std::map does not move its entries when others come or go.
  TClockThread& self = FClockThreads[std::this_thread::get_id()];
  self.Deadline = timeoutMs == kNoLimit ? kNever : FClock + timeoutMs;
  for (;;) {
    // Signalled while it looked, maybe: a signal or EnterClock counts a
    // nudge, and it looks again before it settles.
    const uint64_t nudges = self.Nudges;
    // The object is looked at with FLock free, since a thread signalling it may be in EnterClock
    // waiting for that lock.
    lock.unlock();
    const DWORD result = target->Wait(0);
    lock.lock();
    if (result != WAIT_TIMEOUT) {
      self.Waiting = false;
      return result;
    }
    if (self.Nudges != nudges) continue;
    // Tested after the object, so a signal that is there at the deadline wins over the time-out.
    // With a time-out of 0 the deadline is the present time, and the call returns without ever
    // counting as waiting.
    if (FClock >= self.Deadline) {
      self.Waiting = false;
      return WAIT_TIMEOUT;
    }
    // Announced on the change alone: this may have been the last worker Wait was holding the clock
    // for. Later turns that find nothing new leave the flag set and tell nobody.
    if (!self.Waiting) {
      self.Waiting = true;
      FSignal.notify_all();
    }
    auto woken = [&] { return self.Nudges != nudges || FClock >= self.Deadline; };
    if (watched) {
      FSignal.wait(lock, woken);
    } else {
      // An object that tells nobody (a mutex) is looked at every
      // millisecond of real time.
      FSignal.wait_for(lock, std::chrono::milliseconds(1), woken);
    }
  }
}

// Marks the thread as running at once, on the caller's thread, so the clock is already held before
// the worker itself gets to run. An unknown thread is registered by this.
void THeadlessDisplay::EnterClock(std::thread::id thread) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Running until it waits again; a wait under way looks at its object
    // before it takes this for a time-out.
    TClockThread& t = FClockThreads[thread];
    t.Waiting = false;
    ++t.Nudges;
  }
  FSignal.notify_all();
}

void THeadlessDisplay::LeaveClock() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Erasing the entry can be what settles the clock threads, so a Wait held up by this one must
    // be told.
    FClockThreads.erase(std::this_thread::get_id());
  }
  FSignal.notify_all();
}

void THeadlessDisplay::Wake() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // The flag stays set until a Wait uses it up, so a wake that comes before the GUI thread
    // starts waiting is not lost.
    FWoken = true;
  }
  FSignal.notify_all();
}

void THeadlessDisplay::SetCaptureSurface(TSurfaceId id) {
  std::lock_guard<std::mutex> guard(FLock);
  FCapture = id;
}

uint64_t THeadlessDisplay::NowMs() {
  std::lock_guard<std::mutex> guard(FLock);
  return FClock;
}

// Takes no lock: the caller must hold FLock, as Push does. Calling NowMs there would lock the same
// mutex twice.
uint32_t THeadlessDisplay::Now32() { return uint32_t(FClock); }

SIZE THeadlessDisplay::ScreenSize() { return {FScreenWidth, FScreenHeight}; }

// The whole screen, as nothing here reserves an edge of it.
RECT THeadlessDisplay::WorkArea() { return {0, 0, FScreenWidth, FScreenHeight}; }

POINT THeadlessDisplay::CursorPos() {
  std::lock_guard<std::mutex> guard(FLock);
  return FCursor;
}

void THeadlessDisplay::SetCursorPos(POINT pos) {
  std::lock_guard<std::mutex> guard(FLock);
  FCursor = pos;
  // Both positions move, so a key injected next carries the new place and does not send the
  // pointer back when it is taken.
  FInjectedCursor = pos;
}

void THeadlessDisplay::SetCursorImage(const TCursorImage& cursor) {
  std::lock_guard<std::mutex> guard(FLock);
  // The number alone is kept; a custom image is recorded as 0.
  FCursorId = cursor.StandardId;
}

void THeadlessDisplay::AdvanceClock(uint32_t ms) {
  std::lock_guard<std::mutex> guard(FLock);
  SetClock(FClock + ms);
}

void THeadlessDisplay::SetAutoAdvance(bool on) {
  std::lock_guard<std::mutex> guard(FLock);
  FAutoAdvance = on;
}

void THeadlessDisplay::SetUser(std::function<void()> user) {
  std::lock_guard<std::mutex> guard(FLock);
  FUser = std::move(user);
}

void THeadlessDisplay::InjectAfter(uint32_t ms) {
  std::lock_guard<std::mutex> guard(FLock);
  // The delay applies to all later injections until it is set again. With the clock at 10000 and a
  // delay of 50, a click is stamped 10050.
  FInjectDelay = ms;
}

// Every Inject call ends here. It sets the event's time and pointer position itself, then wakes
// the waiters once the lock is free.
void THeadlessDisplay::Push(const TInputEvent& event) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    TInputEvent e = event;
    e.Time = Now32() + FInjectDelay;
    // Events stay in time order.
    if (!FEvents.empty() && FEvents.back().Time > e.Time) e.Time = FEvents.back().Time;
    // Mouse events move the injected pointer; other kinds take its position, so NextEvent can copy
    // Pos into FCursor whatever the kind.
    if (e.Kind == TInputKind::MouseMove || e.Kind == TInputKind::MouseDown ||
        e.Kind == TInputKind::MouseUp || e.Kind == TInputKind::MouseWheel)
      FInjectedCursor = e.Pos;
    else
      e.Pos = FInjectedCursor;
    FEvents.push_back(e);
  }
  FSignal.notify_all();
}

void THeadlessDisplay::InjectMouseMove(int x, int y) {
  TInputEvent e;
  e.Kind = TInputKind::MouseMove;
  e.Pos = {x, y};
  Push(e);
}

void THeadlessDisplay::InjectMouseDown(int x, int y, TMouseButton button) {
  TInputEvent e;
  e.Kind = TInputKind::MouseDown;
  e.Pos = {x, y};
  e.Button = button;
  Push(e);
}

void THeadlessDisplay::InjectMouseUp(int x, int y, TMouseButton button) {
  TInputEvent e;
  e.Kind = TInputKind::MouseUp;
  e.Pos = {x, y};
  e.Button = button;
  Push(e);
}

void THeadlessDisplay::InjectClick(int x, int y, TMouseButton button) {
  InjectMouseDown(x, y, button);
  InjectMouseUp(x, y, button);
}

void THeadlessDisplay::InjectWheel(int x, int y, int delta) {
  TInputEvent e;
  e.Kind = TInputKind::MouseWheel;
  e.Pos = {x, y};
  e.WheelDelta = delta;
  Push(e);
}

namespace {
// On Windows the navigation keys share their virtual-key codes with the numeric pad when Num Lock
// is off, and the extended bit tells them apart. Injected ones count as the separate keys.
bool IsExtendedKey(uint8_t vk) {
  switch (vk) {
    case 0x21: case 0x22: case 0x23: case 0x24:  // page up/down, end, home
    case 0x25: case 0x26: case 0x27: case 0x28:  // arrows
    case 0x2D: case 0x2E:                        // insert, delete
    case 0x6F: case 0xA3: case 0xA5:             // divide, right ctrl/alt
      return true;
    default:
      return false;
  }
}
}  // namespace

// LayoutChar stays false, so the character comes from the built-in US layout of TranslateMessage.
void THeadlessDisplay::InjectKeyDown(uint8_t vk) {
  TInputEvent e;
  e.Kind = TInputKind::KeyDown;
  e.VirtualKey = vk;
  e.Extended = IsExtendedKey(vk);
  Push(e);
}

void THeadlessDisplay::InjectKeyUp(uint8_t vk) {
  TInputEvent e;
  e.Kind = TInputKind::KeyUp;
  e.VirtualKey = vk;
  e.Extended = IsExtendedKey(vk);
  Push(e);
}

void THeadlessDisplay::InjectKey(uint8_t vk) {
  InjectKeyDown(vk);
  InjectKeyUp(vk);
}

void THeadlessDisplay::InjectText(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t b = uint8_t(utf8[i]);
    uint32_t cp = b;
    int extra = 0;
    // The lead byte tells how many bytes follow and holds the top bits of the code point. For C3
    // A9, C3 leaves 3 with one byte to come, and 3 shifted by 6 bits joined with 29 hex gives E9
    // hex, an e with an acute accent.
    if (b >= 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else if (b >= 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    }
    ++i;
    // The test against the size keeps a sequence cut short at the end of the text from reading
    // past it.
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) cp = (cp << 6) | (uint8_t(utf8[i]) & 0x3F);
    TInputEvent e;
    e.Kind = TInputKind::Char;
    e.Char = cp;
    Push(e);
  }
}

void THeadlessDisplay::InjectCloseRequest(TSurfaceId id) {
  TInputEvent e;
  e.Kind = TInputKind::CloseRequest;
  e.Surface = id;
  Push(e);
}

// Queues the event and leaves FFocused as FocusSurface last set it.
void THeadlessDisplay::InjectDeactivate() {
  TInputEvent e;
  e.Kind = TInputKind::Deactivate;
  Push(e);
}

size_t THeadlessDisplay::PendingEvents() {
  std::lock_guard<std::mutex> guard(FLock);
  return FEvents.size();
}

// The pointer is good until the surface is destroyed, but the lock ends with the call, so the
// fields can change under the reader when the surface is presented or moved.
const THeadlessDisplay::TSurfaceState* THeadlessDisplay::Surface(TSurfaceId id) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  return it == FSurfaces.end() ? nullptr : &it->second;
}

std::vector<TSurfaceId> THeadlessDisplay::StackingOrder() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FOrder;
}

// Returns a copy taken under the lock. An unknown id, or a surface not presented yet, gives no
// pixels and a size of 0 by 0.
std::vector<uint32_t> THeadlessDisplay::ReadSurface(TSurfaceId id, int* width, int* height) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto it = FSurfaces.find(id);
  if (it == FSurfaces.end()) {
    if (width) *width = 0;
    if (height) *height = 0;
    return {};
  }
  if (width) *width = it->second.Width;
  if (height) *height = it->second.Height;
  return it->second.Pixels;
}

namespace {

// Right and bottom edges are outside, as with Windows rectangles, and an empty shape holds every
// point.
bool InShape(const std::vector<RECT>& shape, int x, int y) {
  if (shape.empty()) return true;
  for (const RECT& r : shape)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

uint32_t Blend(uint32_t dst, uint32_t src, unsigned alpha, bool perPixel) {
  unsigned out[3];
  if (perPixel) {
    // Premultiplied source, as layered windows take it.
    const unsigned sa = ((src >> 24) * alpha + 127) / 255;
    for (int c = 0; c < 3; ++c) {
      const unsigned s = (((src >> (c * 8)) & 0xFF) * alpha + 127) / 255;
      const unsigned d = (dst >> (c * 8)) & 0xFF;
      // The cap matters for a source whose colour exceeds its alpha: 255 with alpha 0 over 200
      // would add up to 455 and spill into the next channel.
      out[c] = std::min(255u, s + (d * (255 - sa) + 127) / 255);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      const unsigned s = (src >> (c * 8)) & 0xFF;
      const unsigned d = (dst >> (c * 8)) & 0xFF;
      // Adding 127 before the division rounds to the nearest value. A source of 200 at alpha 128
      // over 0 gives 25727 / 255, which is 100.
      out[c] = (s * alpha + d * (255 - alpha) + 127) / 255;
    }
  }
  return 0xFF000000u | out[0] | (out[1] << 8) | (out[2] << 16);
}

}  // namespace

std::vector<uint32_t> THeadlessDisplay::ReadScreen() const {
  return ReadScreen(RECT{0, 0, FScreenWidth, FScreenHeight}, nullptr);
}

// Flattened so the desktop fill of a whole screen is this file's own loop:
// an out-of-line copy of the vector's fill from an unoptimised caller (the
// sanitized tests' code) was what the screen-reading tests spent most on.
__attribute__((flatten)) std::vector<uint32_t> THeadlessDisplay::ReadScreen(RECT Area, RECT* Read) const {
  std::lock_guard<std::mutex> guard(FLock);
  const int64_t left = std::clamp<int64_t>(Area.left, 0, FScreenWidth);
  const int64_t top = std::clamp<int64_t>(Area.top, 0, FScreenHeight);
  // Right is never less than left, so an area off the screen or turned inside out becomes empty
  // and the width cannot go negative. An area of -10, 5, 50, 20 becomes 0, 5, 50, 20: 15 rows of
  // 50 pixels.
  const int64_t right = std::max<int64_t>(left, std::min<int64_t>(Area.right, FScreenWidth));
  const int64_t bottom = std::max<int64_t>(top, std::min<int64_t>(Area.bottom, FScreenHeight));
  if (Read) *Read = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
  const size_t width = size_t(right - left);
  std::vector<uint32_t> screen(width * size_t(bottom - top), FDesktop | 0xFF000000u);
  if (screen.empty()) return screen;
  // FOrder is topmost first, so going through it backwards paints the lowest surface first and
  // lets higher ones cover or blend with it.
  for (auto it = FOrder.rbegin(); it != FOrder.rend(); ++it) {
    const TSurfaceState& s = FSurfaces.at(*it);
    if (!s.Visible || s.Pixels.empty() || s.Pixels.size() < size_t(s.Width) * size_t(s.Height)) continue;
    const RECT& b = s.Params.Bounds;
    // The surface's part inside the area, on the screen.
    const int64_t x0 = std::max<int64_t>(left, b.left), x1 = std::min<int64_t>(right, int64_t(b.left) + s.Width);
    // The extent comes from the size last presented and not from Bounds, which may have changed
    // since. Widening to 64 bits keeps the sum from overflowing for a window placed far off the
    // screen.
    const int64_t y0 = std::max<int64_t>(top, b.top), y1 = std::min<int64_t>(bottom, int64_t(b.top) + s.Height);
    if (x0 >= x1 || y0 >= y1) continue;
    // Most windows are opaque rectangles: their rows are copied as they are.
    const bool plain = s.Alpha == 255 && !s.PerPixelAlpha && s.Shape.empty();
    for (int64_t sy = y0; sy < y1; ++sy) {
      const int y = int(sy - b.top);
      // Skips the part left of the area: for a surface at -20 and an area starting at 0, copying
      // starts at its pixel 20.
      const uint32_t* src = s.Pixels.data() + size_t(y) * size_t(s.Width) + size_t(x0 - b.left);
      uint32_t* dst = screen.data() + size_t(sy - top) * width + size_t(x0 - left);
      if (plain) {
        for (int64_t i = 0; i < x1 - x0; ++i) dst[i] = src[i] | 0xFF000000u;
        continue;
      }
      for (int64_t i = 0; i < x1 - x0; ++i) {
        // The shape is in window coordinates, so the surface's left edge is taken off first.
        if (!InShape(s.Shape, int(x0 - b.left + i), y)) continue;
        if (s.Alpha == 255 && !s.PerPixelAlpha)
          dst[i] = src[i] | 0xFF000000u;
        else
          dst[i] = Blend(dst[i], src[i], s.Alpha, s.PerPixelAlpha);
      }
    }
  }
  // Applied after the surfaces, so it shows over the topmost one. The size test passes over an
  // overlay that was not presented yet, and the mask leaves the alpha at 255.
  if (FOverlay.size() == size_t(FScreenWidth) * size_t(FScreenHeight))
    for (int64_t sy = top; sy < bottom; ++sy)
      for (int64_t sx = left; sx < right; ++sx)
        screen[size_t(sy - top) * width + size_t(sx - left)] ^=
            FOverlay[size_t(sy) * size_t(FScreenWidth) + size_t(sx)] & 0x00FFFFFFu;
  return screen;
}

bool THeadlessDisplay::SaveSurfacePng(TSurfaceId id, const std::string& path) const {
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = ReadSurface(id, &w, &h);
  // No pixels means an unknown surface or one not presented yet, and no file is written.
  if (pixels.empty()) return false;
  return WritePngFile(path, pixels.data(), w, h, false);
}

bool THeadlessDisplay::SaveScreenPng(const std::string& path) const {
  const std::vector<uint32_t> pixels = ReadScreen();
  return WritePngFile(path, pixels.data(), FScreenWidth, FScreenHeight, false);
}

// The reference refers to the display held by Current, so it should not be kept past an Install
// that replaces it.
THeadlessDisplay& Headless() {
  auto* headless = dynamic_cast<THeadlessDisplay*>(&Current());
  if (!headless) throw rtl::EInvalidOperation("The display in use is not the headless display");
  return *headless;
}

}  // namespace win::display
