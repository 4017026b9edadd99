// The edit view data: an editor's look worked out for a rectangle, a mouse
// position, button and shift state into its view info, with the layout
// and states of its buttons; and the parts of the edit view info that
// compare one calculation with the last to invalidate only what changed.
#include <algorithm>
#include <cstdint>

#include "editors/cxEdit.h"
#include "editors/cxEditUtils.h"
#include "editors/foundation/dxThemeManager.h"
#include "editors/foundation/dxUxTheme.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"

namespace editors {

// Turns an editor's properties, style and input state into a finished view info, and compares two
// view infos to find what must be redrawn. Calculate sets the order: view state first, then the
// style of that state, the frame and colours, the buttons, and last the client area, which depends
// on where the buttons ended up. The buttons take slices off a shrinking rectangle, may be
// stretched over what is left, and get their states only when their bounds are final. Event
// handlers can run in the middle of this, so watches check after them that the objects in use
// still exist. The size methods reuse the same calculation on an unbounded rectangle and add the
// content to the frame they measure.
RTL_IMPLEMENT_CLASS(editors::TcxCustomEditViewData)

namespace {

// Right and bottom side of the unbounded rectangle that GetEditConstantPartSize measures in.
// Calculate recognises that case by this exact value.
constexpr rtl::Integer kMaxInt = 2147483647;

// By holds four side widths, not a position: {2, 2, 2, 2} turns {0, 0, 100, 20} into {2, 2, 98,
// 18}. Nothing stops the sides from crossing, so a small rectangle can come out empty or inverted.
void DeflateRect(TRect& R, const TRect& By) {
  R.left += By.left;
  R.top += By.top;
  R.right -= By.right;
  R.bottom -= By.bottom;
}

// The right and bottom sides are outside, so two buttons that share an edge are not both hit by
// one point.
bool PtInRect(const TRect& R, const TPoint& P) {
  return P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom;
}

// The set must match exactly: left alone, or left with a double click. A further key or button in
// it makes this false, which is one reason why Calculate removes Shift, Alt and Ctrl first.
bool IsLeftPress(gui::TShiftState Shift) {
  return Shift == gui::TShiftState{gui::ssLeft} || Shift == gui::TShiftState{gui::ssLeft, gui::ssDouble};
}

// What a calculation works on: the view data, its view info, properties,
// style and editor. A handler the calculation runs may free any of them.
class TCalculationWatch {
 public:
  TCalculationWatch(std::initializer_list<const rtl::TObject*> AObjects) {
    // Null entries are skipped, so a calculation without an editor does not look as if its editor
    // had been freed.
    for (const rtl::TObject* o : AObjects)
      if (o) FWatches.emplace_back(o);
  }
  bool Alive() const {
    // One freed object is enough to end the calculation, since the steps that follow may use any
    // of them.
    for (const rtl::TObjectWatch& w : FWatches)
      if (!w.Alive()) return false;
    return true;
  }

 private:
  std::vector<rtl::TObjectWatch> FWatches;
};

}  // namespace

// -------------------------------------------------------------- view data

TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace,
                                                               bool APreviewMode) {
  TcxCustomEditViewData* data = PropertiesClass()->MakeViewData(this, AStyle, AIsInplace);
  // Set after MakeViewData has returned, so code that runs while the view data is being made does
  // not see the preview flag yet.
  data->PreviewMode = APreviewMode;
  return data;
}

void TcxCustomEditViewData::Construct() {
  inherited::Construct();
  // InitCacheData reads Properties and FStyle, so both must be in place before Construct runs.
  InitData();
  SelTextColor = SelBkColor = gui::clDefault;
  InitCacheData();
}

void TcxCustomEditViewData::InitData() {
  InplaceBorderExtent = TRect{0, 0, 0, 0};
  Enabled = true;
}

void TcxCustomEditViewData::InitCacheData() {
  // A first count only. CalculateButtonsViewInfo counts again, because buttons may be added,
  // hidden or removed between calculations.
  VisibleButtonCount = Properties->Buttons()->VisibleCount();
  DisplaySource = Properties->GetEditValueSource(false) == 0;
  HorzAlignment = Properties->Alignment()->Horz();
  VertAlignment = Properties->Alignment()->Vert();
  // Must come before InitEditContentParams, which reads NativeStyle for its height correction.
  NativeStyle = IsNativeStyle(FStyle->LookAndFeel());
  InitEditContentParams(ContentParams);
}

void TcxCustomEditViewData::GetContentOffsets(TRect& R) { R = IsInplace ? TRect{1, 1, 1, 1} : TRect{1, 1, 1, 3}; }

bool TcxCustomEditViewData::InitEditContentParams(TcxEditContentParams& AParams) {
  AParams.ExternalBorderBounds = TRect{0, 0, 0, 0};
  GetContentOffsets(AParams.Offsets);
  AParams.Options = 0;
  // Makes the horizontal total independent of the offsets: left + right + (3 - left - right) is 3
  // whatever they are. With offsets of 1 and 1 the correction is 1.
  AParams.SizeCorrection.cx = 3 - AParams.Offsets.left - AParams.Offsets.right;
  AParams.SizeCorrection.cy = NativeStyle ? InplaceButtonHeightCorrection(Properties, IsInplace) : 0;
  return false;
}

rtl::Integer TcxCustomEditViewData::CollectPaintFlags() {
  rtl::Integer flags = PaintOptions;
  if (!cxRectIsEmpty(ContentParams.ExternalBorderBounds)) flags |= cxEditPaintExternalBorder;
  if (ContentParams.Options & 1) flags |= 16;
  return flags;
}

// Zero stands for no answer, either because there is no handler or because the handler left the
// width alone. The button then gets its automatic width.
rtl::Integer TcxCustomEditViewData::AskDefaultButtonWidth(rtl::Integer AIndex) {
  rtl::Integer width = 0;
  if (OnGetDefaultButtonWidth) OnGetDefaultButtonWidth(this, AIndex, width);
  return width;
}

bool TcxCustomEditViewData::ShowsEditText() const { return Edit ? Edit->ShowsEditText() : Focused; }

void TcxCustomEditViewData::PrepareDisplayText(const rtl::Variant& AEditValue, std::string& AText) {
  EditValueToDisplayText(AEditValue, AText);
  // The handler comes after the conversion, so it receives the converted text and can replace it.
  if (OnGetDisplayText) OnGetDisplayText(this, AText);
}

void TcxCustomEditViewData::CalculateButtonNativeInfo(TcxEditButtonViewInfo* AButtonViewInfo) {
  UpdateButtonThemeState(AButtonViewInfo);
}

bool TcxCustomEditViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  // A null look and feel counts as not native.
  return ALookAndFeel && NativeThemeUsable(ALookAndFeel->NativeStyle(), tcEdit);
}

