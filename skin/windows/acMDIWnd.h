// The adapter of a skinned MDI parent form's client window (part of the
// adapter unit acSBUtils; apart because it builds on the edit unit's base
// procedure). The client shows the form's image behind the children (the
// skin's MDIAREA, or the form's face), its two-pixel client edge taken
// from the same image, skinned scroll bars, and tells the form's provider
// when the arrangement of the children or the menu changes.
#pragma once

#include "skin/windows/acEditWnd.h"

namespace gui {
class TCustomForm;
}

namespace skin {

class TsSkinProvider;

class TacMDIWnd : public TacBaseWnd {
  RTL_DECLARE_CLASS(TacMDIWnd, TacBaseWnd)
 public:
  using TacBaseWnd::TacBaseWnd;
  void WndProc(rtl::TMessage& Message) override;

  // The client area from the form image (or the form's colour) onto DC at
  // (0, 0); Print: DC shows the whole window, edge included.
  void PaintArea(win::HDC DC, bool Print);
  // The two-pixel client edge onto the client's window DC.
  void PaintEdge(win::HDC DC);

  gui::TCustomForm* ParentForm = nullptr;
  TsCommonData* FormCommonData = nullptr;  // the provider's, not owned
  TsSkinProvider* FormProvider = nullptr;

 protected:
  void Destruct() override;

 private:
  bool FormSkinned() const;
  bool ChildMaximized() const;
  void Continue(rtl::TMessage& Message);
};

// The client window's rectangle moved to (0, 0).
win::RECT MDIClientRect(TsSkinProvider* Provider);
// The client window's rectangle in the provider's form image.
win::RECT MDIClientRectInForm(TsSkinProvider* Provider);

}  // namespace skin
