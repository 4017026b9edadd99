// The sixteen row converters between the format classes (channel, gray,
// float, indexed), with direct paths for the common 8-bit pairs, and the
// hook for the special formats.
#include <cstring>

#include "imaging/Imaging.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

namespace imaging {

namespace {

// A palette that is missing reads as all zero, never as stray memory.
const TPixel32* PaletteOrZero(const TPixel32* Palette) {
  // The table has 256 entries because the callers look up 8-bit indices, so any such index stays
  // inside it.
  static const TPixel32 zero[256] = {};
  return Palette ? Palette : zero;
}

// The gray level is computed in floating point and rounded once at the end.
Byte GrayByteOf(TPixel32 c) { return ClampRound8(GrayLevel(Single(c.R), Single(c.G), Single(c.B))); }

Byte ColorReductionMaskValue() {
  // An option outside 0 to 255 falls back to 255 and is not cut to a byte, which would turn 300
  // into 44.
  const Integer mask = GetImagingOption(ImagingColorReductionMask);
  return mask >= 0 && mask <= 255 ? Byte(mask) : Byte(255);
}

// This stays null until SetSpecialConverter is called, and ConvertSpecial reports an error until
// then. The pointer keeps the converters here free of a direct call into the block codecs.
TSpecialConverter SpecialConverter = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Channel sources

void ConvertChannelToChannel(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*,
                             TPixel32*, const TDataFormatInfo* DstInfo,
                             const TDataFormatInfo* SrcInfo) {
  // The direct paths are chosen by pixel size alone, so they rely on channel formats of 3 or 4
  // bytes keeping blue, green and red in their first three bytes. A format of that size with
  // another layout would have to be kept out of them.
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  if (sb == 3 && db == 4) {
    const bool alpha = DstInfo->HasAlpha;
    for (Integer i = 0; i < Count; ++i, Src += 3, Dst += 4) {
      Dst[0] = Src[0];
      Dst[1] = Src[1];
      Dst[2] = Src[2];
      // For a destination without alpha the fourth byte is not written and keeps whatever the
      // buffer held.
      if (alpha) Dst[3] = 255;
    }
  } else if (sb == 4 && db == 3) {
    for (Integer i = 0; i < Count; ++i, Src += 4, Dst += 3) {
      Dst[0] = Src[0];
      Dst[1] = Src[1];
      Dst[2] = Src[2];
    }
  } else {
    // All other pairs, also two formats of equal size, pass through a pixel with 16 bits per
    // channel.
    for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db)
      WriteChannelPixel(Dst, DstInfo, ReadChannelPixel(Src, SrcInfo));
  }
}

void ConvertChannelToGray(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                          const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  if ((sb == 3 || sb == 4) && DstInfo->Format == ifGray8) {
    // Red is the third byte in memory, so the bytes are passed in reverse to match the red, green,
    // blue order of GrayLevel.
    for (Integer i = 0; i < Count; ++i, Src += sb, ++Dst)
      *Dst = ClampRound8(GrayLevel(Single(Src[2]), Single(Src[1]), Single(Src[0])));
    return;
  }
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    const TPixel64 p = ReadChannelPixel(Src, SrcInfo);
    // Gray is computed at 16 bits per channel here, so deeper sources are not first reduced to 8
    // bits. Alpha goes along unchanged for WriteGrayPixel.
    const Word level = ClampRound16(GrayLevel(Single(p.R), Single(p.G), Single(p.B)));
    WriteGrayPixel(Dst, DstInfo, GrayFromLevel(level), p.A);
  }
}

void ConvertChannelToFloat(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                           const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    const TPixel64 p = ReadChannelPixel(Src, SrcInfo);
    // Dividing by 65535 maps the full 16-bit range onto 0 to 1, so 65535 becomes exactly 1.0.
    WriteFloatPixel(Dst, DstInfo,
                    {p.B / 65535.0f, p.G / 65535.0f, p.R / 65535.0f, p.A / 65535.0f});
  }
}

