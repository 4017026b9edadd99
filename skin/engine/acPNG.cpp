#include "skin/engine/acPNG.h"

#include "platform/rtl/ClassRegistry.h"

namespace skin {

RTL_IMPLEMENT_CLASS(skin::TPNGGraphic)

void InitializeacPNG() { rtl::RegisterClass(&TPNGGraphic::StaticClass()); }

void FinalizeacPNG() { rtl::UnRegisterClass(&TPNGGraphic::StaticClass()); }

}  // namespace skin
