/*
 * Loads and saves Targa images, one picture to a file. A fixed 18-byte header is moved field by
 * field between its file layout and a struct, and that struct decides everything after it: pixel
 * format, colour map, packets or raw rows. Loading goes header, id field, colour map, pixels,
 * trailer, and each step depends on the handle standing where the previous one left it. Saving
 * first brings the image into a supported format, then writes header, palette and pixels in that
 * order. The free helpers hold no state; the run-length option is the one setting the class keeps.
 */
#include "imaging/ImagingTarga.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TTargaFileFormat)

namespace imaging {

namespace {

constexpr Integer HeaderSize = 18;
constexpr Integer FooterSize = 26;
// This size counts the area's own two-byte size field, so 493 bytes remain once SkipTrailer has
// read that field.
constexpr Word ExtensionAreaSize = 495;
constexpr const char* FooterSignature = "TRUEVISION-XFILE";
// A packet header has 7 bits for the count and stores it less one: 0 means 1 pixel, 127 means 128.
constexpr Integer MaxPacketPixels = 128;

// Holds the values only and can't be copied to or from the file as a block: alignment puts
// ColorMapOff at offset 4 here, while the file has it at 3.
struct TTargaHeader {
  Byte IDLength;
  Byte ColorMapType;
  Byte ImageType;
  Word ColorMapOff;
  Word ColorMapLength;
  Byte ColorEntrySize;
  Word XOrg, YOrg;
  Word Width, Height;
  Byte PixelSize;
  Byte Desc;
};

TTargaHeader ParseHeader(const Byte* p) {
  // The braces fill the members in the order they are declared, so reordering TTargaHeader's
  // fields means reordering this list too.
  return {p[0],          p[1],           p[2],           GetWordLE(p + 3), GetWordLE(p + 5),
          p[7],          GetWordLE(p + 8), GetWordLE(p + 10), GetWordLE(p + 12), GetWordLE(p + 14),
          p[16],         p[17]};
}

void StoreHeader(const TTargaHeader& h, Byte* p) {
  p[0] = h.IDLength;
  p[1] = h.ColorMapType;
  p[2] = h.ImageType;
  PutWordLE(p + 3, h.ColorMapOff);
  PutWordLE(p + 5, h.ColorMapLength);
  p[7] = h.ColorEntrySize;
  PutWordLE(p + 8, h.XOrg);
  PutWordLE(p + 10, h.YOrg);
  PutWordLE(p + 12, h.Width);
  PutWordLE(p + 14, h.Height);
  p[16] = h.PixelSize;
  p[17] = h.Desc;
}

TImageDataFormat FormatByDepth(Byte depth) {
  switch (depth) {
    case 8:
      return ifGray8;
    case 15:
      return ifX1R5G5B5;
    case 16:
      return ifA1R5G5B5;
    case 24:
      return ifR8G8B8;
    case 32:
      return ifA8R8G8B8;
    default:
      return ifUnknown;
  }
}

// The image type wins over the depth where it names indexed or gray pixels. Type 3 with 16 bits
// still gives ifGray8, and ReadImages then refuses it because 16 is not 1 byte times 8.
TImageDataFormat FormatOf(const TTargaHeader& h) {
  switch (h.ImageType) {
    case 1:
    case 9:
      return ifIndex8;
    case 2:
    case 10:
      if (h.PixelSize != 8) return FormatByDepth(h.PixelSize);
      break;
    case 3:
    case 11:
      return ifGray8;
  }
  return FormatByDepth(h.PixelSize);
}

// Entries are stored blue first, like TPixel32. An entry size not listed in the switch leaves the
// palette as it was.
void ReadPalette(const std::vector<Byte>& map, const TTargaHeader& h, TPixel32* palette) {
  const Integer entryBytes = h.ColorEntrySize / 8;
  if (entryBytes == 0) return;
  // Bounded by the 256 palette slots and by the bytes really read: a map of 300 entries fills 256,
  // and an empty map fills none.
  const Integer entries = std::min<Integer>(std::min<Integer>(h.ColorMapLength, 256),
                                            Integer(map.size()) / entryBytes);
  for (Integer i = 0; i < entries; ++i) {
    const Byte* e = map.data() + size_t(i) * size_t(entryBytes);
    switch (h.ColorEntrySize) {
      case 16: {
        const Word v = GetWordLE(e);
        // Five bits become the top of eight, so 31 gives 248, not 255. Bit 15 is the alpha, all or
        // nothing.
        palette[i] = {Byte((v & 0x1F) << 3), Byte(((v >> 5) & 0x1F) << 3), Byte(((v >> 10) & 0x1F) << 3),
                      Byte(v & 0x8000 ? 255 : 0)};
        break;
      }
      case 24:
        palette[i] = {e[0], e[1], e[2], 255};
        break;
      case 32:
        palette[i] = {e[0], e[1], e[2], e[3]};
        break;
    }
  }
}

// Run-length packets until every pixel is there; a packet that runs past
// the last pixel is cut. The reader then stands after the last packet.
void DecodeRLE(TInputReader& in, Byte* dst, size_t pixels, Integer bpp) {
  size_t produced = 0;
  Byte pixel[4];
  while (produced < pixels) {
    Byte header;
    if (!in.Next(header)) RaiseDataEnds();
    // A header of 0x83 has the run bit set and a count of 3 + 1 = 4 pixels.
    const size_t count = size_t(header & 0x7F) + 1;
    // The smaller count keeps writes inside the image, whatever the packet claims.
    const size_t used = std::min(count, pixels - produced);
    Byte* p = dst + produced * size_t(bpp);
    if (header & 0x80) {
      in.ReadExactly(pixel, size_t(bpp));
      for (size_t i = 0; i < used; ++i, p += bpp) std::memcpy(p, pixel, size_t(bpp));
    } else {
      in.ReadExactly(p, used * size_t(bpp));
      // The surplus of a cut packet belongs to it; the file may end there.
      for (size_t i = used * size_t(bpp); i < count * size_t(bpp); ++i)
        if (!in.Next(pixel[0])) break;
    }
    produced += used;
  }
}

// The extension area and the footer of the format's second version, in
// any number, are passed over.
void SkipTrailer(const TIOCallbacks& io, TImagingHandle h) {
  bool found = true;
  while (found) {
    found = false;
    Byte size[2];
    const Integer read = io.Read(h, size, 2);
    if (read == 2 && GetWordLE(size) == ExtensionAreaSize && BytesLeft(io, h) >= ExtensionAreaSize - 2) {
      io.Seek(h, ExtensionAreaSize - 2, smFromCurrent);
      found = true;
    } else {
      // A failed read may return a negative count; without the max the seek would then move
      // forward.
      io.Seek(h, -std::max(read, 0), smFromCurrent);
    }
    Byte footer[FooterSize];
    const Integer footerRead = io.Read(h, footer, FooterSize);
    // The signature comes after two 4-byte offsets, hence the 8. The two bytes behind its 16
    // characters are not compared.
    if (footerRead == FooterSize && std::memcmp(footer + 8, FooterSignature, 16) == 0)
      found = true;
    else
      io.Seek(h, -std::max(footerRead, 0), smFromCurrent);
  }
}

// A row's packets: a raw packet up to the first pixel that repeats, a run
// packet for repeated pixels.
void EncodeRow(const Byte* row, Integer width, Integer bpp, std::vector<Byte>& out) {
  auto same = [&](Integer a, Integer b) {
    return std::memcmp(row + size_t(a) * size_t(bpp), row + size_t(b) * size_t(bpp), size_t(bpp)) == 0;
  };
  Integer x = 0;
  while (x < width) {
    const Integer left = width - x;
    Integer raw;
    if (left == 1) {
      raw = 1;
    } else {
      // With no repeat ahead, the last pixel is left for a raw packet of its own in the next
      // round.
      raw = left - 1;
      for (Integer i = 0; i < left - 1; ++i)
        if (same(x + i, x + i + 1)) {
          // A raw count of 0 means the pixel at x equals the next one, which is what selects the
          // run packet below.
          raw = i;
          break;
        }
    }
    raw = std::min(raw, MaxPacketPixels);
    Integer run = 1;
    while (run < left && run < MaxPacketPixels && same(x, x + run)) ++run;
    if (raw > 0) {
      out.push_back(Byte(raw - 1));
      out.insert(out.end(), row + size_t(x) * size_t(bpp), row + size_t(x + raw) * size_t(bpp));
      x += raw;
    } else {
      out.push_back(Byte((run - 1) | 0x80));
      out.insert(out.end(), row + size_t(x) * size_t(bpp), row + size_t(x + 1) * size_t(bpp));
      x += run;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void TTargaFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Truevision Targa Image";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifIndex8, ifGray8, ifA1R5G5B5, ifR8G8B8, ifA8R8G8B8};
  FUseRLE = 0;
  SetMasks("*.tga");
  RegisterOption(ImagingTargaRLE, &FUseRLE);
}

// The header carries no signature, so this only checks that type, depth and entry size have
// plausible values. A match is no promise that ReadImages can load the file: a depth of 1 passes
// here and is refused there.
Boolean TTargaFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte raw[HeaderSize];
  if (PeekBytes(GetCurrentIO(), Handle, raw, HeaderSize) < HeaderSize) return false;
  const TTargaHeader h = ParseHeader(raw);
  const bool type = h.ImageType <= 3 || (h.ImageType >= 9 && h.ImageType <= 11);
  const bool depth = h.PixelSize == 1 || h.PixelSize == 8 || h.PixelSize == 15 || h.PixelSize == 16 ||
                     h.PixelSize == 24 || h.PixelSize == 32;
  const bool entry = h.ColorEntrySize == 0 || h.ColorEntrySize == 16 || h.ColorEntrySize == 24 ||
                     h.ColorEntrySize == 32;
  return type && depth && entry;
}

void TTargaFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  // The order matters: gray with alpha has no Targa format here and widens to 32 bits, and alpha
  // is tested before packed so that more than one bit of it survives.
  if (Info.HasGray)
    format = Info.HasAlpha ? ifA8R8G8B8 : ifGray8;
  else if (Info.IsIndexed)
    format = ifIndex8;
  else if (Info.HasAlpha)
    format = ifA8R8G8B8;
  else if (Info.IsPacked)
    format = ifA1R5G5B5;
  else
    format = ifR8G8B8;
  ChangeImageFormat(Image, format);
}

Boolean TTargaFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  // Runs on every way out, the early return false included, until it is dismissed at the end.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  Byte raw[HeaderSize];
  ReadExactly(io, Handle, raw, HeaderSize);
  const TTargaHeader h = ParseHeader(raw);
  RequireBytes(io, Handle, h.IDLength);
  io.Seek(Handle, h.IDLength, smFromCurrent);