bool TcxCustomEditViewData::HasShadow() { return EditHasShadow(this); }

TcxEditBorderStyle TcxCustomEditViewData::NormalBorderStyle() {
  return TcxEditBorderStyle(FStyle->BaseStyle()->BorderStyle());
}

TcxEditBorderStyle TcxCustomEditViewData::GetEditBorderStyle() {
  if (IsInplace) return ebsNone;
  const TcxEditBorderStyle style = FStyle->BorderStyle();
  // Reduced for the frame's width and line only. GetBorderColor and ResolvedButtonStyle read the
  // unreduced style and still tell these two apart.
  return style == ebsUltraFlat || style == ebsOffice11 ? ebsSingle : style;
}

// The hot area is the editor's hot-tracking bounds (its shadow and a
// transparent border left out); without an editor, the bounds inside the
// in-place border.
TcxContainerViewState TcxCustomEditViewData::GetViewState(const TRect& ABounds, const TPoint& P, rtl::Integer,
                                                          gui::TShiftState Shift, bool) {
  TcxContainerViewState state;
  // Returns at once, so a disabled editor is not reported as hot, and disabled also wins over
  // design time.
  if (!Enabled)
    return TcxContainerViewState{cvsDisabled};
  else if (IsDesigning)
    state = TcxContainerViewState{cvsNormal};
  else
    state = Focused ? TcxContainerViewState{cvsFocused} : TcxContainerViewState{cvsNormal};
  TRect content = ABounds;
  if (Edit)
    Edit->HotTrackBounds(content);
  else
    DeflateRect(content, InplaceBorderExtent);
  // A pressed mouse button rules out hot unless the editor holds the capture. Calculate has
  // already removed the modifier keys, so hovering with Ctrl down still counts as hot.
  if (!IsDesigning && PtInRect(content, P) && (Shift.Empty() || EditHasCapture)) state.Include(cvsHot);
  return state;
}

void TcxCustomEditViewData::GetBorderExtent(TRect& R) {
  if (IsInplace) {
    R = InplaceBorderExtent;
    return;
  }
  // The order of these tests matters: a transparent border keeps its 2 pixels on each side before
  // it is asked whether there is a border at all, and the theme is considered only when there is
  // one.
  if (FStyle->TransparentBorder()) {
    R = TRect{2, 2, 2, 2};
  } else if (!FStyle->HasContainerBorder()) {
    R = TRect{0, 0, 0, 0};
  } else if (NativeStyle) {
    R = NormalBorderStyle() == ebsNone ? TRect{0, 0, 0, 0} : TRect{2, 2, 2, 2};
  } else {
    const rtl::Integer w = GetContainerBorderWidth(TcxContainerBorderStyle(GetEditBorderStyle()));
    const TcxBorders edges = FStyle->Edges();
    // A side that is not drawn takes no room.
    R = TRect{edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
              edges.Contains(bBottom) ? w : 0};
  }
  // The shadow adds to whatever the border took. With a border of 1 on all sides, the extent
  // becomes {1, 1, 4, 4}.
  if (HasShadow()) {
    R.right += 3;
    R.bottom += 3;
  }
}

// A themed editor's buttons sit inside the theme's content margins of the
// Edit part, measured on a 100-pixel square.
void TcxCustomEditViewData::GetButtonsExtent(TRect& R) {
  if (IsInplace) {
    R = InplaceBorderExtent;
  } else if (!NativeStyle) {
    GetBorderExtent(R);
  } else if (NormalBorderStyle() != ebsNone) {
    const win::RECT bounds{0, 0, 100, 100};
    win::RECT content{2, 2, 98, 98};  // kept when the theme cannot say
    GetThemeBackgroundContentRect(AcquireThemeHandle(tcEdit), nullptr, 1, 1, &bounds, &content);
    // Turns the content rectangle back into margins: {2, 2, 98, 98} in the square of 100 gives {2,
    // 2, 2, 2}.
    R = TRect{content.left, content.top, 100 - content.right, 100 - content.bottom};
  } else if (FStyle->TransparentBorder()) {
    R = TRect{2, 2, 2, 2};
  } else {
    R = TRect{0, 0, 0, 0};
  }
}

// Needs the final button bounds, so Calculate calls it after CalculateButtonsViewInfo.
void TcxCustomEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) {
  GetBorderExtent(R);
  if (Properties->ButtonsMode() != 0 && AViewInfo->ButtonCount() > 0) {
    TRect buttons;
    GetButtonsExtent(buttons);
    R.left = buttons.left;
    R.right = buttons.right;
  }
  R.bottom += HScrollBarHeight;
  R.right += VScrollBarWidth;
  // The buttons may lie anywhere in int (held at its limits): their
  // distances from the control's sides are worked out in 64 bits.
  const TRect& control = AViewInfo->ControlRect;
  const auto held = [](rtl::Int64 V) {
    return rtl::Integer(std::clamp<rtl::Int64>(V, INT32_MIN, INT32_MAX));
  };
  // The client area ends where the innermost button begins. For a control from 0 to 100 with a
  // right-hand button from 80 to 98, the right extent becomes 20. The larger of that and the
  // extent so far is used, not their sum.
  for (TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo) {
    if (button->Data.LeftAlignment)
      R.left = std::max(R.left, held(rtl::Int64(button->Bounds.right) - control.left));
    else
      R.right = std::max(R.right, held(rtl::Int64(control.right) - button->Bounds.left));
  }
}

TColor TcxCustomEditViewData::GetBorderColor() {
  const TcxEditBorderStyle style = FStyle->BorderStyle();
  if (style != ebsUltraFlat && style != ebsOffice11) return FStyle->BorderColor();
  // Reads this object's ViewState, which Calculate has to update before the colours are worked
  // out. Hot counts only if the style tracks it, while focus counts regardless.
  if (ViewState.Contains(cvsFocused) || (ViewState.Contains(cvsHot) && FStyle->HotTrack()) ||
      (IsDesigning && Enabled))
    return HighlightFrameColor(style == ebsOffice11);
  return gui::clBtnShadow;
}

void TcxCustomEditViewData::GetEditContentSizeCorrection(win::SIZE& ASize) {
  // With the standard offsets and no native correction, a standalone editor gets 3 wide and 4
  // high, and an in-place one 3 wide and 2 high.
  ASize.cx = ContentParams.Offsets.left + ContentParams.Offsets.right + ContentParams.SizeCorrection.cx;
  ASize.cy = ContentParams.Offsets.top + ContentParams.Offsets.bottom + ContentParams.SizeCorrection.cy;
}

