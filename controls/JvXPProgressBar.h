// The XP-style progress bar: a bevelled frame with cut corners and gradient
// blocks, drawn through an off-screen bitmap.
#pragma once

#include "controls/JvProgressBar.h"

namespace controls {

class TJvCustomXPProgressBar : public TJvBaseGradientProgressBar {
  RTL_DECLARE_CLASS(TJvCustomXPProgressBar, TJvBaseGradientProgressBar)
 public:
  using TJvBaseGradientProgressBar::TJvBaseGradientProgressBar;

 protected:
  void Construct() override;
  void DrawBar(TCanvas* ACanvas, Integer BarSize) override;
};

class TJvXPProgressBar : public TJvCustomXPProgressBar {
  RTL_DECLARE_CLASS(TJvXPProgressBar, TJvCustomXPProgressBar)
 public:
  using TJvCustomXPProgressBar::TJvCustomXPProgressBar;
};

void InitializeJvXPProgressBar();
void FinalizeJvXPProgressBar();

}  // namespace controls
