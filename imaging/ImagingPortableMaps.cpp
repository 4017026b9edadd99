/*
 * Loads and saves portable bit, gray, pixel, arbitrary and float maps through one base class, to
 * which the subclasses add their magic characters, formats and conversion rules. On loading,
 * ReadHeader fills a TPortableMapInfo, FormatOf picks the pixel format, and ReadImages reads text,
 * packed bits or a raw block, then corrects byte order, channel order, range and row order. The
 * header tokens and the raster come from one shared reader, so the raster starts where the header
 * stopped. On saving, the image is first brought into a supported format, and SaveMap then writes
 * header and samples according to the magic character.
 */
#include "imaging/ImagingPortableMaps.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TPortableMapFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPBMFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPGMFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPPMFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPAMFileFormat)
RTL_IMPLEMENT_CLASS(imaging::TPFMFileFormat)

namespace imaging {

namespace {

// Indexed by the tuple type constants, both when ReadHeader looks a name up and when SaveMap
// writes one. The order must agree with those constants and with DepthOfType in ReadHeader.
constexpr const char* TupleTypeNames[] = {
    "INVALID",          "BLACKANDWHITE",   "GRAYSCALE",   "RGB",   "BLACKANDWHITE_ALPHA",
    "GRAYSCALE_ALPHA",  "RGB_ALPHA",       "GRAYSCALEFP", "RGBFP",
};

constexpr Integer MaxTextLine = 65;

bool IsBlank(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A comment runs to the end of its line, which a CR ends as well as an LF.
bool IsLineEnd(Byte c) { return c == '\n' || c == '\r'; }

// Header tokens from the reader. Before a token blanks and comments are
// skipped; after it exactly one blank is taken, so a binary raster that
// starts with a byte of a blank's value keeps it. The first line feed seen
// tells whether the first line ended in CR LF.
class THeaderTokens {
 public:
  explicit THeaderTokens(TInputReader& In) : FIn(In) {}

  // Returns false only if the input ends before a token starts; a token cut short by the end of
  // the input still counts. A '#' also ends a token but is left unread, so "12#note" gives 12 and
  // the next call skips the comment.
  bool Next(std::string& Token) {
    Token.clear();
    Byte c;
    for (;;) {
      if (!Take(c)) return false;
      if (c == '#') {
        while (Take(c) && !IsLineEnd(c)) {
        }
        continue;
      }
      if (!IsBlank(c)) break;
    }
    Token += char(c);
    // Peeks before taking, so the character that ends the token is still there for the test below.
    while (FIn.Peek(c) && !IsBlank(c) && c != '#') {
      Take(c);
      Token += char(c);
    }
    // For "255" and a line feed before a binary raster, this takes the line feed, and the next
    // byte read is the first sample.
    if (FIn.Peek(c) && IsBlank(c)) Take(c);
    return true;
  }

  // Decimal integers; anything else raises the conversion error.
  Integer NextInteger() {
    // A missing token and a malformed one fail differently: the first is reported as the end of
    // the data, the second by StrToInt.
    std::string token;
    if (!Next(token)) RaiseDataEnds();
    return rtl::StrToInt(token);
  }

 private:
  bool Take(Byte& c) { return FIn.Next(c); }

  TInputReader& FIn;
};

// Bits per sample: 255 still fits 8, 256 needs 16. Values out of range pass through here as well
// and are refused at the end of ReadHeader.
Integer BitCountOf(Integer maxVal) { return maxVal <= 255 ? 8 : 16; }

// Expects the reader to stand right behind the two magic bytes. An unknown magic, a misplaced P7
// keyword or an inconsistent header returns false, whereas a malformed number raises, and so does
// input that ends within the header of the other kinds.
bool ReadHeader(THeaderTokens& tokens, char magic, const rtl::TFormatSettings& english,
                TPortableMapInfo& info) {
  info = TPortableMapInfo{};
  info.Depth = 1;
  switch (magic) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
      // These headers have no keywords: width, height and, except for bit maps, the maximum follow
      // in this order. Depth stays 1 unless the magic means RGB.
      info.Width = tokens.NextInteger();
      info.Height = tokens.NextInteger();
      if (magic == '1' || magic == '4') {
        info.MaxVal = 1;
        info.BitCount = 1;
        info.TupleType = ttBlackAndWhite;
      } else {
        info.MaxVal = tokens.NextInteger();
        info.BitCount = BitCountOf(info.MaxVal);
        info.TupleType = magic == '2' || magic == '5' ? ttGrayScale : ttRGB;
        if (info.TupleType == ttRGB) info.Depth = 3;
      }
      break;
    case '7': {
      // The keywords in the one order the writers use.
      static constexpr const char* Keys[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL", "TUPLTYPE"};
      std::string token;
      std::string values[5];
      // Each round takes a keyword and its value, such as WIDTH and 640. The values stay strings
      // until ENDHDR has been seen.
      for (Integer i = 0; i < 5; ++i) {
        if (!tokens.Next(token) || token != Keys[i] || !tokens.Next(values[i])) return false;
      }
      if (!tokens.Next(token) || token != "ENDHDR") return false;
      info.HasPAMHeader = true;
      info.Width = rtl::StrToInt(values[0]);
      info.Height = rtl::StrToInt(values[1]);
      info.Depth = rtl::StrToInt(values[2]);
      info.MaxVal = rtl::StrToInt(values[3]);
      info.BitCount = BitCountOf(info.MaxVal);
      // Starts at 1 so that a file cannot select the INVALID entry. A name that matches nothing
      // leaves TupleType as the reset above set it.
      for (Integer i = 1; i < Integer(std::size(TupleTypeNames)); ++i)
        if (rtl::SameText(values[4], TupleTypeNames[i])) info.TupleType = i;
      break;
    }
    case 'F':
    case 'f': {
      info.Width = tokens.NextInteger();
      info.Height = tokens.NextInteger();
      std::string scale;
      if (!tokens.Next(scale)) RaiseDataEnds();
      rtl::Extended value;
      // Only the sign of the scale is used: "1.0" means big-endian, "-1.0" little-endian, and the
      // magnitude is dropped. Text that is no number counts as 0 and so as little-endian.
      if (!rtl::TryStrToFloat(scale, value, english)) value = 0;
      info.IsBigEndian = value > 0;
      // Serves only to pass the range check below; float samples are not scaled.
      info.MaxVal = 1;
      info.TupleType = magic == 'F' ? ttRGBFP : ttGrayScaleFP;
      info.Depth = magic == 'F' ? 3 : 1;
      // For float maps this counts the bits of a whole pixel, 3 times 32 or 32, while for the
      // other kinds it is the bits of one sample. ReadImages recognises float data by a value of
      // 32 or more.
      info.BitCount = magic == 'F' ? 96 : 32;
      break;
    }
    default:
      return false;
  }
  info.Binary = (magic >= '4' && magic <= '7') || magic == 'F' || magic == 'f';
  // 16-bit samples are big-endian whatever ends the header's lines: so
  // netpbm reads them, and no writer we know of stores them otherwise.
  if (info.Binary && magic != 'F' && magic != 'f') info.IsBigEndian = true;

  // Channels per tuple type, in the order of TupleTypeNames: RGB_ALPHA is entry 6 and has 4. Only
  // a P7 header can contradict this table, because the other kinds set type and depth together.
  // ttInvalid is ruled out before the lookup.
  static constexpr Integer DepthOfType[] = {0, 1, 1, 3, 2, 2, 4, 1, 3};
  const bool bitCount = info.BitCount == 1 || info.BitCount == 8 || info.BitCount == 16 ||
                        info.BitCount == 32 || info.BitCount == 96;
  // A maximum of 0 would divide by 0, and more than 16 bits a sample is
  // not a portable map; black and white samples take one byte at most.
  const bool maxVal = info.MaxVal >= 1 && info.MaxVal <= 65535;
  const bool blackAndWhite = info.TupleType == ttBlackAndWhite || info.TupleType == ttBlackAndWhiteAlpha;
  return info.Width > 0 && info.Height > 0 && bitCount && maxVal && info.TupleType != ttInvalid &&
         info.Depth == DepthOfType[info.TupleType] && !(blackAndWhite && info.BitCount > 8);
}

// Bit maps become 8-bit gray, one byte per pixel, since their samples are spread to 0 and 255. The
// caller has passed ReadHeader's checks, so ttInvalid does not arrive here.
TImageDataFormat FormatOf(const TPortableMapInfo& info) {
  const bool wide = info.BitCount == 16;
  switch (info.TupleType) {
    case ttBlackAndWhite:
      return ifGray8;
    case ttGrayScale:
      return wide ? ifGray16 : ifGray8;
    case ttRGB:
      return wide ? ifR16G16B16 : ifR8G8B8;
    case ttBlackAndWhiteAlpha:
      return ifA8Gray8;
    case ttGrayScaleAlpha:
      return wide ? ifA16Gray16 : ifA8Gray8;
    case ttRGBAlpha:
      return wide ? ifA16R16G16B16 : ifA8R8G8B8;
    case ttGrayScaleFP:
      return ifR32F;
    case ttRGBFP:
      return ifB32G32R32F;
    default:
      return ifUnknown;
  }
}

// Text samples: plain PBM digits need no blanks between them.
void ReadTextSamples(TInputReader& in, THeaderTokens& tokens, const TPortableMapInfo& info, TImageData& image) {
  // Counts channels, not pixels. Samples are stored in the order of the file; ReadImages swaps red
  // and blue afterwards.
  const size_t samples = size_t(image.Width) * size_t(image.Height) * size_t(info.Depth);
  Byte* bytes = static_cast<Byte*>(image.Bits);
  Word* words = static_cast<Word*>(image.Bits);
  const bool wide = info.BitCount == 16;
  for (size_t i = 0; i < samples; ++i) {
    Integer value;
    // Bit map digits are taken one by one from the reader, because as a token "0110" would be read
    // as a single number.
    if (info.BitCount == 1) {
      Byte c;
      do {
        if (!in.Next(c)) RaiseDataEnds();
        if (c == '#')
          while (in.Next(c) && !IsLineEnd(c)) {
          }
      } while (IsBlank(c) || c == '#');
      // Digit 0 becomes -1, which as a byte is 255, white; digit 1 becomes 0. The minimum makes
      // the digits 2 to 9 count as 1.
      value = rtl::StrToInt(std::string(1, char(c)));
      // 1 is black.
      bytes[i] = Byte(std::min(value, 1) - 1);
      continue;
    }
    // Negative samples become 0 and too large ones the maximum. As the maximum is at most 255
    // unless the image is wide, the casts below lose nothing.
    value = std::clamp(tokens.NextInteger(), 0, info.MaxVal);
    if (wide)
      words[i] = Word(value);
    else
      bytes[i] = Byte(value);
  }
}

// Stretches samples from 0..MaxVal to the full range of 8 or 16 bits, alpha included. With a
// maximum of 15, a sample of 7 becomes 7 * 255 / 15 = 119. It compares and multiplies whole words,
// so it has to run after their bytes have been put in machine order.
void ScaleSamples(const TPortableMapInfo& info, TImageData& image) {
  const size_t samples = size_t(image.Width) * size_t(image.Height) * size_t(info.Depth);
  const Cardinal maxVal = Cardinal(info.MaxVal);
  if (info.BitCount == 16) {
    Word* p = static_cast<Word*>(image.Bits);
    // The minimum matters for binary rasters, whose samples were not clamped on reading. It also
    // bounds the product: 65535 * 65535 is 4294836225, which still fits 32 unsigned bits.
    for (size_t i = 0; i < samples; ++i) p[i] = Word(std::min<Cardinal>(p[i], maxVal) * 65535 / maxVal);
  } else {
    Byte* p = static_cast<Byte*>(image.Bits);
    for (size_t i = 0; i < samples; ++i) p[i] = Byte(std::min<Cardinal>(p[i], maxVal) * 255 / maxVal);
  }
}

// High byte first, as ReadImages expects 16-bit samples: 0x1234 goes out as 0x12, 0x34.
void PutBigEndian16(TOutputWriter& out, Word v) {
  out.Put(Byte(v >> 8));
  out.Put(Byte(v));
}

}  // namespace

// ---------------------------------------------------------------------------
// TPortableMapFileFormat

void TPortableMapFileFormat::DescribeFormat() {
  // The subclasses call this before they set their own values. The English settings let ReadHeader
  // parse the scale of a float map with a decimal point whatever the user's locale, and binary
  // output is the default.
  inherited::DescribeFormat();
  GetEnglishFormatSettings(FUSFmt);
  FSaveBinary = 1;
}

// Three bytes are enough, though four are asked for. The blank after the magic keeps other data
// that happens to begin with, say, "P6" from matching. Only this test looks at FIdNumbers:
// ReadImages accepts whatever magic ReadHeader knows, whichever subclass it is called on.
Boolean TPortableMapFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  char id[4];
  const Integer read = PeekBytes(GetCurrentIO(), Handle, id, 4);
  return read >= 3 && id[0] == 'P' && (id[1] == FIdNumbers[0] || id[1] == FIdNumbers[1]) &&
         IsBlank(Byte(id[2]));
}

Boolean TPortableMapFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  // Until it is dismissed, each way out of this method, by return or exception, frees the image.
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  TInputReader in(io, Handle);
  Byte magic[2];
  in.ReadExactly(magic, 2);
  if (magic[0] != 'P') return false;
  THeaderTokens tokens(in);
  TPortableMapInfo info;
  if (!ReadHeader(tokens, char(magic[1]), FUSFmt, info)) return false;
  const TImageDataFormat format = FormatOf(info);