void TcxCustomEditViewData::CalculateConstantPartSize(TcxCustomEditViewInfo* AViewInfo, win::SIZE& AMinContentSize,
                                                      win::SIZE& ASize) {
  // What the control has beyond its client area: border, shadow, scroll bars and buttons. The
  // difference does not depend on the control's size, so it can be measured on the unbounded
  // rectangle.
  ASize.cx = (AViewInfo->ControlRect.right - AViewInfo->ControlRect.left) -
             (AViewInfo->ClientArea.right - AViewInfo->ClientArea.left);
  ASize.cy = (AViewInfo->ControlRect.bottom - AViewInfo->ControlRect.top) -
             (AViewInfo->ClientArea.bottom - AViewInfo->ClientArea.top);
  AMinContentSize = {0, 0};
}

// ---------------------------------------------------------------- calculate

// The selected flag follows the view state this view data kept from an
// earlier calculation: a view data made for one calculation (as the
// editor makes them) is never selected. Kept so, as the family expects.
void TcxCustomEditViewData::CalculateViewState(const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                                               gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                               bool AIsMouseEvent) {
  AViewInfo->ViewState = GetViewState(ABounds, P, Button, Shift, AIsMouseEvent);
  Selected = ViewState.Contains(cvsFocused) || ViewState.Contains(cvsHot);
  // 0 means that hot tracking does not apply, 1 that the editor is not selected and 2 that it is.
  if (IsDesigning || !FStyle->HotTrack() || IsInplace)
    AViewInfo->HotState = 0;
  else
    AViewInfo->HotState = Selected ? 2 : 1;
  // The style of the state just computed: the editor's view info holds it
  // now, so a first hover or focus already shows that state's style.
  if (Edit) FStyle = static_cast<TcxCustomEditStyle*>(Edit->ActiveStyle());
  // A native editor keeps the normal style's border in all states, while others follow the active
  // state's style. In place it is ebsNone.
  FEditBorderStyle = IsInplace || !NativeStyle ? GetEditBorderStyle() : NormalBorderStyle();
  AViewInfo->EditBorderStyle = FEditBorderStyle;
}

void TcxCustomEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                      rtl::Integer Button, gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo,
                                      bool AIsMouseEvent) {
  // The tests for hot and pressed compare the whole shift set, so a held modifier key would
  // otherwise prevent both.
  Shift.Exclude(gui::ssShift);
  Shift.Exclude(gui::ssAlt);
  Shift.Exclude(gui::ssCtrl);
  // Has to be read before CalculateViewState replaces the border style of the last calculation.
  const rtl::Integer previousWidth = GetContainerBorderWidth(TcxContainerBorderStyle(AViewInfo->EditBorderStyle));
  CalculateViewState(ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  // A border that narrows with the new state is worked out once more, so
  // the state matches the final border.
  if (!IsInplace && !NativeStyle &&
      GetContainerBorderWidth(TcxContainerBorderStyle(AViewInfo->EditBorderStyle)) < previousWidth)
    CalculateViewState(ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  AViewInfo->LineStyle = TcxContainerBorderStyle(AViewInfo->EditBorderStyle);
  // Updated only now, because CalculateViewState still needed the earlier value for Selected.
  // GetBorderColor reads the new one below.
  ViewState = AViewInfo->ViewState;
  AViewInfo->EditProperties = Properties;
  // Never over the unbounded width the sizing measures in: the buttons'
  // own widths are what the editor needs.
  StretchButtons = ABounds.right != kMaxInt &&
                   (IsInplace ? Properties->ButtonsMode() != 0 : Properties->ButtonsMode() == 1);
  CalcBounds = ABounds;
  AViewInfo->ControlRect = ABounds;
  AViewInfo->Enabled = Enabled;
  AViewInfo->Focused = Focused;
  gui::TWinControl* inner = Edit && Edit->InnerEdit() ? Edit->InnerEdit()->GetControl() : nullptr;
  AViewInfo->InnerEditVisible = inner && inner->Visible();
  AViewInfo->IsDesigning = IsDesigning;
  AViewInfo->IsInplace = IsInplace;
  AViewInfo->PaintFlags = CollectPaintFlags();
  AViewInfo->LineEdges = FStyle->Edges();
  AViewInfo->LineWidth = GetContainerBorderWidth(AViewInfo->LineStyle);
  AViewInfo->Font = FStyle->DirectAccessMode() ? FStyle->Font() : FStyle->ResolvedFont();
  AViewInfo->ShadowShown = !IsInplace && HasShadow();
  AViewInfo->WindowHandle = WindowHandle;
  // Must run before the button layout, which copies the UseTheme and FillColor of the view info
  // into each button.
  CalculateViewInfoProperties(AViewInfo);
  // The buttons' handlers may free what the rest works on.
  const TCalculationWatch alive{this, AViewInfo, Properties, FStyle, Edit};
  CalculateButtonsViewInfo(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
  // Even the view info may be gone, so nothing more is written to it.
  if (!alive.Alive()) return;
  // Looked up again, because a handler may have replaced or removed the inner edit since the first
  // lookup.
  inner = Edit && Edit->InnerEdit() ? Edit->InnerEdit()->GetControl() : nullptr;
  TRect extent;
  GetClientExtent(AViewInfo, extent);
  AViewInfo->ClientArea = ABounds;
  DeflateRect(AViewInfo->ClientArea, extent);
  // Without an inner edit its bounds are taken to be the whole client area.
  AViewInfo->InnerEditBounds = inner ? inner->BoundsRect() : AViewInfo->ClientArea;
  TcxEditPopupBorderStyle popup = FStyle->PopupBorderStyle();
  if (popup == epbsDefault) {
    if (IsInplace) {
      static constexpr TcxEditPopupBorderStyle kByKind[] = {epbsFlat, epbsFrame3D, epbsSingle, epbsSingle};
      // The table is indexed by the look and feel's kind, so it needs one entry for each kind, in
      // the order of that enumeration.
      popup = kByKind[FStyle->LookAndFeel()->Kind()];
    } else {
      popup = AViewInfo->EditBorderStyle == ebsNone || AViewInfo->EditBorderStyle == ebsFlat ? epbsFlat
                                                                                              : epbsSingle;
    }
  }
  AViewInfo->PopupBorderStyle = popup;
}

void TcxCustomEditViewData::CalculateViewInfoProperties(TcxCustomEditViewInfo* AViewInfo) {
  AViewInfo->UseTheme = NativeStyle;
  // The first match decides: disabled comes before read-only, read-only before focused and focused
  // before hot. A focused read-only editor therefore gets 6, not 5.
  if (!NativeStyle)
    AViewInfo->ThemeState = 0;
  else if (!Enabled)
    AViewInfo->ThemeState = 4;
  else if (Properties->ReadOnly())
    AViewInfo->ThemeState = 6;
  else if (Focused)
    AViewInfo->ThemeState = 5;
  else if (AViewInfo->ViewState.Contains(cvsHot))
    AViewInfo->ThemeState = 2;
  else
    AViewInfo->ThemeState = 1;
  GetBorderExtent(AViewInfo->BorderExtent);
  AViewInfo->InnerRect = AViewInfo->ControlRect;
  // The rectangle inside the border. RepaintEx leaves it out when nothing but the border has
  // changed.
  DeflateRect(AViewInfo->InnerRect, AViewInfo->BorderExtent);
  AViewInfo->ContentRect = AViewInfo->InnerRect;
  const TRect& e = InplaceBorderExtent;
  AViewInfo->HasInplaceBorderExtent = e.left || e.top || e.right || e.bottom;
  if (!IsInplace) AViewInfo->LineColor = GetBorderColor();
  AViewInfo->TextColor = FStyle->TextColor();
  // Comes last because the background colour can depend on the theme state set above.
  AViewInfo->SetBackgroundColor(BackgroundColor(AViewInfo->ThemeState));
}

// A native, disabled editor without a colour of its own takes the theme's
// fill colour of its state.
TColor TcxCustomEditViewData::BackgroundColor(rtl::Integer AThemeState) {
  if (!NativeStyle || Enabled || FStyle->IsValueDefined(csvColor) || (Edit && Edit->DefaultParentColor()))
    return FStyle->Color();
  win::COLORREF fill = 0;
  // A result other than 0 means that the theme has no such colour, and the style's colour is used.
  if (GetThemeColor(AcquireThemeHandle(tcEdit), 1, AThemeState, win::TMT_FILLCOLOR, &fill) != 0)
    return FStyle->Color();
  return TColor(fill);
}

// ------------------------------------------------------------------ buttons

TcxEditButtonStyle TcxCustomEditViewData::ResolvedButtonStyle() {
  const TcxEditButtonStyle style = FStyle->ButtonStyle();
  // An explicit button style wins. Only the default is derived, in place from the look and feel
  // and otherwise from the border.
  if (style != btsDefault) return style;
  if (IsInplace) {
    static constexpr TcxEditButtonStyle kByKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
    return kByKind[FStyle->LookAndFeel()->Kind()];
  }
  static constexpr TcxEditButtonStyle kByBorder[] = {btsSimple, btsHotFlat,   bts3D,      btsFlat,
                                                     bts3D,     btsUltraFlat, btsOffice11};
  // Indexed by the border style as the style reports it, so ebsUltraFlat and ebsOffice11 have
  // entries apart from ebsSingle. The table must follow the order of that enumeration.
  return kByBorder[FStyle->BorderStyle()];
}

// The widths of the buttons without a Width of their own are asked before
// the view info is touched, and the layout walk runs no handler: the
// handler may change the buttons (so nothing counted before it is kept),
// calculate again, or free what the calculation works on.
bool TcxCustomEditViewData::AskDefaultButtonWidths(TcxCustomEditViewInfo* AViewInfo) {
  // Emptied before the early return, so answers from an earlier calculation cannot be found by
  // AskedWidth.
  FAskedWidths.clear();
  if (!OnGetDefaultButtonWidth) return true;
  const TCalculationWatch alive{this, AViewInfo, Properties, FStyle, Edit};
  struct TSeen {
    const TcxEditButton* Button;
    bool Visible;
    rtl::Integer Width;
  };
  // Records what the layout depends on here: which buttons there are, their order, visibility and
  // own width. A handler that changes only a caption does not cause another round.
  const auto snapshot = [&] {
    std::vector<TSeen> seen;
    TcxEditButtons* buttons = Properties->Buttons();
    for (rtl::Integer i = 0; i < buttons->Count(); ++i) {
      TcxEditButton* b = buttons->Items(i);
      seen.push_back({b, b->Visible(), b->Width()});
    }
    return seen;
  };
  const auto same = [](const std::vector<TSeen>& A, const std::vector<TSeen>& B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
      if (A[i].Button != B[i].Button || A[i].Visible != B[i].Visible || A[i].Width != B[i].Width) return false;
    return true;
  };
  // Asked again over what the buttons became, a few times at most: a
  // button never answered for takes the automatic width.
  for (int round = 0; round < 3; ++round) {
    const std::vector<TSeen> seen = snapshot();
    std::vector<std::pair<const TcxEditButton*, rtl::Integer>> answers;
    bool changed = false;
    for (rtl::Integer i = rtl::Integer(seen.size()) - 1; i >= 0 && !changed; --i) {
      // Hidden buttons are not laid out, and a button with a width of its own needs no answer.
      if (!seen[size_t(i)].Visible || seen[size_t(i)].Width > 0) continue;
      const rtl::Integer width = AskDefaultButtonWidth(i);
      // Tested before the next snapshot, which reads Properties and would otherwise touch a freed
      // object.
      if (!alive.Alive()) return false;
      // Kept by button rather than by index, because the handler may move the buttons around.
      answers.emplace_back(seen[size_t(i)].Button, width);
      // A change ends the round at once, since i may now name another button. If the handler adds
      // one while item 1 of three is asked, the next round starts over from the last of four.
      changed = !same(seen, snapshot());
    }
    FAskedWidths = std::move(answers);
    if (!changed) break;
  }
  return true;
}

rtl::Integer TcxCustomEditViewData::AskedWidth(const TcxEditButton* AButton) const {
  // The pointers are only compared, not followed, so an entry for a button that no longer exists
  // does no harm.
  for (const auto& [button, width] : FAskedWidths)
    if (button == AButton) return width;
  return 0;
}

void TcxCustomEditViewData::CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P,
                                                     rtl::Integer Button, gui::TShiftState Shift,
                                                     TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  const TcxEditButtonTransparency transparency = FStyle->ButtonTransparency();
  const bool hot = AViewInfo->ViewState.Contains(cvsHot);
  VisibleButtonCount = Properties->Buttons()->VisibleCount();
  // Both hiding modes apply only without focus. ebtHideUnselected also shows the buttons while the
  // editor is hot.
  if (VisibleButtonCount == 0 || (!Focused && transparency == ebtHideInactive) ||
      (!Focused && !hot && transparency == ebtHideUnselected)) {
    AViewInfo->SetButtonCount(0);
    return;
  }
  // False means that something the calculation needs was freed, so it stops without touching the
  // view info.
  if (!AskDefaultButtonWidths(AViewInfo)) return;
  // From here on no handler runs until the states are adjusted.
  VisibleButtonCount = Properties->Buttons()->VisibleCount();
  AViewInfo->SetButtonCount(VisibleButtonCount);
  if (VisibleButtonCount == 0) return;
  AViewInfo->PressedOrCaptured = false;
  // Saved before the reset below. Outside a mouse event it is -1, which matches no button, so a
  // plain recalculation does not keep a button pressed through this index.
  const rtl::Integer previousPressed = AIsMouseEvent ? AViewInfo->PressedButton : -1;
  AViewInfo->PressedButton = AViewInfo->HotButton = -1;
  // -1 stands for a side without buttons. CalculateButtonBounds fills these in with positions in
  // ButtonsInfo, not with item indexes.
  LeftButtonsLeftmost = LeftButtonsRightmost = RightButtonsLeftmost = RightButtonsRightmost = -1;
  const TcxEditButtonStyle style = ResolvedButtonStyle();

  TRect area = ABounds;
  TRect extent;
  GetButtonsExtent(extent);
  DeflateRect(area, extent);
  // Taken before the first button cuts its slice off the area. StretchButtonBounds subtracts the
  // remaining width from it to get what the buttons took.
  const rtl::Integer fullWidth = area.right - area.left;
  bool fontPrepared = false;
  rtl::Integer viewIndex = VisibleButtonCount;
  TcxEditButtons* buttons = Properties->Buttons();
  for (rtl::Integer i = buttons->Count() - 1; i >= 0; --i) {
    TcxEditButton* button = buttons->Items(i);
    if (!button->Visible()) continue;
    // Counts visible buttons only. With item 0 hidden and items 1 and 2 visible, item 2 goes to
    // position 1 and item 1 to position 0.
    --viewIndex;
    // The font is needed only to measure captions, so it is set at most once, and not at all
    // without a canvas.
    if (button->Kind() == bkText && !fontPrepared && ACanvas) {
      ACanvas->SetFont(FStyle->ResolvedFont());
      AViewInfo->PrepareCanvas(ACanvas);
      fontPrepared = true;
    }
    TcxEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(viewIndex)];
    info->Index = i;
    info->Data.Style = style;
    CalculateButtonViewInfo(ACanvas, AViewInfo, viewIndex, area);
  }
  const rtl::Integer extra = area.right - area.left;
  // Must come before the states, because they are tested against the visible bounds and stretching
  // moves those.
  if (StretchButtons && extra > 0) StretchButtonBounds(AViewInfo, extra, fullWidth);
  // OnAdjustButtonState runs in the state pass: a calculation it freed, or
  // made again, is over.
  const TCalculationWatch alive{this, AViewInfo, Properties, FStyle, Edit};
  const rtl::Integer count = AViewInfo->ButtonCount();
  CalculateButtonStates(AViewInfo, P, Button, Shift, previousPressed);
  // Another count means that a handler started a new calculation, whose result must not be
  // overwritten with the edges of this one.
  if (!alive.Alive() || AViewInfo->ButtonCount() != count) return;

  const bool stretched = StretchButtons;
  auto mark = [&](rtl::Integer index, bool TcxEditButtonViewInfoData::*AEdge) {
    if (TcxEditButtonViewInfo* b = AViewInfo->ButtonInfo(index)) b->Data.*AEdge = true;
  };
  mark(LeftButtonsLeftmost, &TcxEditButtonViewInfoData::Leftmost);
  // When stretched, the left and right groups touch in the middle, so the inner ends are not edges
  // if both groups exist.
  if (!(stretched && RightButtonsRightmost >= 0)) mark(LeftButtonsRightmost, &TcxEditButtonViewInfoData::Rightmost);
  if (!(stretched && LeftButtonsLeftmost >= 0)) mark(RightButtonsLeftmost, &TcxEditButtonViewInfoData::Leftmost);
  mark(RightButtonsRightmost, &TcxEditButtonViewInfoData::Rightmost);
  // Cleared only now, since layout and stretching needed the real sides. GetClientExtent then
  // treats every button as right-aligned, so the client area ends at the leftmost one.
  if (stretched)
    for (TcxEditButtonViewInfo* b : AViewInfo->ButtonsInfo) b->Data.LeftAlignment = false;
}

void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo,
                                                    rtl::Integer AIndex, TRect& AButtonsRect) {
  TcxEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(AIndex)];
  TcxEditButton* button = Properties->Buttons()->Items(info->Index);
  TcxEditButtonViewInfoData& data = info->Data;
  // Depends on the final visible count: the drop-down button must be the only button shown.
  data.ComboBoxStyle = VisibleButtonCount == 1 && button->Kind() == bkDown;
  data.Kind = button->Kind();
  if (data.Kind == bkText) {
    data.Caption = button->Caption();
    data.TextColor = button->TextColor();
    data.VisibleCaption = button->VisibleCaption();
  }
  data.Default = button->Default();
  data.Enabled = button->Enabled();
  info->Glyph = button->HasGlyph() ? button->Glyph() : nullptr;
  info->EraseBackground = AViewInfo->EraseBackground;
  data.Gradient = FStyle->GradientButtons();
  data.InPlace = IsInplace;
  data.LeftAlignment = button->LeftAlignment();
  data.NativeStyle = AViewInfo->UseTheme;
  info->Stretchable = button->Stretchable();
  // The button's own width comes first, then the handler's answer. A remaining 0 leaves the choice
  // to EditButtonWidth.
  info->Width = button->Width() > 0 ? button->Width() : AskedWidth(button);
  data.BackgroundColor = AViewInfo->FillColor;
  // Reset for every button, because the edges are known only after the whole walk.
  data.Leftmost = data.Rightmost = false;
  const TcxEditButtonTransparency transparency = FStyle->ButtonTransparency();
  data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
  // Comes last, because the width is measured from the data filled in above.
  CalculateButtonBounds(ACanvas, AViewInfo, AIndex, AButtonsRect);
}

