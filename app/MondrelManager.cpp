#include "app/MondrelManager.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace SourceText {

std::string TurnedOrientation(unsigned Value) {
  return "Unsupported TIFF orientation: the Orientation tag (274) is " + std::to_string(Value) +
         ", which stores the picture turned a quarter or transposed; only orientations 1 to 4 can "
         "be read a line at a time";
}

std::string BackwardStripTooLarge(unsigned Value, uint64_t StripBytes) {
  return "Unsupported TIFF orientation: the Orientation tag (274) is " + std::to_string(Value) +
         ", which stores the rows bottom to top, and a compressed strip of this file decodes to " +
         FormatThousands(Int64(StripBytes)) + " bytes, more than the " +
         FormatThousands(MaxBackwardStripBytes) +
         " held to turn one; an uncompressed copy, or one in smaller strips, can be read";
}

}  // namespace SourceText

namespace {

// "m": strips are read, not the file mapped, whose pages would count as
// the program's memory as they are touched. "c": the strips are the file's
// own, not cut into small ones, so a line's place follows from them. "O":
// strip offsets and byte counts are read as they are needed, not as arrays
// of one entry per strip.
constexpr const char* TiffReadMode = "rmcO";

// Narrow stored lines are read this much at a time, not a system call each.
constexpr size_t StoredReadAhead = 256 * 1024;

// Reads up to Count bytes at Offset (or, when Offset is negative, from the
// current position), retrying short reads; returns what was read and sets
// Failed on a system error.
size_t ReadFully(int fd, uint8_t* buffer, size_t count, bool& failed, int64_t offset = -1) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = offset < 0 ? ::read(fd, buffer + done, count - done)
                                 : ::pread(fd, buffer + done, count - done, off_t(offset + int64_t(done)));
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      failed = true;
      break;
    }
  }
  return done;
}

Cardinal BigEndian32(const uint8_t* p) {
  Cardinal v;
  __builtin_memcpy(&v, p, 4);
  return SwapBytes32(v);
}

// libtiff delivers RGB lines from a JPEG-compressed YCbCr file when asked
// to; other layouts are read as stored.
void RequestRgbLines(TIFF* tif) {
  uint16_t photometric = 0, compression = 0;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_YCBCR &&
      TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression) && compression == COMPRESSION_JPEG)
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
}

// Only lines that are whole pixels of interleaved R, G, B (, A) samples fit
// the line buffer and the tilers' reading of it.
bool TiffLayoutReadable(TIFF* tif, const TFileInfo& info) {
  if (TIFFIsTiled(tif)) return false;
  uint16_t planar = PLANARCONFIG_CONTIG, photometric = 0, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (planar != PLANARCONFIG_CONTIG) return false;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const bool rgb = photometric == PHOTOMETRIC_RGB ||
                   (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
                    info.Channels == 3 && info.Bits == 8);
  if (!rgb) return false;
  RequestRgbLines(tif);
  return uint64_t(TIFFScanlineSize64(tif)) == uint64_t(info.Width) * info.BytesPerPixel;
}

// How a line-by-line read follows the Orientation tag: 1 as stored, 2 each
// line mirrored, 3 rows bottom to top and mirrored, 4 rows bottom to top;
// 5 to 8 turn rows into columns.
struct TOrientation {
  uint16_t Value = ORIENTATION_TOPLEFT;
  bool Turned() const { return Value > ORIENTATION_BOTLEFT; }
  bool BottomUp() const { return Value == ORIENTATION_BOTRIGHT || Value == ORIENTATION_BOTLEFT; }
  bool Mirrored() const { return Value == ORIENTATION_TOPRIGHT || Value == ORIENTATION_BOTRIGHT; }
};

TOrientation ReadOrientation(TIFF* tif) {
  TOrientation o;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &o.Value);
  return o;
}

bool StoredStrips(TIFF* tif) {
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  return compression == COMPRESSION_NONE;
}