  // What the header announces is checked against the data that is left
  // before the image is made: a text sample takes a byte at least.
  Int64 needed = SizeProduct({info.Width, info.Height, info.Depth});
  // A packed bit map pads each row to whole bytes, so a width of 10 takes 2 bytes per row. The
  // other binary maps take as many bytes per pixel as the image format, which is why their raster
  // can be read straight into the image below.
  if (info.Binary)
    needed = info.BitCount == 1
                 ? SizeProduct({(Int64(info.Width) + 7) / 8, info.Height})
                 : SizeProduct({info.Width, info.Height, imaging::GetFormatInfo(format)->BytesPerPixel});
  if (needed > in.Remaining()) RaiseDataEnds();
  CreateImageOrRaise(info.Width, info.Height, format, image);

  if (!info.Binary) {
    ReadTextSamples(in, tokens, info, image);
    // The blanks after the last sample end the text: the input is left
    // where whatever follows it (another map, say) begins.
    Byte c;
    while (in.Peek(c) && IsBlank(c)) in.Next(c);
  } else if (info.BitCount == 1) {
    // Rows are read one at a time because each starts on a byte boundary. After expansion a pixel
    // is 0 or 1, and subtracting 1 turns these into 255 for white and 0 for black.
    const size_t rowBytes = (size_t(info.Width) + 7) / 8;
    std::vector<Byte> row(rowBytes);
    Byte* dst = static_cast<Byte*>(image.Bits);
    for (Integer y = 0; y < info.Height; ++y, dst += info.Width) {
      in.ReadExactly(row.data(), rowBytes);
      Expand1BitPixels(row.data(), dst, info.Width, false, Integer(rowBytes), 1);
      for (Integer x = 0; x < info.Width; ++x) dst[x] = Byte(dst[x] - 1);
    }
  } else {
    in.ReadExactly(image.Bits, size_t(image.Size));
    const size_t count = size_t(image.Size);
    Byte* bytes = static_cast<Byte*>(image.Bits);
    // Float data is swapped in units of 4 bytes, one per channel, although BitCount may say 96.
    if (info.BitCount >= 32) {
      if (info.IsBigEndian) SwapEndianLongWordArray(image.Bits, Integer(count / 4));
    } else if (info.BitCount == 16) {
      if (info.IsBigEndian) SwapEndianWordArray(image.Bits, Integer(count / 2));
    }
    // Only P7 maps get here with these types, and in them 1 is white, the reverse of a bit map.
    // Negating gives 255 for 1 and leaves 0 alone; an alpha sample is widened in the same way.
    if (info.TupleType == ttBlackAndWhite || info.TupleType == ttBlackAndWhiteAlpha)
      for (size_t i = 0; i < count; ++i) bytes[i] = Byte(-bytes[i]);
  }
  // Input taken ahead goes back to the handle, so that a following map can be read from its first
  // byte.
  in.GiveBack();

