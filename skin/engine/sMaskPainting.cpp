/*
 * Paints skin images into bitmaps as nine-part borders, masked or keyed copies and glyph frames,
 * and collects the key-coloured corner pixels of a border image as rectangles. PaintSkinMask and
 * DrawMaskGlyph pick a frame of an entry, clip or cut it into pieces and hand these to the pixel
 * copies further down. A mask lies below its image in the same bitmap, so the masked copies read
 * two rows of one source at a fixed distance. Where a source may be the bitmap painted into,
 * SourceApart is asked for the source before the first pixel is written. Source rectangles are
 * exclusive in the nine-part and mask copies but inclusive in the keyed and glyph copies.
 */
#include "skin/engine/sMaskPainting.h"

#include <algorithm>
#include <cstdint>

#include "platform/framework/Graphics.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sBlendUtils.h"
#include "skin/engine/sConst.h"
#include "skin/engine/sFastPixels.h"
#include "skin/engine/sGeneralUtils.h"
#include "skin/engine/sMaskData.h"
#include "skin/engine/sSkinCommands.h"
#include "skin/engine/sSkinManager.h"

namespace skin {

using rtl::Int64;
using rtl::Integer;

// When set, DrawStateGlyph treats every multi-frame glyph as it treats a 4-bit one: state 1 takes
// frame 0 instead of 1, and so does state 2 when its own frame is missing.
bool StateGlyphsFromFirstFrame = false;

namespace {

// The cast is right only for a 32-bit bitmap, which callers have to make sure of first.
uint32_t* Row(gui::TBitmap* Bmp, Integer Y) { return reinterpret_cast<uint32_t*>(Bmp->ScanLine(Y)); }

// The bitmap an entry's rectangle lies in.
gui::TBitmap* SourceOf(const TsMaskData& Mask) {
  // The entry's own bitmap goes before the manager's master bitmap; without either the answer is
  // null, which callers test.
  if (Mask.Bmp) return Mask.Bmp.get();
  return Mask.Manager ? Mask.Manager->MasterBitmap : nullptr;
}

// A piece from its left-top corner and size.
win::RECT Piece(Integer X, Integer Y, Integer W, Integer H) { return win::RECT{X, Y, X + W, Y + H}; }

// The inclusive source rectangle of a piece.
win::RECT Inclusive(const win::RECT& R) { return win::RECT{R.left, R.top, R.right - 1, R.bottom - 1}; }

// Cuts borders that together are wider than Size evenly, the odd pixel
// from the second.
void FitBorders(Integer Size, Integer& First, Integer& Second) {
  if (Size >= First + Second) return;
  // Size 10 with borders 8 and 8 gives d = 3 and leaves 5 and 5. Size 9 with 6 and 6 gives d = 1,
  // so 5 and 5, and the odd size then takes one more from the second: 5 and 4.
  const Integer d = (First + Second - Size) / 2;
  First -= d;
  Second -= d;
  if (Size % 2 != 0) Second -= 1;
  // A very uneven pair drives one border below zero: size 10 with 2 and 20 gives d = 6, so -4 and
  // 14, which become 0 and 14. The sum can therefore still exceed Size, and PaintSkinMask trims
  // its pieces for that.
  First = std::max(First, 0);
  Second = std::max(Second, 0);
}

// Tiles of the source piece over the destination through the mask, the
// last row and column cut.
void TileThroughMask(const win::RECT& Dst, const win::RECT& Src, gui::TBitmap* Bmp, gui::TBitmap* Source,
                     const TsMaskData& Mask) {
  // Computed in 64 bits so that stepping past the right or bottom edge cannot overflow.
  const int64_t tw = int64_t(Src.right) - Src.left, th = int64_t(Src.bottom) - Src.top;
  if (tw <= 0 || th <= 0 || !Bmp) return;
  // Only the tiles that reach into the bitmap, laid from Dst's corner: the
  // others paint nothing, and a large rectangle would take their count in
  // time.
  const auto first = [](int64_t Start, int64_t Step) { return Start < 0 ? Start + (-Start) / Step * Step : Start; };
  const int64_t right = std::min<int64_t>(Dst.right, Bmp->Width()), bottom = std::min<int64_t>(Dst.bottom, Bmp->Height());
  // The start skips whole tiles left of or above the bitmap: -25 with a step of 10 becomes -25 +
  // 20 = -5, the first tile that still reaches in. Moving by whole steps keeps the pattern
  // anchored to Dst's corner.
  for (int64_t y = first(Dst.top, th); y < bottom; y += th)
    for (int64_t x = first(Dst.left, tw); x < right; x += tw)
      CopyThroughMask({Integer(x), Integer(y), Integer(std::min<int64_t>(x + tw, Dst.right)),
                       Integer(std::min<int64_t>(y + th, Dst.bottom))},
                      Src, Bmp, Source, EmptyBgInfo, false, Mask);
}

}  // namespace

// ------------------------------------------------------------ nine parts

void PaintSkinMask(gui::TBitmap* Bmp, const win::RECT& R, uint8_t, const TParentBgInfo& BgInfo,
                   const TsMaskData& Mask, Integer State, bool FillCorners, Integer) {
  if (!Bmp || (State == 0 && (Mask.DrawMode & 2) != 0)) return;
  // A rectangle out of reach paints nothing anyone sees.
  if (OutOfReach(R)) return;
  const Integer w = R.right - R.left, h = R.bottom - R.top;
  if (w < 2 || h < 2 || !Mask.Manager) return;
  // A negative border would lay pieces outside R.
  Integer wl = std::max<Integer>(Mask.BorderLeft, 0), wt = std::max<Integer>(Mask.BorderTop, 0);
  Integer wr = std::max<Integer>(Mask.BorderRight, 0), wb = std::max<Integer>(Mask.BorderBottom, 0);
  // The borders are fitted to the destination, not to the frame, and must be final here because
  // both the source and the destination edges below are computed from them.
  FitBorders(w, wl, wr);
  FitBorders(h, wt, wb);
  if (Mask.ImageCount < 1) return;
  // A state beyond the last frame shows the last frame. The count is tested before this because
  // clamp needs an upper bound that is not below 0.
  const Integer frame = std::clamp<Integer>(State, 0, Mask.ImageCount - 1);
  const Integer fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
  // What the borders leave of the frame is the source of the sides and the centre: a frame 20 wide
  // with borders 7 and 7 leaves 6. Borders wider than the frame leave a negative size, and then
  // nothing is painted.
  const Integer cw = fw - wl - wr, ch = fh - wt - wb;
  gui::TBitmap* src = SourceOf(Mask);
  if (cw < 0 || ch < 0 || !src) return;
  // An entry painted into its own bitmap: every piece reads the entry as
  // it was, not pieces already laid.
  rtl::TOwnedPtr<gui::TBitmap> copy;
  src = SourceApart(Bmp, src, copy);

  // Source columns and rows of the frame.
  const Integer sl = Mask.R.left + fw * frame, sm = sl + wl, sr = sm + cw;
  // With R.left 100, frames 20 wide, frame 1 and borders 7 and 7, the source columns start at 120,
  // 127 and 133. The bottom row is measured from the frame height and not from R.bottom, since R
  // also spans the mask rows.
  const Integer st = Mask.R.top, smid = st + wt, sb = Mask.R.top + fh - wb;
  // Destination edges.
  const Integer dl = R.left, dr = R.right - wr, dt = R.top, db = R.bottom - wb;
  const Integer innerL = dl + wl, innerT = dt + wt;

  struct TPart {
    win::RECT Dst, Src;
    bool Corner;
  };
  // Corners have the same size in source and destination, while sides and centre span whatever
  // lies between the borders. The centre must stay last, because the loop stops at the last entry
  // when the centre is not wanted.
  const TPart parts[] = {
      {Piece(dl, dt, wl, wt), Piece(sl, st, wl, wt), true},                   // left-top
      {win::RECT{dl, innerT, dl + wl, db}, Piece(sl, smid, wl, ch), false},   // left side
      {win::RECT{innerL, dt, dr, dt + wt}, Piece(sm, st, cw, wt), false},     // top side
      {Piece(dl, db, wl, wb), Piece(sl, sb, wl, wb), true},                   // left-bottom
      {win::RECT{innerL, db, dr, db + wb}, Piece(sm, sb, cw, wb), false},     // bottom side
      {Piece(dr, db, wr, wb), Piece(sr, sb, wr, wb), true},                   // right-bottom
      {Piece(dr, dt, wr, wt), Piece(sr, st, wr, wt), true},                   // right-top
      {win::RECT{dr, innerT, dr + wr, db}, Piece(sr, smid, wr, ch), false},   // right side
      {win::RECT{innerL, innerT, dr, db}, Piece(sm, smid, cw, ch), false},    // centre
  };
  const bool paintCentre = (Mask.DrawMode & 4) != 0, stretch = (Mask.DrawMode & 1) != 0;
  // The record names the parent pixel under R's top-left corner; the piece
  // copies look the parent up by their place in the bitmap. A masked corner
  // reads the parent as it was before any piece was laid; a plain one keeps
  // its key pixels on a record of the bitmap itself.
  const TParentBgInfo shifted = ShiftedBgInfo(BgInfo, -Int64(R.left), -Int64(R.top));
  const TParentBgInfo corners = Mask.MaskRows > 0 ? ParentApart(Bmp, shifted, copy) : shifted;
  for (size_t i = 0; i < std::size(parts); ++i) {
    if (i == std::size(parts) - 1 && !paintCentre) break;
    // Uneven borders cut to fit can still be wider or higher than R: the
    // part of a piece beyond R is left out (the source moves along, so the
    // rest keeps its place), as pieces reach past R only where they are
    // copied one to one.
    TPart p = parts[i];
    // Continuing the fit of 2 and 20 into a width of 10: the right border is 14, so its pieces
    // start at -4 in an R that begins at 0. The cut of 4 moves both left edges, and columns 0 to 9
    // show the rightmost 10 source columns.
    if (const Integer cut = R.left - p.Dst.left; cut > 0) p.Dst.left += cut, p.Src.left += cut;
    if (const Integer cut = R.top - p.Dst.top; cut > 0) p.Dst.top += cut, p.Src.top += cut;
    if (const Integer cut = p.Dst.right - R.right; cut > 0) p.Dst.right -= cut, p.Src.right -= cut;
    if (const Integer cut = p.Dst.bottom - R.bottom; cut > 0) p.Dst.bottom -= cut, p.Src.bottom -= cut;
    // Borders of width 0, or borders that leave no middle, make empty pieces.
    if (p.Dst.right <= p.Dst.left || p.Dst.bottom <= p.Dst.top) continue;
    if (Mask.MaskRows > 0 && p.Corner) {
      CopyThroughMask(p.Dst, p.Src, Bmp, src, corners, FillCorners, Mask);
    } else if (Mask.MaskRows > 0) {
      // A masked side or centre is tiled like a plain one: one piece would
      // leave the rest of a longer side unpainted.
      TileThroughMask(p.Dst, p.Src, Bmp, src, Mask);
    } else if (p.Corner) {
      if (p.Src.right > p.Src.left && p.Src.bottom > p.Src.top)
        CopyKeyedWithParent(Bmp, src, p.Dst.left, p.Dst.top, Inclusive(p.Src), Integer(gui::clFuchsia), corners,
                            FillCorners);
    } else if (stretch) {
      StretchBitmapRect(Bmp, p.Dst, src, p.Src);
    } else {
      TileBitmapRect(Bmp, p.Dst, src, p.Src);
    }
  }
}

// The mask is the weight of the destination: 0 gives the source exactly and 255 nearly the
// destination. With D 200, S 100 and mask 128 the result is (25600 + 12800) >> 8 = 150; with mask
// 255 it is 199. Each colour channel uses its own mask byte, and the top byte stays the
// destination's.
uint32_t MaskBlend(uint32_t D, uint32_t S, uint32_t M) {
  uint32_t out = D & 0xFF000000u;
  for (int c = 0; c < 24; c += 8) {
    const uint32_t m = (M >> c) & 0xFF;
    out |= ((((D >> c) & 0xFF) * m + ((S >> c) & 0xFF) * (256 - m)) >> 8) << c;
  }
  return out;
}

// Turns two exclusive rectangles into one area of equal size that lies inside both bitmaps, with
// room for the mask below the source rows. The smaller of the two sizes counts, so nothing is
// scaled. Area is filled in even when the answer is false and is then not fit for use.
bool MaskedArea(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                Integer MaskOffset, TMaskedArea& Area) {
  if (!Dst || !Src || !Is32Bit(Dst) || !Is32Bit(Src)) return false;
  TMaskedArea& a = Area;
  a = TMaskedArea{DstRect.left, DstRect.top, SrcRect.left, SrcRect.top, std::min(DstRect.right - DstRect.left,
                  SrcRect.right - SrcRect.left), std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top)};
  // One shift serves both bitmaps, so source and destination stay in step. DstX -3 with SrcX 5
  // becomes 0 and 8 with 3 columns fewer; DstX -3 with SrcX -5 shifts by 5 to 2 and 0.
  if (const Integer left = std::min(a.DstX, a.SrcX); left < 0) a.DstX -= left, a.SrcX -= left, a.Cols += left;
  if (const Integer top = std::min(a.DstY, a.SrcY); top < 0) a.DstY -= top, a.SrcY -= top, a.Rows += top;
  a.Cols = std::min({a.Cols, Dst->Width() - a.DstX, Src->Width() - a.SrcX});
  // The mask row must exist too: a source 40 high with MaskOffset 20 and SrcY 5 allows at most 15
  // rows.
  a.Rows = std::min({a.Rows, Dst->Height() - a.DstY, Src->Height() - a.SrcY - MaskOffset});
  return a.Rows >= 1 && a.Cols >= 1;
}

