// TApplication, TScreen, the hint window, and the unit's start-up.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/framework/ControlsInternal.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/controls/MDIClient.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"

// Runs the message loop of a GUI program and holds what its windows share: main form, mouse and
// hint state, form lists, cursors and system fonts. Run takes messages through ProcessMessage,
// which puts them past the hint, MDI and key checks before dispatching, and turns to Idle when the
// queue is empty. Hints pass from HintMouseMessage to a timer on the application's window, then
// through WndProc to ActivateHint, which fills and shows a THintWindow. InitializeForms creates
// Screen before Application, and FinalizeForms frees them in the opposite order, so Screen
// outlives the forms the application owns.
RTL_IMPLEMENT_CLASS(gui::TApplication)
RTL_IMPLEMENT_CLASS(gui::TScreen)
RTL_IMPLEMENT_CLASS(gui::THintWindow)

namespace gui {

using namespace win;

// Null before InitializeForms and again after DoneApplication, so code that can run at either end
// tests it first.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;
// The default only: ActivateHint copies it into THintInfo, where a CM_HINTSHOW or OnShowHint
// handler can choose another class for a single hint.
THintWindowClass HintWindowClass = &THintWindow::StaticClass();

// WM_WININICHANGE and WM_SETTINGCHANGE are the same message number, so this accepts what WndProc
// handles under the newer name. LParam is a pointer to the section name and may be null, hence the
// test before strcmp.
bool IsIntlSettingsChange(const TMessage& Message) {
  return Message.Msg == WM_WININICHANGE && Message.WParam == 0 && Message.LParam &&
         std::strcmp(reinterpret_cast<const char*>(Message.LParam), "intl") == 0;
}

namespace {

// Serves until another procedure is put into MessageBoxProc. It ignores the flags, does not wait,
// and gives the same answer whatever buttons were asked for.
Integer StandardErrorMessageBox(const std::string& Text, const std::string& Caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
  return 1;  // IDOK
}

// WndProc compares the WParam of WM_TIMER with this id; other timers on the window go to the
// default procedure.
constexpr UINT_PTR kHintTimer = 1;
// Values of FHintTimerMode. Zero there means that no hint timer runs, so a new mode must not be 0.
constexpr int kHintShow = 1, kHintHide = 2;

// readlink writes no terminating zero, so the string is built from the returned length. On failure
// the result is empty, and the title derived from it is empty too.
std::string ExecutableName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

}  // namespace

// May be set to null; TApplication::MessageBox then shows nothing and returns 0.
TMessageBoxProc MessageBoxProc = &StandardErrorMessageBox;

// The part for the popup window: "Save|Saves the file" gives "Save". A hint that starts with the
// bar gives an empty string, and ActivateHint then shows no window.
std::string GetShortHint(const std::string& Hint) {
  const size_t bar = Hint.find('|');
  return bar == std::string::npos ? Hint : Hint.substr(0, bar);
}

// The part for Application's Hint: "Save|Saves the file" gives "Saves the file". Only the first
// bar divides, so later ones stay in the text; without a bar both functions return the whole hint.
std::string GetLongHint(const std::string& Hint) {
  const size_t bar = Hint.find('|');
  return bar == std::string::npos ? Hint : Hint.substr(bar + 1);
}

// ---------------------------------------------------------------- TApplication

void TApplication::Construct() {
  inherited::Construct();
  FIcon = rtl::Create<TIcon>();
  FExeName = ExecutableName();
  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is kept.
  // "/opt/demo.bin" becomes "demo.bin" here and "demo" after the next step.
  std::string base = FExeName.substr(FExeName.find_last_of('/') + 1);
  const size_t dot = base.rfind('.');
  // A dot in first place is part of the name, not the start of an extension: ".demo" stays as it
  // is.
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  FTitle = base;
}

void TApplication::Destruct() {
  // Set before anything is torn down, so mouse messages that arrive meanwhile leave
  // HintMouseMessage at once and start no new hint.
  FShowHint = false;
  CancelHint();
  Destroying();
  DestroyComponents();
  // The hint window has the application as owner, so DestroyComponents may have freed it already;
  // Notification has then set the field to nil.
  if (FHintWindow) rtl::FreeAndNil(FHintWindow);
  if (FHandle) {
    HWND h = FHandle;
    FHandle = nullptr;
    DestroyWindow(h);
  }
  // Freed only after DestroyWindow, which still sends messages through this window procedure.
  if (FObjectInstance) FreeObjectInstance(FObjectInstance);
  FObjectInstance = nullptr;
  rtl::FreeAndNil(FIcon);
  inherited::Destruct();
}

// Makes the application's own window once; further calls return at once. It is a popup of size
// zero at the middle of the screen, created without WS_VISIBLE, and serves to receive messages and
// carry the title.
void TApplication::CreateHandle() {
  if (FHandle) return;
  WNDCLASSA wc;
  // The class stays registered for the process, so a later window finds it and must not register
  // it again.
  if (!GetClassInfoA(nullptr, "TApplication", &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "TApplication";
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
  }
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  FHandle = CreateWindowExA(0, "TApplication", FTitle.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, cx / 2, cy / 2, 0, 0,
                            nullptr, nullptr, nullptr, nullptr);
  // The window is created with DefWindowProcA and redirected afterwards, so the messages of its
  // creation do not reach WndProc, and FHandle is already set for those that do.
  FObjectInstance = MakeObjectInstance(TWndMethod(this, &TApplication::WndProc));
  SetWindowLongPtrA(FHandle, GWLP_WNDPROC, LONG_PTR(FObjectInstance));
}

// Creates the window on demand. Code that must not bring one into being reads FHandle instead, as
// StopHintTimer and SetTitle do.
HWND TApplication::Handle() {
  CreateHandle();
  return FHandle;
}

void TApplication::Initialize() { CreateHandle(); }

// Once the window exists its text counts, so a title changed by a message straight to the window
// is seen as well. FTitle serves only until then.
std::string TApplication::Title() const {
  if (FHandle) return GetWindowTextString(FHandle);
  return FTitle;
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  if (FHandle) SetWindowTextA(FHandle, Value.c_str());
}

// Inserted at the front, so the hook added last is asked first.
void TApplication::HookMainWindow(const TWindowHook& Hook) { FWindowHooks.insert(FWindowHooks.begin(), Hook); }

// Removes one entry only, the most recent of equal hooks; a hook that is not listed is ignored.
void TApplication::UnhookMainWindow(const TWindowHook& Hook) {
  auto it = std::find(FWindowHooks.begin(), FWindowHooks.end(), Hook);
  if (it != FWindowHooks.end()) FWindowHooks.erase(it);
}

// Procedure of the application's window. A hook that returns true ends the handling, with
// Message.Result as the hook left it. Exceptions are reported here and do not pass on into the
// code that sent the message.
void TApplication::WndProc(TMessage& Message) {
  try {
    // A copy, because a hook may add or remove hooks while it runs, which would invalidate the
    // iteration over FWindowHooks.
    const std::vector<TWindowHook> hooks = FWindowHooks;
    for (const TWindowHook& h : hooks)
      if (h(Message)) return;
    auto defaultProc = [&] { Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam); };
    switch (Message.Msg) {
      case WM_ACTIVATEAPP:
        // The default handling comes first, and the event is posted rather than called: OnActivate
        // and OnDeactivate then run from the message loop, after the switch between applications
        // has been dealt with.
        defaultProc();
        FActive = Message.WParam != 0;
        PostMessageA(FHandle, FActive ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
        return;
      case CM_ACTIVATE:
        if (FOnActivate) FOnActivate(this);
        return;
      case CM_DEACTIVATE:
        if (FOnDeactivate) FOnDeactivate(this);
        return;
      case WM_TIMER:
        if (Message.WParam == kHintTimer) {
          HintTimerExpired();
          return;
        }
        break;
      // Closing the application's window means closing the main form, which can refuse. The
      // default procedure is not called, as it would destroy this window.
      case WM_CLOSE:
        if (FMainForm) FMainForm->Close();
        return;
      case WM_SYSCOMMAND:
        // The system uses the low four bits of WParam for itself, so they are masked off before
        // comparing: 0xF022 & 0xFFF0 is 0xF020, SC_MINIMIZE.
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE) {
          Minimize();
          return;
        }
        if ((Message.WParam & 0xFFF0) == SC_RESTORE) {
          Restore();
          return;
        }
        break;
      case WM_SETTINGCHANGE:
        // The fonts are read again on any settings change, the format settings only when the
        // change names the "intl" section.
        if (Screen) Screen->ResetFonts();
        if (FUpdateFormatSettings && IsIntlSettingsChange(Message)) rtl::GetFormatSettings();
        break;
      case WM_QUERYENDSESSION:
        // A nonzero answer agrees to the end of the session.
        Message.Result = 1;
        return;
      case CM_ACTIONEXECUTE:
      case CM_ACTIONUPDATE:
        // LParam carries the action itself, so the message has to be sent, not posted, for the
        // result to get back. Nonzero means that a form handled it.
        Message.Result = DispatchAction(Message.Msg == CM_ACTIONEXECUTE, reinterpret_cast<TBasicAction*>(Message.LParam));
        return;
    }
    defaultProc();
  } catch (...) {
    HandleException(this);
  }
}

// It is the main form's window that is minimized, not the application's. HandleAllocated keeps the
// call from creating a window just for this; OnMinimize fires in either case.
void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  if (FOnMinimize) FOnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_RESTORE);
  if (FOnRestore) FOnRestore(this);
}