// Visited from the last item: right-aligned buttons come out in item order
// from left to right, left-aligned ones in reverse item order.
void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo,
                                                  rtl::Integer AIndex, TRect& AButtonsRect) {
  TcxEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(AIndex)];
  // Earlier buttons have used up the room. This one gets empty bounds and is not recorded as an
  // edge.
  if (cxRectIsEmpty(AButtonsRect)) {
    info->Bounds = info->VisibleBounds = TRect{0, 0, 0, 0};
    return;
  }
  // A caller's button width and rectangle may lie anywhere in int: the
  // sides are worked out in 64 bits and held at its limits.
  const rtl::Integer w = std::max<rtl::Integer>(EditButtonWidth(ACanvas, info), 0);
  // Bounds keep the full width, while VisibleBounds are cut to the room left. A right-aligned
  // button of 30 in an area from 2 to 22 gets bounds from -8 to 22, visible from 2 to 22.
  const rtl::Integer v = rtl::Integer(std::min<rtl::Int64>(w, rtl::Int64(AButtonsRect.right) - AButtonsRect.left));
  const rtl::Integer top = AButtonsRect.top, bottom = AButtonsRect.bottom;
  if (info->Data.LeftAlignment) {
    info->Bounds = TRect{AButtonsRect.left, top, gui::OffsetEdge(AButtonsRect.left, w), bottom};
    info->VisibleBounds = TRect{AButtonsRect.left, top, AButtonsRect.left + v, bottom};
    AButtonsRect.left += v;
    // The walk goes inwards from the outer side: the first left-aligned button stays the leftmost,
    // and each later one becomes the new rightmost. The right side mirrors this.
    if (LeftButtonsLeftmost < 0) LeftButtonsLeftmost = AIndex;
    LeftButtonsRightmost = AIndex;
  } else {
    info->Bounds = TRect{gui::OffsetEdge(AButtonsRect.right, -w), top, AButtonsRect.right, bottom};
    info->VisibleBounds = TRect{AButtonsRect.right - v, top, AButtonsRect.right, bottom};
    AButtonsRect.right -= v;
    if (RightButtonsRightmost < 0) RightButtonsRightmost = AIndex;
    RightButtonsLeftmost = AIndex;
  }
}

