#include "skin/engine/acPNG.h"

#include <cstring>
#include <vector>

#include "imaging/Imaging.h"
#include "imaging/ImagingComponents.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Streams.h"
#include "platform/win/gdi/Gdi.h"

namespace skin {

RTL_IMPLEMENT_CLASS(skin::TPNGGraphic)

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void InvalidPng() {
  throw gui::EInvalidGraphic("Cannot load image. Invalid or unexpected PNG image format.");
}

// The pixel layout the decoded image takes in the bitmap: indexed stays
// indexed, grey (also with alpha) becomes 8-bit grey, colour with alpha
// 32-bit, other colour 24-bit.
imaging::TImageDataFormat BitmapLayoutFor(imaging::TImageDataFormat Format) {
  const imaging::TDataFormatInfo* info = imaging::GetFormatInfo(Format);
  if (!info) InvalidPng();
  if (info->IsIndexed) return imaging::ifIndex8;
  if (info->HasGray) return imaging::ifGray8;
  return info->HasAlpha ? imaging::ifA8R8G8B8 : imaging::ifR8G8B8;
}

}  // namespace

void TPNGGraphic::LoadFromStream(rtl::TStream* Stream) {
  Assign(nullptr);
  uint8_t signature[8];
  const rtl::Int64 start = Stream->Position();
  if (Stream->Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0) InvalidPng();
  Stream->SetPosition(start);

  imaging::TImageFileFormat* png = imaging::FindFormatByExtension("png");
  if (!png) throw gui::EInvalidGraphic("Cannot load image. PNG images are not supported.");
  imaging::TDynImageDataArray images;
  try {
    if (!png->LoadFromStream(Stream, images, true) || images.empty() || !imaging::TestImagesInArray(images))
      InvalidPng();
    imaging::TImageData& image = images[0];
    imaging::ChangeImageFormat(image, BitmapLayoutFor(image.Format));
    imaging::ImageToBitmap(image, this);
  } catch (const gui::EInvalidGraphic&) {
    imaging::FreeImagesInArray(images);
    throw;
  } catch (const rtl::Exception& e) {
    // The codec's own errors keep their text under the picture's class.
    imaging::FreeImagesInArray(images);
    throw gui::EInvalidGraphic("Cannot load image. " + std::string(e.what()));
  }
  imaging::FreeImagesInArray(images);
}

void TPNGGraphic::ReadData(rtl::TStream* Stream) {
  // The bitmap's form data, read as a bitmap: LoadFromStream here would
  // take it for a PNG.
  uint8_t len[4];
  Stream->ReadBuffer(len, 4);
  const uint32_t size = uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24;
  if (size == 0) {
    Assign(nullptr);
    return;
  }
  if (rtl::Int64(size) > Stream->Size() - Stream->Position()) throw gui::EInvalidGraphic("Bitmap image is not valid");
  auto part = rtl::CreateOwned<rtl::TMemoryStream>();
  part->CopyFrom(Stream, size);
  part->SetPosition(0);
  gui::TBitmap::LoadFromStream(part.get());
}

void TPNGGraphic::Draw(gui::TCanvas* ACanvas, const gui::TRect& R) {
  if (Empty() || PixelFormat() != gui::pf32bit || ACanvas == Canvas()) {
    inherited::Draw(ACanvas, R);
    return;
  }
  // Straight alpha blended over what the canvas holds: the blend wants the
  // colours premultiplied, so a premultiplied copy is drawn.
  auto premultiplied = rtl::CreateOwned<gui::TBitmap>();
  premultiplied->SetPixelFormat(gui::pf32bit);
  premultiplied->SetSize(Width(), Height());
  for (rtl::Integer y = 0; y < Height(); ++y) {
    const uint8_t* from = static_cast<const uint8_t*>(ScanLine(y));
    uint8_t* to = static_cast<uint8_t*>(premultiplied->ScanLine(y));
    for (rtl::Integer x = 0; x < Width(); ++x, from += 4, to += 4) {
      const unsigned a = from[3];
      for (int c = 0; c < 3; ++c) to[c] = uint8_t((from[c] * a + 127) / 255);
      to[3] = uint8_t(a);
    }
  }
  win::BLENDFUNCTION blend;
  blend.AlphaFormat = win::AC_SRC_ALPHA;
  win::AlphaBlend(ACanvas->Handle(), R.left, R.top, R.right - R.left, R.bottom - R.top,
                  premultiplied->Canvas()->Handle(), 0, 0, Width(), Height(), blend);
}

void InitializeacPNG() {
  rtl::RegisterClass(&TPNGGraphic::StaticClass());
  gui::TPicture::RegisterFileFormat("png", "Portable network graphics (ZezodIruvired)", &TPNGGraphic::StaticClass());
}

void FinalizeacPNG() {
  gui::TPicture::UnregisterGraphicClass(&TPNGGraphic::StaticClass());
  rtl::UnRegisterClass(&TPNGGraphic::StaticClass());
}

}  // namespace skin