void TApplication::BringToFront() {
  if (FMainForm && FMainForm->HandleAllocated()) {
    // With a dialog open over the main form this gives the dialog, so the window that can take
    // input comes forward. A hidden or disabled one is left alone.
    HWND last = GetLastActivePopup(FMainForm->Handle());
    if (last && IsWindowVisible(last) && IsWindowEnabled(last)) SetForegroundWindow(last);
  }
}

// Creates a component owned by the application and hands it to SetReference. The reference is
// offered through FCreatingReference while the constructor runs, so that a form can be reached
// through its variable before its creation has finished.
void TApplication::CreateForm(rtl::TClass InstanceClass, const std::function<void(TComponent*)>& SetReference) {
  // Checked before anything is changed, so a nil class or one without a factory leaves no pending
  // reference behind.
  if (!InstanceClass || !InstanceClass->Factory())
    throw rtl::EInvalidOperation(std::string("Cannot create an instance of ") +
                                 (InstanceClass ? InstanceClass->ClassName() : "nil"));
  FCreatingReference = SetReference;
  // Runs only when construction raises: the pending reference is dropped and the caller's variable
  // set back to nil, as it may already point to the object that failed.
  rtl::TFinally unset([&] {
    FCreatingReference = nullptr;
    if (SetReference) SetReference(nullptr);
  });
  rtl::TObject* obj = InstanceClass->NewInstance(this);
  unset.Dismiss();
  auto* instance = dynamic_cast<TComponent*>(obj);
  // Still being set shows that the reference was not taken during construction, so it is delivered
  // now.
  if (FCreatingReference) {
    // Not a form: nothing took the reference while it was made.
    FCreatingReference = nullptr;
    if (SetReference) SetReference(instance);
  }
  // The first TForm created becomes the main form, and later ones leave it alone. FMainForm is
  // assigned after the window exists, so a failure in HandleNeeded does not leave a main form
  // without one.
  if (!FMainForm && instance && instance->Is<TForm>()) {
    auto* form = static_cast<TForm*>(instance);
    form->HandleNeeded();
    FMainForm = form;
  }
}

void TApplication::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  // What it owns is told first; a handler there may free it.
  const rtl::TObjectWatch notified(this);
  inherited::Notification(AComponent, Operation);
  if (!notified.Alive()) return;
  if (Operation != rtl::opRemove) return;
  // These fields do not own what they point to. ActivateHint relies on FHintWindow going nil here
  // when a handler frees the hint window.
  if (AComponent == FMainForm) FMainForm = nullptr;
  if (AComponent == FHintWindow) FHintWindow = nullptr;
}

