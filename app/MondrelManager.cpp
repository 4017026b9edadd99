#include "app/MondrelManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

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

std::string NotAFile(const std::string& Path, const char* Kind) {
  return "\"" + Path + "\" is " + Kind + ", not a file: only a file can be read";
}

std::string TiffNotOpened(const std::string& Reason) {
  return "The file cannot be read as a TIFF: " + Reason;
}

std::string StripArrayShort(const char* Field, unsigned Tag, uint64_t Entries, uint32_t Strips) {
  return "Damaged TIFF: its " + std::string(Field) + " field (" + std::to_string(Tag) + ") has " +
         std::to_string(Entries) + (Entries == 1 ? " entry" : " entries") + " for its " +
         std::to_string(Strips) + " strips";
}

std::string LineOutsideFile(uint32_t Strip, uint64_t Offset, uint64_t FileSize) {
  return "Its bytes in strip " + std::to_string(uint64_t(Strip) + 1) + ", which the file places at byte " +
         std::to_string(Offset) + ", lie past the end of the file (" + std::to_string(FileSize) + " bytes)";
}

std::string StripOutsideFile(uint32_t Strip, uint64_t Offset, uint64_t Bytes, uint64_t FileSize) {
  return "Its strip " + std::to_string(uint64_t(Strip) + 1) + ", " + std::to_string(Bytes) +
         " bytes which the file places at byte " + std::to_string(Offset) +
         ", lies past the end of the file (" + std::to_string(FileSize) + " bytes)";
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

// Reads up to Count bytes, from the current position or, given an Offset,
// at it leaving the position alone; retries short reads, returns what was
// read and sets Failed on a system error. An offset no file can reach
// reads nothing.
size_t ReadFully(int fd, uint8_t* buffer, size_t count, bool& failed,
                 std::optional<uint64_t> offset = std::nullopt) {
  size_t done = 0;
  while (done < count && (!offset || *offset <= uint64_t(INT64_MAX) - done)) {
    const ssize_t n = offset ? ::pread(fd, buffer + done, count - done, off_t(*offset + done))
                             : ::read(fd, buffer + done, count - done);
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

// Each byte's bits in reverse order: samples stored lowest bit first
// (FillOrder 2).
struct TBitReversal {
  uint8_t Table[256];
  constexpr TBitReversal() : Table() {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned r = 0;
      for (unsigned b = 0; b < 8; ++b)
        if (i & (1u << b)) r |= 0x80u >> b;
      Table[i] = uint8_t(r);
    }
  }
};
constexpr TBitReversal BitReversal;

void ReverseBits(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = BitReversal.Table[bytes[i]];
}

uint64_t FileSizeOf(int fd) {
  struct stat st;
  return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
}

// The entry counts of the first directory's StripOffsets and StripByteCounts
// fields, as the file gives them (the smallest where a field repeats).
// libtiff pads an array shorter than the strips with zeros, which would
// read those strips from the file's start.
struct TStripArrays {
  uint64_t Offsets = UINT64_MAX;
  uint64_t ByteCounts = UINT64_MAX;  // UINT64_MAX: no such field
};

bool ReadStripArrays(int fd, uint64_t fileSize, TStripArrays& arrays) {
  bool failed = false;
  uint8_t head[16];
  const size_t got = ReadFully(fd, head, sizeof head, failed, 0);
  if (got < 8) return false;
  const bool big = head[0] == 'M';
  const auto u16 = [big](const uint8_t* p) { return big ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0]; };
  const auto u32 = [&](const uint8_t* p) { return uint32_t(big ? u16(p) << 16 | u16(p + 2) : u16(p + 2) << 16 | u16(p)); };
  const auto u64 = [&](const uint8_t* p) {
    return big ? uint64_t(u32(p)) << 32 | u32(p + 4) : uint64_t(u32(p + 4)) << 32 | u32(p);
  };
  const bool bigTiff = u16(head + 2) == 43;
  if (bigTiff && got < 16) return false;
  const uint64_t ifd = bigTiff ? u64(head + 8) : u32(head + 4);
  const size_t countSize = bigTiff ? 8 : 2, entrySize = bigTiff ? 20 : 12;
  uint8_t count[8];
  if (ifd > fileSize || fileSize - ifd < countSize ||
      ReadFully(fd, count, countSize, failed, ifd) != countSize)
    return false;
  const uint64_t entries = bigTiff ? u64(count) : u16(count);
  if (entries > 65535 || (fileSize - ifd - countSize) / entrySize < entries) return false;
  uint8_t entry[20];
  for (uint64_t i = 0; i < entries; ++i) {
    if (ReadFully(fd, entry, entrySize, failed, ifd + countSize + i * entrySize) != entrySize) return false;
    const unsigned tag = u16(entry);
    const uint64_t n = bigTiff ? u64(entry + 4) : u32(entry + 4);
    if (tag == TIFFTAG_STRIPOFFSETS) arrays.Offsets = std::min(arrays.Offsets, n);
    if (tag == TIFFTAG_STRIPBYTECOUNTS) arrays.ByteCounts = std::min(arrays.ByteCounts, n);
  }
  return true;
}

// Why the strips of the open file cannot all be found ("" when they can):
// an array with fewer entries than strips. A file whose directory cannot
// be read again is left to the reads.
std::string StripArraysRefusal(TIFF* tif) {
  const int fd = TIFFFileno(tif);
  TStripArrays arrays;
  if (!ReadStripArrays(fd, FileSizeOf(fd), arrays)) return {};
  const uint32_t strips = TIFFNumberOfStrips(tif);
  if (arrays.Offsets < strips)
    return SourceText::StripArrayShort("StripOffsets", TIFFTAG_STRIPOFFSETS, arrays.Offsets, strips);
  // Without the field libtiff works the one strip's bytes out itself.
  if (arrays.ByteCounts < strips)
    return SourceText::StripArrayShort("StripByteCounts", TIFFTAG_STRIPBYTECOUNTS, arrays.ByteCounts, strips);
  return {};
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

// One of libtiff's errors as text: "Module: what".
std::string TiffErrorText(const char* Module, const char* Fmt, va_list Args) {
  char text[512];
  std::vsnprintf(text, sizeof text, Fmt ? Fmt : "", Args);
  return Module && *Module ? std::string(Module) + ": " + text : std::string(text);
}

// libtiff's errors about the open input, kept (formatted) as the reason a
// line could not be read; nothing is printed.
extern "C" int KeepTiffError(TIFF*, void* UserData, const char* Module, const char* Fmt, va_list Args) {
  *static_cast<std::string*>(UserData) = TiffErrorText(Module, Fmt, Args);
  return 1;
}

// The same while a file is checked: the first few errors, one after the
// other, since the first tells why the directory could not be read and the
// next what became of it.
extern "C" int KeepTiffErrors(TIFF*, void* UserData, const char* Module, const char* Fmt, va_list Args) {
  std::string& kept = *static_cast<std::string*>(UserData);
  if (std::count(kept.begin(), kept.end(), '\n') >= 3) return 1;
  kept += TiffErrorText(Module, Fmt, Args);
  kept += '\n';
  return 1;
}

// The kept errors as one line of text, or Otherwise when there are none.
std::string TiffErrorsText(std::string kept, const char* Otherwise) {
  while (!kept.empty() && kept.back() == '\n') kept.pop_back();
  for (size_t at = kept.find('\n'); at != std::string::npos; at = kept.find('\n', at))
    kept.replace(at, 1, at > 0 && kept[at - 1] == '.' ? " " : ". ");
  return kept.empty() ? std::string(Otherwise) : kept;
}

// The input opened for reading without waiting on it (a FIFO's open waits
// for a writer, a device's for whatever it serves). Anything but a plain
// file is refused: -1, with Refusal saying what it is; -1 with Refusal
// empty and errno set when it cannot be opened.
int OpenInput(const std::string& FileName, std::string& Refusal) {
  Refusal.clear();
  rtl::Cardinal mode = 0;
  const int fd = rtl::FileOpenPlain(FileName, &mode);
  if (fd >= 0 || (errno != EISDIR && errno != EINVAL) || mode == 0) return fd;
  rtl::TFileIdentity kind;
  kind.Mode = mode;
  Refusal = SourceText::NotAFile(FileName, kind.KindName());
  errno = EINVAL;
  return -1;
}

// libtiff reads the plain file opened without waiting; Refusal as
// OpenInput's. nullptr when it cannot be opened or read as a TIFF (the
// errors in Errors).
TIFF* OpenTiff(const std::string& FileName, TIFFErrorHandlerExtR Handler, std::string& Errors, std::string& Refusal) {
  const int fd = OpenInput(FileName, Refusal);
  if (fd < 0) {
    if (Refusal.empty()) Errors = SystemErrorText(errno);
    return nullptr;
  }
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options) TIFFOpenOptionsSetErrorHandlerExtR(options, Handler, &Errors);
  // libtiff closes the descriptor with the file, but not after a failed
  // open.
  TIFF* tif = TIFFFdOpenExt(fd, SystemFileName(FileName).c_str(), TiffReadMode, options);
  if (options) TIFFOpenOptionsFree(options);
  if (!tif) ::close(fd);
  return tif;
}

}  // namespace

