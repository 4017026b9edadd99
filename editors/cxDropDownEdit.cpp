/*
 * Sizes, places, paints and resizes the popup windows that drop down from edit controls, and holds
 * and registers the settings of popup edits and combo boxes. AutoSizeToControls gives a popup its
 * size and CalcPosition picks the corner for the size grip. The view info turns window size, grip
 * corner and style flags into rectangles that painting and mouse handling read, so the layout must
 * be recalculated after one of them changes. A drag keeps its state in gSizing, shared by all
 * popups, and moves an outline on the screen while the window stays put until the release. User
 * events can free the editor together with its popup, so several methods check a TObjectWatch
 * before touching the window again.
 */
#include "editors/cxDropDownEdit.h"

#include <algorithm>
#include <cstdint>

#include "editors/cxEditUtils.h"
#include "editors/cxFilterControlUtils.h"
#include "editors/cxSetterUtils.h"
#include "editors/cxTextEditControlProps.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(editors::TcxCustomEditPopupWindowViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditPopupWindow)
RTL_IMPLEMENT_CLASS(editors::TcxCustomDropDownEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxFilterDropDownEditHelper)
RTL_IMPLEMENT_CLASS(editors::TcxPopupEditPopupWindowViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxPopupEditPopupWindow)
RTL_IMPLEMENT_CLASS(editors::TcxCustomPopupEditProperties)
RTL_IMPLEMENT_CLASS(editors::TcxPopupEditProperties)

namespace editors {

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomDropDownEditProperties, TcxEditStyle, TcxCustomDropDownEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)
const rtl::TClassInfo* TcxCustomDropDownEditProperties::ContainerClass() {
  return &TcxCustomDropDownEdit::StaticClass();
}
CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomPopupEditProperties, TcxEditStyle, TcxCustomDropDownEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)
const rtl::TClassInfo* TcxCustomPopupEditProperties::ContainerClass() { return &TcxPopupEdit::StaticClass(); }
CX_IMPLEMENT_EDIT_PROPERTIES(TcxPopupEditProperties, TcxEditStyle, TcxCustomDropDownEditViewData,
                             TcxCustomTextEditViewInfo, TcxTextEditPropertiesValues)

using rtl::Integer;

namespace {

// Part numbers of the Windows visual styles: this one belongs to the window class and is used with
// tcWindow.
constexpr int WP_CLOSEBUTTON = 18;
// The size box of the scroll bar class, used with tcScrollBar.
constexpr int SBP_SIZEBOX = 10;
// Pixels kept free at the right and bottom of the window for the shadow. They count in Width and
// Height, so code that needs the visible frame takes them off first.
constexpr Integer ShadowSize = 3;

// One popup is sized at a time.
struct TSizingState {
  // True from a mouse press on a sizing area until the release, the loss of the capture or the
  // closing of the popup.
  bool Sizing = false;
  // The cursor was set by hovering over a sizing area.
  bool Hover = false;
  // The sides that follow the mouse: -1 is the left or top side, 1 the right or bottom side, 0
  // none.
  Integer DX = 0, DY = 0;
  // Distance from the grabbed point to the moving side. In a popup 200 wide grabbed at X = 195 for
  // its right side, GX is 5, and SizingMove gets the 195 back as 200 - 5.
  Integer GX = 0, GY = 0;
  // The last rectangle given to DrawSizingOutline that was not empty, with the shadow included.
  // EndSizing makes it the window's bounds.
  TRect LastRect;
  // The outline now on the screen, in screen coordinates, with the number
  // of its nested rectangles.
  TRect Outline;
  // Kept with the outline because erasing has to invert exactly the rectangles that were drawn.
  Integer OutlineDepth = 0;
};
// One instance serves all popup windows, so a closing popup has to reset it before the next one
// reads it.
TSizingState gSizing;

// A rectangle with swapped sides counts as empty too, which lets callers shrink one without
// checking first.
bool IsEmpty(const TRect& R) { return R.right <= R.left || R.bottom <= R.top; }
// The right and bottom sides are outside, so an empty rectangle contains no point and an absent
// button or grip needs no extra test.
bool Contains(const TRect& R, Integer X, Integer Y) { return X >= R.left && X < R.right && Y >= R.top && Y < R.bottom; }

// Equal signs mean the top left or bottom right corner, which share one diagonal: (1, 1) and (-1,
// -1) give crSizeNWSE, while (-1, 1) gives crSizeNESW.
gui::TCursor SizingCursor(Integer DX, Integer DY) {
  if (DX != 0 && DY != 0) return DX == DY ? gui::crSizeNWSE : gui::crSizeNESW;
  if (DX != 0) return gui::crSizeWE;
  if (DY != 0) return gui::crSizeNS;
  return gui::crDefault;
}

// Gives a zero size when no theme handle can be had. Callers that take the larger of this and
// their own value then keep their own.
win::SIZE ThemedPartSize(TdxThemeClass AClass, int APart) {
  win::SIZE s{};
  if (win::HTHEME theme = AcquireThemeHandle(AClass)) GetThemePartSize(theme, nullptr, APart, 1, win::TS_TRUE, &s);
  return {s.cx, s.cy};
}

// The larger of a horizontal scroll bar's height and a caption button's height, so that both the
// grip and the close button find room in the panel.
Integer BasePanelHeight() {
  return std::max(win::GetSystemMetrics(win::SM_CYHSCROLL), win::GetSystemMetrics(win::SM_CYSIZE));
}

// Draws nested one-pixel focus rectangles, each one pixel further in. Focus rectangles are drawn
// by inverting, so the same call a second time restores the screen. A small rectangle stops early:
// 10 by 3 with depth 4 gives two rectangles, since the third would have a negative height.
void DrawOutlineRects(const TRect& R, Integer Depth) {
  gui::TCanvas* canvas = GetScreenCanvas()->Canvas();
  TRect r = R;
  for (Integer i = 0; i < Depth && !IsEmpty(r); ++i) {
    canvas->DrawFocusRect(r);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
}

}  // namespace

// ---------------------------------------------------------------- view info

Integer TcxCustomEditPopupWindowViewInfo::FrameWidth() const {
  // Indexed by the numeric value of FrameStyle, as is the table in ClientEdgeWidth, so both tables
  // depend on the order of that enum. A themed popup has a one-pixel frame whatever its style.
  static constexpr Integer widths[] = {0, 1, 4, 2};
  return Themed ? 1 : widths[FrameStyle];
}

Integer TcxCustomEditPopupWindowViewInfo::ClientEdgeWidth() const {
  static constexpr Integer widths[] = {0, 2, 2, 1};
  // Tested before the theme, so a popup without a client edge adds nothing in any style.
  if (!HasClientEdge) return 0;
  return Themed ? 2 : widths[FrameStyle];
}

// Raises the base height to fit the themed close button and size box. With a base of 17, a button
// 21 high and a box 15 high the panel is 21 high. Without a panel, a theme flag or a theme handle
// the base height stands.
Integer TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  Integer h = BasePanelHeight();
  if (HasPanel && Themed && AcquireThemeHandle(tcWindow)) {
    h = std::max<Integer>(h, ThemedPartSize(tcWindow, WP_CLOSEBUTTON).cy);
    h = std::max<Integer>(h, ThemedPartSize(tcScrollBar, SBP_SIZEBOX).cy);
  }
  return h;
}

// Fills R with the thickness of the border on each side, not with a rectangle. A frame of 4
// without client edge, with a shadow and an 18-pixel panel at the bottom that needs no line, gives
// left 4, top 4, right 7 and bottom 25. It also sets PanelHeight and SizingBandWidth, so it has to
// run before code that reads those.
void TcxCustomEditPopupWindowViewInfo::GetBorderExtents(TRect& R) {
  const Integer w = FrameWidth() + ClientEdgeWidth();
  R = {w, w, w, w};
  if (ShadowShown) {
    R.right += ShadowSize;
    R.bottom += ShadowSize;
  }
  if (HasPanel) {
    // The panel lies on the side of the grip, so a change of GripCorner moves the band from one
    // side to the other; the sum of top and bottom stays the same.
    PanelHeight = GetSysPanelHeight();
    // The extra pixel is the room for the line between the client area and the panel.
    const Integer band = PanelHeight + (Themed || FrameStyle == epbsSingle ? 1 : 0);
    (GripAtTop() ? R.top : R.bottom) += band;
  } else {
    PanelHeight = 0;
  }
  // Set with or without a panel, because a resizable popup can also be dragged by its frame.
  SizingBandWidth = BasePanelHeight();
}

