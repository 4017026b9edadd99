// The window manager's drawing helpers: 3-D edges, frame controls (buttons,
// check and radio images, scroll arrows, size grips, caption buttons, menu
// glyphs), focus rectangles and the system check-box bitmap, drawn in the
// classic style with the system colours.
#pragma once

#include "platform/win/kernel/WinTypes.h"

namespace win {

constexpr UINT BDR_RAISEDOUTER = 0x0001, BDR_SUNKENOUTER = 0x0002, BDR_RAISEDINNER = 0x0004,
               BDR_SUNKENINNER = 0x0008, BDR_OUTER = 0x0003, BDR_INNER = 0x000C,
               BDR_RAISED = 0x0005, BDR_SUNKEN = 0x000A;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
               EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001, BF_TOP = 0x0002, BF_RIGHT = 0x0004, BF_BOTTOM = 0x0008,
               BF_TOPLEFT = 0x0003, BF_TOPRIGHT = 0x0006, BF_BOTTOMLEFT = 0x0009, BF_BOTTOMRIGHT = 0x000C,
               BF_RECT = 0x000F, BF_DIAGONAL = 0x0010, BF_MIDDLE = 0x0800, BF_SOFT = 0x1000,
               BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;

// Top and left lines take the light colour, right and bottom the dark one
// (which owns the top-right and bottom-left corners); BF_ADJUST shrinks rc
// by the borders drawn.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4, DFC_POPUPMENU = 5;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000, DFCS_CAPTIONMIN = 0x0001, DFCS_CAPTIONMAX = 0x0002,
               DFCS_CAPTIONRESTORE = 0x0003, DFCS_CAPTIONHELP = 0x0004;
constexpr UINT DFCS_MENUARROW = 0x0000, DFCS_MENUCHECK = 0x0001, DFCS_MENUBULLET = 0x0002,
               DFCS_MENUARROWRIGHT = 0x0004;
constexpr UINT DFCS_SCROLLUP = 0x0000, DFCS_SCROLLDOWN = 0x0001, DFCS_SCROLLLEFT = 0x0002,
               DFCS_SCROLLRIGHT = 0x0003, DFCS_SCROLLCOMBOBOX = 0x0005, DFCS_SCROLLSIZEGRIP = 0x0008,
               DFCS_SCROLLSIZEGRIPRIGHT = 0x0010;
constexpr UINT DFCS_BUTTONCHECK = 0x0000, DFCS_BUTTONRADIOIMAGE = 0x0001, DFCS_BUTTONRADIOMASK = 0x0002,
               DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTON3STATE = 0x0008, DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200, DFCS_CHECKED = 0x0400,
               DFCS_TRANSPARENT = 0x0800, DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000,
               DFCS_MONO = 0x8000;

// Check boxes and radio buttons sit in a square of the rectangle's smaller
// side at its left, centred vertically. The radio mask is black on white,
// the radio image the button on black.
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state);

// Inverts every other pixel of the rectangle's outline: drawing it twice
// restores the pixels.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);

// The classic check-box sheet: 4 x 3 cells of 13 x 13 pixels. Rows: check
// boxes, radio buttons, three-state boxes; columns: clear, checked, pushed,
// pushed and checked. LoadBitmap answers it for OBM_CHECKBOXES.
constexpr int OBM_CHECKBOXES = 32759;
HBITMAP CreateCheckBoxesBitmap();

}  // namespace win
