/*
 * Resolves the visual-styles functions at run time and forwards calls to them. Start-up tests the
 * system version, loads the library and fills one table of addresses; each wrapper takes its slot,
 * casts it to the matching function type and calls it, or returns a failure value when the slot is
 * null. That table, the library handle and the version flag are the only state. The theme manager
 * reads ThemeLibraryLoaded when it starts and closes its handles through CloseThemeData, so it has
 * to start after this code and finish before it.
 */
#include "editors/foundation/dxUxTheme.h"

#include <string_view>
#include <vector>

#include "platform/rtl/Scope.h"
#include "platform/win/controls/InitCommonControls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/kernel/Locale.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Version.h"

namespace editors {

using namespace win;

namespace {

// A name's position is also the index of its address in gEntries: "CloseThemeData" is 0 and
// "OpenThemeData" is 43. The number of names must match dxThemeEntryCount, since a shorter list
// would leave null names at the end for the lookups to trip over.
constexpr const char* kEntryNames[dxThemeEntryCount] = {
    "CloseThemeData", "DrawThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "DrawThemeParentBackground",
    "DrawThemeText", "EnableThemeDialogTexture", "GetCurrentThemeName", "GetThemeAppProperties",
    "GetThemeBackgroundContentRect", "GetThemeBackgroundRegion", "GetThemeBackgroundExtent", "GetThemeBool",
    "GetThemeColor", "GetThemeDocumentationProperty", "GetThemeEnumValue", "GetThemeFilename", "GetThemeFont",
    "GetThemeInt", "GetThemeIntList", "GetThemeMargins", "GetThemeMetric", "GetThemePartSize",
    "GetThemePosition", "GetThemePropertyOrigin", "GetThemeRect", "GetThemeString", "GetThemeSysBool",
    "GetThemeSysColor", "GetThemeSysColorBrush", "GetThemeSysFont", "GetThemeSysInt", "GetThemeSysSize",
    "GetThemeSysString", "GetThemeTextExtent", "GetThemeTextMetrics", "GetWindowTheme", "HitTestThemeBackground",
    "IsAppThemed", "IsThemeActive", "IsThemePartDefined", "IsThemeBackgroundPartiallyTransparent",
    "IsThemeDialogTextureEnabled", "OpenThemeData", "SetThemeAppProperties", "SetWindowTheme",
};

// The table index of an entry point, found while compiling.
constexpr int EntryIndex(std::string_view name) {
  for (int i = 0; i < dxThemeEntryCount; ++i)
    if (name == kEntryNames[i]) return i;
  // Reached in a constant expression, the throw stops the build, so a misspelt name in a wrapper
  // cannot turn into a wrong index at run time.
  throw "no such entry point";
}

bool gIsWinXP = false;
HMODULE gLibrary = nullptr;
// A null slot means not bound: before start-up, after shutdown, without the library, or when the
// library lacks that function. A loaded library therefore does not promise that a given slot is
// filled.
FARPROC gEntries[dxThemeEntryCount] = {};

// Index is a template argument, which forces EntryIndex to run during compilation, so a wrapper
// does no name search when called. The cast is unchecked: F has to match the signature of the
// function named beside it.
template <class F, int Index>
F Entry() {
  return reinterpret_cast<F>(gEntries[Index]);
}

void DetectWinXP() {
  OSVERSIONINFOA info;
  info.dwOSVersionInfoSize = sizeof info;
  // The && keeps info from being read when the call fails, which counts as an older system.
  // Version 5.0 gives false, 5.1 passes on the minor number, and 6.0 passes on the major number
  // alone.
  gIsWinXP = GetVersionExA(&info) &&
             (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion >= 1));
}

void BindThemeEntryPoints() {
  for (int i = 0; i < dxThemeEntryCount; ++i) gEntries[i] = GetProcAddress(gLibrary, kEntryNames[i]);
}

}  // namespace

const char* const* dxThemeEntryNames = kEntryNames;

bool IsWinXPOrNewer() { return gIsWinXP; }
bool ThemeLibraryLoaded() { return gLibrary != nullptr; }
void* ThemeEntryPoint(int Index) {
  return Index >= 0 && Index < dxThemeEntryCount ? reinterpret_cast<void*>(gEntries[Index]) : nullptr;
}

HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
  auto f = Entry<TOpenThemeData, EntryIndex("OpenThemeData")>();
  return f ? f(hwnd, pszClassList) : nullptr;
}

HRESULT CloseThemeData(HTHEME hTheme) {
  auto f = Entry<TCloseThemeData, EntryIndex("CloseThemeData")>();
  return f ? f(hTheme) : E_FAIL;
}

HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                            const RECT* pClipRect) {
  auto f = Entry<TDrawThemeBackground, EntryIndex("DrawThemeBackground")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, pRect, pClipRect) : E_FAIL;
}

HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText, int iCharCount,
                      DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect) {
  auto f = Entry<TDrawThemeText, EntryIndex("DrawThemeText")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, pszText, iCharCount, dwTextFlags, dwTextFlags2, pRect) : E_FAIL;
}

HRESULT DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const std::string& Text, int iCharCount,
                      DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect) {
  // The extra zeroed element ends the text, because a conversion given an explicit length writes
  // no terminator. A negative iCharCount passes the clamp below unchanged and relies on that zero.
  // The count is in wide characters: four bytes forming two double-byte characters give length 2,
  // so a count of 4 becomes 2.
  std::vector<WCHAR> wide(Text.size() + 1, 0);
  int length = 0;
  if (!Text.empty())
    length = MultiByteToWideChar(CP_ACP, 0, Text.data(), int(Text.size()), wide.data(), int(Text.size()));
  // A count reaches no further than the converted text.
  if (iCharCount > length) iCharCount = length;
  return DrawThemeText(hTheme, hdc, iPartId, iStateId, wide.data(), iCharCount, dwTextFlags, dwTextFlags2, pRect);
}

HRESULT GetThemeBackgroundContentRect(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pBoundingRect,
                                      RECT* pContentRect) {
  auto f = Entry<TGetThemeBackgroundContentRect, EntryIndex("GetThemeBackgroundContentRect")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, pBoundingRect, pContentRect) : E_FAIL;
}

HRESULT GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* prc, THEMESIZE eSize,
                         SIZE* psz) {
  auto f = Entry<TGetThemePartSize, EntryIndex("GetThemePartSize")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, prc, eSize, psz) : E_FAIL;
}

HRESULT GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, THEMESIZE eSize, SIZE* psz) {
  return GetThemePartSize(hTheme, hdc, iPartId, iStateId, nullptr, eSize, psz);
}

HRESULT GetThemeBackgroundRegion(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                                 HRGN* pRegion) {
  auto f = Entry<TGetThemeBackgroundRegion, EntryIndex("GetThemeBackgroundRegion")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, pRect, pRegion) : E_FAIL;
}

HRESULT DrawThemeEdge(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pDestRect, UINT uEdge,
                      UINT uFlags, RECT* pContentRect) {
  auto f = Entry<TDrawThemeEdge, EntryIndex("DrawThemeEdge")>();
  return f ? f(hTheme, hdc, iPartId, iStateId, pDestRect, uEdge, uFlags, pContentRect) : E_FAIL;
}

// FALSE also stands for a missing entry point, so the caller cannot tell that case from a part
// that really is opaque.
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME hTheme, int iPartId, int iStateId) {
  auto f = Entry<TIsThemeBackgroundPartiallyTransparent, EntryIndex("IsThemeBackgroundPartiallyTransparent")>();
  return f ? f(hTheme, iPartId, iStateId) : FALSE;
}

// Without the entry point *pColor keeps its old value, so the result must be tested before the
// colour is used.
HRESULT GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
  auto f = Entry<TGetThemeColor, EntryIndex("GetThemeColor")>();
  return f ? f(hTheme, iPartId, iStateId, iPropId, pColor) : E_FAIL;
}

BOOL IsThemeActive() {
  auto f = Entry<TIsThemeActive, EntryIndex("IsThemeActive")>();
  return f ? f() : FALSE;
}

HRESULT GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff, int cchMaxColorChars,
                            LPWSTR pszSizeBuff, int cchMaxSizeChars) {
  auto f = Entry<TGetCurrentThemeName, EntryIndex("GetCurrentThemeName")>();
  return f ? f(pszThemeFileName, cchMaxNameChars, pszColorBuff, cchMaxColorChars, pszSizeBuff, cchMaxSizeChars)
           : E_FAIL;
}

HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, RECT* prc) {
  auto f = Entry<TDrawThemeParentBackground, EntryIndex("DrawThemeParentBackground")>();
  if (!f) return E_FAIL;
  HGDIOBJ font = GetCurrentObject(hdc, OBJ_FONT);
  // Runs once f has produced its result, and also if f throws. The early return above leaves
  // before the DC is touched.
  rtl::TFinally restore([&] { SelectObject(hdc, font); });
  return f(hwnd, hdc, prc);
}

void InitializedxUxTheme() {
  DetectWinXP();
  InitCommonControls();
  // On an older system gLibrary and the slots stay null, so the wrappers take their failure path.
  if (!gIsWinXP) return;
  // Only ever the registered module of that name: no file is searched for.
  gLibrary = LoadLibraryA("UxTheme.dll");
  if (gLibrary) BindThemeEntryPoints();
}

// Clears the addresses together with the module, because they would otherwise point into unloaded
// code. It also works when nothing was loaded.
void FinalizedxUxTheme() {
  if (gLibrary) FreeLibrary(gLibrary);
  gLibrary = nullptr;
  for (FARPROC& e : gEntries) e = nullptr;
}

}  // namespace editors
