// The container's view info: computed from the control's state and styles
// on every refresh, then painted (border, shadow and background, plain or
// themed) and turned into the window region that leaves a transparent
// border's outer ring and the shadow's corners to the parent.
#include <algorithm>

#include "editors/foundation/cxContainer.h"
#include "editors/foundation/dxOffice11.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace editors {

// Works out a container's frame geometry and colours, then draws from them. CalculateViewInfo
// stores the theme flag, state, line style, rectangles and colours in the view info.
// DrawBackground paints from these fields alone, while UpdateWindowShape and ClipCanvasToShape
// combine them with the active style to build a region. The fields must therefore be current
// before painting or shaping. BorderExtents ties the parts together: it gives the space between
// the control's edge and InnerRect, and CalcContentRect goes back out from there to the border's
// outer edge.
RTL_IMPLEMENT_CLASS(editors::TcxContainerViewInfo)

// --------------------------------------------------------------- routines

rtl::Integer GetContainerBorderWidth(TcxContainerBorderStyle ALineStyle) {
  // Indexed by the enumerator's value, so the entries must stay in the order of
  // TcxContainerBorderStyle. A style past cbsOffice11 counts as no border.
  static constexpr rtl::Integer kWidths[] = {0, 1, 2, 2, 2, 1, 1};
  return ALineStyle <= cbsOffice11 ? kWidths[ALineStyle] : 0;
}

namespace {
// An edge moved by a caller's width: saturates rather than wraps.
rtl::Integer Moved(rtl::Integer Edge, int64_t By) {
  // The sum is made in 64 bits, and callers widen Width before negating it, so even the lowest
  // integer can be negated without overflow.
  return cxHeldInInt(int64_t(Edge) + By);
}
}  // namespace

void InflateRectOnEdges(TRect& R, rtl::Integer Width, TcxBorders Edges) {
  if (Edges.Contains(bLeft)) R.left = Moved(R.left, -int64_t(Width));
  if (Edges.Contains(bTop)) R.top = Moved(R.top, -int64_t(Width));
  if (Edges.Contains(bRight)) R.right = Moved(R.right, Width);
  if (Edges.Contains(bBottom)) R.bottom = Moved(R.bottom, Width);
}

// The counterpart for sides without a border: CalcContentRect grows a rectangle by the border
// width on all four sides, then takes the growth back here where no border is drawn.
void DeflateRectOnMissingEdges(TRect& R, rtl::Integer Width, TcxBorders Edges) {
  if (!Edges.Contains(bLeft)) R.left = Moved(R.left, Width);
  if (!Edges.Contains(bTop)) R.top = Moved(R.top, Width);
  if (!Edges.Contains(bRight)) R.right = Moved(R.right, -int64_t(Width));
  if (!Edges.Contains(bBottom)) R.bottom = Moved(R.bottom, -int64_t(Width));
}

// Both bands lie outside R, so the caller must have kept 3 pixels free to the right and below. For
// R {0, 0, 100, 20} they are {3, 20, 100, 23} and {100, 3, 103, 23}; the second also covers the
// bottom right corner.
void DrawShadowBands(TcxCanvas* ACanvas, const TRect& R) {
  if (!ACanvas) return;
  ACanvas->SetBrushColor(gui::clBtnShadow);
  ACanvas->FillArea({R.left + 3, R.bottom, R.right, R.bottom + 3}, nullptr, true);
  ACanvas->FillArea({R.right, R.top + 3, R.right + 3, R.bottom + 3}, nullptr, true);
}

// Splits the ring between R and Inner into bands that do not overlap: left and right take the full
// height, top and bottom only Inner's width. R {0, 0, 10, 10} around {2, 2, 8, 8} gives {0, 0, 2,
// 10}, {2, 0, 8, 2}, {8, 0, 10, 10} and {2, 8, 8, 10}. Inner is expected to lie within R; where
// their edges meet, the band is empty. Only the returned number of bands is filled in.
rtl::Integer GetRectBandsExcept(const TRect& R, const TRect& Inner, TRect (&Bands)[4]) {
  if (cxRectIsEmpty(Inner)) {
    Bands[0] = R;
    return 1;
  }
  Bands[0] = {R.left, R.top, Inner.left, R.bottom};
  Bands[1] = {Inner.left, R.top, Inner.right, Inner.top};
  Bands[2] = {Inner.right, R.top, R.right, R.bottom};
  Bands[3] = {Inner.left, Inner.bottom, Inner.right, R.bottom};
  return 4;
}

void FillRectExcept(TcxCanvas* ACanvas, const TRect& R, const TRect& Inner, TColor Color) {
  if (!ACanvas || cxRectIsEmpty(R) || R == Inner) return;
  ACanvas->SetBrushColor(Color);
  TRect bands[4];
  for (rtl::Integer i = 0, n = GetRectBandsExcept(R, Inner, bands); i < n; ++i) ACanvas->FillArea(bands[i]);
}

