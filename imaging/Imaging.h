// The core of the imaging library: the library's state (options and their
// stack, the metadata store, the current I/O table) in one context object,
// the option registry, the format descriptor table, the image record and its
// operations, and the file-format framework with its registry.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/ImagingTypes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

namespace rtl {
class TStringList;
class TStream;
}

namespace imaging {

struct TColorReductionState;

// ---------------------------------------------------------------------------
// Metadata: named values carried between codecs and callers. The loaded
// items are what the last load found; the items for saving are what the
// caller wants a save to write. An item of image 0 is kept under its Id,
// one of image n under "Id/n"; keys compare without regard to case.

// Metadata ids the codecs share.
constexpr const char* SMetaFrameDelay = "FrameDelay";  // milliseconds, per image
constexpr const char* SMetaAnimationLoops = "AnimationLoops";
constexpr const char* SMetaPhysicalPixelSizeX = "PhysicalPixelSizeX";  // micrometres per pixel
constexpr const char* SMetaPhysicalPixelSizeY = "PhysicalPixelSizeY";

// Units of GetPhysicalPixelSize and SetPhysicalPixelSize.
enum TResolutionUnit : Integer {
  ruSizeInMicroMeters = 0,  // no conversion
  ruDpi = 1,
  ruDpm = 2,
  ruDpcm = 3,
};

class TMetadataItem : public rtl::TObject {
  RTL_DECLARE_CLASS(TMetadataItem, rtl::TObject)
 public:
  std::string Id;
  Integer ImageIndex = 0;
  rtl::Variant Value;
};

class TMetadata : public rtl::TObject {
  RTL_DECLARE_CLASS(TMetadata, rtl::TObject)
 public:
  TMetadata();

  // Stores Value under the key of (Id, ImageIndex), replacing the value of
  // an existing item.
  void SetMetaItem(const std::string& Id, const rtl::Variant& Value, Integer ImageIndex = 0);
  void SetMetaItemForSaving(const std::string& Id, const rtl::Variant& Value,
                            Integer ImageIndex = 0);
  // The stored value, or Null.
  rtl::Variant GetMetaItem(const std::string& Id, Integer ImageIndex = 0) const;
  rtl::Variant GetMetaItemForSaving(const std::string& Id, Integer ImageIndex = 0) const;
  rtl::Variant GetMetaItemByKey(const std::string& Key) const;
  rtl::Variant GetMetaItemForSavingByKey(const std::string& Key) const;
  // The item for saving exists and is not Null.
  Boolean HasMetaItemForSaving(const std::string& Id, Integer ImageIndex = 0) const;
  void ClearMetaItems();
  void ClearMetaItemsForSaving();

  // The physical pixel size of an image in ResUnit (micrometres, or dots
  // per inch, metre or centimetre); one stored size serves for both axes.
  // False, with -1 in both, when no usable size is stored.
  Boolean GetPhysicalPixelSize(TResolutionUnit ResUnit, Single& XSize, Single& YSize,
                               Boolean ForSaving = false, Integer ImageIndex = 0) const;
  void SetPhysicalPixelSize(TResolutionUnit ResUnit, Boolean ForSaving, Single XSize, Single YSize,
                            Integer ImageIndex = 0);

  // The key an item is stored under.
  static std::string MetaItemKey(const std::string& Id, Integer ImageIndex);

  Integer MetaItemCount() const;
  Integer MetaItemCountForSaving() const;

 protected:
  void Destruct() override;

 private:
  rtl::TStringList* FLoadMetaItems = nullptr;
  rtl::TStringList* FSaveMetaItems = nullptr;
};

// ---------------------------------------------------------------------------
// Option stack: eight snapshots of all bound option values.

class TOptionStack : public rtl::TObject {
  RTL_DECLARE_CLASS(TOptionStack, rtl::TObject)
 public:
  static constexpr Integer Capacity = 8;

  // Snapshots the options bound in Options, which outlives the stack.
  explicit TOptionStack(TOptionArray& Options) : FOptions(Options) {}

