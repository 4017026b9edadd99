// Painters: every control of the suite draws its buttons, frames, arrows,
// check boxes, radio buttons, headers, scroll-bar parts and the like
// through one. A painter is a class whose operations are all class-level:
// each painter class has one constant instance, reached through its class
// reference (TcxCustomLookAndFeelPainterClass), and a control holds such a
// reference. TcxCustomLookAndFeelPainter declares the whole interface with
// neutral defaults; the standard, flat, ultra-flat, Office11 and themed
// painters override what differs. "The operation run with another
// painter's class" is a qualified call on that painter's instance.
//
// Beside them the unit keeps the painters' shared resources: the 128
// radio-button glyphs built from the system's radio shape, the check-box
// size, the indicator glyphs and the scroll-bar patterns, kept in step with
// system colour changes.
#pragma once

#include <string>
#include <vector>

#include "editors/foundation/cxGraphics.h"
#include "editors/foundation/cxLookAndFeels.h"
#include "platform/rtl/Method.h"
#include "platform/win/user/UxTheme.h"

namespace gui {
// The fixed uint8_t underlying type lets this enum be passed by value without its enumerators
// being known. It must match the type given at the enum's definition, or the two declarations
// conflict.
enum TAlignment : uint8_t;
// A forward declaration is enough because this header only stores and returns pointers to the
// image list. Code that calls its methods needs the full class.
class TCustomImageList;
}  // namespace gui

namespace editors {

// pbsDefault has the value 0, so a zero-initialised state means default and not normal. The state
// is also an input to the radio glyph's slot, so a new value here affects that numbering as well
// as the painters' state handling.
enum TcxPainterButtonState : uint8_t { pbsDefault, pbsNormal, pbsHot, pbsPressed, pbsDisabled };
// Each painter class names its style through StyleId. These values are a different enum from
// TcxLookAndFeelKind, so go from one to the other with StyleToLookAndFeelKind, not with a cast.
enum TcxPainterStyle : uint8_t { pstFlat, pstStandard, pstUltraFlat, pstNative, pstOffice11 };
// The direction is independent of any scroll bar. Scroll-bar code gets it from
// ScrollArrowDirection, which needs both the bar's orientation and the part, because sbpLineUp and
// sbpLineDown serve horizontal bars too.
enum TcxPainterArrowDirection : uint8_t { padUp, padDown, padLeft, padRight };
// The order matters: sbpNone takes 0, so the two arrow buttons are the parts 1 and 2 that
// ScrollArrowDirection is defined for. The thumb (3) and the page areas (4 and 5) have no arrow
// direction.
enum TcxScrollBarPart : uint8_t { sbpNone, sbpLineUp, sbpLineDown, sbpThumb, sbpPageUp, sbpPageDown };
// This is the vertical partner of gui::TAlignment. CaptionTextFlags combines the two with the
// multi-line and end-ellipsis flags into one set of text flags.
enum TcxAlignmentVert : uint8_t { vaTop, vaBottom, vaCenter };
// The glyph of an indicator cell: none, or image Kind - 1 of the indicator
// list.
enum TcxIndicatorKind : uint8_t { ikNone, ikArrow, ikEdit, ikInsert, ikMultiDot, ikMultiArrow, ikFilter };
// Which arrows a month header shows.
enum TcxHeaderArrows : uint8_t { haNone, haLeft, haRight, haBoth };
// The sides on which a header cell adjoins others.
using TcxNeighbors = TcxBorders;

// Draws a cell's background itself and answers True, or leaves it.
using TcxDrawBackgroundEvent = rtl::TMethodOf<bool(TcxCanvas*, const TRect&)>;

// The direction of a scroll bar's arrow button (parts 1 and 2).
TcxPainterArrowDirection ScrollArrowDirection(bool Horizontal, TcxScrollBarPart Part);

// Declared ahead of the class so that the class reference below can be a pointer to it. The
// pointer is to const, so only const operations can be called through a class reference.
class TcxCustomLookAndFeelPainter;
using TcxCustomLookAndFeelPainterClass = const TcxCustomLookAndFeelPainter*;

// The class reference (the one instance) of a painter class.
template <class T>
TcxCustomLookAndFeelPainterClass cxPainterClass() {
  // A function-local static is initialised on the first call for each T, and since C++11 safely
  // when threads race to it. Each T has its own static, so two calls of
  // cxPainterClass<TcxFlatLookAndFeelPainter>() return the same address, and painter classes can
  // be compared by comparing these pointers.
  static const T* instance = rtl::Create<T>();  // lives as long as the class
  // The implicit conversion to the base pointer compiles only when T derives publicly from
  // TcxCustomLookAndFeelPainter and is a complete type at this point.
  return instance;
}

// The class declares no data members and its operations are const or static, so one instance can
// serve many controls; whatever varies between calls has to arrive as an argument. An operation
// called on another painter's instance resolves its nested virtual calls to that painter's
// overrides, whereas Base::Operation called on this still resolves them to the present class.
// Choose between the two forms with that in mind.
class TcxCustomLookAndFeelPainter : public rtl::TObject {
  // The second argument names the direct base and agrees with the base clause in each class of
  // this header. Change both together when a painter gets a new parent.
  RTL_DECLARE_CLASS(TcxCustomLookAndFeelPainter, rtl::TObject)
 public:
  // None of the five derived painters overrides this, so a change to the default reaches every
  // style. The colour comes from the caller and not from a button state.
  virtual void DrawArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const;
  // ABounds is the whole cell and ATextBounds the part the text is laid out in; they are separate
  // so that a caller can reserve room beside the text. AOnDrawBackground answers True when it has
  // painted the background itself, and the cell must then not paint over it. AIsFooter tells a
  // footer cell from a header cell, since both can be drawn through this one operation.
  virtual void DrawCaptionCell(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                               TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                               TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                               const std::string& AText, gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                               const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsFooter) const;
  // Content and text rectangles are separate questions about the same footer cell. Neither is
  // overridden by a derived painter, so styles differ only in the widths and insets they override.
  virtual TRect FooterCellContentRect(const TRect& R) const;
  virtual TRect FooterCellTextRect(const TRect& R) const;
  // Each of the five derived painters overrides this, including the two that derive from another
  // concrete painter. A new painter that leaves it out would report its parent's style.
  virtual TcxPainterStyle StyleId() const;

