// The container control: its styles and view info over the control base,
// the refresh that every state change ends in, the inner control placed
// in the client area with the focus, keys and tab order passed to it, the
// inner window's native bars mirrored by its own, and the unit's routines.
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxEndSteps.h"

#include <algorithm>

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxContainer)

const rtl::TTypeInfo* TypeInfoOf(TcxContainerBorderStyle) {
  static constexpr const char* kNames[] = {"cbsNone", "cbsSingle",    "cbsThick",   "cbsFlat",
                                           "cbs3D",   "cbsUltraFlat", "cbsOffice11"};
  // The names and the type info are static, so the address handed out stays valid after the call.
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxContainerBorderStyle", kNames);
  return &kInfo;
}

const rtl::TTypeInfo* TypeInfoOf(TcxContainerStyleValue) {
  static constexpr const char* kNames[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                           "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
                                           "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TcxContainerStyleValue", kNames);
  return &kInfo;
}

// --------------------------------------------------------------- routines

rtl::Integer MouseButtonToCode(gui::TMouseButton Button) {
  // Left is 1, right is 2, and the middle button or any other value is 3. RefreshViewState gets 0
  // where no button is involved.
  switch (Button) {
    case gui::mbLeft: return 1;
    case gui::mbRight: return 2;
    default: return 3;
  }
}

TPoint GetMouseScreenPos() {
  TPoint p;
  GetCursorPosition(p);
  return p;
}

gui::TShiftState GetCurrentShiftState() { return gui::KeyboardStateToShiftState(); }

bool StringsMatch(const std::string& S1, const std::string& S2, bool CaseSensitive) {
  return CaseSensitive ? S1 == S2 : rtl::AnsiUpperCase(S1) == rtl::AnsiUpperCase(S2);
}

// Nil (a control a caller no longer has) is an empty rectangle.
TRect GetControlLocalRect(gui::TControl* AControl) {
  if (!AControl) return {};
  return {0, 0, AControl->Width(), AControl->Height()};
}

namespace {

using TGetScrollBarInfo = win::BOOL (*)(win::HWND, win::LONG, win::SCROLLBARINFO*);
TGetScrollBarInfo gGetScrollBarInfo = nullptr;

}  // namespace

void BindGetScrollBarInfo() {
  // user32 is already loaded in a process with windows, so its handle is only looked up;
  // GetModuleHandleA adds no reference and nothing has to be freed. If the module or the function
  // is missing the pointer is nil, and SyncScrollBars then does nothing.
  win::HMODULE user32 = win::GetModuleHandleA("user32.dll");
  gGetScrollBarInfo = user32 ? reinterpret_cast<TGetScrollBarInfo>(win::GetProcAddress(user32, "GetScrollBarInfo"))
                             : nullptr;
}

bool IsScrollBarInfoAvailable() { return gGetScrollBarInfo != nullptr; }

bool CallGetScrollBarInfo(win::HWND Wnd, win::LONG ObjectId, win::SCROLLBARINFO& Info) {
  // Windows checks this size before filling the record: 4 bytes for the size, 16 for the
  // rectangle, 16 for four integers and 24 for six state values make 60. It is set even when the
  // function is not bound.
  Info.cbSize = 60;
  return gGetScrollBarInfo && gGetScrollBarInfo(Wnd, ObjectId, &Info);
}

// ---------------------------------------------------------- construction

rtl::HRESULT TcxContainer::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxMouseTrackingCaller>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxContainer::Construct() {
  inherited::Construct();
  // While this is set, ContainerStyleChanged, Resize and the clipping in AlignControls hold back,
  // since the styles and view info they need are still being made. The guard resets it even when
  // construction raises.
  FIsCreating = true;
  rtl::TFinally created([&] { FIsCreating = false; });
  FStyles = StylesClass()(this, StyleClass());
  FStyles->SetOnChanged(rtl::TNotifyEvent(this, &TcxContainer::StyleChanged));
  FActiveStyleState = {cvsNormal};
  // The state and the style are set as a pair: ActiveStyle picks a style again only when the state
  // differs from FActiveStyleState, so the stored style must already match cvsNormal.
  FActiveStyle = Style();
  FViewInfo = ViewInfoClass()();
  LookAndFeel()->SetMaster(Style()->LookAndFeel());
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csCaptureMouse, gui::csSetCaption});
  SetTabStop(true);
  // The parent's colour is followed only when the class wants it by default, the control is not in
  // place and the style defines no colour of its own. Otherwise the control starts with the window
  // colour.
  SetParentColor(DefaultParentColor() && !IsInPlaceMode() && !Style()->IsValueDefined(csvColor));
  if (!ParentColor()) SetColor(gui::clWindow);
  ResetInnerBounds();
}

