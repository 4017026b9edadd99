// The pieces the child window adapters share: the corner images redrawn
// where a window's last client rectangle had them, and the skinned window
// under the cursor followed by the default manager.
#include "skin/windows/acAdapterPainting.h"

#include <gtest/gtest.h>

#include "platform/win/user/Input.h"
#include "platform/win/user/Painting.h"
#include "skin/engine/sMaskData.h"
#include "tests/skin/AdapterTestSupport.h"

namespace {

using namespace skin;
using win::RECT;

bool operator==(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

RECT UpdateRect(win::HWND Wnd) {
  RECT r{};
  win::GetUpdateRect(Wnd, &r, win::FALSE);
  return r;
}

class AdapterPaintingTest : public skintest::AdapterTest {};

TEST_F(AdapterPaintingTest, CornerImagesAreRedrawnWhereTheLastClientRectangleHadThem) {
  const win::HWND wnd = Form.Form->Handle();
  const rtl::Integer section = Skin->GetSectionIndex("FORM");
  ASSERT_GE(section, 0);
  const RECT last{0, 0, 150, 90};
  // The default skin's sections have no corner images: none is redrawn.
  win::ValidateRect(wnd, nullptr);
  InvalidateCornerImages(wnd, Skin.get(), section, last, false);
  EXPECT_EQ(UpdateRect(wnd), (RECT{}));
  // Given one (any image serves), it is redrawn at both right corners.
  TsGeneralData& data = Skin->gd[size_t(section)];
  const rtl::Integer image = 0;
  ASSERT_TRUE(Skin->IsValidMaskIndex(image));
  const rtl::Integer w = MaskFrameWidth(Skin->ma[0]), h = MaskFrameHeight(Skin->ma[0]);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const rtl::Integer keepTop = data.ImgTopRight, keepBottom = data.ImgBottomRight;
  data.ImgTopRight = data.ImgBottomRight = image;
  for (const auto& [manager, index, expected] :
       {std::tuple{Skin.get(), section, RECT{150 - w, 0, 150, 90}}, std::tuple{static_cast<TsSkinManager*>(nullptr), section, RECT{}},
        std::tuple{Skin.get(), rtl::Integer(-1), RECT{}}, std::tuple{Skin.get(), rtl::Integer(1 << 20), RECT{}}}) {
    win::ValidateRect(wnd, nullptr);
    InvalidateCornerImages(wnd, manager, index, last, true);
    RECT got = UpdateRect(wnd);
    // The two corners' union: the whole right column when they meet.
    if (expected.right) {
      EXPECT_EQ(got.left, expected.left);
      EXPECT_EQ(got.right, 150);
      EXPECT_EQ(got.top, 0);
      EXPECT_EQ(got.bottom, std::max<rtl::Integer>(h, 90));
    } else {
      EXPECT_EQ(got, expected);
    }
  }
  data.ImgTopRight = keepTop;
  data.ImgBottomRight = keepBottom;
}

TEST_F(AdapterPaintingTest, TheDefaultManagersActiveControlFollowsTheCursor) {
  const win::HWND wnd = Form.Form->Handle();
  ASSERT_EQ(DefaultManager, Skin.get());
  RECT r{};
  win::GetWindowRect(wnd, &r);
  win::SetCursorPos(r.left + 5, r.top + 5);
  TrackActiveControl(wnd);
  EXPECT_EQ(Skin->ActiveControl, wnd);
  TrackActiveControl(wnd);  // already active: stays
  EXPECT_EQ(Skin->ActiveControl, wnd);
  win::SetCursorPos(r.right + 50, r.bottom + 50);
  TrackActiveControl(wnd);
  EXPECT_EQ(Skin->ActiveControl, nullptr);
  // Without a default manager nothing is followed.
  TsSkinManager* keep = DefaultManager;
  DefaultManager = nullptr;
  win::SetCursorPos(r.left + 5, r.top + 5);
  TrackActiveControl(wnd);
  DefaultManager = keep;
  EXPECT_EQ(Skin->ActiveControl, nullptr);
}

}  // namespace
