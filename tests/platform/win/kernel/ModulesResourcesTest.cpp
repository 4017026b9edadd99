// Modules over the in-process registry, and resources embedded at build
// time or made by other tools (ImageMagick's icons, cursors and bitmaps).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/user/Cursors.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/controls/InitCommonControls.h"
#include "platform/win/kernel/Modules.h"
#include "platform/win/user/Painting.h"
#include "platform/win/kernel/Resources.h"
#include "platform/win/user/ScrollBars.h"

namespace platform_tests {
void RegisterTestResources();
}

namespace {

using namespace win;

TEST(ModulesTest, DefaultsFakesAndAbsentModules) {
  struct TCase {
    const char* Name;
    bool Present;
  };
  for (const TCase& c : {TCase{"user32.dll", true}, TCase{"USER32", true}, TCase{"kernel32.dll", true},
                         TCase{"msimg32.dll", true}, TCase{"comctl32.dll", true}, TCase{"shell32.dll", true},
                         TCase{"SHFolder.dll", true}, TCase{"UxTheme.dll", false}, TCase{"dwmapi.dll", false}})
    EXPECT_EQ(LoadLibraryA(c.Name) != nullptr, c.Present) << c.Name;
  HMODULE user = LoadLibraryA("user32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user, "GetScrollBarInfo")),
            reinterpret_cast<void*>(&GetScrollBarInfo));
  EXPECT_EQ(GetProcAddress(user, "NoSuchFunction"), nullptr);
  // The skin engine looks its triangle gradients up at start-up.
  HMODULE img = LoadLibraryA("msimg32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(img, "GradientFill")), reinterpret_cast<void*>(&GradientFill));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(img, "AlphaBlend")), reinterpret_cast<void*>(&AlphaBlend));
  EXPECT_EQ(GetModuleHandleA("User32.DLL"), user);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("comctl32.dll"), "InitCommonControls")),
            reinterpret_cast<void*>(&InitCommonControls));
  DWORD ms = 0;
  ASSERT_TRUE(GetModuleVersion("shell32.dll", &ms, nullptr));
  EXPECT_EQ(ms >> 16, 6u);

  // A test's fake theme library, and its removal.
  static int gCalls;
  gCalls = 0;
  BOOL (*isThemeActive)() = [] { return ++gCalls, TRUE; };
  RegisterModuleExport("UxTheme.dll", "IsThemeActive", isThemeActive);
  HMODULE theme = LoadLibraryA("uxtheme");
  ASSERT_TRUE(theme);
  auto fn = reinterpret_cast<BOOL (*)()>(GetProcAddress(theme, "IsThemeActive"));
  ASSERT_TRUE(fn);
  EXPECT_TRUE(fn());
  EXPECT_EQ(gCalls, 1);
  UnregisterModule("UxTheme.dll");
  EXPECT_EQ(LoadLibraryA("UxTheme.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(theme, "IsThemeActive"), nullptr);  // the old handle resolves nothing
  EXPECT_TRUE(GetModuleHandleA(nullptr));
}

TEST(ResourcesTest, EmbeddedStringsAndData) {
  platform_tests::RegisterTestResources();
  char buf[32];
  EXPECT_EQ(LoadStringA(nullptr, 100, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Hello");
  LoadStringA(nullptr, 101, buf, sizeof buf);
  EXPECT_STREQ(buf, "Two\nlines");
  EXPECT_EQ(LoadStringA(nullptr, 100, buf, 3), 2);  // truncated
  EXPECT_STREQ(buf, "He");
  EXPECT_EQ(LoadStringA(nullptr, 99, buf, sizeof buf), 0);
  EXPECT_EQ(LoadStringA(nullptr, 65535, buf, sizeof buf), 4);
  HRSRC r = FindResourceA(nullptr, "blob", RT_RCDATA);
  ASSERT_TRUE(r);
  ASSERT_EQ(SizeofResource(nullptr, r), 9u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, r)), "raw bytes", 9), 0);
  EXPECT_EQ(FindResourceA(nullptr, "blob", RT_BITMAP), nullptr);
}

// A string table's lines end in LF, CR LF or CR alike, the last one with
// its end or without.
TEST(ResourcesTest, StringTablesOfEveryLineEnd) {
  for (const char* end : {"\n", "\r\n", "\r"})
    for (const bool lastEnded : {true, false}) {
      const std::string e = end;
      // An id past 16 bits is no string's, whatever it would wrap round to.
      const std::string text = "# a comment" + e + "50001=One" + e + e + "4295017301=Wrapped" + e +
                               "50002=Two\\nlines" + e + "50003=Last" + (lastEnded ? e : std::string());
      const TEmbeddedResource file{"STRINGS", "ends", reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size()};
      RegisterEmbeddedResources(&file, 1);
      char buf[32];
      const std::string label = std::to_string(int(end[0])) + (lastEnded ? " ended" : "");
      EXPECT_EQ(LoadStringA(nullptr, 50001, buf, sizeof buf), 3) << label;
      EXPECT_STREQ(buf, "One") << label;
      LoadStringA(nullptr, 50002, buf, sizeof buf);
      EXPECT_STREQ(buf, "Two\nlines") << label;
      EXPECT_EQ(LoadStringA(nullptr, 50003, buf, sizeof buf), 4) << label;
      EXPECT_EQ(LoadStringA(nullptr, 50005, buf, sizeof buf), 0) << label;
      // The next table has them again.
      const std::string none = "50001=\n50002=\n50003=\n";
      const TEmbeddedResource empty{"STRINGS", "ends", reinterpret_cast<const unsigned char*>(none.data()),
                                    none.size()};
      RegisterEmbeddedResources(&empty, 1);
      EXPECT_EQ(LoadStringA(nullptr, 50001, buf, sizeof buf), 0) << label;
    }
}

