// The label editor: an editor without an inner control whose edit value is
// its caption, drawn inside the suite's edit frame; its text may be rotated
// (TrueType faces), given depth (a shadow, an extrusion or a colour ramp),
// raised, lowered or outlined, and filled with a tiled bitmap. The content
// is drawn into a bitmap the view info caches; the same properties paint
// label cells inside other controls.
#pragma once

#include <string>

#include "editors/cxEdit.h"
#include "editors/cxTextEdit.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"

namespace editors {

enum TcxLabelEffect : uint8_t { cxleNormal, cxleFun, cxleExtrude, cxleCool };
const rtl::TTypeInfo* TypeInfoOf(TcxLabelEffect);
enum TcxLabelStyle : uint8_t { cxlsNormal, cxlsRaised, cxlsLowered, cxlsOutLine };
const rtl::TTypeInfo* TypeInfoOf(TcxLabelStyle);
// The direction in which the depth copies lie behind the text.
enum TcxLabelOrientation : uint8_t {
  cxoLeft,
  cxoRight,
  cxoTop,
  cxoBottom,
  cxoLeftTop,
  cxoLeftBottom,
  cxoRightTop,
  cxoRightBottom
};
const rtl::TTypeInfo* TypeInfoOf(TcxLabelOrientation);

// The label's settings.
class TcxCustomLabelProperties : public TcxCustomEditProperties {
  RTL_DECLARE_CLASS(TcxCustomLabelProperties, TcxCustomEditProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  static const rtl::TClassInfo* ContainerClass();
  explicit TcxCustomLabelProperties(rtl::TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  void Assign(rtl::TPersistent* Source) override;

  // Degrees counter-clockwise; TrueType faces only.
  rtl::Integer Angle() const { return FAngle; }
  void SetAngle(rtl::Integer Value);
  rtl::Word Depth() const { return FDepth; }
  void SetDepth(rtl::Word Value);
  // Tiled inside the letters; made on first read.
  gui::TBitmap* Glyph();
  void SetGlyph(gui::TBitmap* Value);
  // The glyph as it is, without making one.
  gui::TBitmap* GlyphIfAny() const { return FGlyph; }
  bool IsGlyphStored() const { return FGlyph && !FGlyph->Empty(); }
  TcxLabelEffect LabelEffect() const { return FLabelEffect; }
  void SetLabelEffect(TcxLabelEffect Value);
  TcxLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TcxLabelStyle Value);
  TcxLabelOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TcxLabelOrientation Value);
  rtl::Integer PenWidth() const { return FPenWidth; }
  void SetPenWidth(rtl::Integer Value);
  TColor ShadowedColor() const { return FShadowedColor; }
  void SetShadowedColor(TColor Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // Kept; the drawing does not consult it.
  bool ShowEndEllipsis() const { return FShowEndEllipsis; }
  void SetShowEndEllipsis(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

  // How far the depth copies reach: (0, 0) without an effect.
  TPoint GetDepthDeltas() const;

  rtl::Integer GetDisplayFormatOptions() override { return 0; }
  bool IsChangeEventSeparate() override { return true; }
  bool ComparesEditValues() override { return true; }
  rtl::Integer GetSpecialFeatures() override { return 1418; }
  rtl::Integer GetEditValueSource(bool) override { return 1; }
  void PrepareDisplayValue(const rtl::Variant& AEditValue, rtl::Variant& ADisplayValue, bool AEditFocused) override;
  void GetDisplayTextW(const rtl::Variant& AEditValue, bool AFlag1, std::string& AText, bool AFlag2) override;

 protected:
  void Destruct() override;

 private:
  void GlyphChanged(rtl::TObject*) { Changed(); }

  rtl::Integer FAngle = 0;
  rtl::Word FDepth = 0;
  gui::TBitmap* FGlyph = nullptr;
  TcxLabelEffect FLabelEffect = cxleNormal;
  TcxLabelStyle FLabelStyle = cxlsNormal;
  TcxLabelOrientation FOrientation = cxoRightBottom;
  rtl::Integer FPenWidth = 1;
  TColor FShadowedColor = gui::clGrayText;
  bool FShowAccelChar = true;
  bool FShowEndEllipsis = false;
  bool FWordWrap = false;
};

class TcxLabelProperties : public TcxCustomLabelProperties {
  RTL_DECLARE_CLASS(TcxLabelProperties, TcxCustomLabelProperties)
  CX_DECLARE_EDIT_PROPERTIES()

 public:
  using TcxCustomLabelProperties::TcxCustomLabelProperties;
};

// The label's style: no border and no hot tracking unless set.
class TcxLabelEditStyle : public TcxEditStyle {
  RTL_DECLARE_CLASS(TcxLabelEditStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  TcxContainerBorderStyle DefaultBorderStyle() override;
  bool DefaultHotTrack() override { return false; }
};

class TcxCustomLabelViewInfo;

class TcxCustomLabelViewData : public TcxCustomEditViewData {
  RTL_DECLARE_CLASS(TcxCustomLabelViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;

  // The width a size request gives (negative: free).
  rtl::Integer SizeWidth = -1;

  // The text-output flags of the label's alignment and wrapping.
  virtual TcxTextOutFlags GetDrawTextFlags();

  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, rtl::Integer Button,
                 gui::TShiftState Shift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void EditValueToDisplayText(const rtl::Variant& AEditValue, std::string& AText) override;
  void PrepareDrawValue(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo) override;
  // Measured in the width of the editor's own size request (SizeWidth).
  void GetEditContentSizeCore(TcxCanvas* ACanvas, const rtl::Variant& AEditValue, const TcxEditSizeProperties&,
                              win::SIZE& ASize) override;

 private:
  TcxCustomLabelProperties* LabelProperties() const { return static_cast<TcxCustomLabelProperties*>(Properties); }
};

// What the label is painted from. The content (ContentRect, the client
// area at calculation time) is drawn into a cached bitmap and copied from
// it while nothing changed.
class TcxCustomLabelViewInfo : public TcxCustomTextEditViewInfo {
  RTL_DECLARE_CLASS(TcxCustomLabelViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxEditAlignment* Alignment = nullptr;  // owned copy
  rtl::Integer Angle = 0;
  rtl::Word Depth = 0;
  TPoint DepthDelta{0, 0};
  TcxLabelEffect LabelEffect = cxleNormal;
  TcxLabelStyle LabelStyle = cxlsNormal;
  TcxLabelOrientation Orientation = cxoRightBottom;
  rtl::Integer PenWidth = 1;
  TColor ShadowedColor = gui::clGrayText;
  bool WordWrap = false;
  bool ShowAccelChar = true;
  gui::TBitmap* Glyph = nullptr;  // the properties', not owned
  TRect ContentMargins{0, 0, 0, 0};

  void SetBackgroundColor(TColor Value) override;
  void MoveBy(rtl::Integer DX, rtl::Integer DY) override;
  void Paint(TcxCanvas* ACanvas) override;
  virtual void DrawContent(TcxCanvas* ACanvas);

  void SetNeedsRedraw() { FNeedsRedraw = true; }
  bool NeedsRedraw() const { return FNeedsRedraw; }
  gui::TBitmap* Cache() const { return FCache; }

 protected:
  void Construct() override;
  void Destruct() override;

 private:
  bool IsPaintingCopy() const;
  // Draws into C, R at Origin in the control.
  void DrawLabel(TcxCanvas* C, TRect R, const TPoint& Origin);
  bool DrawLabelBackground(TcxCanvas* C, const TRect& R, const TPoint& Origin);
  void DrawTextOnce(TcxCanvas* C, const TRect& R, const TPoint& P, rtl::Integer A);
  void DrawMainText(TcxCanvas* C, const TRect& R, const TPoint& P, rtl::Integer A, bool TrueType, bool GlyphOnly);
  std::string TextWithoutAccel() const;

  gui::TBitmap* FCache = nullptr;
  // The canvas being painted while the content goes into the cache.
  TcxCanvas* FPaintTarget = nullptr;
  bool FNeedsRedraw = true;
  TPoint FCachedOrigin{0, 0};
};

// The label control: its caption is its edit value.
class TcxCustomLabel : public TcxCustomEdit {
  RTL_DECLARE_CLASS(TcxCustomLabel, TcxCustomEdit)
 public:
  explicit TcxCustomLabel(rtl::TComponent* AOwner, bool AIsInplace = false) : TcxCustomEdit(AOwner, AIsInplace) {}

  TcxCustomLabelProperties* ActiveProperties() {
    return static_cast<TcxCustomLabelProperties*>(TcxCustomEdit::ActiveProperties());
  }
  TcxCustomLabelProperties* Properties() const {
    return static_cast<TcxCustomLabelProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxCustomLabelProperties* Value) { TcxCustomEdit::SetProperties(Value); }
  TcxLabelEditStyle* Style() const { return static_cast<TcxLabelEditStyle*>(TcxCustomEdit::Style()); }
  void SetStyle(TcxLabelEditStyle* Value) { TcxCustomEdit::SetStyle(Value); }
  TcxCustomLabelViewInfo* ViewInfo() const { return static_cast<TcxCustomLabelViewInfo*>(TcxCustomEdit::ViewInfo()); }
  gui::TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(gui::TWinControl* Value);

  // Only in place: a label window never takes the focus.
  bool CanFocus() override;
  void Dispatch(win::TMessage& Message) override;

  TcxCustomEditPropertiesClass GetPropertiesClass() override {
    return TcxCustomLabelProperties::StaticPropertiesClass();
  }
  void InternalSetEditValue(const rtl::Variant& AValue) override;
  void SetDisplayValue(const rtl::Variant& AValue) override;
  bool CanAutoWidth() override { return true; }
  bool DefaultParentColor() override { return true; }
  TcxCustomEditViewData* CreateViewData() override;

 protected:
  void Initialize() override;
  void Destruct() override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // After the size, the events (forms hold them in that order).
  void DefineProperties(rtl::TFiler* Filer) override;
  bool CanFocusOnClick() override;
  void TextChanged() override;

 private:
  void CMDialogChar(win::TMessage& Message);
  gui::TWinControl* FFocusControl = nullptr;
  bool FSynchronizing = false;
};

class TcxLabel : public TcxCustomLabel {
  RTL_DECLARE_CLASS(TcxLabel, TcxCustomLabel)
 public:
  using TcxCustomLabel::TcxCustomLabel;
  TcxLabelProperties* Properties() const { return static_cast<TcxLabelProperties*>(TcxCustomLabel::Properties()); }
  void SetProperties(TcxLabelProperties* Value) { TcxCustomLabel::SetProperties(Value); }
  TcxCustomEditPropertiesClass GetPropertiesClass() override { return TcxLabelProperties::StaticPropertiesClass(); }
};

// The flags of a text's alignment and options, as DrawText flags or as
// the suite's text flags.
rtl::Cardinal MakeTextFlags(rtl::Cardinal Flags, gui::TAlignment Horz, TcxEditVertAlignment Vert, bool EndEllipsis,
                            bool WordBreak, rtl::Integer TabCount, bool AsDrawTextFlags, bool ShowPrefix);
// The canvas font becomes AFont, turned by AAngle degrees when it is a
// TrueType face; true for a TrueType face (any other is never turned).
bool PrepareRotatedFont(TcxCanvas* ACanvas, gui::TFont* AFont, rtl::Integer AAngle);

void InitializecxLabel();
void FinalizecxLabel();

}  // namespace editors
