// TTimer: a component that runs OnTimer every Interval milliseconds while
// it is enabled, through a hidden window of its own. TPanel: a container
// with bevels and a caption. TImage: a picture drawn as it is, centred,
// stretched or in proportion.
#pragma once

#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"

namespace gui {

class TTimer : public TComponent {
  RTL_DECLARE_CLASS(TTimer, TComponent)
 public:
  // Only hands the owner on. Set-up that makes virtual calls belongs in Construct, since such a
  // call from a C++ constructor would not reach a descendant's override.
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

  // A new timer counts as enabled with a period of one second (1000 ms) before any setter has run.
  bool FEnabled = true;
  rtl::Cardinal FInterval = 1000;
  win::HWND FWindowHandle = nullptr;
  TNotifyEvent FOnTimer;
};

// ------------------------------------------------------------------- panels

class TCustomPanel : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut PanelBevelInner() const { return FPanelBevelInner; }
  void SetPanelBevelInner(TBevelCut Value);
  TBevelCut PanelBevelOuter() const { return FPanelBevelOuter; }
  void SetPanelBevelOuter(TBevelCut Value);
  Integer PanelBevelWidth() const { return FPanelBevelWidth; }
  void SetPanelBevelWidth(Integer Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

 private:
  // These defaults describe a centred caption and one raised outer bevel of width 1, with no inner
  // bevel and no border.
  TAlignment FAlignment = taCenter;
  TBevelCut FPanelBevelInner = bvNone;
  TBevelCut FPanelBevelOuter = bvRaised;
  Integer FPanelBevelWidth = 1;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true;
};

// Adds no behaviour of its own: it takes over the constructor and gives the panel a class of its
// own for the class system, so changes to how panels work belong in TCustomPanel.
class TPanel : public TCustomPanel {
  RTL_DECLARE_CLASS(TPanel, TCustomPanel)
 public:
  using TCustomPanel::TCustomPanel;
};

// ------------------------------------------------------------------- images

class TImage : public TGraphicControl {
  RTL_DECLARE_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* AOwner);
  TPicture* Picture() const { return FPicture; }
  // Leaves the FPicture pointer itself as it is, so Picture() returns the same object before and
  // after. The call goes through FPicture, which starts null, so the picture object has to exist
  // before this setter is used.
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Where the picture is drawn, in client coordinates.
  TRect DestRect();

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;

 private:
  void PictureChanged(TObject* Sender);
  TPicture* FPicture = nullptr;
  // The five flags are independent fields with a setter apiece, so combinations can be stored,
  // such as Stretch together with Proportional. A new image starts with none of them set.
  bool FAutoSize = false;
  bool FCenter = false;
  bool FStretch = false;
  bool FProportional = false;
  bool FTransparent = false;
};

void InitializeExtCtrls();

}  // namespace gui
