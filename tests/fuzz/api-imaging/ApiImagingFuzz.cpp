// The imaging library driven through its public routines by a program the
// input spells: image records, image objects, canvases and streams made,
// changed and freed in any order, every event and stream behind a hostile
// implementation the input steers. Oracles: the sanitizers, the library's
// own errors being the only ones to come out, a load's stream position as
// promised, what a lossless save wrote reading back as what was saved, and a
// drawing done twice giving the same pixels.
#include "ApiImagingFuzz.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingBitmap.h"
#include "imaging/ImagingGif.h"
#include "imaging/ImagingJpeg.h"
#include "imaging/ImagingPortableMaps.h"
#include "imaging/ImagingPsd.h"
#include "imaging/ImagingXpm.h"
#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingClasses.h"
#include "imaging/ImagingComponents.h"
#include "imaging/ImagingDds.h"
#include "imaging/ImagingJpeg2000.h"
#include "imaging/ImagingNetworkGraphics.h"
#include "imaging/ImagingTarga.h"
#include "imaging/ImagingTiff.h"
#include "imaging/ImagingUnits.h"
#include "imaging/ImagingUtility.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/RtlUnits.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include <unistd.h>
#include "tests/fuzz/support/ApiInput.h"
#include "tests/fuzz/support/FuzzStart.h"

namespace fuzz {

using namespace imaging;

namespace {

// The sizes of the pools in TWorld. Entries take a slot by an input choice, so changing a size
// also changes which slot the bytes of a stored input reach. With pools this small, two picks in
// one entry can name the same slot, and entries that cannot bear this test for it.
constexpr int kImages = 4, kObjects = 2, kCanvases = 2, kStreams = 2;

// Every data format, and a few ids that are none.
constexpr TImageDataFormat kFormats[] = {
    ifUnknown, ifDefault, ifIndex8, ifGray8, ifA8Gray8, ifGray16, ifGray32, ifGray64, ifA16Gray16, ifX5R1G1B1,
    ifR3G3B2, ifR5G6B5, ifA1R5G5B5, ifA4R4G4B4, ifX1R5G5B5, ifX4R4G4B4, ifR8G8B8, ifA8R8G8B8, ifX8R8G8B8,
    ifR16G16B16, ifA16R16G16B16, ifB16G16R16, ifA16B16G16R16, ifR32F, ifA32R32G32B32F, ifA32B32G32R32F, ifR16F,
    ifA16R16G16B16F, ifA16B16G16R16F, ifR32G32B32F, ifB32G32R32F, ifDXT1, ifDXT3, ifDXT5, ifBTC, ifATI1N,
    ifATI2N, ifBinary, 2, 234, 236, -1};

constexpr const char* kExtensions[] = {"bmp", "png", "jpg", "gif", "tga", "dds", "tif", "jp2", "j2k", "psd",
                                       "pcx", "hdr", "pbm", "pgm", "ppm", "pam", "pfm", "xpm", "mng", "jng",
                                       "",    "nothing"};

// Entries pick an option by its position here, so an id put in the middle shifts what stored
// inputs select. What the program sets is undone by the option stack that ApiImaging pushes before
// the steps and pops after them.
constexpr Integer kOptions[] = {
    ImagingJpegQuality, ImagingJpegProgressive, ImagingBitmapRLE, ImagingTargaRLE, ImagingDDSSaveCubeMap,
    ImagingDDSSaveVolume, ImagingDDSSaveMipMapCount, ImagingDDSSaveDepth, ImagingPNGPreFilter,
    ImagingPNGCompressLevel, ImagingPNGLoadAnimated, ImagingPNGZLibStrategy, ImagingMNGLossyCompression,
    ImagingMNGLossyAlpha, ImagingMNGQuality, ImagingJNGLossyAlpha, ImagingJNGQuality, ImagingPGMSaveBinary,
    ImagingPPMSaveBinary, ImagingJpeg2000Quality, ImagingGIFLoadAnimated, ImagingJpeg2000LosslessCompression,
    ImagingTiffCompression, ImagingTiffJpegQuality, ImagingPSDSaveAsLayer, ImagingColorReductionMask,
    ImagingLoadOverrideFormat, ImagingSaveOverrideFormat, ImagingMipMapFilter, ImagingBinaryThreshold, 0, 9999};

struct TWorld;
// Points at the world on ApiImaging's stack while an input runs and is null otherwise.
// TEvents::OnEvent goes through it to reach the input and the pools.
TWorld* gWorld = nullptr;

// A stream whose reads, writes and seeks the input may make fail part way:
// short, or by raising the framework's error.
class THostileStream : public rtl::TMemoryStream {
  RTL_DECLARE_CLASS(THostileStream, rtl::TMemoryStream)
 public:
  using inherited::Seek;
  // When Budget admits the request it has already been charged, and the read passes whole.
  // Otherwise the read either raises or comes up short. With Left at 10 and a request for 16, it
  // raises EReadError or reads 10 bytes.
  Integer Read(void* Buffer, Integer Count) override {
    if (Budget(Count)) return inherited::Read(Buffer, Count);
    if (RaiseOnFailure) throw rtl::EReadError("stream refuses to read");
    return inherited::Read(Buffer, std::max(0, std::min(Count, Left)));
  }
  // The size limit is tested before the budget, so a write refused for size answers 0 without
  // charging Left and without raising. The sum is made in 64 bits because a position near the top
  // of the range plus Count would overflow an Integer.
  Integer Write(const void* Buffer, Integer Count) override {
    // A stream of 64 MiB at most (a position far past the end would
    // otherwise make it allocate gigabytes).
    if (Position() + Int64(std::max(Count, 0)) > (Int64(64) << 20)) return 0;
    if (Budget(Count)) return inherited::Write(Buffer, Count);
    if (RaiseOnFailure) throw rtl::EWriteError("stream refuses to write");
    return inherited::Write(Buffer, std::max(0, std::min(Count, Left)));
  }
  // Bytes that still pass; negative: no limit.
  Integer Left = -1;
  // Looked at only after Budget has refused. Once an entry sets Left back to -1, a flag still set
  // from that entry has no effect on the next one.
  bool RaiseOnFailure = false;

 private:
  // Charges a request against Left and says whether it may pass whole. The charge is the count
  // asked for, not the bytes the stream then delivers. A refused request charges nothing, so a
  // smaller one can still pass later: with Left at 10, a request for 16 is refused and one for 4
  // passes and leaves 6.
  bool Budget(Integer Count) {
    if (Left < 0) return true;
    if (Count <= Left) {
      // A negative count is charged as 0; taken as it is, -5 would raise a budget of 10 to 15.
      // Since Count is at most Left here, Left stops at 0 and a spent budget never turns into the
      // negative value that means no limit.
      Left -= std::max(Count, 0);
      return true;
    }
    return false;
  }
};

// What a hostile event handler does, chosen by the input when it fires.
enum THostility : uint8_t {
  hNothing,
  hFreeSender,
  hFreeOther,
  hClearSender,
  hChangeFormat,
  hReloadSender,
  hReleaseBoundImage,
  hRaise,
  // The bound for the pick in TWorld::OnEvent. A new act goes before it and needs its own case
  // there, or it falls to the default and does nothing.
  hCount
};

// The object the hostile handlers are bound to (events call members of
// framework objects); it hands each event to the world.
class TEvents : public rtl::TObject {
 public:
  void OnEvent(rtl::TObject* Sender);
};

// The state one input works on. Entries take records, objects, canvases and streams from the pools
// by input choice and leave their results there for later entries. Objects can vanish in the
// middle of an entry, as their own events can free them, and a canvas works on a record it does
// not own. FreeAll empties the pools, and ApiImaging has to call it before the world goes.
struct TWorld {
  TApiInput& In;
  // Bind stores the address of this member in the image objects' events, so the world must stay
  // where it is and outlive those objects.
  TEvents Events;
  TImageData Images[kImages]{};
  // A pointer here does not prove that the object still exists. ObjectAlive in the same slot
  // decides, and Object() asks it before it hands the pointer out.
  TSingleImage* Objects[kObjects]{};
  rtl::TObjectWatch ObjectAlive[kObjects];
  // Each canvas is bound by address to a record in Images. Other entries may release, convert or
  // refill that record while the canvas stays bound to it.
  TImagingCanvas* Canvases[kCanvases]{};
  THostileStream* Streams[kStreams]{};
  TDynImageDataArray Multi;
  int Depth = 0;  // of handlers calling back into the library
  // Option sets the program has pushed and not yet popped, held to 4 by the PushOptions entry.
  // Pops are allowed only while it is above 0, which keeps the program from popping the set that
  // ApiImaging stored for itself.
  int Pushed = 0;
  explicit TWorld(TApiInput& Input) : In(Input) {}

