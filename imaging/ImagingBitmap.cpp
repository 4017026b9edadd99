/*
 * Reads and writes BMP files through the current IO callbacks. Loading decodes the headers, picks
 * a pixel format from bit count and masks, checks the sizes, creates the image, then fills palette
 * and pixels, with separate readers for run-length data, whole-byte rows and 1- or 4-bit rows.
 * Stored positions count from where the bitmap begins, so it need not be at position 0 of the
 * stream. Saving writes the headers twice: first to take up their space, then again once offset
 * and sizes are known. A failed load frees the image array on the way out.
 */
#include "imaging/ImagingBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TBitmapFileFormat)

namespace imaging {

namespace {

// 'B' (0x42) comes first in the file and is therefore the low byte of the little-endian word.
constexpr Word BitmapSignature = 0x4D42;  // "BM"
constexpr Integer FileHeaderSize = 14;
constexpr Integer CoreHeaderSize = 12;
constexpr Integer InfoHeaderSize = 40;
// The raw header buffers are sized by this one, 14 + 108 = 122 bytes, so a longer header must be
// cut to it before reading.
constexpr Integer V4HeaderSize = 108;

enum TBitmapCompression : Cardinal { bcNone = 0, bcRLE8 = 1, bcRLE4 = 2, bcBitFields = 3 };

// 72 / 0.0254 gives 2834.6, rounded to the nearest whole number.
constexpr Integer PixelsPerMetre = 2835;  // 72 dpi

// Little-endian fields of the headers.
Word GetWord(const Byte* p) { return Word(p[0] | (p[1] << 8)); }
Cardinal GetLong(const Byte* p) {
  // Each byte is widened to unsigned before the shift: an int shifted left by 24 would overflow
  // for bytes of 128 and more.
  return Cardinal(p[0]) | (Cardinal(p[1]) << 8) | (Cardinal(p[2]) << 16) | (Cardinal(p[3]) << 24);
}
void PutWord(Byte* p, Word v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
void PutLong(Byte* p, Cardinal v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
  p[2] = Byte(v >> 16);
  p[3] = Byte(v >> 24);
}

// Not an overlay of the file's bytes: there Size lies at offset 2, while the compiler may pad
// after Type, so the fields are decoded and encoded one at a time.
struct TFileHeader {
  Word Type = 0;
  Cardinal Size = 0;
  Cardinal Offset = 0;
};

// The Windows info header as far as the codec uses it (the first 56 bytes
// of a version-4 header); the core header fills the same fields.
struct TInfoHeader {
  Cardinal Size = 0;
  Integer Width = 0;
  Integer Height = 0;
  Word Planes = 0;
  Word BitCount = 0;
  Cardinal Compression = 0;
  Cardinal SizeImage = 0;
  Integer XPelsPerMeter = 0;
  Integer YPelsPerMeter = 0;
  Cardinal ClrUsed = 0;
  Cardinal ClrImportant = 0;
  Cardinal RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
};

[[noreturn]] void RaiseTruncated() { RaiseImagingError("The bitmap data ends early."); }

// Reads exactly Count bytes, or raises: a bitmap with missing data is never
// loaded as complete.
void ReadExactly(const TIOCallbacks& io, TImagingHandle h, void* buffer, Integer count) {
  // A count of zero skips the call, so the data pointer of an empty vector is acceptable here.
  if (count > 0 && io.Read(h, buffer, count) != count) RaiseTruncated();
}

Integer SeekTo(const TIOCallbacks& io, TImagingHandle h, Int64 position) {
  // Positions are summed in 64 bits from unsigned header fields, so the range is checked before
  // the cast to the 32-bit seek argument.
  if (position < 0 || position > std::numeric_limits<Integer>::max()) RaiseTruncated();
  return io.Seek(h, Integer(position), smFromBeginning);
}

// Run-length decoding of RLE8 and RLE4 data into Index8 pixels.
class TRleDecoder {
 public:
  // Data and image are held by reference and must outlive the decoder. The image must already
  // exist as Index8, since its rows are taken to be Width bytes apart.
  TRleDecoder(const std::vector<Byte>& data, TImageData& image, bool bottomUp, bool fourBit)
      : FData(data), FImage(image), FBottomUp(bottomUp), FFourBit(fourBit) {}

  // False when the data stops in the middle of a code, or before the last
  // row without an end-of-bitmap code.
  bool Decode() {
    const Integer width = FImage.Width, height = FImage.Height;
    // rowCounter counts rows in stored order. x never passes width, as writes are cut to the room
    // left and moves are tested before they are made.
    Integer rowCounter = 0, x = 0;
    bool ended = false;
    while (rowCounter < height && FPos < FData.size()) {
      Byte n, v;
      if (!Next(n) || !Next(v)) return false;
      if (n > 0) {
        // A run, cut at the right edge.
        const Integer count = std::min<Integer>(n, std::max(0, width - x));
        Byte* row = Row(rowCounter);
        // In RLE4 the two halves of v alternate, high one first: a count of 5 with v = 0x12 writes
        // 1, 2, 1, 2, 1.
        for (Integer i = 0; i < count; ++i)
          row[x + i] = FFourBit ? ((i & 1) ? Byte(v & 0x0F) : Byte(v >> 4)) : v;
        x += count;
      } else if (v == 0) {
        ++rowCounter;
        x = 0;
      } else if (v == 1) {
        ended = true;
        break;
      } else if (v == 2) {
        Byte dx, dy;
        if (!Next(dx) || !Next(dy)) return false;
        // A move out of the image ends the decoding; nothing is written
        // there.
        if (Int64(x) + dx > width || Int64(rowCounter) + dy >= height) {
          // Counts as a regular end. With width 10 and x = 8, dx = 2 is still accepted, since
          // later runs are cut to nothing at the edge, while dx = 3 stops here.
          ended = true;
          break;
        }
        x += dx;
        rowCounter += dy;
      } else {
        // An absolute run of v pixels, padded to an even number of bytes.
        const size_t bytes = FFourBit ? (size_t(v) + 1) / 2 : size_t(v);
        // Five RLE4 pixels take 3 bytes, padded to 4.
        const size_t padded = bytes + (bytes & 1);
        // Tested without the padding, so the data may stop before its last padding byte; the clamp
        // on FPos below then keeps it inside the data.
        if (FData.size() - FPos < bytes) return false;
        Byte* row = Row(rowCounter);
        const Integer count = std::min<Integer>(v, std::max(0, width - x));
        const Byte* p = FData.data() + FPos;
        for (Integer i = 0; i < count; ++i)
          row[x + i] = FFourBit ? ((i & 1) ? Byte(p[i / 2] & 0x0F) : Byte(p[i / 2] >> 4)) : p[i];
        x += count;
        // The whole run is skipped even where the right edge cut it, otherwise its leftover pixels
        // would be read as codes.
        FPos = std::min(FData.size(), FPos + padded);
      }
    }
    // Data that runs out inside the last row is accepted: for height 4, rowCounter must have
    // reached 3.
    return ended || rowCounter >= height - 1;
  }

 private:
  bool Next(Byte& b) {
    if (FPos >= FData.size()) return false;
    b = FData[FPos++];
    return true;
  }
  Byte* Row(Integer rowCounter) {
    // With height 4 and bottom-up storage, stored row 0 is image row 3.
    const Integer y = FBottomUp ? FImage.Height - 1 - rowCounter : rowCounter;
    return static_cast<Byte*>(FImage.Bits) + size_t(y) * size_t(FImage.Width);
  }

  const std::vector<Byte>& FData;
  size_t FPos = 0;
  TImageData& FImage;
  bool FBottomUp;
  bool FFourBit;
};

// Output collected in 8 KB pieces.
class TBufferedWriter {
 public:
  TBufferedWriter(const TIOCallbacks& io, TImagingHandle h) : FIO(io), FHandle(h) {}
  void Put(Byte b) {
    FBuffer[FCount++] = b;
    if (FCount == sizeof FBuffer) Flush();
  }
  // Must be called after the last Put, as there is no destructor to write out the remainder.
  void Flush() {
    if (FCount > 0) FIO.Write(FHandle, FBuffer, FCount);
    FCount = 0;
  }

 private:
  const TIOCallbacks& FIO;
  TImagingHandle FHandle;
  Byte FBuffer[8192];
  Integer FCount = 0;
};

// Rows go out bottom first, matching the positive height that WriteImages stores. A row 5 5 5 1 2
// 3 becomes 03 05 for the run, 00 03 01 02 03 00 for the literals and 00 00 for the end of the
// line.
void EncodeRLE8(const TImageData& image, TBufferedWriter& out) {
  const Integer width = image.Width;
  for (Integer y = image.Height - 1; y >= 0; --y) {
    const Byte* p = static_cast<const Byte*>(image.Bits) + size_t(y) * size_t(width);
    Integer x = 0;
    while (x < width) {
      Integer run = 1;
      while (x + run < width && run < 255 && p[x + run] == p[x]) ++run;
      // Literals are pixels that differ from their right neighbour, plus the last pixel of the
      // row. Stopping before a pair of equal pixels leaves that pair to the next run.
      Integer literal = 0;
      if (run == 1)
        while (x + literal < width && literal < 255 &&
               (x + literal == width - 1 || p[x + literal] != p[x + literal + 1]))
          ++literal;
      // After a zero byte the counts 0, 1 and 2 mean end of line, end of bitmap and move, so one
      // or two literals have to be written as runs of one.
      if (run > 1 || literal < 3) {
        out.Put(Byte(run));
        out.Put(p[x]);
        x += run;
      } else {
        out.Put(0);
        out.Put(Byte(literal));
        for (Integer i = 0; i < literal; ++i) out.Put(p[x + i]);
        if (literal & 1) out.Put(0);
        x += literal;
      }
    }
    out.Put(0);
    out.Put(0);
  }
  out.Put(0);
  out.Put(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// TBitmapFileFormat

void TBitmapFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Windows Bitmap Image";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifIndex8,   ifR5G6B5, ifA1R5G5B5, ifA4R4G4B4, ifX1R5G5B5,
                       ifX4R4G4B4, ifR8G8B8, ifA8R8G8B8, ifX8R8G8B8};
  FUseRLE = 1;
  SetMasks("*.bmp,*.dib");
  RegisterOption(ImagingBitmapRLE, &FUseRLE);
}

Boolean TBitmapFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  const TIOCallbacks& io = GetCurrentIO();
  Byte header[FileHeaderSize] = {};
  const Integer read = io.Read(Handle, header, FileHeaderSize);
  // Steps back by the count really read, so the position is restored for short input too.
  io.Seek(Handle, -read, smFromCurrent);
  return read == FileHeaderSize && GetWord(header) == BitmapSignature;
}

void TBitmapFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  // The order of the tests matters: a gray float image is caught here and does not become Index8,
  // and a packed format with alpha goes to 32 bits because its alpha is tested before its packing.
  if (Info.IsFloat)
    format = Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8;
  else if (Info.HasGray || Info.IsIndexed)
    format = Info.HasAlpha ? ifA8R8G8B8 : ifIndex8;
  else if (Info.HasAlpha)
    format = ifA8R8G8B8;
  else
    format = Info.IsPacked ? ifX1R5G5B5 : ifR8G8B8;
  ChangeImageFormat(Image, format);
}

namespace {

// The file header and the info (or core) header with its bit-field masks.
void ReadHeaders(const TIOCallbacks& io, TImagingHandle Handle, TFileHeader& file, TInfoHeader& info) {
  // Zero-filled, so fields beyond the end of a short header read as 0: a 16-byte header yields no
  // compression and no masks.
  Byte raw[FileHeaderSize + V4HeaderSize] = {};
  // These 18 bytes are the file header and the size field of the next header, which decides how
  // much follows and how it is laid out.
  ReadExactly(io, Handle, raw, FileHeaderSize + 4);
  file.Type = GetWord(raw);
  file.Size = GetLong(raw + 2);
  file.Offset = GetLong(raw + 10);
  info.Size = GetLong(raw + 14);
  const Byte* h = raw + FileHeaderSize;
  if (info.Size == CoreHeaderSize) {
    ReadExactly(io, Handle, raw + FileHeaderSize + 4, 8);
    // Core sizes are unsigned 16-bit values, so the height cannot be negative and the rows are
    // taken as bottom-up.
    info.Width = GetWord(h + 4);
    info.Height = GetWord(h + 6);
    info.Planes = GetWord(h + 8);
    info.BitCount = GetWord(h + 10);
  } else {
    // The fields up to the bit count are needed; only the first 108 bytes
    // of a longer header are read.
    if (info.Size < 16) RaiseImagingError("Unsupported bitmap header size %d.", {Int64(info.Size)});
    // The size field has been read already, hence 4 less; at most 104 more bytes fill the buffer
    // exactly.
    ReadExactly(io, Handle, raw + FileHeaderSize + 4, Integer(std::min<Cardinal>(info.Size - 4, 104)));
    info.Width = Integer(GetLong(h + 4));
    info.Height = Integer(GetLong(h + 8));
    info.Planes = GetWord(h + 12);
    info.BitCount = GetWord(h + 14);
    info.Compression = GetLong(h + 16);
    info.SizeImage = GetLong(h + 20);
    info.XPelsPerMeter = Integer(GetLong(h + 24));
    info.YPelsPerMeter = Integer(GetLong(h + 28));
    info.ClrUsed = GetLong(h + 32);
    info.ClrImportant = GetLong(h + 36);
    info.RedMask = GetLong(h + 40);
    info.GreenMask = GetLong(h + 44);
    info.BlueMask = GetLong(h + 48);
    info.AlphaMask = GetLong(h + 52);
    // Matters for run-length data, where ReadRlePixels takes it as a limit and cuts it to what the
    // input still holds.
    if (info.SizeImage == 0) info.SizeImage = file.Size - file.Offset;
  }
  // A 40-byte header has no mask fields, so the masks follow it. AlphaMask stays 0 here, which
  // makes ReadImages test whether the alpha holds anything.
  if (info.Compression == bcBitFields && info.Size == Cardinal(InfoHeaderSize)) {
    Byte masks[12];
    ReadExactly(io, Handle, masks, 12);
    info.RedMask = GetLong(masks);
    info.GreenMask = GetLong(masks + 4);
    info.BlueMask = GetLong(masks + 8);
  }
}

// The data format a bit count (and, for 16 bits, the masks) is read into;
// false for a bit count that has none.
bool FormatOfHeader(const TInfoHeader& info, TImageDataFormat& format) {
  switch (info.BitCount) {
    case 1:
    case 4:
    case 8:
      format = ifIndex8;
      return true;
    case 16:
      // The red mask alone selects the layout: 0x0F00 is 4-4-4, 0xF800 is 5-6-5, and the rest,
      // including no mask at all, is read as 5-5-5.
      if (info.RedMask == 0x0F00)
        format = info.AlphaMask == 0 ? ifX4R4G4B4 : ifA4R4G4B4;
      else if (info.RedMask == 0xF800)
        format = ifR5G6B5;
      else
        format = ifA1R5G5B5;
      return true;
    case 24:
      format = ifR8G8B8;
      return true;
    case 32:
      format = ifA8R8G8B8;
      return true;
    default:
      return false;
  }
}

// An unknown compression (embedded JPEG or PNG data, say) is an error:
// a picture that could not be read must not look like a black one.
void CheckCompression(const TInfoHeader& info) {
  const bool rle8 = info.Compression == bcRLE8, rle4 = info.Compression == bcRLE4;
  if (info.Compression != bcNone && info.Compression != bcBitFields && !rle8 && !rle4)
    RaiseImagingError("Unsupported bitmap compression %d.", {Int64(info.Compression)});
  if ((rle8 && info.BitCount != 8) || (rle4 && info.BitCount != 4))
    RaiseImagingError("Run-length compression %d does not fit %d bits a pixel.",
                      {Int64(info.Compression), Integer(info.BitCount)});
}

// The colour table after the header: RGB triples after a core header,
// quads (as many as ClrUsed says, 256 at most) after the others.
void ReadPalette(const TIOCallbacks& io, TImagingHandle Handle, Int64 start, const TInfoHeader& info,
                 TImageData& image) {
  // Found from the stated header size, since ReadHeaders may have stopped before the end of a
  // longer header.
  SeekTo(io, Handle, start + FileHeaderSize + Int64(info.Size));
  const Integer maxEntries = 1 << info.BitCount;
  if (info.Size == CoreHeaderSize) {
    std::vector<Byte> triples(size_t(maxEntries) * 3);
    ReadExactly(io, Handle, triples.data(), Integer(triples.size()));
    for (Integer i = 0; i < maxEntries; ++i)
      image.Palette[i] = {triples[size_t(i) * 3], triples[size_t(i) * 3 + 1], triples[size_t(i) * 3 + 2], 0};
  } else {
    Cardinal entries = info.ClrUsed != 0 ? info.ClrUsed : Cardinal(maxEntries);
    entries = std::min<Cardinal>(entries, 256);
    std::vector<Byte> quads(size_t(entries) * 4);
    ReadExactly(io, Handle, quads.data(), Integer(quads.size()));
    for (Cardinal i = 0; i < entries; ++i)
      image.Palette[i] = {quads[i * 4], quads[i * 4 + 1], quads[i * 4 + 2], quads[i * 4 + 3]};
  }
  // The fourth byte of a quad is commonly reserved and zero, which taken as alpha would make the
  // colours transparent.
  for (Integer i = 0; i < 256; ++i) image.Palette[i].A = 255;
}

// RLE8 or RLE4 data, read whole, but never more than the file still holds.
void ReadRlePixels(const TIOCallbacks& io, TImagingHandle Handle, const TInfoHeader& info, bool bottomUp,
                   TImageData& image) {
  const Int64 left = Int64(GetInputSize(io, Handle)) - io.Tell(Handle);
  const Int64 size = std::min<Int64>(Int64(info.SizeImage), std::max<Int64>(left, 0));
  std::vector<Byte> data(static_cast<size_t>(size));
  ReadExactly(io, Handle, data.data(), Integer(size));
  if (!TRleDecoder(data, image, bottomUp, info.Compression == bcRLE4).Decode()) RaiseTruncated();
}

// Rows of 8 bits a pixel or more, copied as they are.
void ReadWholeBytePixels(const TIOCallbacks& io, TImagingHandle Handle, Int64 srcRowBytes, size_t imageRowBytes,
                         bool bottomUp, TImageData& image) {
  Byte* bits = static_cast<Byte*>(image.Bits);
  // Stored rows are padded to 4 bytes while image rows are not: a 24-bit row of 3 pixels takes 12
  // bytes here, of which 9 are copied.
  std::vector<Byte> row(static_cast<size_t>(srcRowBytes));
  for (Integer i = 0; i < image.Height; ++i) {
    ReadExactly(io, Handle, row.data(), Integer(srcRowBytes));
    const Integer y = bottomUp ? image.Height - 1 - i : i;
    std::memcpy(bits + size_t(y) * imageRowBytes, row.data(), imageRowBytes);
  }
}

// Rows of 1 or 4 bits a pixel, expanded to a byte each.
void ReadPackedPixels(const TIOCallbacks& io, TImagingHandle Handle, const TInfoHeader& info, Int64 srcRowBytes,
                      bool bottomUp, TImageData& image) {
  const Int64 packedBytes = srcRowBytes * image.Height;
  if (packedBytes > std::numeric_limits<Integer>::max()) RaiseTruncated();
  std::vector<Byte> packed(static_cast<size_t>(packedBytes));
  for (Integer i = 0; i < image.Height; ++i) {
    const Integer y = bottomUp ? image.Height - 1 - i : i;
    // Each row goes straight to its top-down place, so that one expansion call afterwards handles
    // the whole image.
    ReadExactly(io, Handle, packed.data() + size_t(y) * size_t(srcRowBytes), Integer(srcRowBytes));
  }
  Byte* bits = static_cast<Byte*>(image.Bits);
  if (info.BitCount == 1)
    Expand1BitPixels(packed.data(), bits, image.Width, false, Integer(srcRowBytes), image.Height);
  else
    Expand4BitPixels(packed.data(), bits, image.Width, false, Integer(srcRowBytes), image.Height);
}

// Without an alpha mask, an alpha channel that holds nothing is no alpha.
void DropEmptyAlpha(TImageData& image) {
  Byte* bits = static_cast<Byte*>(image.Bits);
  const Integer count = image.Width * image.Height;
  if (image.Format == ifA1R5G5B5) {
    std::vector<Word> pixels(static_cast<size_t>(count));
    for (Integer i = 0; i < count; ++i) pixels[size_t(i)] = GetWord(bits + size_t(i) * 2);
    // A change of label is enough, as both formats lay out their pixels alike.
    if (!HasAlpha1Bit16(count, pixels.data())) image.Format = ifX1R5G5B5;
  } else if (image.Format == ifA8R8G8B8) {
    bool anyAlpha = false;
    for (Integer i = 0; i < count && !anyAlpha; ++i) anyAlpha = bits[size_t(i) * 4 + 3] != 0;
    if (!anyAlpha) image.Format = ifX8R8G8B8;
  }
}

}  // namespace

Boolean TBitmapFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  // Frees the array on an early return or an exception; Dismiss at the end leaves it to the
  // caller.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  const Int64 start = io.Tell(Handle);

