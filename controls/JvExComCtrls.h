// The status-bar member of the control-extension bases.
#pragma once

#include "controls/JvExControls.h"
#include "platform/framework/ComCtrls.h"

namespace controls {

extern template class TJvExControl<gui::TStatusBar>;

class TJvExStatusBar : public TJvExControl<gui::TStatusBar> {
  RTL_DECLARE_CLASS(TJvExStatusBar, TJvExControl<gui::TStatusBar>)
 public:
  using TJvExControl::TJvExControl;
};

void InitializeJvExComCtrls();
void FinalizeJvExComCtrls();

}  // namespace controls