// The extra width goes to the stretchable buttons (all of them when none
// is) by their widths; the last one visited takes what rounding left.
void TcxCustomEditViewData::StretchButtonBounds(TcxCustomEditViewInfo* AViewInfo, rtl::Integer AExtra,
                                                rtl::Integer AFullWidth) {
  std::vector<TcxEditButtonViewInfo*>& infos = AViewInfo->ButtonsInfo;
  bool anyStretchable = false;
  for (TcxEditButtonViewInfo* b : infos) anyStretchable |= b->Stretchable;
  auto isCandidate = [&](TcxEditButtonViewInfo* b) { return !anyStretchable || b->Stretchable; };
  rtl::Int64 sum = 0;
  if (anyStretchable) {
    for (TcxEditButtonViewInfo* b : infos)
      if (isCandidate(b)) sum += rtl::Int64(b->Bounds.right) - b->Bounds.left;
  } else {
    // When all buttons share the extra width, the sum is simply what the layout took from the full
    // width.
    sum = rtl::Int64(AFullWidth) - AExtra;
  }
  // Avoids a division by zero when the buttons have no width to share by.
  if (sum <= 0) return;
  rtl::Integer lastCandidate = -1;
  // The loop below runs downwards, so the lowest candidate index is visited last and takes the
  // remainder.
  for (size_t i = 0; i < infos.size(); ++i)
    if (isCandidate(infos[i])) {
      lastCandidate = rtl::Integer(i);
      break;
    }
  rtl::Integer left = AExtra;
  for (rtl::Integer i = rtl::Integer(infos.size()) - 1; i >= 0; --i) {
    TcxEditButtonViewInfo* b = infos[size_t(i)];
    if (!isCandidate(b)) continue;
    // Rounded down, with the product in 64 bits. For widths of 20, 10 and 10 and an extra of 10,
    // positions 2 and 1 get 10 * 10 / 40 = 2 each, and position 0 gets the remaining 6.
    const rtl::Integer d =
        i == lastCandidate ? left : rtl::Integer((rtl::Int64(b->Bounds.right) - b->Bounds.left) * AExtra / sum);
    left -= d;
    if (b->Data.LeftAlignment) {
      b->Bounds.right += d;
      b->VisibleBounds.right += d;
      // Lower positions were placed further inwards on the same side, so they move by the same
      // amount to stay next to the widened button.
      for (rtl::Integer j = 0; j < i; ++j) {
        TcxEditButtonViewInfo* o = infos[size_t(j)];
        if (!o->Data.LeftAlignment) continue;
        win::OffsetRect(&o->Bounds, d, 0);
        // The two rectangles are equal here: extra width remains only if no button had to be cut.
        o->VisibleBounds = o->Bounds;
      }
    } else {
      b->Bounds.left -= d;
      b->VisibleBounds.left -= d;
      // On the right the lower positions lie to the left of this button, so they move left.
      for (rtl::Integer j = 0; j < i; ++j) {
        TcxEditButtonViewInfo* o = infos[size_t(j)];
        if (o->Data.LeftAlignment) continue;
        win::OffsetRect(&o->Bounds, -d, 0);
        o->VisibleBounds = o->Bounds;
      }
    }
  }
}

void TcxCustomEditViewData::CalculateButtonStates(TcxCustomEditViewInfo* AViewInfo, const TPoint& P,
                                                  rtl::Integer Button, gui::TShiftState Shift,
                                                  rtl::Integer APreviousPressed) {
  const TCalculationWatch alive{this, AViewInfo};
  for (rtl::Integer i = 0; i < AViewInfo->ButtonCount(); ++i) {
    TcxEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(i)];
    // Read before it is overwritten, because a press that is being held or taken up again depends
    // on the last state.
    const TcxEditButtonState previous = info->Data.State;
    const bool pressedByData = IsButtonPressed(AViewInfo, i);
    TcxEditButtonState state;
    // Comes first, so a disabled button is not shown as pressed even if the data says so.
    if (!Enabled || !info->Data.Enabled) {
      state = ebsDisabled;
    } else if (!pressedByData && (IsDesigning || !PtInRect(info->VisibleBounds, P))) {
      state = ebsNormal;
    } else {
      // The pointer has come back over the captured button with the left button still down: its
      // state had dropped to normal while the pointer was away, and it may now be pressed again.
      const bool captured =
          Button == 0 && Shift.Contains(gui::ssLeft) && previous == ebsNormal && i == GetCapturedButtonIndex();
      const bool press = Button == 1 && IsLeftPress(Shift);
      const bool held = previous == ebsPressed && Shift.Contains(gui::ssLeft);
      // Set even if CanPressButton then refuses, so it can be true while PressedButton stays -1.
      if (pressedByData || press || held || captured) AViewInfo->PressedOrCaptured = true;
      if (!pressedByData && Shift.Empty() && !captured) {
        state = ebsHot;
        AViewInfo->HotButton = i;
      } else if (pressedByData || (captured && CanPressButton(AViewInfo, i)) ||
                 (IsLeftPress(Shift) && ((Button == 1 && CanPressButton(AViewInfo, i)) || i == APreviousPressed)) ||
                 held) {
        state = ebsPressed;
        AViewInfo->PressedButton = i;
      } else {
        // Reached, for example, when the left button was pressed elsewhere and then dragged over
        // this button.
        state = ebsNormal;
      }
    }
    if (AViewInfo->OnAdjustButtonState) {
      AViewInfo->OnAdjustButtonState(state);
      // The handler may have freed the view info or laid it out again.
      if (!alive.Alive() || AViewInfo->ButtonInfo(i) != info) return;
    }
    // Must be stored before the native info is updated, which works out the theme state for the
    // button.
    info->Data.State = state;
    CalculateButtonNativeInfo(info);
  }
}

