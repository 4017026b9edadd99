// The clipboard, for text: one process-wide store opened by a window.
// CF_TEXT data is Windows-1252 text ending in a zero byte; CF_UNICODETEXT
// is produced from it when asked for.
#pragma once

#include <string>

#include "platform/win/kernel/WinTypes.h"

namespace win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of a GlobalAlloc block (freed when replaced or emptied).
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
UINT RegisterClipboardFormatA(LPCSTR name);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// Text in one call each (open, set or get, close).
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();

}  // namespace win
