/*
 * Lays out and paints a captioned box that holds child controls, and builds on it a group whose
 * children mirror a collection of items. For the box, the view data measures the caption and works
 * out the extents, the view info paints frame and caption from them, and the control owns the
 * caption's font and text. For the group, a change in the items reaches the properties, which make
 * the control match its children to the items and place them on the calculated grid. Handlers run
 * in many of these steps and may free the control, so a watch is checked before anything is
 * touched again.
 */
#include "editors/cxGroupBox.h"
#include "editors/foundation/cxEndSteps.h"

#include <algorithm>
#include <limits>

#include "editors/cxEditUtils.h"
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Messages.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/UxTheme.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxGroupBoxButtonViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxGroupBoxViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxGroupBoxViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomGroupBoxProperties)
RTL_IMPLEMENT_CLASS(editors::TcxCustomGroupBox)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomGroupBoxProperties, TcxEditStyle, TcxGroupBoxViewData, TcxGroupBoxViewInfo)
const rtl::TClassInfo* TcxCustomGroupBoxProperties::ContainerClass() { return &TcxCustomGroupBox::StaticClass(); }

using rtl::Integer;

// The names run top, bottom, left, right, centre, the same order that the range tests below depend
// on.
const rtl::TTypeInfo* TypeInfoOf(TcxCaptionAlignment) {
  static constexpr const char* kNames[] = {"alTopLeft",      "alTopCenter",   "alTopRight",  "alBottomLeft",
                                           "alBottomCenter", "alBottomRight", "alLeftTop",   "alLeftCenter",
                                           "alLeftBottom",   "alRightTop",    "alRightCenter", "alRightBottom",
                                           "alCenterCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxCaptionAlignment", kNames);
  return &kInfo;
}

namespace {

// These four tests compare ranges, so they hold only while the alignments stay declared side by
// side. alCenterCenter passes none of them, and callers treat it as a caption that takes no edge.
bool IsTop(TcxCaptionAlignment A) { return A <= alTopRight; }
bool IsBottom(TcxCaptionAlignment A) { return A >= alBottomLeft && A <= alBottomRight; }
bool IsLeft(TcxCaptionAlignment A) { return A >= alLeftTop && A <= alLeftBottom; }
bool IsRight(TcxCaptionAlignment A) { return A >= alRightTop && A <= alRightBottom; }

constexpr int kGroupBoxPart = 4;  // BP_GROUPBOX

// A size summed in 64 bits, the widest there is when it does not fit.
rtl::Integer ClampedSize(int64_t Size) {
  return rtl::Integer(std::clamp<int64_t>(Size, std::numeric_limits<rtl::Integer>::min(),
                                          std::numeric_limits<rtl::Integer>::max()));
}

// Right and bottom edges are outside, so a point on the line between two touching buttons belongs
// to just one of them.
bool Contains(const TRect& R, const TPoint& P) {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// Measured with letters that reach above and below the line, so the height does not depend on the
// caption's text. The font stays selected on the shared screen canvas, so a caller that goes on
// using that canvas has to set its own.
Integer QqHeight(gui::TFont* AFont) {
  TcxCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(AFont);
  return canvas->TextHeight("Qq");
}

}  // namespace

// ------------------------------------------------------- button view info

void TcxGroupBoxButtonViewInfo::GlyphRectFor(TcxCanvas*, const win::SIZE& AGlyphSize, TRect& R, bool,
                                             gui::TAlignment AAlignment) {
  // A caller's bounds and size may reach the limits of int: the sums are
  // taken in 64 bits and held within int.
  R.top = ClampedSize(Bounds.top + (int64_t(Bounds.bottom) - Bounds.top - AGlyphSize.cy) / 2);
  // The glyph is centred in the height: with bounds from 10 to 40 and a glyph 13 high, (30 - 13) /
  // 2 is 8, so it runs from 18 to 31.
  R.bottom = ClampedSize(int64_t(R.top) + AGlyphSize.cy);
  // Right-justified puts the glyph at the left edge of the bounds, and the other alignments put it
  // at the right edge.
  if (AAlignment == gui::taRightJustify) {
    R.left = Bounds.left;
    R.right = ClampedSize(int64_t(R.left) + AGlyphSize.cx);
  } else {
    R.right = Bounds.right;
    R.left = ClampedSize(int64_t(R.right) - AGlyphSize.cx);
  }
}

// -------------------------------------------------------------- view data

TcxCustomGroupBox* TcxGroupBoxViewData::GroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

// Without a group box behind the view data the caption counts as top left, so the extents are
// still defined.
TcxCaptionAlignment TcxGroupBoxViewData::CaptionAlignment() const {
  TcxCustomGroupBox* box = GroupBox();
  return box ? box->Alignment() : alTopLeft;
}

// The caption font may differ from the style's, since a side caption can be switched to another
// face; the style's font serves when there is no box or no caption font.
Integer TcxGroupBoxViewData::CaptionHeight() const {
  TcxCustomGroupBox* box = GroupBox();
  return QqHeight(box && box->CaptionFont() ? box->CaptionFont() : Style()->ResolvedFont());
}

// Never focused or hot.
TcxContainerViewState TcxGroupBoxViewData::GetViewState(const TRect&, const TPoint&, Integer, gui::TShiftState,
                                                        bool) {
  return Enabled ? TcxContainerViewState{cvsNormal} : TcxContainerViewState{cvsDisabled};
}

void TcxGroupBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                    gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  auto* vi = static_cast<TcxGroupBoxViewInfo*>(AViewInfo);
  // Handed over before the inherited calculation, so that the flag is in place while the view info
  // is being filled.
  vi->Designing = IsDesigning;
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box) return;
  // The order counts: the rectangle is measured from the shown text in the caption font, so both
  // must be up to date before CalcCaptionRect runs.
  box->UpdateCaptionFont();
  box->UpdateVisibleCaption();
  box->CalcCaptionRect(ACanvas, vi->CaptionRect);
}

TColor TcxGroupBoxViewData::GetBorderColor() {
  const TcxEditBorderStyle style = Style()->BorderStyle();
  // The ultra-flat and Office 11 borders compute their colour here: a highlight colour while
  // enabled, the button shadow when disabled. Other borders use the style's own.
  if (style != ebsUltraFlat && style != ebsOffice11) return Style()->BorderColor();
  return Enabled ? HighlightFrameColor(style == ebsOffice11) : gui::clBtnShadow;
}

// The frame line runs through the middle of the caption's height.
void TcxGroupBoxViewData::GetBorderExtent(TRect& R) {
  inherited::GetBorderExtent(R);
  const TcxCaptionAlignment a = CaptionAlignment();
  if (IsInplace || a == alCenterCenter) return;
  // With a caption 13 high the top or bottom extent is 13 / 2 + 1 = 7 and a side extent is 6. The
  // sides without the caption keep the inherited border.
  const Integer h = CaptionHeight();
  if (IsTop(a)) R.top = h / 2 + 1;
  else if (IsBottom(a)) R.bottom = h / 2 + 1;
  else if (IsLeft(a)) R.left = h / 2;
  else R.right = h / 2;
}

// The children start past the whole caption.
void TcxGroupBoxViewData::GetClientExtent(TcxCustomEditViewInfo*, TRect& R) {
  // Starts from the inherited border extent rather than this class's own, which already holds half
  // the caption. The caption's side is then replaced: a height of 13 gives 16, the caption and 3
  // pixels of space.
  inherited::GetBorderExtent(R);
  const TcxCaptionAlignment a = CaptionAlignment();
  if (IsInplace || a == alCenterCenter) return;
  const Integer h = CaptionHeight() + 3;
  if (IsTop(a)) R.top = h;
  else if (IsBottom(a)) R.bottom = h;
  else if (IsLeft(a)) R.left = h;
  else R.right = h;
}

bool TcxGroupBoxViewData::HasShadow() {
  const TcxCaptionAlignment a = CaptionAlignment();
  // A caption at the bottom or on the right turns the shadow off, even where the style asks for
  // one.
  return !IsBottom(a) && !IsRight(a) && inherited::HasShadow();
}

