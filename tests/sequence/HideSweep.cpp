#include "tests/sequence/HideSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <fnmatch.h>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Menus.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"
#include "skin/windows/sTitleButtons.h"
#include "tests/sweep/Watchdog.h"

namespace hidesweep {

namespace {

win::display::THeadlessDisplay& Display() { return win::display::Headless(); }

// The press (or hover) and what follows it, in the clock's milliseconds:
// the mouse goes from the thing with the button down, or another window
// takes the mouse from the press (kMove); the thing stops showing while the
// press or hover lasts (kEarly), which ends later (kRelease); or the press
// or hover ends then (kEarly) and the thing stops showing only afterwards
// (kLate).
constexpr win::UINT kMove = 100, kEarly = 200, kRelease = 300, kLate = 600;

void PumpInput() {
  for (int i = 0; i < 40 && Display().PendingEvents() > 0; ++i) sequence::Pump();
  sequence::Pump();
}

win::POINT Centre(const win::RECT& R) { return {(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

bool IsSkinned(const TTarget& Target) { return Target.Part == ptTitleButtons || Target.Case.Host == sequence::hostDialog || Target.Case.AdapterKind >= 0; }

// The hint windows on the screen.
std::vector<std::string> ShownHints() {
  std::vector<std::string> hints;
  win::EnumWindows(
      [](win::HWND Wnd, win::LPARAM Param) -> win::BOOL {
        auto* found = reinterpret_cast<std::vector<std::string>*>(Param);
        if (!win::IsWindowVisible(Wnd)) return win::TRUE;
        if (auto* hint = dynamic_cast<gui::THintWindow*>(gui::FindControl(Wnd))) found->push_back(hint->Caption());
        return win::TRUE;
      },
      win::LPARAM(&hints));
  return hints;
}

class TRun;
TRun* gRun = nullptr;

// What a run leaves to compare: the screens (while the thing does not
// show, then with the mouse over the point and away), the class of the
// window that held the mouse at each check (empty: none), and what it met.
struct TShot {
  std::string When;
  std::vector<uint32_t> Pixels;
  int Width = 0;
};
struct TResult {
  std::vector<TShot> Screens;
  std::vector<std::pair<std::string, std::string>> Captures;
  std::vector<std::string> Met;
};

// One run of a case: the host made, the target made hot or pressed, the
// way done early or late, switched back, and the screen read.
class TRun {
 public:
  TRun(const TTarget& ATarget, const std::string& APoint, TPress APress, TWay AWay, bool ALate)
      : Target(ATarget), Point(APoint), Press(APress), Way(AWay), Late(ALate) {}

  TResult Result;
  // False when the press does not apply to the target as made.
  bool Applies = true;

  void Run() {
    gRun = this;
    rtl::TFinally done([this] {
      gRun = nullptr;
      FreeHost();
    });
    sequence::PrepareManager(Target.Case);
    Display().InjectMouseMove(4, 4);
    PumpInput();
    MakeHost();
    if (Press == prSpace && !TakesFocus()) {
      Applies = false;
      return;
    }
    const win::POINT at = PointOnScreen();
    const win::POINT away = AwayPoint();
    // Hot: the mouse onto the target's middle, then onto the point, and
    // there long enough for a hint. Space presses with the mouse away.
    for (const win::POINT p : {away, Centre(TargetRect()), at}) {
      if (Press == prSpace) break;
      Display().InjectMouseMove(p.x, p.y);
      PumpInput();
    }
    for (int i = 0; i < 25 && Press != prSpace; ++i) sequence::Pump();
    // The way is done from a timer, which runs in whatever loop the press
    // (or the window that took the mouse) started; so is what ends a press
    // that no input ends.
    Acted = false;
    Ended = !(Press == prSpace || Press == prMenu || Press == prModal);
    ActTimer = win::SetTimer(nullptr, 0, Late ? kLate : kEarly, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
      win::KillTimer(nullptr, Id);
      if (gRun && !gRun->Acted) gRun->Act();
    });
    // Done afterwards, the press or hover ends when the other run's way
    // comes: what repeats while pressed repeats as long in both.
    const win::UINT end = Late ? kEarly : kRelease;
    switch (Press) {
      case prHot:
        Display().InjectAfter(end);
        Display().InjectMouseMove(away.x, away.y);
        break;
      case prPressed:
        // The mouse goes from it with the button down (what a press
        // tracks, it tracks in both runs), and the button comes up later.
        Display().InjectMouseDown(at.x, at.y);
        Display().InjectAfter(kMove);
        Display().InjectMouseMove(away.x, away.y);
        Display().InjectAfter(end);
        Display().InjectMouseUp(away.x, away.y);
        break;
      case prHeld:
        Display().InjectMouseDown(at.x, at.y);
        Display().InjectAfter(end);
        Display().InjectMouseMove(away.x, away.y);
        Display().InjectMouseUp(away.x, away.y);
        break;
      case prSpace:
        // A Space press that ends without a click: the focus goes to the
        // host, then the key comes up.
        FocusTarget();
        Display().InjectKeyDown(win::VK_SPACE);
        LaterTimer(EndTimer, end);
        break;
      case prMenu:
      case prModal:
        // The other window opens over the press and closes later; the
        // button comes up away from the target once it closed.
        Display().InjectMouseDown(at.x, at.y);
        LaterTimer(TakeTimer, kMove);
        LaterTimer(EndTimer, end);
        break;
      default:
        break;
    }
    Display().InjectAfter(0);
    for (int i = 0; i < 100 && (!Acted || !Ended || Display().PendingEvents() > 0); ++i) sequence::Pump();
    if (!Acted) Result.Met.push_back("the way was never done");
    if (!Ended) Result.Met.push_back("the press was never ended");
    for (int i = 0; i < 10; ++i) sequence::Pump();
    CheckLeft("while it does not show");
    CheckHidden();
    Shoot("while it does not show", arTarget);
    Restore();
    Display().InjectMouseMove(away.x + 1, away.y + 1);
    Display().InjectMouseMove(away.x, away.y);
    PumpInput();
    for (int i = 0; i < 40; ++i) sequence::Pump();
    CheckLeft("shown again");
    // Nothing focused: a caret would blink differently in the two runs.
    FocusHost();
    for (int i = 0; i < 5; ++i) sequence::Pump();
    // The screen with the mouse over the point again (what a press left
    // tracked shows there), and once it left.
    Display().InjectMouseMove(at.x, at.y);
    PumpInput();
    for (int i = 0; i < 3; ++i) sequence::Pump();
    Shoot("with the mouse over it");
    Display().InjectMouseMove(away.x, away.y);
    PumpInput();
    for (int i = 0; i < 40; ++i) sequence::Pump();
    Shoot("with the mouse away");
  }

  // The screen, painted afresh. Of the target alone (what shows on and
  // just around it; the focus and the default button elsewhere on its
  // host follow the order of the steps, not the press): Settled false
  // reads it at once, from inside the loop the press runs, from the host's
  // own window, without a hint or another window above it that the queue
  // served would take away.
  enum TArea { arScreen, arTarget };
  void Shoot(const std::string& When, TArea Area = arScreen, bool Settled = true) {
    const win::HWND host = HostWindow();
    if (host)
      win::RedrawWindow(host, nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    TShot shot{When, {}, 0};
    win::POINT origin{0, 0};
    // Of the target on a host that shows, the host's own window (read at a
    // tenth of the cost of the screen; a window left above it shows in the
    // whole screens that follow).
    if (Settled && Area == arTarget && host && win::IsWindowVisible(host)) {
      sequence::Pump();
      Settled = false;
    }
    if (Settled && Area == arTarget) {
      // Only the part of the screen the crop below keeps.
      sequence::Pump();
      const win::RECT t = TargetRect();
      win::RECT read{};
      shot.Pixels = Display().ReadScreen(win::RECT{t.left - kCropMargin, t.top - kCropMargin, t.right + kCropMargin,
                                                   t.bottom + kCropMargin},
                                         &read);
      shot.Width = int(read.right - read.left);
      origin = {read.left, read.top};
    } else if (Settled) {
      sequence::Pump();
      shot.Pixels = Display().ReadScreen();
      shot.Width = int(Display().ScreenSize().cx);
    } else if (host && win::IsWindowVisible(host)) {
      win::GdiFlushToDisplay();
      int h = 0;
      shot.Pixels = Display().ReadSurface(win::display::TSurfaceId(host), &shot.Width, &h);
      win::RECT r{};
      win::GetWindowRect(host, &r);
      origin = {r.left, r.top};
    } else {
      return;
    }
    if (Area == arTarget) Crop(shot, TargetRect(), origin);
    Result.Screens.push_back(std::move(shot));
    if (const char* dir = std::getenv("HIDE_SWEEP_PNG")) {
      std::string name = CaseLabel(Target, Point, Press, Way) + "_" + When + (Late ? "_late.png" : "_early.png");
      std::replace(name.begin(), name.end(), ' ', '_');
      if (Settled)
        Display().SaveScreenPng(std::string(dir) + "/" + name);
      else
        Display().SaveSurfacePng(win::display::TSurfaceId(host), std::string(dir) + "/" + name);
    }
  }

  // The shot cut to the rectangle (on the screen; the shot's pixels start
  // at Origin) and a margin around it, for a glow or a frame.
  static constexpr int kCropMargin = 4;
  static void Crop(TShot& Shot, win::RECT R, win::POINT Origin) {
    constexpr int kMargin = kCropMargin;
    const int height = Shot.Width > 0 ? int(Shot.Pixels.size()) / Shot.Width : 0;
    const int left = std::max(0, int(R.left) - kMargin - int(Origin.x));
    const int top = std::max(0, int(R.top) - kMargin - int(Origin.y));
    const int right = std::min(Shot.Width, int(R.right) + kMargin - int(Origin.x));
    const int bottom = std::min(height, int(R.bottom) + kMargin - int(Origin.y));
    std::vector<uint32_t> cut;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) cut.push_back(Shot.Pixels[size_t(y) * size_t(Shot.Width) + size_t(x)]);
    Shot.Pixels = std::move(cut);
    Shot.Width = std::max(0, right - left);
  }

  void Act() {
    Acted = true;
    Switch(false);
    // Disabled, it looks the same whether the press or the mouse is still
    // on it (the early run) or not: a disabled control is never hot or
    // pressed.
    if (Way == wayDisabled) Shoot("as it is disabled", arTarget, false);
  }

 private:
  // A timer of the run's, once, Ms from now.
  void LaterTimer(win::UINT_PTR& Id, win::UINT Ms) {
    const win::TIMERPROC proc = &Id == &TakeTimer ? &TakeNow : &EndNow;
    Id = win::SetTimer(nullptr, 0, Ms, proc);
  }

  // The other window opened over the press: a popup menu, or a modal
  // dialog; it runs its own loop until the end of the press closes it.
  static void TakeNow(win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    win::KillTimer(nullptr, Id);
    TRun* run = gRun;
    if (!run || !run->TakeTimer) return;
    run->TakeTimer = 0;
    const win::POINT away = run->AwayPoint();
    if (run->Press == prMenu) {
      run->Menu = rtl::Create<gui::TPopupMenu>(nullptr);
      auto* item = rtl::Create<gui::TMenuItem>(run->Menu);
      item->SetCaption("&Item");
      run->Menu->Items()->Add(item);
      run->Menu->Popup(away.x, away.y);
    } else {
      win::TDialogTemplate t;
      t.Caption = "Taker";
      t.Style = win::WS_POPUP | win::WS_CAPTION | win::DS_MODALFRAME;
      t.X = 700;
      t.Y = 600;
      t.ClientWidth = 160;
      t.ClientHeight = 60;
      win::DialogBoxIndirectParamA(nullptr, t, run->HostWindow(), &ModalProc, 0);
    }
  }

  static win::INT_PTR ModalProc(win::HWND Wnd, win::UINT Msg, win::WPARAM, win::LPARAM) {
    if (Msg != win::WM_INITDIALOG) return win::FALSE;
    if (gRun) gRun->Modal = Wnd;
    return win::TRUE;
  }

  // The press ended where no input ends it: the other window closed and the
  // button up away from the target; Space up once the focus went to the
  // host.
  static void EndNow(win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
    win::KillTimer(nullptr, Id);
    TRun* run = gRun;
    if (!run || !run->EndTimer) return;
    run->EndTimer = 0;
    run->Ended = true;
    Display().InjectAfter(0);
    if (run->Press == prSpace) {
      run->FocusHost();
      Display().InjectKeyUp(win::VK_SPACE);
      return;
    }
    if (run->Press == prMenu) win::EndMenu();
    if (run->Modal && win::IsWindow(run->Modal)) win::EndDialog(run->Modal, win::IDOK);
    const win::POINT away = run->AwayPoint();
    Display().InjectMouseMove(away.x, away.y);
    Display().InjectMouseUp(away.x, away.y);
  }

  bool TakesFocus() const {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control)) return windowed->TabStop() && windowed->CanFocus();
    if (Child && win::IsWindow(Child)) return (win::GetWindowLongPtrA(Child, win::GWL_STYLE) & win::WS_TABSTOP) != 0;
    return false;
  }

  void FocusTarget() {
    if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control))
      windowed->SetFocus();
    else if (Child && win::IsWindow(Child))
      win::SetFocus(Child);
    sequence::Pump();
  }