void ConvertChannelToIndexed(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*,
                             TPixel32* DstPal, const TDataFormatInfo* DstInfo,
                             const TDataFormatInfo* SrcInfo) {
  // A median cut palette depends on all the pixels it is given, so the whole Count goes over in
  // one call and DstPal is filled along with the indices. Converting an image in several calls
  // could give each part a palette of its own.
  ReduceColorsMedianCut(Count, Src, Dst, ReduceColorsAllActions, DstPal,
                        ColorReductionMaskValue(), DstInfo->PaletteEntries, DstInfo, SrcInfo);
}

// ---------------------------------------------------------------------------
// Gray sources

void ConvertGrayToChannel(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                          const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  if (SrcInfo->Format == ifGray8 && (db == 3 || db == 4)) {
    const bool alpha = DstInfo->HasAlpha;
    for (Integer i = 0; i < Count; ++i, ++Src, Dst += db) {
      // Equal blue, green and red make a neutral gray, so channel order does not matter on this
      // path.
      Dst[0] = Dst[1] = Dst[2] = *Src;
      if (alpha) Dst[3] = 255;
    }
    return;
  }
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(Src, SrcInfo, gray, alpha);
    // Gray pixels are read as 64-bit values; GrayLevelOf brings them to the 16-bit level that the
    // channel writer takes.
    const Word level = GrayLevelOf(gray);
    WriteChannelPixel(Dst, DstInfo, {level, level, level, alpha});
  }
}

void ConvertGrayToGray(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                       const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  if (SrcInfo->Format == ifGray8 && DstInfo->Format == ifGray16) {
    for (Integer i = 0; i < Count; ++i, ++Src, Dst += 2) {
      const Word w = Widen8To16(*Src);
      // The 16-bit value is written low byte first, which is why the reverse path below takes the
      // second byte.
      Dst[0] = Byte(w);
      Dst[1] = Byte(w >> 8);
    }
    return;
  }
  if (SrcInfo->Format == ifGray16 && DstInfo->Format == ifGray8) {
    // The low byte is dropped without rounding, so 0x80FF becomes 0x80.
    for (Integer i = 0; i < Count; ++i, Src += 2, ++Dst) *Dst = Src[1];  // the high byte
    return;
  }
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  // The gray value stays in its 64-bit form from reader to writer, without the step down to 16
  // bits that the other gray converters make.
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(Src, SrcInfo, gray, alpha);
    WriteGrayPixel(Dst, DstInfo, gray, alpha);
  }
}

void ConvertGrayToFloat(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                        const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(Src, SrcInfo, gray, alpha);
    // All three colour channels receive the same level, and alpha is scaled the same way.
    const Single level = GrayLevelOf(gray) / 65535.0f;
    WriteFloatPixel(Dst, DstInfo, {level, level, level, alpha / 65535.0f});
  }
}

void ConvertGrayToIndexed(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*,
                          TPixel32* DstPal, const TDataFormatInfo* DstInfo,
                          const TDataFormatInfo* SrcInfo) {
  // The indices written below are plain gray levels, so they are only right together with this
  // palette. It is filled even when Count is 0.
  FillGrayscalePalette(DstPal, DstInfo->PaletteEntries);
  // Both formats use one byte per pixel, and the gray value serves directly as the index.
  if (SrcInfo->Format == ifGray8 && DstInfo->Format == ifIndex8) {
    std::memcpy(Dst, Src, size_t(Count));
    return;
  }
  const Integer bits = Log2Int(DstInfo->PaletteEntries);
  // The shift keeps just enough high bits to address the palette. With 256 entries it is 16 - 8 =
  // 8; with 16 entries it is 12, so level 65535 becomes index 15. A bit count outside 1 to 16
  // falls back to 8.
  const Integer shift = bits > 0 && bits <= 16 ? 16 - bits : 8;
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    UInt64 gray;
    Word alpha;
    ReadGrayPixel(Src, SrcInfo, gray, alpha);
    WriteIndexPixel(Dst, DstInfo, GrayLevelOf(gray) >> shift);
  }
}

// ---------------------------------------------------------------------------
// Float sources

void ConvertFloatToChannel(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                           const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    TPixelFloat f = ReadFloatPixel(Src, SrcInfo);
    // Clamping changes the local copy and has to come before the scaling to 16 bits below; the
    // source pixels are not touched.
    ClampPixelFloat(f);
    WriteChannelPixel(Dst, DstInfo,
                      {ClampRound16(f.B * 65535.0f), ClampRound16(f.G * 65535.0f),
                       ClampRound16(f.R * 65535.0f), ClampRound16(f.A * 65535.0f)});
  }
}

