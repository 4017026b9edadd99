// The drawing routines every editor shares: the edit frame (border,
// shadow and background, plain or themed), fills between two rectangles,
// one-pixel sides and axis-aligned polylines, glyphs drawn with their
// transparent colour (enabled or greyed), centring, the painter of a
// look-and-feel kind, the conversion between DrawText flags and the
// layout engine's, and the edit buttons: their theme state, width, frame
// by button style and content by kind.
#pragma once

#include "editors/cxEdit.h"
#include "editors/cxEditTextUtils.h"
#include "editors/foundation/cxLookAndFeelPainters.h"

namespace win {
struct LOGFONTA;
}

namespace editors {

// The frame, shadow and background of an editor, then its buttons.
// ANativeFrameKind (0, 1 or 2) tells where the themed border's inside
// lies: the theme's content rectangle, 3 pixels in up to the client
// area's right, or the client area.
void DrawEditFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFillBackground,
                   rtl::Integer ANativeFrameKind);

// FillRect with the shared brush of the colour.
void FillRectWithColor(TcxCanvas* ACanvas, const TRect& R, TColor AColor);
void FillRectWithBrush(win::HDC DC, const TRect& R, win::HBRUSH ABrush);
// The four bands of Outer around Inner (Outer itself when Inner is empty).
void FillRectExceptInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, win::HBRUSH ABrush);

// One-pixel lines on the chosen sides of R as it was on entry (left,
// right, top, bottom, end pixels included); each side drawn moves in by one.
void DrawRectSides(TcxCanvas* ACanvas, TRect& R, TcxBorders ASides, TColor AColor);
// Points[0..ALastIndex] joined, the last point included. With AWithBrush
// every segment must be horizontal or vertical.
void DrawAxisPolyline(TcxCanvas* ACanvas, const TPoint* APoints, rtl::Integer ALastIndex, bool AWithBrush,
                      TColor AColor);

bool IsGlyphUsable(gui::TBitmap* AGlyph);
// Draws AGlyph at (X, Y) without its transparent colour, greyed when not
// enabled; ABkColor (clNone: none) fills under it, or ABackground (drawn
// into at (0, 0), then onto the canvas) holds what lies under it.
void DrawTransparentGlyph(TcxCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, gui::TBitmap* AGlyph, bool AEnabled,
                          TColor ABkColor = gui::clNone, gui::TBitmap* ABackground = nullptr);
void DrawTransparentGlyph(gui::TCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, gui::TBitmap* AGlyph, bool AEnabled,
                          TColor ABkColor = gui::clNone, gui::TBitmap* ABackground = nullptr);
// Where a size stands centred in R; pressed, one pixel right and down
// where it still fits.
void CenterSizeInRect(const TRect& R, const win::SIZE& ASize, rtl::Integer& X, rtl::Integer& Y,
                      bool AShiftWhenPressed = false);

// The themed painter under native style when visual styles are usable,
// else the painter of the kind.
TcxCustomLookAndFeelPainterClass PainterForKind(bool ANativeStyle, TcxLookAndFeelKind AKind);
// The view data's style has a shadow and is not drawn natively.
bool EditHasShadow(TcxCustomEditViewData* AViewData);
// One pixel more for the content of an in-place editor with buttons.
rtl::Integer InplaceButtonHeightCorrection(TcxCustomEditProperties* AProperties, bool AIsInPlaceMode);
// clHighlight, or the Office11 scheme's selected border.
TColor HighlightFrameColor(bool AOffice11);
// The hot or pressed face of the ultra-flat or Office11 painter.
TColor HotButtonFaceColor(bool APressed, bool AOffice11);
void SetCanvasFontIndirect(TcxCanvas* ACanvas, const win::LOGFONTA& ALogFont);
void GetCanvasLogFont(TcxCanvas* ACanvas, win::LOGFONTA& ALogFont);

// DrawText flags of text-output flags and back: vertical centre, right,
// single line, word break, tab expansion and measuring travel; the others
// have no counterpart.
rtl::Cardinal TextOutFlagsToDrawTextFlags(TcxTextOutFlags AFlags);
TcxTextOutFlags DrawTextFlagsToTextOutFlags(rtl::Cardinal AFlags);

// ------------------------------------------------------------ edit buttons

// The theme part and state of the button, and whether its themed
// background is partially transparent.
void UpdateButtonThemeState(TcxEditButtonViewInfo* AButton);
rtl::Integer EditButtonWidth(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton);
rtl::Integer EditButtonVerticalMargins(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo);
// The frame of one button by style, ending in the view info's content
// drawing for what lies inside it.
void DrawEditButtonFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, rtl::Integer AButtonIndex,
                         const TRect& ARect, TcxEditButtonStyle AStyle);
// The background and symbol of one button: arrow, dots, glyph or caption.
void DrawEditButtonContent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, rtl::Integer AButtonIndex,
                           const TRect& ARect, const TRect& AContentRect, TColor AGlyphColor, TColor ABkColor);
// Three ASize x ASize squares, two pixels apart.
void DrawThreeDots(TcxCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, TColor AColor, rtl::Integer ASize);

}  // namespace editors