  TFileHeader file;
  TInfoHeader info;
  ReadHeaders(io, Handle, file, info);
  TImageDataFormat format;
  if (!FormatOfHeader(info, format)) return false;
  CheckCompression(info);
  const bool rle = info.Compression == bcRLE8 || info.Compression == bcRLE4;

  // Sizes are checked before anything is allocated: uncompressed rows must
  // all be in the file, so a header alone cannot make the loader allocate
  // what it announces.
  const bool bottomUp = info.Height > 0;
  // Negated in 64 bits: the lowest 32-bit height becomes 2147483648, which the next test refuses.
  const Int64 height = info.Height < 0 ? -Int64(info.Height) : Int64(info.Height);
  const TDataFormatInfo* fmt = imaging::GetFormatInfo(format);
  if (info.Width <= 0 || height <= 0 || height > std::numeric_limits<Integer>::max() ||
      fmt->PixelsSize(format, info.Width, Integer(height)) <= 0)
    RaiseImagingError("Invalid bitmap size %d x %d.", {info.Width, info.Height});
  // Rounded up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units,
  // 12 bytes.
  const Int64 srcRowBytes = (Int64(info.Width) * info.BitCount + 31) / 32 * 4;
  if (!rle && SizeProduct({srcRowBytes, height}) > Int64(GetInputSize(io, Handle)) - start - Int64(file.Offset))
    RaiseTruncated();
  if (!CreateImage(info.Width, Integer(height), format, image))
    RaiseImagingError("Invalid bitmap size %d x %d.", {info.Width, info.Height});

