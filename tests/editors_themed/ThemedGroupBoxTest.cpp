// The group box in the native style against the recording theme library:
// the frame drawn as the theme's group-box part, its edge through the middle
// of the caption on the caption's side, its state following the box's; no
// part without a border; under the frame the box's own colour, or the
// parent's where the box is see-through or shows the parent through a
// see-through part; and the caption in the theme's text colour.
#include <gtest/gtest.h>

#include <vector>

#include "editors/cxGroupBox.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/MessageLoop.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"
#include "tests/editors_themed/ThemedTestSupport.h"

namespace themedgrouptest {

class TThemedGroupBox : public editors::TcxCustomGroupBox {
  RTL_DECLARE_CLASS(TThemedGroupBox, editors::TcxCustomGroupBox)
 public:
  using editors::TcxCustomGroupBox::TcxCustomGroupBox;
};

}  // namespace themedgrouptest

RTL_IMPLEMENT_CLASS(themedgrouptest::TThemedGroupBox)

namespace {

using namespace editors;
using themedgrouptest::TThemedGroupBox;
using themetest::Fake;

constexpr int kGroupBoxPart = 4;
constexpr win::COLORREF kFormColour = 0x001E1EC8;
constexpr win::COLORREF kBoxColour = 0x001EC81E;

class ThemedGroupBoxTest : public themetest::ThemedTest {
 protected:
  void SetUp() override {
    ThemedTest::SetUp();
    Form = NewForm("GroupForm", {100, 100, 400, 300});
    Form->SetColor(TColor(kFormColour));
    Box = rtl::Create<TThemedGroupBox>(Form);
    Box->SetCaption("Frame");
    Box->SetBounds(10, 10, 200, 120);
    Box->Style()->LookAndFeel()->SetNativeStyle(true);
    Box->Style()->SetBorderStyle(ebsSingle);
    Box->Style()->SetColor(TColor(kBoxColour));
    Box->SetParent(Form);
    Form->Show();
    Settle();
    Fake().Clear();
  }
  void TearDown() override {
    Form->Free();
    ThemedTest::TearDown();
  }
  // The form, everything pending painted, as shown.
  void Shoot() { ThemedTest::Shoot(Form); }
  // The group-box parts drawn since the last clear, in order.
  static std::vector<themetest::TThemeCall> Frames() { return ButtonParts(kGroupBoxPart); }
  int HalfCaption() {
    TcxCanvas* canvas = GetScreenCanvas();
    canvas->SetFont(Box->CaptionFont());
    return canvas->TextHeight("Qq") / 2;
  }

  gui::TForm* Form = nullptr;
  TThemedGroupBox* Box = nullptr;
};

// The part covers the box but for half the caption's height on the
// caption's side; a centred caption leaves the whole box to it.
TEST_F(ThemedGroupBoxTest, TheFramePartRunsThroughTheMiddleOfTheCaption) {
  ASSERT_TRUE(Box->ViewInfo()->UseTheme);
  const struct {
    TcxCaptionAlignment Alignment;
    int Left, Top, Right, Bottom;  // 1: shortened by half the caption
  } cases[] = {{alTopLeft, 0, 1, 0, 0},    {alTopRight, 0, 1, 0, 0},   {alBottomCenter, 0, 0, 0, 1},
               {alLeftTop, 1, 0, 0, 0},    {alLeftBottom, 1, 0, 0, 0}, {alRightCenter, 0, 0, 1, 0},
               {alCenterCenter, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    Box->SetAlignment(c.Alignment);
    Fake().Clear();
    Shoot();
    const auto frames = Frames();
    ASSERT_FALSE(frames.empty()) << int(c.Alignment);
    const int h = HalfCaption();
    ASSERT_GT(h, 0);
    EXPECT_EQ(frames.back().State, 1) << int(c.Alignment);
    EXPECT_EQ(frames.back().Rect, (win::RECT{c.Left * h, c.Top * h, 200 - c.Right * h, 120 - c.Bottom * h}))
        << int(c.Alignment);
  }
  // Disabled, the part is drawn in its disabled state.
  Box->SetAlignment(alTopLeft);
  Box->SetEnabled(false);
  Fake().Clear();
  Shoot();
  ASSERT_FALSE(Frames().empty());
  EXPECT_EQ(Frames().back().State, 2);
  // Without a border no part is drawn, but the box is still filled.
  Box->SetEnabled(true);
  Box->Style()->SetBorderStyle(ebsNone);
  Fake().Clear();
  Shoot();
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(Pixel(Box, 100, 60), kBoxColour);
  EXPECT_EQ(Pixel(Box, 2, 100), kBoxColour);
}

// Under the part: the box's colour; the parent's where the box is
// transparent, or where it shows its parent's background and the theme
// says the part is see-through; the box's own again when it does not.
TEST_F(ThemedGroupBoxTest, UnderThePartTheBoxOrItsParentShows) {
  Box->SetParentBackground(true);
  const struct {
    bool Transparent, ParentBackground, SeeThrough;
    win::COLORREF Shown;
  } cases[] = {{false, false, false, kBoxColour},
               {false, true, false, kBoxColour},
               {false, false, true, kBoxColour},
               {false, true, true, kFormColour},
               {true, false, false, kFormColour}};
  for (const auto& c : cases) {
    Fake().SeeThrough.clear();
    if (c.SeeThrough) Fake().SeeThrough.insert({kGroupBoxPart, 1});
    Box->SetParentBackground(c.ParentBackground);
    Box->SetTransparent(c.Transparent);
    EXPECT_EQ(Box->IsParentBackgroundUsed(), c.ParentBackground && !c.Transparent);
    Fake().Clear();
    Shoot();
    EXPECT_FALSE(Frames().empty());
    // Inside the frame, and on its band outside the caption's line.
    EXPECT_EQ(Pixel(Box, 100, 60), c.Shown) << c.Transparent << c.ParentBackground << c.SeeThrough;
    EXPECT_EQ(Pixel(Box, 1, 119), c.Shown) << c.Transparent << c.ParentBackground << c.SeeThrough;
  }
}

// The caption takes the theme's text colour for the box's state, where the
// painters' look keeps the font's.
TEST_F(ThemedGroupBoxTest, TheCaptionIsInTheThemesTextColour) {
  Box->Style()->Font()->SetColor(gui::clBlack);
  const auto captionInk = [&](win::COLORREF Colour) {
    Shoot();
    const TRect r = Box->ViewInfo()->CaptionRect;
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += Pixel(Box, x, y) == Colour;
    return ink;
  };
  EXPECT_GT(captionInk(themetest::kFakeTextColor), 0);
  EXPECT_EQ(captionInk(0), 0);
  bool asked = false;
  for (const themetest::TThemeCall& c : Fake().Of("GetThemeColor"))
    asked = asked || (c.Part == kGroupBoxPart && c.State == 1 && c.Prop == win::TMT_TEXTCOLOR);
  EXPECT_TRUE(asked);

  Box->Style()->LookAndFeel()->SetNativeStyle(false);
  Settle();
  EXPECT_EQ(captionInk(themetest::kFakeTextColor), 0);
  EXPECT_GT(captionInk(0), 0);
}

}  // namespace
