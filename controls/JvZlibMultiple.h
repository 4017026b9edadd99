// The reader of multi-file archives: entries of a relative folder, a file
// name and one zlib stream each, stored back to back to the end of the file
// (see ExtractArchiveStream for the layout). Only reading exists; the
// writing side's properties are kept so that stored descriptions load.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "controls/JvComponentBase.h"
#include "controls/JvTypes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Streams.h"

namespace controls {

using TFileBeforeWriteEvent = rtl::TMethod<rtl::TObject*, const std::string&, bool&>;
using TFileAfterWriteEvent = rtl::TMethod<rtl::TObject*, const std::string&, rtl::Cardinal>;
using TProgressEvent = rtl::TMethod<rtl::TObject*, rtl::Int64, rtl::Int64>;
using TFileEvent = rtl::TMethod<rtl::TObject*, const std::string&>;

class TJvZlibMultiple : public TJvComponent {
  RTL_DECLARE_CLASS(TJvZlibMultiple, TJvComponent)
 public:
  explicit TJvZlibMultiple(rtl::TComponent* AOwner) : TJvComponent(AOwner) {}

  // Opens FileName for reading (writes by others denied), unpacks it with
  // ExtractArchiveStream, closes it (also on failure), then fires
  // OnCompletedAction.
  void ExtractArchive(const std::string& FileName, const std::string& Directory, bool Overwrite, bool KeepPaths);

  // Unpacks every entry from the stream's position to its end into
  // Directory (the current folder when empty). Each entry is
  //   DirLength (1 byte), Dir, NameLength (1 byte), Name,
  //   UnpackedSize (4 bytes), CompressedSize (4 bytes), Data,
  // integers little-endian, Data one zlib stream (none for size 0: an empty
  // file). Dir is created under Directory when ForceDirectoriesFlag is set
  // (also when KeepPaths is false, which drops it from the target). With
  // Overwrite false an existing target is skipped without events.
  // Stored '\' separators count as '/'. Directory is opened once, as
  // named (a link in its name is the caller's choice); everything below it
  // is reached from its descriptor. An entry whose folder or name is
  // absolute, has a ".." part, or meets a symbolic link below Directory
  // (wherever it leads) raises EJclCompressionError "... would be written
  // outside the target folder" before anything of it is written, as do a
  // name with a separator or control character and an entry cut off by the
  // end of the archive; corrupt data raises zlib's verdict. A file is
  // unpacked as a new file under a name of the reader's own and takes its
  // name only when whole: an existing one of its name is replaced then,
  // never written in place (no other name of it changes), and stays as it
  // was when its entry fails. Files unpacked before the failure stay.
  void ExtractArchiveStream(rtl::TStream* Stream, const std::string& Directory, bool Overwrite, bool KeepPaths);
  // The same into the folder held open as Folder (the caller's, left open),
  // which Directory names in the events and messages.
  void ExtractArchiveStreamInto(rtl::TStream* Stream, rtl::THandle Folder, const std::string& Directory,
                                bool Overwrite, bool KeepPaths);
  void ExtractArchiveInto(const std::string& FileName, rtl::THandle Folder, const std::string& Directory,
                          bool Overwrite, bool KeepPaths);
  // Where an entry's file is unpacked: the folder Dir ("/" separators, ""
  // for the target folder itself) as the caller holds it, a descriptor of
  // its own the reader closes, or -1 with errno set (ELOOP refuses the
  // entry as outside the target folder). Unset, Dir is opened from the
  // target folder's descriptor. It may raise, which ends the extraction.
  using TEntryFolderFunc = std::function<rtl::THandle(const std::string& Dir)>;
  void SetEntryFolder(TEntryFolderFunc Value) { FEntryFolder = std::move(Value); }
  // The file the last entry unpacked, as written (through its descriptor,
  // before it was closed), while OnDecompressedFile runs for it; unknown
  // for an entry not written.
  const rtl::TFileIdentity& LastFileWritten() const noexcept { return FLastFileWritten; }

  bool StorePaths() const noexcept { return FStorePaths; }
  void SetStorePaths(bool Value) noexcept { FStorePaths = Value; }
  bool IgnoreExclusive() const noexcept { return FIgnoreExclusive; }
  void SetIgnoreExclusive(bool Value) noexcept { FIgnoreExclusive = Value; }
  rtl::Integer CompressionLevel() const noexcept { return FCompressionLevel; }
  void SetCompressionLevel(rtl::Integer Value) noexcept { FCompressionLevel = Value; }
  bool ForceDirectoriesFlag() const noexcept { return FForceDirectoriesFlag; }
  void SetForceDirectoriesFlag(bool Value) noexcept { FForceDirectoriesFlag = Value; }

  TFileBeforeWriteEvent OnDecompressingFile() const noexcept { return FOnDecompressingFile; }
  void SetOnDecompressingFile(TFileBeforeWriteEvent Value) noexcept { FOnDecompressingFile = Value; }
  TFileAfterWriteEvent OnDecompressedFile() const noexcept { return FOnDecompressedFile; }
  void SetOnDecompressedFile(TFileAfterWriteEvent Value) noexcept { FOnDecompressedFile = Value; }
  TProgressEvent OnProgress() const noexcept { return FOnProgress; }
  void SetOnProgress(TProgressEvent Value) noexcept { FOnProgress = Value; }
  TFileEvent OnCompressingFile() const noexcept { return FOnCompressingFile; }
  void SetOnCompressingFile(TFileEvent Value) noexcept { FOnCompressingFile = Value; }
  TFileEvent OnCompressedFile() const noexcept { return FOnCompressedFile; }
  void SetOnCompressedFile(TFileEvent Value) noexcept { FOnCompressedFile = Value; }
  rtl::TNotifyEvent OnCompletedAction() const noexcept { return FOnCompletedAction; }
  void SetOnCompletedAction(rtl::TNotifyEvent Value) noexcept { FOnCompletedAction = Value; }

 protected:
  // Fires OnProgress when it is assigned.
  virtual void ReportProgress(rtl::Int64 Position, rtl::Int64 Total);

  // Tested between chunks: stop after the current one, or sleep until the
  // pause is lifted.
  std::atomic<bool> FStopRequested{false};
  std::atomic<bool> FPauseRequested{false};

 private:
  // Root is the target folder's descriptor, opened by OpenRoot at the first
  // entry while it is -1.
  void Extract(rtl::TStream* Stream, rtl::THandle& Root, const std::string& Directory, bool Overwrite,
               bool KeepPaths, const std::function<void()>& OpenRoot);

  bool FStorePaths = true;
  bool FIgnoreExclusive = false;
  rtl::Integer FCompressionLevel = -1;
  bool FForceDirectoriesFlag = true;
  TFileBeforeWriteEvent FOnDecompressingFile;
  TFileAfterWriteEvent FOnDecompressedFile;
  TProgressEvent FOnProgress;
  TFileEvent FOnCompressingFile;
  TFileEvent FOnCompressedFile;
  rtl::TNotifyEvent FOnCompletedAction;
  rtl::TFileIdentity FLastFileWritten;
  TEntryFolderFunc FEntryFolder;
};

// Registers the published properties.
void InitializeJvZlibMultiple();
void FinalizeJvZlibMultiple();

}  // namespace controls
