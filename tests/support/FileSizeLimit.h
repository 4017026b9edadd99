// Test helper: lowers the process's file-size limit for a scope, so writes
// past it fail with EFBIG as they would on a full disk (root ignores
// permissions, so a read-only folder cannot stand in for that).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

// Lowers the file-size limit for the scope, so writes past it fail with
// EFBIG as they would on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit lowered = FOld;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  void (*FOldHandler)(int);
};

}  // namespace testsupport
