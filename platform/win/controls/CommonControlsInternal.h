// Pieces the common control classes share, for their source files only:
// WM_NOTIFY to the parent, the custom-draw exchange, and the one-pixel
// lines and little arrows they draw.
#pragma once

#include <string>

#include "platform/win/controls/CommonControls.h"
#include "platform/win/user/StdControlsInternal.h"

namespace win::detail {

// Every common control class; the standard classes' registration calls it.
void RegisterCommonControlClasses();
void RegisterUpDownClass();
void RegisterTrackBarClass();
void RegisterTabControlClass();
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterToolBarClass();
void RegisterMDIClientClass();
void RegisterSysLinkClass();
// The width of a header's columns side by side.
int HeaderTotalWidth(HWND header);

// Fills in the record's header (sender, its id, the code) and sends
// WM_NOTIFY to the control's parent, its result in *answer. False when the
// control is gone after it (see Alive).
[[nodiscard]] bool SendNotify(HWND from, UINT code, NMHDR* header, LRESULT* answer = nullptr);
// A notification that carries nothing but its header.
[[nodiscard]] bool SendSimpleNotify(HWND from, UINT code, LRESULT* answer = nullptr);

// One custom-draw stage, the parent's CDRF_* flags in *flags.
[[nodiscard]] bool SendCustomDraw(HWND from, NMCUSTOMDRAW& cd, DWORD stage, LRESULT* flags);

// A solid triangle pointing up, down, left or right, centred in r, `size`
// pixels along its base.
enum TArrowDirection { adUp, adDown, adLeft, adRight };
void DrawArrow(HDC dc, RECT r, TArrowDirection direction, int size, COLORREF colour);
// Lines with the system's dotted pattern (every other pixel), as the tree
// view's lines and the header's track line.
void DottedHLine(HDC dc, int x1, int x2, int y, COLORREF colour);
void DottedVLine(HDC dc, int x, int y1, int y2, COLORREF colour);

// Text of a caller's buffer, or "" for none and for the callback marker.
std::string TextOf(const char* text);
// Copies text into a caller's buffer of `size` bytes (terminated, cut).
void CopyText(const std::string& text, char* buffer, int size);

// The text colour and background a control draws its items with.
COLORREF ResolveColor(COLORREF c, int sysColor);

}  // namespace win::detail
