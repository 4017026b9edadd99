// A press another window takes the mouse from (a popup menu's loop does)
// leaves a list box or an edit as a press released where it was made: it
// tracks nothing afterwards, keeps the same selection and caret, and draws
// the same, skinned and once the skin went.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/framework/Forms.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/Input.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/acCtrlAdapter.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/sequence/Sequence.h"

namespace {

win::display::THeadlessDisplay& Display() { return win::display::Headless(); }

void PumpInput() {
  for (int i = 0; i < 40 && Display().PendingEvents() > 0; ++i) sequence::Pump();
  for (int i = 0; i < 5; ++i) sequence::Pump();
}

struct TOutcome {
  int Index = -1, SelStart = -1, SelLength = -1;
  std::vector<uint32_t> Skinned, Unskinned;
};

std::vector<uint32_t> Pixels(gui::TControl* Control) {
  const win::POINT tl = Control->ClientToScreen({0, 0});
  std::vector<uint32_t> screen = Display().ReadScreen();
  const int width = int(Display().ScreenSize().cx);
  std::vector<uint32_t> out;
  for (int y = tl.y; y < tl.y + Control->Height(); ++y)
    for (int x = tl.x; x < tl.x + Control->Width(); ++x) out.push_back(screen[size_t(y) * size_t(width) + size_t(x)]);
  return out;
}

// The control pressed at its middle; the press taken by another window and
// the button let go away from it, or let go where it went down. Then the
// mouse goes over the control's lower end with no button down.
TOutcome PressAndEnd(const sequence::TTarget& Target, bool Taken) {
  sequence::PrepareManager(Target);
  Display().AdvanceClock(1000);
  Display().InjectMouseMove(4, 4);
  PumpInput();
  auto* form = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  form->SetBounds(60, 60, 420, 300);
  auto* provider = rtl::Create<skin::TsSkinProvider>(form);
  gui::TPanel* panel = nullptr;
  gui::TControl* control = sequence::MakeTargetControl(Target, form, form, nullptr, panel);
  auto* other = rtl::Create<gui::TForm>(gui::Application, gui::CreateNew);
  other->SetBounds(700, 600, 160, 60);
  form->Show();
  other->Show();
  form->BringToFront();
  sequence::Pump();
  if (provider->Adapter) provider->Adapter->AddAllItems(nullptr);
  sequence::Pump();
  const win::POINT tl = control->ClientToScreen({0, 0});
  const win::POINT middle{tl.x + control->Width() / 2, tl.y + control->Height() / 2};
  const win::POINT low{tl.x + control->Width() - 8, tl.y + control->Height() - 4};
  win::POINT away{300, 200};
  win::ClientToScreen(form->Handle(), &away);
  Display().InjectMouseMove(middle.x, middle.y);
  Display().InjectMouseDown(middle.x, middle.y);
  PumpInput();
  if (Taken) {
    win::SetCapture(other->Handle());
    sequence::Pump();
    win::ReleaseCapture();
    Display().InjectMouseMove(away.x, away.y);
    Display().InjectMouseUp(away.x, away.y);
  } else {
    Display().InjectMouseUp(middle.x, middle.y);
  }
  PumpInput();
  Display().InjectMouseMove(low.x, low.y);
  PumpInput();
  TOutcome o;
  if (auto* list = dynamic_cast<gui::TCustomListBox*>(control)) o.Index = list->ItemIndex();
  if (auto* edit = dynamic_cast<gui::TCustomEdit*>(control)) {
    o.SelStart = edit->SelStart();
    o.SelLength = edit->SelLength();
  }
  o.Skinned = Pixels(control);
  sequence::Manager()->SetActive(false);
  PumpInput();
  o.Unskinned = Pixels(control);
  sequence::Manager()->SetActive(true);
  Display().InjectMouseMove(4, 4);
  PumpInput();
  other->Free();
  form->Free();
  sequence::Pump();
  return o;
}

TEST(PressTaken, EndsAsAPressReleasedWhereItWasMade) {
  for (const char* name : {"Form_Skinned_TListBox", "Form_TJvValidateEdit", "Form_Skinned_TJvValidateEdit"}) {
    SCOPED_TRACE(name);
    const auto targets = sequence::Targets();
    const auto t = std::find_if(targets.begin(), targets.end(), [&](const sequence::TTarget& T) {
      return T.Name() == name;
    });
    ASSERT_NE(t, targets.end());
    const TOutcome released = PressAndEnd(*t, false);
    const TOutcome taken = PressAndEnd(*t, true);
    EXPECT_EQ(taken.Index, released.Index);
    EXPECT_EQ(taken.SelStart, released.SelStart);
    EXPECT_EQ(taken.SelLength, released.SelLength);
    EXPECT_TRUE(taken.Skinned == released.Skinned) << "skinned, it draws otherwise";
    EXPECT_TRUE(taken.Unskinned == released.Unskinned) << "once the skin went, it draws otherwise";
  }
}

}  // namespace
