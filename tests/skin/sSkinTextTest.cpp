// Skin text on the headless display's raster: contours one pixel off the
// text on the sides the section sets, then the main colour; the disabled
// colour at 40 % of the font colour; one-colour layers on 32-bit bitmaps;
// and "..." cutting.
#include "skin/engine/sSkinText.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/win/gdi/Gdi.h"
#include "platform/rtl/Scope.h"
#include "skin/engine/sBitmapUtils.h"
#include "skin/engine/sFastPixels.h"
#include "tests/skin/SkinControlSupport.h"

namespace {

using skintest::At;

constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00, kRed = 0xFF0000, kBlue = 0x0000FF;

// A white 32-bit bitmap with a large font on its canvas.
skintest::TBitmapPtr TextTarget() {
  auto bmp = skintest::Filled32(60, 40, 0xFFFFFFFF);
  bmp->Canvas()->Font()->SetHeight(-24);
  bmp->Canvas()->Font()->SetName("Monospace");
  return bmp;
}

// Pixel colours (without alpha) and how often they occur.
std::map<uint32_t, int> Colours(gui::TBitmap* Bmp) {
  std::map<uint32_t, int> count;
  for (int y = 0; y < Bmp->Height(); ++y)
    for (int x = 0; x < Bmp->Width(); ++x) ++count[At(Bmp, x, y) & 0xFFFFFF];
  return count;
}

class SkinTextTest : public ::testing::Test {
 protected:
  skintest::TTestSkin Skin;
  rtl::Integer Solid = Skin->GetSectionIndex("SOLID");
  win::RECT R{5, 5, 55, 35};
};

TEST_F(SkinTextTest, ContoursLieOnePixelOffOnTheSidesTheSectionSetsUnderTheMainText) {
  auto bmp = TextTarget();
  skin::DrawSkinText(bmp->Canvas(), "IH", true, R, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, Solid, 0,
                     Skin.get());
  gui::TBitmap* b = bmp.get();
  auto colour = [&](int x, int y) { return At(b, x, y) & 0xFFFFFF; };
  const auto colours = Colours(b);
  // Only the main colour, the left (red) and bottom (blue) contours.
  for (const auto& [c, n] : colours) EXPECT_TRUE(c == kWhite || c == kGreen || c == kRed || c == kBlue) << std::hex << c;
  ASSERT_GT(colours.count(kGreen), 0u);
  ASSERT_GT(colours.count(kRed), 0u);
  ASSERT_GT(colours.count(kBlue), 0u);
  for (int y = 1; y + 1 < b->Height(); ++y)
    for (int x = 1; x + 1 < b->Width(); ++x) {
      const uint32_t c = colour(x, y);
      // A left contour pixel has the text at its right, a bottom one the
      // text above it; the main text covers both where they overlap it.
      if (c == kRed) {
        EXPECT_EQ(colour(x + 1, y), kGreen) << x << "," << y;
      }
      if (c == kBlue) {
        EXPECT_EQ(colour(x, y - 1), kGreen) << x << "," << y;
      }
      // No right or top contour.
      if (c == kGreen && colour(x + 1, y) != kGreen) {
        EXPECT_TRUE(colour(x + 1, y) == kWhite || colour(x + 1, y) == kBlue);
      }
      if (c == kGreen && colour(x, y - 1) != kGreen) {
        EXPECT_TRUE(colour(x, y - 1) == kWhite || colour(x, y - 1) == kRed);
      }
    }
}

TEST_F(SkinTextTest, DisabledTextTakesFortyPercentOfTheFontColourAndNoContours) {
  auto bmp = TextTarget();
  skin::DrawSkinText(bmp->Canvas(), "IH", false, R, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, Solid, 0,
                     Skin.get());
  // 40 % green over 60 % of the section's red colour, in pixel order.
  const uint32_t faded = skin::ExchangeRedBlue(skin::MixColors(0x00FF00, 0x0000FF, 0.4));
  EXPECT_EQ(faded, 0x996600u);
  for (const auto& [c, n] : Colours(bmp.get())) EXPECT_TRUE(c == kWhite || c == faded) << std::hex << c;
  EXPECT_GT(Colours(bmp.get())[faded], 0);
}

TEST_F(SkinTextTest, ControlTextOfADisabledControlFadesTowardTheSkinsGlobalColour) {
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  auto bmp = TextTarget();
  skin::DrawControlText(bmp->Canvas(), "IH", false, R, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE,
                        panel->SkinData, false);
  // 40 % green, 60 % of the global grey 0x808080.
  const uint32_t faded = skin::ExchangeRedBlue(skin::MixColors(0x00FF00, 0x808080, 0.4));
  EXPECT_EQ(faded, 0x4DB34Du);
  for (const auto& [c, n] : Colours(bmp.get())) EXPECT_TRUE(c == kWhite || c == faded) << std::hex << c;
}

TEST_F(SkinTextTest, TextLayersBlendOnlyWhereTheTextCovers) {
  auto bmp = skintest::Filled32(60, 40, 0x40123456);
  bmp->Canvas()->Font()->SetHeight(-24);
  skin::WriteTextLayer(bmp.get(), "IH", 0, false, R, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, 0x0000FF);
  int covered = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint32_t p = At(bmp.get(), x, y);
      if (p == 0x40123456) continue;
      ++covered;
      EXPECT_EQ(p >> 24, 0xFFu);  // opaque where written
      EXPECT_TRUE(x >= R.left && y >= R.top && x < R.right && y < R.bottom);
    }
  EXPECT_GT(covered, 0);
}

