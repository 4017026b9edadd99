// The themed painter: control elements drawn by the visual-styles library,
// one theme class per operation, falling back to the standard or default
// drawing when the class does not open.
#include "editors/foundation/cxLookAndFeelPainters.h"

#include <cstdint>

#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"

namespace editors {

using namespace gui;
using rtl::Integer;
using win::HTHEME;

// Draws controls with visual-styles theme parts and measures edges and glyphs from those parts, so
// that layout agrees with painting. The usual path asks Theme for a class handle, turns the
// painter state into a theme state through a table, then draws or measures; a null handle or a
// failed query leads to an inherited or base version. Paint and size methods fetch the handle
// separately, so a pair such as PaintFrame and FrameWidth has to test the same class. PaintHeader
// also serves header sections and month headers, and DrawThemedCaption writes the text of headers,
// footer cells and tabs. Themed drawing often ignores the caller's colours and borders.
RTL_IMPLEMENT_CLASS(editors::TcxWinXPLookAndFeelPainter)

namespace {

// The result is null when the class does not open, so it is tested before use. The callers here do
// not close the handle, and they ask again in each operation instead of keeping it.
HTHEME Theme(TdxThemeClass AClass) { return AcquireThemeHandle(AClass); }

// Painter states to theme states, in the order default, normal, hot,
// pressed, disabled.
constexpr int kPushButtonStates[] = {5, 1, 2, 3, 4};
// The first index is the checked flag, the second the painter state: checked and pressed gives
// [1][3], which is 7. Check boxes and radio buttons share the table.
constexpr int kCheckStates[2][5] = {{1, 1, 2, 3, 4}, {5, 5, 6, 7, 8}};
// A disabled header takes state 1, the same as a normal one. PaintHeader relies on this when it
// compares the state with 1.
constexpr int kHeaderStates[] = {1, 1, 2, 3, 1};
constexpr int kButtonLikeStates[] = {1, 1, 2, 3, 4};  // small close button, combo drop-down, tab item
// Unlike the tables around it, normal maps to 2 and hot to 5, so this one cannot be replaced by
// kButtonLikeStates or kScrollStates.
constexpr int kToolButtonStates[] = {2, 2, 5, 3, 4};
constexpr int kScrollStates[] = {1, 1, 2, 3, 4};
constexpr int kExpanderStates[] = {1, 1, 2, 3, 1};

// Arrow states come in groups of four per direction, in the order normal, hot, pressed, disabled,
// and count from 1. Direction 2 when pressed gives 2 * 4 + 3 = 11. The direction enumeration must
// therefore start at 0 and keep the theme's order of up, down, left, right.
int ScrollArrowState(TcxPainterArrowDirection ADirection, TcxPainterButtonState AState) {
  static constexpr int kArrow[] = {1, 1, 2, 3, 4};
  return int(ADirection) * 4 + kArrow[AState];
}

// The content rectangle of a part laid in a 100 x 100 rectangle: its
// margins are the part's edge widths.
bool ContentIn100(HTHEME ATheme, int APart, int AState, TRect& AContent) {
  // With a box from 0 to 100 the content's left and top are margins as they stand, while the right
  // and bottom margins are 100 minus the content's edge. Content {3,3,97,97} means 3 on every
  // side. AContent may be read only when the result is true.
  const TRect box{0, 0, 100, 100};
  win::HDC dc = win::GetDC(nullptr);
  const bool ok = win::SUCCEEDED(GetThemeBackgroundContentRect(ATheme, dc, APart, AState, &box, &AContent));
  win::ReleaseDC(nullptr, dc);
  return ok;
}

// Asks for the part's true size, not one stretched to a rectangle. The screen's device context
// serves for measuring and is released whether or not the query succeeds; ASize counts only on
// success.
bool PartSize(HTHEME ATheme, int APart, int AState, win::SIZE& ASize) {
  win::HDC dc = win::GetDC(nullptr);
  const bool ok = win::SUCCEEDED(GetThemePartSize(ATheme, dc, APart, AState, win::TS_TRUE, &ASize));
  win::ReleaseDC(nullptr, dc);
  return ok;
}

TColor ComboBoxBorderColor() {
  // The query's result is not checked, so the colour starts as black in case the theme has none to
  // give. PaintSplitter makes sure the class opens before it calls this.
  win::COLORREF color = 0;
  GetThemeColor(Theme(tcComboBox), win::CP_DROPDOWNBUTTON, 1, win::TMT_BORDERCOLOR, &color);
  return TColor(color);
}

}  // namespace

TcxPainterStyle TcxWinXPLookAndFeelPainter::StyleId() const { return pstNative; }

TColor TcxWinXPLookAndFeelPainter::FrameLineColor() const {
  // Left unset on purpose of the order below: it is read only after the query has succeeded.
  win::COLORREF color;
  if (HTHEME theme = Theme(tcComboBox);
      theme && win::SUCCEEDED(GetThemeColor(theme, win::CP_DROPDOWNBUTTON, 1, win::TMT_BORDERCOLOR, &color)))
    return TColor(color);
  return inherited::FrameLineColor();
}

TColor TcxWinXPLookAndFeelPainter::PaletteColor33() const { return 0xD5FFFF; }

// Names the base class outright instead of going through inherited, so an override in a class
// between the two is not run.
void TcxWinXPLookAndFeelPainter::FillArrow(TcxCanvas* ACanvas, const TRect& R, TcxPainterArrowDirection ADirection,
                                           TColor AColor) const {
  TcxCustomLookAndFeelPainter::FillArrow(ACanvas, R, ADirection, AColor);
}

// The theme part holds button and arrow in one, so AFramed matters only to the fallback.
void TcxWinXPLookAndFeelPainter::DrawArrowInRect(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                 TcxPainterArrowDirection ADirection, bool AFramed) const {
  if (HTHEME theme = Theme(tcScrollBar))
    DrawThemeBackground(theme, ACanvas->Handle(), win::SBP_ARROWBTN, ScrollArrowState(ADirection, AState), &R);
  else
    TcxCustomLookAndFeelPainter::DrawArrowInRect(ACanvas, R, AState, ADirection, AFramed);
}

void TcxWinXPLookAndFeelPainter::FillButtonFace(TcxCanvas* ACanvas, const TRect& R,
                                                TcxPainterButtonState AState) const {
  if (HTHEME theme = Theme(tcButton))
    DrawThemeBackground(theme, ACanvas->Handle(), win::BP_PUSHBUTTON, kPushButtonStates[AState], &R);
  else
    TcxCustomLookAndFeelPainter::FillButtonFace(ACanvas, R, AState);
}

// One pixel is what PaintFrame leaves visible of the themed part; 2 is the classic frame drawn
// when the list view class does not open.
Integer TcxWinXPLookAndFeelPainter::FrameWidth() const { return Theme(tcListView) ? 1 : 2; }

void TcxWinXPLookAndFeelPainter::PaintFrame(TcxCanvas* ACanvas, const TRect& R) const {
  HTHEME theme = Theme(tcListView);
  if (!theme) {
    inherited::PaintFrame(ACanvas, R);
    return;
  }
  win::HDC dc = ACanvas->Handle();
  const int saved = win::SaveDC(dc);
  // The part would fill its whole rectangle, so the inside is cut out first and just a one-pixel
  // ring is painted. For R {0,0,100,50} the area {1,1,99,49} is kept out. Saving and restoring the
  // context gives the caller its clip back.
  ACanvas->ExcludeFromClip(cxRectDeflate(R, 1));
  DrawThemeBackground(theme, dc, win::LVP_EMPTYTEXT, 0, &R);
  win::RestoreDC(dc, saved);
}

TRect TcxWinXPLookAndFeelPainter::GroupButtonContentRect(const TRect& R, Integer AButtonCount,
                                                         Integer AButtonIndex) const {
  TRect r = inherited::GroupButtonContentRect(R, AButtonCount, AButtonIndex);
  if (HTHEME theme = Theme(tcButton); theme && IsThemeBackgroundPartiallyTransparent(theme, win::BP_PUSHBUTTON, 1))
    r = cxRectDeflate(r, -1);
  return r;
}

// The left margin of the themed part stands for all four sides. The fallback asks for the normal
// state whatever AState is, so a default button gets no wider edge there.
Integer TcxWinXPLookAndFeelPainter::ButtonEdgeWidth(TcxPainterButtonState AState) const {
  TRect content;
  if (HTHEME theme = Theme(tcButton);
      theme && ContentIn100(theme, win::BP_PUSHBUTTON, kPushButtonStates[AState], content))
    return content.left;
  return inherited::ButtonEdgeWidth(pbsNormal);
}

// A theme may open without defining this colour, so a failed query falls back just as a missing
// theme does.
TColor TcxWinXPLookAndFeelPainter::ButtonFaceColor(TcxPainterButtonState AState) const {
  win::COLORREF color;
  if (HTHEME theme = Theme(tcButton);
      theme &&
      win::SUCCEEDED(GetThemeColor(theme, win::BP_PUSHBUTTON, kPushButtonStates[AState], win::TMT_COLOR, &color)))
    return TColor(color);
  return TcxCustomLookAndFeelPainter::ButtonFaceColor(AState);
}

// Measures with the real rectangle and the canvas's own context, not the 100 x 100 box, since the
// result is an area to draw in and not a width. State 1 serves for every button state.
TRect TcxWinXPLookAndFeelPainter::ButtonFocusArea(TcxCanvas* ACanvas, const TRect& R) const {
  TRect content;
  if (HTHEME theme = Theme(tcButton);
      theme && win::SUCCEEDED(GetThemeBackgroundContentRect(theme, ACanvas->Handle(), win::BP_PUSHBUTTON, 1, &R,
                                                            &content)))
    return content;
  return TcxCustomLookAndFeelPainter::ButtonFocusArea(ACanvas, R);
}

TRect TcxWinXPLookAndFeelPainter::GroupButtonEdgeWidths(Integer AButtonCount, Integer AButtonIndex) const {
  TRect content;
  HTHEME theme = Theme(tcButton);
  if (!theme || !ContentIn100(theme, win::BP_PUSHBUTTON, 1, content))
    return inherited::GroupButtonEdgeWidths(AButtonCount, AButtonIndex);
  // The rectangle here carries four widths, not a position: content {3,3,97,97} gives {3,3,3,3}.
  // Widening to 64 bits before the minus sign keeps the negation of the smallest Integer from
  // overflowing.
  TRect widths{content.left, content.top, cxMovedEdge(100, -int64_t(content.right)),
               cxMovedEdge(100, -int64_t(content.bottom))};
  if (IsThemeBackgroundPartiallyTransparent(theme, win::BP_PUSHBUTTON, 1)) widths = cxRectDeflate(widths, 1);
  return widths;
}

Integer TcxWinXPLookAndFeelPainter::ButtonCaptionOffset() const { return 2; }
Integer TcxWinXPLookAndFeelPainter::ButtonCaptionPressShift() const { return 0; }

TColor TcxWinXPLookAndFeelPainter::ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor) const {
  win::COLORREF color;
  if (HTHEME theme = Theme(tcButton);
      theme && win::SUCCEEDED(GetThemeColor(theme, win::BP_PUSHBUTTON, kPushButtonStates[AState],
                                            win::TMT_TEXTCOLOR, &color)))
    return TColor(color);
  return TcxCustomLookAndFeelPainter::ButtonGlyphColor(AState, ADefaultColor);
}

