// GetCurrentThreadId is the kernel's thread id, remembered per thread: each
// thread has its own, and a forked child's differs from its parent's.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/win/kernel/Kernel.h"

namespace {

using win::DWORD;

TEST(ThreadId, IsTheKernelsIdPerThreadAndAfterFork) {
  const DWORD mine = win::GetCurrentThreadId();
  EXPECT_EQ(mine, DWORD(syscall(SYS_gettid)));
  DWORD other = 0;
  std::thread t([&] { other = win::GetCurrentThreadId(); });
  t.join();
  EXPECT_NE(other, mine);
  EXPECT_EQ(win::GetCurrentThreadId(), mine);
  const pid_t child = fork();
  if (child == 0) _exit(win::GetCurrentThreadId() == DWORD(syscall(SYS_gettid)) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked child kept its parent's id";
}

}  // namespace