void InvalidateRectExcept(win::HWND Wnd, const TRect& R, const TRect& Inner, bool Erase) {
  TRect bands[4];
  for (rtl::Integer i = 0, n = GetRectBandsExcept(R, Inner, bands); i < n; ++i)
    win::InvalidateRect(Wnd, &bands[i], Erase);
}

void InvalidateControlRect(gui::TWinControl* AControl, const TRect& R, bool Erase) {
  if (AControl && AControl->HandleAllocated()) win::InvalidateRect(AControl->Handle(), &R, Erase);
}

// Returns a region the caller owns, or null when the window is to have no region. With a shadow,
// the rectangle is joined with itself moved by 3 both ways, which leaves out the 3 by 3 corners at
// top right and bottom left, where no shadow is drawn.
win::HRGN CreateWindowShapeRegion(const TRect& R, bool NoRegion, const TRect& Hole, bool WithShadow) {
  if (NoRegion) return nullptr;
  win::HRGN region = win::CreateRectRgnIndirect(&R);
  if (WithShadow) {
    win::HRGN shadow = win::CreateRectRgn(R.left + 3, R.top + 3, R.right + 3, R.bottom + 3);
    win::CombineRgn(region, region, shadow, win::RGN_OR);
    win::DeleteObject(shadow);
  }
  if (!cxRectIsEmpty(Hole)) {
    win::HRGN hole = win::CreateRectRgnIndirect(&Hole);
    win::CombineRgn(region, region, hole, win::RGN_DIFF);
    win::DeleteObject(hole);
  }
  return region;
}

// Sets the region only when it differs from the present one, as each SetWindowRgn makes the system
// reposition and redraw the window.
void ApplyWindowShape(win::HWND Wnd, const TRect& R, bool NoRegion, const TRect& Hole, bool WithShadow) {
  win::HRGN region = CreateWindowShapeRegion(R, NoRegion, Hole, WithShadow);
  // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
  // ERROR for a window without a region.
  win::HRGN current = win::CreateRectRgn(0, 0, 0, 0);
  const bool hasCurrent = win::GetWindowRgn(Wnd, current) != win::ERROR;
  win::RECT box;
  const bool currentNonEmpty = hasCurrent && win::GetRgnBox(current, &box) != win::NULLREGION;
  // With no new region wanted, there is something to change only if the window still has a
  // non-empty one, which the null region then removes.
  const bool differ = region ? !hasCurrent || !win::EqualRgn(region, current) : currentNonEmpty;
  if ((region || currentNonEmpty) && differ)
    win::SetWindowRgn(Wnd, region, win::TRUE);
  else if (region)
    win::DeleteObject(region);
  // After a successful SetWindowRgn the system owns the new region, so it is deleted above only
  // when it was not handed over. The copy of the current one always belongs to this routine.
  win::DeleteObject(current);
}

bool NativeThemeUsable(bool NativeStyle, TdxThemeClass ThemeClass) {
  return NativeStyle && AcquireThemeHandle(ThemeClass) != nullptr;
}

// -------------------------------------------------------------- view info

void TcxContainerViewInfo::DrawFrameBorder(TcxCanvas* ACanvas, const TRect& R) {
  switch (LineStyle) {
    case cbsSingle:
    case cbsThick: ACanvas->FrameSides(R, LineColor, LineWidth); break;
    case cbsFlat:
      ACanvas->Draw3DEdge(R, true, true, LineEdges);
      ACanvas->FrameSides(cxRectDeflate(R, 1), gui::clBtnFace);
      break;
    case cbs3D:
      ACanvas->Draw3DEdge(R, true, true, LineEdges);
      ACanvas->DrawBorderSides(cxRectDeflate(R, 1), gui::cl3DDkShadow, gui::cl3DLight, LineEdges);
      break;
    default: break;
  }
}

// The shadow is laid against the sides that carry a border; the frame
// itself always spans all four.
void TcxContainerViewInfo::DrawBorder(TcxCanvas* ACanvas) {
  TRect r = InnerRect;
  r.left -= LineWidth;
  r.top -= LineWidth;
  if (LineEdges.Contains(bRight)) r.right += LineWidth;
  if (LineEdges.Contains(bBottom)) r.bottom += LineWidth;
  // The shadow must be drawn before the missing right and bottom sides are added below: with them
  // it would move out by LineWidth, past the 3 pixels BorderExtents reserves.
  if (ShadowShown) DrawShadowBands(ACanvas, r);
  if (!LineEdges.Contains(bRight)) r.right += LineWidth;
  if (!LineEdges.Contains(bBottom)) r.bottom += LineWidth;
  DrawFrameBorder(ACanvas, r);
}

void TcxContainerViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  if (!UseTheme) {
    DrawBorder(ACanvas);
    ACanvas->SetBrushColor(FillColor);
    ACanvas->FillArea(InnerRect);
    return;
  }
  if (LineStyle == cbsNone) {
    ACanvas->SetBrushColor(FillColor);
    ACanvas->FillArea(ControlRect);
    return;
  }
  // Starts as the whole control: if the theme call leaves it unchanged, the fill covers everything
  // and FillRectExcept, given two equal rectangles, draws no border.
  TRect content = ControlRect;
  GetThemeBackgroundContentRect(AcquireThemeHandle(ThemeClassIndex), ACanvas->Handle(), ThemePart, ThemeState,
                                &ControlRect, &content);
  ACanvas->SetBrushColor(FillColor);
  ACanvas->FillArea(content);
  // The window frame colour stands unless the theme supplies one. The border colour is asked of
  // the combo box class, whatever class the control itself uses.
  win::COLORREF border = gui::ColorToRGB(gui::clWindowFrame);
  GetThemeColor(AcquireThemeHandle(tcComboBox), 1, 1, win::TMT_BORDERCOLOR, &border);
  FillRectExcept(ACanvas, ControlRect, content, TColor(border));
}

void TcxContainerViewInfo::Assign(rtl::TObject* Source) {
  if (auto* source = dynamic_cast<TcxContainerViewInfo*>(Source)) ClientArea = source->ClientArea;
}

TcxRegion* TcxContainerViewInfo::CreateUpdateRegion(TcxContainerViewInfo*) { return rtl::Create<TcxRegion>(); }

// The three rectangles move together, so the border, fill and client area keep their places
// relative to each other.
void TcxContainerViewInfo::MoveBy(rtl::Integer DX, rtl::Integer DY) {
  for (TRect* r : {&InnerRect, &ControlRect, &ClientArea}) win::OffsetRect(r, DX, DY);
}

// ------------------------------------------------- the container's frame

bool TcxContainer::IsNativeStyle() { return NativeThemeUsable(Style()->LookAndFeel()->NativeStyle(), ThemeClass()); }

bool TcxContainer::HasShadow() { return ActiveStyle()->Shadow() && !IsNativeStyle(); }

// The order decides: disabled wins over focused, and focused over hot. Hot is read from ViewState,
// so that must be worked out first.
rtl::Integer TcxContainer::EditThemeState() {
  if (!Enabled()) return 4;
  if (Focused()) return 5;
  return FViewInfo->ViewState.Contains(cvsHot) ? 2 : 1;
}

void TcxContainer::CalculateViewInfo(const TPoint& P, bool HotAllowed) {
  TcxContainerViewInfo* vi = FViewInfo;
  // Must come first: the state, HotTrackBounds and BorderExtents all depend on it.
  vi->UseTheme = IsNativeStyle();
  const rtl::Integer oldWidth = GetContainerBorderWidth(vi->LineStyle);
  const auto calculateState = [&] {
    if (!Enabled())
      vi->ViewState = {cvsDisabled};
    else if (IsDesigning())
      vi->ViewState = {cvsNormal};
    else
      vi->ViewState = {Focused() ? cvsFocused : cvsNormal};
    TRect hot;
    // These bounds still use the shadow, edges and, on the first pass, line style of the previous
    // refresh, since those fields are set further down.
    HotTrackBounds(hot);
    // Disabled, it takes no mouse: never hot (as an edit's view works out).
    if (HotAllowed && !vi->ViewState.Contains(cvsDisabled) && win::PtInRect(&hot, P))
      vi->ViewState.Include(cvsHot);
    if (vi->UseTheme) {
      vi->LineStyle = Style()->BorderStyle();
      return;
    }
    vi->LineStyle = ActiveStyle()->BorderStyle();
    // DrawFrameBorder has no case for these two styles; they are drawn as a single line, and only
    // their colour differs.
    if (vi->LineStyle == cbsUltraFlat || vi->LineStyle == cbsOffice11) vi->LineStyle = cbsSingle;
  };
  calculateState();
  // A thinner border widens the hot-tracking bounds: the state again.
  if (!vi->UseTheme && GetContainerBorderWidth(vi->LineStyle) < oldWidth) calculateState();
  if (vi->UseTheme) {
    vi->ThemeClassIndex = ThemeClass();
    vi->ThemePart = ThemePart();
    vi->ThemeState = EditThemeState();
  }
  TcxContainerStyle* style = ActiveStyle();
  vi->ControlRect = {0, 0, Width(), Height()};
  TRect extents;
  BorderExtents(extents);
  vi->InnerRect = vi->ControlRect;
  DeflateRectBy(vi->InnerRect, extents);
  vi->ClientArea = vi->InnerRect;
  vi->LineWidth = GetContainerBorderWidth(vi->LineStyle);
  vi->LineEdges = style->Edges();
  vi->ShadowShown = HasShadow();
  // Read from the style again because LineStyle may already have been turned into cbsSingle, which
  // would hide the two styles coloured by state.
  const TcxContainerBorderStyle border = style->BorderStyle();
  if (border != cbsUltraFlat && border != cbsOffice11) {
    vi->LineColor = style->BorderColor();
  } else if (vi->ViewState.Contains(cvsFocused) || (vi->ViewState.Contains(cvsHot) && style->HotTrack()) ||
             (IsDesigning() && Enabled())) {
    vi->LineColor = border == cbsUltraFlat ? gui::clHighlight : Office11SelectedBorderColor;
  } else {
    vi->LineColor = gui::clBtnShadow;
  }
  if (!vi->UseTheme || Enabled()) {
    vi->SetBackgroundColor(style->Color());
    return;
  }
  // The style's colour is the fallback if the theme gives no fill colour for the disabled state.
  win::COLORREF fill = gui::ColorToRGB(style->Color());
  GetThemeColor(AcquireThemeHandle(vi->ThemeClassIndex), vi->ThemePart, vi->ThemeState, win::TMT_FILLCOLOR, &fill);
  vi->SetBackgroundColor(TColor(fill));
}

