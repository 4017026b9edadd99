/*
 * Paints a skin section (a background, optional corner images and a border) into a 32-bit bitmap.
 * A section and state are first reduced to a TFill. Its rectangle is then cut to what lies near
 * the bitmap, with the parent record shifted by the same amount, and the fill is laid directly or
 * blended over the parent by its transparency. The item painters add the border afterwards, so
 * they save the old pixels beforehand when the bitmap is its own parent. Texture painters take
 * their rectangle by reference and hand back what they left uncovered, which the caller fills with
 * the plain colour.
 */
#include "skin/engine/sSectionPainting.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/framework/Controls.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/Jpeg.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sGradients.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sMaskPainting.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"

namespace skin {

using rtl::Int64;
using rtl::Integer;

namespace {

// The rectangle a texture painter hands back when the caller has nothing more to fill.
// PaintSectionFill recognises it by left and right both being -1.
constexpr win::RECT kNothingLeft{-1, -1, -1, -1};

// Views a scan line as one uint32_t per pixel, so the bitmap must hold 32-bit pixels and Y must be
// one of its rows.
uint32_t* Row(gui::TBitmap* Bmp, Integer Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y)); }

// An entry's own bitmap wins over the manager's shared master bitmap. The answer is borrowed and
// may be nil, so callers test it or hand it to a helper.
gui::TBitmap* SourceOf(const TsMaskData& Mask) {
  if (Mask.Bmp) return Mask.Bmp.get();
  return Mask.Manager ? Mask.Manager->MasterBitmap : nullptr;
}

bool Empty(const win::RECT& R) { return R.right <= R.left || R.bottom <= R.top; }

// Folds an offset into the record, so that the result names the parent pixel under a rectangle's
// corner and can be used with no further offset.
TParentBgInfo Moved(const TParentBgInfo& BgInfo, const win::POINT& Offset) {
  return ShiftedBgInfo(BgInfo, Offset.x, Offset.y);
}

// What the section painters read of a section in one state.
struct TFill {
  // Transparency is the share of the background that shows, 0 to 100. ImagePercent and
  // GradientPercent share out the fill itself, and what they leave below 100 goes to Color.
  Integer Color = 0;
  Integer Transparency = 0;
  Integer ImagePercent = 0;
  Integer GradientPercent = 0;
  // Gradient, Texture and Picture are borrowed from the manager's section, mask and pattern lists,
  // so a fill must not outlive a change to those lists.
  const TsGradArray* Gradient = nullptr;
  const TsMaskData* Texture = nullptr;  // a skin image
  gui::TGraphic* Picture = nullptr;     // or a picture of the pattern list
};

// A look's colour and transparency, and with Layers its percents and
// gradient.
TFill LookFill(const TsGenState& Look, bool Layers) {
  // The gradient pointer refers into Look itself, so Look must live as long as the fill. Without
  // Layers the percents stay 0 and the fill is a plain colour.
  TFill fill;
  fill.Color = Look.Color;
  fill.Transparency = Look.Transparency;
  if (!Layers) return fill;
  fill.ImagePercent = Look.ImagePercent;
  fill.GradientPercent = Look.GradientPercent;
  if (fill.GradientPercent != 0) fill.Gradient = &Look.GradientArray;
  return fill;
}

TsSkinManager* ManagerOr(TsSkinManager* Manager) { return Manager ? Manager : DefaultManager; }

// The state within the section's states; 0 or 1 for its looks.
Integer LimitState(const TsGeneralData& Section, Integer State) {
  // With 3 states, 5 becomes 2 and -1 becomes 0. The inner max keeps the upper bound at 0 when
  // States is 0, since clamp needs a bound not below its lower one.
  return std::clamp<Integer>(State, 0, std::max<Integer>(Section.States - 1, 0));
}

// The background under R: the parent's image, or the record's colour.
void PutBackground(gui::TBitmap* Bmp, const win::RECT& R, const TParentBgInfo& BgInfo, const win::POINT& Offset) {
  if (!BgInfo.Ready) {
    FillColorRect(Bmp, R, BgInfo.Color);
    return;
  }
  // When the parent image is the very bitmap being painted, nothing is copied: the pixels already
  // in R serve as the background.
  const TParentBgInfo moved = Moved(BgInfo, Offset);
  if (BgInfo.Bmp && BgInfo.Bmp != Bmp) CopyBitmapRect(Bmp, R, BgInfo.Bmp, moved.X, moved.Y);
}

// A gradient over R. One that has a single row to run down (or a single
// column to run across) paints nothing: R shows its first colour instead of
// what lay there. (A taller R the bitmap cuts to one row shows that row of
// the whole gradient.)
void PaintGradientOver(gui::TBitmap* Bmp, const win::RECT& R, const TsGradArray& Gradient) {
  // The sides are subtracted in 64 bits because a rectangle may span nearly the whole integer
  // range. The gradient must have at least one entry, as the first is read unconditionally.
  const Int64 w = Int64(R.right) - R.left, h = Int64(R.bottom) - R.top;
  const Integer mode = Gradient[0].Mode;
  if ((mode == 0 && h == 1) || (mode == 1 && w == 1)) FillColorRect(Bmp, R, Gradient[0].Color1);
  PaintGradient(Bmp, R, Gradient);
}