  const TImageDataFormat format = FormatOf(h);
  if (format == ifUnknown) return false;
  const Integer bpp = imaging::GetFormatInfo(format)->BytesPerPixel;
  // The pixels are read in the image's own size: a depth that does not
  // give that size (16-bit gray with alpha, say) is not one of ours.
  if (h.PixelSize != bpp * 8 && !(h.PixelSize == 15 && bpp == 2))
    RaiseImagingError("Unsupported Targa pixel depth %d for image type %d.",
                      {Integer(h.PixelSize), Integer(h.ImageType)});

  // Every size is checked against the data before anything is allocated.
  std::vector<Byte> colorMap;
  // The map is read whatever the image type, since the pixels start behind it; only indexed images
  // use it.
  if (h.ColorMapType == 1) {
    const Int64 mapBytes = SizeProduct({h.ColorMapLength, h.ColorEntrySize}) / 8;
    RequireBytes(io, Handle, mapBytes);
    colorMap.resize(size_t(mapBytes));
    ReadExactly(io, Handle, colorMap.data(), mapBytes);
  }
  const bool rle = h.ImageType >= 9;
  const Int64 pixels = SizeProduct({h.Width, h.Height});
  // For packets this is the least possible size, full runs throughout: 300 pixels of 3 bytes need
  // 3 packets of 4 bytes, so 12.
  RequireBytes(io, Handle,
               rle ? SizeProduct({(pixels + MaxPacketPixels - 1) / MaxPacketPixels, 1 + bpp}) : SizeProduct({pixels, bpp}));
  CreateImageOrRaise(h.Width, h.Height, format, image);
  if (format == ifIndex8) ReadPalette(colorMap, h, image.Palette);

