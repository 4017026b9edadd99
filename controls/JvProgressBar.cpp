#include "controls/JvProgressBar.h"

#include <algorithm>

#include "platform/rtl/TypInfo.h"
#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/SystemMetrics.h"

RTL_IMPLEMENT_CLASS(controls::TJvBaseProgressBar)
RTL_IMPLEMENT_CLASS(controls::TJvBaseGradientProgressBar)

namespace controls {

const rtl::TTypeInfo* TypeInfoOf(TProgressBarOrientation) {
  static constexpr const char* kNames[] = {"pbHorizontal", "pbVertical"};
  static constexpr rtl::TTypeInfo kInfo = rtl::MakeEnumType("TProgressBarOrientation", kNames);
  return &kInfo;
}

void TJvBaseProgressBar::Construct() {
  inherited::Construct();
  SetControlStyle(ControlStyle() + gui::TControlStyle{gui::csOpaque});
  SetBounds(Left(), Top(), 150, win::GetSystemMetrics(win::SM_CXVSCROLL));
}

void TJvBaseProgressBar::SetSmooth(bool Value) {
  if (FSmooth == Value) return;
  FSmooth = Value;
  Invalidate();
}

// Position, Min and Max keep Min <= Position <= Max.
void TJvBaseProgressBar::SetPosition(Integer Value) {
  Value = std::clamp(Value, FMin, std::max(FMin, FMax));
  if (Value == FPosition) return;
  FPosition = Value;
  // OnChange may free the bar.
  const rtl::TObjectWatch alive(this);
  NotifyChange();
  if (alive.Alive()) Invalidate();
}

void TJvBaseProgressBar::SetMin(Integer Value) {
  if (Value > FMax) Value = FMax;
  if (FPosition < Value) FPosition = Value;
  if (Value == FMin) return;
  FMin = Value;
  // OnChange may free the bar.
  const rtl::TObjectWatch alive(this);
  NotifyChange();
  if (alive.Alive()) Invalidate();
}

void TJvBaseProgressBar::SetMax(Integer Value) {
  if (Value < FMin) Value = FMin;
  if (FPosition > Value) FPosition = Value;
  if (Value == FMax) return;
  FMax = Value;
  // OnChange may free the bar.
  const rtl::TObjectWatch alive(this);
  NotifyChange();
  if (alive.Alive()) Invalidate();
}

void TJvBaseProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  if (ComponentState().Contains(rtl::csLoading)) return;
  SetBounds(Left(), Top(), Width(), Height());
  // Bounds that stay as they were repaint nothing: the bar shown would keep
  // the other orientation's picture.
  Invalidate();
}

void TJvBaseProgressBar::SetBlockSize(Integer Value) {
  if (FBlockSize == Value) return;
  FBlockSize = Value;
  Invalidate();
}

void TJvBaseProgressBar::SetBarColor(TColor Value) {
  if (FBarColor == Value) return;
  FBarColor = Value;
  Invalidate();
}

void TJvBaseProgressBar::SetStep(Integer Value) {
  if (FStep == Value) return;
  FStep = Value <= 0 ? 1 : Value;
}

Integer TJvBaseProgressBar::BarExtent() { return FOrientation == pbVertical ? Height() : Width(); }

void TJvBaseProgressBar::NotifyChange() {
  if (FOnChange) FOnChange(this);
}

void TJvBaseProgressBar::AdvanceStep() { AdvanceBy(FStep); }

void TJvBaseProgressBar::AdvanceBy(Integer Delta) {
  // Summed wide: a step past either end of the integers stops at Max or
  // Min rather than wrapping to the other end.
  SetPosition(Integer(std::clamp<rtl::Int64>(rtl::Int64(FPosition) + Delta, FMin, FMax)));
}

void TJvBaseProgressBar::Paint() {
  // The range and the filled part taken wide: Max - Min of the extreme
  // integers does not fit one.
  const rtl::Int64 range = rtl::Int64(FMax) - FMin, done = rtl::Int64(FPosition) - FMin;
  if (range < 1 || Width() <= 0 || Height() <= 0) return;
  // Extent times done / range, rounded to the nearest as MulDiv does; all
  // three are at least 0 and the product stays below 2^63.
  DrawBar(Canvas(), Integer((rtl::Int64(BarExtent()) * done + range / 2) / range));
}

void TJvBaseProgressBar::DrawBar(TCanvas* ACanvas, Integer BarSize) {
  gui::TRect r = ClientRect();
  ACanvas->Brush()->SetStyle(gui::bsSolid);
  ACanvas->Brush()->SetColor(Color());
  ACanvas->FillRect(r);
  win::DrawEdge(ACanvas->Handle(), &r, win::BDR_SUNKENOUTER, win::BF_RECT | win::BF_ADJUST);
  if (BarSize == 0) return;
  ACanvas->Brush()->SetColor(FBarColor);
  const Integer w = Width(), h = Height();
  // A block longer than the bar paints as one as long as the bar, and one
  // of no size as none: the edges then never pass the integers' range.
  const Integer blockSize = std::clamp(FBlockSize, 0, FOrientation == pbVertical ? h : w);
  if (FOrientation == pbVertical) {
    if (FSmooth) {
      r.top = std::max(r.bottom - BarSize, 2);
      win::InflateRect(&r, -1, -1);
      ACanvas->FillRect(r);
      return;
    }
    gui::TRect b = r;
    b.top = h - blockSize - 2;
    b.bottom = b.top + blockSize;
    win::InflateRect(&b, -1, -1);
    while (BarSize > 0) {
      if (b.top < 3) b.top = 3;
      if (b.bottom <= b.top) break;
      ACanvas->FillRect(b);
      win::OffsetRect(&b, 0, -blockSize);
      BarSize -= blockSize;
    }
    return;
  }
  if (FSmooth) {
    r.right = r.left + BarSize;
    win::InflateRect(&r, -1, -1);
    r.right = std::min(r.right, w - 2);
    if (!win::IsRectEmpty(&r)) ACanvas->FillRect(r);
    return;
  }
  gui::TRect b = r;
  b.right = b.left + blockSize;
  win::InflateRect(&b, -1, -1);
  const Integer pitch = (b.right - b.left) + 2;
  while (BarSize > 0) {
    if (b.right > w - 3) b.right = w - 3;
    if (b.right <= b.left) break;
    ACanvas->FillRect(b);
    win::OffsetRect(&b, pitch, 0);
    BarSize -= pitch;
  }
}

void TJvBaseGradientProgressBar::SetBarColorFrom(TColor Value) {
  if (FBarColorFrom == Value) return;
  FBarColorFrom = Value;
  Invalidate();
}

void TJvBaseGradientProgressBar::SetBarColorTo(TColor Value) {
  if (FBarColorTo == Value) return;
  FBarColorTo = Value;
  Invalidate();
}

void InitializeJvProgressBar() {}
void FinalizeJvProgressBar() {}

}  // namespace controls
