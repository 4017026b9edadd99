/*
 * Hands out solid GDI brushes by colour, so painting code does not create and delete one per call.
 * GetSolidBrush asks the one shared cache, which answers system colours from a table of stock
 * brushes and finds other colours by binary search, making a brush on a miss. The cache and the
 * table exist only between InitializecxEditPaintUtils and FinalizecxEditPaintUtils, so brushes can
 * be asked for only in between.
 */
#include "editors/cxEditPaintUtils.h"

#include <algorithm>

#include "editors/foundation/cxLookAndFeels.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"

namespace editors {

RTL_IMPLEMENT_CLASS(editors::TcxSolidBrushCache)

namespace {
constexpr int kSystemColorCount = 31;
constexpr uint32_t kSystemColorBase = 0xFF000000u;

// The platform's stock brushes of system colours 0 to 30; nobody deletes
// them.
std::vector<win::HBRUSH> gSystemBrushes;
TcxSolidBrushCache* gBrushCache = nullptr;
}  // namespace

void TcxSolidBrushCache::Construct() {
  inherited::Construct();
  FNotifier = rtl::Create<TcxSystemPaletteChangedNotifier>(true);
  FNotifier->OnChanged = rtl::TNotifyEvent(this, &TcxSolidBrushCache::PaletteNotified);
}

void TcxSolidBrushCache::Destruct() {
  // The notifier goes first, so no palette change can call back into a cache that is being torn
  // down.
  rtl::FreeAndNil(FNotifier);
  ReleaseAll();
  inherited::Destruct();
}

void TcxSolidBrushCache::PaletteNotified(rtl::TObject*) { PaletteChanged(); }

// ColorToRGB is applied when a brush is made, so a kept brush would go on showing the colour's old
// RGB value.
void TcxSolidBrushCache::PaletteChanged() { ReleaseAll(); }

void TcxSolidBrushCache::ReleaseAll() {
  for (win::HBRUSH b : FBrushes) win::DeleteObject(b);
  FColors.clear();
  FBrushes.clear();
  FCounts.clear();
}

win::HBRUSH TcxSolidBrushCache::GetBrush(gui::TColor AColor) {
  const uint32_t color = uint32_t(AColor);
  // 0xFF000005 takes stock brush 5; 0xFF00001F, one past the table, goes through the cache like an
  // ordinary colour.
  if (!gSystemBrushes.empty() && color >= kSystemColorBase && color < kSystemColorBase + kSystemColorCount)
    return gSystemBrushes[color - kSystemColorBase];
  rtl::Integer index = 0;
  if (Locate(AColor, index)) {
    ++FCounts[size_t(index)];
    return FBrushes[size_t(index)];
  }
  return InsertBrush(index, AColor);
}

bool TcxSolidBrushCache::Locate(gui::TColor AColor, rtl::Integer& Index) const {
  const auto it = std::lower_bound(FColors.begin(), FColors.end(), uint32_t(AColor));
  Index = rtl::Integer(it - FColors.begin());
  return it != FColors.end() && *it == uint32_t(AColor);
}

// When full, the least used brush goes first (of equals, the one of the
// lowest colour).
win::HBRUSH TcxSolidBrushCache::InsertBrush(rtl::Integer Index, gui::TColor AColor) {
  if (Depth() >= FCapacity && Depth() > 0) {
    const auto least = std::min_element(FCounts.begin(), FCounts.end());
    const rtl::Integer evicted = rtl::Integer(least - FCounts.begin());
    win::DeleteObject(FBrushes[size_t(evicted)]);
    FColors.erase(FColors.begin() + evicted);
    FBrushes.erase(FBrushes.begin() + evicted);
    FCounts.erase(FCounts.begin() + evicted);
    // Removing an entry below the insertion point shifts that point down: 25 belongs at position 2
    // of {10, 20, 30}, but at 1 once 10 is gone.
    if (evicted < Index) --Index;
  }
  const win::HBRUSH brush = win::CreateSolidBrush(gui::ColorToRGB(AColor));
  FColors.insert(FColors.begin() + Index, uint32_t(AColor));
  FBrushes.insert(FBrushes.begin() + Index, brush);
  // The first request is not counted; only later hits in GetBrush are.
  FCounts.insert(FCounts.begin() + Index, 0);
  return brush;
}

win::HBRUSH GetSolidBrush(gui::TColor AColor) { return gBrushCache->GetBrush(AColor); }
win::HBRUSH GetSolidBrush(gui::TCanvas*, gui::TColor AColor) { return GetSolidBrush(AColor); }
win::HBRUSH GetSolidBrush(TcxCanvas*, gui::TColor AColor) { return GetSolidBrush(AColor); }

void InitializecxEditPaintUtils() {
  gSystemBrushes.clear();
  for (int i = 0; i < kSystemColorCount; ++i) gSystemBrushes.push_back(win::GetSysColorBrush(i));
  gBrushCache = rtl::Create<TcxSolidBrushCache>(128);
}

void FinalizecxEditPaintUtils() {
  rtl::FreeAndNil(gBrushCache);
  gSystemBrushes.clear();
}

}  // namespace editors