bool TcxGroupBoxViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  // The Office 11 look counts as native here too, as long as the system's edit theme can be used.
  return ALookAndFeel && NativeThemeUsable(ALookAndFeel->NativeStyle() || ALookAndFeel->Kind() == lfOffice11, tcEdit);
}

// -------------------------------------------------------------- view info

TcxCustomGroupBox* TcxGroupBoxViewInfo::GroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

// Paints in place editors as a plain filled area, after offering the job to the custom draw. A
// real box gets its frame and background first, then the caption, then, in one special case, the
// buttons.
void TcxGroupBoxViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box) {
    if (!Edit) {
      inherited::DrawBackground(ACanvas);
      return;
    }
    // The custom draw may free the editor, this with it.
    const rtl::TObjectWatch alive(this);
    if (!DoCustomDraw(ACanvas) && alive.Alive()) FillRectWithColor(ACanvas, ControlRect, FillColor);
    return;
  }
  // The parent painted under a transparent box may free the box, and this
  // view info and the box's canvas with it: the painting ends there.
  const rtl::TObjectWatch alive(this), canvasAlive(ACanvas);
  const auto gone = [&] { return !alive.Alive() || !canvasAlive.Alive(); };
  // The clip region is saved before the caption is cut out of it. If the canvas survives, the
  // region is put back; if not, it is freed here, so that it is not lost.
  TcxRegion* saved = ACanvas->CopyClipRegion();
  {
    rtl::TFinally restore([&] {
      if (canvasAlive.Alive()) ACanvas->ApplyClipRegion(saved);
      else saved->Free();
    });
    // The caption's area is left out while the frame is drawn, so the line stops at the text.
    // DrawCaption fills that area itself, once the old clip is back.
    if (!cxRectIsEmpty(CaptionRect)) ACanvas->ExcludeFromClip(CaptionRect);
    if (UseTheme)
      DrawThemedFrame(ACanvas);
    else
      DrawFrame(ACanvas);
  }
  if (gone()) return;
  // The caption is drawn straight into its rectangle, clipped to it.
  DrawCaption(ACanvas);
  if (gone()) return;
  // In normal painting the buttons are child controls that show themselves. A data-bound box
  // painted as a copy has no children at that spot, so their pictures are drawn here.
  if (box->DataBinding()->ProviderInterface()->HasDataStore() &&
      box->ControlState().Contains(gui::csPaintCopy))
    DrawButtons(ACanvas);
}

void TcxGroupBoxViewInfo::DrawFrame(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  const Integer w = GetContainerBorderWidth(TcxContainerBorderStyle(EditBorderStyle));
  // The line lies outside the inner rectangle, so the frame grows by the border width on the edges
  // that have a line. With an inner left of 10 and a width of 2 it starts at 8; an edge without a
  // line stays where it is.
  TRect f = InnerRect;
  if (LineEdges.Contains(bLeft)) f.left -= w;
  if (LineEdges.Contains(bTop)) f.top -= w;
  if (LineEdges.Contains(bRight)) f.right += w;
  if (LineEdges.Contains(bBottom)) f.bottom += w;
  const TcxBorders edges = LineEdges;
  switch (EditBorderStyle) {
    case ebsNone: break;
    case ebsSingle:
    case ebsUltraFlat:
    case ebsOffice11: ACanvas->FrameSides(f, LineColor, 1, edges, true); break;
    case ebsThick: ACanvas->FrameSides(f, LineColor, 2, edges, true); break;
    case ebsFlat:
      // Two nested frames, the dark one outside and the light one a pixel further in, make the
      // flat edge.
      ACanvas->FrameSides(f, gui::clBtnShadow, 1, edges, true);
      ACanvas->FrameSides(cxRectDeflate(f, 1), gui::clBtnHighlight, 1, edges, true);
      break;
    case ebs3D:
      // The same rectangle is drawn dark and then light, shifted by one pixel right and down,
      // which looks like a groove. It is made one pixel smaller first, so that the shifted copy
      // still ends inside the frame.
      if (box->Ctl3D()) {
        TRect r = f;
        r.right -= 1;
        r.bottom -= 1;
        ACanvas->FrameSides(r, gui::clBtnShadow, 1, edges, true);
        win::OffsetRect(&r, 1, 1);
        ACanvas->FrameSides(r, gui::clBtnHighlight, 1, edges, true);
      } else {
        // Without Ctl3D there is a single window-frame line, and the second pixel of the border is
        // painted in the fill colour.
        ACanvas->FrameSides(f, gui::clWindowFrame, 1, edges, true);
        ACanvas->FrameSides(cxRectDeflate(f, 1), FillColor, 1, edges, true);
      }
      break;
  }
  if (ShadowShown) DrawShadowBands(ACanvas, f);
  // The background comes after the lines and covers the whole control, outside the frame as well
  // as inside.
  const TRect whole{0, 0, box->Width(), box->gui::TControl::Height()};
  if (box->IsTransparent())
    PaintParentInto(box, ACanvas, whole, true);
  else
    FillRectWithColor(ACanvas, whole, FillColor);
}

void TcxGroupBoxViewInfo::DrawThemedFrame(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  win::HTHEME theme = AcquireThemeHandle(tcButton);
  // 1 is the theme's normal state and 2 its disabled one.
  const int state = Enabled ? 1 : 2;
  TRect r{0, 0, box->Width(), box->gui::TControl::Height()};
  const rtl::TObjectWatch alive(this), canvasAlive(ACanvas);
  // Three backgrounds are possible: a transparent box has its parent painted into it, a box that
  // uses the parent's background lets the theme fetch it where the part has see-through areas, and
  // any other is filled with its own colour.
  if (box->IsTransparent())
    PaintParentInto(box, ACanvas, r, true);
  else if (box->IsParentBackgroundUsed() && IsThemeBackgroundPartiallyTransparent(theme, kGroupBoxPart, state))
    DrawParentBackground(box, ACanvas, r);
  else
    FillRectWithColor(ACanvas, r, FillColor);
  // The parent's painting may have freed the box, this with it.
  if (!alive.Alive() || !canvasAlive.Alive() || EditBorderStyle == ebsNone) return;
  const TcxCaptionAlignment a = box->Alignment();
  // The themed frame moves in by half the caption's height on the caption's side, so that its line
  // meets the middle of the text: a height of 13 moves a top edge to 6. A centred caption moves
  // nothing.
  const Integer h = QqHeight(box->CaptionFont()) / 2;
  if (IsTop(a)) r.top = h;
  else if (IsBottom(a)) r.bottom -= h;
  else if (IsLeft(a)) r.left = h;
  else if (IsRight(a)) r.right -= h;
  win::RECT wr = r;
  DrawThemeBackground(theme, ACanvas->Handle(), kGroupBoxPart, state, &wr);
}