// ---------------------------------------------------- view info comparison

bool TcxEditButtonViewInfo::LooksLike(const TcxEditButtonViewInfo* AOld) const {
  // Position, caption and glyph are not part of the comparison.
  return Data.Style == AOld->Data.Style && Data.State == AOld->Data.State &&
         Data.BackgroundColor == AOld->Data.BackgroundColor && Data.ThemeState == AOld->Data.ThemeState;
}

TcxRegion* TcxEditButtonViewInfo::CreateUpdateRegion(TcxEditButtonViewInfo* AOld) {
  // An unchanged button gives an empty region, which adds nothing to the union the caller builds.
  return LooksLike(AOld) ? rtl::Create<TcxRegion>() : rtl::Create<TcxRegion>(Bounds);
}

bool TcxEditButtonViewInfo::Repaint(gui::TWinControl* AControl, TcxEditButtonViewInfo* AOld,
                                    const TPoint& AOffset) {
  if (LooksLike(AOld)) return false;
  TRect r = Bounds;
  // Bounds are relative to the view info, so its origin is added to get control coordinates.
  win::OffsetRect(&r, AOffset.x, AOffset.y);
  InvalidateControlRect(AControl, r, EraseBackground);
  return true;
}

void TcxCustomEditViewInfo::Assign(rtl::TObject* Source) {
  if (auto* source = dynamic_cast<TcxCustomEditViewInfo*>(Source)) {
    SetBackgroundColor(source->FillColor);
    LineColor = source->LineColor;
    EditBorderStyle = source->EditBorderStyle;
    ViewState = source->ViewState;
    ThemeState = source->ThemeState;
    // Sets the count first, so that there is a button info at each position for the loop to copy
    // into.
    SetButtonCount(source->ButtonCount());
    for (rtl::Integer i = 0; i < ButtonCount(); ++i) ButtonsInfo[size_t(i)]->Assign(source->ButtonsInfo[size_t(i)]);
    PressedButton = source->PressedButton;
    HotButton = source->HotButton;
  }
  inherited::Assign(Source);
}

TcxRegion* TcxCustomEditViewInfo::CreateUpdateRegion(TcxContainerViewInfo* AViewInfo) {
  TcxRegion* region = inherited::CreateUpdateRegion(AViewInfo);
  auto* old = dynamic_cast<TcxCustomEditViewInfo*>(AViewInfo);
  if (!old) return region;
  // A line colour that differs does not matter when no border is drawn. The equal button counts
  // also make it valid to index the old buttons below.
  const bool frameUnchanged = (LineColor == old->LineColor || EditBorderStyle == ebsNone) &&
                              EditBorderStyle == old->EditBorderStyle && ButtonCount() == old->ButtonCount() &&
                              ThemeState == old->ThemeState;
  if (frameUnchanged) {
    for (rtl::Integer i = 0; i < ButtonCount(); ++i)
      region->Combine(ButtonsInfo[size_t(i)]->CreateUpdateRegion(old->ButtonsInfo[size_t(i)]), rcmUnion);
  } else if (!cxRectIsEmpty(ControlRect)) {
    // The whole control covers its buttons, so they are not compared one by one.
    region->Combine(rtl::Create<TcxRegion>(ControlRect), rcmUnion);
  }
  return region;
}

void TcxCustomEditViewInfo::MoveBy(rtl::Integer DX, rtl::Integer DY) {
  inherited::MoveBy(DX, DY);
  win::OffsetRect(&InnerEditBounds, DX, DY);
  win::OffsetRect(&ContentRect, DX, DY);
  for (TcxEditButtonViewInfo* b : ButtonsInfo) {
    win::OffsetRect(&b->Bounds, DX, DY);
    // Both rectangles must move together: VisibleBounds decide the button states, while Bounds are
    // used for hit tests and repainting.
    win::OffsetRect(&b->VisibleBounds, DX, DY);
  }
}

bool TcxCustomEditViewInfo::FindHotButton(rtl::Integer& AIndex) {
  // Reads the states stored by the last calculation and does not look at the mouse itself. The
  // first hot button wins, and without one the index is -1.
  for (rtl::Integer i = 0; i < ButtonCount(); ++i)
    if (ButtonsInfo[size_t(i)]->Data.State == ebsHot) {
      AIndex = i;
      return true;
    }
  AIndex = -1;
  return false;
}

bool TcxCustomEditViewInfo::IsPointOverButton(const TPoint& P) {
  // P is given in control coordinates, so the origin is taken off before it is compared with the
  // buttons.
  const TPoint q{P.x - Origin.x, P.y - Origin.y};
  for (TcxEditButtonViewInfo* b : ButtonsInfo)
    if (PtInRect(b->Bounds, q)) return true;
  return false;
}

bool TcxCustomEditViewInfo::Repaint(gui::TWinControl* AControl, TcxCustomEditViewInfo* AOldViewInfo) {
  // An empty inner rectangle means that nothing is left out of a full repaint.
  return RepaintEx(AControl, TRect{0, 0, 0, 0}, AOldViewInfo);
}

// Only what changed is invalidated: the whole control except the inner
// rectangle when the background or state changed, the border band when
// only the border did, and each button whose look changed.
bool TcxCustomEditViewInfo::RepaintEx(gui::TWinControl* AControl, const TRect& AInnerRect,
                                      TcxCustomEditViewInfo* AOldViewInfo) {
  // Without a window there is nothing to invalidate, and the handle must not be read.
  if (!AControl || !AControl->HandleAllocated()) return false;
  const win::HWND wnd = AControl->Handle();
  TRect r = ControlRect;
  win::OffsetRect(&r, Origin.x, Origin.y);
  auto innerClipped = [&] {
    TRect inner{0, 0, 0, 0};
    // Only the part of the inner rectangle inside the client area may be left out, so the frame
    // and buttons around it are still redrawn.
    if (!cxRectIsEmpty(AInnerRect)) win::IntersectRect(&inner, &AInnerRect, &ClientArea);
    return inner;
  };
  // With nothing to compare, the control is invalidated but the result is false: true is kept for
  // a difference found against the old view info.
  if (!AOldViewInfo) {
    InvalidateRectExcept(wnd, r, innerClipped(), EraseBackground);
    return false;
  }
  bool invalidate = false;
  TRect inner{0, 0, 0, 0};
  if (ThemeState != AOldViewInfo->ThemeState || FillColor != AOldViewInfo->FillColor ||
      (IsViewStateRepaintNeeded() && ViewState != AOldViewInfo->ViewState) ||
      ButtonCount() != AOldViewInfo->ButtonCount()) {
    invalidate = true;
    inner = innerClipped();
  } else if ((LineColor != AOldViewInfo->LineColor && EditBorderStyle != ebsNone) ||
             EditBorderStyle != AOldViewInfo->EditBorderStyle) {
    invalidate = true;
    inner = InnerRect;
    win::OffsetRect(&inner, Origin.x, Origin.y);
  }
  bool result = false;
  // If the excluded rectangle covers the whole control, nothing would be left to invalidate, so no
  // change is reported either.
  if (invalidate && !cxRectIsEmpty(ControlRect) && !win::EqualRect(&r, &inner)) {
    InvalidateRectExcept(wnd, r, inner, EraseBackground);
    result = true;
  }
  // The buttons are compared in pairs, so this needs equal counts. With unequal counts the first
  // branch above has already invalidated the control.
  if (ButtonCount() == AOldViewInfo->ButtonCount())
    for (rtl::Integer i = 0; i < ButtonCount(); ++i)
      result |= ButtonsInfo[size_t(i)]->Repaint(AControl, AOldViewInfo->ButtonsInfo[size_t(i)], Origin);
  return result;
}

}  // namespace editors

