// The image source reader: identifies a KRO, RAW or TIFF input, checks it,
// opens it and hands it out one scan line at a time, top to bottom. The
// whole image is never held in memory.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/SysTypes.h"

typedef struct tiff TIFF;

namespace app {

using rtl::Byte;
using rtl::Cardinal;
using rtl::Int64;
using rtl::Integer;

enum TSourceKind : Byte { skNone = 0, skKro = 1, skRaw = 2, skTiff = 3 };

// The largest side, in pixels, that a run accepts.
constexpr Cardinal MaxImageSide = 1000000;

struct TFileInfo {
  std::string FileName;
  Int64 FileSize = -1;  // -1 when the file was not found
  Cardinal Width = 0;
  Cardinal Height = 0;
  Byte Bits = 0;      // per channel: 8 or 16 for a valid image
  Byte Channels = 0;  // 3 (RGB) or 4 (RGBA)
  Byte BytesPerPixel = 0;
  Cardinal LineSize = 0;  // Width x BytesPerPixel, set when the input is opened
  Byte Kind = skNone;
  std::string KindName;  // "KRO", "RAW" or "TIF"
  bool Valid = false;
};

// What the raw-size dialog returns when confirmed.
struct TRawSize {
  Cardinal Width = 0;
  Cardinal Height = 0;
  bool EightBit = true;
};

// What the reader needs of the window: modal message boxes with an OK
// button, and the raw-size dialog.
class ISourceHost {
 public:
  virtual void ShowMessage(const std::string& Text) = 0;
  // Shows the raw-size dialog at (Left, Top), prepared for a file of
  // FileSize bytes; true when the user confirmed a size.
  virtual bool QueryRawSize(Integer Left, Integer Top, Int64 FileSize, TRawSize& Size) = 0;

 protected:
  ~ISourceHost() = default;
};

// The texts the reader and the input check show.
namespace SourceText {
constexpr const char* KroHeader = "KRO Header error";
constexpr const char* Bits = "The image must be 8 or 16 bits";
constexpr const char* KroChannels = "The number of color channels must be 4";
constexpr const char* TiffChannels = "The number of color channels must be 3 or 4";
constexpr const char* ZeroSize = "Height or Width = 0";
constexpr const char* NoMemory = "Mondrel.OpenInFile : No enough memory";
constexpr const char* NoMemoryShort = "No enough memory";
constexpr const char* TiffLayout =
    "Unsupported TIFF layout: only RGB or RGBA images stored in strips with interleaved "
    "samples can be read";
constexpr const char* TooLarge = "Image dimensions exceed internal limits";
// Why a line could not be read (LastError).
constexpr const char* FileEnds = "The file ends before it";
constexpr const char* TiffUnreadable = "libtiff could not read it";
constexpr const char* Only8Bit = "Only 8-bit images are supported at moment";
}  // namespace SourceText

// The image-source record. One lives for the whole program; a header reader
// fills Info when the user chooses a file, a run opens, reads and closes it.
class TMondrel {
 public:
  TMondrel();
  ~TMondrel();
  TMondrel(const TMondrel&) = delete;
  TMondrel& operator=(const TMondrel&) = delete;

  TFileInfo Info;
  std::string LastError;  // never cleared

  // Header readers: each shows its failure at once and leaves Info.Valid
  // false. Info.FileName must be set.
  void ReadKroInfo(ISourceHost& Host);
  void ReadRawInfo(ISourceHost& Host, Integer Left, Integer Top);
  void ReadTiffInfo(ISourceHost& Host);

  // Opens the input and allocates the line buffer.
  bool OpenInFile(ISourceHost& Host, const std::string& FileName);
  // Reads the next scan line into LineBuffer(); the bytes read, 0 on
  // failure. Row is used by TIFF only. After a short read the rest of the
  // buffer keeps the previous line's bytes, and LastError says why the line
  // is not whole (the file ends, the system's reason, libtiff's).
  Integer ReadLine(Integer Row);
  // A read failed with a system error since the input was opened.
  bool IOErrorPending() const { return FIOError; }
  void CloseInFile();

  // Line data of the open input (nullptr otherwise).
  const uint8_t* LineBuffer() const { return FLineBuffer.get(); }

 private:
  void Fail(ISourceHost& Host, const char* Text, bool KeepAsLastError = true);

  int FFile = -1;  // KRO and RAW
  bool FIOError = false;
  TIFF* FTiff = nullptr;
  std::string FTiffError;  // libtiff's last error about FTiff
  std::unique_ptr<uint8_t[]> FLineBuffer;
};

// Identifies the input at Path by its extension (".KRO", ".RAW", ".TIF",
// ".TIFF", in any case; anything else is invalid without a message), then
// refuses sides over MaxImageSide and more than 8 bits per channel, as the
// main window does when the user chooses a file. Returns Info.Valid.
bool IdentifyInput(TMondrel& Source, ISourceHost& Host, const std::string& Path, Integer Left,
                   Integer Top);

}  // namespace app
