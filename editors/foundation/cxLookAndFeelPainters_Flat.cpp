// The flat painter (one-pixel 3-D edges) and the ultra-flat painter
// (one-pixel frames, hot and pressed elements in the highlight colour and
// mixed face colours), which draws every control of the program.
#include "editors/foundation/cxLookAndFeelPainters.h"

#include "platform/framework/StdCtrls.h"

namespace editors {

using namespace gui;
using rtl::Integer;

// Pairs each painter's metrics with the routines that paint to them: an edge width, inset or size
// returned by one method has to fit the pixels another one draws. Callers hand in a canvas, a
// rectangle and a state, and the state selects edge, face and glyph colours. Scroll-bar parts and
// splitters go through common helpers, and the scroll-bar helper calls back into the painter it
// was given for the button's look. The painting methods keep nothing in the painter itself; what
// outlasts a call is the canvas's brush, font and clip region, so the order of fills, lines and
// clipping matters.
RTL_IMPLEMENT_CLASS(editors::TcxFlatLookAndFeelPainter)
RTL_IMPLEMENT_CLASS(editors::TcxUltraFlatLookAndFeelPainter)

namespace {


// RaisedEdge and SunkenEdge differ only in the order of the two colours, and that order alone
// decides whether an edge looks raised or sunken.
void RaisedEdge(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders = cxBordersAll) {
  ACanvas->DrawBorderSides(R, clBtnHighlight, clBtnShadow, ABorders);
}
void SunkenEdge(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders = cxBordersAll) {
  ACanvas->DrawBorderSides(R, clBtnShadow, clBtnHighlight, ABorders);
}

// Page areas of both painters: the first pattern, or the second while
// pressed, anchored at the device origin.
void PaintScrollBarPage(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) {
  ACanvas->Brush()->SetBitmap(cxScrollBarPattern(AState == pbsPressed));
  ACanvas->FillArea(R);
  // The brush belongs to the canvas and outlives this call, so the pattern is detached and the
  // style set back to solid. Otherwise later fills that set only a colour could still come out
  // patterned.
  ACanvas->Brush()->SetBitmap(nullptr);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// The scroll-bar parts of both painters; the flat painter draws the arrow
// inside the button's edge, the ultra-flat one over the whole button.
void PaintFlatScrollBarPart(const TcxCustomLookAndFeelPainter* APainter, TcxCanvas* ACanvas, bool AHorizontal,
                            const TRect& R, TcxScrollBarPart APart, TcxPainterButtonState AState, bool AInsideEdge) {
  // A disabled scroll bar shows no thumb, although its arrow buttons are still drawn in the
  // disabled state.
  if (cxRectIsEmpty(R) || (APart == sbpThumb && AState == pbsDisabled)) return;
  // Hot is folded into normal before anything is drawn, so the ultra-flat painter's hot colours
  // never reach a scroll bar.
  if (AState == pbsHot) AState = pbsNormal;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumb: {
      // Called through APainter, so the face and edge are those of the painter in use and not of
      // this helper.
      APainter->PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
      // The inset is taken for pbsNormal whatever the state is, which gives 1 in both painters, so
      // the arrow keeps its place when the state changes. A button of {0, 0, 16, 16} leaves {1, 1,
      // 15, 15} for the flat painter's arrow and all 16 by 16 pixels for the ultra-flat one.
      const TRect r = AInsideEdge ? cxRectDeflate(R, APainter->ButtonEdgeWidth(pbsNormal)) : R;
      if (APart != sbpThumb)
        APainter->DrawButtonSymbol(ACanvas, r, AState, ScrollArrowDirection(AHorizontal, APart));
      break;
    }
    // Page areas tell only pressed from not pressed; a disabled one gets the same pattern as a
    // normal one. Part kinds not listed here draw nothing.
    case sbpPageUp:
    case sbpPageDown: PaintScrollBarPage(ACanvas, R, AState); break;
    default: break;
  }
}

// Two lines along the splitter's long sides, then its inside from the view
// parameters.
void PaintSplitterLines(TcxCanvas* ACanvas, const TRect& Rect, bool AHorizontal, TColor AFirst, TColor ASecond,
                        const TcxViewParams& AViewParams) {
  const TcxBorders lines = AHorizontal ? TcxBorders{bTop, bBottom} : TcxBorders{bLeft, bRight};
  ACanvas->DrawBorderSides(Rect, AFirst, ASecond, lines);
  // The inside gives up one pixel at each long side, where the lines are, and reaches one pixel
  // past Rect at each short end. A horizontal splitter of {0, 0, 100, 4} has its lines in rows 0
  // and 3 and passes on {-1, 1, 101, 3}.
  const TRect r = AHorizontal ? TRect{Rect.left - 1, Rect.top + 1, Rect.right + 1, Rect.bottom - 1}
                              : TRect{Rect.left + 1, Rect.top - 1, Rect.right - 1, Rect.bottom + 1};
  ACanvas->FillFramedArea(r, AViewParams);
}

}  // namespace

// ------------------------------------------------------------------- flat

TcxPainterStyle TcxFlatLookAndFeelPainter::StyleId() const { return pstFlat; }
// Must equal the thickness of the edge that PaintFrame draws.
Integer TcxFlatLookAndFeelPainter::FrameWidth() const { return 1; }
void TcxFlatLookAndFeelPainter::PaintFrame(TcxCanvas* ACanvas, const TRect& R) const { SunkenEdge(ACanvas, R); }

// The default button has a black frame around its raised edge, hence 2. PaintButtonEdge draws
// exactly these widths, so change both together.
Integer TcxFlatLookAndFeelPainter::ButtonEdgeWidth(TcxPainterButtonState AState) const {
  return AState == pbsDefault ? 2 : 1;
}

Integer TcxFlatLookAndFeelPainter::ButtonCaptionOffset() const { return 1; }
Integer TcxFlatLookAndFeelPainter::ButtonCaptionPressShift() const { return 1; }

void TcxFlatLookAndFeelPainter::PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R,
                                                TcxPainterButtonState AState) const {
  if (AState == pbsPressed) {
    SunkenEdge(ACanvas, R);
  } else if (AState == pbsDefault) {
    // The black frame takes the outermost pixels and the raised edge moves inside it: for {0, 0,
    // 75, 25} the edge is drawn on {1, 1, 74, 24}.
    ACanvas->FrameSides(R, clBlack);
    RaisedEdge(ACanvas, cxRectDeflate(R, 1));
  } else {
    // Hot and disabled buttons end up here as well and have the same edge as normal ones.
    RaisedEdge(ACanvas, R);
  }
}