  // The focus to one place of the host whatever went before: a form
  // itself, a dialog's OK button (a dialog hands its own focus on to the
  // child it last had).
  void FocusHost() {
    if (Form && Form->HandleAllocated()) {
      Form->SetActiveControl(nullptr);
      win::SetFocus(Form->Handle());
    } else if (Dialog && win::IsWindow(Dialog)) {
      const win::HWND ok = win::GetDlgItem(Dialog, win::IDOK);
      win::SetFocus(ok ? ok : Dialog);
    }
  }

  // No hint window shows; nothing that does not show (or whose owner does
  // not) holds the mouse; and what holds it is kept for the comparison with
  // the other run (a drop-down left open by the press holds it in both).
  void CheckLeft(const std::string& When) {
    for (const std::string& hint : ShownHints()) Result.Met.push_back(When + ": a hint window shows \"" + hint + "\"");
    const win::HWND capture = win::GetCapture();
    Result.Captures.push_back({When, capture ? ClassOf(capture) : std::string()});
    if (!capture) return;
    const win::HWND owner = win::GetWindow(capture, win::GW_OWNER);
    if (!win::IsWindowVisible(capture) || !win::IsWindowEnabled(capture) || (owner && !win::IsWindowVisible(owner)))
      Result.Met.push_back(When + ": the mouse is held by a window of class " + ClassOf(capture) +
                           " that does not show or is disabled");
  }

