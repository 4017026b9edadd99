// The XP-style push button: gradient faces, a border with rounded corners,
// an optional glyph, hot and focused rings, and the dialog's default and
// cancel behaviour.
#pragma once

#include "controls/JvLibUtils.h"
#include "controls/JvXPCore.h"
#include "platform/framework/ActnList.h"

namespace gui {
class TChangeLink;
}

namespace controls {

// The button's action link: the image index is always linked and shown at
// once; a link that goes redraws the button.
class TJvXPCustomButtonActionLink : public gui::TControlActionLink {
  RTL_DECLARE_CLASS(TJvXPCustomButtonActionLink, gui::TControlActionLink)
 public:
  bool IsImageIndexLinked() override { return true; }
  void SetImageIndex(Integer Value) override;

 protected:
  void Destruct() override;
};

class TJvXPCustomButton : public TJvXPCustomStyleControl {
  RTL_DECLARE_CLASS(TJvXPCustomButton, TJvXPCustomStyleControl)
 public:
  using TJvXPCustomStyleControl::TJvXPCustomStyleControl;

  bool AutoGray() const { return FAutoGray; }
  virtual void SetAutoGray(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  virtual void SetDefault(bool Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TJvPicture* Glyph() const { return FGlyph; }
  virtual void SetGlyph(TJvPicture* Value);
  TJvXPLayout Layout() const { return FLayout; }
  virtual void SetLayout(TJvXPLayout Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  virtual void SetShowAccelChar(bool Value);
  bool ShowFocusRect() const { return FShowFocusRect; }
  virtual void SetShowFocusRect(bool Value);
  bool SmoothEdges() const { return FSmoothEdges; }
  virtual void SetSmoothEdges(bool Value);
  rtl::Byte Spacing() const { return FSpacing; }
  virtual void SetSpacing(rtl::Byte Value);
  bool WordWrap() const { return FWordWrap; }
  virtual void SetWordWrap(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);

  // Pressed or down: highlighted unless hot or down; otherwise when hot or
  // focused. A default button that can be focused also counts while the
  // form's active control is no XP control, unless IgnoreDefault.
  bool IsHighlighted(bool IgnoreDefault = false);

  void Dispatch(TMessage& Message) override;
  void KeyDown(rtl::Word& Key, gui::TShiftState Shift) override;
  void KeyUp(rtl::Word& Key, gui::TShiftState Shift) override;
  void ActionChange(rtl::TObject* Sender, bool CheckDefaults) override;
  const rtl::TClassInfo* GetActionLinkClass() override { return &TJvXPCustomButtonActionLink::StaticClass(); }

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;
  void DoResized() override;

 private:
  void GlyphChanged(rtl::TObject* Sender);
  void ImageListChange(rtl::TObject* Sender);
  void TakeActionImage();
  gui::TCustomImageList* ActionImages();

  bool FAutoGray = true;
  bool FCancel = false;
  bool FDefault = false;
  bool FDown = false;
  TJvPicture* FGlyph = nullptr;
  TJvXPLayout FLayout = blGlyphLeft;
  bool FShowAccelChar = true;
  bool FShowFocusRect = false;
  bool FSmoothEdges = true;
  rtl::Byte FSpacing = 3;
  bool FWordWrap = true;
  Integer FImageIndex = -1;
  gui::TChangeLink* FImageChangeLink = nullptr;
  TBitmap* FBgGradient = nullptr;
  TBitmap* FCkGradient = nullptr;
  TBitmap* FFcGradient = nullptr;
  TBitmap* FHlGradient = nullptr;
};

class TJvXPButton : public TJvXPCustomButton {
  RTL_DECLARE_CLASS(TJvXPButton, TJvXPCustomButton)
 public:
  using TJvXPCustomButton::TJvXPCustomButton;
};

void InitializeJvXPButtons();
void FinalizeJvXPButtons();

}  // namespace controls