// The section's own look in R: texture, gradient and colour layered by
// their percents.
void PaintSectionFill(gui::TBitmap* Bmp, const win::RECT& R, const TFill& Fill, const TParentBgInfo& BgInfo,
                      bool Combined) {
  const bool hasTexture = Fill.Texture || Fill.Picture;
  // A share for a texture the skin lacks would only keep what lay there.
  const Integer I = hasTexture ? Fill.ImagePercent : 0, G = Fill.GradientPercent;
  // A gradient percent may be set while the gradient list is empty. The gradient's share is then
  // painted in the plain colour further down.
  const bool hasGradient = Fill.Gradient && !Fill.Gradient->empty();
  // The one-pass route needs both shares present and adding up to exactly 100, a tiled skin image
  // and a gradient of mode 0 or 1. With 30 for the image the weight is 30 * 255 / 100 = 76. If the
  // entry has no source bitmap, control falls through to the layered route.
  if (Combined && I + G == 100 && G >= 1 && G <= 99 && Fill.Texture && Fill.Texture->DrawMode == 0 && hasGradient &&
      (*Fill.Gradient)[0].Mode < 2) {
    if (gui::TBitmap* source = SourceOf(*Fill.Texture)) {
      PaintGradientTextured(Bmp, R, *Fill.Gradient, uint8_t(I * 255 / 100), Fill.Texture->R, source);
      return;
    }
  }
  bool textured = false;
  if (I > 0) {
    // Tracks what the texture leaves uncovered. PaintTexture shrinks it to the remainder or leaves
    // it whole when there is no source, so the colour fill below covers exactly the gap.
    win::RECT left = R;
    if (Fill.Picture) {
      TileGraphic(Bmp, R, Fill.Picture);
      left = kNothingLeft;
    } else if (Fill.Texture->MaskRows != 0) {
      // A pattern with mask rows needs the parent record, because its key-coloured pixels show
      // what lies beneath. It also takes precedence over the entry's own bitmap being tiled
      // plainly.
      PaintPattern(Bmp, left, BgInfo, *Fill.Texture, Fill.Texture->DrawMode);
    } else if (Fill.Texture->Bmp) {
      TileGraphic(Bmp, R, Fill.Texture->Bmp.get());
      left = kNothingLeft;
    } else {
      PaintTexture(Bmp, left, nullptr, *Fill.Texture, Fill.Texture->DrawMode);
    }
    if (left.left != -1 || left.right != -1) FillColorRect(Bmp, left, Fill.Color);
    textured = true;
  }
  if (G > 0) {
    // Over a texture the gradient is built off-screen and blended in, as painting it directly
    // would wipe the texture out. The weight is the texture's share: 40 gives 102 of 255. The min
    // keeps a percent above 100 from wrapping in the byte.
    if (textured) {
      const Integer w = R.right - R.left, h = R.bottom - R.top;
      rtl::TOwnedPtr<gui::TBitmap> gradient(CreateBitmap32(w, h));
      if (hasGradient)
        PaintGradientOver(gradient.get(), win::RECT{0, 0, w, h}, *Fill.Gradient);
      else
        FillColorRect(gradient.get(), win::RECT{0, 0, w, h}, Fill.Color);
      BlendBitmapAt(Bmp, gradient.get(), uint8_t(std::min(I * 255 / 100, 255)), win::RECT{0, 0, w, h},
                    win::POINT{R.left, R.top});
    } else if (hasGradient) {
      PaintGradientOver(Bmp, R, *Fill.Gradient);
    } else {
      FillColorRect(Bmp, R, Fill.Color);
    }
  }
  // An image share of 50 and a gradient share of 20 make 70, leaving 30 for the colour. A sum of 0
  // means no layer was painted, so R still holds old pixels and must be filled completely. From
  // 100 up the colour does not show.
  const Integer S = I + G;
  if (S <= 0)
    FillColorRect(Bmp, R, Fill.Color);
  else if (S < 100)
    BlendRectToColor(Bmp, R, S, Fill.Color);
}

// The texture of a state: the index given (taken when it is no masked
// pattern), else the section's "PATTERN" or "HOTPATTERN" image, else that
// picture of the pattern list.
void FindTexture(TsSkinManager* Manager, Integer SectionIndex, const std::string& SectionName, bool Hot,
                 Integer Given, TFill& Fill) {
  const char* property = Hot ? "HOTPATTERN" : "PATTERN";
  Integer index = Given;
  // -1 stands for no index given and is the one case that looks up the section's own image. A
  // given index that is invalid or names a masked pattern goes straight on to the pattern list.
  if (Given == -1)
    index = Manager->GetMaskIndex(SectionIndex, SectionName, property);
  else if (!Manager->IsValidMaskIndex(Given) || Manager->ma[size_t(Given)].MaskRows != 0)
    index = -1;
  if (Manager->IsValidMaskIndex(index)) {
    // Returning here means a skin image and a picture are not both set, and the picture list is
    // consulted last.
    Fill.Texture = &Manager->ma[size_t(index)];
    return;
  }
  const Integer pattern = Manager->GetPatternIndex(SectionIndex, SectionName, property);
  if (pattern >= 0) Fill.Picture = Manager->pa[size_t(pattern)].Img.get();
}