  // The file has red first, the image blue.
  if (info.TupleType == ttRGB || info.TupleType == ttRGBAlpha) SwapImageChannels(image, 0, 2);
  const bool scaled = info.TupleType == ttGrayScale || info.TupleType == ttRGB ||
                      info.TupleType == ttGrayScaleAlpha || info.TupleType == ttRGBAlpha;
  // Skipped if the maximum already fills the sample: 255 + 1 equals 1 << 8, and 65535 + 1 equals 1
  // << 16. A maximum of 100 needs scaling.
  if (scaled && info.MaxVal + 1 != (1 << info.BitCount)) ScaleSamples(info, image);
  // Float maps store the bottom row first.
  if (info.TupleType == ttGrayScaleFP || info.TupleType == ttRGBFP) FlipImage(image);
  // From here on the caller owns the image.
  freeOnFailure.Dismiss();
  return true;
}

// Image must already be in one of the formats the calling subclass supports, and Magic must suit
// it, since nothing is converted here. The magic selects the header and the way samples are
// written.
void TPortableMapFileFormat::SaveMap(TImagingHandle Handle, const TImageData& Image, char Magic) {
  const TDataFormatInfo* fmt = imaging::GetFormatInfo(Image.Format);
  const Integer channels = fmt->ChannelCount;
  // Bits per channel: ifR16G16B16 has 6 bytes in 3 channels, hence 16.
  const Integer bitCount = fmt->BytesPerPixel / channels * 8;
  const bool pfm = Magic == 'F' || Magic == 'f';
  Integer tupleType;
  if (pfm)
    tupleType = Magic == 'F' ? ttRGBFP : ttGrayScaleFP;
  else if (fmt->HasGray)
    tupleType = fmt->HasAlpha ? ttGrayScaleAlpha : ttGrayScale;
  else
    tupleType = fmt->HasAlpha ? ttRGBAlpha : ttRGB;
  // Gives 255 or 65535. Float maps must not take the shift, as their 32 bits per channel would
  // shift by the full width of the operand.
  const Integer maxVal = pfm ? 1 : Integer((1u << bitCount) - 1);

  TOutputWriter out(GetCurrentIO(), Handle);
  out.Write(std::string("P") + Magic + "\n");
  if (Magic == '7') {
    // ReadHeader accepts the keywords in just this order, so the two must be changed together.
    out.Write(rtl::Format("%s %d\n", {"WIDTH", Image.Width}));
    out.Write(rtl::Format("%s %d\n", {"HEIGHT", Image.Height}));
    out.Write(rtl::Format("%s %d\n", {"DEPTH", channels}));
    out.Write(rtl::Format("%s %d\n", {"MAXVAL", maxVal}));
    out.Write(rtl::Format("%s %s\n", {"TUPLTYPE", TupleTypeNames[tupleType]}));
    out.Write(std::string("ENDHDR\n"));
  } else {
    out.Write(rtl::Format("%d\n%d\n", {Image.Width, Image.Height}));
    // Float maps have no maximum; their third line is the scale, whose minus sign announces
    // little-endian data.
    if (tupleType == ttGrayScale || tupleType == ttRGB) out.Write(rtl::Format("%d\n", {maxVal}));
    if (pfm) out.Write(std::string("-1.0\n"));
  }

  const Integer width = Image.Width, height = Image.Height;
  const Integer bpp = fmt->BytesPerPixel;
  const Byte* bits = static_cast<const Byte*>(Image.Bits);
  const size_t rowBytes = size_t(width) * size_t(bpp);
  const bool text = Magic == '2' || Magic == '3';
  if (pfm) {
    // Little-endian floats, the bottom row first.
    for (Integer y = height - 1; y >= 0; --y) out.Write(bits + size_t(y) * rowBytes, rowBytes);
  } else if (text) {
    Integer lineLength = 0;
    const size_t pixels = size_t(width) * size_t(height);
    for (size_t i = 0; i < pixels; ++i) {
      const Byte* p = bits + i * size_t(bpp);
      // Reads channel k of the current pixel. Memory holds blue, green, red, so colour is printed
      // as samples 2, 1, 0, while gray prints its only sample.
      auto sample = [&](Integer k) { return bitCount == 16 ? Integer(GetWordLE(p + 2 * k)) : Integer(p[k]); };
      const std::string item = fmt->HasGray ? rtl::Format("%d ", {sample(0)})
                                            : rtl::Format("%d %d %d ", {sample(2), sample(1), sample(0)});
      out.Write(item);
      lineLength += Integer(item.size());
      // The break follows the item that carries the line past the limit, so a pixel is never split
      // over two lines.
      if (lineLength > MaxTextLine) {
        out.Put('\n');
        lineLength = 0;
      }
    }
  } else if (fmt->HasGray) {
    // Gray, with or without alpha, has the same sample order in memory and file. With 8 bits the
    // block can be written as it is; with 16 bits each word, alpha included, only has its bytes
    // reversed.
    if (bitCount == 8) {
      out.Write(bits, size_t(Image.Size));
    } else {
      for (size_t i = 0; i < size_t(Image.Size) / 2; ++i) PutBigEndian16(out, GetWordLE(bits + 2 * i));
    }
  } else {
    const size_t pixels = size_t(width) * size_t(height);
    const Integer sampleBytes = bitCount / 8;
    for (size_t i = 0; i < pixels; ++i) {
      const Byte* p = bits + i * size_t(bpp);
      // Memory holds B, G, R (A); the file R, G, B (A).
      static constexpr Integer Order[] = {2, 1, 0, 3};
      // Three-channel images use only the first three entries of Order and so never reach alpha.
      // In a 16-bit pixel red is written first, from byte offset 2 * 2 = 4.
      for (Integer c = 0; c < channels; ++c) {
        const Byte* s = p + Order[c] * sampleBytes;
        if (sampleBytes == 1)
          out.Put(*s);
        else
          PutBigEndian16(out, GetWordLE(s));
      }
    }
  }
  out.Flush();
}