TMondrel::TMondrel() = default;
TMondrel::~TMondrel() { CloseInFile(); }

void TMondrel::Fail(ISourceHost& Host, const std::string& Text, bool KeepAsLastError) {
  Host.ShowMessage(Text);
  if (KeepAsLastError) LastError = Text;
  Refusal += Refusal.empty() ? Text : "; " + Text;
}

void TMondrel::ReadKroInfo(ISourceHost& Host) {
  Info.Valid = false;
  Info.FileSize = GetFileSize64(Info.FileName);
  Info.Kind = skKro;
  Info.KindName = "KRO";
  uint8_t header[20];
  size_t got = 0;
  std::string refusal;
  const int fd = OpenInput(Info.FileName, refusal);
  if (!refusal.empty()) return Fail(Host, refusal);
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
  // Refused before its size is asked for when it is no file at all.
  std::string refusal;
  const int fd = OpenInput(Info.FileName, refusal);
  if (fd >= 0) ::close(fd);
  if (!refusal.empty()) return Fail(Host, refusal);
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
  std::string errors, refusal;
  TIFF* tif = OpenTiff(Info.FileName, KeepTiffErrors, errors, refusal);
  if (!refusal.empty()) return Fail(Host, refusal);
  if (!tif) return Fail(Host, SourceText::TiffNotOpened(TiffErrorsText(errors, SourceText::TiffUnreadable)));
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
      std::string refusal = OrientationRefusal(tif, Info);
      if (refusal.empty()) refusal = StripArraysRefusal(tif);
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
  std::string refusal, notAFile;
  if (Info.Kind == skTiff) {
    FTiffError.clear();
    FTiff = OpenTiff(FileName, KeepTiffError, FTiffError, notAFile);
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
      LastError = !notAFile.empty() ? notAFile
                                    : "Cannot open file \"" + FileName + "\". " +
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
  FFile = OpenInput(FileName, notAFile);
  // Anything but a plain file is never read; an open error shows up at the
  // first read, with the system's reason.
  if (!notAFile.empty()) {
    CloseInFile();
    LastError = notAFile;
    return false;
  }
  if (FFile < 0) LastError = SystemErrorText(errno);
  // Stored strips are checked against the file read, not the one libtiff opened.
  if (Info.Kind == skTiff) FFileSize = FileSizeOf(FFile);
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
  if (refusal.empty()) refusal = StripArraysRefusal(FTiff);
  if (!refusal.empty()) return refusal;
  const TOrientation orientation = ReadOrientation(FTiff);
  FBottomUp = orientation.BottomUp();
  FMirrored = orientation.Mirrored();
  FTiffStored = StoredStrips(FTiff);
  FStrips = TIFFNumberOfStrips(FTiff);
  FFileSize = FileSizeOf(TIFFFileno(FTiff));
  // libtiff turns the bits of compressed strips itself.
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(FTiff, TIFFTAG_FILLORDER, &fillOrder);
  FBitsReversed = FTiffStored && fillOrder == FILLORDER_LSB2MSB;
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
  const size_t got = ReadFully(FFile, Buffer, Count, FIOError, Offset);
  if (FIOError && !failedBefore)
    LastError = SystemErrorText(errno);
  else if (got < Needed)
    LastError = SourceText::FileEnds;
  return got;
}

// Finds the place and size the file gives the strip (FStripOffset,
// FStripBytes). A compressed strip is read whole by libtiff, so all of it
// must lie in the file; a stored one is checked a line at a time.
bool TMondrel::LocateStrip(uint32_t Strip) {
  if (Strip == FLocated) return true;
  FLocated = UINT32_MAX;
  if (Strip >= FStrips) {
    LastError = SourceText::NoStrip;
    return false;
  }
  int error = 0;
  FTiffError.clear();
  FStripOffset = TIFFGetStrileOffsetWithErr(FTiff, Strip, &error);
  if (!error) FStripBytes = TIFFGetStrileByteCountWithErr(FTiff, Strip, &error);
  if (error) {
    LastError = FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError;
    return false;
  }
  if (!FTiffStored && (FStripOffset > FFileSize || FStripBytes > FFileSize - FStripOffset)) {
    LastError = SourceText::StripOutsideFile(Strip, FStripOffset, FStripBytes, FFileSize);
    return false;
  }
  FLocated = Strip;
  return true;
}

// A stored line is read at its own place: its strip's offset plus its row
// in the strip times the line size; narrow lines together with those read
// next (below it, or above it when rows go bottom to top) within its strip.
// Nothing is read that is not both in the strip and in the file.
bool TMondrel::ReadStoredLine(uint32_t StoredRow) {
  // The file could not be opened: LastError says why.
  if (FFile < 0) {
    FIOError = true;
    return false;
  }
  const uint32_t strip = StoredRow / FRowsPerStrip;
  if (!LocateStrip(strip)) return false;
  const size_t line = Info.LineSize;
  const uint64_t at = uint64_t(StoredRow % FRowsPerStrip) * line;
  // A damaged byte count: the line's bytes are not the strip's.
  if (FStripBytes < at || FStripBytes - at < line) {
    LastError = SourceText::StripTooShort;
    return false;
  }
  if (FStripOffset > FFileSize || FFileSize - FStripOffset < at + line) {
    LastError = SourceText::LineOutsideFile(strip, FStripOffset, FFileSize);
    return false;
  }
  // From here on the strip's bytes up to the line's end are in the file, so
  // no sum below passes the file's size.
  const uint64_t offset = FStripOffset + at;
  if (!FReadBuffer) {
    if (ReadAt(FLineBuffer.get(), offset, line, line) != line) return false;
  } else {
    if (offset < FReadFrom || offset + line > FReadFrom + FReadBytes) {
      const uint64_t first = FBottomUp ? at + line - std::min<uint64_t>(at + line, FReadCapacity) : at;
      const uint64_t available = std::min(FStripBytes, FFileSize - FStripOffset) - first;
      const size_t count = size_t(std::min<uint64_t>(FReadCapacity, available));
      FReadFrom = FStripOffset + first;
      const size_t needed = size_t(offset + line - FReadFrom);
      FReadBytes = ReadAt(FReadBuffer.get(), FReadFrom, count, needed);
      if (FReadBytes < needed) {
        FReadBytes = 0;
        return false;
      }
    }
    std::memcpy(FLineBuffer.get(), FReadBuffer.get() + (offset - FReadFrom), line);
  }
  if (FBitsReversed) ReverseBits(FLineBuffer.get(), line);
  return true;
}

// Compressed rows read bottom to top: the strip is decoded whole and its
// rows handed out from there.
bool TMondrel::ReadDecodedStripLine(uint32_t StoredRow) {
  const uint32_t strip = StoredRow / FRowsPerStrip;
  if (strip != FStrip) {
    FStrip = UINT32_MAX;
    if (!LocateStrip(strip)) return false;
    FTiffError.clear();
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
  if (!LocateStrip(StoredRow / FRowsPerStrip)) return false;
  FTiffError.clear();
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
  FStrip = FLocated = UINT32_MAX;
  FStrips = 0;
  FFileSize = 0;
  FTiffStored = FBottomUp = FMirrored = FBitsReversed = false;
}

bool IdentifyInput(TMondrel& Source, ISourceHost& Host, const std::string& Path, Integer Left,
                   Integer Top) {
  Source.Info.FileName = Path;
  Source.Refusal.clear();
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
    Source.Refusal = SourceText::TooLarge;
    info.Valid = false;
  } else if (info.Valid && info.Bits > 8) {
    Host.ShowMessage(SourceText::Only8Bit);
    Source.Refusal = SourceText::Only8Bit;
    info.Valid = false;
  }
  return info.Valid;
}

}  // namespace app