void TcxFlatLookAndFeelPainter::PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                  TColor AColor) const {
  PaintButton(ACanvas, R, "", pbsNormal, true, AColor, clDefault);
  DrawExpandCross(ACanvas, cxRectDeflate(R, 1), AExpanded, clBtnText);
  // Shuts the finished expander out of the clip region, so the caller can fill the cell around it
  // afterwards without covering it. Nothing more can be drawn inside R until the clip region is
  // restored, so this has to stay the last step.
  ACanvas->ExcludeFromClip(R);
}

// An odd size: less the one-pixel edge on both sides, 9 pixels remain, which gives the cross a
// true middle pixel.
Integer TcxFlatLookAndFeelPainter::TreeExpanderSize() const { return 11; }
// Goes with PaintButtonEdge, which has no separate look for pbsHot.
bool TcxFlatLookAndFeelPainter::HotTrackButtons() const { return false; }

// Paints only the two outer pixel rings, the sunken edge and a ring in the face colour inside it.
// The area within them is left to other code.
void TcxFlatLookAndFeelPainter::PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R,
                                                TcxPainterButtonState AState) const {
  SunkenEdge(ACanvas, R);
  ACanvas->FrameSides(cxRectDeflate(R, 1), CheckFaceColor(AState));
}

void TcxFlatLookAndFeelPainter::PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                  TcxBorders ABorders) const {
  // Header borders are those of the standard painter, with the arguments passed on unchanged, so a
  // change there shows here too.
  cxPainterClass<TcxStandardLookAndFeelPainter>()->PaintHeaderBorder(ACanvas, R, ANeighbors, ABorders);
}

void TcxFlatLookAndFeelPainter::PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                         TcxPainterButtonState AState) const {
  if (AState == pbsPressed)
    SunkenEdge(ACanvas, R, ABorders);
  else
    RaisedEdge(ACanvas, R, ABorders);
}

// Shadow and highlight on different sides give the arrow its relief; the ultra-flat painter passes
// one colour twice and gets a plain outline.
void TcxFlatLookAndFeelPainter::PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
  DrawSortTriangle(ACanvas, R, clBtnShadow, clBtnHighlight, AAscending);
}

