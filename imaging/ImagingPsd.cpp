/*
 * Reads Photoshop documents into one interleaved image and writes an image back as such a
 * document. Loading walks the sections in file order: the header selects the pixel format, a
 * palette is taken if there is one, the next sections are skipped by their lengths, and the planar
 * channels are then placed sample by sample. Saving builds the whole file in memory, because
 * lengths that come before their data are patched in once that data has been coded. The PSD and
 * PSB classes share this code; FLarge chooses the version number and the width of the length
 * fields. Samples are big-endian in the file, and integer samples are saved with PackBits.
 */
#include "imaging/ImagingPsd.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingColors.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"

RTL_IMPLEMENT_CLASS(imaging::TPSDFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPSBFileFormat)

namespace imaging {

namespace {

// The sum of the fixed fields: 4 signature, 2 version, 6 unused, 2 channels, 4 height, 4 width, 2
// depth and 2 mode.
constexpr Integer HeaderSize = 26;

// The values are the file's own and are compared with the header word directly. Bitmap has no case
// in FormatOf, so such a document is refused.
enum TColorMode : Word {
  cmBitmap = 0,
  cmGrayscale = 1,
  cmIndexed = 2,
  cmRGB = 3,
  cmCMYK = 4,
  cmMultichannel = 7,
  cmDuotone = 8,
  cmLab = 9,
};

enum TCompression : Word { ctRaw = 0, ctRLE = 1 };

// Bytes may be at most 8. The bytes 01 02 give 0x0102.
UInt64 GetBE(const Byte* p, Integer Bytes) {
  UInt64 v = 0;
  for (Integer i = 0; i < Bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Fills from the last byte backwards, so bits of v above the given width are dropped: 0x12345 in
// two bytes becomes 23 45.
void PutBE(Byte* p, UInt64 v, Integer Bytes) {
  for (Integer i = Bytes - 1; i >= 0; --i, v >>= 8) p[i] = Byte(v);
}

struct THeader {
  Word Version = 0;
  Word Channels = 0;
  Cardinal Height = 0;
  Cardinal Width = 0;
  Word Depth = 0;
  Word Mode = 0;
};

// Needs HeaderSize bytes at p. The signature is the caller's to check, and the values come back
// unvalidated; FormatOf and ReadImages decide whether they are usable.
THeader ParseHeader(const Byte* p) {
  THeader h;
  h.Version = Word(GetBE(p + 4, 2));
  h.Channels = Word(GetBE(p + 12, 2));
  h.Height = Cardinal(GetBE(p + 14, 4));
  h.Width = Cardinal(GetBE(p + 18, 4));
  h.Depth = Word(GetBE(p + 22, 2));
  h.Mode = Word(GetBE(p + 24, 2));
  return h;
}

// A second gray channel is taken as alpha, and so is a fourth colour channel; ChannelPosition
// drops those beyond. With 32-bit samples the colour modes go to the four-float format even for
// three channels, which is why ReadImages fills in the alpha of such RGB images itself.
TImageDataFormat FormatOf(const THeader& H) {
  switch (H.Mode) {
    case cmGrayscale:
    case cmDuotone:
      if (H.Channels < 1) return ifUnknown;
      if (H.Depth == 8) return H.Channels == 1 ? ifGray8 : ifA8Gray8;
      if (H.Depth == 16) return H.Channels == 1 ? ifGray16 : ifA16Gray16;
      if (H.Depth == 32 && H.Channels == 1) return ifR32F;
      return ifUnknown;
    case cmIndexed:
      return H.Depth == 8 && H.Channels >= 1 ? ifIndex8 : ifUnknown;
    case cmRGB:
    case cmCMYK:
    case cmMultichannel:
    case cmLab:
      if (H.Depth == 32) return H.Channels >= 1 ? ifA32R32G32B32F : ifUnknown;
      if (H.Channels < 3) return ifUnknown;
      if (H.Depth == 8) return H.Channels == 3 ? ifR8G8B8 : ifA8R8G8B8;
      if (H.Depth == 16) return H.Channels == 3 ? ifR16G16B16 : ifA16R16G16B16;
      return ifUnknown;
    default:
      return ifUnknown;
  }
}

// Moves on by Count bytes; the data must hold them.
void Skip(const TIOCallbacks& IO, TImagingHandle Handle, UInt64 Count) {
  // Compared in 64 bits before the cast to Integer, so that an oversized section length raises an
  // error instead of being cut to some other distance.
  if (Count > UInt64(BytesLeft(IO, Handle))) RaiseDataEnds();
  IO.Seek(Handle, Integer(Count), smFromCurrent);
}

// The buffer limits Bytes to 8, the widest length field of a PSB.
UInt64 ReadBE(const TIOCallbacks& IO, TImagingHandle Handle, Integer Bytes) {
  Byte b[8];
  ReadExactly(IO, Handle, b, Bytes);
  return GetBE(b, Bytes);
}

// Big-endian samples of Bytes each to the machine's order, in place.
void SwapSamples(Byte* Row, size_t Count, Integer Bytes) {
  // One-byte samples match neither case and stay as they are. Swapping is its own inverse, so the
  // writer uses the same function to go from machine order to file order.
  if (Bytes == 2)
    for (size_t i = 0; i < Count; ++i) std::swap(Row[i * 2], Row[i * 2 + 1]);
  else if (Bytes == 4)
    for (size_t i = 0; i < Count; ++i) {
      std::swap(Row[i * 4], Row[i * 4 + 3]);
      std::swap(Row[i * 4 + 1], Row[i * 4 + 2]);
    }
}

// The library position a file channel goes to, or -1 when it is skipped:
// red, green, blue into blue-first order, an extra channel as alpha, and
// C, M, Y, K to 3, 2, 1, 0.
Integer ChannelPosition(Integer C, const TDataFormatInfo& Info, Word Mode) {
  // With four channels and alpha, RGB file channels 0, 1, 2, 3 go to 2, 1, 0, 3; for CMYK they go
  // to 3, 2, 1, 0. A surplus channel can also give a value below -1 (channel 4 of that RGB image
  // gives -2), so the caller must test for less than zero.
  const Integer n = Info.ChannelCount;
  if (C > 4) return -1;
  if (Info.HasAlpha && Mode != cmCMYK && !Info.IsIndexed) return C == n - 1 ? n - 1 : n - C - 2;
  return n - C - 1;
}

// Works in place on samples that ChannelPosition has already laid out. The stored values are
// complemented first, so a 255 in the file reaches the conversion as 0, no ink. Without a black
// channel, k is set to full scale and likewise becomes no ink.
void ConvertCmyk(TImageData& Image, const TDataFormatInfo& Info, Integer ChannelBytes) {
  const size_t count = size_t(Image.Width) * size_t(Image.Height);
  const Integer bpp = Info.BytesPerPixel;
  Byte* p = static_cast<Byte*>(Image.Bits);
  // Three channels hold C, M, Y without black (at 2, 1, 0); four or more
  // hold K at 0 and alpha's place takes C.
  const bool black = Info.ChannelCount >= 4;
  for (size_t i = 0; i < count; ++i, p += bpp) {
    if (ChannelBytes == 1) {
      // All inks are copied out before any result is stored, since the blue, green and red places
      // overlap them.
      const Byte c = black ? p[3] : p[2], m = black ? p[2] : p[1], y = black ? p[1] : p[0];
      const Byte k = black ? p[0] : 255;
      Byte r, g, b;
      CmykToRgb(Byte(255 - c), Byte(255 - m), Byte(255 - y), Byte(255 - k), r, g, b);
      p[0] = b;
      p[1] = g;
      p[2] = r;
      // This place held cyan until now, so it has to be overwritten to make the pixel opaque.
      if (black) p[3] = 255;
    } else {
      // A three-channel pixel fills only the first 6 of these 8 bytes, and only 6 are copied back,
      // so the next pixel is left alone.
      Word w[4] = {0, 0, 0, 0xFFFF};
      std::memcpy(w, p, size_t(bpp));
      const Word c = black ? w[3] : w[2], m = black ? w[2] : w[1], y = black ? w[1] : w[0];
      const Word k = black ? w[0] : 0xFFFF;
      Word r, g, b;
      Cmyk16ToRgb16(Word(65535 - c), Word(65535 - m), Word(65535 - y), Word(65535 - k), r, g, b);
      w[0] = b;
      w[1] = g;
      w[2] = r;
      if (black) w[3] = 0xFFFF;
      std::memcpy(p, w, size_t(bpp));
    }
  }
}

// Output collected in memory: the layer section and the row tables are
// filled in after their data, and the whole file goes out in one write.
class TByteWriter {
 public:
  size_t Position() const { return FData.size(); }
  void Put(UInt64 Value, Integer Bytes) {
    Byte b[8];
    PutBE(b, Value, Bytes);
    Append(b, size_t(Bytes));
  }
  void Append(const void* Data, size_t Count) {
    const Byte* p = static_cast<const Byte*>(Data);
    FData.insert(FData.end(), p, p + Count);
  }
  // Overwrites bytes that were appended earlier and never grows the buffer: Position + Bytes must
  // not pass the current end.
  void Patch(size_t Position, UInt64 Value, Integer Bytes) { PutBE(FData.data() + Position, Value, Bytes); }
  const std::vector<Byte>& Data() const { return FData; }

 private:
  std::vector<Byte> FData;
};

}  // namespace

// ---------------------------------------------------------------------------
// PackBits

size_t PackBitsDecode(const Byte* In, size_t InCount, Byte* Out, size_t OutCount) {
  // A control byte n of 0 to 127 is followed by n + 1 literal bytes; -1 to -127 repeats the next
  // byte 1 - n times; -128 does nothing. So FE 41 gives 41 41 41, and 01 41 42 gives 41 42.
  size_t i = 0, o = 0;
  while (i < InCount && o < OutCount) {
    const int8_t n = int8_t(In[i++]);
    if (n >= 0) {
      const size_t count = std::min({size_t(n) + 1, InCount - i, OutCount - o});
      std::memcpy(Out + o, In + i, count);
      // Advances by the full literal length even if the copy was cut short. That may put i past
      // InCount, which ends the loop before InCount - i is computed again.
      i += size_t(n) + 1;
      o += count;
    } else if (n != -128) {
      // A repeat code as the very last byte has no value to repeat.
      if (i >= InCount) break;
      const size_t count = std::min(size_t(1 - n), OutCount - o);
      std::memset(Out + o, In[i++], count);
      o += count;
    }
  }
  return o;
}

// Appends to Out without clearing it, so several rows can be collected in one vector. Runs of
// three or more become two bytes, while a pair stays within a literal, where it costs no more. For
// example, 41 41 41 42 becomes FE 41 00 42, and 41 42 43 becomes 01 41 42 00 43.
void PackBitsEncode(const Byte* In, size_t Count, std::vector<Byte>& Out) {
  auto runAt = [&](size_t i) {
    // The cap of 128 keeps the control byte at -127 or above; one more would give -128, which the
    // decoder ignores.
    size_t r = 1;
    while (i + r < Count && r < 128 && In[i + r] == In[i]) ++r;
    return r;
  };
  size_t i = 0;
  while (i < Count) {
    const size_t run = runAt(i);
    if (run >= 3) {
      Out.push_back(Byte(1 - Integer(run)));
      Out.push_back(In[i]);
      i += run;
      continue;
    }
    // A literal stops before the next run of three and leaves the row's
    // last byte to a literal of its own.
    size_t j = i;
    while (j < Count && j - i < 128 && (j == i || (j < Count - 1 && runAt(j) < 3))) ++j;
    // The j == i test guarantees at least one byte, so this is never negative; the limit of 128
    // keeps it at 127 or below, out of the range of the repeat codes.
    Out.push_back(Byte(j - i - 1));
    Out.insert(Out.end(), In + i, In + j);
    i = j;
  }
}

// ---------------------------------------------------------------------------

void TPSDFileFormat::DescribeFormat() {
  FName = "Photoshop Image";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifIndex8,    ifGray8,  ifA8Gray8,  ifGray16,       ifA16Gray16, ifR8G8B8,
                       ifA8R8G8B8, ifR16G16B16, ifA16R16G16B16, ifR32F, ifA32R32G32B32F};
  FSaveAsLayer = 1;
  FLarge = false;
  SetMasks("*.psd,*.pdd");
  RegisterOption(ImagingPSDSaveAsLayer, &FSaveAsLayer);
}

void TPSBFileFormat::DescribeFormat() {
  // Must come first: the inherited method sets FLarge to false along with the PSD name and masks.
  inherited::DescribeFormat();
  FName = "Photoshop Large Image";
  FLarge = true;
  SetMasks("*.psb");
}

Boolean TPSDFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte header[HeaderSize];
  if (PeekBytes(GetCurrentIO(), Handle, header, HeaderSize) != HeaderSize) return false;
  // Version 1 is PSD and version 2 is PSB, so a document matches just one of the two classes.
  return std::memcmp(header, "8BPS", 4) == 0 && GetBE(header + 4, 2) == (FLarge ? 2u : 1u);
}

void TPSDFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  // Float is tested before gray, since a float gray image would otherwise be reduced to 16-bit
  // integers. Integer gray goes to 16 bits whatever its depth.
  if (Info.IsFloat)
    ChangeImageFormat(Image, Info.ChannelCount == 1 ? ifR32F : ifA32R32G32B32F);
  else if (Info.HasGray)
    ChangeImageFormat(Image, Info.HasAlpha ? ifA16Gray16 : ifGray16);
  else if (Info.SwappedTwin != ifUnknown && FSupportedFormats.Contains(Info.SwappedTwin))
    ChangeImageFormat(Image, Info.SwappedTwin);
  else
    ChangeImageFormat(Image, Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8);
}

