// Canvases, bitmaps and image lists drawn, cleared and drawn again give
// what fresh ones give: the imaging library's canvases bound again to an
// image of another format and size, or redrawing an image changed under
// them; the foundation's canvas over a bitmap that was drawn and resized;
// a bitmap emptied and set up anew in another pixel format; an image list
// cleared and filled with other images; a button glyph set up and drawn
// from one source (its own strip, an image list's image) and then from
// another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/JvButtonGlyph.h"
#include "editors/foundation/cxGraphics.h"
#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/framework/ImgList.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/rtl/Scope.h"
#include "tests/reuse/ReuseSupport.h"

namespace {

using reuse::TOutcome;

// Runs Step and notes what it raised: a step refused on one side must be
// refused on the other.
void Step(std::string& Log, const std::function<void()>& Call) {
  Log += reuse::Guarded(
             [&] {
               Call();
             },
             [] { return TOutcome{"ok", {}}; })
             .Summary +
         "; ";
}

// ------------------------------------------------------- imaging canvases

using namespace imaging;
using imaging::test::TImage;

constexpr Integer WidthB = 13, HeightB = 7;  // the image judged
constexpr Integer WidthA = 5, HeightA = 9;   // the one before

// Pen and fill other than the defaults a binding sets.
void SetPenAndFill(TImagingCanvas& C) {
  C.SetPenColor32(TPixel32::FromColor(0xC0204080));
  C.SetFillColorFP(TPixelFloat{0.25f, 0.5f, 0.75f, 0.9f});
  C.PenWidth = 2;
}

// Everything a canvas draws, from a cleared image; the clip it narrows it
// widens again. Steps the format refuses are noted, not fatal.
void Draw(TImagingCanvas& C, std::string& Log) {
  const Integer w = C.ImageData()->Width, h = C.ImageData()->Height;
  Step(Log, [&] { C.Clear(); });
  Step(Log, [&] { C.HorzLine(-2, w + 2, 1); });
  Step(Log, [&] { C.VertLine(3, -1, h); });
  Step(Log, [&] { C.Line(0, h - 1, w - 1, 0); });
  Step(Log, [&] { C.FillRect({1, 2, w - 2, h - 1}); });
  C.ClipRect = {2, 1, w - 3, h - 2};
  Step(Log, [&] { C.Line(0, 0, w - 1, h - 1); });
  Step(Log, [&] { C.FillRect({-5, -5, 4, 4}); });
  C.ClipRect = {0, 0, w, h};
  C.FillStyle = fsClear;
  Step(Log, [&] { C.FillRect({0, 0, w, h}); });
  C.FillStyle = fsSolid;
  Step(Log, [&] { C.SetPixel32(w - 1, h - 1, TPixel32::FromColor(0x80FF0000)); });
  Step(Log, [&] { C.SetPixelFloat(0, 0, TPixelFloat{1.0f, 0.0f, 1.0f, 0.5f}); });
  static const Integer kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  Step(Log, [&] { C.ApplyConvolution(kernel, 3, 16, 0, true); });
  Step(Log, [&] { C.InvertColors(); });
}

TOutcome Result(const TImageData& Image, const std::string& Log) {
  TOutcome outcome = reuse::ImagesOutcome({Image});
  outcome.Summary += "; " + Log;
  return outcome;
}

// An image of another format and size than the one judged.
TImageDataFormat OtherFormat(const TImagingCanvas& C, TImageDataFormat Format) {
  for (TImageDataFormat f : {ifA8R8G8B8, ifGray8, ifA32R32G32B32F, ifIndex8, ifR5G6B5})
    if (f != Format && C.GetSupportedFormats().Contains(f)) return f;
  return Format;
}

// C bound to Image (with SetPenAndFill when PenAndFill) and drawing
// Times times: the image and what the last drawing refused.
TOutcome DrawnOn(TImagingCanvas& C, TImage& Image, bool PenAndFill, int Times) {
  C.Create(&Image);
  if (PenAndFill) SetPenAndFill(C);
  std::string log;
  for (int i = 0; i < Times; ++i) {
    log.clear();
    Draw(C, log);
  }
  return Result(Image, log);
}

// Class draws on an image of Format as a fresh canvas does: drawn again,
// bound again after an image of another format and size, and after its
// image changed under it.
void SweepImagingCanvas(rtl::TClass Class, TImageDataFormat Format) {
  SCOPED_TRACE(std::string(Class->ClassName()) + " on " + GetDataFormatName(Format));
  auto make = [&] { return rtl::TOwnedPtr<TImagingCanvas>(static_cast<TImagingCanvas*>(Class->NewInstance())); };
  auto canvas = make();
  const TImageDataFormat other = OtherFormat(*canvas, Format);
  TImage fresh, bare;
  ASSERT_TRUE(CreateImage(WidthB, HeightB, Format, fresh));
  ASSERT_TRUE(CreateImage(WidthB, HeightB, Format, bare));
  const TOutcome drawn = DrawnOn(*canvas, fresh, true, 1);
  const TOutcome plain = DrawnOn(*make(), bare, false, 1);

  // Drawn, cleared and drawn again.
  {
    TImage image;
    ASSERT_TRUE(CreateImage(WidthB, HeightB, Format, image));
    const TOutcome outcome = DrawnOn(*make(), image, true, 2);
    EXPECT_EQ(outcome, drawn) << "drawn again: " << reuse::Difference(drawn, outcome);
  }
  // Bound again, from an image of another format and size: the binding's
  // own pen and fill.
  {
    TImage before, image;
    ASSERT_TRUE(CreateImage(WidthA, HeightA, other, before));
    ASSERT_TRUE(CreateImage(WidthB, HeightB, Format, image));
    auto rebound = make();
    DrawnOn(*rebound, before, true, 1);
    const TOutcome outcome = DrawnOn(*rebound, image, false, 1);
    EXPECT_EQ(outcome, plain) << "bound again: " << reuse::Difference(plain, outcome);
  }
  // The image changed under the canvas to this format and size.
  {
    TImage image;
    ASSERT_TRUE(CreateImage(WidthA, HeightA, other, image));
    auto updated = make();
    DrawnOn(*updated, image, true, 1);
    ReleaseImage(image);
    ASSERT_TRUE(CreateImage(WidthB, HeightB, Format, image));
    updated->UpdateCanvasState();
    std::string again;
    Draw(*updated, again);
    const TOutcome outcome = Result(image, again);
    EXPECT_EQ(outcome, drawn) << "image changed under it: " << reuse::Difference(drawn, outcome);
  }
}

void SweepImagingCanvasClass(rtl::TClass Class) {
  rtl::TOwnedPtr<TImagingCanvas> canvas(static_cast<TImagingCanvas*>(Class->NewInstance()));
  int formats = 0;
  for (TImageDataFormat f = 0; f < 255; ++f)
    if (f != ifDefault && GetFormatInfo(f) && canvas->GetSupportedFormats().Contains(f)) {
      SweepImagingCanvas(Class, f);
      ++formats;
    }
  EXPECT_GT(formats, 0);
}

TEST(ImagingCanvasReuse, DrawsAgainAsAFreshCanvasOnEveryFormat) { SweepImagingCanvasClass(&TImagingCanvas::StaticClass()); }

TEST(ImagingCanvasReuse, FastCanvasDrawsAgainAsAFreshOne) { SweepImagingCanvasClass(&TFastARGB32Canvas::StaticClass()); }

// ------------------------------------------------ framework and foundation

constexpr gui::TPixelFormat BitmapFormats[] = {gui::pf1bit,  gui::pf4bit,  gui::pf8bit, gui::pf15bit,
                                               gui::pf16bit, gui::pf24bit, gui::pf32bit};

// A bitmap of Format and size made ready for drawing, transparent or not.
void Prepare(gui::TBitmap* Bitmap, gui::TPixelFormat Format, rtl::Integer Width, rtl::Integer Height,
           bool Transparent) {
  Bitmap->SetPixelFormat(Format);
  Bitmap->SetSize(Width, Height);
  Bitmap->SetTransparent(Transparent);
}

// What a painter draws with the framework's canvas.
void Paint(gui::TCanvas* C, rtl::Integer Width, rtl::Integer Height) {
  C->Brush()->SetColor(0x2080C0);
  C->FillRect({0, 0, Width, Height});
  C->Pen()->SetColor(0x0000FF);
  C->Pen()->SetWidth(2);
  C->Brush()->SetColor(0x00FF00);
  C->Rectangle(2, 2, Width - 3, Height - 4);
  C->Ellipse(Width / 3, 1, Width, Height / 2);
  C->MoveTo(0, Height - 1);
  C->LineTo(Width - 1, 0);
  C->Font()->SetColor(0xFFFFFF);
  C->Brush()->SetStyle(gui::bsClear);
  C->TextOut(3, Height / 3, "Ag");
  C->Brush()->SetStyle(gui::bsSolid);
  C->SetPixels(1, 1, 0x123456);
}

TEST(BitmapReuse, EmptiedAndSetUpAgainDrawsAsAFreshBitmap) {
  for (gui::TPixelFormat before : BitmapFormats)
    for (gui::TPixelFormat format : BitmapFormats)
      for (bool transparent : {false, true}) {
        auto fresh = rtl::CreateOwned<gui::TBitmap>();
        Prepare(fresh.get(), format, 23, 17, transparent);
        Paint(fresh->Canvas(), 23, 17);
        const TOutcome expected = reuse::BitmapOutcome(fresh.get());

        auto again = rtl::CreateOwned<gui::TBitmap>();
        Prepare(again.get(), before, 9, 30, !transparent);
        Paint(again->Canvas(), 9, 30);
        reuse::BitmapOutcome(again.get());  // its drawing, its mask and its palette made
        again->Assign(nullptr);
        Prepare(again.get(), format, 23, 17, transparent);
        Paint(again->Canvas(), 23, 17);
        const TOutcome outcome = reuse::BitmapOutcome(again.get());
        EXPECT_EQ(outcome, expected) << "pixel format " << int(format) << " after " << int(before)
                                     << (transparent ? ", transparent" : "") << ": "
                                     << reuse::Difference(expected, outcome);
      }
}

// What a painter draws through the foundation's canvas: bands, frames,
// text and an inverted area, the clip narrowed while it works and put
// back at the end.
void PaintCx(editors::TcxCanvas& C, rtl::Integer Width, rtl::Integer Height) {
  editors::TcxRegion* saved = C.CopyClipRegion();
  C.SetBrushColor(0xE0E0E0);
  C.FillArea({0, 0, Width, Height});
  C.FrameSides({1, 1, Width - 1, Height - 1}, 0x0000C0, 2, editors::cxBordersAll, true);
  C.Draw3DEdge({4, 4, Width - 4, Height - 4}, true, false);
  C.ExcludeFromClip({Width / 2, 0, Width / 2 + 3, Height});
  C.SetBrushColor(0x40A040);
  C.FillArea({5, 5, Width - 5, Height - 5}, nullptr, true);
  C.ApplyClipRegion(saved);
  C.Font()->SetColor(0x000000);
  C.DrawTextInRect("Reuse", {2, 2, Width - 2, Height - 2}, editors::dtfAlignHCenter | editors::dtfAlignVCenter | editors::dtfSingleLine, false);
  C.DrawFocusFrame({3, 3, Width - 3, Height - 3});
  C.InvertArea({0, Height - 6, Width / 3, Height});
}

TOutcome PaintedPixels(gui::TBitmap* Bitmap) { return reuse::BitmapOutcome(Bitmap); }

TEST(CxCanvasReuse, RedrawsAndRedrawsResizedAsAFreshCanvas) {
  for (gui::TPixelFormat format : {gui::pf24bit, gui::pf32bit})
    for (bool resized : {false, true}) {
      const rtl::Integer w = resized ? 61 : 40, h = resized ? 37 : 30;
      auto fresh = rtl::CreateOwned<gui::TBitmap>();
      Prepare(fresh.get(), format, w, h, false);
      editors::TcxCanvas freshCanvas(fresh->Canvas());
      PaintCx(freshCanvas, w, h);
      const TOutcome expected = PaintedPixels(fresh.get());

      auto again = rtl::CreateOwned<gui::TBitmap>();
      Prepare(again.get(), format, 40, 30, false);
      editors::TcxCanvas canvas(again->Canvas());
      PaintCx(canvas, 40, 30);
      again->SetSize(w, h);
      PaintCx(canvas, w, h);
      const TOutcome outcome = PaintedPixels(again.get());
      EXPECT_EQ(outcome, expected) << "pixel format " << int(format) << (resized ? ", resized" : "") << ": "
                                   << reuse::Difference(expected, outcome);
    }
}

// Bitmaps of the image list's size in a colour each, with a mask of
// their left half when Masked.
std::vector<rtl::TOwnedPtr<gui::TBitmap>> Images(int Count, rtl::Integer Width, rtl::Integer Height,
                                                 gui::TColor Base) {
  std::vector<rtl::TOwnedPtr<gui::TBitmap>> images;
  for (int i = 0; i < Count; ++i) {
    images.push_back(rtl::CreateOwned<gui::TBitmap>());
    Prepare(images.back().get(), gui::pf24bit, Width, Height, false);
    Paint(images.back()->Canvas(), Width, Height);
    images.back()->Canvas()->Brush()->SetColor(Base + gui::TColor(i) * 0x203040);
    images.back()->Canvas()->FillRect({0, 0, Width / 2, Height});
  }
  return images;
}

enum TAddKind { akPlain, akMasked, akWithMask };

void Fill(gui::TCustomImageList* List, TAddKind Kind, const std::vector<rtl::TOwnedPtr<gui::TBitmap>>& Images) {
  for (const auto& image : Images) {
    if (Kind == akMasked) {
      List->AddMasked(image.get(), image->Canvas()->Pixels(0, 0));
    } else if (Kind == akWithMask) {
      auto mask = rtl::CreateOwned<gui::TBitmap>();
      Prepare(mask.get(), gui::pf1bit, image->Width(), image->Height(), false);
      mask->Canvas()->Brush()->SetColor(gui::clWhite);
      mask->Canvas()->FillRect({0, 0, image->Width(), image->Height()});
      mask->Canvas()->Brush()->SetColor(gui::clBlack);
      mask->Canvas()->FillRect({0, 0, image->Width() / 2, image->Height()});
      List->Add(image.get(), mask.get());
    } else {
      List->Add(image.get(), nullptr);
    }
  }
}

TOutcome Drawn(gui::TCustomImageList* List) {
  auto canvas = rtl::CreateOwned<gui::TBitmap>();
  Prepare(canvas.get(), gui::pf24bit, List->Width() * (List->Count() + 1), List->Height(), false);
  canvas->Canvas()->Brush()->SetColor(0x336699);
  canvas->Canvas()->FillRect({0, 0, canvas->Width(), canvas->Height()});
  for (rtl::Integer i = 0; i < List->Count(); ++i) List->Draw(canvas->Canvas(), i * List->Width(), 0, i);
  TOutcome outcome = reuse::BitmapOutcome(canvas.get());
  outcome.Summary = std::to_string(List->Count()) + " images " + std::to_string(List->Width()) + "x" +
                    std::to_string(List->Height()) + "; " + outcome.Summary;
  for (rtl::Integer i = 0; i < List->Count(); ++i) {
    auto image = rtl::CreateOwned<gui::TBitmap>();
    List->GetBitmap(i, image.get());
    outcome.Data += reuse::BitmapOutcome(image.get()).Data;
  }
  return outcome;
}

TEST(ImageListReuse, ClearedAndFilledAgainDrawsAsAFreshList) {
  for (TAddKind before : {akPlain, akMasked, akWithMask})
    for (TAddKind kind : {akPlain, akMasked, akWithMask})
      for (bool resized : {false, true}) {
        const rtl::Integer w = resized ? 24 : 16, h = resized ? 20 : 16;
        const auto second = Images(2, w, h, 0x0000A0);
        auto fresh = rtl::CreateOwned<gui::TImageList>(nullptr);
        fresh->SetWidth(w);
        fresh->SetHeight(h);
        Fill(fresh.get(), kind, second);
        const TOutcome expected = Drawn(fresh.get());

        auto again = rtl::CreateOwned<gui::TImageList>(nullptr);
        again->SetWidth(16);
        again->SetHeight(16);
        Fill(again.get(), before, Images(3, 16, 16, 0x00C000));
        Drawn(again.get());
        again->Clear();
        again->SetWidth(w);
        again->SetHeight(h);
        Fill(again.get(), kind, second);
        const TOutcome outcome = Drawn(again.get());
        EXPECT_EQ(outcome, expected) << "kind " << kind << " after " << before << (resized ? ", resized" : "")
                                     << ": " << reuse::Difference(expected, outcome);
      }
}

// ------------------------------------------------------------ button glyphs

// Lists the glyphs draw from: two 16 x 16 images, one 32 x 32.
struct TGlyphLists {
  rtl::TOwnedPtr<gui::TImageList> Small = rtl::CreateOwned<gui::TImageList>(nullptr);
  rtl::TOwnedPtr<gui::TImageList> Large = rtl::CreateOwned<gui::TImageList>(nullptr);
  TGlyphLists() {
    Small->SetWidth(16);
    Small->SetHeight(16);
    Fill(Small.get(), akPlain, Images(2, 16, 16, 0x0000A0));
    Large->SetWidth(32);
    Large->SetHeight(32);
    Fill(Large.get(), akPlain, Images(1, 32, 32, 0x00A000));
  }
};

enum TGlyphList { glNone, glSmall, glLarge };

// Everything a glyph draws from: its own strip (none: empty), its cell
// count, style and transparent colour, and the list and index it is drawn
// with (none: its own strip).
struct TGlyphSetup {
  const char* Name;
  rtl::Integer StripWidth, StripHeight, Cells;
  bool GrayNewStyle;
  gui::TColor Transparent;
  TGlyphList List;
  rtl::Integer Index;
};

const TGlyphSetup kGlyphSetups[] = {
    {"one 16 x 16 cell", 16, 16, 1, false, gui::clFuchsia, glNone, -1},
    {"four 16 x 16 cells", 64, 16, 4, false, gui::clFuchsia, glNone, -1},
    {"one 12 x 12 cell, new grey", 12, 12, 1, true, gui::clFuchsia, glNone, -1},
    {"one 16 x 16 cell keyed on its face", 16, 16, 1, false, gui::TColor(0x2080C0), glNone, -1},
    {"16 x 16 list, image 0", 0, 0, 1, false, gui::clFuchsia, glSmall, 0},
    {"16 x 16 list, image 1", 0, 0, 1, false, gui::clFuchsia, glSmall, 1},
    {"32 x 32 list, image 0", 0, 0, 1, false, gui::clFuchsia, glLarge, 0},
    {"16 x 16 list, image 0 keyed on its face", 0, 0, 1, false, gui::TColor(0x2080C0), glSmall, 0},
};

gui::TCustomImageList* ListOf(const TGlyphSetup& Setup, TGlyphLists& Lists) {
  return Setup.List == glSmall ? Lists.Small.get() : Setup.List == glLarge ? Lists.Large.get() : nullptr;
}

// Every state of the glyph set up as Setup, side by side; only what
// differs from Before (nothing: a fresh glyph) is given to it.
TOutcome DrawnGlyph(controls::TJvxButtonGlyph* Glyph, const TGlyphSetup& Setup, TGlyphLists& Lists,
                    const TGlyphSetup* Before = nullptr) {
  if (!Before || Before->StripWidth != Setup.StripWidth || Before->StripHeight != Setup.StripHeight) {
    rtl::TOwnedPtr<gui::TBitmap> strip = rtl::CreateOwned<gui::TBitmap>();
    if (Setup.StripWidth > 0) {
      Prepare(strip.get(), gui::pf24bit, Setup.StripWidth, Setup.StripHeight, false);
      Paint(strip->Canvas(), Setup.StripWidth, Setup.StripHeight);
    }
    Glyph->SetGlyphBitmap(strip.get());
  }
  Glyph->SetNumGlyphs(Setup.Cells);
  Glyph->SetGrayNewStyle(Setup.GrayNewStyle);
  Glyph->SetTransparentColor(Setup.Transparent);
  auto canvas = rtl::CreateOwned<gui::TBitmap>();
  Prepare(canvas.get(), gui::pf24bit, 5 * 40, 40, false);
  canvas->Canvas()->Brush()->SetColor(0x336699);
  canvas->Canvas()->FillRect({0, 0, canvas->Width(), canvas->Height()});
  for (uint8_t state = controls::kGlyphUp; state <= controls::kGlyphInactive; ++state)
    Glyph->DrawGlyphAndCaptionEx(canvas->Canvas(), gui::Bounds(state * 40, 0, 40, 40), {0, 0}, "", controls::kGlyphLeft,
                                 0, 0, false, ListOf(Setup, Lists), Setup.Index, state, win::DT_CENTER);
  return reuse::BitmapOutcome(canvas.get());
}

TEST(ButtonGlyphReuse, SetUpAgainDrawsEveryStateAsAFreshGlyph) {
  TGlyphLists lists;
  for (const TGlyphSetup& before : kGlyphSetups)
    for (const TGlyphSetup& setup : kGlyphSetups) {
      rtl::TOwnedPtr<controls::TJvxButtonGlyph> fresh = rtl::CreateOwned<controls::TJvxButtonGlyph>();
      const TOutcome expected = DrawnGlyph(fresh.get(), setup, lists);
      rtl::TOwnedPtr<controls::TJvxButtonGlyph> again = rtl::CreateOwned<controls::TJvxButtonGlyph>();
      DrawnGlyph(again.get(), before, lists);
      const TOutcome outcome = DrawnGlyph(again.get(), setup, lists, &before);
      EXPECT_EQ(outcome, expected) << setup.Name << " after " << before.Name << ": "
                                   << reuse::Difference(expected, outcome);
    }
  // The list's images replaced under a glyph drawn from it.
  rtl::TOwnedPtr<controls::TJvxButtonGlyph> again = rtl::CreateOwned<controls::TJvxButtonGlyph>();
  DrawnGlyph(again.get(), kGlyphSetups[4], lists);
  lists.Small->Clear();
  Fill(lists.Small.get(), akWithMask, Images(2, 16, 16, 0xA00000));
  rtl::TOwnedPtr<controls::TJvxButtonGlyph> fresh = rtl::CreateOwned<controls::TJvxButtonGlyph>();
  const TOutcome expected = DrawnGlyph(fresh.get(), kGlyphSetups[4], lists);
  const TOutcome outcome = DrawnGlyph(again.get(), kGlyphSetups[4], lists, &kGlyphSetups[4]);
  EXPECT_EQ(outcome, expected) << "the list's images replaced: " << reuse::Difference(expected, outcome);
}

}  // namespace
