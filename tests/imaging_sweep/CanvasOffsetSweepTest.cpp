// The imaging sweep of the drawing canvases at an offset: every drawing
// method on every format a canvas draws on, once on an image that is just
// the rectangle drawn in and once with the same rectangle at odd offsets of
// a larger image, its ClipRect that rectangle and every coordinate moved
// with it. Inside the rectangle the bytes must be the same, outside it
// nothing may change. Clear is left out: it fills the whole image whatever
// the clip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/ImagingCanvases.h"
#include "imaging/ImagingFormats.h"
#include "imaging_sweep/ImagingSweepSupport.h"

namespace imaging::sweep {
namespace {

using test::TImage;

constexpr Integer W = 9, H = 7;

// One drawing, in the rectangle's own coordinates moved by (Dx, Dy).
struct TDrawing {
  std::string Name;
  std::function<void(TImagingCanvas* Canvas, Integer Dx, Integer Dy)> Draw;
};

size_t PixelSize(const TImageData& Image) { return size_t(GetFormatInfo(Image.Format)->BytesPerPixel); }

Byte* PixelOf(const TImageData& Image, Integer X, Integer Y) {
  return static_cast<Byte*>(Image.Bits) + (size_t(Y) * size_t(Image.Width) + size_t(X)) * PixelSize(Image);
}

// The drawings, with sources to blend from: one of the target's format
// and one of 32-bit colour.
std::vector<TDrawing> Drawings(TImagingCanvas* Same, TImagingCanvas* Argb, Integer Bpp) {
  std::vector<TDrawing> d;
  const auto add = [&](std::string Name, std::function<void(TImagingCanvas*, Integer, Integer)> Draw) {
    d.push_back({std::move(Name), std::move(Draw)});
  };
  add("SetPixel32 and SetPixelFloat", [](TImagingCanvas* C, Integer X, Integer Y) {
    for (const auto& [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {3, 2}, {-1, 2}, {W, 1}, {2, -1}, {4, H}}) {
      C->SetPixel32(X + x, Y + y, TPixel32{10, 200, 30, 128});
      C->SetPixelFloat(X + x + 1, Y + y, TPixelFloat{0.25f, 0.5f, 0.75f, 1});
    }
  });
  add("HorzSpan", [Bpp](TImagingCanvas* C, Integer X, Integer Y) {
    Byte value[16];
    FillPattern(value, sizeof value, 77);
    C->HorzSpan(X + 1, X + W + 3, Y + 2, value, Bpp);
    C->HorzSpan(X - 2, X + 4, Y, value, Bpp);
    C->HorzSpan(X, X + W, Y - 1, value, Bpp);
  });
  for (Integer width : {1, 2, 3, 4})
    add("lines of pen width " + std::to_string(width), [width](TImagingCanvas* C, Integer X, Integer Y) {
      C->PenWidth = width;
      C->SetPenColor32(TPixel32{40, 90, 250, 200});
      C->HorzLine(X - 2, X + 5, Y + 1);
      C->HorzLine(X + W + 1, X + 3, Y + H - 1);
      C->VertLine(X + 2, Y - 3, Y + 4);
      C->VertLine(X + W - 1, Y + H + 2, Y + 3);
      C->Line(X - 3, Y - 2, X + W + 2, Y + H + 1);
      C->Line(X + 1, Y + H + 3, X + W - 2, Y - 4);
      C->Line(X, Y, X + W - 1, Y + 2);
      C->Line(X + W, Y + 5, X - 1, Y + 3);
    });
  add("FillRect", [](TImagingCanvas* C, Integer X, Integer Y) {
    C->SetFillColorFP(TPixelFloat{0.1f, 0.9f, 0.4f, 0.6f});
    C->FillRect(TRect{X - 2, Y + 1, X + 4, Y + H + 5});
    C->FillRect(TRect{X + 5, Y - 1, X + W + 1, Y + 3});
    C->FillStyle = fsClear;
    C->FillRect(TRect{X, Y, X + W, Y + H});
  });
  for (TImagingCanvas* from : {Same, Argb}) {
    const std::string source = from == Same ? " from its own format" : " from 32-bit colour";
    add("DrawAlpha" + source, [from](TImagingCanvas* C, Integer X, Integer Y) {
      from->DrawAlpha(TRect{1, 1, 7, 5}, C, X + 2, Y - 1);
      from->DrawAlpha(TRect{0, 2, 9, 6}, C, X - 3, Y + 4);
    });
    for (Integer filter : {sfNearest, sfBilinear, sfBicubic, sfLanczos})
      add("StretchDrawAlpha" + source + " filter " + std::to_string(filter),
          [from, filter](TImagingCanvas* C, Integer X, Integer Y) {
            from->StretchDrawAlpha(TRect{0, 0, 5, 4}, C, TRect{X - 1, Y + 2, X + W - 2, Y + H + 2},
                                   TStretchFilter(filter));
            from->StretchDrawAlpha(TRect{1, 1, 8, 6}, C, TRect{X + 2, Y - 1, X + 5, Y + 3}, TStretchFilter(filter));
          });
  }
  for (Integer size : {3, 5})
    add("ApplyConvolution " + std::to_string(size) + " x " + std::to_string(size), [size](TImagingCanvas* C,
                                                                                          Integer, Integer) {
      const Integer kernel[25] = {1, 2, 1, 0, -1, 2, 4, 2, 1, 0, 1, 2, 1, 3, 1, 0, -2, 1, 2, 1, 1, 1, 0, 2, 1};
      C->ApplyConvolution(kernel, size, 16, 0, true);
    });
  add("InvertColors", [](TImagingCanvas* C, Integer, Integer) { C->InvertColors(); });
  return d;
}

// Each drawing on a W x H image and at (Dx, Dy) of a larger one whose
// rectangle holds the same bytes: the cases that differ, one line each.
std::string SweepFormat(TImageDataFormat Format, TImagingCanvasClass Class) {
  std::ostringstream faults;
  TImage same, argb;
  if (!MakePatterned(W + 1, H, Format, 31, same) || !MakePatterned(W, H + 2, ifA8R8G8B8, 32, argb))
    return "no source images\n";
  TImagingCanvas* fromSame = CreateCanvas(Class, &same);
  TImagingCanvas* fromArgb = CreateCanvas(FindBestCanvasForImage(ifA8R8G8B8), &argb);
  const Integer bpp = GetFormatInfo(Format)->BytesPerPixel;
  for (const TDrawing& drawing : Drawings(fromSame, fromArgb, bpp)) {
    bool drew = false;
    for (const std::pair<Integer, Integer>& at : {std::pair{3, 2}, {1, 5}, {6, 1}}) {
      const Integer dx = at.first, dy = at.second;
      TImage small, large;
      MakePatterned(W, H, Format, 33, small);
      const std::string pristine(static_cast<const char*>(small.Bits), size_t(small.Size));
      MakePatterned(W + dx + 4, H + dy + 3, Format, 34, large);
      if (small.Palette) std::memcpy(large.Palette, small.Palette, 256 * sizeof(TPixel32));
      for (Integer y = 0; y < H; ++y)
        std::memcpy(PixelOf(large, dx, dy + y), PixelOf(small, 0, y), size_t(W * bpp));
      const std::string before(static_cast<const char*>(large.Bits), size_t(large.Size));
      TImagingCanvas* first = CreateCanvas(Class, &small);
      TImagingCanvas* second = CreateCanvas(Class, &large);
      second->ClipRect = TRect{dx, dy, dx + W, dy + H};
      const bool drewFirst = Sound([&] { drawing.Draw(first, 0, 0); }, [&] { return drawing.Name; });
      const bool drewSecond = Sound([&] { drawing.Draw(second, dx, dy); }, [&] { return drawing.Name; });
      first->Free();
      second->Free();
      int inside = 0, outside = 0;
      for (Integer y = 0; y < large.Height; ++y)
        for (Integer x = 0; x < large.Width; ++x) {
          const Byte* now = PixelOf(large, x, y);
          if (x >= dx && x < dx + W && y >= dy && y < dy + H)
            inside += std::memcmp(now, PixelOf(small, x - dx, y - dy), size_t(bpp)) != 0;
          else
            outside += std::memcmp(now, before.data() + (now - PixelOf(large, 0, 0)), size_t(bpp)) != 0;
        }
      drew = drew || pristine != std::string(static_cast<const char*>(small.Bits), size_t(small.Size));
      if (drewFirst != drewSecond || inside != 0 || outside != 0)
        faults << Class->ClassName() << " on " << Name(Format) << ": " << drawing.Name << " at (" << dx << ", " << dy
               << "): " << inside << " pixels differ, " << outside << " changed outside the rectangle"
               << (drewFirst != drewSecond ? ", refused only once" : "") << "\n";
    }
    // A drawing that draws nothing shows no fault either (blends into an
    // indexed image are refused).
    if (!drew && !GetFormatInfo(Format)->IsIndexed)
      faults << Class->ClassName() << " on " << Name(Format) << ": " << drawing.Name << " drew nothing\n";
  }
  fromSame->Free();
  fromArgb->Free();
  return faults.str();
}

TEST(CanvasOffsetSweep, EveryDrawingOnEveryFormat) {
  TImagingCanvas* probe = rtl::Create<TImagingCanvas>();
  const TImageFormats supported = probe->GetSupportedFormats();
  probe->Free();
  std::string faults;
  int formats = 0;
  for (TImageDataFormat f : KnownFormats()) {
    if (!supported.Contains(f)) continue;
    ++formats;
    faults += SweepFormat(f, &TImagingCanvas::StaticClass());
    const TImagingCanvasClass best = FindBestCanvasForImage(f);
    if (best != &TImagingCanvas::StaticClass()) faults += SweepFormat(f, best);
  }
  EXPECT_GT(formats, 20);
  EXPECT_EQ(faults, "");
}

}  // namespace
}  // namespace imaging::sweep
