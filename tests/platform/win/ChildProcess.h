// Runs a job of this test program in a child process: the program is started
// again with TESSELOR_CHILD_JOB set, and the job registered under that name
// runs before any test and ends the child with its exit code.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testing_child {

using TJob = int (*)(const std::string& argument);

inline std::map<std::string, TJob>& Jobs() {
  static std::map<std::string, TJob> jobs;
  return jobs;
}

// Registers a job and, in a child started for it, runs it and exits.
// Use at namespace scope: static const bool reg = RegisterJob("name", fn);
inline bool RegisterJob(const char* name, TJob job) {
  Jobs()[name] = job;
  const char* wanted = std::getenv("TESSELOR_CHILD_JOB");
  if (wanted && std::strcmp(wanted, name) == 0) {
    const char* arg = std::getenv("TESSELOR_CHILD_ARG");
    std::_Exit(job(arg ? arg : ""));
  }
  return true;
}

extern "C" char** environ;

// Runs the job in a child process and returns its exit code (-1 when it
// did not exit normally).
inline int RunJob(const std::string& name, const std::string& argument) {
  std::string jobVar = "TESSELOR_CHILD_JOB=" + name;
  std::string argVar = "TESSELOR_CHILD_ARG=" + argument;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TESSELOR_CHILD_", 15) != 0) env.push_back(*e);
  env.push_back(jobVar.data());
  env.push_back(argVar.data());
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_child