TEST_F(SkinTextTest, CuttingToAWidthKeepsWhatFitsWithAnEllipsis) {
  auto bmp = TextTarget();
  gui::TCanvas* canvas = bmp->Canvas();
  const rtl::Integer twoFit = canvas->TextWidth("ab...");
  // Fixed-width letters: "abc..." is one letter wider.
  ASSERT_EQ(canvas->TextWidth("abc..."), twoFit + canvas->TextWidth("c"));
  struct TCase {
    rtl::Integer Width;
    const char* Expected;
  } cases[] = {{twoFit, "ab..."},
               {twoFit + canvas->TextWidth("c") - 1, "ab..."},
               {canvas->TextWidth("abcdef"), "abcdef"},
               {0, ""},
               {canvas->TextWidth("..."), ""}};
  for (const auto& c : cases) {
    std::string result = "x";
    skin::CutTextToWidth(canvas, "abcdef", c.Width, result);
    EXPECT_EQ(result, c.Expected) << c.Width;
  }
  // At every width, with spacing and justification set, it is the longest
  // head that fits with "..." measured whole.
  const std::string text = "Wide and narrow letters, i l W M";
  win::SetTextCharacterExtra(canvas->Handle(), 2);
  win::SetTextJustification(canvas->Handle(), 9, 4);
  for (rtl::Integer width = 1; width <= canvas->TextWidth(text) + 1; ++width) {
    std::string want = text;
    if (canvas->TextWidth(text) > width) {
      want.clear();
      for (size_t k = text.size() - 1; k > 0; --k)
        if (canvas->TextWidth(text.substr(0, k) + "...") <= width) {
          want = text.substr(0, k) + "...";
          break;
        }
    }
    std::string result = "x";
    skin::CutTextToWidth(canvas, text, width, result);
    EXPECT_EQ(result, want) << width;
  }
}

}  // namespace

namespace {

TEST(TextGlow, GlowsAroundTheTextAndKeepsTheCallersMaskWhileItFits) {
  auto bmp = skintest::Filled32(80, 50, 0x00FFFFFF);
  bmp->Canvas()->Font()->SetHeight(-20);
  const win::RECT r{20, 15, 60, 35};
  gui::TBitmap* mask = nullptr;
  rtl::TFinally freeMask([&] { rtl::FreeAndNil(mask); });
  skin::DrawTextGlow(bmp.get(), "IH", r, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, 15, 3, 0x0000FF, mask);
  ASSERT_NE(mask, nullptr);
  const int m = 3 + 4;
  EXPECT_EQ(mask->Width(), 40 + 2 * m);
  EXPECT_EQ(mask->Height(), 20 + 2 * m);
  // Somewhere the glow shows: red kept, green and blue toward red, alpha up.
  int glowing = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t p = At(bmp.get(), x, y);
      if (p == 0x00FFFFFF) continue;
      ++glowing;
      EXPECT_EQ(skintest::Channel(p, 2), 0xFF);
      EXPECT_GT(p >> 24, 0u);
      EXPECT_TRUE(x >= r.left - m && x < r.right + m && y >= r.top - m && y < r.bottom + m);
    }
  EXPECT_GT(glowing, 0);
  // The same size again: the mask is used as it is (a mark in it shows).
  mask->ScanLine(0)[0] = 0;
  auto again = skintest::Filled32(80, 50, 0x00FFFFFF);
  skin::DrawTextGlow(again.get(), "IH", r, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, 15, 3, 0x0000FF, mask);
  EXPECT_EQ(At(again.get(), r.left - m, r.top - m), 0xFFFF0000u);
  // Another size rebuilds it.
  skin::DrawTextGlow(again.get(), "IH", {20, 15, 61, 35}, win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE, 15, 3,
                     0x0000FF, mask);
  EXPECT_NE(mask->ScanLine(0)[0], 0);
}

