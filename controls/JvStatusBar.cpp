#include "controls/JvStatusBar.h"

#include <algorithm>
#include <utility>

#include "platform/framework/ActnList.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/controls/StatusBar.h"
#include "platform/win/user/Window.h"

RTL_IMPLEMENT_CLASS(controls::TJvStatusPanel)
RTL_IMPLEMENT_CLASS(controls::TJvStatusBar)

namespace controls {

using namespace win;

// ---- panels ----

TJvStatusBar* TJvStatusPanel::Bar() const { return dynamic_cast<TJvStatusBar*>(StatusBar()); }

void TJvStatusPanel::Assign(rtl::TPersistent* Source) {
  if (auto* p = dynamic_cast<TJvStatusPanel*>(Source)) {
    FMarginLeft = p->FMarginLeft;
    FMarginTop = p->FMarginTop;
    // Taking the control in runs its handlers, which may free the bar with
    // this panel, or the other.
    const rtl::TObjectWatch alive(this), otherAlive(p);
    SetControl(p->FControl);
    if (!alive.Alive() || !otherAlive.Alive()) return;
  }
  inherited::Assign(Source);
}

void TJvStatusPanel::SetControl(TControl* Value) {
  TJvStatusBar* bar = Bar();
  if (FControl == Value) return;
  if (FControl && bar) FControl->RemoveFreeNotification(bar);
  FControl = Value;
  if (FControl && bar) {
    // The bar itself, or a control it sits in, would make a parent cycle.
    for (TControl* p = bar; p; p = p->Parent())
      if (p == FControl) {
        FControl = nullptr;
        throw EJvLibException("Invalid control selection");
      }
    FControl->FreeNotification(bar);
    // Taking the control in and fitting it run its handlers, which may free
    // the bar and with it this panel (or the control): nothing of them is
    // touched after.
    const rtl::TObjectWatch self(this), barAlive(bar);
    FControl->SetParent(bar);
    if (!self.Alive() || !barAlive.Alive()) return;
    if (FControl) FControl->SetHeight(bar->ClientHeight() - 4);
    if (!self.Alive() || !barAlive.Alive()) return;
  }
  const rtl::TObjectWatch barAlive(bar);
  Changed(false);
  if (bar && barAlive.Alive()) bar->MovePanelControls();
}

void TJvStatusPanel::SetMarginLeft(Integer Value) {
  if (FMarginLeft == Value) return;
  FMarginLeft = Value;
  Changed(false);
  if (TJvStatusBar* bar = Bar()) bar->MovePanelControls();
}

void TJvStatusPanel::SetMarginTop(Integer Value) {
  if (FMarginTop == Value) return;
  FMarginTop = Value;
  Changed(false);
  if (TJvStatusBar* bar = Bar()) bar->MovePanelControls();
}

void TJvStatusPanel::Destruct() {
  if (FControl) {
    if (TJvStatusBar* bar = Bar()) FControl->RemoveFreeNotification(bar);
    FControl = nullptr;
  }
  inherited::Destruct();
}

// ---- the bar ----

void TJvStatusBar::Construct() {
  inherited::Construct();
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csAcceptsControls});
}

gui::TStatusPanelClass TJvStatusBar::GetPanelClass() { return &TJvStatusPanel::StaticClass(); }

// Visual styles are never in use here, so the class never redraws whole
// on horizontal size changes.
void TJvStatusBar::CreateParams(gui::TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WindowClass.style &= ~CS_HREDRAW;
}

void TJvStatusBar::MovePanelControls() {
  Integer x = 0;
  // A control moved runs its handlers, which may free the bar, its panels
  // or the control: the walk stops with the bar and reads each panel anew.
  const rtl::TObjectWatch alive(this);
  for (Integer i = 0; i < Panels()->Count(); ++i) {
    auto* p = dynamic_cast<TJvStatusPanel*>(Panels()->Items(i));
    if (p && p->Control()) {
      p->Control()->SetBounds(x + p->MarginLeft(), p->MarginTop(), p->Control()->Width(), p->Control()->Height());
      if (!alive.Alive()) return;
      if (i >= Panels()->Count()) break;
    }
    // Widths beyond any window add up to the edge of the range, not past it.
    x = win::ClampWindowPosition(x + win::ClampWindowPosition(Panels()->Items(i)->Width()));
  }
}

void TJvStatusBar::PositionOrSizeChanged() {
  inherited::PositionOrSizeChanged();
  Realign();
  MovePanelControls();
}