void CopyThroughMask(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                     const TParentBgInfo& BgInfo, bool Fill, const TsMaskData& Mask) {
  // The mask is read half of R's height below the image, the layout of one mask row: in an R 40
  // high, image row 0 has its mask in row 20.
  const Integer maskOffset = (Mask.R.bottom - Mask.R.top) / 2;
  TMaskedArea a;
  if (!MaskedArea(DstRect, SrcRect, Dst, Src, maskOffset, a)) return;
  rtl::TOwnedPtr<gui::TBitmap> copy;
  Src = SourceApart(Dst, Src, copy);
  // The parent is read pixel by pixel only when filling from a ready record, so only that case
  // asks ParentApart for it.
  const TParentBgInfo parentInfo = BgInfo.Ready && Fill ? ParentApart(Dst, BgInfo, copy) : BgInfo;
  const uint32_t parentColor = ExchangeRedBlue(uint32_t(BgInfo.Color));
  for (Integer y = 0; y < a.Rows; ++y) {
    const uint32_t* s = Row(Src, a.SrcY + y) + a.SrcX;
    const uint32_t* m = Row(Src, a.SrcY + y + maskOffset) + a.SrcX;
    uint32_t* d = Row(Dst, a.DstY + y) + a.DstX;
    for (Integer x = 0; x < a.Cols; ++x) {
      const bool key = s[x] == clKeyPixel;
      if (BgInfo.Ready && Fill) {
        if (!key) {
          // MaskBlend keeps the destination's top byte, so the pixel is made opaque here.
          d[x] = MaskBlend(d[x], s[x], m[x]) | 0xFF000000u;
          continue;
        }
        uint32_t parent;
        // When no parent pixel is found, the destination keeps what it had.
        if (ParentPixel(parentInfo, a.DstX + x, a.DstY + y, parent)) d[x] = parent;
      } else if (BgInfo.Ready) {
        // In this case key pixels are not singled out: the mask alone decides how much of them
        // shows.
        d[x] = MaskBlend(d[x], s[x], m[x]);
      } else if (key) {
        // Without a ready parent record, key pixels take the record's plain colour when filling
        // and are left alone otherwise.
        if (Fill) d[x] = parentColor;
      } else {
        d[x] = MaskBlend(d[x], s[x], m[x]);
      }
    }
  }
}

