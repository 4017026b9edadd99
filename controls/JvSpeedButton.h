// The library's speed button: a windowless push button with a glyph and a
// caption, a flat look, hot tracking, groups with a latched down state,
// auto-repeat while held, a drop-down menu shown on press, and an action
// link that also carries the checked state and the group.
#pragma once

#include <string>

#include "controls/JvExControls.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Buttons.h"

namespace gui {
class TPopupMenu;
class TTimer;
}  // namespace gui

namespace controls {

enum TJvSpeedButtonState : uint8_t { sbsUp, sbsDisabled, sbsDown, sbsExclusive, sbsInactive };
enum TJvDropDownMenuPos : uint8_t { dmpBottom, dmpRight };

// The group message: WParam the group, LParam the button that went down.
constexpr win::UINT CM_JVBUTTONPRESSED = 0xB201;

class TJvHotTrackOptions : public TJvPersistentProperty {
  RTL_DECLARE_CLASS(TJvHotTrackOptions, TJvPersistentProperty)
 public:
  using TJvPersistentProperty::TJvPersistentProperty;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  gui::TColor Color() const { return FColor; }
  void SetColor(gui::TColor Value);
  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool Value);
  gui::TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(gui::TColor Value);
  void Assign(rtl::TPersistent* Source) override;

 private:
  template <class T>
  void Change(T& Field, T Value, const char* Name);
  bool FEnabled = false;
  gui::TColor FColor = 0x00D2BDB6;
  bool FFrameVisible = false;
  gui::TColor FFrameColor = 0x006A240A;
};

// Draws the classic frame of a speed button and answers the inside.
gui::TRect DrawSpeedButtonFrame(gui::TCanvas* Canvas, gui::TRect Rect, bool Pressed, bool Flat,
                                gui::TButtonStyle Style, gui::TColor Color);

class TJvCustomSpeedButton;
class TJvxButtonGlyph;

// The hot-track settings of a control, so that one control can take
// another's.
class IJvHotTrackSettings : public virtual rtl::IInterface {
 public:
  static constexpr rtl::TGUID IID = rtl::TGUID::Parse("{8F1B40FB-D8E3-46FE-A7A3-21CE4B199A8F}");
  virtual bool GetHotTrack() = 0;
  virtual gui::TFont* GetHotTrackFont() = 0;
  virtual TJvTrackFontOptions GetHotTrackFontOptions() = 0;
  virtual TJvHotTrackOptions* GetHotTrackOptions() = 0;
  virtual void SetHotTrack(bool Value) = 0;
  virtual void SetHotTrackFont(gui::TFont* Value) = 0;
  virtual void SetHotTrackFontOptions(TJvTrackFontOptions Value) = 0;
  virtual void SetHotTrackOptions(TJvHotTrackOptions* Value) = 0;
  virtual void AssignHotTrack(IJvHotTrackSettings* Other) = 0;

 protected:
  ~IJvHotTrackSettings() = default;
};

// The button's action link: Checked drives Down while the button is
// grouped with AllowAllUp and agrees with the action; the group index
// follows the action's while they agree.
class TJvSpeedButtonActionLink : public gui::TControlActionLink {
  RTL_DECLARE_CLASS(TJvSpeedButtonActionLink, gui::TControlActionLink)
 public:
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(Integer Value) override;

 private:
  TJvCustomSpeedButton* Button() const;
};

// The speed button's behaviour: states, groups, auto-repeat, the drop-down
// menu, hot tracking and painting; how glyph and caption are drawn is left
// to the descendant.
class TJvCustomSpeedButton : public TJvExGraphicControl, public IJvHotTrackSettings {
  RTL_DECLARE_CLASS(TJvCustomSpeedButton, TJvExGraphicControl)
 public:
  explicit TJvCustomSpeedButton(rtl::TComponent* AOwner) : TJvExGraphicControl(AOwner) {}