// With a theme the part brings its own edge and face and the caption is drawn in the theme's way,
// so ADrawBorder, ABkColor and ATextColor reach only the fallback.
void TcxWinXPLookAndFeelPainter::PaintButton(TcxCanvas* ACanvas, const TRect& R, const std::string& ACaption,
                                             TcxPainterButtonState AState, bool ADrawBorder, TColor ABkColor,
                                             TColor ATextColor) const {
  HTHEME theme = Theme(tcButton);
  if (!theme) {
    inherited::PaintButton(ACanvas, R, ACaption, AState, ADrawBorder, ABkColor, ATextColor);
    return;
  }
  win::HDC dc = ACanvas->Handle();
  const int state = kPushButtonStates[AState];
  DrawThemeBackground(theme, dc, win::BP_PUSHBUTTON, state, &R);
  // An empty caption skips the text call. Otherwise -1 asks for the whole string, centred on a
  // single line within R, and the rectangle is the same for a pressed button.
  if (!ACaption.empty())
    DrawThemeText(theme, dc, win::BP_PUSHBUTTON, state, ACaption, -1,
                  win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, 0, &R);
}

void TcxWinXPLookAndFeelPainter::PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                   TColor AColor) const {
  HTHEME theme = Theme(tcTreeView);
  if (!theme) {
    inherited::PaintTreeExpander(ACanvas, R, AExpanded, AColor);
    return;
  }
  DrawThemeBackground(theme, ACanvas->Handle(), win::TVP_GLYPH, AExpanded ? win::GLPS_OPENED : win::GLPS_CLOSED, &R);
  // As in the standard painter, the expander is taken out of the clip so that background painted
  // afterwards does not cover it. The clip stays that way for the caller.
  ACanvas->ExcludeFromClip(R);
}