namespace {

// The walk of the keyed copies: SrcRect (inclusive) clipped to the source,
// each pixel given with its place in the destination, rows and columns
// outside the destination left out.
template <class Visit>
void ForKeyedPixels(gui::TBitmap* Dst, gui::TBitmap* Src, Integer X, Integer Y, win::RECT R, Visit&& Pixel) {
  if (!Dst || !Src || !Is32Bit(Dst) || !Is32Bit(Src)) return;
  // A bitmap 0 pixels wide or high has rows of nothing.
  if (Dst->Width() <= 0 || Dst->Height() <= 0 || Src->Width() <= 0 || Src->Height() <= 0) return;
  rtl::TOwnedPtr<gui::TBitmap> copy;
  Src = SourceApart(Dst, Src, copy);
  // Cutting the source on the left moves the target right by the same amount: R.left -3 with X 10
  // becomes 0 and 13, so the remaining pixels keep their places.
  if (R.left < 0) X -= R.left, R.left = 0;
  if (R.top < 0) Y -= R.top, R.top = 0;
  // R is inclusive, hence the width less one here and the <= in the loops.
  R.right = std::min(R.right, Src->Width() - 1);
  R.bottom = std::min(R.bottom, Src->Height() - 1);
  for (Integer sy = R.top; sy <= R.bottom; ++sy) {
    const Integer dy = Y + sy - R.top;
    if (dy < 0 || dy >= Dst->Height()) continue;
    const uint32_t* s = Row(Src, sy);
    uint32_t* d = Row(Dst, dy);
    for (Integer sx = R.left; sx <= R.right; ++sx) {
      const Integer dx = X + sx - R.left;
      if (dx >= 0 && dx < Dst->Width()) Pixel(s[sx], d[dx], dx, dy);
    }
  }
}

}  // namespace