  // False when eight levels are held; otherwise saves the current value of
  // every bound option.
  Boolean Push();
  // False when empty; otherwise restores every bound option of the top
  // snapshot.
  Boolean Pop();
  Integer Position() const noexcept { return FPosition; }

 private:
  TOptionArray& FOptions;
  TOptionValueArray FStack[Capacity];
  Integer FPosition = -1;
};

// ---------------------------------------------------------------------------
// The library's state. The GUI thread's context is the process-wide state
// every load, save and option call of the program works on; another thread
// may install a context of its own (made by CopyForThread), so loads and
// saves on it touch nothing of the GUI thread's. The format registry and
// the format descriptors stay process-wide and constant after start-up.

class TImagingContext {
 public:
  TImagingContext();
  ~TImagingContext();
  TImagingContext(const TImagingContext&) = delete;
  TImagingContext& operator=(const TImagingContext&) = delete;

  // A context for another thread: the option array is bound to storage of
  // the new context holding copies of this context's current option values,
  // with an empty option stack, an empty metadata store and this context's
  // current I/O table.
  std::unique_ptr<TImagingContext> CopyForThread() const;

  // Option id -> bound variable; created (length 256) by the first
  // RegisterImagingOption.
  TOptionArray Options;
  TOptionStack* OptionStack = nullptr;  // created with the option array
  TMetadata* Metadata = nullptr;        // the global metadata store
  TIOCallbacks IO;                      // the current I/O table
  TIOCallbacks JpegIO;                  // the table the JPEG codec reads and writes through
  // The colours counted by the median-cut reduction; made on first use.
  TColorReductionState* ColorReduction = nullptr;
  // What one load may allocate for pixels (SetLoadMemoryLimit), and what
  // the load running on this thread holds now (LoadDepth > 0 during one).
  Int64 LoadMemoryLimit;
  Int64 LoadMemoryInUse = 0;
  Integer LoadDepth = 0;

  // Frees the option array, the option stack and the metadata store.
  void Clear();

  // A format's option field that this context binds no variable for (it
  // was made from a context without that option): the context's own copy
  // of the field's value, taken at first use, so a thread's codecs never
  // write the GUI thread's fields.
  Integer& OwnCopyOf(const Integer& Field);

 private:
  std::unique_ptr<Integer[]> FOwnOptionValues;  // storage of a copied context
  std::vector<std::pair<const Integer*, std::unique_ptr<Integer>>> FFieldCopies;
};

// The global metadata store of the calling thread's context, created on
// first use (the first format registration or the core's start-up).
TMetadata* GlobalMetadata();

// The calling thread's context: the one installed with
// SetThreadImagingContext, else the GUI thread's.
TImagingContext& ImagingContext() noexcept;
// The GUI thread's context, the process-wide state of the library.
TImagingContext& MainImagingContext() noexcept;
// Installs Context for the calling thread (nil: back to the GUI thread's).
// The caller keeps ownership and uninstalls it before freeing it.
void SetThreadImagingContext(TImagingContext* Context) noexcept;

// ---------------------------------------------------------------------------
// The load memory limit. A load counts the bytes of the pixels it holds at
// once (every image it makes, the converted and composed ones included, and
// the large decoding buffers its codec asks for) and fails, before
// allocating, when they would pass the limit of the calling thread's
// context: a few bytes of header that announce gigabytes are refused, not
// believed. Outside a load nothing is counted.

// One gigabyte (10^9 bytes): a picture of 250 megapixels at 32 bits, or of
// the largest camera sensors (150 megapixels) at 16 bits a channel, loads;
// a tile of the tiler takes at most 4 MiB and its merge mosaic 16 MiB. The
// largest image record holds twice the limit.
constexpr Int64 DefaultLoadMemoryLimit = 1000000000;

// Sets the limit of the calling thread's context (a negative value counts
// as 0, which refuses every image).
void SetLoadMemoryLimit(Int64 Bytes) noexcept;
Int64 GetLoadMemoryLimit() noexcept;
// The calling thread's limit set for a scope; the one before is put back.
class TLoadMemoryLimitScope {
 public:
  explicit TLoadMemoryLimitScope(Int64 Bytes) : FOld(GetLoadMemoryLimit()) { SetLoadMemoryLimit(Bytes); }
  ~TLoadMemoryLimitScope() { SetLoadMemoryLimit(FOld); }
  TLoadMemoryLimitScope(const TLoadMemoryLimitScope&) = delete;
  TLoadMemoryLimitScope& operator=(const TLoadMemoryLimitScope&) = delete;

