/*
 * Runs cases made of a target, a handler and an action: a fresh host is built around the target,
 * input or messages are driven at it until the handler is raised, the action runs once inside that
 * handler, and the host is then painted, checked and freed. SweepTarget walks the cases, SweepCase
 * makes one TCase for each, and TCase::Run takes it through its steps. Control events arrive
 * through TRaiser and dialog messages through DialogProc, and both end in TCase::Handle, which
 * decides whether the action runs. The callbacks find the running case through gCase, so one case
 * runs at a time. The skin manager is kept from case to case and made again by Manager once a case
 * has freed it, while PrepareManager undoes what the last case did to the skin.
 */
#include "tests/sequence/Sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <functional>

#include "editors/foundation/cxControls.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialogs.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/ImgList.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/controls/Edit.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/controls/Static.h"
#include "platform/win/controls/TabControl.h"
#include "platform/win/controls/ToolBar.h"
#include "platform/win/controls/TrackBar.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/controls/UpDown.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/StdControls.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/engine/sSkinSettings.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acPopupWnd.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/SweepSetters.h"
#include "tests/sweep/Watchdog.h"

namespace sequence {

// Controls of other makers the form's adapters take by class name (grids,
// virtual trees, an extra combo box): they publish nothing, which the
// adapters skip.
class TForeignControl : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TForeignControl, gui::TCustomControl)
 public:
  explicit TForeignControl(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}

 protected:
  // Fills its whole client area with one colour, so what the control shows does not depend on what
  // lay there before.
  void Paint() override {
    Canvas()->Brush()->SetColor(gui::clWindow);
    Canvas()->FillRect(ClientRect());
  }
};
// The classes differ in nothing but their names, which is what the adapters go by. A further one
// needs a line here, an RTL_IMPLEMENT_CLASS below and a row in the foreign table of Targets, or it
// is declared but never swept.
#define SEQUENCE_FOREIGN(Name)                                                        \
  class Name : public TForeignControl {                                               \
    RTL_DECLARE_CLASS(Name, TForeignControl)                                          \
   public:                                                                            \
    explicit Name(rtl::TComponent* AOwner) : TForeignControl(AOwner) {}               \
  };
SEQUENCE_FOREIGN(TForeignGrid)
SEQUENCE_FOREIGN(TForeignGridEh)
SEQUENCE_FOREIGN(TForeignVirtualTree)
SEQUENCE_FOREIGN(TForeignWWEdit)
#undef SEQUENCE_FOREIGN

}  // namespace sequence

// One line for each class declared above, written outside the namespace with the full name.
RTL_IMPLEMENT_CLASS(sequence::TForeignControl)
RTL_IMPLEMENT_CLASS(sequence::TForeignGrid)
RTL_IMPLEMENT_CLASS(sequence::TForeignGridEh)
RTL_IMPLEMENT_CLASS(sequence::TForeignVirtualTree)
RTL_IMPLEMENT_CLASS(sequence::TForeignWWEdit)

namespace sequence {

namespace {

using rtl::Integer;

// The two skins the cases switch between, packed beside the tests.
constexpr const char* kSkin = "Default";
// The skin-change action goes to whichever of the two is not in use, and PrepareManager goes back
// to the first before the next case, so a case starts from the same skin whatever ran before it.
constexpr const char* kOtherSkin = "BorderMode1";

// Must stay outside kTargetId to kTargetId + 2, which DialogMessage reads as the target's own
// commands; an id in that range would let the second window's focus and change notifications count
// as the target's.
constexpr int kOtherId = 110;     // the window the focus moves to and from
constexpr int kHolderId = 120;    // the window a plain child is moved into
const win::RECT kOtherBounds{200, 20, 300, 44};
const win::RECT kHolderBounds{10, 120, 250, 200};
// Tells the case's own timer from others that may reach the dialog's procedure: WM_TIMER raises
// the handler only with this id.
constexpr win::UINT_PTR kHostTimer = 7;
// The items a case inserts into a control with items: many more than it
// holds, so what it keeps of them moves.
constexpr int kManyItems = 20;

// A case may free it: the next one makes another.
skin::TsSkinManager* gManager = nullptr;
// The target whose ThirdParty lists the manager holds (-2: none yet).
int gListsFor = -2;
// Kept beside gListsFor because two targets can share an adapter kind and differ in class;
// PrepareManager keeps the lists only when both are unchanged.
rtl::TClass gListsClass = nullptr;

win::display::THeadlessDisplay& Display() { return win::display::Headless(); }

// Holds at most 63 characters and the closing zero, so a longer class name comes back cut. The
// buffer starts zeroed, so a call that writes nothing gives an empty name, which matches none of
// the class names compared in this file.
std::string ClassName(win::HWND Wnd) {
  char name[64] = {};
  win::GetClassNameA(Wnd, name, sizeof name);
  return name;
}

}  // namespace

// Makes the manager on first use and again after a case or FinishManager freed it, both of which
// leave gManager null. gListsFor goes back to -2 with each new manager: the old one took its
// ThirdParty lists with it, and a remembered target would make PrepareManager believe the new one
// had them already.
skin::TsSkinManager* Manager() {
  if (gManager) return gManager;
  gListsFor = -2;
  sweep::StartUnits();
  // Input queued for later arrives while a loop waits.
  win::display::Headless().SetAutoAdvance(true);
  gManager = rtl::Create<skin::TsSkinManager>(nullptr);
  // All three rules are on because the targets include plain forms, plain dialogs and controls
  // taken through the ThirdParty lists.
  gManager->SetSkinningRules(skin::TacSkinningRules{skin::srStdForms, skin::srStdDialogs, skin::srThirdParty});
  gManager->SetSkinDirectory(TESSELOR_BINARY_DIR "/tests/");
  gManager->SetSkinName(kSkin);
  return gManager;
}

// Brings the manager to the state each case starts from: made, active and on the first skin, with
// the ThirdParty lists of the target. An earlier case may have switched it off, changed its skin
// or freed it. It has to run before the host is made, so that the host is skinned from the start.
void PrepareManager(const TTarget& Target) {
  skin::TsSkinManager* manager = Manager();
  if (!manager->Active()) manager->SetActive(true);
  if (manager->SkinName() != kSkin) manager->SetSkinName(kSkin);
  // The cases of one target follow each other, so the lists are filled once for the target and not
  // for each case.
  if (gListsFor == Target.AdapterKind && gListsClass == Target.Class) return;
  gListsFor = Target.AdapterKind;
  gListsClass = Target.Class;
  // With no adapter kind each list gets its default. With a kind, that entry holds the target's
  // class name alone and the others a name no class has: for TForeignGrid the tpGrid entry becomes
  // "TForeignGrid" and each other entry "-", so no second kind can take the control.
  for (Integer i = 0; i < skin::ThirdPartyKinds; ++i)
    manager->ThirdParty()->SetByIndex(i, Target.AdapterKind < 0 ? std::string(skin::ThirdPartyDefaults[size_t(i)])
                                         : i == Target.AdapterKind ? std::string(Target.Class->ClassName())
                                                                   : std::string("-"));
  manager->UpdateThirdPartyLists(false);
}

// Moves the display's clock on by 30 ms and then dispatches what is due, so waits are counted in
// pumps and not in real time: five pumps are 150 ms, enough for a timer of 10 ms to come due.
void Pump() {
  Display().AdvanceClock(30);
  gui::Application->ProcessMessages();
}

// Puts two entries into a plain child window, going by its real class name; a class that is not
// listed is left as it was made. A click or an arrow key can only change a selection when there is
// a second entry to go to. Recreate calls it again for the new window. The texts sit in local
// arrays because the item structures take pointers to writable characters.
void FillChild(win::HWND Wnd) {
  const std::string name = ClassName(Wnd);
  char one[] = "One", two[] = "Two";
  if (name == "ListBox") {
    for (char* s : {one, two}) win::SendMessageA(Wnd, win::LB_ADDSTRING, 0, win::LPARAM(s));
  } else if (name == "ComboBox") {
    for (char* s : {one, two}) win::SendMessageA(Wnd, win::CB_ADDSTRING, 0, win::LPARAM(s));
  } else if (name == "SysTabControl32") {
    for (int i = 0; i < 2; ++i) {
      win::TCITEMA item;
      item.mask = win::TCIF_TEXT;
      item.pszText = i ? two : one;
      win::SendMessageA(Wnd, win::TCM_INSERTITEMA, win::WPARAM(i), win::LPARAM(&item));
    }
  } else if (name == "SysListView32") {
    // A report view shows its items' texts in columns, so the column goes in before the items.
    win::LVCOLUMNA column;
    column.mask = win::LVCF_TEXT | win::LVCF_WIDTH;
    column.cx = 100;
    column.pszText = one;
    win::SendMessageA(Wnd, win::LVM_INSERTCOLUMNA, 0, win::LPARAM(&column));
    for (int i = 0; i < 2; ++i) {
      win::LVITEMA item;
      item.mask = win::LVIF_TEXT;
      item.iItem = i;
      item.pszText = i ? two : one;
      win::SendMessageA(Wnd, win::LVM_INSERTITEMA, 0, win::LPARAM(&item));
    }
  } else if (name == "SysTreeView32") {
    for (char* s : {one, two}) {
      win::TVINSERTSTRUCTA insert;
      insert.item.mask = win::TVIF_TEXT;
      insert.item.pszText = s;
      win::SendMessageA(Wnd, win::TVM_INSERTITEMA, 0, win::LPARAM(&insert));
    }
  } else if (name == "SysHeader32") {
    // Each section starts 60 wide; SetByCode later sets a width of 90, which therefore is a real
    // change that the header tells its parent about.
    for (int i = 0; i < 2; ++i) {
      win::HDITEMA item;
      item.mask = win::HDI_TEXT | win::HDI_WIDTH | win::HDI_FORMAT;
      item.cxy = 60;
      item.fmt = win::HDF_STRING;
      item.pszText = i ? two : one;
      win::SendMessageA(Wnd, win::HDM_INSERTITEMA, win::WPARAM(i), win::LPARAM(&item));
    }
  } else if (name == "ToolbarWindow32") {
    // The tool bar has to know the size of the button structure before buttons are added, since it
    // reads the array passed to it by that size.
    win::SendMessageA(Wnd, win::TB_BUTTONSTRUCTSIZE, sizeof(win::TBBUTTON), 0);
    win::TBBUTTON buttons[2];
    for (int i = 0; i < 2; ++i) {
      buttons[i].iBitmap = -1;
      // Gives the buttons kTargetId + 1 and kTargetId + 2. DialogMessage accepts kTargetId to
      // kTargetId + 2 as the target, so a press on either button counts as a click on the tool
      // bar; a third button would need that range widened.
      buttons[i].idCommand = kTargetId + 1 + i;
      buttons[i].fsState = win::TBSTATE_ENABLED;
      buttons[i].fsStyle = win::BTNS_BUTTON;
      buttons[i].iString = win::INT_PTR(i ? two : one);
    }
    win::SendMessageA(Wnd, win::TB_ADDBUTTONSA, 2, win::LPARAM(buttons));
  }
}

// Describes the dialog that hosts a target. FillDialog finds the child by kTargetId, so that id
// ties the template to the rest of the case.
win::TDialogTemplate DialogTemplate(const TTarget& Target) {
  win::TDialogTemplate t;
  t.Caption = "Sequence";
  t.Style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;
  t.X = 60;
  t.Y = 60;
  t.ClientWidth = 360;
  t.ClientHeight = 240;
  // Only a plain child is made from the template. A framework control is put in later, while
  // WM_INITDIALOG runs, because it needs the dialog's window to be made under. A link gets text
  // with an anchor in it, as only the anchor can be clicked.
  if (!Target.Class)
    t.Items.push_back({Target.WindowClass, Target.WindowClass == "SysLink" ? "a <A>link</A>" : "Target", kTargetId,
                       Target.Style, Target.ExStyle, kTargetBounds});
  // Stays the last item: MakeDialog puts its extra edit just before the end of the list and counts
  // on this button being there. It is also the button whose press stands for the host's command.
  t.Items.push_back({"Button", "OK", win::IDOK, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 0, {260, 200, 340, 228}});
  return t;
}

// Gives the control contents to click, step through and change. Lists and trees get three items
// only when the general population left them empty, while a page control gets its two pages in any
// case.
void PopulateTarget(gui::TControl* Control) {
  sweep::PopulateObject(Control);
  // List and tree views: items the value sweep leaves out; a list view
  // chooses several, so a Shift-click chooses a range as a dialog's does.
  if (auto* list = dynamic_cast<gui::TCustomListView*>(Control)) {
    list->SetMultiSelect(true);
    if (list->Items()->Count() == 0)
      for (const char* caption : {"One", "Two", "Three"}) list->Items()->Add()->SetCaption(caption);
  }
  if (auto* tree = dynamic_cast<gui::TCustomTreeView*>(Control); tree && tree->Items()->Count() == 0)
    for (const char* caption : {"One", "Two", "Three"}) tree->Items()->Add(nullptr, caption);
  if (auto* pages = dynamic_cast<gui::TPageControl*>(Control))
    for (const char* caption : {"One", "Two"}) {
      // The pages are owned by the page control's owner, which is the form on a form and nothing
      // in a dialog, and SetPageControl then puts them on the control.
      auto* sheet = rtl::Create<gui::TTabSheet>(Control->Owner());
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
    }
}

// Makes and shows the frame an MDI child needs before it can exist. The provider is in place
// before Show, so the frame is skinned as it first appears. The caller owns the result; TCase
// frees it after the child form.
gui::TForm* MakeMDIParent() {
  auto* parent = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  parent->SetFormStyle(gui::fsMDIForm);
  parent->SetBounds(30, 30, 560, 440);
  parent->SetCaption("Sequence parent");
  auto* menu = rtl::Create<gui::TMainMenu>(parent);
  auto* item = rtl::Create<gui::TMenuItem>(menu);
  item->SetCaption("&Window");
  menu->Items()->Add(item);
  parent->SetMenu(menu);
  rtl::Create<skin::TsSkinProvider>(parent);
  parent->Show();
  Pump();
  return parent;
}

// Makes the target and puts it on its host in one of three ways: on a form, directly under a
// dialog's window, or, for a control without a window of its own, on a panel made in the dialog.
// Panel is written in the last case alone, so the caller has to pass in a null pointer and free
// the panel if one comes back.
gui::TControl* MakeTargetControl(const TTarget& Target, rtl::TComponent* Owner, gui::TForm* OnForm, win::HWND Dialog,
                                 gui::TPanel*& Panel) {
  rtl::TObject* made = Target.Class->NewInstance(Owner);
  // The class is made through its run-time type, so the result may be something other than a
  // control; it is freed before the throw, since nobody else holds it yet. TCase::Step turns the
  // exception into a failure of the step.
  auto* control = dynamic_cast<gui::TControl*>(made);
  if (!control) {
    made->Free();
    throw rtl::Exception("the target is no control");
  }
  control->SetName("Target");
  if (OnForm) {
    control->SetParent(OnForm);
  } else if (auto* windowed = dynamic_cast<gui::TWinControl*>(control)) {
    windowed->SetParentWindow(Dialog);
  } else {
    // A graphic control paints on its parent's canvas and needs a framework parent, which a plain
    // dialog is not. The panel has no owner, so it goes only when the caller frees it, and the
    // target's bounds below are then counted from the panel's corner.
    Panel = rtl::Create<gui::TPanel>(nullptr);
    Panel->SetParentWindow(Dialog);
    Panel->SetBounds(10, 10, 240, 100);
    control->SetParent(Panel);
  }
  control->SetBoundsRect(gui::Rect(kTargetBounds.left, kTargetBounds.top, kTargetBounds.right, kTargetBounds.bottom));
  // Contents come last, after the parent is set: a windowed control cannot have its window made
  // without a parent, and filling some controls needs that window.
  PopulateTarget(control);
  return control;
}

// Sends a parent's message back to the framework control it is about, as CN_BASE + Msg, and
// returns the answer the dialog procedure must give. An empty result means the message is from no
// framework control and the dialog handles it itself; an answer of 0 is still an answer, which is
// why the result is optional and not a plain number.
std::optional<win::INT_PTR> ReflectToControl(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  win::HWND from = nullptr;
  bool direct = false;  // the answer is the procedure's own result
  switch (Msg) {
    case win::WM_COMMAND:
    case win::WM_HSCROLL:
    // A command from a menu carries no window here, so it leaves from null and goes on to the
    // dialog.
    case win::WM_VSCROLL: from = reinterpret_cast<win::HWND>(LParam); break;
    case win::WM_NOTIFY:
      if (LParam) from = reinterpret_cast<const win::NMHDR*>(LParam)->hwndFrom;
      break;
    case win::WM_DRAWITEM:
      if (LParam) from = reinterpret_cast<const win::DRAWITEMSTRUCT*>(LParam)->hwndItem;
      break;
    case win::WM_DELETEITEM:
      if (LParam) from = reinterpret_cast<const win::DELETEITEMSTRUCT*>(LParam)->hwndItem;
      break;
    case win::WM_COMPAREITEM:
      if (LParam) from = reinterpret_cast<const win::COMPAREITEMSTRUCT*>(LParam)->hwndItem;
      direct = true;
      break;
    case win::WM_MEASUREITEM:
      // The measuring request names its control by id alone, so the window is looked up in the
      // dialog that got the message.
      if (LParam) from = win::GetDlgItem(Wnd, int(reinterpret_cast<const win::MEASUREITEMSTRUCT*>(LParam)->CtlID));
      break;
    case win::WM_CTLCOLORSTATIC:
    case win::WM_CTLCOLOREDIT:
    case win::WM_CTLCOLORLISTBOX:
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORSCROLLBAR:
      from = reinterpret_cast<win::HWND>(LParam);
      direct = true;
      break;
    default: break;
  }
  // A plain child window has no framework control behind it, so its messages end here and
  // DialogMessage deals with them.
  if (!from || !gui::FindControl(from)) return std::nullopt;
  const win::LRESULT r = win::SendMessageA(from, win::CN_BASE + Msg, WParam, LParam);
  // A dialog procedure normally returns whether it handled the message and leaves the result in
  // DWLP_MSGRESULT. Colour requests and item comparisons are exceptions whose return value is the
  // result itself: a brush for WM_CTLCOLOREDIT, an order for WM_COMPAREITEM. For TVN_SELCHANGING
  // the result goes into DWLP_MSGRESULT and TRUE is returned.
  if (direct) return win::INT_PTR(r);
  win::SetWindowLongPtrA(Wnd, win::DWLP_MSGRESULT, r);
  return win::INT_PTR(win::TRUE);
}

namespace {
// One bitmap for every case's printing: under the sanitizers a bitmap of
// this size made afresh each time cost more than the painting itself. Its
// pixels are never read, so what an earlier case left there changes nothing.
gui::TBitmap* gPrint = nullptr;
}  // namespace

// Draws each window twice by different ways: once on the screen at once, through the ordinary
// paint messages, and once into a bitmap with WM_PRINT. It takes window handles and not controls
// because painting runs handlers, and an action in one may free the control whose window is being
// painted.
void PaintWindows(const std::vector<win::HWND>& Windows) {
  for (win::HWND wnd : Windows) {
    win::RedrawWindow(wnd, nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                          win::RDW_UPDATENOW);
    // The repaint above is synchronous, so a handler may already have destroyed this window, or
    // the painting of an earlier window in the list may have.
    if (!win::IsWindow(wnd)) continue;
    if (!gPrint) {
      // Made on first use at 480 by 360 and kept until FinishManager frees it. A larger window,
      // such as the MDI parent of 560 by 440, is printed only as far as the bitmap reaches.
      gPrint = rtl::Create<gui::TBitmap>();
      gPrint->SetPixelFormat(gui::pf32bit);
      gPrint->SetSize(480, 360);
    }
    win::SendMessageA(wnd, win::WM_PRINT, win::WPARAM(gPrint->Canvas()->Handle()),
                      win::PRF_CLIENT | win::PRF_NONCLIENT | win::PRF_CHILDREN | win::PRF_ERASEBKGND);
  }
  Pump();
}

namespace {

// Runs the queued input out.
void PumpInput() {
  // Stops after 20 rounds even if events keep coming, so input that causes more input cannot hold
  // up the sweep. The further pump dispatches the messages the last event left behind.
  for (int i = 0; i < 20 && Display().PendingEvents() > 0; ++i) Pump();
  Pump();
}

win::POINT Centre(const win::RECT& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

// A target without a framework class is a plain window, known by WindowClass and Style; the
// branches of TCase between Child and Control follow from this.
bool IsStandardChild(const TTarget& Target) { return !Target.Class; }

// One bit for each handler. There are 29 handlers, bits 0 to 28, and a mask is a 32-bit unsigned,
// so no more than three can be added before the masks need a wider type.
constexpr unsigned Bit(THandler Handler) { return 1u << Handler; }

// The host's own handlers, which every target's host has.
bool IsHostHandler(THandler Handler) {
  // HasHandler answers true for these without looking at the target, so a host handler that was
  // not raised counts as unreached and not as absent.
  return Handler == onMenuItem || Handler == onCommand || Handler == onInitDialog || Handler == onShow ||
         Handler == onClose || Handler == onPaint || Handler == onTimer || Handler == onCloseQuery ||
         Handler == onDestroy;
}

// The handlers raised by the target's click or change under held keys.
bool Modifying(THandler Handler) { return Handler >= onShiftClick && Handler <= onCtrlArrow; }

// The events of a framework control that raise a handler of the control's.
std::vector<const char*> EventNames(THandler Handler) {
  // Several names can stand for one handler because classes publish it under different ones;
  // BindEvents attaches whichever the object has. An empty list means that no event of the control
  // stands for the handler: the host's own, the held-key ones and the program's setting, which
  // Handle derives from clicks and changes.
  switch (Handler) {
    case onClick: return {"OnClick"};
    case onChange: return {"OnChange"};
    case onMouseDown: return {"OnMouseDown"};
    case onMouseUp: return {"OnMouseUp"};
    case onKeyDown: return {"OnKeyDown"};
    case onKeyUp: return {"OnKeyUp"};
    case onEnter: return {"OnEnter"};
    case onExit: return {"OnExit"};
    case onMouseEnter: return {"OnMouseEnter"};
    case onMouseLeave: return {"OnMouseLeave", "OnMouseExit"};
    case onContextPopup:
    // A menu asked for by mouse and one asked for by keys raise the same event. The TRaiser bound
    // to it carries the handler of the running case, so the event is reported as the one that case
    // is after.
    case onContextKeys: return {"OnContextPopup"};
    case onChanging: return {"OnChanging"};
    case onDrawItem:
      return {"OnDrawItem", "OnDrawTab", "OnDrawPanel", "OnAdvancedCustomDraw", "OnAdvancedCustomDrawButton"};
    case onRequest: return {"OnData", "OnMeasureItem", "OnGetImageIndex"};
    default: return {};
  }
}

// A modal dialog that ends itself once its loop has run a while.
win::INT_PTR ModalProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM) {
  // The timer is the dialog's only way out: this procedure answers nothing else, so without it the
  // call in RunModal would not return. The 40 ms give the modal loop time to dispatch messages
  // queued for the host underneath.
  if (Msg == win::WM_INITDIALOG) {
    win::SetTimer(Wnd, 1, 40, nullptr);
    return win::TRUE;
  }
  if (Msg == win::WM_TIMER && WParam == 1) {
    // Stopped before the dialog ends, since a timer repeats until it is killed.
    win::KillTimer(Wnd, 1);
    win::EndDialog(Wnd, win::IDOK);
    return win::TRUE;
  }
  return win::FALSE;
}

// Whether a target on the same host is of a class derived from the
// target's that publishes the handler's event.
bool PublishedBelow(const TTarget& Target, THandler Handler) {
  // The list is built once and kept, as the question is asked anew for many cases while the
  // targets stay the same.
  static const std::vector<TTarget> targets = Targets();
  for (const TTarget& t : targets) {
    // Only a target on the same host and of the same adapter kind runs the same code in the same
    // setting. The class itself is ruled out separately because InheritsFrom also holds for a
    // class and itself. MakeControl uses the answer to leave out an unpublished event that a
    // derived target already covers.
    if (t.Host != Target.Host || t.AdapterKind != Target.AdapterKind || !t.Class || !Target.Class ||
        t.Class == Target.Class || !t.Class->InheritsFrom(Target.Class))
      continue;
    for (const char* name : EventNames(Handler))
      if (rtl::IsPublishedProp(t.Class, name)) return true;
  }
  return false;
}

// ------------------------------------------------------------ one case

class TCase;
// Lets callbacks that carry no pointer of their own find the case: the dialog procedure, the
// raisers, the popup's timer and the sorting comparison. Run sets it before the host is made and
// clears it at the end, and each of these tests it for null.
TCase* gCase = nullptr;

win::INT_PTR DialogProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

// What a step met that it should not have: exceptions the application
// caught out of messages and message boxes.
std::vector<std::string>* gMet = nullptr;

// Stands in for the framework's message box: the text is noted and 1, the id of OK, is returned at
// once, so a case does not stop in a box that waits for an answer. Step reports the note as a
// failure.
rtl::Integer RecordBox(const std::string& Text, const std::string& Caption, win::UINT) {
  if (gMet) gMet->push_back("message box \"" + Caption + "\": " + Text);
  return 1;
}

// One handler of the case's, as an event of whatever signature the event
// has.
class TRaiser : public rtl::TComponent {
 public:
  // The case owns its raisers, not the control they are bound to, so one whose action frees the
  // control is still there when the event returns into it.
  TRaiser(rtl::TComponent* AOwner, THandler ARaises) : rtl::TComponent(AOwner), Raises(ARaises) {}