// What happens to key pixels depends on BgInfo. With a ready record and a parent bitmap, filling
// takes the parent's pixel; with a ready record otherwise they are skipped; without one they take
// the record's colour, whatever Fill says. The comparison covers all 32 bits, so a source pixel
// counts as key only when its top byte matches as well.
void CopyKeyedWithParent(gui::TBitmap* Dst, gui::TBitmap* Src, Integer X, Integer Y, const win::RECT& SrcRect,
                         Integer KeyColor, const TParentBgInfo& BgInfo, bool Fill) {
  const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor));
  if (Fill && BgInfo.Ready && BgInfo.Bmp) {
    // When painting into the parent bitmap itself, the parent's pixels are what the copy is being
    // laid over, so key pixels are simply left.
    const bool onParent = Dst == BgInfo.Bmp;
    ForKeyedPixels(Dst, Src, X, Y, SrcRect, [&](uint32_t s, uint32_t& d, Integer dx, Integer dy) {
      if (s != key) {
        d = s | 0xFF000000u;
        return;
      }
      uint32_t parent;
      if (!onParent && ParentPixel(BgInfo, dx, dy, parent)) d = parent;
    });
  } else if (BgInfo.Ready) {
    ForKeyedPixels(Dst, Src, X, Y, SrcRect, [&](uint32_t s, uint32_t& d, Integer, Integer) {
      if (s != key) d = s;
    });
  } else {
    const uint32_t color = ExchangeRedBlue(uint32_t(BgInfo.Color)) | 0xFF000000u;
    ForKeyedPixels(Dst, Src, X, Y, SrcRect,
                   [&](uint32_t s, uint32_t& d, Integer, Integer) { d = s != key ? s : color; });
  }
}

