// The skin library's PNG picture class: a framework bitmap whose stream
// loading decodes PNG (chunks, CRC, the five filters, Adam7, gamma,
// background and transparency) into an ordinary bitmap, and whose drawing
// blends 32-bit pictures with their per-pixel alpha. Saving, form data and
// the clipboard stay the bitmap's: a picture stored under this class name
// holds bitmap data. Inflating goes through TLZ77Decoder over zlib, pixel
// conversion through a TColorManager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Graphics.h"

namespace skin {

class TColorManager;

class EGraphicCompression : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EGraphicCompression"; }
};

// zlib's inflate behind the calls the PNG reader makes.
class TLZ77Decoder : public rtl::TObject {
  RTL_DECLARE_CLASS(TLZ77Decoder, rtl::TObject)
 public:
  // FlushMode goes to every inflate call; with AutoReset every step first
  // resets the stream.
  TLZ77Decoder(int FlushMode, bool AutoReset);
  ~TLZ77Decoder() override;

  // inflateInit and inflateEnd: a negative answer raises EGraphicCompression
  // "LZ77 decompression error.".
  void Open();
  void Close();
  // Inflates from Source (Count bytes) into Dest (Available bytes); both
  // pointers move past what was used. Answers zlib's result.
  int Inflate(const uint8_t*& Source, rtl::Integer Count, uint8_t*& Dest, rtl::Integer Available);
  rtl::Integer InputLeft() const;
  rtl::Integer OutputLeft() const;
  int ZLibResult() const { return FZLibResult; }

 private:
  struct TStream;
  std::unique_ptr<TStream> FStream;
  int FZLibResult = 0;
  int FFlushMode;
  bool FAutoReset;
  bool FOpen = false;
};

// What the header says of the image.
struct TPNGImageProperties {
  uint8_t Options = 0;  // bit 0: a header was read; bit 1: gAMA applied
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t ColorScheme = 0;  // TColorScheme
  uint8_t BitsPerSample = 0;
  uint8_t SamplesPerPixel = 0;
  uint8_t BitsPerPixel = 0;
  uint8_t Compression = 0;  // 2: deflate; 0: unsupported
  float FileGamma = 1;
  bool Interlaced = false;
  bool HasAlpha = false;
  uint8_t FilterMode = 0;
};

class TPNGGraphic : public gui::TBitmap {
  RTL_DECLARE_CLASS(TPNGGraphic, gui::TBitmap)
 public:
  TPNGGraphic();
  ~TPNGGraphic() override;

  // Copies a PNG picture's image properties, then the bitmap.
  void Assign(rtl::TPersistent* Source) override;
  // Decodes a PNG from the stream's position. Format errors raise
  // gui::EInvalidGraphic, a stream ending early rtl::EReadError; the bitmap
  // keeps what was decoded until then.
  void LoadFromStream(rtl::TStream* Stream) override;
  // 32-bit pictures blend with their alpha (colours stretched colour on
  // colour and alpha with halftone when the size differs); others draw as
  // bitmaps, with the tRNS colour key.
  void Draw(gui::TCanvas* ACanvas, const gui::TRect& R) override;

  const TPNGImageProperties& ImageProperties() const { return FImageProperties; }
  TColorManager* ColorManager() const { return FColorManager; }
  // Draw adds a fading reflection below the picture.
  bool ShowReflection = false;

 protected:
  // Whether the stream holds a PNG header; reads the properties (and the
  // file gamma) and leaves the stream after them.
  bool ReadHeaderProperties(rtl::TStream* Stream);

 private:
  struct TChunkHeader {
    uint32_t Length = 0;
    char Type[4] = {};
  };

  void ReadChunkHeader();
  void ReadChunkData();
  void SkipChunkData();
  bool IsChunkType(const char* Type) const;
  rtl::Integer SetupConversion(uint8_t ColorType, uint8_t BitDepth);
  void ReadBackgroundChunk(uint8_t ColorType, uint8_t BitDepth);
  void ReadTransparencyChunk(uint8_t ColorType, uint8_t BitDepth);
  void DecodeImageData(uint8_t ColorType, uint8_t BitDepth, uint8_t InterlaceMethod);
  void InflateRow(uint8_t* Buffer, rtl::Integer Size);
  void Report(gui::TProgressStage Stage, const std::string& Msg);

  TColorManager* FColorManager = nullptr;
  gui::TRect FProgressRect{};
  rtl::Int64 FBasePosition = 0;
  rtl::TStream* FStream = nullptr;
  TPNGImageProperties FImageProperties;
  TLZ77Decoder* FDecoder = nullptr;
  rtl::Integer FIDATSize = 0;
  std::vector<uint8_t> FRawBuffer;
  const uint8_t* FCurrentSource = nullptr;
  TChunkHeader FHeader;
  uint32_t FCurrentCRC = 0;
  rtl::Integer FSourceBPP = 1;
  win::HPALETTE FPalette = nullptr;
  gui::TColor FTransparentColor = gui::clNone;
  gui::TColor FBackgroundColor = gui::clWhite;
};

// 32-bit bitmaps: every pixel of white with alpha 0 becomes transparent
// black (all zero).
void ClearTransparentWhite(gui::TBitmap* Bmp);
// The CRC-32 of PNG continued over the bytes.
uint32_t Crc32Update(uint32_t Crc, const uint8_t* Data, size_t Size);

// The most pixels a PNG picture may announce; a larger one is refused as
// an invalid image before anything is allocated for it (2^26 by default).
void SetPNGPixelLimit(uint64_t Pixels);
uint64_t PNGPixelLimit();

// Registers the class with the picture registry for "png" and by name.
void InitializeacPNG();
void FinalizeacPNG();

}  // namespace skin
