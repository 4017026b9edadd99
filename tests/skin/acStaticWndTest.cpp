// Static, edge, icon and link adapters with the default skin on the
// headless display: a text static's "&" kept with SS_NOPREFIX and its text
// at the right with WS_EX_RIGHT, in CHECKBOX's font colour over the
// parent's background (also with no text at all); an icon static's icon,
// or the window left alone without one; a bitmap static's bitmap cut at
// the window's size and still the static's own after the adapter went; an
// edge static's own interior inside the EDIT rim; a link drawn without
// its upper-case tags, underlined, in the message font; statics and links
// moved or disabled showing what ones made so show; the adapter each static and link of a
// dialog gets.
#include "skin/windows/acStaticWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/Static.h"
#include "platform/win/controls/SysLink.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Cursors.h"
#include "platform/win/user/SystemMetrics.h"
#include "platform/win/user/Window.h"
#include "skin/engine/sCommonData.h"
#include "skin/engine/sSkinManager.h"
#include "skin/windows/sSkinProvider.h"
#include "tests/skin/AdapterTestSupport.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skintest::At;
using skintest::TBox;

class StaticAdapterTest : public skintest::AdapterTest {
 protected:
  win::HWND AddWindow(const char* Class, const char* Text, win::DWORD Style, win::DWORD ExStyle = 0, int W = 160,
                      int H = 20) {
    return win::CreateWindowExA(ExStyle, Class, Text, win::WS_CHILD | win::WS_VISIBLE | Style, 10, 10, W, H,
                                Form.Form->Handle(), nullptr, nullptr, nullptr);
  }
  // The window painted by its adapter onto a black image.
  static skintest::TBitmapPtr Painted(win::HWND Wnd, win::UINT Msg = win::WM_PRINT) {
    win::RECT r{};
    win::GetWindowRect(Wnd, &r);
    auto image = skintest::Filled32(r.right - r.left, r.bottom - r.top, 0xFF000000);
    win::SendMessageA(Wnd, Msg, win::WPARAM(image->Canvas()->Handle()), win::PRF_CLIENT);
    return image;
  }
};

// CHECKBOX's font colour; the solid colour of the test images.
constexpr uint32_t kFontColor = 0x202020, kImageColor = 0x3366CC;

uint32_t Pixel(gui::TBitmap* Image, int X, int Y) { return At(Image, X, Y) & 0xFFFFFF; }

uint32_t ParentColor(win::HWND Wnd) {
  skin::TParentBgInfo info;
  skin::GetWindowParentBgInfo(Wnd, info);
  return skintest::Rgb(gui::TColor(info.Color));
}

TBox TextBox(gui::TBitmap* Image) {
  return skintest::ColorBox(Image, {0, 0, Image->Width(), Image->Height()}, kFontColor);
}

// A 32-bit bitmap of one colour, the caller's to delete.
win::HBITMAP SolidBitmap(int W, int H, uint32_t Rgb) { return skintest::Filled32(W, H, 0xFF000000 | Rgb)->ReleaseHandle(); }

TEST_F(StaticAdapterTest, TextStaticsPrefixesAlignmentAndBackground) {
  struct TCase {
    const char* Name;
    const char* Text;
    win::DWORD Style, ExStyle;
  };
  // Both show "A&B": once with the prefix doubled, once kept as it is.
  const TCase prefixed{"prefixed", "A&&B", 0, 0}, literal{"no prefix", "A&B", win::SS_NOPREFIX, 0};
  uint32_t parent = 0;
  auto paint = [&](const TCase& c) {
    SCOPED_TRACE(c.Name);
    const win::HWND wnd = AddWindow(win::WC_STATIC, c.Text, c.Style, c.ExStyle);
    auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
    EXPECT_TRUE(adapter->InheritsFrom(&skin::TacStaticWnd::StaticClass()));
    EXPECT_FALSE(adapter->InheritsFrom(&skin::TacIconWnd::StaticClass()));
    auto image = Painted(wnd);
    parent = ParentColor(wnd);
    adapter->Free();
    win::DestroyWindow(wnd);
    return image;
  };
  auto a = paint(prefixed), b = paint(literal);
  const TBox shownA = TextBox(a.get()), shownB = TextBox(b.get());
  ASSERT_FALSE(shownA.Empty());
  EXPECT_EQ(shownA.Right - shownA.Left, shownB.Right - shownB.Left);
  // Without SS_NOPREFIX "A&B" would lose its "&".
  auto c = paint({"prefix taken", "A&B", 0, 0});
  const TBox shownC = TextBox(c.get());
  EXPECT_LT(shownC.Right - shownC.Left, shownB.Right - shownB.Left);
  // Around the text, the parent's background (CHECKBOX is clear).
  EXPECT_EQ(Pixel(b.get(), 150, 10), parent);

  // Right-aligned text ends at the window's right edge.
  auto right = paint({"right", "Tiles", 0, win::WS_EX_RIGHT});
  const TBox atRight = TextBox(right.get());
  ASSERT_FALSE(atRight.Empty());
  EXPECT_GT(atRight.Left, 100);
  EXPECT_GE(atRight.Right, 150);
  // An empty static still shows the skin's background.
  auto empty = paint({"empty", "", 0, 0});
  EXPECT_EQ(Pixel(empty.get(), 5, 5), parent);
  EXPECT_EQ(Pixel(empty.get(), 155, 15), parent);
}

