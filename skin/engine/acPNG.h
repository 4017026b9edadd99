// The skin library's PNG picture class. So far it is a bitmap under its own
// class name: pictures stored under that name in form descriptions carry
// bitmap data, which it reads and writes as the framework's bitmap does.
// The PNG decoder is not part of it yet, so it is not offered for ".png"
// files.
#pragma once

#include "platform/framework/Graphics.h"

namespace skin {

class TPNGGraphic : public gui::TBitmap {
  RTL_DECLARE_CLASS(TPNGGraphic, gui::TBitmap)
 public:
  TPNGGraphic() = default;
};

// Makes the class known to the picture registry by its name.
void InitializeacPNG();
void FinalizeacPNG();

}  // namespace skin
