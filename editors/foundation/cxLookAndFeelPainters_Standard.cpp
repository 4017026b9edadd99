// The standard painter: the classic two-pixel 3-D look in system colours.
#include "editors/foundation/cxLookAndFeelPainters.h"

#include "platform/framework/StdCtrls.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"

namespace editors {

using namespace gui;
using rtl::Integer;

// Draws frames, buttons, expanders, headers, tabs, scroll bars and splitters from thin edge lines
// in system colours, with light and dark swapped to turn a raised edge into a sunken one. The
// methods keep no state between calls and work on the canvas and rectangle they are given. Width
// methods describe what the paint methods draw, so the two have to change together. Larger pieces
// are built from smaller ones: a month header is a black frame, then PaintHeader, then the arrows
// on top, and scroll arrows and thumb share DrawScrollBarBorder.
RTL_IMPLEMENT_CLASS(editors::TcxStandardLookAndFeelPainter)

TcxPainterStyle TcxStandardLookAndFeelPainter::StyleId() const { return pstStandard; }
TColor TcxStandardLookAndFeelPainter::PaletteColor33() const { return clWindow; }
Integer TcxStandardLookAndFeelPainter::FrameWidth() const { return 2; }

// The two nested lines make up the 2 that FrameWidth reports. Light and dark are passed in the
// opposite order to PaintButtonEdge's raised edge, which makes the frame look sunken.
void TcxStandardLookAndFeelPainter::PaintFrame(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->DrawBorderSides(R, clBtnShadow, clBtnHighlight);
  ACanvas->DrawBorderSides(cxRectDeflate(R, 1), cl3DDkShadow, cl3DLight);
}

// Must agree with the lines PaintButtonEdge draws: a default button has a black line around the
// two edge lines, hence 3, while a pressed or normal one has two lines.
Integer TcxStandardLookAndFeelPainter::ButtonEdgeWidth(TcxPainterButtonState AState) const {
  return AState == pbsDefault ? 3 : 2;
}

Integer TcxStandardLookAndFeelPainter::ButtonCaptionOffset() const { return 1; }
Integer TcxStandardLookAndFeelPainter::ButtonCaptionPressShift() const { return 1; }

void TcxStandardLookAndFeelPainter::PaintButtonEdge(TcxCanvas* ACanvas, const TRect& Rect,
                                                    TcxPainterButtonState AState) const {
  TRect r = Rect;
  if (AState == pbsPressed) {
    ACanvas->FrameSides(r, clBlack);
    ACanvas->FrameSides(cxRectDeflate(r, 1), clBtnShadow);
    return;
  }
  if (AState == pbsDefault) {
    ACanvas->FrameSides(r, clBlack);
    // The black line has used up the outermost pixel, so the raised edge starts one pixel further
    // in. A button {0,0,75,25} gets its edge from {1,1,74,24}.
    r = cxRectDeflate(r, 1);
  }
  ACanvas->DrawBorderSides(r, clBtnHighlight, cl3DDkShadow);
  ACanvas->DrawBorderSides(cxRectDeflate(r, 1), cl3DLight, clBtnShadow);
}

// Works from the outside in, with r shrinking as lines are used up. Rect itself stays untouched
// because the clip at the end needs the full area.
void TcxStandardLookAndFeelPainter::PaintTreeExpander(TcxCanvas* ACanvas, const TRect& Rect, bool AExpanded,
                                                      TColor AColor) const {
  TRect r = Rect;
  ACanvas->Draw3DEdge(r, false, false, {bLeft, bTop});
  ACanvas->Draw3DEdge(r, false, true, {bRight, bBottom});
  r = cxRectDeflate(r, 1);
  ACanvas->DrawBorderSides(r, clBtnHighlight, clBtnShadow, {bRight, bBottom});
  // The inner line lies on the right and bottom alone, so just those two sides give way. A 12 x 12
  // expander goes from {0,0,12,12} to {1,1,11,11} and then {1,1,10,10}: a 9 x 9 face, whose odd
  // size gives the cross a middle pixel.
  --r.right;
  --r.bottom;
  ACanvas->SetBrushColor(AColor == clDefault ? clBtnFace : AColor);
  ACanvas->FillArea(r);
  DrawExpandCross(ACanvas, r, AExpanded, clBtnText);
  // Keeps later background painting by the caller from covering the expander. The clip stays
  // reduced after the return.
  ACanvas->ExcludeFromClip(Rect);
}

void TcxStandardLookAndFeelPainter::PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                       TcxPainterButtonState AState) const {
  // The qualified name picks the base class's body without virtual dispatch, but it runs on the
  // flat painter's object, so virtual calls made inside it resolve to the flat painter and not to
  // this one.
  cxPainterClass<TcxFlatLookAndFeelPainter>()->TcxCustomLookAndFeelPainter::PaintGroupExpander(ACanvas, R, AExpanded,
                                                                                               AState);
}