namespace editors {

// ------------------------------------------------------------------- sizes

void TcxCustomEditViewData::GetEditConstantPartSize(TcxCanvas* ACanvas, win::SIZE& AMinContentSize, win::SIZE& ASize,
                                                    TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomEditViewInfo* viewInfo = AViewInfo;
  // Without a view info from the caller, a temporary one is made and freed on every way out. One
  // that is passed in is not calculated here, so it must already hold a finished calculation.
  if (!viewInfo) viewInfo = static_cast<TcxCustomEditViewInfo*>(Properties->PropertiesClass()->GetViewInfoClass()());
  rtl::TFinally freed([&] {
    if (!AViewInfo) viewInfo->Free();
  });
  if (!AViewInfo) {
    // The handlers of the calculation may free the properties.
    const TCalculationWatch alive{this, Properties, FStyle};
    // The point lies outside the rectangle and no mouse button is given, so the pointer makes
    // nothing hot or pressed while measuring.
    Calculate(ACanvas, TRect{0, 0, kMaxInt, kMaxInt}, TPoint{-1, -1}, 0, {}, viewInfo, false);
    if (!alive.Alive()) {
      ASize = AMinContentSize = {0, 0};
      return;
    }
  }
  CalculateConstantPartSize(viewInfo, AMinContentSize, ASize);
  // The tallest glyph (and, in place, the tallest caption) of the buttons
  // the content must leave room for.
  rtl::Integer tallest = 0;
  for (rtl::Integer i = 0; i < Properties->Buttons()->Count(); ++i) {
    TcxEditButton* button = Properties->Buttons()->Items(i);
    if (!button->Visible()) continue;
    if (button->Kind() == bkGlyph && button->HasGlyph())
      tallest = std::max(tallest, rtl::Integer(button->Glyph()->Height()));
    else if (button->Kind() == bkText && IsInplace && ACanvas)
      tallest = std::max(tallest, ACanvas->TextHeight(button->Caption()));
  }
  if (tallest <= 0) return;
  TRect extent;
  GetButtonsExtent(extent);
  tallest += extent.top + extent.bottom + EditButtonVerticalMargins(ACanvas, viewInfo);
  // Only what the frame does not already provide is asked of the content. A glyph of 16 with
  // extents of 2 and 2 and margins of 2 needs 22; with a constant height of 4, 18 remain.
  AMinContentSize.cy = std::max(rtl::Integer(0), tallest - ASize.cy);
}

void TcxCustomEditViewData::GetEditContentSize(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                               const TcxEditSizeProperties& ASizeProperties, win::SIZE& ASize) {
  if (Properties->ButtonsMode() != 0) {
    win::SIZE correction;
    GetEditContentSizeCorrection(correction);
    ACanvas->SetFont(FStyle->ResolvedFont());
    // The buttons stand in place of the text, so no content width is needed. "Zg" has a tall
    // letter and one with a descender, which gives a full line height. The canvas must not be null
    // here.
    ASize = {0, correction.cy + ACanvas->TextHeight("Zg")};
    return;
  }
  GetEditContentSizeCore(ACanvas, AEditValue, ASizeProperties, ASize);
}

void TcxCustomEditViewData::GetEditSize(TcxCanvas* ACanvas, const rtl::Variant& AEditValue,
                                        const TcxEditSizeProperties& ASizeProperties, win::SIZE& ASize,
                                        gui::TControl* AEdit) {
  win::SIZE minContent{0, 0};
  // A handler of the calculation may free the editor or the properties.
  const TCalculationWatch alive{this, Properties, FStyle, AEdit};
  GetEditConstantPartSizeFor(ACanvas, ASizeProperties, minContent, ASize);
  if (!alive.Alive()) return;
  // The content is measured in the width the frame and buttons leave.
  const rtl::Integer width = ASizeProperties.Width;
  TcxEditSizeProperties contentProperties = ASizeProperties;
  bool overflowed = false;
  // A negative width means that the caller sets no limit.
  if (width >= 0) {
    // A width of 100 with 24 for frame and buttons leaves 76 for the content. A width of 20 would
    // leave -4, so the content is measured at 0 and the result is held at 20.
    contentProperties.Width = width - ASize.cx;
    if (contentProperties.Width < 0) {
      contentProperties.Width = 0;
      overflowed = true;
    }
  }
  win::SIZE content{0, 0};
  GetEditContentSize(ACanvas, AEditValue, contentProperties, content);
  content.cx = std::max(content.cx, minContent.cx);
  content.cy = std::max(content.cy, minContent.cy);
  ASize.cx = overflowed ? width : ASize.cx + content.cx;
  ASize.cy += content.cy;
  if (!AEdit || IsInplace) return;
  gui::TSizeConstraints* c = AEdit->Constraints();
  // A limit of 0 means none. The maximums come first, so a minimum wins if they conflict: at most
  // 20 and at least 25 gives 25.
  if (c->MaxHeight() > 0) ASize.cy = std::min<rtl::Integer>(ASize.cy, c->MaxHeight());
  if (c->MaxWidth() > 0) ASize.cx = std::min<rtl::Integer>(ASize.cx, c->MaxWidth());
  if (c->MinHeight() > 0) ASize.cy = std::max<rtl::Integer>(ASize.cy, c->MinHeight());
  if (c->MinWidth() > 0) ASize.cx = std::max<rtl::Integer>(ASize.cx, c->MinWidth());
}

}  // namespace editors