void TcxGroupBoxViewInfo::DrawCaption(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  // An empty caption has an empty rectangle from CalcCaptionRect; with nothing to draw, the clip
  // is not touched either.
  if (box->ShownCaption().empty() || cxRectIsEmpty(CaptionRect)) return;
  const rtl::TObjectWatch alive(this), canvasAlive(ACanvas);
  TcxRegion* saved = ACanvas->CopyClipRegion();
  rtl::TFinally restore([&] {
    if (canvasAlive.Alive()) ACanvas->ApplyClipRegion(saved);
    else saved->Free();
  });
  ACanvas->IntersectWithClip(CaptionRect);
  // A side caption reaches one pixel past the control's edge: nothing is
  // drawn there, wherever the box is painted.
  ACanvas->IntersectWithClip(ControlRect);
  box->PrepareCaptionCanvas(ACanvas);
  const bool seeThrough = box->RepaintOnParentChange();
  // A box that shows its parent gets the parent's picture under the text and a clear brush;
  // another gets a solid fill of the caption's rectangle, which DrawBackground had kept out of its
  // own painting.
  if (seeThrough) {
    PaintParentInto(box, ACanvas, ControlRect, true);
    // The parent's painting may have freed the box, this with it.
    if (!alive.Alive() || !canvasAlive.Alive()) return;
    ACanvas->Brush()->SetStyle(gui::bsClear);
  } else {
    ACanvas->Brush()->SetStyle(gui::bsSolid);
    ACanvas->SetBrushColor(FillColor);
    FillRectWithColor(ACanvas, CaptionRect, FillColor);
  }
  const win::HDC dc = ACanvas->Handle();
  // The background is already painted, so the text must not lay its own colour over it.
  win::SetBkMode(dc, win::TRANSPARENT);
  const std::string& text = box->ShownCaption();
  const TcxCaptionAlignment a = box->Alignment();
  if (!IsVerticalCaption(a)) {
    win::RECT r = CaptionRect;
    win::DrawText(dc, text.data(), Integer(text.size()), &r, box->GetCaptionTextFlags());
  } else {
    // DrawText does not support turned fonts, so a side caption goes through ExtTextOut with an
    // explicit starting point. On the left the text starts at the bottom and runs up; on the right
    // it starts at the top of the right edge and runs down.
    const win::RECT clip = CaptionRect;
    const int x = IsLeft(a) ? CaptionRect.left : CaptionRect.right;
    const int y = IsLeft(a) ? CaptionRect.bottom - 1 : CaptionRect.top + 1;
    win::ExtTextOutA(dc, x, y, win::ETO_CLIPPED | (seeThrough ? 0 : win::ETO_OPAQUE), &clip, text.data(),
                     win::UINT(text.size()), nullptr);
  }
  // The canvas goes back to the caller with a solid brush, because the see-through case has
  // cleared it.
  ACanvas->Brush()->SetStyle(gui::bsSolid);
}

// -------------------------------------------------------------- group box

void TcxCustomGroupBox::Initialize() {
  inherited::Initialize();
  // Accepting controls is what lets the box hold children.
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csAcceptsControls, gui::csCaptureMouse, gui::csClickEvents});
  SetBounds(Left(), Top(), 105, 185);
  // UpdateCaptionFont returns early while there is no font, so anything before this line may call
  // it harmlessly. The call after it fills the font from the style.
  FCaptionFont = rtl::Create<gui::TFont>();
  UpdateCaptionFont();
  // The box itself is no tab stop, since the focus belongs to its children; the button group turns
  // this on again for itself.
  SetTabStop(false);
}

void TcxCustomGroupBox::Destruct() {
  // What it holds goes even when a handler told of its end raises.
  rtl::TFinally held([this] { rtl::FreeAndNil(FCaptionFont); });
  // The font is released when this function ends, after the inherited part, so code that runs
  // during the inherited end still finds it.
  inherited::Destruct();
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // The font is turned first, then the shown text adapted; the refresh recalculates the view from
  // both. Realign comes last because the caption's side changes the room left for the children.
  UpdateCaptionFont();
  UpdateVisibleCaption();
  RefreshAtCursor(false);
  Realign();
}

// A side caption is turned: the font becomes a TrueType one (a raster face
// cannot be turned, "Arial" stands in) with the escapement of its side.
void TcxCustomGroupBox::UpdateCaptionFont() {
  if (IsInplace() || !FCaptionFont) return;
  FCaptionFont->Assign(ActiveStyle()->ResolvedFont());
  if (!IsVerticalCaption(FAlignment)) return;
  TcxCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(FCaptionFont);
  win::TEXTMETRICA tm{};
  win::GetTextMetricsA(canvas->Handle(), &tm);
  if (!(tm.tmPitchAndFamily & win::TMPF_TRUETYPE)) FCaptionFont->SetName("Arial");
  // The angle is in tenths of a degree: 900 reads upwards on the left side, 2700 downwards on the
  // right. The caption is known to be vertical here, so the one comparison is enough.
  const Integer escapement = FAlignment <= alLeftBottom ? 900 : 2700;
  if (FCaptionFont->Orientation() != escapement) FCaptionFont->SetOrientation(escapement);
}

void TcxCustomGroupBox::UpdateVisibleCaption() {
  // A side caption loses its accelerator marks, because the call that draws turned text would
  // print them as ordinary characters. The full Caption still serves the accelerator itself in
  // Dispatch.
  FShownCaption = IsVerticalCaption(FAlignment) ? RemoveAccelChars(Caption()) : Caption();
}

win::UINT TcxCustomGroupBox::GetCaptionTextFlags() {
  win::UINT flags = DrawTextBiDiModeFlags(win::DT_SINGLELINE);
  // The marks are already gone from a side caption, so an ampersand still in it is plain text and
  // must be measured as such.
  if (IsVerticalCaption(FAlignment)) flags |= win::DT_NOPREFIX;
  return flags;
}

void TcxCustomGroupBox::PrepareCaptionCanvas(TcxCanvas* ACanvas) {
  ACanvas->SetFont(FCaptionFont);
  // In the native style the theme's text colour replaces the font's. It has to come after SetFont,
  // and when the theme has no such colour the style's stays.
  if (!IsNativeStyle()) return;
  win::COLORREF colour = 0;
  if (GetThemeColor(AcquireThemeHandle(tcButton), kGroupBoxPart, Enabled() ? 1 : 2, win::TMT_TEXTCOLOR, &colour) == 0)
    ACanvas->Font()->SetColor(TColor(colour));
}

// Measures the text as if it were upright, then places the result along the chosen side. The
// tables below swap width and height for the side captions.
void TcxCustomGroupBox::CalcCaptionRect(TcxCanvas* ACanvas, TRect& R) {
  if (FShownCaption.empty()) {
    R = TRect{0, 0, 0, 0};
    return;
  }
  TcxCanvas* canvas = ACanvas ? ACanvas : GetScreenCanvas();
  PrepareCaptionCanvas(canvas);
  // Measured unturned: the extent along the text and across it.
  gui::TFont* straight = rtl::Create<gui::TFont>();
  rtl::TFinally freed([&] { straight->Free(); });
  straight->Assign(FCaptionFont);
  straight->SetOrientation(0);
  canvas->SetFont(straight);
  // The width is left to DrawText to work out, starting from an empty rectangle; the flags match
  // those used for drawing, so measured and drawn text agree.
  win::RECT m{8, 0, 8, canvas->TextHeight("Qq")};
  win::DrawText(canvas->Handle(), FShownCaption.data(), Integer(FShownCaption.size()), &m,
                GetCaptionTextFlags() | win::DT_CALCRECT);
  // The caption font goes back on the canvas before the upright copy is freed at the end of the
  // function.
  canvas->SetFont(FCaptionFont);
  const Integer w = m.right - m.left, h = m.bottom - m.top;
  // A shadow takes 3 pixels, which the placements subtract so that the caption is centred or
  // aligned within the visible box.
  const Integer s = Style()->Shadow() ? 3 : 0;
  const Integer width = Width(), height = gui::TControl::Height();
  R = TRect{8, 0, 8 + w, h};
  switch (FAlignment) {
    case alTopCenter:
    case alBottomCenter:
    case alCenterCenter:
      // In a box 185 wide without a shadow, a caption 40 wide starts at (185 - 40) / 2 = 72 and
      // ends at 112; aligned right it would run from 137 to 177.
      R.left = (width - s - w) / 2;
      R.right = R.left + w;
      break;
    case alTopRight:
    case alBottomRight:
      R.right = width - 8 - s;
      R.left = R.right - w;
      break;
    default: break;
  }
  // The horizontal place is already settled and just the vertical one changes: height 105 and
  // caption height 13 give 90 to 103.
  if (IsBottom(FAlignment)) R = TRect{R.left, height - h - 2, R.right, height - 2};
  if (FAlignment == alCenterCenter) {
    R.top = (height - s - h) / 2;
    R.bottom = R.top + h;
  }
  switch (FAlignment) {
    // Side captions have their text length along the height. On the left they begin one pixel
    // outside the control, on the right they end one pixel past it, and DrawCaption clips that
    // pixel away.
    case alLeftTop: R = TRect{-1, 8, h - 1, 8 + w}; break;
    case alLeftCenter: {
      // Counted from the bottom, where the upward text starts: with height 105, text 40 and no
      // shadow, b is 105 - 65 / 2 = 73 and the caption runs from 33 to 73.
      const Integer b = (height - s) - (height - s - w) / 2;
      R = TRect{-1, b - w, h - 1, b};
      break;
    }
    case alLeftBottom: R = TRect{-1, height - s - 8 - w, h - 1, height - s - 8}; break;
    case alRightTop: R = TRect{width - h + 1, 8, width + 1, 8 + w}; break;
    case alRightCenter: {
      const Integer t = (height - w) / 2;
      R = TRect{width - h + 1, t, width + 1, t + w};
      break;
    }
    case alRightBottom: R = TRect{width - h + 1, height - 8 - w, width + 1, height - 8}; break;
    default: break;
  }
}

