// The data of a loaded skin: its global values, its sections with their
// colours and effects per state, its images (whole bitmaps or rectangles
// of the master bitmap) and its large pictures, with the lookups over them
// by section and key name. Everything addresses these arrays by index; -1
// means none.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/win/kernel/WinTypes.h"
#include "skin/engine/sGradients.h"

namespace gui {
class TBitmap;
class TGraphic;
}  // namespace gui

namespace skin {

class TsSkinManager;

// Frees the pictures the skin data owns (out of line, so users of these
// records need not know the picture classes).
struct TFreeSkinPicture {
  void operator()(gui::TBitmap* Picture) const;
  void operator()(gui::TGraphic* Picture) const;
};
template <class T>
using TSkinPicturePtr = std::unique_ptr<T, TFreeSkinPicture>;

// The skin's global values (GLOBALINFO).
class TsSkinData : public rtl::TObject {
  RTL_DECLARE_CLASS(TsSkinData, rtl::TObject)
 public:
  std::string SkinPath;  // the folder of the skin's files, with its separator
  bool Active = false;
  double Version = 0;
  std::string Author, Description;
  rtl::Integer Shadow1Color = 0;
  int16_t Shadow1Offset = 0, Shadow1Blur = -1, Shadow1Transparency = 0;
  int16_t BorderWidth = 4, TitleHeight = 30, MaxTitleHeight = 30;
  int16_t FormOffset = 0, AlignOffset = 0, CenterOffset = 0;
  int16_t BorderMode = 0;
  rtl::Integer BorderColor = 0;
  int16_t BISpace = 0, BIVAlign = 0, BIRight = 0, BILeft = 0, BITop = 0;
  // 0: title-button images take the hue offset; 1: none do; other values:
  // the close buttons keep their hue.
  int16_t BIKeepHue = 0;
  int16_t BICloseGlow = 0, BICloseGlowMargin = 0, BIMaxGlow = 0, BIMaxGlowMargin = 0, BIMinGlow = 0,
          BIMinGlowMargin = 0;
};

// The look of a section in one state.
struct TsGenState {
  rtl::Integer Color = 0;
  // The text colour, then the colours of its left, top, right and bottom
  // contours (-1: none).
  std::array<rtl::Integer, 5> FontColor{};
  rtl::Integer GradientPercent = 0;
  std::string GradientData;
  TsGradArray GradientArray;
  rtl::Integer ImagePercent = 0;
  rtl::Integer GlowColor = 0;
  uint8_t GlowSize = 0;
  // 0..100: how much of the parent's background shows through.
  rtl::Integer Transparency = 0;
};
// The normal and the hot look.
using TsProps = std::array<TsGenState, 2>;

// One section of the skin.
struct TsGeneralData {
  std::string ParentClass;
  std::string ClassName;
  rtl::Integer States = 4;
  TsProps Props;
  bool GiveOwnFont = false;
  bool ReservedBoolean = false;
  bool ShowFocus = false;
  rtl::Integer GlowLevel = 0;
  rtl::Integer GlowMargin = 0;
  // Mask indexes of BORDERSMASK and the four corner images.
  rtl::Integer BorderIndex = -1;
  rtl::Integer ImgTopLeft = -1, ImgTopRight = -1, ImgBottomLeft = -1, ImgBottomRight = -1;
  // The normal look, flat.
  rtl::Integer Color = 0, Transparency = 0, GradientPercent = 0;
  std::string GradientData;
  TsGradArray GradientArray;
  rtl::Integer ImagePercent = 0;
  std::array<rtl::Integer, 5> FontColor{};
  // The hot look, flat.
  rtl::Integer HotColor = 0, HotTransparency = 0, HotGradientPercent = 0;
  std::string HotGradientData;
  TsGradArray HotGradientArray;
  rtl::Integer HotImagePercent = 0;
  std::array<rtl::Integer, 5> HotFontColor{};
  bool FadingEnabled = false;
  rtl::Integer FadingIterations = 5;
  rtl::Integer HotGlowColor = 0, GlowColor = 0;
  uint8_t HotGlowSize = 0, GlowSize = 0;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// What an image entry is.
enum TacImageKind : uint8_t { ikFramed, ikTexture, ikGlyph };

// One image of the skin: a bitmap of its own, or a rectangle R of the
// master bitmap, cut into ImageCount frames side by side and MaskRows
// mask rows below the image rows. Loading keeps ImageCount at 1 or more,
// MaskRows and the border widths at 0 or more, and R inside its bitmap.
struct TsMaskData {
  TSkinPicturePtr<gui::TBitmap> Bmp;  // nil: R lies in the master bitmap
  std::string ClassName;
  std::string PropertyName;
  win::RECT R{};
  int16_t ImageCount = 1;
  int16_t MaskRows = 0;
  int16_t BorderWidth = 0;
  // Border images read it as bits: 1 stretches sides and centre, 2 leaves
  // state 0 unpainted, 4 paints the centre; textures as a mode number.
  int16_t DrawMode = 1;
  uint8_t ImageKind = ikFramed;
  TsSkinManager* Manager = nullptr;
  int16_t BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
};
using TsMaskArray = std::vector<TsMaskData>;

// A large picture (a JPEG of 900,000 pixels or more).
struct TsPatternData {
  TSkinPicturePtr<gui::TGraphic> Img;
  std::string ClassName;
  std::string PropertyName;
};
using TsPatternArray = std::vector<TsPatternData>;

// The sections and images the painting code needs most, found once per
// load; -1 when the skin lacks them.
struct TsCommonIndexes {
  // A section with its border mask, glyph mask and two textures.
  struct TPart {
    int16_t Section = -1, Border = -1, Glyph = -1, Pattern = -1, HotPattern = -1;
  };
  enum TCheckGlyph : uint8_t {
    cgBoxChecked, cgBoxUnChecked, cgBoxGrayed, cgRadioChecked, cgRadioUnChecked, cgRadioGrayed,
    cgSmallChecked, cgSmallUnChecked, cgSmallGrayed
  };
  enum TTab : uint8_t { tbTop, tbBottom, tbLeft, tbRight };
  enum TScrollPart : uint8_t { spBtnTop, spBtnBottom, spBtnLeft, spBtnRight, spSliderV, spSliderH };
  enum TScrollBar : uint8_t { sb1H, sb1V, sb2H, sb2V };