void CopyKeyed(gui::TBitmap* Dst, gui::TBitmap* Src, Integer X, Integer Y, const win::RECT& SrcRect, Integer KeyColor,
               const TParentBgInfo&) {
  const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor));
  ForKeyedPixels(Dst, Src, X, Y, SrcRect, [&](uint32_t s, uint32_t& d, Integer, Integer) {
    // The pixel is copied with its own top byte, whereas CopyGlyphKeyed makes it opaque.
    if (s != key) d = s;
  });
}

void CopyGlyphKeyed(gui::TBitmap* Dst, gui::TBitmap* Glyph, Integer X, Integer Y, Integer KeyColor) {
  if (!Dst || !Glyph || !Is32Bit(Dst) || Glyph->Empty()) return;
  // The bounds are in glyph coordinates. With X -4, a glyph 16 wide and a destination 10 wide, x0
  // is 4 and cols is min(16, 14) = 14, so glyph columns 4 to 13 land on 0 to 9.
  const Integer x0 = std::max(0, -X), y0 = std::max(0, -Y);
  const Integer cols = std::min(Glyph->Width(), Dst->Width() - X), rows = std::min(Glyph->Height(), Dst->Height() - Y);
  if (cols <= x0 || rows <= y0) return;
  if (Is32Bit(Glyph)) {
    rtl::TOwnedPtr<gui::TBitmap> copy;
    Glyph = SourceApart(Dst, Glyph, copy);
    const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor));
    for (Integer y = y0; y < rows; ++y) {
      const uint32_t* s = Row(Glyph, y);
      uint32_t* d = Row(Dst, Y + y);
      for (Integer x = x0; x < cols; ++x)
        if (s[x] != key) d[X + x] = s[x] | 0xFF000000u;
    }
    return;
  }
  // Other pixel formats go through a 24-bit copy, which leaves the caller's glyph in its format.
  // Such pixels have no top byte, so the key is cut to 24 bits before comparing.
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  glyph->Assign(Glyph);
  glyph->SetPixelFormat(gui::pf24bit);
  const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor)) & 0xFFFFFF;
  for (Integer y = y0; y < rows; ++y) {
    const uint8_t* s = glyph->ScanLine(y);
    uint32_t* d = Row(Dst, Y + y);
    for (Integer x = x0; x < cols; ++x) {
      const uint32_t pixel = uint32_t(s[3 * x]) | uint32_t(s[3 * x + 1]) << 8 | uint32_t(s[3 * x + 2]) << 16;
      if (pixel != key) d[X + x] = pixel | 0xFF000000u;
    }
  }
}

// ----------------------------------------------------------------- glyphs

void DrawMaskGlyph(gui::TBitmap* Bmp, const win::POINT& Point, Integer Frame, Integer Mode, const TsMaskData& Mask,
                   const TParentBgInfo& BgInfo) {
  if (!Bmp || Mask.ImageCount < 1) return;
  const Integer frame = std::clamp<Integer>(Frame, 0, Mask.ImageCount - 1);
  const Integer fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
  if (fw <= 0 || fh <= 0) return;
  // An inclusive rectangle: frames 16 wide put frame 1 at columns 16 to 31 of R. Only the image
  // block is taken; the copies find the mask themselves.
  win::RECT src{Mask.R.left + fw * frame, Mask.R.top, Mask.R.left + fw * (frame + 1) - 1, Mask.R.top + fh - 1};
  win::POINT at = Point;
  // What lies at negative coordinates is cut off.
  if (at.x < 0) src.left -= at.x, at.x = 0;
  // The source edge has to move before the coordinate is set to 0, as it uses the old value: at.y
  // -3 raises src.top by 3.
  if (at.y < 0) src.top -= at.y, at.y = 0;
  if (src.left > src.right || src.top > src.bottom) return;
  const win::RECT dst{at.x, at.y, at.x + src.right - src.left, at.y + src.bottom - src.top};
  if (Mask.Bmp) {
    // A bitmap smaller than the entry's rectangle paints nothing. On this path an entry without
    // mask rows ends up as a plain keyed copy whatever Mode is, while from the master bitmap a
    // Mode other than 1 blends it at one half.
    if (Mask.Bmp->Width() >= Mask.R.right && Mask.Bmp->Height() >= Mask.R.bottom)
      DrawMaskedGlyph(dst, src, Bmp, Mask.Bmp.get(), Integer(gui::clFuchsia), Mode, Mask);
    return;
  }
  gui::TBitmap* master = SourceOf(Mask);
  if (!master) return;
  if (Mask.MaskRows > 0)
    DrawMaskedGlyph(dst, src, Bmp, master, Integer(gui::clFuchsia), Mode, Mask);
  else if (Mode == 1)
    CopyKeyedWithParent(Bmp, master, at.x, at.y, src, Integer(gui::clFuchsia), BgInfo, true);
  else
    BlendRectKeyed(Bmp, at.x, at.y, master, src, 0.5, Integer(gui::clFuchsia));
}

