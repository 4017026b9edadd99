// The run's writes to the output folder. Every byte goes through the
// runtime's file layer (rtl::FileWrite), so a full disk, real or a test's,
// is met the same way on every path; a file that cannot be written whole is
// removed, and the error names it with the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysTypes.h"

namespace app {

// The system's words for an errno value.
std::string SystemErrorText(int Errno);

// Writes all Count bytes of Data to the open file Fd, which is Path.
// Raises EWriteError "Cannot write file "<Path>". <reason>" when the system
// refuses some.
void WriteAll(int Fd, const void* Data, size_t Count, const std::string& Path);
// The same at Offset in the file, its position left alone.
void WriteAllAt(int Fd, const void* Data, size_t Count, uint64_t Offset, const std::string& Path);

// Reads the open file Fd (Size bytes by its look) into Bytes, what it holds
// up to its end; false when that is more than Size bytes (EFBIG: it grew
// since it was looked at) or it cannot be read.
bool ReadSized(int Fd, size_t Size, std::string& Bytes);

// ""<Link>" is a link: a Split writes nothing through a link", and raised
// as EInOutError.
std::string LinkInTheWayText(const std::string& Link);
[[noreturn]] void RaiseLinkInTheWay(const std::string& Link);
// ""<Folder>" was moved or replaced while the Split removed the earlier
// tiles in it": the removal stops there, and leaves the rest where it went.
std::string RemovalMovedText(const std::string& Folder);
// ""<Path>" is a FIFO, not a folder: a Split makes a folder of that name",
// for what stands where the Split makes or enters a folder; Kind as
// TFileIdentity's KindName.
std::string NotAFolderText(const std::string& Path, const char* Kind);
// ""<Path>" is a FIFO, not a file: a Split writes a file of that name", for
// what stands where the Split writes a file; Kind as TFileIdentity's
// KindName.
std::string NotAFileText(const std::string& Path, const char* Kind);

// The names of a folder's path below the output folder, one at a time from
// From: "a//b/" gives "a", then "b"; empty names are passed over.
class TPathParts {
 public:
  explicit TPathParts(std::string Path, size_t From = 0) : FPath(std::move(Path)), FFrom(From) {}
  // The next name; false past the last.
  bool Next(std::string& Part);
  // The length of the path up to the end of the last name given.
  size_t End() const { return FEnd; }

 private:
  std::string FPath;
  size_t FFrom;
  size_t FEnd = 0;
};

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
//
// The folders below it that files are made, read and removed in are held
// open once opened (the most recently used, so each level's while it is
// written), so a file costs one open in its folder, not a walk from the
// top. A folder held is the one written in, whatever another process does
// to its name: CheckHeldFolders tells whether each is still where the run
// opened it.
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