// Returns false for a wrong signature or a header that cannot be mapped to a format, but raises
// when a section or its length runs past the data. Once the pixel rows begin, missing data is
// tolerated.
Boolean TPSDFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Byte raw[HeaderSize];
  if (io.Read(Handle, raw, HeaderSize) != HeaderSize || std::memcmp(raw, "8BPS", 4) != 0)
    return false;
  const THeader header = ParseHeader(raw);
  const TImageDataFormat format = FormatOf(header);
  if (format == ifUnknown || header.Width == 0 || header.Height == 0 ||
      header.Width > Cardinal(std::numeric_limits<Integer>::max()) ||
      header.Height > Cardinal(std::numeric_limits<Integer>::max()))
    return false;
  const TDataFormatInfo& info = *imaging::GetFormatInfo(format);
  // Bytes per sample: ifA16R16G16B16 has 8 bytes in 4 channels, which gives 2.
  const Integer s = info.BytesPerPixel / info.ChannelCount;
  const Integer width = Integer(header.Width), height = Integer(header.Height);

  // Colour mode data: the palette of an indexed image.
  TPixel32 palette[256] = {};
  // Other modes may carry data here too; whatever is not taken as a palette is skipped below, so
  // the stream stands at the next section either way.
  const UInt64 modeDataLength = ReadBE(io, Handle, 4);
  UInt64 modeDataLeft = modeDataLength;
  if (format == ifIndex8 && modeDataLength >= 768) {
    Byte map[768];
    ReadExactly(io, Handle, map, 768);
    // The map is planar: 256 reds, then 256 greens, then 256 blues.
    for (Integer j = 0; j < 256; ++j) palette[j] = TPixel32{map[512 + j], map[256 + j], map[j], 255};
    modeDataLeft -= 768;
  }
  Skip(io, Handle, modeDataLeft);
  Skip(io, Handle, ReadBE(io, Handle, 4));            // image resources
  Skip(io, Handle, ReadBE(io, Handle, FLarge ? 8 : 4));  // layers and masks, by the full length

  const Word compression = Word(ReadBE(io, Handle, 2));
  if (compression != ctRaw && compression != ctRLE)
    RaiseImagingError("Unsupported Photoshop image compression %d.", {Integer(compression)});
  const size_t rowBytes = size_t(width) * size_t(s);
  const Integer lengthBytes = FLarge ? 4 : 2;
  // The table covers every channel in the file, including those skipped later. With 100 rows, row
  // y of channel c is entry c * 100 + y.
  const size_t rows = size_t(header.Channels) * size_t(height);
  std::vector<Cardinal> rowLengths;
  UInt64 largestRow = 0;
  if (compression == ctRLE) {
    // The table and one plane's shortest coding must be there before
    // anything is allocated for them.
    RequireBytes(io, Handle,
                 SizeProduct({Int64(rows), lengthBytes}) + SizeProduct({height, Int64((rowBytes + 127) / 128 * 2)}));
    std::vector<Byte> table(rows * size_t(lengthBytes));
    ReadExactly(io, Handle, table.data(), Int64(table.size()));
    rowLengths.resize(rows);
    for (size_t i = 0; i < rows; ++i) {
      rowLengths[i] = Cardinal(GetBE(table.data() + i * size_t(lengthBytes), lengthBytes));
      largestRow = std::max<UInt64>(largestRow, rowLengths[i]);
    }
    // Table entries are not trusted for the buffer size: no row can supply more than the bytes
    // that remain.
    largestRow = std::min<UInt64>(largestRow, UInt64(BytesLeft(io, Handle)));
  } else {
    // A row of up to 2^31 four-byte samples times 2^31 rows passes 64 bits.
    RequireBytes(io, Handle, SizeProduct({Int64(rowBytes), height}));
  }

  TScopedImage image;
  CreateImageOrRaise(width, height, format, image);
  if (format == ifIndex8) std::memcpy(image.Palette, palette, sizeof palette);

  std::vector<Byte> row(rowBytes), packed(static_cast<size_t>(largestRow));
  Byte* bits = static_cast<Byte*>(image.Bits);
  const size_t bpp = size_t(info.BytesPerPixel);
  // The file stores one whole channel after another, the image stores them interleaved, so each
  // pass fills one sample position in every pixel.
  for (Integer c = 0; c < header.Channels; ++c) {
    const Integer position = ChannelPosition(c, info, header.Mode);
    if (position < 0) {
      // Skipped channels: moved over by their data's length (short data
      // simply ends the image).
      UInt64 length = 0;
      if (compression == ctRLE)
        for (Integer y = 0; y < height; ++y) length += rowLengths[size_t(c) * size_t(height) + size_t(y)];
      else
        length = UInt64(rowBytes) * UInt64(height);
      io.Seek(Handle, Integer(std::min<UInt64>(length, UInt64(BytesLeft(io, Handle)))), smFromCurrent);
      continue;
    }
    for (Integer y = 0; y < height; ++y) {
      // Short data is not an error: the rows keep what arrived.
      std::fill(row.begin(), row.end(), Byte(0));
      if (compression == ctRLE) {
        const size_t length = std::min<size_t>(rowLengths[size_t(c) * size_t(height) + size_t(y)], packed.size());
        // A negative result counts as nothing read, and the row then stays zero. Reading by the
        // table's length, not by what the decoder used, keeps the next row at its proper start.
        const Integer read = std::max(0, io.Read(Handle, packed.data(), Integer(length)));
        PackBitsDecode(packed.data(), size_t(read), row.data(), rowBytes);
      } else {
        io.Read(Handle, row.data(), Integer(rowBytes));
      }
      // Only after unpacking, because PackBits was applied to the bytes in file order.
      SwapSamples(row.data(), size_t(width), s);
      // In a 10-pixel-wide image of 4-byte pixels, row 1 at position 2 starts at byte 40 + 2 = 42.
      Byte* dst = bits + size_t(y) * size_t(width) * bpp + size_t(position) * size_t(s);
      if (info.ChannelCount == 1) {
        std::memcpy(dst, row.data(), rowBytes);
      } else {
        const Byte* src = row.data();
        for (Integer x = 0; x < width; ++x, dst += bpp, src += s) std::memcpy(dst, src, size_t(s));
      }
    }
  }

  // Needs all the inks in place, hence after the channel loop; ConvertCmyk handles one- and
  // two-byte samples only.
  if (header.Mode == cmCMYK && s <= 2) ConvertCmyk(image, info, s);
  // No file channel supplied alpha here, so it is set to opaque.
  if (header.Mode == cmRGB && header.Depth == 32 && header.Channels == 3) {
    auto* px = static_cast<TPixelFloat*>(image.Bits);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) px[i].A = 1.0f;
  }
  Images.assign(1, image.Release());
  return true;
}