// Common to the formats whose magic depends only on text or binary output. It returns false, with
// nothing written, if the image cannot be made savable.
Boolean TPortableMapFileFormat::WriteWithMagic(TImagingHandle Handle, const TDynImageDataArray& Images,
                                               Integer Index, char TextMagic, char BinaryMagic,
                                               Integer OptionId) {
  TSavableImage copy;
  if (!MakeSavable(Images[size_t(Index)], copy.Image, copy.MustFree)) return false;
  TImageData& image = copy.Image;
  // A negative OptionId means the format has no such option and is written in binary, as PAM does.
  const bool binary = OptionId < 0 || OptionValue(OptionId, FSaveBinary) != 0;
  SaveMap(Handle, image, binary ? BinaryMagic : TextMagic);
  return true;
}

// ---------------------------------------------------------------------------
// The five formats

void TPBMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Bit Map";
  FFeatures = {ffLoad};
  // The text form comes first, the binary form second; MatchesContent accepts either.
  FIdNumbers[0] = '1';
  FIdNumbers[1] = '4';
  SetMasks("*.pbm");
}

void TPGMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Gray Map";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifGray8, ifGray16};
  FIdNumbers[0] = '2';
  FIdNumbers[1] = '5';
  SetMasks("*.pgm");
  // The option is tied to the address of the member, the same one that WriteImages hands on
  // through WriteWithMagic.
  RegisterOption(ImagingPGMSaveBinary, &FSaveBinary);
}