  // Palette colours, in their fixed order.
  virtual TColor PaletteColor05() const;
  // The numbers are places in the palette and say nothing about the colour's use. The derived
  // painters replace only some of them: Office11 overrides seventeen numbered colours, the
  // standard and themed painters override 33, and the rest resolve to the defaults. Adding or
  // moving one changes the order of the virtual functions, so code using this header must be
  // rebuilt.
  virtual TColor PaletteColor06() const;
  virtual TColor PaletteColor07() const;
  virtual TColor PaletteColor08() const;
  virtual TColor PaletteColor09() const;
  virtual TColor PaletteColor10() const;
  virtual TColor PaletteColor11() const;
  virtual TColor PaletteColor12() const;
  virtual TColor PaletteColor13() const;
  virtual TColor PaletteColor14() const;
  virtual TColor PaletteColor15() const;
  virtual TColor PaletteColor16() const;
  virtual TColor PaletteColor17() const;
  virtual TColor PaletteColor18() const;
  virtual TColor PaletteColor19() const;
  virtual TColor PaletteColor20() const;
  virtual TColor PaletteColor21() const;
  virtual TColor PaletteColor22() const;
  virtual TColor PaletteColor23() const;
  virtual TColor PaletteColor24() const;
  virtual TColor PaletteColor25() const;
  virtual TColor PaletteColor26() const;
  virtual TColor PaletteColor27() const;
  virtual TColor PaletteColor28() const;
  virtual TColor PaletteColor29() const;
  virtual TColor PaletteColor30() const;
  // This stands at place 31 of the palette, between PaletteColor30 and PaletteColor32, which is
  // why no PaletteColor31 exists. The ultra-flat, Office11 and themed painters override it.
  virtual TColor FrameLineColor() const;
  virtual TColor PaletteColor32() const;
  // The standard painter overrides this and the themed one overrides it again. Flat, ultra-flat
  // and Office11 keep the default.
  virtual TColor PaletteColor33() const;
  virtual TColor PaletteColor34() const;
  virtual TColor PaletteColor35() const;
  virtual TColor PaletteColor36() const;
  virtual TColor PaletteColor37() const;
  virtual TColor PaletteColor38() const;
  virtual TColor PaletteColor39() const;
  virtual TColor PaletteColor40() const;
  virtual TColor PaletteColor41() const;
  virtual TColor PaletteColor42() const;
  virtual TColor PaletteColor43() const;
  virtual TColor PaletteColor44() const;
  virtual TColor PaletteColor45() const;
  virtual TColor PaletteColor46() const;
  virtual TColor PaletteColor47() const;
  virtual TColor PaletteColor48() const;
  virtual TColor PaletteColor49() const;
  virtual TColor PaletteColor50() const;
  virtual TColor PaletteColor51() const;
  virtual TColor PaletteColor52() const;
  virtual TColor PaletteColor53() const;
  virtual TColor PaletteColor54() const;
  // This is the last place of the palette: 05 to 55 makes 51 colours, counting FrameLineColor as
  // 31.
  virtual TColor PaletteColor55() const;

  // Arrows and buttons.
  virtual void FillArrow(TcxCanvas* ACanvas, const TRect& R, TcxPainterArrowDirection ADirection,
                         TColor AColor) const;
  // This takes a state and a framing flag where FillArrow takes only a colour. Use FillArrow when
  // the colour is already decided, and this when the painter should choose the look from the
  // state.
  virtual void DrawArrowInRect(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                               TcxPainterArrowDirection ADirection, bool AFramed) const;
  // Only the themed painter overrides the fill. The ultra-flat and Office11 painters vary
  // ButtonFaceColor instead, so a style that needs nothing but another flat colour need not touch
  // the fill.
  virtual void FillButtonFace(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const;
  virtual void DrawButtonSymbol(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                TcxPainterArrowDirection ADirection) const;
  // The width and the drawing of the frame are separate virtuals that must agree. Office11
  // overrides PaintFrame but inherits this width from the ultra-flat painter, so changing the
  // ultra-flat width also moves the contents of Office11 frames.
  virtual rtl::Integer FrameWidth() const;
  virtual void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const;
  // Count and index are both needed because a button's content depends on its place: the first,
  // middle and last buttons of a group can have different edges. See GroupButtonEdgeWidths for the
  // widths themselves.
  virtual TRect GroupButtonContentRect(const TRect& R, rtl::Integer AButtonCount, rtl::Integer AButtonIndex) const;
  // The width depends on the state, so ask for it with the same state that is passed to
  // PaintButtonEdge. Otherwise the content rectangle and the drawn edge can disagree.
  virtual rtl::Integer ButtonEdgeWidth(TcxPainterButtonState AState) const;
  virtual TColor ButtonFaceColor(TcxPainterButtonState AState) const;
  // The canvas is passed in along with R, so an override can measure with it. The ultra-flat and
  // themed painters have their own version, and Office11 uses the ultra-flat one.
  virtual TRect ButtonFocusArea(TcxCanvas* ACanvas, const TRect& R) const;
  // Left, top, right and bottom edge widths of a button of a group.
  virtual TRect GroupButtonEdgeWidths(rtl::Integer AButtonCount, rtl::Integer AButtonIndex) const;
  virtual rtl::Integer ButtonCaptionOffset() const;
  // There is no state parameter, so the result is the same for every state. It is up to the caller
  // to apply the shift only when the button is pressed.
  virtual rtl::Integer ButtonCaptionPressShift() const;
  // A default argument is taken from the static type of the pointer, not from the override that
  // runs. The overrides therefore repeat gui::clDefault, and all of these declarations must be
  // changed together.
  virtual TColor ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor = gui::clDefault) const;
  // Maps one state to another, so that a glyph can be drawn in a different state from the button
  // around it. Only the ultra-flat painter overrides it, and Office11 inherits that mapping.
  virtual TcxPainterButtonState ButtonGlyphState(TcxPainterButtonState AState) const;
  // The last three arguments have defaults, so a short call leaves the border on and both colours
  // at clDefault. The themed override repeats the same defaults; if they differed, a call would
  // behave differently depending on the type it was made through.
  virtual void PaintButton(TcxCanvas* ACanvas, const TRect& R, const std::string& ACaption,
                           TcxPainterButtonState AState, bool ADrawBorder = true, TColor ABkColor = gui::clDefault,
                           TColor ATextColor = gui::clDefault) const;
  // The border colour is passed in because the buttons of one group share the border of the
  // control around them. Only the ultra-flat painter replaces this operation, and Office11
  // inherits it.
  virtual void PaintGroupButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                rtl::Integer AButtonCount, rtl::Integer AButtonIndex, TColor ABorderColor) const;
  // Draws only the edge. The themed painter does not override it, so a call on that painter runs
  // the standard painter's version.
  virtual void PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const;
  virtual void PaintGroupFrame(TcxCanvas* ACanvas, const TRect& R, bool AEmphasised, bool AHighlighted) const;

