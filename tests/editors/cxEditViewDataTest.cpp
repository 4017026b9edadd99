// Edit view data and view info, painted without a control as a grid cell
// would be: border extents and colours by state, the buttons' layout,
// stretching and states, buttons hidden while inactive, and the repaint
// that invalidates exactly what changed between two calculations.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editors/cxEdit.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace viewtest {

using namespace editors;

class TViewProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TViewProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()
 public:
  using TcxCustomEditProperties::TcxCustomEditProperties;
};
RTL_IMPLEMENT_CLASS(viewtest::TViewProperties)
CX_IMPLEMENT_EDIT_PROPERTIES(TViewProperties)

class EditViewDataTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Properties = rtl::Create<TViewProperties>(nullptr);
    Styles = rtl::Create<TcxContainerStyles>(nullptr, TViewProperties::StaticPropertiesClass()->StyleClassOf());
    ViewInfo = static_cast<TcxCustomEditViewInfo*>(TViewProperties::StaticPropertiesClass()->GetViewInfoClass()());
    Bitmap = new fdtest::TPixelBitmap(300, 40);
  }
  void TearDown() override {
    delete Bitmap;
    ViewInfo->Free();
    Styles->Free();
    Properties->Free();
    FoundationTest::TearDown();
  }
  TcxEditStyle* Style() { return static_cast<TcxEditStyle*>(Styles->NormalStyle()); }
  // One calculation, as a refresh makes it.
  void Calculate(const TRect& Bounds, TPoint P = {-1, -1}, rtl::Integer Button = 0, gui::TShiftState Shift = {},
                 bool Focused = false, rtl::Integer Captured = -1) {
    TcxCustomEditViewData* data = Properties->CreateViewData(Style(), false);
    data->Focused = Focused;
    data->CapturedButton = Captured;
    data->Calculate(Bitmap->Canvas(), Bounds, P, Button, Shift, ViewInfo, true);
    data->Free();
  }
  TcxEditButton* AddButton(rtl::Integer Width, bool Left = false) {
    TcxEditButton* b = Properties->Buttons()->Add();
    b->SetWidth(Width);
    b->SetLeftAlignment(Left);
    return b;
  }
  // The button view info of collection item AItem.
  TcxEditButtonViewInfo* Button(rtl::Integer AItem) {
    for (TcxEditButtonViewInfo* b : ViewInfo->ButtonsInfo)
      if (b->Index == AItem) return b;
    return nullptr;
  }

  TViewProperties* Properties = nullptr;
  TcxContainerStyles* Styles = nullptr;
  TcxCustomEditViewInfo* ViewInfo = nullptr;
  fdtest::TPixelBitmap* Bitmap = nullptr;
};

TEST_F(EditViewDataTest, BorderExtentsByStyle) {
  const struct {
    TcxEditBorderStyle Border;
    bool TransparentBorder;
    bool Shadow;
    TcxBorders Edges;
    TRect Extent;
  } kCases[] = {
      {ebsThick, true, false, cxBordersAll, {2, 2, 2, 2}},
      {ebsNone, true, false, cxBordersAll, {2, 2, 2, 2}},
      {ebsNone, false, false, cxBordersAll, {0, 0, 0, 0}},
      {ebsSingle, false, false, cxBordersAll, {1, 1, 1, 1}},
      {ebsUltraFlat, false, false, cxBordersAll, {1, 1, 1, 1}},
      {ebs3D, false, false, cxBordersAll, {2, 2, 2, 2}},
      {ebsSingle, false, false, TcxBorders{bLeft, bTop}, {1, 1, 0, 0}},
      {ebsSingle, false, true, cxBordersAll, {1, 1, 4, 4}},
  };
  for (const auto& c : kCases) {
    Style()->SetBorderStyle(c.Border);
    Style()->SetTransparentBorder(c.TransparentBorder);
    Style()->SetShadow(c.Shadow);
    Style()->SetEdges(c.Edges);
    Calculate({0, 0, 100, 21});
    EXPECT_EQ(ViewInfo->BorderExtent, c.Extent) << int(c.Border) << " " << c.TransparentBorder << c.Shadow;
    const TRect& e = c.Extent;
    EXPECT_EQ(ViewInfo->InnerRect, (TRect{e.left, e.top, 100 - e.right, 21 - e.bottom}));
    EXPECT_EQ(ViewInfo->EditBorderStyle,
              c.Border == ebsUltraFlat || c.Border == ebsOffice11 ? ebsSingle : c.Border);
  }
}

