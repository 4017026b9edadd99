#include "app/TileEncoders.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "platform/framework/Jpeg.h"
#include "platform/framework/JpegGlue.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace {

// What libjpeg touches of a tile stream, in a plain record: its error
// exit jumps back over C frames only, so no C++ object may be alive
// between the setjmp in RunStep and the library's calls.
struct TStreamCore {
  jpeg_compress_struct cinfo;
  gui::TJpegErrorTrap trap;
  gui::TJpegFileDest dest;
  int file;  // -1 once closed
  JOCTET* buffer;  // the file's
  bool created;
  unsigned width;
  unsigned height;
  int quality;
  const uint8_t* pixels;  // the lines of the step
  unsigned rows;
  const uint8_t* black;   // a black line, for the lines missing at the end
};

// The settings are WriteJpegFile's, so the bytes are those of a tile
// encoded whole.
__attribute__((noinline)) void StartCore(TStreamCore* s) {
  jpeg_compress_struct* c = &s->cinfo;
  jpeg_create_compress(c);
  s->created = true;
  gui::JpegFileDest(c, &s->dest, s->file, s->buffer, TileStreamFileBuffer);
  c->image_width = s->width;
  c->image_height = s->height;
  c->input_components = 3;
  c->in_color_space = JCS_RGB;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, s->quality, TRUE);
  jpeg_start_compress(c, TRUE);
}

__attribute__((noinline)) void WriteCore(TStreamCore* s) {
  jpeg_compress_struct* c = &s->cinfo;
  JSAMPROW rows[16];
  unsigned done = 0;
  while (done < s->rows && c->next_scanline < c->image_height) {
    unsigned n = 0;
    for (; n < 16 && done + n < s->rows && c->next_scanline + n < c->image_height; ++n)
      rows[n] = const_cast<JSAMPROW>(s->pixels + size_t(done + n) * s->width * 3);
    jpeg_write_scanlines(c, rows, n);
    done += n;
  }
}

__attribute__((noinline)) void FinishCore(TStreamCore* s) {
  jpeg_compress_struct* c = &s->cinfo;
  JSAMPROW rows[16];
  while (c->next_scanline < c->image_height) {
    unsigned n = 0;
    for (; n < 16 && c->next_scanline + n < c->image_height; ++n)
      rows[n] = const_cast<JSAMPROW>(s->black);
    jpeg_write_scanlines(c, rows, n);
  }
  jpeg_finish_compress(c);
}

bool RunStep(void (*Step)(TStreamCore*), TStreamCore* s) {
  if (setjmp(s->trap.Jump)) return false;
  Step(s);
  return true;
}

}  // namespace

struct TTileStream {
  TStreamCore Core{};
  std::string BaseName;
  rtl::TFileIdentity Raw;  // the file the stream writes
  std::vector<uint8_t> Black;
  JOCTET Buffer[TileStreamFileBuffer];
};

rtl::TFileIdentity TileStreamFile(const TTileStream& Stream) { return Stream.Raw; }

void TTileStreamFree::operator()(TTileStream* Stream) const noexcept {
  if (Stream->Core.created) jpeg_destroy_compress(&Stream->Core.cinfo);
  if (Stream->Core.file >= 0) ::close(Stream->Core.file);
  delete Stream;
}