bool TcxWinXPLookAndFeelPainter::ExpanderFirst() const { return false; }

void TcxWinXPLookAndFeelPainter::PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TcxPainterButtonState AState) const {
  if (HTHEME theme = Theme(tcExplorerBar))
    DrawThemeBackground(theme, ACanvas->Handle(),
                        AExpanded ? win::EBP_NORMALGROUPEXPAND : win::EBP_NORMALGROUPCOLLAPSE, kExpanderStates[AState],
                        &R);
  else
    inherited::PaintGroupExpander(ACanvas, R, AExpanded, AState);
}

// Goes through PaintTreeExpander when the tree view class opens, so the box also leaves the clip
// in that case, and both colours go unused. SmallExpanderSize tests the same class to match.
void TcxWinXPLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                TColor AFrameColor, TColor ABkColor) const {
  if (Theme(tcTreeView))
    PaintTreeExpander(ACanvas, R, AExpanded, clDefault);
  else
    TcxCustomLookAndFeelPainter::PaintExpandBox(ACanvas, R, AExpanded, AFrameColor, ABkColor);
}

// Only the width of the opened glyph is returned, so the glyph is treated as square and the closed
// one as equally large.
Integer TcxWinXPLookAndFeelPainter::TreeExpanderSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcTreeView); theme && PartSize(theme, win::TVP_GLYPH, win::GLPS_OPENED, size))
    return size.cx;
  return inherited::TreeExpanderSize();
}

