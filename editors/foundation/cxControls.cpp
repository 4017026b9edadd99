// The custom-control base: its own bars and grip, focus on click, keys,
// the wheel, popup menus, the mouse capture object, and the settings
// controller that tells every control of a new scroll-bar size.
#include "editors/foundation/cxControls.h"
#include "editors/foundation/cxEndSteps.h"

#include <algorithm>

#include "editors/foundation/cxHeldInterface.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/gdi/GdiRect.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxControlScrollBar)
RTL_IMPLEMENT_CLASS(editors::TcxSizeGrip)
RTL_IMPLEMENT_CLASS(editors::TcxControlChildComponent)
RTL_IMPLEMENT_CLASS(editors::TcxControl)

// ------------------------------------------------------ settings controller

// Tells every control with scroll bars that the system's scroll-bar size
// changed; its window lives while it has controls.
class TcxSettingsController : public rtl::TObject {
 public:
  void Add(TcxControl* AControl) {
    if (FControls.empty()) FWindow = gui::AllocateHWnd(win::TWndMethod(this, &TcxSettingsController::WndProc));
    FControls.push_back(AControl);
  }
  void Remove(TcxControl* AControl) {
    std::erase(FControls, AControl);
    if (FControls.empty() && FWindow) {
      gui::DeallocateHWnd(FWindow);
      FWindow = nullptr;
    }
  }

 protected:
  void Destruct() override {
    if (FWindow) gui::DeallocateHWnd(FWindow);
    FWindow = nullptr;
    rtl::TObject::Destruct();
  }

 private:
  void WndProc(win::TMessage& Message) {
    try {
      if (Message.Msg == win::WM_SETTINGCHANGE && Message.WParam == win::SPI_SETNONCLIENTMETRICS) {
        // A control's handling may free controls: each one registered now
        // is told while it still is.
        const std::vector<TcxControl*> registered = FControls;
        for (TcxControl* c : registered)
          if (std::find(FControls.begin(), FControls.end(), c) != FControls.end() && c->HandleAllocated())
            win::SendNotifyMessageA(c->Handle(), CXM_SCROLLBARSIZECHANGED, 0, 0);
        Message.Result = 0;
        return;
      }
      Message.Result = win::DefWindowProcA(FWindow, Message.Msg, Message.WParam, Message.LParam);
    } catch (...) {
      if (gui::Application) gui::Application->HandleException(this);
    }
  }

  std::vector<TcxControl*> FControls;
  win::HWND FWindow = nullptr;
};

namespace {
TcxSettingsController* gSettingsController = nullptr;

TcxSettingsController* SettingsController() {
  if (!gSettingsController) gSettingsController = rtl::Create<TcxSettingsController>();
  return gSettingsController;
}
}  // namespace

void FreeSettingsController() { rtl::FreeAndNil(gSettingsController); }

// -------------------------------------------------------------- scroll bars

void TcxControlScrollBar::Construct() {
  inherited::Construct();
  SetColor(gui::clBtnFace);
  SetControlStyle(ControlStyle() - gui::TControlStyle{gui::csFramed} + gui::TControlStyle{gui::csNoDesignVisible});
  SetTabStop(false);
  SetVisible(false);
  if (auto* control = dynamic_cast<TcxControl*>(Owner())) LookAndFeel()->SetMaster(control->LookAndFeel());
}

void TcxControlScrollBar::ApplyData() {
  if (Data.Visible) {
    SetScrollParamsClamped(Data.Min, Data.Max, Data.Position, Data.PageSize);
    SetSmallChange(Data.SmallChange);
    SetLargeChange(Data.LargeChange);
  }
  SetEnabled(Data.Enabled);
  SetVisible(Data.Visible);
}

void TcxControlScrollBar::FocusParent() {
  gui::TWinControl* parent = Parent();
  if (!parent) return;
  if (auto* control = dynamic_cast<TcxControl*>(parent)) {
    if (control->CanFocusOnScrollBarClick(this)) control->SetFocus();
  } else if (parent->CanFocus()) {
    parent->SetFocus();
  }
}

// Focusing the control runs its OnEnter, which may free the control and
// this bar with it: the press then goes no further.
void TcxControlScrollBar::WndProc(win::TMessage& Message) {
  if (Message.Msg == win::WM_LBUTTONDOWN) {
    const rtl::TObjectWatch bar(this);
    FocusParent();
    if (!bar.Alive()) return;
  }
  inherited::WndProc(Message);
}

void TcxControlScrollBar::Dispatch(win::TMessage& Message) {
  if (Message.Msg == win::CM_DESIGNHITTEST) {
    Message.Result = 1;
    return;
  }
  inherited::Dispatch(Message);
}

void TcxSizeGrip::Construct() {
  inherited::Construct();
  SetColor(gui::clBtnFace);
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csNoDesignVisible});
}

