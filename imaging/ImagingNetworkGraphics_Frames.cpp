// Frame coding of the network graphics codecs: PNG pixel data (colour
// types, bit depths, row filters, Adam7), JNG frames (JPEG colour data with
// JPEG or PNG alpha), palettes, transparency and background, and the
// composition of animated PNG frames.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingNetworkGraphics.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"

namespace imaging::ng {

namespace {

// deflate never packs more than about 1032 bytes into one: data that
// announces more rows than its compressed size can hold is refused before
// anything of that size is allocated.
constexpr Int64 MaxDeflateRatio = 1032;

// Samples counts the values stored per pixel, so BitDepth times Samples is the pixel size in bits
// from which DecodePngFrame derives row lengths. Palette frames have one sample, the index.
struct TPngLayout {
  TImageDataFormat Format;
  Integer Samples;
};

// The data format of a colour type and bit depth; raises for pairs that
// have none.
TPngLayout PngLayout(const TIHDR& H, const std::vector<Byte>* Palette = nullptr) {
  const Byte bd = H.BitDepth;
  switch (H.ColorType) {
    case 0:
      // One-bit grey stays packed as Binary, while 2- and 4-bit grey has no format of its own here
      // and is widened to Gray8 later in DecodePngFrame.
      if (bd == 1) return {ifBinary, 1};
      if (bd == 2 || bd == 4 || bd == 8) return {ifGray8, 1};
      if (bd == 16) return {ifGray16, 1};
      break;
    case 2:
      if (bd == 8) return {ifR8G8B8, 3};
      if (bd == 16) return {ifR16G16B16, 3};
      break;
    case 3:
      // The palette must be exactly two entries, black first. White then black stays Index8,
      // because mapping it to Binary would drop the palette and invert the picture. Callers that
      // pass no palette get Index8 as well.
      if (bd == 1 && Palette && Palette->size() == 6) {
        static constexpr Byte blackWhite[6] = {0, 0, 0, 255, 255, 255};
        if (std::memcmp(Palette->data(), blackWhite, 6) == 0) return {ifBinary, 1};
      }
      if (bd == 1 || bd == 2 || bd == 4 || bd == 8) return {ifIndex8, 1};
      break;
    case 4:
      if (bd == 8) return {ifA8Gray8, 2};
      if (bd == 16) return {ifA16Gray16, 2};
      break;
    case 6:
      if (bd == 8) return {ifA8R8G8B8, 4};
      if (bd == 16) return {ifA16R16G16B16, 4};
      break;
  }
  RaiseImagingError("Unsupported PNG colour type %d with bit depth %d.",
                    {Integer(H.ColorType), Integer(bd)});
}

// Picks the neighbour closest to A + B - C, where A is left, B above and C upper left. With A=50,
// B=60, C=40 the estimate is 70, the distances are 20, 10 and 30, and B wins. The arithmetic is in
// int because the estimate can fall below 0 or above 255. Ties go to A, then B; encoder and
// decoder must agree on that order.
Byte Paeth(Byte A, Byte B, Byte C) noexcept {
  const int p = int(A) + int(B) - int(C);
  const int pa = std::abs(p - int(A)), pb = std::abs(p - int(B)), pc = std::abs(p - int(C));
  if (pa <= pb && pa <= pc) return A;
  if (pb <= pc) return B;
  return C;
}

// Unfilters Row in place with Prev as the row above. False for an unknown
// filter type (the row is left as it is).
bool UnfilterRow(Byte Filter, Byte* Row, const Byte* Prev, size_t Length, size_t Dist) {
  // Working in place is what makes this correct: by the time byte i is reached, the byte Dist to
  // its left already holds its restored value, which is what the filters refer to. Prev must be a
  // restored row too, or zeros for the first row.
  switch (Filter) {
    case 0:
      return true;
    case 1:
      // Starting at Dist leaves the first pixel as stored, since its left neighbour counts as
      // zero.
      for (size_t i = Dist; i < Length; ++i) Row[i] = Byte(Row[i] + Row[i - Dist]);
      return true;
    case 2:
      for (size_t i = 0; i < Length; ++i) Row[i] = Byte(Row[i] + Prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < Length; ++i) {
        // The sum is formed in int before halving. A left of 200 and an upper byte of 100 give
        // 150; a sum cut to a byte would give 22.
        const int left = i >= Dist ? Row[i - Dist] : 0;
        Row[i] = Byte(Row[i] + ((left + Prev[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < Length; ++i) {
        const Byte left = i >= Dist ? Row[i - Dist] : 0;
        const Byte upperLeft = i >= Dist ? Prev[i - Dist] : 0;
        Row[i] = Byte(Row[i] + Paeth(left, Prev[i], upperLeft));
      }
      return true;
    default:
      return false;
  }
}

// Filters Src (Prev above it) into Dst with the given type.
void FilterRow(Byte Filter, const Byte* Src, const Byte* Prev, Byte* Dst, size_t Length, size_t Dist) {
  // The neighbours are read from Src, not from the filtered result, so Dst must not overlap Src.
  // Subtraction wraps modulo 256 and UnfilterRow's addition wraps back. Anything above 3 is coded
  // as Paeth, so callers keep Filter within 0..4.
  switch (Filter) {
    case 0:
      std::memcpy(Dst, Src, Length);
      break;
    case 1:
      for (size_t i = 0; i < Length; ++i) Dst[i] = Byte(Src[i] - (i >= Dist ? Src[i - Dist] : 0));
      break;
    case 2:
      for (size_t i = 0; i < Length; ++i) Dst[i] = Byte(Src[i] - Prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < Length; ++i)
        Dst[i] = Byte(Src[i] - (((i >= Dist ? Src[i - Dist] : 0) + Prev[i]) >> 1));
      break;
    default:
      for (size_t i = 0; i < Length; ++i)
        Dst[i] = Byte(Src[i] - Paeth(i >= Dist ? Src[i - Dist] : 0, Prev[i], i >= Dist ? Prev[i - Dist] : 0));
      break;
  }
}

// Red and blue change places in every pixel of a PNG row (8- or 16-bit
// samples), so colour rows read and write in the library's B, G, R order.
void SwapRedBlue(Byte* Row, size_t Pixels, Integer Samples, Integer BitDepth) {
  // The step covers the whole pixel, so an alpha sample, where there is one, is stepped over and
  // stays in place.
  const size_t step = size_t(Samples) * (BitDepth == 16 ? 2 : 1);
  if (BitDepth == 16) {
    // Both bytes of a sample move together, which keeps its byte order as it was: bytes 0 and 1
    // trade with 4 and 5, and green in 2 and 3 stays.
    for (size_t i = 0; i < Pixels; ++i, Row += step) {
      std::swap(Row[0], Row[4]);
      std::swap(Row[1], Row[5]);
    }
  } else {
    for (size_t i = 0; i < Pixels; ++i, Row += step) std::swap(Row[0], Row[2]);
  }
}

// Turns 16-bit samples between PNG's high-byte-first order and the order in memory. The bound i +
// 1 < Bytes leaves an odd last byte alone.
void SwapWordBytes(Byte* Data, size_t Bytes) {
  for (size_t i = 0; i + 1 < Bytes; i += 2) std::swap(Data[i], Data[i + 1]);
}

// The four tables are indexed by pass, 0 to 6, and give the first row and column a pass covers and
// the distance to its next ones. Pass 3, for example, holds rows 0, 4, 8 and columns 2, 6, 10.
// Together the passes cover each pixel of the image once, which DecodePngFrame relies on when it
// ORs packed pixels into place.
constexpr Integer Adam7StartRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr Integer Adam7StartCol[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr Integer Adam7RowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr Integer Adam7ColStep[7] = {8, 8, 4, 4, 2, 2, 1};

// Rounds up the number of steps that fit from the start row on. Height 10 in pass 2 gives (10 - 4
// + 8 - 1) / 8 = 1, namely row 4. The comparison first keeps a short image from yielding a
// negative count.
Int64 PassRows(Integer Pass, Int64 Height) {
  return Height > Adam7StartRow[Pass]
             ? (Height - Adam7StartRow[Pass] + Adam7RowStep[Pass] - 1) / Adam7RowStep[Pass]
             : 0;
}
// The same rounding for columns: width 10 in pass 3 gives (10 + 4 - 2 - 1) / 4 = 2, for columns 2
// and 6.
Int64 PassWidth(Integer Pass, Int64 Width) {
  return Width > Adam7StartCol[Pass]
             ? (Width + Adam7ColStep[Pass] - Adam7StartCol[Pass] - 1) / Adam7ColStep[Pass]
             : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Decoding

void DecodePngFrame(Cardinal Width, Cardinal Height, TImageData& Image, const std::vector<Byte>& Data,
                    const TIHDR& IHDR, const std::vector<Byte>* Palette) {
  // The order below matters: the layout fixes the pixel size, the sizes are checked in 64 bits,
  // and just then is memory taken and the data inflated. Rows are restored into output in file
  // layout and finally turned into the image's own layout.
  const TPngLayout layout = PngLayout(IHDR, Palette);
  const Int64 maxSide = std::numeric_limits<Integer>::max();
  // Later code casts both sides to Integer, so larger values must be refused here.
  if (Width == 0 || Height == 0 || Width > maxSide || Height > maxSide)
    RaiseImagingError("Invalid PNG frame size %u x %u.", {Width, Height});
  if (Data.empty()) RaiseImagingError("The PNG frame has no image data.");
  const Integer bd = IHDR.BitDepth;
  const Int64 bpp = Int64(bd) * layout.Samples;
  // The filters look back a whole pixel but at least one byte: 1-bit grey gives 1, 16-bit RGB
  // gives 6.
  const size_t dist = size_t((bpp + 7) / 8);
  const Int64 rowBytes64 = (Int64(Width) * bpp + 7) / 8;
  const bool interlaced = IHDR.Interlace == 1;
  auto raiseTooLarge = [&] {
    RaiseImagingError("The PNG frame of %u x %u pixels cannot come from %d bytes of data.",
                      {Width, Height, Integer(std::min<size_t>(Data.size(), size_t(maxSide)))});
  };
  // A row longer than any image fails before the sums below, which would
  // overflow 64 bits for it.
  if (rowBytes64 > maxSide) raiseTooLarge();

  // Counts the inflated bytes, with one filter byte per row. Passes without columns are left out
  // because they carry no filter bytes either. A 1 x 1 interlaced 8-bit grey frame needs 2 bytes,
  // both from pass 0.
  Int64 needed = 0;
  if (!interlaced) {
    needed = Int64(Height) * (rowBytes64 + 1);
  } else {
    for (Integer pass = 0; pass < 7; ++pass) {
      const Int64 passWidth = PassWidth(pass, Width);
      if (passWidth > 0) needed += PassRows(pass, Height) * ((passWidth * bpp + 7) / 8 + 1);
    }
  }
  // The extra 64 bytes give very small streams some slack. With 100 bytes of data the limit is 100
  // * 1032 + 64 = 103264 bytes. Bounding both products by maxSide also keeps the later casts to
  // Integer in range.
  if (needed > maxSide || rowBytes64 * Int64(Height) > maxSide ||
      needed > Int64(Data.size()) * MaxDeflateRatio + 64)
    raiseTooLarge();
  // The inflated rows, the unfiltered ones and the image are held at once.
  const TImageDataFormat format = layout.Format;
  RequireLoadMemory(needed + rowBytes64 * Int64(Height) +
                    GetFormatInfo(format)->PixelsSize(format, Integer(Width), Integer(Height)));
  const std::vector<Byte> inflated = InflateBuffer(Data.data(), Data.size(), size_t(needed));
  // The loops below step through the inflated bytes without checking for the end, so a short
  // stream has to be refused here.
  if (Int64(inflated.size()) < needed)
    RaiseImagingError("The PNG image data ends before its last row.");

  const size_t rowBytes = size_t(rowBytes64);
  const size_t height = size_t(Height);
  const bool colour = IHDR.ColorType == 2 || IHDR.ColorType == 6;
  // The zeros matter: rows with an unknown filter stay blank, and the interlaced branch ORs packed
  // pixels into these bytes.
  std::vector<Byte> output(rowBytes * height, 0);
  const Byte* src = inflated.data();
  if (!interlaced) {
    // Stands in for the row above the first one, which PNG filters treat as zero.
    const std::vector<Byte> zeroRow(rowBytes, 0);
    for (size_t y = 0; y < height; ++y, src += rowBytes + 1) {
      Byte* row = output.data() + y * rowBytes;
      if (src[0] > 4) continue;  // an unknown filter leaves the row zero
      std::memcpy(row, src + 1, rowBytes);
      // Swapping before unfiltering gives the same result as swapping after it, because a filter
      // combines bytes at the same position within a pixel. It does require the row above to be
      // swapped already, which it is, as rows are finished one by one.
      if (colour) SwapRedBlue(row, Width, layout.Samples, bd);
      UnfilterRow(src[0], row, y ? row - rowBytes : zeroRow.data(), rowBytes, dist);
    }
  } else {
    // Two row buffers, each with room for the filter byte, take turns as current and previous. The
    // last pass is as wide as the image, so the full row length is the largest needed.
    std::vector<Byte> rowA(rowBytes + 1), rowB(rowBytes + 1);
    for (Integer pass = 0; pass < 7; ++pass) {
      const Int64 passWidth = PassWidth(pass, Width);
      if (passWidth == 0) continue;
      const size_t passBytes = size_t((passWidth * bpp + 7) / 8);
      // A pass is filtered as an image of its own, so its first row must see zeros above it and
      // not the last row of the pass before.
      std::fill(rowA.begin(), rowA.end(), 0);
      std::fill(rowB.begin(), rowB.end(), 0);
      Byte* current = rowA.data();
      Byte* previous = rowB.data();
      for (Int64 y = Adam7StartRow[pass]; y < Int64(Height); y += Adam7RowStep[pass]) {
        std::memcpy(current, src, passBytes + 1);
        src += passBytes + 1;
        if (colour) SwapRedBlue(current + 1, size_t(passWidth), layout.Samples, bd);
        UnfilterRow(current[0], current + 1, previous + 1, passBytes, dist);
        Byte* out = output.data() + size_t(y) * rowBytes;
        const Byte* in = current + 1;
        // From 8 bits up, dist is the exact pixel size in bytes, so whole pixels can be copied to
        // their columns.
        if (bpp >= 8) {
          for (Int64 i = 0, x = Adam7StartCol[pass]; i < passWidth; ++i, x += Adam7ColStep[pass])
            std::memcpy(out + size_t(x) * dist, in + size_t(i) * dist, dist);
        } else {
          const Integer bits = Integer(bpp);
          const Byte mask = Byte((1 << bits) - 1);
          for (Int64 i = 0, x = Adam7StartCol[pass]; i < passWidth; ++i, x += Adam7ColStep[pass]) {
            // Pixels are packed from the high bit down. With 2 bits, pixel i = 3 of pass 3 belongs
            // to column 14: it is read from bits 6 and 7 of byte 0 with shift 0, and written to
            // output byte 3 with shift 2.
            const Int64 srcBit = i * bits, dstBit = x * bits;
            const Byte v = Byte((in[srcBit / 8] >> (8 - bits - srcBit % 8)) & mask);
            out[dstBit / 8] |= Byte(v << (8 - bits - dstBit % 8));
          }
        }
        // The row just restored becomes the row above for the next one, without copying.
        std::swap(current, previous);
      }
    }
  }

  TImageData image;
  if (!CreateImage(Integer(Width), Integer(Height), layout.Format, image))
    RaiseImagingError("Invalid PNG frame size %u x %u.", {Width, Height});
  Byte* bits = static_cast<Byte*>(image.Bits);
  // Binary is excluded because its image keeps the packed bits and is copied as it is. Palette
  // indices are widened unscaled, since a scaled index would point at another entry.
  if (bd < 8 && layout.Format != ifBinary) {
    // Packed indices or grey levels, one byte each; grey scaled to 0..255.
    const bool scale = IHDR.ColorType == 0;
    if (bd == 1)
      Expand1BitPixels(output.data(), bits, Integer(Width), scale, Integer(rowBytes), Integer(Height));
    else if (bd == 2)
      Expand2BitPixels(output.data(), bits, Integer(Width), scale, Integer(rowBytes), Integer(Height));
    else
      Expand4BitPixels(output.data(), bits, Integer(Width), scale, Integer(rowBytes), Integer(Height));
  } else {
    // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
    std::memcpy(bits, output.data(), std::min<size_t>(output.size(), size_t(image.Size)));
  }
  // This comes after unfiltering, which works on the bytes in file order, and before the
  // differencing below, which adds whole words.
  if (bd == 16) SwapWordBytes(bits, size_t(image.Size));
  if (IHDR.Filter == 64 && colour) {
    // The MNG intrapixel differencing: green was subtracted from red and blue.
    const size_t pixels = size_t(Width) * height;
    // The step is in samples, not bytes: the pointers below are Word or Byte pointers to match the
    // depth. The sums wrap at the sample size, which undoes a subtraction that went below zero.
    const size_t step = size_t(layout.Samples);
    if (bd == 16) {
      Word* p = reinterpret_cast<Word*>(bits);
      for (size_t i = 0; i < pixels; ++i, p += step) {
        p[0] = Word(p[0] + p[1]);
        p[2] = Word(p[2] + p[1]);
      }
    } else {
      for (size_t i = 0; i < pixels; ++i, bits += step) {
        bits[0] = Byte(bits[0] + bits[1]);
        bits[2] = Byte(bits[2] + bits[1]);
      }
    }
  }
  // The old image is given up after the new one is complete, so an error raised above leaves the
  // caller's image as it was. The pixels pass to Image with the record; nothing is copied.
  ReleaseImage(Image);
  Image = image;
}

// Works on the image that decoding has left, so it must follow DecodePngFrame or DecodeJngFrame.
// An indexed image gets its palette with alpha; a grey or colour image without alpha may be
// changed to the matching format with alpha, with the pixels of the key colour made transparent.
// An invalid image is left alone.
void ApplyFrameExtras(const TFrameInfo& Frame, TImageData& Image) {
  const TDataFormatInfo* info = GetFormatInfo(Image.Format);
  if (!info || !IsImageValid(Image)) return;
  const bool colourFrame = Frame.IsJpegFrame ? (Frame.JHDR.ColorType == 10 || Frame.JHDR.ColorType == 14)
                                             : (Frame.IHDR.ColorType == 2 || Frame.IHDR.ColorType == 6);
  const bool lowGrey = !Frame.IsJpegFrame && (Frame.IHDR.ColorType == 0 || Frame.IHDR.ColorType == 4) &&
                       (Frame.IHDR.BitDepth == 1 || Frame.IHDR.BitDepth == 2 || Frame.IHDR.BitDepth == 4);
  // The key and background are stored at the frame's own depth, while the pixels were scaled to
  // 0..255. A 2-bit key of 2 becomes 2 * 85 = 170, and the top values 1, 3 and 15 become 255;
  // unscaled, the key would match the wrong pixels.
  const Word greyScale = lowGrey ? (Frame.IHDR.BitDepth == 1 ? 255 : Frame.IHDR.BitDepth == 2 ? 85 : 17) : 1;
  // Up to four big-endian words, blue first for colour frames.
  auto readColor = [&](const std::vector<Byte>& Bytes, Word (&Color)[4]) {
    // Missing words stay zero, and an odd last byte counts as the high byte of its word: the bytes
    // 1, 2, 3 read as 0x0102, 0x0300, 0, 0.
    std::fill(Color, Color + 4, Word(0));
    for (size_t i = 0; i < 4 && i * 2 < std::min<size_t>(Bytes.size(), 8); ++i)
      Color[i] = Word((Bytes[i * 2] << 8) | (i * 2 + 1 < Bytes.size() ? Bytes[i * 2 + 1] : 0));
    if (colourFrame) std::swap(Color[0], Color[2]);
    if (lowGrey) Color[0] = Word(Color[0] * greyScale);
  };

  std::vector<Byte> alphaTable;
  Word key[4] = {}, background[4] = {};
  bool hasKey = false, hasBackground = false;
  if (!Frame.Transparency.empty()) {
    // The same data has two meanings: for indexed images one alpha per palette entry, for the
    // others a single colour to be made transparent. Where the pixels already carry alpha it is
    // ignored.
    if (info->IsIndexed) {
      alphaTable = Frame.Transparency;
    } else if (!info->HasAlpha) {
      readColor(Frame.Transparency, key);
      hasKey = true;
    }
  }
  if (!Frame.Background.empty()) {
    readColor(Frame.Background, background);
    hasBackground = true;
  }

  if (info->IsIndexed && Image.Palette) {
    TPixel32* palette = Image.Palette;
    // Entries the file does not define stay opaque white, so a pixel index beyond the frame's
    // palette still has a defined colour.
    std::fill(palette, palette + info->PaletteEntries, TPixel32{255, 255, 255, 255});
    const Integer count = std::min(Frame.PaletteCount(), info->PaletteEntries);
    for (Integer i = 0; i < count; ++i) {
      palette[i].R = Frame.Palette[size_t(i) * 3];
      palette[i].G = Frame.Palette[size_t(i) * 3 + 1];
      palette[i].B = Frame.Palette[size_t(i) * 3 + 2];
    }
    // A transparency list may be shorter than the palette; the remaining entries keep alpha 255.
    // One that is longer is cut at the image's palette size.
    const size_t alphas = std::min<size_t>(alphaTable.size(), size_t(info->PaletteEntries));
    for (size_t i = 0; i < alphas; ++i) palette[i].A = alphaTable[i];
  }

  if (hasKey && !info->HasAlpha) {
    TImageDataFormat target;
    switch (Image.Format) {
      case ifGray8: target = ifA8Gray8; break;
      case ifGray16: target = ifA16Gray16; break;
      case ifR8G8B8: target = ifA8R8G8B8; break;
      case ifR16G16B16: target = ifA16R16G16B16; break;
      // Formats outside these four, Binary among them, keep their pixels and ignore the key.
      default: return;
    }
    // Without a background the replacement colour equals the key, so matching pixels change in
    // alpha alone.
    if (!hasBackground) std::copy(key, key + 4, background);
    if (!ChangeImageFormat(Image, target)) return;
    const bool grey = target == ifA8Gray8 || target == ifA16Gray16;
    // The old colour is given with full alpha, which is what the pixels have after gaining their
    // alpha channel. An 8-bit grey key of 100 without a background turns (100, 255) into (100, 0).
    if (target == ifA8Gray8 || target == ifA8R8G8B8) {
      Byte oldColor[4], newColor[4];
      if (grey) {
        oldColor[0] = Byte(key[0]);
        oldColor[1] = 255;
        newColor[0] = Byte(background[0]);
        newColor[1] = 0;
      } else {
        for (int i = 0; i < 3; ++i) {
          oldColor[i] = Byte(key[i]);
          newColor[i] = Byte(background[i]);
        }
        oldColor[3] = 255;
        newColor[3] = 0;
      }
      ReplaceImageColor(Image, 0, 0, Image.Width, Image.Height, oldColor, newColor);
    } else {
      Word oldColor[4], newColor[4];
      if (grey) {
        oldColor[0] = key[0];
        oldColor[1] = 65535;
        newColor[0] = background[0];
        newColor[1] = 0;
      } else {
        for (int i = 0; i < 3; ++i) {
          oldColor[i] = key[i];
          newColor[i] = background[i];
        }
        oldColor[3] = 65535;
        newColor[3] = 0;
      }
      ReplaceImageColor(Image, 0, 0, Image.Width, Image.Height, oldColor, newColor);
    }
  }
}

// ---------------------------------------------------------------------------
// JPEG data of JNG frames, coded in memory

namespace {

// Decodes JDAT or JDAA bytes through a short-lived JPEG object that reads from memory, and hands
// the first picture to Image. The same header serves for colour and alpha, so both streams must
// have the frame's size.
void ReadJpegStream(TNGFileHandler& Handler, const std::vector<Byte>& Data, TImageData& Image,
                    const TJHDR& JHDR) {
  // A frame without its data is damaged, whatever its depth: a blank
  // 12-bit frame is made only for data that is there and not decoded.
  if (Data.empty()) RaiseImagingError("The JNG frame has no JPEG data.");
  if (JHDR.SampleDepth == 12) {
    // 12-bit JPEG data is not decoded: the frame becomes blank.
    if (!CreateImage(Integer(JHDR.Width), Integer(JHDR.Height), ifR8G8B8, Image))
      RaiseImagingError("Invalid JNG frame size %u x %u.", {JHDR.Width, JHDR.Height});
    return;
  }
  auto jpeg = rtl::CreateOwned<TCustomIOJpegFileFormat>(Handler.FileFormat->Metadata());
  jpeg->SetIO(MemoryIO());
  // A stream larger than its header says would make a few bytes of header
  // stand for gigabytes; one of another size is no picture of this frame.
  jpeg->ExpectSize(JHDR.Width, JHDR.Height);
  // The record points into Data and lives on this stack frame, so the handle must be closed before
  // either goes away. The cast drops const for the record's type; the handle is opened for
  // reading.
  TMemoryIORec rec{const_cast<Byte*>(Data.data()), 0, Integer(Data.size())};
  TImagingHandle handle = MemoryIO().Open(&rec, omReadOnly);
  TDynImageDataArray images;
  Boolean ok = false;
  {
    // The two guards run in reverse order: the handle is closed first, then the pictures are
    // freed. Once reading returns normally the second guard is dismissed, because the code below
    // takes over the pictures.
    rtl::TFinally dropImages([&] { FreeImagesInArray(images); });
    rtl::TFinally closed([&] { MemoryIO().Close(handle); });
    ok = jpeg->ReadImages(handle, images, true);
    dropImages.Dismiss();
  }
  if (!ok || images.empty()) {
    FreeImagesInArray(images);
    RaiseImagingError("The JNG frame's JPEG data cannot be read.");
  }
  ReleaseImage(Image);
  // Image takes over the first picture's pixels, so the loop that releases the others starts at 1.
  Image = images[0];
  for (size_t i = 1; i < images.size(); ++i) ReleaseImage(images[i]);
}

// Replaces the contents of Out with one complete JPEG stream. Progressive is a parameter of its
// own so that EncodeJngFrame can code alpha without it, whatever the saver's option says.
void WriteJpegStream(const TNGFileSaver& Saver, std::vector<Byte>& Out, const TImageData& Image,
                     bool Progressive) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  auto jpeg = rtl::CreateOwned<TCustomIOJpegFileFormat>(Saver.FileFormat->Metadata());
  jpeg->SetIO(StreamIO());
  jpeg->SetQuality(Saver.Quality);
  jpeg->SetProgressive(Progressive ? 1 : 0);
  TImagingHandle handle = StreamIO().Open(stream.get(), omCreate);
  // The array holds a copy of the record that shares the caller's pixels, so nothing here may
  // release it.
  const TDynImageDataArray images{Image};
  {
    rtl::TFinally closed([&] { StreamIO().Close(handle); });
    if (!jpeg->WriteImages(handle, images, 0)) RaiseImagingError("The JNG frame cannot be saved as JPEG.");
  }
  const Byte* p = static_cast<const Byte*>(stream->Memory());
  Out.assign(p, p + stream->Size());
}

}  // namespace

// Decodes the colour first, then the alpha from JDAA or IDAT data as the header says, and merges
// the two into one image. Colour types 12 and 14 are those with alpha; for other types the colour
// image is the result.
void DecodeJngFrame(TNGFileHandler& Handler, TFrameInfo& Frame, TImageData& Image) {
  const TJHDR& jhdr = Frame.JHDR;
  ReadJpegStream(Handler, Frame.JdatData, Image, jhdr);
  if ((jhdr.ColorType != 12 && jhdr.ColorType != 14) ||
      (Image.Format != ifGray8 && Image.Format != ifR8G8B8))
    return;
  TImageData alpha;
  struct TRelease {
    TImageData& I;
    ~TRelease() { ReleaseImage(I); }
  } releaseAlpha{alpha};
  if (jhdr.AlphaCompression != 0) {
    ReadJpegStream(Handler, Frame.JdaaData, alpha, jhdr);
  } else {
    // Alpha in PNG form comes without an IHDR, so one is built from the alpha fields of the JNG
    // header. It is a grey image of the frame's size.
    TIHDR ihdr;
    ihdr.Width = jhdr.Width;
    ihdr.Height = jhdr.Height;
    ihdr.ColorType = 0;
    ihdr.BitDepth = jhdr.AlphaSampleDepth;
    ihdr.Filter = jhdr.AlphaFilter;
    ihdr.Interlace = jhdr.AlphaInterlace;
    DecodePngFrame(jhdr.Width, jhdr.Height, alpha, Frame.IdatData, ihdr);
  }
  if (alpha.Width != Image.Width || alpha.Height != Image.Height)
    ScaleImage(alpha, Image.Width, Image.Height, sfNearest);
  // The merge loop reads one grey byte per pixel, so 16-bit alpha, for example, has to be reduced
  // to Gray8 first.
  const TDataFormatInfo* alphaInfo = GetFormatInfo(alpha.Format);
  if (!alphaInfo || alphaInfo->BytesPerPixel != 1 || !alphaInfo->HasGray) ChangeImageFormat(alpha, ifGray8);
  const bool grey = Image.Format == ifGray8;
  if (!ChangeImageFormat(Image, grey ? ifA8Gray8 : ifA8R8G8B8))
    RaiseImagingError("The JNG frame cannot take its alpha channel.");
  const size_t step = grey ? 2 : 4;
  // Alpha is the last byte of a pixel in both target formats: offset 1 of 2 for grey, 3 of 4 for
  // colour.
  Byte* dst = static_cast<Byte*>(Image.Bits) + (step - 1);
  const Byte* src = static_cast<const Byte*>(alpha.Bits);
  const size_t pixels = size_t(Image.Width) * size_t(Image.Height);
  for (size_t i = 0; i < pixels; ++i, dst += step) *dst = src[i];
}

// ---------------------------------------------------------------------------
// Encoding

void EncodePngFrame(const TNGFileSaver& Saver, const TIHDR& IHDR, const TImageData& Image,
                    std::vector<Byte>& Out) {
  // Expects the caller to have matched IHDR to the image's format, and an image of a known format,
  // since info is used unchecked. The rows are filtered in memory order and put into file order
  // afterwards.
  const TDataFormatInfo* info = GetFormatInfo(Image.Format);
  const size_t rowBytes = size_t(info->PixelsSize(Image.Format, Image.Width, 1));
  // Packed formats can have less than a byte per pixel, while the filters need a distance of at
  // least 1.
  const size_t dist = size_t(std::max(1, info->BytesPerPixel));
  const size_t height = size_t(Image.Height);
  const Byte ct = IHDR.ColorType, bd = IHDR.BitDepth;
  Integer filterMode;
  switch (Saver.PreFilter) {
    case 0: case 1: case 2: case 3: case 4:
      filterMode = Saver.PreFilter;
      break;
    case 5:
      filterMode = (ct == 2 || ct == 6) ? 4 : 0;
      break;
    default:
      // Indices and packed pixels are not smooth from byte to byte, so the adaptive choice is
      // limited to grey and colour samples of 8 bits or more.
      filterMode = (bd > 7 && ct != 3) ? -1 : 0;  // -1: adaptive
      break;
  }
  const bool swapRedBlue = (ct == 2 || ct == 6) && !info->IsSwapped;
  const Integer samples = ct == 2 ? 3 : 4;
  std::vector<Byte> output((rowBytes + 1) * height);
  const std::vector<Byte> zeroRow(rowBytes, 0);
  // Room for the row under all five filters, so the winner can be copied without filtering it
  // again.
  std::vector<Byte> scratch(filterMode < 0 ? rowBytes * 5 : 0);
  const Byte* bits = static_cast<const Byte*>(Image.Bits);
  for (size_t y = 0; y < height; ++y) {
    const Byte* row = bits + y * rowBytes;
    const Byte* prev = y ? row - rowBytes : zeroRow.data();
    Byte* dst = output.data() + y * (rowBytes + 1);
    Byte filter;
    if (filterMode >= 0) {
      filter = Byte(filterMode);
      FilterRow(filter, row, prev, dst + 1, rowBytes, dist);
    } else {
      // The filter whose bytes, read as signed numbers, sum to the least;
      // a tie goes to the lower filter number.
      Integer best = std::numeric_limits<Integer>::max();
      filter = 0;
      for (Byte f = 0; f < 5; ++f) {
        Byte* candidate = scratch.data() + f * rowBytes;
        FilterRow(f, row, prev, candidate, rowBytes, dist);
        Integer sum = 0;
        // As signed bytes, 250 counts as 6 and 3 as 3, so small differences in either direction
        // weigh little.
        for (size_t i = 0; i < rowBytes; ++i) sum += std::abs(Integer(static_cast<signed char>(candidate[i])));
        if (sum < best) {
          best = sum;
          filter = f;
        }
      }
      std::memcpy(dst + 1, scratch.data() + filter * rowBytes, rowBytes);
    }
    // Red and blue, and then the bytes of 16-bit samples, are swapped in the filtered copy. That
    // equals filtering swapped rows, because a filter works on matching byte positions, and it
    // leaves the source image untouched for use as the next row's prev.
    if (swapRedBlue) SwapRedBlue(dst + 1, size_t(Image.Width), samples, bd);
    if (bd == 16) SwapWordBytes(dst + 1, rowBytes);
    dst[0] = filter;
  }
  const std::vector<Byte> packed =
      DeflateBuffer(output.data(), output.size(), Saver.CompressLevel, Saver.ZLibStrategy);
  // The whole frame becomes one zlib stream, added after whatever Out already holds.
  Out.insert(Out.end(), packed.begin(), packed.end());
}

namespace {

// Fills the frame's data from an image in one of the four 8-bit formats AddImageFrame lets
// through. Frame.JHDR must be set before the call, because PNG-coded alpha takes its depth, filter
// and interlace from it.
void EncodeJngFrame(TNGFileSaver& Saver, TFrameInfo& Frame, const TImageData& Image) {
  const bool grey = Image.Format == ifGray8 || Image.Format == ifA8Gray8;
  const bool progressive = Saver.Progressive != 0;
  if (Image.Format == ifGray8 || Image.Format == ifR8G8B8) {
    WriteJpegStream(Saver, Frame.JdatData, Image, progressive);
    return;
  }
  TImageData colour, alpha;
  struct TRelease {
    TImageData &A, &B;
    ~TRelease() {
      ReleaseImage(A);
      ReleaseImage(B);
    }
  } release{colour, alpha};
  if (!CloneImage(Image, colour) || !ChangeImageFormat(colour, grey ? ifGray8 : ifR8G8B8) ||
      !CreateImage(Image.Width, Image.Height, ifGray8, alpha))
    RaiseImagingError("The JNG frame cannot be split into colour and alpha.");
  // The split mirrors the merge in DecodeJngFrame: alpha is the last byte of each pixel and
  // becomes a Gray8 picture of its own.
  const size_t step = grey ? 2 : 4;
  const Byte* src = static_cast<const Byte*>(Image.Bits) + (step - 1);
  Byte* dst = static_cast<Byte*>(alpha.Bits);
  const size_t pixels = size_t(Image.Width) * size_t(Image.Height);
  for (size_t i = 0; i < pixels; ++i, src += step) dst[i] = *src;
  WriteJpegStream(Saver, Frame.JdatData, colour, progressive);
  if (Saver.LossyAlpha) {
    WriteJpegStream(Saver, Frame.JdaaData, alpha, false);
  } else {
    TIHDR ihdr;
    ihdr.Width = Cardinal(Image.Width);
    ihdr.Height = Cardinal(Image.Height);
    ihdr.ColorType = 0;
    ihdr.BitDepth = Frame.JHDR.AlphaSampleDepth;
    ihdr.Filter = Frame.JHDR.AlphaFilter;
    ihdr.Interlace = Frame.JHDR.AlphaInterlace;
    EncodePngFrame(Saver, ihdr, alpha, Frame.IdatData);
  }
}

}  // namespace

// Adds one frame to the saver: the header is derived from the image's format first, then the
// pixels are coded to match it. JPEG frames store their data through EncodeJngFrame, the others
// through EncodePngFrame, followed by the palette.
void AddImageFrame(TNGFileSaver& Saver, const TImageData& Image, Boolean IsJpeg) {
  const TDataFormatInfo* info = GetFormatInfo(Image.Format);
  if (IsJpeg && Image.Format != ifGray8 && Image.Format != ifA8Gray8 && Image.Format != ifR8G8B8 &&
      Image.Format != ifA8R8G8B8) {
    // A JPEG frame is coded from 8-bit grey or colour, with or without
    // alpha, and the coder reads the pixels by those layouts: any other
    // format is converted first, whatever the caller converted to.
    TImageData converted{};
    struct TRelease {
      TImageData& I;
      ~TRelease() { ReleaseImage(I); }
    } release{converted};
    // Grey stays grey and alpha is kept where the format has it. An unknown or special format goes
    // to A8R8G8B8, the target that loses neither colour nor alpha.
    const TImageDataFormat target = info && info->HasGray ? (info->HasAlpha ? ifA8Gray8 : ifGray8)
                                    : info && !info->HasAlpha && !info->IsSpecial ? ifR8G8B8
                                                                                  : ifA8R8G8B8;
    if (!CloneImage(Image, converted) || !ChangeImageFormat(converted, target))
      RaiseImagingError("The image cannot be converted for a JPEG frame.");
    // The call goes one level deep, since the target is one of the four accepted formats. It
    // happens before NewFrame, so the saver gains a single frame.
    AddImageFrame(Saver, converted, true);
    return;
  }
  TFrameInfo& frame = Saver.NewFrame();
  frame.IsJpegFrame = IsJpeg;
  frame.ImageWidth = Cardinal(Image.Width);
  frame.ImageHeight = Cardinal(Image.Height);
  if (IsJpeg) {
    TJHDR& j = frame.JHDR;
    j.Width = Cardinal(Image.Width);
    j.Height = Cardinal(Image.Height);
    // 8 and 10 are grey and colour, 12 and 14 the same with alpha; DecodeJngFrame looks for alpha
    // by the last two.
    switch (Image.Format) {
      case ifGray8: j.ColorType = 8; break;
      case ifA8Gray8: j.ColorType = 12; break;
      case ifR8G8B8: j.ColorType = 10; break;
      default: j.ColorType = 14; break;
    }
    j.SampleDepth = 8;
    j.Compression = 8;
    j.Interlace = Saver.Progressive ? 8 : 0;
    j.AlphaSampleDepth = info->HasAlpha ? 8 : 0;
    // Must agree with EncodeJngFrame, which tests the same option: a nonzero value tells the
    // reader to take alpha from JDAA instead of IDAT.
    j.AlphaCompression = Saver.LossyAlpha ? 8 : 0;
    j.AlphaFilter = 0;
    j.AlphaInterlace = 0;
    EncodeJngFrame(Saver, frame, Image);
    return;
  }
  TIHDR& h = frame.IHDR;
  h.Width = Cardinal(Image.Width);
  h.Height = Cardinal(Image.Height);
  h.Compression = 0;
  h.Filter = 0;
  h.Interlace = 0;
  // Bits per pixel, divided below by the number of samples: A16Gray16 has 32 / 2 = 16, R8G8B8 has
  // 24 / 3 = 8. Binary is handled first because its depth of 1 cannot come from a count of whole
  // bytes.
  const Integer depth = info->BytesPerPixel * 8;
  if (Image.Format == ifBinary) {
    h.ColorType = 0;
    h.BitDepth = 1;
  } else if (info->HasGray) {
    h.ColorType = info->HasAlpha ? 4 : 0;
    h.BitDepth = Byte(info->HasAlpha ? depth / 2 : depth);
  } else if (info->IsIndexed) {
    h.ColorType = 3;
    h.BitDepth = Byte(depth);
  } else if (info->HasAlpha) {
    h.ColorType = 6;
    h.BitDepth = Byte(depth / 4);
  } else {
    h.ColorType = 2;
    h.BitDepth = Byte(depth / 3);
  }
  // The default control covers the whole frame at offset 0, leaves it in place afterwards and
  // overwrites what was there. The delay is 1/3 of a second.
  if (Saver.FileType == ngAPNG) {
    TFCTL& f = frame.FCTL;
    f = TFCTL{};
    f.Width = h.Width;
    f.Height = h.Height;
    f.DelayNumerator = 1;
    f.DelayDenominator = 3;
  }
  EncodePngFrame(Saver, h, Image, frame.IdatData);
  if (info->IsIndexed && Image.Palette) {
    const Integer entries = info->PaletteEntries;
    frame.Palette.resize(size_t(entries) * 3);
    bool anyAlpha = false;
    for (Integer i = 0; i < entries; ++i) {
      frame.Palette[size_t(i) * 3] = Image.Palette[i].R;
      frame.Palette[size_t(i) * 3 + 1] = Image.Palette[i].G;
      frame.Palette[size_t(i) * 3 + 2] = Image.Palette[i].B;
      anyAlpha = anyAlpha || Image.Palette[i].A != 255;
    }
    // Transparency is stored if at least one entry is not opaque; an empty list already means a
    // fully opaque palette.
    if (anyAlpha) {
      frame.Transparency.resize(size_t(entries));
      for (Integer i = 0; i < entries; ++i) frame.Transparency[size_t(i)] = Image.Palette[i].A;
    }
  }
}

// ---------------------------------------------------------------------------
// Animation

namespace {

// A canvas that frees itself.
struct TScopedCanvas {
  TImagingCanvas* Canvas = nullptr;
  // The canvas is made from a class reference, so the caller chooses the kind at run time.
  explicit TScopedCanvas(TImagingCanvasClass Class)
      : Canvas(static_cast<TImagingCanvas*>(Class->NewInstance())) {}
  ~TScopedCanvas() {
    if (Canvas) Canvas->Free();
  }
};

// Decides from the headers alone, without looking at pixels, so it can be asked before decoding.
// Frames must not be empty, as the first one's IHDR gives the canvas size; both callers check
// that.
bool NeedsComposing(const TACTL& ACTL, const TFrameList& Frames) {
  const TIHDR& ihdr = Frames[0]->IHDR;
  if (Frames.size() != ACTL.NumFrames) return true;
  for (const auto& frame : Frames) {
    if (frame->ImageWidth != ihdr.Width || frame->ImageHeight != ihdr.Height) return true;
    const Byte dispose = frame->FCTL.DisposeOp, blend = frame->FCTL.BlendOp;
    if (!((dispose == 0 && blend == 0) || (dispose == 1 && blend == 0) || (dispose == 1 && blend == 1)))
      return true;
  }
  return false;
}

// The default image is not part of the animation when it has no fcTL of
// its own and the animation counts one frame less than the file.
size_t FirstAnimationFrame(const TACTL& ACTL, const TFrameList& Frames) {
  // A frame's control record starts as zeros, so a Width of 0 shows that none was read. Four
  // frames in the file, three in ACTL and no control on frame 0 give 1.
  return size_t(ACTL.NumFrames) + 1 == Frames.size() && Frames[0]->FCTL.Width == 0 ? 1 : 0;
}

// An offset of the canvas' size or beyond puts the frame off the canvas.
Integer Offset(Cardinal Value, Integer Limit) { return Value > Cardinal(Limit) ? Limit : Integer(Value); }

}  // namespace

// Lets a caller decode no more than it needs. Where composing skips a default image the answer is
// 2: that image and the first animation frame, matching the first index ComposeFrames uses.
size_t FramesForFirstImage(const TACTL& ACTL, const TFrameList& Frames) {
  if (Frames.empty()) return 0;
  return NeedsComposing(ACTL, Frames) ? FirstAnimationFrame(ACTL, Frames) + 1 : 1;
}

// Builds one canvas-sized output per animation frame. Each output starts from a state set by the
// previous frame's disposal, then the current frame is copied or blended on at its offset. The
// outputs replace Images at the end; if an error is raised, the guard frees them instead.
void ComposeFrames(TDynImageDataArray& Images, const TACTL& ACTL, const TFrameList& Frames) {
  if (Frames.empty() || Images.empty() || Images.size() > Frames.size() || !NeedsComposing(ACTL, Frames))
    return;
  // Frames are composed on a canvas that starts transparent and is cleared
  // to transparent by their disposal, and indexed ones are blended: frames
  // without alpha, or with a palette, are drawn as the images with alpha
  // they stand for (1-bit ones as grey).
  for (TImageData& image : Images) {
    TImageDataFormat withAlpha = image.Format;
    switch (image.Format) {
      case ifBinary:
      case ifGray8: withAlpha = ifA8Gray8; break;
      case ifGray16: withAlpha = ifA16Gray16; break;
      case ifR16G16B16: withAlpha = ifA16R16G16B16; break;
      case ifIndex8:
      case ifR8G8B8: withAlpha = ifA8R8G8B8; break;
      default: break;
    }
    if (IsImageValid(image) && withAlpha != image.Format && !ChangeImageFormat(image, withAlpha))
      RaiseImagingError("The animation frames cannot be composed.");
  }
  const size_t first = FirstAnimationFrame(ACTL, Frames);
  // With just the default image decoded there is no animation frame to compose.
  if (first >= Images.size()) return;
  const Integer width = Integer(Frames[0]->IHDR.Width), height = Integer(Frames[0]->IHDR.Height);
  // The general canvas blends exactly: the fast 32-bit one's integer blend
  // adds 1 to the alpha of a transparent pixel each time one is drawn over
  // it, so a long animation's transparent background grew opaque.
  const TImagingCanvasClass canvasClass = &TImagingCanvas::StaticClass();
  TScopedCanvas target(canvasClass), source(canvasClass);
  TDynImageDataArray outputs;
  TImageData keep;
  struct TRelease {
    TDynImageDataArray& Outputs;
    TImageData& Keep;
    ~TRelease() {
      FreeImagesInArray(Outputs);
      ReleaseImage(Keep);
    }
  } release{outputs, keep};
  if (!CreateImage(width, height, Images[0].Format, keep))
    RaiseImagingError("Invalid animation canvas size %d x %d.", {width, height});
  // Every output is a canvas-size image: what they take together is checked
  // before the first is made.
  RequireLoadMemory(SizeProduct({keep.Size, Int64(Images.size() - first)}));

  for (size_t f = first; f < Images.size(); ++f) {
    const TFrameInfo& frame = *Frames[f];
    TImageData& image = Images[f];
    outputs.emplace_back();
    TImageData& output = outputs.back();
    if (!CreateImage(width, height, image.Format, output))
      RaiseImagingError("Invalid animation canvas size %d x %d.", {width, height});
    if (output.Palette && image.Palette) std::copy(image.Palette, image.Palette + 256, output.Palette);
    // The canvas is bound anew in each round. It points at an element of outputs, which the next
    // emplace_back may move.
    target.Canvas->Create(&output);
    const bool firstOutput = f == first;
    const TFrameInfo* before = firstOutput ? nullptr : Frames[f - 1].get();
    // Taken after emplace_back for the same reason: a pointer obtained earlier could be left
    // dangling when the array grows.
    const TImageData* previous = firstOutput ? nullptr : &outputs[outputs.size() - 2];
    if (frame.FCTL.DisposeOp == 2 && before && before->FCTL.DisposeOp != 2)
      CopyImageRect(*previous, 0, 0, width, height, keep, 0, 0);
    if (firstOutput) {
      target.Canvas->SetFillColor32(TPixel32{0, 0, 0, 0});
      target.Canvas->Clear();
    } else if (before->FCTL.DisposeOp == 2) {
      CopyImageRect(keep, 0, 0, width, height, output, 0, 0);
    } else {
      CopyImageRect(*previous, 0, 0, width, height, output, 0, 0);
      if (before->FCTL.DisposeOp == 1) {
        target.Canvas->SetFillColor32(TPixel32{0, 0, 0, 0});
        const Integer x = Offset(before->FCTL.XOffset, width), y = Offset(before->FCTL.YOffset, height);
        // The size is limited to what remains right of and below the offset: on a canvas 100 wide,
        // a frame at 80 with width 50 is cleared over 20 columns.
        const Integer w = Offset(before->FCTL.Width, width - x), h = Offset(before->FCTL.Height, height - y);
        target.Canvas->FillRect(BoundsToRect(x, y, w, h));
      }
    }
    if (IsImageValid(image)) {
      const Integer x = Offset(frame.FCTL.XOffset, width), y = Offset(frame.FCTL.YOffset, height);
      // Blend 0 replaces the pixels together with their alpha, so transparent ones erase what lies
      // beneath; otherwise the frame is drawn over the canvas by its alpha.
      if (frame.FCTL.BlendOp == 0) {
        CopyImageRect(image, 0, 0, image.Width, image.Height, output, x, y);
      } else {
        source.Canvas->Create(&image);
        source.Canvas->DrawAlpha(BoundsToRect(0, 0, image.Width, image.Height), target.Canvas, x, y);
      }
    }
    // Releasing the decoded frame right away keeps memory down as the outputs grow.
    ReleaseImage(image);
  }
  // Frees what is left, such as a default image skipped by first. After the swap the guard finds
  // the emptied array and has just keep to release.
  FreeImagesInArray(Images);
  Images.swap(outputs);
}

}  // namespace imaging::ng