void TcxContainer::Destruct() {
  // The styles' end tells their listeners, which may raise: the rest of
  // the end runs all the same.
  TcxEndSteps end;
  EndMouseTracking(this);
  // Set before anything is freed, because refreshing, scroll bar syncing and AdjustClientRect test
  // it to keep away from the view info that goes next.
  FIsDestroying = true;
  end([this] { rtl::FreeAndNil(FViewInfo); });
  // The handler is detached first, so freeing the styles cannot call back into a container whose
  // view info is already gone.
  if (FStyles) FStyles->SetOnChanged({});
  end([this] { rtl::FreeAndNil(FStyles); });
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxContainer::Loaded() {
  inherited::Loaded();
  // Style changes that arrive during loading are ignored by ContainerStyleChanged; this one call
  // applies their combined result once loading is done.
  ContainerStyleChanged(Style());
}

TcxStyleController* TcxContainer::FakeStyleController() { return Style()->StyleController(); }

TcxContainerStyle* TcxContainer::ActiveStyle() {
  // Enabled or not is the control's own now, not what the last view worked
  // out: a view calculated right after the change takes the new style.
  TcxContainerViewState state = FViewInfo->ViewState;
  if (!Enabled())
    state = TcxContainerViewState{cvsDisabled};
  else if (state.Contains(cvsDisabled))
    state = TcxContainerViewState{Focused() ? cvsFocused : cvsNormal};
  // The style is looked up again only when the state changes; otherwise the remembered one is
  // returned.
  if (state != FActiveStyleState) {
    FActiveStyleState = state;
    FActiveStyle = StyleForState(FActiveStyleState);
  }
  return FActiveStyle;
}

TcxContainerStyle* TcxContainer::StyleForState(TcxContainerViewState AState) {
  // The order is the precedence: disabled beats focused, and focused beats hot. A state holding
  // both cvsFocused and cvsHot therefore takes the focused style, and hot counts only while the
  // normal style has hot tracking on.
  if (AState.Contains(cvsDisabled)) return FStyles->DisabledStyle();
  if (AState.Contains(cvsFocused)) return FStyles->FocusedStyle();
  if (Style()->HotTrack() && AState.Contains(cvsHot)) return FStyles->HotStyle();
  return Style();
}

bool TcxContainer::IsStylePropertyVisible(const std::string& APropertyName, bool ACheckStyle) {
  rtl::Integer index;
  // A name that is no style value, or one whose index is 10 or more, is never treated as hidden
  // here; it goes on to the state check below.
  if (Style()->FindStyleValue(APropertyName, index) && index < 10 &&
      HiddenStyleValues().Contains(TcxContainerStyleValue(index)))
    return false;
  return !ACheckStyle || Style()->IsStatePropertyAllowed(APropertyName);
}

// The colour or font set may run handlers (children laid out again for a
// new font) that free the container.
template <class F>
void TcxContainer::SettingFromStyle(F&& Action) {
  const rtl::TObjectWatch container(this);
  // The flag tells ColorChanging and CMFontChanged that the new value came from the style, so they
  // refresh the container instead of writing it back to the style. The earlier value is restored
  // rather than false, so nested settings work.
  const bool saved = FInternalSetting;
  FInternalSetting = true;
  rtl::TFinally done([&] {
    if (container.Alive()) FInternalSetting = saved;
  });
  Action();
}

void TcxContainer::ContainerStyleChanged(rtl::TObject*) {
  if (FIsCreating || IsComponentLoading(this)) return;
  const rtl::TObjectWatch container(this);
  ShortRefreshContainer(false);
  if (!container.Alive()) return;
  // A control that follows its parent's colour keeps doing so unless the style defines a colour
  // itself. The font below is set in either case.
  if (!ParentColor() || Style()->IsValueDefined(csvColor))
    SettingFromStyle([&] { SetColor(Style()->GetVisibleColor()); });
  if (!container.Alive()) return;
  SettingFromStyle([&] { SetFont(Style()->Font()); });
  if (!container.Alive()) return;
  // Setting the font must not leave the control following its parent when the style defines a
  // font, or the parent's next font change would replace it.
  if (Style()->IsValueDefined(csvFont)) SetParentFont(false);
}

// ------------------------------------------------------------- refreshing

// A refresh may free the container: an editor's view calculation and its
// button clicks run the user's handlers, and so do the inner control's
// moves. Nothing of it is touched after one that did.
void TcxContainer::ShortRefreshContainer(bool Flag) {
  // FIsRefreshing stops a refresh from starting another through the handlers it runs. Without a
  // window there is nothing to refresh yet; CreateHandle calls this again once there is one.
  if (!HandleAllocated() || FIsDestroying || FIsRefreshing) return;
  const rtl::TObjectWatch container(this);
  FIsRefreshing = true;
  rtl::TFinally done([&] {
    if (container.Alive()) FIsRefreshing = false;
  });
  RefreshViewState(ScreenToClient(GetMouseScreenPos()), 0, GetCurrentShiftState(), Flag);
}

bool TcxContainer::RefreshViewState(const TPoint& P, rtl::Integer, gui::TShiftState Shift, bool) {
  // The result tells whether the container still exists, not whether anything was refreshed: a
  // locked or dying container returns true, and false means it was freed on the way.
  if (FRefreshLocked || FIsDestroying || ComponentState().Contains(rtl::csDestroying)) return true;
  // The view is worked out first, as the steps after it use its client area, fill colour and inner
  // rectangle. Hot tracking is left out while a mouse button or a shift key is held.
  CalculateViewInfo(P, Shift.Empty() && ActiveStyle()->HotTrack());
  const rtl::TObjectWatch container(this);
  PlaceInnerControl();
  if (!container.Alive()) return false;
  SyncInnerControl();
  if (!container.Alive()) return false;
  UpdateWindowShape();
  if (HandleAllocated()) {
    const TRect local = GetControlLocalRect(this);
    if (!FInnerControl)
      win::InvalidateRect(Handle(), &local, false);
    else
      InvalidateRectExcept(Handle(), local, FViewInfo->InnerRect, false);
  }
  if (FViewInfo->ViewState.Contains(cvsHot)) {
    TRect bounds;
    HotTrackBounds(bounds);
    BeginMouseTracking(this, bounds, this);
  }
  return true;
}

void TcxContainer::SyncInnerControl() {
  if (!FInnerControl) return;
  // The colour is the one just calculated, and the font comes from ActiveStyle, so the inner
  // control follows the disabled, focused or hot look of its container.
  FInnerControl->SetColor(FViewInfo->FillColor);
  FInnerControl->SetFont(ActiveStyle()->ResolvedFont());
}

void TcxContainer::PlaceInnerControl() {
  // An inner control already in place is not moved, which spares it needless resize handling on
  // each refresh.
  if (!FInnerControl || FInnerControl->BoundsRect() == FViewInfo->ClientArea) return;
  // Moving the inner control can come back as another refresh; the lock makes RefreshViewState
  // return at once, so placing does not recurse.
  FRefreshLocked = true;
  rtl::TFinally done([&] { FRefreshLocked = false; });
  FInnerControl->SetBoundsRect(FViewInfo->ClientArea);
}

void TcxContainer::ChangeLockCount(bool Increase) {
  if (Increase)
    ++FLockAlignControlsCount;
  else if (FLockAlignControlsCount > 0)
    --FLockAlignControlsCount;
}

// The framed control may be owned by anyone, who may free it: the
// container asks to hear of that. The container itself, or a container
// that frames this one, would pass the keys round for ever: no control to
// frame.
void TcxContainer::SetFramedControl(gui::TWinControl* Value) {
  // Follows the chain of framed containers. If A already frames B and B is asked to frame A, the
  // walk goes from A to B, meets this container and gives nil instead.
  for (auto* c = dynamic_cast<TcxContainer*>(Value); c; c = dynamic_cast<TcxContainer*>(c->FInnerControl))
    if (c == this) {
      Value = nullptr;
      break;
    }
  FInnerControl = Value;
  if (Value) Value->FreeNotification(this);
}

// The inner control is a component a program may free: it is forgotten
// then, and the container goes on without one.
void TcxContainer::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FInnerControl) FInnerControl = nullptr;
}

