// The library's formats for the framework's pictures: TImagingGraphic is a
// framework bitmap that loads any registered format and is assigned to and
// from image objects; TImagingGraphicForSave and its descendants also save
// in one format with that format's options. Start-up registers them with
// the picture registry under the formats' extensions and with the class
// registry.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "imaging/Imaging.h"
#include "platform/framework/Graphics.h"

namespace imaging {

class TImagingGraphic : public gui::TBitmap {
  RTL_DECLARE_CLASS(TImagingGraphic, gui::TBitmap)
 public:
  // A TBaseImage source: its image is copied in when it is valid; any
  // other source: the bitmap's own assignment.
  void Assign(rtl::TPersistent* Source) override;
  // Any format the library recognises by content.
  void LoadFromStream(rtl::TStream* Stream) override;
  virtual void ReadImageFromStream(rtl::TStream* Stream);

  void AssignFromImage(const TImageData& Image);
  void AssignToImage(TImageData& Image);

 protected:
  void Construct() override;
  // A TSingleImage destination is refilled from the bitmap; anything else
  // raises the framework's conversion error.
  void AssignTo(rtl::TPersistent* Dest) override;
};

class TImagingGraphicForSave : public TImagingGraphic {
  RTL_DECLARE_CLASS(TImagingGraphicForSave, TImagingGraphic)
 public:
  void SaveToStream(rtl::TStream* Stream) override;
  virtual void WriteImageToStream(rtl::TStream* Stream);
  // The registered format object of the class.
  virtual TImageFileFormat* GetFileFormat() const = 0;

  const std::string& DefaultFileExt() const { return FDefaultFileExt; }
  // When not 0, the image is converted to it before saving.
  TImageDataFormat SavingFormat() const { return FSavingFormat; }
  void SetSavingFormat(TImageDataFormat Value) { FSavingFormat = Value; }

  // The value of one of the class's option fields, by option id.
  Integer Option(Integer Id) const;
  void SetOption(Integer Id, Integer Value);

 protected:
  void Construct() override;
  // The option ids of the class's fields, in the order they are handed to
  // the library around a save; their values are copied from the format
  // object when the picture is made.
  virtual std::vector<Integer> OptionIds() const { return {}; }
  // Saves with the fields' values as the library's options.
  void SaveWithOptions(rtl::TStream* Stream);

  std::string FDefaultFileExt;
  TImageDataFormat FSavingFormat = ifUnknown;
  std::vector<std::pair<Integer, Integer>> FOptions;  // id, value
};

// One class a format; the option fields are reached by their ids through
// Option and SetOption.
#define IMAGING_GRAPHIC_CLASS(Name)                                    \
  class Name : public TImagingGraphicForSave {                         \
    RTL_DECLARE_CLASS(Name, TImagingGraphicForSave)                    \
   public:                                                             \
    TImageFileFormat* GetFileFormat() const override;                  \
    void SaveToStream(rtl::TStream* Stream) override;                  \
                                                                       \
   protected:                                                          \
    std::vector<Integer> OptionIds() const override;                   \
  };

IMAGING_GRAPHIC_CLASS(TImagingBitmap)  // UseRLE (12)
IMAGING_GRAPHIC_CLASS(TImagingJpeg)    // Quality (10), Progressive (11)
IMAGING_GRAPHIC_CLASS(TImagingPNG)     // PreFilter (25), CompressLevel (26)
IMAGING_GRAPHIC_CLASS(TImagingGIF)     // none
IMAGING_GRAPHIC_CLASS(TImagingTarga)   // UseRLE (13)
IMAGING_GRAPHIC_CLASS(TImagingMNG)     // 32 to 37
IMAGING_GRAPHIC_CLASS(TImagingJNG)     // 40 to 44

#undef IMAGING_GRAPHIC_CLASS

// DDS: the surface compression (0 none, 1 DXT1, 2 DXT3, 3 DXT5) chooses the
// saving format; saved without mipmaps, as one plain surface.
class TImagingDDS : public TImagingGraphicForSave {
  RTL_DECLARE_CLASS(TImagingDDS, TImagingGraphicForSave)
 public:
  TImageFileFormat* GetFileFormat() const override;
  void SaveToStream(rtl::TStream* Stream) override;
  Integer SurfaceCompression() const { return FSurfaceCompression; }
  void SetSurfaceCompression(Integer Value) { FSurfaceCompression = Value; }

 private:
  Integer FSurfaceCompression = 0;
};

// The bitmap pixel format of a data format, and back (pfDevice for none).
gui::TPixelFormat BitmapFormatForData(TImageDataFormat Format);
TImageDataFormat DataFormatForBitmap(gui::TPixelFormat Format);
void ImageToBitmap(const TImageData& Image, gui::TBitmap* Bitmap);
// 15-bit bitmaps arrive as X1R5G5B5; 32-bit ones as A8R8G8B8, or as
// X8R8G8B8 when no pixel's fourth byte is set (what the platform draws).
void BitmapToImage(gui::TBitmap* Bitmap, TImageData& Image);

void InitializeImagingComponents();
void FinalizeImagingComponents();

}  // namespace imaging
