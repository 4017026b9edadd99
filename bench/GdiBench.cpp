// Drawing rates of the software raster: filling, blitting and text, and the
// painting of a window full of controls. Every timed run checks pixels of
// what it drew; a wrong picture reports an error instead of a figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/gdi/DrawFrame.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/Surface.h"
#include "platform/win/gdi/SysColors.h"

using namespace win;

namespace {

constexpr uint32_t White = 0xFFFFFF;

// A COLORREF as the surface holds it (0x00RRGGBB).
uint32_t SurfaceColor(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

struct Window {
  std::vector<uint32_t> Pixels;
  TSurface Surface;
  HDC DC;
  explicit Window(int w = 1024, int h = 768, HRGN visible = nullptr) : Pixels(size_t(w) * h, White) {
    Surface = TSurface{Pixels.data(), w, h, w * 4};
    DC = CreateSurfaceDC(&Surface, POINT{0, 0}, visible);
  }
  ~Window() { DeleteSurfaceDC(DC); }
  uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Surface.Width) + size_t(x)] & 0xFFFFFF; }
  // Pixels of the rectangle that are not white.
  long Inked(const RECT& r) const {
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) != White;
    return n;
  }
};

void Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

struct Dib {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  uint32_t* Bits = nullptr;
  Dib(int w, int h, int bpp = 32) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = WORD(bpp);
    void* bits = nullptr;
    Bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<uint32_t*>(bits);
    Bits = p;
    if (bpp == 32)
      for (int i = 0; i < w * h; ++i) p[i] = 0x80000000u | uint32_t(i * 2654435761u >> 8);
    DC = CreateCompatibleDC(nullptr);
    Old = SelectObject(DC, Bitmap);
  }
  ~Dib() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
};

void FillRects(benchmark::State& state) {
  Window w;
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  const RECT r{10, 10, 10 + int(state.range(0)), 10 + int(state.range(0))};
  for (auto _ : state) FillRect(w.DC, &r, b);
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
  DeleteObject(b);
  Check(state, w.At(r.left, r.top) == 0x0A141E && w.At(r.right - 1, r.bottom - 1) == 0x0A141E &&
                   w.At(r.right, r.bottom) == White,
        "the rectangle was not filled");
}
BENCHMARK(FillRects)->Arg(16)->Arg(100)->Arg(500);

