// The combo-box adapter for other makers' combo edits (the classes of the
// ThirdWWEdits list): the drop-down button shows unless the control is a
// framework combo box of a style without one, the control's own list box
// child gets the edit adapter, and the list's colour requests are left to
// the control.
#pragma once

#include <string>

#include "skin/windows/acEditWnd.h"

namespace gui {
class TCustomListBox;
class TWinControl;
}  // namespace gui

namespace skin {

class TacWWComboBoxWnd : public TacComboBoxWnd {
  RTL_DECLARE_CLASS(TacWWComboBoxWnd, TacComboBoxWnd)
 public:
  // On the control's window.
  TacWWComboBoxWnd(gui::TWinControl* Control, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                   TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  win::RECT ButtonRect() override;

  // The control's child list box (not owned), its edit adapter and its
  // skin state (both owned).
  gui::TCustomListBox* ListBox = nullptr;
  TacEditWnd* ListBoxAdapter = nullptr;
  TsCommonData* ListBoxData = nullptr;
  bool ShowButton = true;

 protected:
  void Destruct() override;

 private:
  void AdoptListBoxes(gui::TWinControl* Owner);
  void ForgetListBox();
};

}  // namespace skin
