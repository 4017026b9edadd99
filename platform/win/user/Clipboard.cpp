/*
 * Holds the clipboard as a map from format to global memory block, with an open flag that admits
 * one opener at a time. Setting, emptying, reading and enumerating need it open; asking whether a
 * format is there does not. The store owns its blocks and frees them when they are replaced or
 * emptied. Unicode text is made from the plain text on first request and kept until that text
 * changes.
 */
#include "platform/win/user/Clipboard.h"

#include <cstring>
#include <map>

#include "platform/rtl/CodePage.h"
#include "platform/win/kernel/GlobalMemory.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Window.h"

namespace win {

namespace {

struct TClipboard {
  bool Open = false;
  HWND OpenedBy = nullptr;
  HWND Owner = nullptr;
  std::map<UINT, HANDLE> Data;  // format -> global block
  HANDLE Converted = nullptr;   // CF_UNICODETEXT made from CF_TEXT
} gClip;

void FreeAll() {
  for (auto& [f, h] : gClip.Data) GlobalFree(h);
  gClip.Data.clear();
  if (gClip.Converted) GlobalFree(gClip.Converted);
  gClip.Converted = nullptr;
}

HANDLE TextBlock(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  auto* p = static_cast<char*>(GlobalLock(h));
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  if (gClip.Open) return FALSE;
  gClip.Open = true;
  gClip.OpenedBy = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!gClip.Open) return FALSE;
  gClip.Open = false;
  gClip.OpenedBy = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!gClip.Open) return FALSE;
  const HWND previous = gClip.Owner;
  FreeAll();
  // The opener becomes owner only here, not on opening. The previous owner is told last, when the
  // store is already empty, and not at all if it is the same window or gone.
  gClip.Owner = gClip.OpenedBy;
  if (previous && previous != gClip.Owner && IsWindow(previous)) SendMessageA(previous, 0x0307 /* WM_DESTROYCLIPBOARD */, 0, 0);
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (!gClip.Open || !data) return nullptr;
  auto it = gClip.Data.find(format);
  // Setting the same block again must not free it, as it stays in the store.
  if (it != gClip.Data.end() && it->second != data) GlobalFree(it->second);
  gClip.Data[format] = data;
  // The converted text was made from the block just replaced, so it is dropped and made anew on
  // the next request.
  if (format == CF_TEXT && gClip.Converted) {
    GlobalFree(gClip.Converted);
    gClip.Converted = nullptr;
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!gClip.Open) return nullptr;
  // Data stored under the exact format wins over anything derived from CF_TEXT.
  auto it = gClip.Data.find(format);
  if (it != gClip.Data.end()) return it->second;
  if (format == CF_OEMTEXT) return GetClipboardData(CF_TEXT);
  if (format == CF_UNICODETEXT) {
    auto text = gClip.Data.find(CF_TEXT);
    if (text == gClip.Data.end()) return nullptr;
    if (!gClip.Converted) {
      const auto* src = static_cast<const unsigned char*>(GlobalLock(text->second));
      const size_t n = std::strlen(reinterpret_cast<const char*>(src));
      // Two bytes for each character and the terminator: "abc" takes 8. The loop runs up to and
      // including n to carry the terminator over.
      gClip.Converted = GlobalAlloc(GMEM_MOVEABLE, (n + 1) * 2);
      auto* dst = static_cast<char16_t*>(GlobalLock(gClip.Converted));
      for (size_t i = 0; i <= n; ++i) dst[i] = char16_t(rtl::AnsiCharToCodePoint(char(src[i])));
      GlobalUnlock(gClip.Converted);
      GlobalUnlock(text->second);
    }
    return gClip.Converted;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (gClip.Data.count(format)) return TRUE;
  if ((format == CF_UNICODETEXT || format == CF_OEMTEXT) && gClip.Data.count(CF_TEXT)) return TRUE;
  return FALSE;
}

int CountClipboardFormats() { return int(gClip.Data.size()); }

// Walks the stored formats in ascending order, 0 starting the walk and ending it. With CF_TEXT
// alone, 0 gives 1 and 1 gives 0; formats that could be derived from it are not listed.
UINT EnumClipboardFormats(UINT format) {
  if (!gClip.Open) return 0;
  auto it = format ? gClip.Data.upper_bound(format) : gClip.Data.begin();
  return it == gClip.Data.end() ? 0 : it->first;
}

UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }

HWND GetClipboardOwner() { return IsWindow(gClip.Owner) ? gClip.Owner : nullptr; }
HWND GetOpenClipboardWindow() { return gClip.Open ? gClip.OpenedBy : nullptr; }

bool SetClipboardText(const std::string& text) {
  // Opened without a window, so emptying leaves the clipboard with no owner.
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  SetClipboardData(CF_TEXT, TextBlock(text));
  CloseClipboard();
  return true;
}

std::string GetClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const auto* p = static_cast<const char*>(GlobalLock(h));
    const size_t size = GlobalSize(h);
    // The block's size bounds the search, so text without a zero byte ends with its block.
    text.assign(p, strnlen(p, size));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

}  // namespace win
