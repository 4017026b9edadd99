/*
 * Holds the imaging library's shared state: format descriptors, options, image metadata and the
 * memory limit for loading. Most of it hangs off a context, and ImagingContext picks the calling
 * thread's own one or else the main one, so the free functions act on whichever is current.
 * Options are pointers to integer variables registered under an id; the option stack saves and
 * restores the values behind those pointers. InitializeImaging fills the descriptor table and
 * registers the built-in options before use, and FinalizeImaging clears the main context before
 * the file formats are freed.
 */
#include "imaging/Imaging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"

RTL_IMPLEMENT_CLASS(imaging::TOptionStack)
RTL_IMPLEMENT_CLASS(imaging::TMetadataItem)
RTL_IMPLEMENT_CLASS(imaging::TMetadata)

namespace imaging {

namespace {

constexpr size_t InitialOptionCount = 256;

TFormatInfoTable FormatInfos = {};

// The five library-wide option variables.
constexpr Integer DefaultColorReductionMask = 255;
constexpr Integer DefaultLoadOverrideFormat = 0;
constexpr Integer DefaultSaveOverrideFormat = 0;
constexpr Integer DefaultMipMapFilter = 1;
constexpr Integer DefaultBinaryThreshold = 128;
// The main context reaches these variables through the pointers registered at start-up. A context
// made by CopyForThread points at its own values instead, so changing an option there leaves these
// alone.
Integer ColorReductionMask = DefaultColorReductionMask;
Integer LoadOverrideFormat = DefaultLoadOverrideFormat;
Integer SaveOverrideFormat = DefaultSaveOverrideFormat;
Integer MipMapFilter = DefaultMipMapFilter;
Integer BinaryThreshold = DefaultBinaryThreshold;

// Built on first call, so it is ready whenever another piece of start-up code asks for it.
TImagingContext& MainContext() noexcept {
  static TImagingContext context;
  return context;
}

thread_local TImagingContext* ThreadContext = nullptr;

// Null covers a negative id, an id past the array and an id with no variable bound, so callers
// need only one test.
Integer* BoundVariable(const TOptionArray& options, Integer Id) {
  if (Id < 0 || size_t(Id) >= options.size()) return nullptr;
  return options[size_t(Id)];
}

}  // namespace

// ---------------------------------------------------------------------------
// Option stack

Boolean TOptionStack::Push() {
  // FPosition is the index of the newest saved slot and is below 0 when nothing is saved. The last
  // slot is Capacity - 1, so a full stack refuses the push rather than overwrite an older one.
  if (FPosition >= Capacity - 1) return false;
  ++FPosition;
  TOptionValueArray& slot = FStack[FPosition];
  slot.assign(FOptions.size(), 0);
  for (size_t id = 0; id < FOptions.size(); ++id)
    if (FOptions[id]) slot[id] = *FOptions[id];
  return true;
}

Boolean TOptionStack::Pop() {
  if (FPosition < 0) return false;
  // The saved values go back; an option bound since the push (the array
  // grown past the slot) keeps its binding and its value.
  const TOptionValueArray& slot = FStack[FPosition];
  for (size_t id = 0; id < slot.size() && id < FOptions.size(); ++id)
    if (FOptions[id]) *FOptions[id] = slot[id];
  --FPosition;
  return true;
}

// ---------------------------------------------------------------------------
// Metadata

namespace {

// Keys differing only in case name the same item. The list is kept sorted for the Find calls
// below.
rtl::TStringList* NewItemList() {
  rtl::TStringList* list = rtl::Create<rtl::TStringList>();
  list->SetCaseSensitive(false);
  list->SetSorted(true);
  return list;
}

// The items are freed before Clear drops the pointers, since the list is what keeps track of them
// after SetItem.
void ClearItemList(rtl::TStringList* list) {
  for (Integer i = 0; i < list->Count(); ++i) rtl::FreeObj(list->Objects(i));
  list->Clear();
}

void SetItem(rtl::TStringList* list, const std::string& Id, const rtl::Variant& Value,
             Integer ImageIndex) {
  const std::string key = TMetadata::MetaItemKey(Id, ImageIndex);
  Integer index;
  // An existing key keeps its item and only the value changes, so the list never gains a second
  // entry for one id and image.
  if (list->Find(key, index)) {
    static_cast<TMetadataItem*>(list->Objects(index))->Value = Value;
    return;
  }
  // Until the release below, this owner frees the item if filling it or adding it to the list
  // throws.
  auto item = rtl::CreateOwned<TMetadataItem>();
  item->Id = Id;
  item->ImageIndex = ImageIndex;
  item->Value = Value;
  list->AddObject(key, item.get());
  item.release();  // the list holds it now
}

// Null is the answer for a missing key, so an item stored with a Null value looks the same as no
// item. HasMetaItemForSaving relies on this and reports false for both.
rtl::Variant GetItem(rtl::TStringList* list, const std::string& Key) {
  Integer index;
  if (!list->Find(Key, index)) return rtl::Null();
  return static_cast<const TMetadataItem*>(list->Objects(index))->Value;
}

// A stored size as a usable float: Null, values that are no number and
// sizes that are not above 0 count as absent (-1), so no conversion below
// divides by zero.
Single StoredSize(const rtl::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return -1;
  double d;
  try {
    d = v.AsDouble();
  } catch (const rtl::EVariantError&) {
    return -1;
  }
  // The test comes after narrowing to Single, because a tiny double such as 1e-60 becomes 0 there
  // and must count as absent too.
  const Single size = Single(d);
  return std::isfinite(size) && size > 0 ? size : -1;
}

// Micrometres in the unit's length: 25400 to the inch, 1000000 to the metre, 10000 to the
// centimetre. Dividing the factor by a resolution gives a pixel size, and dividing it by a pixel
// size gives the resolution, so one factor serves both directions.
Single UnitFactor(TResolutionUnit ResUnit) {
  switch (ResUnit) {
    case ruDpi:
      return 25400;
    case ruDpm:
      return 1000000;
    case ruDpcm:
      return 10000;
    default:
      return 1;
  }
}

}  // namespace

TMetadata::TMetadata() : FLoadMetaItems(NewItemList()), FSaveMetaItems(NewItemList()) {}

void TMetadata::Destruct() {
  ClearItemList(FLoadMetaItems);
  ClearItemList(FSaveMetaItems);
  rtl::FreeAndNil(FLoadMetaItems);
  rtl::FreeAndNil(FSaveMetaItems);
  inherited::Destruct();
}

// Image 0 uses the bare id and later images add their index: "Gamma" for image 0, "Gamma/2" for
// image 2. The ByKey getters expect this finished form.
std::string TMetadata::MetaItemKey(const std::string& Id, Integer ImageIndex) {
  return ImageIndex == 0 ? Id : Id + "/" + std::to_string(ImageIndex);
}

void TMetadata::SetMetaItem(const std::string& Id, const rtl::Variant& Value, Integer ImageIndex) {
  SetItem(FLoadMetaItems, Id, Value, ImageIndex);
}

void TMetadata::SetMetaItemForSaving(const std::string& Id, const rtl::Variant& Value,
                                     Integer ImageIndex) {
  SetItem(FSaveMetaItems, Id, Value, ImageIndex);
}

rtl::Variant TMetadata::GetMetaItem(const std::string& Id, Integer ImageIndex) const {
  return GetItem(FLoadMetaItems, MetaItemKey(Id, ImageIndex));
}

rtl::Variant TMetadata::GetMetaItemForSaving(const std::string& Id, Integer ImageIndex) const {
  return GetItem(FSaveMetaItems, MetaItemKey(Id, ImageIndex));
}

rtl::Variant TMetadata::GetMetaItemByKey(const std::string& Key) const {
  return GetItem(FLoadMetaItems, Key);
}

rtl::Variant TMetadata::GetMetaItemForSavingByKey(const std::string& Key) const {
  return GetItem(FSaveMetaItems, Key);
}

Boolean TMetadata::HasMetaItemForSaving(const std::string& Id, Integer ImageIndex) const {
  return !GetMetaItemForSaving(Id, ImageIndex).IsNull();
}

void TMetadata::ClearMetaItems() { ClearItemList(FLoadMetaItems); }

void TMetadata::ClearMetaItemsForSaving() { ClearItemList(FSaveMetaItems); }

Integer TMetadata::MetaItemCount() const { return FLoadMetaItems->Count(); }

Integer TMetadata::MetaItemCountForSaving() const { return FSaveMetaItems->Count(); }

// Sizes are stored in micrometres and converted on the way out. A stored 254 read as ruDpi gives
// 25400 / 254 = 100, and read as ruDpcm gives 10000 / 254, about 39.4. When the result is false,
// both outputs hold -1.
Boolean TMetadata::GetPhysicalPixelSize(TResolutionUnit ResUnit, Single& XSize, Single& YSize,
                                        Boolean ForSaving, Integer ImageIndex) const {
  rtl::TStringList* list = ForSaving ? FSaveMetaItems : FLoadMetaItems;
  XSize = StoredSize(GetItem(list, MetaItemKey(SMetaPhysicalPixelSizeX, ImageIndex)));
  YSize = StoredSize(GetItem(list, MetaItemKey(SMetaPhysicalPixelSizeY, ImageIndex)));
  if (XSize < 0 && YSize < 0) return false;
  // One known axis stands in for the other, giving square pixels. This comes before the conversion
  // so that no -1 is divided into.
  if (XSize < 0) XSize = YSize;
  if (YSize < 0) YSize = XSize;
  if (ResUnit != ruSizeInMicroMeters) {
    const Single factor = UnitFactor(ResUnit);
    XSize = factor / XSize;
    YSize = factor / YSize;
  }
  return true;
}

// Takes a resolution or a size according to ResUnit and stores micrometres: 100 with ruDpi becomes
// 254. An axis given as 0 is stored as -1, which GetPhysicalPixelSize then replaces with the other
// axis.
void TMetadata::SetPhysicalPixelSize(TResolutionUnit ResUnit, Boolean ForSaving, Single XSize,
                                     Single YSize, Integer ImageIndex) {
  if (ResUnit != ruSizeInMicroMeters) {
    // A resolution of 0 or less (or NaN) is no size: it is stored as one
    // that reads back as none, not divided into.
    const Single factor = UnitFactor(ResUnit);
    XSize = XSize > 0 ? factor / XSize : -1;
    YSize = YSize > 0 ? factor / YSize : -1;
  }
  rtl::TStringList* list = ForSaving ? FSaveMetaItems : FLoadMetaItems;
  SetItem(list, SMetaPhysicalPixelSizeX, rtl::Variant(XSize), ImageIndex);
  SetItem(list, SMetaPhysicalPixelSizeY, rtl::Variant(YSize), ImageIndex);
}

// ---------------------------------------------------------------------------
// Context

TImagingContext::TImagingContext() : LoadMemoryLimit(DefaultLoadMemoryLimit) {}

TImagingContext::~TImagingContext() { Clear(); }

// Pointers are set to nil as they are freed, so the destructor can run this again after
// FinalizeImaging has already cleared the main context.
void TImagingContext::Clear() {
  FreeColorReductionState(ColorReduction);
  Options.clear();
  rtl::FreeAndNil(OptionStack);
  rtl::FreeAndNil(Metadata);
}

// Gives this context a private integer standing in for Field, found by the address of Field. The
// copy takes the value at the first call and does not follow later changes. Each copy has its own
// allocation, so a returned reference stays valid when the vector grows.
Integer& TImagingContext::OwnCopyOf(const Integer& Field) {
  for (const auto& [field, copy] : FFieldCopies)
    if (field == &Field) return *copy;
  FFieldCopies.emplace_back(&Field, std::make_unique<Integer>(Field));
  return *FFieldCopies.back().second;
}

// The new context takes over the I/O settings, the memory limit and the current option values, but
// starts with empty metadata and no saved option levels. It reads the source's options through
// their pointers, so they must not change during the copy.
std::unique_ptr<TImagingContext> TImagingContext::CopyForThread() const {
  auto copy = std::make_unique<TImagingContext>();
  copy->IO = IO;
  copy->JpegIO = JpegIO;
  copy->LoadMemoryLimit = LoadMemoryLimit;
  copy->Metadata = rtl::Create<TMetadata>();
  if (!Options.empty()) {
    copy->FOwnOptionValues = std::make_unique<Integer[]>(Options.size());
    copy->Options.assign(Options.size(), nullptr);
    for (size_t id = 0; id < Options.size(); ++id) {
      if (!Options[id]) continue;
      copy->FOwnOptionValues[id] = *Options[id];
      // Points into the copy's own array, so setting an option on the thread cannot reach the
      // source's variable. Ids with no variable stay null here as well.
      copy->Options[id] = &copy->FOwnOptionValues[id];
    }
    copy->OptionStack = rtl::Create<TOptionStack>(copy->Options);
  }
  return copy;
}

TImagingContext& ImagingContext() noexcept {
  return ThreadContext ? *ThreadContext : MainContext();
}

TImagingContext& MainImagingContext() noexcept { return MainContext(); }

// Made on first use for the current context. The context owns it and Clear frees it, so callers
// must not.
TMetadata* GlobalMetadata() {
  TImagingContext& ctx = ImagingContext();
  if (!ctx.Metadata) ctx.Metadata = rtl::Create<TMetadata>();
  return ctx.Metadata;
}

// Only the pointer is kept: the caller owns the context, must keep it alive while it is set, and
// passes null to return this thread to the main context.
void SetThreadImagingContext(TImagingContext* Context) noexcept { ThreadContext = Context; }

// ---------------------------------------------------------------------------
// Load memory limit

void SetLoadMemoryLimit(Int64 Bytes) noexcept { ImagingContext().LoadMemoryLimit = std::max<Int64>(Bytes, 0); }

Int64 GetLoadMemoryLimit() noexcept { return ImagingContext().LoadMemoryLimit; }

// Checks a planned allocation against the limit but does not count it; LoadMemoryInUse is
// unchanged here. With 60 bytes in use and a limit of 100, asking for 40 passes and 41 raises.
// Outside a load (LoadDepth 0) nothing is checked.
void RequireLoadMemory(Int64 Bytes) {
  const TImagingContext& ctx = ImagingContext();
  if (ctx.LoadDepth == 0) return;
  Int64 needed;
  // A sum too large for Int64 is set to the maximum, as a wrapped negative total would slip under
  // the limit.
  if (__builtin_add_overflow(ctx.LoadMemoryInUse, std::max<Int64>(Bytes, 0), &needed))
    needed = std::numeric_limits<Int64>::max();
  if (needed > ctx.LoadMemoryLimit)
    RaiseImagingError("The images need %d bytes of pixel memory, more than the %d bytes one load may use.",
                      {needed, ctx.LoadMemoryLimit});
}

// ---------------------------------------------------------------------------
// Options

Boolean RegisterImagingOption(Integer Id, Integer* Variable) {
  TImagingContext& ctx = ImagingContext();
  if (ctx.Options.empty()) ctx.Options.assign(InitialOptionCount, nullptr);
  if (!ctx.OptionStack) ctx.OptionStack = rtl::Create<TOptionStack>(ctx.Options);
  if (Id < 0) return false;
  // Grows with room to spare: id 300 on a 256-entry array resizes it to 556. The new entries are
  // null, so those ids read as unbound.
  if (size_t(Id) >= ctx.Options.size()) ctx.Options.resize(size_t(Id) + InitialOptionCount, nullptr);
  ctx.Options[size_t(Id)] = Variable;
  return true;
}

Boolean SetImagingOption(Integer Id, Integer Value) {
  Integer* variable = BoundVariable(ImagingContext().Options, Id);
  if (!variable) return false;
  *variable = ClampOptionValue(Id, Value);
  return true;
}

// InvalidOption marks an id with no variable, so callers should compare with it before using the
// number.
Integer GetImagingOption(Integer Id) {
  const Integer* variable = BoundVariable(ImagingContext().Options, Id);
  return variable ? *variable : InvalidOption;
}

// Ranges are cut to their ends, so a mask of 300 becomes 255 and a mipmap filter of 12 becomes 9.
// An override format that is not known becomes 0 instead, as the nearest number would be an
// unrelated format. Other ids keep the value as given.
Integer ClampOptionValue(Integer Id, Integer Value) {
  switch (Id) {
    case ImagingColorReductionMask:
      return ClampInt(Value, 0, 255);
    case ImagingLoadOverrideFormat:
    case ImagingSaveOverrideFormat:
      return IsDataFormatKnown(Value) ? Value : 0;
    case ImagingMipMapFilter:
      return ClampInt(Value, 0, 9);
    default:
      return Value;
  }
}

// False means either that no option was ever registered in this context or that the stack is full.
// Call PopOptions only after a push that succeeded, or it restores an outer level.
Boolean PushOptions() {
  TOptionStack* stack = ImagingContext().OptionStack;
  return stack && stack->Push();
}

Boolean PopOptions() {
  TOptionStack* stack = ImagingContext().OptionStack;
  return stack && stack->Pop();
}

Integer* ImagingOptionVariable(Integer Id) { return BoundVariable(ImagingContext().Options, Id); }

// ---------------------------------------------------------------------------
// Format descriptors

const TDataFormatInfo* GetFormatInfo(TImageDataFormat Format) noexcept {
  // The range test guards the table index. Before InitializeImaging has filled the table, a valid
  // format also gives null.
  if (Format < 0 || Format > MaxImageDataFormat) return nullptr;
  return FormatInfos[Format];
}

// ---------------------------------------------------------------------------
// Palettes

Integer FindPaletteColor(const TPixel32* Palette, Integer EntryCount, TPixel32 Color) {
  // An exact match wins in the first pass; otherwise the entry with the smallest sum of channel
  // differences is taken. For grey 4 against entries of grey 0 and grey 10 with equal alpha, the
  // sums are 12 and 18, so the first is chosen. A null or empty palette gives -1.
  if (!Palette) return -1;
  for (Integer i = 0; i < EntryCount; ++i)
    if (Palette[i] == Color) return i;
  // Above the largest possible distance (4 x 255), so the nearest entry is
  // always found and no colour is stored as index -1.
  Integer best = -1;
  Integer bestDistance = 1021;
  for (Integer i = 0; i < EntryCount; ++i) {
    const TPixel32& e = Palette[i];
    Integer d = std::abs(Integer(e.R) - Color.R);
    // The sum only grows, so an entry already past the best can be dropped early. Equal sums reach
    // the strict comparison at the end, which keeps the lower index.
    if (d > bestDistance) continue;
    d += std::abs(Integer(e.G) - Color.G);
    if (d > bestDistance) continue;
    d += std::abs(Integer(e.B) - Color.B);
    if (d > bestDistance) continue;
    d += std::abs(Integer(e.A) - Color.A);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------
// Unit start-up

void InitializeImaging() {
#if defined(__GLIBC__)
  // Every merge of the pyramid allocates and frees a few megabytes of
  // pixels. By default the allocator hands such blocks back to the system
  // and takes them again for the next merge, paying a page fault for every
  // page each time; kept in the heap they are simply reused.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  // Set along with the mapping threshold, because freed blocks at the top of the heap would
  // otherwise still be returned to the system.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
  InitFormatDescriptors(FormatInfos);
  // Called for its side effect: the current context's metadata exists from here on.
  GlobalMetadata();

  // The variables outlive FinalizeImaging, so a second start would otherwise inherit the last
  // values set.
  ColorReductionMask = DefaultColorReductionMask;
  LoadOverrideFormat = DefaultLoadOverrideFormat;
  SaveOverrideFormat = DefaultSaveOverrideFormat;
  MipMapFilter = DefaultMipMapFilter;
  BinaryThreshold = DefaultBinaryThreshold;
  RegisterImagingOption(ImagingColorReductionMask, &ColorReductionMask);
  RegisterImagingOption(ImagingLoadOverrideFormat, &LoadOverrideFormat);
  RegisterImagingOption(ImagingSaveOverrideFormat, &SaveOverrideFormat);
  RegisterImagingOption(ImagingMipMapFilter, &MipMapFilter);
  RegisterImagingOption(ImagingBinaryThreshold, &BinaryThreshold);
}

void FinalizeImaging() {
  // The options point into the format objects: unbind them first.
  MainImagingContext().Clear();
  FreeFileFormats();
}

}  // namespace imaging