Boolean TPSDFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer Index) {
  // The formats' own limits on a side: other readers refuse a document
  // past them.
  const Integer maxSide = FLarge ? 300000 : 30000;
  const TImageData& source = Images[size_t(Index)];
  if (source.Width > maxSide || source.Height > maxSide)
    RaiseImagingError("The image is too large for a %s file (%d x %d).",
                      {std::string(FLarge ? "PSB" : "PSD"), source.Width, source.Height});
  TSavableImage saved;
  if (!MakeSavable(source, saved.Image, saved.MustFree)) return false;
  const TImageData& savable = saved.Image;

  const TDataFormatInfo& info = *imaging::GetFormatInfo(savable.Format);
  const Integer n = info.ChannelCount;
  const Integer s = info.BytesPerPixel / n;
  const Integer width = savable.Width, height = savable.Height;
  const bool rle = !info.IsFloat;
  // Two bytes suffice for a PSD: a 16-bit row at the 30000 limit has 60000 bytes, and
  // PackBitsEncode adds at most one per 128 plus one for the last byte, 60470 in all.
  const Integer lengthBytes = FLarge ? 4 : 2;  // row lengths
  const Integer sectionBytes = FLarge ? 8 : 4;  // section and channel data lengths

  TByteWriter out;
  out.Append("8BPS", 4);
  out.Put(FLarge ? 2 : 1, 2);
  out.Put(0, 6);
  out.Put(UInt64(n), 2);
  out.Put(UInt64(height), 4);
  out.Put(UInt64(width), 4);
  out.Put(UInt64(s * 8), 2);
  // The n == 1 test marks a single-channel float image as grayscale too.
  out.Put(info.IsIndexed ? cmIndexed : (info.HasGray || n == 1) ? cmGrayscale : cmRGB, 2);
  if (info.IsIndexed) {
    out.Put(768, 4);
    Byte map[768];
    for (Integer j = 0; j < 256; ++j) {
      map[j] = savable.Palette[j].R;
      map[256 + j] = savable.Palette[j].G;
      map[512 + j] = savable.Palette[j].B;
    }
    out.Append(map, 768);
  } else {
    out.Put(0, 4);
  }
  out.Put(0, 4);  // image resources

  // One channel's rows, coded, with their coded lengths.
  const size_t rowBytes = size_t(width) * size_t(s);
  std::vector<Byte> row(rowBytes);
  const Byte* bits = static_cast<const Byte*>(savable.Bits);
  // Mirrors ChannelPosition, so a saved file loads with its channels in the same places. Both
  // vectors are appended to: the layer passes fresh ones for each channel, the merged image one
  // pair for all. For raw data lengths stays empty, and so no row table is written.
  auto codeChannel = [&](Integer k, std::vector<Byte>& data, std::vector<Cardinal>& lengths) {
    const Integer position = info.HasAlpha && !info.IsIndexed
                                 ? (k == n - 1 ? k : n - k - 2)
                                 : n - k - 1;
    for (Integer y = 0; y < height; ++y) {
      const Byte* src = bits + size_t(y) * size_t(width) * size_t(info.BytesPerPixel) +
                        size_t(position) * size_t(s);
      for (Integer x = 0; x < width; ++x, src += info.BytesPerPixel)
        std::memcpy(row.data() + size_t(x) * size_t(s), src, size_t(s));
      SwapSamples(row.data(), size_t(width), s);
      if (rle) {
        const size_t before = data.size();
        // Each row is packed separately, so no run crosses a row's end and the table can give
        // every row its own length.
        PackBitsEncode(row.data(), rowBytes, data);
        lengths.push_back(Cardinal(data.size() - before));
      } else {
        data.insert(data.end(), row.begin(), row.end());
      }
    }
  };

  // Stays zero, meaning an empty section, unless a layer is written and the length patched.
  const size_t sectionStart = out.Position();
  out.Put(0, sectionBytes);
  // An indexed document has no layers (a layer of its own would hold only a
  // transparency mask, which other programs refuse): its pixels are the
  // merged image alone.
  if (OptionValue(ImagingPSDSaveAsLayer, FSaveAsLayer) != 0 && s < 4 && !info.IsIndexed) {
    const size_t infoStart = out.Position();
    out.Put(0, sectionBytes);
    // -1: the first alpha channel holds the merged image's transparency.
    out.Put(info.HasAlpha ? 0xFFFF : 1, 2);
    // The layer's rectangle as top, left, bottom, right, covering the whole image.
    out.Put(0, 4);
    out.Put(0, 4);
    out.Put(UInt64(height), 4);
    out.Put(UInt64(width), 4);
    out.Put(UInt64(n), 2);
    // The records of all channels come before the data of any, so ids and lengths are reserved
    // here and patched as each channel is coded.
    const size_t channelRecords = out.Position();
    for (Integer k = 0; k < n; ++k) {
      out.Put(0, 2);
      out.Put(0, sectionBytes);
    }
    out.Append("8BIMnorm", 8);
    out.Put(255, 1);  // opacity
    out.Put(0, 1);    // clipping
    out.Put(0, 1);    // flags
    out.Put(0, 1);    // filler
    // 4 for the empty mask's length, 4 for the empty blending ranges' length and 8 for the name,
    // whose first byte counts its 7 characters. A name of another length changes this total.
    out.Put(16, 4);   // extra data: mask, blending ranges, name
    out.Put(0, 4);
    out.Put(0, 4);
    out.Append("\x07Layer 0", 8);
    for (Integer k = 0; k < n; ++k) {
      std::vector<Byte> data;
      std::vector<Cardinal> lengths;
      codeChannel(k, data, lengths);
      // In a layer each channel has its own compression field and row table, unlike the merged
      // image.
      out.Put(rle ? ctRLE : ctRaw, 2);
      for (Cardinal l : lengths) out.Put(l, lengthBytes);
      out.Append(data.data(), data.size());
      // Includes the compression field: 100 PSD rows coded in 500 bytes give 2 + 200 + 500 = 702.
      const UInt64 length = 2 + lengths.size() * size_t(lengthBytes) + data.size();
      const size_t record = channelRecords + size_t(k) * size_t(2 + sectionBytes);
      // 0xFFFF is -1, the id of the transparency channel; colours are numbered from 0.
      out.Patch(record, k == n - 1 && info.HasAlpha ? 0xFFFF : UInt64(k), 2);
      out.Patch(record + 2, length, sectionBytes);
    }
    // The layer information is padded to an even length; the global layer
    // mask information (empty) follows it.
    if ((out.Position() - infoStart - sectionBytes) % 2) out.Put(0, 1);
    // Patched after the padding, so the length includes the pad byte. The outer length follows
    // once the mask field has been added, and neither counts its own field.
    out.Patch(infoStart, out.Position() - infoStart - sectionBytes, sectionBytes);
    out.Put(0, 4);
    out.Patch(sectionStart, out.Position() - sectionStart - sectionBytes, sectionBytes);
  }

  // The merged image: one compression field, one row table for all
  // channels, then the channels' data.
  out.Put(rle ? ctRLE : ctRaw, 2);
  std::vector<Byte> merged;
  std::vector<Cardinal> lengths;
  for (Integer k = 0; k < n; ++k) codeChannel(k, merged, lengths);
  for (Cardinal l : lengths) out.Put(l, lengthBytes);
  out.Append(merged.data(), merged.size());

  const std::vector<Byte>& file = out.Data();
  // Write takes its count as an Integer, so a larger file is refused before anything reaches the
  // handle.
  if (file.size() > size_t(std::numeric_limits<Integer>::max())) return false;
  return GetCurrentIO().Write(Handle, file.data(), Integer(file.size())) == Integer(file.size());
}

void InitializeImagingPsd() {
  RegisterFileFormatClass(&TPSDFileFormat::StaticClass());
  RegisterFileFormatClass(&TPSBFileFormat::StaticClass());
}
void FinalizeImagingPsd() {}

}  // namespace imaging