// Works out all rectangles relative to the window's own top left corner. ControlRect, GripCorner,
// CloseBoxState and the style flags have to be set before the call, since the results are stored
// and not updated when one of them changes.
void TcxCustomEditPopupWindowViewInfo::CalculateLayout() {
  TRect e;
  GetBorderExtents(e);
  const TRect b = {0, 0, ControlRect.right - ControlRect.left, ControlRect.bottom - ControlRect.top};
  ClientArea = {b.left + e.left, b.top + e.top, b.right - e.right, b.bottom - e.bottom};
  // With a panel the client edge surrounds the client area alone, and the grip and close button
  // sit right inside the frame, so just the frame is taken off. Without a panel the client edge is
  // taken off as well and becomes part of the band that HitTestSizing treats as frame.
  const Integer inner = FrameWidth() + (HasPanel ? 0 : ClientEdgeWidth());
  InnerBounds = {b.left + inner, b.top + inner, b.right - inner, b.bottom - inner};
  if (ShadowShown) {
    InnerBounds.right -= ShadowSize;
    InnerBounds.bottom -= ShadowSize;
  }
  // The theme handle is checked besides the flag, because a theme may be missing for this class
  // even when Themed is set.
  const bool themedBox = HasPanel && Themed && AcquireThemeHandle(tcWindow);
  static constexpr Integer themeStates[] = {0, 1, 2, 3, 4};
  // Zero means that the button is not drawn by the theme; DrawCloseButton tests for it.
  CloseBoxThemeState = themedBox ? themeStates[CloseBoxState] : 0;
  // Cleared before the early return, so that a popup that has lost its panel, grip or button keeps
  // no stale rectangle that could still be hit or painted.
  GripRect = GripHitRect = CloseBoxRect = TRect{};
  if (!HasPanel) return;
  const Integer base = GetSysPanelHeight();
  if (Resizable) {
    // The hit area is a square two pixels smaller than the panel, enlarged below when the themed
    // size box needs more.
    Integer w = base - 2, h = base - 2;
    if (Themed && AcquireThemeHandle(tcScrollBar)) {
      const win::SIZE box = ThemedPartSize(tcScrollBar, SBP_SIZEBOX);
      // The two added pixels are lost again when the outer sides of GripRect move in. A box 13
      // wide gives a hit area of at least 15 and a grip of at least 13.
      w = std::max<Integer>(w, box.cx + 2);
      h = std::max<Integer>(h, box.cy + 2);
    }
    const Integer left = GripAtLeft() ? InnerBounds.left : InnerBounds.right - w;
    const Integer top = GripAtTop() ? InnerBounds.top : InnerBounds.bottom - h;
    // The hit area reaches the inside of the frame at the corner, while the painted grip keeps two
    // pixels away from it. A press in that gap still starts a drag.
    GripHitRect = {left, top, left + w, top + h};
    GripRect = GripHitRect;
    // The two outer sides move in.
    if (GripAtLeft()) GripRect.left += 2; else GripRect.right -= 2;
    if (GripAtTop()) GripRect.top += 2; else GripRect.bottom -= 2;
  }
  if (HasCloseButton) {
    // The painted button is a square four pixels smaller than the panel; a themed button takes the
    // size of its part.
    win::SIZE size{base - 4, base - 4};
    if (themedBox) size = ThemedPartSize(tcWindow, WP_CLOSEBUTTON);
    const Integer inset = themedBox ? 1 : 3;
    // The button goes to the end of the panel away from the grip, so the two change places when
    // the grip moves from right to left.
    const Integer left = GripAtLeft() ? InnerBounds.right - inset - size.cx : InnerBounds.left + inset;
    Integer top;
    // The themed button is centred in the panel: with a panel of 21 and a button 15 high the gap
    // is 3. The painted one keeps two pixels from the frame.
    if (themedBox)
      top = GripAtTop() ? InnerBounds.top + (PanelHeight - size.cy) / 2
                        : InnerBounds.bottom - (PanelHeight - size.cy) / 2 - size.cy;
    else
      top = GripAtTop() ? InnerBounds.top + 2 : InnerBounds.bottom - 2 - size.cy;
    CloseBoxRect = {left, top, left + size.cx, top + size.cy};
  }
}

// Leaves the sides to move in SizingDX and SizingDY and tells whether the point is on a sizing
// area. It may return true with both at zero, for a point on a stretch of the frame away from the
// grip's sides; SizingCursor then gives the default cursor and a drag from there changes nothing.
bool TcxCustomEditPopupWindowViewInfo::HitTestSizing(Integer X, Integer Y) {
  SizingDX = SizingDY = 0;
  const TRect b = {0, 0, ControlRect.right - ControlRect.left, ControlRect.bottom - ControlRect.top};
  if (!Resizable || !Contains(b, X, Y)) return false;
  // Has to come before the InnerBounds test: the grip lies inside those bounds and would be turned
  // away there.
  if (Contains(GripHitRect, X, Y)) {
    SizingDX = GripAtLeft() ? -1 : 1;
    SizingDY = GripAtTop() ? -1 : 1;
    return true;
  }
  // What remains after this test is the band between the inner bounds and the window's edge.
  if (Contains(InnerBounds, X, Y)) return false;
  // On the frame band: only the two sides that meet at the grip resize.
  if (X < SizingBandWidth && GripAtLeft()) SizingDX = -1;
  else if (X >= b.right - SizingBandWidth && !GripAtLeft()) SizingDX = 1;
  // Tested apart from the horizontal side, so a point near the grip's corner on the frame moves
  // both sides, as the grip itself does.
  if (Y < SizingBandWidth && GripAtTop()) SizingDY = -1;
  else if (Y >= b.bottom - SizingBandWidth && !GripAtTop()) SizingDY = 1;
  return true;
}

// Draws the frame from the outside in and leaves in R what is inside it, which DrawBackground uses
// to place the client edge and the panel. A themed or epbsSingle frame takes one pixel,
// epbsFrame3D takes four, and the remaining path two.
void TcxCustomEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) {
  const auto shrink = [&R] { R = {R.left + 1, R.top + 1, R.right - 1, R.bottom - 1}; };
  if (Themed || FrameStyle == epbsSingle) {
    ACanvas->FrameSides(R, gui::clBtnText);
    shrink();
    return;
  }
  ACanvas->DrawBorderSides(R, gui::cl3DLight, gui::cl3DDkShadow);
  shrink();
  ACanvas->DrawBorderSides(R, gui::clBtnHighlight, gui::clBtnShadow);
  // Two more rings. Their colours depend on the client edge: with one they are flat, without one
  // they form a sunken bevel of their own.
  if (FrameStyle == epbsFrame3D) {
    shrink();
    ACanvas->FrameSides(R, HasClientEdge ? gui::clInactiveBorder : gui::clBtnFace);
    shrink();
    if (HasClientEdge)
      ACanvas->FrameSides(R, gui::clBtnFace);
    else
      ACanvas->DrawBorderSides(R, gui::clBtnShadow, gui::clBtnHighlight);
  }
  shrink();
}

// Paints from the outside in: shadow, frame, panel line, client edge, grip and button, and last
// the plain areas. The grip and button are cut out of the clip region after they are drawn,
// because the fill of the panel band would otherwise cover them.
void TcxCustomEditPopupWindowViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  TRect r = {0, 0, ControlRect.right - ControlRect.left, ControlRect.bottom - ControlRect.top};
  if (ShadowShown) {
    // The frame has to be drawn without the shadow strips, so the rectangle shrinks before
    // DrawPopupBorder sees it.
    r.right -= ShadowSize;
    r.bottom -= ShadowSize;
    DrawShadowBands(ACanvas, r);
  }
  DrawPopupBorder(ACanvas, r);
  const TRect insideFrame = r;
  const bool panelLine = HasPanel && (FrameStyle == epbsSingle || Themed);
  if (HasPanel && (FrameStyle == epbsSingle || CloseBoxThemeState != 0)) {
    TRect c = ClientArea;
    // ClientArea lies inside the client edge, so it is widened to the outside of the edge first;
    // the line then runs along the edge and not through it.
    if (HasClientEdge) {
      const Integer w = ClientEdgeWidth();
      c = {c.left - w, c.top - w, c.right + w, c.bottom + w};
    }
    const TRect line = GripAtTop() ? TRect{c.left, c.top - 1, c.right, c.top} : TRect{c.left, c.bottom, c.right, c.bottom + 1};
    ACanvas->SetBrushColor(gui::clBtnText);
    ACanvas->FillArea(line);
  }
  if (HasClientEdge) {
    TRect e = r;
    // The client edge ends where the panel begins, so the panel and its line are taken off on the
    // grip's side. With a bottom of 200, a panel of 18 and a line, the edge ends at 181.
    if (HasPanel) (GripAtTop() ? e.top : e.bottom) += (GripAtTop() ? 1 : -1) * (PanelHeight + (panelLine ? 1 : 0));
    ACanvas->DrawBorderSides(e, gui::clBtnShadow, gui::clBtnHighlight);
    // The second ring makes the edge two pixels wide. epbsFlat without a theme stays at one ring.
    if (FrameStyle != epbsFlat || Themed) {
      e = {e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
      ACanvas->DrawBorderSides(e, gui::cl3DDkShadow, gui::cl3DLight);
    }
  }
  if (HasPanel) {
    if (Resizable) {
      DrawSizeGrip(ACanvas);
      ACanvas->ExcludeFromClip(GripRect);
    }
    if (!IsEmpty(CloseBoxRect)) {
      DrawCloseButton(ACanvas);
      ACanvas->ExcludeFromClip(CloseBoxRect);
    }
  }
  ACanvas->SetBrushColor(gui::clBtnFace);
  ACanvas->FillArea(ClientArea);
  if (HasPanel) {
    // Starts from the inside of the frame, not from ClientArea, so the band spans the full width
    // between the frame's sides.
    TRect band = insideFrame;
    if (GripAtTop())
      band.bottom = band.top + PanelHeight;
    else
      band.top = band.bottom - PanelHeight;
    ACanvas->FillArea(band);
  }
}