  // The folder Folder (Path() or below it, with or without its "/"), opened
  // afresh from the top, owned by the caller. A link on the way raises;
  // with Create a missing folder is made (its failure raises EInOutError
  // "Cannot create folder "<folder>". <reason>", or NotAFolderText when
  // something else has its name), without it a missing one
  // gives no descriptor (errno set).
  THeldFile OpenFolder(const std::string& Folder, bool Create) const;
  // Folder and the folders on its way made where missing and held; raises
  // as OpenFolder with Create.
  void MakeFolder(const std::string& Folder) const;
  // The folder Folder as the run holds it (reached from the folders held,
  // so the one CheckHeldFolders looks at), in a descriptor of the caller's
  // own; a link on the way raises as OpenFolder, a missing folder gives no
  // descriptor (errno set).
  THeldFile HeldFolder(const std::string& Folder) const;
  // Raises EInOutError when a folder held (or let go of since the last
  // check) is no longer where the run opened it: a link there names the
  // link (as RaiseLinkInTheWay), anything else ""<folder>" was moved or
  // replaced while the Split wrote in it". What the run wrote there went
  // where the folder went, so no run may be told complete over it. With
  // All false, only the folders used since the last check (and those on
  // their way) are looked at.
  void CheckHeldFolders(bool All = true) const;
  // Lets go of the folders held: those another routine removed must not be
  // written in.
  void ForgetFolders() const;
  // File as a new empty file open for writing (and reading, with Read),
  // its folder there already. Raises for a link (on the way or at its
  // name) and EFCreateError "Cannot create file "<File>". <reason>" when it
  // cannot be made (the reason says what stands at its name when that is no
  // file). Made gets the new file's identity.
  THeldFile CreateFile(const std::string& File, rtl::TFileIdentity* Made = nullptr, bool Read = false) const;
  // The plain file File with the access of Mode (fmOpenRead, ...); no
  // descriptor, with errno set, when it is missing or anything but a plain
  // file (ELOOP for a link there or on the way, whose name goes to Link
  // when given). A FIFO is never waited on. Identity gets the file opened.
  THeldFile OpenFile(const std::string& File, rtl::Cardinal Mode, std::string* Link = nullptr,
                     rtl::TFileIdentity* Identity = nullptr) const;
  // File made whole with Size bytes of Data, as CreateFile makes it; a file
  // that cannot be written whole is removed, and the error names it.
  void WriteWholeFile(const std::string& File, const void* Data, size_t Size,
                      rtl::TFileIdentity* Made = nullptr) const;
  // The bytes of the plain file File; false when it is not one, cannot be
  // read whole or holds more than Limit bytes (EFBIG: nothing of it is
  // read). Identity gets the file read.
  bool ReadWholeFile(const std::string& File, std::string& Bytes, rtl::TFileIdentity* Identity = nullptr,
                     size_t Limit = SIZE_MAX) const;
  // The same, only for a file of one of Sizes bytes: one of any other size
  // is not read at all (false, errno EFBIG).
  bool ReadFileOfSize(const std::string& File, const std::vector<size_t>& Sizes, std::string& Bytes,
                      rtl::TFileIdentity* Identity = nullptr) const;
  // What stands at File, a link itself; false when nothing does, or when a
  // link on the way keeps it from view.
  bool Identity(const std::string& File, rtl::TFileIdentity& Identity) const;
  // Removes the plain file File, only while it is Expected when given;
  // without Expected (a file of an earlier run's), only from a folder still
  // where the run opened it.
  bool DeleteFile(const std::string& File, const rtl::TFileIdentity* Expected = nullptr) const;
  // Removes File only as the very file Expected holding *Bytes when given
  // (see rtl::RemoveFileIfUnchanged): moved aside to a name of the Split's
  // own, checked there, removed or put back. A file that cannot be put back
  // stays under the name Aside gets. Nothing goes from a folder moved or
  // replaced since the run opened it (rrKept).
  rtl::TRemoveResult RemoveIfUnchanged(const std::string& File, const rtl::TFileIdentity& Expected,
                                       const std::string* Bytes, std::string* Aside = nullptr) const;
  // Removes the empty folder Folder.
  bool RemoveFolder(const std::string& Folder) const;
  // Renames From to To in the same folder, replacing a plain file there,
  // only while From is Expected; false with errno set when it cannot.
  bool RenameFile(const std::string& From, const std::string& To, const rtl::TFileIdentity& Expected) const;
  // The first link on the way to File (its folders below Path(), then File
  // itself), looked at afresh from the top; "" when none is.
  std::string LinkOnTheWay(const std::string& File) const;
  // Why the run cannot write the file File: a link on the way or at its
  // name (LinkInTheWayText), anything but a folder at a folder's name on
  // the way (NotAFolderText), or anything but a plain file there
  // (NotAFileText); "" when nothing is in the way.
  std::string InTheWay(const std::string& File) const;
  // Why the run cannot make or enter the folder Folder and those on its
  // way, looked at afresh from the top: a link, or anything but a folder
  // (a file, a FIFO, a device) at one of their names; "" when nothing is in
  // the way (a folder missing is made).
  std::string FolderInTheWay(const std::string& Folder) const;