TEST_F(EditViewDataTest, UltraFlatBordersLightUpWhenFocusedOrHot) {
  Style()->SetBorderStyle(ebsUltraFlat);
  Style()->SetBorderColor(gui::clRed);
  Calculate({0, 0, 100, 21});
  EXPECT_EQ(ViewInfo->LineColor, gui::clBtnShadow);
  Calculate({0, 0, 100, 21}, {-1, -1}, 0, {}, true);
  EXPECT_EQ(ViewInfo->LineColor, gui::clHighlight);
  EXPECT_TRUE(ViewInfo->ViewState.Contains(cvsFocused));
  Calculate({0, 0, 100, 21}, {50, 10});
  EXPECT_TRUE(ViewInfo->ViewState.Contains(cvsHot));
  EXPECT_EQ(ViewInfo->LineColor, gui::clHighlight);
  Style()->SetHotTrack(false);
  Calculate({0, 0, 100, 21}, {50, 10});
  EXPECT_EQ(ViewInfo->LineColor, gui::clBtnShadow);
  // Other borders take the style's colour.
  Style()->SetBorderStyle(ebsSingle);
  Calculate({0, 0, 100, 21}, {-1, -1}, 0, {}, true);
  EXPECT_EQ(ViewInfo->LineColor, gui::clRed);
  // And the background is the style's colour.
  Style()->SetColor(gui::clYellow);
  Calculate({0, 0, 100, 21});
  EXPECT_EQ(ViewInfo->FillColor, gui::clYellow);
}

TEST_F(EditViewDataTest, RightButtonsInItemOrderLeftButtonsReversed) {
  Style()->SetBorderStyle(ebsSingle);
  Style()->SetTransparentBorder(false);
  AddButton(16);
  AddButton(24);
  AddButton(16, true);
  AddButton(24, true);
  Calculate({0, 0, 200, 21});
  ASSERT_EQ(ViewInfo->ButtonCount(), 4);
  EXPECT_EQ(Button(0)->Bounds, (TRect{159, 1, 175, 20}));
  EXPECT_EQ(Button(1)->Bounds, (TRect{175, 1, 199, 20}));  // touches the right border
  EXPECT_EQ(Button(3)->Bounds, (TRect{1, 1, 25, 20}));     // touches the left border
  EXPECT_EQ(Button(2)->Bounds, (TRect{25, 1, 41, 20}));
  EXPECT_TRUE(Button(3)->Data.Leftmost);
  EXPECT_TRUE(Button(2)->Data.Rightmost);
  EXPECT_TRUE(Button(0)->Data.Leftmost);
  EXPECT_TRUE(Button(1)->Data.Rightmost);
  // The client area leaves both groups out.
  EXPECT_EQ(ViewInfo->ClientArea, (TRect{41, 1, 159, 20}));
}

// A default button style follows the border style of the style drawn, a
// state style's own one included.
TEST_F(EditViewDataTest, ADefaultButtonStyleFollowsTheBorderOfTheStyleDrawn) {
  Style()->SetBorderStyle(ebsSingle);
  auto* focused = static_cast<TcxEditStyle*>(Styles->FocusedStyle());
  focused->SetBorderStyle(ebs3D);
  AddButton(16);
  Calculate({0, 0, 100, 21});
  EXPECT_EQ(Button(0)->Data.Style, btsHotFlat);
  TcxCustomEditViewData* data = Properties->CreateViewData(focused, false);
  data->Focused = true;
  data->Calculate(Bitmap->Canvas(), {0, 0, 100, 21}, {-1, -1}, 0, {}, ViewInfo, false);
  data->Free();
  EXPECT_EQ(Button(0)->Data.Style, bts3D);
}

