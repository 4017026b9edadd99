// Skinned bars: the system tool bar of dialogs painted button by button
// from "TOOLBUTTON" and "DIVIDER", and the framework's status bar painted
// from its section with its panels, dividers and texts.
#pragma once

#include "skin/windows/acSBUtils.h"

namespace gui {
class TStatusBar;
}

namespace skin {

class TacToolBarWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacToolBarWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  void PrepareCache();
  // All buttons onto the DC (nil: the window's own).
  void PaintButtons(win::HDC DC);
  // One button into the bitmap at R (client coordinates moved by the
  // border width); false when the skin went while the bar was asked.
  bool DrawButton(gui::TBitmap* Target, rtl::Integer Index, const win::RECT& R);
  // The button's caption, read at its real length.
  std::string ButtonText(rtl::Integer Command);

  win::RECT ClientBounds{};
  rtl::Integer BorderWidth = 0;

 private:
  bool Suspended();
  void PaintBorder();
};

// A tool button's caption as it is written: with three words or more the
// first line takes all but the last two; otherwise one block.
void SplitToolCaption(const std::string& Caption, std::string& First, std::string& Second);

class TacStatusBarWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacStatusBarWnd, TacMainWnd)
 public:
  // An empty section gives "STATUSBAR".
  TacStatusBarWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
                  TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  // False when the skin went while the bar's handler drew a panel.
  bool PrepareCache();

  gui::TStatusBar* StatusBar = nullptr;

 protected:
  void Construct() override;

 private:
  bool PaintPanels();
  void PaintDivider(const win::RECT& Panel);
};

}  // namespace skin