// ------------------------------------------------------------------- focus

bool TcxContainer::Focused() {
  // While the window is being destroyed the focus is reported as gone, even if Windows still names
  // this handle.
  if (IsDesigning() || ControlState().Contains(gui::csDestroyingHandle)) return false;
  if (HandleAllocated() && win::GetFocus() == Handle()) return true;
  // Focus in the inner control counts as the container's own, so the active style and the Tab
  // handling treat the two as one.
  return FInnerControl && FInnerControl->Focused();
}

void TcxContainer::SetFocus() {
  if (IsDesigning() || IsFocusedTest()) return;
  const rtl::TObjectWatch container(this);
  inherited::SetFocus();
  if (!container.Alive()) return;
  // The enter handlers may have moved the focus elsewhere, so it is passed on only while this
  // window still has it. The form is then told that the inner control is the active one.
  if (FInnerControl && FInnerControl->HandleAllocated() && HandleAllocated() && win::GetFocus() == Handle()) {
    FocusInnerControl();
    if (gui::TCustomForm* form = gui::GetParentForm(this)) form->FocusControl(FInnerControl);
  }
}

void TcxContainer::FocusInnerControl() {
  if (FInnerControl) FInnerControl->SetFocus();
}

bool TcxContainer::CanFocusOnClick() {
  // A click must not pull the focus back from an inner control that has it, nor while a mouse
  // press on that control is being handled.
  return inherited::CanFocusOnClick() && !(FInnerControl && FInnerControl->Focused()) && !FInnerControlMouseDown;
}

bool TcxContainer::MayFocus() { return !(FInnerControl && FInnerControl->Focused()); }

void TcxContainer::FocusChanged() {
  const rtl::TObjectWatch container(this);
  inherited::FocusChanged();
  if (container.Alive()) ShortRefreshContainer(false);
}

// The inner control stands in the tab order in the container's place while
// it is the form's active control; otherwise the container's children are
// not listed.
void TcxContainer::GetTabOrderList(std::vector<gui::TWinControl*>& List) {
  if (IsLayoutLocked()) {
    inherited::GetTabOrderList(List);
    return;
  }
  gui::TCustomForm* form = gui::GetParentForm(this);
  // Returning without the inherited call is what leaves the children out of the list.
  if (!FInnerControl || !form || form->ActiveControl() != FInnerControl || !CanFocus()) return;
  List.push_back(FInnerControl);
  std::erase(List, static_cast<gui::TWinControl*>(this));
}

void TcxContainer::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch container(this);
  inherited::KeyDown(Key, Shift);
  if (!container.Alive()) return;
  if (Key != win::VK_TAB || !Focused() || Shift.Contains(gui::ssAlt) || Shift.Contains(gui::ssCtrl) || WantsTabKey())
    return;
  // Clearing the key marks Tab as used, so it is not handled a second time, even when there is no
  // form to move the focus on.
  Key = 0;
  gui::TCustomForm* form = gui::GetParentForm(this);
  if (!form) return;
  // Moving the focus runs the exit and enter handlers, which may free it.
  form->SelectNext(form->ActiveControl(), !Shift.Contains(gui::ssShift), true);
  if (!container.Alive()) return;
  // When no other control took the focus it is still on the container's window, and goes back to
  // the inner control.
  if (HandleAllocated() && win::GetFocus() == Handle() && FInnerControl && FInnerControl->CanFocus())
    FInnerControl->SetFocus();
}

// ------------------------------------------------------------------ layout