  // Used with the next one where an event is not published and has to be set through the control's
  // own setter, which needs a typed event and not a raw method.
  rtl::TNotifyEvent AsNotify() { return rtl::TNotifyEvent(this, &TRaiser::Notify); }
  gui::TContextPopupEvent AsContextPopup() { return gui::TContextPopupEvent(this, &TRaiser::ContextPopup); }

  // The event's method of the event's signature, or none.
  rtl::TRawMethod MethodFor(const void* Signature) {
    // One entry for each signature that an event named in EventNames can have. A name added there
    // with a new signature needs an entry here, or BindEvents reports a failure.
    const rtl::TRawMethod methods[] = {
        rtl::TNotifyEvent(this, &TRaiser::Notify).Raw(),
        gui::TMouseEvent(this, &TRaiser::Mouse).Raw(),
        gui::TKeyEvent(this, &TRaiser::Key).Raw(),
        gui::TTabChangingEvent(this, &TRaiser::Allow).Raw(),
        gui::TTVChangingEvent(this, &TRaiser::NodeAllow).Raw(),
        gui::TTVChangedEvent(this, &TRaiser::Node).Raw(),
        gui::TLVChangeEvent(this, &TRaiser::Item).Raw(),
        gui::TDrawItemEvent(this, &TRaiser::DrawItem).Raw(),
        gui::TDrawTabEvent(this, &TRaiser::DrawTab).Raw(),
        gui::TDrawPanelEvent(this, &TRaiser::DrawPanel).Raw(),
        gui::TTBAdvancedCustomDrawEvent(this, &TRaiser::BarDraw).Raw(),
        gui::TTBAdvancedCustomDrawBtnEvent(this, &TRaiser::ButtonDraw).Raw(),
        gui::TContextPopupEvent(this, &TRaiser::ContextPopup).Raw(),
        gui::TLBGetDataEvent(this, &TRaiser::Data).Raw(),
        gui::TMeasureItemEvent(this, &TRaiser::Measure).Raw(),
        gui::TTabGetImageEvent(this, &TRaiser::Image).Raw()};
    for (const rtl::TRawMethod& method : methods)
      if (method.Signature == Signature) return method;
    // An empty method tells BindEvents that no entry has the signature asked for.
    return {};
  }

 private:
  void Raise();
  void Notify(rtl::TObject*) { Raise(); }
  void Mouse(rtl::TObject*, gui::TMouseButton, gui::TShiftState, Integer, Integer) { Raise(); }
  void Key(rtl::TObject*, rtl::Word&, gui::TShiftState) { Raise(); }
  // Not handled: the control's menu shows after it, where the control is left.
  void ContextPopup(rtl::TObject*, gui::TPoint, bool&) { Raise(); }
  // The flag is left as it came in, here and in the next one, so the change that asks for leave
  // goes through and can raise the change handler afterwards.
  void Allow(rtl::TObject*, bool&) { Raise(); }
  void NodeAllow(rtl::TObject*, gui::TTreeNode*, bool&) { Raise(); }
  void Node(rtl::TObject*, gui::TTreeNode*) { Raise(); }
  void Item(rtl::TObject*, gui::TListItem*, gui::TItemChange) { Raise(); }
  void DrawItem(gui::TWinControl*, Integer, gui::TRect, gui::TOwnerDrawState) { Raise(); }
  void DrawTab(gui::TCustomTabControl*, Integer, const gui::TRect&, bool) { Raise(); }
  void DrawPanel(gui::TStatusBar*, gui::TStatusPanel*, const gui::TRect&) { Raise(); }
  void BarDraw(gui::TToolBar*, const gui::TRect&, gui::TCustomDrawStage, bool&) { Raise(); }
  void ButtonDraw(gui::TToolBar*, gui::TToolButton*, gui::TCustomDrawState, gui::TCustomDrawStage,
                  gui::TTBCustomDrawFlags&, bool&) {
    Raise();
  }
  // The data asked for is given first: the action may free the control.
  void Data(gui::TWinControl*, Integer Index, std::string& Text) {
    Text = "Item " + std::to_string(Index);
    Raise();
  }
  void Measure(gui::TWinControl*, Integer, Integer&) { Raise(); }
  void Image(rtl::TObject*, Integer, Integer&) { Raise(); }

  // What the event is reported as, which need not be the case's handler: clicks and changes are
  // bound in every case with a control, and Handle sorts out which of them count.
  THandler Raises;
};

// Holds everything about one case: the host, the target, what was raised and what went wrong. It
// is a component so that it can own the raisers and be told when a component it points to is
// freed. It serves for one run, as Fired is not set back. After the action, each step has to
// expect the target or its host to be gone.
class TCase : public rtl::TComponent {
  friend class TRaiser;

 public:
  TCase(const TTarget& ATarget, THandler AHandler, TAction AAction)
      : rtl::TComponent(nullptr), Target(ATarget), Handler(AHandler), Action(AAction) {}

  // The case from its host's making to its end.
  TOutcome Run() {
    // The steps depend on their order. The skin is made ready before the host, and gCase is set
    // before it too, because a dialog sends WM_INITDIALOG while it is being created. Each step
    // catches its own exceptions, so the last one frees the host even when an earlier one failed.
    PrepareManager(Target);
    const std::string label = Target.Name() + " " + HandlerName(Handler) + " " + ActionName(Action);
    gCase = this;
    gMet = &Met;
    gui::MessageBoxProc = &RecordBox;
    gui::Application->SetOnException(gui::TExceptionEvent(this, &TCase::OnException));
    Display().SetShowHook([](win::display::TSurfaceId, const std::string& Class, const std::string& Caption) {
      // A framework message form is modal and would wait for an answer, so its showing is noted as
      // a fault and Escape is queued to close it.
      if (Class == "TMessageForm" && gMet) {
        gMet->push_back("message form shown: \"" + Caption + "\"");
        Display().InjectKey(win::VK_ESCAPE);
      }
    });
    // Undone when the run ends, however it ends: the hooks and pointers refer to this case, which
    // SweepCase frees straight afterwards.
    rtl::TFinally done([] {
      Display().SetShowHook(nullptr);
      gui::Application->SetOnException({});
      gui::MessageBoxProc = nullptr;
      gMet = nullptr;
      gCase = nullptr;
    });
    Step(label, "make the host", [&] { Target.Host == hostDialog ? MakeDialog() : MakeForm(); });
    // Skipped when the handler was already raised while the host was made, as OnShow and
    // WM_INITDIALOG are: the action may have switched the skin off or freed what would be checked.
    if (!Fired) Step(label, "skinned", [&] { CheckSkinned(label); });
    // Worked out before the input runs, because the action can free the control that HasHandler
    // looks at. A handler already raised is plainly not absent.
    const bool absent = !Fired && !HasHandler();
    // Stimulating is set around the input alone. Requests for data that come with the painting of
    // the later steps, or with the making of the host, are thereby not taken for the case's own.
    Step(label, std::string("raise ") + HandlerName(Handler), [&] {
      Stimulating = true;
      Stimulate();
      Stimulating = Modified = false;
    });
    Step(label, "pump and paint", [&] { Settle(); });
    Step(label, "check", [&] { CheckSkinState(label); });
    Step(label, "free the rest", [&] { FreeTheRest(); });
    // A raised handler counts as reached whatever was expected. Otherwise the answer tells a
    // target that has no such handler from one that has it but was not brought to raise it;
    // SweepTarget lists the two apart.
    return Reached ? outReached : absent ? outAbsent : outUnreached;
  }

