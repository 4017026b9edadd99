/*
 * Fills a set of global colours from the running Windows theme: the three Luna colour schemes get
 * fixed values, and anything else gets colours taken or mixed from the system ones.
 * UpdateOffice11State detects the scheme and recomputes the set, for the first user who registers
 * and again on request. The same user count governs the two expand-button bitmaps, which are
 * loaded for the first user and freed with the last. The remaining functions mix colours by
 * percentage and fill rectangles plainly or with a gradient.
 */
#include "editors/foundation/dxOffice11.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/user/Painting.h"

namespace editors {

using namespace gui;
using rtl::Integer;
using win::COLORREF;
using win::GetBValue;
using win::GetGValue;
using win::GetRValue;
using win::RGB;

TColor Office11FaceColor, Office11LightFaceColor, Office11GradientLight, Office11GradientDark,
    Office11HeaderBottomColor, Office11HeaderLeftColor, Office11ShadowColor, Office11HighlightColor,
    Office11SelectedBorderColor, Office11HotColor1, Office11HotColor2, Office11PressedColor1, Office11PressedColor2,
    Office11SymbolColor, Office11DisabledColor, Office11MidShadowColor, Office11BorderColor,
    Office11BackgroundColor, Office11SelectionColor, Office11FrameLineColor, Office11ContentColor;
TBitmap* Office11ExpandMinusBitmap = nullptr;
TBitmap* Office11ExpandPlusBitmap = nullptr;

namespace {

TdxOffice11Scheme gScheme = osNone;
bool gSchemeThemed = false;
Integer gUserCount = 0;

// The string must end in a null, as its length is found by scanning for one. Uppercase lets the
// caller compare names regardless of case.
std::string UpperAnsi(const win::WCHAR* s) {
  int n = 0;
  while (s[n]) ++n;
  std::string ansi(size_t(n), '\0');
  if (n) win::WideCharToMultiByte(win::CP_ACP, 0, s, n, ansi.data(), n, nullptr, nullptr);
  return rtl::AnsiUpperCase(ansi);
}

TdxOffice11Scheme DetectOffice11Scheme() {
  if (!ThemesUsable()) return osNone;
  constexpr int kChars = 1024;
  win::WCHAR fileName[kChars] = {}, colorName[kChars] = {}, sizeName[kChars] = {};
  if (win::FAILED(GetCurrentThemeName(fileName, kChars, colorName, kChars, sizeName, kChars))) return osNone;
  // Guarantees the null that UpperAnsi scans for, even if a name filled its buffer.
  fileName[kChars - 1] = colorName[kChars - 1] = 0;
  std::string file = UpperAnsi(fileName);
  // Leaves the bare file name: a path ending in Luna\luna.msstyles becomes LUNA.MSSTYLES.
  const size_t slash = file.find_last_of("\\/:");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  if (file != "LUNA.MSSTYLES") return osNone;
  const std::string color = UpperAnsi(colorName);
  if (color == "NORMALCOLOR") return osBlue;
  if (color == "HOMESTEAD") return osOlive;
  if (color == "METALLIC") return osSilver;
  return osNone;
}

// One colour of the set: its blue, olive and silver values, or the classic
// one made of system colours.
TColor Pick(COLORREF blue, COLORREF olive, COLORREF silver, TColor classic) {
  // The classic colour is an argument, so it has been computed even when a theme value is
  // returned. The default case means silver, because gSchemeThemed rules out osNone.
  if (!gSchemeThemed) return classic;
  switch (gScheme) {
    case osBlue: return TColor(blue);
    case osOlive: return TColor(olive);
    default: return TColor(silver);
  }
}
TColor Pick(COLORREF themed, TColor classic) { return gSchemeThemed ? TColor(themed) : classic; }

void UpdateOffice11State() {
  // The scheme and its flag come before the colours, because Pick reads both.
  gScheme = DetectOffice11Scheme();
  gSchemeThemed = ThemesUsable() && gScheme != osNone;
  // Resolves a system colour to its present RGB value, so the set is out of date after a system
  // colour change until this function runs again.
  const auto sys = [](TColor c) { return TColor(ColorToRGB(c)); };
  Office11FaceColor = Pick(RGB(158, 190, 245), RGB(217, 217, 167), RGB(215, 215, 229), sys(clBtnFace));
  // The classic value is 20 percent button face and 80 percent window: channels of 240 and 255
  // give 48 + 204 = 252.
  Office11LightFaceColor = Pick(RGB(195, 218, 249), RGB(242, 240, 228), RGB(243, 243, 247),
                                MixColorsByPercent(clBtnFace, clWindow, 20));
  Office11GradientLight = Pick(RGB(221, 236, 254), RGB(244, 247, 222), RGB(243, 244, 250),
                               MixColorsByPercent(clBtnFace, clWindow, 22));
  Office11GradientDark = Pick(RGB(129, 169, 226), RGB(183, 198, 145), RGB(153, 151, 181),
                              MixColorsByPercent(clBtnFace, clWindow, 96));
  Office11HeaderBottomColor = Pick(RGB(106, 140, 203), RGB(96, 128, 88), RGB(110, 109, 143),
                                   MixColorsByPercent(clBtnShadow, clWindow, 70));
  Office11HeaderLeftColor = Pick(RGB(241, 249, 255), RGB(244, 247, 222), RGB(255, 255, 255), clWhite);
  Office11ShadowColor = Pick(RGB(42, 102, 201), RGB(116, 134, 94), RGB(122, 121, 153), sys(clBtnShadow));
  Office11HighlightColor = Pick(RGB(255, 255, 255), sys(clBtnHighlight));
  Office11SelectedBorderColor = Pick(RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111), sys(clHighlight));
  Office11HotColor1 = Pick(RGB(255, 244, 204), GetNearestSystemColor(SystemLightMix(-2, 30, 72)));
  // Uses the colour set just above, so the order matters. In the classic look the two hot colours
  // are equal, and a gradient between them becomes a plain fill; the pressed pair behaves the same
  // way.
  Office11HotColor2 = Pick(RGB(255, 208, 145), Office11HotColor1);
  Office11PressedColor1 = Pick(RGB(255, 211, 142), GetNearestSystemColor(SystemLightMix(14, 44, 40)));
  Office11PressedColor2 = Pick(RGB(254, 145, 78), Office11PressedColor1);
  Office11SymbolColor = Pick(RGB(0, 0, 0), sys(clBtnText));
  Office11DisabledColor = Pick(RGB(141, 141, 141), sys(clGrayText));
  // An even mix of two fixed colours per scheme. For blue the channels come to 62, 109 and 185,
  // since MulDiv rounds each half up before the sum.
  Office11MidShadowColor = gSchemeThemed
                               ? (gScheme == osBlue    ? MixColorsByPercent(RGB(0, 53, 145), RGB(123, 164, 224), 50)
                                  : gScheme == osOlive ? MixColorsByPercent(RGB(96, 119, 107), RGB(181, 196, 143), 50)
                                                       : MixColorsByPercent(RGB(118, 116, 146), RGB(147, 145, 176), 50))
                               : MixColorsByPercent(clBtnShadow, clBtnFace, 50);
  Office11BorderColor = Pick(RGB(0, 45, 150), RGB(117, 141, 94), RGB(124, 124, 148), sys(clBtnShadow));
  Office11BackgroundColor = Pick(RGB(190, 218, 251), RGB(175, 186, 145), RGB(229, 229, 235), sys(clBtnFace));
  Office11SelectionColor = Pick(RGB(251, 230, 148), SystemLightMix(41, 11, 48));
  Office11FrameLineColor = Pick(RGB(0, 45, 150), RGB(96, 128, 88), RGB(124, 124, 148), sys(clBtnShadow));
  Office11ContentColor = Pick(RGB(196, 218, 250), RGB(242, 241, 228), RGB(243, 243, 247), sys(clBtnFace));
}

void CreateExpandButtonResources() {
  // Overwrites the pointers, so earlier bitmaps must have been freed, as UpdateOffice11Colors
  // does.
  Office11ExpandMinusBitmap = cxLoadBitmapResource("DXEXPANDBUTTON_MINUS");
  Office11ExpandPlusBitmap = cxLoadBitmapResource("DXEXPANDBUTTON_PLUS");
}

void FreeExpandButtonResources() {
  rtl::FreeAndNil(Office11ExpandMinusBitmap);
  rtl::FreeAndNil(Office11ExpandPlusBitmap);
}

Integer Clamp255(Integer v) { return std::clamp(v, 0, 255); }

}  // namespace

