// The special data formats: block-compressed DXT1, DXT3, DXT5, BTC, ATI1N
// and ATI2N, and the 1-bit Binary format. Each decodes into its nearest
// ordinary format (A8R8G8B8 or Gray8) and encodes from it; conversions
// between a special format and any other go through that format.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/Imaging.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

namespace {

// Converts between whole images and the special formats in both directions, always by way of an
// ordinary in-memory image. ConvertSpecialFormats drives the work: it builds a working copy in an
// ordinary format, decoding if the source is special, and then either encodes that copy or changes
// it to the requested ordinary format. DecompressSpecial and CompressSpecial pick a per-block
// routine by format and hand it to DecodeBlocks or EncodeBlocks, which walk the image in 4x4
// blocks; the 1-bit format goes row by row instead. Pixel buffers hold Width pixels per row
// without padding, and block pixels are numbered row by row from the top left.
constexpr Integer DefaultBinaryThreshold = 128;

// ---------------------------------------------------------------------------
// Colour and interpolated blocks

TPixel32 ColorFrom565(Word c) {
  // Multiplying before dividing maps the largest field value exactly to 255, while values between
  // are cut down: a 5-bit 16 gives 16 * 255 / 31 = 131. ColorTo565 turns each result back into the
  // same field value.
  return {Byte((c & 0x1F) * 255 / 31), Byte(((c >> 5) & 0x3F) * 255 / 63),
          Byte((c >> 11) * 255 / 31), 255};
}

// Low bits are dropped, not rounded, and alpha is ignored.
Word ColorTo565(TPixel32 c) { return Word(((c.R >> 3) << 11) | ((c.G >> 2) << 5) | (c.B >> 3)); }

// The four colours of a colour block; the three-colour mode ends in
// transparent black.
void BlockPalette(Word c0, Word c1, bool fourColour, TPixel32 (&pal)[4]) {
  const TPixel32 a = ColorFrom565(c0), b = ColorFrom565(c1);
  pal[0] = a;
  pal[1] = b;
  // The weights add up to div. A round of 1 with div 3 gives the nearest integer: channels 10 and
  // 0 weighted 2 to 1 give (20 + 1) / 3 = 7.
  auto mix = [&](Integer wa, Integer wb, Integer div, Integer round) {
    return TPixel32{Byte((wa * a.B + wb * b.B + round) / div),
                    Byte((wa * a.G + wb * b.G + round) / div),
                    Byte((wa * a.R + wb * b.R + round) / div), 255};
  };
  if (fourColour) {
    pal[2] = mix(2, 1, 3, 1);
    pal[3] = mix(1, 2, 3, 1);
  } else {
    // The midpoint is cut down, so 255 and 0 give 127.
    pal[2] = mix(1, 1, 2, 0);
    pal[3] = {0, 0, 0, 0};
  }
}

// The order of the end points selects the table. With e0 above e1 there are six steps between
// them, so 255 and 0 give t[2] = 1533 / 7 = 219. Otherwise, equal values included, there are four
// steps, and the last two entries are fixed at 0 and 255.
void InterpolatedTable(Integer e0, Integer e1, Byte (&t)[8]) {
  t[0] = Byte(e0);
  t[1] = Byte(e1);
  if (e0 > e1) {
    for (Integer i = 1; i <= 6; ++i) t[i + 1] = Byte(((7 - i) * e0 + i * e1 + 3) / 7);
  } else {
    for (Integer i = 1; i <= 4; ++i) t[i + 1] = Byte(((5 - i) * e0 + i * e1 + 2) / 5);
    t[6] = 0;
    t[7] = 255;
  }
}

// The 16 values of an interpolated block.
void DecodeInterpolated(const Byte* block, Byte (&values)[16]) {
  Byte table[8];
  InterpolatedTable(block[0], block[1], table);
  // The 3-bit indices cross byte borders (pixel 5 uses bits 15 to 17), so the six bytes are first
  // joined into one 48-bit number, lowest byte first, with pixel 0 in the lowest bits.
  UInt64 bits = 0;
  for (Integer i = 0; i < 6; ++i) bits |= UInt64(block[2 + i]) << (8 * i);
  for (Integer k = 0; k < 16; ++k) values[k] = table[(bits >> (3 * k)) & 7];
}

// Largest value first, the eight-entry table even for a flat block, each
// value to its nearest entry (the lower index on ties).
void EncodeInterpolated(const Byte (&values)[16], Byte* block) {
  Byte e0 = values[0], e1 = values[0];
  for (Byte v : values) {
    e0 = std::max(e0, v);
    e1 = std::min(e1, v);
  }
  // InterpolatedTable is not used here because equal end points would switch it to the other
  // table. A flat block still decodes exactly: every pixel gets index 0, and entry 0 is e0 in both
  // tables.
  Byte table[8];
  table[0] = e0;
  table[1] = e1;
  for (Integer i = 1; i <= 6; ++i) table[i + 1] = Byte(((7 - i) * e0 + i * e1 + 3) / 7);
  UInt64 bits = 0;
  for (Integer k = 0; k < 16; ++k) {
    // 256 is above the largest possible difference of 255, so entry 0 is always accepted first.
    Integer best = 0, bestDiff = 256;
    for (Integer i = 0; i < 8; ++i) {
      const Integer diff = std::abs(Integer(values[k]) - Integer(table[i]));
      if (diff < bestDiff) {
        bestDiff = diff;
        best = i;
      }
    }
    bits |= UInt64(best) << (3 * k);
  }
  block[0] = e0;
  block[1] = e1;
  for (Integer i = 0; i < 6; ++i) block[2 + i] = Byte(bits >> (8 * i));
}

// Squared distance is enough for comparing and avoids a root. Alpha takes no part, and the largest
// result is 3 * 255 * 255 = 195075.
Integer ColorDistance(TPixel32 a, TPixel32 b) {
  const Integer dr = Integer(a.R) - b.R, dg = Integer(a.G) - b.G, db = Integer(a.B) - b.B;
  return dr * dr + dg * dg + db * db;
}

// The colours of a block, from its own block palette or (three-colour mode)
// transparent black.
void DecodeColorBlock(const Byte* block, bool alwaysFourColour, TPixel32 (&pixels)[16]) {
  const Word c0 = GetWordLE(block), c1 = GetWordLE(block + 2);
  TPixel32 pal[4];
  // The stored order of the end points is the mode flag, and EncodeColorBlock arranges them to
  // match. Callers that keep alpha elsewhere force four colours whatever the order.
  BlockPalette(c0, c1, alwaysFourColour || c0 > c1, pal);
  const Cardinal indices = GetLongLE(block + 4);
  for (Integer k = 0; k < 16; ++k) pixels[k] = pal[(indices >> (2 * k)) & 3];
}

// A colour block of 16 pixels: the two most distant pixels are its end
// points. With transparent set, pixels of alpha below 128 get index 3.
void EncodeColorBlock(const TPixel32 (&pixels)[16], bool transparent, Byte* block) {
  // All 120 pairs are compared, and the first pair found wins a tie. The start value of -1 lets a
  // pair at distance 0 count, so a flat block works too.
  Integer first = 0, second = 1, maxDist = -1;
  for (Integer i = 0; i < 16; ++i)
    for (Integer j = i + 1; j < 16; ++j) {
      const Integer d = ColorDistance(pixels[i], pixels[j]);
      if (d > maxDist) {
        maxDist = d;
        first = i;
        second = j;
      }
    }
  Word c0 = ColorTo565(pixels[first]), c1 = ColorTo565(pixels[second]);
  // Four-colour mode stores the larger value first, three-colour mode the
  // smaller.
  if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  TPixel32 pal[4];
  // The palette is built from the reduced 565 values, so indices are matched against what the
  // decoder will see. If both end points are equal in four-colour mode, all entries are the same
  // and every index stays 0, which reads as c0 in either mode.
  BlockPalette(c0, c1, !transparent, pal);
  // In three-colour mode entry 3 is transparent black, so opaque pixels may choose only among the
  // first three.
  const Integer candidates = transparent ? 3 : 4;
  Cardinal indices = 0;
  for (Integer k = 0; k < 16; ++k) {
    // Index 3 stays in place only for transparent pixels of a three-colour block; all others start
    // again from entry 0.
    Integer best = 3;
    if (!transparent || pixels[k].A >= 128) {
      Integer bestDist = ColorDistance(pixels[k], pal[0]);
      best = 0;
      for (Integer i = 1; i < candidates; ++i) {
        const Integer d = ColorDistance(pixels[k], pal[i]);
        if (d < bestDist) {
          bestDist = d;
          best = i;
        }
      }
    }
    indices |= Cardinal(best) << (2 * k);
  }
  PutWordLE(block, c0);
  PutWordLE(block + 2, c1);
  PutLongLE(block + 4, indices);
}

// ---------------------------------------------------------------------------
// Block walking: every 4x4 block of the image, pixels outside the image
// (only in images whose sides are not multiples of 4) skipped on decoding
// and repeated from the edge on encoding.

struct TBlockGeometry {
  // Width and Height are in pixels. The block counts are rounded up, so a width of 5 needs (5 + 3)
  // / 4 = 2 blocks.
  Integer Width, Height, BlocksX, BlocksY;
};

TBlockGeometry GeometryOf(const TImageData& Image, Integer BlockBytes) {
  TBlockGeometry g{Image.Width, Image.Height, (Image.Width + 3) / 4, (Image.Height + 3) / 4};
  // Never more blocks than the data holds.
  const Int64 available = Image.Size / BlockBytes;
  // Only whole rows of blocks are kept. An 8x8 image with 8-byte blocks needs 4 blocks; with 24
  // bytes there are 3, so BlocksY becomes 3 / 2 = 1 and the lower pixels are left untouched. The
  // product is taken in 64 bits to avoid overflow, and a zero width is kept out of the division.
  if (Int64(g.BlocksX) * g.BlocksY > available) g.BlocksY = g.BlocksX > 0 ? Integer(available / g.BlocksX) : 0;
  return g;
}

// Calls decode(block, pixels) once per block, left to right and top to bottom. The pixels buffer
// is reused, so decode has to set all 16 entries each time.
template <class Pixel, class DecodeBlock>
void DecodeBlocks(const TImageData& Image, Integer BlockBytes, Pixel* Dst, DecodeBlock decode) {
  const TBlockGeometry g = GeometryOf(Image, BlockBytes);
  const Byte* block = static_cast<const Byte*>(Image.Bits);
  Pixel pixels[16];
  for (Integer by = 0; by < g.BlocksY; ++by)
    for (Integer bx = 0; bx < g.BlocksX; ++bx, block += BlockBytes) {
      decode(block, pixels);
      for (Integer k = 0; k < 16; ++k) {
        // The low two bits of k are the column and the next two the row: k = 6 in the second block
        // across is x = 6, one row below the block's top.
        const Integer x = bx * 4 + (k & 3), y = by * 4 + (k >> 2);
        if (x < g.Width && y < g.Height) Dst[size_t(y) * size_t(g.Width) + size_t(x)] = pixels[k];
      }
    }
}

template <class Pixel, class EncodeBlock>
void EncodeBlocks(const Pixel* Src, TImageData& Image, Integer BlockBytes, EncodeBlock encode) {
  const TBlockGeometry g = GeometryOf(Image, BlockBytes);
  Byte* block = static_cast<Byte*>(Image.Bits);
  Pixel pixels[16];
  for (Integer by = 0; by < g.BlocksY; ++by)
    for (Integer bx = 0; bx < g.BlocksX; ++bx, block += BlockBytes) {
      for (Integer k = 0; k < 16; ++k) {
        // With a width of 5 the second block reads column 4 four times. An empty image has no
        // blocks, so the limit of -1 is never used as an index.
        const Integer x = std::min(bx * 4 + (k & 3), g.Width - 1);
        const Integer y = std::min(by * 4 + (k >> 2), g.Height - 1);
        pixels[k] = Src[size_t(y) * size_t(g.Width) + size_t(x)];
      }
      encode(pixels, block);
    }
}

// The limit of 128 must match the one in EncodeColorBlock; this result picks the block's mode, and
// that test picks the pixels that get index 3.
bool HasTransparentPixel(const TPixel32 (&pixels)[16]) {
  for (const TPixel32& p : pixels)
    if (p.A < 128) return true;
  return false;
}

Integer BinaryThreshold() {
  const Integer* threshold = ImagingOptionVariable(ImagingBinaryThreshold);
  // Without an option variable the default applies; a value outside 0 to 255 is pulled to the
  // nearer limit.
  return ClampInt(threshold ? *threshold : DefaultBinaryThreshold, 0, 255);
}

// A copy of Image in Format.
void ConvertedCopy(const TImageData& Image, TImageDataFormat Format, TImageData& Copy) {
  if (!CloneImage(Image, Copy) || !ChangeImageFormat(Copy, Format))
    RaiseImagingError("Cannot convert the image to format \"%s\".", {GetDataFormatName(Format)});
}

// A valid image of the special format's nearest format holding its pixels.
void Decompressed(const TImageData& Image, const TDataFormatInfo* Info, TImageData& Result) {
  if (!CreateImage(Image.Width, Image.Height, Info->NearestOrdinary, Result))
    RaiseImagingError("Cannot create the decompressed image.");
  DecompressSpecial(Image, Result.Bits, Info->Format);
}

// Image (in the nearest format of DstInfo) stretched to the special
// format's block-rounded size and encoded into Result.
void Compressed(TImageData& Image, const TDataFormatInfo* DstInfo, TImageData& Result) {
  Integer width = Image.Width, height = Image.Height;
  DstInfo->FixDimensions(DstInfo->Format, width, height);
  // This scales Image itself, so the caller has to pass a working copy and not the user's image.
  if (width != Image.Width || height != Image.Height)
    ScaleImage(Image, width, height, sfNearest);
  if (!CreateImage(width, height, DstInfo->Format, Result))
    RaiseImagingError("Cannot create the compressed image.");
  CompressSpecial(Image.Bits, Result, DstInfo->Format);
}

}  // namespace

