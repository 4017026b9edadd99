// Skinning what no component owns: the thread hook that watches every
// window the GUI thread creates, activates and destroys, gives popup-menu
// windows their adapter, standard dialogs ("#32770") a dialog provider and
// framework forms without a skin provider one of their own. Popup-menu
// adapters are kept in the popup-menu unit's list. A dialog
// provider (TacProvider) makes the dialog adapter and gives each child
// window the adapter its class name and style ask for.
//
// The providers live in the skin manager's list of hooked windows, which
// is never compacted: a freed provider leaves an empty slot, which the
// next provider takes, so the list stays as long as the most dialogs
// skinned at once.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TCustomForm;
}

namespace skin {

class TacMainWnd;
class TacDialogWnd;
class TsSkinManager;
class TsSkinProvider;

// The adapter classes a dialog's child window may get.
enum TacDialogChildKind : uint8_t {
  dkNone, dkEdgeWnd, dkIconWnd, dkStaticWnd, dkTransPanelWnd, dkPanelWnd, dkEditWnd, dkGroupBoxWnd, dkCheckBoxWnd,
  dkBtnWnd, dkComboBoxWnd, dkSizerWnd, dkTabControlWnd, dkListViewWnd, dkSpinWnd, dkTrackWnd, dkLinkWnd,
  dkToolBarWnd, dkTreeViewWnd, dkChildKinds
};

// What a child window gets: the adapter, its section, and whether the
// dialog adapter stops answering WM_PAINT with empty paints.
struct TacDialogChildChoice {
  TacDialogChildKind Kind = dkNone;
  const char* Section = "";
  bool ClearsPaintForbidden = false;
};

// The choice for a child of the lower-case class name and the styles.
TacDialogChildChoice ChooseDialogChildAdapter(const std::string& LowerClassName, win::LONG Style, win::LONG ExStyle,
                                              bool Visible);

// Makes the adapter of a kind on a child window (the window, its section
// and the dialog's manager; the adapter keeps skin state of its own).
using TacDialogChildMaker = TacMainWnd* (*)(win::HWND Wnd, const std::string& Section, TsSkinManager* Manager);
TacDialogChildMaker DialogChildMaker(TacDialogChildKind Kind);
// Another maker may be put in; a kind without one leaves its windows
// unskinned.
void SetDialogChildMaker(TacDialogChildKind Kind, TacDialogChildMaker Maker);

// Set while a dialog's children are mapped.
extern bool DialogMapping;
// The window style of the last dialog prepared.
extern win::LONG DialogStyle;
// Where every skinned dialog is put; (-1, -1) leaves it where it is.
extern win::POINT DialogPosition;

class TacProvider : public rtl::TComponent {
  RTL_DECLARE_CLASS(TacProvider, rtl::TComponent)
 public:
  explicit TacProvider(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

  // False when mapping a child failed (the provider's slot is cleared).
  bool InitDialog(win::HWND Handle);
  void InitForm(gui::TCustomForm* Form);
  bool MapChildWindows(win::HWND Handle);
  static void PrintChildWindows(win::HWND Handle, win::HDC DC);

  bool LeftScrollBar = false;
  win::HWND DialogHandle = nullptr;
  TsSkinProvider* SkinProvider = nullptr;
  TacDialogWnd* DialogWnd = nullptr;
  std::vector<TacMainWnd*> ChildAdapters;
  bool ChildListMade = false;

 protected:
  void Destruct() override;
};

bool MapDialogChildClass(TacProvider* Provider, win::HWND Child);

win::LRESULT SkinCbtHookProc(int Code, win::WPARAM WParam, win::LPARAM LParam);
// True when the window was given a provider now (also when it then gave
// up).
bool SkinTopLevelWindow(win::HWND Handle);
// Frees the popup-menu adapters the hook attached (the popup-menu unit's
// list).
void FreeMenuWindows();
void FreeClosedDialogs();

// The class name, at most 127 characters.
std::string GetWindowClassName(win::HWND Handle);
TacProvider* FindDialogProvider(win::HWND Handle);
gui::TCustomForm* FindFormByHandle(win::HWND Handle);
rtl::Integer CountVisibleDialogs();
// Any descendant, depth first, of that lower-case class name.
bool HasChildOfClass(win::HWND Handle, const std::string& LowerClassName);
// The providers in the list now, nil slots left out.
rtl::Integer LiveDialogProviders();

void InitializesDialogHook();
void FinalizesDialogHook();

}  // namespace skin
