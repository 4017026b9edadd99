/*
 * Carries pictures between image records and framework bitmaps, and ties the library's file
 * formats to picture classes. A load reads the stream into a temporary TSingleImage, and Assign
 * copies that into the bitmap through ImageToBitmap. A save goes the other way: the temporary
 * image pulls the pixels out through AssignTo and BitmapToImage, is converted if a saving format
 * is set, and is written under the class's default extension. Save options are shared library
 * state, so a picture's own values are put in place just for the save and the earlier ones
 * restored. InitializeImagingComponents and FinalizeImagingComponents work from one table, so that
 * what is registered is also removed.
 */
#include "imaging/ImagingComponents.h"

#include <cstring>

#include "imaging/ImagingBitmap.h"
#include "imaging/ImagingClasses.h"
#include "imaging/ImagingCodecIO.h"
#include "imaging/ImagingDds.h"
#include "imaging/ImagingFormats.h"
#include "imaging/ImagingGif.h"
#include "imaging/ImagingJpeg.h"
#include "imaging/ImagingNetworkGraphics.h"
#include "imaging/ImagingTarga.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"

RTL_IMPLEMENT_CLASS(imaging::TImagingGraphic)
RTL_IMPLEMENT_CLASS(imaging::TImagingGraphicForSave)
RTL_IMPLEMENT_CLASS(imaging::TImagingBitmap)
RTL_IMPLEMENT_CLASS(imaging::TImagingJpeg)
RTL_IMPLEMENT_CLASS(imaging::TImagingPNG)
RTL_IMPLEMENT_CLASS(imaging::TImagingGIF)
RTL_IMPLEMENT_CLASS(imaging::TImagingTarga)
RTL_IMPLEMENT_CLASS(imaging::TImagingDDS)
RTL_IMPLEMENT_CLASS(imaging::TImagingMNG)
RTL_IMPLEMENT_CLASS(imaging::TImagingJNG)

namespace imaging {

namespace {

using gui::TPixelFormat;

// The picture classes that save, each with its format class, in the order
// start-up registers them.
struct TGraphicClassEntry {
  rtl::TClass Graphic;
  rtl::TClass Format;
};

const TGraphicClassEntry* GraphicClasses(size_t& Count) {
  // TImagingGraphic is missing here because it stands for every format and is registered
  // separately; TImagingGraphicForSave is abstract and is not registered at all.
  static const TGraphicClassEntry entries[] = {
      {&TImagingTarga::StaticClass(), &TTargaFileFormat::StaticClass()},
      {&TImagingDDS::StaticClass(), &TDDSFileFormat::StaticClass()},
      {&TImagingJNG::StaticClass(), &TJNGFileFormat::StaticClass()},
      {&TImagingMNG::StaticClass(), &TMNGFileFormat::StaticClass()},
      {&TImagingGIF::StaticClass(), &TGIFFileFormat::StaticClass()},
      {&TImagingPNG::StaticClass(), &TPNGFileFormat::StaticClass()},
      {&TImagingJpeg::StaticClass(), &TJpegFileFormat::StaticClass()},
      {&TImagingBitmap::StaticClass(), &TBitmapFileFormat::StaticClass()},
  };
  Count = std::size(entries);
  return entries;
}

void RegisterExtensions(TImageFileFormat* Format, const std::string& Description,
                        rtl::TClass Graphic) {
  rtl::TStringList* extensions = Format->Extensions();
  // Each extension is registered by itself, so a format with three extensions gives three entries
  // for the same class.
  for (Integer i = 0; i < extensions->Count(); ++i)
    gui::TPicture::RegisterFileFormat(extensions->Strings(i), Description, Graphic);
}

// The options a picture class sets around its save, put back afterwards:
// every option through the option stack, or, when the stack is full, those
// options alone (a pop then would take a level the caller pushed).
class TSavedOptions {
 public:
  explicit TSavedOptions(const std::vector<Integer>& Ids) : FPushed(PushOptions()) {
    if (!FPushed)
      for (Integer id : Ids) FValues.emplace_back(id, GetImagingOption(id));
  }
  // Runs when the save raises as well, so a failed save does not leave the picture's options
  // behind in the library.
  ~TSavedOptions() {
    if (FPushed) {
      PopOptions();
      return;
    }
    for (const auto& [id, value] : FValues) SetImagingOption(id, value);
  }
  TSavedOptions(const TSavedOptions&) = delete;
  TSavedOptions& operator=(const TSavedOptions&) = delete;