// Loops until FTerminate is set. The test comes last, so at least one message or idle pass is
// handled even if Terminate was called before. Without a main form it returns at once.
void TApplication::Run() {
  FRunning = true;
  rtl::TFinally ran([this] { FRunning = false; });
  if (!FMainForm) return;
  if (FShowMainForm) FMainForm->SetVisible(true);
  do {
    try {
      HandleMessage();
    } catch (...) {
      // Caught inside the loop, so an error in one handler is reported and the program goes on
      // with the next message.
      HandleException(this);
    }
  } while (!FTerminate);
}

void TApplication::Terminate() {
  // Posts WM_QUIT once: when the flag is already set, by an earlier call or by ProcessMessage on
  // reading WM_QUIT, nothing more is posted.
  if (!FTerminate) PostQuitMessage(0);
  FTerminate = true;
}

// Takes at most one message off the queue. True means that one was removed, even if it was
// swallowed; false means that the queue was empty, which is HandleMessage's sign to go idle.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  // WM_QUIT belongs to no window, so it only sets the flag the loops test and is not dispatched.
  if (Msg.message == WM_QUIT) {
    FTerminate = true;
    return true;
  }
  bool handled = false;
  // Escape ends a drag wherever the keyboard is (a system key where no
  // window has the focus).
  if ((Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) && Msg.wParam == VK_ESCAPE && DragActive()) {
    CancelDrag();
    return true;
  }
  if (FOnMessage) FOnMessage(Msg, handled);
  // The order matters. The hint check comes first, so a hint disappears even when OnMessage has
  // handled the message. The MDI and key checks may act on the message, so they are skipped once
  // it is handled. A key consumed here also misses TranslateMessage and so yields no character
  // message.
  if (!IsHintMsg(Msg) && !handled && !IsMDIMsg(Msg) && !IsKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  detail::KeyDownSeen = {};
  // The control under the mouse changes with mouse messages.
  if ((Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST) || Msg.message == WM_NCMOUSEMOVE ||
      Msg.message == WM_MOUSELEAVE || Msg.message == WM_NCMOUSELEAVE)
    DoMouseIdle();
  return true;
}

// Empties the queue without going idle or waiting. Handlers run nested in the caller, which must
// expect its objects to have changed or gone on return.
void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

// One step of the loop: a single message, or an idle pass when there is none.
void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle(msg);
}

void TApplication::Idle(const MSG&) {
  TControl* control = DoMouseIdle();
  // With the mouse over no control there is nothing left for the hint to describe.
  if (FShowHint && !FMouseControl) CancelHint();
  SetHint(control ? GetLongHint(control->Hint()) : std::string());
  // OnIdle sets this to false to be called again without waiting. Actions are then not updated and
  // WaitMessage is skipped, so the loop keeps polling until the handler leaves it true.
  bool done = true;
  try {
    if (FOnIdle) FOnIdle(this, done);
    if (done && Screen)
      for (Integer i = 0; i < Screen->CustomFormCount(); ++i) Screen->CustomForms(i)->UpdateActions();
  } catch (...) {
    HandleException(this);
  }
  // Given back before the wait, so they are not held while the program sleeps.
  FreeDeviceContexts();
  if (done) WaitMessage();
}

// Offers a key message to a control as CN_BASE plus its number before normal dispatch. A nonzero
// answer means consumed, and ProcessMessage then drops the message.
bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND wnd = GetCapture();
  if (!wnd) {
    wnd = Msg.hwnd;
    // The nearest framework window: others know nothing of the framework's
    // key notifications.
    while (wnd && !FindControl(wnd)) wnd = GetParent(wnd);
    // No framework window among the parents: the message's own window is asked after all.
    if (!wnd) wnd = Msg.hwnd;
    return wnd && SendMessageA(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
  }
  // While a window holds the mouse capture it gets the keys instead of the focused one, but only
  // if it is a framework control; otherwise the message is dispatched normally.
  return FindControl(wnd) && SendMessageA(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

// Ctrl+F4 and Ctrl+F6 while an MDI child has the keyboard.
bool TApplication::IsMDIMsg(MSG& Msg) {
  if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) return false;
  TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (!form || form->FormStyle() != fsMDIChild || !form->HandleAllocated()) return false;
  // The call wants the MDI client window, which is the parent of the child form's window.
  return TranslateMDISysAccel(GetParent(form->Handle()), &Msg);
}

bool TApplication::IsHintMsg(MSG& Msg) {
  // The message only takes the hint down. The answer stays false, so the key or click still
  // reaches its window.
  if (FHintWindow && FHintWindow->IsHintMsg(Msg)) CancelHint();
  return false;
}

// Finds the control under the mouse and sends the leave and enter messages when it has changed. It
// runs after mouse messages and on each idle pass, so a control that appears or vanishes under a
// resting mouse is noticed too.
TControl* TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  TControl* target = FindDragTarget(p, true);
  // The leave and enter handlers may free the control under the mouse.
  const rtl::TObjectWatch there(target);
  TControl* capture = GetCaptureControl();
  // Enter and leave come in pairs. While another control holds the mouse,
  // the control under it hears of no enter; once the capture ends with the
  // mouse still there, it does.
  if (FMouseControl != target) {
    // The fields are moved on before the leave message is sent, so a handler that gets back into
    // this method sees the new state and no second leave is sent.
    TControl* old = FMouseControl;
    const bool entered = FMouseEntered;
    FMouseControl = target;
    FMouseEntered = false;
    if (old && entered) old->Perform(CM_MOUSELEAVE, 0, LPARAM(old));
  }
  // Reads FMouseControl afresh instead of using target: the leave handler may have destroyed that
  // control, and ControlDestroyed then sets the field to nil.
  if (FMouseControl && !FMouseEntered && (!capture || FMouseControl == capture)) {
    FMouseEntered = true;
    FMouseControl->Perform(CM_MOUSEENTER, 0, LPARAM(FMouseControl));
  }
  return there.Alive() ? target : nullptr;
}

