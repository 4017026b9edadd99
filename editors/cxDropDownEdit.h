// The popup form every drop-down editor opens: a frame in one of the popup
// border styles with an optional client edge and shadow, an optional system
// panel on the edge away from the editor with a close button and a size
// grip, resizing with the mouse by the two sides that meet at the grip, a
// size worked out from the editor's content, and the grip's corner chosen
// from where the popup ended up.
//
// The popup asks its editor (its owner control) through
// TcxEditPopupWindowOwner: the drop-down edit implements it.
#pragma once

#include "editors/cxEdit.h"
#include "editors/foundation/cxContainer.h"
#include "editors/foundation/cxLookAndFeelPainters.h"
#include "editors/foundation/cxLookAndFeels.h"

namespace editors {

enum TcxPopupCloseReason : uint8_t { pcrUnknown, pcrTab, pcrCloseKey, pcrCancel, pcrAccept };
enum TcxPopupGripCorner : uint8_t { pgcTopLeft, pgcTopRight, pgcBottomLeft, pgcBottomRight };

// What an edit popup window needs of the editor that owns it.
class TcxEditPopupWindowOwner {
 public:
  // The rectangle the popup is aligned to, in the editor parent's client
  // coordinates.
  virtual TRect PopupOwnerRect() = 0;
  // The size of what the popup shows, without the popup's frame.
  virtual win::SIZE PopupContentSize() = 0;
  virtual TcxLookAndFeelKind PopupControlLookAndFeelKind() = 0;
  virtual void DeinitPopup() = 0;
  virtual void ClosePopup(TcxPopupCloseReason AReason) = 0;
  // The user resized the popup: its size is kept for the next opening.
  virtual void PopupSizeChangedByUser() = 0;
  // Places the control inside the popup in R (popup client coordinates).
  virtual void PositionPopupContent(const TRect& R) = 0;
  virtual bool PopupFitsToWorkArea() { return true; }
  // A list that is the popup's content fits a new content size to itself
  // (whole rows): false refuses the size.
  virtual bool PopupListIsContent() { return false; }
  virtual bool AllowsPopupListResize(win::SIZE& /*Size*/, rtl::Integer /*MaxHeight*/) { return true; }

