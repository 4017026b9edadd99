#include "platform/framework/ExtCtrls.h"

#include "platform/framework/Forms.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

RTL_IMPLEMENT_CLASS(gui::TTimer)

namespace gui {

using namespace win;

void TTimer::Construct() {
  inherited::Construct();
  FWindowHandle = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
}

void TTimer::Destruct() {
  FEnabled = false;
  UpdateTimer();
  DeallocateHWnd(FWindowHandle);
  FWindowHandle = nullptr;
  inherited::Destruct();
}

void TTimer::UpdateTimer() {
  if (!FWindowHandle) return;
  KillTimer(FWindowHandle, 1);
  if (FInterval != 0 && FEnabled && FOnTimer) {
    if (!SetTimer(FWindowHandle, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
  }
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    try {
      Timer();
    } catch (...) {
      if (!Application) throw;
      Application->HandleException(this);
    }
    return;
  }
  Message.Result = DefWindowProcA(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(rtl::Cardinal Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  FOnTimer = Value;
  UpdateTimer();
}

namespace {
constexpr rtl::TPropInfo kTimerProps[] = {
    rtl::Prop<&TTimer::Enabled, &TTimer::SetEnabled>("Enabled", true),
    rtl::Prop<&TTimer::Interval, &TTimer::SetInterval>("Interval", 1000),
    rtl::Prop<&TTimer::OnTimer, &TTimer::SetOnTimer>("OnTimer"),
};
}  // namespace

void InitializeExtCtrls() {
  rtl::RegisterProperties(TTimer::StaticClass(), kTimerProps);
  rtl::RegisterClasses({&TTimer::StaticClass()});
}

}  // namespace gui