void TcxSizeGrip::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------- child component

TcxControlChildComponent::TcxControlChildComponent(TcxControl* AControl, bool AOwnerFromControl)
    : TcxComponent(AOwnerFromControl && AControl ? AControl->Owner() : nullptr), FCreateControl(AControl) {}

void TcxControlChildComponent::Construct() {
  inherited::Construct();
  Initialize();
  if (FCreateControl) SetControl(FCreateControl);
}

void TcxControlChildComponent::Destruct() {
  if (FControl) FControl->RemoveChildComponent(this);
  inherited::Destruct();
}

void TcxControlChildComponent::SetControl(TcxControl* Value) { ReplaceFreeNotified<TcxControl>(this, FControl, Value); }

void TcxControlChildComponent::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation == rtl::opRemove && AComponent == FControl) FControl = nullptr;
}

rtl::TComponent* TcxControlChildComponent::GetParentComponent() { return FControl; }

void TcxControlChildComponent::SetParentComponent(rtl::TComponent* Value) {
  if (auto* control = dynamic_cast<TcxControl*>(Value)) control->AddChildComponent(this);
}

// ------------------------------------------------------------------ control

rtl::HRESULT TcxControl::QueryInterface(const rtl::TGUID& IID, void** Obj) {
  if (rtl::GetInterfaces<IcxLookAndFeelHost>(this, IID, Obj)) return rtl::S_OK;
  return inherited::QueryInterface(IID, Obj);
}

void TcxControl::Construct() {
  inherited::Construct();
  if (HasDragImages()) SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csDisplayDragImage});
  FCanvas = rtl::Create<TcxCanvas>(Canvas());
  FStoredCursor = Cursor();
  FLookAndFeel = rtl::Create<TcxLookAndFeel>(this);
  FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxControl::LookAndFeelChangedHandler);
  if (HasScrollBars()) CreateScrollBars();
  SetTabStop(MayFocus());
  FParentBackgroundSaved = true;
  SetParentBackground(true);
}

void TcxControl::Destruct() {
  // The drag's end, the bars' and the look and feel's run handlers, which
  // may raise: the rest of the end runs all the same.
  TcxEndSteps end;
  end([this] { EndDrag(false); });
  // Freed while its own drag and drop runs (by one of its handlers): the
  // screen's cursor is given back; the object is told nothing more.
  if (FDragAndDropState == ddsInProcess && gui::Screen) gui::Screen->SetCursor(FDragAndDropPrevCursor);
  end([this] { DestroyScrollBars(); });
  FFontListeners.clear();
  end([this] { rtl::FreeAndNil(FDragImages); });
  end([this] { rtl::FreeAndNil(FDragAndDropObject); });
  end([this] { rtl::FreeAndNil(FCanvas); });
  end([this] { rtl::FreeAndNil(FLookAndFeel); });
  ClearObjectLinks(this);
  end([this] { inherited::Destruct(); });
  end.Finish();
}

void TcxControl::BeforeDestruction() {
  if (!ComponentState().Contains(rtl::csDestroying)) Destroying();
  inherited::BeforeDestruction();
}

void TcxControl::LookAndFeelChangedHandler(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
  LookAndFeelChanged(Sender, ChangedValues);
}

// The bars and the grip are public components of this control: a program
// may free any of them, and what is freed is forgotten here.
void TcxControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
  if (AComponent == FSizeGrip) FSizeGrip = nullptr;
}

void TcxControl::SetPopupMenu(rtl::TComponent* AComponent) {
  // The framework's own popup menu field may hold the same menu.
  ReplaceFreeNotified(this, FPopupMenu, IsPopupMenu(AComponent) ? AComponent : nullptr, gui::TControl::GetPopupMenu());
}

gui::TPopupMenu* TcxControl::GetPopupMenu() { return dynamic_cast<gui::TPopupMenu*>(FPopupMenu); }

void TcxControl::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Style |= win::WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd() {
  // The window's making runs handlers, which may free the control.
  const rtl::TObjectWatch alive(this);
  FCreatingWindow = true;
  rtl::TFinally done([&] {
    if (alive.Alive()) FCreatingWindow = false;
  });
  inherited::CreateWnd();
  if (alive.Alive()) ParentScrollBars();
}

void TcxControl::Resize() {
  inherited::Resize();
  BoundsChanged();
}

void TcxControl::InvalidateArea(const TRect& R, bool EraseBackground) {
  if (HandleAllocated()) win::InvalidateRect(Handle(), &R, EraseBackground);
}

void TcxControl::AddFontListener(IcxFontListener* Listener) {
  if (std::find(FFontListeners.begin(), FFontListeners.end(), Listener) == FFontListeners.end())
    FFontListeners.push_back(Listener);
}

void TcxControl::RemoveFontListener(IcxFontListener* Listener) { std::erase(FFontListeners, Listener); }

