// The label on the headless display: the main window's framed and filled
// case with its text one pixel further in and centred, caption and edit
// value following each other, the text flags of its alignment, its
// properties (setters, Assign, depth deltas, the glyph), the unit's
// registrations, and the effects: rotated text with its size, the Cool,
// Extrude and Fun copies, raised and lowered layers, the outline and the
// glyph fill, and the accelerator that focuses FocusControl.
#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <functional>
#include <set>

#include "editors/cxLabel.h"
#include "platform/framework/StdCtrls.h"
#include "platform/rtl/Scope.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/user/Painting.h"
#include "platform/win/user/Window.h"
#include "tests/editors/foundation/FoundationTestSupport.h"

namespace labeltest {

using namespace editors;

// 0xRRGGBB of a colour, as the screen holds it.
uint32_t Rgb(TColor C) {
  const win::COLORREF c = gui::ColorToRGB(C);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Where pixels of one colour lie.
struct TInk {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1, Count = 0;
  void Add(int X, int Y) {
    Left = std::min(Left, X);
    Top = std::min(Top, Y);
    Right = std::max(Right, X);
    Bottom = std::max(Bottom, Y);
    ++Count;
  }
};

class TNotifySink : public rtl::TObject {
  RTL_DECLARE_CLASS(TNotifySink, rtl::TObject)
 public:
  std::function<void()> Fn;
  void Notify(rtl::TObject*) { Fn(); }
};
RTL_IMPLEMENT_CLASS(labeltest::TNotifySink)

class LabelTest : public fdtest::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    Form = NewForm("LabelForm", {100, 100, 600, 400});
    Label = rtl::Create<TcxLabel>(Form);
    Label->SetParent(Form);
    Label->SetLeft(20);
    Label->SetTop(20);
    Form->Show();
    Settle();
  }
  void TearDown() override {
    Form->Free();
    if (Sink) Sink->Free();
    FoundationTest::TearDown();
  }
  // The main window's label: 318 x 21, single border, coloured, centred
  // vertically.
  void MakeMainWindowLabel() {
    Label->SetAutoSize(false);
    Label->SetParentColor(false);
    Label->Properties()->Alignment()->SetVert(taVCenter);
    Label->Style()->SetBorderStyle(ebsSingle);
    Label->Style()->SetColor(16244694);
    Label->SetBounds(20, 20, 318, 21);
  }
  // A bordered label showing the caption large on white, black text.
  void MakeEffectLabel(const std::string& Caption, int Size = 20) {
    Label->SetAutoSize(false);
    Label->SetParentColor(false);
    Label->Style()->SetColor(gui::clWhite);
    Label->Style()->SetTextColor(gui::clBlack);
    Label->Style()->Font()->SetName("Arial");
    Label->Style()->Font()->SetSize(Size);
    Label->SetBounds(20, 20, 300, 120);
    Label->SetCaption(Caption);
  }
  void Shoot() {
    Settle();
    win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    Settle();
    Screen = Display->ReadScreen();
  }
  uint32_t Pixel(gui::TControl* C, int X, int Y) const {
    const win::POINT p = At(C, X, Y);
    return Screen[size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x)] & 0xFFFFFF;
  }
  // The pixels of the label in Colour.
  TInk InkOf(uint32_t Colour) const {
    TInk ink;
    for (int y = 0; y < Label->Height(); ++y)
      for (int x = 0; x < Label->Width(); ++x)
        if (Pixel(Label, x, y) == Colour) ink.Add(x, y);
    return ink;
  }
  std::set<uint32_t> ColoursIn(int X0, int Y0, int X1, int Y1) const {
    std::set<uint32_t> colours;
    for (int y = Y0; y < Y1; ++y)
      for (int x = X0; x < X1; ++x) colours.insert(Pixel(Label, x, y));
    return colours;
  }
  rtl::TNotifyEvent Notify(std::function<void()> F) {
    if (!Sink) Sink = rtl::Create<TNotifySink>();
    Sink->Fn = std::move(F);
    return rtl::TNotifyEvent(Sink, &TNotifySink::Notify);
  }

  gui::TForm* Form = nullptr;
  TcxLabel* Label = nullptr;
  TNotifySink* Sink = nullptr;
  std::vector<uint32_t> Screen;
};

