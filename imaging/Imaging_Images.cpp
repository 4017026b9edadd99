// The image record and its operations: life cycle, conversion, flipping,
// resizing, channel swaps, rectangles, single pixels and palettes, and the
// library's two ways of reporting failures.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Exceptions.h"

namespace imaging {

namespace {

// Both reporting functions put this between their own text and the inner exception's message, so
// the blanks at its ends separate the two.
constexpr const char* SExceptionMessage = " Exception Message: ";

// Zero-filled pixel or palette memory, freed with FreeMemVar.
void* AllocZeroed(size_t Size) {
  // calloc clears the block, so new pixels start as zero bytes and a new palette starts with
  // entries that are fully zero, alpha included.
  void* p = std::calloc(Size, 1);
  if (!p) throw rtl::EOutOfMemory("Out of memory");
  return p;
}

// Pixels of an image record. During a load they count against its limit:
// checked and charged before they are allocated, credited when freed.
void* AllocPixels(Integer Size) {
  TImagingContext& ctx = ImagingContext();
  if (ctx.LoadDepth == 0) return AllocZeroed(size_t(Size));
  // The limit is tested before the allocation, and the charge is made only after it succeeds, so a
  // refused or failed request leaves the count as it was.
  RequireLoadMemory(Size);
  void* p = AllocZeroed(size_t(Size));
  ctx.LoadMemoryInUse += Size;
  return p;
}

// Size must be the byte count the pixels were allocated with, because it is what gets credited to
// the running load. Null Bits return early and give no credit, which lets the catch blocks call
// this whether or not the allocation was reached.
void FreePixels(void*& Bits, Integer Size) {
  if (!Bits) return;
  FreeMemVar(Bits);
  TImagingContext& ctx = ImagingContext();
  // Images made before the load (the caller's, freed by it) give no credit
  // beyond what the load holds.
  if (ctx.LoadDepth > 0) ctx.LoadMemoryInUse = std::max<Int64>(0, ctx.LoadMemoryInUse - std::max(Size, 0));
}

// No bounds are checked here, so callers clip or test the coordinates first. The casts widen the
// factors before multiplying, which keeps the offset out of 32-bit arithmetic. With Width 100, X
// 5, Y 2 and Bpp 3 the offset is (2 * 100 + 5) * 3 = 615 bytes.
inline Byte* PixelAt(const TImageData& Image, Integer X, Integer Y, Integer Bpp) {
  return static_cast<Byte*>(Image.Bits) +
         (size_t(Y) * size_t(Image.Width) + size_t(X)) * size_t(Bpp);
}

// Channels are numbered 0 blue, 1 green, 2 red and 3 alpha. Any other number also lands on alpha,
// so callers check with IsChannelIndex beforehand.
Word& ChannelOf(TPixel64& Pix, Integer Channel) {
  switch (Channel) {
    case 0:
      return Pix.B;
    case 1:
      return Pix.G;
    case 2:
      return Pix.R;
    default:
      return Pix.A;
  }
}

Single& ChannelOf(TPixelFloat& Pix, Integer Channel) {
  switch (Channel) {
    case 0:
      return Pix.B;
    case 1:
      return Pix.G;
    case 2:
      return Pix.R;
    default:
      return Pix.A;
  }
}

bool IsChannelIndex(Integer Channel) { return Channel >= 0 && Channel <= 3; }

// Converts a special-format image to the default format for the length of
// an operation and back afterwards.
class TSpecialScope {
 public:
  // The original format is recorded before the conversion overwrites Image.Format. The conversion
  // replaces the pixel buffer too, so pixel pointers, the format info and the bytes per pixel must
  // be fetched after this object is built.
  explicit TSpecialScope(TImageData& Image) : FImage(Image), FFormat(Image.Format) {
    const TDataFormatInfo* info = GetFormatInfo(Image.Format);
    FActive = info && info->IsSpecial;
    if (FActive && !ChangeImageFormat(Image, DefaultImageFormat))
      RaiseImagingError("Cannot convert the image to format \"%s\".",
                        {GetDataFormatName(DefaultImageFormat)});
  }
  // Converts back; raises when that fails.
  void Restore() {
    // The flag is cleared before converting, so a second call does nothing. Operations call this
    // explicitly after their last pixel access, since no destructor does it for them.
    if (FActive) {
      FActive = false;
      ChangeImageFormat(FImage, FFormat);
    }
  }

