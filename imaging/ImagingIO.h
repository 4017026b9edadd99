// The I/O callback tables codecs read and write through (files, framework
// streams, memory blocks), the buffered file window under the file table,
// and line and size routines over any table.
#pragma once

#include <memory>
#include <string>

#include "imaging/ImagingTypes.h"
#include "platform/rtl/Object.h"

namespace rtl {
class TStream;
}

namespace imaging {

// A 16 KB window over a file stream: small reads and writes are served from
// memory, and only a window that changed is written back. The stream is not
// owned. Read and write failures of the stream raise rtl::Exception with
// the "TBufferedStream..." messages.
class TBufferedStream : public rtl::TObject {
  RTL_DECLARE_CLASS(TBufferedStream, rtl::TObject)
 public:
  static constexpr Integer BufSize = 16384;

  explicit TBufferedStream(rtl::TStream* Stream);

  Integer Read(void* Buffer, Integer Count);
  Integer Write(const void* Buffer, Integer Count);
  // Origin 0 from the start, 1 from the position, 2 from the end; the new
  // position, which is not checked against 0 or the size.
  Integer Seek(Integer Offset, Integer Origin);
  Integer GetPosition() const noexcept { return FBufStart + FBufPos; }
  Integer GetSize() const noexcept { return FSize; }
  rtl::TStream* Stream() const noexcept { return FStream; }
  // Writes back a window that changed.
  void Flush();

 protected:
  // Writes back a changed window and leaves the stream at the logical
  // position. A failure here is dropped: the file table flushes first and
  // reports it.
  void Destruct() override;

 private:
  void ReadBuffer();
  void WriteBuffer();
  // The next window, not yet loaded.
  void MoveOn();

  std::unique_ptr<Byte[]> FBuffer;
  Integer FBufStart = 0;    // file position of the window; a multiple of BufSize
  Integer FBufPos = 0;      // position inside the window
  Integer FBytesInBuf = 0;  // valid bytes; 0 when the window is not loaded
  Integer FSize = 0;        // the file's size as seen through the stream
  Boolean FDirty = false;
  rtl::TStream* FStream;
};

// The three tables; constant after start-up.
const TIOCallbacks& FileIO();
const TIOCallbacks& StreamIO();
const TIOCallbacks& MemoryIO();

// The size of the data behind Handle; the position is left where it was.
Integer GetInputSize(const TIOCallbacks& IO, TImagingHandle Handle);

// Reads one line ended by CR or LF (at most 1024 bytes). On success the
// handle stands just after the first line-end byte. When no further byte
// follows the line end, when the data ends first, on 1024 bytes without a
// line end, or (with FailOnControl) on a control byte other than CR and LF,
// the handle goes back to where it stood and the result is false.
Boolean ReadLine(const TIOCallbacks& IO, TImagingHandle Handle, std::string& Line,
                 Boolean FailOnControl);
// Writes Text followed by LineEnding in one Write.
void WriteLine(const TIOCallbacks& IO, TImagingHandle Handle, const std::string& Text,
               const std::string& LineEnding);

// Unit start-up: the tables, and the file table handed to the core.
void InitializeImagingIO();
void FinalizeImagingIO();

}  // namespace imaging
