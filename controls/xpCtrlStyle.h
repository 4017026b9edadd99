// Types shared by the XP-style panel: the corners that may be cut round.
#pragma once

#include <cstdint>

#include "platform/rtl/SysTypes.h"

namespace rtl {
struct TTypeInfo;
}

namespace controls {

enum TRoundedCorner : uint8_t { rcTopLeft, rcTopRight, rcBottomLeft, rcBottomRight };
using TRoundedCorners = rtl::Set<TRoundedCorner>;
const rtl::TTypeInfo* TypeInfoOf(TRoundedCorner);
const rtl::TTypeInfo* TypeInfoOf(TRoundedCorners);

}  // namespace controls
