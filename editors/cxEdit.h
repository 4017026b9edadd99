// The editor framework's base unit. So far: the editors' exception
// classes, and the view infos an editor is painted from, the edit view
// info over the container's and one button view info per visible button,
// with what their painting reads; the properties, view data and the edit
// control that compute them come later.
#pragma once

#include <string>
#include <vector>

#include "editors/foundation/cxContainer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Method.h"

namespace editors {

class EcxEditError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EcxEditError"; }
};

class EcxEditValidationError : public EcxEditError {
 public:
  using EcxEditError::EcxEditError;
  const char* ClassName() const noexcept override { return "EcxEditValidationError"; }
};

// The container border styles under the editors' names (same ordinals).
enum TcxEditBorderStyle : uint8_t { ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat, ebsOffice11 };
const rtl::TTypeInfo* TypeInfoOf(TcxEditBorderStyle);

enum TcxEditButtonKind : uint8_t { bkEllipsis, bkDown, bkGlyph, bkText };
enum TcxEditButtonStyle : uint8_t { btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat, btsOffice11 };
enum TcxEditButtonState : uint8_t { ebsDisabled, ebsNormal, ebsPressed, ebsHot };

// A view info's paint option: the editor has an external border.
constexpr rtl::Integer cxEditPaintExternalBorder = 4;

// What a button is drawn from.
struct TcxEditButtonViewInfoData {
  // The editor's background colour, which a transparent button shows as
  // its face.
  TColor BackgroundColor = gui::clWindow;
  std::string Caption;         // drawn by a text button (with its accelerator)
  std::string VisibleCaption;  // the caption without accelerators, which sizes the button
  TColor TextColor = gui::clBtnText;  // clDefault: the editor's text colour
  bool Default = false;
  bool Gradient = false;
  bool InPlace = false;
  TcxEditButtonKind Kind = bkDown;
  bool LeftAlignment = false;
  // The button forms the left or right outer edge of the button area.
  bool Leftmost = false, Rightmost = false;
  // Drawn with the theme: the combo box's drop-down part when
  // ComboBoxStyle, else a push button.
  bool NativeStyle = false;
  TcxEditButtonState State = ebsNormal;
  TcxEditButtonStyle Style = btsDefault;
  bool Transparent = false;
  bool BackgroundPartiallyTransparent = false;
  rtl::Integer ThemePart = 0, ThemeState = 0;
  bool ComboBoxStyle = false;
};

class TcxEditButtonViewInfo : public rtl::TPersistent {
  RTL_DECLARE_CLASS(TcxEditButtonViewInfo, rtl::TPersistent)
 public:
  TRect Bounds;
  TcxEditButtonViewInfoData Data;
  gui::TBitmap* Glyph = nullptr;  // not owned
  bool EraseBackground = false;
  rtl::Integer Index = 0;
  bool Stretchable = true;
  TRect VisibleBounds;
  rtl::Integer Width = 0;  // 0 or less: automatic

  // Bounds, background colour, state, style and theme state of another
  // button view info.
  void Assign(rtl::TPersistent* Source) override;
};

class TcxCustomEditViewInfo;

using TcxEditDrawEvent = rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas, bool& AHandled)>;
using TcxEditDrawButtonEvent =
    rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas, bool& AHandled, rtl::Integer AButtonIndex)>;
using TcxEditDrawButtonBackgroundEvent = rtl::TMethodOf<void(TcxCustomEditViewInfo* Sender, TcxCanvas* ACanvas,
                                                             bool& AHandled, rtl::Integer AButtonIndex,
                                                             const TRect& ARect)>;

// An editor's view info: the container's, with the editor's border style,
// colours, font and the view infos of its buttons.
class TcxCustomEditViewInfo : public TcxContainerViewInfo {
  RTL_DECLARE_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo)
 public:
  TcxCustomEditViewInfo() { PressedButton = HotButton = -1; }

  TcxContainer* Edit = nullptr;  // nil when painting without an editor
  TRect BorderExtent;
  TcxEditBorderStyle EditBorderStyle = ebsNone;
  std::vector<TcxEditButtonViewInfo*> ButtonsInfo;  // owned
  bool Enabled = true;
  bool Focused = false;
  gui::TFont* Font = nullptr;  // the style's, not owned
  bool HasInplaceBorderExtent = false;
  bool IsInplace = false;
  rtl::Integer PaintFlags = 0;
  rtl::Integer PressedButton, HotButton;
  TColor TextColor = gui::clWindowText;
  bool Transparent = false;
  TcxEditDrawEvent OnCustomDraw;
  TcxEditDrawButtonEvent OnCustomDrawButton;
  TcxEditDrawButtonBackgroundEvent OnCustomDrawButtonBackground;

  TcxContainerBorderStyle GetBorderStyle() override { return TcxContainerBorderStyle(EditBorderStyle); }
  // The edit frame with its buttons.
  void DrawBackground(TcxCanvas* ACanvas) override;
  virtual void DrawButtonFrame(TcxCanvas* ACanvas, rtl::Integer AIndex);
  virtual void DrawButton(TcxCanvas* ACanvas, rtl::Integer AIndex);
  virtual void PaintButtonBorder(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                 TcxEditButtonStyle AStyle);
  // The background and symbol of a button inside its frame.
  virtual void DrawButtonContent(TcxCanvas* ACanvas, rtl::Integer AIndex, const TRect& ARect,
                                 const TRect& AContentRect, TColor AGlyphColor, TColor ABkColor);

  void DrawButtons(TcxCanvas* ACanvas);
  void DrawButtonBackground(TcxCanvas* ACanvas, rtl::Integer AIndex, TColor AColor, const TRect& ARect);
  // In place, OnCustomDraw painted the background.
  bool DoCustomDraw(TcxCanvas* ACanvas);
  // Frees surplus button view infos from the end or appends new ones.
  void SetButtonCount(rtl::Integer Count);
  rtl::Integer ButtonCount() const { return rtl::Integer(ButtonsInfo.size()); }

 protected:
  void Destruct() override;
  virtual TcxEditButtonViewInfo* CreateButtonViewInfo() { return rtl::Create<TcxEditButtonViewInfo>(); }

 private:
  bool FPaintingButtons = false;
};

}  // namespace editors