  // The record may be empty or hold an image of whatever format earlier entries left. Two calls
  // can return the same record.
  TImageData& Image() { return Images[In.Pick(kImages)]; }
  // The slot number is written even when the answer is null, so a caller may read it in both
  // cases. The input choice is consumed whether or not the slot holds a live object.
  TSingleImage* Object(int* Slot = nullptr) {
    const int i = int(In.Pick(kObjects));
    if (Slot) *Slot = i;
    return ObjectAlive[i].Alive() ? Objects[i] : nullptr;
  }
  TImagingCanvas* Canvas() { return Canvases[In.Pick(kCanvases)]; }
  // Makes the stream of a slot on first use, so the result is never null. The stream keeps its
  // bytes and position from entry to entry, and an entry that needs a certain position has to set
  // it.
  THostileStream* Stream() {
    THostileStream*& s = Streams[In.Pick(kStreams)];
    if (!s) s = rtl::Create<THostileStream>();
    return s;
  }
  TImageDataFormat Format() { return kFormats[In.Pick(std::size(kFormats))]; }
  const char* Ext() { return kExtensions[In.Pick(std::size(kExtensions))]; }
  // Sizes small enough to run fast, with the edges now and then.
  Integer Extent() {
    // Byte values 0 to 199 give sides of 0 to 39, for instance 57 gives 17. The other 56 values
    // take a further integer from the input, which may be negative or huge.
    const uint8_t k = In.Byte();
    if (k < 200) return Integer(k % 40);
    return In.Int();
  }
  // The sides of an image the program makes: a positive pair over 2^18
  // pixels is brought within it, the longer side to 2^18 at most and the
  // shorter to what is left. The library's work is in proportion to the
  // pixels, and images of millions of them converted, block-compressed or
  // encoded at every step end the input by the time limit, not by a fault.
  // (Sides of 0 and less, and the refusals of sizes past 32 bits, stay
  // with the records' own tests.)
  static void CapPixels(Integer& W, Integer& H) {
    constexpr Integer kMaxPixels = Integer(1) << 18;
    // The product is made in 64 bits: 65536 by 65536 is 2^32, which does not fit a 32-bit Integer.
    // Sides of 0 or less leave here unchanged, so that the library still sees them.
    if (W <= 0 || H <= 0 || Int64(W) * H <= kMaxPixels) return;
    // Both lines use the same test, W >= H, so the two references name different sides even when
    // the sides are equal. They refer to the caller's variables, which the assignments below
    // change.
    Integer& longer = W >= H ? W : H;
    Integer& shorter = W >= H ? H : W;
    longer = std::min(longer, kMaxPixels);
    // The longer side is at most 2^18 by now, so the quotient is at least 1. For example, 1000 by
    // 1000 becomes 1000 by 262, and 100000 by 100 becomes 100000 by 2.
    shorter = std::max(1, std::min(shorter, kMaxPixels / longer));
  }
  // An extent moved by D, saturated (the edges stay edges).
  Integer Shifted(Integer D) { return ClampToInteger(Int64(Extent()) - D); }
  // The corner comes from Shifted(4), so a small extent gives a corner from -4 to 35. Rectangles
  // therefore often begin a little outside the image, which makes the clipping work.
  TRect Rect() { return BoundsToRect(Shifted(4), Shifted(4), Extent(), Extent()); }
  TPixel32 Pixel() { return TPixel32::FromColor(In.U32()); }
  TPixelFloat PixelFloat() {
    // A braced list is evaluated from left to right, so the four numbers are taken from the input
    // in the order in which they are stored.
    return {Single(In.Real()), Single(In.Real()), Single(In.Real()), Single(In.Real())};
  }
  // Empties the slot that holds the object, comparing pointers only. Called before the object is
  // freed, so that an entry or a nested handler that picks the slot afterwards finds null.
  void ForgetObject(TSingleImage* Object) {
    for (int i = 0; i < kObjects; ++i)
      if (Objects[i] == Object) Objects[i] = nullptr;
  }