Integer TcxFlatLookAndFeelPainter::HeaderBorderWidth() const { return 1; }
TPoint TcxFlatLookAndFeelPainter::SortArrowSize() const { return {8, 7}; }
Integer TcxFlatLookAndFeelPainter::FooterBorderWidth() const { return 1; }
Integer TcxFlatLookAndFeelPainter::FooterCellBorderWidth() const { return 1; }
Integer TcxFlatLookAndFeelPainter::FooterCellInset() const { return 1; }
void TcxFlatLookAndFeelPainter::PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const { RaisedEdge(ACanvas, R); }
void TcxFlatLookAndFeelPainter::PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const {
  SunkenEdge(ACanvas, R);
}

void TcxFlatLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                          TcxPainterButtonState AState, bool AIsFilterActive) const {
  if (AState == pbsPressed)
    SunkenEdge(ACanvas, R);
  else
    RaisedEdge(ACanvas, R);
  // The face starts inside the one-pixel edge so that it does not paint over it. Only the arrow's
  // colour tells that a filter is active, and it stays clBtnText in a disabled button.
  const TRect inner = cxRectDeflate(R, 1);
  ACanvas->SetBrushColor(clBtnFace);
  ACanvas->FillArea(inner);
  DrawArrowGlyph(ACanvas, inner, AIsFilterActive ? clBlue : clBtnText);
}

void TcxFlatLookAndFeelPainter::PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder,
                                               TcxBorders ABorders, bool AVertical) const {
  cxPainterClass<TcxStandardLookAndFeelPainter>()->PaintTabBorder(ACanvas, R, ABorder, ABorders, AVertical);
}

// The orientation is ignored because the edge is one pixel thick either way, as TabBorderWidth
// also reports.
void TcxFlatLookAndFeelPainter::PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool) const {
  RaisedEdge(ACanvas, R, ABorders);
}

Integer TcxFlatLookAndFeelPainter::TabBorderWidth(bool) const { return 1; }

void TcxFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                   TcxScrollBarPart APart, TcxPainterButtonState AState) const {
  PaintFlatScrollBarPart(this, ACanvas, AHorizontal, R, APart, AState, true);
}

void TcxFlatLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                              const TcxViewParams& AViewParams) const {
  // Highlight first and shadow second, the order used by RaisedEdge, so the splitter looks like a
  // raised bar.
  PaintSplitterLines(ACanvas, R, AHorizontal, clBtnHighlight, clBtnShadow, AViewParams);
}

// -------------------------------------------------------------- ultra-flat

TcxPainterStyle TcxUltraFlatLookAndFeelPainter::StyleId() const { return pstUltraFlat; }
// Used for the splitter's lines. PaintFrame names clBtnShadow itself, so a new frame colour has to
// be set in both places.
TColor TcxUltraFlatLookAndFeelPainter::FrameLineColor() const { return clBtnShadow; }
Integer TcxUltraFlatLookAndFeelPainter::FrameWidth() const { return 1; }

void TcxUltraFlatLookAndFeelPainter::PaintFrame(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameSides(R, clBtnShadow);
}

// 2 for the default state matches the two nested frames drawn by PaintButtonEdge.
Integer TcxUltraFlatLookAndFeelPainter::ButtonEdgeWidth(TcxPainterButtonState AState) const {
  return AState == pbsDefault ? 2 : 1;
}

// Only hot and pressed have mixed colours; disabled and default buttons share the plain face of a
// normal one. Group buttons, filter buttons and header sections take their faces from here too.
TColor TcxUltraFlatLookAndFeelPainter::ButtonFaceColor(TcxPainterButtonState AState) const {
  switch (AState) {
    case pbsHot: return GetLightHotColor();
    case pbsPressed: return GetLightDownColor();
    default: return clBtnFace;
  }
}

TRect TcxUltraFlatLookAndFeelPainter::ButtonFocusArea(TcxCanvas*, const TRect& R) const {
  const TRect area = cxRectDeflate(R, 3);
  // A button up to 6 pixels wide or high has nothing left after losing 3 on each side, so the
  // whole button is used instead. One of 75 by 23 gets an area of 69 by 17.
  return cxRectIsEmpty(area) ? R : area;
}