Integer TcxWinXPLookAndFeelPainter::GroupExpanderSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcExplorerBar); theme && PartSize(theme, win::EBP_NORMALGROUPCOLLAPSE, 1, size))
    return size.cx;
  return inherited::GroupExpanderSize();
}

bool TcxWinXPLookAndFeelPainter::HotTrackButtons() const { return true; }

// Tests the point against the themed shape and not its bounding rectangle, so a point in a
// transparent corner counts as outside. R and P must use the same coordinates.
bool TcxWinXPLookAndFeelPainter::IsOverGroupExpander(const TRect& R, const TPoint& P) const {
  win::HRGN region = nullptr;
  if (HTHEME theme = Theme(tcExplorerBar);
      theme && win::SUCCEEDED(GetThemeBackgroundRegion(theme, nullptr, win::EBP_NORMALGROUPCOLLAPSE, 1, &R, &region)) &&
      region) {
    const bool inside = win::PtInRegion(region, P.x, P.y);
    // The region the theme call creates belongs to the caller, so it is deleted here, after the
    // test and before the return; otherwise each call would leak a GDI handle.
    win::DeleteObject(region);
    return inside;
  }
  return inherited::IsOverGroupExpander(R, P);
}

Integer TcxWinXPLookAndFeelPainter::SmallExpanderSize() const {
  return Theme(tcTreeView) ? TreeExpanderSize() : inherited::SmallExpanderSize();
}

// The themed glyph includes its own frame, so there is no separate frame to allow for.
// PaintCheckFrame draws nothing under the same condition, and the two have to stay in step.
Integer TcxWinXPLookAndFeelPainter::CheckFrameWidth() const { return Theme(tcButton) ? 0 : 2; }

// The size of the checked, normal glyph is used for every state.
win::SIZE TcxWinXPLookAndFeelPainter::CheckBoxSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcButton); theme && PartSize(theme, win::BP_CHECKBOX, win::CBS_CHECKEDNORMAL, size))
    return size;
  return inherited::CheckBoxSize();
}

// The themed glyph takes no colour, so AColor matters only to the fallback.
void TcxWinXPLookAndFeelPainter::PaintCheckGlyph(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                                 bool AChecked, TColor AColor) const {
  if (HTHEME theme = Theme(tcButton))
    DrawThemeBackground(theme, ACanvas->Handle(), win::BP_CHECKBOX, kCheckStates[AChecked][AState], &R);
  else
    TcxCustomLookAndFeelPainter::PaintCheckGlyph(ACanvas, R, AState, AChecked, AColor);
}

void TcxWinXPLookAndFeelPainter::PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxPainterButtonState AState) const {
  if (!Theme(tcButton)) inherited::PaintCheckFrame(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainter::PaintRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y,
                                                  TcxPainterButtonState AState, bool AChecked, bool AFocused,
                                                  TColor ABkColor, bool AIsDesigning) const {
  // Chosen only while the Button class opens; should it close meanwhile,
  // the shared glyphs stand in.
  HTHEME theme = Theme(tcButton);
  if (!theme) {
    inherited::PaintRadioButton(ACanvas, X, Y, AState, AChecked, AFocused, ABkColor, AIsDesigning);
    return;
  }
  // The rectangle is built from the part's own size so that the glyph is not stretched. A 13 x 13
  // glyph at X = 10, Y = 5 fills {10,5,23,18}. Background colour and focus are not used in themed
  // drawing.
  const win::SIZE size = RadioButtonSize();
  const TRect r{X, Y, cxMovedEdge(X, size.cx), cxMovedEdge(Y, size.cy)};
  DrawThemeBackground(theme, ACanvas->Handle(), win::BP_RADIOBUTTON, kCheckStates[AChecked][AState], &r);
}

// One size, that of the unchecked glyph, serves both checked and unchecked; PaintRadioButton lays
// out its rectangle from it.
win::SIZE TcxWinXPLookAndFeelPainter::RadioButtonSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcButton); theme && PartSize(theme, win::BP_RADIOBUTTON, win::RBS_UNCHECKEDNORMAL, size))
    return size;
  return inherited::RadioButtonSize();
}

