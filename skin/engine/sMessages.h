// Sending skin commands to windows and controls, broadcasting a message
// down a control tree or to child windows, asking a window or a control for
// its skin colour, repainting children, painting the graphic children of a
// windowed control through an off-screen image, and a few control-tree and
// geometry queries. Also the theme-switching entry point looked up at
// start-up.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"
#include "skin/engine/sSkinCommands.h"

namespace rtl {
class TComponent;
}
namespace gui {
class TControl;
class TWinControl;
class TCustomForm;
}  // namespace gui

namespace skin {

class TacProviderLink;

// SetWindowTheme of the theme library, nil when the library is missing.
using TSetWindowTheme = win::HRESULT (*)(win::HWND, const wchar_t*, const wchar_t*);
extern TSetWindowTheme SetWindowThemeProc;
// Set while a show, hide or skin-change animation runs: skinned windows
// hold back their painting.
extern bool AnimationRunning;

// The children of a control as they were when a walk over them began. A
// child told something or painted may free itself, a sibling or the whole
// tree, or move children about: the walk visits each child of the start
// that is still there and still the control's, in the start's order, and
// ends when the control is gone. Children added meanwhile are not visited.
class TChildWalk {
 public:
  explicit TChildWalk(gui::TWinControl* Control);
  rtl::Integer Count() const { return rtl::Integer(FChildren.size()); }
  bool ControlAlive() const { return FAlive.Alive(); }
  // The I-th child of the start; nil when it is gone, no longer the
  // control's child, or the control is gone.
  gui::TControl* At(rtl::Integer I) const;

 private:
  gui::TWinControl* FControl;
  rtl::TObjectWatch FAlive;
  std::vector<std::pair<gui::TControl*, rtl::TObjectWatch>> FChildren;
};

win::LRESULT SendSkinCommand(win::HWND Wnd, TSkinCommand Command, win::LPARAM LParam);
// Windowed controls without a handle, or being destroyed, get nothing
// (reply 0); graphic controls get the command by direct dispatch.
win::LRESULT SendSkinCommandToControl(gui::TControl* Control, TSkinCommand Command, win::LPARAM LParam);
inline win::LRESULT ControlSkinCommand(gui::TControl* Control, TSkinCommand Command) {
  return SendSkinCommandToControl(Control, Command, 0);
}
// The message record dispatched straight to the control's window method.
win::LRESULT DispatchToControl(gui::TControl* Control, rtl::TMessage& Message);
win::LRESULT DispatchSkinCommand(gui::TControl* Control, TSkinCommand Command, win::LPARAM LParam,
                                 uint16_t SubArgument = 0);
// True only for a reply of exactly 1.
bool WindowAnswersSkinCommand(win::HWND Wnd, TSkinCommand Command);
// Whether the control answers command 7 (any non-zero low byte).
bool ControlIsSkinned(gui::TControl* Control);
void NotifyParentFormLoaded(gui::TControl* Control);
void RepaintChildControls(gui::TWinControl* Control);
void RepaintChildWindows(win::HWND Wnd);
// RGB colours; clFuchsia for nil or 0.
rtl::Integer GetControlSkinColor(gui::TControl* Control);
rtl::Integer GetWindowSkinColor(win::HWND Wnd);
// Children that answer command 7 get the message and are not descended
// into; other windowed children are; a child being destroyed ends the
// broadcast.
void BroadcastToChildControls(gui::TWinControl* Control, rtl::TMessage& Message);
// Direct child windows only.
void BroadcastToChildWindows(win::HWND Wnd, rtl::TMessage& Message);
bool ControlReadyForPaint(gui::TControl* Control);
gui::TCustomForm* FindOwnerForm(rtl::TComponent* Component);
// Hands the value to the form's first skin provider that is not being
// destroyed; answers that provider, nil when the form has none.
TacProviderLink* NotifySkinProvider(gui::TCustomForm* Form, rtl::Integer Value);
// The form the control sits on (the top of its parent chain), nil when it
// is no form.
gui::TCustomForm* ParentFormOf(gui::TControl* Control);
win::UINT TextAlignmentFlags(gui::TControl* Control, rtl::Integer Alignment);
void GetClientRectInWindow(win::HWND Wnd, win::RECT& R);
rtl::Integer SumAlignedControlsSize(gui::TWinControl* Control, rtl::Integer Alignment, bool IncludeGraphic);
win::HWND GetTopParentWindow(win::HWND Wnd);
void GetMousePos(win::POINT& P);
// Paints the graphic children of Control onto DC, which shows the
// control's client area at Offset, each over the control's background in
// an off-screen image; a child whose image's top-left pixel stays clFuchsia
// is not copied.
void PaintGraphicControls(win::HDC DC, gui::TWinControl* Control, const win::POINT& Offset, bool SkipInvisible);

void InitializesMessages();
void FinalizesMessages();

}  // namespace skin
