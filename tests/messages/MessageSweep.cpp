/*
 * Sends window messages with edge-case parameters to one receiver at a time and reports crashes of
 * state, exceptions, message boxes and vanished receivers as test failures. A sweep builds a host
 * per message kind, lists the parameter pairs for it, fills the memory they point to just before
 * the send, sends, then paints the host and asks again whether it is skinned. A second pass sends
 * the bare message numbers with 0 and 0 on one host that is rebuilt when a number takes it. Faults
 * met inside the application's own handlers gather in gMet, and the step runner drains that list
 * after each step, so a fault carries the label of the step it came from. The watch that fills
 * gMet must be in place before a sweep starts, and gHost must point to the host before its dialog
 * is created.
 */
#include "tests/messages/MessageSweep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/Header.h"
#include "platform/win/controls/ListView.h"
#include "platform/win/controls/Tooltips.h"
#include "platform/win/controls/TreeView.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sMessages.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acBorderForm.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/acDialogs.h"
#include "skin/windows/acSBUtils.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/messages/MessageTable.h"
#include "tests/sweep/Sweep.h"
#include "tests/sweep/Watchdog.h"

namespace messages {

namespace {

using rtl::Integer;
using sequence::hostDialog;
using sequence::hostForm;
using sequence::hostMDIChild;

// ------------------------------------------------------------ the host

class THost;
// The host that DialogProc hands its messages to. Destruct clears it only when it still points to
// the host being freed, so a newer host keeps its dialog served.
THost* gHost = nullptr;

win::INT_PTR DialogProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

// What a message met that it should not have: exceptions the application
// caught out of messages, and message boxes.
std::vector<std::string> gMet;

// Stands in for the application's message box: it notes the text and answers 1 (IDOK) at once, so
// a sweep never waits for somebody to press a button.
rtl::Integer RecordBox(const std::string& Text, const std::string& Caption, win::UINT) {
  gMet.push_back("message box \"" + Caption + "\": " + Text);
  return 1;
}

// A shown skinned form, MDI child or dialog with the target on it.
class THost : public rtl::TComponent {
 public:
  // Stores the target and creates no window; Make does that as a separate step, so that trouble in
  // it is reported under a label. The component has no owner: whoever holds the pointer frees it.
  explicit THost(const TTarget& ATarget) : rtl::TComponent(nullptr), Target(ATarget) {}

  // Builds the host in a fixed order: the skin manager, then the dialog or form with the target,
  // then the tooltip or menu that needs the form's handle or ownership. It returns nothing on
  // failure; Up tells afterwards whether the receiver exists. The last Pump handles the messages
  // that creation has queued, so they do not mix with the first send.
  void Make() {
    sequence::PrepareManager(Target.Case);
    // The forms' extended borders, for the border's window (until the host
    // goes).
    if (Target.Receiver == rcBorder) sequence::Manager()->SetExtendedBorders(true);
    // Must come before the dialog is created: WM_INITDIALOG arrives while
    // CreateDialogIndirectParamA is still running, and DialogProc finds the host through this
    // pointer alone.
    gHost = this;
    if (Target.Case.Host == hostDialog) {
      Dialog = win::CreateDialogIndirectParamA(nullptr, sequence::DialogTemplate(Target.Case), nullptr, &DialogProc, 0);
      if (Dialog) win::ShowWindow(Dialog, win::SW_SHOW);
    } else {
      MakeForm();
    }
    if (Target.Receiver == rcTooltip && Form) {
      Tooltip = win::CreateWindowExA(win::WS_EX_TOPMOST, win::TOOLTIPS_CLASS, nullptr, win::WS_POPUP, 0, 0, 0, 0,
                                     Form->Handle(), nullptr, nullptr, nullptr);
      win::TOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      // TTF_IDISHWND makes uId a window handle, so the whole form is the tool; TTF_SUBCLASS lets
      // the tooltip watch the form's mouse messages by itself.
      tool.uFlags = win::TTF_IDISHWND | win::TTF_SUBCLASS;
      tool.hwnd = Form->Handle();
      tool.uId = win::UINT_PTR(Form->Handle());
      char text[] = "Tip";
      tool.lpszText = text;
      win::SendMessageA(Tooltip, win::TTM_ADDTOOLA, 0, win::LPARAM(&tool));
    }
    if (Target.Receiver == rcPopupMenu && Form) {
      // Owned by the form, which frees it, so Destruct has no line for it. The caption "-" makes
      // the middle item a separator.
      Popup = rtl::Create<gui::TPopupMenu>(Form);
      for (const char* caption : {"&One", "-", "&Two"}) {
        auto* item = rtl::Create<gui::TMenuItem>(Popup);
        item->SetCaption(caption);
        Popup->Items()->Add(item);
      }
    }
    sequence::Pump();
  }

  // Runs Body while the host's popup menu shows (from a timer of its loop;
  // the menu is closed after it), or at once for another receiver.
  void Run(const std::function<void()>& Body) {
    if (Target.Receiver != rcPopupMenu) {
      Body();
      return;
    }
    // The timer's callback is a plain function pointer and its lambda can capture nothing, so the
    // body and the flag pass through statics. Both are set afresh for each run; inMenu points to
    // the caller's function and must not outlive this call.
    static const std::function<void()>* inMenu = nullptr;
    static bool ran = false;
    inMenu = &Body;
    ran = false;
    win::SetTimer(nullptr, 0, 0, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
      // Killed first, so that the timer does not fire again while the body pumps messages. A timer
      // that comes after the menu has closed finds inMenu null and does nothing, instead of
      // calling a body that is gone.
      win::KillTimer(nullptr, Id);
      if (!inMenu) return;
      ran = true;
      (*inMenu)();
      inMenu = nullptr;
      win::EndMenu();
    });
    // Returns when the menu closes, so the body has run inside this call. The flag is checked
    // afterwards because a menu that closed before the timer came would otherwise pass as a sweep
    // without faults.
    Popup->Popup(120, 120);
    inMenu = nullptr;
    if (!ran) ADD_FAILURE() << Target.Name() << ": the popup menu's loop never ran";
  }

