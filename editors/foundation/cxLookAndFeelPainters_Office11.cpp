// The Office11 painter: the ultra-flat painter in the colours of the Office11
// colour set, with gradient header cells and blended border pixels.
#include "editors/foundation/cxLookAndFeelPainters.h"

#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxThemeManager.h"
#include "platform/framework/StdCtrls.h"

namespace editors {

using namespace gui;
using rtl::Integer;

// Gives controls the Office11 look by supplying colours and replacing those drawing steps that
// differ from the inherited painter. Colours are read from the Office11 set at each call and
// nothing is stored in the painter, so a changed set shows at the next paint. Header cells, their
// borders, the sort arrow and the footer separator draw on one small group of header colour
// methods, and a header section runs through PaintHeader into the inherited code. Scroll-bar parts
// and tool buttons are handed to other painter classes. The tree expander writes into a shared
// glyph before drawing it.
RTL_IMPLEMENT_CLASS(editors::TcxOffice11LookAndFeelPainter)

TColor TcxOffice11LookAndFeelPainter::PaletteColor07() const { return Office11ShadowColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor08() const { return Office11HighlightColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor10() const { return Office11FaceColor; }
// Refers to another palette entry instead of naming a colour, so the two entries cannot drift
// apart.
TColor TcxOffice11LookAndFeelPainter::PaletteColor11() const { return PaletteColor18(); }
TColor TcxOffice11LookAndFeelPainter::PaletteColor13() const { return Office11BackgroundColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor15() const { return Office11MidShadowColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor16() const { return Office11GradientLight; }
// The mixed header tone, so a surface painted with this entry matches the upper part of a caption
// cell that is not hot.
TColor TcxOffice11LookAndFeelPainter::PaletteColor17() const { return HeaderTopColor(); }
TColor TcxOffice11LookAndFeelPainter::PaletteColor19() const { return PaletteColor15(); }
TColor TcxOffice11LookAndFeelPainter::PaletteColor26() const { return Office11FaceColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor27() const { return Office11SelectionColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor28() const { return clWindowText; }
TColor TcxOffice11LookAndFeelPainter::FrameLineColor() const { return Office11FrameLineColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor32() const { return Office11ContentColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor38() const { return Office11LightFaceColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor40() const { return PaletteColor38(); }
TColor TcxOffice11LookAndFeelPainter::PaletteColor43() const { return Office11FaceColor; }
TColor TcxOffice11LookAndFeelPainter::PaletteColor45() const { return PaletteColor32(); }

// Paints in layers: background, text, then the hot underline. A handler that returns true has
// painted the background itself, which skips only the fills here; text and underline still follow.
// The unnamed colour parameter has no effect, because the tones come from the header colours.
void TcxOffice11LookAndFeelPainter::DrawCaptionCell(TcxCanvas* ACanvas, const TRect& ABounds,
                                                    const TRect& ATextBounds, TcxPainterButtonState AState,
                                                    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                    bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                                                    TFont* AFont, TColor ATextColor, TColor,
                                                    const TcxDrawBackgroundEvent& AOnDrawBackground,
                                                    bool AIsFooter) const {
  const Integer l = ABounds.left, t = ABounds.top, r = ABounds.right, b = ABounds.bottom;
  if (!AOnDrawBackground || !AOnDrawBackground(ACanvas, ABounds)) {
    const bool hot = AState == pbsHot;
    // In the hot state both tones are the same colour, so the strip at the bottom comes out flat
    // instead of shaded.
    const TColor c1 = hot ? Office11GradientLight : HeaderTopColor();
    const TColor c2 = hot ? Office11GradientLight : HeaderEdgeColor();
    if (AIsFooter) {
      FillSolidRect(ACanvas->Handle(), ABounds, c1);
    } else {
      // The solid part stops three rows short of the bottom while the gradient takes the last
      // four, so they overlap in row b - 4 and leave no gap. With t = 0 and b = 20 the solid fill
      // covers rows 0 to 16 and the gradient rows 16 to 19.
      FillSolidRect(ACanvas->Handle(), {l, t, r, b - 3}, c1);
      FillGradientRect(ACanvas->Handle(), {l, b - 4, r, b}, c1, c2, false);
    }
  }
  // The text has to follow the fills, which would otherwise cover it. The hot strip comes later
  // still and lies over any text in the last two rows; with b = 20 it takes rows 18 to 20, the
  // last of them outside the cell.
  DrawCaptionText(ACanvas, ATextBounds, AText, AFont, ATextColor,
                  CaptionTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis));
  // The hot underline reaches over the border: one column left of the cell
  // and one row below it.
  if (AState == pbsHot)
    FillGradientRect(ACanvas->Handle(), {l - 1, b - 2, r, b + 1}, Office11HotColor1, Office11HotColor2, false);
}

TcxPainterStyle TcxOffice11LookAndFeelPainter::StyleId() const { return pstOffice11; }

void TcxOffice11LookAndFeelPainter::PaintFrame(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameSides(R, Office11BorderColor);
}

// The normal and default states share the plain face colour. CheckFaceColor takes its hot, pressed
// and disabled colours from here, so a change to those shows in check boxes too.
TColor TcxOffice11LookAndFeelPainter::ButtonFaceColor(TcxPainterButtonState AState) const {
  switch (AState) {
    case pbsHot: return Office11HotColor1;
    case pbsPressed: return Office11PressedColor1;
    case pbsDisabled: return clBtnFace;
    default: return Office11FaceColor;
  }
}

TColor TcxOffice11LookAndFeelPainter::ButtonGlyphColor(TcxPainterButtonState AState, TColor) const {
  // With a themed scheme a pressed button falls through to the ordinary symbol colour; the
  // highlight text colour is used only without one.
  if (AState == pbsPressed && !IsOffice11SchemeThemed()) return clHighlightText;
  if (AState == pbsDisabled) return Office11DisabledColor;
  return Office11SymbolColor;
}

void TcxOffice11LookAndFeelPainter::PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R,
                                                    TcxPainterButtonState AState) const {
  switch (AState) {
    // The default state keeps the inherited edge. Hot and pressed buttons end in the last branch
    // and get the selected border.
    case pbsDefault: inherited::PaintButtonEdge(ACanvas, R, AState); break;
    case pbsNormal: ACanvas->FrameSides(R, clBtnText); break;
    case pbsDisabled: ACanvas->FrameSides(R, Office11DisabledColor); break;
    default: ACanvas->FrameSides(R, Office11SelectedBorderColor); break;
  }
}

// Draws the ready-made plus or minus glyph after tinting its four corner pixels for the place it
// is drawn at. The area below must already be painted, since its pixels are read back from the
// canvas. If the glyph has not been made, nothing is drawn. The unnamed colour parameter is
// ignored.
void TcxOffice11LookAndFeelPainter::PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TColor) const {
  TBitmap* glyph = AExpanded ? Office11ExpandMinusBitmap : Office11ExpandPlusBitmap;
  if (!glyph) return;
  // The shared glyph's corners blend with what lies under the button.
  TCanvas* g = glyph->Canvas();
  // The glyph keeps the corners of its previous use, so all four are set again on each call,
  // before the glyph is copied to the canvas.
  g->SetPixels(0, 0,
               MixColorsByPercent(Office11ExpandButtonColor1, ACanvas->Canvas()->Pixels(R.left, R.top), 25));
  // One sample, taken under the bottom-right corner, serves the three remaining corners. The index
  // 10 is the last row and column of an 11 pixel glyph, the size TreeExpanderSize reports.
  const TColor p =
      MixColorsByPercent(Office11ExpandButtonColor2, ACanvas->Canvas()->Pixels(R.right - 1, R.bottom - 1), 25);
  g->SetPixels(10, 10, p);
  g->SetPixels(0, 10, p);
  g->SetPixels(10, 0, p);
  ACanvas->DrawGraphic(R.left, R.top, glyph);
}

bool TcxOffice11LookAndFeelPainter::ExpanderFirst() const { return false; }

// ABkColor is passed along but does not influence the result, because PaintTreeExpander blends
// with the pixels it finds on the canvas.
void TcxOffice11LookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor,
                                                   TColor ABkColor) const {
  PaintTreeExpander(ACanvas, R, AExpanded, ABkColor);
}

// Has to agree with the corner positions 0 and 10 that PaintTreeExpander writes; a glyph of
// another size needs both changed.
Integer TcxOffice11LookAndFeelPainter::TreeExpanderSize() const { return 11; }
Integer TcxOffice11LookAndFeelPainter::SmallExpanderSize() const { return TreeExpanderSize(); }

TColor TcxOffice11LookAndFeelPainter::CheckFaceColor(TcxPainterButtonState AState) const {
  // The normal and default states are left to the inherited colour, since ButtonFaceColor would
  // return the plain face colour for them.
  if (AState == pbsHot || AState == pbsPressed || AState == pbsDisabled) return ButtonFaceColor(AState);
  return inherited::CheckFaceColor(AState);
}

// Hands everything on unchanged except the background handler, which is replaced by null, so a
// handler given by the caller is not called for header cells.
void TcxOffice11LookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                TcxNeighbors ANeighbors, TcxBorders ABorders,
                                                TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                                TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                bool AShowEndEllipsis, const std::string& AText, TFont* AFont,
                                                TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent&,
                                                bool AIsLast) const {
  // The cell always paints its own background.
  inherited::PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert,
                         AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, AIsLast);
}

// Draws the requested sides as lines one pixel wide, the horizontal ones first. The vertical sides
// are then shaded towards the top and bottom, and their shape depends on whether another cell
// adjoins that side.
void TcxOffice11LookAndFeelPainter::PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                      TcxBorders ABorders) const {
  const Integer l = R.left, t = R.top, r = R.right, b = R.bottom;
  const TColor top = HeaderTopColor(), edge = HeaderEdgeColor(), bottom = HeaderBottomColor(),
               left = HeaderLeftColor();
  const auto fill = [ACanvas](const TRect& area, TColor color) {
    ACanvas->SetBrushColor(color);
    ACanvas->FillArea(area);
  };
  // Both horizontal lines run the full width, corners included. They come first because the right
  // side may repaint its top corner pixel with a blend.
  if (ABorders.Contains(bTop)) fill({l, t, r, t + 1}, top);
  if (ABorders.Contains(bBottom)) fill({l, b - 1, r, b}, bottom);
  if (ABorders.Contains(bLeft)) {
    ACanvas->SetPixel(l, t + 1, top);
    // Next to another cell the line is shortened and fades into the header colours. With t = 0 and
    // b = 20, row 1 has the top colour, rows 2 to 16 the left colour, row 17 the blend and row 18
    // the edge colour.
    if (ANeighbors.Contains(bLeft)) {
      ACanvas->SetPixel(l, t + 2, top);
      ACanvas->SetPixel(l, b - 3, MixColorsByPercent(top, edge, 25));
      ACanvas->SetPixel(l, b - 2, edge);
      fill({l, t + 2, l + 1, b - 3}, left);
    } else {
      ACanvas->SetPixel(l, b - 2, edge);
      fill({l, t + 1, l + 1, b - 2}, left);
    }
  }
  if (ABorders.Contains(bRight)) {
    // Same shortened shape as on the left, but in the bottom colour. Where two cells meet, this
    // column and the left column of the next cell together form the separator.
    if (ANeighbors.Contains(bRight)) {
      ACanvas->SetPixel(r - 1, t + 1, top);
      ACanvas->SetPixel(r - 1, t + 2, top);
      ACanvas->SetPixel(r - 1, b - 3, MixColorsByPercent(top, edge, 25));
      ACanvas->SetPixel(r - 1, b - 2, edge);
      fill({r - 1, t + 2, r, b - 3}, bottom);
    } else {
      // At the outer end of the header the line runs almost the full height and only its ends are
      // blended. With t = 0 and b = 20, row 0 is a blend, rows 1 to 17 have the bottom colour and
      // row 18 is a blend again.
      ACanvas->SetPixel(r - 1, t, MixColorsByPercent(top, bottom, 50));
      ACanvas->SetPixel(r - 1, b - 2, MixColorsByPercent(edge, bottom, 50));
      fill({r - 1, t + 1, r, b - 2}, bottom);
    }
  }
}

void TcxOffice11LookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds,
                                                       const TRect& ATextBounds, TcxNeighbors ANeighbors,
                                                       TcxBorders ABorders, TcxPainterButtonState AState,
                                                       TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                       bool AMultiLine, bool AShowEndEllipsis,
                                                       const std::string& AText, TFont* AFont, TColor ATextColor,
                                                       TColor ABkColor) const {
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
  // The pressed effect is applied to the finished cell, so it has to come after PaintHeader has
  // drawn background, borders and text.
  if (AState == pbsPressed) InvertPressedArea(ACanvas, ABounds);
}

void TcxOffice11LookAndFeelPainter::PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
  DrawSortTriangle(ACanvas, R, HeaderBottomColor(), HeaderLeftColor(), AAscending);
}

// The neighbours do not remove a side here; they only change how PaintHeaderBorder shapes the
// vertical lines.
TcxBorders TcxOffice11LookAndFeelPainter::HeaderBorderSides(TcxNeighbors) const { return cxBordersAll; }
// Matches the one pixel lines PaintHeaderBorder draws.
Integer TcxOffice11LookAndFeelPainter::HeaderBorderWidth() const { return 1; }
bool TcxOffice11LookAndFeelPainter::HeaderSortOptionFlag() const { return true; }
TColor TcxOffice11LookAndFeelPainter::FooterSeparatorColor() const { return HeaderBottomColor(); }

void TcxOffice11LookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                       TcxScrollBarPart APart, TcxPainterButtonState AState) const {
  // Asked again for each part, so a switch of the system theme takes effect at the next paint
  // without any reset here.
  if (ThemesUsable({tcScrollBar}))
    cxPainterClass<TcxWinXPLookAndFeelPainter>()->PaintScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
  else
    cxPainterClass<TcxStandardLookAndFeelPainter>()->PaintScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
}