bool TcxContainer::IsOwnScrollBarOrGrip(gui::TControl* AControl) { return IsOwnScrollControl(AControl); }

void TcxContainer::AlignControls(gui::TControl* AControl, TRect& Rect) {
  if (IsLayoutLocked()) {
    inherited::AlignControls(AControl, Rect);
    return;
  }
  if (IsAlignLocked() || IsOwnScrollBarOrGrip(AControl)) return;
  // No particular child means an ordinary alignment of them all. For a single windowed child, the
  // code below clips it to Rect with a window region and leaves its position alone.
  if (!AControl) {
    inherited::AlignControls(nullptr, Rect);
    return;
  }
  auto* control = dynamic_cast<gui::TWinControl*>(AControl);
  if (FIsCreating || !control || !control->HandleAllocated()) return;
  TcxContainerInnerControlBounds info;
  GetChildVisibleArea(Rect, AControl, info);
  if (!InnerBoundsChanged(AControl, info)) return;
  win::HRGN region = info.Whole ? nullptr : win::CreateRectRgnIndirect(&info.Rect);
  // A nil region shows the whole window again. After a successful call Windows owns the region, so
  // it must not be deleted or reused here.
  win::SetWindowRgn(control->Handle(), region, win::TRUE);
  if (AControl == FInnerControl) FInnerControlBounds = info;
}

void TcxContainer::GetChildVisibleArea(const TRect& ClipRect, gui::TControl* AControl,
                                       TcxContainerInnerControlBounds& Info) {
  if (!AControl) {
    Info.Whole = true;
    return;
  }
  const TRect local = GetControlLocalRect(AControl), b = AControl->BoundsRect();
  Info.Rect = local;
  // The result is in the child's own coordinates. A child at left 10, top 0, right 110, bottom 20
  // under a clip of 12, 2, 98, 18 starts as 0, 0, 100, 20. Left and top become 2, right becomes
  // 100 + (98 - 110) = 88 and bottom 20 + (18 - 20) = 18.
  if (b.left < ClipRect.left) Info.Rect.left = ClipRect.left - b.left;
  if (b.top < ClipRect.top) Info.Rect.top = ClipRect.top - b.top;
  if (ClipRect.right < b.right) Info.Rect.right += ClipRect.right - b.right;
  if (ClipRect.bottom < b.bottom) Info.Rect.bottom += ClipRect.bottom - b.bottom;
  Info.Whole = Info.Rect == local;
}

bool TcxContainer::InnerBoundsChanged(gui::TControl* AControl, const TcxContainerInnerControlBounds& Info) const {
  // Only the inner control's last clipping is remembered; any other child is clipped anew each
  // time.
  if (AControl != FInnerControl) return true;
  // Two whole states are equal whatever their rectangles say: a resized but unclipped control
  // needs no new region.
  if (FInnerControlBounds.Whole && Info.Whole) return false;
  if (FInnerControlBounds.Whole != Info.Whole) return true;
  return FInnerControlBounds.Rect != Info.Rect;
}

void TcxContainer::AdjustClientRect(TRect& Rect) {
  // During destruction the view info may already be freed, so the rectangle is left as it came.
  if (!FIsDestroying) Rect = FViewInfo->ClientArea;
}

void TcxContainer::GetClientBounds(TRect& R) { R = FViewInfo->ClientArea; }

void TcxContainer::ShowInnerControl(gui::TControl* AControl, bool AVisible) {
  AControl->SetVisible(AVisible);
  if (!AVisible) return;
  if (auto* control = dynamic_cast<gui::TWinControl*>(AControl)) control->SetCtl3D(false);
  AControl->BringToFront();
}

void TcxContainer::ChangeScale(rtl::Integer M, rtl::Integer D) {
  const bool loading = IsComponentLoading(this);
  // Decided before the inherited call, whose own font scaling could change what the style reports.
  const bool scaleFont =
      M != D && Style()->IsValueDefined(csvFont) && (!loading || ScalingFlags().Contains(gui::sfFont));
  {
    const bool saved = FInternalSetting;
    // With a font of its own, the container's font change is marked as internal, so CMFontChanged
    // does not copy the scaled font into the style. The style's font is then scaled once, below.
    FInternalSetting = !ParentFont();
    rtl::TFinally done([&] { FInternalSetting = saved; });
    inherited::ChangeScale(M, D);
  }
  if (!scaleFont) return;
  if (Style()->AssignedValues().Contains(csvFont))
    Style()->Font()->SetSize(gui::MulDiv(Style()->Font()->Size(), M, D));
  else if (loading)
    if (TcxStyleController* controller = Style()->StoredStyleController()) controller->ScaleFont(M, D);
}

// ------------------------------------------------------------ scroll bars

// Without a calculation of their own: the bars follow the inner window.
void TcxContainer::UpdateScrollBars() { SyncScrollBars(false); }