void TcxCustomGroupBox::AdjustClientRect(TRect& Rect) {
  // Rect stays as it came while the control is being destroyed, since making view data would then
  // reach into parts that are going.
  if (IsDestroying() || ComponentState().Contains(rtl::csDestroying)) return;
  TcxCustomEditViewData* data = CreateViewData();
  rtl::TFinally freed([&] { data->Free(); });
  InitializeViewData(data);
  TRect extent;
  data->GetClientExtent(ViewInfo(), extent);
  // The incoming rectangle is replaced, not narrowed: the result is the whole control less the
  // client extent, so children aligned in it start past the caption and the border.
  Rect = TRect{0, 0, Width(), gui::TControl::Height()};
  DeflateRectBy(Rect, extent);
}

void TcxCustomGroupBox::ContainerStyleChanged(rtl::TObject* Sender) {
  // The caption font is renewed before the base reacts, so whatever the base recalculates already
  // uses the new font.
  UpdateCaptionFont();
  inherited::ContainerStyleChanged(Sender);
}

void TcxCustomGroupBox::CalcContentRect(TRect& R) {
  inherited::CalcContentRect(R);
  // The content reaches to the control's edge on the caption's side, so the strip beside and
  // behind the caption belongs to it as well.
  if (IsTop(FAlignment)) R.top = 0;
  else if (IsBottom(FAlignment)) R.bottom = gui::TControl::Height();
  else if (IsLeft(FAlignment)) R.left = 0;
  else if (IsRight(FAlignment)) R.right = Width();
}

TcxContainerStyle* TcxCustomGroupBox::StyleForState(TcxContainerViewState AState) {
  return AState.Contains(cvsDisabled) ? Styles()->DisabledStyle() : Styles()->NormalStyle();
}

TcxContainerStyleValues TcxCustomGroupBox::HiddenStyleValues() {
  TcxContainerStyleValues values = inherited::HiddenStyleValues();
  // Hot tracking is hidden as a style setting because the view state here is either normal or
  // disabled.
  values.Include(csvHotTrack);
  return values;
}

bool TcxCustomGroupBox::IsParentBackgroundUsed() {
  // A transparent box is left out because it has its parent painted in by another route.
  return IsNativeStyle() && ParentBackground() && !IsInPlaceMode() && !Transparent();
}

void TcxCustomGroupBox::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::CM_DIALOGCHAR:
      // The caption's accelerator moves to the first child, not the box.
      if (gui::IsAccel(rtl::Word(Message.WParam), Caption()) && CanFocus()) {
        // The child's OnEnter may free the box.
        const rtl::TObjectWatch self(this);
        // The flag is up just while the focus moves to the first child, so code that runs then can
        // tell an accelerator from another way of entering.
        FHandlingAccelerator = true;
        rtl::TFinally done([&] {
          if (self.Alive()) FHandlingAccelerator = false;
        });
        SelectFirst();
        // A nonzero result tells the sender that the character is used up, and the search for
        // another control with that accelerator ends.
        Message.Result = 1;
        return;
      }
      inherited::Dispatch(Message);
      return;
    case win::CM_TEXTCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // The base takes the new text in first; the shown copy is then renewed before the layout,
      // which measures that copy.
      UpdateVisibleCaption();
      RefreshAtCursor(false);
      if (HandleAllocated()) Invalidate();
      return;
    case win::CM_FONTCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      // A new font changes the caption's height and with it the client area, so the children are
      // placed again.
      Realign();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

// ------------------------------------------------------------ button group

RTL_IMPLEMENT_CLASS(editors::TcxButtonGroupItem)
RTL_IMPLEMENT_CLASS(editors::TcxButtonGroupItems)
RTL_IMPLEMENT_CLASS(editors::TcxCustomButtonGroupProperties)
RTL_IMPLEMENT_CLASS(editors::TcxButtonGroupViewInfo)
RTL_IMPLEMENT_CLASS(editors::TcxButtonGroupViewData)
RTL_IMPLEMENT_CLASS(editors::TcxCustomButtonGroup)

CX_IMPLEMENT_EDIT_PROPERTIES(TcxCustomButtonGroupProperties, TcxEditStyle, TcxButtonGroupViewData,
                             TcxButtonGroupViewInfo)
const rtl::TClassInfo* TcxCustomButtonGroupProperties::ContainerClass() { return &TcxCustomButtonGroup::StaticClass(); }

// Null when the item belongs to no collection or to one of another class; the callers then skip
// the notification.
TcxButtonGroupItems* TcxButtonGroupItem::Items() const { return dynamic_cast<TcxButtonGroupItems*>(Collection()); }

// Made and freed inside an update of the collection, telling it which item
// came or went before the update ends. The owner told of the change runs
// handlers, which may free the collection (its editor freed): the update
// then ends with it.
void TcxButtonGroupItem::Construct() {
  // The collection is asked for through CreateCollection because the inherited Construct, which
  // puts the item into it, has not run yet.
  rtl::TCollection* collection = CreateCollection();
  const rtl::TObjectWatch listed(collection);
  if (collection) collection->BeginUpdate();
  rtl::TFinally ended([&] {
    if (listed.Alive()) collection->EndUpdate();
  });
  inherited::Construct();
  // This first notification names the added item, so the group makes one child for it. Ending the
  // update afterwards reports the collection as a whole, and the group then compares the counts.
  if (TcxButtonGroupItems* items = Items()) items->ItemChanged(this, -1, bgcAdded);
}

void TcxButtonGroupItem::Destruct() {
  rtl::TCollection* collection = Collection();
  const rtl::TObjectWatch listed(collection);
  if (collection) collection->BeginUpdate();
  rtl::TFinally ended([&] {
    if (listed.Alive()) collection->EndUpdate();
  });
  TcxButtonGroupItems* items = Items();
  // The index is read while the item is still listed, since the inherited Destruct takes it out.
  // It stays -1 when the whole collection is going, because no child is to be matched then.
  const rtl::Integer index = items && !items->Destroying() ? Index() : -1;
  inherited::Destruct();
  if (items) items->ItemChanged(nullptr, index, bgcDeleted);
}

void TcxButtonGroupItem::Assign(rtl::TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxButtonGroupItem*>(Source)) {
    // The setters are used so that the control hears of a real change; the tag has no effect on
    // the picture and is copied directly.
    SetCaption(source->FCaption);
    SetEnabled(source->FEnabled);
    FTag = source->FTag;
    return;
  }
  inherited::Assign(Source);
}

void TcxButtonGroupItem::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  if (TcxButtonGroupItems* items = Items()) items->ItemChanged(this, -1, bgcChanged);
}

void TcxButtonGroupItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (TcxButtonGroupItems* items = Items()) items->ItemChanged(this, -1, bgcChanged);
}

void TcxButtonGroupItems::Destruct() {
  // Set before the inherited end frees the items, whose own Destruct would otherwise report a
  // deletion for each of them.
  FDestroying = true;
  inherited::Destruct();
}