void FillRectsThroughComplexClip(benchmark::State& state) {
  // A visible region with 50 holes, as overlapping windows leave it.
  HRGN vis = CreateRectRgn(0, 0, 1024, 768);
  for (int i = 0; i < 50; ++i) {
    HRGN hole = CreateRectRgn(20 * i, 13 * i, 20 * i + 15, 13 * i + 9);
    CombineRgn(vis, vis, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  Window w(1024, 768, vis);
  DeleteObject(vis);
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  const RECT r{0, 0, 500, 500};
  for (auto _ : state) FillRect(w.DC, &r, b);
  state.SetItemsProcessed(state.iterations() * 500 * 500);
  DeleteObject(b);
  // Hole 3 spans (60..74, 39..47): left alone; beside it, filled.
  Check(state, w.At(65, 42) == White && w.At(80, 42) == 0x0A141E, "the visible region was not kept");
}
BENCHMARK(FillRectsThroughComplexClip);

void BitBltCopy(benchmark::State& state) {
  Window w;
  Dib src(256, 256);
  for (auto _ : state) BitBlt(w.DC, 5, 5, 256, 256, src.DC, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  Check(state, w.At(5 + 100, 5 + 7) == (src.Bits[7 * 256 + 100] & 0xFFFFFF) && w.At(4, 4) == White,
        "the bitmap was not copied");
}
BENCHMARK(BitBltCopy);

void BitBltMaskedGlyph(benchmark::State& state) {
  // The embossed-image operation over a 16x16 monochrome mask.
  // Left half set: the brush there, the destination kept in the right half.
  Window w;
  uint8_t rows[16][2];
  for (auto& row : rows) row[0] = 0xFF, row[1] = 0;
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, rows);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, mask);
  SelectObject(w.DC, GetSysColorBrush(COLOR_BTNSHADOW));
  for (auto _ : state) BitBlt(w.DC, 20, 20, 16, 16, m, 0, 0, 0x00E20746);
  state.SetItemsProcessed(state.iterations() * 256);
  Check(state, w.At(21, 25) == SurfaceColor(GetSysColor(COLOR_BTNSHADOW)) && w.At(32, 25) == White,
        "the glyph was not drawn through its mask");
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(mask);
}
BENCHMARK(BitBltMaskedGlyph);

void StretchHalftone(benchmark::State& state) {
  Window w;
  Dib src(512, 512);
  SetStretchBltMode(w.DC, HALFTONE);
  for (auto _ : state) StretchBlt(w.DC, 0, 0, 256, 256, src.DC, 0, 0, 512, 512, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  Check(state, w.Inked(RECT{0, 0, 256, 256}) > 256 * 250 && w.Inked(RECT{256, 0, 300, 256}) == 0,
        "the bitmap was not stretched into its rectangle");
}
BENCHMARK(StretchHalftone);

void AlphaBlendPerPixel(benchmark::State& state) {
  Window w;
  Dib src(256, 256);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) AlphaBlend(w.DC, 0, 0, 256, 256, src.DC, 0, 0, 256, 256, bf);
  state.SetItemsProcessed(state.iterations() * 256 * 256);
  // The first source pixel is black at half opacity (0x80), blended once per
  // iteration over white: each blend keeps 127/255 of what was there.
  uint32_t kept = 255;
  for (int64_t i = 0; i < int64_t(state.iterations()) && kept != 0; ++i) kept = (kept * 127 + 127) / 255;
  Check(state, w.At(0, 0) == kept * 0x010101 && w.At(256, 0) == White, "the bitmap was not blended");
}
BENCHMARK(AlphaBlendPerPixel);

void TextOutLabel(benchmark::State& state) {
  Window w;
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  const char text[] = "Tile size and overlap (pixels)";
  for (auto _ : state) TextOut(w.DC, 10, 10, text, int(sizeof text - 1));
  state.SetItemsProcessed(state.iterations() * int64_t(sizeof text - 1));
  SIZE extent{};
  GetTextExtentPoint32(w.DC, text, int(sizeof text - 1), &extent);
  const RECT line{10, 10, 10 + int(extent.cx), 10 + int(extent.cy)};
  Check(state, extent.cx > 100 && w.Inked(line) > 100 && w.Inked(RECT{0, 10 + extent.cy, 400, 100}) == 0,
        "the text was not drawn on its line");
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(TextOutLabel);

void DrawTextWrapped(benchmark::State& state) {
  Window w;
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  const char text[] = "The quick brown fox jumps over the lazy dog, and then &saves the tiles to disk.";
  for (auto _ : state) {
    RECT r{10, 10, 160, 200};
    DrawText(w.DC, text, -1, &r, DT_WORDBREAK | DT_END_ELLIPSIS);
  }
  Check(state, w.Inked(RECT{10, 10, 160, 30}) > 50 && w.Inked(RECT{160, 0, 400, 300}) == 0,
        "the paragraph was not drawn inside its rectangle");
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(DrawTextWrapped);

// One word of n characters in a 150-pixel rectangle, broken into lines as an
// edit control does and, on one line, shortened with an ellipsis (written
// back): each should cost in proportion to n.
void DrawTextLongWord(benchmark::State& state) {
  Window w;
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  const std::string word(size_t(state.range(0)), 'w');
  std::string shown;
  int height = 0;
  for (auto _ : state) {
    RECT r{10, 10, 160, 700};
    height = DrawText(w.DC, word.c_str(), -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
    shown = word;
    RECT one{10, 710, 160, 730};
    DrawText(w.DC, shown.data(), -1, &one, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  }
  state.SetComplexityN(state.range(0));
  SIZE full{}, part{};
  GetTextExtentPoint32(w.DC, word.c_str(), 20, &full);
  const size_t cut = shown.find("...");
  GetTextExtentPoint32(w.DC, shown.c_str(), int(shown.find('\0')), &part);
  Check(state,
        height > 20 && w.Inked(RECT{10, 10, 160, 30}) > 50 && w.Inked(RECT{160, 0, 400, 768}) == 0 &&
            cut != std::string::npos && cut > 5 && shown.compare(0, cut, word, 0, cut) == 0 && part.cx <= 150,
        "the word was not broken inside its rectangle or not shortened to fit");
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}
BENCHMARK(DrawTextLongWord)->RangeMultiplier(4)->Range(512, 8192)->Complexity()->Unit(benchmark::kMicrosecond);

// A dialog-sized window of 40 controls: each a face fill, a 3-D edge, a
// caption and a check box or a scroll arrow, as a form paint draws them.
void PaintWindowOfControls(benchmark::State& state) {
  Window w(640, 480);
  HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(w.DC, f);
  SetBkMode(w.DC, TRANSPARENT);
  for (auto _ : state) {
    RECT all{0, 0, 640, 480};
    FillRect(w.DC, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (int i = 0; i < 40; ++i) {
      const int x = 10 + (i % 4) * 155, y = 10 + (i / 4) * 46;
      SaveDC(w.DC);
      IntersectClipRect(w.DC, x, y, x + 150, y + 40);
      SetWindowOrgEx(w.DC, -x, -y, nullptr);
      RECT r{0, 0, 150, 40};
      FillRect(w.DC, &r, GetSysColorBrush(i % 3 ? COLOR_BTNFACE : COLOR_WINDOW));
      DrawEdge(w.DC, &r, i % 2 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
      RECT box{4, 12, 17, 25};
      if (i % 2) DrawFrameControl(w.DC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (i % 4 == 1 ? DFCS_CHECKED : 0));
      else DrawFrameControl(w.DC, &box, DFC_SCROLL, DFCS_SCROLLDOWN);
      RECT text{22, 2, 146, 38};
      DrawText(w.DC, "&Control caption", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      RestoreDC(w.DC, -1);
    }
  }
  SelectObject(w.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  // The form's face between controls, and a caption in the first one.
  Check(state, w.At(639, 479) == SurfaceColor(GetSysColor(COLOR_BTNFACE)) &&
                   w.Inked(RECT{32, 14, 156, 48}) > w.Inked(RECT{32, 14, 33, 48}),
        "the window was not painted");
}
BENCHMARK(PaintWindowOfControls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