  // Takes the host apart from the outside in: the tooltip before the form that owns it, the child
  // form before its MDI parent, the dialog before the control and panel on it. Freeing one part
  // may free others; Notification has then nulled their pointers, so the later lines skip them.
  // gHost stays set until the queue is pumped, because the dialog procedure still needs it while
  // the dialog is destroyed.
  void Destruct() override {
    if (Tooltip && win::IsWindow(Tooltip)) win::DestroyWindow(Tooltip);
    if (Target.Receiver == rcBorder) sequence::Manager()->SetExtendedBorders(false);
    if (Form) Form->Free();
    if (Parent) Parent->Free();
    if (Dialog && win::IsWindow(Dialog)) win::DestroyWindow(Dialog);
    if (Control) Control->Free();
    if (Panel) Panel->Free();
    sequence::Pump();
    if (gHost == this) gHost = nullptr;
    rtl::TComponent::Destruct();
  }

  // Called when a component that was registered with FreeNotification goes, including one freed by
  // a swept message. Nulling the pointer is what lets Alive report a lost receiver and keeps
  // Destruct from freeing it a second time.
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation != rtl::opRemove) return;
    if (AComponent == Form) Form = nullptr;
    if (AComponent == Parent) Parent = nullptr;
    if (AComponent == Control) Control = nullptr;
    if (AComponent == Panel) Panel = nullptr;
    if (AComponent == Popup) Popup = nullptr;
  }

  // The dialog's own procedure: it puts the target in, and hands a
  // framework control's notifications back to it as a framework parent
  // does.
  win::INT_PTR DialogMessage(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    // The test is whether there is an answer, not whether it is nonzero: an answer of 0 is
    // returned as it is and the message goes no further.
    if (const auto answer = sequence::ReflectToControl(Wnd, Msg, WParam, LParam)) return *answer;
    if (Msg != win::WM_INITDIALOG) return win::FALSE;
    // Set here and not from the creating call's result, which Make has not received yet; the lines
    // below need the handle to place or find the target.
    Dialog = Wnd;
    if (Target.Case.Class) {
      MakeControl(nullptr);
    } else {
      Child = win::GetDlgItem(Dialog, sequence::kTargetId);
      sequence::FillChild(Child);
    }
    return win::TRUE;
  }

  // ---- the receiver
  win::HWND Wnd() const {
    // Looks the receiver's window up anew on each call, since a message may destroy or recreate
    // it. Null means that the window is not there now, and Alive and Send rely on that; rcTarget
    // falls out of the switch to TargetWnd.
    switch (Target.Receiver) {
      case rcApplication:
        return gui::Application->Handle();
      case rcHeader: {
        const win::HWND list = TargetWnd();
        return list ? reinterpret_cast<win::HWND>(win::SendMessageA(list, win::LVM_GETHEADER, 0, 0)) : nullptr;
      }
      case rcTooltip:
        return Tooltip && win::IsWindow(Tooltip) ? Tooltip : nullptr;
      case rcPopupMenu:
        // "#32768" is the system's window class for menus, so this finds a window only while a
        // menu shows. That is why the sends to this receiver have to happen inside Run.
        return win::FindWindowA("#32768", nullptr);
      case rcBorder: {
        // A form keeps its border in the skin provider, a dialog in the adapter of its window. Any
        // missing link, such as no provider, no border yet or no window, ends in null.
        skin::TacBorderForm* border = nullptr;
        if (skin::TsSkinProvider* provider = Provider())
          border = provider->ExtBorder;
        else if (auto* dialog = dynamic_cast<skin::TacDialogWnd*>(skin::GetAdapterOfWindow(Dialog)))
          border = dialog->BorderForm;
        gui::TForm* form = border ? border->AForm : nullptr;
        return form && form->HandleAllocated() ? form->Handle() : nullptr;
      }
      case rcClient:
        return Parent && Parent->HandleAllocated() ? Parent->ClientHandle() : nullptr;
      case rcHost:
        // A form host answers by its own window alone, and the dialog is tried only without a
        // form. HandleAllocated is asked first, so a form that has lost its window counts as
        // absent.
        if (Form) return Form->HandleAllocated() ? Form->Handle() : nullptr;
        return Dialog && win::IsWindow(Dialog) ? Dialog : nullptr;
      case rcTarget:
        break;
    }
    return TargetWnd();
  }

  win::HWND TargetWnd() const {
    // Checked before the control: once the dialog's window is gone the target counts as gone too,
    // even if the control object still exists.
    if (Target.Case.Host == hostDialog && !(Dialog && win::IsWindow(Dialog))) return nullptr;
    // The cast gives null both for no control and for a graphic one. The next line then answers
    // with the plain child window, or with null when there is none.
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control))
      return windowed->HandleAllocated() ? windowed->Handle() : nullptr;
    return Child && win::IsWindow(Child) ? Child : nullptr;
  }

  // A graphic target, which gets its messages by direct dispatch.
  gui::TControl* GraphicTarget() const {
    // Null for a windowed control, for another receiver and after the control was freed. A control
    // given back here has no window of its own, so Wnd is null for it and Send takes the Perform
    // path.
    return Target.Receiver == rcTarget && !dynamic_cast<gui::TWinControl*>(Control) ? Control : nullptr;
  }

  // The control a receiver is (for the records that name one).
  gui::TControl* ReceiverControl() const {
    // Null for a dialog host and for a target that is a plain window without a framework control.
    // The callers then leave the control out of the values or of the class lookup.
    switch (Target.Receiver) {
      case rcTarget:
        return Control;
      case rcHost:
        return Form;
      default:
        return nullptr;
    }
  }

  // A windowed receiver lives as long as its window is found, a graphic one as long as
  // Notification has not nulled its pointer.
  bool Alive() const { return Wnd() || GraphicTarget(); }
  // Whether the host came up: the popup menu's form (the menu shows only
  // while it runs), or the receiver.
  bool Up() const { return Target.Receiver == rcPopupMenu ? Form != nullptr : Alive(); }

  // A window takes the message through SendMessageA, a graphic control through Perform. With
  // neither, the answer is 0, which looks like an ordinary answer, so a caller that must know asks
  // Alive.
  win::LRESULT Send(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    if (win::HWND wnd = Wnd()) return win::SendMessageA(wnd, Msg, WParam, LParam);
    if (gui::TControl* control = GraphicTarget()) return control->Perform(Msg, WParam, LParam);
    return 0;
  }

  // The whole host painted on the screen and printed, and the receiver's
  // window printed as it prints itself.
  void Paint() {
    std::vector<win::HWND> hosts;
    if (Parent && Parent->HandleAllocated()) hosts.push_back(Parent->Handle());
    if (Form && Form->HandleAllocated()) hosts.push_back(Form->Handle());
    if (Dialog && win::IsWindow(Dialog)) hosts.push_back(Dialog);
    // The application window is left out. When the receiver is the host itself, its window is in
    // the list twice.
    if (win::HWND wnd = Wnd(); wnd && Target.Receiver != rcApplication) hosts.push_back(wnd);
    // A graphic control has no window to put in the list; invalidating it makes its parent's
    // window draw it again.
    if (gui::TControl* control = GraphicTarget(); control && control->Parent()) control->Invalidate();
    sequence::PaintWindows(hosts);
  }

  // Takes the first provider among the form's components. Null for a dialog host, which has no
  // form, and once the form is freed.
  skin::TsSkinProvider* Provider() const {
    if (Form)
      for (Integer i = 0; i < Form->ComponentCount(); ++i)
        if (auto* provider = dynamic_cast<skin::TsSkinProvider*>(Form->Components(i))) return provider;
    return nullptr;
  }

  TTarget Target;
  gui::TForm* Form = nullptr;
  gui::TForm* Parent = nullptr;  // of an MDI child
  gui::TControl* Control = nullptr;
  gui::TPanel* Panel = nullptr;  // a graphic control's in a dialog
  win::HWND Dialog = nullptr;
  win::HWND Child = nullptr;
  win::HWND Tooltip = nullptr;
  gui::TPopupMenu* Popup = nullptr;

 private:
  // The MDI parent has to exist before the form takes the child style. The provider and the target
  // are put on the form before it shows. After the pump the adapter, if there is one, is told to
  // take in the controls that are there.
  void MakeForm() {
    if (Target.Case.Host == hostMDIChild) {
      Parent = sequence::MakeMDIParent();
      Parent->FreeNotification(this);
    }
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->FreeNotification(this);
    Form->SetBounds(60, 60, 420, 300);
    Form->SetCaption("Messages");
    rtl::Create<skin::TsSkinProvider>(Form);
    if (Target.Case.Class) MakeControl(Form);
    if (Target.Case.Host == hostMDIChild)
      Form->SetFormStyle(gui::fsMDIChild);  // shows it
    else
      Form->Show();
    sequence::Pump();
    if (skin::TsSkinProvider* provider = Provider(); provider && provider->Adapter) provider->Adapter->AddAllItems(nullptr);
  }

  // The target on the form, or in the dialog (owned by the host).
  void MakeControl(gui::TForm* OnForm) {
    // Panel is filled in by this call when a graphic control needs a parent in a dialog, so it can
    // be registered only afterwards. Both registrations come before the handle is asked for, so
    // that a control lost from then on is noticed.
    Control = sequence::MakeTargetControl(Target.Case, OnForm, OnForm, Dialog, Panel);
    Control->FreeNotification(this);
    if (Panel) Panel->FreeNotification(this);
    // On a form, showing the form brings up the control's window; in a dialog nothing does, so it
    // is asked for here.
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && !OnForm) windowed->HandleNeeded();
  }
};