// Climbs from the hint's control through its parents, so hiding a panel also cancels the hint of a
// button on it.
void TApplication::ControlHidden(TControl* Control) {
  for (TControl* c = FHintControl; c; c = c->Parent())
    if (c == Control) {
      CancelHint();
      return;
    }
}

// Drops the plain pointers kept to a control that is going away. They are only compared, and
// nothing of the control itself is used.
void TApplication::ControlDestroyed(TControl* Control) {
  if (FMainForm == Control) FMainForm = nullptr;
  if (FMouseControl == Control) {
    FMouseControl = nullptr;
    FMouseEntered = false;
  }
  if (FHintControl == Control) {
    FHintControl = nullptr;
    CancelHint();
  }
}

// --- exceptions

void TApplication::HandleException(TObject* Sender) {
  // Ends a drag or other mouse capture first, since a window that kept the mouse would hinder the
  // use of a message box.
  if (HWND capture = GetCapture()) SendMessageA(capture, WM_CANCELMODE, 0, 0);
  // Meant to be called from a catch block; with no exception in flight there is nothing to report.
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    // Thrown again only to sort it by type. EAbort has to stand before rtl::Exception to stay
    // silent; foreign exceptions are wrapped, so OnException receives one type whatever was
    // thrown.
    std::rethrow_exception(current);
  } catch (const rtl::EAbort&) {
    // Silent: it only ends what was going on.
  } catch (const rtl::Exception& e) {
    if (FOnException) FOnException(Sender, e);
    else ShowException(e);
  } catch (const std::exception& e) {
    const rtl::Exception wrapped(e.what());
    if (FOnException) FOnException(Sender, wrapped);
    else ShowException(wrapped);
  } catch (...) {
    const rtl::Exception wrapped("Unknown exception");
    if (FOnException) FOnException(Sender, wrapped);
    else ShowException(wrapped);
  }
}

void TApplication::ShowException(const rtl::Exception& E) {
  std::string msg = E.Message;
  // Ends the message with a full stop when its last character sorts after '.', as letters and
  // digits do: "File not found" gets one, "Done." and "Stop!" do not. The cast makes bytes above
  // 127 count as large rather than negative.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  MessageBox(msg, Title(), kMessageBoxOk | kMessageBoxIconError);
}

Integer TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  return MessageBoxProc ? MessageBoxProc(Text, Caption, Flags) : 0;
}

// --- actions

bool TApplication::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  // Without a handler the answer stays false, and the action counts as not handled.
  if (FOnActionExecute) FOnActionExecute(Action, handled);
  return handled;
}

bool TApplication::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (FOnActionUpdate) FOnActionUpdate(Action, handled);
  return handled;
}

bool TApplication::DispatchAction(bool Execute, TBasicAction* Action) {
  // The active form is asked first, then the main form, so actions the main form handles also work
  // while another form is active. When both are the same form it is asked only once.
  TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (form && form->DispatchAction(Execute, Action)) return true;
  return FMainForm && FMainForm != form && FMainForm->DispatchAction(Execute, Action);
}

// --- hints

void TApplication::SetHint(const std::string& Value) {
  // Idle sets the hint on every pass, so this test keeps OnHint from firing again for the same
  // text.
  if (FHint == Value) return;
  FHint = Value;
  if (FOnHint) {
    FOnHint(this);
    return;
  }
  // Without an OnHint handler the text goes out as a temporary action.
  auto action = rtl::CreateOwned<THintAction>(nullptr);
  action->SetHint(Value);
  action->Execute();
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  // Turning hints off also frees the window; turning them on creates nothing, as ActivateHint
  // makes the window when it first needs one. CancelHint comes first because it may still have to
  // hide it.
  if (!Value) {
    CancelHint();
    rtl::FreeAndNil(FHintWindow);
  }
}

void TApplication::SetHintColor(TColor Value) {
  FHintColor = Value;
  // Recolours a hint window that exists; later hints take FHintColor through THintInfo.
  if (FHintWindow) {
    FHintWindow->SetColor(Value);
    FHintWindow->Invalidate();
  }
}

// One timer serves both the pause before showing and the time until hiding, so starting either
// ends the other. If no timer can be had, a hint due to be shown appears at once.
void TApplication::StartHintTimer(Integer Value, int Mode) {
  StopHintTimer();
  if (SetTimer(Handle(), kHintTimer, UINT(Value), nullptr)) FHintTimerMode = Mode;
  else if (Mode == kHintShow) {
    POINT p;
    GetCursorPos(&p);
    ActivateHint(p);
  }
}

void TApplication::StopHintTimer() {
  // A nonzero mode means that a timer was set on FHandle, so the window exists here.
  if (FHintTimerMode) {
    KillTimer(FHandle, kHintTimer);
    FHintTimerMode = 0;
  }
}

void TApplication::HintTimerExpired() {
  // Read before StopHintTimer sets it to 0. Stopping also makes the repeating system timer fire
  // just once.
  const int mode = FHintTimerMode;
  StopHintTimer();
  POINT p;
  GetCursorPos(&p);
  if (mode == kHintShow) ActivateHint(p);
  else CancelHint();
}

// The window is hidden but kept for the next hint. The tests avoid creating a window merely to
// hide it.
void TApplication::HideHint() {
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
    ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
  // Clearing FHintActive makes the next hint wait the full FHintPause again instead of the short
  // one.
  if (FHintControl) {
    HideHint();
    FHintControl = nullptr;
    FHintActive = false;
  }
  StopHintTimer();
}

namespace {
// Finds the nearest control, from c up through its parents, that wants hints shown. Nil comes back
// when there is none, or when that control is being designed.
TControl* GetHintControl(TControl* c) {
  while (c && !c->ShowHint()) c = c->Parent();
  if (c && c->ComponentState().Contains(rtl::csDesigning)) c = nullptr;
  return c;
}
}  // namespace