// With a theme, the part replaces border, background colour and the background event, so
// ANeighbors, ABorders, ABkColor and AOnDrawBackground are passed on only to the fallback. ABounds
// takes the part and ATextBounds the caption.
void TcxWinXPLookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                             TcxNeighbors ANeighbors, TcxBorders ABorders,
                                             TcxPainterButtonState AState, TAlignment AAlignmentHorz,
                                             TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                             const std::string& AText, TFont* AFont, TColor ATextColor,
                                             TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                                             bool AIsLast) const {
  HTHEME theme = Theme(tcHeader);
  if (!theme) {
    inherited::PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
                           AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
                           AOnDrawBackground, AIsLast);
    return;
  }
  const int state = kHeaderStates[AState];
  const TdxOffice11Scheme scheme = GetOffice11Scheme();
  // The right-end part needs three things together: the last header, state 1 (default, normal or
  // disabled), and the blue or olive scheme. A last header that is hot or pressed goes back to the
  // ordinary part.
  const int part = AIsLast && state == 1 && (scheme == osBlue || scheme == osOlive) ? win::HP_HEADERITEMRIGHT
                                                                                      : win::HP_HEADERITEM;
  DrawThemeBackground(theme, ACanvas->Handle(), part, state, &ABounds);
  TRect text = ATextBounds;
  // A pressed caption moves one pixel right and down with its size unchanged; the header part
  // itself stays in place.
  if (AState == pbsPressed)
    text = {cxMovedEdge(text.left, 1), cxMovedEdge(text.top, 1), cxMovedEdge(text.right, 1),
            cxMovedEdge(text.bottom, 1)};
  DrawThemedCaption(ACanvas, theme, part, state, ABounds, text, AAlignmentHorz, AAlignmentVert, AMultiLine,
                    AShowEndEllipsis, false, AText, AFont, ATextColor);
}

// Does nothing, since PaintHeader already shows the press through the theme state and the moved
// caption.
void TcxWinXPLookAndFeelPainter::InvertPressedArea(TcxCanvas*, const TRect&) const {}

void TcxWinXPLookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds,
                                                    const TRect& ATextBounds, TcxNeighbors ANeighbors,
                                                    TcxBorders ABorders, TcxPainterButtonState AState,
                                                    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                    bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                                                    TFont* AFont, TColor ATextColor, TColor ABkColor) const {
  // The themed PaintHeader fills no background of its own, so the face colour goes down first and
  // shows wherever the part is transparent. The section is passed as not being last, so it does
  // not get the right-end part.
  ACanvas->SetBrushColor(clBtnFace);
  ACanvas->FillArea(ABounds);
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
}

// The arrow and its size, in SortArrowSize, both come from the ultra-flat painter; changing one
// alone would put the arrow in space meant for another shape.
void TcxWinXPLookAndFeelPainter::PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
  cxPainterClass<TcxUltraFlatLookAndFeelPainter>()->PaintSortArrow(ACanvas, R, AAscending);
}

Integer TcxWinXPLookAndFeelPainter::HeaderBorderWidth() const {
  TRect content;
  if (HTHEME theme = Theme(tcHeader); theme && ContentIn100(theme, win::HP_HEADERITEM, 1, content))
    return Integer((int64_t(content.left) + content.top) / 2);
  return inherited::HeaderBorderWidth();
}

bool TcxWinXPLookAndFeelPainter::HeaderOptionFlag() const { return false; }

Integer TcxWinXPLookAndFeelPainter::HeaderSectionBorderWidth(TcxPainterButtonState) const {
  return HeaderBorderWidth();
}

// Insets all sides by the same width that HeaderSectionBorderWidth reports, whatever the state, so
// the content does not jump when the section is pressed.
TRect TcxWinXPLookAndFeelPainter::HeaderSectionContentRect(const TRect& R, TcxPainterButtonState AState) const {
  if (Theme(tcHeader)) return cxRectDeflate(R, HeaderBorderWidth());
  return TcxCustomLookAndFeelPainter::HeaderSectionContentRect(R, AState);
}

bool TcxWinXPLookAndFeelPainter::HeaderSortOptionFlag() const { return true; }

TPoint TcxWinXPLookAndFeelPainter::SortArrowSize() const {
  return cxPainterClass<TcxUltraFlatLookAndFeelPainter>()->SortArrowSize();
}

// The track bar's track part serves as the cell's frame and face. FooterCellBorderWidth measures
// the same part in the same state, so both must change together. The background colour and event
// are used only by the fallback.
void TcxWinXPLookAndFeelPainter::PaintFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
                                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                 const std::string& AText, TFont* AFont, TColor ATextColor,
                                                 TColor ABkColor,
                                                 const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  HTHEME theme = Theme(tcTrackBar);
  if (!theme) {
    TcxCustomLookAndFeelPainter::PaintFooterCell(ACanvas, ABounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AText,
                                                 AFont, ATextColor, ABkColor, AOnDrawBackground);
    return;
  }
  DrawThemeBackground(theme, ACanvas->Handle(), win::TKP_TRACK, 1, &ABounds);
  DrawThemedCaption(ACanvas, theme, win::TKP_TRACK, 1, ABounds, FooterCellTextRect(ABounds), AAlignmentHorz,
                    AAlignmentVert, AMultiLine, false, false, AText, AFont, ATextColor);
}

Integer TcxWinXPLookAndFeelPainter::FooterBorderWidth() const { return 1; }

Integer TcxWinXPLookAndFeelPainter::FooterCellBorderWidth() const {
  TRect content;
  if (HTHEME theme = Theme(tcTrackBar); theme && ContentIn100(theme, win::TKP_TRACK, 1, content)) return content.left;
  return inherited::FooterCellBorderWidth();
}

Integer TcxWinXPLookAndFeelPainter::FooterCellInset() const { return 1; }
bool TcxWinXPLookAndFeelPainter::FooterOptionFlag() const { return false; }