win::INT_PTR DialogProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  return gHost ? gHost->DialogMessage(Wnd, Msg, WParam, LParam) : win::FALSE;
}

// The standard class a window is of (a framework control's: the class it
// subclasses), "" for another.
std::string StandardClassOf(win::HWND Wnd, gui::TControl* Control) {
  static const char* const kClasses[] = {"Button", "ComboBox", "Edit", "ListBox", "Static", "ScrollBar",
                                         "SysListView32", "SysTreeView32", "SysTabControl32", "ToolbarWindow32",
                                         "msctls_statusbar32", "msctls_updown32", "msctls_trackbar32",
                                         "SysHeader32", "tooltips_class32", "MDIClient", "#32770", "SysLink"};
  // Two passes. The first compares the window's class name exactly, case included. The second is
  // for a framework control registered under its own class name: it looks for the standard class
  // whose window procedure the control calls as its default. A control of class "TButton" that
  // passes its messages on to the "Button" procedure thus gives "Button".
  if (!Wnd) return "";
  char name[64] = {};
  win::GetClassNameA(Wnd, name, sizeof name);
  for (const char* c : kClasses)
    if (std::strcmp(name, c) == 0) return c;
  auto* windowed = dynamic_cast<gui::TWinControl*>(Control);
  if (!windowed) return "";
  for (const char* c : kClasses) {
    win::WNDCLASSA wc{};
    if (win::GetClassInfoA(nullptr, c, &wc) && wc.lpfnWndProc == windowed->DefWndProc()) return c;
  }
  return "";
}

// ------------------------------------------------------------ the values

