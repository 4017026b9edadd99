#include "app/MondrelManager.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "app/MondrelUtils.h"
#include "app/OutputFiles.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace app {

namespace {

// Reads up to Count bytes, retrying short reads; returns what was read and
// sets Failed on a system error.
size_t ReadFully(int fd, uint8_t* buffer, size_t count, bool& failed) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, buffer + done, count - done);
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

void TMondrel::Fail(ISourceHost& Host, const char* Text, bool KeepAsLastError) {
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
  TIFF* tif = TIFFOpen(SystemFileName(Info.FileName).c_str(), "r");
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
    if (TiffLayoutReadable(tif, Info))
      Info.Valid = true;
    else
      Fail(Host, SourceText::TiffLayout);
  }
  TIFFClose(tif);
}

bool TMondrel::OpenInFile(ISourceHost& Host, const std::string& FileName) {
  CloseInFile();
  FIOError = false;
  const uint64_t lineSize = uint64_t(Info.Width) * Info.BytesPerPixel;
  Info.LineSize = lineSize > UINT32_MAX ? 0 : Cardinal(lineSize);
  size_t bufferSize = Info.LineSize;
  if (Info.Kind == skTiff) {
    // "m": read strips into memory instead of mapping the whole file, so
    // memory stays at a line's worth whatever the image's height.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options) TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffError, &FTiffError);
    FTiffError.clear();
    FTiff = TIFFOpenExt(SystemFileName(FileName).c_str(), "rm", options);
    if (options) TIFFOpenOptionsFree(options);
    if (FTiff) {
      RequestRgbLines(FTiff);
      // libtiff writes a whole stored line, whatever the header promised.
      const uint64_t stored = uint64_t(TIFFScanlineSize64(FTiff));
      if (stored > bufferSize) bufferSize = size_t(stored);
    }
  }
  if (Info.LineSize != 0 || lineSize == 0)
    FLineBuffer.reset(new (std::nothrow) uint8_t[bufferSize ? bufferSize : 1]());
  if (!FLineBuffer) {
    CloseInFile();
    Host.ShowMessage(SourceText::NoMemory);
    LastError = SourceText::NoMemoryShort;
    return false;
  }
  if (Info.Kind == skTiff) {
    if (!FTiff)
      LastError = "Cannot open file \"" + FileName + "\". " +
                  (FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError);
    return FTiff != nullptr;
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
    case skTiff:
      if (FTiff && TIFFReadScanline(FTiff, FLineBuffer.get(), uint32_t(Row), 0) == 1) return Integer(Info.LineSize);
      LastError = FTiffError.empty() ? std::string(SourceText::TiffUnreadable) : FTiffError;
      return 0;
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