namespace {

// A step that failed: the system's reason when a write was refused, else
// libjpeg's.
[[noreturn]] void RaiseStreamError(const TTileStream& Stream) {
  if (Stream.Core.dest.Error != 0)
    RaiseTileError(Stream.BaseName + ".jpg", rtl::Exception(rtl::SysErrorMessage(Stream.Core.dest.Error)));
  RaiseTileError(Stream.BaseName + ".jpg", rtl::Exception("JPEG error: " + std::string(Stream.Core.trap.Message)));
}

TTileStreamPtr StartTileStream(const TOutputFolder& Output, const std::string& BaseName, rtl::Integer Width,
                               rtl::Integer Height, int Quality) {
  TTileStreamPtr stream(new TTileStream);
  stream->Core.file = -1;
  stream->Core.buffer = stream->Buffer;
  stream->BaseName = BaseName;
  try {
    stream->Core.file = Output.CreateFile(BaseName + ".raw", &stream->Raw).Release();
  } catch (const std::exception& e) {
    RaiseTileError(BaseName + ".jpg", e, BaseName + ".raw");
  }
  stream->Core.width = unsigned(Width);
  stream->Core.height = unsigned(Height);
  stream->Core.quality = Quality < 1 ? 1 : Quality > 100 ? 100 : Quality;
  gui::InstallJpegErrorTrap(reinterpret_cast<j_common_ptr>(&stream->Core.cinfo), &stream->Core.trap);
  if (!RunStep(StartCore, &stream->Core)) RaiseStreamError(*stream);
  return stream;
}

void WriteTileStream(TTileStream& Stream, const uint8_t* Pixels, rtl::Integer Rows) {
  Stream.Core.pixels = Pixels;
  Stream.Core.rows = unsigned(Rows < 0 ? 0 : Rows);
  if (!RunStep(WriteCore, &Stream.Core)) RaiseStreamError(Stream);
}

void FinishTileStream(const TOutputFolder& Output, TTileStream& Stream) {
  Stream.Black.assign(size_t(Stream.Core.width) * 3, 0);
  Stream.Core.black = Stream.Black.data();
  if (!RunStep(FinishCore, &Stream.Core)) RaiseStreamError(Stream);
  const int file = Stream.Core.file;
  Stream.Core.file = -1;
  const std::string from = Stream.BaseName + ".raw";
  const std::string to = Stream.BaseName + ".jpg";
  if (!rtl::FileCloseChecked(file)) RaiseTileError(to, rtl::Exception(SystemErrorText(errno)));
  // Only the file the stream wrote becomes the tile.
  if (!Output.RenameFile(from, to, Stream.Raw)) {
    const int error = errno;
    if (error == ELOOP) RaiseTileError(to, rtl::EInOutError(LinkInTheWayText(to)));
    RaiseTileError(to, rtl::Exception(SystemErrorText(error)));
  }
}

// A step of a streamed tile; the stream goes once finished, and with its
// file when a step fails (the run ends there).
void StreamTile(const TOutputFolder& Output, const TTileJob& Job, int Quality) {
  TTileStreamPtr& stream = *Job.Stream;
  rtl::TFinally dropOnFailure([&] {
    const rtl::TFileIdentity raw = stream ? stream->Raw : rtl::TFileIdentity();
    stream.reset();
    if (raw.Known()) DeleteRawTile(Output, Job.BaseName, raw);
  });
  if (!stream) stream = StartTileStream(Output, Job.BaseName, Job.Width, Job.Height, Quality);
  if (Job.Rows > 0) WriteTileStream(*stream, Job.Pixels, Job.Rows);
  if (Job.Last) {
    FinishTileStream(Output, *stream);
    stream.reset();
  }
  dropOnFailure.Dismiss();
}

}  // namespace

void RaiseTileError(const std::string& path, const std::exception& error, const std::string& temporary) {
  std::string reason = error.what();
  // "Cannot write file "<path>". <why>" from the file layer: the why.
  for (const std::string* named : {&path, &temporary}) {
    if (named->empty()) continue;
    const std::string quoted = '"' + *named + "\". ";
    const size_t at = reason.find(quoted);
    if (at == std::string::npos) continue;
    reason.erase(0, at + quoted.size());
    break;
  }
  throw rtl::EWriteError("Cannot write tile \"" + path + "\". " + reason);
}

THeldFile OpenRawTile(const TOutputFolder& Output, const std::string& Path, rtl::Cardinal Mode,
                      const rtl::TFileIdentity& Raw) {
  std::string link;
  rtl::TFileIdentity there;
  THeldFile file = Output.OpenFile(Path, Mode, &link, &there);
  if (!file && !link.empty()) RaiseLinkInTheWay(link);
  if (!file) throw rtl::EFOpenError("Cannot open file \"" + Path + "\". " + SystemErrorText(errno));
  if (Raw.Known() && !there.SameFile(Raw))
    throw rtl::EFOpenError("Cannot open file \"" + Path + "\". Another file has taken its name");
  return file;
}