struct TValue {
  // More than a label for reports: Prepare chooses by this text what to write into the storage. A
  // name changed in ValuesOf must be changed there too, or the value is sent with unfilled memory.
  std::string Name;
  win::LPARAM Value = 0;
};

// The objects the pointers point to, made once and kept for the program.
struct TObjects {
  gui::TPanel* OtherControl = rtl::Create<gui::TPanel>(nullptr);
  gui::TFont* Font = rtl::Create<gui::TFont>();
  gui::TAction* Action = rtl::Create<gui::TAction>(nullptr);
  gui::TPopupMenu* Menu = [] {
    auto* menu = rtl::Create<gui::TPopupMenu>(nullptr);
    auto* item = rtl::Create<gui::TMenuItem>(menu);
    item->SetCaption("Item");
    menu->Items()->Add(item);
    return menu;
  }();
  // Null until a message with a manager parameter first asks for it; ValuesOf creates it then and
  // it is kept.
  skin::TsSkinManager* OtherManager = nullptr;
  gui::TBitmap* Canvas = [] {
    auto* bitmap = rtl::Create<gui::TBitmap>();
    bitmap->SetPixelFormat(gui::pf32bit);
    bitmap->SetSize(40, 40);
    return bitmap;
  }();
};

TObjects& Objects() {
  // Never deleted, so controls and fonts are not destroyed by static cleanup at exit, when the
  // framework beneath them may be gone.
  static TObjects* objects = new TObjects;  // for the program's life
  return *objects;
}

// Answers by comparing instead of subtracting, which could overflow with these values: 1 and 2
// give -1, 3 and 3 give 0, 2 and 1 give 1.
int CompareParams(win::LPARAM A, win::LPARAM B, win::LPARAM) { return A < B ? -1 : A > B; }

// The storage the values of one message point to, zeroed for each send.
struct TStorage {
  static constexpr size_t kSize = 1 << 17;  // more than any 16-bit size a message gives
  // One buffer for each parameter, so that a record in wParam and one in lParam of the same send
  // do not overwrite each other. The typed records below exist once and are shared by both
  // parameters.
  alignas(16) uint8_t Buffer[2][kSize];
  char Empty[2] = {0, 0};
  char Text[6] = {'T', 'e', 'x', 't', 0, 0};  // a list of one, too
  gui::THintInfo Hint;
  skin::TacSectionInfo Section;
  skin::TBgRequest Request;
  win::TVSORTCB Sort;
  win::RECT Rect{};
  win::WINDOWPOS Pos{};
  win::HDLAYOUT Layout{};
};

// A value's name: a number in hex, a pointer by what it points to.
std::string Hex(win::LPARAM V) {
  // Room enough: "0x", sixteen digits and the closing zero take 19 characters. The value is
  // printed as unsigned, so -1 reads 0xffffffffffffffff with 64-bit parameters.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(V));
  return text;
}

// Fourteen values around the edges of 16, 32 and pointer-size integers. Some are alike in their
// low 32 bits only: 0x80000000 and INT32_MIN widened to 0xffffffff80000000 tell code that checks
// half of a parameter from code that checks the whole. 0 stays first, because Sends takes the
// first value as the neutral one.
std::vector<TValue> Numbers() {
  std::vector<TValue> values;
  for (uint64_t v : std::initializer_list<uint64_t>{0, 1, 2, uint64_t(-1), 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                                   0x80000000, 0xFFFFFFFF, uint64_t(int64_t(INT32_MIN)),
                                                   uint64_t(std::numeric_limits<intptr_t>::max()),
                                                   uint64_t(std::numeric_limits<intptr_t>::min())})
    values.push_back({Hex(win::LPARAM(v)), win::LPARAM(v)});
  return values;
}

// Who a case sends to, and the storage of what it sends.
struct TSendContext {
  THost* Host;
  TStorage* Storage;
  int Slot;  // 0: wParam's buffer, 1: lParam's
};

// A tree view's first item, 0 when it holds none.
win::LPARAM FirstTreeItem(THost& Host) {
  return win::LPARAM(Host.Send(win::TVM_GETNEXTITEM, win::TVGN_ROOT, 0));
}