  // Whether the target has the case's handler: a control its event, a
  // dialog's child the notification; the host has its own.
  bool HasHandler() const {
    if (IsHostHandler(Handler)) return true;
    // Keys reach a window only.
    if (Handler == onContextKeys && Control && !dynamic_cast<gui::TWinControl*>(Control)) return false;
    // A dialog's child tells its dialog of the changes a program makes by
    // the notifications only some classes send.
    if (Handler == onSetByCode && IsStandardChild(Target)) return Target.Raises & Bit(onSetByCode);
    // Arrow keys change; they click nothing.
    const std::vector<THandler> raisers = Handler == onShiftClick || Handler == onCtrlClick
                                              ? std::vector<THandler>{onClick, onChange}
                                          : Modifying(Handler) || Handler == onSetByCode ? std::vector<THandler>{onChange}
                                                                                         : std::vector<THandler>{Handler};
    for (THandler h : raisers) {
      // A plain child is judged by the notifications listed for it in kDialogChildren, a framework
      // control by the events that were really bound to it. One name found is enough where a
      // handler has several.
      if (IsStandardChild(Target)) {
        if (Target.Raises & Bit(h)) return true;
        continue;
      }
      for (const char* event : EventNames(h))
        if (std::find(Events.begin(), Events.end(), event) != Events.end()) return true;
    }
    return false;
  }

  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    rtl::TComponent::Notification(AComponent, Operation);
    // Sets to null each pointer whose component is going, which is what lets later steps test a
    // pointer before using it. It works only for components on which FreeNotification was called
    // after their making. CommandItem is not among them: it is used only while Form, whose menu
    // holds it, is alive.
    if (Operation != rtl::opRemove) return;
    if (AComponent == Form) Form = nullptr;
    if (AComponent == Parent) Parent = nullptr;
    if (AComponent == Control) Control = nullptr;
    if (AComponent == Panel) Panel = nullptr;
    if (AComponent == ItemPopup) ItemPopup = nullptr;
    if (AComponent == ShownPopup) ShownPopup = nullptr;
    if (AComponent == Other) Other = nullptr;
    if (AComponent == NewParent) NewParent = nullptr;
  }

  // ---- the handlers
  void ItemClicked(rtl::TObject*) { Handle(onMenuItem); }
  void CommandClicked(rtl::TObject*) { Handle(onCommand); }
  void Shown(rtl::TObject*) { Handle(onShow); }
  void Closed(rtl::TObject*, gui::TCloseAction&) { Handle(onClose); }
  // The host's own handlers.
  void HostNotify(rtl::TObject*) { Handle(Handler); }
  // Passes on the case's own handler, as MakeForm attaches it only when that handler is the one
  // being swept. The flag is untouched, so the form may go on to close.
  void HostCloseQuery(rtl::TObject*, bool&) { Handle(Handler); }
  void OnException(rtl::TObject*, const rtl::Exception& E) {
    // Exceptions the application caught out of messages do not reach Step, so they are noted here
    // and reported from Met. One refusal is expected in a dialog and passed over; the text is
    // compared as well as the class, so another invalid operation is still reported.
    if (Target.Host == hostDialog && dynamic_cast<const rtl::EInvalidOperation*>(&E) &&
        E.Message.find("has no parent window") != std::string::npos)
      return;  // an editor's drop-down needs a form: in a dialog it refuses to open
    Met.push_back("exception: " + E.Message);
  }

  // The dialog's own procedure. It hands a framework control's
  // notifications and owner-draw and colour requests back to the control,
  // as a framework parent does, so the control raises its events.
  win::INT_PTR DialogMessage(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    // Messages about a framework control are answered by the control, whose events then come back
    // through its raisers. What is left concerns plain children and the dialog itself.
    if (const std::optional<win::INT_PTR> answer = ReflectToControl(Wnd, Msg, WParam, LParam)) return *answer;
    switch (Msg) {
      // Dialog is set here and not from the result of the creating call, as the target is put in
      // and the handler may run, or even destroy the dialog, before that call returns.
      case win::WM_INITDIALOG:
        Dialog = Wnd;
        FillDialog();
        if (Handler == onTimer) win::SetTimer(Wnd, kHostTimer, 10, nullptr);
        if (Handler == onInitDialog) Handle(onInitDialog);
        return win::TRUE;
      case win::WM_COMMAND: {
        // The class is compared before the code below because the codes overlap: 1 is
        // LBN_SELCHANGE from a list box but BN_PAINT from a button. Once Handle has run, this
        // branch touches none of the dialog's windows, as the action may have destroyed them.
        const int id = win::LOWORD(win::DWORD(WParam)), code = win::HIWORD(win::DWORD(WParam));
        // A tool bar's buttons give their own commands.
        if (id >= kTargetId && id <= kTargetId + 2 && IsStandardChild(Target)) {
          if (code == win::BN_CLICKED) Handle(onClick);  // also STN_CLICKED, a tool bar button's command
          const bool changed = Target.WindowClass == "Edit"      ? code == win::EN_CHANGE
                               : Target.WindowClass == "ListBox" ? code == win::LBN_SELCHANGE
                               : Target.WindowClass == "ComboBox"
                                   ? code == win::CBN_SELCHANGE || code == win::CBN_EDITCHANGE
                                   : false;
          if (changed) Handle(onChange);
          const std::string& cls = Target.WindowClass;
          if ((cls == "Edit" && code == win::EN_SETFOCUS) || (cls == "ListBox" && code == win::LBN_SETFOCUS) ||
              (cls == "ComboBox" && code == win::CBN_SETFOCUS))
            Handle(onEnter);
          if ((cls == "Edit" && code == win::EN_KILLFOCUS) || (cls == "ListBox" && code == win::LBN_KILLFOCUS) ||
              (cls == "ComboBox" && code == win::CBN_KILLFOCUS))
            Handle(onExit);
        }
        if (id == win::IDOK) Handle(onCommand);
        return win::TRUE;
      }
      case win::WM_NOTIFY: {
        auto* header = reinterpret_cast<win::NMHDR*>(LParam);
        // Only the plain child's own notifications are read here; a framework control's were
        // handed back to it above.
        if (header && header->idFrom == win::UINT_PTR(kTargetId) && IsStandardChild(Target)) {
          // Copied before the first call of Handle: the header belongs to the child that sent it,
          // and the action may destroy that child.
          const win::UINT code = header->code;
          if (code == win::NM_CLICK || code == win::HDN_ITEMCLICKA) Handle(onClick);
          for (win::UINT change :
               {win::LVN_ITEMCHANGED, win::TVN_SELCHANGED, win::TCN_SELCHANGE, win::UDN_DELTAPOS, win::HDN_ITEMCHANGEDA})
            if (code == change) Handle(onChange);
          for (win::UINT changing : {win::LVN_ITEMCHANGING, win::TVN_SELCHANGING, win::TCN_SELCHANGING})
            if (code == changing) Handle(onChanging);
          if (code == win::LVN_GETDISPINFOA || code == win::TVN_GETDISPINFOA) {
            // The answer is written before the handler runs, while the view and its text buffer
            // are still there.
            AnswerData(header);
            Handle(onRequest);
          }
          for (win::UINT key : {win::LVN_KEYDOWN, win::TVN_KEYDOWN, win::TCN_KEYDOWN})
            if (code == key) Handle(onKeyDown);
          if (code == win::NM_SETFOCUS) Handle(onEnter);
          if (code == win::NM_KILLFOCUS) Handle(onExit);
          if (code == win::NM_CUSTOMDRAW) Handle(onDrawItem);
        }
        // FALSE leaves the result at zero, which lets the selection and item changes that ask for
        // leave go ahead.
        return win::FALSE;
      }
      case win::WM_HSCROLL:
      case win::WM_VSCROLL:
        // The window in LParam is the scrolling control; without one the message comes from the
        // dialog's own scroll bars and is no change of the target.
        if (LParam && win::GetDlgCtrlID(reinterpret_cast<win::HWND>(LParam)) == kTargetId) {
          Handle(onChange);
          // A track bar ends the keys' moves when they come up.
          if (win::LOWORD(win::DWORD(WParam)) == win::TB_ENDTRACK && Stimulating) Handle(onKeyUp);
        }
        return win::TRUE;
      case win::WM_DRAWITEM:
        if (WParam == win::WPARAM(kTargetId)) Handle(onDrawItem);
        return win::FALSE;
      case win::WM_MEASUREITEM:
        if (WParam == win::WPARAM(kTargetId)) Handle(onRequest);
        return win::TRUE;
      case win::WM_COMPAREITEM: {
        const auto* compare = reinterpret_cast<const win::COMPAREITEMSTRUCT*>(LParam);
        if (!compare || WParam != win::WPARAM(kTargetId)) return 0;
        // Both values are copied first, since the action may destroy the list box and the
        // structure is the caller's. The return value is itself the order here: with 3 and 5 the
        // answer is -1, so the first item goes before the second.
        const win::ULONG_PTR a = compare->itemData1, b = compare->itemData2;
        Handle(onRequest);
        return a < b ? -1 : a > b ? 1 : 0;
      }
      case win::WM_CTLCOLORSTATIC:
      case win::WM_CTLCOLOREDIT:
      case win::WM_CTLCOLORLISTBOX:
      case win::WM_CTLCOLORBTN:
      case win::WM_CTLCOLORSCROLLBAR:
        // A request for colours counts as the child's drawing, as it gives the dialog a say in how
        // the child is painted. FALSE leaves the choice of colours to the default.
        if (Child && reinterpret_cast<win::HWND>(LParam) == Child) Handle(onDrawItem);
        return win::FALSE;
      case win::WM_PAINT:
        Handle(onPaint);
        return win::FALSE;
      case win::WM_TIMER:
        if (WParam == kHostTimer) Handle(onTimer);
        return win::TRUE;
      case win::WM_CLOSE:
        // Asked to close: the case ends the dialog itself.
        Handle(onCloseQuery);
        return win::TRUE;
      case win::WM_DESTROY:
        Handle(onDestroy);
        return win::FALSE;
      case win::WM_CONTEXTMENU:
        // The position is -1 when the menu is asked for from the keyboard, which is how the two
        // context handlers are told apart.
        if (Child && reinterpret_cast<win::HWND>(WParam) == Child && IsStandardChild(Target)) {
          Handle(LParam == -1 ? onContextKeys : onContextPopup);
          // The action may have destroyed the dialog, and then there is nothing left to show a
          // menu over.
          if (!win::IsWindow(Wnd)) return win::TRUE;
        }
        // The dialog shows its menu for the windows that have none.
        if (ItemPopup) ItemPopup->Popup(win::GET_X_LPARAM(LParam), win::GET_Y_LPARAM(LParam));
        return win::TRUE;
      default:
        return win::FALSE;
    }
  }

 private:
  // ---- steps
  template <class F>
  void Step(const std::string& Label, const std::string& Name, F&& Body) {
    // Runs one step under its own label, which is set before the body so that it names the step
    // while the body runs. An exception becomes a failure and the run goes on. What was noted in
    // Met meanwhile is reported under the same label and then cleared, so it is not blamed on the
    // next step.
    const std::string label = Label + ": " + Name;
    sweep::SetCaseLabel(label);
    try {
      Body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << label << ": exception " << e.what();
    }
    for (const std::string& m : Met) ADD_FAILURE() << label << ": " << m;
    Met.clear();
  }

  // ---- the hosts
  void MakeForm() {
    // Builds the form in the order the parts need each other: provider, menus, the popups
    // MakeControl will assign, the target, then the events of the host. Only the event the case is
    // after is attached, so the others cannot run the action. The form shows last, complete, and
    // its OnShow may already end it.
    if (Target.Host == hostMDIChild) {
      Parent = MakeMDIParent();
      // Asked for straight after the making, here and for the form below, so that the pointer is
      // set to null whenever the action frees the component.
      Parent->FreeNotification(this);
    }
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->FreeNotification(this);
    Form->SetBounds(Target.Host == hostMDIChild ? 10 : 60, Target.Host == hostMDIChild ? 10 : 60, 420, 300);
    Form->SetCaption("Sequence");
    rtl::Create<skin::TsSkinProvider>(Form);
    auto* menu = rtl::Create<gui::TMainMenu>(Form);
    CommandItem = rtl::Create<gui::TMenuItem>(menu);
    CommandItem->SetCaption("&Command");
    CommandItem->SetOnClick(rtl::TNotifyEvent(this, &TCase::CommandClicked));
    menu->Items()->Add(CommandItem);
    Form->SetMenu(menu);
    MakePopups(Form);
    MakeControl(Form, Form);
    if (Handler == onEnter || Handler == onExit) {
      // Where the focus goes to and comes from.
      Other = rtl::Create<gui::TEdit>(Form);
      Other->FreeNotification(this);
      Other->SetParent(Form);
      Other->SetBoundsRect(gui::Rect(kOtherBounds.left, kOtherBounds.top, kOtherBounds.right, kOtherBounds.bottom));
    }
    if (Handler == onShow) Form->SetOnShow(rtl::TNotifyEvent(this, &TCase::Shown));
    if (Handler == onClose) Form->SetOnClose(gui::TCloseEvent(this, &TCase::Closed));
    if (Handler == onPaint) Form->SetOnPaint(rtl::TNotifyEvent(this, &TCase::HostNotify));
    if (Handler == onCloseQuery) Form->SetOnCloseQuery(gui::TCloseQueryEvent(this, &TCase::HostCloseQuery));
    if (Handler == onDestroy) Form->SetOnDestroy(rtl::TNotifyEvent(this, &TCase::HostNotify));
    // The form owns the timer, so it stops with the form. The interval of 10 ms is shorter than
    // one pump of 30 ms, so it comes due at the first pump after the form shows.
    if (Handler == onTimer) {
      auto* timer = rtl::Create<gui::TTimer>(Form);
      timer->SetInterval(10);
      timer->SetOnTimer(rtl::TNotifyEvent(this, &TCase::HostNotify));
    }
    if (Target.Host == hostMDIChild)
      Form->SetFormStyle(gui::fsMDIChild);  // shows it
    else
      Form->Show();
    // The pump may run the action and free the form. FormProvider therefore starts from Form again
    // and answers null when it has gone. AddAllItems then has the adapter look over the controls,
    // and the second pump lets that take effect before the check.
    Pump();
    if (auto* provider = FormProvider(); provider && provider->Adapter) provider->Adapter->AddAllItems(nullptr);
    Pump();
  }

  skin::TsSkinProvider* FormProvider() const {
    if (!Form) return nullptr;
    for (Integer i = 0; i < Form->ComponentCount(); ++i)
      if (auto* provider = dynamic_cast<skin::TsSkinProvider*>(Form->Components(i))) return provider;
    return nullptr;
  }

  void MakePopups(rtl::TComponent* Owner) {
    // Makes two menus with different parts: this one belongs to the target and its item raises the
    // menu handler, while ShownPopup is opened by the popup action and raises nothing. In a dialog
    // the owner is null, and FreeTheRest has to free both.
    ItemPopup = rtl::Create<gui::TPopupMenu>(Owner);
    ItemPopup->FreeNotification(this);
    auto* item = rtl::Create<gui::TMenuItem>(ItemPopup);
    item->SetCaption("&Item");
    item->SetOnClick(rtl::TNotifyEvent(this, &TCase::ItemClicked));
    ItemPopup->Items()->Add(item);
    ShownPopup = rtl::Create<gui::TPopupMenu>(Owner);
    ShownPopup->FreeNotification(this);
    for (const char* caption : {"&One", "-", "&Two"}) {
      auto* other = rtl::Create<gui::TMenuItem>(ShownPopup);
      other->SetCaption(caption);
      ShownPopup->Items()->Add(other);
    }
  }

  // The target control on the form, or in the dialog (owned by the case,
  // a graphic control on a panel of the dialog).
  void MakeControl(rtl::TComponent* Owner, gui::TForm* OnForm) {
    // Makes the target and attaches the events. The drawing and data styles are set first, as they
    // decide whether the control raises those events at all. Events collects the names that were
    // bound, and HasHandler reads it afterwards.
    Control = MakeTargetControl(Target, Owner, OnForm, Dialog, Panel);
    Control->FreeNotification(this);
    if (Panel) Panel->FreeNotification(this);
    if (Handler == onDrawItem) OwnerDrawn(Control);
    if (Handler == onRequest) AskingForData(Control);
    // A control of the editors holds a menu of its own.
    if (auto* editor = dynamic_cast<editors::TcxControl*>(Control))
      editor->SetPopupMenu(ItemPopup);
    else
      Control->SetPopupMenu(ItemPopup);
    // Clicks and changes are bound whatever the case's handler is, because the held-key handlers
    // and the program's setting are recognised by them; Handle ignores them in other cases.
    BindEvents(Control, onClick);
    BindEvents(Control, onChange);
    // An editor's events are those of its properties object.
    if (rtl::IsPublishedProp(Control, "Properties"))
      if (rtl::TObject* properties = rtl::GetObjectProp(Control, "Properties")) BindEvents(properties, onChange);
    // The count so far tells below whether binding the case's own handler added anything, apart
    // from the clicks and changes that are bound in any case.
    const size_t bound = Events.size();
    if (Handler != onClick && Handler != onChange) BindEvents(Control, Handler);
    if (Handler == onRequest && rtl::IsPublishedProp(Control, "Properties"))
      if (rtl::TObject* properties = rtl::GetObjectProp(Control, "Properties")) BindEvents(properties, onRequest);
    // Every control has these, published or not: a program sets them in code
    // (on a class a target derived from it publishes them on, the same code
    // runs there).
    if (Events.size() == bound &&
        (Handler == onMouseEnter || Handler == onMouseLeave || Handler == onContextPopup || Handler == onContextKeys) &&
        !PublishedBelow(Target, Handler)) {
      auto* raiser = rtl::Create<TRaiser>(this, Handler);
      if (Handler == onMouseEnter) Control->SetOnMouseEnter(raiser->AsNotify());
      if (Handler == onMouseLeave) Control->SetOnMouseLeave(raiser->AsNotify());
      if (Handler == onContextPopup || Handler == onContextKeys) Control->SetOnContextPopup(raiser->AsContextPopup());
      // Recorded as if it had been bound by name, so that HasHandler finds the event although the
      // class does not publish it.
      Events.push_back(EventNames(Handler).front());
    }
    // In a dialog nothing else shows the control, so its window is asked for here; on a form it
    // comes with the form's showing.
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && !OnForm) windowed->HandleNeeded();
  }

