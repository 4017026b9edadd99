/*
 * Converts between PNG, APNG, MNG and JNG chunk streams and in-memory images. On loading,
 * TNGFileLoader::ReadChunks sorts the chunks into frame records that hold headers and
 * still-compressed data, and a format class then decodes those frames into images. Saving runs the
 * other way: each image is made savable, AddImageFrame adds it to the saver's frame list, and
 * WriteChunks puts out the whole list. Order matters there: the file type and options are set
 * before the first frame is added, and the file-wide header must be filled before WriteChunks. The
 * format classes share one base, which reaches their option fields through id slots bound in
 * DescribeFormat.
 */
#include "imaging/ImagingNetworkGraphics.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

RTL_IMPLEMENT_CLASS(imaging::TNetworkGraphicsFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPNGFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TMNGFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TJNGFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TCustomIOJpegFileFormat)

namespace imaging {

// ---------------------------------------------------------------------------
// zlib

std::vector<Byte> InflateBuffer(const void* Data, size_t Size, size_t MaxSize) {
  // Runs inflate in a loop over an output buffer that doubles when full. Data that ends early, or
  // output that reaches MaxSize, is no error: the bytes produced so far are returned, so callers
  // must check the size they get. A MaxSize of 0 gives an empty result.
  std::vector<Byte> out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EDecompressionError(std::string("zlib: ") + (z.msg ? z.msg : "init"));
  // Declared after the init check, so inflateEnd runs just for a stream that was set up, and runs
  // on each way out, exceptions included.
  struct TEnd {
    z_stream* Z;
    ~TEnd() { inflateEnd(Z); }
  } end{&z};
  z.next_in = static_cast<Bytef*>(const_cast<void*>(Data));
  size_t inLeft = Size;
  // The output grows as needed, never past MaxSize.
  out.resize(std::min<size_t>(MaxSize, std::max<size_t>(Size * 4, 4096)));
  // Counts the bytes written, while out.size() is the room available. For 1000 input bytes the
  // room starts at 4096 and grows to 8192, or to MaxSize if that is smaller.
  size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= MaxSize) break;
      out.resize(std::min(MaxSize, out.size() * 2));
    }
    // zlib counts in uInt, which can be narrower than size_t, so each call is offered at most 1
    // GiB of input and of output.
    const uInt inChunk = uInt(std::min<size_t>(inLeft, 1u << 30));
    const uInt outChunk = uInt(std::min<size_t>(out.size() - produced, 1u << 30));
    // next_in is not set again here, because inflate moves it forward itself. next_out has to be
    // set each round, since a resize may have moved the buffer.
    z.avail_in = inChunk;
    z.next_out = out.data() + produced;
    z.avail_out = outChunk;
    const int result = inflate(&z, Z_NO_FLUSH);
    // avail_in now holds what was left over, so the difference is what this call consumed; the
    // output is counted the same way.
    inLeft -= inChunk - z.avail_in;
    produced += outChunk - z.avail_out;
    if (result == Z_STREAM_END) break;
    if (result == Z_BUF_ERROR && inLeft == 0 && z.avail_in == 0) break;  // the data ends early
    // Z_BUF_ERROR just means that no progress was possible with this room or input, so the loop
    // goes on and may enlarge the buffer. Other codes, such as a request for a preset dictionary,
    // are failures.
    if (result != Z_OK && result != Z_BUF_ERROR)
      throw EDecompressionError(std::string("zlib: ") + (z.msg ? z.msg : zError(result)));
  }
  out.resize(produced);
  return out;
}

std::vector<Byte> DeflateBuffer(const void* Data, size_t Size, Integer Level, Integer Strategy) {
  // Compresses the whole buffer in one call, with a 15-bit window and the zlib wrapper that
  // InflateBuffer expects.
  z_stream z{};
  int result = deflateInit2(&z, Level, Z_DEFLATED, 15, 8, Strategy);
  if (result != Z_OK) throw ECompressionError(std::string("zlib: ") + zError(result));
  struct TEnd {
    z_stream* Z;
    ~TEnd() { deflateEnd(Z); }
  } end{&z};
  // deflateBound gives the worst-case size for these settings, which is why a single deflate call
  // with Z_FINISH can complete the stream without a growth loop.
  std::vector<Byte> out(deflateBound(&z, uLong(Size)));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(Data));
  z.avail_in = uInt(Size);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  result = deflate(&z, Z_FINISH);
  // Anything but Z_STREAM_END means that the stream is incomplete, so the partial output is
  // dropped with the exception.
  if (result != Z_STREAM_END)
    throw ECompressionError(std::string("zlib: ") + (z.msg ? z.msg : zError(result)));
  out.resize(z.total_out);
  return out;
}

