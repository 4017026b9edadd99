/*
 * Implements streams over file handles, memory and strings, with the exact-count and copy calls of
 * the base class built on each stream's own Read, Write and Seek. A handle stream has one buffer
 * that holds either bytes read ahead or bytes waiting to be written, never both at once. Its
 * logical position can therefore differ from the handle's, and Sync brings the two together before
 * a change of direction, a truncation or the end of the stream. Memory streams let the position
 * lie past the end, while a string stream keeps it within the string.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/kernel/Kernel.h"

RTL_IMPLEMENT_CLASS(rtl::TStream)
RTL_IMPLEMENT_CLASS(rtl::THandleStream)
RTL_IMPLEMENT_CLASS(rtl::TFileStream)
RTL_IMPLEMENT_CLASS(rtl::TCustomMemoryStream)
RTL_IMPLEMENT_CLASS(rtl::TMemoryStream)
RTL_IMPLEMENT_CLASS(rtl::TStringStream)

namespace rtl {

namespace {

// Read and Write count in Integer but ReadBuffer and WriteBuffer in NativeInt, so larger counts
// are split: 2.5 GiB goes as 1, 1 and 0.5 GiB.
constexpr Integer kMaxChunk = 1 << 30;

[[noreturn]] void ReadError() { throw EReadError("Stream read error"); }
[[noreturn]] void WriteError() { throw EWriteError("Stream write error"); }

// The position an offset from an origin names; -1 for an unknown origin.
Int64 SeekTarget(Int64 position, Int64 size, Int64 offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning:
      return offset;
    case soCurrent:
      return position + offset;
    case soEnd:
      return size + offset;
  }
  return -1;
}

}  // namespace

// ---- TStream ---------------------------------------------------------------

Int64 TStream::Seek(Int64 Offset, Word Origin) {
  if (Origin > soFromEnd) return -1;
  return Seek(Offset, TSeekOrigin(Origin));
}

// Measures by seeking to the end and back, so it needs a stream that can seek; descendants that
// know their size override it.
Int64 TStream::GetSize() {
  const Int64 pos = Seek(Int64(0), soCurrent);
  const Int64 size = Seek(Int64(0), soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

// A short Read counts as failure, not as a reason to ask again, so an override of Read has to
// gather all it can by itself. On an error the bytes already read stay consumed and the position
// has moved.
void TStream::ReadBuffer(void* Buffer, NativeInt Count) {
  if (Count < 0) ReadError();
  char* p = static_cast<char*>(Buffer);
  while (Count > 0) {
    const Integer chunk = Integer(std::min<NativeInt>(Count, kMaxChunk));
    if (Read(p, chunk) != chunk) ReadError();
    p += chunk;
    Count -= chunk;
  }
}

void TStream::WriteBuffer(const void* Buffer, NativeInt Count) {
  if (Count < 0) WriteError();
  const char* p = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const Integer chunk = Integer(std::min<NativeInt>(Count, kMaxChunk));
    if (Write(p, chunk) != chunk) WriteError();
    p += chunk;
    Count -= chunk;
  }
}

namespace {

// A stream copied into itself gives what a copy from a clone of it at the
// same position gives: the bytes read (from the start, or Count from the
// position) are written at the position, moved in chunks in the order that
// reads each before it is overwritten.
Int64 CopyWithin(TStream* Stream, Int64 Count) {
  const Int64 to = Stream->Position();
  Int64 from = to;
  if (Count <= 0) {
    from = 0;
    Count = Stream->Size();
  } else if (Count > Stream->Size() - from) {
    ReadError();
  }
  const Integer bufSize = Integer(std::min<Int64>(Count, 64 * 1024));
  std::unique_ptr<char[]> buf(new char[size_t(std::max(bufSize, 1))]);
  // Only a copy of the whole stream to a later position overlaps harmfully, and it runs from the
  // tail. With 150 KiB and the position at 10 KiB, the chunks start at offsets 86, 22 and 0 KiB;
  // going forwards, the first write would destroy bytes 10 to 74 KiB before all were read.
  const bool backward = to > from;
  for (Int64 done = 0; done < Count;) {
    const Integer n = Integer(std::min<Int64>(Count - done, bufSize));
    const Int64 offset = backward ? Count - done - n : done;
    Stream->SetPosition(from + offset);
    Stream->ReadBuffer(buf.get(), n);
    Stream->SetPosition(to + offset);
    Stream->WriteBuffer(buf.get(), n);
    done += n;
  }
  Stream->SetPosition(to + Count);
  return Count;
}

}  // namespace

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  // Source and target would share one position here, and the loop below needs two independent
  // ones.
  if (Source == this) return CopyWithin(this, Count);
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  // Kept for the result, since Count runs down to zero. When Source ends early, ReadBuffer raises
  // and the chunks written before stay written.
  const Int64 total = Count;
  const Integer bufSize = Integer(std::min<Int64>(Count, 64 * 1024));
  std::unique_ptr<char[]> buf(new char[size_t(std::max(bufSize, 1))]);
  while (Count > 0) {
    const Integer n = Integer(std::min<Int64>(Count, bufSize));
    Source->ReadBuffer(buf.get(), n);
    WriteBuffer(buf.get(), n);
    Count -= n;
  }
  return total;
}

// ---- THandleStream ---------------------------------------------------------

THandleStream::THandleStream(THandle AHandle) : FHandle(AHandle) {}

THandleStream::~THandleStream() = default;

char* THandleStream::Buf() {
  // Allocated on first use, so a stream that only writes blocks of the buffer's size or more never
  // needs it.
  if (!FBuffer) FBuffer.reset(new char[kBufferSize]);
  return FBuffer.get();
}

Int64 THandleStream::LogicalPosition() {
  if (FPosition < 0) {
    FPosition = FileSeek(FHandle, 0, 1);
    if (FPosition < 0) FPosition = 0;  // not seekable: count from here
  }
  return FPosition;
}

// While writing, the handle stands at the buffer's first byte; while reading, it stands behind the
// last one. After a read-ahead of 65536 bytes from 0 of which 100 were taken, the handle is at
// 65536 and goes back to 100. A failed write drops the pending bytes and moves the handle to the
// logical position. The mode ends as Idle either way, so a second call finds nothing to do and
// reports no error.
bool THandleStream::Sync() {
  bool ok = true;
  if (FMode == Mode::Writing) {
    if (FBufLen > 0 && FileWrite(FHandle, FBuffer.get(), FBufLen) != FBufLen) {
      ok = false;
      FileSeek(FHandle, FPosition, 0);
    }
  } else if (FMode == Mode::Reading && FBufPos != FBufLen) {
    FileSeek(FHandle, FPosition, 0);
  }
  FMode = Mode::Idle;
  FBufLen = FBufPos = 0;
  return ok;
}

void THandleStream::FlushBuffer() {
  if (!Sync()) WriteError();
}

THandle THandleStream::Handle() {
  FlushBuffer();
  return FHandle;
}

Integer THandleStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  // Pending bytes go to the file first, so that a read over the same range sees them and the
  // buffer is free for reading ahead.
  if (FMode == Mode::Writing) FlushBuffer();
  LogicalPosition();
  char* out = static_cast<char*>(Buffer);
  Integer done = 0;
  while (done < Count) {
    if (FMode == Mode::Reading && FBufPos < FBufLen) {
      const Integer take = std::min(Count - done, FBufLen - FBufPos);
      std::memcpy(out + done, FBuffer.get() + FBufPos, size_t(take));
      FBufPos += take;
      FPosition += take;
      done += take;
      continue;
    }
    // The buffer is used up and the handle stands at the position.
    FMode = Mode::Idle;
    FBufLen = FBufPos = 0;
    const Integer remaining = Count - done;
    // A large remainder goes straight into the caller's memory. With 10 bytes buffered and 100000
    // asked for, 10 are copied and the next read asks for 99990 directly.
    if (remaining >= kBufferSize) {
      const ssize_t n = ::read(FHandle, out + done, size_t(remaining));
      if (n < 0 && errno == EINTR) continue;
      // The end of the file and a read error both just end the loop with the count so far;
      // ReadBuffer is what turns a short count into an exception.
      if (n <= 0) break;
      FPosition += n;
      done += Integer(n);
      continue;
    }
    const ssize_t n = ::read(FHandle, Buf(), size_t(kBufferSize));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    FMode = Mode::Reading;
    // Seek relies on this offset to tell whether a target lies inside the buffer.
    FBufStart = FPosition;
    FBufLen = Integer(n);
  }
  return done;
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  // Refuse at once what the buffer would only find out when flushing.
  if (FWritable < 0) {
    // Asked once and remembered; a handle whose flags cannot be read counts as not writable.
    const int flags = ::fcntl(FHandle, F_GETFL);
    FWritable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
  }
  if (!FWritable) {
    win::SetLastError(win::ERROR_ACCESS_DENIED);
    return 0;
  }
  LogicalPosition();
  // Read-ahead is dropped so the handle returns to the logical position, and pending bytes are
  // written when the new ones do not fit behind them: 60000 held and 10000 more exceed 65536, so
  // the 60000 go out and the 10000 start a new buffer.
  if (FMode == Mode::Reading || (FMode == Mode::Writing && FBufLen + Count > kBufferSize)) {
    if (!Sync()) return 0;
  }
  // Nothing is pending at this point, because held bytes plus a block this large exceed the buffer
  // and were written above. The direct write therefore keeps the order of the data.
  if (Count >= kBufferSize) {
    const Integer n = FileWrite(FHandle, Buffer, Count);
    if (n <= 0) return 0;
    FPosition += n;
    return n;
  }
  if (FMode == Mode::Idle) {
    FMode = Mode::Writing;
    FBufStart = FPosition;
    FBufLen = 0;
  }
  std::memcpy(Buf() + FBufLen, Buffer, size_t(Count));
  FBufLen += Count;
  FPosition += Count;
  return Count;
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const Int64 pos = LogicalPosition();
  if (Origin == soCurrent && Offset == 0) return pos;  // Position: no system call
  // The size costs a system call, so it is fetched only for an origin that uses it.
  const Int64 target = SeekTarget(pos, Origin == soEnd ? GetSize() : 0, Offset, Origin);
  if (target < 0) return -1;
  // Inside the read-ahead only the buffer index moves: with a buffer starting at 1000, a seek to
  // 5000 sets it to 4000. The buffer's very end is allowed too, as the handle already stands
  // there.
  if (FMode == Mode::Reading && target >= FBufStart && target <= FBufStart + FBufLen) {
    FBufPos = Integer(target - FBufStart);
    FPosition = target;
    return target;
  }
  FlushBuffer();
  const Int64 r = FileSeek(FHandle, target, 0);
  if (r < 0) return -1;
  FPosition = r;
  return r;
}

Int64 THandleStream::GetSize() {
  struct stat st;
  Int64 size = ::fstat(FHandle, &st) == 0 ? Int64(st.st_size) : 0;
  // Pending bytes may reach past the file's end: a file of 100 bytes with 30 pending from offset
  // 90 has size 120. Pending bytes that only overwrite leave the size alone.
  if (FMode == Mode::Writing) size = std::max(size, FBufStart + FBufLen);
  return size;
}

void THandleStream::SetSize(Int64 NewSize) {
  // Comes before the truncation, because pending bytes written later could extend the file again
  // and read-ahead could hold bytes that are cut off.
  FlushBuffer();
  if (NewSize < 0) win::SetLastError(win::ERROR_INVALID_PARAMETER);
  if (NewSize < 0 || !FileTruncate(FHandle, NewSize)) RaiseLastOSError();
  Seek(NewSize, soBeginning);
}

// The write error is raised only after the base has finished, so a failure does not cut the
// object's end short.
void THandleStream::Destruct() {
  const bool ok = Sync();
  inherited::Destruct();
  if (!ok) WriteError();
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(std::string_view AFileName, Word Mode)
    : TFileStream(AFileName, Mode, 0666) {}

TFileStream::TFileStream(std::string_view AFileName, Word Mode, Cardinal Rights)
    : THandleStream(-1), FFileName(AFileName) {
  // All bits of fmCreate must be set; a mode that shares only some of them opens an existing file.
  if ((Mode & fmCreate) == fmCreate) {
    FHandle = FileCreate(AFileName, Integer(Rights));
    if (FHandle < 0) {
      // Taken before the message is built, since the calls that build it could replace the
      // system's last error.
      const Integer err = GetLastOSError();
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {FFileName, SysErrorMessage(err)}));
    }
  } else {
    FHandle = FileOpen(AFileName, Mode);
    if (FHandle < 0) {
      const Integer err = GetLastOSError();
      throw EFOpenError(Format("Cannot open file \"%s\". %s", {FFileName, SysErrorMessage(err)}));
    }
  }
}

TFileStream::~TFileStream() {
  // Only when the object was deleted without Free (nothing is flushed).
  if (FHandle >= 0) FileClose(FHandle);
}

void TFileStream::Destruct() {
  // Sync must run while the file is open. It leaves the stream idle, so the Sync in the inherited
  // Destruct does not touch the closed handle, and the -1 keeps the destructor from closing it
  // twice. That inner Sync reports success, so this result has to be kept here.
  const bool ok = Sync();
  FileClose(FHandle);
  FHandle = -1;
  inherited::Destruct();
  if (!ok) WriteError();
}

// ---- TCustomMemoryStream ---------------------------------------------------

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) noexcept {
  // Neither frees the former block nor adjusts the position; both are left to the caller.
  FMemory = Ptr;
  FSize = Size;
}

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
  // The position may lie past the end, which would make the remaining count below negative.
  if (Count <= 0 || FPosition >= FSize) return 0;
  const Integer n = Integer(std::min<Int64>(Count, FSize - FPosition));
  std::memcpy(Buffer, static_cast<char*>(FMemory) + FPosition, size_t(n));
  FPosition += n;
  return n;
}

Integer TCustomMemoryStream::Write(const void*, Integer) { return 0; }

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const Int64 target = SeekTarget(FPosition, FSize, Offset, Origin);
  if (target < 0) return -1;
  FPosition = target;
  return target;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  // Into itself: writing may move the memory it reads.
  if (Stream == this) {
    // Puts a copy of the whole content at the current position. A stream whose Write accepts
    // nothing raises EWriteError here.
    if (FSize > 0) CopyFrom(this, 0);
    return;
  }
  if (FSize > 0) Stream->WriteBuffer(FMemory, NativeInt(FSize));
}

void TCustomMemoryStream::SaveToFile(std::string_view FileName) {
  SaveFileWith(FileName, [this](TStream* fs) { SaveToStream(fs); });
}

// ---- TMemoryStream ---------------------------------------------------------

namespace {
constexpr Int64 kMemoryDelta = 8192;
}

// Whatever an override of Realloc returns must be memory that free can release.
TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void* TMemoryStream::Realloc(Int64& NewCapacity) {
  // Rounds up with a mask, which works because 8192 is a power of two: 10000 becomes 16384. A
  // request for exactly the current size stays unrounded, so setting the capacity to the size
  // trims the block. The caller reads the final value back through the reference.
  if (NewCapacity > 0 && NewCapacity != FSize)
    NewCapacity = (NewCapacity + kMemoryDelta - 1) & ~(kMemoryDelta - 1);
  if (NewCapacity == FCapacity) return FMemory;
  if (NewCapacity <= 0) {
    std::free(FMemory);
    NewCapacity = 0;
    return nullptr;
  }
  void* p = std::realloc(FMemory, size_t(NewCapacity));
  // Raised before any field has changed, and a failed realloc leaves the old block valid, so the
  // stream keeps its content.
  if (!p) throw EOutOfMemory("Out of memory while expanding memory stream");
  return p;
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  void* p = Realloc(NewCapacity);
  // Never leave the size beyond the memory that holds it.
  SetPointer(p, std::min(FSize, NewCapacity));
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  // Read first, because SetCapacity may lower FSize. Growing from 100 to 200 clears bytes 100 to
  // 199, which would otherwise hold whatever the allocation held.
  const Int64 oldSize = FSize;
  SetCapacity(NewSize);
  if (NewSize > oldSize) std::memset(static_cast<char*>(FMemory) + oldSize, 0, size_t(NewSize - oldSize));
  FSize = NewSize;
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

// Buffer must not point into this stream's own memory when the write grows it, as the block may
// move before the copy.
Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  const Int64 end = FPosition + Count;
  if (end > FSize) {
    // Grows by at least half: with 8192 bytes full, one more byte asks for 12288, which Realloc
    // rounds to 16384; the next step gives 24576.
    if (end > FCapacity) SetCapacity(std::max(end, FCapacity + FCapacity / 2));
    // A write after a seek past the end leaves zeros in the gap.
    if (FPosition > FSize)
      std::memset(static_cast<char*>(FMemory) + FSize, 0, size_t(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, size_t(Count));
  FPosition = end;
  return Count;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // From itself it holds what it holds, and keeps its position.
  if (Stream == this) return;
  Stream->SetPosition(0);
  const Int64 count = Stream->Size();
  // The old content is given up before the new is read, so an error in ReadBuffer does not bring
  // it back.
  SetSize(count);
  if (count > 0) Stream->ReadBuffer(FMemory, NativeInt(count));
}

void TMemoryStream::LoadFromFile(std::string_view FileName) {
  WithFileStream(FileName, Word(fmOpenRead | fmShareDenyWrite), [this](TStream* fs) { LoadFromStream(fs); });
}

// ---- TStringStream ---------------------------------------------------------

Integer TStringStream::Read(void* Buffer, Integer Count) {
  const Int64 size = Int64(FDataString.size());
  if (Count <= 0 || FPosition >= size) return 0;
  const Integer n = Integer(std::min<Int64>(Count, size - FPosition));
  std::memcpy(Buffer, FDataString.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

// Seek and SetSize keep the position within the string, so there is no gap to fill as in
// TMemoryStream. Writing XY at position 2 of abcdef gives abXYef and position 4.
Integer TStringStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  // Overwrites from the position; what lies beyond the written bytes stays.
  const size_t end = size_t(FPosition) + size_t(Count);
  if (end > FDataString.size()) FDataString.resize(end);
  std::memcpy(FDataString.data() + FPosition, Buffer, size_t(Count));
  FPosition = Int64(end);
  return Count;
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // Checked here because the -1 that SeekTarget gives for an unknown origin would be clamped to 0
  // and pass for a valid position.
  if (Origin > soEnd) return -1;
  const Int64 size = Int64(FDataString.size());
  // In a string of 5 bytes, a seek to 9 ends at 5 and one to -3 at 0; a memory stream would accept
  // the 9 and refuse the -3.
  FPosition = std::clamp<Int64>(SeekTarget(FPosition, size, Offset, Origin), 0, size);
  return FPosition;
}

std::string TStringStream::ReadString(Integer Count) {
  const Int64 size = Int64(FDataString.size());
  // Gives what is left, or an empty string at the end, where ReadBuffer would raise.
  if (Count <= 0 || FPosition >= size) return std::string();
  const Int64 n = std::min<Int64>(Count, size - FPosition);
  std::string out = FDataString.substr(size_t(FPosition), size_t(n));
  FPosition += n;
  return out;
}

void TStringStream::WriteString(std::string_view AString) {
  WriteBuffer(AString.data(), NativeInt(AString.size()));
}

void TStringStream::SetSize(Int64 NewSize) {
  // Growth adds zero bytes, and a negative size counts as 0. The position is then pulled back to
  // the new end, which Write depends on.
  FDataString.resize(size_t(std::max<Int64>(NewSize, 0)));
  if (FPosition > Int64(FDataString.size())) FPosition = Int64(FDataString.size());
}

}  // namespace rtl