// A listener may free another one (which leaves the list) or the control.
void TcxControl::FontChanged() {
  const rtl::TObjectWatch alive(this);
  for (IcxFontListener* l : std::vector<IcxFontListener*>(FFontListeners)) {
    if (std::find(FFontListeners.begin(), FFontListeners.end(), l) == FFontListeners.end()) continue;
    l->FontChanged(this, Font());
    if (!alive.Alive()) return;
  }
  Invalidate();
}

void TcxControl::CursorChanged() {
  if (!FSettingCursor) FStoredCursor = Cursor();
}

void TcxControl::FocusChanged() {
  if (FOnFocusChanged) FOnFocusChanged(this);
}

void TcxControl::ResetMouseState() {
  FCapturedOnMouseDown = false;
  SetMouseCaptureObject(nullptr);
}

bool TcxControl::WantsDesignMouse(rtl::Integer, rtl::Integer, gui::TShiftState) {
  return FDragAndDropState != ddsNone || FCapturedOnMouseDown;
}

bool TcxControl::CanFocusOnClick() { return !IsDesigning() && FFocusOnClick && MayFocus() && CanFocus(); }

bool TcxControl::CanFocusInForm() {
  if (!CanFocus()) return false;
  gui::TCustomForm* form = gui::GetParentForm(this);
  return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

bool TcxControl::StartDragTest(rtl::Integer X, rtl::Integer Y) {
  return DragMode() == gui::dmManual || InDragThreshold(FMouseDownPos, X, Y);
}

// The new object is stored before the old one is told: an old object that
// answers by letting go, or by taking the capture again, sees the state it
// asks for, and one whose answer frees the control leaves nothing to do.
void TcxControl::SetMouseCaptureObject(rtl::TObject* AObject) {
  rtl::TObject* oldObject = MouseCaptureObject();
  if (AObject == oldObject) return;
  const bool hadCapture = MouseCapture();
  FMouseCaptureObject = AObject;
  FMouseCaptureAlive = rtl::TObjectWatch(AObject);
  const rtl::TObjectWatch self(this);
  SetMouseCapture(AObject != nullptr);
  if (!self.Alive()) return;
  if (oldObject) {
    if (const TcxHeldInterface<IcxMouseCaptureObject> old(oldObject); old) old->DoCancelMode();
    if (!self.Alive() || FMouseCaptureObject != AObject) return;
  }
  if (hadCapture && !MouseCapture() && FDragAndDropState == ddsStarting && HandleAllocated())
    win::SendMessageA(Handle(), win::WM_CANCELMODE, 0, 0);
}

void TcxControl::CancelMouseOperation() {
  const rtl::TObjectWatch self(this);
  FinishDragAndDrop(true);
  if (self.Alive()) SetMouseCaptureObject(nullptr);
}

bool TcxControl::PopupMenuAt(rtl::TComponent* AMenu, rtl::Integer X, rtl::Integer Y) {
  return ShowPopupMenu(this, AMenu, X, Y);
}

// ------------------------------------------------------------- the bars

void TcxControl::CreateScrollBars() {
  FHScrollBar = rtl::Create<TcxControlScrollBar>(this);
  FHScrollBar->SetKind(gui::sbHorizontal);
  FHScrollBar->SetOnScroll(gui::TScrollEvent(this, &TcxControl::ScrollBarScroll));
  FVScrollBar = rtl::Create<TcxControlScrollBar>(this);
  FVScrollBar->SetKind(gui::sbVertical);
  FVScrollBar->SetOnScroll(gui::TScrollEvent(this, &TcxControl::ScrollBarScroll));
  FSizeGrip = rtl::Create<TcxSizeGrip>(this);
  FSizeGrip->SetVisible(false);
  CheckScrollBarSizes();
  SettingsController()->Add(this);
}

void TcxControl::DestroyScrollBars() {
  if (gSettingsController) gSettingsController->Remove(this);
  rtl::FreeAndNil(FSizeGrip);
  rtl::FreeAndNil(FVScrollBar);
  rtl::FreeAndNil(FHScrollBar);
}

void TcxControl::ParentScrollBars() {
  if (FHScrollBar) FHScrollBar->SetParent(this);
  if (FVScrollBar) FVScrollBar->SetParent(this);
  if (FSizeGrip) FSizeGrip->SetParent(this);
}

bool TcxControl::IsOwnScrollControl(gui::TControl* AControl) {
  return AControl && (AControl == FHScrollBar || AControl == FVScrollBar || AControl == FSizeGrip);
}

TcxControlScrollBar* TcxControl::ScrollBarOf(gui::TScrollBarKind Kind) const {
  return Kind == gui::sbHorizontal ? FHScrollBar : FVScrollBar;
}

bool TcxControl::IsHScrollBarVisible() const {
  if (!FHScrollBar) return false;
  return FCalculatingScrollBarsParams ? FHScrollBar->Data.Visible : FHScrollBar->Visible();
}

bool TcxControl::IsVScrollBarVisible() const {
  if (!FVScrollBar) return false;
  return FCalculatingScrollBarsParams ? FVScrollBar->Data.Visible : FVScrollBar->Visible();
}

void TcxControl::GetBounds(TRect& R) {
  R = HandleAllocated() ? ClientRect() : TRect{0, 0, Width(), Height()};
}

void TcxControl::GetClientBounds(TRect& R) {
  GetBounds(R);
  R = cxRectDeflate(R, FrameWidth());
  if (IsHScrollBarVisible()) R.bottom = gui::OffsetEdge(R.bottom, -HScrollBarHeight());
  if (IsVScrollBarVisible()) R.right = gui::OffsetEdge(R.right, -VScrollBarWidth());
}

rtl::Integer TcxControl::HScrollBarHeight() const { return FHScrollBar ? FHScrollBar->Height() : 0; }

rtl::Integer TcxControl::VScrollBarWidth() const { return FVScrollBar ? FVScrollBar->Width() : 0; }

void TcxControl::HScrollBarBounds(TRect& R) {
  GetClientBounds(R);
  R.top = R.bottom;
  R.bottom = gui::OffsetEdge(R.bottom, HScrollBarHeight());
}

void TcxControl::VScrollBarBounds(TRect& R) {
  GetClientBounds(R);
  R.left = R.right;
  R.right = gui::OffsetEdge(R.right, VScrollBarWidth());
}

// The square between the bars; empty without both.
void TcxControl::SizeGripBounds(TRect& R) {
  if (!FHScrollBar || !FVScrollBar) {
    R = {};
    return;
  }
  R = gui::Bounds(FVScrollBar->Left(), FHScrollBar->Top(), FVScrollBar->Width(), FHScrollBar->Height());
}

void TcxControl::PlaceScrollBars() {
  TRect r;
  if (FHScrollBar && FHScrollBar->Visible()) {
    HScrollBarBounds(r);
    FHScrollBar->SetBoundsRect(r);
  }
  if (FVScrollBar && FVScrollBar->Visible()) {
    VScrollBarBounds(r);
    FVScrollBar->SetBoundsRect(r);
  }
  if (FSizeGrip && FSizeGrip->Visible()) {
    SizeGripBounds(r);
    FSizeGrip->SetBoundsRect(r);
  }
}

// A bar or the grip freed by a program is forgotten (Notification): what is
// left is brought forward.
void TcxControl::BringScrollBarsToFront() {
  if (FHScrollBar) FHScrollBar->BringToFront();
  if (FVScrollBar) FVScrollBar->BringToFront();
  if (FSizeGrip) FSizeGrip->BringToFront();
}

void TcxControl::SetScrollBarInfo(gui::TScrollBarKind Kind, rtl::Integer Min, rtl::Integer Max, rtl::Integer Step,
                                  rtl::Integer Page, rtl::Integer Position, bool AllowShow, bool AllowHide) {
  TcxControlScrollBar* bar = ScrollBarOf(Kind);
  if (!bar) return;
  TcxControlScrollBarData& data = bar->Data;
  data.AllowShow = AllowShow;
  data.AllowHide = AllowHide;
  data.Visible = false;
  if (!AllowShow) return;
  // Wide: a range over the type's extremes is no overflow.
  if (Min > Max || Page >= int64_t(Max) - Min + 1 || Position < Min) {
    // Nothing to scroll: hidden, or a disabled bar stays.
    if (!AllowHide) {
      data.Enabled = false;
      data.Visible = true;
    }
    return;
  }
  data.Min = Min;
  data.Max = Max;
  data.Position = Position;
  data.PageSize = Page;
  // The bar's changes are 16-bit: a larger step or page is the most they
  // hold rather than a wrapped, backward one.
  data.SmallChange = int16_t(std::clamp<rtl::Integer>(Step, 1, INT16_MAX));
  data.LargeChange = int16_t(std::clamp<rtl::Integer>(Page, 1, INT16_MAX));
  data.Enabled = true;
  data.Visible = true;
}

// Showing one bar narrows the client bounds and may bring the other: the
// descendant describes both again until neither changes. A bar freed
// meanwhile (by the descendant's description) counts as a hidden one.
void TcxControl::CalculateScrollBars() {
  if (FCalculatingScrollBarsParams) return;
  // The descendant's description may free this control.
  const rtl::TObjectWatch self(this);
  FCalculatingScrollBarsParams = true;
  rtl::TFinally done([&] {
    if (self.Alive()) FCalculatingScrollBarsParams = false;
  });
  const auto shown = [](TcxControlScrollBar* ABar) { return ABar && ABar->Data.Visible; };
  for (TcxControlScrollBar* bar : {FHScrollBar, FVScrollBar})
    if (bar) bar->Data.Visible = false;
  bool h, v;
  do {
    h = shown(FHScrollBar);
    v = shown(FVScrollBar);
    InitScrollBarsParameters();
    if (!self.Alive()) return;
  } while (h != shown(FHScrollBar) || v != shown(FVScrollBar));
  ReduceMutualScrollBars();
}

// Two bars each needed only because the other takes space both go.
void TcxControl::ReduceMutualScrollBars() {
  if (!FHScrollBar || !FVScrollBar) return;
  const TcxControlScrollBarData h = FHScrollBar->Data, v = FVScrollBar->Data;
  const auto reducible = [](const TcxControlScrollBarData& d) { return d.Visible && d.Enabled && d.AllowHide; };
  if (!reducible(h) || !reducible(v)) return;
  const auto needless = [](const TcxControlScrollBarData& d, rtl::Integer OtherThickness) {
    return int64_t(OtherThickness) + d.PageSize >= int64_t(d.Max) - d.Min + 1;
  };
  // The hooks are a descendant's: they may free a bar, or this control.
  const rtl::TObjectWatch self(this);
  const bool hFlag = ScrollBarsHook(gui::sbHorizontal) && self.Alive() && needless(h, VScrollBarWidth());
  if (!self.Alive()) return;
  const bool vFlag = ScrollBarsHook(gui::sbVertical) && self.Alive() && needless(v, HScrollBarHeight());
  if (!self.Alive() || !hFlag || !vFlag) return;
  SetScrollBarInfo(gui::sbHorizontal, h.Min, h.Max, h.SmallChange, gui::OffsetEdge(h.PageSize, VScrollBarWidth()),
                   h.Position, h.AllowShow, h.AllowHide);
  if (!self.Alive()) return;
  SetScrollBarInfo(gui::sbVertical, v.Min, v.Max, v.SmallChange, gui::OffsetEdge(v.PageSize, HScrollBarHeight()),
                   v.Position, v.AllowShow, v.AllowHide);
}

// A bar freed by a program is left out; the grip shows only between two
// bars. The descendant's description and BoundsChanged may free a bar, so
// each is read where it is used.
void TcxControl::UpdateScrollBars() {
  if (!HasScrollBars() || (!FHScrollBar && !FVScrollBar)) return;
  const auto shown = [](TcxControlScrollBar* ABar) { return ABar && ABar->Visible(); };
  const bool nested = FUpdatingScrollBars;
  if (!nested) {
    FHScrollBarVisible = shown(FHScrollBar);
    FVScrollBarVisible = shown(FVScrollBar);
  }
  // The description, the bars' changes and BoundsChanged may free this
  // control: nothing of it is touched after that.
  const rtl::TObjectWatch self(this);
  FUpdatingScrollBars = true;
  rtl::TFinally done([&] {
    if (!self.Alive()) return;
    FUpdatingScrollBars = nested;
    if (!nested) FScrollBarsStable = false;
  });
  const bool h0 = shown(FHScrollBar), v0 = shown(FVScrollBar);
  if (!FScrollBarsStable) {
    CalculateScrollBars();
    if (!self.Alive()) return;
    const auto described = [](TcxControlScrollBar* ABar) { return ABar && ABar->Data.Visible; };
    FScrollBarsStable = nested && described(FHScrollBar) == FHScrollBarVisible &&
                        described(FVScrollBar) == FVScrollBarVisible;
    if (FScrollBarsStable) {
      // The bars would flip for ever: the one that changed stays, disabled.
      for (const gui::TScrollBarKind kind : {gui::sbHorizontal, gui::sbVertical}) {
        const bool saved = kind == gui::sbHorizontal ? FHScrollBarVisible : FVScrollBarVisible;
        if (TcxControlScrollBar* bar = ScrollBarOf(kind); bar && bar->Visible() != saved) {
          bar->SetEnabled(false);
          if (!self.Alive()) return;
          if ((bar = ScrollBarOf(kind))) bar->SetVisible(true);
          if (!self.Alive()) return;
        }
      }
    } else {
      if (FHScrollBar) FHScrollBar->ApplyData();
      if (!self.Alive()) return;
      if (FVScrollBar) FVScrollBar->ApplyData();
      if (!self.Alive()) return;
    }
  }
  if (shown(FHScrollBar) != h0 || shown(FVScrollBar) != v0) {
    BoundsChanged();
    return;
  }
  if (FSizeGrip) FSizeGrip->SetVisible(shown(FHScrollBar) && shown(FVScrollBar));
  if (!self.Alive()) return;
  PlaceScrollBars();
  if (!self.Alive()) return;
  if (ScrollBarsEnabled() && self.Alive()) BringScrollBarsToFront();
}

// The bars follow the system's scroll-bar size.
void TcxControl::CheckScrollBarSizes() {
  if (!HasScrollBars()) return;
  const rtl::Integer height = win::GetSystemMetrics(win::SM_CYHSCROLL), width = win::GetSystemMetrics(win::SM_CXVSCROLL);
  const bool hSized = !FHScrollBar || FHScrollBar->Height() == height;
  const bool vSized = !FVScrollBar || FVScrollBar->Width() == width;
  if (hSized && vSized) return;
  if (FHScrollBar) FHScrollBar->SetHeight(height);
  if (FVScrollBar) FVScrollBar->SetWidth(width);
  BoundsChanged();
}

void TcxControl::ScrollBarScroll(rtl::TObject* Sender, gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos) {
  DoScroll(static_cast<TcxScrollBar*>(Sender)->Kind(), ScrollCode, ScrollPos);
}

void TcxControl::ScrollByCode(rtl::Integer Code) {
  if (Code < 1 || Code > 4 || !HasScrollBars()) return;
  const gui::TScrollBarKind kind = Code <= 2 ? gui::sbHorizontal : gui::sbVertical;
  if (!ScrollBarOf(kind)) return;
  const gui::TScrollCode scroll = Code % 2 ? gui::scLineUp : gui::scLineDown;
  rtl::Integer pos = ScrollBarOf(kind)->Position();
  // Scrolling may end the control (a descendant's handler).
  TcxObjectLink* link = CreateObjectLink(this);
  rtl::TFinally release([&] { ReleaseObjectLink(link); });
  DoScroll(kind, scroll, pos);
  if (link->LinkedObject) Update();
}

bool TcxControl::DoMouseWheel(gui::TShiftState Shift, rtl::Integer WheelDelta, TPoint MousePos) {
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  const uint8_t kind = ScrollBarsKind();
  if (kind == 0 || WheelDelta == 0) return false;
  const rtl::Integer code = kind == 2 ? (WheelDelta > 0 ? 3 : 4) : (WheelDelta > 0 ? 1 : 2);
  // A scroll may end the control: the lines after it are not scrolled.
  const rtl::TObjectWatch control(this);
  for (rtl::Integer i = 0; i < gui::Mouse->WheelScrollLines() && control.Alive(); ++i) ScrollByCode(code);
  return true;
}

// ----------------------------------------------------------------- the mouse

void TcxControl::MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  FMouseDownPos = {X, Y};
  TcxObjectLink* link = CreateObjectLink(this);
  rtl::TFinally release([&] {
    if (link->LinkedObject && MouseCapture()) FCapturedOnMouseDown = true;
    ReleaseObjectLink(link);
  });
  if (CanFocusOnMouseDown(X, Y) && !Shift.Contains(gui::ssDouble)) {
    const TRect before = BoundsRect();
    SetFocus();
    if (!link->LinkedObject) return;
    gui::TCustomForm* form = gui::GetParentForm(this);
    if (form && form->ActiveControl() == this && !IsFocused()) {
      // The window's focus runs its handlers too, which may free the control.
      win::SetFocus(Handle());
      if (!link->LinkedObject) return;
    }
    if (!IsFocused() && !AllowUnfocusedMouseDown()) {
      SetMouseCapture(false);
      return;
    }
    // A control moved by its focusing still gets the point under the mouse.
    X += before.left - Left();
    Y += before.top - Top();
  }
  // A drag and drop still running lost its release to another window: it
  // ends, unaccepted and with the screen's cursor back, before this press
  // starts anything. The press keeps the mouse it took.
  if (FDragAndDropState == ddsInProcess) {
    const bool captured = MouseCapture();
    FinishDragAndDrop(false);
    if (!link->LinkedObject) return;
    if (captured && !MouseCapture()) {
      SetMouseCapture(true);
      if (!link->LinkedObject) return;
    }
  }
  // Its own drag and drop from a left press on a place that starts one.
  // Each step may run a handler that frees the control.
  const bool starts = Button == gui::mbLeft && !Shift.Contains(gui::ssDouble) && StartDragAndDrop({X, Y});
  if (!link->LinkedObject) return;
  if (starts) {
    const bool immediate = DragAndDropObject()->ImmediateStart();
    if (!link->LinkedObject) return;
    if (immediate)
      BeginDragAndDrop();
    else
      SetDragAndDropState(ddsStarting);
  } else {
    FinishDragAndDrop(false);
  }
  if (!link->LinkedObject) return;
  BeforeMouseDown(Button, Shift, X, Y);
  if (link->LinkedObject) inherited::MouseDown(Button, Shift, X, Y);
}