TEST_F(EditViewDataTest, StretchedButtonsShareTheExtraWidthByTheirWidths) {
  Style()->SetBorderStyle(ebsSingle);
  Style()->SetTransparentBorder(false);
  Properties->SetButtonsMode(1);
  AddButton(16);
  AddButton(24);
  Calculate({0, 0, 52, 21});  // 50 inside the border: 10 to spare
  EXPECT_EQ(Button(1)->Bounds.right - Button(1)->Bounds.left, 24 + 6);
  EXPECT_EQ(Button(0)->Bounds.right - Button(0)->Bounds.left, 16 + 4);
  EXPECT_EQ(Button(0)->Bounds.left, 1);
  EXPECT_EQ(Button(1)->Bounds.right, 51);
  EXPECT_EQ(Button(0)->VisibleBounds, Button(0)->Bounds);
  // Narrower than a button: it is cut to what is left.
  Properties->SetButtonsMode(0);
  Calculate({0, 0, 32, 21});
  EXPECT_EQ(Button(1)->Bounds, (TRect{7, 1, 31, 20}));
  EXPECT_EQ(Button(0)->Bounds, (TRect{-9, 1, 7, 20}));
  EXPECT_EQ(Button(0)->VisibleBounds, (TRect{1, 1, 7, 20}));
}

// Measured for its size (over an unbounded width), an editor whose
// buttons share its width needs its buttons at their own widths, as one
// whose buttons do not share it.
TEST_F(EditViewDataTest, AnEditorWhoseButtonsShareItsWidthIsSizedByTheirOwnWidths) {
  Style()->SetBorderStyle(ebsSingle);
  Style()->SetTransparentBorder(false);
  AddButton(16);
  AddButton(24);
  AddButton(20, true);
  for (bool inplace : {false, true}) {
    rtl::Integer widths[2] = {};
    for (rtl::Byte mode : {0, 1}) {
      Properties->SetButtonsMode(mode);
      TcxCustomEditViewData* data = Properties->CreateViewData(Style(), inplace);
      win::SIZE size{0, 0};
      data->GetEditSize(Bitmap->Canvas(), rtl::Null(), TcxEditSizeProperties{}, size);
      data->Free();
      widths[mode] = size.cx;
    }
    EXPECT_EQ(widths[1], widths[0]) << inplace;
    EXPECT_EQ(widths[1], (inplace ? 0 : 2) + 16 + 24 + 20) << inplace;
  }
}

TEST_F(EditViewDataTest, APressedButtonDraggedOffAndBackIsPressedAgain) {
  Style()->SetTransparentBorder(false);
  Style()->SetBorderStyle(ebsSingle);
  AddButton(20);
  const TRect bounds{0, 0, 100, 21};
  const TPoint on{90, 10}, off{40, 10};
  Calculate(bounds, on);
  EXPECT_EQ(Button(0)->Data.State, ebsHot);
  EXPECT_EQ(ViewInfo->HotButton, 0);
  Calculate(bounds, on, 1, {gui::ssLeft});
  EXPECT_EQ(Button(0)->Data.State, ebsPressed);
  EXPECT_EQ(ViewInfo->PressedButton, 0);
  EXPECT_TRUE(ViewInfo->PressedOrCaptured);
  // Moved off with the button down: normal, nothing pressed or hot.
  Calculate(bounds, off, 0, {gui::ssLeft}, false, 0);
  EXPECT_EQ(Button(0)->Data.State, ebsNormal);
  EXPECT_EQ(ViewInfo->PressedButton, -1);
  // Back over it while the editor holds it captured.
  Calculate(bounds, on, 0, {gui::ssLeft}, false, 0);
  EXPECT_EQ(Button(0)->Data.State, ebsPressed);
  // Released outside: neither pressed nor hot, so nothing to click.
  Calculate(bounds, off, 0, {});
  EXPECT_EQ(Button(0)->Data.State, ebsNormal);
  EXPECT_EQ(ViewInfo->PressedButton, -1);
  EXPECT_EQ(ViewInfo->HotButton, -1);
  // A disabled button stays disabled.
  Properties->Buttons()->Items(0)->SetEnabled(false);
  Calculate(bounds, on, 1, {gui::ssLeft});
  EXPECT_EQ(Button(0)->Data.State, ebsDisabled);
}

