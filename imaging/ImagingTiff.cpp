#include "imaging/ImagingTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TTiffFileFormat)

namespace imaging {

namespace {

// Compression option index -> TIFF Compression tag value.
constexpr uint16_t CompressionTable[6] = {COMPRESSION_NONE,     COMPRESSION_LZW,
                                          COMPRESSION_PACKBITS, COMPRESSION_DEFLATE,
                                          COMPRESSION_JPEG,     COMPRESSION_CCITTFAX4};

// Per thread, as every other piece of the library's state that a thread
// with its own context may touch.
thread_local std::string LastError = "None";

// libtiff's messages for our handles come here and nowhere else: the
// process-wide handlers (the program's own) stay as they are.
int ErrorHandler(TIFF*, void*, const char* Module, const char* Fmt, va_list Args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, Fmt, Args);
  LastError = std::string(Module ? Module : "") + ": " + text;
  return 1;
}

// Warnings are dropped: the codec has no use for them, and a damaged page
// can warn once a row, which would spend the load's time writing to the
// program's own handler.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The client data libtiff hands back to the procedures: the table and the
// handle, the position the TIFF starts at (offsets in the file are relative
// to it), and an exception of the table kept until libtiff has returned,
// since it must not travel through libtiff's C frames.
struct TTiffClient {
  const TIOCallbacks* IO;
  TImagingHandle Handle;
  Int64 Base;
  std::exception_ptr Failure;
  // The whole TIFF, read when libtiff asks to map it: its readers of tiled
  // pages through the RGBA interface work only on mapped files.
  std::vector<Byte> Mapped;
  // The furthest position read or written: libtiff writes a file's parts
  // out of order, and the file ends there.
  Int64 End = 0;
  // Set when the file is closed after a failure: what libtiff would still
  // write then only damages the target further.
  bool Abandoned = false;
};

template <class R, class Call>
R Guarded(TTiffClient* Client, R Failed, Call call) noexcept {
  if (Client->Failure || Client->Abandoned) return Failed;
  try {
    return call();
  } catch (...) {
    Client->Failure = std::current_exception();
    return Failed;
  }
}

// Moves Size bytes in pieces the table's 32-bit counts can carry.
template <class Transfer>
tmsize_t TransferAll(TTiffClient* Client, tmsize_t Size, Transfer transfer) {
  return Guarded(Client, tmsize_t(-1), [&]() -> tmsize_t {
    tmsize_t done = 0;
    while (done < Size) {
      const Integer chunk =
          Integer(std::min<tmsize_t>(Size - done, std::numeric_limits<Integer>::max()));
      const Integer moved = transfer(done, chunk);
      if (moved <= 0) break;
      done += moved;
    }
    return done;
  });
}

tmsize_t TiffRead(thandle_t Data, void* Buffer, tmsize_t Size) {
  auto* client = static_cast<TTiffClient*>(Data);
  return TransferAll(client, Size, [&](tmsize_t Done, Integer Count) {
    const Integer read = client->IO->Read(client->Handle, static_cast<Byte*>(Buffer) + Done, Count);
    client->End = std::max<Int64>(client->End, client->IO->Tell(client->Handle));
    return read;
  });
}

tmsize_t TiffWrite(thandle_t Data, void* Buffer, tmsize_t Size) {
  auto* client = static_cast<TTiffClient*>(Data);
  return TransferAll(client, Size, [&](tmsize_t Done, Integer Count) {
    const Integer written = client->IO->Write(client->Handle, static_cast<const Byte*>(Buffer) + Done, Count);
    client->End = std::max<Int64>(client->End, client->IO->Tell(client->Handle));
    return written;
  });
}

toff_t TiffSeek(thandle_t Data, toff_t Offset, int Whence) {
  auto* client = static_cast<TTiffClient*>(Data);
  if (Offset == toff_t(-1)) return toff_t(-1);
  return Guarded(client, toff_t(-1), [&]() -> toff_t {
    const TIOCallbacks& io = *client->IO;
    Int64 target;
    switch (Whence) {
      case SEEK_SET:
        if (Offset > toff_t(std::numeric_limits<Integer>::max())) return toff_t(-1);
        target = client->Base + Int64(Offset);
        break;
      case SEEK_CUR:
        target = Int64(io.Tell(client->Handle)) + Int64(Offset);
        break;
      case SEEK_END:
        target = Int64(GetInputSize(io, client->Handle)) + Int64(Offset);
        break;
      default:
        return toff_t(-1);
    }
    if (target < client->Base || target > std::numeric_limits<Integer>::max()) return toff_t(-1);
    const Integer position = io.Seek(client->Handle, Integer(target), smFromBeginning);
    return toff_t(Int64(position) - client->Base);
  });
}

int TiffClose(thandle_t) { return 0; }  // the framework closes the handle

toff_t TiffSize(thandle_t Data) {
  auto* client = static_cast<TTiffClient*>(Data);
  return Guarded(client, toff_t(0), [&]() -> toff_t {
    return toff_t(std::max<Int64>(0, GetInputSize(*client->IO, client->Handle) - client->Base));
  });
}

int TiffMap(thandle_t Data, void** Base, toff_t* Size) {
  auto* client = static_cast<TTiffClient*>(Data);
  return Guarded(client, 0, [&]() -> int {
    const TIOCallbacks& io = *client->IO;
    if (client->Mapped.empty()) {
      const Integer position = io.Tell(client->Handle);
      const Int64 size = Int64(GetInputSize(io, client->Handle)) - client->Base;
      if (size <= 0) return 0;
      client->Mapped.resize(size_t(size));
      io.Seek(client->Handle, Integer(client->Base), smFromBeginning);
      const Integer read = io.Read(client->Handle, client->Mapped.data(), Integer(size));
      io.Seek(client->Handle, position, smFromBeginning);
      if (read != size) {
        client->Mapped.clear();
        return 0;
      }
    }
    *Base = client->Mapped.data();
    *Size = toff_t(client->Mapped.size());
    return 1;
  });
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// Where a TIFF held in Data ends: past its header, every directory (sub-
// directories included), every value stored outside its directory entry,
// and every strip and tile. Size when the structure says nothing sure.
size_t EndOfTiff(const Byte* Data, size_t Size) {
  if (Size < 8) return Size;
  const bool big = Data[0] == 'M' ? Data[2] == 0 && Data[3] == 43 : Data[2] == 43 && Data[3] == 0;
  const bool motorola = Data[0] == 'M';
  auto number = [&](UInt64 At, Integer Bytes, UInt64& Value) {
    if (At > Size || Size - At < UInt64(Bytes)) return false;
    Value = 0;
    for (Integer i = 0; i < Bytes; ++i)
      Value |= UInt64(Data[At + UInt64(motorola ? Bytes - 1 - i : i)]) << (8 * i);
    return true;
  };
  const Integer offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
  UInt64 end = big ? 16 : 8, first = 0;
  if (!number(big ? 8 : 4, offsetBytes, first)) return Size;
  auto extend = [&](UInt64 Offset, UInt64 Length) {
    if (Offset > Size || Length > Size - Offset) return false;
    end = std::max(end, Offset + Length);
    return true;
  };
  static constexpr Byte TypeBytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
  // Directories still to walk and those walked: each once, a loop of them
  // ends, and a file of more than a page count can hold is not walked.
  constexpr size_t MaxDirectories = 65536;
  std::vector<UInt64> pending{first};
  std::unordered_set<UInt64> seen;
  while (!pending.empty()) {
    UInt64 ifd = pending.back();
    pending.pop_back();
    while (ifd != 0) {
      if (seen.count(ifd)) break;
      if (seen.size() + pending.size() >= MaxDirectories) return Size;
      seen.insert(ifd);
      UInt64 count = 0;
      if (!number(ifd, countBytes, count) || count > (Size - ifd) / UInt64(entryBytes)) return Size;
      const UInt64 entries = ifd + UInt64(countBytes);
      if (!extend(ifd, UInt64(countBytes) + count * UInt64(entryBytes) + UInt64(offsetBytes))) return Size;
      // Strips and tiles: the entry of their offsets and the entry of
      // their byte counts (0 when absent).
      struct {
        UInt64 Offsets = 0, Counts = 0;
      } parts[2];  // strips, tiles
      for (UInt64 e = 0; e < count; ++e) {
        const UInt64 at = entries + e * UInt64(entryBytes);
        UInt64 tag = 0, type = 0, n = 0;
        number(at, 2, tag);
        number(at + 2, 2, type);
        number(at + 4, big ? 8 : 4, n);
        const UInt64 unit = type < sizeof TypeBytes ? TypeBytes[type] : 0;
        if (unit == 0) continue;
        if (n > Size / unit) return Size;
        const UInt64 valueAt = at + (big ? 12 : 8);
        UInt64 valueOffset = valueAt;
        if (n * unit > UInt64(offsetBytes)) {
          if (!number(valueAt, offsetBytes, valueOffset) || !extend(valueOffset, n * unit)) return Size;
        }
        if (tag == 273 || tag == 324) parts[tag == 324].Offsets = at;
        if (tag == 279 || tag == 325) parts[tag == 325].Counts = at;
        // Directories this one points to: sub-images, EXIF, GPS, interoperability.
        if (tag == 330 || tag == 34665 || tag == 34853 || tag == 40965)
          for (UInt64 k = 0; k < n && pending.size() < MaxDirectories; ++k) {
            UInt64 sub = 0;
            if (number(valueOffset + k * unit, Integer(unit), sub) && sub != 0) pending.push_back(sub);
          }
      }
      for (const auto& part : parts) {
        if (part.Offsets == 0 || part.Counts == 0) continue;
        UInt64 offsetsType = 0, countsType = 0, n = 0, m = 0;
        const UInt64 offsetsAt = part.Offsets, countsAt = part.Counts;
        number(offsetsAt + 2, 2, offsetsType);
        number(countsAt + 2, 2, countsType);
        number(offsetsAt + 4, big ? 8 : 4, n);
        number(countsAt + 4, big ? 8 : 4, m);
        const UInt64 ou = offsetsType < sizeof TypeBytes ? TypeBytes[offsetsType] : 0;
        const UInt64 cu = countsType < sizeof TypeBytes ? TypeBytes[countsType] : 0;
        if (ou == 0 || cu == 0 || ou > 8 || cu > 8 || n != m) return Size;
        UInt64 offsets = offsetsAt + (big ? 12 : 8), counts = countsAt + (big ? 12 : 8);
        if (n * ou > UInt64(offsetBytes) && !number(offsets, offsetBytes, offsets)) return Size;
        if (m * cu > UInt64(offsetBytes) && !number(counts, offsetBytes, counts)) return Size;
        for (UInt64 k = 0; k < n; ++k) {
          UInt64 o = 0, c = 0;
          if (!number(offsets + k * ou, Integer(ou), o) || !number(counts + k * cu, Integer(cu), c)) return Size;
          if (c > 0 && !extend(o, c)) return Size;
        }
      }
      if (!number(entries + count * UInt64(entryBytes), offsetBytes, ifd)) return Size;
    }
  }
  return size_t(end);
}

// Whether the chain of directories of the TIFF at the handle's position
// ends: false when it comes back to a directory already passed (libtiff,
// linking a new page after the last, would follow it round for ever). A
// chain that leads outside the data, or data that is no TIFF, is left to
// libtiff, which refuses it. The handle is left where it was.
bool DirectoryChainEnds(const TIOCallbacks& IO, TImagingHandle Handle) {
  const Integer base = IO.Tell(Handle);
  rtl::TFinally restore([&] { IO.Seek(Handle, base, smFromBeginning); });
  const Int64 size = Int64(GetInputSize(IO, Handle)) - base;
  auto read = [&](UInt64 At, Integer Bytes, bool Motorola, UInt64& Value) {
    Byte b[8] = {};
    if (At > UInt64(size) || UInt64(size) - At < UInt64(Bytes)) return false;
    IO.Seek(Handle, Integer(Int64(base) + Int64(At)), smFromBeginning);
    if (IO.Read(Handle, b, Bytes) != Bytes) return false;
    Value = 0;
    for (Integer i = 0; i < Bytes; ++i) Value |= UInt64(b[Motorola ? Bytes - 1 - i : i]) << (8 * i);
    return true;
  };
  UInt64 order = 0, version = 0;
  if (!read(0, 2, false, order) || (order != 0x4949 && order != 0x4D4D)) return true;
  const bool motorola = order == 0x4D4D;
  if (!read(2, 2, motorola, version) || (version != 42 && version != 43)) return true;
  const bool big = version == 43;
  const Integer offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2;
  const UInt64 entryBytes = big ? 20 : 12;
  UInt64 ifd = 0, count = 0;
  if (!read(big ? 8 : 4, offsetBytes, motorola, ifd)) return true;
  std::unordered_set<UInt64> seen;
  while (ifd != 0) {
    if (!seen.insert(ifd).second) return false;
    if (!read(ifd, countBytes, motorola, count) || count > UInt64(size) / entryBytes) return true;
    if (!read(ifd + UInt64(countBytes) + count * entryBytes, offsetBytes, motorola, ifd)) return true;
  }
  return true;
}

// An open TIFF, closed with the object.
class TTiffFile {
 public:
  TTiffFile(const TIOCallbacks& IO, TImagingHandle Handle, const char* Mode)
      : FClient{&IO, Handle, IO.Tell(Handle), nullptr, {}, IO.Tell(Handle)} {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
    FTiff = TIFFClientOpenExt("LibTIFF", Mode, &FClient, TiffRead, TiffWrite, TiffSeek, TiffClose,
                              TiffSize, TiffMap, TiffUnmap, options);
    TIFFOpenOptionsFree(options);
  }
  // Still open here only when the work failed. Closing flushes, and in a
  // file whose new page was never linked libtiff's search for the link
  // wraps round through offset 0 into pixel data for ever: it gets no I/O.
  ~TTiffFile() {
    if (!FTiff) return;
    FClient.Abandoned = true;
    TIFFClose(FTiff);
  }
  TTiffFile(const TTiffFile&) = delete;
  TTiffFile& operator=(const TTiffFile&) = delete;

  TIFF* Get() const { return FTiff; }
  // Closes the file (writing what libtiff still holds), then raises an
  // exception of the table that libtiff had to swallow. The handle is left
  // at the end of what was read or written, where whatever follows the
  // TIFF in a stream begins (libtiff leaves it anywhere).
  void Close() {
    TIFF* tiff = FTiff;
    FTiff = nullptr;
    if (tiff) TIFFClose(tiff);
    CheckFailure();
    FClient.IO->Seek(FClient.Handle, Integer(FClient.End), smFromBeginning);
  }
  // After reading: the handle is left where the TIFF ends (libtiff reads
  // its parts in any order and need not read them all).
  void CloseAfterReading() {
    Close();
    if (!FClient.Mapped.empty())
      FClient.IO->Seek(FClient.Handle, Integer(FClient.Base + Int64(EndOfTiff(FClient.Mapped.data(), FClient.Mapped.size()))),
                       smFromBeginning);
  }
  void CheckFailure() {
    if (FClient.Failure) std::rethrow_exception(std::exchange(FClient.Failure, nullptr));
  }

 private:
  TTiffClient FClient;
  TIFF* FTiff = nullptr;
};

[[noreturn]] void RaiseTiffError() {
  RaiseImagingError("TIFF error: %s", {LastError});
}

// The data format of a page whose samples are stored as one of the
// library's formats, else ifUnknown.
TImageDataFormat MappedFormat(uint16_t Photometric, uint16_t SampleFormat, uint16_t Bits,
                              uint16_t Samples) {
  switch (Photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      if (SampleFormat == SAMPLEFORMAT_UINT) {
        if (Bits == 1 && Samples == 1) return ifBinary;
        if (Bits == 8) return Samples == 1 ? ifGray8 : Samples == 2 ? ifA8Gray8 : ifUnknown;
        if (Bits == 16) return Samples == 1 ? ifGray16 : Samples == 2 ? ifA16Gray16 : ifUnknown;
        if (Bits == 32 && Samples == 1) return ifGray32;
      } else if (SampleFormat == SAMPLEFORMAT_IEEEFP && Samples == 1) {
        if (Bits == 16) return ifR16F;
        if (Bits == 32) return ifR32F;
      }
      return ifUnknown;
    case PHOTOMETRIC_RGB:
      if (SampleFormat == SAMPLEFORMAT_UINT) {
        if (Bits == 8) return Samples == 3 ? ifR8G8B8 : Samples == 4 ? ifA8R8G8B8 : ifUnknown;
        if (Bits == 16) return Samples == 3 ? ifR16G16B16 : Samples == 4 ? ifA16R16G16B16 : ifUnknown;
      } else if (SampleFormat == SAMPLEFORMAT_IEEEFP && Samples == 4) {
        if (Bits == 16) return ifA16R16G16B16F;
        if (Bits == 32) return ifA32R32G32B32F;
      }
      return ifUnknown;
    case PHOTOMETRIC_PALETTE:
      return SampleFormat == SAMPLEFORMAT_UINT && Bits == 8 && Samples == 1 ? ifIndex8 : ifUnknown;
    default:
      return ifUnknown;
  }
}

// The bytes of one row of Width pixels in Format.
Int64 RowBytes(TImageDataFormat Format, Integer Width) {
  if (Format == ifBinary) return (Int64(Width) + 7) / 8;
  return Int64(Width) * GetFormatInfo(Format)->BytesPerPixel;
}

// The tiles of a tiled page, each copied to its place in the image's rows
// (libtiff's RGBA reader mixes up the rows of some tiled pages, 16-bit and
// 1-bit grey among them). False when libtiff's tiles do not hold the
// library's rows.
bool ReadMappedTiles(TIFF* Tiff, Integer Width, Integer Height, TImageDataFormat Format, Byte* Bits) {
  uint32_t tileWidth = 0, tileLength = 0;
  if (!TIFFGetField(Tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(Tiff, TIFFTAG_TILELENGTH, &tileLength) ||
      tileWidth == 0 || tileLength == 0 || (Format == ifBinary && tileWidth % 8 != 0))
    return false;
  const Int64 tileRowBytes = RowBytes(Format, Integer(std::min<uint32_t>(tileWidth, 0x7FFFFFFF)));
  if (Int64(TIFFTileRowSize64(Tiff)) != tileRowBytes ||
      Int64(TIFFTileSize64(Tiff)) != tileRowBytes * Int64(tileLength))
    return false;
  RequireLoadMemory(tileRowBytes * Int64(tileLength));
  std::vector<Byte> tile(static_cast<size_t>(tileRowBytes * Int64(tileLength)));
  const Int64 rowBytes = RowBytes(Format, Width);
  for (Int64 y = 0; y < Height; y += tileLength)
    for (Int64 x = 0; x < Width; x += tileWidth) {
      if (TIFFReadTile(Tiff, tile.data(), uint32_t(x), uint32_t(y), 0, 0) < 0) RaiseTiffError();
      // The part of the tile inside the image: whole bytes of each row.
      const Int64 from = RowBytes(Format, Integer(x));
      const Int64 bytes = std::min(tileRowBytes, rowBytes - from);
      for (Int64 r = 0; r < tileLength && y + r < Height; ++r)
        std::memcpy(Bits + (y + r) * rowBytes + from, tile.data() + r * tileRowBytes, size_t(bytes));
    }
  return true;
}

// Rows as stored, read scan line by scan line (or tile by tile). False when
// libtiff's rows differ from the library's (the RGBA path reads the page
// then).
bool ReadMappedPage(TIFF* Tiff, Integer Width, Integer Height, TImageDataFormat Format,
                    uint16_t Photometric, uint16_t SampleFormat, uint16_t Samples,
                    TImageData& Image) {
  const Int64 rowBytes = RowBytes(Format, Width);
  const bool tiled = TIFFIsTiled(Tiff);
  if (!tiled && Int64(TIFFScanlineSize64(Tiff)) != rowBytes) return false;
  CreateImageOrRaise(Width, Height, Format, Image);
  Byte* bits = static_cast<Byte*>(Image.Bits);
  // A row that fails (data cut short or damaged) fails the page, as the
  // RGBA path does: a page of zeros past that row is no picture of the file.
  if (tiled) {
    if (!ReadMappedTiles(Tiff, Width, Height, Format, bits)) {
      ReleaseImage(Image);
      return false;
    }
  } else {
    for (Integer r = 0; r < Height; ++r)
      if (TIFFReadScanline(Tiff, bits + size_t(r) * size_t(rowBytes), uint32_t(r), 0) < 0)
        RaiseTiffError();
  }

  if (Format == ifIndex8) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(Tiff, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
      // Some writers store 8-bit colours in the 16-bit map: a map with no
      // entry above 255 is read so, as libtiff's RGBA reader (which reads
      // the smaller palettes here) and other readers do, not as all black.
      bool eightBit = true;
      for (Integer j = 0; j < 256 && eightBit; ++j) eightBit = red[j] < 256 && green[j] < 256 && blue[j] < 256;
      const Integer shift = eightBit ? 0 : 8;
      for (Integer j = 0; j < 256; ++j)
        Image.Palette[j] = TPixel32{Byte(blue[j] >> shift), Byte(green[j] >> shift), Byte(red[j] >> shift), 255};
    }
  }
  if (Photometric == PHOTOMETRIC_RGB) SwapImageChannels(Image, 0, 2);
  if (Photometric == PHOTOMETRIC_MINISWHITE && Samples == 1 && SampleFormat == SAMPLEFORMAT_UINT)
    for (Integer i = 0; i < Image.Size; ++i) bits[i] = Byte(~bits[i]);
  return true;
}

void ReadPage(TIFF* Tiff, Integer Index, TImageData& Image, TMetadata* Metadata) {
  uint32_t width = 0, height = 0;
  TIFFGetField(Tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(Tiff, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0 || width > uint32_t(std::numeric_limits<Integer>::max()) ||
      height > uint32_t(std::numeric_limits<Integer>::max()))
    RaiseImagingError("TIFF page %d has an invalid size %u x %u.", {Index, width, height});
  uint16_t orientation = ORIENTATION_TOPLEFT, bits = 1, samples = 1, sampleFormat = SAMPLEFORMAT_UINT,
           photometric = 0xFFFF, planar = PLANARCONFIG_CONTIG;
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  // Without a Photometric field libtiff's RGBA reader guesses one; a page
  // that lacks this required field is refused instead. (Fuzzed fax pages
  // without one and with a strip byte count libtiff had to guess read
  // 300 bytes as a full 2048 x 65528 page.)
  if (!TIFFGetField(Tiff, TIFFTAG_PHOTOMETRIC, &photometric))
    RaiseImagingError("TIFF page %d has no Photometric field.", {Index});
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);

  uint16_t unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  TIFFGetFieldDefaulted(Tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit != RESUNIT_NONE && TIFFGetField(Tiff, TIFFTAG_XRESOLUTION, &xres) &&
      TIFFGetField(Tiff, TIFFTAG_YRESOLUTION, &yres) && xres >= 0.1f && yres >= 0.1f)
    Metadata->SetPhysicalPixelSize(unit == RESUNIT_CENTIMETER ? ruDpcm : ruDpi, false, xres, yres,
                                   Index);

  const Integer w = Integer(width), h = Integer(height);
  if (planar == PLANARCONFIG_CONTIG || samples == 1) {
    const TImageDataFormat format = MappedFormat(photometric, sampleFormat, bits, samples);
    if (format != ifUnknown &&
        ReadMappedPage(Tiff, w, h, format, photometric, sampleFormat, samples, Image))
      return;
  }

  // A page libtiff's RGBA reader cannot take (an unknown Photometric, say)
  // is refused before a raster of its size is allocated.
  char reason[1024] = {};
  if (!TIFFRGBAImageOK(Tiff, reason)) RaiseImagingError("TIFF error: %s", {std::string(reason)});
  CreateImageOrRaise(w, h, ifA8R8G8B8, Image);
  if (!TIFFReadRGBAImageOriented(Tiff, width, height, static_cast<uint32_t*>(Image.Bits),
                                 orientation, 0))
    RaiseTiffError();
  // libtiff's raster holds R, G, B, A bytes.
  SwapImageChannels(Image, 0, 2);
  // It multiplies the colours of unassociated alpha by it; the library's
  // colours are not multiplied, so the file's are given back.
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  if (TIFFGetField(Tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra &&
      extra[0] == EXTRASAMPLE_UNASSALPHA) {
    TPixel32* p = static_cast<TPixel32*>(Image.Bits);
    for (Int64 i = 0, n = Int64(w) * h; i < n; ++i, ++p)
      if (p->A != 0 && p->A != 255) {
        auto straight = [a = Integer(p->A)](Byte c) { return Byte(std::min(255, (Integer(c) * 255 + a / 2) / a)); };
        *p = {straight(p->B), straight(p->G), straight(p->R), p->A};
      }
  }
}

}  // namespace

std::string LastTiffError() { return LastError; }

void TTiffFileFormat::DescribeFormat() {
  FName = "Tagged Image File Format";
  FFeatures = {ffLoad, ffSave, ffMultiImage, ffReadWriteSave};
  FSupportedFormats = {ifIndex8, ifGray8,          ifA8Gray8, ifGray16,       ifGray32,
                       ifA16Gray16, ifR8G8B8,      ifA8R8G8B8, ifR16G16B16,  ifA16R16G16B16,
                       ifR32F,  ifA32R32G32B32F,  ifR16F,    ifA16R16G16B16F, ifBinary};
  FCompression = 1;
  FJpegQuality = 90;
  FAppendMode = 0;
  SetMasks("*.tif,*.tiff");
  RegisterOption(ImagingTiffCompression, &FCompression);
  RegisterOption(ImagingTiffJpegQuality, &FJpegQuality);
  RegisterOption(ImagingTiffAppendMode, &FAppendMode);
}

TOpenMode TTiffFileFormat::SaveOpenMode() const {
  // OptionValue hands out the field itself on the GUI thread; reading it
  // changes nothing.
  auto* self = const_cast<TTiffFileFormat*>(this);
  return self->OptionValue(ImagingTiffAppendMode, self->FAppendMode) != 0 ? omReadWrite : omCreate;
}

Boolean TTiffFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte id[4] = {};
  if (PeekBytes(GetCurrentIO(), Handle, id, 4) != 4) return false;
  // 42, or 43 for BigTIFF (which libtiff reads and tiffcp -8 writes), in
  // the file's byte order.
  const auto version = [&](Byte Id) { return Id == '*' || Id == '+'; };
  return (id[0] == 'M' && id[1] == 'M' && id[2] == 0 && version(id[3])) ||
         (id[0] == 'I' && id[1] == 'I' && version(id[2]) && id[3] == 0);
}

void TTiffFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  if (Info.SwappedTwin != ifUnknown && FSupportedFormats.Contains(Info.SwappedTwin))
    ChangeImageFormat(Image, Info.SwappedTwin);
  else if (Info.IsFloat)
    ChangeImageFormat(Image, Info.ChannelCount == 1 ? ifR32F : ifA32R32G32B32F);
  else if (Info.HasGray)
    ChangeImageFormat(Image, Info.HasAlpha ? ifA16Gray16 : ifGray32);
  else
    ChangeImageFormat(Image, Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8);
}