// The values of a parameter. The first is always nil (0). WithRecord: the
// values of a number beside the other parameter's record (small ones: a
// count of records must fit the buffer).
std::vector<TValue> ValuesOf(TParam Param, const TSendContext& C, bool WithRecord) {
  // Several values may share one address and differ only by name: pRecord gives 0, the buffer as
  // "a zeroed record" and the same buffer as "a record with every mask bit". Nothing is written to
  // the storage here; Prepare does it for the value whose turn it is.
  TStorage& s = *C.Storage;
  uint8_t* buffer = s.Buffer[C.Slot];
  const auto at = [](const void* P) { return win::LPARAM(P); };
  std::vector<TValue> values{{"0", 0}};
  const auto add = [&](const char* Name, win::LPARAM V) { values.push_back({Name, V}); };
  switch (Param) {
    case pInt:
      if (WithRecord) return {{"0", 0}, {"1", 1}, {"-1", -1}};
      return Numbers();
    case pCount:
      if (WithRecord) return {{"0", 0}, {"1", 1}, {"2", 2}};
      return Numbers();
    case pTreeItem: {
      std::vector<TValue> numbers = WithRecord ? std::vector<TValue>{{"0", 0}, {"1", 1}, {"-1", -1}} : Numbers();
      // The tree view's special handles are added to the plain numbers, since they are reserved
      // values and not items.
      for (win::HTREEITEM special : {win::TVI_ROOT, win::TVI_FIRST, win::TVI_LAST})
        numbers.push_back({Hex(win::LPARAM(special)), win::LPARAM(special)});
      if (win::LPARAM item = FirstTreeItem(*C.Host)) numbers.push_back({"an item", item});
      return numbers;
    }
    case pRecord:
    case pNotify:
      add("a zeroed record", at(buffer));
      add("a record with every mask bit", at(buffer));
      break;
    case pZeroed:
      add("a zeroed record", at(buffer));
      break;
    case pItemRecord:
      add("a zeroed record", at(buffer));
      if (FirstTreeItem(*C.Host)) add("a record naming an item", at(buffer));
      break;
    case pText:
      add("empty text", at(s.Empty));
      add("a text", at(s.Text));
      break;
    case pControl:
      if (gui::TControl* self = C.Host->ReceiverControl()) add("the control itself", at(self));
      add("another control", at(Objects().OtherControl));
      break;
    case pManager:
      add("its manager", at(sequence::Manager()));
      if (!Objects().OtherManager) Objects().OtherManager = rtl::Create<skin::TsSkinManager>(nullptr);
      add("another manager", at(Objects().OtherManager));
      break;
    case pMenuItem:
      add("a menu item", at(Objects().Menu->Items()->Items(0)));
      break;
    case pFont:
      add("a font", at(Objects().Font));
      break;
    case pAction:
      add("an action", at(Objects().Action));
      break;
    case pHintInfo:
      add("a hint record", at(&s.Hint));
      break;
    case pSectionInfo:
      add("a section record", at(&s.Section));
      add("a record naming a section", at(&s.Section));
      add("a record naming no section", at(&s.Section));
      break;
    case pBgRequest:
      add("a background request", at(&s.Request));
      add("a request to fill no device", at(&s.Request));
      add("a request to fill a device", at(&s.Request));
      break;
    case pCompare:
      add("a compare function", at(reinterpret_cast<void*>(&CompareParams)));
      break;
    case pSortRecord:
      add("a sort record without its function", at(&s.Sort));
      add("a sort record", at(&s.Sort));
      break;
    case pLayout:
      add("a layout record without its parts", at(&s.Layout));
      add("a layout record", at(&s.Layout));
      break;
  }
  // Appended last and in the order of NotificationCodes, because Sends pairs names with codes by
  // counting.
  if (Param == pNotify)
    for (win::UINT code : NotificationCodes()) values.push_back({"a notification " + std::to_string(int(code)), at(buffer)});
  return values;
}

// Fills what a value points to, as its name says, just before it is sent.
void Prepare(const TValue& V, win::UINT Code, const TSendContext& C) {
  TStorage& s = *C.Storage;
  uint8_t* buffer = s.Buffer[C.Slot];
  // A value outside the buffer is either a typed record, known by words in its name, or needs no
  // filling: a number, a text or an object matches none of the names and is left alone.
  if (V.Value != win::LPARAM(buffer)) {
    if (V.Name == "a hint record") {
      s.Hint = gui::THintInfo{};
      s.Hint.HintControl = C.Host->ReceiverControl();
    } else if (V.Name.find("section") != std::string::npos) {
      s.Section = skin::TacSectionInfo{};
      if (V.Name == "a record naming a section") s.Section.SectionName = "BUTTON";
      if (V.Name == "a record naming no section") s.Section.SectionName = "NO SUCH SECTION";
    } else if (V.Name.find("request") != std::string::npos) {
      s.Request = skin::TBgRequest{};
      s.Request.Rect = {0, 0, 20, 20};
      // Of the three requests, "a background request" leaves Fill off, "a request to fill no
      // device" sets it and keeps the default DC, and "a request to fill a device" also gets the
      // bitmap's DC.
      s.Request.Fill = V.Name != "a background request";
      if (V.Name == "a request to fill a device") s.Request.DC = Objects().Canvas->Canvas()->Handle();
    } else if (V.Name.find("sort record") != std::string::npos) {
      s.Sort = win::TVSORTCB{};
      if (V.Name == "a sort record") s.Sort.lpfnCompare = &CompareParams;
    } else if (V.Name.find("layout") != std::string::npos) {
      s.Layout = win::HDLAYOUT{};
      s.Rect = {0, 0, 200, 100};
      s.Pos = win::WINDOWPOS{};
      // The layout points to Rect and Pos in the same storage, which were reset just above;
      // without this line both of its pointers stay null.
      if (V.Name == "a layout record") s.Layout = win::HDLAYOUT{&s.Rect, &s.Pos};
    }
    return;
  }
  // The whole buffer is cleared each time, because the message sent before may have written its
  // answer into it.
  std::memset(buffer, 0, TStorage::kSize);
  // The first four bytes are where records such as LVITEM and TVITEM keep their mask. The rest
  // stays 0, so the receiver is asked for each field while the pointers in the record are null.
  if (V.Name == "a record with every mask bit") std::memset(buffer, 0xFF, 4);
  if (V.Name == "a record naming an item") {
    // Asked for again at each send, since an earlier one may have deleted the item. The handle
    // goes to the start of the record, where TVM_GETITEMRECT expects it.
    const win::LPARAM item = FirstTreeItem(*C.Host);
    std::memcpy(buffer, &item, sizeof item);
  }
  if (V.Name.rfind("a notification", 0) == 0) {
    auto* header = reinterpret_cast<win::NMHDR*>(buffer);
    // The notification claims to come from the receiver itself, with its own control id, as one
    // reflected by a parent would.
    header->hwndFrom = C.Host->Wnd();
    header->idFrom = win::UINT_PTR(win::GetDlgCtrlID(header->hwndFrom));
    header->code = Code;
  }
}

// ------------------------------------------------------------ the sends

struct TSend {
  TValue W, L;
  // 0 for a send whose lParam is not a notification; Prepare reads it only for a value named as
  // one.
  win::UINT Code = 0;  // of a notification record
};