// Background and text use the bounds reduced by one pixel, and the handler is given that reduced
// rectangle too. The arrows are placed from the full bounds and come last, so they lie on top of
// the background. The neighbours are ignored.
void TcxOffice11LookAndFeelPainter::PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds,
                                                     const std::string& AText, TcxNeighbors,
                                                     const TcxViewParams& AViewParams, TcxHeaderArrows AArrows,
                                                     Integer AArrowIndent,
                                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  const TRect r = cxRectDeflate(ABounds, 1);
  if (!AOnDrawBackground || !AOnDrawBackground(ACanvas, r)) ACanvas->FillFramedArea(r, AViewParams);
  DrawCaptionText(ACanvas, r, AText, AViewParams.Font, AViewParams.TextColor,
                  dtfAlignHCenter | dtfAlignVCenter | dtfSingleLine);
  DrawMonthArrows(ACanvas, ABounds, AArrows, AArrowIndent, clWindowText);
}

void TcxOffice11LookAndFeelPainter::PaintFrameRect(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameSides(R, FrameLineColor());
}

void TcxOffice11LookAndFeelPainter::PaintToolButton(TcxCanvas* ACanvas, const TRect& R,
                                                    TcxPainterButtonState AState) const {
  // Goes to this painter without the theme check that PaintScrollBarPart makes.
  cxPainterClass<TcxWinXPLookAndFeelPainter>()->PaintToolButton(ACanvas, R, AState);
}

TColor TcxOffice11LookAndFeelPainter::ButtonBorderColor(TcxPainterButtonState AState) const {
  // Only the normal state gets the quiet header line; the default and disabled states take the
  // selected border as well as hot and pressed.
  return AState == pbsNormal ? HeaderBottomColor() : Office11SelectedBorderColor;
}

TColor TcxOffice11LookAndFeelPainter::TabBorderColor() const { return HeaderBottomColor(); }
TColor TcxOffice11LookAndFeelPainter::FrameHighlightColor() const { return Office11SelectedBorderColor; }
TColor TcxOffice11LookAndFeelPainter::HeaderEdgeColor() const { return Office11GradientDark; }
TColor TcxOffice11LookAndFeelPainter::HeaderBottomColor() const { return Office11HeaderBottomColor; }
TColor TcxOffice11LookAndFeelPainter::HeaderLeftColor() const { return Office11HeaderLeftColor; }

TColor TcxOffice11LookAndFeelPainter::HeaderTopColor() const {
  // Halfway between the two gradient colours. Caption cells start their bottom gradient from this
  // tone, and the header border uses it for the top line and the blends.
  return MixColorsByPercent(Office11GradientLight, Office11GradientDark, 50);
}

}  // namespace editors
