// Radio buttons and radio groups in the native style against the recording
// theme library: the glyph drawn as the theme's radio-button part in the
// state of the button and its check, at the theme's size, the caption
// closer to it than in the painters' look, and a radio group painted in a
// cell the same way, its background shown under a see-through glyph.
#include <gtest/gtest.h>

#include "editors/cxRadioGroup.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Messages.h"
#include "platform/win/user/Painting.h"
#include "tests/editors/foundation/FoundationTestSupport.h"
#include "tests/editors_themed/FakeThemeModule.h"
#include "tests/editors_themed/ThemedTestSupport.h"

namespace {

using namespace editors;
using fdtest::TPixelBitmap;
using themetest::Fake;

class ThemedRadioTest : public themetest::ThemedTest {
 protected:
  void SetUp() override {
    ThemedTest::SetUp();
    Fake().Clear();
  }
  // The radio-button parts drawn since the last clear, in order.
  static std::vector<themetest::TThemeCall> RadioParts() { return ButtonParts(win::BP_RADIOBUTTON); }
};

// A native button draws its glyph as the theme's part, at the theme's
// size, flush left and centred in height; its state follows the check and
// the button's state; the caption starts 3 pixels right of the glyph (5 in
// the painters' look), lifted by one pixel, with either alignment and
// wrapped or not.
TEST_F(ThemedRadioTest, ANativeButtonDrawsTheThemesPartAndItsCaptionBesideIt) {
  gui::TForm* form = NewForm("RadioForm", {100, 100, 300, 200});
  rtl::TFinally freed([&] { form->Free(); });
  auto* b = rtl::Create<TcxRadioButton>(form);
  b->SetBounds(10, 10, 60, 17);
  b->SetCaption("RAW");
  b->LookAndFeel()->SetNativeStyle(true);
  b->SetParent(form);
  form->Show();
  const win::SIZE part = themetest::kFakePartSize;
  const struct {
    bool Checked, Enabled;
    int State;
  } states[] = {{false, true, win::RBS_UNCHECKEDNORMAL}, {true, true, win::RBS_CHECKEDNORMAL}, {true, false, 8},
                {false, false, 4}};
  for (const auto& s : states) {
    b->SetChecked(s.Checked);
    b->SetEnabled(s.Enabled);
    Fake().Clear();
    Shoot(form);
    const auto parts = RadioParts();
    ASSERT_FALSE(parts.empty()) << s.State;
    EXPECT_EQ(parts.back().State, s.State);
    EXPECT_EQ(parts.back().Rect, (win::RECT{0, (17 - part.cy) / 2, part.cx, (17 - part.cy) / 2 + part.cy}));
  }
  EXPECT_EQ(b->GlyphRect(), (TRect{0, (17 - part.cy) / 2, part.cx, (17 - part.cy) / 2 + part.cy}));

  // The caption's ink in the columns where DrawText puts it in the
  // rectangle the margins leave (a wrapped caption is centred in height by
  // the canvas, so only its columns are compared).
  b->SetEnabled(true);
  const struct {
    gui::TAlignment Alignment;
    bool WordWrap;
    TRect Text;
  } layouts[] = {{gui::taRightJustify, false, {part.cx + 3, -1, 60, 17}},
                 {gui::taRightJustify, true, {part.cx + 3, -1, 60, 17}},
                 {gui::taLeftJustify, false, {0, -1, 60 - part.cx - 1, 17}},
                 {gui::taLeftJustify, true, {0, -1, 60 - part.cx - 3, 17}}};
  for (const auto& l : layouts) {
    b->SetAlignment(l.Alignment);
    b->SetWordWrap(l.WordWrap);
    Shoot(form);
    TPixelBitmap expected(60, 17, 0xFFFFFF);
    win::HDC dc = expected.Bitmap()->Canvas()->Handle();
    win::HGDIOBJ old = win::SelectObject(dc, b->Font()->Handle());
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, 0);
    win::RECT r = l.Text;
    win::DrawTextA(dc, "RAW", 3, &r, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE);
    win::SelectObject(dc, old);
    const TRect glyph = b->GlyphRect();
    std::string wanted, shown;
    for (int x = 0; x < 60; ++x) {
      if (x >= glyph.left && x < glyph.right) continue;
      bool w = false, s = false;
      for (int y = 0; y < 17; ++y) {
        w = w || expected.At(x, y) == 0;
        s = s || Pixel(b, x, y) == fdtest::RGBOf(b->Font()->Color());
      }
      wanted += w ? '#' : '.';
      shown += s ? '#' : '.';
    }
    EXPECT_NE(wanted.find('#'), std::string::npos);
    EXPECT_EQ(shown, wanted) << int(l.Alignment) << l.WordWrap;
  }
}

// A native radio group painted in a cell from its view data alone: every
// item's glyph is the theme's part at the theme's size, checked for the
// value's item, disabled for a disabled group; the group's background
// shows under a glyph only where the theme says its part is see-through.
TEST_F(ThemedRadioTest, ANativeGroupInACellDrawsEachItemAsTheThemesPart) {
  auto* props = rtl::Create<TcxRadioGroupProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  auto* info = static_cast<TcxCustomRadioGroupViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
  TcxCustomEditViewData* data = nullptr;
  rtl::TFinally freed([&] {
    if (data) data->Free();
    info->Free();
    styles->Free();
    props->Free();
  });
  for (const char* c : {"Yes", "No", "Maybe"}) props->Items()->Add()->SetCaption(c);
  styles->NormalStyle()->LookAndFeel()->SetNativeStyle(true);
  styles->NormalStyle()->SetColor(TColor(0x00A000));
  data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
  const win::SIZE part = themetest::kFakePartSize;
  for (const bool enabled : {true, false}) {
    data->Enabled = enabled;
    TPixelBitmap bmp(120, 90);
    data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("No")), info);
    data->Calculate(bmp.Canvas(), {0, 0, 120, 90}, {-1, -1}, -1, {}, info, false);
    ASSERT_EQ(info->ItemIndex, 1);
    Fake().Clear();
    info->Paint(bmp.Canvas());
    const auto parts = RadioParts();
    ASSERT_EQ(parts.size(), 3u) << enabled;
    for (size_t i = 0; i < 3; ++i) {
      const bool checked = i == 1;
      EXPECT_EQ(parts[i].State, enabled ? (checked ? 5 : 1) : (checked ? 8 : 4)) << enabled << " item " << i;
      EXPECT_EQ(parts[i].Rect.right - parts[i].Rect.left, part.cx);
      EXPECT_EQ(parts[i].Rect.bottom - parts[i].Rect.top, part.cy);
    }
  }
  data->Enabled = true;
  for (const bool seeThrough : {false, true}) {
    Fake().SeeThrough.clear();
    if (seeThrough) Fake().SeeThrough.insert({win::BP_RADIOBUTTON, 1});
    TPixelBitmap bmp(120, 90);
    data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("No")), info);
    data->Calculate(bmp.Canvas(), {0, 0, 120, 90}, {-1, -1}, -1, {}, info, false);
    Fake().Clear();
    info->Paint(bmp.Canvas());
    const auto parts = RadioParts();
    ASSERT_EQ(parts.size(), 3u);
    // The fake draws nothing: under the part is what the group put there.
    for (size_t i = 0; i < 3; ++i) {
      const win::RECT& g = parts[i].Rect;
      const bool shows = seeThrough && i != 1;
      EXPECT_EQ(bmp.At((g.left + g.right) / 2, (g.top + g.bottom) / 2), shows ? 0x00A000u : fdtest::kSentinel)
          << seeThrough << " item " << i;
    }
  }
}

}  // namespace