TEST_F(LabelTest, TheMainWindowCaseIsFramedFilledAndItsTextCentredOnePixelIn) {
  MakeMainWindowLabel();
  const std::string caption = "C:\\data\\big.tif";
  Label->SetCaption(caption);
  Shoot();
  const uint32_t fill = 0xD6DFF7, frame = Rgb(gui::clWindowFrame), form = Rgb(Form->Color());
  const int w = Label->Width(), h = Label->Height();
  ASSERT_EQ(w, 318);
  ASSERT_EQ(h, 21);
  // Ring 0 belongs to the parent (the window region cuts it), ring 1 is
  // the frame.
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(Pixel(Label, x, 0), form) << x;
    EXPECT_EQ(Pixel(Label, x, h - 1), form) << x;
    if (x >= 1 && x < w - 1) {
      EXPECT_EQ(Pixel(Label, x, 1), frame) << x;
      EXPECT_EQ(Pixel(Label, x, h - 2), frame) << x;
    }
  }
  for (int y = 1; y < h - 1; ++y) {
    EXPECT_EQ(Pixel(Label, 0, y), form) << y;
    EXPECT_EQ(Pixel(Label, 1, y), frame) << y;
    EXPECT_EQ(Pixel(Label, w - 2, y), frame) << y;
  }
  // Inside, the fill colour except the ink.
  const uint32_t ink = Rgb(gui::clWindowText);
  TInk text;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const uint32_t p = Pixel(Label, x, y);
      if (p == fill) continue;
      text.Add(x, y);
      EXPECT_EQ(p, ink) << x << "," << y;
    }
  ASSERT_GT(text.Count, 0);
  // The same text drawn at (0, 0) with the label's font: the label's text
  // starts at (3, cell top), one pixel in from the client area at 2.
  fdtest::TPixelBitmap plain(400, 40, 0xFFFFFF);
  plain.Canvas()->SetFont(Label->Style()->Font());
  plain.Canvas()->Font()->SetColor(gui::clBlack);
  plain.Canvas()->Brush()->SetStyle(gui::bsClear);
  plain.Canvas()->Canvas()->TextOut(0, 0, caption);
  TInk ref;
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x)
      if (plain.At(x, y) != 0xFFFFFF) ref.Add(x, y);
  const int cellHeight = plain.Canvas()->TextHeight(caption);
  const int cellTop = 2 + (17 - cellHeight) / 2;
  EXPECT_EQ(text.Left, 3 + ref.Left);
  EXPECT_NEAR(text.Top, cellTop + ref.Top, 1);
  EXPECT_NEAR(text.Bottom, cellTop + ref.Bottom, 1);
  EXPECT_EQ(text.Count, ref.Count);
  // A repaint copies the cached content: the same pixels.
  const std::vector<uint32_t> before = Screen;
  Label->Invalidate();
  Shoot();
  EXPECT_TRUE(Screen == before);
}

TEST_F(LabelTest, CaptionAndEditValueFollowEachOtherOnce) {
  int changes = 0;
  Label->Properties()->OnEditValueChanged = Notify([&] { ++changes; });
  Label->SetCaption("first");
  EXPECT_EQ(rtl::VarToStr(Label->EditValue()), "first");
  EXPECT_EQ(Label->ViewInfo()->Text, "first");
  EXPECT_EQ(changes, 1);
  Label->SetEditValueProp(rtl::Variant(std::string("second")));
  EXPECT_EQ(Label->Caption(), "second");
  EXPECT_EQ(Label->ViewInfo()->Text, "second");
  EXPECT_EQ(changes, 2);
  Label->SetCaption("");
  EXPECT_EQ(rtl::VarToStr(Label->EditValue()), "");
  EXPECT_EQ(Label->Caption(), "");
  EXPECT_EQ(changes, 3);
  // A label never takes the focus, by code or by click.
  EXPECT_FALSE(Label->CanFocus());
  Click(Label);
  EXPECT_FALSE(Label->Focused());
}

// A change handler that frees the label, from a new caption or a new edit
// value: nothing of the label is touched afterwards.
TEST_F(LabelTest, AChangeHandlerThatFreesTheLabelEndsItsWork) {
  for (bool byCaption : {true, false}) {
    auto* victim = rtl::Create<TcxLabel>(Form);
    victim->SetParent(Form);
    Settle();
    victim->Properties()->OnEditValueChanged = Notify([&] { std::exchange(victim, nullptr)->Free(); });
    if (byCaption)
      victim->SetCaption("gone");
    else
      victim->SetEditValueProp(rtl::Variant(std::string("gone")));
    EXPECT_EQ(victim, nullptr) << byCaption;
    Settle();
  }
}