  // Drawn by its owner, where the control raises its drawing events only so.
  static void OwnerDrawn(gui::TControl* C) {
    if (auto* list = dynamic_cast<gui::TCustomListBox*>(C)) list->SetStyle(gui::lbOwnerDrawFixed);
    if (auto* combo = dynamic_cast<gui::TCustomComboBox*>(C)) combo->SetStyle(gui::csOwnerDrawFixed);
    if (auto* tabs = dynamic_cast<gui::TCustomTabControl*>(C)) tabs->SetOwnerDraw(true);
    if (auto* bar = dynamic_cast<gui::TStatusBar*>(C)) {
      // A bar without panels would have nothing to ask its owner to draw, so it gets one.
      if (bar->Panels()->Count() == 0) bar->Panels()->Add();
      for (Integer i = 0; i < bar->Panels()->Count(); ++i) bar->Panels()->Items(i)->SetStyle(gui::psOwnerDraw);
    }
  }

  // Asking for data where the control asks only so: a list box's texts from
  // OnData, a combo box's heights from OnMeasureItem, the tabs' images from
  // OnGetImageIndex.
  void AskingForData(gui::TControl* C) {
    if (auto* list = dynamic_cast<gui::TCustomListBox*>(C)) {
      // The virtual style makes the list box ask for each text and keep none; the count of 3 gives
      // it rows to ask about.
      list->SetStyle(gui::lbVirtual);
      list->SetCount(3);
    }
    if (auto* combo = dynamic_cast<gui::TCustomComboBox*>(C)) combo->SetStyle(gui::csOwnerDrawVariable);
    // The tabs ask for an image index only when they have an image list. The case owns it, so it
    // is still there if the action frees the control.
    if (auto* tabs = dynamic_cast<gui::TCustomTabControl*>(C)) tabs->SetImages(rtl::Create<gui::TImageList>(this));
  }

  // A handler as the object's events that raise it, each in its own
  // signature.
  void BindEvents(rtl::TObject* Object, THandler Raises) {
    // One raiser serves all names bound in a call and is made only once an event is found.
    // IsPublishedProp is asked before GetPropInfo, so a name the class lacks is passed over.
    TRaiser* raiser = nullptr;
    for (const char* name : EventNames(Raises)) {
      const rtl::TPropInfo* prop = rtl::IsPublishedProp(Object, name) ? rtl::GetPropInfo(Object, name) : nullptr;
      if (!prop || prop->Kind != rtl::tkMethod) continue;
      if (!raiser) raiser = rtl::Create<TRaiser>(this, Raises);
      const rtl::TRawMethod method = raiser->MethodFor(prop->PropType()->Signature);
      // A signature without a matching method fails the test openly; passed over in silence, the
      // event would look absent and go unswept.
      if (!method) {
        ADD_FAILURE() << Target.Name() << ": the sweep has no handler of the signature of " << name;
        continue;
      }
      rtl::SetMethodProp(Object, prop, method);
      // Added only after the event is really set, so the list holds what can be raised and not
      // what was looked for.
      Events.push_back(name);
    }
  }

  void MakeDialog() {
    win::TDialogTemplate t = DialogTemplate(Target);
    // The extra edit goes in before the OK button, giving the focus somewhere else to be. Cases
    // after another handler leave it out.
    if (Handler == onEnter || Handler == onExit)
      t.Items.insert(t.Items.end() - 1, {"Edit", "", kOtherId, win::WS_BORDER | win::WS_TABSTOP, 0, kOtherBounds});
    // The whole of WM_INITDIALOG runs inside this call, and the action may destroy the dialog
    // there. The handle that comes back is therefore tested before it is shown; Dialog was already
    // set by the message.
    const win::HWND made = win::CreateDialogIndirectParamA(nullptr, t, nullptr, &DialogProc, 0);
    if (made && win::IsWindow(made)) {
      win::ShowWindow(made, win::SW_SHOW);
      Pump();
    }
  }

  // WM_INITDIALOG: the target put in, the menus made.
  void FillDialog() {
    // The menus have no owner, as the dialog is no component, and they come first because
    // MakeControl gives the target ItemPopup.
    MakePopups(nullptr);
    if (!IsStandardChild(Target)) {
      MakeControl(nullptr, nullptr);
      return;
    }
    Child = win::GetDlgItem(Dialog, kTargetId);
    FillChild(Child);
    AskingForData(Child);
  }