namespace ng {

// ---------------------------------------------------------------------------
// Chunk records: read and written field by field, big-endian in the file.

namespace {

// Each byte is widened to Cardinal before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit. The bytes 00 00 01 02 give 258. The caller must have checked
// that four bytes are there.
Cardinal GetBE32(const Byte* p) noexcept {
  return (Cardinal(p[0]) << 24) | (Cardinal(p[1]) << 16) | (Cardinal(p[2]) << 8) | p[3];
}
Word GetBE16(const Byte* p) noexcept { return Word((p[0] << 8) | p[1]); }
void PutBE32(std::vector<Byte>& Out, Cardinal V) {
  const Byte b[4] = {Byte(V >> 24), Byte(V >> 16), Byte(V >> 8), Byte(V)};
  Out.insert(Out.end(), b, b + 4);
}
void PutBE16(std::vector<Byte>& Out, Word V) {
  Out.push_back(Byte(V >> 8));
  Out.push_back(Byte(V));
}

// Compares exactly four bytes, because a chunk id read from a file has no terminating zero. For
// the same reason, messages build their string with an explicit length of 4.
bool IdIs(const char* Id, const char* Name) { return std::memcmp(Id, Name, 4) == 0; }

// A header chunk shorter than its record offers no frame to read.
void RequireLength(const char* Id, size_t Length, size_t Needed) {
  // A longer chunk passes and its extra bytes are ignored. The Parse functions do no checks of
  // their own, so this call has to come before them.
  if (Length < Needed)
    RaiseImagingError("The %s chunk is too short (%d bytes).", {std::string(Id, 4), Integer(Length)});
}

}  // namespace

TIHDR ParseIHDR(const Byte* p) {
  // Needs 13 bytes: two 32-bit sizes and five single bytes. The values fill the record by
  // position, so the order of the fields in TIHDR must stay in step with the file's.
  return {GetBE32(p), GetBE32(p + 4), p[8], p[9], p[10], p[11], p[12]};
}
std::vector<Byte> SerializeIHDR(const TIHDR& H) {
  std::vector<Byte> out;
  PutBE32(out, H.Width);
  PutBE32(out, H.Height);
  out.insert(out.end(), {H.BitDepth, H.ColorType, H.Compression, H.Filter, H.Interlace});
  return out;
}

TJHDR ParseJHDR(const Byte* p) {
  // Needs 16 bytes: two 32-bit sizes and eight single bytes, again matched to the fields by
  // position.
  return {GetBE32(p), GetBE32(p + 4), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]};
}
std::vector<Byte> SerializeJHDR(const TJHDR& H) {
  std::vector<Byte> out;
  PutBE32(out, H.Width);
  PutBE32(out, H.Height);
  out.insert(out.end(), {H.ColorType, H.SampleDepth, H.Compression, H.Interlace, H.AlphaSampleDepth,
                         H.AlphaCompression, H.AlphaFilter, H.AlphaInterlace});
  return out;
}

TFCTL ParseFCTL(const Byte* p) {
  // Needs 26 bytes: five 32-bit values up to offset 20, two 16-bit delay values up to 24, then two
  // single bytes.
  return {GetBE32(p),      GetBE32(p + 4),  GetBE32(p + 8), GetBE32(p + 12), GetBE32(p + 16),
          GetBE16(p + 20), GetBE16(p + 22), p[24],          p[25]};
}
std::vector<Byte> SerializeFCTL(const TFCTL& F) {
  std::vector<Byte> out;
  for (Cardinal v : {F.SequenceNumber, F.Width, F.Height, F.XOffset, F.YOffset}) PutBE32(out, v);
  PutBE16(out, F.DelayNumerator);
  PutBE16(out, F.DelayDenominator);
  out.push_back(F.DisposeOp);
  out.push_back(F.BlendOp);
  return out;
}

// ---------------------------------------------------------------------------
// Frames and the handler

void TFrameInfo::CopyFrameHeaders(const TFrameInfo& Other) {
  // Copies what an animation frame inherits from the first frame. The compressed data and the
  // frame control record are not copied, as each frame has its own.
  IHDR = Other.IHDR;
  JHDR = Other.JHDR;
  Palette = Other.Palette;
  Transparency = Other.Transparency;
}

void TNGFileHandler::ClearFrames() {
  // Clears the global palette and transparency along with the frames, so that a loader used again
  // does not hand them on to the next file.
  Frames.clear();
  GlobalPalette.clear();
  GlobalTransparency.clear();
}

TFrameInfo& TNGFileHandler::NewFrame() {
  // Frames are held by pointer, so a reference returned here stays valid while the list grows.
  // Index is the frame's position in the list and later keys its metadata.
  Frames.push_back(std::make_unique<TFrameInfo>());
  Frames.back()->Index = Integer(Frames.size() - 1);
  return *Frames.back();
}

TFrameInfo* TNGFileHandler::LastFrame() { return Frames.empty() ? nullptr : Frames.back().get(); }