// Lays the fill over the background by the transparency.
void PaintFillOverBackground(gui::TBitmap* Bmp, const win::RECT& R, const TFill& Fill, const TParentBgInfo& BgInfo,
                             const win::POINT& Offset, bool Combined) {
  // The fill gets its own bitmap at 0,0, so its record is moved by Offset to name the parent under
  // R's corner. Transparency is the weight of the background already in Bmp: 40 gives 102 of 255.
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  rtl::TOwnedPtr<gui::TBitmap> fill(CreateBitmap32(w, h));
  PaintSectionFill(fill.get(), win::RECT{0, 0, w, h}, Fill, Moved(BgInfo, Offset), Combined);
  PutBackground(Bmp, R, BgInfo, Offset);
  BlendBitmapAt(Bmp, fill.get(), uint8_t(LimitToByte(Fill.Transparency * 255 / 100)), win::RECT{0, 0, w, h},
                win::POINT{R.left, R.top});
}


// The tile sizes a fill lays out from its rectangle's top-left corner.
void AddTile(Int64 W, Int64 H, Int64& PeriodX, Int64& PeriodY, Int64& Largest) {
  // The periods grow to the least common multiple, so a shift by one period keeps several tile
  // grids in step: widths 6 and 4 give 12. Sizes of 0 are skipped, as they would make the period 0
  // and PartInReach divides by it.
  if (W <= 0 || H <= 0) return;
  PeriodX = std::lcm(PeriodX, W);
  PeriodY = std::lcm(PeriodY, H);
  Largest = std::max({Largest, W, H});
}

// An entry can be tiled by its whole rectangle, by one image cell or by its own bitmap, depending
// on the painter, so all that apply are counted. A 40 by 20 entry with 2 images and mask rows adds
// both 40 by 20 and 20 by 10.
void AddMaskTile(const TsMaskData& Mask, Int64& PeriodX, Int64& PeriodY, Int64& Largest) {
  const Int64 w = Int64(Mask.R.right) - Mask.R.left, h = Int64(Mask.R.bottom) - Mask.R.top;
  AddTile(w, h, PeriodX, PeriodY, Largest);
  if (Mask.MaskRows != 0 && Mask.ImageCount > 0) AddTile(w / Mask.ImageCount, h / 2, PeriodX, PeriodY, Largest);
  if (Mask.Bmp) AddTile(Mask.Bmp->Width(), Mask.Bmp->Height(), PeriodX, PeriodY, Largest);
}

// The part of R worth painting into Bmp: R with each side that lies far
// outside the bitmap pulled in, the left and top by whole periods of the
// fill's tiles, so that what falls inside the bitmap is painted as for R
// itself (tiling R to the ends of the integer range would not end).
// Layers spread over the whole rectangle (a gradient, a stretched texture)
// keep a thousand pixels past the bitmap and are spread over that. False
// when R misses the bitmap.
bool PartInReach(gui::TBitmap* Bmp, const win::RECT& R, const TFill& Fill, const TsMaskData* Overlay, win::RECT& Part,
                 Int64& DX, Int64& DY) {
  // Works in 64 bits so that sides near the ends of the integer range can be compared and shifted
  // without overflow.
  const Int64 w = Bmp->Width(), h = Bmp->Height();
  if (R.right <= 0 || R.bottom <= 0 || R.left >= w || R.top >= h) return false;
  Int64 px = 1, py = 1, largest = 1;
  if (Fill.Texture && Fill.ImagePercent > 0) AddMaskTile(*Fill.Texture, px, py, largest);
  if (Fill.Picture && Fill.ImagePercent > 0 && !Fill.Picture->Empty())
    AddTile(Fill.Picture->Width(), Fill.Picture->Height(), px, py, largest);
  if (Overlay) AddMaskTile(*Overlay, px, py, largest);
  // Modes 1, 4 and 5 stretch the image, so their look depends on the rectangle's size. That is why
  // they get the wider margin, as a gradient does.
  const TsMaskData* t = Fill.ImagePercent > 0 ? Fill.Texture : nullptr;
  const bool spread = Fill.GradientPercent != 0 ||
                      (t && !t->Bmp && t->MaskRows == 0 && (t->DrawMode == 1 || t->DrawMode == 4 || t->DrawMode == 5));
  const Int64 margin = std::max<Int64>(2 * largest + 2, spread ? 1024 : 0);
  Int64 left = R.left, top = R.top;
  // With 16 by 16 tiles the margin is 34. A left side of -1000 moves by (1000 - 34) / 16 = 60
  // whole tiles, 960 pixels, to -40. It stays outside the bitmap and the tiles inside keep their
  // places.
  if (left < -margin) left += (-margin - left) / px * px;
  if (top < -margin) top += (-margin - top) / py * py;
  const Int64 right = std::min<Int64>(R.right, w + margin), bottom = std::min<Int64>(R.bottom, h + margin);
  // The caller adds these shifts to its parent offset. Without them the parent image would be read
  // for the old corner and appear displaced.
  DX = left - R.left;
  DY = top - R.top;
  Part = win::RECT{Integer(left), Integer(top), Integer(right), Integer(bottom)};
  return true;
}
}  // namespace

