// The skin command message: one private window message through which the
// skin manager, every skinned control, window adapter and form provider
// talk to each other. The command number travels in the high word of
// wParam, a sub-argument in its low word, the command's argument in lParam
// and the reply in the result. Also the library's other private message
// numbers and the records commands carry.
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

// The number every sender sends and every receiver compares with. The name
// "VA_RIZADIVO" is registered at start-up, but its number is never used.
constexpr win::UINT SM_SKINCOMMAND = 0xA100;
// The number in use: SM_SKINCOMMAND once the unit has started.
extern win::UINT SkinCommandMessage;

// Commands (the high word of wParam); numbers not listed mean nothing and
// receivers ignore them.
enum TSkinCommand : uint16_t {
  scSkinLoaded = 1,
  scSkinRemoved = 2,
  scSkinRefresh = 3,
  scGetProvider = 4,
  scNotifyParentPaint = 5,
  scRepaint = 6,
  scIsSkinned = 7,
  scSetUpdating = 8,
  scSetUrgentPaint = 9,
  scIsBusy = 10,
  scIsHalfVisible = 11,
  scSectionEdited = 13,
  scMenuRegionSet = 14,
  scSetSection = 15,
  scSkinChanging = 16,
  scSetBgChanged = 17,
  scUpdateBorderForm = 18,
  scNeedsChildRepaint = 19,
  scBgChanged = 20,
  scGetColor = 21,
  scSetHalfVisible = 22,
  scPrepareCache = 23,
  scControlLoaded = 25,
  scGetSectionIndex = 26,
  scQueryParentInfo = 27,
  scRemapChildren = 28,
  scMouseEnter = 29,
  scMouseLeave = 30,
  scBeginUpdate = 31,
  scEndUpdate = 32,
  scGetBackground = 34,
  scGetDisabledKind = 35,
  scSkinState = 36,
  scPrinting = 38,
  scBeforeScroll = 51,
  scAfterScroll = 52,
  scGetApplication = 60,
  scGetClientOffset = 61,
};

// The highest command number in use.
constexpr uint16_t scLastCommand = 61;

// wParam of a command: the number in the high word, the sub-argument low.
constexpr win::WPARAM SkinCommandWParam(TSkinCommand Command, uint16_t SubArgument = 0) {
  return win::WPARAM(uint32_t(Command) << 16 | SubArgument);
}
constexpr uint16_t SkinCommandOf(win::WPARAM WParam) { return uint16_t(WParam >> 16); }
// Commands 8, 9 and 20 take a low word of 1 as "on".
constexpr bool SkinCommandFlag(win::WPARAM WParam) { return uint16_t(WParam) == 1; }

// Asks whether a window refuses a skin region: a window answering
// SM_NOREGION_ANSWER to SM_NOREGION with that wParam gets none.
constexpr win::UINT SM_NOREGION = 0xBC4D;
constexpr win::WPARAM SM_NOREGION_ANSWER = 0x41A2;
// Posted to the application window by the skinned menus: cut the region of
// the popup-menu window of a menu item (lParam) or of a window (lParam).
constexpr win::UINT SM_MENUREGION_ITEM = 0xBCB3;
constexpr win::UINT SM_MENUREGION_WINDOW = 0xBCB4;
// The conversation with an outside skin editor.
constexpr win::UINT SM_SKINEDITOR = 0xA400;

// The section record of commands 15 (the name is read) and 26 (the index
// is written).
struct TacSectionInfo {
  rtl::Integer SectionIndex = -1;
  std::string SectionName;
  rtl::Byte Flag = 0;
};

// What lies behind a control: the parent's cached bitmap and the control's
// place in it, or a colour (clFuchsia when the bitmap holds the
// background). A default record is the empty one.
struct TParentBgInfo {
  gui::TBitmap* Bmp = nullptr;
  rtl::Integer X = -99;
  rtl::Integer Y = -99;
  rtl::Integer Color = 0xFF00FF;
  bool Ready = false;
};

// Registers the message name and puts SM_SKINCOMMAND in its place.
void InitializesSkinCommands();

}  // namespace skin