 private:
  bool FPushed;
  std::vector<std::pair<Integer, Integer>> FValues;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pixel formats

TPixelFormat BitmapFormatForData(TImageDataFormat Format) {
  switch (Format) {
    case ifIndex8:
      return gui::pf8bit;
    // Each bitmap format the data formats come from (DataFormatForBitmap)
    // is where they go back: a 15-bit image made 5-6-5 would have its
    // green rounded to six bits and back.
    case ifX1R5G5B5:
      return gui::pf15bit;
    case ifR5G6B5:
      return gui::pf16bit;
    case ifR8G8B8:
      return gui::pf24bit;
    case ifA8R8G8B8:
    case ifX8R8G8B8:
      return gui::pf32bit;
    // Here pfDevice means that no bitmap format has the same pixel layout; ImageToBitmap takes it
    // as the sign to convert a copy first.
    default:
      return gui::pfDevice;
  }
}

TImageDataFormat DataFormatForBitmap(TPixelFormat Format) {
  switch (Format) {
    case gui::pf8bit:
      return ifIndex8;
    // The platform's 15-bit pixels are 5-5-5 with the top bit unused (it
    // writes 0 there): taken as alpha, as the 1-bit alpha format would,
    // every pixel would be transparent.
    case gui::pf15bit:
      return ifX1R5G5B5;
    case gui::pf16bit:
      return ifR5G6B5;
    case gui::pf24bit:
      return ifR8G8B8;
    case gui::pf32bit:
      return ifA8R8G8B8;
    default:
      // Tells BitmapToImage that the bitmap must change its pixel format before its rows can be
      // copied.
      return ifUnknown;
  }
}

void ImageToBitmap(const TImageData& Image, gui::TBitmap* Bitmap) {
  TPixelFormat pf = BitmapFormatForData(Image.Format);
  // A record without its palette reads as one of zeros (transparent
  // black), as the library's conversions read it.
  if (pf == gui::pf8bit && (!Image.Palette || PaletteHasAlpha(Image.Palette, 256))) pf = gui::pfDevice;
  const TImageData* source = &Image;
  TScopedImage converted;
  if (pf == gui::pfDevice) {
    const TDataFormatInfo* info = GetFormatInfo(Image.Format);
    TImageDataFormat target = ifR8G8B8;
    // The order of the tests decides what is kept. A format with both grey and alpha stops at the
    // first test and becomes A8R8G8B8, where the grey test would have sent it to Index8. A format
    // that meets none of the tests stays with the 24-bit default.
    if (info->HasAlpha || info->IsFloat || info->IsSpecial)
      target = ifA8R8G8B8;
    else if (info->IsIndexed || info->HasGray)
      target = ifIndex8;
    else if (info->IsPacked)
      target = ifR5G6B5;
    // The conversion works on a clone because the caller's image is const and must keep its
    // format. The scoped record releases the clone on return and also when the error below is
    // raised.
    CloneImage(Image, converted);
    ChangeImageFormat(converted, target);
    pf = BitmapFormatForData(converted.Format);
    // Judges the conversion by the format the clone ended up with: if that still has no bitmap
    // counterpart, there is nothing that could be copied row by row.
    if (pf == gui::pfDevice)
      RaiseImagingError("Cannot find compatible bitmap format for image %s", {ImageInfoText(Image)});
    source = &converted;
  }

  Bitmap->SetSize(source->Width, source->Height);
  Bitmap->SetPixelFormat(pf);
  if (pf == gui::pf8bit) {
    std::vector<uint32_t> colors(256);
    for (size_t i = 0; i < 256; ++i) {
      const TPixel32 c = source->Palette[i];
      // Packs an entry as 0x00RRGGBB, so R 255, G 128, B 0 becomes 0xFF8000. Alpha has no place in
      // it, which is why a palette with alpha was turned away from the direct path above.
      colors[i] = (uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | c.B;
    }
    Bitmap->SetColors(colors);
  }
  // Rows of the image lie end to end without padding, while the bitmap's rows are found through
  // ScanLine. Copying row by row keeps the bitmap's own row spacing out of the calculation.
  const size_t rowBytes = size_t(source->Width) * size_t(GetFormatInfo(source->Format)->BytesPerPixel);
  const Byte* bits = static_cast<const Byte*>(source->Bits);
  for (Integer y = 0; y < source->Height; ++y)
    std::memcpy(Bitmap->ScanLine(y), bits + size_t(y) * rowBytes, rowBytes);
}

// Fills Image from the bitmap by one of two paths: 1- and 4-bit pixels are expanded to Index8, all
// others are copied row by row in the matching data format. AssignTo and AssignToImage release the
// old record before they call this. When CreateImage fails, the function returns without raising,
// so a caller that needs the pixels has to test the record.
void BitmapToImage(gui::TBitmap* Bitmap, TImageData& Image) {
  const TPixelFormat pf = Bitmap->PixelFormat();
  if (pf == gui::pf1bit || pf == gui::pf4bit) {
    // Taken as Index8 with the bitmap's own colours: the framework's change
    // to 8 bits would put its grey ramp in their place.
    if (!CreateImage(Bitmap->Width(), Bitmap->Height(), ifIndex8, Image)) return;
    const std::vector<uint32_t>& colors = Bitmap->Colors();
    // A 1-bit bitmap with two colours sets just entries 0 and 1; the second bound protects the
    // 256-entry palette. The bitmap's colours carry no alpha, so 0xFF is put in the top byte to
    // make them opaque.
    for (size_t i = 0; i < colors.size() && i < 256; ++i)
      Image.Palette[i] = TPixel32::FromColor(colors[i] | 0xFF000000u);
    // Bytes that hold one row's pixels, rounded up: a width of 10 needs (10 + 7) / 8 = 2 bytes at
    // 1 bit and (40 + 7) / 8 = 5 bytes at 4 bits.
    const Integer stride = (Image.Width * (pf == gui::pf1bit ? 1 : 4) + 7) / 8;
    for (Integer y = 0; y < Image.Height; ++y) {
      // The target has one byte a pixel, so row y starts at y * Width. Each source row is expanded
      // by a call of its own, because ScanLine gives the address of a single row.
      Byte* dst = static_cast<Byte*>(Image.Bits) + size_t(y) * size_t(Image.Width);
      if (pf == gui::pf1bit)
        Expand1BitPixels(Bitmap->ScanLine(y), dst, Image.Width, false, stride, 1);
      else
        Expand4BitPixels(Bitmap->ScanLine(y), dst, Image.Width, false, stride, 1);
    }
    return;
  }
  TImageDataFormat format = DataFormatForBitmap(pf);
  if (format == ifUnknown) {
    // Custom, device and 1- or 4-bit bitmaps are first made 32 or 8 bits.
    Bitmap->SetPixelFormat(gui::PixelFormatBits(Bitmap->PixelFormat()) >= 15 ? gui::pf32bit
                                                                             : gui::pf8bit);
    format = DataFormatForBitmap(Bitmap->PixelFormat());
  }
  if (!CreateImage(Bitmap->Width(), Bitmap->Height(), format, Image)) return;
  if (format == ifIndex8) {
    const std::vector<uint32_t>& colors = Bitmap->Colors();
    for (size_t i = 0; i < colors.size() && i < 256; ++i)
      Image.Palette[i] = TPixel32::FromColor(colors[i] | 0xFF000000u);
  }
  const size_t rowBytes = size_t(Image.Width) * size_t(GetFormatInfo(format)->BytesPerPixel);
  Byte* bits = static_cast<Byte*>(Image.Bits);
  for (Integer y = 0; y < Image.Height; ++y)
    std::memcpy(bits + size_t(y) * rowBytes, Bitmap->ScanLine(y), rowBytes);
  // The platform never sets the fourth byte of a 32-bit pixel when it
  // draws or widens a bitmap: a bitmap whose every fourth byte is 0 holds
  // no alpha, and is opaque, not wholly transparent.
  if (format == ifA8R8G8B8) {
    const size_t count = size_t(Image.Width) * size_t(Image.Height);
    bool anyAlpha = false;
    // The scan stops at the first fourth byte that is not 0, so it runs through the whole image
    // just when there is no alpha. In that case the format field alone is changed, and the pixels
    // stay as they were copied.
    for (size_t i = 0; i < count && !anyAlpha; ++i) anyAlpha = bits[i * 4 + 3] != 0;
    if (!anyAlpha) Image.Format = ifX8R8G8B8;
  }
}

// ---------------------------------------------------------------------------
// TImagingGraphic

void TImagingGraphic::Construct() {
  inherited::Construct();
  SetPixelFormat(gui::pf24bit);
}

void TImagingGraphic::LoadFromStream(rtl::TStream* Stream) { ReadImageFromStream(Stream); }

void TImagingGraphic::ReadImageFromStream(rtl::TStream* Stream) {
  // The temporary image is owned by this scope and goes away even if loading raises. If the load
  // ends without a valid image, Assign does nothing and the bitmap keeps its earlier contents.
  auto image = rtl::CreateOwned<TSingleImage>();
  image->LoadFromStream(Stream);
  Assign(image.get());
}

void TImagingGraphic::Assign(rtl::TPersistent* Source) {
  if (Source && Source->Is<TBaseImage>()) {
    auto* image = static_cast<TBaseImage*>(Source);
    // An invalid image is passed over silently: the return below also keeps it from reaching the
    // inherited Assign, which is meant for other kinds of source.
    if (image->IsValid()) ImageToBitmap(*image->CurrentImage(), this);
    return;
  }
  inherited::Assign(Source);
}

// The other half of the assign protocol: TSingleImage::Assign does not know bitmaps and asks its
// source to assign itself, which ends up here. WriteImageToStream depends on this path to get the
// picture's pixels.
void TImagingGraphic::AssignTo(rtl::TPersistent* Dest) {
  if (Dest && Dest->Is<TSingleImage>()) {
    auto* image = static_cast<TSingleImage*>(Dest);
    if (image->CurrentImage()) {
      // The old image is released first because BitmapToImage creates a new one in the same
      // record.
      ReleaseImage(*image->CurrentImage());
      BitmapToImage(this, *image->CurrentImage());
    }
    return;
  }
  inherited::AssignTo(Dest);
}

void TImagingGraphic::AssignFromImage(const TImageData& Image) {
  // Follows the same rule as Assign: an invalid image leaves the bitmap unchanged.
  if (IsImageValid(Image)) ImageToBitmap(Image, this);
}

void TImagingGraphic::AssignToImage(TImageData& Image) {
  // The old image is gone from here on, even if creating the new one fails.
  ReleaseImage(Image);
  BitmapToImage(this, Image);
}

// ---------------------------------------------------------------------------
// TImagingGraphicForSave

void TImagingGraphicForSave::Construct() {
  inherited::Construct();
  FSavingFormat = ifUnknown;
  TImageFileFormat* format = GetFileFormat();
  FDefaultFileExt = format ? format->FirstExtension() : "";
  // Must come before the next line, so that the values copied into FOptions are those left after
  // validation.
  if (format) format->ValidateOptions();
  for (Integer id : OptionIds()) FOptions.emplace_back(id, GetImagingOption(id));
}

Integer TImagingGraphicForSave::Option(Integer Id) const {
  for (const auto& option : FOptions)
    if (option.first == Id) return option.second;
  // The answer for an id that the class does not list in OptionIds.
  return InvalidOption;
}

void TImagingGraphicForSave::SetOption(Integer Id, Integer Value) {
  // An id that is not in the list is ignored; no new entry is added.
  for (auto& option : FOptions)
    if (option.first == Id) option.second = Value;
}

void TImagingGraphicForSave::SaveToStream(rtl::TStream* Stream) { WriteImageToStream(Stream); }

void TImagingGraphicForSave::WriteImageToStream(rtl::TStream* Stream) {
  if (FDefaultFileExt.empty()) return;
  auto image = rtl::CreateOwned<TSingleImage>();
  // Takes a copy of the pixels through AssignTo, so the format change below affects the copy and
  // not the picture's own bitmap.
  image->Assign(this);
  if (FSavingFormat != ifUnknown) image->SetFormat(FSavingFormat);
  image->SaveToStream(FDefaultFileExt, Stream);
}

void TImagingGraphicForSave::SaveWithOptions(rtl::TStream* Stream) {
  // Has to stand before the loop, as it records the options that the loop overwrites. It is
  // destroyed after WriteImageToStream has finished, so the picture's values are in force for the
  // whole save.
  const TSavedOptions saved(OptionIds());
  for (const auto& option : FOptions) SetImagingOption(option.first, option.second);
  WriteImageToStream(Stream);
}

// ---------------------------------------------------------------------------
// The classes of the formats

#define IMAGING_GRAPHIC_FORMAT(Name, FormatClass, ...)                                          \
  TImageFileFormat* Name::GetFileFormat() const {                                              \
    return FindFormatByClass(&FormatClass::StaticClass());                                     \
  }                                                                                            \
  std::vector<Integer> Name::OptionIds() const { return {__VA_ARGS__}; }

// The ids after the format class drive everything else: Construct copies their values, Option and
// SetOption find them, and SaveWithOptions sets and restores them. A further option of a format
// therefore needs just its id added here.
IMAGING_GRAPHIC_FORMAT(TImagingBitmap, TBitmapFileFormat, ImagingBitmapRLE)
IMAGING_GRAPHIC_FORMAT(TImagingJpeg, TJpegFileFormat, ImagingJpegQuality, ImagingJpegProgressive)
IMAGING_GRAPHIC_FORMAT(TImagingPNG, TPNGFileFormat, ImagingPNGPreFilter, ImagingPNGCompressLevel)
IMAGING_GRAPHIC_FORMAT(TImagingGIF, TGIFFileFormat)
IMAGING_GRAPHIC_FORMAT(TImagingTarga, TTargaFileFormat, ImagingTargaRLE)
IMAGING_GRAPHIC_FORMAT(TImagingMNG, TMNGFileFormat, ImagingMNGLossyCompression,
                       ImagingMNGLossyAlpha, ImagingMNGPreFilter, ImagingMNGCompressLevel,
                       ImagingMNGQuality, ImagingMNGProgressive)
IMAGING_GRAPHIC_FORMAT(TImagingJNG, TJNGFileFormat, ImagingJNGLossyAlpha,
                       ImagingJNGAlphaPreFilter, ImagingJNGAlphaCompressLevel, ImagingJNGQuality,
                       ImagingJNGProgressive)

#undef IMAGING_GRAPHIC_FORMAT

void TImagingBitmap::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
void TImagingJpeg::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
void TImagingPNG::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
void TImagingTarga::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
void TImagingMNG::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
void TImagingJNG::SaveToStream(rtl::TStream* Stream) { SaveWithOptions(Stream); }
// The current options, as they are.
void TImagingGIF::SaveToStream(rtl::TStream* Stream) { WriteImageToStream(Stream); }

TImageFileFormat* TImagingDDS::GetFileFormat() const {
  return FindFormatByClass(&TDDSFileFormat::StaticClass());
}

void TImagingDDS::SaveToStream(rtl::TStream* Stream) {
  switch (FSurfaceCompression) {
    case 0:
      // Compression 0 also clears a format given through SetSavingFormat or left by an earlier
      // save.
      FSavingFormat = ifUnknown;
      break;
    case 1:
      FSavingFormat = ifDXT1;
      break;
    case 2:
      FSavingFormat = ifDXT3;
      break;
    case 3:
      FSavingFormat = ifDXT5;
      break;
    // Any other value leaves FSavingFormat as it stands, so a format set through SetSavingFormat
    // is used.
    default:
      break;
  }
  // The class does not override OptionIds, so its four options are named here and given fixed
  // values in place of fields. They are restored when the function ends.
  const TSavedOptions saved(
      {ImagingDDSSaveCubeMap, ImagingDDSSaveVolume, ImagingDDSSaveMipMapCount, ImagingDDSSaveDepth});
  SetImagingOption(ImagingDDSSaveCubeMap, 0);
  SetImagingOption(ImagingDDSSaveVolume, 0);
  SetImagingOption(ImagingDDSSaveMipMapCount, 1);
  SetImagingOption(ImagingDDSSaveDepth, 1);
  WriteImageToStream(Stream);
}

// ---------------------------------------------------------------------------

void InitializeImagingComponents() {
  // The general class is registered first under the extensions of every format. The loop below
  // then registers the saving classes under their own formats' extensions, so such an extension
  // has two entries, with the specific class added later.
  for (Integer i = FileFormatCount() - 1; i >= 0; --i)
    RegisterExtensions(FileFormatAt(i), "Imaging Graphic AllInOne", &TImagingGraphic::StaticClass());
  rtl::RegisterClass(&TImagingGraphic::StaticClass());
  size_t count = 0;
  const TGraphicClassEntry* entries = GraphicClasses(count);
  for (size_t i = 0; i < count; ++i) {
    // A class whose format is not registered gets no extensions, but it still enters the class
    // registry below.
    if (TImageFileFormat* format = FindFormatByClass(entries[i].Format))
      RegisterExtensions(format, format->Name(), entries[i].Graphic);
    rtl::RegisterClass(entries[i].Graphic);
  }
}

void FinalizeImagingComponents() {
  // Every class start-up registered (MNG and JNG included), so no picture
  // class outlives its unit.
  size_t count = 0;
  // Reads the same table as start-up, so a class added there is removed here without further
  // changes. One call a class is made, however many extensions it was registered under.
  const TGraphicClassEntry* entries = GraphicClasses(count);
  for (size_t i = 0; i < count; ++i) {
    gui::TPicture::UnregisterGraphicClass(entries[i].Graphic);
    rtl::UnRegisterClass(entries[i].Graphic);
  }
  gui::TPicture::UnregisterGraphicClass(&TImagingGraphic::StaticClass());
  rtl::UnRegisterClass(&TImagingGraphic::StaticClass());
}

}  // namespace imaging