// ------------------------------------------------------------ backgrounds

void PaintSectionBackground(Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& Given,
                            Integer State, const win::RECT& Whole, const win::POINT& GivenOffset, gui::TBitmap* Bmp,
                            TsSkinManager* Manager, Integer TextureIndex, Integer HotTextureIndex, Integer CustomColor) {
  Manager = ManagerOr(Manager);
  if (!Manager || !Bmp || !Manager->IsValidSectionIndex(SectionIndex) || Empty(Whole)) return;
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  // Every state above 0 shares the second look, so state 2 paints the same background as state 1.
  const bool hot = LimitState(section, State) > 0;
  const TsGenState& look = section.Props[hot ? 1 : 0];
  TFill fill;
  // Any custom colour other than clFuchsia replaces the whole look. The fill then has transparency
  // 0 and no layers, so it ends as a plain colour fill without a texture lookup.
  if (CustomColor != Integer(gui::clFuchsia)) {
    fill.Color = CustomColor;
  } else {
    // A look with transparency 100 shows only what lies beneath, so its layers are not loaded.
    fill = LookFill(look, look.Transparency != 100);
    if (fill.ImagePercent > 0)
      FindTexture(Manager, SectionIndex, SectionName, hot, hot ? HotTextureIndex : TextureIndex, fill);
  }
  const Integer t = fill.Transparency;
  const Integer pattern = TextureIndex != -1 ? TextureIndex : HotTextureIndex;
  const TsMaskData* overlay = nullptr;
  // The overlay applies to the normal state only. It is the given index that FindTexture turns
  // down for having mask rows, laid here on top of the finished background instead.
  if (!hot && CustomColor == Integer(gui::clFuchsia) && Manager->IsValidMaskIndex(pattern)) {
    const TsMaskData& mask = Manager->ma[size_t(pattern)];
    if (mask.MaskRows > 0 && mask.DrawMode == 10) overlay = &mask;
  }
  // Only the part within reach of the bitmap is painted, the record moved
  // to name the parent under that part's corner.
  win::RECT R;
  Int64 dx = 0, dy = 0;
  if (!PartInReach(Bmp, Whole, fill, overlay, R, dx, dy)) return;
  const TParentBgInfo moved = ShiftedBgInfo(Given, Int64(GivenOffset.x) + dx, Int64(GivenOffset.y) + dy);
  const TParentBgInfo& BgInfo = moved;
  // The offset is already part of the moved record. Zero is passed on so that it is not added a
  // second time.
  const win::POINT Offset{0, 0};
  if ((!BgInfo.Ready && BgInfo.Color == Integer(gui::clFuchsia)) || t == 0) {
    // Nothing known under the rectangle, or nothing of it shows.
    PaintSectionFill(Bmp, R, fill, moved, true);
  } else if (t == 100) {
    PutBackground(Bmp, R, BgInfo, Offset);
  } else if (BgInfo.Ready || fill.GradientPercent != 0 || fill.ImagePercent != 0) {
    PaintFillOverBackground(Bmp, R, fill, BgInfo, Offset, true);
  } else {
    // Reached with a known plain colour beneath and a fill without layers, so one mixed colour
    // does the work of the off-screen blend. The background's weight is t / 100.
    FillColorRect(Bmp, R, Integer(MixColors(uint32_t(BgInfo.Color), uint32_t(fill.Color), t / 100.0)));
  }
  // A masked pattern over the normal look.
  if (overlay) {
    // PaintPattern overwrites the rectangle it is given, so it gets a copy.
    win::RECT r = R;
    PaintPattern(Bmp, r, moved, *overlay, 10);
  }
}

// Works like PaintSectionBackground, but textures come by index alone, with no lookup by name.
// There is no masked overlay and no custom colour, and image and gradient are always layered
// separately rather than in one pass.
void PaintSectionBackgroundEx(Integer SectionIndex, Integer TextureIndex, Integer HotTextureIndex,
                              const TParentBgInfo& Given, Integer State, const win::RECT& Whole,
                              const win::POINT& GivenOffset, gui::TBitmap* Bmp, TsSkinManager* Manager) {
  Manager = ManagerOr(Manager);
  if (!Manager || !Bmp || !Manager->IsValidSectionIndex(SectionIndex) || Empty(Whole)) return;
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  const bool hot = LimitState(section, State) > 0;
  const TsGenState& look = section.Props[hot ? 1 : 0];
  TFill fill = LookFill(look, true);
  const Integer texture = hot ? HotTextureIndex : TextureIndex;
  // An index that is not valid leaves the texture nil, and PaintSectionFill then treats the image
  // share as 0.
  if (fill.ImagePercent > 0 && Manager->IsValidMaskIndex(texture)) fill.Texture = &Manager->ma[size_t(texture)];
  const Integer t = fill.Transparency;
  win::RECT R;
  Int64 dx = 0, dy = 0;
  if (!PartInReach(Bmp, Whole, fill, nullptr, R, dx, dy)) return;
  const TParentBgInfo moved = ShiftedBgInfo(Given, Int64(GivenOffset.x) + dx, Int64(GivenOffset.y) + dy);
  const TParentBgInfo& BgInfo = moved;
  const win::POINT Offset{0, 0};
  if (!BgInfo.Ready || t == 0) {
    // Without the parent's image the transparency is not applied; a fully
    // transparent section then shows the record's colour.
    if (!BgInfo.Ready && t == 100 && fill.ImagePercent + fill.GradientPercent <= 0) fill.Color = BgInfo.Color;
    PaintSectionFill(Bmp, R, fill, moved, false);
  } else if (t == 100) {
    PutBackground(Bmp, R, BgInfo, Offset);
  } else {
    PaintFillOverBackground(Bmp, R, fill, BgInfo, Offset, false);
  }
}