 private:
  TImageData& FImage;
  TImageDataFormat FFormat;
  bool FActive;
};

// The pixels of Src in Format: Src itself when it has that format already,
// else a converted clone, released by the destructor. Unshared: a clone
// too when Src shares its pixels with that image, so that writing the
// image reads what the source held before.
class TSourceInFormat {
 public:
  // Palette: the destination's, when Format is indexed: a source in
  // another format is mapped to its nearest entries (the indices of a
  // palette made for the source would name other colours there).
  TSourceInFormat(const TImageData& Src, TImageDataFormat Format, const TImageData* Unshared = nullptr,
                  const TPixel32* Palette = nullptr)
      : FSource(&Src) {
    // Three outcomes follow: the source is borrowed when the format matches and no pixels are
    // shared, mapped into the given palette when the target is indexed, or cloned and converted
    // otherwise. A shared source already in the right format takes the last way, where the
    // conversion returns at once.
    const bool shared = Unshared && ImagesSharePixels(Src, *Unshared);
    if (Src.Format == Format && !shared) return;
    const TDataFormatInfo* info = GetFormatInfo(Format);
    if (Src.Format != Format && Palette && info && info->IsIndexed)
      MapIntoPalette(Src, info, Palette);
    else if (!CloneImage(Src, FClone) || !ChangeImageFormat(FClone, Format))
      RaiseImagingError("Cannot convert the source image to format \"%s\".",
                        {GetDataFormatName(Format)});
    FSource = &FClone;
  }
  ~TSourceInFormat() { ReleaseImage(FClone); }
  TSourceInFormat(const TSourceInFormat&) = delete;
  TSourceInFormat& operator=(const TSourceInFormat&) = delete;
  const TImageData& Image() const { return *FSource; }

 private:
  // Builds FClone in the indexed format with a copy of the destination's palette, then stores each
  // source pixel through that palette.
  void MapIntoPalette(const TImageData& Src, const TDataFormatInfo* Info, const TPixel32* Palette) {
    TImageData colours{};
    const TImageData* from = &Src;
    // The loop below steps through the source one pixel at a time, so a special format is first
    // converted in a temporary clone, leaving Src untouched.
    if (GetFormatInfo(Src.Format)->IsSpecial) {
      if (!CloneImage(Src, colours) || !ChangeImageFormat(colours, DefaultImageFormat)) {
        ReleaseImage(colours);
        RaiseImagingError("Cannot convert the source image to format \"%s\".", {GetDataFormatName(Info->Format)});
      }
      from = &colours;
    }
    const bool made = CreateImage(from->Width, from->Height, Info->Format, FClone);
    if (made) {
      // The palette has to be in place before the loop, because StorePixel32 is given it for each
      // pixel.
      std::memcpy(FClone.Palette, Palette, size_t(Info->PaletteEntries) * sizeof(TPixel32));
      const TDataFormatInfo* fromInfo = GetFormatInfo(from->Format);
      const Integer count = from->Width * from->Height;
      const Byte* p = static_cast<const Byte*>(from->Bits);
      Byte* q = static_cast<Byte*>(FClone.Bits);
      for (Integer i = 0; i < count; ++i, p += fromInfo->BytesPerPixel, q += Info->BytesPerPixel)
        StorePixel32(q, Info, FClone.Palette, FetchPixel32(p, fromInfo, from->Palette));
    }
    // Released before the failure is raised, so both outcomes free the temporary. When no clone
    // was made the record is still zeroed, and releasing it does nothing.
    ReleaseImage(colours);
    if (!made)
      RaiseImagingError("Cannot convert the source image to format \"%s\".", {GetDataFormatName(Info->Format)});
  }

