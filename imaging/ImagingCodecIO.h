// What the file codecs share for reading and writing through the current
// I/O table: byte-order fields, exact reads that treat a short file as an
// error, checks of announced sizes against the data that is there before
// anything is allocated, and a buffered reader that gives back what it
// read ahead.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "imaging/ImagingTypes.h"

namespace imaging {

inline Word GetWordLE(const Byte* p) noexcept { return Word(p[0] | (p[1] << 8)); }
inline Cardinal GetLongLE(const Byte* p) noexcept {
  return Cardinal(p[0]) | (Cardinal(p[1]) << 8) | (Cardinal(p[2]) << 16) | (Cardinal(p[3]) << 24);
}
inline void PutWordLE(Byte* p, Word v) noexcept {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
inline void PutLongLE(Byte* p, Cardinal v) noexcept {
  PutWordLE(p, Word(v));
  PutWordLE(p + 2, Word(v >> 16));
}

// Raises the library's error for data that ends before what it announced.
[[noreturn]] void RaiseDataEnds();

// Reads exactly Count bytes, or raises: an image whose data is missing is
// never loaded as complete.
void ReadExactly(const TIOCallbacks& IO, TImagingHandle Handle, void* Buffer, Int64 Count);
// The bytes from the handle's position to the end of the data.
Int64 BytesLeft(const TIOCallbacks& IO, TImagingHandle Handle);
// Raises unless at least Count bytes are left: a header that announces more
// data than the file holds fails before its buffers are allocated.
void RequireBytes(const TIOCallbacks& IO, TImagingHandle Handle, Int64 Count);
// Reads up to Count bytes for a content test and moves back by the number
// read; returns that number.
Integer PeekBytes(const TIOCallbacks& IO, TImagingHandle Handle, void* Buffer, Integer Count);

// Creates Image or raises (a size of 0 or too large for the library).
void CreateImageOrRaise(Integer Width, Integer Height, TImageDataFormat Format, TImageData& Image);

// An image record released at the end of its scope unless handed over.
struct TScopedImage : TImageData {
  TScopedImage() = default;
  TScopedImage(const TScopedImage&) = delete;
  TScopedImage& operator=(const TScopedImage&) = delete;
  ~TScopedImage();
  // The record; this one is left empty.
  TImageData Release() noexcept;
};

// Whether the pixel memory of two records overlaps: the same image, or
// records that share Bits. Drawing from one onto the other must read from
// a copy.
bool ImagesSharePixels(const TImageData& A, const TImageData& B) noexcept;

// The image a save writes (MakeSavable): a converted copy is released with
// the object.
struct TSavableImage {
  TSavableImage() = default;
  TSavableImage(const TSavableImage&) = delete;
  TSavableImage& operator=(const TSavableImage&) = delete;
  ~TSavableImage();
  TImageData Image;
  Boolean MustFree = false;
};

// Sequential reading in 16 KB pieces. GiveBack moves the handle back to
// just after the last byte delivered.
class TInputReader {
 public:
  TInputReader(const TIOCallbacks& IO, TImagingHandle Handle);
  TInputReader(const TInputReader&) = delete;
  TInputReader& operator=(const TInputReader&) = delete;

  // False at the end of the data.
  bool Next(Byte& B) {
    if (FPos == FCount && !Fill()) return false;
    B = FBuffer[FPos++];
    return true;
  }
  bool Peek(Byte& B) {
    if (FPos == FCount && !Fill()) return false;
    B = FBuffer[FPos];
    return true;
  }
  // Up to Count bytes; the number delivered.
  size_t Read(void* Buffer, size_t Count);
  // The bytes still to be delivered: those read ahead and those after them.
  Int64 Remaining() const;
  // Exactly Count bytes, or raises.
  void ReadExactly(void* Buffer, size_t Count);
  void GiveBack();

 private:
  bool Fill();

  static constexpr size_t BufferSize = 16384;
  const TIOCallbacks& FIO;
  TImagingHandle FHandle;
  std::unique_ptr<Byte[]> FBuffer;
  size_t FPos = 0;
  size_t FCount = 0;
};

// Output collected in 16 KB pieces and written through the table; call
// Flush at the end.
class TOutputWriter {
 public:
  TOutputWriter(const TIOCallbacks& IO, TImagingHandle Handle);
  TOutputWriter(const TOutputWriter&) = delete;
  TOutputWriter& operator=(const TOutputWriter&) = delete;

  void Put(Byte B) {
    if (FCount == BufferSize) Flush();
    FBuffer[FCount++] = B;
  }
  void Write(const void* Data, size_t Count);
  void Write(const std::string& Text) { Write(Text.data(), Text.size()); }
  void Flush();

 private:
  static constexpr size_t BufferSize = 16384;
  const TIOCallbacks& FIO;
  TImagingHandle FHandle;
  std::unique_ptr<Byte[]> FBuffer;
  size_t FCount = 0;
};

}  // namespace imaging