void ConvertFloatToGray(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                        const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    TPixelFloat f = ReadFloatPixel(Src, SrcInfo);
    ClampPixelFloat(f);
    const Word alpha = ClampRound16(f.A * 65535.0f);
    // Gray is taken from the clamped channels, so one overbright channel cannot make up for dark
    // ones. Only the final level is rounded to 16 bits.
    const Word level = ClampRound16(GrayLevel(f.R, f.G, f.B) * 65535.0f);
    WriteGrayPixel(Dst, DstInfo, GrayFromLevel(level), alpha);
  }
}

void ConvertFloatToFloat(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*, TPixel32*,
                         const TDataFormatInfo* DstInfo, const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  // Nothing is clamped here, unlike in the other float converters that write pixels themselves, so
  // values outside 0 to 1 reach the writer as they were read.
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db)
    WriteFloatPixel(Dst, DstInfo, ReadFloatPixel(Src, SrcInfo));
}

void ConvertFloatToIndexed(Integer Count, const Byte* Src, Byte* Dst, const TPixel32*,
                           TPixel32* DstPal, const TDataFormatInfo* DstInfo,
                           const TDataFormatInfo* SrcInfo) {
  // The palette is built from the float pixels themselves, with the same mask option and the same
  // need for a single call as in ConvertChannelToIndexed.
  ReduceColorsMedianCut(Count, Src, Dst, ReduceColorsAllActions, DstPal,
                        ColorReductionMaskValue(), DstInfo->PaletteEntries, DstInfo, SrcInfo);
}

// ---------------------------------------------------------------------------
// Indexed sources

void ConvertIndexedToChannel(Integer Count, const Byte* Src, Byte* Dst, const TPixel32* SrcPal,
                             TPixel32*, const TDataFormatInfo* DstInfo,
                             const TDataFormatInfo* SrcInfo) {
  const TPixel32* pal = PaletteOrZero(SrcPal);
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  if (SrcInfo->Format == ifIndex8 &&
      (DstInfo->Format == ifR8G8B8 || DstInfo->Format == ifA8R8G8B8)) {
    // Here alpha comes from the palette entry and is not set to 255 as for sources without alpha,
    // so transparent palette colours stay transparent.
    const bool alpha = DstInfo->Format == ifA8R8G8B8;
    for (Integer i = 0; i < Count; ++i, ++Src, Dst += db) {
      const TPixel32 c = pal[*Src];
      Dst[0] = c.B;
      Dst[1] = c.G;
      Dst[2] = c.R;
      if (alpha) Dst[3] = c.A;
    }
    return;
  }
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    // The mask keeps the lookup within 256 entries whatever the index reader returns. A palette
    // passed in must therefore cover every index that occurs in the pixels.
    const TPixel32 c = pal[ReadIndexPixel(Src, SrcInfo) & 0xFF];
    WriteChannelPixel(Dst, DstInfo,
                      {Widen8To16(c.B), Widen8To16(c.G), Widen8To16(c.R), Widen8To16(c.A)});
  }
}

void ConvertIndexedToGray(Integer Count, const Byte* Src, Byte* Dst, const TPixel32* SrcPal,
                          TPixel32*, const TDataFormatInfo* DstInfo,
                          const TDataFormatInfo* SrcInfo) {
  const TPixel32* pal = PaletteOrZero(SrcPal);
  if (SrcInfo->Format == ifIndex8 && DstInfo->Format == ifGray8) {
    // The palette's alpha is not used on this path.
    for (Integer i = 0; i < Count; ++i, ++Src, ++Dst) *Dst = GrayByteOf(pal[*Src]);
    return;
  }
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    const TPixel32 c = pal[ReadIndexPixel(Src, SrcInfo) & 0xFF];
    // The colour is reduced to an 8-bit gray before it is widened, so even a deeper gray
    // destination receives at most 256 different levels.
    WriteGrayPixel(Dst, DstInfo, GrayFromLevel(Widen8To16(GrayByteOf(c))), Widen8To16(c.A));
  }
}