 private:
  Int64 FOld;
};
// Raises the library's error, naming the bytes, unless the load running on
// this thread may still allocate Bytes more for pixels; codecs call it
// before buffers that an image's size decides. Nothing outside a load.
void RequireLoadMemory(Int64 Bytes);

// ---------------------------------------------------------------------------
// Options

// Binds Id to Variable (replacing an earlier binding); false for a negative
// Id. The first call creates the option array and the option stack.
Boolean RegisterImagingOption(Integer Id, Integer* Variable);
// Writes the clamped Value through the binding; false for an unbound Id.
Boolean SetImagingOption(Integer Id, Integer Value);
// The bound variable's value; InvalidOption for an unbound Id.
Integer GetImagingOption(Integer Id);
// Ids 128 and 131 are limited to their ranges, 129 and 130 must name a
// known data format (else 0); every other value passes unchanged.
Integer ClampOptionValue(Integer Id, Integer Value);
Boolean PushOptions();
Boolean PopOptions();
// The variable bound to Id in the calling thread's context, or nil. Codecs
// read their options through it so that a thread with its own context sees
// its own values.
Integer* ImagingOptionVariable(Integer Id);

// ---------------------------------------------------------------------------
// Format descriptors

// The descriptor of Format, or nil when the id has none.
const TDataFormatInfo* GetFormatInfo(TImageDataFormat Format) noexcept;
inline Boolean IsDataFormatKnown(TImageDataFormat Format) noexcept {
  return GetFormatInfo(Format) != nullptr;
}

// A copy of the descriptor of Format; false, with Info all zero, when the
// id has none.
Boolean GetDataFormatInfo(TImageDataFormat Format, TDataFormatInfo& Info);
// The descriptor's name, or "Unknown and unsupported format".
std::string GetDataFormatName(TImageDataFormat Format);

// ---------------------------------------------------------------------------
// Reporting. Failures are EImagingError with a message made from a template
// (the framework's Format directives).

// Raises a new EImagingError. Inside a handler the message of the exception
// being handled follows the formatted template after " Exception Message: ".
[[noreturn]] void RaiseImagingError(const std::string& Template,
                                    std::initializer_list<rtl::TVarRec> Args = {});
// Raises the exception being handled again (a runtime exception keeps its
// class) with the formatted template, " Exception Message: " and its old
// message as its message. Call it inside a handler only.
[[noreturn]] void ReraiseWithMessage(const std::string& Template,
                                     std::initializer_list<rtl::TVarRec> Args = {});
// The image described for messages.
std::string ImageInfoText(const TImageData& Image);

// ---------------------------------------------------------------------------
// The image record. "Valid" means IsImageValid; Boolean operations return
// false without raising when an input image is not valid.

void ZeroImage(TImageData& Image);
// Replaces Image by a new zero-filled image (Index8 with a zeroed 256-entry
// palette); false, with Image zeroed, for an unknown format or a size of 0,
// a negative side or more bytes than 32 bits hold.
Boolean CreateImage(Integer Width, Integer Height, TImageDataFormat Format, TImageData& Image);
// A known format whose size for Width x Height is Size.
Boolean IsImageValid(const TImageData& Image);
// Frees the pixels and palette of a valid image; zeroes the record always.
void ReleaseImage(TImageData& Image);
// Clone becomes an independent copy of Image.
Boolean CloneImage(const TImageData& Image, TImageData& Clone);
void FreeImagesInArray(TDynImageDataArray& Images);
// False for an empty array or when an image is not valid.
Boolean TestImagesInArray(const TDynImageDataArray& Images);

// In place: the pixels converted to NewFormat (1 meaning A8R8G8B8).
Boolean ChangeImageFormat(TImageData& Image, TImageDataFormat NewFormat);
// Rows in reverse order.
Boolean FlipImage(TImageData& Image);
// Each row in reverse order.
Boolean MirrorImage(TImageData& Image);

// The filter of ScaleImage and StretchImageRect; any other value is Box.
enum TStretchFilter : Integer {
  sfNearest = 0,
  sfBilinear = 1,  // the Triangle kernel
  sfBicubic = 2,   // Catmull-Rom
  sfLanczos = 3,   // Lanczos3
};

// Resizes Image; false, unchanged, when the size stays the same.
Boolean ScaleImage(TImageData& Image, Integer NewWidth, Integer NewHeight, TStretchFilter Filter);
// Exchanges two channels (0 blue, 1 green, 2 red, 3 alpha) of every pixel.
Boolean SwapImageChannels(TImageData& Image, Integer SrcChannel, Integer DstChannel);

// Rectangles are clipped to both images; an empty clipped rectangle makes
// the operation return false without touching anything.
Boolean CopyImageRect(const TImageData& Src, Integer SrcX, Integer SrcY, Integer Width,
                      Integer Height, TImageData& Dst, Integer DstX, Integer DstY);
// FillColor points to one pixel in the image's own format.
Boolean FillImageRect(TImageData& Image, Integer X, Integer Y, Integer Width, Integer Height,
                      const void* FillColor);
Boolean ReplaceImageColor(TImageData& Image, Integer X, Integer Y, Integer Width, Integer Height,
                          const void* OldColor, const void* NewColor);
Boolean StretchImageRect(const TImageData& Src, Integer SrcX, Integer SrcY, Integer SrcWidth,
                         Integer SrcHeight, TImageData& Dst, Integer DstX, Integer DstY,
                         Integer DstWidth, Integer DstHeight, TStretchFilter Filter);

// Single pixels. Outside the image (or of a record of no image, or of a
// special format) a pixel reads as all zeros and is not written.
TPixel32 GetImagePixel32(const TImageData& Image, Integer X, Integer Y);
void SetImagePixel32(TImageData& Image, Integer X, Integer Y, TPixel32 Color);
TPixelFloat GetImagePixelFloat(const TImageData& Image, Integer X, Integer Y);
void SetImagePixelFloat(TImageData& Image, Integer X, Integer Y, const TPixelFloat& Color);

// ---------------------------------------------------------------------------
// Palettes

// The first entry equal to Color, else the nearest by the sum of the four
// channel distances (ties keep the earliest); -1 only for an empty palette.
Integer FindPaletteColor(const TPixel32* Palette, Integer EntryCount, TPixel32 Color);
// Entry i becomes (i, i, i, 255).
void FillGrayscalePalette(TPixel32* Palette, Integer EntryCount);
// The first 2^(RBits + GBits + BBits) entries spread each channel's bits
// over 0..255; the rest stay zero.
void FillCustomPalette(TPixel32* Palette, Integer EntryCount, Byte RBits, Byte GBits, Byte BBits,
                       Byte Alpha);
void SwapPaletteChannels(TPixel32* Palette, Integer EntryCount, Integer SrcChannel,
                         Integer DstChannel);

// ---------------------------------------------------------------------------
// File formats. One object a format, made at start-up and kept in the
// registry; it finds its files by name mask and content, and reads and
// writes them through the current I/O table.

enum TFormatFeature : Byte {
  ffLoad = 0,           // can load
  ffSave = 1,           // can save
  ffMultiImage = 2,     // one file holds several images
  ffReadWriteSave = 3,  // a save opens its target for reading and writing
};
using TFormatFeatures = rtl::Set<TFormatFeature>;
// A set of data-format ids (0..235).
using TImageFormats = rtl::Set<TImageDataFormat>;

class TImageFileFormat : public rtl::TObject {
  RTL_DECLARE_CLASS(TImageFileFormat, rtl::TObject)
 public:
  // The format reads into and writes from AMetadata, or the calling
  // thread's global store when it is nil.
  explicit TImageFileFormat(TMetadata* AMetadata = nullptr);

