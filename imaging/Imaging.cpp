#include "imaging/Imaging.h"

#include <cstdlib>

#include "imaging/ImagingFormats.h"
#include "imaging/ImagingUtility.h"

RTL_IMPLEMENT_CLASS(imaging::TOptionStack)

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
Integer ColorReductionMask = DefaultColorReductionMask;
Integer LoadOverrideFormat = DefaultLoadOverrideFormat;
Integer SaveOverrideFormat = DefaultSaveOverrideFormat;
Integer MipMapFilter = DefaultMipMapFilter;
Integer BinaryThreshold = DefaultBinaryThreshold;

TImagingContext& MainContext() noexcept {
  static TImagingContext context;
  return context;
}

thread_local TImagingContext* ThreadContext = nullptr;

Integer* BoundVariable(const TOptionArray& options, Integer Id) {
  if (Id < 0 || size_t(Id) >= options.size()) return nullptr;
  return options[size_t(Id)];
}

}  // namespace

// ---------------------------------------------------------------------------
// Option stack

Boolean TOptionStack::Push() {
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
  const TOptionValueArray& slot = FStack[FPosition];
  FOptions.resize(slot.size(), nullptr);
  for (size_t id = 0; id < slot.size(); ++id)
    if (FOptions[id]) *FOptions[id] = slot[id];
  --FPosition;
  return true;
}

// ---------------------------------------------------------------------------
// Context

TImagingContext::TImagingContext() = default;

TImagingContext::~TImagingContext() { Clear(); }

void TImagingContext::Clear() {
  Options.clear();
  rtl::FreeAndNil(OptionStack);
}

std::unique_ptr<TImagingContext> TImagingContext::CopyForThread() const {
  auto copy = std::make_unique<TImagingContext>();
  copy->IO = IO;
  if (!Options.empty()) {
    copy->FOwnOptionValues = std::make_unique<Integer[]>(Options.size());
    copy->Options.assign(Options.size(), nullptr);
    for (size_t id = 0; id < Options.size(); ++id) {
      if (!Options[id]) continue;
      copy->FOwnOptionValues[id] = *Options[id];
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

void SetThreadImagingContext(TImagingContext* Context) noexcept { ThreadContext = Context; }

// ---------------------------------------------------------------------------
// Options

Boolean RegisterImagingOption(Integer Id, Integer* Variable) {
  TImagingContext& ctx = ImagingContext();
  if (ctx.Options.empty()) ctx.Options.assign(InitialOptionCount, nullptr);
  if (!ctx.OptionStack) ctx.OptionStack = rtl::Create<TOptionStack>(ctx.Options);
  if (Id < 0) return false;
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

Integer GetImagingOption(Integer Id) {
  const Integer* variable = BoundVariable(ImagingContext().Options, Id);
  return variable ? *variable : InvalidOption;
}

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
  if (Format < 0 || Format > MaxImageDataFormat) return nullptr;
  return FormatInfos[Format];
}

// ---------------------------------------------------------------------------
// Palettes

Integer FindPaletteColor(const TPixel32* Palette, Integer EntryCount, TPixel32 Color) {
  if (!Palette) return -1;
  for (Integer i = 0; i < EntryCount; ++i)
    if (Palette[i] == Color) return i;
  Integer best = -1;
  Integer bestDistance = 1020;
  for (Integer i = 0; i < EntryCount; ++i) {
    const TPixel32& e = Palette[i];
    Integer d = std::abs(Integer(e.R) - Color.R);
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
  InitFormatDescriptors(FormatInfos);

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

void FinalizeImaging() { MainImagingContext().Clear(); }

}  // namespace imaging
