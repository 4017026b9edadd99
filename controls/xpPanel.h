// The collapsible title panel: a container that draws its own title bar
// (gradient or solid, image, text, round title buttons) and border in the
// non-client area, cuts its corners round with a window region, paints its
// body with a gradient or colour and an optional image, collapses to its
// title with a stepwise animation, fills its parent when maximized and
// hides when closed; it can be moved by its title and sized by its edges.
#pragma once

#include <string>

#include "controls/JvTypes.h"
#include "controls/XPGraphUtil.h"
#include "controls/xpCtrlStyle.h"
#include "platform/framework/ExtCtrls.h"

namespace controls {

using gui::TControl;
using win::TMessage;

enum TBGImageAlign : uint8_t { iaCenter, iaStretch, iaTile };
enum TTitleImageAlign : uint8_t { tiaCenter, tiaLeft, tiaRight, tiaStretch, tiaTile };
// The values double as indices into FButtonRects, and ButtonRect takes tbMaximize as the last
// valid one. A button added after it needs a larger array and a new bound there.
enum TTitleButton : uint8_t { tbClose, tbMinimize, tbMaximize };
using TTitleButtons = rtl::Set<TTitleButton>;
// The argument's type picks the overload: the three enums share a byte as their underlying type
// yet stay distinct types, so each finds its own descriptor, and the set of buttons finds a
// fourth.
const rtl::TTypeInfo* TypeInfoOf(TBGImageAlign);
const rtl::TTypeInfo* TypeInfoOf(TTitleImageAlign);
const rtl::TTypeInfo* TypeInfoOf(TTitleButton);
const rtl::TTypeInfo* TypeInfoOf(TTitleButtons);

// Named ahead of its definition because the event type below takes a pointer to the panel.
class TxpPanel;
// Receives the new Minimized or Maximized value.
using TAfterSizeChanged = rtl::TMethod<TxpPanel*, bool>;

// Settings live in private fields that start from the defaults written beside them, and the
// getters read those fields directly. The setters with a body here just store the value, so
// calling one causes no repaint and no new layout by itself.
class TxpPanel : public gui::TCustomPanel {
  RTL_DECLARE_CLASS(TxpPanel, gui::TCustomPanel)
 public:
  // Buttons set one pitch apart leave 22 - 20 = 2 pixels between neighbours; raising the size
  // without the pitch uses up that gap.
  static constexpr Integer kCornerSize = 10, kButtonSize = 20, kButtonPitch = 22;

  // Passes on the owner and nothing else. The fields take their in-class defaults, which leaves
  // the title font and both images null at this point.
  explicit TxpPanel(rtl::TComponent* AOwner) : gui::TCustomPanel(AOwner) {}