uint32_t RowsPerStrip(TIFF* tif, uint32_t height) {
  uint32_t rows = height;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
  return rows == 0 || rows > height ? height : rows;
}

// Why the file's orientation cannot be followed line by line in bounded
// memory; "" when it can.
std::string OrientationRefusal(TIFF* tif, const TFileInfo& info) {
  const TOrientation o = ReadOrientation(tif);
  if (o.Turned()) return SourceText::TurnedOrientation(o.Value);
  if (o.BottomUp() && !StoredStrips(tif)) {
    const uint64_t strip = uint64_t(RowsPerStrip(tif, info.Height)) * info.Width * info.BytesPerPixel;
    if (strip > MaxBackwardStripBytes) return SourceText::BackwardStripTooLarge(o.Value, strip);
  }
  return {};
}

// Turns a line of Pixels pixels of Size bytes end for end.
void MirrorLine(uint8_t* line, size_t pixels, size_t size) {
  if (pixels < 2) return;
  uint8_t* a = line;
  uint8_t* b = line + (pixels - 1) * size;
  if (size == 3) {
    for (; a < b; a += 3, b -= 3) {
      std::swap(a[0], b[0]);
      std::swap(a[1], b[1]);
      std::swap(a[2], b[2]);
    }
  } else if (size == 4) {
    for (; a < b; a += 4, b -= 4) {
      uint32_t x, y;
      std::memcpy(&x, a, 4);
      std::memcpy(&y, b, 4);
      std::memcpy(a, &y, 4);
      std::memcpy(b, &x, 4);
    }
  } else {
    for (; a < b; a += size, b -= size) std::swap_ranges(a, a + size, b);
  }
}

// libtiff's errors about the open input, kept (formatted) as the reason a
// line could not be read; nothing is printed.
extern "C" int KeepTiffError(TIFF*, void* UserData, const char* Module, const char* Fmt, va_list Args) {
  char text[512];
  std::vsnprintf(text, sizeof text, Fmt ? Fmt : "", Args);
  std::string& kept = *static_cast<std::string*>(UserData);
  kept = Module && *Module ? std::string(Module) + ": " + text : std::string(text);
  return 1;
}

}  // namespace

TMondrel::TMondrel() = default;
TMondrel::~TMondrel() { CloseInFile(); }

void TMondrel::Fail(ISourceHost& Host, const std::string& Text, bool KeepAsLastError) {
  Host.ShowMessage(Text);
  if (KeepAsLastError) LastError = Text;
}