// Vertical centring means centring, not a single line; word wrapping means
// breaking, not measuring (the suite's flags go through DrawText flags).
TEST_F(LabelTest, TheTextFlagsOfAlignmentAndWrapping) {
  struct Case {
    TcxEditVertAlignment Vert;
    bool WordWrap;
    rtl::Integer Angle;
    TcxTextOutFlags Vertical;
    bool Breaks;
  };
  const Case cases[] = {
      {taTopJustify, false, 0, tfTop, false},
      {taVCenter, false, 0, tfCenterVert, false},
      {taVCenter, true, 0, tfCenterVert, true},
      {taTopJustify, true, 90, tfTop, false},
  };
  for (const Case& c : cases) {
    Label->Properties()->Alignment()->SetVert(c.Vert);
    Label->Properties()->SetWordWrap(c.WordWrap);
    Label->Properties()->SetAngle(c.Angle);
    const TcxTextOutFlags flags = Label->ViewInfo()->DrawTextFlags;
    SCOPED_TRACE(std::to_string(c.Vert) + " " + std::to_string(c.WordWrap) + " " + std::to_string(c.Angle));
    EXPECT_EQ(flags & 0x30, c.Vertical);
    EXPECT_FALSE(flags & tfSingleLine);
    EXPECT_FALSE(flags & tfCalcRect);
    EXPECT_EQ((flags & tfWordBreak) != 0, c.Breaks);
  }
}

// The text flags made as the system's drawing flags agree with the
// library's own flags converted, whatever the alignment, ellipsis,
// wrapping, tabs and prefix.
TEST_F(LabelTest, TextFlagsMadeEitherWayAgree) {
  for (const gui::TAlignment horz : {gui::taLeftJustify, gui::taRightJustify, gui::taCenter})
    for (const TcxEditVertAlignment vert : {taTopJustify, taBottomJustify, taVCenter})
      for (int options = 0; options < 16; ++options) {
        const bool ellipsis = options & 1, wrap = options & 2, prefix = options & 8;
        const rtl::Integer tabs = options & 4 ? 8 : 0;
        const rtl::Cardinal own = MakeTextFlags(0, horz, vert, ellipsis, wrap, tabs, false, prefix);
        const rtl::Cardinal system = MakeTextFlags(0, horz, vert, ellipsis, wrap, tabs, true, prefix);
        // The library's conversion also breaks words too long for a line
        // (DT_EDITCONTROL); the tab stop is the system form's own.
        EXPECT_EQ(system & ~win::DT_TABSTOP, ConvertTextFlags(TcxDrawTextFlags(own)) & ~win::DT_EDITCONTROL)
            << horz << " " << vert << " " << options;
      }
}