void TcxControl::MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  {
    FSettingCursor = true;
    rtl::TFinally done([&] { FSettingCursor = false; });
    SetCursor(StoredCursor(X, Y));
  }
  // The user's handler may free the control.
  const rtl::TObjectWatch control(this);
  inherited::MouseMove(Shift, X, Y);
  if (!control.Alive()) return;
  if (FDragAndDropState == ddsStarting && !InDragThreshold(FMouseDownPos, X, Y)) {
    BeginDragAndDrop();
    if (!control.Alive()) return;
  }
  if (FDragAndDropState == ddsInProcess) {
    bool accepted = false;
    DragAndDrop({X, Y}, accepted);
  }
}

void TcxControl::MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) {
  FCapturedOnMouseDown = false;
  const rtl::TObjectWatch self(this);
  CancelMouseOperation();
  if (self.Alive()) inherited::MouseUp(Button, Shift, X, Y);
}

// -------------------------------------------------------------- keys, menus

bool TcxControl::IsPopupMenuShortCutInChain(gui::TWMKey& Message) {
  if (IsDesigning()) return false;
  for (gui::TControl* c = this; c; c = c->Parent())
    if (auto* control = dynamic_cast<TcxControl*>(c); control && IsPopupMenuShortCut(control->FPopupMenu, Message))
      return true;
  return false;
}