// Needs UseTheme and LineStyle to be set already. A transparent border takes 2 pixels on every
// side, whatever its edges. A plain single border on all edges with a shadow gives {1, 1, 4, 4},
// so a 100 by 20 control has the inner rectangle {1, 1, 96, 16}.
void TcxContainer::BorderExtents(TRect& R) {
  TcxContainerStyle* style = ActiveStyle();
  const bool themed = FViewInfo->UseTheme;
  if (style->TransparentBorder())
    R = {2, 2, 2, 2};
  else if (!style->HasContainerBorder() || (themed && Style()->BorderStyle() == cbsNone))
    R = {0, 0, 0, 0};
  else if (themed)
    R = {2, 2, 2, 2};
  else {
    const rtl::Integer w = GetContainerBorderWidth(FViewInfo->LineStyle);
    const TcxBorders edges = style->Edges();
    R = {edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
         edges.Contains(bBottom) ? w : 0};
  }
  if (HasShadow()) {
    R.right += 3;
    R.bottom += 3;
  }
}

// The outer edge of the drawn border; a transparent border's ring outside
// it belongs to the parent.
void TcxContainer::CalcContentRect(TRect& R) {
  TRect extents;
  BorderExtents(extents);
  R = FViewInfo->ControlRect;
  DeflateRectBy(R, extents);
  const rtl::Integer w = GetContainerBorderWidth(FViewInfo->GetBorderStyle());
  R = cxRectDeflate(R, -w);
  DeflateRectOnMissingEdges(R, w, ActiveStyle()->Edges());
}

void TcxContainer::UpdateWindowShape() {
  if (!HandleAllocated()) return;
  TRect r;
  CalcContentRect(r);
  // A themed control with a border asks for no region, which also removes one left from an earlier
  // plain look.
  ApplyWindowShape(Handle(), r, FViewInfo->UseTheme && FViewInfo->LineStyle != cbsNone, {}, FViewInfo->ShadowShown);
}

void TcxContainer::ClipCanvasToShape() {
  TRect r;
  CalcContentRect(r);
  win::HRGN region = CreateWindowShapeRegion(r, FViewInfo->UseTheme, {}, FViewInfo->ShadowShown);
  if (region) cxCanvas()->ApplyClipRegion(rtl::Create<TcxRegion>(region), rcmIntersect);
}

void TcxContainer::HotTrackBounds(TRect& R) {
  R = {0, 0, Width(), Height()};
  if (IsInPlaceMode()) return;
  if (FViewInfo->ShadowShown) {
    R.right -= 3;
    R.bottom -= 3;
  }
  TcxContainerStyle* normal = Style();
  if (normal->HasContainerBorder()) {
    if (FViewInfo->UseTheme) {
      if (normal->BorderStyle() == cbsNone && normal->TransparentBorder()) R = cxRectDeflate(R, 2);
    } else if (normal->TransparentBorder()) {
      const rtl::Integer w = GetContainerBorderWidth(FViewInfo->LineStyle);
      R = cxRectDeflate(R, 2 - w);
      DeflateRectOnMissingEdges(R, w, FViewInfo->LineEdges);
    }
  } else if (normal->TransparentBorder()) {
    R = cxRectDeflate(R, 2);
  }
  // A control too low for its shadow or border gets bounds of no height, which contain no point:
  // at height 2, the shadow alone would put the bottom at -1.
  if (R.bottom < R.top) R = {R.left, 0, R.right, 0};
}

}  // namespace editors