// The grip's lines point into its corner: the glyph is mirrored for a left
// or a top corner.
void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas* ACanvas) {
  // Clears the whole grip first, since the glyph may be smaller than GripRect.
  ACanvas->SetBrushColor(gui::clBtnFace);
  ACanvas->FillArea(GripRect);
  win::SIZE size{win::GetSystemMetrics(win::SM_CXVSCROLL), win::GetSystemMetrics(win::SM_CYHSCROLL)};
  const bool themed = Themed && AcquireThemeHandle(tcScrollBar);
  if (themed) {
    const win::SIZE box = ThemedPartSize(tcScrollBar, SBP_SIZEBOX);
    // The two pixels added here are taken off again below, so a themed glyph keeps the size of its
    // part.
    size = {box.cx + 2, box.cy + 2};
  }
  TRect g;
  // The glyph is pushed into the corner that the grip belongs to.
  g.left = GripAtLeft() ? GripRect.left : GripRect.right - size.cx;
  g.top = GripAtTop() ? GripRect.top : GripRect.bottom - size.cy;
  g.right = g.left + size.cx;
  g.bottom = g.top + size.cy;
  // Trims the sides that face the inside of the popup, so the glyph stays in its corner.
  if (GripAtLeft()) g.right -= 2; else g.left += 2;
  if (GripAtTop()) g.bottom -= 2; else g.top += 2;
  const Integer w = g.right - g.left, h = g.bottom - g.top;
  // Metrics too small for a glyph leave just the cleared background, and no bitmap is made with a
  // zero or negative size.
  if (w <= 0 || h <= 0) return;
  // The glyph is drawn into a bitmap in its usual bottom right form, so that the copy below can
  // mirror it for the other corners. The guard frees the bitmap however the method ends.
  gui::TBitmap* glyph = rtl::Create<gui::TBitmap>();
  rtl::TFinally freeGlyph([glyph] { glyph->Free(); });
  glyph->SetWidth(w);
  glyph->SetHeight(h);
  glyph->Canvas()->Brush()->SetColor(gui::clBtnFace);
  glyph->Canvas()->FillRect(TRect{0, 0, w, h});
  win::RECT gr{0, 0, w, h};
  if (themed)
    DrawThemeBackground(AcquireThemeHandle(tcScrollBar), glyph->Canvas()->Handle(), SBP_SIZEBOX, 1, &gr);
  else
    win::DrawFrameControl(glyph->Canvas()->Handle(), &gr, win::DFC_SCROLL, win::DFCS_SCROLLSIZEGRIP);
  const bool mirrorX = GripAtLeft(), mirrorY = GripAtTop();
  // StretchBlt mirrors when the destination size has another sign than the source size. The copy
  // then has to start at the opposite side: a glyph 15 wide with its left at 4 is copied from x =
  // 19 with a width of -15.
  win::StretchBlt(ACanvas->Handle(), mirrorX ? g.right : g.left, mirrorY ? g.bottom : g.top, mirrorX ? -w : w,
                  mirrorY ? -h : h, glyph->Canvas()->Handle(), 0, 0, w, h, win::SRCCOPY);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas* ACanvas) {
  // Without a theme state the look and feel painter chosen by RecalculateViewInfo draws the
  // button.
  if (CloseBoxThemeState == 0) {
    PainterForKind(Themed, CloseBoxPainterKind)->PaintFilterCloseButton(ACanvas, CloseBoxRect, CloseBoxState);
    return;
  }
  win::HTHEME theme = AcquireThemeHandle(tcWindow);
  // A part with transparent pixels would show whatever was there before, so the button's
  // background is filled first.
  if (IsThemeBackgroundPartiallyTransparent(theme, WP_CLOSEBUTTON, CloseBoxThemeState)) {
    ACanvas->SetBrushColor(gui::clBtnFace);
    ACanvas->FillArea(CloseBoxRect);
  }
  const win::RECT r{CloseBoxRect.left, CloseBoxRect.top, CloseBoxRect.right, CloseBoxRect.bottom};
  DrawThemeBackground(theme, ACanvas->Handle(), WP_CLOSEBUTTON, CloseBoxThemeState, &r);
}

// ------------------------------------------------------------------ window

TcxCustomEditPopupWindowViewInfo* TcxCustomEditPopupWindow::ViewInfo() const {
  // The cast is not checked: a popup of this class has to have a view info derived from
  // TcxCustomEditPopupWindowViewInfo.
  return static_cast<TcxCustomEditPopupWindowViewInfo*>(PopupViewInfo());
}

// Null when there is no owner control or when the owner does not implement the interface, so
// callers test the result.
TcxEditPopupWindowOwner* TcxCustomEditPopupWindow::Editor() const {
  return dynamic_cast<TcxEditPopupWindowOwner*>(OwnerControl());
}

// Answers from the shared state, so it tells whether any popup is being dragged, not just this
// one.
bool TcxCustomEditPopupWindow::Sizing() const { return gSizing.Sizing; }

void TcxCustomEditPopupWindow::Popup(gui::TWinControl* AFocusedControl) {
  // The editor's OnFinalizePopup may free the editor, with this popup and
  // the control to focus.
  const rtl::TObjectWatch popup(this);
  const rtl::TObjectWatch focused(AFocusedControl);
  // An owner that is hidden or disabled is told to drop the popup first. If this window survives
  // that, the inherited Popup still runs, and a focus control that was freed meanwhile is passed
  // on as null.
  if ((!IsOwnerVisible() || !IsOwnerEnabled()) && Editor()) Editor()->DeinitPopup();
  if (popup.Alive()) inherited::Popup(focused.Alive() ? AFocusedControl : nullptr);
}

bool TcxCustomEditPopupWindow::AdjustToWorkArea() { return Editor() ? Editor()->PopupFitsToWorkArea() : true; }

// The extents are thicknesses, so the right and bottom ones are subtracted from the rectangle's
// sides.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
  TRect e;
  ViewInfo()->GetClientExtents(e);
  Rect = {Rect.left + e.left, Rect.top + e.top, Rect.right - e.right, Rect.bottom - e.bottom};
}

// Has to be called after a change of size, grip corner or close box state. The painter kind may be
// set after the layout because CalculateLayout does not read it.
void TcxCustomEditPopupWindow::RecalculateViewInfo() {
  ViewInfo()->ControlRect = {0, 0, Width(), Height()};
  ViewInfo()->CalculateLayout();
  if (Editor()) ViewInfo()->CloseBoxPainterKind = Editor()->PopupControlLookAndFeelKind();
}

void TcxCustomEditPopupWindow::SendCharToFocused(char Ch) {
  // The detour over uint8_t keeps a character above 127 from being sign extended: 0xE9 arrives as
  // 0xE9 and not as a large value with its high bits set. With no focused window in this thread
  // nothing is sent.
  if (win::HWND focus = win::GetFocus()) win::SendMessageA(focus, win::WM_CHAR, win::WPARAM(uint8_t(Ch)), 0);
}

// Reads the close button and grip rectangles from the last layout, so the layout has to be
// current. Borders of 8 by 26 with a button 17 wide and a grip area 19 wide give 8 + 17 + 19 + 10
// = 54 by 26.
void TcxCustomEditPopupWindow::GetMinSize(win::SIZE& Size) {
  TRect e;
  ViewInfo()->GetClientExtents(e);
  Size = {e.left + e.right, e.top + e.bottom};
  if (Resizable() && HasPanel()) {
    const TRect& close = ViewInfo()->CloseBoxRect;
    const TRect& grip = ViewInfo()->GripHitRect;
    Size.cx += (close.right - close.left) + (grip.right - grip.left) + 10;
  }
}

void TcxCustomEditPopupWindow::CalcPosition(TPoint& P) {
  // The editor may have moved since the last popup, and the inherited placement works from the
  // anchor bounds, so they are refreshed first.
  if (Editor()) SetAnchorBounds(Editor()->PopupOwnerRect());
  inherited::CalcPosition(P);
  TRect o, a;
  OwnerScreenBounds(o);
  GetWorkAreaAtPoint(P, a);
  // In 64 bits: the editor's rectangle, and so the place, may lie at int's
  // limits.
  const int64_t right = int64_t(P.x) + Width(), bottom = int64_t(P.y) + Height();
  // True when the popup should grow to the left. It ends at the owner's right side by alignment
  // and was not pushed against the work area's left side, or it ends where the owner begins, or it
  // was pushed against the work area's right side. With an owner from 700 to 800 and right
  // alignment, a popup 250 wide starts at 550 and ends at 800, so its grip goes to the left.
  const bool left = (AlignHorz() == 2 && right == o.right && P.x > a.left) || right == o.left ||
                    (right == a.right && P.x < o.right);
  // The same three cases for the height. A popup 200 high at 500 over an owner whose top is 700
  // ends at 700 and counts as above.
  const bool above = (AlignVert() == 2 && bottom == o.bottom && P.y > a.top) || bottom == o.top ||
                     (bottom == a.bottom && P.y < o.bottom);
  // The grip goes to the corner away from the editor.
  ViewInfo()->GripCorner = left ? (above ? pgcTopLeft : pgcBottomLeft) : (above ? pgcTopRight : pgcBottomRight);
  // The window's bottom rows are shadow. Moving the window down by them makes the visible frame,
  // not the shadow, touch the editor; UpdateWindowShape cuts out the part that then lies over the
  // editor.
  if (ShadowShown() && above) P.y = cxHeldInInt(int64_t(P.y) + ShadowSize);
  // The new grip corner moves the panel, the grip and the close button.
  RecalculateViewInfo();
}

