/*
 * Decodes a PNG stream into a bitmap and draws 32-bit results blended with their alpha. Loading
 * first scans the header and the file gamma, then goes back to the first chunk and walks the
 * chunks again. Palette, gamma, background and transparency leave their results in members that
 * the image data step uses, so they count only when they come before it. Rows are inflated,
 * unfiltered against the row above and converted by the colour manager into the bitmap. The chunk
 * header read last stays in FHeader and steers both the chunk loop and the inflating, which reads
 * ahead to the chunk after the image data.
 */
#include "skin/engine/acPNG.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/acColorManager.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sSkinCommands.h"

RTL_IMPLEMENT_CLASS(skin::TLZ77Decoder)
RTL_IMPLEMENT_CLASS(skin::TPNGGraphic)

namespace skin {

using rtl::Integer;

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Images are refused above these sizes before anything is allocated for
// them: rows and images of untrusted headers stay within memory.
constexpr uint32_t kMaxSide = 65535;
uint64_t gMaxPixels = uint64_t(1) << 26;

// The format errors, with every "%s" filled with "PNG".
const char* const kInvalidFormat = "Cannot load image. Invalid or unexpected %s image format.";
const char* const kCrcError = "Cannot load image. CRC error found in %s file.";
const char* const kCompressionScheme = "Cannot load image. The compression scheme is not supported for %s files.";
const char* const kPaletteError = "Cannot load image. Palette in %s file is invalid.";
const char* const kColorFormat = "Invalid color format in %s file.";
const char* const kCompressionError = "Cannot load image. Compression error found in %s file.";
const char* const kExtraData = "Cannot load image. Extra compressed data found in %s file.";
const char* const kCriticalChunk = "Cannot load PNG image. Unexpected but critical chunk detected.";

[[noreturn]] void GraphicError(const char* Format) {
  std::string text = Format;
  // The text put in holds no "%s" itself, so searching again from the same place comes to an end.
  // A text without the mark, such as kCriticalChunk, goes out unchanged.
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at)) text.replace(at, 2, "PNG");
  throw gui::EInvalidGraphic(text);
}

// The most significant byte comes first. The casts stand before the shifts because a byte promoted
// to int could overflow when shifted by 24.
uint32_t Be32(const uint8_t* P) { return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3]; }
uint16_t Be16(const uint8_t* P) { return uint16_t(P[0] << 8 | P[1]); }

// The CRC table, made on first use and freed with the unit.
std::vector<uint32_t> gCrcTable;

void BuildCrcTable() {
  // The polynomial's terms, reflected.
  uint32_t polynomial = 0;
  // The term x^n sits in bit 31 - n, since the CRC takes the low bit of a byte first; x^32 is
  // implied. The bits together give 0xEDB88320.
  for (int bit : {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26}) polynomial |= 1u << (31 - bit);
  gCrcTable.resize(256);
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight single-bit steps per byte value, done once here, let Crc32Update advance a whole byte
    // with one lookup.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
    gCrcTable[n] = c;
  }
}

// A is the byte to the left, B the one above and C the one above left. The sum is made in int
// because it can run from -255 to 510. Ties go to A, then B: A = 10, B = 20, C = 15 gives p = 15
// with distances 5, 5 and 0, so C is answered.
uint8_t PaethPredict(uint8_t A, uint8_t B, uint8_t C) {
  const int p = int(A) + B - C, pa = std::abs(p - A), pb = std::abs(p - B), pc = std::abs(p - C);
  if (pa <= pb && pa <= pc) return A;
  return pb <= pc ? B : C;
}

// Reverses the row's filter in place; Previous is the row above (zeros for
// the first row of a pass). Unknown filters leave the raw bytes.
void UnfilterRow(uint8_t Filter, uint8_t* Row, size_t Length, size_t Bpp, const uint8_t* Previous) {
  // Row and Previous both start after the filter byte, and Bpp is the distance to the same byte of
  // the pixel on the left. Going from left to right matters: Row[i - Bpp] must already be restored
  // when it is added. Sums wrap at 256, as the filters need.
  switch (Filter) {
    case 1:
      for (size_t i = Bpp; i < Length; ++i) Row[i] = uint8_t(Row[i] + Row[i - Bpp]);
      break;
    case 2:
      for (size_t i = 0; i < Length; ++i) Row[i] = uint8_t(Row[i] + Previous[i]);
      break;
    case 3:
      // The average is taken in int before the result is cut to a byte: left 200 and above 101
      // give 150, which a raw 10 turns into 160. The first pixel counts its missing left neighbour
      // as 0.
      for (size_t i = 0; i < Length; ++i) Row[i] = uint8_t(Row[i] + ((i >= Bpp ? Row[i - Bpp] : 0) + Previous[i]) / 2);
      break;
    case 4:
      for (size_t i = 0; i < Length; ++i)
        Row[i] = uint8_t(Row[i] + (i >= Bpp ? PaethPredict(Row[i - Bpp], Previous[i], Previous[i - Bpp])
                                            : PaethPredict(0, Previous[i], 0)));
      break;
    default:
      break;
  }
}

