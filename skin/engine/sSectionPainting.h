// Painting a skin section into a 32-bit bitmap: its background (colour,
// gradient and texture, mixed with the parent's background by the
// section's transparency), its corner images and its border image, in a
// state (0 normal, any higher state the hot look). Also the texture and
// pattern painters they use, and the disabled look of finished images.
//
// The background record tells what lies under the painted rectangle: the
// parent's image, whose pixel under the rectangle's top-left corner is at
// (record X + Offset.x, record Y + Offset.y), or, when not ready, a colour
// (clFuchsia: nothing known).
#pragma once

#include <string>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
class TControl;
class TGraphic;
}  // namespace gui

namespace skin {

class TsSkinManager;
struct TsGeneralData;
struct TsMaskData;
struct TParentBgInfo;

// The background layer. Manager nil: the default manager. Texture indexes
// are a control's cached ones, -1 to look them up by name. A custom colour
// other than clFuchsia paints flat, without transparency, gradient or
// texture.
void PaintSectionBackground(rtl::Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& BgInfo,
                            rtl::Integer State, const win::RECT& R, const win::POINT& Offset, gui::TBitmap* Bmp,
                            TsSkinManager* Manager = nullptr, rtl::Integer TextureIndex = -1,
                            rtl::Integer HotTextureIndex = -1, rtl::Integer CustomColor = 0xFF00FF);
// Background, corner images and border image. Nothing when R is empty or
// does not lie inside the bitmap.
void PaintSectionItem(rtl::Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& BgInfo,
                      uint8_t Unused, rtl::Integer State, const win::RECT& R, const win::POINT& Offset,
                      gui::TBitmap* Bmp, TsSkinManager* Manager = nullptr, rtl::Integer TextureIndex = -1,
                      rtl::Integer HotTextureIndex = -1);
// The section's four corner images (each frame State) at R's corners.
void PaintSectionCorners(const TsGeneralData& Section, const win::RECT& R, rtl::Integer State, gui::TBitmap* Bmp,
                         TsSkinManager* Manager);
// The same with a border image and textures given (never looked up) and no
// corner images: parts whose images belong to other sections.
void PaintSectionItemEx(rtl::Integer SectionIndex, rtl::Integer BorderIndex, rtl::Integer TextureIndex,
                        rtl::Integer HotTextureIndex, const std::string& SectionName, TParentBgInfo& BgInfo,
                        uint8_t Unused, rtl::Integer State, const win::RECT& R, const win::POINT& Offset,
                        gui::TBitmap* Bmp, TsSkinManager* Manager = nullptr);
void PaintSectionBackgroundEx(rtl::Integer SectionIndex, rtl::Integer TextureIndex, rtl::Integer HotTextureIndex,
                              const TParentBgInfo& BgInfo, rtl::Integer State, const win::RECT& R,
                              const win::POINT& Offset, gui::TBitmap* Bmp, TsSkinManager* Manager = nullptr);
// The item painted into a bitmap of R's size and copied to R of the
// device context.
void PaintSectionItemOnDC(rtl::Integer SectionIndex, const std::string& SectionName, const TParentBgInfo& BgInfo,
                          uint8_t Unused, rtl::Integer State, const win::RECT& R, const win::POINT& Offset,
                          win::HDC DC, TsSkinManager* Manager = nullptr);
// Paints the section found by name (else by FallbackName) over the whole
// bitmap, on what the device context shows at R's top-left or on Color;
// answers its index (-1: nothing painted).
rtl::Integer PaintSectionByName(gui::TBitmap* Bmp, const std::string& Name, const std::string& FallbackName,
                                rtl::Integer State, TsSkinManager* Manager, const win::RECT& R, rtl::Integer Color,
                                win::HDC DC = nullptr);

// A framework bitmap tiled from R's top-left, a JPEG picture drawn at
// every multiple of its size under a clip to R.
void TileGraphic(gui::TBitmap* Bmp, const win::RECT& R, gui::TGraphic* Picture);
// A texture by its draw mode (0 tiles, 1 stretches, 2..7 bands, 10 whole
// rows of tiles); R comes back as the part left uncovered, or
// (-1, -1, -1, -1) when nothing is left.
void PaintTexture(gui::TBitmap* Bmp, win::RECT& R, gui::TGraphic* Picture, const TsMaskData& Mask,
                  rtl::Integer DrawMode);
// A masked pattern (mode 0 tiles, cutting the last row and column; mode 10
// whole tiles over the background); R comes back as (-1, -1, -1, -1).
void PaintPattern(gui::TBitmap* Bmp, win::RECT& R, const TParentBgInfo& BgInfo, const TsMaskData& Mask,
                  rtl::Integer DrawMode);
void PaintPatternTile(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Bmp,
                      const TParentBgInfo& BgInfo, const TsMaskData& Mask);
// Flags bit 1 greys the image; bit 0 lets the parent's image (or colour)
// show through.
void ApplyDisabledLook(gui::TBitmap* Bmp, rtl::Integer Flags, gui::TControl* Parent, const TParentBgInfo& BgInfo,
                       const win::POINT& Offset);

}  // namespace skin