  int16_t GlobalInfo = -1;
  std::array<int16_t, 9> CheckGlyphs{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int16_t ExBorder = -1;
  TPart ComboBtn;         // COMBOBTN: section, border, patterns
  int16_t ComboGlyph = -1;  // the GLYPHMASK of COMBOBOX
  std::array<TPart, 4> Tabs;         // section and border
  std::array<TPart, 6> ScrollParts;  // all five
  std::array<TPart, 4> ScrollBars;   // section, border, patterns
};

// Lookups over the arrays (the manager's GetSectionIndex and friends answer
// with these for its own arrays). Names compare exactly.
rtl::Integer FindSectionIndex(const TsGeneralDataArray& Sections, const std::string& Name);
rtl::Integer FindMaskIndex(const TsMaskArray& Masks, const std::string& Section, const std::string& Property);
// Looks in the section, then in its PARENTCLASS chain (a chain that comes
// back to a section already searched ends there). Only entries of
// ImageKind ikTexture with TexturesOnly.
rtl::Integer FindInheritedMaskIndex(const TsGeneralDataArray& Sections, const TsMaskArray& Masks,
                                    rtl::Integer SectionIndex, const std::string& Section, const std::string& Property,
                                    bool TexturesOnly);
rtl::Integer FindInheritedPatternIndex(const TsGeneralDataArray& Sections, const TsPatternArray& Patterns,
                                       rtl::Integer SectionIndex, const std::string& Section,
                                       const std::string& Property);
// Sets every section's border and corner indexes (GLOBALINFO's stay) and
// the common indexes.
void UpdateIndexes(TsGeneralDataArray& Sections, const TsMaskArray& Masks, TsCommonIndexes& Indexes);

// Frame width: width of R over ImageCount; frame height: height of R over
// MaskRows + 1 (0 for MaskRows -1).
rtl::Integer MaskFrameWidth(const TsMaskData& Mask);
rtl::Integer MaskFrameHeight(const TsMaskData& Mask);
// A border width: the entry's own when positive, else its BorderWidth when
// positive, else the frame's width (left, right) or height (top, bottom).
rtl::Integer MaskBorderLeft(const TsMaskData& Mask);
rtl::Integer MaskBorderTop(const TsMaskData& Mask);
rtl::Integer MaskBorderRight(const TsMaskData& Mask);
rtl::Integer MaskBorderBottom(const TsMaskData& Mask);
// A third of one frame on each side, for entries that give no borders.
void SetDefaultBorders(TsMaskData& Mask);

}  // namespace skin
