// Cursors and icons: the standard shapes, shapes loaded from resources or
// .cur/.ico data, the current cursor, and its visibility count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/kernel/WinTypes.h"

namespace win {

// Standard cursors (LoadCursor(nullptr, IDC_*)).
inline LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(uintptr_t(32512));
inline LPCSTR IDC_IBEAM = reinterpret_cast<LPCSTR>(uintptr_t(32513));
inline LPCSTR IDC_WAIT = reinterpret_cast<LPCSTR>(uintptr_t(32514));
inline LPCSTR IDC_CROSS = reinterpret_cast<LPCSTR>(uintptr_t(32515));
inline LPCSTR IDC_UPARROW = reinterpret_cast<LPCSTR>(uintptr_t(32516));
inline LPCSTR IDC_SIZE = reinterpret_cast<LPCSTR>(uintptr_t(32640));
inline LPCSTR IDC_ICON = reinterpret_cast<LPCSTR>(uintptr_t(32641));
inline LPCSTR IDC_SIZENWSE = reinterpret_cast<LPCSTR>(uintptr_t(32642));
inline LPCSTR IDC_SIZENESW = reinterpret_cast<LPCSTR>(uintptr_t(32643));
inline LPCSTR IDC_SIZEWE = reinterpret_cast<LPCSTR>(uintptr_t(32644));
inline LPCSTR IDC_SIZENS = reinterpret_cast<LPCSTR>(uintptr_t(32645));
inline LPCSTR IDC_SIZEALL = reinterpret_cast<LPCSTR>(uintptr_t(32646));
inline LPCSTR IDC_NO = reinterpret_cast<LPCSTR>(uintptr_t(32648));
inline LPCSTR IDC_HAND = reinterpret_cast<LPCSTR>(uintptr_t(32649));
inline LPCSTR IDC_APPSTARTING = reinterpret_cast<LPCSTR>(uintptr_t(32650));
inline LPCSTR IDC_HELP = reinterpret_cast<LPCSTR>(uintptr_t(32651));

// Standard icons (LoadIcon(nullptr, IDI_*)).
inline LPCSTR IDI_APPLICATION = reinterpret_cast<LPCSTR>(uintptr_t(32512));
inline LPCSTR IDI_HAND = reinterpret_cast<LPCSTR>(uintptr_t(32513));
inline LPCSTR IDI_ERROR = IDI_HAND;
inline LPCSTR IDI_QUESTION = reinterpret_cast<LPCSTR>(uintptr_t(32514));
inline LPCSTR IDI_EXCLAMATION = reinterpret_cast<LPCSTR>(uintptr_t(32515));
inline LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline LPCSTR IDI_ASTERISK = reinterpret_cast<LPCSTR>(uintptr_t(32516));
inline LPCSTR IDI_INFORMATION = IDI_ASTERISK;
inline LPCSTR IDI_WINLOGO = reinterpret_cast<LPCSTR>(uintptr_t(32517));

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursor(HINSTANCE i, LPCSTR n) { return LoadCursorA(i, n); }
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
inline HICON LoadIcon(HINSTANCE i, LPCSTR n) { return LoadIconA(i, n); }
// Icons and cursors from the resource table, at a size (0: the default);
// bitmaps are the GDI services' (LoadBitmap).
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f) { return LoadImageA(i, n, t, cx, cy, f); }
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);
HICON CopyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
// From .ico/.cur resource data of one image (RT_ICON / RT_CURSOR: a DIB
// header with XOR and AND masks; cursors start with the hotspot).
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx, int cy,
                               UINT flags);
HICON CreateIconFromResource(const BYTE* bits, DWORD size, BOOL icon, DWORD version);

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // monochrome: 1 where the image is transparent
  HBITMAP hbmColor = nullptr;  // 32 bits per pixel
};
// From a colour bitmap and a mask: a colour bitmap with alpha keeps it,
// otherwise the mask says what shows. The bitmaps stay the caller's. A
// monochrome icon (no colour bitmap) is not made here.
HICON CreateIconIndirect(const ICONINFO* info);
// New bitmaps the caller deletes: the colour as a 32-bit top-down DIB
// section with the icon's alpha, and the mask (1 where alpha is 0).
BOOL GetIconInfo(HICON icon, ICONINFO* info);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// Draws an icon or cursor with its transparency at (x, y), scaled to cx x cy
// (0: its own size). Standard shapes have no pixels here and draw nothing.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);

// What an icon or cursor holds: straight BGRA pixels (alpha 0 where the
// AND mask is set), the hotspot, and for standard shapes their IDC_/IDI_
// number. GDI's icon drawing reads it.
struct TIconImage {
  int Width = 0;
  int Height = 0;
  POINT Hotspot;
  bool IsIcon = true;
  int StandardId = 0;
  bool Shared = false;  // standard and LR_SHARED images are never destroyed
  std::vector<uint32_t> Pixels;
};
const TIconImage* IconImage(HICON icon);

}  // namespace win
