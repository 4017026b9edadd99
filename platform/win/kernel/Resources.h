// Resources: one process-wide table, filled by each library's unit start-up
// from what the build embedded from its resources/ folder (see
// cmake/Resources.cmake), read with FindResource/LoadResource, LoadString,
// and the cursor, icon and bitmap loaders. Names and types are strings or
// MAKEINTRESOURCE numbers; names compare case-insensitively, "#n" is n.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/kernel/Modules.h"

namespace win {

inline LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR RT_FONTDIR = MAKEINTRESOURCE(7);
inline LPCSTR RT_FONT = MAKEINTRESOURCE(8);
inline LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);
inline LPCSTR RT_MESSAGETABLE = MAKEINTRESOURCE(11);
inline LPCSTR RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline LPCSTR RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline LPCSTR RT_VERSION = MAKEINTRESOURCE(16);
inline LPCSTR RT_HTML = MAKEINTRESOURCE(23);
inline LPCSTR RT_MANIFEST = MAKEINTRESOURCE(24);

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResource(HMODULE m, LPCSTR n, LPCSTR t) { return FindResourceA(m, n, t); }
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
// Copies string `id` (truncated to size - 1); 0 if there is none. With
// size 0, stores a pointer to the read-only text in *buffer and returns its
// length.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
inline int LoadString(HINSTANCE i, UINT id, LPSTR b, int n) { return LoadStringA(i, id, b, n); }

using ENUMRESNAMEPROCA = BOOL (*)(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param);
BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param);

// What the build embeds: one record per file of a resources/ folder. Kind
// is the file's role, from its extension: "BMP" (an RT_BITMAP without the
// file header), "ICO" and "CUR" (split into RT_GROUP_* and one RT_ICON or
// RT_CURSOR per image, as a resource compiler does), "STRINGS" (lines
// "id=text" with \n, \t, \\ escapes and # comments, into the string table),
// anything else RT_RCDATA. Name is the file name without extension; an
// all-digit name is a number.
struct TEmbeddedResource {
  const char* Kind;
  const char* Name;
  const unsigned char* Data;
  size_t Size;
};
// The data must stay valid for the process (the generated arrays are
// static). Registering a name again replaces the earlier entry.
void RegisterEmbeddedResources(const TEmbeddedResource* resources, size_t count);
// Adds one resource (tests, and libraries that make resources at start-up);
// the data is copied.
void RegisterResource(LPCSTR type, LPCSTR name, const void* data, size_t size);
void RegisterString(UINT id, const std::string& text);
// Removes every resource (tests).
void ClearResources();

}  // namespace win