void TcxButtonGroupItems::ItemChanged(TcxButtonGroupItem* AItem, rtl::Integer AIndex,
                                      TcxButtonGroupChangeKind AKind) {
  auto* owner = dynamic_cast<TcxCustomEditProperties*>(GetOwner());
  // While the owner is locked or inside an update the single change is dropped, not queued. The
  // children are brought into line later by count, which SyncButtonCount does when no item is
  // notifying.
  if (!owner || owner->ChangesLocked() || owner->UpdateCount() > 0 || FDestroying) return;
  // A deleted item is no longer there to ask, so its former index comes from the caller.
  FChangedIndex = AKind == bgcDeleted || !AItem ? AIndex : AItem->Index();
  FChangeKind = AKind;
  // The owner's handlers may raise, or free these items with their editor.
  const rtl::TObjectWatch alive(this);
  FNotifying = true;
  rtl::TFinally done([&] {
    if (alive.Alive()) FNotifying = false;
  });
  // Kind and index are meant for the code that runs inside this call: the group's SyncButtonCount
  // reads them as long as FNotifying is set.
  owner->Changed();
}

void TcxButtonGroupItems::Update(rtl::TCollectionItem*) {
  // Reports a change of the whole collection, without Notifying, so the group matches its children
  // by count instead of following one item.
  if (auto* owner = dynamic_cast<TcxCustomEditProperties*>(GetOwner())) owner->Changed();
}

void TcxCustomButtonGroupProperties::Construct() {
  inherited::Construct();
  FColumns = 1;
  FItems = CreateItems();
}

void TcxCustomButtonGroupProperties::Destruct() {
  // Freeing the items changes the collection, and inside the update that reaches nobody.
  // EndUpdate(false) closes the update without a notification, and it does so before the inherited
  // end runs.
  BeginUpdate();
  {
    rtl::TFinally ended([&] { EndUpdate(false); });
    rtl::FreeAndNil(FItems);
  }
  inherited::Destruct();
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
  return rtl::Create<TcxButtonGroupItems>(this, &TcxButtonGroupItem::StaticClass());
}

void TcxCustomButtonGroupProperties::Assign(rtl::TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomButtonGroupProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Columns, items and word wrap change under one update, so the editor does not lay itself out
  // for a half-copied state. The update ends even if a step raises.
  BeginUpdate();
  rtl::TFinally ended([&] { EndUpdate(true); });
  inherited::Assign(Source);
  SetColumns(source->FColumns);
  FItems->Assign(source->FItems);
  SetWordWrap(source->FWordWrap);
}

void TcxCustomButtonGroupProperties::SetColumns(rtl::Integer Value) {
  // Values below 1 are raised to 1, because the column count is a divisor in the layout.
  Value = std::max<rtl::Integer>(Value, 1);
  if (FColumns == Value) return;
  FColumns = Value;
  Changed();
}

void TcxCustomButtonGroupProperties::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Changed();
}

TcxCustomEditProperties* TcxCustomButtonGroupProperties::CreateSameClass() {
  auto* result = static_cast<TcxCustomButtonGroupProperties*>(inherited::CreateSameClass());
  // Fills the new object with three sample items in three columns, so that it has something to
  // show instead of an empty group.
  for (const char* caption : {"A", "B", "C"}) result->Items()->Add()->SetCaption(caption);
  result->SetColumns(3);
  return result;
}

rtl::Integer TcxCustomButtonGroupProperties::GetColumnCount() {
  const rtl::Integer n = FItems->Count();
  rtl::Integer c = std::min(FColumns, n);
  if (n <= 0) return c;
  if (c == 0) c = 1;
  // The buttons fill one column after another, so the rows are settled first and the columns
  // follow from them. Five items with Columns at 4 need 2 rows, and 2 rows hold five items in 3
  // columns, so the answer is 3.
  const rtl::Integer rows = (n + c - 1) / c;
  return (n + rows - 1) / rows;
}

// Without items there are no columns to divide by: no rows.
rtl::Integer TcxCustomButtonGroupProperties::GetRowCount() {
  const rtl::Integer c = GetColumnCount();
  if (c <= 0) return 0;
  // Rounds up: five items in 3 columns take 2 rows.
  return (FItems->Count() + c - 1) / c;
}

// -------------------------------------------------- button group view info

void TcxButtonGroupViewInfo::DrawButtonFrame(TcxCanvas* ACanvas, rtl::Integer AIndex) {
  auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(ButtonInfo(AIndex));
  if (!button) return;
  win::SIZE glyph;
  GetGlyphSize(glyph);
  TRect g;
  button->GlyphRectFor(ACanvas, glyph, g, PaintingCopy, ButtonAlignment);
  if (!PaintingCopy) {
    // The background's custom draw, or the parent painted under it, may
    // free this view info or lay its buttons out again.
    const rtl::TObjectWatch alive(this);
    // In a painted copy the background is already there, so just the glyph and the caption are
    // drawn. Otherwise the button's area is painted first, and the glyph's part may be treated
    // differently when the glyph is see-through.
    DrawEditBackgroundArea(ACanvas, button->Bounds, g, IsButtonGlyphTransparent(button));
    if (!alive.Alive() || ButtonInfo(AIndex) != button) return;
  }
  DrawButtonGlyph(ACanvas, button, g);
  DrawButtonCaption(ACanvas, button, g);
}

// -------------------------------------------------- button group view data

void TcxButtonGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                       rtl::Integer Button, gui::TShiftState Shift,
                                       TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  auto* vi = static_cast<TcxButtonGroupViewInfo*>(AViewInfo);
  // Set after the inherited calculation, whose layout must be complete before the flags and the
  // spare rectangle are taken from it.
  vi->DrawTextFlags = GetCaptionDrawTextFlags();
  GetSpareRect(vi->SpareRect);
}

TcxDrawTextFlags TcxButtonGroupViewData::GetCaptionDrawTextFlags() {
  // Lines break only when the caller asked for it through bit 2 of PaintOptions and the properties
  // allow word wrap; in other cases a caption stays on one line.
  if ((PaintOptions & 2) && GroupProperties()->WordWrap())
    return dtfAlignLeft | dtfAlignVCenter | dtfDontClip | dtfShowPrefix | dtfWordBreak;
  return dtfAlignLeft | dtfAlignVCenter | dtfSingleLine | dtfShowPrefix;
}

void TcxButtonGroupViewData::GetButtonMetrics(bool, TcxCanvas*, TcxButtonGroupMetrics& AMetrics) {
  // No glyph, spacing or indent in this class. Size and layout both read their numbers here, so an
  // override affects the two alike.
  AMetrics = TcxButtonGroupMetrics{};
}