void TcxCustomEditPopupWindow::AutoSizeToControls() {
  // The corner is not settled yet, so a fixed one stands in until CalcPosition chooses. The size
  // does not depend on it, because the panel adds the same height at the top or at the bottom.
  ViewInfo()->GripCorner = pgcBottomRight;
  TcxEditPopupWindowOwner* editor = Editor();
  if (editor) SetAnchorBounds(editor->PopupOwnerRect());
  TRect e;
  ViewInfo()->GetClientExtents(e);
  // GetMinSize reads the close button and grip rectangles, so the layout has to be done before it
  // is called.
  RecalculateViewInfo();
  win::SIZE m;
  GetMinSize(m);
  const win::SIZE c = editor ? editor->PopupContentSize() : win::SIZE{};
  Integer w, h;
  // Width comes from the content plus the borders, else from the preferred width, and with a
  // preferred width of 0 from the editor. An anchor from 100 to 260 gives 160, which a minimum
  // width of 200 raises to 200 if the popup is resizable.
  if (FAutoSizeToContent)
    w = e.left + e.right + c.cx;
  else
    w = FPreferredWidth != 0
            ? FPreferredWidth
            : cxHeldInInt(int64_t(AnchorBounds().right) - AnchorBounds().left);
  if (Resizable() && FMinPopupWidth > 0) w = std::max(w, FMinPopupWidth);
  if (FAutoSizeToContent)
    h = e.top + e.bottom + c.cy;
  else
    h = FPreferredHeight > 0 ? FPreferredHeight : std::max(FMinPopupHeight, m.cy);
  if (Resizable() && FMinPopupHeight > 0) h = std::max(h, FMinPopupHeight);
  // The minimum size applies last and in all cases, so the borders and the panel's controls find
  // room even in a popup that cannot be resized.
  SetBounds(Left(), Top(), std::max(w, m.cx), std::max(h, m.cy));
}

// Changes the proposed size in place to one that is allowed. The result is false just when the
// popup was freed during the call; a refused size is reported by handing back the current one.
bool TcxCustomEditPopupWindow::CanResize(Integer& NewWidth, Integer& NewHeight) {
  if (!Resizable() || (NewWidth == Width() && NewHeight == Height())) return true;
  win::SIZE m;
  GetMinSize(m);
  if (FMinPopupWidth > 0) m.cx = std::max(m.cx, FMinPopupWidth);
  if (FMinPopupHeight > 0) m.cy = std::max(m.cy, FMinPopupHeight);
  // The user's minimum has already been merged with the minimum the borders need, so one
  // comparison covers both.
  NewWidth = std::max(NewWidth, m.cx);
  NewHeight = std::max(NewHeight, m.cy);
  TcxEditPopupWindowOwner* editor = Editor();
  // Asking the editor costs a call into user events, so it is left out when the size ends up
  // unchanged or the popup does not show a list.
  if ((NewWidth == Width() && NewHeight == Height()) || !editor || !editor->PopupListIsContent()) return true;
  TRect e;
  ViewInfo()->GetClientExtents(e);
  // The editor is asked about the area inside the borders, so the extents come off here and are
  // added again to its answer.
  win::SIZE size{NewWidth - e.left - e.right, NewHeight - e.top - e.bottom};
  // The height limit runs from the popup's fixed side to the work area's edge. Growing down from a
  // top of 300 with a work area ending at 1000 and borders of 4 and 25, the content may be 671
  // high; growing up, the owner's top takes the place of the popup's fixed side.
  TRect a, o;
  GetWorkAreaAtPoint({Left(), Top()}, a);
  OwnerScreenBounds(o);
  // The owner's bounds are its caller's: in 64 bits.
  const Integer maxHeight = cxHeldInInt((ViewInfo()->GripAtTop() ? int64_t(o.top) - a.top : int64_t(a.bottom) - Top()) -
                                        e.top - e.bottom);
  // OnMeasureItem may free the editor, and this popup with it.
  const rtl::TObjectWatch self(this);
  const bool allowed = editor->AllowsPopupListResize(size, maxHeight);
  if (!self.Alive()) return false;
  // The size is read back after the call, so a size that the editor adjusted is the one that
  // counts. It may not fall below the minimum.
  if (allowed) {
    NewWidth = std::max(size.cx + e.left + e.right, m.cx);
    NewHeight = std::max(size.cy + e.top + e.bottom, m.cy);
  } else {
    NewWidth = Width();
    NewHeight = Height();
  }
  return true;
}

void TcxCustomEditPopupWindow::Resize() {
  inherited::Resize();
  RecalculateViewInfo();
  UpdateWindowShape();
}

// Gives the window its outline. Without a window handle there is nothing to shape yet; DoShowed
// calls this again.
void TcxCustomEditPopupWindow::UpdateWindowShape() {
  if (!HandleAllocated()) return;
  TRect r{0, 0, Width(), Height()};
  TRect hole{};
  if (!Themed() && ShadowShown()) {
    r.right -= ShadowSize;
    r.bottom -= ShadowSize;
    // Above the editor, the shadow would cover it.
    gui::TControl* owner = OwnerControl();
    if (ViewInfo()->GripAtTop() && owner) {
      const gui::TPoint topLeft = owner->ClientToScreen({0, 0});
      // The hole is in window coordinates. With the popup at 550, an owner 100 wide at 700 and a
      // window height of 203, left is 150 and right is 250, so the hole spans 150 to 247 and 200
      // to 203.
      const Integer left = topLeft.x - Left(), right = left + owner->Width();
      hole = {left, Height() - ShadowSize, right - ShadowSize, Height()};
    }
  }
  ApplyWindowShape(Handle(), r, Themed(), hole, ShadowShown());
}

// Layout and shape are brought up to date once more here, since the handle that UpdateWindowShape
// needs may not have existed during earlier calls.
void TcxCustomEditPopupWindow::DoShowed() {
  RecalculateViewInfo();
  UpdateWindowShape();
  inherited::DoShowed();
}

void TcxCustomEditPopupWindow::DoClosing() {
  inherited::DoClosing();
  gSizing.Sizing = false;
  // The outline is drawn on the screen and not in the window, so it would stay behind when the
  // window goes. An empty rectangle erases it without drawing another.
  DrawSizingOutline(TRect{});
}

void TcxCustomEditPopupWindow::DoClosed() {
  gSizing.Sizing = false;
  gSizing.Hover = false;
  inherited::DoClosed();
}

// A form result of mrOk closes with acceptance and mrCancel with cancellation; other results close
// with no particular reason.
void TcxCustomEditPopupWindow::CloseByModalResult() {
  TcxPopupCloseReason reason = pcrUnknown;
  if (ModalResult() == gui::mrOk) reason = pcrAccept;
  else if (ModalResult() == gui::mrCancel) reason = pcrCancel;
  if (Editor()) Editor()->ClosePopup(reason);
}

void TcxCustomEditPopupWindow::SetCloseBoxState(TcxPainterButtonState Value) {
  ViewInfo()->CloseBoxState = Value;
  // The theme state of the button is derived from CloseBoxState during the layout, so repainting
  // without this step would show the old look.
  RecalculateViewInfo();
  if (HandleAllocated()) {
    const TRect& r = ViewInfo()->CloseBoxRect;
    const win::RECT wr{r.left, r.top, r.right, r.bottom};
    win::InvalidateRect(Handle(), &wr, win::FALSE);
  }
}

// The outline is inverted on the screen: drawing the new one first inverts
// the old one away. The shadow is left out.
void TcxCustomEditPopupWindow::DrawSizingOutline(const TRect& R) {
  if (!IsEmpty(gSizing.Outline)) {
    DrawOutlineRects(gSizing.Outline, gSizing.OutlineDepth);
    // GDI may hold drawing calls back in a batch; flushing lets the outline follow the mouse
    // without delay.
    win::GdiFlushToDisplay();
  }
  // Forgotten once erased, since inverting it a second time would bring it back.
  gSizing.Outline = TRect{};
  // An empty rectangle leaves LastRect alone, which EndSizing relies on when it erases the outline
  // before reading the final bounds.
  if (IsEmpty(R)) return;
  // Stored before the shadow is taken off, because these are bounds for the whole window.
  gSizing.LastRect = R;
  if (!gSizing.Sizing) return;
  TRect r = R;
  if (ShadowShown()) {
    r.right -= ShadowSize;
    r.bottom -= ShadowSize;
  }
  gSizing.Outline = r;
  // At least two pixels, so that a thin frame can still be seen while dragging: a frame of 1
  // without an edge gives 2, a frame of 4 with an edge of 2 gives 6.
  gSizing.OutlineDepth = std::max<Integer>(2, ViewInfo()->FrameWidth() + ViewInfo()->ClientEdgeWidth());
  DrawOutlineRects(r, gSizing.OutlineDepth);
  win::GdiFlushToDisplay();
}