// Both rectangles are inclusive. Without mask rows this is a keyed copy; otherwise each pixel is
// blended by its mask and the destination's top byte is raised to match the coverage.
void DrawMaskedGlyph(const win::RECT& DstRect, const win::RECT& SrcRect, gui::TBitmap* Dst, gui::TBitmap* Src,
                     Integer KeyColor, Integer Mode, const TsMaskData& Mask) {
  if (!Dst || !Src) return;
  if (Mask.MaskRows <= 0) {
    CopyKeyed(Dst, Src, DstRect.left, DstRect.top, SrcRect, KeyColor, EmptyBgInfo);
    return;
  }
  if (!Is32Bit(Dst) || !Is32Bit(Src)) return;
  // One block height, which is also the distance from an image row to its first mask row.
  const Integer h = (Mask.R.bottom - Mask.R.top) / (Mask.MaskRows + 1);
  Integer rows = std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top) + 1;
  Integer cols = std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left) + 1;
  rows = std::min({rows, Dst->Height() - DstRect.top, Src->Height() - h - SrcRect.top});
  cols = std::min({cols, Dst->Width() - DstRect.left, Src->Width() - SrcRect.left});
  // The masked path does not shift negative corners into range; the caller has to clip them first,
  // as DrawMaskGlyph does for the destination.
  if (DstRect.left < 0 || DstRect.top < 0 || SrcRect.left < 0 || SrcRect.top < 0) return;
  if (rows <= 0 || cols <= 0) return;
  rtl::TOwnedPtr<gui::TBitmap> copy;
  Src = SourceApart(Dst, Src, copy);
  const uint32_t key = ExchangeRedBlue(uint32_t(KeyColor));
  // Modes other than 1 raise the mask by 100, so more of the destination shows through. With d
  // 200, s 100 and mask 0 the result is (200 * 100 + 100 * 156) >> 8 = 139 instead of 100.
  const Integer lift = Mode == 1 ? 0 : 100;
  for (Integer y = 0; y < rows; ++y) {
    const uint32_t* s = Row(Src, SrcRect.top + y) + SrcRect.left;
    const uint32_t* m = Row(Src, SrcRect.top + y + h) + SrcRect.left;
    uint32_t* d = Row(Dst, DstRect.top + y) + DstRect.left;
    for (Integer x = 0; x < cols; ++x) {
      const uint32_t red = (m[x] >> 16) & 0xFF;
      // Red stands for the whole mask pixel in this test and in the top byte below: 255 there
      // means the destination shows unchanged.
      if (s[x] == key || red == 255) continue;
      uint32_t out = 0;
      for (int c = 0; c < 24; c += 8) {
        const uint32_t mc = std::min<uint32_t>(((m[x] >> c) & 0xFF) + uint32_t(lift), 255);
        const uint32_t value = (((d[x] >> c) & 0xFF) * mc + ((s[x] >> c) & 0xFF) * (256 - mc)) >> 8;
        out |= uint32_t(LimitToByte(Integer(value))) << c;
      }
      const uint32_t a = d[x] >> 24;
      // The new top byte adds the glyph's coverage to what was there, using the mask before the
      // lift. With a 100 and red 55 it is 100 + 200 * 155 / 255 = 221; a value of 255 stays 255.
      d[x] = out | (a + (255 - red) * (255 - a) / 255) << 24;
    }
  }
}

