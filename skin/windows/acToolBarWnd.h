// The framework's tool bar skinned: the adapter takes over the bar's two
// custom-draw events, paints the bar's face from its section and each
// button from "TOOLBUTTON" (pressed captions and images a pixel right and
// down, disabled buttons faded over the bar), and follows the button under
// the mouse itself.
#pragma once

#include "platform/framework/ComCtrls.h"
#include "skin/windows/acSBUtils.h"

namespace skin {

class TacToolBarVCLWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacToolBarVCLWnd, TacMainWnd)
 public:
  // An empty section gives "TOOLBAR".
  TacToolBarVCLWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                   TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;

  void BarCustomDraw(gui::TToolBar* Sender, const gui::TRect& ARect, gui::TCustomDrawStage Stage, bool& DefaultDraw);
  void ButtonCustomDraw(gui::TToolBar* Sender, gui::TToolButton* Button, gui::TCustomDrawState State,
                        gui::TCustomDrawStage Stage, gui::TTBCustomDrawFlags& Flags, bool& DefaultDraw);
  // The index of the button, check or drop-down button under the point
  // (client coordinates), -1 when none.
  rtl::Integer ButtonAt(const win::POINT& P);
  void RepaintButton(rtl::Integer Index);
  // The state a button is painted in: 0 normal, 1 hot, 2 pressed.
  static rtl::Integer ButtonState(gui::TToolButton* Button, gui::TCustomDrawState State);

  gui::TToolBar* ToolBar = nullptr;
  rtl::Integer HotIndex = -1;
  gui::TToolButton* DroppedButton = nullptr;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  void InstallEvents();
  void ClearEvents();
  void PrepareCache();
  win::RECT ClientInWindow();
  void PaintBorder(win::HDC DC);
  bool Skinned();
};

}  // namespace skin