void TcxCustomEditPopupWindow::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != gui::mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* vi = ViewInfo();
  // Comes before the sizing test and returns, so a press on the button does not start a drag.
  if (Contains(vi->CloseBoxRect, X, Y)) {
    if (vi->CloseBoxState != pbsPressed) SetCloseBoxState(pbsPressed);
    return;
  }
  if (!vi->HitTestSizing(X, Y)) return;
  // With the capture, moves and the release reach this window even when the mouse is outside it.
  SetMouseCapture(true);
  gSizing.DX = vi->SizingDX;
  gSizing.DY = vi->SizingDY;
  // The distance is measured to the side that moves, so the side keeps its offset from the mouse
  // and does not jump to it.
  gSizing.GX = gSizing.DX == -1 ? X : Width() - X;
  gSizing.GY = gSizing.DY == -1 ? Y : Height() - Y;
  gSizing.Sizing = true;
  SetCursor(SizingCursor(gSizing.DX, gSizing.DY));
  // Has to follow Sizing being set, or no outline is drawn. It also stores the current bounds in
  // LastRect, so a release without a move leaves the popup as it was.
  DrawSizingOutline(BoundsRect());
}

void TcxCustomEditPopupWindow::MouseMove(gui::TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  // During a drag the close button and the hover cursor are left alone.
  if (gSizing.Sizing) {
    SizingMove(X, Y);
    return;
  }
  TcxCustomEditPopupWindowViewInfo* vi = ViewInfo();
  if (!IsEmpty(vi->CloseBoxRect)) {
    const bool over = Contains(vi->CloseBoxRect, X, Y);
    // Coming back over the button with a mouse button held does not highlight it. A press that
    // leaves the button is thereby given up, and a release after returning does not close the
    // popup.
    const bool held = Shift.Contains(gui::ssLeft) || Shift.Contains(gui::ssRight) || Shift.Contains(gui::ssMiddle);
    if (vi->CloseBoxState != pbsNormal && !over)
      SetCloseBoxState(pbsNormal);
    else if (vi->CloseBoxState == pbsNormal && over && !held)
      SetCloseBoxState(pbsHot);
  }
  if (vi->HitTestSizing(X, Y)) {
    SetCursor(SizingCursor(vi->SizingDX, vi->SizingDY));
    gSizing.Hover = true;
  } else if (gSizing.Hover) {
    SetCursor(gui::crDefault);
    gSizing.Hover = false;
  }
}

// The window keeps its bounds during the drag, so each move is worked out from the starting bounds
// and not from the previous step. In a popup 200 wide grabbed at 195, a mouse at 230 gives a = 35
// and a width of 235.
void TcxCustomEditPopupWindow::SizingMove(Integer X, Integer Y) {
  TcxCustomEditPopupWindowViewInfo* vi = ViewInfo();
  const Integer dx = gSizing.DX, dy = gSizing.DY;
  TRect r = BoundsRect();
  const Integer grabX = dx == -1 ? gSizing.GX : Width() - gSizing.GX;
  const Integer grabY = dy == -1 ? gSizing.GY : Height() - gSizing.GY;
  Integer a = X - grabX, b = Y - grabY;
  // A drag that started on the frame band grows the popup only once the
  // mouse has left the window; one from the grip follows it at once.
  const TRect& grip = vi->GripHitRect;
  if (!IsEmpty(grip)) {
    const bool fromGrip = Contains(grip, grabX, grabY);
    if (dx == 1 && a > 0 && X <= Width() && !(fromGrip && grip.left <= X && X < grip.right)) a = 0;
    if (dy == 1 && b > 0 && Y <= Height() && !(fromGrip && grip.top <= Y && Y < grip.bottom)) b = 0;
  }
  // A side that is not being dragged stays, whatever way the mouse moves; the next two lines also
  // hold the sides that do not meet at the grip.
  if (dx == 0) a = 0;
  if (dy == 0) b = 0;
  if ((vi->GripAtLeft() && dx == 1) || (!vi->GripAtLeft() && dx == -1)) a = 0;
  if ((vi->GripAtTop() && dy == 1) || (!vi->GripAtTop() && dy == -1)) b = 0;
  (dx == -1 ? r.left : r.right) += a;
  (dy == -1 ? r.top : r.bottom) += b;
  Integer w = r.right - r.left, h = r.bottom - r.top;
  // CanResize can call user events that free this popup. Its result is not needed, as the watch
  // gives the same answer.
  const rtl::TObjectWatch self(this);
  CanResize(w, h);
  if (!self.Alive() || (w == Width() && h == Height())) return;
  // Anchored at the sides away from the grip.
  if (vi->GripAtLeft()) r.left = r.right - w; else r.right = r.left + w;
  if (vi->GripAtTop()) r.top = r.bottom - h; else r.bottom = r.top + h;
  // The popup has to overlap the owner's width by at least one pixel, and is shifted as a whole to
  // do so. With an owner from 100 to 200, a rectangle from 205 to 400 moves by 6 to 199 and 394.
  TRect o;
  OwnerScreenBounds(o);
  // The owner's bounds are its caller's: in 64 bits.
  if (r.left > int64_t(o.right) - 1) {
    r.right = cxHeldInInt(int64_t(r.right) - (int64_t(r.left) - (int64_t(o.right) - 1)));
    r.left = cxHeldInInt(int64_t(o.right) - 1);
  }
  if (r.right < int64_t(o.left) + 1) {
    r.left = cxHeldInInt(int64_t(r.left) + (int64_t(o.left) + 1 - r.right));
    r.right = cxHeldInInt(int64_t(o.left) + 1);
  }
  TRect area;
  // The work area is taken at the mouse, so with several monitors the one under the pointer limits
  // the size.
  const gui::TPoint mouse = ClientToScreen({X, Y});
  GetWorkAreaAtPoint(mouse, area);
  // Clips the rectangle and does not move it, so a side that has reached the edge of the work area
  // stops there.
  r = {std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
       std::min(r.bottom, area.bottom)};
  if (r == BoundsRect()) return;
  if (Editor()) Editor()->PopupSizeChangedByUser();
  DrawSizingOutline(r);
}

// The outline is erased before the window takes its new bounds, since moving the window would
// change the pixels the erasing has to invert. The content is positioned after the new layout,
// because it needs the new ClientArea.
void TcxCustomEditPopupWindow::EndSizing(Integer X, Integer Y) {
  // Letting the capture go sends WM_CAPTURECHANGED while Sizing is still set. No other window
  // takes the mouse then, so Dispatch does not treat it as a lost drag.
  SetMouseCapture(false);
  gSizing.Sizing = false;
  DrawSizingOutline(TRect{});
  const TRect r = gSizing.LastRect;
  SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (Editor()) SetAnchorBounds(Editor()->PopupOwnerRect());
  RecalculateViewInfo();
  if (Editor()) Editor()->PositionPopupContent(ViewInfo()->ClientArea);
  UpdateWindowShape();
  if (HandleAllocated()) win::InvalidateRect(Handle(), nullptr, win::FALSE);
  Update();
  SetCursor(ViewInfo()->HitTestSizing(X, Y) ? SizingCursor(ViewInfo()->SizingDX, ViewInfo()->SizingDY) : gui::crDefault);
}