// Gray is judged by bytes per channel, so 8-bit gray with alpha, 2 bytes in 2 channels, still
// gives ifGray8. Colour is judged by the whole pixel: up to 4 bytes gives 8 bits, and more, such
// as the 6 of ifR16G16B16, gives 16. Neither target has alpha, so it is lost.
void TPGMFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  if (Info.IsFloat || (Info.HasGray && Info.BytesPerPixel / Info.ChannelCount > 1))
    format = ifGray16;
  else if (Info.HasGray)
    format = ifGray8;
  else
    format = Info.BytesPerPixel < 5 ? ifGray8 : ifGray16;
  ChangeImageFormat(Image, format);
}

Boolean TPGMFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images, Integer Index) {
  return WriteWithMagic(Handle, Images, Index, '2', '5', ImagingPGMSaveBinary);
}

void TPPMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Pixel Map";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifR8G8B8, ifR16G16B16};
  FIdNumbers[0] = '3';
  FIdNumbers[1] = '6';
  SetMasks("*.ppm");
  RegisterOption(ImagingPPMSaveBinary, &FSaveBinary);
}

// Chooses the depth by the same limits as the gray map, but the target is colour even for gray
// input.
void TPPMFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  if (Info.IsFloat || (Info.HasGray && Info.BytesPerPixel / Info.ChannelCount > 1))
    format = ifR16G16B16;
  else if (Info.HasGray)
    format = ifR8G8B8;
  else
    format = Info.BytesPerPixel < 5 ? ifR8G8B8 : ifR16G16B16;
  ChangeImageFormat(Image, format);
}