  // Expanders.
  virtual void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const;
  // The themed and Office11 painters override this. It is a property of the style alone, without a
  // state or a rectangle, so a control can ask once per layout.
  virtual bool ExpanderFirst() const;
  // The standard and themed painters override this, and the other three use the default.
  // DrawGroupChevrons takes the same canvas, rectangle, expanded flag and state, so it can be
  // called from any of them with the arguments unchanged.
  virtual void PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                  TcxPainterButtonState AState) const;
  // The frame colour must be given but the background may be left at clDefault. Both overrides
  // repeat that default, and it has to stay the same in all three declarations.
  virtual void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                              TColor ABkColor = gui::clDefault) const;
  virtual rtl::Integer TreeExpanderSize() const;
  // Only the themed painter has its own size, so the other four share this default. The tree
  // expander is different: every derived painter overrides TreeExpanderSize.
  virtual rtl::Integer GroupExpanderSize() const;
  virtual bool HotTrackButtons() const;
  // R and P must be in the same coordinate system, since no canvas or control is passed that could
  // convert one to the other. The themed painter has its own test, so code that handles the mouse
  // should ask here and not test the rectangle itself.
  virtual bool IsOverGroupExpander(const TRect& R, const TPoint& P) const;
  virtual rtl::Integer SmallExpanderSize() const;

  // Check boxes and radio buttons.
  virtual rtl::Integer CheckFrameWidth() const;
  // Only Office11 overrides the face colour. Frame, glyph and face are separate operations, so a
  // style can change one and keep the others.
  virtual TColor CheckFaceColor(TcxPainterButtonState AState) const;
  // The result is a win::SIZE, with cx and cy, whereas the sort arrow and filter buttons report
  // their sizes as a TPoint with x and y. The themed painter overrides it and the other four share
  // the default.
  virtual win::SIZE CheckBoxSize() const;
  virtual void PaintCheckGlyph(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState, bool AChecked,
                               TColor AColor) const;
  virtual void PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const;
  // No derived painter overrides the whole check box. The styles vary through the parts instead:
  // PaintCheckFrame, PaintCheckGlyph, CheckFaceColor and CheckFrameWidth.
  virtual void PaintCheckBox(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState, bool AChecked) const;
  // The button is placed by a point and not fitted into a rectangle, because its glyph has a fixed
  // size. Use RadioButtonSize to centre it: a 13-pixel glyph in a 21-pixel row starts (21 - 13) /
  // 2 = 4 pixels down.
  virtual void PaintRadioButton(TcxCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, TcxPainterButtonState AState,
                                bool AChecked, bool AFocused, TColor ABkColor, bool AIsDesigning = false) const;
  virtual win::SIZE RadioButtonSize() const;

  // Headers.
  virtual void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                           TcxNeighbors ANeighbors, TcxBorders ABorders, TcxPainterButtonState AState,
                           gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                           bool AShowEndEllipsis, const std::string& AText, gui::TFont* AFont, TColor ATextColor,
                           TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                           bool AIsLast = false) const;
  // Takes the same arguments as PaintHeader up to AOnDrawBackground but has no AIsLast. Only the
  // ultra-flat painter overrides it; Office11 overrides PaintHeader and inherits this one.
  virtual void PaintHeaderInset(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                TcxNeighbors ANeighbors, TcxBorders ABorders, TcxPainterButtonState AState,
                                gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                bool AShowEndEllipsis, const std::string& AText, gui::TFont* AFont,
                                TColor ATextColor, TColor ABkColor,
                                const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  // TcxNeighbors is only another name for TcxBorders, so the compiler accepts these two sets in
  // either order. Neighbours come first and borders second wherever both are passed.
  virtual void PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                 TcxBorders ABorders) const;
  // Only the themed painter replaces this, so the other styles mark a pressed header area in the
  // same way.
  virtual void InvertPressedArea(TcxCanvas* ACanvas, const TRect& R) const;
  // Unlike PaintHeader, a section has no background event, so a caller cannot take over its
  // background. Border, content and text are also separate operations that a style can override
  // one by one.
  virtual void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                  TcxNeighbors ANeighbors, TcxBorders ABorders, TcxPainterButtonState AState,
                                  gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                  bool AShowEndEllipsis, const std::string& AText, gui::TFont* AFont,
                                  TColor ATextColor, TColor ABkColor) const;
  // No neighbours are passed here, only the borders to draw. A caller that starts from neighbours
  // must turn them into sides first, which is what HeaderBorderSides is for.
  virtual void PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                        TcxPainterButtonState AState) const;
  virtual void PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                         TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                                         TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                         const std::string& AText, gui::TFont* AFont, TColor ATextColor,
                                         TColor ABkColor) const;
  // Takes a single rectangle, the text's own, where the content operation takes both the cell and
  // the text bounds. No derived painter overrides it, so the text of a section is drawn alike in
  // styles that use it.
  virtual void PaintHeaderSectionText(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                      gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                      bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                                      gui::TFont* AFont, TColor ATextColor) const;
  // No colour is passed: each of the five derived painters overrides this and picks its own.
  // DrawSortTriangle takes a dark and a light colour for those that draw a two-tone arrow.
  virtual void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const;
  // Turns the sides where a cell adjoins others into the sides that get a border. The ultra-flat
  // and Office11 painters override it, so do not assume that every header cell has all four
  // borders.
  virtual TcxBorders HeaderBorderSides(TcxNeighbors ANeighbors) const;
  virtual rtl::Integer HeaderBorderWidth() const;
  // Neither this nor HeaderContentRect is overridden. HeaderBorderWidth is the value each style
  // supplies for header geometry, so the drawing and the layout must both go by it.
  virtual TRect HeaderFullRect(const TRect& R, TcxNeighbors ANeighbors, TcxBorders ABorders) const;
  virtual TRect HeaderContentRect(const TRect& R, TcxBorders ABorders) const;
  virtual bool HeaderOptionFlag() const;
  // Only the font height is needed, so the height can be worked out without a canvas. HeaderWidth
  // needs the canvas and the font because it depends on the text.
  virtual rtl::Integer HeaderHeight(rtl::Integer AFontHeight) const;
  // The width depends on the state, unlike HeaderBorderWidth. Pass the same state to this, to
  // HeaderSectionContentRect and to the drawing call, or the text is laid out for another border
  // than the one drawn.
  virtual rtl::Integer HeaderSectionBorderWidth(TcxPainterButtonState AState) const;
  virtual TRect HeaderSectionTextRect(const TRect& R, TcxPainterButtonState AState) const;
  virtual TRect HeaderSectionContentRect(const TRect& R, TcxPainterButtonState AState) const;
  virtual rtl::Integer HeaderWidth(TcxCanvas* ACanvas, TcxBorders ABorders, const std::string& AText,
                                   gui::TFont* AFont) const;
  virtual bool HeaderSortOptionFlag() const;
  // The area is the room set aside and the size is the arrow itself. Derived painters override
  // only the size, so an arrow made larger there still has to fit this shared area.
  virtual TPoint SortArrowArea() const;
  virtual TPoint SortArrowSize() const;

  // Footers.
  virtual void PaintFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, gui::TAlignment AAlignmentHorz,
                               TcxAlignmentVert AAlignmentVert, bool AMultiLine, const std::string& AText,
                               gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                               const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual TcxBorders FooterCellBorders() const;
  // The footer has its own border, and each cell in it has a border and an inset besides. Keep the
  // three apart when changing a layout, since the standard, flat, ultra-flat and themed painters
  // override each of them.
  virtual rtl::Integer FooterBorderWidth() const;
  virtual rtl::Integer FooterCellBorderWidth() const;
  virtual rtl::Integer FooterCellInset() const;
  virtual bool FooterOptionFlag() const;
  // Only Office11 changes the separator, and only its colour. Width and drawing stay with the
  // defaults in every style.
  virtual TColor FooterSeparatorColor() const;
  virtual rtl::Integer FooterSeparatorWidth() const;
  virtual void PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const;

  // Filter buttons.
  virtual void PaintFilterActivateButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                         bool AChecked) const;
  virtual void PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const;
  // AIsFilterActive is separate from the state because a drop-down button can be hot or pressed
  // whether or not its column is filtered.
  virtual void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                         bool AIsFilterActive) const;
  virtual TPoint FilterToggleButtonSize() const;
  // The ultra-flat and themed painters override this size, and Office11 takes the ultra-flat one.
  // FilterListButtonSize is overridden by none of them.
  virtual TPoint FilterDismissButtonSize() const;
  virtual TPoint FilterListButtonSize() const;
  virtual bool FilterOptionFlag() const;

  // Tabs.
  virtual void PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, const std::string& AText,
                        TcxPainterButtonState AState, bool AVertical, gui::TFont* AFont, TColor ATextColor,
                        TColor ABkColor, bool AShowPrefix = false) const;
  // ABorder is the one side to draw and ABorders the set of sides the tab has, so a whole border
  // takes one call per side. The set is needed as well because the end of a line depends on which
  // sides it meets.
  virtual void PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder, TcxBorders ABorders,
                              bool AVertical) const;
  virtual void PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const;
  // Only the themed painter overrides these two extents, so the other styles must work with the
  // same values.
  virtual rtl::Integer TabExtentA() const;
  virtual rtl::Integer TabExtentB() const;
  virtual rtl::Integer TabBorderWidth(bool AVertical) const;

  // Indicators, scroll bars, month headers, tool buttons and splitters.
  virtual void PaintIndicatorHeader(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                                    const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  // Has the same parameters as PaintIndicatorHeader, but no derived painter overrides it, while
  // the themed painter does replace the header version.
  virtual void PaintIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual bool IndicatorOptionFlag() const;
  // Each of the five derived painters overrides this. For sbpLineUp and sbpLineDown the arrow
  // follows from AHorizontal and APart together, through ScrollArrowDirection; sbpNone names no
  // part to draw.
  virtual void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                                  TcxPainterButtonState AState) const;
  // AArrows selects which arrows are drawn and AArrowIndent keeps them off the edges. The
  // standard, themed and Office11 painters override this; flat and ultra-flat use the default.
  virtual void PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText,
                                TcxNeighbors ANeighbors, const TcxViewParams& AViewParams, TcxHeaderArrows AArrows,
                                rtl::Integer AArrowIndent, const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual void PaintFrameRect(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintToolButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const;
  // AHorizontal selects the orientation, and the colours come from AViewParams and not from the
  // palette alone. Office11 inherits the ultra-flat version, and the width is the same default for
  // every style.
  virtual void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                             const TcxViewParams& AViewParams) const;
  virtual rtl::Integer SplitterWidth() const;

  // The drawing routines several operations share.
  // The three corners of an arrow triangle in R; Proportional first makes
  // R square and centred.
  static void CalcArrowPoints(const TRect& R, TPoint (&P)[3], TcxPainterArrowDirection ADirection,
                              bool AProportional);
  // Static, so it cannot ask a painter for a colour or a size: everything it draws with is passed
  // in. Callers resolve the colour first.
  static void DrawExpandCross(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor);
  // Not static, unlike the cross above, so it can ask the painter it is called on for colours that
  // suit the state. It is not virtual, so styles differ only through such calls.
  void DrawGroupChevrons(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TcxPainterButtonState AState) const;
  void DrawCross(TcxCanvas* ACanvas, const TRect& R, TColor AColor, TcxPainterButtonState AState) const;
  // The kind is one more than the image index, because ikNone takes 0. For example ikInsert is 3
  // and uses image 2, and ikFilter is 6 and uses image 5, the last of the six. ikNone would give
  // -1 and so must draw nothing.
  static void DrawIndicatorGlyph(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind);
  // The colour is an argument so that each month header can pass its own text or arrow colour.
  // haBoth is a separate value, 3, and equals haLeft | haRight (1 | 2).
  void DrawMonthArrows(TcxCanvas* ACanvas, const TRect& R, TcxHeaderArrows AArrows, rtl::Integer AArrowIndent,
                       TColor AColor) const;
  // The two colours give the triangle its lit and shaded sides. A flat arrow results when the same
  // colour is passed twice.
  void DrawSortTriangle(TcxCanvas* ACanvas, const TRect& R, TColor ADarkColor, TColor ALightColor,
                        bool AAscending) const;
  // The triangle of P filled and outlined in AColor.
  static void DrawPolygon(TcxCanvas* ACanvas, const TPoint (&P)[3], TColor AColor);
  // A caption's text as the caption cells draw it: clear brush, AFont (when
  // given) in ATextColor, enabled; the brush solid again afterwards.
  static void DrawCaptionText(TcxCanvas* ACanvas, const TRect& ATextBounds, const std::string& AText,
                              gui::TFont* AFont, TColor ATextColor, TcxDrawTextFlags AFlags);
  // The text alignment flags of a caption's four alignment arguments.
  static TcxDrawTextFlags CaptionTextFlags(gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                           bool AMultiLine, bool AShowEndEllipsis);
};