void DrawStateGlyph(gui::TBitmap* Glyph, gui::TBitmap* Dst, const win::RECT& R, Integer FrameCount, bool Enabled,
                    Integer DisabledFlags, Integer State, Integer BlendPercent, bool Down, Integer) {
  if (!Glyph || Glyph->Empty() || !Dst) return;
  const bool fourBit = Glyph->PixelFormat() == gui::pf4bit;
  auto glyph = rtl::CreateOwned<gui::TBitmap>();
  // All work is done on a 32-bit copy, so greying does not touch the caller's glyph and the key
  // can be read straight from its pixels. The 4-bit test above therefore has to ask the original.
  glyph->Assign(Glyph);
  glyph->SetPixelFormat(gui::pf32bit);
  const double factor = BlendPercent / 100.0;
  const Integer height = glyph->Height();
  // The transparent colour is whatever the glyph has in its bottom row at column X.
  const auto keyAt = [&](Integer X) { return Integer(ExchangeRedBlue(Row(glyph.get(), height - 1)[X]) & 0xFFFFFF); };
  if (FrameCount <= 1) {
    const Integer whole = glyph->Width() - 1;
    if (Enabled) {
      if (State == 0 && BlendPercent > 0)
        BlendRectKeyed(Dst, R.left, R.top, glyph.get(), win::RECT{0, 0, whole, height - 1}, factor,
                       Integer(gui::clFuchsia));
      else
        CopyGlyphKeyed(Dst, glyph.get(), R.left, R.top, keyAt(0));
      return;
    }
    // Greying comes before keyAt, so the key is read from the copy as it stands after that change.
    if ((DisabledFlags & 2) != 0) GrayscaleBitmap(glyph.get());
    if ((DisabledFlags & 1) != 0)
      BlendRectKeyed(Dst, R.left, R.top, glyph.get(), win::RECT{0, 0, whole, height - 1}, 0.5, keyAt(0));
    else
      CopyGlyphKeyed(Dst, glyph.get(), R.left, R.top, keyAt(0));
    return;
  }
  const Integer fw = glyph->Width() / FrameCount;
  // Disabled glyphs and state 0 use frame 0.
  Integer frame = 0;
  if (Enabled && State != 0) {
    const bool first = fourBit || StateGlyphsFromFirstFrame;
    if (State == 1) {
      frame = first ? 0 : 1;
    } else if (State == 2) {
      frame = 2 + (Down ? 1 : 0);
      // State 2 wants frame 2, or 3 when down. A glyph of three frames has no frame 3, so a
      // pressed one falls back to frame 1, or to frame 0 under the first-frame rule.
      if (frame >= FrameCount) frame = first ? 0 : std::min<Integer>(1, FrameCount - 1);
    } else {
      return;
    }
  }
  const win::RECT src{fw * frame, 0, fw * (frame + 1) - 1, height - 1};
  if (!Enabled && State == 0 && BlendPercent > 0) {
    BlendRectKeyed(Dst, R.left, R.top, glyph.get(), src, factor, Integer(gui::clFuchsia));
    return;
  }
  // An enabled glyph takes its key from the chosen frame's own bottom-left pixel, so frames may
  // have different background colours.
  CopyKeyed(Dst, glyph.get(), R.left, R.top, src, Enabled ? keyAt(src.left) : keyAt(0), EmptyBgInfo);
}

// ------------------------------------------------------- nine-part copies

void StretchNinePart(gui::TBitmap* Dst, gui::TBitmap* Src, const win::RECT& DstRect, const win::RECT& SrcRect,
                     const win::RECT& Borders, const win::RECT& CornerLimits, const win::RECT& SideModes,
                     Integer CenterMode, bool PaintCenter) {
  if (!Dst || !Src) return;
  // The pieces' edges are sums of the rectangles' sides and the borders: a
  // rectangle beyond 2^29 from the origin paints nothing, and borders are
  // held within that reach, so no sum leaves int.
  constexpr Integer kReach = Integer(1) << 29;
  win::RECT inReach{};
  // Only the answers count; the moved rectangle is not used further.
  if (!MovedWithinReach(DstRect, 0, 0, inReach) || !MovedWithinReach(SrcRect, 0, 0, inReach)) return;
  // Parts laid over their own source would read parts already laid.
  rtl::TOwnedPtr<gui::TBitmap> copy;
  Src = SourceApart(Dst, Src, copy);
  // Negative borders or limits would lay pieces outside the destination
  // rectangle.
  const Integer bl = std::clamp<Integer>(Borders.left, 0, kReach), bt = std::clamp<Integer>(Borders.top, 0, kReach);
  const Integer br = std::clamp<Integer>(Borders.right, 0, kReach), bb = std::clamp<Integer>(Borders.bottom, 0, kReach);
  const Integer dl = std::clamp<Integer>(CornerLimits.left, 0, bl), dt = std::clamp<Integer>(CornerLimits.top, 0, bt);
  // A limit is held between 0 and its border: a larger one makes a full rectangular corner, and 0
  // removes that arm of the corner.
  const Integer dr = std::clamp<Integer>(CornerLimits.right, 0, br),
                db = std::clamp<Integer>(CornerLimits.bottom, 0, bb);
  const win::RECT& d = DstRect;
  const win::RECT& s = SrcRect;
  const Integer sw = s.right - s.left, sh = s.bottom - s.top;
  // The corners, L-shaped where a limit is below the border.
  CopyBitmapRect(Dst, Piece(d.left, d.top, bl, dt), Src, s.left, s.top);
  // With a border of 10 by 10 and limits of 4 wide and 3 high, the corner is a strip 10 wide and 3
  // high, then one 4 wide and 7 high below it. The inner 6 by 7 pixels are left for what is
  // already there.
  if (dt != bt) CopyBitmapRect(Dst, Piece(d.left, d.top + dt, dl, bt - dt), Src, s.left, s.top + dt);
  CopyBitmapRect(Dst, Piece(d.left, d.bottom - db, bl, db), Src, s.left, s.bottom - db);
  if (db != bb) CopyBitmapRect(Dst, Piece(d.left, d.bottom - bb, dl, bb - db), Src, s.left, s.bottom - bb);
  CopyBitmapRect(Dst, Piece(d.right - br, d.top, br, dt), Src, s.right - br, s.top);
  if (dt != bt) CopyBitmapRect(Dst, Piece(d.right - dr, d.top + dt, dr, bt - dt), Src, s.right - dr, s.top + dt);
  CopyBitmapRect(Dst, Piece(d.right - br, d.bottom - db, br, db), Src, s.right - br, s.bottom - db);
  if (db != bb) CopyBitmapRect(Dst, Piece(d.right - dr, d.bottom - bb, dr, bb - db), Src, s.right - dr, s.bottom - bb);

  // The source middle between the borders: a source 30 wide with borders 10 and 10 leaves 10, and
  // borders that overlap leave 0 rather than a negative size.
  const Integer cx = std::max(0, sw - br - bl), cy = std::max(0, sh - bb - bt);
  // SideModes carries one mode per side, not coordinates: 1 stretches, 0 tiles, and another value
  // leaves that side unpainted.
  const auto side = [&](Integer Mode, const win::RECT& To, const win::RECT& From) {
    if (Mode == 1)
      StretchBitmapRect(Dst, To, Src, From);
    else if (Mode == 0)
      TileBitmapRect(Dst, To, Src, From);
  };
  // Sides run between the full borders but are only as thick as the corner limits, so they line up
  // with the arms of the corners.
  side(SideModes.left, win::RECT{d.left, d.top + bt, d.left + dl, d.bottom - bb}, Piece(s.left, s.top + bt, dl, cy));
  side(SideModes.top, win::RECT{d.left + bl, d.top, d.right - br, d.top + dt}, Piece(s.left + bl, s.top, cx, dt));
  side(SideModes.right, win::RECT{d.right - dr, d.top + bt, d.right, d.bottom - bb},
       Piece(s.right - dr, s.top + bt, dr, cy));
  side(SideModes.bottom, win::RECT{d.left + bl, d.bottom - db, d.right - br, d.bottom},
       Piece(s.left + bl, s.bottom - db, cx, db));
  // Tiling is tried only with a source middle of at least one pixel each way; stretching is passed
  // on without that test.
  if (PaintCenter && (CenterMode == 1 || (CenterMode == 0 && cx > 0 && cy > 0)))
    side(CenterMode, win::RECT{d.left + bl, d.top + bt, d.right - br, d.bottom - bb}, Piece(s.left + bl, s.top + bt, cx, cy));
}