void TcxWinXPLookAndFeelPainter::PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const {
  // A raised inner edge is one pixel wide, in agreement with FooterBorderWidth. The edit class is
  // opened just for this call, with part and state 0.
  if (HTHEME theme = Theme(tcEdit))
    DrawThemeEdge(theme, ACanvas->Handle(), 0, 0, &R, win::BDR_RAISEDINNER, win::BF_RECT, nullptr);
  else
    inherited::PaintFooterBorder(ACanvas, R);
}

void TcxWinXPLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                        TcxPainterButtonState AState) const {
  if (HTHEME theme = Theme(tcWindow))
    DrawThemeBackground(theme, ACanvas->Handle(), win::WP_SMALLCLOSEBUTTON, kButtonLikeStates[AState], &R);
  else
    TcxCustomLookAndFeelPainter::PaintFilterCloseButton(ACanvas, R, AState);
}

// The themed button looks the same whether or not a filter is active; AIsFilterActive shows only
// in the fallback.
void TcxWinXPLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R,
                                                           TcxPainterButtonState AState, bool AIsFilterActive) const {
  if (HTHEME theme = Theme(tcComboBox))
    DrawThemeBackground(theme, ACanvas->Handle(), win::CP_DROPDOWNBUTTON, kButtonLikeStates[AState], &R);
  else
    inherited::PaintFilterDropDownButton(ACanvas, R, AState, AIsFilterActive);
}

TPoint TcxWinXPLookAndFeelPainter::FilterToggleButtonSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcButton); theme && PartSize(theme, win::BP_CHECKBOX, win::CBS_CHECKEDNORMAL, size))
    return {size.cx, size.cy};
  return inherited::FilterToggleButtonSize();
}

TPoint TcxWinXPLookAndFeelPainter::FilterDismissButtonSize() const {
  win::SIZE size;
  if (HTHEME theme = Theme(tcWindow); theme && PartSize(theme, win::WP_SMALLCLOSEBUTTON, 1, size))
    return {cxMovedEdge(size.cx, 4), cxMovedEdge(size.cy, 4)};
  return inherited::FilterDismissButtonSize();
}

// Draws the tab part, straight onto the canvas or through a turned bitmap, and then the caption
// upright over it. An open side, one missing from ABorders, has its edge pushed out of the clip.
// The fallback takes over when the tab class does not open.
void TcxWinXPLookAndFeelPainter::PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                          const std::string& AText, TcxPainterButtonState AState, bool AVertical,
                                          TFont* AFont, TColor ATextColor, TColor ABkColor, bool AShowPrefix) const {
  HTHEME theme = Theme(tcTab);
  if (!theme) {
    inherited::PaintTab(ACanvas, R, ABorders, AText, AState, AVertical, AFont, ATextColor, ABkColor, AShowPrefix);
    return;
  }
  const int state = kButtonLikeStates[AState];
  const bool pressed = AState == pbsPressed;
  // A vertical tab is drawn lying down in a bitmap of its own and turned up
  // into place: its top end becomes the bitmap's right end. The caller's
  // rectangle sizes that bitmap: an empty one, or one larger than the
  // screen (which never shows whole, and whose bitmap may be more than
  // memory holds), gets none.
  const int64_t w = int64_t(R.right) - R.left, h = int64_t(R.bottom) - R.top;
  const bool turned = AVertical && w > 0 && h > 0 && w <= win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN) &&
                      h <= win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN);
  // Width and height change places for a turned tab: R {5,10,25,90} becomes {0,0,80,20}. The area
  // starts at 0 because it lies in the bitmap, not on the canvas.
  TRect area = turned ? TRect{0, 0, Integer(h), Integer(w)} : R;
  // Start and end are the left and right of the tab as it lies. Because a vertical tab's top
  // becomes the right end, its bottom is the start.
  const bool openStart = AVertical ? !ABorders.Contains(bBottom) : !ABorders.Contains(bLeft);
  const bool openEnd = AVertical ? !ABorders.Contains(bTop) : !ABorders.Contains(bRight);
  TRect item = area, clip = area;
  // Two extra pixels carry the part's end edge beyond the clip, which still has the old bounds, so
  // no line is drawn on an open side.
  if (openStart) item.left = cxMovedEdge(item.left, -2);
  if (openEnd) item.right = cxMovedEdge(item.right, 2);
  // A pressed tab is made one row taller than its clip, which hides its bottom edge; any other tab
  // is cut one row short. With an area 20 high, a pressed item ends at 21 with the clip at 20, and
  // an unpressed one ends at 20 with the clip at 19.
  if (pressed)
    item.bottom = cxMovedEdge(item.bottom, 1);
  else
    clip.bottom = cxMovedEdge(clip.bottom, -1);
  if (turned) {
    const auto bitmap = rtl::CreateOwned<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(area.right, area.bottom);
    {
      // The inner block ends the wrapper's life before the bitmap is drawn onto the caller's
      // canvas, and before the bitmap whose canvas it wraps goes away.
      const auto canvas = rtl::CreateOwned<TcxCanvas>(bitmap->Canvas());
      // The bitmap has to be filled first, because the clipped last row and transparent spots of
      // the part would otherwise keep whatever it held. Default and no colour both become the
      // button face.
      canvas->SetBrushColor(ABkColor == clDefault || ABkColor == clNone ? clBtnFace : ABkColor);
      canvas->FillArea(area);
      DrawThemeBackground(theme, canvas->Handle(), win::TABP_TABITEM, state, &item, &clip);
      // Turning comes last, when the lying tab is complete. It makes an 80 x 20 picture into one
      // 20 wide and 80 high, which fits R.
      canvas->TurnBitmap(bitmap.get(), btLeft90);
    }
    ACanvas->DrawGraphic(R.left, R.top, bitmap.get());
  } else if (!AVertical) {
    DrawThemeBackground(theme, ACanvas->Handle(), win::TABP_TABITEM, state, &item, &clip);
  }
  TRect text = R;
  // Taking two pixels off one side moves the centred caption of a pressed tab by one pixel, left
  // for a vertical tab and up for a horizontal one.
  if (pressed) {
    if (AVertical)
      text.right = cxMovedEdge(text.right, -2);
    else
      text.bottom = cxMovedEdge(text.bottom, -2);
  }
  DrawThemedCaption(ACanvas, theme, win::TABP_TABITEM, state, R, text, taCenter, vaCenter, false, false, AShowPrefix,
                    AText, AFont, ATextColor);
}

