// The framework's button types, its speed button (a windowless button with
// a glyph and a caption that latches down in groups) and its bitmap button
// (a push button drawn with a glyph beside its caption, or one of the
// standard kinds: OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All).
#pragma once

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/StdCtrls.h"
#include "platform/win/user/StdControls.h"

namespace gui {

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonStyle : uint8_t { bsAutoDetect, bsWin31, bsNew };
using TNumGlyphs = Integer;  // 1..4

const rtl::TTypeInfo* TypeInfoOf(TButtonLayout);
const rtl::TTypeInfo* TypeInfoOf(TButtonStyle);

class TSpeedButton : public TGraphicControl {
  RTL_DECLARE_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* AOwner);

  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  void Click() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TButtonState FState = bsUp;
  bool FMouseInControl = false;
  bool FDragging = false;

 private:
  void UpdateExclusive();
  void GlyphChanged(rtl::TObject* Sender);

  bool FAllowAllUp = false;
  Integer FGroupIndex = 0;
  bool FDown = false;
  bool FFlat = false;
  TBitmap* FGlyph = nullptr;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1;
  TNumGlyphs FNumGlyphs = 1;
  Integer FSpacing = 4;
  bool FTransparent = true;
};

enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
const rtl::TTypeInfo* TypeInfoOf(TBitBtnKind);

class TBitBtn : public TButton {
  RTL_DECLARE_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

  TBitmap* Glyph() const { return FGlyph; }
  // A glyph of its own makes the button a custom one.
  void SetGlyph(TBitmap* Value);
  TBitBtnKind Kind() const { return FKind; }
  // A standard kind brings its caption (unless one was read for it), its
  // modal result, default or cancel role, and its glyph.
  void SetKind(TBitBtnKind Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Pixels from the edge to the glyph; -1 centres glyph and caption.
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value);
  bool IsCustom() const { return FKind == bkCustom; }
  bool IsCustomCaption();
  // A Close button closes its form.
  void Click() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void Construct() override;
  void Destruct() override;
  void CreateParams(TCreateParams& Params) override;
  void SetButtonStyle(bool ADefault) override;
  virtual void DrawItem(const win::DRAWITEMSTRUCT& DrawItemStruct);

 private:
  void GlyphChanged(TObject* Sender);
  TBitmap* FGlyph = nullptr;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1;
  TNumGlyphs FNumGlyphs = 1;
  Integer FSpacing = 4;
  TButtonStyle FStyle = bsAutoDetect;
  bool FIsDefault = false;
  bool FSettingKind = false;
};

// The standard glyph of a kind: two 18 x 18 frames, normal and disabled,
// on an olive background that the button leaves out.
TBitmap* CreateBitBtnGlyph(TBitBtnKind Kind);

void InitializeButtons();
void FinalizeButtons();

}  // namespace gui
