#include "imaging/ImagingGif.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/ImagingIO.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TGIFFileFormat)

namespace imaging {

namespace {

constexpr Byte BlockExtension = 0x21;
constexpr Byte BlockImage = 0x2C;
constexpr Byte BlockTrailer = 0x3B;
constexpr Byte LabelGraphicControl = 0xF9;
constexpr Byte LabelComment = 0xFE;
constexpr Byte LabelApplication = 0xFF;
constexpr Byte LabelPlainText = 0x01;
constexpr Integer MaxGifSide = 65535;  // the 16-bit sides of the screen and the frames

[[noreturn]] void RaiseLzw() { RaiseImagingError("Error when decoding GIF LZW data"); }

}  // namespace

// ---------------------------------------------------------------------------
// LZW

namespace gif {

Integer NextInterlacedRow(Integer Row, Integer Height, Integer& Pass) {
  static constexpr Integer step[4] = {8, 8, 4, 2};
  Row += step[Pass & 3];
  if (Row < Height) return Row;
  switch (Pass) {
    case 0:
      if (Height > 4) {
        Pass = 1;
        return 4;
      }
      [[fallthrough]];
    case 1:
      if (Height > 2) {
        Pass = 2;
        return 2;
      }
      Pass = 3;
      return 1;
    case 2:
      Pass = 3;
      return 1;
    default:
      return Row;
  }
}

void DecodeGifLzw(const Byte* Data, size_t Size, Byte* Pixels, Boolean Interlaced, Integer Width,
                  Integer Height) {
  if (Size < 1) RaiseLzw();
  const Integer minCodeSize = Data[0];
  if (minCodeSize < 2 || minCodeSize > 9) RaiseLzw();
  // The tables start zeroed: a chain through an entry never written reads
  // zeros rather than stale memory.
  std::unique_ptr<Word[]> prefix(new Word[4096]());
  std::unique_ptr<Byte[]> suffix(new Byte[4096]());
  std::unique_ptr<Byte[]> stack(new Byte[4097]);

  const Integer clearCode = 1 << minCodeSize;
  const Integer endCode = clearCode + 1;
  const Integer literalMask = clearCode - 1;
  Integer codeWidth = minCodeSize + 1;
  Integer capacity = 1 << codeWidth;
  Integer nextCode = clearCode + 2;
  bool tableFull = false;

  // Codes least significant bit first across the sub-blocks; the end of the
  // data reads as the end code.
  size_t pos = 1, blockLeft = 0;
  Cardinal window = 0;
  Integer windowBits = 0;
  auto readCode = [&]() -> Integer {
    while (windowBits < codeWidth) {
      if (blockLeft == 0) {
        if (pos >= Size) return endCode;
        blockLeft = Data[pos++];
        if (blockLeft == 0) return endCode;
      }
      if (pos >= Size) return endCode;
      window |= Cardinal(Data[pos++]) << windowBits;
      windowBits += 8;
      --blockLeft;
    }
    const Integer code = Integer(window & ((1u << codeWidth) - 1));
    window >>= codeWidth;
    windowBits -= codeWidth;
    return code;
  };

  Integer x = 0, y = 0, pass = 0;
  Byte* row = Pixels;
  bool done = false;
  auto output = [&](Byte Pixel) {
    if (done) return;
    row[x] = Pixel;
    if (++x == Width) {
      x = 0;
      y = Interlaced ? NextInterlacedRow(y, Height, pass) : y + 1;
      if (y >= Height) {
        done = true;
        return;
      }
      row = Pixels + size_t(y) * size_t(Width);
    }
  };

  Integer oldCode = -1;
  Byte firstChar = 0;
  while (!done) {
    Integer code = readCode();
    if (code == endCode) break;
    if (code == clearCode) {
      codeWidth = minCodeSize + 1;
      capacity = 1 << codeWidth;
      nextCode = clearCode + 2;
      tableFull = false;
      code = readCode();
      if (code == endCode) break;
      oldCode = code;
      firstChar = Byte(code & literalMask);
      output(firstChar);
      continue;
    }
    if (oldCode < 0) {
      // Data that does not start with a clear code: a literal starts it.
      if (code >= clearCode) RaiseLzw();
      oldCode = code;
      firstChar = Byte(code);
      output(firstChar);
      continue;
    }
    // A code past the next free one names no string: the data is corrupt.
    if (code > nextCode || (code == nextCode && tableFull)) RaiseLzw();
    Integer top = 0;
    Integer current = code;
    if (code == nextCode) {
      stack[top++] = firstChar;
      current = oldCode;
    }
    while (current > literalMask) {
      if (top >= 4096) RaiseLzw();
      stack[top++] = suffix[current];
      current = prefix[current];
    }
    firstChar = Byte(current);
    stack[top++] = firstChar;
    while (top > 0) output(stack[--top]);
    if (!tableFull) {
      prefix[nextCode] = Word(oldCode);
      suffix[nextCode] = firstChar;
      ++nextCode;
      if (nextCode >= capacity) {
        if (codeWidth < 12) {
          ++codeWidth;
          capacity <<= 1;
        } else {
          tableFull = true;
        }
      }
    }
    oldCode = code;
  }
}

namespace {

// Packs codes least significant bit first into 255-byte sub-blocks.
class TCodeWriter {
 public:
  explicit TCodeWriter(std::vector<Byte>& Out) : FOut(Out) {}
  void Put(Integer Code, Integer Width) {
    FWindow |= Cardinal(Code) << FBits;
    FBits += Width;
    while (FBits >= 8) {
      PutByte(Byte(FWindow));
      FWindow >>= 8;
      FBits -= 8;
    }
  }
  void Finish() {
    if (FBits > 0) PutByte(Byte(FWindow));
    FWindow = 0;
    FBits = 0;
    if (FCount > 0) FlushBlock();
    FOut.push_back(0);
  }