void TcxWinXPLookAndFeelPainter::PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder,
                                                TcxBorders ABorders, bool AVertical) const {
  // The part drawn by PaintTab already has its borders, so separate lines are painted only without
  // a theme.
  if (!Theme(tcTab)) inherited::PaintTabBorder(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxWinXPLookAndFeelPainter::PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                               bool AVertical) const {
  HTHEME theme = Theme(tcTab);
  if (!theme) {
    inherited::PaintTabsRoot(ACanvas, R, ABorders, AVertical);
    return;
  }
  // Only the near edges of the pane show: it reaches past the far side.
  win::HDC dc = ACanvas->Handle();
  // Starts as R so that, should the query leave it alone, the far margin below comes out as 0.
  TRect content = R;
  GetThemeBackgroundContentRect(theme, dc, win::TABP_PANE, 0, &R, &content);
  TRect pane = R;
  if (AVertical)
    pane.right = cxMovedEdge(pane.right, int64_t(R.right) - content.right + 10);
  else
    pane.bottom = cxMovedEdge(pane.bottom, int64_t(R.bottom) - content.bottom + 10);
  DrawThemeBackground(theme, dc, win::TABP_PANE, 0, &pane, &R);
}

Integer TcxWinXPLookAndFeelPainter::TabExtentA() const { return Theme(tcTab) ? 1 : 0; }
Integer TcxWinXPLookAndFeelPainter::TabExtentB() const { return Theme(tcTab) ? 1 : 0; }
Integer TcxWinXPLookAndFeelPainter::TabBorderWidth(bool) const { return 1; }

void TcxWinXPLookAndFeelPainter::PaintIndicatorHeader(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                      TColor ABkColor,
                                                      const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Runs the base class's body on the flat painter's object, so virtual calls inside it get the
  // flat painter's answers and not the themed ones.
  cxPainterClass<TcxFlatLookAndFeelPainter>()->TcxCustomLookAndFeelPainter::PaintIndicatorHeader(
      ACanvas, R, AKind, ABkColor, AOnDrawBackground);
}

// Unlike the standard painter, a disabled thumb is drawn here, in the theme's disabled state.
// Empty parts are dropped before the theme is asked for.
void TcxWinXPLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                    TcxScrollBarPart APart, TcxPainterButtonState AState) const {
  if (cxRectIsEmpty(R)) return;
  HTHEME theme = Theme(tcScrollBar);
  if (!theme) {
    // The standard painter's parts exactly: run as this painter, they would
    // take the Button theme's edge width for the thumb's face.
    cxPainterClass<TcxStandardLookAndFeelPainter>()->PaintScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
    return;
  }
  win::HDC dc = ACanvas->Handle();
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown: DrawArrowInRect(ACanvas, R, AState, ScrollArrowDirection(AHorizontal, APart), true); break;
    case sbpThumb:
      DrawThemeBackground(theme, dc, AHorizontal ? win::SBP_THUMBBTNHORZ : win::SBP_THUMBBTNVERT,
                          kScrollStates[AState], &R);
      // The gripper lies on top of the thumb, so it must come second. It has no states of its own
      // here and is passed 0.
      DrawThemeBackground(theme, dc, AHorizontal ? win::SBP_GRIPPERHORZ : win::SBP_GRIPPERVERT, 0, &R);
      break;
    case sbpPageUp:
    case sbpPageDown: {
      // The page-up part, before the thumb, is the theme's lower track and the page-down part its
      // upper track, in both directions.
      const int part = AHorizontal ? (APart == sbpPageUp ? win::SBP_LOWERTRACKHORZ : win::SBP_UPPERTRACKHORZ)
                                   : (APart == sbpPageUp ? win::SBP_LOWERTRACKVERT : win::SBP_UPPERTRACKVERT);
      DrawThemeBackground(theme, dc, part, kScrollStates[AState], &R);
      break;
    }
    default: break;
  }
}