// The themed painter derives from this class, so changes here can show in themed controls. It
// inherits four drawing operations unchanged: PaintButtonEdge, PaintHeaderBorder,
// PaintHeaderSectionBorder and PaintFooterCellBorder.
class TcxStandardLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  RTL_DECLARE_CLASS(TcxStandardLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  TcxPainterStyle StyleId() const override;
  TColor PaletteColor33() const override;
  // The standard painter overrides width and drawing together for its frame, button edge, header
  // and footer. If a PaintXxx method draws another ring, raise the matching width, or the content
  // overlaps the new ring.
  rtl::Integer FrameWidth() const override;
  void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  rtl::Integer ButtonEdgeWidth(TcxPainterButtonState AState) const override;
  rtl::Integer ButtonCaptionOffset() const override;
  rtl::Integer ButtonCaptionPressShift() const override;
  void PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  void PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                          TcxPainterButtonState AState) const override;
  rtl::Integer TreeExpanderSize() const override;
  bool HotTrackButtons() const override;
  void PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
  void PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                TcxPainterButtonState AState) const override;
  void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
  rtl::Integer HeaderBorderWidth() const override;
  // Flat and ultra-flat have no counterpart and keep the default section width. Here the width can
  // differ between a pressed and a normal section.
  rtl::Integer HeaderSectionBorderWidth(TcxPainterButtonState AState) const override;
  TPoint SortArrowSize() const override;
  rtl::Integer FooterBorderWidth() const override;
  rtl::Integer FooterCellBorderWidth() const override;
  rtl::Integer FooterCellInset() const override;
  void PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                 bool AIsFilterActive) const override;
  void PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
  void PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const override;
  rtl::Integer TabBorderWidth(bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxPainterButtonState AState) const override;
  void PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText, TcxNeighbors ANeighbors,
                        const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, rtl::Integer AArrowIndent,
                        const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                     const TcxViewParams& AViewParams) const override;

 protected:
  // The two rings of a scroll-bar button: raised, or the pressed ones.
  static void DrawScrollBarBorder(TcxCanvas* ACanvas, const TRect& R, bool APressed);
};