  gui::TAlignment Alignment() const;
  void SetAlignment(gui::TAlignment Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool AllowTimer() const { return FAllowTimer; }
  void SetAllowTimer(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value) { Store(FFlat, Value); }
  gui::TBitmap* Glyph() const;
  void SetGlyph(gui::TBitmap* Value);
  bool GrayedInactive() const { return FGrayedInactive; }
  void SetGrayedInactive(bool Value) { Store(FGrayedInactive, Value); }
  bool GrayNewStyle() const;
  void SetGrayNewStyle(bool Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) override { FHotTrack = Value; }
  gui::TFont* HotTrackFont() const { return FHotTrackFont; }
  void SetHotTrackFont(gui::TFont* Value) override;
  TJvTrackFontOptions HotTrackFontOptions() const { return FHotTrackFontOptions; }
  void SetHotTrackFontOptions(TJvTrackFontOptions Value) override;
  TJvHotTrackOptions* HotTrackOptions() const { return FHotTrackOptions; }
  void SetHotTrackOptions(TJvHotTrackOptions* Value) override;
  gui::TBitmap* HotTrackGlyph() const;
  void SetHotTrackGlyph(gui::TBitmap* Value);
  rtl::Word InitPause() const { return FInitPause; }
  void SetInitPause(rtl::Word Value) { FInitPause = Value; }
  gui::TButtonLayout Layout() const { return FLayout; }
  void SetLayout(gui::TButtonLayout Value) { Store(FLayout, Value); }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  bool MarkDropDown() const { return FMarkDropDown; }
  void SetMarkDropDown(bool Value) { Store(FMarkDropDown, Value); }
  gui::TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(gui::TPopupMenu* Value);
  TJvDropDownMenuPos MenuPosition() const { return FMenuPosition; }
  void SetMenuPosition(TJvDropDownMenuPos Value) { FMenuPosition = Value; }
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  Integer NumGlyphs() const;
  void SetNumGlyphs(Integer Value);
  // Written whenever reading the glyph back would give another count (a
  // glyph whose width is a whole multiple of its height sets the count).
  bool IsNumGlyphsStored() const;
  rtl::Word RepeatInterval() const { return FRepeatInterval; }
  void SetRepeatInterval(rtl::Word Value) { FRepeatInterval = Value; }
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value) { Store(FSpacing, Value); }
  gui::TButtonStyle Style() const { return FStyle; }
  void SetStyle(gui::TButtonStyle Value) { Store(FStyle, Value); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { Store(FTransparent, Value); }
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

  // IJvHotTrackSettings.
  bool GetHotTrack() override { return FHotTrack; }
  gui::TFont* GetHotTrackFont() override { return FHotTrackFont; }
  TJvTrackFontOptions GetHotTrackFontOptions() override { return FHotTrackFontOptions; }
  TJvHotTrackOptions* GetHotTrackOptions() override { return FHotTrackOptions; }
  void AssignHotTrack(IJvHotTrackSettings* Other) override;
  rtl::HRESULT QueryInterface(const rtl::TGUID& iid, void** obj) override;

  TJvSpeedButtonState State() const noexcept { return FState; }
  gui::TTimer* RepeatTimer() const noexcept { return FRepeatTimer; }

  // Where the drop-down menu opens, in the button's coordinates, by
  // MenuPosition and the menu's alignment; (0, 0) without a menu.
  gui::TPoint DropDownMenuOrigin();
  // Shows the menu at Origin and answers once it closed; false at design
  // time, without a menu, or when not Manual and the menu's AutoPopup is
  // off.
  bool PopupDropDownMenu(gui::TPoint Origin, bool Manual);
  bool MenuTracking() const noexcept { return FMenuTracking; }

  void Click() override;
  void Loaded() override;
  void Repaint() override;
  void Dispatch(rtl::TMessage& Message) override;
  const rtl::TClassInfo* GetActionLinkClass() override { return &TJvSpeedButtonActionLink::StaticClass(); }

 protected:
  void Construct() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  void Paint() override;
  virtual void PaintGlyphAndCaption(gui::TCanvas* Canvas, gui::TRect Rect, gui::TPoint Offset,
                                    TJvSpeedButtonState GlyphState, bool ShowArrow) = 0;
  void MouseDown(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(gui::TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(gui::TMouseButton Button, gui::TShiftState Shift, Integer X, Integer Y) override;
  void MouseEnter(gui::TControl* Control) override;
  void MouseLeave(gui::TControl* Control) override;
  void EnabledChanged() override;
  void VisibleChanged() override;
  void FontChanged() override;
  void TextChanged() override;
  bool AcceptsDialogChar(rtl::Word Key, gui::TShiftState Shift) override;
  // Sends the button CM_MOUSEENTER or CM_MOUSELEAVE when whether the mouse
  // is over it has changed unseen (the button was pressed, enabled, shown).
  void RefreshMouseOver();

  // Whether the left button pressed on the button is still held.
  bool DraggingPress() const noexcept { return FDragging; }
  // The glyph objects: the button's own and the one shown while hot.
  TJvxButtonGlyph* FGlyph = nullptr;
  TJvxButtonGlyph* FHotTrackGlyph = nullptr;

 private:
  template <class T>
  void Store(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Repaint();
  }
  bool Inside(Integer X, Integer Y) { return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight(); }
  void FinishPress(gui::TMouseButton Button, Integer X, Integer Y);
  // The press that closed the menu is not a new press of this button.
  void DropPressOnButton();
  void NotifyGroup();
  void ButtonPressed(rtl::TMessage& Message);
  void RepeatTimerTick(rtl::TObject* Sender);
  void FollowFont();
  // Whether entering or leaving changes the look.
  bool NeedsHotRepaint(bool Leaving);
  // Builds the glyph image of the resting look at once.
  void BuildRestingGlyph();
  void GlyphChanged(rtl::TObject* Sender);
  void WMPaint(rtl::TMessage& Message);
  void CopyParentBackground(gui::TCanvas* Canvas);
  void PaintClassic(gui::TCanvas* Canvas, TJvSpeedButtonState DrawState);
  void PaintThemed(gui::TCanvas* Canvas, TJvSpeedButtonState DrawState);

  bool FAllowAllUp = false, FAllowTimer = false, FDown = false, FFlat = false;
  Integer FGroupIndex = 0;
  bool FGrayedInactive = true, FHotTrack = false;
  gui::TFont* FHotTrackFont = nullptr;
  TJvTrackFontOptions FHotTrackFontOptions{hoFollowFont, hoPreserveColor, hoPreserveStyle};
  TJvHotTrackOptions* FHotTrackOptions = nullptr;
  rtl::Word FInitPause = 500, FRepeatInterval = 100;
  gui::TButtonLayout FLayout = gui::blGlyphTop;
  Integer FMargin = -1, FSpacing = 1, FModalResult = 0;
  bool FMarkDropDown = true;
  gui::TPopupMenu* FDropDownMenu = nullptr;
  bool FMenuTracking = false;
  TJvDropDownMenuPos FMenuPosition = dmpBottom;
  gui::TButtonStyle FStyle = gui::bsAutoDetect;
  bool FTransparent = false, FDoubleBuffered = true;
  TJvSpeedButtonState FState = sbsUp;
  bool FDragging = false, FCopyingParent = false;
  gui::TTimer* FRepeatTimer = nullptr;
};

// The speed button of the forms: glyph and caption drawn by its glyph
// objects, the hot-track glyph while hot.
class TJvSpeedButton : public TJvCustomSpeedButton {
  RTL_DECLARE_CLASS(TJvSpeedButton, TJvCustomSpeedButton)
 public:
  explicit TJvSpeedButton(rtl::TComponent* AOwner) : TJvCustomSpeedButton(AOwner) {}
  void ActionChange(rtl::TObject* Sender, bool CheckDefaults) override;

 protected:
  void PaintGlyphAndCaption(gui::TCanvas* Canvas, gui::TRect Rect, gui::TPoint Offset,
                            TJvSpeedButtonState GlyphState, bool ShowArrow) override;

 private:
  // The action's image, on a fuchsia key, as the glyph.
  void GlyphFromImageList(gui::TCustomImageList* Images, Integer Index);
};

// The shared 8 by 8 checker of two colours (Color2 where column and row
// have the same parity), made again only when a colour differs from the
// last call's; freed when the unit finalizes.
gui::TBitmap* DownPatternBrush(gui::TColor Color1, gui::TColor Color2);

const rtl::TTypeInfo* TypeInfoOf(TJvDropDownMenuPos);
const rtl::TTypeInfo* TypeInfoOf(TJvTrackFontOption);
const rtl::TTypeInfo* TypeInfoOf(TJvTrackFontOptions);

void InitializeJvSpeedButton();
void FinalizeJvSpeedButton();

}  // namespace controls
