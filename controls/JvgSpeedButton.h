// The framed speed button: a flat coloured box with a one-pixel bevel that
// sinks while pressed, a background that changes while the mouse is over
// it, an optional frame, and its glyph drawn with the bottom-left pixel as
// the key colour. Its enabled state can follow onto another control.
#pragma once

#include "controls/JvExControls.h"
#include "platform/framework/Buttons.h"
#include "platform/framework/StdCtrls.h"

namespace controls {

using rtl::Integer;

class TJvgSpeedButton : public gui::TSpeedButton {
  RTL_DECLARE_CLASS(TJvgSpeedButton, gui::TSpeedButton)
 public:
  explicit TJvgSpeedButton(rtl::TComponent* AOwner) : gui::TSpeedButton(AOwner) {}

  gui::TColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(gui::TColor Value) { FActiveColor = Value; }
  // Kept with a free notification: a control freed first is forgotten.
  gui::TControl* Control() const { return FControl; }
  void SetControl(gui::TControl* Value);
  gui::TLabel* CaptionLabel() const { return FCaptionLabel; }
  void SetCaptionLabel(gui::TLabel* Value);
  bool Frame() const { return FFrame; }
  void SetFrame(bool Value);
  gui::TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(gui::TColor Value);
  bool DefaultStyle() const { return FDefaultStyle; }
  void SetDefaultStyle(bool Value);
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  // A design-time entry: never stored, no behaviour.
  TJvLibAboutInfo AboutJvLib() const { return JvLibAbout; }
  void SetAboutJvLib(TJvLibAboutInfo) {}
  void SetEnabled(bool Value) override;
  // The button face while the mouse is away.
  gui::TColor FaceColor() const { return Color(); }
  void SetFaceColor(gui::TColor Value);

  bool MouseIsOver() const noexcept { return FMouseOver; }
  bool Pressed() const noexcept { return FPressed; }

  void Click() override;
  void Dispatch(rtl::TMessage& Message) override;

 protected:
  void Construct() override;
  void Paint() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  gui::TColor FActiveColor = 0;
  gui::TControl* FControl = nullptr;
  gui::TLabel* FCaptionLabel = nullptr;
  bool FFrame = true;
  gui::TColor FFrameColor = 0;
  bool FDefaultStyle = false;
  Integer FModalResult = 0;
  bool FMouseOver = false;
  bool FPressed = false;
  bool FFollowing = false;  // Enabled is being passed on to Control
};

void InitializeJvgSpeedButton();
void FinalizeJvgSpeedButton();

}  // namespace controls