void TcxContainer::SyncScrollBars(bool ValuesOnly) {
  if (!FInnerControl || !HasScrollBars() || FIsDestroying || !IsScrollBarInfoAvailable()) return;
  // Either bar may have been freed by a program (and is then forgotten):
  // each is read where it is used.
  const auto barOf = [this](gui::TScrollBarKind Kind) { return Kind == gui::sbHorizontal ? HScrollBar() : VScrollBar(); };
  for (gui::TScrollBarKind kind : {gui::sbHorizontal, gui::sbVertical}) {
    // With ValuesOnly the bar's place and visibility stay as they are, and only its range, page
    // and position are read below.
    if (!ValuesOnly && barOf(kind)) SyncScrollBarWithInner(barOf(kind));
    TcxControlScrollBar* bar = barOf(kind);
    if (!bar || !FInnerControl || !bar->Visible() || !FInnerControl->HandleAllocated()) continue;
    win::SCROLLINFO info;
    // The size Windows expects for this record: seven 4-byte fields make 28. If the call fails,
    // the bar keeps its earlier values.
    info.cbSize = 28;
    info.fMask = win::SIF_ALL;
    if (!win::GetScrollInfo(FInnerControl->Handle(), bar->Kind() == gui::sbHorizontal ? win::SB_HORZ : win::SB_VERT,
                            &info))
      continue;
    // The page is held to the maximum: a window showing 10 lines of a range ending at 5 gives a
    // page of 5, not 10.
    const rtl::Integer page = std::min(rtl::Integer(info.nPage), info.nMax);
    bar->SetScrollParamsClamped(info.nMin, info.nMax, info.nPos, page);
  }
}

void TcxContainer::SyncScrollBarWithInner(TcxControlScrollBar* ABar) {
  win::SCROLLBARINFO info;
  // The container's bar is shown only where the inner window's native one is. If that cannot be
  // read, or is invisible or off screen, the mirror is hidden and its bounds are left alone.
  if (!GetInnerScrollBarInfo(info, ABar->Kind()) || !IsScrollBarInfoVisible(info)) {
    ShowInnerControl(ABar, false);
    return;
  }
  ABar->SetEnabled(ScrollBarEnabledFromInfo(ABar, info));
  TRect r;
  ScrollBarClientRect(info, r);
  // The right and bottom of this rectangle hold a width and a height, as ScrollBarClientRect fills
  // them, which is the form SetBounds takes.
  ABar->SetBounds(r.left, r.top, r.right, r.bottom);
  ShowInnerControl(ABar, true);
}

void TcxContainer::ScrollBarClientRect(const win::SCROLLBARINFO& Info, TRect& R) {
  TPoint topLeft = ScreenToClient({Info.rcScrollBar.left, Info.rcScrollBar.top});
  const rtl::Integer w = Info.rcScrollBar.right - Info.rcScrollBar.left,
                     h = Info.rcScrollBar.bottom - Info.rcScrollBar.top;
  // A native bar at screen 300, 100 to 317, 200, with the client origin at 200, 90, gives 100, 10
  // and a size of 17 by 100. A bar starting left of or above the client area, or larger than the
  // control, gets an empty rectangle.
  if (topLeft.x >= 0 && topLeft.y >= 0 && w <= Width() && h <= Height())
    R = {topLeft.x, topLeft.y, w, h};
  else
    R = {0, 0, 0, 0};
}

bool TcxContainer::ScrollBarEnabledFromInfo(TcxControlScrollBar* ABar, const win::SCROLLBARINFO& Info) {
  // The first state entry describes the bar as a whole; the others are for its buttons, shafts and
  // thumb.
  return ABar->Parent() && ABar->Parent()->Enabled() && !(Info.rgstate[0] & win::STATE_SYSTEM_UNAVAILABLE);
}

bool TcxContainer::GetInnerScrollBarInfo(win::SCROLLBARINFO& Info, gui::TScrollBarKind Kind) {
  if (FIsDestroying || !Parent() || !FInnerControl || !HandleAllocated() || !FInnerControl->HandleAllocated())
    return false;
  const win::LONG bar = Kind == gui::sbHorizontal ? win::OBJID_HSCROLL : win::OBJID_VSCROLL;
  return CallGetScrollBarInfo(FInnerControl->Handle(), bar, Info);
}

bool TcxContainer::IsScrollBarInfoVisible(const win::SCROLLBARINFO& Info) {
  return !(Info.rgstate[0] & (win::STATE_SYSTEM_INVISIBLE | win::STATE_SYSTEM_OFFSCREEN));
}

// ------------------------------------------------------------------- hooks

// The inherited handling fires the user's events, which may free the
// container: what follows runs only while it lives.

void TcxContainer::TrackedMouseLeft() {
  const rtl::TObjectWatch container(this);
  MouseLeave(nullptr);
  if (container.Alive()) EndMouseTracking(this);
}

void TcxContainer::MouseEnter(gui::TControl* AControl) {
  const rtl::TObjectWatch container(this);
  inherited::MouseEnter(AControl);
  if (!container.Alive()) return;
  ShortRefreshContainer(true);
  if (!container.Alive()) return;
  TRect bounds;
  HotTrackBounds(bounds);
  // Tracking begins here as well as in RefreshViewState, because the refresh may have returned
  // early or found the view not hot.
  BeginMouseTracking(this, bounds, this);
}

void TcxContainer::MouseLeave(gui::TControl* AControl) {
  const rtl::TObjectWatch container(this);
  inherited::MouseLeave(AControl);
  if (!container.Alive()) return;
  ShortRefreshContainer(true);
  if (container.Alive()) EndMouseTracking(this);
}

void TcxContainer::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch container(this);
  inherited::MouseDown(Button, Shift, X, Y);
  // Called directly rather than through ShortRefreshContainer, since the view needs the point,
  // button and shift state of this event, not where the cursor is by now.
  if (container.Alive()) RefreshViewState({X, Y}, MouseButtonToCode(Button), Shift, true);
}

void TcxContainer::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch container(this);
  inherited::MouseUp(Button, Shift, X, Y);
  if (container.Alive()) RefreshViewState({X, Y}, MouseButtonToCode(Button), Shift, true);
}

