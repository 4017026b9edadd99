// The XP-style control family's core: a windowed-control base that keeps a
// small draw state (hot, pressed, focused) and repaints on a chosen set of
// events, the style object and the style manager shared by styled
// controls, and the drawing routines these controls share (gradient
// bitmaps, grey glyphs, caption text).
#pragma once

#include <string>
#include <vector>

#include "controls/JvComponentBase.h"
#include "controls/JvExControls.h"
#include "platform/framework/Graphics.h"

namespace controls {

using gui::TBitmap;
using gui::TCanvas;
using gui::TRect;

class EAssertionFailed : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EAssertionFailed"; }
};

enum TJvXPTheme : uint8_t { WindowsXP, OfficeXP };
enum TJvXPLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
const rtl::TTypeInfo* TypeInfoOf(TJvXPTheme);
const rtl::TTypeInfo* TypeInfoOf(TJvXPLayout);

// ---- drawing routines ----

// A Width x Height 24-bit bitmap in Colors bands from StartColor to
// EndColor: directions 1 and 3 horizontal bands (top to bottom), 0 and 2
// vertical ones; 2 and 3 run from EndColor to StartColor. Dithered mixes a
// few rows (columns) of each band into the one before it. Nothing for a
// non-positive size.
void CreateGradientBitmap(Integer Width, Integer Height, TColor StartColor, TColor EndColor, Integer Colors,
                          Integer Direction, bool Dithered, TBitmap* Bitmap);
void DrawLine(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2);
// Every pixel becomes light grey: its channels' mean m gives m + 100, or
// 255 from m = 156 on.
void MakeGrayGlyph(TBitmap* Bitmap);
// Draws (or with DT_CALCRECT measures into Rect) a caption: disabled text
// is embossed in the highlight and shadow colours.
void DrawCaptionText(TCanvas* Canvas, const std::string& Text, win::UINT Flags, TRect& Rect, bool ShowAccelChar,
                     bool Enabled, gui::TFont* Font, TControl* Control = nullptr);

// ---- style ----

class TJvXPCustomControl;

class TJvXPCustomComponent : public TJvComponent {
  RTL_DECLARE_CLASS(TJvXPCustomComponent, TJvComponent)
 public:
  using TJvComponent::TJvComponent;
};

class TJvXPStyleManager : public TJvXPCustomComponent {
  RTL_DECLARE_CLASS(TJvXPStyleManager, TJvXPCustomComponent)
 public:
  using TJvXPCustomComponent::TJvXPCustomComponent;
  TJvXPTheme Theme() const { return FTheme; }
  void SetTheme(TJvXPTheme Value);
  rtl::TNotifyEvent OnThemeChanged() const { return FOnThemeChanged; }
  void SetOnThemeChanged(const rtl::TNotifyEvent& Value) { FOnThemeChanged = Value; }
  void RegisterControls(TJvXPCustomControl* Control);
  void UnregisterControls(TJvXPCustomControl* Control);
  const std::vector<TJvXPCustomControl*>& Controls() const { return FControls; }

 protected:
  void Destruct() override;
  // A registered control that goes leaves the list.
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  std::vector<TJvXPCustomControl*> FControls;
  TJvXPTheme FTheme = WindowsXP;
  rtl::TNotifyEvent FOnThemeChanged;
};

class TJvXPStyle : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TJvXPStyle, rtl::TPersistent)
 public:
  explicit TJvXPStyle(TJvXPCustomControl* AOwner = nullptr) : FOwner(AOwner) {}
  TJvXPTheme Theme() const { return FTheme; }
  void SetTheme(TJvXPTheme Value);
  bool UseStyleManager() const { return FUseStyleManager; }
  void SetUseStyleManager(bool Value);
  void Assign(rtl::TPersistent* Source) override;

 protected:
  rtl::TPersistent* GetOwner() override;

 private:
  TJvXPCustomControl* FOwner;
  TJvXPTheme FTheme = WindowsXP;
  bool FUseStyleManager = true;
};

// ---- the control base ----

// The draw state's flags.
enum TJvXPDrawStateItem : uint8_t { dsDefault, dsHighlight, dsClicked, dsFocused };
using TJvXPDrawState = rtl::Set<TJvXPDrawStateItem>;