  if (rle) {
    TInputReader in(io, Handle);
    DecodeRLE(in, static_cast<Byte*>(image.Bits), size_t(pixels), bpp);
    // SkipTrailer reads from the handle directly, so bytes the reader took in advance must go back
    // first.
    in.GiveBack();
  } else {
    ReadExactly(io, Handle, image.Bits, image.Size);
  }

  // If no pixel has its alpha bit set, the bit is taken as unused; as alpha it would make the
  // whole picture transparent. Only the format label changes.
  if (image.Format == ifA1R5G5B5 && !HasAlpha1Bit16(Integer(pixels), static_cast<const Word*>(image.Bits)))
    image.Format = ifX1R5G5B5;
  SkipTrailer(io, Handle);
  // Rows are stored bottom-up unless the descriptor says otherwise. The values WriteImages stores,
  // 32, 33 and 40, are not flipped, while 0 and 8 are.
  if (h.Desc < 31) FlipImage(image);
  freeOnFailure.Dismiss();
  return true;
}

Boolean TTargaFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                      Integer Index) {
  TSavableImage copy;
  if (!MakeSavable(Images[size_t(Index)], copy.Image, copy.MustFree)) return false;
  TImageData& image = copy.Image;
  // The header's size fields have 16 bits; without this check a width of 65536 would be stored as
  // 0.
  if (image.Width > 0xFFFF || image.Height > 0xFFFF)
    RaiseImagingError("The image is too large for a Targa file (%d x %d).", {image.Width, image.Height});

  const TDataFormatInfo* info = imaging::GetFormatInfo(image.Format);
  const Integer bpp = info->BytesPerPixel;
  const bool rle = OptionValue(ImagingTargaRLE, FUseRLE) != 0;
  // Zeroed, so there is no id field, the origin is 0, 0 and the colour map starts at entry 0.
  TTargaHeader h{};
  h.ColorMapType = info->PaletteEntries > 0 ? 1 : 0;
  // Adding 8 turns types 1, 2 and 3 into their run-length forms 9, 10 and 11, as FormatOf reads
  // them.
  h.ImageType = Byte((info->IsIndexed ? 1 : info->HasGray ? 3 : 2) + (rle ? 8 : 0));
  h.ColorMapLength = Word(info->PaletteEntries);
  h.ColorEntrySize = info->PaletteEntries > 0 ? 24 : 0;
  h.Width = Word(image.Width);
  h.Height = Word(image.Height);
  h.PixelSize = Byte(bpp * 8);
  // 0x20 marks rows as top-down; the low bits give the number of alpha bits, 8 or 1.
  h.Desc = image.Format == ifA8R8G8B8 ? 0x28 : image.Format == ifA1R5G5B5 ? 0x21 : 0x20;

  TOutputWriter out(GetCurrentIO(), Handle);
  Byte raw[HeaderSize];
  StoreHeader(h, raw);
  out.Write(raw, HeaderSize);
  for (Integer i = 0; i < info->PaletteEntries; ++i) {
    const TPixel32 c = image.Palette[i];
    // Three bytes an entry, to agree with the ColorEntrySize of 24 above. Palette alpha is lost,
    // and ReadPalette gives 255 back.
    const Byte entry[3] = {c.B, c.G, c.R};
    out.Write(entry, 3);
  }
  const Byte* bits = static_cast<const Byte*>(image.Bits);
  if (rle) {
    // Every row is coded on its own; the worst case adds one header byte a
    // pixel.
    std::vector<Byte> packets;
    packets.reserve(size_t(image.Size) + size_t(image.Width) * size_t(image.Height));
    const size_t rowBytes = size_t(image.Width) * size_t(bpp);
    for (Integer y = 0; y < image.Height; ++y) EncodeRow(bits + size_t(y) * rowBytes, image.Width, bpp, packets);
    out.Write(packets.data(), packets.size());
  } else {
    out.Write(bits, size_t(image.Size));
  }
  out.Flush();
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingTarga() { RegisterFileFormatClass(&TTargaFileFormat::StaticClass()); }
void FinalizeImagingTarga() {}

}  // namespace imaging