  // A list or tree view's texts, and a tree's children, kept by the dialog.
  static void AskingForData(win::HWND Wnd) {
    // Replaces the stored texts by the callback marker, so the view sends a display request
    // whenever it needs one. lParam numbers the items from 0; AnswerData builds the text from it,
    // so the second item reads "Item 1", and CompareItems sorts by it.
    const std::string name = sequence::ClassName(Wnd);
    if (name == "SysListView32") {
      const int n = int(win::SendMessageA(Wnd, win::LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        win::LVITEMA item;
        item.mask = win::LVIF_TEXT | win::LVIF_PARAM;
        item.iItem = i;
        item.pszText = win::LPSTR_TEXTCALLBACKA;
        item.lParam = i;
        win::SendMessageA(Wnd, win::LVM_SETITEMA, 0, win::LPARAM(&item));
      }
    } else if (name == "SysTreeView32") {
      int i = 0;
      // Walks the root nodes only, which are all the nodes FillChild put in.
      for (win::HTREEITEM n = win::HTREEITEM(win::SendMessageA(Wnd, win::TVM_GETNEXTITEM, win::TVGN_ROOT, 0)); n;
           n = win::HTREEITEM(win::SendMessageA(Wnd, win::TVM_GETNEXTITEM, win::TVGN_NEXT, win::LPARAM(n)))) {
        win::TVITEMA item;
        item.mask = win::TVIF_HANDLE | win::TVIF_TEXT | win::TVIF_CHILDREN | win::TVIF_PARAM;
        item.hItem = n;
        item.pszText = win::LPSTR_TEXTCALLBACKA;
        item.cChildren = win::I_CHILDRENCALLBACK;
        item.lParam = i++;
        win::SendMessageA(Wnd, win::TVM_SETITEMA, 0, win::LPARAM(&item));
      }
    }
  }

  // The dialog's answer to a list or tree view asking for what it keeps.
  static void AnswerData(win::NMHDR* Header) {
    // The buffer belongs to the view: it is written only when a text was asked for, and at most
    // cchTextMax characters with the closing zero, so a long text is cut. A tree's question about
    // children is answered with 1, though no child nodes are put in.
    if (Header->code == win::LVN_GETDISPINFOA) {
      auto* info = reinterpret_cast<win::NMLVDISPINFOA*>(Header);
      if ((info->item.mask & win::LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
        std::snprintf(info->item.pszText, size_t(info->item.cchTextMax), "Item %d", int(info->item.lParam));
    } else {
      auto* info = reinterpret_cast<win::NMTVDISPINFOA*>(Header);
      if ((info->item.mask & win::TVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
        std::snprintf(info->item.pszText, size_t(info->item.cchTextMax), "Item %d", int(info->item.lParam));
      if (info->item.mask & win::TVIF_CHILDREN) info->item.cChildren = 1;
    }
  }

  // ---- the target
  win::HWND TargetWindow() const {
    // A framework control in a dialog can outlive the dialog's window, and asking it for its
    // handle would then make a window under a parent that is gone. For the same reason
    // HandleAllocated is asked before Handle, which makes the window when there is none.
    if (Target.Host == hostDialog && !(Dialog && win::IsWindow(Dialog))) return nullptr;
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control))
      return windowed->HandleAllocated() ? windowed->Handle() : nullptr;
    return Child && win::IsWindow(Child) ? Child : nullptr;
  }

  // The target's rectangle on the screen (empty when it is gone, or when
  // the dialog that held it is).
  win::RECT TargetRect() const {
    // Follows the same rule as TargetWindow: nothing is asked that would make a window again.
    // Callers test right against left, so an empty rectangle means there is nothing to point the
    // mouse at.
    if (Control && Target.Host == hostDialog && !(Dialog && win::IsWindow(Dialog))) return {};
    if (Control) {
      // A graphic control without a parent has no place on the screen, and mapping its corner
      // needs one.
      if (!Control->Parent() && !dynamic_cast<gui::TWinControl*>(Control)) return {};
      if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && !windowed->HandleAllocated()) return {};
      const win::POINT tl = Control->ClientToScreen({0, 0});
      return {tl.x, tl.y, tl.x + Control->Width(), tl.y + Control->Height()};
    }
    win::RECT r{};
    if (Child && win::IsWindow(Child)) win::GetWindowRect(Child, &r);
    return r;
  }

  bool HostAlive() const { return Target.Host == hostDialog ? Dialog && win::IsWindow(Dialog) : Form != nullptr; }

  // ---- raising the handler
  void Stimulate() {
    // Nothing is left to raise when the making of the host already did it, or when the host did
    // not come about.
    if (Fired || !HostAlive()) return;
    switch (Handler) {
      case onClick:
      case onMouseDown:
      case onMouseUp:
        // For clicks the mouse comes first and the keys are the second try, since Space presses a
        // focused button; for changes and keys the order is the other way round. The second way is
        // taken only when the first raised nothing.
        Click();
        if (!Fired) Keys();
        break;
      case onChange:
      case onChanging:
      case onKeyDown:
      case onKeyUp:
        Keys();
        if (!Fired) Click();
        break;
      case onShiftClick:
      case onCtrlClick:
        // Set for the rest of the input, so that Handle accepts an ordinary click or change as the
        // held-key handler. Run clears it with Stimulating.
        Modified = true;
        Click({Handler == onShiftClick ? win::VK_SHIFT : win::VK_CONTROL});
        break;
      case onShiftArrow:
      case onCtrlArrow:
        Modified = true;
        Keys({Handler == onShiftArrow ? win::VK_SHIFT : win::VK_CONTROL});
        break;
      case onEnter:
        // The focus is moved away first, so that the target really receives it even if it had it
        // from the start; leaving works the other way round.
        FocusOther();
        FocusTarget();
        break;
      case onExit:
        FocusTarget();
        FocusOther();
        break;
      case onMouseEnter:
      case onMouseLeave:
        Hover();
        break;
      case onContextPopup:
        RightClick();
        if (!Fired) ContextMenu();
        break;
      case onContextKeys: {
        FocusTarget();
        // Shift is down until the end of this block, so F10 is the key press that asks for a
        // context menu. The closing of the menu is queued before the pump, because the pump does
        // not come back while a menu is open.
        THeld held({win::VK_SHIFT});
        Display().InjectKey(win::VK_F10);
        CloseMenuLater();
        PumpInput();
        break;
      }
      case onMenuItem:
        ContextMenu();
        break;
      case onCommand:
        if (Form && Form->HandleAllocated())
          win::SendMessageA(Form->Handle(), win::WM_COMMAND, win::WPARAM(CommandItem->Command()), 0);
        else if (Dialog)
          win::SendMessageA(Dialog, win::WM_COMMAND, win::MAKEWPARAM(win::IDOK, win::BN_CLICKED),
                            win::LPARAM(win::GetDlgItem(Dialog, win::IDOK)));
        break;
      case onClose:
      case onCloseQuery:
        if (Form && Form->HandleAllocated())
          win::SendMessageA(Form->Handle(), win::WM_CLOSE, 0, 0);
        else if (Dialog && win::IsWindow(Dialog))
          win::SendMessageA(Dialog, win::WM_CLOSE, 0, 0);
        break;
      case onDrawItem:
      case onPaint:
        Paint();
        break;
      case onSetByCode:
        SetByCode();
        break;
      case onRequest:
        Request();
        break;
      case onTimer:
        // Up to five pumps, 150 ms on the display's clock, against an interval of 10 ms; it stops
        // at the first tick that is taken.
        for (int i = 0; i < 5 && !Fired; ++i) Pump();
        break;
      case onDestroy:
        // Ending the host is itself the input here: the handler is raised while the host goes
        // down, and the action runs inside that.
        FreeHost();
        break;
      default:
        break;  // raised while the host was made
    }
    PumpInput();
  }

  // Keys held through a stretch of input: down before it, up after it.
  class THeld {
   public:
    // The keys go down through the display's input, so code that asks for the key state sees them
    // held, not just code that reads message flags. With no keys nothing is injected or pumped.
    explicit THeld(std::initializer_list<uint8_t> Keys) : FKeys(Keys) {
      for (uint8_t k : FKeys) Display().InjectKeyDown(k);
      if (!FKeys.empty()) PumpInput();
    }
    // Runs on each way out of the block, early returns included, so no key stays down for the next
    // input or the next case.
    ~THeld() {
      for (uint8_t k : FKeys) Display().InjectKeyUp(k);
      if (!FKeys.empty()) PumpInput();
    }

   private:
    std::vector<uint8_t> FKeys;
  };

  void Click(std::initializer_list<uint8_t> Held = {}) {
    // Tries several places in turn until the handler is raised, and at last sends the press
    // directly to the target. The rectangle is taken once; an empty one means that the target is
    // gone or has no place on the screen.
    const win::RECT r = TargetRect();
    if (r.right <= r.left) return;
    THeld held(Held);
    // A list view's first item, where a click chooses whatever its view;
    // the middle, then near the start, where a tool bar's buttons and a
    // link's text are, then a little further along, where a second tab is.
    std::vector<win::POINT> points = {Centre(r), win::POINT{r.left + 14, r.top + 8}, win::POINT{r.left + 60, r.top + 8}};
    if (const std::optional<win::POINT> item = FirstListItem()) points.insert(points.begin(), *item);
    for (const win::POINT at : points) {
      // Waits longer than the double-click time, so that a press close to the last one is not
      // joined with it into a double click.
      Display().AdvanceClock(win::GetDoubleClickTime() + 1);
      Display().InjectMouseMove(at.x, at.y);
      Pump();
      Display().InjectClick(at.x, at.y);
      PumpInput();
      // Stops as soon as the action ran, or when the host or target went, since the remaining
      // points would then hit something else.
      if (Fired || !HostAlive() || TargetRect().right <= TargetRect().left) return;
    }
    // A press its own parts took: the press goes to the target itself.
    win::WPARAM keys = win::MK_LBUTTON;
    // A message that is sent carries the state of the modifier keys in its own flags, so the held
    // keys are put in by hand next to the mouse button.
    for (uint8_t k : Held) keys |= k == win::VK_SHIFT ? win::MK_SHIFT : k == win::VK_CONTROL ? win::MK_CONTROL : 0;
    // In the target's own coordinates, unlike the screen points above: a target 100 wide and 24
    // high gets 50, 12.
    const win::LPARAM inside = win::MAKELPARAM(win::WORD((r.right - r.left) / 2), win::WORD((r.bottom - r.top) / 2));
    if (win::HWND wnd = TargetWindow()) {
      win::SendMessageA(wnd, win::WM_LBUTTONDOWN, keys, inside);
      // The press may already have destroyed the window, so it is asked for again before the
      // release. The branch for a graphic control tests Control twice for the same reason, as
      // Notification sets it to null.
      if (win::IsWindow(wnd)) win::SendMessageA(wnd, win::WM_LBUTTONUP, keys & ~win::MK_LBUTTON, inside);
    } else if (Control) {
      Control->Perform(win::WM_LBUTTONDOWN, keys, inside);
      if (Control) Control->Perform(win::WM_LBUTTONUP, keys & ~win::MK_LBUTTON, inside);
    }
  }

  // The middle of a list view's first item's icon (its label where it has
  // no icon) on the screen.
  std::optional<win::POINT> FirstListItem() {
    // Gives no point when the target is no list view, has no window or has no first item; Click
    // then makes do with its fixed points.
    const win::HWND wnd = TargetWindow();
    if (!wnd || !(dynamic_cast<gui::TCustomListView*>(Control) || sequence::ClassName(wnd) == "SysListView32")) return {};
    win::RECT item{};
    for (const int part : {win::LVIR_ICON, win::LVIR_LABEL}) {
      // The message reads the part wanted from the left member and writes the rectangle over it,
      // so it is filled in anew for each part. An icon rectangle of no width moves on to the
      // label.
      item = win::RECT{part, 0, 0, 0};
      if (!win::SendMessageA(wnd, win::LVM_GETITEMRECT, 0, win::LPARAM(&item)) || !win::IsWindow(wnd)) return {};
      if (item.right > item.left) break;
    }
    win::POINT at = Centre(item);
    win::ClientToScreen(wnd, &at);
    return at;
  }

  // What a program sets from code that its control tells as a change: a
  // dialog's child through its messages, a control through its value's
  // properties, each until the change is raised.
  void SetByCode() {
    // Coding is on while the values are set, so that Handle takes a change raised meanwhile for
    // the program's own; it goes off again also when a setter throws.
    Coding = true;
    rtl::TFinally done([this] { Coding = false; });
    if (IsStandardChild(Target)) {
      const win::HWND wnd = TargetWindow();
      if (!wnd) return;
      const std::string name = sequence::ClassName(wnd);
      if (name == "Edit") {
        win::SetWindowTextA(wnd, "Set from code");
      } else if (name == "SysListView32") {
        win::LVITEMA item;
        // Goes to the item with index 1, the second of the two FillChild put in, and changes both
        // its selection and its focus mark.
        item.stateMask = item.state = win::LVIS_SELECTED | win::LVIS_FOCUSED;
        win::SendMessageA(wnd, win::LVM_SETITEMSTATE, 1, win::LPARAM(&item));
      } else if (name == "SysTreeView32") {
        const auto first = win::SendMessageA(wnd, win::TVM_GETNEXTITEM, win::TVGN_ROOT, 0);
        const auto second = win::SendMessageA(wnd, win::TVM_GETNEXTITEM, win::TVGN_NEXT, first);
        // Prefers the second root node, since the first may be chosen already and choosing it
        // again would change nothing.
        win::SendMessageA(wnd, win::TVM_SELECTITEM, win::TVGN_CARET, second ? second : first);
      } else if (name == "SysTabControl32") {
        // Moving the tab focus tells the parent about the change of page, which TCM_SETCURSEL does
        // not do.
        win::SendMessageA(wnd, win::TCM_SETCURFOCUS, 1, 0);
      } else if (name == "SysHeader32") {
        win::HDITEMA item;
        item.mask = win::HDI_WIDTH;
        item.cxy = 90;
        win::SendMessageA(wnd, win::HDM_SETITEMA, 0, win::LPARAM(&item));
      }
      return;
    }
    // Asked before each property: the action may have freed the control or the host in the setter
    // of the one before.
    const auto stop = [this] { return Fired || !Control || !HostAlive(); };
    if (auto* list = dynamic_cast<gui::TCustomListView*>(Control); list && list->Items()->Count() > 0) {
      gui::TListItem* item = list->Items()->Item(0);
      // Turned round and not simply set, so there is a change whichever way it was. For a tree,
      // the node that is not chosen yet is picked, which is why it needs at least two.
      item->SetSelected(!item->Selected());
    } else if (auto* tree = dynamic_cast<gui::TCustomTreeView*>(Control); tree && tree->Items()->Count() > 1) {
      gui::TTreeNode* node = tree->Items()->Item(tree->Items()->Item(0)->Selected() ? 1 : 0);
      node->SetSelected(true);
    }
    // The control's value's properties as a program sets them; what one
    // refuses the next may take.
    const auto attempt = [](auto&& Set) {
      try {
        Set();
      } catch (const rtl::Exception&) {
      }
    };
    for (const char* name : {"ItemIndex", "TabIndex", "ActivePageIndex", "Position", "Checked", "State", "Text",
                             "EditValue", "Value"}) {
      if (stop()) return;
      if (!rtl::IsPublishedProp(Control, name)) continue;
      const rtl::TPropInfo* p = rtl::GetPropInfo(Control, name);
      if (!p->IsWritable()) continue;
      switch (p->Kind) {
        case rtl::tkInteger:
          attempt([&] {
            const rtl::Int64 now = rtl::GetOrdProp(Control, p);
            // The new value has to differ from the old one to be a change. Position goes one up,
            // from 5 to 6; the others go to 1 from 0 and to 0 from anything else, so an ItemIndex
            // of -1 becomes 0 and one of 0 becomes 1.
            rtl::SetOrdProp(Control, p, std::string(name) == "Position" ? now + 1 : now == 0 ? 1 : 0);
          });
          break;
        case rtl::tkEnumeration:
          // Switches between the first two values, so an unchecked box becomes checked and a
          // checked one unchecked.
          attempt([&] { rtl::SetOrdProp(Control, p, rtl::GetOrdProp(Control, p) == 0 ? 1 : 0); });
          break;
        case rtl::tkString: attempt([&] { rtl::SetStrProp(Control, p, "Set from code"); }); break;
        case rtl::tkVariant: attempt([&] { rtl::SetVariantProp(Control, p, rtl::Variant(std::string("7"))); }); break;
        default: break;
      }
    }
  }

  // What makes the target ask for data: painting it, an item added (asked
  // to be measured, compared or given an image), and a dialog's list or
  // tree view sorted by a program's comparison and by text, and searched.
  void Request() {
    // Goes through the ways to be asked one after another and stops once the handler ran. After
    // each it looks again at whether the target is still there, since the action may have
    // destroyed it.
    Paint();
    if (Fired || !HostAlive()) return;
    // One item is enough to be measured or compared, unlike the twenty of the insert action.
    ChangeContent(actInsert, 1);
    if (Fired || !HostAlive() || !IsStandardChild(Target)) return;
    const win::HWND wnd = TargetWindow();
    if (!wnd) return;
    const std::string name = sequence::ClassName(wnd);
    if (name == "SysListView32") {
      win::SendMessageA(wnd, win::LVM_SORTITEMS, 0, win::LPARAM(&TCase::CompareItems));
      if (Fired || !win::IsWindow(wnd)) return;
      win::LVFINDINFOA find;
      // The item texts are callbacks and no item has this text, so the search has to ask for the
      // texts it compares and finds nothing to stop at early.
      find.flags = win::LVFI_STRING | win::LVFI_WRAP;
      find.psz = "No such item";
      win::SendMessageA(wnd, win::LVM_FINDITEMA, win::WPARAM(-1), win::LPARAM(&find));
    } else if (name == "SysTreeView32") {
      win::TVSORTCB sort;
      sort.hParent = win::TVI_ROOT;
      sort.lpfnCompare = &TCase::CompareItems;
      win::SendMessageA(wnd, win::TVM_SORTCHILDRENCB, 0, win::LPARAM(&sort));
      if (Fired || !win::IsWindow(wnd)) return;
      win::SendMessageA(wnd, win::TVM_SORTCHILDREN, 0, win::LPARAM(win::TVI_ROOT));
    }
  }

  // A program's comparison for a dialog's list or tree view.
  static int CompareItems(win::LPARAM A, win::LPARAM B, win::LPARAM) {
    // Called by the view through a plain function pointer, hence static and by way of gCase. It
    // puts the larger number first: for 0 and 1 the answer is 1, so items that stand in rising
    // order have to be moved. Only the two numbers are used after Handle, nothing of the view.
    if (gCase) gCase->Handle(onRequest);
    return A < B ? 1 : A > B ? -1 : 0;
  }

  // The target's items changed while it stays: every item deleted, many
  // (Count) inserted before them, every text changed. A dialog's child
  // through its messages; a control through its items, strings or
  // collection (its own, or its properties object's).
  void ChangeContent(TAction Kind, int Count = kManyItems) {
    if (IsStandardChild(Target)) {
      if (Child && win::IsWindow(Child)) ChangeChild(Child, Kind, Count);
      return;
    }
    if (!Control) return;
    // The loops below work through local pointers, which Notification does not clear when a
    // handler frees the control. The watch is asked before each step, so a list is not read again
    // once its control has gone.
    const rtl::TObjectWatch alive(Control);
    if (auto* list = dynamic_cast<gui::TCustomListView*>(Control)) {
      gui::TListItems* items = list->Items();
      if (Kind == actEmpty) items->Clear();
      // Inserting at the front moves the items already there, and with them the selection, the
      // focus and whatever else the control keeps by index.
      for (int k = 0; Kind == actInsert && k < Count && alive.Alive(); ++k)
        items->Insert(0)->SetCaption("Inserted " + std::to_string(k));
      for (Integer i = 0; Kind == actRetext && alive.Alive() && i < items->Count(); ++i)
        items->Item(i)->SetCaption("Changed " + std::to_string(i));
      return;
    }
    if (auto* tree = dynamic_cast<gui::TCustomTreeView*>(Control)) {
      gui::TTreeNodes* nodes = tree->Items();
      if (Kind == actEmpty) nodes->Clear();
      for (int k = 0; Kind == actInsert && k < Count && alive.Alive(); ++k)
        nodes->AddFirst(nullptr, "Inserted " + std::to_string(k));
      for (Integer i = 0; Kind == actRetext && alive.Alive() && i < nodes->Count(); ++i)
        nodes->Item(i)->SetText("Changed " + std::to_string(i));
      return;
    }
    if (auto* pages = dynamic_cast<gui::TPageControl*>(Control)) {
      while (Kind == actEmpty && alive.Alive() && pages->PageCount() > 0) pages->Pages(pages->PageCount() - 1)->Free();
      for (int k = 0; Kind == actInsert && k < Count && alive.Alive(); ++k) {
        // A new page comes after the others, as SetPageControl decides its place. It is owned in
        // the same way as the pages made by PopulateTarget.
        auto* sheet = rtl::Create<gui::TTabSheet>(Control->Owner());
        sheet->SetCaption("Inserted " + std::to_string(k));
        sheet->SetPageControl(pages);
      }
      for (Integer i = 0; Kind == actRetext && alive.Alive() && i < pages->PageCount(); ++i)
        pages->Pages(i)->SetCaption("Changed " + std::to_string(i));
      return;
    }
    if (auto* list = dynamic_cast<gui::TCustomListBox*>(Control);
        list && (list->Style() == gui::lbVirtual || list->Style() == gui::lbVirtualOwnerDraw)) {
      // Its texts are the program's: only their number changes.
      if (Kind != actRetext) list->SetCount(Kind == actEmpty ? 0 : list->Count() + Count);
      return;
    }
    // The items may belong to the control itself or to its properties object, so both are searched
    // under the three names. What is found is either a string list or a collection, and each has a
    // helper of its own.
    std::vector<rtl::TObject*> holders = {Control};
    if (rtl::IsPublishedProp(Control, "Properties"))
      if (rtl::TObject* properties = rtl::GetObjectProp(Control, "Properties")) holders.push_back(properties);
    for (rtl::TObject* holder : holders)
      for (const char* name : {"Items", "Tabs", "Panels"}) {
        if (!alive.Alive() || !rtl::IsPublishedProp(holder, name)) continue;
        const rtl::TPropInfo* p = rtl::GetPropInfo(holder, name);
        if (p->Kind != rtl::tkClass) continue;
        rtl::TObject* items = rtl::GetObjectProp(holder, p);
        if (auto* strings = dynamic_cast<rtl::TStrings*>(items))
          ChangeStrings(strings, alive, Kind, Count);
        else if (auto* collection = dynamic_cast<rtl::TCollection*>(items))
          ChangeCollection(collection, alive, Kind, Count);
      }
  }

  // A call whose list a handler freed with its control ends in the list's
  // error (its work was not done); any other error is the target's fault.
  static void ChangeStrings(rtl::TStrings* Strings, const rtl::TObjectWatch& Alive, TAction Kind, int Count) {
    try {
      if (Kind == actEmpty) Strings->Clear();
      for (int k = 0; Kind == actInsert && k < Count && Alive.Alive(); ++k)
        Strings->Insert(0, "Inserted " + std::to_string(k));
      for (Integer i = 0; Kind == actRetext && Alive.Alive() && i < Strings->Count(); ++i)
        Strings->SetStrings(i, "Changed " + std::to_string(i));
    } catch (const rtl::EInvalidOperation&) {
      if (Alive.Alive()) throw;
    }
  }

  // A collection's items' texts are their Caption or Text.
  static void ChangeCollection(rtl::TCollection* Items, const rtl::TObjectWatch& Alive, TAction Kind, int Count) {
    // Sets the first of the two names that the item publishes as a string and leaves an item that
    // has neither without a text.
    const auto retext = [](rtl::TCollectionItem* Item, const std::string& Text) {
      for (const char* name : {"Caption", "Text"})
        if (rtl::IsPublishedProp(Item, name) && rtl::GetPropInfo(Item, name)->Kind == rtl::tkString) {
          rtl::SetStrProp(Item, name, Text);
          return;
        }
    };
    if (Kind == actEmpty) Items->Clear();
    for (int k = 0; Kind == actInsert && k < Count && Alive.Alive(); ++k) retext(Items->Insert(0), "Inserted " + std::to_string(k));
    for (Integer i = 0; Kind == actRetext && Alive.Alive() && i < Items->Count(); ++i)
      retext(Items->Items(i), "Changed " + std::to_string(i));
  }

  // A dialog's child changed through its messages; it stops once the child
  // is gone.
  static void ChangeChild(win::HWND Wnd, TAction Kind, int Count) {
    // Asks for the window before each message, as a notification sent from the last one may have
    // run the action and destroyed it. Counts are read again in each round because a handler may
    // change them.
    const std::string name = sequence::ClassName(Wnd);
    char inserted[] = "Inserted", changed[] = "Changed";
    if (name == "ListBox" || name == "ComboBox") {
      // Both classes have the same messages under different numbers, so this flag picks between
      // the pairs and the loops are written once.
      const bool box = name == "ListBox";
      if (Kind == actEmpty) win::SendMessageA(Wnd, box ? win::LB_RESETCONTENT : win::CB_RESETCONTENT, 0, 0);
      for (int k = 0; Kind == actInsert && k < Count && win::IsWindow(Wnd); ++k)
        win::SendMessageA(Wnd, box ? win::LB_INSERTSTRING : win::CB_INSERTSTRING, 0, win::LPARAM(inserted));
      // An item's text changes as it is put in again.
      for (int i = 0; Kind == actRetext && win::IsWindow(Wnd) &&
                      i < int(win::SendMessageA(Wnd, box ? win::LB_GETCOUNT : win::CB_GETCOUNT, 0, 0));
           ++i) {
        // Taken out and put in again at the same index, so the number of items is the same after
        // each round; in between, the box may have gone.
        win::SendMessageA(Wnd, box ? win::LB_DELETESTRING : win::CB_DELETESTRING, win::WPARAM(i), 0);
        if (win::IsWindow(Wnd))
          win::SendMessageA(Wnd, box ? win::LB_INSERTSTRING : win::CB_INSERTSTRING, win::WPARAM(i), win::LPARAM(changed));
      }
    } else if (name == "SysListView32") {
      if (Kind == actEmpty) win::SendMessageA(Wnd, win::LVM_DELETEALLITEMS, 0, 0);
      for (int k = 0; Kind == actInsert && k < Count && win::IsWindow(Wnd); ++k) {
        win::LVITEMA item;
        item.mask = win::LVIF_TEXT;
        item.pszText = inserted;
        win::SendMessageA(Wnd, win::LVM_INSERTITEMA, 0, win::LPARAM(&item));
      }
      for (int i = 0; Kind == actRetext && win::IsWindow(Wnd) && i < int(win::SendMessageA(Wnd, win::LVM_GETITEMCOUNT, 0, 0));
           ++i) {
        win::LVITEMA item;
        item.pszText = changed;
        win::SendMessageA(Wnd, win::LVM_SETITEMTEXTA, win::WPARAM(i), win::LPARAM(&item));
      }
    } else if (name == "SysTreeView32") {
      // Deleting the root takes out all nodes in one message.
      if (Kind == actEmpty) win::SendMessageA(Wnd, win::TVM_DELETEITEM, 0, win::LPARAM(win::TVI_ROOT));
      for (int k = 0; Kind == actInsert && k < Count && win::IsWindow(Wnd); ++k) {
        win::TVINSERTSTRUCTA insert;
        insert.hParent = win::TVI_ROOT;
        insert.hInsertAfter = win::TVI_FIRST;
        insert.item.mask = win::TVIF_TEXT;
        insert.item.pszText = inserted;
        win::SendMessageA(Wnd, win::TVM_INSERTITEMA, 0, win::LPARAM(&insert));
      }
      // Starts from null for the other kinds of change, so the loop does no round then. For new
      // texts it steps from one root node to the next.
      for (auto n = win::HTREEITEM(Kind == actRetext ? win::SendMessageA(Wnd, win::TVM_GETNEXTITEM, win::TVGN_ROOT, 0) : 0);
           n && win::IsWindow(Wnd); n = win::HTREEITEM(win::SendMessageA(Wnd, win::TVM_GETNEXTITEM, win::TVGN_NEXT, win::LPARAM(n)))) {
        win::TVITEMA item;
        item.mask = win::TVIF_HANDLE | win::TVIF_TEXT;
        item.hItem = n;
        item.pszText = changed;
        win::SendMessageA(Wnd, win::TVM_SETITEMA, 0, win::LPARAM(&item));
      }
    } else if (name == "SysTabControl32") {
      if (Kind == actEmpty) win::SendMessageA(Wnd, win::TCM_DELETEALLITEMS, 0, 0);
      for (int k = 0; Kind == actInsert && k < Count && win::IsWindow(Wnd); ++k) {
        win::TCITEMA item;
        item.mask = win::TCIF_TEXT;
        item.pszText = inserted;
        win::SendMessageA(Wnd, win::TCM_INSERTITEMA, 0, win::LPARAM(&item));
      }
      for (int i = 0; Kind == actRetext && win::IsWindow(Wnd) && i < int(win::SendMessageA(Wnd, win::TCM_GETITEMCOUNT, 0, 0));
           ++i) {
        win::TCITEMA item;
        item.mask = win::TCIF_TEXT;
        item.pszText = changed;
        win::SendMessageA(Wnd, win::TCM_SETITEMA, win::WPARAM(i), win::LPARAM(&item));
      }
    } else if (name == "SysHeader32") {
      // A header has no message to delete everything, so the first section goes until none is
      // left. A refused deletion ends the loop, which otherwise would ask for ever.
      while (Kind == actEmpty && win::IsWindow(Wnd) && win::SendMessageA(Wnd, win::HDM_GETITEMCOUNT, 0, 0) > 0)
        if (!win::SendMessageA(Wnd, win::HDM_DELETEITEM, 0, 0)) break;
      for (int k = 0; Kind == actInsert && k < Count && win::IsWindow(Wnd); ++k) {
        win::HDITEMA item;
        item.mask = win::HDI_TEXT | win::HDI_WIDTH | win::HDI_FORMAT;
        item.cxy = 40;
        item.fmt = win::HDF_STRING;
        item.pszText = inserted;
        win::SendMessageA(Wnd, win::HDM_INSERTITEMA, 0, win::LPARAM(&item));
      }
      for (int i = 0; Kind == actRetext && win::IsWindow(Wnd) && i < int(win::SendMessageA(Wnd, win::HDM_GETITEMCOUNT, 0, 0));
           ++i) {
        win::HDITEMA item;
        item.mask = win::HDI_TEXT;
        item.pszText = changed;
        win::SendMessageA(Wnd, win::HDM_SETITEMA, win::WPARAM(i), win::LPARAM(&item));
      }
    }
  }

  void FocusTarget() {
    // On a form the framework has to know about the focus, so it goes through the control. In a
    // dialog there is no form to follow it, and the window is focused directly.
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && windowed->CanFocus() && Form)
      windowed->SetFocus();
    else if (win::HWND wnd = TargetWindow())
      win::SetFocus(wnd);
    Pump();
  }

  void FocusOther() {
    // On a form the extra edit takes the focus, in a dialog the edit with kOtherId. Both are made
    // only for the two focus handlers; in other cases nothing would happen here.
    if (Other && Other->CanFocus())
      Other->SetFocus();
    else if (Dialog && win::IsWindow(Dialog))
      if (win::HWND other = win::GetDlgItem(Dialog, kOtherId)) win::SetFocus(other);
    Pump();
  }

  // Keys to the focused target: text, a digit, arrows, space; held with
  // a modifier, the arrows and space alone.
  void Keys(std::initializer_list<uint8_t> Held = {}) {
    // The target is focused before the keys are held, so that the change of focus is not itself
    // made with Shift or Ctrl down.
    FocusTarget();
    std::vector<std::function<void()>> inputs = {
        [] { Display().InjectKey(win::VK_DOWN); }, [] { Display().InjectKey(win::VK_RIGHT); },
        [] { Display().InjectKey(win::VK_SPACE); }};
    // Without a modifier the order is "x", "1", Down, Right, Space. With one it is Down, Right,
    // Space, Up, Left: the text is left out and the way back is added.
    if (Held.size() == 0) {
      inputs.insert(inputs.begin(), {[] { Display().InjectText("x"); }, [] { Display().InjectText("1"); }});
    } else {
      // The other way too, for a target that starts at its last item.
      inputs.insert(inputs.end(), {[] { Display().InjectKey(win::VK_UP); }, [] { Display().InjectKey(win::VK_LEFT); }});
    }
    THeld held(Held);
    for (const auto& input : inputs) {
      // Looks again before each key: without a target window the key would go to whatever has the
      // focus then.
      if (Fired || !HostAlive() || !TargetWindow()) return;
      input();
      PumpInput();
    }
  }

  // The mouse from the host onto the target's middle, near its start
  // (where its parts are) and onto its edge (an editor's own, around its
  // inner edit), then back to the host above it, where the framework sees
  // it leave (a status bar sits at the bottom of its form).
  void Hover() {
    const win::RECT r = TargetRect();
    if (r.right <= r.left) return;
    // Twelve above the target's upper edge. The path begins and ends here, so the mouse is first
    // surely outside, then enters and finally leaves, which serves both mouse handlers.
    const win::POINT away{Centre(r).x, r.top - 12};
    for (const win::POINT at : {away, Centre(r), win::POINT{r.left + 14, r.top + 8}, win::POINT{r.left, r.top}, away}) {
      Display().InjectMouseMove(at.x, at.y);
      PumpInput();
      if (Fired || !HostAlive()) return;
    }
  }

  // A right click in the target's middle; whatever menu it opened is closed.
  void RightClick() {
    const win::RECT r = TargetRect();
    if (r.right <= r.left) return;
    const win::POINT at = Centre(r);
    Display().AdvanceClock(win::GetDoubleClickTime() + 1);
    Display().InjectMouseMove(at.x, at.y);
    Pump();
    Display().InjectClick(at.x, at.y, win::display::mbRight);
    // Queued before the pump, because a menu opened by the click runs a loop of its own inside the
    // pump and would otherwise find no input to end it.
    CloseMenuLater();
    PumpInput();
  }

  // Whatever menu is open a while from now is closed: with a key, and with
  // a click away from the host, for a menu the keys do not reach (its
  // owner went from the screen).
  static void CloseMenuLater() {
    Display().InjectAfter(400);
    Display().InjectKey(win::VK_ESCAPE);
    Display().InjectAfter(450);
    Display().InjectClick(4, 4);
    // Sets the delay back to none. It applies to the input injected after it, so anything injected
    // later would otherwise come late as well.
    Display().InjectAfter(0);
  }

  // The target's context menu, its first item chosen with the keys.
  void ContextMenu() {
    const win::RECT r = TargetRect();
    if (r.right <= r.left) return;
    const win::POINT at = Centre(r);
    // The keys are queued before the menu is asked for, since sending the message may not return
    // until the menu has closed. Down moves to the first item and Return chooses it, and the
    // closing input follows in case the menu is still open.
    Display().InjectAfter(20);
    Display().InjectKey(win::VK_DOWN);
    Display().InjectAfter(40);
    Display().InjectKey(win::VK_RETURN);
    CloseMenuLater();
    // Positions of a context menu message are in screen coordinates, so the middle of the screen
    // rectangle is passed on as it is.
    const win::LPARAM pos = win::MAKELPARAM(win::WORD(at.x), win::WORD(at.y));
    if (win::HWND wnd = TargetWindow())
      win::SendMessageA(wnd, win::WM_CONTEXTMENU, win::WPARAM(wnd), pos);
    else if (Control)
      Control->Perform(win::WM_CONTEXTMENU, 0, pos);
  }

  // ---- the handler and its action
  void Handle(THandler Raised) {
    // A click or change counts for the held keys' handlers while their
    // input runs.
    const bool held = Modified && Modifying(Handler) &&
                      (Raised == onChange || (Raised == onClick && (Handler == onShiftClick || Handler == onCtrlClick)));
    // A change counts for the program's setting while it sets.
    const bool coded = Coding && Handler == onSetByCode && Raised == onChange;
    // Decides whether an event is the one the case waits for. In a Shift-click case a change
    // raised while the keys are held is taken; in a Shift-arrow case a click is not, as a click is
    // accepted for the two click handlers alone. Later events, after the first that counted, are
    // ignored.
    if ((Raised != Handler && !held && !coded) || Fired) return;
    // Requests come with every paint: those of the case's input count.
    if (Raised == onRequest && !Stimulating) return;
    // Set before the action runs, because many actions raise the same handler again from inside,
    // and each would otherwise start another action.
    Fired = true;
    Reached = true;
    try {
      Act();
    } catch (const rtl::EInvalidOperation& e) {
      // A refusal the framework is expected to give is let pass; any other error goes on to
      // whoever raised the event and ends up as a failure.
      if (!SoundRefusal(e.Message)) throw;
    }
  }

  // While its OnShow runs a form refuses to change its visibility (to be
  // closed, to have its window made again), as the framework it stands
  // for does.
  static bool SoundRefusal(const std::string& Text) {
    // The whole text has to match, so another invalid operation is not taken for this refusal.
    return Text == "Cannot change Visible in OnShow or OnHide";
  }

  void Act() {
    // Runs inside the handler, with the target's and the host's own code still on the stack. That
    // is what the case is about: whatever is freed or changed here is what that code comes back
    // to.
    switch (Action) {
      case actSkinOff:
        // Left off at the end of the case; PrepareManager switches the skin on again for the next.
        Manager()->SetActive(false);
        break;
      case actSkinChange:
        Manager()->SetSkinName(Manager()->SkinName() == kSkin ? kOtherSkin : kSkin);
        break;
      case actFreeControl:
        FreeControl();
        break;
      case actFreeForm:
        FreeHost();
        break;
      case actRecreate:
        Recreate();
        break;
      case actClose:
        if (Form)
          Form->Close();
        else if (Dialog && win::IsWindow(Dialog))
          win::EndDialog(Dialog, win::IDCANCEL);
        break;
      case actPopup:
        if (ShownPopup) {
          // The program closes it a little later, wherever the focus is.
          CloseTimer = win::SetTimer(nullptr, 0, 40, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
            // Killed first, since the timer would otherwise fire again. The callback has no case
            // of its own and goes through gCase, and CloseTimer is set to 0 so that FreeTheRest
            // does not kill an id that is no longer this one.
            win::KillTimer(nullptr, Id);
            if (gCase) {
              gCase->CloseTimer = 0;
              // A skinned popup's window has its adapter while it shows.
              const win::HWND menu = win::FindWindowA("#32768", nullptr);
              // The popup is looked for by its window while it should be open. No window at all
              // counts as a failure, and so does one without an adapter, the latter only when the
              // skin is on and skins popups.
              if (!menu)
                gCase->PopupSkinned = false;
              else if (gManager && gManager->Active() && gManager->SkinnedPopups())
                gCase->PopupSkinned = skin::GetAdapterOfWindow(menu) != nullptr;
            }
            win::EndMenu();
          });
          const win::RECT r = TargetRect();
          // The action may run when the target has no place on the screen any more, and the menu
          // then opens at a fixed point.
          const win::POINT at = r.right > r.left ? Centre(r) : win::POINT{200, 200};
          ShownPopup->Popup(at.x, at.y);
        }
        break;
      case actFreeManager:
        // Sets the pointer to null as well, which the later checks read as the skin being off and
        // Manager as the need to make another.
        rtl::FreeAndNil(gManager);
        break;
      case actHide:
        if (Control)
          Control->Hide();
        else if (Child && win::IsWindow(Child))
          win::ShowWindow(Child, win::SW_HIDE);
        break;
      case actReparent:
        Reparent();
        break;
      case actDisable:
        if (Control)
          Control->SetEnabled(false);
        else if (Child && win::IsWindow(Child))
          win::EnableWindow(Child, win::FALSE);
        break;
      case actModal:
        RunModal();
        break;
      case actEmpty:
      case actInsert:
      case actRetext:
        ChangeContent(Action);
        break;
      default:
        break;
    }
  }