  bool GradientFill() const { return FGradientFill; }
  void SetGradientFill(bool Value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  TFillDirection FillDirection() const { return FFillDirection; }
  void SetFillDirection(TFillDirection Value);
  // Refers to the live field, so a caller that needs the old text after SetTitle, or after the
  // panel is gone, must copy it.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  bool TitleShow() const { return FTitleShow; }
  void SetTitleShow(bool Value);
  bool TitleTextShadow() const { return FTitleTextShadow; }
  void SetTitleTextShadow(bool Value);
  // Gives write access to the font object although the getter is const; a change made through the
  // pointer does not pass through SetTitleFont.
  gui::TFont* TitleFont() const { return FTitleFont; }
  void SetTitleFont(gui::TFont* Value);
  Integer TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(Integer Value);
  gui::TAlignment TitleAlignment() const { return FTitleAlignment; }
  void SetTitleAlignment(gui::TAlignment Value);
  bool TitleShadowOnMoseEnter() const { return FTitleShadowOnMouseEnter; }
  void SetTitleShadowOnMoseEnter(bool Value) { FTitleShadowOnMouseEnter = Value; }
  bool TitleGradient() const { return FTitleGradient; }
  void SetTitleGradient(bool Value);
  TColor TitleStartColor() const { return FTitleStartColor; }
  void SetTitleStartColor(TColor Value);
  TColor TitleEndColor() const { return FTitleEndColor; }
  void SetTitleEndColor(TColor Value);
  TColor TitleColor() const { return FTitleColor; }
  void SetTitleColor(TColor Value);
  TFillDirection TitleFillDirect() const { return FTitleFillDirect; }
  void SetTitleFillDirect(TFillDirection Value);
  // Hands out the bitmap object itself, so drawing on it bypasses SetTitleImage.
  TBitmap* TitleImage() const { return FTitleImage; }
  void SetTitleImage(TBitmap* Value);
  TTitleImageAlign TitleImageAlign() const { return FTitleImageAlign; }
  void SetTitleImageAlign(TTitleImageAlign Value);
  bool TitleImageTransparent() const { return FTitleImageTransparent; }
  void SetTitleImageTransparent(bool Value);
  TTitleButtons TitleButtons() const { return FTitleButtons; }
  void SetTitleButtons(TTitleButtons Value);
  bool Animation() const { return FAnimation; }
  void SetAnimation(bool Value) { FAnimation = Value; }
  Integer DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(Integer Value);
  bool Minimized() const { return FMinimized; }
  void SetMinimized(bool Value);
  bool Maximized() const { return FMaximized; }
  void SetMaximized(bool Value);
  bool Movable() const { return FMovable; }
  void SetMovable(bool Value) { FMovable = Value; }
  bool Sizable() const { return FSizable; }
  void SetSizable(bool Value) { FSizable = Value; }
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TRoundedCorners RoundedCorner() const { return FRoundedCorner; }
  void SetRoundedCorner(TRoundedCorners Value);
  TBitmap* BGImage() const { return FBGImage; }
  void SetBGImage(TBitmap* Value);
  TBGImageAlign BGImageAlign() const { return FBGImageAlign; }
  void SetBGImageAlign(TBGImageAlign Value);
  bool BGImageTransparent() const { return FBGImageTransparent; }
  void SetBGImageTransparent(bool Value);
  bool TitleHot() const { return FTitleHot; }

  // The flag lets one handler serve both directions: true once the panel has entered the state,
  // false once it has left it.
  TAfterSizeChanged AfterMinimized, AfterMaximized;
  rtl::TNotifyEvent BeforeMove, AfterMove, AfterClose;
  rtl::TNotifyEvent OnTitleClick, OnTitleDblClick, OnTitleMouseEnter, OnTitleMouseExit;
  gui::TMouseEvent OnTitleMouseDown, OnTitleMouseUp;
  rtl::TNotifyEvent OnMouseEnterPanel, OnMouseExit;

  // Accessors for the published events.
  TAfterSizeChanged GetAfterMinimized() const { return AfterMinimized; }
  // There is one slot per event, so a new handler replaces the old one. The getters return copies:
  // altering a returned handler has no effect until it is set again.
  void SetAfterMinimized(const TAfterSizeChanged& V) { AfterMinimized = V; }
  TAfterSizeChanged GetAfterMaximized() const { return AfterMaximized; }
  void SetAfterMaximized(const TAfterSizeChanged& V) { AfterMaximized = V; }
  rtl::TNotifyEvent GetBeforeMove() const { return BeforeMove; }
  void SetBeforeMove(const rtl::TNotifyEvent& V) { BeforeMove = V; }
  rtl::TNotifyEvent GetAfterMove() const { return AfterMove; }
  void SetAfterMove(const rtl::TNotifyEvent& V) { AfterMove = V; }
  rtl::TNotifyEvent GetAfterClose() const { return AfterClose; }
  void SetAfterClose(const rtl::TNotifyEvent& V) { AfterClose = V; }
  rtl::TNotifyEvent GetOnTitleClick() const { return OnTitleClick; }
  void SetOnTitleClick(const rtl::TNotifyEvent& V) { OnTitleClick = V; }
  rtl::TNotifyEvent GetOnTitleDblClick() const { return OnTitleDblClick; }
  void SetOnTitleDblClick(const rtl::TNotifyEvent& V) { OnTitleDblClick = V; }
  rtl::TNotifyEvent GetOnTitleMouseEnter() const { return OnTitleMouseEnter; }
  void SetOnTitleMouseEnter(const rtl::TNotifyEvent& V) { OnTitleMouseEnter = V; }
  rtl::TNotifyEvent GetOnTitleMouseExit() const { return OnTitleMouseExit; }
  void SetOnTitleMouseExit(const rtl::TNotifyEvent& V) { OnTitleMouseExit = V; }
  gui::TMouseEvent GetOnTitleMouseDown() const { return OnTitleMouseDown; }
  void SetOnTitleMouseDown(const gui::TMouseEvent& V) { OnTitleMouseDown = V; }
  gui::TMouseEvent GetOnTitleMouseUp() const { return OnTitleMouseUp; }
  void SetOnTitleMouseUp(const gui::TMouseEvent& V) { OnTitleMouseUp = V; }
  // The accessor pair leaves out the Panel suffix that the field carries.
  rtl::TNotifyEvent GetOnMouseEnter() const { return OnMouseEnterPanel; }
  void SetOnMouseEnter(const rtl::TNotifyEvent& V) { OnMouseEnterPanel = V; }
  rtl::TNotifyEvent GetOnMouseExit() const { return OnMouseExit; }
  void SetOnMouseExit(const rtl::TNotifyEvent& V) { OnMouseExit = V; }

  void Dispatch(TMessage& Message) override;
  void Loaded() override;
  // The title buttons' rectangles (window coordinates) as last laid out.
  TRect ButtonRect(TTitleButton Button) const { return Button <= tbMaximize ? FButtonRects[Button] : TRect{}; }
  Integer BorderWidthPixels() const { return FBorderWidth; }

 protected:
  // The font and images are raw pointers, which C++ does not free with the object, so whatever is
  // allocated for them during Construct has to be released by Destruct.
  void Construct() override;
  void Destruct() override;
  void Paint() override;

 private:
  // Invalidating a window's client area does not redraw its non-client area, where the title and
  // border lie, so a change to either needs more than an ordinary Invalidate.
  void RepaintAll();
  // A repaint alone does not make Windows work out the client rectangle again; a new title height
  // or border width needs the frame recalculated as well.
  void FrameChanged();
  // A window region does not scale with its window. It has to be rebuilt after a change of size,
  // or the rounded corners stay where the old edges were.
  void UpdateRegion();
  // Draws the title and the border on the window DC.
  void PaintNonClient();
  void DrawTitle(TCanvas* Canvas, const TRect& T);
  void DrawTitleButton(TCanvas* Canvas, TTitleButton Button, const TRect& R);
  void LayoutButtons(const TRect& T);
  void DrawBorder(TCanvas* Canvas, const TRect& W);
  // Takes the message by reference because the answer to a window message travels back inside it.
  void HitTest(TMessage& Message);
  // The caller supplies the watch because code run between two steps may free the panel; once that
  // has happened, neither this method nor its caller may touch a member.
  void AnimateTo(Integer Target, const rtl::TObjectWatch& Alive);
  // TitleHeight and the border: the title bar's height, at most the
  // largest integer.
  Integer TitleBarHeight() const;
  // Has the signature of a notify event, so it can hear of edits made directly on the font object
  // that TitleFont hands out.
  void TitleFontChanged(rtl::TObject* Sender);
  void SetTitleHot(bool Hot);
  gui::TPoint TitleMousePos();

  bool FGradientFill = true;
  // Colours are written 0x00BBGGRR: 0x00FBF1ED is red ED, green F1 and blue FB, a very pale blue.
  TColor FStartColor = 0x00FBF1ED, FEndColor = 0x00F7DFD6;
  TFillDirection FFillDirection = fdLeftToRight;
  std::string FTitle = "xpPanelTitle";
  bool FTitleShow = true;
  bool FTitleTextShadow = true;
  gui::TFont* FTitleFont = nullptr;
  Integer FTitleHeight = 30;
  gui::TAlignment FTitleAlignment = gui::taCenter;
  bool FTitleShadowOnMouseEnter = true;
  bool FTitleGradient = true;
  // The first two colours belong to the gradient title, the third to the solid one; FTitleGradient
  // decides between them.
  TColor FTitleStartColor = 0x00FFFFFF, FTitleEndColor = 0x00F0BDAA, FTitleColor = 0x00FFFFFF;
  TFillDirection FTitleFillDirect = fdLeftToRight;
  TBitmap* FTitleImage = nullptr;
  TTitleImageAlign FTitleImageAlign = tiaLeft;
  bool FTitleImageTransparent = true;
  // Out of the box there is just the minimize button; close and maximize have to be added to the
  // set.
  TTitleButtons FTitleButtons{tbMinimize};
  bool FAnimation = true;
  Integer FDefaultHeight = 60;
  bool FMinimized = false, FMaximized = false;
  bool FMovable = false, FSizable = false;
  bool FShowBorder = true;
  TColor FBorderColor = 0x00FFFFFF;
  TRoundedCorners FRoundedCorner{rcTopLeft, rcTopRight};
  TBitmap* FBGImage = nullptr;
  TBGImageAlign FBGImageAlign = iaStretch;
  bool FBGImageTransparent = true;

  // Separate from FShowBorder: BorderWidthPixels returns this number without looking at the flag,
  // so the two must be kept in step.
  Integer FBorderWidth = 1;
  bool FTitleHot = false;
  bool FBusy = false;
  // Indexed by TTitleButton: close 0, minimize 1, maximize 2. All are zero until a layout fills
  // them, so ButtonRect gives an empty rectangle before that.
  TRect FButtonRects[3] = {};
  // Kept apart from the bounds below because Minimized and Maximized are separate flags, each with
  // its own way back. Zero means that no height has been stored yet.
  Integer FRestoreHeight = 0;
  // Bounds alone would not bring an aligned panel back, since the parent places aligned controls
  // itself; the alignment is therefore remembered next to them.
  TRect FRestoreBounds = {};
  gui::TAlign FRestoreAlign = gui::alNone;
};

// Parameterless like the start-up and shut-down functions listed in EditorsUnits, so the pair fits
// the same kind of table.
void InitializexpPanel();
void FinalizexpPanel();

}  // namespace controls
