#include "imaging/ImagingJpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingColors.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"

RTL_IMPLEMENT_CLASS(imaging::TJpeg2000FileFormat)

namespace imaging {

namespace {

constexpr Byte JP2Signature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr Byte J2KSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Component types: what each component of an image is (the channel
// definitions of a JP2 file, the colour space otherwise).
enum TComponentType : Integer {
  ctUnspecified = 0,
  ctRed = 1,
  ctGreen = 2,
  ctBlue = 3,
  ctCb = 5,
  ctCr = 6,
  ctAlpha = 7,
  ctGray = 10,
};

void Silent(const char*, void*) {}

// ---------------------------------------------------------------------------
// Byte streams over memory

struct TMemorySource {
  const Byte* Data;
  size_t Size;
  size_t Position;
};

OPJ_SIZE_T SourceRead(void* Buffer, OPJ_SIZE_T Count, void* User) {
  auto* src = static_cast<TMemorySource*>(User);
  if (src->Position >= src->Size) return OPJ_SIZE_T(-1);
  const size_t n = std::min<size_t>(Count, src->Size - src->Position);
  std::memcpy(Buffer, src->Data + src->Position, n);
  src->Position += n;
  return n;
}

OPJ_OFF_T SourceSkip(OPJ_OFF_T Count, void* User) {
  auto* src = static_cast<TMemorySource*>(User);
  const OPJ_OFF_T target =
      std::clamp<OPJ_OFF_T>(OPJ_OFF_T(src->Position) + Count, 0, OPJ_OFF_T(src->Size));
  const OPJ_OFF_T moved = target - OPJ_OFF_T(src->Position);
  src->Position = size_t(target);
  return moved;
}

OPJ_BOOL SourceSeek(OPJ_OFF_T Position, void* User) {
  auto* src = static_cast<TMemorySource*>(User);
  if (Position < 0 || OPJ_OFF_T(src->Size) < Position) return OPJ_FALSE;
  src->Position = size_t(Position);
  return OPJ_TRUE;
}

// The JP2 writer seeks back to fill in box lengths: the sink can be
// overwritten, and its length is the furthest point written.
struct TMemorySink {
  std::vector<Byte> Data;
  size_t Position = 0;
  size_t Length = 0;
};

OPJ_SIZE_T SinkWrite(void* Buffer, OPJ_SIZE_T Count, void* User) {
  auto* sink = static_cast<TMemorySink*>(User);
  if (sink->Position + Count > sink->Data.size())
    sink->Data.resize(std::max(sink->Position + Count, sink->Data.size() * 2));
  std::memcpy(sink->Data.data() + sink->Position, Buffer, Count);
  sink->Position += Count;
  sink->Length = std::max(sink->Length, sink->Position);
  return Count;
}

OPJ_OFF_T SinkSkip(OPJ_OFF_T Count, void* User) {
  auto* sink = static_cast<TMemorySink*>(User);
  if (Count < 0 && OPJ_OFF_T(sink->Position) < -Count) return -1;
  sink->Position = size_t(OPJ_OFF_T(sink->Position) + Count);
  return Count;
}

OPJ_BOOL SinkSeek(OPJ_OFF_T Position, void* User) {
  auto* sink = static_cast<TMemorySink*>(User);
  if (Position < 0) return OPJ_FALSE;
  sink->Position = size_t(Position);
  return OPJ_TRUE;
}

// OpenJPEG objects released at the end of a scope.
struct TOpenJpegObjects {
  opj_codec_t* Codec = nullptr;
  opj_stream_t* Stream = nullptr;
  opj_image_t* Image = nullptr;
  ~TOpenJpegObjects() {
    if (Stream) opj_stream_destroy(Stream);
    if (Codec) opj_destroy_codec(Codec);
    if (Image) opj_image_destroy(Image);
  }
};

void SilenceCodec(opj_codec_t* Codec) {
  opj_set_info_handler(Codec, Silent, nullptr);
  opj_set_warning_handler(Codec, Silent, nullptr);
  opj_set_error_handler(Codec, Silent, nullptr);
}

// ---------------------------------------------------------------------------
// Where the data the decoder used ends: the end of the contiguous code
// stream box of a JP2 file, or just past the end-of-code-stream marker of
// a raw code stream. The end of the input when the structure says nothing
// better.

UInt64 BigEndian(const Byte* p, Integer Bytes) {
  UInt64 v = 0;
  for (Integer i = 0; i < Bytes; ++i) v = (v << 8) | p[i];
  return v;
}

size_t EndOfJP2(const Byte* Data, size_t Size) {
  size_t pos = 0;
  while (Size - pos >= 8) {
    UInt64 length = BigEndian(Data + pos, 4);
    const UInt64 type = BigEndian(Data + pos + 4, 4);
    if (length == 1) {
      if (Size - pos < 16) break;
      length = BigEndian(Data + pos + 8, 8);
    } else if (length == 0) {
      return Size;
    }
    if (length < 8 || length > Size - pos) return Size;
    if (type == 0x6A703263) return pos + size_t(length);  // "jp2c"
    pos += size_t(length);
  }
  return Size;
}

size_t EndOfCodeStream(const Byte* Data, size_t Size) {
  size_t pos = 2;  // after SOC
  // Main header segments up to the first tile part.
  while (Size - pos >= 4) {
    const UInt64 marker = BigEndian(Data + pos, 2);
    if (marker == 0xFF90) break;
    pos += 2 + size_t(BigEndian(Data + pos + 2, 2));
    if (pos > Size) return Size;
  }
  // Tile parts, each as long as its Psot says.
  while (Size - pos >= 12 && BigEndian(Data + pos, 2) == 0xFF90) {
    const UInt64 psot = BigEndian(Data + pos + 6, 4);
    if (psot == 0 || psot > Size - pos) return Size;
    pos += size_t(psot);
  }
  if (Size - pos >= 2 && BigEndian(Data + pos, 2) == 0xFFD9) return pos + 2;
  return Size;
}

// Whether the code stream at Data holds a tile-part of every one of Count
// tiles: OpenJPEG leaves a missing tile as zeros, so a few hundred bytes
// could stand for an image of any size, while a whole code stream has at
// least one part of each tile.
bool HasEveryTile(const Byte* Data, size_t Size, UInt64 Count) {
  if (Size < 2) return false;
  std::vector<bool> seen(size_t(Count), false);
  UInt64 found = 0;
  size_t pos = 2;  // after SOC
  while (Size - pos >= 4 && BigEndian(Data + pos, 2) != 0xFF90) {
    pos += 2 + size_t(BigEndian(Data + pos + 2, 2));
    if (pos > Size) return false;
  }
  while (Size - pos >= 12 && BigEndian(Data + pos, 2) == 0xFF90) {
    const UInt64 tile = BigEndian(Data + pos + 4, 2), psot = BigEndian(Data + pos + 6, 4);
    if (tile < Count && !seen[size_t(tile)]) {
      seen[size_t(tile)] = true;
      ++found;
    }
    if (psot == 0) break;  // the last part, up to the end of the stream
    if (psot > Size - pos) break;
    pos += size_t(psot);
  }
  return found == Count;
}

// The boxes of a JP2 file (or of a box's contents) from Begin: calls Visit
// (type, contents, length) for each until it returns true; a box that does
// not fit ends the walk.
template <typename TVisit>
void WalkBoxes(const Byte* Begin, size_t Length, TVisit&& Visit) {
  size_t pos = 0;
  while (Length - pos >= 8) {
    UInt64 length = BigEndian(Begin + pos, 4), header = 8;
    const UInt64 type = BigEndian(Begin + pos + 4, 4);
    if (length == 1) {
      if (Length - pos < 16) return;
      length = BigEndian(Begin + pos + 8, 8);
      header = 16;
    } else if (length == 0) {
      length = Length - pos;
    }
    if (length < header || length > Length - pos) return;
    if (Visit(type, Begin + pos + header, size_t(length - header))) return;
    pos += size_t(length);
  }
}

// The code stream of a JP2 file (the contents of its "jp2c" box), or of a
// raw code stream: its offset and length.
std::pair<size_t, size_t> CodeStreamOf(const Byte* Data, size_t Size, bool Jp2) {
  if (!Jp2) return {0, Size};
  std::pair<size_t, size_t> found{Size, 0};
  WalkBoxes(Data, Size, [&](UInt64 Type, const Byte* Contents, size_t Length) {
    if (Type != 0x6A703263) return false;  // "jp2c"
    found = {size_t(Contents - Data), Length};
    return true;
  });
  return found;
}

// The number of channels a palette of a JP2 file expands to (its "pclr"
// box maps each sample to that many, its "cmap" box names them), or 0 when
// the header box holds no palette. OpenJPEG reports the code stream's
// components until it decodes, and only then applies the palette.
Integer PaletteChannels(const Byte* Data, size_t Size) {
  Integer channels = 0;
  WalkBoxes(Data, Size, [&](UInt64 Type, const Byte* Contents, size_t Length) {
    if (Type != 0x6A703268) return Type == 0x6A703263;  // "jp2h"; stop at "jp2c"
    WalkBoxes(Contents, Length, [&](UInt64 Inner, const Byte* Box, size_t BoxLength) {
      if (Inner == 0x70636C72 && BoxLength >= 3)  // "pclr": entries (2 bytes), columns (1)
        channels = std::max<Integer>(channels, Box[2]);
      else if (Inner == 0x636D6170)  // "cmap": 4 bytes a channel
        channels = std::max<Integer>(channels, Integer(BoxLength / 4));
      return false;
    });
    return true;
  });
  return channels;
}

// ---------------------------------------------------------------------------
// Decoded components into the library's pixels

TImageDataFormat FormatForComponents(Integer Count, OPJ_UINT32 Precision) {
  const bool upTo8 = Precision >= 1 && Precision <= 8;
  const bool upTo16 = Precision >= 9 && Precision <= 16;
  switch (Count) {
    case 1:
      return upTo8 ? ifGray8 : upTo16 ? ifGray16 : (Precision >= 17 && Precision <= 32) ? ifGray32 : ifUnknown;
    case 2:
      return upTo8 ? ifA8Gray8 : upTo16 ? ifA16Gray16 : ifUnknown;
    case 3:
      return upTo8 ? ifR8G8B8 : upTo16 ? ifR16G16B16 : ifUnknown;
    case 4:
      return upTo8 ? ifA8R8G8B8 : upTo16 ? ifA16R16G16B16 : ifUnknown;
    default:
      return ifUnknown;
  }
}

// The type of each component, from its alpha flag and the colour space.
std::vector<Integer> ComponentTypes(const opj_image_t& Image) {
  std::vector<Integer> types(Image.numcomps, ctUnspecified);
  Integer colour = 0;
  for (OPJ_UINT32 i = 0; i < Image.numcomps; ++i) {
    if (Image.comps[i].alpha != 0) {
      types[i] = ctAlpha;
      continue;
    }
    switch (Image.color_space) {
      case OPJ_CLRSPC_SRGB:
        types[i] = colour < 3 ? ctRed + colour : ctUnspecified;
        break;
      case OPJ_CLRSPC_GRAY:
        types[i] = ctGray;
        break;
      case OPJ_CLRSPC_SYCC: {
        static constexpr Integer sycc[3] = {ctGray, ctCb, ctCr};
        types[i] = colour < 3 ? sycc[colour] : ctUnspecified;
        break;
      }
      default:
        break;
    }
    ++colour;
  }
  return types;
}

// The channel (0 the lowest in memory) component I of Count goes to.
Integer ChannelPosition(Integer Type, Integer I, Integer Count, OPJ_COLOR_SPACE Space) {
  switch (Type) {
    case ctUnspecified:
      if (Count == 4) return I == 3 ? 3 : Count - 2 - I;
      // Grey first, alpha second: the order the writer uses, and the only
      // one in which a raw code stream of gray and alpha comes back.
      if (Count == 2) return I;
      return Count - 1 - I;
    case ctRed:
      return 2;
    case ctGreen:
    case ctCb:
      return 1;
    case ctBlue:
    case ctCr:
      return 0;
    case ctAlpha:
      return Count - 1;  // A8Gray8 keeps its alpha in the second channel
    case ctGray:
      return Space == OPJ_CLRSPC_SYCC ? 2 : 0;
    default:
      return -1;
  }
}

void StoreSample(Byte* P, Integer Bytes, UInt64 Value) {
  switch (Bytes) {
    case 1:
      *P = Byte(Value);
      break;
    case 2: {
      const Word w = Word(Value);
      std::memcpy(P, &w, 2);
      break;
    }
    default: {
      const Cardinal c = Cardinal(Value);
      std::memcpy(P, &c, 4);
      break;
    }
  }
}

void CopyComponent(const opj_image_comp_t& Comp, Integer Position, TImageData& Image,
                   Integer BytesPerPixel, Integer ChannelBytes) {
  if (!Comp.data || Comp.prec < 1 || Comp.prec > 32) return;
  const UInt64 compMax = (UInt64(1) << Comp.prec) - 1;
  const UInt64 chanMax = (UInt64(1) << (8 * ChannelBytes)) - 1;
  const Int64 shift = Comp.sgnd ? Int64(1) << (Comp.prec - 1) : 0;
  const UInt64 dx = std::max<OPJ_UINT32>(1, Comp.dx), dy = std::max<OPJ_UINT32>(1, Comp.dy);
  const UInt64 width = UInt64(Image.Width), height = UInt64(Image.Height);
  Byte* bits = static_cast<Byte*>(Image.Bits) + Position * ChannelBytes;
  for (UInt64 y = 0; y < Comp.h && y * dy < height; ++y) {
    const OPJ_INT32* src = Comp.data + size_t(y) * Comp.w;
    for (UInt64 x = 0; x < Comp.w && x * dx < width; ++x) {
      const Int64 v = std::clamp<Int64>(Int64(src[x]) + shift, 0, Int64(compMax));
      // 64-bit operands: a 17- to 31-bit grey sample scaled to 32 bits
      // does not overflow.
      const UInt64 value = compMax == chanMax ? UInt64(v) : UInt64(v) * chanMax / compMax;
      for (UInt64 ty = y * dy; ty < std::min(height, (y + 1) * dy); ++ty)
        for (UInt64 tx = x * dx; tx < std::min(width, (x + 1) * dx); ++tx)
          StoreSample(bits + (ty * width + tx) * UInt64(BytesPerPixel), ChannelBytes, value);
    }
  }
}

void ConvertYCbCr(TImageData& Image, Integer BytesPerPixel, Integer ChannelBytes) {
  const size_t count = size_t(Image.Width) * size_t(Image.Height);
  Byte* p = static_cast<Byte*>(Image.Bits);
  for (size_t i = 0; i < count; ++i, p += BytesPerPixel) {
    if (ChannelBytes == 1) {
      YCbCrToRgb(p[2], p[1], p[0], p[2], p[1], p[0]);
    } else {
      Word c[3];
      std::memcpy(c, p, 6);
      Word r, g, b;
      YCbCr16ToRgb16(c[2], c[1], c[0], r, g, b);
      c[0] = b;
      c[1] = g;
      c[2] = r;
      std::memcpy(p, c, 6);
    }
  }
}

}  // namespace

void TJpeg2000FileFormat::DescribeFormat() {
  FName = "JPEG 2000 Image";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifGray8,  ifA8Gray8,  ifGray16,    ifA16Gray16,
                       ifR8G8B8, ifA8R8G8B8, ifR16G16B16, ifA16R16G16B16};
  FQuality = 80;
  FCodeStreamOnly = 0;
  FLosslessCompression = 0;
  SetMasks("*.jp2,*.j2k,*.j2c,*.jpx,*.jpc");
  RegisterOption(ImagingJpeg2000Quality, &FQuality);
  RegisterOption(ImagingJpeg2000CodeStreamOnly, &FCodeStreamOnly);
  RegisterOption(ImagingJpeg2000LosslessCompression, &FLosslessCompression);
}

void TJpeg2000FileFormat::ValidateOptions() {
  Integer& quality = OptionValue(ImagingJpeg2000Quality, FQuality);
  if (quality < 1 || quality > 100) quality = 80;
}

Boolean TJpeg2000FileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte id[8] = {};
  if (PeekBytes(GetCurrentIO(), Handle, id, 8) != 8) return false;
  return std::memcmp(id, JP2Signature, 8) == 0 || std::memcmp(id, J2KSignature, 4) == 0;
}