  // A form frees itself from its own handlers and those of its controls
  // through the framework's Release; a modeless dialog is destroyed from its
  // own procedure, as such dialogs close.
  void FreeHost() {
    if (Form)
      Form->ReleaseForm();
    else if (Dialog && win::IsWindow(Dialog))
      win::DestroyWindow(Dialog);
  }

  // Into another parent on the host: a panel made for it, or a window of
  // the dialog for a dialog's child.
  void Reparent() {
    const gui::TRect bounds = gui::Rect(kHolderBounds.left, kHolderBounds.top, kHolderBounds.right, kHolderBounds.bottom);
    if (Control) {
      // The new parent gets its own place and bounds before the control moves into it. Its owner
      // is the form, or nobody in a dialog, where FreeTheRest frees it.
      NewParent = rtl::Create<gui::TPanel>(Form);
      NewParent->FreeNotification(this);
      if (Form)
        NewParent->SetParent(Form);
      else if (Dialog && win::IsWindow(Dialog))
        NewParent->SetParentWindow(Dialog);
      NewParent->SetBoundsRect(bounds);
      Control->SetParent(NewParent);
    } else if (Child && win::IsWindow(Child) && Dialog && win::IsWindow(Dialog)) {
      // A plain window serves as the new parent of a plain child. It is a child of the dialog and
      // is destroyed with it, so nothing else has to free it.
      Holder = win::CreateWindowExA(0, "Static", "", win::WS_CHILD | win::WS_VISIBLE, kHolderBounds.left,
                                    kHolderBounds.top, kHolderBounds.right - kHolderBounds.left,
                                    kHolderBounds.bottom - kHolderBounds.top, Dialog,
                                    reinterpret_cast<win::HMENU>(win::INT_PTR(kHolderId)), nullptr, nullptr);
      if (Holder) win::SetParent(Child, Holder);
    }
  }

  // A modal dialog over the host: its loop dispatches what is queued for
  // every window until it ends itself.
  void RunModal() {
    win::TDialogTemplate t;
    t.Caption = "Modal";
    t.Style = win::WS_POPUP | win::WS_CAPTION | win::DS_MODALFRAME;
    t.X = 100;
    t.Y = 100;
    t.ClientWidth = 160;
    t.ClientHeight = 60;
    // The owner is disabled while the modal dialog runs, as in a program. It is none when the host
    // has no window any more.
    win::HWND owner = Form && Form->HandleAllocated() ? Form->Handle() : Dialog && win::IsWindow(Dialog) ? Dialog : nullptr;
    win::DialogBoxIndirectParamA(nullptr, t, owner, &ModalProc, 0);
  }

  void FreeControl() {
    if (Control)
      Control->Free();
    else if (Child && win::IsWindow(Child))
      win::DestroyWindow(Child);
  }

