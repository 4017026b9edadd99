// Fuzz entry points of the PNG, MNG, JNG and GIF loaders: besides failing
// only with the library's error, what loads must save as PNG and load back
// to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    TLoadMemoryLimitScope limit(FuzzLoadMemoryLimit);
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
  return LoadAndResave(FindFormatByClass(&TMNGFileFormat::StaticClass()), data, size);
}
int LoadJng(const uint8_t* data, size_t size) {
  return LoadAndResave(FindFormatByClass(&TJNGFileFormat::StaticClass()), data, size);
}

int LoadGif(const uint8_t* data, size_t size) {
  return LoadAndResave(FindFormatByClass(&TGIFFileFormat::StaticClass()), data, size);
}

}  // namespace fuzz
