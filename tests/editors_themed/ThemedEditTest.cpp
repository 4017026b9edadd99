// Editors under native style against the recording theme library: the
// theme's fill for a disabled editor without a colour of its own, buttons
// inside the theme's content margins, and the background under a check
// box whose themed part it shows through.
#include <gtest/gtest.h>

#include "editors/cxCheckBox.h"
#include "editors/cxTextEdit.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"
#include "tests/editors_themed/ThemedTestSupport.h"

namespace {

using namespace editors;
using fdtest::TPixelBitmap;
using themetest::Fake;

// Checks how native-style text editors and check boxes use what the theme library answers, by
// reading both the calculated view data and the log of recorded theme calls. The fixture holds one
// properties object and one set of styles, and the text-edit tests create view data from these
// directly, with no window or control. The check box test instead builds a real form and paints
// the control's view info into a bitmap. The call log is shared through Fake(), so what a test
// finds there depends on when it was last cleared.
class ThemedEditTest : public themetest::ThemedTest {
 protected:
  void SetUp() override {
    ThemedTest::SetUp();
    Properties = rtl::Create<TcxTextEditProperties>(nullptr);
    // The style class comes from the properties class, which is what the unchecked downcast in
    // Style() relies on.
    Styles = rtl::Create<TcxContainerStyles>(nullptr, Properties->PropertiesClass()->StyleClassOf());
    Style()->LookAndFeel()->SetNativeStyle(true);
    Style()->SetBorderStyle(ebsSingle);
    Style()->SetTransparentBorder(false);
    // Cleared last, so theme calls caused by the setup above don't count in tests that expect an
    // exact number.
    Fake().Clear();
  }
  void TearDown() override {
    Styles->Free();
    Properties->Free();
    ThemedTest::TearDown();
  }
  TcxEditStyle* Style() { return static_cast<TcxEditStyle*>(Styles->NormalStyle()); }
  // The fill colour of an editor calculated without a control.
  TColor FillColor(bool Enabled) {
    TcxCustomEditViewData* data = Properties->CreateViewData(Style(), false);
    auto* info = static_cast<TcxCustomEditViewInfo*>(Properties->PropertiesClass()->GetViewInfoClass()());
    // The guard runs after the return value has been read from info, so both objects can be freed
    // here on every way out.
    rtl::TFinally freed([&] {
      info->Free();
      data->Free();
    });
    data->Enabled = Enabled;
    TPixelBitmap bmp(10, 10);
    data->Calculate(bmp.Canvas(), {0, 0, 120, 21}, {-1, -1}, 0, {}, info, false);
    return info->FillColor;
  }

  TcxTextEditProperties* Properties = nullptr;
  TcxContainerStyles* Styles = nullptr;
};

TEST_F(ThemedEditTest, ADisabledEditorWithoutAColourOfItsOwnTakesTheThemesFill) {
  EXPECT_EQ(FillColor(true), Style()->Color());
  EXPECT_EQ(FillColor(false), TColor(themetest::kFakeFillColor));
  // The log covers both calculations above; the last entry belongs to the disabled one, hence
  // back().
  const auto asked = Fake().Of("GetThemeColor");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().Class, u"Edit");
  EXPECT_EQ(asked.back().Part, 1);
  EXPECT_EQ(asked.back().State, 4);
  EXPECT_EQ(asked.back().Prop, win::TMT_FILLCOLOR);
  Style()->SetColor(gui::clYellow);
  EXPECT_EQ(FillColor(false), gui::clYellow) << "an assigned colour stays";
}

TEST_F(ThemedEditTest, ButtonsSitInsideTheThemesContentMargins) {
  TcxCustomEditViewData* data = Properties->CreateViewData(Style(), false);
  rtl::TFinally freed([&] { data->Free(); });
  ASSERT_TRUE(data->NativeStyle);
  TRect extent;
  data->GetButtonsExtent(extent);
  constexpr int m = themetest::kFakeMargin;
  // For the 100 by 100 rectangle asked about below, a content rectangle of 3, 3, 97, 97 leaves 3
  // on each side.
  EXPECT_EQ(extent, (TRect{m, m, m, m}));
  const auto asked = Fake().Of("GetThemeBackgroundContentRect");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Class, u"Edit");
  EXPECT_EQ(asked[0].Part, 1);
  EXPECT_EQ(asked[0].State, 1);
  EXPECT_EQ(asked[0].Rect, (win::RECT{0, 0, 100, 100}));
}

// A transparent check box paints its parent under the check only where
// the themed part lets the background show through.
TEST_F(ThemedEditTest, ACheckBoxPaintsItsBackgroundUnderASeeThroughThemedCheck) {
  gui::TForm* form = NewForm("CheckForm", {100, 100, 300, 200});
  rtl::TFinally freed([&] { form->Free(); });
  form->SetColor(TColor(0x00A000));
  auto* box = rtl::Create<TcxCheckBox>(form);
  box->SetBounds(10, 10, 120, 21);
  box->SetCaption("Check");
  box->SetTransparent(true);
  box->Style()->LookAndFeel()->SetNativeStyle(true);
  box->SetParent(form);
  form->Show();
  Settle();
  auto* info = static_cast<TcxCustomCheckBoxViewInfo*>(box->ViewInfo());
  ASSERT_TRUE(info->UseTheme);
  const TRect& check = info->CheckBoxRect;
  const int x = (check.left + check.right) / 2, y = (check.top + check.bottom) / 2;
  // Part states count from 1 in groups of four: State 1 with CheckBoxState 2 gives 1 * 4 + 2 + 1 =
  // 7.
  const int state = int(info->State) * 4 + int(info->CheckBoxState) + 1;
  for (bool seeThrough : {false, true}) {
    Fake().SeeThrough.clear();
    if (seeThrough) Fake().SeeThrough.insert({win::BP_CHECKBOX, state});
    TPixelBitmap bmp(120, 21);
    info->Paint(bmp.Canvas());
    // The fake draws nothing, so the centre pixel keeps the sentinel unless the form's colour was
    // painted under the check.
    EXPECT_EQ(bmp.At(x, y), seeThrough ? 0x00A000u : fdtest::kSentinel) << seeThrough;
  }
}

}  // namespace