// Derives directly from the custom painter and not from the standard one. So PaletteColor33,
// PaintGroupExpander, HeaderSectionBorderWidth and PaintMonthHeader, which the standard painter
// overrides, come from the neutral defaults here.
class TcxFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  RTL_DECLARE_CLASS(TcxFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  TcxPainterStyle StyleId() const override;
  rtl::Integer FrameWidth() const override;
  void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  rtl::Integer ButtonEdgeWidth(TcxPainterButtonState AState) const override;
  rtl::Integer ButtonCaptionOffset() const override;
  rtl::Integer ButtonCaptionPressShift() const override;
  void PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  rtl::Integer TreeExpanderSize() const override;
  bool HotTrackButtons() const override;
  void PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
  void PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                TcxPainterButtonState AState) const override;
  void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
  rtl::Integer HeaderBorderWidth() const override;
  TPoint SortArrowSize() const override;
  rtl::Integer FooterBorderWidth() const override;
  rtl::Integer FooterCellBorderWidth() const override;
  rtl::Integer FooterCellInset() const override;
  void PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                 bool AIsFilterActive) const override;
  void PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
  void PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const override;
  rtl::Integer TabBorderWidth(bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxPainterButtonState AState) const override;
  void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                     const TcxViewParams& AViewParams) const override;
};