void TcxCustomEditPopupWindow::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) {
  if (Button == gui::mbLeft && gSizing.Sizing) {
    EndSizing(X, Y);
  } else if (Button == gui::mbLeft && ViewInfo()->CloseBoxState == pbsPressed) {
    // The editor's OnCloseQuery and closing events may free the editor,
    // and this popup with it.
    const rtl::TObjectWatch popup(this);
    // The press still counts here because MouseMove drops the pressed state as soon as the pointer
    // leaves the button.
    const bool close = CloseQuery();
    if (!popup.Alive()) return;
    if (close) {
      if (Editor()) Editor()->ClosePopup(pcrUnknown);
      // A popup that was freed or has closed has no button to update. One still visible was not
      // closed, and its button returns to the hot look since the pointer is over it.
      if (!popup.Alive() || !Visible()) return;
    }
    SetCloseBoxState(pbsHot);
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

void TcxCustomEditPopupWindow::MouseLeave() {
  if (ViewInfo()->CloseBoxState != pbsNormal) SetCloseBoxState(pbsNormal);
  SetCursor(gui::crDefault);
}

void TcxCustomEditPopupWindow::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  // The base handles the message before the popup's own reaction in the cases below, so its
  // handlers still find the state from before the message.
  switch (Message.Msg) {
    case CXM_SENDCHARTOFOCUSED:
      // A hidden popup drops the character.
      if (Visible()) SendCharToFocused(char(Message.WParam));
      return;
    case win::CM_MOUSELEAVE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      MouseLeave();
      return;
    case win::WM_CAPTURECHANGED: {
      // Another window took the mouse: the drag ends where it stood, with
      // no release to end it. (The framework lets the mouse go itself just
      // before the release reaches MouseUp, which ends the drag.)
      const win::HWND taker = win::HWND(Message.LParam);
      // A null taker means that the capture was let go, not taken, as happens in EndSizing. With
      // the popup itself as the taker the drag goes on.
      const bool lost = gSizing.Sizing && taker && (!HandleAllocated() || taker != Handle());
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // Just the outline goes: LastRect is not applied, so the popup keeps its bounds.
      if (lost) {
        gSizing.Sizing = false;
        DrawSizingOutline(TRect{});
      }
      return;
    }
    default:
      inherited::Dispatch(Message);
  }
}

// -------------------------------------------------------------- properties

void TcxCustomDropDownEditProperties::Construct() {
  // The button is added after the base has set itself up, and the glyph index is read once that
  // button exists.
  inherited::Construct();
  Buttons()->Add()->SetKind(bkDown);
  FGlyphButtonIndex = GetGlyphButtonIndex();
}

// A source of another class is left to the base. Otherwise the setters run inside one update, and
// the guard ends it even if one of them throws.
void TcxCustomDropDownEditProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomDropDownEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  rtl::TFinally done([&] { EndUpdate(true); });
  inherited::Assign(Source);
  // A source button without a glyph passes null, so a glyph left over from before the assignment
  // is removed too.
  if (TcxEditButton* button = source->GlyphButton()) SetButtonGlyph(button->HasGlyph() ? button->Glyph() : nullptr);
  SetImmediateDropDown(source->ImmediateDropDown());
  SetImmediatePopup(source->ImmediatePopup());
  SetArrowPressedWhileDropped(source->ArrowPressedWhileDropped());
  SetPopupAutoSize(source->PopupAutoSize());
  SetPopupClientEdge(source->PopupClientEdge());
  SetOpenDirection(source->OpenDirection());
  SetPopupHeight(source->PopupHeight());
  SetOpenAlignHorz(source->OpenAlignHorz());
  SetPopupMinHeight(source->PopupMinHeight());
  SetPopupMinWidth(source->PopupMinWidth());
  SetPopupSizeable(source->PopupSizeable());
  SetPopupSysPanelStyle(source->PopupSysPanelStyle());
  SetOpenAlignVert(source->OpenAlignVert());
  SetPopupWidth(source->PopupWidth());
  SetPostPopupValueOnTab(source->PostPopupValueOnTab());
  OnCloseQuery = source->OnCloseQuery;
  OnCloseUp = source->OnCloseUp;
  OnFinalizePopup = source->OnFinalizePopup;
  OnInitPopup = source->OnInitPopup;
  OnPopup = source->OnPopup;
}

// The index is checked on each use because the button collection can change after Construct stored
// it.
TcxEditButton* TcxCustomDropDownEditProperties::GlyphButton() const {
  return FGlyphButtonIndex >= 0 && FGlyphButtonIndex < Buttons()->Count() ? Buttons()->Items(FGlyphButtonIndex)
                                                                           : nullptr;
}

gui::TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() {
  TcxEditButton* button = GlyphButton();
  return button ? button->Glyph() : nullptr;
}

void TcxCustomDropDownEditProperties::SetButtonGlyph(gui::TBitmap* Value) {
  TcxEditButton* button = GlyphButton();
  // With no button at that index the glyph is dropped silently.
  if (!button) return;
  button->SetGlyph(Value);
  UpdateGlyphKind(button);
}

// A usable glyph makes the button a glyph button; without one it goes back
// to the arrow.
void TcxCustomDropDownEditProperties::UpdateGlyphKind(TcxEditButton* AButton) {
  // Just a glyph button falls back to the arrow. A button of another kind without a usable glyph
  // keeps its kind.
  if (AButton->HasGlyph() && IsGlyphUsable(AButton->Glyph()))
    AButton->SetKind(bkGlyph);
  else if (AButton->Kind() == bkGlyph)
    AButton->SetKind(bkDown);
}

// Keeps the button's kind in step with its glyph before the change is passed on. The flag covers
// that step alone: a nested call during it returns at once, and the inherited Changed runs with
// the flag cleared again.
void TcxCustomDropDownEditProperties::Changed() {
  if (FChanging) return;
  {
    FChanging = true;
    rtl::TFinally done([&] { FChanging = false; });
    // Asks for the index afresh, since the change being reported may concern the buttons.
    const Integer index = GetGlyphButtonIndex();
    if (index >= 0 && index < Buttons()->Count()) UpdateGlyphKind(Buttons()->Items(index));
  }
  inherited::Changed();
}

void TcxCustomDropDownEditProperties::SetArrowPressedWhileDropped(bool Value) {
  if (StoreChanged(FArrowPressedWhileDropped, Value)) Changed();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool Value) {
  if (StoreChanged(FPopupClientEdge, Value)) Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool Value) {
  if (StoreChanged(FPopupSizeable, Value)) Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool Value) {
  if (StoreChanged(FPopupSysPanelStyle, Value)) Changed();
}

// The alignment is kept as a number: 1 is centred, 2 is right, and other values read as left.
// SetPopupAlignment writes the same numbers, so the two have to change together.
gui::TAlignment TcxCustomDropDownEditProperties::PopupAlignment() const {
  switch (FOpenAlignHorz) {
    case 1: return gui::taCenter;
    case 2: return gui::taRightJustify;
    default: return gui::taLeftJustify;
  }
}

void TcxCustomDropDownEditProperties::SetPopupAlignment(gui::TAlignment Value) {
  if (Value == PopupAlignment()) return;
  FOpenAlignHorz = Value == gui::taCenter ? 1 : Value == gui::taRightJustify ? 2 : 0;
  Changed();
}

// The popup's sizes change no look of the editor: no change is reported.
void TcxCustomDropDownEditProperties::SetPopupHeight(Integer Value) {
  // A height below the minimum is raised, not refused: 80 with a minimum of 100 becomes 100.
  FPopupHeight = std::max(Value, FPopupMinHeight);
}

void TcxCustomDropDownEditProperties::SetPopupMinHeight(Integer Value) {
  FPopupMinHeight = std::max<Integer>(Value, 0);
  // Applies the height again, so a raised minimum lifts it at once. Lowering the minimum does not
  // bring a smaller earlier height back.
  SetPopupHeight(FPopupHeight);
}

// Zero stays zero and is not raised to the minimum, so it remains a value of its own. With a
// minimum of 100, 60 becomes 100, while 0 and -5 both become 0.
void TcxCustomDropDownEditProperties::SetPopupWidth(Integer Value) {
  Value = std::max<Integer>(Value, 0);
  FPopupWidth = Value > 0 ? std::max(Value, FPopupMinWidth) : 0;
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(Integer Value) {
  FPopupMinWidth = std::max<Integer>(Value, 0);
  // Runs the stored width through the same rule again, so a width of 0 survives a new minimum.
  SetPopupWidth(FPopupWidth);
}

// -------------------------------------------------------------- popup edit

void TcxPopupEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) {
  if (Themed || FrameStyle != epbsFrame3D) {
    inherited::DrawPopupBorder(ACanvas, R);
    return;
  }
  const auto shrink = [&R] { R = {R.left + 1, R.top + 1, R.right - 1, R.bottom - 1}; };
  ACanvas->DrawBorderSides(R, gui::cl3DLight, gui::cl3DDkShadow);
  shrink();
  ACanvas->DrawBorderSides(R, gui::clBtnHighlight, gui::clBtnShadow);
  shrink();
  ACanvas->FrameSides(R, gui::clInactiveBorder);
  shrink();
  ACanvas->FrameSides(R, gui::clBtnFace);
  shrink();
}

// These values are repeated as defaults in kPopupEditProps, and the two places have to agree.
void TcxCustomPopupEditProperties::Construct() {
  inherited::Construct();
  SetPopupAutoSize(true);
  SetPopupHeight(200);
  SetPopupMinHeight(100);
  SetPopupMinWidth(100);
  SetPopupSizeable(true);
  SetPopupWidth(250);
}

void TcxCustomPopupEditProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomPopupEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  {
    // The update ends with this block, before the popup control is set; SetPopupControl reports no
    // change of its own.
    BeginUpdate();
    rtl::TFinally done([&] { EndUpdate(true); });
    inherited::Assign(Source);
  }
  SetPopupControl(source->PopupControl());
}

// The control is not owned here. Registering with the notificator lets FreeNotification clear the
// pointer when the control goes, and the old control is unregistered first so that its end no
// longer concerns this object.
void TcxCustomPopupEditProperties::SetPopupControl(gui::TControl* Value) {
  if (Value == FPopupControl) return;
  if (FPopupControl) FreeNotificator()->RemoveSender(FPopupControl);
  FPopupControl = Value;
  if (FPopupControl) FreeNotificator()->AddSender(FPopupControl);
}

// Without this the pointer would outlive a popup control that is freed before the properties.
void TcxCustomPopupEditProperties::FreeNotification(rtl::TComponent* AComponent) {
  inherited::FreeNotification(AComponent);
  if (AComponent == FPopupControl) FPopupControl = nullptr;
}

void TcxPopupEditProperties::Construct() {
  inherited::Construct();
  SetImmediateDropDown(true);
  SetImmediatePopup(true);
}

// ---------------------------------------------------------------- start-up