// No black frame is drawn as in the standard painter; the header part covers the full bounds. A
// month without a right neighbour counts as last and may get the right-end part. The arrows follow
// so that the header does not cover them.
void TcxWinXPLookAndFeelPainter::PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText,
                                                  TcxNeighbors ANeighbors, const TcxViewParams& AViewParams,
                                                  TcxHeaderArrows AArrows, Integer AArrowIndent,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeader(ACanvas, ABounds, ABounds, ANeighbors, cxBordersAll, pbsNormal, taCenter, vaCenter, false, false, AText,
              AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground,
              !ANeighbors.Contains(bRight));
  DrawMonthArrows(ACanvas, ABounds, AArrows, AArrowIndent, clWindowText);
}

void TcxWinXPLookAndFeelPainter::PaintToolButton(TcxCanvas* ACanvas, const TRect& R,
                                                 TcxPainterButtonState AState) const {
  if (HTHEME theme = Theme(tcToolBar))
    DrawThemeBackground(theme, ACanvas->Handle(), win::TP_BUTTON, kToolButtonStates[AState], &R);
  else
    TcxCustomLookAndFeelPainter::PaintToolButton(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                               const TcxViewParams& AViewParams) const {
  // Both classes have to open, or the inherited splitter is drawn. ComboBoxBorderColor depends on
  // this test, as it does not check its own handle.
  if (!Theme(tcComboBox) || !Theme(tcListView)) {
    inherited::PaintSplitter(ACanvas, R, AHorizontal, AViewParams);
    return;
  }
  const TColor border = ComboBoxBorderColor();
  const TcxBorders lines = AHorizontal ? TcxBorders{bTop, bBottom} : TcxBorders{bLeft, bRight};
  ACanvas->DrawBorderSides(R, border, border, lines);
  // One line on each long side, so a single step inwards is enough, with the ends reaching out a
  // pixel: horizontal {0,0,100,6} leaves {-1,1,101,5} to fill.
  const TRect r = AHorizontal ? TRect{cxMovedEdge(R.left, -1), cxMovedEdge(R.top, 1), cxMovedEdge(R.right, 1),
                                      cxMovedEdge(R.bottom, -1)}
                              : TRect{cxMovedEdge(R.left, 1), cxMovedEdge(R.top, -1), cxMovedEdge(R.right, -1),
                                      cxMovedEdge(R.bottom, 1)};
  ACanvas->FillFramedArea(r, AViewParams);
}

void TcxWinXPLookAndFeelPainter::DrawThemedCaption(TcxCanvas* ACanvas, HTHEME ATheme, int APart, int AState,
                                                   const TRect&, const TRect& ATextBounds, TAlignment AAlignmentHorz,
                                                   TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                   bool AShowEndEllipsis, bool AShowPrefix, const std::string& AText,
                                                   TFont* AFont, TColor ATextColor) const {
  // Returning before the font is touched leaves the canvas as it was. For other text the font and
  // its colour stay set on the canvas afterwards.
  if (AText.empty()) return;
  // Without a font the canvas keeps its current one, but the colour is still set on it.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  TRect text = ATextBounds;
  // Windows text drawing honours bottom and centre alignment only for a single line, so for
  // several lines the rectangle's top is worked out beforehand.
  if (AMultiLine && AAlignmentVert != vaTop)
    ACanvas->AlignMultiLineTextTop(AText, text, CaptionTextFlags(AAlignmentHorz, AAlignmentVert, true, false));
  // Both tables are indexed by the alignment enumerations, so their order is fixed: left, right,
  // centre here and top, bottom, centre below.
  static constexpr win::DWORD kHorz[] = {win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
  static constexpr win::DWORD kVert[] = {win::DT_TOP, win::DT_BOTTOM, win::DT_VCENTER};
  win::DWORD flags = kHorz[AAlignmentHorz] | kVert[AAlignmentVert] | win::DT_EDITCONTROL;
  flags |= AMultiLine ? win::DT_WORDBREAK : win::DT_SINGLELINE;
  if (AShowEndEllipsis) flags |= win::DT_END_ELLIPSIS;
  // Without this flag an ampersand would be taken as a mark to underline the next character, so it
  // is left off only when the caller wants prefixes shown.
  if (!AShowPrefix) flags |= win::DT_NOPREFIX;
  DrawThemeText(ATheme, ACanvas->Handle(), APart, AState, AText, -1, flags, 0, &text);
}

}  // namespace editors