// The events that may repaint the control (bits of RedrawEvents).
enum TJvXPRedrawEvent : uint8_t {
  reTextChanged, reBorderChanged, reEnabledChanged, reFocusChanged, rePressStarted, reMouseEntered,
  reMouseLeft, reMouseMoved, rePressEnded, reParentColorChanged, reParentFontChanged, rePositionChanged,
  reResized
};
using TJvXPRedrawEvents = rtl::Set<TJvXPRedrawEvent>;

class TJvXPCustomControl : public TJvExCustomControl {
  RTL_DECLARE_CLASS(TJvXPCustomControl, TJvExCustomControl)
 public:
  using TJvExCustomControl::TJvExCustomControl;

  TJvXPDrawState DrawState() const { return FDrawState; }
  bool IsHot() const { return FDrawState.Contains(dsHighlight); }
  bool IsPressed() const { return FDrawState.Contains(dsClicked); }
  bool IsFocusedState() const { return FDrawState.Contains(dsFocused); }
  TJvXPRedrawEvents RedrawEvents() const { return FRedrawEvents; }
  void SetRedrawEvents(TJvXPRedrawEvents Value) { FRedrawEvents = Value; }
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  bool IsXPControlActive() const { return FIsXPControlActive; }
  // The control's own mouse events (the base's are not used).
  rtl::TNotifyEvent OnMouseEnter() const { return FOnXPMouseEnter; }
  void SetOnMouseEnter(const rtl::TNotifyEvent& Value) { FOnXPMouseEnter = Value; }
  rtl::TNotifyEvent OnMouseLeave() const { return FOnXPMouseLeave; }
  void SetOnMouseLeave(const rtl::TNotifyEvent& Value) { FOnXPMouseLeave = Value; }

  void Dispatch(TMessage& Message) override;
  void Click() override;

  virtual void Redraw();
  virtual void BeginUpdate();
  // Raises an assertion failure "Unpaired call to
  // TJvXPCustomControl.EndUpdate" without a BeginUpdate.
  virtual void EndUpdate();

 protected:
  void Construct() override;
  virtual void DoBorderChanged();
  virtual void DoEnabledChanged();
  virtual void DoFocusChanged();
  virtual void DoPressStarted();
  virtual void DoMouseEntered();
  virtual void DoMouseLeft();
  virtual void DoMouseMoved(Integer X, Integer Y);
  virtual void DoPressEnded();
  virtual void DoParentColorChanged();
  virtual void DoParentFontChanged();
  virtual void DoPositionChanged();
  virtual void DoResized();
  virtual void DoTextChanged();
  virtual void InternalRedraw();
  // Redraws when the event's bit is set.
  void RedrawIf(TJvXPRedrawEvent Event);
  void SetDrawStateFlag(TJvXPDrawStateItem Flag, bool On);

  TJvXPDrawState FDrawState{dsDefault};

 private:
  void HandleDialogChar(TMessage& Message);

  TJvXPRedrawEvents FRedrawEvents = TJvXPRedrawEvents::FromBits(893);
  Integer FUpdateCount = 0;
  Integer FModalResult = 0;
  bool FIsXPControlActive = false;
  bool FMouseDownFlag = false;
  rtl::TNotifyEvent FOnXPMouseEnter, FOnXPMouseLeave;
};

class TJvXPCustomStyleControl : public TJvXPCustomControl {
  RTL_DECLARE_CLASS(TJvXPCustomStyleControl, TJvXPCustomControl)
 public:
  using TJvXPCustomControl::TJvXPCustomControl;
  TJvXPStyle* Style() const { return FStyle; }
  void SetStyle(TJvXPStyle* Value) { FStyle->Assign(Value); }
  TJvXPStyleManager* StyleManager() const { return FStyleManager; }
  virtual void SetStyleManager(TJvXPStyleManager* Value);
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  TJvXPStyle* FStyle = nullptr;
  TJvXPStyleManager* FStyleManager = nullptr;
};

void InitializeJvXPCore();
void FinalizeJvXPCore();

}  // namespace controls