TEST_F(LabelTest, PropertiesDefaultsSettersAssignAndDepthDeltas) {
  auto* p = rtl::Create<TcxLabelProperties>(nullptr);
  rtl::TFinally freeP([&] { p->Free(); });
  EXPECT_EQ(p->Angle(), 0);
  EXPECT_EQ(p->Depth(), 0);
  EXPECT_EQ(p->LabelEffect(), cxleNormal);
  EXPECT_EQ(p->LabelStyle(), cxlsNormal);
  EXPECT_EQ(p->Orientation(), cxoRightBottom);
  EXPECT_EQ(p->PenWidth(), 1);
  EXPECT_EQ(p->ShadowedColor(), gui::clGrayText);
  EXPECT_TRUE(p->ShowAccelChar());
  EXPECT_FALSE(p->WordWrap());
  EXPECT_EQ(p->GlyphIfAny(), nullptr);
  int changed = 0;
  p->OnPropertiesChanged = Notify([&] { ++changed; });
  p->SetDepth(3);
  p->SetDepth(3);
  EXPECT_EQ(changed, 1);
  // The glyph is made on first read and tells of its changes.
  gui::TBitmap* glyph = p->Glyph();
  ASSERT_NE(glyph, nullptr);
  glyph->SetSize(2, 2);
  EXPECT_GT(changed, 1);
  // Without an effect there is no depth; otherwise it goes the orientation's way.
  const struct {
    TcxLabelEffect Effect;
    TcxLabelOrientation Orientation;
    TPoint Delta;
  } deltas[] = {
      {cxleNormal, cxoRightBottom, {0, 0}}, {cxleCool, cxoLeft, {3, 0}},    {cxleCool, cxoRight, {3, 0}},
      {cxleFun, cxoTop, {0, 3}},            {cxleFun, cxoBottom, {0, 3}},   {cxleExtrude, cxoLeftTop, {3, 3}},
      {cxleExtrude, cxoRightBottom, {3, 3}},
  };
  for (const auto& d : deltas) {
    p->SetLabelEffect(d.Effect);
    p->SetOrientation(d.Orientation);
    EXPECT_EQ(p->GetDepthDeltas().x, d.Delta.x) << int(d.Effect) << " " << int(d.Orientation);
    EXPECT_EQ(p->GetDepthDeltas().y, d.Delta.y) << int(d.Effect) << " " << int(d.Orientation);
  }
  // Assign copies everything but ShowEndEllipsis, with one change told.
  p->SetAngle(45);
  p->SetShowEndEllipsis(true);
  p->SetWordWrap(true);
  p->SetShadowedColor(gui::clRed);
  auto* q = rtl::Create<TcxLabelProperties>(nullptr);
  rtl::TFinally freeQ([&] { q->Free(); });
  int qChanged = 0;
  q->OnPropertiesChanged = Notify([&] { ++qChanged; });
  q->Assign(p);
  EXPECT_EQ(qChanged, 1);
  EXPECT_EQ(q->Angle(), 45);
  EXPECT_EQ(q->Depth(), 3);
  EXPECT_EQ(q->LabelEffect(), cxleExtrude);
  EXPECT_EQ(q->ShadowedColor(), gui::clRed);
  EXPECT_TRUE(q->WordWrap());
  EXPECT_FALSE(q->ShowEndEllipsis());
  ASSERT_NE(q->GlyphIfAny(), nullptr);
  EXPECT_EQ(q->GlyphIfAny()->Width(), 2);
  q->SetGlyph(nullptr);
  EXPECT_EQ(q->GlyphIfAny(), nullptr);
  // Assigned from itself, or given its own glyph, nothing is lost.
  p->Glyph()->Canvas()->SetPixels(1, 1, gui::clRed);
  p->Assign(p);
  p->SetGlyph(p->Glyph());
  EXPECT_EQ(p->Angle(), 45);
  EXPECT_EQ(p->ShadowedColor(), gui::clRed);
  ASSERT_NE(p->GlyphIfAny(), nullptr);
  EXPECT_EQ(p->GlyphIfAny()->Width(), 2);
  EXPECT_EQ(gui::ColorToRGB(p->GlyphIfAny()->Canvas()->Pixels(1, 1)), gui::ColorToRGB(gui::clRed));
}

TEST_F(LabelTest, TheUnitRegistersTheLabelAndItsFilterHelper) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  const rtl::Integer index = registry->IndexOfClass(&TcxLabelProperties::StaticClass());
  ASSERT_GE(index, 0);
  EXPECT_EQ(registry->GetDescription(index), "Label");
  EXPECT_EQ(FilterEditsController()->FindHelper(TcxLabelProperties::StaticPropertiesClass()),
            cxFilterEditHelper<TcxFilterTextEditHelper>());
  EXPECT_TRUE(rtl::GetClass("TcxLabel") == &TcxLabel::StaticClass());
}