void TMondrel::ReadKroInfo(ISourceHost& Host) {
  Info.Valid = false;
  Info.FileSize = GetFileSize64(Info.FileName);
  Info.Kind = skKro;
  Info.KindName = "KRO";
  uint8_t header[20];
  size_t got = 0;
  const int fd = ::open(SystemFileName(Info.FileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    bool failed = false;
    got = ReadFully(fd, header, sizeof header, failed);
    ::close(fd);
  }
  if (got < sizeof header || header[0] != 'K' || header[1] != 'R' || header[2] != 'O' ||
      header[3] != 1) {
    Fail(Host, SourceText::KroHeader);
    return;
  }
  const Cardinal width = BigEndian32(header + 4), height = BigEndian32(header + 8);
  const Cardinal bits = BigEndian32(header + 12), channels = BigEndian32(header + 16);
  if (bits != 8 && bits != 16) return Fail(Host, SourceText::Bits);
  if (channels != 4) return Fail(Host, SourceText::KroChannels);
  if (width == 0 || height == 0) return Fail(Host, SourceText::ZeroSize, false);
  Info.Width = width;
  Info.Height = height;
  Info.Bits = Byte(bits);
  Info.Channels = 4;
  Info.BytesPerPixel = bits == 8 ? 4 : 8;
  Info.Valid = true;
}

void TMondrel::ReadRawInfo(ISourceHost& Host, Integer Left, Integer Top) {
  Info.Valid = false;
  Info.FileSize = GetFileSize64(Info.FileName);
  Info.Kind = skRaw;
  Info.KindName = "RAW";
  TRawSize size;
  if (!Host.QueryRawSize(Left + 10, Top + 10, Info.FileSize, size)) return;
  if (size.Width == 0 || size.Height == 0) return Fail(Host, SourceText::ZeroSize, false);
  Info.Width = size.Width;
  Info.Height = size.Height;
  Info.Bits = size.EightBit ? 8 : 16;
  Info.BytesPerPixel = size.EightBit ? 3 : 6;
  Info.Channels = 3;
  Info.Valid = true;
}

void TMondrel::ReadTiffInfo(ISourceHost& Host) {
  Info.Valid = false;
  Info.FileSize = GetFileSize64(Info.FileName);
  Info.Kind = skTiff;
  Info.KindName = "TIF";
  TIFF* tif = TIFFOpen(SystemFileName(Info.FileName).c_str(), TiffReadMode);
  if (!tif) return;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, channels = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width)) width = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) height = 0;
  Info.Width = width;
  Info.Height = height;
  if (width == 0 || height == 0) {
    Fail(Host, SourceText::ZeroSize, false);
    TIFFClose(tif);
    return;
  }
  if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits)) bits = 0;
  Info.Bits = Byte(bits);
  const bool bitsOk = bits == 8 || bits == 16;
  if (!bitsOk) Fail(Host, SourceText::Bits);
  if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &channels)) channels = 0;
  Info.Channels = Byte(channels);
  const bool channelsOk = channels == 3 || channels == 4;
  if (!channelsOk) Fail(Host, SourceText::TiffChannels);
  Info.BytesPerPixel = Byte(bits == 16 ? channels * 2 : channels);
  if (bitsOk && channelsOk) {
    if (!TiffLayoutReadable(tif, Info)) {
      Fail(Host, SourceText::TiffLayout);
    } else {
      const std::string refusal = OrientationRefusal(tif, Info);
      if (refusal.empty())
        Info.Valid = true;
      else
        Fail(Host, refusal);
    }
  }
  TIFFClose(tif);
}