// Decides on mouse messages whether a hint should be prepared, kept or cancelled. It does not show
// one itself: it notes the control and its area and starts the pause.
void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint) return;
  TPoint screen;
  try {
    screen = Control->ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  } catch (const rtl::EInvalidOperation&) {
    return;  // a control without a parent window shows no hint
  }
  // Looked up from the screen position, as the control that received the message need not be the
  // one under the mouse, for example during a capture.
  TControl* hintControl = GetHintControl(FindDragTarget(screen, true));
  if (!hintControl || !hintControl->ShowHint()) {
    CancelHint();
    return;
  }
  // Right and bottom edges are outside: a control 80 wide at x = 100 covers 100 to 179.
  const bool inRect = screen.x >= FHintCursorRect.left && screen.x < FHintCursorRect.right &&
                      screen.y >= FHintCursorRect.top && screen.y < FHintCursorRect.bottom;
  // Still over the same control, so neither the running pause nor the visible hint is disturbed.
  if (hintControl == FHintControl && inRect) return;
  const bool wasActive = FHintActive;
  // With a hint already up, moving to a neighbouring control uses the short pause.
  // CM_HINTSHOWPAUSE passes the address of the value, so the control can change it; zero or less
  // means no hint.
  Integer pause = wasActive ? FHintShortPause : FHintPause;
  const rtl::TObjectWatch there(hintControl);  // its handling may free it
  hintControl->Perform(CM_HINTSHOWPAUSE, WPARAM(wasActive), LPARAM(&pause));
  if (!there.Alive()) return;
  if (pause > 0) {
    // HideHint rather than CancelHint, since FHintActive has to survive for the short pause to
    // apply to the next control as well.
    HideHint();
    FHintActive = wasActive;
    FHintControl = hintControl;
    try {
      const TPoint origin = hintControl->ClientToScreen({0, 0});
      FHintCursorRect = Bounds(origin.x, origin.y, hintControl->Width(), hintControl->Height());
    } catch (const rtl::EInvalidOperation&) {
      // An empty rectangle contains no point, so the next mouse move starts the pause again.
      FHintCursorRect = {};
    }
    StartHintTimer(pause, kHintShow);
  } else {
    CancelHint();
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  if (!FHintControl) return;
  // Its window, or its parent's, may have gone while the pause ran (a
  // dialog destroyed under it): a control off the screen shows no hint, and
  // gets no window made again under a parent window gone.
  if (!ShowsInWindow(FHintControl)) {
    CancelHint();
    return;
  }
  // Filled with defaults that the control and then OnShowHint may change before anything is shown.
  // With a cursor height of 32 and the mouse at y = 100, the hint is placed at y = 100 + 16 + 4 =
  // 120.
  THintInfo info;
  info.HintControl = FHintControl;
  info.HintWindowClass = HintWindowClass;
  info.HintPos = {CursorPos.x, CursorPos.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
  info.HintMaxWidth = Screen ? Screen->Width() : 1024;
  info.HintColor = FHintColor;
  info.CursorRect = FHintCursorRect;
  info.CursorPos = FHintControl->ScreenToClient(CursorPos);
  info.HideTimeout = FHintHidePause;
  info.HintStr = GetShortHint(FHintControl->Hint());
  // Zero, the answer of a control that does not handle the message, allows the hint; nonzero
  // refuses it, and OnShowHint is then not asked.
  bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && FOnShowHint) FOnShowHint(info.HintStr, canShow, info);
  // FHintControl is tested again because the handlers may have cancelled the hint or destroyed its
  // control.
  FHintActive = canShow && FHintControl && FHintControl->ShowHint() && !info.HintStr.empty();
  if (!FHintActive) {
    HideHint();
    return;
  }
  const rtl::TClassInfo* cls = info.HintWindowClass ? info.HintWindowClass : HintWindowClass;
  // The window is reused from hint to hint and replaced only when another class is asked for. A
  // handler that cleared the class gets the default.
  if (!FHintWindow || FHintWindow->ClassType() != cls) {
    rtl::FreeAndNil(FHintWindow);
    rtl::TObject* obj = cls->NewInstance(this);
    FHintWindow = dynamic_cast<THintWindow*>(obj);
    if (!FHintWindow) {
      // The object is not a hint window, so no field holds it; it is freed before the exception is
      // raised.
      rtl::FreeObj(obj);
      throw rtl::EInvalidOperation(std::string(cls->ClassName()) + " is not a hint window class");
    }
  }
  // The window's handlers may free it (FHintWindow goes nil then).
  FHintWindow->SetColor(info.HintColor);
  if (!FHintWindow) return;
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  if (!FHintWindow) return;
  // CalcHintRect measures from the origin, so the result is moved to where the hint belongs.
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
  // With a timeout of zero or less no hiding timer starts, and the hint stays until something else
  // cancels it.
  if (info.HideTimeout > 0) StartHintTimer(info.HideTimeout, kHintHide);
}

// ---------------------------------------------------------------- THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {}