Boolean TPPMFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images, Integer Index) {
  return WriteWithMagic(Handle, Images, Index, '3', '6', ImagingPPMSaveBinary);
}

void TPAMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Arbitrary Map";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifGray8,  ifA8Gray8,  ifGray16,       ifA16Gray16,
                       ifR8G8B8, ifA8R8G8B8, ifR16G16B16,    ifA16R16G16B16};
  // There is only the binary form, so both entries are the same.
  FIdNumbers[0] = '7';
  FIdNumbers[1] = '7';
  SetMasks("*.pam");
}

// The one integer map here that can keep alpha. Floats are tested first, so even a gray float
// image becomes 16-bit colour, and other gray images go to 16 bits whatever their depth.
void TPAMFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  TImageDataFormat format;
  if (Info.IsFloat)
    format = Info.HasAlpha ? ifA16R16G16B16 : ifR16G16B16;
  else if (Info.HasGray)
    format = Info.HasAlpha ? ifA16Gray16 : ifGray16;
  else if (Info.BytesPerPixel <= 4)
    format = Info.HasAlpha ? ifA8R8G8B8 : ifR8G8B8;
  else
    format = Info.HasAlpha ? ifA16R16G16B16 : ifR16G16B16;
  ChangeImageFormat(Image, format);
}