// ---------------------------------------------------------------------------

void DecompressSpecial(const TImageData& Image, void* Dst, TImageDataFormat Format) {
  // Both pointers view the same buffer; the format decides which is used. Dst must have room for
  // Width * Height pixels of the format's nearest ordinary format.
  auto* argb = static_cast<TPixel32*>(Dst);
  auto* gray = static_cast<Byte*>(Dst);
  switch (Format) {
    case ifDXT1:
      DecodeBlocks(Image, 8, argb, [](const Byte* b, TPixel32(&p)[16]) { DecodeColorBlock(b, false, p); });
      break;
    case ifDXT3:
      DecodeBlocks(Image, 16, argb, [](const Byte* b, TPixel32(&p)[16]) {
        DecodeColorBlock(b + 8, true, p);
        // Alpha is set after the colours because DecodeColorBlock fills in its own. Each byte
        // holds two pixels, the even one in the low half, and 17 stretches 0 to 15 over 0 to 255.
        for (Integer k = 0; k < 16; ++k) p[k].A = Byte(((b[k >> 1] >> (4 * (k & 1))) & 0x0F) * 17);
      });
      break;
    case ifDXT5:
      DecodeBlocks(Image, 16, argb, [](const Byte* b, TPixel32(&p)[16]) {
        Byte alpha[16];
        DecodeInterpolated(b, alpha);
        DecodeColorBlock(b + 8, true, p);
        for (Integer k = 0; k < 16; ++k) p[k].A = alpha[k];
      });
      break;
    case ifATI1N:
      DecodeBlocks(Image, 8, gray, [](const Byte* b, Byte(&p)[16]) { DecodeInterpolated(b, p); });
      break;
    case ifATI2N:
      DecodeBlocks(Image, 16, argb, [](const Byte* b, TPixel32(&p)[16]) {
        Byte red[16], green[16];
        DecodeInterpolated(b, red);
        DecodeInterpolated(b + 8, green);
        // Only two channels are stored, red in the first half and green in the second; blue
        // becomes 0 and alpha opaque.
        for (Integer k = 0; k < 16; ++k) p[k] = {0, green[k], red[k], 255};
      });
      break;
    case ifBTC:
      DecodeBlocks(Image, 4, gray, [](const Byte* b, Byte(&p)[16]) {
        const Word mask = GetWordLE(b + 2);
        // Bytes 0 and 1 are the low and high gray of the block, and a set mask bit selects the
        // high one.
        for (Integer k = 0; k < 16; ++k) p[k] = (mask >> k) & 1 ? b[1] : b[0];
      });
      break;
    case ifBinary: {
      const Integer stride = (Image.Width + 7) / 8;
      // Rows are limited to those the data holds in full; the zero check keeps an image without
      // width out of the division.
      const Integer rows = stride > 0 ? std::min(Image.Height, Image.Size / stride) : 0;
      Expand1BitPixels(Image.Bits, Dst, Image.Width, true, stride, rows);
      break;
    }
    default:
      RaiseImagingError("Format \"%s\" is not a special format.", {GetDataFormatName(Format)});
  }
}

