// The glyph of a button: the glyph bitmap (a strip of up to five cells, one
// per button state), one image per state derived from it or from an image
// list, the placement of glyph and caption by layout, margin and spacing,
// the caption fitted to the room left, and the drop-down arrow. The state
// images of every glyph live in shared image lists, one per image size,
// kept by the process-wide glyph cache.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/ImgList.h"
#include "platform/framework/StdCtrls.h"

namespace controls {

using gui::TBitmap;
using gui::TCanvas;
using gui::TColor;
using gui::TPoint;
using gui::TRect;
using rtl::Integer;

// Button states, in the order of the strip's cells (up, disabled, down,
// exclusive, inactive); callers pass their own state enumeration.
constexpr uint8_t kGlyphUp = 0, kGlyphDisabled = 1, kGlyphDown = 2, kGlyphExclusive = 3, kGlyphInactive = 4;
// Layouts as the framework's button layout numbers them (glyph left,
// right, top, bottom).
constexpr uint8_t kGlyphLeft = 0, kGlyphRight = 1, kGlyphTop = 2, kGlyphBottom = 3;

// An image list whose slots are taken and given back; freed slots are
// used again and the list never shrinks.
class TJvGlyphList : public gui::TCustomImageList {
  RTL_DECLARE_CLASS(TJvGlyphList, gui::TCustomImageList)
 public:
  TJvGlyphList(Integer AWidth, Integer AHeight) : gui::TCustomImageList(nullptr, AWidth, AHeight) {}
  Integer AddImage(TBitmap* Image, TBitmap* Mask);
  Integer AddMaskedImage(TBitmap* Image, TColor MaskColor);
  void FreeSlot(Integer Index);
  Integer UsedCount() const { return FUsedCount; }

 private:
  Integer TakeSlot();
  std::vector<bool> FUsed;
  Integer FUsedCount = 0;
};

class TJvGlyphCache : public rtl::TObject {
  RTL_DECLARE_CLASS(TJvGlyphCache, rtl::TObject)
 public:
  TJvGlyphCache() = default;
  // The list of that image size (searched from the last), made on demand.
  TJvGlyphList* ListFor(Integer Width, Integer Height);
  // Frees the list when no slot of it is used.
  void ReleaseList(TJvGlyphList* List);
  bool IsEmpty() const { return FLists.empty(); }
  Integer ListCount() const { return Integer(FLists.size()); }

 protected:
  void Destruct() override;

 private:
  std::vector<TJvGlyphList*> FLists;
};

// The process-wide cache (nullptr while no glyph object exists).
TJvGlyphCache* GlyphCache();

class TJvxButtonGlyph : public rtl::TObject {
  RTL_DECLARE_CLASS(TJvxButtonGlyph, rtl::TObject)
 public:
  TJvxButtonGlyph() = default;

  TBitmap* GlyphBitmap() const { return FGlyphBitmap; }
  void SetGlyphBitmap(TBitmap* Value);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value) { FTransparentColor = Value; }
  Integer NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(Integer Value);
  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment Value) { FAlignment = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool GrayNewStyle() const { return FGrayNewStyle; }
  void SetGrayNewStyle(bool Value);
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }
  TJvGlyphList* GlyphList() const { return FGlyphList; }

  // Drops the cached state images (the system colours changed, say).
  void ReleaseStateImages();
  // The state's image in GlyphList, made when the cached ones were made
  // from another source (the glyph's bitmap, or another image list or
  // index), in other colours or of another size; -1 when there is none.
  Integer BuildStateImage(uint8_t State);
  Integer BuildListStateImage(uint8_t State, gui::TCustomImageList* Images, Integer ImageIndex);
  TColor GrayPixel(TColor Color) const;

  // Where the glyph and the caption go: Margin and Spacing -1 mean "work it
  // out"; the caption is shortened to fit unless WordWrap.
  void ComputeLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, std::string& Caption, uint8_t Layout,
                     Integer Margin, Integer Spacing, bool PopupArrow, gui::TCustomImageList* Images,
                     Integer ImageIndex, win::UINT TextFlags, TPoint& GlyphPos, TRect& TextBounds);
  void FitCaption(TCanvas* Canvas, std::string& Caption, Integer MaxWidth);
  TRect DrawGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TPoint Offset, const std::string& Caption,
                            uint8_t Layout, Integer Margin, Integer Spacing, bool PopupArrow, uint8_t State,
                            win::UINT TextFlags);
  TRect DrawGlyphAndCaptionEx(TCanvas* Canvas, const TRect& Client, TPoint Offset, const std::string& Caption,
                              uint8_t Layout, Integer Margin, Integer Spacing, bool PopupArrow,
                              gui::TCustomImageList* Images, Integer ImageIndex, uint8_t State, win::UINT TextFlags);
  TPoint DrawStateImage(TCanvas* Canvas, Integer X, Integer Y, uint8_t State);
  TPoint DrawListImage(TCanvas* Canvas, Integer X, Integer Y, uint8_t State, gui::TCustomImageList* Images,
                       Integer ImageIndex);
  void DrawCaptionText(TCanvas* Canvas, const std::string& Caption, TRect Rect, uint8_t State, win::UINT TextFlags);
  static void DrawDropArrow(TCanvas* Canvas, Integer X, Integer Y, uint8_t State);

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  // Everything the cached images were made from besides their state.
  struct TStateKey {
    gui::TCustomImageList* Images = nullptr;  // nullptr: the cells of GlyphBitmap
    Integer ImageIndex = -1;
    Integer Width = 0, Height = 0, NumGlyphs = 0;
    TColor Transparent = gui::clNone;
    uint32_t Face = 0, Highlight = 0, Shadow = 0;  // the system colours, as RGB
    bool GrayNewStyle = false;
    bool operator==(const TStateKey&) const = default;
  };

  void GlyphBitmapChanged(rtl::TObject* Sender);
  void GlyphCanvasChanged(rtl::TObject* Sender);
  void ImagesChanged(rtl::TObject* Sender);
  TJvGlyphList* NeedList(Integer W, Integer H);
  TStateKey KeyFor(gui::TCustomImageList* Images, Integer ImageIndex, Integer W, Integer H) const;
  // Drops the cached images unless they were made from Key.
  void UseKey(const TStateKey& Key);

  TBitmap* FGlyphBitmap = nullptr;
  TColor FTransparentColor = gui::clFuchsia;
  Integer FNumGlyphs = 1;
  gui::TAlignment FAlignment = gui::taCenter;
  bool FWordWrap = false;
  bool FGrayNewStyle = false;
  Integer FIndexes[5] = {-1, -1, -1, -1, -1};
  TJvGlyphList* FGlyphList = nullptr;
  TStateKey FKey;
  // Registered with the image list the cached images come from: a change
  // of the list drops them, and a list freed leaves it without a sender.
  gui::TChangeLink* FImagesLink = nullptr;
  rtl::TNotifyEvent FOnChange;
};

void InitializeJvButtonGlyph();
void FinalizeJvButtonGlyph();

}  // namespace controls