size_t ReadRawTileFrom(int Fd, const std::string& Path, std::vector<uint8_t>& Buffer) {
  size_t got = 0;
  while (got < Buffer.size()) {
    const ssize_t n = ::pread(Fd, Buffer.data() + got, Buffer.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw rtl::EReadError("Cannot read file \"" + Path + "\". " + SystemErrorText(errno));
    if (n == 0) break;
    got += size_t(n);
  }
  std::memset(Buffer.data() + got, 0, Buffer.size() - got);
  return got;
}

size_t ReadRawTile(const TOutputFolder& Output, const std::string& BaseName, std::vector<uint8_t>& Buffer,
                   const rtl::TFileIdentity& Raw) {
  const THeldFile file = OpenRawTile(Output, BaseName + ".raw", rtl::fmOpenRead, Raw);
  return ReadRawTileFrom(file.Get(), BaseName + ".raw", Buffer);
}

void DeleteRawTile(const TOutputFolder& Output, const std::string& BaseName, const rtl::TFileIdentity& Raw) noexcept {
  try {
    Output.DeleteFile(BaseName + ".raw", Raw.Known() ? &Raw : nullptr);
  } catch (const std::exception&) {
  }
}

// A part of a raw tile, written where it belongs in the file, so parts of
// one tile may be written in any order.
static void WriteRawPart(const TOutputFolder& Output, const TTileJob& Job) {
  const std::string path = Job.BaseName + ".raw";
  if (Job.RawFile) {
    WriteAllAt(Job.RawFile->Get(), Job.Pixels, Job.Bytes, Job.Offset, path);
    return;
  }
  const THeldFile file = OpenRawTile(Output, path, rtl::fmOpenWrite, Job.Raw);
  if (::lseek(file.Get(), off_t(Job.Offset), SEEK_SET) < 0)
    throw rtl::EWriteError("Cannot write file \"" + path + "\". " + SystemErrorText(errno));
  WriteAll(file.Get(), Job.Pixels, Job.Bytes, path);
}

static void EncodeTileJob(const TOutputFolder& Output, const TTileJob& Job, int Quality, std::vector<uint8_t>& Buffer) {
  if (Job.WriteRaw) {
    WriteRawPart(Output, Job);
    return;
  }
  if (Job.Stream) {
    StreamTile(Output, Job, Quality);
    return;
  }
  const size_t rowBytes = size_t(Job.Width) * 3;
  const uint8_t* pixels = Job.Pixels;
  rtl::Integer rows = Job.Rows;
  if (!pixels || Job.RawRows > 0) {
    // Read back, the raw file has served: it goes whether the tile is then
    // written or not.
    rtl::TFinally dropRaw([&] { DeleteRawTile(Output, Job.BaseName, Job.Raw); });
    Buffer.resize(rowBytes * size_t(Job.Height));
    if (Job.RawFile)
      ReadRawTileFrom(Job.RawFile->Get(), Job.BaseName + ".raw", Buffer);
    else
      ReadRawTile(Output, Job.BaseName, Buffer, Job.Raw);
    rows = Job.Height;
    if (pixels) {
      // The lines still in memory follow those in the file.
      const rtl::Integer kept = std::min(Job.Rows, Job.Height - Job.RawRows);
      if (kept > 0)
        std::memcpy(Buffer.data() + size_t(Job.RawRows) * rowBytes, pixels, size_t(kept) * rowBytes);
      rows = Job.RawRows + std::max<rtl::Integer>(kept, 0);
    }
    pixels = Buffer.data();
  }
  const std::string path = Job.BaseName + ".jpg";
  rtl::TFileIdentity made;
  try {
    THeldFile file = Output.CreateFile(path, &made);
    try {
      gui::WriteJpegTo(file.Get(), path, pixels, rowBytes, Job.Width, Job.Height, rows, gui::jplRGB, Quality);
    } catch (...) {
      // A file not written whole is no tile: it goes.
      file.Close();
      Output.DeleteFile(path, &made);
      throw;
    }
    if (!rtl::FileCloseChecked(file.Release())) {
      const int error = errno;
      Output.DeleteFile(path, &made);
      throw rtl::EWriteError("Cannot write file \"" + path + "\". " + SystemErrorText(error));
    }
  } catch (const std::exception& e) {
    RaiseTileError(path, e);
  }
}

void EncodeTile(const TOutputFolder& Output, const TTileJob& Job, int Quality, std::vector<uint8_t>& Buffer) {
  try {
    EncodeTileJob(Output, Job, Quality, Buffer);
  } catch (const rtl::EWriteError& e) {
    // Told already as the tile's, or to be told so.
    if (std::string(e.what()).rfind("Cannot write tile ", 0) == 0) throw;
    RaiseTileError(Job.BaseName + ".jpg", e, Job.BaseName + ".raw");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    RaiseTileError(Job.BaseName + ".jpg", e, Job.BaseName + ".raw");
  }
}

TTileEncoders::TTileEncoders(rtl::Integer Count, int Quality, const TOutputFolder& Output)
    : FQuality(Quality), FOutput(Output) {
  FPending.push_back(0);
  rtl::TFinally quitOnFailure([this] { Quit(); });
  for (rtl::Integer i = 0; i < Count; ++i) FThreads.emplace_back(&TTileEncoders::Work, this);
  quitOnFailure.Dismiss();
}

TTileEncoders::~TTileEncoders() { Quit(); }

void TTileEncoders::Post(TTileJob Job) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FQueue.push_back({std::move(Job), FFirstBatch + rtl::Integer(FPending.size()) - 1, FPosted++});
    ++FPending.back();
  }
  FWake.notify_one();
}

