// A form description that sets up the suite's controls by their published
// names: a scroll bar with a popup menu, a combo box with a flat button
// style, a disabled radio group. Read, the controls hold what it says;
// written again, it reads back the same. Every control that publishes the
// dock events takes handlers for them from a description, and a dock drag
// of a text edit fires them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/cxDropDownEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/user/Input.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace formtest {

// Serves as the root both tests read a description into, so the handlers named in the text bind to
// this instance. The handlers only record that they ran: a counter for the focus event, a log of
// strings for the dock events, which lets a test check order and arguments with one comparison.
class TDescribedForm : public gui::TForm {
  RTL_DECLARE_CLASS(TDescribedForm, gui::TForm)
 public:
  explicit TDescribedForm(rtl::TComponent* AOwner) : gui::TForm(AOwner, gui::CreateNew) {}
  int FocusChanges = 0;
  void RadioFocusChanged(rtl::TObject*) { ++FocusChanges; }
  std::vector<std::string> Docks;
  // Leaves DragObject as it came and logs only whether it was set, so a null one gives "start
  // TextEdit with none".
  void StartDock(rtl::TObject* Sender, gui::TDragDockObject*& DragObject) {
    Docks.push_back("start " + static_cast<rtl::TComponent*>(Sender)->Name() +
                    (DragObject ? " with an object" : " with none"));
  }
  // Logs X and Y as received, along with whether there was a target.
  void EndDock(rtl::TObject* Sender, rtl::TObject* Target, rtl::Integer X, rtl::Integer Y) {
    Docks.push_back("end " + static_cast<rtl::TComponent*>(Sender)->Name() + (Target ? " on a target" : " on nothing") +
                    " at " + std::to_string(X) + "," + std::to_string(Y));
  }
};

}  // namespace formtest

RTL_IMPLEMENT_CLASS(formtest::TDescribedForm)

namespace {

using namespace editors;
using formtest::TDescribedForm;

// Takes a component in binary form; text must first go through ObjectTextToBinary. Writing leaves
// the stream's position at the end, so it is set back to 0 before the read. The explicit size
// matters because the bytes may hold zeros.
void ReadInto(rtl::TComponent* Root, const std::string& Bytes) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  stream->SetPosition(0);
  stream->ReadComponent(Root);
}

// The strings are what a description writes after an event's name, as in "OnEndDock = EndDock".
// Renaming an entry means changing the descriptions in both tests and the line searched for in the
// written text.
constexpr rtl::TMethodEntry kDescribedFormMethods[] = {
    rtl::Method<&TDescribedForm::RadioFocusChanged>("RadioFocusChanged"),
    rtl::Method<&TDescribedForm::StartDock>("StartDock"),
    rtl::Method<&TDescribedForm::EndDock>("EndDock"),
};

class FormDescriptionTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    // SetUp runs before each test, but a function's static is initialised once, so the methods are
    // registered a single time per process.
    static const bool registered = [] {
      rtl::RegisterMethods(TDescribedForm::StaticClass(), kDescribedFormMethods);
      return true;
    }();
    (void)registered;
  }
};

TEST_F(FormDescriptionTest, SetsTheSuitesControlsUp) {
  // Bar names Menu before Menu is declared, so the reference can only be resolved once the later
  // object has been read. ItemIndex follows the items, since index 1 needs two of them.
  const std::string text =
      "object Described: TDescribedForm\n"
      "  object Bar: TcxScrollBar\n"
      "    Enabled = False\n"
      "    PopupMenu = Menu\n"
      "    Position = 50\n"
      "  end\n"
      "  object Combo: TcxComboBox\n"
      "    Style.ButtonStyle = btsFlat\n"
      "    Style.ButtonTransparency = ebtInactive\n"
      "    Style.PopupBorderStyle = epbsFrame3D\n"
      "  end\n"
      "  object Radio: TcxRadioGroup\n"
      "    Enabled = False\n"
      "    Properties.Items = <\n"
      "      item\n"
      "        Caption = 'One'\n"
      "      end\n"
      "      item\n"
      "        Caption = 'Two'\n"
      "      end>\n"
      "    ItemIndex = 1\n"
      "    OnFocusChanged = RadioFocusChanged\n"
      "  end\n"
      "  object Menu: TPopupMenu\n"
      "  end\n"
      "end\n";
  auto form = rtl::CreateOwned<TDescribedForm>(nullptr);
  ReadInto(form.get(), rtl::ObjectTextToBinary(text));

  auto* bar = dynamic_cast<TcxScrollBar*>(form->FindComponent("Bar"));
  auto* combo = dynamic_cast<TcxComboBox*>(form->FindComponent("Combo"));
  auto* radio = dynamic_cast<TcxRadioGroup*>(form->FindComponent("Radio"));
  ASSERT_TRUE(bar && combo && radio);
  // Checks the forward reference to Menu.
  EXPECT_EQ(bar->PopupMenu(), form->FindComponent("Menu"));
  // The stored position is no scroll: the bar stays disabled as stored.
  EXPECT_EQ(bar->Position(), 50);
  EXPECT_FALSE(bar->Enabled());
  EXPECT_EQ(combo->Style()->ButtonStyle(), btsFlat);
  EXPECT_EQ(combo->Style()->ButtonTransparency(), ebtInactive);
  EXPECT_EQ(combo->Style()->PopupBorderStyle(), epbsFrame3D);
  EXPECT_FALSE(radio->Enabled());
  ASSERT_EQ(radio->ButtonCount(), 2);
  EXPECT_EQ(radio->ItemIndex(), 1);
  // Disabling the group must reach each of its buttons, not just the group's own flag.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(radio->RadioButton(i)->Enabled()) << i;
  ASSERT_TRUE(radio->OnFocusChanged());
  // Calling the event directly shows that it is bound to this form: its counter goes from 0 to 1.
  radio->OnFocusChanged()(radio);
  EXPECT_EQ(form->FocusChanges, 1);
  // Every editor publishes the placeholder event of form designers.
  EXPECT_NE(rtl::GetPropInfo(&TcxComboBox::StaticClass(), "PropertiesEvents"), nullptr);

  // The round trip is checked twice: as text, for chosen lines, and then as bytes, by reading them
  // into a fresh form and writing that one out. The byte comparison also catches differences in
  // properties not listed here.
  const std::string written = fwtest::WrittenComponent(form.get());
  const std::string back = rtl::ObjectBinaryToText(written);
  for (const char* line : {"PopupMenu = Menu", "Style.ButtonStyle = btsFlat", "Style.ButtonTransparency = ebtInactive",
                           "Style.PopupBorderStyle = epbsFrame3D", "Enabled = False",
                           "OnFocusChanged = RadioFocusChanged"})
    EXPECT_NE(back.find(line), std::string::npos) << line << "\n" << back;
  auto again = rtl::CreateOwned<TDescribedForm>(nullptr);
  ReadInto(again.get(), written);
  EXPECT_EQ(fwtest::WrittenComponent(again.get()), written);
}

