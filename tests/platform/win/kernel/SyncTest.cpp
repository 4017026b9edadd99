/*
 * Tests last errors, handles, system messages, mutexes, events and critical sections. Ownership
 * belongs to a thread, so most checks start a second thread, let it try the object, join it and
 * only then compare what it stored in local variables. Sharing between processes is tested with
 * two child jobs, one that takes a named mutex and ends with it, and one that only tries it. Takes
 * and releases are counted throughout: each successful wait by the owner needs a release of its
 * own before anyone else can get in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/ChildProcess.h"
#include "platform/win/kernel/Kernel.h"
#include "platform/win/kernel/Sync.h"

using namespace win;

namespace {

std::string UniqueName(const char* stem) {
  return std::string("SyncTest.") + stem + "." + std::to_string(GetCurrentProcessId());
}

// Child jobs: take a named mutex and end without releasing it, or only try it.
int TakeMutexAndExit(const std::string& name) {
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (!m) return 2;
  // Only a plain WAIT_OBJECT_0 gives 0; a mutex found abandoned would give 3. Nothing is released
  // or closed, since the parent wants to see the mutex abandoned.
  return WaitForSingleObject(m, INFINITE) == WAIT_OBJECT_0 ? 0 : 3;
}
// Success is the timeout here: it shows that the mutex is owned elsewhere. Getting the mutex
// returns 3.
int TryMutex(const std::string& name) {
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  if (!m) return 2;
  return WaitForSingleObject(m, 0) == WAIT_TIMEOUT ? 0 : 3;
}
// The second job is registered only if the first registration returned true.
const bool kJobs = testing_child::RegisterJob("take-mutex", TakeMutexAndExit) &&
                   testing_child::RegisterJob("try-mutex", TryMutex);

TEST(Kernel, LastErrorIsPerThreadAndHandlesCloseOnce) {
  SetLastError(ERROR_ALREADY_EXISTS);
  // Starts at a value other than ERROR_SUCCESS, so the check below proves that the new thread's
  // own value was read.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  // No handle is created between the two closes, so the value cannot have passed to another object
  // in the meantime.
  EXPECT_TRUE(CloseHandle(m));
  EXPECT_FALSE(CloseHandle(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
}

TEST(Kernel, FormatMessageGivesTheSystemText) {
  char buf[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED,
                           0, buf, sizeof buf, nullptr);
  // n leaves out the terminator: 17 characters with CR and LF make 19. The 5-byte buffer of the
  // next call cannot hold them, and that call fails with 0 instead of cutting the text.
  EXPECT_EQ(std::string(buf, n), "Access is denied.\r\n");
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buf, 5, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Mutex, OwnerMayTakeItAgainAndOthersTimeOut) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  // Creation as initial owner counted as the first take, so this is the second, and two releases
  // are needed further down.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive for its owner
  DWORD zero = 0, timed = 0;
  BOOL released = TRUE;
  DWORD releaseError = 0;
  std::thread([&] {
    zero = WaitForSingleObject(m, 0);
    timed = WaitForSingleObject(m, 30);
    released = ReleaseMutex(m);
    // Read inside the thread, because the last error of one thread is not seen by another.
    releaseError = GetLastError();
  }).join();
  EXPECT_EQ(zero, WAIT_TIMEOUT);
  EXPECT_EQ(timed, WAIT_TIMEOUT);
  EXPECT_FALSE(released);
  EXPECT_EQ(releaseError, ERROR_NOT_OWNER);

  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));  // released as often as taken
  DWORD after = 0;
  std::thread([&] {
    after = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
  }).join();
  EXPECT_EQ(after, WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST(Mutex, AnOwnerThatEndsAbandonsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  // The join guarantees that the owner has ended before the wait below begins.
  std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // and it is ours now
  // The wait that reported WAIT_ABANDONED took the mutex too, so with the second wait there are
  // two takes to give back.
  ReleaseMutex(m);
  ReleaseMutex(m);
  CloseHandle(m);
}

// A handle closed on a mutex still held (legal: the system abandons it)
// leaves nothing of it on the holding thread's list of robust mutexes: the
// thread's later mutexes and its end go on unharmed.
TEST(Mutex, AHandleClosedOnAHeldMutexLeavesTheHolderUnharmed) {
  std::thread([] {
    for (int i = 0; i < 8; ++i) {
      HANDLE older = CreateMutexA(nullptr, TRUE, nullptr);  // deeper in the list
      HANDLE held = CreateMutexA(nullptr, TRUE, nullptr);
      WaitForSingleObject(held, INFINITE);  // twice over
      CloseHandle(held);
      // The memory it had, taken again and written over.
      std::vector<std::unique_ptr<char[]>> reuse;
      // A link left pointing into the freed memory would now lead into bytes of 'x' when the older
      // mutex is released.
      for (int j = 0; j < 4; ++j) {
        reuse.emplace_back(new char[40]);
        std::memset(reuse.back().get(), 'x', 40);
      }
      EXPECT_TRUE(ReleaseMutex(older));  // the list walked past where it was
      CloseHandle(older);
    }
  }).join();
  // Closed by another thread while its holder still holds it.
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  // The flags fix the order: the holder owns the mutex, then this thread closes the handle, then
  // the holder goes on to use another mutex.
  std::atomic<bool> held{false}, closed{false};
  std::thread holder([&] {
    WaitForSingleObject(m, INFINITE);
    held = true;
    while (!closed) std::this_thread::yield();
    HANDLE later = CreateMutexA(nullptr, TRUE, nullptr);
    EXPECT_TRUE(ReleaseMutex(later));
    CloseHandle(later);
  });
  while (!held) std::this_thread::yield();
  CloseHandle(m);
  closed = true;
  holder.join();
}

TEST(Mutex, NamedMutexIsOneObjectPerName) {
  const std::string name = UniqueName("named");
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());  // initial owner ignored
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  DWORD seen = 0;
  // Asked from another thread, since the owner's own wait would succeed.
  std::thread([&] { seen = WaitForSingleObject(second, 0); }).join();
  EXPECT_EQ(seen, WAIT_TIMEOUT);  // owned through the first handle
  // Ownership lies with the object and not with a handle. It was taken once, so a release through
  // the second handle frees it and leaves none for the first.
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  CloseHandle(first);
  CloseHandle(second);

  HANDLE bad = CreateMutexA(nullptr, FALSE, "a\\b");
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
}

TEST(Mutex, NamedMutexIsSharedWithOtherProcesses) {
  const std::string name = UniqueName("shared");
  HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(testing_child::RunJob("try-mutex", name), 0);  // the child sees our ownership
  // Has to come before the next job, which waits without a limit and would never end.
  ReleaseMutex(m);

  EXPECT_EQ(testing_child::RunJob("take-mutex", name), 0);  // it ends still holding it
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST(Event, AutoResetWakesOneWaitManualResetStays) {
  // The second argument chooses manual reset, the third the initial state.
  HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);

  // An event stays set until a wait consumes it, so it does not matter whether the setter runs
  // before or after the wait begins.
  std::thread setter([&] { SetEvent(autoEvent); });
  EXPECT_EQ(WaitForSingleObject(autoEvent, 5000), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);  // consumed by the wait
  // An event asked for with a name is refused.
  EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
  CloseHandle(autoEvent);
  CloseHandle(manual);
}

TEST(CriticalSection, RecursiveForItsOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  BOOL other = TRUE;
  // The owner's own try would succeed again, so exclusion can only be seen from another thread.
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    // The thread that entered must leave, so that the section is free when it is deleted.
    if (other) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other);
  DeleteCriticalSection(&cs);
}

}  // namespace
