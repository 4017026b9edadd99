// The framework's button types and its speed button: a windowless button
// with a glyph and a caption that latches down in groups.
#pragma once

#include <string>

#include "platform/framework/Controls.h"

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

void InitializeButtons();
void FinalizeButtons();

}  // namespace gui