  // A windowed control's window made again; a graphic control's parent's;
  // a dialog's child destroyed and made again as the program made it.
  void Recreate() {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) {
      // The control stays the same object; only its window is destroyed and made again, so its
      // handle must not be kept across this call.
      windowed->RecreateWnd();
    } else if (Control) {
      if (gui::TWinControl* parent = Control->Parent()) parent->RecreateWnd();
    } else if (Child && win::IsWindow(Child)) {
      win::RECT r{};
      win::GetWindowRect(Child, &r);
      // The window's place is known in screen coordinates, while a child is created in those of
      // its parent, hence the conversion before the old window goes.
      win::POINT tl{r.left, r.top};
      win::ScreenToClient(Dialog, &tl);
      // Read while the old window still exists; afterwards there is nothing to ask for its class.
      const std::string name = sequence::ClassName(Child);
      win::DestroyWindow(Child);
      // Gets the same id again, by which DialogMessage knows the target, so the new window's
      // notifications count as the old one's did.
      Child = win::CreateWindowExA(win::DWORD(Target.ExStyle), name.c_str(), "Target",
                                   win::DWORD(Target.Style) | win::WS_CHILD | win::WS_VISIBLE, tl.x, tl.y,
                                   r.right - r.left, r.bottom - r.top, Dialog,
                                   reinterpret_cast<win::HMENU>(win::INT_PTR(kTargetId)), nullptr, nullptr);
      if (Child) FillChild(Child);
    }
  }

  // ---- afterwards
  void Settle() {
    // Three pumps let things come due that the action only posted, such as the release of a form.
    // Then what is left is painted, has the mouse moved over it and away to a corner, and is
    // painted again, so that code holding on to something freed gets a chance to use it.
    for (int i = 0; i < 3; ++i) Pump();
    Paint();
    const win::RECT r = TargetRect();
    if (r.right > r.left) {
      const win::POINT at = Centre(r);
      Display().InjectMouseMove(at.x, at.y);
      Display().InjectMouseMove(at.x + 1, at.y + 1);
    }
    Display().InjectMouseMove(4, 4);
    PumpInput();
    Paint();
  }

  void Paint() {
    // Collects handles of what still exists, the MDI parent first, because a handler run by the
    // painting may free any of these components.
    std::vector<win::HWND> hosts;
    if (Parent && Parent->HandleAllocated()) hosts.push_back(Parent->Handle());
    if (Form && Form->HandleAllocated()) hosts.push_back(Form->Handle());
    if (Dialog && win::IsWindow(Dialog)) hosts.push_back(Dialog);
    PaintWindows(hosts);
  }

  // The skin took what the case is about: the dialog and its mapped child,
  // or the control its adapter kind takes.
  void CheckSkinned(const std::string& Label) {
    if (Target.Host == hostDialog) {
      if (!Dialog || !win::IsWindow(Dialog)) {
        ADD_FAILURE() << Label << ": no dialog";
        return;
      }
      if (!skin::GetAdapterOfWindow(Dialog)) ADD_FAILURE() << Label << ": the dialog has no adapter";
      // Some children are marked as not mapped in the table, as the skin leaves them to their
      // owner, so an adapter is demanded only for the others.
      if (IsStandardChild(Target) && Target.Mapped && !skin::GetAdapterOfWindow(Child))
        ADD_FAILURE() << Label << ": the dialog mapped no adapter to its child";
      return;
    }
    if (Parent && !skin::GetAdapterOfWindow(Parent->ClientHandle()))
      ADD_FAILURE() << Label << ": the MDI parent's client has no adapter";
    // Without an adapter kind no adapter is expected to take the control, so there is nothing more
    // to look for.
    if (Target.AdapterKind < 0) return;
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) {
      // A windowed control is known by the adapter on its window. A graphic control has none, so
      // there it is enough that the form's adapter holds at least one graphic item.
      if (!skin::GetAdapterOfWindow(windowed->Handle())) ADD_FAILURE() << Label << ": no adapter took the control";
    } else if (auto* provider = FormProvider(); !provider || !provider->Adapter || provider->Adapter->GraphCount() == 0) {
      ADD_FAILURE() << Label << ": no adapter took the control";
    }
  }

  // Once the skin is off, no window of the case keeps an adapter.
  void CheckSkinState(const std::string& Label) {
    // PopupSkinned starts out true and is changed only by the popup's timer, so cases with another
    // action pass this.
    if (!PopupSkinned) ADD_FAILURE() << Label << ": the popup menu did not show, or showed without its adapter";
    // A freed manager counts as switched off, so the check below also covers the case that freed
    // it.
    if (gManager && gManager->Active()) return;
    win::HWND client = Parent && Parent->HandleAllocated() ? Parent->ClientHandle() : nullptr;
    for (win::HWND wnd : {TargetWindow(), Dialog, client})
      if (wnd && win::IsWindow(wnd) && skin::GetAdapterOfWindow(wnd))
        ADD_FAILURE() << Label << ": a window keeps its adapter once the skin is off";
  }

  void FreeTheRest() {
    // The timer goes first, as its callback would otherwise run later into another case.
    if (CloseTimer) win::KillTimer(nullptr, CloseTimer);
    CloseTimer = 0;
    // Freeing the form takes the components it owns with it, and Notification sets their pointers
    // to null, so the lines below free only what is left. The MDI parent goes after its child, and
    // in a dialog the window goes before the control and the panel, which have no owner.
    if (Form) Form->Free();
    if (Parent) Parent->Free();
    if (Dialog && win::IsWindow(Dialog)) win::DestroyWindow(Dialog);
    if (Control) Control->Free();
    if (Panel) Panel->Free();
    if (NewParent) NewParent->Free();
    // In a dialog the two menus are owned by nobody; on a form they went with the form.
    if (Target.Host == hostDialog) {
      if (ItemPopup) ItemPopup->Free();
      if (ShownPopup) ShownPopup->Free();
    }
    Pump();
  }

 public:
  TTarget Target;
  THandler Handler;
  TAction Action;
  gui::TForm* Form = nullptr;
  gui::TForm* Parent = nullptr;  // of an MDI child
  // Null for a plain child, before the control is made and again once it was freed.
  gui::TControl* Control = nullptr;
  gui::TPanel* Panel = nullptr;
  gui::TPanel* NewParent = nullptr;  // the control's after it was re-parented
  win::HWND Holder = nullptr;        // a dialog's child's after it was
  gui::TEdit* Other = nullptr;       // the focus's other place on a form
  gui::TMenuItem* CommandItem = nullptr;
  gui::TPopupMenu* ItemPopup = nullptr;
  gui::TPopupMenu* ShownPopup = nullptr;
  // Not set to null when the window goes, unlike the component pointers, so its users ask IsWindow
  // as well. The same holds for Child.
  win::HWND Dialog = nullptr;
  win::HWND Child = nullptr;
  // Names of the events bound to the target or its properties object; HasHandler looks the case's
  // handler up here.
  std::vector<std::string> Events;
  std::vector<std::string> Met;
  // Closes the gate in Handle after the first event that counted, and stops the input that was
  // still to come.
  bool Fired = false;
  bool Reached = false;
  bool Stimulating = false;  // the handler's input runs
  bool Modified = false;     // held keys' input runs
  bool Coding = false;       // the program sets the target's value
  win::UINT_PTR CloseTimer = 0;
  bool PopupSkinned = true;
};

win::INT_PTR DialogProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  // With no case running, messages are left to the dialog's default handling.
  return gCase ? gCase->DialogMessage(Wnd, Msg, WParam, LParam) : win::FALSE;
}

void TRaiser::Raise() {
  // Defined down here because it needs the whole of TCase. It reports the raiser's own handler,
  // and Handle compares that with the one the case is after.
  if (gCase) gCase->Handle(Raises);
}

// ------------------------------------------------------------ targets

struct TChildKind {
  // One row becomes one target. The label is also the source of its test name, so changing it
  // renames the test and any row of Findings or Unraised that uses the name: "up-down" gives
  // Dialog_up_down.
  const char* WindowClass;
  unsigned Style, ExStyle;
  const char* Label;
  unsigned Raises;  // the handlers its notifications to its dialog raise
  bool Mapped = true;
};

constexpr unsigned kClick = Bit(onClick), kChange = Bit(onChange), kChanging = Bit(onChanging),
                   kKeyDown = Bit(onKeyDown), kKeyUp = Bit(onKeyUp), kFocus = Bit(onEnter) | Bit(onExit),
                   kDraw = Bit(onDrawItem), kContext = Bit(onContextPopup) | Bit(onContextKeys),
                   kCoded = Bit(onSetByCode), kRequest = Bit(onRequest);

// A window of each class and style a dialog maps to an adapter of its own,
// owner-drawn where the class can be (the skin leaves an owner-drawn
// static and tab control to their owners), and a list box that selects
// ranges.
const TChildKind kDialogChildren[] = {
    {"Static", win::SS_LEFT | win::SS_NOTIFY, 0, "static text", kClick | kDraw},
    {"Static", win::SS_ICON | win::SS_NOTIFY, 0, "static icon", kClick | kDraw},
    {"Static", win::SS_ICON | win::SS_NOTIFY, win::WS_EX_STATICEDGE, "static icon with an edge", kClick | kDraw},
    {"Static", win::SS_OWNERDRAW | win::SS_NOTIFY, 0, "owner-drawn static", kClick | kDraw, false},
    {"Edit", win::ES_AUTOHSCROLL | win::WS_BORDER | win::WS_TABSTOP, 0, "edit", kChange | kFocus | kDraw | kCoded},
    {"Edit", win::ES_MULTILINE | win::WS_VSCROLL | win::WS_HSCROLL | win::WS_BORDER | win::WS_TABSTOP, 0,
     "multi-line edit", kChange | kFocus | kDraw | kCoded},
    {"ListBox", win::LBS_NOTIFY | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 0, "list box",
     kChange | kFocus | kDraw},
    {"ListBox", win::LBS_NOTIFY | win::LBS_EXTENDEDSEL | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 0,
     "extended-selection list box", kChange | kFocus | kDraw},
    {"ListBox",
     win::LBS_NOTIFY | win::LBS_OWNERDRAWFIXED | win::LBS_HASSTRINGS | win::WS_VSCROLL | win::WS_BORDER |
         win::WS_TABSTOP,
     0, "owner-drawn list box", kChange | kFocus | kDraw},
    // Its items' heights and order are the dialog's.
    {"ListBox",
     win::LBS_NOTIFY | win::LBS_OWNERDRAWVARIABLE | win::LBS_SORT | win::WS_VSCROLL | win::WS_BORDER | win::WS_TABSTOP, 0,
     "sorted owner-drawn list box", kChange | kFocus | kDraw | kRequest},
    {"ComboBox", win::CBS_DROPDOWNLIST | win::WS_VSCROLL | win::WS_TABSTOP, 0, "drop-down list",
     kChange | kFocus | kDraw},
    {"ComboBox", win::CBS_DROPDOWN | win::WS_VSCROLL | win::WS_TABSTOP, 0, "combo box", kChange | kFocus | kDraw},
    {"ComboBox", win::CBS_DROPDOWNLIST | win::CBS_OWNERDRAWFIXED | win::CBS_HASSTRINGS | win::WS_VSCROLL | win::WS_TABSTOP,
     0, "owner-drawn drop-down list", kChange | kFocus | kDraw},
    {"Button", win::BS_PUSHBUTTON | win::WS_TABSTOP, 0, "push button", kClick | kDraw},
    {"Button", win::BS_AUTOCHECKBOX | win::WS_TABSTOP, 0, "check box", kClick | kDraw},
    {"Button", win::BS_AUTORADIOBUTTON | win::WS_TABSTOP, 0, "radio button", kClick | kDraw},
    {"Button", win::BS_OWNERDRAW | win::WS_TABSTOP, 0, "owner-drawn button", kClick | kDraw},
    {"Button", win::BS_GROUPBOX, 0, "group box", kDraw},
    {"ScrollBar", win::SBS_SIZEGRIP, 0, "size grip", 0},
    {"SysTabControl32", win::WS_TABSTOP, 0, "tab control", kClick | kChange | kChanging | kKeyDown | kCoded},
    {"SysTabControl32", win::TCS_OWNERDRAWFIXED | win::WS_TABSTOP, 0, "owner-drawn tab control",
     kClick | kChange | kChanging | kKeyDown | kDraw | kCoded, false},
    // Its texts are the dialog's (and a tree's children).
    {"SysListView32", win::LVS_REPORT | win::WS_BORDER | win::WS_TABSTOP, 0, "list view",
     kClick | kChange | kChanging | kKeyDown | kFocus | kCoded | kRequest},
    {"SysTreeView32", win::TVS_HASBUTTONS | win::TVS_LINESATROOT | win::WS_BORDER | win::WS_TABSTOP, 0, "tree view",
     kClick | kChange | kChanging | kKeyDown | kFocus | kCoded | kRequest},
    // The skin maps no header of its own (a list view's it paints with the
    // list view).
    {"SysHeader32", win::HDS_BUTTONS, 0, "header", kClick | kCoded, false},
    {"msctls_updown32", 0, 0, "up-down", kChange},
    {"msctls_trackbar32", win::WS_TABSTOP, 0, "track bar", kChange | kKeyUp | kDraw},
    {"SysLink", 0, 0, "link", kClick | kDraw},
    {"ToolbarWindow32", 0, 0, "tool bar", kClick | kDraw},
    {"#32770", win::DS_CONTROL, 0, "dialog inside the dialog", 0},
};

// Whether the target holds items a program deletes, inserts and names: a
// list, tree, combo box, header, tabs or panels.
bool HasItems(const TTarget& Target) {
  // Answers from the class alone, without making the target. It decides through Applies whether
  // the three actions on items are run, so a class that is missed here loses those cases without a
  // word.
  if (!Target.Class) {
    for (const char* name : {"ListBox", "ComboBox", "SysListView32", "SysTreeView32", "SysTabControl32", "SysHeader32"})
      if (Target.WindowClass == name) return true;
    return false;
  }
  for (rtl::TClass cls : {&gui::TCustomListView::StaticClass(), &gui::TCustomTreeView::StaticClass(),
                          &gui::TPageControl::StaticClass()})
    if (Target.Class->InheritsFrom(cls)) return true;
  for (const char* name : {"Items", "Tabs", "Panels"})
    if (rtl::IsPublishedProp(Target.Class, name)) return true;
  // The control itself may publish no items while its properties object does, so the class of that
  // object is asked too.
  if (rtl::IsPublishedProp(Target.Class, "Properties"))
    if (rtl::TClass properties = rtl::GetObjectPropClass(rtl::GetPropInfo(Target.Class, "Properties")))
      return rtl::IsPublishedProp(properties, "Items");
  return false;
}

bool IsControlClass(rtl::TClass Class) {
  // Forms are controls as well, but here they are the hosts, so they are left out as targets.
  return Class->InheritsFrom(&gui::TControl::StaticClass()) && !Class->InheritsFrom(&gui::TCustomForm::StaticClass());
}

