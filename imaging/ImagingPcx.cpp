/*
 * Decodes a PCX picture into one image. MatchesContent only inspects the 128-byte header, while
 * ReadImages parses it again, lets LayoutOf choose how depth and planes combine, and checks the
 * bounds and sizes before it allocates. The scan lines are then unpacked into one buffer, and
 * ExpandRows turns that buffer into pixels. The palette comes last, since for 8-bit images it is
 * read from the input right behind the pixel data.
 */
#include "imaging/ImagingPcx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TPCXFileFormat)

namespace imaging {

namespace {

constexpr Integer HeaderSize = 128;
constexpr Byte ZSoftManufacturer = 10;
constexpr Byte PaletteIndicator = 12;
// The low six bits of a run byte hold its length, so one two-byte run yields at most 63 bytes.
constexpr Integer MaxRun = 63;

// ParseHeader fills this field by field, so neither the padding of the struct nor the byte order
// of the machine matters. The four bounds are inclusive pixel positions.
struct TPcxHeader {
  Byte Manufacturer, Version, Encoding, BitsPerPixel;
  Word XMin, YMin, XMax, YMax;
  Byte Palette16[48];
  Byte Planes;
  Word BytesPerLine;
  Word PaletteType;
};

// Reads up to offset 69, so p must point to at least 70 bytes; both callers pass the full header.
// Bytes 12 to 15 and byte 64 are skipped.
TPcxHeader ParseHeader(const Byte* p) {
  TPcxHeader h;
  h.Manufacturer = p[0];
  h.Version = p[1];
  h.Encoding = p[2];
  h.BitsPerPixel = p[3];
  h.XMin = GetWordLE(p + 4);
  h.YMin = GetWordLE(p + 6);
  h.XMax = GetWordLE(p + 8);
  h.YMax = GetWordLE(p + 10);
  std::memcpy(h.Palette16, p + 16, 48);
  h.Planes = p[65];
  h.BytesPerLine = GetWordLE(p + 66);
  h.PaletteType = GetWordLE(p + 68);
  return h;
}

enum TPcxLayout { plNone, pl1Bit, pl4BitPlanes, pl2Bit, pl4Bit, plIndex8, plRGB, plARGB };

// Returns plNone for a combination that ExpandRows has no case for, such as 8 bits with 2 planes;
// ReadImages then gives up before it allocates pixels.
TPcxLayout LayoutOf(const TPcxHeader& h) {
  switch (h.BitsPerPixel) {
    case 1:
      return h.Planes == 1 ? pl1Bit : h.Planes == 4 ? pl4BitPlanes : plNone;
    case 2:
      return pl2Bit;
    case 4:
      return pl4Bit;
    case 8:
      return h.Planes == 1 ? plIndex8 : h.Planes == 3 ? plRGB : h.Planes == 4 ? plARGB : plNone;
    default:
      return plNone;
  }
}

// Run-length data of Count bytes; a run is cut at the end of the data.
void DecodeRLE(TInputReader& in, Byte* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    Byte b;
    if (!in.Next(b)) RaiseDataEnds();
    // Both top bits set mark a run: 0xC5 0x07 gives five bytes of 7. A literal byte of 0xC0 or
    // more therefore has to be coded as a run of one, as in 0xC1 0xFF. The run length 0 takes two
    // bytes of input and writes nothing.
    if (b >= 0xC0) {
      const size_t run = std::min<size_t>(b & 0x3F, count - done);
      if (!in.Next(b)) RaiseDataEnds();
      std::memset(dst + done, b, run);
      done += run;
    } else {
      dst[done++] = b;
    }
  }
}

// For each scan line the planes lie one after the other, BytesPerLine bytes each, while the image
// rows are written without gaps. Bytes of a row beyond the image's width are padding and are not
// read.
void ExpandRows(const std::vector<Byte>& data, TPcxLayout layout, const TPcxHeader& h, TImageData& image) {
  const Integer width = image.Width;
  const size_t bpl = h.BytesPerLine, rowBytes = bpl * h.Planes;
  Byte* dst = static_cast<Byte*>(image.Bits);
  for (Integer y = 0; y < image.Height; ++y) {
    const Byte* row = data.data() + size_t(y) * rowBytes;
    switch (layout) {
      case pl1Bit:
        Expand1BitPixels(row, dst, width, false, Integer(bpl), 1);
        dst += width;
        break;
      case pl2Bit:
        Expand2BitPixels(row, dst, width, false, Integer(bpl), 1);
        dst += width;
        break;
      case pl4Bit:
        // Only the packed form with one plane holds 4-bit indices.
        if (h.Planes == 1) Expand4BitPixels(row, dst, width, false, Integer(bpl), 1);
        dst += width;
        break;
      case pl4BitPlanes:
        // The leftmost pixel is the highest bit, and plane k supplies bit k of the index. Pixel 10
        // is bit 5 of byte 1 in each plane; if it is set in planes 0 and 2 only, the index is 5.
        for (Integer x = 0; x < width; ++x) {
          const Integer bit = 7 - (x & 7);
          Byte index = 0;
          for (Integer plane = 0; plane < 4; ++plane)
            index = Byte(index | (((row[size_t(plane) * bpl + size_t(x >> 3)] >> bit) & 1) << plane));
          *dst++ = index;
        }
        break;
      case plIndex8:
        // Stays inside the row because ReadImages has checked that BytesPerLine covers the width.
        std::memcpy(dst, row, size_t(width));
        dst += width;
        break;
      case plRGB:
        // The file's planes are red, green, blue, but the image holds blue first.
        for (Integer x = 0; x < width; ++x, dst += 3) {
          dst[2] = row[x];
          dst[1] = row[bpl + size_t(x)];
          dst[0] = row[2 * bpl + size_t(x)];
        }
        break;
      case plARGB:
        // Red, green, blue, then alpha: the order of every writer there is
        // (ImageMagick's, and what netpbm and ImageMagick read back).
        for (Integer x = 0; x < width; ++x, dst += 4) {
          dst[2] = row[x];
          dst[1] = row[bpl + size_t(x)];
          dst[0] = row[2 * bpl + size_t(x)];
          dst[3] = row[3 * bpl + size_t(x)];
        }
        break;
      case plNone:
        break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void TPCXFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "ZSoft Paintbrush Image";
  FFeatures = {ffLoad};
  SetMasks("*.pcx");
}

// Stricter than ReadImages, which tests neither the manufacturer, the version nor the palette
// type.
Boolean TPCXFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  Byte raw[HeaderSize];
  if (PeekBytes(GetCurrentIO(), Handle, raw, HeaderSize) < HeaderSize) return false;
  const TPcxHeader h = ParseHeader(raw);
  const bool version = h.Version == 0 || (h.Version >= 2 && h.Version <= 5);
  const bool bits = h.BitsPerPixel == 1 || h.BitsPerPixel == 2 || h.BitsPerPixel == 4 || h.BitsPerPixel == 8;
  const bool planes = h.Planes == 1 || h.Planes == 3 || h.Planes == 4;
  return h.Manufacturer == ZSoftManufacturer && version && h.Encoding <= 1 && bits && planes &&
         (h.PaletteType == 1 || h.PaletteType == 2);
}

Boolean TPCXFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  // Frees the image on an early return or an exception, until it is dismissed at the end.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  Byte raw[HeaderSize];
  ReadExactly(io, Handle, raw, HeaderSize);
  const TPcxHeader h = ParseHeader(raw);
  const TPcxLayout layout = LayoutOf(h);
  if (layout == plNone) return false;

  // The bounds are inclusive: 0 to 319 is a width of 320. Reversed bounds give zero or less and
  // are refused below.
  const Integer width = Integer(h.XMax) - h.XMin + 1, height = Integer(h.YMax) - h.YMin + 1;
  if (width <= 0 || height <= 0)
    RaiseImagingError("Invalid PCX image bounds (%d, %d) - (%d, %d).",
                      {Integer(h.XMin), Integer(h.YMin), Integer(h.XMax), Integer(h.YMax)});
  // A plane's row must hold the image's row, or the pixels would come
  // from outside the data.
  if (SizeProduct({h.BytesPerLine, 8}) < SizeProduct({width, h.BitsPerPixel}))
    RaiseImagingError("PCX rows of %d bytes cannot hold %d pixels of %d bits.",
                      {Integer(h.BytesPerLine), width, Integer(h.BitsPerPixel)});

  // Covers all planes of all rows: 320 bytes per line, 3 planes and 200 rows make 192000 bytes.
  const Int64 dataSize = SizeProduct({h.BytesPerLine, h.Planes, height});
  RequireBytes(io, Handle, h.Encoding == 1 ? (dataSize + MaxRun - 1) / MaxRun * 2 : dataSize);
  const TImageDataFormat format = layout == plRGB ? ifR8G8B8 : layout == plARGB ? ifA8R8G8B8 : ifIndex8;
  CreateImageOrRaise(width, height, format, image);
  // The planes' rows are decoded whole before they make the image.
  RequireLoadMemory(dataSize);

  std::vector<Byte> data(static_cast<size_t>(dataSize));
  if (h.Encoding == 1) {
    TInputReader in(io, Handle);
    DecodeRLE(in, data.data(), data.size());
    // The palette is read through io and not through this reader, so unused input has to go back
    // first.
    in.GiveBack();
  } else {
    ReadExactly(io, Handle, data.data(), dataSize);
  }
  ExpandRows(data, layout, h, image);

  if (layout == pl1Bit || layout == pl2Bit || layout == pl4Bit || layout == pl4BitPlanes) {
    // The header stores red, green, blue triples, while a palette entry takes blue, green, red,
    // alpha. Entry 1 comes from bytes 3 to 5.
    for (Integer i = 0; i < 16; ++i)
      image.Palette[i] = {h.Palette16[i * 3 + 2], h.Palette16[i * 3 + 1], h.Palette16[i * 3], 255};
    // A two-colour file whose header gives both colours alike (Pillow
    // writes them all zero) means black and white, as other readers take it.
    if (layout == pl1Bit && image.Palette[0] == image.Palette[1]) {
      image.Palette[0] = {0, 0, 0, 255};
      image.Palette[1] = {255, 255, 255, 255};
    }
  } else if (layout == plIndex8) {
    Byte indicator;
    // A missing palette is no error: if the input ends here, the image keeps the palette it was
    // created with.
    if (io.Read(Handle, &indicator, 1) == 1) {
      if (indicator == PaletteIndicator) {
        Byte pal[768];
        // Once the marker is seen, all 768 bytes are required.
        ReadExactly(io, Handle, pal, sizeof pal);
        for (Integer i = 0; i < 256; ++i) image.Palette[i] = {pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 255};
      } else {
        // The byte was not a palette marker, so it is put back for whatever reads the input next.
        io.Seek(Handle, -1, smFromCurrent);
      }
    }
  }
  freeOnFailure.Dismiss();
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingPcx() { RegisterFileFormatClass(&TPCXFileFormat::StaticClass()); }
void FinalizeImagingPcx() {}

}  // namespace imaging