// Makes a file with ImageMagick and returns its bytes.
std::vector<unsigned char> MakeWithImageMagick(const std::string& args, const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / ("tesselor-res-" + std::to_string(getpid()) + "-" + name);
  const std::string cmd = "convert " + args + " " + path.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "ImageMagick's convert is missing: install the Debian package imagemagick";
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

TEST(ResourcesTest, IconsCursorsAndBitmapsFromImageMagickFiles) {
  static const std::vector<unsigned char> ico =
      MakeWithImageMagick("-size 16x16 xc:red -size 32x32 xc:blue -alpha on", "a.ico");
  static const std::vector<unsigned char> bmp = MakeWithImageMagick("-size 5x3 xc:lime -type truecolor", "b.bmp");
  ASSERT_FALSE(ico.empty());
  ASSERT_FALSE(bmp.empty());
  const TEmbeddedResource files[] = {
      {"ICO", "MAINICON", ico.data(), ico.size()},
      {"BMP", "2100", bmp.data(), bmp.size()},
  };
  RegisterEmbeddedResources(files, 2);
  // The 32-pixel image is picked for the default size, the 16-pixel one when asked.
  HICON big = LoadIconA(MainInstance(), "MainIcon");
  const TIconImage* image = IconImage(big);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, 32);
  EXPECT_EQ(image->Pixels[0] & 0x00FFFFFF, 0x0000FFu);
  EXPECT_EQ(image->Pixels[0] >> 24, 0xFFu);
  HICON small = static_cast<HICON>(LoadImageA(MainInstance(), "MAINICON", IMAGE_ICON, 16, 16, 0));
  ASSERT_TRUE(IconImage(small));
  EXPECT_EQ(IconImage(small)->Width, 16);
  EXPECT_EQ(IconImage(small)->Pixels[5] & 0x00FFFFFF, 0xFF0000u);
  // Drawn with its transparency onto a DC.
  HDC mem = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 20, 20);  // colour, as the screen
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, canvas);
  EXPECT_TRUE(DrawIconEx(mem, 2, 2, small, 0, 0, 0, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), DI_NORMAL));
  EXPECT_EQ(GetPixel(mem, 10, 10), RGB(255, 0, 0));
  SelectObject(mem, old);
  DeleteObject(canvas);
  DeleteDC(mem);
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_EQ(LoadIconA(MainInstance(), "MAINICON"), big);  // shared
  // A bitmap resource is the file without its 14-byte header, found by number.
  HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(2100), RT_BITMAP);
  ASSERT_TRUE(r);
  EXPECT_EQ(SizeofResource(nullptr, r), bmp.size() - 14);
  const auto* header = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
  EXPECT_EQ(header[4], 5);  // biWidth
  EXPECT_EQ(FindResourceA(nullptr, "#2100", RT_BITMAP), r);
  // Standard shapes need no resources.
  EXPECT_TRUE(IconImage(LoadCursorA(nullptr, IDC_SIZEWE)));
  EXPECT_EQ(IconImage(LoadCursorA(nullptr, IDC_HAND))->StandardId, 32649);
}

TEST(ResourcesTest, CursorFilesKeepTheirHotspot) {
  // A 16 x 16 two-colour cursor with its hotspot at (3, 5), written byte by byte.
  std::vector<unsigned char> cur = {0, 0, 2, 0, 1, 0,                              // directory
                                    16, 16, 2, 0, 3, 0, 5, 0};                      // entry: size, colours, hotspot
  const uint32_t bytes = 40 + 8 + 16 * 4 + 16 * 4;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) cur.push_back(uint8_t(v >> (8 * i)));
  };
  put32(bytes);
  put32(22);
  put32(40);
  put32(16);
  put32(32);                                        // XOR + AND heights
  cur.insert(cur.end(), {1, 0, 1, 0});               // planes, 1 bit
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0x00000000);                                // black
  put32(0x00FFFFFF);                                // white
  for (int row = 0; row < 16; ++row) put32(row == 15 ? 0x000000FF : 0);  // XOR: top row starts white
  for (int row = 0; row < 16; ++row) put32(row < 8 ? 0xFFFFFFFF : 0);    // AND: bottom half transparent
  const TEmbeddedResource file{"CUR", "POINTER", cur.data(), cur.size()};
  RegisterEmbeddedResources(&file, 1);
  HCURSOR c = LoadCursorA(MainInstance(), "POINTER");
  const TIconImage* image = IconImage(c);
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->IsIcon);
  EXPECT_EQ(image->Hotspot, (POINT{3, 5}));
  EXPECT_EQ(image->Pixels[0], 0xFFFFFFFFu);              // top-left: white, opaque
  EXPECT_EQ(image->Pixels[15 * 16] >> 24, 0u);           // bottom rows transparent
}

}  // namespace
