/*
 * Moves bytes between the codecs and a table of I/O callbacks, and raises when the data runs out
 * early. The free functions read straight from the handle, while TInputReader and TOutputWriter
 * keep a buffer in between. The handle therefore stands ahead of the bytes a reader has delivered
 * and behind those a writer has accepted, until GiveBack or Flush brings them into line. Two
 * record wrappers release image memory at the end of a scope.
 */
#include "imaging/ImagingCodecIO.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/Imaging.h"
#include "imaging/ImagingIO.h"

namespace imaging {

void RaiseDataEnds() { RaiseImagingError("The image data ends before its end."); }

void ReadExactly(const TIOCallbacks& IO, TImagingHandle Handle, void* Buffer, Int64 Count) {
  if (Count <= 0) return;
  // The size test comes first because the callback takes an Integer count, which a larger value
  // would not fit.
  if (Count > std::numeric_limits<Integer>::max() || IO.Read(Handle, Buffer, Integer(Count)) != Count)
    RaiseDataEnds();
}

Int64 BytesLeft(const TIOCallbacks& IO, TImagingHandle Handle) {
  return std::max<Int64>(0, Int64(GetInputSize(IO, Handle)) - IO.Tell(Handle));
}

void RequireBytes(const TIOCallbacks& IO, TImagingHandle Handle, Int64 Count) {
  if (Count > BytesLeft(IO, Handle)) RaiseDataEnds();
}

Integer PeekBytes(const TIOCallbacks& IO, TImagingHandle Handle, void* Buffer, Integer Count) {
  // A negative result is taken as 0, since -read would otherwise move the handle forward.
  const Integer read = std::max(0, IO.Read(Handle, Buffer, Count));
  IO.Seek(Handle, -read, smFromCurrent);
  return read;
}

void CreateImageOrRaise(Integer Width, Integer Height, TImageDataFormat Format, TImageData& Image) {
  if (!CreateImage(Width, Height, Format, Image))
    RaiseImagingError("Invalid image size %d x %d in format %s.",
                      {Width, Height, GetDataFormatName(Format)});
}

// ---------------------------------------------------------------------------

TScopedImage::~TScopedImage() { ReleaseImage(*this); }

TSavableImage::~TSavableImage() {
  if (MustFree) ReleaseImage(Image);
}

TImageData TScopedImage::Release() noexcept {
  // Emptying this record leaves the destructor nothing to release, so the memory passes to the
  // caller.
  TImageData result = *this;
  ZeroImage(*this);
  return result;
}

// ---------------------------------------------------------------------------

TInputReader::TInputReader(const TIOCallbacks& IO, TImagingHandle Handle)
    : FIO(IO), FHandle(Handle), FBuffer(new Byte[BufferSize]) {}

bool TInputReader::Fill() {
  const Integer read = FIO.Read(FHandle, FBuffer.get(), Integer(BufferSize));
  FPos = 0;
  FCount = read > 0 ? size_t(read) : 0;
  return FCount > 0;
}

size_t TInputReader::Read(void* Buffer, size_t Count) {
  Byte* dst = static_cast<Byte*>(Buffer);
  size_t done = 0;
  while (done < Count) {
    // Buffered bytes go out first, which keeps the order: with 100 buffered, a request for 40000
    // copies those 100 and then asks the callback directly for 39900.
    if (FPos == FCount) {
      // Large reads go straight into the caller's buffer.
      if (Count - done >= BufferSize) {
        const size_t want = std::min<size_t>(Count - done, size_t(std::numeric_limits<Integer>::max()));
        const Integer read = FIO.Read(FHandle, dst + done, Integer(want));
        if (read <= 0) break;
        done += size_t(read);
        continue;
      }
      if (!Fill()) break;
    }
    const size_t n = std::min(Count - done, FCount - FPos);
    std::memcpy(dst + done, FBuffer.get() + FPos, n);
    FPos += n;
    done += n;
  }
  return done;
}

// The handle is already past the buffered bytes, so they are added to what lies after it.
Int64 TInputReader::Remaining() const { return Int64(FCount - FPos) + BytesLeft(FIO, FHandle); }

void TInputReader::ReadExactly(void* Buffer, size_t Count) {
  if (Read(Buffer, Count) != Count) RaiseDataEnds();
}

void TInputReader::GiveBack() {
  // After a fill of 16384 bytes of which 1000 were delivered, this moves back by 15384.
  if (FCount > FPos) FIO.Seek(FHandle, -Integer(FCount - FPos), smFromCurrent);
  FPos = FCount = 0;
}

// ---------------------------------------------------------------------------

TOutputWriter::TOutputWriter(const TIOCallbacks& IO, TImagingHandle Handle)
    : FIO(IO), FHandle(Handle), FBuffer(new Byte[BufferSize]) {}

void TOutputWriter::Write(const void* Data, size_t Count) {
  const Byte* src = static_cast<const Byte*>(Data);
  while (Count > 0) {
    // A full buffer is written when the next byte arrives, so the last piece waits for an explicit
    // Flush.
    if (FCount == BufferSize) Flush();
    const size_t n = std::min(Count, BufferSize - FCount);
    std::memcpy(FBuffer.get() + FCount, src, n);
    FCount += n;
    src += n;
    Count -= n;
  }
}

void TOutputWriter::Flush() {
  if (FCount > 0) FIO.Write(FHandle, FBuffer.get(), Integer(FCount));
  FCount = 0;
}

}  // namespace imaging