// Rotated text is centred and read bottom to top at 90 degrees; 450 is 90
// and -90 is 270; AutoSize swaps the label's sides.
TEST_F(LabelTest, RotatedTextAndItsSize) {
  MakeEffectLabel("WWWW.....", 14);
  Label->SetBounds(20, 20, 200, 200);
  const auto shoot = [&](rtl::Integer Angle) {
    Label->Properties()->SetAngle(Angle);
    Shoot();
    return InkOf(0x000000);
  };
  const TInk flat = shoot(0);
  const TInk up = shoot(90);
  ASSERT_GT(up.Count, 0);
  EXPECT_GT(flat.Right - flat.Left, flat.Bottom - flat.Top);
  EXPECT_GT(up.Bottom - up.Top, up.Right - up.Left);
  EXPECT_NEAR(up.Bottom - up.Top, flat.Right - flat.Left, 2);
  // Centred in the content rectangle.
  EXPECT_NEAR((up.Top + up.Bottom) / 2.0, 100, 3);
  // The heavy W's come first: at the bottom when read upwards.
  const auto heavyHalf = [&](const TInk& Ink) {
    int low = 0, high = 0;
    const int mid = (Ink.Top + Ink.Bottom) / 2;
    for (int y = Ink.Top; y <= Ink.Bottom; ++y)
      for (int x = Ink.Left; x <= Ink.Right; ++x)
        if (Pixel(Label, x, y) == 0) (y > mid ? low : high)++;
    return low > high ? "bottom" : "top";
  };
  EXPECT_STREQ(heavyHalf(up), "bottom");
  const std::vector<uint32_t> at90 = Screen;
  shoot(450);
  EXPECT_TRUE(Screen == at90);
  shoot(270);
  EXPECT_STREQ(heavyHalf(InkOf(0)), "top");
  const std::vector<uint32_t> at270 = Screen;
  shoot(-90);
  EXPECT_TRUE(Screen == at270);
  // AutoSize: the sides swap (within a pixel of rounding).
  Label->Properties()->SetAngle(0);
  Label->SetAutoSize(true);
  Settle();
  const int w0 = Label->Width(), h0 = Label->Height();
  Label->Properties()->SetAngle(90);
  Settle();
  const int w90 = Label->Width(), h90 = Label->Height();
  EXPECT_GT(w0, h0);
  EXPECT_GT(h90, w90);
  EXPECT_NEAR(w0 - w90, h90 - h0, 2);
  // An empty caption still measures one space.
  Label->Properties()->SetAngle(0);
  Label->SetCaption("");
  Settle();
  EXPECT_GT(Label->Width(), 2);
  EXPECT_GT(Label->Height(), 0);
}

// Cool puts one shadow copy at the full depth; Extrude and Fun put Depth
// copies a pixel apart, Fun in a ramp from the fill colour to the shadow.
TEST_F(LabelTest, DepthEffectsPutTheirCopiesAtTheirOffsetsAndColours) {
  MakeEffectLabel("H", 40);
  const TInk plain = [&] {
    Shoot();
    return InkOf(0x000000);
  }();
  ASSERT_GT(plain.Count, 0);
  Label->Properties()->SetShadowedColor(gui::clRed);
  Label->Properties()->SetLabelEffect(cxleCool);
  Label->Properties()->SetDepth(4);
  Label->Properties()->SetOrientation(cxoRightBottom);
  Shoot();
  TInk main = InkOf(0x000000), shadow = InkOf(0xFF0000);
  EXPECT_EQ(shadow.Right - main.Right, 4);
  EXPECT_EQ(shadow.Bottom - main.Bottom, 4);
  EXPECT_EQ(main.Count, plain.Count);

  Label->Properties()->SetLabelEffect(cxleExtrude);
  Label->Properties()->SetDepth(3);
  Label->Properties()->SetOrientation(cxoLeft);
  Shoot();
  main = InkOf(0x000000);
  shadow = InkOf(0xFF0000);
  // Copies at 0, 1 and 2, the text at 3 (over the copies' right edges).
  EXPECT_EQ(main.Left - shadow.Left, 3);
  EXPECT_LT(shadow.Right, main.Right);
  EXPECT_EQ(shadow.Top, main.Top);

  // Fun from the (system) grey-text default: every step of the ramp.
  Label->Properties()->SetShadowedColor(gui::clGrayText);
  Label->Properties()->SetLabelEffect(cxleFun);
  Label->Properties()->SetDepth(4);
  Label->Properties()->SetOrientation(cxoRightBottom);
  Shoot();
  const uint32_t back = 0xFFFFFF, grey = Rgb(gui::clGrayText);
  main = InkOf(0x000000);
  for (int i = 1; i <= 4; ++i) {
    uint32_t c = 0;
    for (int shift : {0, 8, 16}) {
      const int b = int((back >> shift) & 0xFF), s = int((grey >> shift) & 0xFF);
      c |= uint32_t(int(i * (s - b) / 4.0 + b) & 0xFF) << shift;
    }
    const TInk copy = InkOf(c);
    SCOPED_TRACE(i);
    ASSERT_GT(copy.Count, 0);
    // Copy i lies 5 - i pixels right of and below the text.
    EXPECT_EQ(copy.Right - main.Right, 5 - i);
    EXPECT_EQ(copy.Bottom - main.Bottom, 5 - i);
  }
}