void TcxContainer::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  const rtl::TObjectWatch container(this);
  inherited::MouseMove(Shift, X, Y);
  if (!container.Alive()) return;
  RefreshViewState({X, Y}, 0, Shift, true);
  if (!container.Alive()) return;
  TRect bounds;
  HotTrackBounds(bounds);
  BeginMouseTracking(this, bounds, this);
}

void TcxContainer::ColorChanging() {
  // A colour that came from the style only needs a refresh. One set by anyone else is handed to
  // the style, which holds the colour the container shows.
  if (FInternalSetting) {
    inherited::ColorChanging();
    ShortRefreshContainer(false);
    return;
  }
  Style()->SetColor(Color());
}

void TcxContainer::CursorChanged() {
  inherited::CursorChanged();
  if (FInnerControl) FInnerControl->SetCursor(Cursor());
}

void TcxContainer::EnabledChanged() {
  if (HasScrollBars()) {
    if (HScrollBar()) HScrollBar()->SetEnabled(Enabled());
    if (VScrollBar()) VScrollBar()->SetEnabled(Enabled());
  }
  ShortRefreshContainer(false);
}

void TcxContainer::Resize() {
  const rtl::TObjectWatch container(this);
  inherited::Resize();
  // Bounds set during construction arrive before the view info is ready, so they are not refreshed
  // here.
  if (container.Alive() && !FIsCreating) ShortRefreshContainer(false);
}

void TcxContainer::DoContextPopup(TPoint MousePos, bool& Handled) {
  // A position of -1, -1 means the menu was asked for by keyboard and is always passed on. For a
  // refused mouse position Handled is set, so no menu appears.
  if ((MousePos.x == -1 && MousePos.y == -1) || CanShowContextPopup(MousePos))
    inherited::DoContextPopup(MousePos, Handled);
  else
    Handled = true;
}

void TcxContainer::DragCanceled() {
  const rtl::TObjectWatch container(this);
  inherited::DragCanceled();
  if (container.Alive() && FInnerControl) FInnerControl->DragCanceled();
}

gui::TDragImageList* TcxContainer::GetDragImages() {
  return FInnerControl ? FInnerControl->GetDragImages() : inherited::GetDragImages();
}

void TcxContainer::SetDragMode(gui::TDragMode Value) {
  inherited::SetDragMode(Value);
  if (FInnerControl) FInnerControl->SetDragMode(Value);
}

void TcxContainer::ApplyDragKind(gui::TDragKind Value) {
  SetDragKind(Value);
  if (FInnerControl) FInnerControl->SetDragKind(Value);
}

bool TcxContainer::ForwardKeyMessage(win::TMessage& Msg) {
  if (Msg.Msg != win::CN_KEYDOWN && Msg.Msg != win::CN_SYSKEYDOWN) return false;
  // The key is examined on a copy, so testing it against the menus cannot alter the message the
  // caller goes on with.
  win::TMessage copy = Msg;
  gui::TWMKey key(copy);
  // The search climbs from the container through its parents, and the first popup menu that takes
  // the shortcut ends it with a result of 1.
  for (gui::TControl* c = this; c; c = c->Parent())
    if (auto* control = dynamic_cast<TcxControl*>(c); control && IsPopupMenuShortCut(control->PopupMenu(), key)) {
      Msg.Result = 1;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- window

void TcxContainer::CreateHandle() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  inherited::CreateHandle();
  if (!alive.Alive()) return;
  ShortRefreshContainer(false);
}

void TcxContainer::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Without these styles Windows does not repaint the whole window at each size change; Resize
  // refreshes the container, which marks what has to be redrawn and leaves out the inner control's
  // area.
  Params.WindowClass.style &= ~(win::CS_VREDRAW | win::CS_HREDRAW);
}

// The window is made without its caption, which then goes straight to the
// default window procedure.
void TcxContainer::CreateWindowHandle(const gui::TCreateParams& Params) {
  // Read before the window exists: afterwards the text is the new window's,
  // still empty.
  const std::string text = Text();
  gui::TCreateParams params = Params;
  params.Caption.clear();
  const rtl::TObjectWatch alive(this);
  inherited::CreateWindowHandle(params);
  if (!alive.Alive() || !HandleAllocated()) return;
  // Calling the default procedure directly stores the text without going through this control's
  // own message handling, so no text change is reported during creation.
  win::DefWindowProcA(Handle(), win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(text.c_str()));
}

void TcxContainer::Paint() {
  win::HDC dc = Canvas()->Handle();
  if (!win::RectVisible(dc, &FViewInfo->ControlRect)) return;
  if (ControlState().Contains(gui::csPaintCopy)) ClipCanvasToShape();
  FViewInfo->Paint(cxCanvas());
}

