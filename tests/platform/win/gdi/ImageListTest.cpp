#include <gtest/gtest.h>

#include "platform/win/GdiTestUtil.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"

using namespace win;
using gditest::SurfaceDC;

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0);

// A strip of n 4x4 images: image i is red with a key-colour left half when
// i is even, green and solid when odd.
HBITMAP Strip(int n) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(4 * n, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (int i = 0; i < n; ++i) {
    HBRUSH b = CreateSolidBrush(i % 2 ? kGreen : kRed);
    RECT r{4 * i, 0, 4 * i + 4, 4};
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (i % 2 == 0) {
      HBRUSH k = CreateSolidBrush(kKey);
      RECT half{4 * i, 0, 4 * i + 2, 4};
      FillRect(dc, &half, k);
      DeleteObject(k);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

}  // namespace

TEST(ImageList, AddMaskedDrawsTransparentlyAndWithBackground) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 4);
  HBITMAP strip = Strip(3);
  EXPECT_EQ(ImageList_AddMasked(il, strip, kKey), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  int cx, cy;
  ImageList_GetIconSize(il, &cx, &cy);
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);

  SurfaceDC s(10, 4, 0x0000FF);  // blue background
  const COLORREF blue = RGB(0, 0, 255);
  // Transparent: the key colour's half shows the background.
  EXPECT_TRUE(ImageList_Draw(il, 0, s.DC, 1, 0, ILD_TRANSPARENT));
  EXPECT_EQ(s.At(1, 1), blue);
  EXPECT_EQ(s.At(2, 1), blue);
  EXPECT_EQ(s.At(3, 1), kRed);
  EXPECT_EQ(s.At(4, 1), kRed);
  EXPECT_EQ(s.At(5, 1), blue);
  // Normal with a background colour: the masked half takes it.
  ImageList_SetBkColor(il, RGB(255, 255, 0));
  ImageList_Draw(il, 0, s.DC, 5, 0, ILD_NORMAL);
  EXPECT_EQ(s.At(5, 0), RGB(255, 255, 0));
  EXPECT_EQ(s.At(8, 0), kRed);
  // The mask itself: white where transparent.
  ImageList_Draw(il, 0, s.DC, 0, 0, ILD_MASK);
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(3, 0), 0u);
  // The stored image went black where the key colour was.
  IMAGEINFO info;
  ASSERT_TRUE(ImageList_GetImageInfo(il, 2, &info));
  EXPECT_EQ(info.rcImage, (RECT{8, 0, 12, 4}));
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, info.hbmImage);
  EXPECT_EQ(GetPixel(m, 8, 0), 0u);
  EXPECT_EQ(GetPixel(m, 11, 0), kRed);
  SelectObject(m, old);
  DeleteDC(m);

  // Removing shifts later images down; out-of-range indexes fail.
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  ImageList_Draw(il, 0, s.DC, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(s.At(0, 0), kGreen);
  EXPECT_FALSE(ImageList_Draw(il, 2, s.DC, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Remove(il, 5));
  EXPECT_TRUE(ImageList_Remove(il, -1));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  DeleteObject(strip);
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
}

TEST(ImageList, ExplicitMasksReplaceAndBlend) {
  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 4);
  HBITMAP strip = Strip(2);
  const uint16_t rows[4] = {0x00F0, 0x00F0, 0x0000, 0x0000};  // top half transparent
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, rows);
  EXPECT_EQ(ImageList_Add(il, strip, nullptr), 0);  // two images, opaque
  EXPECT_TRUE(ImageList_Replace(il, 1, strip, mask));
  SurfaceDC s(8, 4, 0x0000FF);
  ImageList_Draw(il, 1, s.DC, 0, 0, ILD_TRANSPARENT);  // image 0 of the strip, top half masked
  EXPECT_EQ(s.At(3, 0), RGB(0, 0, 255));
  EXPECT_EQ(s.At(0, 3), kKey);
  ImageList_Draw(il, 0, s.DC, 4, 0, ILD_TRANSPARENT);
  EXPECT_EQ(s.At(4, 0), kKey);  // opaque: no mask given
  // Blending marks every other pixel of the image in the blend colour.
  SurfaceDC b(4, 4, 0x0000FF);
  ImageList_DrawEx(il, 1, b.DC, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 0), ILD_TRANSPARENT | ILD_BLEND50);
  EXPECT_EQ(b.At(0, 2), 0u);
  EXPECT_EQ(b.At(1, 2), kKey);
  EXPECT_EQ(b.At(0, 0), RGB(0, 0, 255));  // transparent pixels stay
  // Set and get the count; changing the size empties the list.
  EXPECT_TRUE(ImageList_SetImageCount(il, 5));
  EXPECT_EQ(ImageList_GetImageCount(il), 5);
  EXPECT_TRUE(ImageList_SetIconSize(il, 8, 8));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  HIMAGELIST dup = ImageList_Duplicate(il);
  EXPECT_NE(dup, nullptr);
  ImageList_Destroy(dup);
  ImageList_Destroy(il);
  DeleteObject(mask);
  DeleteObject(strip);
}
