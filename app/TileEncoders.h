// Level-0 JPEG tiles encoded on worker threads while the scan-line loop
// goes on: each closed row of tiles is one batch, and the loop waits for
// a batch only before it reuses that row's buffers or ends level 0. A tile
// comes from memory (a row buffer the loop leaves alone until its batch is
// done) or from its raw file, which is read back and deleted.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysTypes.h"

namespace app {

class TOutputFolder;
class THeldFile;

// A JPEG tile compressed a few lines at a time, as its lines are read:
// the JPEG data goes to BaseName + ".raw" (a temporary, as a raw tile is)
// and the file is renamed BaseName + ".jpg" once finished. The bytes are
// those of the tile encoded whole. Freed unfinished, its file is closed
// and left for the caller to delete.
struct TTileStream;
struct TTileStreamFree {
  void operator()(TTileStream* Stream) const noexcept;
};
using TTileStreamPtr = std::unique_ptr<TTileStream, TTileStreamFree>;
// The identity of the file a tile stream writes.
rtl::TFileIdentity TileStreamFile(const TTileStream& Stream);

// One tile to encode: BaseName + ".jpg" from Rows lines of Width x Height
// R, G, B pixels at Pixels (rows past Rows black), or from BaseName +
// ".raw" when Pixels is null. With RawRows, the tile's first RawRows lines
// are in the raw file and the Rows at Pixels follow them.
// With WriteRaw it is no tile but a part of one: Bytes at Pixels go into
// the existing BaseName + ".raw" at Offset. With Stream, Rows lines at
// Pixels go into the tile's stream (started when null), which Last
// finishes (lines missing up to Height black). Raw is the raw file's
// identity when it is known: the file is read, written and removed only
// while its name is still that file. RawFile, when given, is that file
// held open (for reading and writing) since it was made: its parts are
// written and it is read back through it, at their places, with no open
// of its own.
struct TTileJob {
  std::string BaseName;
  const uint8_t* Pixels = nullptr;
  rtl::Integer Width = 0;
  rtl::Integer Height = 0;
  rtl::Integer Rows = 0;
  rtl::Integer RawRows = 0;
  bool WriteRaw = false;
  size_t Offset = 0;
  size_t Bytes = 0;
  TTileStreamPtr* Stream = nullptr;
  bool Last = false;
  rtl::TFileIdentity Raw;
  std::shared_ptr<const THeldFile> RawFile;
};

// Memory one tile stream takes, about (libjpeg's buffers and the file's).
constexpr size_t TileStreamBytes = size_t(48) << 10;
// The file buffer of a tile stream.
constexpr size_t TileStreamFileBuffer = size_t(8) << 10;

// A tile that cannot be written ends the run, with its name (once): the
// reason without the file layer's own naming of Path, or of Temporary (the
// raw file a JPG or PNG tile is made from, which is the run's business,
// not the user's).
[[noreturn]] void RaiseTileError(const std::string& Path, const std::exception& Error,
                                 const std::string& Temporary = std::string());

// Reads BaseName + ".raw" in Output into Buffer (its size is the tile's);
// bytes past a short read are zero. Returns how many were read. With Raw
// known, the file must still be that one.
size_t ReadRawTile(const TOutputFolder& Output, const std::string& BaseName, std::vector<uint8_t>& Buffer,
                   const rtl::TFileIdentity& Raw = rtl::TFileIdentity());
// The same from the raw file held open as Fd, which is Path.
size_t ReadRawTileFrom(int Fd, const std::string& Path, std::vector<uint8_t>& Buffer);

// The raw file Path in Output opened with Mode (fmOpenRead, fmOpenWrite);
// raises naming it when it cannot be, or is no longer Raw (when known).
THeldFile OpenRawTile(const TOutputFolder& Output, const std::string& Path, rtl::Cardinal Mode,
                      const rtl::TFileIdentity& Raw);

// Removes BaseName + ".raw" in Output, while it is Raw when that is known.
void DeleteRawTile(const TOutputFolder& Output, const std::string& BaseName,
                   const rtl::TFileIdentity& Raw = rtl::TFileIdentity()) noexcept;

// Encodes one tile in Output with Quality, as a new file; Buffer holds a
// raw tile read back. A tile that cannot be read or written raises
// EWriteError naming it; the raw file goes once read, whether the tile is
// then written or not.
void EncodeTile(const TOutputFolder& Output, const TTileJob& Job, int Quality, std::vector<uint8_t>& Buffer);

class TTileEncoders {
 public:
  TTileEncoders(rtl::Integer Count, int Quality, const TOutputFolder& Output);
  // Tiles still queued are dropped (their raw files deleted); those being
  // encoded are finished.
  ~TTileEncoders();
  TTileEncoders(const TTileEncoders&) = delete;
  TTileEncoders& operator=(const TTileEncoders&) = delete;

  void Post(TTileJob Job);
  // Closes the batch being posted and returns its number; batches are
  // numbered from 0.
  rtl::Integer EndBatch();
  // Returns once every tile of the batches up to Batch is written. The
  // first tile (in posting order) that failed raises here, and no further
  // tile is started.
  void WaitBatch(rtl::Integer Batch);
  // The same for every batch closed.
  void WaitAll();

 private:
  struct TQueued {
    TTileJob Job;
    rtl::Integer Batch;
    size_t Order;
  };
  void Work();
  void Quit() noexcept;
  void DropQueued() noexcept;

  const int FQuality;
  const TOutputFolder& FOutput;
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FWake;  // a tile was posted, or the pool quits
  std::condition_variable FDone;  // a tile ended
  std::deque<TQueued> FQueue;
  std::deque<rtl::Integer> FPending;  // tiles not yet done, per batch from FFirstBatch
  rtl::Integer FFirstBatch = 0;
  size_t FPosted = 0;
  std::exception_ptr FError;
  size_t FErrorOrder = 0;
  bool FQuit = false;
};

}  // namespace app
