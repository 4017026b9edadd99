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

// The most one decoded strip may take when a compressed TIFF's rows are
// read bottom to top (its Orientation tag is 3 or 4): such a strip is
// decoded whole and its rows handed out backwards.
constexpr Cardinal MaxBackwardStripBytes = 16 * 1024 * 1024;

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
// The TIFF's Orientation tag names a layout no line-by-line read can give:
// the picture's rows are the file's columns (5 to 8).
std::string TurnedOrientation(unsigned Value);
// Rows stored bottom to top (3, 4) in compressed strips that decode to more
// than MaxBackwardStripBytes.
std::string BackwardStripTooLarge(unsigned Value, uint64_t StripBytes);
// Why a line could not be read (LastError).
constexpr const char* FileEnds = "The file ends before it";
constexpr const char* TiffUnreadable = "libtiff could not read it";
constexpr const char* StripTooShort = "Its strip holds fewer bytes than the strip's lines take";
constexpr const char* TiffChanged = "The file has changed since it was chosen";
// libtiff could not open the file chosen; Reason is libtiff's own words.
std::string TiffNotOpened(const std::string& Reason);
// The directory's StripOffsets (273) or StripByteCounts (279) field has
// fewer entries than the image has strips.
std::string StripArrayShort(const char* Field, unsigned Tag, uint64_t Entries, uint32_t Strips);
// A line's bytes, or a compressed strip's, lie past the end of the file.
std::string LineOutsideFile(uint32_t Strip, uint64_t Offset, uint64_t FileSize);
std::string StripOutsideFile(uint32_t Strip, uint64_t Offset, uint64_t Bytes, uint64_t FileSize);
// The line's row has no strip in the file.
constexpr const char* NoStrip = "The file has no strip for it";
constexpr const char* Only8Bit = "Only 8-bit images are supported at moment";
// Anything but a plain file chosen as the input: Kind says what it is ("a
// FIFO", "a device", "a folder", ...). It is never waited on.
std::string NotAFile(const std::string& Path, const char* Kind);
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
  // Why the file identified last was refused, each message shown for it in
  // turn; "" when it was accepted, or refused without a word (another
  // extension, the raw-size dialog cancelled).
  std::string Refusal;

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
  void Fail(ISourceHost& Host, const std::string& Text, bool KeepAsLastError = true);
  std::string PlanTiffRead();
  bool ReadTiffLine(uint32_t StoredRow);
  bool ReadStoredLine(uint32_t StoredRow);
  bool ReadDecodedStripLine(uint32_t StoredRow);
  size_t ReadAt(uint8_t* Buffer, uint64_t Offset, size_t Count, size_t Needed);
  bool LocateStrip(uint32_t Strip);

  int FFile = -1;  // KRO, RAW and the stored strips of a TIFF
  bool FIOError = false;
  TIFF* FTiff = nullptr;
  std::string FTiffError;  // libtiff's last error about FTiff
  std::unique_ptr<uint8_t[]> FLineBuffer;

  // How the open TIFF's lines are read. Stored (uncompressed) strips: each
  // line at its own place in the file, so nothing of a strip is held but
  // the lines read ahead when lines are narrow. Compressed strips: through
  // libtiff, which holds the compressed strip while it decodes it; rows
  // read bottom to top decode a strip whole into FReadBuffer.
  bool FTiffStored = false;
  bool FBottomUp = false;  // Orientation 3, 4
  bool FMirrored = false;  // Orientation 2, 3
  bool FBitsReversed = false;  // FillOrder 2 in stored strips
  uint64_t FFileSize = 0;      // of the open TIFF
  uint32_t FStrips = 0;        // libtiff's count of the open TIFF's strips
  uint32_t FRowsPerStrip = 0;
  uint32_t FStrip = UINT32_MAX;  // the compressed strip decoded last (rows bottom to top)
  uint32_t FLocated = UINT32_MAX;  // the strip whose place was checked last
  uint64_t FStripOffset = 0, FStripBytes = 0;
  std::unique_ptr<uint8_t[]> FReadBuffer;
  size_t FReadCapacity = 0;
  uint64_t FReadFrom = 0;  // the file offset of FReadBuffer's stored lines
  size_t FReadBytes = 0;   // the bytes FReadBuffer holds
};

// Identifies the input at Path by its extension (".KRO", ".RAW", ".TIF",
// ".TIFF", in any case; anything else is invalid without a message), then
// refuses sides over MaxImageSide and more than 8 bits per channel, as the
// main window does when the user chooses a file. Returns Info.Valid.
bool IdentifyInput(TMondrel& Source, ISourceHost& Host, const std::string& Path, Integer Left,
                   Integer Top);

}  // namespace app
