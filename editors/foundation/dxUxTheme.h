// The visual-styles library, made optional: on Windows XP or later it is
// loaded at start-up and its entry points are looked up by name; the suite
// calls them through the thin routines below. A routine whose entry point
// is missing (no library, or a library without it) calls nothing and
// answers failure: E_FAIL, FALSE or no theme.
#pragma once

#include <string>

#include "platform/win/user/UxTheme.h"

namespace editors {

// The names of the entry points bound at start-up, in table order.
constexpr int dxThemeEntryCount = 46;
extern const char* const* dxThemeEntryNames;

bool IsWinXPOrNewer();
bool ThemeLibraryLoaded();
// The bound address of an entry point by its table index; nil when missing.
void* ThemeEntryPoint(int Index);

win::HTHEME OpenThemeData(win::HWND hwnd, win::LPCWSTR pszClassList);
win::HRESULT CloseThemeData(win::HTHEME hTheme);
win::HRESULT DrawThemeBackground(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId,
                                 const win::RECT* pRect, const win::RECT* pClipRect = nullptr);
win::HRESULT DrawThemeText(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId, win::LPCWSTR pszText,
                           int iCharCount, win::DWORD dwTextFlags, win::DWORD dwTextFlags2,
                           const win::RECT* pRect);
// The text in the system code page, converted to wide characters.
win::HRESULT DrawThemeText(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId, const std::string& Text,
                           int iCharCount, win::DWORD dwTextFlags, win::DWORD dwTextFlags2,
                           const win::RECT* pRect);
win::HRESULT GetThemeBackgroundContentRect(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId,
                                           const win::RECT* pBoundingRect, win::RECT* pContentRect);
win::HRESULT GetThemePartSize(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId,
                              const win::RECT* prc, win::THEMESIZE eSize, win::SIZE* psz);
win::HRESULT GetThemePartSize(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId, win::THEMESIZE eSize,
                              win::SIZE* psz);
win::HRESULT GetThemeBackgroundRegion(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId,
                                      const win::RECT* pRect, win::HRGN* pRegion);
win::HRESULT DrawThemeEdge(win::HTHEME hTheme, win::HDC hdc, int iPartId, int iStateId, const win::RECT* pDestRect,
                           win::UINT uEdge, win::UINT uFlags, win::RECT* pContentRect);
win::BOOL IsThemeBackgroundPartiallyTransparent(win::HTHEME hTheme, int iPartId, int iStateId);
win::HRESULT GetThemeColor(win::HTHEME hTheme, int iPartId, int iStateId, int iPropId, win::COLORREF* pColor);
win::BOOL IsThemeActive();
win::HRESULT GetCurrentThemeName(win::LPWSTR pszThemeFileName, int cchMaxNameChars, win::LPWSTR pszColorBuff,
                                 int cchMaxColorChars, win::LPWSTR pszSizeBuff, int cchMaxSizeChars);
// Puts back the font selected into the DC before the call, whatever the
// library did with it.
win::HRESULT DrawThemeParentBackground(win::HWND hwnd, win::HDC hdc, win::RECT* prc);

void InitializedxUxTheme();
void FinalizedxUxTheme();

}  // namespace editors