// A section with a glow size: the control's text glows on its cached image
// as the glow routine draws it there, in the look's glow colour.
TEST_F(SkinTextTest, ControlTextGlowsOnTheControlsImageWhenItsLookHasAGlow) {
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "SOLID", 0, 0);
  skin::TsGenState& look = Skin->gd[size_t(Solid)].Props[0];
  look.GlowSize = 3;
  look.GlowColor = 0x0000FF;
  skin::TsCommonData* data = panel->SkinData;
  data->InitCacheBitmap();
  data->CacheBitmap->SetSize(60, 40);
  auto expected = skintest::Filled32(60, 40, 0xFFFFFFFF);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) reinterpret_cast<uint32_t*>(data->CacheBitmap->ScanLine(y))[x] = 0xFFFFFFFF;
  const win::UINT format = win::DT_LEFT | win::DT_TOP | win::DT_SINGLELINE;
  auto bmp = TextTarget();
  skin::DrawControlText(bmp->Canvas(), "IH", true, R, format, data, false);
  gui::TBitmap* mask = nullptr;
  skin::DrawTextGlow(expected.get(), "IH", R, format, 15, 3, 0x0000FF, mask);
  rtl::FreeAndNil(mask);
  int glowing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(At(data->CacheBitmap, x, y), At(expected.get(), x, y)) << x << "," << y;
      glowing += (At(expected.get(), x, y) & 0xFFFFFF) != kWhite;
    }
  EXPECT_GT(glowing, 0);
}

// A hot web button is drawn underlined; the canvas keeps its own style for
// what it draws next.
TEST(SkinTextModel, WebButtonUnderlineEndsWithTheHotText) {
  skintest::TTestSkin skin;
  skintest::TTestForm form;
  auto* panel = form.Add<skintest::TSkinnedPanel>(nullptr, "WEBBUTTON", 0, 0);
  auto bmp = skintest::Filled32(60, 40, 0xFFFFFFFF);
  bmp->Canvas()->Font()->SetHeight(-24);
  skin::DrawControlText(bmp->Canvas(), "IH", true, {5, 5, 55, 35}, win::DT_SINGLELINE, panel->SkinData, true);
  EXPECT_FALSE(bmp->Canvas()->Font()->Style().Contains(gui::fsUnderline));
}

// A text layer's rectangle far larger than the bitmap costs no more than
// the bitmap and lands as a small one of the same centre does; one partly
// outside the bitmap lands as one inside aligned the same way.
TEST(SkinTextModel, TextLayerRectanglesPastTheBitmap) {
  const auto target = [](int Width, int Height, int FontHeight) {
    auto bmp = skintest::Filled32(Width, Height, 0xFFFFFFFF);
    bmp->Canvas()->Font()->SetHeight(FontHeight);
    return bmp;
  };
  const auto differ = [](gui::TBitmap* A, gui::TBitmap* B) {
    int n = 0;
    for (int y = 0; y < A->Height(); ++y)
      for (int x = 0; x < A->Width(); ++x) n += At(A, x, y) != At(B, x, y);
    return n;
  };
  auto huge = target(20, 20, -12), small = target(20, 20, -12);
  const win::UINT centred = win::DT_SINGLELINE | win::DT_CENTER | win::DT_VCENTER;
  skin::WriteTextLayer(huge.get(), "IH", 0, false, {-1000000, -1000000, 1000000, 1000000}, centred, 0);
  skin::WriteTextLayer(small.get(), "IH", 0, false, {-30, -30, 30, 30}, centred, 0);
  EXPECT_GT(differ(small.get(), skintest::Filled32(20, 20, 0xFFFFFFFF).get()), 0);
  EXPECT_EQ(differ(huge.get(), small.get()), 0);

  auto partly = target(60, 40, -24), inside = target(60, 40, -24);
  const win::UINT corner = win::DT_SINGLELINE | win::DT_RIGHT | win::DT_BOTTOM;
  skin::WriteTextLayer(partly.get(), "IH", 0, false, {-10, -10, 50, 30}, corner, 0x0000FF);
  skin::WriteTextLayer(inside.get(), "IH", 0, false, {0, 0, 50, 30}, corner, 0x0000FF);
  EXPECT_EQ(differ(partly.get(), inside.get()), 0);
}

}  // namespace
