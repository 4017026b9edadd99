// The chunk-based "network graphics" codecs: PNG (single images and animated
// PNG), MNG (a sequence of PNG and JNG images) and JNG (a JPEG colour image
// with an optional alpha channel). One chunk reader and one writer serve all
// three; zlib codes the PNG pixel data and libjpeg the JNG data.
#pragma once

#include <memory>
#include <vector>

#include "imaging/ImagingJpeg.h"

namespace imaging {

namespace ng {
class TNGFileSaver;
}

// zlib failures, with "zlib: " and zlib's message.
class EDecompressionError : public EImagingError {
 public:
  using EImagingError::EImagingError;
  const char* ClassName() const noexcept override { return "EDecompressionError"; }
};
class ECompressionError : public EImagingError {
 public:
  using EImagingError::EImagingError;
  const char* ClassName() const noexcept override { return "ECompressionError"; }
};

// Inflates one zlib stream. Inflating stops once MaxSize bytes are out, so a
// caller that knows how much it needs never holds more; the result may be
// shorter when the stream ends first.
std::vector<Byte> InflateBuffer(const void* Data, size_t Size, size_t MaxSize);
// Deflates with deflate method 8, window bits 15, memory level 8.
std::vector<Byte> DeflateBuffer(const void* Data, size_t Size, Integer Level, Integer Strategy);

// The base of the three formats: their options and the shared operations.
class TNetworkGraphicsFileFormat : public TImageFileFormat {
  RTL_DECLARE_CLASS(TNetworkGraphicsFileFormat, TImageFileFormat)
 public:
  explicit TNetworkGraphicsFileFormat(TMetadata* AMetadata = nullptr)
      : TImageFileFormat(AMetadata) {}

  Boolean MatchesContent(TImagingHandle Handle) override;
  TImageFormats SupportedDataFormats() const override;

  // Row filter when saving: 0..4 that filter on every row, 5 Paeth for
  // colour images and none for the others, 6 the adaptive choice per row.
  Integer PreFilter() const { return FPreFilter; }
  void SetPreFilter(Integer Value) { FPreFilter = Value; }
  Integer CompressLevel() const { return FCompressLevel; }
  void SetCompressLevel(Integer Value) { FCompressLevel = Value; }
  // MNG: frames are saved as JNG frames (always set for JNG).
  Integer LossyCompression() const { return FLossyCompression; }
  void SetLossyCompression(Integer Value) { FLossyCompression = Value; }
  // JNG frames keep their alpha as JPEG data rather than as PNG data.
  Integer LossyAlpha() const { return FLossyAlpha; }
  void SetLossyAlpha(Integer Value) { FLossyAlpha = Value; }
  Integer Quality() const { return FQuality; }
  void SetQuality(Integer Value) { FQuality = Value; }
  Integer Progressive() const { return FProgressive; }
  void SetProgressive(Integer Value) { FProgressive = Value; }
  // zlib's strategy (1, filtered, by default).
  Integer ZLibStrategy() const { return FZLibStrategy; }
  void SetZLibStrategy(Integer Value) { FZLibStrategy = Value; }

  // The value of an option field for the calling thread (see OptionValue).
  Integer& Option(Integer Id, Integer& Field) { return Id < 0 ? Field : OptionValue(Id, Field); }
  // Whether a save codes its frames as JPEG data (JNG, MNG by its option).
  Boolean SavesJpegFrames() const;

 protected:
  void DescribeFormat() override;
  void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) override;
  void ValidateOptions() override;
  // Binds an option id to a field and remembers the id.
  void BindOption(Integer Id, Integer& Field, Integer& IdSlot);

  Byte FSignature[8] = {};
  Integer FPreFilter = 5;
  Integer FCompressLevel = 5;
  Integer FLossyCompression = 0;
  Integer FLossyAlpha = 0;
  Integer FQuality = 90;
  Integer FProgressive = 0;
  Integer FZLibStrategy = 1;
  friend class ng::TNGFileSaver;

  // The option ids of this class's fields (-1: not an option).
  Integer FPreFilterId = -1, FCompressLevelId = -1, FLossyCompressionId = -1, FLossyAlphaId = -1,
          FQualityId = -1, FProgressiveId = -1, FZLibStrategyId = -1;
};