void TcxButtonGroupViewData::GetEditConstantPartSizeFor(TcxCanvas* ACanvas,
                                                        const TcxEditSizeProperties& ASizeProperties,
                                                        win::SIZE& AMinContentSize, win::SIZE& ASize) {
  AMinContentSize = {0, 0};
  ACanvas->SetFont(Style()->ResolvedFont());
  win::SIZE k;
  GetEditContentSizeCorrection(k);
  TcxCustomButtonGroupProperties* props = GroupProperties();
  const rtl::Integer n = props->Items()->Count(), c = props->GetColumnCount(), r = props->GetRowCount();
  TcxButtonGroupMetrics m;
  // The first argument tells whether a width was given, and so whether the size is to be found for
  // a fixed width or for the captions as they are.
  GetButtonMetrics(ASizeProperties.Width >= 0, ACanvas, m);
  const rtl::Integer textHeight = ACanvas->TextHeight("Zg") + k.cy;
  // No items: one line of text, and no columns to divide by.
  if (n == 0 || c <= 0) {
    ASize = {ASizeProperties.Width >= 0 ? ASizeProperties.Width : 0, textHeight};
    return;
  }
  // A negative width asks for the natural size, where each column is as wide as the longest
  // caption needs.
  if (ASizeProperties.Width < 0) {
    rtl::Integer widest = 0;
    for (rtl::Integer i = 0; i < n; ++i) widest = std::max(widest, ACanvas->TextWidth(props->Items()->Items(i)->Caption()));
    // Many columns of long captions may be wider than any width.
    ASize.cx = ClampedSize((int64_t(widest) + m.CaptionExtra + m.GlyphWidth) * c + int64_t(c - 1) * m.ColumnSpacing +
                           m.OuterPadding);
    // A row is as high as the taller of glyph and text line.
    ASize.cy = ClampedSize(int64_t(std::max(m.GlyphHeight, textHeight)) * r);
    return;
  }
  ASize.cx = ASizeProperties.Width;
  const TRect& border = InplaceBorderExtent;
  // The room for text in one column: the width less borders and column gaps, divided, less glyph
  // and indent. Without borders or a correction, width 200, 3 columns, gaps of 4, glyph 13 and
  // indent 5 give 192 / 3 - 18 = 46. It is kept at 1 or more, so a narrow group still measures.
  const rtl::Integer captionWidth = ClampedSize(std::max<int64_t>(
      1, (int64_t(ASizeProperties.Width) + m.WrapWidthCorrection - border.left - border.right -
          int64_t(c - 1) * m.ColumnSpacing) / c - m.GlyphWidth - m.CaptionIndent));
  // Set before the flags are fetched, because GetCaptionDrawTextFlags adds word wrap only with
  // this bit.
  PaintOptions = 2;
  rtl::Integer rowHeight = textHeight;
  if (props->WordWrap()) {
    // Vertical centring works for single lines, so wrapped text is measured from the top.
    const TcxDrawTextFlags flags = (GetCaptionDrawTextFlags() & ~dtfAlignVCenter) | dtfAlignTop;
    for (rtl::Integer i = 0; i < n; ++i) {
      const std::string caption = props->Items()->Items(i)->Caption();
      if (caption.empty()) continue;
      // The height is left open, so the wrapped text can take as many lines as it needs.
      TRect t{0, 0, captionWidth, std::numeric_limits<rtl::Integer>::max()};
      ACanvas->CalcTextRect(caption, t, flags);
      rowHeight = std::max(rowHeight, ClampedSize(int64_t(t.bottom) - t.top + k.cy));
    }
  }
  // Rows share one height, that of the tallest caption: 3 rows with a tallest of 26 take 78.
  ASize.cy = ClampedSize(int64_t(rowHeight) * r);
  if (IsInplace) return;
  TRect e;
  // Outside a cell the group also needs room for its border and its own caption, which
  // GetClientExtent holds.
  GetClientExtent(nullptr, e);
  ASize.cy = ClampedSize(int64_t(ASize.cy) + e.top + e.bottom);
}

bool TcxButtonGroupViewData::IsButtonNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  // Asks for the button theme alone, unlike the box's own test, so frame and buttons may differ in
  // whether they are drawn natively.
  return ALookAndFeel && NativeThemeUsable(ALookAndFeel->NativeStyle(), tcButton);
}

void TcxButtonGroupViewData::InitializeButtonInfos(TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomButtonGroupProperties* props = GroupProperties();
  const rtl::Integer rows = props->GetRowCount();
  TcxEditButtonStyle style;
  if (IsInplace) {
    // Indexed by the look-and-feel kind, so the entries must stay in the order of that
    // enumeration.
    static constexpr TcxEditButtonStyle kByKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
    style = kByKind[Style()->LookAndFeel()->Kind()];
  } else if (Style()->BorderStyle() == ebsUltraFlat) {
    style = btsUltraFlat;
  } else if (Style()->BorderStyle() == ebsOffice11) {
    style = btsOffice11;
  } else {
    // An editor with no border or a 3D one gets 3D buttons; the remaining styles get flat ones.
    style = AViewInfo->EditBorderStyle == ebsNone || AViewInfo->EditBorderStyle == ebs3D ? bts3D : btsFlat;
  }
  for (rtl::Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[size_t(i)]);
    info->EraseBackground = AViewInfo->EraseBackground;
    info->Data.Style = style;
    info->Caption = props->Items()->Items(i)->Caption();
    // Items run down a column before the next begins: with 2 rows, item 3 is in column 1, row 1.
    // DoEditKeyDown relies on the same order when it steps by the row count.
    info->Column = rows > 0 ? i / rows : 0;
    info->Row = rows > 0 ? i % rows : 0;
  }
}

void TcxButtonGroupViewData::CalculateButtonPositions(TcxCanvas*, TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomButtonGroupProperties* props = GroupProperties();
  const rtl::Integer c = props->GetColumnCount(), r = props->GetRowCount();
  // No items: nothing to lay out (and no columns or rows to divide by).
  if (c <= 0 || r <= 0) return;
  const TRect& b = CalcBounds;
  TRect e;
  GetClientExtent(AViewInfo, e);
  TcxButtonGroupMetrics m;
  GetButtonMetrics(false, nullptr, m);
  // The gaps come off before the division: 200 pixels, 3 columns and gaps of 4 give 64 for each
  // button, so without indents the columns start at 0, 68 and 136.
  const rtl::Integer w = (b.right + m.LayoutWidthCorrection - b.left - e.left - e.right - (c - 1) * m.ColumnSpacing) / c;
  const rtl::Integer a = b.bottom - b.top - e.top - e.bottom;
  const rtl::Integer h = a / r;
  // Pixels left over by the division are split above and below the rows: a height of 50 with 3
  // rows gives 16 a row and starts them 1 pixel lower.
  const rtl::Integer top0 = b.top + e.top + (a % r) / 2;
  for (rtl::Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[size_t(i)]);
    const rtl::Integer left = b.left + e.left + (w + m.ColumnSpacing) * info->Column + m.LeftIndent;
    const rtl::Integer top = top0 + h * info->Row;
    info->Bounds = info->VisibleBounds = TRect{left, top, left + w, top + h};
  }
}

void TcxButtonGroupViewData::CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect&, const TPoint& P,
                                                      rtl::Integer Button, gui::TShiftState Shift,
                                                      TcxCustomEditViewInfo* AViewInfo, bool) {
  // One view info for each item, before anything is calculated; the loops below and in the helpers
  // go by this count.
  AViewInfo->SetButtonCount(GroupProperties()->Items()->Count());
  if (AViewInfo->ButtonCount() == 0) return;
  // Columns and rows are assigned first, the bounds are computed from them, and the hit test
  // further down needs those bounds.
  InitializeButtonInfos(AViewInfo);
  CalculateButtonPositions(ACanvas, AViewInfo);
  // Remembered before the reset, since a later move with the button still held has to know which
  // item was pressed.
  const rtl::Integer previousPressed = AViewInfo->PressedButton;
  AViewInfo->PressedButton = AViewInfo->HotButton = -1;
  AViewInfo->PressedOrCaptured = false;
  const bool native = IsButtonNativeStyle(Style()->LookAndFeel());
  const TcxEditButtonTransparency transparency = Style()->ButtonTransparency();
  for (rtl::Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[size_t(i)]);
    info->Index = i;
    info->Data.NativeStyle = native;
    // Either set to see-through for good, or just while the editor is not selected.
    info->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
    info->Data.BackgroundColor = AViewInfo->FillColor;
    // Only the group's own enabled state disables an item here; an item's
    // own acts on its child control.
    if (!Enabled) {
      info->Data.State = ebsDisabled;
    } else if (Contains(info->Bounds, P) && !IsDesigning) {
      const bool left = Shift.Contains(gui::ssLeft);
      // Pressed needs the left button down and either the press itself or the item that was
      // pressed before. Dragging the held mouse onto another item therefore leaves that one
      // normal.
      if (left && (Button == MouseButtonToCode(gui::mbLeft) || previousPressed == i)) {
        info->Data.State = ebsPressed;
        AViewInfo->PressedButton = i;
        AViewInfo->PressedOrCaptured = true;
      } else if (Shift.Empty()) {
        info->Data.State = ebsHot;
        AViewInfo->HotButton = i;
      } else {
        info->Data.State = ebsNormal;
      }
    } else {
      info->Data.State = ebsNormal;
    }
    // Comes last because the native state depends on the state and flags just set.
    CalculateButtonNativeState(AViewInfo, info);
  }
}