TEST_F(StaticAdapterTest, NewTextIsReadAgain) {
  const win::HWND wnd = AddWindow(win::WC_STATIC, "A", 0);
  auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
  const int before = TextBox(Painted(wnd).get()).Right;
  win::SetWindowTextA(wnd, "A much longer text");
  EXPECT_EQ(adapter->WindowText, "A much longer text");
  EXPECT_GT(TextBox(Painted(wnd).get()).Right, before + 40);
  adapter->Free();
  win::DestroyWindow(wnd);
}

TEST_F(StaticAdapterTest, IconStaticDrawsItsIconOrLeavesTheWindowAlone) {
  const win::HWND wnd = AddWindow(win::WC_STATIC, "", win::SS_ICON, 0, 40, 40);
  auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
  ASSERT_TRUE(adapter->InheritsFrom(&skin::TacIconWnd::StaticClass()));
  EXPECT_FALSE(static_cast<skin::TacIconWnd*>(adapter)->BitmapMode);
  // No icon yet: nothing is copied, the image stays as it was.
  auto image = Painted(wnd);
  EXPECT_EQ(Pixel(image.get(), 20, 20), 0u);
  // A 16 x 16 icon at the corner, the skin's background beside it.
  win::ICONINFO info;
  info.hbmColor = SolidBitmap(16, 16, kImageColor);
  info.hbmMask = win::CreateBitmap(16, 16, 1, 1, nullptr);
  const win::HICON icon = win::CreateIconIndirect(&info);
  win::DeleteObject(info.hbmColor);
  win::DeleteObject(info.hbmMask);
  win::SendMessageA(wnd, win::STM_SETICON, win::WPARAM(icon), 0);
  image = Painted(wnd);
  EXPECT_EQ(Pixel(image.get(), 2, 2), kImageColor);
  EXPECT_EQ(Pixel(image.get(), 15, 15), kImageColor);
  EXPECT_EQ(Pixel(image.get(), 30, 30), ParentColor(wnd));
  adapter->Free();
  win::DestroyWindow(wnd);
  win::DestroyIcon(icon);
}