namespace {

using PP = TcxPopupEditProperties;

constexpr rtl::TPropInfo kPopupEditProps[] = {
    rtl::Prop<&PP::Alignment, &PP::SetAlignment>("Alignment").StoredIf<&PP::IsAlignmentStored>(),
    rtl::Prop<&PP::AssignedValues, &PP::SetAssignedValues>("AssignedValues"),
    rtl::Prop<&PP::AutoSelect, &PP::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&PP::BeepOnError, &PP::SetBeepOnError>("BeepOnError", false),
    rtl::Prop<&PP::ButtonGlyph, &PP::SetButtonGlyph>("ButtonGlyph"),
    rtl::Prop<&PP::CaseInsensitive, &PP::SetCaseInsensitive>("CaseInsensitive", true),
    rtl::Prop<&PP::CharCase, &PP::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&PP::ClearKey, &PP::SetClearKey>("ClearKey", 0),
    rtl::Prop<&PP::EchoMode, &PP::SetEchoMode>("EchoMode", eemNormal),
    rtl::Prop<&PP::HideSelection, &PP::SetHideSelection>("HideSelection", true),
    rtl::Prop<&PP::IgnoreMaskBlank, &PP::SetIgnoreMaskBlank>("IgnoreMaskBlank", false),
    rtl::Prop<&PP::ImeMode, &PP::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&PP::ImeName, &PP::SetImeName>("ImeName"),
    rtl::Prop<&PP::ImmediateDropDown, &PP::SetImmediateDropDown>("ImmediateDropDown", true),
    rtl::Prop<&PP::ImmediatePopup, &PP::SetImmediatePopup>("ImmediatePopup", true),
    rtl::Prop<&PP::IncrementalSearch, &PP::SetIncrementalSearch>("IncrementalSearch", true),
    rtl::Prop<&PP::LookupItems, &PP::SetLookupItems>("LookupItems"),
    rtl::Prop<&PP::LookupItemsSorted, &PP::SetLookupItemsSorted>("LookupItemsSorted", false),
    rtl::Prop<&PP::MaxLength, &PP::SetMaxLength>("MaxLength").StoredIf<&PP::IsMaxLengthStored>(),
    rtl::Prop<&PP::MaskKind, &PP::SetMaskKind>("MaskKind", emkStandard),
    rtl::Prop<&PP::EditMask, &PP::SetEditMask>("EditMask"),
    rtl::Prop<&PP::OEMConvert, &PP::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&PP::PasswordChar, &PP::SetPasswordChar>("PasswordChar", '\0'),
    rtl::Prop<&PP::PopupAlignment, &PP::SetPopupAlignment>("PopupAlignment", gui::taLeftJustify),
    rtl::Prop<&PP::PopupAutoSize, &PP::SetPopupAutoSize>("PopupAutoSize", true),
    rtl::Prop<&PP::PopupClientEdge, &PP::SetPopupClientEdge>("PopupClientEdge", false),
    rtl::Prop<&PP::PopupControl, &PP::SetPopupControl>("PopupControl"),
    rtl::Prop<&PP::PopupHeight, &PP::SetPopupHeight>("PopupHeight", 200),
    rtl::Prop<&PP::PopupMinHeight, &PP::SetPopupMinHeight>("PopupMinHeight", 100),
    rtl::Prop<&PP::PopupMinWidth, &PP::SetPopupMinWidth>("PopupMinWidth", 100),
    rtl::Prop<&PP::PopupSizeable, &PP::SetPopupSizeable>("PopupSizeable", true),
    rtl::Prop<&PP::PopupSysPanelStyle, &PP::SetPopupSysPanelStyle>("PopupSysPanelStyle", false),
    rtl::Prop<&PP::PopupWidth, &PP::SetPopupWidth>("PopupWidth", 250),
    rtl::Prop<&PP::ReadOnly, &PP::SetReadOnly>("ReadOnly").StoredIf<&PP::IsReadOnlyStored>(),
    rtl::Prop<&PP::UseLeftAlignmentOnEditing, &PP::SetUseLeftAlignmentOnEditing>("UseLeftAlignmentOnEditing")
        .StoredIf<&PP::IsUseLeftAlignmentOnEditingStored>(),
    rtl::Prop<&PP::ValidateOnEnter, &PP::SetValidateOnEnter>("ValidateOnEnter", true),
    rtl::Prop<&PP::OnChange, &PP::OnChange>("OnChange"),
    rtl::Prop<&PP::OnCloseQuery, &PP::OnCloseQuery>("OnCloseQuery"),
    rtl::Prop<&PP::OnCloseUp, &PP::OnCloseUp>("OnCloseUp"),
    rtl::Prop<&PP::OnEditValueChanged, &PP::OnEditValueChanged>("OnEditValueChanged"),
    rtl::Prop<&PP::OnInitPopup, &PP::OnInitPopup>("OnInitPopup"),
    rtl::Prop<&PP::OnPopup, &PP::OnPopup>("OnPopup"),
    rtl::Prop<&PP::OnValidate, &PP::OnValidate>("OnValidate"),
};

const char* const kPopupEditDescription = "PopupEdit|Represents an edit control with a dropdown list";

}  // namespace

// ---------------------------------------------------------------- combo box

RTL_IMPLEMENT_CLASS(editors::TcxCustomComboBoxProperties)
RTL_IMPLEMENT_CLASS(editors::TcxComboBoxProperties)
RTL_IMPLEMENT_CLASS(editors::TcxFilterComboBoxHelper)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomComboBoxProperties, TcxEditStyle, TcxCustomComboBoxViewData,
                             TcxCustomComboBoxViewInfo, TcxTextEditPropertiesValues)
const rtl::TClassInfo* TcxCustomComboBoxProperties::ContainerClass() { return &TcxComboBox::StaticClass(); }
CX_IMPLEMENT_EDIT_PROPERTIES(TcxComboBoxProperties, TcxEditStyle, TcxCustomComboBoxViewData,
                             TcxCustomComboBoxViewInfo, TcxTextEditPropertiesValues)

const rtl::TTypeInfo* TypeInfoOf(TcxEditDropDownListStyle) {
  // The names stand for the enum values by position, so their order has to follow the enum.
  static constexpr const char* kNames[] = {"lsEditFixedList", "lsEditList", "lsFixedList"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxEditDropDownListStyle", kNames);
  return &kInfo;
}

void TcxCustomComboBoxProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomComboBoxProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Holds the changes of the setters below together in one update, which the guard also ends on an
  // exception.
  BeginUpdate();
  rtl::TFinally ended([&] { EndUpdate(); });
  inherited::Assign(Source);
  SetDropDownListStyle(source->FDropDownListStyle);
  SetDropDownRows(source->FDropDownRows);
  SetItemHeight(source->FItemHeight);
  // Copied straight into the field, as this setting goes through no comparison or change report
  // here.
  FRevertable = source->FRevertable;
  OnDrawItem = source->OnDrawItem;
  OnMeasureItem = source->OnMeasureItem;
}

// Sorted keeps no value of its own: it is another name for LookupItemsSorted, so setting either
// one changes both.
bool TcxCustomComboBoxProperties::Sorted() const { return LookupItemsSorted(); }
void TcxCustomComboBoxProperties::SetSorted(bool Value) { SetLookupItemsSorted(Value); }

TcxTextEditLookupDataClass TcxCustomComboBoxProperties::GetLookupDataClass() {
  return &TcxComboBoxLookupData::StaticClass();
}