void CompressSpecial(const void* Src, TImageData& Image, TImageDataFormat Format) {
  const auto* argb = static_cast<const TPixel32*>(Src);
  const auto* gray = static_cast<const Byte*>(Src);
  switch (Format) {
    case ifDXT1:
      EncodeBlocks(argb, Image, 8, [](const TPixel32(&p)[16], Byte* b) {
        // A single pixel of alpha below 128 puts the whole block into three-colour mode.
        EncodeColorBlock(p, HasTransparentPixel(p), b);
      });
      break;
    case ifDXT3:
      EncodeBlocks(argb, Image, 16, [](const TPixel32(&p)[16], Byte* b) {
        // Only the upper four bits survive: alpha 200 is stored as 12 and decodes as 204.
        for (Integer i = 0; i < 8; ++i) b[i] = Byte((p[2 * i].A >> 4) | (p[2 * i + 1].A & 0xF0));
        EncodeColorBlock(p, false, b + 8);
      });
      break;
    case ifDXT5:
      EncodeBlocks(argb, Image, 16, [](const TPixel32(&p)[16], Byte* b) {
        Byte alpha[16];
        for (Integer k = 0; k < 16; ++k) alpha[k] = p[k].A;
        EncodeInterpolated(alpha, b);
        EncodeColorBlock(p, false, b + 8);
      });
      break;
    case ifATI1N:
      EncodeBlocks(gray, Image, 8, [](const Byte(&p)[16], Byte* b) { EncodeInterpolated(p, b); });
      break;
    case ifATI2N:
      EncodeBlocks(argb, Image, 16, [](const TPixel32(&p)[16], Byte* b) {
        Byte red[16], green[16];
        for (Integer k = 0; k < 16; ++k) {
          red[k] = p[k].R;
          green[k] = p[k].G;
        }
        EncodeInterpolated(red, b);
        EncodeInterpolated(green, b + 8);
      });
      break;
    case ifBTC:
      EncodeBlocks(gray, Image, 4, [](const Byte(&p)[16], Byte* b) {
        Integer sum = 0;
        for (Byte v : p) sum += v;
        // The mean is cut down and only larger values count as high. Eight pixels of 10 and eight
        // of 201 have mean 105 and store 10 and 201. A flat block has no high pixels, so its mask
        // is 0 and byte 1 goes unread.
        const Integer mean = sum / 16;
        Integer highSum = 0, highCount = 0, lowSum = 0, lowCount = 0;
        Word mask = 0;
        for (Integer k = 0; k < 16; ++k)
          if (p[k] > mean) {
            mask = Word(mask | (1 << k));
            highSum += p[k];
            ++highCount;
          } else {
            lowSum += p[k];
            ++lowCount;
          }
        b[0] = lowCount ? ClampToByte(lowSum / lowCount) : 0;
        b[1] = highCount ? ClampToByte(highSum / highCount) : 0;
        PutWordLE(b + 2, mask);
      });
      break;
    case ifBinary: {
      const Integer threshold = BinaryThreshold();
      const Integer stride = (Image.Width + 7) / 8;
      const Integer rows = stride > 0 ? std::min(Image.Height, Image.Size / stride) : 0;
      Byte* dst = static_cast<Byte*>(Image.Bits);
      for (Integer y = 0; y < rows; ++y, dst += stride) {
        const Byte* row = gray + size_t(y) * size_t(Image.Width);
        // The loop below only sets bits, so the row must start cleared; this also leaves the
        // unused bits at its end 0.
        std::memset(dst, 0, size_t(stride));
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte. A value
        // equal to the threshold stays 0.
        for (Integer x = 0; x < Image.Width; ++x)
          if (row[x] > threshold) dst[x >> 3] = Byte(dst[x >> 3] | (0x80 >> (x & 7)));
      }
      break;
    }
    default:
      RaiseImagingError("Format \"%s\" is not a special format.", {GetDataFormatName(Format)});
  }
}

