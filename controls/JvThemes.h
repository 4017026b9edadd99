// Theming glue of the extended controls (the system's visual styles are
// never in use here, so the themed paths report "off") and the print-client
// fix: windowed controls printing themselves into a caller's DC
// (WM_PRINTCLIENT) leave that DC's state as they found it.
#pragma once

#include <string>

#include "platform/framework/Controls.h"

namespace controls {

using gui::TControl;
using gui::TPoint;
using gui::TRect;

// The rectangle that stands for "no clip rectangle".
constexpr TRect NoClipRect{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
bool IsNoClipRect(const TRect& R);

// Has the parent of Control erase its background into DC, moved by Offset
// (only when both offsets are non-zero) and clipped to ClipRect (unless it
// is the no-clip rectangle); the DC's origin and clip region are restored.
void PerformParentErase(TControl* Control, win::HDC DC, TPoint Offset, const TRect& ClipRect);
void EraseParentBackground(TControl* Control, win::HDC DC, TPoint Offset);
void EraseParentBackgroundAtPosition(TControl* Control, win::HDC DC);
bool RepaintByInvalidate(TControl* Control);
bool PaintsOnGlass(TControl* Control);
int DrawTextOnDC(win::HDC DC, const std::string& Text, win::RECT& Rect, win::UINT Format);
bool DrawImageListItem(win::HIMAGELIST ImageList, int Index, win::HDC DC, int X, int Y, win::UINT Style);

// The theme services: visual styles are in use while a theme library is
// present and reports its theme active (by default there is none, and every
// themed path reports "off").
constexpr int teButton = 0, teToolBar = 1;  // element classes: "BUTTON", "TOOLBAR"
struct TThemedElementDetails {
  int Element = teButton;
  int Part = 0;
  int State = 0;
};
class TThemeServices {
 public:
  bool ThemesEnabled() const;
  // Draws the element into Rect; nothing when its class does not open.
  void DrawElement(win::HDC DC, const TThemedElementDetails& Details, const TRect& Rect) const;
  // The element's content rectangle inside BoundingRect (BoundingRect
  // itself when the theme gives none).
  TRect ContentRect(win::HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect) const;
};
TThemeServices* CurrentThemeServices();
bool ThemedContentRect(TThemeServices* Services, win::HDC DC, const TThemedElementDetails& Details, TRect& Rect,
                       const TRect& BoundingRect);

// Whether the print-client fix is in force (between the unit's start-up
// and shutdown).
bool PrintClientFixInstalled();

void InitializeJvThemes();
void FinalizeJvThemes();

}  // namespace controls
