// The shared solid brushes: stock brushes for system colours, a cache of
// 128 that evicts the least used (then lowest) colour, and that deletes
// every brush it made when the system colours change.
#include <gtest/gtest.h>

#include "editors/cxEditPaintUtils.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace {

using namespace editors;

win::DWORD GdiObjects() { return win::GetGuiResources(nullptr, win::GR_GDIOBJECTS); }

class SolidBrushCacheTest : public fdtest::FoundationTest {};

TEST_F(SolidBrushCacheTest, SystemColoursTakeTheStockBrushes) {
  const win::DWORD before = GdiObjects();
  EXPECT_EQ(GetSolidBrush(gui::clBtnFace), win::GetSysColorBrush(win::COLOR_BTNFACE));
  EXPECT_EQ(GetSolidBrush(gui::TColor(0xFF000000)), win::GetSysColorBrush(0));
  EXPECT_EQ(GetSolidBrush(gui::TColor(0xFF00001E)), win::GetSysColorBrush(30));
  EXPECT_EQ(GdiObjects(), before);
  // One past the last system colour is a colour like any other.
  auto cache = rtl::CreateOwned<TcxSolidBrushCache>(4);
  const win::HBRUSH past = cache->GetBrush(gui::TColor(0xFF00001F));
  EXPECT_EQ(cache->Depth(), 1);
  EXPECT_EQ(GdiObjects(), before + 1);
  EXPECT_EQ(cache->GetBrush(gui::TColor(0xFF00001F)), past);
  EXPECT_EQ(GdiObjects(), before + 1);
  cache.reset();
  EXPECT_EQ(GdiObjects(), before);
}

TEST_F(SolidBrushCacheTest, TheOneHundredAndTwentyNinthColourEvictsTheLowest) {
  auto cache = rtl::CreateOwned<TcxSolidBrushCache>(128);
  const win::DWORD before = GdiObjects();
  std::vector<win::HBRUSH> brushes;
  // Asked out of order; kept sorted.
  for (int i = 0; i < 128; ++i) brushes.push_back(cache->GetBrush(gui::TColor(((i * 37) % 128) * 0x010101)));
  EXPECT_EQ(cache->Depth(), 128);
  EXPECT_EQ(GdiObjects(), before + 128);
  const win::HBRUSH extra = cache->GetBrush(gui::TColor(0x00FFFFFF));
  EXPECT_EQ(cache->Depth(), 128);
  EXPECT_EQ(GdiObjects(), before + 128);
  // Every colour but the lowest (0, asked first) still has its brush.
  for (int i = 1; i < 128; ++i)
    EXPECT_EQ(cache->GetBrush(gui::TColor(((i * 37) % 128) * 0x010101)), brushes[size_t(i)]) << i;
  EXPECT_EQ(cache->GetBrush(gui::TColor(0x00FFFFFF)), extra);
  EXPECT_EQ(GdiObjects(), before + 128);
}

TEST_F(SolidBrushCacheTest, ASystemColourChangeDeletesEveryCachedBrush) {
  fdtest::TSysColorScope colours;
  colours.Set(win::COLOR_WINDOW, 0x00EEEEEE);  // whatever earlier tests cached is gone
  const win::DWORD before = GdiObjects();
  for (int i = 1; i <= 40; ++i) GetSolidBrush(gui::TColor(0x00123400 + i));
  EXPECT_EQ(GdiObjects(), before + 40);
  colours.Set(win::COLOR_WINDOW, 0x00DDDDDD);
  EXPECT_EQ(GdiObjects(), before);
  // The next request makes its brush again.
  GetSolidBrush(gui::TColor(0x00123401));
  EXPECT_EQ(GdiObjects(), before + 1);
}

}  // namespace
