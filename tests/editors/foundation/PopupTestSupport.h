// A container popup of the tests' own that logs its closing, and a fixture
// with a form holding an owner control and another control to open popups
// from (made, not shown: a test may set up logs first).
#pragma once

#include <string>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/framework/Forms.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace fdtest {

// A popup that writes "closing <name>" and "closed <name>" to a shared log.
class TTestPopup : public editors::TcxCustomPopupWindow {
  RTL_DECLARE_CLASS(TTestPopup, editors::TcxCustomPopupWindow)
 public:
  explicit TTestPopup(gui::TControl* AOwnerControl) : editors::TcxCustomPopupWindow(AOwnerControl) {}
  std::vector<std::string>* Log = nullptr;
  bool HideOwnerWhenClosed = false;

 protected:
  void DoClosing() override {
    if (Log) Log->push_back("closing " + Name());
    inherited::DoClosing();
  }
  void DoClosed() override {
    if (Log) Log->push_back("closed " + Name());
    if (HideOwnerWhenClosed) OwnerControl()->Hide();
    inherited::DoClosed();
  }
};

class PopupFixture : public FoundationTest {
 protected:
  void MakeForm(const std::string& Name) {
    Form = NewForm(Name, {100, 100, 500, 400});
    Owner = NewControl(Form, "Owner", {20, 20, 140, 41});
    Other = NewControl(Form, "Other", {200, 200, 260, 230});
  }

  // A popup below its owner control, 120 by 80.
  TTestPopup* NewPopup(const std::string& Name, gui::TControl* AOwner, bool TakesFocus = false) {
    auto* p = rtl::Create<TTestPopup>(AOwner);
    p->SetName(Name);
    p->SetTakesFocus(TakesFocus);
    p->SetAdjustable(false);
    p->SetBounds(0, 0, 120, 80);
    p->SetAnchorBounds(AOwner->BoundsRect());
    p->Log = &Closes;
    Popups.push_back(p);
    return p;
  }
  void Open(TTestPopup* p, gui::TWinControl* Focused) {
    p->Popup(Focused);
    Settle();
  }
  void FreePopups() {
    for (auto it = Popups.rbegin(); it != Popups.rend(); ++it) (*it)->Free();
    Popups.clear();
  }

  gui::TForm* Form = nullptr;
  fwtest::TTestControl* Owner = nullptr;
  fwtest::TTestControl* Other = nullptr;
  std::vector<std::string> Closes;
  std::vector<TTestPopup*> Popups;
};

}  // namespace fdtest
