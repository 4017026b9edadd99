// Image objects over the procedural image API, so that images take part
// in the framework's assign protocol: TBaseImage works on one image record
// and announces changes, TSingleImage owns exactly one.
#pragma once

#include <string>

#include "imaging/Imaging.h"
#include "platform/rtl/Method.h"
#include "platform/rtl/Persistent.h"

namespace rtl {
class TStream;
}

namespace imaging {

class TBaseImage : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TBaseImage, rtl::TPersistent)
 public:
  // The record the object works on (set by BindImage).
  TImageData* CurrentImage() const noexcept { return FCurrentImage; }
  // Set and valid (IsImageValid).
  Boolean IsValid() const;

  // Fired when the size or the data format changed (then the pixels too).
  rtl::TNotifyEvent OnImageChanged;
  // Fired when pixel data changed.
  rtl::TNotifyEvent OnPixelsModified;

  virtual void NotifyImageChanged();
  virtual void NotifyPixelsModified();

  // Converts a valid image; announces it when the conversion succeeded.
  void SetFormat(TImageDataFormat Format);
  void ClearImage();
  // The first image of the file or stream (found by content for a
  // stream); a failed load leaves the record as the loader left it and
  // announces nothing. Loading errors pass through.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void LoadFromStream(rtl::TStream* Stream);
  // In the format of the extension Ext (without a dot); nothing is written
  // for an invalid image or an extension no format saves.
  void SaveToStream(const std::string& Ext, rtl::TStream* Stream);

 protected:
  void Construct() override;
  // Points CurrentImage at the record the object works on.
  virtual void BindImage() = 0;

  TImageData* FCurrentImage = nullptr;
};

class TSingleImage : public TBaseImage {
  RTL_DECLARE_CLASS(TSingleImage, TBaseImage)
 public:
  // A new object holding a copy of Image when it is valid, else empty.
  static TSingleImage* CreateFromImage(const TImageData& Image);

  // nil: the image is released; another TSingleImage: an independent copy
  // of its image; anything else asks Source to assign itself here (the
  // framework's conversion error when it cannot).
  void Assign(rtl::TPersistent* Source) override;

  TImageData& ImageData() noexcept { return FImageData; }

 protected:
  void Construct() override;
  void Destruct() override;
  void BindImage() override { FCurrentImage = &FImageData; }

 private:
  TImageData FImageData;
};

}  // namespace imaging