TEST_F(EditViewDataTest, ButtonsHiddenWhileInactiveLeaveTheirSpaceToTheClient) {
  Style()->SetBorderStyle(ebsSingle);
  Style()->SetTransparentBorder(false);
  Style()->SetButtonTransparency(ebtHideInactive);
  AddButton(20);
  Calculate({0, 0, 100, 21});
  EXPECT_EQ(ViewInfo->ButtonCount(), 0);
  EXPECT_EQ(ViewInfo->ClientArea, (TRect{1, 1, 99, 20}));
  Calculate({0, 0, 100, 21}, {-1, -1}, 0, {}, true);
  EXPECT_EQ(ViewInfo->ButtonCount(), 1);
  EXPECT_EQ(ViewInfo->ClientArea, (TRect{1, 1, 79, 20}));
  // Always transparent buttons are drawn without their own background.
  Style()->SetButtonTransparency(ebtAlways);
  Calculate({0, 0, 100, 21});
  EXPECT_TRUE(Button(0)->Data.Transparent);
}

// A handler asked for a button's width changes the buttons: the view info
// ends with one button view info per visible button, laid out as a fresh
// calculation over the buttons as they became lays them out.
struct TWidthAsker : rtl::TObject {
  std::function<void(TcxCustomEditViewData*)> Change;
  int Calls = 0;
  void Ask(TcxCustomEditViewData* Sender, rtl::Integer, rtl::Integer& AWidth) {
    AWidth = 30;
    if (Calls++ == 0 && Change) Change(Sender);
  }
};

TEST_F(EditViewDataTest, ButtonsChangedWhileTheirWidthsAreAskedAreLaidOutAsTheyBecame) {
  Style()->SetBorderStyle(ebsSingle);
  Style()->SetTransparentBorder(false);
  TcxEditButtons* buttons = Properties->Buttons();
  const struct {
    const char* Name;
    std::vector<bool> Visible;  // the buttons before, all of width 0
    std::function<void()> Change;
  } kCases[] = {
      {"a hidden one shown", {false, true}, [&] { buttons->Items(0)->SetVisible(true); }},
      {"the last one deleted", {true, true, true}, [&] { buttons->Items(2)->Free(); }},
      {"the first one deleted", {true, true, true}, [&] { buttons->Items(0)->Free(); }},
      {"one added", {true, true}, [&] { buttons->Add(); }},
      {"one hidden", {true, true, true}, [&] { buttons->Items(0)->SetVisible(false); }},
      {"all deleted", {true, true}, [&] { buttons->Clear(); }},
  };
  for (const auto& c : kCases) {
    buttons->Clear();
    for (bool visible : c.Visible) AddButton(0)->SetVisible(visible);
    auto* asker = rtl::Create<TWidthAsker>();
    asker->Change = [&](TcxCustomEditViewData*) { c.Change(); };
    auto calculate = [&](TcxCustomEditViewInfo* AViewInfo) {
      TcxCustomEditViewData* data = Properties->CreateViewData(Style(), false);
      data->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent(asker, &TWidthAsker::Ask);
      data->Calculate(Bitmap->Canvas(), {0, 0, 200, 21}, {-1, -1}, 0, {}, AViewInfo, false);
      data->Free();
    };
    calculate(ViewInfo);
    auto* fresh = static_cast<TcxCustomEditViewInfo*>(TViewProperties::StaticPropertiesClass()->GetViewInfoClass()());
    calculate(fresh);
    ASSERT_EQ(ViewInfo->ButtonCount(), buttons->VisibleCount()) << c.Name;
    ASSERT_EQ(ViewInfo->ButtonCount(), fresh->ButtonCount()) << c.Name;
    for (rtl::Integer i = 0; i < fresh->ButtonCount(); ++i) {
      EXPECT_EQ(ViewInfo->ButtonsInfo[size_t(i)]->Index, fresh->ButtonsInfo[size_t(i)]->Index) << c.Name;
      EXPECT_EQ(ViewInfo->ButtonsInfo[size_t(i)]->Bounds, fresh->ButtonsInfo[size_t(i)]->Bounds) << c.Name;
    }
    EXPECT_EQ(ViewInfo->ClientArea, fresh->ClientArea) << c.Name;
    fresh->Free();
    asker->Free();
  }
}

