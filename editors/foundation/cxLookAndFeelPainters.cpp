// The painter interface's defaults and the drawing routines the painters
// share.
#include "editors/foundation/cxLookAndFeelPainters.h"

#include <algorithm>

#include "editors/foundation/cxClasses.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"

namespace editors {

using namespace gui;
using rtl::Integer;

// Supplies the plain, system-coloured look of a painter, for descendants to replace piece by
// piece, plus the triangle, chevron, cross and caption drawing they share. Compound paints mostly
// run in one order: the border, then an inner rectangle reduced by the matching border width, then
// the background, then text or glyph on top. So a painter that draws an edge has to report its
// width too, or the fill covers it. No painter field is read here; the canvas carries pen, brush
// and font from step to step, and the text routines leave the brush solid for the next fill.
RTL_IMPLEMENT_CLASS(editors::TcxCustomLookAndFeelPainter)

namespace {
// Raises an even value by one and keeps an odd one, so 8 gives 9 and 0 gives 1. An odd extent has
// a middle pixel on which an arrow's tip can sit.
Integer MakeOdd(Integer V) { return V % 2 == 0 ? V + 1 : V; }
// The same for the 64-bit triangle sums. A half extent of 0 becomes 1, so a rectangle one pixel
// wide still yields a triangle of one pixel instead of none.
int64_t MakeOdd64(int64_t V) { return V % 2 == 0 ? V + 1 : V; }
// Halves to the nearest, away from zero, as the platform's multiply-divide
// rounds them.
int64_t HalfRound64(int64_t V) { return V >= 0 ? (V + 1) / 2 : -((1 - V) / 2); }
}  // namespace

// Builds the direction as a number and casts it, so the result rests on the order in which the
// directions are declared: the vertical pair at 0 and 1, the horizontal pair at 2 and 3. A part
// other than sbpLineUp takes the second of its pair, so a horizontal bar with such a part gives 2
// + 1 = 3.
TcxPainterArrowDirection ScrollArrowDirection(bool Horizontal, TcxScrollBarPart Part) {
  return TcxPainterArrowDirection(2 * Integer(Horizontal) + (Part == sbpLineUp ? 0 : 1));
}

// ------------------------------------------------------------ shared drawing

void TcxCustomLookAndFeelPainter::DrawPolygon(TcxCanvas* ACanvas, const TPoint (&P)[3], TColor AColor) {
  // A solid style is set before the fill because a text routine may have worked with a clear
  // brush, which would leave the triangle hollow.
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  // The outline is stroked with the pen and the inside filled with the brush. Giving both one
  // colour makes the corner points themselves part of the shape, on which the point arithmetic of
  // the arrow routines relies.
  ACanvas->Pen()->SetColor(AColor);
  // The canvas wrapper takes the last index, not the count, so 2 stands for three corners.
  ACanvas->Polygon(P, 2);
}

// Draws text over a background that is already painted. Empty text returns before the canvas is
// touched, so callers may then pass a null font and clNone as the colour.
void TcxCustomLookAndFeelPainter::DrawCaptionText(TcxCanvas* ACanvas, const TRect& ATextBounds,
                                                  const std::string& AText, TFont* AFont, TColor ATextColor,
                                                  TcxDrawTextFlags AFlags) {
  if (AText.empty()) return;
  // With a solid brush the text output would fill the cells behind the letters and cover the
  // background the caller has just drawn.
  ACanvas->Brush()->SetStyle(bsClear);
  // A null font keeps the one the canvas has, but the colour set next still changes that font.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  ACanvas->DrawTextInRect(AText, ATextBounds, AFlags, true);
  // The brush ends up solid whatever it was on entry; a caller that had another style must set it
  // again.
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Turns the alignments into the suite's text flag word. Both alignments index tables without a
// range check, so only the three values of each type are valid.
TcxDrawTextFlags TcxCustomLookAndFeelPainter::CaptionTextFlags(TAlignment AAlignmentHorz,
                                                                TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                                bool AShowEndEllipsis) {
  // The order of both tables must follow the declared order of the alignment types: the near side
  // first, the far side second, the centre last.
  static constexpr TcxDrawTextFlags kHorz[] = {dtfAlignLeft, dtfAlignRight, dtfAlignHCenter};
  static constexpr TcxDrawTextFlags kVert[] = {dtfAlignTop, dtfAlignBottom, dtfAlignVCenter};
  TcxDrawTextFlags flags = kHorz[AAlignmentHorz] | kVert[AAlignmentVert];
  // Wrapping and single line exclude each other, so exactly one of the two flags is set. A centred
  // single line with ellipsis gives 0x0004 + 0x0020 + 0x0040 + 0x0800 = 0x0864.
  flags |= AMultiLine ? dtfWordBreak : dtfSingleLine;
  if (AShowEndEllipsis) flags |= dtfEndEllipsis;
  return flags;
}

// Worked out in 64 bits: the sums of a rectangle's sides overflow 32 bits
// far from the origin, while every point of the triangle lies inside the
// rectangle and fits.
void TcxCustomLookAndFeelPainter::CalcArrowPoints(const TRect& Rect, TPoint (&P)[3],
                                                  TcxPainterArrowDirection ADirection, bool AProportional) {
  int64_t left = Rect.left, top = Rect.top, right = Rect.right, bottom = Rect.bottom;
  if (AProportional) {
    // Cuts the longer dimension down towards the shorter, half at each end, so that the arrow's
    // size follows the shorter one. A rectangle of 20 by 11 has d = 9, loses 4 on the left and 4
    // on the right and becomes 12 by 11; an odd difference leaves one pixel over.
    const int64_t d = (right - left) - (bottom - top);
    if (d > 0) {
      left += d / 2;
      right -= d / 2;
    } else {
      // Here d is zero or negative, so subtracting its half moves the top down and adding it moves
      // the bottom up. For 11 by 20, d is -9 and its half -4: the top goes down by 4 and the
      // bottom up by 4.
      top -= d / 2;
      bottom += d / 2;
    }
  }
  const int64_t width = right - left, height = bottom - top;
  int64_t w, h;
  if (ADirection == padUp || ADirection == padDown) {
    // The base is about half the width, made odd so that it has a middle column, and a height of w
    // / 2 + 1 lets the sides climb one pixel for each step across. The sideways arrows below do
    // the same with the axes swapped.
    w = MakeOdd64((width - 1) / 2);
    h = w / 2 + 1;
  } else {
    h = MakeOdd64((height - 1) / 2);
    w = h / 2 + 1;
  }
  // The two halvings round differently on purpose of the tips below: x0 cuts the fraction off to
  // go with a tip at (left + right - 1) / 2, y0 rounds up to go with a tip at (top + bottom) / 2.
  // Changing one without its tip makes the triangle lopsided by a pixel.
  const int64_t x0 = (left + right - w) / 2;
  const int64_t y0 = HalfRound64(top + bottom - h);
  auto at = [](int64_t X, int64_t Y) { return TPoint{Integer(X), Integer(Y)}; };
  switch (ADirection) {
    case padUp:
      // For (0, 0, 16, 16), w is 7 and h is 4, so x0 = 9 / 2 = 4 and y0 = 12 / 2 = 6. The tip lies
      // at (7, 6) and the base runs from (4, 9) to (10, 9), three pixels to either side of the
      // tip.
      P[0] = at((left + right - 1) / 2, y0);
      P[1] = at(x0, y0 + h - 1);
      P[2] = at(x0 + w - 1, y0 + h - 1);
      break;
    case padDown:
      P[0] = at(x0, y0);
      P[1] = at(x0 + w - 1, y0);
      P[2] = at((left + right - 1) / 2, y0 + h - 1);
      break;
    case padLeft:
      // For (0, 0, 16, 16), h is 7 and w is 4, so x0 = 6 and y0 is 9 halved and rounded up to 5.
      // The tip lies at (6, 8) and the upright base runs from (9, 5) to (9, 11), with 8 as its
      // middle row.
      P[0] = at(x0, (top + bottom) / 2);
      P[1] = at(x0 + w - 1, y0);
      P[2] = at(x0 + w - 1, y0 + h - 1);
      break;
    case padRight:
      P[0] = at(x0, y0);
      P[1] = at(x0, y0 + h - 1);
      P[2] = at(x0 + w - 1, (top + bottom) / 2);
      break;
  }
}

// Draws a minus for an expanded node and adds the upright bar, making a plus, for a collapsed one.
// Nothing is erased first, so going from plus to minus needs the background painted again by the
// caller.
void TcxCustomLookAndFeelPainter::DrawExpandCross(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) {
  const Integer cx = HalfSumFloor(R.left, R.right), cy = HalfSumFloor(R.top, R.bottom);
  // The arm length comes from the width alone and serves both bars, so R should be square. A box 9
  // wide gives (9 - 4) / 2 = 2, hence bars of 2 + 1 + 2 = 5 pixels with two pixels free on each
  // side.
  const Integer h = (R.right - R.left - 4) / 2;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  // The right and bottom sides of a filled rectangle lie outside it, which is why one is added: cx
  // - h up to but not including cx + h + 1 is 2h + 1 pixels.
  ACanvas->FillArea({cx - h, cy, cx + h + 1, cy + 1});
  if (!AExpanded) ACanvas->FillArea({cx, cy - h, cx + 1, cy + h + 1});
}

// Draws two chevrons one above the other, pointing up when expanded and down when collapsed. Each
// is two polylines on neighbouring rows, which gives it its thickness.
void TcxCustomLookAndFeelPainter::DrawGroupChevrons(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TcxPainterButtonState AState) const {
  ACanvas->Pen()->SetColor(ButtonGlyphColor(AState));
  // Centres a glyph of 7 by 8 pixels in R.
  const Integer x0 = (R.left + R.right - 7) / 2, y0 = (R.top + R.bottom - 8) / 2;
  const Integer s = AExpanded ? 1 : -1;
  // The first two rows belong to the upper chevron and the last two, four pixels further down, to
  // the lower one.
  const Integer rows[4] = {y0, y0 + 1, y0 + 4, y0 + 5};
  for (int i = 0; i < 4; ++i) {
    // The point a is the height of the arms' outer ends. An upward chevron has its apex three rows
    // above them, so the row is moved down by 3 to keep the apex within the glyph.
    const Integer a = rows[i] + (AExpanded ? 3 : 0);
    // The stroke on the inner side of the bend gets t = 1 and is one pixel shorter at both ends.
    // That is the second of each pair when pointing up and the first when pointing down.
    const Integer t = (i % 2 == 0) == AExpanded ? 0 : 1;
    // A polyline leaves out its last pixel, so the end point lies one step beyond the arm.
    // Expanded with i = 0 this gives (x0, y0 + 3), (x0 + 3, y0), (x0 + 7, y0 + 4), and the last
    // pixel drawn is (x0 + 6, y0 + 3), level with the first.
    const TPoint points[3] = {{x0 + t, a - s * t}, {x0 + 3, a - 3 * s}, {x0 + 7 - t, a + (1 - t) * s}};
    ACanvas->Polyline(points, 2);
  }
}

// Draws an X whose size comes from the dismiss button's width and not from R, which serves only to
// centre it.
void TcxCustomLookAndFeelPainter::DrawCross(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                           TcxPainterButtonState AState) const {
  // The default width of 16 gives n = 8, which is lowered to 7. With an odd n the two diagonals
  // share a middle pixel.
  Integer n = FilterDismissButtonSize().x / 2;
  if (n % 2 == 0) --n;
  Integer ox = (R.left + R.right - n) / 2, oy = (R.top + R.bottom - n) / 2;
  // A pressed button moves the cross one pixel right and down. Callers pass the state for this
  // shift alone, as the colour is a separate argument.
  if (AState == pbsPressed) ++ox, ++oy;
  ACanvas->Pen()->SetColor(AColor);
  // The second pass repeats both diagonals one column to the right, making the strokes two pixels
  // wide, so the cross covers n + 1 columns.
  for (Integer d = 0; d <= 1; ++d) {
    ACanvas->MoveTo(ox + d, oy);
    // LineTo leaves out its end pixel, so the end is given one step too far: from ox to ox + 7
    // paints 7 pixels. The rising diagonal below ends at oy - 1 for the same reason, so that row
    // oy is still painted.
    ACanvas->LineTo(ox + d + n, oy + n);
    ACanvas->MoveTo(ox + d, oy + n - 1);
    ACanvas->LineTo(ox + d + n, oy - 1);
  }
}

void TcxCustomLookAndFeelPainter::DrawIndicatorGlyph(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind) {
  if (AKind == ikNone) return;
  TCustomImageList* images = cxIndicatorImages();
  // Without an image list the indicator is simply left without its glyph.
  if (!images) return;
  // The images start with the kind that follows ikNone, hence the minus one. The list's order must
  // match the order of the kinds.
  images->Draw(ACanvas->Canvas(), (R.left + R.right - images->Width()) / 2, (R.top + R.bottom - images->Height()) / 2,
               Integer(AKind) - 1, true);
}

void TcxCustomLookAndFeelPainter::DrawMonthArrows(TcxCanvas* ACanvas, const TRect& Rect, TcxHeaderArrows AArrows,
                                                  Integer AArrowIndent, TColor AColor) const {
  TRect r = Rect;
  // Keeps the arrows clear of the frame and one more pixel at the top, and of one pixel at the
  // bottom.
  r.top += FrameWidth() + 1;
  r.bottom -= 1;
  // With no frame and a rectangle from 0 to 20, r runs from 1 to 19: h = 18 / 2 = 9 is odd already
  // and y0 = (20 - 9) / 2 - 1 = 4.
  const Integer h = MakeOdd((r.bottom - r.top) / 2);
  const Integer y0 = (r.top + r.bottom - h) / 2 - 1;
  const auto arrow = [&](Integer baseX, Integer outward) {
    // The upright base spans h + 1 rows' distance, which is even for an odd h, so the tip falls
    // exactly midway. With h = 9 and y0 = 4 the base runs from 4 to 14 and the tip sits at 9, five
    // pixels outward.
    const TPoint points[3] = {{baseX, y0}, {baseX, y0 + h + 1}, {baseX + outward * (h / 2 + 1), y0 + h / 2 + 1}};
    DrawPolygon(ACanvas, points, AColor);
  };
  // A caller's indent may be any value: the arrows' base is held within
  // the coordinates the drawing layer reaches.
  const auto based = [](int64_t X) { return Integer(std::clamp<int64_t>(X, -(int64_t(1) << 27), int64_t(1) << 27)); };
  // The indent counts inward from the side the arrow belongs to, and the tip points outward from
  // there. The side is widened to 64 bits before the addition, since a sum that wrapped could no
  // longer be clamped properly.
  if (AArrows == haLeft || AArrows == haBoth) arrow(based(int64_t(r.left) + AArrowIndent - 1), -1);
  if (AArrows == haRight || AArrows == haBoth) arrow(based(int64_t(r.right) - AArrowIndent + 1), 1);
}

// Draws the outline of a sort triangle lit from the upper left: the left side is dark, the right
// side light, and the base light when it lies at the bottom but dark when it lies at the top. The
// size comes from SortArrowSize, so a painter has to give one there before this is of use.
void TcxCustomLookAndFeelPainter::DrawSortTriangle(TcxCanvas* ACanvas, const TRect& R, TColor ADarkColor,
                                                   TColor ALightColor, bool AAscending) const {
  const TPoint size = SortArrowSize();
  const Integer w = size.x, h = size.y;
  const Integer d = AAscending ? 1 : -1;
  // An even width has no middle column, so the apex takes two, cx and cx + 1. With w = 8, a is 4
  // and b is 3, and the base runs from cx - 3 to cx + 4, which is 8 pixels; with w = 7 both are 3
  // and the apex is cx alone.
  const Integer cx = (R.left + R.right) / 2 - (w % 2 == 0 ? 1 : 0);
  const Integer a = w / 2, b = a - (w % 2 == 0 ? 1 : 0);
  // The apex row, from which d leads towards the base. In a rectangle from 0 to 20 with h = 7,
  // ascending starts at 6 and goes down to 12, descending starts at 12 and goes up to 6.
  const Integer y = AAscending ? (R.top + R.bottom - h) / 2 : (R.top + R.bottom + h) / 2 - 1;
  TPen* pen = ACanvas->Pen();
  pen->SetColor(ALightColor);
  // The right side is drawn twice, up from one row short of the base and back down to the base
  // row, so that the two strokes thicken it.
  ACanvas->MoveTo(cx + a, y + (h - 2) * d);
  ACanvas->LineTo(cx + a - b, y);
  ACanvas->LineTo(cx + a, y + (h - 1) * d);
  // The place of the colour change decides the colour of the base: before the base line for a
  // descending arrow, after it for an ascending one. Moving either line flips the lighting.
  if (!AAscending) pen->SetColor(ADarkColor);
  ACanvas->LineTo(cx - b, y + (h - 1) * d);
  if (AAscending) pen->SetColor(ADarkColor);
  ACanvas->LineTo(cx, y);
  // The second stroke of the left side. Its end pixel is left out, so with an even width the end
  // is set one row past the base for the stroke to reach it.
  ACanvas->LineTo(cx - b, y + (h - w % 2) * d);
}

// ---------------------------------------------------------- the interface

void TcxCustomLookAndFeelPainter::DrawArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const {
  // In 64 bits, as the arrow triangle.
  const int64_t w = MakeOdd64((int64_t(R.right) - R.left) / 2);
  // The size depends on the width alone; the height of R only centres the triangle. For (0, 0, 16,
  // 16), w = 9 and h = 5, and the points become (3, 6), (11, 6) and (7, 10), an arrow pointing
  // down.
  const int64_t h = w / 2 + 1;
  const int64_t x = (int64_t(R.left) + R.right - w) / 2, y = HalfRound64(int64_t(R.top) + R.bottom - h);
  const TPoint points[3] = {{Integer(x), Integer(y)}, {Integer(x + w - 1), Integer(y)},
                            {Integer(x + w / 2), Integer(y + h - 1)}};
  DrawPolygon(ACanvas, points, AColor);
}

// Fills the cell and writes its caption, the common last step of headers and footer cells. The
// button state and the final flag have no effect here.
void TcxCustomLookAndFeelPainter::DrawCaptionCell(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                  TcxPainterButtonState, TAlignment AAlignmentHorz,
                                                  TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const std::string& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground, bool) const {
  // The handler's result tells whether it painted the background: false, or no handler, means the
  // plain fill is done here. The text is written in both cases, so a handler must not draw it as
  // well.
  if (!AOnDrawBackground || !AOnDrawBackground(ACanvas, ABounds)) {
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->SetBrushColor(ABkColor);
    ACanvas->FillArea(ABounds);
  }
  DrawCaptionText(ACanvas, ATextBounds, AText, AFont, ATextColor,
                  CaptionTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis));
}

TRect TcxCustomLookAndFeelPainter::FooterCellContentRect(const TRect& R) const {
  return cxRectDeflate(R, FooterCellBorderWidth());
}

// The text keeps two pixels inside the content rectangle, so it moves along when a painter widens
// the cell border.
TRect TcxCustomLookAndFeelPainter::FooterCellTextRect(const TRect& R) const {
  return cxRectDeflate(FooterCellContentRect(R), 2);
}

// PaintRadioButton hands this style on when it chooses the radio image, so a painter with another
// look has to answer with its own.
TcxPainterStyle TcxCustomLookAndFeelPainter::StyleId() const { return pstStandard; }

// Default colours, given as system colours where possible so that they follow the user's scheme
// when they are resolved.
TColor TcxCustomLookAndFeelPainter::PaletteColor05() const { return clWindow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor06() const { return clWindowText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor07() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor08() const { return clBtnHighlight; }
TColor TcxCustomLookAndFeelPainter::PaletteColor09() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor10() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor11() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor12() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor13() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor14() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor15() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor16() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor17() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor18() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor19() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor20() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor21() const { return clBlue; }
TColor TcxCustomLookAndFeelPainter::PaletteColor22() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor23() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor24() const { return clBlue; }
// Goes through PaletteColor12 instead of naming clBtnShadow, so a painter that replaces number 12
// changes this one as well.
TColor TcxCustomLookAndFeelPainter::PaletteColor25() const { return PaletteColor12(); }
TColor TcxCustomLookAndFeelPainter::PaletteColor26() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor27() const { return clHighlight; }
TColor TcxCustomLookAndFeelPainter::PaletteColor28() const { return clHighlightText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor29() const { return clWindow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor30() const { return clWindowText; }
TColor TcxCustomLookAndFeelPainter::FrameLineColor() const { return clRed; }
TColor TcxCustomLookAndFeelPainter::PaletteColor32() const { return clBtnFace; }
// A fixed value that does not follow the system scheme. The lowest byte of a colour is red and the
// third is blue, the reverse of web notation.
TColor TcxCustomLookAndFeelPainter::PaletteColor33() const { return 0xD5FFFF; }
TColor TcxCustomLookAndFeelPainter::PaletteColor34() const { return clWindowText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor35() const { return clHighlight; }
TColor TcxCustomLookAndFeelPainter::PaletteColor36() const { return clHighlightText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor37() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor38() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor39() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor40() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor41() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::PaletteColor42() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::PaletteColor43() const { return clBtnFace; }
TColor TcxCustomLookAndFeelPainter::PaletteColor44() const { return clBtnText; }
TColor TcxCustomLookAndFeelPainter::PaletteColor45() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::PaletteColor46() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::PaletteColor47() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::PaletteColor48() const { return clBlack; }
TColor TcxCustomLookAndFeelPainter::PaletteColor49() const { return 0xCFCFCF; }
TColor TcxCustomLookAndFeelPainter::PaletteColor50() const { return clWhite; }
TColor TcxCustomLookAndFeelPainter::PaletteColor51() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor52() const { return 0xF0CAA6; }
TColor TcxCustomLookAndFeelPainter::PaletteColor53() const { return clNavy; }
TColor TcxCustomLookAndFeelPainter::PaletteColor54() const { return clBtnShadow; }
TColor TcxCustomLookAndFeelPainter::PaletteColor55() const { return clBtnShadow; }

// Draws the arrow alone, fitted to the shorter dimension, and leaves the background to the caller.
void TcxCustomLookAndFeelPainter::FillArrow(TcxCanvas* ACanvas, const TRect& R, TcxPainterArrowDirection ADirection,
                                            TColor AColor) const {
  TPoint points[3];
  CalcArrowPoints(R, points, ADirection, true);
  DrawPolygon(ACanvas, points, AColor);
}

// Unlike FillArrow this paints the background too, and it does not even out the rectangle: the
// arrow's size follows the width for up and down and the height for left and right, so in a long
// narrow R it may be larger.
void TcxCustomLookAndFeelPainter::DrawArrowInRect(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                  TcxPainterArrowDirection ADirection, bool AFramed) const {
  TPoint points[3];
  CalcArrowPoints(R, points, ADirection, false);
  if (AFramed) {
    FillButtonFace(ACanvas, R, AState);
  } else {
    ACanvas->SetBrushColor(ButtonFaceColor(AState));
    ACanvas->FillArea(R);
  }
  DrawPolygon(ACanvas, points, ButtonGlyphColor(AState));
}

// Fills the whole of R and lays the edge over it, so a painter's edge needs to draw only its own
// pixels. PaintButton goes the other way round, edge first and then a smaller fill.
void TcxCustomLookAndFeelPainter::FillButtonFace(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxPainterButtonState AState) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(ButtonFaceColor(AState));
  ACanvas->FillArea(R);
  PaintButtonEdge(ACanvas, R, AState);
}

// Draws the arrow of a button whose face is already there, moved when pressed and embossed when
// disabled.
void TcxCustomLookAndFeelPainter::DrawButtonSymbol(TcxCanvas* ACanvas, const TRect& Rect, TcxPainterButtonState AState,
                                                   TcxPainterArrowDirection ADirection) const {
  TRect r = Rect;
  if (AState == pbsPressed) {
    // The arrow moves by the same amount as a caption in PaintButton, which keeps buttons with
    // text and buttons with arrows alike. The default shift is 0.
    const Integer shift = ButtonCaptionPressShift();
    r = {r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
  }
  TPoint points[3];
  CalcArrowPoints(r, points, ADirection, true);
  if (AState == pbsDisabled) {
    const TPoint shifted[3] = {{points[0].x + 1, points[0].y + 1},
                               {points[1].x + 1, points[1].y + 1},
                               {points[2].x + 1, points[2].y + 1}};
    // The light copy, one pixel right and down, has to come first: the dark arrow then covers all
    // but its lower right rim, which gives the engraved look.
    DrawPolygon(ACanvas, shifted, clBtnHighlight);
    DrawPolygon(ACanvas, points, clBtnShadow);
  } else {
    DrawPolygon(ACanvas, points, ButtonGlyphColor(AState));
  }
}

Integer TcxCustomLookAndFeelPainter::FrameWidth() const { return 0; }
void TcxCustomLookAndFeelPainter::PaintFrame(TcxCanvas*, const TRect&) const {}
TRect TcxCustomLookAndFeelPainter::GroupButtonContentRect(const TRect& R, Integer, Integer) const { return R; }
// PaintButton shrinks its fill by this width, so it has to agree with what PaintButtonEdge draws
// for the same state.
Integer TcxCustomLookAndFeelPainter::ButtonEdgeWidth(TcxPainterButtonState) const { return 0; }
TColor TcxCustomLookAndFeelPainter::ButtonFaceColor(TcxPainterButtonState) const { return clBtnFace; }

// Falls back to the whole rectangle when four pixels on each side leave nothing: a button 8 pixels
// high has its focus in R itself, one 9 pixels high in a single row.
TRect TcxCustomLookAndFeelPainter::ButtonFocusArea(TcxCanvas*, const TRect& R) const {
  const TRect area = cxRectDeflate(R, 4);
  return cxRectIsEmpty(area) ? R : area;
}

// The four members are widths of the sides, not coordinates. They are taken for the normal state,
// so the layout does not change while a button is hot or pressed.
TRect TcxCustomLookAndFeelPainter::GroupButtonEdgeWidths(Integer, Integer) const {
  const Integer w = ButtonEdgeWidth(pbsNormal);
  return {w, w, w, w};
}

Integer TcxCustomLookAndFeelPainter::ButtonCaptionOffset() const { return 0; }
Integer TcxCustomLookAndFeelPainter::ButtonCaptionPressShift() const { return 0; }

// The disabled state overrides the caller's colour; otherwise clDefault stands for the system's
// button text colour.
TColor TcxCustomLookAndFeelPainter::ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor) const {
  if (AState == pbsDisabled) return clBtnShadow;
  return ADefaultColor == clDefault ? clBtnText : ADefaultColor;
}

// Lets a painter draw the glyph in another state than its button, for example without the shift of
// a pressed cross.
TcxPainterButtonState TcxCustomLookAndFeelPainter::ButtonGlyphState(TcxPainterButtonState AState) const {
  return AState;
}

// Draws edge, face and caption, in that order. Passing clDefault for either colour means the
// painter's own choice for the state; an empty caption gives a bare button, on which the callers
// below put their glyphs.
void TcxCustomLookAndFeelPainter::PaintButton(TcxCanvas* ACanvas, const TRect& Rect, const std::string& ACaption,
                                              TcxPainterButtonState AState, bool ADrawBorder, TColor ABkColor,
                                              TColor ATextColor) const {
  TRect r = Rect;
  if (ADrawBorder) {
    PaintButtonEdge(ACanvas, r, AState);
    r = cxRectDeflate(r, ButtonEdgeWidth(AState));
  }
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(ABkColor == clDefault ? ButtonFaceColor(AState) : ABkColor);
  ACanvas->FillArea(r);
  // Set even when there is no caption, so the canvas font keeps this colour afterwards.
  ACanvas->Font()->SetColor(ATextColor == clDefault ? ButtonGlyphColor(AState) : ATextColor);
  ACanvas->Brush()->SetStyle(bsClear);
  // From here on r places the caption only, as the face is already filled. An odd height loses its
  // last row, so 21 becomes 20 and centring has an even height to halve.
  if ((r.bottom - r.top) % 2 != 0) --r.bottom;
  // Low buttons get one row more at the top, which lifts the caption slightly: a height of 17
  // becomes 16 above and then 17 again, but beginning one row higher.
  if (r.bottom - r.top < 18) --r.top;
  if (AState == pbsPressed) {
    const Integer shift = ButtonCaptionPressShift();
    r = {r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
  }
  // The last argument makes the canvas write a disabled caption embossed, so the font colour set
  // above matters for the enabled states.
  if (!ACaption.empty())
    ACanvas->DrawTextInRect(ACaption, r, dtfAlignHCenter | dtfAlignVCenter | dtfSingleLine | dtfShowPrefix,
                            AState != pbsDisabled);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// The default ignores the place in the group and the background colour and paints a separate
// button with a full edge.
void TcxCustomLookAndFeelPainter::PaintGroupButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                   Integer, Integer, TColor) const {
  PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
}

// Draws nothing, which goes with the default edge width of 0; replace the two together.
void TcxCustomLookAndFeelPainter::PaintButtonEdge(TcxCanvas*, const TRect&, TcxPainterButtonState) const {}
void TcxCustomLookAndFeelPainter::PaintGroupFrame(TcxCanvas*, const TRect&, bool, bool) const {}
void TcxCustomLookAndFeelPainter::PaintTreeExpander(TcxCanvas*, const TRect&, bool, TColor) const {}
bool TcxCustomLookAndFeelPainter::ExpanderFirst() const { return true; }

// The chevrons come last because the button fills its whole face.
void TcxCustomLookAndFeelPainter::PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                     TcxPainterButtonState AState) const {
  PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
  DrawGroupChevrons(ACanvas, R, AExpanded, AState);
}

// Draws a one-pixel frame and the plus or minus inside it.
void TcxCustomLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                 TColor AFrameColor, TColor ABkColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FrameSides(R, AFrameColor, 1);
  // Here clDefault means no fill at all, not a default colour: what lies inside the frame stays
  // visible. A caller that switches from plus to minus this way has to repaint the inside itself.
  if (ABkColor != clDefault) {
    ACanvas->SetBrushColor(ABkColor);
    ACanvas->FillArea(cxRectDeflate(R, 1));
  }
  DrawExpandCross(ACanvas, R, AExpanded, clBtnText);
}

Integer TcxCustomLookAndFeelPainter::TreeExpanderSize() const { return 0; }
Integer TcxCustomLookAndFeelPainter::GroupExpanderSize() const { return 15; }
bool TcxCustomLookAndFeelPainter::HotTrackButtons() const { return false; }

// The left and top sides belong to the expander, the right and bottom ones do not, so two
// expanders side by side never both claim a point.
bool TcxCustomLookAndFeelPainter::IsOverGroupExpander(const TRect& R, const TPoint& P) const {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

Integer TcxCustomLookAndFeelPainter::SmallExpanderSize() const { return 9; }
Integer TcxCustomLookAndFeelPainter::CheckFrameWidth() const { return 2; }

TColor TcxCustomLookAndFeelPainter::CheckFaceColor(TcxPainterButtonState AState) const {
  return AState == pbsPressed || AState == pbsDisabled ? clBtnFace : clWindow;
}

win::SIZE TcxCustomLookAndFeelPainter::CheckBoxSize() const { return CheckBoxSizeOfSystem(); }

// Paints the inside of a check box. The face is filled before the test for the tick, so unchecking
// a box wipes out the old tick.
void TcxCustomLookAndFeelPainter::PaintCheckGlyph(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                  bool AChecked, TColor AColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(CheckFaceColor(AState));
  ACanvas->FillArea(R);
  if (!AChecked) return;
  // Three one-pixel strokes below each other make the tick.
  const Integer w = R.right - R.left - 2, h = R.bottom - R.top - 4;
  // For a glyph area of 9 by 9 at the origin, w = 7, h = 5 and cx = 3, one pixel left of the
  // middle column, as the tick's right arm is the longer one.
  const Integer cx = (R.left + R.right) / 2 - 1;
  ACanvas->Pen()->SetColor(AColor);
  for (Integer k = 0; k < 3; ++k) {
    // The row of the tick's lowest point. For the same 9 by 9 area it is 7 - 2 = 5 and then 6 and
    // 7.
    const Integer cy = (R.top + R.bottom + h) / 2 - 2 + k;
    ACanvas->MoveTo(cx - (w / 2 - 1), cy - h / 2);
    ACanvas->LineTo(cx, cy);
    // The end pixel is left out, hence the extra step. In the 9 by 9 area the first stroke goes
    // from (1, 3) to (3, 5) and on towards (8, 0), with (7, 1) as its last pixel; the third stroke
    // stays within row 7.
    ACanvas->LineTo(cx + w / 2 + 2, cy - h);
  }
}

void TcxCustomLookAndFeelPainter::PaintCheckFrame(TcxCanvas*, const TRect&, TcxPainterButtonState) const {}

// The glyph fills its area, so that area is shrunk by CheckFrameWidth to spare the frame. A box of
// 13 with the default width 2 leaves the 9 by 9 pixels for the tick.
void TcxCustomLookAndFeelPainter::PaintCheckBox(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                bool AChecked) const {
  PaintCheckFrame(ACanvas, R, AState);
  PaintCheckGlyph(ACanvas, cxRectDeflate(R, CheckFrameWidth()), AState, AChecked,
                  AState == pbsDisabled ? clGrayText : clBtnText);
}

// Takes the button from a shared set of images, picked by the look that StyleId maps to, so a
// descendant usually needs to change only its style.
void TcxCustomLookAndFeelPainter::PaintRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y,
                                                   TcxPainterButtonState AState, bool AChecked, bool AFocused,
                                                   TColor ABkColor, bool AIsDesigning) const {
  GetRadioButtonImages()->DrawImage(ACanvas, X, Y, AState, AChecked, AFocused, ABkColor,
                                    StyleToLookAndFeelKind(StyleId()), AIsDesigning);
}

win::SIZE TcxCustomLookAndFeelPainter::RadioButtonSize() const { return GetRadioButtonImages()->ImageSize(); }

// Paints the border first and then the caption cell inside it. The neighbours matter to the border
// alone; the content rectangle is reduced on the sides in ABorders, so a caller has to pass the
// same set it used for its layout.
void TcxCustomLookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                              TcxNeighbors ANeighbors, TcxBorders ABorders,
                                              TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                              TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                              const std::string& AText, TFont* AFont, TColor ATextColor,
                                              TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                                              bool) const {
  PaintHeaderBorder(ACanvas, ABounds, ANeighbors, ABorders);
  DrawCaptionCell(ACanvas, HeaderContentRect(ABounds, ABorders), ATextBounds, AState, AAlignmentHorz, AAlignmentVert,
                  AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::PaintHeaderInset(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                   TcxNeighbors ANeighbors, TcxBorders ABorders,
                                                   TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                                   TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                   bool AShowEndEllipsis, const std::string& AText, TFont* AFont,
                                                   TColor ATextColor, TColor ABkColor,
                                                   const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::PaintHeaderBorder(TcxCanvas*, const TRect&, TcxNeighbors, TcxBorders) const {}

// Inverting is its own reverse: a second call on the same area brings the old pixels back, so
// calls have to come in pairs while nothing else paints there.
void TcxCustomLookAndFeelPainter::InvertPressedArea(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->InvertArea(R);
}

// The content rectangle is taken from the bounds by the border width for the state, not by
// ABorders, so a section without some of its borders still keeps that margin.
void TcxCustomLookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds,
                                                     const TRect& ATextBounds, TcxNeighbors, TcxBorders ABorders,
                                                     TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                                     TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                     bool AShowEndEllipsis, const std::string& AText, TFont* AFont,
                                                     TColor ATextColor, TColor ABkColor) const {
  PaintHeaderSectionBorder(ACanvas, ABounds, ABorders, AState);
  PaintHeaderSectionContent(ACanvas, HeaderSectionContentRect(ABounds, AState), ATextBounds, AState, AAlignmentHorz,
                            AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionBorder(TcxCanvas*, const TRect&, TcxBorders,
                                                           TcxPainterButtonState) const {}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                            const TRect& ATextBounds, TcxPainterButtonState AState,
                                                            TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                            bool AMultiLine, bool AShowEndEllipsis,
                                                            const std::string& AText, TFont* AFont, TColor ATextColor,
                                                            TColor ABkColor) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(ABkColor);
  ACanvas->FillArea(ABounds);
  // The text rectangle is shifted here for the pressed state, so callers pass it unshifted;
  // shifting it beforehand would move the text twice.
  PaintHeaderSectionText(ACanvas, HeaderSectionTextRect(ATextBounds, AState), AState, AAlignmentHorz, AAlignmentVert,
                         AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

// Writes the caption without touching the background. The disabled look is made here from two
// passes, so both go to the canvas as enabled text.
void TcxCustomLookAndFeelPainter::PaintHeaderSectionText(TcxCanvas* ACanvas, const TRect& R,
                                                         TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                                         TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                         bool AShowEndEllipsis, const std::string& AText, TFont* AFont,
                                                         TColor ATextColor) const {
  if (AText.empty()) return;
  const TcxDrawTextFlags flags = CaptionTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis);
  ACanvas->Brush()->SetStyle(bsClear);
  if (AFont) ACanvas->SetFont(AFont);
  if (AState == pbsDisabled) {
    ACanvas->Font()->SetColor(clBtnHighlight);
    // The highlight copy is written first and one pixel off, so that the shadow text written over
    // it leaves just a light rim.
    ACanvas->DrawTextInRect(AText, {R.left + 1, R.top + 1, R.right + 1, R.bottom + 1}, flags, true);
    ACanvas->Font()->SetColor(clBtnShadow);
  } else {
    ACanvas->Font()->SetColor(ATextColor);
  }
  ACanvas->DrawTextInRect(AText, R, flags, true);
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TcxCustomLookAndFeelPainter::PaintSortArrow(TcxCanvas*, const TRect&, bool) const {}
TcxBorders TcxCustomLookAndFeelPainter::HeaderBorderSides(TcxNeighbors) const { return cxBordersAll; }
Integer TcxCustomLookAndFeelPainter::HeaderBorderWidth() const { return 0; }

// Extends a header to where it would end if it had its own borders on the sides a neighbour takes
// care of. With the default HeaderBorderSides there are no such sides and R comes back unchanged.
TRect TcxCustomLookAndFeelPainter::HeaderFullRect(const TRect& R, TcxNeighbors ANeighbors, TcxBorders ABorders) const {
  // The sides asked for minus those this header draws itself. If all four are asked for and it
  // draws the left and top, the right and bottom grow: with a border width of 2 a right side of
  // 100 becomes 102.
  const TcxBorders grow = ABorders - HeaderBorderSides(ANeighbors);
  const Integer w = HeaderBorderWidth();
  // The rectangle is the caller's and the width a descendant's: held within int.
  TRect r = R;
  // The width is widened before the sign is changed, because the lowest int has no positive
  // counterpart in 32 bits.
  if (grow.Contains(bLeft)) r.left = cxMovedEdge(r.left, -int64_t(w));
  if (grow.Contains(bTop)) r.top = cxMovedEdge(r.top, -int64_t(w));
  if (grow.Contains(bRight)) r.right = cxMovedEdge(r.right, w);
  if (grow.Contains(bBottom)) r.bottom = cxMovedEdge(r.bottom, w);
  return r;
}

// The opposite movement of HeaderFullRect: the sides in ABorders go inward by the border width and
// the others stay, so the content reaches the edge where there is no border.
TRect TcxCustomLookAndFeelPainter::HeaderContentRect(const TRect& R, TcxBorders ABorders) const {
  const Integer w = HeaderBorderWidth();
  TRect r = R;
  if (ABorders.Contains(bLeft)) r.left = cxMovedEdge(r.left, w);
  if (ABorders.Contains(bTop)) r.top = cxMovedEdge(r.top, w);
  if (ABorders.Contains(bRight)) r.right = cxMovedEdge(r.right, -int64_t(w));
  if (ABorders.Contains(bBottom)) r.bottom = cxMovedEdge(r.bottom, -int64_t(w));
  return r;
}

bool TcxCustomLookAndFeelPainter::HeaderOptionFlag() const { return true; }

// Any font height a caller gives: the sum saturates rather than wraps.
Integer TcxCustomLookAndFeelPainter::HeaderHeight(Integer AFontHeight) const {
  // A font height of 13 with a border width of 2 gives 13 + 4 + 4 = 21.
  const int64_t h = int64_t(AFontHeight) + 2 * int64_t(HeaderBorderWidth()) + 4;
  return cxHeldInInt(h);
}

Integer TcxCustomLookAndFeelPainter::HeaderSectionBorderWidth(TcxPainterButtonState) const { return 1; }

// Moves the rectangle without resizing it, so pressed text keeps its line breaks and its ellipsis.
TRect TcxCustomLookAndFeelPainter::HeaderSectionTextRect(const TRect& R, TcxPainterButtonState AState) const {
  if (AState != pbsPressed) return R;
  return {R.left + 1, R.top + 1, R.right + 1, R.bottom + 1};
}

TRect TcxCustomLookAndFeelPainter::HeaderSectionContentRect(const TRect& R, TcxPainterButtonState AState) const {
  return cxRectDeflate(R, HeaderSectionBorderWidth(AState));
}

Integer TcxCustomLookAndFeelPainter::HeaderWidth(TcxCanvas* ACanvas, TcxBorders ABorders, const std::string& AText,
                                                 TFont* AFont) const {
  // The font has to be selected before the text is measured, and it stays on the canvas
  // afterwards. With a null font the text is measured in the current one.
  if (AFont) ACanvas->SetFont(AFont);
  int64_t result = int64_t(ACanvas->TextWidth(AText)) + 4;
  if (ABorders.Contains(bLeft)) result += HeaderBorderWidth();
  if (ABorders.Contains(bRight)) result -= HeaderBorderWidth();
  return cxHeldInInt(result);
}

bool TcxCustomLookAndFeelPainter::HeaderSortOptionFlag() const { return false; }
// Takes its height from SortArrowSize, so a painter that sets the arrow's size gets a matching
// area; the width stays 16 until replaced.
TPoint TcxCustomLookAndFeelPainter::SortArrowArea() const { return {16, SortArrowSize().y}; }
TPoint TcxCustomLookAndFeelPainter::SortArrowSize() const { return {0, 0}; }

// Both rectangles are worked out from ABounds, so the text cannot drift from the cell's border,
// and a long single line is not given an ellipsis.
void TcxCustomLookAndFeelPainter::PaintFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
                                                  TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                  const std::string& AText, TFont* AFont, TColor ATextColor,
                                                  TColor ABkColor,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintFooterCellBorder(ACanvas, ABounds);
  DrawCaptionCell(ACanvas, FooterCellContentRect(ABounds), FooterCellTextRect(ABounds), pbsDefault, AAlignmentHorz,
                  AAlignmentVert, AMultiLine, false, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, true);
}

TcxBorders TcxCustomLookAndFeelPainter::FooterCellBorders() const { return cxBordersAll; }
Integer TcxCustomLookAndFeelPainter::FooterBorderWidth() const { return 0; }
Integer TcxCustomLookAndFeelPainter::FooterCellBorderWidth() const { return 0; }
Integer TcxCustomLookAndFeelPainter::FooterCellInset() const { return 0; }
bool TcxCustomLookAndFeelPainter::FooterOptionFlag() const { return true; }
TColor TcxCustomLookAndFeelPainter::FooterSeparatorColor() const { return clBtnShadow; }
Integer TcxCustomLookAndFeelPainter::FooterSeparatorWidth() const { return 1; }
void TcxCustomLookAndFeelPainter::PaintFooterBorder(TcxCanvas*, const TRect&) const {}
void TcxCustomLookAndFeelPainter::PaintFooterCellBorder(TcxCanvas*, const TRect&) const {}

void TcxCustomLookAndFeelPainter::PaintFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(FooterSeparatorColor());
  ACanvas->FillArea(R);
}

// The activating button is drawn as a plain check box, so changes to the check box show here too.
void TcxCustomLookAndFeelPainter::PaintFilterActivateButton(TcxCanvas* ACanvas, const TRect& R,
                                                            TcxPainterButtonState AState, bool AChecked) const {
  PaintCheckBox(ACanvas, R, AState, AChecked);
}

void TcxCustomLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                         TcxPainterButtonState AState) const {
  PaintButtonEdge(ACanvas, R, AState);
  // The inner area uses the normal state's edge width whatever the state, so the face and the
  // cross do not jump when a pressed edge has another width.
  const TRect inner = cxRectDeflate(R, ButtonEdgeWidth(pbsNormal));
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(ButtonFaceColor(AState));
  ACanvas->FillArea(inner);
  // The colour follows the real state, while the shift of the cross follows ButtonGlyphState, so a
  // painter can alter one without the other.
  DrawCross(ACanvas, inner, ButtonGlyphColor(AState), ButtonGlyphState(AState));
}

void TcxCustomLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas*, const TRect&, TcxPainterButtonState,
                                                            bool) const {}
TPoint TcxCustomLookAndFeelPainter::FilterToggleButtonSize() const { return {13, 13}; }
TPoint TcxCustomLookAndFeelPainter::FilterDismissButtonSize() const { return {16, 14}; }
TPoint TcxCustomLookAndFeelPainter::FilterListButtonSize() const { return {15, 0}; }
bool TcxCustomLookAndFeelPainter::FilterOptionFlag() const { return true; }

void TcxCustomLookAndFeelPainter::PaintTab(TcxCanvas*, const TRect&, TcxBorders, const std::string&,
                                           TcxPainterButtonState, bool, TFont*, TColor, TColor, bool) const {}
void TcxCustomLookAndFeelPainter::PaintTabBorder(TcxCanvas*, const TRect&, TcxBorder, TcxBorders, bool) const {}
void TcxCustomLookAndFeelPainter::PaintTabsRoot(TcxCanvas*, const TRect&, TcxBorders, bool) const {}
Integer TcxCustomLookAndFeelPainter::TabExtentA() const { return 0; }
Integer TcxCustomLookAndFeelPainter::TabExtentB() const { return 0; }
Integer TcxCustomLookAndFeelPainter::TabBorderWidth(bool) const { return 0; }

// Borrows the header for border and background. The text is empty, so DrawCaptionText returns
// before the null font or clNone is looked at; the glyph goes on last, over the fill.
void TcxCustomLookAndFeelPainter::PaintIndicatorHeader(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                       TColor ABkColor,
                                                       const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeader(ACanvas, R, R, {}, HeaderBorderSides({bTop, bBottom}), pbsNormal, taLeftJustify, vaTop, false, false, "",
              nullptr, clNone, ABkColor, AOnDrawBackground, false);
  DrawIndicatorGlyph(ACanvas, R, AKind);
}

void TcxCustomLookAndFeelPainter::PaintIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                     TColor ABkColor,
                                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeaderInset(ACanvas, R, R, {}, cxBordersAll, pbsNormal, taLeftJustify, vaTop, false, false, "", nullptr, clNone,
                   ABkColor, AOnDrawBackground);
  DrawIndicatorGlyph(ACanvas, R, AKind);
}

bool TcxCustomLookAndFeelPainter::IndicatorOptionFlag() const { return true; }

void TcxCustomLookAndFeelPainter::PaintScrollBarPart(TcxCanvas*, bool, const TRect&, TcxScrollBarPart,
                                                     TcxPainterButtonState) const {}

// A centred header with arrows painted over it, so a long text may run beneath them. Only the
// colours and the font of the view parameters are used here, not the bitmap.
void TcxCustomLookAndFeelPainter::PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText,
                                                   TcxNeighbors ANeighbors, const TcxViewParams& AViewParams,
                                                   TcxHeaderArrows AArrows, Integer AArrowIndent,
                                                   const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeader(ACanvas, ABounds, ABounds, ANeighbors, HeaderBorderSides(ANeighbors), pbsNormal, taCenter, vaCenter,
              false, false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground,
              false);
  DrawMonthArrows(ACanvas, ABounds, AArrows, AArrowIndent, clWindowText);
}

// Passes straight on to PaintFrame, so a painter that replaces the frame gets this one with it.
void TcxCustomLookAndFeelPainter::PaintFrameRect(TcxCanvas* ACanvas, const TRect& R) const { PaintFrame(ACanvas, R); }

void TcxCustomLookAndFeelPainter::PaintToolButton(TcxCanvas* ACanvas, const TRect& R,
                                                  TcxPainterButtonState AState) const {
  PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
}

void TcxCustomLookAndFeelPainter::PaintSplitter(TcxCanvas*, const TRect&, bool, const TcxViewParams&) const {}
Integer TcxCustomLookAndFeelPainter::SplitterWidth() const { return 1; }

}  // namespace editors
