// Saving a file anew: a save writes a new file and moves it over the old
// one only once it is complete, so a save that fails never leaves a
// truncated or partly written file where a whole one was.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysTypes.h"

namespace rtl {

// A save that never writes over the file it replaces. Its data go into a
// new file beside the file FileName leads to (through FileName's symbolic
// links, which stay links to it), and that file is replaced by a rename
// only once the whole save has succeeded: a save that fails or is
// abandoned leaves the old file whole, and no new file. The new file takes
// the old one's mode and owner (the owner as far as the process may give
// it); another hard link of the old file keeps the old bytes. A save needs
// what writing the file in place needed, a file this process may write and
// that no open in this process denies writing to, and a folder where a new
// file can be made. What cannot be replaced (a device, a FIFO) is written
// in place.
class TFileSave {
 public:
  // Raises EFCreateError naming FileName when the save cannot start.
  // Rights are the permissions of a file that did not exist (before the
  // umask).
  explicit TFileSave(std::string_view FileName, Integer Rights = 0666);
  // A save not committed is abandoned: its new file goes.
  ~TFileSave();
  TFileSave(const TFileSave&) = delete;
  TFileSave& operator=(const TFileSave&) = delete;

  // The new file open for reading and writing, empty, at its start (what
  // is written in place is opened as FileCreate opens it); Commit and the
  // destructor close it. Raises EFCreateError when it cannot be opened.
  THandle Handle();
  // The name of what the data go into, for a writer that opens files by
  // name (and truncates them). Raises EFCreateError when the new file's
  // name has no code-page form.
  std::string WriteName() const;
  // Ends the save: what was written there becomes the file. Raises
  // EWriteError when closing the new file reports that data did not reach
  // it, and EFCreateError when it cannot replace the old file; the old file
  // then stays whole.
  void Commit();

 private:
  [[noreturn]] void Raise(int Error) const;
  std::string FFileName;  // as the caller gave it
  std::string FTarget;    // the file behind the links (system form)
  std::string FTemp;      // the new file (system form); empty when in place
  THandle FHandle = -1;
  bool FExists = false;
  UInt64 FOwner = 0, FGroup = 0;
  Cardinal FMode = 0;
  bool FDone = false;
};

// Runs Work(TStream*) on a stream that writes FileName anew (see
// TFileSave): the file is replaced only once Work has returned and every
// byte has reached the new file; when Work raises or a write fails, the
// old file stays whole and the error goes on.
template <class Work>
void SaveFileWith(std::string_view FileName, Work&& work) {
  TFileSave save(FileName);
  {
    THandleStream* stream = Create<THandleStream>(save.Handle());
    TFinally free([stream] { stream->Free(); });
    work(stream);
  }
  save.Commit();
}

}  // namespace rtl