Boolean TTiffFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images,
                                    Boolean OnlyFirst) {
  TTiffFile file(GetCurrentIO(), Handle, "r");
  if (!file.Get()) {
    file.CheckFailure();
    return false;
  }
  TIFF* tiff = file.Get();
  Integer pages = Word(TIFFNumberOfDirectories(tiff));
  if (OnlyFirst) pages = std::min(pages, 1);
  Images.assign(size_t(pages), TImageData{});
  rtl::TFinally freeOnFailure([&] {
    FreeImagesInArray(Images);
    Images.clear();
  });
  for (Integer i = 0; i < pages; ++i) {
    if (!TIFFSetDirectory(tiff, tdir_t(i))) {
      file.CheckFailure();
      RaiseTiffError();
    }
    ReadPage(tiff, i, Images[size_t(i)], Metadata());
    file.CheckFailure();
  }
  file.CloseAfterReading();
  freeOnFailure.Dismiss();
  return pages > 0;
}

Boolean TTiffFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                     Integer) {
  Integer compression = OptionValue(ImagingTiffCompression, FCompression);
  if (Cardinal(compression) > 5) compression = 1;
  const Integer quality = OptionValue(ImagingTiffJpegQuality, FJpegQuality);
  const bool append = OptionValue(ImagingTiffAppendMode, FAppendMode) != 0;
  // Checked before a byte is written: the new page would be linked after
  // a last directory that a loop never reaches.
  if (append && !DirectoryChainEnds(GetCurrentIO(), Handle))
    RaiseImagingError("The TIFF file's directories form a loop: no page can be appended to it.");

  TTiffFile file(GetCurrentIO(), Handle, append ? "a" : "w");
  if (!file.Get()) {
    file.CheckFailure();
    return false;
  }
  TIFF* tiff = file.Get();
  for (Integer i = FFirstSaveIndex; i <= FLastSaveIndex; ++i) {
    TSavableImage saved;
    if (!MakeSavable(Images[size_t(i)], saved.Image, saved.MustFree)) continue;
    const TImageData& savable = saved.Image;

    const TDataFormatInfo* info = imaging::GetFormatInfo(savable.Format);
    const bool binary = savable.Format == ifBinary;
    const uint16_t samples = uint16_t(info->ChannelCount);
    const uint16_t bits = binary ? 1 : uint16_t(info->BytesPerPixel / info->ChannelCount * 8);
    uint16_t code = CompressionTable[compression];
    if (code == COMPRESSION_JPEG &&
        !(bits == 8 && (samples == 1 || samples == 3) && !info->IsIndexed && !info->IsFloat))
      code = COMPRESSION_LZW;
    if (code == COMPRESSION_CCITTFAX4 && !binary) code = COMPRESSION_LZW;
    if (binary && compression != 0) code = COMPRESSION_CCITTFAX4;
    const uint16_t photometric = info->IsIndexed                        ? PHOTOMETRIC_PALETTE
                                 : (info->HasGray || samples == 1) ? PHOTOMETRIC_MINISBLACK
                                                                   : PHOTOMETRIC_RGB;

    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(savable.Width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(savable.Height));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, info->IsFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    // The last sample of a format with alpha is unassociated alpha, so that
    // other readers take it as such.
    if (info->HasAlpha && !info->IsIndexed) {
      const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, code);
    if (code == COMPRESSION_JPEG) TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, int(quality));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, uint32_t(savable.Height)));

    Single x, y;
    if (Metadata()->GetPhysicalPixelSize(ruDpcm, x, y, true, i) ||
        Metadata()->GetPhysicalPixelSize(ruDpcm, x, y, true, 0)) {
      if (x > 0 && y > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(y));
      }
    }

    if (info->IsIndexed) {
      std::vector<uint16_t> map(3 * 256);
      for (Integer j = 0; j < 256; ++j) {
        map[size_t(j)] = Widen8To16(savable.Palette[j].R);
        map[size_t(256 + j)] = Widen8To16(savable.Palette[j].G);
        map[size_t(512 + j)] = Widen8To16(savable.Palette[j].B);
      }
      TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }

    // Rows go out through a buffer, red and blue exchanged for RGB pages:
    // the caller's image is never touched.
    const size_t rowBytes = size_t(RowBytes(savable.Format, savable.Width));
    const size_t channelBytes = bits / 8;
    const size_t pixelBytes = size_t(info->BytesPerPixel);
    std::vector<Byte> row(rowBytes);
    const Byte* src = static_cast<const Byte*>(savable.Bits);
    for (Integer r = 0; r < savable.Height; ++r, src += rowBytes) {
      std::memcpy(row.data(), src, rowBytes);
      if (photometric == PHOTOMETRIC_RGB)
        for (size_t p = 0; p < rowBytes; p += pixelBytes)
          std::swap_ranges(row.data() + p, row.data() + p + channelBytes,
                           row.data() + p + 2 * channelBytes);
      if (TIFFWriteScanline(tiff, row.data(), uint32_t(r), 0) < 0) {
        file.CheckFailure();
        RaiseTiffError();
      }
    }
    if (!TIFFWriteDirectory(tiff)) {
      file.CheckFailure();
      RaiseTiffError();
    }
  }
  file.Close();
  return true;
}

void InitializeImagingTiff() { RegisterFileFormatClass(&TTiffFileFormat::StaticClass()); }
void FinalizeImagingTiff() {}

}  // namespace imaging