void TcxControl::KeyDown(rtl::Word& Key, gui::TShiftState Shift) {
  const rtl::TObjectWatch self(this);
  if (Key == win::VK_ESCAPE) FinishDragAndDrop(false);
  if (self.Alive()) inherited::KeyDown(Key, Shift);
}

void TcxControl::CNKeyDown(win::TMessage& Message) {
  gui::TWMKey key(Message);
  if (IsPopupMenuShortCutInChain(key)) {
    Message.Result = 1;
    return;
  }
  if (FDragAndDropState == ddsNone) {
    inherited::Dispatch(Message);
    return;
  }
  // While dragging every key is swallowed; Escape reaches KeyDown.
  if (Message.WParam == win::VK_ESCAPE && HandleAllocated())
    win::SendMessageA(Handle(), win::WM_KEYDOWN, Message.WParam, Message.LParam);
  Message.Result = 1;
}

void TcxControl::WMGetDlgCode(win::TMessage& Message) {
  win::LRESULT code = 0;
  if (FWantedKeys.Contains(wkAllKeys)) code += win::DLGC_WANTALLKEYS;
  if (FWantedKeys.Contains(wkArrows)) code += win::DLGC_WANTARROWS;
  if (FWantedKeys.Contains(wkChars)) code += win::DLGC_WANTCHARS;
  if (FWantedKeys.Contains(wkTab) && win::GetKeyState(win::VK_CONTROL) >= 0) code += win::DLGC_WANTTAB;
  Message.Result = code;
}

void TcxControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (const std::optional<TPoint> p =
          RaiseContextPopup(this, MousePos, Handled, [&] { inherited::DoContextPopup(MousePos, Handled); }))
    Handled = PopupMenuAt(FPopupMenu, p->x, p->y);
}

void TcxControl::WMContextMenu(gui::TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  TPoint p;
  bool handled = false;
  const rtl::TObjectWatch self(this);
  if (!IsDesigning() && GetContextMenuPoint(this, Message, p)) DoContextPopup(p, handled);
  if (handled || !self.Alive())
    Message.Result = 1;
  else
    inherited::Dispatch(Message.Raw);
}

// ---------------------------------------------------------------- messages

// lParam's point, or the cursor's for a control too large for its 16 bits.
TPoint TcxControl::MessagePoint(const win::TMessage& Message) {
  if (Width() <= 0x8000 && Height() <= 0x8000) return {win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
  TPoint p;
  GetCursorPosition(p);
  return ScreenToClient(p);
}

// The dragged control asked for its images, and what lay under them painted
// again once they are hidden, run handlers that may free this control; the
// paint's handlers may free the dragged control, its images with it.
void TcxControl::WMPaint(win::TMessage& Message) {
  const rtl::TObjectWatch alive(this);
  gui::TDragImageList* images = nullptr;
  if (auto* drag = dynamic_cast<gui::TDragControlObject*>(CurrentDragObject()); drag && drag->Control())
    images = drag->Control()->GetDragImages();
  if (!alive.Alive()) return;
  const rtl::TObjectWatch imagesAlive(images);
  if (images) images->HideDragImage();
  if (!alive.Alive()) return;
  inherited::Dispatch(Message);
  if (images && imagesAlive.Alive()) images->ShowDragImage();
}

void TcxControl::WndProc(win::TMessage& Message) {
  TcxObjectLink* link = CreateObjectLink(this);
  rtl::TFinally release([&] { ReleaseObjectLink(link); });
  const bool leftDown = Message.Msg == win::WM_LBUTTONDOWN || Message.Msg == win::WM_LBUTTONDBLCLK;
  bool handled = false;
  if (leftDown && !gui::DragActive() &&
      (IsDesigning() ? WantsDesignMouse(win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam),
                                        {gui::ssLeft})
                     : DragMode() == gui::dmAutomatic)) {
    // Handled here, so the framework does not start its drag on the press.
    gui::TWMMouse mouse(Message);
    if (!IsControlMouseMsg(mouse)) {
      SetControlState(ControlState() + gui::TControlState{gui::csLButtonDown});
      Dispatch(Message);
      if (link->LinkedObject) SetControlState(ControlState() - gui::TControlState{gui::csLButtonDown});
    }
    handled = true;
  }
  if (!handled) inherited::WndProc(Message);
  if (!link->LinkedObject) return;
  switch (Message.Msg) {
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS:
      // Its window going away with it moves the focus: nothing of a control
      // being freed is asked.
      if (!ComponentState().Contains(rtl::csDestroying)) FocusChanged();
      break;
    case win::WM_PAINT:
      if (ParentBackground() != FParentBackgroundSaved) {
        FParentBackgroundSaved = ParentBackground();
        ParentBackgroundChanged();
      }
      break;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN: {
      const TPoint p = MessagePoint(Message);
      const gui::TMouseButton button = Message.Msg == win::WM_LBUTTONDOWN   ? gui::mbLeft
                                       : Message.Msg == win::WM_RBUTTONDOWN ? gui::mbRight
                                                                            : gui::mbMiddle;
      MouseDownStartsDrag(button, p.x, p.y);
      break;
    }
    default: break;
  }
}