void THintWindow::Construct() {
  inherited::Construct();
  FColor = clInfoBk;
  FBrush->SetColor(clInfoBk);
  if (Screen) Canvas()->SetFont(Screen->HintFont());
  if (Screen) FFont->Assign(Screen->HintFont());
  FControlStyle.Include(csOpaque);
  // Stays hidden until ActivateHint shows it through SetWindowPos.
  FVisible = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The style is replaced outright, leaving a bare bordered popup, while the extended styles are
  // added: topmost keeps it above other windows and tool window keeps it off the taskbar. It has
  // no parent, so no form clips it.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

void THintWindow::Dispatch(TMessage& Message) {
  // The mouse passes through to the window below, so a hint under the pointer takes no clicks and
  // does not itself become the control under the mouse.
  if (Message.Msg == WM_NCHITTEST) {
    Message.Result = HTTRANSPARENT;
    return;
  }
  inherited::Dispatch(Message);
}

// Gives the size for the text with its top left corner at 0, 0. DT_CALCRECT draws nothing but sets
// the extents, breaking lines at MaxWidth. Text of 94 by 13 gives 100 by 15, the extra being room
// for the border and the inset Paint uses.
TRect THintWindow::CalcHintRect(Integer MaxWidth, const std::string& AHint, void*) {
  TRect r{0, 0, MaxWidth, 0};
  Canvas()->SetFont(FFont);
  DrawText(Canvas()->Handle(), AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.right += 6;
  r.bottom += 2;
  return r;
}

// The caption's, the bounds' and the showing's messages run handlers that
// may free the hint window.
void THintWindow::ActivateHint(TRect Rect, const std::string& AHint) {
  const rtl::TObjectWatch alive(this);
  SetCaption(AHint);
  if (!alive.Alive()) return;
  // The rectangle is the caller's: its extents are held within what a
  // window holds, as SetBounds would hold them.
  const Integer w = win::ClampWindowSize(EdgeDistance(Rect.left, Rect.right)),
                h = win::ClampWindowSize(EdgeDistance(Rect.top, Rect.bottom));
  if (Screen) {
    // Pushed back onto the screen with its size kept: on a screen 1024 wide, a hint 100 wide that
    // would end at 1050 starts at 924.
    if (Rect.right > Screen->Width()) Rect.left = Screen->Width() - w;
    if (Rect.bottom > Screen->Height()) Rect.top = Screen->Height() - h;
    // Comes after the right and bottom checks, so a hint larger than the screen shows its
    // beginning rather than its end.
    if (Rect.left < 0) Rect.left = 0;
    if (Rect.top < 0) Rect.top = 0;
  }
  SetBounds(Rect.left, Rect.top, w, h);
  if (!alive.Alive()) return;
  // Shown without being activated, so the keyboard focus stays where the user is typing.
  SetWindowPos(Handle(), HWND_TOPMOST, Rect.left, Rect.top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (alive.Alive()) Invalidate();
}

// This class has no use for the extra data and shows the text alone.
void THintWindow::ActivateHintData(TRect Rect, const std::string& AHint, void*) { ActivateHint(Rect, AHint); }

// Tells whether a key, a mouse button or an activation should take the hint down; only a visible
// window says yes. Mouse moves are not listed, as HintMouseMessage deals with them.
bool THintWindow::IsHintMsg(const MSG& Msg) {
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      return HandleAllocated() && IsWindowVisible(FHandle);
    default: return false;
  }
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  r.left += 2;
  r.top += 2;
  // Font and flags must match those in CalcHintRect, or the lines would break elsewhere than
  // measured. The clear brush keeps the text from painting a background of its own.
  Canvas()->SetFont(FFont);
  Canvas()->Brush()->SetStyle(bsClear);
  const std::string text = Caption();
  DrawText(Canvas()->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// -------------------------------------------------------------------- TScreen

void TScreen::Construct() {
  inherited::Construct();
  FHintFont = rtl::Create<TFont>();
  FIconFont = rtl::Create<TFont>();
  FMenuFont = rtl::Create<TFont>();
  // The fonts must exist by now, as ResetFonts changes them in place.
  ResetFonts();
}

void TScreen::Destruct() {
  rtl::FreeAndNil(FHintFont);
  rtl::FreeAndNil(FIconFont);
  rtl::FreeAndNil(FMenuFont);
  // Only cursors given to SetCursors are in the map, and those belong to the screen. System
  // cursors loaded by Cursors are not stored, so they are not destroyed.
  for (auto& c : FCursors)
    if (c.second) DestroyCursor(c.second);
  FCursors.clear();
  inherited::Destruct();
}

void TScreen::ResetFonts() {
  NONCLIENTMETRICSA ncm;
  // If the query fails the fonts keep their present values. The objects themselves are not
  // replaced, so pointers to them stay valid.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    auto take = [](TFont* font, const LOGFONTA& lf) {
      HFONT h = CreateFontIndirect(&lf);
      font->SetHandle(h);
      DeleteObject(h);
    };
    take(FHintFont, ncm.lfStatusFont);
    take(FMenuFont, ncm.lfMenuFont);
    LOGFONTA icon;
    // Icon titles have a setting of their own; the message font stands in when it cannot be read.
    if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) take(FIconFont, icon);
    else take(FIconFont, ncm.lfMessageFont);
  }
  // Set on every call, since a LOGFONT carries no colour.
  FHintFont->SetColor(clInfoText);
  FMenuFont->SetColor(clMenuText);
  FIconFont->SetColor(clWindowText);
}

TForm* TScreen::Forms(Integer Index) const {
  // Checked before the cast to size_t, which would turn a negative index into a huge one.
  if (Index < 0 || Index >= FormCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FForms[size_t(Index)];
}

TCustomForm* TScreen::CustomForms(Integer Index) const {
  if (Index < 0 || Index >= CustomFormCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FCustomForms[size_t(Index)];
}

void TScreen::AddForm(TCustomForm* Form) {
  // Every form goes into FCustomForms, and a TForm into FForms as well, so the same index may mean
  // different forms in the two lists. Neither list owns its forms.
  FCustomForms.push_back(Form);
  if (Form->Is<TForm>()) FForms.push_back(static_cast<TForm*>(Form));
}

void TScreen::RemoveForm(TCustomForm* Form) {
  FCustomForms.erase(std::remove(FCustomForms.begin(), FCustomForms.end(), Form), FCustomForms.end());
  FForms.erase(std::remove(FForms.begin(), FForms.end(), static_cast<TForm*>(Form)), FForms.end());
  // Entries are set to nil instead of being erased, so the saved list keeps its length and order.
  std::replace(FSaveFocusedList.begin(), FSaveFocusedList.end(), Form, static_cast<TCustomForm*>(nullptr));
  if (FFocusedForm == Form) FFocusedForm = nullptr;
  if (FActiveCustomForm == Form) FActiveCustomForm = nullptr;
  // Remembered before the field is cleared, for the event at the end.
  const bool wasActive = FActiveForm == Form;
  if (wasActive) FActiveForm = nullptr;
  if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
  if (Application && Application->MainForm() == Form) Application->ControlDestroyed(Form);
  // Told last: the handler may raise, and nothing of the form stays listed.
  if (wasActive && FOnActiveFormChange) FOnActiveFormChange(this);
}

// A change takes effect at once instead of at the next mouse move. Setting the value it already
// has only raises the count.
void TScreen::SetCursor(TCursor Value) {
  if (Value != FCursor) {
    FCursor = Value;
    if (Value == crDefault) {
      // Each window shows its own cursor again.
      POINT p;
      GetCursorPos(&p);
      HWND h = WindowFromPoint(p);
      // Only a window of the calling thread is asked, so no message is sent into another program
      // or thread.
      if (h && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
        // Repeats what a real mouse move does: the hit test tells which part of the window lies
        // under the pointer, and WM_SETCURSOR with that code makes the window choose its cursor.
        const LRESULT code = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
        SendMessageA(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(code), WORD(WM_MOUSEMOVE)));
      }
    } else {
      win::SetCursor(Cursors(Value));
    }
  }
  ++FCursorCount;
}

// A cursor set through SetCursors wins over the system one of the same index. Nil for crNone means
// no cursor at all; an index not listed, crDefault included, gives the arrow.
HCURSOR TScreen::Cursors(Integer Index) {
  auto it = FCursors.find(Index);
  if (it != FCursors.end() && it->second) return it->second;
  LPCSTR id = IDC_ARROW;
  switch (Index) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNo:
    case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    default: break;
  }
  return LoadCursorA(nullptr, id);
}

// The screen takes over the handle and destroys the one it replaces, unless both are the same. A
// null handle removes the entry, and Cursors goes back to the system cursor. The entry for
// crDefault cannot be changed.
void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  if (Index == crDefault) return;
  auto it = FCursors.find(Index);
  if (it != FCursors.end() && it->second && it->second != Handle) DestroyCursor(it->second);
  if (Handle) FCursors[Index] = Handle;
  else FCursors.erase(Index);
}