// Raised and lowered text: highlight and text under 12 points, a shadow
// layer too from 12 points.
TEST_F(LabelTest, RaisedAndLoweredLayers) {
  const uint32_t hi = Rgb(gui::clBtnHighlight), sh = Rgb(gui::clBtnShadow);
  for (TcxLabelStyle style : {cxlsRaised, cxlsLowered})
    for (int size : {8, 12}) {
      SCOPED_TRACE(std::to_string(int(style)) + " at " + std::to_string(size));
      MakeEffectLabel("Hello", size);
      Label->Style()->SetColor(TColor(0x3264C8));
      Label->Properties()->SetLabelStyle(style);
      Shoot();
      const TInk text = InkOf(0), light = InkOf(hi), dark = InkOf(sh);
      ASSERT_GT(text.Count, 0);
      ASSERT_GT(light.Count, 0);
      EXPECT_EQ(dark.Count > 0, size >= 12);
      if (style == cxlsRaised) {
        // The highlight one pixel up and left of the text.
        EXPECT_EQ(text.Left - light.Left, 1);
        if (size >= 12) {
          EXPECT_EQ(dark.Right - text.Right, 1);
        }
      } else {
        EXPECT_EQ(light.Right - text.Right, 1);
        if (size >= 12) {
          EXPECT_EQ(text.Left - dark.Left, 1);
        }
      }
    }
}

// The outline of a TrueType face only, through a path; a glyph fills the
// letters through their path as the clip.
TEST_F(LabelTest, OutlineAndGlyphFillThroughPaths) {
  MakeEffectLabel("HO", 60);
  Shoot();
  const TInk solid = InkOf(0);
  ASSERT_GT(solid.Count, 0);
  Label->Properties()->SetLabelStyle(cxlsOutLine);
  Shoot();
  const TInk outline = InkOf(0);
  ASSERT_GT(outline.Count, 0);
  EXPECT_LT(outline.Count, solid.Count / 2);
  EXPECT_NEAR(outline.Left, solid.Left, 1);
  EXPECT_NEAR(outline.Right, solid.Right, 1);

  Label->Properties()->SetLabelStyle(cxlsNormal);
  gui::TBitmap* glyph = Label->Properties()->Glyph();
  glyph->SetSize(2, 2);
  glyph->Canvas()->Brush()->SetColor(gui::clLime);
  glyph->Canvas()->FillRect({0, 0, 2, 2});
  Shoot();
  const TInk filled = InkOf(0x00FF00);
  EXPECT_EQ(InkOf(0).Count, 0);
  EXPECT_NEAR(filled.Count, solid.Count, solid.Count / 10);
  EXPECT_NEAR(filled.Left, solid.Left, 1);
  EXPECT_NEAR(filled.Bottom, solid.Bottom, 1);
}

TEST_F(LabelTest, TheAcceleratorFocusesFocusControl) {
  auto* edit = rtl::Create<gui::TEdit>(Form);
  edit->SetParent(Form);
  edit->SetBounds(20, 100, 100, 21);
  auto* other = rtl::Create<gui::TEdit>(Form);
  other->SetParent(Form);
  other->SetBounds(20, 140, 100, 21);
  Settle();
  other->SetFocus();
  Label->SetCaption("&Name");
  Label->SetFocusControl(edit);
  Label->SetFocusControl(Label);  // ignored
  EXPECT_EQ(Label->FocusControl(), edit);
  const auto dialogChar = [&](char C) {
    return win::SendMessageA(Label->Handle(), win::CM_DIALOGCHAR, win::WPARAM(C), 0);
  };
  EXPECT_EQ(dialogChar('x'), 0);
  EXPECT_TRUE(other->Focused());
  Label->Properties()->SetShowAccelChar(false);
  EXPECT_EQ(dialogChar('n'), 0);
  EXPECT_TRUE(other->Focused());
  Label->Properties()->SetShowAccelChar(true);
  EXPECT_EQ(dialogChar('n'), 1);
  EXPECT_TRUE(edit->Focused());
  // Freed, it is forgotten.
  edit->Free();
  EXPECT_EQ(Label->FocusControl(), nullptr);
}

