#include "imaging/ImagingRadiance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

RTL_IMPLEMENT_CLASS(imaging::THdrFileFormat)

namespace imaging {

namespace {

constexpr Integer MaxHeaderLines = 16;
constexpr Integer MinRleWidth = 8;
constexpr Integer MaxRleWidth = 0x7FFF;  // the scanline header holds 15 bits
constexpr Integer MaxRun = 127;
constexpr Integer MinRun = 4;

struct THdrHeader {
  Integer Width = 0;   // negative: columns right to left
  Integer Height = 0;  // negative: rows top to bottom
  bool Xyz = false;
};

bool ParseInteger(const std::string& Text, Integer& Value) {
  return rtl::TryStrToInt(rtl::Trim(Text), Value);
}

// The resolution line "?Y h ?X w".
bool ParseResolution(const std::string& Line, THdrHeader& Header) {
  const size_t x = Line.find('X', 2);
  if (x == std::string::npos || x < 4 || x + 2 > Line.size()) return false;
  Integer height, width;
  if (!ParseInteger(Line.substr(3, x - 4), height) || !ParseInteger(Line.substr(x + 1), width))
    return false;
  Header.Height = Line[0] == '-' ? -height : height;
  Header.Width = Line[x - 1] == '-' ? -width : width;
  return true;
}

enum TLineEnd { leNone, leLF, leCR, leCRLF };

// One header line, read up to its end and not a byte further: the
// scanlines follow the last line at once, and their first byte may well be
// 10 or 13. A CR is followed by the LF of a CR LF only when PassLF says the
// header's lines end so; false at the end of the data or on a line too long
// for a header.
bool ReadHeaderLine(const TIOCallbacks& io, TImagingHandle h, std::string& Line, bool PassLF, TLineEnd& End) {
  constexpr size_t MaxLine = 1024;
  Line.clear();
  End = leNone;
  Byte c;
  while (Line.size() < MaxLine && io.Read(h, &c, 1) == 1) {
    if (c == '\n') {
      End = leLF;
      return true;
    }
    if (c == '\r') {
      End = leCR;
      if (PassLF) {
        if (io.Read(h, &c, 1) != 1) return true;
        if (c == '\n')
          End = leCRLF;
        else
          io.Seek(h, -1, smFromCurrent);
      }
      return true;
    }
    Line += char(c);
  }
  return false;
}

// The header lines up to the resolution line; false when it is invalid.
bool ReadHeader(const TIOCallbacks& io, TImagingHandle h, TMetadata* metadata, THdrHeader& header) {
  rtl::TFormatSettings english;
  GetEnglishFormatSettings(english);
  std::string line;
  // The signature's line end tells whether a CR is followed by an LF: after
  // the resolution line that byte would be a pixel's.
  TLineEnd firstEnd = leNone, end;
  for (Integer i = 0; i < MaxHeaderLines; ++i) {
    if (!ReadHeaderLine(io, h, line, firstEnd != leCR, end)) return false;
    if (i == 0) firstEnd = end;
    if (line.empty() || line[0] == '#' || line[0] == '!') continue;
    const size_t equals = line.find('=');
    const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    if (MatchesWildcard(line, "Format=*", false)) {
      if (value == "32-bit_rle_rgbe")
        header.Xyz = false;
      else if (value == "32-bit_rle_xyze")
        header.Xyz = true;
      else
        return false;
    } else if (MatchesWildcard(line, "Gamma=*", false) || MatchesWildcard(line, "Exposure=*", false)) {
      rtl::Extended number;
      const char* id = equals == 5 ? "Gamma" : "Exposure";
      if (rtl::TryStrToFloat(value, number, english)) metadata->SetMetaItem(id, rtl::Variant(double(number)));
    } else if (MatchesWildcard(line, "?Y * ?X *", false)) {
      return ParseResolution(line, header);
    }
  }
  return false;
}

[[noreturn]] void RaiseCorruptScanline() { RaiseImagingError("Corrupt run-length data in a scanline."); }

// One component of a run-length scanline into every fourth byte of Dst.
void DecodeComponent(TInputReader& in, Byte* dst, Integer width) {
  Integer x = 0;
  while (x < width) {
    Byte count, value;
    if (!in.Next(count)) RaiseDataEnds();
    if (count > 128) {
      const Integer run = count - 128;
      if (run > width - x) RaiseCorruptScanline();
      if (!in.Next(value)) RaiseDataEnds();
      for (Integer i = 0; i < run; ++i, ++x) dst[size_t(x) * 4] = value;
    } else {
      // A count of 0 would never get to the end of the scanline.
      if (count == 0 || count > width - x) RaiseCorruptScanline();
      for (Integer i = 0; i < count; ++i, ++x) {
        if (!in.Next(value)) RaiseDataEnds();
        dst[size_t(x) * 4] = value;
      }
    }
  }
}

// The n bytes of one component as run and literal packets.
void EncodeComponent(const Byte* data, Integer n, std::vector<Byte>& out) {
  Integer cur = 0;
  while (cur < n) {
    Integer begRun = cur, runCount = 0, oldRunCount = 0;
    while (runCount < MinRun && begRun < n) {
      begRun += runCount;
      oldRunCount = runCount;
      runCount = 1;
      while (begRun + runCount < n && runCount < MaxRun && data[begRun] == data[begRun + runCount])
        ++runCount;
    }
    // A short run right at the start goes out as a run as well.
    if (oldRunCount > 1 && oldRunCount == begRun - cur) {
      out.push_back(Byte(128 + oldRunCount));
      out.push_back(data[cur]);
      cur = begRun;
    }
    while (cur < begRun) {
      const Integer literal = std::min(128, begRun - cur);
      out.push_back(Byte(literal));
      out.insert(out.end(), data + cur, data + cur + literal);
      cur += literal;
    }
    if (runCount >= MinRun) {
      out.push_back(Byte(128 + runCount));
      out.push_back(data[begRun]);
      cur += runCount;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void RgbeToFloat(TRgbe Pixel, Single& R, Single& G, Single& B) {
  if (Pixel.E == 0) {
    R = G = B = 0;
    return;
  }
  // Mantissa / 256: what the format's writers mean, so reading and writing
  // an unchanged value gives back the same bytes.
  const Integer exponent = Integer(Pixel.E) - (128 + 8);
  R = Single(std::ldexp(double(Pixel.R), exponent));
  G = Single(std::ldexp(double(Pixel.G), exponent));
  B = Single(std::ldexp(double(Pixel.B), exponent));
}

TRgbe FloatToRgbe(Single R, Single G, Single B) {
  // RGBE holds neither negative nor endless values: they clamp to 0 and to
  // the largest float, so no product below leaves the integers.
  auto finite = [](Single v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, FLT_MAX); };
  R = finite(R);
  G = finite(G);
  B = finite(B);
  const Single v = std::max({R, G, B});
  if (v < 1e-32f) return {0, 0, 0, 0};
  Integer e;
  const double m = std::frexp(double(v), &e);
  const double scale = m * 256.0 / double(v);
  auto mantissa = [scale](Single c) { return ClampToByte(Integer(std::nearbyint(double(c) * scale))); };
  return {mantissa(R), mantissa(G), mantissa(B), ClampToByte(e + 128)};
}

void THdrFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Radiance HDR/RGBE";
  FFeatures = {ffLoad, ffSave};
  FSupportedFormats = {ifR32G32B32F};
  SetMasks("*.hdr");
}

Boolean THdrFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  char id[10];
  if (PeekBytes(GetCurrentIO(), Handle, id, 10) < 10) return false;
  return std::memcmp(id, "#?RADIANCE", 10) == 0 || std::memcmp(id, "#?RGBE", 6) == 0;
}

void THdrFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo&) {
  ChangeImageFormat(Image, ifR32G32B32F);
}

Boolean THdrFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean) {
  const TIOCallbacks& io = GetCurrentIO();
  Images.assign(1, TImageData{});
  TImageData& image = Images[0];
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  THdrHeader header;
  if (!ReadHeader(io, Handle, Metadata(), header)) RaiseImagingError("Bad HDR/RGBE header format.");
  if (header.Xyz) RaiseImagingError("XYZ color space not supported.");
  const Integer width = std::abs(header.Width), height = std::abs(header.Height);
  if (width == 0 || height == 0 || header.Width == INT32_MIN || header.Height == INT32_MIN)
    RaiseImagingError("Bad HDR/RGBE header format.");

  // The coding is decided by the first scanline.
  Byte first[4] = {};
  const bool rle = width >= MinRleWidth && width <= 524287 &&
                   PeekBytes(io, Handle, first, 4) == 4 && first[0] == 2 && first[1] == 2 &&
                   first[2] < 128;
  // The least data the scanlines can take, checked before allocating.
  const Int64 packets = (Int64(width) + MaxRun - 1) / MaxRun;
  RequireBytes(io, Handle, rle ? SizeProduct({height, 4 + 4 * 2 * packets}) : SizeProduct({width, height, 4}));
  CreateImageOrRaise(width, height, ifR32G32B32F, image);

  std::vector<Byte> scanline(size_t(width) * 4);
  TInputReader in(io, Handle);
  Single* dst = static_cast<Single*>(image.Bits);
  for (Integer y = 0; y < height; ++y) {
    if (rle) {
      Byte start[4];
      in.ReadExactly(start, 4);
      if ((Integer(start[2]) << 8) + start[3] != width) RaiseImagingError("Wrong scanline width.");
      for (Integer c = 0; c < 4; ++c) DecodeComponent(in, scanline.data() + c, width);
    } else {
      in.ReadExactly(scanline.data(), scanline.size());
    }
    for (Integer x = 0; x < width; ++x, dst += 3) {
      const Byte* p = scanline.data() + size_t(x) * 4;
      // R32G32B32F holds blue first.
      RgbeToFloat({p[0], p[1], p[2], p[3]}, dst[2], dst[1], dst[0]);
    }
  }
  in.GiveBack();

  if (header.Width < 0) MirrorImage(image);
  if (header.Height > 0) FlipImage(image);
  freeOnFailure.Dismiss();
  return true;
}