// "CM_HINTSHOW", "SM_NOREGION", "skin command 34".
std::string KindName(const TMessageKind& Kind) {
  // Commands are named by number, other kinds by the name after its last "::", so
  // "skin::SM_NOREGION" gives "SM_NOREGION". SweepMessage compares its argument with this text.
  if (Kind.Command >= 0) return "skin command " + std::to_string(Kind.Command);
  const std::string name = Kind.Name;
  const size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

// Whether the receiver's class is the kind's own (or the kind belongs to
// every window).
bool OwnClass(const TMessageKind& Kind, const std::string& ReceiverClass) {
  return !Kind.Class || ReceiverClass == Kind.Class;
}

// Joins the two value lists without their full product. Each wParam value goes once with lParam 0,
// then each further lParam value goes with the small wParam list. For a number beside a record
// that is 14 sends plus 2 records times 3 numbers, 20 in all. A message of another class gets the
// single pair 0 and 0.
std::vector<TSend> Sends(const TMessageKind& Kind, const TSendContext& W, const TSendContext& L, bool Own) {
  if (!Own) return {{{"0", 0}, {"0", 0}}};
  std::vector<TValue> ws, wsWithRecord;
  if (Kind.Command >= 0) {
    // The sub-parameter is packed into wParam with the command, so wParam has these four values
    // whatever lParam is.
    for (uint16_t sub : {0, 1, 2, 0xFFFF}) {
      const auto w = win::LPARAM(skin::SkinCommandWParam(skin::TSkinCommand(Kind.Command), sub));
      ws.push_back({"command " + std::to_string(Kind.Command) + " sub " + std::to_string(sub), w});
    }
    wsWithRecord = ws;
  } else {
    ws = ValuesOf(Kind.W, W, false);
    wsWithRecord = ValuesOf(Kind.W, W, true);
  }
  const std::vector<TValue> ls = ValuesOf(Kind.L, L, false);
  std::vector<TSend> sends;
  for (const TValue& w : ws) sends.push_back({w, ls[0]});
  size_t codes = 0;
  for (size_t i = 1; i < ls.size(); ++i) {
    const bool notification = ls[i].Name.rfind("a notification", 0) == 0;
    // The counter moves on only at a notification, so the first notification name meets the first
    // code however many records stand before it in the list.
    const win::UINT code = notification ? NotificationCodes()[codes++] : 0;
    for (const TValue& w : wsWithRecord) sends.push_back({w, ls[i], code});
  }
  return sends;
}

// Whether a message frees its receiver as it is meant to: a form's
// release.
bool Frees(const TMessageKind& Kind, const TTarget& Target) {
  return Kind.Msg == win::CM_RELEASE && Target.Receiver == rcHost && Target.Case.Host != hostDialog;
}

class TSweep {
 public:
  // The storage goes on the heap, as its two buffers alone take 262144 bytes. It is not cleared
  // here; Prepare fills what a send uses.
  explicit TSweep(const TTarget& ATarget) : Target(ATarget), Storage(new TStorage) {}

  // One message kind, on a host of its own.
  void SweepKind(const TMessageKind& Kind, TFigures& Figures) {
    // Another class's own message reaches the receiver with 0 and 0 in the
    // pass over the numbers.
    if (ReceiverClassKnown && !OwnClass(Kind, ReceiverClass)) return;
    const std::string label = Target.Name() + " " + KindName(Kind);
    // A fresh host for each kind, so that what one message changed or broke does not show under
    // the name of the next.
    auto host = Make(label);
    if (!host) return;
    host->Run([&] {
      const std::string receiverClass = StandardClassOf(host->Wnd(), host->ReceiverControl());
      // The class can be read only from a live window, so the first host supplies it for the whole
      // sweep. From then on, kinds of another class are skipped before a host is made.
      if (!ReceiverClassKnown) {
        ReceiverClass = receiverClass;
        ReceiverClassKnown = true;
      }
      // The answer before the sends, kept to be compared after painting: a message may leave the
      // receiver alive but without its skin.
      const win::LRESULT skinned = host->Send(skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scIsSkinned), 0);
      const TSendContext w{host.get(), Storage.get(), 0}, l{host.get(), Storage.get(), 1};
      ++Figures.Messages;
      for (const TSend& send : Sends(Kind, w, l, OwnClass(Kind, receiverClass))) {
        const std::string sent = label + " wParam " + send.W.Name + ", lParam " + send.L.Name;
        Step(sent, [&] {
          Prepare(send.W, send.Code, w);
          Prepare(send.L, send.Code, l);
          host->Send(Kind.Msg, win::WPARAM(send.W.Value), send.L.Value);
        });
        ++Figures.Sends;
        // Checked after each send, so that the failure names the send that did it and nothing more
        // goes to a lost receiver. The return leaves the body, painting included; the host is
        // still freed below.
        if (!host->Alive()) {
          if (!Frees(Kind, Target)) ADD_FAILURE() << sent << ": the receiver is gone";
          return;
        }
      }
      Step(label + ": paint and answer", [&] {
        host->Paint();
        if (!host->Alive()) {
          ADD_FAILURE() << label << ": the receiver is gone after it painted";
          return;
        }
        const win::LRESULT now = host->Send(skin::SkinCommandMessage, skin::SkinCommandWParam(skin::scIsSkinned), 0);
        // The skin removed, or a section the skin has not, may leave a
        // control unskinned.
        const bool unskins = Kind.Command == skin::scSkinRemoved || Kind.Command == skin::scSetSection;
        if (now != skinned && !unskins)
          ADD_FAILURE() << label << ": answers the skin command 7 with " << now << ", not " << skinned;
      });
    });
    Free(host, label);
  }

  // Every number of the ranges with wParam and lParam 0, on one host
  // (made again when a number took it).
  void SweepNumbers(TFigures& Figures) {
    const std::string label = Target.Name() + " numbers";
    std::vector<win::UINT> numbers;
    for (const TRange& range : NumberRanges())
      for (win::UINT msg = range.First; msg <= range.Last; ++msg)
        if (!Frees({"", msg}, Target)) numbers.push_back(msg);
    // The position lives outside the host's scope. When a number takes the receiver, the body
    // returns, the host is freed and the loop makes another for the numbers that remain.
    for (size_t next = 0; next < numbers.size();) {
      auto host = Make(label);
      if (!host) return;
      host->Run([&] {
        while (next < numbers.size()) {
          // Moved on before the send, so a number that destroys the receiver is not sent again to
          // the next host: if the fifth does it, the new host starts with the sixth.
          const win::UINT msg = numbers[next++];
          const std::string sent = label + " " + Hex(win::LPARAM(msg)) + " with 0 and 0";
          Step(sent, [&] { host->Send(msg, 0, 0); });
          ++Figures.Sends;
          if (!host->Alive()) {
            ADD_FAILURE() << sent << ": the receiver is gone";
            return;
          }
        }
        Step(label + ": paint", [&] { host->Paint(); });
      });
      Free(host, label);
    }
  }

 private:
  // Gives an empty pointer, with the failure already reported, when the receiver did not come up;
  // callers have to test it before use.
  rtl::TOwnedPtr<THost> Make(const std::string& Label) {
    rtl::TOwnedPtr<THost> host = rtl::CreateOwned<THost>(Target);
    Step(Label + ": make the host", [&] { host->Make(); });
    if (host->Up()) return host;
    ADD_FAILURE() << Label << ": the host did not come up";
    return {};
  }

  // Resets the pointer inside a step instead of leaving it to the end of the scope, so that faults
  // during destruction are reported with a label.
  void Free(rtl::TOwnedPtr<THost>& Host, const std::string& Label) {
    Step(Label + ": free the host", [&] { Host.reset(); });
  }

  // Runs one step under the watchdog; an exception out of it, or one the
  // application caught, or a message box, is a finding.
  template <class F>
  void Step(const std::string& Label, F&& Body) {
    // Set before the body runs, so that a step that hangs or crashes is already named.
    sweep::SetCaseLabel(Label);
    try {
      Body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << Label << ": exception " << e.what();
    }
    // Exceptions the application caught and boxes it tried to show do not reach the catch above;
    // they wait in gMet. Clearing the list keeps them from being reported for the next step as
    // well.
    for (const std::string& m : gMet) ADD_FAILURE() << Label << ": " << m;
    gMet.clear();
  }

  TTarget Target;
  std::unique_ptr<TStorage> Storage;
  std::string ReceiverClass;
  // A separate flag, because an empty class name is a valid result: it means that the receiver is
  // of none of the standard classes.
  bool ReceiverClassKnown = false;
};

