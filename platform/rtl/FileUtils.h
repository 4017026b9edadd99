// File names and files. Paths use '/' and folder names given with a
// trailing delimiter end in '/'. Names are in the system code page and pass
// to the kernel as UTF-8; a name that cannot be represented fails like a
// missing file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/SysTypes.h"

namespace rtl {

constexpr char PathDelim = '/';
constexpr char PathSep = ':';

// ---- names -----------------------------------------------------------------

std::string ExtractFilePath(std::string_view FileName);  // "a/b/c.txt" -> "a/b/"
std::string ExtractFileDir(std::string_view FileName);   // "a/b/c.txt" -> "a/b"
std::string ExtractFileName(std::string_view FileName);  // "a/b/c.txt" -> "c.txt"
std::string ExtractFileExt(std::string_view FileName);   // "a/b/c.txt" -> ".txt"
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
std::string IncludeTrailingPathDelimiter(std::string_view S);
std::string ExcludeTrailingPathDelimiter(std::string_view S);
bool IsPathDelimiter(std::string_view S, Integer Index) noexcept;  // 1-based
// An absolute name without "." and ".." parts, relative names taken from
// the current folder; symbolic links are not resolved.
std::string ExpandFileName(std::string_view FileName);

// ---- files and folders ------------------------------------------------------

bool FileExists(std::string_view FileName);  // anything but a folder
bool DirectoryExists(std::string_view Directory);
// Creates the folder and every missing parent; false when one cannot be made.
// An empty name raises EInOutError "Unable to create directory".
bool ForceDirectories(std::string_view Dir);
bool CreateDir(std::string_view Dir);
bool RemoveDir(std::string_view Dir);
bool DeleteFile(std::string_view FileName);
// Fails when NewName exists: a rename never replaces another file.
bool RenameFile(std::string_view OldName, std::string_view NewName);
std::string GetCurrentDir();
bool SetCurrentDir(std::string_view Dir);
// The last modification as a DOS date (-1 for a missing file), or as a
// TDateTime.
Integer FileAge(std::string_view FileName);
bool FileAge(std::string_view FileName, TDateTime& FileDateTime);

// ---- handles ---------------------------------------------------------------

using THandle = Integer;  // a file descriptor; -1 when an open fails

constexpr Word fmCreate = 0xFFFF;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

// Opens an existing file with an access mode (low bits) and a share mode:
// within the process, an open that conflicts with the share modes of the
// opens already holding the file fails with ERROR_SHARING_VIOLATION
// (compatibility and exclusive modes deny both reading and writing to
// others). Folders cannot be opened.
// Failures of these functions set the system's last error
// (GetLastOSError(), win::GetLastError()); -1 or false tells they failed.
THandle FileOpen(std::string_view FileName, Cardinal Mode);
// Creates or truncates a file for reading and writing, shared with no one;
// Rights are the permissions of a new file (before the umask).
THandle FileCreate(std::string_view FileName, Integer Rights = 0666);
THandle FileCreate(std::string_view FileName, Cardinal Mode, Integer Rights);
Integer FileRead(THandle Handle, void* Buffer, Integer Count);
// Writes all Count bytes unless the system refuses; the bytes written, or
// -1 when none could be. A write that stops short has set the last error
// (and errno).
Integer FileWrite(THandle Handle, const void* Buffer, Integer Count);
// Tests stand a disk that fills in for the real one: every FileWrite asks
// the hook first with its handle and byte count (from any thread), and the
// disk takes as many bytes as it answers. Fewer than asked: those are
// written and the write fails with ENOSPC, as on a full disk. Null (the
// default) takes every byte.
using TFileWriteHook = Integer (*)(THandle Handle, Integer Count);
void SetFileWriteHook(TFileWriteHook Hook);
// FileWrite at Offset, the file's position left as it is (so threads may
// write parts of one file at once); the hook is asked as by FileWrite.
Integer FileWriteAt(THandle Handle, const void* Buffer, Integer Count, Int64 Offset);
// Origin 0 start, 1 current, 2 end; the new position, -1 on failure.
Int64 FileSeek(THandle Handle, Int64 Offset, Integer Origin);
bool FileTruncate(THandle Handle, Int64 Size);
void FileClose(THandle Handle);
// Closes Handle; false, with the last error set, when the system reports
// that data written through it did not reach the file (a network file
// system may tell a failed write only then). The handle is closed either
// way.
bool FileCloseChecked(THandle Handle);
// Tests stand a file system whose close reports a failed write: every
// FileCloseChecked asks the hook with its handle (before closing it), and an
// answer of false makes the close fail with EIO once the handle is closed.
// Null (the default) leaves every close to the system.
using TFileCloseHook = bool (*)(THandle Handle);
void SetFileCloseHook(TFileCloseHook Hook);
Integer FileGetDate(THandle Handle);

// ---- below a folder held open ---------------------------------------------
// Everything below a folder held open is reached from its descriptor, never
// by a path again: each folder opened from its parent's descriptor, each
// file created, opened, looked at and removed by its one name in its
// folder's. No symbolic link below the folder is followed: one met fails
// with ELOOP, whatever it leads to. Name is one name (no '/') unless said;
// the handles are plain descriptors, closed with FileClose. Failures give -1
// or false with errno and the system's last error set.

// What stands at a name: the link itself, not what it leads to.
struct TFileIdentity {
  UInt64 Device = 0;
  UInt64 Inode = 0;
  Cardinal Mode = 0;  // st_mode
  UInt64 Links = 0;   // names the file has
  Int64 Size = 0;
  Int64 Modified = 0;  // the last modification, in nanoseconds
  bool Known() const { return Inode != 0 || Device != 0; }
  bool SameFile(const TFileIdentity& Other) const { return Device == Other.Device && Inode == Other.Inode; }
  // The same file, neither written nor cut since Other was taken of it (as
  // far as its size and modification time tell).
  bool Unchanged(const TFileIdentity& Other) const {
    return SameFile(Other) && Size == Other.Size && Modified == Other.Modified;
  }
  bool IsFile() const;
  bool IsFolder() const;
  bool IsLink() const;
  // "a folder", "a FIFO", "a device", "a socket", "a link" or "a file".
  const char* KindName() const;
};
bool FileIdentityAt(THandle Folder, std::string_view Name, TFileIdentity& Identity);
bool FileIdentityOf(THandle Handle, TFileIdentity& Identity);

// Opens Path for reading its entries as the caller names it (a link on the
// way is the caller's choice and followed).
THandle FolderOpen(std::string_view Path);
// The folder Path below Folder, its parts joined by '/', each opened from
// the last with O_DIRECTORY | O_NOFOLLOW; with Create a missing part is
// made (0777 before the umask). An empty Path opens Folder again. On
// failure *FailedPart (when given) is the length of Path up to the end of
// the part that failed.
THandle FolderOpenAt(THandle Folder, std::string_view Path, bool Create = false,
                     size_t* FailedPart = nullptr);
// Name in Folder as a new empty file open for writing, and reading too with
// Read (Rights before the umask): a plain file of that name is unlinked
// first, never truncated, so no other name of it changes. Anything else
// there stays and the create fails: ELOOP for a link, EISDIR for a folder,
// EEXIST for the rest.
THandle FileCreateAt(THandle Folder, std::string_view Name, Integer Rights = 0666, bool Read = false);
// Opens the plain file Name in Folder with the access of Mode (fmOpenRead,
// fmOpenWrite, fmOpenReadWrite); never through a link (ELOOP), and never
// waiting on a FIFO or a device: anything but a plain file fails (EISDIR
// for a folder, EINVAL for the rest). The descriptor keeps O_NONBLOCK,
// which a plain file's reads and writes do not heed. With Identity, the
// file opened.
THandle FileOpenAt(THandle Folder, std::string_view Name, Cardinal Mode, TFileIdentity* Identity = nullptr);
// Opens Path for reading as the caller names it (a link in it is the
// caller's choice), never waiting on a FIFO or a device: anything but a
// plain file fails (EISDIR for a folder, EINVAL for the rest), its mode
// in *Mode when given. The descriptor keeps O_NONBLOCK (see FileOpenAt).
THandle FileOpenPlain(std::string_view Path, Cardinal* Mode = nullptr);
// Removes Name from Folder, a link itself but never a folder; with Expected,
// only while the name is still that file (the same device and inode).
bool DeleteFileAt(THandle Folder, std::string_view Name, const TFileIdentity* Expected = nullptr);
// Removes Name from Folder only as the very file Expected (the same file,
// size and modification time) holding *Bytes (when given), nothing else:
// it is first moved into a new folder of this process's own in Folder
// (".removing-<process>-<n>", mode 0700, which no other user can enter),
// checked there through a descriptor, unlinked there when it is that file,
// and moved back to Name when it is not; the folder then goes. rrRemoved:
// removed; rrKept: not that file, left at Name (or never moved); rrLeftAside:
// not that file, and another has taken Name since, so it stays in the
// folder, under the name *Aside gets ("<folder>/<Name>"); rrRefused: the
// system would not let it be moved (a file of another user's in a sticky
// folder, a folder this user may not write), the last error says why.
enum TRemoveResult : Byte { rrRemoved, rrKept, rrLeftAside, rrRefused };
TRemoveResult RemoveFileIfUnchanged(THandle Folder, std::string_view Name, const TFileIdentity& Expected,
                                    const std::string* Bytes = nullptr, std::string* Aside = nullptr);
// Removes the empty folder Name from Folder (a link is no folder: ENOTDIR).
bool RemoveDirAt(THandle Folder, std::string_view Name);
// Renames OldName to NewName in Folder, replacing a plain file of that
// name; a link or a folder there stays and the rename fails (ELOOP,
// EISDIR). With Expected, only while OldName is still that file.
bool RenameFileAt(THandle Folder, std::string_view OldName, std::string_view NewName,
                  const TFileIdentity* Expected = nullptr);

// ---- searching -------------------------------------------------------------

constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;  // names starting with '.'
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faAnyFile = 0x3F;

struct TSearchRec {
  Integer Time = 0;  // DOS date of the last modification
  Int64 Size = 0;
  Integer Attr = 0;
  std::string Name;
  Integer ExcludeAttr = 0;
  std::shared_ptr<void> FindHandle;
};

// Path: a folder and a mask with '*' and '?' ("dir/*.jpg"), matched without
// regard to case. Plain files always match; folders and hidden names only
// when Attr asks for them ("." and ".." included). Entries come in name
// order. Returns 0, or a system error code: 2 (file not found) when nothing
// matches, 3 (path not found) for a missing folder, 18 (no more files) when
// FindNext has given them all.
Integer FindFirst(std::string_view Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

}  // namespace rtl