// Office11 derives from this class and inherits whatever it does not override, among others the
// frame width, the button edge width, the tab drawing and the splitter. Check both styles after a
// change here.
class TcxUltraFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  RTL_DECLARE_CLASS(TcxUltraFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  TcxPainterStyle StyleId() const override;
  TColor FrameLineColor() const override;
  rtl::Integer FrameWidth() const override;
  void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  rtl::Integer ButtonEdgeWidth(TcxPainterButtonState AState) const override;
  TColor ButtonFaceColor(TcxPainterButtonState AState) const override;
  // Overridden together with ButtonEdgeWidth and GroupButtonEdgeWidths. The focus area must stay
  // inside the edge, so review it whenever one of those widths changes.
  TRect ButtonFocusArea(TcxCanvas* ACanvas, const TRect& R) const override;
  // The TRect holds four widths and is not a rectangle. For example {1, 1, 0, 1} means one pixel
  // at the left, top and bottom and none at the right, so taking right minus left from it gives
  // the meaningless value -1.
  TRect GroupButtonEdgeWidths(rtl::Integer AButtonCount, rtl::Integer AButtonIndex) const override;
  rtl::Integer ButtonCaptionOffset() const override;
  rtl::Integer ButtonCaptionPressShift() const override;
  TColor ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor = gui::clDefault) const override;
  TcxPainterButtonState ButtonGlyphState(TcxPainterButtonState AState) const override;
  // In a group, neighbouring buttons meet, so this must agree with GroupButtonEdgeWidths on which
  // button draws the line between them. If both drew it, the line would be doubled.
  void PaintGroupButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState, rtl::Integer AButtonCount,
                        rtl::Integer AButtonIndex, TColor ABorderColor) const override;
  void PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintGroupFrame(TcxCanvas* ACanvas, const TRect& R, bool AEmphasised, bool AHighlighted) const override;
  void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  rtl::Integer TreeExpanderSize() const override;
  bool HotTrackButtons() const override;
  void PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintHeaderInset(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                        TcxBorders ABorders, TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                        TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                        const std::string& AText, gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                        const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
  void PaintHeaderSectionBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                TcxPainterButtonState AState) const override;
  void PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                 TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                 const std::string& AText, gui::TFont* AFont, TColor ATextColor,
                                 TColor ABkColor) const override;
  void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
  // Goes with PaintHeaderBorder and HeaderBorderWidth. A side left out here must take no room in
  // the layout, and a side that is drawn must be included.
  TcxBorders HeaderBorderSides(TcxNeighbors ANeighbors) const override;
  rtl::Integer HeaderBorderWidth() const override;
  TPoint SortArrowSize() const override;
  TcxBorders FooterCellBorders() const override;
  rtl::Integer FooterBorderWidth() const override;
  rtl::Integer FooterCellBorderWidth() const override;
  rtl::Integer FooterCellInset() const override;
  void PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFooterCellBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                 bool AIsFilterActive) const override;
  TPoint FilterDismissButtonSize() const override;
  void PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
  void PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const override;
  rtl::Integer TabBorderWidth(bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxPainterButtonState AState) const override;
  void PaintToolButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                     const TcxViewParams& AViewParams) const override;

  // Added by the ultra-flat painter.
  virtual TColor ButtonBorderColor(TcxPainterButtonState AState) const;
  // This and the other colour operations added by the class are not in the custom painter's
  // interface, so they cannot be called through a TcxCustomLookAndFeelPainterClass. They are
  // virtual so that the tab drawing Office11 inherits can use its own colour.
  virtual TColor TabBorderColor() const;
  // Office11 overrides the other three added colours but not this one, so the ultra-flat value
  // serves both styles.
  virtual TColor TabDarkBorderColor() const;
  virtual TColor FrameHighlightColor() const;
};

// Keeps no theme handle of its own: it has no data members, and DrawThemedCaption receives the
// handle as an argument. Where it overrides nothing, the standard painter's drawing is used and
// not the neutral default.
class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
  RTL_DECLARE_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter)
 public:
  TcxPainterStyle StyleId() const override;
  TColor FrameLineColor() const override;
  TColor PaletteColor33() const override;
  void FillArrow(TcxCanvas* ACanvas, const TRect& R, TcxPainterArrowDirection ADirection,
                 TColor AColor) const override;
  void DrawArrowInRect(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                       TcxPainterArrowDirection ADirection, bool AFramed) const override;
  void FillButtonFace(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  rtl::Integer FrameWidth() const override;
  void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  // Only this painter has its own content rectangle for a group button. It also overrides
  // GroupButtonEdgeWidths, and the two must describe the same edges for a given count and index.
  TRect GroupButtonContentRect(const TRect& R, rtl::Integer AButtonCount, rtl::Integer AButtonIndex) const override;
  rtl::Integer ButtonEdgeWidth(TcxPainterButtonState AState) const override;
  TColor ButtonFaceColor(TcxPainterButtonState AState) const override;
  TRect ButtonFocusArea(TcxCanvas* ACanvas, const TRect& R) const override;
  TRect GroupButtonEdgeWidths(rtl::Integer AButtonCount, rtl::Integer AButtonIndex) const override;
  rtl::Integer ButtonCaptionOffset() const override;
  rtl::Integer ButtonCaptionPressShift() const override;
  TColor ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor = gui::clDefault) const override;
  // The defaults repeat those of the custom painter, because a default argument follows the static
  // type of the call. Keep them identical.
  void PaintButton(TcxCanvas* ACanvas, const TRect& R, const std::string& ACaption, TcxPainterButtonState AState,
                   bool ADrawBorder = true, TColor ABkColor = gui::clDefault,
                   TColor ATextColor = gui::clDefault) const override;
  void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  bool ExpanderFirst() const override;
  void PaintGroupExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                          TcxPainterButtonState AState) const override;
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                      TColor ABkColor = gui::clDefault) const override;
  rtl::Integer TreeExpanderSize() const override;
  rtl::Integer GroupExpanderSize() const override;
  bool HotTrackButtons() const override;
  // Overridden along with PaintGroupExpander and GroupExpanderSize. When the place or size of the
  // drawn expander changes, this test must change too, or clicks miss what the user sees.
  bool IsOverGroupExpander(const TRect& R, const TPoint& P) const override;
  rtl::Integer SmallExpanderSize() const override;
  rtl::Integer CheckFrameWidth() const override;
  // Themed check boxes can differ in size from the classic ones, so layout must ask the painter
  // and not use CheckBoxSizeOfSystem directly.
  win::SIZE CheckBoxSize() const override;
  void PaintCheckGlyph(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState, bool AChecked,
                       TColor AColor) const override;
  void PaintCheckFrame(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  // This is the only override of the radio button, and RadioButtonSize is overridden with it. The
  // two must report and draw the same size.
  void PaintRadioButton(TcxCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, TcxPainterButtonState AState,
                        bool AChecked, bool AFocused, TColor ABkColor, bool AIsDesigning = false) const override;
  win::SIZE RadioButtonSize() const override;
  void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                   TcxBorders ABorders, TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                   TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                   gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                   const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast = false) const override;
  void InvertPressedArea(TcxCanvas* ACanvas, const TRect& R) const override;
  // The themed painter replaces the whole section, so the separate content and text operations
  // matter here only where this override calls them.
  void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                          TcxBorders ABorders, TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                          TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                          const std::string& AText, gui::TFont* AFont, TColor ATextColor,
                          TColor ABkColor) const override;
  void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
  rtl::Integer HeaderBorderWidth() const override;
  // Neither this nor FooterOptionFlag is overridden by any other painter. HeaderSortOptionFlag is
  // overridden by Office11 as well.
  bool HeaderOptionFlag() const override;
  rtl::Integer HeaderSectionBorderWidth(TcxPainterButtonState AState) const override;
  TRect HeaderSectionContentRect(const TRect& R, TcxPainterButtonState AState) const override;
  bool HeaderSortOptionFlag() const override;
  TPoint SortArrowSize() const override;
  void PaintFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, gui::TAlignment AAlignmentHorz,
                       TcxAlignmentVert AAlignmentVert, bool AMultiLine, const std::string& AText, gui::TFont* AFont,
                       TColor ATextColor, TColor ABkColor,
                       const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  rtl::Integer FooterBorderWidth() const override;
  rtl::Integer FooterCellBorderWidth() const override;
  rtl::Integer FooterCellInset() const override;
  bool FooterOptionFlag() const override;
  void PaintFooterBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState,
                                 bool AIsFilterActive) const override;
  TPoint FilterToggleButtonSize() const override;
  TPoint FilterDismissButtonSize() const override;
  void PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, const std::string& AText,
                TcxPainterButtonState AState, bool AVertical, gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                bool AShowPrefix = false) const override;
  void PaintTabBorder(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
  void PaintTabsRoot(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const override;
  // These two extents go with the themed tab drawing and are overridden in no other painter.
  // Change them only together with PaintTab and PaintTabBorder.
  rtl::Integer TabExtentA() const override;
  rtl::Integer TabExtentB() const override;
  rtl::Integer TabBorderWidth(bool AVertical) const override;
  void PaintIndicatorHeader(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                            const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxPainterButtonState AState) const override;
  void PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText, TcxNeighbors ANeighbors,
                        const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, rtl::Integer AArrowIndent,
                        const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintToolButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                     const TcxViewParams& AViewParams) const override;

  // Added by the themed painter: text drawn by the theme.
  virtual void DrawThemedCaption(TcxCanvas* ACanvas, win::HTHEME ATheme, int APart, int AState,
                                 const TRect& ABounds, const TRect& ATextBounds, gui::TAlignment AAlignmentHorz,
                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                 bool AShowPrefix, const std::string& AText, gui::TFont* AFont,
                                 TColor ATextColor) const;
};

