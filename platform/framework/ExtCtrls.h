// TTimer: a component that runs OnTimer every Interval milliseconds while
// it is enabled, through a hidden window of its own.
#pragma once

#include "platform/framework/Controls.h"

namespace gui {

class TTimer : public TComponent {
  RTL_DECLARE_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* AOwner) : TComponent(AOwner) {}

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  rtl::Cardinal Interval() const { return FInterval; }
  void SetInterval(rtl::Cardinal Value);
  TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(const TNotifyEvent& Value);

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& Message);

  bool FEnabled = true;
  rtl::Cardinal FInterval = 1000;
  win::HWND FWindowHandle = nullptr;
  TNotifyEvent FOnTimer;
};

void InitializeExtCtrls();

}  // namespace gui