 private:
  struct THeld;
  using THeldPtr = std::shared_ptr<const THeld>;
  // A folder's descriptor as the caller uses it: the held folder's, or the
  // output folder's own (no Held).
  struct TFolderRef {
    THeldPtr Held;
    rtl::THandle Fd = -1;
    explicit operator bool() const { return Fd >= 0; }
  };
  // File's name below Path(); raises for one that is not below it.
  std::string Below(const std::string& File) const;
  // The folder Below (a name below Path(), "" for Path() itself), held;
  // none with errno set when it cannot be opened (or made, with Create),
  // *FailedPart the length of Below up to the part that failed.
  TFolderRef Hold(const std::string& Below, bool Create, size_t* FailedPart = nullptr) const;
  // The folder of File and File's last name, held (nothing made); a link
  // on the way raises when Raise, else gives no descriptor with errno ELOOP
  // and the link's name in *Link.
  TFolderRef FolderOf(const std::string& File, std::string& Name, bool Raise, std::string* Link = nullptr) const;
  // "" when Held is still where it was opened, else why not.
  std::string Moved(const THeld& Held) const;
  // "" when Folder and those on its way are still where the run opened
  // them, else why not (the folder moved named).
  std::string MovedOnTheWay(const TFolderRef& Folder) const;
  bool InPlace(const TFolderRef& Folder) const;
  // Folder (the program's name) could not be made or opened with Error:
  // raises naming what stands there, or with the system's reason.
  [[noreturn]] void RaiseFolderError(const std::string& Folder, int Error) const;

  rtl::THandle FHandle = -1;
  std::string FPath;
  mutable std::mutex FLock;  // what follows
  struct TEntry {
    THeldPtr Held;
    uint64_t Used = 0;
  };
  mutable std::unordered_map<std::string, TEntry> FHeld;
  mutable uint64_t FUses = 0;
  mutable uint64_t FChecked = 0;  // FUses at the last check
  mutable std::vector<THeldPtr> FLetGo;  // let go of since the last check
};

// One Split at a time in an output folder, whichever process and whichever
// user runs it: an advisory lock (flock) on a file in the folder, held for
// the whole run. The system drops it with the process, so a crash leaves no
// folder locked; the file goes when the lock is released when the run made
// it, and one that was there (a crash left it, or it is the user's) serves
// the next run's lock and stays. The lock file is readable by
// everyone, whatever the umask. The lock is taken on a descriptor open for
// reading and writing where the user may write the file (a file system
// that keeps flock as byte-range locks, NFS, grants an exclusive one only
// so), else on one open for reading, so every user who may write the
// folder can take it where locks are the system's own.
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

  // A lock file this attempt made goes again when the lock is refused.
  TResult Take(const TOutputFolder& Folder);
  bool Held() const { return FFd >= 0; }
  // The errno of olNoLock.
  int Error() const { return FError; }
  // Removes the lock file, through the folder's descriptor, only when this
  // run made it, while its name is still that file, empty, with no other
  // name: one deleted by hand and made again by another run is that run's,
  // and a file that was there before (the user's, or one a crashed run
  // left) is not this run's.
  void Release() noexcept;

  // The lock file's name in the folder.
  static constexpr const char* FileName = ".tesselor-split.lock";

  // Tests stand a file system whose locks follow other rules: every lock
  // and unlock goes through Call (flock's arguments and result). Null (the
  // default) is the system's flock.
  using TLockCall = int (*)(int Fd, int Operation);
  static void SetLockCall(TLockCall Call);

 private:
  int FFd = -1;
  int FFolder = -1;  // the folder's descriptor, for the release
  rtl::TFileIdentity FMade;  // the lock file, when this run made it
  int FError = 0;
};

}  // namespace app