void TcxContainer::WndProc(win::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_SETFOCUS:
      // A hidden container drops the message, so it neither runs the focus handling nor passes the
      // focus to its inner control.
      if (!Visible()) return;
      break;
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_CHAR:
    case win::CN_KEYDOWN:
    case win::CN_KEYUP:
    case win::CN_CHAR:
      if (FInnerControl && FInnerControl->HandleAllocated()) {
        // Keys that reach the container's own window are answered by the inner control, and its
        // result is returned as the container's. Without an inner window they are handled here as
        // usual.
        Message.Result = win::SendMessageA(FInnerControl->Handle(), Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      break;
    default:
      // A press that starts an automatic drag is used up here and does not reach the ordinary
      // mouse handling.
      if (BeginAutoDragOnPress(Message)) return;
      break;
  }
  inherited::WndProc(Message);
}

bool TcxContainer::BeginAutoDragOnPress(const win::TMessage& Message) {
  if (Message.Msg != win::WM_LBUTTONDOWN && Message.Msg != win::WM_LBUTTONDBLCLK) return false;
  if (DragMode() != gui::dmAutomatic || IsDesigning()) return false;
  BeginAutoDrag();
  return true;
}

void TcxContainer::WMKillFocus(win::TMessage& Message) {
  if (FInnerControl && FInnerControl->HandleAllocated() &&
      reinterpret_cast<win::HWND>(Message.WParam) == FInnerControl->Handle()) {
    Message.Result = 0;
    return;
  }
  inherited::Dispatch(Message);
}

void TcxContainer::WMSetFocus(win::TMessage& Message) {
  if (FIsDestroying || !HandleAllocated() || !FInnerControl || !FInnerControl->HandleAllocated()) {
    inherited::Dispatch(Message);
    return;
  }
  // Here WParam is the window that lost the focus. When that is the inner control, the focus has
  // not left the container: no enter handling runs and the focus is not sent straight back.
  if (reinterpret_cast<win::HWND>(Message.WParam) == FInnerControl->Handle()) {
    Message.Result = 0;
    return;
  }
  const rtl::TObjectWatch container(this);
  inherited::Dispatch(Message);
  if (container.Alive() && FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::WMSetCursor(win::TMessage& Message) {
  if (FInnerControl && reinterpret_cast<win::HWND>(Message.WParam) == Handle() &&
      win::LOWORD(Message.LParam) == win::HTCLIENT) {
    const TPoint p = ScreenToClient(GetMouseScreenPos());
    // Over the frame around the client area the arrow is shown, not the cursor meant for the inner
    // control's content. A result of 1 tells Windows that the cursor is set.
    if (!win::PtInRect(&FViewInfo->ClientArea, p)) {
      win::SetCursor(gui::Screen->Cursors(gui::crArrow));
      Message.Result = 1;
      return;
    }
  }
  inherited::Dispatch(Message);
}

void TcxContainer::WMWindowPosChanging(win::TMessage& Message) {
  // During destruction the view info and the inner control may be gone, so moves are answered
  // without any handling.
  if (FIsDestroying) {
    Message.Result = 0;
    return;
  }
  const rtl::TObjectWatch container(this);
  inherited::Dispatch(Message);
  if (container.Alive() && HandleAllocated() && win::GetFocus() == Handle() && FInnerControl &&
      FInnerControl->CanFocus())
    if (gui::TCustomForm* form = gui::GetParentForm(this)) form->FocusControl(FInnerControl);
}

void TcxContainer::CMFontChanged(win::TMessage& Message) {
  // The font came from the style or from scaling, so it is not written back. The inner control,
  // the bars and then the view are brought up to date, with a check between steps as each may free
  // the container.
  if (FInternalSetting) {
    const rtl::TObjectWatch container(this);
    inherited::Dispatch(Message);
    if (container.Alive()) PlaceInnerControl();
    if (container.Alive()) SyncScrollBars(false);
    if (container.Alive()) ShortRefreshContainer(false);
    return;
  }
  // The style takes the font; one it did not assign stays unassigned, and
  // keeps the font rather than going back to a default one.
  // The style's change refreshes the container, which may free it.
  TcxContainerStyle* style = Style();
  // Read before SetFont, which may mark the font as assigned and so hide whether it was before.
  const bool wasAssigned = style->AssignedValues().Contains(csvFont);
  const rtl::TObjectWatch container(this);
  style->SetFont(Font());
  if (!container.Alive()) return;
  if (!wasAssigned) style->ForgetAssignedValue(csvFont);
  inherited::Dispatch(Message);
}

void TcxContainer::CMParentColorChanged(win::TMessage& Message) {
  TcxContainerStyle* style = Style();
  const bool wasAssigned = style->AssignedValues().Contains(csvColor);
  const rtl::TObjectWatch container(this);
  inherited::Dispatch(Message);
  if (!container.Alive()) return;
  // The inherited handling can reach ColorChanging, which writes the colour to the style. That
  // mark is taken off again when the colour is the parent's or was not the style's own before.
  if (ParentColor() || !wasAssigned) style->ForgetAssignedValue(csvColor);
  if (style->Color() != Color()) ContainerStyleChanged(style);
  if (container.Alive() && RepaintOnParentChange() && !ParentColor()) Invalidate();
}

void TcxContainer::CMParentFontChanged(win::TMessage& Message) {
  TcxContainerStyle* style = Style();
  const bool wasAssigned = style->AssignedValues().Contains(csvFont);
  const rtl::TObjectWatch container(this);
  inherited::Dispatch(Message);
  if (container.Alive() && !ParentFont()) style->UpdateFont();
  // The font stays marked as the style's own only if it was so before the message and the control
  // does not follow its parent's font.
  if (container.Alive() && (ParentFont() || !wasAssigned)) style->ForgetAssignedValue(csvFont);
}

void TcxContainer::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_KILLFOCUS: WMKillFocus(Message); return;
    // Answered without the default handling, so Windows draws no border or bars of its own around
    // this window.
    case win::WM_NCPAINT: Message.Result = 0; return;
    case win::WM_SETCURSOR: WMSetCursor(Message); return;
    case win::WM_SETFOCUS: WMSetFocus(Message); return;
    case win::WM_WINDOWPOSCHANGED:
      // The inherited handling comes first, so the refresh works with the new bounds.
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (!FIsDestroying && RepaintOnParentChange()) ShortRefreshContainer(false);
      return;
    case win::WM_WINDOWPOSCHANGING: WMWindowPosChanging(Message); return;
    case win::CM_CTL3DCHANGED:
    case win::CM_SYSCOLORCHANGE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      ShortRefreshContainer(false);
      return;
    case win::CM_ENABLEDCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      EnabledChanged();
      return;
    case win::CM_FONTCHANGED: CMFontChanged(Message); return;
    case win::CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return;
    case win::CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return;
    // Lets a sender have the bars synced by message, at a time when the inner window has finished
    // its own change.
    case CXM_SYNCSCROLLBARS: SyncScrollBars(false); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

// -------------------------------------------------------------- start-up

namespace {

// The StoredIf entries let the style decide, value by value, whether it is written to the form;
// AssignedValues itself is not stored.
constexpr rtl::TPropInfo kStyleProps[] = {
    rtl::Prop<&TcxContainerStyle::AssignedValues, &TcxContainerStyle::SetAssignedValues>("AssignedValues").NotStored(),
    rtl::Prop<&TcxContainerStyle::BorderColor, &TcxContainerStyle::SetBorderColor>("BorderColor")
        .WithType(&gui::TColorType)
        .StoredIf<&TcxContainerStyle::IsBorderColorStored>(),
    rtl::Prop<&TcxContainerStyle::BorderStyle, &TcxContainerStyle::SetBorderStyle>("BorderStyle")
        .StoredIf<&TcxContainerStyle::IsBorderStyleStored>(),
    rtl::Prop<&TcxContainerStyle::Color, &TcxContainerStyle::SetColor>("Color")
        .WithType(&gui::TColorType)
        .StoredIf<&TcxContainerStyle::IsColorStored>(),
    rtl::Prop<&TcxContainerStyle::Edges, &TcxContainerStyle::SetEdges>("Edges")
        .StoredIf<&TcxContainerStyle::IsEdgesStored>(),
    rtl::Prop<&TcxContainerStyle::Font, &TcxContainerStyle::SetFont>("Font")
        .StoredIf<&TcxContainerStyle::IsFontStored>(),
    rtl::Prop<&TcxContainerStyle::HotTrack, &TcxContainerStyle::SetHotTrack>("HotTrack")
        .StoredIf<&TcxContainerStyle::IsHotTrackStored>(),
    rtl::Prop<&TcxContainerStyle::LookAndFeel, &TcxContainerStyle::SetLookAndFeel>("LookAndFeel")
        .StoredIf<&TcxContainerStyle::IsLookAndFeelStored>(),
    rtl::Prop<&TcxContainerStyle::Shadow, &TcxContainerStyle::SetShadow>("Shadow")
        .StoredIf<&TcxContainerStyle::IsShadowStored>(),
    rtl::Prop<&TcxContainerStyle::StyleController, &TcxContainerStyle::SetStyleController>("StyleController")
        .StoredIf<&TcxContainerStyle::IsStyleControllerStored>(),
    rtl::Prop<&TcxContainerStyle::TextColor, &TcxContainerStyle::SetTextColor>("TextColor")
        .WithType(&gui::TColorType)
        .StoredIf<&TcxContainerStyle::IsTextColorStored>(),
    rtl::Prop<&TcxContainerStyle::TextStyle, &TcxContainerStyle::SetTextStyle>("TextStyle")
        .StoredIf<&TcxContainerStyle::IsTextStyleStored>(),
    rtl::Prop<&TcxContainerStyle::TransparentBorder, &TcxContainerStyle::SetTransparentBorder>("TransparentBorder")
        .StoredIf<&TcxContainerStyle::IsTransparentBorderStored>(),
};
constexpr rtl::TPropInfo kStyleControllerProps[] = {
    rtl::Prop<&TcxStyleController::FakeStyleController, &TcxStyleController::SetFakeStyleController>(
        "FakeStyleController")
        .NotStored(),
};
constexpr rtl::TPropInfo kContainerProps[] = {
    rtl::Prop<&TcxContainer::FakeStyleController, &TcxContainer::SetFakeStyleController>("FakeStyleController")
        .NotStored(),
    rtl::Prop<&TcxContainer::TabStop, &TcxContainer::SetTabStop>("TabStop", true),
};

}  // namespace

void InitializecxContainer() {
  // Bound before containers are used: until then SyncScrollBars returns at once and their bars do
  // not follow the inner window.
  BindGetScrollBarInfo();
  rtl::RegisterProperties(TcxContainerStyle::StaticClass(), kStyleProps);
  rtl::RegisterProperties(TcxStyleController::StaticClass(), kStyleControllerProps);
  rtl::RegisterProperties(TcxContainer::StaticClass(), kContainerProps);
  RegisterInnerListBoxProperties();
  rtl::RegisterClass(&TcxStyleController::StaticClass());
  rtl::GroupDescendentsWith(&TcxStyleController::StaticClass(), &gui::TControl::StaticClass());
  InitializeContainerPopups();
}

void FinalizecxContainer() {
  FinalizeContainerPopups();
  // With the pointer cleared, IsScrollBarInfoAvailable is false again, and a container that
  // outlives this call leaves its bars as they are.
  gGetScrollBarInfo = nullptr;
}

}  // namespace editors