void TJpeg2000FileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat target;
  if (Info.IsFloat)
    target = Info.ChannelCount == 1 ? ifGray16 : ifA16R16G16B16;
  else if (Info.HasGray)
    target = Info.HasAlpha ? ifA16Gray16 : ifGray16;
  else if (Info.IsIndexed)
    target = ifA8R8G8B8;
  else if (Info.BytesPerPixel < 2 * Info.ChannelCount)
    target = Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8;
  else
    target = Info.HasAlpha ? ifA16R16G16B16 : ifR16G16B16;
  ChangeImageFormat(Image, target);
}

Boolean TJpeg2000FileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images,
                                        Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Byte id[8] = {};
  if (PeekBytes(io, Handle, id, 8) != 8) return false;
  const bool jp2 = std::memcmp(id, JP2Signature, 8) == 0;
  if (!jp2 && std::memcmp(id, J2KSignature, 4) != 0) return false;

  const Integer start = io.Tell(Handle);
  const Int64 size = BytesLeft(io, Handle);
  std::vector<Byte> buffer(static_cast<size_t>(size));
  ReadExactly(io, Handle, buffer.data(), size);
  // The decoder is given this image's data alone: what follows it in the
  // input (the next image of a stream, say) is no box or marker of it.
  const size_t end = jp2 ? EndOfJP2(buffer.data(), buffer.size()) : EndOfCodeStream(buffer.data(), buffer.size());
  buffer.resize(end);
  TMemorySource source{buffer.data(), buffer.size(), 0};

  TOpenJpegObjects opj;
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj.Codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (!opj.Codec) return false;
  SilenceCodec(opj.Codec);
  opj.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!opj.Stream) return false;
  opj_stream_set_user_data(opj.Stream, &source, nullptr);
  opj_stream_set_user_data_length(opj.Stream, buffer.size());
  opj_stream_set_read_function(opj.Stream, SourceRead);
  opj_stream_set_skip_function(opj.Stream, SourceSkip);
  opj_stream_set_seek_function(opj.Stream, SourceSeek);
  if (!opj_setup_decoder(opj.Codec, &parameters) ||
      !opj_read_header(opj.Stream, opj.Codec, &opj.Image) || !opj.Image)
    return false;

  // The size the header announces, checked before OpenJPEG allocates its
  // component planes (4 bytes a sample) and before our image is made.
  const opj_image_t& header = *opj.Image;
  if (header.x1 <= header.x0 || header.y1 <= header.y0 || header.numcomps < 1) return false;
  const Int64 width = Int64(header.x1) - header.x0, height = Int64(header.y1) - header.y0;
  const Integer count = Integer(header.numcomps);
  // With a palette the decoded image has the palette's channels, and its
  // format is known only then; without one the header's components say it.
  const Integer paletteChannels = jp2 ? PaletteChannels(buffer.data(), buffer.size()) : 0;
  const TImageDataFormat headerFormat = FormatForComponents(count, header.comps[0].prec);
  if (paletteChannels == 0 && headerFormat == ifUnknown) return false;
  const Integer planes = count + paletteChannels;
  // The sides first: up to 2^32 each, their product alone could pass Int64.
  const Int64 limit = std::numeric_limits<Integer>::max();
  if (width > limit || height > limit || width * height > limit / (Int64(planes) * 4))
    RaiseImagingError("JPEG 2000 image of %d x %d pixels in %d components is too large.",
                      {Integer(std::min<Int64>(width, std::numeric_limits<Integer>::max())),
                       Integer(std::min<Int64>(height, std::numeric_limits<Integer>::max())),
                       planes});

  // OpenJPEG's planes (4 bytes a sample; the palette's beside the code
  // stream's while it is applied) and the image are held at once; the
  // image of a palette at most two bytes a channel.
  RequireLoadMemory(width * height * planes * 4 +
                    (paletteChannels > 0 ? width * height * paletteChannels * 2
                                         : imaging::GetFormatInfo(headerFormat)
                                               ->PixelsSize(headerFormat, Integer(width), Integer(height))));

  opj_codestream_info_v2_t* streamInfo = opj_get_cstr_info(opj.Codec);
  const UInt64 tiles = streamInfo ? UInt64(streamInfo->tw) * streamInfo->th : 0;
  opj_destroy_cstr_info(&streamInfo);
  const auto [streamStart, streamSize] = CodeStreamOf(buffer.data(), buffer.size(), jp2);
  if (tiles == 0 || !HasEveryTile(buffer.data() + streamStart, streamSize, tiles))
    RaiseImagingError("The JPEG 2000 code stream lacks some of its %d tiles.",
                      {Integer(std::min<UInt64>(tiles, UInt64(std::numeric_limits<Integer>::max())))});

  if (!opj_decode(opj.Codec, opj.Stream, opj.Image) || !opj_end_decompress(opj.Codec, opj.Stream))
    return false;
  const opj_image_t& image = *opj.Image;
  if (image.numcomps < 1 || !image.comps) return false;
  const TImageDataFormat format = FormatForComponents(Integer(image.numcomps), image.comps[0].prec);
  if (format == ifUnknown) return false;
  // No more planes than were counted against the memory limit.
  if (Integer(image.numcomps) > std::max(count, paletteChannels)) return false;

  TScopedImage result;
  CreateImageOrRaise(Integer(width), Integer(height), format, result);
  const TDataFormatInfo* info = imaging::GetFormatInfo(format);
  const Integer channels = info->ChannelCount;
  const Integer channelBytes = info->BytesPerPixel / channels;
  const std::vector<Integer> types = ComponentTypes(image);
  for (Integer i = 0; i < channels; ++i) {
    const Integer position = ChannelPosition(types[size_t(i)], i, channels, image.color_space);
    if (position < 0 || position >= channels) continue;
    CopyComponent(image.comps[i], position, result, info->BytesPerPixel, channelBytes);
  }
  if (image.color_space == OPJ_CLRSPC_SYCC && channels >= 3)
    ConvertYCbCr(result, info->BytesPerPixel, channelBytes);

  io.Seek(Handle, start + Integer(end), smFromBeginning);
  Images.assign(1, result.Release());
  return true;
}

