#include "imaging/ImagingIO.h"

#include <cstring>
#include <limits>

namespace imaging {

namespace {

// A 64-bit position brought back into the 32-bit range of the tables.
Integer ClampPosition(Int64 p) {
  if (p > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
  if (p < std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
  return Integer(p);
}

// ---------------------------------------------------------------------------
// Memory table: the handle is a TMemoryIORec. Writing never grows the block.

TMemoryIORec* Mem(TImagingHandle Handle) { return static_cast<TMemoryIORec*>(Handle); }

TImagingHandle MemoryOpen(const void* Source, TOpenMode) {
  return const_cast<void*>(Source);
}

void MemoryClose(TImagingHandle) {}

Boolean MemoryEof(TImagingHandle Handle) { return Mem(Handle)->Position >= Mem(Handle)->Size; }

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
  return Count < rec->Size - rec->Position ? Count : rec->Size - rec->Position;
}

Integer MemoryRead(TImagingHandle Handle, void* Buffer, Integer Count) {
  TMemoryIORec* rec = Mem(Handle);
  const Integer n = MemoryCount(rec, Count);
  if (n > 0) std::memcpy(Buffer, rec->Data + rec->Position, size_t(n));
  rec->Position += n;
  return n;
}

Integer MemoryWrite(TImagingHandle Handle, const void* Buffer, Integer Count) {
  TMemoryIORec* rec = Mem(Handle);
  const Integer n = MemoryCount(rec, Count);
  if (n > 0) std::memcpy(rec->Data + rec->Position, Buffer, size_t(n));
  rec->Position += n;
  return n;
}

constexpr TIOCallbacks MemoryTable{MemoryOpen, MemoryClose, MemoryEof,  MemorySeek,
                                   MemoryTell, MemoryRead,  MemoryWrite};

constexpr Integer MaxLineBytes = 1024;

}  // namespace

const TIOCallbacks& MemoryIO() { return MemoryTable; }

// ---------------------------------------------------------------------------
// Routines over any table

Integer GetInputSize(const TIOCallbacks& IO, TImagingHandle Handle) {
  const Integer start = IO.Tell(Handle);
  IO.Seek(Handle, 0, smFromEnd);
  const Integer size = IO.Tell(Handle);
  IO.Seek(Handle, start, smFromBeginning);
  return size;
}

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
  IO.Seek(Handle, -count, smFromCurrent);
  return false;
}

void WriteLine(const TIOCallbacks& IO, TImagingHandle Handle, const std::string& Text,
               const std::string& LineEnding) {
  const std::string line = Text + LineEnding;
  IO.Write(Handle, line.data(), Integer(line.size()));
}

// ---------------------------------------------------------------------------

void InitializeImagingIO() {}
void FinalizeImagingIO() {}

}  // namespace imaging