namespace {

// The three signatures differ in their first four bytes alone. An animated PNG has no signature of
// its own: it is told apart by its acTL chunk.
constexpr Byte SignaturePNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr Byte SignatureMNG[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr Byte SignatureJNG[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void RaiseChunkData(const char* Id) {
  RaiseImagingError("Error when reading %s chunk data. File may be corrupted.", {std::string(Id, 4)});
}

// The frame a data chunk belongs to; a data chunk before any frame header
// has none, and the file is refused.
TFrameInfo& FrameForChunk(TNGFileHandler& H, const char* Id) {
  TFrameInfo* frame = H.LastFrame();
  if (!frame) RaiseImagingError("The %s chunk comes before any image header.", {std::string(Id, 4)});
  return *frame;
}

}  // namespace

Boolean TNGFileLoader::ReadChunks(TImagingHandle Handle) {
  const TIOCallbacks& io = GetCurrentIO();
  // Walks the file once and collects headers and compressed data per frame; nothing is decoded
  // here. A wrong signature or an MNG without a first chunk returns false, while a malformed chunk
  // raises an exception.
  ClearFrames();
  Byte signature[8];
  if (io.Read(Handle, signature, 8) != 8) return false;
  if (std::memcmp(signature, SignaturePNG, 8) == 0)
    FileType = ngPNG;
  else if (std::memcmp(signature, SignatureMNG, 8) == 0)
    FileType = ngMNG;
  else if (std::memcmp(signature, SignatureJNG, 8) == 0)
    FileType = ngJNG;
  else
    return false;

  // Taken once up front; each chunk length is measured against it and the current position.
  const Int64 inputSize = GetInputSize(io, Handle);
  std::vector<Byte> data;
  char id[4];
  Cardinal length = 0;
  // The header of the next chunk; false at the end of the input.
  auto readHeader = [&] {
    // A chunk starts with a 4-byte length and a 4-byte id. The length counts the data alone,
    // without the id or the CRC.
    Byte header[8];
    if (io.Read(Handle, header, 8) != 8) return false;
    length = GetBE32(header);
    std::memcpy(id, header + 4, 4);
    return true;
  };
  // The chunk's data and its CRC (read, not compared). A length past the
  // end of the input is refused before anything is allocated.
  auto readData = [&](std::vector<Byte>& Buffer, size_t Offset) {
    const Int64 left = inputSize - io.Tell(Handle);
    if (length > Cardinal(std::numeric_limits<Integer>::max()) || Int64(length) > left)
      RaiseChunkData(id);
    // Offset lets a chunk be appended to data that is already there: with 100 bytes collected and
    // a chunk of 50, the buffer grows to 150 and the read starts at byte 100.
    Buffer.resize(Offset + length);
    if (length > 0 && io.Read(Handle, Buffer.data() + Offset, Integer(length)) != Integer(length))
      RaiseChunkData(id);
    // The four CRC bytes must be consumed, or the next readHeader would start in the middle of a
    // chunk.
    Byte crc[4];
    io.Read(Handle, crc, 4);
  };
  auto readChunk = [&] { readData(data, 0); };

  if (FileType == ngMNG) {
    if (!readHeader()) return false;
    readChunk();
    // Seven 32-bit fields make the 28 bytes that are parsed below.
    RequireLength("MHDR", data.size(), 28);
    const Byte* p = data.data();
    MHDR = {GetBE32(p),      GetBE32(p + 4),  GetBE32(p + 8), GetBE32(p + 12),
            GetBE32(p + 16), GetBE32(p + 20), GetBE32(p + 24)};
  }

  while (readHeader()) {
    if (IdIs(id, "IHDR")) {
      readChunk();
      RequireLength(id, data.size(), 13);
      // Each IHDR opens a new frame, so an MNG with several embedded PNG images yields one frame
      // for each.
      TFrameInfo& frame = NewFrame();
      frame.IHDR = ParseIHDR(data.data());
      frame.ImageWidth = frame.IHDR.Width;
      frame.ImageHeight = frame.IHDR.Height;
    } else if (IdIs(id, "fcTL")) {
      readChunk();
      RequireLength(id, data.size(), 26);
      if (Frames.empty()) RaiseImagingError("The fcTL chunk comes before any image header.");
      TFrameInfo* frame;
      // With no IDAT read yet, this fcTL describes the image of the IHDR itself. Once IDAT data
      // exists, an fcTL starts a further frame, which takes its headers and palette from frame 0.
      if (Frames.size() == 1 && Frames[0]->IdatData.empty()) {
        // The default image is the first frame of the animation, and so
        // covers the whole canvas: a smaller one would let a few bytes of
        // frame data announce a canvas of any size.
        frame = Frames[0].get();
        // For a 100 x 50 header, a first frame of 100 x 40, or one at an offset other than 0,0, is
        // refused.
        const TFCTL fctl = ParseFCTL(data.data());
        if (fctl.Width != frame->ImageWidth || fctl.Height != frame->ImageHeight ||
            fctl.XOffset != 0 || fctl.YOffset != 0)
          RaiseImagingError("The first animation frame does not cover the image header's size.");
      } else {
        frame = &NewFrame();
        frame->CopyFrameHeaders(*Frames[0]);
      }
      frame->FCTL = ParseFCTL(data.data());
      // The frame's own size replaces the header's, since decoding goes by ImageWidth and
      // ImageHeight and an animation frame may be smaller than the canvas.
      frame->ImageWidth = frame->FCTL.Width;
      frame->ImageHeight = frame->FCTL.Height;
    } else if (IdIs(id, "JHDR")) {
      readChunk();
      RequireLength(id, data.size(), 16);
      TFrameInfo& frame = NewFrame();
      frame.IsJpegFrame = true;
      frame.JHDR = ParseJHDR(data.data());
      frame.ImageWidth = frame.JHDR.Width;
      frame.ImageHeight = frame.JHDR.Height;
    } else if (IdIs(id, "IDAT")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      // An image's compressed stream may be split over several IDAT chunks, so each one is
      // appended and decoding sees a single stream.
      readData(frame.IdatData, frame.IdatData.size());
    } else if (IdIs(id, "fdAT")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      readChunk();
      RequireLength(id, data.size(), 4);
      // The first four bytes are the chunk's sequence number and not image data. The rest goes to
      // IdatData, so animation frames are decoded just like the default image.
      frame.IdatData.insert(frame.IdatData.end(), data.begin() + 4, data.end());
    } else if (IdIs(id, "JDAT")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      readData(frame.JdatData, frame.JdatData.size());
    } else if (IdIs(id, "JDAA")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      readData(frame.JdaaData, frame.JdaaData.size());
    } else if (IdIs(id, "PLTE") || IdIs(id, "tRNS")) {
      // Before any frame, these chunks set the file-wide tables. Afterwards they belong to the
      // last frame, where the first one wins, and an empty chunk stands for the file-wide table if
      // there is one.
      const bool palette = IdIs(id, "PLTE");
      readChunk();
      std::vector<Byte>& global = palette ? GlobalPalette : GlobalTransparency;
      TFrameInfo* frame = LastFrame();
      if (!frame) {
        global = data;
      } else {
        std::vector<Byte>& own = palette ? frame->Palette : frame->Transparency;
        if (!own.empty()) {
          // The frame already has one.
        } else if (data.empty() && !global.empty()) {
          own = global;
        } else {
          own = data;
        }
      }
    } else if (IdIs(id, "bKGD")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      readChunk();
      if (frame.Background.empty()) frame.Background = data;
    } else if (IdIs(id, "acTL")) {
      readChunk();
      RequireLength(id, data.size(), 8);
      // From here on the file counts as animated, which turns on the delay metadata and, if the
      // option allows it, frame composition.
      FileType = ngAPNG;
      ACTL = {GetBE32(data.data()), GetBE32(data.data() + 4)};
    } else if (IdIs(id, "pHYs")) {
      TFrameInfo& frame = FrameForChunk(*this, id);
      readChunk();
      RequireLength(id, data.size(), 9);
      frame.PHYS = {GetBE32(data.data()), GetBE32(data.data() + 4), data[8]};
    } else if (IdIs(id, "MEND") || (FileType != ngMNG && IdIs(id, "IEND"))) {
      // Its data and CRC end the file: the input is left after them, where
      // whatever follows the file begins.
      io.Seek(Handle, Integer(std::min<Int64>(Int64(length) + 4, inputSize - io.Tell(Handle))), smFromCurrent);
      // In an MNG, IEND closes just one embedded image, so it goes to the skipping branch below
      // and reading continues until MEND.
      break;
    } else {
      // Unknown chunks, critical ones included, are passed over; one whose
      // length runs past the end of the input ends the reading.
      const Int64 rest = inputSize - io.Tell(Handle);
      // The extra 4 is the CRC. The sum is made in 64 bits, so a length near the 32-bit limit
      // cannot wrap. With 100 bytes left, a length of 10 moves on by 14, while a length of 200
      // moves to the end and stops the loop.
      io.Seek(Handle, Integer(std::clamp<Int64>(Int64(length) + 4, 0, std::max<Int64>(rest, 0))), smFromCurrent);
      if (Int64(length) + 4 > rest) break;
    }
  }
  // An input that stops between chunks without an end chunk still succeeds with the frames
  // collected so far. The list may be empty, so callers must check it.
  return true;
}

void TNGFileLoader::StoreFrameMetadata() {
  TMetadata* metadata = FileFormat->Metadata();
  for (const auto& frame : Frames) {
    // Unit 1 means pixels per metre. With any other unit the values give just an aspect ratio, so
    // they are not stored as a physical size.
    if (frame->PHYS.UnitSpecifier == 1 && frame->PHYS.PixelsPerUnitX > 0 &&
        frame->PHYS.PixelsPerUnitY > 0)
      metadata->SetPhysicalPixelSize(ruDpm, false, Single(frame->PHYS.PixelsPerUnitX),
                                     Single(frame->PHYS.PixelsPerUnitY), 0);
    if (FileType == ngAPNG) {
      // The delay is a fraction of a second, and a denominator of 0 counts as 100. A delay of 1/25
      // is stored as 40 ms; 1/16 gives 62.5 and is stored as 62.
      const double denominator = frame->FCTL.DelayDenominator ? frame->FCTL.DelayDenominator : 100;
      // Rounded to the nearest integer, halves to even.
      const Integer delay =
          Integer(std::nearbyint(double(frame->FCTL.DelayNumerator) / denominator * 1000.0));
      metadata->SetMetaItem(SMetaFrameDelay, rtl::Variant(delay), frame->Index);
    }
  }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

void WriteChunk(const TIOCallbacks& IO, TImagingHandle Handle, const char* Id, const Byte* Prefix,
                size_t PrefixSize, const Byte* Data, size_t Size) {
  // Prefix is a short lead-in written ahead of Data as part of the same chunk. It lets fdAT put
  // its sequence number before the frame data without copying that data.
  std::vector<Byte> header;
  PutBE32(header, Cardinal(PrefixSize + Size));
  header.insert(header.end(), Id, Id + 4);
  header.insert(header.end(), Prefix, Prefix + PrefixSize);
  Cardinal crc = 0xFFFFFFFFu;
  // The CRC covers the id, the prefix and the data but not the length, hence the skip of four
  // bytes. The running value passes through both calls and is inverted once at the end.
  CalcCrc32(crc, header.data() + 4, Integer(header.size() - 4));
  CalcCrc32(crc, Data, Integer(Size));
  crc = ~crc;
  IO.Write(Handle, header.data(), Integer(header.size()));
  if (Size > 0) IO.Write(Handle, Data, Integer(Size));
  const Byte tail[4] = {Byte(crc >> 24), Byte(crc >> 16), Byte(crc >> 8), Byte(crc)};
  IO.Write(Handle, tail, 4);
}

void WriteChunk(const TIOCallbacks& IO, TImagingHandle Handle, const char* Id,
                const std::vector<Byte>& Data) {
  WriteChunk(IO, Handle, Id, nullptr, 0, Data.data(), Data.size());
}

}  // namespace

void TNGFileSaver::TakeSaverOptions() {
  // Copies the option values from the format object to the saver. The three WriteImages methods
  // call this before their first AddImageFrame.
  TNetworkGraphicsFileFormat& f = *FileFormat;
  PreFilter = f.Option(f.FPreFilterId, f.FPreFilter);
  CompressLevel = f.Option(f.FCompressLevelId, f.FCompressLevel);
  LossyAlpha = f.Option(f.FLossyAlphaId, f.FLossyAlpha);
  Quality = f.Option(f.FQualityId, f.FQuality);
  Progressive = f.Option(f.FProgressiveId, f.FProgressive);
  ZLibStrategy = f.Option(f.FZLibStrategyId, f.FZLibStrategy);
}

void TNGFileSaver::WriteChunks(TImagingHandle Handle) {
  const TIOCallbacks& io = GetCurrentIO();
  // An animated PNG falls through to the plain PNG signature.
  const Byte* signature = FileType == ngMNG ? SignatureMNG : FileType == ngJNG ? SignatureJNG : SignaturePNG;
  io.Write(Handle, signature, 8);
  if (FileType == ngMNG) {
    std::vector<Byte> mhdr;
    for (Cardinal v : {MHDR.FrameWidth, MHDR.FrameHeight, MHDR.TicksPerSecond, MHDR.NominalLayerCount,
                       MHDR.NominalFrameCount, MHDR.NominalPlayTime, MHDR.SimplicityProfile})
      PutBE32(mhdr, v);
    WriteChunk(io, Handle, "MHDR", mhdr);
  }

  Single physX = 0, physY = 0;
  // One physical size is fetched for the whole file, and writePhys repeats it for each frame
  // header that is written. Without a stored size no pHYs chunk appears.
  const bool hasPhys = FileFormat->Metadata()->GetPhysicalPixelSize(ruDpm, physX, physY, true, 0);
  auto writePhys = [&](TFrameInfo& Frame) {
    if (!hasPhys) return;
    Frame.PHYS = {Cardinal(std::lround(physX)), Cardinal(std::lround(physY)), 1};
    std::vector<Byte> chunk;
    PutBE32(chunk, Frame.PHYS.PixelsPerUnitX);
    PutBE32(chunk, Frame.PHYS.PixelsPerUnitY);
    chunk.push_back(Frame.PHYS.UnitSpecifier);
    WriteChunk(io, Handle, "pHYs", chunk);
  };
  auto writeHeaderGroup = [&](TFrameInfo& Frame) {
    // The order counts: PNG wants the palette before the transparency that refers to it, and both
    // before the image data.
    WriteChunk(io, Handle, "IHDR", SerializeIHDR(Frame.IHDR));
    if (!Frame.Palette.empty()) WriteChunk(io, Handle, "PLTE", Frame.Palette);
    if (!Frame.Transparency.empty()) WriteChunk(io, Handle, "tRNS", Frame.Transparency);
    writePhys(Frame);
  };

  // fcTL and fdAT chunks draw on this one counter. Three frames give fcTL 0, IDAT, fcTL 1, fdAT 2,
  // fcTL 3, fdAT 4; the IDAT of the first frame takes no number.
  Cardinal sequence = 0;
  for (size_t i = 0; i < Frames.size(); ++i) {
    TFrameInfo& frame = *Frames[i];
    if (frame.IsJpegFrame) {
      WriteChunk(io, Handle, "JHDR", SerializeJHDR(frame.JHDR));
      writePhys(frame);
      WriteChunk(io, Handle, "JDAT", frame.JdatData);
      // An alpha depth of 0 means no alpha stream. Otherwise AlphaCompression picks both the chunk
      // id and the buffer, and the two choices must agree: JDAA for JPEG-coded alpha, IDAT for
      // alpha packed the PNG way.
      if (frame.JHDR.AlphaSampleDepth != 0)
        WriteChunk(io, Handle, frame.JHDR.AlphaCompression != 0 ? "JDAA" : "IDAT",
                   frame.JHDR.AlphaCompression != 0 ? frame.JdaaData : frame.IdatData);
      WriteChunk(io, Handle, "IEND", {});
    } else if (FileType != ngAPNG) {
      writeHeaderGroup(frame);
      WriteChunk(io, Handle, "IDAT", frame.IdatData);
      WriteChunk(io, Handle, "IEND", {});
    } else {
      // The header group and acTL are written once, so the later frames have to fit the first
      // frame's pixel format and palette.
      if (i == 0) {
        writeHeaderGroup(frame);
        std::vector<Byte> actl;
        PutBE32(actl, ACTL.NumFrames);
        PutBE32(actl, ACTL.NumPlays);
        WriteChunk(io, Handle, "acTL", actl);
      }
      frame.FCTL.SequenceNumber = sequence++;
      WriteChunk(io, Handle, "fcTL", SerializeFCTL(frame.FCTL));
      // The first frame goes into IDAT, where a reader that knows nothing of animation finds an
      // ordinary PNG image.
      if (i == 0) {
        WriteChunk(io, Handle, "IDAT", frame.IdatData);
      } else {
        const Byte seq[4] = {Byte(sequence >> 24), Byte(sequence >> 16), Byte(sequence >> 8), Byte(sequence)};
        ++sequence;
        WriteChunk(io, Handle, "fdAT", seq, 4, frame.IdatData.data(), frame.IdatData.size());
      }
      // The frames of an animation form one PNG image, so a single IEND follows the last of them,
      // unlike the branches above, which close each frame.
      if (i + 1 == Frames.size()) WriteChunk(io, Handle, "IEND", {});
    }
  }
  if (FileType == ngMNG) WriteChunk(io, Handle, "MEND", {});
}

}  // namespace ng

// ---------------------------------------------------------------------------
// The format classes

using namespace ng;

void TNetworkGraphicsFileFormat::BindOption(Integer Id, Integer& Field, Integer& IdSlot) {
  // Remembers under which id this format registers the field. The shared code can then read the
  // option through the slot, although PNG, MNG and JNG use different ids for the same setting.
  IdSlot = Id;
  RegisterOption(Id, &Field);
}

void TNetworkGraphicsFileFormat::DescribeFormat() {
  // Sets the defaults the three formats share. Derived versions call this first and then change or
  // bind what differs; the other way round, their values would be overwritten here.
  inherited::DescribeFormat();
  FFeatures = {ffLoad, ffSave};
  FPreFilter = 5;
  FCompressLevel = 5;
  FLossyCompression = 0;
  FLossyAlpha = 0;
  FQuality = 90;
  FProgressive = 0;
  FZLibStrategy = 1;
}

// The lossy-compression field is MNG's option; a JNG holds JPEG frames
// whatever it says (a caller may have cleared it), a PNG never (set on a PNG
// object, it cut 16-bit images to 8).
Boolean TNetworkGraphicsFileFormat::SavesJpegFrames() const {
  if (Is<TJNGFileFormat>()) return true;
  // Of the classes here, just TMNGFileFormat binds this slot; a negative slot means the format has
  // no such option.
  if (FLossyCompressionId < 0) return false;
  auto* self = const_cast<TNetworkGraphicsFileFormat*>(this);  // the option is read, not written
  return self->Option(FLossyCompressionId, self->FLossyCompression) != 0;
}

TImageFormats TNetworkGraphicsFileFormat::SupportedDataFormats() const {
  // The answer depends on the current option: an MNG set to lossy accepts four 8-bit formats, and
  // the same object set to lossless also takes indexed, 16-bit and binary images.
  if (SavesJpegFrames()) return {ifGray8, ifA8Gray8, ifR8G8B8, ifA8R8G8B8};
  return {ifIndex8,       ifGray8,        ifA8Gray8,      ifGray16,       ifA16Gray16, ifR8G8B8,
          ifA8R8G8B8,     ifR16G16B16,    ifA16R16G16B16, ifB16G16R16,    ifA16B16G16R16,
          ifBinary};
}

Boolean TNetworkGraphicsFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  const TIOCallbacks& io = GetCurrentIO();
  Byte buffer[8] = {};
  // A failed read is counted as 0 bytes, so the seek below goes back by exactly what was consumed
  // and leaves the input where it was for the next format to try.
  const Integer read = std::max(0, io.Read(Handle, buffer, 8));
  io.Seek(Handle, -read, smFromCurrent);
  return read == 8 && std::memcmp(buffer, FSignature, 8) == 0;
}

void TNetworkGraphicsFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  // Each target chosen below is in the list that SupportedDataFormats returns for the same mode; a
  // new target must be added there too.
  TImageDataFormat target;
  if (SavesJpegFrames()) {
    if (Info.HasGray)
      target = Info.HasAlpha ? ifA8Gray8 : ifGray8;
    else
      target = Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8;
  } else if (Info.HasGray) {
    // Gray with alpha at more than 2 bytes per pixel keeps 16 bits per channel, and at 2 bytes or
    // less it becomes 8-bit. Gray without alpha goes to 16 bits.
    target = Info.HasAlpha ? (Info.BytesPerPixel > 2 ? ifA16Gray16 : ifA8Gray8) : ifGray16;
  } else if (Info.IsFloat) {
    // Floating-point images go to 16 bits per channel, which loses less than 8 bits would.
    target = Info.HasAlpha ? ifA16B16G16R16 : ifB16G16R16;
  } else if (Info.HasAlpha || Info.IsSpecial) {
    target = ifA8R8G8B8;
  } else {
    target = ifR8G8B8;
  }
  ChangeImageFormat(Image, target);
}

void TNetworkGraphicsFileFormat::ValidateOptions() {
  // Unsigned comparisons: a negative value is out of range too.
  Integer& preFilter = Option(FPreFilterId, FPreFilter);
  // Option returns a reference, so the assignment corrects the option itself. A value of -1
  // becomes 4294967295 as a Cardinal, is above 6 and is replaced by 5.
  if (Cardinal(preFilter) > 6) preFilter = 5;
  Integer& level = Option(FCompressLevelId, FCompressLevel);
  if (Cardinal(level) > 9) level = 5;
  Integer& quality = Option(FQualityId, FQuality);
  // Subtracting 1 first makes 0 wrap to a huge value, so one comparison enforces 1..100: 100 gives
  // 99 and stays, while 0 and 101 are both replaced by 90.
  if (Cardinal(quality) - 1 > 99) quality = 90;
}

void TPNGFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Network Graphics";
  FFeatures = {ffLoad, ffSave, ffMultiImage};
  std::memcpy(FSignature, SignaturePNG, 8);
  FLoadAnimated = 1;
  SetMasks("*.png");
  BindOption(ImagingPNGPreFilter, FPreFilter, FPreFilterId);
  BindOption(ImagingPNGCompressLevel, FCompressLevel, FCompressLevelId);
  // Registered without an id slot, because no shared code uses this option; ReadImages names its
  // id directly.
  RegisterOption(ImagingPNGLoadAnimated, &FLoadAnimated);
  BindOption(ImagingPNGZLibStrategy, FZLibStrategy, FZLibStrategyId);
}

void TMNGFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Multiple Network Graphics";
  FFeatures = {ffLoad, ffSave, ffMultiImage};
  std::memcpy(FSignature, SignatureMNG, 8);
  SetMasks("*.mng");
  // This binding is what makes SavesJpegFrames follow the option for MNG files.
  BindOption(ImagingMNGLossyCompression, FLossyCompression, FLossyCompressionId);
  BindOption(ImagingMNGLossyAlpha, FLossyAlpha, FLossyAlphaId);
  BindOption(ImagingMNGPreFilter, FPreFilter, FPreFilterId);
  BindOption(ImagingMNGCompressLevel, FCompressLevel, FCompressLevelId);
  BindOption(ImagingMNGQuality, FQuality, FQualityId);
  BindOption(ImagingMNGProgressive, FProgressive, FProgressiveId);
}

void TJNGFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "JPEG Network Graphics";
  std::memcpy(FSignature, SignatureJNG, 8);
  SetMasks("*.jng");
  BindOption(ImagingJNGLossyAlpha, FLossyAlpha, FLossyAlphaId);
  BindOption(ImagingJNGAlphaPreFilter, FPreFilter, FPreFilterId);
  BindOption(ImagingJNGAlphaCompressLevel, FCompressLevel, FCompressLevelId);
  BindOption(ImagingJNGQuality, FQuality, FQualityId);
  BindOption(ImagingJNGProgressive, FProgressive, FProgressiveId);
  // Has to come after the inherited call, which sets the field to 0.
  FLossyCompression = 1;
}

namespace {

// Runs the loader's metadata step whatever way the load ends.
struct TStoreMetadataOnExit {
  TNGFileLoader& Loader;
  ~TStoreMetadataOnExit() {
    // A destructor that lets an exception out ends the program, and this one may run while another
    // exception is already passing through. Metadata errors are therefore dropped here.
    try {
      Loader.StoreFrameMetadata();
    } catch (...) {
    }
  }
};

// One image per frame, for the first Count frames; an exception frees what
// was made.
template <class Decode>
Boolean ReadFrames(TNGFileLoader& Loader, TDynImageDataArray& Images, Decode decode,
                   size_t Count = SIZE_MAX) {
  // Images is emptied first, then one image is decoded per frame, in frame order. Count is limited
  // to the frames there are, so its default of SIZE_MAX means all of them.
  FreeImagesInArray(Images);
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  Images.resize(std::min(Count, Loader.Frames.size()));
  for (size_t i = 0; i < Images.size(); ++i) {
    TFrameInfo& frame = *Loader.Frames[i];
    decode(frame, Images[i]);
    ApplyFrameExtras(frame, Images[i]);
  }
  // Reached once each frame has been decoded; from here the caller owns the images.
  freeOnFailure.Dismiss();
  return true;
}

void DecodeAnyFrame(TNGFileLoader& Loader, TFrameInfo& Frame, TImageData& Image) {
  // Used for MNG, where JPEG and PNG frames can stand side by side in one file.
  if (Frame.IsJpegFrame)
    DecodeJngFrame(Loader, Frame, Image);
  else
    DecodePngFrame(Frame.ImageWidth, Frame.ImageHeight, Image, Frame.IdatData, Frame.IHDR,
                     &Frame.Palette);
}

}  // namespace