  Boolean LoadFromFile(const std::string& FileName, TDynImageDataArray& Images,
                       Boolean OnlyFirst = false);
  // From the stream's position; on failure the position is restored.
  Boolean LoadFromStream(rtl::TStream* Stream, TDynImageDataArray& Images,
                         Boolean OnlyFirst = false);
  Boolean LoadFromMemory(const void* Data, Integer Size, TDynImageDataArray& Images,
                         Boolean OnlyFirst = false);
  // A failed save leaves no partial file and keeps a file it would have
  // replaced; several images in a single-image format go to numbered files.
  Boolean SaveToFile(const std::string& FileName, const TDynImageDataArray& Images,
                     Boolean OnlyFirst = false);
  Boolean SaveToStream(rtl::TStream* Stream, const TDynImageDataArray& Images,
                       Boolean OnlyFirst = false);
  // Into a caller's block of Size bytes; Size becomes the number written.
  // False when the data does not fit.
  Boolean SaveToMemory(void* Data, Integer& Size, const TDynImageDataArray& Images,
                       Boolean OnlyFirst = false);

  // Image itself when the format saves it as it is (MustFree false), else a
  // converted copy the caller releases (MustFree true).
  Boolean MakeSavable(const TImageData& Image, TImageData& Savable, Boolean& MustFree);
  // The name part of FileName matches one of the masks (any case).
  Boolean MatchesFileName(const std::string& FileName);
  // The data at the handle's position is in this format; the position is
  // left where it was.
  virtual Boolean MatchesContent(TImagingHandle Handle);
  virtual TImageFormats SupportedDataFormats() const;
  virtual Boolean IsImageSupported(const TImageData& Image);
  // A copy of the descriptor of a known data format.
  Boolean GetFormatInfo(TImageDataFormat Format, TDataFormatInfo& Info) const;
  // Puts option values that are out of range back; called before a save
  // and by the picture classes that copy a format's options.
  virtual void ValidateOptions();

