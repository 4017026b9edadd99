// The engine's constants: the empty background record, the empty colour,
// the scroll-bar width, the truth-value texts, and the captions of the
// system menu and of the library's dialogs, read from the string resources
// at start-up.
#pragma once

#include <array>
#include <string>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"
#include "skin/engine/sSkinCommands.h"

namespace skin {

// No bitmap, offsets -99, colour clFuchsia, not ready.
extern TParentBgInfo EmptyBgInfo;
// clFuchsia: no colour.
extern rtl::Integer EmptyColor;
// The system's horizontal scroll-bar height.
extern rtl::Integer ScrollBarWidth;
extern const std::array<const char*, 2> TruthTexts;  // "FALSE", "TRUE"

// The captions, in the order of their string resources.
enum TacCaption : uint8_t {
  capOK, capCancel, capHelp, capRestore, capMove, capSize, capMinimize, capMaximize, capClose, capFileOpen,
  capAvailableSkins, capInternal, capErrorSettingCount, capListboxNotVirtual, capAddToCustomColors,
  capDefineColors, capMainPalette, capAdditionalColors, capColor, capRed, capGreen, capBlue, capDecimal, capHex,
  capFrameAdapterPlacement, capHintDesignerForm, capPreservedSettings, capStyle, capBevelWidth, capBlur,
  capArrowLength, capHorzMargin, capVertMargin, capCornersRadius, capMaxWidth, capPauseHide, capPercent,
  capOffset, capTransparency, capNoPicture, capFont, capTexture, capLoadFromFile, capSaveToFile, capColor2,
  capTopBorder, capBottomBorder, capShadow, capBackground, capGradient, capHintPreview, capRoot,
  capSelectDirectory, capCreate, capSkinsDirectory, capSelectSkin, capSkinPreview, capCount
};
// String resource of the first caption; the others follow in order.
constexpr win::UINT CaptionStringBase = 64512;
// Empty for a caption whose resource is missing.
extern std::array<std::string, capCount> SkinCaptions;

void InitializesConst();
void FinalizesConst();

}  // namespace skin