// Mostly a change of colours on top of the ultra-flat painter. Where only a colour operation is
// overridden, the inherited drawing has to ask for that colour through the virtual call; a colour
// fixed in the ultra-flat code would not change here.
class TcxOffice11LookAndFeelPainter : public TcxUltraFlatLookAndFeelPainter {
  RTL_DECLARE_CLASS(TcxOffice11LookAndFeelPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  TColor PaletteColor07() const override;
  TColor PaletteColor08() const override;
  TColor PaletteColor10() const override;
  TColor PaletteColor11() const override;
  TColor PaletteColor13() const override;
  TColor PaletteColor15() const override;
  TColor PaletteColor16() const override;
  TColor PaletteColor17() const override;
  TColor PaletteColor19() const override;
  TColor PaletteColor26() const override;
  TColor PaletteColor27() const override;
  TColor PaletteColor28() const override;
  // Replaces the ultra-flat line colour, not the custom painter's default. A qualified call to the
  // ultra-flat version still gives the older colour.
  TColor FrameLineColor() const override;
  TColor PaletteColor32() const override;
  TColor PaletteColor38() const override;
  TColor PaletteColor40() const override;
  TColor PaletteColor43() const override;
  TColor PaletteColor45() const override;

  // The only override of the caption cell. It keeps the same contract for AOnDrawBackground: when
  // the event answers True, the background must not be painted again.
  void DrawCaptionCell(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                       TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                       bool AMultiLine, bool AShowEndEllipsis, const std::string& AText, gui::TFont* AFont,
                       TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                       bool AIsFooter) const override;
  TcxPainterStyle StyleId() const override;
  // Office11 has no FrameWidth of its own, so this drawing must fit the width that the ultra-flat
  // painter returns.
  void PaintFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  TColor ButtonFaceColor(TcxPainterButtonState AState) const override;
  TColor ButtonGlyphColor(TcxPainterButtonState AState, TColor ADefaultColor = gui::clDefault) const override;
  // ButtonEdgeWidth is inherited, so the edge drawn here must not be wider than the ultra-flat one
  // for the same state.
  void PaintButtonEdge(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  void PaintTreeExpander(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
  bool ExpanderFirst() const override;
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                      TColor ABkColor = gui::clDefault) const override;
  rtl::Integer TreeExpanderSize() const override;
  rtl::Integer SmallExpanderSize() const override;
  TColor CheckFaceColor(TcxPainterButtonState AState) const override;
  void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                   TcxBorders ABorders, TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                   TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const std::string& AText,
                   gui::TFont* AFont, TColor ATextColor, TColor ABkColor,
                   const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast = false) const override;
  // HeaderBorderSides and HeaderBorderWidth are overridden too. The three form one set: which
  // sides, how wide and how they are drawn.
  void PaintHeaderBorder(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
  void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                          TcxBorders ABorders, TcxPainterButtonState AState, gui::TAlignment AAlignmentHorz,
                          TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                          const std::string& AText, gui::TFont* AFont, TColor ATextColor,
                          TColor ABkColor) const override;
  // SortArrowSize is inherited from the ultra-flat painter, so this arrow has to fit that size.
  void PaintSortArrow(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
  TcxBorders HeaderBorderSides(TcxNeighbors ANeighbors) const override;
  rtl::Integer HeaderBorderWidth() const override;
  bool HeaderSortOptionFlag() const override;
  TColor FooterSeparatorColor() const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxPainterButtonState AState) const override;
  void PaintMonthHeader(TcxCanvas* ACanvas, const TRect& ABounds, const std::string& AText, TcxNeighbors ANeighbors,
                        const TcxViewParams& AViewParams, TcxHeaderArrows AArrows, rtl::Integer AArrowIndent,
                        const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  // No other painter overrides this one, so the other four share the default frame rectangle.
  void PaintFrameRect(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintToolButton(TcxCanvas* ACanvas, const TRect& R, TcxPainterButtonState AState) const override;
  TColor ButtonBorderColor(TcxPainterButtonState AState) const override;
  TColor TabBorderColor() const override;
  TColor FrameHighlightColor() const override;

  // Added by the Office11 painter: the colours of its header cells.
  virtual TColor HeaderEdgeColor() const;
  // Like HeaderEdgeColor, this is declared first in this class and cannot be reached through the
  // general class reference. Being virtual, these header colours can be replaced by a painter
  // derived from Office11 without its redrawing the cells.
  virtual TColor HeaderBottomColor() const;
  virtual TColor HeaderLeftColor() const;
  virtual TColor HeaderTopColor() const;
};

// --------------------------------------------------- shared painter resources

// The kind of look a painter style draws in.
TcxLookAndFeelKind StyleToLookAndFeelKind(TcxPainterStyle AStyle);

// The 128 radio-button glyphs, built at run time from the shape of the
// system's flat radio glyph and recoloured per kind and state.
class TcxRadioButtonImageList : public rtl::TObject {
  // The three Boolean inputs of a slot give 2 x 2 x 2 = 8 combinations, so the 128 glyphs leave 16
  // places for the pairs of state and kind.
  RTL_DECLARE_CLASS(TcxRadioButtonImageList, rtl::TObject)
 public:
  // The glyph's slot: state, checked, kind, designing and focused.
  static rtl::Integer ImageSlot(TcxPainterButtonState AButtonState, bool AChecked, bool AFocused,
                                TcxLookAndFeelKind AKind, bool AIsDesigning);
  // Not static, unlike ImageSlot, which depends on its arguments alone. The parameters run state,
  // checked, focused, kind, designing; the Booleans convert freely into each other, so a swapped
  // pair compiles.
  rtl::Integer ImageIndexOf(TcxPainterButtonState AButtonState, bool AChecked, bool AFocused,
                            TcxLookAndFeelKind AKind, bool AIsDesigning) const;
  // Through the glyph's mask onto the canvas with clDefault, else onto a
  // cell of ABkColor copied opaque.
  void DrawImage(TcxCanvas* ACanvas, rtl::Integer X, rtl::Integer Y, TcxPainterButtonState AButtonState,
                 bool AChecked, bool AFocused, TColor ABkColor, TcxLookAndFeelKind AKind,
                 bool AIsDesigning = false);
  // The size comes from the measured system glyph and is not a constant, so layout code must ask
  // for it.
  win::SIZE ImageSize() const;
  // The colours are stored in the glyph pixels, so a change of the system colours shows only after
  // the glyphs are built again.
  void Rebuild();
  // Returns the list's own pointer, not a copy, and null before the images exist. The caller must
  // not free it.
  gui::TCustomImageList* Images() const { return FImages; }
  // Needed for drawing with clDefault, where the pixels outside the ring must leave the canvas
  // untouched. As with Images, the caller does not own the bitmap.
  gui::TBitmap* GlyphMask() const { return FGlyphMask; }

  // The colours of pattern values 0 to 6 (outside, the two halves of both
  // rings, body, dot) of one glyph, as 32-bit DIB pixels.
  static void FillRadioColorMap(uint32_t (&AMap)[7], TcxLookAndFeelKind AKind, TcxPainterButtonState AButtonState,
                                bool AChecked, bool AFocused, bool AIsDesigning);

 protected:
  // Set-up and clean-up go through these virtual overrides and not through a C++ constructor and
  // destructor.
  void Construct() override;
  void Destruct() override;

 private:
  // Colours go in as 32-bit DIB pixels, which hold blue in the lowest byte, whereas a Windows
  // colour value holds red there. Pure red is 0x0000FF as a colour value and 0xFF0000 as a pixel,
  // so the two ends must be swapped when the map is filled.
  void BuildImages();
  gui::TBitmap* FGlyphMask = nullptr;
  gui::TCustomImageList* FImages = nullptr;
};

// The measured shape of the system's radio glyph.
struct TcxRadioMetrics {
  // The cell is the full image and may be larger than the radio button's outline in it. Width()
  // and Height() describe the outline, so do not use them as the size of the cell.
  rtl::Integer CellWidth = 0, CellHeight = 0;
  // The starting value marks an outline not yet measured. Width() then gives 0 - (-1) = 1 and not
  // 0, so a test for a width of zero does not detect it.
  TRect Outline{-1, -1, 0, 0};
  TRect Dot;
  // Pattern values 0 to 6, Height rows of Width cells.
  std::vector<std::vector<uint8_t>> Pattern;
  // The right side is exclusive, so no 1 is added: an outline from left 1 to right 13 is 12 cells
  // wide. Pattern columns therefore run from 0 to Width() - 1 and do not start at Outline.left.
  rtl::Integer Width() const { return Outline.right - Outline.left; }
  // Calculated from Outline on each call, while Pattern has a stored size. Code that changes
  // Outline must size Pattern again to match.
  rtl::Integer Height() const { return Outline.bottom - Outline.top; }
};
// Returns a const reference, so the one measurement is shared and callers cannot alter it. The
// glyph images are built from this shape, so it has to be available before they are.
const TcxRadioMetrics& RadioMetrics();

// The shared glyph list, made and built on first demand.
TcxRadioButtonImageList* GetRadioButtonImages();
// The system check-box size, measured at start-up.
win::SIZE CheckBoxSizeOfSystem();
// The six indicator glyphs (5 x 9).
gui::TCustomImageList* cxIndicatorImages();
// The 8 x 8 page-area patterns: normal, and pressed.
gui::TBitmap* cxScrollBarPattern(bool APressed);
// Paints the patterns again in the present system colours (made at first).
void MakeScrollBarPatterns();
// The pin glyphs, loaded for the life of the process.
gui::TBitmap* cxAutoHideBitmap(bool AOn);

// Run this before anything asks for CheckBoxSizeOfSystem, since that size is measured at start-up.
// The radio glyph list needs no such care, as it is made on first demand.
void InitializecxLookAndFeelPainters();
// The counterpart of the initialisation, so call it once and only after painting has ended. The
// pin glyphs are kept for the life of the process.
void FinalizecxLookAndFeelPainters();

}  // namespace editors