Boolean TJpeg2000FileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                         Integer Index) {
  TSavableImage saved;
  if (!MakeSavable(Images[size_t(Index)], saved.Image, saved.MustFree)) return false;
  const TImageData& savable = saved.Image;

  const TDataFormatInfo* info = imaging::GetFormatInfo(savable.Format);
  const Integer n = info->ChannelCount;
  const Integer channelBytes = info->BytesPerPixel / n;
  const bool alpha = info->HasAlpha;
  std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(n));
  for (opj_image_cmptparm_t& p : parameters) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(savable.Width);
    p.h = OPJ_UINT32(savable.Height);
    p.prec = OPJ_UINT32(channelBytes * 8);
    p.sgnd = 0;
  }

  TOpenJpegObjects opj;
  opj.Image = opj_image_create(OPJ_UINT32(n), parameters.data(),
                               info->HasGray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!opj.Image) return false;
  opj_image_t& image = *opj.Image;
  image.x0 = image.y0 = 0;
  image.x1 = OPJ_UINT32(savable.Width);
  image.y1 = OPJ_UINT32(savable.Height);
  // Marks the alpha component: the JP2 writer then records the channel
  // definitions, so readers find alpha where it is.
  if (alpha) image.comps[n - 1].alpha = 1;

  const bool codeStream = OptionValue(ImagingJpeg2000CodeStreamOnly, FCodeStreamOnly) != 0;
  const bool lossless = OptionValue(ImagingJpeg2000LosslessCompression, FLosslessCompression) != 0;
  const Integer quality = OptionValue(ImagingJpeg2000Quality, FQuality);
  opj.Codec = opj_create_compress(codeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!opj.Codec) return false;
  SilenceCodec(opj.Codec);
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.cod_format = codeStream ? 0 : 1;
  // At most as many resolutions as the smaller side allows.
  const Integer side = std::min(savable.Width, savable.Height);
  Integer levels = 1;
  while (levels < 6 && (side >> levels) > 0) ++levels;
  cp.numresolution = levels;
  cp.cp_disto_alloc = 1;
  cp.tcp_numlayers = 1;
  if (lossless) {
    cp.tcp_rates[0] = 0;
  } else {
    // Rates of 1 or less are lossless in OpenJPEG: tiny images save so.
    const Single d = Single(115 - quality);
    const Single b = Single(savable.Width) * Single(savable.Height) * Single(info->BytesPerPixel);
    cp.tcp_rates[0] = b / (b * 100.0f / (d * d) + 550.0f + 142.0f * Single(n - 1));
  }
  if (!opj_setup_encoder(opj.Codec, &cp, opj.Image)) return false;

  // Component i takes the channel the reader puts it back into.
  const size_t pixels = size_t(savable.Width) * size_t(savable.Height);
  const Byte* bits = static_cast<const Byte*>(savable.Bits);
  for (Integer i = 0; i < n; ++i) {
    const Integer position = alpha ? (i == n - 1 ? i : n - i - 2) : n - i - 1;
    OPJ_INT32* dst = image.comps[i].data;
    const Byte* src = bits + position * channelBytes;
    for (size_t k = 0; k < pixels; ++k, src += info->BytesPerPixel) {
      if (channelBytes == 1) {
        dst[k] = *src;
      } else if (channelBytes == 2) {
        Word w;
        std::memcpy(&w, src, 2);
        dst[k] = w;
      } else {
        Integer v;
        std::memcpy(&v, src, 4);
        dst[k] = v;
      }
    }
  }

  TMemorySink sink;
  opj.Stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  if (!opj.Stream) return false;
  opj_stream_set_user_data(opj.Stream, &sink, nullptr);
  opj_stream_set_write_function(opj.Stream, SinkWrite);
  opj_stream_set_skip_function(opj.Stream, SinkSkip);
  opj_stream_set_seek_function(opj.Stream, SinkSeek);
  if (!opj_start_compress(opj.Codec, opj.Image, opj.Stream) ||
      !opj_encode(opj.Codec, opj.Stream) || !opj_end_compress(opj.Codec, opj.Stream))
    return false;
  // Everything still buffered in the stream goes out with its destruction.
  opj_stream_destroy(opj.Stream);
  opj.Stream = nullptr;
  if (sink.Length > size_t(std::numeric_limits<Integer>::max())) return false;
  return GetCurrentIO().Write(Handle, sink.Data.data(), Integer(sink.Length)) == Integer(sink.Length);
}

void InitializeImagingJpeg2000() { RegisterFileFormatClass(&TJpeg2000FileFormat::StaticClass()); }
void FinalizeImagingJpeg2000() {}

}  // namespace imaging