 protected:
  ~TcxEditPopupWindowOwner() = default;
};

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
  RTL_DECLARE_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)
 public:
  TcxEditPopupBorderStyle FrameStyle = epbsSingle;
  bool HasClientEdge = false;
  bool HasCloseButton = false;
  TRect CloseBoxRect;
  TcxLookAndFeelKind CloseBoxPainterKind = lfStandard;
  rtl::Integer CloseBoxThemeState = 0;
  TcxPainterButtonState CloseBoxState = pbsNormal;
  bool Themed = false;
  bool Resizable = false;
  TcxPopupGripCorner GripCorner = pgcBottomRight;
  TRect GripRect;
  TRect GripHitRect;
  TRect InnerBounds;
  rtl::Integer SizingBandWidth = 0;
  rtl::Integer PanelHeight = 0;
  bool HasPanel = false;
  // Set by the last HitTestSizing: -1, 0 or 1 each.
  rtl::Integer SizingDX = 0, SizingDY = 0;

  virtual void CalculateLayout();
  virtual void DrawPopupBorder(TcxCanvas* ACanvas, TRect& R);
  virtual void GetBorderExtents(TRect& R);
  virtual void GetClientExtents(TRect& R) { GetBorderExtents(R); }
  virtual rtl::Integer GetSysPanelHeight();
  virtual bool HitTestSizing(rtl::Integer X, rtl::Integer Y);
  void DrawBackground(TcxCanvas* ACanvas) override;

  rtl::Integer FrameWidth() const;
  rtl::Integer ClientEdgeWidth() const;
  bool GripAtTop() const { return GripCorner == pgcTopLeft || GripCorner == pgcTopRight; }
  bool GripAtLeft() const { return GripCorner == pgcTopLeft || GripCorner == pgcBottomLeft; }

 protected:
  void DrawSizeGrip(TcxCanvas* ACanvas);
  void DrawCloseButton(TcxCanvas* ACanvas);
};

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
  RTL_DECLARE_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
 public:
  explicit TcxCustomEditPopupWindow(gui::TControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {}
  void Dispatch(win::TMessage& Message) override;

  TcxCustomEditPopupWindowViewInfo* ViewInfo() const;
  TcxEditPopupWindowOwner* Editor() const;

  bool AutoSizeToContent() const { return FAutoSizeToContent; }
  void SetAutoSizeToContent(bool Value) { FAutoSizeToContent = Value; }
  TcxEditPopupBorderStyle FrameStyle() const { return ViewInfo()->FrameStyle; }
  void SetFrameStyle(TcxEditPopupBorderStyle Value) { ViewInfo()->FrameStyle = Value; }
  bool HasClientEdge() const { return ViewInfo()->HasClientEdge; }
  void SetHasClientEdge(bool Value) { ViewInfo()->HasClientEdge = Value; }
  bool HasCloseButton() const { return ViewInfo()->HasCloseButton; }
  void SetHasCloseButton(bool Value) { ViewInfo()->HasCloseButton = Value; }
  bool Themed() const { return ViewInfo()->Themed; }
  void SetThemed(bool Value) { ViewInfo()->Themed = Value; }
  bool ShadowShown() const { return ViewInfo()->ShadowShown; }
  void SetShadowShown(bool Value) { ViewInfo()->ShadowShown = Value; }
  bool Resizable() const { return ViewInfo()->Resizable; }
  void SetResizable(bool Value) { ViewInfo()->Resizable = Value; }
  bool HasPanel() const { return ViewInfo()->HasPanel; }
  void SetHasPanel(bool Value) { ViewInfo()->HasPanel = Value; }
  rtl::Integer MinPopupHeight() const { return FMinPopupHeight; }
  void SetMinPopupHeight(rtl::Integer Value) { FMinPopupHeight = Value; }
  rtl::Integer MinPopupWidth() const { return FMinPopupWidth; }
  void SetMinPopupWidth(rtl::Integer Value) { FMinPopupWidth = Value; }
  rtl::Integer PreferredHeight() const { return FPreferredHeight; }
  void SetPreferredHeight(rtl::Integer Value) { FPreferredHeight = Value; }
  rtl::Integer PreferredWidth() const { return FPreferredWidth; }
  void SetPreferredWidth(rtl::Integer Value) { FPreferredWidth = Value; }
  // A sizing drag is under way.
  bool Sizing() const;

  void Popup(gui::TWinControl* AFocusedControl) override;
  bool AdjustToWorkArea() override;
  void CalcPosition(TPoint& P) override;
  void AutoSizeToControls() override;
  void DoClosed() override;
  void DoClosing() override;
  void DoShowed() override;
  void CloseByModalResult() override;
  TcxContainerViewInfoClass ViewInfoClass() override {
    return &cxMakeViewInfo<TcxCustomEditPopupWindowViewInfo>;
  }

  virtual void RecalculateViewInfo();
  virtual void SendCharToFocused(char Ch);
  virtual void GetMinSize(win::SIZE& Size);

 protected:
  void AdjustClientRect(TRect& Rect) override;
  bool CanResize(rtl::Integer& NewWidth, rtl::Integer& NewHeight) override;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseMove(gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, rtl::Integer X, rtl::Integer Y) override;
  void Resize() override;

 private:
  void SetCloseBoxState(TcxPainterButtonState Value);
  void UpdateWindowShape();
  void DrawSizingOutline(const TRect& R);
  void MouseLeave();
  void SizingMove(rtl::Integer X, rtl::Integer Y);
  void EndSizing(rtl::Integer X, rtl::Integer Y);

  bool FAutoSizeToContent = false;
  rtl::Integer FMinPopupHeight = 0;
  rtl::Integer FMinPopupWidth = 0;
  rtl::Integer FPreferredHeight = 0;
  rtl::Integer FPreferredWidth = 0;
};

// The popup window's private message: a character typed in the editor for
// the focused control in the popup.
constexpr win::UINT CXM_SENDCHARTOFOCUSED = 0x806B;

}  // namespace editors