// Each width counts the group's outer frame plus the button's own line where both are present, and
// just the button's line between neighbours. In a group of three the results are {2, 2, 1, 2}, {1,
// 2, 1, 2} and {1, 2, 2, 2}, which is what PaintGroupButton leaves free around the face of a
// normal button.
TRect TcxUltraFlatLookAndFeelPainter::GroupButtonEdgeWidths(Integer AButtonCount, Integer AButtonIndex) const {
  TRect widths{1, 2, 1, 2};
  if (AButtonIndex == 0) widths.left = 2;
  // The count is widened before 1 is taken off, so even the smallest Integer cannot overflow.
  if (AButtonIndex == int64_t(AButtonCount) - 1 && AButtonIndex != 0) widths.right = 2;
  return widths;
}

Integer TcxUltraFlatLookAndFeelPainter::ButtonCaptionOffset() const { return 2; }
// Zero, since a pressed button is shown by its face and edge colours and not by moving the
// caption.
Integer TcxUltraFlatLookAndFeelPainter::ButtonCaptionPressShift() const { return 0; }

TColor TcxUltraFlatLookAndFeelPainter::ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor) const {
  // The pressed colour overrides ADefaultColor; the other states are left to the base class.
  if (AState == pbsPressed) return clHighlightText;
  return inherited::ButtonGlyphColor(AState, ADefaultColor);
}

// Glyphs are drawn as normal in each state, so a pressed or disabled button does not alter the
// glyph through its state.
TcxPainterButtonState TcxUltraFlatLookAndFeelPainter::ButtonGlyphState(TcxPainterButtonState) const {
  return pbsNormal;
}

void TcxUltraFlatLookAndFeelPainter::PaintGroupButton(TcxCanvas* ACanvas, const TRect& Rect,
                                                      TcxPainterButtonState AState, Integer AButtonCount,
                                                      Integer AButtonIndex, TColor ABorderColor) const {
  const bool first = AButtonIndex == 0, last = AButtonIndex == int64_t(AButtonCount) - 1;
  // One pixel at the top and bottom, and at the outer side of the first and last button, stays
  // free for the line drawn by PaintGroupFrame.
  TRect r{Rect.left, Rect.top + 1, Rect.right, Rect.bottom - 1};
  if (first) ++r.left;
  if (last) --r.right;
  if (AState == pbsNormal || AState == pbsDisabled) {
    // A resting button has its own line on all four sides. The middle button {20, 0, 40, 22} is
    // framed on {20, 1, 40, 21} and its face fills {21, 2, 39, 20}.
    ACanvas->FrameSides(r, ABorderColor);
    r = cxRectDeflate(r, 1);
  } else {
    // In the remaining states only the sides towards neighbours get a highlight line, and the face
    // runs up to the group's frame elsewhere. The same middle button has lines in columns 20 and
    // 39 and a face of {21, 1, 39, 21}. PaintGroupFrame uses the same colour when highlighted, so
    // that frame closes the outline.
    ACanvas->SetBrushColor(FrameHighlightColor());
    if (!first) {
      ACanvas->FillArea({r.left, r.top, r.left + 1, r.bottom});
      ++r.left;
    }
    if (!last) {
      ACanvas->FillArea({r.right - 1, r.top, r.right, r.bottom});
      --r.right;
    }
  }
  ACanvas->SetBrushColor(ButtonFaceColor(AState));
  ACanvas->FillArea(r);
}

void TcxUltraFlatLookAndFeelPainter::PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxPainterButtonState AState) const {
  switch (AState) {
    // Two nested frames in one colour look like a single line two pixels thick.
    case pbsDefault:
      ACanvas->FrameSides(R, clWindowFrame);
      ACanvas->FrameSides(cxRectDeflate(R, 1), clWindowFrame);
      break;
    case pbsNormal: ACanvas->FrameSides(R, clBtnText); break;
    case pbsDisabled: ACanvas->FrameSides(R, clBtnShadow); break;
    // Hot and pressed share this edge; their faces from ButtonFaceColor tell them apart.
    default: ACanvas->FrameSides(R, clHighlight); break;
  }
}

