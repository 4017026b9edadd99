#include "tests/skin/SkinControlSupport.h"

#include "platform/rtl/TypInfo.h"

RTL_IMPLEMENT_CLASS_NAMED(skintest::TSkinnedPanel, "TSkinnedPanel")

namespace {

constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&skintest::TSkinnedPanel::GetSkinData>("SkinData"),
};

// Registered when the test program loads, before any test runs.
const bool Registered = [] {
  rtl::RegisterProperties(skintest::TSkinnedPanel::StaticClass(), kPanelProps);
  return true;
}();

}  // namespace
