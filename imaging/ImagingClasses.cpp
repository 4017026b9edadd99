/*
 * Loads, converts, copies and saves an image record, and tells listeners when it changes. The base
 * class works through the FCurrentImage pointer, while the single-image class releases and clones
 * into its own FImageData. Successful changes end in NotifyImageChanged, which calls
 * OnImageChanged and then OnPixelsModified; merely releasing the pixels calls neither.
 */
#include "imaging/ImagingClasses.h"
#include "platform/rtl/Scope.h"

RTL_IMPLEMENT_CLASS(imaging::TBaseImage)
RTL_IMPLEMENT_CLASS(imaging::TSingleImage)

namespace imaging {

void TBaseImage::Construct() {
  inherited::Construct();
  BindImage();
}

Boolean TBaseImage::IsValid() const { return FCurrentImage && IsImageValid(*FCurrentImage); }

void TBaseImage::NotifyImageChanged() {
  // Must exist before the handler runs, since afterwards no member may be touched until the object
  // is known to be alive.
  const rtl::TObjectWatch alive(this);
  if (OnImageChanged) OnImageChanged(this);
  // The handler may have freed the image object.
  if (alive.Alive()) NotifyPixelsModified();
}

void TBaseImage::NotifyPixelsModified() {
  if (OnPixelsModified) OnPixelsModified(this);
}

void TBaseImage::SetFormat(TImageDataFormat Format) {
  if (IsValid() && ChangeImageFormat(*FCurrentImage, Format)) NotifyImageChanged();
}

void TBaseImage::ClearImage() {
  if (FCurrentImage) ReleaseImage(*FCurrentImage);
}

void TBaseImage::LoadFromFile(const std::string& FileName) {
  if (FCurrentImage && ReadImageFile(FileName, *FCurrentImage)) NotifyImageChanged();
}

void TBaseImage::LoadFromStream(rtl::TStream* Stream) {
  if (FCurrentImage && ReadImageStream(Stream, *FCurrentImage)) NotifyImageChanged();
}

void TBaseImage::SaveToStream(const std::string& Ext, rtl::TStream* Stream) {
  if (IsValid()) WriteImageStream(Ext, Stream, *FCurrentImage);
}

// ---------------------------------------------------------------------------

void TSingleImage::Construct() {
  // Runs first because it calls BindImage, and ClearImage does nothing while FCurrentImage is
  // null.
  inherited::Construct();
  ClearImage();
}

void TSingleImage::Destruct() {
  ReleaseImage(FImageData);
  inherited::Destruct();
}

TSingleImage* TSingleImage::CreateFromImage(const TImageData& Image) {
  auto result = rtl::CreateOwned<TSingleImage>();
  // An invalid source still yields an object, with no copy made and no event.
  if (IsImageValid(Image)) {
    CloneImage(Image, result->FImageData);
    result->NotifyImageChanged();
  }
  return result.release();
}

void TSingleImage::Assign(rtl::TPersistent* Source) {
  if (!Source) {
    ReleaseImage(FImageData);
    BindImage();
    return;
  }
  if (Source->Is<TSingleImage>()) {
    auto* other = static_cast<TSingleImage*>(Source);
    // Must precede the release, or self-assignment would discard the pixels to be copied.
    if (other == this) return;
    ReleaseImage(FImageData);
    if (other->IsValid()) {
      CloneImage(other->FImageData, FImageData);
      NotifyImageChanged();
    }
    return;
  }
  inherited::Assign(Source);
}

}  // namespace imaging