// An unknown colour type is no error at this point; SetupConversion raises it when the image is
// really decoded.
TColorScheme SchemeOf(uint8_t ColorType) {
  switch (ColorType) {
    case 0:
      return csGray;
    case 2:
      return csRGB;
    case 3:
      return csIndexed;
    case 4:
      return csGrayAlpha;
    case 6:
      return csRGBA;
    default:
      return csUndefined;
  }
}

// An 8-bit bitmap whose bytes are grey levels, so stretching averages
// levels as it averages colours.
rtl::TOwnedPtr<gui::TBitmap> AlphaMask(Integer Width, Integer Height) {
  auto mask = rtl::CreateOwned<gui::TBitmap>();
  mask->SetPixelFormat(gui::pf8bit);
  std::vector<uint32_t> ramp(256);
  // Equal red, green and blue, so index 128 has the colour 0x808080 and an index and its level are
  // the same number.
  for (uint32_t i = 0; i < 256; ++i) ramp[i] = i * 0x010101u;
  mask->SetColors(ramp);
  mask->SetSize(Width, Height);
  return mask;
}

// A depth of 2 does not arrive here, as SetupConversion widens it to 4 first; what is neither 1
// nor 4 is taken as 8.
gui::TPixelFormat IndexedFormat(uint8_t Bits) {
  return Bits == 1 ? gui::pf1bit : Bits == 4 ? gui::pf4bit : gui::pf8bit;
}

}  // namespace

