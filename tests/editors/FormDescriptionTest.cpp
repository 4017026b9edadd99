// A form description that sets up the suite's controls by their published
// names: a scroll bar with a popup menu, a combo box with a flat button
// style, a disabled radio group. Read, the controls hold what it says;
// written again, it reads back the same.
#include <gtest/gtest.h>

#include "editors/cxDropDownEdit.h"
#include "editors/cxRadioGroup.h"
#include "editors/foundation/cxScrollBar.h"
#include "platform/framework/Menus.h"
#include "platform/rtl/ObjectText.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace formtest {

class TDescribedForm : public gui::TForm {
  RTL_DECLARE_CLASS(TDescribedForm, gui::TForm)
 public:
  explicit TDescribedForm(rtl::TComponent* AOwner) : gui::TForm(AOwner, gui::CreateNew) {}
  int FocusChanges = 0;
  void RadioFocusChanged(rtl::TObject*) { ++FocusChanges; }
};

}  // namespace formtest

RTL_IMPLEMENT_CLASS(formtest::TDescribedForm)

namespace {

using namespace editors;
using formtest::TDescribedForm;

void ReadInto(rtl::TComponent* Root, const std::string& Bytes) {
  auto stream = rtl::CreateOwned<rtl::TMemoryStream>();
  stream->WriteBuffer(Bytes.data(), rtl::NativeInt(Bytes.size()));
  stream->SetPosition(0);
  stream->ReadComponent(Root);
}

constexpr rtl::TMethodEntry kDescribedFormMethods[] = {
    rtl::Method<&TDescribedForm::RadioFocusChanged>("RadioFocusChanged"),
};

class FormDescriptionTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    static const bool registered = [] {
      rtl::RegisterMethods(TDescribedForm::StaticClass(), kDescribedFormMethods);
      return true;
    }();
    (void)registered;
  }
};

TEST_F(FormDescriptionTest, SetsTheSuitesControlsUp) {
  const std::string text =
      "object Described: TDescribedForm\n"
      "  object Bar: TcxScrollBar\n"
            "    PopupMenu = Menu\n"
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
  EXPECT_EQ(bar->PopupMenu(), form->FindComponent("Menu"));
  EXPECT_EQ(combo->Style()->ButtonStyle(), btsFlat);
  EXPECT_EQ(combo->Style()->ButtonTransparency(), ebtInactive);
  EXPECT_EQ(combo->Style()->PopupBorderStyle(), epbsFrame3D);
  EXPECT_FALSE(radio->Enabled());
  ASSERT_EQ(radio->ButtonCount(), 2);
  EXPECT_EQ(radio->ItemIndex(), 1);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(radio->RadioButton(i)->Enabled()) << i;
  ASSERT_TRUE(radio->OnFocusChanged());
  radio->OnFocusChanged()(radio);
  EXPECT_EQ(form->FocusChanges, 1);
  // Every editor publishes the placeholder event of form designers.
  EXPECT_NE(rtl::GetPropInfo(&TcxComboBox::StaticClass(), "PropertiesEvents"), nullptr);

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

}  // namespace