Boolean TPAMFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images, Integer Index) {
  return WriteWithMagic(Handle, Images, Index, '7', '7', -1);
}

void TPFMFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Portable Float Map";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifR32F, ifB32G32R32F};
  FIdNumbers[0] = 'F';
  FIdNumbers[1] = 'f';
  SetMasks("*.pfm");
}

// An indexed image goes to colour even with a single channel, because its palette may hold
// colours. Gray with alpha has two channels and therefore becomes colour too.
void TPFMFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info) {
  ChangeImageFormat(Image, Info.ChannelCount > 1 || Info.IsIndexed ? ifB32G32R32F : ifR32F);
}

// Does not use WriteWithMagic, since the magic follows from the pixel format and not from an
// option. It can be chosen only after MakeSavable, which may have changed that format.
Boolean TPFMFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images, Integer Index) {
  TSavableImage copy;
  if (!MakeSavable(Images[size_t(Index)], copy.Image, copy.MustFree)) return false;
  TImageData& image = copy.Image;
  SaveMap(Handle, image, image.Format == ifR32F ? 'f' : 'F');
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingPortableMaps() {
  // Only the five concrete formats are registered; the base class sets no magic characters or file
  // masks of its own.
  RegisterFileFormatClass(&TPBMFileFormat::StaticClass());
  RegisterFileFormatClass(&TPGMFileFormat::StaticClass());
  RegisterFileFormatClass(&TPPMFileFormat::StaticClass());
  RegisterFileFormatClass(&TPAMFileFormat::StaticClass());
  RegisterFileFormatClass(&TPFMFileFormat::StaticClass());
}
void FinalizeImagingPortableMaps() {}

}  // namespace imaging