  if (info.BitCount <= 8) ReadPalette(io, Handle, start, info, image);
  // The file header's offset decides where the pixels begin, so extra bytes after the palette are
  // skipped.
  SeekTo(io, Handle, start + Int64(file.Offset));
  if (rle)
    ReadRlePixels(io, Handle, info, bottomUp, image);
  else if (info.BitCount >= 8)
    ReadWholeBytePixels(io, Handle, srcRowBytes, size_t(image.Width) * size_t(fmt->BytesPerPixel), bottomUp, image);
  else
    ReadPackedPixels(io, Handle, info, srcRowBytes, bottomUp, image);
  if (info.AlphaMask == 0) DropEmptyAlpha(image);
  freeOnFailure.Dismiss();
  return true;
}

Boolean TBitmapFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                       Integer Index) {
  TImageData image;
  Boolean mustFree;
  // When this fails the guard below is not yet in place, so nothing is released; from there on it
  // covers returns and exceptions alike.
  if (!MakeSavable(Images[size_t(Index)], image, mustFree)) return false;
  struct TReleaseSavable {
    TImageData& Image;
    Boolean Free;
    ~TReleaseSavable() {
      if (Free) ReleaseImage(Image);
    }
  } releaseSavable{image, mustFree};

  const TIOCallbacks& io = GetCurrentIO();
  const TDataFormatInfo* fmt = imaging::GetFormatInfo(image.Format);
  const Integer bpp = fmt->BytesPerPixel;
  const bool packedAlpha = bpp == 2 && fmt->HasAlpha;
  // 32-bit pixels with alpha carry an alpha mask, so an alpha of nothing
  // but zeros (a fully transparent image) is read back as alpha.
  const bool alpha32 = image.Format == ifA8R8G8B8;

  TInfoHeader info;
  // The version-4 header has a field for the alpha mask, while the three masks after a 40-byte
  // header carry no alpha.
  info.Size = packedAlpha || alpha32 ? V4HeaderSize : InfoHeaderSize;
  info.Width = image.Width;
  info.Height = image.Height;
  info.Planes = 1;
  info.BitCount = Word(bpp * 8);
  info.XPelsPerMeter = PixelsPerMetre;
  info.YPelsPerMeter = PixelsPerMetre;
  // Among the 16-bit formats X1R5G5B5 needs no masks, being the standard meaning of uncompressed
  // 16-bit pixels.
  if (bpp == 1 && OptionValue(ImagingBitmapRLE, FUseRLE) != 0)
    info.Compression = bcRLE8;
  else if (bpp == 2 && (packedAlpha || image.Format != ifX1R5G5B5))
    info.Compression = bcBitFields;
  // Up to here bcBitFields is set for 2-byte formats alone, whose masks come from PackedLayout;
  // the 32-bit case sets its compression and masks in the other branch.
  if (info.Compression == bcBitFields) {
    const TPackedChannelLayout& layout = *fmt->PackedLayout;
    info.RedMask = layout.RMask;
    info.GreenMask = layout.GMask;
    info.BlueMask = layout.BMask;
    info.AlphaMask = layout.AMask;
  } else if (alpha32) {
    info.Compression = bcBitFields;
    info.RedMask = 0x00FF0000;
    info.GreenMask = 0x0000FF00;
    info.BlueMask = 0x000000FF;
    info.AlphaMask = 0xFF000000;
  }

  TFileHeader file;
  file.Type = BitmapSignature;
  // Captures file and info by reference, so the second call writes the values filled in meanwhile.
  // info.Size must not change between the calls, or the second header would no longer fit its
  // place.
  auto headers = [&] {
    // Fields not set below stay zero, among them the colour count, which stands for a full
    // palette.
    Byte raw[FileHeaderSize + V4HeaderSize] = {};
    PutWord(raw, file.Type);
    PutLong(raw + 2, file.Size);
    PutLong(raw + 10, file.Offset);
    Byte* h = raw + FileHeaderSize;
    PutLong(h, info.Size);
    PutLong(h + 4, Cardinal(info.Width));
    PutLong(h + 8, Cardinal(info.Height));
    PutWord(h + 12, info.Planes);
    PutWord(h + 14, info.BitCount);
    PutLong(h + 16, info.Compression);
    PutLong(h + 20, info.SizeImage);
    PutLong(h + 24, Cardinal(info.XPelsPerMeter));
    PutLong(h + 28, Cardinal(info.YPelsPerMeter));
    if (info.Size == V4HeaderSize) {
      PutLong(h + 40, info.RedMask);
      PutLong(h + 44, info.GreenMask);
      PutLong(h + 48, info.BlueMask);
      PutLong(h + 52, info.AlphaMask);
    }
    io.Write(Handle, raw, FileHeaderSize + Integer(info.Size));
  };

  const Integer start = io.Tell(Handle);
  headers();
  if (info.Compression == bcBitFields && info.Size == Cardinal(InfoHeaderSize)) {
    Byte masks[12];
    PutLong(masks, info.RedMask);
    PutLong(masks + 4, info.GreenMask);
    PutLong(masks + 8, info.BlueMask);
    io.Write(Handle, masks, 12);
  }
  if (fmt->PaletteEntries > 0) {
    // A record without its palette is written with one of zeros: the
    // pixels must not take the place of the colour table readers expect.
    std::vector<Byte> quads(size_t(fmt->PaletteEntries) * 4, 0);
    for (Integer i = 0; image.Palette && i < fmt->PaletteEntries; ++i) {
      const TPixel32 c = image.Palette[i];
      quads[size_t(i) * 4] = c.B;
      quads[size_t(i) * 4 + 1] = c.G;
      quads[size_t(i) * 4 + 2] = c.R;
      quads[size_t(i) * 4 + 3] = c.A;
    }
    io.Write(Handle, quads.data(), Integer(quads.size()));
  }
  // Masks and palette count too: R5G6B5 gets 14 + 40 + 12 = 66, a format with the version-4 header
  // 14 + 108 = 122.
  file.Offset = Cardinal(io.Tell(Handle) - start);

  if (info.Compression == bcRLE8) {
    TBufferedWriter out(io, Handle);
    EncodeRLE8(image, out);
    out.Flush();
  } else {
    const size_t rowBytes = size_t(image.Width) * size_t(bpp);
    const size_t paddedBytes = (rowBytes + 3) / 4 * 4;
    // The bytes past rowBytes stay zero for all rows and serve as their padding.
    std::vector<Byte> row(paddedBytes, 0);
    for (Integer y = image.Height - 1; y >= 0; --y) {
      std::memcpy(row.data(), static_cast<const Byte*>(image.Bits) + size_t(y) * rowBytes, rowBytes);
      // The unused top bit of a plain 5-5-5 pixel is written clear: a
      // reader takes a set one for alpha.
      if (bpp == 2 && info.Compression == bcNone)
        for (size_t b = 1; b < rowBytes; b += 2) row[b] &= 0x7F;
      io.Write(Handle, row.data(), Integer(paddedBytes));
    }
  }

  const Integer end = io.Tell(Handle);
  file.Size = Cardinal(end - start);
  info.SizeImage = Cardinal(end - start) - file.Offset;
  // The sizes are known now, so the headers are written over the first ones; the position then
  // returns to the end, where further output can follow.
  io.Seek(Handle, start, smFromBeginning);
  headers();
  io.Seek(Handle, end, smFromBeginning);
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingBitmap() { RegisterFileFormatClass(&TBitmapFileFormat::StaticClass()); }
void FinalizeImagingBitmap() {}

}  // namespace imaging
