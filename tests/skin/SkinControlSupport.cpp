#include "tests/skin/SkinControlSupport.h"

RTL_IMPLEMENT_CLASS_NAMED(skintest::TSkinnedPanel, "TSkinnedPanel")