// What a step meets through the application: its exceptions and message
// boxes, and message forms shown (closed at once).
struct TWatch : rtl::TObject {
  // Installs hooks that hold for the whole process, one of them bound to this object. The
  // destructor takes them out again, so only one watch may exist at a time.
  TWatch() {
    gui::MessageBoxProc = &RecordBox;
    gui::Application->SetOnException(gui::TExceptionEvent(this, &TWatch::OnException));
    win::display::Headless().SetShowHook(
        [](win::display::TSurfaceId, const std::string& Class, const std::string& Caption) {
          if (Class != "TMessageForm") return;
          gMet.push_back("message form shown: \"" + Caption + "\"");
          // The form runs its own loop and would wait for an answer; Escape closes it and the send
          // returns.
          win::display::Headless().InjectKey(win::VK_ESCAPE);
        });
  }
  ~TWatch() override {
    win::display::Headless().SetShowHook(nullptr);
    gui::Application->SetOnException({});
    gui::MessageBoxProc = nullptr;
  }
  void OnException(rtl::TObject*, const rtl::Exception& E) { gMet.push_back("exception: " + E.Message); }
};

}  // namespace

std::string TTarget::Name() const {
  // Findings refers to targets by these texts, such as "Form_host" and "Form_border", so a changed
  // name has to be changed there as well.
  switch (Receiver) {
    case rcTarget:
      return Case.Name();
    case rcHost:
      return Case.Host == hostForm ? "Form_host" : Case.Host == hostMDIChild ? "MDIChild_host" : "Dialog_host";
    case rcClient:
      return "MDIChild_client";
    case rcApplication:
      return "Application";
    case rcHeader:
      return Case.Name() + "_header";
    case rcTooltip:
      return "Form_tooltip";
    case rcPopupMenu:
      return "Form_popup_menu";
    case rcBorder:
      return Case.Host == hostDialog ? "Dialog_border" : "Form_border";
  }
  return "";
}

// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// object's bytes.
void PrintTo(const TTarget& Target, std::ostream* Out) { *Out << Target.Name(); }

std::vector<TTarget> Targets() {
  std::vector<TTarget> targets;
  for (const sequence::TTarget& t : sequence::Targets()) targets.push_back({t});
  // The hosts themselves, with a plain button on them (a push button in
  // the dialog), and the application window.
  for (const sequence::TTarget& t : sequence::Targets()) {
    // Picks the plain button that the host receivers are built around. Each one on a form adds
    // five targets (host, application, tooltip, popup menu, border), on an MDI child two (host,
    // client) and in a dialog two (host, border).
    const bool button = t.Class ? std::string(t.Class->ClassName()) == "TButton" && t.AdapterKind >= 0
                                : t.WindowClass == "Button" && t.Label == "push button";
    if (!button) continue;
    targets.push_back({t, rcHost});
    if (t.Host == hostMDIChild) targets.push_back({t, rcClient});
    if (t.Host == hostDialog) targets.push_back({t, rcBorder});
    if (t.Host != hostForm) continue;
    for (TReceiver r : {rcApplication, rcTooltip, rcPopupMenu, rcBorder}) targets.push_back({t, r});
  }
  // The header of a list view in a dialog.
  for (const sequence::TTarget& t : sequence::Targets())
    if (!t.Class && t.WindowClass == "SysListView32") targets.push_back({t, rcHeader});
  return targets;
}

