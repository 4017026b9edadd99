// A form with one of each standard control on the X11 display: label, edit,
// push button, check box, group box holding two radio buttons, list box,
// drop-down combo box, drop-down list, horizontal scroll bar and status bar.
// Once everything is shown and painted it writes, one per line,
//
//   RECT <name> <left> <top> <right> <bottom>   a control's window on the screen
//   ITEMS list <left> <top> <right> <item height>   where the list box's items are
//   READY
//
// and then one line per change a user makes:
//
//   EDIT <text>   BUTTON <clicks>   CHECK <0|1>   RADIO <caption>
//   LIST <index> <text>   COMBO <text>   DROPLIST <index> <text>   SCROLL <position>
//
// and, when a combo box's list drops down, where its items are:
//
//   ITEMS <combo|droplist> <left> <top> <right> <item height>
//
// It runs until it is killed (or for ten minutes at most).
#include <cstdio>
#include <string>

#include "platform/framework/ComCtrls.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/controls/Button.h"
#include "platform/win/controls/ComboBox.h"
#include "platform/win/controls/ListBox.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Timers.h"
#include "platform/win/controls/ScrollBarCtl.h"
#include "platform/win/user/ScrollBars.h"
#include "tests/support/FrameworkDemo.h"

namespace {

using namespace gui;

// The framework has no group box or scroll bar class; these two put the
// standard "Button" and "ScrollBar" classes under framework windows.
class TDemoGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "Button");
    Params.Style |= win::BS_GROUPBOX;
  }
};

class TDemoScrollBar : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Position = 0;

  void Dispatch(TMessage& Message) override {
    if (Message.Msg != win::CN_HSCROLL) {
      TWinControl::Dispatch(Message);
      return;
    }
    // The control leaves its position to its owner, as the class does.
    const int code = int(win::LOWORD(Message.WParam));
    const int old = Position;
    if (code == win::SB_LINERIGHT) Position += 1;
    if (code == win::SB_LINELEFT) Position -= 1;
    if (code == win::SB_PAGERIGHT) Position += 10;
    if (code == win::SB_PAGELEFT) Position -= 10;
    if (code == win::SB_THUMBPOSITION) Position = int(int16_t(win::HIWORD(Message.WParam)));
    Position = std::max(0, std::min(100, Position));
    win::SetScrollPos(Handle(), win::SB_CTL, Position, win::TRUE);
    if (Position != old) {
      std::printf("SCROLL %d\n", Position);
      std::fflush(stdout);
    }
    Message.Result = 0;
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "ScrollBar");
    Params.Style |= win::SBS_HORZ;
  }
  void CreateWnd() override {
    TWinControl::CreateWnd();
    win::SetScrollRange(Handle(), win::SB_CTL, 0, 100, win::FALSE);
    win::SetScrollPos(Handle(), win::SB_CTL, Position, win::TRUE);
  }
};

// The events of the controls, written as they happen.
struct TReporter : rtl::TObject {
  TEdit* Edit = nullptr;
  TCheckBox* Check = nullptr;
  TListBox* List = nullptr;
  TComboBox* Combo = nullptr;
  TComboBox* DropList = nullptr;
  int Clicks = 0;

  static void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  void EditChanged(rtl::TObject*) { Say("EDIT " + Edit->Text()); }
  void ButtonClicked(rtl::TObject*) { Say("BUTTON " + std::to_string(++Clicks)); }
  void CheckClicked(rtl::TObject*) { Say(std::string("CHECK ") + (Check->Checked() ? "1" : "0")); }
  void RadioClicked(rtl::TObject* Sender) { Say("RADIO " + static_cast<TRadioButton*>(Sender)->Caption()); }
  void ListClicked(rtl::TObject*) {
    const int i = List->ItemIndex();
    Say("LIST " + std::to_string(i) + " " + (i >= 0 ? List->Items()->Strings(i) : std::string()));
  }
  void ComboChanged(rtl::TObject*) { Say("COMBO " + Combo->Text()); }
  void DropListChanged(rtl::TObject*) {
    const int i = DropList->ItemIndex();
    Say("DROPLIST " + std::to_string(i) + " " + (i >= 0 ? DropList->Items()->Strings(i) : std::string()));
  }
  // The list is placed after the drop-down is announced: its items are
  // written once it shows.
  void ComboDropped(rtl::TObject*) { win::SetTimer(Combo->Handle(), 1, 1, &ItemsWhenShown); }
  void DropListDropped(rtl::TObject*) { win::SetTimer(DropList->Handle(), 1, 1, &ItemsWhenShown); }
  void Quit(rtl::TObject*) { Application->Terminate(); }

  static void ItemsWhenShown(win::HWND h, win::UINT, win::UINT_PTR id, win::DWORD) {
    win::KillTimer(h, id);
    win::COMBOBOXINFO info;
    win::GetComboBoxInfo(h, &info);
    const bool editable = (win::GetWindowLongPtrA(h, win::GWL_STYLE) & 3) == win::CBS_DROPDOWN;
    Items(editable ? "combo" : "droplist", info.hwndList);
  }