// A transparent label shows what lies under it, its parent and a sibling
// behind it, where its text is not: as they show with the label hidden,
// also after it moved.
TEST_F(LabelTest, ATransparentLabelShowsWhatLiesUnderIt) {
  Form->SetColor(TColor(0x40A060));
  auto* behind = NewControl(Form, "Behind", {10, 30, 90, 70});
  behind->SetColor(gui::clRed);
  Label->SetAutoSize(false);
  Label->SetTransparent(true);
  Label->Style()->Font()->SetSize(14);
  Label->Style()->SetTextColor(gui::clBlack);
  Label->SetCaption("Wx");
  Label->BringToFront();
  for (const gui::TPoint at : {gui::TPoint{40, 25}, gui::TPoint{23, 51}}) {
    Label->SetBounds(at.x, at.y, 120, 40);
    Label->SetVisible(false);
    Shoot();
    const std::vector<uint32_t> under = Screen;
    Label->SetVisible(true);
    Shoot();
    int differ = 0, ink = 0;
    for (int y = 0; y < Label->Height(); ++y)
      for (int x = 0; x < Label->Width(); ++x) {
        const win::POINT p = At(Label, x, y);
        const size_t i = size_t(p.y) * size_t(gui::Screen->Width()) + size_t(p.x);
        if ((Screen[i] & 0xFFFFFF) == 0) {
          ++ink;
          continue;
        }
        differ += (Screen[i] & 0xFFFFFF) != (under[i] & 0xFFFFFF);
      }
    EXPECT_GT(ink, 0) << at.x;
    EXPECT_EQ(differ, 0) << at.x;
  }
}

// A transparent cell painted in place shows what the target already holds
// under it, through the cache.
TEST_F(LabelTest, AnInPlaceTransparentCellShowsWhatTheTargetHolds) {
  auto* props = rtl::Create<TcxLabelProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  auto* vi = static_cast<TcxCustomLabelViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
  rtl::TFinally freed([&] {
    vi->Free();
    styles->Free();
    props->Free();
  });
  fdtest::TPixelBitmap bmp(120, 30);
  auto* data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
  data->Calculate(bmp.Canvas(), {10, 5, 110, 25}, {-1, -1}, 0, {}, vi, false);
  data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("Ab")), vi);
  data->Free();
  EXPECT_EQ(vi->Text, "Ab");
  vi->Transparent = true;
  vi->Paint(bmp.Canvas());
  int ink = 0;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.At(x, y) != fdtest::kSentinel) {
        ++ink;
        EXPECT_EQ(bmp.At(x, y), gui::ColorToRGB(gui::clWindowText)) << x << "," << y;
        EXPECT_TRUE(x >= 11 && x < 40 && y >= 6 && y < 24) << x << "," << y;
      }
  EXPECT_GT(ink, 10);
}

// A cell's custom draw runs for its frame and again for its background; a
// handler that frees the view info, the drawing left undone, ends the
// painting there.
TEST_F(LabelTest, ACellFreedByItsCustomDrawIsLeftAlone) {
  struct TFreer : rtl::TObject {
    TcxCustomEditViewInfo* Victim = nullptr;
    int Calls = 0, FreeOn = 0;
    void Draw(TcxCustomEditViewInfo*, TcxCanvas*, bool& AHandled) {
      AHandled = false;
      if (++Calls == FreeOn && Victim) std::exchange(Victim, nullptr)->Free();
    }
  };
  auto* props = rtl::Create<TcxLabelProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  rtl::TFinally freed([&] {
    styles->Free();
    props->Free();
  });
  for (const int freeOn : {1, 2}) {
    SCOPED_TRACE(freeOn);
    auto* vi = static_cast<TcxCustomLabelViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
    fdtest::TPixelBitmap bmp(120, 30);
    auto* data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
    data->Calculate(bmp.Canvas(), {10, 5, 110, 25}, {-1, -1}, 0, {}, vi, false);
    data->PrepareDrawValue(bmp.Canvas(), rtl::Variant(std::string("Ab")), vi);
    data->Free();
    TFreer freer;
    freer.Victim = vi;
    freer.FreeOn = freeOn;
    vi->OnCustomDraw = TcxEditDrawEvent(&freer, &TFreer::Draw);
    const rtl::TObjectWatch alive(vi);
    vi->Paint(bmp.Canvas());
    EXPECT_EQ(freer.Calls, freeOn);
    if (alive.Alive()) vi->Free();
    EXPECT_EQ(freer.Victim, nullptr);
  }
}

