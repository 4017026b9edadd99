// The editors' demo form on the X11 display: text edits, left-aligned,
// centred, right-aligned, with password echo and with a maximum length of
// 5 characters; mask edits with a standard mask and an extended regular
// expression; a popup edit whose popup shows a panel; a combo box of
// twelve fruits. Once it is shown and painted it writes, one per line,
//
//   BOX <name> <left> <top> <right> <bottom>   an editor's screen rectangle
//   READY
//
// then, whenever the text of an editor changes,
//
//   TEXT <name> <text>
//
// and when the popup opens or closes
//
//   POPUP <left> <top> <right> <bottom>   the popup's screen rectangle
//   CLOSED
//
// and for the combo box's list
//
//   LIST <left> <top> <right> <bottom> <row top> <row height>
//   LISTCLOSED
//
// (the row top is the first row's, on the screen)
//
// and runs until it is closed (or for ten minutes at most).
#include <cstdio>
#include <string>
#include <vector>

#include "editors/EditorsUnits.h"
#include "editors/cxDropDownEdit.h"
#include "editors/cxLabel.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/rtl/UnitRunner.h"
#include "platform/win/user/Window.h"
#include "tests/support/FrameworkDemo.h"

namespace {

// Writes an editor's text whenever it changes.
struct TEcho : rtl::TObject {
  void Changed(rtl::TObject* Sender) {
    auto* edit = static_cast<editors::TcxCustomTextEdit*>(Sender);
    std::printf("TEXT %s %s\n", edit->Name().c_str(), edit->Text().c_str());
    std::fflush(stdout);
  }
};

// Tells when a drop-down editor's popup opens and closes; for a combo box
// also where its list's rows are.
struct TPopupEcho : rtl::TObject {
  editors::TcxCustomDropDownEdit* Edit = nullptr;
  const char* Tag = "POPUP";
  void Shown(rtl::TObject*) {
    gui::TControl* p = Edit->PopupWindow();
    std::printf("%s %d %d %d %d", Tag, int(p->Left()), int(p->Top()), int(p->Left() + p->Width()),
                int(p->Top() + p->Height()));
    if (auto* combo = dynamic_cast<editors::TcxCustomComboBox*>(Edit)) {
      auto* list = static_cast<editors::TcxCustomComboBoxListBox*>(combo->LookupData()->List());
      std::printf(" %d %d", int(list->ClientToScreen({0, 0}).y), int(list->GetItemHeight(0)));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  void Closed(rtl::TObject*) {
    std::printf("%sCLOSED\n", Tag == std::string("POPUP") ? "" : Tag);
    std::fflush(stdout);
  }
};

void Box(gui::TControl* c) {
  const gui::TPoint p = c->ClientToScreen({0, 0});
  std::printf("BOX %s %d %d %d %d\n", c->Name().c_str(), int(p.x), int(p.y), int(p.x + c->Width()),
              int(p.y + c->Height()));
}

}  // namespace

int main() {
  testsupport::TFrameworkDemo demo;
  if (!demo.Start()) return 2;
  rtl::TUnitRunner editorUnits(editors::EditorsUnits());
  editorUnits.Initialize();

  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetCaption("Editors");
  form->SetBounds(20, 20, 360, 380);
  form->SetColor(gui::clBtnFace);
  TEcho echo;
  struct TSpec {
    const char* Name;
    const char* Text;
    gui::TAlignment Alignment;
    bool Password;
    int MaxLength;
  };
  const TSpec specs[] = {
      {"Left", "", gui::taLeftJustify, false, 0},       {"Centred", "centre", gui::taCenter, false, 0},
      {"Right", "right", gui::taRightJustify, false, 0}, {"Password", "secret", gui::taLeftJustify, true, 0},
      {"Short", "", gui::taLeftJustify, false, 5},
  };
  std::vector<editors::TcxTextEdit*> edits;
  for (int i = 0; i < int(std::size(specs)); ++i) {
    auto* e = rtl::Create<editors::TcxTextEdit>(form);
    e->SetName(specs[i].Name);
    e->SetBounds(16, 16 + i * 36, 200, 21);
    editors::TcxTextEditProperties* props = e->Properties();
    props->Alignment()->SetHorz(specs[i].Alignment);
    if (specs[i].Password) props->SetEchoMode(editors::eemPassword);
    props->SetMaxLength(specs[i].MaxLength);
    e->SetText(specs[i].Text);
    props->OnChange = rtl::TNotifyEvent(&echo, &TEcho::Changed);
    e->SetParent(form);
    edits.push_back(e);
  }

  std::vector<gui::TControl*> boxes(edits.begin(), edits.end());
  struct TMaskSpec {
    const char* Name;
    editors::TcxEditMaskKind Kind;
    const char* Mask;
  };
  const TMaskSpec masks[] = {{"Phone", editors::emkStandard, "(999)000-0000;1;_"},
                             {"Date", editors::emkRegExprEx, "\\d\\d/\\d\\d"}};
  for (int i = 0; i < int(std::size(masks)); ++i) {
    auto* e = rtl::Create<editors::TcxMaskEdit>(form);
    e->SetName(masks[i].Name);
    e->SetBounds(16, 232 + i * 36, 200, 21);
    e->Properties()->SetMaskKind(masks[i].Kind);
    e->Properties()->SetEditMask(masks[i].Mask);
    e->Properties()->SetIgnoreMaskBlank(true);
    e->Properties()->OnChange = rtl::TNotifyEvent(&echo, &TEcho::Changed);
    e->SetParent(form);
    boxes.push_back(e);
  }
  auto* panel = rtl::Create<gui::TPanel>(form);
  panel->SetName("PopupPanel");
  panel->SetCaption("In the popup");
  panel->SetBounds(0, 0, 180, 120);
  panel->SetVisible(false);
  panel->SetParent(form);
  auto* popupEdit = rtl::Create<editors::TcxPopupEdit>(form);
  popupEdit->SetName("Popup");
  popupEdit->SetBounds(16, 196, 200, 21);
  popupEdit->Properties()->SetPopupControl(panel);
  TPopupEcho popupEcho;
  popupEcho.Edit = popupEdit;
  popupEdit->Properties()->OnPopup = rtl::TNotifyEvent(&popupEcho, &TPopupEcho::Shown);
  popupEdit->Properties()->OnCloseUp = rtl::TNotifyEvent(&popupEcho, &TPopupEcho::Closed);
  popupEdit->SetParent(form);
  boxes.push_back(popupEdit);

  // A combo box below the mask edits: more fruits than rows.
  auto* combo = rtl::Create<editors::TcxComboBox>(form);
  combo->SetName("Combo");
  combo->SetBounds(16, 304, 200, 21);
  for (const char* fruit : {"Apple", "Banana", "Cherry", "Damson", "Elderberry", "Fig", "Grape", "Hawthorn",
                            "Kiwi", "Lemon", "Mango", "Nectarine"})
    combo->Properties()->Items()->Add(fruit);
  TPopupEcho comboEcho;
  comboEcho.Edit = combo;
  comboEcho.Tag = "LIST";
  combo->Properties()->OnPopup = rtl::TNotifyEvent(&comboEcho, &TPopupEcho::Shown);
  combo->Properties()->OnCloseUp = rtl::TNotifyEvent(&comboEcho, &TPopupEcho::Closed);
  combo->Properties()->OnChange = rtl::TNotifyEvent(&echo, &TEcho::Changed);
  combo->SetParent(form);
  boxes.push_back(combo);

  // Labels with effects beside the edits: a shadow, blended copies, and a
  // caption turned a quarter round.
  struct TLabelSpec {
    const char* Name;
    const char* Caption;
    editors::TcxLabelEffect Effect;
    int Angle;
    int Left, Top, Width, Height;
  };
  const TLabelSpec labels[] = {{"Cool", "Cool", editors::cxleCool, 0, 232, 16, 112, 40},
                               {"Fun", "Fun", editors::cxleFun, 0, 232, 64, 112, 40},
                               {"Turned", "Turned", editors::cxleNormal, 90, 232, 112, 40, 120}};
  for (const TLabelSpec& l : labels) {
    auto* label = rtl::Create<editors::TcxLabel>(form);
    label->SetName(l.Name);
    label->SetAutoSize(false);
    label->SetParentColor(false);
    label->Style()->SetColor(gui::clWhite);
    label->Style()->SetTextColor(gui::clBlack);
    label->Style()->Font()->SetName("Arial");
    label->Style()->Font()->SetSize(l.Angle ? 12 : 18);
    label->Properties()->SetLabelEffect(l.Effect);
    label->Properties()->SetAngle(l.Angle);
    if (l.Effect == editors::cxleCool) label->Properties()->SetShadowedColor(gui::clRed);
    if (l.Effect != editors::cxleNormal) label->Properties()->SetDepth(4);
    label->SetBounds(l.Left, l.Top, l.Width, l.Height);
    label->SetCaption(l.Caption);
    label->SetParent(form);
    boxes.push_back(label);
  }

  form->Show();
  testsupport::TFrameworkDemo::Settle(form->Handle());

  auto* timer = rtl::Create<gui::TTimer>(form);
  struct TQuit : rtl::TObject {
    void Tick(rtl::TObject*) { gui::Application->Terminate(); }
  } quit;
  // Ends a demo its test left running (the test ends it itself): long enough
  // for any test on any machine.
  timer->SetInterval(600000);
  timer->SetOnTimer(rtl::TNotifyEvent(&quit, &TQuit::Tick));
  testsupport::TFrameworkDemo::Run([&] {
    for (gui::TControl* c : boxes) Box(c);
    std::printf("READY\n");
    std::fflush(stdout);
  });
  editorUnits.Finalize();
  return 0;
}