class TPNGFileFormat : public TNetworkGraphicsFileFormat {
  RTL_DECLARE_CLASS(TPNGFileFormat, TNetworkGraphicsFileFormat)
 public:
  explicit TPNGFileFormat(TMetadata* AMetadata = nullptr) : TNetworkGraphicsFileFormat(AMetadata) {}

  // Every chunk's frame is loaded; an animated PNG is composed into full
  // frames when LoadAnimated is set.
  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  // Two or more images make an animated PNG.
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

  Integer LoadAnimated() const { return FLoadAnimated; }
  void SetLoadAnimated(Integer Value) { FLoadAnimated = Value; }

 protected:
  void DescribeFormat() override;

  Integer FLoadAnimated = 1;
};

class TMNGFileFormat : public TNetworkGraphicsFileFormat {
  RTL_DECLARE_CLASS(TMNGFileFormat, TNetworkGraphicsFileFormat)
 public:
  explicit TMNGFileFormat(TMetadata* AMetadata = nullptr) : TNetworkGraphicsFileFormat(AMetadata) {}

  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
};

class TJNGFileFormat : public TNetworkGraphicsFileFormat {
  RTL_DECLARE_CLASS(TJNGFileFormat, TNetworkGraphicsFileFormat)
 public:
  explicit TJNGFileFormat(TMetadata* AMetadata = nullptr) : TNetworkGraphicsFileFormat(AMetadata) {}

  Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) override;
  Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                      Integer Index) override;

 protected:
  void DescribeFormat() override;
};

// A JPEG format object that reads and writes through a table of its own
// rather than the current one: JNG frames code their JPEG data in memory.
class TCustomIOJpegFileFormat : public TJpegFileFormat {
  RTL_DECLARE_CLASS(TCustomIOJpegFileFormat, TJpegFileFormat)
 public:
  explicit TCustomIOJpegFileFormat(TMetadata* AMetadata = nullptr) : TJpegFileFormat(AMetadata) {}

  void SetIO(const TIOCallbacks& IO) { FIO = IO; }
  void BindJpegIO(const TIOCallbacks& IO) override;
  // The size the frame's header gives: a stream of any other size is
  // refused before it is decoded.
  void ExpectSize(Cardinal Width, Cardinal Height) {
    FExpectedWidth = Width;
    FExpectedHeight = Height;
  }
  void CheckStreamSize(Cardinal Width, Cardinal Height) override;

 protected:
  // The JPEG options stay bound to the registered JPEG format: a short-lived
  // object must not take them over.
  void DescribeFormat() override;

 private:
  TIOCallbacks FIO;
  Cardinal FExpectedWidth = 0;
  Cardinal FExpectedHeight = 0;
};

// ---------------------------------------------------------------------------
// The chunk reader and writer the three formats share, and the frame coding
// they call.

namespace ng {

// The handler's file types.
enum : Integer { ngPNG = 0, ngAPNG = 1, ngMNG = 2, ngJNG = 3 };

// Chunk records in host byte order.
struct TIHDR {
  Cardinal Width = 0, Height = 0;
  Byte BitDepth = 0, ColorType = 0, Compression = 0, Filter = 0, Interlace = 0;
};
struct TJHDR {
  Cardinal Width = 0, Height = 0;
  Byte ColorType = 0, SampleDepth = 0, Compression = 0, Interlace = 0, AlphaSampleDepth = 0,
       AlphaCompression = 0, AlphaFilter = 0, AlphaInterlace = 0;
};
struct TFCTL {
  Cardinal SequenceNumber = 0, Width = 0, Height = 0, XOffset = 0, YOffset = 0;
  Word DelayNumerator = 0, DelayDenominator = 0;
  Byte DisposeOp = 0, BlendOp = 0;
};
struct TACTL {
  Cardinal NumFrames = 0, NumPlays = 0;
};
struct TMHDR {
  Cardinal FrameWidth = 0, FrameHeight = 0, TicksPerSecond = 0, NominalLayerCount = 0,
           NominalFrameCount = 0, NominalPlayTime = 0, SimplicityProfile = 0;
};
struct TPHYS {
  Cardinal PixelsPerUnitX = 0, PixelsPerUnitY = 0;
  Byte UnitSpecifier = 0;
};

TIHDR ParseIHDR(const Byte* Data);
std::vector<Byte> SerializeIHDR(const TIHDR& Header);
TJHDR ParseJHDR(const Byte* Data);
std::vector<Byte> SerializeJHDR(const TJHDR& Header);
TFCTL ParseFCTL(const Byte* Data);
std::vector<Byte> SerializeFCTL(const TFCTL& Control);

// One image frame of a file: its headers, the palette, transparency and
// background copies, and its IDAT (and fdAT), JDAT and JDAA data in file
// order.
struct TFrameInfo {
  Integer Index = 0;
  Cardinal ImageWidth = 0, ImageHeight = 0;
  Boolean IsJpegFrame = false;
  TIHDR IHDR;
  TJHDR JHDR;
  TFCTL FCTL;
  TPHYS PHYS;
  std::vector<Byte> Palette;       // RGB triples
  std::vector<Byte> Transparency;  // the tRNS data
  std::vector<Byte> Background;    // the bKGD data
  std::vector<Byte> IdatData, JdatData, JdaaData;