Integer TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  // Starts as the whole screen, which remains the answer if the query fails.
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// ---------------------------------------------------------- unit start-up

const rtl::TTypeInfo* TypeInfoOf(TBorderIcon) {
  // Static and constant, so the type information can point to the names and the returned pointer
  // stays valid and equal from call to call. The same pattern serves the other enumerations below.
  static constexpr const char* kNames[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TBorderIcon", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TBorderIcons) {
  // A set type is described through its element type, so TBorderIcon's description must be
  // declared before this.
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeSetType<TBorderIcon>("TBorderIcons");
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TPosition) {
  static constexpr const char* kNames[] = {"poDesigned",    "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
                                           "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TPosition", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TWindowState) {
  static constexpr const char* kNames[] = {"wsNormal", "wsMinimized", "wsMaximized"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TWindowState", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TTileMode) {
  static constexpr const char* kNames[] = {"tbHorizontal", "tbVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TTileMode", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TFormStyle) {
  static constexpr const char* kNames[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TFormStyle", kNames);
  return &kInfo;
}
const rtl::TTypeInfo* TypeInfoOf(TDefaultMonitor) {
  static constexpr const char* kNames[] = {"dmDesktop", "dmPrimary", "dmMainForm", "dmActiveForm"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TDefaultMonitor", kNames);
  return &kInfo;
}

namespace {

using F = TCustomForm;

using SB = TControlScrollBar;
// Each entry ties a name to a getter and a setter, with a default value or a StoredIf test where
// one applies.
constexpr rtl::TPropInfo kControlScrollBarProps[] = {
    rtl::Prop<&SB::Increment, &SB::SetIncrement>("Increment", 8),
    rtl::Prop<&SB::Range, &SB::SetRange>("Range", 0).StoredIf<&SB::IsRangeStored>(),
    rtl::Prop<&SB::Visible, &SB::SetVisible>("Visible", true),
};

// The accessors are TCustomForm's, but InitializeForms registers the table for TForm, so it is
// TForm that publishes them. The two colour entries name TColorType explicitly.
constexpr rtl::TPropInfo kFormProps[] = {
    rtl::Prop<&F::Width, &F::SetWidth>("Width").StoredIf<&F::IsWidthStored>(),
    rtl::Prop<&F::Height, &F::SetHeight>("Height").StoredIf<&F::IsHeightStored>(),
    rtl::Prop<&F::ActiveControl, &F::SetActiveControl>("ActiveControl"),
    rtl::Prop<&F::Align, &F::SetAlign>("Align", alNone),
    rtl::Prop<&F::AlphaBlend, &F::SetAlphaBlend>("AlphaBlend", false),
    rtl::Prop<&F::AlphaBlendValue, &F::SetAlphaBlendValue>("AlphaBlendValue", 255),
    rtl::Prop<&F::Anchors, &F::SetAnchors>("Anchors").StoredIf<&F::IsAnchorsStored>(),
    rtl::Prop<&F::AutoScroll, &F::SetAutoScroll>("AutoScroll", false),
    rtl::Prop<&F::BiDiMode, &F::SetBiDiMode>("BiDiMode").StoredIf<&F::IsBiDiModeStored>(),
    rtl::Prop<&F::BorderIcons, &F::SetBorderIcons>("BorderIcons", TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
    rtl::Prop<&F::BorderStyle, &F::SetBorderStyle>("BorderStyle", bsSizeable),
    rtl::Prop<&F::BorderWidth, &F::SetBorderWidth>("BorderWidth", 0),
    rtl::Prop<&F::Caption, &F::SetCaption>("Caption").StoredIf<&F::IsCaptionStored>(),
    rtl::Prop<&F::ClientHeight, &F::SetClientHeight>("ClientHeight").StoredIf<&F::IsClientHeightStored>(),
    rtl::Prop<&F::ClientWidth, &F::SetClientWidth>("ClientWidth").StoredIf<&F::IsClientWidthStored>(),
    rtl::Prop<&F::Color, &F::SetColor>("Color", clBtnFace).WithType(&TColorType).StoredIf<&F::IsColorStored>(),
    rtl::Prop<&F::TransparentColor, &F::SetTransparentColor>("TransparentColor", false),
    rtl::Prop<&F::TransparentColorValue, &F::SetTransparentColorValue>("TransparentColorValue", 0)
        .WithType(&TColorType),
    rtl::Prop<&F::Constraints, &F::SetConstraints>("Constraints"),
    rtl::Prop<&F::Ctl3D, &F::SetCtl3D>("Ctl3D", true),
    rtl::Prop<&F::DefaultMonitor, &F::SetDefaultMonitor>("DefaultMonitor", dmActiveForm),
    rtl::Prop<&F::DragKind, &F::SetDragKind>("DragKind", dkDrag),
    rtl::Prop<&F::DragMode, &F::SetDragMode>("DragMode", dmManual),
    rtl::Prop<&F::Enabled, &F::SetEnabled>("Enabled", true).StoredIf<&F::IsEnabledStored>(),
    rtl::Prop<&F::ParentFont, &F::SetParentFont>("ParentFont", false),
    rtl::Prop<&F::Font, &F::SetFont>("Font").StoredIf<&F::IsFontStored>(),
    rtl::Prop<&F::FormStyle, &F::SetFormStyle>("FormStyle", fsNormal),
    rtl::Prop<&F::HorzScrollBar, &F::SetHorzScrollBar>("HorzScrollBar"),
    rtl::Prop<&F::Icon, &F::SetIcon>("Icon"),
    rtl::Prop<&F::KeyPreview, &F::SetKeyPreview>("KeyPreview", false),
    rtl::Prop<&F::Menu, &F::SetMenu>("Menu"),
    rtl::Prop<&F::OldCreateOrder, &F::SetOldCreateOrder>("OldCreateOrder"),
    rtl::Prop<&F::ParentBiDiMode, &F::SetParentBiDiMode>("ParentBiDiMode", true),
    rtl::Prop<&F::PixelsPerInch, &F::SetPixelsPerInch>("PixelsPerInch"),
    rtl::Prop<&F::Position, &F::SetPosition>("Position", poDesigned),
    rtl::Prop<&F::Scaled, &F::SetScaled>("Scaled", true),
    rtl::Prop<&F::ShowHint, &F::SetShowHint>("ShowHint").StoredIf<&F::IsShowHintStored>(),
    rtl::Prop<&F::TileMode, &F::SetTileMode>("TileMode", tbHorizontal),
    rtl::Prop<&F::VertScrollBar, &F::SetVertScrollBar>("VertScrollBar"),
    rtl::Prop<&F::Visible, &F::SetVisible>("Visible", false),
    rtl::Prop<&F::WindowState, &F::SetWindowState>("WindowState", wsNormal),
    rtl::Prop<&F::WindowMenu, &F::SetWindowMenu>("WindowMenu"),
    rtl::Prop<&F::OnActivate, &F::SetOnActivate>("OnActivate"),
    rtl::Prop<&F::OnClick, &F::SetOnClick>("OnClick").StoredIf<&F::IsOnClickStored>(),
    rtl::Prop<&F::OnClose, &F::SetOnClose>("OnClose"),
    rtl::Prop<&F::OnCloseQuery, &F::SetOnCloseQuery>("OnCloseQuery"),
    rtl::Prop<&F::OnCreate, &F::SetOnCreate>("OnCreate"),
    rtl::Prop<&F::OnDblClick, &F::SetOnDblClick>("OnDblClick"),
    rtl::Prop<&F::OnDestroy, &F::SetOnDestroy>("OnDestroy"),
    rtl::Prop<&F::OnDeactivate, &F::SetOnDeactivate>("OnDeactivate"),
    rtl::Prop<&F::OnHide, &F::SetOnHide>("OnHide"),
    rtl::Prop<&F::OnKeyDown, &F::SetOnKeyDown>("OnKeyDown"),
    rtl::Prop<&F::OnKeyPress, &F::SetOnKeyPress>("OnKeyPress"),
    rtl::Prop<&F::OnKeyUp, &F::SetOnKeyUp>("OnKeyUp"),
    rtl::Prop<&F::OnMouseDown, &F::SetOnMouseDown>("OnMouseDown"),
    rtl::Prop<&F::OnMouseMove, &F::SetOnMouseMove>("OnMouseMove"),
    rtl::Prop<&F::OnMouseUp, &F::SetOnMouseUp>("OnMouseUp"),
    rtl::Prop<&F::OnMouseWheel, &F::SetOnMouseWheel>("OnMouseWheel"),
    rtl::Prop<&F::OnPaint, &F::SetOnPaint>("OnPaint"),
    rtl::Prop<&F::OnResize, &F::SetOnResize>("OnResize"),
    rtl::Prop<&F::OnShortCut, &F::SetOnShortCut>("OnShortCut"),
    rtl::Prop<&F::OnShow, &F::SetOnShow>("OnShow"),
    rtl::Prop<&F::TextHeight, &F::SetTextHeight>("TextHeight"),
};

// The application goes with the forms it owns and its window, which owns
// every form's window: no window is left whose controls could run the code
// of a unit that has finished. An exit procedure, so the units of the
// controls in those windows are still running.
void DoneApplication() {
  // May run twice, as an exit procedure and from FinalizeForms; the second run finds nothing to
  // do.
  if (!Application) return;
  TApplication* app = Application;
  // Frees the hint window first, while the application is still whole.
  app->SetShowHint(false);
  app->Free();
  // Cleared only after Free, so code that runs while the forms go, such as TScreen::RemoveForm,
  // still finds the application.
  Application = nullptr;
}

}  // namespace

// Registers the properties and classes before any object exists, then creates the two globals.
// Objects already there are kept, so a further call replaces neither.
void InitializeForms() {
  rtl::RegisterProperties(TControlScrollBar::StaticClass(), kControlScrollBarProps);
  rtl::RegisterProperties(TForm::StaticClass(), kFormProps);
  rtl::RegisterClasses({&TCustomForm::StaticClass(), &TForm::StaticClass(), &THintWindow::StaticClass()});
  if (!Screen) Screen = rtl::Create<TScreen>(nullptr);
  if (!Application) Application = rtl::Create<TApplication>(nullptr);
  rtl::AddExitProc(DoneApplication);
}

void FinalizeForms() {
  // Taken off the list first, since the application is freed right here and the exit procedure has
  // nothing left to do.
  rtl::RemoveExitProc(DoneApplication);
  DoneApplication();
  // Comes after the application, whose forms use Screen's lists while they are being destroyed.
  if (Screen) {
    TScreen* s = Screen;
    s->Free();
    Screen = nullptr;
  }
}

}  // namespace gui