// ------------------------------------------------------ region corners

void AddMaskCornerRects(TAOR& List, Integer Width, const TsMaskData& Mask, Integer YOffset, bool Bottom) {
  // Appends one-pixel-high rectangles for the runs of key pixels in the two top or two bottom
  // corners of the first frame, placed as they fall on an area Width wide. Entries already in List
  // stay.
  gui::TBitmap* src = SourceOf(Mask);
  if (!src || !Is32Bit(src) || Mask.MaskRows < 0) return;
  const Integer rowsTall = Bottom ? Mask.BorderBottom : Mask.BorderTop;
  // The end of the image block, above the mask rows: R from 0 to 40 with one mask row gives 20,
  // and a bottom border of 5 then starts at row 15.
  const Integer blockBottom = Mask.R.top + (Mask.R.bottom - Mask.R.top) / (Mask.MaskRows + 1);
  const Integer first = Bottom ? blockBottom - rowsTall : Mask.R.top;
  if (rowsTall <= 0 || first < 0 || first + rowsTall > src->Height()) return;
  const Integer fw = MaskFrameWidth(Mask);
  const auto runs = [&](Integer From, Integer Count, Integer Shift, Integer Y, const uint32_t* Pixels) {
    const Integer to = std::min(From + Count, src->Width());
    // Six pixels whose first, second and fifth are key give the half-open runs 0 to 2 and 4 to 5.
    // The inner loop tests the limit before reading, so a run that reaches the border's edge ends
    // there.
    for (Integer x = std::max(From, 0); x < to;) {
      if (Pixels[x] != clKeyPixel) {
        ++x;
        continue;
      }
      const Integer start = x;
      while (x < to && Pixels[x] == clKeyPixel) ++x;
      List.push_back(win::RECT{start - Mask.R.left + Shift, YOffset + Y, x - Mask.R.left + Shift, YOffset + Y + 1});
    }
  };
  for (Integer y = 0; y < rowsTall; ++y) {
    const uint32_t* row = Row(src, first + y);
    runs(Mask.R.left, Mask.BorderLeft, 0, y, row);
    // The right corner is moved by the difference between the painted and the frame width: with
    // frames 20 wide and Width 100, source column 18 becomes 98.
    runs(Mask.R.left + fw - Mask.BorderRight, Mask.BorderRight, Width - fw, y, row);
  }
}

}  // namespace skin