rtl::Integer TTileEncoders::EndBatch() {
  std::lock_guard<std::mutex> lock(FLock);
  const rtl::Integer closed = FFirstBatch + rtl::Integer(FPending.size()) - 1;
  FPending.push_back(0);
  while (FPending.size() > 1 && FPending.front() == 0) {
    FPending.pop_front();
    ++FFirstBatch;
  }
  return closed;
}

void TTileEncoders::WaitBatch(rtl::Integer Batch) {
  std::unique_lock<std::mutex> lock(FLock);
  FDone.wait(lock, [&] { return FError || FFirstBatch > Batch; });
  if (!FError) return;
  // Nothing further starts; the tiles being encoded end before the first
  // failure is told.
  DropQueued();
  rtl::Integer running = 0;
  FDone.wait(lock, [&] {
    running = 0;
    for (const rtl::Integer pending : FPending) running += pending;
    return running == 0;
  });
  std::rethrow_exception(FError);
}

void TTileEncoders::WaitAll() {
  rtl::Integer last;
  {
    std::lock_guard<std::mutex> lock(FLock);
    last = FFirstBatch + rtl::Integer(FPending.size()) - 2;  // the last one closed
  }
  WaitBatch(last);
}

void TTileEncoders::DropQueued() noexcept {
  for (const TQueued& queued : FQueue) {
    // A tile to be read from its raw file drops it; a part to be written
    // leaves the file to whoever made it.
    // A tile's last step goes with the stream's file (the column has let
    // go of it); earlier steps leave it to the column.
    if (queued.Job.Stream) {
      if (queued.Job.Last && *queued.Job.Stream) {
        const rtl::TFileIdentity raw = (*queued.Job.Stream)->Raw;
        queued.Job.Stream->reset();
        DeleteRawTile(FOutput, queued.Job.BaseName, raw);
      }
    } else if (!queued.Job.WriteRaw && (!queued.Job.Pixels || queued.Job.RawRows > 0)) {
      DeleteRawTile(FOutput, queued.Job.BaseName, queued.Job.Raw);
    }
    rtl::Integer& pending = FPending[size_t(queued.Batch - FFirstBatch)];
    --pending;
  }
  FQueue.clear();
}

void TTileEncoders::Work() {
  std::vector<uint8_t> buffer;
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FWake.wait(lock, [&] { return FQuit || !FQueue.empty(); });
    if (FQuit) break;
    const TQueued queued = std::move(FQueue.front());
    FQueue.pop_front();
    lock.unlock();
    std::exception_ptr error;
    try {
      EncodeTile(FOutput, queued.Job, FQuality, buffer);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && (!FError || queued.Order < FErrorOrder)) {
      FError = error;
      FErrorOrder = queued.Order;
    }
    if (FError) DropQueued();  // the run ends: nothing further starts
    --FPending[size_t(queued.Batch - FFirstBatch)];
    while (FPending.size() > 1 && FPending.front() == 0) {
      FPending.pop_front();
      ++FFirstBatch;
    }
    FDone.notify_all();
  }
}

void TTileEncoders::Quit() noexcept {
  {
    std::lock_guard<std::mutex> lock(FLock);
    DropQueued();
    FQuit = true;
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
  FThreads.clear();
}

}  // namespace app