Integer TcxStandardLookAndFeelPainter::TreeExpanderSize() const { return 12; }
bool TcxStandardLookAndFeelPainter::HotTrackButtons() const { return false; }

void TcxStandardLookAndFeelPainter::PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState) const {
  ACanvas->Draw3DEdge(R, true, false);
  ACanvas->Draw3DEdge(cxRectDeflate(R, 1), true, true);
}

namespace {
// The header border of the standard and flat painters: a raised edge with
// the corners next to neighbours blended into them.
void PaintRaisedHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors) {
  ACanvas->Draw3DEdge(R, false, false);
  // The right and bottom of a rectangle lie outside it, so bottom - 2 is the row above the last.
  // For R {0,0,50,20} a left neighbour recolours pixels (0,1) and (0,18); a right neighbour
  // recolours (49,0), (49,1) and (49,18). The edge must be drawn first or it would cover them.
  if (ANeighbors.Contains(bLeft)) {
    ACanvas->SetPixel(R.left, R.top + 1, clBtnFace);
    ACanvas->SetPixel(R.left, R.bottom - 2, clBtnFace);
  }
  if (ANeighbors.Contains(bRight)) {
    ACanvas->SetPixel(R.right - 1, R.top, clBtnHighlight);
    ACanvas->SetPixel(R.right - 1, R.top + 1, clBtnFace);
    ACanvas->SetPixel(R.right - 1, R.bottom - 2, clBtnFace);
  }
}
}  // namespace

void TcxStandardLookAndFeelPainter::PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                      TcxBorders) const {
  PaintRaisedHeaderBorder(ACanvas, R, ANeighbors);
}

// One flat line when pressed, two raised lines otherwise: the same 1 and 2 that
// HeaderSectionBorderWidth returns. ABorders limits both lines to the sides asked for.
void TcxStandardLookAndFeelPainter::PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                             TcxPainterButtonState AState) const {
  if (AState == pbsPressed) {
    ACanvas->DrawBorderSides(R, clBtnShadow, clBtnShadow, ABorders);
    return;
  }
  ACanvas->DrawBorderSides(R, clBtnHighlight, cl3DDkShadow, ABorders);
  ACanvas->DrawBorderSides(cxRectDeflate(R, 1), cl3DLight, clBtnShadow, ABorders);
}

void TcxStandardLookAndFeelPainter::PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
  DrawSortTriangle(ACanvas, R, clBtnShadow, clBtnHighlight, AAscending);
}

Integer TcxStandardLookAndFeelPainter::HeaderBorderWidth() const { return 1; }

Integer TcxStandardLookAndFeelPainter::HeaderSectionBorderWidth(TcxPainterButtonState AState) const {
  return AState == pbsPressed ? 1 : 2;
}

TPoint TcxStandardLookAndFeelPainter::SortArrowSize() const { return {8, 7}; }
Integer TcxStandardLookAndFeelPainter::FooterBorderWidth() const { return 1; }
Integer TcxStandardLookAndFeelPainter::FooterCellBorderWidth() const { return 1; }
Integer TcxStandardLookAndFeelPainter::FooterCellInset() const { return 1; }

void TcxStandardLookAndFeelPainter::PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->Draw3DEdge(R, false, false);
}

void TcxStandardLookAndFeelPainter::PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->Draw3DEdge(R, true, true);
}

void TcxStandardLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                              TcxPainterButtonState AState,
                                                              bool AIsFilterActive) const {
  if (AState == pbsPressed)
    ACanvas->Draw3DEdge(R, true, true);
  else
    ACanvas->Draw3DEdge(R, false, false);
  // The face starts inside the one-pixel edge so that filling it leaves the edge standing. An
  // active filter shows only in the arrow's colour.
  const TRect inner = cxRectDeflate(R, 1);
  ACanvas->SetBrushColor(clBtnFace);
  ACanvas->FillArea(inner);
  DrawArrowGlyph(ACanvas, inner, AIsFilterActive ? clBlue : clBtnText);
}

// Paints one side of a tab per call: Rect is the strip for ABorder, while ABorders tells which
// sides the tab has, so that strips meeting at a corner can be shortened. The far side, bottom for
// a vertical tab and right for a horizontal one, is drawn in shadow and the others in highlight.
void TcxStandardLookAndFeelPainter::PaintTabBorder(TcxCanvas* ACanvas, const TRect& Rect, TcxBorder ABorder,
                                                   TcxBorders ABorders, bool AVertical) const {
  TRect r = Rect;
  TColor color = clBtnHighlight;
  if (AVertical) {
    if (ABorder == bLeft) {
      r.top += ABorders.Contains(bTop) ? 2 : 1;
      r.bottom -= ABorders.Contains(bBottom) ? 2 : 1;
      // Single pixels one column in, just past both ends of the shortened line, round the corners.
      // With Rect {0,0,1,20} and both top and bottom present, the line covers rows 2 to 17 and the
      // pixels are (1,1) and (1,18).
      ACanvas->SetPixel(r.left + 1, r.top - 1, clBtnHighlight);
      ACanvas->SetPixel(r.left + 1, r.bottom, clBtnHighlight);
    } else if ((ABorder == bTop || ABorder == bBottom) && ABorders.Contains(bLeft)) {
      ++r.left;
    }
    if (ABorder == bBottom) color = clBtnShadow;
  } else {
    if (ABorder == bLeft || ABorder == bRight) {
      if (ABorders.Contains(bTop)) r.top += 2;
      if (ABorders.Contains(bBottom)) --r.bottom;
    } else if (ABorder == bTop) {
      ++r.left;
      --r.right;
      // The pixels sit at the strip's original ends, one row down. For Rect {0,0,60,1} the line
      // runs from 1 to 58 and the pixels are (0,1) and (59,1), meeting side lines that start at
      // row 2.
      ACanvas->SetPixel(r.left - 1, r.top + 1, clBtnHighlight);
      ACanvas->SetPixel(r.right, r.top + 1, clBtnHighlight);
    }
    if (ABorder == bRight) color = clBtnShadow;
  }
  ACanvas->SetBrushColor(color);
  ACanvas->FillArea(r);
}

void TcxStandardLookAndFeelPainter::PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                  bool) const {
  ACanvas->Draw3DEdge(R, false, false, ABorders);
}

Integer TcxStandardLookAndFeelPainter::TabBorderWidth(bool) const { return 1; }

void TcxStandardLookAndFeelPainter::DrawScrollBarBorder(TcxCanvas* ACanvas, const TRect& R, bool APressed) {
  if (APressed) {
    ACanvas->DrawBorderSides(R, clBtnShadow, clBtnShadow);
    ACanvas->DrawBorderSides(cxRectDeflate(R, 1), clBtnFace, clBtnFace);
  } else {
    ACanvas->DrawBorderSides(R, clBtnFace, cl3DDkShadow);
    ACanvas->DrawBorderSides(cxRectDeflate(R, 1), clBtnHighlight, clBtnShadow);
  }
}

void TcxStandardLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                       TcxScrollBarPart APart, TcxPainterButtonState AState) const {
  // A disabled thumb is left out altogether, so whatever was painted beneath it stays visible.
  if (cxRectIsEmpty(R) || (APart == sbpThumb && AState == pbsDisabled)) return;
  // This look has no hot tracking; a hot part is painted like a normal one.
  if (AState == pbsHot) AState = pbsNormal;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown: {
      const bool pressed = AState == pbsPressed;
      TRect r = R;
      if (pressed) r = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
      // The direction's number goes straight in as the frame-control state, so the enumeration has
      // to keep the values of DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT and
      // DFCS_SCROLLRIGHT.
      win::UINT state = win::UINT(ScrollArrowDirection(AHorizontal, APart));
      if (AState == pbsDisabled) state |= win::DFCS_INACTIVE;
      if (pressed) state |= win::DFCS_FLAT;
      // The pressed arrow moves within the button: what would reach past
      // its right and bottom edges is cut off.
      const win::HDC dc = ACanvas->Handle();
      const int saved = win::SaveDC(dc);
      win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
      win::DrawFrameControl(dc, &r, win::DFC_SCROLL, state);
      // The clip has to be undone before going on, or it would also limit what the caller paints
      // next. The border follows, over the edge DrawFrameControl drew, and uses the unshifted R.
      win::RestoreDC(dc, saved);
      DrawScrollBarBorder(ACanvas, R, pressed);
      break;
    }
    case sbpThumb:
      DrawScrollBarBorder(ACanvas, R, false);
      ACanvas->SetBrushColor(clBtnFace);
      // The inset matches the two lines of DrawScrollBarBorder. ButtonEdgeWidth is called on the
      // running painter, so an override changes the size of this face.
      ACanvas->FillArea(cxRectDeflate(R, ButtonEdgeWidth(pbsNormal)));
      break;
    case sbpPageUp:
    case sbpPageDown:
      ACanvas->Brush()->SetBitmap(cxScrollBarPattern(AState == pbsPressed));
      ACanvas->FillArea(R);
      // The pattern is taken off and the solid style put back, otherwise later fills with this
      // canvas would come out patterned.
      ACanvas->Brush()->SetBitmap(nullptr);
      ACanvas->Brush()->SetStyle(bsSolid);
      break;
    default:
      break;
  }
}

void TcxStandardLookAndFeelPainter::PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds,
                                                     const std::string& AText, TcxNeighbors ANeighbors,
                                                     const TcxViewParams& AViewParams, TcxHeaderArrows AArrows,
                                                     Integer AArrowIndent,
                                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // A side shared with a neighbouring month gets no black line, and the content rectangle is
  // worked out from the same set of sides.
  TcxBorders outer = cxBordersAll;
  if (ANeighbors.Contains(bRight)) outer.Exclude(bRight);
  if (ANeighbors.Contains(bLeft)) outer.Exclude(bLeft);
  ACanvas->FrameSides(ABounds, clBlack, 1, outer);
  const TRect content = HeaderContentRect(ABounds, outer);
  PaintHeader(ACanvas, content, content, ANeighbors, cxBordersAll, pbsNormal, taCenter, vaCenter, false, false, AText,
              AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
  DrawMonthArrows(ACanvas, ABounds, AArrows, AArrowIndent, clWindowText);
}

void TcxStandardLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& Rect, bool AHorizontal,
                                                  const TcxViewParams& AViewParams) const {
  const TcxBorders lines = AHorizontal ? TcxBorders{bTop, bBottom} : TcxBorders{bLeft, bRight};
  // Moves one pixel inwards across the splitter and one pixel outwards along it. A horizontal
  // {0,0,100,6} becomes {-1,1,101,5}, then {-2,2,102,4}, which leaves two rows for the fill; at a
  // height of 4 none would remain.
  const auto step = [AHorizontal](TRect r) {
    return AHorizontal ? TRect{r.left - 1, r.top + 1, r.right + 1, r.bottom - 1}
                       : TRect{r.left + 1, r.top - 1, r.right - 1, r.bottom + 1};
  };
  TRect r = Rect;
  ACanvas->DrawBorderSides(r, clBtnFace, cl3DDkShadow, lines);
  r = step(r);
  ACanvas->DrawBorderSides(r, clBtnHighlight, clBtnShadow, lines);
  r = step(r);
  ACanvas->FillFramedArea(r, AViewParams);
}

}  // namespace editors
