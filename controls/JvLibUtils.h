// Drawing and component routines the extended controls share: painting
// what lies beneath a windowless control, key-colour blits, embossed
// "disabled" images, a checker brush bitmap, banded gradients, the
// foreground test of hot tracking, the hot-track font rule, object-instance
// window procedures, component references with free notification, and the
// picture class that also reads an older streamed picture format.
#pragma once

#include "controls/JvTypes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"

namespace gui {
class TCustomImageList;
}

namespace controls {

using gui::TBitmap;
using gui::TCanvas;
using gui::TColor;
using gui::TControl;
using gui::TRect;
using rtl::Integer;

// Paints into Canvas (a control's) what lies beneath the windowless
// Control: its parent's background and painting, then the visible earlier
// siblings that overlap it.
void PaintParentBackground(TControl* Control, TCanvas* Canvas);

// Stretches (part of) Bitmap onto Canvas leaving the pixels of KeyColor out:
// clNone copies plainly, clDefault keys on the bitmap's bottom-left pixel,
// a monochrome bitmap keys on white. Sizes below 1 take the bitmap's.
void BlitWithKeyColor(TCanvas* Canvas, Integer DstX, Integer DstY, Integer DstW, Integer DstH, TBitmap* Bitmap,
                      Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, TColor KeyColor);
void DrawWithKeyColor(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor KeyColor);

// Disabled images; the caller owns the result.
TBitmap* MakeEmbossedBitmap(TBitmap* Bitmap, TColor BackColor);
TBitmap* MakeOutlineEmbossedBitmap(TBitmap* Bitmap, TColor OutlineColor, TColor BackColor, TColor HighlightColor,
                                   TColor ShadowColor, bool DrawHighlight);
TBitmap* MakeClassicDisabledBitmap(TBitmap* Bitmap, TColor OutlineColor);
void DrawImageEmbossed(gui::TCustomImageList* Images, TCanvas* Canvas, Integer X, Integer Y, Integer Index,
                       TColor HighlightColor, TColor ShadowColor, bool DrawHighlight);

// 8 by 8: Color2 where column and row have the same parity, else Color1.
TBitmap* MakeCheckerBitmap(TColor Color1, TColor Color2);

// Banded gradient; Direction 0 top to bottom, 1 bottom to top, 2 left to
// right, 3 right to left.
void FillGradient(TCanvas* Canvas, const TRect& Rect, TColor StartColor, TColor EndColor, Integer Direction,
                  Integer Colors);

bool ThreadOwnsActiveWindow();
void FollowTrackFont(gui::TFont* TrackFont, gui::TFont* Font, TJvTrackFontOptions Options);

win::WNDPROC JvMakeObjectInstance(const win::TWndMethod& Method);
void JvFreeObjectInstance(win::WNDPROC& Proc);

// Points Field at NewComponent, moving Owner's free notification along;
// false when nothing changes or Owner is missing.
bool ReplaceReference(rtl::TComponent* Owner, rtl::TComponent* NewComponent, rtl::TComponent*& Field);
template <class T>
bool ReplaceReference(rtl::TComponent* Owner, T* NewComponent, T*& Field) {
  rtl::TComponent* f = Field;
  const bool changed = ReplaceReference(Owner, static_cast<rtl::TComponent*>(NewComponent), f);
  Field = static_cast<T*>(f);
  return changed;
}

// A picture that also reads pictures streamed without a class name (the
// older form: a size and a bitmap).
class TJvPicture : public gui::TPicture {
  RTL_DECLARE_CLASS(TJvPicture, gui::TPicture)
 public:
  TJvPicture() = default;

 protected:
  void DefineProperties(rtl::TFiler* Filer) override;

 private:
  void ReadJvData(rtl::TStream* Stream);
};

// Cursor numbers the library gives drag cursors.
constexpr Integer crJvMultiDragLink = 368, crJvDragLink = 369, crJvMultiDragAlt = 370, crJvMultiDragLinkAlt = 371;

void InitializeJvLibUtils();
void FinalizeJvLibUtils();

}  // namespace controls