  TImageData FClone{};
  // Points either at the caller's image or at FClone, so the caller's image must outlive this
  // object. Copying is disabled because a copied object would point into the other's clone and
  // free the same pixels twice.
  const TImageData* FSource;
};

TRect ImageRect(const TImageData& Image) { return BoundsToRect(0, 0, Image.Width, Image.Height); }

// The source of a copy onto Dst, taken before Dst is decoded from a special
// format: decoding frees Dst's pixels, so another record that shares them
// is cloned first (one record for both is decoded with Dst).
const TImageData& SourceBeforeDecoding(const TImageData& Src, const TImageData& Dst, TScopedImage& Clone) {
  // Without a special destination nothing gets decoded here, and the source can be used as it is.
  // The returned reference may be to Clone, so the caller must keep Clone alive for the whole
  // copy.
  const TDataFormatInfo* info = GetFormatInfo(Dst.Format);
  if (&Src == &Dst || !info || !info->IsSpecial || !ImagesSharePixels(Src, Dst)) return Src;
  if (!CloneImage(Src, Clone))
    RaiseImagingError("Cannot copy the source image: %s", {ImageInfoText(Src)});
  return Clone;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reporting

void RaiseImagingError(const std::string& Template, std::initializer_list<rtl::TVarRec> Args) {
  std::string message = rtl::Format(Template, Args);
  // Called from a catch block, this appends the text of the exception being handled, so nested
  // operations build up a chain of messages. Unlike ReraiseWithMessage, the result is an
  // EImagingError whatever the inner type was.
  if (const std::exception* inner = CurrentException()) {
    message += SExceptionMessage;
    message += inner->what();
  }
  throw EImagingError(message);
}

// May only be called while an exception is being handled, since a bare throw without one ends the
// program. It keeps the error's kind where it can, so callers can still tell an out-of-memory
// failure from an imaging error.
void ReraiseWithMessage(const std::string& Template, std::initializer_list<rtl::TVarRec> Args) {
  const std::string context = rtl::Format(Template, Args) + SExceptionMessage;
  try {
    throw;
  } catch (rtl::Exception& e) {
    // The exception is caught by reference and changed in place, so the bare throw passes on the
    // same object with its original type and the longer message.
    e.Message.insert(0, context);
    throw;
  } catch (const std::bad_alloc&) {
    // Handled ahead of std::exception, its base class, which would otherwise turn an allocation
    // failure into an EImagingError.
    throw rtl::EOutOfMemory(context + "Out of memory");
  } catch (const std::exception& e) {
    throw EImagingError(context + e.what());
  }
}

std::string GetDataFormatName(TImageDataFormat Format) {
  const TDataFormatInfo* info = GetFormatInfo(Format);
  if (!info) return "Unknown and unsupported format";
  // The length is bounded by the array, so a name that fills it without a terminating zero is
  // still read correctly.
  return std::string(info->Name, strnlen(info->Name, sizeof info->Name));
}

Boolean GetDataFormatInfo(TImageDataFormat Format, TDataFormatInfo& Info) {
  // Cleared first, so after a false result the caller holds an empty record and not leftovers from
  // an earlier query.
  Info = TDataFormatInfo{};
  const TDataFormatInfo* info = GetFormatInfo(Format);
  if (!info) return false;
  Info = *info;
  return true;
}

std::string ImageInfoText(const TImageData& Image) {
  // Sizes up to 8192 are given in bytes and larger ones in whole KiB, rounded down: 10000 bytes
  // becomes 10000 / 1024 = 9 KiB.
  const bool kib = Image.Size > 8192;
  const double size = kib ? double(Image.Size / 1024) : double(Image.Size);
  return rtl::Format(
      "Image @%p info: Width = %dpx, Height = %dpx, Format = %s, Size = %.0n %s, Bits @%p, "
      "Palette @%p.",
      {static_cast<const void*>(&Image), Image.Width, Image.Height,
       GetDataFormatName(Image.Format), size, kib ? "KiB" : "B",
       static_cast<const void*>(Image.Bits), static_cast<const void*>(Image.Palette)});
}

// ---------------------------------------------------------------------------
// Life cycle

void ZeroImage(TImageData& Image) { Image = TImageData{}; }

// Image must be zeroed or hold a real image on entry, because its old contents are released first.
// That also means the old image is gone even when creation fails. False is returned for an unknown
// format or an impossible size, while failed allocations raise.
Boolean CreateImage(Integer Width, Integer Height, TImageDataFormat Format, TImageData& Image) {
  ReleaseImage(Image);
  try {
    const TImageDataFormat format = Format == ifDefault ? DefaultImageFormat : Format;
    const TDataFormatInfo* info = GetFormatInfo(format);
    if (!info) return false;
    Image.Width = Width;
    Image.Height = Height;
    Image.Format = format;
    // Runs before the size is computed, so that PixelsSize works from the sides the format really
    // uses. Callers should therefore read the sides back from Image and not assume those they
    // asked for.
    info->FixDimensions(format, Image.Width, Image.Height);
    // The size is 0 for a side of 0 or less and for more bytes than 32
    // bits hold, so nothing is allocated for such an image.
    Image.Size = info->PixelsSize(format, Image.Width, Image.Height);
    if (Image.Size <= 0) {
      ZeroImage(Image);
      return false;
    }
    Image.Bits = AllocPixels(Image.Size);
    if (info->PaletteEntries > 0)
      Image.Palette =
          static_cast<TPixel32*>(AllocZeroed(size_t(info->PaletteEntries) * sizeof(TPixel32)));
    return IsImageValid(Image);
  } catch (...) {
    // Either buffer may be missing at this point. Image.Size is still set, so pixels that were
    // allocated are credited in full before the record is zeroed.
    FreePixels(Image.Bits, Image.Size);
    FreeMemVar(Image.Palette);
    ZeroImage(Image);
    ReraiseWithMessage("Error while creating image data with params: Width=%d Height=%d Format=%s.",
                       {Width, Height, GetDataFormatName(Format)});
  }
}

// The stored size must equal the size recomputed from format and sides. This catches zeroed
// records and fields changed without updating Size, but it does not look at the Bits pointer.
Boolean IsImageValid(const TImageData& Image) {
  const TDataFormatInfo* info = GetFormatInfo(Image.Format);
  // An image without pixels is never valid: its Bits could not be used.
  return info && info->PixelsSize && Image.Size > 0 &&
         info->PixelsSize(Image.Format, Image.Width, Image.Height) == Image.Size;
}

void ReleaseImage(TImageData& Image) {
  // The pointers are freed only when the record is consistent; otherwise they are just forgotten.
  // Code that edits the format or sides by hand must therefore keep Size in step, or the pixels
  // will not be freed here.
  if (IsImageValid(Image)) {
    FreePixels(Image.Bits, Image.Size);
    FreeMemVar(Image.Palette);
  }
  ZeroImage(Image);
}

Boolean CloneImage(const TImageData& Image, TImageData& Clone) {
  if (!IsImageValid(Image)) return false;
  // Cloning an image onto itself succeeds without touching it; going on would release the very
  // pixels to be copied.
  if (&Image == &Clone) return true;
  // The clone is assembled in a local record and assigned at the end, so Clone never holds
  // half-built data. If an allocation fails, Clone is left empty and the source unchanged.
  TImageData copy{Image.Width, Image.Height, Image.Format, Image.Size, nullptr, nullptr};
  try {
    // A Clone that is a plain record copy of Image points to the same pixels. Releasing it would
    // free the source, so it is only zeroed, and the clone then gets pixels of its own.
    if (IsImageValid(Clone) && Clone.Bits != Image.Bits)
      ReleaseImage(Clone);
    else
      ZeroImage(Clone);
    const TDataFormatInfo* info = GetFormatInfo(Image.Format);
    if (info->PaletteEntries > 0) {
      const size_t bytes = size_t(info->PaletteEntries) * sizeof(TPixel32);
      copy.Palette = static_cast<TPixel32*>(AllocZeroed(bytes));
      // An indexed source without a palette still yields a clone with one, filled with zeros.
      if (Image.Palette) std::memcpy(copy.Palette, Image.Palette, bytes);
    }
    copy.Bits = AllocPixels(Image.Size);
    std::memcpy(copy.Bits, Image.Bits, size_t(Image.Size));
    Clone = copy;
    return true;
  } catch (...) {
    FreePixels(copy.Bits, copy.Size);
    FreeMemVar(copy.Palette);
    ReraiseWithMessage("Error while cloning image. %s", {ImageInfoText(Image)});
  }
}

void FreeImagesInArray(TDynImageDataArray& Images) {
  // Clearing the array would not free the pixels, as the records are released by hand.
  for (TImageData& image : Images) ReleaseImage(image);
  Images.clear();
}

Boolean TestImagesInArray(const TDynImageDataArray& Images) {
  // An empty array counts as a failure, so true means there is at least one image and all are
  // valid.
  if (Images.empty()) return false;
  for (const TImageData& image : Images)
    if (!IsImageValid(image)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Whole-image operations

Boolean ChangeImageFormat(TImageData& Image, TImageDataFormat NewFormat) {
  if (!IsImageValid(Image)) return false;
  if (NewFormat == ifDefault) NewFormat = DefaultImageFormat;
  const TDataFormatInfo* oldInfo = GetFormatInfo(Image.Format);
  const TDataFormatInfo* newInfo = GetFormatInfo(NewFormat);
  // An image already in the wanted format is a success and keeps its pixel buffer.
  if (oldInfo == newInfo) return true;
  if (!oldInfo || !newInfo) return false;

  void* bits = nullptr;
  TPixel32* palette = nullptr;
  Integer size = 0;
  try {
    // Two formats that name each other as twins differ only in the order of red and blue, so
    // exchanging channels 2 and 0 in place does the conversion without a second buffer. The format
    // is changed afterwards, because the swap has to read the pixels in the old layout.
    if (oldInfo->SwappedTwin == newInfo->Format && newInfo->SwappedTwin == oldInfo->Format) {
      const Boolean result = SwapImageChannels(Image, 2, 0);
      Image.Format = newInfo->Format;
      return result;
    }
    if (oldInfo->IsSpecial || newInfo->IsSpecial) {
      // Special formats are handed over whole, as the per-pixel converters below work on a plain
      // run of pixels.
      ConvertSpecial(Image, oldInfo, newInfo);
      return true;
    }
    size = newInfo->PixelsSize(newInfo->Format, Image.Width, Image.Height);
    if (size <= 0) return false;  // the converted image would not fit in 32 bits
    // The old pixels stay until the converter has finished, so both buffers exist at once and both
    // count against the limit during a load.
    bits = AllocPixels(size);
    if (newInfo->PaletteEntries > 0)
      palette =
          static_cast<TPixel32*>(AllocZeroed(size_t(newInfo->PaletteEntries) * sizeof(TPixel32)));
    const TFormatConverter converter = FindFormatConverter(oldInfo, newInfo);
    converter(Image.Width * Image.Height, static_cast<const Byte*>(Image.Bits),
              static_cast<Byte*>(bits), Image.Palette, palette, newInfo, oldInfo);
    // From here on the new buffers belong to Image. Freeing the old ones only after the conversion
    // means that an exception in the converter leaves the image as it was, and the catch block has
    // just the new buffers to free.
    FreePixels(Image.Bits, Image.Size);
    FreeMemVar(Image.Palette);
    Image.Format = newInfo->Format;
    Image.Bits = bits;
    Image.Size = size;
    Image.Palette = palette;
    return true;
  } catch (...) {
    FreePixels(bits, size);
    FreeMemVar(palette);
    ReraiseWithMessage("Error while converting image to format \"%s\". %s",
                       {GetDataFormatName(NewFormat), ImageInfoText(Image)});
  }
}

Boolean FlipImage(TImageData& Image) {
  if (!IsImageValid(Image)) return false;
  try {
    TSpecialScope special(Image);
    const size_t rowBytes = size_t(Image.Width) * size_t(GetFormatInfo(Image.Format)->BytesPerPixel);
    std::vector<Byte> row(rowBytes);
    Byte* bits = static_cast<Byte*>(Image.Bits);
    // Row i changes places with row Height - 1 - i, and stopping at half the height avoids
    // swapping everything back. With 5 rows, 0 and 4 then 1 and 3 are exchanged, while row 2
    // stays.
    for (Integer i = 0; i < Image.Height / 2; ++i) {
      Byte* top = bits + size_t(i) * rowBytes;
      Byte* bottom = bits + size_t(Image.Height - 1 - i) * rowBytes;
      std::memcpy(row.data(), top, rowBytes);
      std::memcpy(top, bottom, rowBytes);
      std::memcpy(bottom, row.data(), rowBytes);
    }
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while flipping image. %s", {ImageInfoText(Image)});
  }
}

Boolean MirrorImage(TImageData& Image) {
  if (!IsImageValid(Image)) return false;
  try {
    TSpecialScope special(Image);
    const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
    // Holds one pixel, so no format may use more than 16 bytes per pixel, the size of four Single
    // channels.
    Byte temp[16];
    for (Integer y = 0; y < Image.Height; ++y) {
      // Pixels are exchanged from the edges inward, and the middle one of an odd width stays: with
      // width 5, x runs over 0 and 1 only.
      for (Integer x = 0; x < Image.Width / 2; ++x) {
        Byte* left = PixelAt(Image, x, y, bpp);
        Byte* right = PixelAt(Image, Image.Width - 1 - x, y, bpp);
        CopyPixel(left, temp, bpp);
        CopyPixel(right, left, bpp);
        CopyPixel(temp, right, bpp);
      }
    }
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while mirroring image. %s", {ImageInfoText(Image)});
  }
}

// Returns false when the size is already the wanted one, as well as for an invalid image or
// impossible new size. The new pixels are made in a separate record, so the image keeps its own
// until the stretch is done.
Boolean ScaleImage(TImageData& Image, Integer NewWidth, Integer NewHeight, TStretchFilter Filter) {
  if (!IsImageValid(Image) || (NewWidth == Image.Width && NewHeight == Image.Height)) return false;
  TImageData work{};
  try {
    if (!CreateImage(NewWidth, NewHeight, Image.Format, work)) return false;
    // The target rectangle uses the sides of work, which CreateImage may have adjusted from those
    // requested.
    StretchImageRect(Image, 0, 0, Image.Width, Image.Height, work, 0, 0, work.Width, work.Height,
                     Filter);
    FreePixels(Image.Bits, Image.Size);
    if (Image.Palette) {
      // An indexed image keeps its palette.
      FreeMemVar(work.Palette);
      // Both images have the same format, so the stretch copied raw indices that only make sense
      // with the original palette. Its pointer moves to work, and the blank palette made by
      // CreateImage is freed first.
      work.Palette = Image.Palette;
    }
    // Ownership of the pixels passes to Image here, so work must not be released afterwards.
    Image = work;
    return true;
  } catch (...) {
    ReleaseImage(work);
    ReraiseWithMessage("Error while resizing image.  %s", {ImageInfoText(Image)});
  }
}

Boolean SwapImageChannels(TImageData& Image, Integer SrcChannel, Integer DstChannel) {
  if (!IsImageValid(Image) || SrcChannel == DstChannel) return false;
  if (!IsChannelIndex(SrcChannel) || !IsChannelIndex(DstChannel)) return false;
  try {
    const TDataFormatInfo* info = GetFormatInfo(Image.Format);
    const Integer count = Image.Width * Image.Height;
    const bool touchesAlpha = SrcChannel == 3 || DstChannel == 3;
    // In these two formats a channel number is also the byte offset within the pixel, so the bytes
    // can be swapped directly. Alpha is left out because a 3-byte pixel has no byte 3.
    if ((Image.Format == ifR8G8B8 || Image.Format == ifA8R8G8B8) && !touchesAlpha) {
      const Integer bpp = info->BytesPerPixel;
      Byte* p = static_cast<Byte*>(Image.Bits);
      for (Integer i = 0; i < count; ++i, p += bpp) SwapValues(p[SrcChannel], p[DstChannel]);
    } else if (info->IsIndexed) {
      // The pixels hold indices, so changing the palette entries recolours the whole image without
      // visiting a pixel.
      SwapPaletteChannels(Image.Palette, info->PaletteEntries, SrcChannel, DstChannel);
    } else if (info->IsFloat) {
      Byte* p = static_cast<Byte*>(Image.Bits);
      for (Integer i = 0; i < count; ++i, p += info->BytesPerPixel) {
        TPixelFloat pix = ReadFloatPixel(p, info);
        SwapValues(ChannelOf(pix, SrcChannel), ChannelOf(pix, DstChannel));
        WriteFloatPixel(p, info, pix);
      }
    } else if (info->IsSpecial) {
      TSpecialScope special(Image);
      // The nested call sees the decoded format and takes one of the other branches; the scope
      // then encodes the result again.
      SwapImageChannels(Image, SrcChannel, DstChannel);
      special.Restore();
    } else if (info->HasGray) {
      // Channels 0 to 2 all stand for the gray level and 3 for the alpha:
      // only an exchange with the alpha changes anything.
      if (touchesAlpha) {
        Byte* p = static_cast<Byte*>(Image.Bits);
        for (Integer i = 0; i < count; ++i, p += info->BytesPerPixel) {
          UInt64 gray;
          Word alpha;
          ReadGrayPixel(p, info, gray, alpha);
          const Word level = GrayLevelOf(gray);
          // The two values cross over: the old alpha becomes the gray level and the old level
          // becomes the alpha. Both were read before this write, so neither is lost.
          WriteGrayPixel(p, info, GrayFromLevel(alpha), level);
        }
      }
    } else {
      Byte* p = static_cast<Byte*>(Image.Bits);
      for (Integer i = 0; i < count; ++i, p += info->BytesPerPixel) {
        TPixel64 pix = ReadChannelPixel(p, info);
        SwapValues(ChannelOf(pix, SrcChannel), ChannelOf(pix, DstChannel));
        WriteChannelPixel(p, info, pix);
      }
    }
    return true;
  } catch (...) {
    RaiseImagingError("Error while swapping channels of image. %s", {ImageInfoText(Image)});
  }
}

// ---------------------------------------------------------------------------
// Rectangles

bool ImagesSharePixels(const TImageData& A, const TImageData& B) noexcept {
  if (!A.Bits || !B.Bits || A.Size <= 0 || B.Size <= 0) return false;
  const auto a = reinterpret_cast<uintptr_t>(A.Bits), b = reinterpret_cast<uintptr_t>(B.Bits);
  // Two half-open ranges overlap when each starts before the other ends. Sizes of 50 at addresses
  // 100 and 120 overlap, but at 100 and 150 they merely touch and do not. Integers are compared
  // because ordering pointers into unrelated blocks has no defined result.
  return a < b + uintptr_t(B.Size) && b < a + uintptr_t(A.Size);
}

Boolean CopyImageRect(const TImageData& Source, Integer SrcX, Integer SrcY, Integer Width,
                      Integer Height, TImageData& Dst, Integer DstX, Integer DstY) {
  if (!IsImageValid(Source) || !IsImageValid(Dst)) return false;
  // Clipping adjusts the local copies of both positions and the size together, so the loop below
  // needs no bounds checks. An empty result returns false and changes nothing.
  ClipCopyBounds(SrcX, SrcY, Width, Height, DstX, DstY, Source.Width, Source.Height, ImageRect(Dst));
  if (Width <= 0 || Height <= 0) return false;
  try {
    TScopedImage unshared;
    // Has to come before the scope on the next line, which may free pixels that the source still
    // points to.
    const TImageData& Src = SourceBeforeDecoding(Source, Dst, unshared);
    TSpecialScope special(Dst);
    {
      // A copy inside one image (rows of the same length) moves its rows
      // in the order that reads each before it is overwritten; other
      // sources that share the pixels are copied from a clone.
      const bool inside = ImagesSharePixels(Src, Dst) && Src.Width == Dst.Width && Src.Format == Dst.Format;
      const TSourceInFormat source(Src, Dst.Format, inside ? nullptr : &Dst, Dst.Palette);
      const TImageData& work = source.Image();
      const Integer bpp = GetFormatInfo(Dst.Format)->BytesPerPixel;
      const size_t rowBytes = size_t(Width) * size_t(bpp);
      // When the target lies at a higher address, the last row goes first. Moving rows 0 to 2 down
      // by one writes rows 3, 2 and 1 in that order, so each is read before it is replaced; going
      // forward would spread row 0 downwards.
      const bool backward = inside && reinterpret_cast<uintptr_t>(PixelAt(Dst, DstX, DstY, bpp)) >
                                          reinterpret_cast<uintptr_t>(PixelAt(work, SrcX, SrcY, bpp));
      for (Integer i = 0; i < Height; ++i) {
        const Integer y = backward ? Height - 1 - i : i;
        // memmove is needed because a sideways shift within one image makes source and target
        // overlap inside a single row.
        std::memmove(PixelAt(Dst, DstX, DstY + y, bpp), PixelAt(work, SrcX, SrcY + y, bpp),
                     rowBytes);
      }
    }
    // The inner block has ended, so a converted source is already freed, and nothing refers to the
    // pixels of Dst when they are encoded again.
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while copying rect from image %s to image %s.",
                      {ImageInfoText(Source), ImageInfoText(Dst)});
  }
}

// FillColor must point to one whole pixel in the image's own format, which is an index for indexed
// images. For a special format it is a pixel of the default format, since filling happens after
// decoding.
Boolean FillImageRect(TImageData& Image, Integer X, Integer Y, Integer Width, Integer Height,
                      const void* FillColor) {
  if (!IsImageValid(Image) || !FillColor) return false;
  ClipRectBounds(X, Y, Width, Height, ImageRect(Image));
  if (Width <= 0 || Height <= 0) return false;
  try {
    TSpecialScope special(Image);
    const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
    const Integer rowBytes = Width * bpp;
    for (Integer y = Y; y < Y + Height; ++y) {
      Byte* row = PixelAt(Image, X, y, bpp);
      switch (bpp) {
        case 1:
          FillMemoryByte(row, rowBytes, *static_cast<const Byte*>(FillColor));
          break;
        case 2: {
          Word w;
          // Copied bytewise, so the caller's colour need not be aligned for a Word.
          std::memcpy(&w, FillColor, 2);
          FillMemoryWord(row, rowBytes, w);
          break;
        }
        case 4: {
          LongWord l;
          std::memcpy(&l, FillColor, 4);
          FillMemoryLongWord(row, rowBytes, l);
          break;
        }
        default:
          // Pixel sizes without a matching fill routine, such as 3 bytes, are written one pixel at
          // a time.
          for (Integer x = 0; x < Width; ++x) CopyPixel(FillColor, row + size_t(x) * bpp, bpp);
      }
    }
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while filling rectangle X:%d Y:%d W:%d H:%d in image %s",
                      {X, Y, Width, Height, ImageInfoText(Image)});
  }
}

// Both colours are pixels in the image's own format, or in the default format when it is special.
// In an indexed image they are indices, so another entry with the same colour is not replaced.
Boolean ReplaceImageColor(TImageData& Image, Integer X, Integer Y, Integer Width, Integer Height,
                          const void* OldColor, const void* NewColor) {
  if (!IsImageValid(Image) || !OldColor || !NewColor) return false;
  ClipRectBounds(X, Y, Width, Height, ImageRect(Image));
  if (Width <= 0 || Height <= 0) return false;
  try {
    TSpecialScope special(Image);
    const Integer bpp = GetFormatInfo(Image.Format)->BytesPerPixel;
    for (Integer y = Y; y < Y + Height; ++y) {
      Byte* p = PixelAt(Image, X, y, bpp);
      for (Integer x = 0; x < Width; ++x, p += bpp)
        if (ComparePixels(p, OldColor, bpp)) CopyPixel(NewColor, p, bpp);
    }
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while replacing colors in rectangle X:%d Y:%d W:%d H:%d of image %s",
                      {X, Y, Width, Height, ImageInfoText(Image)});
  }
}

Boolean StretchImageRect(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                         Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                         Integer DstWidth, Integer DstHeight, TStretchFilter Filter) {
  if (!IsImageValid(Src) || !IsImageValid(Dst)) return false;
  ClipStretchBounds(SrcX, SrcY, SrcWidth, SrcHeight, DstX, DstY, DstWidth, DstHeight, Src.Width,
                    Src.Height, ImageRect(Dst));
  // Tested after clipping, which can change the sizes. Equal sizes need no scaling, and
  // CopyImageRect also deals with the case where both have become empty.
  if (SrcWidth == DstWidth && SrcHeight == DstHeight)
    return CopyImageRect(Src, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY);
  if (SrcWidth <= 0 || SrcHeight <= 0 || DstWidth <= 0 || DstHeight <= 0) return false;
  try {
    TScopedImage unshared;
    const TImageData& from = SourceBeforeDecoding(Src, Dst, unshared);
    TSpecialScope special(Dst);
    {
      // Dst is passed unconditionally, so a source sharing its pixels is cloned. Reordering rows,
      // as a plain copy does, is not enough here because scaling may need a source pixel again
      // after its place has been written.
      const TSourceInFormat source(from, Dst.Format, &Dst, Dst.Palette);
      const TImageData& work = source.Image();
      // Indices cannot be blended: the mean of entries 10 and 20 is entry 15, which may be any
      // colour. Indexed images therefore use the nearest pixel whatever filter was asked for.
      if (Filter == sfNearest || GetFormatInfo(Dst.Format)->IsIndexed) {
        StretchNearest(work, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY, DstWidth,
                       DstHeight);
      } else {
        TResampleFilter kernel;
        switch (Filter) {
          case sfBilinear:
            kernel = rfTriangle;
            break;
          case sfBicubic:
            kernel = rfCatmullRom;
            break;
          case sfLanczos:
            kernel = rfLanczos;
            break;
          default:
            // Any filter value not listed above falls back to the box kernel.
            kernel = rfBox;
            break;
        }
        StretchResample(work, SrcX, SrcY, SrcWidth, SrcHeight, Dst, DstX, DstY, DstWidth,
                        DstHeight, kernel);
      }
    }
    special.Restore();
    return true;
  } catch (...) {
    RaiseImagingError("Error while stretching rect from image %s to image %s.",
                      {ImageInfoText(Src), ImageInfoText(Dst)});
  }
}

// ---------------------------------------------------------------------------
// Single pixels

namespace {

// The address of pixel (X, Y) of a valid image, or nil outside it: callers
// pass any coordinates, and a record of no image has no pixels.
Byte* PixelOrNil(const TImageData& Image, Integer X, Integer Y, const TDataFormatInfo*& Info) {
  // Info is set even when the result is null, and is itself null for an unknown format, so callers
  // use it only with a non-null address.
  Info = GetFormatInfo(Image.Format);
  if (!IsImageValid(Image) || !Image.Bits || X < 0 || Y < 0 || X >= Image.Width || Y >= Image.Height)
    return nullptr;
  return PixelAt(Image, X, Y, Info->BytesPerPixel);
}

}  // namespace

TPixel32 GetImagePixel32(const TImageData& Image, Integer X, Integer Y) {
  const TDataFormatInfo* info;
  const Byte* p = PixelOrNil(Image, X, Y, info);
  // Coordinates outside the image read as an all-zero pixel, which callers cannot tell from a
  // stored pixel with that value.
  return p ? FetchPixel32(p, info, Image.Palette) : TPixel32{};
}

void SetImagePixel32(TImageData& Image, Integer X, Integer Y, TPixel32 Color) {
  const TDataFormatInfo* info;
  // Writes outside the image are silently ignored. For indexed images the palette is passed along,
  // because the colour must be turned into an index.
  if (Byte* p = PixelOrNil(Image, X, Y, info)) StorePixel32(p, info, Image.Palette, Color);
}

TPixelFloat GetImagePixelFloat(const TImageData& Image, Integer X, Integer Y) {
  const TDataFormatInfo* info;
  const Byte* p = PixelOrNil(Image, X, Y, info);
  // Same rules as GetImagePixel32, but the colour is returned in floating-point channels.
  return p ? FetchPixelFloat(p, info, Image.Palette) : TPixelFloat{};
}

void SetImagePixelFloat(TImageData& Image, Integer X, Integer Y, const TPixelFloat& Color) {
  const TDataFormatInfo* info;
  if (Byte* p = PixelOrNil(Image, X, Y, info)) StorePixelFloat(p, info, Image.Palette, Color);
}

// ---------------------------------------------------------------------------
// Palettes

void FillGrayscalePalette(TPixel32* Palette, Integer EntryCount) {
  if (EntryCount > 0 && !Palette)
    RaiseImagingError("Error while filling grayscale palette @%p with %d entries.",
                      {static_cast<const void*>(Palette), EntryCount});
  // Level and index are the same, so entry 128 is (128, 128, 128) with full alpha. The cast wraps
  // above 255, which makes entry 256 black again.
  for (Integer i = 0; i < EntryCount; ++i) Palette[i] = {Byte(i), Byte(i), Byte(i), 255};
}

void FillCustomPalette(TPixel32* Palette, Integer EntryCount, Byte RBits, Byte GBits, Byte BBits,
                       Byte Alpha) {
  if ((EntryCount > 0 && !Palette) || RBits > 8 || GBits > 8 || BBits > 8)
    RaiseImagingError("Error while filling custom palette @%p with %d entries.",
                      {static_cast<const void*>(Palette), EntryCount});
  // All entries are cleared first, so those beyond the 2^(R+G+B) combinations stay zero, with zero
  // alpha and not the given one.
  for (Integer i = 0; i < EntryCount; ++i) Palette[i] = {};
  // At most 8 bits per channel give a sum of 24, so the power fits an Integer.
  const Integer count = MinInt(Pow2Int(Byte(RBits + GBits + BBits)), EntryCount);
  const Integer rMax = Pow2Int(RBits) - 1, gMax = Pow2Int(GBits) - 1, bMax = Pow2Int(BBits) - 1;
  for (Integer i = 0; i < count; ++i) {
    TPixel32& e = Palette[i];
    e.A = Alpha;
    // The index is read as bit fields with red on top, each stretched to 0..255. With 3, 3 and 2
    // bits, index 183 is 101 101 11 in binary: red and green are 5 * 255 / 7 = 182 and blue is 3 *
    // 255 / 3 = 255. A channel with no bits is skipped, which also avoids dividing by zero, and
    // stays 0.
    if (RBits > 0) e.R = Byte(((i >> (GBits + BBits)) & rMax) * 255 / rMax);
    if (GBits > 0) e.G = Byte(((i >> BBits) & gMax) * 255 / gMax);
    if (BBits > 0) e.B = Byte((i & bMax) * 255 / bMax);
  }
}

void SwapPaletteChannels(TPixel32* Palette, Integer EntryCount, Integer SrcChannel,
                         Integer DstChannel) {
  if ((EntryCount > 0 && !Palette) || !IsChannelIndex(SrcChannel) || !IsChannelIndex(DstChannel))
    RaiseImagingError("Error while swapping channels of palette @%p with %d entries.",
                      {static_cast<const void*>(Palette), EntryCount});
  for (Integer i = 0; i < EntryCount; ++i) {
    // The channel number serves as a byte offset, which relies on TPixel32 storing blue, green,
    // red and alpha in that order.
    Byte* e = reinterpret_cast<Byte*>(&Palette[i]);
    SwapValues(e[SrcChannel], e[DstChannel]);
  }
}

}  // namespace imaging
