// Painting skin images (TsMaskData): a frame of an entry as a nine-part
// image over any rectangle, as a glyph, and through the keyed and masked
// copies both rest on; also the nine-part copy of a whole bitmap, glyph
// strips of foreign buttons, and the transparent runs of an image's
// corners that cut window regions.
//
// A source pixel whose whole value is 0x00FF00FF (clFuchsia with alpha 0)
// is transparent. An entry with MaskRows 1 keeps a grey mask of its image
// below it: each channel byte m of the mask weights the destination, 255
// keeping what lies under the image, 0 showing the image.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/SysTypes.h"
#include "platform/win/kernel/WinTypes.h"

namespace gui {
class TBitmap;
}

namespace skin {

struct TsMaskData;
struct TParentBgInfo;

// The part of a masked piece that can be copied: the overlap of the
// destination and source rectangles with their negative starts cut, kept
// inside both 32-bit bitmaps, the mask rows (MaskOffset below the image
// rows) inside the source too. False when nothing is left.
struct TMaskedArea {
  rtl::Integer DstX = 0, DstY = 0, SrcX = 0, SrcY = 0, Cols = 0, Rows = 0;
};
bool MaskedArea(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                rtl::Integer MaskOffset, TMaskedArea& Area);
// Each colour byte of D weighted by the mask's byte against S:
// (d * m + s * (256 - m)) div 256; D's alpha stays.
uint32_t MaskBlend(uint32_t D, uint32_t S, uint32_t M);

// Rectangles a window region leaves out.
using TAOR = std::vector<win::RECT>;

// Paints frame min(State, ImageCount - 1) of the entry as a nine-part image
// into R of a 32-bit bitmap. Borders that do not fit are cut evenly. The
// corners show the parent through their transparent pixels as BgInfo and
// FillCorners say; sides and centre are tiled, or stretched with DrawMode
// bit 0 (masked entries are never stretched); the centre is painted only
// with DrawMode bit 2, and state 0 not at all with bit 1.
void PaintSkinMask(gui::TBitmap* Bmp, const win::RECT& R, uint8_t Unused, const TParentBgInfo& BgInfo,
                   const TsMaskData& Mask, rtl::Integer State, bool FillCorners, rtl::Integer Unused2 = 0);
// One piece through the entry's mask rows (the mask row lies half the
// entry's height below the image row); the overlap of both rectangles,
// kept inside both bitmaps.
void CopyThroughMask(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                     const TParentBgInfo& BgInfo, bool Fill, const TsMaskData& Mask);
// SrcRect (right and bottom included) at (X, Y), leaving out pixels of the
// key; with a ready record and Fill they show the parent's pixels, without
// a ready record they take its colour.
void CopyKeyedWithParent(gui::TBitmap* Dst, gui::TBitmap* Src, rtl::Integer X, rtl::Integer Y, const win::RECT& SrcRect,
                         rtl::Integer KeyColor, const TParentBgInfo& BgInfo, bool Fill);
// SrcRect (right and bottom included) at (X, Y) without the key's pixels.
void CopyKeyed(gui::TBitmap* Dst, gui::TBitmap* Src, rtl::Integer X, rtl::Integer Y, const win::RECT& SrcRect,
               rtl::Integer KeyColor, const TParentBgInfo& BgInfo);
// A whole glyph at (X, Y) without the key's pixels, opaque; glyphs of
// other formats are compared as 24-bit colours.
void CopyGlyphKeyed(gui::TBitmap* Dst, gui::TBitmap* Glyph, rtl::Integer X, rtl::Integer Y, rtl::Integer KeyColor);
// Frame min(Frame, ImageCount - 1) of the entry at Point; Mode 1 normal,
// any other faded (disabled controls, inactive forms).
void DrawMaskGlyph(gui::TBitmap* Bmp, const win::POINT& Point, rtl::Integer Frame, rtl::Integer Mode,
                   const TsMaskData& Mask, const TParentBgInfo& BgInfo);
// SrcRect (right and bottom included) at DstRect's top-left through the
// entry's mask rows; Mode other than 1 shows the image more faintly.
void DrawMaskedGlyph(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                     rtl::Integer KeyColor, rtl::Integer Mode, const TsMaskData& Mask);
// A glyph of a foreign button, one frame or a strip of FrameCount frames,
// at R's top-left: State 0 normal, 1 hot, 2 pressed; DisabledFlags bit 0
// fades and bit 1 greys a disabled single glyph.
void DrawStateGlyph(gui::TBitmap* Glyph, gui::TBitmap* Dst, const win::RECT& R, rtl::Integer FrameCount, bool Enabled,
                    rtl::Integer DisabledFlags, rtl::Integer State, rtl::Integer BlendPercent, bool Down,
                    rtl::Integer Unused = 0);
// Copies SrcRect onto DstRect with fixed corners: Borders and CornerLimits
// hold left, top, right and bottom (corners may be L-shaped); each side's
// mode (SideModes) and CenterMode: 1 stretches, 0 tiles, others leave it.
void StretchNinePart(gui::TBitmap* Dst, gui::TBitmap* Src, const win::RECT& DstRect, const win::RECT& SrcRect,
                     const win::RECT& Borders, const win::RECT& CornerLimits, const win::RECT& SideModes,
                     rtl::Integer CenterMode, bool PaintCenter);
// Appends the one-pixel-high runs of transparent pixels of the entry's top
// (or, with Bottom, bottom) corners, the right ones moved to the right edge
// of a window Width wide, rows counted from YOffset.
void AddMaskCornerRects(TAOR& List, rtl::Integer Width, const TsMaskData& Mask, rtl::Integer YOffset, bool Bottom);

// Whether DrawStateGlyph shows frame 0 of any strip when hot or pressed,
// as it does for 4-bit strips; off unless set.
extern bool StateGlyphsFromFirstFrame;

}  // namespace skin