// ------------------------------------------------------------------ items

namespace {

// The parent a border's see-through corners show: when it is the bitmap
// painted into, as it was before the background went over it (a copy,
// kept in Before), not the item's own background.
TParentBgInfo UnderBefore(gui::TBitmap* Bmp, const TParentBgInfo& BgInfo, bool Bordered,
                          rtl::TOwnedPtr<gui::TBitmap>& Before) {
  // Before owns the copy that the answered record points to, so it must live until the border is
  // painted. Without a valid border, or with another bitmap as parent, no copy is made.
  TParentBgInfo under = BgInfo;
  if (Bordered && BgInfo.Ready && BgInfo.Bmp == Bmp) {
    Before.reset(CopyOfBitmap(Bmp));
    under.Bmp = Before.get();
  }
  return under;
}

}  // namespace

void PaintSectionCorners(const TsGeneralData& Section, const win::RECT& R, Integer State, gui::TBitmap* Bmp,
                         TsSkinManager* Manager) {
  // The bitmap acts as its own parent here, so see-through corner pixels show the background just
  // painted. Manager must not be nil and the background must already be in place.
  TParentBgInfo itself;
  MakeParentBgInfo(Bmp, 0, 0, itself);
  const auto corner = [&](Integer Index, bool Right, bool Bottom) {
    if (!Manager->IsValidMaskIndex(Index)) return;
    const TsMaskData& mask = Manager->ma[size_t(Index)];
    // Right and bottom images are set back by their own frame size: with R.right at 100 and a
    // frame 8 wide, the glyph starts at 92.
    const win::POINT at{Right ? R.right - MaskFrameWidth(mask) : R.left,
                        Bottom ? R.bottom - MaskFrameHeight(mask) : R.top};
    DrawMaskGlyph(Bmp, at, State, 1, mask, itself);
  };
  corner(Section.ImgTopLeft, false, false);
  corner(Section.ImgTopRight, true, false);
  corner(Section.ImgBottomLeft, false, true);
  corner(Section.ImgBottomRight, true, true);
}

void PaintSectionItem(Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& BgInfo, uint8_t,
                      Integer State, const win::RECT& R, const win::POINT& Offset, gui::TBitmap* Bmp,
                      TsSkinManager* Manager, Integer TextureIndex, Integer HotTextureIndex) {
  Manager = ManagerOr(Manager);
  if (!Bmp || Empty(R) || !Manager || !Manager->IsValidSectionIndex(SectionIndex)) return;
  // A rectangle that reaches outside the bitmap is refused outright rather than clipped. Callers
  // must pass one that lies wholly within it.
  if (R.left < 0 || R.top < 0 || R.right > Bmp->Width() || R.bottom > Bmp->Height()) return;
  const TsGeneralData& section = Manager->gd[size_t(SectionIndex)];
  const Integer state = LimitState(section, State);
  rtl::TOwnedPtr<gui::TBitmap> before;
  // Has to run before the background is painted, since it may copy the bitmap's current pixels for
  // the border to show through.
  const TParentBgInfo under = UnderBefore(Bmp, BgInfo, Manager->IsValidMaskIndex(section.BorderIndex), before);
  PaintSectionBackground(SectionIndex, SectionName, BgInfo, state, R, Offset, Bmp, Manager, TextureIndex,
                         HotTextureIndex);
  // Corners go over the background and the border goes last, so the border covers both where they
  // overlap.
  PaintSectionCorners(section, R, state, Bmp, Manager);
  if (Manager->IsValidMaskIndex(section.BorderIndex))
    PaintSkinMask(Bmp, R, 0, Moved(under, Offset), Manager->ma[size_t(section.BorderIndex)], state, true);
}

// The variant with ready-made indexes: the border comes from BorderIndex rather than from the
// section, and no corner images are painted. The section name and the byte argument are ignored.
void PaintSectionItemEx(Integer SectionIndex, Integer BorderIndex, Integer TextureIndex, Integer HotTextureIndex,
                        const std::string&, TParentBgInfo& BgInfo, uint8_t, Integer State, const win::RECT& R,
                        const win::POINT& Offset, gui::TBitmap* Bmp, TsSkinManager* Manager) {
  Manager = ManagerOr(Manager);
  if (!Bmp || Empty(R) || !Manager || !Manager->IsValidSectionIndex(SectionIndex)) return;
  if (R.left < 0 || R.top < 0 || R.right > Bmp->Width() || R.bottom > Bmp->Height()) return;
  const Integer state = LimitState(Manager->gd[size_t(SectionIndex)], State);
  rtl::TOwnedPtr<gui::TBitmap> before;
  // Taken before the background goes down, because the border must see the earlier pixels.
  const TParentBgInfo under = UnderBefore(Bmp, BgInfo, Manager->IsValidMaskIndex(BorderIndex), before);
  PaintSectionBackgroundEx(SectionIndex, TextureIndex, HotTextureIndex, BgInfo, state, R, Offset, Bmp, Manager);
  if (!Manager->IsValidMaskIndex(BorderIndex)) return;
  PaintSkinMask(Bmp, R, 0, Moved(under, Offset), Manager->ma[size_t(BorderIndex)], state, true);
}