  // What was hidden does not show until it is shown again.
  void CheckHidden() {
    win::HWND wnd = nullptr;
    if (Way == wayHostHidden)
      wnd = HostWindow();
    else if (Way != wayHidden)
      return;
    else if (auto* windowed = dynamic_cast<gui::TWinControl*>(Control); windowed && windowed->HandleAllocated())
      wnd = windowed->Handle();
    else if (Child && win::IsWindow(Child))
      wnd = Child;
    if (wnd && (win::GetWindowLongA(wnd, win::GWL_STYLE) & win::WS_VISIBLE))
      Result.Met.push_back("hidden, its window of class " + ClassOf(wnd) + " shows again");
  }

  static std::string ClassOf(win::HWND Wnd) {
    char name[64] = {};
    win::GetClassNameA(Wnd, name, sizeof name);
    return name;
  }

  // The border icons the title buttons' host has: each button the sweep
  // presses shows (the help button only for its own cases).
  gui::TBorderIcons HostIcons() const {
    gui::TBorderIcons icons{gui::biSystemMenu, gui::biMinimize, gui::biMaximize};
    if (Point == "help") icons.Include(gui::biHelp);
    return icons;
  }

  void MakeHost() {
    if (Target.Part == ptControl && Target.Case.Host == sequence::hostDialog) {
      MakeDialog();
      return;
    }
    Form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
    Form->SetBounds(60, 60, 420, 300);
    Form->SetCaption("Hide");
    Provider = rtl::Create<skin::TsSkinProvider>(Form);
    if (Target.Part == ptTitleButtons) {
      Form->SetBorderIcons(HostIcons());
      User = Provider->TitleButtons()->Add();
      User->SetHint("User hint");
    } else {
      gui::TPanel* panel = nullptr;
      Control = sequence::MakeTargetControl(Target.Case, Form, Form, nullptr, panel);
      Control->SetHint("Target hint");
      Control->SetShowHint(true);
      // A header to be hot on.
      if (auto* list = dynamic_cast<gui::TCustomListView*>(Control)) {
        list->SetViewStyle(gui::vsReport);
        list->Columns()->Add()->SetCaption("Column");
      }
    }
    Form->Show();
    sequence::Pump();
    if (Provider->Adapter) Provider->Adapter->AddAllItems(nullptr);
    sequence::Pump();
  }