void TcxControl::Dispatch(win::TMessage& Message) {
  // The base's handlers may free this control: nothing after them
  // touches it then.
  const rtl::TObjectWatch dispatched(this);
  switch (Message.Msg) {
    case win::WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case win::WM_CONTEXTMENU: {
      gui::TWMContextMenu m(Message);
      WMContextMenu(m);
      return;
    }
    case win::WM_ERASEBKGND:
      if (!EraseBackgroundTest()) {
        Message.Result = 1;
        return;
      }
      break;
    case win::WM_PAINT: WMPaint(Message); return;
    case win::WM_NCCALCSIZE:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (HandleAllocated()) win::PostMessageA(Handle(), CXM_SCROLLBARSIZECHANGED, 0, 0);
      return;
    case CXM_SCROLLBARSIZECHANGED: CheckScrollBarSizes(); return;
    case win::WM_CANCELMODE: {
      const rtl::TObjectWatch self(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (self.Alive()) FinishDragAndDrop(false);
      if (self.Alive()) ResetMouseState();
      return;
    }
    case win::WM_CAPTURECHANGED: {
      // A press that lost the mouse to another window before it moved far
      // enough starts no drag and drop.
      const rtl::TObjectWatch self(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (self.Alive() && FDragAndDropState == ddsStarting &&
          reinterpret_cast<win::HWND>(Message.LParam) != Handle())
        FinishDragAndDrop(false);
      return;
    }
    case win::WM_SETCURSOR:
      if (IsDesigning() && FDragAndDropState == ddsNone) {
        TPoint p;
        GetCursorPosition(p);
        p = ScreenToClient(p);
        if (WantsDesignMouse(p.x, p.y, {gui::ssLeft})) {
          win::SetCursor(gui::Screen->Cursors(StoredCursor(p.x, p.y)));
          Message.Result = 1;
          return;
        }
      }
      break;
    case win::CN_KEYDOWN: CNKeyDown(Message); return;
    case win::CN_SYSKEYDOWN: {
      gui::TWMKey key(Message);
      if (IsPopupMenuShortCutInChain(key)) {
        Message.Result = 1;
        return;
      }
      break;
    }
    case win::CM_DESIGNHITTEST:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (Message.Result == 0)
        Message.Result = WantsDesignMouse(win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam),
                                          gui::KeysToShiftState(rtl::Word(Message.WParam)));
      return;
    case win::CM_COLORCHANGED: ColorChanging(); break;
    case win::CM_CURSORCHANGED: CursorChanged(); break;
    case win::CM_FONTCHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      FontChanged();
      return;
    case win::CM_MOUSEENTER:
    case win::CM_MOUSELEAVE: {
      // OnMouseEnter and OnMouseLeave may free the control.
      const rtl::TObjectWatch self(this);
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      if (!self.Alive()) return;
      if (Message.Msg == win::CM_MOUSEENTER)
        MouseEnter(MouseMessageControl(Message, this));
      else
        MouseLeave(MouseMessageControl(Message, this));
      return;
    }
    case win::CM_TEXTCHANGED:
      DefaultHandler(Message);
      TextChanged();
      return;
    case win::CM_VISIBLECHANGED:
      inherited::Dispatch(Message);
      if (!dispatched.Alive()) return;
      VisibleChanged();
      return;
    default: break;
  }
  inherited::Dispatch(Message);
}

}  // namespace editors