bool TMondrel::OpenInFile(ISourceHost& Host, const std::string& FileName) {
  CloseInFile();
  FIOError = false;
  const uint64_t lineSize = uint64_t(Info.Width) * Info.BytesPerPixel;
  Info.LineSize = lineSize > UINT32_MAX ? 0 : Cardinal(lineSize);
  std::string refusal;
  if (Info.Kind == skTiff) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options) TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffError, &FTiffError);
    FTiffError.clear();
    FTiff = TIFFOpenExt(SystemFileName(FileName).c_str(), TiffReadMode, options);
    if (options) TIFFOpenOptionsFree(options);
    if (FTiff) refusal = PlanTiffRead();
  }
  if (Info.LineSize != 0 || lineSize == 0)
    FLineBuffer.reset(new (std::nothrow) uint8_t[Info.LineSize ? Info.LineSize : 1]());
  if (FReadCapacity != 0) FReadBuffer.reset(new (std::nothrow) uint8_t[FReadCapacity]);
  if (!FLineBuffer || (FReadCapacity != 0 && !FReadBuffer)) {
    CloseInFile();
    Host.ShowMessage(SourceText::NoMemory);
    LastError = SourceText::NoMemoryShort;
    return false;
  }
  if (Info.Kind == skTiff) {
    if (!FTiff) {
      LastError = "Cannot open file \"" + FileName + "\". " +
                  (FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError);
      return false;
    }
    if (!refusal.empty()) {
      CloseInFile();
      LastError = refusal;
      return false;
    }
    if (!FTiffStored) return true;
  }
  FFile = ::open(SystemFileName(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  // An open error shows up at the first read, with the system's reason.
  if (FFile < 0) LastError = SystemErrorText(errno);
  if (FFile >= 0 && Info.Kind == skKro && ::lseek(FFile, 20, SEEK_SET) != 20) {
    FIOError = true;
    LastError = SystemErrorText(errno);
  }
  return true;
}

// Sets how the lines of the TIFF just opened are read; why they cannot be
// read as the file was checked when chosen ("" when they can).
std::string TMondrel::PlanTiffRead() {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, channels = 0;
  TIFFGetField(FTiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(FTiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(FTiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(FTiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
  // Lines are read at places worked out from the size checked when the file
  // was chosen.
  if (width != Info.Width || height != Info.Height || bits != Info.Bits || channels != Info.Channels ||
      !TiffLayoutReadable(FTiff, Info))
    return SourceText::TiffChanged;
  std::string refusal = OrientationRefusal(FTiff, Info);
  if (!refusal.empty()) return refusal;
  const TOrientation orientation = ReadOrientation(FTiff);
  FBottomUp = orientation.BottomUp();
  FMirrored = orientation.Mirrored();
  FTiffStored = StoredStrips(FTiff);
  FRowsPerStrip = RowsPerStrip(FTiff, Info.Height);
  const size_t strip = size_t(FRowsPerStrip) * Info.LineSize;
  if (FTiffStored && Info.LineSize < StoredReadAhead)
    FReadCapacity = std::min(strip, StoredReadAhead / Info.LineSize * Info.LineSize);
  else if (!FTiffStored && FBottomUp)
    FReadCapacity = strip;
  return {};
}

// Reads up to Count bytes at Offset of the input; what was read. When that
// is less than Needed, or a system error stopped it, LastError says why.
size_t TMondrel::ReadAt(uint8_t* Buffer, uint64_t Offset, size_t Count, size_t Needed) {
  if (FFile < 0) {
    FIOError = true;
    return 0;
  }
  const bool failedBefore = FIOError;
  const size_t got = ReadFully(FFile, Buffer, Count, FIOError, int64_t(Offset));
  if (FIOError && !failedBefore)
    LastError = SystemErrorText(errno);
  else if (got < Needed)
    LastError = SourceText::FileEnds;
  return got;
}

// A stored line is read at its own place: its strip's offset plus its row
// in the strip times the line size; narrow lines together with those read
// next (below it, or above it when rows go bottom to top) within its strip.
bool TMondrel::ReadStoredLine(uint32_t StoredRow) {
  const uint32_t strip = StoredRow / FRowsPerStrip;
  if (strip != FStrip) {
    int error = 0;
    FStripOffset = TIFFGetStrileOffsetWithErr(FTiff, strip, &error);
    if (!error) FStripBytes = TIFFGetStrileByteCountWithErr(FTiff, strip, &error);
    if (error) {
      LastError = FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError;
      return false;
    }
    FStrip = strip;
  }
  const size_t line = Info.LineSize;
  const uint64_t at = uint64_t(StoredRow % FRowsPerStrip) * line;
  // A damaged byte count: the line's bytes are not the strip's.
  if (FStripBytes < at + line) {
    LastError = SourceText::StripTooShort;
    return false;
  }
  if (!FReadBuffer) return ReadAt(FLineBuffer.get(), FStripOffset + at, line, line) == line;
  const uint64_t offset = FStripOffset + at;
  if (offset < FReadFrom || offset + line > FReadFrom + FReadBytes) {
    const uint64_t first = FBottomUp ? at + line - std::min<uint64_t>(at + line, FReadCapacity) : at;
    const size_t count = size_t(std::min<uint64_t>(FReadCapacity, FStripBytes - first));
    FReadFrom = FStripOffset + first;
    const size_t needed = size_t(offset + line - FReadFrom);
    FReadBytes = ReadAt(FReadBuffer.get(), FReadFrom, count, needed);
    if (FReadBytes < needed) {
      FReadBytes = 0;
      return false;
    }
  }
  std::memcpy(FLineBuffer.get(), FReadBuffer.get() + (offset - FReadFrom), line);
  return true;
}

// Compressed rows read bottom to top: the strip is decoded whole and its
// rows handed out from there.
bool TMondrel::ReadDecodedStripLine(uint32_t StoredRow) {
  const uint32_t strip = StoredRow / FRowsPerStrip;
  if (strip != FStrip) {
    FStrip = UINT32_MAX;
    const tmsize_t got = TIFFReadEncodedStrip(FTiff, strip, FReadBuffer.get(), tmsize_t(FReadCapacity));
    FReadBytes = got < 0 ? 0 : size_t(got);
    if (got >= 0) FStrip = strip;
  }
  const size_t at = size_t(StoredRow % FRowsPerStrip) * Info.LineSize;
  if (FStrip != strip || at + Info.LineSize > FReadBytes) {
    LastError = FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError;
    return false;
  }
  std::memcpy(FLineBuffer.get(), FReadBuffer.get() + at, Info.LineSize);
  return true;
}

bool TMondrel::ReadTiffLine(uint32_t StoredRow) {
  if (FTiffStored) return ReadStoredLine(StoredRow);
  if (FBottomUp) return ReadDecodedStripLine(StoredRow);
  if (TIFFReadScanline(FTiff, FLineBuffer.get(), StoredRow, 0) == 1) return true;
  LastError = FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError;
  return false;
}

Integer TMondrel::ReadLine(Integer Row) {
  if (!FLineBuffer) return 0;
  switch (Info.Kind) {
    case skKro:
    case skRaw: {
      if (FFile < 0) {
        FIOError = true;
        return 0;
      }
      const bool failedBefore = FIOError;
      const size_t got = ReadFully(FFile, FLineBuffer.get(), Info.LineSize, FIOError);
      if (FIOError && !failedBefore) LastError = SystemErrorText(errno);
      else if (got < Info.LineSize) LastError = SourceText::FileEnds;
      return Integer(got);
    }
    case skTiff: {
      if (!FTiff || Row < 0 || Cardinal(Row) >= Info.Height) {
        LastError = SourceText::TiffUnreadable;
        return 0;
      }
      // The picture's rows as viewers show it, from the file's.
      const uint32_t stored = FBottomUp ? Info.Height - 1 - Cardinal(Row) : Cardinal(Row);
      if (!ReadTiffLine(stored)) return 0;
      if (FMirrored) MirrorLine(FLineBuffer.get(), Info.Width, Info.BytesPerPixel);
      return Integer(Info.LineSize);
    }
    default:
      return 0;
  }
}

void TMondrel::CloseInFile() {
  if (FFile >= 0) ::close(FFile);
  FFile = -1;
  if (FTiff) TIFFClose(FTiff);
  FTiff = nullptr;
  FLineBuffer.reset();
  FReadBuffer.reset();
  FReadCapacity = 0;
  FReadFrom = 0;
  FReadBytes = 0;
  FStrip = UINT32_MAX;
  FTiffStored = FBottomUp = FMirrored = false;
}

bool IdentifyInput(TMondrel& Source, ISourceHost& Host, const std::string& Path, Integer Left,
                   Integer Top) {
  Source.Info.FileName = Path;
  const std::string ext = rtl::UpperCase(rtl::ExtractFileExt(Path));
  if (ext == ".KRO")
    Source.ReadKroInfo(Host);
  else if (ext == ".RAW")
    Source.ReadRawInfo(Host, Left, Top);
  else if (ext == ".TIF" || ext == ".TIFF")
    Source.ReadTiffInfo(Host);
  else
    Source.Info.Valid = false;
  TFileInfo& info = Source.Info;
  if (info.Valid && (info.Width > MaxImageSide || info.Height > MaxImageSide)) {
    Host.ShowMessage(SourceText::TooLarge);
    info.Valid = false;
  } else if (info.Valid && info.Bits > 8) {
    Host.ShowMessage(SourceText::Only8Bit);
    info.Valid = false;
  }
  return info.Valid;
}

}  // namespace app