Boolean THdrFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer Index) {
  TSavableImage copy;
  if (!MakeSavable(Images[size_t(Index)], copy.Image, copy.MustFree)) return false;
  TImageData& image = copy.Image;

  TOutputWriter out(GetCurrentIO(), Handle);
  out.Write(std::string("#?RADIANCE\n#Made with Tesselor Imaging Library\nFORMAT=32-bit_rle_rgbe\n\n"));
  out.Write(rtl::Format("-Y %d +X %d\n", {image.Height, image.Width}));

  // Scanlines the 15-bit width of a run-length header cannot announce, and
  // those too narrow to be read as run-length coded, are written flat.
  const Integer width = image.Width;
  const bool rle = width >= MinRleWidth && width <= MaxRleWidth;
  std::vector<Byte> components(size_t(width) * 4), packets;
  const Single* src = static_cast<const Single*>(image.Bits);
  for (Integer y = 0; y < image.Height; ++y) {
    for (Integer x = 0; x < width; ++x, src += 3) {
      const TRgbe p = FloatToRgbe(src[2], src[1], src[0]);
      if (rle) {
        components[size_t(x)] = p.R;
        components[size_t(width + x)] = p.G;
        components[size_t(2 * width + x)] = p.B;
        components[size_t(3 * width + x)] = p.E;
      } else {
        const Byte bytes[4] = {p.R, p.G, p.B, p.E};
        std::memcpy(components.data() + size_t(x) * 4, bytes, 4);
      }
    }
    if (rle) {
      packets.clear();
      const Byte start[4] = {2, 2, Byte(width >> 8), Byte(width & 0xFF)};
      packets.insert(packets.end(), start, start + 4);
      for (Integer c = 0; c < 4; ++c) EncodeComponent(components.data() + size_t(c) * width, width, packets);
      out.Write(packets.data(), packets.size());
    } else {
      out.Write(components.data(), components.size());
    }
  }
  out.Flush();
  return true;
}

// ---------------------------------------------------------------------------

void InitializeImagingRadiance() { RegisterFileFormatClass(&THdrFileFormat::StaticClass()); }
void FinalizeImagingRadiance() {}

}  // namespace imaging
