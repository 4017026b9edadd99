// The visual-styles (theme) library's interface: the types, the part, state
// and property numbers callers use, and the signatures of the entry points
// they look up by name. There is no implementation: "UxTheme.dll" is absent
// from the module registry, so callers take their documented fallbacks;
// tests may register a module of their own under that name.
#pragma once

#include <cstdint>

#include "platform/win/kernel/WinTypes.h"

namespace win {

inline bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
inline bool FAILED(HRESULT hr) noexcept { return hr < 0; }

using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;

// The size GetThemePartSize reports.
enum THEMESIZE : int { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

// Theme properties read with GetThemeColor.
constexpr int TMT_COLOR = 204;  // a colour property of its own, read as the part's face colour
constexpr int TMT_BORDERCOLOR = 3801;
constexpr int TMT_FILLCOLOR = 3802;
constexpr int TMT_TEXTCOLOR = 3803;

// "Button" parts and their states.
constexpr int BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5;
constexpr int CBS_UNCHECKEDNORMAL = 1, CBS_CHECKEDNORMAL = 5;
constexpr int RBS_UNCHECKEDNORMAL = 1, RBS_CHECKEDNORMAL = 5;
// "ComboBox": the drop-down button.
constexpr int CP_DROPDOWNBUTTON = 1;
// "Edit".
constexpr int EP_EDITTEXT = 1;
// "ExplorerBar": the group expand and collapse buttons.
constexpr int EBP_NORMALGROUPEXPAND = 6, EBP_NORMALGROUPCOLLAPSE = 7;
// "Header".
constexpr int HP_HEADERITEM = 1, HP_HEADERITEMRIGHT = 3;
// "ListView".
constexpr int LVP_EMPTYTEXT = 5;
// "ScrollBar": arrows, thumbs, tracks and grippers.
constexpr int SBP_ARROWBTN = 1, SBP_THUMBBTNHORZ = 2, SBP_THUMBBTNVERT = 3, SBP_LOWERTRACKHORZ = 4,
              SBP_UPPERTRACKHORZ = 5, SBP_LOWERTRACKVERT = 6, SBP_UPPERTRACKVERT = 7, SBP_GRIPPERHORZ = 8,
              SBP_GRIPPERVERT = 9;
// "Tab".
constexpr int TABP_TABITEM = 1, TABP_PANE = 9;
// "ToolBar".
constexpr int TP_BUTTON = 1;
// "TrackBar".
constexpr int TKP_TRACK = 1;
// "TreeView": the expand glyph, closed and open.
constexpr int TVP_GLYPH = 2;
constexpr int GLPS_CLOSED = 1, GLPS_OPENED = 2;
// "Window": the small close button.
constexpr int WP_SMALLCLOSEBUTTON = 19;

// Entry points, as GetProcAddress answers them by their names.
using TOpenThemeData = HTHEME (*)(HWND hwnd, LPCWSTR classList);
using TCloseThemeData = HRESULT (*)(HTHEME theme);
using TDrawThemeBackground = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId, const RECT* rect,
                                         const RECT* clipRect);
using TDrawThemeText = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId, LPCWSTR text, int charCount,
                                   DWORD textFlags, DWORD textFlags2, const RECT* rect);
using TGetThemeBackgroundContentRect = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId,
                                                   const RECT* boundingRect, RECT* contentRect);
using TGetThemePartSize = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId, const RECT* rect,
                                      THEMESIZE sizeKind, SIZE* size);
using TGetThemeBackgroundRegion = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId, const RECT* rect,
                                              HRGN* region);
using TDrawThemeEdge = HRESULT (*)(HTHEME theme, HDC dc, int partId, int stateId, const RECT* destRect, UINT edge,
                                   UINT flags, RECT* contentRect);
using TIsThemeBackgroundPartiallyTransparent = BOOL (*)(HTHEME theme, int partId, int stateId);
using TGetThemeColor = HRESULT (*)(HTHEME theme, int partId, int stateId, int propId, COLORREF* color);
using TIsThemeActive = BOOL (*)();
using TGetCurrentThemeName = HRESULT (*)(LPWSTR themeFileName, int maxNameChars, LPWSTR colorBuff,
                                         int maxColorChars, LPWSTR sizeBuff, int maxSizeChars);
using TDrawThemeParentBackground = HRESULT (*)(HWND hwnd, HDC dc, RECT* rect);

}  // namespace win
