// The sequence sweep: what a program does from inside its own handlers.
// Every skinned adapter (the framework controls, and controls of other
// makers, that the form's adapter kinds take; each window class and style
// a skinned dialog maps; the dialog itself; popup menus; an MDI parent's
// client; the owner-drawn children it leaves alone) and every control the
// libraries register is put on a shown
// skinned form, the child of a skinned MDI parent or in a skinned dialog;
// from inside each handler a program hooks there (a click, a change, each
// raised by input held with Shift or Ctrl too, a menu item's OnClick,
// WM_COMMAND, WM_INITDIALOG, OnShow, OnClose, a mouse button going down or
// up, a key going down or up, the focus coming or going, the mouse coming
// or going, a context menu asked for, a "-changing" notification, owner-drawing, a
// change the program makes from code (a value, state, index or text it
// sets), a request of the control for data (a text, an image, children, a
// comparison, a measurement), the host's painting and its timer, its
// CloseQuery and its destruction) the case turns the skin off, changes the
// skin, frees the skin manager, frees the control, frees its form,
// recreates its window, hides, re-parents or disables the control, closes
// the form (ends the dialog), shows and closes a popup menu or runs a modal
// dialog, and on a control with items (a list, tree, combo box, header,
// tabs) deletes every item, inserts many or changes their texts while the
// control stays; then the program keeps pumping messages and painting.
//
// It frees a form through the framework's Release (from its own handlers
// and those of its controls); everything else at once, a control from its
// own events and a dialog's child and the dialog from the child's
// notifications included.
//
// A handler the target has that its input never raises fails the sweep,
// unless a row of Unraised names why.
//
// A crash, a hang (the watchdog), a sanitizer report, an exception out of a
// message or a step, a message box, a target the skin did not take, a
// popup shown without its adapter, or a window that keeps an adapter once
// the skin is off is a finding, reported with its target, host, handler
// and action.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/controls/DialogManager.h"

namespace gui {
class TControl;
class TForm;
class TPanel;
}
namespace skin {
class TsSkinManager;
}

