// Shared solid brushes by colour for the editors' painting: the platform's
// stock brushes for the system colours, and for any other colour a brush
// made once and kept in a cache of fixed size, the least used one evicted
// when it is full. A system colour change empties the cache.
//
// A brush from GetSolidBrush belongs to the cache and is used at once:
// never kept across calls, since a later eviction or colour change deletes
// it.
#pragma once

#include <vector>

#include "platform/framework/Graphics.h"

namespace editors {

class TcxCanvas;
class TcxSystemPaletteChangedNotifier;

class TcxSolidBrushCache : public rtl::TObject {
  RTL_DECLARE_CLASS(TcxSolidBrushCache, rtl::TObject)
 public:
  explicit TcxSolidBrushCache(rtl::Integer ACapacity) : FCapacity(ACapacity) {}
  win::HBRUSH GetBrush(gui::TColor AColor);
  // Deletes every cached brush.
  void ReleaseAll();
  rtl::Integer Capacity() const { return FCapacity; }
  rtl::Integer Depth() const { return rtl::Integer(FColors.size()); }

 protected:
  void Construct() override;
  void Destruct() override;
  virtual void PaletteChanged();

 private:
  // The first position whose colour is not below AColor (as unsigned
  // numbers); true when it holds AColor.
  bool Locate(gui::TColor AColor, rtl::Integer& Index) const;
  win::HBRUSH InsertBrush(rtl::Integer Index, gui::TColor AColor);
  void PaletteNotified(rtl::TObject* Sender);

  rtl::Integer FCapacity;
  // Parallel, sorted by colour.
  std::vector<uint32_t> FColors;
  std::vector<win::HBRUSH> FBrushes;
  std::vector<rtl::Cardinal> FCounts;
  TcxSystemPaletteChangedNotifier* FNotifier = nullptr;
};

// The shared brush of a colour; the canvas is not used.
win::HBRUSH GetSolidBrush(gui::TColor AColor);
win::HBRUSH GetSolidBrush(gui::TCanvas* ACanvas, gui::TColor AColor);
win::HBRUSH GetSolidBrush(TcxCanvas* ACanvas, gui::TColor AColor);

void InitializecxEditPaintUtils();
void FinalizecxEditPaintUtils();

}  // namespace editors
