#include "tests/sequence/HideSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <fnmatch.h>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ComCtrls.h"
#include "platform/framework/Controls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/Scope.h"
#include "platform/win/controls/DialogManager.h"
#include "platform/win/user/Input.h"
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
// the mouse goes from the thing with the button down (kMove); the thing
// stops showing while the button is still down or the mouse over it
// (kEarly), which comes up or leaves later (kRelease); or the button comes
// up or the mouse leaves then (kEarly) and the thing stops showing only
// afterwards (kLate).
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

// One run of a case: the host made, the target made hot and pressed, the
// way done early or late, switched back, and the screen read.
class TRun {
 public:
  TRun(const TTarget& ATarget, const std::string& APoint, bool APressed, TWay AWay, bool ALate)
      : Target(ATarget), Point(APoint), Pressed(APressed), Way(AWay), Late(ALate) {}

  // The screens read at the end: with the mouse over the point, and away.
  std::vector<std::pair<std::string, std::vector<uint32_t>>> Screens;
  // The class of the window that held the mouse at each check (empty: none).
  std::vector<std::pair<std::string, std::string>> Captures;
  std::vector<std::string> Met;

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
    const win::POINT at = PointOnScreen();
    const win::POINT away = AwayPoint();
    // Hot: the mouse onto the target's middle, then onto the point, and
    // there long enough for a hint.
    for (const win::POINT p : {away, Centre(TargetRect()), at}) {
      Display().InjectMouseMove(p.x, p.y);
      PumpInput();
    }
    for (int i = 0; i < 25; ++i) sequence::Pump();
    // Only hot: the mouse leaves it later. Pressed: the mouse goes from it
    // with the button down (what a press tracks, it tracks in both runs),
    // and the button comes up later. The way is done from a timer, which
    // runs in whatever loop the press started.
    Acted = false;
    ActTimer = win::SetTimer(nullptr, 0, Late ? kLate : kEarly, [](win::HWND, win::UINT, win::UINT_PTR Id, win::DWORD) {
      win::KillTimer(nullptr, Id);
      if (gRun && !gRun->Acted) gRun->Act();
    });
    // Done afterwards, the press or hover ends when the other run's way
    // comes: what repeats while pressed repeats as long in both.
    const win::UINT end = Late ? kEarly : kRelease;
    if (Pressed) {
      Display().InjectMouseDown(at.x, at.y);
      Display().InjectAfter(kMove);
      Display().InjectMouseMove(away.x, away.y);
      Display().InjectAfter(end);
      Display().InjectMouseUp(away.x, away.y);
    } else {
      Display().InjectAfter(end);
      Display().InjectMouseMove(away.x, away.y);
    }
    Display().InjectAfter(0);
    for (int i = 0; i < 100 && (!Acted || Display().PendingEvents() > 0); ++i) sequence::Pump();
    if (!Acted) Met.push_back("the way was never done");
    for (int i = 0; i < 10; ++i) sequence::Pump();
    CheckLeft("while it does not show");
    Restore();
    Display().InjectMouseMove(away.x + 1, away.y + 1);
    Display().InjectMouseMove(away.x, away.y);
    PumpInput();
    for (int i = 0; i < 40; ++i) sequence::Pump();
    CheckLeft("shown again");
    // Nothing focused: a caret would blink differently in the two runs.
    if (Form && Form->HandleAllocated()) {
      Form->SetActiveControl(nullptr);
      win::SetFocus(Form->Handle());
    } else if (Dialog && win::IsWindow(Dialog)) {
      win::SetFocus(Dialog);
    }
    for (int i = 0; i < 5; ++i) sequence::Pump();
    // The screen with the mouse over the point again (what a press left
    // tracked shows there), and once it left.
    Display().InjectMouseMove(at.x, at.y);
    PumpInput();
    for (int i = 0; i < 3; ++i) sequence::Pump();
    Shoot("over");
    Display().InjectMouseMove(away.x, away.y);
    PumpInput();
    for (int i = 0; i < 40; ++i) sequence::Pump();
    Shoot("left");
  }

  // The screen, painted afresh.
  void Shoot(const std::string& When) {
    if (win::HWND host = HostWindow())
      win::RedrawWindow(host, nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    sequence::Pump();
    Screens.push_back({When, Display().ReadScreen()});
    if (const char* dir = std::getenv("HIDE_SWEEP_PNG"))
      Display().SaveScreenPng(std::string(dir) + "/" + CaseLabel(Target, Point, Pressed, Way) + "_" + When +
                              (Late ? "_late.png" : "_early.png"));
  }

  void Act() {
    Acted = true;
    Switch(false);
  }

 private:
  // No hint window shows; nothing that does not show (or whose owner does
  // not) holds the mouse; and what holds it is kept for the comparison with
  // the other run (a drop-down left open by the press holds it in both).
  void CheckLeft(const std::string& When) {
    for (const std::string& hint : ShownHints()) Met.push_back(When + ": a hint window shows \"" + hint + "\"");
    const win::HWND capture = win::GetCapture();
    Captures.push_back({When, capture ? ClassOf(capture) : std::string()});
    if (!capture) return;
    const win::HWND owner = win::GetWindow(capture, win::GW_OWNER);
    if (!win::IsWindowVisible(capture) || !win::IsWindowEnabled(capture) || (owner && !win::IsWindowVisible(owner)))
      Met.push_back(When + ": the mouse is held by a window of class " + ClassOf(capture) +
                    " that does not show or is disabled");
  }

  static std::string ClassOf(win::HWND Wnd) {
    char name[64] = {};
    win::GetClassNameA(Wnd, name, sizeof name);
    return name;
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

  win::RECT TargetRect() const {
    if (Control) {
      const win::POINT tl = Control->ClientToScreen({0, 0});
      return {tl.x, tl.y, tl.x + Control->Width(), tl.y + Control->Height()};
    }
    win::RECT r{};
    if (Child && win::IsWindow(Child)) {
      win::GetWindowRect(Child, &r);
    } else if (Form && User) {
      const win::RECT& b = Point == "user" ? User->Data.Rect : Provider->CloseBtn.Rect;
      r = {Form->Left() + b.left, Form->Top() + b.top, Form->Left() + b.right, Form->Top() + b.bottom};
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
  // the target.
  win::POINT AwayPoint() const {
    const win::HWND host = HostWindow();
    win::POINT p{300, 200};
    if (host) win::ClientToScreen(host, &p);
    return p;
  }

  // The way done (Shows false) or undone.
  void Switch(bool Shows) {
    switch (Way) {
      case wayHidden:
        if (Control)
          Control->SetVisible(Shows);
        else if (Child && win::IsWindow(Child))
          win::ShowWindow(Child, Shows ? win::SW_SHOW : win::SW_HIDE);
        else if (User && Point == "user")
          User->SetVisible(Shows);
        else if (Form)  // the close button goes with the system menu
          Form->SetBorderIcons(Shows ? gui::TBorderIcons{gui::biSystemMenu, gui::biMinimize, gui::biMaximize}
                                     : gui::TBorderIcons{});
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
    if (ActTimer) win::KillTimer(nullptr, ActTimer);
    ActTimer = 0;
    if (Form) rtl::FreeAndNil(Form);
    if (Dialog && win::IsWindow(Dialog)) win::DestroyWindow(Dialog);
    Dialog = Child = nullptr;
    Control = nullptr;
    Provider = nullptr;
    User = nullptr;
    sequence::Pump();
  }

  const TTarget& Target;
  const std::string Point;
  const bool Pressed;
  const TWay Way;
  const bool Late;
  bool Acted = false;
  win::UINT_PTR ActTimer = 0;
  gui::TForm* Form = nullptr;
  skin::TsSkinProvider* Provider = nullptr;
  skin::TsTitleButton* User = nullptr;
  gui::TControl* Control = nullptr;
  win::HWND Dialog = nullptr;
  win::HWND Child = nullptr;
};

// Where two screens differ: how many pixels, and the box around them.
std::string Difference(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
  if (A.size() != B.size()) return "screens of different sizes";
  const win::SIZE size = Display().ScreenSize();
  int count = 0, left = size.cx, top = size.cy, right = -1, bottom = -1;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i] == B[i]) continue;
    const int x = int(i % size_t(size.cx)), y = int(i / size_t(size.cx));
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

std::string CaseLabel(const TTarget& Target, const std::string& Point, bool Pressed, TWay Way) {
  return Target.Name() + " " + Point + (Pressed ? " pressed " : " hot ") + WayName(Way);
}

const char* WayName(TWay Way) {
  static const char* const kNames[] = {"hidden", "disabled", "unskinned", "drawing switched off", "host hidden"};
  static_assert(std::size(kNames) == WayCount);
  return Way < WayCount ? kNames[Way] : "?";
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
  if (Target.Part == ptTitleButtons) return {"close", "user"};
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

void SweepCase(const TTarget& Target, const std::string& Point, bool Pressed, TWay Way) {
  const std::string label = CaseLabel(Target, Point, Pressed, Way);
  TRun early(Target, Point, Pressed, Way, false), late(Target, Point, Pressed, Way, true);
  sweep::SetCaseLabel(label + ": while pressed");
  early.Run();
  sweep::SetCaseLabel(label + ": after the press");
  late.Run();
  // What the late run meets is the sweep's own doing, not a finding of the
  // early one's.
  for (const std::string& m : late.Met) ADD_FAILURE() << label << ", done after the press: " << m;
  for (const std::string& m : early.Met) ADD_FAILURE() << label << ": " << m;
  for (size_t i = 0; i < early.Captures.size() && i < late.Captures.size(); ++i)
    if (early.Captures[i].second != late.Captures[i].second)
      ADD_FAILURE() << label << ": " << early.Captures[i].first << ", the mouse is held by \""
                    << early.Captures[i].second << "\", when done afterwards by \"" << late.Captures[i].second << "\"";
  for (size_t i = 0; i < early.Screens.size() && i < late.Screens.size(); ++i) {
    const std::string difference = Difference(early.Screens[i].second, late.Screens[i].second);
    if (!difference.empty())
      ADD_FAILURE() << label << ": with the mouse " << early.Screens[i].first
                    << ", the screen differs from the one it shows when done afterwards: " << difference;
  }
}

TFigures SweepTarget(const TTarget& Target) {
  TFigures figures;
  static const char* const only = std::getenv("HIDE_SWEEP_CASE");
  for (const std::string& point : PointsOf(Target))
    for (const bool pressed : {false, true})
      for (TWay way : WaysOf(Target)) {
        const std::string label = CaseLabel(Target, point, pressed, way);
        if (ExclusionOf(label)) {
          ++figures.Skipped;
          continue;
        }
        if (only && label.find(only) == std::string::npos) continue;
        SweepCase(Target, point, pressed, way);
        ++figures.Cases;
      }
  return figures;
}

const std::vector<TExclusion>& Exclusions() {
  static const char* const kOpenList =
      "the press opens the drop-down list; the skin gone while it is open, the system's list stays open on the "
      "release away from it and holds the mouse for the click that closes it, where the skin's list closes on that "
      "release: each as a fresh one of its kind";
  static const std::vector<TExclusion> rows = {
      {"Form_Skinned_T*ComboBox end pressed unskinned", kOpenList},
      {"Dialog_combo_box end pressed unskinned", kOpenList},
      {"Dialog_*drop_down_list * pressed unskinned", kOpenList},
  };
  return rows;
}

const std::vector<TFinding>& Findings() {
  static const std::vector<TFinding> rows = {
      {"Form_title_buttons", "user", false, wayHidden,
       "a user title button made invisible while hot kept its hint window and its hot state when the mouse left, "
       "and its fade: shown again it faded in from where it had been"},
      {"Form_title_buttons", "user", false, wayDrawingOff,
       "the form's non-client drawing switched off while a user title button was hot left its hint window shown"},
      {"Form_Skinned_TButton", "middle", false, wayHostHidden,
       "the application's hint for a control stayed on the screen after the control's form was hidden"},
      {"Form_Skinned_TSpeedButton", "middle", true, wayHostHidden,
       "a speed button whose form was hidden while it was pressed never heard the press end and went down again "
       "under the mouse"},
      {"Form_TJvSpeedButton", "middle", true, wayHostHidden,
       "a speed button whose form was hidden while it was pressed never heard the press end and went down again "
       "under the mouse"},
      {"Form_TJvgSpeedButton", "middle", true, wayHostHidden,
       "a speed button whose form was hidden while it was pressed stayed pressed"},
      {"Form_TcxCustomCheckBox", "middle", true, wayHostHidden,
       "a button released where no window of the program heard it stayed down for GetKeyState, so the editors "
       "drew no hot look under the mouse"},
      {"Form_TcxTextEdit", "end", true, wayDisabled,
       "an edit that lost the focus while the mouse selected text kept holding the mouse for good"},
      {"Form_TJvComboBox", "end", true, wayHostHidden,
       "a form hidden while its combo box's list was open passed the activation to the list above it, and the open "
       "list kept the mouse while its form did not show"},
      {"Dialog_up_down", "middle", true, wayHidden,
       "the up-down control's adapter kept showing its button pressed after the press ended without a release"},
      {"Dialog_track_bar", "middle", true, wayHidden,
       "the track bar's adapter kept showing its thumb pressed after the press ended without a release"},
      {"Dialog_list_view", "end", true, wayHidden,
       "a skinned scroll bar pressed when its window was hidden stayed pressed and was no longer painted"},
      {"Dialog_list_view", "end", true, wayUnskinned,
       "the skin gone while a skinned scroll bar was pressed left the window holding the mouse for good"},
      {"Dialog_list_view", "start", true, wayHidden,
       "the list view's adapter kept a header column pressed after the press ended without a release"},
  };
  return rows;
}

void PrintTo(const TFinding& Finding, std::ostream* Out) {
  *Out << Finding.Target << " " << Finding.Point << (Finding.Pressed ? " pressed " : " hot ") << WayName(Finding.Way)
       << ": " << Finding.Fault;
}

}  // namespace hidesweep
