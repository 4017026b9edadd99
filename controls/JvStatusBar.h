// The status bar with controls hosted in its panels (each follows its
// panel when the bar is resized or the panels change) and a hint mode: while
// the framework's automatic hint shows a hint, the bar becomes one
// borderless part with the hint and hides the hosted controls.
#pragma once

#include <vector>

#include "controls/JvExComCtrls.h"

namespace controls {

class TJvStatusBar;

class TJvStatusPanel : public gui::TStatusPanel {
  RTL_DECLARE_CLASS(TJvStatusPanel, gui::TStatusPanel)
 public:
  explicit TJvStatusPanel(rtl::TCollection* Collection) : gui::TStatusPanel(Collection) {}
  void Assign(rtl::TPersistent* Source) override;
  TControl* Control() const { return FControl; }
  // Refuses (EJvLibException "Invalid control selection", Control left
  // empty) the bar itself and any control the bar sits in.
  void SetControl(TControl* Value);
  Integer MarginLeft() const { return FMarginLeft; }
  void SetMarginLeft(Integer Value);
  Integer MarginTop() const { return FMarginTop; }
  void SetMarginTop(Integer Value);
  TJvLibAboutInfo AboutJvLib() const { return JvLibAbout; }
  void SetAboutJvLib(TJvLibAboutInfo) {}

 protected:
  void Destruct() override;

 private:
  friend class TJvStatusBar;
  TJvStatusBar* Bar() const;
  TControl* FControl = nullptr;
  Integer FMarginLeft = 3;
  Integer FMarginTop = 3;
};

class TJvStatusBar : public TJvExStatusBar {
  RTL_DECLARE_CLASS(TJvStatusBar, TJvExStatusBar)
 public:
  using TJvExStatusBar::TJvExStatusBar;

  bool ExecuteAction(gui::TBasicAction* Action) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void Dispatch(TMessage& Message) override;
  bool HintMode() const { return FHintMode; }
  // Puts every hosted control at its panel's place.
  void MovePanelControls();

 protected:
  void Construct() override;
  void CreateParams(gui::TCreateParams& Params) override;
  gui::TStatusPanelClass GetPanelClass() override;
  void PositionOrSizeChanged() override;

 private:
  void SetHintMode(bool Value);
  static void ShowEach(std::vector<TControl*> Controls, bool Show);
  bool FHintMode = false;
  std::vector<TControl*> FHiddenControls;
};

void InitializeJvStatusBar();
void FinalizeJvStatusBar();

}  // namespace controls
