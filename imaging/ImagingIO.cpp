/*
 * Gives image codecs one way to read and write: a table of routines over an opaque handle, filled
 * in for files, framework streams and memory blocks. For files the handle is a buffered stream
 * holding one aligned window of the file. A seek may only change where the window lies; the next
 * read or write loads it, and a changed window is written back before it is left. For streams and
 * memory the handle is the caller's own object, so opening and closing leave it alone. The line
 * and size routines work through whichever table they are given and need a handle that can seek
 * back.
 */
#include "imaging/ImagingIO.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "imaging/Imaging.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

RTL_IMPLEMENT_CLASS(imaging::TBufferedStream)

namespace imaging {

namespace {
// A 64-bit position brought back into the 32-bit range of the tables.
Integer ClampPosition(Int64 p) {
  // Saturates instead of wrapping: 2147483000 + 1000 ends at 2147483647, not at a negative
  // position.
  if (p > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
  if (p < std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
  return Integer(p);
}
}  // namespace

// ---------------------------------------------------------------------------
// Buffered stream

TBufferedStream::TBufferedStream(rtl::TStream* Stream)
    : FBuffer(std::make_unique<Byte[]>(BufSize)), FStream(Stream) {
  // A larger file is treated as 2147483647 bytes long, so that the size and the positions checked
  // against it fit an Integer.
  const Int64 size = Stream->Size();
  FSize = size > std::numeric_limits<Integer>::max() ? std::numeric_limits<Integer>::max()
                                                      : Integer(size);
}

// The window must be written back before the seek, since writing it moves the stream. Nothing may
// escape from here, so the base class part runs after a failure too.
void TBufferedStream::Destruct() {
  try {
    Flush();
    FStream->Seek(Int64(GetPosition()), rtl::soBeginning);
  } catch (...) {
    // Reported by the file table's Close, which flushes first.
  }
  inherited::Destruct();
}

// Loads the window at FBufStart over whatever the buffer holds, so a changed window has to be
// flushed first. Read and Write call it only where FSize promises data, which is why an empty read
// counts as a failure.
void TBufferedStream::ReadBuffer() {
  if (FStream->Seek(Int64(FBufStart), rtl::soBeginning) != FBufStart)
    throw rtl::Exception("TBufferedStream.ReadBuffer: seek failed");
  FBytesInBuf = FStream->Read(FBuffer.get(), BufSize);
  // With the count at 0 the window stays marked as not loaded, and a later call tries again
  // instead of using old bytes.
  if (FBytesInBuf <= 0) {
    FBytesInBuf = 0;
    throw rtl::Exception("TBufferedStream.ReadBuffer: read failed");
  }
}

// Writes the valid bytes of the window to its place in the file. FDirty is left as it is; Flush
// and the end of Write clear it.
void TBufferedStream::WriteBuffer() {
  if (FStream->Seek(Int64(FBufStart), rtl::soBeginning) != FBufStart)
    throw rtl::Exception("TBufferedStream.WriteBuffer: seek failed");
  if (FStream->Write(FBuffer.get(), FBytesInBuf) < FBytesInBuf)
    throw rtl::Exception("TBufferedStream.WriteBuffer: write failed");
}

// The flag is cleared after the write has succeeded, so a window whose write raised stays marked
// as changed.
void TBufferedStream::Flush() {
  if (!FDirty) return;
  WriteBuffer();
  FDirty = false;
}

// Drops the window without writing it: callers write changed contents first.
void TBufferedStream::MoveOn() {
  FBufStart += BufSize;
  FBufPos = 0;
  FBytesInBuf = 0;
}

// Copies from the current window, then from the following ones. Reading 10 bytes at position 16380
// takes 4 from the first window, moves to 16384, takes 6 there and leaves FBufPos at 6.
Integer TBufferedStream::Read(void* Buffer, Integer Count) {
  // Negative when a seek went past the end; the count then becomes 0 and the read returns 0
  // without touching the stream.
  const Int64 available = Int64(FSize) - GetPosition();
  if (Count > available) Count = Integer(std::max<Int64>(available, 0));
  if (Count <= 0) return 0;
  if (FBytesInBuf == 0) ReadBuffer();
  // The file is shorter than it was: never copy from outside the window.
  if (FBufPos >= FBytesInBuf) throw rtl::Exception("TBufferedStream.ReadBuffer: read failed");

  Byte* out = static_cast<Byte*>(Buffer);
  Integer piece = std::min(Count, FBytesInBuf - FBufPos);
  std::memcpy(out, FBuffer.get() + FBufPos, size_t(piece));
  Integer done = piece;
  while (done < Count) {
    // MoveOn forgets the window, so changes from earlier writes have to reach the file first.
    Flush();
    MoveOn();
    ReadBuffer();
    piece = std::min(Count - done, FBytesInBuf);
    std::memcpy(out + done, FBuffer.get(), size_t(piece));
    done += piece;
  }
  // MoveOn has reset FBufPos to 0 if the loop ran, so adding the last piece is right for one
  // window and for several.
  FBufPos += piece;
  if (FBufPos >= BufSize) {
    // A window changed by earlier writes goes back before it is left.
    Flush();
    MoveOn();
  }
  return Count;
}

// Changes the window in memory and writes it out once it is full. Writing 20000 bytes to an empty
// file sends 16384 at once and keeps 3616 in the window, marked as changed, until a flush; FSize
// is then 20000.
Integer TBufferedStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  // The window is written back as a whole, so the file's bytes around the new ones must be loaded
  // first. At or beyond the end there is nothing to load.
  if (FBytesInBuf == 0 && FBufStart < FSize) ReadBuffer();

  const Byte* in = static_cast<const Byte*>(Buffer);
  // Bytes skipped by a seek past the loaded part become zeros, never stale
  // memory.
  if (FBufPos > FBytesInBuf) std::memset(FBuffer.get() + FBytesInBuf, 0, size_t(FBufPos - FBytesInBuf));
  Integer piece = std::min(Count, BufSize - FBufPos);
  std::memcpy(FBuffer.get() + FBufPos, in, size_t(piece));
  FDirty = true;
  Integer done = piece;
  // More bytes remain only when the piece before reached the window's end, so the whole window is
  // valid and can be written. FDirty stays set through the loop because the window it ends on
  // holds the last piece.
  while (done < Count) {
    FBytesInBuf = BufSize;
    WriteBuffer();
    MoveOn();
    if (FBufStart < FSize) ReadBuffer();
    piece = std::min(Count - done, BufSize);
    std::memcpy(FBuffer.get(), in + done, size_t(piece));
    done += piece;
  }
  FBufPos += piece;
  // Loaded bytes behind the written ones stay valid, so a write inside the file shortens neither
  // the window nor FSize.
  FBytesInBuf = std::max(FBytesInBuf, FBufPos);
  FSize = std::max(FSize, FBufStart + FBytesInBuf);
  // A full window is left at once, which keeps FBufPos below BufSize between calls.
  if (FBufPos >= BufSize) {
    WriteBuffer();
    FDirty = false;
    MoveOn();
  }
  return Count;
}

Integer TBufferedStream::Seek(Integer Offset, Integer Origin) {
  // Sums are taken in 64 bits, so a large offset cannot overflow before it is clamped.
  Int64 target;
  switch (Origin) {
    case smFromBeginning:
      target = Offset;
      break;
    case smFromCurrent:
      target = Int64(GetPosition()) + Offset;
      break;
    case smFromEnd:
      target = Int64(FSize) + Offset;
      break;
    default:
      throw rtl::Exception("TBufferedStream.Seek: invalid origin");
  }
  const Integer position = ClampPosition(target);
  // The window start: the position rounded down to a multiple of BufSize.
  const Integer start = Integer(Int64(position) - ((Int64(position) % BufSize + BufSize) % BufSize));
  // Inside the same window the loaded bytes and pending changes stay. Position 20000 gives start
  // 16384 and FBufPos 3616; position -1 gives start -16384 and FBufPos 16383, so FBufPos is not
  // negative even then.
  if (start != FBufStart) {
    Flush();
    FBufStart = start;
    FBytesInBuf = 0;
  }
  FBufPos = position - FBufStart;
  return position;
}

namespace {

// ---------------------------------------------------------------------------
// File table: the handle is a TBufferedStream over a TFileStream.

TBufferedStream* Buffered(TImagingHandle Handle) { return static_cast<TBufferedStream*>(Handle); }

// Source is the file name as a C string. Read-write mode opens an existing file with its contents
// and creates a missing one; modes other than create and read-write open for reading.
TImagingHandle FileOpen(const void* Source, TOpenMode Mode) {
  const char* fileName = static_cast<const char*>(Source);
  Word mode;
  switch (Mode) {
    case omCreate:
      mode = rtl::fmCreate;
      break;
    case omReadWrite:
      mode = rtl::FileExists(fileName) ? Word(rtl::fmOpenReadWrite | rtl::fmShareExclusive)
                                       : rtl::fmCreate;
      break;
    default:
      mode = rtl::fmOpenRead | rtl::fmShareDenyWrite;
      break;
  }
  auto stream = rtl::CreateOwned<rtl::TFileStream>(fileName, mode);
  // The file stream still has its owner here, so it is freed if creating the buffered stream
  // raises.
  TBufferedStream* buffered = rtl::Create<TBufferedStream>(stream.get());
  stream.release();  // FileClose frees both
  return buffered;
}

// Frees both streams in every case; a failure to write back goes on to the
// caller once nothing is left open.
void FileClose(TImagingHandle Handle) {
  TBufferedStream* buffered = Buffered(Handle);
  // Fetched now because the pointer is kept in the buffered stream, which is freed first.
  auto* stream = static_cast<rtl::TFileStream*>(buffered->Stream());
  rtl::TEndSteps step;
  step([buffered] { buffered->Flush(); });
  // The file stream's own buffer is written before the buffered stream
  // goes: freeing that seeks, and a seek's flush fails in silence there.
  step([stream] { stream->FlushBuffer(); });
  // Goes before the file stream, which its Destruct still flushes to and seeks.
  buffered->Free();
  stream->Free();
  step.Finish();
}

Boolean FileEof(TImagingHandle Handle) {
  return Buffered(Handle)->GetPosition() >= Buffered(Handle)->GetSize();
}

Integer FileSeek(TImagingHandle Handle, Integer Offset, TSeekMode Mode) {
  return Buffered(Handle)->Seek(Offset, Mode);
}

Integer FileTell(TImagingHandle Handle) { return Buffered(Handle)->GetPosition(); }

Integer FileRead(TImagingHandle Handle, void* Buffer, Integer Count) {
  return Buffered(Handle)->Read(Buffer, Count);
}

Integer FileWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  return Buffered(Handle)->Write(Buffer, Count);
}

// Filled by position: the order here must match the order of the members of TIOCallbacks.
constexpr TIOCallbacks FileTable{FileOpen, FileClose, FileEof,  FileSeek,
                                 FileTell, FileRead,  FileWrite};

// ---------------------------------------------------------------------------
// Stream table: the handle is the caller's framework stream itself.

rtl::TStream* Strm(TImagingHandle Handle) { return static_cast<rtl::TStream*>(Handle); }

// The stream is already open, so the mode is ignored and the pointer itself becomes the handle.
TImagingHandle StreamOpen(const void* Source, TOpenMode) { return const_cast<void*>(Source); }

// The stream stays open and remains the caller's.
void StreamClose(TImagingHandle) {}

Boolean StreamEof(TImagingHandle Handle) {
  return Strm(Handle)->Position() >= Strm(Handle)->Size();
}

Integer StreamSeek(TImagingHandle Handle, Integer Offset, TSeekMode Mode) {
  rtl::TSeekOrigin origin;
  switch (Mode) {
    case smFromBeginning:
      origin = rtl::soBeginning;
      break;
    case smFromCurrent:
      origin = rtl::soCurrent;
      break;
    case smFromEnd:
      origin = rtl::soEnd;
      break;
    default:
      // An unknown mode moves nothing and reports the present position.
      return Integer(Strm(Handle)->Position());
  }
  return Integer(Strm(Handle)->Seek(Int64(Offset), origin));
}

Integer StreamTell(TImagingHandle Handle) { return Integer(Strm(Handle)->Position()); }

Integer StreamRead(TImagingHandle Handle, void* Buffer, Integer Count) {
  return Strm(Handle)->Read(Buffer, Count);
}

Integer StreamWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  return Strm(Handle)->Write(Buffer, Count);
}

constexpr TIOCallbacks StreamTable{StreamOpen, StreamClose, StreamEof,  StreamSeek,
                                   StreamTell, StreamRead,  StreamWrite};

// ---------------------------------------------------------------------------
// Memory table: the handle is a TMemoryIORec. Writing never grows the block.

TMemoryIORec* Mem(TImagingHandle Handle) { return static_cast<TMemoryIORec*>(Handle); }

TImagingHandle MemoryOpen(const void* Source, TOpenMode) {
  return const_cast<void*>(Source);
}

void MemoryClose(TImagingHandle) {}

Boolean MemoryEof(TImagingHandle Handle) { return Mem(Handle)->Position >= Mem(Handle)->Size; }

// The new position may lie outside the block; MemoryCount then lets no bytes move. An unknown mode
// leaves the position alone.
Integer MemorySeek(TImagingHandle Handle, Integer Offset, TSeekMode Mode) {
  TMemoryIORec* rec = Mem(Handle);
  switch (Mode) {
    case smFromBeginning:
      rec->Position = Offset;
      break;
    case smFromCurrent:
      rec->Position = ClampPosition(Int64(rec->Position) + Offset);
      break;
    case smFromEnd:
      rec->Position = ClampPosition(Int64(rec->Size) + Offset);
      break;
  }
  return rec->Position;
}

Integer MemoryTell(TImagingHandle Handle) { return Mem(Handle)->Position; }

// The bytes that may move at the record's position: none when the position
// lies outside the block (a seek may put it there).
Integer MemoryCount(const TMemoryIORec* rec, Integer Count) {
  if (rec->Position < 0 || rec->Position >= rec->Size || Count <= 0) return 0;
  // Compares with the bytes left, as Position + Count could overflow. With Size 10 and Position 8,
  // a Count of 5 gives 2.
  return Count < rec->Size - rec->Position ? Count : rec->Size - rec->Position;
}

Integer MemoryRead(TImagingHandle Handle, void* Buffer, Integer Count) {
  TMemoryIORec* rec = Mem(Handle);
  const Integer n = MemoryCount(rec, Count);
  if (n > 0) std::memcpy(Buffer, rec->Data + rec->Position, size_t(n));
  rec->Position += n;
  return n;
}

// A block that is full shows as a count smaller than asked for, not as an exception.
Integer MemoryWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  TMemoryIORec* rec = Mem(Handle);
  const Integer n = MemoryCount(rec, Count);
  if (n > 0) std::memcpy(rec->Data + rec->Position, Buffer, size_t(n));
  rec->Position += n;
  return n;
}

