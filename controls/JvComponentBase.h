// The base of the extended controls' non-visual components.
#pragma once

#include "platform/rtl/Component.h"

namespace controls {

class TJvComponent : public rtl::TComponent {
  RTL_DECLARE_CLASS(TJvComponent, rtl::TComponent)
 public:
  using TComponent::TComponent;
};

}  // namespace controls