  static win::INT_PTR DialogProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    if (const std::optional<win::INT_PTR> answer = sequence::ReflectToControl(Wnd, Msg, WParam, LParam)) return *answer;
    if (Msg == win::WM_INITDIALOG) {
      if (gRun) gRun->Dialog = Wnd;
      if (win::HWND child = win::GetDlgItem(Wnd, sequence::kTargetId)) {
        if (gRun) gRun->Child = child;
        sequence::FillChild(child);
      }
      return win::TRUE;
    }
    return win::FALSE;
  }

  void MakeDialog() {
    const win::TDialogTemplate t = sequence::DialogTemplate(Target.Case);
    const win::HWND made = win::CreateDialogIndirectParamA(nullptr, t, nullptr, &DialogProc, 0);
    if (made && win::IsWindow(made)) {
      Dialog = made;
      win::ShowWindow(made, win::SW_SHOW);
      sequence::Pump();
    }
  }

  win::HWND HostWindow() const {
    if (Form && Form->HandleAllocated()) return Form->Handle();
    if (Dialog && win::IsWindow(Dialog)) return Dialog;
    return nullptr;
  }

  // The title button the point names.
  const win::RECT* TitleButtonRect() const {
    if (!Provider) return nullptr;
    if (Point == "user") return User ? &User->Data.Rect : nullptr;
    if (Point == "minimize") return &Provider->MinimizeBtn.Rect;
    if (Point == "maximize") return &Provider->MaximizeBtn.Rect;
    if (Point == "help") return &Provider->HelpBtn.Rect;
    return &Provider->CloseBtn.Rect;
  }

  win::RECT TargetRect() const {
    if (Control) {
      const win::POINT tl = Control->ClientToScreen({0, 0});
      return {tl.x, tl.y, tl.x + Control->Width(), tl.y + Control->Height()};
    }
    win::RECT r{};
    if (Child && win::IsWindow(Child)) {
      win::GetWindowRect(Child, &r);
    } else if (Form) {
      if (const win::RECT* b = TitleButtonRect())
        r = {Form->Left() + b->left, Form->Top() + b->top, Form->Left() + b->right, Form->Top() + b->bottom};
    }
    return r;
  }

  win::POINT PointOnScreen() const {
    const win::RECT r = TargetRect();
    if (Point == "start") return {r.left + 14, r.top + 8};
    if (Point == "end") return {r.right - 7, (r.top + r.bottom) / 2};
    return Centre(r);
  }

  // Where the mouse goes when it leaves: the host's client area, clear of
  // the target and of a dialog's OK button.
  win::POINT AwayPoint() const {
    const win::HWND host = HostWindow();
    win::POINT p{300, Dialog ? 120 : 200};
    if (host) win::ClientToScreen(host, &p);
    return p;
  }

  // The way done (Shows false) or undone.
  void Switch(bool Shows) {
    switch (Way) {
      case wayHidden:
        if (Control) {
          Control->SetVisible(Shows);
        } else if (Child && win::IsWindow(Child)) {
          win::ShowWindow(Child, Shows ? win::SW_SHOW : win::SW_HIDE);
        } else if (User && Point == "user") {
          User->SetVisible(Shows);
        } else if (Form) {
          // A system button goes with its border icon; the close button
          // with the system menu, and the others with it.
          gui::TBorderIcons icons = HostIcons();
          if (!Shows)
            icons.Exclude(Point == "minimize"   ? gui::biMinimize
                          : Point == "maximize" ? gui::biMaximize
                          : Point == "help"     ? gui::biHelp
                                                : gui::biSystemMenu);
          Form->SetBorderIcons(icons);
        }
        break;
      case wayDisabled:
        if (Control)
          Control->SetEnabled(Shows);
        else if (Child && win::IsWindow(Child))
          win::EnableWindow(Child, Shows ? win::TRUE : win::FALSE);
        else if (User && Point == "user")
          User->SetEnabled(Shows);
        else if (Form)
          Form->SetEnabled(Shows);
        break;
      case wayUnskinned:
        sequence::Manager()->SetActive(Shows);
        break;
      case wayDrawingOff:
        if (Provider) Provider->SetDrawNonClientArea(Shows);
        break;
      case wayHostHidden:
        if (Form && Shows)
          Form->Show();
        else if (Form)
          Form->Hide();
        else if (Dialog && win::IsWindow(Dialog))
          win::ShowWindow(Dialog, Shows ? win::SW_SHOW : win::SW_HIDE);
        break;
      default:
        break;
    }
  }

  void Restore() {
    Switch(true);
    sequence::Pump();
    if (Provider && Provider->Adapter) Provider->Adapter->AddAllItems(nullptr);
  }

  void FreeHost() {
    for (win::UINT_PTR* timer : {&ActTimer, &TakeTimer, &EndTimer}) {
      if (*timer) win::KillTimer(nullptr, *timer);
      *timer = 0;
    }
    if (Menu) rtl::FreeAndNil(Menu);
    if (Form) rtl::FreeAndNil(Form);
    if (Dialog && win::IsWindow(Dialog)) win::DestroyWindow(Dialog);
    Dialog = Child = Modal = nullptr;
    Control = nullptr;
    Provider = nullptr;
    User = nullptr;
    sequence::Pump();
  }

  const TTarget& Target;
  const std::string Point;
  const TPress Press;
  const TWay Way;
  const bool Late;
  bool Acted = false;
  bool Ended = true;
  win::UINT_PTR ActTimer = 0, TakeTimer = 0, EndTimer = 0;
  gui::TForm* Form = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
  skin::TsTitleButton* User = nullptr;
  gui::TControl* Control = nullptr;
  gui::TPopupMenu* Menu = nullptr;
  win::HWND Dialog = nullptr;
  win::HWND Child = nullptr;
  win::HWND Modal = nullptr;
};

