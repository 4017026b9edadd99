// The run's writes to the output folder. Every byte goes through the
// runtime's file layer (rtl::FileWrite), so a full disk, real or a test's,
// is met the same way on every path; a file that cannot be written whole is
// removed, and the error names it with the system's reason.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"

namespace app {

// The system's words for an errno value.
std::string SystemErrorText(int Errno);

// Writes all Count bytes of Data to the open file Fd, which is Path.
// Raises EWriteError "Cannot write file "<Path>". <reason>" when the system
// refuses some.
void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path);

// Creates or replaces Path with Size bytes of Data. A file that cannot be
// created or written whole is removed, and the error raised names it.
void WriteWholeFile(const std::string& Path, const void* Data, size_t Size);

// One Split at a time in an output folder, whichever process runs it: an
// advisory lock (flock) on a file in the folder, held for the whole run.
// The system drops it with the process, so a crash leaves no folder
// locked; the file goes when the lock is released, and one a crash left is
// taken over by the next run.
class TOutputLock {
 public:
  enum TResult : rtl::Byte {
    olTaken,    // this run holds the folder
    olBusy,     // another Split holds it
    olNoLock,   // no lock can be had there (a folder that cannot be
                // written, a file system without locks): the run goes on
                // and meets the folder as it is
  };
  TOutputLock() = default;
  ~TOutputLock() { Release(); }
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;

  // Folder ends in "/".
  TResult Take(const std::string& Folder);
  void Release() noexcept;

  // The lock file's name in the folder.
  static constexpr const char* FileName = ".tesselor-split.lock";

 private:
  int FFd = -1;
  std::string FPath;  // the system's name of the lock file
};

}  // namespace app
