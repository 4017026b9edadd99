// The editor suite's stand-alone radio button: the framework's radio button
// (sibling exclusion, click suppression while it takes the focus) made
// owner-drawn, its glyph drawn by the look-and-feel painter, with hot
// tracking, a transparent mode that paints the parent's image under it, a
// themed parent background under native style, and a popup menu of either
// kind.
#pragma once

#include "editors/foundation/cxControls.h"
#include "platform/framework/StdCtrls.h"

namespace editors {

// The glyph size of the themed painter under usable native style, else of
// the shared glyphs (never the look and feel's own painter).
void GetRadioButtonGlyphSize(bool NativeStyle, win::SIZE& Size);

class TcxRadioButton : public gui::TRadioButton, public IcxLookAndFeelHost, public IcxMouseTrackingCaller {
  RTL_DECLARE_CLASS(TcxRadioButton, gui::TRadioButton)
 public:
  explicit TcxRadioButton(rtl::TComponent* AOwner) : gui::TRadioButton(AOwner) {}
  rtl::HRESULT QueryInterface(const rtl::TGUID& IID, void** Obj) override;
  void Dispatch(win::TMessage& Message) override;
  // The whole client area, without erasing.
  void Invalidate() override;
  // Never at design time.
  bool Focused() const;

  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
  // A framework popup menu or one of the suite's; anything else is nil.
  rtl::TComponent* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(rtl::TComponent* Value);
  // Shows the parent's image around the glyph and caption.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Where the glyph was drawn last.
  const TRect& GlyphRect() const { return FGlyphRect; }
  // 0 disabled, 1 hot, 2 normal, 3 pressed.
  uint8_t ButtonState() const { return FButtonState; }
  // The item's place, set by a radio group for its buttons.
  rtl::Integer Column() const { return FColumn; }
  void SetColumn(rtl::Integer Value) { FColumn = Value; }
  rtl::Integer Row() const { return FRow; }
  void SetRow(rtl::Integer Value) { FRow = Value; }

  // IcxLookAndFeelHost
  TcxLookAndFeel* GetLookAndFeel() override { return FLookAndFeel; }
  // IcxMouseTrackingCaller: the mouse has gone.
  void MouseLeave() override { MouseLeave(nullptr); }

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void CreateHandle() override;
  void CreateParams(gui::TCreateParams& Params) override;
  void DoEnter() override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;

  virtual void AdjustCaptionRect(TRect& R, bool IsNative);
  virtual bool DoShowPopupMenu(rtl::TComponent* AMenu, rtl::Integer X, rtl::Integer Y);
  virtual void DrawBackground();
  virtual bool IsInPlaceMode();
  virtual bool IsNativeBackground();
  virtual bool IsNativeStyle();
  virtual bool IsTransparent();
  virtual bool IsTransparentBackground();
  virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues);
  virtual void Paint();
  virtual void UpdateButtonState(rtl::Integer AButton, gui::TShiftState AShift, const TPoint& P);
  virtual void EnabledChanged();
  virtual void MouseEnter(gui::TControl* AControl);
  virtual void MouseLeave(gui::TControl* AControl);

 private:
  bool IsDesigning() const { return ComponentState().Contains(rtl::csDesigning); }
  void DrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct);
  void DrawCaption(bool IsNative);
  void RefreshButtonState();
  void SetButtonState(uint8_t Value);
  void WMContextMenu(gui::TWMContextMenu& Message);

  TRect FGlyphRect;
  gui::TControlCanvas* FControlCanvas = nullptr;
  TcxCanvas* FCanvas = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  rtl::TComponent* FPopupMenu = nullptr;
  uint8_t FButtonState = 2;
  bool FTransparent = false;
  rtl::Integer FColumn = 0, FRow = 0;
};

// Registers the class and its properties for form descriptions.
void InitializecxRadioGroup();

}  // namespace editors
