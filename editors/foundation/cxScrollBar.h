// A scroll bar drawn wholly by the suite: its arrows, thumb and page areas
// are painted by the look-and-feel painter into an off-screen bitmap, and
// its pressing, auto-repeat, thumb dragging with snap-back and hot tracking
// are its own.
#pragma once

#include <array>

#include "editors/foundation/cxLookAndFeelPainters.h"
#include "platform/framework/StdCtrls.h"

namespace editors {

class TcxTimer;

// The width of a vertical system scroll bar (cx) and the height of a
// horizontal one (cy).
void GetSystemScrollBarSize(win::SIZE& Size);

class TcxScrollBar : public gui::TCustomControl {
  RTL_DECLARE_CLASS(TcxScrollBar, gui::TCustomControl)
 public:
  explicit TcxScrollBar(rtl::TComponent* AOwner) : gui::TCustomControl(AOwner) {}
  void SetBounds(rtl::Integer ALeft, rtl::Integer ATop, rtl::Integer AWidth, rtl::Integer AHeight) override;
  void Dispatch(win::TMessage& Message) override;

  // Changing the kind at run time swaps width and height.
  gui::TScrollBarKind Kind() const { return FKind; }
  void SetKind(gui::TScrollBarKind Value);
  gui::TScrollBarInc LargeChange() const { return FLargeChange; }
  void SetLargeChange(gui::TScrollBarInc Value) { FLargeChange = Value; }
  gui::TScrollBarInc SmallChange() const { return FSmallChange; }
  void SetSmallChange(gui::TScrollBarInc Value) { FSmallChange = Value; }
  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
  // The range setters raise EInvalidOperation "Scrollbar property out of
  // range" for a Max below Min, or below PageSize counted from 0 (from Min
  // when Min is below 0), changing nothing. Read from a stream, the range
  // is checked once it is loaded.
  rtl::Integer Max() const { return FMax; }
  void SetMax(rtl::Integer Value) { SetScrollParams(FMin, Value, FPosition, FPageSize); }
  rtl::Integer Min() const { return FMin; }
  void SetMin(rtl::Integer Value) { SetScrollParams(Value, FMax, FPosition, FPageSize); }
  rtl::Integer PageSize() const { return FPageSize; }
  void SetPageSize(rtl::Integer Value) { SetScrollParams(FMin, FMax, FPosition, Value); }
  rtl::Integer Position() const { return FPosition; }
  void SetPosition(rtl::Integer Value) { SetScrollParams(FMin, FMax, Value, FPageSize); }
  bool UnlimitedTracking() const { return FUnlimitedTracking; }
  void SetUnlimitedTracking(bool Value) { FUnlimitedTracking = Value; }
  rtl::TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const rtl::TNotifyEvent& Value) { FOnChange = Value; }
  gui::TScrollEvent OnScroll() const { return FOnScroll; }
  void SetOnScroll(const gui::TScrollEvent& Value) { FOnScroll = Value; }

  // All four at once: one check, one repaint, one OnChange when the
  // position moved (which also enables the bar).
  void SetScrollParams(rtl::Integer AMin, rtl::Integer AMax, rtl::Integer APosition, rtl::Integer APageSize,
                       bool ARedraw = true);
  // The same for a caller that must not fail: Max is raised to Min, the
  // page kept within what the range holds, the position within Min..Max.
  void SetScrollParamsClamped(rtl::Integer AMin, rtl::Integer AMax, rtl::Integer APosition, rtl::Integer APageSize,
                              bool ARedraw = true);
  // Moves as the code says, asking OnScroll; scTrack moves without OnChange.
  void Scroll(gui::TScrollCode ACode);
  TcxScrollBarPart HitTest(const TPoint& P) const;

  // The geometry in client coordinates; the thumb and the page areas are
  // empty without a thumb.
  const TRect& FirstArrowRect() const { return FFirstArrow; }
  const TRect& SecondArrowRect() const { return FSecondArrow; }
  const TRect& ThumbRect() const { return FThumb; }
  const TRect& PageUpRect() const { return FPageUp; }
  const TRect& PageDownRect() const { return FPageDown; }
  // The part being pressed, and the part under the mouse.
  TcxScrollBarPart State() const { return FState; }
  TcxScrollBarPart HotPart() const { return FHotPart; }
  rtl::Integer MinThumbSize() const { return FMinThumbSize; }
  TcxCustomLookAndFeelPainterClass Painter() const;

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  virtual void Change();
  virtual void DoScroll(gui::TScrollCode ScrollCode, rtl::Integer& ScrollPos);
  virtual void MouseEnter(gui::TControl* AControl);
  virtual void MouseLeave(gui::TControl* AControl);
  virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  void Loaded() override;
  // Cancels a press in progress (thumb, arrow or page area).
  void CancelPress();

 private:
  bool Horizontal() const { return FKind == gui::sbHorizontal; }
  // The space between the arrows, along the bar.
  rtl::Integer TrackStart() const;
  rtl::Integer TrackEnd() const;
  void CalcArrowRects();
  void CalcThumb();
  void CalcPageRects();
  void CalcMinThumbSize();
  rtl::Integer PositionFromThumb() const;
  void ScrollForPart(TcxScrollBarPart APart);
  TcxPainterButtonState PartState(TcxScrollBarPart APart) const;
  void RepeatTick(rtl::TObject* Sender);
  void ThemeChanged(rtl::TObject* Sender);
  void Redraw();
  bool PressesArrowOrPage() const;

  gui::TBitmap* FBitmap = nullptr;
  TcxCanvas* FBitmapCanvas = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  TdxThemeChangedNotificator* FThemeNotificator = nullptr;
  TcxTimer* FTimer = nullptr;
  gui::TScrollBarKind FKind = gui::sbHorizontal;
  gui::TScrollBarInc FLargeChange = 1;
  gui::TScrollBarInc FSmallChange = 1;
  rtl::Integer FMax = 100;
  rtl::Integer FMin = 0;
  rtl::Integer FPageSize = 0;
  rtl::Integer FPosition = 0;
  bool FUnlimitedTracking = false;
  rtl::TNotifyEvent FOnChange;
  gui::TScrollEvent FOnScroll;
  TcxScrollBarPart FState = sbpNone;
  TcxScrollBarPart FHotPart = sbpNone;
  TPoint FDownPoint;
  rtl::Integer FSavePosition = 0;
  TPoint FSaveThumbPos;
  TRect FFirstArrow, FSecondArrow, FThumb, FPageUp, FPageDown;
  rtl::Integer FMinThumbSize = 8;
  // While loading: a range property was read, and the range before it.
  bool FRangeRead = false;
  std::array<rtl::Integer, 4> FRangeBeforeRead{};
};

void InitializecxScrollBar();

}  // namespace editors