 private:
  void PutByte(Byte B) {
    FBlock[FCount++] = B;
    if (FCount == 255) FlushBlock();
  }
  void FlushBlock() {
    FOut.push_back(Byte(FCount));
    FOut.insert(FOut.end(), FBlock, FBlock + FCount);
    FCount = 0;
  }
  std::vector<Byte>& FOut;
  Byte FBlock[255] = {};
  Integer FCount = 0;
  Cardinal FWindow = 0;
  Integer FBits = 0;
};

constexpr Integer HashSize = 17777;

struct THashEntry {
  Word Prefix;
  Word Code;
  Byte Suffix;
};

}  // namespace

std::vector<Byte> EncodeGifLzw(const Byte* Pixels, Boolean Interlaced, Integer BitsPerPixel,
                               Integer Height, Integer Width) {
  std::vector<Byte> out;
  const Integer minCodeSize = BitsPerPixel == 1 ? 2 : BitsPerPixel;
  out.push_back(Byte(minCodeSize));
  TCodeWriter writer(out);
  const Integer clearCode = 1 << minCodeSize;
  const Integer endCode = clearCode + 1;
  Integer codeWidth = minCodeSize + 1;
  Integer capacity = 1 << codeWidth;
  Integer lastCode = endCode;

  std::vector<THashEntry*> slots(HashSize, nullptr);
  std::unique_ptr<THashEntry[]> entries(new THashEntry[4096]);
  Integer usedEntries = 0;
  auto resetTable = [&] {
    std::fill(slots.begin(), slots.end(), nullptr);
    usedEntries = 0;
    codeWidth = minCodeSize + 1;
    capacity = 1 << codeWidth;
    lastCode = endCode;
  };

  writer.Put(clearCode, codeWidth);
  bool hasString = false;
  Integer stringCode = 0, stringLength = 0;
  Cardinal hash = 0;
  Integer y = 0, pass = 0;
  for (Integer rows = 0; rows < Height; ++rows) {
    const Byte* row = Pixels + size_t(y) * size_t(Width);
    for (Integer x = 0; x < Width; ++x) {
      const Integer p = row[x];
      if (!hasString) {
        hash = Cardinal(p * 301 + 903) % HashSize;
        stringCode = p;
        stringLength = 1;
        hasString = true;
        continue;
      }
      const Integer length = stringLength + 1;
      hash = Cardinal((Int64(p + length + 4) * hash) % HashSize);
      THashEntry* entry;
      while ((entry = slots[hash]) != nullptr && (entry->Prefix != stringCode || entry->Suffix != p))
        hash = hash == HashSize - 1 ? 0 : hash + 1;
      if (entry) {
        stringCode = entry->Code;
        stringLength = length;
        continue;
      }
      writer.Put(stringCode, codeWidth);
      ++lastCode;
      THashEntry& fresh = entries[usedEntries++];
      fresh = {Word(stringCode), Word(lastCode), Byte(p)};
      slots[hash] = &fresh;
      hash = Cardinal(p * 301 + 903) % HashSize;
      stringCode = p;
      stringLength = 1;
      if (lastCode == capacity) {
        capacity <<= 1;
        ++codeWidth;
      } else if (lastCode > 4093) {
        writer.Put(p, codeWidth);
        writer.Put(clearCode, codeWidth);
        resetTable();
        hasString = false;
      }
    }
    y = Interlaced ? gif::NextInterlacedRow(y, Height, pass) : y + 1;
  }
  if (hasString) {
    writer.Put(stringCode, codeWidth);
    // The reader adds an entry for this last code too, and may widen its
    // codes before it reads the end code.
    if (lastCode + 1 == capacity && codeWidth < 12) ++codeWidth;
  }
  writer.Put(endCode, codeWidth);
  writer.Finish();
  return out;
}

}  // namespace gif

// ---------------------------------------------------------------------------
// Loading

namespace {

struct TGifFrame {
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  Integer Disposal = 0;
  bool HasTransparency = false;
  bool HasLocalPalette = false;
  Integer TransparentIndex = 0;
  Integer BackgroundIndex = 0;
};

// The whole input in memory; a read past its end yields the trailer.
class TGifInput {
 public:
  TGifInput(std::vector<Byte> Data) : FData(std::move(Data)) {}
  bool AtEnd() const { return FPos >= FData.size(); }
  Byte Next() { return FPos < FData.size() ? FData[FPos++] : BlockTrailer; }
  // Up to Count bytes; the number read.
  size_t Read(void* Buffer, size_t Count) {
    const size_t n = std::min(Count, FData.size() - std::min(FPos, FData.size()));
    std::memcpy(Buffer, FData.data() + FPos, n);
    FPos += n;
    return n;
  }
  void Skip(size_t Count) { FPos = std::min(FData.size(), FPos + Count); }
  void SeekTo(size_t Pos) { FPos = std::min(FData.size(), Pos); }
  void SkipSubBlocks() {
    while (!AtEnd()) {
      const Byte length = FData[FPos++];
      if (length == 0) return;
      Skip(length);
    }
  }
  size_t Position() const { return FPos; }
  const Byte* At(size_t Pos) const { return FData.data() + Pos; }