TdxOffice11Scheme GetOffice11Scheme() { return gScheme; }
bool IsOffice11SchemeThemed() { return gSchemeThemed; }

// The first user triggers detection and loading; later ones are just counted. Each call needs a
// matching RemoveOffice11ColorsUser, or the bitmaps stay loaded.
void AddOffice11ColorsUser() {
  if (gUserCount == 0) {
    UpdateOffice11State();
    CreateExpandButtonResources();
  }
  ++gUserCount;
}

void RemoveOffice11ColorsUser() {
  // A surplus call is ignored, so the count cannot go below 0. The colours keep their last values
  // once the final user has gone.
  if (gUserCount == 0) return;
  if (--gUserCount == 0) FreeExpandButtonResources();
}

// Refreshes the colours even with no users, but reloads the bitmaps only if there are some. The
// reload makes new objects, so a bitmap pointer copied from the globals earlier must not be used
// afterwards.
void UpdateOffice11Colors() {
  UpdateOffice11State();
  if (gUserCount > 0) {
    FreeExpandButtonResources();
    CreateExpandButtonResources();
  }
}

// Percent is the share of Color1 and the rest comes from Color2, so 100 gives Color1 and 0 gives
// Color2, as near as the screen can show them.
TColor MixColorsByPercent(TColor Color1, TColor Color2, Integer Percent) {
  const COLORREF c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
  // A percentage outside 0..100 reaches past the two colours: a channel
  // stops at black or white rather than wrapping round.
  // Past +-100000 % every channel that differs is already at black or
  // white; the percentage is held there so that 100 - Percent stays in range.
  Percent = std::clamp<Integer>(Percent, -100000, 100000);
  const auto mix = [Percent](Integer a, Integer b) {
    // The two terms are rounded separately, so the clamp matters within 0 to 100 as well: 255
    // mixed evenly with 255 gives 128 + 128 = 256, held to 255. At 150 percent, 200 over 100 gives
    // 300 - 50 = 250.
    return Clamp255(MulDiv(b, 100 - Percent, 100) + MulDiv(a, Percent, 100));
  };
  const COLORREF mixed = RGB(win::BYTE(mix(GetRValue(c1), GetRValue(c2))), win::BYTE(mix(GetGValue(c1), GetGValue(c2))),
                             win::BYTE(mix(GetBValue(c1), GetBValue(c2))));
  return GetNearestSystemColor(TColor(mixed));
}