TFigures SweepTarget(const TTarget& Target) {
  TFigures figures;
  // Declared before the sweep, so it is destroyed after it and still records what the sweep meets
  // to its end.
  TWatch watch;
  TSweep sweep(Target);
  for (const TMessageKind& kind : MessageKinds()) sweep.SweepKind(kind, figures);
  sweep.SweepNumbers(figures);
  return figures;
}

// Runs one kind by the name KindName gives it. The sweep is new and does not know the receiver's
// class yet, so even another class's message is sent, once, with 0 and 0. An unknown name is a
// failure, so a misspelt one does not pass unnoticed.
void SweepMessage(const TTarget& Target, const std::string& Message) {
  TFigures figures;
  TWatch watch;
  TSweep sweep(Target);
  for (const TMessageKind& kind : MessageKinds())
    if (KindName(kind) == Message) {
      sweep.SweepKind(kind, figures);
      return;
    }
  ADD_FAILURE() << "no message " << Message;
}

// Each fault the sweep found, with the case that showed it (the normal
// build crashed where it says so; the rest showed under the sanitizers).
const std::vector<TFinding>& Findings() {
  // Each row holds a target's name, a message as KindName writes it (without its scope, or "skin
  // command" and a number) and the fault in words. SweepMessage matches the message text whole.
  static const std::vector<TFinding> findings = {
      {"Form_Skinned_TPanel", "skin command 34",
       "the window adapters' base wrote the answer to a background request through lParam 0 (crashed)"},
      {"Form_Skinned_TTabControl", "skin command 34",
       "the common receiver, which the tab control's adapter hands its background requests, wrote through lParam 0 "
       "(crashed)"},
      {"Form_TJvXPButton", "CM_HINTSHOW",
       "the controls' extension bases read the hint record of CM_HINTSHOW when none was given (crashed)"},
      {"Form_Skinned_TListBox", "CN_DRAWITEM", "an owner-drawn list or combo box drew from no item record (crashed)"},
      {"Form_Skinned_TStatusBar", "CN_DRAWITEM", "the status bar drew a panel from no item record (crashed)"},
      {"Form_Skinned_TTabControl", "CN_DRAWITEM", "the tab control drew a tab from no item record (crashed)"},
      {"Form_TcxRadioButton", "CN_DRAWITEM", "the editors' radio button drew from no item record (crashed)"},
      {"Form_Skinned_TListView", "CN_NOTIFY", "the list view read a notification that was not there (crashed)"},
      {"Form_Skinned_TTreeView", "CN_NOTIFY", "the tree view read a notification that was not there (crashed)"},
      {"Form_Skinned_TToolBar", "CN_NOTIFY", "the tool bar read a notification that was not there (crashed)"},
      {"Form_host", "CM_ACTIONUPDATE", "a form offered no action to each of its controls, which read it (crashed)"},
      {"Dialog_combo_box", "WM_WINDOWPOSCHANGING", "the combo box read a window position that was not there (crashed)"},
      {"MDIChild_host", "WM_GETMINMAXINFO",
       "an MDI child's default procedure filled a size record that was not there (crashed)"},
      {"Dialog_list_view", "LVM_GETNEXTITEM",
       "a start index of 0x7FFFFFFF ran past the largest int and the list view read before its items (crashed)"},
      {"Form_TJvSpeedButton", "CM_JVBUTTONPRESSED",
       "a speed button asked a sender that was not there, or was no speed button, whether it was down (crashed)"},
      {"Form_Skinned_TButton", "CM_PARENTFONTCHANGED",
       "a control took a font that was not there, and the framework's exception came out of the message"},
      {"Dialog_list_box", "LB_INITSTORAGE",
       "the list box reserved as many items as the caller asked, and a count of 2^31 or more came out as an "
       "exception"},
      {"Form_Skinned_TStatusBar", "SB_SETMINHEIGHT", "the status bar added its borders to a height of 2^31 - 1"},
      {"Form_TxpPanel", "WM_NCCALCSIZE", "the panel took the rectangle of a size record that was not there"},
      {"Form_Skinned_TToolBar", "WM_NCCALCSIZE", "the tool bar took the rectangle of a size record that was not there"},
      {"Dialog_tab_control", "TCM_SETMINTABWIDTH", "the tab control laid out tabs 2^31 - 1 wide past the largest int"},
      {"Dialog_list_view", "LVM_GETITEMSTATE",
       "the list view checked the index's low 32 bits and read the item of the whole 64"},
      {"Dialog_tool_bar", "TB_SETCMDID", "the tool bar checked the index's low 32 bits and wrote the button of the whole 64"},
      {"Dialog_tool_bar", "TB_SETINDENT", "the tool bar laid out its buttons after an indent of 2^31 - 1"},
      {"Dialog_track_bar", "TBM_SETRANGEMIN", "the track bar took the width of a range from -2^31 past the largest int"},
      {"Dialog_tree_view", "TVM_SETITEMHEIGHT", "the tree view rounded an item height of 2^31 - 1 up past the largest int"},
      {"Form_Skinned_TListBox", "LB_SETHORIZONTALEXTENT", "the list box's scroll range ran below -2^31 for a negative extent"},
      {"Form_border", "CM_RELEASE",
       "the extended border's window was freed by the framework's release, and its owner freed it again (crashed)"},
      {"Form_border", "CM_RECREATEWND", "the extended border's window was destroyed and never made again"},
  };
  return findings;
}

void PrintTo(const TFinding& Finding, std::ostream* Out) {
  *Out << Finding.Target << " " << Finding.Message << ": " << Finding.Fault;
}

}  // namespace messages
