// Skinned container windows: framework panels (face from a section chosen
// by their bevels, caption, border ring), child windows that show their
// parent's skinned background (nested dialog pages), and size grips.
#pragma once

#include <string>

#include "skin/windows/acSBUtils.h"

namespace gui {
class TCustomPanel;
}

namespace skin {

class TacPanelWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacPanelWnd, TacMainWnd)
 public:
  // Without a section name, a panel's bevels choose it.
  TacPanelWnd(win::HWND Handle, bool RefreshFrame, const std::string& Section, TsSkinManager* Manager,
              TsCommonData* Data);
  void WndProc(rtl::TMessage& Message) override;
  virtual void PrepareCache();
  // DC nil: the owner's window DC.
  virtual void PaintWindow(win::HDC DC);
  // The rectangle the caption is written in: the client rectangle less
  // the bevels and the border width.
  win::RECT CaptionRect();

  gui::TCustomPanel* Panel = nullptr;

 protected:
  void Construct() override;

 private:
  void PaintBorderRing(win::HDC DC);
  bool AcceptsControls() const;
  // The panel's bevels or border width changed once it was shown: its
  // image is made again, from the section they give now when they chose
  // the section, as for a panel made so.
  void FollowPanel();
  // What the image was made for: bevels, bevel width, border width.
  struct TPanelLook {
    int Outer = -1, Inner = -1;
    rtl::Integer BevelWidth = -1, BorderWidth = -1;
    bool operator==(const TPanelLook&) const = default;
  };
  TPanelLook FLook;
  // The section the bevels chose, empty when the creator named one.
  bool FSectionFromBevels = false;
  std::string FBevelSection;
  // The client area in window coordinates: a panel's frame may be wider
  // on one side than on the others (a title bar above the client area).
  win::RECT ClientInWindow() const;
};

// The section a panel's bevels and border style give.
std::string PanelSectionOf(gui::TCustomPanel* Panel);

class TacTransPanelWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacTransPanelWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;
  virtual void PaintWindow(win::HDC DC);
};

class TacSizerWnd : public TacMainWnd {
  RTL_DECLARE_CLASS(TacSizerWnd, TacMainWnd)
 public:
  using TacMainWnd::TacMainWnd;
  void WndProc(rtl::TMessage& Message) override;

 private:
  void PaintGrip(win::HDC DC);
};

}  // namespace skin
