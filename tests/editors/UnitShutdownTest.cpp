// The end of a program with editors on show, each run in a process of its
// own (tests/editors_shutdown): a shown form, owned by nobody or by the
// application, holding a mask edit and a text edit with the focus in one of
// them, then the units finish. The windows go while the editors' units
// still run: the program ends cleanly, and no editor's code runs after
// those units finished.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// The probe's exit status, or a text saying how it ended otherwise.
std::string RunProbe(const char* Owner, const char* Focus) {
  const pid_t child = fork();
  if (child == 0) {
    execl(TESSELOR_EDITORS_SHUTDOWN, TESSELOR_EDITORS_SHUTDOWN, Owner, Focus, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return "fork failed";
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "waitpid failed";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

TEST(UnitShutdown, EditorsLeftOnShowCloseBeforeTheirUnitsFinish) {
  for (const char* owner : {"none", "application"})
    for (const char* focus : {"mask", "text"})
      EXPECT_EQ(RunProbe(owner, focus), "exit 0") << "form owned by " << owner << ", focus in the " << focus
                                                   << " edit (exit 3: an editor ran after its units finished)";
}

}  // namespace