TEST_F(StaticAdapterTest, BitmapStaticIsCutAtTheWindowAndKeepsItsBitmap) {
  const win::HWND wnd = AddWindow(win::WC_STATIC, "", win::SS_BITMAP | win::SS_REALSIZECONTROL, 0, 30, 20);
  const win::HBITMAP bitmap = SolidBitmap(80, 60, kImageColor);
  win::SendMessageA(wnd, win::STM_SETIMAGE, win::IMAGE_BITMAP, win::LPARAM(bitmap));
  win::SetWindowPos(wnd, nullptr, 10, 10, 30, 20, win::SWP_NOZORDER);
  auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
  ASSERT_TRUE(adapter->InheritsFrom(&skin::TacIconWnd::StaticClass()));
  EXPECT_TRUE(static_cast<skin::TacIconWnd*>(adapter)->BitmapMode);
  auto image = Painted(wnd);
  ASSERT_EQ(image->Width(), 30);
  EXPECT_EQ(skintest::ColorBox(image.get(), {0, 0, 30, 20}, kImageColor).Right, 30);
  adapter->Free();
  // The static's own bitmap outlives the adapter.
  win::BITMAP bm{};
  EXPECT_NE(win::GetObject(bitmap, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 80);
  EXPECT_EQ(win::HBITMAP(win::SendMessageA(wnd, win::STM_GETIMAGE, win::IMAGE_BITMAP, 0)), bitmap);
  win::DestroyWindow(wnd);
  win::DeleteObject(bitmap);
}

// A bitmap static given another bitmap once shown shows that one, as a
// static made with it does.
TEST_F(StaticAdapterTest, ABitmapStaticGivenAnotherBitmapShowsIt) {
  const win::HWND wnd = AddWindow(win::WC_STATIC, "", win::SS_BITMAP | win::SS_REALSIZECONTROL, 0, 30, 20);
  const win::HBITMAP first = SolidBitmap(30, 20, kImageColor), second = SolidBitmap(30, 20, 0x22AA44);
  win::SendMessageA(wnd, win::STM_SETIMAGE, win::IMAGE_BITMAP, win::LPARAM(first));
  win::SetWindowPos(wnd, nullptr, 10, 10, 30, 20, win::SWP_NOZORDER);
  auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
  EXPECT_EQ(Pixel(Painted(wnd).get(), 15, 10), kImageColor);
  win::SendMessageA(wnd, win::STM_SETIMAGE, win::IMAGE_BITMAP, win::LPARAM(second));
  win::DeleteObject(first);
  EXPECT_EQ(Pixel(Painted(wnd).get(), 15, 10), 0x22AA44u);
  adapter->Free();
  win::DestroyWindow(wnd);
  win::DeleteObject(second);
}

TEST_F(StaticAdapterTest, EdgeStaticKeepsItsInteriorInsideTheSkinnedRim) {
  const win::HWND wnd =
      AddWindow(win::WC_STATIC, "", win::SS_BITMAP | win::SS_CENTERIMAGE, win::WS_EX_STATICEDGE, 60, 40);
  const win::HBITMAP bitmap = SolidBitmap(80, 60, kImageColor);
  win::SendMessageA(wnd, win::STM_SETIMAGE, win::IMAGE_BITMAP, win::LPARAM(bitmap));
  win::SetWindowPos(wnd, nullptr, 10, 10, 60, 40, win::SWP_NOZORDER);
  auto* adapter = skin::CreateStaticAdapter(wnd, "static", Skin.get());
  ASSERT_TRUE(adapter->InheritsFrom(&skin::TacEdgeWnd::StaticClass()));
  EXPECT_EQ(adapter->CommonData->SkinSection(), "EDIT");
  auto image = Painted(wnd, win::WM_PAINT);
  const gui::TBitmap* cache = adapter->CommonData->CacheBitmap;
  ASSERT_NE(cache, nullptr);
  // The 2-pixel rim is the skin's image; inside it the control's bitmap.
  for (const win::POINT p : {win::POINT{0, 20}, {1, 20}, {30, 0}, {30, 1}, {59, 20}, {58, 20}, {30, 39}, {30, 38}})
    EXPECT_EQ(Pixel(image.get(), p.x, p.y), Pixel(const_cast<gui::TBitmap*>(cache), p.x, p.y)) << p.x << "," << p.y;
  EXPECT_EQ(Pixel(image.get(), 30, 20), kImageColor);
  EXPECT_EQ(Pixel(image.get(), 3, 3), kImageColor);
  adapter->Free();
  win::DestroyWindow(wnd);
  win::DeleteObject(bitmap);
}

TEST(LinkText, UpperCaseTagsLeftOut) {
  struct TCase {
    const char* Text;
    const char* Shown;
  } cases[] = {
      {"a <A>b</A> c", "a b c"},
      {"<A>all</A>", "all"},
      {"a <a>b</a> c", "a <a>b</a> c"},
      {"<A href=\"x\">b</A>", "<A href=\"x\">b"},
      {"<A", "<A"},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(skin::LinkDisplayText(c.Text), c.Shown) << c.Text;
}

TEST_F(StaticAdapterTest, LinkDrawnWithoutItsTagsUnderlinedWhileErased) {
  auto paintLink = [&](const char* Text) {
    const win::HWND wnd = AddWindow(win::WC_LINKA, Text, 0);
    auto* adapter = skin::CreateStaticAdapter(wnd, "syslink", Skin.get());
    EXPECT_TRUE(adapter->InheritsFrom(&skin::TacLinkWnd::StaticClass()));
    // The link paints while its background is erased, not on WM_PAINT.
    auto painted = Painted(wnd, win::WM_PAINT);
    EXPECT_TRUE(TextBox(painted.get()).Empty());
    auto image = Painted(wnd, win::WM_ERASEBKGND);
    adapter->Free();
    win::DestroyWindow(wnd);
    return image;
  };
  auto tagged = paintLink("a <A>b</A> c"), plain = paintLink("a b c");
  const TBox a = TextBox(tagged.get()), b = TextBox(plain.get());
  ASSERT_FALSE(a.Empty());
  EXPECT_EQ(a.Left, b.Left);
  EXPECT_EQ(a.Right, b.Right);
  // The underline: one row of the font colour across the whole text.
  const int row = a.Bottom - 1;
  int run = 0;
  for (int x = a.Left; x < a.Right; ++x) run += Pixel(tagged.get(), x, row) == kFontColor;
  EXPECT_GE(run, (a.Right - a.Left) * 9 / 10);
  // Lower-case tags are text.
  EXPECT_GT(TextBox(paintLink("a <a>b</a> c").get()).Right, a.Right + 10);
}

// A link writes in the system's message font whatever font it was given:
// its text as wide as that font writes it.
TEST_F(StaticAdapterTest, ALinkWritesInTheMessageFont) {
  win::NONCLIENTMETRICSA metrics{};
  ASSERT_TRUE(win::SystemParametersInfoA(win::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const win::HFONT messageFont = win::CreateFontIndirectA(&metrics.lfMessageFont);
  auto probe = skintest::Filled32(1, 1, 0);
  const win::HGDIOBJ was = win::SelectObject(probe->Canvas()->Handle(), messageFont);
  win::RECT expected{0, 0, 0, 0};
  const std::string text = "Some text here";
  win::DrawTextA(probe->Canvas()->Handle(), text.c_str(), int(text.size()), &expected, win::DT_CALCRECT | win::DT_SINGLELINE);
  win::SelectObject(probe->Canvas()->Handle(), was);
  win::DeleteObject(messageFont);
  win::LOGFONTA big = metrics.lfMessageFont;
  big.lfHeight = -28;
  const win::HFONT bigFont = win::CreateFontIndirectA(&big);
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "font given" : "no font");
    const win::HWND wnd = AddWindow(win::WC_LINKA, "Some <A>text</A> here", 0, 0, 200, 40);
    if (given) win::SendMessageA(wnd, win::WM_SETFONT, win::WPARAM(bigFont), 0);
    auto* adapter = skin::CreateStaticAdapter(wnd, "syslink", Skin.get());
    auto image = Painted(wnd, win::WM_ERASEBKGND);
    const TBox shown = TextBox(image.get());
    ASSERT_FALSE(shown.Empty());
    EXPECT_NEAR(shown.Right - shown.Left, expected.right - expected.left, 2);
    EXPECT_LE(shown.Bottom - shown.Top, expected.bottom - expected.top);
    adapter->Free();
    win::DestroyWindow(wnd);
  }
  win::DeleteObject(bigFont);
}

// What the screen shows of a window (no repaint asked): 0xRRGGBB rows.
std::vector<uint32_t> OnScreen(win::HWND Wnd) {
  win::HWND top = Wnd;
  while (win::GetParent(top)) top = win::GetParent(top);
  const skintest::TShot shot(top);
  const win::RECT r = skintest::WindowRect(Wnd), t = skintest::WindowRect(top);
  std::vector<uint32_t> pixels;
  for (int y = r.top - t.top; y < r.bottom - t.top; ++y)
    for (int x = r.left - t.left; x < r.right - t.left; ++x) pixels.push_back(shot.At(x, y));
  return pixels;
}

// A static or link moved or disabled (while shown, or hidden and shown
// again) shows on a shaded parent what one made there, so, shows.
TEST_F(StaticAdapterTest, MovedOrDisabledShowsWhatOneMadeSoShows) {
  // A skinned form: FORM is shaded from top to bottom.
  rtl::Create<skin::TsSkinProvider>(Form.Form);
  gui::TForm* panel = Form.Form;
  skintest::ShownAgain(panel->Handle());
  struct TCase {
    const char* Name;
    const char* Class;
    bool Move, Disable, Hidden;
  };
  const TCase cases[] = {
      {"static moved", win::WC_STATIC, true, false, false},
      {"static moved while hidden", win::WC_STATIC, true, false, true},
      {"static disabled", win::WC_STATIC, false, true, false},
      {"static disabled while hidden", win::WC_STATIC, false, true, true},
      {"link moved", win::WC_LINKA, true, false, false},
      {"link moved while hidden", win::WC_LINKA, true, false, true},
      {"link disabled", win::WC_LINKA, false, true, false},
      {"link disabled while hidden", win::WC_LINKA, false, true, true},
  };
  const char* const registered[2] = {"static", "syslink"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool link = std::string(c.Class) == win::WC_LINKA;
    const auto make = [&](int Y, win::DWORD Style) {
      const win::HWND wnd = win::CreateWindowExA(0, c.Class, "Some <A>text</A> here", win::WS_CHILD | Style, 10, Y,
                                                 160, 20, panel->Handle(), nullptr, nullptr, nullptr);
      skin::CreateStaticAdapter(wnd, registered[link], Skin.get());
      return wnd;
    };
    const auto destroy = [](win::HWND Wnd) {
      skin::GetAdapterOfWindow(Wnd)->Free();
      win::DestroyWindow(Wnd);
      skintest::Pump();
    };
    const int y = c.Move ? 160 : 20;
    // Changed so.
    const win::HWND changed = make(20, c.Hidden ? 0 : win::WS_VISIBLE);
    skintest::Pump();
    if (c.Move) win::SetWindowPos(changed, nullptr, 10, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
    if (c.Disable) win::EnableWindow(changed, win::FALSE);
    if (c.Hidden) win::ShowWindow(changed, win::SW_SHOWNA);
    skintest::Pump();
    const std::vector<uint32_t> shownChanged = OnScreen(changed);
    destroy(changed);
    // Made so.
    const win::HWND made = make(y, win::WS_VISIBLE | (c.Disable ? win::WS_DISABLED : 0));
    skintest::Pump();
    const std::vector<uint32_t> shownMade = OnScreen(made);
    destroy(made);
    ASSERT_EQ(shownChanged.size(), shownMade.size());
    int differ = 0;
    for (size_t i = 0; i < shownMade.size(); ++i) differ += shownChanged[i] != shownMade[i];
    EXPECT_EQ(differ, 0);

  }
}

TEST_F(StaticAdapterTest, AdapterAndSectionPerDialogChild) {
  struct TCase {
    const char* Class;
    const char* Registered;
    win::DWORD Style, ExStyle;
    rtl::TClass Adapter;  // nil: none
    const char* Section;
  } cases[] = {
      {"static", win::WC_STATIC, win::SS_LEFT, 0, &skin::TacStaticWnd::StaticClass(), "CHECKBOX"},
      {"static", win::WC_STATIC, win::SS_ICON, 0, &skin::TacIconWnd::StaticClass(), "CHECKBOX"},
      {"static", win::WC_STATIC, win::SS_BITMAP, 0, &skin::TacIconWnd::StaticClass(), "CHECKBOX"},
      {"static", win::WC_STATIC, win::SS_ICON, win::WS_EX_STATICEDGE, &skin::TacEdgeWnd::StaticClass(), "EDIT"},
      {"static", win::WC_STATIC, win::SS_BITMAP, win::WS_EX_STATICEDGE, &skin::TacEdgeWnd::StaticClass(), "EDIT"},
      // Bit tests: an enhanced metafile (0xF) passes the icon test.
      {"static", win::WC_STATIC, win::SS_ENHMETAFILE, 0, &skin::TacIconWnd::StaticClass(), "CHECKBOX"},
      {"static", win::WC_STATIC, win::SS_OWNERDRAW, 0, nullptr, ""},
      {"static", win::WC_STATIC, win::SS_GRAYRECT, 0, nullptr, ""},
      {"static", win::WC_STATIC, win::SS_WHITERECT, 0, nullptr, ""},
      // A simple static would pass the icon test and, without an icon,
      // show nothing: it keeps its own painting.
      {"static", win::WC_STATIC, win::SS_SIMPLE, 0, nullptr, ""},
      {"static", win::WC_STATIC, win::SS_CENTER | win::SS_NOPREFIX, 0, &skin::TacStaticWnd::StaticClass(), "CHECKBOX"},
      {"syslink", win::WC_LINKA, 0, 0, &skin::TacLinkWnd::StaticClass(), "CHECKBOX"},
      {"link window", win::WC_LINKA, 0, 0, &skin::TacLinkWnd::StaticClass(), "CHECKBOX"},
      {"button", win::WC_STATIC, 0, 0, nullptr, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Class << " style " << c.Style << " ex " << c.ExStyle);
    const win::HWND wnd = AddWindow(c.Registered, "x", c.Style, c.ExStyle);
    skin::TacMainWnd* adapter = skin::CreateStaticAdapter(wnd, c.Class, Skin.get());
    if (!c.Adapter) {
      EXPECT_EQ(adapter, nullptr);
    } else {
      ASSERT_NE(adapter, nullptr);
      EXPECT_EQ(adapter->ClassType(), c.Adapter);
      EXPECT_EQ(adapter->CommonData->SkinSection(), c.Section);
      EXPECT_EQ(skin::GetAdapterOfWindow(wnd), adapter);
      adapter->Free();
    }
    win::DestroyWindow(wnd);
  }
}

}  // namespace