constexpr TIOCallbacks MemoryTable{MemoryOpen, MemoryClose, MemoryEof,  MemorySeek,
                                   MemoryTell, MemoryRead,  MemoryWrite};

// Line-end bytes count towards this limit too.
constexpr Integer MaxLineBytes = 1024;

}  // namespace

const TIOCallbacks& FileIO() { return FileTable; }
const TIOCallbacks& StreamIO() { return StreamTable; }
const TIOCallbacks& MemoryIO() { return MemoryTable; }

// ---------------------------------------------------------------------------
// Routines over any table

Integer GetInputSize(const TIOCallbacks& IO, TImagingHandle Handle) {
  // Measured by seeking to the end, so the position has to be saved and put back.
  const Integer start = IO.Tell(Handle);
  IO.Seek(Handle, 0, smFromEnd);
  const Integer size = IO.Tell(Handle);
  IO.Seek(Handle, start, smFromBeginning);
  return size;
}

// A line counts as complete once a byte after its end has been read. In "AB", CR, LF, "CD" the CR
// sets lineEnd to 3, the LF is passed over, and the C sends the handle back to 3, at the LF.
Boolean ReadLine(const TIOCallbacks& IO, TImagingHandle Handle, std::string& Line,
                 Boolean FailOnControl) {
  Line.clear();
  Integer count = 0;
  bool endSeen = false;
  Integer lineEnd = 0;
  while (!IO.Eof(Handle) && count < MaxLineBytes) {
    Byte c;
    if (IO.Read(Handle, &c, 1) != 1) break;
    ++count;
    const bool lineEndByte = c == 13 || c == 10;
    // Line ends are control bytes too, but they are what ends a line.
    if (FailOnControl && c < 32 && !lineEndByte) break;
    if (lineEndByte) {
      if (!endSeen) {
        endSeen = true;
        lineEnd = IO.Tell(Handle);
      }
    } else if (endSeen) {
      IO.Seek(Handle, lineEnd, smFromBeginning);
      return true;
    } else {
      Line += char(c);
    }
  }
  // count covers the bytes read in this call, a refused control byte included, so this returns to
  // the start. Line may still hold part of the text.
  IO.Seek(Handle, -count, smFromCurrent);
  return false;
}

void WriteLine(const TIOCallbacks& IO, TImagingHandle Handle, const std::string& Text,
               const std::string& LineEnding) {
  const std::string line = Text + LineEnding;
  IO.Write(Handle, line.data(), Integer(line.size()));
}

// ---------------------------------------------------------------------------

void InitializeImagingIO() {
  // Until the first load or save chooses one, the current table is the
  // file table.
  MainImagingContext().IO = FileTable;
}
// Nothing to undo: the tables are constants and hold no resources.
void FinalizeImagingIO() {}

}  // namespace imaging