void ConvertIndexedToFloat(Integer Count, const Byte* Src, Byte* Dst, const TPixel32* SrcPal,
                           TPixel32*, const TDataFormatInfo* DstInfo,
                           const TDataFormatInfo* SrcInfo) {
  const TPixel32* pal = PaletteOrZero(SrcPal);
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db) {
    const TPixel32 c = pal[ReadIndexPixel(Src, SrcInfo) & 0xFF];
    // Palette channels have 8 bits, so they are divided by 255 directly, without the 16-bit step
    // of the channel path.
    WriteFloatPixel(Dst, DstInfo, {c.B / 255.0f, c.G / 255.0f, c.R / 255.0f, c.A / 255.0f});
  }
}

void ConvertIndexedToIndexed(Integer Count, const Byte* Src, Byte* Dst, const TPixel32* SrcPal,
                             TPixel32* DstPal, const TDataFormatInfo* DstInfo,
                             const TDataFormatInfo* SrcInfo) {
  const Integer sb = SrcInfo->BytesPerPixel, db = DstInfo->BytesPerPixel;
  // Indices are carried over as numbers and not matched to new colours, so the picture keeps its
  // look only if the palette entries go with them.
  for (Integer i = 0; i < Count; ++i, Src += sb, Dst += db)
    WriteIndexPixel(Dst, DstInfo, ReadIndexPixel(Src, SrcInfo));
  // Only the entries both formats have are copied: from 256 to 16 entries the first 16 go over,
  // and in the other direction the rest of DstPal stays as it was. If either palette is null, none
  // are copied.
  const Integer entries = MinInt(SrcInfo->PaletteEntries, DstInfo->PaletteEntries);
  if (SrcPal && DstPal && entries > 0)
    std::memcpy(DstPal, SrcPal, size_t(entries) * sizeof(TPixel32));
}

// ---------------------------------------------------------------------------

TFormatConverter FindFormatConverter(const TDataFormatInfo* SrcInfo,
                                     const TDataFormatInfo* DstInfo) {
  // Rows: source class; columns: destination class; both in the order
  // channel, gray, float, indexed.
  static constexpr TFormatConverter table[4][4] = {
      {ConvertChannelToChannel, ConvertChannelToGray, ConvertChannelToFloat,
       ConvertChannelToIndexed},
      {ConvertGrayToChannel, ConvertGrayToGray, ConvertGrayToFloat, ConvertGrayToIndexed},
      {ConvertFloatToChannel, ConvertFloatToGray, ConvertFloatToFloat, ConvertFloatToIndexed},
      {ConvertIndexedToChannel, ConvertIndexedToGray, ConvertIndexedToFloat,
       ConvertIndexedToIndexed},
  };
  // The numbers returned are the row and column positions in the table. The order of the tests
  // matters: a format flagged both gray and float counts as gray, and an indexed one is indexed
  // whatever else is set.
  auto classOf = [](const TDataFormatInfo* info) {
    if (info->IsIndexed) return 3;
    if (info->HasGray) return 1;
    if (info->IsFloat) return 2;
    return 0;
  };
  // A null result means there is no row converter for the pair. Special formats belong here
  // because their pixels cannot be read one at a time; they go through ConvertSpecial.
  if (!SrcInfo || !DstInfo || SrcInfo->IsSpecial || DstInfo->IsSpecial) return nullptr;
  return table[classOf(SrcInfo)][classOf(DstInfo)];
}

void ConvertSpecial(TImageData& Image, const TDataFormatInfo* SrcInfo,
                    const TDataFormatInfo* DstInfo) {
  // The check comes first because the call below goes through the pointer. The two infos are read
  // for the message, so they must not be null.
  if (!SpecialConverter)
    RaiseImagingError("Conversion between %s and %s is not available.",
                      {GetDataFormatName(SrcInfo->Format), GetDataFormatName(DstInfo->Format)});
  SpecialConverter(Image, SrcInfo, DstInfo);
}

// The last converter set replaces the one before, and setting null makes ConvertSpecial report an
// error again. It has to be called before the first special conversion.
void SetSpecialConverter(TSpecialConverter Converter) { SpecialConverter = Converter; }

}  // namespace imaging