std::string TestName(const std::string& Text) {
  // Letters and digits are kept, and a run of anything else becomes one underscore, with none at
  // either end: "multi-line edit" gives multi_line_edit. Labels that differ only in such
  // characters would give the same name.
  std::string name;
  for (char c : Text)
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace

const char* HandlerName(THandler Handler) {
  // In the order of THandler, by which it is indexed. The assertion below catches a missing or
  // extra name but not two that changed places. The names are part of the case labels, so
  // SEQUENCE_CASE and SEQUENCE_SKIP depend on them.
  static const char* const kNames[] = {"click", "OnChange", "menu item OnClick", "WM_COMMAND", "WM_INITDIALOG",
                                       "OnShow", "OnClose", "Shift-click", "Ctrl-click", "Shift-arrow",
                                       "Ctrl-arrow", "mouse down", "mouse up", "key down", "key up",
                                       "focus enter", "focus exit", "mouse enter",
                                       "mouse leave", "context popup", "context keys", "changing", "owner-draw",
                                       "set from code", "request for data", "paint",
                                       "timer", "CloseQuery", "OnDestroy"};
  static_assert(std::size(kNames) == HandlerCount);
  return Handler < HandlerCount ? kNames[Handler] : "?";
}

const char* ActionName(TAction Action) {
  // Follows the order of TAction in the same way; these names close the case label.
  static const char* const kNames[] = {"skin off", "skin changed", "control freed", "form freed",
                                       "window recreated", "form closed", "popup menu shown and closed",
                                       "skin manager freed", "control hidden", "control re-parented",
                                       "control disabled", "modal dialog run", "items deleted",
                                       "items inserted", "texts changed"};
  static_assert(std::size(kNames) == ActionCount);
  return Action < ActionCount ? kNames[Action] : "?";
}

std::string TTarget::Name() const {
  // The prefix tells the host, so one class swept on both hosts gives two names, as
  // Form_TcxComboBox and Dialog_TcxComboBox.
  return std::string(Host == hostForm ? "Form_" : Host == hostMDIChild ? "MDIChild_" : "Dialog_") + TestName(Label);
}

void PrintTo(const TTarget& Target, std::ostream* Out) { *Out << Target.Name(); }

std::vector<TTarget> Targets() {
  // Puts the list together from the library classes, the foreign classes, two targets on an MDI
  // child, a panel in a dialog and the plain children of a dialog. The skinned targets are on
  // forms and carry an adapter kind; the others have -1, for which PrepareManager keeps the
  // default lists.
  std::vector<TTarget> targets;
  for (const sweep::TTarget& t : sweep::Targets()) {
    if (!IsControlClass(t.Class)) continue;
    const std::string label = t.Name();
    if (t.Mode == sweep::TMode::Skinned) {
      // A framework class an adapter of the skinned form's takes.
      targets.push_back({hostForm, t.Class, t.AdapterKind, "", 0, 0, label});
      continue;
    }
    // A library control is swept on both kinds of host, as it finds its parent, its focus and its
    // messages in different ways there.
    for (THost host : {hostForm, hostDialog}) targets.push_back({host, t.Class, -1, "", 0, 0, label});
  }
  // The adapter kinds for classes of other makers.
  const std::pair<rtl::TClass, int> foreign[] = {{&TForeignGrid::StaticClass(), skin::tpGrid},
                                                 {&TForeignGridEh::StaticClass(), skin::tpGridEh},
                                                 {&TForeignVirtualTree::StaticClass(), skin::tpVirtualTree},
                                                 {&TForeignWWEdit::StaticClass(), skin::tpWWEdit}};
  for (const auto& [cls, kind] : foreign)
    targets.push_back({hostForm, cls, kind, "", 0, 0, std::string("Skinned_") + cls->ClassName()});
  // On a child of a skinned MDI parent: a skinned button, and a panel as
  // MDI programs align along the parent.
  for (const char* name : {"TButton", "TPanel"}) {
    // Taken from the value sweep's target, so that class, adapter kind and name agree with those
    // of the skinned target on a plain form.
    const sweep::TTarget t = sweep::TargetOf(name, sweep::TMode::Skinned);
    targets.push_back({hostMDIChild, t.Class, t.AdapterKind, "", 0, 0, t.Name()});
  }
  // A framework panel in a dialog gets the dialog's panel adapter.
  targets.push_back({hostDialog, &gui::TPanel::StaticClass(), -1, "", 0, 0, "TPanel"});
  // A right click on any child asks the dialog for the child's menu.
  for (const TChildKind& kind : kDialogChildren)
    targets.push_back({hostDialog, nullptr, -1, kind.WindowClass, kind.Style, kind.ExStyle, kind.Label,
                       kind.Raises | kContext, kind.Mapped});
  return targets;
}

std::vector<TTarget> SequenceTargets() {
  std::vector<TTarget> targets = Targets();
  // Each view lays out, hit-tests, steps through and draws its items by
  // code of its own, and asks its dialog for their texts as it draws; the
  // report view above runs every handler. Here the handlers whose input
  // runs that code: its clicks, keys, changes, the program's changes and
  // its requests for texts.
  const unsigned viewHandlers = kClick | kChange | kChanging | kKeyDown | kCoded | kRequest | Bit(onShiftClick) |
                                Bit(onCtrlClick) | Bit(onShiftArrow) | Bit(onCtrlArrow);
  for (const auto& [view, label] : {std::pair{win::LVS_ICON, "list view in icon view"},
                                    std::pair{win::LVS_SMALLICON, "list view in small-icon view"},
                                    std::pair{win::LVS_LIST, "list view in list view"}}) {
    TTarget t{hostDialog, nullptr, -1, "SysListView32", unsigned(view) | win::WS_BORDER | win::WS_TABSTOP, 0, label,
              kClick | kChange | kChanging | kKeyDown | kFocus | kCoded | kRequest | kContext};
    // Narrows what HandlersOf returns for these rows, so the three further views run only the
    // handlers listed above and not the whole set again.
    t.Handlers = viewHandlers;
    targets.push_back(t);
  }
  return targets;
}

std::vector<THandler> HandlersOf(const TTarget& Target) {
  std::vector<THandler> handlers;
  // In the order of the enumeration. A handler is left out here when the host cannot raise it or
  // the target's mask rules it out; one the target merely lacks is found out by running a case.
  for (int h = 0; h < HandlerCount; ++h) {
    const THandler handler = THandler(h);
    // A form shows and closes; a dialog is initialised.
    if (Target.Host == hostDialog ? handler == onShow || handler == onClose : handler == onInitDialog) continue;
    if (!(Target.Handlers & Bit(handler))) continue;
    handlers.push_back(handler);
  }
  return handlers;
}

// Open faults the sweep leaves out, one row each.
const std::vector<TSkippedCase>& SkippedCases() {
  // Rows are compared with the whole label, unlike the parts of SEQUENCE_SKIP, which match
  // anywhere in it.
  static const std::vector<TSkippedCase> rows = {};
  return rows;
}

// SkippedCases, and SEQUENCE_SKIP's: the cases whose label ("Form_TButton
// click control freed") holds one of its ';'-separated parts, to look past
// a finding while it is open.
// SEQUENCE_CASE runs only the cases whose label holds it.
bool Skipped(const TTarget& Target, THandler Handler, TAction Action) {
  // Both variables are read once for the process, so setting them while it runs has no effect.
  static const char* const skip = std::getenv("SEQUENCE_SKIP");
  static const char* const only = std::getenv("SEQUENCE_CASE");
  const std::string label = Target.Name() + " " + HandlerName(Handler) + " " + ActionName(Action);
  if (only && label.find(only) == std::string::npos) return true;
  for (const TSkippedCase& row : SkippedCases())
    if (label == row.Label) return true;
  if (!skip) return false;
  std::string parts = skip;
  // Cuts the text at each ';'. For "a;b" the first part runs from 0 to 1 and the second from 2 to
  // 3, and the next start, 4, lies beyond the length of 3 and ends the loop. The smaller of find's
  // result and the length stands in for a missing last ';'.
  for (size_t start = 0; start <= parts.size();) {
    const size_t end = std::min(parts.find(';', start), parts.size());
    const std::string part = parts.substr(start, end - start);
    // An empty part, as from a ';' at the end, is passed over; it would be found in any label and
    // leave out all cases.
    if (!part.empty() && label.find(part) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

// A change of items applies to a target with items.
bool Applies(const TTarget& Target, TAction Action) {
  // The other actions apply to all targets; only deleting, inserting and renaming items need a
  // target that has some.
  return (Action != actEmpty && Action != actInsert && Action != actRetext) || HasItems(Target);
}

TOutcome SweepCase(const TTarget& Target, THandler Handler, TAction Action) {
  // Asked before the case is made, so a case left out builds no host.
  if (Skipped(Target, Handler, Action)) return outSkipped;
  auto* c = rtl::Create<TCase>(Target, Handler, Action);
  // The case is freed even if running it throws, and its raisers and image list, which it owns, go
  // with it.
  rtl::TFinally done([c] { c->Free(); });
  return c->Run();
}

TFigures SweepTarget(const TTarget& Target) {
  // For a target without items 12 of the 15 actions apply, so a handler that is raised adds 12 to
  // Cases, one that is not adds 1, and one the target lacks adds none.
  TFigures figures;
  for (THandler handler : HandlersOf(Target)) {
    // The input does not depend on the action, which runs only once the
    // handler did: a handler the first case did not raise, none raises.
    bool reached = false;
    for (int action = 0; action < ActionCount; ++action) {
      if (!Applies(Target, TAction(action))) continue;
      const TOutcome outcome = SweepCase(Target, handler, TAction(action));
      // A case left out says nothing about the handler, so the next action is tried as if it were
      // the first.
      if (outcome == outSkipped) continue;
      // Decided from the target and not from the action, so the first case that was run settles it
      // for the remaining actions.
      if (outcome == outAbsent) {
        figures.Absent.push_back(handler);
        break;
      }
      ++figures.Cases;
      // Only the first case that ran can mark the handler as unreached. If a later one does not
      // raise it, the loop goes on and the case shows as the difference between Cases and Reached.
      if (outcome == outUnreached && !reached) {
        figures.Unreached.push_back(handler);
        break;
      }
      reached = true;
      if (outcome == outReached) ++figures.Reached;
    }
  }
  return figures;
}

// Each fault the sweep found, with the case that showed it (under the
// sanitizer build; the normal build crashed where it says so).
const std::vector<TFinding>& Findings() {
  // Each row names a whole case: the target as TTarget::Name gives it, the handler and the action.
  // The target is found by that text, so renaming a label in the target list has to be followed
  // here.
  static const std::vector<TFinding> findings = {
      {"Dialog_push_button", onClick, actSkinOff,
       "the dialog's provider freed the button's adapter under its own click and the dialog's adapter before "
       "the window entry that called it let go of it"},
      {"Form_Skinned_TButton", onClick, actSkinOff,
       "the form's control adapter freed the skin state the button's adapter, still inside its click, went on "
       "painting with"},
      {"Dialog_TcxComboBox", onChange, actFreeControl,
       "freeing a focused drop-down editor moved the focus while its parts were freed already, and its focus "
       "handler read them (crashed in the normal build)"},
      {"Dialog_up_down", onChange, actFreeControl,
       "the up-down control wrote its position into its freed data after the parent destroyed it from "
       "UDN_DELTAPOS (crashed in the normal build)"},
      {"Dialog_list_view", onChange, actFreeControl,
       "the list view went on choosing an item in its freed data after the parent destroyed it from "
       "LVN_ITEMCHANGED"},
      {"Dialog_TJvComboBox", onCommand, actRecreate,
       "the combo box's edit, subclassed after the framework by the dialog's skin, was destroyed with its "
       "box after the framework had forgotten its handle, and its data leaked"},
      {"Form_Skinned_TListBox", onClick, actRecreate,
       "the list box wrote its freed data after the parent recreated its window from the selection's "
       "notification"},
      {"Form_Skinned_TButton", onDestroy, actFreeControl,
       "the screen kept the control its form's OnDestroy freed as its active control, and read it as the form went "
       "(crashed in the normal build)"},
      {"Form_TcxComboBox", onRequest, actFreeControl,
       "an item put in while the list had no window made the window, whose rows asked OnMeasureItem inside the "
       "making; the handler freed the editor and the list, which the making went on with"},
      {"Form_TcxComboBox", onChange, actDisable,
       "the editor's drop-down, asked for before its OnChange disabled the editor, opened and focused the disabled "
       "editor: an exception"},
      {"Form_TJvXPButton", onMouseDown, actClose,
       "the button focused itself after its OnMouseDown closed its form: an exception"},
      {"Form_Skinned_TForeignGrid", onPaint, actSkinOff,
       "the form's control adapter, freed as the skin went while it adapted the grid (the skin ran the form's "
       "OnPaint to paint the grid's background), went on in its freed data (crashed in the normal build)"},
      {"Form_Skinned_TForeignGrid", onPaint, actFreeManager,
       "the control adapter left to go once it stopped adapting freed its items with the skin manager the form's "
       "OnPaint freed"},
      {"Form_Skinned_TStatusBar", onDrawItem, actFreeManager,
       "the status bar's adapter went on painting its panels with the skin manager a panel's OnDrawPanel freed "
       "(crashed in the normal build)"},
      {"Dialog_check_box", onClick, actFreeManager,
       "the check box's adapter, left until its click returned, read the skin manager the click freed"},
      {"Form_Skinned_TSpeedButton", onDestroy, actFreeManager,
       "the speed button's skin item read the skin manager the form's OnDestroy freed as it gave the button its "
       "window method back"},
      {"Form_TcxRadioButton", onMouseDown, actFreeControl,
       "the radio button went on showing its pressed look in its freed data after its OnMouseDown freed it "
       "(crashed in the normal build)"},
      {"Form_Skinned_TStatusBar", onDrawItem, actFreeControl,
       "the status bar's adapter gave the freed bar's canvas its own device context back after a panel's "
       "OnDrawPanel freed the bar, and went on painting the bar's panels"},
      {"Dialog_TcxRadioButton", onMouseEnter, actFreeForm,
       "the radio button went on showing its hot look after its OnMouseEnter destroyed its dialog, and made its "
       "window again under the dialog gone: an exception"},
      {"Dialog_TcxRadioButton", onContextPopup, actFreeForm,
       "the radio button placed its menu after its OnContextPopup destroyed its dialog, and made its window again "
       "under the dialog gone: an exception"},
      {"Dialog_TcxCheckBox", onContextPopup, actFreeForm,
       "an editor control placed its menu after its OnContextPopup destroyed its dialog, and made its window again "
       "under the dialog gone: an exception"},
      {"Dialog_TPanel", onContextKeys, actFreeForm,
       "a control whose OnContextPopup, asked for from the keys, destroyed its dialog made its window again under "
       "the dialog gone to place its menu: an exception"},
      {"Dialog_TJvSpeedButton", onContextPopup, actFreeForm,
       "the application went on to show the hint of a button its OnContextPopup had left on a panel whose dialog it "
       "destroyed, and made the panel's window again under the dialog gone: an exception"},
  };
  return findings;
}

void PrintTo(const TFinding& Finding, std::ostream* Out) {
  *Out << Finding.Target << " " << HandlerName(Finding.Handler) << " " << ActionName(Finding.Action) << ": "
       << Finding.Fault;
}

// The handlers targets have that their input does not raise.
const std::vector<TUnraised>& Unraised() {
  // The reasons and names used by several rows are kept apart and joined to the table by the loops
  // further down, so that the wording stays in one place.
  static const char* const kInnerEdit =
      "its inner edit fills its client area, and the framework tells a parent nothing of the mouse entering its "
      "child: the editor hears of the mouse leaving (its hot tracking), never of it entering";
  static const char* const kInnerEditors[] = {"Form_TcxTextEdit",  "Dialog_TcxTextEdit",  "Form_TcxMaskEdit",
                                              "Dialog_TcxMaskEdit", "Form_TcxPopupEdit",   "Dialog_TcxPopupEdit",
                                              "Form_TcxComboBox",   "Dialog_TcxComboBox"};
  static const std::vector<TUnraised> rows = [] {
    // A target name ending in '*' stands for all names that begin with what comes before it.
    // UnraisedRow takes the first row that fits, so the order matters only where a name and a
    // pattern overlap for the same handler.
    std::vector<TUnraised> r = {
      {"Dialog_*", onPaint,
       "a skinned dialog keeps WM_PAINT from its procedure unless it maps a child that needs it, as the skin does on the systems it stands for"},
      {"Dialog_T*", onEnter,
       "a framework control raises OnEnter and OnExit from its form's focus tracking, and a dialog has no form"},
      {"Dialog_T*", onExit,
       "a framework control raises OnEnter and OnExit from its form's focus tracking, and a dialog has no form"},
      {"Dialog_TcxRadioGroup", onChange,
       "in a dialog neither the sweep's keys nor its clicks choose one of its buttons: keys reach a button through its form's focus, and a dialog has no form"},
      {"Dialog_TJvValidateEdit", onShiftArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Dialog_TJvValidateEdit", onCtrlArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Form_TJvValidateEdit", onShiftArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Form_TJvValidateEdit", onCtrlArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Form_Skinned_TJvValidateEdit", onShiftArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Form_Skinned_TJvValidateEdit", onCtrlArrow,
       "arrow keys move its caret, and with Shift select text: no change"},
      {"Dialog_TcxScrollBar", onShiftArrow,
       "it takes no keys: only the mouse moves it"},
      {"Dialog_TcxScrollBar", onCtrlArrow,
       "it takes no keys: only the mouse moves it"},
      {"Form_TcxScrollBar", onShiftArrow,
       "it takes no keys: only the mouse moves it"},
      {"Form_TcxScrollBar", onCtrlArrow,
       "it takes no keys: only the mouse moves it"},
      {"Dialog_TcxRadioGroup", onShiftArrow,
       "arrow keys held with Shift or Ctrl choose none of its buttons"},
      {"Dialog_TcxRadioGroup", onCtrlArrow,
       "arrow keys held with Shift or Ctrl choose none of its buttons"},
      {"Form_TcxRadioGroup", onShiftArrow,
       "arrow keys held with Shift or Ctrl choose none of its buttons"},
      {"Form_TcxRadioGroup", onCtrlArrow,
       "arrow keys held with Shift or Ctrl choose none of its buttons"},
      {"Dialog_up_down", onShiftArrow,
       "without UDS_ARROWKEYS it takes no keys: a click steps it"},
      {"Dialog_up_down", onCtrlArrow,
       "without UDS_ARROWKEYS it takes no keys: a click steps it"},
      {"Dialog_edit", onShiftClick,
       "a click with a key held places its caret or selects text: no change"},
      {"Dialog_edit", onCtrlClick,
       "a click with a key held places its caret or selects text: no change"},
      {"Dialog_multi_line_edit", onShiftClick,
       "a click with a key held places its caret or selects text: no change"},
      {"Dialog_multi_line_edit", onCtrlClick,
       "a click with a key held places its caret or selects text: no change"},
      {"Form_TcxComboBox", onClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Form_TcxComboBox", onShiftClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Form_TcxComboBox", onCtrlClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Dialog_TcxComboBox", onClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Dialog_TcxComboBox", onShiftClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Dialog_TcxComboBox", onCtrlClick,
       "a click in its text is the inner edit's, not the combo box's, which clicks only when its item changes; the sweep's click opens no list to choose from"},
      {"Dialog_combo_box", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_combo_box", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_drop_down_list", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_drop_down_list", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_owner_drawn_drop_down_list", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_owner_drawn_drop_down_list", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_TJvComboBox", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_TJvComboBox", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_Skinned_TComboBox", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_Skinned_TComboBox", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_Skinned_TJvComboBox", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_Skinned_TJvComboBox", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_TJvComboBox", onShiftClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Form_TJvComboBox", onCtrlClick,
       "a click opens its list, and choosing from the list takes another"},
      {"Dialog_check_box", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_link", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_push_button", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_radio_button", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_static_icon", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_static_text", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_tool_bar", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Dialog_track_bar", onDrawItem,
       "the dialog's skin paints it in its adapter, which asks the dialog for no colours and no drawing"},
      {"Form_Skinned_TPageControl", onDrawItem,
       "the skin's adapter paints the tabs itself"},
      {"Form_Skinned_TTabControl", onDrawItem,
       "the skin's adapter paints the tabs itself"},
      {"Form_Skinned_TToolBar", onDrawItem,
       "the skin's adapter paints the bar itself"},
      {"Dialog_combo_box", onContextKeys,
       "the keys go to the edit inside it, which asks the dialog for the edit's menu, not the combo box's"},
    };
    // Adds a row for each editor in the list, all with the same reason; a further editor of this
    // kind needs only its name above.
    for (const char* name : kInnerEditors) r.push_back({name, onMouseEnter, kInnerEdit});
    for (const char* name : {"Form_Skinned_TComboBox", "Form_TJvComboBox", "Dialog_TJvComboBox", "Form_Skinned_TJvComboBox"})
      r.push_back({name, onSetByCode,
                   "a program's ItemIndex or Text raises no OnChange: the combo box tells only of the user's changes, as "
                   "the one the framework stands for"});
    for (const char* name : {"Form_Skinned_TTabControl", "Form_Skinned_TPageControl"})
      r.push_back({name, onSetByCode,
                   "a program's TabIndex or ActivePageIndex raises no OnChange: the tabs tell only of the user's "
                   "changes, as those of the framework it stands for"});
    r.push_back({"Dialog_TcxComboBox", onRequest,
                 "its list asks OnMeasureItem as it is made for the drop-down, which needs a form: in a dialog it refuses "
                 "to open"});
    return r;
  }();
  return rows;
}

const TUnraised* UnraisedRow(const std::string& Target, THandler Handler) {
  // Returns a row that explains why the handler is not raised, or null when none does. With
  // "Dialog_T*" the first 8 characters are compared, so Dialog_TPanel fits and Dialog_edit does
  // not; without the '*' the whole name has to be equal.
  for (const TUnraised& row : Unraised()) {
    if (row.Handler != Handler) continue;
    const std::string names = row.Targets;
    const bool prefix = !names.empty() && names.back() == '*';
    if (prefix ? Target.compare(0, names.size() - 1, names, 0, names.size() - 1) == 0 : Target == names) return &row;
  }
  return nullptr;
}

void FinishManager() {
  // Frees what is shared between cases, to be called after the last of them. Both pointers become
  // null, so a later PaintWindows or Manager would make them again, and the pump dispatches what
  // the freeing left in the queue.
  rtl::FreeAndNil(gPrint);
  rtl::FreeAndNil(gManager);
  Pump();
}

}  // namespace sequence