// A button as wide as int allows, on either side: its sides are held at
// the limits of int, and the client area's extent beside it is worked out
// without wrapping (it overflowed): none is left, and it paints.
TEST_F(EditViewDataTest, AButtonAsWideAsIntAllowsTakesAllTheRoom) {
  struct TWidest : rtl::TObject {
    void Ask(TcxCustomEditViewData*, rtl::Integer, rtl::Integer& AWidth) { AWidth = INT32_MAX; }
  } widest;
  for (const bool leftAligned : {false, true}) {
    Properties->Buttons()->Clear();
    AddButton(0)->SetLeftAlignment(leftAligned);
    TcxCustomEditViewData* data = Properties->CreateViewData(Style(), false);
    data->OnGetDefaultButtonWidth = TcxEditGetDefaultButtonWidthEvent(&widest, &TWidest::Ask);
    data->Calculate(Bitmap->Canvas(), {0, 0, 200, 21}, {-1, -1}, 0, {}, ViewInfo, false);
    data->Free();
    ASSERT_EQ(ViewInfo->ButtonCount(), 1) << leftAligned;
    const TRect& b = ViewInfo->ButtonsInfo[0]->Bounds;
    EXPECT_LE(b.left, b.right) << leftAligned;
    // The button takes all the room there is.
    EXPECT_TRUE(cxRectIsEmpty(ViewInfo->ClientArea)) << leftAligned;
    ViewInfo->Paint(Bitmap->Canvas());
  }
}

// Invalidation on a window: exactly the rectangles a change needs.
class EditRepaintTest : public EditViewDataTest {
 protected:
  void SetUp() override {
    EditViewDataTest::SetUp();
    Form = NewForm<gui::TForm>("RepaintForm");
    Control = NewControl(Form, "Cell", {10, 10, 110, 31});
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    EditViewDataTest::TearDown();
  }
  bool Updated(int X, int Y) {
    win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
    win::GetUpdateRgn(Control->Handle(), r, false);
    const bool in = win::PtInRegion(r, X, Y);
    win::DeleteObject(r);
    return in;
  }
  void Validate() { win::ValidateRect(Control->Handle(), nullptr); }
  gui::TForm* Form = nullptr;
  gui::TWinControl* Control = nullptr;
};

TEST_F(EditRepaintTest, ARepaintInvalidatesExactlyWhatChanged) {
  Style()->SetBorderStyle(ebsUltraFlat);
  Style()->SetTransparentBorder(false);
  AddButton(20);
  const TRect bounds{0, 0, 100, 21};
  Calculate(bounds);
  auto* old = static_cast<TcxCustomEditViewInfo*>(TViewProperties::StaticPropertiesClass()->GetViewInfoClass()());
  auto copy = [&] { old->Assign(ViewInfo); };

  // Nothing changed: nothing invalidated.
  copy();
  Validate();
  Calculate(bounds);
  EXPECT_FALSE(ViewInfo->Repaint(Control, old));
  EXPECT_FALSE(Updated(50, 10));
  EXPECT_FALSE(Updated(0, 0));

  // The button turns hot, with the view state: all but the content.
  copy();
  Validate();
  Calculate(bounds, {90, 10});
  EXPECT_TRUE(ViewInfo->Repaint(Control, old));
  EXPECT_TRUE(Updated(0, 0));
  EXPECT_TRUE(Updated(90, 10));

  // Only the border colour changes: only the border band.
  Style()->SetHotTrack(false);
  Calculate(bounds, {-1, -1});
  copy();
  Validate();
  Calculate(bounds, {-1, -1}, 0, {}, false);
  old->LineColor = gui::clRed;
  EXPECT_TRUE(ViewInfo->Repaint(Control, old));
  EXPECT_TRUE(Updated(0, 0));
  EXPECT_TRUE(Updated(99, 20));
  EXPECT_FALSE(Updated(50, 10));
  EXPECT_FALSE(Updated(90, 10));

  // Without an old view info the whole control goes.
  Validate();
  EXPECT_FALSE(ViewInfo->Repaint(Control, nullptr));
  EXPECT_TRUE(Updated(50, 10));
  old->Free();
}

}  // namespace viewtest