void PaintSectionItemOnDC(Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& BgInfo,
                          uint8_t Unused, Integer State, const win::RECT& R, const win::POINT& Offset, win::HDC DC,
                          TsSkinManager* Manager) {
  Manager = ManagerOr(Manager);
  // R.left and R.top must not be negative. The right and bottom sides are not tested against the
  // DC.
  if (!Manager || !Manager->IsValidSectionIndex(SectionIndex) || R.left < 0 || R.top < 0) return;
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  if (w < 1 || h < 1) return;
  const int saved = win::SaveDC(DC);
  // Restores the DC however the function is left, including by an exception.
  rtl::TFinally restore([&] { win::RestoreDC(DC, saved); });
  rtl::TOwnedPtr<gui::TBitmap> bmp(CreateBitmap32(w, h));
  // The item is painted at 0,0 of its own bitmap while BgInfo and Offset pass unchanged, so they
  // must name the parent pixel under R's corner in the DC.
  PaintSectionItem(SectionIndex, SectionName, BgInfo, Unused, State, win::RECT{0, 0, w, h}, Offset, bmp.get(),
                   Manager);
  win::BitBlt(DC, R.left, R.top, w, h, bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// Answers the section index that was used, -1 without a manager or bitmap, and an invalid index as
// it is when neither name is found, in which case nothing is painted.
Integer PaintSectionByName(gui::TBitmap* Bmp, const std::string& Name, const std::string& FallbackName, Integer State,
                           TsSkinManager* Manager, const win::RECT& R, Integer Color, win::HDC DC) {
  Manager = ManagerOr(Manager);
  if (!Manager || !Bmp) return -1;
  Integer index = Manager->GetSectionIndex(Name);
  std::string name = Name;
  if (index < 0) {
    index = Manager->GetSectionIndex(FallbackName);
    name = FallbackName;
  }
  if (!Manager->IsValidSectionIndex(index)) return index;
  TParentBgInfo bg;
  if (DC) {
    // Only R's top-left corner counts here; the size comes from Bmp. The DC's pixels are copied in
    // first and the bitmap then serves as its own parent image.
    win::BitBlt(Bmp->Canvas()->Handle(), 0, 0, Bmp->Width(), Bmp->Height(), DC, R.left, R.top, win::SRCCOPY);
    MakeParentBgInfo(Bmp, 0, 0, bg);
  } else {
    bg.Color = Color;
    bg.Ready = false;
  }
  PaintSectionItem(index, name, bg, 0, State, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, win::POINT{0, 0}, Bmp,
                   DefaultManager);
  return index;
}

// --------------------------------------------------------------- textures

void TileGraphic(gui::TBitmap* Bmp, const win::RECT& R, gui::TGraphic* Picture) {
  // Bitmaps are tiled by pixel copy and JPEG images through the canvas. Any other kind of graphic
  // paints nothing.
  if (!Bmp || !Picture || Picture->Empty() || Empty(R)) return;
  if (Picture->Is<gui::TBitmap>()) {
    auto* tile = static_cast<gui::TBitmap*>(Picture);
    TileBitmapRect(Bmp, R, tile, win::RECT{0, 0, tile->Width(), tile->Height()});
    return;
  }
  if (!Picture->Is<gui::TJPEGImage>()) return;
  gui::TCanvas* canvas = Bmp->Canvas();
  const win::HDC dc = canvas->Handle();
  const int saved = win::SaveDC(dc);
  rtl::TFinally restore([&] { win::RestoreDC(dc, saved); });
  // JPEG tiles are drawn whole, so the clip cuts those that overrun. With R 100 wide and tiles of
  // 40, the third starts at 80 and would reach 120. Restoring the DC removes the clip again.
  win::IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  for (Integer y = R.top; y < R.bottom; y += Picture->Height())
    for (Integer x = R.left; x < R.right; x += Picture->Width()) canvas->Draw(x, y, Picture);
}

// R is both input and result: it returns the part still to be filled, or kNothingLeft. A non-empty
// Picture takes precedence over the mask entry. With no source or an empty entry, R comes back
// unchanged.
void PaintTexture(gui::TBitmap* Bmp, win::RECT& R, gui::TGraphic* Picture, const TsMaskData& Mask, Integer DrawMode) {
  if (Picture && !Picture->Empty()) {
    TileGraphic(Bmp, R, Picture);
    R = kNothingLeft;
    return;
  }
  gui::TBitmap* src = SourceOf(Mask);
  if (!Bmp || !src || Empty(R)) return;
  const Integer w = Mask.R.right - Mask.R.left, h = Mask.R.bottom - Mask.R.top;
  if (w <= 0 || h <= 0) return;
  const win::RECT all = R;
  win::RECT band = all;
  switch (DrawMode) {
    case 0:
      TileBitmapRect(Bmp, all, src, Mask.R);
      R = kNothingLeft;
      return;
    case 1:
      StretchBitmapRect(Bmp, all, src, Mask.R);
      R = kNothingLeft;
      return;
    case 2:
    case 4:
      // An image 20 high in rows 0 to 50 covers 0 to 20 and leaves 20 to 50. In rows 0 to 10 the
      // min stops the band at 10, and the empty remainder becomes kNothingLeft at the end.
      band.bottom = std::min(all.top + h, all.bottom);
      R.top = band.bottom;
      break;
    case 3:
    case 5:
      band.right = std::min(all.left + w, all.right);
      R.left = band.right;
      break;
    case 6:
      band.top = std::max(all.bottom - h, all.top);
      R.bottom = band.top;
      break;
    case 10:
      for (Integer y = all.top; y + h < all.bottom; y += h)
        TileBitmapRect(Bmp, win::RECT{all.left, y, all.right, y + h}, src, Mask.R);
      R = kNothingLeft;
      return;
    default:  // 7, and what no mode names
      band.left = std::max(all.right - w, all.left);
      R = DrawMode == 7 ? win::RECT{all.left, all.top, band.left, all.bottom} : band;
      break;
  }
  // Modes 4 and 5 use the same bands as 2 and 3 but stretch the image along them instead of
  // repeating it.
  if (DrawMode == 4 || DrawMode == 5)
    StretchBitmapRect(Bmp, band, src, Mask.R);
  else
    TileBitmapRect(Bmp, band, src, Mask.R);
  if (Empty(R)) R = kNothingLeft;
}

namespace {

// Whether a pattern's key pixels read the record's parent image.
bool ReadsParent(const TParentBgInfo& BgInfo) { return BgInfo.Ready && BgInfo.Color == Integer(gui::clFuchsia); }

// One tile of a masked pattern from Src (the entry's source, or a copy of
// it), the record's parent read as it is.
void LayPatternTile(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Bmp, gui::TBitmap* Src,
                    const TParentBgInfo& BgInfo, const TsMaskData& Mask) {
  // The entry's upper half holds the colours and its lower half the mask. In an entry 40 rows
  // high, the mask pixel of a colour pixel lies 20 rows below it.
  const Integer maskOffset = (Mask.R.bottom - Mask.R.top) / 2;
  TMaskedArea a;
  if (!MaskedArea(DstRect, SrcRect, Bmp, Src, maskOffset, a)) return;
  const bool fuchsia = BgInfo.Color == Integer(gui::clFuchsia);
  // Skin colours keep red in the low byte while bitmap pixels keep blue there, so the two are
  // swapped once before the loop.
  const uint32_t color = ExchangeRedBlue(uint32_t(BgInfo.Color));
  for (Integer y = 0; y < a.Rows; ++y) {
    const uint32_t* s = Row(Src, a.SrcY + y) + a.SrcX;
    const uint32_t* m = Row(Src, a.SrcY + y + maskOffset) + a.SrcX;
    uint32_t* d = Row(Bmp, a.DstY + y) + a.DstX;
    for (Integer x = 0; x < a.Cols; ++x) {
      // Pixels other than the key colour are blended by their mask value. Key pixels take the
      // record's colour, or the parent's pixel when that colour is clFuchsia, and stay as they are
      // when neither is available.
      if (s[x] != clKeyPixel) {
        d[x] = MaskBlend(d[x], s[x], m[x]);
      } else if (BgInfo.Ready) {
        uint32_t parent = color;
        if (fuchsia && !ParentPixel(BgInfo, a.DstX + x, a.DstY + y, parent)) continue;
        // Replaces the colour and keeps the destination's top byte.
        d[x] = (d[x] & 0xFF000000u) | (parent & 0x00FFFFFF);
      } else if (!fuchsia) {
        d[x] = color;
      }
    }
  }
}

}  // namespace

void PaintPattern(gui::TBitmap* Bmp, win::RECT& R, const TParentBgInfo& BgInfo, const TsMaskData& Mask,
                  Integer DrawMode) {
  const win::RECT all = R;
  // Set before the checks, so callers are told that nothing is left even when the pattern could
  // not be painted.
  R = kNothingLeft;
  if (!Bmp || !Mask.Manager || Mask.ImageCount < 1 || Empty(all)) return;
  // Images stand side by side, with colours above and masks below. An entry 60 by 40 with 3 images
  // gives tiles of 20 by 20, and the first image is the one used.
  const Integer tw = (Mask.R.right - Mask.R.left) / Mask.ImageCount, th = (Mask.R.bottom - Mask.R.top) / 2;
  if (tw <= 0 || th <= 0) return;
  const win::RECT tile{Mask.R.left, Mask.R.top, Mask.R.left + tw, Mask.R.top + th};
  // The record names the parent pixel under the rectangle's top-left
  // corner; the tiles look the parent up by their place in the bitmap.
  const TParentBgInfo tiles = ShiftedBgInfo(BgInfo, -Int64(all.left), -Int64(all.top));
  // A pattern laid into its own bitmap, or over it as parent at another
  // place, reads it as it was before the first tile.
  rtl::TOwnedPtr<gui::TBitmap> copy;
  gui::TBitmap* src = SourceApart(Bmp, SourceOf(Mask), copy);
  // The source and parent helpers share one copy holder, which stays alive until the last tile is
  // laid.
  const TParentBgInfo under = ReadsParent(tiles) ? ParentApart(Bmp, tiles, copy) : tiles;
  // Mode 0 covers the whole rectangle, cutting the last column and row at its edges.
  if (DrawMode == 0) {
    for (Integer y = all.top; y < all.bottom; y += th)
      for (Integer x = all.left; x < all.right; x += tw)
        LayPatternTile(win::RECT{x, y, std::min(x + tw, all.right), std::min(y + th, all.bottom)}, tile, Bmp, src,
                       under, Mask);
    return;
  }
  if (DrawMode != 10) return;
  // Mode 10 lays no cut tiles. In a width of 50 with tiles of 20, right ends at 40 and the last 10
  // pixels are left to the background.
  Integer right = all.left, bottom = all.top;
  for (Integer x = all.left; x < all.right - tw; x += tw) right = x + tw;
  for (Integer y = all.top; y < all.bottom - th; y += th) bottom = y + th;
  // With no whole column there are no tiles at all, so bottom goes back to the top and the first
  // band below covers the full rectangle.
  if (right == all.left) bottom = all.top;
  for (Integer y = all.top; y < bottom; y += th)
    for (Integer x = all.left; x < right; x += tw)
      LayPatternTile(win::RECT{x, y, x + tw, y + th}, tile, Bmp, src, under, Mask);
  // The background shows below and right of the whole tiles.
  const auto background = [&](const win::RECT& Band) {
    if (Empty(Band)) return;
    if (BgInfo.Ready) {
      // Turns the record back into one for the band's corner. With X 5 and the rectangle at 30 the
      // tiles' X is -25, and a band starting at 40 reads the parent from 15.
      const TParentBgInfo under = ShiftedBgInfo(tiles, Band.left, Band.top);
      if (BgInfo.Bmp && BgInfo.Bmp != Bmp) CopyBitmapRect(Bmp, Band, BgInfo.Bmp, under.X, under.Y);
    } else {
      FillColorRect(Bmp, Band, BgInfo.Color);
    }
  };
  // The lower band takes the full width and the right one stops at bottom, so the two do not
  // overlap.
  background(win::RECT{all.left, bottom, all.right, all.bottom});
  background(win::RECT{right, all.top, all.right, bottom});
}

// Lays one tile without shifting the record, so BgInfo must name the parent pixel under the
// bitmap's own origin, not under DstRect. SrcRect is the colour cell; its mask is found half the
// entry's height below.
void PaintPatternTile(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Bmp,
                      const TParentBgInfo& BgInfo, const TsMaskData& Mask) {
  rtl::TOwnedPtr<gui::TBitmap> copy;
  gui::TBitmap* src = SourceApart(Bmp, SourceOf(Mask), copy);
  LayPatternTile(DstRect, SrcRect, Bmp, src, ReadsParent(BgInfo) ? ParentApart(Bmp, BgInfo, copy) : BgInfo, Mask);
}

// ---------------------------------------------------------- disabled look

void ApplyDisabledLook(gui::TBitmap* Bmp, Integer Flags, gui::TControl* Parent, const TParentBgInfo& BgInfo,
                       const win::POINT& Offset) {
  if (!Bmp || Bmp->Empty()) return;
  // Flag 2 turns the image grey and flag 1 fades it towards its background; 3 does both. Grey
  // comes first, so the parent's colours mixed in afterwards keep their hue.
  if ((Flags & 2) != 0) GrayscaleBitmap(Bmp);
  if ((Flags & 1) == 0) return;
  if (BgInfo.Ready && BgInfo.Bmp) {
    const TParentBgInfo under = Moved(BgInfo, Offset);
    const Integer x = under.X, y = under.Y;
    // A parent area past the integer range lies outside the parent's image.
    if (Int64(x) + Bmp->Width() - 1 > std::numeric_limits<Integer>::max() ||
        Int64(y) + Bmp->Height() - 1 > std::numeric_limits<Integer>::max())
      return;
    BlendRectKeyed(Bmp, 0, 0, BgInfo.Bmp, win::RECT{x, y, x + Bmp->Width() - 1, y + Bmp->Height() - 1}, 0.4,
                   Integer(gui::clFuchsia));
    return;
  }
  Integer color = BgInfo.Color;
  if (color == Integer(gui::clFuchsia) && Parent) {
    // With clFuchsia as colour the parent control is asked. A reply of exactly 1 means it is
    // skinned and can name its skin colour; otherwise its ordinary colour is taken.
    const bool skinned = Parent->Perform(SkinCommandMessage, SkinCommandWParam(scIsSkinned), 0) == 1;
    color = skinned ? Integer(Parent->Perform(SkinCommandMessage, SkinCommandWParam(scGetColor), 0)) : Parent->Color();
  }
  // The colour may be a system colour constant, so it is resolved to RGB before blending.
  BlendRectToColor(Bmp, win::RECT{0, 0, Bmp->Width(), Bmp->Height()}, 50, Integer(gui::ColorToRGB(color)));
}

}  // namespace skin