TcxCustomEditPopupWindowClass TcxCustomComboBoxProperties::GetPopupWindowClass() {
  // The class is given as the address of a function that makes the window, not as class
  // information.
  return &cxMakeEditPopupWindow<TcxComboBoxPopupWindow>;
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle Value) {
  if (FDropDownListStyle == Value) return;
  FDropDownListStyle = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetDropDownRows(rtl::Integer Value) {
  // A row count below 1 is ignored, not raised: setting 0 leaves the previous count.
  if (Value < 1 || FDropDownRows == Value) return;
  FDropDownRows = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetItemHeight(rtl::Integer Value) {
  if (FItemHeight == Value) return;
  FItemHeight = Value;
  Changed();
}

// lsEditList falls to the default branch and gives 0.
rtl::Integer TcxCustomComboBoxProperties::EditingMode() const {
  switch (FDropDownListStyle) {
    case lsEditFixedList: return 1;
    case lsFixedList: return 2;
    default: return 0;
  }
}

const rtl::TClassInfo* TcxFilterComboBoxHelper::GetFilterEditClass() const { return &TcxComboBox::StaticClass(); }

// The overrides come after the inherited call so that they win over what it has set. Properties
// that are not a combo box's are left as the base prepared them.
void TcxFilterComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  inherited::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  if (!combo) return;
  combo->SetButtonGlyph(nullptr);
  combo->SetDropDownRows(8);
  combo->SetDropDownListStyle(lsEditList);
  combo->SetImmediateDropDown(false);
  combo->SetPopupAlignment(gui::taLeftJustify);
  combo->SetRevertable(false);
}

// Empties the list and drops the value provider and the events, so that the caller can fill in its
// own fixed choices without the original editor's handlers reacting.
void TcxFilterComboBoxHelper::PrepareFixedList(TcxCustomEditProperties* AProperties) const {
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  if (!combo) return;
  combo->Items()->Clear();
  combo->SetDropDownListStyle(lsFixedList);
  combo->SetDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(combo);
}

// Finds the item by the text of the edit's value. An edit without combo box properties and a null
// or empty value both give -1.
rtl::Integer TcxFilterComboBoxHelper::ItemIndexOf(TcxCustomEdit* AEdit) {
  auto* combo = AEdit ? dynamic_cast<TcxCustomComboBoxProperties*>(AEdit->ActiveProperties()) : nullptr;
  if (!combo) return -1;
  const rtl::Variant value = AEdit->EditValue();
  if (value.IsNull() || value.IsEmpty()) return -1;
  return combo->Items()->IndexOf(rtl::VarToStr(value));
}

// The counterpart of ItemIndexOf: an index outside the list stores Null, which ItemIndexOf reads
// back as -1.
void TcxFilterComboBoxHelper::SetItemIndexOf(TcxCustomEdit* AEdit, rtl::Integer AIndex) {
  auto* combo = AEdit ? dynamic_cast<TcxCustomComboBoxProperties*>(AEdit->ActiveProperties()) : nullptr;
  if (!combo) return;
  if (AIndex < 0 || AIndex >= combo->Items()->Count())
    AEdit->SetEditValue(rtl::Null());
  else
    AEdit->SetEditValue(rtl::Variant(combo->Items()->Strings(AIndex)));
}

namespace {

using CP = TcxComboBoxProperties;

// Some published names differ from the accessors behind them: Items is LookupItems here. The popup
// edit publishes the same accessor as LookupItems.
constexpr rtl::TPropInfo kComboBoxProps[] = {
    rtl::Prop<&CP::Alignment, &CP::SetAlignment>("Alignment").StoredIf<&CP::IsAlignmentStored>(),
    rtl::Prop<&CP::AssignedValues, &CP::SetAssignedValues>("AssignedValues"),
    rtl::Prop<&CP::AutoSelect, &CP::SetAutoSelect>("AutoSelect", true),
    rtl::Prop<&CP::BeepOnError, &CP::SetBeepOnError>("BeepOnError", false),
    rtl::Prop<&CP::ButtonGlyph, &CP::SetButtonGlyph>("ButtonGlyph"),
    rtl::Prop<&CP::CaseInsensitive, &CP::SetCaseInsensitive>("CaseInsensitive", true),
    rtl::Prop<&CP::CharCase, &CP::SetCharCase>("CharCase", gui::ecNormal),
    rtl::Prop<&CP::ClearKey, &CP::SetClearKey>("ClearKey", 0),
    rtl::Prop<&CP::DropDownAutoWidth, &CP::SetDropDownAutoWidth>("DropDownAutoWidth", true),
    rtl::Prop<&CP::DropDownListStyle, &CP::SetDropDownListStyle>("DropDownListStyle", lsEditList),
    rtl::Prop<&CP::DropDownRows, &CP::SetDropDownRows>("DropDownRows", 8),
    rtl::Prop<&CP::DropDownSizeable, &CP::SetDropDownSizeable>("DropDownSizeable", false),
    rtl::Prop<&CP::DropDownWidth, &CP::SetDropDownWidth>("DropDownWidth", 0),
    rtl::Prop<&CP::HideSelection, &CP::SetHideSelection>("HideSelection", true),
    rtl::Prop<&CP::IgnoreMaskBlank, &CP::SetIgnoreMaskBlank>("IgnoreMaskBlank", false),
    rtl::Prop<&CP::ImeMode, &CP::SetImeMode>("ImeMode", gui::imDontCare),
    rtl::Prop<&CP::ImeName, &CP::SetImeName>("ImeName"),
    rtl::Prop<&CP::ImmediateDropDown, &CP::SetImmediateDropDown>("ImmediateDropDown", true),
    rtl::Prop<&CP::ImmediatePost, &CP::SetImmediatePost>("ImmediatePost", false),
    rtl::Prop<&CP::ImmediateUpdateText, &CP::SetImmediateUpdateText>("ImmediateUpdateText", false),
    rtl::Prop<&CP::IncrementalSearch, &CP::SetIncrementalSearch>("IncrementalSearch", true),
    rtl::Prop<&CP::ItemHeight, &CP::SetItemHeight>("ItemHeight", 0),
    rtl::Prop<&CP::LookupItems, &CP::SetLookupItems>("Items"),
    rtl::Prop<&CP::MaskKind, &CP::SetMaskKind>("MaskKind", emkStandard),
    rtl::Prop<&CP::EditMask, &CP::SetEditMask>("EditMask"),
    rtl::Prop<&CP::MaxLength, &CP::SetMaxLength>("MaxLength").StoredIf<&CP::IsMaxLengthStored>(),
    rtl::Prop<&CP::OEMConvert, &CP::SetOEMConvert>("OEMConvert", false),
    rtl::Prop<&CP::PopupAlignment, &CP::SetPopupAlignment>("PopupAlignment", gui::taLeftJustify),
    rtl::Prop<&CP::PostPopupValueOnTab, &CP::SetPostPopupValueOnTab>("PostPopupValueOnTab", false),
    rtl::Prop<&CP::ReadOnly, &CP::SetReadOnly>("ReadOnly").StoredIf<&CP::IsReadOnlyStored>(),
    rtl::Prop<&CP::Revertable, &CP::SetRevertable>("Revertable", false),
    rtl::Prop<&CP::Sorted, &CP::SetSorted>("Sorted", false),
    rtl::Prop<&CP::UseLeftAlignmentOnEditing, &CP::SetUseLeftAlignmentOnEditing>("UseLeftAlignmentOnEditing")
        .StoredIf<&CP::IsUseLeftAlignmentOnEditingStored>(),
    rtl::Prop<&CP::ValidateOnEnter, &CP::SetValidateOnEnter>("ValidateOnEnter", true),
    rtl::Prop<&CP::OnChange, &CP::OnChange>("OnChange"),
    rtl::Prop<&CP::OnCloseUp, &CP::OnCloseUp>("OnCloseUp"),
    rtl::Prop<&CP::OnDrawItem, &CP::OnDrawItem>("OnDrawItem"),
    rtl::Prop<&CP::OnEditValueChanged, &CP::OnEditValueChanged>("OnEditValueChanged"),
    rtl::Prop<&CP::OnInitPopup, &CP::OnInitPopup>("OnInitPopup"),
    rtl::Prop<&CP::OnMeasureItem, &CP::OnMeasureItem>("OnMeasureItem"),
    rtl::Prop<&CP::OnNewLookupDisplayText, &CP::OnNewLookupDisplayText>("OnNewLookupDisplayText"),
    rtl::Prop<&CP::OnPopup, &CP::OnPopup>("OnPopup"),
    rtl::Prop<&CP::OnValidate, &CP::OnValidate>("OnValidate"),
};

const char* const kComboBoxDescription = "ComboBox|Represents the combo box editor";

// Belongs to the control and not to its properties object, so it is registered on
// TcxCustomComboBox. It is marked as not stored.
constexpr rtl::TPropInfo kComboBoxItemIndexProps[] = {
    rtl::Prop<&TcxCustomComboBox::ItemIndex, &TcxCustomComboBox::SetItemIndexProp>("ItemIndex").NotStored(),
};

}  // namespace

// Publishes the property tables and enters both properties classes in the registry, then registers
// the controls and the filter helper. FinalizecxDropDownEdit is its counterpart.
void InitializecxDropDownEdit() {
  rtl::RegisterProperties(TcxPopupEditProperties::StaticClass(), kPopupEditProps);
  GetEditPropertiesRegistry()->Register(&TcxPopupEditProperties::StaticClass(),
                                        cxGetResourceString(kPopupEditDescription));
  rtl::RegisterProperties(TcxComboBoxProperties::StaticClass(), kComboBoxProps);
  GetEditPropertiesRegistry()->Register(&TcxComboBoxProperties::StaticClass(),
                                        cxGetResourceString(kComboBoxDescription));
  rtl::RegisterProperties(TcxCustomComboBox::StaticClass(), kComboBoxItemIndexProps);
  RegisterTextEditorControlProperties<TcxPopupEdit>();
  RegisterTextEditorControlProperties<TcxComboBox>();
  rtl::RegisterClasses({&TcxPopupEdit::StaticClass(), &TcxComboBox::StaticClass()});
  FilterEditsController()->Register(TcxComboBoxProperties::StaticPropertiesClass(),
                                    cxFilterEditHelper<TcxFilterComboBoxHelper>());
}

// Withdraws the two properties classes and the filter helper. The helper has to be named with the
// same class pair as in the registration; the property tables and control classes are not
// withdrawn here.
void FinalizecxDropDownEdit() {
  GetEditPropertiesRegistry()->Unregister(&TcxPopupEditProperties::StaticClass());
  GetEditPropertiesRegistry()->Unregister(&TcxComboBoxProperties::StaticClass());
  FilterEditsController()->Unregister(TcxComboBoxProperties::StaticPropertiesClass(),
                                      cxFilterEditHelper<TcxFilterComboBoxHelper>());
}

}  // namespace editors