  // Read Images from Handle through the current table: one image (only the
  // first when OnlyFirst) per image in the file.
  virtual Boolean ReadImages(TImagingHandle Handle, TDynImageDataArray& Images,
                             Boolean OnlyFirst);
  // Write the image at Index (single-image formats) or the images from
  // FirstSaveIndex to LastSaveIndex.
  virtual Boolean WriteImages(TImagingHandle Handle, const TDynImageDataArray& Images,
                              Integer Index);

  rtl::TStringList* Extensions() const noexcept { return FExtensions; }
  rtl::TStringList* Masks() const noexcept { return FMasks; }
  const std::string& Name() const noexcept { return FName; }
  TFormatFeatures Features() const noexcept { return FFeatures; }
  Boolean CanLoad() const noexcept { return FFeatures.Contains(ffLoad); }
  Boolean CanSave() const noexcept { return FFeatures.Contains(ffSave); }
  Boolean IsMultiImage() const noexcept { return FFeatures.Contains(ffMultiImage); }
  // How a save opens its target; a format whose saves may append decides
  // per save.
  virtual TOpenMode SaveOpenMode() const {
    return FFeatures.Contains(ffReadWriteSave) ? omReadWrite : omCreate;
  }
  Integer FirstSaveIndex() const noexcept { return FFirstSaveIndex; }
  Integer LastSaveIndex() const noexcept { return FLastSaveIndex; }
  TMetadata* Metadata() const;
  // The first extension, or "" when the format has none.
  std::string FirstExtension() const;

 protected:
  void Construct() override;
  void Destruct() override;

  // Sets Name, Features, SupportedFormats, masks and options; called once
  // when the object is made.
  virtual void DescribeFormat();
  // Converts Image (a clone) to a format in SupportedFormats; Info is the
  // descriptor of its current format.
  virtual void ConvertForSaving(TImageData& Image, const TDataFormatInfo& Info);

