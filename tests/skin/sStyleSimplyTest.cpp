// Cached control images: corners refilled from the parent's image at the
// control's own place or with the parent's colour, items painted only
// inside the bitmap, hue applied only to items that are not see-through.
#include "skin/engine/sStyleSimply.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/framework/ExtCtrls.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sMaskData.h"
#include "tests/skin/SkinControlSupport.h"
#include "tests/skin/SkinTestSupport.h"

namespace {

using skintest::At;
using skintest::TSkinnedPanel;

class CachedImageTest : public ::testing::Test {
 protected:
  skintest::TManagerPtr Skin = skintest::LoadSkin(skintest::SkinsFolder(), "Default");
  skintest::TTestForm Form;

  // A pixel of the BUTTON border's first frame, in its top-left corner,
  // that is transparent.
  win::POINT TransparentCorner() {
    const skin::TsMaskData& mask = Skin->ma[size_t(Skin->gd[size_t(Skin->GetSectionIndex("BUTTON"))].BorderIndex)];
    for (int y = 0; y < skin::MaskBorderTop(mask); ++y)
      for (int x = 0; x < skin::MaskBorderLeft(mask); ++x)
        if (At(mask.Bmp.get(), mask.R.left + x, mask.R.top + y) == 0x00FF00FF) return {x, y};
    ADD_FAILURE() << "no transparent corner pixel";
    return {0, 0};
  }
};

TEST_F(CachedImageTest, CornersComeFromTheParentsImageAtTheControlsPlace) {
  auto* parent = Form.Add<TSkinnedPanel>(nullptr, "FORM", 0, 0, 200, 200);
  auto* button = Form.Add<TSkinnedPanel>(parent, "BUTTON", 7, 5, 40, 20);
  parent->SkinData->InitCacheBitmap();
  // Every parent pixel tells where it is.
  auto pattern = skintest::MakeBitmap32(200, 200, [](int x, int y) { return 0xFF000000u | uint32_t(x << 8 | y); });
  parent->SkinData->CacheBitmap->Assign(pattern.get());
  button->SkinData->InitCacheBitmap();
  auto marker = skintest::Filled32(40, 20, 0xFF00FF00);
  button->SkinData->CacheBitmap->Assign(marker.get());
  parent->SkinData->BgChanged = false;

  const win::POINT p = TransparentCorner();
  skin::FillTransparentCorners(button->SkinData, 0);
  gui::TBitmap* cache = button->SkinData->CacheBitmap;
  EXPECT_EQ(At(cache, p.x, p.y), uint32_t((p.x + 7) << 8 | (p.y + 5)));
  // The mirrored corner at the right bottom, and the middle untouched.
  EXPECT_EQ(At(cache, 39 - p.x, 19 - p.y), uint32_t((39 - p.x + 7) << 8 | (19 - p.y + 5)));
  EXPECT_EQ(At(cache, 20, 10), 0xFF00FF00u);
}

TEST_F(CachedImageTest, CornersTakeTheColourOfAParentThatDoesNotAnswer) {
  auto* parent = Form.Add<gui::TPanel>(nullptr, "", 0, 0, 200, 200);
  parent->SetColor(gui::TColor(0x123456));
  auto* button = Form.Add<TSkinnedPanel>(parent, "BUTTON", 7, 5, 40, 20);
  button->SkinData->InitCacheBitmap();
  auto marker = skintest::Filled32(40, 20, 0xFF00FF00);
  button->SkinData->CacheBitmap->Assign(marker.get());
  const win::POINT p = TransparentCorner();
  skin::FillTransparentCorners(button->SkinData, 0);
  EXPECT_EQ(At(button->SkinData->CacheBitmap, p.x, p.y), 0x00563412u);  // pixel order
}

TEST_F(CachedImageTest, ItemsArePaintedOnlyInsideTheBitmap) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "BUTTON", 0, 0, 40, 20);
  auto bmp = skintest::Filled32(40, 20, 0x11223344);
  for (const win::RECT r : {win::RECT{-1, 0, 40, 20}, win::RECT{0, 0, 41, 20}, win::RECT{0, 0, 40, 21},
                            win::RECT{10, 10, 10, 20}}) {
    skin::PaintControlItem(panel->SkinData, skin::EmptyBgInfo, 0, 0, r, {0, 0}, bmp.get(), true);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(bmp.get(), x, y), 0x11223344u) << r.left << "," << r.right;
  }
  skin::PaintControlItem(panel->SkinData, skin::EmptyBgInfo, 0, 0, {0, 0, 40, 20}, {0, 0}, bmp.get(), true);
  EXPECT_NE(At(bmp.get(), 20, 10), 0x11223344u);
}