void ConvertSpecialFormats(TImageData& Image, const TDataFormatInfo* SrcInfo,
                           const TDataFormatInfo* DstInfo) {
  // Work on new records only: the image is replaced when everything
  // succeeded and stays as it was otherwise.
  TScopedImage work, result;
  if (SrcInfo->IsSpecial)
    Decompressed(Image, SrcInfo, work);
  else
    ConvertedCopy(Image, DstInfo->NearestOrdinary, work);

  if (DstInfo->IsSpecial) {
    // This matters between two special formats, for example DXT1 to ATI1N, where the decoded
    // A8R8G8B8 pixels must first become Gray8. An ordinary source is already in this format here.
    if (work.Format != DstInfo->NearestOrdinary && !ChangeImageFormat(work, DstInfo->NearestOrdinary))
      RaiseImagingError("Cannot convert the image to format \"%s\".",
                        {GetDataFormatName(DstInfo->NearestOrdinary)});
    Compressed(work, DstInfo, result);
  } else {
    if (!ChangeImageFormat(work, DstInfo->Format))
      RaiseImagingError("Cannot convert the image to format \"%s\".",
                        {GetDataFormatName(DstInfo->Format)});
    // Handing the record over to result lets both branches end with the same replacement step.
    static_cast<TImageData&>(result) = work.Release();
  }
  // The old pixels are released only now, since everything before this reads from Image or can
  // still fail.
  ReleaseImage(Image);
  Image = result.Release();
}

}  // namespace imaging