// ------------------------------------------------------- button group control

void TcxCustomButtonGroup::Initialize() {
  inherited::Initialize();
  ApplyAutoSize(false);
  // The group takes part in the tab order, unlike the plain box, whose Initialize has just turned
  // this off.
  SetTabStop(true);
}

void TcxCustomButtonGroup::Destruct() {
  // The buttons' ends run handlers, which may raise: the group's end runs
  // all the same.
  TcxEndSteps end;
  // The children go first, while the group's list and handlers still work; the inherited end would
  // leave nothing to take them out of.
  end([this] { SyncButtonCount(0); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

bool TcxCustomButtonGroup::HasNativeButtons() { return TcxButtonGroupViewData::IsButtonNativeStyle(Style()->LookAndFeel()); }

void TcxCustomButtonGroup::ReadState(rtl::TReader* Reader) {
  inherited::ReadState(Reader);
  const rtl::TObjectWatch alive(this);
  // PropertiesChanged skips the children while properties are being read, so they are made and
  // updated here, once reading is done.
  SynchronizeButtons();
  if (alive.Alive()) SynchronizeDisplayValue();
}

void TcxCustomButtonGroup::CreateHandle() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateHandle();
  if (!alive.Alive()) return;
  SynchronizeButtons();  // the buttons' change events may free it too
  if (alive.Alive()) SynchronizeDisplayValue();
}

// The buttons synchronized may fire the change events, which may free the
// group.
void TcxCustomButtonGroup::PropertiesChanged(rtl::TObject* Sender) {
  const rtl::TObjectWatch self(this);
  if (!ComponentState().Contains(rtl::csReading)) SynchronizeButtons();
  if (self.Alive()) inherited::PropertiesChanged(Sender);
}

void TcxCustomButtonGroup::ContainerStyleChanged(rtl::TObject* Sender) {
  const rtl::TObjectWatch self(this);
  inherited::ContainerStyleChanged(Sender);
  // During creation nothing is synchronized; CreateHandle does it when the window exists.
  if (self.Alive() && !IsCreating()) SynchronizeButtons();
}

bool TcxCustomButtonGroup::RefreshViewState(const TPoint& P, rtl::Integer Button, gui::TShiftState Shift,
                                            bool AIsMouseEvent) {
  const rtl::TObjectWatch self(this);
  const bool result = inherited::RefreshViewState(P, Button, Shift, AIsMouseEvent);
  // A freed group reports no change, and its children are gone with it.
  if (!self.Alive()) return false;
  // The layout is new at this point, so the children are moved to the bounds in the view info and
  // given the colours and font of the state now active.
  ArrangeButtons();
  ApplyStyleToButtons();
  return result;
}

bool TcxCustomButtonGroup::DrawsButtonsItself(win::HDC ADC) {
  // Tells whether the device context belongs to one of the children. A null context matches none,
  // even if a child has none itself.
  for (rtl::Integer i = 0; i < ButtonCount(); ++i)
    if (ADC && GetButtonDC(i) == ADC) return true;
  return false;
}

rtl::Integer TcxCustomButtonGroup::FocusedButton() {
  for (rtl::Integer i = 0; i < ButtonCount(); ++i)
    if (Buttons(i)->Focused()) return i;
  // -1 stands for no focused child; Focused and DoEditKeyDown both test for it.
  return -1;
}

bool TcxCustomButtonGroup::Focused() {
  if (inherited::Focused()) return true;
  // The focus on a child counts as the group's. While the control is being created the children
  // are not asked.
  return !IsCreating() && FocusedButton() != -1;
}

void TcxCustomButtonGroup::EnabledChanged() {
  const rtl::TObjectWatch self(this);
  inherited::EnabledChanged();
  // A child's enabled state combines the group's with the item's, so a change here is passed down
  // to them.
  if (self.Alive()) SynchronizeButtons();
}

// The children are not in the tab order here (a descendant adds them).
void TcxCustomButtonGroup::GetTabOrderList(std::vector<gui::TWinControl*>& List) {
  // In place, the control that holds the visible editor is taken out of the list.
  if (IsInplace() && Visible() && Parent()) std::erase(List, Parent());
}

void TcxCustomButtonGroup::ActivateByMouse(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y,
                                           TcxCustomEditData*& AEditData) {
  // Activating runs the group's handlers, which may free it.
  const rtl::TObjectWatch alive(this);
  Activate(AEditData);
  if (!alive.Alive()) return;
  TPoint p{X, Y};
  // The point comes in the parent's coordinates and goes through the screen into the group's own,
  // which the button bounds use.
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  // Stops at the smaller of the two counts, since layout and children can differ until the next
  // synchronization.
  for (rtl::Integer i = 0; i < ViewInfo()->ButtonCount() && i < ButtonCount(); ++i) {
    const TRect& b = ViewInfo()->ButtonsInfo[size_t(i)]->Bounds;
    if (!Contains(b, p)) continue;
    gui::TWinControl* child = Buttons(i);
    if (!child->HandleAllocated()) return;
    // The child gets the click at its own centre, in its own coordinates: bounds of 60 by 20 give
    // (30, 10). The exact place in the group does not matter to it.
    const win::LPARAM at = win::MAKELPARAM((b.right - b.left) / 2, (b.bottom - b.top) / 2);
    // With the left button still down the child sees a press, otherwise the release.
    win::SendMessageA(child->Handle(), Shift.Contains(gui::ssLeft) ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP,
                      ShiftStateToMouseKeys(Shift), at);
    return;
  }
}

// The arrows move between the children, without wrapping.
void TcxCustomButtonGroup::DoEditKeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::Integer f = FocusedButton();
  // No child has the focus, so there is nothing to move from, and the key is not passed to the
  // base either.
  if (f == -1) return;
  const rtl::Integer rows = ActiveProperties()->GetRowCount();
  const rtl::Integer n = ButtonCount();
  if (rows > 0 && f < ViewInfo()->ButtonCount()) {
    auto* info = static_cast<TcxGroupBoxButtonViewInfo*>(ViewInfo()->ButtonsInfo[size_t(f)]);
    const rtl::Integer c = info->Column, r = info->Row;
    // f - r is the index of the column's first button, and the last column may be short. With five
    // buttons in 2 rows and the focus on 4, column 2 holds min(2, 5 - 4) = 1, so Down has no
    // target.
    const rtl::Integer inColumn = std::min(rows, n - (f - r));
    rtl::Integer target = -1;
    switch (Key) {
      case win::VK_LEFT:
        // A step sideways is one whole column, that is, the row count: with 2 rows, Left goes from
        // button 4 to 2. Right from 3 would be 5, which does not exist among five, so the focus
        // stays.
        if (c > 0) target = f - rows;
        break;
      case win::VK_UP:
        if (r > 0) target = f - 1;
        break;
      case win::VK_RIGHT:
        if (f + rows < n) target = f + rows;
        break;
      case win::VK_DOWN:
        if (r < inColumn - 1) target = f + 1;
        break;
    }
    if (target >= 0) {
      // Entering a child runs handlers (a radio button's click), which may
      // free the group.
      const rtl::TObjectWatch self(this);
      // The key is used up even if the target cannot take the focus, so the base sees 0 and does
      // not act on it a second time.
      Key = 0;
      if (Buttons(target)->CanFocus()) Buttons(target)->SetFocus();
      if (!self.Alive()) return;
    }
  }
  inherited::DoEditKeyDown(Key, Shift);
}

void TcxCustomButtonGroup::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  inherited::Dispatch(Message);
  if (!dispatched.Alive()) return;
  // A group that shows its parent displays another part of it after a move, so it and its children
  // are painted again.
  if (Message.Msg == win::WM_WINDOWPOSCHANGED && !IsDestroying() && RepaintOnParentChange() && HandleAllocated())
    win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
}