void TcxUltraFlatLookAndFeelPainter::PaintGroupFrame(TcxCanvas* ACanvas, const TRect& R, bool AEmphasised,
                                                     bool AHighlighted) const {
  // Emphasis wins over highlighting when both are set.
  ACanvas->FrameSides(R, AEmphasised ? clBtnText : AHighlighted ? FrameHighlightColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                       TColor AColor) const {
  ACanvas->FrameSides(R, clBtnShadow);
  const TRect inner = cxRectDeflate(R, 1);
  // clDefault stands for "no colour given" and is replaced by the button face before it gets to
  // the brush.
  ACanvas->SetBrushColor(AColor == clDefault ? clBtnFace : AColor);
  ACanvas->FillArea(inner);
  DrawExpandCross(ACanvas, inner, AExpanded, clBtnText);
  // As in the flat painter, this comes last: it protects the expander from later fills and would
  // also block drawing of its own.
  ACanvas->ExcludeFromClip(R);
}

Integer TcxUltraFlatLookAndFeelPainter::TreeExpanderSize() const { return 11; }
// Hot buttons have their own face and edge here, so the pointer entering or leaving one changes
// its look.
bool TcxUltraFlatLookAndFeelPainter::HotTrackButtons() const { return true; }

void TcxUltraFlatLookAndFeelPainter::PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxPainterButtonState AState) const {
  ACanvas->FrameSides(R, clBtnText);
  ACanvas->FrameSides(cxRectDeflate(R, 1), CheckFaceColor(AState));
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderInset(TcxCanvas* ACanvas, const TRect& ABounds,
                                                      const TRect& ATextBounds, TcxNeighbors ANeighbors,
                                                      TcxBorders ABorders, TcxPainterButtonState AState,
                                                      TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                      bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                                                      TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                      const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The cell goes first and the border on top of it, one pixel inside ABounds; in the reverse
  // order the cell's background could cover the lines. The text bounds shrink by one pixel as
  // well.
  DrawCaptionCell(ACanvas, ABounds, cxRectDeflate(ATextBounds, 1), AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
                  AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
  PaintHeaderBorder(ACanvas, cxRectDeflate(ABounds, 1), ANeighbors, ABorders);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors,
                                                       TcxBorders ABorders) const {
  // Right and bottom lines are drawn even if ABorders lacks them; only left and top depend on the
  // caller. Cells side by side thus share one line instead of doubling it.
  TcxBorders sides{bRight, bBottom};
  if (ABorders.Contains(bLeft)) sides.Include(bLeft);
  if (ABorders.Contains(bTop)) sides.Include(bTop);
  ACanvas->FrameSides(R, clBtnText, 1, sides);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                              TcxPainterButtonState AState) const {
  // One colour for both halves of the border gives a flat line. Hot and pressed sections keep the
  // black line and differ only in their face.
  const TColor color = AState == pbsDisabled ? clBtnShadow : clBlack;
  ACanvas->DrawBorderSides(R, color, color, ABorders);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                               const TRect& ATextBounds, TcxPainterButtonState AState,
                                                               TAlignment AAlignmentHorz,
                                                               TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                               bool AShowEndEllipsis, const std::string& AText,
                                                               TFont* AFont, TColor ATextColor,
                                                               TColor ABkColor) const {
  // These states replace the caller's background with the button face, so ABkColor counts only for
  // normal and default sections. The fill must come before the text, which is drawn over it.
  const bool ownFace = AState == pbsHot || AState == pbsPressed || AState == pbsDisabled;
  ACanvas->SetBrushColor(ownFace ? ButtonFaceColor(AState) : ABkColor);
  ACanvas->FillArea(ABounds);
  ACanvas->Font()->SetColor(ATextColor);
  PaintHeaderSectionText(ACanvas, ATextBounds, AState, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis,
                         AText, AFont, ATextColor);
}

void TcxUltraFlatLookAndFeelPainter::PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
  DrawSortTriangle(ACanvas, R, clBtnShadow, clBtnShadow, AAscending);
}

// Leaves out the sides where a neighbour already supplies the line with its own right or bottom
// border. A section with only a left neighbour gets top, right and bottom; one with no neighbours
// gets all four.
TcxBorders TcxUltraFlatLookAndFeelPainter::HeaderBorderSides(TcxNeighbors ANeighbors) const {
  TcxBorders sides = cxBordersAll;
  if (ANeighbors.Contains(bLeft)) sides.Exclude(bLeft);
  if (ANeighbors.Contains(bTop)) sides.Exclude(bTop);
  return sides;
}

Integer TcxUltraFlatLookAndFeelPainter::HeaderBorderWidth() const { return 1; }
TPoint TcxUltraFlatLookAndFeelPainter::SortArrowSize() const { return {7, 8}; }
TcxBorders TcxUltraFlatLookAndFeelPainter::FooterCellBorders() const { return {bRight, bBottom}; }
Integer TcxUltraFlatLookAndFeelPainter::FooterBorderWidth() const { return 1; }
Integer TcxUltraFlatLookAndFeelPainter::FooterCellBorderWidth() const { return 1; }
Integer TcxUltraFlatLookAndFeelPainter::FooterCellInset() const { return 2; }

void TcxUltraFlatLookAndFeelPainter::PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  // Left and top stay open, whereas the flat painter puts an edge on all four sides.
  ACanvas->FrameSides(R, FooterSeparatorColor(), 1, {bRight, bBottom});
}

