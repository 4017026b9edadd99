// The edit popup window's panel under a theme, against the recording theme
// library: the close box takes the theme's part size and is centred in a
// panel at least that high, the box and the size grip are the theme's parts
// (the box in its button state, with the face under it where the part is
// see-through), at either corner of the grip.
#include <gtest/gtest.h>

#include <algorithm>

#include "editors/cxDropDownEdit.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"
#include "tests/editors_themed/ThemedTestSupport.h"

namespace {

using namespace editors;
using themetest::Fake;

constexpr int kCloseButtonPart = 18;  // the window class's close button
constexpr int kSizeBoxPart = 10;      // the scroll bar class's size box

class ThemedPopupWindowTest : public themetest::ThemedTest {};

TEST_F(ThemedPopupWindowTest, ThePanelsCloseBoxAndGripAreTheThemesParts) {
  struct {
    const char* what;
    TcxPopupGripCorner corner;
    TcxPainterButtonState state;
    bool seeThrough;
  } cases[] = {
      {"bottom right, normal", pgcBottomRight, pbsNormal, false},
      {"top left, hot, see-through", pgcTopLeft, pbsHot, true},
      {"bottom left, pressed", pgcBottomLeft, pbsPressed, false},
  };
  for (const auto& c : cases) {
    auto* vi = rtl::Create<TcxCustomEditPopupWindowViewInfo>();
    rtl::TFinally freed([vi] { vi->Free(); });
    vi->Themed = true;
    vi->HasPanel = true;
    vi->Resizable = true;
    vi->HasCloseButton = true;
    vi->CloseBoxState = c.state;
    vi->GripCorner = c.corner;
    vi->ControlRect = {0, 0, 120, 90};
    Fake().SeeThrough.clear();
    if (c.seeThrough) Fake().SeeThrough.insert({kCloseButtonPart, int(c.state)});
    vi->CalculateLayout();
    const int base = std::max(win::GetSystemMetrics(win::SM_CYHSCROLL), win::GetSystemMetrics(win::SM_CYSIZE));
    const win::SIZE part = themetest::kFakePartSize;

    gui::TRect e;
    vi->GetBorderExtents(e);
    EXPECT_EQ(vi->PanelHeight, std::max<int>(base, part.cy)) << c.what;
    const gui::TRect& box = vi->CloseBoxRect;
    EXPECT_EQ(box.right - box.left, part.cx) << c.what;
    EXPECT_EQ(box.bottom - box.top, part.cy) << c.what;
    EXPECT_EQ(vi->CloseBoxThemeState, int(c.state)) << c.what;
    // Centred in the panel, at the side away from the grip.
    const int gap = (vi->PanelHeight - part.cy) / 2;
    if (vi->GripAtTop())
      EXPECT_EQ(box.top, vi->InnerBounds.top + gap) << c.what;
    else
      EXPECT_EQ(box.bottom, vi->InnerBounds.bottom - gap) << c.what;
    if (vi->GripAtLeft())
      EXPECT_EQ(box.right, vi->InnerBounds.right - 1) << c.what;
    else
      EXPECT_EQ(box.left, vi->InnerBounds.left + 1) << c.what;
    EXPECT_GE(vi->GripHitRect.right - vi->GripHitRect.left, part.cx + 2) << c.what;

    Fake().Clear();
    fdtest::TPixelBitmap bmp(120, 90);
    vi->DrawBackground(bmp.Canvas());
    std::vector<themetest::TThemeCall> boxes, grips;
    for (const themetest::TThemeCall& d : Fake().Of("DrawThemeBackground")) {
      if (d.Class == u"Window" && d.Part == kCloseButtonPart) boxes.push_back(d);
      if (d.Class == u"ScrollBar" && d.Part == kSizeBoxPart) grips.push_back(d);
    }
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].State, int(c.state)) << c.what;
    EXPECT_EQ((gui::TRect{boxes[0].Rect.left, boxes[0].Rect.top, boxes[0].Rect.right, boxes[0].Rect.bottom}), box)
        << c.what;
    ASSERT_EQ(grips.size(), 1u) << c.what;
    // The fake draws nothing: under a see-through box the face shows.
    const win::COLORREF centre = bmp.At((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (c.seeThrough)
      EXPECT_EQ(centre, fdtest::RGBOf(gui::clBtnFace)) << c.what;
  }
}

}  // namespace
