// The core of the imaging library: the library's state (options and their
// stack, the metadata store, the current I/O table) in one context object,
// the option registry, the format descriptor table and the palette search.
#pragma once

#include <memory>
#include <string>

#include "imaging/ImagingTypes.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

namespace rtl {
class TStringList;
}

namespace imaging {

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

  // Frees the option array, the option stack and the metadata store.
  void Clear();

 private:
  std::unique_ptr<Integer[]> FOwnOptionValues;  // storage of a copied context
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

// ---------------------------------------------------------------------------
// Palettes

// The first entry equal to Color, else the nearest by the sum of the four
// channel distances (ties keep the earliest); -1 when no entry is nearer
// than 1020 or the palette is empty.
Integer FindPaletteColor(const TPixel32* Palette, Integer EntryCount, TPixel32 Color);

// ---------------------------------------------------------------------------
// Unit start-up: the descriptor table, the metadata store and the five
// library-wide options (ids 128 to 132). Shutdown frees the options and the
// metadata store.
void InitializeImaging();
void FinalizeImaging();

}  // namespace imaging
