// Fuzz entry points of the PNG, MNG, JNG and GIF loaders: besides failing
// only with the library's error, what loads must save as PNG and load back
// to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ImagingFuzz.h"
#include "imaging/ImagingGif.h"
#include "imaging/ImagingNetworkGraphics.h"
#include "platform/rtl/Streams.h"

namespace fuzz {

using namespace imaging;

namespace {

// Aborts (a finding) when the codec breaks one of its promises.
void Check(bool ok) {
  if (!ok) std::abort();
}

template <class T>
struct TOwned {
  T* Obj = rtl::Create<T>();
  ~TOwned() { Obj->Free(); }
};

// What loads must save as PNG and load back to the same pixels.
void CheckPngRoundTrip(const TImageData& Image) {
  TImageFileFormat* png = FindFormatByClass(&TPNGFileFormat::StaticClass());
  TOwned<rtl::TMemoryStream> stream;
  Check(png->SaveToStream(stream.Obj, TDynImageDataArray{Image}));
  stream.Obj->SetPosition(0);
  TDynImageDataArray back;
  Check(png->LoadFromStream(stream.Obj, back));
  Check(back.size() == 1 && back[0].Format == Image.Format && back[0].Width == Image.Width &&
        back[0].Height == Image.Height && back[0].Size == Image.Size &&
        std::memcmp(back[0].Bits, Image.Bits, size_t(Image.Size)) == 0);
  FreeImagesInArray(back);
}

int LoadAndResave(TImageFileFormat* Format, const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TDynImageDataArray images;
  bool loaded = false;
  try {
    loaded = Format->LoadFromMemory(data, Integer(size), images);
  } catch (const EImagingError&) {
    Check(images.empty());
    return 0;
  }
  if (loaded) {
    Check(!images.empty());
    for (const TImageData& image : images) Check(IsImageValid(image));
    // Blank images stand for data the loaders do not decode (a frameless
    // MNG's canvas, a 12-bit JNG frame) at the size the header announces;
    // saving and reloading one of a few million pixels takes seconds under
    // the sanitizers, so images over a million pixels skip the round trip.
    if (Int64(images[0].Width) * images[0].Height <= (Int64(1) << 20)) CheckPngRoundTrip(images[0]);
  }
  FreeImagesInArray(images);
  GlobalMetadata()->ClearMetaItems();
  return 0;
}

}  // namespace

int LoadPng(const uint8_t* data, size_t size) {
  return LoadAndResave(FindFormatByClass(&TPNGFileFormat::StaticClass()), data, size);
}
int LoadMng(const uint8_t* data, size_t size) {
  // A frameless MNG loads as a blank canvas of the MHDR's frame size, up to
  // the 2 GB of 32-bit pixels an image holds. Allocating and freeing one of
  // hundreds of megabytes takes milliseconds, but seconds under
  // AddressSanitizer, which poisons all of it: canvases over 2^26 pixels
  // that the library would make are passed over. Larger ones go to the
  // library, whose size check must refuse them before allocating.
  // The loader takes the first chunk as the MHDR whatever its name.
  if (size >= 24) {
    auto be32 = [&](size_t at) {
      return double(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
                    data[at + 3]);
    };
    const double pixels = be32(16) * be32(20);
    if (pixels > double(1 << 26) && pixels * 4 <= double(std::numeric_limits<int32_t>::max())) return 0;
  }
  return LoadAndResave(FindFormatByClass(&TMNGFileFormat::StaticClass()), data, size);
}
int LoadJng(const uint8_t* data, size_t size) {
  return LoadAndResave(FindFormatByClass(&TJNGFileFormat::StaticClass()), data, size);
}

int LoadGif(const uint8_t* data, size_t size) {
  auto* gif = static_cast<TGIFFileFormat*>(FindFormatByClass(&TGIFFileFormat::StaticClass()));
  // Composed frames are screen-size: a screen announced far larger than
  // the data is loaded frame by frame, so a run stays within its memory.
  const bool hugeScreen =
      size >= 10 && Int64(data[6] | (data[7] << 8)) * Int64(data[8] | (data[9] << 8)) > (1 << 20);
  gif->SetLoadAnimated(hugeScreen ? 0 : 1);
  const int result = LoadAndResave(gif, data, size);
  gif->SetLoadAnimated(1);
  return result;
}

}  // namespace fuzz