// A transparent label paints its parent under its text; the parent's
// painting may free the parent, and the label with it: the label's painting
// ends there.
TEST_F(LabelTest, ALabelFreedWhileItsParentPaintsUnderItIsLeftAlone) {
  auto* parent = rtl::Create<fdtest::TFreedWhenPaintedForAChild>(Form);
  parent->SetBounds(200, 10, 150, 100);
  parent->SetParent(Form);
  auto* label = rtl::Create<TcxLabel>(parent);
  label->SetCaption("Under");
  label->SetBounds(5, 5, 100, 30);
  label->SetTransparent(true);
  label->SetParent(parent);
  Settle();
  const rtl::TObjectWatch alive(label);
  parent->FreeOnCopy = 1;
  win::InvalidateRect(label->Handle(), nullptr, true);
  Settle();
  win::RedrawWindow(Form->Handle(), nullptr, nullptr, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
  Settle();
  EXPECT_FALSE(alive.Alive());
}

// A cell painted with a view info already used for another value, or at an
// offset, paints as a fresh one at the origin does.
TEST_F(LabelTest, ACellPaintsItsOwnValueWhereverAndAfterWhatever) {
  auto* props = rtl::Create<TcxLabelProperties>(nullptr);
  auto* styles = rtl::Create<TcxContainerStyles>(nullptr, props->PropertiesClass()->StyleClassOf());
  rtl::TFinally freed([&] {
    styles->Free();
    props->Free();
  });
  const auto paint = [&](TcxCustomLabelViewInfo* Vi, fdtest::TPixelBitmap& Bmp, TRect R, const char* Text,
                         bool Calculate) {
    auto* data = props->CreateViewData(static_cast<TcxEditStyle*>(styles->NormalStyle()), true);
    if (Calculate) data->Calculate(Bmp.Canvas(), R, {-1, -1}, 0, {}, Vi, false);
    data->PrepareDrawValue(Bmp.Canvas(), rtl::Variant(std::string(Text)), Vi);
    data->Free();
    Vi->Paint(Bmp.Canvas());
  };
  const auto fresh = [&](const char* Text, fdtest::TPixelBitmap& Bmp) {
    auto* vi = static_cast<TcxCustomLabelViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
    paint(vi, Bmp, {0, 0, 100, 20}, Text, true);
    vi->Free();
  };
  // Plain, with depth copies, and rotated.
  std::vector<win::COLORREF> plain;
  for (int effect = 0; effect < 3; ++effect) {
    props->SetLabelEffect(effect == 1 ? cxleExtrude : cxleNormal);
    props->SetDepth(effect == 1 ? 2 : 0);
    props->SetAngle(effect == 2 ? 30 : 0);
    fdtest::TPixelBitmap expected(100, 20);
    fresh("Zz", expected);
    std::vector<win::COLORREF> pixels;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) pixels.push_back(expected.At(x, y));
    if (effect == 0) plain = pixels;
    if (effect == 2) EXPECT_NE(pixels, plain);  // the text did turn
    // Reused for another value, calculated once.
    auto* vi = static_cast<TcxCustomLabelViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
    fdtest::TPixelBitmap reused(100, 20);
    paint(vi, reused, {0, 0, 100, 20}, "Ab", true);
    reused.Fill(fdtest::kSentinel);
    paint(vi, reused, {0, 0, 100, 20}, "Zz", false);
    vi->Free();
    // At an offset.
    vi = static_cast<TcxCustomLabelViewInfo*>(props->PropertiesClass()->GetViewInfoClass()());
    fdtest::TPixelBitmap moved(130, 40);
    paint(vi, moved, {13, 7, 113, 27}, "Zz", true);
    vi->Free();
    int reusedDiffer = 0, movedDiffer = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) {
        reusedDiffer += reused.At(x, y) != expected.At(x, y);
        movedDiffer += moved.At(x + 13, y + 7) != expected.At(x, y);
      }
    EXPECT_EQ(reusedDiffer, 0) << "effect " << effect;
    EXPECT_EQ(movedDiffer, 0) << "effect " << effect;
  }
}

}  // namespace labeltest
