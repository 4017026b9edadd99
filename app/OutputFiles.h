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

// Opens Path (the program's name) with Flags, never through a link in its
// place (it fails with ELOOP then); -1 with errno set when it cannot.
int OpenOutputFile(const std::string& Path, int Flags);

// Creates or replaces Path with Size bytes of Data. A file that cannot be
// created or written whole is removed, and the error raised names it. A
// link in Path's place is refused, never written through.
void WriteWholeFile(const std::string& Path, const void* Data, size_t Size);

// The output folder is the user's: a Split neither enters nor writes
// through a symbolic link in it, whatever the link leads to (the folder
// itself may be reached through one: that was the user's choice).
// Whether Path (the program's name) is a symbolic link.
bool IsLink(const std::string& Path);
// The first part of Path below Folder (Path begins with Folder) that is a
// link, Path itself included; "" when none is.
std::string LinkBelow(const std::string& Folder, const std::string& Path);
// ""<Link>" is a link: a Split writes nothing through a link", and raised
// as EInOutError.
std::string LinkInTheWayText(const std::string& Link);
[[noreturn]] void RaiseLinkInTheWay(const std::string& Link);
// Whether Path is a file itself, not a link to one.
bool IsPlainFile(const std::string& Path);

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
    olInTheWay, // something that is not a plain file (a folder, a link)
                // has the lock file's name: no run can tell it is alone
  };
  TOutputLock() = default;
  ~TOutputLock() { Release(); }
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;

  // Folder ends in "/".
  TResult Take(const std::string& Folder);
  // Removes the lock file only while it is still the one held: one deleted
  // by hand and made again by another run is that run's.
  void Release() noexcept;

  // The lock file's name in the folder.
  static constexpr const char* FileName = ".tesselor-split.lock";

 private:
  int FFd = -1;
  std::string FPath;  // the system's name of the lock file
};

}  // namespace app
