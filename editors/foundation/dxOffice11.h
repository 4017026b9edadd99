// The colours of the Office11 look: which colour scheme of the system's
// Luna visual style is active (blue, olive or silver), and a process-wide
// colour set filled from the scheme's fixed colours or, without a Luna
// scheme, from mixes of the system colours. Beside them the painters'
// colour mix, solid fill and banded two-colour gradient.
#pragma once

#include "platform/framework/Graphics.h"

namespace editors {

enum TdxOffice11Scheme : uint8_t { osNone, osBlue, osOlive, osSilver };

TdxOffice11Scheme GetOffice11Scheme();
// Visual styles usable and a Luna scheme active.
bool IsOffice11SchemeThemed();

// The colour set, as RGB values; remade by UpdateOffice11Colors.
extern gui::TColor Office11FaceColor;
extern gui::TColor Office11LightFaceColor;
extern gui::TColor Office11GradientLight;
extern gui::TColor Office11GradientDark;
extern gui::TColor Office11HeaderBottomColor;
extern gui::TColor Office11HeaderLeftColor;
extern gui::TColor Office11ShadowColor;
extern gui::TColor Office11HighlightColor;
extern gui::TColor Office11SelectedBorderColor;
extern gui::TColor Office11HotColor1;
extern gui::TColor Office11HotColor2;
extern gui::TColor Office11PressedColor1;
extern gui::TColor Office11PressedColor2;
extern gui::TColor Office11SymbolColor;
extern gui::TColor Office11DisabledColor;
extern gui::TColor Office11MidShadowColor;
extern gui::TColor Office11BorderColor;
extern gui::TColor Office11BackgroundColor;
extern gui::TColor Office11SelectionColor;
extern gui::TColor Office11FrameLineColor;
extern gui::TColor Office11ContentColor;

// The tree expand buttons: two fixed colours and two 11 x 11 bitmaps that
// exist while the colour set has users.
constexpr gui::TColor Office11ExpandButtonColor1 = 0xBFAE9E;  // RGB(158, 174, 191)
constexpr gui::TColor Office11ExpandButtonColor2 = 0x5F462E;  // RGB(46, 70, 95)
extern gui::TBitmap* Office11ExpandMinusBitmap;
extern gui::TBitmap* Office11ExpandPlusBitmap;

// The first user makes the colour set and the expand buttons; the last one
// frees the buttons.
void AddOffice11ColorsUser();
void RemoveOffice11ColorsUser();
// Reads the scheme and the system colours again (after a system colour
// change).
void UpdateOffice11Colors();

// Percent per cent of Color1 and the rest of Color2, per channel, as the
// screen shows it.
gui::TColor MixColorsByPercent(gui::TColor Color1, gui::TColor Color2, rtl::Integer Percent);
// Per channel the sum of the percentages of the button face, highlight and
// window colours, clamped; the highlight colour when the face is black or
// white.
gui::TColor SystemLightMix(rtl::Integer FacePercent, rtl::Integer HighlightPercent, rtl::Integer WindowPercent);
gui::TColor GetNearestSystemColor(gui::TColor Color);
void FillSolidRect(win::HDC DC, const gui::TRect& R, gui::TColor Color);
// At most 256 bands from Color1 to Color2, left to right or top to bottom;
// the first band is exactly Color1 and the last exactly Color2.
void FillGradientRect(win::HDC DC, const gui::TRect& R, gui::TColor Color1, gui::TColor Color2, bool Horizontal);

}  // namespace editors