TColor SystemLightMix(Integer FacePercent, Integer HighlightPercent, Integer WindowPercent) {
  const COLORREF face = win::GetSysColor(win::COLOR_BTNFACE), highlight = win::GetSysColor(win::COLOR_HIGHLIGHT),
                 window = win::GetSysColor(win::COLOR_WINDOW);
  // A pure black or white button face is not mixed; the plain highlight colour is returned and the
  // percentages are ignored.
  if (face == 0 || face == 0xFFFFFF) return TColor(highlight);
  return TColor(MixByShares(face, highlight, window, FacePercent, HighlightPercent, WindowPercent));
}

TColor GetNearestSystemColor(TColor Color) {
  win::HDC dc = win::GetDC(nullptr);
  // Gives the nearest colour the screen device can show, not one of the system colour constants.
  // The screen DC has to be released after use.
  const COLORREF nearest = win::GetNearestColor(dc, ColorToRGB(Color));
  win::ReleaseDC(nullptr, dc);
  return TColor(nearest);
}

void FillSolidRect(win::HDC DC, const TRect& R, TColor Color) {
  // System colour constants are resolved first, because a GDI brush takes a plain RGB value. The
  // brush lives for this one call and is deleted after the fill.
  win::HBRUSH brush = win::CreateSolidBrush(ColorToRGB(Color));
  win::FillRect(DC, &R, brush);
  win::DeleteObject(brush);
}

void FillGradientRect(win::HDC DC, const TRect& R, TColor Color1, TColor Color2, bool Horizontal) {
  const COLORREF c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
  if (c1 == c2) {
    FillSolidRect(DC, R, TColor(c1));
    return;
  }
  const Integer start = Horizontal ? R.left : R.top, stop = Horizontal ? R.right : R.bottom;
  // Wide: a rectangle over the type's extremes is banded, not wrapped.
  const int64_t extent = int64_t(stop) - start;
  // A channel has 256 values, so more bands would add nothing; a shorter side gets one band per
  // pixel. A rectangle with no extent in this direction, or a reversed one, leaves n at 0 or below
  // and is not drawn.
  const Integer n = Integer(std::min<int64_t>(extent, 256));
  if (n <= 0) return;
  // Runs from the first colour at band 0 to the second at band n - 1. A single band takes the
  // first colour, which avoids dividing by zero.
  const auto channel = [n](Integer a, Integer b, Integer i) { return n == 1 ? a : a + MulDiv(i, b - a, n - 1); };
  Integer bandStart = start;
  for (Integer i = 0; i < n; ++i) {
    // MulDiv(i + 1, extent, n): to the nearest, halves up.
    const Integer bandEnd = Integer(start + (int64_t(i + 1) * extent + n / 2) / n);
    if (bandEnd > bandStart) {
      const COLORREF c = RGB(win::BYTE(channel(GetRValue(c1), GetRValue(c2), i)),
                             win::BYTE(channel(GetGValue(c1), GetGValue(c2), i)),
                             win::BYTE(channel(GetBValue(c1), GetBValue(c2), i)));
      const TRect band =
          Horizontal ? TRect{bandStart, R.top, bandEnd, R.bottom} : TRect{R.left, bandStart, R.right, bandEnd};
      FillSolidRect(DC, band, TColor(c));
    }
    bandStart = bandEnd;
    if (bandEnd >= stop) break;
  }
}

}  // namespace editors
