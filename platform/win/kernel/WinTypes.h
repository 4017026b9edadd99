// The basic types of the Win32-style services: integer names, handles,
// points, rectangles and colour values, with their documented sizes and
// meanings. Every header of platform/win builds on these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using WCHAR = char16_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
// COM results, shared by the theme library and the shell.
using HRESULT = int32_t;
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;

// C headers such as libjpeg's define these as macros; either form works
// unqualified.
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

// Handles are opaque: each kind is a distinct pointer type, and every GDI
// object converts to HGDIOBJ for SelectObject and DeleteObject.
using HANDLE = void*;
using HGDIOBJ = void*;
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HMENU__;
using HMENU = HMENU__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HHOOK__;
using HHOOK = HHOOK__*;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;
struct HTHEME__;
using HTHEME = HTHEME__*;

struct POINT {
  LONG x = 0;
  LONG y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are exclusive, as everywhere in GDI.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// An atom or a small integer passed where a name is expected.
inline bool IS_INTRESOURCE(LPCSTR p) noexcept { return (uintptr_t(p) >> 16) == 0; }
inline LPCSTR MAKEINTATOM(ATOM a) noexcept { return reinterpret_cast<LPCSTR>(uintptr_t(a)); }
inline LPCSTR MAKEINTRESOURCEA(WORD id) noexcept { return reinterpret_cast<LPCSTR>(uintptr_t(id)); }
inline LPCSTR MAKEINTRESOURCE(WORD id) noexcept { return MAKEINTRESOURCEA(id); }

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) noexcept {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) noexcept { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) noexcept { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) noexcept { return BYTE((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uintptr_t v) noexcept { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) noexcept { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) noexcept { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) noexcept { return BYTE((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) noexcept { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) noexcept { return WPARAM(MAKELONG(lo, hi)); }
// Sign-extends the 32-bit value, as an LPARAM carries it on 64-bit.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) noexcept { return LPARAM(int32_t(MAKELONG(lo, hi))); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) noexcept { return LRESULT(int32_t(MAKELONG(lo, hi))); }
constexpr int GET_X_LPARAM(LPARAM lp) noexcept { return int(int16_t(LOWORD(uintptr_t(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) noexcept { return int(int16_t(HIWORD(uintptr_t(lp)))); }

}  // namespace win
