// The bases of the library's dialog components.
#pragma once

#include "platform/framework/Dialogs.h"

namespace controls {

class TJvCommonDialog : public gui::TCommonDialog {
  RTL_DECLARE_CLASS(TJvCommonDialog, gui::TCommonDialog)
 public:
  using gui::TCommonDialog::TCommonDialog;
};

// A dialog run by RunModal (Execute runs it too).
class TJvCommonDialogF : public TJvCommonDialog {
  RTL_DECLARE_CLASS(TJvCommonDialogF, TJvCommonDialog)
 public:
  using TJvCommonDialog::TJvCommonDialog;
  virtual bool RunModal() = 0;
  bool Execute() override { return RunModal(); }
};

}  // namespace controls
