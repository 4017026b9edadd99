// The skin library's PNG picture class: a framework bitmap that loads PNG
// streams (decoded by the imaging library's PNG codec) and draws 32-bit
// pictures with their per-pixel alpha. Form data and saving stay the
// bitmap's own: a picture stored under this class name in a form
// description holds bitmap data.
#pragma once

#include "platform/framework/Graphics.h"

namespace skin {

class TPNGGraphic : public gui::TBitmap {
  RTL_DECLARE_CLASS(TPNGGraphic, gui::TBitmap)
 public:
  TPNGGraphic() = default;

  // Decodes a PNG from the stream's position. Grey with alpha becomes 8-bit
  // grey, colour with alpha a 32-bit bitmap with straight alpha, 16-bit
  // samples 8-bit ones. Data that is not PNG raises EInvalidGraphic.
  void LoadFromStream(rtl::TStream* Stream) override;
  // Form data: a byte count and a bitmap file, as the framework's bitmap.
  void ReadData(rtl::TStream* Stream) override;
  void Draw(gui::TCanvas* ACanvas, const gui::TRect& R) override;
};

// Registers the class with the picture registry for "png" and by its name.
void InitializeacPNG();
void FinalizeacPNG();

}  // namespace skin
