// What the common control classes share.
#include "platform/win/controls/CommonControlsInternal.h"

#include <algorithm>
#include <cstring>

#include "platform/win/gdi/SysColors.h"
#include "platform/win/user/MessageLoop.h"

namespace win::detail {

// Registers the common control classes one after another and holds the helpers those controls
// share. Notifications take one path: the header-only and the custom-draw senders both end in
// SendNotify, which fills the header and hands the parent's answer back through a pointer. The
// drawing helpers paint arrows and dotted lines pixel by pixel or row by row, and the text helpers
// move strings between caller buffers and std::string.
void RegisterCommonControlClasses() {
  RegisterUpDownClass();
  RegisterTrackBarClass();
  RegisterTabControlClass();
  RegisterHeaderClass();
  RegisterListViewClass();
  RegisterTreeViewClass();
  RegisterToolBarClass();
  RegisterMDIClientClass();
  RegisterSysLinkClass();
}

bool SendNotify(HWND from, UINT code, NMHDR* header, LRESULT* answer) {
  header->hwndFrom = from;
  header->idFrom = UINT_PTR(ControlId(from));
  header->code = code;
  return SendToParent(from, WM_NOTIFY, WPARAM(header->idFrom), LPARAM(header), answer);
}

bool SendSimpleNotify(HWND from, UINT code, LRESULT* answer) {
  NMHDR h;
  return SendNotify(from, code, &h, answer);
}

// The caller keeps one record for the whole paint; just the stage and the header change here, so
// the rectangle, item and state must be set beforehand.
bool SendCustomDraw(HWND from, NMCUSTOMDRAW& cd, DWORD stage, LRESULT* flags) {
  cd.dwDrawStage = stage;
  return SendNotify(from, NM_CUSTOMDRAW, &cd.hdr, flags);
}

// With size 7, half is 3 and the rows are 7, 5, 3 and 1 pixels long.
void DrawArrow(HDC dc, RECT r, TArrowDirection direction, int size, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const int half = size / 2;
  // Rows of shrinking length, one pixel thinner on each side per step.
  for (int i = 0; i <= half; ++i) {
    RECT line;
    switch (direction) {
      case adUp: line = {cx - half + i, cy - half / 2 + (half - i), cx + half - i + 1, cy - half / 2 + (half - i) + 1}; break;
      case adDown: line = {cx - half + i, cy - half / 2 + i, cx + half - i + 1, cy - half / 2 + i + 1}; break;
      case adLeft: line = {cx - half / 2 + (half - i), cy - half + i, cx - half / 2 + (half - i) + 1, cy + half - i + 1}; break;
      case adRight: line = {cx - half / 2 + i, cy - half + i, cx - half / 2 + i + 1, cy + half - i + 1}; break;
    }
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

// Parity comes from x + y, not from the start of the line, so separately drawn segments and
// crossing lines keep one common pattern.
void DottedHLine(HDC dc, int x1, int x2, int y, COLORREF colour) {
  for (int x = x1; x < x2; ++x)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, colour);
}

void DottedVLine(HDC dc, int x, int y1, int y2, COLORREF colour) {
  for (int y = y1; y < y2; ++y)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, colour);
}

std::string TextOf(const char* text) {
  if (!text || text == LPSTR_TEXTCALLBACKA) return std::string();
  return text;
}

// With size 4, "abcdef" is stored as "abc" and a terminator.
void CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

COLORREF ResolveColor(COLORREF c, int sysColor) {
  return c == CLR_DEFAULT ? GetSysColor(sysColor) : c;
}

}  // namespace win::detail
