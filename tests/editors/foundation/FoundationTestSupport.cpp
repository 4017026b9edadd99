/*
 * Gives tests a bitmap to paint on, a way to compare its pixels with rows of letters, and system
 * colours that can be changed temporarily. A test paints through the canvas, then ExpectMap
 * resolves each letter to a COLORREF through the legend and reads the matching pixel with At. Fill
 * and At both convert between COLORREF and the bitmap's own channel order, so callers deal in
 * COLORREF only.
 */
#include "tests/editors/foundation/FoundationTestSupport.h"

#include <sstream>

// The framework fixture's recording control, defined once for this program.
RTL_IMPLEMENT_CLASS(fwtest::TTestControl)
RTL_IMPLEMENT_CLASS(fdtest::TFreedWhenPaintedForAChild)

namespace fdtest {

TPixelBitmap::TPixelBitmap(int W, int H, win::COLORREF FillColor) {
  FBitmap = rtl::Create<gui::TBitmap>();
  FBitmap->SetPixelFormat(gui::pf32bit);
  FBitmap->SetSize(W, H);
  FCanvas = rtl::Create<editors::TcxCanvas>(FBitmap->Canvas());
  Fill(FillColor);
}

TPixelBitmap::~TPixelBitmap() {
  // The canvas was created over the bitmap's canvas, so it goes first.
  FCanvas->Free();
  FBitmap->Free();
}

void TPixelBitmap::Fill(win::COLORREF Color) {
  // COLORREF keeps red in the low byte, the pixel keeps blue there, so the two are swapped:
  // 0x0000FF (red) is stored as 0xFF0000.
  const uint32_t pixel = (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
  for (int y = 0; y < Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(FBitmap->ScanLine(y));
    for (int x = 0; x < Width(); ++x) row[x] = pixel;
  }
}

win::COLORREF TPixelBitmap::At(int X, int Y) const {
  const uint32_t rgb = FBitmap->PixelRGB(X, Y) & 0xFFFFFF;
  return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

win::COLORREF RGBOf(TColor Color) { return gui::ColorToRGB(Color) & 0xFFFFFF; }

void ExpectMap(const TPixelBitmap& Bmp, int X, int Y, const std::vector<std::string>& Rows,
               const std::map<char, TColor>& Legend, const std::string& What) {
  std::ostringstream diff;
  int wrong = 0;
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c) {
      const char key = Rows[r][c];
      if (key == '?') continue;
      win::COLORREF expected = kSentinel;
      if (key != '.') {
        auto it = Legend.find(key);
        // A fatal assertion returns from this function only; the calling test carries on.
        ASSERT_NE(it, Legend.end()) << "no colour for '" << key << "'";
        expected = RGBOf(it->second);
      }
      const int x = X + int(c), y = Y + int(r);
      const win::COLORREF actual = Bmp.At(x, y);
      // The increment runs for each mismatch, so the count stays complete while the text stops
      // after twelve pixels.
      if (actual != expected && ++wrong <= 12)
        diff << " (" << x << "," << y << ") is " << std::hex << actual << " not " << expected << " ('" << key << "')"
             << std::dec;
    }
  EXPECT_EQ(wrong, 0) << What << ":" << diff.str();
}

const std::map<char, TColor>& SystemLegend() {
  static const std::map<char, TColor> legend = {
      {'H', gui::clBtnHighlight}, {'S', gui::clBtnShadow}, {'F', gui::clBtnFace},  {'D', gui::cl3DDkShadow},
      {'L', gui::cl3DLight},      {'T', gui::clBtnText},   {'W', gui::clWindow},   {'K', gui::clBlack},
      {'R', gui::clHighlight},    {'w', gui::clWhite},     {'X', gui::clWindowText}, {'M', gui::clWindowFrame},
      {'G', gui::clGrayText},
  };
  return legend;
}

void DistinctColoursTest::SetUp() {
  FoundationTest::SetUp();
  // FColors is a fixture member, so the old colours return when the fixture is destroyed, after
  // TearDown.
  FColors.Set({
      {win::COLOR_BTNFACE, win::RGB(200, 200, 200)},     {win::COLOR_3DLIGHT, win::RGB(230, 230, 230)},
      {win::COLOR_BTNSHADOW, win::RGB(120, 120, 120)},   {win::COLOR_3DDKSHADOW, win::RGB(60, 60, 60)},
      {win::COLOR_BTNHIGHLIGHT, win::RGB(250, 250, 250)}, {win::COLOR_BTNTEXT, win::RGB(10, 10, 10)},
      {win::COLOR_WINDOWFRAME, win::RGB(40, 0, 0)},      {win::COLOR_WINDOW, win::RGB(250, 250, 240)},
      {win::COLOR_GRAYTEXT, win::RGB(140, 140, 140)},    {win::COLOR_WINDOWTEXT, win::RGB(0, 0, 40)},
  });
}

void TSysColorScope::Set(std::initializer_list<std::pair<int, win::COLORREF>> Colors) {
  std::vector<win::INT> indexes;
  std::vector<win::COLORREF> values;
  for (const auto& [index, colour] : Colors) {
    // Old values are read before the single SetSysColors call below changes any of them.
    FSaved.push_back({index, win::GetSysColor(index)});
    indexes.push_back(index);
    values.push_back(colour);
  }
  win::SetSysColors(int(indexes.size()), indexes.data(), values.data());
}

TSysColorScope::~TSysColorScope() {
  std::vector<win::INT> indexes;
  std::vector<win::COLORREF> values;
  // Newest first, so that for an index set twice the oldest value comes last: after A to B to C,
  // the saved A and B are written as B, A.
  for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
    indexes.push_back(it->first);
    values.push_back(it->second);
  }
  if (!indexes.empty()) win::SetSysColors(int(indexes.size()), indexes.data(), values.data());
}

}  // namespace fdtest