TEST_F(FormDescriptionTest, TheDockEventsTakeHandlersAndADockDragFiresThem) {
  const char* const classes[] = {"TcxScrollBar", "TcxTextEdit",   "TcxMaskEdit",    "TcxComboBox", "TcxPopupEdit",
                                 "TcxCheckBox",  "TcxRadioButton", "TcxRadioGroup", "TcxLabel"};
  std::string text = "object Described: TDescribedForm\n  Left = 100\n  Top = 100\n  Width = 400\n  Height = 400\n";
  int top = 10;
  for (const char* cls : classes) {
    // Adding 3 to the pointer skips "Tcx", so TcxTextEdit becomes a component named TextEdit; the
    // lookups below rely on the same rule. Tops run 10, 40, 70 and so on, and at 21 high the
    // controls do not overlap.
    text += std::string("  object ") + (cls + 3) + ": " + cls + "\n    Left = 10\n    Top = " + std::to_string(top) +
            "\n    Width = 150\n    Height = 21\n    DragKind = dkDock\n    DragMode = dmAutomatic\n"
            "    OnStartDock = StartDock\n    OnEndDock = EndDock\n  end\n";
    top += 30;
  }
  text += "end\n";
  auto form = rtl::CreateOwned<TDescribedForm>(nullptr);
  ReadInto(form.get(), rtl::ObjectTextToBinary(text));
  // An event compares by object and method, so the expected values must be built on this same
  // form.
  const gui::TStartDockEvent start(form.get(), &TDescribedForm::StartDock);
  const gui::TEndDragEvent end(form.get(), &TDescribedForm::EndDock);
  for (const char* cls : classes) {
    auto* control = dynamic_cast<gui::TControl*>(form->FindComponent(cls + 3));
    ASSERT_NE(control, nullptr) << cls;
    EXPECT_EQ(control->DragKind(), gui::dkDock) << cls;
    EXPECT_TRUE(control->OnStartDock() == start) << cls;
    EXPECT_TRUE(control->OnEndDock() == end) << cls;
  }
  const std::string back = rtl::ObjectBinaryToText(fwtest::WrittenComponent(form.get()));
  size_t written = 0;
  // Counts the occurrences, restarting one character past each hit; there must be one for each
  // class in the list.
  for (size_t at = back.find("OnStartDock = StartDock"); at != std::string::npos;
       at = back.find("OnStartDock = StartDock", at + 1))
    ++written;
  EXPECT_EQ(written, std::size(classes)) << back;

  // A press on the text edit and a move past the threshold start the dock
  // drag; the release ends it, with no dock site to take the control.
  form->Show();
  Settle();
  auto* edit = static_cast<gui::TControl*>(form->FindComponent("TextEdit"));
  const win::POINT from = At(edit, 20, 10), to = At(edit, 60, 60);
  // Moves the clock past the double-click time so that the press counts as a fresh single click.
  Display->AdvanceClock(win::GetDoubleClickTime() + 1);
  Display->InjectMouseMove(from.x, from.y);
  Display->InjectMouseDown(from.x, from.y);
  Display->InjectMouseMove(to.x, to.y);
  Settle();
  // Checked before the release, to show that the move of 40 by 50 pixels alone started the drag.
  EXPECT_TRUE(edit->Dragging());
  Display->InjectMouseUp(to.x, to.y);
  Settle();
  EXPECT_FALSE(edit->Dragging());
  // Comparing the whole log proves that each event fired once, in this order, and for no other
  // control. With no target, the end event reports 0,0 and not the point of release.
  EXPECT_EQ(form->Docks, (std::vector<std::string>{"start TextEdit with none", "end TextEdit on nothing at 0,0"}));
}

}  // namespace