namespace sequence {

// A form of its own; a child of a skinned MDI parent (whose client window
// has an adapter); a standard dialog.
enum THost { hostForm, hostMDIChild, hostDialog };

enum THandler {
  onClick, onChange, onMenuItem, onCommand, onInitDialog, onShow, onClose,
  // The target's click or change raised by a click or an arrow key with Shift
  // or Ctrl held.
  onShiftClick, onCtrlClick, onShiftArrow, onCtrlArrow,
  onMouseDown, onMouseUp, onKeyDown, onKeyUp, onEnter, onExit,
  // The mouse coming over the control and going from it; its context menu
  // asked for (a right click, WM_CONTEXTMENU), and from the keys
  // (Shift+F10, no point), which only a window takes.
  onMouseEnter, onMouseLeave, onContextPopup, onContextKeys,
  onChanging,   // the change asked for first: LVN_ITEMCHANGING, TCN_SELCHANGING, OnChanging
  onDrawItem,   // the parent draws for the target: owner-draw, custom draw, its colours
  // The target's change raised by what the program sets from code (its
  // text, value, state, index or page), not by input.
  onSetByCode,
  // The target asks for data while it lays out, paints or sorts: a text or
  // children its owner keeps (LVN_GETDISPINFO, TVN_GETDISPINFO, OnData), an
  // image (OnGetImageIndex), a comparison (a sort's callback,
  // WM_COMPAREITEM), a measurement (WM_MEASUREITEM, OnMeasureItem).
  onRequest,
  onPaint, onTimer, onCloseQuery, onDestroy,  // the host's own
  HandlerCount
};

enum TAction {
  actSkinOff, actSkinChange, actFreeControl, actFreeForm, actRecreate, actClose, actPopup,
  actFreeManager, actHide, actReparent, actDisable, actModal,
  // A control with items only: every item deleted, many inserted before
  // them, every text changed.
  actEmpty, actInsert, actRetext, ActionCount
};

const char* HandlerName(THandler Handler);
const char* ActionName(TAction Action);

// One thing a case is done to: a class the libraries register (each on a
// form and in a dialog), a framework control a skinned form's adapter of a
// kind takes, or a window of a standard class a dialog maps to an adapter.
struct TTarget {
  THost Host = hostForm;
  rtl::TClass Class = nullptr;  // nil: a window of WindowClass
  int AdapterKind = -1;         // the ThirdParty list that names Class
  std::string WindowClass;      // a dialog child's window class
  unsigned Style = 0, ExStyle = 0;
  std::string Label;            // "TJvXPButton", "group box"
  // The handlers a dialog's child raises with its notifications (bits of
  // THandler).
  unsigned Raises = 0;
  // Whether the dialog's skin maps the child to an adapter (it leaves some
  // owner-drawn ones to their owners).
  bool Mapped = true;
  // The handlers swept (bits of THandler): all, or for another style of a
  // target's window those whose input runs the style's own code.
  unsigned Handlers = ~0u;
  // "Form_TJvXPButton", "Dialog_Skinned_TButton", "Dialog_button_BS_GROUPBOX".
  std::string Name() const;
};

void PrintTo(const TTarget& Target, std::ostream* Out);

// Every target, on the hosts it is put on.
std::vector<TTarget> Targets();
// The sequence sweep's targets: Targets(), and the dialog's list view in
// its other views (icon, small icon, list) with the texts its dialog keeps.
std::vector<TTarget> SequenceTargets();

// The handlers a target's host has.
std::vector<THandler> HandlersOf(const TTarget& Target);

// What the sweep of one target did.
struct TFigures {
  int Cases = 0;    // handler x action, for the handlers the target has
  int Reached = 0;  // the handler ran and the action was done from it
  std::vector<THandler> Unreached;  // handlers the target has that the input never raised
  std::vector<THandler> Absent;     // handlers the target has not (no such event)
};

// What became of one case (skipped: left out by SEQUENCE_SKIP or
// SEQUENCE_CASE).
enum TOutcome { outAbsent, outUnreached, outReached, outSkipped };

// Every handler of the target's host with every action; a finding is a
// failure of the running test.
TFigures SweepTarget(const TTarget& Target);

// One case (a handler and an action) of a target.
TOutcome SweepCase(const TTarget& Target, THandler Handler, TAction Action);

// A fault the sweep found and the case that shows it again.
struct TFinding {
  const char* Target;  // TTarget::Name()
  THandler Handler;
  TAction Action;
  const char* Fault;
};
const std::vector<TFinding>& Findings();

// Frees the skin manager the cases share (made by the first case).
void FinishManager();

// The hosts' parts, which the message sweep builds on too.
// Where, and under which id, a target sits on its host.
constexpr int kTargetId = 100;
constexpr win::RECT kTargetBounds{20, 20, 180, 68};
// The skin manager the cases share, active with the default skin (made by
// the first call), and as a case of the target starts: active, its own
// skin, the ThirdParty lists naming the target's class under its kind only
// (the defaults for the others).
skin::TsSkinManager* Manager();
void PrepareManager(const TTarget& Target);
// Serves the queued messages, the clock a little later.
void Pump();
// A dialog of the target: its standard child, or none for a control the
// dialog gets in WM_INITDIALOG; and an OK button.
win::TDialogTemplate DialogTemplate(const TTarget& Target);
// Content whose selection a key or a click changes, in a dialog's
// standard child (items, tabs, buttons).
void FillChild(win::HWND Wnd);
// Content a control's events come from (items, tabs, text), as the value
// sweep gives it; a page control its pages.
void PopulateTarget(gui::TControl* Control);
// A shown skinned MDI parent with a menu, big enough for a child.
gui::TForm* MakeMDIParent();
// The target's control (owned by Owner) on the form, or in the dialog (a
// graphic control on a new panel of the dialog, given in Panel), at its
// place, with its content.
gui::TControl* MakeTargetControl(const TTarget& Target, rtl::TComponent* Owner, gui::TForm* OnForm, win::HWND Dialog,
                                 gui::TPanel*& Panel);
// A dialog procedure's part: a framework control's notification, owner-draw
// or colour request handed back to it, as a framework parent does; what the
// procedure answers when it was one.
std::optional<win::INT_PTR> ReflectToControl(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
// Each window redrawn at once and printed (WM_PRINT) as it prints itself;
// then the queue served.
void PaintWindows(const std::vector<win::HWND>& Windows);
void PrintTo(const TFinding& Finding, std::ostream* Out);

// Cases the sweep leaves out, and why: faults it found that are still open.
struct TSkippedCase {
  const char* Label;  // the case's label: "Form_Skinned_TListView paint control freed"
  const char* Why;
};
const std::vector<TSkippedCase>& SkippedCases();

// A handler targets have that their input does not raise, and why.
struct TUnraised {
  const char* Targets;  // a target's name, or the start of names followed by '*'
  THandler Handler;
  const char* Why;
};
const std::vector<TUnraised>& Unraised();
// The row for a target's handler, or nil.
const TUnraised* UnraisedRow(const std::string& Target, THandler Handler);

}  // namespace sequence