// The background painter checks what it is given itself: a section index
// outside the skin's sections, no common data or no bitmap paint nothing.
TEST_F(CachedImageTest, BackgroundsOfNoValidSectionPaintNothing) {
  auto* panel = Form.Add<TSkinnedPanel>(nullptr, "BUTTON", 0, 0, 40, 20);
  auto bmp = skintest::Filled32(40, 20, 0x11223344);
  const win::RECT whole{0, 0, 40, 20};
  for (const rtl::Integer index : {-1, -5, 100000, int(Skin->gd.size())}) {
    panel->SkinData->SectionIndex = index;
    skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(bmp.get(), x, y), 0x11223344u) << index;
  }
  panel->SkinData->SectionIndex = Skin->GetSectionIndex("BUTTON");
  skin::PaintControlBackground(nullptr, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
  skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, nullptr);
  EXPECT_EQ(At(bmp.get(), 20, 10), 0x11223344u);
  skin::PaintControlBackground(panel->SkinData, skin::EmptyBgInfo, 0, whole, {0, 0}, bmp.get());
  EXPECT_NE(At(bmp.get(), 20, 10), 0x11223344u);
}

TEST_F(CachedImageTest, HueChangesOnlyItemsThatAreNotSeeThrough) {
  skintest::TTestSkin test;
  // A red section without transparency turns green with a hue of 120; the
  // half-transparent one keeps what it painted.
  struct TCase {
    const char* Section;
    uint32_t Expected;
  } cases[] = {{"SOLID", 0x00FF00}, {"HALF", 0}};
  for (const auto& c : cases) {
    auto* panel = Form.Add<TSkinnedPanel>(nullptr, c.Section, 0, 0, 20, 20);
    panel->SkinData->SetSkinManager(test.get());
    panel->SkinData->HueOffset = 120;
    auto bmp = skintest::Filled32(20, 20, 0xFF000000);
    skin::TParentBgInfo black{nullptr, 0, 0, 0, false};
    skin::PaintControlItem(panel->SkinData, black, 0, 0, {0, 0, 20, 20}, {0, 0}, bmp.get(), true);
    if (c.Expected)
      EXPECT_EQ(At(bmp.get(), 5, 5) & 0xFFFFFF, c.Expected) << c.Section;
    else
      EXPECT_EQ(At(bmp.get(), 5, 5) & 0xFFFFFF, 0x808080u) << c.Section;  // half white over black, no hue
  }
}

// Each pixel of the frame takes the source pixel at its own place in the
// source rectangle, and nothing else changes: also where the strips are as
// thick as half the rectangle or more, which makes them the whole of it.
// A panel that frees a control as it answers a background request.
class TFreeingParent : public TSkinnedPanel {
 public:
  using TSkinnedPanel::TSkinnedPanel;
  gui::TControl* Victim = nullptr;
  void WndProc(rtl::TMessage& Message) override {
    if (Message.Msg == skin::SkinCommandMessage && skin::SkinCommandOf(Message.WParam) == skin::scGetBackground &&
        Victim)
      std::exchange(Victim, nullptr)->Free();
    TSkinnedPanel::WndProc(Message);
  }
};

// The parent frees the control while it answers the request for its
// corners, refilled alone or before the cache is copied out: nothing of
// the control is touched afterwards (the sanitizer build and valgrind see
// the reads).
TEST_F(CachedImageTest, AParentThatFreesTheControlAsItAnswersEndsTheRefill) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    auto* parent = Form.Add<TFreeingParent>(nullptr, "PANEL", 0, 0, 200, 100);
    auto* child = Form.Add<TSkinnedPanel>(parent, "PANEL", 10, 10, 60, 40);
    child->SkinData->InitCacheBitmap();
    ASSERT_TRUE(Skin->IsValidMaskIndex(child->SkinData->BorderIndex));
    parent->Victim = child;
    const rtl::TObjectWatch alive(child);
    if (way == 0) {
      skin::FillTransparentCorners(child->SkinData, 0);
    } else {
      auto target = skintest::Filled32(100, 100, 0);
      skin::PaintCacheExcludingControls(child, child->SkinData, {0, 0, 60, 40}, 0, 0, true,
                                        target->Canvas()->Handle(), {0, 0, 60, 40});
    }
    EXPECT_FALSE(alive.Alive());
    parent->Free();
  }
}

TEST(FrameStrips, EachFramePixelFromItsOwnPlace) {
  const struct {
    int W, H, T;
  } cases[] = {{9, 7, 2}, {3, 6, 2}, {6, 3, 2}, {4, 4, 2}, {5, 5, 3}, {2, 3, 4}, {5, 5, 0}, {0, 4, 1}};
  constexpr int X = 1, Y = 2, SrcX = 3, SrcY = 1;
  constexpr uint32_t kBlank = 0xFF101010;
  const auto coded = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; };
  for (const auto& c : cases) {
    auto src = skintest::MakeBitmap32(12, 12, coded);
    auto dst = skintest::Filled32(12, 12, kBlank);
    skin::CopyFrameStrips(dst->Canvas()->Handle(), X, Y, c.W, c.H, src->Canvas()->Handle(), SrcX, SrcY, c.T);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const int fx = x - X, fy = y - Y;
        const bool inside = fx >= 0 && fy >= 0 && fx < c.W && fy < c.H;
        const bool frame = inside && (fx < c.T || fy < c.T || fx >= c.W - c.T || fy >= c.H - c.T);
        EXPECT_EQ(At(dst.get(), x, y), frame ? coded(fx + SrcX, fy + SrcY) : kBlank)
            << c.W << "x" << c.H << " by " << c.T << " at " << x << "," << y;
      }
  }
}

}  // namespace
