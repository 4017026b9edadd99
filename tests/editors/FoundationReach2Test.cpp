// A popup fitted into the work area: moved in from the left and the top and
// shrunk by what lay outside, cut at the right and the bottom, its bottom
// kept where constraints keep its height, and a point at int's limits. A
// popup placed beside an owner whose bounds lie at int's limits. A link
// made to nothing, released.
#include <gtest/gtest.h>

#include <climits>

#include "editors/foundation/cxClasses.h"
#include "editors/foundation/cxContainer.h"
#include "platform/rtl/Scope.h"
#include "platform/win/user/SystemMetrics.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace foundationreach2 {

using namespace editors;

class TFittedPopup : public TcxCustomPopupWindow {
  RTL_DECLARE_CLASS(TFittedPopup, TcxCustomPopupWindow)
 public:
  using TcxCustomPopupWindow::TcxCustomPopupWindow;
  bool AdjustToWorkArea() override { return true; }
};

}  // namespace foundationreach2

RTL_IMPLEMENT_CLASS(foundationreach2::TFittedPopup)

namespace foundationreach2 {

// A work area of 1024 x 768 at (0, 0); a popup 200 x 300.
using WorkAreaFitTest = fdtest::WorkAreaTest;

TEST_F(WorkAreaFitTest, MovedInAndShrunkByWhatLayOutside) {
  const struct {
    const char* Name;
    gui::TPoint At;
    int MinHeight;
    gui::TPoint Expected;
    int Width, Height;
  } cases[] = {
      {"inside", {100, 100}, 0, {100, 100}, 200, 300},
      {"left of and above the area", {-50, -40}, 0, {0, 0}, 150, 260},
      {"past the right and the bottom", {900, 600}, 0, {900, 600}, 124, 168},
      // Its height held at 280: pushed to the top, its bottom stays at 260.
      {"above, its height held", {10, -40}, 280, {10, -20}, 200, 280},
      // Wholly outside, however far: nothing of it is left.
      {"at int's least", {INT_MIN, INT_MIN}, 0, {0, 0}, 0, 0},
      {"at int's greatest", {INT_MAX, INT_MAX}, 0, {INT_MAX, INT_MAX}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto popup = rtl::CreateOwned<TFittedPopup>(nullptr);
    popup->Constraints()->SetMinHeight(c.MinHeight);
    popup->SetBounds(0, 0, 200, 300);
    gui::TPoint p = c.At;
    popup->FitToWorkArea(p);
    EXPECT_EQ(p, c.Expected);
    EXPECT_EQ(popup->Width(), c.Width);
    EXPECT_EQ(popup->Height(), c.Height);
  }
}

// A link made to nothing is let go like any other: the list of open links
// keeps no freed one for the next clearing to read.
TEST(ObjectLinks, ALinkToNothingLeavesTheListWhenReleased) {
  rtl::TComponent* object = rtl::Create<rtl::TComponent>(nullptr);
  TcxObjectLink* held = CreateObjectLink(object);
  ReleaseObjectLink(CreateObjectLink(nullptr));
  ClearObjectLinks(object);
  EXPECT_EQ(held->LinkedObject, nullptr);
  ReleaseObjectLink(held);
  object->Free();
}

}  // namespace foundationreach2