Boolean TPNGFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) {
  TNGFileLoader loader(this);
  // Declared after the loader, so it is destroyed first and its reference is still valid when it
  // stores the metadata.
  TStoreMetadataOnExit store{loader};
  if (!loader.ReadChunks(Handle) || loader.Frames.empty()) return false;
  // With the option off, the frames of an animated file come back as separate images, not composed
  // onto the canvas.
  const bool animated = loader.FileType == ngAPNG && Option(ImagingPNGLoadAnimated, FLoadAnimated);
  // The first image only: the first frame, or the frames the animation's
  // first image is composed of.
  size_t count = loader.Frames.size();
  // Limits decoding alone. The loader keeps its full frame list, so the delays of all frames still
  // reach the metadata.
  if (OnlyFirst) count = animated ? FramesForFirstImage(loader.ACTL, loader.Frames) : 1;
  ReadFrames(
      loader, Images,
      [&](TFrameInfo& Frame, TImageData& Image) {
        if (!Frame.IsJpegFrame)
          DecodePngFrame(Frame.ImageWidth, Frame.ImageHeight, Image, Frame.IdatData, Frame.IHDR,
                         &Frame.Palette);
      },
      count);
  if (animated) {
    // ReadFrames has already dismissed its own guard, so a failure during composition needs this
    // second one to free the decoded images.
    rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
    ComposeFrames(Images, loader.ACTL, loader.Frames);
    freeOnFailure.Dismiss();
  }
  return true;
}

Boolean TMNGFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) {
  TNGFileLoader loader(this);
  TStoreMetadataOnExit store{loader};
  if (!loader.ReadChunks(Handle)) return false;
  // An MNG without image frames still gives one image, newly created in the size its header
  // states, instead of failing.
  if (loader.Frames.empty()) {
    FreeImagesInArray(Images);
    Images.resize(1);
    if (!CreateImage(Integer(loader.MHDR.FrameWidth), Integer(loader.MHDR.FrameHeight), ifDefault,
                     Images[0]))
      RaiseImagingError("Invalid MNG frame size %d x %d.",
                        {Integer(loader.MHDR.FrameWidth), Integer(loader.MHDR.FrameHeight)});
    return true;
  }
  // Dropping the other frames also keeps them out of the metadata step, which runs over this list
  // on exit. The list must not be empty here, as resize would then add a null frame.
  if (OnlyFirst) loader.Frames.resize(1);
  return ReadFrames(loader, Images, [&](TFrameInfo& Frame, TImageData& Image) {
    DecodeAnyFrame(loader, Frame, Image);
  });
}

Boolean TJNGFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  TNGFileLoader loader(this);
  TStoreMetadataOnExit store{loader};
  if (!loader.ReadChunks(Handle) || loader.Frames.empty()) return false;
  // A JNG yields one image whatever the caller asks for, which is why the last parameter is
  // unnamed.
  loader.Frames.resize(1);
  return ReadFrames(loader, Images, [&](TFrameInfo& Frame, TImageData& Image) {
    if (Frame.IsJpegFrame) DecodeJngFrame(loader, Frame, Image);
  });
}

