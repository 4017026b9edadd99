// The adapter of popup-menu windows (class "#32768"): their client area
// and 3-pixel frame painted from the skinned menus' window image (or the
// "MAINMENU" section), and the images freed when the popups close. The
// dialog and popup-menu hook attaches it to each popup window it sees
// (AttachPopupMenuWindow).
#pragma once

#include <vector>

#include "skin/windows/acSBUtils.h"

namespace skin {

class TacMnuWnd : public TacScrollWnd {
  RTL_DECLARE_CLASS(TacMnuWnd, TacScrollWnd)
 public:
  using TacScrollWnd::TacScrollWnd;
  void WndProc(rtl::TMessage& Message) override;
  // The section over the whole window into the cache, when its background
  // changed.
  void PrepareCache();

  bool MenuShown = false;
};

// Makes the adapter of a popup-menu window with the default manager and
// keeps it in MenuAdapters; nil without a default manager that skins
// popups, or when the window has an adapter already.
TacMnuWnd* AttachPopupMenuWindow(win::HWND Wnd);
// The popup-menu adapters made; one whose window is gone is freed when
// the next one is made, or when the last popup closes.
extern std::vector<TacMnuWnd*> MenuAdapters;
// Frees every adapter of the list (giving still-hooked windows back).
void FreeMenuAdapters();

}  // namespace skin