void TcxUltraFlatLookAndFeelPainter::PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->FrameSides(R, FooterSeparatorColor());
}

void TcxUltraFlatLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                               TcxPainterButtonState AState,
                                                               bool AIsFilterActive) const {
  ACanvas->FrameSides(R, ButtonBorderColor(AState));
  const TRect inner = cxRectDeflate(R, 1);
  ACanvas->SetBrushColor(ButtonFaceColor(AState));
  ACanvas->FillArea(inner);
  // An active filter keeps its blue arrow even while the button is pressed; otherwise a pressed
  // arrow takes the highlight text colour.
  DrawArrowGlyph(ACanvas, inner, AIsFilterActive ? clBlue : ButtonGlyphColor(AState));
}

// One pixel taller than the inherited size, with the width unchanged.
TPoint TcxUltraFlatLookAndFeelPainter::FilterDismissButtonSize() const {
  TPoint size = inherited::FilterDismissButtonSize();
  ++size.y;
  return size;
}

void TcxUltraFlatLookAndFeelPainter::PaintTabBorder(TcxCanvas* ACanvas, const TRect& Rect, TcxBorder ABorder,
                                                    TcxBorders, bool AVertical) const {
  TRect r = Rect;
  // The dark line is on the far side of the tab: the right one for horizontal tabs, the bottom one
  // for vertical tabs.
  const bool dark = AVertical ? ABorder == bBottom : ABorder == bRight;
  // The right line of a horizontal tab stops one border width short of the bottom: {99, 0, 100,
  // 20} becomes {99, 0, 100, 19}. The width is widened before it is negated so that the sign
  // change cannot overflow.
  if (!AVertical && ABorder == bRight) r.bottom = cxMovedEdge(r.bottom, -int64_t(TabBorderWidth(AVertical)));
  ACanvas->SetBrushColor(dark ? TabDarkBorderColor() : TabBorderColor());
  ACanvas->FillArea(r);
}

void TcxUltraFlatLookAndFeelPainter::PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                   bool AVertical) const {
  // Colour and thickness come from the methods the tab borders also use, so the root line and the
  // tabs stay alike.
  ACanvas->FrameSides(R, TabBorderColor(), TabBorderWidth(AVertical), ABorders);
}

Integer TcxUltraFlatLookAndFeelPainter::TabBorderWidth(bool) const { return 1; }

void TcxUltraFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                        TcxScrollBarPart APart, TcxPainterButtonState AState) const {
  PaintFlatScrollBarPart(this, ACanvas, AHorizontal, R, APart, AState, false);
}

void TcxUltraFlatLookAndFeelPainter::PaintToolButton(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxPainterButtonState AState) const {
  // The flag after the state is set only for hot and pressed, while scroll-bar buttons set it in
  // every state, so a tool button at rest is painted differently from those.
  PaintButton(ACanvas, R, "", AState, AState == pbsHot || AState == pbsPressed, clDefault, clDefault);
}

void TcxUltraFlatLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                                   const TcxViewParams& AViewParams) const {
  // The same colour twice gives two flat lines in place of the flat painter's raised bar.
  PaintSplitterLines(ACanvas, R, AHorizontal, FrameLineColor(), FrameLineColor(), AViewParams);
}

TColor TcxUltraFlatLookAndFeelPainter::ButtonBorderColor(TcxPainterButtonState AState) const {
  // Every state except pbsNormal gets the highlight colour. This serves the filter button;
  // ordinary buttons choose their edge in PaintButtonEdge.
  return AState == pbsNormal ? clBtnShadow : clHighlight;
}

TColor TcxUltraFlatLookAndFeelPainter::TabBorderColor() const { return clBtnShadow; }
TColor TcxUltraFlatLookAndFeelPainter::TabDarkBorderColor() const { return clBtnText; }
// Shared by PaintGroupFrame and PaintGroupButton, whose lines meet and so need the same colour.
TColor TcxUltraFlatLookAndFeelPainter::FrameHighlightColor() const { return clHighlight; }

}  // namespace editors