Boolean TPNGFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer) {
  TNGFileSaver saver(this);
  const Integer first = FFirstSaveIndex, last = FLastSaveIndex;
  if (Images.size() < 2) {
    saver.FileType = ngPNG;
  } else {
    saver.FileType = ngAPNG;
    // Both ends of the range are included, so first 2 and last 5 announce 4 frames. The second
    // value is the play count: once.
    saver.ACTL = {Cardinal(last - first + 1), 1};
  }
  Integer canvasWidth = 0, canvasHeight = 0;
  for (Integer i = first; i <= last; ++i) {
    // The canvas takes the largest width and the largest height separately: images of 100 x 80 and
    // 60 x 120 need 100 x 120.
    canvasWidth = std::max(canvasWidth, Images[size_t(i)].Width);
    canvasHeight = std::max(canvasHeight, Images[size_t(i)].Height);
  }
  saver.TakeSaverOptions();
  TImageDataFormat firstFormat = ifUnknown;
  for (Integer i = first; i <= last; ++i) {
    TSavableImage savable;
    if (!MakeSavable(Images[size_t(i)], savable.Image, savable.MustFree)) return false;
    if (saver.FileType == ngAPNG) {
      TImageData& image = savable.Image;
      if (i == first) {
        firstFormat = image.Format;
        // The first frame must cover the whole canvas, a rule ReadChunks enforces on loading. A
        // smaller first image is therefore copied to the top left corner of a new one.
        if (image.Width != canvasWidth || image.Height != canvasHeight) {
          TImageData canvas;
          if (!CreateImage(canvasWidth, canvasHeight, image.Format, canvas))
            RaiseImagingError("Cannot create an animation canvas of %d x %d.", {canvasWidth, canvasHeight});
          // The pixels of an indexed image are just palette positions, so the 256 entries must
          // move with them.
          if (image.Palette && canvas.Palette)
            std::memcpy(canvas.Palette, image.Palette, sizeof(TPixel32) * 256);
          CopyImageRect(image, 0, 0, image.Width, image.Height, canvas, 0, 0);
          // A temporary copy has to be released before its record is overwritten, or it would
          // leak. The canvas belongs to this method, so MustFree is set whatever it was before.
          if (savable.MustFree) ReleaseImage(image);
          image = canvas;
          savable.MustFree = true;
        }
      } else if (image.Format != firstFormat) {
        // The file has one IHDR for all its frames, so later images must take on the first one's
        // format. The clone is needed because ChangeImageFormat works in place and the image may
        // still be the caller's own.
        TImageData converted;
        if (!CloneImage(image, converted)) return false;
        if (savable.MustFree) ReleaseImage(image);
        image = converted;
        savable.MustFree = true;
        ChangeImageFormat(image, firstFormat);
      }
    }
    AddImageFrame(saver, savable.Image, false);
  }
  // The output is first handed over here, after every frame has been prepared, so an image that
  // cannot be made savable leaves nothing half-written.
  saver.WriteChunks(Handle);
  return true;
}

Boolean TMNGFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer) {
  TNGFileSaver saver(this);
  saver.FileType = ngMNG;
  saver.TakeSaverOptions();
  Integer width = 0, height = 0;
  // Read once before the loop, so that all frames of the file are coded the same way.
  const Boolean lossy = SavesJpegFrames();
  for (Integer i = FFirstSaveIndex; i <= FLastSaveIndex; ++i) {
    TSavableImage savable;
    if (!MakeSavable(Images[size_t(i)], savable.Image, savable.MustFree)) return false;
    AddImageFrame(saver, savable.Image, lossy);
    width = std::max(width, savable.Image.Width);
    height = std::max(height, savable.Image.Height);
  }
  // Filled after the loop, because the frame size is the largest width and height seen and the
  // frame count is known just then.
  saver.MHDR = {Cardinal(width), Cardinal(height), 0, 0, Cardinal(saver.Frames.size()), 0, 473};
  saver.WriteChunks(Handle);
  return true;
}

Boolean TJNGFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer Index) {
  TSavableImage savable;
  // Saves the single image that Index names; the range fields used by the PNG and MNG writers play
  // no part here.
  if (!MakeSavable(Images[size_t(Index)], savable.Image, savable.MustFree)) return false;
  TNGFileSaver saver(this);
  saver.FileType = ngJNG;
  saver.TakeSaverOptions();
  AddImageFrame(saver, savable.Image, true);
  saver.WriteChunks(Handle);
  return true;
}

// ---------------------------------------------------------------------------
// TCustomIOJpegFileFormat

void TCustomIOJpegFileFormat::DescribeFormat() {
  // The variables now registered for these two ids are noted before the inherited call and
  // registered again after it. Whatever that call registers for them, the ids end up bound to the
  // same variables as before.
  Integer* quality = ImagingOptionVariable(ImagingJpegQuality);
  Integer* progressive = ImagingOptionVariable(ImagingJpegProgressive);
  inherited::DescribeFormat();
  RegisterImagingOption(ImagingJpegQuality, quality);
  RegisterImagingOption(ImagingJpegProgressive, progressive);
}

// Takes the object's own FIO and ignores the callbacks passed in, so JPEG data is read and written
// through the functions chosen for this object.
void TCustomIOJpegFileFormat::BindJpegIO(const TIOCallbacks&) { ImagingContext().JpegIO = FIO; }

void TCustomIOJpegFileFormat::CheckStreamSize(Cardinal Width, Cardinal Height) {
  // The JPEG stream carries its own size, and it has to equal the frame's in both directions. The
  // expected fields must therefore be set before this is called.
  if (Width != FExpectedWidth || Height != FExpectedHeight)
    RaiseImagingError("The JPEG data of %u x %u does not match the JNG frame's size %u x %u.",
                      {Width, Height, FExpectedWidth, FExpectedHeight});
}

// ---------------------------------------------------------------------------

void InitializeImagingNetworkGraphics() {
  RegisterFileFormatClass(&TPNGFileFormat::StaticClass());
  RegisterFileFormatClass(&TMNGFileFormat::StaticClass());
  RegisterFileFormatClass(&TJNGFileFormat::StaticClass());
}
void FinalizeImagingNetworkGraphics() {}

}  // namespace imaging
