// Button glyphs: cells of a strip per state, disabled (embossed and
// classic) and inactive images, the shared image lists, glyph and caption
// placement, and the drawing utilities the images are made with.
#include "ExtControlsTestSupport.h"
#include "controls/JvButtonGlyph.h"
#include "controls/JvLibUtils.h"
#include "platform/framework/ExtCtrls.h"
#include "platform/win/user/ObjectInstance.h"
#include "platform/win/user/Window.h"
#include "platform/win/gdi/Gdi.h"

#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>

namespace exttest {
namespace {

using namespace controls;
using win::COLORREF;

COLORREF Px(gui::TBitmap* b, int x, int y) { return COLORREF(b->Canvas()->Pixels(x, y)); }

gui::TBitmap* Canvas32(int w, int h, TColor fill) {
  auto* b = rtl::Create<gui::TBitmap>();
  b->SetPixelFormat(gui::pf24bit);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(fill);
  b->Canvas()->FillRect(gui::Rect(0, 0, w, h));
  return b;
}

// A strip of 16 by 16 cells: each a square (4..11) of its colour on fuchsia.
gui::TBitmap* Strip(std::initializer_list<TColor> colours) {
  auto* b = Canvas32(16 * int(colours.size()), 16, gui::clFuchsia);
  int x = 0;
  for (TColor c : colours) {
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(gui::Rect(x + 4, 4, x + 12, 12));
    x += 16;
  }
  return b;
}

class GlyphTest : public ExtControlsTest {
 protected:
  void TearDown() override {
    for (auto* g : Glyphs) g->Free();
    ExtControlsTest::TearDown();
  }
  TJvxButtonGlyph* NewGlyph(gui::TBitmap* strip) {
    auto* g = rtl::Create<TJvxButtonGlyph>();
    g->SetGlyphBitmap(strip);
    strip->Free();
    Glyphs.push_back(g);
    return g;
  }
  // What a state draws on white.
  gui::TBitmap* Drawn(TJvxButtonGlyph* g, uint8_t state) {
    auto* out = Canvas32(20, 20, gui::clWhite);
    g->DrawStateImage(out->Canvas(), 0, 0, state);
    return out;
  }
  std::vector<TJvxButtonGlyph*> Glyphs;
};

TEST_F(GlyphTest, StripSizeSetsTheCellCount) {
  struct TCase {
    int W, H, Before, After;
  };
  for (const TCase& k : std::vector<TCase>{{64, 16, 1, 4}, {96, 16, 1, 1}, {50, 16, 2, 2}, {80, 16, 1, 5}}) {
    auto* g = rtl::Create<TJvxButtonGlyph>();
    g->SetNumGlyphs(k.Before);
    auto* b = Canvas32(k.W, k.H, gui::clRed);
    g->SetGlyphBitmap(b);
    b->Free();
    EXPECT_EQ(g->NumGlyphs(), k.After) << k.W << "x" << k.H;
    g->Free();
  }
}

TEST_F(GlyphTest, EachStateTakesItsCell) {
  TJvxButtonGlyph* three = NewGlyph(Strip({gui::clRed, gui::clLime, gui::clBlue}));
  TJvxButtonGlyph* two = NewGlyph(Strip({gui::clRed, gui::clLime}));
  EXPECT_EQ(three->NumGlyphs(), 3);
  EXPECT_EQ(three->TransparentColor(), gui::clFuchsia);
  struct TCase {
    TJvxButtonGlyph* Glyph;
    uint8_t State;
    COLORREF Centre;
  };
  const std::vector<TCase> cases = {
      {three, kGlyphUp, 0x0000FF},       {three, kGlyphDisabled, 0x00FF00}, {three, kGlyphDown, 0xFF0000},
      {three, kGlyphExclusive, 0x0000FF}, {two, kGlyphDown, 0x0000FF},      {two, kGlyphDisabled, 0x00FF00},
  };
  for (const TCase& k : cases) {
    gui::TBitmap* out = Drawn(k.Glyph, k.State);
    EXPECT_EQ(Px(out, 8, 8), k.Centre) << int(k.State);
    EXPECT_EQ(Px(out, 1, 1), COLORREF(0xFFFFFF)) << "the fuchsia edge is transparent";
    out->Free();
  }
}

TEST_F(GlyphTest, DisabledAndInactiveImagesOfASingleCell) {
  const COLORREF shadow = gui::ColorToRGB(gui::clBtnShadow), light = gui::ColorToRGB(gui::clBtnHighlight);
  // Classic: the black outline becomes shadow with a highlight one pixel
  // down and right; the rest is button face, left out.
  TJvxButtonGlyph* classic = NewGlyph(Strip({gui::clBlack}));
  // Embossed (new style): any colour other than the transparent one.
  TJvxButtonGlyph* embossed = NewGlyph(Strip({gui::clRed}));
  embossed->SetGrayNewStyle(true);
  for (TJvxButtonGlyph* g : {classic, embossed}) {
    gui::TBitmap* out = Drawn(g, kGlyphDisabled);
    EXPECT_EQ(Px(out, 4, 4), shadow);
    EXPECT_EQ(Px(out, 11, 11), shadow);
    EXPECT_EQ(Px(out, 12, 12), light);
    EXPECT_EQ(Px(out, 12, 5), light);
    EXPECT_EQ(Px(out, 4, 12), COLORREF(0xFFFFFF));
    EXPECT_EQ(Px(out, 2, 2), COLORREF(0xFFFFFF));
    out->Free();
  }
  // Inactive: grey (77 R + 150 G + 29 B) / 256 of cell 0; the transparent
  // colour stays (and is left out).
  gui::TBitmap* out = Drawn(embossed, kGlyphInactive);
  EXPECT_EQ(Px(out, 8, 8), COLORREF(0x4C4C4C));
  EXPECT_EQ(Px(out, 2, 2), COLORREF(0xFFFFFF));
  out->Free();
  EXPECT_EQ(embossed->GrayPixel(gui::clBtnFace), gui::clBtnFace);
  EXPECT_EQ(embossed->GrayPixel(0x003264C8), TColor(0x007C7C7C));
}

// Drawing on the glyph bitmap in place changes the glyph: its state images
// are made again, and its bottom-left pixel is the new transparent colour.
TEST_F(GlyphTest, AGlyphDrawnOnInPlaceIsMadeAgain) {
  TJvxButtonGlyph* g = NewGlyph(Strip({gui::clRed}));
  gui::TBitmap* out = Drawn(g, kGlyphUp);
  EXPECT_EQ(Px(out, 8, 8), COLORREF(0x0000FF));
  out->Free();
  g->GlyphBitmap()->Canvas()->Brush()->SetColor(gui::clBlue);
  g->GlyphBitmap()->Canvas()->FillRect(gui::Rect(4, 4, 12, 12));
  out = Drawn(g, kGlyphUp);
  EXPECT_EQ(Px(out, 8, 8), COLORREF(0xFF0000));
  out->Free();
  g->GlyphBitmap()->Canvas()->SetPixels(0, 15, gui::clLime);
  EXPECT_EQ(g->TransparentColor(), gui::clLime);
  out = Drawn(g, kGlyphUp);
  EXPECT_EQ(Px(out, 0, 15), COLORREF(0xFFFFFF));
  EXPECT_EQ(Px(out, 1, 1), COLORREF(0xFF00FF)) << "fuchsia is a colour of the glyph now";
  out->Free();
}

TEST_F(GlyphTest, GlyphsOfOneSizeShareAListAndGiveBackTheirSlots) {
  TJvxButtonGlyph* a = NewGlyph(Strip({gui::clRed}));
  TJvxButtonGlyph* b = NewGlyph(Strip({gui::clBlue}));
  a->BuildStateImage(kGlyphUp);
  a->BuildStateImage(kGlyphDisabled);
  b->BuildStateImage(kGlyphUp);
  ASSERT_NE(a->GlyphList(), nullptr);
  EXPECT_EQ(a->GlyphList(), b->GlyphList());
  TJvGlyphList* list = a->GlyphList();
  EXPECT_EQ(list->UsedCount(), 3);
  a->Free();
  Glyphs.erase(Glyphs.begin());
  EXPECT_EQ(list->UsedCount(), 1);
  // A freed slot is used again; the list does not grow.
  const int before = list->Count();
  TJvxButtonGlyph* c = NewGlyph(Strip({gui::clLime}));
  c->BuildStateImage(kGlyphUp);
  EXPECT_EQ(list->Count(), before);
  c->Free();
  b->Free();
  Glyphs.clear();
  EXPECT_EQ(GlyphCache(), nullptr);
  // A strip narrower than its cell count gives no image.
  TJvxButtonGlyph* narrow = NewGlyph(Canvas32(3, 16, gui::clRed));
  narrow->SetNumGlyphs(4);
  EXPECT_EQ(narrow->BuildStateImage(kGlyphUp), -1);
}

// An image list of Count images of Size, a square of its colour each on
// fuchsia (the first of Colours, the next, ...).
rtl::TOwnedPtr<gui::TImageList> ListOf(int Size, std::initializer_list<TColor> Colours) {
  auto list = rtl::CreateOwned<gui::TImageList>(nullptr);
  list->SetWidth(Size);
  list->SetHeight(Size);
  for (TColor c : Colours) {
    gui::TBitmap* b = Canvas32(Size, Size, gui::clFuchsia);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(gui::Rect(2, 2, Size - 2, Size - 2));
    list->AddMasked(b, gui::clFuchsia);
    b->Free();
  }
  return list;
}

// The cached state images answer only for what they were made from: a
// glyph that drew from one source, or whose list or transparent colour
// changed since, draws every state as a fresh glyph does.
TEST_F(GlyphTest, CachedImagesAnswerOnlyForWhatTheyWereMadeFrom) {
  struct TLists {
    rtl::TOwnedPtr<gui::TImageList> Small = ListOf(16, {gui::clRed, gui::clBlue});
    rtl::TOwnedPtr<gui::TImageList> Large = ListOf(32, {gui::clLime});
  };
  // What the glyph draws from: an image of a list, or its own 16 x 16 red
  // square (no list).
  struct TSource {
    gui::TImageList* Images;
    int Index;
  };
  struct TCase {
    const char* Name;
    std::function<TSource(TLists&)> Before;
    // What changes between (may be nothing).
    std::function<void(TJvxButtonGlyph*, TLists&)> Change;
    std::function<TSource(TLists&)> Judged;
  };
  const auto own = [](TLists&) { return TSource{nullptr, -1}; };
  const auto small = [](int Index) { return [Index](TLists& L) { return TSource{L.Small.get(), Index}; }; };
  const auto nothing = [](TJvxButtonGlyph*, TLists&) {};
  const std::vector<TCase> cases = {
      {"list index 1 after index 0", small(0), nothing, small(1)},
      {"its own bitmap after a 32 x 32 list", [](TLists& L) { return TSource{L.Large.get(), 0}; }, nothing, own},
      {"a list after its own bitmap", own, nothing, small(1)},
      {"the list's image replaced", small(0),
       [](TJvxButtonGlyph*, TLists& L) {
         rtl::TOwnedPtr<gui::TBitmap> green(Canvas32(16, 16, gui::clGreen));
         L.Small->ReplaceMasked(0, green.get(), gui::clFuchsia);
       },
       small(0)},
      {"another transparent colour", own, [](TJvxButtonGlyph* G, TLists&) { G->SetTransparentColor(gui::clRed); },
       own},
  };
  // Every state side by side, drawn from Source.
  const auto draw = [](TJvxButtonGlyph* G, const TSource& Source) {
    rtl::TOwnedPtr<gui::TBitmap> out(Canvas32(200, 40, gui::clWhite));
    int x = 0;
    for (uint8_t state : {kGlyphUp, kGlyphDisabled, kGlyphDown, kGlyphExclusive, kGlyphInactive}) {
      G->DrawGlyphAndCaptionEx(out->Canvas(), gui::Rect(x, 0, x + 40, 40), {0, 0}, "", kGlyphLeft, 0, 0, false,
                               Source.Images, Source.Index, state, win::DT_CENTER);
      x += 40;
    }
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 40; ++y)
      for (int xx = 0; xx < 200; ++xx) pixels.push_back(Px(out.get(), xx, y));
    return pixels;
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TLists lists;
    TJvxButtonGlyph* again = NewGlyph(Strip({gui::clRed}));
    draw(again, k.Before(lists));
    k.Change(again, lists);
    const auto drawn = draw(again, k.Judged(lists));
    TJvxButtonGlyph* fresh = NewGlyph(Strip({gui::clRed}));
    k.Change(fresh, lists);
    const auto expected = draw(fresh, k.Judged(lists));
    size_t differ = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != expected[i];
    EXPECT_EQ(differ, 0u);
  }
}

// A bitmap without width holds no cell, so the cell count stays; layout
// and drawing divide by it. Also a bitmap given its height before its
// width, which reports the change in between.
TEST_F(GlyphTest, ABitmapWithoutWidthOrHeightKeepsItsCellCount) {
  struct TCase {
    const char* Name;
    int W, H;
    bool HeightFirst;
    int Cells, TextX;  // margin 2, then the glyph's width and spacing 4 when it has one
  };
  const std::vector<TCase> cases = {
      {"0 x 16", 0, 16, false, 1, 2},
      {"16 x 0", 16, 0, false, 1, 22},
      {"height 16, then 50 wide", 50, 16, true, 1, 56},
      {"height 16, then 64 wide", 64, 16, true, 4, 22},
  };
  gui::TBitmap* out = Canvas32(100, 40, gui::clWhite);
  for (const TCase& k : cases) {
    auto* g = rtl::Create<TJvxButtonGlyph>();
    Glyphs.push_back(g);
    if (k.HeightFirst) {
      g->GlyphBitmap()->SetHeight(k.H);
      g->GlyphBitmap()->SetWidth(k.W);
    } else {
      gui::TBitmap* b = Canvas32(k.W, k.H, gui::clRed);
      g->SetGlyphBitmap(b);
      b->Free();
    }
    EXPECT_EQ(g->NumGlyphs(), k.Cells) << k.Name;
    std::string text = "Go";
    TPoint glyph;
    TRect bounds;
    g->ComputeLayout(out->Canvas(), gui::Rect(0, 0, 100, 40), {0, 0}, text, kGlyphLeft, 2, 4, false, nullptr, -1,
                     win::DT_CENTER, glyph, bounds);
    EXPECT_EQ(glyph.x, 2) << k.Name;
    EXPECT_EQ(bounds.left, k.TextX) << k.Name;
    for (uint8_t state : {kGlyphUp, kGlyphDisabled, kGlyphDown, kGlyphInactive}) {
      const TRect r = g->DrawGlyphAndCaption(out->Canvas(), gui::Rect(0, 0, 100, 40), {0, 0}, "Go", kGlyphLeft, 2,
                                             4, true, state, win::DT_CENTER);
      EXPECT_GT(r.right, r.left) << k.Name;
    }
  }
  out->Free();
}

TEST_F(GlyphTest, LayoutPlacesGlyphAndCaption) {
  TJvxButtonGlyph* g = NewGlyph(Strip({gui::clRed}));
  gui::TBitmap* out = Canvas32(100, 40, gui::clWhite);
  gui::TCanvas* c = out->Canvas();
  const std::string caption = "Go";
  const int tw = c->TextWidth(caption);
  std::string text = caption;
  TPoint glyph;
  TRect bounds;
  // Margin and spacing worked out: a third of the room each.
  g->ComputeLayout(c, gui::Rect(0, 0, 76, 30), {0, 0}, text, kGlyphLeft, -1, -1, false, nullptr, -1, win::DT_CENTER,
                   glyph, bounds);
  const int m = (76 - 16 - tw) / 3;
  EXPECT_EQ(glyph.x, m);
  EXPECT_EQ(bounds.left, m + 16 + m);
  EXPECT_EQ(glyph.y, 7);
  // The main window's speed buttons: glyph only, top layout, spacing 1.
  text.clear();
  g->ComputeLayout(c, gui::Rect(3, 3, 20, 18), {0, 0}, text, kGlyphTop, -1, 1, false, nullptr, -1, win::DT_CENTER,
                   glyph, bounds);
  EXPECT_EQ(glyph.x, 3);
  EXPECT_EQ(glyph.y, 2);
  // A client rectangle and an offset at the ends of the integers are taken
  // within any window's range: laid out and drawn there, nothing wraps.
  const int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  for (const TRect& far : {gui::Rect(kMin, kMin, kMax, kMax), gui::Rect(kMax, 0, kMin, 10), gui::Rect(-1, -1, kMax, 5)})
    for (const uint8_t layout : {kGlyphLeft, kGlyphRight, kGlyphTop, kGlyphBottom}) {
      text = caption;
      g->ComputeLayout(c, far, {kMax, kMin}, text, layout, -1, -1, true, nullptr, -1, win::DT_CENTER, glyph, bounds);
      EXPECT_LE(std::abs(glyph.x), 4 * win::MaxWindowExtent);
      g->DrawGlyphAndCaption(c, far, {kMin, kMax}, caption, layout, -1, 2, true, kGlyphDisabled, 0);
    }
  TJvxButtonGlyph::DrawDropArrow(c, kMax, kMax, kGlyphDisabled);
  // A caption wider than the room is cut with "..." unless it may wrap.
  text = "A caption far too long";
  g->FitCaption(c, text, 40);
  EXPECT_LE(c->TextWidth(text), 40);
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  // Each line is cut on its own, whatever ends it.
  std::string fitted;
  for (const char* end : {"\n", "\r\n", "\r"}) {
    text = std::string("A caption far too long") + end + "Two" + end;
    g->FitCaption(c, text, 40);
    if (fitted.empty()) fitted = text;
    EXPECT_EQ(text, fitted) << int(end[0]) << " " << int(end[1]);
  }
  EXPECT_EQ(fitted.substr(fitted.size() - 5), "\r\nTwo");
  EXPECT_EQ(fitted.find("...\r\n"), fitted.size() - 8);
  g->SetWordWrap(true);
  text = "A caption far too long";
  g->FitCaption(c, text, 40);
  EXPECT_EQ(text, "A caption far too long");
  // Drawn: the glyph at its place, the caption beside it, an arrow.
  g->SetWordWrap(false);
  const TRect r = g->DrawGlyphAndCaption(c, gui::Rect(0, 0, 76, 30), {0, 0}, caption, kGlyphLeft, -1, -1, true,
                                         kGlyphUp, win::DT_CENTER);
  EXPECT_GT(r.right, r.left);
  out->Free();
}

// A control's parent background is the parent's painting with each sibling
// before the control that overlaps it painted over, where it lies.
TEST_F(GlyphTest, AParentBackgroundShowsTheSiblingsBeneath) {
  gui::TForm* form = NewForm("F", gui::Rect(100, 100, 300, 200));
  form->SetColor(gui::clYellow);
  // Panels have windows of their own, which the form's painting leaves out.
  const auto panel = [&](int left, TColor colour, bool visible) {
    auto* p = rtl::Create<gui::TPanel>(form);
    p->SetBevelOuter(gui::bvNone);
    p->SetCaption("");
    p->SetColor(colour);
    p->SetBounds(left, left, 40, 40);
    p->SetVisible(visible);
    p->SetParent(form);
    return p;
  };
  panel(20, gui::clBlue, true);   // beneath, from (10, 10) of the one over it
  panel(10, gui::clRed, false);   // hidden: not painted
  gui::TPanel* over = panel(10, gui::clLime, true);
  form->Show();
  Settle();
  auto* b = Canvas32(40, 40, gui::clWhite);
  PaintParentBackground(over, b->Canvas());
  EXPECT_EQ(Px(b, 2, 2), COLORREF(0x00FFFF));     // the form
  EXPECT_EQ(Px(b, 20, 20), COLORREF(0xFF0000));   // the sibling beneath, from (10, 10) on
  b->Free();
  form->Free();

  struct TAnswer : rtl::TObject {
    void Answer(rtl::TMessage& m) { m.Result = 7; }
  } answer;
  win::WNDPROC proc = JvMakeObjectInstance(win::TWndMethod(&answer, &TAnswer::Answer));
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(win::CallWindowProcA(proc, nullptr, win::WM_USER, 0, 0), 7);
  JvFreeObjectInstance(proc);
  EXPECT_EQ(proc, nullptr);
  JvFreeObjectInstance(proc);  // nothing to free
}

TEST(JvLibUtils, GradientAndCheckerBitmaps) {
  auto* b = Canvas32(4, 100, gui::clWhite);
  FillGradient(b->Canvas(), gui::Rect(0, 0, 4, 100), gui::clBlack, gui::clRed, 0, 16);
  for (int band = 0; band < 16; ++band)
    for (int y = band * 6; y < band * 6 + 6; ++y)
      EXPECT_EQ(Px(b, 1, y), COLORREF(std::lround(band * 255.0 / 15))) << y;
  for (int y = 96; y < 100; ++y) EXPECT_EQ(Px(b, 1, y), COLORREF(0x0000FF));
  auto* swapped = Canvas32(4, 100, gui::clWhite);
  FillGradient(swapped->Canvas(), gui::Rect(0, 0, 4, 100), gui::clRed, gui::clBlack, 1, 16);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(Px(swapped, 2, y), Px(b, 2, y)) << y;
  // 10 pixels with 255 colours: ten one-pixel bands.
  FillGradient(b->Canvas(), gui::Rect(0, 0, 4, 10), gui::clBlack, gui::clRed, 0, 255);
  EXPECT_EQ(Px(b, 0, 0), COLORREF(0));
  EXPECT_EQ(Px(b, 0, 9), COLORREF(0x0000FF));
  EXPECT_EQ(Px(b, 0, 1), COLORREF(std::lround(255.0 / 9)));
  // A rectangle from one end of the integers to the other: its bands are
  // laid where they fall, and the bitmap shows the first of them.
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  FillGradient(b->Canvas(), gui::Rect(-1, 0, kMax, 100), gui::clBlack, gui::clRed, 2, 16);
  EXPECT_EQ(Px(b, 3, 50), COLORREF(0));
  FillGradient(b->Canvas(), gui::Rect(0, kMin, 4, kMax), gui::clRed, gui::clBlack, 1, 255);
  EXPECT_EQ(Px(b, 2, 50), COLORREF(128));  // band 127 of 255
  // No colours at all: nothing drawn; one colour, or two the same: solid.
  FillGradient(b->Canvas(), gui::Rect(0, 0, 4, 100), gui::clNone, gui::clNone, 0, 16);
  EXPECT_EQ(Px(b, 2, 50), COLORREF(128));
  FillGradient(b->Canvas(), gui::Rect(0, 0, 4, 50), gui::clBlue, gui::clRed, 0, 1);
  FillGradient(b->Canvas(), gui::Rect(0, 50, 4, 100), gui::clLime, gui::clLime, 0, 16);
  EXPECT_EQ(Px(b, 1, 0), COLORREF(0xFF0000));
  EXPECT_EQ(Px(b, 1, 49), COLORREF(0xFF0000));
  EXPECT_EQ(Px(b, 1, 50), COLORREF(0x00FF00));
  EXPECT_EQ(Px(b, 1, 99), COLORREF(0x00FF00));
  b->Free();
  swapped->Free();
  gui::TBitmap* checker = MakeCheckerBitmap(gui::clRed, gui::clBlue);
  EXPECT_EQ(Px(checker, 0, 0), COLORREF(0xFF0000));
  EXPECT_EQ(Px(checker, 1, 1), COLORREF(0xFF0000));
  EXPECT_EQ(Px(checker, 2, 0), COLORREF(0xFF0000));
  EXPECT_EQ(Px(checker, 1, 0), COLORREF(0x0000FF));
  EXPECT_EQ(Px(checker, 0, 1), COLORREF(0x0000FF));
  checker->Free();
}

// An image drawn embossed: its shape in the shadow colour, and one pixel
// down and right in the highlight colour; at the ends of the integers the
// highlight's place is taken within any window's range (it overflowed).
TEST(JvLibUtils, ImagesDrawnEmbossedAnywhere) {
  // The image's shape is its square from 2 to 5.
  rtl::TOwnedPtr<gui::TImageList> images = ListOf(8, {gui::clBlack});
  auto* b = Canvas32(10, 10, gui::clWhite);
  DrawImageEmbossed(images.get(), b->Canvas(), 0, 0, 0, gui::clRed, gui::clBlue, true);
  EXPECT_EQ(Px(b, 2, 2), COLORREF(0xFF0000));
  EXPECT_EQ(Px(b, 6, 6), COLORREF(0x0000FF));
  EXPECT_EQ(Px(b, 0, 0), COLORREF(0xFFFFFF));
  EXPECT_EQ(Px(b, 8, 8), COLORREF(0xFFFFFF));
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  auto* clean = Canvas32(10, 10, gui::clWhite);
  for (const auto& [x, y] : {std::pair{kMax, kMax}, std::pair{kMin, kMin}, std::pair{kMax, 0}}) {
    DrawImageEmbossed(images.get(), clean->Canvas(), x, y, 0, gui::clRed, gui::clBlue, true);
    EXPECT_EQ(Px(clean, 0, 0), COLORREF(0xFFFFFF)) << x << "," << y;
  }
  b->Free();
  clean->Free();
}

// A gradient over a strip 3 pixels across and Extent along, from
// 0x204080 to 0x10C0F0.
std::vector<uint32_t> GradientPixels(int Colors, int Extent, int Direction) {
  const bool vertical = Direction == 0 || Direction == 1;
  const int w = vertical ? 3 : Extent, h = vertical ? Extent : 3;
  gui::TBitmap* b = Canvas32(w, h, gui::clWhite);
  FillGradient(b->Canvas(), gui::Rect(0, 0, w, h), 0x00204080, 0x00F0C010, Direction, Colors);
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(Px(b, x, y));
  b->Free();
  return px;
}

// At most 255 bands: a count of 256 or more is clamped to 255 before it
// could wrap (256 to none, 257 to one band), so it paints as 255 does;
// the counts that painted before keep their pixels.
TEST(JvLibUtils, GradientsOfEveryColourCount) {
  struct TBefore {
    int Direction, Extent, Colors;
    uint64_t Hash;  // the pixels as they were painted before
  };
  const std::vector<TBefore> before = {
      {0, 10, 2, 0x430b15a6d5b83badull},   {0, 10, 255, 0xa499e8d98badfdd5ull},
      {0, 256, 2, 0x9ef285ff6d6c5725ull},  {0, 256, 255, 0xd91b2f83fa06458dull},
      {0, 300, 2, 0xd505e186aeff36b5ull},  {0, 300, 255, 0xed9991a2d79e8fbdull},
      {2, 10, 2, 0xffa68a873515f70dull},   {2, 10, 255, 0xed2c674ec910c46dull},
      {2, 256, 2, 0x8a06c996926c5725ull},  {2, 256, 255, 0x3a979084c5b8642dull},
      {2, 300, 2, 0x4ad70fc593ee76b5ull},  {2, 300, 255, 0x979f1ec103ba13ddull},
  };
  for (const TBefore& k : before)
    EXPECT_EQ(PixelsHash(GradientPixels(k.Colors, k.Extent, k.Direction)), k.Hash)
        << "direction " << k.Direction << ", extent " << k.Extent << ", colours " << k.Colors;
  for (int direction : {0, 2})
    for (int extent : {10, 256, 300}) {
      const std::vector<uint32_t> most = GradientPixels(255, extent, direction);
      for (int colors : {256, 257, 512, 100000})
        EXPECT_EQ(GradientPixels(colors, extent, direction), most)
            << "direction " << direction << ", extent " << extent << ", colours " << colors;
    }
  // 300 pixels in 255 bands of one: the start colour first, the end colour
  // from band 254 to the far edge.
  const std::vector<uint32_t> px = GradientPixels(100000, 300, 0);
  EXPECT_EQ(px.front(), 0x00204080u);
  EXPECT_EQ(px[3 * 254], 0x00F0C010u);
  EXPECT_EQ(px[3 * 253], 0x00EFBF10u);
  EXPECT_EQ(px.back(), 0x00F0C010u);
}

TEST(JvLibUtils, KeyColourTakesTheBottomLeftPixelByDefault) {
  auto* src = Canvas32(4, 4, gui::clLime);
  src->Canvas()->SetPixels(0, 3, gui::clRed);
  src->Canvas()->SetPixels(2, 2, gui::clRed);
  auto* dst = Canvas32(4, 4, gui::clWhite);
  DrawWithKeyColor(dst->Canvas(), 0, 0, src, gui::clDefault);
  EXPECT_EQ(Px(dst, 2, 2), COLORREF(0xFFFFFF));
  EXPECT_EQ(Px(dst, 1, 1), COLORREF(0x00FF00));
  DrawWithKeyColor(dst->Canvas(), 0, 0, src, gui::clNone);
  EXPECT_EQ(Px(dst, 2, 2), COLORREF(0x0000FF));
  src->Free();
  dst->Free();
}

TEST(JvLibUtils, ReplaceReferenceMovesTheFreeNotification) {
  auto* owner = rtl::Create<rtl::TComponent>(nullptr);
  auto* a = rtl::Create<rtl::TComponent>(nullptr);
  rtl::TComponent* field = nullptr;
  EXPECT_FALSE(ReplaceReference(nullptr, a, field));
  EXPECT_TRUE(ReplaceReference(owner, a, field));
  EXPECT_EQ(field, a);
  EXPECT_FALSE(ReplaceReference(owner, a, field));
  EXPECT_TRUE(ReplaceReference(owner, static_cast<rtl::TComponent*>(nullptr), field));
  EXPECT_EQ(field, nullptr);
  a->Free();
  owner->Free();
}

}  // namespace
}  // namespace exttest