  Integer PaletteCount() const { return Integer(Palette.size() / 3); }
  // IHDR, JHDR, palette and transparency of Other.
  void CopyFrameHeaders(const TFrameInfo& Other);
};

using TFrameList = std::vector<std::unique_ptr<TFrameInfo>>;

class TNGFileHandler {
 public:
  explicit TNGFileHandler(TNetworkGraphicsFileFormat* AFileFormat) : FileFormat(AFileFormat) {}
  TNGFileHandler(const TNGFileHandler&) = delete;
  TNGFileHandler& operator=(const TNGFileHandler&) = delete;

  void ClearFrames();
  // Appends a frame whose Index is its position.
  TFrameInfo& NewFrame();
  TFrameInfo* LastFrame();

  TNetworkGraphicsFileFormat* FileFormat;
  Integer FileType = ngPNG;
  TFrameList Frames;
  TMHDR MHDR;
  TACTL ACTL;
  // A PLTE or tRNS met before any frame: the defaults of the frames.
  std::vector<Byte> GlobalPalette, GlobalTransparency;
};

class TNGFileLoader : public TNGFileHandler {
 public:
  using TNGFileHandler::TNGFileHandler;
  // True when the signature was recognised and the chunks were read; data
  // that cannot be read raises.
  Boolean ReadChunks(TImagingHandle Handle);
  // The physical pixel size and (animated PNG) the frame delays, into the
  // format's metadata.
  void StoreFrameMetadata();
};

class TNGFileSaver : public TNGFileHandler {
 public:
  using TNGFileHandler::TNGFileHandler;
  // Copies of the format's options for this save.
  void TakeSaverOptions();
  void WriteChunks(TImagingHandle Handle);

  Integer PreFilter = 5, CompressLevel = 5, LossyAlpha = 0, Quality = 90, Progressive = 0,
          ZLibStrategy = 1;
};

// Frame coding.
// A 1-bit palette frame whose Palette is black then white loads as Binary.
void DecodePngFrame(Cardinal Width, Cardinal Height, TImageData& Image,
                    const std::vector<Byte>& Data, const TIHDR& IHDR,
                    const std::vector<Byte>* Palette = nullptr);
void DecodeJngFrame(TNGFileHandler& Handler, TFrameInfo& Frame, TImageData& Image);
// Palette, transparency and background of Frame on its decoded image.
void ApplyFrameExtras(const TFrameInfo& Frame, TImageData& Image);
// A new frame of Image (a format the codec saves) on the saver.
void AddImageFrame(TNGFileSaver& Saver, const TImageData& Image, Boolean IsJpeg);
// Filtered rows of Image, deflated, appended to Out.
void EncodePngFrame(const TNGFileSaver& Saver, const TIHDR& IHDR, const TImageData& Image,
                    std::vector<Byte>& Out);
// The frames of an animated PNG composed into full images. Images holds
// the decoded frames from the first on, all of them or only those the
// first composed image needs (FramesForFirstImage), which then gives that
// image alone.
void ComposeFrames(TDynImageDataArray& Images, const TACTL& ACTL, const TFrameList& Frames);
// How many frames, from the first, the animation's first image is made of.
size_t FramesForFirstImage(const TACTL& ACTL, const TFrameList& Frames);

}  // namespace ng

// Unit start-up: registers PNG, MNG and JNG (after JPEG).
void InitializeImagingNetworkGraphics();
void FinalizeImagingNetworkGraphics();

}  // namespace imaging