void TJvStatusBar::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free the bar, or the
  // component it tells of (which is compared from then on, not read).
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove || ComponentState().Contains(rtl::csDestroying) || !Panels()) return;
  for (Integer i = 0; i < Panels()->Count(); ++i)
    if (auto* p = dynamic_cast<TJvStatusPanel*>(Panels()->Items(i)); p && p->FControl == AComponent)
      p->FControl = nullptr;
  auto it = std::find_if(FHiddenControls.begin(), FHiddenControls.end(),
                         [AComponent](TControl* c) { return c == AComponent; });
  if (it != FHiddenControls.end()) FHiddenControls.erase(it);
}

// A control's handler of being shown or hidden may free another of them:
// each is watched, and one gone meanwhile is left alone.
void TJvStatusBar::ShowEach(std::vector<TControl*> Controls, bool Show) {
  std::vector<rtl::TObjectWatch> alive(Controls.begin(), Controls.end());
  for (size_t i = 0; i < Controls.size(); ++i)
    if (alive[i].Alive()) Controls[i]->SetVisible(Show);
}

void TJvStatusBar::SetHintMode(bool Value) {
  if (FHintMode == Value) return;
  if (Value) {
    Panels()->BeginUpdate();
    FHiddenControls.clear();
    for (Integer i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c->Visible()) FHiddenControls.push_back(c);
    }
    ShowEach(FHiddenControls, false);
    FHintMode = true;
  } else {
    FHintMode = false;
    Panels()->EndUpdate();
    std::vector<TControl*> hidden;
    hidden.swap(FHiddenControls);
    ShowEach(std::move(hidden), true);
  }
}

bool TJvStatusBar::ExecuteAction(gui::TBasicAction* Action) {
  auto* hint = dynamic_cast<gui::THintAction*>(Action);
  if (AutoHint() && hint && !DoHint()) {
    const std::string text = rtl::Trim(hint->Hint());
    if (text.empty()) {
      SetHintMode(false);
      return true;
    }
    SetHintMode(true);
    if (HandleAllocated()) {
      const int part = -1;
      SendMessageA(Handle(), SB_SETPARTS, 1, LPARAM(&part));
      WPARAM flags = SBT_NOBORDERS;
      if (UseRightToLeftReading()) flags |= SBT_RTLREADING;
      SendMessageA(Handle(), SB_SETTEXTA, flags, LPARAM(text.c_str()));
    }
    return true;
  }
  SetHintMode(false);
  return inherited::ExecuteAction(Action);
}

void TJvStatusBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (FHintMode) DefaultHandler(Message);
      else inherited::Dispatch(Message);
      return;
    case SB_SETPARTS:
      inherited::Dispatch(Message);
      MovePanelControls();
      return;
  }
  inherited::Dispatch(Message);
}

namespace {

constexpr rtl::TPropInfo kPanelProps[] = {
    rtl::Prop<&TJvStatusPanel::AboutJvLib, &TJvStatusPanel::SetAboutJvLib>("AboutJvLib").NotStored(),
    rtl::Prop<&TJvStatusPanel::Control, &TJvStatusPanel::SetControl>("Control"),
    rtl::Prop<&TJvStatusPanel::MarginLeft, &TJvStatusPanel::SetMarginLeft>("MarginLeft", 3),
    rtl::Prop<&TJvStatusPanel::MarginTop, &TJvStatusPanel::SetMarginTop>("MarginTop", 3),
};

using S = TJvStatusBar;
constexpr rtl::TPropInfo kJvStatusBarProps[] = {
    rtl::Prop<&S::HintColor, &S::SetHintColor>("HintColor", gui::clDefault).WithType(&gui::TColorType),
    rtl::Prop<&S::OnMouseEnter, &S::SetOnMouseEnter>("OnMouseEnter"),
    rtl::Prop<&S::OnMouseLeave, &S::SetOnMouseLeave>("OnMouseLeave"),
    rtl::Prop<&S::OnParentColorChange, &S::SetOnParentColorChange>("OnParentColorChange"),
};

}  // namespace

void InitializeJvStatusBar() {
  rtl::RegisterProperties(TJvStatusPanel::StaticClass(), kPanelProps);
  rtl::RegisterProperties(TJvStatusBar::StaticClass(), kJvStatusBarProps);
  rtl::RegisterClasses({&TJvStatusBar::StaticClass()});
}

void FinalizeJvStatusBar() {}

}  // namespace controls