 private:
  std::vector<Byte> FData;
  size_t FPos = 0;
};

Word GetWordLE(const Byte* p) { return Word(p[0] | (p[1] << 8)); }

class TGifReader {
 public:
  TGifReader(TGIFFileFormat& Format, TGifInput& Input, TDynImageDataArray& Images)
      : FFormat(Format), FIn(Input), FImages(Images) {}

  void Read();
  void Compose();
  // Reading stops after the first image that loads.
  bool OnlyFirst = false;

 private:
  Byte ReadExtensions(Byte Current);
  void ReadImage();
  void SkipRest();
  void ComposeFrame(size_t K, TImageData& Result);
  void DrawFrame(size_t Index, TImageData& Result);
  void FillFrameRect(size_t Index, TImageData& Result, TPixel32 Color);

  TGIFFileFormat& FFormat;
  TGifInput& FIn;
  TDynImageDataArray& FImages;
  std::vector<TGifFrame> FFrames;
  Integer FScreenWidth = 0, FScreenHeight = 0;
  Byte FScreenPacked = 0, FBackgroundIndex = 0;
  bool FHasGlobalPalette = false;
  TPixel32 FGlobalPalette[256] = {};
  Byte FControl[6] = {};
  bool FHasControl = false;
  bool FApplicationSeen = false;
  Integer FExtentWidth = 0, FExtentHeight = 0;
};

void ReadPalette(TGifInput& In, TPixel32* Palette, Integer Count) {
  for (Integer i = 0; i < Count; ++i) {
    Byte rgb[3] = {};
    In.Read(rgb, 3);
    Palette[i] = {rgb[2], rgb[1], rgb[0], 255};
  }
}

void TGifReader::Read() {
  Byte header[13] = {};
  FIn.Read(header, 13);
  FScreenWidth = GetWordLE(header + 6);
  FScreenHeight = GetWordLE(header + 8);
  FScreenPacked = header[10];
  FBackgroundIndex = header[11];
  if (FScreenPacked & 0x80) {
    FHasGlobalPalette = true;
    ReadPalette(FIn, FGlobalPalette, 2 << (FScreenPacked & 7));
  }
  Byte b = FIn.Next();
  while (b != BlockTrailer) {
    while (b != BlockExtension && b != BlockImage && b != BlockTrailer) b = FIn.Next();
    b = ReadExtensions(b);
    if (b != BlockImage) continue;
    ReadImage();
    if (OnlyFirst && !FImages.empty()) {
      SkipRest();
      break;
    }
    b = FIn.Next();
    if (b != BlockExtension && b != BlockTrailer && b != BlockImage) {
      // A byte that starts no block is no part of the file.
      FIn.SeekTo(FIn.Position() - 1);
      break;
    }
  }
}

// The blocks after the image asked for are passed over without decoding,
// up to the trailer, so the input ends up where the file ends.
void TGifReader::SkipRest() {
  while (!FIn.AtEnd()) {
    const size_t at = FIn.Position();
    const Byte b = FIn.Next();
    if (b == BlockExtension) {
      FIn.Next();
      FIn.SkipSubBlocks();
    } else if (b == BlockImage) {
      Byte descriptor[9] = {};
      FIn.Read(descriptor, 9);
      if (descriptor[8] & 0x80) FIn.Skip(size_t(3) << ((descriptor[8] & 7) + 1));
      FIn.Next();
      FIn.SkipSubBlocks();
    } else {
      if (b != BlockTrailer) FIn.SeekTo(at);
      return;
    }
  }
}

Byte TGifReader::ReadExtensions(Byte Current) {
  FHasControl = false;
  while (Current == BlockExtension) {
    Byte label = FIn.Next();
    while (label == LabelGraphicControl || label == LabelComment || label == LabelApplication ||
           label == LabelPlainText) {
      if (label == LabelGraphicControl) {
        FIn.Read(FControl, 6);
        FHasControl = true;
      } else if (label == LabelApplication && !FApplicationSeen) {
        // Blocks not taken are skipped from their first length byte: going
        // back by what a whole block would have read went back before it
        // when the data ended inside it, and read it again for ever.
        const size_t start = FIn.Position();
        const Byte size = FIn.Next();
        if (size <= 10) {
          FIn.SeekTo(start);
          FIn.SkipSubBlocks();
        } else {
          char id[11] = {};
          FIn.Read(id, 11);
          if (std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0) {
            Integer left = FIn.Next();
            while (left > 0 && !FIn.AtEnd()) {
              const Byte kind = FIn.Next();
              --left;
              if (kind == 1) {
                if (left >= 2) {
                  Byte count[2];
                  FIn.Read(count, 2);
                  left -= 2;
                  const Integer loops = int16_t(GetWordLE(count));
                  FFormat.Metadata()->SetMetaItem(SMetaAnimationLoops,
                                                  rtl::Variant(loops > 0 ? loops + 1 : loops), 0);
                }
              } else if (kind == 2) {
                FIn.Skip(2);
                left -= 2;
              }
            }
            FIn.SkipSubBlocks();
            FApplicationSeen = true;
          } else {
            FIn.SeekTo(start);
            FIn.SkipSubBlocks();
          }
        }
      } else {
        FIn.SkipSubBlocks();
      }
      label = FIn.Next();
    }
    Current = label;
  }
  return Current;
}

void TGifReader::ReadImage() {
  Byte descriptor[9] = {};
  FIn.Read(descriptor, 9);
  TGifFrame frame;
  frame.Left = GetWordLE(descriptor);
  frame.Top = GetWordLE(descriptor + 2);
  frame.Width = GetWordLE(descriptor + 4);
  frame.Height = GetWordLE(descriptor + 6);
  const Byte packed = descriptor[8];
  if (frame.Width == 0 || frame.Width > FScreenWidth) frame.Width = FScreenWidth;
  if (frame.Height == 0 || frame.Height > FScreenHeight) frame.Height = FScreenHeight;
  frame.BackgroundIndex = FBackgroundIndex;
  frame.HasLocalPalette = (packed & 0x80) != 0;

  TPixel32 palette[256] = {};
  if (frame.HasLocalPalette)
    ReadPalette(FIn, palette, 2 << (packed & 7));
  else if (FHasGlobalPalette)
    std::copy(FGlobalPalette, FGlobalPalette + 256, palette);
  else
    FillCustomPalette(palette, 2 << (FScreenPacked & 7), 3, 3, 2, 255);

  // A frame that starts off the screen is dropped unread (which ends the
  // reading at the next byte).
  if (frame.Left > FScreenWidth + 1 || frame.Top > FScreenHeight + 1) return;

  if (FHasControl) {
    frame.HasTransparency = (FControl[1] & 1) != 0;
    frame.Disposal = (FControl[1] >> 2) & 7;
    if (frame.HasTransparency) {
      frame.TransparentIndex = FControl[4];
      palette[frame.TransparentIndex].A = 0;
    }
  }

  // The code-size byte and the sub-blocks, up to the terminator or the end.
  const size_t start = FIn.Position();
  FIn.Next();
  FIn.SkipSubBlocks();
  const size_t size = FIn.Position() - start;

  // Data of N bytes holds at most 8N / 3 codes, and the strings of C codes
  // after a clear are at most 1, 2, ..., C pixels long: a frame larger than
  // that cannot come from its data and is refused before it is allocated.
  const Int64 codes = Int64(size) * 8 / 3 + 2;
  const Int64 area = SizeProduct({frame.Width, frame.Height});
  if (frame.Width <= 0 || frame.Height <= 0 || area > codes * (codes + 1) / 2) return;
  TImageData image;
  if (!CreateImage(frame.Width, frame.Height, ifIndex8, image)) return;
  std::copy(palette, palette + 256, image.Palette);
  try {
    gif::DecodeGifLzw(FIn.At(start), size, static_cast<Byte*>(image.Bits), (packed & 0x40) != 0,
                      frame.Width, frame.Height);
  } catch (const rtl::Exception&) {
    // A frame that cannot be decoded is dropped; the rest of the file is read.
    ReleaseImage(image);
    return;
  }
  if (FHasControl)
    FFormat.Metadata()->SetMetaItem(SMetaFrameDelay, rtl::Variant(Integer(GetWordLE(FControl + 2)) * 10),
                                    Integer(FImages.size()));
  FExtentWidth = std::max(FExtentWidth, frame.Left + frame.Width);
  FExtentHeight = std::max(FExtentHeight, frame.Top + frame.Height);
  FImages.push_back(image);
  FFrames.push_back(frame);
}

// Frames are drawn clipped to the screen: a frame may lie partly or wholly
// outside it.
void TGifReader::DrawFrame(size_t Index, TImageData& Result) {
  const TGifFrame& frame = FFrames[Index];
  const TImageData& image = FImages[Index];
  const Integer x0 = std::max(0, frame.Left), y0 = std::max(0, frame.Top);
  const Integer x1 = std::min(Result.Width, frame.Left + frame.Width);
  const Integer y1 = std::min(Result.Height, frame.Top + frame.Height);
  const Byte* src = static_cast<const Byte*>(image.Bits);
  Cardinal* dst = static_cast<Cardinal*>(Result.Bits);
  for (Integer y = y0; y < y1; ++y) {
    const Byte* s = src + size_t(y - frame.Top) * size_t(frame.Width);
    Cardinal* d = dst + size_t(y) * size_t(Result.Width);
    for (Integer x = x0; x < x1; ++x) {
      const TPixel32 c = image.Palette[s[x - frame.Left]];
      if (c.A != 0) d[x] = c.Color();
    }
  }
}

void TGifReader::FillFrameRect(size_t Index, TImageData& Result, TPixel32 Color) {
  const TGifFrame& frame = FFrames[Index];
  const Cardinal value = Color.Color();
  FillImageRect(Result, frame.Left, frame.Top, frame.Width, frame.Height, &value);
}

void TGifReader::Compose() {
  // Every composed frame is a screen-size image: what they take together is
  // checked before the first is made, so a small file announcing a large
  // screen over many frames is refused, not composed.
  const TDataFormatInfo* info = imaging::GetFormatInfo(ifA8R8G8B8);
  const Integer screenBytes = info->PixelsSize(ifA8R8G8B8, FScreenWidth, FScreenHeight);
  if (screenBytes <= 0) RaiseImagingError("Invalid GIF screen size %d x %d.", {FScreenWidth, FScreenHeight});
  RequireLoadMemory(SizeProduct({screenBytes, Int64(FImages.size())}));
  TDynImageDataArray composed(FImages.size());
  struct TRelease {
    TDynImageDataArray& A;
    ~TRelease() { FreeImagesInArray(A); }
  } release{composed};
  for (size_t k = 0; k < FImages.size(); ++k) {
    // The frame before, as composed, is the start of this one unless its
    // disposal asks for the state before it (3).
    const bool usable = k > 0 && FFrames[k - 1].Disposal != 3;
    TImageData& result = composed[k];
    if (usable) {
      CloneImage(composed[k - 1], result);
    } else if (!CreateImage(FScreenWidth, FScreenHeight, ifA8R8G8B8, result)) {
      RaiseImagingError("Invalid GIF screen size %d x %d.", {FScreenWidth, FScreenHeight});
    }
    // A frame's area is disposed of to transparency, as other readers show
    // it. Where no frame has drawn lies the screen's background colour: its
    // index names an entry of the global table (an entry of this frame's
    // own table painted every such area in one of its colours), and there
    // is none without that table or when the first frame is transparent.
    const TPixel32 cleared{0, 0, 0, 0};
    const TPixel32 background = FHasGlobalPalette && !FFrames[0].HasTransparency
                                    ? FGlobalPalette[FFrames[0].BackgroundIndex]
                                    : cleared;
    if (usable) {
      if (FFrames[k - 1].Disposal == 2) FillFrameRect(k - 1, result, cleared);
    } else {
      const Cardinal value = background.Color();
      FillImageRect(result, 0, 0, result.Width, result.Height, &value);
      size_t from = 0;
      for (size_t j = k; j-- > 1;) {
        if (FImages[j].Width == FExtentWidth && FImages[j].Height == FExtentHeight &&
            FFrames[j].Disposal == 2) {
          from = j;
          break;
        }
      }
      for (size_t j = from; j < k; ++j) {
        if (FFrames[j].Disposal == 0 || FFrames[j].Disposal == 1)
          DrawFrame(j, result);
        else if (FFrames[j].Disposal == 2 && j > from)
          FillFrameRect(j, result, cleared);
      }
    }
    DrawFrame(k, result);
  }
  FreeImagesInArray(FImages);
  FImages.swap(composed);
}

}  // namespace

void TGIFFileFormat::DescribeFormat() {
  inherited::DescribeFormat();
  FName = "Graphics Interchange Format";
  FFeatures = {ffLoad, ffSave, ffMultiImage};
  FSupportedFormats = {ifIndex8};
  FLoadAnimated = 1;
  SetMasks("*.gif");
  RegisterOption(ImagingGIFLoadAnimated, &FLoadAnimated);
}

void TGIFFileFormat::ConvertForSaving(TImageData& Image, const TDataFormatInfo&) {
  ChangeImageFormat(Image, ifIndex8);
}

Boolean TGIFFileFormat::MatchesContent(TImagingHandle Handle) {
  if (!Handle) return false;
  const TIOCallbacks& io = GetCurrentIO();
  Byte buffer[13] = {};
  const Integer read = std::max(0, io.Read(Handle, buffer, 13));
  io.Seek(Handle, -read, smFromCurrent);
  return read > 12 && std::memcmp(buffer, "GIF", 3) == 0 &&
         (std::memcmp(buffer + 3, "87a", 3) == 0 || std::memcmp(buffer + 3, "89a", 3) == 0);
}

Boolean TGIFFileFormat::ReadImages(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst) {
  FreeImagesInArray(Images);
  const TIOCallbacks& io = GetCurrentIO();
  const Integer start = io.Tell(Handle);
  const Int64 left = Int64(GetInputSize(io, Handle)) - start;
  std::vector<Byte> data(size_t(std::max<Int64>(0, left)));
  if (!data.empty()) data.resize(size_t(std::max(0, io.Read(Handle, data.data(), Integer(data.size())))));
  TGifInput input(std::move(data));
  TGifReader reader(*this, input, Images);
  reader.OnlyFirst = OnlyFirst;
  rtl::TFinally freeOnFailure([&] { FreeImagesInArray(Images); });
  reader.Read();
  // The input is left where the file ends, not where the data read ahead
  // ends.
  io.Seek(Handle, start + Integer(input.Position()), smFromBeginning);
  if (OptionValue(ImagingGIFLoadAnimated, FLoadAnimated)) reader.Compose();
  freeOnFailure.Dismiss();
  return true;
}

Boolean TGIFFileFormat::WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                                    Integer) {
  const TIOCallbacks& io = GetCurrentIO();
  std::vector<Byte> out;
  auto putWord = [&](Integer v) {
    out.push_back(Byte(v));
    out.push_back(Byte(v >> 8));
  };
  // The screen and every frame have 16-bit sides: a larger image is
  // refused before anything is written, not cut to its low 16 bits.
  Integer width = 0, height = 0;
  for (Integer i = FFirstSaveIndex; i <= FLastSaveIndex; ++i) {
    const TImageData& image = Images[size_t(i)];
    if (image.Width > MaxGifSide || image.Height > MaxGifSide)
      RaiseImagingError("The image is too large for a GIF file (%d x %d).", {image.Width, image.Height});
    width = std::max(width, image.Width);
    height = std::max(height, image.Height);
  }
  out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
  putWord(width);
  putWord(height);
  out.insert(out.end(), {0x70, 0, 0});

  TMetadata* metadata = Metadata();
  if (metadata->HasMetaItemForSaving(SMetaAnimationLoops, 0)) {
    const Integer loops = metadata->GetMetaItemForSaving(SMetaAnimationLoops, 0).AsInteger();
    out.insert(out.end(), {BlockExtension, LabelApplication, 11});
    for (char c : std::string("NETSCAPE2.0")) out.push_back(Byte(c));
    out.insert(out.end(), {3, 1});
    putWord(loops != 0 ? loops - 1 : 0);
    out.push_back(0);
  }
  for (Integer i = FFirstSaveIndex; i <= FLastSaveIndex; ++i) {
    TImageData savable;
    Boolean mustFree = false;
    if (!MakeSavable(Images[size_t(i)], savable, mustFree)) continue;
    struct TRelease {
      TImageData& I;
      Boolean Free;
      ~TRelease() {
        if (Free) ReleaseImage(I);
      }
    } release{savable, mustFree};
    Integer delay = 65;
    if (metadata->HasMetaItemForSaving(SMetaFrameDelay, i))
      delay = metadata->GetMetaItemForSaving(SMetaFrameDelay, i).AsInteger() / 10;
    out.insert(out.end(), {BlockExtension, LabelGraphicControl, 4, 0});
    putWord(delay);
    out.insert(out.end(), {0, 0});
    out.push_back(BlockImage);
    putWord(0);
    putWord(0);
    putWord(savable.Width);
    putWord(savable.Height);
    out.push_back(0x87);
    for (Integer e = 0; e < 256; ++e) {
      const TPixel32 c = savable.Palette[e];
      out.insert(out.end(), {c.R, c.G, c.B});
    }
    const std::vector<Byte> data = gif::EncodeGifLzw(static_cast<const Byte*>(savable.Bits), false, 8,
                                                     savable.Height, savable.Width);
    out.insert(out.end(), data.begin(), data.end());
  }
  out.push_back(BlockTrailer);
  io.Write(Handle, out.data(), Integer(out.size()));
  return true;
}

void InitializeImagingGif() { RegisterFileFormatClass(&TGIFFileFormat::StaticClass()); }
void FinalizeImagingGif() {}

}  // namespace imaging
