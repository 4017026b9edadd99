// Icons made from bitmaps and taken apart again, image-list icons, and the
// shell's icon of the program file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/win/dialogs/Shell.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/ImageList.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/Cursors.h"
#include "support/ExternalTool.h"

using namespace win;

namespace {

// The bitmap's pixels as 0xAARRGGBB words, top-down.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int w, int h) {
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(h), out.data(), &bi, DIB_RGB_COLORS), h);
  DeleteDC(dc);
  return out;
}

// A 4 x 2 device bitmap: the left half red, the right half blue.
HBITMAP RedBlue() {
  HBITMAP bmp = CreateBitmap(4, 2, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  const RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &left, red);
  FillRect(dc, &right, blue);
  DeleteObject(red);
  DeleteObject(blue);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

}  // namespace

TEST(IconInfo, IconsFromBitmapsKeepTheirMaskAndComeApartAgain) {
  // A mask with column 0 transparent (set) and the rest shown.
  const uint8_t maskRows[2][2] = {{0x80, 0}, {0x80, 0}};
  ICONINFO made;
  made.hbmColor = RedBlue();
  made.hbmMask = CreateBitmap(4, 2, 1, 1, maskRows);
  HICON icon = CreateIconIndirect(&made);
  ASSERT_NE(icon, nullptr);
  const TIconImage* image = IconImage(icon);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width, 4);
  EXPECT_EQ(image->Pixels[0], 0x00FF0000u);  // masked: alpha 0
  EXPECT_EQ(image->Pixels[1], 0xFFFF0000u);
  EXPECT_EQ(image->Pixels[7], 0xFF0000FFu);

  ICONINFO back;
  ASSERT_TRUE(GetIconInfo(icon, &back));
  EXPECT_TRUE(back.fIcon);
  EXPECT_EQ(Pixels(back.hbmColor, 4, 2), image->Pixels);  // alpha kept
  const std::vector<uint32_t> mask = Pixels(back.hbmMask, 4, 2);
  EXPECT_EQ(mask[0] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(mask[1] & 0xFFFFFF, 0u);
  // A colour bitmap with alpha of its own is taken as it is.
  HICON again = CreateIconIndirect(&back);
  EXPECT_EQ(IconImage(again)->Pixels, image->Pixels);
  for (HBITMAP b : {made.hbmColor, made.hbmMask, back.hbmColor, back.hbmMask}) DeleteObject(b);
  DestroyIcon(again);
  DestroyIcon(icon);
  EXPECT_FALSE(GetIconInfo(icon, &back));
}

TEST(IconInfo, ImageListIconsCarryTheImageAndItsMask) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 2, 0);
  HBITMAP strip = RedBlue();
  ASSERT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 0)), 0);  // red is transparent
  HIMAGELIST plain = ImageList_Create(2, 2, ILC_COLOR32, 2, 0);
  ASSERT_EQ(ImageList_Add(plain, strip, nullptr), 0);
  DeleteObject(strip);

  HICON first = ImageList_GetIcon(list, 0, ILD_NORMAL), second = ImageList_GetIcon(list, 1, ILD_NORMAL);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(IconImage(first)->Width, 2);
  EXPECT_EQ(IconImage(first)->Pixels[0] >> 24, 0u);
  EXPECT_EQ(IconImage(second)->Pixels, std::vector<uint32_t>(4, 0xFF0000FFu));
  // Without masks every pixel shows.
  HICON solid = ImageList_GetIcon(plain, 0, ILD_NORMAL);
  EXPECT_EQ(IconImage(solid)->Pixels, std::vector<uint32_t>(4, 0xFFFF0000u));
  EXPECT_EQ(ImageList_GetIcon(list, 2, ILD_NORMAL), nullptr);
  for (HICON i : {first, second, solid}) DestroyIcon(i);
  ImageList_Destroy(list);
  ImageList_Destroy(plain);
}

TEST(IconInfo, TheShellGivesTheProgramFileItsIconResourceAndNothingElse) {
  char program[4096];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  testsupport::ScratchFolder dir;
  const std::string ico = dir / "app.ico", other = dir / "other.txt";
  ASSERT_TRUE(testsupport::RunTool("convert", "imagemagick", "-size 16x16 xc:red -size 32x32 xc:blue " + ico));
  testsupport::WriteFileBytes(other, "x");
  // The table keeps pointers to embedded data, so it lives as long as the
  // process; the icon sorts before any other of the tests.
  static const std::string bytes = testsupport::ReadFileBytes(ico);
  const TEmbeddedResource files[] = {
      {"ICO", "AAAPPICON", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}};
  RegisterEmbeddedResources(files, 1);
  SHFILEINFOA info;
  ASSERT_NE(SHGetFileInfoA(program, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 0u);
  ASSERT_NE(IconImage(info.hIcon), nullptr);
  EXPECT_EQ(IconImage(info.hIcon)->Width, 16);
  EXPECT_EQ(IconImage(info.hIcon)->Pixels[0] & 0xFFFFFF, 0xFF0000u);
  DestroyIcon(info.hIcon);
  ASSERT_NE(SHGetFileInfoA(program, 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON), 0u);
  EXPECT_EQ(IconImage(info.hIcon)->Width, 32);
  DestroyIcon(info.hIcon);

  SHFILEINFOA none;
  EXPECT_EQ(SHGetFileInfoA(other.c_str(), 0, &none, sizeof none, SHGFI_ICON), 0u);
  EXPECT_EQ(SHGetFileInfoA((dir / "missing").c_str(), 0, &none, sizeof none, SHGFI_ICON), 0u);
  EXPECT_EQ(SHGetFileInfoA(program, 0, &none, sizeof none, 0), 0u);  // nothing but icons
  EXPECT_EQ(none.hIcon, nullptr);
}
