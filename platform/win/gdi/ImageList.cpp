/*
 * Keeps lists of equal-sized images as strips in GDI bitmaps and draws single cells from them. A
 * handle is the address of its list, and the public calls look it up in a shared set of live lists
 * before using it. Changing the number of images goes through Resize, which builds new bitmaps and
 * carries the old images over; Store then fills slots that Resize has already made. Drawing
 * combines the image strip with the mask strip through temporary memory DCs.
 */
#include "platform/win/gdi/ImageList.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/SysColors.h"

namespace win {

// Image i occupies columns i * Cx up to (i + 1) * Cx in both bitmaps. The list owns both, and they
// are replaced together whenever Count changes through Resize.
struct HIMAGELIST__ {
  int Cx = 0, Cy = 0;
  UINT Flags = 0;
  int Count = 0;
  // CLR_NONE means no background fill, so a masked list draws transparently by default.
  COLORREF Bk = CLR_NONE;
  HBITMAP Image = nullptr;  // Count images side by side
  HBITMAP Mask = nullptr;   // with ILC_MASK
};

namespace {

// Guards the set of live handles, not the fields of a list.
std::mutex gLock;
std::unordered_set<HIMAGELIST>& Lists() {
  // Allocated and not deleted, so the set stays usable while other statics are destroyed at exit.
  static auto* s = new std::unordered_set<HIMAGELIST>;
  return *s;
}

HIMAGELIST Valid(HIMAGELIST h) {
  std::lock_guard<std::mutex> lock(gLock);
  // The handle is compared by value and not dereferenced, so one that was destroyed can be looked
  // up too.
  return h && Lists().count(h) ? h : nullptr;
}

// A memory DC with a bitmap selected, released at scope end.
struct MemDC {
  // DC must stay declared before Old, because members are initialised in this order and Old's
  // initialiser uses DC.
  HDC DC;
  HGDIOBJ Old;
  explicit MemDC(HBITMAP bmp) : DC(CreateCompatibleDC(nullptr)), Old(SelectObject(DC, bmp)) {}
  ~MemDC() {
    // Selecting the old bitmap back frees ours, which can then be deleted or selected into another
    // DC.
    SelectObject(DC, Old);
    DeleteDC(DC);
  }
};

// Resizes the list's bitmaps to hold `count` images, keeping the first ones.
void Resize(HIMAGELIST l, int count) {
  // An empty list still gets bitmaps one cell wide, so Image is there to select even when Count is
  // 0.
  const int w = std::max(1, count) * l->Cx;
  HBITMAP image = CreateBitmap(w, l->Cy, 1, 32, nullptr);
  HBITMAP mask = (l->Flags & ILC_MASK) ? CreateBitmap(w, l->Cy, 1, 1, nullptr) : nullptr;
  // Going from 5 images to 3 keeps 3; going from 3 to 5 also keeps 3 and leaves the last two as
  // new.
  const int keep = std::min(count, l->Count);
  if (mask) {
    // New images are fully transparent until set.
    MemDC m(mask);
    PatBlt(m.DC, 0, 0, w, l->Cy, WHITENESS);
  }
  if (l->Image && keep > 0) {
    MemDC from(l->Image), to(image);
    BitBlt(to.DC, 0, 0, keep * l->Cx, l->Cy, from.DC, 0, 0, SRCCOPY);
    if (mask && l->Mask) {
      MemDC mf(l->Mask), mt(mask);
      BitBlt(mt.DC, 0, 0, keep * l->Cx, l->Cy, mf.DC, 0, 0, SRCCOPY);
    }
  }
  // The old bitmaps go only after the copying DCs above have closed. Handles obtained earlier from
  // ImageList_GetImageInfo end here as well.
  if (l->Image) DeleteObject(l->Image);
  if (l->Mask) DeleteObject(l->Mask);
  l->Image = image;
  l->Mask = mask;
  l->Count = count;
}

// Copies images from a bitmap (and mask) into slots starting at `at`.
void Store(HIMAGELIST l, int at, int n, HBITMAP image, HBITMAP mask) {
  // Slots at to at + n - 1 must already exist. The source is read from its left edge: at = 3, n =
  // 2 and Cx = 16 fill columns 48 to 79.
  MemDC src(image), dst(l->Image);
  BitBlt(dst.DC, at * l->Cx, 0, n * l->Cx, l->Cy, src.DC, 0, 0, SRCCOPY);
  if (!l->Mask) return;
  MemDC m(l->Mask);
  if (mask) {
    MemDC ms(mask);
    BitBlt(m.DC, at * l->Cx, 0, n * l->Cx, l->Cy, ms.DC, 0, 0, SRCCOPY);
  } else {
    PatBlt(m.DC, at * l->Cx, 0, n * l->Cx, l->Cy, BLACKNESS);  // opaque
  }
}

int ImagesIn(HIMAGELIST l, HBITMAP image) {
  BITMAP bm;
  if (!GetObject(image, sizeof bm, &bm)) return 0;
  // Whole images only: a bitmap 70 wide with Cx = 16 holds 4, and its last 6 columns are ignored.
  return l->Cx > 0 ? bm.bmWidth / l->Cx : 0;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new HIMAGELIST__;
  l->Cx = cx;
  l->Cy = cy;
  l->Flags = flags;
  // The bitmaps are made before the handle enters the set, so a list that passes Valid has been
  // through Resize.
  Resize(l, 0);
  std::lock_guard<std::mutex> lock(gLock);
  Lists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  HIMAGELIST l = Valid(list);
  if (!l) return FALSE;
  {
    // Valid has released gLock by now; the mutex is not recursive, so calling Valid inside this
    // block would deadlock.
    std::lock_guard<std::mutex> lock(gLock);
    Lists().erase(l);
  }
  DeleteObject(l->Image);
  if (l->Mask) DeleteObject(l->Mask);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  HIMAGELIST l = Valid(list);
  return l ? l->Count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  HIMAGELIST l = Valid(list);
  // Tested while still unsigned, so a negative number passed as the count is refused too.
  if (!l || count > 100000) return FALSE;
  Resize(l, int(count));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  HIMAGELIST l = Valid(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->Cx;
  *cy = l->Cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
  HIMAGELIST l = Valid(list);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  l->Cx = cx;
  l->Cy = cy;
  // Count is cleared first so that Resize copies nothing: the old strip was laid out with the old
  // cell size.
  l->Count = 0;
  Resize(l, 0);
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  HIMAGELIST l = Valid(list);
  if (!l) return -1;
  const int n = ImagesIn(l, image);
  if (n <= 0) return -1;
  // Read before Resize changes Count; it is both the first new slot and the answer.
  const int at = l->Count;
  Resize(l, at + n);
  Store(l, at, n, image, mask);
  return at;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key) {
  HIMAGELIST l = Valid(list);
  if (!l) return -1;
  const int n = ImagesIn(l, image);
  if (n <= 0) return -1;
  const int at = l->Count;
  Resize(l, at + n);
  Store(l, at, n, image, nullptr);
  if (!l->Mask) return at;
  // The mask: white where the image has the key colour; those pixels go black.
  MemDC img(l->Image), m(l->Mask);
  // In a blit from colour to monochrome, source pixels equal to the source DC's background colour
  // become 1 and the others 0. This must run before the key pixels are blackened, while they can
  // still be recognised.
  SetBkColor(img.DC, key & 0xFFFFFF);
  BitBlt(m.DC, at * l->Cx, 0, n * l->Cx, l->Cy, img.DC, at * l->Cx, 0, SRCCOPY);
  // From monochrome to colour, 0 bits take the destination's text colour and 1 bits its background
  // colour. ANDing with white keeps an image pixel, and ANDing with black clears a key pixel.
  SetTextColor(img.DC, 0xFFFFFF);
  SetBkColor(img.DC, 0x000000);
  BitBlt(img.DC, at * l->Cx, 0, n * l->Cx, l->Cy, m.DC, at * l->Cx, 0, SRCAND);
  return at;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  HIMAGELIST l = Valid(list);
  if (!l || index < 0 || index >= l->Count || ImagesIn(l, image) <= 0) return FALSE;
  // Just the first image of the bitmap is used, even if it holds more.
  Store(l, index, 1, image, mask);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  HIMAGELIST l = Valid(list);
  if (!l || index < -1 || index >= l->Count) return FALSE;
  if (index == -1) {
    Resize(l, 0);
    return TRUE;
  }
  // Move the later images one slot left.
  const int after = l->Count - index - 1;
  // The shift must come before Resize, which drops the last slot. Removing index 1 of 5 moves
  // slots 2 to 4 into 1 to 3, then slot 4 goes.
  if (after > 0) {
    MemDC img(l->Image);
    BitBlt(img.DC, index * l->Cx, 0, after * l->Cx, l->Cy, img.DC, (index + 1) * l->Cx, 0, SRCCOPY);
    if (l->Mask) {
      MemDC m(l->Mask);
      BitBlt(m.DC, index * l->Cx, 0, after * l->Cx, l->Cy, m.DC, (index + 1) * l->Cx, 0, SRCCOPY);
    }
  }
  Resize(l, l->Count - 1);
  return TRUE;
}

BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  HIMAGELIST l = Valid(list);
  if (!l) return CLR_NONE;
  const COLORREF old = l->Bk;
  l->Bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  HIMAGELIST l = Valid(list);
  return l ? l->Bk : CLR_NONE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  HIMAGELIST l = Valid(list);
  if (!l || index < 0 || index >= l->Count || GetObjectType(hdc) == 0) return FALSE;
  // A smaller dx or dy crops the image from its top left corner and a larger one is cut to the
  // cell size; nothing is scaled.
  const int w = dx > 0 ? std::min(dx, l->Cx) : l->Cx, h = dy > 0 ? std::min(dy, l->Cy) : l->Cy;
  const int sx = index * l->Cx;
  const COLORREF back = bk == CLR_DEFAULT ? l->Bk : bk;
  // The colours set below belong to the caller's DC, so both ways out after this point restore it.
  const int saved = SaveDC(hdc);
  // With these colours mask bits of 0 come out black and bits of 1 white when copied to a colour
  // DC.
  SetTextColor(hdc, 0x000000);
  SetBkColor(hdc, 0xFFFFFF);
  if (style & ILD_MASK) {
    if (l->Mask) {
      MemDC m(l->Mask);
      BitBlt(hdc, x, y, w, h, m.DC, sx, 0, SRCCOPY);
    } else {
      // Without a mask the whole image is opaque, which a mask shows as black.
      PatBlt(hdc, x, y, w, h, BLACKNESS);
    }
    RestoreDC(hdc, saved);
    return TRUE;
  }
  MemDC img(l->Image);
  const bool transparent = l->Mask && ((style & ILD_TRANSPARENT) || back == CLR_NONE) && !(style & ILD_IMAGE);
  if (!l->Mask || (style & ILD_IMAGE)) {
    BitBlt(hdc, x, y, w, h, img.DC, sx, 0, SRCCOPY);
  } else {
    // The background goes down first, so it shows through wherever the mask then keeps the
    // destination.
    if (!transparent) {
      HBRUSH b = CreateSolidBrush(back & 0xFFFFFF);
      const RECT r = BoxAt(x, y, w, h);
      FillRect(hdc, &r, b);
      DeleteObject(b);
    }
    // Mask 1 (transparent) keeps the destination, 0 takes the image.
    MaskBlt(hdc, x, y, w, h, img.DC, sx, 0, l->Mask, sx, 0, MAKEROP4(0x00AA0029, SRCCOPY));
  }
  if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    // Blended towards the blend colour on the image's own pixels: a
    // checker of the colour, every other pixel (50%) or every fourth (25%).
    const COLORREF blend = (fg == CLR_DEFAULT || fg == CLR_NONE) ? GetSysColor(COLOR_HIGHLIGHT) : fg;
    // Without a mask every pixel is the image's (an all-black mask).
    HBITMAP maskBmp = l->Mask ? l->Mask : CreateBitmap(l->Cx * l->Count, l->Cy, 1, 1, nullptr);
    {
      MemDC m(maskBmp);
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          // The checker is counted from the image's corner, not the DC's origin. At 50% (0,0) and
          // (1,1) are on and (1,0) is off; at 25% (0,0), (2,0) and (0,2) are on. ILD_BLEND50 wins
          // if both are given.
          const bool on = (style & ILD_BLEND50) ? ((xx + yy) & 1) == 0 : ((xx & 1) == 0 && (yy & 1) == 0);
          if (on && GetPixel(m.DC, sx + xx, yy) == 0) SetPixelV(hdc, x + xx, y + yy, blend & 0xFFFFFF);
        }
    }
    // Deletes just the temporary mask, after the inner scope has deselected it.
    if (!l->Mask) DeleteObject(maskBmp);
  }
  RestoreDC(hdc, saved);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
  HIMAGELIST l = Valid(list);
  if (!l || !info || index < 0 || index >= l->Count) return FALSE;
  info->hbmImage = l->Image;
  info->hbmMask = l->Mask;
  // The right edge is exclusive: index 2 with Cx = 16 gives 32 to 48.
  info->rcImage = RECT{index * l->Cx, 0, (index + 1) * l->Cx, l->Cy};
  return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST list) {
  HIMAGELIST l = Valid(list);
  if (!l) return nullptr;
  HIMAGELIST d = ImageList_Create(l->Cx, l->Cy, l->Flags, 0, 0);
  d->Bk = l->Bk;
  if (l->Count > 0) {
    // The copy gets its own bitmaps, so later changes to either list do not reach the other. Its
    // slots must exist before Store fills them.
    Resize(d, l->Count);
    Store(d, 0, l->Count, l->Image, l->Mask);
  }
  return d;
}

}  // namespace win