  void OnEvent(rtl::TObject* Sender);
  // Needs a live object in the slot. The events are attached after the object has been made, so
  // its construction runs without the hostile handler. The watch is renewed as well, since the old
  // one still speaks of the slot's previous object.
  void Bind(int Slot) {
    Objects[Slot]->OnImageChanged = rtl::TNotifyEvent(&Events, &TEvents::OnEvent);
    Objects[Slot]->OnPixelsModified = rtl::TNotifyEvent(&Events, &TEvents::OnEvent);
    ObjectAlive[Slot] = rtl::TObjectWatch(Objects[Slot]);
  }
  // Canvases go first because they are bound to records in Images, which are released further
  // down. The world is still the current one meanwhile, as ApiImaging clears gWorld only
  // afterwards.
  void FreeAll() {
    // The slot is emptied before the object is freed, so a pick made during the destruction cannot
    // return an object that is half gone.
    for (auto*& c : Canvases) rtl::FreeObj(std::exchange(c, nullptr));
    // The watch decides, not the pointer: an object freed earlier must not be freed a second time.
    for (int i = 0; i < kObjects; ++i)
      if (ObjectAlive[i].Alive()) rtl::FreeObj(Objects[i]);
    for (auto*& s : Streams) rtl::FreeObj(std::exchange(s, nullptr));
    for (auto& image : Images) ReleaseImage(image);
    FreeImagesInArray(Multi);
    while (Pushed > 0 && PopOptions()) --Pushed;
    // What the program stored for saving ends with it (the store is the
    // process's).
    if (TMetadata* md = GlobalMetadata()) {
      md->ClearMetaItems();
      md->ClearMetaItemsForSaving();
    }
  }
};

void TEvents::OnEvent(rtl::TObject* Sender) {
  // Without a current world there is no input to choose an act from, and the event is ignored.
  if (gWorld) gWorld->OnEvent(Sender);
}

void TWorld::OnEvent(rtl::TObject* Sender) {
  // The cast holds because Bind is the one place that attaches this handler, and it attaches it to
  // TSingleImage objects.
  auto* self = static_cast<TSingleImage*>(Sender);
  // Handlers act at depths 0 to 3; a deeper event returns before it takes a choice from the input.
  // Several acts below change the sender, which can fire the event again from inside itself, so
  // without a bound the nesting could exhaust the stack.
  if (Depth > 3) return;
  const TDeeper deeper(Depth);
  switch (In.Pick(hCount)) {
    case hFreeSender:
      // The slot is emptied while the pointer is still good, then the object goes. The library
      // call that fired the event is still on the stack at that moment and has to cope with
      // returning into an object that no longer exists.
      ForgetObject(self);
      self->Free();
      break;
    case hFreeOther: {
      int slot;
      // Object() fills slot before other is tested, so slot is set wherever it is read. The sender
      // is left out here because freeing it is the act above, which has to go through
      // ForgetObject.
      if (TSingleImage* other = Object(&slot); other && other != self) {
        Objects[slot] = nullptr;
        other->Free();
      }
      break;
    }
    case hClearSender:
      self->ClearImage();
      break;
    case hChangeFormat:
      self->SetFormat(Format());
      break;
    case hReloadSender: {
      // The stream picked may be the very one the interrupted call is reading. In that case its
      // position moves under that call, and the limit that call's entry set in Left applies to
      // this load too.
      THostileStream* s = Stream();
      s->SetPosition(0);
      self->LoadFromStream(s);
      break;
    }
    case hReleaseBoundImage:
      // The record may be one that a canvas in the pool is bound to, or one that the interrupted
      // entry is working with.
      ReleaseImage(Image());
      break;
    case hRaise:
      // The exception travels out through the library call that fired the event. Entries that
      // catch EImagingError take it for a refusal; from the others it goes on to the step loop.
      throw EImagingError("raised by a handler");
    default:
      break;
  }
}

// --------------------------------------------------------------- oracles

bool SameImages(const TImageData& A, const TImageData& B) {
  // Format and palette are not compared, so the answer means the same pixels only for two images
  // of one format. Images of different formats go through SameArgb.
  return A.Width == B.Width && A.Height == B.Height && A.Size == B.Size &&
         std::memcmp(A.Bits, B.Bits, size_t(A.Size)) == 0;
}

// Both as ARGB, equal.
bool SameArgb(const TImageData& A, const TImageData& B) {
  // Works on clones, so the images passed in keep their formats. The chain stops at the first step
  // that fails and then answers false, so an image that cannot be cloned or converted counts as
  // different. The records start zeroed, which lets both be released however far the chain got.
  TImageData a{}, b{};
  const bool same = CloneImage(A, a) && CloneImage(B, b) && ChangeImageFormat(a, ifA8R8G8B8) &&
                    ChangeImageFormat(b, ifA8R8G8B8) && SameImages(a, b);
  ReleaseImage(a);
  ReleaseImage(b);
  return same;
}

// The formats each writer stores without loss (what it converts to holds
// every value of these).
bool Lossless(const std::string& Ext, TImageDataFormat F) {
  // A save or load that converts to the format an option names keeps
  // nothing of the kind.
  if (GetImagingOption(ImagingSaveOverrideFormat) != ifUnknown ||
      GetImagingOption(ImagingLoadOverrideFormat) != ifUnknown)
    return false;
  auto in = [F](std::initializer_list<TImageDataFormat> L) { return std::find(L.begin(), L.end(), F) != L.end(); };
  // A format named in these lists turns a difference after a save and a load into a failed check,
  // so it belongs here only if writer and reader both keep its values. SameArgb compares in
  // ifA8R8G8B8, which means that the 16-bit formats are checked to eight bits a channel.
  if (Ext == "png") return in({ifGray8, ifA8Gray8, ifGray16, ifR8G8B8, ifA8R8G8B8, ifR16G16B16, ifA16R16G16B16});
  if (Ext == "bmp") return in({ifR8G8B8, ifA8R8G8B8, ifX8R8G8B8, ifR5G6B5, ifX1R5G5B5});
  if (Ext == "tga") return in({ifGray8, ifR8G8B8, ifA8R8G8B8});
  if (Ext == "pgm") return in({ifGray8, ifGray16});
  if (Ext == "ppm") return in({ifR8G8B8, ifR16G16B16});
  if (Ext == "pam") return in({ifGray8, ifR8G8B8, ifA8R8G8B8, ifGray16, ifR16G16B16, ifA16R16G16B16});
  if (Ext == "tif") return in({ifGray8, ifR8G8B8, ifA8R8G8B8, ifGray16});
  if (Ext == "psd") return in({ifGray8, ifR8G8B8, ifA8R8G8B8, ifGray16, ifR16G16B16});
  if (Ext == "pcx") return in({ifR8G8B8});
  // Other extensions, jpg and gif among them, are still written and read back by the round-trip
  // entries, but their pixels are not compared.
  return false;
}

// Loads from a stream through a format object, checking where the stream
// is left: after what it read (never past the end) when it loads, where it
// started when it fails.
void LoadFromStreamChecked(TWorld& W, TImageFileFormat* Format, rtl::TStream* S, TDynImageDataArray& Images,
                           bool OnlyFirst) {
  // Taken after the caller has placed the stream, so a load that begins in the middle of a stream
  // is held to that place and not to 0.
  const Int64 start = S->Position();
  bool loaded = false;
  try {
    loaded = Format->LoadFromStream(S, Images, OnlyFirst);
  } catch (const EImagingError&) {
    // A load refused with the library's own error must put the stream back, so that a caller can
    // try another format on the same bytes. Exceptions of other kinds pass through without this
    // check.
    CheckInvariant(S->Position() == start, "a failed load left the stream moved");
    return;
  }
  if (loaded) CheckInvariant(S->Position() >= start && S->Position() <= S->Size(), "a load left the stream past its end");
  else CheckInvariant(S->Position() == start, "a load that answered false left the stream moved");
  (void)W;
}

// ------------------------------------------------------------ the table

// FUZZ_TRACE_ENTRIES set: each entry's byte position goes to stderr
// ("entry-at <n>"), so that a corpus can be rewritten for a longer table
// (tests/fuzz/api-imaging/retable_corpus.py).
const bool gTraceEntries = std::getenv("FUZZ_TRACE_ENTRIES") != nullptr;

// A row of the table: the name that ApiImagingVocabulary reports and the operation itself. The
// bodies are lambdas without captures, since only those convert to a plain function pointer, so
// what a body needs has to come through the world.
struct TEntry {
  const char* Name;
  void (*Body)(TWorld&);
  void Run(TWorld& W) const {
    // The byte that chose this entry has been consumed by now, so its own position is one before
    // the current one.
    if (gTraceEntries) std::fprintf(stderr, "entry-at %zu\n", W.In.Position() - 1);
    Body(W);
  }
};

// Performs one drawing operation from values that were chosen beforehand. It takes nothing from
// the input itself, because the Canvas.Draw entry calls it twice, on the canvas and on its twin,
// and both calls must get the same values. A must hold eight numbers. Operations 10 and 11 do
// nothing without a second canvas.
void Draw(TWorld& W, TImagingCanvas* C, int Op, const std::vector<Integer>& A, TPixel32 P, const TPixelFloat& F,
          TImagingCanvas* Other) {
  switch (Op) {
    case 0: C->SetPixel32(A[0], A[1], P); break;
    case 1: C->SetPixelFloat(A[0], A[1], F); break;
    case 2: C->HorzLine(A[0], A[1], A[2]); break;
    case 3: C->VertLine(A[0], A[1], A[2]); break;
    case 4: C->Line(A[0], A[1], A[2], A[3]); break;
    case 5: C->FillRect(TRect{A[0], A[1], A[2], A[3]}); break;
    case 6: C->InvertColors(); break;
    case 7: C->Clear(); break;
    case 8: {
      // A[4] % 6 lies between -5 and 5, as the remainder takes the sign of A[4]. For 10 the side
      // is 4 and the kernel has 16 weights; for -7 the side is -1 and the kernel is empty.
      std::vector<Integer> kernel(size_t(std::max(0, A[4] % 6) * std::max(0, A[4] % 6)), 0);
      // The weights repeat the first four numbers, each brought to between -8 and 8 by the
      // remainder.
      for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = A[i % 4] % 9;
      // An empty kernel goes in as null, together with its side of 0 or less, so the routine also
      // meets sizes it has to refuse or ignore.
      C->ApplyConvolution(kernel.empty() ? nullptr : kernel.data(), A[4] % 6, A[5], A[6], A[7] & 1);
      break;
    }
    case 9: {
      Byte value[16];
      std::memcpy(value, &F, sizeof value);
      // The last argument is held to 16, the size of value, so a count of bytes taken from it
      // cannot run past the buffer. The values -1 and 0 still get through.
      C->HorzSpan(A[0], A[1], A[2], value, std::clamp(A[3], -1, 16));
      break;
    }
    case 10:
      if (Other) C->DrawAlpha(TRect{A[0], A[1], A[2], A[3]}, Other, A[4], A[5]);
      break;
    case 11:
      // The filter reuses the low two bits of the first coordinate, which gives 0 to 3 for
      // negative numbers too: -1 gives 3.
      if (Other)
        C->StretchDrawAlpha(TRect{A[0], A[1], A[2], A[3]}, Other, TRect{A[4], A[5], A[6], A[7]},
                            TStretchFilter(A[0] & 3));
      break;
  }
  (void)W;
}

// The registered format object of a class (its option fields are the
// library's options: the input's option stack puts them back).
template <class T>
T* FormatObject() {
  // The object belongs to the library's registry and is shared by the whole process, so a field
  // set on it stays set for later entries. Callers test the result for null before they use it.
  return static_cast<T*>(FindFormatByClass(&T::StaticClass()));
}

// A value for a format's option field: in range, out of it, or an edge.
Integer OptionValue(TWorld& W) { return W.In.Bool() ? W.In.Small(12) : W.In.Int(); }

// The picture classes that save, and the one that only loads.
TImagingGraphic* MakePicture(TWorld& W) {
  // The caller owns the picture. Choice 8 falls to the default, a plain TImagingGraphic, which the
  // save entry has to treat apart because it is no TImagingGraphicForSave.
  switch (W.In.Pick(9)) {
    case 0: return rtl::Create<TImagingBitmap>();
    case 1: return rtl::Create<TImagingJpeg>();
    case 2: return rtl::Create<TImagingPNG>();
    case 3: return rtl::Create<TImagingGIF>();
    case 4: return rtl::Create<TImagingTarga>();
    case 5: return rtl::Create<TImagingMNG>();
    case 6: return rtl::Create<TImagingJNG>();
    case 7: return rtl::Create<TImagingDDS>();
    default: return rtl::Create<TImagingGraphic>();
  }
}

// The PNG family's fields that are no options of their class (the option
// stack does not hold them): taken before an input and put back after it,
// as a replay shares its process.
struct TNetworkGraphicsFields {
  struct TFields {
    TNetworkGraphicsFileFormat* F;
    // The order is fixed by position alone: the constructor's list and the setters in the
    // destructor must name the fields in the same order, and a new field needs a place in both.
    Integer Values[7];
  };
  std::vector<TFields> Saved;
  TNetworkGraphicsFields() {
    // The casts give the list one element type, which the loop needs to deduce it. A class that is
    // not registered gives null and is skipped, so Saved holds only objects that can be written
    // back.
    for (TNetworkGraphicsFileFormat* f : {static_cast<TNetworkGraphicsFileFormat*>(FormatObject<TPNGFileFormat>()),
                                          static_cast<TNetworkGraphicsFileFormat*>(FormatObject<TMNGFileFormat>()),
                                          static_cast<TNetworkGraphicsFileFormat*>(FormatObject<TJNGFileFormat>())})
      if (f)
        Saved.push_back({f, {f->PreFilter(), f->CompressLevel(), f->LossyCompression(), f->LossyAlpha(), f->Quality(),
                             f->Progressive(), f->ZLibStrategy()}});
  }
  ~TNetworkGraphicsFields() {
    for (const TFields& s : Saved) {
      s.F->SetPreFilter(s.Values[0]);
      s.F->SetCompressLevel(s.Values[1]);
      s.F->SetLossyCompression(s.Values[2]);
      s.F->SetLossyAlpha(s.Values[3]);
      s.F->SetQuality(s.Values[4]);
      s.F->SetProgressive(s.Values[5]);
      s.F->SetZLibStrategy(s.Values[6]);
    }
  }
};

constexpr gui::TPixelFormat kPixelFormats[] = {gui::pfDevice, gui::pf1bit,  gui::pf4bit,  gui::pf8bit, gui::pf15bit,
                                               gui::pf16bit,  gui::pf24bit, gui::pf32bit, gui::pfCustom};

// The program's vocabulary. An input names entries by position, so a row added or moved changes
// what stored inputs do, and the trace above exists to rewrite them. An entry whose checks hold
// only on success tests the result of the call first.
const TEntry kEntries[] = {
    // Image records.
    {"CreateImage", [](TWorld& W) {
       TImageData& i = W.Image();
       Integer w = W.Extent(), h = W.Extent();
       TWorld::CapPixels(w, h);
       CreateImage(w, h, W.Format(), i);
     }},
    {"ReleaseImage", [](TWorld& W) { ReleaseImage(W.Image()); }},
    {"ZeroImage", [](TWorld& W) {
       TImageData& i = W.Image();
       // Released first because clearing the record drops its pointers, and pixels still held
       // there could no longer be freed.
       ReleaseImage(i);
       ZeroImage(i);
     }},
    {"IsImageValid", [](TWorld& W) { IsImageValid(W.Image()); }},
    {"CloneImage", [](TWorld& W) {
       TImageData& a = W.Image();
       TImageData& b = W.Image();
       // Both picks may give the same slot, and the check below means something only for two
       // separate records.
       if (&a == &b) return;
       if (CloneImage(a, b)) CheckInvariant(SameImages(a, b), "a clone differs from its image");
     }},
    {"ChangeImageFormat", [](TWorld& W) { ChangeImageFormat(W.Image(), W.Format()); }},
    {"FlipImage", [](TWorld& W) {
       TImageData& i = W.Image();
       TImageData before{};
       CloneImage(i, before);
       // Flipping is its own inverse, so two successful flips must restore each byte. The validity
       // of the clone is tested because an empty or broken record has nothing to compare with, and
       // formats marked IsSpecial are left out of the comparison. The format information is read
       // only after both flips have succeeded.
       if (FlipImage(i) && FlipImage(i) && IsImageValid(before) && !GetFormatInfo(i.Format)->IsSpecial)
         CheckInvariant(SameImages(i, before), "flipping twice changed the image");
       ReleaseImage(before);
     }},
    {"MirrorImage", [](TWorld& W) {
       TImageData& i = W.Image();
       TImageData before{};
       CloneImage(i, before);
       // The same round trip as for FlipImage, along the other axis and with the same exceptions.
       if (MirrorImage(i) && MirrorImage(i) && IsImageValid(before) && !GetFormatInfo(i.Format)->IsSpecial)
         CheckInvariant(SameImages(i, before), "mirroring twice changed the image");
       ReleaseImage(before);
     }},
    {"ScaleImage", [](TWorld& W) {
       Integer w = W.Extent(), h = W.Extent();
       TWorld::CapPixels(w, h);
       // Subtracting 1 lets the filter value fall one below the first when Small answers 0, so an
       // unknown filter reaches the routine as well.
       ScaleImage(W.Image(), w, h, TStretchFilter(W.In.Small(5) - 1));
     }},
    {"SwapImageChannels", [](TWorld& W) {
       // Read into variables first: declarators are evaluated in order, while the order of a
       // call's arguments is left to the compiler. This keeps the meaning of the same input bytes
       // fixed.
       const Integer a = W.In.Int(), b = W.In.Int();
       SwapImageChannels(W.Image(), a, b);
     }},
    {"CopyImageRect", [](TWorld& W) {
       TImageData& src = W.Image();
       TImageData& dst = W.Image();
       // The numbers go in as they come, negative and huge ones included, so all clipping is left
       // to the routine. Source and destination may be the same record.
       const Integer x = W.In.Int(), y = W.In.Int(), w = W.In.Int(), h = W.In.Int(), dx = W.In.Int(),
                     dy = W.In.Int();
       CopyImageRect(src, x, y, w, h, dst, dx, dy);
     }},
    {"FillImageRect", [](TWorld& W) {
       TImageData& i = W.Image();
       const Integer x = W.In.Int(), y = W.In.Int(), w = W.In.Int(), h = W.In.Int();
       // The colour is passed by address whatever format the image has. Its four 32-bit floats
       // take sixteen bytes, as many as a pixel of the widest formats in kFormats, so a pixel read
       // from there stays inside the variable.
       TPixelFloat color = W.PixelFloat();
       FillImageRect(i, x, y, w, h, &color);
     }},
    {"ReplaceImageColor", [](TWorld& W) {
       TImageData& i = W.Image();
       const Integer x = W.In.Int(), y = W.In.Int(), w = W.In.Int(), h = W.In.Int();
       TPixelFloat a = W.PixelFloat(), b = W.PixelFloat();
       ReplaceImageColor(i, x, y, w, h, &a, &b);
     }},
    {"StretchImageRect", [](TWorld& W) {
       TImageData& src = W.Image();
       TImageData& dst = W.Image();
       std::vector<Integer> a(8);
       // Four numbers for the source and four for the destination. Small extents give -2 to 37, so
       // positions just before the image and sizes of 0 or less turn up often.
       for (auto& v : a) v = W.Shifted(2);
       StretchImageRect(src, a[0], a[1], a[2], a[3], dst, a[4], a[5], a[6], a[7],
                        TStretchFilter(W.In.Small(4)));
     }},
    {"GetImagePixel32", [](TWorld& W) { GetImagePixel32(W.Image(), W.In.Int(), W.In.Int()); }},
    {"SetImagePixel32", [](TWorld& W) {
       TImageData& i = W.Image();
       const Integer x = W.In.Int(), y = W.In.Int();
       SetImagePixel32(i, x, y, W.Pixel());
     }},
    {"GetImagePixelFloat", [](TWorld& W) { GetImagePixelFloat(W.Image(), W.In.Int(), W.In.Int()); }},
    {"SetImagePixelFloat", [](TWorld& W) {
       TImageData& i = W.Image();
       const Integer x = W.In.Int(), y = W.In.Int();
       SetImagePixelFloat(i, x, y, W.PixelFloat());
     }},
    {"ImageInfoText", [](TWorld& W) { ImageInfoText(W.Image()); }},
    {"GetDataFormatInfo", [](TWorld& W) {
       TDataFormatInfo info;
       // Each of the three calls picks a format of its own, so one run of the entry can ask about
       // three different ids, unknown ones among them.
       GetDataFormatInfo(W.Format(), info);
       GetDataFormatName(W.Format());
       IsDataFormatKnown(W.Format());
     }},
    {"Palettes", [](TWorld& W) {
       TImageData& i = W.Image();
       const TDataFormatInfo* info = GetFormatInfo(i.Format);
       // A record may name a format the library does not know, or one without a palette, so both
       // are ruled out before the palette is touched.
       if (!i.Palette || !info || info->PaletteEntries <= 0) return;
       // Held to the number of entries the format has, because the palette routines work on a bare
       // pointer and would otherwise run past the memory behind it.
       const Integer n = std::min(info->PaletteEntries, W.In.Small(256));
       switch (W.In.Pick(4)) {
         case 0: FindPaletteColor(i.Palette, n, W.Pixel()); break;
         case 1: FillGrayscalePalette(i.Palette, n); break;
         case 2: FillCustomPalette(i.Palette, n, Byte(W.In.Small(9)), Byte(W.In.Small(9)), Byte(W.In.Small(9)), Byte(W.In.Byte())); break;
         case 3: SwapPaletteChannels(i.Palette, n, W.In.Int(), W.In.Int()); break;
       }
     }},
    {"ImagesInArray", [](TWorld& W) {
       TestImagesInArray(W.Multi);
       if (W.In.Bool()) FreeImagesInArray(W.Multi);
       else if (W.Multi.size() < 4) {
         // The array grows to four images at most by this entry, though a load may leave more. The
         // clone's answer is not looked at: when it fails, an empty record stays in the array and
         // later saves have to deal with it.
         W.Multi.emplace_back();
         CloneImage(W.Image(), W.Multi.back());
       }
     }},
    // Options.
    {"SetImagingOption", [](TWorld& W) {
       const Integer id = kOptions[W.In.Pick(std::size(kOptions))];
       SetImagingOption(id, W.In.Int());
       GetImagingOption(id);
       ClampOptionValue(id, W.In.Int());
     }},
    {"PushOptions", [](TWorld& W) {
       // Counted only when the library took the push, so Pushed matches what is really on the
       // stack from this program.
       if (W.Pushed < 4 && PushOptions()) ++W.Pushed;
     }},
    {"PopOptions", [](TWorld& W) {
       // Never pops below the level at which the program started; the set beneath it is the one
       // ApiImaging restores at the end.
       if (W.Pushed > 0 && PopOptions()) --W.Pushed;
     }},
    // Files in streams and memory.
    {"WriteImageStream", [](TWorld& W) {
       THostileStream* s = W.Stream();
       const std::string ext = W.Ext();
       // Either no limit or a small one in steps of 16 bytes, so a save can break off early: an
       // answer of 3 lets 48 bytes pass. The position is left where earlier entries put it, so a
       // save may begin in the middle of old contents.
       s->Left = W.In.Bool() ? -1 : W.In.Small(255) * 16;
       s->RaiseOnFailure = W.In.Bool();
       const Int64 start = s->Position();
       try {
         // A save that answers false must have put the stream back to where it began, even if it
         // had already written some bytes.
         if (!WriteImageStream(ext, s, W.Image())) CheckInvariant(s->Position() == start, "a refused save moved the stream");
       } catch (const rtl::Exception&) {
         // The same promise holds when the save raises, and here it covers the stream's own
         // EWriteError as well as the library's errors.
         CheckInvariant(s->Position() == start, "a failed save left the stream moved");
       }
       // The limit ends with the entry, so a later use of this stream is not cut short by a budget
       // it did not choose.
       s->Left = -1;
     }},
    {"ReadImageStream", [](TWorld& W) {
       THostileStream* s = W.Stream();
       // The position may lie past the end or be negative, so the read also starts where there is
       // nothing to read.
       s->SetPosition(W.In.Bool() ? 0 : W.In.Int());
       s->Left = W.In.Bool() ? -1 : W.In.Small(255) * 8;
       s->RaiseOnFailure = W.In.Bool();
       TImageData& i = W.Image();
       const Int64 start = s->Position();
       try {
         if (!ReadImageStream(s, i)) CheckInvariant(s->Position() == start, "a read that answered false moved the stream");
         else CheckInvariant(s->Position() <= s->Size(), "a read left the stream past its end");
       } catch (const rtl::Exception&) {
       }
       s->Left = -1;
     }},
    {"LoadFromStream", [](TWorld& W) {
       THostileStream* s = W.Stream();
       TImageFileFormat* format = FindFormatByExtension(W.Ext());
       if (!format) return;
       s->SetPosition(W.In.Bool() ? 0 : W.In.Int());
       s->Left = W.In.Bool() ? -1 : W.In.Small(255) * 8;
       s->RaiseOnFailure = W.In.Bool();
       // The old images are released before the load fills the array. The format object is looked
       // up earlier, so an extension without a format leaves the array as it was.
       FreeImagesInArray(W.Multi);
       LoadFromStreamChecked(W, format, s, W.Multi, W.In.Bool());
       s->Left = -1;
     }},
    {"SaveToStreamMulti", [](TWorld& W) {
       THostileStream* s = W.Stream();
       TImageFileFormat* format = FindFormatByExtension(W.Ext());
       if (!format) return;
       const bool onlyFirst = W.In.Bool();
       try {
         // Saves what earlier entries collected in Multi, which may be empty or hold empty
         // records. A refusal by the library is an accepted outcome.
         format->SaveToStream(s, W.Multi, onlyFirst);
       } catch (const EImagingError&) {
       }
     }},
    {"StreamBytes", [](TWorld& W) {
       THostileStream* s = W.Stream();
       const std::string bytes = W.In.Bytes(1 << 16);
       if (W.In.Bool()) s->Clear();
       // The bytes have to arrive whole, so a limit left on the stream is lifted before they are
       // written. Without the Clear above they land at the current position over or after older
       // contents, which gives mixed files.
       s->Left = -1;
       s->WriteBuffer(bytes.data(), Integer(bytes.size()));
       // Back to 0 for the detection, which must leave the stream there. Later entries then find
       // the bytes in the pool and can load them.
       s->SetPosition(0);
       DetectFormatOfStream(s);
       CheckInvariant(s->Position() == 0, "detecting a format moved the stream");
     }},
    {"LoadBytes", [](TWorld& W) {
       const std::string bytes = W.In.Bytes(1 << 16);
       DetectFormatOfMemory(bytes.data(), Integer(bytes.size()));
       TImageData& i = W.Image();
       ReadImageMemory(bytes.data(), Integer(bytes.size()), i);
     }},
    {"SaveAndReadBack", [](TWorld& W) {
       TImageData& i = W.Image();
       const std::string ext = W.Ext();
       if (!IsImageValid(i)) return;
       // Twice the pixel size plus 64 KiB leaves room for headers and for encodings that grow. An
       // image of 32 by 32 in ifA8R8G8B8 has 4096 bytes and gets a block of 73728.
       std::vector<char> block(size_t(i.Size) * 2 + 65536);
       // Goes in as the room in the block and comes back as the bytes used, which the read below
       // takes as the length of the file.
       Integer size = Integer(block.size());
       if (!WriteImageMemory(ext, block.data(), size, i)) return;
       TImageData back{};
       // The read runs for every format that saved, and only then does Lossless decide whether the
       // pixels must match. It asks for the options in force now, as an earlier entry may have set
       // an override.
       if (ReadImageMemory(block.data(), size, back) && Lossless(ext, i.Format))
         CheckInvariant(SameArgb(i, back), "a lossless save read back other pixels");
       ReleaseImage(back);
     }},
    {"FileRoundTrip", [](TWorld& W) {
       // A scratch file of this process; a save that fails leaves none.
       static const std::string base =
           (std::filesystem::temp_directory_path() / ("tesselor-apifuzz-" + std::to_string(getpid()))).string();
       TImageData& i = W.Image();
       const std::string ext = W.Ext();
       const std::string path = base + "." + ext;
       std::error_code ec;
       // A file left under this name would be taken for the work of a failed save in the check
       // below, so it goes first. The overload with an error code does not raise when there is
       // none.
       std::filesystem::remove(path, ec);
       bool saved = false;
       try {
         saved = WriteImageFile(path, i);
       } catch (const EImagingError&) {
       }
       if (!saved) {
         CheckInvariant(!std::filesystem::exists(path), "a failed save left a file");
         return;
       }
       TImageData back{};
       try {
         if (ReadImageFile(path, back) && Lossless(ext, i.Format))
           CheckInvariant(SameArgb(i, back), "a lossless file read back other pixels");
       } catch (const EImagingError&) {
         // Refused under a lowered load limit, say.
       }
       ReleaseImage(back);
       DetectFormatOfFile(path);
       std::filesystem::remove(path, ec);
     }},
    // Image objects.
    {"TSingleImage.Create", [](TWorld& W) {
       const int slot = int(W.In.Pick(kObjects));
       // A live object keeps its slot; overwriting the pointer would lose the object and its
       // watch.
       if (W.ObjectAlive[slot].Alive()) return;
       W.Objects[slot] = W.In.Bool() ? rtl::Create<TSingleImage>() : TSingleImage::CreateFromImage(W.Image());
       W.Bind(slot);
     }},
    {"TSingleImage.Free", [](TWorld& W) {
       int slot;
       if (TSingleImage* o = W.Object(&slot)) {
         // Emptied before the call, so nothing that runs during the destruction can pick this
         // object again.
         W.Objects[slot] = nullptr;
         o->Free();
       }
     }},
    {"TSingleImage.SetFormat", [](TWorld& W) {
       if (TSingleImage* o = W.Object()) o->SetFormat(W.Format());
     }},
    {"TSingleImage.ClearImage", [](TWorld& W) {
       if (TSingleImage* o = W.Object()) o->ClearImage();
     }},
    {"TSingleImage.IsValid", [](TWorld& W) {
       if (TSingleImage* o = W.Object()) CheckInvariant(o->IsValid() == IsImageValid(o->ImageData()), "IsValid disagrees");
     }},
    {"TSingleImage.Notify", [](TWorld& W) {
       // Fires the hostile handler directly. The object may be gone when the call returns, so it
       // is not touched afterwards.
       if (TSingleImage* o = W.Object()) W.In.Bool() ? o->NotifyImageChanged() : o->NotifyPixelsModified();
     }},
    {"TSingleImage.LoadFromStream", [](TWorld& W) {
       TSingleImage* o = W.Object();
       THostileStream* s = W.Stream();
       s->SetPosition(W.In.Bool() ? 0 : W.In.Int());
       if (o) o->LoadFromStream(s);
     }},
    {"TSingleImage.SaveToStream", [](TWorld& W) {
       TSingleImage* o = W.Object();
       THostileStream* s = W.Stream();
       const std::string ext = W.Ext();
       if (o) o->SaveToStream(ext, s);
     }},
    {"TSingleImage.Assign", [](TWorld& W) {
       TSingleImage* a = W.Object();
       const int kind = int(W.In.Pick(3));
       // Kind 0 assigns from an image object, which may be the target itself or null when the slot
       // is empty; kind 1 assigns null; kind 2 assigns an object of an unrelated class.
       TSingleImage* b = kind == 0 ? W.Object() : nullptr;
       if (!a) return;
       if (kind == 2) {
         auto* other = rtl::Create<rtl::TStringList>();
         try {
           a->Assign(other);
         } catch (...) {
           // The list belongs to this entry, so it is freed on the way out of an exception as
           // well, and whatever Assign raised then goes on.
           other->Free();
           throw;
         }
         other->Free();
         return;
       }
       // Assigning fires the target's events, and their handler may free either object. The
       // comparison below is made only while both are alive.
       const rtl::TObjectWatch aAlive(a), bAlive(b);
       a->Assign(b);
       // An independent copy: equal, and not the same memory.
       if (b && b != a && aAlive.Alive() && bAlive.Alive() && IsImageValid(b->ImageData()) &&
           IsImageValid(a->ImageData()))
         CheckInvariant(SameImages(a->ImageData(), b->ImageData()) && a->ImageData().Bits != b->ImageData().Bits,
               "an assigned image is no independent copy");
     }},
    {"TSingleImage.Image", [](TWorld& W) {
       if (TSingleImage* o = W.Object()) {
         TImageData& i = W.Image();
         // The second branch writes straight into the object's own record, which the object cannot
         // notice, so it is told afterwards. That call fires the hostile handler.
         if (W.In.Bool()) CloneImage(o->ImageData(), i);
         else if (CloneImage(i, o->ImageData())) o->NotifyImageChanged();
       }
     }},
    // Canvases.
    {"CreateCanvas", [](TWorld& W) {
       TImagingCanvas*& c = W.Canvases[W.In.Pick(kCanvases)];
       // The slot is null from here until the new canvas is stored, so an exception from
       // CreateCanvas leaves no pointer to the old one.
       rtl::FreeObj(std::exchange(c, nullptr));
       TImageData& i = W.Image();
       const auto cls = W.In.Bool() ? FindBestCanvasForImage(i) : &TImagingCanvas::StaticClass();
       // The canvas keeps the address of the pool's record. Entries that change the record later
       // do not inform it, which is what the UpdateCanvasState entry is for.
       if (cls) c = CreateCanvas(cls, &i);
     }},
    {"FreeCanvas", [](TWorld& W) { rtl::FreeObj(std::exchange(W.Canvases[W.In.Pick(kCanvases)], nullptr)); }},
    {"Canvas.Properties", [](TWorld& W) {
       TImagingCanvas* c = W.Canvas();
       if (!c) return;
       switch (W.In.Pick(8)) {
         case 0: c->ClipRect = W.Rect(); break;
         case 1: c->PenStyle = TPenStyle(W.In.Small(2)); break;
         case 2: c->FillStyle = TFillStyle(W.In.Small(2)); break;
         case 3: c->PenWidth = W.In.Int(); break;
         case 4: c->SetPenColor32(W.Pixel()); break;
         case 5: c->SetPenColorFP(W.PixelFloat()); break;
         case 6: c->SetFillColor32(W.Pixel()); break;
         case 7: c->SetFillColorFP(W.PixelFloat()); break;
       }
       c->PenColor32();
       c->FillColorFP();
     }},
    {"Canvas.Read", [](TWorld& W) {
       if (TImagingCanvas* c = W.Canvas()) {
         const Integer x = W.In.Int(), y = W.In.Int();
         c->GetPixel32(x, y);
         c->GetPixelFloat(x, y);
         c->GetSupportedFormats();
       }
     }},
    {"Canvas.UpdateCanvasState", [](TWorld& W) {
       if (TImagingCanvas* c = W.Canvas()) c->UpdateCanvasState();
     }},
    {"Canvas.Draw", [](TWorld& W) {
       TImagingCanvas* c = W.Canvas();
       TImagingCanvas* other = W.Canvas();
       const int op = int(W.In.Pick(12));
       std::vector<Integer> a(8);
       // All values are taken before the canvas is tested for null, so the entry consumes its
       // input in the same way whether or not the slot holds a canvas.
       for (auto& v : a) v = W.Shifted(4);
       const TPixel32 p = W.Pixel();
       const TPixelFloat f = W.PixelFloat();
       if (!c) return;
       // The same drawing on a copy of the image, through a canvas of the
       // same class, gives the same pixels (drawing reads no stale state).
       TImageData* image = c->ImageData();
       TImageData copy{};
       TImagingCanvas* twin = nullptr;
       // The copy has to be taken before the first drawing, which changes the image in place.
       // Operations 10 and 11 are left out because they read a second canvas, which may be the one
       // being drawn on.
       const bool twinned = op != 10 && op != 11 && image && IsImageValid(*image) && CloneImage(*image, copy);
       if (twinned) {
         try {
           twin = CreateCanvas(c->ClassType(), &copy);
           // The twin starts with default settings, so each one that shapes the drawing is carried
           // over. A new canvas property that affects pixels needs a line here, or the comparison
           // reports a difference that is none.
           twin->ClipRect = c->ClipRect;
           twin->PenStyle = c->PenStyle;
           twin->FillStyle = c->FillStyle;
           twin->PenWidth = c->PenWidth;
           twin->SetPenColorFP(c->PenColorFP());
           twin->SetFillColorFP(c->FillColorFP());
         } catch (const EImagingError&) {
           // A twin that could not be set up completely would draw differently, so it is dropped
           // and the drawing goes unchecked.
           rtl::FreeObj(std::exchange(twin, nullptr));
         }
       }
       bool drawn = false;
       try {
         Draw(W, c, op, a, p, f, other);
         drawn = true;
       } catch (const EImagingError&) {
       }
       if (twin) {
         bool twinDrawn = false;
         try {
           Draw(W, twin, op, a, p, f, nullptr);
           twinDrawn = true;
         } catch (const EImagingError&) {
         }
         // (The canvas in use may refuse where the fresh one draws: its image
         // changed since it last looked.)
         if (drawn && twinDrawn) CheckInvariant(SameImages(*image, copy), "the same drawing on equal images gave other pixels");
         // The twin is bound to copy, so it has to go before the pixels are released.
         twin->Free();
       }
       ReleaseImage(copy);
     }},
    // Utility routines.
    {"CalcCrc32", [](TWorld& W) {
       const std::string bytes = W.In.Bytes(4096);
       Cardinal crc = W.In.U32();
       CalcCrc32(crc, bytes.data(), Integer(bytes.size()));
     }},
    {"SwapEndian", [](TWorld& W) {
       TImageData& i = W.Image();
       if (!i.Bits) return;
       // Whole units only, with the rest left alone: a size of 10 gives 5 words, or 2 long words
       // that cover 8 bytes.
       if (W.In.Bool()) SwapEndianWordArray(i.Bits, i.Size / 2);
       else SwapEndianLongWordArray(i.Bits, i.Size / 4);
     }},
    {"ClipRectBounds", [](TWorld& W) {
       Integer x = W.In.Int(), y = W.In.Int(), w = W.In.Int(), h = W.In.Int();
       const TRect clip = W.Rect();
       ClipRectBounds(x, y, w, h, clip);
     }},
    {"LoadMemoryLimit", [](TWorld& W) {
       // Lowered for the rest of the input (the caller's scope puts it back).
       SetLoadMemoryLimit(Int64(W.In.Small(64)) << 16);
       GetLoadMemoryLimit();
     }},
    // Format objects' own option fields.
    {"TDDSFileFormat.Options", [](TWorld& W) {
       auto* f = FormatObject<TDDSFileFormat>();
       if (!f) return;
       f->LoadedCubeMap();
       f->LoadedVolume();
       f->LoadedMipMapCount();
       f->LoadedDepth();
       switch (W.In.Pick(4)) {
         case 0: f->SetSaveCubeMap(W.In.Bool()); break;
         case 1: f->SetSaveVolume(W.In.Bool()); break;
         case 2: f->SetSaveMipMapCount(OptionValue(W)); break;
         case 3: f->SetSaveDepth(OptionValue(W)); break;
       }
     }},
    {"TTargaFileFormat.UseRLE", [](TWorld& W) {
       if (auto* f = FormatObject<TTargaFileFormat>()) {
         f->SetUseRLE(OptionValue(W));
         f->UseRLE();
       }
     }},
    {"TNetworkGraphicsFileFormat.Options", [](TWorld& W) {
       TNetworkGraphicsFileFormat* f = nullptr;
       switch (W.In.Pick(3)) {
         case 0: f = FormatObject<TPNGFileFormat>(); break;
         case 1: f = FormatObject<TMNGFileFormat>(); break;
         case 2: f = FormatObject<TJNGFileFormat>(); break;
       }
       if (!f) return;
       const Integer v = OptionValue(W);
       switch (W.In.Pick(8)) {
         case 0: f->SetPreFilter(v); f->PreFilter(); break;
         case 1: f->SetCompressLevel(v); f->CompressLevel(); break;
         case 2: f->SetLossyCompression(v); f->LossyCompression(); break;
         case 3: f->SetLossyAlpha(v); f->LossyAlpha(); break;
         case 4: f->SetQuality(v); f->Quality(); break;
         case 5: f->SetProgressive(v); f->Progressive(); break;
         case 6: f->SetZLibStrategy(v); f->ZLibStrategy(); break;
         case 7:
           // Only the PNG format has this field; for the other two classes the choice does
           // nothing. The seven fields above are common to all three and are put back by
           // TNetworkGraphicsFields.
           if (auto* png = dynamic_cast<TPNGFileFormat*>(f)) {
             png->SetLoadAnimated(v);
             png->LoadAnimated();
           }
           break;
       }
     }},
    {"TTiffFileFormat.Options", [](TWorld& W) {
       auto* f = FormatObject<TTiffFileFormat>();
       if (!f) return;
       const Integer v = OptionValue(W);
       switch (W.In.Pick(3)) {
         case 0: f->SetCompression(v); f->Compression(); break;
         case 1: f->SetJpegQuality(v); f->JpegQuality(); break;
         case 2: f->SetAppendMode(v); f->AppendMode(); break;
       }
     }},
    {"TJpeg2000FileFormat.Options", [](TWorld& W) {
       auto* f = FormatObject<TJpeg2000FileFormat>();
       if (!f) return;
       const Integer v = OptionValue(W);
       switch (W.In.Pick(3)) {
         case 0: f->SetQuality(v); f->Quality(); break;
         case 1: f->SetCodeStreamOnly(v); f->CodeStreamOnly(); break;
         case 2: f->SetLosslessCompression(v); f->LosslessCompression(); break;
       }
     }},
    // The picture classes.
    {"TImagingGraphicForSave.SaveToStream", [](TWorld& W) {
       // The owner frees the picture on every way out, including an exception from the hostile
       // stream or from the library.
       const rtl::TOwnedPtr<TImagingGraphic> picture(MakePicture(W));
       TImagingGraphic* graphic = picture.get();
       graphic->AssignFromImage(W.Image());
       THostileStream* s = W.Stream();
       s->Left = W.In.Bool() ? -1 : W.In.Small(255) * 16;
       s->RaiseOnFailure = W.In.Bool();
       auto* saving = dynamic_cast<TImagingGraphicForSave*>(graphic);
       if (!saving) {
         // The plain picture saves as the bitmap it is.
         graphic->SaveToStream(s);
         s->Left = -1;
         return;
       }
       if (W.In.Bool()) saving->SetSavingFormat(W.Format());
       saving->SavingFormat();
       saving->DefaultFileExt();
       const Integer id = kOptions[W.In.Pick(std::size(kOptions))];
       saving->SetOption(id, OptionValue(W));
       saving->Option(id);
       if (auto* dds = dynamic_cast<TImagingDDS*>(saving)) {
         dds->SetSurfaceCompression(W.In.Small(4));
         dds->SurfaceCompression();
       }
       // Marks where this save begins, as the stream may hold older data before it. The check
       // further down uses it to see that something was written and to read back exactly that.
       const Int64 start = s->Position();
       saving->SaveToStream(s);
       s->Left = -1;
       // What a PNG picture saved reads back as the bitmap's pixels.
       if (saving->Is<TImagingPNG>() && saving->SavingFormat() == ifUnknown && s->Position() > start) {
         TImageData shown{}, back{};
         // Released however the read ends (the stream may still raise).
         const rtl::TFinally release([&] {
           ReleaseImage(shown);
           ReleaseImage(back);
         });
         s->SetPosition(start);
         // Takes the pixels from the picture itself, not from the record it was assigned from,
         // because the assignment may already have converted them.
         graphic->AssignToImage(shown);
         if (IsImageValid(shown) && ReadImageStream(s, back))
           CheckInvariant(SameArgb(shown, back), "a picture saved as PNG read back other pixels");
       }
     }},
    {"TImagingGraphic.LoadFromStream", [](TWorld& W) {
       const rtl::TOwnedPtr<TImagingGraphic> picture(MakePicture(W));
       TImagingGraphic* graphic = picture.get();
       THostileStream* s = W.Stream();
       s->SetPosition(W.In.Bool() ? 0 : W.In.Int());
       s->Left = W.In.Bool() ? -1 : W.In.Small(255) * 8;
       s->RaiseOnFailure = W.In.Bool();
       try {
         graphic->LoadFromStream(s);
       } catch (...) {
         // The limit is lifted on the failing path too, since the stream stays in the pool for
         // later entries.
         s->Left = -1;
         throw;
       }
       s->Left = -1;
       if (W.In.Bool()) {
         graphic->AssignToImage(W.Image());
       } else if (TSingleImage* o = W.Object()) {
         // To and from an image object (its events may free it).
         const rtl::TObjectWatch alive(o);
         if (W.In.Bool()) o->Assign(graphic);
         else graphic->Assign(o);
       }
     }},
    {"BitmapToImage", [](TWorld& W) {
       auto bitmap = rtl::CreateOwned<gui::TBitmap>();
       const gui::TPixelFormat pf = kPixelFormats[W.In.Pick(std::size(kPixelFormats))];
       const Integer w = W.In.Small(24), h = W.In.Small(24);
       bitmap->SetSize(w, h);
       bitmap->SetPixelFormat(pf);
       // Pixels from the input, row by row.
       for (Integer y = 0; y < bitmap->Height() && W.In.More(); ++y) {
         const Integer bits = gui::PixelFormatBits(bitmap->PixelFormat());
         // A row rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, and 5
         // pixels of 24 bits take 15. A format that reports no bits is counted as 1 bit a pixel.
         const size_t rowBytes = (size_t(bitmap->Width()) * size_t(std::max(bits, 1)) + 7) / 8;
         const std::string row = W.In.Bytes(rowBytes);
         // Copies only as many bytes as the input still gave, so a short last row keeps what it
         // had beyond them.
         std::memcpy(bitmap->ScanLine(y), row.data(), row.size());
       }
       BitmapFormatForData(W.Format());
       DataFormatForBitmap(pf);
       TImageData& i = W.Image();
       BitmapToImage(bitmap.get(), i);
       if (!IsImageValid(i)) return;
       // Back to a bitmap and to an image again: the same pixels.
       auto again = rtl::CreateOwned<gui::TBitmap>();
       ImageToBitmap(i, again.get());
       TImageData back{};
       BitmapToImage(again.get(), back);
       // The first conversion may change the pixel format, so the starting point is the image it
       // gave, not the first bitmap. From there a trip through a bitmap must keep all pixels as
       // ifA8R8G8B8.
       CheckInvariant(IsImageValid(back) && SameArgb(i, back), "an image made a bitmap and back changed its pixels");
       ReleaseImage(back);
     }},
    // The format objects' own loads and saves, and their questions.
    {"TImageFileFormat.Memory", [](TWorld& W) {
       TImageFileFormat* format = FindFormatByExtension(W.Ext());
       if (!format) return;
       const bool onlyFirst = W.In.Bool();
       if (W.In.Bool()) {
         const std::string bytes = W.In.Bytes(1 << 16);
         FreeImagesInArray(W.Multi);
         try {
           if (format->LoadFromMemory(bytes.data(), Integer(bytes.size()), W.Multi, onlyFirst))
             CheckInvariant(!W.Multi.empty() && (!onlyFirst || W.Multi.size() == 1), "a load from memory gave no images");
         } catch (const EImagingError&) {
         }
         return;
       }
       // Into a block that may be too small: false, or what was written fits.
       const Integer given = W.In.Bool() ? W.In.Small(255) * 64 : W.In.Int();
       // The extra byte means the block is never empty. An answer of -5 gives a block of 1 byte
       // and a size of -5, 100 gives 101 bytes and a size of 100, and 5000000 gives a block of 1
       // MiB and one byte with a size of 1 MiB. The size passed on never exceeds the block.
       std::vector<char> block(size_t(std::clamp(given, 0, 1 << 20)) + 1);
       Integer size = std::min(given, Integer(block.size()) - 1);
       const Integer before = size;
       try {
         if (format->SaveToMemory(block.data(), size, W.Multi, onlyFirst)) {
           // The save reports how much it used, which must lie within the room it was given.
           CheckInvariant(size >= 0 && size <= before, "a save to memory wrote past its block");
           // A multi-image format saved the images it names, all of them or the first.
           if (format->IsMultiImage())
             CheckInvariant(format->FirstSaveIndex() == 0 &&
                                format->LastSaveIndex() == (onlyFirst ? 0 : Integer(W.Multi.size()) - 1),
                            "a multi-image save names other images than it was given");
         }
       } catch (const EImagingError&) {
       }
     }},
    {"TImageFileFormat.File", [](TWorld& W) {
       // A scratch folder of this process, emptied after each use.
       static const std::filesystem::path folder =
           std::filesystem::temp_directory_path() / ("tesselor-apifuzz-format-" + std::to_string(getpid()));
       TImageFileFormat* format = FindFormatByExtension(W.Ext());
       if (!format) return;
       std::error_code ec;
       std::filesystem::create_directories(folder, ec);
       const std::string path = (folder / ("a." + format->FirstExtension())).string();
       const bool onlyFirst = W.In.Bool();
       bool saved = false;
       try {
         saved = format->SaveToFile(path, W.Multi, onlyFirst);
       } catch (const EImagingError&) {
       }
       if (!saved) CheckInvariant(!std::filesystem::exists(path), "a failed save left a file");
       if (saved && std::filesystem::exists(path)) {
         TDynImageDataArray back;
         try {
           format->LoadFromFile(path, back, W.In.Bool());
         } catch (const EImagingError&) {
         }
         FreeImagesInArray(back);
       }
       // Takes away the whole folder, so files that the save made under other names go as well.
       std::filesystem::remove_all(folder, ec);
     }},
    {"TImageFileFormat.Queries", [](TWorld& W) {
       TImageFileFormat* format = FindFormatByExtension(W.Ext());
       if (!format) return;
       TImageData& i = W.Image();
       switch (W.In.Pick(5)) {
         case 0: {
           TImageData savable{};
           Boolean mustFree = false;
           if (format->CanSave() && format->MakeSavable(i, savable, mustFree)) {
             CheckInvariant(format->IsImageSupported(savable), "a savable image is not supported by its format");
             // Without mustFree the savable record stands for the pool's own image, and releasing
             // it would free pixels that are still in use there.
             if (mustFree) ReleaseImage(savable);
           }
           break;
         }
         case 1: format->MatchesFileName(W.In.Text()); break;
         case 2:
           format->IsImageSupported(i);
           format->SupportedDataFormats();
           break;
         case 3: {
           TDataFormatInfo info;
           format->GetFormatInfo(W.Format(), info);
           break;
         }
         case 4:
           format->ValidateOptions();
           format->Name();
           format->FirstExtension();
           format->Metadata();
           CheckInvariant(format->Features().Contains(ffSave) == format->CanSave(), "a format's features and saving disagree");
           break;
       }
     }},
    {"Registry.Find", [](TWorld& W) {
       switch (W.In.Pick(3)) {
         case 0: FindFormatByFileName(W.In.Bool() ? std::string("a.") + W.Ext() : W.In.Text()); break;
         case 1: FileFormatAt(W.In.Bool() ? W.In.Small(FileFormatCount()) : W.In.Int()); break;
         case 2: FindFormatByExtension(W.In.Text()); break;
       }
     }},
    {"TSingleImage.LoadFromFile", [](TWorld& W) {
       static const std::string base =
           (std::filesystem::temp_directory_path() / ("tesselor-apifuzz-object-" + std::to_string(getpid()))).string();
       TSingleImage* o = W.Object();
       const std::string path = base + "." + W.Ext();
       std::error_code ec;
       // Half of the choices write no file, so the load also meets a name that does not exist. The
       // file is removed on both ways out, so it cannot serve a later run of this entry.
       if (W.In.Bool()) {
         try {
           WriteImageFile(path, W.Image());
         } catch (const EImagingError&) {
         }
       }
       try {
         if (o) o->LoadFromFile(path);
       } catch (...) {
         std::filesystem::remove(path, ec);
         throw;
       }
       std::filesystem::remove(path, ec);
     }},
    // A thread's own library context, installed on this thread for a while:
    // what it changes stays with it.
    {"ThreadContext", [](TWorld& W) {
       std::unique_ptr<TImagingContext> own = ImagingContext().CopyForThread();
       const Integer id = kOptions[W.In.Pick(std::size(kOptions))];
       // Read before the thread's context is installed, while the call still answers for the main
       // one.
       const Integer mainValue = GetImagingOption(id);
       SetThreadImagingContext(own.get());
       struct TBack {
         // Takes the context off this thread even when an exception leaves the entry. As back is
         // declared after own, it is destroyed first, so the thread never points at a freed
         // context.
         ~TBack() { SetThreadImagingContext(nullptr); }
       } back;
       SetImagingOption(id, W.In.Int());
       // This push goes onto the private context's stack and is not counted in Pushed, which
       // concerns the main one.
       if (W.In.Bool()) PushOptions();
       TImageData& i = W.Image();
       const std::string ext = W.Ext();
       if (IsImageValid(i)) {
         std::vector<char> block(size_t(i.Size) * 2 + 65536);
         Integer size = Integer(block.size());
         try {
           if (WriteImageMemory(ext, block.data(), size, i)) {
             TImageData read{};
             ReadImageMemory(block.data(), size, read);
             ReleaseImage(read);
           }
         } catch (const EImagingError&) {
         }
       }
       // Done here already, because the check below must read the main context. The destructor
       // repeats it without effect.
       SetThreadImagingContext(nullptr);
       CheckInvariant(GetImagingOption(id) == mainValue, "an option set in a thread's context changed the main one");
     }},
    {"Metadata.Items", [](TWorld& W) {
       TMetadata* md = GlobalMetadata();
       if (!md) return;
       static const char* const ids[] = {SMetaFrameDelay, SMetaAnimationLoops, SMetaPhysicalPixelSizeX,
                                         SMetaPhysicalPixelSizeY};
       // Half of the choices use an id the library knows, so that a value stored by one run can be
       // found by another; the rest use free text.
       const std::string id = W.In.Bool() ? std::string(ids[W.In.Pick(4)]) : W.In.Text();
       const Integer index = W.In.Bool() ? W.In.Small(3) : W.In.Int();
       rtl::Variant value;
       switch (W.In.Pick(4)) {
         case 0: value = rtl::Variant(int32_t(W.In.Int())); break;
         case 1: value = rtl::Variant(W.In.Real()); break;
         case 2: value = rtl::Variant(W.In.Text()); break;
         default: break;
       }
       Single x = 0, y = 0;
       switch (W.In.Pick(7)) {
         case 0: md->SetMetaItemForSaving(id, value, index); break;
         case 1: md->SetMetaItem(id, value, index); break;
         case 2:
           md->GetMetaItem(id, index);
           md->GetMetaItemForSaving(id, index);
           md->HasMetaItemForSaving(id, index);
           md->GetMetaItemByKey(TMetadata::MetaItemKey(id, index));
           md->GetMetaItemForSavingByKey(id);
           break;
         case 3: {
           const auto unit = TResolutionUnit(W.In.Bool() ? W.In.Small(3) : W.In.Int());
           md->GetPhysicalPixelSize(unit, x, y, W.In.Bool(), index);
           break;
         }
         case 4: {
           const auto unit = TResolutionUnit(W.In.Bool() ? W.In.Small(3) : W.In.Int());
           const bool forSaving = W.In.Bool();
           x = Single(W.In.Real());
           y = Single(W.In.Real());
           md->SetPhysicalPixelSize(unit, forSaving, x, y, index);
           break;
         }
         case 5: W.In.Bool() ? md->ClearMetaItems() : md->ClearMetaItemsForSaving(); break;
         case 6:
           md->MetaItemCount();
           md->MetaItemCountForSaving();
           break;
       }
     }},
    // The other formats' option fields, set directly (no clamping: a save
    // validates them), then a save through the format.
    {"FormatFields.Direct", [](TWorld& W) {
       const Integer v = OptionValue(W);
       TImageFileFormat* saving = nullptr;
       switch (W.In.Pick(6)) {
         case 0:
           if (auto* f = FormatObject<TJpegFileFormat>()) {
             const bool quality = W.In.Bool();
             // The setter stores the value as it is, however far out of range, and the check below
             // insists on reading back exactly that. Putting it right is the business of the save.
             quality ? f->SetQuality(v) : f->SetProgressive(v);
             CheckInvariant((quality ? f->Quality() : f->Progressive()) == v, "a JPEG field reads back another value");
             saving = f;
           }
           break;
         case 1:
           if (auto* f = FormatObject<TBitmapFileFormat>()) f->SetUseRLE(v), saving = f;
           break;
         case 2:
           if (auto* f = FormatObject<TGIFFileFormat>()) f->SetLoadAnimated(v), saving = f;
           break;
         case 3:
           if (auto* f = FormatObject<TPSDFileFormat>()) f->SetSaveAsLayer(v), saving = f;
           break;
         case 4:
           if (auto* f = FormatObject<TPGMFileFormat>()) f->SetSaveBinary(v), saving = f;
           break;
         case 5:
           if (auto* f = FormatObject<TPPMFileFormat>()) f->SetSaveBinary(v), saving = f;
           break;
       }
       // At most one of these casts fits, as saving holds a single format object or null, so each
       // field is checked against the value set above.
       if (auto* f = dynamic_cast<TBitmapFileFormat*>(saving)) CheckInvariant(f->UseRLE() == v, "a BMP field reads back another value");
       if (auto* f = dynamic_cast<TGIFFileFormat*>(saving)) CheckInvariant(f->LoadAnimated() == v, "a GIF field reads back another value");
       if (auto* f = dynamic_cast<TPSDFileFormat*>(saving)) CheckInvariant(f->SaveAsLayer() == v, "a PSD field reads back another value");
       if (auto* f = dynamic_cast<TPortableMapFileFormat*>(saving))
         CheckInvariant(f->SaveBinary() == v, "a portable map field reads back another value");
       if (!saving || !W.In.Bool()) return;
       TImageData& i = W.Image();
       if (!IsImageValid(i)) return;
       std::vector<char> block(size_t(i.Size) * 2 + 65536);
       Integer size = Integer(block.size());
       try {
         // The array holds a copy of the record, which points at the same pixels as the pool's
         // image. It is therefore not released here; the pool still owns them.
         if (saving->SaveToMemory(block.data(), size, TDynImageDataArray{i}, true)) {
           TImageData back{};
           ReadImageMemory(block.data(), size, back);
           ReleaseImage(back);
         }
       } catch (const EImagingError&) {
       }
     }},
    {"TSimpleBucketList", [](TWorld& W) {
       auto list = rtl::CreateOwned<TSimpleBucketList>();
       std::vector<Cardinal> keys;
       for (int steps = 1 + W.In.Small(12); steps > 0 && W.In.More(); --steps) {
         // Repeats a key added earlier about as often as it makes a new one, since random 32-bit
         // keys would hardly ever meet an existing item.
         const Cardinal key = keys.empty() || W.In.Bool() ? W.In.U32() : keys[W.In.Pick(uint32_t(keys.size()))];
         const std::string data = W.In.Text();
         switch (W.In.Pick(4)) {
           case 0:
             list->Add(key, data);
             keys.push_back(key);
             // Once added, a key has to be found, and the data kept for it is at most 8 characters
             // however long the text was.
             CheckInvariant(list->Exists(key) && list->GetData(key).size() <= 8, "an added key is missing or long");
             break;
           case 1: list->SetData(key, data); break;
           case 2: {
             Integer bucket = -1, index = -1;
             if (list->Find(key, bucket, index))
               CheckInvariant(bucket == TSimpleBucketList::BucketOf(key), "a key found outside its bucket");
             break;
           }
           case 3: {
             Cardinal k = 0;
             std::string d;
             const Integer count = list->Count();
             // Asks once more than there are items, up to 32 calls, and each must succeed unless
             // the list is empty. With 3 items all 4 calls have to answer true, so the enumeration
             // must start again after its last item.
             for (Integer n = 0; n < std::min<Integer>(count + 1, 32); ++n)
               if (!list->EnumNext(k, d)) CheckInvariant(count == 0, "a list with items enumerates none");
             break;
           }
         }
       }
     }},
};

}  // namespace

void StartApiImagingUnits() { StartUnitsForProcess({rtl::RtlUnits(), imaging::ImagingUnits()}); }

std::vector<std::string> ApiImagingVocabulary() { return EntryNames(kEntries); }

// Runs one input from start to end. The load limit and the PNG family's fields are guarded by
// objects that restore them when the function returns, after the option set has been popped. The
// options are stored before the first step, so that the next input in this process starts from the
// same state.
int ApiImaging(const uint8_t* data, size_t size) {
  TApiInput in(data, size);
  TWorld world(in);
  gWorld = &world;
  TLoadMemoryLimitScope limit(Int64(32) << 20);
  // The options an input sets end with it (a replay shares its process).
  const TNetworkGraphicsFields fields;
  const bool pushed = PushOptions();
  RunSteps(in, kEntries, world, 64);
  // Comes before the pop below because it removes the sets the program pushed; only then is the
  // set stored by this function on top.
  world.FreeAll();
  if (pushed) PopOptions();
  // Cleared only after FreeAll, so events fired while the objects are freed still find their
  // world. The world itself ends with this function.
  gWorld = nullptr;
  return 0;
}

}  // namespace fuzz

// Completes the declaration made inside THostileStream. It stands outside the namespace, so the
// class is given by its qualified name.
RTL_IMPLEMENT_CLASS(fuzz::THostileStream)