void TcxCustomButtonGroup::ArrangeButtons() {
  // Bounds in the view info are in the group's client coordinates, which is what a child's
  // SetBounds expects. Surplus children or infos are left alone.
  for (rtl::Integer i = 0; i < ButtonCount() && i < ViewInfo()->ButtonCount(); ++i) {
    const TRect& b = ViewInfo()->ButtonsInfo[size_t(i)]->Bounds;
    Buttons(i)->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
  }
}

void TcxCustomButtonGroup::InitButton(gui::TWinControl* AButton) {
  AButton->SetParentShowHint(false);
  // With the group as parent the child lives in its window; the handlers below then forward what
  // happens on the child as the group's own events.
  AButton->SetParent(this);
  AButton->SetOnDragDrop(gui::TDragDropEvent(this, &TcxCustomButtonGroup::ButtonDragDrop));
  AButton->SetOnDragOver(gui::TDragOverEvent(this, &TcxCustomButtonGroup::ButtonDragOver));
  AButton->SetOnKeyDown(gui::TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyDown));
  AButton->SetOnKeyPress(gui::TKeyPressEvent(this, &TcxCustomButtonGroup::ButtonKeyPress));
  AButton->SetOnKeyUp(gui::TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyUp));
  AButton->SetOnMouseDown(gui::TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseDown));
  AButton->SetOnMouseMove(gui::TMouseMoveEvent(this, &TcxCustomButtonGroup::ButtonMouseMove));
  AButton->SetOnMouseUp(gui::TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseUp));
  AButton->SetOnMouseWheel(gui::TMouseWheelEvent(this, &TcxCustomButtonGroup::ButtonMouseWheel));
}

// A drag over a child is a drag over the group, in its coordinates.
void TcxCustomButtonGroup::ButtonDragDrop(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer X,
                                          rtl::Integer Y) {
  auto* child = static_cast<gui::TControl*>(Sender);
  DragDrop(Source, X + child->Left(), Y + child->Top());
}

void TcxCustomButtonGroup::ButtonDragOver(rtl::TObject* Sender, rtl::TObject* Source, rtl::Integer X, rtl::Integer Y,
                                          gui::TDragState State, bool& Accept) {
  auto* child = static_cast<gui::TControl*>(Sender);
  DragOver(Source, X + child->Left(), Y + child->Top(), State, Accept);
}

void TcxCustomButtonGroup::ButtonMouseDown(rtl::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift,
                                           rtl::Integer X, rtl::Integer Y) {
  auto* child = static_cast<gui::TControl*>(Sender);
  // The group's OnMouseDown may free it.
  const rtl::TObjectWatch self(this);
  // Marks that the press came from a child while the group's own MouseDown runs, and is cleared
  // even if a handler raises.
  SetInnerControlMouseDown(true);
  rtl::TFinally done([&] {
    if (self.Alive()) SetInnerControlMouseDown(false);
  });
  // A child's coordinates are moved by its position: a press at (5, 3) in a child at (70, 20)
  // reaches the group as (75, 23).
  MouseDown(Button, Shift, X + child->Left(), Y + child->Top());
}

void TcxCustomButtonGroup::ButtonMouseMove(rtl::TObject* Sender, gui::TShiftState Shift, rtl::Integer X,
                                           rtl::Integer Y) {
  auto* child = static_cast<gui::TControl*>(Sender);
  MouseMove(Shift, X + child->Left(), Y + child->Top());
}

void TcxCustomButtonGroup::ButtonMouseUp(rtl::TObject* Sender, gui::TMouseButton Button, gui::TShiftState Shift,
                                         rtl::Integer X, rtl::Integer Y) {
  auto* child = static_cast<gui::TControl*>(Sender);
  MouseUp(Button, Shift, X + child->Left(), Y + child->Top());
}

// While the items tell of one change, one child follows it; otherwise the
// children are made or freed from the end to match ACount. A focused child
// freed moves the focus, whose handlers may free the group.
void TcxCustomButtonGroup::SyncButtonCount(rtl::Integer ACount) {
  TcxButtonGroupItems* items = ActiveProperties() ? ActiveProperties()->Items() : nullptr;
  // Following the one change keeps the other children and their state. Comparing counts alone
  // would remove the last child, whichever item was deleted.
  if (items && items->Notifying()) {
    switch (items->ChangeKind()) {
      case bgcAdded: MakeButton(); break;
      case bgcDeleted:
        // The index is -1 when the item could not name one, and it can lie past the children when
        // they lag behind the items.
        if (items->ChangedIndex() >= 0 && items->ChangedIndex() < ButtonCount())
          FreeButton(Buttons(items->ChangedIndex()));
        break;
      case bgcChanged: break;
    }
    return;
  }
  const rtl::TObjectWatch self(this);
  while (self.Alive() && ButtonCount() > ACount) FreeButton(FInternalButtons.back());
  while (self.Alive() && ButtonCount() < ACount) {
    const rtl::Integer before = ButtonCount();
    MakeButton();
    if (ButtonCount() == before) break;  // the family makes no children
  }
}

void TcxCustomButtonGroup::AddButton(gui::TWinControl* AButton) {
  // Adding a child a second time changes nothing, so the list holds it once and FreeButton takes
  // it out completely.
  if (std::find(FInternalButtons.begin(), FInternalButtons.end(), AButton) == FInternalButtons.end())
    FInternalButtons.push_back(AButton);
}

void TcxCustomButtonGroup::RemoveButton(gui::TWinControl* AButton) { std::erase(FInternalButtons, AButton); }

void TcxCustomButtonGroup::MakeButton() {
  gui::TWinControl* button = CreateButton();
  if (!button) return;
  // Listed before it is set up, because giving it a parent can already cause calls that look
  // through the buttons.
  AddButton(button);
  InitButton(button);
}

void TcxCustomButtonGroup::FreeButton(gui::TWinControl* AButton) {
  const rtl::TObjectWatch self(this);
  AButton->Free();
  // The pointer is used just as a value to find in the list; the object is gone. Without this
  // removal the loop in SyncButtonCount would free the same child again.
  if (self.Alive()) RemoveButton(AButton);
}

void TcxCustomButtonGroup::ApplyStyleToButtons() {
  TcxContainerStyle* active = ActiveStyle();
  auto* font = rtl::Create<gui::TFont>();
  rtl::TFinally freed([&] { font->Free(); });
  // Face and size come from the editor's base style and only the colour from the active one, so a
  // change of state does not alter the text's size.
  font->Assign(Style()->ResolvedFont());
  font->SetColor(active->ResolvedFont()->Color());
  for (gui::TWinControl* child : FInternalButtons) {
    child->SetColor(active->Color());
    child->SetFont(font);
  }
}

// A child disabled, or freed, while it has the focus moves the focus, and
// the handlers that runs (the group's OnExit) may free the group.
void TcxCustomButtonGroup::SynchronizeButtons() {
  // The steps below run handlers that can lead back here through PropertiesChanged; the inner call
  // returns at once and the outer one finishes the work.
  if (FSynchronizing) return;
  const rtl::TObjectWatch self(this);
  FSynchronizing = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FSynchronizing = false;
  });
  // The count is matched first, so the enabled states below are set on the children that remain.
  SyncButtonCount(ActiveProperties()->Items()->Count());
  // Both counts and the watch are tested on each pass, since disabling a focused child may change
  // the items, remove children or free the group.
  for (rtl::Integer i = 0; self.Alive() && i < ButtonCount() && i < ActiveProperties()->Items()->Count(); ++i)
    Buttons(i)->SetEnabled(Enabled() && ActiveProperties()->Items()->Items(i)->Enabled());
  if (!self.Alive()) return;
  // Refreshed after the count and the states are settled, so that the layout covers new children
  // too.
  RefreshAtCursor(false);
  for (rtl::Integer i = 0; self.Alive() && i < ButtonCount(); ++i) Buttons(i)->SetCursor(Cursor());
}

void InitializecxGroupBox() {}

}  // namespace editors