uint32_t Crc32Update(uint32_t Crc, const uint8_t* Data, size_t Size) {
  if (gCrcTable.empty()) BuildCrcTable();
  // Inverting on the way in and again on the way out lets a result be handed back as Crc to go on
  // with the next bytes. A new sum starts with 0, as ReadChunkHeader does for the type, and
  // ReadChunkData continues it over the data.
  uint32_t c = Crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < Size; ++i) c = gCrcTable[(c ^ Data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// -------------------------------------------------------------- TLZ77Decoder

struct TLZ77Decoder::TStream {
  // Zeroed fields make zlib use its own allocator. They also make InputLeft answer 0 before the
  // first Inflate, which is how InflateRow knows to fetch the first image data.
  z_stream Z{};
};

TLZ77Decoder::TLZ77Decoder(int FlushMode, bool AutoReset)
    : FStream(std::make_unique<TStream>()), FFlushMode(FlushMode), FAutoReset(AutoReset) {}

TLZ77Decoder::~TLZ77Decoder() {
  // Reached with the stream still open when a load fails before Close. The result is not looked
  // at, since a destructor must not throw.
  if (FOpen) inflateEnd(&FStream->Z);
}

void TLZ77Decoder::Open() {
  FZLibResult = inflateInit(&FStream->Z);
  if (FZLibResult < 0) throw EGraphicCompression("LZ77 decompression error.");
  FOpen = true;
}

void TLZ77Decoder::Close() {
  if (!FOpen) return;
  // Cleared before inflateEnd, so that the destructor does not end the stream a second time when
  // the error below is raised.
  FOpen = false;
  FZLibResult = inflateEnd(&FStream->Z);
  if (FZLibResult < 0) throw EGraphicCompression("LZ77 decompression error.");
}

int TLZ77Decoder::Inflate(const uint8_t*& Source, Integer Count, uint8_t*& Dest, Integer Available) {
  z_stream& z = FStream->Z;
  // A reset drops the window and the state of the stream, so a stream that is spread over several
  // calls, like a PNG's image data, needs AutoReset off.
  if (FAutoReset) inflateReset(&z);
  z.next_in = const_cast<Bytef*>(Source);
  // A negative count would turn into a huge unsigned one, so it is taken as 0.
  z.avail_in = uInt(std::max(Count, 0));
  z.next_out = Dest;
  z.avail_out = uInt(std::max(Available, 0));
  FZLibResult = inflate(&z, FFlushMode);
  Source = z.next_in;
  Dest = z.next_out;
  return FZLibResult;
}

Integer TLZ77Decoder::InputLeft() const { return Integer(FStream->Z.avail_in); }
Integer TLZ77Decoder::OutputLeft() const { return Integer(FStream->Z.avail_out); }

// ----------------------------------------------------------------- chunks

TPNGGraphic::TPNGGraphic() : FColorManager(rtl::Create<TColorManager>()) {}

TPNGGraphic::~TPNGGraphic() {
  rtl::FreeObj(FColorManager);
  // A palette is still held here when a load built it but failed before DecodeImageData passed it
  // to the bitmap.
  if (FPalette) win::DeleteObject(FPalette);
}

void TPNGGraphic::ReadChunkHeader() {
  uint8_t raw[8];
  FStream->ReadBuffer(raw, 8);
  FHeader.Length = Be32(raw);
  std::memcpy(FHeader.Type, raw + 4, 4);
  // The CRC of a chunk covers its type and data but not its length, so it starts here with the
  // four type bytes.
  FCurrentCRC = Crc32Update(0, raw + 4, 4);
}

void TPNGGraphic::ReadChunkData() {
  // The length comes from the file: more than the stream holds is an early
  // end, found before the buffer is made that large.
  if (rtl::Int64(FHeader.Length) + 4 > FStream->Size() - FStream->Position())
    throw rtl::EReadError("Stream read error");
  // Replaces the data of the chunk before. Pointers into the old contents, FCurrentSource among
  // them, must be used up by now. An empty chunk leaves an empty buffer but still has a CRC to
  // check.
  FRawBuffer.resize(FHeader.Length);
  if (FHeader.Length) FStream->ReadBuffer(FRawBuffer.data(), rtl::NativeInt(FHeader.Length));
  uint8_t stored[4];
  FStream->ReadBuffer(stored, 4);
  FCurrentCRC = Crc32Update(FCurrentCRC, FRawBuffer.data(), FRawBuffer.size());
  if (FCurrentCRC != Be32(stored)) GraphicError(kCrcError);
}

// The 4 are the CRC, which goes unchecked for a skipped chunk. The sum is made in 64 bits because
// the length may take up the full 32.
void TPNGGraphic::SkipChunkData() { FStream->Seek(rtl::Int64(FHeader.Length) + 4, rtl::soCurrent); }

// 0xDF masks out bit 5, the one that tells small letters from capitals, so "idat" matches "IDAT"
// too.
bool TPNGGraphic::IsChunkType(const char* Type) const {
  for (int i = 0; i < 4; ++i)
    if ((FHeader.Type[i] & 0xDF) != (Type[i] & 0xDF)) return false;
  return true;
}

void TPNGGraphic::Report(gui::TProgressStage Stage, const std::string& Msg) {
  Progress(this, Stage, 0, false, FProgressRect, Msg);
}

bool TPNGGraphic::ReadHeaderProperties(rtl::TStream* Stream) {
  FStream = Stream;
  FImageProperties = TPNGImageProperties{};
  uint8_t signature[8];
  // Read answers a short count where ReadBuffer raises, so a stream of fewer than 8 bytes is
  // reported as no PNG instead of a read error.
  if (Stream->Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0) return false;
  ReadChunkHeader();
  if (!IsChunkType("IHDR")) return false;
  TPNGImageProperties& p = FImageProperties;
  p.Options |= 1;
  ReadChunkData();
  // LoadFromStream relies on these 13 bytes when it reads the same chunk again and indexes up to
  // byte 12.
  if (FRawBuffer.size() < 13) return false;
  const uint8_t* d = FRawBuffer.data();
  p.Width = Be32(d);
  p.Height = Be32(d + 4);
  if (p.Width == 0 || p.Height == 0) return false;
  p.BitsPerSample = d[8];
  p.ColorScheme = SchemeOf(d[9]);
  p.SamplesPerPixel = d[9] == 2 ? 3 : d[9] == 6 ? 4 : 1;
  p.BitsPerPixel = uint8_t(p.SamplesPerPixel * p.BitsPerSample);
  // The file's 0 is stored as 2 and other methods as 0; LoadFromStream goes on only with 2.
  p.Compression = d[10] == 0 ? 2 : 0;
  p.FilterMode = d[11];
  p.Interlaced = d[12] != 0;
  p.HasAlpha = p.ColorScheme == csGrayAlpha || p.ColorScheme == csRGBA;
  // Walks to the first gAMA or to IEND, over the image data if need be, so the stream may end up
  // far behind the header and the caller has to set its position again. A file that stops before
  // either chunk ends in the read error of ReadChunkHeader.
  for (;;) {
    ReadChunkHeader();
    if (IsChunkType("gAMA")) {
      ReadChunkData();
      if (FRawBuffer.size() >= 4) p.FileGamma = float(Be32(FRawBuffer.data()) / 100000.0);
      break;
    }
    if (IsChunkType("IEND")) break;
    SkipChunkData();
  }
  return true;
}

// ------------------------------------------------------------- the decoder

void TPNGGraphic::LoadFromStream(rtl::TStream* Stream) {
  Assign(nullptr);
  // pfDevice also serves as a mark: as long as it stands, no palette chunk has called
  // SetupConversion, and DecodeImageData must do it.
  SetPixelFormat(gui::pfDevice);
  FStream = Stream;
  FBasePosition = Stream->Position();
  if (!ReadHeaderProperties(Stream)) GraphicError(kInvalidFormat);
  // Back to just after the signature, counted from where the picture began, which need not be the
  // start of the stream.
  Stream->SetPosition(FBasePosition + 8);
  FProgressRect = gui::Rect(0, 0, Integer(std::min<uint32_t>(FImageProperties.Width, INT32_MAX)), 1);
  Report(gui::psStarting, "Preparing...");
  // The decoder and the chunk buffer live for this load only; the last
  // progress event comes also when it fails.
  rtl::TOwnedPtr<TLZ77Decoder> decoder;
  // Declared after the decoder and so run before the decoder is destroyed, which keeps FDecoder
  // from pointing at a freed object while the last event is sent.
  rtl::TFinally done([this] {
    FDecoder = nullptr;
    FRawBuffer = {};
    Report(gui::psEnding, "");
  });
  // Left over from an earlier load that failed between its palette and its image data.
  if (FPalette) win::DeleteObject(FPalette);
  FPalette = nullptr;
  FBackgroundColor = gui::clWhite;
  FTransparentColor = gui::clNone;
  FIDATSize = 0;
  FSourceBPP = 1;
  // A picture loaded again is as a fresh one: no gamma nor colour key of
  // the last file stays.
  FColorManager->SetSourceOptions({coNeedByteSwap});
  FColorManager->SetTargetOptions(FColorManager->TargetOptions().Exclude(coApplyGamma));
  FColorManager->InitGamma(1, 2.2f);
  SetTransparent(false);
  SetTransparentMode(gui::tmAuto);
  ReadChunkHeader();
  ReadChunkData();
  const uint8_t bitDepth = FRawBuffer[8], colorType = FRawBuffer[9], interlace = FRawBuffer[12];
  if (FImageProperties.Compression != 2) GraphicError(kCompressionScheme);
  const TPNGImageProperties& p = FImageProperties;
  // The product is made in 64 bits so that it cannot wrap. At the default limit 8192 by 8192 is
  // just let through, as it equals 2^26.
  if (p.Width > kMaxSide || p.Height > kMaxSide || uint64_t(p.Width) * p.Height > gMaxPixels)
    GraphicError(kInvalidFormat);
  // The image data is one zlib stream running through all rows and IDAT chunks, hence no automatic
  // reset.
  decoder = rtl::CreateOwned<TLZ77Decoder>(Z_PARTIAL_FLUSH, false);
  FDecoder = decoder.get();
  FDecoder->Open();
  bool decoded = false;
  for (;;) {
    ReadChunkHeader();
    if (IsChunkType("IDAT")) {
      Report(gui::psEnding, "");
      DecodeImageData(colorType, bitDepth, interlace);
      decoded = true;
      // The chunk after the image data is passed over like any other.
    } else if (IsChunkType("PLTE")) {
      // An entry is three bytes, red, green and blue, so 768 bytes make 256 entries and a length
      // of 10 is refused.
      if (FHeader.Length % 3 != 0) GraphicError(kPaletteError);
      ReadChunkData();
      // For other colour types the chunk is read and its CRC checked, but it has no effect on the
      // picture.
      if (colorType == 3) {
        FSourceBPP = SetupConversion(colorType, bitDepth);
        if (FPalette) win::DeleteObject(FPalette);
        const void* entries[1] = {FRawBuffer.data()};
        FPalette = FColorManager->BuildPalette(entries, 0, Integer(FHeader.Length / 3), false);
      }
      continue;
    } else if (IsChunkType("gAMA")) {
      ReadChunkData();
      if (FRawBuffer.size() >= 4) {
        // Everything the table corrects here is an 8-bit level (palette
        // entries, the grey ramp, 8-bit colour samples), whatever the file's
        // depth or the last file's: the table is made for 8 bits on both
        // sides. The palettes are built once it is switched on.
        TColorManager& m = *FColorManager;
        const rtl::Byte sourceBits = m.SourceSampleBits(), targetBits = m.TargetSampleBits();
        m.SetSourceSampleBits(8), m.SetTargetSampleBits(8);
        // The chunk holds the gamma times 100000: 45455 stands for 0.45455.
        m.InitGamma(float(Be32(FRawBuffer.data()) / 100000.0), 2.2f);
        m.SetSourceSampleBits(sourceBits), m.SetTargetSampleBits(targetBits);
        TConvertOptions target = FColorManager->TargetOptions();
        FColorManager->SetTargetOptions(target.Include(coApplyGamma));
        FImageProperties.Options |= 2;
      }
      continue;
    } else if (IsChunkType("bKGD")) {
      ReadBackgroundChunk(colorType, bitDepth);
      continue;
    } else if (IsChunkType("tRNS")) {
      ReadTransparencyChunk(colorType, bitDepth);
      continue;
    }
    if (IsChunkType("IEND")) {
      // A file whose image data never came is no picture, not an empty one.
      if (!decoded) GraphicError(kInvalidFormat);
      // Its data and CRC end the file: the stream is left after them, where
      // whatever follows the file (the next picture of a stream) begins.
      const rtl::Int64 rest = std::max<rtl::Int64>(FStream->Size() - FStream->Position(), 0);
      // Clipped to what the stream has left, so a file cut off inside this chunk's data or CRC
      // still loads.
      FStream->Seek(std::min<rtl::Int64>(rtl::Int64(FHeader.Length) + 4, rest), rtl::soCurrent);
      break;
    }
    // A capital first letter marks a chunk that a reader must understand: 'I' is 0x49, without bit
    // 0x20, while 't' is 0x74, with it. Unknown chunks of the second kind are skipped.
    if (!(FHeader.Type[0] & 0x20)) GraphicError(kCriticalChunk);
    SkipChunkData();
  }
  // Closing here lets a failing inflateEnd raise its error; after an exception the decoder's
  // destructor ends the stream instead.
  decoder->Close();
}

// Sets the colour manager and the bitmap to matching formats and answers the bytes of one source
// pixel, at least 1 for the depths below 8. That number is the distance the filters reach back.
// The depth is checked first, so a bad one changes nothing.
Integer TPNGGraphic::SetupConversion(uint8_t ColorType, uint8_t BitDepth) {
  TColorManager& m = *FColorManager;
  const auto depthIn = [&](std::initializer_list<uint8_t> depths) {
    if (std::find(depths.begin(), depths.end(), BitDepth) == depths.end()) GraphicError(kColorFormat);
  };
  const auto grayPalette = [&] {
    if (FPalette) win::DeleteObject(FPalette);
    FPalette = m.BuildGrayPalette(false);
  };
  // Both sides of the colour manager and the bitmap's format.
  const auto configure = [&](TColorScheme Source, uint8_t Samples, TColorScheme Target, uint8_t TargetSamples,
                             uint8_t TargetBits, gui::TPixelFormat Format) {
    m.SetSourceScheme(Source), m.SetSourceSamples(Samples), m.SetSourceSampleBits(BitDepth);
    m.SetTargetScheme(Target), m.SetTargetSamples(TargetSamples), m.SetTargetSampleBits(TargetBits);
    SetPixelFormat(Format);
  };
  switch (ColorType) {
    case 0: {
      depthIn({1, 2, 4, 8, 16});
      // The bitmap has no 2-bit format, so 2 bits widen to 4, and 16 bits are cut to 8. The other
      // depths stay.
      const uint8_t target = BitDepth == 2 ? 4 : BitDepth == 16 ? 8 : BitDepth;
      configure(csGray, 1, csGray, 1, target, IndexedFormat(target));
      grayPalette();
      return (BitDepth + 7) / 8;
    }
    case 2:
      depthIn({8, 16});
      configure(csRGB, 3, csBGR, 3, 8, gui::pf24bit);
      // 8-bit samples give 3 bytes and 16-bit samples 6.
      return BitDepth * 3 / 8;
    case 3: {
      depthIn({1, 2, 4, 8});
      const uint8_t target = BitDepth == 2 ? 4 : BitDepth;
      configure(csIndexed, 1, csIndexed, 1, target, IndexedFormat(target));
      return 1;
    }
    case 4:
      depthIn({8, 16});
      // The target has a single 8-bit sample and no alpha, so these pictures are drawn as ordinary
      // bitmaps and not blended.
      configure(csGrayAlpha, 1, csIndexed, 1, 8, gui::pf8bit);
      grayPalette();
      return BitDepth * 2 / 8;
    case 6:
      depthIn({8, 16});
      configure(csRGBA, 4, csBGRA, 4, 8, gui::pf32bit);
      return BitDepth * 4 / 8;
    default:
      GraphicError(kColorFormat);
  }
}

void TPNGGraphic::ReadBackgroundChunk(uint8_t ColorType, uint8_t BitDepth) {
  ReadChunkData();
  const uint8_t* d = FRawBuffer.data();
  const size_t n = FRawBuffer.size();
  switch (ColorType) {
    case 0:
    case 4:
      if (n < 2) return;
      FBackgroundColor = BitDepth == 2 ? Be16(d) * 15 / 3 : BitDepth == 16 ? MulDivWord(Be16(d), 255, 65535) : Be16(d);
      break;
    case 2:
    case 6: {
      if (n < 6) return;
      uint32_t rgb[3];
      // Samples take two bytes in the chunk whatever the depth. At 8 bits the value is in the
      // second one, hence the + 1.
      for (int c = 0; c < 3; ++c) rgb[c] = BitDepth == 16 ? MulDivWord(Be16(d + 2 * c), 255, 65535) : d[2 * c + 1];
      // Red goes into the low byte: 255, 128, 0 becomes 0x0080FF.
      FBackgroundColor = gui::TColor(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
      break;
    }
    default:
      if (n >= 1) FBackgroundColor = d[0];
      break;
  }
}

// Sets the key for grey and RGB pictures; with other colour types or too few bytes it stays
// clNone. A gAMA chunk must come first to be counted in, since the options are looked at here.
void TPNGGraphic::ReadTransparencyChunk(uint8_t ColorType, uint8_t BitDepth) {
  ReadChunkData();
  const uint8_t* d = FRawBuffer.data();
  const size_t n = FRawBuffer.size();
  // The key is the colour the keyed pixels end up with in the bitmap: grey
  // levels through the grey ramp, and both through the gamma table when
  // one applies.
  const bool gamma = FColorManager->TargetOptions().Contains(coApplyGamma);
  const auto corrected = [&](uint32_t Level) { return gamma ? FColorManager->GammaTable()[Level & 0xFF] : Level; };
  if (ColorType == 0 && n >= 2) {
    const uint32_t bits = BitDepth == 2 ? 4 : BitDepth >= 8 ? 8 : BitDepth, high = (1u << bits) - 1;
    uint32_t value = BitDepth == 2 ? Be16(d) * 15 / 3 : BitDepth == 16 ? MulDivWord(Be16(d), 255, 65535) : Be16(d);
    // The chunk can hold more than the depth allows, so the value is limited to the highest level
    // before it is spread over 0 to 255. For depth 2, a value of 2 becomes 10 of 15, times 17 is
    // 170, and without gamma the key is 0xAAAAAA.
    value = corrected(std::min(value, high) * (255 / high));
    FTransparentColor = gui::TColor(value * 0x010101);
  } else if (ColorType == 2 && n >= 6) {
    uint32_t rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = corrected(BitDepth == 16 ? MulDivWord(Be16(d + 2 * c), 255, 65535) : d[2 * c + 1]);
    FTransparentColor = gui::TColor(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
  }
}

// Fills Buffer with exactly Size bytes, taking in further IDAT chunks as needed. What is left of a
// chunk stays in FRawBuffer for the next row, with FCurrentSource and FIDATSize marking the place.
void TPNGGraphic::InflateRow(uint8_t* Buffer, Integer Size) {
  uint8_t* out = Buffer;
  const uint8_t* end = Buffer + Size;
  for (;;) {
    if (FDecoder->InputLeft() == 0) {
      // A loop, because an IDAT chunk may be empty. Reading the next header straight away tells
      // whether more image data follows.
      while (FIDATSize == 0 && IsChunkType("IDAT")) {
        ReadChunkData();
        FCurrentSource = FRawBuffer.data();
        FIDATSize = Integer(FHeader.Length);
        ReadChunkHeader();
      }
    }
    const uint8_t* before = FCurrentSource;
    // Called even with no input left: zlib may still hold output from bytes it has already taken.
    const int result = FDecoder->Inflate(FCurrentSource, FIDATSize, out, Integer(end - out));
    FIDATSize -= Integer(FCurrentSource - before);
    if (result == Z_STREAM_END) break;
    // No progress with the image data used up: the data ends early.
    if (result != Z_OK) GraphicError(kCompressionError);
    if (out == end) return;
  }
  // The zlib stream is over, so the row must be full and the current chunk used up. A stream that
  // ends in the middle of a row is refused here as well.
  if (out != end || FDecoder->InputLeft() > 0) GraphicError(kExtraData);
}

void TPNGGraphic::DecodeImageData(uint8_t ColorType, uint8_t BitDepth, uint8_t InterlaceMethod) {
  Report(gui::psStarting, "Transfering...");
  if (PixelFormat() == gui::pfDevice) FSourceBPP = SetupConversion(ColorType, BitDepth);
  // FSourceBPP counts bytes, so at 16 bits it is halved to get samples: RGB has 6 bytes but 3
  // samples.
  const Integer rowSamples = BitDepth == 16 ? FSourceBPP / 2 : FSourceBPP;
  if (FPalette) {
    SetPalette(FPalette);  // the bitmap takes the palette's colours and frees it
    FPalette = nullptr;
  }
  const Integer width = Integer(FImageProperties.Width), height = Integer(FImageProperties.Height);
  SetSize(width, height);
  gui::TCanvas* canvas = Canvas();
  canvas->Lock();
  rtl::TFinally unlock([canvas] { canvas->Unlock(); });
  // Filling first gives the rows that a broken file does not deliver a defined content.
  canvas->Brush()->SetColor(FBackgroundColor);
  canvas->FillRect(gui::Rect(0, 0, width, height));
  if (FTransparentColor != gui::clNone) {
    SetTransparentColor(FTransparentColor);
    SetTransparent(true);
  }
  const auto rowBytes = [&](Integer Pixels) {
    // Rounding up to bytes before multiplying is exact, since depths below 8 come with one sample.
    // Ten pixels take 2 + 1 bytes at 1 bit and 30 + 1 in 8-bit RGB.
    return (size_t(Pixels) * BitDepth + 7) / 8 * size_t(rowSamples) + 1;  // with the filter byte
  };
  std::vector<uint8_t> current(rowBytes(width), 0), previous(rowBytes(width), 0);
  const size_t bpp = size_t(std::max(FSourceBPP, 1));
  // Previous must hold the restored bytes of the row above, which the swap at the end provides
  // without copying. Width stays that of the whole picture even in a pass; Mask tells which pixels
  // of every eight the row supplies.
  const auto decodeRow = [&](Integer Row, size_t Bytes, rtl::Byte Mask) {
    InflateRow(current.data(), Integer(Bytes));
    UnfilterRow(current[0], current.data() + 1, Bytes - 1, bpp, previous.data() + 1);
    FColorManager->ConvertScanline(current.data() + 1, ScanLine(Row), rtl::Cardinal(width), Mask);
    current.swap(previous);
  };
  if (InterlaceMethod == 1) {
    static constexpr Integer kRowStart[7] = {0, 0, 4, 0, 2, 0, 1}, kRowStep[7] = {8, 8, 8, 4, 4, 2, 2},
                             kColStart[7] = {0, 4, 0, 2, 0, 1, 0}, kColStep[7] = {8, 8, 4, 4, 2, 2, 1};
    // The highest bit is the leftmost of eight pixels. 0x22 has columns 2 and 6, which agrees with
    // start 2 and step 4 of the fourth pass, so these tables must be changed together.
    static constexpr rtl::Byte kMask[7] = {0x80, 0x08, 0x88, 0x22, 0xAA, 0x55, 0xFF};
    for (int pass = 0; pass < 7; ++pass) {
      // A pass without columns has no bytes in the stream, not even filter bytes. At width 3 the
      // second pass, starting at column 4, drops out.
      if (kColStart[pass] >= width) continue;
      // The division rounds up: at width 10 the first pass has 17 / 8 = 2 pixels, columns 0 and 8,
      // and the second 13 / 8 = 1, column 4.
      const size_t bytes = rowBytes((width + kColStep[pass] - kColStart[pass] - 1) / kColStep[pass]);
      // Filters do not reach across passes, and the buffer still holds the last row of the pass
      // before.
      std::fill(previous.begin(), previous.end(), 0);
      for (Integer row = kRowStart[pass]; row < height; row += kRowStep[pass]) {
        decodeRow(row, bytes, kMask[pass]);
        if (pass == 6) win::OffsetRect(&FProgressRect, 0, 1);
      }
    }
  } else {
    for (Integer row = 0; row < height; ++row) {
      decodeRow(row, current.size(), 0xFF);
      win::OffsetRect(&FProgressRect, 0, 1);
    }
  }
  // Image data left over after the last row is read and dropped.
  while (IsChunkType("IDAT")) {
    // The CRC is still checked here. Afterwards FHeader names the first chunk that is not image
    // data, which LoadFromStream goes on with.
    ReadChunkData();
    ReadChunkHeader();
  }
}

// ---------------------------------------------------------------- the rest

void TPNGGraphic::Assign(rtl::TPersistent* Source) {
  // A source of another class, or null, leaves the properties as they are.
  if (Source && Source->Is<TPNGGraphic>()) FImageProperties = static_cast<TPNGGraphic*>(Source)->FImageProperties;
  inherited::Assign(Source);
}

void TPNGGraphic::Draw(gui::TCanvas* ACanvas, const gui::TRect& R) {
  if (PixelFormat() != gui::pf32bit) {
    inherited::Draw(ACanvas, R);
    return;
  }
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  if (Empty() || w <= 0 || h <= 0 || ACanvas == Canvas()) return;
  const Integer workHeight = h + (ShowReflection ? h / 2 : 0);
  auto work = rtl::TOwnedPtr<gui::TBitmap>(CreateBitmap32(w, workHeight));
  win::HDC target = ACanvas->Handle();
  // Blending needs what lies behind the picture, so the target's pixels are fetched, blended off
  // screen and put back in one piece, with half the height more for a reflection: 100 rows become
  // 150.
  win::BitBlt(work->Canvas()->Handle(), 0, 0, w, workHeight, target, R.left, R.top, win::SRCCOPY);
  const gui::TRect whole = gui::Rect(0, 0, w, h);
  const TParentBgInfo none;
  if (w == Width() && h == Height()) {
    BlendPicture(whole, whole, work.get(), this, none, false, clNoTint, 0, ShowReflection);
  } else {
    // Colours are stretched without smoothing, the alpha with it.
    auto scaled = rtl::TOwnedPtr<gui::TBitmap>(CreateBitmap32(w, h));
    win::HDC scaledDC = scaled->Canvas()->Handle();
    win::SetStretchBltMode(scaledDC, win::COLORONCOLOR);
    win::StretchBlt(scaledDC, 0, 0, w, h, Canvas()->Handle(), 0, 0, Width(), Height(), win::SRCCOPY);
    rtl::TOwnedPtr<gui::TBitmap> alpha = AlphaMask(Width(), Height());
    // The alpha travels in a bitmap of its own, where halftone stretching can average it like a
    // grey picture, and is then put back into the stretched colours.
    CopyChannel(this, alpha.get(), 3, true);
    rtl::TOwnedPtr<gui::TBitmap> scaledAlpha = AlphaMask(w, h);
    win::HDC alphaDC = scaledAlpha->Canvas()->Handle();
    win::SetStretchBltMode(alphaDC, win::HALFTONE);
    win::StretchBlt(alphaDC, 0, 0, w, h, alpha->Canvas()->Handle(), 0, 0, Width(), Height(), win::SRCCOPY);
    CopyChannel(scaled.get(), scaledAlpha.get(), 3, false);
    BlendPicture(whole, whole, work.get(), scaled.get(), none, false, clNoTint, 0, false);
  }
  win::BitBlt(target, R.left, R.top, w, workHeight, work->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// The pixel is compared as a whole, so white with alpha 1, 0x01FFFFFF, stays. Null, other pixel
// formats and a failed Attach leave the bitmap alone.
void ClearTransparentWhite(gui::TBitmap* Bmp) {
  if (!Bmp || Bmp->PixelFormat() != gui::pf32bit) return;
  auto fast = rtl::CreateOwned<TacFast32>();
  if (!fast->Attach(Bmp)) return;
  for (Integer y = 0; y < fast->Height(); ++y) {
    uint32_t* row = fast->Row(y);
    for (Integer x = 0; x < fast->Width(); ++x)
      if (row[x] == 0x00FFFFFFu) row[x] = 0;
  }
}

// Takes effect with the next size check of a load. The limit of kMaxSide per side holds regardless
// of it.
void SetPNGPixelLimit(uint64_t Pixels) { gMaxPixels = Pixels; }
uint64_t PNGPixelLimit() { return gMaxPixels; }

void InitializeacPNG() {
  rtl::RegisterClass(&TPNGGraphic::StaticClass());
  gui::TPicture::RegisterFileFormat("png", "Portable network graphics (ZezodIruvired)", &TPNGGraphic::StaticClass());
}

void FinalizeacPNG() {
  gui::TPicture::UnregisterGraphicClass(&TPNGGraphic::StaticClass());
  rtl::UnRegisterClass(&TPNGGraphic::StaticClass());
  // Swapping with an empty vector gives the memory back, which clear() need not do. A later
  // Crc32Update finds the table empty and builds it again.
  std::vector<uint32_t>().swap(gCrcTable);
}

}  // namespace skin
