// Progress bars drawn by the control itself: the base with range, position,
// orientation and a block or smooth look, and its variant with two bar
// colours for gradients.
#pragma once

#include "controls/JvTypes.h"
#include "platform/framework/Controls.h"

namespace controls {

using gui::TCanvas;
using gui::TColor;
using rtl::Integer;

// The underlying type is fixed at one byte, so the size of a stored orientation does not hang on
// the compiler's choice.
enum TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };
// The parameter has no name because its value does not matter: its type alone picks the overload.
const rtl::TTypeInfo* TypeInfoOf(TProgressBarOrientation);

class TJvBaseProgressBar : public gui::TGraphicControl {
  RTL_DECLARE_CLASS(TJvBaseProgressBar, gui::TGraphicControl)
 public:
  explicit TJvBaseProgressBar(rtl::TComponent* AOwner) : gui::TGraphicControl(AOwner) {}

  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  Integer BlockSize() const { return FBlockSize; }
  void SetBlockSize(Integer Value);
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value);
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }

  virtual void AdvanceStep();
  virtual void AdvanceBy(Integer Delta);

 protected:
  // Set-up that needs virtual calls belongs here and not in the C++ constructor, where a call
  // would not reach the override of a derived class.
  void Construct() override;
  void Paint() override;
  // Derived bars can replace the drawing and the measure, but the fields below are private, so
  // they read them through the public getters.
  virtual void DrawBar(TCanvas* ACanvas, Integer BarSize);
  virtual Integer BarExtent();
  virtual void NotifyChange();

 private:
  // These initialisers describe a horizontal bar in blocks that stands at the low end of the range
  // 0 to 100.
  bool FSmooth = false;
  Integer FPosition = 0;
  Integer FMin = 0;
  Integer FMax = 100;
  TProgressBarOrientation FOrientation = pbHorizontal;
  Integer FBlockSize = 10;
  TColor FBarColor = gui::clHighlight;
  Integer FStep = 10;
  rtl::TNotifyEvent FOnChange;
};

// Adds two colours beside the inherited BarColor. It declares no Paint or DrawBar, so turning the
// pair into a gradient is left to derived classes.
class TJvBaseGradientProgressBar : public TJvBaseProgressBar {
  RTL_DECLARE_CLASS(TJvBaseGradientProgressBar, TJvBaseProgressBar)
 public:
  using TJvBaseProgressBar::TJvBaseProgressBar;
  TColor BarColorFrom() const { return FBarColorFrom; }
  void SetBarColorFrom(TColor Value);
  TColor BarColorTo() const { return FBarColorTo; }
  void SetBarColorTo(TColor Value);

 private:
  TColor FBarColorFrom = gui::clWhite;
  TColor FBarColorTo = gui::clBlack;
};

void InitializeJvProgressBar();
void FinalizeJvProgressBar();

}  // namespace controls
