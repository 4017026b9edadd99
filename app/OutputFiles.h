// The run's writes to the output folder. Every byte goes through the
// runtime's file layer (rtl::FileWrite), so a full disk, real or a test's,
// is met the same way on every path; a file that cannot be written whole is
// removed, and the error names it with the system's reason.
#pragma once

#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysTypes.h"

namespace app {

// The system's words for an errno value.
std::string SystemErrorText(int Errno);

// Writes all Count bytes of Data to the open file Fd, which is Path.
// Raises EWriteError "Cannot write file "<Path>". <reason>" when the system
// refuses some.
void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path);

// ""<Link>" is a link: a Split writes nothing through a link", and raised
// as EInOutError.
std::string LinkInTheWayText(const std::string& Link);
[[noreturn]] void RaiseLinkInTheWay(const std::string& Link);

// A descriptor, closed when it goes.
class THeldFile {
 public:
  explicit THeldFile(rtl::THandle Handle = -1) : FHandle(Handle) {}
  ~THeldFile() { Close(); }
  THeldFile(THeldFile&& Other) noexcept : FHandle(Other.Release()) {}
  THeldFile& operator=(THeldFile&& Other) noexcept;
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  rtl::THandle Get() const { return FHandle; }
  explicit operator bool() const { return FHandle >= 0; }
  rtl::THandle Release() {
    const rtl::THandle handle = FHandle;
    FHandle = -1;
    return handle;
  }
  void Close() noexcept;

 private:
  rtl::THandle FHandle;
};

// The output folder is the user's at every moment of a Split. The folder
// the user chose is opened once, as named (a link in that name was the
// user's choice and is followed); everything below it is reached from its
// descriptor, never by a path again: each folder opened from its parent's
// without following a link, each file created, opened, compared and
// removed by its name in its folder's descriptor. A link met below it is
// never entered nor written through, wherever it leads: what the run was
// doing there is refused (RaiseLinkInTheWay, naming the link). A file the
// run writes is a new file: one of its name goes first, never written in
// place, so no other name of it changes. Files and folders are named by
// the program's full names (Path() and what lies below it), as messages
// name them; the descriptors may be used from any thread.
class TOutputFolder {
 public:
  TOutputFolder() = default;
  ~TOutputFolder() { Close(); }
  TOutputFolder(const TOutputFolder&) = delete;
  TOutputFolder& operator=(const TOutputFolder&) = delete;

  // Opens Folder (the program's name, ending in "/"); false with the
  // system's last error set when it cannot.
  bool Open(const std::string& Folder);
  void Close() noexcept;
  bool IsOpen() const { return FHandle >= 0; }
  const std::string& Path() const { return FPath; }
  rtl::THandle Handle() const { return FHandle; }

  // The folder Folder (Path() or below it, with or without its "/"). A
  // link on the way raises; with Create a missing folder is made (its
  // failure raises EInOutError "Cannot create folder "<folder>". <reason>"),
  // without it a missing one gives no descriptor (errno set).
  THeldFile OpenFolder(const std::string& Folder, bool Create) const;
  // File as a new empty file open for writing, its folder there already.
  // Raises for a link (on the way or at its name) and EFCreateError
  // "Cannot create file "<File>". <reason>" when it cannot be made. Made
  // gets the new file's identity.
  THeldFile CreateFile(const std::string& File, rtl::TFileIdentity* Made = nullptr) const;
  // The plain file File with the access of Mode (fmOpenRead, ...); no
  // descriptor, with errno set, when it is missing or anything but a plain
  // file (ELOOP for a link there or on the way, whose name goes to Link
  // when given). A FIFO is never waited on.
  THeldFile OpenFile(const std::string& File, rtl::Cardinal Mode, std::string* Link = nullptr) const;
  // File made whole with Size bytes of Data, as CreateFile makes it; a file
  // that cannot be written whole is removed, and the error names it.
  void WriteWholeFile(const std::string& File, const void* Data, size_t Size,
                      rtl::TFileIdentity* Made = nullptr) const;
  // The bytes of the plain file File; false when it is not one or cannot be
  // read whole. Identity gets the file read.
  bool ReadWholeFile(const std::string& File, std::string& Bytes, rtl::TFileIdentity* Identity = nullptr) const;
  // What stands at File, a link itself; false when nothing does, or when a
  // link on the way keeps it from view.
  bool Identity(const std::string& File, rtl::TFileIdentity& Identity) const;
  // Removes the plain file File, only while it is Expected when given.
  bool DeleteFile(const std::string& File, const rtl::TFileIdentity* Expected = nullptr) const;
  // Removes the empty folder Folder.
  bool RemoveFolder(const std::string& Folder) const;
  // Renames From to To in the same folder, replacing a plain file there,
  // only while From is Expected; false with errno set when it cannot.
  bool RenameFile(const std::string& From, const std::string& To, const rtl::TFileIdentity& Expected) const;
  // The first link on the way to File (its folders below Path(), then File
  // itself); "" when none is.
  std::string LinkOnTheWay(const std::string& File) const;

 private:
  // File's name below Path(); raises for one that is not below it.
  std::string Below(const std::string& File) const;
  // The folder of File and File's last name, the folder opened (nothing
  // made); a link on the way raises when Raise, else gives no descriptor
  // with errno ELOOP and the link's name in *Link.
  THeldFile FolderOf(const std::string& File, std::string& Name, bool Raise, std::string* Link = nullptr) const;

  rtl::THandle FHandle = -1;
  std::string FPath;
};

// One Split at a time in an output folder, whichever process and whichever
// user runs it: an advisory lock (flock) on a file in the folder, held for
// the whole run. The system drops it with the process, so a crash leaves no
// folder locked; the file goes when the lock is released, and one a crash
// left is taken over by the next run. The lock file is readable by
// everyone, whatever the umask, and the lock is taken on a descriptor open
// for reading, so every user who may write the folder can take it.
class TOutputLock {
 public:
  enum TResult : rtl::Byte {
    olTaken,    // this run holds the folder
    olBusy,     // another Split holds it
    olNoLock,   // no lock can be had there (a lock file that cannot be
                // opened or made, a file system without locks): no run can
                // tell it is alone, so none goes (Error() says why)
    olInTheWay, // something that is not a plain file (a folder, a link, a
                // FIFO) has the lock file's name
  };
  TOutputLock() = default;
  ~TOutputLock() { Release(); }
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;

  TResult Take(const TOutputFolder& Folder);
  // The errno of olNoLock.
  int Error() const { return FError; }
  // Removes the lock file, through the folder's descriptor, only while its
  // name is still the file held and the file has no other name: one
  // deleted by hand and made again by another run is that run's, and a
  // name another file has is not the Split's.
  void Release() noexcept;

  // The lock file's name in the folder.
  static constexpr const char* FileName = ".tesselor-split.lock";

 private:
  int FFd = -1;
  int FFolder = -1;  // the folder's descriptor, for the release
  int FError = 0;
};

}  // namespace app