// Where two screens differ: how many pixels, and the box around them.
std::string Difference(const TShot& A, const TShot& B) {
  if (A.Pixels.size() != B.Pixels.size() || A.Width != B.Width) return "pictures of different sizes";
  int count = 0, left = A.Width, top = int(A.Pixels.size()), right = -1, bottom = -1;
  for (size_t i = 0; i < A.Pixels.size(); ++i) {
    if (A.Pixels[i] == B.Pixels[i]) continue;
    const int x = int(i % size_t(A.Width)), y = int(i / size_t(A.Width));
    ++count;
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ within (" + std::to_string(left) + ", " + std::to_string(top) +
         ") - (" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

const TExclusion* ExclusionOf(const std::string& Label) {
  for (const TExclusion& row : Exclusions())
    if (fnmatch(row.Cases, Label.c_str(), 0) == 0) return &row;
  return nullptr;
}

}  // namespace

std::string CaseLabel(const TTarget& Target, const std::string& Point, TPress Press, TWay Way) {
  return Target.Name() + " " + Point + " " + PressName(Press) + " " + WayName(Way);
}

const char* WayName(TWay Way) {
  static const char* const kNames[] = {"hidden", "disabled", "unskinned", "drawing switched off", "host hidden"};
  static_assert(std::size(kNames) == WayCount);
  return Way < WayCount ? kNames[Way] : "?";
}

const char* PressName(TPress Press) {
  static const char* const kNames[] = {"hot", "pressed", "held", "Space", "under a popup menu", "under a modal dialog"};
  static_assert(std::size(kNames) == PressCount);
  return Press < PressCount ? kNames[Press] : "?";
}

std::string TTarget::Name() const {
  if (Part == ptTitleButtons) return "Form_title_buttons";
  return Case.Name();
}

void PrintTo(const TTarget& Target, std::ostream* Out) { *Out << Target.Name(); }

std::vector<TTarget> Targets() {
  std::vector<TTarget> targets;
  for (const sequence::TTarget& t : sequence::Targets()) {
    // A control's state is its own wherever it sits: each is taken on a
    // form; a dialog adds the adapters of the standard children it maps.
    const bool formControl = t.Host == sequence::hostForm && t.Class;
    const bool dialogChild = t.Host == sequence::hostDialog && !t.Class && t.Mapped;
    if (formControl || dialogChild) targets.push_back({ptControl, t});
  }
  TTarget buttons;
  buttons.Part = ptTitleButtons;
  buttons.Case.Label = "title buttons";
  targets.push_back(buttons);
  return targets;
}

std::vector<std::string> PointsOf(const TTarget& Target) {
  if (Target.Part == ptTitleButtons) return {"close", "maximize", "minimize", "help", "user"};
  return {"middle", "start", "end"};
}

std::vector<TWay> WaysOf(const TTarget& Target) {
  std::vector<TWay> ways;
  for (int w = 0; w < WayCount; ++w) {
    const TWay way = TWay(w);
    // Only a form's frame has drawing of its own to switch off.
    if (way == wayDrawingOff && Target.Part != ptTitleButtons) continue;
    ways.push_back(way);
  }
  return ways;
}

std::vector<TPress> PressesOf(const TTarget& Target, const std::string& Point, TWay Way) {
  std::vector<TPress> presses = {prHot, prPressed};
  const bool control = Target.Part == ptControl;
  // The button held down on it while it is hidden or disabled (unskinned
  // or its host hidden, a held press meets what a pressed one meets).
  if (Way == wayHidden || Way == wayDisabled) presses.push_back(prHeld);
  // Space presses what has the focus wherever the mouse is: one point.
  if (control && Point == "middle" && (Way == wayHidden || Way == wayDisabled)) presses.push_back(prSpace);
  // Another window taking the mouse from the press: with the way that
  // leaves the target's own focus, enablement and visibility alone, so the
  // press ends by the capture's loss only.
  if ((!control || Point == "middle") && Way == wayUnskinned) {
    presses.push_back(prMenu);
    presses.push_back(prModal);
  }
  return presses;
}

namespace {

// The run a case is compared with: the same press done with the way only
// after it ended; a press another window took ends as a press ends.
TPress ReferenceOf(TPress Press) { return Press == prHot || Press == prSpace ? Press : prPressed; }

// One case: its run, and the reference run (made here unless given; the
// cases of a point and a way with one reference share it).
bool RunCase(const TTarget& Target, const std::string& Point, TPress Press, TWay Way,
             std::optional<TResult>& Reference) {
  const std::string label = CaseLabel(Target, Point, Press, Way);
  TRun early(Target, Point, Press, Way, false);
  sweep::SetCaseLabel(label + ": while pressed");
  early.Run();
  if (!early.Applies) return false;
  if (!Reference) {
    TRun late(Target, Point, ReferenceOf(Press), Way, true);
    sweep::SetCaseLabel(label + ": after the press");
    late.Run();
    // What the late run meets is the sweep's own doing, not a finding of the
    // early one's.
    for (const std::string& m : late.Result.Met) ADD_FAILURE() << label << ", done after the press: " << m;
    Reference = std::move(late.Result);
  }
  const TResult& e = early.Result;
  const TResult& l = *Reference;
  for (const std::string& m : e.Met) ADD_FAILURE() << label << ": " << m;
  for (size_t i = 0; i < e.Captures.size() && i < l.Captures.size(); ++i)
    if (e.Captures[i].second != l.Captures[i].second)
      ADD_FAILURE() << label << ": " << e.Captures[i].first << ", the mouse is held by \"" << e.Captures[i].second
                    << "\", when done afterwards by \"" << l.Captures[i].second << "\"";
  for (const TShot& shot : e.Screens)
    for (const TShot& other : l.Screens) {
      if (other.When != shot.When) continue;
      const std::string difference = Difference(shot, other);
      if (!difference.empty())
        ADD_FAILURE() << label << ": " << shot.When
                      << ", the screen differs from the one it shows when done afterwards: " << difference;
    }
  return true;
}

}  // namespace

bool SweepCase(const TTarget& Target, const std::string& Point, TPress Press, TWay Way) {
  std::optional<TResult> reference;
  return RunCase(Target, Point, Press, Way, reference);
}

TFigures SweepTarget(const TTarget& Target) {
  TFigures figures;
  static const char* const only = std::getenv("HIDE_SWEEP_CASE");
  for (const std::string& point : PointsOf(Target))
    for (TWay way : WaysOf(Target)) {
      std::optional<TResult> pressedReference;
      for (TPress press : PressesOf(Target, point, way)) {
        const std::string label = CaseLabel(Target, point, press, way);
        if (ExclusionOf(label)) {
          ++figures.Skipped;
          continue;
        }
        if (only && label.find(only) == std::string::npos) continue;
        std::optional<TResult> own;
        if (RunCase(Target, point, press, way, ReferenceOf(press) == prPressed ? pressedReference : own))
          ++figures.Cases;
      }
    }
  return figures;
}

const std::vector<TExclusion>& Exclusions() {
  static const char* const kOpenList =
      "the press opens the drop-down list; the skin gone while it is open, the system's list stays open on the "
      "release away from it and holds the mouse for the click that closes it, where the skin's list closes on that "
      "release: each as a fresh one of its kind";
  static const char* const kDrags =
      "the press drags or repeats as the mouse leaves with the button down: in the run compared with, while the "
      "target still shows";
  static const char* const kSelectsAway =
      "the run compared with drags a selection as the mouse leaves with the button down (the list box selects the "
      "item the mouse went below, the right-aligned edit its text); a press a popup menu or a modal dialog took "
      "ends where it was made, as a press released there does (the PressTaken test compares the two)";
  static const char* const kFocusBack =
      "the focus the dialog or form gives back when the modal dialog ends selects the edit's text, as such focus "
      "does; after a press that ended the caret only stands where the press put it";
  static const std::vector<TExclusion> rows = {
      {"Form_Skinned_T*ComboBox end pressed unskinned", kOpenList},
      {"Dialog_combo_box end pressed unskinned", kOpenList},
      {"Dialog_*drop_down_list * pressed unskinned", kOpenList},
      // A held press that drags or repeats: the run it is compared with
      // ends its press by the mouse leaving with the button down, which
      // drags (a size grip, a thumb, a selection) or repeats (a scroll
      // arrow) while the target still shows; hidden or disabled first, the
      // target rightly does neither.
      {"Form_*StatusBar end held *", kDrags},
      {"Dialog_track_bar start held *", kDrags},
      {"Dialog_*list_box start held *", kDrags},
      {"Form_Skinned_TListBox * held *", kDrags},
      {"Dialog_list_view * held *", kDrags},
      // A press a popup menu or a modal dialog took ends where it was made;
      // the run it is compared with drags a selection as the mouse leaves
      // with the button down. The mouse each holds is still compared on the
      // list boxes the sweep takes on a dialog and on the empty one.
      {"Form_Skinned_TListBox middle under a modal dialog unskinned", kSelectsAway},
      {"Form_*ValidateEdit middle under a popup menu unskinned", kSelectsAway},
      {"Form_Skinned_TListBox middle under a popup menu unskinned", kSelectsAway},
      // The focus given back by a dialog when the modal dialog over it ends
      // selects an edit's text, as a dialog's focus does; the press alone
      // only placed the caret.
      {"Dialog_*edit middle under a modal dialog unskinned", kFocusBack},
      {"Form_*ValidateEdit middle under a modal dialog unskinned", kFocusBack},
      {"Form_*T*ComboBox middle under a modal dialog unskinned", kFocusBack},
  };
  return rows;
}

const std::vector<TFinding>& Findings() {
  static const std::vector<TFinding> rows = {
      {"Form_title_buttons", "user", prHot, wayHidden,
       "a user title button made invisible while hot kept its hint window and its hot state when the mouse left, "
       "and its fade: shown again it faded in from where it had been"},
      {"Form_title_buttons", "user", prHot, wayDrawingOff,
       "the form's non-client drawing switched off while a user title button was hot left its hint window shown"},
      {"Form_Skinned_TButton", "middle", prHot, wayHostHidden,
       "the application's hint for a control stayed on the screen after the control's form was hidden"},
      {"Form_Skinned_TSpeedButton", "middle", prPressed, wayHostHidden,
       "a speed button whose form was hidden while it was pressed never heard the press end and went down again "
       "under the mouse"},
      {"Form_TJvSpeedButton", "middle", prPressed, wayHostHidden,
       "a speed button whose form was hidden while it was pressed never heard the press end and went down again "
       "under the mouse"},
      {"Form_TJvgSpeedButton", "middle", prPressed, wayHostHidden,
       "a speed button whose form was hidden while it was pressed stayed pressed"},
      {"Form_TcxCustomCheckBox", "middle", prPressed, wayHostHidden,
       "a button released where no window of the program heard it stayed down for GetKeyState, so the editors "
       "drew no hot look under the mouse"},
      {"Form_TcxTextEdit", "end", prPressed, wayDisabled,
       "an edit that lost the focus while the mouse selected text kept holding the mouse for good"},
      {"Form_TJvComboBox", "end", prPressed, wayHostHidden,
       "a form hidden while its combo box's list was open passed the activation to the list above it, and the open "
       "list kept the mouse while its form did not show"},
      {"Dialog_up_down", "middle", prPressed, wayHidden,
       "the up-down control's adapter kept showing its button pressed after the press ended without a release"},
      {"Dialog_track_bar", "middle", prPressed, wayHidden,
       "the track bar's adapter kept showing its thumb pressed after the press ended without a release"},
      {"Dialog_list_view", "end", prPressed, wayHidden,
       "a skinned scroll bar pressed when its window was hidden stayed pressed and was no longer painted"},
      {"Dialog_list_view", "end", prPressed, wayUnskinned,
       "the skin gone while a skinned scroll bar was pressed left the window holding the mouse for good"},
      {"Dialog_list_view", "start", prPressed, wayHidden,
       "the list view's adapter kept a header column pressed after the press ended without a release"},
      {"Form_Skinned_TSpeedButton", "middle", prMenu, wayUnskinned,
       "a speed button whose press a popup menu took never heard the press end and went down again under the "
       "mouse"},
      {"Form_TJvgSpeedButton", "middle", prMenu, wayUnskinned,
       "a speed button whose press a popup menu took kept its pressed look once the mouse left"},
      {"Form_TcxScrollBar", "middle", prMenu, wayUnskinned,
       "the editors' scroll bar whose press a popup menu took kept its thumb pressed"},
  };
  return rows;
}

void PrintTo(const TFinding& Finding, std::ostream* Out) {
  *Out << Finding.Target << " " << Finding.Point << " " << PressName(Finding.Press) << " " << WayName(Finding.Way)
       << ": " << Finding.Fault;
}

}  // namespace hidesweep