  // Masks from a comma-separated list; their extensions follow.
  void SetMasks(const std::string& MaskList);
  // Binds an option id to one of the format's fields.
  void RegisterOption(Integer Id, Integer* Field);
  // The value an option field has for the calling thread: a thread with a
  // library context of its own reads that context's copy of the option
  // (while the field is still the option's binding), the GUI thread the
  // field itself.
  Integer& OptionValue(Integer Id, Integer& Field) const;

  Boolean PrepareLoad(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst);
  Boolean FinishLoad(TDynImageDataArray& Images, Boolean LoadResult);
  Boolean PrepareSave(TImagingHandle Handle, const TDynImageDataArray& Images, Integer& Index);

  std::string FName;
  TFormatFeatures FFeatures;
  TImageFormats FSupportedFormats;
  Integer FFirstSaveIndex = 0;
  Integer FLastSaveIndex = 0;

 private:
  Boolean LoadFromHandle(TImagingHandle Handle, TDynImageDataArray& Images, Boolean OnlyFirst);
  Boolean SaveOne(const TIOCallbacks& IO, const void* Target, const TDynImageDataArray& Images,
                  Integer Index);
  Boolean SaveAll(const TIOCallbacks& IO, const void* Target, const TDynImageDataArray& Images,
                  Boolean OnlyFirst);
  Boolean SaveFileAtomically(const std::string& FileName, const TDynImageDataArray& Images,
                             Integer Index);

  rtl::TStringList* FExtensions = nullptr;
  rtl::TStringList* FMasks = nullptr;
  TMetadata* FMetadata = nullptr;
};

// ---------------------------------------------------------------------------
// The registry, in registration order. The codecs' units register their
// classes at start-up, before the core's.

// Makes one object of FormatClass (a TImageFileFormat descendant) and
// appends it.
void RegisterFileFormatClass(rtl::TClass FormatClass);
// From the last registered to the first; Ext without a dot, any case.
TImageFileFormat* FindFormatByExtension(const std::string& Ext);
// From the last registered to the first: the first whose masks match.
TImageFileFormat* FindFormatByFileName(const std::string& FileName);
// From the first registered: the first of FormatClass or derived from it.
TImageFileFormat* FindFormatByClass(rtl::TClass FormatClass);
Integer FileFormatCount();
// Nil outside 0..FileFormatCount() - 1.
TImageFileFormat* FileFormatAt(Integer Index);
// Frees every registered format (the core's shutdown).
void FreeFileFormats();

// The current I/O table of the calling thread: codecs read and write
// through it.
const TIOCallbacks& GetCurrentIO();

// The first extension of the format found by name and content (a name that
// agrees with the content wins), or "" when none is found; never raises.
std::string DetectFormatOfFile(const std::string& FileName);
// By content only, from the stream's position.
std::string DetectFormatOfStream(rtl::TStream* Stream);
std::string DetectFormatOfMemory(const void* Data, Integer Size);

// The first image of a file, stream or memory block. False, with Image
// untouched, when no format recognises the data; loading errors raise.
Boolean ReadImageFile(const std::string& FileName, TImageData& Image);
Boolean ReadImageStream(rtl::TStream* Stream, TImageData& Image);
Boolean ReadImageMemory(const void* Data, Integer Size, TImageData& Image);
// One image, in the format of the file name's masks, or of an extension
// (without a dot). False when no format saves that kind of file.
Boolean WriteImageFile(const std::string& FileName, const TImageData& Image);
Boolean WriteImageStream(const std::string& Ext, rtl::TStream* Stream, const TImageData& Image);
Boolean WriteImageMemory(const std::string& Ext, void* Data, Integer& Size,
                         const TImageData& Image);

// ---------------------------------------------------------------------------
// Unit start-up: the descriptor table, the metadata store and the five
// library-wide options (ids 128 to 132). Shutdown frees the options, every
// registered format object and the metadata store.
void InitializeImaging();
void FinalizeImaging();

}  // namespace imaging