  // The first item of a list window and the items' height, on the screen.
  static void Items(const char* name, win::HWND list) {
    win::RECT r;
    win::SendMessageA(list, win::LB_GETITEMRECT, 0, win::LPARAM(&r));
    win::POINT p{r.left, r.top};
    win::ClientToScreen(list, &p);
    std::printf("ITEMS %s %d %d %d %d\n", name, int(p.x), int(p.y), int(p.x + r.right - r.left),
                int(r.bottom - r.top));
    std::fflush(stdout);
  }
};

void Rect(const char* name, TWinControl* c) {
  win::RECT r;
  win::GetWindowRect(c->Handle(), &r);
  std::printf("RECT %s %d %d %d %d\n", name, int(r.left), int(r.top), int(r.right), int(r.bottom));
}

// A label has no window: its bounds on its parent, on the screen.
void Rect(const char* name, TControl* c) {
  const TPoint p = c->Parent()->ClientToScreen({c->Left(), c->Top()});
  std::printf("RECT %s %d %d %d %d\n", name, int(p.x), int(p.y), int(p.x + c->Width()), int(p.y + c->Height()));
}

template <class T>
T* Make(TWinControl* parent, int x, int y, int w, int h) {
  auto* c = rtl::Create<T>(parent->Owner() ? parent->Owner() : parent);
  c->SetBounds(x, y, w, h);
  c->SetParent(parent);
  return c;
}

}  // namespace

int main() {
  testsupport::TFrameworkDemo demo;
  if (!demo.Start()) return 2;

  auto* form = rtl::Create<TForm>(Application, CreateNew);
  form->SetCaption("Standard controls");
  form->SetBounds(40, 40, 460, 300);
  TReporter report;
  using E = rtl::TNotifyEvent;

  auto* label = rtl::Create<TLabel>(form);
  label->SetCaption("Name:");
  label->SetLeft(10);
  label->SetTop(14);
  label->SetParent(form);

  auto* edit = Make<TEdit>(form, 60, 10, 150, 21);
  edit->SetOnChange(E(&report, &TReporter::EditChanged));
  report.Edit = edit;

  auto* button = Make<TButton>(form, 220, 8, 75, 25);
  button->SetCaption("Press");
  button->SetOnClick(E(&report, &TReporter::ButtonClicked));

  auto* check = Make<TCheckBox>(form, 10, 44, 120, 17);
  check->SetCaption("Tiles");
  check->SetOnClick(E(&report, &TReporter::CheckClicked));
  report.Check = check;

  auto* group = Make<TDemoGroupBox>(form, 10, 70, 200, 70);
  group->SetCaption("Format");
  auto* jpeg = Make<TRadioButton>(group, 10, 20, 100, 17);
  jpeg->SetCaption("JPEG");
  jpeg->SetChecked(true);
  auto* png = Make<TRadioButton>(group, 10, 42, 100, 17);
  png->SetCaption("PNG");
  for (TRadioButton* r : {jpeg, png}) r->SetOnClick(E(&report, &TReporter::RadioClicked));

  auto* list = Make<TListBox>(form, 220, 44, 120, 96);
  for (const char* s : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota"})
    list->Items()->Add(s);
  list->SetOnClick(E(&report, &TReporter::ListClicked));
  report.List = list;

  auto* combo = Make<TComboBox>(form, 10, 150, 145, 21);
  for (const char* s : {"Red", "Green", "Blue"}) combo->Items()->Add(s);
  combo->SetOnChange(E(&report, &TReporter::ComboChanged));
  combo->SetOnDropDown(E(&report, &TReporter::ComboDropped));
  report.Combo = combo;

  auto* dropList = Make<TComboBox>(form, 220, 150, 145, 21);
  dropList->SetStyle(csDropDownList);
  for (const char* s : {"Deep Zoom", "PanoJS", "Zoomify", "None"}) dropList->Items()->Add(s);
  dropList->SetItemIndex(0);
  dropList->SetOnChange(E(&report, &TReporter::DropListChanged));
  dropList->SetOnDropDown(E(&report, &TReporter::DropListDropped));
  report.DropList = dropList;

  auto* scroll = Make<TDemoScrollBar>(form, 10, 190, 200, 17);

  auto* status = rtl::Create<TStatusBar>(form);
  status->SetParent(form);
  status->SetSimplePanel(true);
  status->SetSimpleText("Ready");

  auto* timer = rtl::Create<TTimer>(form);
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(E(&report, &TReporter::Quit));

  form->Show();
  testsupport::TFrameworkDemo::Settle(form->Handle());
  testsupport::TFrameworkDemo::Run([&] {
    Rect("form", form);
    Rect("label", static_cast<TControl*>(label));
    Rect("edit", edit);
    Rect("button", button);
    Rect("check", check);
    Rect("group", group);
    Rect("jpeg", jpeg);
    Rect("png", png);
    Rect("list", list);
    Rect("combo", combo);
    Rect("droplist", dropList);
    Rect("scroll", scroll);
    Rect("status", status);
    TReporter::Items("list", list->Handle());
    TReporter::Say("READY");
  });
  return 0;
}
